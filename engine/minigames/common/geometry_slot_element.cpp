// The geometry slots of a game's list elements in their records.
#include "engine/minigames/common/geometry_slot_element.h"

#include "engine/core/record_io.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

void WriteSecondGeometrySlots(CGRecordWriter* second, const GameGeometrySlots& slots, const char16_t* step) {
    // A null writer writes nothing. Otherwise version word 1 comes before the slots.
    if (!second) return;
    second->WriteInt32(1);
    WriteGeometrySlots(*second, slots, step);
}

void ReadSecondGeometrySlots(CGRecordReader* second, const GameGeometrySlots& slots, CGERenderer* renderer,
                             bool build, const char16_t* step) {
    if (!second) return;
    // The version word is read and discarded, so any value is accepted. A null reader leaves the
    // slots untouched.
    second->ReadInt32();
    ReadGeometrySlots(*second, slots, renderer, build, step);
}

} // namespace DI20
