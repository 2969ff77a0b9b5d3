// The production system of the logic VM: the automatic step, firing a rule, routing events to
// frames, objects, the running handlers, the system and the client, and switching frames.
#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_rules.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/logic_vm_log.h"
#include "engine/scene/replace_handler.h"
#include "engine/scene/scene_clients.h"
#include "engine/scene/sys_handler.h"

#include <string_view>
#include <utility>

namespace DI20 {

namespace {

constexpr uint32_t kSilhouetteCategory = 3;

void FramePath(IGLVCAPI* frame, CGString& out) {
    out.Empty();
    if (frame) frame->GetFullPath(out, u'\\');
}

// A referenced copy of a frame's object list: events may add or remove objects while it is walked.
void SnapshotObjects(CGLevelFrame* frame, TRefArray<CGLevelObject>& out) {
    for (uint32_t i = 0; i < frame->PeekObjects().GetCount(); ++i)
        out.AppendRef(frame->PeekObjects().GetAt(i));
}

// Takes the object's presence bits (AutoLogic, Visible, UILogicClick, UILogicDrag) off or on.
void SetActual(CGLevelObject* object, bool actual) {
    const uint32_t bits = object->m_nAvailableFlags & EGLevObjFlags_PresenceMask;
    const uint32_t before = object->m_nFlags;
    if (actual) {
        object->m_nFlags |= bits;
        const uint32_t on = object->m_nFlags & ~before;
        if (on) object->OnFlagsChanged(on, 0);
    } else {
        object->m_nFlags &= ~bits;
        const uint32_t off = before & ~object->m_nFlags;
        if (off) object->OnFlagsChanged(0, off);
    }
}

} // namespace

// ---- State ----

CGLevel* CGLogicVM::PeekLevel() const {
    return m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
}

void CGLogicVM::SetAdvancedMode(bool on) {
    m_blAdvancedMode = on;
    if (CGLevel* level = PeekLevel()) level->SetSystemVariable(u"SysVar_AdvancedMode", on, true);
}

bool CGLogicVM::GetSystemVariable(const char16_t* name) {
    CGLevel* level = PeekLevel();
    return level && level->GetSystemVariableValue(name);
}

void CGLogicVM::SetMousePos(float x, float y) {
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    if (m_pCursorObject) {
        CGVec3 pos;
        m_pCursorObject->GetPos(pos);
        m_pCursorObject->SetPos(x, y, pos.z);
    }
}

void CGLogicVM::SetUILogic(bool on) {
    m_blUILogic = on;
    CGLevel* level = PeekLevel();
    if (level) {
        level->EnableSysCommands(on);
        if (CGERenderer* renderer = level->PeekRenderer()) {
            if (!on) renderer->SetMouseCursor(u"default");
            renderer->AllowCursorSwitching(on);
        }
    }
    if (m_pClientHandler) m_pClientHandler->OnUILogicChanged(this);
}

bool CGLogicVM::AddSysHandler(CGSysHandler* handler) {
    return handler && m_arrSysHandlers.AddPointer(handler);
}

CGSysHandler* CGLogicVM::PeekSysHandler(int32_t index) const {
    if (index < 0 || index >= GetSysHandlerCount()) return nullptr;
    return m_arrSysHandlers.GetAt(static_cast<uint32_t>(index));
}

void CGLogicVM::PrepareForSave() {
    DetachCursorObject();
    // A drop may start new flights: they are finished in further rounds, up to a bound. A save
    // made from inside a handler's own update (its drop events reaching the game) must not pull
    // handlers from under the tick's walk: there they are only finished, and the walk removes them.
    constexpr int32_t kMaxRounds = 16;
    const bool walking = m_nHandlerWalk > 0;
    for (int32_t round = 0; round < kMaxRounds && HasRunningHandler(); ++round) {
        for (int32_t i = GetSysHandlerCount() - 1; i >= 0; --i) {
            CGSysHandler* h = PeekSysHandler(i);
            if (h && !h->IsFinished()) h->Finish(i);
        }
        if (walking) continue;
        for (int32_t i = GetSysHandlerCount() - 1; i >= 0; --i) {
            CGSysHandler* h = PeekSysHandler(i);
            if (h && h->IsFinished()) m_arrSysHandlers.DeleteAt(static_cast<uint32_t>(i));
        }
    }
    // What still runs stays in the list, so the level is not saved half-way.
    if (HasRunningHandler())
        WriteLog(LogFileName(kScenarioLog), u"PrepareForSave(): %d flights still running after %d rounds...",
                 GetSysHandlerCount(), kMaxRounds);
}

bool CGLogicVM::HasRunningHandler() const {
    for (uint32_t i = 0; i < m_arrSysHandlers.GetCount(); ++i) {
        if (!m_arrSysHandlers.GetAt(i)->IsFinished()) return true;
    }
    return false;
}

bool CGLogicVM::CanSave() const {
    return !m_pCursorObject && !HasRunningHandler();
}

bool CGLogicVM::Render(CGERenderer* renderer) {
    for (uint32_t i = 0; i < m_arrSysHandlers.GetCount(); ++i)
        m_arrSysHandlers.GetAt(i)->Render(renderer);
    return m_pCursorObject ? m_pCursorObject->Render(renderer) : false;
}

bool CGLogicVM::DoSkip() {
    CGLevel* level = PeekLevel();
    // Each of the three buttons needs a level with active logic and UI logic switched on; && stops
    // early, so ExecSysCommand is never reached when either is missing.
    return level && level->IsLogicActive() && m_blUILogic && level->ExecSysCommand(kSysCmdBtnSkip);
}

bool CGLogicVM::DoHelp() {
    CGLevel* level = PeekLevel();
    // Same guards as DoSkip, for the help command.
    return level && level->IsLogicActive() && m_blUILogic && level->ExecSysCommand(kSysCmdBtnHelp);
}

bool CGLogicVM::DoBack() {
    CGLevel* level = PeekLevel();
    // Same guards as DoSkip, for the back command.
    return level && level->IsLogicActive() && m_blUILogic && level->ExecSysCommand(kSysCmdBtnBack);
}

// ---- The automatic step ----

bool CGLogicVM::OnTimeUpdate(int32_t tickId, float dt) {
    // A carried object belongs to no frame: the VM updates it.
    if (m_pCursorObject) m_pCursorObject->OnTimeUpdate(tickId, dt);
    // fired reports whether a rule ran this tick; the carried object, hint timers and handlers
    // below are updated either way.
    bool fired = false;
    // found holds the frame of the matching rule with a reference, so that frame survives whatever
    // the rule's events do to the tree.
    TRefPtr<CGLevelFrame> found;
    CGLogicPredicate* rule = nullptr;
    if (m_pCurrentFrame) {
        // Nothing changes the frames while the rules are searched: their indexes are brought up to
        // date once for every letter of the walk.
        PrepareLetterLookups(m_pCurrentFrame.Get());
        CGFrameUpIterator up;
        // Frames are handed out starting from the current frame, so its rules are tried before
        // those of frames the iterator reaches later.
        up.Init(m_pCurrentFrame.Get());
        // Each frame the walk hands out comes with a reference.
        for (CGLevelFrame* f = up.Next(); f; f = up.Next()) {
            // Adopt takes over the reference Next returned; the frame is released when held leaves
            // scope, unless it was moved into found.
            auto held = TRefPtr<CGLevelFrame>::Adopt(f);
            // The search stops at the first rule whose left letters all resolve, so at most one
            // rule fires per tick.
            for (int32_t i = 0; i < f->GetPredicateCount() && !rule; ++i) {
                CGLogicPredicate* p = f->GetPredicate(i);
                // A rule's look-ups wait mostly for its letter and the letter's name, each reached
                // through the block before: the next rule's are fetched while this one is looked up.
                if (i + 1 < f->GetPredicateCount()) {
                    if (const CGLetter* next = f->GetPredicate(i + 1)->m_arrLeft.GetAt(0)) next->Prefetch();
                }
                // Disabled rules and rules flagged LPF_NoSearch are never picked here;
                // ExecPredicate can still run them directly.
                if (!p->IsEnabled() || (p->m_nFlags & LPF_NoSearch)) continue;
                const uint32_t count = p->m_arrLeft.GetCount();
                // failed starts at count, meaning no letter failed. For a rule with three letters
                // whose second fails, failed becomes 1 and the third is not tried.
                uint32_t failed = count;
                for (uint32_t k = 0; k < count; ++k) {
                    CGLetter* letter = p->m_arrLeft.GetAt(k);
                    // Each letter is cleared before it is resolved, so a binding left from an
                    // earlier tick never counts as a match.
                    letter->Reset();
                    if (!letter->ResolvePrepared(f, 0x05, true)) {
                        failed = k;
                        break;
                    }
                }
                // On success the letters stay resolved; ExecPredicate sees IsResolved and does not
                // resolve them a second time.
                if (failed == count) {
                    rule = p;
                    found = std::move(held);
                } else {
                    // The rule's letters let go of what they hold; the one that failed was let go
                    // of before it was tried and a failed resolution leaves it so.
                    p->ResetLettersExcept(failed);
                }
            }
            // Frames after the one holding the match are not searched.
            if (rule) break;
        }
    }
    if (rule) {
        VmLog(m_blDebugLog, u"OnTimeUpdate(): preparing for execute predicate <%s>...",
              rule->m_strName.GetText());
        // The carried object is put back while the rule runs, so the rule sees it in its place;
        // it returns to the cursor afterwards unless the rule used it up or picked up another.
        TRefPtr<CGLevelObject> parked = ParkCursorObject();
        // The rule runs in the frame where it matched, not necessarily the current frame.
        fired = ExecPredicate(found.Get(), rule);
        // The frame's reference is dropped before the carried object goes back to the cursor.
        found.Reset();
        if (parked) EndCursorObjectParking(std::move(parked), true);
    }
    // Hint timers do not advance in advanced mode.
    if (!m_blAdvancedMode) UpdateHintTimers(dt);
    // While this counter is above zero, PrepareForSave only finishes handlers and leaves their
    // removal to this method.
    ++m_nHandlerWalk;
    // Back to front, so deleting at i leaves the lower indexes still to be visited unchanged.
    for (int32_t i = GetSysHandlerCount() - 1; i >= 0; --i) {
        CGSysHandler* h = PeekSysHandler(i);
        if (!h) continue;
        h->Update(tickId, i, dt);
        // The update may have changed the list: look the handler up again before removing it.
        if (PeekSysHandler(i) == h && h->IsFinished()) m_arrSysHandlers.DeleteAt(static_cast<uint32_t>(i));
    }
    --m_nHandlerWalk;
    // Handlers a save finished during the walk leave now.
    if (m_nHandlerWalk == 0) {
        for (int32_t i = GetSysHandlerCount() - 1; i >= 0; --i) {
            // Removes every finished handler, including those PrepareForSave finished while the
            // walk was running.
            if (PeekSysHandler(i)->IsFinished()) m_arrSysHandlers.DeleteAt(static_cast<uint32_t>(i));
        }
    }
    return fired;
}

// ---- Firing ----

bool CGLogicVM::ExecPredicate(CGLevelFrame* frame, CGLogicPredicate* predicate) {
    // A disabled rule is refused before it counts toward the nesting depth.
    if (!frame || !predicate || !predicate->IsEnabled()) return false;
    // ExecPredicate and SendEvent share m_nNesting, so a chain of rules whose events fire further
    // rules is cut off at kMaxLogicNesting.
    CNestingScope scope(m_nNesting, kMaxLogicNesting);
    if (scope.TooDeep()) {
        WriteLog(u"CGLogicVM::ExecPredicate( <%s> ) refused: nesting deeper than %d...",
                 predicate->m_strName.GetText(), kMaxLogicNesting);
        return false;
    }
    // Keeps the frame alive while the rule's events may remove it from the tree.
    const TRefPtr<CGLevelFrame> keep(frame);
    VmLog(m_blDebugLog, u"ExecPredicate( <%s> ) started...", predicate->m_strName.GetText());
    LogIndent();

    // Every left letter must hold before any is consumed.
    for (uint32_t k = 0; k < predicate->m_arrLeft.GetCount(); ++k) {
        CGLetter* letter = predicate->m_arrLeft.GetAt(k);
        // Letters already bound by OnTimeUpdate's search are taken as they are; others are
        // resolved now. On a failure all the rule's letters are reset and nothing has been changed
        // yet.
        if (letter->IsResolved() || letter->Resolve(frame, 0x05, true)) continue;
        predicate->ResetLetters();
        VmLog(m_blDebugLog, u"\tError: Cant resolve left-part letter <%s>...", letter->GetName());
        LogUnindent();
        return false;
    }
    // Consuming the left side: a variable becomes false and an object loses its presence bits,
    // whether or not it appears again on the right.
    for (uint32_t k = 0; k < predicate->m_arrLeft.GetCount(); ++k) {
        CGLetter* letter = predicate->m_arrLeft.GetAt(k);
        if (CGBasicLogicVariable* v = letter->GetVariable()) {
            VmLog(m_blDebugLog, u"\tExec left: variable [%s]->SetValue( FALSE )...", letter->GetName());
            v->SetValue(false);
        } else if (CGLevelObject* o = letter->GetObject()) {
            VmLog(m_blDebugLog, u"\tExec left: object [%s]->SetActual( FALSE )...", letter->GetName());
            SetActual(o, false);
        }
    }

    // Removes the text hint keyed by frame path and rule name; for frame path A\B and rule R the
    // key is A\B{R}.
    if (CGLevel* level = frame->PeekLevel()) {
        CGString key;
        FramePath(frame, key);
        key.AppendChar(u'{');
        key.Append(predicate->m_strName);
        key.AppendChar(u'}');
        level->DeleteTextHint(key.GetText());
    }

    for (uint32_t k = 0; k < predicate->m_arrRight.GetCount(); ++k) {
        CGLetter* right = predicate->m_arrRight.GetAt(k);
        // A right letter named like a left letter reuses that left letter's binding; otherwise it
        // is resolved fresh, with no flags, in the firing frame.
        CGLetter* used = predicate->FindLeftLetterMatching(right->GetName());
        if (!used) {
            right->Reset();
            if (right->Resolve(frame, 0, false)) used = right;
        }
        if (used && used->GetVariable()) {
            VmLog(m_blDebugLog, u"\tExec right: variable [%s]->SetValue( TRUE )...", right->GetName());
            // A negated letter (IsNot) sets the variable false instead of true; objects follow the
            // same rule below.
            used->GetVariable()->SetValue(!used->IsNot());
        } else if (used && used->GetObject()) {
            VmLog(m_blDebugLog, u"\tExec right: object [%s]->SetActual( TRUE )...", right->GetName());
            SetActual(used->GetObject(), !used->IsNot());
        } else if (right->GetType() == LETTER_Simple) {
            VmLog(m_blDebugLog,
                  u"\tExec right: letter <%s> is not found, => add to frame as logic var <%s>...",
                  right->GetName(), frame->GetID());
            // v owns the creation reference and releases it when it leaves scope.
            if (auto v = TRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(0))) {
                v->SetName(right->GetName());
                v->SetValue(true);
                frame->AddLogicVariable(v.Get());
            }
        } else {
            VmLog(m_blDebugLog,
                  u"\tExec right: letter <%s> is not found, => CAN'T ADD to frame as logic var <%s>, because "
                  u"the "
                  u"letter is not simple ...",
                  right->GetName(), frame->GetID());
        }
    }

