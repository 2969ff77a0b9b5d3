// The renderer materials on the null device: what each Begin hands its effect, the resource-kind
// rules, the mask's technique fall-back and saving.
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/texture.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/d3dx9.h"
#include "tests/engine/render/render_test_util.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/renderer_probe.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <string>

namespace rendertest {
namespace {

using namespace DI20;

class Materials : public CRenderTest {
protected:
    void SetUp() override {
        // Each test starts from a created renderer and writes stub effect files under these six
        // names into the shaders folder, so that every material kind finds an effect file to load.
        CRenderTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        testsupport::WriteShaderStubs(m_strRoot + "/shaders",
                                      {"one_tex_common.fxo", "one_tex_adv.fxo", "one_tex_adv_waves.fxo",
                                       "two_tex_mask_blend.fxo", "noise_lighting.fxo", "spot_light.fxo"});
    }
    void TearDown() override {
        // Clears any technique failure a test forced with FailValidation before the base
        // tear-down, so that a forced failure does not reach the next test.
        plat::FailValidation(nullptr);
        CRenderTest::TearDown();
    }

    // A material of the class from a fresh description.
    CGERMaterial* Make(int32_t classId, bool create = true) {
        // The caller owns the returned material, and the tests hold it in TRef. The create flag is
        // passed on unchanged, and nothing here checks the result for null.
        TRef<CGExpMaterial> desc(CreateExpMaterial(classId));
        return CreateERMaterial(desc.ptr, m_pRenderer, create);
    }

    // What one Begin handed the effect, "Begin" last; the effect's passes ended again.
    static std::vector<std::string> BeginCalls(CGERMaterial* material) {
        // The cast assumes that every material kind made here derives from CGERFXMaterial. After
        // the effect is dropped, the helper returns an empty list and does not call Begin.
        ID3DXEffect* effect = static_cast<CGERFXMaterial*>(material)->GetEffect();
        if (effect == nullptr) return {};
        // Clearing first means the list holds only this Begin's calls, not the ones made while the
        // material was created or during earlier Begins.
        plat::ClearEffectCalls(effect);
        const uint32_t passes = material->Begin();
        std::vector<std::string> calls = plat::GetEffectCalls(effect);
        // Every kind tested here reports exactly one pass from Begin.
        EXPECT_EQ(passes, 1u);
        // End is called after each Begin, so the next Begin starts from an ended effect.
        material->End();
        return calls;
    }
};

TEST_P(Materials, TheFactoryMakesTheKindOfTheDescription) {
    // The list is indexed by class id. Entry 0 is padding, so kinds[classId] lines up with the ids
    // 1 to 6 used in the loop.
    const int32_t kinds[] = {0,
                             EGEM_GERSimpleMaterial,
                             EGEM_GERParticleMaterial,
                             EGEM_GERMaskMaterial,
                             EGEM_GERElectricMaterial,
                             EGEM_GERSpotLightMaterial,
                             EGEM_GERWaveMaterial};
    for (int32_t classId = 1; classId <= 6; ++classId) {
        TRef<CGERMaterial> material(Make(classId));
        ASSERT_NE(material.ptr, nullptr);
        EXPECT_EQ(material->GetKind(), kinds[classId]);
        EXPECT_NE(static_cast<CGERFXMaterial*>(material.ptr)->GetEffect(), nullptr) << classId;
        // A material made through the factory reports pool 1.
        EXPECT_EQ(material->GetPool(), 1);
    }
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_Simple));
    // The factory returns null when either the renderer or the description is null, and both cases
    // are checked.
    EXPECT_EQ(CreateERMaterial(desc.ptr, nullptr, true), nullptr);
    EXPECT_EQ(CreateERMaterial(nullptr, m_pRenderer, true), nullptr);
}

