/*
 * Runs the process: WinMain refuses a second start on the same user folder, makes the game host
 * through the registered factory, registers and creates the window, opens the log, starts the game
 * and then calls RunLoopPass until the host reports a quit. MainWndProc passes window messages to
 * the host, which every handler reaches through g_pGameHost, while g_entry keeps the process-wide
 * state: the factory, the counter source, the exit code and the texts. Time comes from the frame
 * timer read through ReadCounter, and RunModalLoop, RunFadeLoop and PumpMessages run the same pass
 * or pump nested inside host calls. SetGameHostFactory, and any counter source, must be set before
 * WinMain runs.
 */
#include "game/host/main_window.h"

#include "engine/core/engine_log.h"
#include "engine/core/frame_timer.h"
#include "engine/core/utf_convert.h"
#include "platform/files/files.h"
#include "platform/files/user_folder.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/single_instance.h"
#include "platform/win/timing.h"
#include "platform/win/utf16.h"
#include "platform/win/wait_clock.h"
#include "platform/win/win_user.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Made in RegisterMainWndClass and deleted by WinMain; every handler checks it for null.
IGameHost* g_pGameHost = nullptr;
HWND g_hMainWnd = nullptr;
HACCEL g_hAccelTable = nullptr;

namespace {

constexpr const char16_t* kClassName = u"ZARVO_2_WNDCLASS";
constexpr const char* kGameFolderName = "Zarvo_MorrowgateOfAldmere_WZ";
constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr int kTextBufferSize = 128;
// Once WinMain sets this, TakeElapsedTime refuses steps shorter than a millisecond.
constexpr double kMinimumStep = 0.001;
// An inactive host is polled every 50 ms instead of spinning.
constexpr DWORD kInactiveSleepMs = 50;
constexpr DWORD kStartPauseMs = 500;
constexpr int kStartFailedExitCode = 1;
constexpr const char16_t* kLogFileName = u"Zarvo_Morrowgate_2.log";

// Process-wide entry state: the host factory, the optional counter source, the toggle re-entry
// guard, the exit code taken from WM_QUIT, and the title and company texts loaded in
// IsSecondStart.
struct EntryState {
    GameHostFactory factory = nullptr;
    FrameCounterSource counter = nullptr;
    void* counterUser = nullptr;
    bool toggleGuard = false; // a window/full-screen toggle runs
    int exitCode = 0;
    int leftoversRemoved = 0; // temporary files of crashed writes removed at start-up
    // The last result of the host's Update, which the nested loops return.
    int32_t lastUpdate = 0;
    char16_t title[kTextBufferSize] = {};
    char16_t company[kTextBufferSize] = {};
};

EntryState g_entry;

int64_t ReadCounter() {
    // All time reading goes through here, so a test source replaces the performance counter for
    // the frame timer and GetTimeSeconds alike.
    return g_entry.counter != nullptr ? g_entry.counter(g_entry.counterUser) : plat::GetPerformanceCounter();
}

void LogPlatformLine(const char* line, void*) {
    DI20::WriteLog(u"%s", DI20::Utf8ToUtf16(line).c_str());
}

// ZARVO_TEST_DESKTOP=WxH: the desktop, a work area 40 pixels lower, and the adapter's modes.
void ApplyTestDesktop() {
    // For example, 1280x1024 gives a 1280x984 work area and the modes 1280x1024, 1024x768,
    // 1366x768 and 1920x1080; the listed 1280x1024 is skipped as a duplicate of the desktop, and
    // the five-entry array holds the desktop plus all four. Heights of 40 or less are refused so
    // the work area keeps a positive height.
    const char* text = std::getenv("ZARVO_TEST_DESKTOP");
    int width = 0;
    int height = 0;
    if (text == nullptr || std::sscanf(text, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 40)
        return;
    plat::ScreenOverride screen;
    screen.width = width;
    screen.height = height;
    screen.workArea = RECT{0, 0, width, height - 40};
    plat::SetScreenOverride(&screen);
    const D3DDISPLAYMODE desktop = {static_cast<UINT>(width), static_cast<UINT>(height), 60, D3DFMT_X8R8G8B8};
    D3DDISPLAYMODE modes[5] = {desktop};
    UINT count = 1;
    for (const D3DDISPLAYMODE& mode :
         {D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8}, D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8},
          D3DDISPLAYMODE{1366, 768, 60, D3DFMT_X8R8G8B8}, D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8}}) {
        if (mode.Width != desktop.Width || mode.Height != desktop.Height) modes[count++] = mode;
    }
    plat::SetDisplayModes(desktop, modes, count);
}

