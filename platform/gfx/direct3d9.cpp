// The Direct3D object: adapter, caps, display modes, format checks and device creation.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/device_impl.h"
#include "platform/gfx/dx_texts.h"

namespace plat {
namespace {

// Accepts only the four listed depth formats, and then only if the hook state does not reject the
// format. A format found among the first rejectedDepthCount entries of rejectedDepth reads as
// unsupported. For example, D3DFMT_D24S8 listed there fails both CheckDeviceFormat and
// CheckDepthStencilMatch.
bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D16:
        case D3DFMT_D24X8:
        case D3DFMT_D24S8:
        case D3DFMT_D32:
            break;
        default:
            return false;
    }
    const HookState& hooks = Hooks();
    for (int i = 0; i < hooks.rejectedDepthCount; ++i) {
        if (hooks.rejectedDepth[i] == format) return false;
    }
    return true;
}

// Only the two 32-bit RGB formats count as display formats; every other adapter or render-target
// format is turned away as not available.
bool IsDisplayFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

// Copies at most size - 1 characters and always writes a terminator in the last byte, so a long
// text is cut short: with size 4, "DISPLAY1" becomes "DIS". size must be at least 1.
void CopyText(char* destination, size_t size, const char* text) {
    std::strncpy(destination, text, size - 1);
    destination[size - 1] = '\0';
}

} // namespace

Direct3D9Impl::Direct3D9Impl(GfxBackendKind backendKind) : kind(backendKind), id(NextObjectId()) {}

// Gives back SDL video only when this object acquired it.
Direct3D9Impl::~Direct3D9Impl() {
    if (ownsVideo) ReleaseVideo();
}

ULONG Direct3D9Impl::AddRef() {
    return ++refs;
}

// Records the count that is left, then deletes the object at zero. The return value uses the local
// copy because the object may already be gone.
ULONG Direct3D9Impl::Release() {
    const ULONG left = --refs;
    Rec("Release", {static_cast<double>(id), static_cast<double>(left)}, S_OK);
    if (left == 0) delete this;
    return left;
}

void Direct3D9Impl::DropInternal() {
    if (--refs == 0) delete this;
}

// There is only one adapter, so every adapter argument in the other methods must be 0.
UINT Direct3D9Impl::GetAdapterCount() {
    Rec("GetAdapterCount", {}, S_OK);
    return 1;
}

HRESULT Direct3D9Impl::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
    auto done = [&](HRESULT hr) {
        return Rec("GetAdapterIdentifier", {static_cast<double>(adapter), static_cast<double>(flags)}, hr);
    };
    if (adapter != 0 || identifier == nullptr) return done(D3DERR_INVALIDCALL);
    // Zeroing first leaves every field not set below, such as the vendor and device ids, at 0.
    std::memset(identifier, 0, sizeof(*identifier));
    if (kind == GfxBackendKind::Null) {
        CopyText(identifier->Driver, sizeof(identifier->Driver), "zarvo null device");
        CopyText(identifier->Description, sizeof(identifier->Description),
                 "Null device: keeps every state and resource, draws nothing");
    } else {
        CopyText(identifier->Driver, sizeof(identifier->Driver), "zarvo OpenGL 3.3 core device");
        CopyText(identifier->Description, sizeof(identifier->Description),
                 "Direct3D 9 state model over OpenGL 3.3 core (SDL2, libepoxy)");
    }
    CopyText(identifier->DeviceName, sizeof(identifier->DeviceName), "DISPLAY1");
    return done(D3D_OK);
}

// Builds the mode list fresh on each call from one of three sources, in this order: the hook state
// if it has modes, SDL display 0 for the GL backend, or a fixed list for the null backend. At the
// end, the desktop mode and every entry are forced to D3DFMT_X8R8G8B8, whatever the source
// supplied.
void Direct3D9Impl::Modes(D3DDISPLAYMODE* desktop, std::vector<D3DDISPLAYMODE>* modes) const {
    const HookState& hooks = Hooks();
    modes->clear();
    if (hooks.haveModes) {
        *desktop = hooks.desktop;
        modes->assign(hooks.modes, hooks.modes + hooks.modeCount);
    } else if (kind == GfxBackendKind::GL) {
        SDL_DisplayMode mode;
        *desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *desktop = D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                      static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
        }
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            const D3DDISPLAYMODE entry = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                          static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
            // SDL lists a size and rate once per pixel format. Because the format is forced to one
            // value, entries are deduplicated by size and refresh rate, keeping the first; two
            // 1920x1080 entries at 60 Hz leave one.
            const bool known = std::any_of(modes->begin(), modes->end(), [&](const D3DDISPLAYMODE& other) {
                return other.Width == entry.Width && other.Height == entry.Height &&
                       other.RefreshRate == entry.RefreshRate;
            });
            if (!known) modes->push_back(entry);
        }
        // The GL list is never empty: when SDL lists nothing, the desktop mode is used alone.
        if (modes->empty()) modes->push_back(*desktop);
    } else {
        *desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
        modes->push_back(D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8});
        modes->push_back(D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8});
        modes->push_back(*desktop);
    }
    desktop->Format = D3DFMT_X8R8G8B8;
    for (D3DDISPLAYMODE& mode : *modes)
        mode.Format = D3DFMT_X8R8G8B8;
}