// Whole vectors are compared, so a missing, extra or reordered Set call on the effect fails the
// test, not just a wrong value.
TEST_P(Materials, EachBeginSetsExactlyItsParameters) {
    TRef<CGERMaterial> particle(Make(EGEMC_Particle));
    // No picture is named, so the diffuse texture is sent as 0. The SetInt values are the particle
    // description's defaults, and the texture filter is 2.
    EXPECT_EQ(BeginCalls(particle.ptr),
              (std::vector<std::string>{
                  "SetTexture(g_texDiffuse, 0)", "SetMatrix(g_mtrxWVP)", "SetInt(g_dwTexFilter, 2)",
                  "SetInt(g_dwZEnable, 1)", "SetInt(g_dwZWriteEnable, 0)", "SetInt(g_dwAlphaBlendEnable, 1)",
                  "SetInt(g_dwAlphaBlendSrc, 5)", "SetInt(g_dwAlphaBlendDst, 6)", "SetInt(g_dwColorOp, 4)",
                  "SetInt(g_dwColorArg1, 2)", "SetInt(g_dwColorArg2, 0)", "SetInt(g_dwAlphaOp, 4)",
                  "SetInt(g_dwAlphaArg1, 2)", "SetInt(g_dwAlphaArg2, 0)",
                  "SetVector(g_vForcedRGBA, 1, 1, 1, 1)", "Begin"}));

    TRef<CGERMaterial> simple(Make(EGEMC_Simple));
    // With filtering turned off, the simple material sends the texture filter last, after the
    // forced colour, and the value is 1 rather than the particle's 2.
    static_cast<CGERSimpleMaterial*>(simple.ptr)->GetDesc()->m_blDrawFiltered = 0;
    EXPECT_EQ(BeginCalls(simple.ptr),
              (std::vector<std::string>{"SetTexture(g_texDiffuse, 0)", "SetMatrix(g_mtrxWVP)",
                                        "SetVector(g_vForcedRGBA, 1, 1, 1, 1)", "SetInt(g_dwTexFilter, 1)",
                                        "Begin"}));

    // The material is built through Init with a null description. The test expects this to succeed
    // and expects the listed float defaults. fTime_0_X is 0 because the renderer's time was never
    // advanced.
    TRef<CGERElectricMaterial> electric(new CGERElectricMaterial());
    ASSERT_TRUE(electric->Init(m_pRenderer, nullptr, 1, true));
    EXPECT_EQ(BeginCalls(electric.ptr),
              (std::vector<std::string>{
                  "SetMatrix(g_mtrxWVP)", "SetVector(g_vForcedRGBA, 1, 1, 1, 1)",
                  "SetFloat(fGlowStrength, 2.5)", "SetFloat(fHeight, 0.35)", "SetFloat(fGlowFallOff, 0.15)",
                  "SetFloat(fSpeed, 32)", "SetFloat(fSampleDist, 0.0001)", "SetFloat(fAmbientGlow, 0.5)",
                  "SetFloat(fAmbientGlowHeightScale, 1.15)", "SetFloat(fVertNoise, 0.01)",
                  "SetTexture(g_texNoise, 0)", "SetFloat(fTime_0_X, 0)", "Begin"}));

    // The mask sends three textures, all 0 because no pictures are named, and unlike the particle
    // it sends no state integers.
    TRef<CGERMaterial> mask(Make(EGEMC_Mask));
    EXPECT_EQ(BeginCalls(mask.ptr),
              (std::vector<std::string>{"SetTexture(g_texTop, 0)", "SetTexture(g_texMask, 0)",
                                        "SetTexture(g_texBtm, 0)", "SetMatrix(g_mtrxWVP)",
                                        "SetVector(g_vForcedRGBA, 1, 1, 1, 1)", "Begin"}));
}

