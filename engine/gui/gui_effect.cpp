/*
 * Hosts one engine effect in a window control. The control makes itself the effect's external
 * handler, forwards resources, updates and alpha to it, and posts the on-complete message array
 * whenever the effect sends a Complete command event. Each path that replaces or removes the
 * effect goes through DropEffect, which detaches and clears the old effect before releasing it.
 * Commands addressed to the control reset, pause and resume the effect. Save writes an
 * effect-present flag, the effect and the message array, and Load reads them back in that order
 * through ReadEffect.
 */
#include "engine/gui/gui_effect.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect_event.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

constexpr int32_t kEffectVersion = 1;
constexpr int32_t kEffectClass = 28;
constexpr int32_t kEffectKindCount = 4;
constexpr const char16_t kEffectName[] = u"m_pEffect";

CGUIEffect3* Self(CEditParams* self) {
    return static_cast<CGUIEffect3*>(self);
}

} // namespace

constinit const CGParamRow CGUIEffect3::s_paramRows[] = {
    ParamSection(u"GUIEffect"),
    ParamRow(u"m_pEffect", EPT_OBJECT, u"Effect")
        .ObjectClass(0x1002)
        .Get(
            [](CEditParams* self, void* out) { *static_cast<CEditParams**>(out) = Self(self)->PeekEffect(); })
        .Set([](CEditParams* self, const void* value) {
            // A non-null object that is not an effect is refused; null passes and removes the
            // current effect.
            auto* given = *static_cast<CEditParams* const*>(value);
            auto* effect = dynamic_cast<CGEffect*>(given);
            if (given && !effect) return false;
            Self(self)->SetEffect(effect);
            return true;
        }),
    GUIMessageArrayRow<&CGUIEffect3::PeekOnCompleteArray>(u"m_pOnCompleteCmdMsgArray",
                                                          u"OnCompleteCmdMsgArray"),
    ParamSectionEnd(u"__GUIEffect"),
};
constinit const CGParamTable CGUIEffect3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

int32_t CGUIEffect3::GetObjectKindCount(const char16_t* name) {
    // Only the m_pEffect property has its own kinds: four of them, whose IDs are their indices
    // 0-3. Other names go to the base control.
    return ParamNamesEqual(name, kEffectName) ? kEffectKindCount : CGUIControl3::GetObjectKindCount(name);
}

int32_t CGUIEffect3::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEffectName)) return CGUIControl3::GetObjectKindID(name, index);
    return index >= 0 && index < kEffectKindCount ? index : -1;
}

const char16_t* CGUIEffect3::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEffectName)) return CGUIControl3::GetObjectKindName(name, index);
    return index >= 0 && index < kEffectKindCount ? GetEffectTypeName(index) : nullptr;
}

bool CGUIEffect3::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kEffectName)) return CGUIControl3::CreateObjectOfKind(name, classId);
    // The old effect is dropped before the manager check, so a false return leaves the control
    // with no effect.
    DropEffect();
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager) return false;
    m_pEffect = TRefPtr<CGEffect>::Adopt(CreateEffect(classId));
    if (!m_pEffect) return false;
    m_pEffect->SetContexts(manager->PeekRenderer(), manager->PeekSoundManager());
    m_pEffect->SetExternalHandler(this);
    return true;
}

