// The game's display defaults, written into the record the renderer hands to the host, and the
// render states and cursor ids every host of the renderer (the game's and the tests') answers.
#include "engine/render/render_callback.h"

#include "engine/core/cg_math.h"
#include "engine/render/host_defaults.h"
#include "engine/render/renderer.h"
#include "platform/win/win_user.h"

#include <string_view>

namespace DI20 {

// Sets every field except m_dwFullScreenStyle, m_nClientWidth and m_nClientHeight, which keep the
// values they had. The full-screen size of 0x0 makes InitializeFullScreenMode use the desktop
// mode. The wide-desktop test below compares ten thousand times the ratio: 1920x1080 gives 17777,
// so it is false, while 2560x1080 gives 23703, so it is true.
void FillDefaultDisplaySettings(CGERDisplaySettings& s, const SDisplayChoices& choices) {
    s.m_dwWindowedStyle = choices.windowedStyle;
    s.m_nWindowedClientWidth = 1366;
    s.m_nWindowedClientHeight = 768;
    s.m_nFullScreenWidth = 0;
    s.m_nFullScreenHeight = 0;
    s.m_blFitClientToScreen = true;
    s.m_nMinClientWidth = 1024;
    s.m_nMinClientHeight = 768;
    s.m_nMaxClientWidth = 1366;
    s.m_nMaxClientHeight = 768;
    s.m_fmtBackBuffer = D3DFMT_A8R8G8B8;
    s.m_fmtDepthStencil = D3DFMT_D32;
    s.m_fmtTexture = D3DFMT_A8R8G8B8;
    s.m_poolTexture = D3DPOOL_MANAGED;
    s.m_nBufferCount = 2;
    // Windowed needs a desktop strictly larger than 1024x768 in both directions. A 1366x768
    // desktop fails the height test and starts in full screen even when windowed is asked for.
    s.m_blWindowed = choices.windowed && choices.desktopWidth > 1024 && choices.desktopHeight > 768;
    s.m_blWideScreenCorrection = choices.wideScreenCorrection;
    // Wider than 16:9 (a ratio above 1.7786).
    s.m_blWideDesktop =
        choices.desktopHeight > 0 && TruncToInt32(static_cast<double>(choices.desktopWidth) * 10000.0 /
                                                  static_cast<double>(choices.desktopHeight)) > 17786;
    s.m_blCustomMouseCursor = choices.customMouseCursor;
    s.m_nAdapter = 0;
    s.m_dwMinVertexShaderVersion = 0xFFFE0200u;
}

// With a null renderer the window falls back to the given handle and the desktop size is 0x0.
// FillDefaultDisplaySettings then turns off both windowed mode and the wide-desktop flag. The
// windowed, wideScreenCorrection and customMouseCursor choices stay false here; the caller sets
// them.
SDisplayChoices DesktopDisplayChoices(const CGERenderer* pRenderer, HWND fallbackWindow) {
    const HWND window = pRenderer != nullptr ? pRenderer->GetWindow() : fallbackWindow;
    const SIZE desktop = pRenderer != nullptr ? pRenderer->GetDesktopSize() : SIZE{0, 0};
    SDisplayChoices choices;
    choices.windowedStyle = static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE));
    choices.desktopWidth = static_cast<int32_t>(desktop.cx);
    choices.desktopHeight = static_cast<int32_t>(desktop.cy);
    return choices;
}

// Device states are set only when PeekDevice returns a device. The view and projection are set in
// every case, from the client size that ComputeClientSize left in the display settings.
void ApplyDefaultRenderStates(CGERenderer* pRenderer) {
    if (pRenderer == nullptr) return;
    if (IDirect3DDevice9* device = pRenderer->PeekDevice()) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    }
    CGERDisplaySettings settings;
    pRenderer->GetDisplaySettings(&settings);
    const float width = static_cast<float>(settings.m_nClientWidth);
    const float height = static_cast<float>(settings.m_nClientHeight);
    // A client narrower than the widest layout is centred on it.
    const float shift = settings.m_nClientWidth < settings.m_nMaxClientWidth
                            ? static_cast<float>(settings.m_nClientWidth - settings.m_nMaxClientWidth) * 0.5f
                            : 0.0f;
    // Example: a 1024-wide client with a max width of 1366 gives a shift of (1024-1366)*0.5 =
    // -171. The layout's range 171..1195 then lands on the client's 0..1024, so both middles meet
    // (683 goes to 512).
    CGMatrix view;
    view.SetTranslation(shift, 0.0f, 0.0f);
    pRenderer->SetViewMatrix(view);
    CGMatrix projection;
    // Spans the computed client size, with depth from -1000 to 1000.
    projection.SetOrthoOffCenter(0.0f, 0.0f, width, height, -1000.0f, 1000.0f);
    pRenderer->SetProjectionMatrix(projection);
}

// Returns 0 for a null name and for any name not in the table. Matching is exact and
// case-sensitive, and the first match wins. "hand" and "drag_object" both give 150.
int32_t GetGameCursorResourceID(const char16_t* szCursorName) {
    if (szCursorName == nullptr) return 0;
    static const struct {
        const char16_t* name;
        int32_t id;
    } kIds[] = {{u"default", 147},     {u"penalty", 148}, {u"action", 149}, {u"hand", 150},
                {u"drag_object", 150}, {u"forward", 151}, {u"back", 152},   {u"left", 153},
                {u"right", 154},       {u"up", 155},      {u"down", 156},   {u"lupa", 157},
                {u"eye", 158}};
    const std::u16string_view name(szCursorName);
    for (const auto& entry : kIds) {
        if (name == entry.name) return entry.id;
    }
    return 0;
}

} // namespace DI20
