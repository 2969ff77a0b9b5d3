/*
 * Implements window classes, window creation and destruction, the default window procedure, and
 * the turning of SDL events into posted Win32 messages. Registered classes are kept in Classes(),
 * and each window CreateWindowW makes goes into Made() with its class index. The newest usable
 * window with a procedure is the event window, which receives SDL_QUIT and any event whose window
 * id matches none. EventState is shared by all windows (activation, held buttons, log sink,
 * offscreen note) and is reset by each CreateWindowW. PostSdlEvent handles one SDL event at a
 * time.
 */
#include "platform/win/win_window.h"

#include "platform/win/utf16.h"
#include "platform/win/win_user.h"

#include <SDL2/SDL.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <wctype.h>

namespace plat {

// The only accelerator table; its address is the HACCEL.
struct AccelTable {
    UINT id;
};

namespace {

// Used when CreateWindowW is given CW_USEDEFAULT or a size of 0 or less.
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
// The Win32 key lParam bits: bit 30 marks a key that was already down (a repeat), bit 29 marks Alt
// held.
constexpr LPARAM kRepeatBit = LPARAM{1} << 30;
constexpr LPARAM kAltBit = LPARAM{1} << 29;

// name owns the class name; RegisterClassW points cls.lpszClassName at it.
struct ClassEntry {
    std::u16string name;
    WNDCLASSW cls;
};

// classIndex indexes Classes(); nothing here removes a class.
struct MadeWindow {
    HWND window;
    size_t classIndex;
};

struct EventState {
    // Starting at -1 lets the first focus event, of either kind, post WM_ACTIVATE.
    int active = -1; // -1 unknown, 0 inactive, 1 active
    bool forceActive = false;
    WPARAM buttons = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held, as the button events left them
    WindowLogSink sink = nullptr;
    void* sinkUser = nullptr;
    bool offscreenNoted = false;    // the main window's offscreen note was given
    bool offscreenNoteOwed = false; // and the sink set later is still to have it
};

constexpr const char* kOffscreenNote =
    "ShowWindow(): the window belongs to SDL's offscreen video driver, which never gives it the focus: "
    "the game counts itself inactive and waits; set ZARVO_FORCE_ACTIVE=1 to run without a display";

std::vector<ClassEntry>& Classes() {
    static std::vector<ClassEntry> classes;
    return classes;
}

// Windows made by CreateWindowW, oldest first; dead ones are skipped (and pruned on the next make).
std::vector<MadeWindow>& Made() {
    static std::vector<MadeWindow> made;
    return made;
}

EventState& Events() {
    static EventState state;
    return state;
}

AccelTable g_altEnterTable = {IDR_ACCELERATORS};
int g_blackBrush = BLACK_BRUSH;

// Live and not yet destroyed; most calls below need this.
bool IsUsable(HWND window) {
    return IsLiveWindow(window) && !window->destroyed;
}

// Null for a window that CreateWindowW did not make.
const WNDCLASSW* ClassOf(HWND window) {
    for (const MadeWindow& made : Made()) {
        if (made.window == window && IsLiveWindow(window)) return &Classes()[made.classIndex].cls;
    }
    return nullptr;
}

// Windows without an SDL window never match an id. An unmatched id falls back to the event window,
// so headless windows still get input.
HWND WindowForId(uint32_t windowId) {
    for (const MadeWindow& made : Made()) {
        if (!IsUsable(made.window) || made.window->sdl == nullptr) continue;
        if (SDL_GetWindowID(made.window->sdl) == windowId) return made.window;
    }
    return GetEventWindow();
}

// Messages with no window to go to are dropped.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr) PostMessageW(window, message, wParam, lParam);
}

// WM_ACTIVATE is posted only when the state changes, with wParam 1 or 0: two focus gains in a row
// post one message. While forceActive is on, a loss is ignored.
void SetActive(HWND window, bool active) {
    EventState& state = Events();
    if (!active && state.forceActive) return;
    const int value = active ? 1 : 0;
    if (state.active == value) return;
    state.active = value;
    Post(window, WM_ACTIVATE, static_cast<WPARAM>(value), 0);
}

// An offscreen window never gets the focus, so a game that waits for it waits for ever: the first
// show of the main window says so, with the switch, on standard error and to the sink (now, or
// when one is set).
void NoteOffscreenWindow(HWND window) {
    EventState& state = Events();
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only once per main window, and only under the video driver named "offscreen".
    if (state.offscreenNoted || window->sdl == nullptr || driver == nullptr ||
        std::strcmp(driver, "offscreen") != 0)
        return;
    state.offscreenNoted = true;
    std::fprintf(stderr, "%s\n", kOffscreenNote);
    if (state.sink != nullptr) {
        state.sink(kOffscreenNote, state.sinkUser);
    } else {
        state.offscreenNoteOwed = true;
    }
}

WPARAM VirtualKeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_DELETE:
            return VK_DELETE;
        default:
            break;
    }
    // Digit keycodes equal their characters, as the Win32 digit codes do. Letters are mapped to
    // upper case: SDLK_a ('a') gives 'A'. Every other key gives 0, which PostKey drops.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>(key);
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>(key - SDLK_a + 'A');
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    return 0;
}

