/*
 * Exercises the Win32 window calls on SDL-backed and headless window records. It covers the style
 * kept for each window and how it maps to SDL's border and shown flags, frame adjustment that
 * gives back the client size, full screen ending on a placement, size clamping, and screen metrics
 * taken from an override or from SDL. Each window lives in a ScopedWindow, so its record is
 * destroyed at the end of the scope. The fixture clears any screen override after every test.
 */
#include "platform/win/win_user.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// A window record destroyed at the end of the scope.
struct ScopedWindow {
    HWND window;
    explicit ScopedWindow(HWND w) : window(w) {}
    ~ScopedWindow() { plat::DestroyWindowRecord(window); }
};

class WinUser : public ::testing::Test {
protected:
    // Clearing here stops one test's override from feeding the next test's metrics.
    void TearDown() override { plat::SetScreenOverride(nullptr); }
};

TEST_F(WinUser, StylesAreKeptPerWindowAndOnlyForLiveWindows) {
    ScopedWindow headless(plat::CreateHeadlessWindow(320, 200));
    ASSERT_NE(headless.window, nullptr);
    EXPECT_TRUE(IsWindow(headless.window));
    // A new headless record starts with style 0.
    EXPECT_EQ(GetWindowLongW(headless.window, GWL_STYLE), 0);

    const LONG overlapped = static_cast<LONG>(WS_OVERLAPPEDWINDOW);
    const LONG popup = static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    EXPECT_EQ(SetWindowLongW(headless.window, GWL_STYLE, overlapped), 0);
    EXPECT_EQ(SetWindowLongW(headless.window, GWL_STYLE, popup), overlapped); // answers the old style
    // The raw value is WS_POPUP, WS_VISIBLE and WS_SYSMENU combined, read back unchanged.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(headless.window, GWL_STYLE)), 0x90080000u);

    // Other indices and dead or foreign handles answer nothing and change nothing.
    EXPECT_EQ(SetWindowLongW(headless.window, -20, 7), 0);
    EXPECT_EQ(GetWindowLongW(headless.window, -20), 0);
    int stranger = 0;
    HWND foreign = reinterpret_cast<HWND>(&stranger);
    EXPECT_FALSE(IsWindow(nullptr));
    // A pointer that was never made into a window record is not a window, so each call with it
    // fails or answers 0. The live headless window still updates.
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(SetWindowLongW(foreign, GWL_STYLE, overlapped), 0);
    EXPECT_FALSE(SetWindowPos(foreign, HWND_TOP, 0, 0, 10, 10, 0));
    EXPECT_FALSE(UpdateWindow(foreign));
    EXPECT_TRUE(UpdateWindow(headless.window));
}

TEST_F(WinUser, CaptionStylesAreBorderedAndVisibleFollowsTheStyle) {
    ScopedWindow sdl(plat::CreateSdlWindow("win user", 200, 100));
    ASSERT_NE(sdl.window, nullptr) << SDL_GetError();

    // Drivers without window frames (the headless one) keep every window borderless.
    const bool framed = SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0;
    // A caption style with WS_VISIBLE clears borderless and shows the SDL window.
    SetWindowLongW(sdl.window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    Uint32 flags = SDL_GetWindowFlags(sdl.window->sdl);
    EXPECT_EQ(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);

    // Without WS_VISIBLE the SDL window is hidden.
    SetWindowLongW(sdl.window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
    flags = SDL_GetWindowFlags(sdl.window->sdl);
    if (framed) {
        EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    }
    EXPECT_EQ(flags & SDL_WINDOW_SHOWN, 0u);

    // SWP_SHOWWINDOW shows the window and marks the style visible.
    EXPECT_TRUE(SetWindowPos(sdl.window, HWND_NOTOPMOST, 10, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_NE(SDL_GetWindowFlags(sdl.window->sdl) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_NE(static_cast<DWORD>(GetWindowLongW(sdl.window, GWL_STYLE)) & WS_VISIBLE, 0u);
}

TEST_F(WinUser, AnAdjustedFrameGivesBackTheClientSizeAskedFor) {
    ScopedWindow sdl(plat::CreateSdlWindow("win user", 200, 100));
    ScopedWindow headless(plat::CreateHeadlessWindow(200, 100));
    ASSERT_NE(sdl.window, nullptr) << SDL_GetError();
    // Each style is tried on both the SDL window and the headless window. Placing the adjusted
    // frame must give back exactly 640 by 360 of client area.
    for (DWORD style : {WS_OVERLAPPEDWINDOW, WS_POPUP | WS_SYSMENU}) {
        for (HWND window : {sdl.window, headless.window}) {
            SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style | WS_VISIBLE));
            RECT frame = {0, 0, 640, 360};
            ASSERT_TRUE(AdjustWindowRectEx(&frame, style | WS_VISIBLE, FALSE, 0));
            // Adjusting only grows the rect outward, so its top-left never moves past the origin.
            EXPECT_LE(frame.left, 0);
            EXPECT_LE(frame.top, 0);
            ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 5, 5, frame.right - frame.left,
                                     frame.bottom - frame.top, SWP_SHOWWINDOW));
            int width = 0;
            int height = 0;
            ASSERT_TRUE(plat::GetWindowClientSize(window, &width, &height));
            EXPECT_EQ(width, 640) << "style " << style;
            EXPECT_EQ(height, 360) << "style " << style;
        }
    }
    // A frameless style adds nothing; a null rect is refused.
    RECT popup = {1, 2, 3, 4};
    ASSERT_TRUE(AdjustWindowRectEx(&popup, WS_POPUP | WS_VISIBLE | WS_SYSMENU, TRUE, 0));
    EXPECT_EQ(popup.left, 1);
    EXPECT_EQ(popup.bottom, 4);
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_OVERLAPPEDWINDOW, FALSE, 0));
}

