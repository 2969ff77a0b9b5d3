// Registration of the scene controls.
#include "engine/objects/scene_control_object_classes.h"

#include "engine/effects/general_particle_system.h"
#include "engine/objects/anim_level_object.h"
#include "engine/objects/button_level_object.h"
#include "engine/objects/ps_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/snd_level_object.h"

namespace DI20 {

void RegisterSceneControlObjectClasses() {
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Button,
                                       []() -> CGLevelObject* { return new CGButtonLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_SkipButton,
                                       []() -> CGLevelObject* { return new CGSkipButtonLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Sound,
                                       []() -> CGLevelObject* { return new CGSndLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_ParticleSystem,
                                       []() -> CGLevelObject* { return new CGPSLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Animation,
                                       []() -> CGLevelObject* { return new CGAnimLevelObject; });
    // The particle object's records hold systems of every kind.
    RegisterParticleSystemClasses();
}

} // namespace DI20