// Counts by building the whole list. Any adapter other than 0, or any format other than X8R8G8B8,
// answers 0 modes rather than an error, and the record always carries S_OK.
UINT Direct3D9Impl::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    UINT count = 0;
    if (adapter == 0 && format == D3DFMT_X8R8G8B8) {
        D3DDISPLAYMODE desktop;
        std::vector<D3DDISPLAYMODE> modes;
        Modes(&desktop, &modes);
        count = static_cast<UINT>(modes.size());
    }
    Rec("GetAdapterModeCount",
        {static_cast<double>(adapter), static_cast<double>(format), static_cast<double>(count)}, S_OK);
    return count;
}

// Indexes the same list that Modes builds for GetAdapterModeCount, so mode i matches the i-th
// counted entry as long as the source does not change between calls.
HRESULT Direct3D9Impl::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                        D3DDISPLAYMODE* displayMode) {
    auto done = [&](HRESULT hr) {
        return Rec("EnumAdapterModes",
                   {static_cast<double>(adapter), static_cast<double>(format), static_cast<double>(mode)},
                   hr);
    };
    if (adapter != 0 || displayMode == nullptr) return done(D3DERR_INVALIDCALL);
    if (format != D3DFMT_X8R8G8B8) return done(D3DERR_NOTAVAILABLE);
    D3DDISPLAYMODE desktop;
    std::vector<D3DDISPLAYMODE> modes;
    Modes(&desktop, &modes);
    // An index out of range is an invalid call: with the null backend's three modes, mode 3 fails
    // and nothing is written.
    if (mode >= modes.size()) return done(D3DERR_INVALIDCALL);
    *displayMode = modes[mode];
    return done(D3D_OK);
}

HRESULT Direct3D9Impl::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (adapter != 0 || displayMode == nullptr) {
        return Rec("GetAdapterDisplayMode", {static_cast<double>(adapter)}, D3DERR_INVALIDCALL);
    }
    std::vector<D3DDISPLAYMODE> modes;
    // Only the desktop mode is wanted; the list that Modes fills is discarded.
    Modes(displayMode, &modes);
    return Rec("GetAdapterDisplayMode", {static_cast<double>(adapter)}, D3D_OK);
}

HRESULT Direct3D9Impl::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                         DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    auto done = [&](HRESULT hr) {
        return Rec("CheckDeviceFormat",
                   {static_cast<double>(adapter), static_cast<double>(deviceType),
                    static_cast<double>(adapterFormat), static_cast<double>(usage),
                    static_cast<double>(resourceType), static_cast<double>(checkFormat)},
                   hr);
    };
    if (adapter != 0) return done(D3DERR_INVALIDCALL);
    // Only the HAL device on a 32-bit display format is offered.
    if (deviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat)) return done(D3DERR_NOTAVAILABLE);
    // Checks run in order and the first match decides. A depth-stencil usage is judged by the
    // depth formats alone, before the resource type is looked at, so a texture with
    // D3DUSAGE_DEPTHSTENCIL and D3DFMT_D16 is accepted.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return done(IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE);
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE) {
        return done(IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE);
    }
    if (resourceType == D3DRTYPE_VERTEXBUFFER) {
        return done(checkFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE);
    }
    // Any other resource type, such as index buffers or cube textures, is reported as not
    // available.
    return done(D3DERR_NOTAVAILABLE);
}

HRESULT Direct3D9Impl::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                              D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    auto done = [&](HRESULT hr) {
        return Rec("CheckDepthStencilMatch",
                   {static_cast<double>(adapter), static_cast<double>(deviceType),
                    static_cast<double>(adapterFormat), static_cast<double>(renderTargetFormat),
                    static_cast<double>(depthStencilFormat)},
                   hr);
    };
    if (adapter != 0) return done(D3DERR_INVALIDCALL);
    // Any depth format accepted by IsDepthFormat matches any display-format render target; no
    // pairing between the two is checked.
    if (deviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat) ||
        !IsDisplayFormat(renderTargetFormat) || !IsDepthFormat(depthStencilFormat)) {
        return done(D3DERR_NOTAVAILABLE);
    }
    return done(D3D_OK);
}

