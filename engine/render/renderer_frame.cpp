// The renderer's frame cycle: clear, scenes, viewport and the wide-screen correction, present
// with the frames-per-second display, update, and the lost-device restore.
#include "engine/render/renderer.h"

#include "engine/core/engine_log.h"
#include "engine/core/wide_format.h"
#include "platform/gfx/dx_texts.h"
#include "platform/win/messages.h"
#include "platform/win/wait_clock.h"

#include <cmath>

namespace DI20 {
namespace {

// Frames between two measurements of the frame rate.
constexpr int32_t kFpsMeasureFrames = 99;
// Wait between two polls of a lost device, and the failed resets in a row after which the
// restore gives up.
constexpr DWORD kRestoreWaitMs = 50;
constexpr int32_t kMaxFailedResets = 100;

void LogRestoreHResult(HRESULT hr) {
    WriteLog(u"CGERenderer::Restore() ->> hr = %s", DXGetErrorString(hr));
    WriteLog(u"CGERenderer::Restore() ->> hr = %s", DXGetErrorDescription(hr));
}

bool IsFatalRestoreResult(HRESULT hr) {
    return hr == D3DERR_NOTAVAILABLE || hr == D3DERR_DEVICEREMOVED || hr == D3DERR_DRIVERINTERNALERROR ||
           hr == D3DERR_OUTOFVIDEOMEMORY;
}

} // namespace

// ---- Clear, scenes, viewport -------------------------------------------------------------------

HRESULT CGERenderer::Clear(float z) {
    if (m_pD3DDevice == nullptr) return E_FAIL;
    return m_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000u, z, 0);
}

HRESULT CGERenderer::BeginScene() {
    if (m_pD3DDevice == nullptr) return E_FAIL;
    return m_pD3DDevice->BeginScene();
}

HRESULT CGERenderer::EndScene() {
    if (m_pD3DDevice == nullptr) return E_FAIL;
    return m_pD3DDevice->EndScene();
}

bool CGERenderer::SetViewport(DWORD nX, DWORD nY, DWORD nWidth, DWORD nHeight, float fMinZ, float fMaxZ) {
    return SetViewport(D3DVIEWPORT9{nX, nY, nWidth, nHeight, fMinZ, fMaxZ});
}

bool CGERenderer::SetViewport(const D3DVIEWPORT9& viewport) {
    if (m_pD3DDevice == nullptr) return false;
    // A viewport the device refuses leaves the device's one in place, so the cache keeps that
    // one too: the mapping to device pixels and the mouse must follow what the device draws with.
    if (FAILED(m_pD3DDevice->SetViewport(&viewport))) return false;
    m_gerViewport = viewport;
    m_fViewportWidth = static_cast<float>(viewport.Width);
    m_fViewportHeight = static_cast<float>(viewport.Height);
    return true;
}

const D3DVIEWPORT9& CGERenderer::ReadViewport() {
    if (m_pD3DDevice != nullptr) {
        D3DVIEWPORT9 viewport = {};
        if (SUCCEEDED(m_pD3DDevice->GetViewport(&viewport))) {
            m_gerViewport = viewport;
            m_fViewportWidth = static_cast<float>(viewport.Width);
            m_fViewportHeight = static_cast<float>(viewport.Height);
        }
    }
    return m_gerViewport;
}

void CGERenderer::FlushFrames() {
    const bool hidden = m_blCursorHidden;
    m_blCursorHidden = true;
    for (int i = 0; i < 3; ++i) {
        Clear(1.0f);
        Present(false);
    }
    m_blCursorHidden = hidden;
}

const D3DVIEWPORT9& CGERenderer::SetWideScreenCorrection(bool blEnable) {
    CGERDisplaySettings& ds = m_DisplaySettings;
    ds.m_blWideScreenCorrection = blEnable;
    if (!ds.m_blWindowed && m_pD3D9 != nullptr && m_pD3DDevice != nullptr) {
        FlushFrames();
        D3DDISPLAYMODE mode = {};
        if (SUCCEEDED(m_pD3D9->GetAdapterDisplayMode(ds.m_nAdapter, &mode))) {
            const UINT width = mode.Width;
            const UINT height = mode.Height;
            D3DVIEWPORT9 viewport = {0, 0, width, height, 0.0f, 1.0f};
            WriteLog(u"CGERenderer::SetWideScreenCorrection() d3d_system_display_mode = {%d, %d}", width,
                     height);
            if (ds.m_blWideScreenCorrection) {
                // Float arithmetic as written: the aspect of the client decides the box, and a
                // zero client size gives no correction rather than a division fault.
                const float clientWidth =
                    ds.m_blFitClientToScreen
                        ? static_cast<float>(ds.m_nClientWidth)
                        : static_cast<float>(static_cast<uint32_t>(ds.m_nWindowedClientWidth));
                const float clientHeight =
                    ds.m_blFitClientToScreen
                        ? static_cast<float>(ds.m_nClientHeight)
                        : static_cast<float>(static_cast<uint32_t>(ds.m_nWindowedClientHeight));
                const float sysAspect = static_cast<float>(width) / static_cast<float>(height);
                const float curAspect = clientWidth / clientHeight;
                WriteLog(u"CGERenderer::SetWideScreenCorrection() f_sys_aspect = %f", sysAspect);
                WriteLog(u"CGERenderer::SetWideScreenCorrection() f_cur_aspect = %f", curAspect);
                if (std::fabs(sysAspect - curAspect) > 0.00001f) {
                    // A client takes the screen's shape in whole client pixels only (the fitted
                    // width is the screen's aspect times the client height, truncated), so a box
                    // short of the screen by less than one client pixel is the screen's own
                    // shape: boxed, it would only leave the last column or row black. Bars come
                    // with a client pixel or more.
                    const float fWidth = static_cast<float>(width);
                    const float fHeight = static_cast<float>(height);
                    const float boxWidth = fHeight * curAspect;
                    if (sysAspect >= 1.0f && fWidth >= boxWidth) {
                        if (fWidth - boxWidth >= fHeight / clientHeight) {
                            viewport.X = static_cast<DWORD>(TruncToInt32(fWidth - boxWidth) >> 1);
                            viewport.Width = static_cast<DWORD>(TruncToInt32(boxWidth));
                        }
                    } else {
                        const float boxHeight = fWidth / curAspect;
                        if (fHeight - boxHeight >= fWidth / clientWidth) {
                            viewport.Y = static_cast<DWORD>(TruncToInt32(fHeight - boxHeight) >> 1);
                            viewport.Height = static_cast<DWORD>(TruncToInt32(boxHeight));
                        }
                    }
                }
            }
            SetViewport(viewport);
        }
    }
    return ReadViewport();
}

