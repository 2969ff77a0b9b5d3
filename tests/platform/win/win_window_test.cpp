/*
 * Checks how the events that the WindowEvents fixture pumps from SDL become Win32 messages on the
 * test window. Keys become virtual-key messages, text becomes one WM_CHAR per UTF-16 unit, mouse
 * and window events become their messages, and quit and close shut the window down. Each test
 * pushes SDL events, calls Pump, and reads the messages the window received from Log(). Pump's
 * return lists the messages that come back to the caller. The resource test needs no window and
 * checks strings, accelerators and letter classes.
 */
#include "platform/win/win_window.h"

#include "platform/win/win_user.h"
#include "tests/platform/win/window_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wintest {
namespace {

TEST_F(WindowEvents, KeysBecomeVirtualKeyMessages) {
    struct Case {
        SDL_Keycode key;
        WPARAM vk; // 0: no message
    };
    const Case cases[] = {
        {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},   {SDLK_SPACE, 32},
        {SDLK_LEFT, 37},   {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40}, {SDLK_DELETE, 46},
        {SDLK_0, '0'},     {SDLK_9, '9'},     {SDLK_a, 'A'},       {SDLK_z, 'Z'},   {SDLK_F1, 112},
        {SDLK_F12, 123},   {SDLK_F13, 0},     {SDLK_HOME, 0},
    };
    // Each mapped press goes out with a repeat count of 1 and the scancode from bit 16 up.
    // Unmapped keys, F13 and Home among them, log nothing.
    for (const Case& c : cases) {
        Log().clear();
        PushKey(c.key, SDL_SCANCODE_A, KMOD_NONE, false);
        Pump();
        if (c.vk == 0) {
            EXPECT_TRUE(Log().empty()) << c.key;
            continue;
        }
        ASSERT_EQ(Log().size(), 1u) << c.key;
        EXPECT_EQ(Log()[0], (Seen{WM_KEYDOWN, c.vk, 1 | (LPARAM{SDL_SCANCODE_A} << 16)})) << c.key;
    }
    Log().clear();
    // A repeated press also sets bit 30, the previous-key-state bit.
    PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true);
    Pump();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].lParam, 1 | (LPARAM{SDL_SCANCODE_A} << 16) | (LPARAM{1} << 30));
}

TEST_F(WindowEvents, AltEnterIsOneToggleCommandAndItsRepeatNone) {
    const LPARAM base = 1 | (LPARAM{SDL_SCANCODE_RETURN} << 16) | (LPARAM{1} << 29);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true);
    Pump();
    // The first Alt+Enter becomes one WM_COMMAND with 1 in the high word and 32771 in the low
    // word. Its repeat arrives as a WM_SYSKEYDOWN with bit 29 set for Alt and bit 30 for the
    // repeat, and no second command is sent.
    const std::vector<Seen> expected = {
        {WM_COMMAND, (WPARAM{1} << 16) | 32771, 0},
        {WM_SYSKEYDOWN, VK_RETURN, base | (LPARAM{1} << 30)},
    };
    EXPECT_EQ(Log(), expected);
}

TEST_F(WindowEvents, TextBecomesOneCharPerUtf16Unit) {
    // The first string holds three characters, the last above the 16-bit range, so it yields four
    // units ending in a surrogate pair. In the second string the broken sequence is dropped and
    // only '(' comes out.
    PushText("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    PushText("\xC3\x28");
    Pump();
    std::vector<WPARAM> units;
    for (const Seen& s : Log()) {
        EXPECT_EQ(s.message, WM_CHAR);
        units.push_back(s.wParam);
    }
    EXPECT_EQ(units, (std::vector<WPARAM>{0x00E9, 0x20AC, 0xD83D, 0xDE00, '('}));
}

TEST_F(WindowEvents, MouseMessagesCarryButtonsKeysAndPoint) {
    // Shift is set while the button events are pumped and cleared before the motion, so only the
    // button messages carry MK_SHIFT.
    SDL_SetModState(KMOD_LSHIFT);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40);
    Pump();
    SDL_SetModState(KMOD_NONE);
    PushMouseMotion(-1, 7);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Pump();
    // The right-button release still reports the held left button. Motion first sends WM_SETCURSOR
    // with HTCLIENT and the mouse message in the high word, and an x of -1 is cut to 16 bits as
    // 0xFFFF.
    const std::vector<Seen> expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 30 | (40 << 16)},
        {WM_RBUTTONUP, MK_LBUTTON | MK_SHIFT, 30 | (40 << 16)},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window), HTCLIENT | (LPARAM{WM_MOUSEMOVE} << 16)},
        {WM_MOUSEMOVE, 0, 0xFFFF | (7 << 16)},
        {WM_MOUSELEAVE, 0, 0},
        {WM_PAINT, 0, 0},
    };
    EXPECT_EQ(Log(), expected);
}

