// The static picture: its ID in the main geometry, the geometry per view mode, placing, hits,
// bounds, drawing under the pulse, cloning and its records.
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/static_level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// A quad geometry that records what it is drawn with.
class CSpyGeometry : public CGExpSimpleGeometryR {
public:
    // Records the renderer's world matrix and the geometry's own matrix at each draw before
    // delegating. A test can then check what the object set up around the draw.
    bool Render(CGERenderer* renderer) override {
        m_world.push_back(renderer->GetWorldMatrix());
        m_own.push_back(m_mtrxWorld);
        return CGExpSimpleGeometryR::Render(renderer);
    }
    // Logs every alpha the object sets, in call order, so the last one can be checked.
    void SetAlpha(float alpha) override {
        m_alphas.push_back(alpha);
        CGExpSimpleGeometryR::SetAlpha(alpha);
    }
    std::vector<CGMatrix> m_world;
    std::vector<CGMatrix> m_own;
    std::vector<float> m_alphas;
};

// Compares all 16 matrix entries within 1e-4, enough to absorb rounding from the trigonometry in
// rotations.
void ExpectMatrixNear(const CGMatrix& a, const CGMatrix& b) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << i;
}

// The fixture keeps every geometry it makes in one list, so TearDown releases each once; objects
// only borrow them.
class Static : public CRenderedObjectsTest {
protected:
    void TearDown() override {
        for (CGExpSimpleGeometryR* g : m_geometries)
            g->Release();
    }
    // A quad geometry (borrowed; released at the end of the test).
    CGExpSimpleGeometryR* Quad(const char16_t* name, CGRect rect = CGRect{-10, -10, 10, 10, 0},
                               CGMatrix matrix = kIdentityMatrix) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = rect;
        spec.name = name;
        spec.matrix = matrix;
        // The quad is built on the host renderer with the given rectangle, name and own matrix.
        m_geometries.push_back(renderfix::MakeQuadGeometry(m_host.Get(), spec));
        return m_geometries.back();
    }
    CSpyGeometry* Spy(const char16_t* name) {
        auto* spy = new CSpyGeometry;
        auto* data = new CGExpSimpleGeometry;
        // The adopting ref pointer and the release of data drop this function's own references
        // once Create has taken the data.
        TRefPtr<TVFG> faces = TRefPtr<TVFG>::Adopt(renderfix::QuadFaces(-10, -10, 10, 10, 0));
        data->SetFaces(faces.Get());
        data->SetName(name);
        spy->Create(data, m_host.Get(), false);
        data->Release();
        m_geometries.push_back(spy);
        return spy;
    }
    CGLevelObject* Read(const std::vector<uint8_t>& bytes) { return ReadBytes(bytes, nullptr, m_host.Get()); }
    std::vector<uint8_t> Save(CGLevelObject* object) {
        CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(object->Save(file));
        return FileBytes(file);
    }
    // Returns a geometry's data form, which the version tests splice into hand-built records.
    static std::vector<uint8_t> GeometryBytes(CGExpSimpleGeometryR* geometry) {
        CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(geometry->SaveAsData(&file));
        return FileBytes(file);
    }

    std::vector<CGExpSimpleGeometryR*> m_geometries;
};