// ---- Present and update ------------------------------------------------------------------------

HRESULT CGERenderer::Present(bool blShowFps) {
    if (m_pD3DDevice == nullptr) return E_FAIL;
    ++m_nFpsFrames;
    ++m_nFrameCounter;

    if (blShowFps && m_pSystemFont != nullptr) {
        // While no time has passed since the last measurement the frames keep being counted.
        const DWORD now = timeGetTime();
        const DWORD elapsed = now - m_dwFpsTime;
        if (m_nFpsFrames > kFpsMeasureFrames && elapsed != 0) {
            m_nFps = TruncToInt32(static_cast<double>(m_nFpsFrames) * 1000.0 / static_cast<double>(elapsed));
            FormatWide(m_szFpsText, 16, u"%d", m_nFps);
            m_dwFpsTime = now;
            m_nFpsFrames = 0;
        }
        SetWorldMatrix(kIdentityMatrix);
        BeginScene();
        DrawFpsText();
        EndScene();
    }
    PresentCursor();

    const HRESULT hr = m_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr)) return hr;
    WriteLog(u"CGERenderer::Present() ->> failed hr = %s", DXGetErrorString(hr));
    WriteLog(u"CGERenderer::Present() ->> failed hr = %s\n", DXGetErrorDescription(hr));
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_INVALIDCALL) return Restore();
    if (hr == D3DERR_DEVICENOTRESET) return ResetDevice();
    return hr;
}

void CGERenderer::ResetFpsCounter() {
    if (m_pSystemFont == nullptr) return;
    m_nFps = 0;
    m_nFpsFrames = 0;
    m_dwFpsTime = timeGetTime();
    FormatWide(m_szFpsText, 16, u"000");
    PlaceFpsText();
}

void CGERenderer::Update(float fTimeStep) {
    m_fTotalTime += fTimeStep;
    m_fTimeStep = fTimeStep;
    UpdateCursorAnimation(fTimeStep);
    m_videoHook.pfnUpdate(fTimeStep);
}

// ---- Lost-device restore -----------------------------------------------------------------------

HRESULT CGERenderer::Restore() {
    if (m_nRestoreCallDepth != 0) {
        WriteLog(u"CGERenderer::Restore(),   m_nRestoreCallDepth = %d", m_nRestoreCallDepth);
        return E_FAIL;
    }
    WriteLog(u"CGERenderer::Restore() started...");
    LogIndent();
    ++m_nRestoreCallDepth;
    // Every way out lowers the depth again, so one failed restore never blocks the next.
    auto leave = [this](HRESULT hr) {
        --m_nRestoreCallDepth;
        return hr;
    };

    if (m_pD3D9 == nullptr || m_pD3DDevice == nullptr) {
        LogUnindent();
        WriteLog(u"CGERenderer::Restore() failed...");
        return leave(E_FAIL);
    }

    int32_t failedResets = 0;
    for (;;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit request stays for the main loop; the device is still lost.
                PostMessageW(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam);
                LogUnindent();
                return leave(D3DERR_DEVICELOST);
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }

        const HRESULT hr = m_pD3DDevice->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) {
            Sleep(kRestoreWaitMs);
            continue;
        }
        if (hr == D3D_OK) {
            LogRestoreHResult(hr);
            LogUnindent();
            WriteLog(u"CGERenderer::Restore() sucessfull...");
            return leave(D3D_OK);
        }
        if (IsFatalRestoreResult(hr)) {
            LogRestoreHResult(hr);
            LogUnindent();
            WriteLog(u"CGERenderer::Restore() ->> failed...");
            return leave(hr);
        }
        LogRestoreHResult(hr);
        if (hr == D3DERR_DEVICENOTRESET) WriteLog(u"CGERenderer::Restore() ->> CALL ResetDevice()\n");
        const HRESULT hrReset = ResetDevice();
        if (SUCCEEDED(hrReset)) {
            failedResets = 0;
            continue;
        }
        // A reset that keeps failing is retried after a wait, and not for ever.
        Sleep(kRestoreWaitMs);
        if (++failedResets >= kMaxFailedResets) {
            LogUnindent();
            WriteLog(u"CGERenderer::Restore() ->> giving up...");
            return leave(hrReset);
        }
    }
}

} // namespace DI20
