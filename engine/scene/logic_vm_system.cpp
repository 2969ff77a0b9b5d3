// The logic VM's execution of events addressed to the system: the scenario's commands, sounds,
// logic-variable operations on the level's system variables, rule events, system-command events
// and the deletion of objects.
#include "engine/core/engine_log.h"
#include "engine/effects/particle_system.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_rules.h"
#include "engine/events/sys_command.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/ps_level_object.h"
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
#include "engine/scene/target_string.h"

#include <cstddef>

namespace DI20 {

namespace {

// Leaves out empty before asking the frame for its path, so a null frame logs as an empty path
// instead of keeping text from an earlier use of the same string.
void FramePath(IGLVCAPI* frame, CGString& out) {
    out.Empty();
    if (frame) frame->GetFullPath(out, u'\\');
}

// Maps a logic-variable operation code onto the variable. OpNot inverts and ignores value. An
// unknown code leaves the variable untouched. The function returns true for every code, and its
// only caller ignores the result.
bool ApplyVariableOp(CGBasicLogicVariable* v, int32_t op, bool value) {
    switch (op) {
        case CGLogicVarEvent::OpSet:
            v->SetValue(value);
            return true;
        case CGLogicVarEvent::OpOr:
            v->Or(value);
            return true;
        case CGLogicVarEvent::OpAnd:
            v->And(value);
            return true;
        case CGLogicVarEvent::OpXor:
            v->Xor(value);
            return true;
        case CGLogicVarEvent::OpNot:
            v->Invert();
            return true;
        default:
            return true;
    }
}

} // namespace

// Hides objects whose class id is 31 and detaches any attached object from each object in the
// frame. A null frame is a no-op.
void CGLogicVM::ClearHintHighlights(CGLevelFrame* frame) {
    if (!frame) return;
    // Walks a copy that holds a reference to every object, so the loop covers exactly the objects
    // present at the start and each stays alive while it is changed, even if detaching alters the
    // frame's own list.
    TRefArray<CGLevelObject> objects;
    for (uint32_t i = 0; i < frame->PeekObjects().GetCount(); ++i)
        objects.AppendRef(frame->PeekObjects().GetAt(i));
    for (uint32_t i = 0; i < objects.GetCount(); ++i) {
        CGLevelObject* o = objects.GetAt(i);
        if (o->GetCLSID() == 31) o->ChangeFlags(0, EGLevObjFlags_Visible);
        if (o->PeekAttachedObject()) o->DetachObject();
    }
    // Drops the references the copy took.
    objects.ReleaseAll();
}

// Creates a target whose id and localized text both come from id, and returns whether the level
// accepted it. A null level or id, or an id the level already has, returns false without adding
// anything.
bool CGLogicVM::AddTarget(const char16_t* id) {
    CGLevel* level = PeekLevel();
    if (!level || !id) return false;
    // Adopt takes over the reference FindTarget returns, so the temporary releases it right after
    // the duplicate test.
    if (TRefPtr<CGTargetString>::Adopt(level->FindTarget(id))) return false;
    auto target = TRefPtr<CGTargetString>::Adopt(new CGTargetString());
    target->SetId(id);
    target->SetText(level->GetLocString(id));
    return level->AddTarget(target.Get(), true);
}

// Returns false when there is no level, no id or no target with that id. Otherwise it returns the
// level's removal result. The held reference keeps the target alive while the level removes it.
bool CGLogicVM::DelTarget(const char16_t* id) {
    CGLevel* level = PeekLevel();
    if (!level || !id) return false;
    auto target = TRefPtr<CGTargetString>::Adopt(level->FindTarget(id));
    return target && level->RemoveTarget(target.Get());
}

// Applies one rule event to the predicate named by the event's main LOID and then to each extra
// LOID. Names with no predicate in the frame are skipped silently, so the result is true whenever
// both event and frame are given.
bool CGLogicVM::ApplyRuleEvent(CGEvent* event, CGLevelFrame* frame) {
    if (!event || !frame) return false;
    const int32_t type = event->GetEventID();
    auto apply = [&](const char16_t* name) {
        CGLogicPredicate* p = frame->FindPredicate(name);
        if (!p) return;
        if (type == EGLEID_SetHintRuleEvent) {
            p->SetHint(static_cast<CGSetHintRuleEvent*>(event)->m_blValue);
        } else if (type == EGLEID_RuleParamsEvent) {
            auto* e = static_cast<CGRuleParamsEvent*>(event);
            // Turns on the bits in m_nOn, then clears those in m_nOff, so off wins for a bit in
            // both. Example: flags 0101, on 0010, off 0100 gives (0101 | 0010) & ~0100 = 0011.
            p->m_nFlags = (p->m_nFlags | e->m_nOn) & ~e->m_nOff;
        } else if (type == EGLEID_ISpyEvent) {
            p->SendEventToLetters(this, event);
        }
    };
    apply(event->GetLOID().GetText());
    for (int32_t i = 0; i < event->GetLOIDCount(); ++i) {
        if (const CGString* id = event->GetLOIDAt(i)) apply(id->GetText());
    }
    return true;
}

// Places object by posSource. 1 uses the event's position, 2 the last mouse position, 3 the last
// click position, and 4 the centre of another object, each with the event's z. 5 leaves the object
// where it is and still reports success. Any other value returns false without moving it.
bool CGLogicVM::ExecSysEventSetObjectPos(int32_t posSource, CGLevelFrame* frame, CGLevelObject* object,
                                         const CGVec3& pos, const char16_t* objectId) {
    if (!object) return false;
    switch (posSource) {
        case 1:
            object->SetPos(pos.x, pos.y, pos.z);
            return true;
        case 2:
            object->SetPos(m_fLastMouseX, m_fLastMouseY, pos.z);
            return true;
        case 3:
            object->SetPos(m_fLastClickX, m_fLastClickY, pos.z);
            return true;
        case 4: {
            // A null frame or an unknown id leaves anchor empty, which takes the fallback below.
            auto anchor = TRefPtr<CGLevelObject>::Adopt(frame ? frame->FindChild(objectId) : nullptr);
            CGRect rect{};
            if (anchor && anchor->GetBoundingRect(&rect, true)) {
                // Example: a rect with left 10, right 30, top 20 and bottom 60 puts the object at
                // (20, 40, pos.z).
                object->SetPos((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, pos.z);
                return true;
            }
            // Fallback when the anchor is missing or has no bounding rect: the event's own
            // position is used, but the call still returns false so callers can log the failure.
            anchor.Reset();
            object->SetPos(pos.x, pos.y, pos.z);
            CGString path;
            FramePath(frame, path);
            // A null or empty id gets its own message so the log never formats a null string.
            if (objectId && *objectId) {
                VmLog(m_blDebugLog,
                      u"\t\tExecSysEventSetObjectPos( vPos_ObjectCenter ) FAILED: Object <%s> not found in "
                      u"frame "
                      u"<%s>...",
                      objectId, path.GetText());
            } else {
                VmLog(m_blDebugLog,
                      u"\t\tExecSysEventSetObjectPos( vPos_ObjectCenter ) FAILED: Object <NULL> not found in "
                      u"frame "
                      u"<%s>...",
                      path.GetText());
            }
            return false;
        }
        case 5:
            return true;
        default:
            return false;
    }
}

// Resolves the frame to delete from, then deletes the main LOID and every extra LOID there.
// Current and System both use the given frame, Parent uses its parent, FramePath searches from the
// root frame, and Inventory uses the root frame itself. Other addresses, or a frame that cannot be
// found, return false. The result is true if at least one object was deleted.
bool CGLogicVM::ExecDeleteObjectEvent(CGLevelFrame* frame, CGEvent* event) {
    if (!event) return false;
    TRefPtr<CGLevelFrame> target;
    CGString path;
    switch (event->GetFrameAddr()) {
        case EGEFA_Current:
        case EGEFA_System:
            target.Reset(frame);
            break;
        case EGEFA_Parent:
            target.Reset(frame ? frame->PeekParentFrame() : nullptr);
            if (!target) {
                FramePath(frame, path);
                VmLog(m_blDebugLog,
                      u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Parent frame of <%s> is not found...\n",
                      event->GetEventName().GetText(), path.GetText());
            }
            break;
        case EGEFA_FramePath:
            target = TRefPtr<CGLevelFrame>::Adopt(
                m_pRootFrame ? m_pRootFrame->FindFrameByPath(event->GetFrameID().GetText()) : nullptr);
            if (!target) {
                VmLog(m_blDebugLog, u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Can't find frame <%s>...\n",
                      event->GetEventName().GetText(), event->GetFrameID().GetText());
            }
            break;
        case EGEFA_Inventory:
            target = m_pRootFrame;
            break;
        default:
            break;
    }
    if (!target) return false;
    bool result = ExecDeleteObjectEventLOID(target.Get(), event, event->GetLOID().GetText());
    for (int32_t i = 0; i < event->GetLOIDCount(); ++i) {
        if (const CGString* id = event->GetLOIDAt(i))
            result = ExecDeleteObjectEventLOID(target.Get(), event, id->GetText()) || result;
    }
    return result;
}

// Deletes one child by id from frame. The event is marked processed only when the object was found
// and removed, so a failed deletion leaves it unprocessed.
bool CGLogicVM::ExecDeleteObjectEventLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* id) {
    if (!frame || !event) return false;
    CGString path;
    FramePath(frame, path);
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->FindChild(id));
    if (!o) {
        VmLog(m_blDebugLog,
              u"\t\tExecDeleteObjectEventLOID( <%s> ) FAILED: Object <%s> not found in frame <%s>...\n",
              event->GetEventName().GetText(), id ? id : u"", path.GetText());
        return false;
    }
    const bool removed = frame->RemoveChild(o.Get());
    // Drops this function's reference right after the removal; the log lines below use only the id
    // and path text.
    o.Reset();
    if (!removed) {
        VmLog(m_blDebugLog,
              u"\t\tExecDeleteObjectEventLOID( <%s> ) FAILED: Can't delete object <%s> from frame <%s>...\n",
              event->GetEventName().GetText(), id, path.GetText());
        return false;
    }
    event->SetProcessed(true);
    VmLog(m_blDebugLog,
          u"\t\tExecDeleteObjectEventLOID( <%s> ) succeded: Object <%s> was deleted from frame <%s>...\n",
          event->GetEventName().GetText(), id, path.GetText());
    return true;
}

