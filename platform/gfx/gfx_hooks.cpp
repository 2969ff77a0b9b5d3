/*
 * Keeps the drawing layer's process-wide state: the chosen backend, the log sink, the call
 * recorder, the live-device list, the object-id counter and the hook settings that tests use to
 * make devices fail. The recorder, device list, hooks and program counts live in function-local
 * statics, created on their first use. The setters only store values, clamping negative counts to
 * 0, and the device code reads them back through Hooks() and FixedProgramCounts(). ResetGfxHooks
 * restores DefaultHooks; the backend choice and the log sink are left as set.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/d3dx_effect.h"
#include "platform/gfx/device_impl.h"
#include "platform/gfx/dx_texts.h"
#include "platform/gfx/gfx_internal.h"

namespace plat {
namespace {

GfxBackendKind g_backend = GfxBackendKind::Default;
GfxLogSink g_sink = nullptr;
void* g_sinkUser = nullptr;
bool g_recording = false;
uint32_t g_nextId = 1;

std::vector<GfxCall>& Calls() {
    static std::vector<GfxCall> calls;
    return calls;
}

// Value-initialises every field first, so the fields not named here, such as the mode and
// rejected-depth arrays, start zeroed; specialised fixed programs are the only setting on by
// default.
HookState DefaultHooks() {
    HookState hooks{};
    hooks.failResetCount = 0;
    hooks.failResetResult = D3D_OK;
    hooks.failLockIn = 0;
    hooks.cooperativeResult = D3D_OK;
    hooks.failCreateFlags = 0;
    hooks.vertexShaderVersion = 0xFFFE0300u;
    hooks.rejectedDepthCount = 0;
    hooks.haveModes = false;
    hooks.modeCount = 0;
    hooks.specialiseFixed = true;
    hooks.failFixedBuilds = 0;
    return hooks;
}

} // namespace

// The live devices, for hooks that act on all of them.
std::vector<DeviceImpl*>& LiveDevices() {
    static std::vector<DeviceImpl*> devices;
    return devices;
}

void SetGfxBackend(GfxBackendKind kind) {
    g_backend = kind;
}

GfxBackendKind GetGfxBackend() {
    // An explicit choice overrides the environment; with none, only the exact value "null" selects
    // the null backend, and anything else, including an unset variable, gives GL.
    if (g_backend != GfxBackendKind::Default) return g_backend;
    const char* env = std::getenv("ZARVO_GFX");
    if (env != nullptr && std::strcmp(env, "null") == 0) return GfxBackendKind::Null;
    return GfxBackendKind::GL;
}

void SetGfxLogSink(GfxLogSink sink, void* user) {
    g_sink = sink;
    g_sinkUser = user;
}

void GfxLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Lines longer than 1023 characters are cut short; vsnprintf always terminates the buffer.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (g_sink != nullptr) {
        g_sink(g_sinkUser, line);
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
}

std::string GfxCall::Text() const {
    std::string text = name + "(";
    char number[64];
    for (size_t i = 0; i < args.size(); ++i) {
        const double value = args[i];
        // Whole finite values under 1e15 print as integers, so ids and counts read "5" rather than
        // "5.00000"; the bound keeps the cast inside long long's range. Other values go through
        // %g, for example 0.5 as "0.5" and 1e20 as "1e+20".
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value));
        } else {
            std::snprintf(number, sizeof(number), "%g", value);
        }
        if (i > 0) text += ", ";
        text += number;
    }
    std::snprintf(number, sizeof(number), ") = 0x%08X", static_cast<unsigned>(result));
    text += number;
    return text;
}

void SetGfxRecording(bool on) {
    g_recording = on;
}

bool IsGfxRecording() {
    return g_recording;
}

bool RecordingOn() {
    return g_recording;
}

void RecordCall(const char* name, std::initializer_list<double> args, HRESULT result) {
    GfxCall call;
    call.name = name;
    call.args.assign(args.begin(), args.end());
    call.result = result;
    // Appends with no limit, so a long recording grows memory until ClearGfxCalls.
    Calls().push_back(std::move(call));
}

const std::vector<GfxCall>& GetGfxCalls() {
    return Calls();
}

void ClearGfxCalls() {
    Calls().clear();
    // Also asks the vector to give back its capacity, so a cleared recording does not keep its
    // peak memory.
    Calls().shrink_to_fit();
}

HookState& Hooks() {
    static HookState hooks = DefaultHooks();
    return hooks;
}

uint32_t NextObjectId() {
    // Ids start at 1 and only go up, leaving 0 free for the recorder's null objects.
    return g_nextId++;
}

void SimulateLost(int lostAnswers) {
    for (DeviceImpl* device : LiveDevices())
        device->MakeLost(lostAnswers < 0 ? 0 : lostAnswers);
}

void FailNextReset(int count, HRESULT hr) {
    Hooks().failResetCount = count < 0 ? 0 : count;
    Hooks().failResetResult = hr;
}

void FailNextLock(int n) {
    Hooks().failLockIn = n < 0 ? 0 : n;
}

void SetCooperativeLevelResult(HRESULT hr) {
    Hooks().cooperativeResult = hr;
}

void FailCreateDevice(DWORD flags) {
    Hooks().failCreateFlags = flags;
}

void SetCaps(DWORD vertexShaderVersion) {
    Hooks().vertexShaderVersion = vertexShaderVersion;
}

void RejectDepthFormat(D3DFORMAT format) {
    HookState& hooks = Hooks();
    if (format == D3DFMT_UNKNOWN) {
        hooks.rejectedDepthCount = 0;
        return;
    }
    // The list has a fixed capacity; formats beyond it are dropped without any signal.
    if (hooks.rejectedDepthCount <
        static_cast<int>(sizeof(hooks.rejectedDepth) / sizeof(hooks.rejectedDepth[0]))) {
        hooks.rejectedDepth[hooks.rejectedDepthCount++] = format;
    }
}

void SetDisplayModes(const D3DDISPLAYMODE& desktop, const D3DDISPLAYMODE* modes, UINT count) {
    HookState& hooks = Hooks();
    const UINT capacity = sizeof(hooks.modes) / sizeof(hooks.modes[0]);
    // Marks the list as set even when modes is null or count is 0, which gives an empty mode list
    // rather than the default one.
    hooks.haveModes = true;
    hooks.desktop = desktop;
    hooks.modeCount = 0;
    // Copies at most the array's capacity; any further modes are ignored.
    for (UINT i = 0; modes != nullptr && i < count && i < capacity; ++i)
        hooks.modes[hooks.modeCount++] = modes[i];
}

void SetFixedProgramsSpecialised(bool on) {
    Hooks().specialiseFixed = on;
}

void FailFixedProgramBuilds(int count) {
    Hooks().failFixedBuilds = count < 0 ? 0 : count;
}

GfxFixedProgramCounts& FixedProgramCounts() {
    static GfxFixedProgramCounts counts;
    return counts;
}

GfxFixedProgramCounts GetFixedProgramCounts() {
    // Returns a copy, so the caller gets a snapshot that later draws do not change.
    return FixedProgramCounts();
}

void ResetGfxHooks() {
    Hooks() = DefaultHooks();
    FailValidation(nullptr);
}

} // namespace plat
