/*
 * Drives the game from a text script of test steps, installed as the main loop's pass hook when
 * ZARVO_TEST_SCRIPT names a file. Each line pairs a condition verb with an action verb, and
 * ParseText reads these into steps. On each loop pass, Pass waits until no message is queued and a
 * new frame has been drawn. It then tests the next step's condition against the host's windows,
 * controls, game state, level and play time. When the condition holds, the step is taken: its
 * action posts window messages to the main window or saves a screenshot, and the script moves on
 * whether or not the action succeeded.
 */
#include "game/host/test_script.h"

#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/profiles/user_profile.h"
#include "platform/gfx/png_file_write.h"
#include "platform/win/messages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>

using namespace DI20;

namespace {

using SStep = CTestScript::SStep;

// The control at the path (new reference), or null.
TRefPtr<CGUIControl3> FindPath(const CMainLogic& host, const std::u16string& path) {
    // With no GUI manager the answer is null; otherwise the control found is adopted, so the
    // caller's reference releases it.
    CGUIManager3* manager = host.PeekGUIManager();
    if (manager == nullptr) return {};
    return TRefPtr<CGUIControl3>::Adopt(manager->FindControl(path.c_str(), nullptr));
}

// Whether the control and every parent of it pass the test.
template <class Test>
bool WholePath(const CGUIControl3& control, Test test) {
    // Walks from the control up through its parents until a null parent, so a hidden or fading
    // ancestor fails the test even when the control's own flags pass.
    for (const CGUIControl3* c = &control; c != nullptr; c = c->PeekParent()) {
        if (!test(*c)) return false;
    }
    return true;
}

bool IsShown(const CGUIControl3& c) {
    return (c.GetGUIFlags() & GUI_FLAG_VISIBLE) != 0;
}

// Shown, and neither fading nor scaling.
bool IsShownStill(const CGUIControl3& c) {
    // Adds to IsShown that the control's fade state is GUI_FADE_NONE.
    return IsShown(c) && c.GetFadeState() == GUI_FADE_NONE;
}

// Drawn in full: no fade or motion of it or of a parent leaves it see-through.
constexpr float kFullAlpha = 0.999f;

// Packs x into the low word and y into the high word, each cut to 16 bits: x=100, y=50 gives
// 0x00320064.
LPARAM PointParam(int32_t x, int32_t y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                               (static_cast<uint32_t>(x) & 0xFFFFu));
}

// Key message words: a repeat count of 1, and a release's previous-state and transition bits.
constexpr LPARAM kOneStroke = 1;
// Bits 30 and 31 of the key message word.
constexpr LPARAM kReleased = static_cast<LPARAM>(0xC0000000u);

// Adapts the hook's user pointer back to the script; Pass's result is dropped.
void RunScriptPass(void* script) {
    static_cast<CTestScript*>(script)->Pass();
}

// The argument readers of the verbs: each checks the verb's argument and stores what it reads in
// the step; false when it is missing or malformed.
using ArgumentReader = bool (*)(const std::string& argument, SStep& step);

bool AnyArgument(const std::string&, SStep&) {
    return true;
}

bool TextArgument(const std::string& argument, SStep&) {
    return !argument.empty();
}

// Reads a leading integer; trailing text is ignored, so "3 extra" reads 3.
bool ValueArgument(const std::string& argument, SStep& step) {
    return std::sscanf(argument.c_str(), "%d", &step.conditionValue) == 1;
}

bool SecondsArgument(const std::string& argument, SStep& step) {
    return std::sscanf(argument.c_str(), "%f", &step.seconds) == 1;
}

// Two floats separated by white space, as in "120 45.5".
bool PointArgument(const std::string& argument, SStep& step) {
    return std::sscanf(argument.c_str(), "%f %f", &step.x, &step.y) == 2;
}

bool KeyArgument(const std::string& argument, SStep& step) {
    return std::sscanf(argument.c_str(), "%d", &step.key) == 1;
}

// A verb of a step line: its word, the condition or action it stands for, and its argument.
template <class Kind>
struct SVerb {
    const char* word;
    Kind kind;
    ArgumentReader read;
};

