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

CGFile* SkipSecondHeader(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t count) {
    CGFile* data = second && second->IsOpen() ? second : nullptr;
    if (r.Ok() && data) {
        CGRecordReader s(*data, method);
        for (int32_t i = 0; i < count; ++i)
            s.ReadInt32();
        if (!s.Ok()) r.Fail(u"second stream");
    }
    return data;
}

} // namespace DI20
