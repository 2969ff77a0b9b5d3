// What the button and the skip button share: sending an event list through the owning frame's
// logic VM while the sender is held, and the geometry list of their records (an int32 count, then
// per entry an int32 presence word and, when present, the geometry record).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;
class CGLevelObject;
class CGRecordReader;
class CGRecordWriter;

namespace scene_control {

// Sends every event of list, as stored, through the VM of sender's frame with that frame. The
// events are sent from a held copy of the list while sender and its frame are held, so an event
// may remove sender or change the list. False without a frame or VM.
bool SendEventList(CGLevelObject* sender, const TRefArray<CGEvent>& list);

// Writes count and the slots (presence word 1 for a present geometry, 0 for an empty slot).
void WriteGeometries(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* const* slots, int32_t count);
// Reads a geometry list into slots (count of them), built for renderer. A negative count reads as
// none; entries beyond count are read and dropped with a log line; a geometry that cannot be read
// fails r (records carry no lengths).
void ReadGeometries(CGRecordReader& r, CGExpSimpleGeometryR** slots, int32_t count, CGERenderer* renderer,
                    int32_t flag);

// Extends all's left/top minimum and right/bottom maximum to take in rc (the depth stays).
void ExtendRect(CGRect& all, const CGRect& rc);
// out = the union of the present slots' rectangles under m; false (out untouched) without any.
bool UnionOfGeometryRects(CGExpSimpleGeometryR* const* slots, int32_t count, const CGMatrix& m, CGRect& out);

} // namespace scene_control

} // namespace DI20
