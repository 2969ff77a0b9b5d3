// The renderer's device: construction, initialisation in both modes, device creation, mode
// switches, the resource events, reset and clean-up.
#include "engine/render/renderer.h"

#include "engine/core/engine_log.h"
#include "engine/render/img_font_r.h"
#include "engine/render/texture_manager.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/dx_texts.h"
#include "platform/win/win_user.h"

namespace DI20 {
namespace {

// The log texts of the two initialisation functions.
struct SModeTexts {
    // Each text is a format string. szHr, szCreateFailed, szSwvpFailed, szBackBuffer and
    // szDepthStencil take one %s, szDisplayMode takes three %d and szSuccessful takes none.
    const char16_t* szHr;
    const char16_t* szCreateFailed;
    const char16_t* szSwvpFailed;
    const char16_t* szBackBuffer;
    const char16_t* szDepthStencil;
    const char16_t* szDisplayMode;
    const char16_t* szSuccessful;
};

// Chosen wherever blFullScreen is false: in InitializeWindowedMode, LogAndCreateDevice and
// CreateDeviceForMode.
constexpr SModeTexts kWindowedTexts = {
    u"CGERenderer::InitializeWindowedMode() ->> hr = %s",
    u"CGERenderer::InitializeWindowedMode() ->> CreateDevice(HWVP or SWVP) failed: hr = %s",
    u"CGERenderer::InitializeWindowedMode() ->> CreateDevice(SWVP) failed: hr = %s",
    u"CGERenderer::InitializeWindowedMode() ->> BackBufferFormat = %s",
    u"CGERenderer::InitializeWindowedMode() ->> AutoDepthStencilFormat = %s",
    u"CGERenderer::InitializeWindowedMode() ->> d3d_display_mode = %d x %d @ %dHz",
    u"CGERenderer::InitializeWindowedMode() ->> Successful...",
};

constexpr SModeTexts kFullScreenTexts = {
    u"CGERenderer::InitializeFullScreenMode() ->> hr = %s",
    u"CGERenderer::InitializeFullScreenMode() ->> CreateDevice(HWVP or SWVP) failed: hr = %s",
    u"CGERenderer::InitializeFullScreenMode() ->> CreateDevice(SWVP) failed: hr = %s",
    u"CGERenderer::InitializeFullScreenMode() ->> BackBufferFormat = %s",
    u"CGERenderer::InitializeFullScreenMode() ->> AutoDepthStencilFormat = %s",
    u"CGERenderer::InitializeFullScreenMode() ->> d3d_display_mode = %d x %d @ %dHz",
    u"CGERenderer::InitializeFullScreenMode() ->> Successful...",
};

// The style of the full-screen window: WS_POPUP | WS_VISIBLE | WS_SYSMENU.
constexpr uint32_t kFullScreenStyle = 0x90080000u;

// Depth formats tried when the wanted one is not usable, by the wanted format's bit count.
constexpr D3DFORMAT kDepthFormats16[] = {D3DFMT_D16,     D3DFMT_D15S1,  D3DFMT_D16_LOCKABLE,
                                         D3DFMT_D32,     D3DFMT_D24X8,  D3DFMT_D24S8,
                                         D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D32F_LOCKABLE};
// Both lists hold exactly nine entries, because ChooseDepthStencilFormat loops over a fixed count
// of 9. The 16-bit list tries 16-bit formats first, and the 32-bit list tries 32- and 24-bit
// formats first.
constexpr D3DFORMAT kDepthFormats32[] = {D3DFMT_D32,     D3DFMT_D24X8,  D3DFMT_D24S8,
                                         D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D32F_LOCKABLE,
                                         D3DFMT_D16,     D3DFMT_D15S1,  D3DFMT_D16_LOCKABLE};

// A failure's symbolic name, then its description, on two lines of the same text.
void LogHResult(const char16_t* szFormat, HRESULT hr) {
    // The same format is used twice, so its %s receives the name on the first line and the
    // description on the second.
    WriteLog(szFormat, DXGetErrorString(hr));
    WriteLog(szFormat, DXGetErrorDescription(hr));
}

// The opening lines of a resource event: started, then the kind when it is 17 or 16; indents.
void LogResourceEventStart(const char16_t* szMethod, int32_t nResType) {
    WriteLog(u"%s ->> started...", szMethod);
    LogIndent();
    // Any other kind logs only the started line.
    if (nResType == nEDXRT_Pure) {
        WriteLog(u"%s ->> n_res_type = nEDXRT_Pure", szMethod);
    } else if (nResType == nEDXRT_Managed) {
        WriteLog(u"%s ->> n_res_type = nEDXRT_Managed", szMethod);
    }
}

void LogResourceEventEnd(const char16_t* szMethod) {
    // Undoes the LogIndent of LogResourceEventStart, so each Start must be paired with one End.
    LogUnindent();
    WriteLog(u"%s ->> ended...\n", szMethod);
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

CGERenderer::CGERenderer() : m_videoHook(GetRendererVideoHook()) {
    // The texture manager created here and the video hook acquired here are deleted and released
    // in the destructor.
    m_arrVertexDecls.SetGrowStep(8);
    m_matWorld = kIdentityMatrix;
    m_matProjection = kIdentityMatrix;
    m_matWorldViewProj = kIdentityMatrix;
    m_pTextureManager = new CTextureManager();
    m_videoHook.pfnAcquire();
}

CGERenderer::~CGERenderer() {
    // CleanUp runs first, so TextureManagerCleanUp runs while m_pTextureManager still exists.
    CleanUp();
    delete m_pTextureManager;
    m_pTextureManager = nullptr;
    m_videoHook.pfnRelease();
    m_arrVertexDecls.DeleteAll();
    m_stackWorld.Clear();
    m_stackView.Clear();
    m_stackProjection.Clear();
}

// Adopt takes the new object's reference. On failure nullptr is returned and the reference stays
// with the local pointer. On success Detach hands it to the caller.
CGERenderer* GERender_CreateGERenderer(IGERenderCallback* pCallback, HANDLE hInstance, HWND hWnd) {
    auto renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer);
    if (FAILED(renderer->Initialize(pCallback, hInstance, hWnd))) return nullptr;
    return renderer.Detach();
}

// ---- Initialisation ----------------------------------------------------------------------------

HRESULT CGERenderer::Initialize(IGERenderCallback* pCallback, HANDLE hInstance, HWND hWnd) {
    // These are cleared before the argument checks, so a rejected call still resets them.
    m_fMouseX = m_fMouseY = m_fMouseRelX = m_fMouseRelY = 0.0f;
    m_fViewportWidth = m_fViewportHeight = 0.0f;
    m_fTotalTime = m_fTimeStep = 0.0f;
    m_nFrameCounter = 0;

    if (pCallback == nullptr) {
        WriteLog(u"CGERenderer::Initialize() ->> pointer to IGERenderCallback is NULL...\n");
        return E_INVALIDARG;
    }
    if (!IsWindow(hWnd)) {
        WriteLog(u"CGERenderer::Initialize() ->> IsWindow(h_wnd) returned false...\n");
        return E_INVALIDARG;
    }

    m_pCallback = pCallback;
    m_hInstance = hInstance;
    m_hWnd = hWnd;
    // The full screen size, used for the defaults below. InitializeWindowedMode later replaces it
    // with the work area.
    m_sDesktopSize.cx = GetSystemMetrics(SM_CXSCREEN);
    m_sDesktopSize.cy = GetSystemMetrics(SM_CYSCREEN);

    CGERDisplaySettings& ds = m_DisplaySettings;
    // Defaults the callback may overwrite. On a 1920x1080 screen the windowed client is 960x540
    // and full screen asks for 1920x1080.
    ds.m_dwWindowedStyle = static_cast<uint32_t>(GetWindowLongW(hWnd, GWL_STYLE));
    ds.m_dwFullScreenStyle = kFullScreenStyle;
    ds.m_nWindowedClientWidth = m_sDesktopSize.cx / 2;
    ds.m_nWindowedClientHeight = m_sDesktopSize.cy / 2;
    ds.m_nFullScreenWidth = m_sDesktopSize.cx;
    ds.m_nFullScreenHeight = m_sDesktopSize.cy;
    ds.m_blFitClientToScreen = false;
    ds.m_fmtBackBuffer = D3DFMT_A8R8G8B8;
    ds.m_fmtDepthStencil = D3DFMT_D32;
    ds.m_fmtTexture = D3DFMT_UNKNOWN;
    ds.m_poolTexture = D3DPOOL_DEFAULT;
    ds.m_nBufferCount = 2;
    ds.m_blWindowed = true;
    ds.m_blWideScreenCorrection = true;
    ds.m_blWideDesktop = false;
    ds.m_blCustomMouseCursor = false;
    ds.m_nAdapter = 0;
    ds.m_dwMinVertexShaderVersion = 0xFFFE0101u;

    // On failure the callback, instance and window stay stored, but there is no device.
    m_pD3D9.Reset(Direct3DCreate9(D3D_SDK_VERSION));
    if (m_pD3D9 == nullptr) {
        WriteLog(u"CGERenderer::Initialize() ->> Direct3DCreate9() failed. Can't create D3D9 Object...\n");
        return E_FAIL;
    }
    // The caps are read for m_nAdapter as set just above, before the callback runs.
    // CreateDeviceForMode compares their vertex shader version with the minimum.
    m_pD3D9->GetDeviceCaps(ds.m_nAdapter, D3DDEVTYPE_HAL, &m_d3dCaps);
    LogAdapter();

    // The callback may overwrite any field. The default texture format and pool are copied from
    // the record only after it returns.
    m_pCallback->FillDisplaySettings(this, &m_DisplaySettings);
    m_fmtDefaultTexture = ds.m_fmtTexture;
    m_poolDefaultTexture = ds.m_poolTexture;

    // The callback's m_blWindowed picks the mode. The final tasks run only if the device was
    // created.
    HRESULT hr = ds.m_blWindowed ? InitializeWindowedMode() : InitializeFullScreenMode();
    if (SUCCEEDED(hr)) hr = InitializeFinalTasks();

    // The sizes are logged whether or not initialisation succeeded.
    WriteLog(u"CGERenderer::Initialize() m_sDesktopSize = {%d, %d}", m_sDesktopSize.cx, m_sDesktopSize.cy);
    WriteLog(u"CGERenderer::Initialize() m_sWindowSize = {%d, %d}", m_sWindowSize.cx, m_sWindowSize.cy);
    WriteLog(u"CGERenderer::Initialize() m_sClientSize = {%d, %d}", m_sClientSize.cx, m_sClientSize.cy);
    WriteLog(u"CGERenderer::Initialize() m_gerViewport = {%d, %d}\n", m_gerViewport.Width,
             m_gerViewport.Height);
    WriteLog(FAILED(hr) ? u"CGERenderer::Initialize() ->> failed...\n"
                        : u"CGERenderer::Initialize() ->> Successful...\n");
    return hr;
}

void CGERenderer::LogAdapter() {
    // Without a Direct3D object nothing is logged.
    if (m_pD3D9 == nullptr) return;
    const uint32_t adapter = m_DisplaySettings.m_nAdapter;
    D3DADAPTER_IDENTIFIER9 id = {};
    m_pD3D9->GetAdapterIdentifier(adapter, 0, &id);
    // Forces termination of the fixed char arrays before they are logged with %s.
    id.Driver[sizeof(id.Driver) - 1] = '\0';
    id.Description[sizeof(id.Description) - 1] = '\0';
    const D3DCAPS9& caps = m_d3dCaps;
    LogIndent();
    WriteLog(u"----------------------------------------------------------------");
    WriteLog(u"AdapterID = %d", adapter);
    WriteLog(u"Adapter Info VendorId = 0x%x", id.VendorId);
    WriteLog(u"Adapter Info DeviceId = 0x%x", id.DeviceId);
    WriteLog(u"Adapter Info SubSysId = 0x%x", id.SubSysId);
    WriteLog(u"Adapter Info Revision = 0x%x", id.Revision);
    WriteLog(u"Adapter Info driver: %s", static_cast<const char*>(id.Driver));
    WriteLog(u"Adapter Info description: %s", static_cast<const char*>(id.Description));
    WriteLog(u"MaxStreams = %d", caps.MaxStreams);
    WriteLog(u"MaxStreamStride = %d", caps.MaxStreamStride);
    WriteLog(u"VertexShaderVersion = 0x%x", caps.VertexShaderVersion);
    WriteLog(u"MaxVertexShaderConst = %d", caps.MaxVertexShaderConst);
    WriteLog(u"PixelShaderVersion = 0x%x", caps.PixelShaderVersion);
    WriteLog(u"PixelShader1xMaxValue = %f", caps.PixelShader1xMaxValue);
    WriteLog(u"MaxVShaderInstructionsExecuted = %d", caps.MaxVShaderInstructionsExecuted);
    WriteLog(u"MaxPShaderInstructionsExecuted = %d", caps.MaxPShaderInstructionsExecuted);
    WriteLog(u"MaxVertexShader30InstructionSlots = %d", caps.MaxVertexShader30InstructionSlots);
    WriteLog(u"MaxPixelShader30InstructionSlots = %d", caps.MaxPixelShader30InstructionSlots);
    WriteLog(u"MaxSimultaneousTextures = %d", caps.MaxSimultaneousTextures);
    WriteLog(u"NumSimultaneousRTs = %d", caps.NumSimultaneousRTs);
    WriteLog(u"----------------------------------------------------------------\n");
    LogUnindent();
}

void CGERenderer::ComputeClientSize(int32_t nScreenWidth, int32_t nScreenHeight, bool blWindowed) {
    CGERDisplaySettings& ds = m_DisplaySettings;
    int32_t width = 0;
    int32_t height = 0;
    // An override is stored as it stands, with no clamp to the minimum, maximum or screen.
    if (m_pCallback != nullptr && m_pCallback->OverrideClientSize(&width, &height)) {
        ds.m_nClientWidth = width;
        ds.m_nClientHeight = height;
        return;
    }
    // Windowed takes the max width. Full screen on a landscape screen scales the max height by the
    // screen ratio. Example: 1920x1080 with a max height of 768 gives 1.7778*768 = 1365.33,
    // truncated to 1365. A 1280x1024 screen gives 960, which is raised to 1024 below.
    if (blWindowed) {
        width = ds.m_nMaxClientWidth;
    } else {
        // Float arithmetic throughout: a zero height gives an infinite or undefined ratio, never
        // an integer division by zero.
        const float ratio = static_cast<float>(nScreenWidth) / static_cast<float>(nScreenHeight);
        width = ratio >= 1.0f ? TruncToInt32(ratio * static_cast<float>(ds.m_nMaxClientHeight))
                              : ds.m_nMaxClientWidth;
    }
    // The width is cut to the screen only when the screen is wider than the minimum. Example: a
    // 1366 width on a 1280 screen gives 1280. On a 1000-wide screen the width stays 1366, because
    // neither branch applies. The height is always m_nMaxClientHeight.
    if (width > nScreenWidth && nScreenWidth > ds.m_nMinClientWidth) {
        width = nScreenWidth;
    } else if (width < ds.m_nMinClientWidth) {
        width = ds.m_nMinClientWidth;
    }
    ds.m_nClientWidth = width;
    ds.m_nClientHeight = ds.m_nMaxClientHeight;
}

HRESULT CGERenderer::InitializeWindowedMode() {
    CGERDisplaySettings& ds = m_DisplaySettings;
    RECT workArea = {0, 0, 0, 0};
    // The work area leaves out the taskbar. If it cannot be read, the full screen rectangle is
    // used with origin 0,0.
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) {
        m_sDesktopSize.cx = workArea.right - workArea.left;
        m_sDesktopSize.cy = workArea.bottom - workArea.top;
    } else {
        m_sDesktopSize.cx = GetSystemMetrics(SM_CXSCREEN);
        m_sDesktopSize.cy = GetSystemMetrics(SM_CYSCREEN);
        workArea = RECT{0, 0, m_sDesktopSize.cx, m_sDesktopSize.cy};
    }
    const int32_t workWidth = m_sDesktopSize.cx;
    const int32_t workHeight = m_sDesktopSize.cy;