TEST_F(Static, TheIDIsTheMainGeometrysNameAndEachViewModeHasItsGeometry) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    // Without a main geometry, the ID is this fixed text and SetID leaves it unchanged.
    EXPECT_EQ(std::u16string(object->GetID()), u"NULL geometry pointer");
    object->SetID(u"renamed");
    EXPECT_EQ(std::u16string(object->GetID()), u"NULL geometry pointer");
    EXPECT_EQ(object->GetCurrentGeometry(), nullptr);
    EXPECT_EQ(object->GetRealZ(), kLevObjNoDepth);
    EXPECT_FALSE(object->Render(m_host.Get()));

    CGExpSimpleGeometryR* main = Quad(u"main");
    CGExpSimpleGeometryR* small = Quad(u"small");
    CGExpSimpleGeometryR* mouse = Quad(u"mouse");
    struct Case {
        bool hasMain, hasSmall, hasMouse;
        CGExpSimpleGeometryR* want[3]; // view modes 0, 1, 2
    };
    // The table gives the fallbacks. Mode 0 takes main, then small, then mouse. Mode 1 takes
    // mouse, then main. Mode 2 takes small, then main, then mouse.
    const Case cases[] = {
        {true, true, true, {main, mouse, small}},    {false, true, true, {small, mouse, small}},
        {true, false, true, {main, mouse, main}},    {true, true, false, {main, main, small}},
        {false, false, true, {mouse, mouse, mouse}},
    };
    for (const Case& c : cases) {
        object->SetGeometry(c.hasMain ? main : nullptr);
        object->SetSmallGeometry(c.hasSmall ? small : nullptr);
        object->SetMouseGeometry(c.hasMouse ? mouse : nullptr);
        for (int32_t mode = 0; mode < 3; ++mode) {
            object->SetViewMode(mode);
            EXPECT_EQ(object->GetCurrentGeometry(), c.want[mode])
                << c.hasMain << c.hasSmall << c.hasMouse << mode;
        }
    }
    object->SetViewMode(EGLevObjViewMode_Frame);
    object->SetGeometry(main);
    // Once a main geometry exists, the ID is that geometry's name, and SetID renames the geometry
    // itself.
    EXPECT_EQ(std::u16string(object->GetID()), u"main");
    object->SetID(u"box");
    EXPECT_EQ(std::u16string(main->GetName()), u"box");
    Destroy(object);
}

TEST_F(Static, PlacingKeepsTheApparentPosition) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    object->SetGeometry(Quad(u"main"));
    object->SetSmallGeometry(Quad(u"small", CGRect{-10, -10, 10, 10, 0}, Translation(5, 7, 0)));
    object->SetLocalPos(100, 50, 0);
    CGVec3 pos;
    object->GetPos(pos);
    EXPECT_EQ(pos.x, 100.0f);
    // The inventory mode uses the small geometry, which carries a (5,7) offset. The apparent
    // position stays at 100,50 because m_vPos moves to 100-5=95 and 50-7=43.
    object->SetViewMode(EGLevObjViewMode_Inventory);
    object->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 100.0f);
    EXPECT_FLOAT_EQ(pos.y, 50.0f);
    EXPECT_FLOAT_EQ(object->m_vPos.x, 95.0f);
    EXPECT_FLOAT_EQ(object->m_vPos.y, 43.0f);
    // SetPos keeps the geometry's offset; on the cursor the drag delta is added.
    object->SetPos(10, 20, 0);
    object->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 10.0f);
    EXPECT_FLOAT_EQ(pos.y, 20.0f);
    object->SetViewMode(EGLevObjViewMode_MouseCursor);
    // In cursor mode with a drag delta of (3,4), SetPos(10,20) lands at 13,24.
    object->SetDragPosDelta(CGVec3{3, 4, 0});
    object->SetPos(10, 20, 0);
    object->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 13.0f);
    EXPECT_FLOAT_EQ(pos.y, 24.0f);
    Destroy(object);
}

