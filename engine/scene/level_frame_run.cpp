// What a frame does while its level runs: its update with the removal of dead objects, the
// delayed close and the lock, its fades, the events it handles itself, the search for click and
// drop rules, its drawing and its activation.
#include "engine/core/cg_math.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/objects/balloon_dialog.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"

#include <string_view>

namespace DI20 {

namespace {

// The bits ShowLockObject forces on for the lock object and HideLockObject clears again;
// ShowLockObject also adds them to the object's available flags, so masking with m_nAvailableFlags
// cannot strip them.
constexpr uint32_t kLockObjectBits = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_CatchUI;
constexpr const char16_t* kLockObjectId = u"_lock";
// The id the lock dialog is shown under; OnTimeUpdate closes the frame when a balloon with this id
// is removed as dead.
constexpr const char16_t* kLockMessageId = u"__blmsg_lock";
// A variable found by a counter event is treated as a counter only with this file class id;
// otherwise the event is still answered true but left unprocessed.
constexpr int32_t kCounterVariableClass = 2;

} // namespace

// Does nothing for a hidden frame or one with no level. The order is objects, then variables, then
// children if asked, then the lock-dialog timer, the fade, and last the close timer, so a Close
// here sees this tick's state.
void CGLevelFrame::OnTimeUpdate(int32_t tickId, float dt, bool updateChildren, bool removeDead) {
    if (!m_blVisible || !m_pLevel) return;
    // Hold the frame: closing it may make the level let go of it.
    TRefPtr<CGLevelFrame> keep(this);
    // Set when this tick removed the lock dialog's balloon; it closes the frame only if no close
    // timer is running.
    bool lockMessageGone = false;
    // A snapshot: updates may add or remove objects; an object no longer listed is skipped.
    TRefArray<CGLevelObject> objects;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        objects.AppendRef(m_arrObjects.GetAt(i));
    // The snapshot is walked from its end; the IndexOfChild test skips an object that an earlier
    // object's update took out of the frame.
    for (int32_t i = static_cast<int32_t>(objects.GetCount()) - 1; i >= 0; --i) {
        CGLevelObject* o = objects.GetAt(static_cast<uint32_t>(i));
        if (IndexOfChild(o) < 0) continue;
        // Only objects with an update flag, a running vibration or an attached object are ticked.
        if ((o->m_nFlags & EGLevObjFlags_UpdateMask) || o->m_fVibroTime > 0.0f || o->PeekAttachedObject())
            o->OnTimeUpdate(tickId, dt);
        // Dead objects are removed only when the caller asks for it and the level's logic is
        // active.
        if (removeDead && !o->IsAlive() && m_pLevel && m_pLevel->IsLogicActive()) {
            const char16_t* id = o->GetID();
            if (o->GetCLSID() == EGLevObjCLSID_BalonMsg && id && std::u16string_view(id) == kLockMessageId)
                lockMessageGone = true;
            // CleanUp runs while the object is still a child; RemoveChild follows.
            o->CleanUp();
            RemoveChild(o);
        }
    }
    objects.ReleaseAll();

    for (uint32_t i = 0; i < m_arrVariables.GetCount(); ++i) {
        CGBasicLogicVariable* v = m_arrVariables.GetAt(i);
        // Only variables flagged LVF_WantTU are ticked.
        if (v->GetFlags() & LVF_WantTU) v->OnTimeUpdate(static_cast<uint32_t>(tickId), dt);
    }
    if (updateChildren) {
        // Children are ticked from a held copy with the same flags, so changes to m_arrChildFrames
        // during their updates do not disturb the loop.
        TRefArray<CGLevelFrame> children;
        for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
            children.AppendRef(m_arrChildFrames.GetAt(i));
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            children.GetAt(i)->OnTimeUpdate(tickId, dt, updateChildren, removeDead);
    }
    // A positive timer counts down once and is then parked at -1. On expiry the dialog shows only
    // if the frame is still locked and not fading out; ShowLockObject with fade-in speed 2 arms it
    // at 0.5.
    if (m_fLockDialogTimer > 0.0f) {
        m_fLockDialogTimer -= dt;
        if (m_fLockDialogTimer <= 0.0f) {
            m_fLockDialogTimer = -1.0f;
            if ((m_nFlags & EGFrameFlags_Locked) && m_nFadeState != 2) ShowLockDialog();
        }
    }
    // State 1 raises alpha by speed times dt up to 1 and state 2 lowers it to 0; each clamps and
    // returns to state 0. With speed 4 and dt 0.1, alpha climbs 0.4 per tick.
    if (m_nFadeState == 1) {
        m_fAlpha += m_fFadeInAlphaSpeed * dt;
        if (m_fAlpha >= 1.0f) {
            m_fAlpha = 1.0f;
            m_nFadeState = 0;
        }
    } else if (m_nFadeState == 2) {
        m_fAlpha -= m_fFadeOutAlphaSpeed * dt;
        if (m_fAlpha <= 0.0f) {
            m_fAlpha = 0.0f;
            m_nFadeState = 0;
        }
    }
    // A negative timer means none is set. A value of zero or more counts down and calls Close once
    // it reaches zero, and Close parks it at -1.
    if (m_fCloseTimer >= 0.0f) {
        m_fCloseTimer -= dt;
        if (m_fCloseTimer <= 0.0f) Close();
    } else if (lockMessageGone) {
        Close();
    }
}

// Without the AlphaFadeIn flag the frame shows at full alpha at once; speed is alpha per unit of
// dt, so 2 gives a half-second fade.
void CGLevelFrame::StartFadeIn(float speed) {
    if (m_nFlags & EGFrameFlags_AlphaFadeIn) {
        m_nFadeState = 1;
        m_fAlpha = 0.0f;
        m_fFadeInAlphaSpeed = speed;
    } else {
        m_nFadeState = 0;
        m_fAlpha = 1.0f;
    }
}

// Mirrors StartFadeIn: without AlphaFadeOut the frame goes straight to alpha 0 and state 0.
void CGLevelFrame::StartFadeOut(float speed) {
    if (m_nFlags & EGFrameFlags_AlphaFadeOut) {
        m_nFadeState = 2;
        m_fAlpha = 1.0f;
        m_fFadeOutAlphaSpeed = speed;
    } else {
        m_nFadeState = 0;
        m_fAlpha = 0.0f;
    }
}

// Parks the close timer first, so OnTimeUpdate does not close again. With a VM it sends a
// set-active-frame command naming m_strOnCloseSetActiveFramePath, with this frame as sender, while
// the frame and the VM are held.
void CGLevelFrame::Close() {
    m_fCloseTimer = -1.0f;
    if (!m_pLogicVM) return;
    TRefPtr<CGLevelFrame> keep(this);
    TRefPtr<CGCmdEvent> e = TRefPtr<CGCmdEvent>::Adopt(CGCmdEvent::ConstructSetActiveFrame());
    if (!e) return;
    e->SetFrameID(m_strOnCloseSetActiveFramePath.GetText());
    TRefPtr<CGLogicVM> vm(m_pLogicVM);
    vm->SendEvent(e.Get(), this);
}

// Only bits that were off before are passed to OnFlagsChanged. If the object had only Visible,
// then on is Enable and CatchUI. Flags outside the available set are dropped.
void CGLevelFrame::ShowLockObject() {
    if (const auto lock = TRefPtr<CGLevelObject>::Adopt(FindChild(kLockObjectId))) {
        lock->m_nAvailableFlags |= kLockObjectBits;
        const uint32_t before = lock->m_nFlags;
        lock->m_nFlags = (lock->m_nFlags & lock->m_nAvailableFlags) | kLockObjectBits;
        const uint32_t on = lock->m_nFlags & ~before;
        if (on) lock->OnFlagsChanged(on, 0);
    }
    // Arms the dialog timer for the length of the fade-in, so the dialog appears once the frame is
    // fully shown.
    m_fLockDialogTimer = 1.0f / m_fFadeInAlphaSpeed;
}

// The dialog appears at the lock object's position, or at (300, 300, 0) when there is none.
void CGLevelFrame::ShowLockDialog() {
    if (!m_pLogicVM) return;
    CGVec3 pos{300.0f, 300.0f, 0.0f};
    if (const auto lock = TRefPtr<CGLevelObject>::Adopt(FindChild(kLockObjectId))) lock->GetPos(pos);
    m_pLogicVM->ShowModalDialog(m_strLockedDialogText.GetText(), m_strLockedDialogId.GetText(), pos, nullptr,
                                false, false, kLockMessageId);
}

void CGLevelFrame::CloseModalDialogs() {
    // Closing sets on-close variables, whose listeners may change the frame: walk a held copy.
    TRefArray<CGLevelObject> balloons;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if (o->GetCLSID() == EGLevObjCLSID_BalonMsg) balloons.AppendRef(o);
    }
    for (uint32_t i = 0; i < balloons.GetCount(); ++i) {
        // Only balloon-class objects that also implement IGBalloonDialog are closed.
        if (auto* balloon = dynamic_cast<IGBalloonDialog*>(balloons.GetAt(i))) balloon->Close();
    }
    balloons.ReleaseAll();
}

