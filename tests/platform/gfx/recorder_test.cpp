// The null device records a frame's calls in order and needs neither SDL video nor GL.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/win/window.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// One frame the engine's way on a null device over a headless window; answers the call names.
std::vector<std::string> RecordOneFrame() {
    // Recording is switched on before Direct3DCreate9, so creating the interface is itself the
    // first logged call.
    plat::SetGfxBackend(GfxBackendKind::Null);
    plat::ClearGfxCalls();
    plat::SetGfxRecording(true);
    // The window is 64 by 32, the same size as the present parameters.
    HWND window = plat::CreateHeadlessWindow(64, 32);
    std::vector<std::string> names;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // On failure the names stay empty, which can never match the list the test expects.
    if (d3d == nullptr) return names;
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    IDirect3DDevice9* device = nullptr;
    // If device creation fails, the whole frame is skipped and the log ends with only the
    // interface's Release.
    if (SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                    &device))) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // A 131072-byte dynamic write-only buffer, so the DISCARD lock below is a valid use of it.
        device->CreateVertexBuffer(131072, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                   nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        void* data = nullptr;
        // 96 bytes is four vertices at the 24-byte stride set below, which is what a two-triangle
        // strip needs.
        buffer->Lock(0, 96, &data, D3DLOCK_DISCARD);
        std::memset(data, 0, 96);
        buffer->Unlock();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetTexture(0, nullptr);
        device->SetFVF(0x142);
        device->SetStreamSource(0, buffer, 0, 24);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Release runs in the order buffer, device, interface, giving the three trailing "Release"
        // entries.
        buffer->Release();
        device->Release();
    }
    d3d->Release();
    plat::DestroyWindowRecord(window);
    // Names are copied only after recording stops. The log itself stays filled, so the test can
    // still read each call's Text.
    plat::SetGfxRecording(false);
    for (const plat::GfxCall& call : plat::GetGfxCalls())
        names.push_back(call.name);
    return names;
}

TEST(GfxRecorder, TheNullDeviceRecordsAFramesCallsInOrder) {
    const std::vector<std::string> names = RecordOneFrame();
    const std::vector<std::string> expected = {"Direct3DCreate9",
                                               "CreateDevice",
                                               "CreateVertexBuffer",
                                               "Clear",
                                               "BeginScene",
                                               "VertexBuffer::Lock",
                                               "VertexBuffer::Unlock",
                                               "SetRenderState",
                                               "SetTexture",
                                               "SetFVF",
                                               "SetStreamSource",
                                               "DrawPrimitive",
                                               "EndScene",
                                               "Present",
                                               "Release",
                                               "Release",
                                               "Release"};
    EXPECT_EQ(names, expected);
    // The log outlives RecordOneFrame, because only ClearGfxCalls empties it. Indices count from
    // Direct3DCreate9 at 0, so SetRenderState is entry 7 and DrawPrimitive is entry 11.
    const std::vector<plat::GfxCall>& calls = plat::GetGfxCalls();
    // This guard makes reading index 11 below a stop-the-test failure, not an out-of-range read.
    ASSERT_GE(calls.size(), 12u);
    // Text shows the name, the arguments as decimal numbers, and the result as eight hex digits.
    EXPECT_EQ(calls[11].Text(), "DrawPrimitive(5, 0, 2) = 0x00000000");
    EXPECT_EQ(calls[7].Text(), "SetRenderState(7, 0) = 0x00000000");
    // Resetting the log and the backend keeps later tests from seeing this test's state.
    plat::ClearGfxCalls();
    plat::SetGfxBackend(GfxBackendKind::Default);
}

TEST(GfxRecorder, TheNullDeviceNeedsNoSdlVideo) {
    // A fresh process, so that no other test has started SDL video.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::vector<std::string> names = RecordOneFrame();
            const bool drew = std::find(names.begin(), names.end(), "DrawPrimitive") != names.end();
            std::exit(drew && SDL_WasInit(SDL_INIT_VIDEO) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace gfxtest