    // A child window, or a zero windowed size, is neither restyled nor moved. The client size is
    // then taken from the settings as given.
    if ((ds.m_dwWindowedStyle & WS_CHILD) != 0 || ds.m_nWindowedClientWidth == 0 ||
        ds.m_nWindowedClientHeight == 0) {
        m_sClientSize.cx = ds.m_nWindowedClientWidth;
        m_sClientSize.cy = ds.m_nWindowedClientHeight;
    } else {
        const DWORD style = ds.m_dwWindowedStyle | WS_VISIBLE;
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
        UpdateWindow(m_hWnd);
        int32_t originX = 0;
        int32_t originY = 0;
        // Only a fitted client is placed relative to the work area's top-left; otherwise the
        // origin is 0,0. The window is centred horizontally and put at two fifths of the free
        // height. Example: a 1920x1040 work area and a 1382x807 window give x = 269 and y = 93.
        if (ds.m_blFitClientToScreen) {
            ComputeClientSize(workWidth, workHeight, true);
            m_sClientSize.cx = ds.m_nClientWidth;
            m_sClientSize.cy = ds.m_nClientHeight;
            originX = workArea.left;
            originY = workArea.top;
        } else {
            m_sClientSize.cx = ds.m_nWindowedClientWidth;
            m_sClientSize.cy = ds.m_nWindowedClientHeight;
        }
        RECT frame = {0, 0, m_sClientSize.cx, m_sClientSize.cy};
        // Grows the client rectangle by the frame and caption of this style, with no menu and no
        // extended style.
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        m_sWindowSize.cx = frame.right - frame.left;
        m_sWindowSize.cy = frame.bottom - frame.top;
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, originX + ((workWidth - m_sWindowSize.cx) >> 1),
                     originY + (workHeight - m_sWindowSize.cy) * 2 / 5, m_sWindowSize.cx, m_sWindowSize.cy,
                     SWP_SHOWWINDOW);
    }

