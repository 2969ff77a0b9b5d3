/*
 * Runs a line-based test script against the live game, one step after another, each step pairing a
 * condition with an action. ParseText turns lines of the form "condition : action" into steps, and
 * LoadFile feeds it a whole file. InstallFromEnvironment loads the file named by ZARVO_TEST_SCRIPT
 * and hands RunScriptPass to SetLoopPassHook. Pass waits until no message is queued and a frame
 * has been drawn since then. It then tests the next step with Holds and, when that holds, fires
 * Act. Act posts mouse, key, character or close messages to the main window, or writes the back
 * buffer to a PNG file.
 */
#include "game/test_script.h"

#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/renderer.h"
#include "game/main_logic.h"
#include "game/main_window.h"
#include "game/user_profile.h"
#include "platform/gfx/png_file_write.h"
#include "platform/win/messages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

using namespace DI20;

namespace {

// The control at the path (new reference), or null.
TRefPtr<CGUIControl3> FindPath(const std::u16string& path) {
    CGUIManager3* manager = g_pMainLogic != nullptr ? g_pMainLogic->PeekGUIManager() : nullptr;
    if (manager == nullptr) return {};
    return TRefPtr<CGUIControl3>::Adopt(manager->FindControl(path.c_str(), nullptr));
}

// Packs client pixels as mouse messages expect: x in the low 16 bits and y in the high 16. For
// example, (100, 50) gives 0x00320064.
LPARAM PointParam(int32_t x, int32_t y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                               (static_cast<uint32_t>(x) & 0xFFFFu));
}

// Posts a move, a press and a release at one point. The && stops at the first failed post, and the
// function answers false.
bool PostClick(float guiX, float guiY) {
    int32_t x = 0;
    int32_t y = 0;
    if (g_hMainWnd == nullptr || !CTestScript::GUIToWindow(guiX, guiY, x, y)) return false;
    const LPARAM at = PointParam(x, y);
    return PostMessageW(g_hMainWnd, WM_MOUSEMOVE, 0, at) &&
           PostMessageW(g_hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
           PostMessageW(g_hMainWnd, WM_LBUTTONUP, 0, at);
}

CTestScript g_script;

// Key message words: a repeat count of 1, and a release's previous-state and transition bits.
constexpr LPARAM kOneStroke = 1;
constexpr LPARAM kReleased = static_cast<LPARAM>(0xC0000000u);

// No fade running and the game taking input.
bool IsIdle() {
    // Only Holds calls this, and only after its own null check on g_pMainLogic.
    return !g_pMainLogic->IsFadeActive() && g_pMainLogic->IsInputEnabled();
}

// Matches the hook's signature; the pointer argument is ignored, and the file's single script
// runs.
void RunScriptPass(void*) {
    g_script.Pass();
}

} // namespace

