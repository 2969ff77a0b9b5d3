// An optional event array inside an object's record: an int32 presence word (written as 1) and,
// when present, the array's record.
#pragma once

#include "engine/core/ref_counter.h"

namespace DI20 {

class CGEventArray;
class CGFile;
class CGRecordReader;
class CGRecordWriter;

void WriteEventArrayRecord(CGRecordWriter& w, CGFile& file, CGEventArray* events);
// A present array is read into events (created when missing, emptied first); a bad one fails r.
void ReadEventArrayRecord(CGRecordReader& r, CGFile& file, TRefPtr<CGEventArray>& events);
// Empties and releases the array held in the slot.
void DropEventArray(TRefPtr<CGEventArray>& events);

} // namespace DI20