    VmLog(m_blDebugLog, u"\tSend events:");
    LogIndent();
    // A snapshot: the rule's own events may change its list.
    TRefArray<CGEvent> events;
    for (uint32_t i = 0; i < predicate->m_arrEvents.GetCount(); ++i)
        events.AppendRef(predicate->m_arrEvents.GetAt(i));
    for (uint32_t i = 0; i < events.GetCount(); ++i) {
        CGEvent* e = events.GetAt(i);
        // Events aimed at a letter variable go to the object that letter is bound to; left letters
        // are searched before right ones, and a letter bound to a variable sends nothing.
        if (e->GetEventHandler() == EGEH_LOID && e->IsLOIDVariable()) {
            const char16_t* name = e->GetLOID().GetText();
            CGLetter* letter = predicate->FindLeftLetter(name);
            if (!letter) letter = predicate->FindRightLetter(name);
            if (letter) {
                if (CGLevelObject* o = letter->GetObject()) SendEventToLetterObject(e, o);
            } else if (e->GetLOID().HasText()) {
                VmLog(m_blDebugLog, u"\tSend events error: Cant resolve letter for event variable <%s>...",
                      name);
            } else {
                VmLog(m_blDebugLog, u"\tSend events error: Cant resolve letter for event variable...");
            }
        } else {
            SendEvent(e, frame);
        }
    }
    // The snapshot's references are dropped before the client is told.
    events.ReleaseAll();
    LogUnindent();

