/*
 * Guards the reads of sound records by checking the bytes left before a count or a string length
 * is trusted. A failed check marks the shared reader failed with the step's name. After that,
 * every helper here answers false or 0 without reading, so a caller can run several reads and test
 * the reader once at the end.
 */
#include "engine/media/sound_records.h"

#include "engine/core/cg_file.h"

namespace DI20 {

bool NeedSoundRecordBytes(CGRecordReader& reader, uint32_t n, const char16_t* step) {
    if (reader.Failed()) return false;
    if (reader.GetBytesLeft() < n) {
        reader.Fail(step);
        return false;
    }
    return true;
}

int32_t ReadSoundRecordCount(CGRecordReader& reader, uint32_t minBytes, const char16_t* step) {
    if (!NeedSoundRecordBytes(reader, 4, step)) return 0;
    const int32_t count = reader.ReadInt32();
    if (reader.Failed()) return 0;
    // The product is taken in 64 bits so a large count times minBytes cannot overflow, and a
    // minBytes of 0 counts as 1. Example: a count of 1000 with minBytes 12 needs 12000 bytes left.
    const uint64_t need = static_cast<uint64_t>(count < 0 ? 0 : count) * (minBytes ? minBytes : 1u);
    if (count < 0 || need > reader.GetBytesLeft()) {
        reader.Fail(step);
        return 0;
    }
    return count;
}

bool ReadSoundRecordString(CGRecordReader& reader, CGString& out, const char16_t* step) {
    CGFile* file = reader.GetFile();
    if (!file || !NeedSoundRecordBytes(reader, 4, step)) {
        out.Empty();
        if (!file) reader.Fail(step);
        return false;
    }
    const int32_t length = reader.ReadInt32();
    if (reader.Failed()) {
        out.Empty();
        return false;
    }
    // Each of the length units takes 2 bytes, so a length of 50 needs 100 bytes left after the
    // length word.
    if (length < 0 || static_cast<uint64_t>(length) * 2u > reader.GetBytesLeft()) {
        out.Empty();
        reader.Fail(step);
        return false;
    }
    // The count passed: let the string read its own record from the start.
    file->Seek(-4, SEEK_ORIGIN_CURRENT);
    return reader.ReadString(out);
}

} // namespace DI20
