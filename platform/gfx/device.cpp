// The device core: Direct3D 9's state model, resources, loss and reset rules, recording. The
// backend only draws.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_impl.h"
#include "platform/gfx/dx_texts.h"
#include "platform/win/cursor_arbiter.h"

namespace plat {
namespace {

// CreateVertexBuffer refuses any length above this with D3DERR_OUTOFVIDEOMEMORY rather than
// D3DERR_INVALIDCALL; 256u << 20 is 268435456 bytes.
constexpr UINT kMaxBufferBytes = 256u << 20;
// Upper bound for each texture side in CreateTexture and for each back-buffer side in
// ApplyParameters.
constexpr UINT kMaxTextureSide = 8192;
// CheckDraw refuses a primitive count above this before it looks at layouts or buffers.
constexpr UINT kMaxPrimitives = 0xFFFFF;

// Object ids go into the call records as doubles. A uint32_t always fits a double exactly, and
// callers pass 0 for "no object".
double AsArg(uint32_t id) {
    return static_cast<double>(id);
}

// Ones on the diagonal, zeros elsewhere. It is the default world, view and projection, and what
// GetTransform reports for the texture-stage transforms this device does not keep.
D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Removes every occurrence of `item` with erase-remove; an item not in the list leaves it
// unchanged.
template <typename T>
void Erase(std::vector<T*>* list, T* item) {
    list->erase(std::remove(list->begin(), list->end(), item), list->end());
}

} // namespace

// Puts the device state back to Direct3D 9's defaults for a back buffer of the given size. The old
// transformVersion is read first because `*s = DeviceState{}` zeroes it; writing old + 1 back
// makes anything that caches by version see a change even though the matrices return to identity.
// Example: version 7 before the call becomes 8 after.
void SetDefaultState(DeviceState* s, UINT backBufferWidth, UINT backBufferHeight) {
    const uint32_t version = s->transformVersion + 1;
    *s = DeviceState{};
    s->transformVersion = version;
    DWORD* rs = s->renderStates;
    rs[D3DRS_ZENABLE] = D3DZB_TRUE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[53] = 1;             // stencil fail: keep
    rs[54] = 1;             // stencil depth fail: keep
    rs[55] = 1;             // stencil pass: keep
    rs[56] = D3DCMP_ALWAYS; // stencil function
    rs[58] = 0xFFFFFFFFu;   // stencil mask
    rs[59] = 0xFFFFFFFFu;   // stencil write mask
    // Only stage 0 is active by default: it modulates texture colour with the current colour and
    // takes alpha from the texture. Every other stage starts disabled, and each stage reads the
    // texture coordinate set with its own number.
    for (DWORD stage = 0; stage < kD3DMaxStages; ++stage) {
        DWORD* ts = s->stageStates[stage];
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Each sampler starts wrapping on all three axes with point filtering and no mip filtering.
    for (DWORD sampler = 0; sampler < kD3DMaxSamplers; ++sampler) {
        DWORD* ss = s->samplerStates[sampler];
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    s->world = Identity();
    s->view = Identity();
    s->projection = Identity();
    // The default viewport covers the whole back buffer with depth 0 to 1, so it always passes the
    // fit check in SetViewport and ApplyState.
    s->viewport = D3DVIEWPORT9{0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
}

// The constructor takes an internal reference on the parent so the Direct3D object outlives the
// device, registers the device in LiveDevices and gives it a fresh object id.
DeviceImpl::DeviceImpl(Direct3D9Impl* parent, std::unique_ptr<Backend> backend, HWND window)
    : m_parent(parent), m_backend(std::move(backend)), m_window(window), m_id(NextObjectId()) {
    m_parent->HoldInternal();
    LiveDevices().push_back(this);
}

// Teardown runs in reverse. The cursor goes first because freeing it needs the backend. The
// backend is destroyed before the parent reference is dropped, because that drop may delete the
// parent.
DeviceImpl::~DeviceImpl() {
    ReleaseCursor();
    Erase(&LiveDevices(), this);
    m_backend.reset();
    m_parent->DropInternal();
}

// Shared by Open and Reset. It validates the parameters, opens the backend, then writes the values
// it settled on back into the caller's struct and resets all device state. Every failure path
// returns before anything on the device is changed.
HRESULT DeviceImpl::ApplyParameters(D3DPRESENT_PARAMETERS* params) {
    if (params == nullptr) return D3DERR_INVALIDCALL;
    D3DFORMAT format = params->BackBufferFormat;
    // Only a windowed device may leave the format unknown; it gets X8R8G8B8. A full-screen device
    // must name A8R8G8B8 or X8R8G8B8.
    if (format == D3DFMT_UNKNOWN && params->Windowed) format = D3DFMT_X8R8G8B8;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
        GfxLog("IDirect3DDevice9::Reset() ->> back-buffer format %s (%u) is not offered",
               FormatNameAscii(format), static_cast<unsigned>(format));
        return D3DERR_INVALIDCALL;
    }
    UINT width = params->BackBufferWidth;
    UINT height = params->BackBufferHeight;
    // A zero side is allowed only in windowed mode and takes the window's client size, at least 1.
    // Example: a client area of 0 x 600 with both sides zero gives a 1 x 600 back buffer.
    if (width == 0 || height == 0) {
        if (!params->Windowed) {
            GfxLog("IDirect3DDevice9::Reset() ->> a full-screen back buffer needs a size");
            return D3DERR_INVALIDCALL;
        }
        int clientWidth = 0;
        int clientHeight = 0;
        GetWindowClientSize(m_window, &clientWidth, &clientHeight);
        if (width == 0) width = static_cast<UINT>(std::max(clientWidth, 1));
        if (height == 0) height = static_cast<UINT>(std::max(clientHeight, 1));
    }
    // Checked after the client size is filled in, so a large window is capped by the same limit as
    // explicit sizes.
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        GfxLog("IDirect3DDevice9::Reset() ->> back buffer %u x %u is too large", width, height);
        return D3DERR_INVALIDCALL;
    }
    // The backend is opened before anything is stored. If it fails, the caller's parameters,
    // m_params and the device state all stay as they were.
    const HRESULT hr =
        m_backend->Open(m_window, width, height, format, params->EnableAutoDepthStencil != FALSE,
                        params->Windowed != FALSE, params->PresentationInterval);
    if (FAILED(hr)) return hr;
    // The resolved size and format are written back into the caller's parameters, and a
    // BackBufferCount of 0 is reported as 1.
    params->BackBufferWidth = width;
    params->BackBufferHeight = height;
    params->BackBufferFormat = format;
    if (params->BackBufferCount == 0) params->BackBufferCount = 1;
    m_params = *params;
    m_backBufferWidth = width;
    m_backBufferHeight = height;
    // A successful Open or Reset brings back every default state, including unbound textures,
    // stream and declaration. It also drops the FVF layout and ends any open scene.
    SetDefaultState(&m_state, width, height);
    m_fvfLayout = VertexLayout{};
    m_inScene = false;
    return D3D_OK;
}

HRESULT DeviceImpl::Open(D3DPRESENT_PARAMETERS* params) {
    return ApplyParameters(params);
}

// AddRef is not recorded; only Release is.
ULONG DeviceImpl::AddRef() {
    return ++m_refs;
}

// The record is written before a possible delete, and the count is returned from the local because
// the object may no longer exist.
ULONG DeviceImpl::Release() {
    const ULONG left = --m_refs;
    Rec("Release", {AsArg(m_id), static_cast<double>(left)}, S_OK);
    if (left == 0) delete this;
    return left;
}

// Drops a reference without a record; like Release, it deletes the device when the count reaches
// zero.
void DeviceImpl::DropInternal() {
    if (--m_refs == 0) delete this;
}

// A positive count makes TestCooperativeLevel answer D3DERR_DEVICELOST that many times before it
// moves to D3DERR_DEVICENOTRESET. Zero or less goes straight to the not-reset state. Example:
// MakeLost(2) gives LOST, LOST, then NOTRESET from then on.
void DeviceImpl::MakeLost(int lostAnswers) {
    m_loss = lostAnswers > 0 ? Loss::Lost : Loss::NotReset;
    m_lostAnswers = lostAnswers;
}

HRESULT DeviceImpl::TestCooperativeLevel() {
    HRESULT hr = D3D_OK;
    // A hooked result overrides the loss state and uses up none of the remaining lost answers.
    if (Hooks().cooperativeResult != D3D_OK) {
        hr = Hooks().cooperativeResult;
    } else if (m_loss == Loss::Lost) {
        if (m_lostAnswers > 0) {
            --m_lostAnswers;
            hr = D3DERR_DEVICELOST;
        } else {
            m_loss = Loss::NotReset;
            hr = D3DERR_DEVICENOTRESET;
        }
    } else if (m_loss == Loss::NotReset) {
        hr = D3DERR_DEVICENOTRESET;
    }
    return Rec("TestCooperativeLevel", {}, hr);
}

// Refusals are checked in a fixed order: null parameters, answers still owed as lost, live
// default-pool resources or untold participants, the failure hook, then the parameters themselves.
// Only a full success returns the device to the usable state.
HRESULT DeviceImpl::Reset(D3DPRESENT_PARAMETERS* params) {
    // The lambda reads `params` when it is called. After ApplyParameters the record therefore
    // shows the resolved size and format, not the ones the caller passed.
    auto done = [&](HRESULT hr) {
        if (params == nullptr) return Rec("Reset", {}, hr);
        return Rec("Reset",
                   {static_cast<double>(params->BackBufferWidth),
                    static_cast<double>(params->BackBufferHeight),
                    static_cast<double>(params->BackBufferFormat), static_cast<double>(params->Windowed)},
                   hr);
    };
    if (params == nullptr) return done(D3DERR_INVALIDCALL);
    // While lost answers remain, Reset fails with DEVICELOST and changes nothing. Once they are
    // used up, or the device was never lost, Reset may go ahead without a further
    // TestCooperativeLevel call.
    if (m_loss == Loss::Lost && m_lostAnswers > 0) return done(D3DERR_DEVICELOST);
    // Only default-pool textures and vertex buffers block a reset; managed and system-memory
    // resources may stay alive.
    int alive = 0;
    for (TextureImpl* texture : m_textures)
        alive += texture->pool == D3DPOOL_DEFAULT ? 1 : 0;
    for (VertexBufferImpl* buffer : m_buffers)
        alive += buffer->pool == D3DPOOL_DEFAULT ? 1 : 0;
    // The second member of each participant entry is its "told of the loss" flag. It starts false
    // at registration, so any registered participant blocks Reset until SetParticipantLost marks
    // it true.
    int untold = 0;
    for (const auto& participant : m_participants)
        untold += participant.second ? 0 : 1;
    // A refusal leaves the loss state as it was, so the caller can free the resources and call
    // Reset again.
    if (alive > 0 || untold > 0) {
        GfxLog("IDirect3DDevice9::Reset() ->> refused: %d default-pool resource(s) and %d participant(s) not "
               "told of "
               "the loss are alive",
               alive, untold);
        return done(D3DERR_INVALIDCALL);
    }
    // Test hook: it fails the next failResetCount resets with the chosen result and leaves the
    // device waiting for another Reset.
    if (Hooks().failResetCount > 0) {
        --Hooks().failResetCount;
        m_loss = Loss::NotReset;
        m_lostAnswers = 0;
        return done(Hooks().failResetResult);
    }
    const HRESULT hr = ApplyParameters(params);
    // A reset whose parameters fail also leaves the device not reset; until a later Reset
    // succeeds, Present reports it as lost and drawing does nothing.
    if (FAILED(hr)) {
        m_loss = Loss::NotReset;
        m_lostAnswers = 0;
        return done(hr);
    }
    m_loss = Loss::None;
    m_lostAnswers = 0;
    return done(D3D_OK);
}

// The rectangles, target window and dirty region are ignored; the backend always presents the
// whole back buffer.
HRESULT DeviceImpl::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                            const void* dirtyRegion) {
    (void)sourceRect;
    (void)destRect;
    (void)destWindow;
    (void)dirtyRegion;
    // Both Lost and NotReset report DEVICELOST here, so a caller sees the loss even after
    // TestCooperativeLevel has moved on to NOTRESET.
    if (m_loss != Loss::None) return Rec("Present", {}, D3DERR_DEVICELOST);
    return Rec("Present", {}, m_backend->Present());
}

HRESULT DeviceImpl::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
    auto done = [&](HRESULT hr) {
        return Rec("Clear",
                   {static_cast<double>(count), static_cast<double>(flags), static_cast<double>(color), z,
                    static_cast<double>(stencil)},
                   hr);
    };
    // Arguments are validated before the loss check, so a bad call fails even on a lost device.
    // The `z` range test also covers depth when only the target is cleared.
    if ((count > 0 && rects == nullptr) ||
        (flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 || z < 0.0f || z > 1.0f) {
        return done(D3DERR_INVALIDCALL);
    }
    // A lost device accepts Clear but draws nothing.
    if (m_loss != Loss::None) return done(D3D_OK);
    const D3DVIEWPORT9& vp = m_state.viewport;
    const RECT viewport = {static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                           static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)};
    // A count of 0 clears the whole viewport once. Otherwise each rectangle is clipped to the
    // viewport and empty results are skipped. Example: viewport 0,0,800,600 and rect
    // (-10,-10,100,50) clears (0,0,100,50), while a rect lying wholly outside clears nothing.
    const DWORD n = count == 0 ? 1 : count;
    for (DWORD i = 0; i < n; ++i) {
        RECT area = viewport;
        if (count > 0) {
            area.left = std::max(area.left, rects[i].left);
            area.top = std::max(area.top, rects[i].top);
            area.right = std::min(area.right, rects[i].right);
            area.bottom = std::min(area.bottom, rects[i].bottom);
        }
        if (area.left >= area.right || area.top >= area.bottom) continue;
        m_backend->Clear(m_state, area, flags, color, z, stencil);
    }
    return done(D3D_OK);
}

