// The active mesh: hits by the triangles, drawing as a wireframe, clones sharing the geometry and
// its records, a geometry of another class refused.
#include "engine/core/mem_file.h"
#include "engine/objects/active_mesh_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/render/geometry_builder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Fixture: a quad of 10 x 10 units at depth 0.5 with a simple material, placed at (100, 200), so
// in scene coordinates the mesh covers x 100 to 110 and y 200 to 210.
class ActiveMeshTest : public CRenderedObjectsTest {
protected:
    void MakeObjects() override {
        m_mesh = new CGActiveMeshLevelObject;
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{0.0f, 0.0f, 10.0f, 10.0f, 0.5f};
        spec.simpleMaterial = true;
        CGExpSimpleGeometryR* quad = renderfix::MakeQuadGeometry(m_host.Get(), spec);
        m_mesh->SetGeometry(quad);
        // Drops the builder's reference; from here the geometry lives only through the reference
        // the mesh holds, which the clone test depends on.
        quad->Release();
        m_mesh->SetPos(100.0f, 200.0f, 0.0f);
    }
    void TearDown() override { Destroy(m_mesh); }

    CGActiveMeshLevelObject* m_mesh = nullptr;
};

TEST_F(ActiveMeshTest, HitsFollowTheTrianglesAndDrawingIsAWireframe) {
    // Only the bits of 0xC6 are checked, so the mesh may carry other flags besides them.
    EXPECT_EQ(m_mesh->m_nFlags & 0xC6u, 0xC6u);
    // The geometry must hand out its triangle faces, which the hit cases below exercise.
    TRefPtr<TVFGR> faces = TRefPtr<TVFGR>::Adopt(m_mesh->PeekGeometry()->GetTVFGR());
    ASSERT_TRUE(faces);
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{105.0f, 205.0f, true}, {100.0f, 200.0f, true},  {110.0f, 210.0f, true},
                 {99.0f, 205.0f, false}, {111.0f, 205.0f, false}, {5.0f, 5.0f, false}};
    for (const Case& c : cases) {
        float depth = -1.0f;
        EXPECT_EQ(m_mesh->HitTest(c.x, c.y, &depth), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            // A hit reports the quad's own z of 0.5 as its depth.
            EXPECT_FLOAT_EQ(depth, 0.5f);
        }
    }
    CGRect rc;
    // The bounding rectangle is in scene space: left 100 is the position, bottom 210 is the
    // position plus the 10-unit height.
    ASSERT_TRUE(m_mesh->GetBoundingRect(&rc, false));
    EXPECT_EQ(rc.left, 100.0f);
    EXPECT_EQ(rc.bottom, 210.0f);

    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    EXPECT_TRUE(m_mesh->Render(m_host.Get()));
    EXPECT_FALSE(plat::GetGfxCalls().empty());
    DWORD colour = 0;
    // The stage-0 constant colour that the draw leaves behind is opaque green, the wireframe's
    // colour.
    m_host.Get()->PeekDevice()->GetTextureStageState(0, D3DTSS_CONSTANT, &colour);
    EXPECT_EQ(colour, 0xFF00FF00u);
    m_mesh->m_blEnableDrawing = false;
    plat::ClearGfxCalls();
    // With drawing off, Render answers false and records no graphics calls, yet hit testing still
    // works.
    EXPECT_FALSE(m_mesh->Render(m_host.Get()));
    EXPECT_TRUE(plat::GetGfxCalls().empty());
    plat::SetGfxRecording(false);
    EXPECT_TRUE(m_mesh->HitTest(105.0f, 205.0f, nullptr)); // hits stay

    // A mesh with no geometry has no hits and no bounding rectangle, but Render still answers
    // true.
    auto* empty = new CGActiveMeshLevelObject;
    EXPECT_FALSE(empty->HitTest(0.0f, 0.0f, nullptr));
    EXPECT_FALSE(empty->GetBoundingRect(&rc, true));
    EXPECT_TRUE(empty->Render(m_host.Get()));
    CGLevelObject* object = empty;
    Destroy(object);
}

TEST_F(ActiveMeshTest, CloneKeepsTheSharedGeometryAfterTheSourceGoes) {
    // The clone points at the same geometry object, so destroying the source must not free it.
    CGActiveMeshLevelObject* clone = m_mesh->Clone();
    EXPECT_EQ(clone->PeekGeometry(), m_mesh->PeekGeometry());
    Destroy(m_mesh);
    EXPECT_TRUE(clone->HitTest(105.0f, 205.0f, nullptr));
    EXPECT_EQ(std::u16string(clone->GetID()), u"mesh__clone");
    CGLevelObject* object = clone;
    Destroy(object);
}

TEST_F(ActiveMeshTest, RecordsRoundTripAndRefuseAnotherGeometryClass) {
    // Both the level record and the state record must rebuild a mesh that still hits at the quad's
    // centre.
    CGLevelObject* copy = LevelRoundTrip(m_mesh, m_host.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HitTest(105.0f, 205.0f, nullptr));
    Destroy(copy);
    copy = StateRoundTrip(m_mesh, m_host.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HitTest(105.0f, 205.0f, nullptr));
    Destroy(copy);
    ExpectEveryCutRefused(m_mesh);

    // The geometry's class word follows the ID, the position and the presence word.
    std::vector<uint8_t> bytes = SaveBytes(m_mesh);
    // Worked offset: 4 + 4 + 10 + 12 + 4 = 34 bytes past the base record.
    const size_t classWord = BaseBytes(m_mesh).size() + 4 + 4 + 2 * 5 + 12 + 4;
    ASSERT_EQ(bytes[classWord], 1);
    // Class word 2 is not the simple geometry, so Load must refuse it and log under its own name.
    bytes[classWord] = 2;
    CLogCapture log;
    EXPECT_EQ(ReadBytes(bytes), nullptr);
    EXPECT_TRUE(log.Mentions(u"CGActiveMeshLevelObject::Load"));
}

} // namespace
