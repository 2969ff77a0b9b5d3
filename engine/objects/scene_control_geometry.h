// What the button and the skip button share: sending an event list through the owning frame's
// logic VM while the sender is held, and the geometry list of their records (an int32 count, then
// per entry an int32 presence word and, when present, the geometry record). The button and the
// static also share the position they answer: their own moved to the shown geometry's origin.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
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

// One entry of a geometry list: presence word 1 and the geometry record, or 0 for an empty slot.
void WriteGeometryEntry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry);
// The stored entry count of a geometry list (a negative one reads as none); logs when entries go
// beyond the count slots.
int32_t ReadGeometryCount(CGRecordReader& r, int32_t count);
// One entry into slot (null: read and dropped). An absent entry leaves the slot; a geometry that
// cannot be read fails r (records carry no lengths).
void ReadGeometryEntry(CGRecordReader& r, CGERenderer* renderer, int32_t flag,
                       TRefPtr<CGExpSimpleGeometryR>* slot);
// pos plus the point geometry's world matrix puts the origin at (pos alone for a null geometry).
CGVec3 PosAtGeometryOrigin(const CGVec3& pos, CGExpSimpleGeometryR* geometry);
// Extends all by geometry's rectangle under m (any: whether all holds one yet); null adds nothing.
void ExtendByGeometry(CGExpSimpleGeometryR* geometry, const CGMatrix& m, CGRect& all, bool& any);

// Writes count and the slots.
void WriteGeometries(CGRecordWriter& w, CGFile& file, const TRefPtr<CGExpSimpleGeometryR>* slots,
                     int32_t count);
// Reads a geometry list into slots (count of them), built for renderer. Entries beyond count are
// read and dropped with a log line.
void ReadGeometries(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count,
                    CGERenderer* renderer, int32_t flag);
// out = the union of the present slots' rectangles under m; false (out untouched) without any.
bool UnionOfGeometryRects(const TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count, const CGMatrix& m,
                          CGRect& out);

} // namespace scene_control

} // namespace DI20
