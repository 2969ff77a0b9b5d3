// The logic VM's flights: replace and add-to-inventory events start a replace handler that carries
// the flying object onto the replaced object or into the inventory.
#include "engine/core/engine_log.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/logic_vm_log.h"
#include "engine/scene/replace_handler.h"

#include <algorithm>
#include <memory>

namespace DI20 {

namespace {

constexpr int32_t kReplaceClassId = EGLevObjCLSID_Replace;

// The object of that id in the current frame, else in the root frame; a new reference or null.
CGLevelObject* FindInCurrentThenRoot(CGLogicVM* vm, const char16_t* id) {
    CGLevelFrame* current = vm->PeekCurrentFrame();
    CGLevelFrame* root = vm->PeekRootFrame();
    CGLevelObject* found = current ? current->FindChild(id) : nullptr;
    if (!found && root) found = root->FindChild(id);
    return found;
}

// The replace object that carries a flight event's settings (found by the event's address mode
// and id); a new reference, or null after a failure line of method when `log` is set.
TRefPtr<CGReplaceLevelObject> FindFlightParams(CGLogicVM* vm, const CGFlightEvent* e, bool log,
                                               const char16_t* method) {
    TRefPtr<CGReplaceLevelObject> params =
        TRefPtr<CGReplaceLevelObject>::Adopt(static_cast<CGReplaceLevelObject*>(
            vm->FindSystemObject(kReplaceClassId, e->m_nSysReplaceLOAddr, e->m_strSysReplaceLOID.GetText())));
    if (!params)
        VmLog(log, u"\t\t%s( <%s> ) FAILED: SysReplace Object is not found...", method,
              e->GetEventName().GetText());
    return params;
}

// Width and height of the object's local bounding rectangle.
void LocalSize(CGLevelObject* object, float& width, float& height) {
    CGRect rc;
    // A rectangle that cannot be had counts as empty, so the size is 0 by 0; FitScale then keeps
    // the flying object's scale, and a 0-by-0 target gives a scale of 0.
    if (!object->GetBoundingRect(&rc, false)) rc = CGRect{};
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
}

// The scale at which the flying object fits a target of that size, aspect kept; a flying object
// without a size keeps its scale.
float FitScale(CGLevelObject* fly, float targetWidth, float targetHeight) {
    float width = 0.0f;
    float height = 0.0f;
    LocalSize(fly, width, height);
    // Written as !(x > 0) so that a NaN width or height also falls back to scale 1, as does zero
    // or a negative size.
    if (!(width > 0.0f) || !(height > 0.0f)) return 1.0f;
    // Smaller ratio wins so both sides fit: a 100 by 50 flyer onto a 200 by 200 target gives
    // min(2, 4) = 2, and the result is 200 by 100.
    return std::min(targetWidth / width, targetHeight / height);
}

// The event's settings shared by both kinds of flight.
void TakeFlightSettings(CGReplaceHandler* h, CGFlightEvent* e) {
    h->m_blDelFlyLO = e->m_blDelFlyLO;
    h->m_blCloneFlyLO = e->m_blCloneFlyLO;
    h->m_blRotateFlyLO = e->m_blRotateFlyLO;
    h->m_blScaleFlyLO = e->m_blScaleFlyLO;
    h->m_nOnFlyEventExec = e->m_nOnFlyEventExec;
    h->m_nOnDropEventExec = e->m_nOnDropEventExec;
    // The handler takes its own references to the event's extra fly and drop events, appended
    // after whatever the fresh handler's arrays hold.
    for (uint32_t i = 0; i < e->m_arrOnFlyEventsExt.GetCount(); ++i)
        h->m_arrOnFlyEventsExt.AppendRef(e->m_arrOnFlyEventsExt.GetAt(i));
    for (uint32_t i = 0; i < e->m_arrOnDropEventsExt.GetCount(); ++i)
        h->m_arrOnDropEventsExt.AppendRef(e->m_arrOnDropEventsExt.GetAt(i));
    // Every flight starts with no elapsed time and no rotation.
    h->m_fFlyTime = 0.0f;
    h->m_fAngle = 0.0f;
}

// Hands the handler to the VM, enters its first state and sends the start events.
void StartFlight(CGLogicVM* vm, std::unique_ptr<CGReplaceHandler> handler, CGReplaceLevelObject* params,
                 CGFlightEvent* e) {
    CGReplaceHandler* h = handler.get();
    // If the VM refuses the handler, the unique_ptr still owns it and frees it on return; no state
    // is entered and no start event is sent.
    if (!vm->AddSysHandler(handler.get())) return;
    // Ownership passes to the VM only after AddSysHandler succeeded; h stays usable as a borrowed
    // pointer.
    handler.release();
    // The index given to the state and to each start event is the last slot of the VM's handler
    // list.
    const int32_t index = vm->GetSysHandlerCount() - 1;
    // A replace object with m_blScale starts the handler in its scale state; otherwise the flight
    // begins directly.
    h->SetState(params->m_blScale ? CGReplaceHandler::State_Scale : CGReplaceHandler::State_Fly, index);
    // Snapshot of the start events: the replace object's first, then the event's own.
    TRefArray<CGEvent> events;
    // Start event modes: ReplaceEvents keeps only the event's own list, AddEvents sends the
    // replace object's list then the event's, and any other mode sends only the replace object's
    // list.
    if (e->m_nOnStartEventExec != EGEE_ReplaceEvents)
        for (uint32_t i = 0; i < params->m_arrOnStartEvents.GetCount(); ++i)
            events.AppendRef(params->m_arrOnStartEvents.GetAt(i));
    if (e->m_nOnStartEventExec == EGEE_AddEvents || e->m_nOnStartEventExec == EGEE_ReplaceEvents)
        for (uint32_t i = 0; i < e->m_arrOnStartEventsExt.GetCount(); ++i)
            events.AppendRef(e->m_arrOnStartEventsExt.GetAt(i));
    for (uint32_t i = 0; i < events.GetCount(); ++i) {
        CGEvent* event = events.GetAt(i);
        // Each start event is tagged with this handler's index before it is sent to the current
        // frame, ties it to this flight.
        event->SetLVMHandlerIndex(index);
        vm->SendEvent(event, vm->PeekCurrentFrame());
    }
}

} // namespace

bool CGLogicVM::ExecReplaceLOEvent(CGEvent* event) {
    // Both event kinds share the CGFlightEvent settings, so one static_cast serves both and only
    // the id fields are read per kind below.
    const bool automatic = event->GetEventID() == EGLEID_AutoReplaceLOEvent;
    auto* e = static_cast<CGFlightEvent*>(event);
    const char16_t* name = event->GetEventName().GetText();
    // A missing replace object of a plain replace event is always worth a line.
    TRefPtr<CGReplaceLevelObject> params =
        FindFlightParams(this, e, automatic ? m_blDebugLog : true, u"ExecReplaceLOEvent");
    // The only path that reports failure: without the replace object no flight settings exist.
    // Every later failure still returns true.
    if (!params) return false;

    CGString flyId;
    CGString replacedId;
    CGString newId;
    bool delReplaced = false;
    CGString container;
    if (automatic) {
        auto* a = static_cast<CGAutoReplaceLOEvent*>(event);
        CGString base;
        // The automatic form derives both ids from one base: the base of the event's object id
        // plus the replaced suffix, and the same base plus the new suffix.
        CGAutoReplaceLOEvent::MakeBaseID(base, a->GetLOID().GetText(), a->m_blCutPrefix);
        flyId.Assign(a->GetLOID());
        replacedId.Assign(base);
        replacedId.Append(a->m_strReplacedLOIDSuff);
        newId.Assign(base);
        newId.Append(a->m_strNewLOIDSuff);
        delReplaced = a->m_blDelReplacedLO;
        // Only the automatic form names an item-list container; for a plain event it stays empty
        // and the container search is skipped.
        container.Assign(a->m_strISpyListContainerID);
    } else {
        auto* r = static_cast<CGReplaceLOEvent*>(event);
        flyId.Assign(r->m_strFlyLOID);
        replacedId.Assign(r->m_strReplacedLOID);
        newId.Assign(r->m_strNewLOID);
        delReplaced = r->m_blDelReplacedLO;
    }

    // The flying object is looked up in the current frame first, then in the root frame.
    TRefPtr<CGLevelObject> fly = TRefPtr<CGLevelObject>::Adopt(FindInCurrentThenRoot(this, flyId.GetText()));
    TRefPtr<CGLevelObject> replaced;
    // The replaced object is looked up in the current frame first; the root frame and its
    // container come only when that fails.
    if (m_pCurrentFrame)
        replaced = TRefPtr<CGLevelObject>::Adopt(m_pCurrentFrame->FindChild(replacedId.GetText()));
    if (!replaced && m_pRootFrame) {
        // An item-list container of the inventory is searched before the inventory itself.
        if (container.HasText()) {
            TRefPtr<CGLevelObject> list =
                TRefPtr<CGLevelObject>::Adopt(m_pRootFrame->FindChild(container.GetText()));
            if (list && list->GetCLSID() == EGLevObjCLSID_Container)
                replaced = TRefPtr<CGLevelObject>::Adopt(list->FindChild(replacedId.GetText()));
        }
        if (!replaced)
            replaced = TRefPtr<CGLevelObject>::Adopt(m_pRootFrame->FindChild(replacedId.GetText()));
    }
    if (!fly)
        VmLog(m_blDebugLog, u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Fly Object <%s> is not found...", name,
              flyId.GetText());
    if (!replaced)
        VmLog(m_blDebugLog, u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Replaced Object <%s> is not found...",
              name, replacedId.GetText());
    // Each missing object has been logged above; the event still counts as handled, and no handler
    // is created.
    if (!fly || !replaced) return true;
    if (fly.Get() == replaced.Get()) {
        // It would be deleted and cleaned up at the drop while it still flies.
        VmLog(m_blDebugLog,
              u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Fly Object <%s> is the Replaced Object...", name,
              flyId.GetText());
        return true;
    }
    // Only automatic replaces report a found text-string object to the hidden-object test log.
    if (automatic && replaced->GetCLSID() == EGLevObjCLSID_TextString) ReportHOTestFind(replaced.Get());

    // Held in a unique_ptr until StartFlight, so it is freed if the VM does not take it.
    auto handler = std::make_unique<CGReplaceHandler>();
    TRefPtr<CGLevelObject> newLO;
    // A plain event always searches for its new object, even with an empty id; an automatic one
    // searches only when the derived id has text.
    if ((!automatic || newId.HasText()) && m_pCurrentFrame)
        newLO = TRefPtr<CGLevelObject>::Adopt(m_pCurrentFrame->FindChild(newId.GetText()));
    if (m_pRootFrame) {
        // The listeners are notified before the root frame is searched for the new object, and
        // only when a root frame exists.
        m_pRootFrame->NotifyListeners(4, nullptr);
        if (!newLO && (!automatic || newId.HasText()))
            newLO = TRefPtr<CGLevelObject>::Adopt(m_pRootFrame->FindChild(newId.GetText()));
    }
    handler->SetReplaceLO(params.Get());

    TRefPtr<CGLevelObject> flying = fly;
    // With cloning asked, the clone is added to the original's parent so it flies in the same
    // place; if Clone fails, the original itself flies.
    if (e->m_blCloneFlyLO) {
        flying = TRefPtr<CGLevelObject>::Adopt(fly->Clone());
        if (!flying) flying = fly;
        TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(fly->GetParent());
        if (parent && flying.Get() != fly.Get()) parent->AddChild(flying.Get());
    }
    handler->SetReplacedObject(flying.Get());
    // The flying object is disabled only when Enable is both available and set; the change is
    // reported as Enable removed.
    if (flying->m_nAvailableFlags & flying->m_nFlags & EGLevObjFlags_Enable) {
        flying->m_nFlags &= ~EGLevObjFlags_Enable;
        flying->OnFlagsChanged(0, EGLevObjFlags_Enable);
    }
    handler->SetReplacedLO(replaced.Get());
    handler->SetNewLO(newLO.Get());
    TakeFlightSettings(handler.get(), e);
    // An object that cannot be cloned flies itself and is not removed as a clone.
    if (flying.Get() == fly.Get()) handler->m_blCloneFlyLO = false;
    handler->m_blDelReplacedLO = delReplaced;

    float width = 0.0f;
    float height = 0.0f;
    LocalSize(replaced.Get(), width, height);
    // The scale is measured from the original's local size against the replaced object's local
    // size.
    handler->m_fTargetScale = FitScale(fly.Get(), width, height);
    // The flight starts at the original object's position, also when a clone flies.
    fly->GetPos(handler->m_vStartPos);

    StartFlight(this, std::move(handler), params.Get(), e);
    VmLog(m_blDebugLog, u"\t\tExecReplaceLOEvent( <%s> ) succeded ", name);
    return true;
}

bool CGLogicVM::ReportHOTestFind(CGLevelObject* replaced) {
    // Writes nothing unless a root frame exists, the object is a text string and the
    // SysVar_HOTestMode system variable is set.
    if (!m_pRootFrame || !replaced || replaced->GetCLSID() != EGLevObjCLSID_TextString ||
        !GetSystemVariable(u"SysVar_HOTestMode"))
        return false;
    CGString text;
    text.Assign(replaced->GetID());
    // The log line has the form "id = localized text", with nothing after the equals sign when the
    // root frame has no string for that id.
    text.Append(u" = ");
    const char16_t* loc = m_pRootFrame->GetLocString(replaced->GetID());
    text.Append(loc ? loc : u"");
    WriteLog(LogFileName(u"HO_test.txt"), u"HO find object %s", text.GetText());

    constexpr const char16_t* kListID = u"sysstrcont_TestHO_";
    TRefPtr<CGLevelObject> list = TRefPtr<CGLevelObject>::Adopt(m_pRootFrame->FindChild(kListID));
    // When no container of that id exists, a new one is made at index 0 of the root frame, marked
    // as text items, and made visible and enabled.
    if (!list || list->GetCLSID() != EGLevObjCLSID_Container) {
        list = TRefPtr<CGLevelObject>::Adopt(new CGContainerLevelObject);
        list->SetID(kListID);
        list->SetInventoryCategory(EGLevObjInventoryCategory_TextItems);
        m_pRootFrame->InsertChild(0, list.Get());
        list->ChangeFlags(EGLevObjFlags_Visible | EGLevObjFlags_Enable, 0);
    }
    TRefPtr<CGLevelObject> first = TRefPtr<CGLevelObject>::Adopt(list->GetChild(0));
    // A text-string first child is reused: its id becomes the new line and its text is rebuilt, so
    // the list shows one line at a time.
    if (first && first->GetCLSID() == EGLevObjCLSID_TextString) {
        auto* line = static_cast<CGTextStringLevelObject*>(first.Get());
        line->SetID(text.GetText());
        line->RebuildText();
        return true;
    }
    // Otherwise the container is emptied from the end; the loop stops if a removal fails, so it
    // cannot spin forever.
    while (list->GetChildCount() > 0)
        if (!list->RemoveChildAt(list->GetChildCount() - 1)) break;
    TRefPtr<CGTextStringLevelObject> line =
        TRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject);
    list->AddChild(line.Get());
    line->m_fTextWidth = 800.0f;
    line->m_dwFontColor = 0xFFFFFFFFu;
    line->m_dwGreyFontColor = 0xFF404040u;
    line->m_dwFontTextParams = 1091;
    line->SetSystemFont();
    line->SetID(text.GetText());
    line->RebuildText();
    return true;
}