    D3DDISPLAYMODE mode = {};
    // The windowed back buffer takes the current desktop format from this mode.
    const HRESULT hrMode = m_pD3D9->GetAdapterDisplayMode(ds.m_nAdapter, &mode);
    if (FAILED(hrMode)) {
        LogHResult(kWindowedTexts.szHr, hrMode);
        WriteLog(u"CGERenderer::InitializeWindowedMode() ->> m_pD3D9->GetAdapterDisplayMode() failed...");
        return hrMode;
    }

    return LogAndCreateDevice(false, mode);
}

HRESULT CGERenderer::InitializeFullScreenMode() {
    CGERDisplaySettings& ds = m_DisplaySettings;
    const uint32_t adapter = ds.m_nAdapter;
    D3DDISPLAYMODE desktop = {};
    const HRESULT hrMode = m_pD3D9->GetAdapterDisplayMode(adapter, &desktop);
    if (FAILED(hrMode)) {
        LogHResult(kFullScreenTexts.szHr, hrMode);
        return hrMode;
    }
    // The client size comes from the desktop mode, not from the wanted full-screen size. Without
    // fit, m_nClientWidth and m_nClientHeight are used below as they stand.
    if (ds.m_blFitClientToScreen) {
        ComputeClientSize(static_cast<int32_t>(desktop.Width), static_cast<int32_t>(desktop.Height), false);
    }
    // A zero in either size, or an unknown format, switches the wanted size to the desktop's. The
    // format is replaced only when it is unknown.
    if (ds.m_nFullScreenWidth == 0 || ds.m_nFullScreenHeight == 0 || ds.m_fmtBackBuffer == D3DFMT_UNKNOWN) {
        ds.m_nFullScreenWidth = static_cast<int32_t>(desktop.Width);
        ds.m_nFullScreenHeight = static_cast<int32_t>(desktop.Height);
        if (ds.m_fmtBackBuffer == D3DFMT_UNKNOWN) ds.m_fmtBackBuffer = desktop.Format;
    }
    // If the wanted format lists no modes, the desktop format is used for both the enumeration and
    // the back buffer.
    UINT count = m_pD3D9->GetAdapterModeCount(adapter, ds.m_fmtBackBuffer);
    if (count == 0) {
        ds.m_fmtBackBuffer = desktop.Format;
        count = m_pD3D9->GetAdapterModeCount(adapter, ds.m_fmtBackBuffer);
    }
    D3DDISPLAYMODE mode = {};
    bool found = false;
    // Takes the first mode whose width and height match. The refresh rate is not compared, and
    // entries that fail to enumerate are skipped.
    for (UINT i = 0; i < count && !found; ++i) {
        D3DDISPLAYMODE candidate = {};
        if (FAILED(m_pD3D9->EnumAdapterModes(adapter, ds.m_fmtBackBuffer, i, &candidate))) continue;
        if (static_cast<int32_t>(candidate.Width) == ds.m_nFullScreenWidth &&
            static_cast<int32_t>(candidate.Height) == ds.m_nFullScreenHeight) {
            mode = candidate;
            found = true;
        }
    }
    if (!found) {
        WriteLog(u"CGERenderer::InitializeFullScreenMode() ->> Cant find display mode -> use desktop mode");
        mode = desktop;
    }

    // The window gets the full-screen style plus WS_VISIBLE and covers the mode at 0,0 without a
    // repaint. The client size can differ from the window size.
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(ds.m_dwFullScreenStyle | WS_VISIBLE));
    m_sWindowSize.cx = static_cast<LONG>(mode.Width);
    m_sWindowSize.cy = static_cast<LONG>(mode.Height);
    m_sClientSize.cx = ds.m_nClientWidth;
    m_sClientSize.cy = ds.m_nClientHeight;
    MoveWindow(m_hWnd, 0, 0, static_cast<int>(mode.Width), static_cast<int>(mode.Height), FALSE);

    return LogAndCreateDevice(true, mode);
}