// Reads SDL's modifier state as it is now, not as the event had it.
WPARAM KeyFlags() {
    const SDL_Keymod mod = SDL_GetModState();
    WPARAM flags = 0;
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

WPARAM ButtonFlags(uint32_t sdlMask) {
    WPARAM flags = 0;
    if (sdlMask & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (sdlMask & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (sdlMask & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    return flags;
}

// Window coordinates to drawable pixels, packed as the mouse messages carry them.
LPARAM PointParam(HWND window, int x, int y) {
    if (window->sdl != nullptr) {
        int ww = 0;
        int wh = 0;
        int dw = 0;
        int dh = 0;
        SDL_GetWindowSize(window->sdl, &ww, &wh);
        SDL_GL_GetDrawableSize(window->sdl, &dw, &dh);
        // Scales for a drawable larger than the window: a window 1024 wide with a drawable 2048
        // wide turns x 100 into 200. The 64-bit product cannot overflow.
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            x = static_cast<int>(static_cast<int64_t>(x) * dw / ww);
            y = static_cast<int>(static_cast<int64_t>(y) * dh / wh);
        }
    }
    // x goes in the low 16 bits and y in the high 16; a negative value keeps its two's-complement
    // low bits, so signed readers of the lParam get it back.
    const uint32_t packed =
        (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
    return static_cast<LPARAM>(packed);
}

void PostKey(const SDL_KeyboardEvent& key) {
    const WPARAM vk = VirtualKeyOf(key.keysym.sym);
    if (vk == 0) return;
    HWND window = WindowForId(key.windowID);
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Repeat count 1 in the low word, and the scancode's low 8 bits from bit 16 up.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (key.repeat != 0) lParam |= kRepeatBit;
    if (alt) lParam |= kAltBit;
    // Only key presses are turned into messages. With Alt held the message is WM_SYSKEYDOWN, which
    // TranslateAcceleratorW looks for.
    Post(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam);
}

void PostText(const SDL_TextInputEvent& text) {
    HWND window = WindowForId(text.windowID);
    if (window == nullptr) return;
    // A code point beyond U+FFFF is posted as two WM_CHAR messages carrying its surrogate halves.
    DecodeUtf8(text.text, SDL_strlen(text.text), [window](uint32_t c) {
        char16_t units[2];
        const int n = EncodeUtf16(c, units);
        for (int i = 0; i < n; ++i)
            Post(window, WM_CHAR, units[i], 1);
    });
}

void PostButton(const SDL_MouseButtonEvent& button) {
    WPARAM bit = 0;
    UINT message = 0;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            bit = MK_LBUTTON;
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            bit = MK_RBUTTON;
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            bit = MK_MBUTTON;
            break;
        default:
            return;
    }
    EventState& state = Events();
    // The held set is updated before the window is looked up, so it stays right even when no
    // message is posted. The middle button is tracked but posts nothing, since its message stays
    // 0.
    state.buttons = down ? (state.buttons | bit) : (state.buttons & ~bit);
    HWND window = WindowForId(button.windowID);
    if (window == nullptr || message == 0) return;
    // wParam carries the buttons as they are after this press or release, taken from the tracked
    // set rather than SDL's mask.
    Post(window, message, state.buttons | KeyFlags(), PointParam(window, button.x, button.y));
}

void PostWindowEvent(const SDL_WindowEvent& event) {
    HWND window = WindowForId(event.windowID);
    if (window == nullptr) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_LEAVE:
            Post(window, WM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActive(window, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        // Minimising counts as losing the focus.
        case SDL_WINDOWEVENT_MINIMIZED:
            SetActive(window, false);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Post(window, WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Post(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

} // namespace

void SetWindowLogSink(WindowLogSink sink, void* user) {
    EventState& state = Events();
    state.sink = sink;
    state.sinkUser = sink != nullptr ? user : nullptr;
    // A note that was owed is delivered once, to the first sink set after it.
    if (sink != nullptr && state.offscreenNoteOwed) {
        state.offscreenNoteOwed = false;
        sink(kOffscreenNote, state.sinkUser);
    }
}

void LogWindowLine(const char* line) {
    const EventState& state = Events();
    if (state.sink != nullptr) {
        // A null line is logged as an empty one.
        state.sink(line != nullptr ? line : "", state.sinkUser);
    } else {
        std::fprintf(stderr, "%s\n", line != nullptr ? line : "");
    }
}

void SetForceActive(bool on) {
    Events().forceActive = on;
}

HWND GetEventWindow() {
    const std::vector<MadeWindow>& made = Made();
    // Searches newest first, so a window made later takes events over an older one.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (IsUsable(it->window) && it->window->proc != nullptr) return it->window;
    }
    return nullptr;
}

void RaiseWindow(HWND window) {
    if (!IsUsable(window)) return;
    // Restores (and shows) the window before raising it.
    ShowWindow(window, SW_RESTORE);
    if (window->sdl != nullptr) SDL_RaiseWindow(window->sdl);
}

void PostSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (HWND window = GetEventWindow()) {
                // WM_CLOSE lets DefWindowProcW destroy the window. Only with no event window is
                // WM_QUIT posted, with a null window.
                PostMessageW(window, WM_CLOSE, 0, 0);
            } else {
                PostMessageW(nullptr, WM_QUIT, 0, 0);
            }
            break;
        case SDL_KEYDOWN:
            PostKey(event.key);
            break;
        case SDL_TEXTINPUT:
            PostText(event.text);
            break;
        case SDL_MOUSEMOTION:
            if (HWND window = WindowForId(event.motion.windowID)) {
                // WM_SETCURSOR comes before WM_MOUSEMOVE, as in Win32: HTCLIENT in the low word,
                // the mouse message in the high word. DefWindowProcW then sets the class cursor.
                Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     HTCLIENT | static_cast<LPARAM>(WM_MOUSEMOVE) << 16);
                Post(window, WM_MOUSEMOVE, ButtonFlags(event.motion.state) | KeyFlags(),
                     PointParam(window, event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            PostButton(event.button);
            break;
        case SDL_WINDOWEVENT:
            PostWindowEvent(event.window);
            break;
        default:
            break;
    }
}

} // namespace plat

using plat::IsUsable;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    std::vector<plat::ClassEntry>& classes = plat::Classes();
    const std::u16string name(windowClass->lpszClassName);
    for (const plat::ClassEntry& entry : classes) {
        // A name already registered answers 0 and leaves the first registration as it is.
        if (entry.name == name) return 0;
    }
    classes.push_back(plat::ClassEntry{name, *windowClass});
    classes.back().cls.lpszClassName = classes.back().name.c_str();
    // Atoms count from 0xC000 by registration order: the first class gets 0xC000, the second
    // 0xC001.
    return static_cast<ATOM>(0xC000 + classes.size() - 1);
}

HWND CreateWindowW(const char16_t* className, const char16_t* title, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    (void)x, (void)y, (void)parent, (void)menu, (void)instance, (void)param;
    if (className == nullptr) return nullptr;
    std::vector<plat::ClassEntry>& classes = plat::Classes();
    size_t index = 0;
    // Exact, case-sensitive comparison of the UTF-16 names.
    while (index < classes.size() && classes[index].name != className)
        ++index;
    if (index == classes.size()) {
        plat::LogWindowLine("CreateWindowW(): the window class is not registered");
        return nullptr;
    }
    if (width == CW_USEDEFAULT || width <= 0) width = plat::kDefaultWidth;
    if (height == CW_USEDEFAULT || height <= 0) height = plat::kDefaultHeight;
    HWND window = plat::CreateSdlWindow(plat::ToUtf8(title).c_str(), width, height);
    if (window == nullptr) {
        const std::string line =
            std::string("CreateWindowW(): SDL could not make the window: ") + SDL_GetError();
        plat::LogWindowLine(line.c_str());
        return nullptr;
    }
    // WS_VISIBLE is dropped, so the window stays hidden until ShowWindow or a style change shows
    // it. The position, parent and menu are not used.
    window->style = style & ~WS_VISIBLE;
    window->proc = classes[index].cls.lpfnWndProc;
    std::vector<plat::MadeWindow>& made = plat::Made();
    // Dead records are pruned before the new one is added.
    std::erase_if(made, [](const plat::MadeWindow& m) { return !plat::IsLiveWindow(m.window); });
    made.push_back(plat::MadeWindow{window, index});
    // A new main window starts with no activation seen, no button held and no note given.
    plat::Events().active = -1;
    plat::Events().buttons = 0;
    plat::Events().offscreenNoted = false;
    plat::Events().offscreenNoteOwed = false;
    return window;
}

BOOL ShowWindow(HWND window, int command) {
    if (!IsUsable(window)) return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    // Any command other than SW_HIDE shows the window. The answer is the visibility it had before.
    if (command == SW_HIDE) {
        window->style &= ~WS_VISIBLE;
        plat::ShowWindowRecord(window, false);
        return wasVisible;
    }
    window->style |= WS_VISIBLE;
    plat::ShowWindowRecord(window, true);
    if (window->sdl != nullptr) {
        if (command == SW_MINIMIZE) SDL_MinimizeWindow(window->sdl);
        if (command == SW_RESTORE) SDL_RestoreWindow(window->sdl);
    }
    // With forceActive on, showing activates the window, except when it is minimised. Without it,
    // the offscreen note may be given.
    if (plat::Events().forceActive && command != SW_MINIMIZE) plat::SetActive(window, true);
    if (!plat::Events().forceActive) plat::NoteOffscreenWindow(window);
    return wasVisible;
}

BOOL DestroyWindow(HWND window) {
    if (!IsUsable(window)) return FALSE;
    // WM_DESTROY is sent synchronously while the window is still usable, so its procedure can
    // still work on it. Afterwards the record stays live but IsWindow answers FALSE, and a second
    // call answers FALSE.
    plat::SendToWindow(window, WM_DESTROY, 0, 0);
    window->style &= ~WS_VISIBLE;
    plat::ShowWindowRecord(window, false);
    window->destroyed = true;
    return TRUE;
}

// WM_CLOSE destroys the window. Every message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam, (void)lParam;
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_SETCURSOR) {
        // The class cursor, when the class has one; otherwise the cursor stays as it is.
        const WNDCLASSW* cls = plat::ClassOf(window);
        if (cls != nullptr && cls->hCursor != nullptr) SetCursor(cls->hCursor);
        return 0;
    }
    return 0;
}

BOOL SetWindowTextW(HWND window, const char16_t* text) {
    if (!IsUsable(window)) return FALSE;
    if (window->sdl != nullptr) SDL_SetWindowTitle(window->sdl, plat::ToUtf8(text).c_str());
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    (void)rect;
    return IsUsable(window) ? TRUE : FALSE;
}

HICON LoadIconW(HINSTANCE instance, const char16_t* name) {
    (void)instance, (void)name;
    return nullptr;
}

HGDIOBJ GetStockObject(int object) {
    // Only BLACK_BRUSH has a stock object, whose handle is the address of an int.
    return object == BLACK_BRUSH ? &plat::g_blackBrush : nullptr;
}

int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int max) {
    (void)instance;
    const char16_t* text = nullptr;
    if (id == IDS_APP_TITLE) text = u"Zarvo: Morrowgate of Aldmere";
    if (id == IDS_COMPANY) text = u"Lotho";
    // An unknown id, a null buffer or a max below 1 answers 0 and writes nothing.
    if (text == nullptr || buffer == nullptr || max < 1) return 0;
    int n = 0;
    // At most max - 1 units are copied, followed by a terminator: max 6 copies five units and
    // answers 5.
    while (text[n] != 0 && n < max - 1) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, const char16_t* name) {
    (void)instance;
    // Compares pointer values, so only the resource id matches and a named string never does.
    return name == MAKEINTRESOURCEW(IDR_ACCELERATORS) ? &plat::g_altEnterTable : nullptr;
}

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg) {
    if (table != &plat::g_altEnterTable || msg == nullptr || !IsUsable(window)) return 0;
    if (msg->message != WM_SYSKEYDOWN || msg->wParam != VK_RETURN) return 0;
    // The Alt+Enter repeats of a key held down are ignored.
    if ((msg->lParam & plat::kRepeatBit) != 0) return 0; // a held Alt+Enter toggles once
    // The high word 1 marks the command as coming from an accelerator. It is sent synchronously,
    // and answering 1 tells the caller the message was handled.
    plat::SendToWindow(window, WM_COMMAND, (WPARAM{1} << 16) | IDM_TOGGLE_FULLSCREEN, 0);
    return 1;
}

HCURSOR LoadCursorFromFileW(const char16_t* name) {
    // LR_SHARED is not passed, so each call makes a new record even for the same file.
    return static_cast<HCURSOR>(LoadImageW(nullptr, name, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

BOOL IsCharAlphaNumericW(char16_t ch) {
    // Surrogate halves are never alphanumeric.
    if (ch >= 0xD800 && ch < 0xE000) return FALSE;
    // The UTF-8 locale is made once. If it cannot be made, iswalnum answers under the current
    // locale.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr)) return iswalnum(static_cast<wint_t>(ch)) ? TRUE : FALSE;
    return iswalnum_l(static_cast<wint_t>(ch), utf8) ? TRUE : FALSE;
}
