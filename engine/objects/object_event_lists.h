// Event lists held by template objects (replace and appear-effect objects): the record form (an
// int32 count, then per event an int32 presence word and, when non-zero, the event record with its
// type id first) and cloning.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGRecordReader;
class CGRecordWriter;

namespace object_event_lists {

// Writes the count and every event with a presence word of 1; a failed event record fails w.
void Write(CGRecordWriter& w, CGFile& file, const TRefArray<CGEvent>& events);
// Reads a list and appends its events. An entry whose presence word is 0 is skipped. An event
// record that cannot be read fails r: records carry no length, so nothing after it can be read.
void Read(CGRecordReader& r, CGFile& file, TRefArray<CGEvent>& events);

} // namespace object_event_lists

} // namespace DI20
