// Creating the renderer: refused arguments, the start-up log, the client-size rule, device
// creation with its fall-back, the depth-format choice and the full-screen mode search.
#include "tests/engine/render/test_render_host.h"

#include "engine/core/utf_convert.h"
#include "platform/files/paths.h"
#include "platform/gfx/dx_texts.h"
#include "platform/win/win_user.h"

#include <algorithm>

namespace rendertest {
namespace {

using DI20::CGERenderer;

// Turns an HRESULT into the UTF-8 text of its error name, the form the renderer writes into its
// log, so expected lines can be built for any answer.
std::string Name(HRESULT hr) {
    return DI20::Utf16ToUtf8(DXGetErrorString(hr));
}
// The longer description text of the same HRESULT; the renderer logs the name and the description
// as two separate lines.
std::string Description(HRESULT hr) {
    return DI20::Utf16ToUtf8(DXGetErrorDescription(hr));
}

// The behaviour flags of every CreateDevice recorded so far.
std::vector<DWORD> CreateDeviceFlags() {
    std::vector<DWORD> flags;
    // Scans every call recorded so far, so calls from earlier creations are counted too unless the
    // list was cleared first; args[2] is the third recorded argument of each CreateDevice.
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        if (call.name == "CreateDevice") flags.push_back(static_cast<DWORD>(call.args[2]));
    }
    return flags;
}

// The lines appear in this order (others may lie between them).
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // `at` is the index just past the last match, so each expected line must be found after the
    // one before it; a line expected twice needs two separate occurrences in the log.
    size_t at = 0;
    for (const std::string& want : expected) {
        auto it = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), want);
        // ASSERT_NE inside a void helper returns only from this helper, skipping the remaining
        // expected lines; the calling test goes on and reports the failure.
        ASSERT_NE(it, lines.end()) << "missing or out of order: " << want;
        at = static_cast<size_t>(it - lines.begin()) + 1;
    }
}

using RendererInit = CRenderTest;

// Initialize must check the callback and the window before making the Direct3D object, so neither
// the recorded graphics calls nor the host's call list may grow.
TEST_P(RendererInit, ANullCallbackOrADeadWindowIsRefusedBeforeAnythingIsMade) {
    // A bare renderer made with new rather than through Create(), so the fixture's renderer is not
    // touched; it is released by hand below.
    CGERenderer* renderer = new CGERenderer;
    EXPECT_EQ(renderer->Initialize(nullptr, nullptr, m_hWnd), E_INVALIDARG);
    // Pins the numeric value of the code returned for a refused argument.
    EXPECT_EQ(static_cast<uint32_t>(E_INVALIDARG), 0x80070057u);
    // Exactly one line is logged, because the null callback is checked first and the window is
    // then never examined.
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "CGERenderer::Initialize() ->> pointer to IGERenderCallback is NULL...\n"});
    EXPECT_TRUE(plat::GetGfxCalls().empty()); // not even the object was made
    EXPECT_EQ(renderer->PeekD3D(), nullptr);

    // The address of a local int serves as a window handle that IsWindow does not know, while the
    // callback is now valid, so the window check is the one that refuses.
    int stranger = 0;
    EXPECT_EQ(renderer->Initialize(&m_host, nullptr, reinterpret_cast<HWND>(&stranger)), E_INVALIDARG);
    EXPECT_TRUE(LogHas("CGERenderer::Initialize() ->> IsWindow(h_wnd) returned false...\n"));
    EXPECT_TRUE(plat::GetGfxCalls().empty());
    // The host was not called either, so the refusal comes before FillDisplaySettings.
    EXPECT_TRUE(m_host.m_arrCalls.empty());
    renderer->Release();

    // The factory answers null and destroys what it made (the video user is dropped again).
    EXPECT_EQ(DI20::GERender_CreateGERenderer(nullptr, nullptr, m_hWnd), nullptr);
    // Two acquisitions and two releases: one pair for the bare renderer made above, one for the
    // renderer the factory built and destroyed.
    EXPECT_EQ(VideoHookRecord().nAcquire, 2);
    EXPECT_EQ(VideoHookRecord().nRelease, 2);
}

