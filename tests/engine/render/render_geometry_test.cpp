// The renderable geometry on the recording null device: buffers, streaming, device events, hit
// tests, vertex edits, tint, saving and the property table.
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "platform/files/win_constants.h"
#include "tests/engine/render/render_test_util.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"

#include <cstring>

namespace rendertest {
namespace {

using namespace DI20;

// One face whose three vertices share depth z and colour, with texture coordinates (0,0), (1,0)
// and (0,1) at the three corners; the default colour is opaque white, so the alpha byte starts at
// 0xFF in the vertex-alpha tests.
SGFace Triangle(float x0, float y0, float x1, float y1, float x2, float y2, float z,
                uint32_t color = 0xFFFFFFFFu) {
    SGFace f;
    f.v[0] = CVertexCT1{x0, y0, z, color, 0, 0};
    f.v[1] = CVertexCT1{x1, y1, z, color, 1, 0};
    f.v[2] = CVertexCT1{x2, y2, z, color, 0, 1};
    return f;
}

// Geometry data of n small faces with a simple material description.
CGExpSimpleGeometry* MakeData(uint32_t n, bool dynamic, bool material = true) {
    // The caller owns the one reference returned; every test wraps it in a TRef. All n faces are
    // the same triangle at depth 1, so the face count is the only thing that varies.
    CGExpSimpleGeometry* data = new CGExpSimpleGeometry();
    TVFG* faces = new TVFG();
    for (uint32_t i = 0; i < n; ++i)
        faces->Add(Triangle(0, 0, 10, 0, 0, 10, 1.0f));
    if (material) {
        CGExpMaterial* desc = CreateExpMaterial(EGEMC_Simple);
        faces->SetMaterial(desc);
        // This function's own reference is dropped once the list has the description; the face
        // list is handled the same way at the next Release.
        desc->Release();
    }
    data->SetFaces(faces);
    faces->Release();
    // The flag is stored as 0 or 1; a dynamic geometry streams its faces even when it has enough
    // of them for a static buffer, as the first test checks.
    data->m_blDynamicVB = dynamic ? 1 : 0;
    data->SetName(u"geo");
    return data;
}

// Runs on the recording null device, where tests check the device calls made rather than pixels.
// SetUp writes the stub shader file before any geometry is built.
class RenderGeometry : public CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo"});
    }

    // Returns a new reference, or nullptr for null or non-simple data (see
    // OnlyTheSimpleKindBuilds). Passing false for `build` skips the build step.
    CGExpSimpleGeometryR* Build(CGExpSimpleGeometry* data, bool build = true) {
        return CreateRenderGeometry(data, m_pRenderer, build);
    }

    // The recorded calls of this name from index `from` on, as text.
    std::vector<std::string> Calls(const std::string& name, size_t from) const {
        // The recorded call list is global and only grows, so each test takes its size as a mark
        // before acting and reads only the calls made after it.
        std::vector<std::string> out;
        const std::vector<plat::GfxCall>& calls = plat::GetGfxCalls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].name == name) out.push_back(calls[i].Text());
        }
        return out;
    }
};

TEST_P(RenderGeometry, LargeListsGetAStaticBufferSmallAndDynamicOnesStream) {
    struct SCase {
        uint32_t faces;
        bool dynamic;
        bool staticBuffer;
    };
    // 63 faces stream, 64 get a static buffer, and 64 dynamic faces stream again, so the boundary
    // lies exactly at 64 and the dynamic flag overrides it.
    const SCase cases[] = {{63, false, false}, {64, false, true}, {64, true, false}};
    for (const SCase& c : cases) {
        TRef<CGExpSimpleGeometry> data(MakeData(c.faces, c.dynamic));
        const size_t mark = plat::GetGfxCalls().size();
        TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
        ASSERT_NE(geo.ptr, nullptr);
        TVFGR* list = geo->PeekTVFGR();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetStaticVB() != nullptr, c.staticBuffer) << c.faces << " " << c.dynamic;
        EXPECT_EQ(list->GetPool(), 0);
        const std::vector<std::string> created = Calls("CreateVertexBuffer", mark);
        if (c.staticBuffer) {
            ASSERT_EQ(created.size(), 1u);
            // rfind with position 0 tests for a prefix, which pins only the size argument. 4608 is
            // 64 faces × 3 vertices × 24 bytes, the six four-byte fields a CVertexCT1 is built
            // from here.
            EXPECT_EQ(created[0].rfind("CreateVertexBuffer(4608, ", 0), 0u) << created[0];
        } else {
            EXPECT_TRUE(created.empty());
        }
        EXPECT_NE(list->GetMaterial(), nullptr);
    }
}