TEST_P(Materials, TheWaveTimeIsTheCommonSpeedTimesTheTotalTime) {
    // This sets the renderer's total time to 10. The wave sends 1 × 10 = 10 at common speed 1, and
    // 0.5 × 10 = 5 at speed 0.5.
    m_pRenderer->Update(10.0f);
    for (const float speed : {1.0f, 0.5f}) {
        // A fresh material is made for each speed, so the speed set in the previous round does not
        // carry over.
        TRef<CGERMaterial> wave(Make(EGEMC_Wave));
        static_cast<CGERWaveMaterial*>(wave.ptr)->GetWaveDesc()->m_fCommonSpeed = speed;
        const std::vector<std::string> calls = BeginCalls(wave.ptr);
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0], "SetVector(g_vWaveSizeSpeed, 2, 1.55, 3, 5)");
        EXPECT_EQ(calls[1], "SetVector(g_vAlphaWave, 0.9, 0.1, 150, 2)");
        EXPECT_EQ(calls[2], speed == 1.0f ? "SetFloat(g_fTime, 10)" : "SetFloat(g_fTime, 5)");
        EXPECT_EQ(calls.back(), "Begin");
        // The first three calls are checked by value. The rest of the 19 calls are checked only by
        // count and by "Begin" coming last.
        EXPECT_EQ(calls.size(), 19u);
    }
}

TEST_P(Materials, TheSpotLightScalesItsRadiusByTheClientAreaAndTintsBothColours) {
    // With a radius of 64 and a 1024×768 client area, the radius parameters become 64/1024 =
    // 0.0625 and 64/768 ≈ 0.0833333.
    SGERRendererProbe::ClientSize(*m_pRenderer) = SIZE{1024, 768};
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_SpotLight));
    static_cast<CGSpotLightExpMaterial*>(desc.ptr)->m_vColorDark = {0.5f, 0.5f, 0.5f, 1.0f};
    TRef<CGERMaterial> spot(CreateERMaterial(desc.ptr, m_pRenderer, true));
    // The tint multiplies both colours. The dark colour 0.5 becomes 0.25 in RGB, with alpha 1×1 =
    // 1. The light colour starts at (1,1,1,0), so it becomes 0.5 in RGB and its alpha stays 0.
    spot->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    const std::vector<std::string> calls = BeginCalls(spot.ptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetVector(g_vColorDark, 0.25, 0.25, 0.25, 1)",
                                               "SetVector(g_vColorLight, 0.5, 0.5, 0.5, 0)",
                                               "SetVector(g_vRadiusParams, 0.0625, 0.0833333, 0, 0)",
                                               "SetVector(g_vMouseCoordsXY_NDC, 0, 0, 0, 1)", "Begin"}));
}

TEST_P(Materials, DeviceEventsFollowTheResourceKinds) {
    for (const int32_t classId : {EGEMC_Simple, EGEMC_Particle, EGEMC_Mask, EGEMC_Electric, EGEMC_Wave}) {
        TRef<CGERMaterial> material(Make(classId));
        CGERFXMaterial* fx = static_cast<CGERFXMaterial*>(material.ptr);
        // Event code 16 leaves the effect in place, while code 17 drops it. Both are checked with
        // the same material.
        material->OnReleaseResources(16);
        EXPECT_NE(fx->GetEffect(), nullptr) << classId;
        material->OnReleaseResources(17);
        EXPECT_EQ(fx->GetEffect(), nullptr) << classId;
        // With no effect, Begin reports zero passes. End is still called so that Begin and End
        // stay paired.
        EXPECT_EQ(material->Begin(), 0u);
        material->End();
        // Code 16 also brings the effect back, and the following Begin runs normally.
        material->OnCreateResources(16);
        EXPECT_NE(fx->GetEffect(), nullptr) << classId;
        EXPECT_EQ(BeginCalls(material.ptr).back(), "Begin");
        // Recreate reports success and leaves the material with an effect.
        EXPECT_TRUE(material->Recreate());
        EXPECT_NE(fx->GetEffect(), nullptr);
    }
    // The spot light goes through the same release and create events, but its checks stop at the
    // effect pointer: no Begin and no Recreate are tried on it.
    TRef<CGERMaterial> spot(Make(EGEMC_SpotLight));
    CGERFXMaterial* fx = static_cast<CGERFXMaterial*>(spot.ptr);
    spot->OnReleaseResources(16);
    EXPECT_NE(fx->GetEffect(), nullptr);
    spot->OnReleaseResources(17);
    EXPECT_EQ(fx->GetEffect(), nullptr);
    spot->OnCreateResources(16);
    EXPECT_NE(fx->GetEffect(), nullptr);
}