// A format must pass two checks: it must be usable as a depth-stencil surface, and it must match
// the back buffer format, which is used as both adapter and render-target format. A 16-bit wanted
// format picks the 16-bit list, and any other bit count picks the 32-bit list. The result is
// D3DFMT_UNKNOWN when nothing passes.
D3DFORMAT CGERenderer::ChooseDepthStencilFormat(D3DFORMAT fmtWanted, D3DFORMAT fmtBackBuffer) {
    if (m_pD3D9 == nullptr) return D3DFMT_UNKNOWN;
    const uint32_t adapter = m_DisplaySettings.m_nAdapter;
    auto usable = [&](D3DFORMAT format) {
        return SUCCEEDED(m_pD3D9->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, fmtBackBuffer,
                                                    D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) &&
               SUCCEEDED(m_pD3D9->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, fmtBackBuffer,
                                                         fmtBackBuffer, format));
    };
    if (usable(fmtWanted)) return fmtWanted;
    const D3DFORMAT* list = GetD3DFormatBits(fmtWanted) == 16 ? kDepthFormats16 : kDepthFormats32;
    for (int i = 0; i < 9; ++i) {
        if (usable(list[i])) return list[i];
    }
    return D3DFMT_UNKNOWN;
}

HRESULT CGERenderer::LogAndCreateDevice(bool blFullScreen, const D3DDISPLAYMODE& mode) {
    const SModeTexts& texts = blFullScreen ? kFullScreenTexts : kWindowedTexts;
    // Rebuilt from zero on every call, so no field carries over from the previous mode.
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    // Windowed, zero sizes mean the client area; full screen takes the mode's size and the
    // adapter's default refresh rate.
    m_d3dpp.BackBufferWidth = blFullScreen ? mode.Width : 0;
    m_d3dpp.BackBufferHeight = blFullScreen ? mode.Height : 0;
    m_d3dpp.BackBufferFormat = mode.Format;
    // The count includes the front buffer: the default of 2 gives one back buffer.
    m_d3dpp.BackBufferCount = static_cast<UINT>(m_DisplaySettings.m_nBufferCount - 1);
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    // Full screen flips, and windowed discards.
    m_d3dpp.SwapEffect = blFullScreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_DISCARD;
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.Windowed = blFullScreen ? FALSE : TRUE;
    m_d3dpp.EnableAutoDepthStencil = TRUE;
    m_d3dpp.AutoDepthStencilFormat =
        ChooseDepthStencilFormat(m_DisplaySettings.m_fmtDepthStencil, mode.Format);
    m_d3dpp.FullScreen_RefreshRateInHz = 0;
    m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    WriteLog(texts.szBackBuffer, GetD3DFormatName(m_d3dpp.BackBufferFormat));
    WriteLog(texts.szDepthStencil, GetD3DFormatName(m_d3dpp.AutoDepthStencilFormat));
    WriteLog(texts.szDisplayMode, mode.Width, mode.Height, mode.RefreshRate);
    const HRESULT hr = CreateDeviceForMode(blFullScreen);
    if (FAILED(hr)) return hr;
    WriteLog(texts.szSuccessful);
    return D3D_OK;
}

