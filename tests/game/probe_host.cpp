/*
 * Each override of the probe host records its call as a text line in m_arrCalls, then either
 * passes on to CHostState or returns the scripted answer set in the public fields. Most calls are
 * also written to the engine log through Record, but Update, RenderFrame and OnMouseMove are only
 * stored. StartupInit records the screen size and the work area, starts the base, and returns
 * m_blStartupResult.
 */
#include "probe_host.h"

#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "game/host/main_window.h"
#include "platform/win/win_user.h"

#include <algorithm>

void CProbeHost::Record(const std::string& call) {
    m_arrCalls.push_back(call);
    DI20::WriteLog(u"probe: %s", DI20::Utf8ToUtf16(call).c_str());
}

// Counts exact matches only, so "OnActivate 1" and "OnActivate 0" are counted apart.
int CProbeHost::Count(const std::string& call) const {
    return static_cast<int>(std::count(m_arrCalls.begin(), m_arrCalls.end(), call));
}

bool CProbeHost::StartupInit(HINSTANCE instance, HWND window) {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The line reads like "StartupInit 1920x1080 work 1920x1040", which is the form the process
    // tests search the log for.
    Record("StartupInit " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " work " + std::to_string(area.right - area.left) +
           "x" + std::to_string(area.bottom - area.top));
    CHostState::StartupInit(instance, window);
    return m_blStartupResult;
}

bool CProbeHost::OnGameStart() {
    Record("OnGameStart");
    return CHostState::OnGameStart();
}

void CProbeHost::OnGameExit() {
    Record("OnGameExit");
    CHostState::OnGameExit();
}

// Records the call only, without calling the base clean-up.
void CProbeHost::ExitCleanUp() {
    Record("ExitCleanUp");
}

int32_t CProbeHost::Update(float step) {
    (void)step;
    m_arrCalls.push_back("Update"); // not logged: a process test's loop updates all the time
    // The test's hook runs inside each update, after the call has been recorded.
    if (m_onUpdate) m_onUpdate();
    return 0;
}

void CProbeHost::RenderFrame() {
    m_arrCalls.push_back("RenderFrame");
}

void CProbeHost::OnActivate(bool active) {
    Record(active ? "OnActivate 1" : "OnActivate 0");
    CHostState::OnActivate(active);
}

bool CProbeHost::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    (void)repeat, (void)flags;
    Record("OnKeyDown " + std::to_string(key));
    // The scripted answer decides whether the key counts as taken.
    return m_blKeyTaken;
}

bool CProbeHost::OnChar(char16_t ch, uint32_t repeat, uint32_t flags) {
    (void)repeat, (void)flags;
    Record("OnChar " + std::to_string(static_cast<int>(ch)));
    return true;
}

bool CProbeHost::OnMouseMove(int32_t x, int32_t y, uint32_t buttons) {
    (void)buttons;
    m_arrCalls.push_back("OnMouseMove " + std::to_string(x) + " " + std::to_string(y));
    return true;
}

bool CProbeHost::OnLButtonDown(int32_t x, int32_t y, uint32_t buttons) {
    Record("OnLButtonDown " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons));
    return false;
}

void CProbeHost::ToggleFullScreen() {
    Record("ToggleFullScreen");
    // By default the toggle pumps messages, so calls that arrive during a mode switch are recorded
    // while the toggle is still running.
    if (m_blPumpInToggle) PumpMessages();
}

bool CProbeHost::RequestLevelExit() {
    Record("RequestLevelExit");
    return m_blRequestLevelExitResult;
}
