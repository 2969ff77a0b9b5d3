/*
 * Hosts one level loaded from m_strFileName. LoadLevel creates it through the GUI manager's
 * renderer and sound manager, runs it forward by m_fForcedTime in 0.04 s steps and only then swaps
 * it in. Update advances the level before the base update, and Render draws it under the control's
 * local matrix. Resource and localisation events are passed on to the level. PassMouse hands hit
 * mouse events to it when m_blNeedMouseInput is set. Load reads the record and then reloads the
 * level.
 */
#include "engine/gui/gui_level.h"

#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"

#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kLevelVersion = 1;
constexpr int32_t kLevelClass = 6;
// Each forced step advances the level by this time.
constexpr float kForcedStep = 0.04f;
// 3,600 s of forced time.
constexpr int32_t kMaxForcedSteps = 90000;

// Lets the parameter table's command callback reach the control through its CEditParams base.
CGUILevel3* Self(CEditParams* self) {
    return static_cast<CGUILevel3*>(self);
}

} // namespace

int32_t CountForcedTimeSteps(float seconds) {
    // Non-finite or non-positive times give no steps, so LoadLevel does not run the level for
    // them.
    if (!std::isfinite(seconds) || seconds <= 0.0f) return 0;
    float total = 0.0f;
    int32_t steps = 0;
    // The do-while makes at least one step for any positive time. Example: 0.1 s grows to 0.04,
    // 0.08, 0.12 and stops after 3 steps.
    do {
        total += kForcedStep;
        ++steps;
    } while (total < seconds && steps < kMaxForcedSteps);
    return steps;
}

constinit const CGParamRow CGUILevel3::s_paramRows[] = {
    ParamSection(u"Level properties"),
    ParamRow(u"m_blNeedMouseInput", EPT_BOOL, u"Need mouse input").Member<&CGUILevel3::m_blNeedMouseInput>(),
    ParamRow(u"m_strFileName", EPT_FILE_NAME, u"Level file").Member<&CGUILevel3::m_strFileName>(),
    ParamRow(u"m_rcArea", EPT_RECT, u"Level rect").Member<&CGUILevel3::m_rcArea>(),
    ParamRow(u"m_fForcedTime", EPT_FLOAT, u"Forced time").Member<&CGUILevel3::m_fForcedTime>(),
    ParamRow(u"m_btnReloadLevel", EPT_COMMAND, u"Reload Level").Set([](CEditParams* self, const void*) {
        // Reloads from the current file name; a failed load keeps the held level.
        Self(self)->LoadLevel();
        return true;
    }),
    ParamSectionEnd(u"__Level properties"),
};
constinit const CGParamTable CGUILevel3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUILevel3::CGUILevel3() {
    m_nCLSID = kLevelClass;
    m_strID.Assign(u"level_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
}

CGUILevel3::~CGUILevel3() {
    // CleanUp is called before this control's reference is dropped.
    if (m_pLevel) m_pLevel->CleanUp();
    m_pLevel = nullptr;
}

void CGUILevel3::Clear() {
    if (m_pLevel) m_pLevel->CleanUp();
    m_pLevel = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUILevel3::Clone() {
    return CloneGUIControl(this);
}

void CGUILevel3::CopyFrom(const CGUIControl3* other) {
    const auto* src = CopyGUIBaseFrom<CGUIControl3>(this, other, kLevelClass);
    if (!src) return;
    m_blNeedMouseInput = src->m_blNeedMouseInput;
    m_rcArea = src->m_rcArea;
    m_strFileName.Assign(src->m_strFileName);
    m_fForcedTime = src->m_fForcedTime;
    // The copy holds the same level object as the source; no level is loaded.
    m_pLevel.Reset(src->m_pLevel);
}

CGLevel* CGUILevel3::GetLevel() const {
    // The caller owns the returned reference; PeekLevel returns one without a new reference.
    return m_pLevel.NewRef();
}

bool CGUILevel3::LoadLevel() {
    // The manager's reference is adopted. With no manager, the level is created with a null
    // manager, renderer and sound manager.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    CGERenderer* renderer = manager ? manager->PeekRenderer() : nullptr;
    CGSndManager* sound = manager ? manager->PeekSoundManager() : nullptr;
    auto level = TRefPtr<CGLevel>::Adopt(
        CGLevel::CreateFromFile(m_strFileName.GetText(), manager.Get(), renderer, sound));
    // A failed creation returns before the held level is touched.
    if (!level) return false;
    level->SetName(m_strFileName.GetText());
    // A non-finite time is only logged; CountForcedTimeSteps returns 0 for it, so the level is not
    // run.
    if (!std::isfinite(m_fForcedTime)) {
        WriteLog(u"CGUILevel3::LoadLevel: forced time of %s is not finite, not run", m_strFileName.GetText());
    }
    const int32_t steps = CountForcedTimeSteps(m_fForcedTime);
    // Reaching the cap is logged; for times above 3,600 s the level has run less than was asked.
    if (steps == kMaxForcedSteps)
        WriteLog(u"CGUILevel3::LoadLevel: forced time of %s stopped after %d steps", m_strFileName.GetText(),
                 steps);
    // The new level is run forward before it replaces the held one, so the control never holds it
    // partly run.
    for (int32_t i = 0; i < steps; ++i)
        level->OnTimeUpdate(kForcedStep);
    // The old level is cleaned up before the new one takes its place.
    if (m_pLevel) m_pLevel->CleanUp();
    m_pLevel = nullptr;
    m_pLevel = std::move(level);
    return true;
}

// ---- Running and drawing ----

void CGUILevel3::Update(float seconds) {
    if (m_pLevel) {
        // The local reference keeps the level alive through its update, even if m_pLevel is
        // replaced meanwhile.
        TRefPtr<CGLevel> level(m_pLevel);
        level->OnTimeUpdate(seconds);
    }
    CGUIControl3::Update(seconds);
}

bool CGUILevel3::Render(CGERenderer* renderer) {
    // Returns false with no level or renderer. The scope applies the control's local matrix while
    // the level draws.
    if (!m_pLevel || !renderer) return false;
    TRefPtr<CGLevel> level(m_pLevel);
    CGUILocalMatrixScope local(renderer, this);
    level->Render(renderer);
    return true;
}

void CGUILevel3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Resources are recreated for the level before the base control.
    if (m_pLevel) m_pLevel->OnCreateResources(renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUILevel3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // When freeing, the base control goes first and then the level; the base's answer is returned.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (m_pLevel) m_pLevel->OnReleaseResources(renderer, kind);
    return answer;
}

void CGUILevel3::OnLocTableChanged() {
    if (m_pLevel) m_pLevel->RefreshTexts();
    CGUIControl3::OnLocTableChanged();
}

// ---- Mouse ----

int32_t CGUILevel3::PassMouse(int32_t code, LevelMouseHandler handler, float x, float y, uint32_t keys) {
    // The hit code passes through unchanged unless the hit bit is set, mouse input is wanted and a
    // level is held.
    if (!(code & GUI_HIT_TAKEN) || !m_blNeedMouseInput || !m_pLevel) return code;
    // Both references keep the control and the level alive while the level handles the event.
    TRefPtr<CGUILevel3> keep(this);
    TRefPtr<CGLevel> level(m_pLevel);
    (level.Get()->*handler)(CGVec2{x, y}, keys);
    // The caught bit is added whatever the level's handler returns.
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUILevel3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    // Only the left press takes its hit code from the base OnMouseLBtnDown; the other events use
    // OnMouseBtnDefault.
    return PassMouse(CGUIControl3::OnMouseLBtnDown(x, y, keys), &CGLevel::OnMouseLBtnDown, x, y, keys);
}

int32_t CGUILevel3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    return PassMouse(OnMouseBtnDefault(x, y, keys), &CGLevel::OnMouseLBtnUp, x, y, keys);
}

int32_t CGUILevel3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    return PassMouse(OnMouseBtnDefault(x, y, keys), &CGLevel::OnMouseRBtnDown, x, y, keys);
}