void Direct3D9Impl::FillCaps(D3DCAPS9* caps) const {
    std::memset(caps, 0, sizeof(*caps));
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = 0;
    caps->MaxTextureWidth = 8192;
    caps->MaxTextureHeight = 8192;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    // The vertex shader version comes from the hook state; the other values set here are fixed.
    caps->VertexShaderVersion = Hooks().vertexShaderVersion;
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = 0xFFFF0300u;
    caps->PixelShader1xMaxValue = 65504.0f;
    caps->MaxVShaderInstructionsExecuted = 65535;
    caps->MaxPShaderInstructionsExecuted = 65535;
    caps->MaxVertexShader30InstructionSlots = 32768;
    caps->MaxPixelShader30InstructionSlots = 32768;
    caps->MaxSimultaneousTextures = kD3DMaxStages;
    caps->NumSimultaneousRTs = 1;
    caps->MaxUserClipPlanes = 1;
    caps->MaxPrimitiveCount = 0xFFFFF;
}

HRESULT Direct3D9Impl::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) {
    auto done = [&](HRESULT hr) {
        return Rec("GetDeviceCaps", {static_cast<double>(adapter), static_cast<double>(deviceType)}, hr);
    };
    if (adapter != 0 || caps == nullptr) return done(D3DERR_INVALIDCALL);
    if (deviceType != D3DDEVTYPE_HAL) return done(D3DERR_NOTAVAILABLE);
    FillCaps(caps);
    return done(D3D_OK);
}

HRESULT Direct3D9Impl::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow,
                                    DWORD behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                    IDirect3DDevice9** device) {
    auto done = [&](HRESULT hr, uint32_t deviceId) {
        return Rec("CreateDevice",
                   {static_cast<double>(adapter), static_cast<double>(deviceType),
                    static_cast<double>(behaviorFlags), static_cast<double>(deviceId)},
                   hr);
    };
    // The argument checks come before *device is written, so a null device pointer is never
    // written through. After this point, every failure leaves *device null.
    if (device == nullptr || params == nullptr || adapter != 0) return done(D3DERR_INVALIDCALL, 0);
    *device = nullptr;
    if (deviceType != D3DDEVTYPE_HAL) {
        GfxLog("IDirect3D9::CreateDevice() ->> only the HAL device type is offered");
        return done(D3DERR_NOTAVAILABLE, 0);
    }
    // The device window comes from the parameters and falls back to the focus window when
    // hDeviceWindow is null.
    HWND window = params->hDeviceWindow != nullptr ? params->hDeviceWindow : focusWindow;
    if (!IsLiveWindow(window)) {
        GfxLog("IDirect3D9::CreateDevice() ->> the device window is not a window");
        return done(D3DERR_INVALIDCALL, 0);
    }
    // Exactly one vertex-processing flag must be set. With SOFTWARE and HARDWARE together, the
    // masked value equals none of the three and the call fails, as it also does with none set.
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        GfxLog(
            "IDirect3D9::CreateDevice() ->> behaviour flags 0x%x ask for no single kind of vertex processing",
            behaviorFlags);
        return done(D3DERR_INVALIDCALL, 0);
    }
    // The hook state can refuse a processing kind: a failCreateFlags bit shared with the chosen
    // flag makes creation not available.
    if (Hooks().failCreateFlags & processing) {
        GfxLog("IDirect3D9::CreateDevice() ->> vertex processing 0x%x is not available", processing);
        return done(D3DERR_NOTAVAILABLE, 0);
    }
    // The backend matches the object's kind, and the device takes ownership of it.
    std::unique_ptr<Backend> backend = kind == GfxBackendKind::Null ? MakeNullBackend() : MakeGlBackend();
    DeviceImpl* created = new DeviceImpl(this, std::move(backend), window);
    // Open may write sizes back into params. On failure the new device holds only its single
    // initial reference, so Release destroys it, and the id recorded is 0.
    const HRESULT hr = created->Open(params);
    if (FAILED(hr)) {
        created->Release();
        return done(hr, 0);
    }
    *device = created;
    // On success the caller owns the device's initial reference, and the device's id goes into the
    // record.
    return done(D3D_OK, created->Id());
}

} // namespace plat

// The entry point: any SDK version other than D3D_SDK_VERSION returns null. For the GL backend it
// also acquires SDL video, which the object releases when it is destroyed.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    using namespace plat;
    if (sdkVersion != D3D_SDK_VERSION) {
        GfxLog("Direct3DCreate9() ->> SDK version %u is not %u", sdkVersion, D3D_SDK_VERSION);
        Rec("Direct3DCreate9", {static_cast<double>(sdkVersion)}, E_FAIL);
        return nullptr;
    }
    const GfxBackendKind kind = GetGfxBackend();
    Direct3D9Impl* object = new Direct3D9Impl(kind);
    if (kind == GfxBackendKind::GL) {
        if (!AcquireVideo()) {
            GfxLog("Direct3DCreate9() ->> SDL video cannot start: %s", SDL_GetError());
            Rec("Direct3DCreate9", {static_cast<double>(sdkVersion)}, E_FAIL);
            // ownsVideo is still false here, so destroying the object does not call ReleaseVideo
            // for the acquire that failed.
            object->Release();
            return nullptr;
        }
        object->ownsVideo = true;
    }
    Rec("Direct3DCreate9", {static_cast<double>(sdkVersion), static_cast<double>(object->id)}, S_OK);
    return object;
}