// A step line reads "<condition> <argument> : <action> <argument>"; these are the words allowed
// before the separator.
const SVerb<CTestScript::ECondition> kConditionVerbs[] = {
    {"always", CTestScript::TSC_Always, AnyArgument},
    {"wnd", CTestScript::TSC_WndLoaded, TextArgument},
    {"visible", CTestScript::TSC_ControlVisible, TextArgument},
    {"state", CTestScript::TSC_GameState, ValueArgument},
    {"profile", CTestScript::TSC_ProfileCurrent, AnyArgument},
    {"ready", CTestScript::TSC_StateReady, ValueArgument},
    {"alone", CTestScript::TSC_WndAlone, TextArgument},
    {"still", CTestScript::TSC_WndStill, TextArgument},
    {"seconds", CTestScript::TSC_GameSeconds, SecondsArgument},
    {"after", CTestScript::TSC_StepSeconds, SecondsArgument},
    {"enabled", CTestScript::TSC_ControlEnabled, TextArgument},
    {"landed", CTestScript::TSC_Landed, AnyArgument},
    {"charged", CTestScript::TSC_Charged, TextArgument},
    {"file", CTestScript::TSC_FileExists, TextArgument},
};

const SVerb<CTestScript::EAction> kActionVerbs[] = {
    {"click", CTestScript::TSA_ClickControl, TextArgument},
    {"point", CTestScript::TSA_ClickPoint, PointArgument},
    {"key", CTestScript::TSA_Key, KeyArgument},
    {"text", CTestScript::TSA_Text, AnyArgument},
    {"close", CTestScript::TSA_Close, AnyArgument},
    {"shot", CTestScript::TSA_Shot, TextArgument},
};

// Sets the kind of the verb of that word and reads its argument; false for a word the table does
// not hold or a bad argument.
template <class Kind>
bool ReadVerb(std::span<const SVerb<Kind>> verbs, const std::string& word, const std::string& argument,
              SStep& step, Kind& kind) {
    // The first entry whose word matches decides; for an unknown word the kind is left as it was
    // and false is answered.
    for (const SVerb<Kind>& verb : verbs) {
        if (word != verb.word) continue;
        kind = verb.kind;
        return verb.read(argument, step);
    }
    return false;
}

} // namespace

CTestScript::~CTestScript() {
    // Only a script that installed the hook clears it, so a script that was never installed leaves
    // another hook in place.
    if (m_blHooked) SetLoopPassHook(nullptr, nullptr);
}

// The move, press and release are posted at one point and handled later by the loop; posting stops
// at the first failure.
bool CTestScript::PostClick(float guiX, float guiY) const {
    int32_t x = 0;
    int32_t y = 0;
    if (g_hMainWnd == nullptr || !GUIToWindow(guiX, guiY, x, y)) return false;
    const LPARAM at = PointParam(x, y);
    return PostMessageW(g_hMainWnd, WM_MOUSEMOVE, 0, at) &&
           PostMessageW(g_hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
           PostMessageW(g_hMainWnd, WM_LBUTTONUP, 0, at);
}

bool CTestScript::IsIdle() const {
    return !m_pHost->IsFadeActive() && m_pHost->IsInputEnabled();
}

bool CTestScript::IsLevelReady() const {
    return m_pHost->GetGameState() == GS_Level && m_pHost->PeekLevel() != nullptr && IsIdle();
}

// Steps are appended to m_steps, and on a bad line those from earlier lines stay appended. The
// line number counted for the log includes the skipped lines.
bool CTestScript::ParseText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Files with CRLF endings lose the CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines that are all spaces and tabs, or whose first non-blank character is '#', hold no
        // step.
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        // Only a colon with a space on each side separates the condition from the action. Without
        // it, the whole line is the condition and the line is rejected.
        const size_t colon = line.find(" : ");
        std::istringstream condition(line.substr(0, colon));
        std::istringstream action(colon == std::string::npos ? std::string() : line.substr(colon + 3));
        SStep step;
        std::string word;
        std::string rest;
        condition >> word;
        std::getline(condition >> std::ws, rest);
        if (!condition && !condition.eof()) rest.clear();
        // The condition and the separator are checked first, but the action is still read, so any
        // fault shows as the one "not a step" log line.
        bool ok = ReadVerb<CTestScript::ECondition>(kConditionVerbs, word, rest, step, step.condition) &&
                  colon != std::string::npos;
        // The argument text is kept even for numeric verbs; for wnd, visible, enabled, alone,
        // still, charged and file it names what is looked for.
        step.conditionText = Utf8ToUtf16(rest);
        word.clear();
        rest.clear();
        action >> word;
        std::getline(action >> std::ws, rest);
        ok = ReadVerb<CTestScript::EAction>(kActionVerbs, word, rest, step, step.action) && ok;
        step.actionText = Utf8ToUtf16(rest);
        if (!ok) {
            WriteLog(u"CTestScript::ParseText(): line %d is not a step", number);
            return false;
        }
        m_steps.push_back(step);
    }
    return true;
}