void CGLevelFrame::HideLockObject() {
    // Clears the lock bits through ChangeFlags and leaves m_nAvailableFlags as ShowLockObject left
    // them.
    if (const auto lock = TRefPtr<CGLevelObject>::Adopt(FindChild(kLockObjectId)))
        lock->ChangeFlags(0, kLockObjectBits);
}

void CGLevelFrame::SetLockDiscover() {
    m_nFlags |= EGFrameFlags_LockDiscover;
}

// The frame and its children become discovered only when the frame sits under a discovered hub.
void CGLevelFrame::ClearLockDiscover() {
    m_nFlags &= ~EGFrameFlags_LockDiscover;
    if (IsUnderDiscoveredHub()) {
        m_nFlags |= EGFrameFlags_Discovered;
        MarkChildrenDiscovered(true);
    }
}

// Returns true for the five event kinds handled here, and false for null or any other kind.
// Command events are marked processed whatever their command, including unknown ones.
bool CGLevelFrame::HandleEvent(CGEvent* event) {
    if (!event) return false;
    switch (event->GetEventID()) {
        case EGLEID_CmdEvent: {
            auto* e = static_cast<CGCmdEvent*>(event);
            switch (e->m_nCmdID) {
                case EGCEC_CloseFrame:
                    // A float argument within 0.00001 of zero closes at once. Otherwise it becomes
                    // the close delay, so 2.5 closes after 2.5 units of dt. A negative value sets
                    // a timer that OnTimeUpdate treats as unset.
                    if (e->m_fFloatArg >= -0.00001f && e->m_fFloatArg <= 0.00001f) {
                        Close();
                    } else {
                        if (e->m_strArg1.HasText()) m_strOnCloseSetActiveFramePath.Assign(e->m_strArg1);
                        m_fCloseTimer = e->m_fFloatArg;
                    }
                    break;
                case EGCEC_LockFrame:
                    // Locking only sets the flag and the optional on-close path; the lock object
                    // and dialog come from ShowLockObject.
                    if (e->m_strArg1.HasText()) m_strOnCloseSetActiveFramePath.Assign(e->m_strArg1);
                    m_nFlags |= EGFrameFlags_Locked;
                    break;
                case EGCEC_UnlockFrame:
                    // Once Locked is clear, a dialog timer still running shows nothing when it
                    // expires.
                    m_nFlags &= ~EGFrameFlags_Locked;
                    HideLockObject();
                    break;
                case EGCEC_LockDiscoverFrame:
                    SetLockDiscover();
                    break;
                case EGCEC_UnlockDiscoverFrame:
                    ClearLockDiscover();
                    break;
                default:
                    break;
            }
            event->SetProcessed(true);
            return true;
        }
        case EGLEID_CounterEvent: {
            auto* e = static_cast<CGCounterEvent*>(event);
            const auto v = TRefPtr<CGBasicLogicVariable>::Adopt(FindLogicVariable(e->GetLOID().GetText()));
            // An unknown id returns false, so the event stays unhandled here.
            if (!v) return false;
            if (v->GetFileClassID() == kCounterVariableClass) {
                auto* counter = static_cast<CGRefCounterLogicVariable*>(v.Get());
                if (e->m_nOpCode == CGCounterEvent::OpAdd) {
                    // Add wraps on 32-bit overflow through AddWrap32; other opcodes change nothing
                    // but still mark the event processed.
                    counter->SetCounter(AddWrap32(counter->GetCounter(), e->m_nValue));
                } else if (e->m_nOpCode == CGCounterEvent::OpSet) {
                    counter->SetCounter(e->m_nValue);
                }
                event->SetProcessed(true);
            }
            return true;
        }
        case EGLEID_LogicVarEvent: {
            auto* e = static_cast<CGLogicVarEvent*>(event);
            // The operation is applied to the main id and to each listed id; any is on the right
            // of ||, so every call runs. The event is marked processed only if at least one
            // applied.
            bool any = ApplyLogicVariableOp(e->GetLOID().GetText(), e->m_nCmdID, e->m_blValue);
            for (int32_t i = 0; i < e->GetLOIDCount(); ++i) {
                if (const CGString* id = e->GetLOIDAt(i))
                    any = ApplyLogicVariableOp(id->GetText(), e->m_nCmdID, e->m_blValue) || any;
            }
            if (any) event->SetProcessed(true);
            return true;
        }
        case EGLEID_ISpyEvent:
            // The event is marked processed even when there is no VM to apply it.
            if (m_pLogicVM) m_pLogicVM->ApplyRuleEvent(event, this);
            event->SetProcessed(true);
            return true;
        case EGLEID_FrameParamsEvent: {
            auto* e = static_cast<CGFrameParamsEvent*>(event);
            // The event's on-bits are set, then its off-bits are cleared, so a bit named in both
            // ends up cleared.
            m_nFlags =
                (m_nFlags | static_cast<uint32_t>(e->m_nFlags)) & ~static_cast<uint32_t>(e->m_nFlagsOff);
            event->SetProcessed(true);
            return true;
        }
        default:
            return false;
    }
}

