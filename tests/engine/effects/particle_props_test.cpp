// Particle-system properties on the null device, and one particle read back on the GL device.
#include "effect_fixture.h"

#include "engine/core/random.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/ps_born_region.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/param_values.h"

#include <fstream>

using namespace DI20;
using namespace effects_test;

namespace {

using SystemPtr = TRefPtr<CGeneralParticleSystem>;

// Fixture that adds `Material`, which gives the tests a textured material built from a freshly
// written picture.
class CParticlePropsTest : public CDrawnEffectTest {
protected:
    CParticlePropsTest() : CDrawnEffectTest(true, 3) {}
    // A simple material over a picture of one colour written into the data folder.
    CGERMaterial* Material(int width, int height, uint32_t argb) {
        // Every call writes the same tex.png, so the size and colour of the latest call are what
        // the material loads.
        rendertest::WriteSolidPng(m_strRoot + "/data/tex.png", argb, width, height);
        CGExpMaterial* desc = CreateExpMaterial(EGEMC_Simple);
        static_cast<CGSimpleExpMaterial*>(desc)->m_strTexDiffuse.Assign(u"tex.png");
        CGERMaterial* material = CreateERMaterial(desc, m_pRenderer, true);
        // The description is dropped once the material is made; the caller adopts the returned
        // material.
        desc->Release();
        return material;
    }
};

// A subclass of its own so that it can be instantiated on the GL backend alone, while the property
// checks run on the null device.
class CParticleGlTest : public CParticlePropsTest {};

} // namespace

TEST_P(CParticlePropsTest, Properties) {
    SystemPtr ps(new CGeneralParticleSystem(m_pRenderer));
    // The smart pointer took its own reference, so dropping the one from `new` leaves it as the
    // sole owner.
    ps->Release();
    EXPECT_EQ(ps->GetParamCount(), 12 + 32);
    CEditParamValue v;
    ASSERT_TRUE(ps->GetParam(u"m_nClassID", v));
    EXPECT_EQ(Utf8(v.m_strValue), "General particle system");

    // The texel rectangle: 1024 without a material, the texture's size with one.
    CEditParamValue rect;
    rect.m_nType = EPT_INT_RECT;
    rect.m_rcIntValue = {16, 8, 64, 32};
    ASSERT_TRUE(ps->SetParam(u"m_fImgTURect", rect));
    CEditParamValue back;
    ASSERT_TRUE(ps->GetParam(u"m_fImgTURect", back));
    EXPECT_EQ(back.m_rcIntValue.left, 16);
    EXPECT_EQ(back.m_rcIntValue.bottom, 32);
    TRefPtr<CGERMaterial> material = TRefPtr<CGERMaterial>::Adopt(Material(256, 128, 0xFFFFFFFFu));
    ASSERT_NE(material.Get(), nullptr);
    ps->SetMaterial(material.Get());
    ASSERT_EQ(material->GetTextureWidth(), 256);
    {
        // Set again now that the 256 x 128 texture is known; one tile makes a particle's texture
        // coordinates span the whole rectangle, and Reset rebuilds the particles with them.
        ASSERT_TRUE(ps->SetParam(u"m_fImgTURect", rect));
        ps->SetTiles(1, 1, 1);
        ps->Reset();
        // The rectangle reads as x, y, width, height: U0 = 16/256 = 0.0625, U1 = (16+64)/256 =
        // 0.3125, V0 = 8/128 = 0.0625, V1 = (8+32)/128 = 0.3125.
        EXPECT_FLOAT_EQ(ps->GetParticle(0)->fU0, 0.0625f);
        EXPECT_FLOAT_EQ(ps->GetParticle(0)->fU1, 0.3125f);
        EXPECT_FLOAT_EQ(ps->GetParticle(0)->fV0, 0.0625f);
        EXPECT_FLOAT_EQ(ps->GetParticle(0)->fV1, 0.3125f);
        // The stored texels come back unchanged, not rebuilt from the converted coordinates.
        ASSERT_TRUE(ps->GetParam(u"m_fImgTURect", back));
        EXPECT_EQ(back.m_rcIntValue.left, 16);
        EXPECT_EQ(back.m_rcIntValue.top, 8);
        EXPECT_EQ(back.m_rcIntValue.right, 64);
        EXPECT_EQ(back.m_rcIntValue.bottom, 32);
    }

    // Tile and particle counts reset; "btnResetSystem" resets and answers false.
    testsupport::SIntValue count(8);
    ASSERT_TRUE(ps->SetParam(u"m_nParticlesCount", count));
    // The new count takes effect at once, with no separate Reset.
    EXPECT_EQ(ps->GetParticleCount(), 8);
    CEditParamValue press;
    press.m_nType = EPT_COMMAND;
    // A command parameter reports false on set even though it acts; reading it back gives true.
    EXPECT_FALSE(ps->SetParam(u"btnResetSystem", press));
    ASSERT_TRUE(ps->GetParam(u"btnResetSystem", v));
    EXPECT_TRUE(v.m_blValue);
    count.m_nType = EPT_FLOAT;
    // The value's type must match the parameter, so an integer tagged as float is refused.
    EXPECT_FALSE(ps->SetParam(u"m_nTilesCount", count));

    // Material kinds by name; regions by kind; CopyFrom(null) is false.
    EXPECT_EQ(ps->GetObjectKindCount(u"m_pMaterial"), 6);
    // Kind index 5 maps to ID 6, and the name lookup takes the ID, not the index.
    EXPECT_EQ(ps->GetObjectKindID(u"m_pMaterial", 5), 6);
    EXPECT_EQ(Utf8(ps->GetObjectKindName(u"m_pMaterial", 6)), "GWaveExpMaterial");
    // A spline region is refused, and no region is left behind.
    EXPECT_FALSE(ps->CreateObjectOfKind(u"m_pBornRegion", EPSR_SPLINE));
    EXPECT_EQ(ps->PeekBornRegion(), nullptr);
    EXPECT_FALSE(ps->CopyFrom(nullptr));

    // A clone holds its own material clone and a region sharing the geometry.
    ASSERT_TRUE(ps->CreateObjectOfKind(u"m_pBornRegion", EPSR_GEOMETRY));
    auto* region = static_cast<CGGeometryPSBornRegion*>(ps->PeekBornRegion());
    CGExpSimpleGeometryR* geometry = MakeSquare(m_pRenderer, 0, 0, 4, 0);
    region->SetGeometry(geometry);
    // Only the test's reference is dropped; the comparison below relies on the region still
    // holding the square.
    geometry->Release();
    TRefPtr<CGeneralParticleSystem> clone = TRefPtr<CGeneralParticleSystem>::Adopt(ps->Clone());
    EXPECT_NE(clone->PeekMaterial(), nullptr);
    EXPECT_NE(clone->PeekMaterial(), ps->PeekMaterial());
    auto* cloneRegion = static_cast<CGGeometryPSBornRegion*>(clone->PeekBornRegion());
    ASSERT_NE(cloneRegion, nullptr);
    EXPECT_NE(cloneRegion, region);
    // The clone gets a separate material and region, but its region points at the same geometry
    // object.
    EXPECT_EQ(cloneRegion->PeekGeometry(), region->PeekGeometry());
}