// For example, "state 2 : click wnd_map\\btn_ok" becomes a TSC_GameState step with conditionValue
// 2 and a TSA_ClickControl step on that path.
bool CTestScript::ParseText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Skipped lines are counted too, so the logged number is the line's place in the file.
        ++number;
        // Strips the carriage return of CRLF files; LoadFile reads in binary mode, so the carriage
        // return is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        // Splits at the first " : " with its spaces. A line without it fails, because ok starts
        // false.
        const size_t colon = line.find(" : ");
        std::istringstream condition(line.substr(0, colon));
        std::istringstream action(colon == std::string::npos ? std::string() : line.substr(colon + 3));
        SStep step;
        std::string word;
        std::string rest;
        condition >> word;
        std::getline(condition >> std::ws, rest);
        if (!condition && !condition.eof()) rest.clear();
        bool ok = colon != std::string::npos;
        // "wnd", "visible", "alone" and "still" need a name after them; "state" and "ready" need
        // an integer; "profile" may stand alone.
        if (word == "always") {
            step.condition = TSC_Always;
        } else if (word == "wnd" && !rest.empty()) {
            step.condition = TSC_WndLoaded;
        } else if (word == "visible" && !rest.empty()) {
            step.condition = TSC_ControlVisible;
        } else if (word == "state") {
            step.condition = TSC_GameState;
            ok = ok && std::sscanf(rest.c_str(), "%d", &step.conditionValue) == 1;
        } else if (word == "profile") {
            step.condition = TSC_ProfileCurrent;
        } else if (word == "ready") {
            step.condition = TSC_StateReady;
            ok = ok && std::sscanf(rest.c_str(), "%d", &step.conditionValue) == 1;
        } else if (word == "alone" && !rest.empty()) {
            step.condition = TSC_WndAlone;
        } else if (word == "still" && !rest.empty()) {
            step.condition = TSC_WndStill;
        } else if (word == "seconds" || word == "after") {
            // "seconds" counts from the script's first pass and "after" from the firing of the
            // previous step.
            step.condition = word == "after" ? TSC_StepSeconds : TSC_GameSeconds;
            ok = ok && std::sscanf(rest.c_str(), "%f", &step.seconds) == 1;
        } else {
            ok = false;
        }
        // The text is kept for every kind, even where Holds never reads it (e.g. the "3" of "state
        // 3").
        step.conditionText = Utf8ToUtf16(rest);
        word.clear();
        rest.clear();
        action >> word;
        std::getline(action >> std::ws, rest);
        if (word == "click" && !rest.empty()) {
            step.action = TSA_ClickControl;
        } else if (word == "point") {
            step.action = TSA_ClickPoint;
            // For example, "point 400 300" clicks at GUI coordinates (400, 300).
            ok = ok && std::sscanf(rest.c_str(), "%f %f", &step.x, &step.y) == 2;
        } else if (word == "key") {
            step.action = TSA_Key;
            ok = ok && std::sscanf(rest.c_str(), "%d", &step.key) == 1;
        } else if (word == "text") {
            step.action = TSA_Text;
        } else if (word == "close") {
            step.action = TSA_Close;
        } else if (word == "shot" && !rest.empty()) {
            step.action = TSA_Shot;
        } else {
            ok = false;
        }
        step.actionText = Utf8ToUtf16(rest);
        // The first bad line ends parsing with false. Steps from the lines before it stay in
        // m_steps.
        if (!ok) {
            WriteLog(u"CTestScript::ParseText(): line %d is not a step", number);
            return false;
        }
        m_steps.push_back(step);
    }
    return true;
}

