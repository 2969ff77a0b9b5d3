// Registration of the scene-utility classes.
#include "engine/objects/scene_utility_object_classes.h"

#include "engine/objects/active_mesh_level_object.h"
#include "engine/objects/dialog_player_level_object.h"
#include "engine/objects/edit_string_level_object.h"
#include "engine/objects/effect_level_object.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/objects/object_class_rows.h"
#include "engine/objects/path_level_object.h"
#include "engine/objects/sequence_trigger_level_object.h"
#include "engine/objects/snd_palette_level_object.h"
#include "engine/objects/video_level_object.h"

namespace DI20 {

namespace {

// Nine rows, each pairing a class id with the NewLevelObject instance that creates that class. The
// array is passed whole to RegisterObjectClassRows, so a new utility class needs only a row here
// and its include.
constexpr SObjectClassRow kClassRows[] = {
    {EGLevObjCLSID_FishLayer, &NewLevelObject<CGFishLayerLevelObject>},
    {EGLevObjCLSID_Path, &NewLevelObject<CGPathLevelObject>},
    {EGLevObjCLSID_EditString, &NewLevelObject<CGEditStringLevelObject>},
    {EGLevObjCLSID_ActiveMesh, &NewLevelObject<CGActiveMeshLevelObject>},
    {EGLevObjCLSID_SequenceTrigger, &NewLevelObject<CGSequenceTriggerLevelObject>},
    {EGLevObjCLSID_Effect, &NewLevelObject<CGEffectLevelObject>},
    {EGLevObjCLSID_SndPalette, &NewLevelObject<CGSndPaletteLevelObject>},
    {EGLevObjCLSID_Video, &NewLevelObject<CGVideoLevelObject>},
    {EGLevObjCLSID_DialogPlayer, &NewLevelObject<CGDialogPlayerLevelObject>},
};

} // namespace

// This registration has no second step, unlike the scene controls, which also register the
// particle-system classes.
void RegisterSceneUtilityObjectClasses() {
    // The table's size is deduced from the array, so the row count never has to be kept in step by
    // hand.
    RegisterObjectClassRows(kClassRows);
}

} // namespace DI20