    // The client hears of the rule after its events are sent and before its letters are reset.
    if (m_pClientHandler) m_pClientHandler->OnExecPredicate(predicate);
    // Bindings are cleared so the next search starts clean.
    predicate->ResetLetters();
    // A one-time rule disables itself after its first run, so both the search and ExecPredicate
    // skip it from then on.
    if (predicate->m_nFlags & LPF_OneTime) predicate->m_nFlags &= ~LPF_Enable;
    LogUnindent();
    VmLog(m_blDebugLog, u"ExecPredicate( <%s> ) ended...\n", predicate->m_strName.GetText());
    return true;
}

bool CGLogicVM::SendEventToLetterObject(CGEvent* event, CGLevelObject* object) {
    if (!event || !object) return false;
    CGString saved;
    // Only a letter-variable event has its LOID replaced by the object's id while it is handled;
    // the old value is restored, so the rule's shared event keeps its variable name for the next
    // firing.
    const bool swap = event->IsLOIDVariable();
    // Event and object stay alive while the handling runs.
    const TRefPtr<CGEvent> keepEvent(event);
    const TRefPtr<CGLevelObject> keepObject(object);
    if (swap) {
        saved.Assign(event->GetLOID());
        event->SetLOID(object->GetID());
    }
    bool result = true;
    // A system-addressed event goes to the system through the current frame instead of the object;
    // only then can the result be false.
    if (event->GetFrameAddr() == EGEFA_System) {
        result = ExecSystemEvent(m_pCurrentFrame.Get(), event);
    } else {
        object->HandleEvent(event);
    }
    if (swap) event->SetLOID(saved.GetText());
    return result;
}

