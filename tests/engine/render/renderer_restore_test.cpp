// Present, the frame counter, Update and the lost-device restore.
#include "tests/engine/render/fault_device.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/utf_convert.h"
#include "engine/render/img_font_r.h"
#include "platform/gfx/dx_texts.h"
#include "platform/win/messages.h"
#include "platform/win/wait_clock.h"
#include "tests/fixtures/render/renderer_probe.h"

#include <algorithm>

namespace rendertest {
namespace {

using DI20::CGERenderer;

std::string Name(HRESULT hr) {
    return DI20::Utf16ToUtf8(DXGetErrorString(hr));
}

// Builds an expected log line from a prefix and either the description or the name of the HRESULT.
std::string HrLine(const char* prefix, HRESULT hr, bool description) {
    return prefix + DI20::Utf16ToUtf8(description ? DXGetErrorDescription(hr) : DXGetErrorString(hr));
}

using RendererRestore = CRenderTest;

// Reduces the timeline to the steps of a device reset, named.
std::vector<std::string> ResetSteps(const std::vector<std::string>& timeline,
                                    const std::vector<double>& decls, double buffer) {
    // Release entries read "Release(<id>, 0)"; the id goes through long long so that it prints as
    // an integer, as in the timeline text.
    auto isRelease = [](const std::string& text, double id) {
        return text.rfind("Release(" + std::to_string(static_cast<long long>(id)) + ", 0)", 0) == 0;
    };
    std::vector<std::string> steps;
    for (const std::string& text : timeline) {
        // Host entries keep their text without the five-character "host:" prefix.
        if (text.rfind("host:OnFreeResources", 0) == 0 || text.rfind("host:OnRecreateResources", 0) == 0 ||
            text == "host:SetDefaultRenderStates") {
            steps.push_back(text.substr(5));
        } else if (text.rfind("Reset(", 0) == 0) {
            steps.push_back("Reset");
        } else if (text.rfind("CreateVertexBuffer(", 0) == 0) {
            steps.push_back("create buffer");
        } else if (text.rfind("CreateVertexDeclaration(", 0) == 0) {
            steps.push_back("create declaration");
        } else if (isRelease(text, buffer)) {
            steps.push_back("release buffer");
        } else if (std::any_of(decls.begin(), decls.end(), [&](double id) { return isRelease(text, id); })) {
            steps.push_back("release declaration");
        }
    }
    return steps;
}

TEST_P(RendererRestore, ALostDeviceIsResetAndOnlyPureResourcesAreRemade) {
    ASSERT_NE(Create(), nullptr);
    IDirect3DDevice9* device = m_pRenderer->PeekDevice();
    // A managed texture of the game survives the loss.
    IDirect3DTexture9* texture = nullptr;
    // A managed texture holding a known value at texel 5; reading the same value back after the
    // reset shows that managed data survived the loss.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[5] = 0x12345678u;
    texture->UnlockRect(0);

    // The declarations now alive are the five made last (each creation event makes them anew).
    std::vector<double> decls = CreatedIds("CreateVertexDeclaration");
    const std::vector<double> buffers = CreatedIds("CreateVertexBuffer");
    ASSERT_GE(decls.size(), 5u);
    decls.erase(decls.begin(), decls.end() - 5);
    ASSERT_EQ(buffers.size(), 1u);
    const size_t callsBefore = plat::GetGfxCalls().size();
    const size_t hostBefore = m_host.m_arrCalls.size();
    RestartLog();
    // timeGetTime runs on the manual test clock, which the renderer's waits advance.
    const DWORD clockBefore = timeGetTime();
    const int framesBefore = m_pRenderer->GetFrameCounter();

    // The device reports lost for two polls before the reset, as the 100 ms and the two sleeps
    // below show.
    plat::SimulateLost(2);
    EXPECT_EQ(m_pRenderer->Present(false), D3D_OK);
    // The frame is counted even though that present failed and a restore ran.
    EXPECT_EQ(m_pRenderer->GetFrameCounter(), framesBefore + 1);

    // Two polls while lost, 50 ms each, then the reset.
    EXPECT_EQ(timeGetTime() - clockBefore, 100u);
    EXPECT_EQ(plat::GetManualSleepCount(), 2u);
    const std::vector<std::string> expectedLines = {
        HrLine("CGERenderer::Present() ->> failed hr = ", D3DERR_DEVICELOST, false),
        HrLine("CGERenderer::Present() ->> failed hr = ", D3DERR_DEVICELOST, true) + "\n",
        "CGERenderer::Restore() started...",
        HrLine("CGERenderer::Restore() ->> hr = ", D3DERR_DEVICENOTRESET, false),
        HrLine("CGERenderer::Restore() ->> hr = ", D3DERR_DEVICENOTRESET, true),
        "CGERenderer::Restore() ->> CALL ResetDevice()\n",
        "CGERenderer::ResetDevice() started...",
        "CGERenderer::OnReleaseResources() ->> started...",
        "CGERenderer::OnReleaseResources() ->> n_res_type = nEDXRT_Pure",
        "CTextureManager::FreeUnusedManagedResources() STARTED:  TotalBytes = 0, InMemoryBytes = 0",
        "CTextureManager::FreeUnusedManagedResources() ENDED:  TotalBytes = 0, InMemoryBytes = 0",
        "CGERenderer::OnReleaseResources() ->> ended...\n",
        "CGERenderer::OnCreateResources() ->> started...",
        "CGERenderer::OnCreateResources() ->> n_res_type = nEDXRT_Pure",
        "CGERenderer::OnCreateResources() ->> ended...\n",
        "CGERenderer::ResetDevice() Successful...\n",
        HrLine("CGERenderer::Restore() ->> hr = ", D3D_OK, false),
        HrLine("CGERenderer::Restore() ->> hr = ", D3D_OK, true),
        "CGERenderer::Restore() sucessfull...",
    };
    EXPECT_EQ(LogLines(), expectedLines);

    // Worked sequence: free kind 17, release the five declarations and the buffer, reset, set
    // render states, make the buffer and five declarations again, then recreate kind 17; kind 16
    // is never touched.
    EXPECT_EQ(
        ResetSteps(Timeline(callsBefore), decls, buffers[0]),
        (std::vector<std::string>{"OnFreeResources(17)", "release declaration", "release declaration",
                                  "release declaration", "release declaration", "release declaration",
                                  "release buffer", "Reset", "SetDefaultRenderStates", "create buffer",
                                  "create declaration", "create declaration", "create declaration",
                                  "create declaration", "create declaration", "OnRecreateResources(17)"}));
    EXPECT_EQ(m_host.CallTexts(hostBefore),
              (std::vector<std::string>{"OnFreeResources(17)", "SetDefaultRenderStates",
                                        "OnRecreateResources(17)"}));
    EXPECT_EQ(m_pRenderer->GetVertexDeclCount(), 5u);
    // The restore depth is back to 0 once the restore has finished.
    EXPECT_EQ(m_pRenderer->GetRestoreCallDepth(), 0);

    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[5], 0x12345678u);
    texture->UnlockRect(0);
    texture->Release();
    EXPECT_EQ(m_pRenderer->Present(false), D3D_OK);
}

TEST_P(RendererRestore, ANestedRestoreIsRefusedAndEveryExitLowersTheDepth) {
    ASSERT_NE(Create(), nullptr);
    HRESULT nested = S_OK;
    // The host hook calls Restore from inside OnFreeResources, that is while the outer Restore is
    // resetting; that nested call must be refused.
    m_host.m_fnOnCall = [&](EHostCall call, int32_t) {
        if (call == EHostCall::OnFreeResources) nested = m_pRenderer->Restore();
    };
    RestartLog();
    plat::SimulateLost(0);
    EXPECT_EQ(m_pRenderer->Restore(), D3D_OK);
    EXPECT_EQ(nested, E_FAIL);
    // The refused nested call logs the depth line exactly once.
    EXPECT_EQ(LogCount("CGERenderer::Restore(),   m_nRestoreCallDepth = 1"), 1);
    m_host.m_fnOnCall = nullptr;

    // A fatal answer ends the restore with that answer; the next restore runs normally.
    for (HRESULT fatal :
         {D3DERR_NOTAVAILABLE, D3DERR_DEVICEREMOVED, D3DERR_DRIVERINTERNALERROR, D3DERR_OUTOFVIDEOMEMORY}) {
        SCOPED_TRACE(Name(fatal));
        RestartLog();
        // A fatal cooperative-level answer ends the restore at once and is returned unchanged.
        plat::SetCooperativeLevelResult(fatal);
        EXPECT_EQ(m_pRenderer->Restore(), fatal);
        EXPECT_TRUE(LogHas("CGERenderer::Restore() ->> failed..."));
        plat::SetCooperativeLevelResult(D3D_OK);
        EXPECT_EQ(m_pRenderer->Restore(), D3D_OK);
        // No depth line is logged, so the fatal exit lowered the depth again.
        EXPECT_EQ(LogFind("CGERenderer::Restore(),   m_nRestoreCallDepth = 1"), -1);
    }
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_NOTAVAILABLE), 0x8876086Au);
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_DEVICEREMOVED), 0x88760870u);

    // Without a device: a failure, and the next call is not blocked either.
    CGERenderer* bare = new CGERenderer;
    RestartLog();
    EXPECT_EQ(bare->Restore(), E_FAIL);
    EXPECT_EQ(bare->Restore(), E_FAIL);
    EXPECT_EQ(LogCount("CGERenderer::Restore() failed..."), 2);
    EXPECT_EQ(bare->GetRestoreCallDepth(), 0);
    bare->Release();
}

