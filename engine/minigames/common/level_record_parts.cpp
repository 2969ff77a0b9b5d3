// The record parts a level record and a state record write differently.
#include "engine/minigames/common/level_record_parts.h"

#include "engine/core/record_io.h"

namespace DI20 {

void WriteRecordFlag(CGRecordWriter& w, bool state, bool value) {
    // A level flag takes four bytes and a state flag one byte, so the reader must be given the
    // same state as the writer.
    if (state)
        w.WriteBool8(value);
    else
        w.WriteBool32(value);
}

bool ReadRecordFlag(CGRecordReader& r, bool state) {
    return state ? r.ReadBool8() : r.ReadBool32();
}

void WriteLevelGeometries(CGRecordWriter& w, bool state, const GameGeometrySlots& slots,
                          const char16_t* step) {
    // A state record writes nothing here, keeping its geometries out of the main stream.
    if (!state) WriteGeometrySlots(w, slots, step);
}

void ReadLevelGeometries(CGRecordReader& r, bool state, const GameGeometrySlots& slots, CGERenderer* renderer,
                         bool build, const char16_t* step) {
    if (!state) ReadGeometrySlots(r, slots, renderer, build, step);
}

void WriteLevelParticles(CGRecordWriter& w, bool state, const GameParticleSlots& slots) {
    // Each slot is written in order under the step "particle system", and only in a level record.
    if (state) return;
    for (TRefPtr<CParticleSystem>* slot : slots)
        WriteGameParticles(w, *slot, u"particle system");
}

void ReadLevelParticles(CGRecordReader& r, bool state, const GameParticleSlots& slots, CGERenderer* renderer,
                        bool build) {
    if (state) return;
    // Reading stops once the reader has failed, so the later slots are left as they were rather
    // than read from misaligned bytes.
    for (TRefPtr<CParticleSystem>* slot : slots)
        if (r.Ok()) ReadGameParticles(r, slot, renderer, build, u"particle system");
}

} // namespace DI20