// ---- Dispatch ----

bool CGLogicVM::SendEvent(CGEvent* event, IGLevelFrame* sender) {
    if (!event) return false;
    // Channel data events skip nesting and frame routing and go straight to the GUI; with no level
    // the result is false.
    if (CGChanelDataEvent::IsChanelDataEvent(event)) {
        auto* ce = static_cast<CGChanelDataEvent*>(event);
        CGLevel* level = PeekLevel();
        return level && level->SendChanelDataToGUI(ce->GetChanelData(), ce->m_strChanelID.GetText());
    }
    // Shares the nesting counter with ExecPredicate, so mutual recursion between events and rules
    // is bounded too.
    CNestingScope scope(m_nNesting, kMaxLogicNesting);
    if (scope.TooDeep()) {
        WriteLog(u"CGLogicVM::SendEvent( <%s> ) refused: nesting deeper than %d...",
                 event->GetEventName().GetText(), kMaxLogicNesting);
        return false;
    }
    const TRefPtr<CGEvent> keepEvent(event);
    // Frames are only ever this library's own.
    CGLevelFrame* frame = static_cast<CGLevelFrame*>(sender);
    // A null sender falls back to the current frame, which may itself be null.
    if (!frame) frame = m_pCurrentFrame.Get();
    const TRefPtr<CGLevelFrame> keepFrame(frame);
    bool result = false;
    CGString path;
    switch (event->GetFrameAddr()) {
        case EGEFA_AllTree:
            // Tree-wide events start at the root, whatever the sender.
            result = SendToFrameTree(m_pRootFrame.Get(), event, 0);
            break;
        case EGEFA_Current:
            result = SendToFrame(frame, event);
            break;
        case EGEFA_Parent: {
            // With no parent the failure is only logged and the result stays false.
            CGLevelFrame* parent = frame ? frame->PeekParentFrame() : nullptr;
            if (parent) {
                result = SendToFrame(parent, event);
            } else {
                FramePath(frame, path);
                VmLog(m_blDebugLog, u"\t\tSendEvent( <%s> ) FAILED: Parent frame of <%s> is not found...\n",
                      event->GetEventName().GetText(), path.GetText());
            }
            break;
        }
        case EGEFA_FramePath: {
            // The path is looked up from the root; Adopt takes FindFrameByPath's reference.
            auto target = TRefPtr<CGLevelFrame>::Adopt(
                m_pRootFrame ? m_pRootFrame->FindFrameByPath(event->GetFrameID().GetText()) : nullptr);
            if (target) {
                result = SendToFrame(target.Get(), event);
            } else {
                VmLog(m_blDebugLog, u"\t\tSendEvent( <%s> ) FAILED: Can't find frame <%s>...\n",
                      event->GetEventName().GetText(), event->GetFrameID().GetText());
            }
            break;
        }
        case EGEFA_UserHandler:
            // The result stays false here even when the client takes the event.
            if (m_pClientHandler) m_pClientHandler->HandleUserEvent(event);
            break;
        case EGEFA_System:
            result = ExecSystemEvent(frame, event);
            break;
        case EGEFA_Inventory:
            // Inventory events go to the root frame.
            result = SendToFrame(m_pRootFrame.Get(), event);
            break;
        case EGEFA_LVMHandler:
            // An index out of range gives no handler, but the system command is still run.
            if (CGSysHandler* h = PeekSysHandler(event->GetLVMHandlerIndex())) h->HandleEvent(event);
            result = ExecSystemEvent(frame, event);
            break;
        default:
            break;
    }
    // Whatever the route, an event nobody marked processed goes to the client handler as the last
    // receiver.
    if (!event->IsProcessed()) {
        VmLog(m_blDebugLog,
              u"\t\tSendEvent( <%s> ) info: event was not processed, and redirected to client code part...",
              event->GetEventName().GetText());
        if (m_pClientHandler) m_pClientHandler->HandleUserEvent(event);
    }
    return result;
}

