/*
 * Tests the platform's message queue: posting to a window or the thread, peeking with and without
 * removal, filtering by window and message range, the queue's limit, and SDL's quit event arriving
 * as WM_QUIT. The fixture empties the queue around each case, makes a headless window only when a
 * case asks for one, and turns the manual clock off afterwards, so no case sees another's
 * messages, window or time.
 */
#include "platform/win/messages.h"

#include "platform/win/wait_clock.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override { plat::ClearMessageQueue(); }
    void TearDown() override {
        plat::ClearMessageQueue();
        plat::DestroyWindowRecord(m_window);
        plat::SetManualClock(false, 0);
    }
    // The window is made on the first call only, so every call in a case returns the same handle.
    HWND Window() {
        if (m_window == nullptr) m_window = plat::CreateHeadlessWindow(10, 10);
        return m_window;
    }

private:
    HWND m_window = nullptr;
};

TEST_F(Messages, PostedMessagesComeBackInOrderWithTheirValues) {
    // A manual clock at 777 makes the message's time checkable exactly.
    plat::SetManualClock(true, 777);
    ASSERT_TRUE(PostMessageW(Window(), WM_CLOSE, 1, -2));
    ASSERT_TRUE(PostMessageW(nullptr, WM_QUIT, 3, 0));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 2u);

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)); // looks without taking
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(plat::GetQueuedMessageCount(), 2u);

    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, Window());
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, -2);
    EXPECT_EQ(msg.time, 777u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);

    // On an empty queue the peek fails and leaves WM_NULL in msg. Translating or dispatching that
    // WM_NULL does nothing.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_NULL);
    EXPECT_FALSE(PeekMessageW(nullptr, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    EXPECT_EQ(DispatchMessageW(&msg), 0);
}

TEST_F(Messages, FiltersPickByWindowAndRange) {
    PostMessageW(Window(), WM_CLOSE, 0, 0);
    PostMessageW(nullptr, WM_QUIT, 0, 0);
    PostMessageW(Window(), 0x0400, 0, 0);

    struct Case {
        HWND window;
        UINT min, max;
        UINT expected; // WM_NULL: nothing
    };
    // A window of -1 picks only messages posted with no window, so WM_QUIT is found ahead of the
    // earlier WM_CLOSE.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    int other = 0;
    // A range of 0,0 means no range. WM_QUIT..0xFFFF on the window skips WM_CLOSE, which lies
    // below WM_QUIT, and skips the windowless WM_QUIT, leaving 0x0400.
    const Case cases[] = {
        {nullptr, 0, 0, WM_CLOSE},           {threadOnly, 0, 0, WM_QUIT},
        {Window(), WM_QUIT, 0xFFFF, 0x0400}, {nullptr, WM_QUIT, WM_QUIT, WM_QUIT},
        {nullptr, 0x0500, 0x0600, WM_NULL},  {reinterpret_cast<HWND>(&other), 0, 0, WM_NULL},
    };
    for (const Case& c : cases) {
        MSG msg;
        const BOOL found = PeekMessageW(&msg, c.window, c.min, c.max, PM_NOREMOVE);
        EXPECT_EQ(found != FALSE, c.expected != WM_NULL) << c.min << ".." << c.max;
        EXPECT_EQ(msg.message, c.expected) << c.min << ".." << c.max;
    }
}

TEST_F(Messages, PostsToDeadWindowsOrAFullQueueFail) {
    int stranger = 0;
    // The address of a local int is no window, so posting to it fails.
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(&stranger), WM_CLOSE, 0, 0));
    // Filling the queue to kMaxQueuedMessages succeeds; the next post fails and the count stays at
    // the limit.
    for (size_t i = 0; i < kMaxQueuedMessages; ++i)
        ASSERT_TRUE(PostMessageW(nullptr, WM_NULL, i, 0));
    EXPECT_FALSE(PostMessageW(nullptr, WM_QUIT, 0, 0));
    EXPECT_EQ(plat::GetQueuedMessageCount(), kMaxQueuedMessages);
}

TEST_F(Messages, SdlQuitArrivesAsWmQuit) {
    // SDL's video must be acquired before its events reach the queue. The loop drains everything,
    // since other SDL events may come along with the quit.
    ASSERT_TRUE(plat::AcquireVideo()) << SDL_GetError();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    MSG msg;
    bool sawQuit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        sawQuit = sawQuit || (msg.message == WM_QUIT && msg.hwnd == nullptr);
    EXPECT_TRUE(sawQuit);
    plat::ReleaseVideo();
}

} // namespace