bool CGLogicVM::ExecAddToInventoryEvent(CGEvent* event) {
    // The automatic form always cuts the prefix when deriving the new id, unlike the replace
    // event, which reads that choice from the event.
    const bool automatic = event->GetEventID() == EGLEID_AutoAddToInventoryEvent;
    auto* e = static_cast<CGFlightEvent*>(event);
    const char16_t* name = event->GetEventName().GetText();
    TRefPtr<CGReplaceLevelObject> params =
        FindFlightParams(this, e, m_blDebugLog, u"ExecAddToInventoryEvent");
    if (!params) return false;

    CGString flyId;
    CGString newId;
    int32_t posType = 0;
    if (automatic) {
        auto* a = static_cast<CGAutoAddToInventoryEvent*>(event);
        flyId.Assign(a->GetLOID());
        CGAutoReplaceLOEvent::MakeBaseID(newId, a->GetLOID().GetText(), true);
        newId.Append(a->m_strNewLOIDSuff);
        posType = a->m_nInvPosType;
    } else {
        auto* a = static_cast<CGAddToInventoryEvent*>(event);
        flyId.Assign(a->m_strFlyLOID);
        newId.Assign(a->m_strNewLOID);
        posType = a->m_nInvPosType;
    }

    TRefPtr<CGLevelObject> fly = TRefPtr<CGLevelObject>::Adopt(FindInCurrentThenRoot(this, flyId.GetText()));
    // Without a flying object nothing starts, but the event counts as handled.
    if (!fly) {
        VmLog(m_blDebugLog, u"\t\tExecAddToInventoryEvent( <%s> ) FAILED: Fly Object <%s> is not found...",
              name, flyId.GetText());
        return true;
    }
    // The inventory icon, if any, is found like the flying object: current frame first, then root
    // frame.
    TRefPtr<CGLevelObject> icon = TRefPtr<CGLevelObject>::Adopt(FindInCurrentThenRoot(this, newId.GetText()));

    auto handler = std::make_unique<CGReplaceHandler>();
    handler->SetReplaceLO(params.Get());
    TRefPtr<CGLevelObject> flying = fly;
    if (e->m_blCloneFlyLO) {
        // The clone belongs to no frame: the handler alone updates and draws it.
        flying = TRefPtr<CGLevelObject>::Adopt(fly->Clone());
        if (!flying) flying = fly;
    }
    handler->SetReplacedObject(flying.Get());
    handler->SetNewLO(icon.Get());
    TakeFlightSettings(handler.get(), e);
    if (flying.Get() == fly.Get()) handler->m_blCloneFlyLO = false;

    InventoryPlaceQuery query;
    query.nValue = posType;
    query.nKind = 2;
    CGRect target{};
    if (m_pRootFrame) {
        m_pRootFrame->NotifyListeners(4, nullptr);
        // A visible icon that already exists becomes the target; it is not deleted at the drop,
        // and its world rectangle sets the target size.
        if (icon && (icon->m_nFlags & EGLevObjFlags_Visible)) {
            handler->SetReplacedLO(icon.Get());
            handler->m_blDelReplacedLO = false;
            m_pRootFrame->NotifyListeners(5, icon.Get());
            if (!icon->GetBoundingRect(&target, true)) target = CGRect{};
        } else {
            // Otherwise the inventory is asked, through the listeners, where the item goes; the
            // query carries the event's position type and returns a cell, a list index and an
            // order key.
            m_pRootFrame->NotifyListeners(1, &query);
            TRefPtr<CGActiveRectLevelObject> holder =
                TRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject());
            holder->m_nInventoryCategory = EGLevObjInventoryCategory_InventoryItems;
            if (holder->m_nAvailableFlags & holder->m_nFlags & EGLevObjFlags_Enable) {
                holder->m_nFlags &= ~EGLevObjFlags_Enable;
                holder->OnFlagsChanged(0, EGLevObjFlags_Enable);
            }
            // The holder is an invisible, disabled, unnamed placeholder that only marks the cell;
            // the handler deletes it at the drop.
            holder->m_blEnableDrawing = false;
            holder->SetID(u"");
            holder->m_nDrawOrder = query.nOrderKey;
            // The flight goes to the middle of the cell the inventory chose.
            holder->SetPos((query.rcCell.left + query.rcCell.right) * 0.5f,
                           (query.rcCell.top + query.rcCell.bottom) * 0.5f, query.rcCell.z);
            handler->SetReplacedLO(holder.Get());
            handler->m_blDelReplacedLO = true;
            // An index from the inventory outside the root frame's list is brought into it.
            const int32_t count = m_pRootFrame->GetChildCount();
            // For example, an index of -1 becomes 0, and 50 with 10 children becomes 10, which
            // appends.
            const int32_t index = std::clamp(query.nIndex, 0, count);
            m_pRootFrame->InsertChild(index, holder.Get());
            // Set again after insertion, so the order key from the query holds once the holder is
            // in the root frame.
            holder->m_nDrawOrder = query.nOrderKey;
            target = query.rcCell;
        }
    }
    // Without a root frame no target object is set, the target stays empty and this scale comes
    // out as 0.
    handler->m_fTargetScale = FitScale(fly.Get(), target.right - target.left, target.bottom - target.top);
    // Nothing answered: the target has no size.
    if (target.right - target.left == 0.0f && target.bottom - target.top == 0.0f)
        handler->m_fTargetScale = 0.0f;
    fly->GetPos(handler->m_vStartPos);

    StartFlight(this, std::move(handler), params.Get(), e);
    VmLog(m_blDebugLog, u"\t\tExecAddToInventoryEvent( <%s> ) succeded ", name);
    return true;
}

} // namespace DI20