bool CGLogicVM::SendToFrameTree(CGLevelFrame* frame, CGEvent* event, int32_t depth) {
    // Frames deeper than kMaxFrameDepth get nothing, which bounds the recursion.
    if (!frame || depth > kMaxFrameDepth) return false;
    const TRefPtr<CGLevelFrame> keep(frame);
    bool result = false;
    // Child frames first, each subtree before its own frame; a snapshot, as events may change the
    // tree.
    TRefArray<CGLevelFrame> children;
    for (uint32_t i = 0; i < frame->PeekChildFrames().GetCount(); ++i)
        children.AppendRef(frame->PeekChildFrames().GetAt(i));
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        result = SendToFrameTree(children.GetAt(i), event, depth + 1) || result;
    result = SendToFrame(frame, event) || result;
    return result;
}

bool CGLogicVM::SendToFrame(CGLevelFrame* frame, CGEvent* event) {
    if (!frame || !event) return false;
    // An appear event is delivered twice: first a copy made by CGLogicEvent::CreateFrom, then the
    // original.
    if (event->GetEventID() == EGLEID_AppearLOEvent) {
        // The flag part acts before the appearance itself.
        if (auto copy = TRefPtr<CGLogicEvent>::Adopt(CGLogicEvent::CreateFrom(event)))
            SendEventToFrame(frame, copy.Get());
    }
    // For non-null arguments SendEventToFrame returns true, so false here means a null frame or
    // event.
    return SendEventToFrame(frame, event);
}