bool EnvironmentSwitch(const char* name) {
    // Only the exact value 1 turns a switch on.
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The pumps' common body for one message: WM_QUIT answers true and is left to the caller.
bool DispatchWithAccelerators(const MSG& msg) {
    if (msg.message == WM_QUIT) return true;
    // A message that the accelerator table took is not translated or dispatched again.
    if (!TranslateAcceleratorW(g_hMainWnd, g_hAccelTable, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return false;
}

// The first request to end the game stamps the time the clean-up is measured from.
void StampCloseRequest(IGameHost* host) {
    // A time of zero or below counts as not yet stamped.
    if (host->GetCloseRequestTime() <= 0.0) host->SetCloseRequestTime(GetTimeSeconds());
}

void TakeQuit(const MSG& msg) {
    // The exit code is WM_QUIT's wParam, as PostQuitMessage set it.
    g_entry.exitCode = static_cast<int>(msg.wParam);
    if (g_pGameHost == nullptr) return;
    StampCloseRequest(g_pGameHost);
    g_pGameHost->SetQuitRequested(true);
}

bool QuitRequested() {
    // No host counts as a quit, so the nested loops end.
    return g_pGameHost == nullptr || g_pGameHost->IsQuitRequested();
}

// WM_CLOSE: a close during a level asks the border screen to leave it; otherwise the window goes.
void OnClose(HWND window) {
    IGameHost* host = g_pGameHost;
    if (host == nullptr) return;
    // The close time is stamped again on each WM_CLOSE.
    host->SetCloseRequestTime(GetTimeSeconds());
    // While the level is released (busy) it is as good as gone: the window closes.
    const bool inLevel = host->HasLevel() && !host->IsLevelLoading() && !host->IsBusy();
    if (inLevel) {
        // A close during a save, or while an exit is already asked for, is dropped; if the exit
        // could not be started, the flag is cleared so a later close tries again.
        if (host->IsLevelSaving() || host->IsLevelExitRequested()) return;
        host->SetLevelExitRequested(true);
        if (!host->RequestLevelExit()) {
            DI20::WriteLog(u"MainWndProc(): WM_CLOSE: the level could not be left; the close is dropped");
            host->SetLevelExitRequested(false);
        }
        return;
    }
    // Outside a level, a close during a save is dropped too.
    if (!host->IsLevelSaving()) DestroyWindow(window);
}

LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) {
    IGameHost* host = g_pGameHost;
    if (host == nullptr || host->IsBusy()) return 0;
    // Characters arrive one UTF-16 unit per message: the translation to units is the identity.
    if (host->OnChar(static_cast<char16_t>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
    return DefWindowProcW(window, WM_CHAR, wParam, lParam);
}

// The guard stops a toggle command that PumpMessages dispatches during the switch from starting
// another one; toggles are also refused while a level loads or saves or the host is busy.
void OnToggleCommand() {
    IGameHost* host = g_pGameHost;
    if (host == nullptr || g_entry.toggleGuard || host->IsLevelLoading() || host->IsLevelSaving() ||
        host->IsBusy()) {
        return;
    }
    g_entry.toggleGuard = true;
    host->ToggleFullScreen();
    PumpMessages();
    g_entry.toggleGuard = false;
}

LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    IGameHost* host = g_pGameHost;
    if (host == nullptr) return 0;
    // LOWORD and HIWORD make both coordinates unsigned 16-bit values, 0 to 65535. The position is
    // recorded even while busy; only the handlers are skipped.
    const int32_t x = LOWORD(static_cast<uintptr_t>(lParam));
    const int32_t y = HIWORD(static_cast<uintptr_t>(lParam));
    const uint32_t buttons = static_cast<uint32_t>(wParam);
    host->RecordMousePosition(x, y);
    if (host->IsBusy()) return 0;
    switch (message) {
        case WM_MOUSEMOVE:
            host->OnMouseMove(x, y, buttons);
            break;
        case WM_LBUTTONDOWN:
            host->OnLButtonDown(x, y, buttons);
            break;
        case WM_LBUTTONUP:
            host->OnLButtonUp(x, y, buttons);
            break;
        case WM_RBUTTONDOWN:
            host->OnRButtonDown(x, y, buttons);
            break;
        case WM_RBUTTONUP:
            host->OnRButtonUp(x, y, buttons);
            break;
        default:
            break;
    }
    return 0;
}

// Steps 1 and 2: the texts, and the first game of this user folder raised instead of a second.
bool IsSecondStart() {
    // The title and company are loaded even for a second start. A user folder that cannot be found
    // claims nothing and counts as a first start. Removed files are only counted here, and
    // CreateMainWnd logs the number once the log is open.
    LoadStringW(nullptr, IDS_APP_TITLE, g_entry.title, kTextBufferSize);
    LoadStringW(nullptr, IDS_COMPANY, g_entry.company, kTextBufferSize);
    const plat::UserFolder folder =
        plat::GetUserFolder(plat::ToUtf8(g_entry.company).c_str(), kGameFolderName);
    if (folder.path.empty()) return false;
    const plat::InstanceClaim claim = plat::ClaimSingleInstance(folder.path);
    // Only the game holding the folder writes in it: temporaries of other processes are what a
    // crash inside a write left behind.
    if (claim == plat::InstanceClaim::First)
        g_entry.leftoversRemoved = plat::RemoveLeftoverReplaceFiles(folder.path.c_str());
    return claim == plat::InstanceClaim::Second;
}

// A start that failed ends the process with a status that says so, and says so on stderr too, with
// the log that says why: the window may never have shown. Called before the host goes.
int StartFailed() {
    // The log path printed is the user folder followed directly by the log file name; without a
    // user folder only the short line is printed. The code returned is always 1.
    const char16_t* folder = g_pGameHost != nullptr ? g_pGameHost->GetUserFolder() : nullptr;
    if (folder != nullptr && folder[0] != 0) {
        std::fprintf(stderr, "zarvo: start-up failed; the game ends (its log says why: %s%s)\n",
                     plat::ToUtf8(folder).c_str(), plat::ToUtf8(kLogFileName).c_str());
    } else {
        std::fprintf(stderr, "zarvo: start-up failed; the game ends\n");
    }
    return kStartFailedExitCode;
}

void ShutdownProcess() {
    // The log sinks are set only after the window exists, so they are cleared only then; the
    // instance claim is released in every case.
    if (g_hMainWnd != nullptr) {
        plat::SetWindowLogSink(nullptr, nullptr);
        plat::SetCursorLogSink(nullptr, nullptr);
    }
    plat::ReleaseSingleInstance();
}

} // namespace

void SetGameHostFactory(GameHostFactory factory) {
    // Must be set before WinMain, which makes the host through it.
    g_entry.factory = factory;
}

void SetFrameCounterSource(FrameCounterSource source, void* user) {
    g_entry.counter = source;
    // The user pointer is dropped together with a null source.
    g_entry.counterUser = source != nullptr ? user : nullptr;
}

int GetExitCode() {
    return g_entry.exitCode;
}

bool TakeElapsedTime(float& seconds) {
    // There is no step while the frequency is unset or before the minimum interval has passed, and
    // the last counter moves only on success, so short passes add up. With the 0.001 minimum, a
    // pass 0.4 ms after the last step returns false, and one at 1.2 ms returns 0.0012 seconds.
    DI20::CGFrameTimer& timer = DI20::GetFrameTimer();
    if (timer.m_dFrequency <= 0.0) return false;
    const int64_t now = ReadCounter();
    const double elapsed = static_cast<double>(now - timer.m_nLastStepCounter) / timer.m_dFrequency;
    if (elapsed < timer.m_dMinInterval) return false;
    seconds = static_cast<float>(elapsed);
    timer.m_nLastStepCounter = now;
    return true;
}

double GetTimeSeconds() {
    const DI20::CGFrameTimer& timer = DI20::GetFrameTimer();
    // Until the timer has a frequency, counts are read as nanoseconds.
    const double frequency = timer.m_dFrequency > 0.0 ? timer.m_dFrequency : 1e9;
    return static_cast<double>(ReadCounter()) / frequency;
}

void RestartFrameTimer() {
    // Drops the time since the last step, so the next step is measured from now.
    DI20::GetFrameTimer().m_nLastStepCounter = ReadCounter();
}

namespace {
LoopPassHook g_loopPassHook = nullptr;
void* g_loopPassUser = nullptr;
} // namespace

void SetLoopPassHook(LoopPassHook hook, void* user) {
    g_loopPassHook = hook;
    g_loopPassUser = user;
}

void RunLoopPass() {
    // One pass handles either one message or one time step, never both, so Update does not run
    // while messages wait. Play time and the autosave countdown take every step, active or not. An
    // active running host updates and draws; an otherwise inactive quitting host only updates, so
    // its fade advances; any other host sleeps 50 ms.
    IGameHost* host = g_pGameHost;
    if (host == nullptr) return;
    if (g_loopPassHook != nullptr) g_loopPassHook(g_loopPassUser);
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (DispatchWithAccelerators(msg)) TakeQuit(msg);
        return;
    }
    float step = 0.0f;
    const bool stepped = TakeElapsedTime(step);
    if (stepped) {
        // Both clocks run whatever the window does.
        host->SetTotalPlayTime(host->GetTotalPlayTime() + step);
        host->SetAutosaveCountdown(host->GetAutosaveCountdown() - step);
    }
    if (host->IsActive() && host->IsRunning()) {
        if (stepped) {
            g_entry.lastUpdate = host->Update(step);
            host->RenderFrame();
        }
    } else if (host->IsQuitting()) {
        if (stepped) g_entry.lastUpdate = host->Update(step);
    } else {
        Sleep(kInactiveSleepMs);
    }
}

int32_t RunModalLoop(IModalLoopWindow* window) {
    if (window == nullptr) return 0;
    // The timer restarts on entry and on exit, so the outer loop's next step does not carry time
    // from before either point.
    RestartFrameTimer();
    while (!QuitRequested() && window->GetModalCount() > 0)
        RunLoopPass();
    RestartFrameTimer();
    return g_entry.lastUpdate;
}

int32_t RunFadeLoop(IFadeLoopEffect* fade, bool resetTimer) {
    if (fade == nullptr) return 0;
    if (resetTimer) RestartFrameTimer();
    // Runs until the effect reports state 2 or a quit is requested, and restarts the timer only
    // when asked.
    while (!QuitRequested() && fade->GetFadeState() != 2)
        RunLoopPass();
    if (resetTimer) RestartFrameTimer();
    return g_entry.lastUpdate;
}

int32_t PumpMessages() {
    MSG msg;
    // Drains the queue; a WM_QUIT is recorded by TakeQuit and ends the drain with -1.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (DispatchWithAccelerators(msg)) {
            TakeQuit(msg);
            return -1;
        }
    }
    return 0;
}