TEST_P(Materials, ADeviceResetIsNotHeldUpByTheEffectsMaterialsHold) {
    TRef<CGERMaterial> simple(Make(EGEMC_Simple));
    TRef<CGERMaterial> spot(Make(EGEMC_SpotLight));
    // The reset must report D3D_OK even while two materials hold effects.
    EXPECT_EQ(m_pRenderer->ResetDevice(), D3D_OK);
    // Forwarded events fetch the effects again from the emptied cache.
    simple->OnReleaseResources(17);
    // Creating again after the forwarded release leaves the material with an effect again.
    simple->OnCreateResources(17);
    EXPECT_NE(static_cast<CGERFXMaterial*>(simple.ptr)->GetEffect(), nullptr);
    // A second reset still succeeds after the material has fetched its effect again.
    EXPECT_EQ(m_pRenderer->ResetDevice(), D3D_OK);
}

TEST_P(Materials, TheMaskFallsBackWhenItsTechniqueDoesNotValidate) {
    TRef<CGERMaterial> mask(Make(EGEMC_Mask));
    CGERMaskMaterial* m = static_cast<CGERMaskMaterial*>(mask.ptr);
    // When the technique validates, the fallback flag is 0.
    EXPECT_EQ(m->GetFallback(), 0);
    // This forces the technique of the named effect to fail validation. The release and create
    // that follow make the existing mask reload its effect under that failure.
    plat::FailValidation("two_tex_mask_blend");
    mask->OnReleaseResources(17);
    mask->OnCreateResources(17);
    EXPECT_EQ(m->GetFallback(), 1);
    // A mask made while the failure is still active takes the fallback when it is created, without
    // needing a reload.
    TRef<CGERMaterial> second(Make(EGEMC_Mask));
    EXPECT_EQ(static_cast<CGERMaskMaterial*>(second.ptr)->GetFallback(), 1);
    // Once the failure is cleared, a reload returns the existing mask to fallback 0.
    plat::FailValidation(nullptr);
    mask->OnReleaseResources(17);
    mask->OnCreateResources(17);
    EXPECT_EQ(m->GetFallback(), 0);
}

TEST_P(Materials, SavingCopiesTheTintForSimpleMaskAndElectricOnly) {
    struct SCase {
        int32_t classId;
        bool copiesTint;
    };
    const SCase cases[] = {{EGEMC_Simple, true},    {EGEMC_Mask, true},  {EGEMC_Electric, true},
                           {EGEMC_Particle, false}, {EGEMC_Wave, false}, {EGEMC_SpotLight, false}};
    for (const SCase& c : cases) {
        TRef<CGERMaterial> material(Make(c.classId));
        // The tint components differ from the default of 1, so a copied tint can be told apart.
        // Kinds that copy it read back g = 0.5, while the others read back 1.
        material->SetColor({0.25f, 0.5f, 0.75f, 0.5f});
        CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(material->Save(&file)) << c.classId;
        // The stream must be rewound, because ReadERMaterial reads from the current position.
        file.Seek(0, SEEK_ORIGIN_BEGIN);
        TRef<CGERMaterial> back(ReadERMaterial(&file, m_pRenderer));
        ASSERT_NE(back.ptr, nullptr) << c.classId;
        const CGColor colour = back->GetColor();
        if (c.copiesTint) {
            EXPECT_EQ(colour.g, 0.5f) << c.classId;
            EXPECT_EQ(colour.a, 0.5f) << c.classId;
        } else {
            EXPECT_EQ(colour.g, 1.0f) << c.classId;
        }
        // The reader consumes exactly the bytes the writer produced and leaves no tail.
        EXPECT_EQ(file.GetBytesLeft(), 0u);
    }
    CGMemFile closed(4096, GENERIC_READ | GENERIC_WRITE);
    // On a closed file, Save reports false and ReadERMaterial returns null.
    closed.Close();
    TRef<CGERMaterial> simple(Make(EGEMC_Simple));
    EXPECT_FALSE(simple->Save(&closed));
    EXPECT_EQ(ReadERMaterial(&closed, m_pRenderer), nullptr);
}