bool CGLogicVM::SendEventToFrame(CGLevelFrame* frame, CGEvent* event) {
    if (!frame || !event) return false;
    const TRefPtr<CGLevelFrame> keep(frame);
    const int32_t mode = event->GetEventHandler();
    // All hands the event to every object; FirstHandler stops once one object marks it processed.
    if (mode == EGEH_All || mode == EGEH_FirstHandler) {
        const bool first = mode == EGEH_FirstHandler;
        TRefArray<CGLevelObject> objects;
        SnapshotObjects(frame, objects);
        CGString path;
        for (uint32_t i = 0; i < objects.GetCount(); ++i) {
            // Checked before each object, so an event already processed on entry reaches no
            // object.
            if (first && event->IsProcessed()) break;
            CGLevelObject* o = objects.GetAt(i);
            // An object an earlier receiver took out of the frame gets nothing.
            if (frame->IndexOfChild(o) < 0) continue;
            // A disabled object gets only events flagged as available to disabled objects.
            if (o->IsEnabled() || event->IsAvailableForDisabledLO()) {
                o->HandleEvent(event);
            } else if (m_blDebugLog) {
                FramePath(frame, path);
                VmLog(true,
                      first ? u"\t\tSendEventToFrame( <%s>, ToFirstHandler ) FAILED: Object <%s\\%s> is "
                              u"disabled..."
                            : u"\t\tSendEventToFrame( <%s>, ToAll ) FAILED: Object <%s\\%s> is disabled...",
                      event->GetEventName().GetText(), path.GetText(), o->GetID());
            }
        }
        objects.ReleaseAll();
    } else if (mode == EGEH_LOID) {
        // The main LOID first, then each extra one; an id with no object is only logged.
        SendEventToFrameLOID(frame, event, event->GetLOID().GetText());
        for (int32_t i = 0; i < event->GetLOIDCount(); ++i) {
            const CGString* id = event->GetLOIDAt(i);
            if (id) SendEventToFrameLOID(frame, event, id->GetText());
        }
    } else if (mode == EGEH_System) {
        ExecSystemEvent(frame, event);
    } else if (mode == EGEH_Frame) {
        frame->HandleEvent(event);
    }
    // Whatever the mode, the frame itself is the fallback receiver for an event no receiver
    // processed.
    if (!event->IsProcessed()) frame->HandleEvent(event);
    return true;
}