TEST_F(Static, HitsDepthAndBounds) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    object->SetGeometry(Quad(u"main", CGRect{-10, -10, 10, 10, 5}));
    object->SetLocalPos(100, 50, 0);
    object->SetScale(2, 2, 1);
    // The geometry: the face's mean depth.
    float depth = -1.0f;
    // A quad from -10 to 10 at x=100 with scale 2 covers x 80 to 120. So 115 hits and reports the
    // face depth 5, and 121 misses.
    EXPECT_TRUE(object->HitTest(115, 50, &depth));
    EXPECT_FLOAT_EQ(depth, 5.0f);
    EXPECT_FALSE(object->HitTest(121, 50, &depth));
    EXPECT_FLOAT_EQ(object->GetRealZ(), 5.0f);
    // The active rectangle instead: its corners under the local matrix; the depth stays.
    object->m_rcActiveRect = CGRect{-10, -10, 10, 10, 0};
    object->m_blEnableActiveRect = true;
    object->SetPulseScale(3.0f); // the pulse never enters hit tests
    depth = -7.0f;
    // The active rectangle scaled by 2 around 100,50 reaches 120 and 70, so 119 and the corner
    // point hit and 121 misses. The pulse of 3 does not widen it, and depth keeps -7 because this
    // path does not write it.
    EXPECT_TRUE(object->HitTest(119, 50, &depth));
    EXPECT_TRUE(object->HitTest(120, 70, &depth));
    EXPECT_FALSE(object->HitTest(121, 50, &depth));
    EXPECT_EQ(depth, -7.0f);

    // Bounds hold the geometry and the active rectangle.
    object->m_rcActiveRect = CGRect{-20, -5, 20, 5, 0};
    CGRect rc;
    // A null output rectangle makes GetBoundingRect return false.
    EXPECT_FALSE(object->GetBoundingRect(nullptr, false));
    ASSERT_TRUE(object->GetBoundingRect(&rc, false));
    EXPECT_FLOAT_EQ(rc.left, 60.0f);
    EXPECT_FLOAT_EQ(rc.top, 30.0f);
    EXPECT_FLOAT_EQ(rc.right, 140.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 70.0f);
    // The world flag takes a container's transform.
    CGContainerLevelObject* box = new CGContainerLevelObject;
    box->SetPos(1000, 0, 0);
    box->AddChild(object);
    // With the world flag, the container at x=1000 shifts the same bounds to 1060..1140.
    ASSERT_TRUE(object->GetBoundingRect(&rc, true));
    EXPECT_FLOAT_EQ(rc.left, 1060.0f);
    EXPECT_FLOAT_EQ(rc.right, 1140.0f);
    Destroy(box);
    object->Release();

    // Without a geometry: the active rectangle alone.
    CGStaticLevelObject* bare = new CGStaticLevelObject;
    bare->m_rcActiveRect = CGRect{-1, -2, 3, 4, 0};
    bare->m_blEnableActiveRect = true;
    // With no geometry, the bounds equal the active rectangle unscaled, since the object has no
    // placement applied here.
    ASSERT_TRUE(bare->GetBoundingRect(&rc, false));
    EXPECT_EQ(rc.left, -1.0f);
    EXPECT_EQ(rc.bottom, 4.0f);
    Destroy(bare);
}