TEST_P(RendererInit, ASuccessfulStartLogsTheAdapterTheModeAndTheSizes) {
    // Create() fills m_pRenderer and answers null on failure; with the fixture's defaults the
    // display is 1920 x 1080 at 60 Hz, as the logged mode shows.
    ASSERT_NE(Create(), nullptr);
    const CGERenderer& r = *m_pRenderer;
    EXPECT_TRUE(r.GetDisplaySettings().m_blWindowed);
    EXPECT_EQ(r.GetDisplaySettings().m_dwWindowedStyle, WS_OVERLAPPEDWINDOW); // the window's style
    EXPECT_EQ(r.GetDisplaySettings().m_dwFullScreenStyle, 0x90080000u);       // the renderer's default
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(r.GetDefaultTextureFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(r.GetDefaultTexturePool(), D3DPOOL_MANAGED);
    EXPECT_EQ(r.GetPresentParameters().BackBufferWidth, 0u); // the client area, again at every reset
    EXPECT_EQ(r.GetPresentParameters().BackBufferCount, 1u);
    EXPECT_TRUE(r.GetPresentParameters().Windowed);
    // Five vertex declarations are made at start-up; the mode and restore tests check the same
    // count after each reset.
    EXPECT_EQ(r.GetVertexDeclCount(), 5u);

    // The start-up log runs from the adapter block through the windowed-mode details and the
    // creation of the Pure and then the Managed resources to the four sizes; other lines may lie
    // between the ones listed.
    ExpectInOrder(LogLines(),
                  {
                      "----------------------------------------------------------------",
                      "AdapterID = 0",
                      "Adapter Info VendorId = 0x0",
                      "VertexShaderVersion = 0xfffe0300",
                      "PixelShader1xMaxValue = 65504.000000",
                      "NumSimultaneousRTs = 1",
                      "----------------------------------------------------------------\n",
                      "CGERenderer::InitializeWindowedMode() ->> BackBufferFormat = D3DFMT_X8R8G8B8",
                      "CGERenderer::InitializeWindowedMode() ->> AutoDepthStencilFormat = D3DFMT_D32",
                      "CGERenderer::InitializeWindowedMode() ->> d3d_display_mode = 1920 x 1080 @ 60Hz",
                      "CGERenderer::InitializeWindowedMode() ->> Successful...",
                      "CGERenderer::InitializeFinalTasks() ->> started...",
                      "**********CGERenderer::InitializeFinalTasks() ->> DX Driver level = 900**********",
                      "CGERenderer::OnCreateResources() ->> n_res_type = nEDXRT_Pure",
                      "CGERenderer::OnCreateResources() ->> n_res_type = nEDXRT_Managed",
                      "CGERenderer::InitializeFinalTasks() ended sucessfully...\n",
                      "CGERenderer::Initialize() m_sDesktopSize = {1920, 1040}",
                      "CGERenderer::Initialize() m_sWindowSize = {1366, 768}",
                      "CGERenderer::Initialize() m_sClientSize = {1366, 768}",
                      "CGERenderer::Initialize() m_gerViewport = {1366, 768}\n",
                      "CGERenderer::Initialize() ->> Successful...\n",
                  });
    // The host is asked for its settings, then for a size override, then for render states;
    // resources are rebuilt with 17 before 16, the same order in which the log shows Pure before
    // Managed.
    EXPECT_EQ(m_host.CallTexts(),
              (std::vector<std::string>{"FillDisplaySettings", "OverrideClientSize", "SetDefaultRenderStates",
                                        "OnRecreateResources(17)", "OnRecreateResources(16)"}));
    // The renderer is one user of the video manager for its life.
    EXPECT_EQ(VideoHookRecord().nAcquire, 1);
    // Release destroys the renderer here, and m_pRenderer is cleared so the fixture does not
    // release it a second time.
    m_pRenderer->Release();
    m_pRenderer = nullptr;
    EXPECT_EQ(VideoHookRecord().nRelease, 1);
}

// One simulated screen, the host's windowed and override answers, and the client size the renderer
// must derive from them.
struct ClientSizeCase {
    const char* name;
    int screenWidth;
    int screenHeight;
    bool windowed;
    bool overridden;
    int expectedWidth;
    int expectedHeight;
};

// Worked values: full screen takes the screen's aspect ratio times 768 and truncates it,
// 1920/1080*768 = 1365.3 gives 1365 and 2560/1080*768 = 1820.4 gives 1820, while 1280/1024*768 =
// 960 is raised to 1024; a windowed start takes 1366, or the screen's 1280 when that is narrower;
// the height is 768 in every case but the host's own 800 x 600.
TEST_P(RendererInit, TheClientSizeFollowsTheScreen) {
    const ClientSizeCase cases[] = {
        {"wide full screen", 1920, 1080, false, false, 1365, 768},
        {"4:3 full screen", 1280, 1024, false, false, 1024, 768},
        {"ultra-wide full screen", 2560, 1080, false, false, 1820, 768},
        {"windowed", 1920, 1080, true, false, 1366, 768},
        {"windowed on a narrow work area", 1280, 1024, true, false, 1280, 768},
        {"the host's own size", 1920, 1080, false, true, 800, 600},
    };
    for (const ClientSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulated screen is set before each creation, so the renderer reads the new desktop
        // size when it computes the client area.
        SetDisplay(c.screenWidth, c.screenHeight);
        m_host.m_blWindowedSetting = c.windowed;
        m_host.m_blOverrideClientSize = c.overridden;
        ASSERT_NE(Create(), nullptr);
        // The host's windowed answer is kept as given in each of these cases.
        EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_blWindowed, c.windowed);
        EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_nClientWidth, c.expectedWidth);
        EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_nClientHeight, c.expectedHeight);
        EXPECT_EQ(m_pRenderer->GetClientSize().cx, c.expectedWidth);
        EXPECT_EQ(m_pRenderer->GetClientSize().cy, c.expectedHeight);
    }

    // Screens without a height give float results, never a division fault: an infinite ratio
    // gives the minimum, an undefined one the maximum width.
    m_host.m_blOverrideClientSize = false;
    // ComputeClientSize is called directly on the live renderer; a height of 0 makes the float
    // ratio 1920/0 infinite.
    m_pRenderer->ComputeClientSize(1920, 0, false);
    EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_nClientWidth, 1024);
    // 0/0 gives a NaN ratio here.
    m_pRenderer->ComputeClientSize(0, 0, false);
    EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_nClientWidth, 1366);
    // The height stays 768 in both of these degenerate cases.
    EXPECT_EQ(m_pRenderer->GetDisplaySettings().m_nClientHeight, 768);
}