// Scenes do not nest. A second BeginScene fails, and a successful Reset also ends the scene.
HRESULT DeviceImpl::BeginScene() {
    if (m_inScene) return Rec("BeginScene", {}, D3DERR_INVALIDCALL);
    m_inScene = true;
    return Rec("BeginScene", {}, D3D_OK);
}

HRESULT DeviceImpl::EndScene() {
    if (!m_inScene) return Rec("EndScene", {}, D3DERR_INVALIDCALL);
    m_inScene = false;
    return Rec("EndScene", {}, D3D_OK);
}

HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) return Rec("SetViewport", {}, D3DERR_INVALIDCALL);
    const D3DVIEWPORT9& v = *viewport;
    auto done = [&](HRESULT hr) {
        return Rec("SetViewport",
                   {static_cast<double>(v.X), static_cast<double>(v.Y), static_cast<double>(v.Width),
                    static_cast<double>(v.Height), v.MinZ, v.MaxZ},
                   hr);
    };
    // The sums are widened to 64 bits so X + Width cannot wrap. Example: X = 0xFFFFFFFF with Width
    // = 2 would wrap to 1 in 32 bits and pass the test.
    const uint64_t right = uint64_t{v.X} + v.Width;
    const uint64_t bottom = uint64_t{v.Y} + v.Height;
    // The depth tests are negated ranges, so a NaN MinZ or MaxZ is refused as well.
    if (right > m_backBufferWidth || bottom > m_backBufferHeight || !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) ||
        !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f)) {
        GfxLog("IDirect3DDevice9::SetViewport() ->> {%u, %u, %u, %u} does not fit the back buffer %u x %u",
               v.X, v.Y, v.Width, v.Height, m_backBufferWidth, m_backBufferHeight);
        return done(D3DERR_INVALIDCALL);
    }
    m_state.viewport = v;
    return done(D3D_OK);
}