// Render composes the object's translation with the incoming world matrix. Scale times pulse, plus
// the angle, go into the geometry's own matrix for the draw only. Both matrices are restored
// afterwards.
TEST_F(Static, DrawsUnderThePulseAndShakesOnlyTheDrawing) {
    CGERenderer* renderer = m_host.Get();
    CSpyGeometry* spy = Spy(u"main");
    const CGMatrix own = Translation(1, 2, 0);
    spy->m_mtrxWorld = own;
    CGStaticLevelObject* object = new CGStaticLevelObject;
    object->SetGeometry(spy);
    object->SetLocalPos(100, 50, 3);
    object->SetScale(2, 3, 1);
    object->SetAngleZ(0.25f);
    object->SetPulseScale(1.5f);
    object->SetFadeAlpha(0.5f);
    const CGMatrix start = Translation(5, 6, 7);
    renderer->SetWorldMatrix(start);
    const int32_t stackDepth = renderer->GetWorldStack().GetDepth();
    EXPECT_TRUE(object->Render(renderer));
    ASSERT_EQ(spy->m_world.size(), 1u);
    CGMatrix world;
    // The expected world matrix is the translation (100,50,3) multiplied with the starting matrix.
    Translation(100, 50, 3).MultiplyTo(world, start);
    ExpectMatrixNear(spy->m_world[0], world);
    CGMatrix pulse, wantOwn;
    // A pulse of 1.5 turns the scale (2,3,1) into (3,4.5,1.5) at angle 0.25. That matrix then
    // multiplies the geometry's own (1,2,0) translation.
    BuildPosScaleAngleMatrix(pulse, CGVec3{}, CGVec3{3.0f, 4.5f, 1.5f}, 0.25f);
    pulse.MultiplyTo(wantOwn, own);
    ExpectMatrixNear(spy->m_own[0], wantOwn);
    // After the draw, the own matrix is back to (1,2,0), the world matrix is back to the start,
    // and the world stack depth is unchanged.
    ExpectMatrixNear(spy->m_mtrxWorld, own);
    ExpectMatrixNear(renderer->GetWorldMatrix(), start);
    EXPECT_EQ(renderer->GetWorldStack().GetDepth(), stackDepth);
    ASSERT_FALSE(spy->m_alphas.empty());
    // The last alpha set during the draw is the fade alpha of 0.5.
    EXPECT_FLOAT_EQ(spy->m_alphas.back(), 0.5f);

    // Vibration: the seeded offsets in [-1, 1) on x and y; the hit test does not shake.
    object->m_fVibroTime = 1.0f;
    // Seeding, reading two units, then reseeding with the same seed predicts the two offsets
    // Render will take from the same sequence.
    SeedRandom(1234);
    const float dx = RandomUnit() * 2.0f - 1.0f;
    const float dy = RandomUnit() * 2.0f - 1.0f;
    SeedRandom(1234);
    renderer->SetWorldMatrix(kIdentityMatrix);
    EXPECT_TRUE(object->Render(renderer));
    // Row 3 holds the translation, so entries (3,0) and (3,1) show the x and y shake.
    EXPECT_FLOAT_EQ(spy->m_world[1].At(3, 0), 100.0f + dx);
    EXPECT_FLOAT_EQ(spy->m_world[1].At(3, 1), 50.0f + dy);
    // Guards against the offset checks passing only because both offsets happened to be zero.
    EXPECT_TRUE(dx != 0.0f || dy != 0.0f);
    object->SetAngleZ(0.0f);
    object->SetScale(1, 1, 1);
    spy->m_mtrxWorld = kIdentityMatrix;
    // m_fVibroTime is still 1 here. The unshaken quad at x=100 ends at 110, so 109.9 hits and
    // 110.2 misses whatever offset the last draw used.
    EXPECT_TRUE(object->HitTest(109.9f, 50, nullptr));
    EXPECT_FALSE(object->HitTest(110.2f, 50, nullptr));

    // The active rectangle's outline: a red line list scaled by the alpha, only when asked.
    object->m_fVibroTime = 0.0f;
    object->m_rcActiveRect = CGRect{-10, -10, 10, 10, 0};
    // Counts recorded DrawPrimitive calls whose first argument is the line-list primitive type.
    auto lineDraws = [&]() {
        int32_t n = 0;
        for (const plat::GfxCall& call : plat::GetGfxCalls())
            if (call.name == "DrawPrimitive" && !call.args.empty() &&
                call.args[0] == static_cast<double>(D3DPT_LINELIST))
                ++n;
        return n;
    };
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    object->Render(renderer);
    EXPECT_EQ(lineDraws(), 0);
    object->m_blShowActiveRect = true;
    plat::ClearGfxCalls();
    object->Render(renderer);
    // Once m_blShowActiveRect is set, exactly one line list is drawn for the outline.
    EXPECT_EQ(lineDraws(), 1);
    CGERDynamicVB* vb = renderer->GetDynamicVB();
    ASSERT_NE(vb, nullptr);
    void* data = nullptr;
    // Reads the first vertex of the dynamic buffer read-only. Its colour must be red multiplied by
    // the fade alpha of 0.5.
    ASSERT_EQ(vb->m_pD3DVB->Lock(0, sizeof(CVertexCT1), &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const CVertexCT1*>(data)->dwColor, MultiplyColorAlpha(0xFFFF0000u, 0.5f));
    vb->m_pD3DVB->Unlock();
    vb->Release();
    plat::SetGfxRecording(false);
    Destroy(object);
}

// A clone's ID is the source ID with "_clone" appended. It gets its own main geometry sharing the
// source's face data and renderer, and the same small geometry pointer. Position and
// m_blEnableActiveRect are copied; m_blShowActiveRect is not.
TEST_F(Static, AClonesIDIsItsOwn) {
    CGStaticLevelObject* source = new CGStaticLevelObject;
    source->SetGeometry(Quad(u"box"));
    source->SetSmallGeometry(Quad(u"small"));
    source->SetLocalPos(10, 20, 0);
    source->m_blEnableActiveRect = true;
    source->m_rcActiveRect = CGRect{-1, -1, 1, 1, 0};
    source->m_blShowActiveRect = true;
    CGStaticLevelObject* clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"box_clone");
    EXPECT_EQ(std::u16string(source->GetID()), u"box");
    EXPECT_NE(clone->PeekGeometry(), source->PeekGeometry());
    EXPECT_EQ(clone->PeekGeometry()->PeekTVFGR(), source->PeekGeometry()->PeekTVFGR());
    EXPECT_EQ(clone->PeekGeometry()->GetRenderer(), m_host.Get());
    EXPECT_EQ(clone->PeekSmallGeometry(), source->PeekSmallGeometry());
    EXPECT_EQ(clone->m_vPos.y, 20.0f);
    EXPECT_TRUE(clone->m_blEnableActiveRect);
    EXPECT_FALSE(clone->m_blShowActiveRect);
    EXPECT_TRUE(source->Render(m_host.Get()));
    EXPECT_TRUE(clone->Render(m_host.Get()));
    // Saved and read back, both keep their IDs.
    for (CGStaticLevelObject* object : {source, clone}) {
        // Each record read back keeps the ID it was saved with, the clone's renamed one included.
        CGLevelObject* copy = Read(Save(object));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::u16string(copy->GetID()), std::u16string(object->GetID()));
        Destroy(copy);
    }
    // The clone survives its source.
    Destroy(source);
    EXPECT_TRUE(clone->Render(m_host.Get()));
    EXPECT_TRUE(clone->HitTest(10, 20, nullptr));
    Destroy(clone);
}

