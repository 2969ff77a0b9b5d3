// A renderer on the null device of the drawing layer, for drawing checks without a display: the
// device records every call (plat::GetGfxCalls) and draws nothing.
#pragma once

#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "platform/win/window.h"

namespace objects_test {

class CNullRendererHost : public DI20::IGERenderCallback {
public:
    // Creates the headless window and the renderer; Get() is null when that failed.
    CNullRendererHost();
    ~CNullRendererHost();
    CNullRendererHost(const CNullRendererHost&) = delete;
    CNullRendererHost& operator=(const CNullRendererHost&) = delete;

    DI20::CGERenderer* Get() const { return m_pRenderer; }

    bool EnterShaderFolder(bool) override { return true; }
    bool EnterDataFolder() override { return true; }
    void OnFreeResources(DI20::CGERenderer*, int32_t) override {}
    void OnRecreateResources(DI20::CGERenderer*, int32_t) override {}
    void SetDefaultRenderStates(DI20::CGERenderer*) override {}
    void FillDisplaySettings(DI20::CGERenderer* renderer, DI20::CGERDisplaySettings* settings) override;
    int32_t GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
    bool OverrideClientSize(int32_t*, int32_t*) override { return false; }

private:
    HWND m_hWnd = nullptr;
    DI20::CGERenderer* m_pRenderer = nullptr;
};

} // namespace objects_test