bool CTestScript::LoadFile(const char* fileName) {
    // A null name opens "", which fails and is logged like any unreadable file.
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
    // Without a host no condition holds. A test only reads the current state and changes nothing.
    if (m_pHost == nullptr) return false;
    switch (step.condition) {
        case TSC_Always:
            return true;
        case TSC_WndLoaded: {
            CGUIManager3* manager = m_pHost->PeekGUIManager();
            return manager != nullptr &&
                   TRefPtr<CGUIWnd3>::Adopt(manager->FindWnd(step.conditionText.c_str()));
        }
        case TSC_ControlVisible: {
            const TRefPtr<CGUIControl3> control = FindPath(*m_pHost, step.conditionText);
            return control && WholePath(*control, IsShown);
        }
        // Strictest control test: the whole path must be shown with no fade, the world alpha at
        // least kFullAlpha, the control taking input, and the host idle.
        case TSC_ControlEnabled: {
            const TRefPtr<CGUIControl3> control = FindPath(*m_pHost, step.conditionText);
            return control && WholePath(*control, IsShownStill) && control->GetWorldAlpha() >= kFullAlpha &&
                   control->IsInputEnabled() && IsIdle();
        }
        // The level is ready and its logic VM, if it has one, has no system handlers left.
        case TSC_Landed: {
            if (!IsLevelReady()) return false;
            const CGLogicVM* vm = m_pHost->PeekLevel()->PeekLogicVM();
            return vm == nullptr || vm->GetSysHandlerCount() == 0;
        }
        // The named child of the current frame must be a skip button that is not charging; any
        // other object type fails.
        case TSC_Charged: {
            if (!IsLevelReady()) return false;
            const CGLogicVM* vm = m_pHost->PeekLevel()->PeekLogicVM();
            CGLevelFrame* frame = vm != nullptr ? vm->PeekCurrentFrame() : nullptr;
            if (frame == nullptr) return false;
            const TRefPtr<CGLevelObject> object =
                TRefPtr<CGLevelObject>::Adopt(frame->FindChild(step.conditionText.c_str()));
            const auto* button = dynamic_cast<const CGSkipButtonLevelObject*>(object.Get());
            return button != nullptr && !button->IsCharging();
        }
        case TSC_GameState:
            return m_pHost->GetGameState() == step.conditionValue;
        // With no argument any current profile passes; otherwise its name must compare equal.
        case TSC_ProfileCurrent: {
            const CUserProfile* profile = m_pHost->PeekProfile();
            return profile != nullptr && (step.conditionText.empty() ||
                                          profile->m_strName.Compare(step.conditionText.c_str()) == 0);
        }
        // Measured from the play time at the first pass, where "after" below counts from the last
        // step taken: "after 2" holds two seconds of play time after the step before.
        case TSC_GameSeconds:
            return m_pHost->GetTotalPlayTime() - m_dStartPlayTime >= step.seconds;
        case TSC_StepSeconds:
            return m_pHost->GetTotalPlayTime() - m_dStepPlayTime >= step.seconds;
        case TSC_FileExists: {
            // The error_code overload makes an inaccessible path answer false instead of throwing.
            std::error_code error;
            return std::filesystem::exists(Utf16ToUtf8(step.conditionText), error);
        }
        case TSC_StateReady:
            return m_pHost->GetGameState() == step.conditionValue && IsIdle();
        // Both need the window found, not fading, and the host idle; "alone" also needs it to be
        // the manager's only window.
        case TSC_WndAlone:
        case TSC_WndStill: {
            CGUIManager3* manager = m_pHost->PeekGUIManager();
            if (manager == nullptr || (step.condition == TSC_WndAlone && manager->GetWndCount() != 1))
                return false;
            const TRefPtr<CGUIWnd3> wnd =
                TRefPtr<CGUIWnd3>::Adopt(manager->FindWnd(step.conditionText.c_str()));
            return wnd && wnd->GetFadeState() == GUI_FADE_NONE && IsIdle();
        }
    }
    return false;
}