// The events the system executes itself: one small handler per command and per event kind, each
// with its log line. A command marks its event processed unless its handler says otherwise.
struct CGLogicVM::SSystemCommands {
    // Arguments of one dispatch, passed by reference to every handler so a handler can report
    // through blProcessed.
    struct SCall {
        CGLogicVM& vm;
        CGLevelFrame* frame;
        CGEvent* event;
        CGLevel* level; // the root frame's, taken once before the handler runs; may be null
        const char16_t* name;
        // Command marks the event processed after the handler when this stays true. Handlers that
        // leave the marking to the work they call, or that must not mark it, set it to false.
        bool blProcessed = true;

        // Unchecked cast, used only by the command handlers, which are reached solely through the
        // EGLEID_CmdEvent entry.
        CGCmdEvent* Cmd() const { return static_cast<CGCmdEvent*>(event); }
        // A scenario log line whose first field is the event's name.
        template <class... Args>
        void Log(const char16_t* format, const Args&... args) const {
            // Inserts name ahead of the arguments, so the first %s of every format is the event's
            // name.
            VmLog(vm.m_blDebugLog, format, name, args...);
        }
    };
    using PFNHandler = bool (*)(SCall& call);
    struct SEntry {
        int32_t nId;
        PFNHandler pfn;
    };

