// DI20::CGSysHandlerLevelObject (class id 35, never created by the factory): the base of the objects
// that hold parameters for the logic VM's system mechanics: an ID and an enable switch (stored and
// copied; the mechanics do not consult it).
//
// DI20::CGReplaceLevelObject (class id 36): the parameter set of a flight that carries an object
// onto the object it replaces or into the inventory: the start, flight and drop event lists, the
// flight's speed, easing and turn speed, whether the object pulses and flies, and the flags the
// flying object gains and loses when it lands. Replace objects live in the templates frame
// ("replace_default" unless an event names another); they draw nothing, and the VM's flight handler
// reads their fields while it runs a flight.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/objects/event_list_object.h"

#include <cstdint>

namespace DI20 {

class CGSysHandlerLevelObject : public CGEventListObject {
public:
    CGSysHandlerLevelObject();

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool IsSysHandler() override { return true; }
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;
    void CopyFrom(CGLevelObject* source) override;

    int32_t GetClassID() override { return 1107; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    bool m_blEnable = true;

protected:
    ~CGSysHandlerLevelObject() override = default;

    // A system handler has no event list of its own; a subclass names its lists here.
    TRefArray<CGEvent>* FindEventList(const char16_t*) override { return nullptr; }
};

class CGReplaceLevelObject : public CGSysHandlerLevelObject {
public:
    CGReplaceLevelObject();

    // A new replace object with this one's parameters and clones of its events; its ID stays
    // "replace_".
    CGReplaceLevelObject* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;
    // The system handler's copy, then clones of the source's events appended to the lists (the
    // lists' own events stay), then the flight parameters.
    void CopyFrom(CGLevelObject* source) override;

    int32_t GetClassID() override { return 1108; }
    DI20_OWN_PARAM_TABLE;
    // The four flag sets also take a plain int.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    TRefArray<CGEvent> m_arrOnStartEvents;
    TRefArray<CGEvent> m_arrOnFlyEvents;
    TRefArray<CGEvent> m_arrOnDropEvents;
    bool m_blFlySin = true;
    float m_fFlyingSpeed = 0.5f;
    float m_fAngleSpeed = 6.28f;
    bool m_blScale = true;
    bool m_blFly = true;
    uint32_t m_nFlyLOFlagsOn = 0;
    uint32_t m_nFlyLOFlagsOff = 0;
    uint32_t m_nFlyLOAvailableFlagsOn = 0;
    uint32_t m_nFlyLOAvailableFlagsOff = 0;

protected:
    ~CGReplaceLevelObject() override;

private:
    // The event list a property name names, or null.
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;
};

} // namespace DI20