TEST_P(RendererRestore, AResetThatKeepsFailingIsGivenUpAfterAHundredWaits) {
    ASSERT_NE(Create(), nullptr);
    RestartLog();
    const DWORD clockBefore = timeGetTime();
    // 1000 queued failures exceed the limit, so only the hundred tries stop the loop.
    plat::FailNextReset(1000, D3DERR_DEVICELOST);
    plat::SimulateLost(0);
    EXPECT_EQ(m_pRenderer->Restore(), E_FAIL);
    EXPECT_EQ(LogCount("CGERenderer::ResetDevice() ->> failed...\n"), 100);
    EXPECT_TRUE(LogHas("CGERenderer::Restore() ->> giving up..."));
    // At least 5000 ms passed, a hundred waits of 50 ms each.
    EXPECT_GE(timeGetTime() - clockBefore, 5000u);
    EXPECT_EQ(m_pRenderer->GetRestoreCallDepth(), 0);

    // Once resets work again the device comes back.
    plat::FailNextReset(0, D3D_OK);
    EXPECT_EQ(m_pRenderer->Restore(), D3D_OK);
    EXPECT_EQ(m_pRenderer->GetVertexDeclCount(), 5u);
}

TEST_P(RendererRestore, AQuitDuringALossStaysQueuedAndTheDeviceIsReportedLost) {
    ASSERT_NE(Create(), nullptr);
    // A WM_QUIT posted before the loss makes Present give up and return device lost instead of
    // restoring.
    ASSERT_TRUE(PostMessageW(nullptr, WM_QUIT, 7, 0));
    plat::SimulateLost(2);
    EXPECT_EQ(m_pRenderer->Present(false), D3DERR_DEVICELOST);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // The quit message is still queued, with its wParam of 7, and it is the only message.
    EXPECT_EQ(plat::GetQueuedMessageCount(), 1u);
    EXPECT_EQ(m_pRenderer->GetRestoreCallDepth(), 0);

    // Other messages are taken and dispatched while waiting.
    plat::ClearMessageQueue();
    // A WM_CLOSE to the window is taken and dispatched during the wait, and the restore still
    // succeeds.
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_pRenderer->Restore(), D3D_OK);
    EXPECT_EQ(plat::GetQueuedMessageCount(), 0u);
}