    // Linear scan over a small fixed table. It returns the first entry with a matching id, or null
    // when none matches.
    template <std::size_t N>
    static const SEntry* Find(const SEntry (&table)[N], int32_t id) {
        for (const SEntry& entry : table) {
            if (entry.nId == id) return &entry;
        }
        return nullptr;
    }

    // ---- Commands ----

    static bool SetActiveFrame(SCall& c) {
        // Without a root frame or a level the command fails and stays unprocessed. Hint highlights
        // in the root and current frames are cleared before the switch.
        CGLogicVM& vm = c.vm;
        if (!vm.m_pRootFrame || !c.level) {
            c.blProcessed = false;
            return false;
        }
        vm.ClearHintHighlights(vm.m_pRootFrame.Get());
        vm.ClearHintHighlights(vm.m_pCurrentFrame.Get());
        const bool set = c.level->SetActiveFrame(c.Cmd()->GetFrameID().GetText());
        CGLevelFrame* now = c.level->PeekActiveFrame();
        // The lock object shows only after a successful switch, outside advanced mode, on a frame
        // flagged as locked.
        if (set && !vm.m_blAdvancedMode && now && (now->m_nFlags & EGFrameFlags_Locked))
            now->ShowLockObject();
        // Listeners are notified with code 2 and the cursor is refreshed at the last mouse
        // position whether or not the switch succeeded.
        if (vm.m_pRootFrame) vm.m_pRootFrame->NotifyListeners(2, nullptr);
        if (set) {
            c.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) succeded: Active frame = <%s>...",
                  c.Cmd()->GetFrameID().GetText());
        } else {
            c.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) FAILED: Can't set active frame to "
                  u"<%s>...",
                  c.Cmd()->GetFrameID().GetText());
        }
        vm.UpdateMouseCursor(CGVec2{vm.m_fLastMouseX, vm.m_fLastMouseY}, 0);
        return set;
    }

    static bool DropDraggedObjectToInventory(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: EGCEC_DropDraggedObjectToInventory event...");
        // The command's result is whatever DetachCursorObject returns.
        return c.vm.DetachCursorObject();
    }

    static bool SendMouseLBtnDown(SCall& c) {
        // Arguments that are not numbers press far outside the screen.
        const float x = c.Cmd()->m_strArg1.ToFloat(nullptr, -1000.0f);
        const float y = c.Cmd()->m_strArg2.ToFloat(nullptr, -1000.0f);
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: SendMouseLBtnDown");
        return c.vm.OnMouseLBtnDown(CGVec2{x, y}, 0);
    }

    static bool DoHint(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: DoHint");
        return c.vm.DoHint();
    }

    // Closes dialogs in the current frame first, then in the root frame. It succeeds even when
    // both are missing.
    static bool CloseAllModalDialogs(SCall& c) {
        if (c.vm.m_pCurrentFrame) c.vm.m_pCurrentFrame->CloseModalDialogs();
        if (c.vm.m_pRootFrame) c.vm.m_pRootFrame->CloseModalDialogs();
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: CloseAllModalDialogs");
        return true;
    }

    // Serves both cursor-object commands: the inventory variant looks in the root frame, the other
    // in the current frame. The lookup id is m_strArg1.
    static bool SetCursorObjectFromFrame(SCall& c) {
        CGLogicVM& vm = c.vm;
        const bool fromInventory = c.Cmd()->m_nCmdID == EGCEC_SetCursorObjectFromInventory;
        CGLevelFrame* source = (fromInventory ? vm.m_pRootFrame : vm.m_pCurrentFrame).Get();
        // A missing source frame returns false, yet the event is still marked processed because
        // blProcessed is left true.
        if (!source) return false;
        // Held: the frame lets go of it on the way to the cursor.
        auto object = TRefPtr<CGLevelObject>::Adopt(source->FindChild(c.Cmd()->m_strArg1.GetText()));
        return object && vm.AttachCursorObject(object.Get(), source);
    }

    static bool SetMouseCursor(SCall& c) {
        // The cursor id is the command's main LOID. Without a root frame only the log line runs,
        // and the command still succeeds.
        if (c.vm.m_pRootFrame) c.vm.m_pRootFrame->SetMouseCursor(c.Cmd()->GetLOID().GetText());
        c.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetMouseCursor ) CursorID = <%s>...",
              c.Cmd()->GetLOID().GetText());
        return true;
    }

    static bool DeleteObject(SCall& c) {
        // ExecDeleteObjectEventLOID marks the event itself, and only when something was actually
        // deleted.
        c.blProcessed = false;
        return c.vm.ExecDeleteObjectEvent(c.frame, c.event);
    }

    static bool LevelComplete(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: EGCEC_LevelComplete event, redirected to client code "
              u"part...");
        // The event goes to the client handler unchanged. The command succeeds and is marked
        // processed even with no handler.
        if (c.vm.m_pClientHandler) c.vm.m_pClientHandler->HandleUserEvent(c.event);
        return true;
    }

    static bool AddTarget(SCall& c) {
        // The target result is ignored: a duplicate or failed add still reports success and marks
        // the event processed.
        c.vm.AddTarget(c.Cmd()->GetLOID().GetText());
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: AddTarget( <%s> ) ", c.Cmd()->GetLOID().GetText());
        return true;
    }

    static bool DelTarget(SCall& c) {
        // As with AddTarget, a missing target still reports success.
        c.vm.DelTarget(c.Cmd()->GetLOID().GetText());
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: DelTarget( <%s> ) ", c.Cmd()->GetLOID().GetText());
        return true;
    }

    static bool SetUILogic(SCall& c) {
        // Shared by the enable and disable commands; only EGCEC_EnableUILogic turns the logic on.
        const bool on = c.Cmd()->m_nCmdID == EGCEC_EnableUILogic;
        c.vm.SetUILogic(on);
        c.Log(on ? u"\t\tExecSystemEvent( <%s> ) info: EnableUILogic"
                 : u"\t\tExecSystemEvent( <%s> ) info: DisableUILogic");
        return true;
    }

    static bool DoSkip(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: DoSkip");
        return c.vm.DoSkip();
    }

    static bool DoHelp(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: DoHelp");
        return c.vm.DoHelp();
    }

    static bool DoBack(SCall& c) {
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: DoBack");
        return c.vm.DoBack();
    }

    static bool SetTextHint(SCall& c) {
        // Without a level nothing is set, yet the command still succeeds.
        if (c.level) c.level->SetDefaultTextHint(c.Cmd()->m_strArg1.GetText());
        return true;
    }

    static bool UpdateInventory(SCall& c) {
        // Left unprocessed so the event is not consumed by this refresh.
        c.blProcessed = false;
        c.vm.UpdateSilhouetteItems();
        return true;
    }

    static bool SetAutoHints(SCall& c) {
        CGLogicVM& vm = c.vm;
        const bool on = c.Cmd()->m_nCmdID == EGCEC_AutoHintEnable;
        // Switching either way restarts the hint timer and sets the glint toggle before the client
        // is told.
        vm.m_fHintTimer = 0.0f;
        vm.m_blAutoHintsOn = on;
        vm.m_blGlintToggle = true;
        if (vm.m_pClientHandler) vm.m_pClientHandler->OnUILogicChanged(&vm);
        c.Log(on ? u"\t\tExecSystemEvent( <%s> ) info: AutoHint Enabled"
                 : u"\t\tExecSystemEvent( <%s> ) info: AutoHint Disabled");
        return true;
    }

    static bool ArrangeInventoryObjects(SCall& c) {
        c.blProcessed = false;
        // Only notifies root-frame listeners with code 6 and leaves the event unprocessed.
        if (c.vm.m_pRootFrame) c.vm.m_pRootFrame->NotifyListeners(6, nullptr);
        return true;
    }

    static bool ForceFirstAutoHintMode(SCall& c) {
        c.vm.m_fHintTimer = 0.0f;
        // Restarts the hint timer with the hint state forced to 1, whatever the state was.
        c.vm.m_nHintState = 1;
        c.vm.m_blGlintToggle = true;
        c.Log(u"\t\tExecSystemEvent( <%s> ) info: Forced FirstAutoHint Mode");
        return true;
    }

    static bool DelTextHint(SCall& c) {
        c.blProcessed = false;
        // Unprocessed in every case. It returns false without a level or when the level does not
        // delete the hint.
        return c.level && c.level->DeleteTextHint(c.Cmd()->m_strArg1.GetText());
    }

    static bool SetSysCmdExec(SCall& c) {
        // Only EGCEC_EnableSysCmdExec enables the commands. The client is told even when there is
        // no level.
        const bool on = c.Cmd()->m_nCmdID == EGCEC_EnableSysCmdExec;
        if (c.level) c.level->EnableSysCommands(on);
        if (c.vm.m_pClientHandler) c.vm.m_pClientHandler->OnUILogicChanged(&c.vm);
        c.Log(on ? u"\t\tExecSystemEvent( <%s> ) info: EnableSysCmdExec"
                 : u"\t\tExecSystemEvent( <%s> ) info: DisableSysCmdExec");
        return true;
    }

    // The main LOID is moved on its own, then the extra LOIDs are moved as one batch. The result
    // reflects only the batch move, and the event stays unprocessed.
    static bool MoveToTopTextHints(SCall& c) {
        c.blProcessed = false;
        if (!c.level) return false;
        CGCmdEvent* e = c.Cmd();
        c.level->MoveTextHintToTop(e->GetLOID());
        CGStringArray ids;
        for (int32_t i = 0; i < e->GetLOIDCount(); ++i) {
            if (const CGString* id = e->GetLOIDAt(i)) {
                // The level takes a string array, so each extra id is copied onto the heap and
                // added to ids.
                auto* copy = new CGString();
                copy->Assign(*id);
                ids.AddPointer(copy);
            }
        }
        const bool moved = c.level->MoveTextHintsToTop(ids);
        // The copies added with AddPointer are handed to DeleteAll once the batch move has
        // returned.
        ids.DeleteAll();
        return moved;
    }

    // ---- Event kinds ----

    static bool Command(SCall& c) {
        static constexpr SEntry kCommands[] = {
            {EGCEC_SetActiveFrame, &SetActiveFrame},
            {EGCEC_DropDraggedObjectToInventory, &DropDraggedObjectToInventory},
            {EGCEC_SendMouseLBtnDown, &SendMouseLBtnDown},
            {EGCEC_DoHint, &DoHint},
            {EGCEC_CloseAllModalDialogs, &CloseAllModalDialogs},
            {EGCEC_SetCursorObjectFromInventory, &SetCursorObjectFromFrame},
            {EGCEC_SetCursorObjectFromActiveFrame, &SetCursorObjectFromFrame},
            {EGCEC_SetMouseCursor, &SetMouseCursor},
            {EGCEC_DeleteObject, &DeleteObject},
            {EGCEC_LevelComplete, &LevelComplete},
            {EGCEC_AddTarget, &AddTarget},
            {EGCEC_DelTarget, &DelTarget},
            {EGCEC_DisableUILogic, &SetUILogic},
            {EGCEC_EnableUILogic, &SetUILogic},
            {EGCEC_DoSkip, &DoSkip},
            {EGCEC_DoHelp, &DoHelp},
            {EGCEC_DoBack, &DoBack},
            {EGCEC_SetTextHint, &SetTextHint},
            {EGCEC_UpdateInventory, &UpdateInventory},
            {EGCEC_AutoHintDisable, &SetAutoHints},
            {EGCEC_AutoHintEnable, &SetAutoHints},
            {EGCEC_ArrangeInventoryObjects, &ArrangeInventoryObjects},
            {EGCEC_ForceFirstAutoHintMode, &ForceFirstAutoHintMode},
            {EGCEC_DelTextHint, &DelTextHint},
            {EGCEC_DisableSysCmdExec, &SetSysCmdExec},
            {EGCEC_EnableSysCmdExec, &SetSysCmdExec},
            {EGCEC_MoveToTopTextHints, &MoveToTopTextHints},
        };
        // The frame commands act in the frame's own handler; the rest is not this VM's.
        const SEntry* entry = Find(kCommands, c.Cmd()->m_nCmdID);
        // An unknown command id returns false and leaves the event unprocessed.
        if (!entry) return false;
        const bool result = entry->pfn(c);
        // Marking happens after the handler, so a handler can veto it by clearing blProcessed; the
        // handler's result and the processed flag are independent.
        if (c.blProcessed) c.event->SetProcessed(true);
        return result;
    }

    // Forwards a sound command to the root frame's sound manager. Without a manager, or for an
    // unknown command, nothing plays, but the event is still marked processed and true is
    // returned.
    static bool Sound(SCall& c) {
        auto* e = static_cast<CGSoundEvent*>(c.event);
        CGLevelFrame* root = c.vm.m_pRootFrame.Get();
        if (auto sound = TRefPtr<CGSndManager>::Adopt(root ? root->GetSoundManager() : nullptr)) {
            const char16_t* id = e->m_strSoundID.GetText();
            switch (e->m_nCmdID) {
                case GSound_Cmd_Play:
                    sound->PlayFx(id);
                    break;
                case GSound_Cmd_Stop:
                    sound->StopFx(id);
                    break;
                case GSound_Cmd_MusicListPlay:
                    sound->PlayMusic(id);
                    break;
                case GSound_Cmd_MusicListStop:
                    sound->StopMusic();
                    break;
                case GSound_Cmd_SetMusicVolume:
                    // Only the volume command reads m_fVolume, and only the two delayed commands
                    // read m_fDelay.
                    sound->SetMusicFactor(e->m_fVolume);
                    break;
                case GSound_Cmd_PlayVoice:
                    sound->PlayVoice(id);
                    break;
                case GSound_Cmd_DelayedPlayFX:
                    sound->PlayFxDelayed(id, e->m_fDelay);
                    break;
                case GSound_Cmd_DelayedPlayVoice:
                    sound->PlayVoiceDelayed(id, e->m_fDelay);
                    break;
                default:
                    break;
            }
        }
        c.event->SetProcessed(true);
        return true;
    }

    static bool CreatePSLO(SCall& c) {
        return c.vm.ExecCreatePSLO(c.frame, static_cast<CGCreatePSLOEvent*>(c.event));
    }

    static bool CloneTemplate(SCall& c) {
        return c.vm.ExecCloneTemplate(c.frame, static_cast<CGCloneTemplateLOEvent*>(c.event));
    }

    static bool ShowDialog(SCall& c) {
        auto* e = static_cast<CGShowDialogEvent*>(c.event);
        // The dialog point comes from a stand-in placed like any created object.
        auto point = TRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject());
        c.vm.ExecSysEventSetObjectPos(e->m_nPosSrc, c.frame, point.Get(), e->m_vPos, e->GetLOID().GetText());
        CGVec3 at;
        point->GetPos(at);
        const bool result =
            c.vm.ShowModalDialog(e->m_strLocID.GetText(), e->m_strTemplateDlgName.GetText(), at,
                                 e->m_strOnCloseVarName.GetText(), false, e->m_blPosByAppendix, nullptr);
        // Marked processed whatever ShowModalDialog returns.
        c.event->SetProcessed(true);
        return result;
    }

    static bool Replace(SCall& c) {
        // Marked before executing, so the replace and auto-replace events are consumed even when
        // the replacement fails.
        c.event->SetProcessed(true);
        return c.vm.ExecReplaceLOEvent(c.event);
    }

    static bool AddToInventory(SCall& c) {
        // Same order as Replace: consumed whether or not the add succeeds.
        c.event->SetProcessed(true);
        return c.vm.ExecAddToInventoryEvent(c.event);
    }

    static bool LogicVar(SCall& c) {
        // Acts only on frames whose class id equals CGLevelFrame::kClassID and needs a level. The
        // variables come from the level's system variables, not the frame's.
        if (!c.level || c.frame->GetClassID() != CGLevelFrame::kClassID) return false;
        auto* e = static_cast<CGLogicVarEvent*>(c.event);
        auto apply = [&](const char16_t* id) {
            if (auto v = TRefPtr<CGBasicLogicVariable>::Adopt(c.level->FindSystemVariable(id))) {
                ApplyVariableOp(v.Get(), e->m_nCmdID, e->m_blValue);
                // The event counts as processed as soon as any one of its ids names an existing
                // variable; ids with no variable are skipped.
                c.event->SetProcessed(true);
            }
        };
        apply(e->GetLOID().GetText());
        for (int32_t i = 0; i < e->GetLOIDCount(); ++i) {
            if (const CGString* id = e->GetLOIDAt(i)) apply(id->GetText());
        }
        // Returns false in every case, so the processed flag is the only record of whether a
        // variable changed.
        return false;
    }

    static bool Rule(SCall& c) {
        if (c.frame->GetClassID() != CGLevelFrame::kClassID) return false;
        // ApplyRuleEvent's result is ignored; a qualifying frame always consumes the event and
        // reports success.
        c.vm.ApplyRuleEvent(c.event, c.frame);
        c.event->SetProcessed(true);
        return true;
    }

    static bool SysCommand(SCall& c) {
        auto* e = static_cast<CGSysCommandEvent*>(c.event);
        CGSysCommand* cmd = e->GetSysCommand();
        // Fails without a root frame or level, before any opcode is looked at. This handler never
        // marks the event processed.
        if (!c.vm.m_pRootFrame || !c.level) return false;
        // A subroutine call holds no command (its operation drops it); the others need one.
        if (e->m_nOpCode == CGSysCommandEvent::OpExecSubRoutine) return c.vm.ExecSubRoutine(e);
        if (!cmd) return false;
        switch (e->m_nOpCode) {
            case CGSysCommandEvent::OpSetSysCommand:
                return c.level->SetSysCommand(cmd);
            case CGSysCommandEvent::OpAddSysCommandEvents:
                return c.level->AddSysCommandEvents(cmd);
            case CGSysCommandEvent::OpDeleteSysCommand:
                return c.level->DeleteSysCommand(cmd->GetCmdID().GetText());
            default:
                // An unknown opcode fails even when a command is present.
                return false;
        }
    }

    static bool Execute(SCall& c) {
        static constexpr SEntry kEventKinds[] = {
            {EGLEID_CmdEvent, &Command},
            {EGLEID_SoundEvent, &Sound},
            {EGLEID_CreatePSLOEvent, &CreatePSLO},
            {EGLEID_CloneTemplateLOEvent, &CloneTemplate},
            {EGLEID_ShowDialogEvent, &ShowDialog},
            {EGLEID_ReplaceLOEvent, &Replace},
            {EGLEID_AutoReplaceLOEvent, &Replace},
            {EGLEID_AddToInventoryEvent, &AddToInventory},
            {EGLEID_AutoAddToInventoryEvent, &AddToInventory},
            {EGLEID_LogicVarEvent, &LogicVar},
            {EGLEID_SetHintRuleEvent, &Rule},
            {EGLEID_RuleParamsEvent, &Rule},
            {EGLEID_ISpyEvent, &Rule},
            {EGLEID_SysCommandEvent, &SysCommand},
        };
        const SEntry* entry = Find(kEventKinds, c.event->GetEventID());
        // An unknown event kind returns false and leaves the event untouched.
        return entry && entry->pfn(c);
    }
};