// A click is searched as a drop with no target.
CGLogicPredicate* CGLevelFrame::FindClickPredicate(CGLevelObject* object) {
    return FindDropPredicate(object, nullptr);
}

// Returns the first enabled, searchable predicate whose left letters all resolve with dropped
// bound to the first letter that matches its ID and, for a drop, target bound to another one. A
// found predicate keeps its bindings for the caller; a failed one is reset.
CGLogicPredicate* CGLevelFrame::FindDropPredicate(CGLevelObject* dropped, CGLevelObject* target) {
    if (!dropped || dropped == target) return nullptr;
    const bool drop = target != nullptr;
    const uint32_t flags = drop ? 0x84 : 0x44;
    for (uint32_t i = 0; i < m_arrPredicates.GetCount(); ++i) {
        CGLogicPredicate* p = m_arrPredicates.GetAt(i);
        if (!p->IsEnabled() || (p->m_nFlags & LPF_NoSearch)) continue;
        // Letters an earlier search left resolved must not count.
        p->ResetLetters();
        CGLetter* first = p->FindLeftLetterMatching(dropped->GetID());
        CGLetter* second = drop ? p->FindLeftLetterMatching(target->GetID()) : nullptr;
        // For a drop the target needs its own letter: if both IDs first match the same letter, the
        // predicate is skipped.
        if (!first || (drop && (!second || second == first))) continue;
        first->SetObject(dropped);
        if (second) second->SetObject(target);
        bool holds = true;
        for (uint32_t k = 0; k < p->m_arrLeft.GetCount() && holds; ++k) {
            CGLetter* letter = p->m_arrLeft.GetAt(k);
            // The letters bound above are already resolved and are skipped; the rest resolve
            // against this frame until the first failure.
            if (!letter->IsResolved()) holds = letter->Resolve(this, flags, true);
        }
        if (holds) return p;
        p->ResetLetters();
    }
    return nullptr;
}