// 2000 faces arrive as two triangle-list draws (type 4) of 1820 and 180 faces, both starting at
// vertex 0. Wireframe drawing splits the same way.
TEST_P(RenderGeometry, TwoThousandDynamicFacesStreamInTwoChunks) {
    TRef<CGExpSimpleGeometry> data(MakeData(2000, true));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    size_t mark = plat::GetGfxCalls().size();
    ASSERT_TRUE(geo->Render(m_pRenderer));
    EXPECT_EQ(Calls("DrawPrimitive", mark),
              (std::vector<std::string>{"DrawPrimitive(4, 0, 1820) = 0x00000000",
                                        "DrawPrimitive(4, 0, 180) = 0x00000000"}));
    mark = plat::GetGfxCalls().size();
    ASSERT_TRUE(geo->RenderWireframe(m_pRenderer, 0xFFFFFFFFu));
    EXPECT_EQ(Calls("DrawPrimitive", mark).size(), 2u);
    m_pRenderer->EndScene();
}

// Only event code 17 acts: releasing with 16 keeps the buffer, and creating with 16 does not
// rebuild it. After a release with 17 the face count is 0 until a create with 17 makes exactly one
// new buffer holding all 64 faces again.
TEST_P(RenderGeometry, ADeviceLossDropsTheStaticBufferAndTheCreateEventRebuildsIt) {
    TRef<CGExpSimpleGeometry> data(MakeData(64, false));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    TVFGR* list = geo->PeekTVFGR();
    ASSERT_NE(list->GetStaticVB(), nullptr);
    geo->OnReleaseResources(m_pRenderer, 16);
    EXPECT_NE(list->GetStaticVB(), nullptr);
    geo->OnReleaseResources(m_pRenderer, 17);
    EXPECT_EQ(list->GetStaticVB(), nullptr);
    EXPECT_EQ(list->GetBufferFaceCount(), 0);
    const size_t mark = plat::GetGfxCalls().size();
    geo->OnCreateResources(m_pRenderer, 16);
    EXPECT_EQ(list->GetStaticVB(), nullptr);
    geo->OnCreateResources(m_pRenderer, 17);
    EXPECT_NE(list->GetStaticVB(), nullptr);
    EXPECT_EQ(Calls("CreateVertexBuffer", mark).size(), 1u);
    EXPECT_EQ(list->GetBufferFaceCount(), 64);
}

// Both triangles cover the same area at depths 5 and 1. A hit at world (102, 52) is local (2, 2)
// under the (100, 50) translation, so it falls inside both. The depth reported is 5, the first
// face's, not the nearest one, while GetMinDepth gives 1.
TEST_P(RenderGeometry, HitTestsReportTheFirstFaceAndRectanglesTheWorldPlace) {
    TRef<CGExpSimpleGeometry> data(new CGExpSimpleGeometry());
    TRef<TVFG> faces(new TVFG());
    faces->Add(Triangle(0, 0, 20, 0, 0, 20, 5.0f));
    faces->Add(Triangle(0, 0, 20, 0, 0, 20, 1.0f));
    data->SetFaces(faces.ptr);
    data->m_mtrx.SetTranslation(100, 50, 0);
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    float depth = 0.0f;
    ASSERT_TRUE(geo->HitTest(102, 52, &depth));
    EXPECT_EQ(depth, 5.0f);
    // World (2, 2) misses because the matrix has moved the faces away from the origin.
    EXPECT_FALSE(geo->HitTest(2, 2, &depth));
    EXPECT_EQ(geo->GetMinDepth(), 1.0f);
    CGRect r;
    ASSERT_TRUE(geo->GetBoundingRect(r));
    EXPECT_EQ(r.left, 100.0f);
    // bottom is 50 + 20. z is 3, midway between the face depths 1 and 5.
    EXPECT_EQ(r.bottom, 70.0f);
    EXPECT_EQ(r.z, 3.0f);
    // Without a material the list still measures but does not draw.
    EXPECT_FALSE(geo->PeekTVFGR()->Draw(m_pRenderer));
}

