// Where the pointer stands on the screen: noted from the window's own mouse messages, kept on its
// screen point when the window moves.
#include "platform/win/pointer.h"

#include "platform/win/win_cursors.h"
#include "platform/win/win_user.h"
#include "tests/platform/win/window_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace wintest {
namespace {

// The mouse is where the window's own last mouse message put it, however it came: SDL's motion (a
// warped pointer among them), a button, or a message posted to the window. It keeps its place on the
// screen when the window moves under it (a display-mode switch).
TEST_F(WindowEvents, TheMouseIsWhereTheWindowsOwnMessagesPutIt) {
    ASSERT_TRUE(SetWindowPos(m_window, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    const auto clientOrigin = [&] {
        POINT origin = {0, 0};
        EXPECT_TRUE(ScreenToClient(m_window, &origin));
        return POINT{-origin.x, -origin.y};
    };
    const POINT origin = clientOrigin();
    EXPECT_GE(origin.x, 300);
    const struct {
        const char* how;
        std::function<void()> move;
        POINT client;
    } cases[] = {
        {"warped", [&] { SDL_WarpMouseInWindow(m_window->sdl, 30, 40); }, {30, 40}},
        {"SDL's motion", [&] { PushMouseMotion(-1, 7); }, {-1, 7}},
        {"a button", [&] { PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 55, 66); }, {55, 66}},
        {"a posted move", [&] { PostMessageW(m_window, WM_MOUSEMOVE, 0, 120 | (80 << 16)); }, {120, 80}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.move();
        Pump();
        POINT screen = {};
        ASSERT_TRUE(GetCursorPos(&screen));
        EXPECT_EQ(screen.x, origin.x + c.client.x);
        EXPECT_EQ(screen.y, origin.y + c.client.y);
        POINT client = screen;
        ASSERT_TRUE(ScreenToClient(m_window, &client));
        EXPECT_EQ(client.x, c.client.x);
        EXPECT_EQ(client.y, c.client.y);
    }
    ASSERT_TRUE(SetWindowPos(m_window, nullptr, 500, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    const POINT moved = clientOrigin();
    POINT screen = {};
    ASSERT_TRUE(GetCursorPos(&screen));
    EXPECT_EQ(screen.x, origin.x + 120);
    EXPECT_EQ(screen.y, origin.y + 80);
    ASSERT_TRUE(ScreenToClient(m_window, &screen));
    EXPECT_EQ(screen.x, 120 - (moved.x - origin.x));
    EXPECT_EQ(screen.y, 80 - (moved.y - origin.y));
}

} // namespace
} // namespace wintest