TEST_P(CParticleGlTest, ARedParticleOverBlack) {
    TRefPtr<CGERMaterial> material = TRefPtr<CGERMaterial>::Adopt(Material(4, 4, 0xFFFFFFFFu));
    ASSERT_NE(material.Get(), nullptr);
    SystemPtr ps(new CGeneralParticleSystem(m_pRenderer));
    ps->Release();
    ps->SetMaterial(material.Get());
    CGeneralPSEmitter& e = ps->Emitter();
    e.m_nParticlesCount = 1;
    e.m_fLifeTime = {100.0f, 100.0f};
    e.m_fStartSize = {4.0f, 4.0f};
    e.m_fMaxSize = {4.0f, 4.0f};
    // Spin, growth, spread, acceleration and born area are all zeroed, so the single particle
    // stays put at (50, 50) with size 4.
    e.m_fInitAngelVelocity = 0.0f;
    e.m_fInitSizeVelocity = e.m_fInitSizeVelocityDisp = e.m_fInitSizeAccel = e.m_fInitSizeAccelDisp = 0.0f;
    e.m_vInitVelocityDisp = e.m_vInitAccel = e.m_vInitAccelDisp = e.m_vGlobalForce = {0.0f, 0.0f, 0.0f};
    e.m_rcBornArea = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ps->m_vPosition = {50.0f, 50.0f, 0.0f};
    // A white texture times this colour gives pure red on the black cleared screen.
    ps->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    ps->Reset();
    // One short update is needed to bring the particle to life before it can be drawn.
    ps->Update(0.01f, nullptr, nullptr);
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(ps->Render());
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(PixelAt(50.0f, 50.0f), 0xFF0000u);
    // (48, 52) is two pixels off the centre and still covered; (70, 50) lies well outside the
    // square.
    EXPECT_EQ(PixelAt(48.0f, 52.0f), 0xFF0000u);
    EXPECT_EQ(PixelAt(70.0f, 50.0f), 0u);
}

INSTANTIATE_TEST_SUITE_P(Null, CParticlePropsTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
INSTANTIATE_TEST_SUITE_P(Gl, CParticleGlTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