// The triangle spans x 1 to 30 and y 2 to 60. Swapping the stored coordinates alone would change
// the rectangle, so an unchanged rectangle shows the world matrix is changed along with the
// vertices. Two swaps must restore both exactly, byte for byte.
TEST_P(RenderGeometry, SwappingAxesTwiceRestoresVerticesAndMatrix) {
    TRef<CGExpSimpleGeometry> data(new CGExpSimpleGeometry());
    TRef<TVFG> faces(new TVFG());
    faces->Add(Triangle(1, 2, 30, 4, 5, 60, 7.0f));
    data->SetFaces(faces.ptr);
    data->m_mtrx.SetTranslation(100, 50, 0);
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    CGRect before;
    geo->GetBoundingRect(before);
    const SGFace original = faces->GetFaces()[0];
    const CGMatrix world = geo->m_mtrxWorld;
    ASSERT_TRUE(geo->SwapXY());
    CGRect after;
    geo->GetBoundingRect(after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(faces->GetFaces()[0].v[0].x, 2.0f);
    ASSERT_TRUE(geo->SwapXY());
    EXPECT_EQ(std::memcmp(&faces->GetFaces()[0], &original, sizeof(SGFace)), 0);
    EXPECT_EQ(std::memcmp(&geo->m_mtrxWorld, &world, sizeof(CGMatrix)), 0);
}

TEST_P(RenderGeometry, EachAxisSwapExchangesItsTwoCoordinatesOfEveryVertex) {
    struct SCase {
        const char* what;
        bool (CGExpSimpleGeometryR::*swap)();
        float x, y, z; // the first vertex, (1, 2, 7) before
    };
    // Expected first vertices from (1, 2, 7): xy gives (2, 1, 7), xz gives (7, 2, 1) and yz gives
    // (1, 7, 2).
    const SCase cases[] = {
        {"xy", &CGExpSimpleGeometryR::SwapXY, 2, 1, 7},
        {"xz", &CGExpSimpleGeometryR::SwapXZ, 7, 2, 1},
        {"yz", &CGExpSimpleGeometryR::SwapYZ, 1, 7, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRef<CGExpSimpleGeometry> data(new CGExpSimpleGeometry());
        TRef<TVFG> faces(new TVFG());
        faces->Add(Triangle(1, 2, 30, 4, 5, 60, 7.0f));
        faces->Add(Triangle(1, 2, 30, 4, 5, 60, 7.0f));
        data->SetFaces(faces.ptr);
        TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
        // The parentheses are needed because ->* binds less tightly than the call.
        ASSERT_TRUE((geo.ptr->*c.swap)());
        // Both faces are checked, so a swap must reach every face, not just the first.
        for (uint32_t i = 0; i < 2; ++i) {
            const CVertexCT1& v = faces->GetFaces()[i].v[0];
            EXPECT_EQ(v.x, c.x);
            EXPECT_EQ(v.y, c.y);
            EXPECT_EQ(v.z, c.z);
        }
    }
}

TEST_P(RenderGeometry, FadeOutNearFallsOffWithDistanceAndVertexAlphaIsClamped) {
    struct SCase {
        const char* what;
        float x, y, radius, amount;
        uint32_t alpha0; // the vertex at (0, 0)
        uint32_t alpha1; // the vertex at (10, 0)
    };
    // The vertices sit at (0,0), (10,0) and (0,100). A vertex at the centre goes fully
    // transparent. One exactly at the radius, like (10,0) with radius 10, stays at 0xFF. A zero or
    // negative radius changes nothing. In the last case both near vertices are 5 from (5, 0): 0x3F
    // is 63, which matches (5/10)² × 255 truncated, not the linear half.
    const SCase cases[] = {
        {"on the vertex", 0, 0, 5, 1, 0x00, 0xFF},
        {"the radius reaches the next vertex", 0, 0, 10, 1, 0x00, 0xFF},
        {"radius zero", 0, 0, 0, 1, 0xFF, 0xFF},
        {"negative radius", 0, 0, -3, 1, 0xFF, 0xFF},
        {"half way", 5, 0, 10, 1, 0x3F, 0x3F},
    };
    for (const SCase& c : cases) {
        TRef<CGExpSimpleGeometry> data(new CGExpSimpleGeometry());
        TRef<TVFG> faces(new TVFG());
        faces->Add(Triangle(0, 0, 10, 0, 0, 100, 1.0f));
        data->SetFaces(faces.ptr);
        TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
        // Every case returns 1.0 whatever the outcome.
        EXPECT_EQ(geo->FadeOutNear(c.x, c.y, c.radius, c.amount), 1.0f);
        EXPECT_EQ(faces->GetFaces()[0].v[0].dwColor >> 24, c.alpha0) << c.what;
        EXPECT_EQ(faces->GetFaces()[0].v[1].dwColor >> 24, c.alpha1) << c.what;
        EXPECT_EQ(faces->GetFaces()[0].v[2].dwColor >> 24, 0xFFu) << c.what;
    }
    TRef<CGExpSimpleGeometry> data(MakeData(2, false));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    TVFG* faces = geo->PeekTVFGR()->GetFaces();
    // Alpha outside 0..1 is clamped: 1.5 gives 0xFF and −0.5 gives 0x00, and the RGB bytes stay
    // white in both cases. 0.5 gives 127, that is 0.5 × 255 truncated.
    geo->SetVertexAlpha(1.5f);
    EXPECT_EQ(faces->GetFaces()[1].v[2].dwColor, 0xFFFFFFFFu);
    geo->SetVertexAlpha(-0.5f);
    EXPECT_EQ(faces->GetFaces()[1].v[2].dwColor, 0x00FFFFFFu);
    EXPECT_EQ(geo->GetMeanVertexAlpha(), 0.0f);
    geo->SetVertexAlpha(0.5f);
    EXPECT_EQ(faces->GetFaces()[0].v[0].dwColor >> 24, 127u);
}

TEST_P(RenderGeometry, TintSetsTheMaterialColourWithoutItsAlphaByte) {
    TRef<CGExpSimpleGeometry> data(MakeData(1, false));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    // The colour word 0x80FF0000 sets red fully, but its alpha byte 0x80 is ignored: a stays at 1
    // until SetAlpha, which then changes only a.
    CGERMaterial* material = geo->SetColor(0x80FF0000u);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetColor().r, 1.0f);
    EXPECT_EQ(material->GetColor().g, 0.0f);
    EXPECT_EQ(material->GetColor().a, 1.0f);
    geo->SetAlpha(0.5f);
    EXPECT_EQ(material->GetColor().a, 0.5f);
    EXPECT_EQ(material->GetColor().r, 1.0f);
}

// RenderTinted and RenderWithAlpha change the material's colour for the draw only. The tint kept
// on the list (0x80FF0000, alpha 0.5) is what GetColor/GetAlpha return and what SaveAsData writes,
// so the bytes saved before and after the draws match.
TEST_P(RenderGeometry, DrawingInATintColoursTheMaterialButKeepsTheTintGivenForSaving) {
    TRef<CGExpSimpleGeometry> data(MakeData(1, false));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    CGERMaterial* material = geo->SetColor(0x80FF0000u);
    geo->SetAlpha(0.5f);
    CGMemFile before(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(geo->SaveAsData(&before));
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    const size_t mark = plat::GetGfxCalls().size();
    EXPECT_TRUE(geo->RenderTinted(m_pRenderer, 0x4000FF00u, 0.25f));
    const CGColor tinted = material->GetColor();
    EXPECT_TRUE(geo->RenderWithAlpha(m_pRenderer, 0.75f));
    EXPECT_EQ(Calls("DrawPrimitive", mark).size(), 2u);
    m_pRenderer->EndScene();
    EXPECT_EQ(tinted.r, 0.0f);
    EXPECT_EQ(tinted.g, 1.0f);
    // 0x40 in the tint word is ignored like the 0x80 in SetColor; the draw's 0.25 wins.
    EXPECT_EQ(tinted.a, 0.25f) << "the alpha comes from the draw, not from the colour word";
    EXPECT_EQ(material->GetColor().g, 1.0f) << "a draw with an alpha keeps the colour";
    EXPECT_EQ(material->GetColor().a, 0.75f);
    EXPECT_EQ(geo->PeekTVFGR()->GetColor(), 0x80FF0000u);
    EXPECT_EQ(geo->PeekTVFGR()->GetAlpha(), 0.5f);
    CGMemFile after(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(geo->SaveAsData(&after));
    ASSERT_EQ(after.GetSize(false), before.GetSize(false));
    EXPECT_EQ(std::memcmp(after.GetData(), before.GetData(), before.GetSize(false)), 0);
}

// A saved record is read back, built and saved again. The only bytes that differ are the colour
// word at size−9 and the alpha float at size−5, which come out zero because the renderable was
// never given a tint; the record's final byte is compared unchanged.
TEST_P(RenderGeometry, SavingGivesTheRecordBackExceptTheTint) {
    TRef<CGExpSimpleGeometry> data(MakeData(3, true));
    data->m_mtrx.SetTranslation(1, 2, 3);
    data->m_dwColor = 0x11223344u;
    data->m_fAlpha = 0.75f;
    CGMemFile original(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(data->Save(&original));
    original.Seek(0, SEEK_ORIGIN_BEGIN);
    TRef<CGExpGeometry> read(ReadExpGeometry(&original));
    ASSERT_NE(read.ptr, nullptr);
    TRef<CGExpSimpleGeometryR> geo(Build(static_cast<CGExpSimpleGeometry*>(read.ptr)));
    CGMemFile saved(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(geo->SaveAsData(&saved));
    const uint32_t size = original.GetSize(false);
    ASSERT_EQ(saved.GetSize(false), size);
    std::vector<uint8_t> expected(original.GetData(), original.GetData() + size);
    const uint32_t zero = 0;
    const float none = 0.0f;
    std::memcpy(&expected[size - 9], &zero, 4); // no tint was given
    std::memcpy(&expected[size - 5], &none, 4);
    EXPECT_EQ(std::vector<uint8_t>(saved.GetData(), saved.GetData() + size), expected);
}

// The rows open and close each group with a "Common properties" / "__Common properties" style pair
// around the named fields and commands.
TEST_P(RenderGeometry, ThePropertyTableListsItsFifteenRows) {
    TRef<CGExpSimpleGeometry> data(MakeData(2, false));
    TRef<CGExpSimpleGeometryR> geo(Build(data.ptr));
    const char16_t* names[] = {u"Common properties",
                               u"m_nCLSID",
                               u"m_strID",
                               u"__Common properties",
                               u"GExpSimpleGeometryR",
                               u"m_blDynamicVB",
                               u"cmd_delete_material",
                               u"m_pVFGR->m_pMaterial",
                               u"m_mtrxWorld",
                               u"m_pVFGR->m_pVFG->m_arrayFaces",
                               u"cmd_swap_XY",
                               u"cmd_swap_XZ",
                               u"cmd_swap_YZ",
                               u"m_blForceDrawWireframe",
                               u"__GExpSimpleGeometryR"};
    const int32_t types[] = {1, 10, 10, 2, 1, 14, 16, 11, 8, 19, 16, 16, 16, 14, 2};
    ASSERT_EQ(geo->GetParamCount(), 15);
    EXPECT_EQ(geo->GetClassID(), 768);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(std::u16string(geo->GetParamName(i)), names[i]);
        EXPECT_EQ(geo->GetParamType(names[i]), types[i]);
    }
    CEditParamValue value;
    ASSERT_TRUE(geo->GetParam(u"m_nCLSID", value));
    EXPECT_EQ(std::u16string(value.m_strValue.GetText()), u"GExpSimpleGeometry");
    // The class row can be read, as the class name, but not written. A boolean value is refused
    // for the matrix row.
    EXPECT_FALSE(geo->SetParam(u"m_nCLSID", value));
    testsupport::SBoolValue flag(true);
    EXPECT_TRUE(geo->SetParam(u"m_blDynamicVB", flag));
    EXPECT_TRUE(geo->m_blDynamicVB);
    EXPECT_FALSE(geo->SetParam(u"m_mtrxWorld", flag));
    EXPECT_EQ(geo->GetArraySize(u"m_pVFGR->m_pVFG->m_arrayFaces"), 2);
    EXPECT_EQ(geo->GetArrayElementType(u"m_pVFGR->m_pVFG->m_arrayFaces"), EPT_FACE);
    CEditParamValue face;
    // The face array has two entries, so index 2 is out of range, and removing entries is refused.
    EXPECT_TRUE(geo->GetArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 1, face));
    EXPECT_FALSE(geo->GetArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 2, face));
    EXPECT_FALSE(geo->RemoveArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 0));
    // There are six material kinds. Index 6 is past the end and yields 0x7FFFFFFF rather than
    // failing.
    EXPECT_EQ(geo->GetObjectKindCount(u"m_pVFGR->m_pMaterial"), 6);
    EXPECT_EQ(geo->GetObjectKindID(u"m_pVFGR->m_pMaterial", 5), 6);
    EXPECT_EQ(geo->GetObjectKindID(u"m_pVFGR->m_pMaterial", 6), 0x7FFFFFFF);
    EXPECT_EQ(std::u16string(geo->GetObjectKindName(u"m_pVFGR->m_pMaterial", 3)), u"GMaskExpMaterial");
    // Creating a kind replaces both the renderable material and the description on the face list.
    // The delete command below clears both of them.
    ASSERT_TRUE(geo->CreateObjectOfKind(u"m_pVFGR->m_pMaterial", EGEMC_SpotLight));
    EXPECT_EQ(geo->PeekTVFGR()->GetMaterial()->GetKind(), EGEM_GERSpotLightMaterial);
    EXPECT_EQ(geo->PeekTVFGR()->GetFaces()->GetMaterial()->GetClassID(), EGEMC_SpotLight);
    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    EXPECT_TRUE(geo->SetParam(u"cmd_delete_material", command));
    EXPECT_EQ(geo->PeekTVFGR()->GetMaterial(), nullptr);
    EXPECT_EQ(geo->PeekTVFGR()->GetFaces()->GetMaterial(), nullptr);
}

// A geometry kind other than the simple one.
class CBaseGeometry : public CGExpGeometry {
public:
    // A minimal non-simple geometry, so the builder can be shown to refuse it.
    float GetMinDepthUnder(const CGMatrix&) override { return 0.0f; }
    float GetMinDepth() override { return 0.0f; }
};

TEST_P(RenderGeometry, OnlyTheSimpleKindBuilds) {
    TRef<CBaseGeometry> base(new CBaseGeometry());
    EXPECT_EQ(CreateRenderGeometry(base.ptr, m_pRenderer, true), nullptr);
    EXPECT_EQ(CreateRenderGeometry(nullptr, m_pRenderer, true), nullptr);
    // Empty simple data still builds, but it draws nothing, hits nothing, and reports kNoDepth as
    // its minimum depth.
    TRef<CGExpSimpleGeometry> empty(new CGExpSimpleGeometry());
    TRef<CGExpSimpleGeometryR> geo(Build(empty.ptr));
    ASSERT_NE(geo.ptr, nullptr);
    EXPECT_FALSE(geo->Render(m_pRenderer));
    EXPECT_FALSE(geo->HitTest(0, 0, nullptr));
    EXPECT_EQ(geo->GetMinDepth(), kNoDepth);
}

// Runs only on the recording null backend; pixel results are covered by the GL suite.
INSTANTIATE_TEST_SUITE_P(Null, RenderGeometry, testing::Values(GfxBackendKind::Null), BackendName);

} // namespace
} // namespace rendertest
