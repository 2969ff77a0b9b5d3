// DI20::TGeometrySlotElement: an element of a game's lists (a key, a star type, a bar) whose looks
// are render geometries of its own, named by Slots in record order. The renderer's device events
// and the precache reach every present geometry; the records carry per slot a presence word and
// the geometry record, a state record in its second stream after a version word.
#pragma once

#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

// A state record's second stream, nothing when it is not open: version 1, then the slots.
void WriteSecondGeometrySlots(CGRecordWriter* second, const GameGeometrySlots& slots, const char16_t* step);
// Reads what WriteSecondGeometrySlots wrote (any version reads).
void ReadSecondGeometrySlots(CGRecordReader* second, const GameGeometrySlots& slots, CGERenderer* renderer,
                             bool build, const char16_t* step);

// Self names the step a failed geometry read logs (Self::kSlotStep). An element whose records are
// its own fields and then its slots uses the record functions below, with Self::WriteFields and
// Self::ReadFields for the fields; one whose records differ writes its own.
template <class Self, class Base = CEditParams>
class TGeometrySlotElement : public TMiniGameElement<Self, Base> {
public:
    // The level record: the fields, then the slots.
    void SaveRecord(CGRecordWriter& w) {
        Me().WriteFields(w);
        WriteGeometrySlots(w, Slots(), Self::kSlotStep);
    }
    void LoadRecord(CGRecordReader& r, CGERenderer* renderer, bool build) {
        Me().ReadFields(r);
        ReadGeometrySlots(r, Slots(), renderer, build, Self::kSlotStep);
    }
    // The state record: the fields in the main stream, the slots in the second.
    void SaveState(CGRecordWriter& main, CGRecordWriter* second) {
        Me().WriteFields(main);
        WriteSecondGeometrySlots(second, Slots(), Self::kSlotStep);
    }
    void LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, bool build) {
        Me().ReadFields(main);
        ReadSecondGeometrySlots(second, Slots(), renderer, build, Self::kSlotStep);
    }

    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind) {
        RecreateGeometries(Slots(), renderer, kind);
    }
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind) {
        FreeGeometries(Slots(), renderer, kind);
    }
    virtual void PrecacheResources(CGERenderer* renderer) { BuildGeometries(Slots(), renderer); }

    // The geometry slots in record order (an empty slot holds null).
    virtual GameGeometrySlots Slots() = 0;

protected:
    // Releases every geometry the slots hold.
    void ReleaseSlots() { ReleaseGeometrySlots(Slots()); }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

} // namespace DI20
