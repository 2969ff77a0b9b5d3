// The device core and the Direct3D object (inside the drawing layer).
#pragma once

#include <utility>

#include "platform/gfx/gfx_internal.h"

// Only a pointer to the cursor is stored (m_cursor), so a forward declaration is enough and SDL's
// header is not needed here.
struct SDL_Cursor;

namespace plat {

// The adapter object that Direct3DCreate9 hands out. One count, refs, covers both the caller's
// references (AddRef/Release) and the devices' references (HoldInternal/DropInternal). Whichever
// call brings it to zero deletes the object, and the destructor then gives back SDL video if
// ownsVideo is set.
class Direct3D9Impl final : public IDirect3D9 {
public:
    explicit Direct3D9Impl(GfxBackendKind kind);
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    // References the devices hold on their object: counted, not recorded.
    void HoldInternal() { ++refs; }
    // Same decrement as Release, but it leaves no Rec entry. It deletes the object when the count
    // reaches zero, so nothing may touch the object after that call.
    void DropInternal();

    // Zeroes the whole structure before setting the supported limits, so every capability not
    // written there reads as absent. GetDeviceCaps answers with it.
    void FillCaps(D3DCAPS9* caps) const;
    // The desktop mode and the list (hooks, else SDL, else the null backend's own).
    void Modes(D3DDISPLAYMODE* desktop, std::vector<D3DDISPLAYMODE>* modes) const;

    // Chosen once at construction. It decides which backend CreateDevice builds, where Modes takes
    // its list from and which identifier text GetAdapterIdentifier reports.
    GfxBackendKind kind;
    // Taken from NextObjectId at construction and written into Rec entries, so the records can
    // tell objects apart.
    uint32_t id;
    // Starts at 1 for the reference Direct3DCreate9 returns to its caller.
    ULONG refs = 1;
    // Set only after AcquireVideo succeeds for the GL backend. The destructor calls ReleaseVideo
    // only when it is set, so a failed acquire is never released.
    bool ownsVideo = false;

private:
    // Private, so the object can only be destroyed through its reference count, never by a direct
    // delete or by going out of scope on the stack.
    ~Direct3D9Impl() override;
};

// One rendering device. CreateDevice constructs it with its backend and window and then calls
// Open; if Open fails, the device is destroyed through Release. Resources it creates are tracked
// in the raw-pointer lists below and leave them through Forget.
class DeviceImpl final : public IDirect3DDevice9 {
public:
    // Takes ownership of the backend. The parent is kept only as a plain pointer in m_parent.
    DeviceImpl(Direct3D9Impl* parent, std::unique_ptr<Backend> backend, HWND window);
    // Opens the backend for the parameters (sizes written back). Part of creation.
    HRESULT Open(D3DPRESENT_PARAMETERS* params);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;

    GfxBackendKind GetBackendKind() override;
    void GetBackBufferSize(UINT* width, UINT* height) override;
    HRESULT ReadBackBuffer(const RECT* rect, std::vector<uint32_t>* argb) override;
    void CaptureState(GfxStateBlock* state) override;
    void ApplyState(const GfxStateBlock& state) override;
    HRESULT CreateProgram(const char* vertexBody, const char* fragmentBody, GfxProgram** program,
                          std::string* errors) override;
    HRESULT DrawPrimitiveWithProgram(GfxProgram* program,
                                     const GfxProgramTexture textures[kGfxProgramTextureUnits],
                                     D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    // The int returned here is what SetParticipantLost and UnregisterLossParticipant take as
    // participant.
    int RegisterLossParticipant() override;
    void SetParticipantLost(int participant, bool toldOfLoss) override;
    void UnregisterLossParticipant(int participant) override;
    void InvalidateBackendState() override;
    void SetEffectProgram(GfxProgram* program,
                          const GfxProgramTexture textures[kGfxProgramTextureUnits]) override;

    // Resource bookkeeping (called by the resources).
    void Forget(TextureImpl* texture);
    void Forget(VertexBufferImpl* buffer);
    void Forget(DeclarationImpl* declaration);
    void Forget(ProgramImpl* program);
    void MakeLost(int lostAnswers);

    // Borrowed: m_backend keeps ownership, so the pointer is valid only while this device exists.
    Backend* backend() { return m_backend.get(); }
    // References the resources hold on their device: counted, not recorded.
    void HoldInternal() { ++m_refs; }
    void DropInternal();
    // The id CreateDevice writes into its record for a successful creation; a failed creation
    // records 0 instead.
    uint32_t Id() const { return m_id; }

private:
    enum class Loss {
        None,
        Lost,     // cannot be reset yet
        NotReset, // can be reset
    };

    ~DeviceImpl() override;
    // Shared check for the draw calls. On success it hands back the vertex layout to use and the
    // vertex count through the two out-parameters.
    HRESULT CheckDraw(const char* call, D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount,
                      const VertexLayout** layout, UINT* vertexCount);
    HRESULT ApplyParameters(D3DPRESENT_PARAMETERS* params);
    void ReleaseCursor();

    // Plain pointer with no ownership expressed; the parent's own reference count decides how long
    // it lives.
    Direct3D9Impl* m_parent;
    std::unique_ptr<Backend> m_backend;
    HWND m_window;
    uint32_t m_id;
    // Starts at 1 for the reference CreateDevice hands to its caller, or the one dropped through
    // Release when Open fails.
    ULONG m_refs = 1;
    D3DPRESENT_PARAMETERS m_params{};
    UINT m_backBufferWidth = 0;
    UINT m_backBufferHeight = 0;
    DeviceState m_state{};
    VertexLayout m_fvfLayout;
    bool m_inScene = false;
    Loss m_loss = Loss::None;
    int m_lostAnswers = 0;
    // Raw, non-owning pointers; entries leave through the matching Forget overload.
    std::vector<TextureImpl*> m_textures;
    std::vector<VertexBufferImpl*> m_buffers;
    std::vector<DeclarationImpl*> m_declarations;
    std::vector<ProgramImpl*> m_programs;
    // One entry per loss participant: its int id paired with a flag.
    std::vector<std::pair<int, bool>> m_participants;
    ProgramImpl* m_effectProgram = nullptr; // held with a reference while set
    GfxProgramTexture m_effectTextures[kGfxProgramTextureUnits]{};
    int m_nextParticipant = 1;
    // Null until a cursor is held; m_cursorSet and m_cursorShown both start false.
    SDL_Cursor* m_cursor = nullptr;
    bool m_cursorSet = false;
    bool m_cursorShown = false;
};

} // namespace plat
