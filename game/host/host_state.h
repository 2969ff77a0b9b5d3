// The plain state every game host keeps for the entry: the flags, the clocks and the folders, with
// the calls that change nothing answered as "not handled". The game host and the test hosts
// build on it.
#pragma once

#include "game/host/game_host_api.h"

#include <string>

class CHostState : public IGameHost {
public:
    // Fixes the folders: the program folder (the program file's folder), its "Common/data/",
    // "Common/audio/" and "Common/csh/", and the user folder (made when missing).
    CHostState();

    bool IsActive() const override { return m_blActive; }
    bool IsRunning() const override { return m_blRunning; }
    bool IsQuitRequested() const override { return m_blQuitRequested; }
    void SetQuitRequested(bool requested) override { m_blQuitRequested = requested; }
    bool IsQuitting() const override { return m_blQuitting; }
    bool IsBusy() const override { return m_blBusy; }
    bool IsLevelLoading() const override { return m_blLevelLoading; }
    bool IsLevelSaving() const override { return m_blLevelSaving; }
    bool HasLevel() const override { return m_blHasLevel; }
    bool IsLevelExitRequested() const override { return m_blLevelExitRequested; }
    void SetLevelExitRequested(bool requested) override { m_blLevelExitRequested = requested; }

    double GetTotalPlayTime() const override { return m_dTotalPlayTime; }
    void SetTotalPlayTime(double seconds) override { m_dTotalPlayTime = seconds; }
    double GetAutosaveCountdown() const override { return m_dAutosaveCountdown; }
    void SetAutosaveCountdown(double seconds) override { m_dAutosaveCountdown = seconds; }
    double GetCloseRequestTime() const override { return m_dCloseRequestTime; }
    void SetCloseRequestTime(double seconds) override { m_dCloseRequestTime = seconds; }

    const char16_t* GetProgramFolder() const override { return m_strProgramFolder.c_str(); }
    const char16_t* GetShaderFolder() const override { return m_strShaderFolder.c_str(); }
    const char16_t* GetDataFolder() const override { return m_strDataFolder.c_str(); }
    const char16_t* GetAudioFolder() const override { return m_strAudioFolder.c_str(); }
    const char16_t* GetUserFolder() const override { return m_strUserFolder.c_str(); }
    bool EnterDataFolder() override;

    bool StartupInit(HINSTANCE instance, HWND window) override;
    bool OnGameStart() override;
    void OnGameExit() override;
    void ExitCleanUp() override {}
    int32_t Update(float) override { return 0; }
    void RenderFrame() override {}
    // Stores the flag and restarts the frame timer, so that inactive time is not one long step.
    void OnActivate(bool active) override;
    bool ApplyRendererCursor() override { return false; }
    void SetDefaultCursor() override {}
    bool GetMinMaxInfo(MINMAXINFO*) override { return false; }
    void RecordMousePosition(int32_t, int32_t) override {}
    void MarkMouseOutside() override {}
    bool OnKeyDown(uint32_t, uint32_t, uint32_t) override { return false; }
    bool OnChar(char16_t, uint32_t, uint32_t) override { return false; }
    bool OnMouseMove(int32_t, int32_t, uint32_t) override { return false; }
    bool OnLButtonDown(int32_t, int32_t, uint32_t) override { return false; }
    bool OnLButtonUp(int32_t, int32_t, uint32_t) override { return false; }
    bool OnRButtonDown(int32_t, int32_t, uint32_t) override { return false; }
    bool OnRButtonUp(int32_t, int32_t, uint32_t) override { return false; }
    void ToggleFullScreen() override {}
    bool RequestLevelExit() override { return false; }

protected:
    bool m_blActive = false;
    bool m_blRunning = false;
    bool m_blQuitRequested = false;
    bool m_blQuitting = false;
    bool m_blBusy = false;
    bool m_blLevelLoading = false;
    bool m_blLevelSaving = false;
    bool m_blHasLevel = false;
    bool m_blLevelExitRequested = false;
    double m_dTotalPlayTime = 0.0;
    double m_dAutosaveCountdown = 180.0;
    double m_dCloseRequestTime = 0.0;
    HWND m_hWnd = nullptr;
    std::u16string m_strProgramFolder;
    std::u16string m_strShaderFolder;
    std::u16string m_strDataFolder;
    std::u16string m_strAudioFolder;
    std::u16string m_strUserFolder;
};
