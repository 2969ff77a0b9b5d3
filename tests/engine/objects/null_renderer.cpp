/*
 * Runs the renderer on the null graphics backend over a headless 640 by 480 window, with this host
 * supplying fixed windowed display settings. The destructor releases the renderer, stops and
 * clears call recording, restores the default backend and destroys the window. If the window
 * cannot be made, no renderer is created.
 */
#include "tests/engine/objects/null_renderer.h"

#include "platform/gfx/gfx_hooks.h"

namespace objects_test {

CNullRendererHost::CNullRendererHost() {
    plat::SetGfxBackend(plat::GfxBackendKind::Null);
    m_hWnd = plat::CreateHeadlessWindow(640, 480);
    if (!m_hWnd) return;
    m_pRenderer = DI20::GERender_CreateGERenderer(this, nullptr, m_hWnd);
}

CNullRendererHost::~CNullRendererHost() {
    if (m_pRenderer) m_pRenderer->Release();
    plat::SetGfxRecording(false);
    plat::ClearGfxCalls();
    plat::SetGfxBackend(plat::GfxBackendKind::Default);
    plat::DestroyWindowRecord(m_hWnd);
}

void CNullRendererHost::FillDisplaySettings(DI20::CGERenderer*, DI20::CGERDisplaySettings* settings) {
    // A null settings pointer is ignored. Otherwise the minimum, maximum and windowed sizes are
    // all 640 by 480, so the client area cannot change.
    if (!settings) return;
    DI20::CGERDisplaySettings& s = *settings;
    s.m_nWindowedClientWidth = 640;
    s.m_nWindowedClientHeight = 480;
    s.m_nMinClientWidth = 640;
    s.m_nMinClientHeight = 480;
    s.m_nMaxClientWidth = 640;
    s.m_nMaxClientHeight = 480;
    s.m_fmtBackBuffer = D3DFMT_A8R8G8B8;
    s.m_fmtDepthStencil = D3DFMT_D32;
    s.m_fmtTexture = D3DFMT_A8R8G8B8;
    s.m_poolTexture = D3DPOOL_MANAGED;
    s.m_nBufferCount = 2;
    s.m_blWindowed = true;
}

} // namespace objects_test
