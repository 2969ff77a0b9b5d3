// The Direct3D-9-shaped drawing device: the object, the device, textures, surfaces, vertex buffers
// and declarations, with the calls the engine makes. One device core keeps Direct3D 9's state
// model (states with their defaults, resources with a CPU copy, locks, loss and reset rules); an
// OpenGL 3.3 backend draws it and a null backend records and draws nothing (gfx_hooks.h chooses).
//
// Every object is reference counted: AddRef and Release answer the new count, and the object is
// destroyed when it reaches 0. Resources hold a reference to their device. Binding a resource to
// the device (SetTexture, SetStreamSource, SetVertexDeclaration) holds none; destroying a bound
// resource unbinds it.
//
// Extras of this layer (not in the interface the engine was written for) live in namespace plat or
// are device methods after the "Extras" line.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/d3d9_types.h"

class IDirect3DDevice9;
class IDirect3DSurface9;

// Shaders exist only as null: the engine sets no shader of its own through the device.
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class IDirect3DVertexDeclaration9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Copies the elements, D3DDECL_END included, when `elements` is not null; `count` gets their number.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;

protected:
    virtual ~IDirect3DVertexDeclaration9() = default;
};

class IDirect3DResource9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The device with a reference added for the caller.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    virtual ~IDirect3DResource9() = default;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // offset 0 and size 0 lock the whole buffer; size 0 alone locks from offset to the end. A range
    // outside the buffer is refused. D3DLOCK_DISCARD leaves the previous contents undefined.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The level as a surface, with a reference for the caller; the surface keeps the texture alive.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // Flags 0 or D3DLOCK_READONLY (others are accepted and ignored). A null rect locks the level.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    // Accepted and without effect: the device tracks changed texels itself.
    virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

namespace plat {

enum class GfxBackendKind {
    Default, // ZARVO_GFX=gl|null, else GL
    GL,
    Null,
};

// The states the Set calls change that are plain values (no resources): the device holds them
// and a saved state block holds a copy.
struct GfxValueStates {
    DWORD renderStates[kD3DRenderStateCount];
    DWORD stageStates[kD3DMaxStages][kD3DStageStateCount];
    DWORD samplerStates[kD3DMaxSamplers][kD3DSamplerStateCount];
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    float clipPlanes[6][4];
    D3DVIEWPORT9 viewport;
};

// Everything the Set calls change, as the effect layer saves it at Begin and restores at End.
// Resources are kept by object id: one destroyed in between comes back unbound.
struct GfxStateBlock : GfxValueStates {
    uint32_t textureIds[kD3DMaxStages];
    uint32_t declarationId;
    DWORD fvf;
    uint32_t streamId;
    UINT streamOffset;
    UINT streamStride;
};

// Sampling of one texture unit of a program draw, in the device's sampler-state values.
struct GfxSampler {
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    D3DCOLOR borderColor = 0;
};

struct GfxProgramTexture {
    IDirect3DBaseTexture9* texture = nullptr; // null samples white
    GfxSampler sampler;
};

constexpr int kGfxProgramTextureUnits = 3;

// A GLSL program of the effect layer. The device puts its prelude before both sources:
//   vertex:   "#version 330 core", inputs zvPosition (location 0, vec3), zvColor (1, vec4 rgba from
//             the ARGB word), zvTexCoord0 (2, vec2), zvTexCoord1 (3, vec2), zvNormal (4, vec3), and
//             `void ZarvoEmit(vec4 clipPosition)`: the one vertex epilogue every program ends with
//             (user clip plane 0 taken in clip space, Direct3D's integer pixel centres, clip z in
//             0..w); the position given is what a Direct3D vertex shader would output.
//   fragment: "#version 330 core" and `uniform sampler2D zvTexture0, zvTexture1, zvTexture2`.
// Uniform values are kept by the program and sent when it draws.
class GfxProgram {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // -1 when the program has no such uniform (the null device answers a location for any name).
    virtual int GetUniformLocation(const char* name) = 0;
    virtual void SetInt(int location, int value) = 0;
    virtual void SetFloat(int location, float value) = 0;
    virtual void SetVector(int location, const float value[4]) = 0;
    virtual void SetVectorArray(int location, const float* values, int count) = 0;
    // The matrix as stored (row vectors); GLSL code multiplies it as `m * p`.
    virtual void SetMatrix(int location, const D3DMATRIX& value) = 0;

protected:
    virtual ~GfxProgram() = default;
};

} // namespace plat

