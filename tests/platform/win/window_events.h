// What the window's and the pointer's cases share: the messages a recording window procedure saw,
// and WindowEvents, the fixture with a window of that procedure's class.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/win_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wintest {

// One message as the recording procedure received it; the defaulted equality lets a test compare a
// whole expected sequence of Seen values with EXPECT_EQ.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// A function-local static, so every test in the binary shares one log. RecordingProc fills it, and
// SetUp (after its first pump) and TearDown empty it, so a test sees only the messages its own
// actions caused.
inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// The message is logged before DefWindowProcW runs, so it is recorded even when the default
// handling ignores it.
inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Seen{message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden offscreen window of a recording class; events pushed into SDL come back as messages.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The class is registered once per process, because a second RegisterClassW with the same
        // name would return 0 and fail the assertion in every later test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW cls{};
            cls.lpfnWndProc = RecordingProc;
            cls.lpszClassName = u"ZARVO_TEST_CLASS";
            ASSERT_NE(RegisterClassW(&cls), 0);
            registered = true;
        }
        // Clearing the queue before creating the window keeps messages left by an earlier test out
        // of this test's pump.
        plat::ClearMessageQueue();
        m_window = CreateWindowW(u"ZARVO_TEST_CLASS", u"test", WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 200,
                                 100, nullptr, nullptr, nullptr, nullptr);
        // The failure text comes from SDL because the window record carries an SDL window, whose
        // id Id() reads through m_window->sdl.
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        // Pumping and then clearing the log drops the messages caused by creating the window, so
        // each test's expectations start from an empty log.
        Pump();
        Log().clear();
    }
    void TearDown() override {
        // Forced activation and SDL's modifier state are global, so they are reset here; otherwise
        // they would carry into the next test.
        plat::SetForceActive(false);
        SDL_SetModState(KMOD_NONE);
        plat::DestroyWindowRecord(m_window);
        // The queue is cleared after the window is destroyed, so messages still posted for it
        // never reach the next test's pump.
        plat::ClearMessageQueue();
        Log().clear();
    }

    // The main loop's message handling: accelerators first, then dispatch. Answers thread messages.
    std::vector<UINT> Pump() {
        // A message with no window handle is a thread message; only such ids are collected and
        // returned, in the order they were removed.
        std::vector<UINT> threadMessages;
        HACCEL accel = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == nullptr) threadMessages.push_back(msg.message);
            // An accelerator match consumes the message, so it is not dispatched; any other
            // message goes to its window's procedure, which is RecordingProc for this class.
            if (!TranslateAcceleratorW(m_window, accel, &msg)) DispatchMessageW(&msg);
        }
        return threadMessages;
    }

    // Every pushed event carries this id, so the platform layer routes it to m_window.
    uint32_t Id() const { return SDL_GetWindowID(m_window->sdl); }

    void PushKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod, bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = Id();
        e.key.state = SDL_PRESSED;
        // SDL stores repeat as a 0 or 1 byte. Only a key-down is pushed; no matching key-up
        // follows.
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void PushWindowEvent(uint8_t which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Id();
        e.window.event = which;
        SDL_PushEvent(&e);
    }
    // A button pressed (SDL_MOUSEBUTTONDOWN) or let go (SDL_MOUSEBUTTONUP) at the window point.
    void PushMouseButton(uint32_t type, uint8_t button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = Id();
        e.button.button = button;
        // The state follows from the type: any type other than SDL_MOUSEBUTTONDOWN is sent as
        // released.
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void PushMouseMotion(int x, int y) {
        // Only the position is set; xrel, yrel and the button state stay zero from the
        // value-initialized event.
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = Id();
        m.motion.x = x;
        m.motion.y = y;
        SDL_PushEvent(&m);
    }
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = Id();
        // SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it, so a
        // longer string arrives cut short.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }

    // Created in SetUp and destroyed through plat::DestroyWindowRecord in TearDown.
    HWND m_window = nullptr;
};

} // namespace wintest
