// The second stream of a game's state record: the game's own part runs over a writer (or reader) on
// it after the family's record; without an open second stream nothing is written or read.
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

// True when the part wrote whole (or there is no second stream).
template <class F>
bool WriteStateStream(CGFile* second, const char16_t* method, F&& write) {
    if (!second || !second->IsOpen()) return true;
    CGRecordWriter w(*second, method);
    write(w);
    return w.Ok();
}

// True when the part read whole (or there is no second stream).
template <class F>
bool ReadStateStream(CGFile* second, const char16_t* method, F&& read) {
    if (!second || !second->IsOpen()) return true;
    CGRecordReader r(*second, method);
    read(r);
    return r.Ok();
}

} // namespace DI20
