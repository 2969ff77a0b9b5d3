// What the program entry, the window procedure and the loops (main_window.h) need of the one game
// host: its flags and counters and the calls they make into it. The game host implements it; tests
// drive the entry with a probe host.
#pragma once

#include "platform/win/win_window.h"

#include <cstdint>

// The flags and counters the entry reads and writes, and every call it makes into the host.
class IGameHost {
public:
    virtual ~IGameHost() = default;

    // Flags.
    virtual bool IsActive() const = 0;  // the window is active
    virtual bool IsRunning() const = 0; // between OnGameStart and OnGameExit
    virtual bool IsQuitRequested() const = 0;
    virtual void SetQuitRequested(bool requested) = 0;
    virtual bool IsQuitting() const = 0; // the quit fade runs
    virtual bool IsBusy() const = 0;     // a level is released or the game shuts down
    virtual bool IsLevelLoading() const = 0;
    virtual bool IsLevelSaving() const = 0;
    virtual bool HasLevel() const = 0;
    // The in-game border screen's exit-requested flag.
    virtual bool IsLevelExitRequested() const = 0;
    virtual void SetLevelExitRequested(bool requested) = 0;

    // Counters, in seconds. Both clocks are kept in double precision: a float sum of millisecond
    // steps stops growing after nine hours.
    virtual double GetTotalPlayTime() const = 0;
    virtual void SetTotalPlayTime(double seconds) = 0;
    virtual double GetAutosaveCountdown() const = 0;
    virtual void SetAutosaveCountdown(double seconds) = 0;
    virtual double GetCloseRequestTime() const = 0;
    virtual void SetCloseRequestTime(double seconds) = 0;

    // Folders (engine form, ending in a separator where the host keeps one).
    virtual const char16_t* GetProgramFolder() const = 0;
    virtual const char16_t* GetShaderFolder() const = 0;
    virtual const char16_t* GetDataFolder() const = 0;
    virtual const char16_t* GetAudioFolder() const = 0;
    virtual const char16_t* GetUserFolder() const = 0;
    // Makes the data folder current (the window class loads its cursor from there).
    virtual bool EnterDataFolder() = 0;

    // Start-up and shutdown, in the entry's order.
    virtual bool StartupInit(HINSTANCE instance, HWND window) = 0;
    virtual bool OnGameStart() = 0;
    virtual void OnGameExit() = 0;
    virtual void ExitCleanUp() = 0;

    // One frame step and one frame.
    virtual int32_t Update(float step) = 0;
    virtual void RenderFrame() = 0;

    // Window messages.
    virtual void OnActivate(bool active) = 0;
    // With a renderer: applies its current cursor and answers true; false without one.
    virtual bool ApplyRendererCursor() = 0;
    // With a renderer: selects the cursor "default".
    virtual void SetDefaultCursor() = 0;
    // True when it filled the record.
    virtual bool GetMinMaxInfo(MINMAXINFO* info) = 0;
    // The renderer records the mouse position, or that the mouse left the window.
    virtual void RecordMousePosition(int32_t x, int32_t y) = 0;
    virtual void MarkMouseOutside() = 0;
    virtual bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) = 0;
    virtual bool OnChar(char16_t ch, uint32_t repeat, uint32_t flags) = 0;
    virtual bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual bool OnLButtonDown(int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual bool OnLButtonUp(int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual bool OnRButtonDown(int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual bool OnRButtonUp(int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual void ToggleFullScreen() = 0;

    // A close of the window during a level: the entry has set the level-exit flag; the host asks
    // the in-game border screen to save and leave (posting "btn_exit"), or, with no border to post
    // to, runs the border's exit path itself. False when neither could start: the entry clears the
    // flag, so a later close is handled again.
    virtual bool RequestLevelExit() = 0;
};

// A modal fade as its nested loop sees it: the loop runs until the state is 2 (finished).
class IFadeLoopEffect {
public:
    virtual int32_t GetFadeState() const = 0;

protected:
    ~IFadeLoopEffect() = default;
};
