// What every renderer suite shares: a test host that plays the game's render callback, a fixture
// that gives each test a fresh folder, log, window, display and device layer, and helpers to read
// the log back and to see device calls and host callbacks in one order.
//
// CTestRenderHost implements IGERenderCallback as the game host does: FillDisplaySettings fills
// the game's values (windowed client 1366 x 768, minimum 1024 x 768, maximum 1366 x 768, fit on,
// back buffer 21, depth 71, texture format 21, pool 1, two buffers, vertex-shader minimum
// 0xFFFE0200, windowed from the setting when the screen is larger than 1024 x 768), and
// SetDefaultRenderStates sets the game's states, the view translation and the orthographic
// y-down projection. Every callback is recorded with its resource kind and its place among the
// device calls; the shader and data folders are folders of the test.
//
// CRenderTest is parameterised over the device backends (null and GL): logic tests run on both,
// pixel tests on GL. Each test gets a 1920 x 1080 display (work area 1920 x 1040, modes 1024 x 768,
// 1280 x 1024, 1366 x 768, 1920 x 1080), a manual clock, an empty message queue, recording of
// device calls, a recording video hook and the engine log "render.log" in its folder.
#pragma once

#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rendertest {

using plat::GfxBackendKind;

enum class EHostCall {
    EnterShaderFolder,
    EnterDataFolder,
    OnFreeResources,
    OnRecreateResources,
    SetDefaultRenderStates,
    FillDisplaySettings,
    GetCursorResourceID,
    OverrideClientSize,
};

struct SHostCall {
    EHostCall eCall;
    int32_t nResType;     // the resource kind of OnFreeResources / OnRecreateResources, else 0
    size_t nGfxCallIndex; // device calls recorded before this callback
};

// "OnFreeResources(17)", "SetDefaultRenderStates", ...
std::string HostCallText(const SHostCall& call);

class CTestRenderHost : public DI20::IGERenderCallback {
public:
    CTestRenderHost() = default;
    virtual ~CTestRenderHost() = default;

    bool EnterShaderFolder(bool blWindowed) override;
    bool EnterDataFolder() override;
    void OnFreeResources(DI20::CGERenderer* pRenderer, int32_t nResType) override;
    void OnRecreateResources(DI20::CGERenderer* pRenderer, int32_t nResType) override;
    void SetDefaultRenderStates(DI20::CGERenderer* pRenderer) override;
    void FillDisplaySettings(DI20::CGERenderer* pRenderer, DI20::CGERDisplaySettings* pSettings) override;
    int32_t GetCursorResourceID(const char16_t* szCursorName, const char16_t* szFileName) override;
    bool OverrideClientSize(int32_t* pnWidth, int32_t* pnHeight) override;

    // The game's settings ("WindowedScreenMode", "CustomMouseCursor").
    bool m_blWindowedSetting = true;
    bool m_blCustomCursorSetting = false;
    // OverrideClientSize answers these when set.
    bool m_blOverrideClientSize = false;
    int32_t m_nOverrideWidth = 800;
    int32_t m_nOverrideHeight = 600;
    // Runs after FillDisplaySettings filled the record (a test's own choices).
    std::function<void(DI20::CGERDisplaySettings&)> m_fnAdjustSettings;
    // Absolute paths; EnterShaderFolder enters "full_hd" below the shader folder in full screen.
    std::string m_strShaderFolder;
    std::string m_strDataFolder;

    // Runs after each callback was recorded (a test's own reaction, such as a nested call).
    std::function<void(EHostCall eCall, int32_t nResType)> m_fnOnCall;

    std::vector<SHostCall> m_arrCalls;
    int CountCalls(EHostCall eCall, int32_t nResType = -1) const;
    // The texts of the calls from index `from` on.
    std::vector<std::string> CallTexts(size_t from = 0) const;

private:
    void Record(EHostCall eCall, int32_t nResType);
};

// The recording stand-in of the video manager's hook.
struct SVideoHookRecord {
    int nAcquire = 0;
    int nRelease = 0;
    std::vector<float> arrUpdates;
};
SVideoHookRecord& VideoHookRecord();
// Installs the recording hook (the record emptied).
void InstallRecordingVideoHook();

// The window of a backend: the suite's one GL window, or a new headless record (destroyed by the
// fixture).
HWND SharedGlWindow();

class CRenderTest : public ::testing::TestWithParam<GfxBackendKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 1920 x 1080 display unless a test asks for another: screen, work area (40 pixels less in
    // height) and the adapter's modes (the desktop mode first).
    void SetDisplay(int width, int height);
    // GERender_CreateGERenderer with the host and the test's window; the fixture releases it.
    DI20::CGERenderer* Create();
    bool IsGl() const { return GetParam() == GfxBackendKind::GL; }

    // Starts the log file afresh.
    void RestartLog();
    // The engine log so far: one entry per line, indentation removed, a line's own "\n" kept.
    std::vector<std::string> LogLines() const;
    bool LogHas(const std::string& line) const;
    int LogCount(const std::string& line) const;
    // Index of the first line equal to `line` at or after `from`; -1 when absent.
    int LogFind(const std::string& line, int from = 0) const;
    // The device layer's own log lines.
    std::vector<std::string> m_arrGfxLog;

    // Device calls and host callbacks in the order they happened, from device call `from` on:
    // device calls as their recorder text, callbacks as "host:" + HostCallText.
    std::vector<std::string> Timeline(size_t from = 0) const;
    // The ids of the objects made by CreateVertexDeclaration / CreateVertexBuffer so far.
    std::vector<double> CreatedIds(const std::string& call) const;

    CTestRenderHost m_host;
    HWND m_hWnd = nullptr;
    DI20::CGERenderer* m_pRenderer = nullptr;
    std::string m_strRoot;

private:
    HWND m_hHeadless = nullptr;
    std::string m_strSavedFolder;
};

std::string BackendName(const testing::TestParamInfo<GfxBackendKind>& info);

} // namespace rendertest