// Only posts or captures; the posted messages are handled by later loop passes. False when a
// control is not found or a post fails.
bool CTestScript::Act(const SStep& step) const {
    switch (step.action) {
        case TSA_ClickControl: {
            const TRefPtr<CGUIControl3> control = FindPath(*m_pHost, step.actionText);
            CGRect rect{};
            if (!control || !control->GetRect(rect)) return false;
            // The rectangle is in the parent's space.
            CGVec2 centre = {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
            // A top-level control's rectangle is used as it is; a child's centre is carried by the
            // parent's world transform into GUI space.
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
            // Each UTF-16 unit is its own WM_CHAR, so a surrogate pair takes two messages. Units
            // posted before a failure stay posted.
            for (char16_t unit : step.actionText) {
                if (g_hMainWnd == nullptr || !PostMessageW(g_hMainWnd, WM_CHAR, unit, kOneStroke))
                    return false;
            }
            return true;
        case TSA_Close:
            return g_hMainWnd != nullptr && PostMessageW(g_hMainWnd, WM_CLOSE, 0, 0);
        case TSA_Shot:
            // The back buffer is read when the step is taken, which follows a frame drawn after
            // the earlier steps' messages.
            return TakeShot(Utf16ToUtf8(step.actionText).c_str());
    }
    return false;
}

bool CTestScript::Pass() {
    // True only when a step is taken.
    if (m_pHost == nullptr || IsDone()) return false;
    // While the start time is negative, the first pass sets both the start time and the last
    // step's time to the current play time.
    if (m_dStartPlayTime < 0.0) m_dStartPlayTime = m_dStepPlayTime = m_pHost->GetTotalPlayTime();
    // The loop handles one message a pass and draws only on a pass without one: the messages of
    // the steps before are handled first, then a frame drawn after them is waited for.
    const CGERenderer* renderer = m_pHost->PeekRenderer();
    const int64_t frame = renderer != nullptr ? renderer->GetFrameCounter() : 0;
    if (plat::GetQueuedMessageCount() > 0) {
        // Every pass with queued messages moves the settled frame to the current count. A step
        // therefore waits for a frame counted after the queue drained: settled at 40, it waits
        // until the counter reads something else.
        m_nSettledFrame = frame;
        return false;
    }
    // Without a renderer the frame wait is skipped.
    if (renderer != nullptr && frame == m_nSettledFrame) return false;
    const SStep& step = m_steps[m_nNext];
    if (!Holds(step)) return false;
    // The next step then needs a frame drawn after this step's action.
    m_nSettledFrame = frame;
    m_dStepPlayTime = m_pHost->GetTotalPlayTime();
    // The index advances before acting, so a failed action is logged under its 1-based number and
    // is not retried.
    ++m_nNext;
    if (!Act(step)) WriteLog(u"CTestScript::Pass(): step %d could not act", static_cast<int32_t>(m_nNext));
    return true;
}

// GUI coordinates pass through the manager's view matrix, then are scaled from the client size
// into the viewport and shifted by its origin. With a viewport 800 wide at X=0 and a client 1600
// wide, 400 becomes 200. The result is rounded by adding 0.5.
bool CTestScript::GUIToWindow(float x, float y, int32_t& wx, int32_t& wy) const {
    if (m_pHost == nullptr) return false;
    CGUIManager3* manager = m_pHost->PeekGUIManager();
    CGERenderer* renderer = m_pHost->PeekRenderer();
    if (manager == nullptr || renderer == nullptr) return false;
    CGVec2 point = {x, y};
    point.TransformCoord(manager->GetViewMatrix());
    const D3DVIEWPORT9& vp = renderer->GetViewport();
    const float w = static_cast<float>(renderer->GetClientSize().cx);
    const float h = static_cast<float>(renderer->GetClientSize().cy);
    // With an empty viewport or client size, the view-transformed point is used unscaled.
    if (vp.Width > 0 && vp.Height > 0 && w > 0.0f && h > 0.0f) {
        point.x = point.x * static_cast<float>(vp.Width) / w + static_cast<float>(vp.X);
        point.y = point.y * static_cast<float>(vp.Height) / h + static_cast<float>(vp.Y);
    }
    wx = static_cast<int32_t>(point.x + 0.5f);
    wy = static_cast<int32_t>(point.y + 0.5f);
    return true;
}

bool CTestScript::TakeShot(const char* fileName) const {
    CGERenderer* renderer = m_pHost != nullptr ? m_pHost->PeekRenderer() : nullptr;
    if (renderer == nullptr || renderer->PeekDevice() == nullptr || fileName == nullptr) return false;
    UINT width = 0;
    UINT height = 0;
    renderer->PeekDevice()->GetBackBufferSize(&width, &height);
    std::vector<uint32_t> argb;
    // The read pixels must number exactly width times height, or nothing is written.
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

std::unique_ptr<CTestScript> CTestScript::InstallFromEnvironment(CMainLogic* host) {
    const char* fileName = std::getenv("ZARVO_TEST_SCRIPT");
    // An unset or empty variable installs nothing.
    if (fileName == nullptr || fileName[0] == 0) return nullptr;
    auto script = std::make_unique<CTestScript>(host);
    // A script that fails to load is destroyed before hooking, so its destructor leaves the hook
    // alone.
    if (!script->LoadFile(fileName)) return nullptr;
    SetLoopPassHook(&RunScriptPass, script.get());
    // The returned script must stay alive while hooked; destroying it removes the hook.
    script->m_blHooked = true;
    return script;
}
