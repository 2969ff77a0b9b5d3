#include "engine/events/event_kinds_more.h"

#include "engine/events/events_appear.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_rules.h"
#include "engine/events/events_transfer.h"

#include <new>

namespace DI20 {

CGEvent* CreateMoreEventKind(int32_t typeId) {
    switch (typeId) {
        case EGLEID_CreatePSLOEvent:
            return new (std::nothrow) CGCreatePSLOEvent;
        case EGLEID_CounterEvent:
            return new (std::nothrow) CGCounterEvent;
        case EGLEID_LogicVarEvent:
            return new (std::nothrow) CGLogicVarEvent;
        case EGLEID_MoveEvent:
            return new (std::nothrow) CGMoveEvent;
        case EGLEID_CloneTemplateLOEvent:
            return new (std::nothrow) CGCloneTemplateLOEvent;
        case EGLEID_ReplaceLOEvent:
            return new (std::nothrow) CGReplaceLOEvent;
        case EGLEID_AddToInventoryEvent:
            return new (std::nothrow) CGAddToInventoryEvent;
        case EGLEID_AppearLOEvent:
            return new (std::nothrow) CGAppearLOEvent;
        case EGLEID_ChangePropertyEvent:
            return new (std::nothrow) CGChangePropertyEvent;
        case EGLEID_ShowDialogEvent:
            return new (std::nothrow) CGShowDialogEvent;
        case EGLEID_SetHintRuleEvent:
            return new (std::nothrow) CGSetHintRuleEvent;
        case EGLEID_AutoReplaceLOEvent:
            return new (std::nothrow) CGAutoReplaceLOEvent;
        case EGLEID_AutoAddToInventoryEvent:
            return new (std::nothrow) CGAutoAddToInventoryEvent;
        case EGLEID_RuleParamsEvent:
            return new (std::nothrow) CGRuleParamsEvent;
        case EGLEID_ChanelDataEvent:
            return new (std::nothrow) CGChanelDataEvent;
        case EGLEID_TargetListEvent:
            return new (std::nothrow) CGTargetListEvent;
        case EGLEID_ISpyEvent:
            return new (std::nothrow) CGISpyEvent;
        case EGLEID_ColorEvent:
            return new (std::nothrow) CGColorEvent;
        case EGLEID_SysCommandEvent:
            return new (std::nothrow) CGSysCommandEvent;
        case EGLEID_FrameParamsEvent:
            return new (std::nothrow) CGFrameParamsEvent;
        default:
            return nullptr;
    }
}

} // namespace DI20
