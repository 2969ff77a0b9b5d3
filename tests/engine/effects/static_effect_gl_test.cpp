// A static effect on the GL device: a red picture in a container at (100, 50) with alpha 0.5,
// drawn over black, reads back half red inside the picture and black outside.
#include "effect_fixture.h"

#include "engine/effects/static_effect.h"
#include "engine/render/er_materials.h"
#include "tests/fixtures/render/geometry_builder.h"

using namespace DI20;
using namespace effects_test;

namespace {

class CStaticEffectGlTest : public CDrawnEffectTest {
protected:
    CStaticEffectGlTest() : CDrawnEffectTest(true) {}
};

} // namespace

TEST_P(CStaticEffectGlTest, HalfAlphaRedPictureOverBlack) {
    // The picture is a solid opaque red image; the checks below read red from bits 16 to 23 of the
    // read-back pixel.
    rendertest::WriteSolidPng(m_strRoot + "/data/red.png", 0xFFFF0000u);
    renderfix::QuadGeometrySpec quad;
    // The quad is 100 by 50 from its own origin, so with the container at (100, 50) the probe at
    // (150, 75) lands inside it, and the probes at (50, 25) and (250, 75) lie outside it on either
    // side.
    quad.rect = {0.0f, 0.0f, 100.0f, 50.0f, 0.0f};
    quad.texture = u"red.png";
    quad.build = true;
    CGExpSimpleGeometryR* geometry = renderfix::MakeQuadGeometry(m_pRenderer, quad);
    ASSERT_NE(geometry, nullptr);

    CTree box(NewContainer(u"box"));
    box->SetContexts(m_pRenderer, nullptr);
    box->SetPos({100.0f, 50.0f, 0.0f});
    box->SetForcedAlpha(0.5f);
    auto* still = new CGStaticEffect;
    still->AddGeometry(geometry);
    // The test drops its own reference once the effect has taken the geometry, so the effect is
    // what keeps it alive.
    geometry->Release();
    Add(box.Get(), still);

    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    // The tree is drawn by this call between BeginScene and EndScene; pixels are read only after
    // the scene ends.
    EXPECT_TRUE(box->IsDrawable());
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    const uint32_t inside = PixelAt(150.0f, 75.0f);
    // Red 255 at alpha 0.5 over black gives about 128; the tolerance of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xFF), 128, 2) << std::hex << inside;
    EXPECT_EQ(inside & 0xFFFFu, 0u) << std::hex << inside;
    EXPECT_EQ(PixelAt(50.0f, 25.0f), 0u);
    EXPECT_EQ(PixelAt(250.0f, 75.0f), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, CStaticEffectGlTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