TEST_P(RendererRestore, PresentCountsFramesAndRecoversByItsFailure) {
    CGERenderer* bare = new CGERenderer;
    // Without a device Present fails and counts no frame.
    EXPECT_EQ(bare->Present(true), E_FAIL);
    EXPECT_EQ(bare->GetFrameCounter(), 0);
    bare->Release();

    ASSERT_NE(Create(), nullptr);
    // The renderer's device is wrapped so that queued answers in m_presentResults replace the real
    // Present results.
    CFaultDevice* device = CFaultDevice::Wrap(DI20::SGERRendererProbe::Device(*m_pRenderer));
    struct Case {
        HRESULT presentAnswer;
        HRESULT expected;
        const char* expectedLine; // the recovery that ran, or null
    } cases[] = {
        {D3D_OK, D3D_OK, nullptr},
        {D3DERR_INVALIDCALL, D3D_OK, "CGERenderer::Restore() started..."},
        {D3DERR_DEVICELOST, D3D_OK, "CGERenderer::Restore() started..."},
        {D3DERR_DEVICENOTRESET, D3D_OK, "CGERenderer::ResetDevice() started..."},
        {E_OUTOFMEMORY, E_OUTOFMEMORY, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.presentAnswer));
        RestartLog();
        device->m_presentResults.push_back(c.presentAnswer);
        const int frames = m_pRenderer->GetFrameCounter();
        EXPECT_EQ(m_pRenderer->Present(false), c.expected);
        // The frame counter grows by one whatever the present answered.
        EXPECT_EQ(m_pRenderer->GetFrameCounter(), frames + 1);
        const std::vector<std::string> lines = LogLines();
        if (c.presentAnswer == D3D_OK) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], HrLine("CGERenderer::Present() ->> failed hr = ", c.presentAnswer, false));
        EXPECT_EQ(lines[1], HrLine("CGERenderer::Present() ->> failed hr = ", c.presentAnswer, true) + "\n");
        if (c.expectedLine != nullptr) {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[2], c.expectedLine);
        } else {
            EXPECT_EQ(lines.size(), 2u);
        }
    }
}