HRESULT DeviceImpl::GetViewport(D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

// Only managed textures are passed to the backend; vertex buffers and other pools are left alone.
HRESULT DeviceImpl::EvictManagedResources() {
    for (TextureImpl* texture : m_textures) {
        if (texture->pool == D3DPOOL_MANAGED) m_backend->TextureEvicted(texture);
    }
    return Rec("EvictManagedResources", {}, D3D_OK);
}

HRESULT DeviceImpl::GetDeviceCaps(D3DCAPS9* caps) {
    if (caps == nullptr) return D3DERR_INVALIDCALL;
    m_parent->FillCaps(caps);
    return D3D_OK;
}

// Only the state index is checked, so any value for a known state is stored as given.
HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= kD3DRenderStateCount) {
        return Rec("SetRenderState", {static_cast<double>(state), static_cast<double>(value)},
                   D3DERR_INVALIDCALL);
    }
    m_state.renderStates[state] = value;
    return Rec("SetRenderState", {static_cast<double>(state), static_cast<double>(value)}, D3D_OK);
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= kD3DRenderStateCount || value == nullptr) return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

namespace {

// The per-stage and per-sampler state tables: slot x type, both checked against the table's size.
template <size_t Slots, size_t Types>
HRESULT StoreSlotState(DWORD (&table)[Slots][Types], DWORD slot, DWORD type, DWORD value) {
    // Both limits come from the array type itself, so a stage or sampler beyond the table, or a
    // type past its width, fails without touching memory.
    if (slot >= Slots || type >= Types) return D3DERR_INVALIDCALL;
    table[slot][type] = value;
    return D3D_OK;
}

template <size_t Slots, size_t Types>
HRESULT FetchSlotState(const DWORD (&table)[Slots][Types], DWORD slot, DWORD type, DWORD* value) {
    if (slot >= Slots || type >= Types || value == nullptr) return D3DERR_INVALIDCALL;
    *value = table[slot][type];
    return D3D_OK;
}

} // namespace

// The recorded result is the store's own result, so refused calls are recorded along with their
// error.
HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return Rec("SetTextureStageState",
               {static_cast<double>(stage), static_cast<double>(type), static_cast<double>(value)},
               StoreSlotState(m_state.stageStates, stage, type, value));
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    return FetchSlotState(m_state.stageStates, stage, type, value);
}