void PumpMessagesNoAccel() {
    // Dispatches without accelerators or character translation.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Not ours to take: the loop that owns the quit finds it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessageW(&msg);
    }
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    IGameHost* host = g_pGameHost;
    switch (message) {
        // WM_DESTROY posts the quit that a main-loop pass takes through TakeQuit.
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
        case WM_QUIT:
        case WM_EXITSIZEMOVE:
            return 0;
        case WM_ACTIVATE:
            // Both activation messages go to OnActivate, which acts only on a change; any non-zero
            // activation kind counts as active.
            if (host != nullptr) host->OnActivate(LOWORD(wParam) != 0);
            return 0;
        case WM_ACTIVATEAPP:
            if (host != nullptr) host->OnActivate(wParam != 0);
            return 0;
        case WM_PAINT:
            // The rectangle is validated even while busy, so WM_PAINT is not sent again for it.
            if (host != nullptr && !host->IsBusy()) host->RenderFrame();
            ValidateRect(window, nullptr);
            return 0;
        case WM_CLOSE:
            OnClose(window);
            return 0;
        case WM_SETCURSOR:
            // Returning 1 tells Windows the cursor is set; otherwise the class cursor applies.
            if (host != nullptr && host->ApplyRendererCursor()) return 1;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_GETMINMAXINFO:
            if (host != nullptr && host->GetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam))) return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_NCMOUSEMOVE:
            // The default cursor is set while the mouse is over the frame.
            if (host != nullptr) host->SetDefaultCursor();
            return 0;
        case WM_KEYDOWN:
            // Keys are dropped while busy, and a key the host takes is not passed on.
            if (host == nullptr || host->IsBusy()) return 0;
            if (host->OnKeyDown(static_cast<uint32_t>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_CHAR:
            return OnChar(window, wParam, lParam);
        case WM_COMMAND:
            if (LOWORD(wParam) == IDM_TOGGLE_FULLSCREEN) OnToggleCommand();
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return OnMouse(message, wParam, lParam);
        case WM_MOUSELEAVE:
            if (host != nullptr) host->MarkMouseOutside();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

ATOM RegisterMainWndClass(HINSTANCE instance) {
    // The host is made here, so the factory must be set first. On failure this logs and returns 0;
    // WinMain does not check the result, but CreateMainWnd then fails on the null host.
    g_pGameHost = g_entry.factory != nullptr ? g_entry.factory() : nullptr;
    if (g_pGameHost == nullptr) {
        plat::LogWindowLine("RegisterMainWndClass(): the game host could not be made");
        return 0;
    }
    WNDCLASSW cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = MainWndProc;
    cls.hInstance = instance;
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN_ICON));
    // A missing or refused cursor file leaves the class without one: the arrow stays.
    g_pGameHost->EnterDataFolder();
    cls.hCursor = LoadCursorFromFileW(u"Zarvo_cursor_main.ani");
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    cls.lpszClassName = kClassName;
    return RegisterClassW(&cls);
}

