// The pointer across a display-mode switch on a real X server. SDL's offscreen driver never moves
// the pointer, so this case starts an Xvfb of its own and runs again in a process of its own with
// SDL's x11 driver; every other case of the suite stays offscreen.
#include "platform/win/messages.h"
#include "platform/win/win_cursors.h"
#include "platform/win/win_user.h"
#include "platform/win/win_window.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/temp_folder.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, True, Status...) would otherwise rewrite the platform's names.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

// Points compare and print in the checks (found beside POINT, in the global namespace).
static bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

static std::ostream& operator<<(std::ostream& out, const POINT& p) {
    return out << p.x << "," << p.y;
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitLimit = std::chrono::seconds(30); // generous: a busy machine, a sanitized build

// An Xvfb on a display it finds free itself (-displayfd), ended when the object goes.
class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // True once the server accepts clients; otherwise false with the reason in *why.
    bool Start(std::string* why) {
        if (m_log.Make("xvfb").empty()) return Fail(why, "no temporary folder for its log");
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return Fail(why, std::string("pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, m_log.Abs("xvfb.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten",
                                         "tcp",  "-screen",    "0", "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            close(ready[0]);
            m_pid = -1;
            return Fail(why, std::string("Xvfb could not be run (") + std::strerror(spawned) +
                                 "); scripts/setup installs it (package xvfb)");
        }
        // The server writes its display number once it listens.
        std::string number;
        const auto end = Clock::now() + kWaitLimit;
        bool closed = false;
        while (number.find('\n') == std::string::npos && !closed && Clock::now() < end) {
            pollfd p = {ready[0], POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
            char buffer[32];
            const ssize_t n = read(ready[0], buffer, sizeof buffer);
            if (n > 0) number.append(buffer, static_cast<size_t>(n));
            closed = n == 0 || (n < 0 && errno != EINTR);
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return Fail(
                why, std::string(closed ? "Xvfb ended before it listened" : "Xvfb did not listen in time") +
                         "; its log: " + testsupport::CTempFolder::ReadText(m_log.Abs("xvfb.log")));
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    const std::string& Display() const { return m_display; }

private:
    static bool Fail(std::string* why, const std::string& reason) {
        *why = reason;
        return false;
    }

    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        if (testsupport::WaitExit(m_pid, 20) == -1 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    testsupport::CTempFolder m_log;
    pid_t m_pid = -1;
    std::string m_display;
};

int g_buttonDowns = 0;
int g_buttonUps = 0;
LPARAM g_lastMove = -1; // the point of the last WM_MOUSEMOVE, as the message packs it
bool g_left = false;    // a WM_MOUSELEAVE came after the last WM_MOUSEMOVE: the pointer is outside

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) ++g_buttonDowns;
    if (message == WM_LBUTTONUP) ++g_buttonUps;
    if (message == WM_MOUSEMOVE) g_lastMove = lParam;
    if (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE) g_left = message == WM_MOUSELEAVE;
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_SYSMENU;
constexpr POINT kWindowedAt = {277, 124};
constexpr SIZE kClient = {640, 480};
constexpr POINT kInClient = {516, 432};      // where the pointer stands in the window's client area,
                                             // on the same screen point in full screen
constexpr POINT kBesideClient = {-177, -64}; // above and left of the window's client area, and a
                                             // point of it measured from the screen's corner

// The game's window on the X server of DISPLAY, with a second connection of the test's own that
// moves and presses the pointer (XTest) and asks the server where it is.
class XWindow {
public:
    ~XWindow() {
        if (m_window != nullptr) {
            DestroyWindow(m_window);
            plat::DestroyWindowRecord(m_window);
        }
        plat::ClearMessageQueue();
        if (m_probe != nullptr) XCloseDisplay(m_probe);
    }

    void Open() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW cls{};
            cls.lpfnWndProc = CountingProc;
            cls.lpszClassName = u"ZARVO_X_POINTER_CLASS";
            ASSERT_NE(RegisterClassW(&cls), 0);
            registered = true;
        }
        m_probe = XOpenDisplay(nullptr);
        ASSERT_NE(m_probe, nullptr) << "the test's own connection to " << std::getenv("DISPLAY");
        int xtest[4] = {};
        ASSERT_TRUE(XTestQueryExtension(m_probe, &xtest[0], &xtest[1], &xtest[2], &xtest[3]));
        m_window = CreateWindowW(u"ZARVO_X_POINTER_CLASS", u"pointer", kWindowedStyle, CW_USEDEFAULT,
                                 CW_USEDEFAULT, kClient.cx, kClient.cy, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_window->sdl, &info)) << SDL_GetError();
        m_sdlDisplay = info.info.x11.display;
        m_xWindow = info.info.x11.window;
        SwitchTo(false);
    }

    // A mode switch as the renderer makes it: the style, the window's place, then the device's
    // desktop full screen (leaving it, placing the window already ended it).
    void SwitchTo(bool fullScreen) {
        if (fullScreen) {
            SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(kFullScreenStyle | WS_VISIBLE));
            MoveWindow(m_window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
        } else {
            SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(kWindowedStyle | WS_VISIBLE));
            RECT frame = {0, 0, kClient.cx, kClient.cy};
            AdjustWindowRectEx(&frame, kWindowedStyle | WS_VISIBLE, FALSE, 0);
            SetWindowPos(m_window, HWND_NOTOPMOST, kWindowedAt.x, kWindowedAt.y, frame.right - frame.left,
                         frame.bottom - frame.top, SWP_SHOWWINDOW);
        }
        plat::SetWindowFullScreen(m_window, fullScreen);
    }

    // Everything asked of the server so far carried out, what it answered read by SDL, and the
    // window's procedure handed the messages made of it.
    void Settle() {
        XSync(m_probe, 0);
        XSync(m_sdlDisplay, 0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Settles until done() holds; false when it never did within the limit.
    bool SettleUntil(const std::function<bool()>& done) {
        const auto end = Clock::now() + kWaitLimit;
        for (;;) {
            Settle();
            if (done()) return true;
            if (Clock::now() >= end) return false;
            SDL_Delay(5);
        }
    }

    POINT XPointer() const {
        ::Window root = 0;
        ::Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned mask = 0;
        XQueryPointer(m_probe, DefaultRootWindow(m_probe), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return POINT{rootX, rootY};
    }

    // Where the X window's client area stands on the screen now, as the server has it.
    POINT XClientOrigin() const {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_probe, m_xWindow, DefaultRootWindow(m_probe), 0, 0, &x, &y, &child);
        return POINT{x, y};
    }

    void MovePointer(POINT screen) {
        XTestFakeMotionEvent(m_probe, -1, screen.x, screen.y, CurrentTime);
        XSync(m_probe, 0);
    }

    // Another client holds the pointer (a window manager may, while it moves or resizes a window):
    // meanwhile the window hears of no crossing of its edge but the grab's own, which SDL ignores.
    void GrabPointer(bool grab) {
        if (grab) {
            XGrabPointer(m_probe, DefaultRootWindow(m_probe), 0, PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, 0, 0, CurrentTime);
        } else {
            XUngrabPointer(m_probe, CurrentTime);
        }
        XSync(m_probe, 0);
    }

    void Button(bool down) {
        XTestFakeButtonEvent(m_probe, 1, down ? 1 : 0, CurrentTime);
        XSync(m_probe, 0);
    }

    HWND m_window = nullptr;

private:
    Display* m_probe = nullptr;
    Display* m_sdlDisplay = nullptr;
    ::Window m_xWindow = 0;
};

POINT CursorPos() {
    POINT p = {-1, -1};
    GetCursorPos(&p);
    return p;
}

// The table itself, run in the process the case below starts on its Xvfb.
void RunSwitchTable() {
    const struct {
        const char* name;
        bool toFullScreen;
        bool buttonHeld;
        POINT inWindow; // the pointer's client point in the window made (off its client area: the
                        // window made by leaving full screen is not under the pointer)
        bool grabbed;   // another client holds the pointer during the switch
    } cases[] = {
        {"window -> full screen, no button", true, false, kInClient, false},
        {"window -> full screen, a button held", true, true, kInClient, false},
        {"full screen -> window, no button", false, false, kInClient, false},
        {"full screen -> window, a button held", false, true, kInClient, false},
        {"full screen -> window, the pointer outside it after, held by another client meanwhile", false,
         false, kBesideClient, true},
        {"full screen -> window, the pointer outside it after, a button held", false, true, kBesideClient,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XWindow x;
        ASSERT_NO_FATAL_FAILURE(x.Open());
        if (!c.toFullScreen) x.SwitchTo(true);
        ASSERT_TRUE(x.SettleUntil([&] {
            return x.XClientOrigin() == (c.toFullScreen ? kWindowedAt : POINT{0, 0});
        })) << "the window never stood where it was put: "
            << x.XClientOrigin();
        const POINT origin = x.XClientOrigin();
        const POINT point = {kWindowedAt.x + c.inWindow.x, kWindowedAt.y + c.inWindow.y};
        const bool outside =
            c.inWindow.x < 0 || c.inWindow.y < 0 || c.inWindow.x >= kClient.cx || c.inWindow.y >= kClient.cy;
        g_lastMove = -1;
        g_left = false;
        x.MovePointer(POINT{point.x - 1, point.y - 1}); // a move to the point, wherever it was
        x.MovePointer(point);
        ASSERT_TRUE(x.SettleUntil([&] {
            return g_lastMove == ((point.x - origin.x) | (point.y - origin.y) << 16);
        })) << "the window never had the pointer's move to "
            << point;
        ASSERT_EQ(CursorPos(), point);
        g_buttonDowns = g_buttonUps = 0;
        if (c.buttonHeld) {
            x.Button(true);
            ASSERT_TRUE(x.SettleUntil([] { return g_buttonDowns == 1; }))
                << "the press never reached the window";
        }

        if (c.grabbed) x.GrabPointer(true);
        x.SwitchTo(c.toFullScreen);
        if (c.grabbed) x.GrabPointer(false);
        EXPECT_EQ(x.XPointer(), point) << "the X pointer moved in the switch";
        EXPECT_EQ(CursorPos(), point) << "GetCursorPos right after the switch";
        ASSERT_TRUE(x.SettleUntil([&] {
            return x.XClientOrigin() == (c.toFullScreen ? POINT{0, 0} : kWindowedAt);
        })) << "the window never stood where the switch put it: "
            << x.XClientOrigin();
        EXPECT_EQ(x.XPointer(), point) << "the X pointer once the switch settled";
        EXPECT_EQ(CursorPos(), point) << "GetCursorPos once the switch settled";
        // The drawn cursor stands where GetCursorPos maps into the client area, and the window's
        // last mouse move (the controls' hover) is there too.
        POINT client = CursorPos();
        ASSERT_TRUE(ScreenToClient(x.m_window, &client));
        const POINT settled = x.XClientOrigin();
        EXPECT_EQ(client, (POINT{point.x - settled.x, point.y - settled.y})) << "the client point";
        if (outside && !c.buttonHeld) {
            // Outside, the window hears that the pointer left (the drawn cursor goes), though the
            // server told it of no crossing.
            EXPECT_TRUE(x.SettleUntil([] { return g_left; })) << "the window never heard the pointer leave";
        } else if (outside) {
            EXPECT_FALSE(g_left) << "the window lost the pointer while the button held it";
        } else {
            EXPECT_EQ(g_lastMove, (point.x - settled.x) | (point.y - settled.y) << 16)
                << "the last mouse move";
            EXPECT_FALSE(g_left) << "the window heard the pointer leave while over it";
        }

        if (c.buttonHeld) {
            x.Button(false);
            EXPECT_TRUE(x.SettleUntil([] { return g_buttonUps == 1; }))
                << "the release never reached the window";
            if (outside) {
                EXPECT_TRUE(x.SettleUntil([] { return g_left; })) << "no leave at the release";
            }
        }
    }
}

// Going to full screen and back with the pointer still or a button held down (a check box acts on
// the press): the X pointer stays on its screen point, and GetCursorPos, and with it the cursor the
// game draws, agrees with it at once. A window that leaves full screen from under the pointer
// hears that the pointer left (the drawn cursor goes); with a button held, at the release. Without an X
// server the case fails: it cannot be checked. The process it starts on its Xvfb (ZARVO_FRESH_PROCESS set)
// runs the table.
TEST(ModeSwitchOnX, ThePointerKeepsItsScreenPoint) {
    if (std::getenv("ZARVO_FRESH_PROCESS") != nullptr) {
        RunSwitchTable();
        return;
    }
    XvfbServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << "the pointer needs a real X server and Xvfb could not give one: "
                                    << why;
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(self->test_suite_name()) + "." + self->name();
    const int code = testsupport::RunToExit(
        ZARVO_TEST_PROGRAM,
        {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "SDL_VIDEODRIVER=", "SDL_MOUSE_FOCUS_CLICKTHROUGH=",
         "GTEST_", "ZARVO_FRESH_PROCESS=", "LSAN_OPTIONS="},
        // SDL drops a press that comes within moments of the window's focus (the pointer's arrival
        // gives it here): the cases press at once. The x11 driver's leak suppressions hold for this
        // process alone.
        {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_MOUSE_FOCUS_CLICKTHROUGH=1",
         "GTEST_FILTER=" + filter, "GTEST_BRIEF=1", "ZARVO_FRESH_PROCESS=1",
         std::string("LSAN_OPTIONS=") + ZARVO_X11_LSAN_OPTIONS},
        90);
    EXPECT_EQ(code, 0) << "the cases on " << server.Display() << " failed (above) or did not end";
}

} // namespace