HRESULT DeviceImpl::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return Rec("SetSamplerState",
               {static_cast<double>(sampler), static_cast<double>(type), static_cast<double>(value)},
               StoreSlotState(m_state.samplerStates, sampler, type, value));
}

HRESULT DeviceImpl::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    return FetchSlotState(m_state.samplerStates, sampler, type, value);
}

namespace {

// Only world, view and projection have storage; every other type gets null, which the callers turn
// into D3DERR_INVALIDCALL.
D3DMATRIX* TransformSlot(DeviceState* state, D3DTRANSFORMSTATETYPE type) {
    switch (type) {
        case D3DTS_WORLD:
            return &state->world;
        case D3DTS_VIEW:
            return &state->view;
        case D3DTS_PROJECTION:
            return &state->projection;
        default:
            return nullptr;
    }
}

} // namespace

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    if (matrix == nullptr) return Rec("SetTransform", {static_cast<double>(type)}, D3DERR_INVALIDCALL);
    const float* m = &matrix->m[0][0];
    auto done = [&](HRESULT hr) {
        return Rec("SetTransform",
                   {static_cast<double>(type), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9],
                    m[10], m[11], m[12], m[13], m[14], m[15]},
                   hr);
    };
    // Texture-stage transforms are accepted and recorded but dropped; GetTransform reports
    // identity for them.
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) return done(D3D_OK); // no texture transforms
    D3DMATRIX* slot = TransformSlot(&m_state, type);
    if (slot == nullptr) return done(D3DERR_INVALIDCALL);
    *slot = *matrix;
    // The version bump lets code that caches derived matrices notice that one of the three has
    // changed.
    ++m_state.transformVersion;
    return done(D3D_OK);
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
    if (matrix == nullptr) return D3DERR_INVALIDCALL;
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) {
        *matrix = Identity();
        return D3D_OK;
    }
    D3DMATRIX* slot = TransformSlot(&m_state, type);
    if (slot == nullptr) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

// Six user clip planes are kept, each four floats; they are stored and reported back here.
HRESULT DeviceImpl::SetClipPlane(DWORD index, const float* plane) {
    if (index >= 6 || plane == nullptr)
        return Rec("SetClipPlane", {static_cast<double>(index)}, D3DERR_INVALIDCALL);
    std::memcpy(m_state.clipPlanes[index], plane, sizeof(float) * 4);
    return Rec("SetClipPlane", {static_cast<double>(index), plane[0], plane[1], plane[2], plane[3]}, D3D_OK);
}

HRESULT DeviceImpl::GetClipPlane(DWORD index, float* plane) {
    if (index >= 6 || plane == nullptr) return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_state.clipPlanes[index], sizeof(float) * 4);
    return D3D_OK;
}

// The stage keeps a plain pointer and takes no reference. Forget clears the binding when the
// texture goes away.
HRESULT DeviceImpl::SetTexture(DWORD stage, IDirect3DBaseTexture9* base) {
    TextureImpl* texture = static_cast<TextureImpl*>(base);
    auto done = [&](HRESULT hr) {
        return Rec("SetTexture", {static_cast<double>(stage), AsArg(texture != nullptr ? texture->id : 0)},
                   hr);
    };
    if (stage >= kD3DMaxStages) return done(D3DERR_INVALIDCALL);
    if (texture != nullptr) {
        if (texture->device != this) return done(D3DERR_INVALIDCALL);
        // System-memory textures cannot be sampled; they serve as UpdateTexture sources.
        if (texture->pool == D3DPOOL_SYSTEMMEM) {
            GfxLog("IDirect3DDevice9::SetTexture() ->> a system-memory texture cannot be bound (stage %u)",
                   stage);
            return done(D3DERR_INVALIDCALL);
        }
    }
    m_state.textures[stage] = texture;
    return done(D3D_OK);
}

// Like Direct3D, the getter adds a reference that the caller must release.
HRESULT DeviceImpl::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (stage >= kD3DMaxStages || texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = m_state.textures[stage];
    if (*texture != nullptr) (*texture)->AddRef();
    return D3D_OK;
}

// Only null is accepted: the device has no vertex or pixel shader objects, so binding a real one
// fails. The pixel-shader setter below follows the same rule.
HRESULT DeviceImpl::SetVertexShader(IDirect3DVertexShader9* shader) {
    return Rec("SetVertexShader", {}, shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL);
}

HRESULT DeviceImpl::SetPixelShader(IDirect3DPixelShader9* shader) {
    return Rec("SetPixelShader", {}, shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL);
}

HRESULT DeviceImpl::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
    if (elements == nullptr || declaration == nullptr) {
        return Rec("CreateVertexDeclaration", {}, D3DERR_INVALIDCALL);
    }
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    // Elements are copied up to the end marker (Stream 0xFF), which is itself left out. At most 64
    // elements may come before it; if element index 64 is not the end marker, the call fails.
    for (int i = 0; elements[i].Stream != 0xFF; ++i) {
        if (i >= 64) {
            GfxLog("IDirect3DDevice9::CreateVertexDeclaration() ->> no end element within 64 elements");
            return Rec("CreateVertexDeclaration", {}, D3DERR_INVALIDCALL);
        }
        list.push_back(elements[i]);
    }
    // The device lists each declaration so ApplyState can find it by id and Forget can unbind it.
    DeclarationImpl* created = new DeclarationImpl(this, std::move(list));
    m_declarations.push_back(created);
    *declaration = created;
    return Rec("CreateVertexDeclaration", {static_cast<double>(created->elements.size()), AsArg(created->id)},
               D3D_OK);
}

