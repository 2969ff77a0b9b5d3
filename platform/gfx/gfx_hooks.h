// Process-wide settings of the drawing layer: the backend, the log sink, the call recorder and the
// hooks through which tests make the device fail the way real drivers do. Every hook stays until
// it is changed or ResetGfxHooks runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"

namespace plat {

// The backend of the next Direct3DCreate9. Default reads ZARVO_GFX ("gl" or "null"), else GL.
void SetGfxBackend(GfxBackendKind kind);
GfxBackendKind GetGfxBackend();

// Where the layer's log lines go (one line per call, without a line end). Null restores the
// default, standard error.
using GfxLogSink = void (*)(void* user, const char* line);
void SetGfxLogSink(GfxLogSink sink, void* user);

// The call recorder: while on, every call of the object, the device and its resources that
// creates, changes, draws, locks or presents is appended in order (queries are not).
struct GfxCall {
    std::string name;         // the method's name, "DrawPrimitive"
    std::vector<double> args; // its arguments as numbers (objects by their ids, 0 for null)
    HRESULT result = S_OK;
    // "DrawPrimitive(5, 0, 2) = 0x00000000"
    std::string Text() const;
};
void SetGfxRecording(bool on);
bool IsGfxRecording();
const std::vector<GfxCall>& GetGfxCalls();
void ClearGfxCalls();

// The device becomes lost: Present answers D3DERR_DEVICELOST, TestCooperativeLevel answers
// D3DERR_DEVICELOST `lostAnswers` times and then D3DERR_DEVICENOTRESET until a Reset succeeds.
// Acts on every live device; draws do nothing while lost.
void SimulateLost(int lostAnswers);
// The next `count` Resets that pass the resource check fail with `hr` and leave the device
// waiting for a reset.
void FailNextReset(int count, HRESULT hr);
// The n-th next vertex-buffer Lock fails with D3DERR_INVALIDCALL (0: none fails).
void FailNextLock(int n);
// While not D3D_OK, TestCooperativeLevel answers `hr` instead of its own answer.
void SetCooperativeLevelResult(HRESULT hr);
// CreateDevice fails (D3DERR_NOTAVAILABLE) when the vertex-processing flag asked for is in `flags`.
void FailCreateDevice(DWORD flags);
// The vertex-shader version that the caps report (0xFFFE0300 by default).
void SetCaps(DWORD vertexShaderVersion);
// CheckDeviceFormat and CheckDepthStencilMatch refuse this depth format (several may be rejected;
// D3DFMT_UNKNOWN clears the list).
void RejectDepthFormat(D3DFORMAT format);
// The adapter's desktop mode and mode list instead of SDL's (or the null backend's own).
void SetDisplayModes(const D3DDISPLAYMODE& desktop, const D3DDISPLAYMODE* modes, UINT count);
// The GL device draws the fixed-function stage through a program made for the combination of
// stage-0 operations and arguments in use (built on first use, kept with the window's context). Off:
// through the general program, which reads the combination from uniforms. On by default.
void SetFixedProgramsSpecialised(bool on);
// The next `count` builds of such programs fail as a driver's compile error would.
void FailFixedProgramBuilds(int count);
// Counts since the process started: specialised programs built and failed, fixed-function draws
// through a specialised and through the general program, and builds of the general program.
struct GfxFixedProgramCounts {
    uint64_t built = 0;
    uint64_t failed = 0;
    uint64_t specialisedDraws = 0;
    uint64_t generalDraws = 0;
    uint64_t generalBuilds = 0; // one per context, at the first draw that needs it
};
GfxFixedProgramCounts GetFixedProgramCounts();
// Every hook back to its default (the backend choice and the log sink stay).
void ResetGfxHooks();

// The answer of D3DXGetDriverLevel.
constexpr int kGfxDriverLevel = 900;

} // namespace plat