// A parent drawn with its child goes first in the same layer, so this frame's objects lie over it.
// The top layer takes only DrawOverGUI objects, and attached objects are drawn in a second pass
// over all of them. Returns false only for a hidden frame.
bool CGLevelFrame::RenderObjects(CGERenderer* renderer, bool topLayer) {
    if (!m_blVisible) return false;
    if (m_blDrawWithParent && m_pParent) {
        if (topLayer) {
            m_pParent->RenderTopLayer(renderer);
        } else {
            m_pParent->Render(renderer);
        }
    }
    if (m_blOnDemandLoading && m_blWaitingForLoading) LoadResources();
    TRefArray<CGLevelObject> objects;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if (o->IsDrawable() && (!topLayer || (o->m_nFlags & EGLevObjFlags_DrawOverGUI))) objects.AppendRef(o);
    }
    for (uint32_t i = 0; i < objects.GetCount(); ++i)
        objects.GetAt(i)->Render(renderer);
    for (uint32_t i = 0; i < objects.GetCount(); ++i) {
        CGLevelObject* o = objects.GetAt(i);
        if (o->PeekAttachedObject()) o->RenderAttached(renderer);
    }
    return true;
}

bool CGLevelFrame::Render(CGERenderer* renderer) {
    return RenderObjects(renderer, false);
}

bool CGLevelFrame::RenderTopLayer(CGERenderer* renderer) {
    return RenderObjects(renderer, true);
}

// Marks the frame and its children discovered, loads its resources if they are loaded on demand,
// and hands its ambient player to the level.
void CGLevelFrame::OnActivated() {
    m_nFlags |= EGFrameFlags_Discovered;
    MarkChildrenDiscovered(true);
    LoadIfDemanded();
    if (m_pAmbientSndPlayer && m_pLevel) m_pLevel->SetAmbientSndPlayer(m_pAmbientSndPlayer.Get());
}

} // namespace DI20
