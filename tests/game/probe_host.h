// A game host for the entry's tests: it keeps the entry's state, records every call it gets as a
// line (also written to the log, for tests that watch a process), and answers as scripted.
#pragma once

#include "game/host/host_state.h"

#include <functional>
#include <string>
#include <vector>

class CProbeHost : public CHostState {
public:
    // Scripted answers and behaviour.
    bool m_blStartupResult = true;
    bool m_blRequestLevelExitResult = true;
    bool m_blKeyTaken = true;
    bool m_blPumpInToggle = true;     // the toggle pumps messages, as a mode switch does
    std::function<void()> m_onUpdate; // runs inside Update (a modal count or fade going down)

    std::vector<std::string> m_arrCalls;

    // Test access to the flags.
    void SetActive(bool v) { m_blActive = v; }
    void SetRunning(bool v) { m_blRunning = v; }
    void SetQuitting(bool v) { m_blQuitting = v; }
    void SetBusy(bool v) { m_blBusy = v; }
    void SetLevelLoading(bool v) { m_blLevelLoading = v; }
    void SetLevelSaving(bool v) { m_blLevelSaving = v; }
    void SetHasLevel(bool v) { m_blHasLevel = v; }
    int Count(const std::string& call) const;

    bool StartupInit(HINSTANCE instance, HWND window) override;
    bool OnGameStart() override;
    void OnGameExit() override;
    void ExitCleanUp() override;
    int32_t Update(float step) override;
    void RenderFrame() override;
    void OnActivate(bool active) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool OnChar(char16_t ch, uint32_t repeat, uint32_t flags) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    void ToggleFullScreen() override;
    bool RequestLevelExit() override;

private:
    void Record(const std::string& call);
};