// A declaration and an FVF exclude each other. Setting a declaration zeroes the FVF, while setting
// null leaves the FVF as it was.
HRESULT DeviceImpl::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    DeclarationImpl* impl = static_cast<DeclarationImpl*>(declaration);
    if (impl != nullptr && impl->device != this) {
        return Rec("SetVertexDeclaration", {AsArg(impl->id)}, D3DERR_INVALIDCALL);
    }
    m_state.declaration = impl;
    if (impl != nullptr) m_state.fvf = 0;
    return Rec("SetVertexDeclaration", {AsArg(impl != nullptr ? impl->id : 0)}, D3D_OK);
}

HRESULT DeviceImpl::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    if (declaration == nullptr) return D3DERR_INVALIDCALL;
    *declaration = m_state.declaration;
    if (*declaration != nullptr) (*declaration)->AddRef();
    return D3D_OK;
}

// The FVF's layout is worked out here once rather than at each draw. A nonzero FVF unbinds the
// declaration; FVF 0 leaves the declaration bound.
HRESULT DeviceImpl::SetFVF(DWORD fvf) {
    m_state.fvf = fvf;
    m_fvfLayout = LayoutFromFvf(fvf);
    if (fvf != 0) m_state.declaration = nullptr;
    return Rec("SetFVF", {static_cast<double>(fvf)}, D3D_OK);
}

HRESULT DeviceImpl::GetFVF(DWORD* fvf) {
    if (fvf == nullptr) return D3DERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return D3D_OK;
}

// Only stream 0 exists. The offset may equal the buffer length (nothing left to read), the stride
// is not checked, and unbinding with null zeroes both.
HRESULT DeviceImpl::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    VertexBufferImpl* impl = static_cast<VertexBufferImpl*>(buffer);
    auto done = [&](HRESULT hr) {
        return Rec("SetStreamSource",
                   {static_cast<double>(stream), AsArg(impl != nullptr ? impl->id : 0),
                    static_cast<double>(offset), static_cast<double>(stride)},
                   hr);
    };
    if (stream != 0) {
        GfxLog("IDirect3DDevice9::SetStreamSource() ->> only stream 0 is offered (asked for %u)", stream);
        return done(D3DERR_INVALIDCALL);
    }
    if (impl != nullptr && (impl->device != this || offset > impl->length)) return done(D3DERR_INVALIDCALL);
    m_state.stream = impl;
    m_state.streamOffset = impl != nullptr ? offset : 0;
    m_state.streamStride = impl != nullptr ? stride : 0;
    return done(D3D_OK);
}

HRESULT DeviceImpl::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) {
    if (stream != 0 || buffer == nullptr || offset == nullptr || stride == nullptr) return D3DERR_INVALIDCALL;
    *buffer = m_state.stream;
    if (*buffer != nullptr) (*buffer)->AddRef();
    *offset = m_state.streamOffset;
    *stride = m_state.streamStride;
    return D3D_OK;
}

HRESULT DeviceImpl::CheckDraw(const char* call, D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount,
                              const VertexLayout** layout, UINT* vertexCount) {
    uint64_t vertices = 0;
    switch (type) {
        case D3DPT_POINTLIST:
            vertices = primitiveCount;
            break;
        case D3DPT_LINELIST:
            vertices = uint64_t{primitiveCount} * 2;
            break;
        case D3DPT_LINESTRIP:
            vertices = uint64_t{primitiveCount} + 1;
            break;
        case D3DPT_TRIANGLELIST:
            vertices = uint64_t{primitiveCount} * 3;
            break;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            vertices = uint64_t{primitiveCount} + 2;
            break;
        default:
            GfxLog("IDirect3DDevice9::%s() ->> primitive type %u is not known", call,
                   static_cast<unsigned>(type));
            return D3DERR_INVALIDCALL;
    }
    if (!m_inScene) {
        GfxLog("IDirect3DDevice9::%s() ->> called outside BeginScene/EndScene", call);
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    // A bound declaration's layout takes precedence over the FVF's.
    const VertexLayout* chosen = m_state.declaration != nullptr ? &m_state.declaration->layout : &m_fvfLayout;
    if (m_state.declaration == nullptr && m_state.fvf == 0) {
        GfxLog("IDirect3DDevice9::%s() ->> no vertex declaration or FVF is set", call);
        return D3DERR_INVALIDCALL;
    }
    if (!chosen->drawable) {
        GfxLog("IDirect3DDevice9::%s() ->> the vertex layout has no float3 position (pre-transformed "
               "vertices are "
               "not drawn)",
               call);
        return D3DERR_INVALIDCALL;
    }
    const VertexBufferImpl* buffer = m_state.stream;
    if (buffer == nullptr) {
        GfxLog("IDirect3DDevice9::%s() ->> no vertex buffer on stream 0", call);
        return D3DERR_INVALIDCALL;
    }
    // The bound check is skipped for zero primitives. Example: offset 0, start 0, 2 list
    // triangles, stride 24, layout size 24 gives last vertex 5 and end 5*24 + 24 = 144, so a
    // 144-byte buffer passes and a 143-byte one fails.
    if (primitiveCount > 0) {
        const uint64_t lastVertex = uint64_t{startVertex} + vertices - 1;
        const uint64_t end =
            uint64_t{m_state.streamOffset} + lastVertex * m_state.streamStride + chosen->size;
        if (end > buffer->length) {
            GfxLog(
                "IDirect3DDevice9::%s() ->> %u primitives from vertex %u need %llu bytes, the buffer has %u",
                call, primitiveCount, startVertex, static_cast<unsigned long long>(end), buffer->length);
            return D3DERR_INVALIDCALL;
        }
    }
    *layout = chosen;
    *vertexCount = static_cast<UINT>(vertices);
    return D3D_OK;
}

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    auto done = [&](HRESULT hr) {
        return Rec("DrawPrimitive",
                   {static_cast<double>(type), static_cast<double>(startVertex),
                    static_cast<double>(primitiveCount)},
                   hr);
    };
    const VertexLayout* layout = nullptr;
    UINT vertexCount = 0;
    const HRESULT hr = CheckDraw("DrawPrimitive", type, startVertex, primitiveCount, &layout, &vertexCount);
    if (FAILED(hr)) return done(hr);
    // A lost device and a zero count both succeed after validation without reaching the backend.
    if (m_loss != Loss::None || primitiveCount == 0) return done(D3D_OK);
    // A program bound through SetEffectProgram travels with the draw together with its texture
    // units; without one, the texture pointer is null.
    m_backend->Draw(DrawCall{&m_state, layout, type, startVertex, vertexCount, m_effectProgram,
                             m_effectProgram != nullptr ? m_effectTextures : nullptr});
    return done(D3D_OK);
}

