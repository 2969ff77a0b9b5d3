// The abstract classes through which level objects and events reach the scene above this library:
// the scene-node interface that frames and level objects share, the frame an object lives in, the
// level that owns the frames, the logic variables of a frame, the listeners of a frame and the logic
// VM that routes an event to its receivers. The scene library implements them (CGLevelFrame,
// CGLevel, CGLogicVM and the logic-variable kinds); tests implement small stand-ins.
//
// Every getter that hands out a counted object adds a reference for the caller.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/controlable.h"
#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGEvent;
class CGERenderer;
class CGImgFontR;
class CGLevelObject;
class CGString;
class CGStringArray;
class IGLevel;
class IGLevelFrame;
class IGLogicVM;

// What a frame and a level object answer to the logic: an ID, its event handler and the names of
// the logic variables it sets.
class CGEventListener : public CGControlable {
public:
    // The ID (frames: their name), or null when there is none.
    virtual const char16_t* GetID() = 0;
    virtual void SetID(const char16_t* id) = 0;
    // Executes an event addressed to this node; the node may mark it processed. The answer is read
    // by no caller.
    virtual bool HandleEvent(CGEvent* event) = 0;
    // Appends the names of the logic variables this node sets; true when the list is not empty.
    virtual bool GetOutputVarNames(CGStringArray& names) = 0;

protected:
    ~CGEventListener() override = default;
};

// The scene-node interface: a node of the frame and object tree (a frame, a container, any level
// object). Child look-ups by name compare IDs exactly by UTF-16 units; a null or empty name finds
// nothing and a node with an empty ID matches no name.
class IGLVCAPI : public CGEventListener {
public:
    virtual bool IsContainer() = 0;
    // The parent node (a container, else the frame) with a new reference, or null.
    virtual IGLVCAPI* GetParent() = 0;
    virtual int32_t GetChildCount() = 0;
    // Child i with a new reference; null out of range.
    virtual CGLevelObject* GetChild(int32_t index) = 0;
    // Appends the child with a reference and makes this node its frame or parent; false for null.
    virtual bool AddChild(CGLevelObject* child) = 0;
    virtual bool InsertChild(int32_t index, CGLevelObject* child) = 0;
    virtual bool RemoveChildAt(int32_t index) = 0;
    // Removes the first entry holding child; false when it is not listed.
    virtual bool RemoveChild(CGLevelObject* child) = 0;
    virtual bool SwapChildren(int32_t i, int32_t j) = 0;
    virtual int32_t IndexOfChild(CGLevelObject* child) = 0;
    virtual void GetWorldPos(CGVec3& out) = 0;
    virtual void GetWorldTransform(CGMatrix& out) = 0;
    // The frame at a '\'-separated path below this node with a new reference, or null.
    virtual IGLevelFrame* FindFrame(const char16_t* path) = 0;
    // The object at a '\'-separated path of IDs with a new reference, or null.
    virtual CGLevelObject* FindObjectByPath(const char16_t* path) = 0;
    // The first child with that ID whose flags hold all required and none of the excluded bits.
    virtual CGLevelObject* FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                                    uint32_t excluded) = 0;
    virtual CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) = 0;
    virtual CGLevelObject* FindChild(const char16_t* name) = 0;
    // The nearest child hit at (x, y) whose flags hold all required bits, or null.
    virtual CGLevelObject* PickChildAt(float x, float y, uint32_t required) = 0;
    // Appends the children hit at (x, y) that hold the required flags, leaving out skip (an object
    // that rides the cursor, or null); the list's count.
    virtual int32_t CollectChildrenAt(TRefArray<CGLevelObject>& list, float x, float y, uint32_t required,
                                      const CGLevelObject* skip) = 0;
    virtual int32_t CollectChildren(TRefArray<CGLevelObject>& list, uint32_t required) = 0;
    // Appends the node's path (each ID followed by the separator) to out.
    virtual bool GetFullPath(CGString& out, char16_t separator) = 0;
    // Sorts the children by depth (and, frames, their containers' children and child frames).
    virtual void SortChildren(bool ascending) = 0;
    virtual float GetZ() = 0;
    virtual float GetAlpha() = 0;

protected:
    ~IGLVCAPI() override = default;
};

// The placement request an add-to-inventory flight sends to the root frame's listeners with code 1
// when its icon is not shown: the listener (the GUI inventory) fills the cell rectangle, the index
// the placeholder is inserted at and its order key.
struct InventoryPlaceQuery {
    int32_t nValue = 0; // the event's position type
    int32_t nKind = 2;  // 2: asks a GUI inventory
    CGRect rcCell{};
    int32_t nIndex = 0;
    int32_t nOrderKey = 0;
};

