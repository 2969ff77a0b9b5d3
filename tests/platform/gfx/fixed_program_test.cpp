// The fixed-function stage through the programs made per combination of operations and arguments,
// beside the general program: the same pixels, one build per combination and context, and the
// general program for what has no program of its own or fails to build. Each test has a window
// (and so a GL context and a program cache) of its own.
#include <algorithm>
#include <cstring>

#include "platform/win/window.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

constexpr UINT kWidth = 32;
constexpr UINT kHeight = 16;
constexpr uint32_t kClear = 0x12345678u;

constexpr DWORD kTex = D3DTA_TEXTURE;
constexpr DWORD kDif = D3DTA_DIFFUSE;
constexpr DWORD kCur = D3DTA_CURRENT;
constexpr DWORD kFac = D3DTA_TFACTOR;
constexpr DWORD kCon = D3DTA_CONSTANT;

struct Stage {
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
};

std::string Describe(const Stage& s) {
    return testing::PrintToString(
        std::vector<DWORD>{s.colorOp, s.colorArg1, s.colorArg2, s.alphaOp, s.alphaArg1, s.alphaArg2});
}

// Every colour operation of the stage with several argument pairs, each beside a different alpha
// operation and pair, and the disabled colour stage.
std::vector<Stage> StageTable() {
    const DWORD ops[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE,  D3DTOP_MODULATE2X,
                         D3DTOP_MODULATE4X, D3DTOP_ADD,        D3DTOP_ADDSIGNED, D3DTOP_ADDSIGNED2X,
                         D3DTOP_SUBTRACT,   D3DTOP_ADDSMOOTH,  D3DTOP_DISABLE};
    const DWORD pairs[][2] = {{kTex, kDif}, {kDif, kTex}, {kFac, kCur}, {kCon, kTex}, {kTex, kFac}};
    const size_t opCount = sizeof(ops) / sizeof(ops[0]);
    const size_t pairCount = sizeof(pairs) / sizeof(pairs[0]);
    std::vector<Stage> table;
    for (size_t op = 0; op + 1 < opCount; ++op) {
        for (size_t pair = 0; pair < pairCount; ++pair) {
            const size_t alpha = (op + 3 * pair + 1) % opCount;
            const size_t alphaPair = (pair + op) % pairCount;
            table.push_back({ops[op], pairs[pair][0], pairs[pair][1], ops[alpha], pairs[alphaPair][0],
                             pairs[alphaPair][1]});
        }
    }
    table.push_back({D3DTOP_DISABLE, kTex, kDif, D3DTOP_MODULATE, kTex, kDif});
    return table;
}

// A device on a window of its own, a texture of gradients, and the other sources set to colours
// that push sums, differences and products past both ends of 0..1.
class FixedPrograms : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetGfxHooks();
        window = plat::CreateSdlWindow("fixed programs", 64, 32);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(Open(&dev), D3D_OK);
        device = dev.device;
        drawer = std::make_unique<QuadDrawer>(device);
        ASSERT_NE(drawer->buffer, nullptr);
        ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < 16; ++y) {
            for (uint32_t x = 0; x < 16; ++x) {
                const uint32_t texel =
                    ((x * 17) << 24) | ((y * 17) << 16) | ((255 - x * 17) << 8) | ((x ^ y) * 17);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            }
        }
        texture->UnlockRect(0);
        Prepare(device);
    }
    void TearDown() override {
        if (texture != nullptr) texture->Release();
        drawer.reset();
        dev.Release();
        plat::DestroyWindowRecord(window);
        plat::ResetGfxHooks();
    }

    // A device on the test's window, or on `on`.
    HRESULT Open(Device* out, HWND on = nullptr) {
        if (on == nullptr) on = window;
        plat::SetGfxBackend(GfxBackendKind::GL);
        out->d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (out->d3d == nullptr) return E_FAIL;
        D3DPRESENT_PARAMETERS params = WindowedParams(kWidth, kHeight);
        params.hDeviceWindow = on;
        return out->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, on,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &out->device);
    }

    void Prepare(IDirect3DDevice9* target) {
        const D3DMATRIX projection = GameOrtho(kWidth, kHeight);
        target->SetTransform(D3DTS_PROJECTION, &projection);
        target->SetRenderState(D3DRS_LIGHTING, FALSE);
        target->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        target->SetRenderState(D3DRS_TEXTUREFACTOR, 0x9C40E0B0u);
        target->SetTextureStageState(0, D3DTSS_CONSTANT, 0x30A06010u);
        ASSERT_EQ(target->BeginScene(), D3D_OK);
    }

    void UseStage(IDirect3DDevice9* target, const Stage& s) {
        target->SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
        target->SetTextureStageState(0, D3DTSS_COLORARG1, s.colorArg1);
        target->SetTextureStageState(0, D3DTSS_COLORARG2, s.colorArg2);
        target->SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
        target->SetTextureStageState(0, D3DTSS_ALPHAARG1, s.alphaArg1);
        target->SetTextureStageState(0, D3DTSS_ALPHAARG2, s.alphaArg2);
    }

    // The whole back buffer after one quad over it, its corners in four diffuse colours.
    std::vector<uint32_t> Draw(const Stage& s) {
        UseStage(device, s);
        device->SetTexture(0, texture);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        const float r = kWidth - 0.5f;
        const float b = kHeight - 0.5f;
        EXPECT_EQ(drawer->Draw({{-0.5f, b, 0.0f, 0x20FF8000u, 0.0f, 1.0f},
                                {-0.5f, -0.5f, 0.0f, 0xE0004080u, 0.0f, 0.0f},
                                {r, b, 0.0f, 0x80C0C0C0u, 1.0f, 1.0f},
                                {r, -0.5f, 0.0f, 0x00FFFFFFu, 1.0f, 0.0f}},
                               D3DPT_TRIANGLESTRIP, 2),
                  D3D_OK);
        std::vector<uint32_t> argb;
        const RECT all = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
        EXPECT_EQ(device->ReadBackBuffer(&all, &argb), D3D_OK);
        return argb;
    }

    // The same quad through the general program.
    std::vector<uint32_t> DrawGeneral(const Stage& s) {
        plat::SetFixedProgramsSpecialised(false);
        std::vector<uint32_t> picture = Draw(s);
        plat::SetFixedProgramsSpecialised(true);
        return picture;
    }

    static void ExpectSamePixels(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(Hex(got[i]), Hex(want[i])) << "pixel " << i % kWidth << "," << i / kWidth;
        }
    }

    HWND window = nullptr;
    Device dev;
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<QuadDrawer> drawer;
    IDirect3DTexture9* texture = nullptr;
    LogCapture log;
};