HRESULT DeviceImpl::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) {
    auto done = [&](HRESULT hr, uint32_t id) {
        return Rec("CreateVertexBuffer",
                   {static_cast<double>(length), static_cast<double>(usage), static_cast<double>(fvf),
                    static_cast<double>(pool), AsArg(id)},
                   hr);
    };
    // `*buffer` is cleared only after it is known to be non-null. Shared handles are refused, and
    // so are pools past system memory, such as scratch.
    if (buffer == nullptr || sharedHandle != nullptr) return done(D3DERR_INVALIDCALL, 0);
    *buffer = nullptr;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM) return done(D3DERR_INVALIDCALL, 0);
    if (length > kMaxBufferBytes) {
        GfxLog("IDirect3DDevice9::CreateVertexBuffer() ->> %u bytes are more than the device offers", length);
        return done(D3DERR_OUTOFVIDEOMEMORY, 0);
    }
    VertexBufferImpl* created = new VertexBufferImpl(this, length, usage, fvf, pool);
    m_buffers.push_back(created);
    *buffer = created;
    return done(D3D_OK, created->id);
}

HRESULT DeviceImpl::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) {
    auto done = [&](HRESULT hr, uint32_t id) {
        return Rec("CreateTexture",
                   {static_cast<double>(width), static_cast<double>(height), static_cast<double>(levels),
                    static_cast<double>(usage), static_cast<double>(format), static_cast<double>(pool),
                    AsArg(id)},
                   hr);
    };
    if (texture == nullptr || sharedHandle != nullptr) return done(D3DERR_INVALIDCALL, 0);
    *texture = nullptr;
    // Checks run from format to size and pool, then usage, then level count. Each refusal is
    // logged and recorded with id 0.
    if (!IsTextureFormat(format)) {
        GfxLog("IDirect3DDevice9::CreateTexture() ->> format %s (%u) is not offered", FormatNameAscii(format),
               static_cast<unsigned>(format));
        return done(D3DERR_INVALIDCALL, 0);
    }
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide ||
        pool > D3DPOOL_SYSTEMMEM) {
        GfxLog("IDirect3DDevice9::CreateTexture() ->> %u x %u in pool %u is not offered", width, height,
               static_cast<unsigned>(pool));
        return done(D3DERR_INVALIDCALL, 0);
    }
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) {
        GfxLog("IDirect3DDevice9::CreateTexture() ->> render-target and depth textures are not offered");
        return done(D3DERR_INVALIDCALL, 0);
    }
    const UINT chain = FullChainLevels(width, height);
    if (levels > chain) {
        GfxLog("IDirect3DDevice9::CreateTexture() ->> %u levels for %u x %u (at most %u)", levels, width,
               height, chain);
        return done(D3DERR_INVALIDCALL, 0);
    }
    // A level count of 0 asks for the full chain down from the given size.
    TextureImpl* created =
        new TextureImpl(this, width, height, levels == 0 ? chain : levels, usage, format, pool);
    m_textures.push_back(created);
    *texture = created;
    return done(D3D_OK, created->id);
}

HRESULT DeviceImpl::UpdateTexture(IDirect3DBaseTexture9* sourceBase, IDirect3DBaseTexture9* destinationBase) {
    TextureImpl* source = static_cast<TextureImpl*>(sourceBase);
    TextureImpl* destination = static_cast<TextureImpl*>(destinationBase);
    auto done = [&](HRESULT hr) {
        return Rec(
            "UpdateTexture",
            {AsArg(source != nullptr ? source->id : 0), AsArg(destination != nullptr ? destination->id : 0)},
            hr);
    };
    // Both textures must belong to this device. The copy only goes from a system-memory texture to
    // a default-pool texture of the same format.
    if (source == nullptr || destination == nullptr || source->device != this ||
        destination->device != this) {
        return done(D3DERR_INVALIDCALL);
    }
    if (source->pool != D3DPOOL_SYSTEMMEM || destination->pool != D3DPOOL_DEFAULT ||
        source->format != destination->format) {
        GfxLog("IDirect3DDevice9::UpdateTexture() ->> needs a system-memory source and a default-pool "
               "destination "
               "of one format (pools %u -> %u, formats %s -> %s)",
               static_cast<unsigned>(source->pool), static_cast<unsigned>(destination->pool),
               FormatNameAscii(source->format), FormatNameAscii(destination->format));
        return done(D3DERR_INVALIDCALL);
    }
    const UINT bytes = FormatBytes(source->format);
    // Only the levels both textures have are copied, and only the overlapping rectangle of each.
    // Rows are copied one at a time because the two pitches may differ. Example: a 3-level source
    // and a 2-level destination copy levels 0 and 1.
    const size_t levels = std::min(source->levels.size(), destination->levels.size());
    for (size_t i = 0; i < levels; ++i) {
        const TextureImpl::Level& from = source->levels[i];
        TextureImpl::Level& to = destination->levels[i];
        const UINT width = std::min(from.width, to.width);
        const UINT height = std::min(from.height, to.height);
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(to.bits.data() + static_cast<size_t>(y) * to.pitch,
                        from.bits.data() + static_cast<size_t>(y) * from.pitch,
                        static_cast<size_t>(width) * bytes);
        }
        // Each copied level is marked changed, so the backend can refresh that level.
        destination->Touch(static_cast<UINT>(i));
    }
    return done(D3D_OK);
}

// The device cursor is withdrawn before it is freed, so the cursor arbiter is never left holding a
// freed cursor.
void DeviceImpl::ReleaseCursor() {
    if (m_cursorSet) SetDeviceCursor(false, nullptr);
    if (m_cursor != nullptr) m_backend->FreeCursor(m_cursor);
    m_cursor = nullptr;
    m_cursorSet = false;
}

