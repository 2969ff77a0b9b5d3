// Effects: the built-in programs on the GL device (read back), state saving, technique validation,
// the stem rule and the loss rules.
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/gfx/d3dx9.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// The raster fixtures draw into a 64 by 32 target, and the pixel coordinates the tests read below
// are chosen inside it.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Colour channels (alpha ignored) within `tolerance`.
bool RgbNear(uint32_t a, uint32_t b, int tolerance = 2) {
    // Alpha is forced to 0xFF on both sides before comparing, so only red, green and blue must
    // fall within `tolerance`.
    return Near(a | 0xFF000000u, b | 0xFF000000u, tolerance);
}

// Takes the red byte of an ARGB value: for example, 0xFFC83232 gives 0xC8, which is 200.
int Red(uint32_t argb) {
    return static_cast<int>((argb >> 16) & 0xFF);
}

// Builds an effect from a few bytes and `name`. The tests below show that the built-in program is
// chosen by the name's stem. Returns nullptr on failure; otherwise the caller holds one reference
// and must release it.
ID3DXEffect* MakeEffect(IDirect3DDevice9* device, const char16_t* name, HRESULT* result = nullptr,
                        std::string* errors = nullptr) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* buffer = nullptr;
    const char bytes[4] = {0, 1, 2, 3};
    const HRESULT hr =
        D3DXCreateEffect(device, bytes, sizeof(bytes), nullptr, nullptr, 0, nullptr, &effect, &buffer, name);
    if (result != nullptr) *result = hr;
    // The error text is copied into `errors` before the buffer is released, because the buffer
    // owns the memory behind GetBufferPointer.
    if (buffer != nullptr) {
        if (errors != nullptr) *errors = static_cast<const char*>(buffer->GetBufferPointer());
        buffer->Release();
    }
    return effect;
}

// Renders through the GL device into a kWidth by kHeight target and reads the pixels back.
class EffectRaster : public GlQuadTest {
protected:
    EffectRaster() : GlQuadTest(kWidth, kHeight) {}
    void SetUp() override {
        GlQuadTest::SetUp();
        if (HasFatalFailure()) return;
        // The viewport covers the whole target with depth 0..1, so a quad from (0,0) to
        // (kWidth,kHeight) fills every pixel.
        const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        // Culling and depth testing are off, so neither the quad's winding nor its depth of 0.5
        // can stop pixels from being drawn.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        Clear(0xFF000000u);
        // The scene is begun once here, so the tests can draw without calling BeginScene
        // themselves.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        // The effects are released before the base teardown runs.
        for (ID3DXEffect* effect : effects)
            effect->Release();
        GlQuadTest::TearDown();
    }

    void Clear(uint32_t color) { device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }

    // Makes an effect, keeps it for release in TearDown, and sets `g_mtrxWVP` to the orthographic
    // matrix of the target size. Draw's corners are therefore given in that kWidth by kHeight
    // space.
    ID3DXEffect* Effect(const char16_t* name) {
        ID3DXEffect* effect = MakeEffect(device, name);
        EXPECT_NE(effect, nullptr);
        if (effect != nullptr) {
            effects.push_back(effect);
            const D3DMATRIX ortho = GameOrtho(kWidth, kHeight);
            effect->SetMatrix("g_mtrxWVP", &ortho);
        }
        return effect;
    }

    // A texture of one colour (A8 keeps only the alpha byte).
    IDirect3DTexture9* Solid(uint32_t argb, D3DFORMAT format = D3DFMT_A8R8G8B8, UINT size = 4) {
        // Fills size*size texels (16 with the default size of 4) with one value.
        return Texture(size, size, format, std::vector<uint32_t>(size * size, argb));
    }

    // One quad through the effect's pass.
    void Draw(ID3DXEffect* effect, float left, float top, float right, float bottom, uint32_t color) {
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        // Every built-in effect drawn here is expected to have exactly one pass, and pass 0 is the
        // one used.
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(drawer->Quad(left, top, right, bottom, 0.5f, color), D3D_OK);
        effect->EndPass();
        effect->End();
    }
    void DrawAll(ID3DXEffect* effect, uint32_t color = 0xFFFFFFFFu) {
        Draw(effect, 0, 0, kWidth, kHeight, color);
    }

