// Renderable geometry on the GL device: a picture lands at its world matrix, and an invisible
// window that writes depth leaves a hole in a plane drawn behind it.
#include "tests/engine/render/test_render_host.h"

#include "engine/render/er_materials.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "tests/fixtures/gfx/image_writers.h"

#include <fstream>

namespace rendertest {
namespace {

using namespace DI20;

template <class T>
struct TRef {
    explicit TRef(T* p = nullptr) : ptr(p) {}
    ~TRef() {
        if (ptr != nullptr) ptr->Release();
    }
    T* operator->() const { return ptr; }
    T* ptr;
};

// Two faces covering {l, t, r, b} at depth z, texture 0..1.
TVFG* Quad(float l, float t, float r, float b, float z) {
    TVFG* faces = new TVFG();
    SGFace f;
    f.v[0] = CVertexCT1{l, b, z, 0xFFFFFFFFu, 0, 1};
    f.v[1] = CVertexCT1{l, t, z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r, b, z, 0xFFFFFFFFu, 1, 1};
    faces->Add(f);
    f.v[0] = CVertexCT1{r, b, z, 0xFFFFFFFFu, 1, 1};
    f.v[1] = CVertexCT1{l, t, z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r, t, z, 0xFFFFFFFFu, 1, 0};
    faces->Add(f);
    return faces;
}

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
        for (const char* name : {"one_tex_common.fxo", "one_tex_adv.fxo"})
            std::ofstream(m_strRoot + "/shaders/" + name).put('\0');
    }
    // The back-buffer pixel under a client point (colour only).
    uint32_t At(float x, float y) {
        CGVec2 p;
        m_pRenderer->ClientToViewport(p, CGVec2{x, y});
        std::vector<uint32_t> pixel;
        const RECT rect = {static_cast<LONG>(p.x), static_cast<LONG>(p.y), static_cast<LONG>(p.x) + 1,
                           static_cast<LONG>(p.y) + 1};
        if (FAILED(m_pRenderer->PeekDevice()->ReadBackBuffer(&rect, &pixel)) || pixel.size() != 1)
            return 0xDEAD;
        return pixel[0] & 0x00FFFFFFu;
    }
};

TEST_P(GeometryPicture, APictureIsDrawnAtItsWorldMatrix) {
    gfxfix::Picture picture;
    picture.width = picture.height = 4;
    picture.argb.assign(16, 0xFFC86432u);
    const std::vector<uint8_t> png = gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8);
    std::ofstream(m_strRoot + "/data/pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_Simple));
    static_cast<CGSimpleExpMaterial*>(desc.ptr)->m_strTexDiffuse.Assign(u"pic.png");
    TRef<TVFG> faces(Quad(0, 0, 100, 50, 0));
    CGMatrix m = kIdentityMatrix;
    m.SetTranslation(300, 200, 0);
    TRef<CGExpSimpleGeometryR> geo(MakeGeometry(m_pRenderer, faces.ptr, desc.ptr, m));
    ASSERT_NE(geo.ptr, nullptr);
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(geo->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(At(350, 225), 0xC86432u);
    EXPECT_EQ(At(305, 245), 0xC86432u);
    EXPECT_EQ(At(50, 25), 0u);   // where it would be without its matrix
    EXPECT_EQ(At(410, 225), 0u); // beyond its right edge

    // Swapping the stored axes leaves the picture where it was.
    ASSERT_TRUE(geo->SwapXY());
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(geo->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(At(395, 245), 0xC86432u);
    EXPECT_EQ(At(305, 205), 0xC86432u);
    EXPECT_EQ(At(410, 225), 0u);
    EXPECT_EQ(At(350, 255), 0u);
}

TEST_P(GeometryPicture, AnInvisibleWindowWritingDepthLeavesAHoleInAPlaneBehindIt) {
    TRef<CGExpMaterial> windowDesc(CreateExpMaterial(EGEMC_Particle));
    static_cast<CGParticleExpMaterial*>(windowDesc.ptr)->m_nStates[EGPS_ZWriteEnable] = 1;
    TRef<TVFG> windowFaces(Quad(100, 100, 200, 200, 0));
    TRef<CGExpSimpleGeometryR> window(
        MakeGeometry(m_pRenderer, windowFaces.ptr, windowDesc.ptr, kIdentityMatrix));
    window->SetAlpha(0.0f);

    TRef<CGExpMaterial> planeDesc(CreateExpMaterial(EGEMC_Particle));
    static_cast<CGParticleExpMaterial*>(planeDesc.ptr)->m_nStates[EGPS_ColorOp] = D3DTOP_SELECTARG2;
    static_cast<CGParticleExpMaterial*>(planeDesc.ptr)->m_nStates[EGPS_AlphaOp] = D3DTOP_SELECTARG2;
    TRef<TVFG> planeFaces(Quad(0, 0, 400, 400, 100));
    TRef<CGExpSimpleGeometryR> plane(
        MakeGeometry(m_pRenderer, planeFaces.ptr, planeDesc.ptr, kIdentityMatrix));

    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(window->Render(m_pRenderer));
    EXPECT_TRUE(plane->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(At(150, 150), 0u);      // the hole
    EXPECT_EQ(At(50, 50), 0xFFFFFFu); // the plane
    EXPECT_EQ(At(300, 150), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Gl, GeometryPicture, testing::Values(GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