HRESULT DeviceImpl::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) {
    SurfaceImpl* surface = static_cast<SurfaceImpl*>(image);
    auto done = [&](HRESULT hr) {
        return Rec("SetCursorProperties",
                   {static_cast<double>(hotSpotX), static_cast<double>(hotSpotY),
                    AsArg(surface != nullptr ? surface->texture->id : 0)},
                   hr);
    };
    // The image must be an A8R8G8B8 surface of this device, and the hot spot must lie inside it.
    if (surface == nullptr || surface->texture->device != this ||
        surface->texture->format != D3DFMT_A8R8G8B8) {
        return done(D3DERR_INVALIDCALL);
    }
    const TextureImpl::Level& level = surface->GetLevel();
    if (hotSpotX >= level.width || hotSpotY >= level.height) return done(D3DERR_INVALIDCALL);
    std::vector<uint32_t> argb(static_cast<size_t>(level.width) * level.height);
    std::memcpy(argb.data(), level.bits.data(), argb.size() * 4);
    // The new cursor is installed before the old one is freed, so the arbiter is never pointed at
    // a freed cursor. The current show flag is then applied again.
    SDL_Cursor* made = m_backend->MakeCursor(argb, level.width, level.height, hotSpotX, hotSpotY);
    SDL_Cursor* old = m_cursor;
    m_cursor = made;
    m_cursorSet = true;
    SetDeviceCursor(true, m_cursor);
    ShowDeviceCursor(m_cursorShown);
    if (old != nullptr) m_backend->FreeCursor(old);
    return done(D3D_OK);
}

// Position changes are only recorded; the system cursor is not moved.
void DeviceImpl::SetCursorPosition(int x, int y, DWORD flags) {
    Rec("SetCursorPosition", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(flags)},
        D3D_OK);
}

// Returns the previous visibility, as Direct3D does.
BOOL DeviceImpl::ShowCursor(BOOL show) {
    const BOOL previous = m_cursorShown ? TRUE : FALSE;
    m_cursorShown = show != FALSE;
    ShowDeviceCursor(m_cursorShown);
    Rec("ShowCursor", {static_cast<double>(show)}, previous);
    return previous;
}

GfxBackendKind DeviceImpl::GetBackendKind() {
    return m_backend->Kind();
}

void DeviceImpl::GetBackBufferSize(UINT* width, UINT* height) {
    if (width != nullptr) *width = m_backBufferWidth;
    if (height != nullptr) *height = m_backBufferHeight;
}

HRESULT DeviceImpl::ReadBackBuffer(const RECT* rect, std::vector<uint32_t>* argb) {
    if (argb == nullptr) return D3DERR_INVALIDCALL;
    // A null rect reads the whole back buffer. Any other rect must be non-empty and lie wholly
    // inside the back buffer.
    RECT area = {0, 0, static_cast<LONG>(m_backBufferWidth), static_cast<LONG>(m_backBufferHeight)};
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<UINT>(rect->right) > m_backBufferWidth ||
            static_cast<UINT>(rect->bottom) > m_backBufferHeight) {
            return D3DERR_INVALIDCALL;
        }
        area = *rect;
    }
    return m_backend->ReadBack(area, argb);
}

// Value states are copied by slicing. Textures, the declaration and the stream are stored as ids,
// not pointers, so a captured block holds no references and stays usable after those objects are
// released.
void DeviceImpl::CaptureState(GfxStateBlock* out) {
    if (out == nullptr) return;
    static_cast<GfxValueStates&>(*out) = m_state;
    for (DWORD i = 0; i < kD3DMaxStages; ++i) {
        out->textureIds[i] = m_state.textures[i] != nullptr ? m_state.textures[i]->id : 0;
    }
    out->declarationId = m_state.declaration != nullptr ? m_state.declaration->id : 0;
    out->fvf = m_state.fvf;
    out->streamId = m_state.stream != nullptr ? m_state.stream->id : 0;
    out->streamOffset = m_state.streamOffset;
    out->streamStride = m_state.streamStride;
}

void DeviceImpl::ApplyState(const GfxStateBlock& in) {
    // A saved viewport that no longer fits the back buffer leaves the current one.
    const D3DVIEWPORT9 current = m_state.viewport;
    // Every value state is overwritten, so the version is bumped to mark the transforms as
    // possibly changed.
    static_cast<GfxValueStates&>(m_state) = in;
    ++m_state.transformVersion;
    const D3DVIEWPORT9& v = in.viewport;
    if (uint64_t{v.X} + v.Width > m_backBufferWidth || uint64_t{v.Y} + v.Height > m_backBufferHeight) {
        m_state.viewport = current;
    }
    // Each saved id is looked up among this device's live objects. A released object or id 0
    // leaves that binding null.
    for (DWORD i = 0; i < kD3DMaxStages; ++i) {
        m_state.textures[i] = nullptr;
        for (TextureImpl* texture : m_textures) {
            if (in.textureIds[i] != 0 && texture->id == in.textureIds[i]) m_state.textures[i] = texture;
        }
    }
    m_state.declaration = nullptr;
    for (DeclarationImpl* declaration : m_declarations) {
        if (in.declarationId != 0 && declaration->id == in.declarationId) m_state.declaration = declaration;
    }
    m_state.fvf = in.fvf;
    m_fvfLayout = LayoutFromFvf(in.fvf);
    m_state.stream = nullptr;
    m_state.streamOffset = 0;
    m_state.streamStride = 0;
    for (VertexBufferImpl* buffer : m_buffers) {
        // The stream comes back only if its buffer still exists and the saved offset still fits.
        // Otherwise stream, offset and stride stay zero.
        if (in.streamId != 0 && buffer->id == in.streamId && in.streamOffset <= buffer->length) {
            m_state.stream = buffer;
            m_state.streamOffset = in.streamOffset;
            m_state.streamStride = in.streamStride;
        }
    }
    Rec("ApplyState", {}, D3D_OK);
}