    // Looks the parameter up by name and then sets it through the handle. An unknown name yields a
    // null handle, and the EXPECT reports the failed set.
    static void SetVector(ID3DXEffect* effect, const char* name, float x, float y, float z, float w) {
        const D3DXVECTOR4 v = {x, y, z, w};
        EXPECT_EQ(effect->SetVector(effect->GetParameterByName(nullptr, name), &v), D3D_OK);
    }

    std::vector<ID3DXEffect*> effects;
};

TEST_F(EffectRaster, SimpleMultipliesTexelVertexAndForcedColourAndAMissingTextureReadsBlack) {
    ID3DXEffect* fx = Effect(u"one_tex_common.fxo");
    ASSERT_NE(fx, nullptr);
    fx->SetTexture("g_texDiffuse", Solid(0xFFC86432u));
    SetVector(fx, "g_vForcedRGBA", 1.0f, 0.5f, 1.0f, 1.0f);
    DrawAll(fx);
    // The texel (200,100,50) is multiplied by white and by (1,0.5,1): red 200, green 100*0.5=50,
    // blue 50, giving 0xC83232.
    EXPECT_TRUE(RgbNear(Pixel(device, 10, 10), 0xC83232u)) << Hex(Pixel(device, 10, 10));

    Clear(0xFFFFFFFFu);
    // With no texture bound, the sample reads black, so the result is black even over a white
    // clear.
    fx->SetTexture("g_texDiffuse", nullptr);
    DrawAll(fx);
    EXPECT_TRUE(RgbNear(Pixel(device, 10, 10), 0x000000u)) << Hex(Pixel(device, 10, 10));
}

TEST_F(EffectRaster, TextModulate2xDoublesModulateAndClamps) {
    ID3DXEffect* fx = Effect(u"text_render.fxo");
    ASSERT_NE(fx, nullptr);
    fx->SetTexture("g_texDiffuse", Solid(0xFF64C8FFu));
    // Colour op 4 is D3DTOP_MODULATE: (100,200,255) times grey 128/255 gives about (50,100,128),
    // which is 0x326480.
    fx->SetInt("g_dwColorOp", 4);
    DrawAll(fx, 0xFF808080u);
    const uint32_t modulate = Pixel(device, 5, 5);
    EXPECT_TRUE(RgbNear(modulate, 0x326480u)) << Hex(modulate);
    // Op 5 is D3DTOP_MODULATE2X: twice 128/255 is just over 1, so the texel comes back unchanged
    // as 0x64C8FF, with 255 clamped.
    fx->SetInt("g_dwColorOp", 5);
    DrawAll(fx, 0xFF808080u);
    const uint32_t doubled = Pixel(device, 5, 5);
    EXPECT_TRUE(RgbNear(doubled, 0x64C8FFu)) << Hex(doubled);
}

TEST_F(EffectRaster, ParticleCombinesAndBlendsAsItsIntsSay) {
    struct Case {
        int colorOp, arg1, arg2, src, dst;
        uint32_t expected; // over a (40, 40, 40) background, texel (200, 100, 50), vertex grey 128
    };
    // Traces: MODULATE gives (200,100,50)*0.5 = 0x643219. ADD gives 200+128 clamped to 255,
    // 100+128=228 and 50+128=178, which is 0xFFE4B2. ONE/ONE adds the background 40 for 0xF08C5A.
    // ZERO/ONE keeps the background at 0x282828. The texel and vertex alphas are both 0xFF, so
    // SRCALPHA passes the source through whole.
    const Case cases[] = {
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x643219},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xC86432},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x808080},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFFE4B2},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_ONE, D3DBLEND_ONE, 0xF08C5A},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_ZERO, D3DBLEND_ONE, 0x282828},
        // Out of the lists: drawn as the field's default (MODULATE, SRCALPHA / INVSRCALPHA).
        {99, D3DTA_TEXTURE, D3DTA_DIFFUSE, 40, 41, 0x643219},
    };
    ID3DXEffect* fx = Effect(u"one_tex_adv.fxo");
    ASSERT_NE(fx, nullptr);
    fx->SetTexture("g_texDiffuse", Solid(0xFFC86432u));
    fx->SetInt("g_dwZEnable", 0);
    for (const Case& c : cases) {
        Clear(0xFF282828u);
        fx->SetInt("g_dwColorOp", c.colorOp);
        fx->SetInt("g_dwColorArg1", c.arg1);
        fx->SetInt("g_dwColorArg2", c.arg2);
        fx->SetInt("g_dwAlphaBlendSrc", c.src);
        fx->SetInt("g_dwAlphaBlendDst", c.dst);
        DrawAll(fx, 0xFF808080u);
        EXPECT_TRUE(RgbNear(Pixel(device, 20, 10), c.expected))
            << c.colorOp << " " << c.src << "/" << c.dst << ": " << Hex(Pixel(device, 20, 10));
    }
    // The values outside the lists are logged, naming the parameter and the value it received.
    EXPECT_TRUE(log.Contains("g_dwColorOp = 99"));
    EXPECT_TRUE(log.Contains("g_dwAlphaBlendSrc = 40"));
}

