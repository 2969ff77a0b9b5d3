// The process: the entry, the single-instance rule, the main window's class and window, the log,
// the window procedure, the frame timer, the main loop and the nested loops of modal screens and
// fades. It owns the one game host (made by the factory the program sets), creates it first and
// destroys it last, and hands it every message, frame step and frame. Main thread only.
#pragma once

#include "game/host/game_host_api.h"
#include "game/screens/screen_host_api.h"

#include <cstdint>

// The one game host; null before it is made and after it is destroyed.
extern IGameHost* g_pGameHost;
// The main window and the accelerator table (null until made).
extern HWND g_hMainWnd;
extern HACCEL g_hAccelTable;

// Makes the game host; the program sets it before WinMain (null: no host can be made).
using GameHostFactory = IGameHost* (*)();
void SetGameHostFactory(GameHostFactory factory);

// The entry. The command line is ignored. Answers the process exit code: the WM_QUIT's wParam,
// 0 for every early end (a second start, a failed start-up).
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// Makes the host, then registers "ZARVO_2_WNDCLASS" with MainWndProc and the cursor
// "Zarvo_cursor_main.ani" of the data folder. Nothing is registered without a host.
ATOM RegisterMainWndClass(HINSTANCE instance);
// Makes and shows the window, opens the log in the user folder, logs the folders and runs the
// host's StartupInit; false when any of it fails.
bool CreateMainWnd(HINSTANCE instance, int showCommand);

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True, with the seconds since the last step, once at least the minimum step has passed; the last
// step is then now. False and nothing changed otherwise.
bool TakeElapsedTime(float& seconds);
// The counter in seconds (for time stamps).
double GetTimeSeconds();
// Sets the frame timer's last step to now.
void RestartFrameTimer();

// The nested loop of a modal screen: runs while its modal count is above 0 and no quit was taken.
// Answers the last update's result (0 for a null window).
int32_t RunModalLoop(IModalLoopWindow* window);
// The nested loop of a modal fade: runs until the fade is finished (state 2); with resetTimer the
// frame timer restarts before and after.
int32_t RunFadeLoop(IFadeLoopEffect* fade, bool resetTimer);

// Takes every waiting message: a WM_QUIT sets the quit-requested flag and answers -1; others go
// through the accelerators, then are dispatched. 0 otherwise.
int32_t PumpMessages();
// Dispatches every waiting message without accelerators (the progress pump of long operations).
// A WM_QUIT met here is posted back with its code and the pump stops, so the loops still see it.
void PumpMessagesNoAccel();

// The process exit code taken from the last WM_QUIT.
int GetExitCode();

// Tests: the counter the frame timer reads (counts per second as the frame timer's frequency);
// null restores the performance counter.
using FrameCounterSource = int64_t (*)(void* user);
void SetFrameCounterSource(FrameCounterSource source, void* user);
// One pass of the loops' body (a message, or a step with its update and frame, or a sleep).
void RunLoopPass();
// Called at the start of every loop pass (the script player); null removes it.
using LoopPassHook = void (*)(void* user);
void SetLoopPassHook(LoopPassHook hook, void* user);
