// Counted lists of int32 values in the games' records: the count, then each value.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

void WriteInt32List(CGRecordWriter& w, const TValueArray<int32_t>& values);
// Appends the values WriteInt32List wrote (the count checked against what is left to read).
void ReadInt32List(CGRecordReader& r, TValueArray<int32_t>& values);

} // namespace DI20