TEST_P(RendererInit, AScreenTooSmallForAWindowStartsFullScreen) {
    // On a 1024 x 768 screen the start is full screen, and the 4:3 ratio gives 1024/768*768 = 1024
    // as the client width.
    SetDisplay(1024, 768);
    ASSERT_NE(Create(), nullptr);
    EXPECT_FALSE(m_pRenderer->GetDisplaySettings().m_blWindowed);
    EXPECT_FALSE(m_pRenderer->GetPresentParameters().Windowed);
    EXPECT_EQ(m_pRenderer->GetClientSize().cx, 1024);
}

// Simulated vertex-shader caps, the CreateDevice flag bits the hook makes fail, the flags of each
// attempt in order, whether creation succeeds, and the log lines expected in order.
struct CreationCase {
    const char* name;
    DWORD capsVertexShader;
    DWORD failFlags;
    std::vector<DWORD> expectedFlags;
    bool created;
    std::vector<std::string> expectedLines;
};

// Worked cases: with caps 0xFFFE0300 the first attempt uses 0x40 and, if that is refused, exactly
// one retry uses 0x20; with the older caps 0xFFFE0101 only 0x20 is tried, and its failure gets no
// retry and logs only the final failure line.
TEST_P(RendererInit, DeviceCreationFallsBackToSoftwareVertexProcessingOnce) {
    // The answer a refused CreateDevice gives here, as the expected log lines show.
    const HRESULT na = D3DERR_NOTAVAILABLE;
    const std::vector<CreationCase> cases = {
        {"hardware", 0xFFFE0300u, 0, {0x40}, true, {}},
        {"old vertex shaders", 0xFFFE0101u, 0, {0x20}, true, {}},
        {"hardware refused",
         0xFFFE0300u,
         0x40,
         {0x40, 0x20},
         true,
         {"CGERenderer::InitializeWindowedMode() ->> CreateDevice(HWVP or SWVP) failed: hr = " + Name(na),
          "CGERenderer::InitializeWindowedMode() ->> hr = " + Description(na)}},
        {"both refused",
         0xFFFE0300u,
         0x60,
         {0x40, 0x20},
         false,
         {"CGERenderer::InitializeWindowedMode() ->> CreateDevice(HWVP or SWVP) failed: hr = " + Name(na),
          "CGERenderer::InitializeWindowedMode() ->> hr = " + Description(na),
          "CGERenderer::InitializeWindowedMode() ->> CreateDevice(SWVP) failed: hr = " + Name(na),
          "CGERenderer::InitializeWindowedMode() ->> hr = " + Description(na),
          "CGERenderer::Initialize() ->> failed...\n"}},
        {"software refused", 0xFFFE0101u, 0x20, {0x20}, false, {"CGERenderer::Initialize() ->> failed...\n"}},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All hooks are reset so the caps and failures of the previous case do not carry over;
        // calls and log are then cleared so only this case's attempts are seen.
        plat::ResetGfxHooks();
        SetDisplay(1920, 1080);
        plat::SetCaps(c.capsVertexShader);
        plat::FailCreateDevice(c.failFlags);
        plat::ClearGfxCalls();
        RestartLog();
        // The previous renderer is released before the snapshot, so its own release does not count
        // against this case.
        if (m_pRenderer != nullptr) m_pRenderer->Release();
        m_pRenderer = nullptr;
        const int released = VideoHookRecord().nRelease;
        const bool created = Create() != nullptr;
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(CreateDeviceFlags(), c.expectedFlags);
        ExpectInOrder(LogLines(), c.expectedLines);
        // The success line appears exactly when a device was made.
        EXPECT_EQ(LogHas("CGERenderer::InitializeWindowedMode() ->> Successful..."), c.created);
        if (!c.created) {
            // A failed Initialize destroys the renderer, which drops its video user once.
            EXPECT_EQ(VideoHookRecord().nRelease, released + 1); // the renderer was destroyed
            // The host was consulted before device creation failed.
            EXPECT_TRUE(m_host.m_arrCalls.size() > 0);
        }
    }
}

