// A device that passes every call on to a real one, except that Present can be made to answer
// chosen results (drivers answer codes the device layer never simulates). Put in place of the
// renderer's device with Wrap; it then owns the reference the renderer held.
#pragma once

#include "platform/gfx/d3d9.h"
#include "platform/gfx/device_ptr.h"

#include <deque>

namespace rendertest {

// Wraps a real IDirect3DDevice9 and forwards every call to it unchanged, except Present, which
// first answers from a queue of scripted results and counts each call. Wrap swaps it into a device
// slot: the slot's reference on the real device moves into the wrapper, and the slot then holds
// the wrapper, so the renderer talks to the wrapper as if it were the device. The wrapper keeps
// its own reference count and holds exactly one reference on the real device, given back when its
// own count reaches zero. Tests call Wrap before driving the renderer, then fill m_presentResults
// and read m_nPresentCalls through the returned pointer.
class CFaultDevice final : public IDirect3DDevice9 {
public:
    // Takes over the caller's reference to `inner`.
    explicit CFaultDevice(IDirect3DDevice9* inner) : m_inner(inner) {}

    // Replaces the device the slot holds with a new fault device over it.
    static CFaultDevice* Wrap(plat::TDevicePtr<IDirect3DDevice9>& slot) {
        // The reference the slot held passes to the wrapper (see the constructor), which gives it
        // back only when the wrapper's own count reaches zero.
        CFaultDevice* device = new CFaultDevice(slot.Detach());
        // From here on the renderer's calls reach the wrapper. The returned pointer is not an
        // extra counted reference, so it stays valid only while the slot or another holder keeps
        // the wrapper alive.
        slot.Reset(device);
        return device;
    }

    // The next Presents answer these, in order, without presenting.
    std::deque<HRESULT> m_presentResults;
    // Counts every Present, including those answered from the queue, so a test can check how many
    // frames the renderer tried to show whatever the answers were.
    int m_nPresentCalls = 0;

