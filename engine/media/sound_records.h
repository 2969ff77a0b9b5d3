// Reading helpers shared by the sound records: field-named checks of counts and string lengths
// against the bytes left, so a damaged record is refused before anything is allocated and the log
// line says which field was wrong.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/record_io.h"

#include <cstdint>

namespace DI20 {

// Fails the reader with step when fewer than n bytes are left.
bool NeedSoundRecordBytes(CGRecordReader& reader, uint32_t n, const char16_t* step);

// Reads an int32 count of elements of at least minBytes each. A negative count, or one whose
// elements cannot fit in the bytes left, fails the reader with step; answers the count, 0 on
// failure.
int32_t ReadSoundRecordCount(CGRecordReader& reader, uint32_t minBytes, const char16_t* step);

// Reads a string record into out (a file reader only). A negative length, or one longer than the
// bytes left, fails the reader with step before anything is allocated; out is emptied on failure.
bool ReadSoundRecordString(CGRecordReader& reader, CGString& out, const char16_t* step);

} // namespace DI20