bool CGLogicVM::ExecSystemEvent(CGLevelFrame* frame, CGEvent* event) {
    if (!frame || !event) return false;
    // Held while the handler runs: its effects may take both out of their owners.
    const TRefPtr<CGLevelFrame> keepFrame(frame);
    const TRefPtr<CGEvent> keepEvent(event);
    // The level is looked up once here. name points into the event's own string, which stays valid
    // because keepEvent holds the event.
    SSystemCommands::SCall call{*this, frame, event, PeekLevel(), event->GetEventName().GetText()};
    return SSystemCommands::Execute(call);
}

// Switches the renderer into its data folder before any file is loaded for the level. Returns
// null, having done nothing, when there is no level or renderer.
CGERenderer* CGLogicVM::EnterLevelDataFolder() {
    CGLevel* level = PeekLevel();
    CGERenderer* renderer = level ? level->PeekRenderer() : nullptr;
    if (renderer) renderer->EnterDataFolder();
    return renderer;
}

bool CGLogicVM::ExecCloneTemplate(CGLevelFrame* frame, CGCloneTemplateLOEvent* event) {
    CGERenderer* renderer = EnterLevelDataFolder();
    // Without a renderer the event is left unprocessed and false is returned, unlike the failures
    // below.
    if (!renderer) return false;
    const char16_t* name = event->GetEventName().GetText();
    auto source = TRefPtr<CGLevelObject>::Adopt(
        m_pTemplatesFrame ? m_pTemplatesFrame->FindChild(event->m_strTemplateID.GetText()) : nullptr);
    auto clone = TRefPtr<CGLevelObject>::Adopt(source ? source->Clone() : nullptr);
    // The template's reference is dropped once the copy exists; only the clone is placed.
    source.Reset();
    if (!clone) {
        VmLog(m_blDebugLog,
              u"\t\tExecSystemEvent( <%s>, EGLEID_CloneTemplateLOEvent ) FAILED: Can't clone template object "
              u"<%s>...",
              name, event->m_strTemplateID.GetText());
        // A missing template or failed clone is logged but still consumed, returning true so the
        // event is not retried.
        event->SetProcessed(true);
        return true;
    }
    // The clone takes the id from m_strCreatedLOID, not the template's id.
    clone->SetID(event->m_strCreatedLOID.GetText());
    AddCreatedObject(frame, event, clone.Get(), u"CloneTemplateLOEvent", event->m_nPosSrc, event->m_vPos,
                     event->m_blSortFrameObjByZ);
    // Drops the local reference after placement. Placement failures are only logged inside
    // AddCreatedObject, so the event is consumed either way.
    clone.Reset();
    event->SetProcessed(true);
    return true;
}