bool CTestScript::LoadFile(const char* fileName) {
    // A null name opens "", which fails and is logged.
    std::ifstream in(fileName != nullptr ? fileName : "", std::ios::binary);
    if (!in) {
        WriteLog(u"CTestScript::LoadFile(): the script cannot be opened");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseText(text.str());
}

bool CTestScript::Holds(const SStep& step) const {
    if (g_pMainLogic == nullptr) return false;
    switch (step.condition) {
        case TSC_Always:
            return true;
        case TSC_WndLoaded: {
            CGUIManager3* manager = g_pMainLogic->PeekGUIManager();
            return manager != nullptr &&
                   TRefPtr<CGUIWnd3>::Adopt(manager->FindWnd(step.conditionText.c_str()));
        }
        case TSC_ControlVisible: {
            const TRefPtr<CGUIControl3> control = FindPath(step.conditionText);
            if (!control) return false;
            // A control counts as visible only if it and every ancestor carry GUI_FLAG_VISIBLE.
            for (CGUIControl3* c = control.Get(); c != nullptr; c = c->PeekParent()) {
                if ((c->GetGUIFlags() & GUI_FLAG_VISIBLE) == 0) return false;
            }
            return true;
        }
        case TSC_GameState:
            return g_pMainLogic->GetGameState() == step.conditionValue;
        case TSC_ProfileCurrent: {
            const CUserProfile* profile = g_pMainLogic->PeekProfile();
            // An empty name accepts whatever profile is current.
            return profile != nullptr && (step.conditionText.empty() ||
                                          profile->m_strName.Compare(step.conditionText.c_str()) == 0);
        }
        case TSC_GameSeconds:
            return g_pMainLogic->GetTotalPlayTime() - m_dStartPlayTime >= step.seconds;
        case TSC_StepSeconds:
            // m_dStepPlayTime is reset by Pass when a step fires, so "after 2" waits two seconds
            // past the previous step.
            return g_pMainLogic->GetTotalPlayTime() - m_dStepPlayTime >= step.seconds;
        case TSC_StateReady:
            return g_pMainLogic->GetGameState() == step.conditionValue && IsIdle();
        case TSC_WndAlone:
        case TSC_WndStill: {
            CGUIManager3* manager = g_pMainLogic->PeekGUIManager();
            // "alone" also needs the manager to hold exactly one window. Both kinds need the named
            // window to have no fade running and the game to be idle.
            if (manager == nullptr || (step.condition == TSC_WndAlone && manager->GetWndCount() != 1))
                return false;
            const TRefPtr<CGUIWnd3> wnd =
                TRefPtr<CGUIWnd3>::Adopt(manager->FindWnd(step.conditionText.c_str()));
            return wnd && wnd->GetFadeState() == GUI_FADE_NONE && IsIdle();
        }
    }
    return false;
}

// Answers whether the messages could be posted, not whether the game handled them.
bool CTestScript::Act(const SStep& step) const {
    switch (step.action) {
        case TSA_ClickControl: {
            const TRefPtr<CGUIControl3> control = FindPath(step.actionText);
            CGRect rect{};
            if (!control || !control->GetRect(rect)) return false;
            // The rectangle is in the parent's space.
            CGVec2 centre = {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
            // The centre is moved into GUI space by the parent's world transform. A control
            // without a parent keeps its own rectangle's coordinates.
            if (const CGUIControl3* parent = control->PeekParent()) {
                CGMatrix world;
                parent->GetWorldTransform(world);
                centre.TransformCoord(world);
            }
            return PostClick(centre.x, centre.y);
        }
        case TSA_ClickPoint:
            return PostClick(step.x, step.y);
        case TSA_Key:
            // One stroke each: repeat count 1; the release has its previous-state and transition bits.
            return g_hMainWnd != nullptr &&
                   PostMessageW(g_hMainWnd, WM_KEYDOWN, static_cast<WPARAM>(step.key), kOneStroke) &&
                   PostMessageW(g_hMainWnd, WM_KEYUP, static_cast<WPARAM>(step.key), kOneStroke | kReleased);
        case TSA_Text:
            // Each UTF-16 unit goes out as its own WM_CHAR, so a character outside the BMP is sent
            // as two surrogates. Units posted before a failure stay posted.
            for (char16_t unit : step.actionText) {
                if (g_hMainWnd == nullptr || !PostMessageW(g_hMainWnd, WM_CHAR, unit, kOneStroke))
                    return false;
            }
            return true;
        case TSA_Close:
            return g_hMainWnd != nullptr && PostMessageW(g_hMainWnd, WM_CLOSE, 0, 0);
        case TSA_Shot:
            return TakeShot(Utf16ToUtf8(step.actionText).c_str());
    }
    return false;
}

// Answers true only on a pass where a step fired.
bool CTestScript::Pass() {
    if (g_pMainLogic == nullptr || IsDone()) return false;
    // While the start time is negative, the script has not started, and this pass sets both
    // clocks.
    if (m_dStartPlayTime < 0.0) m_dStartPlayTime = m_dStepPlayTime = g_pMainLogic->GetTotalPlayTime();
    // The loop handles one message a pass and draws only on a pass without one: the messages of
    // the steps before are handled first, then a frame drawn after them is waited for.
    const CGERenderer* renderer = g_pMainLogic->PeekRenderer();
    const int64_t frame = renderer != nullptr ? renderer->GetFrameCounter() : 0;
    // Records the current frame, so that after the queue empties a later frame must be drawn
    // before the next step is tested.
    if (plat::GetQueuedMessageCount() > 0) {
        m_nSettledFrame = frame;
        return false;
    }
    // Without a renderer the frame stays 0, and the frame wait is skipped.
    if (renderer != nullptr && frame == m_nSettledFrame) return false;
    const SStep& step = m_steps[m_nNext];
    if (!Holds(step)) return false;
    m_nSettledFrame = frame;
    m_dStepPlayTime = g_pMainLogic->GetTotalPlayTime();
    ++m_nNext;
    // m_nNext has already moved on, so the logged number is the step's 1-based place. A step whose
    // action fails still counts as done.
    if (!Act(step)) WriteLog(u"CTestScript::Pass(): step %d could not act", static_cast<int32_t>(m_nNext));
    return true;
}

// The view matrix maps GUI coordinates to render coordinates. These are then scaled from the
// client size into the viewport and moved by the viewport's origin.
bool CTestScript::GUIToWindow(float x, float y, int32_t& wx, int32_t& wy) {
    if (g_pMainLogic == nullptr) return false;
    CGUIManager3* manager = g_pMainLogic->PeekGUIManager();
    CGERenderer* renderer = g_pMainLogic->PeekRenderer();
    if (manager == nullptr || renderer == nullptr) return false;
    CGVec2 point = {x, y};
    point.TransformCoord(manager->GetViewMatrix());
    const D3DVIEWPORT9& vp = renderer->GetViewport();
    const float w = static_cast<float>(renderer->GetClientSize().cx);
    const float h = static_cast<float>(renderer->GetClientSize().cy);
    // If any size is zero, the point is used unscaled.
    if (vp.Width > 0 && vp.Height > 0 && w > 0.0f && h > 0.0f) {
        // For example, with a client 1600 wide and a viewport 800 wide at X 100, x 400 becomes 400
        // * 800 / 1600 + 100 = 300.
        point.x = point.x * static_cast<float>(vp.Width) / w + static_cast<float>(vp.X);
        point.y = point.y * static_cast<float>(vp.Height) / h + static_cast<float>(vp.Y);
    }
    // Adding 0.5 before truncation rounds non-negative values to nearest, e.g. 299.6 becomes 300.
    wx = static_cast<int32_t>(point.x + 0.5f);
    wy = static_cast<int32_t>(point.y + 0.5f);
    return true;
}

bool CTestScript::TakeShot(const char* fileName) {
    CGERenderer* renderer = g_pMainLogic != nullptr ? g_pMainLogic->PeekRenderer() : nullptr;
    if (renderer == nullptr || renderer->PeekDevice() == nullptr || fileName == nullptr) return false;
    UINT width = 0;
    UINT height = 0;
    renderer->PeekDevice()->GetBackBufferSize(&width, &height);
    std::vector<uint32_t> argb;
    // One 32-bit value per pixel is required; an 800 x 600 buffer must give 480000 values, and a
    // zero width is refused.
    if (FAILED(renderer->PeekDevice()->ReadBackBuffer(nullptr, &argb)) || width == 0 ||
        argb.size() != static_cast<size_t>(width) * height) {
        WriteLog(u"CTestScript::TakeShot(): the back buffer cannot be read");
        return false;
    }
    if (!plat::WritePngFile(fileName, width, height, argb)) {
        WriteLog(u"CTestScript::TakeShot(): the picture cannot be written");
        return false;
    }
    return true;
}

void CTestScript::InstallFromEnvironment() {
    const char* fileName = std::getenv("ZARVO_TEST_SCRIPT");
    // An unset or empty variable leaves the game without a script.
    if (fileName == nullptr || fileName[0] == 0) return;
    // The hook is set only when the whole file parsed. Steps are appended to any the script
    // already holds.
    if (g_script.LoadFile(fileName)) SetLoopPassHook(&RunScriptPass, nullptr);
}
