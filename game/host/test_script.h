// The script player: drives the game from outside for tests and sample runs. Each pass of the main
// loop (and of every nested loop) it checks the current step's condition and, once it holds, runs
// the step's action: a click at a control's centre or at a GUI point, a key, typed text or a close,
// posted to the main window as its own messages so that they take the window's real input path,
// or a shot of the back buffer written as a PNG file. ZARVO_TEST_SCRIPT=<file> makes the program
// run the script of that file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMainLogic;

class CTestScript {
public:
    // The script drives that host (borrowed; null: no step ever holds).
    explicit CTestScript(CMainLogic* host) : m_pHost(host) {}
    // Takes its loop-pass hook back when it set one.
    ~CTestScript();
    CTestScript(const CTestScript&) = delete;
    CTestScript& operator=(const CTestScript&) = delete;

    enum ECondition : int32_t {
        TSC_Always,
        TSC_WndLoaded,      // text: the window's ID
        TSC_ControlVisible, // text: the control's path
        TSC_GameState,      // value: the game state
        TSC_ProfileCurrent, // text: the player's name (empty: any player)
        TSC_GameSeconds,    // seconds: of play time since the script started
        TSC_StateReady,     // value: the game state, with no fade running and input on
        TSC_WndAlone,       // text: the only window loaded, still, with no fade running and input on
        TSC_WndStill,       // text: the window's ID; loaded, not scaling or fading, no fade running
                            // and input on
        TSC_StepSeconds,    // seconds: of play time since the step before ran
        TSC_ControlEnabled, // text: the control's path; visible, drawn in full and taking input, with
                            // no fade running and input on
        TSC_Landed,         // the level running and ready (as TSC_StateReady of it), nothing of it flying
        TSC_Charged,        // text: the ID of a skip button of the level's frame shown; it has charged,
                            // the level running and ready
        TSC_FileExists,     // text: the path of a file (what a test outside makes when the game
                            // may go on)
    };
    enum EAction : int32_t {
        TSA_ClickControl, // text: the control's path
        TSA_ClickPoint,   // x, y: a GUI point
        TSA_Key,          // value: the virtual key
        TSA_Text,         // text: typed
        TSA_Close,        // the window's close
        TSA_Shot,         // text: the PNG file
    };
    struct SStep {
        ECondition condition = TSC_Always;
        std::u16string conditionText;
        int32_t conditionValue = 0;
        float seconds = 0.0f;
        EAction action = TSA_Close;
        std::u16string actionText;
        float x = 0.0f;
        float y = 0.0f;
        int32_t key = 0;
    };

    void AddStep(const SStep& step) { m_steps.push_back(step); }
    // Reads one step per line: "<condition> [argument] : <action> [arguments]", conditions
    // "always", "wnd ID", "visible PATH", "state N", "profile [NAME]", "seconds T", "ready N",
    // "alone ID", "still ID", "after T", "enabled PATH", "landed", "charged ID", "file PATH"; actions
    // "click PATH", "point X Y", "key VK", "text TEXT", "close", "shot FILE". Lines starting with
    // '#' and blank lines are skipped. False, with a log line naming the line, on a bad line.
    // Steps read before a bad line are kept.
    bool ParseText(const std::string& text);
    bool LoadFile(const char* fileName);

    // One pass: the current step runs when its condition holds; true when a step ran. A step waits
    // until the messages the steps before it posted have all been handled and a frame has been
    // presented since, so that what it tests or shoots shows their effect.
    bool Pass();
    size_t GetStepCount() const { return m_steps.size(); }
    bool IsDone() const { return m_nNext >= m_steps.size(); }
    size_t GetNextStep() const { return m_nNext; }
    // The action's window point of a GUI point (the inverse of the host's ScreenToGUI).
    bool GUIToWindow(float x, float y, int32_t& wx, int32_t& wy) const;
    // Writes the back buffer as a PNG file; false when there is no device or the write fails.
    bool TakeShot(const char* fileName) const;

    // The script of ZARVO_TEST_SCRIPT for the host, run on every loop pass while it lives; null
    // without the variable or when the script does not load.
    static std::unique_ptr<CTestScript> InstallFromEnvironment(CMainLogic* host);

private:
    bool Holds(const SStep& step) const;
    bool Act(const SStep& step) const;
    bool PostClick(float guiX, float guiY) const;
    // No fade running and the game taking input.
    bool IsIdle() const;
    // The level running, no fade running and the game taking input.
    bool IsLevelReady() const;

    CMainLogic* m_pHost;
    bool m_blHooked = false;

    std::vector<SStep> m_steps;
    size_t m_nNext = 0;
    double m_dStartPlayTime = -1.0;
    double m_dStepPlayTime = 0.0; // when the step before ran
    // The renderer's frame count when messages were last seen waiting (or a step last ran).
    int64_t m_nSettledFrame = -1;
};