bool CGLogicVM::ExecCreatePSLO(CGLevelFrame* frame, CGCreatePSLOEvent* event) {
    CGERenderer* renderer = EnterLevelDataFolder();
    if (!renderer) return false;
    const char16_t* name = event->GetEventName().GetText();
    auto system = TRefPtr<CParticleSystem>::Adopt(
        LoadParticleSystemFile(event->m_strEmitterFilename.GetText(), renderer));
    auto object = TRefPtr<CGPSLevelObject>::Adopt(CGPSLevelObject::CreateFromParticleSystem(system.Get()));
    // Any failure to load the file or build the object is logged as a missing emitter file and
    // consumed, returning true.
    if (!object) {
        VmLog(m_blDebugLog,
              u"\t\tExecSystemEvent( <%s>, CreatePSLOEvent ) FAILED: Can't find emitter file <%s>...", name,
              event->m_strEmitterFilename.GetText());
        event->SetProcessed(true);
        return true;
    }
    // The system is reset and the local reference dropped before the object is placed; the
    // object's own pause state then comes from the event.
    system->Reset();
    system = nullptr;
    object->m_blPaused = event->m_blPaused;
    object->SetID(event->m_strCreatedLOID.GetText());
    AddCreatedObject(frame, event, object.Get(), u"CreatePSLOEvent", event->m_nPosSrc, event->m_vPos,
                     event->m_blSortFrameObjByZ);
    object = nullptr;
    event->SetProcessed(true);
    return true;
}

