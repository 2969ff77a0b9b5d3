#include "engine/objects/second_stream_header.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

CGFile* WriteSecondHeader(CGRecordWriter& w, CGFile* second, const char16_t* method,
                          std::initializer_list<int32_t> words) {
    CGFile* data = second && second->IsOpen() ? second : nullptr;
    if (w.Ok() && data) {
        CGRecordWriter s(*data, method);
        for (const int32_t word : words)
            s.WriteInt32(word);
        if (!s.Ok()) w.Fail(u"second stream");
    }
    return data;
}

namespace {

// Opens a reader at the object's place in the second stream when r is sound and the stream is open,
// lets read take the header words, then fails r when the header did not read.
template <class ReadWords>
CGFile* ReadSecondHeader(CGRecordReader& r, CGFile* second, const char16_t* method, ReadWords read) {
    CGFile* data = second && second->IsOpen() ? second : nullptr;
    if (r.Ok() && data) {
        CGRecordReader s(*data, method);
        read(s);
        if (!s.Ok()) r.Fail(u"second stream");
    }
    return data;
}

} // namespace

CGFile* SkipSecondHeader(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t count) {
    return ReadSecondHeader(r, second, method, [count](CGRecordReader& s) {
        for (int32_t i = 0; i < count; ++i)
            s.ReadInt32();
    });
}

CGFile* ReadSecondVersion(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t newest) {
    return ReadSecondHeader(r, second, method, [newest](CGRecordReader& s) { s.ReadVersion(newest); });
}

} // namespace DI20
