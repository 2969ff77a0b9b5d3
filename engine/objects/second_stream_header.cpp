/*
 * Writes, skips and checks the fixed headers that objects put in the second stream of a state
 * record. Each helper goes through WriteSecondStream or ReadSecondStream, so it acts only when the
 * record is sound and the stream is open. It answers the open stream, so the caller can go on
 * after the header.
 */
#include "engine/objects/second_stream_header.h"

#include "engine/core/cg_file.h"

namespace DI20 {

// A null stream and a closed stream both give null, and the other helpers then leave the second
// stream alone.
CGFile* OpenSecondStream(CGFile* second) {
    return second && second->IsOpen() ? second : nullptr;
}

CGFile* WriteSecondHeader(CGRecordWriter& w, CGFile* second, const char16_t* method,
                          std::initializer_list<int32_t> words) {
    // The words are captured by value and written in the order given, so {5, 2} writes 5 and then
    // 2.
    return WriteSecondStream(w, second, method, [words](CGRecordWriter& s, CGFile&) {
        for (const int32_t word : words)
            s.WriteInt32(word);
    });
}

// The words are read and discarded. The count must match what the writer wrote, e.g. 1 for a
// header written as {1}.
CGFile* SkipSecondHeader(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t count) {
    return ReadSecondStream(r, second, method, [count](CGRecordReader& s) {
        for (int32_t i = 0; i < count; ++i)
            s.ReadInt32();
    });
}

// Only the version word is read. The version it returns is dropped, so the check is the only
// effect.
CGFile* ReadSecondVersion(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t newest) {
    return ReadSecondStream(r, second, method, [newest](CGRecordReader& s) { s.ReadVersion(newest); });
}

} // namespace DI20
