// A static effect on the GL device: a red picture in a container at (100, 50) with alpha 0.5,
// drawn over black, reads back half red inside the picture and black outside.
#include "effect_fixture.h"

#include "engine/effects/static_effect.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "tests/fixtures/gfx/image_writers.h"

#include <fstream>

using namespace DI20;
using namespace effects_test;

namespace {

class CStaticEffectGlTest : public CEffectTest {
protected:
    void SetUp() override {
        CEffectTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        WriteShaderStubs();
    }
};

} // namespace

TEST_P(CStaticEffectGlTest, HalfAlphaRedPictureOverBlack) {
    gfxfix::Picture picture;
    picture.width = picture.height = 4;
    picture.argb.assign(16, 0xFFFF0000u);
    const std::vector<uint8_t> png = gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8);
    std::ofstream(m_strRoot + "/data/red.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    CGExpMaterial* desc = CreateExpMaterial(EGEMC_Simple);
    static_cast<CGSimpleExpMaterial*>(desc)->m_strTexDiffuse.Assign(u"red.png");
    auto* faces = new TVFG;
    SGFace f;
    f.v[0] = CVertexCT1{0, 50, 0, 0xFFFFFFFFu, 0, 1};
    f.v[1] = CVertexCT1{0, 0, 0, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{100, 50, 0, 0xFFFFFFFFu, 1, 1};
    faces->Add(f);
    f.v[0] = CVertexCT1{100, 50, 0, 0xFFFFFFFFu, 1, 1};
    f.v[1] = CVertexCT1{0, 0, 0, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{100, 0, 0, 0xFFFFFFFFu, 1, 0};
    faces->Add(f);
    faces->SetMaterial(desc);
    desc->Release();
    auto* data = new CGExpSimpleGeometry;
    data->SetFaces(faces);
    faces->Release();
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, m_pRenderer, true);
    data->Release();
    ASSERT_NE(geometry, nullptr);

    CTree box(NewContainer(u"box"));
    box->SetContexts(m_pRenderer, nullptr);
    box->SetPos({100.0f, 50.0f, 0.0f});
    box->SetForcedAlpha(0.5f);
    auto* still = new CGStaticEffect;
    still->AddGeometry(geometry);
    geometry->Release();
    Add(box.Get(), still);

    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(box->IsDrawable());
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    const uint32_t inside = PixelAt(150.0f, 75.0f);
    EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xFF), 128, 2) << std::hex << inside;
    EXPECT_EQ(inside & 0xFFFFu, 0u) << std::hex << inside;
    EXPECT_EQ(PixelAt(50.0f, 25.0f), 0u);
    EXPECT_EQ(PixelAt(250.0f, 75.0f), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, CStaticEffectGlTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