TEST_F(Static, RecordsRoundTripAndOlderVersionsKeepLaterDefaults) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    object->SetGeometry(Quad(u"main", CGRect{-4, -3, 4, 3, 1}, Translation(1, 2, 0)));
    object->SetSmallGeometry(Quad(u"small"));
    object->SetMouseGeometry(Quad(u"mouse"));
    object->SetLocalPos(1, 2, 3);
    object->SetScale(2, 3, 4);
    object->SetAngleZ(0.5f);
    object->m_rcActiveRect = CGRect{-5, -6, 7, 8, 9};
    object->m_blEnableActiveRect = true;
    const std::vector<uint8_t> bytes = Save(object);
    CGLevelObject* copy = Read(bytes);
    ASSERT_NE(copy, nullptr);
    // Saving the copy again must reproduce the record byte for byte.
    EXPECT_EQ(Save(copy), bytes);
    Destroy(copy);

    // Older versions, built after the class id and common part.
    const std::vector<uint8_t> common = BaseBytes(object);
    const std::vector<uint8_t> geometry = GeometryBytes(object->PeekGeometry());
    // Each older layout holds the version and position. From version 2 it adds scale and angle. Up
    // to version 2 it has an extra word, 77, that no check below depends on. Then come presence 1
    // with the main geometry and 0 for no small geometry. From version 3 a mouse geometry follows.
    for (int32_t version = 1; version <= 3; ++version) {
        CRecordBuilder b;
        b.Bytes(common).Int32(version).Float32(1).Float32(2).Float32(3);
        if (version >= 2) b.Float32(2).Float32(3).Float32(4).Float32(0.5f);
        if (version <= 2) b.Int32(77);
        b.Int32(1).Bytes(geometry).Int32(0);
        if (version >= 3) b.Int32(1).Bytes(geometry);
        auto* old = static_cast<CGStaticLevelObject*>(Read(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        EXPECT_EQ(std::u16string(old->GetID()), u"main");
        // Before version 2 the record has no scale, so the default of 1 stays.
        EXPECT_EQ(old->m_vScale.x, version >= 2 ? 2.0f : 1.0f);
        EXPECT_EQ(old->PeekSmallGeometry(), nullptr);
        EXPECT_EQ(old->PeekMouseGeometry() != nullptr, version >= 3);
        // Old layouts carry no active rectangle, so it stays off and zeroed.
        EXPECT_FALSE(old->m_blEnableActiveRect);
        EXPECT_EQ(old->m_rcActiveRect.right, 0.0f);
        Destroy(old);
    }

    // State records round-trip with their geometries in the second stream.
    auto* state = static_cast<CGStaticLevelObject*>(ReadStateBack(object, m_host.Get()));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::u16string(state->GetID()), u"main");
    EXPECT_NE(state->PeekMouseGeometry(), nullptr);
    EXPECT_EQ(state->m_rcActiveRect.z, 9.0f);
    Destroy(state);
    Destroy(object);
}