// The depth format asked for, the back-buffer format, the formats the hook refuses, and the format
// that must be chosen.
struct DepthCase {
    D3DFORMAT wanted;
    D3DFORMAT backBuffer;
    std::vector<D3DFORMAT> rejected;
    D3DFORMAT expected;
};

// The search order follows the wish: after D32 come D24X8 and then D24S8, while a D16 wish tries
// the 16-bit formats and then D32, D24X8 and D24S8; D3DFMT_UNKNOWN means none was usable.
TEST_P(RendererInit, TheDepthFormatIsTheWantedOneOrTheFirstUsableOfItsList) {
    const DepthCase cases[] = {
        {D3DFMT_D32, D3DFMT_X8R8G8B8, {}, D3DFMT_D32},
        {D3DFMT_D24S8, D3DFMT_X8R8G8B8, {}, D3DFMT_D24S8},
        {D3DFMT_D32, D3DFMT_X8R8G8B8, {D3DFMT_D32}, D3DFMT_D24X8},
        {D3DFMT_D32, D3DFMT_X8R8G8B8, {D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_D24S8},
        // A 16-bit wish tries the 16-bit formats first: D15S1 and D16_LOCKABLE are not offered.
        {D3DFMT_D16, D3DFMT_X8R8G8B8, {D3DFMT_D16}, D3DFMT_D32},
        {D3DFMT_D16, D3DFMT_X8R8G8B8, {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8}, D3DFMT_UNKNOWN},
        {D3DFMT_D32, D3DFMT_R5G6B5, {}, D3DFMT_UNKNOWN}, // no depth format goes with that back buffer
    };
    ASSERT_NE(Create(), nullptr);
    for (const DepthCase& c : cases) {
        // Called with D3DFMT_UNKNOWN before each case, so that each case starts over and the
        // rejections of one case do not add to the next.
        plat::RejectDepthFormat(D3DFMT_UNKNOWN);
        for (D3DFORMAT format : c.rejected)
            plat::RejectDepthFormat(format);
        // The choice is made on the live renderer without creating a new device.
        EXPECT_EQ(m_pRenderer->ChooseDepthStencilFormat(c.wanted, c.backBuffer), c.expected)
            << "wanted " << c.wanted << ", " << c.rejected.size() << " rejected";
    }

    // At start-up the choice is logged by name.
    plat::RejectDepthFormat(D3DFMT_UNKNOWN);
    plat::RejectDepthFormat(D3DFMT_D32);
    // A new creation with D32 refused picks D24X8, logs it by name and puts it in the present
    // parameters.
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(LogHas("CGERenderer::InitializeWindowedMode() ->> AutoDepthStencilFormat = D3DFMT_D24X8"));
    EXPECT_EQ(m_pRenderer->GetPresentParameters().AutoDepthStencilFormat, D3DFMT_D24X8);

    // D32 stays refused, so with these three also refused no format of the D32 list is left, and
    // the logged name becomes "(Unknown format)"; only that log line is checked, not the result of
    // Create.
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8})
        plat::RejectDepthFormat(format);
    Create();
    EXPECT_TRUE(
        LogHas("CGERenderer::InitializeWindowedMode() ->> AutoDepthStencilFormat = (Unknown format)"));
}

