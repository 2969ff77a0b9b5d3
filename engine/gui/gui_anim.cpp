/*
 * Plays a sprite animation as a GUI control, routing the animation through the control's life
 * cycle. Editor properties, copying and records set up the animation and its flags. The GUI's
 * commands pause, resume and rewind it. Each update advances it while the control is visible and
 * posts an end-of-cycle message when the cycle-done flag rises. Drawing, hit tests and device
 * events are forwarded to the held animation under the control's local matrix.
 */
#include "engine/gui/gui_anim.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kAnimVersion = 2;
constexpr int32_t kAnimClass = 7;

constexpr const char16_t* kEventNames[] = {u"End Of Cycle"};
constexpr uint32_t kEventValues[] = {GUI_ANIM_EVENT_END_OF_CYCLE};

CGUIAnim3* Self(CEditParams* self) {
    return static_cast<CGUIAnim3*>(self);
}

} // namespace

constinit const CGParamRow CGUIAnim3::s_paramRows[] = {
    ParamSection(u"Anim properties"),
    ParamRow(u"m_pAnim", EPT_OBJECT, u"Animation")
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Set([](CEditParams* self, const void* value) {
            // A null value is accepted and drops the animation. A non-null object that is not a
            // sprite animation is refused with false, and the current animation stays.
            auto* given = *static_cast<CEditParams* const*>(value);
            auto* animation = dynamic_cast<CGSpriteAnimation*>(given);
            if (given && !animation) return false;
            Self(self)->SetAnimation(animation);
            return true;
        }),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGUIAnim3::m_dwColor>(),
    ParamRow(u"m_blPlayLooping", EPT_BOOL, u"Play looping")
        .Member<&CGUIAnim3::m_blPlayLooping>()
        .Set([](CEditParams* self, const void* value) {
            // Routed through SetPlayLooping rather than left to the member write alone, so the
            // held animation's looping flag changes with the stored value.
            Self(self)->SetPlayLooping(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_blDrawFiltered", EPT_BOOL, u"Draw Filtered").Member<&CGUIAnim3::m_blDrawFiltered>(),
    ParamRow(u"m_nGUIMsgEventsMask", EPT_FLAGS, u"GUIMsg Events Mask")
        .Member<&CGUIAnim3::m_nGUIMsgEventsMask>()
        .Flags(kEventNames, kEventValues),
    ParamSectionEnd(u"__Anim properties"),
};
// Chained to the control table, so names not listed here fall through to the base rows.
constinit const CGParamTable CGUIAnim3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

bool CGUIAnim3::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!ParamNamesEqual(name, u"m_pAnim")) return CGUIControl3::GetParam(name, value);
    // Three results: no animation gives "NULL", an animation without an ID gives an empty string,
    // otherwise the ID.
    const char16_t* id = m_pAnim ? GetSpriteAnimationID(m_pAnim) : nullptr;
    value.SetString(m_pAnim ? (id ? id : u"") : u"NULL");
    return true;
}

CGUIAnim3::CGUIAnim3() {
    // The same class value that CopyFrom passes to CopyGUIBaseFrom as kAnimClass.
    m_nCLSID = kAnimClass;
    m_strID.Assign(u"anim_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
}

CGUIAnim3::~CGUIAnim3() = default;

void CGUIAnim3::Clear() {
    // The animation reference is dropped before the base Clear runs.
    m_pAnim = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIAnim3::Clone() {
    return CloneGUIControl(this);
}

void CGUIAnim3::CopyFrom(const CGUIControl3* other) {
    const auto* src = CopyGUIBaseFrom<CGUIControl3>(this, other, kAnimClass);
    if (!src) return;
    m_pAnim = nullptr;
    // The source's animation is cloned, not shared, so the two controls advance and pause
    // independently.
    if (src->m_pAnim) m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(src->m_pAnim));
    m_dwColor = src->m_dwColor;
    m_blPlayLooping = src->m_blPlayLooping;
    m_blDrawFiltered = src->m_blDrawFiltered;
    m_nGUIMsgEventsMask = src->m_nGUIMsgEventsMask;
    // Copied so that the copy's end-of-cycle edge detection starts from the same state as the
    // source.
    m_blCycleEndRaised = src->m_blCycleEndRaised;
}

void CGUIAnim3::SetAnimation(CGSpriteAnimation* animation) {
    m_pAnim.Reset(animation);
    // A new or dropped animation re-arms the end-of-cycle message.
    m_blCycleEndRaised = false;
}

void CGUIAnim3::SetPlayLooping(bool looping) {
    m_blPlayLooping = looping;
    // The flag is stored even with no animation.
    if (!m_pAnim) return;
    if (looping) {
        m_pAnim->m_nAnimFlags |= SAF_PlayLooping;
    } else {
        m_pAnim->m_nAnimFlags &= ~SAF_PlayLooping;
    }
}

void CGUIAnim3::Rewind() {
    if (m_pAnim) m_pAnim->Rewind();
    m_blCycleEndRaised = false;
}

// ---- Messages and updates ----

bool CGUIAnim3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                              int32_t flags) {
    if (msgId == c_nGUIMsg3_Command) {
        // Commands addressed to another control are refused here without reaching the base
        // handler.
        if (!IsCommandForControl(m_strID, ctrlId, msgId)) return false;
        switch (sysCmd) {
            case GUISC_Reset:
                Rewind();
                return true;
            case GUISC_AnimStop:
                if (m_pAnim) m_pAnim->m_nAnimFlags |= SAF_Paused;
                return true;
            case GUISC_AnimPlay:
                if (m_pAnim) m_pAnim->m_nAnimFlags &= ~SAF_Paused;
                return true;
            // Rewinding re-arms the end-of-cycle message, then the pause flag is cleared so
            // playback restarts from the start.
            case GUISC_AnimResetAndPlay:
                Rewind();
                if (m_pAnim) m_pAnim->m_nAnimFlags &= ~SAF_Paused;
                return true;
            case GUISC_AnimReverse:
                return true;
            default:
                break;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

void CGUIAnim3::Update(float seconds) {
    if (m_pAnim && (m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) {
        UpdateSpriteAnimation(m_pAnim, seconds, nullptr, nullptr);
        // One message per cycle end: when the flag rises, not while it stays raised.
        const bool raised = m_pAnim && (m_pAnim->m_nAnimFlags & SAF_CycleDone) != 0;
        // Trace: updates that leave SAF_CycleDone at false, true, true, false, true post on the
        // second and fifth only. Rewind and SetAnimation reset m_blCycleEndRaised so the next rise
        // posts again.
        const bool rose = raised && !m_blCycleEndRaised;
        m_blCycleEndRaised = raised;
        if (rose && (m_nGUIMsgEventsMask & GUI_ANIM_EVENT_END_OF_CYCLE)) {
            // The references hold this control and its manager alive while message handlers run.
            TRefPtr<CGUIAnim3> keep(this);
            TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
            const uint32_t clears = GetClearCount();
            CGString id;
            // The ID is copied into a local string, so the posted buffer does not follow changes
            // to m_strID during posting.
            id.Assign(m_strID);
            PostMessage(id.GetBuffer(), c_nGUIMsg3_Anim3DEndCycle, GUISC_None, nullptr, 0);
            // A changed clear count means a handler cleared this control while the message was
            // out, so the base update is skipped.
            if (GetClearCount() != clears) return;
        }
    }
    CGUIControl3::Update(seconds);
}

// ---- Device, drawing, geometry ----

void CGUIAnim3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The animation's resources are rebuilt before the base control's, while freeing below runs in
    // the opposite order.
    if (m_pAnim) SpriteAnimationOnRecreateResources(m_pAnim, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIAnim3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // The base result is kept as the answer; the animation's own free result is not reported.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (m_pAnim) SpriteAnimationOnFreeResources(m_pAnim, renderer, kind);
    return answer;
}

bool CGUIAnim3::Render(CGERenderer* renderer) {
    if (!renderer || !m_pAnim) return false;
    CGUILocalMatrixScope local(renderer, this);
    // World alpha is pushed into the animation each frame, so parent fades reach it.
    SetSpriteAnimationAlpha(m_pAnim, GetWorldAlpha());
    return DrawSpriteAnimation(m_pAnim, renderer);
}

bool CGUIAnim3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    if (!m_pAnim) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect rect;
    // The hit area is the animation's rectangle under the local matrix, so with no animation or no
    // rectangle nothing is hit.
    if (!GetSpriteAnimationRectTransformed(rect, m_pAnim, local) || !rect.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGUIAnim3::GetRect(CGRect& out) {
    if (!m_pAnim) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect rect;
    if (GetSpriteAnimationRectTransformed(rect, m_pAnim, local)) out = rect;
    return false;
}

// ---- Records ----

bool CGUIAnim3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIAnim3::Save");
    w.WriteInt32(kAnimVersion);
    // Presence is written as a four-byte value, which Load reads back with ReadBool32.
    w.WriteUInt32(m_pAnim ? 1u : 0u);
    // The animation's own record sits inline between the presence flag and the colour, so Load
    // must read it at this point.
    if (w.Ok() && m_pAnim && !SaveSpriteAnimation(file, m_pAnim)) w.Fail(u"animation");
    w.WriteUInt32(m_dwColor);
    w.WriteBool8(m_blPlayLooping);
    w.WriteBool8(m_blDrawFiltered);
    w.WriteInt32(m_nGUIMsgEventsMask);
    return w.Ok();
}

bool CGUIAnim3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIAnim3::Load");
    const int32_t version = r.ReadVersion(kAnimVersion);
    const bool present = r.ReadBool32();
    if (!r.Ok()) return false;
    // The old animation is dropped before reading, so a failed load leaves the control without
    // one.
    m_pAnim = nullptr;
    m_blCycleEndRaised = false;
    if (present) {
        m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        if (!LoadSpriteAnimation(m_pAnim, file, renderer, sound, true)) {
            m_pAnim = nullptr;
            r.Fail(u"animation");
            return false;
        }
    }
    m_dwColor = r.ReadUInt32();
    // Applied through SetPlayLooping after the animation exists, so the loaded animation's looping
    // flag matches. Then it is rewound to start from its first frame.
    SetPlayLooping(r.ReadBool8());
    if (m_pAnim) m_pAnim->Rewind();
    m_blDrawFiltered = r.ReadBool8();
    // Records of version 1 carry no mask, and the mask keeps its current value.
    if (version >= 2) m_nGUIMsgEventsMask = r.ReadInt32();
    return r.Ok();
}

} // namespace DI20
