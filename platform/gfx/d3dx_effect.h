// D3DX effects. Compiled effect files cannot run here, so D3DXCreateEffect picks one of the
// built-in GLSL programs by the file's stem (its name without folders and extension, ASCII
// case-insensitive): "text_render", "one_tex_common", "one_tex_adv", "one_tex_adv_waves",
// "two_tex_mask_blend", "noise_lighting" and "spot_light". The file's bytes are ignored; an
// unknown stem gives the error text "no built-in effect for <name>" and D3DXERR_INVALIDDATA.
//
// Every built-in has one technique ("RenderScene", the mask blend's "RenderScene_norm") of one
// pass. Begin with flags 0 saves the whole device state, BeginPass sets the pass's states through
// the device's own setters and binds the program for the draws that follow, End restores the
// saved state. A texture parameter left null reads (0, 0, 0, 1) in the programs.
//
// Effects take part in the device's loss rules: Reset is refused while an effect lives that has
// not been told of the loss with OnLostDevice (OnResetDevice undoes that).
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/d3dx9.h"

using D3DXHANDLE = const char*;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};
class ID3DXInclude;
class ID3DXEffectPool;

struct D3DXTECHNIQUE_DESC {
    const char* Name;
    UINT Passes;
    UINT Annotations;
};

constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;

class ID3DXBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

class ID3DXEffect {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // Null when the effect has no such parameter.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    // A parameter of another type or an unknown handle: D3DERR_INVALIDCALL.
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DMATRIX* value) = 0;
    // Holds a reference to the texture until it is replaced (null allowed).
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetInt(D3DXHANDLE parameter, INT* value) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* value) = 0;

    // Starting after `technique` (null: from the start); *next is null when none validates.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;

    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;

protected:
    virtual ~ID3DXEffect() = default;
};

// `fileName` (added to the usual arguments) names the effect file the bytes came from; its stem
// picks the built-in program. Program build errors come back in `errors` with E_FAIL.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors, const char16_t* fileName);

namespace plat {

// Test hook: effects of this stem (ASCII case-insensitive) find no valid technique and fail
// ValidateTechnique. Null or "" clears the hook.
void FailValidation(const char* stem);

// (ResetGfxHooks clears it too.)

// What an effect was given, one line per call, for tests: "SetInt(g_dwZEnable, 1)",
// "SetFloat(g_fTime, 10)", "SetVector(g_vForcedRGBA, 1, 0.5, 1, 1)", "SetMatrix(g_mtrxWVP)",
// "SetTexture(g_texDiffuse, <0 or 1>)", "Begin", "BeginPass(0)", "EndPass", "End", "OnLostDevice",
// "OnResetDevice".
const std::vector<std::string>& GetEffectCalls(ID3DXEffect* effect);
void ClearEffectCalls(ID3DXEffect* effect);

} // namespace plat