bool CGLogicVM::SendEventToFrameLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* id) {
    if (!frame || !event) return false;
    // The object is looked up by path relative to this frame; Adopt takes the returned reference.
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->FindObjectByPath(id));
    CGString path;
    if (!o) {
        if (m_blDebugLog) {
            FramePath(frame, path);
            VmLog(true, u"\t\tSendEventToFrameLOID( <%s> ) FAILED: Object <%s> not found in frame <%s>...",
                  event->GetEventName().GetText(), id ? id : u"", path.GetText());
        }
        // False only when no object is found; a disabled object still gives true.
        return false;
    }
    if (o->IsEnabled() || event->IsAvailableForDisabledLO()) {
        o->HandleEvent(event);
    } else if (m_blDebugLog) {
        // The parent's reference is adopted just to build the path for the log line.
        FramePath(TRefPtr<IGLVCAPI>::Adopt(o->GetParent()).Get(), path);
        VmLog(true, u"\t\tSendEventToFrameLOID( <%s>, ToLOID ) FAILED: Object <%s\\%s> is disabled...",
              event->GetEventName().GetText(), path.GetText(), o->GetID());
    }
    return true;
}

// ---- Frame switch ----

void CGLogicVM::SetCurrentFrame(CGLevelFrame* frame) {
    // Both frames stay alive across the close and activate events, which may switch frames again.
    const TRefPtr<CGLevelFrame> keepOld(m_pCurrentFrame);
    CGLevelFrame* old = keepOld.Get();
    const TRefPtr<CGLevelFrame> keepNew(frame);
    // Close and activate events are sent only when switching between two frames; setting the first
    // frame or clearing it skips them and the fades.
    if (old && frame) {
        if (old->PeekOnCloseEvents()) old->PeekOnCloseEvents()->SendEvents(this, old);
        if (frame->PeekOnActiveEvents()) frame->PeekOnActiveEvents()->SendEvents(this, frame);
    }
    // The events may have switched to yet another frame: that switch stands.
    CGLevel* level = frame ? frame->PeekLevel() : PeekLevel();
    // If those events made another frame active, this switch is dropped. Example: B's activate
    // events switch to C, the level's active frame is C, not B, so B does not become current and
    // the client is not told.
    const bool superseded = old && frame && level && level->PeekActiveFrame() != frame;
    if (!superseded) {
        if (old && frame) {
            // Fade-out only for an old frame drawn with its parent and flagged AlphaFadeOut;
            // fade-in uses the new frame's own speed.
            if (old->m_blDrawWithParent && (old->m_nFlags & EGFrameFlags_AlphaFadeOut) && level) {
                level->StartFrameFadeOut(old);
            }
            if (frame->m_nFlags & EGFrameFlags_AlphaFadeIn) frame->StartFadeIn(frame->m_fFadeInAlphaSpeed);
        }
        m_pCurrentFrame.Reset(frame);
        // Silhouette items are checked again against the new frame.
        if (frame) UpdateSilhouetteItems();
        if (m_pClientHandler) m_pClientHandler->OnCurrentFrameChanged(frame);
    }
}

void CGLogicVM::UpdateSilhouetteItems() {
    // Needs both a root and a current frame.
    if (!m_pRootFrame || !m_pCurrentFrame) return;
    TRefArray<CGLevelObject> items;
    // Silhouette items are taken from the root frame's objects, as a snapshot since listener calls
    // run during the walk.
    SnapshotObjects(m_pRootFrame.Get(), items);
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        CGLevelObject* item = items.GetAt(i);
        if (item->m_nInventoryCategory != static_cast<int32_t>(kSilhouetteCategory)) continue;
        // had records the item's low user flag bit before it is cleared; afterwards the bit is set
        // again only for items with no matching object in the current frame.
        const bool had = (item->m_nUserExecFlags & 0x1) != 0;
        item->m_nUserExecFlags &= ~0x1;
        auto found =
            TRefPtr<CGLevelObject>::Adopt(FindObjectForSilhouette(m_pCurrentFrame.Get(), item->GetID()));
        if (found) {
            // Listeners hear only of visible items that had the bit and now have a match.
            if ((item->m_nFlags & EGLevObjFlags_Visible) && had) m_pRootFrame->NotifyListeners(3, item);
        } else {
            item->m_nUserExecFlags |= 0x1;
        }
    }
    items.ReleaseAll();
}