// A listener of a frame (a GUI control told when the frame's objects change: code 0 content
// changed; the logic VM uses further codes).
class IGCmdListener {
public:
    virtual void OnCmd(int32_t code, void* argument) = 0;

protected:
    ~IGCmdListener() = default;
};

// A named boolean logic variable of a frame.
class IGLogicVariable : public CEditParams {
public:
    // Sets the value (a constant variable ignores it).
    virtual void SetValue(bool value) = 0;
    virtual bool GetValue() = 0;

protected:
    ~IGLogicVariable() override = default;
};

// A frame (scene) of a level: what level objects ask of the frame that holds them.
class IGLevelFrame : public IGLVCAPI {
public:
    // The level that owns the frame, or null.
    virtual IGLevel* GetLevel() = 0;
    // The frame's logic VM, or null.
    virtual IGLogicVM* GetLogicVM() = 0;
    // The level's renderer, or null without a level.
    virtual CGERenderer* GetRenderer() = 0;
    // The localised text of a string id (the id itself when no table has it); valid until the
    // string tables change.
    virtual const char16_t* GetLocString(const char16_t* id) = 0;
    // The font of that name, or null.
    virtual CGImgFontR* GetFont(const char16_t* name) = 0;
    // Shows the named mouse cursor; nothing without a level.
    virtual void SetMouseCursor(const char16_t* name) = 0;
    // The mouse position in back-buffer coordinates, as the level's renderer has it; false (out
    // untouched) without a level or renderer.
    virtual bool GetMousePos(CGVec2& out) = 0;
    // The logic variable of this frame (not of its parents) with exactly that name, with a new
    // reference; null when there is none.
    virtual IGLogicVariable* FindLogicVariable(const char16_t* name) = 0;
    // Listeners are held once and without a reference.
    virtual bool AddListener(IGCmdListener* listener) = 0;
    virtual bool RemoveListener(IGCmdListener* listener) = 0;
    virtual void NotifyListeners(int32_t code, void* argument) = 0;
    // The parent frame, or null.
    virtual IGLevelFrame* GetParentFrame() = 0;

protected:
    ~IGLevelFrame() override = default;
};

// One loaded level, as its objects see it.
class IGLevel : public CRefCounter {
public:
    // 1 casual, 2 advanced, 3 hard.
    virtual int32_t GetGameMode() = 0;
    // Without it the level's mouse entry points do nothing.
    virtual bool IsLogicActive() = 0;

protected:
    ~IGLevel() override = default;
};

// The level's production system, as objects and events see it.
class IGLogicVM : public CRefCounter {
public:
    ~IGLogicVM() override = default;
    // Delivers event to its receivers, frame (may be null) being the frame it is sent from; true
    // when a receiver acted on it.
    virtual bool SendEvent(CGEvent* event, IGLevelFrame* frame) = 0;
    // The operations below answer null, false or nothing unless the VM overrides them.
    // The advanced-mode switch of the game's settings.
    virtual bool IsAdvancedMode() const { return false; }
    // The first object of the templates frame with that class id and ID; with address mode 0 and
    // no name, the class's default name. Null when there is none.
    virtual CGLevelObject* FindSystemObject(int32_t classId, int32_t addrMode, const char16_t* name) {
        (void)classId;
        (void)addrMode;
        (void)name;
        return nullptr;
    }
    virtual bool IsRootFrame(IGLevelFrame* frame) {
        (void)frame;
        return false;
    }
    // The root (inventory) frame, or null.
    virtual IGLevelFrame* GetRootFrame() { return nullptr; }
    // The current frame, or null.
    virtual IGLevelFrame* GetCurrentFrame() { return nullptr; }
    // Tells the root frame's listeners that its content changed.
    virtual void NotifyRootFrameListeners() {}
    // The object a silhouette id stands for in frame (null: the current frame), or null.
    virtual CGLevelObject* FindObjectForSilhouette(IGLevelFrame* frame, const char16_t* silhouetteId) {
        (void)frame;
        (void)silhouetteId;
        return nullptr;
    }
    // Stores the mouse position and moves the object on the cursor there (keeping its z).
    virtual void SetMousePos(float x, float y) {
        (void)x;
        (void)y;
    }
};

} // namespace DI20
