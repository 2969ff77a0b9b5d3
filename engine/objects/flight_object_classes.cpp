// Registration of the counter, replace and appear effect classes.
#include "engine/objects/flight_object_classes.h"

#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/object_class_rows.h"
#include "engine/objects/replace_level_object.h"

namespace DI20 {

namespace {

// Each row pairs a class id with NewLevelObject instantiated for that class, so the factory builds
// a counter, replace or appear-effect object directly from its id.
constexpr SObjectClassRow kClassRows[] = {
    {EGLevObjCLSID_Counter, &NewLevelObject<CGCounterLevelObject>},
    {EGLevObjCLSID_Replace, &NewLevelObject<CGReplaceLevelObject>},
    {EGLevObjCLSID_AppearEffect, &NewLevelObject<CGAppearEffectLevelObject>},
};

} // namespace

// Hands all three rows to RegisterObjectClassRows in one call; the table is the only thing this
// function uses.
void RegisterFlightObjectClasses() {
    RegisterObjectClassRows(kClassRows);
}

} // namespace DI20
