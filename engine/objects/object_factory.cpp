// The object factory: class ids, type names, the registry of constructors and the record readers.
#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/flight_object_classes.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/picture_text_object_classes.h"
#include "engine/objects/scene_control_object_classes.h"
#include "engine/objects/scene_utility_object_classes.h"

namespace DI20 {

namespace {

// Indexed directly by base class id; the null entry marks an id that has no class, which SlotOf
// refuses and GetObjectTypeName answers as null.
const char16_t* const kBaseTypeNames[] = {
    u"GLevelObject",
    u"Static",
    u"Animation",
    u"Particle System",
    u"Sound",
    u"Container",
    u"Active Rect",
    u"Text Message",
    u"Text String",
    u"Game 15",
    u"Button",
    u"Game Catalog",
    u"Game Triplets",
    u"Number",
    u"Game Puzzle",
    u"Lever",
    u"Skip Button",
    u"Game Clock",
    u"Game Eight",
    u"Game Lights Trigger",
    u"Game Sound",
    u"Game Dice",
    u"Game Memorizer",
    u"Game Similarity",
    u"Game Simple 15",
    u"Game Ring-puzzle",
    u"Game Cleaning",
    u"Game Gear Wheel",
    u"Game Sudoku 4x4",
    u"Balon Text Message",
    u"Fish Layer",
    u"Hint",
    u"Counter",
    u"Logic Puzzle",
    u"Game Pipe",
    nullptr,
    u"Replace",
    u"Path",
    u"Edit String",
    u"Appear Effect",
    u"Game Construct",
    u"Game Labyrinth",
    u"Active Mesh",
    u"Game Pipe Extended",
    u"Game Triplets Extended",
    u"Game Painting",
    u"Game DirectTriplets",
    u"Game Scanner",
    u"Game RotateRect",
    u"Game Simple RotateRect",
    u"Send Message to BlackBar",
    u"Sequence Trigger",
    u"Game Graph",
    u"Effect",
    u"Game Dependent Rings",
    u"Game RotateRectExt",
    u"Video LO",
    u"Game MouseHole",
    u"Snd Palette",
    u"Dialog Player LO",
};
// Indexed by class id minus EGLevObjCLSID_FirstExt, so the first name belongs to
// EGLevObjCLSID_FirstExt itself.
const char16_t* const kExtTypeNames[] = {
    u"Game 4-Numbers",
    u"Game Chain Reaction",
    u"Game Number Pipes",
    u"Game RedodEdidi",
    u"Game X Invert",
    u"Game Orbox",
    u"Game Release Brick",
    u"Game Rolling Cubes",
    u"Game Sokoban",
    u"Game Euler Graph",
    u"Game TripleRect Rotate",
    u"Game Fill Rect",
    u"Game Pour",
    u"Game Hanoi Tower",
    u"Game Sudoku",
    u"Game Vector Cleaning",
    u"Game Rays",
    u"Game Japan Matrix BW",
    u"Game Move Blocks",
    u"Game Digital Jump",
    u"Game Fly Fighters",
    u"Game Disjoint Line",
    u"Game Exorbis",
    u"Game Rotate Matrix & Match",
    u"Game Color Muddle",
    u"Game Two Mazed",
    u"Game Twistrix",
    u"Game CashMashine",
    u"Game FillHEX",
    u"Game Needlework",
    u"Game Consellation",
    u"Game Rotate Keys",
};

// The base ids run from 0 to EGLevObjCLSID_LastBase, and the extended ids follow contiguously from
// FirstExt to LastExt; both counts size s_arrCreate.
constexpr int32_t kBaseCount = EGLevObjCLSID_LastBase + 1;
constexpr int32_t kExtCount = EGLevObjCLSID_LastExt - EGLevObjCLSID_FirstExt + 1;

// Constructors by slot (base ids first, then the extended ones); zero-initialised, filled by the
// registration calls.
CGLevelObject::CreateFunc s_arrCreate[kBaseCount + kExtCount];

// The registry slot of a class id of the table, or -1.
int32_t SlotOf(int32_t classId) {
    // A base id counts only when it has a name, so the unnamed gap in kBaseTypeNames can be
    // neither registered nor created; extended ids land after all base slots, e.g. FirstExt + 2
    // maps to slot kBaseCount + 2.
    if (classId >= 0 && classId < kBaseCount) return kBaseTypeNames[classId] ? classId : -1;
    if (classId >= EGLevObjCLSID_FirstExt && classId <= EGLevObjCLSID_LastExt)
        return kBaseCount + (classId - EGLevObjCLSID_FirstExt);
    return -1;
}

// The factory for the plain base class id, registered by RegisterBaseObjectClasses.
CGLevelObject* CreateBaseObject() {
    return new CGLevelObject;
}

} // namespace

// An id outside both ranges, or the unnamed base id, is refused with false; registering a slot
// again overwrites its previous factory.
bool CGLevelObject::RegisterObjectClass(int32_t classId, CreateFunc create) {
    const int32_t slot = SlotOf(classId);
    if (slot < 0) return false;
    s_arrCreate[slot] = create;
    return true;
}

// The slot is zero until registered, so an id that is in the table but was never registered is
// logged and answered with null, the same as an unknown id.
CGLevelObject* CGLevelObject::CreateObject(int32_t classId) {
    const int32_t slot = SlotOf(classId);
    CreateFunc create = slot >= 0 ? s_arrCreate[slot] : nullptr;
    if (!create) {
        CoreLogFailure(u"CGLevelObject::CreateObject", u"unknown or unregistered class id");
        return nullptr;
    }
    return create();
}

const char16_t* CGLevelObject::GetObjectTypeName(int32_t classId) {
    if (classId >= 0 && classId < kBaseCount) return kBaseTypeNames[classId];
    if (classId >= EGLevObjCLSID_FirstExt && classId <= EGLevObjCLSID_LastExt)
        return kExtTypeNames[classId - EGLevObjCLSID_FirstExt];
    return nullptr;
}

// The record begins with an int32 class id, and the created object's Load reads the rest. If Load
// refuses, the object is cleaned up and the adopting pointer releases it; on success Detach hands
// the single reference to the caller.
CGLevelObject* CGLevelObject::ReadObjectFromFile(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                                 int32_t flag) {
    if (!file.IsOpen()) return nullptr;
    CGRecordReader r(file, u"CGLevelObject::ReadObjectFromFile");
    const int32_t classId = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    auto object = TRefPtr<CGLevelObject>::Adopt(CreateObject(classId));
    if (!object) return nullptr;
    if (!object->Load(file, renderer, sound, flag)) {
        CoreLogFailure(u"CGLevelObject::ReadObjectFromFile", u"object record refused");
        object->CleanUp();
        return nullptr;
    }
    return object.Detach();
}

// Follows the same steps as ReadObjectFromFile, except that the class id comes from the main
// stream and LoadState reads from both the main and the second stream.
CGLevelObject* CGLevelObject::ReadObjectStateFromFile(CGFile* main, CGFile* second, CGERenderer* renderer,
                                                      CGSndManager* sound, int32_t flag) {
    if (!main || !main->IsOpen()) return nullptr;
    CGRecordReader r(*main, u"CGLevelObject::ReadObjectStateFromFile");
    const int32_t classId = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    auto object = TRefPtr<CGLevelObject>::Adopt(CreateObject(classId));
    if (!object) return nullptr;
    if (!object->LoadState(main, second, renderer, sound, flag)) {
        CoreLogFailure(u"CGLevelObject::ReadObjectStateFromFile", u"object state record refused");
        object->CleanUp();
        return nullptr;
    }
    return object.Detach();
}

// This must run before any CreateObject call. The base, container and active-rect classes are
// registered here directly, and every other class comes from the group registration functions.
void RegisterBaseObjectClasses() {
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_GLevelObject, &CreateBaseObject);
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Container,
                                       []() -> CGLevelObject* { return new CGContainerLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_ActiveRect,
                                       []() -> CGLevelObject* { return new CGActiveRectLevelObject; });
    RegisterFlightObjectClasses();
    RegisterHintObjectClasses();
    RegisterPictureAndTextObjectClasses();
    RegisterSceneControlObjectClasses();
    RegisterSceneUtilityObjectClasses();
}

} // namespace DI20