    // Counts only the wrapper's own references and never touches the real device's count, so
    // AddRef/Release pairs on the wrapper cannot keep the real device alive or free it early.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The result is taken before delete this, so the return does not read a freed member. For
        // example, a wrapper holding one reference returns 0 from Release after it is already
        // gone.
        const ULONG left = --m_refs;
        if (left == 0) {
            // Gives back the single reference adopted in the constructor. This happens once, at
            // the step to zero.
            m_inner->Release();
            delete this;
        }
        return left;
    }
    // Forwarded unchanged, so a scripted lost-device answer from Present is not mirrored here: the
    // real device reports its own state, and Reset reaches it for real.
    HRESULT TestCooperativeLevel() override { return m_inner->TestCooperativeLevel(); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return m_inner->Reset(params); }
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override {
        ++m_nPresentCalls;
        // While results are queued, each Present pops the front and returns it without reaching
        // the real device. For example, with {D3DERR_DEVICELOST, D3D_OK} queued, the first two
        // calls return those codes and present nothing, and the third presents for real.
        if (!m_presentResults.empty()) {
            const HRESULT hr = m_presentResults.front();
            m_presentResults.pop_front();
            return hr;
        }
        // Once the queue is empty, the real device presents with the caller's arguments untouched.
        return m_inner->Present(sourceRect, destRect, destWindow, dirtyRegion);
    }
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override {
        return m_inner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT BeginScene() override { return m_inner->BeginScene(); }
    HRESULT EndScene() override { return m_inner->EndScene(); }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return m_inner->SetViewport(viewport); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return m_inner->GetViewport(viewport); }
    HRESULT EvictManagedResources() override { return m_inner->EvictManagedResources(); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return m_inner->GetDeviceCaps(caps); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        return m_inner->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return m_inner->GetRenderState(state, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        return m_inner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        return m_inner->GetTextureStageState(stage, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        return m_inner->SetSamplerState(sampler, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        return m_inner->GetSamplerState(sampler, type, value);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        return m_inner->SetTransform(state, matrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        return m_inner->GetTransform(state, matrix);
    }
    HRESULT SetClipPlane(DWORD index, const float* plane) override {
        return m_inner->SetClipPlane(index, plane);
    }
    HRESULT GetClipPlane(DWORD index, float* plane) override { return m_inner->GetClipPlane(index, plane); }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
        return m_inner->SetTexture(stage, texture);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
        return m_inner->GetTexture(stage, texture);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override {
        return m_inner->SetVertexShader(shader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return m_inner->SetPixelShader(shader); }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override {
        return m_inner->CreateVertexDeclaration(elements, declaration);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        return m_inner->SetVertexDeclaration(declaration);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override {
        return m_inner->GetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override { return m_inner->SetFVF(fvf); }
    HRESULT GetFVF(DWORD* fvf) override { return m_inner->GetFVF(fvf); }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
        return m_inner->SetStreamSource(stream, buffer, offset, stride);
    }
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override {
        return m_inner->GetStreamSource(stream, buffer, offset, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
        return m_inner->DrawPrimitive(type, startVertex, primitiveCount);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override {
        return m_inner->CreateVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override {
        return m_inner->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override {
        return m_inner->UpdateTexture(source, destination);
    }
    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) override {
        return m_inner->SetCursorProperties(hotSpotX, hotSpotY, image);
    }
    void SetCursorPosition(int x, int y, DWORD flags) override { m_inner->SetCursorPosition(x, y, flags); }
    BOOL ShowCursor(BOOL show) override { return m_inner->ShowCursor(show); }
    // Reports the real device's backend, so code that branches on Null or GL behaves as it would
    // unwrapped.
    plat::GfxBackendKind GetBackendKind() override { return m_inner->GetBackendKind(); }
    void GetBackBufferSize(UINT* width, UINT* height) override { m_inner->GetBackBufferSize(width, height); }
    // Pixels come from the real device, whatever Present answered.
    HRESULT ReadBackBuffer(const RECT* rect, std::vector<uint32_t>* argb) override {
        return m_inner->ReadBackBuffer(rect, argb);
    }
    void CaptureState(plat::GfxStateBlock* state) override { m_inner->CaptureState(state); }
    void ApplyState(const plat::GfxStateBlock& state) override { m_inner->ApplyState(state); }
    HRESULT CreateProgram(const char* vertexBody, const char* fragmentBody, plat::GfxProgram** program,
                          std::string* errors) override {
        return m_inner->CreateProgram(vertexBody, fragmentBody, program, errors);
    }
    HRESULT DrawPrimitiveWithProgram(plat::GfxProgram* program,
                                     const plat::GfxProgramTexture textures[plat::kGfxProgramTextureUnits],
                                     D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
        return m_inner->DrawPrimitiveWithProgram(program, textures, type, startVertex, primitiveCount);
    }
    // The loss-participant bookkeeping lives wholly in the real device; the wrapper keeps no copy,
    // so the ids handed out are the real device's.
    int RegisterLossParticipant() override { return m_inner->RegisterLossParticipant(); }
    void SetParticipantLost(int participant, bool toldOfLoss) override {
        m_inner->SetParticipantLost(participant, toldOfLoss);
    }
    void UnregisterLossParticipant(int participant) override {
        m_inner->UnregisterLossParticipant(participant);
    }
    void InvalidateBackendState() override { m_inner->InvalidateBackendState(); }
    void SetEffectProgram(plat::GfxProgram* program,
                          const plat::GfxProgramTexture textures[plat::kGfxProgramTextureUnits]) override {
        m_inner->SetEffectProgram(program, textures);
    }

private:
    // Private, so only Release can destroy a wrapper, and every wrapper must be made with new, as
    // Wrap does.
    ~CFaultDevice() override = default;
    // Holds the one reference adopted at construction, given back in Release.
    IDirect3DDevice9* m_inner;
    // Starts at 1 for the reference the creator holds, which Wrap hands to the slot.
    ULONG m_refs = 1;
};

} // namespace rendertest