HRESULT DeviceImpl::CreateProgram(const char* vertexBody, const char* fragmentBody, GfxProgram** program,
                                  std::string* errors) {
    if (program == nullptr || vertexBody == nullptr || fragmentBody == nullptr) {
        return Rec("CreateProgram", {}, D3DERR_INVALIDCALL);
    }
    *program = nullptr;
    // The program is listed before it is built. If the build fails it is released rather than
    // returned, and the backend's error text goes to `errors`.
    ProgramImpl* created = new ProgramImpl(this);
    m_programs.push_back(created);
    const HRESULT hr = m_backend->BuildProgram(created, vertexBody, fragmentBody, errors);
    if (FAILED(hr)) {
        created->Release();
        return Rec("CreateProgram", {}, hr);
    }
    *program = created;
    return Rec("CreateProgram", {AsArg(created->id)}, D3D_OK);
}

HRESULT DeviceImpl::DrawPrimitiveWithProgram(GfxProgram* program,
                                             const GfxProgramTexture textures[kGfxProgramTextureUnits],
                                             D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    ProgramImpl* impl = static_cast<ProgramImpl*>(program);
    auto done = [&](HRESULT hr) {
        return Rec("DrawPrimitiveWithProgram",
                   {AsArg(impl != nullptr ? impl->id : 0), static_cast<double>(type),
                    static_cast<double>(startVertex), static_cast<double>(primitiveCount)},
                   hr);
    };
    // Each texture unit must be null or a non-system-memory texture of this device. The draw then
    // goes through the same CheckDraw rules as DrawPrimitive.
    if (impl == nullptr || impl->device != this || textures == nullptr) return done(D3DERR_INVALIDCALL);
    for (int i = 0; i < kGfxProgramTextureUnits; ++i) {
        const TextureImpl* texture = static_cast<const TextureImpl*>(textures[i].texture);
        if (texture != nullptr && (texture->device != this || texture->pool == D3DPOOL_SYSTEMMEM)) {
            GfxLog("IDirect3DDevice9::DrawPrimitiveWithProgram() ->> texture unit %d holds a texture that "
                   "cannot be "
                   "bound",
                   i);
            return done(D3DERR_INVALIDCALL);
        }
    }
    const VertexLayout* layout = nullptr;
    UINT vertexCount = 0;
    const HRESULT hr =
        CheckDraw("DrawPrimitiveWithProgram", type, startVertex, primitiveCount, &layout, &vertexCount);
    if (FAILED(hr)) return done(hr);
    if (m_loss != Loss::None || primitiveCount == 0) return done(D3D_OK);
    m_backend->Draw(DrawCall{&m_state, layout, type, startVertex, vertexCount, impl, textures});
    return done(D3D_OK);
}

// Ids count up and are never reused. A new participant starts as not told, so it blocks Reset from
// the moment it registers.
int DeviceImpl::RegisterLossParticipant() {
    const int id = m_nextParticipant++;
    m_participants.emplace_back(id, false);
    return id;
}

// An id that is not registered is ignored.
void DeviceImpl::SetParticipantLost(int participant, bool toldOfLoss) {
    for (auto& entry : m_participants) {
        if (entry.first == participant) entry.second = toldOfLoss;
    }
}

void DeviceImpl::UnregisterLossParticipant(int participant) {
    m_participants.erase(
        std::remove_if(m_participants.begin(), m_participants.end(),
                       [participant](const auto& entry) { return entry.first == participant; }),
        m_participants.end());
}

void DeviceImpl::InvalidateBackendState() {
    m_backend->Invalidate();
}

// The new program gets its reference before the old one is released, so setting the same program
// again cannot delete it. A program from another device counts as null, and null clears every
// texture unit.
void DeviceImpl::SetEffectProgram(GfxProgram* program,
                                  const GfxProgramTexture textures[kGfxProgramTextureUnits]) {
    ProgramImpl* impl = static_cast<ProgramImpl*>(program);
    if (impl != nullptr && impl->device != this) impl = nullptr;
    if (impl != nullptr) impl->AddRef();
    if (m_effectProgram != nullptr) m_effectProgram->Release();
    m_effectProgram = impl;
    for (int i = 0; i < kGfxProgramTextureUnits; ++i) {
        m_effectTextures[i] = (impl != nullptr && textures != nullptr) ? textures[i] : GfxProgramTexture{};
        const TextureImpl* texture = static_cast<const TextureImpl*>(m_effectTextures[i].texture);
        // A unit holding a texture of another device, or a system-memory texture, is emptied
        // without failing the call.
        if (texture != nullptr && (texture->device != this || texture->pool == D3DPOOL_SYSTEMMEM)) {
            m_effectTextures[i].texture = nullptr;
        }
    }
    Rec("SetEffectProgram", {impl != nullptr ? static_cast<double>(impl->id) : 0.0}, D3D_OK);
}

// The texture is removed from the stage bindings and effect units before the backend destroys it,
// so no pointer to it remains.
void DeviceImpl::Forget(TextureImpl* texture) {
    for (TextureImpl*& bound : m_state.textures) {
        if (bound == texture) bound = nullptr;
    }
    for (GfxProgramTexture& unit : m_effectTextures) {
        if (unit.texture == texture) unit.texture = nullptr;
    }
    Erase(&m_textures, texture);
    m_backend->TextureDestroyed(texture);
}

// Unbinding the stream also zeroes its offset and stride, matching SetStreamSource with a null
// buffer.
void DeviceImpl::Forget(VertexBufferImpl* buffer) {
    if (m_state.stream == buffer) {
        m_state.stream = nullptr;
        m_state.streamOffset = 0;
        m_state.streamStride = 0;
    }
    Erase(&m_buffers, buffer);
    m_backend->BufferDestroyed(buffer);
}

void DeviceImpl::Forget(DeclarationImpl* declaration) {
    if (m_state.declaration == declaration) m_state.declaration = nullptr;
    Erase(&m_declarations, declaration);
}

void DeviceImpl::Forget(ProgramImpl* program) {
    Erase(&m_programs, program);
    m_backend->ProgramDestroyed(program);
}

} // namespace plat
