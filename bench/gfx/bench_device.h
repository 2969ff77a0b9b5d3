// The GL device the drawing benchmarks share: windowed, A8R8G8B8 with a depth buffer, no vsync.
#pragma once

#include "platform/gfx/d3d9.h"
#include "platform/gfx/gfx_hooks.h"

namespace bench {

// A device on the window; null (the object released too) when there is none.
inline IDirect3DDevice9* OpenGlDevice(HWND window, UINT width, UINT height, IDirect3D9** d3d) {
    plat::SetGfxBackend(plat::GfxBackendKind::GL);
    *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (*d3d == nullptr) return nullptr;
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24X8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED((*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                    &device))) {
        (*d3d)->Release();
        *d3d = nullptr;
        return nullptr;
    }
    return device;
}

} // namespace bench
