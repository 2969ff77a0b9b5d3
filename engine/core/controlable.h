// DI20::CGControlable: a property-protocol object whose named properties controllers can drive, and
// which can itself drive other objects' properties as a controller. Level objects, frames, movie
// chunks, movie layers, the movie viewport and the movie controllers derive from it.
//
// A controller keeps the list of properties it drives (bound parameters: target, target ID,
// property name, type code, the target's storage pointer and setter); a driven object keeps the
// list of controllers bound to it. Binding is symmetric: BindParam records the controller on the
// target (AddController), UnbindParam and UnbindTarget remove it there again. Both sides hold a
// reference, so a bound pair keeps each other alive until their owners unbind or clear the links
// (ClearControlLinks) in their clean-up.
//
// Updates: UpdateControl(id, dt) runs once per update id; it passes the call on to every
// controller that drives the object, so a controller reached through several objects, or through
// a cycle, runs once per id. Controllers override it: they pass the call on first (the base), then
// compute their value and write it into their targets (WriteBoundParams).
//
// Which properties a controller may drive, and through which storage or setter, comes from the
// class's row table (param_rows.h: rows marked Controllable()); a class may answer
// IsControllableParam, GetParamPtr and GetParamSetter by hand instead.
//
// Saved form (SaveControlLinks): int32 1, int32 count, then per bound parameter int32 1, the
// target ID and the property name as strings and the int32 type code. Links read back carry the
// ID, name and type but no target until their owner binds them.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGControlable;
class CGFile;

// An entry of the controller list of a driven object: the controller (one reference held) and the
// property of this object that it drives.
class CGControlledLink {
public:
    CGControlledLink() = default;
    ~CGControlledLink(); // releases the held object
    CGControlledLink(const CGControlledLink&) = delete;
    CGControlledLink& operator=(const CGControlledLink&) = delete;

    // The held object with a new reference for the caller, or null.
    CGControlable* GetObject() const;

    TRefPtr<CGControlable> m_pObject; // the controller (a bound parameter's target in the subclass)
    CGString m_strParamName;
};

// An entry of a controller's bound parameters: the target (m_pObject, one reference held, null for a
// link read from a file), a copy of the target's control ID taken when the target was set, the
// property name, its type code as the target reported it, and the target's storage pointer and
// setter for the property (either may be null).
class CGControllerBinding : public CGControlledLink {
public:
    CGString m_strTargetID;
    int32_t m_nParamType = EPT_NONE;
    void* m_pParam = nullptr;
    CGParamSetFunc m_pfnSetter = nullptr;
};

class CGControlable : public CEditParams {
public:
    CGControlable();

    // Releases the target of every bound parameter and the controller of every controller entry,
    // deletes the entries and frees both lists. Neither side is told: every owner clears its own.
    virtual void ClearControlLinks();
    // False when the file is not open or a write fell short.
    virtual bool SaveControlLinks(CGFile& file);
    // Appends the links of a saved block (ID, name and type; no target, storage or setter). False,
    // with the links unchanged, when the file is not open, the count does not fit in the bytes left
    // or the block is short.
    virtual bool LoadControlLinks(CGFile& file);
    // Passes the call on to every controller that drives this object; controllers override it to
    // return to their start state.
    virtual void ResetControllers();
    // (required) The ID that saved links store: level objects and frames their ID, controllers their
    // ID field, layers their full path.
    virtual const char16_t* GetControlID() = 0;
    // True when a controller may drive the property (rows marked Controllable()).
    virtual bool IsControllableParam(const char16_t* name);
    // The property types this object can drive as a controller; none in the base.
    virtual bool CanControlParamType(int32_t type);
    // True when a bound parameter has that target object and exactly that name.
    virtual bool IsParamBound(CGControlable* target, const char16_t* name);
    virtual int32_t GetBoundParamCount();
    // Bound parameter index's target with a new reference (null out of range or without a target);
    // *ppName (optional) receives the entry's name while the index is in range.
    virtual CGControlable* GetBoundParam(int32_t index, const char16_t** ppName);
    // Drives target's property name: false for a null argument or when CanControlParamType refuses
    // the target's type for the name; otherwise records a new bound parameter, tells the target
    // (AddController) and answers true. Binding twice makes two entries.
    virtual bool BindParam(CGControlable* target, const char16_t* name);
    // Removes every bound parameter with that target and name (last to first), telling the target;
    // true also when none matched, false for a null argument.
    virtual bool UnbindParam(CGControlable* target, const char16_t* name);
    // The same for every bound parameter with that target, whatever its name.
    virtual bool UnbindTarget(CGControlable* target);
    // Appends a controller entry holding controller; false for a null argument.
    virtual bool AddController(CGControlable* controller, const char16_t* name);
    // Deletes every controller entry with that controller and name (last to first); true (false for
    // a null argument).
    virtual bool RemoveController(CGControlable* controller, const char16_t* name);
    virtual int32_t GetControllerCount();
    // Controller entry index's controller with a new reference, or null; *ppName (optional)
    // receives the entry's name while the index is in range.
    virtual CGControlable* GetController(int32_t index, const char16_t** ppName);
    // Storage of the property for direct writes by a controller, or null.
    virtual void* GetParamPtr(const char16_t* name);
    // Setter of the property for controllers (called with GetObjectPtr() and a pointer to the
    // value), or null.
    virtual CGParamSetFunc GetParamSetter(const char16_t* name);
    // False, doing nothing, when updateId equals the last update id; otherwise stores it, runs
    // UpdateControl(updateId, timeStep) of every controller that drives this object, in list order,
    // and answers true. The controllers are taken from a snapshot that holds each of them, so an
    // update that unbinds or releases controllers cannot pull an entry from under the walk.
    virtual bool UpdateControl(int32_t updateId, float timeStep);

    // ---- Direct access to the bound parameters ----
    // Entry index, or null out of range.
    const CGControllerBinding* GetBoundParamEntry(int32_t index) const;
    // Removes entry index (releasing its target) without telling the target: for links read from a
    // file that their owner binds afresh. False out of range.
    bool RemoveBoundParamAt(int32_t index);

    int32_t GetLastUpdateID() const { return m_nLastUpdateID; }

protected:
    ~CGControlable() override;

    // Writes value into every bound parameter, in list order: into the target's storage when it
    // offered one, else through its setter, else through its SetParam (the value as it stands).
    // Entries without a target are skipped.
    void WriteBoundParams(const CEditParamValue& value);

    int32_t m_nLastUpdateID = -1;
    TObjectArray<CGControllerBinding> m_arrBoundParams; // what this object drives
    TObjectArray<CGControlledLink> m_arrControllers;    // what drives this object

private:
    void DropAllLinks();
};

} // namespace DI20