HRESULT CGERenderer::CreateDeviceForMode(bool blFullScreen) {
    const SModeTexts& texts = blFullScreen ? kFullScreenTexts : kWindowedTexts;
    // A mode switch: the existing device is reset with the new parameters, and a failed reset
    // fails the mode.
    if (m_pD3DDevice != nullptr) return ResetDevice();

    // Hardware vertex processing is tried first unless the caps' vertex shader version is below
    // the minimum. In that case the first attempt is already software and gets no retry.
    const CGERDisplaySettings& ds = m_DisplaySettings;
    const DWORD flag = m_d3dCaps.VertexShaderVersion < ds.m_dwMinVertexShaderVersion
                           ? D3DCREATE_SOFTWARE_VERTEXPROCESSING
                           : D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // The stored parameters stay as they are: zero back-buffer sizes keep meaning the client area.
    D3DPRESENT_PARAMETERS params = m_d3dpp;
    HRESULT hr =
        m_pD3D9->CreateDevice(ds.m_nAdapter, D3DDEVTYPE_HAL, m_hWnd, flag, &params, m_pD3DDevice.Out());
    if (SUCCEEDED(hr)) return D3D_OK;
    WriteLog(texts.szCreateFailed, DXGetErrorString(hr));
    WriteLog(texts.szHr, DXGetErrorDescription(hr));
    if (flag != D3DCREATE_HARDWARE_VERTEXPROCESSING) return hr;

    // A fresh copy, because the first call may have written into params.
    params = m_d3dpp;
    hr = m_pD3D9->CreateDevice(ds.m_nAdapter, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, m_pD3DDevice.Out());
    if (SUCCEEDED(hr)) return D3D_OK;
    WriteLog(texts.szSwvpFailed, DXGetErrorString(hr));
    WriteLog(texts.szHr, DXGetErrorDescription(hr));
    return hr;
}

