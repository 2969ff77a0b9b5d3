/*
 * Maps a type id to a new event of the matching class for the twenty kinds handled here, and
 * answers null for any other id so the caller can treat it as not created here.
 */
#include "engine/events/event_kinds_more.h"

#include "engine/events/events_appear.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_rules.h"
#include "engine/events/events_transfer.h"

namespace DI20 {

// Each case allocates with new and hands the event to the caller. The switch keeps no state
// between calls, and C++ requires each case id to be distinct, so the order of the cases does not
// matter.
CGEvent* CreateMoreEventKind(int32_t typeId) {
    switch (typeId) {
        case EGLEID_CreatePSLOEvent:
            return new CGCreatePSLOEvent;
        case EGLEID_CounterEvent:
            return new CGCounterEvent;
        case EGLEID_LogicVarEvent:
            return new CGLogicVarEvent;
        case EGLEID_MoveEvent:
            return new CGMoveEvent;
        case EGLEID_CloneTemplateLOEvent:
            return new CGCloneTemplateLOEvent;
        case EGLEID_ReplaceLOEvent:
            return new CGReplaceLOEvent;
        case EGLEID_AddToInventoryEvent:
            return new CGAddToInventoryEvent;
        case EGLEID_AppearLOEvent:
            return new CGAppearLOEvent;
        case EGLEID_ChangePropertyEvent:
            return new CGChangePropertyEvent;
        case EGLEID_ShowDialogEvent:
            return new CGShowDialogEvent;
        case EGLEID_SetHintRuleEvent:
            return new CGSetHintRuleEvent;
        case EGLEID_AutoReplaceLOEvent:
            return new CGAutoReplaceLOEvent;
        case EGLEID_AutoAddToInventoryEvent:
            return new CGAutoAddToInventoryEvent;
        case EGLEID_RuleParamsEvent:
            return new CGRuleParamsEvent;
        case EGLEID_ChanelDataEvent:
            return new CGChanelDataEvent;
        case EGLEID_TargetListEvent:
            return new CGTargetListEvent;
        case EGLEID_ISpyEvent:
            return new CGISpyEvent;
        case EGLEID_ColorEvent:
            return new CGColorEvent;
        case EGLEID_SysCommandEvent:
            return new CGSysCommandEvent;
        case EGLEID_FrameParamsEvent:
            return new CGFrameParamsEvent;
        // Ids outside this switch, including those the first half of the factory creates, end here
        // as null.
        default:
            return nullptr;
    }
}

} // namespace DI20
