// Registration of the scene-utility classes.
#include "engine/objects/scene_utility_object_classes.h"

#include "engine/objects/active_mesh_level_object.h"
#include "engine/objects/dialog_player_level_object.h"
#include "engine/objects/edit_string_level_object.h"
#include "engine/objects/effect_level_object.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/objects/path_level_object.h"
#include "engine/objects/sequence_trigger_level_object.h"
#include "engine/objects/snd_palette_level_object.h"
#include "engine/objects/video_level_object.h"

namespace DI20 {

void RegisterSceneUtilityObjectClasses() {
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_FishLayer,
                                       []() -> CGLevelObject* { return new CGFishLayerLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Path,
                                       []() -> CGLevelObject* { return new CGPathLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_EditString,
                                       []() -> CGLevelObject* { return new CGEditStringLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_ActiveMesh,
                                       []() -> CGLevelObject* { return new CGActiveMeshLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_SequenceTrigger,
                                       []() -> CGLevelObject* { return new CGSequenceTriggerLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Effect,
                                       []() -> CGLevelObject* { return new CGEffectLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_SndPalette,
                                       []() -> CGLevelObject* { return new CGSndPaletteLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Video,
                                       []() -> CGLevelObject* { return new CGVideoLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_DialogPlayer,
                                       []() -> CGLevelObject* { return new CGDialogPlayerLevelObject; });
}

} // namespace DI20
