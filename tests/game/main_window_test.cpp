/*
 * Drives the entry's main loop, window procedure and modal and fade loops against a probe host
 * that records each call it gets as a string. The fixture runs a manual clock: Advance moves it,
 * and m_autoStep adds a step on every read. RunLoopPass does one pass, which either updates and
 * draws, only updates, or sleeps once, depending on the probe's active, running and quitting
 * flags. WM_CLOSE, WM_QUIT and the input messages go through MainWndProc or the message pumps.
 * Cases that destroy the main window call TearDown and SetUp to get a fresh one before going on.
 */
#include "entry_fixture.h"

#include "platform/win/win_user.h"

#include <vector>

namespace {

using Calls = std::vector<std::string>;

// 0.5 ms is not enough for a step: TakeElapsedTime answers false, leaves step as it was and keeps
// the last counter. After another 1 ms it hands out all 1.5 ms and moves the counter to the
// current reading.
TEST_F(EntryTest, TakeElapsedTimeTakesAStepOnlyAfterTheMinimum) {
    const int64_t last = DI20::GetFrameTimer().m_nLastStepCounter;
    float step = -1.0f;
    Advance(0.0005);
    EXPECT_FALSE(TakeElapsedTime(step));
    EXPECT_EQ(step, -1.0f);
    EXPECT_EQ(DI20::GetFrameTimer().m_nLastStepCounter, last);
    Advance(0.001);
    EXPECT_TRUE(TakeElapsedTime(step));
    EXPECT_NEAR(step, 0.0015f, 1e-7);
    EXPECT_EQ(DI20::GetFrameTimer().m_nLastStepCounter, m_counter);
}

// Inactive or not running: one sleep and no calls. Active and running: Update then RenderFrame,
// with no sleep. Quitting while inactive: Update only, with no draw and no sleep. Play time and
// the autosave countdown both move by 0.002 in every case.
TEST_F(EntryTest, LoopPassUpdatesDrawsOrSleepsByTheWindowState) {
    struct Case {
        bool active, running, quitting;
        Calls calls;
        uint32_t sleeps;
    };
    const Case cases[] = {
        {false, true, false, {}, 1},
        {true, false, false, {}, 1},
        {true, true, false, {"Update", "RenderFrame"}, 0},
        {false, true, true, {"Update"}, 0},
    };
    for (const Case& c : cases) {
        Probe().SetActive(c.active);
        Probe().SetRunning(c.running);
        Probe().SetQuitting(c.quitting);
        Probe().m_arrCalls.clear();
        Probe().SetTotalPlayTime(10.0);
        Probe().SetAutosaveCountdown(180.0);
        plat::SetManualClock(true, 0);
        Advance(0.002);
        RunLoopPass();
        EXPECT_EQ(Probe().m_arrCalls, c.calls) << c.active << c.running << c.quitting;
        EXPECT_EQ(plat::GetManualSleepCount(), c.sleeps);
        EXPECT_NEAR(Probe().GetTotalPlayTime(), 10.002, 1e-7) << "the clocks run in every state";
        EXPECT_NEAR(Probe().GetAutosaveCountdown(), 179.998, 1e-7);
    }
    // No step due while active: the pass neither updates nor sleeps.
    Probe().SetActive(true);
    Probe().SetQuitting(false);
    Probe().m_arrCalls.clear();
    plat::SetManualClock(true, 0);
    RunLoopPass();
    EXPECT_TRUE(Probe().m_arrCalls.empty());
    EXPECT_EQ(plat::GetManualSleepCount(), 0u);
}

// From 32768 s, 1000 passes of 1 ms must still add 1 s within 1e-6. Large totals must not swallow
// small steps.
TEST_F(EntryTest, PlayTimeKeepsGrowingPastNineHours) {
    Probe().SetTotalPlayTime(32768.0);
    for (int i = 0; i < 1000; ++i) {
        Advance(0.001);
        RunLoopPass();
    }
    EXPECT_NEAR(Probe().GetTotalPlayTime() - 32768.0, 1.0, 1e-6);
}

// One value answers both interfaces, so the same object can be used as the modal count or the fade
// state.
struct Counted : IModalLoopWindow, IFadeLoopEffect {
    int32_t value = 0;
    int32_t GetModalCount() const override { return value; }
    int32_t GetFadeState() const override { return value; }
};

TEST_F(EntryTest, ModalLoopRunsUntilItsCountDropsAndAQuitEndsEveryLoop) {
    m_autoStep = 600000; // a step every second read
    Probe().SetActive(true);
    Probe().SetRunning(true);
    Counted screen;
    screen.value = 1;
    int updates = 0;
    // The third update sets the count to zero, so the modal loop runs exactly three updates. A
    // null window returns 0 at once without asking to quit.
    Probe().m_onUpdate = [&]() {
        if (++updates == 3) screen.value = 0;
    };
    EXPECT_EQ(RunModalLoop(&screen), 0);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(RunModalLoop(nullptr), 0);
    EXPECT_FALSE(Probe().IsQuitRequested());

    screen.value = 1;
    Probe().m_onUpdate = []() {};
    // A quit posted while the screen is still counted ends the loop. The quit is marked as
    // requested and its code 5 becomes the exit code.
    PostQuitMessage(5);
    RunModalLoop(&screen);
    EXPECT_TRUE(Probe().IsQuitRequested());
    EXPECT_EQ(GetExitCode(), 5);
    EXPECT_EQ(screen.value, 1) << "the screen is still open; the quit ended its loop";
}

TEST_F(EntryTest, FadeLoopRunsUntilFinishedAndRestartsTheTimerOnlyWhenAsked) {
    m_autoStep = 600000;
    Probe().SetActive(true);
    Probe().SetRunning(true);
    Counted fade;
    // The fade state rises by one each update, and the loop stops at 2. With restart false the
    // frame timer's counter is left alone. With true it moves to the current reading.
    Probe().m_onUpdate = [&]() { ++fade.value; };
    RunFadeLoop(&fade, true);
    EXPECT_EQ(fade.value, 2);
    EXPECT_EQ(DI20::GetFrameTimer().m_nLastStepCounter, m_counter) << "restarted after the loop";

    m_autoStep = 0;
    const int64_t last = DI20::GetFrameTimer().m_nLastStepCounter;
    Advance(1.0);
    RunFadeLoop(&fade, false);
    EXPECT_EQ(DI20::GetFrameTimer().m_nLastStepCounter, last);
    RunFadeLoop(&fade, true);
    EXPECT_EQ(DI20::GetFrameTimer().m_nLastStepCounter, m_counter);
}

TEST_F(EntryTest, CloseFollowsTheLevelState) {
    struct Case {
        const char* what;
        bool level, saving, busy, exitWorks;
        int requests;      // RequestLevelExit calls after two closes
        bool windowClosed; // after the closes
    };
    // One close on a level asks for the level exit, and the second close does not ask again. Only
    // a failed exit gets asked twice. Saving keeps the window open without asking, and busy closes
    // it even with a level loaded.
    const Case cases[] = {
        {"no level", false, false, false, true, 0, true},
        {"saving", false, true, false, true, 0, false},
        {"level saving", true, true, false, true, 0, false},
        {"level", true, false, false, true, 1, false},
        {"level released (busy)", true, false, true, true, 0, true},
        {"level exit fails", true, false, false, false, 2, false},
    };
    for (const Case& c : cases) {
        // A case that destroyed the window is followed by a fresh fixture, so every case starts
        // with a live window.
        if (!IsWindow(g_hMainWnd)) {
            TearDown();
            SetUp();
        }
        Probe().SetHasLevel(c.level);
        Probe().SetLevelSaving(c.saving);
        Probe().SetBusy(c.busy);
        Probe().SetLevelExitRequested(false);
        Probe().m_blRequestLevelExitResult = c.exitWorks;
        Probe().m_arrCalls.clear();
        Advance(2.5);
        MainWndProc(g_hMainWnd, WM_CLOSE, 0, 0);
        // Every close stamps the close request with the current clock, whatever happens after it.
        EXPECT_DOUBLE_EQ(Probe().GetCloseRequestTime(), GetTimeSeconds()) << c.what;
        if (IsWindow(g_hMainWnd)) MainWndProc(g_hMainWnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(Probe().Count("RequestLevelExit"), c.requests) << c.what;
        EXPECT_EQ(!IsWindow(g_hMainWnd), c.windowClosed) << c.what;
        EXPECT_EQ(Probe().IsLevelExitRequested(), c.level && !c.saving && !c.busy && c.exitWorks) << c.what;
        if (c.windowClosed) { // the destroyed window's quit ends the main loop with code 0
            while (!Probe().IsQuitRequested())
                RunLoopPass();
            EXPECT_EQ(GetExitCode(), 0) << c.what;
        }
    }
}

TEST_F(EntryTest, EveryQuitTakenHasAStampedCloseRequest) {
    struct Case {
        const char* what;
        bool closeFirst; // the window's close stamped the request before the quit came
    };
    for (const Case& c : {Case{"a quit alone", false}, Case{"a quit after a close", true}}) {
        if (!IsWindow(g_hMainWnd)) {
            TearDown();
            SetUp();
        }
        Probe().SetCloseRequestTime(0.0);
        Probe().SetQuitRequested(false);
        Advance(3.0);
        if (c.closeFirst) MainWndProc(g_hMainWnd, WM_CLOSE, 0, 0);
        const double asked = GetTimeSeconds();
        Advance(1.5);
        PostQuitMessage(0);
        while (!Probe().IsQuitRequested())
            RunLoopPass();
        // A quit with no earlier close is stamped when the loop takes it, 1.5 s after asked. An
        // earlier close keeps its own stamp.
        EXPECT_DOUBLE_EQ(Probe().GetCloseRequestTime(), c.closeFirst ? asked : asked + 1.5) << c.what;
    }
}

TEST_F(EntryTest, AltEnterTogglesOnceAndNeverDuringLoadSaveOrBusy) {
    // Repeat count 1 with bit 29 set, which marks the key as pressed with ALT held.
    const LPARAM altEnter = 1 | (LPARAM{1} << 29);
    for (int i = 0; i < 2; ++i)
        PostMessageW(g_hMainWnd, WM_SYSKEYDOWN, VK_RETURN, altEnter);
    PumpMessages();
    EXPECT_EQ(Probe().Count("ToggleFullScreen"), 1) << "the second arrived inside the toggle";
    PostMessageW(g_hMainWnd, WM_SYSKEYDOWN, VK_RETURN, altEnter);
    PumpMessages();
    EXPECT_EQ(Probe().Count("ToggleFullScreen"), 2);

    // One pass each with loading, saving or busy set. None of them may toggle.
    for (int state = 0; state < 3; ++state) {
        Probe().SetLevelLoading(state == 0);
        Probe().SetLevelSaving(state == 1);
        Probe().SetBusy(state == 2);
        PostMessageW(g_hMainWnd, WM_SYSKEYDOWN, VK_RETURN, altEnter);
        PumpMessages();
        EXPECT_EQ(Probe().Count("ToggleFullScreen"), 2) << state;
    }
}

TEST_F(EntryTest, InputReachesTheHostOnlyWhileNotBusy) {
    const auto send = [] {
        MainWndProc(g_hMainWnd, WM_KEYDOWN, 'A', 1);
        MainWndProc(g_hMainWnd, WM_CHAR, 0xE9, 1);
        // wParam MK_LBUTTON | MK_SHIFT is recorded as 5. The low word of lParam gives x 65535 and
        // the high word gives y 7.
        MainWndProc(g_hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0xFFFF | (7 << 16));
    };
    send();
    EXPECT_EQ(Probe().m_arrCalls, (Calls{"OnKeyDown 65", "OnChar 233", "OnLButtonDown 65535 7 5"}));
    Probe().m_arrCalls.clear();
    Probe().SetBusy(true);
    send();
    EXPECT_TRUE(Probe().m_arrCalls.empty());
}

// The progress pump draws once for WM_PAINT. It leaves the pending WM_QUIT in the queue exactly
// once, still carrying code 7.
TEST_F(EntryTest, QuitPendingInTheProgressPumpSurvivesIt) {
    PostMessageW(g_hMainWnd, WM_PAINT, 0, 0);
    PostQuitMessage(7);
    PumpMessagesNoAccel();
    EXPECT_EQ(Probe().Count("RenderFrame"), 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

} // namespace
