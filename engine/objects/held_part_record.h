// The records of a level object that keeps one part with a record of its own (a sprite animation,
// a particle system): the object's fields end with a presence word, and the part's record follows
// when it is set. In a state record the fields go to the main stream, and the part's record is
// split over both streams after the second stream's header (second_stream_header.h).
#pragma once

#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"

namespace DI20 {

// Writes the held part's record with save (false when it fails, which fails w with part as the
// step) unless w failed or nothing is held; w's result.
template <class Save>
bool WriteHeldPart(CGRecordWriter& w, bool held, const char16_t* part, Save&& save) {
    if (w.Ok() && held && !save()) w.Fail(part);
    return w.Ok();
}

// Ends a read after the presence word: drops the held part and, when present, reads the new one
// with load (false when it fails, which fails r with part as the step); r's result.
template <class T, class Load>
bool ReadHeldPart(CGRecordReader& r, bool present, TRefPtr<T>& held, const char16_t* part, Load&& load) {
    if (!r.Ok()) return false;
    held = nullptr;
    if (present && !load()) r.Fail(part);
    return r.Ok();
}

} // namespace DI20