HRESULT CGERenderer::InitializeFinalTasks() {
    // Both the Direct3D object and the device must exist.
    if (m_pD3D9 == nullptr || m_pD3DDevice == nullptr) return E_FAIL;
    WriteLog(u"CGERenderer::InitializeFinalTasks() ->> started...");
    LogIndent();
    WriteLog(u"**********CGERenderer::InitializeFinalTasks() ->> DX Driver level = %d**********",
             D3DXGetDriverLevel(m_pD3DDevice));

    // Matrices return to identity. Only the world and projection stacks are cleared; the view
    // stack is kept.
    m_matWorld = kIdentityMatrix;
    m_matView = kIdentityMatrix;
    m_matProjection = kIdentityMatrix;
    m_matWorldViewProj = kIdentityMatrix;
    m_stackWorld.Clear();
    m_stackProjection.Clear();

    // Order: vertex declarations, then the host's render states, then the dynamic vertex buffer,
    // then the Pure create event followed by the Managed one.
    CreateVertexDeclarations();
    if (m_pCallback != nullptr) m_pCallback->SetDefaultRenderStates(this);
    if (m_pDynamicVB == nullptr) m_pDynamicVB = TRefPtr<CGERDynamicVB>::Adopt(CreateDynamicVB());
    OnCreateResources(nEDXRT_Pure);
    OnCreateResources(nEDXRT_Managed);
    ResetFpsCounter();
    // Applied after every resource has been re-created.
    SetWideScreenCorrection(m_DisplaySettings.m_blWideScreenCorrection);

    LogUnindent();
    WriteLog(u"CGERenderer::InitializeFinalTasks() ended sucessfully...\n");
    return D3D_OK;
}