bool CreateMainWnd(HINSTANCE instance, int showCommand) {
    IGameHost* host = g_pGameHost;
    if (host == nullptr) return false;
    g_hMainWnd = CreateWindowW(kClassName, g_entry.title, kMainWindowStyle, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                               0, nullptr, nullptr, instance, nullptr);
    if (g_hMainWnd == nullptr) return false;
    ShowWindow(g_hMainWnd, showCommand);
    UpdateWindow(g_hMainWnd);

    // The log opens in the user folder only after the window shows; the five folders are then
    // written one per line, with a null folder as an empty line.
    DI20::SetLogFolder(host->GetUserFolder());
    DI20::OpenLogFile(kLogFileName, true);
    plat::SetWindowLogSink(LogPlatformLine, nullptr);
    plat::SetCursorLogSink(LogPlatformLine, nullptr);
    for (const char16_t* folder : {host->GetProgramFolder(), host->GetShaderFolder(), host->GetDataFolder(),
                                   host->GetAudioFolder(), host->GetUserFolder()}) {
        DI20::WriteLog(u"%s", folder != nullptr ? folder : u"");
    }
    // The leftover count from IsSecondStart is logged now and cleared.
    if (g_entry.leftoversRemoved > 0) {
        DI20::WriteLog(u"WinMain(): %d temporary files of interrupted writes removed from the user folder",
                       g_entry.leftoversRemoved);
        g_entry.leftoversRemoved = 0;
    }
    // The result is the host's start-up init.
    return host->StartupInit(instance, g_hMainWnd);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    (void)previous, (void)commandLine;
    g_entry.exitCode = 0;
    // A write past the file-size limit fails as one on a full disk does, and the game says so,
    // instead of the signal ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // The frame timer is set up before anything reads the time; a second start returns 0 before
    // any host or window exists.
    DI20::InitFrameTimer();
    if (IsSecondStart()) return 0;

    // The test switches apply before the window and renderer exist.
    plat::SetForceActive(EnvironmentSwitch("ZARVO_FORCE_ACTIVE"));
    ApplyTestDesktop();
    // The result goes unchecked: a host that could not be made leaves CreateMainWnd to fail.
    RegisterMainWndClass(instance);
    if (!CreateMainWnd(instance, showCommand)) {
        // Both failed-start paths log, report on stderr through StartFailed while the host can
        // still name its folder, then delete the host, close the log and release the instance
        // claim.
        DI20::WriteLog(u"WinMain(): start-up failed; the game ends");
        const int code = StartFailed();
        if (g_pGameHost != nullptr) delete g_pGameHost;
        g_pGameHost = nullptr;
        DI20::ShutdownLog();
        ShutdownProcess();
        return code;
    }
    g_hAccelTable = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    // After a half-second pause the minimum step is set and the timer restarted, so the start-up
    // time is not taken as the first step.
    Sleep(kStartPauseMs);
    DI20::GetFrameTimer().m_dMinInterval = kMinimumStep;
    RestartFrameTimer();
    DI20::PinThreadToFirstCpu();
    if (!g_pGameHost->OnGameStart()) {
        const int code = StartFailed();
        delete g_pGameHost;
        g_pGameHost = nullptr;
        DI20::ShutdownLog();
        ShutdownProcess();
        return code;
    }
    RestartFrameTimer();
    // Passes run until the host reports a quit, which TakeQuit sets when WM_QUIT arrives.
    while (!g_pGameHost->IsQuitRequested())
        RunLoopPass();

    StampCloseRequest(g_pGameHost); // a quit that no request stamped measures from here
    g_pGameHost->OnGameExit();
    g_pGameHost->ExitCleanUp();
    // The clean-up time is measured from the close request to the end of ExitCleanUp.
    DI20::WriteLog(u"\n\n\nWinMain(): Total CleanUp() time = %f\n\n",
                   GetTimeSeconds() - g_pGameHost->GetCloseRequestTime());
    delete g_pGameHost;
    g_pGameHost = nullptr;
    DI20::ShutdownLog();
    ShutdownProcess();
    // The exit code is WM_QUIT's wParam, or 0 if no quit was taken.
    return g_entry.exitCode;
}