// A wanted size of 0 x 0 takes the desktop mode, a size found in the mode list is used as it is,
// and any other size falls back to the desktop with a log line.
TEST_P(RendererInit, FullScreenTakesTheListedModeOrTheDesktop) {
    struct Case {
        const char* name;
        int width, height; // the wanted mode (fields 5, 6)
        UINT expectedWidth, expectedHeight;
        bool notFound;
    } cases[] = {
        {"desktop asked for", 0, 0, 1920, 1080, false},
        {"a listed mode", 1280, 1024, 1280, 1024, false},
        {"a mode not listed", 1000, 700, 1920, 1080, true},
    };
    m_host.m_blWindowedSetting = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures c by reference; the host calls it during each Create to put this
        // case's wanted size into the settings.
        m_host.m_fnAdjustSettings = [&](DI20::CGERDisplaySettings& s) {
            s.m_nFullScreenWidth = c.width;
            s.m_nFullScreenHeight = c.height;
        };
        RestartLog();
        ASSERT_NE(Create(), nullptr);
        const CGERenderer& r = *m_pRenderer;
        const D3DPRESENT_PARAMETERS& pp = r.GetPresentParameters();
        EXPECT_FALSE(pp.Windowed);
        // Full screen presents with a flip swap effect.
        EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_FLIP);
        EXPECT_EQ(pp.BackBufferWidth, c.expectedWidth);
        EXPECT_EQ(pp.BackBufferHeight, c.expectedHeight);
        // Back-buffer format 21 counts no modes: the desktop's format is searched and used.
        EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(r.GetDisplaySettings().m_fmtBackBuffer, D3DFMT_X8R8G8B8);
        EXPECT_EQ(r.GetWindowSize().cx, static_cast<LONG>(c.expectedWidth));
        EXPECT_EQ(r.GetWindowSize().cy, static_cast<LONG>(c.expectedHeight));
        // The client width stays 1365 whatever mode is chosen, because it is derived from the 1920
        // x 1080 screen and not from the full-screen mode.
        EXPECT_EQ(r.GetClientSize().cx, 1365);
        // The window takes the renderer's default full-screen style seen at start-up.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), 0x90080000u);
        EXPECT_EQ(
            LogHas("CGERenderer::InitializeFullScreenMode() ->> Cant find display mode -> use desktop mode"),
            c.notFound);
        ExpectInOrder(LogLines(),
                      {"CGERenderer::InitializeFullScreenMode() ->> BackBufferFormat = D3DFMT_X8R8G8B8",
                       "CGERenderer::InitializeFullScreenMode() ->> AutoDepthStencilFormat = D3DFMT_D32",
                       "CGERenderer::InitializeFullScreenMode() ->> d3d_display_mode = " +
                           std::to_string(c.expectedWidth) + " x " + std::to_string(c.expectedHeight) +
                           " @ 60Hz",
                       "CGERenderer::InitializeFullScreenMode() ->> Successful..."});
    }
}