// Places a newly created object either with an LVM handler or in frame. Placement problems are
// only logged, so callers cannot tell whether the object ended up anywhere.
void CGLogicVM::AddCreatedObject(CGLevelFrame* frame, CGEvent* event, CGLevelObject* clone,
                                 const char16_t* kind, int32_t posSource, const CGVec3& vPos, bool sortByZ) {
    const char16_t* name = event->GetEventName().GetText();
    bool placed = false;
    if (event->GetFrameAddr() == EGEFA_LVMHandler) {
        // The handler takes the clone, placed on its flying object; an index that names no
        // handler drops it.
        if (CGSysHandler* handler = PeekSysHandler(event->GetLVMHandlerIndex())) {
            // Handlers with type id 1 are treated as CGReplaceHandler. The clone takes the
            // handler's flying object's position; without a flying object the clone keeps its own
            // position.
            if (handler->GetTypeId() == 1) {
                if (CGLevelObject* fly = static_cast<CGReplaceHandler*>(handler)->PeekFlyLO()) {
                    CGVec3 pos;
                    fly->GetPos(pos);
                    clone->SetPos(pos.x, pos.y, pos.z);
                }
            }
            placed = handler->AddObject(clone);
        } else {
            VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s>, %s ) FAILED: LVM Handler <%d> is not found...",
                  name, kind, event->GetLVMHandlerIndex());
        }
    } else {
        // A failed position is only logged; the clone is still added at the position
        // ExecSysEventSetObjectPos left, which for a missing anchor is the event's position.
        if (!ExecSysEventSetObjectPos(posSource, frame, clone, vPos, event->GetLOID().GetText())) {
            CGString path;
            FramePath(frame, path);
            VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s>, %s ) FAILED: in frame <%s>...", name, kind,
                  path.GetText());
        }
        placed = frame->AddChild(clone);
        // Frame objects are re-sorted by z only after a successful add, and only when the event
        // asks for it.
        if (placed && sortByZ) frame->SortObjects(false);
    }
    // The visible flag is turned off and then on, so every placed object ends visible and its flag
    // goes through a change whatever it was before.
    if (placed) {
        clone->ChangeFlags(0, EGLevObjFlags_Visible);
        clone->ChangeFlags(EGLevObjFlags_Visible, 0);
    }
}

