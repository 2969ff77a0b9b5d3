// DI20::CGAppearEffectLevelObject (class id 39): a template that dresses every object that shows or
// hides. When an object handles an appear event it asks the appear effect object of the templates
// frame ("appear_default") to run its appear or disappear list for it; a list's events that address
// the object "var_appear_obj" through a variable reach the appearing object as clones, the others
// are sent as they are. It draws nothing.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/objects/event_list_object.h"

#include <cstdint>

namespace DI20 {

class CGAppearEffectLevelObject : public CGEventListObject {
public:
    CGAppearEffectLevelObject();

    // Runs the appear list (appear true) or the disappear list for target (may be null: the events
    // are then sent without a frame) through the VM of this object's frame. False without a frame
    // or VM; the stored events are never changed.
    bool RunEvents(CGLevelObject* target, bool appear);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    // The base clean-up, then both lists released; the ID stays.
    void CleanUp() override;
    // ID + "_clone", the common properties and clones of every event.
    CGAppearEffectLevelObject* Clone() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1111; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    TRefArray<CGEvent> m_arrOnAppearEvents;
    TRefArray<CGEvent> m_arrOnDisappearEvents;

protected:
    ~CGAppearEffectLevelObject() override;

private:
    // "m_arrOnAppearEvents" and "m_arrOnDisappearEvents".
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;
    void WriteOwnPart(CGRecordWriter& w, CGFile& file);
    void ReadOwnPart(CGRecordReader& r, CGFile& file);
};

} // namespace DI20
