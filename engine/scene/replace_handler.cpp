/*
 * Runs one replace flight as a state machine: SetState enters a state and does its one-time work,
 * and Update, called every tick, moves on when that state's condition is met: the flying object
 * stops being drawn, the pulse ends, the flight reaches t = 1, or the drop timer runs out. The
 * setters must be called before the first Update, since SetReplacedObject saves the flying
 * object's flags and strips its interaction flags, and DoDrop restores them. The handler keeps its
 * own references to the five objects it works on. Its carried objects are moved to the flying
 * object's position after each tick's step.
 */
#include "engine/scene/replace_handler.h"

#include "engine/core/ref_counter.h"
#include "engine/events/scene_api.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/objects/text_string_level_object.h"

#include <cmath>

namespace DI20 {

namespace {

// The flags the flying object loses at take-off and gets back at the drop, in both cases only
// where its available flags allow them.
constexpr uint32_t kInteractionMask =
    EGLevObjFlags_DragAndDrop | EGLevObjFlags_DragPair | EGLevObjFlags_Click;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// DoDrop sets the drop timer to this many seconds, replacing the field's initial value.
constexpr float kDropTime = 1.5f;

// Marks the object as drawn by the handler, so that its frame leaves it alone.
void MarkDrawnByHandler(CGLevelObject* object) {
    // Both masks get the flag, so the later `m_nFlags &= m_nAvailableFlags` steps cannot remove it
    // again.
    object->m_nFlags |= EGLevObjFlags_DrawnByHandler;
    object->m_nAvailableFlags |= EGLevObjFlags_DrawnByHandler;
}

} // namespace

CGReplaceHandler::CGReplaceHandler() {
    m_nType = 1;
}

CGReplaceHandler::~CGReplaceHandler() {
    Clear();
}

void CGReplaceHandler::Clear() {
    m_pReplacedLO = nullptr;
    m_pFlyLO = nullptr;
    m_pFlyLOParent = nullptr;
    m_pNewLO = nullptr;
    m_pReplaceLO = nullptr;
    CGSysHandler::Clear();
}

void CGReplaceHandler::SetReplacedLO(CGLevelObject* object) {
    m_pReplacedLO.Reset(object);
}

void CGReplaceHandler::SetReplacedObject(CGLevelObject* object) {
    // Held while the old one is let go: it may be the same object.
    TRefPtr<CGLevelObject> keep(object);
    m_pFlyLO = nullptr;
    m_pFlyLOParent = nullptr;
    if (!object) return;
    // Saved before the bits are cleared, so DoDrop can give back only the interaction flags the
    // object really had.
    m_nFlyLOSavedFlags = static_cast<int32_t>(object->m_nFlags);
    // For example, with DragAndDrop and Click set but only Click available, only Click is cleared
    // and reported.
    const uint32_t cleared = object->m_nFlags & kInteractionMask & object->m_nAvailableFlags;
    object->m_nFlags &= ~cleared;
    object->OnFlagsChanged(0, cleared);
    m_pFlyLO.Reset(object);
    m_pFlyLOParent = TRefPtr<IGLVCAPI>::Adopt(object->GetParent());
}

void CGReplaceHandler::SetNewLO(CGLevelObject* object) {
    m_pNewLO.Reset(object);
}

void CGReplaceHandler::SetReplaceLO(CGReplaceLevelObject* object) {
    m_pReplaceLO.Reset(object);
}

CGLevelObject* CGReplaceHandler::GetFlyLO() {
    // The caller owns the returned reference.
    return m_pFlyLO.NewRef();
}

// Mode 1 sends the handler's own list and then the replace object's list, mode 2 only the own
// list, and any other mode only the replace object's list. Every event is stamped with index even
// when vm is null, and in that case none is sent. The frame is fetched once for the whole batch.
void CGReplaceHandler::SendPhaseEvents(IGLogicVM* vm, int32_t mode, TRefArray<CGEvent>& own,
                                       TRefArray<CGEvent>* params, int32_t index) {
    // The lists are walked as snapshots: an event may end up changing them.
    TRefArray<CGEvent> events;
    if (mode == 1 || mode == 2)
        for (uint32_t i = 0; i < own.GetCount(); ++i)
            events.AppendRef(own.GetAt(i));
    if (params && mode != 2)
        for (uint32_t i = 0; i < params->GetCount(); ++i)
            events.AppendRef(params->GetAt(i));
    TRefPtr<IGLevelFrame> frame;
    if (vm) frame = TRefPtr<IGLevelFrame>::Adopt(vm->GetCurrentFrame());
    for (uint32_t i = 0; i < events.GetCount(); ++i) {
        CGEvent* event = events.GetAt(i);
        event->SetLVMHandlerIndex(index);
        if (vm) vm->SendEvent(event, frame.Get());
    }
}

void CGReplaceHandler::SetState(int32_t state, int32_t index) {
    m_nState = state;
    // The stored state can differ from the one asked for: a replace object without flight turns
    // Fly into Drop.
    if (state == State_Fly && m_pReplaceLO && !m_pReplaceLO->m_blFly) m_nState = State_Drop;

    // Events go through the VM of the replaced object's frame.
    TRefPtr<IGLogicVM> vm;
    // Without a replaced object vm stays null: events are stamped but not sent, and DoDone skips
    // its silhouette check.
    if (m_pReplacedLO) vm = TRefPtr<IGLogicVM>::Adopt(m_pReplacedLO->GetLogicVM());

    switch (m_nState) {
        case State_Scale:
            if (m_pFlyLO) {
                CGLevelObject* fly = m_pFlyLO;
                MarkDrawnByHandler(fly);
                // After the fixed mask and the added ScaleFadeOut, the next line drops any set
                // flag that is no longer available.
                fly->m_nAvailableFlags = (fly->m_nAvailableFlags & 0xE7FFFFFFu) | EGLevObjFlags_ScaleFadeOut;
                fly->m_nFlags &= fly->m_nAvailableFlags;
                // Shown with the pulse, then hidden: the pulse runs as for an object that hides.
                fly->ChangeFlags(EGLevObjFlags_ScaleFadeOut | EGLevObjFlags_Visible, 0);
                fly->ChangeFlags(0, EGLevObjFlags_Visible);
            }
            break;
        case State_Fly:
            if (m_pFlyLO) {
                MarkDrawnByHandler(m_pFlyLO);
                m_pFlyLO->ChangeFlags(EGLevObjFlags_Visible, 0);
            }
            SendPhaseEvents(vm.Get(), m_nOnFlyEventExec, m_arrOnFlyEventsExt,
                            m_pReplaceLO ? &m_pReplaceLO->m_arrOnFlyEvents : nullptr, index);
            break;
        case State_Drop:
            DoDrop(vm.Get(), index);
            break;
        case State_Done:
            DoDone(vm.Get());
            break;
        default:
            break;
    }
}

void CGReplaceHandler::DoDrop(IGLogicVM* vm, int32_t index) {
    // The timer is set before the early return, so Drop lasts kDropTime even without a replace
    // object.
    m_fDropTime = kDropTime;
    if (!m_pReplaceLO) return;
    // The replace object and the objects may leave their lists while the events run.
    TRefPtr<CGReplaceLevelObject> params(m_pReplaceLO);
    SendPhaseEvents(vm, m_nOnDropEventExec, m_arrOnDropEventsExt, &params->m_arrOnDropEvents, index);

    if (m_pFlyLO) {
        CGLevelObject* fly = m_pFlyLO;
        const uint32_t restored =
            static_cast<uint32_t>(m_nFlyLOSavedFlags) & kInteractionMask & fly->m_nAvailableFlags;
        // Only bits that become set are reported. For example, saved Click|DragPair while DragPair
        // is still set gives Click.
        const uint32_t newlySet = restored & ~fly->m_nFlags;
        fly->m_nFlags |= restored;
        if (newlySet) fly->OnFlagsChanged(newlySet, 0);

        // Off-flags are applied after on-flags in both masks, so a bit named in both ends up
        // cleared.
        fly->m_nAvailableFlags =
            (fly->m_nAvailableFlags | params->m_nFlyLOAvailableFlagsOn | EGLevObjFlags_AlphaFadeOut) &
            ~params->m_nFlyLOAvailableFlagsOff;
        fly->m_nFlags &= fly->m_nAvailableFlags;
        const uint32_t available = fly->m_nAvailableFlags;
        fly->m_nFlags = (fly->m_nFlags | ((params->m_nFlyLOFlagsOn | EGLevObjFlags_Visible) & available)) &
                        ~(params->m_nFlyLOFlagsOff & available);
        // Hiding starts the fade-out where it stands.
        fly->ChangeFlags(0, EGLevObjFlags_Visible);
    }

    TRefPtr<CGLevelObject> replaced(m_pReplacedLO);
    if (!replaced) return;
    // A silhouette counter goes down on each flight. From 3 it goes to 2 and returns; from 1 it
    // goes to 0 and the drop goes on.
    if (replaced->GetCLSID() == EGLevObjCLSID_Counter &&
        replaced->m_nInventoryCategory == EGLevObjInventoryCategory_SilhouetteItems) {
        auto* counter = static_cast<CGCounterLevelObject*>(replaced.Get());
        const int32_t before = counter->GetValue();
        counter->SetValue(before - 1);
        // Only the last of a silhouette's flights completes the drop.
        if (before != 1) return;
    }
    if (replaced->GetCLSID() == EGLevObjCLSID_TextString) {
        // A hidden-object list entry counts down without a rebuild; at 0 it stays, greyed.
        auto* entry = static_cast<CGTextStringLevelObject*>(replaced.Get());
        // The decrement goes through unsigned arithmetic, so the lowest value wraps instead of
        // overflowing. From 2 it goes to 1 and returns; from 1 it goes to 0 and the entry is
        // flagged.
        entry->m_nCounter = static_cast<int32_t>(static_cast<uint32_t>(entry->m_nCounter) - 1u);
        if (entry->m_nCounter > 0) return;
        entry->m_nUserExecFlags |= 0x2;
    } else if (replaced.Get() != m_pNewLO) {
        replaced->ChangeFlags(0, EGLevObjFlags_Visible);
    }

    TRefPtr<CGLevelObject> newLO(m_pNewLO);
    if (newLO) {
        // The new object is shown only when it differs from the replaced one and is hidden. It
        // then takes the replaced object's place in their shared parent's child order.
        if (newLO.Get() != replaced.Get() && !(newLO->m_nFlags & EGLevObjFlags_Visible)) {
            newLO->ChangeFlags(EGLevObjFlags_Visible, 0);
            TRefPtr<IGLVCAPI> replacedParent = TRefPtr<IGLVCAPI>::Adopt(replaced->GetParent());
            TRefPtr<IGLVCAPI> newParent = TRefPtr<IGLVCAPI>::Adopt(newLO->GetParent());
            if (replacedParent && replacedParent.Get() == newParent.Get()) {
                const int32_t i = replacedParent->IndexOfChild(replaced.Get());
                const int32_t j = replacedParent->IndexOfChild(newLO.Get());
                if (i >= 0 && j >= 0) replacedParent->SwapChildren(i, j);
            }
        }
        // A counter new object is raised by one even when it was already visible.
        if (newLO->GetCLSID() == EGLevObjCLSID_Counter) {
            auto* counter = static_cast<CGCounterLevelObject*>(newLO.Get());
            counter->SetValue(counter->GetValue() + 1);
        }
    }

    // The local `replaced` keeps the object alive through RemoveChild and CleanUp.
    if (m_blDelReplacedLO) {
        TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(replaced->GetParent());
        if (parent) parent->RemoveChild(replaced.Get());
        replaced->CleanUp();
        m_pReplacedLO = nullptr;
    }
}

void CGReplaceHandler::DoDone(IGLogicVM* vm) {
    // A silhouette for which the VM finds no object left in the current frame is marked in its
    // user exec flags.
    if (m_pReplacedLO && vm && m_pReplacedLO->GetCLSID() == EGLevObjCLSID_Counter &&
        m_pReplacedLO->m_nInventoryCategory == EGLevObjInventoryCategory_SilhouetteItems) {
        TRefPtr<IGLevelFrame> frame = TRefPtr<IGLevelFrame>::Adopt(vm->GetCurrentFrame());
        const auto found =
            TRefPtr<CGLevelObject>::Adopt(vm->FindObjectForSilhouette(frame.Get(), m_pReplacedLO->GetID()));
        if (!found) m_pReplacedLO->m_nUserExecFlags |= 0x1;
    }
    if (m_pFlyLO) {
        TRefPtr<CGLevelObject> fly(m_pFlyLO);
        // The flag is cleared in both masks, so Render stops drawing the object unless it is a
        // clone.
        fly->m_nFlags &= ~EGLevObjFlags_DrawnByHandler;
        fly->m_nAvailableFlags &= ~EGLevObjFlags_DrawnByHandler;
        // Deleted and cloned flying objects are detached and cleaned up; any other stays where the
        // flight left it.
        if (m_blDelFlyLO || m_blCloneFlyLO) {
            TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(fly->GetParent());
            if (parent) parent->RemoveChild(fly.Get());
            fly->CleanUp();
        }
    }
}

int32_t CGReplaceHandler::Update(int32_t tickId, int32_t index, float dt) {
    if (m_pFlyLO) m_pFlyLO->OnTimeUpdate(tickId, dt);
    // The walk goes backwards, so removing a dead object does not skip the next one.
    for (int32_t i = static_cast<int32_t>(m_arrObjects.GetCount()) - 1; i >= 0; --i) {
        CGLevelObject* object = m_arrObjects.GetAt(static_cast<uint32_t>(i));
        object->OnTimeUpdate(tickId, dt);
        if (!object->IsAlive()) {
            object->CleanUp();
            m_arrObjects.RemoveRefAt(static_cast<uint32_t>(i));
        }
    }

    switch (m_nState) {
        case State_Waiting:
            // Waiting ends once the object is no longer drawable, going to the pulse if the
            // replace object asks for it.
            if (m_pFlyLO && !m_pFlyLO->IsDrawable())
                SetState(m_pReplaceLO && m_pReplaceLO->m_blScale ? State_Scale : State_Fly, index);
            break;
        case State_Scale:
            // The pulse is over when its ScaleFadeOut flag has been cleared.
            if (m_pFlyLO && !(m_pFlyLO->m_nFlags & EGLevObjFlags_ScaleFadeOut)) SetState(State_Fly, index);
            break;
        case State_Fly: {
            if (!m_pReplaceLO) {
                // Nothing tells the flight how to go: it lands at once.
                SetState(State_Drop, index);
                break;
            }
            m_fFlyTime += dt;
            CGVec3 target = m_vStartPos;
            // The target is read again every tick, so the flight follows a moving target. Without
            // a replaced object it stays at the start, the distance is 0, and the object lands at
            // once.
            if (m_pReplacedLO) m_pReplacedLO->GetPos(target);
            const CGVec3 d{target.x - m_vStartPos.x, target.y - m_vStartPos.y, target.z - m_vStartPos.z};
            const float distance = d.Length();
            const float speed = m_pReplaceLO->m_fFlyingSpeed;
            // A speed of 0 or below, or nowhere to go, lands at once.
            const float t = (speed > 0.0f && distance > 0.0f) ? m_fFlyTime / (distance / speed) : 1.0f;
            // Written as `!(t < 1)` so that a NaN t also lands.
            if (!(t < 1.0f)) {
                SetState(State_Drop, index);
                break;
            }
            if (m_pFlyLO) {
                // With sin easing, t = 0.25 gives e ≈ 0.383, so the object is already 38% of the
                // way. A target scale of 0.5 at e = 0.5 gives a scale of 0.75.
                const float e = m_pReplaceLO->m_blFlySin ? std::sin(t * kHalfPi) : t;
                if (m_blScaleFlyLO) {
                    const float s = e * (m_fTargetScale - 1.0f) + 1.0f;
                    m_pFlyLO->SetScale(s, s, 1.0f);
                }
                if (m_blRotateFlyLO) {
                    // The sin(t·π) weight is zero at both ends and full at mid-flight, so the spin
                    // starts and stops smoothly.
                    m_fAngle += dt * std::sin(t * kPi) * m_pReplaceLO->m_fAngleSpeed;
                    m_pFlyLO->SetAngleZ(m_fAngle);
                }
                m_pFlyLO->SetPos(m_vStartPos.x + e * d.x, m_vStartPos.y + e * d.y, m_vStartPos.z + e * d.z);
            }
            break;
        }
        case State_Drop:
            m_fDropTime -= dt;
            if (m_fDropTime <= 0.0f) SetState(State_Done, index);
            break;
        default:
            break;
    }

    // Carried objects are moved after the state step, so they follow the flying object within the
    // same tick.
    if (m_pFlyLO) {
        CGVec3 pos;
        m_pFlyLO->GetPos(pos);
        for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
            m_arrObjects.GetAt(i)->SetPos(pos.x, pos.y, pos.z);
    }
    return m_nState;
}

bool CGReplaceHandler::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The flying object is drawn while it is marked as drawn by the handler, or while it is a
    // drawable clone.
    if (m_pFlyLO &&
        ((m_pFlyLO->m_nFlags & EGLevObjFlags_DrawnByHandler) || (m_blCloneFlyLO && m_pFlyLO->IsDrawable())))
        m_pFlyLO->Render(renderer);
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        m_arrObjects.GetAt(i)->Render(renderer);
    return true;
}

// From Waiting or Scale, SetState(Fly) may already land in Drop when there is no flight, so the
// state is checked again before entering Drop to keep DoDrop from running twice. Created and Done
// are left as they are.
void CGReplaceHandler::Finish(int32_t index) {
    switch (m_nState) {
        case State_Waiting:
        case State_Scale:
            SetState(State_Fly, index);
            [[fallthrough]];
        case State_Fly:
            if (m_nState == State_Fly) SetState(State_Drop, index);
            [[fallthrough]];
        case State_Drop:
            SetState(State_Done, index);
            break;
        default:
            break;
    }
}

} // namespace DI20
