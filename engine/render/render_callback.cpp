// The game's display defaults, written into the record the renderer hands to the host.
#include "engine/render/render_callback.h"

#include "engine/core/cg_math.h"

namespace DI20 {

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

} // namespace DI20