TEST_P(Materials, ACloneSharesTheDescriptionAndStartsFromItsColour) {
    TRef<CGERMaterial> simple(Make(EGEMC_Simple));
    simple->SetColor({0.1f, 0.1f, 0.1f, 0.1f});
    // The clone's colour starts at 1, not at the 0.1 tint set on the original.
    TRef<CGERMaterial> clone(simple->Clone());
    ASSERT_NE(clone.ptr, nullptr);
    EXPECT_EQ(clone->GetColor().r, 1.0f);
    TRef<CGExpMaterial> a(simple->GetExpMaterial());
    TRef<CGExpMaterial> b(clone->GetExpMaterial());
    // Both materials report the same description object.
    EXPECT_EQ(a.ptr, b.ptr);
    EXPECT_NE(static_cast<CGERFXMaterial*>(clone.ptr)->GetEffect(), nullptr);
}

TEST_P(Materials, EachKindListsItsPropertiesAndTheSettersReachTheEffect) {
    struct SCase {
        int32_t classId;
        int32_t propertyClass;
        int32_t count;
        const char16_t* classIdText; // null: left untouched
    };
    // The property class ids run from 1280 to 1285. The class-id texts are expected exactly as
    // listed. The particle's text lacks the EGEM_ prefix, and for the wave a null entry means the
    // value must keep its seeded "before".
    const SCase cases[] = {{EGEMC_Simple, 1280, 7, u"EGEM_GERSimpleMaterial"},
                           {EGEMC_Particle, 1281, 18, u"GERParticleMaterial"},
                           {EGEMC_Mask, 1282, 9, u"EGEM_GERMaskMaterial"},
                           {EGEMC_Electric, 1283, 13, u"EGEM_GERElectricMaterial"},
                           {EGEMC_SpotLight, 1284, 6, u"EGEM_GERSpotLightMaterial"},
                           {EGEMC_Wave, 1285, 27, nullptr}};
    for (const SCase& c : cases) {
        TRef<CGERMaterial> material(Make(c.classId));
        EXPECT_EQ(material->GetClassID(), c.propertyClass);
        // Parameter 0 is a heading and parameter 1 is m_nClassID for every kind, and the count
        // includes both.
        ASSERT_EQ(material->GetParamCount(), c.count) << c.classId;
        EXPECT_EQ(std::u16string(material->GetParamName(0)), u"Material properties");
        EXPECT_EQ(std::u16string(material->GetParamName(1)), u"m_nClassID");
        CEditParamValue value;
        // Seeding the value with "before" shows whether GetParam wrote anything into it.
        value.SetString(u"before");
        EXPECT_TRUE(material->GetParam(u"m_nClassID", value));
        EXPECT_EQ(std::u16string(value.m_strValue.GetText()),
                  c.classIdText != nullptr ? c.classIdText : u"before");
        // The class id can be read but not set.
        EXPECT_FALSE(material->SetParam(u"m_nClassID", value));
    }
    // A file name as a plain string; the filter list travels with the name.
    TRef<CGERMaterial> simple(Make(EGEMC_Simple));
    CEditParamValue name;
    name.SetString(u"x.png");
    EXPECT_TRUE(simple->SetParam(u"m_pTexDiffuse", name));
    CEditParamValue back;
    ASSERT_TRUE(simple->GetParam(u"m_pTexDiffuse", back));
    EXPECT_EQ(back.m_nType, EPT_FILE_NAME);
    EXPECT_EQ(std::u16string(back.m_strValue.GetText()), u"x.png");
    // The filter list is expected to be 78 characters long, and the test checks only its length,
    // not its text.
    EXPECT_EQ(back.m_strFilter.GetLength(), 78);
    CEditParamValue number;
    number.m_nType = EPT_FLOAT;
    // A float value is refused for the file-name property.
    EXPECT_FALSE(simple->SetParam(u"m_pTexDiffuse", number));

    // An enumeration value is stored unchecked and reaches the next Begin.
    TRef<CGERMaterial> particle(Make(EGEMC_Particle));
    testsupport::SIntValue dst(2);
    EXPECT_TRUE(particle->SetParam(u"g_dwAlphaBlendDst", dst));
    dst.m_nValue = 77;
    // The same value object is reused with 77. SetParam still accepts it, and Begin sends 77
    // unchanged.
    EXPECT_TRUE(particle->SetParam(u"g_dwColorOp", dst));
    const std::vector<std::string> calls = BeginCalls(particle.ptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetInt(g_dwAlphaBlendDst, 2)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetInt(g_dwColorOp, 77)"), calls.end());

    // The spot light's plane colour tints both colours until the owner tints it again.
    SGERRendererProbe::ClientSize(*m_pRenderer) = SIZE{1024, 768};
    // The dark colour is set through SetParam instead of the description. The numbers match the
    // earlier spot light test: 0.5 × 0.5 = 0.25 for dark, and 1 × 0.5 = 0.5 for light.
    TRef<CGERMaterial> spot(Make(EGEMC_SpotLight));
    CEditParamValue dark;
    dark.SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_TRUE(spot->SetParam(u"m_vColorDark", dark));
    const std::vector<std::string> spotCalls = BeginCalls(spot.ptr);
    ASSERT_GE(spotCalls.size(), 2u);
    EXPECT_EQ(spotCalls[0], "SetVector(g_vColorDark, 0.25, 0.25, 0.25, 1)");
    EXPECT_EQ(spotCalls[1], "SetVector(g_vColorLight, 0.5, 0.5, 0.5, 0)");
}

// A picture in the data folder.
void WritePicture(const std::string& path, int width, int height) {
    // Writes a generated picture of the given size as a PNG file at the path.
    WritePngFile(path, gfxfix::MakePicture(width, height));
}

TEST_P(Materials, TexturesFollowThePoolAndTheEffectFollowsTheDeviceLoss) {
    // The picture is 32×16, so the material's texture width and height must read 32 and 16 once
    // the picture is loaded.
    WritePicture(m_strRoot + "/data/pic.png", 32, 16);
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_Simple));
    static_cast<CGSimpleExpMaterial*>(desc.ptr)->m_strTexDiffuse.Assign(u"pic.png");
    TRef<CGERMaterial> material(CreateERMaterial(desc.ptr, m_pRenderer, true));
    CGERSimpleMaterial* simple = static_cast<CGERSimpleMaterial*>(material.ptr);
    ASSERT_NE(simple->GetDiffuseTexture(), nullptr);
    EXPECT_EQ(material->GetTextureWidth(), 32);
    EXPECT_EQ(material->GetTextureHeight(), 16);
    // With a picture loaded, the diffuse texture is sent as 1 instead of 0.
    EXPECT_EQ(BeginCalls(material.ptr)[0], "SetTexture(g_texDiffuse, 1)");
    // Code 17 keeps the texture and drops the effect.
    material->OnReleaseResources(17);
    EXPECT_NE(simple->GetDiffuseTexture(), nullptr);
    EXPECT_EQ(simple->GetEffect(), nullptr);
    material->OnCreateResources(17);
    // Code 16 drops the texture, and the texture width reads 0, while the effect stays.
    material->OnReleaseResources(16);
    EXPECT_EQ(simple->GetDiffuseTexture(), nullptr);
    EXPECT_NE(simple->GetEffect(), nullptr);
    EXPECT_EQ(material->GetTextureWidth(), 0);
    // Code 16 loads the picture again, and the width returns to 32.
    material->OnCreateResources(16);
    EXPECT_EQ(material->GetTextureWidth(), 32);
}