TEST_F(EffectRaster, MaskZeroShowsTheTopFullTheBottomAndATransparentTopTheBottom) {
    ID3DXEffect* fx = Effect(u"two_tex_mask_blend.fxo");
    ASSERT_NE(fx, nullptr);
    D3DXTECHNIQUE_DESC desc{};
    ASSERT_EQ(fx->GetTechniqueDesc(fx->GetCurrentTechnique(), &desc), D3D_OK);
    // The two-texture effect starts on the technique named `RenderScene_norm`.
    EXPECT_STREQ(desc.Name, "RenderScene_norm");
    struct Case {
        uint32_t top;
        uint32_t mask;
        uint32_t expected;
    };
    // Traces: a clear mask shows an opaque red top; a full mask shows the blue bottom; a
    // transparent top shows the bottom even under a clear mask.
    const Case cases[] = {
        {0xFFFF0000u, 0x00000000u, 0xFF0000u},
        {0xFFFF0000u, 0xFF000000u, 0x0000FFu},
        {0x00FF0000u, 0x00000000u, 0x0000FFu},
    };
    fx->SetTexture("g_texBtm", Solid(0xFF0000FFu));
    for (const Case& c : cases) {
        fx->SetTexture("g_texTop", Solid(c.top));
        // A8 keeps only the alpha byte, so the mask is carried by alpha alone.
        fx->SetTexture("g_texMask", Solid(c.mask, D3DFMT_A8));
        Clear(0xFF000000u);
        DrawAll(fx);
        EXPECT_TRUE(RgbNear(Pixel(device, 8, 8), c.expected))
            << Hex(c.top) << ": " << Hex(Pixel(device, 8, 8));
    }
}

TEST_F(EffectRaster, WaveMovesWithTimeAndKeepsAlphaWithinItsBand) {
    ID3DXEffect* fx = Effect(u"one_tex_adv_waves.fxo");
    ASSERT_NE(fx, nullptr);
    fx->SetTexture("g_texDiffuse", Solid(0xFFFFFFFFu));
    fx->SetInt("g_dwZEnable", 0);
    SetVector(fx, "g_vWaveSizeSpeed", 4.0f, 3.0f, 3.0f, 5.0f);
    // A centre of 0.5 and an amplitude of 0.2 set the band 0.3..0.7 that the checks below allow. A
    // white quad over black shows that value in its red channel.
    SetVector(fx, "g_vAlphaWave", 0.5f, 0.2f, 3.0f, 2.0f);
    std::vector<uint32_t> frames[2];
    for (int t = 0; t < 2; ++t) {
        Clear(0xFF000000u);
        fx->SetFloat("g_fTime", static_cast<float>(t));
        // The quad covers only the middle of the target (16..48 by 8..24), so its moving edges can
        // change the picture between the two times.
        Draw(fx, 16, 8, 48, 24, 0xFFFFFFFFu);
        ASSERT_EQ(device->ReadBackBuffer(nullptr, &frames[t]), D3D_OK);
        const int inside = Red(Pixel(device, 32, 16));
        // The bounds work out to int(76.5)-2=74 and int(178.5)+2=180.
        EXPECT_GE(inside, static_cast<int>(0.3 * 255) - 2);
        EXPECT_LE(inside, static_cast<int>(0.7 * 255) + 2);
    }
    // The frames at times 0 and 1 must differ somewhere.
    EXPECT_NE(frames[0], frames[1]);
}

