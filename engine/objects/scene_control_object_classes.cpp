// Registration of the scene controls.
#include "engine/objects/scene_control_object_classes.h"

#include "engine/effects/general_particle_system.h"
#include "engine/objects/anim_level_object.h"
#include "engine/objects/button_level_object.h"
#include "engine/objects/object_class_rows.h"
#include "engine/objects/ps_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/snd_level_object.h"

namespace DI20 {

namespace {

// Each row pairs a level-object class id with NewLevelObject for the class it creates. Adding a
// scene control means adding a row here and its header include.
constexpr SObjectClassRow kClassRows[] = {
    {EGLevObjCLSID_Button, &NewLevelObject<CGButtonLevelObject>},
    {EGLevObjCLSID_SkipButton, &NewLevelObject<CGSkipButtonLevelObject>},
    {EGLevObjCLSID_Sound, &NewLevelObject<CGSndLevelObject>},
    {EGLevObjCLSID_ParticleSystem, &NewLevelObject<CGPSLevelObject>},
    {EGLevObjCLSID_Animation, &NewLevelObject<CGAnimLevelObject>},
};

} // namespace

// Registers this table's rows, then the particle-system classes.
void RegisterSceneControlObjectClasses() {
    // The table is passed whole, so the five rows register in the order listed.
    RegisterObjectClassRows(kClassRows);
    // The particle object's records hold systems of every kind.
    RegisterParticleSystemClasses();
}

} // namespace DI20