TEST_P(RendererInit, FolderCallsAndTheSettingsGoThroughTheHost) {
    CGERenderer* bare = new CGERenderer;
    // Without a callback both folder calls fail, since the folders come from the host.
    EXPECT_FALSE(bare->EnterShaderFolder()); // no callback yet
    EXPECT_FALSE(bare->EnterDataFolder());
    bare->Release();

    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(m_pRenderer->EnterShaderFolder());
    EXPECT_EQ(plat::GetCurrentFolder(), m_strRoot + "/shaders");
    // Each call changes the process's current folder, so the later call wins.
    EXPECT_TRUE(m_pRenderer->EnterDataFolder());
    EXPECT_EQ(plat::GetCurrentFolder(), m_strRoot + "/data");
    ASSERT_EQ(m_pRenderer->SwitchToFullscreen(), D3D_OK);
    EXPECT_TRUE(m_pRenderer->EnterShaderFolder()); // full screen: the shaders' own subfolder
    EXPECT_EQ(plat::GetCurrentFolder(), m_strRoot + "/shaders/full_hd");

    DI20::CGERDisplaySettings copy;
    // A null destination is refused with false, and nothing is copied.
    EXPECT_FALSE(m_pRenderer->GetDisplaySettings(nullptr));
    ASSERT_TRUE(m_pRenderer->GetDisplaySettings(&copy));
    EXPECT_EQ(copy.m_nMaxClientWidth, 1366);
    EXPECT_FALSE(copy.m_blWindowed);
    EXPECT_FALSE(copy.m_blWideDesktop); // 16:9 is not wider than 1366:768
    EXPECT_EQ(copy.m_dwMinVertexShaderVersion, 0xFFFE0200u);
}

TEST_P(RendererInit, CleanUpReleasesTheDeviceAndForgetsTheSettings) {
    // CleanUp must free every device object and zero the settings, while the renderer object
    // itself stays alive.
    ASSERT_NE(Create(), nullptr);
    CGERenderer& r = *m_pRenderer;
    r.CleanUp();
    EXPECT_EQ(r.PeekDevice(), nullptr);
    EXPECT_EQ(r.PeekD3D(), nullptr);
    EXPECT_EQ(r.GetWindow(), nullptr);
    EXPECT_EQ(r.GetCallback(), nullptr);
    EXPECT_EQ(r.GetDynamicVB(), nullptr);
    EXPECT_EQ(r.GetVertexDeclCount(), 0u);
    EXPECT_EQ(r.GetDisplaySettings().m_nClientWidth, 0);
    EXPECT_FALSE(r.GetDisplaySettings().m_blWindowed);
    EXPECT_EQ(r.GetClientSize().cx, 0);
    EXPECT_EQ(r.GetViewport().Width, 0u);
    EXPECT_EQ(r.GetDefaultTextureFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(r.GetDefaultTexturePool(), D3DPOOL_MANAGED);
    // Every live device object went with it.
    int created = 0;
    int released = 0;
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        // Direct3DCreate9 makes the object and CreateDevice the device, two creations in all.
        if (call.name == "CreateDevice" || call.name == "Direct3DCreate9") ++created;
        // A Release is counted only when it was recorded with two values, the second of them 0.
        if (call.name == "Release" && call.args.size() == 2 && call.args[1] == 0.0) ++released;
    }
    EXPECT_EQ(created, 2);
    EXPECT_GE(released, 2 + 5 + 1); // object, device, declarations, dynamic buffer
    // Once CleanUp has run, the calls that need a device answer E_FAIL.
    EXPECT_EQ(r.Present(false), E_FAIL);
    EXPECT_EQ(r.SwitchToFullscreen(), E_FAIL);
    EXPECT_EQ(r.ResetDevice(), E_FAIL);
    EXPECT_EQ(VideoHookRecord().nRelease, 0); // the video user stays until destruction
}

// With an empty mode list the full-screen search finds nothing and falls back to the 1920 x 1080
// desktop mode.
TEST_P(RendererInit, AnAdapterWithoutModesGivesTheDesktopMode) {
    const D3DDISPLAYMODE desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    // A null list with a count of 0 gives the adapter no modes at all.
    plat::SetDisplayModes(desktop, nullptr, 0);
    m_host.m_blWindowedSetting = false;
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(
        LogHas("CGERenderer::InitializeFullScreenMode() ->> Cant find display mode -> use desktop mode"));
    EXPECT_EQ(m_pRenderer->GetPresentParameters().BackBufferWidth, 1920u);
    EXPECT_EQ(m_pRenderer->GetPresentParameters().BackBufferHeight, 1080u);
}

// Each test runs once for the Null backend and once for the GL backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, RendererInit, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