TEST_F(WinUser, APlacedWindowLeavesDesktopFullScreen) {
    ScopedWindow sdl(plat::CreateSdlWindow("win user", 200, 100));
    ASSERT_NE(sdl.window, nullptr) << SDL_GetError();
    SetWindowLongW(sdl.window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(plat::SetWindowFullScreen(sdl.window, true));
    ASSERT_NE(SDL_GetWindowFlags(sdl.window->sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    // Showing alone keeps the mode; placing ends it.
    ASSERT_TRUE(SetWindowPos(sdl.window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW));
    EXPECT_NE(SDL_GetWindowFlags(sdl.window->sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    ASSERT_TRUE(SetWindowPos(sdl.window, HWND_NOTOPMOST, 20, 30, 300, 200, SWP_SHOWWINDOW));
    EXPECT_EQ(SDL_GetWindowFlags(sdl.window->sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetWindowClientSize(sdl.window, &width, &height));
    RECT frame = {0, 0, 0, 0};
    // The client area is the placed 300 by 200 minus the amount an empty rect grows by for the
    // overlapped style.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(width, 300 - (frame.right - frame.left));
    EXPECT_EQ(height, 200 - (frame.bottom - frame.top));
}

TEST_F(WinUser, MoveWindowSizesAndTinySizesBecomeOnePixel) {
    ScopedWindow headless(plat::CreateHeadlessWindow(200, 100));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(MoveWindow(headless.window, 0, 0, 1920, 1080, FALSE));
    plat::GetWindowClientSize(headless.window, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // SWP_NOSIZE makes the call ignore the 50 by 50 size.
    ASSERT_TRUE(SetWindowPos(headless.window, HWND_TOP, 0, 0, 50, 50, SWP_NOSIZE));
    plat::GetWindowClientSize(headless.window, &width, &height);
    EXPECT_EQ(width, 1920);
    // Zero and negative sizes are each clamped to one pixel.
    ASSERT_TRUE(MoveWindow(headless.window, 0, 0, 0, -5, TRUE));
    plat::GetWindowClientSize(headless.window, &width, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

TEST_F(WinUser, ScreenAndWorkAreaComeFromTheOverrideOrFromSdl) {
    plat::ScreenOverride screen;
    screen.width = 1920;
    screen.height = 1080;
    screen.workArea = RECT{0, 40, 1920, 1080};
    plat::SetScreenOverride(&screen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    // A metric other than the two screen sizes answers 0.
    EXPECT_EQ(GetSystemMetrics(42), 0);
    RECT area = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.top, 40);
    EXPECT_EQ(area.bottom, 1080);
    // The call fails for any action other than SPI_GETWORKAREA, and for a null output.
    EXPECT_FALSE(SystemParametersInfoW(0x0001, 0, &area, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));

    screen.workAreaAvailable = false;
    plat::SetScreenOverride(&screen);
    // Once the override marks the work area as unavailable, the query fails.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));

    // Without the override: SDL's desktop mode and usable bounds while video runs.
    plat::SetScreenOverride(nullptr);
    // Without an override the metrics come from SDL, which needs video; AcquireVideo is paired
    // with ReleaseVideo at the end.
    ASSERT_TRUE(plat::AcquireVideo()) << SDL_GetError();
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mode.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mode.h);
    SDL_Rect bounds;
    // Usable bounds are compared only when SDL can report them.
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
        EXPECT_EQ(area.right - area.left, bounds.w);
        EXPECT_EQ(area.bottom - area.top, bounds.h);
    }
    plat::ReleaseVideo();
}

} // namespace