// ---- Mode switches -----------------------------------------------------------------------------

HRESULT CGERenderer::SwitchToWindowed() {
    return SwitchMode(true);
}

HRESULT CGERenderer::SwitchToFullscreen() {
    return SwitchMode(false);
}

HRESULT CGERenderer::SwitchMode(bool blToWindowed) {
    CGERDisplaySettings& ds = m_DisplaySettings;
    // Returns E_FAIL without releasing anything when there is no device or the mode is already the
    // one asked for.
    if (m_pD3D9 == nullptr || m_pD3DDevice == nullptr || ds.m_blWindowed == blToWindowed) return E_FAIL;
    WriteLog(blToWindowed ? u"CGERenderer::SwitchToWindowed() ->> started..."
                          : u"CGERenderer::SwitchToFullscreen() ->> started...");
    LogIndent();
    // Resources go before the flag changes. The Initialize call below reaches ResetDevice through
    // CreateDeviceForMode, because the device still exists.
    CleanBeforeModeSwitching();
    ds.m_blWindowed = blToWindowed;
    const HRESULT hr = blToWindowed ? InitializeWindowedMode() : InitializeFullScreenMode();
    if (SUCCEEDED(hr)) {
        InitializeFinalTasks();
    } else {
        // The device could not be reset for the new mode: go back to the mode that worked, so
        // the game keeps a device and its resources.
        ds.m_blWindowed = !blToWindowed;
        // The caller still receives the first attempt's failure, even when the way back succeeds.
        const HRESULT hrBack = ds.m_blWindowed ? InitializeWindowedMode() : InitializeFullScreenMode();
        if (SUCCEEDED(hrBack)) InitializeFinalTasks();
    }
    LogUnindent();
    WriteLog(blToWindowed ? u"CGERenderer::SwitchToWindowed() ->> ended...\n"
                          : u"CGERenderer::SwitchToFullscreen() ->> ended...\n");
    return hr;
}

void CGERenderer::CleanBeforeModeSwitching() {
    WriteLog(u"CGERenderer::CleanBeforeModeSwitching() started...");
    LogIndent();
    // Managed is released before Pure, the reverse of the create order in InitializeFinalTasks.
    // Managed objects are then evicted.
    OnReleaseResources(nEDXRT_Managed);
    OnReleaseResources(nEDXRT_Pure);
    if (m_pD3DDevice != nullptr) m_pD3DDevice->EvictManagedResources();
    ReleaseVertexDeclarations();
    LogUnindent();
    WriteLog(u"CGERenderer::CleanBeforeModeSwitching() ended...\n");
}

// ---- Resource events ---------------------------------------------------------------------------

void CGERenderer::OnCreateResources(int32_t nResType) {
    LogResourceEventStart(u"CGERenderer::OnCreateResources()", nResType);
    // The dynamic vertex buffer is made only for Pure and only when none exists. The host's
    // callback runs after the renderer's own objects have been created.
    if (nResType == nEDXRT_Pure && m_pDynamicVB == nullptr)
        m_pDynamicVB = TRefPtr<CGERDynamicVB>::Adopt(CreateDynamicVB());
    CreateVertexDeclarations();
    EffectCacheOnCreateResources(nResType);
    SystemFontOnCreateResources(nResType);
    CursorsOnResources(nResType, true);
    if (m_pCallback != nullptr) m_pCallback->OnRecreateResources(this, nResType);
    LogResourceEventEnd(u"CGERenderer::OnCreateResources()");
}