TEST_F(FixedPrograms, EachCombinationDrawsTheGeneralProgramsPixels) {
    // Unblended, and blended with factors that read the stage's alpha and colour (results past
    // 0..1 among them) over the clear colour.
    struct Blend {
        BOOL on;
        DWORD source;
        DWORD destination;
    };
    const Blend blends[] = {{FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
                            {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                            {TRUE, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR}};
    for (const Blend& blend : blends) {
        SCOPED_TRACE(testing::Message()
                     << "blend " << blend.on << " " << blend.source << " " << blend.destination);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend.on);
        device->SetRenderState(D3DRS_SRCBLEND, blend.source);
        device->SetRenderState(D3DRS_DESTBLEND, blend.destination);
        for (const Stage& stage : StageTable()) {
            SCOPED_TRACE(Describe(stage));
            const plat::GfxFixedProgramCounts before = plat::GetFixedProgramCounts();
            const std::vector<uint32_t> specialised = Draw(stage);
            const plat::GfxFixedProgramCounts middle = plat::GetFixedProgramCounts();
            const std::vector<uint32_t> general = DrawGeneral(stage);
            const plat::GfxFixedProgramCounts after = plat::GetFixedProgramCounts();
            EXPECT_EQ(middle.specialisedDraws - before.specialisedDraws, 1u);
            EXPECT_EQ(after.generalDraws - middle.generalDraws, 1u);
            ExpectSamePixels(specialised, general);
            EXPECT_NE(std::count(specialised.begin(), specialised.end(), kClear), specialised.size());
        }
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(FixedPrograms, EachCombinationIsBuiltOncePerContext) {
    const std::vector<Stage> table = StageTable();
    const plat::GfxFixedProgramCounts start = plat::GetFixedProgramCounts();
    for (const Stage& stage : table)
        Draw(stage);
    const plat::GfxFixedProgramCounts first = plat::GetFixedProgramCounts();
    EXPECT_EQ(first.failed, start.failed);
    EXPECT_GT(first.built, start.built);
    EXPECT_LE(first.built - start.built, table.size());
    EXPECT_EQ(first.specialisedDraws - start.specialisedDraws, table.size());

    // Again, on the same device and on a second device of the window, after the device was told
    // its GL state changed behind its back: nothing is built.
    device->InvalidateBackendState();
    for (const Stage& stage : table)
        Draw(stage);
    Device second;
    ASSERT_EQ(Open(&second), D3D_OK);
    Prepare(second.device);
    QuadDrawer otherDrawer(second.device);
    for (const Stage& stage : table) {
        UseStage(second.device, stage);
        otherDrawer.Quad(0, 0, 4, 4, 0, 0xFFFFFFFFu);
    }
    const plat::GfxFixedProgramCounts again = plat::GetFixedProgramCounts();
    EXPECT_EQ(again.built, first.built);
    EXPECT_EQ(again.specialisedDraws - first.specialisedDraws, 2 * table.size());
    EXPECT_EQ(again.generalDraws, first.generalDraws);
}

TEST_F(FixedPrograms, ANewContextBuildsOnlyTheDefaultStagesProgramAndTheGeneralOneWhenFirstNeeded) {
    // A device on a window of its own: its context builds the program of a new device's stage, which
    // its first draw then uses; nothing else.
    HWND otherWindow = plat::CreateSdlWindow("fixed programs, second", 64, 32);
    ASSERT_NE(otherWindow, nullptr);
    {
        const plat::GfxFixedProgramCounts start = plat::GetFixedProgramCounts();
        Device other;
        ASSERT_EQ(Open(&other, otherWindow), D3D_OK);
        const plat::GfxFixedProgramCounts opened = plat::GetFixedProgramCounts();
        EXPECT_EQ(opened.built - start.built, 1u);
        EXPECT_EQ(opened.generalBuilds, start.generalBuilds);
        Prepare(other.device);
        QuadDrawer otherDrawer(other.device);
        ASSERT_EQ(otherDrawer.Quad(0, 0, 4, 4, 0, 0xFFFFFFFFu), D3D_OK);
        const plat::GfxFixedProgramCounts drawn = plat::GetFixedProgramCounts();
        EXPECT_EQ(drawn.built, opened.built);
        EXPECT_EQ(drawn.specialisedDraws - opened.specialisedDraws, 1u);
        EXPECT_EQ(drawn.generalBuilds, start.generalBuilds);
    }
    plat::DestroyWindowRecord(otherWindow);

    // The test's own context: draws through programs of their own build no general program; the
    // first draw that needs it builds it, once for the context and every device on it.
    const plat::GfxFixedProgramCounts start = plat::GetFixedProgramCounts();
    const std::vector<Stage> table = StageTable();
    for (size_t i = 0; i < table.size(); i += 7)
        Draw(table[i]);
    EXPECT_EQ(plat::GetFixedProgramCounts().generalBuilds, start.generalBuilds);
    const std::vector<uint32_t> general = DrawGeneral(table[0]);
    ExpectSamePixels(general, Draw(table[0]));
    DrawGeneral(table[1]);
    Device second;
    ASSERT_EQ(Open(&second), D3D_OK);
    Prepare(second.device);
    plat::SetFixedProgramsSpecialised(false);
    QuadDrawer otherDrawer(second.device);
    ASSERT_EQ(otherDrawer.Quad(0, 0, 4, 4, 0, 0xFFFFFFFFu), D3D_OK);
    plat::SetFixedProgramsSpecialised(true);
    const plat::GfxFixedProgramCounts after = plat::GetFixedProgramCounts();
    EXPECT_EQ(after.generalBuilds - start.generalBuilds, 1u);
    EXPECT_EQ(after.generalDraws - start.generalDraws, 3u);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(FixedPrograms, StatesThatReadTheSameShareOneProgram) {
    // Each group differs only in what the operations do not read, or names one source twice.
    const std::vector<std::vector<Stage>> groups = {
        {{D3DTOP_SELECTARG1, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif},
         {D3DTOP_SELECTARG1, kTex, kFac, D3DTOP_SELECTARG1, kTex, kCon},
         {D3DTOP_SELECTARG1, kTex, kTex, D3DTOP_SELECTARG1, kTex, kCur}},
        {{D3DTOP_SELECTARG2, kFac, kCon, D3DTOP_SELECTARG2, kTex, kDif},
         {D3DTOP_SELECTARG2, kTex, kCon, D3DTOP_SELECTARG2, kCon, kDif}},
        {{D3DTOP_MODULATE, kTex, kDif, D3DTOP_MODULATE, kCur, kTex},
         {D3DTOP_MODULATE, kTex, kCur, D3DTOP_MODULATE, kDif, kTex}},
        {{D3DTOP_ADD, kFac, kTex, D3DTOP_DISABLE, kTex, kDif},
         {D3DTOP_ADD, kFac, kTex, D3DTOP_DISABLE, kFac, kCon}},
        {{D3DTOP_DISABLE, kTex, kDif, D3DTOP_MODULATE, kTex, kDif},
         {D3DTOP_DISABLE, kFac, kCon, D3DTOP_ADD, kCon, kTex},
         {D3DTOP_DISABLE, kTex, kDif, 0, kTex, kDif}},
    };
    for (const std::vector<Stage>& group : groups) {
        SCOPED_TRACE(Describe(group.front()));
        const plat::GfxFixedProgramCounts before = plat::GetFixedProgramCounts();
        const std::vector<uint32_t> first = Draw(group.front());
        for (const Stage& member : group)
            ExpectSamePixels(Draw(member), first);
        const plat::GfxFixedProgramCounts after = plat::GetFixedProgramCounts();
        EXPECT_EQ(after.built - before.built, 1u);
        EXPECT_EQ(after.specialisedDraws - before.specialisedDraws, group.size() + 1);
    }
}

TEST_F(FixedPrograms, AnOperationOutsideTheListDrawsThroughTheGeneralProgram) {
    // The general program reads an operation it does not know as SELECTARG1.
    const struct {
        Stage unknown;
        Stage same;
    } cases[] = {
        {{0, kTex, kDif, D3DTOP_MODULATE, kTex, kDif},
         {D3DTOP_SELECTARG1, kTex, kDif, D3DTOP_MODULATE, kTex, kDif}},
        {{D3DTOP_ADD, kFac, kTex, 12, kCon, kDif}, {D3DTOP_ADD, kFac, kTex, D3DTOP_SELECTARG1, kCon, kDif}},
        {{0x10000 | D3DTOP_MODULATE, kTex, kDif, D3DTOP_SELECTARG2, kTex, kDif},
         {D3DTOP_SELECTARG1, kTex, kDif, D3DTOP_SELECTARG2, kTex, kDif}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.unknown));
        const plat::GfxFixedProgramCounts before = plat::GetFixedProgramCounts();
        const std::vector<uint32_t> fallback = Draw(c.unknown);
        const plat::GfxFixedProgramCounts after = plat::GetFixedProgramCounts();
        EXPECT_EQ(after.generalDraws - before.generalDraws, 1u);
        EXPECT_EQ(after.built, before.built);
        EXPECT_EQ(after.failed, before.failed);
        ExpectSamePixels(fallback, Draw(c.same));
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FixedPrograms, AProgramThatFailsToBuildIsLoggedOnceAndTheGeneralOneDraws) {
    const Stage stage = {D3DTOP_ADDSMOOTH, kFac, kTex, D3DTOP_SUBTRACT, kCon, kTex};
    const std::vector<uint32_t> general = DrawGeneral(stage);
    plat::FailFixedProgramBuilds(1);
    const plat::GfxFixedProgramCounts before = plat::GetFixedProgramCounts();
    ExpectSamePixels(Draw(stage), general);
    ExpectSamePixels(Draw(stage), general);
    const plat::GfxFixedProgramCounts after = plat::GetFixedProgramCounts();
    EXPECT_EQ(after.failed - before.failed, 1u);
    EXPECT_EQ(after.built, before.built);
    EXPECT_EQ(after.generalDraws - before.generalDraws, 2u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("fixed-function program for stage")) << log.lines.front();

    // Other combinations still get programs of their own.
    const Stage other = {D3DTOP_MODULATE, kTex, kDif, D3DTOP_MODULATE, kTex, kDif};
    ExpectSamePixels(Draw(other), DrawGeneral(other));
    EXPECT_EQ(plat::GetFixedProgramCounts().built - after.built, 1u);
}

TEST_F(FixedPrograms, TheTextureFactorReachesEveryProgramItHasChangedFor) {
    // Two programs read the factor; it changes while the other one is in use, then between two
    // devices of one window (which share the programs).
    const Stage select = {D3DTOP_SELECTARG1, kFac, kDif, D3DTOP_SELECTARG1, kFac, kDif};
    const Stage modulate = {D3DTOP_MODULATE, kFac, kTex, D3DTOP_SELECTARG1, kFac, kDif};
    Device second;
    ASSERT_EQ(Open(&second), D3D_OK);
    Prepare(second.device);
    QuadDrawer otherDrawer(second.device);
    UseStage(second.device, select);

    const uint32_t factors[] = {0xFF102030u, 0x80C0B0A0u, 0x40FF0080u};
    for (uint32_t factor : factors) {
        SCOPED_TRACE(Hex(factor));
        device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        Draw(modulate);
        EXPECT_EQ(Hex(Draw(select)[5]), Hex(factor));
        second.device->SetRenderState(D3DRS_TEXTUREFACTOR, ~factor);
        ASSERT_EQ(otherDrawer.Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0, 0xFFFFFFFFu), D3D_OK);
        EXPECT_EQ(Hex(Pixel(second.device, 1, 1)), Hex(~factor));
        UseStage(device, select);
        ASSERT_EQ(drawer->Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0, 0xFFFFFFFFu), D3D_OK);
        EXPECT_EQ(Hex(Pixel(device, 1, 1)), Hex(factor));
    }
}

} // namespace
} // namespace gfxtest
