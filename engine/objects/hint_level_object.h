// DI20::CGHintLevelObject (class id 31): the template of a hint highlight. Hint templates wait in
// the level's templates frame; the logic VM picks one by the number of objects to highlight and
// by whether the hint is automatic, runs its common events once, and attaches a clone of it to
// every object it highlights, running the per-object events on each clone. The visible part of a
// highlight is the template's children: a hint is alive while one child is.
//
// In the per-object events, an event whose object id is the variable "var_hint_obj" stands for
// the highlighted object and is handed to it directly.
//
// Record, after the container's: int32 version (3), int32 min, int32 max, one byte auto (version
// 3 on), int32 count + count x (int32 presence word, event record), then the common events the
// same way (version 2 on). The state record holds the same fields without version gates.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/event_list_object.h"

#include <cstdint>

namespace DI20 {

class CGEvent;

class CGHintLevelObject : public TEventListArrays<CGContainerLevelObject> {
public:
    CGHintLevelObject();

    // Sends every common event through the frame's VM with the frame; false without a frame or VM.
    bool RunCommonEvents();
    // Runs every per-object event for the highlighted object (null: none): events addressed to
    // "var_hint_obj" go straight to its HandleEvent, the others through the frame's VM. False
    // without a frame or VM.
    bool RunObjectEvents(CGLevelObject* highlighted);

    int32_t GetEventCount() const { return static_cast<int32_t>(m_arrOnActivateEvents.GetCount()); }
    int32_t GetCommonEventCount() const {
        return static_cast<int32_t>(m_arrOnActivateEventsCommon.GetCount());
    }
    // Event i of either list (borrowed), null out of range.
    CGEvent* GetEventAt(int32_t i) const;
    CGEvent* GetCommonEventAt(int32_t i) const;
    // Append the event with a new reference; false for null.
    bool AppendEvent(CGEvent* event);
    bool AppendCommonEvent(CGEvent* event);

    void CleanUp() override;
    CGHintLevelObject* Clone() override;
    bool IsAlive() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    // ---- Property protocol ----
    int32_t GetClassID() override { return 1105; }
    DI20_OWN_PARAM_TABLE;

    bool m_blAutoHintObject = false;
    int32_t m_nMinLettersCount = 0;
    int32_t m_nMaxLettersCount = 10000;

protected:
    ~CGHintLevelObject() override;

    // The per-object and the common events.
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;

    TRefArray<CGEvent> m_arrOnActivateEvents;
    TRefArray<CGEvent> m_arrOnActivateEventsCommon;
};

// Registers the hint template (31) and the black-bar sender (50) with the factory. Safe to call
// more than once.
void RegisterHintObjectClasses();

} // namespace DI20