TEST_F(WindowEvents, ActivationIsReportedOnChangeOnly) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    // Losing focus reports inactive once and minimizing adds nothing; of the two gains, only the
    // first is reported.
    EXPECT_EQ(Log(), (std::vector<Seen>{{WM_ACTIVATE, 0, 0}, {WM_ACTIVATE, 1, 0}}));
}

TEST_F(WindowEvents, ForcedActivationGivesOneActivateAndIgnoresLosses) {
    // With activation forced, restoring the window gives one activate message, and the losses
    // after it give none.
    plat::SetForceActive(true);
    ShowWindow(m_window, SW_RESTORE);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    std::vector<Seen> activations;
    for (const Seen& s : Log()) {
        if (s.message == WM_ACTIVATE) activations.push_back(s);
    }
    EXPECT_EQ(activations, (std::vector<Seen>{{WM_ACTIVATE, 1, 0}}));
}

TEST_F(WindowEvents, CloseAndQuitReachTheWindowUntilItIsDestroyed) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Pump();
    // DefWindowProcW answers the close by destroying the window.
    EXPECT_EQ(Log(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    // The destroyed window receives nothing more, so a later SDL quit comes back to the caller as
    // WM_QUIT.
    EXPECT_FALSE(IsWindow(m_window));
    Log().clear();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_QUIT}) << "no window with a procedure is left";
    EXPECT_TRUE(Log().empty());
}

TEST_F(WindowEvents, SdlQuitIsACloseForTheMainWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // While the main window exists, a quit is delivered to it as WM_CLOSE, and nothing comes back
    // to the caller.
    EXPECT_TRUE(Pump().empty());
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].message, WM_CLOSE);
}

TEST_F(WindowEvents, PostQuitMessageWaitsBehindQueuedMessages) {
    PostMessageW(m_window, WM_PAINT, 0, 0);
    PostMessageW(m_window, WM_SIZE, 0, 0);
    // The quit message comes after the two posted messages and carries the exit code 3 in wParam.
    PostQuitMessage(3);
    MSG msg;
    std::vector<std::pair<UINT, WPARAM>> taken;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        taken.emplace_back(msg.message, msg.wParam);
    EXPECT_EQ(taken, (std::vector<std::pair<UINT, WPARAM>>{{WM_PAINT, 0}, {WM_SIZE, 0}, {WM_QUIT, 3}}));
}

TEST(WinResources, StringsAcceleratorsAndLetters) {
    char16_t buffer[128];
    // LoadStringW answers the string's length in UTF-16 units, not counting the terminator.
    EXPECT_EQ(LoadStringW(nullptr, IDS_APP_TITLE, buffer, 128), 28);
    EXPECT_EQ(std::u16string(buffer), u"Zarvo: Morrowgate of Aldmere");
    EXPECT_EQ(LoadStringW(nullptr, IDS_COMPANY, buffer, 128), 5);
    EXPECT_EQ(std::u16string(buffer), u"Lotho");
    // A three-unit buffer holds two units plus the terminator, so the answer is 2.
    EXPECT_EQ(LoadStringW(nullptr, IDS_COMPANY, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"Lo");
    // An id with no string answers 0, and no accelerator table is found.
    EXPECT_EQ(LoadStringW(nullptr, 105, buffer, 128), 0);
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(110)), nullptr);

    // Letters from several scripts and the digits count as alphanumeric; a space, an underscore, a
    // period and a lone surrogate do not.
    for (char16_t c : {u'A', u'0', u'é', u'Ж', u'中'})
        EXPECT_TRUE(IsCharAlphaNumericW(c)) << int(c);
    for (char16_t c : {u' ', u'_', u'.', char16_t(0xD800)})
        EXPECT_FALSE(IsCharAlphaNumericW(c)) << int(c);
}

} // namespace
} // namespace wintest
