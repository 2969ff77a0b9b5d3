// The entry's tests: a fresh user folder under $TMPDIR (XDG_DATA_HOME and HOME inside), the probe
// host made through the real class registration and window creation, a manual counter for the
// frame timer and the manual clock for Sleep.
#pragma once

#include "engine/core/engine_log.h"
#include "engine/core/frame_timer.h"
#include "game/host/main_window.h"
#include "platform/files/paths.h"
#include "platform/win/wait_clock.h"
#include "probe_host.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each variable's prior value is saved before it is overwritten, with nullopt for an unset
        // one, so TearDown can put back exactly what was there, including unsetting a variable the
        // test created.
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        m_folder = plat::GetCurrentFolder();
        m_root = m_temp.Make("game");
        ASSERT_FALSE(m_root.empty());
        // Both variables point inside the fresh temporary root, so user data and the home folder
        // resolve only there.
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("HOME", m_root.c_str(), 1);

        // The manual clock and counter source are installed before InitFrameTimer and
        // RestartFrameTimer, so the timer starts from the test's counter, not from a real clock.
        plat::SetManualClock(true, 0);
        SetFrameCounterSource(&EntryTest::Counter, this);
        DI20::InitFrameTimer();
        DI20::GetFrameTimer().m_dMinInterval = 0.001;
        RestartFrameTimer();
        // The window is created through the host factory and class registration; the probe calls
        // made during creation are then cleared, so each test sees only the calls it causes.
        SetGameHostFactory([]() -> IGameHost* { return new CProbeHost; });
        RegisterMainWndClass(nullptr);
        ASSERT_TRUE(CreateMainWnd(nullptr, SW_SHOW));
        g_hAccelTable = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
        plat::ClearMessageQueue();
        Probe().m_arrCalls.clear();
    }

    // Undoes SetUp roughly in reverse: window record and host first, then the log and sinks, the
    // counter and clock, queued messages, the environment, the current folder, and finally the
    // temporary folder.
    void TearDown() override {
        plat::DestroyWindowRecord(g_hMainWnd);
        g_hMainWnd = nullptr;
        delete g_pGameHost;
        g_pGameHost = nullptr;
        DI20::ShutdownLog();
        plat::SetWindowLogSink(nullptr, nullptr);
        plat::SetCursorLogSink(nullptr, nullptr);
        SetFrameCounterSource(nullptr, nullptr);
        plat::SetManualClock(false, 0);
        plat::ClearMessageQueue();
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        plat::SetCurrentFolder(m_folder.c_str());
        m_temp.Remove();
    }

    // Every read of the counter first adds m_autoStep. With a step of 0 time stands still between
    // Advance calls; a nonzero step makes each read move time on by itself.
    static int64_t Counter(void* user) {
        EntryTest* self = static_cast<EntryTest*>(user);
        self->m_counter += self->m_autoStep;
        return self->m_counter;
    }
    // One second is 1e9 counts, so Advance(0.05) adds 50,000,000.
    void Advance(double seconds) { m_counter += std::llround(seconds * 1e9); }
    CProbeHost& Probe() { return *static_cast<CProbeHost*>(g_pGameHost); }

    // One second in Advance's scale, so the counter starts above zero.
    int64_t m_counter = 1000000000;
    int64_t m_autoStep = 0; // counts added at every read
    testsupport::CTempFolder m_temp;
    std::string m_root;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
    std::string m_folder;
};