TEST_P(RendererRestore, UpdateAdvancesTimeAndTheVideoClips) {
    ASSERT_NE(Create(), nullptr);
    // The total time adds up every step, the time step keeps the last one, and each step is passed
    // on to the video hook.
    m_pRenderer->Update(0.25f);
    m_pRenderer->Update(0.5f);
    EXPECT_FLOAT_EQ(m_pRenderer->GetTotalTime(), 0.75f);
    EXPECT_FLOAT_EQ(m_pRenderer->GetTimeStep(), 0.5f);
    EXPECT_EQ(VideoHookRecord().arrUpdates, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(VideoHookRecord().nAcquire, 1);
    EXPECT_EQ(VideoHookRecord().nRelease, 0);

    // The user is dropped through the calls it was acquired with, even after the hook changed.
    DI20::SetRendererVideoHook(nullptr);
    m_pRenderer->Update(1.0f);
    m_pRenderer->Release();
    m_pRenderer = nullptr;
    EXPECT_EQ(VideoHookRecord().nRelease, 1);
    EXPECT_EQ(VideoHookRecord().arrUpdates.size(), 3u);
}

TEST_P(RendererRestore, TheFrameRateIsMeasuredOnlyWithASystemFont) {
    ASSERT_NE(Create(), nullptr);
    for (int i = 0; i < 150; ++i)
        m_pRenderer->Present(true);
    // 150 presents with the flag but without a font measure nothing.
    EXPECT_EQ(m_pRenderer->GetFps(), 0); // no font: nothing measured

    DI20::CGImgFontR* font = new DI20::CGImgFontR;
    // A null font is refused; an accepted font gains one reference held by the renderer.
    EXPECT_FALSE(m_pRenderer->SetSystemFont(nullptr));
    EXPECT_TRUE(m_pRenderer->SetSystemFont(font));
    EXPECT_EQ(font->GetRefCount(), 2);
    EXPECT_EQ(std::u16string(m_pRenderer->GetFpsText()), u"000");
    for (int i = 0; i < 100; ++i) {
        // 100 frames 20 ms apart take 2000 ms, which gives 100 / 2 = 50 frames per second and
        // resets the frame count to 0.
        plat::AdvanceManualClock(20);
        m_pRenderer->Present(true);
    }
    EXPECT_EQ(m_pRenderer->GetFps(), 50); // 100 frames in 2 s
    EXPECT_EQ(std::u16string(m_pRenderer->GetFpsText()), u"50");
    EXPECT_EQ(m_pRenderer->GetFpsFrames(), 0);

    // Without the flag frames are counted but not measured.
    for (int i = 0; i < 120; ++i)
        m_pRenderer->Present(false);
    // Presents without the flag are counted but leave the measured rate as it was.
    EXPECT_EQ(m_pRenderer->GetFpsFrames(), 120);
    EXPECT_EQ(m_pRenderer->GetFps(), 50);

    // Clearing the font releases it.
    m_pRenderer->SetSystemFont(nullptr);
    // Clearing the font gives back the renderer's reference, and the test then releases its own.
    EXPECT_EQ(font->GetRefCount(), 1);
    font->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererRestore, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