int32_t CGUILevel3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    return PassMouse(OnMouseBtnDefault(x, y, keys), &CGLevel::OnMouseRBtnUp, x, y, keys);
}

int32_t CGUILevel3::OnMouseMove(float x, float y, uint32_t keys) {
    return PassMouse(OnMouseBtnDefault(x, y, keys), &CGLevel::OnMouseMove, x, y, keys);
}

bool CGUILevel3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // With no level the control is never hit, so no mouse event is aimed at it.
    if (!m_pLevel) return false;
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

bool CGUILevel3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    out.z = 0.0f;
    return true;
}

// ---- Records ----

bool CGUILevel3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUILevel3::Save");
    // Written after the base control block: version, forced time, the mouse flag as one byte,
    // area, then file name.
    w.WriteInt32(kLevelVersion);
    w.WriteFloat(m_fForcedTime);
    w.WriteBool8(m_blNeedMouseInput);
    w.WriteRect(m_rcArea);
    w.WriteString(m_strFileName);
    return w.Ok();
}

bool CGUILevel3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUILevel3::Load");
    r.ReadInt32(); // every version holds the same fields
    m_fForcedTime = r.ReadFloat();
    m_blNeedMouseInput = r.ReadBool8();
    m_rcArea = r.ReadRect();
    r.ReadString(m_strFileName);
    // A short or broken record fails before any level is loaded.
    if (!r.Ok()) return false;
    // A level that fails to load is only logged; Load still returns true.
    if (!LoadLevel()) WriteLog(u"CGUILevel3::Load: level %s not loaded", m_strFileName.GetText());
    return true;
}

} // namespace DI20
