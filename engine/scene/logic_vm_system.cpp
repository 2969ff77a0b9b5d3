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

namespace DI20 {

namespace {

void FramePath(IGLVCAPI* frame, CGString& out) {
    out.Empty();
    if (frame) frame->GetFullPath(out, u'\\');
}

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

void CGLogicVM::ClearHintHighlights(CGLevelFrame* frame) {
    if (!frame) return;
    TRefArray<CGLevelObject> objects;
    for (uint32_t i = 0; i < frame->PeekObjects().GetCount(); ++i)
        objects.AppendRef(frame->PeekObjects().GetAt(i));
    for (uint32_t i = 0; i < objects.GetCount(); ++i) {
        CGLevelObject* o = objects.GetAt(i);
        if (o->GetCLSID() == 31) o->ChangeFlags(0, EGLevObjFlags_Visible);
        if (o->m_pAttachedObject) o->DetachObject();
    }
    objects.ReleaseAll();
}

bool CGLogicVM::AddTarget(const char16_t* id) {
    CGLevel* level = PeekLevel();
    if (!level || !id) return false;
    if (CGTargetString* existing = level->FindTarget(id)) {
        existing->Release();
        return false;
    }
    auto* target = new CGTargetString();
    target->SetId(id);
    target->SetText(level->GetLocString(id));
    const bool added = level->AddTarget(target, true);
    target->Release();
    return added;
}

bool CGLogicVM::DelTarget(const char16_t* id) {
    CGLevel* level = PeekLevel();
    if (!level || !id) return false;
    CGTargetString* target = level->FindTarget(id);
    if (!target) return false;
    const bool removed = level->RemoveTarget(target);
    target->Release();
    return removed;
}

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
            CGLevelObject* anchor = frame ? frame->FindChild(objectId) : nullptr;
            CGRect rect{};
            if (anchor && anchor->GetBoundingRect(&rect, true)) {
                object->SetPos((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, pos.z);
                anchor->Release();
                return true;
            }
            if (anchor) anchor->Release();
            object->SetPos(pos.x, pos.y, pos.z);
            CGString path;
            FramePath(frame, path);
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

bool CGLogicVM::ExecDeleteObjectEvent(CGLevelFrame* frame, CGEvent* event) {
    if (!event) return false;
    CGLevelFrame* target = nullptr;
    CGString path;
    switch (event->GetFrameAddr()) {
        case EGEFA_Current:
        case EGEFA_System:
            target = frame;
            if (target) target->AddRef();
            break;
        case EGEFA_Parent:
            target = frame ? frame->PeekParentFrame() : nullptr;
            if (target) {
                target->AddRef();
            } else {
                FramePath(frame, path);
                VmLog(m_blDebugLog,
                      u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Parent frame of <%s> is not found...\n",
                      event->GetEventName().GetText(), path.GetText());
            }
            break;
        case EGEFA_FramePath:
            target = m_pRootFrame ? m_pRootFrame->FindFrameByPath(event->GetFrameID().GetText()) : nullptr;
            if (!target) {
                VmLog(m_blDebugLog, u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Can't find frame <%s>...\n",
                      event->GetEventName().GetText(), event->GetFrameID().GetText());
            }
            break;
        case EGEFA_Inventory:
            target = m_pRootFrame;
            if (target) target->AddRef();
            break;
        default:
            break;
    }
    if (!target) return false;
    bool result = ExecDeleteObjectEventLOID(target, event, event->GetLOID().GetText());
    for (int32_t i = 0; i < event->GetLOIDCount(); ++i) {
        if (const CGString* id = event->GetLOIDAt(i))
            result = ExecDeleteObjectEventLOID(target, event, id->GetText()) || result;
    }
    target->Release();
    return result;
}

bool CGLogicVM::ExecDeleteObjectEventLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* id) {
    if (!frame || !event) return false;
    CGString path;
    FramePath(frame, path);
    CGLevelObject* o = frame->FindChild(id);
    if (!o) {
        VmLog(m_blDebugLog,
              u"\t\tExecDeleteObjectEventLOID( <%s> ) FAILED: Object <%s> not found in frame <%s>...\n",
              event->GetEventName().GetText(), id ? id : u"", path.GetText());
        return false;
    }
    const bool removed = frame->RemoveChild(o);
    o->Release();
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

bool CGLogicVM::ExecSystemEvent(CGLevelFrame* frame, CGEvent* event) {
    if (!frame || !event) return false;
    frame->AddRef();
    event->AddRef();
    bool result = false;
    CGLevel* level = PeekLevel();
    const char16_t* name = event->GetEventName().GetText();
    switch (event->GetEventID()) {
        case EGLEID_CmdEvent: {
            auto* e = static_cast<CGCmdEvent*>(event);
            bool processed = true;
            switch (e->m_nCmdID) {
                case EGCEC_SetActiveFrame:
                    if (m_pRootFrame && level) {
                        ClearHintHighlights(m_pRootFrame);
                        ClearHintHighlights(m_pCurrentFrame);
                        const bool set = level->SetActiveFrame(e->GetFrameID().GetText());
                        CGLevelFrame* now = level->PeekActiveFrame();
                        if (set && !m_blAdvancedMode && now && (now->m_nFlags & EGFrameFlags_Locked))
                            now->ShowLockObject();
                        if (m_pRootFrame) m_pRootFrame->NotifyListeners(2, nullptr);
                        if (set) {
                            VmLog(m_blDebugLog,
                                  u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) succeded: Active "
                                  u"frame = "
                                  u"<%s>...",
                                  name, e->GetFrameID().GetText());
                        } else {
                            VmLog(m_blDebugLog,
                                  u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) FAILED: Can't set "
                                  u"active "
                                  u"frame to <%s>...",
                                  name, e->GetFrameID().GetText());
                        }
                        result = set;
                        UpdateMouseCursor(0, m_fLastMouseX, m_fLastMouseY);
                    } else {
                        processed = false;
                    }
                    break;
                case EGCEC_DropDraggedObjectToInventory:
                    VmLog(m_blDebugLog,
                          u"\t\tExecSystemEvent( <%s> ) info: EGCEC_DropDraggedObjectToInventory event...",
                          name);
                    result = DetachCursorObject();
                    break;
                case EGCEC_SendMouseLBtnDown: {
                    // Arguments that are not numbers press far outside the screen.
                    const float x = e->m_strArg1.ToFloat(nullptr, -1000.0f);
                    const float y = e->m_strArg2.ToFloat(nullptr, -1000.0f);
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: SendMouseLBtnDown", name);
                    result = OnMouseLBtnDown(x, y, 0);
                    break;
                }
                case EGCEC_DoHint:
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: DoHint", name);
                    result = DoHint();
                    break;
                case EGCEC_CloseAllModalDialogs:
                    if (m_pCurrentFrame) m_pCurrentFrame->CloseModalDialogs();
                    if (m_pRootFrame) m_pRootFrame->CloseModalDialogs();
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: CloseAllModalDialogs", name);
                    result = true;
                    break;
                case EGCEC_SetCursorObjectFromInventory:
                case EGCEC_SetCursorObjectFromActiveFrame: {
                    CGLevelFrame* source =
                        e->m_nCmdID == EGCEC_SetCursorObjectFromInventory ? m_pRootFrame : m_pCurrentFrame;
                    if (source) {
                        // Held: the frame lets go of it on the way to the cursor.
                        TRefPtr<CGLevelObject> object =
                            TRefPtr<CGLevelObject>::Adopt(source->FindChild(e->m_strArg1.GetText()));
                        if (object) result = AttachCursorObject(object.Get(), source);
                    }
                    break;
                }
                case EGCEC_SetMouseCursor:
                    if (m_pRootFrame) m_pRootFrame->SetMouseCursor(e->GetLOID().GetText());
                    VmLog(m_blDebugLog,
                          u"\t\tExecSystemEvent( <%s>, CmdEvent, SetMouseCursor ) CursorID = <%s>...", name,
                          e->GetLOID().GetText());
                    result = true;
                    break;
                case EGCEC_DeleteObject:
                    processed = false;
                    result = ExecDeleteObjectEvent(frame, event);
                    break;
                case EGCEC_LevelComplete:
                    VmLog(m_blDebugLog,
                          u"\t\tExecSystemEvent( <%s> ) info: EGCEC_LevelComplete event, redirected to "
                          u"client code "
                          u"part...",
                          name);
                    if (m_pClientHandler) m_pClientHandler->HandleUserEvent(event);
                    result = true;
                    break;
                case EGCEC_AddTarget:
                    AddTarget(e->GetLOID().GetText());
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: AddTarget( <%s> ) ", name,
                          e->GetLOID().GetText());
                    result = true;
                    break;
                case EGCEC_DelTarget:
                    DelTarget(e->GetLOID().GetText());
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: DelTarget( <%s> ) ", name,
                          e->GetLOID().GetText());
                    result = true;
                    break;
                case EGCEC_DisableUILogic:
                case EGCEC_EnableUILogic: {
                    const bool on = e->m_nCmdID == EGCEC_EnableUILogic;
                    SetUILogic(on);
                    VmLog(m_blDebugLog,
                          on ? u"\t\tExecSystemEvent( <%s> ) info: EnableUILogic"
                             : u"\t\tExecSystemEvent( <%s> ) info: DisableUILogic",
                          name);
                    result = true;
                    break;
                }
                case EGCEC_DoSkip:
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: DoSkip", name);
                    result = DoSkip();
                    break;
                case EGCEC_DoHelp:
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: DoHelp", name);
                    result = DoHelp();
                    break;
                case EGCEC_DoBack:
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: DoBack", name);
                    result = DoBack();
                    break;
                case EGCEC_SetTextHint:
                    if (level) level->SetDefaultTextHint(e->m_strArg1.GetText());
                    result = true;
                    break;
                case EGCEC_UpdateInventory:
                    processed = false;
                    UpdateSilhouetteItems();
                    result = true;
                    break;
                case EGCEC_AutoHintDisable:
                case EGCEC_AutoHintEnable: {
                    const bool on = e->m_nCmdID == EGCEC_AutoHintEnable;
                    m_fHintTimer = 0.0f;
                    m_blAutoHintsOn = on;
                    m_blGlintToggle = true;
                    if (m_pClientHandler) m_pClientHandler->OnUILogicChanged(this);
                    VmLog(m_blDebugLog,
                          on ? u"\t\tExecSystemEvent( <%s> ) info: AutoHint Enabled"
                             : u"\t\tExecSystemEvent( <%s> ) info: AutoHint Disabled",
                          name);
                    result = true;
                    break;
                }
                case EGCEC_ArrangeInventoryObjects:
                    processed = false;
                    if (m_pRootFrame) m_pRootFrame->NotifyListeners(6, nullptr);
                    result = true;
                    break;
                case EGCEC_ForceFirstAutoHintMode:
                    m_fHintTimer = 0.0f;
                    m_nHintState = 1;
                    m_blGlintToggle = true;
                    VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s> ) info: Forced FirstAutoHint Mode", name);
                    result = true;
                    break;
                case EGCEC_DelTextHint:
                    processed = false;
                    result = level && level->DeleteTextHint(e->m_strArg1.GetText());
                    break;
                case EGCEC_DisableSysCmdExec:
                case EGCEC_EnableSysCmdExec: {
                    const bool on = e->m_nCmdID == EGCEC_EnableSysCmdExec;
                    if (level) level->EnableSysCommands(on);
                    if (m_pClientHandler) m_pClientHandler->OnUILogicChanged(this);
                    VmLog(m_blDebugLog,
                          on ? u"\t\tExecSystemEvent( <%s> ) info: EnableSysCmdExec"
                             : u"\t\tExecSystemEvent( <%s> ) info: DisableSysCmdExec",
                          name);
                    result = true;
                    break;
                }
                case EGCEC_MoveToTopTextHints:
                    processed = false;
                    if (level) {
                        level->MoveTextHintToTop(e->GetLOID());
                        CGStringArray ids;
                        for (int32_t i = 0; i < e->GetLOIDCount(); ++i) {
                            if (const CGString* id = e->GetLOIDAt(i)) {
                                auto* copy = new CGString();
                                copy->Assign(*id);
                                ids.AddPointer(copy);
                            }
                        }
                        result = level->MoveTextHintsToTop(ids);
                        ids.DeleteAll();
                    }
                    break;
                default:
                    // The frame commands act in the frame's own handler; the rest is not this VM's.
                    processed = false;
                    break;
            }
            if (processed) event->SetProcessed(true);
            break;
        }
        case EGLEID_SoundEvent: {
            auto* e = static_cast<CGSoundEvent*>(event);
            CGSndManager* sound = m_pRootFrame ? m_pRootFrame->GetSoundManager() : nullptr;
            if (sound) {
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
                sound->Release();
            }
            event->SetProcessed(true);
            result = true;
            break;
        }
        case EGLEID_CreatePSLOEvent:
            result = ExecCreatePSLO(frame, static_cast<CGCreatePSLOEvent*>(event));
            break;
        case EGLEID_CloneTemplateLOEvent:
            result = ExecCloneTemplate(frame, static_cast<CGCloneTemplateLOEvent*>(event));
            break;
        case EGLEID_ShowDialogEvent: {
            auto* e = static_cast<CGShowDialogEvent*>(event);
            // The dialog point comes from a stand-in placed like any created object.
            auto point = TRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject());
            ExecSysEventSetObjectPos(e->m_nPosSrc, frame, point.Get(), e->m_vPos, e->GetLOID().GetText());
            CGVec3 at;
            point->GetPos(at);
            result = ShowModalDialog(e->m_strLocID.GetText(), e->m_strTemplateDlgName.GetText(), at,
                                     e->m_strOnCloseVarName.GetText(), false, e->m_blPosByAppendix, nullptr);
            event->SetProcessed(true);
            break;
        }
        case EGLEID_ReplaceLOEvent:
        case EGLEID_AutoReplaceLOEvent:
            event->SetProcessed(true);
            result = ExecReplaceLOEvent(event);
            break;
        case EGLEID_AddToInventoryEvent:
        case EGLEID_AutoAddToInventoryEvent:
            event->SetProcessed(true);
            result = ExecAddToInventoryEvent(event);
            break;
        case EGLEID_LogicVarEvent:
            if (level && frame->GetClassID() == 1024) {
                auto* e = static_cast<CGLogicVarEvent*>(event);
                auto apply = [&](const char16_t* id) {
                    if (CGBasicLogicVariable* v = level->FindSystemVariable(id)) {
                        ApplyVariableOp(v, e->m_nCmdID, e->m_blValue);
                        v->Release();
                        event->SetProcessed(true);
                    }
                };
                apply(e->GetLOID().GetText());
                for (int32_t i = 0; i < e->GetLOIDCount(); ++i) {
                    if (const CGString* id = e->GetLOIDAt(i)) apply(id->GetText());
                }
            }
            break;
        case EGLEID_SetHintRuleEvent:
        case EGLEID_RuleParamsEvent:
        case EGLEID_ISpyEvent:
            if (frame->GetClassID() == 1024) {
                ApplyRuleEvent(event, frame);
                event->SetProcessed(true);
                result = true;
            }
            break;
        case EGLEID_SysCommandEvent: {
            auto* e = static_cast<CGSysCommandEvent*>(event);
            CGSysCommand* cmd = e->GetSysCommand();
            if (!m_pRootFrame || !level) break;
            // A subroutine call holds no command (its operation drops it); the others need one.
            if (e->m_nOpCode == CGSysCommandEvent::OpExecSubRoutine) {
                result = ExecSubRoutine(e);
                break;
            }
            if (!cmd) break;
            switch (e->m_nOpCode) {
                case CGSysCommandEvent::OpSetSysCommand:
                    result = level->SetSysCommand(cmd);
                    break;
                case CGSysCommandEvent::OpAddSysCommandEvents:
                    result = level->AddSysCommandEvents(cmd);
                    break;
                case CGSysCommandEvent::OpDeleteSysCommand:
                    result = level->DeleteSysCommand(cmd->GetCmdID().GetText());
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    event->Release();
    frame->Release();
    return result;
}

CGERenderer* CGLogicVM::EnterLevelDataFolder() {
    CGLevel* level = PeekLevel();
    CGERenderer* renderer = level ? level->PeekRenderer() : nullptr;
    if (renderer) renderer->EnterDataFolder();
    return renderer;
}

bool CGLogicVM::ExecCloneTemplate(CGLevelFrame* frame, CGCloneTemplateLOEvent* event) {
    CGERenderer* renderer = EnterLevelDataFolder();
    if (!renderer) return false;
    const char16_t* name = event->GetEventName().GetText();
    CGLevelObject* source =
        m_pTemplatesFrame ? m_pTemplatesFrame->FindChild(event->m_strTemplateID.GetText()) : nullptr;
    CGLevelObject* clone = source ? source->Clone() : nullptr;
    if (source) source->Release();
    if (!clone) {
        VmLog(m_blDebugLog,
              u"\t\tExecSystemEvent( <%s>, EGLEID_CloneTemplateLOEvent ) FAILED: Can't clone template object "
              u"<%s>...",
              name, event->m_strTemplateID.GetText());
        event->SetProcessed(true);
        return true;
    }
    clone->SetID(event->m_strCreatedLOID.GetText());
    AddCreatedObject(frame, event, clone, u"CloneTemplateLOEvent", event->m_nPosSrc, event->m_vPos,
                     event->m_blSortFrameObjByZ);
    clone->Release();
    event->SetProcessed(true);
    return true;
}

bool CGLogicVM::ExecCreatePSLO(CGLevelFrame* frame, CGCreatePSLOEvent* event) {
    CGERenderer* renderer = EnterLevelDataFolder();
    if (!renderer) return false;
    const char16_t* name = event->GetEventName().GetText();
    CParticleSystem* system = LoadParticleSystemFile(event->m_strEmitterFilename.GetText(), renderer);
    CGPSLevelObject* object = CGPSLevelObject::CreateFromParticleSystem(system);
    if (!object) {
        VmLog(m_blDebugLog,
              u"\t\tExecSystemEvent( <%s>, CreatePSLOEvent ) FAILED: Can't find emitter file <%s>...", name,
              event->m_strEmitterFilename.GetText());
        event->SetProcessed(true);
        return true;
    }
    system->Reset();
    system->Release();
    object->m_blPaused = event->m_blPaused;
    object->SetID(event->m_strCreatedLOID.GetText());
    AddCreatedObject(frame, event, object, u"CreatePSLOEvent", event->m_nPosSrc, event->m_vPos,
                     event->m_blSortFrameObjByZ);
    object->Release();
    event->SetProcessed(true);
    return true;
}

void CGLogicVM::AddCreatedObject(CGLevelFrame* frame, CGEvent* event, CGLevelObject* clone,
                                 const char16_t* kind, int32_t posSource, const CGVec3& vPos, bool sortByZ) {
    const char16_t* name = event->GetEventName().GetText();
    bool placed = false;
    if (event->GetFrameAddr() == EGEFA_LVMHandler) {
        // The handler takes the clone, placed on its flying object; an index that names no
        // handler drops it.
        if (CGSysHandler* handler = PeekSysHandler(event->GetLVMHandlerIndex())) {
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
        if (!ExecSysEventSetObjectPos(posSource, frame, clone, vPos, event->GetLOID().GetText())) {
            CGString path;
            FramePath(frame, path);
            VmLog(m_blDebugLog, u"\t\tExecSystemEvent( <%s>, %s ) FAILED: in frame <%s>...", name, kind,
                  path.GetText());
        }
        placed = frame->AddChild(clone);
        if (placed && sortByZ) frame->SortObjects(false);
    }
    if (placed) {
        clone->ChangeFlags(0, EGLevObjFlags_Visible);
        clone->ChangeFlags(EGLevObjFlags_Visible, 0);
    }
}

bool CGLogicVM::ExecSubRoutine(CGSysCommandEvent* event) {
    if (!m_pCurrentFrame || !m_pRootFrame) return false;
    auto frameAt = [&](const CGString& path) {
        CGLevelFrame* f = path.HasText() ? m_pRootFrame->FindFrameByPath(path.GetText()) : nullptr;
        if (!f) {
            f = m_pCurrentFrame;
            f->AddRef();
        }
        return f;
    };
    CGLevelFrame* owner = frameAt(event->m_strSubRoutineFrame);
    CGLevelFrame* caller = frameAt(event->m_strCallFrame);
    bool fired = false;
    CGLogicPredicate* p = owner->FindPredicate(event->m_strSubRoutineID.GetText());
    if (p && p->IsEnabled()) {
        bool holds = true;
        for (uint32_t k = 0; k < p->m_arrLeft.GetCount() && holds; ++k) {
            CGLetter* letter = p->m_arrLeft.GetAt(k);
            letter->Reset();
            holds = letter->Resolve(caller, 0x05, true);
        }
        if (holds) {
            fired = ExecPredicate(caller, p);
        } else {
            p->ResetLetters();
        }
    }
    caller->Release();
    owner->Release();
    return fired;
}

} // namespace DI20