// Runs a predicate as a subroutine: the predicate comes from the owner frame and is tested and
// executed in the caller frame. It returns true only when the predicate exists, is enabled, all
// its left-side letters resolve and ExecPredicate succeeds.
bool CGLogicVM::ExecSubRoutine(CGSysCommandEvent* event) {
    if (!m_pCurrentFrame || !m_pRootFrame) return false;
    // An empty path, or one the root frame cannot resolve, falls back to the current frame, so
    // owner and caller are never null.
    auto frameAt = [&](const CGString& path) {
        auto f = TRefPtr<CGLevelFrame>::Adopt(path.HasText() ? m_pRootFrame->FindFrameByPath(path.GetText())
                                                             : nullptr);
        return f ? f : m_pCurrentFrame;
    };
    const TRefPtr<CGLevelFrame> owner = frameAt(event->m_strSubRoutineFrame);
    const TRefPtr<CGLevelFrame> caller = frameAt(event->m_strCallFrame);
    bool fired = false;
    CGLogicPredicate* p = owner->FindPredicate(event->m_strSubRoutineID.GetText());
    if (p && p->IsEnabled()) {
        bool holds = true;
        // Each letter is reset before it is resolved. The loop stops at the first letter that does
        // not hold. An empty left side counts as holding, so the predicate executes.
        for (uint32_t k = 0; k < p->m_arrLeft.GetCount() && holds; ++k) {
            CGLetter* letter = p->m_arrLeft.GetAt(k);
            letter->Reset();
            holds = letter->Resolve(caller.Get(), 0x05, true);
        }
        if (holds) {
            fired = ExecPredicate(caller.Get(), p);
        } else {
            // When the condition fails, all of the predicate's letters are reset so no partial
            // resolution is left behind.
            p->ResetLetters();
        }
    }
    return fired;
}

} // namespace DI20