// Every cut of a valid record is refused. Each hand-built record must return null and log at least
// one line: a version of 5, an unknown geometry class of 7, and a name length of 0x7FFFFFFF.
TEST_F(Static, BadRecordsFailCleanly) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    object->SetGeometry(Quad(u"main"));
    object->SetSmallGeometry(Quad(u"small"));
    const std::vector<uint8_t> bytes = Save(object);
    ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return Read(part); });
    const std::vector<uint8_t> common = BaseBytes(object);
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
    };
    std::vector<Case> cases;
    cases.push_back({"a newer version", CRecordBuilder().Bytes(common).Int32(5).GetBytes()});
    // Version 4 with the placement, then a present first geometry of the class given, then the
    // word of its name length when given.
    const auto withGeometry = [&](int32_t geometryClass, const int32_t* nameLength) {
        CRecordBuilder b;
        b.Bytes(common).Int32(4).Float32(0).Float32(0).Float32(0).Float32(1).Float32(1).Float32(1).Float32(0);
        b.Int32(1).Int32(geometryClass);
        if (nameLength) b.Int32(*nameLength);
        return b.GetBytes();
    };
    // The record ends right after this length word, so the read must fail instead of reading past
    // the end.
    const int32_t hostileLength = 0x7FFFFFFF;
    cases.push_back({"an unknown geometry class", withGeometry(7, nullptr)});
    cases.push_back({"a hostile name length", withGeometry(1, &hostileLength)});
    for (const Case& c : cases) {
        CLogCapture log;
        CGLevelObject* copy = Read(c.record);
        EXPECT_EQ(copy, nullptr) << c.name;
        EXPECT_FALSE(log.lines.empty()) << c.name;
        Destroy(copy);
    }
    Destroy(object);
}

TEST_F(Static, PropertyCommands) {
    CGStaticLevelObject* object = new CGStaticLevelObject;
    CGExpSimpleGeometryR* main = Quad(u"main", CGRect{-4, -3, 4, 3, 0});
    CEditParamValue value;
    value.SetObject(main);
    // m_pGeometry accepts an object value.
    EXPECT_TRUE(object->SetParam(u"m_pGeometry", value));
    EXPECT_EQ(object->PeekGeometry(), main);
    CEditParamValue other;
    other.m_nType = EPT_INT;
    // An EPT_INT value is accepted (returns true) but leaves the geometry unchanged.
    EXPECT_TRUE(object->SetParam(u"m_pGeometry", other));
    EXPECT_EQ(object->PeekGeometry(), main);
    EXPECT_TRUE(object->SetParam(u"m_pSmallGeometry", value));
    // Setting the delete parameter clears the small geometry, whatever the value holds.
    EXPECT_TRUE(object->SetParam(u"m_pSmallGeometryDelete", other));
    EXPECT_EQ(object->PeekSmallGeometry(), nullptr);
    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    // The bound-rect command returns false, yet it copies the main geometry's bounds (-4,-3,4,3)
    // into the active rectangle.
    EXPECT_FALSE(object->SetParam(u"cmd_set_active_by_bound_rect", command));
    EXPECT_EQ(object->m_rcActiveRect.left, -4.0f);
    EXPECT_EQ(object->m_rcActiveRect.bottom, 3.0f);
    testsupport::SFloatValue degrees(90.0f);
    // The angle is given in degrees and stored in radians: 90 becomes about 1.5707963.
    EXPECT_TRUE(object->SetParam(u"m_fAngleZ", degrees));
    EXPECT_NEAR(object->m_fAngleZ, 1.5707963f, 1e-5f);
    Destroy(object);
}

} // namespace