CGUIEffect3::CGUIEffect3() {
    m_nCLSID = kEffectClass;
    m_strID.Assign(u"effect_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
    // Clear releases this array, and Load creates a new one when it is missing.
    m_pOnCompleteCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIEffect3::~CGUIEffect3() {
    DropEffect();
    m_pOnCompleteCmdMsgArray = nullptr;
}

void CGUIEffect3::DropEffect() {
    if (!m_pEffect) return;
    // Moved out first so that m_pEffect is already null while the effect clears. The host link is
    // cut only when this control is still the host, and the effect is released at the end of the
    // scope.
    TRefPtr<CGEffect> effect = std::move(m_pEffect);
    if (effect->PeekExternalHandler() == this) effect->SetExternalHandler(nullptr);
    effect->Clear();
}

void CGUIEffect3::SetEffect(CGEffect* effect) {
    // Without this check, setting the held effect again would clear it in DropEffect.
    if (effect == m_pEffect) return;
    DropEffect();
    m_pEffect.Reset(effect);
    if (m_pEffect) m_pEffect->SetExternalHandler(this);
}

void CGUIEffect3::Clear() {
    DropEffect();
    // After Clear the array is null; Save then writes an empty array record in its place.
    if (m_pOnCompleteCmdMsgArray) m_pOnCompleteCmdMsgArray->Clear();
    m_pOnCompleteCmdMsgArray = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIEffect3::Clone() {
    return CloneGUIControl(this);
}

void CGUIEffect3::CopyFrom(const CGUIControl3* other) {
    const auto* src = CopyGUIBaseFrom<CGUIControl3>(this, other, kEffectClass);
    if (!src) return;
    DropEffect();
    // The copy hosts its own effect, so that it posts its own completion.
    if (src->m_pEffect) m_pEffect = TRefPtr<CGEffect>::Adopt(src->m_pEffect->Clone());
    if (m_pEffect) m_pEffect->SetExternalHandler(this);
    CopyGUIMessageArray(m_pOnCompleteCmdMsgArray, src->m_pOnCompleteCmdMsgArray);
}

void CGUIEffect3::OnEffectEvent(CGEffect* effect, CGEffectEvent* event) {
    (void)effect;
    if (!event || event->GetEventID() != EEV_CMD) return;
    auto* command = dynamic_cast<CGCmdEffectEvent*>(event);
    if (!command || command->GetCmdID() != ECMD_COMPLETE) return;
    // A handler may close the window while the messages go out.
    TRefPtr<CGUIEffect3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // The array is held as well, since a posted message may clear this control and release it.
    TRefPtr<CGUIMessageArray> messages(m_pOnCompleteCmdMsgArray);
    PostAll(messages.Get(), this);
    event->SetProcessed(true);
}

bool CGUIEffect3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                const char16_t* userCmd, int32_t flags) {
    if (msgId == c_nGUIMsg3_Command) {
        // Only commands addressed to this control are handled here. Each known command returns
        // true, even with no effect.
        if (!IsCommandForControl(m_strID, ctrlId, msgId)) return false;
        TRefPtr<CGEffect> effect(m_pEffect);
        switch (sysCmd) {
            case GUISC_Reset:
                if (effect) effect->Reset();
                return true;
            case GUISC_AnimStop:
                if (effect) effect->SetFlags(effect->GetFlags() | EFF_PAUSED);
                return true;
            case GUISC_AnimResetAndPlay:
                // Reset-and-play resets the effect and then falls into the play case, which clears
                // the paused flag.
                if (effect) effect->Reset();
                [[fallthrough]];
            case GUISC_AnimPlay:
                if (effect) effect->SetFlags(effect->GetFlags() & ~static_cast<uint32_t>(EFF_PAUSED));
                return true;
            default:
                break;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

void CGUIEffect3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    if (m_pEffect) m_pEffect->OnRecreateResources(kind);
}

int32_t CGUIEffect3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    if (m_pEffect) m_pEffect->OnFreeResources(kind);
    return 0;
}

bool CGUIEffect3::Render(CGERenderer* renderer) {
    if (!renderer || !m_pEffect) return false;
    CGUILocalMatrixScope local(renderer, this);
    m_pEffect->SetForcedAlpha(GetWorldAlpha());
    // The effect's forced alpha follows the control's world alpha. The result only reports whether
    // the effect can be drawn; nothing is drawn here.
    return m_pEffect->IsDrawable();
}

void CGUIEffect3::Update(float seconds) {
    if (m_pEffect && (m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) {
        TRefPtr<CGUIEffect3> keep(this);
        TRefPtr<CGEffect> effect(m_pEffect);
        // If the effect's update cleared this control, for instance through a completion message,
        // the clear count changes and the base update is skipped.
        const uint32_t clears = GetClearCount();
        effect->Update(seconds);
        if (GetClearCount() != clears) return;
    }
    CGUIControl3::Update(seconds);
}

bool CGUIEffect3::GetLocalBounds(CGRect& out) {
    if (!m_pEffect || !m_pEffect->GetBoundingRect(out, true)) return false;
    out = LocalRectBounds(this, out);
    return true;
}

bool CGUIEffect3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    CGRect rect;
    if (!GetLocalBounds(rect) || !rect.Contains(x, y)) return false;
    // The hit depth is the control's own z position, not the effect's.
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGUIEffect3::GetRect(CGRect& out) {
    return GetLocalBounds(out);
}

bool CGUIEffect3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIEffect3::Save");
    w.WriteInt32(kEffectVersion);
    w.WriteUInt32(m_pEffect ? 1u : 0u);
    if (w.Ok() && m_pEffect && !m_pEffect->Save(file)) w.Fail(u"effect");
    if (!m_pOnCompleteCmdMsgArray) {
        // Writes the same shape a message array's Save produces, so Load reads the array the same
        // way in both cases.
        w.WriteInt32(1); // an empty array's record: version, no messages
        w.WriteInt32(0);
    } else if (w.Ok() && !m_pOnCompleteCmdMsgArray->Save(file)) {
        w.Fail(u"message array");
    }
    return w.Ok();
}

bool CGUIEffect3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIEffect3::Load");
    r.ReadVersion(kEffectVersion);
    const bool present = r.ReadBool32();
    if (!r.Ok()) return false;
    // The old effect is dropped only after the header has been read, so a cut header leaves it in
    // place.
    DropEffect();
    if (present) {
        const auto effect = TRefPtr<CGEffect>::Adopt(ReadEffect(file, renderer, sound, true));
        if (!effect) {
            r.Fail(u"effect");
            return false;
        }
        SetEffect(effect);
    }
    if (!m_pOnCompleteCmdMsgArray)
        m_pOnCompleteCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnCompleteCmdMsgArray->Clear();
    if (!m_pOnCompleteCmdMsgArray->Load(file)) r.Fail(u"message array");
    return r.Ok();
}

} // namespace DI20