TEST_F(EffectRaster, ElectricOnFlatNoiseIsBrightestOnTheMiddleRow) {
    ID3DXEffect* fx = Effect(u"noise_lighting.fxo");
    ASSERT_NE(fx, nullptr);
    // Flat grey noise leaves the row position as the only thing that varies the glow.
    fx->SetTexture("g_texNoise", Solid(0xFF808080u));
    fx->SetFloat("fGlowStrength", 0.8f);
    DrawAll(fx);
    const int middle = Red(Pixel(device, 32, 16));
    const int above = Red(Pixel(device, 32, 6));
    const int below = Red(Pixel(device, 32, 26));
    // The middle row must beat rows 6 and 26 by more than 20 in red.
    EXPECT_GT(middle, above + 20);
    EXPECT_GT(middle, below + 20);
}

TEST_F(EffectRaster, SpotLightIsLightUnderTheMouseAndDarkBeyondTheRadius) {
    // Made without Effect(), so no `g_mtrxWVP` is set; the quad below is given directly in clip
    // space.
    ID3DXEffect* fx = MakeEffect(device, u"spot_light.fxo");
    ASSERT_NE(fx, nullptr);
    effects.push_back(fx);
    SetVector(fx, "g_vColorDark", 0.0f, 0.0f, 0.0f, 1.0f);
    SetVector(fx, "g_vColorLight", 1.0f, 1.0f, 1.0f, 1.0f);
    SetVector(fx, "g_vRadiusParams", 0.25f, 0.25f, 0.0f, 0.0f);
    for (const float mouseX : {0.25f, 0.75f}) {
        SetVector(fx, "g_vMouseCoordsXY_NDC", mouseX, 0.5f, 0.0f, 1.0f);
        // A grey clear differs from both expected results, so a pixel left undrawn fails both
        // checks.
        Clear(0xFF808080u);
        Draw(fx, -1.0f, 1.0f, 1.0f, -1.0f, 0xFFFFFFFFu); // the covering quad in clip space
        // Traces: mouse x 0.25 puts the lit pixel at 0.25*64=16 and the far one at 64-16=48; x
        // 0.75 gives 48 and 16.
        const int lit = static_cast<int>(mouseX * kWidth);
        const int far = kWidth - lit;
        EXPECT_TRUE(RgbNear(Pixel(device, lit, kHeight / 2), 0xFFFFFFu))
            << Hex(Pixel(device, lit, kHeight / 2));
        EXPECT_TRUE(RgbNear(Pixel(device, far, kHeight / 2), 0x000000u))
            << Hex(Pixel(device, far, kHeight / 2));
    }
}

// ---- Without pictures: the null device ------------------------------------------------------------

class EffectLogic : public testing::Test {
protected:
    void SetUp() override {
        // The hooks are reset on both sides of each test, so FailValidation and similar settings
        // from one test do not reach another.
        plat::ResetGfxHooks();
        // The null device draws nothing, so these tests check only state, parameters, validation
        // and loss handling.
        ASSERT_EQ(MakeDevice(GfxBackendKind::Null, 64, 32, &dev), D3D_OK);
        device = dev.device;
    }
    void TearDown() override {
        dev.Release();
        plat::ResetGfxHooks();
    }
    Device dev;
    IDirect3DDevice9* device = nullptr;
    LogCapture log;
};

TEST_F(EffectLogic, BeginSavesTheDeviceStateAndEndRestoresIt) {
    ID3DXEffect* fx = MakeEffect(device, u"one_tex_adv.fxo");
    ASSERT_NE(fx, nullptr);
    // These values differ from what the effect's pass sets, so the checks can tell the pass's
    // values from the restored ones.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    fx->SetInt("g_dwZEnable", 1);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    // The destination blend comes from the effect's default for `g_dwAlphaBlendDst`, which is
    // INVSRCALPHA.
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    fx->EndPass();
    fx->End();
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ZERO));
    fx->Release();
}