class IDirect3DDevice9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // D3D_OK, D3DERR_DEVICELOST while the device cannot be reset yet, D3DERR_DEVICENOTRESET when
    // it can (and after a failed Reset).
    virtual HRESULT TestCooperativeLevel() = 0;
    // Refused (D3DERR_INVALIDCALL, nothing changed) while a default-pool resource or a loss
    // participant not told of the loss is alive. Zero back-buffer sizes take the window's client
    // size and are written back into `params`. A good Reset sets every state to its default.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                            const void* dirtyRegion) = 0;
    // Limited to the viewport (and to `rects` when given); depth is cleared whatever
    // D3DRS_ZWRITEENABLE says.
    virtual HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT EvictManagedResources() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // Plane 0 only, taken in clip space by every draw (fixed function included).
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;

    // A system-memory texture cannot be bound (D3DERR_INVALIDCALL and a log line).
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) = 0;
    // Inside BeginScene/EndScene only; a draw that would read past its buffer is refused.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;

    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) = 0;
    // Formats D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8 and D3DFMT_A8; levels 0 make the whole chain.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
    // A system-memory source into a default-pool destination of the same format: each level's
    // overlap is copied.
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) = 0;

    // The hardware cursor: an A8R8G8B8 surface and its hot spot; shown through the platform's
    // cursor arbiter. The position is only recorded.
    virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) = 0;
    virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
    // Answers the previous visibility.
    virtual BOOL ShowCursor(BOOL show) = 0;

    // ---- Extras ----
    virtual plat::GfxBackendKind GetBackendKind() = 0;
    virtual void GetBackBufferSize(UINT* width, UINT* height) = 0;
    // The back buffer as ARGB words, rows top-down; a null rect reads all of it. The back buffer
    // keeps its contents after Present. The null device answers D3DERR_NOTAVAILABLE.
    virtual HRESULT ReadBackBuffer(const RECT* rect, std::vector<uint32_t>* argb) = 0;
    virtual void CaptureState(plat::GfxStateBlock* state) = 0;
    virtual void ApplyState(const plat::GfxStateBlock& state) = 0;
    // Builds a program from the two bodies (see plat::GfxProgram); compile and link errors go to
    // `errors` and answer E_FAIL.
    virtual HRESULT CreateProgram(const char* vertexBody, const char* fragmentBody,
                                  plat::GfxProgram** program, std::string* errors) = 0;
    // Draws with `program` instead of the fixed-function stage: the current stream, vertex layout,
    // viewport, depth, blend, cull, fill and clip-plane states apply; the three texture units
    // carry their own sampling. The same refusals as DrawPrimitive.
    virtual HRESULT
    DrawPrimitiveWithProgram(plat::GfxProgram* program,
                             const plat::GfxProgramTexture textures[plat::kGfxProgramTextureUnits],
                             D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Objects that keep device objects of their own (effects) take part in the loss rules: Reset is
    // refused while one that is registered has not been told of the loss.
    virtual int RegisterLossParticipant() = 0;
    virtual void SetParticipantLost(int participant, bool toldOfLoss) = 0;
    virtual void UnregisterLossParticipant(int participant) = 0;
    // Forget what the backend believes is set in GL (after GL calls made outside the device).
    virtual void InvalidateBackendState() = 0;
    // The effect layer's program: while one is set, DrawPrimitive draws with it and these three
    // texture units instead of the fixed-function stage (null goes back to the fixed function).
    // The device holds a reference to the program while it is set.
    virtual void SetEffectProgram(plat::GfxProgram* program,
                                  const plat::GfxProgramTexture textures[plat::kGfxProgramTextureUnits]) {
        (void)program;
        (void)textures;
    }

protected:
    virtual ~IDirect3DDevice9() = default;
};

class IDirect3D9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // Display modes exist in D3DFMT_X8R8G8B8 only: every other format counts 0 modes.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                     D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
    // The HAL device type on a live window, with software or hardware vertex processing.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;

protected:
    virtual ~IDirect3D9() = default;
};

// The object for `sdkVersion` D3D_SDK_VERSION (null for any other), on the backend that gfx_hooks.h
// chose. Null when the GL backend cannot start SDL video.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