void CGERenderer::OnReleaseResources(int32_t nResType) {
    LogResourceEventStart(u"CGERenderer::OnReleaseResources()", nResType);
    // This mirrors the create order: the host frees its objects first. Vertex declarations are
    // released for either kind, and the dynamic vertex buffer only for Pure.
    if (m_pCallback != nullptr) m_pCallback->OnFreeResources(this, nResType);
    CursorsOnResources(nResType, false);
    SystemFontOnReleaseResources(nResType);
    FreeUnusedResources();
    EffectCacheOnReleaseResources(nResType);
    TextureManagerOnReleaseResources(nResType);
    ReleaseVertexDeclarations();
    if (nResType == nEDXRT_Pure) m_pDynamicVB = nullptr;
    LogResourceEventEnd(u"CGERenderer::OnReleaseResources()");
}

HRESULT CGERenderer::ResetDevice() {
    WriteLog(u"CGERenderer::ResetDevice() started...");
    LogIndent();
    if (m_pD3D9 != nullptr && m_pD3DDevice != nullptr) {
        // Only Pure objects are released. Managed ones outlast the Reset and are not re-created
        // afterwards.
        OnReleaseResources(nEDXRT_Pure);
        // A copy: zero back-buffer sizes keep meaning the client area at the next reset.
        D3DPRESENT_PARAMETERS params = m_d3dpp;
        const HRESULT hr = m_pD3DDevice->Reset(&params);
        if (SUCCEEDED(hr)) {
            if (m_pCallback != nullptr) m_pCallback->SetDefaultRenderStates(this);
            OnCreateResources(nEDXRT_Pure);
            // Runs only while m_blCursorHidden is set.
            if (m_blCursorHidden) FlushFrames();
            SetWideScreenCorrection(m_DisplaySettings.m_blWideScreenCorrection);
            LogUnindent();
            WriteLog(u"CGERenderer::ResetDevice() Successful...\n");
            return D3D_OK;
        }
        LogHResult(u"CGERenderer::ResetDevice() ->> hr = %s", hr);
    }
    LogUnindent();
    WriteLog(u"CGERenderer::ResetDevice() ->> failed...\n");
    // Returns E_FAIL in place of Reset's own result, and also when there is no device.
    return E_FAIL;
}

// ---- Clean-up and small services ---------------------------------------------------------------

void CGERenderer::CleanUp() {
    // Runs from the destructor as well as on demand. Textures, effects, font and vertex buffer are
    // released before the device, and the device before the Direct3D object. The display settings
    // return to zeros, and the texture defaults to managed A8R8G8B8.
    m_stackWorld.Clear();
    m_stackProjection.Clear();
    m_gerViewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 0.0f};
    m_d3dCaps = D3DCAPS9{};
    m_DisplaySettings = CGERDisplaySettings{};
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    m_sDesktopSize = SIZE{0, 0};
    m_sWindowSize = SIZE{0, 0};
    m_sClientSize = SIZE{0, 0};
    m_fMouseX = m_fMouseY = m_fMouseRelX = m_fMouseRelY = 0.0f;
    m_fViewportWidth = m_fViewportHeight = 0.0f;
    m_fTotalTime = m_fTimeStep = 0.0f;
    m_nRestoreCallDepth = 0;
    ReleaseVertexDeclarations();
    CursorTableCleanUp();
    m_pSystemFont = nullptr;
    m_pDynamicVB = nullptr;
    TextureManagerCleanUp();
    EffectCacheCleanUp();
    m_pD3DDevice = nullptr;
    m_pD3D9 = nullptr;
    m_pCallback = nullptr;
    m_hInstance = nullptr;
    m_hWnd = nullptr;
    m_poolDefaultTexture = D3DPOOL_MANAGED;
    m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
}

// Copies the whole record and fails only on a null destination.
bool CGERenderer::GetDisplaySettings(CGERDisplaySettings* pDest) const {
    if (pDest == nullptr) return false;
    *pDest = m_DisplaySettings;
    return true;
}

// The current font is dropped first, so a null argument leaves no font and returns false.
bool CGERenderer::SetSystemFont(CGImgFontR* pFont) {
    m_pSystemFont = nullptr;
    if (pFont == nullptr) return false;
    m_pSystemFont.Reset(pFont);
    ResetFpsCounter();
    return true;
}

// Passes the current mode, and answers false when there is no callback.
bool CGERenderer::EnterShaderFolder() {
    if (m_pCallback == nullptr) return false;
    return m_pCallback->EnterShaderFolder(m_DisplaySettings.m_blWindowed);
}

bool CGERenderer::EnterDataFolder() {
    if (m_pCallback == nullptr) return false;
    return m_pCallback->EnterDataFolder();
}

} // namespace DI20
