// Registration of the counter, replace and appear effect classes.
#include "engine/objects/flight_object_classes.h"

#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/replace_level_object.h"

namespace DI20 {

void RegisterFlightObjectClasses() {
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Counter,
                                       []() -> CGLevelObject* { return new CGCounterLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Replace,
                                       []() -> CGLevelObject* { return new CGReplaceLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_AppearEffect,
                                       []() -> CGLevelObject* { return new CGAppearEffectLevelObject; });
}

} // namespace DI20