TEST_F(EffectLogic, TheStemPicksTheBuiltInWhateverTheFolderExtensionOrCase) {
    // The names differ in folder, separator, extension and case, yet all share the stem
    // `one_tex_common`.
    for (const char16_t* name : {u"one_tex_common.fxo", u"ONE_TEX_Common.csh",
                                 u".\\full_hd\\one_tex_common.fxo", u"shaders/one_tex_common.fxo"}) {
        ID3DXEffect* fx = MakeEffect(device, name);
        ASSERT_NE(fx, nullptr);
        EXPECT_NE(fx->GetParameterByName(nullptr, "g_vForcedRGBA"), nullptr);
        // `g_texTop` belongs to the mask effect, so finding it missing shows the simple effect was
        // picked.
        EXPECT_EQ(fx->GetParameterByName(nullptr, "g_texTop"), nullptr);
        D3DXTECHNIQUE_DESC desc{};
        ASSERT_EQ(fx->GetTechniqueDesc(fx->GetTechnique(0), &desc), D3D_OK);
        EXPECT_STREQ(desc.Name, "RenderScene");
        EXPECT_EQ(desc.Passes, 1u);
        fx->Release();
    }
    HRESULT hr = D3D_OK;
    std::string errors;
    // An unknown stem yields no effect, D3DXERR_INVALIDDATA and an error text that names the file.
    EXPECT_EQ(MakeEffect(device, u"glass.fxo", &hr, &errors), nullptr);
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(errors, "no built-in effect for glass.fxo");
}

TEST_F(EffectLogic, ParametersRefuseOtherTypesAndUnknownHandles) {
    ID3DXEffect* fx = MakeEffect(device, u"noise_lighting.fxo");
    ASSERT_NE(fx, nullptr);
    // `fHeight` is a float, so setting it as an int is refused, as is setting a name that does not
    // exist.
    EXPECT_EQ(fx->SetInt("fHeight", 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetFloat("nothing", 1.0f), D3DERR_INVALIDCALL);
    // Setting a null texture is accepted.
    EXPECT_EQ(fx->SetTexture("g_texNoise", nullptr), D3D_OK);
    EXPECT_EQ(fx->SetFloat(fx->GetParameterByName(nullptr, "fHeight"), 0.5f), D3D_OK);
    float value = 0.0f;
    fx->GetFloat("fHeight", &value);
    EXPECT_EQ(value, 0.5f);
    fx->Release();
}

TEST_F(EffectLogic, FailValidationLeavesTheStemWithoutAValidTechnique) {
    // The failure is keyed by the lowercase stem, and it matches the mixed-case name below.
    plat::FailValidation("two_tex_mask_blend");
    ID3DXEffect* mask = MakeEffect(device, u"Two_Tex_Mask_Blend.fxo");
    ID3DXEffect* simple = MakeEffect(device, u"one_tex_common.fxo");
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(simple, nullptr);
    // The handle starts non-null, so the check that follows proves the search wrote null into it.
    D3DXHANDLE found = "x";
    EXPECT_EQ(mask->FindNextValidTechnique(nullptr, &found), D3D_OK);
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(FAILED(mask->ValidateTechnique(mask->GetTechnique(0))));
    EXPECT_EQ(simple->FindNextValidTechnique(nullptr, &found), D3D_OK);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(simple->ValidateTechnique(found), D3D_OK);
    plat::FailValidation(nullptr);
    // Validation is decided when it is called, so clearing the failure also helps an effect that
    // already exists.
    EXPECT_EQ(mask->ValidateTechnique(mask->GetTechnique(0)), D3D_OK);
    mask->Release();
    simple->Release();
}

TEST_F(EffectLogic, ResetWaitsForEveryLiveEffectToBeToldOfTheLoss) {
    ID3DXEffect* fx = MakeEffect(device, u"spot_light.fxo");
    ASSERT_NE(fx, nullptr);
    // AddRef and Release report the new counts, 2 and then 1.
    EXPECT_EQ(fx->AddRef(), 2u);
    EXPECT_EQ(fx->Release(), 1u);
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    // Reset is refused while a live effect has not been told of the loss.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    fx->OnLostDevice();
    // The parameters are rebuilt before each Reset, because Reset takes them by non-const pointer.
    params = WindowedParams(64, 32);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    fx->OnResetDevice();
    params = WindowedParams(64, 32);
    // OnResetDevice makes the effect live again, so the next Reset is refused once more.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // This drops the last reference; with no live effect left, Reset succeeds.
    fx->Release();
    params = WindowedParams(64, 32);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

} // namespace
} // namespace gfxtest