CGLevelObject* CGLogicVM::FindObjectForSilhouette(IGLevelFrame* frame, const char16_t* silhouetteId) {
    // A null or empty id gives nullptr.
    if (!silhouetteId || !*silhouetteId) return nullptr;
    CGLevelFrame* f = frame ? static_cast<CGLevelFrame*>(frame) : m_pCurrentFrame.Get();
    if (!f) return nullptr;
    // The silhouette id is cut at its last '_' in a copy.
    CGString key;
    key.Assign(silhouetteId);
    // Example: silhouette id sil_cup_1 gives the key sil_cup; an id with no '_' is used whole.
    const int32_t cut = key.ReverseFind(u'_');
    if (cut >= 0) key.Truncate(cut);
    CGString id;
    // A visible or fading object whose id, cut at its last '_', ends in '_' and the cut silhouette id.
    auto matches = [&](CGLevelObject* o) {
        if (!o || !(o->m_nFlags & EGLevObjFlags_DrawableMask)) return false;
        id.Assign(o->GetID());
        const int32_t last = id.ReverseFind(u'_');
        if (last < 0) return false;
        id.Truncate(last);
        // Example: key cup and object id room_cup_2. The cut gives room_cup, length 8, first = 8 -
        // 3 - 1 = 4, id[4] is '_' and the tail is cup, so it matches. Object id cup_2 cuts to cup,
        // first = -1, no match.
        const int32_t first = id.GetLength() - key.GetLength() - 1;
        if (first < 0 || id.GetAt(first) != u'_') return false;
        return key.Compare(id.GetText() + first + 1) == 0;
    };
    for (uint32_t i = 0; i < f->PeekObjects().GetCount(); ++i) {
        CGLevelObject* o = f->PeekObjects().GetAt(i);
        // The caller receives a new reference.
        if (matches(o)) return NewRef(o);
    }
    // An object in flight still counts.
    for (int32_t i = 0; i < GetSysHandlerCount(); ++i) {
        CGSysHandler* h = PeekSysHandler(i);
        // Only handlers of type id 1 are read as CGReplaceHandler; objects in the frame are
        // checked before flying ones.
        if (!h || h->GetTypeId() != 1) continue;
        CGLevelObject* o = static_cast<CGReplaceHandler*>(h)->PeekFlyLO();
        if (matches(o)) return NewRef(o);
    }
    return nullptr;
}

CGLevelObject* CGLogicVM::FindSystemObject(int32_t classId, int32_t addrMode, const char16_t* name) {
    if (!m_pTemplatesFrame) return nullptr;
    const char16_t* id = name;
    // With addrMode 0 and no name, the class id picks a default template id, and unlisted class
    // ids give nullptr; any other addrMode or a given name is used as is.
    if (addrMode == 0 && (!name || !*name)) {
        switch (classId) {
            case 8:
                id = u"str_ispy_default";
                break;
            case 29:
                id = u"blmsg_default";
                break;
            case 36:
                id = u"replace_default";
                break;
            case 39:
                id = u"appear_default";
                break;
            case 50:
                id = u"SendToBlackBar_default";
                break;
            default:
                return nullptr;
        }
    }
    if (!id || !*id) return nullptr;
    for (uint32_t i = 0; i < m_pTemplatesFrame->PeekObjects().GetCount(); ++i) {
        CGLevelObject* o = m_pTemplatesFrame->PeekObjects().GetAt(i);
        const char16_t* oid = o->GetID();
        // Both the class id and the exact id must match; the first match in template-frame order
        // is returned with a new reference.
        if (o->GetCLSID() == classId && oid && std::u16string_view(oid) == std::u16string_view(id))
            return NewRef(o);
    }
    return nullptr;
}

bool CGLogicVM::OnChanelData(const char16_t* address, CGChanelData* data) {
    // Only the empty address is handled here; a non-empty address or null data returns false.
    if ((address && *address) || !data) return false;
    // Data of another kind, method or receiver is accepted with true but ignored.
    if (data->GetKind() != 1 || data->m_nMethod != EGCDM_Send || data->m_nHdl != EGCDH_ToSystem) return true;
    auto* packet = static_cast<CGLVMEventChanelData*>(data);
    // Events are referenced first, then sent to the current frame in packet order.
    TRefArray<CGEvent> events;
    for (uint32_t i = 0; i < packet->m_arrEvents.GetCount(); ++i)
        events.AppendRef(packet->m_arrEvents.GetAt(i));
    for (uint32_t i = 0; i < events.GetCount(); ++i)
        SendEvent(events.GetAt(i), m_pCurrentFrame.Get());
    events.ReleaseAll();
    return true;
}

} // namespace DI20
