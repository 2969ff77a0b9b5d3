// Renderable geometry on the GL device: a picture lands at its world matrix, and an invisible
// window that writes depth leaves a hole in a plane drawn behind it.
#include "tests/engine/render/render_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/render/er_materials.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "tests/fixtures/support/file_write.h"
#include "tools/sampledata/level_builder.h"

#include <initializer_list>

namespace rendertest {
namespace {

using namespace DI20;

CGExpSimpleGeometryR* MakeGeometry(CGERenderer* renderer, TVFG* faces, CGExpMaterial* desc,
                                   const CGMatrix& m) {
    faces->SetMaterial(desc);
    TRef<CGExpSimpleGeometry> data(new CGExpSimpleGeometry());
    data->SetFaces(faces);
    data->m_mtrx = m;
    return CreateRenderGeometry(data.ptr, renderer, true);
}

class GeometryPicture : public CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo", "one_tex_adv.fxo"});
    }
    // The back-buffer pixel under a client point (colour only).
    uint32_t At(float x, float y) { return ClientPixel(m_pRenderer, x, y); }
    // A cleared frame with the geometries drawn in this order.
    void DrawFrame(std::initializer_list<CGExpSimpleGeometryR*> geometries) {
        ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
        for (CGExpSimpleGeometryR* geometry : geometries)
            EXPECT_TRUE(geometry->Render(m_pRenderer));
        ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    }
};

TEST_P(GeometryPicture, APictureIsDrawnAtItsWorldMatrix) {
    WriteSolidPng(m_strRoot + "/data/pic.png", 0xFFC86432u);
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_Simple));
    static_cast<CGSimpleExpMaterial*>(desc.ptr)->m_strTexDiffuse.Assign(u"pic.png");
    TRef<TVFG> faces(sampledata::QuadFaces(0, 0, 100, 50, 0));
    CGMatrix m = kIdentityMatrix;
    m.SetTranslation(300, 200, 0);
    TRef<CGExpSimpleGeometryR> geo(MakeGeometry(m_pRenderer, faces.ptr, desc.ptr, m));
    ASSERT_NE(geo.ptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(DrawFrame({geo.ptr}));
    EXPECT_EQ(At(350, 225), 0xC86432u);
    EXPECT_EQ(At(305, 245), 0xC86432u);
    EXPECT_EQ(At(50, 25), 0u);   // where it would be without its matrix
    EXPECT_EQ(At(410, 225), 0u); // beyond its right edge

    // Swapping the stored axes leaves the picture where it was.
    ASSERT_TRUE(geo->SwapXY());
    ASSERT_NO_FATAL_FAILURE(DrawFrame({geo.ptr}));
    EXPECT_EQ(At(395, 245), 0xC86432u);
    EXPECT_EQ(At(305, 205), 0xC86432u);
    EXPECT_EQ(At(410, 225), 0u);
    EXPECT_EQ(At(350, 255), 0u);
}

TEST_P(GeometryPicture, AnInvisibleWindowWritingDepthLeavesAHoleInAPlaneBehindIt) {
    TRef<CGExpMaterial> windowDesc(CreateExpMaterial(EGEMC_Particle));
    static_cast<CGParticleExpMaterial*>(windowDesc.ptr)->m_nStates[EGPS_ZWriteEnable] = 1;
    TRef<TVFG> windowFaces(sampledata::QuadFaces(100, 100, 200, 200, 0));
    TRef<CGExpSimpleGeometryR> window(
        MakeGeometry(m_pRenderer, windowFaces.ptr, windowDesc.ptr, kIdentityMatrix));
    window->SetAlpha(0.0f);

    TRef<CGExpMaterial> planeDesc(CreateExpMaterial(EGEMC_Particle));
    static_cast<CGParticleExpMaterial*>(planeDesc.ptr)->m_nStates[EGPS_ColorOp] = D3DTOP_SELECTARG2;
    static_cast<CGParticleExpMaterial*>(planeDesc.ptr)->m_nStates[EGPS_AlphaOp] = D3DTOP_SELECTARG2;
    TRef<TVFG> planeFaces(sampledata::QuadFaces(0, 0, 400, 400, 100));
    TRef<CGExpSimpleGeometryR> plane(
        MakeGeometry(m_pRenderer, planeFaces.ptr, planeDesc.ptr, kIdentityMatrix));

    ASSERT_NO_FATAL_FAILURE(DrawFrame({window.ptr, plane.ptr}));
    EXPECT_EQ(At(150, 150), 0u);      // the hole
    EXPECT_EQ(At(50, 50), 0xFFFFFFu); // the plane
    EXPECT_EQ(At(300, 150), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Gl, GeometryPicture, testing::Values(GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