TEST_P(Materials, AMaskWithoutItsMaskPictureGetsABlankMaskOfTheBottomsSize) {
    WritePicture(m_strRoot + "/data/top.png", 16, 16);
    WritePicture(m_strRoot + "/data/bottom.png", 64, 32);
    TRef<CGExpMaterial> desc(CreateExpMaterial(EGEMC_Mask));
    CGMaskExpMaterial* maskDesc = static_cast<CGMaskExpMaterial*>(desc.ptr);
    maskDesc->m_strTexTop.Assign(u"top.png");
    maskDesc->m_strTexBtm.Assign(u"bottom.png");
    maskDesc->m_strTexMask.Assign(u"missing.png");
    TRef<CGERMaskMaterial> mask(new CGERMaskMaterial());
    // Init is called with create false, so the textures and effect come only from the
    // OnCreateResources calls that follow.
    ASSERT_TRUE(mask->Init(m_pRenderer, maskDesc, 1, false));
    mask->OnCreateResources(17);
    EXPECT_EQ(mask->GetMaskTexture(), nullptr); // the bottom is not loaded yet
    // Code 16 loads the top and bottom pictures. Because the mask picture is missing, a blank A8
    // mask is built at the bottom's 64×32, not the top's 16×16.
    mask->OnCreateResources(16);
    ASSERT_NE(mask->GetBottomTexture(), nullptr);
    ASSERT_NE(mask->GetMaskTexture(), nullptr);
    D3DSURFACE_DESC level{};
    ASSERT_TRUE(mask->GetMaskTexture()->GetLevelDesc(&level));
    EXPECT_EQ(level.Format, D3DFMT_A8);
    EXPECT_EQ(level.Width, 64u);
    EXPECT_EQ(level.Height, 32u);
    EXPECT_EQ(mask->GetTextureWidth(), 64);
    IDirect3DTexture9* blank = mask->GetMaskTexture()->GetD3DTexture();
    ASSERT_NE(blank, nullptr);
    D3DLOCKED_RECT locked{};
    // Rows are stepped by Pitch rather than by Width, because the locked pitch may be larger than
    // the row of bytes.
    ASSERT_EQ(blank->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    bool allZero = true;
    for (UINT y = 0; y < level.Height; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < level.Width; ++x)
            allZero = allZero && row[x] == 0;
    }
    blank->UnlockRect(0);
    EXPECT_TRUE(allZero);
    // A device loss keeps the managed pictures and drops the mask and the effect.
    mask->OnReleaseResources(17);
    EXPECT_NE(mask->GetTopTexture(), nullptr);
    EXPECT_NE(mask->GetBottomTexture(), nullptr);
    EXPECT_EQ(mask->GetMaskTexture(), nullptr);
    EXPECT_EQ(mask->GetEffect(), nullptr);
    // Code 17 rebuilds the mask from the bottom picture, which is still loaded, together with the
    // effect.
    mask->OnCreateResources(17);
    EXPECT_NE(mask->GetMaskTexture(), nullptr);
    EXPECT_NE(mask->GetEffect(), nullptr);
}

// The suite runs only on the null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, Materials, testing::Values(GfxBackendKind::Null), BackendName);

} // namespace
} // namespace rendertest
