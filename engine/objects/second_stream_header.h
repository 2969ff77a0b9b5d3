// The header that opens an object's part of the second stream of a state record: a few int32 words,
// the object's state version first. Only the objects whose state puts more in the second stream
// (geometries, split parts) write more after it.
#pragma once

#include "engine/core/record_io.h"

#include <cstdint>
#include <initializer_list>

namespace DI20 {

class CGFile;

// The second stream when it is given and open, else null.
CGFile* OpenSecondStream(CGFile* second);

// Opens a writer at the object's place in the second stream when w is sound and the stream is open,
// lets write(s, stream) write the object's part there, then fails w with the step "second stream"
// when that part did not write; answers the stream when it is open, else null.
template <class Write>
CGFile* WriteSecondStream(CGRecordWriter& w, CGFile* second, const char16_t* method, Write&& write) {
    CGFile* data = OpenSecondStream(second);
    if (w.Ok() && data) {
        CGRecordWriter s(*data, method);
        write(s, *data);
        if (!s.Ok()) w.Fail(u"second stream");
    }
    return data;
}

// The same for reading: read(s) takes the object's part, and r fails when that part did not read.
template <class Read>
CGFile* ReadSecondStream(CGRecordReader& r, CGFile* second, const char16_t* method, Read&& read) {
    CGFile* data = OpenSecondStream(second);
    if (r.Ok() && data) {
        CGRecordReader s(*data, method);
        read(s);
        if (!s.Ok()) r.Fail(u"second stream");
    }
    return data;
}

// Writes the words at the object's place in the second stream when w is sound and the stream is
// open (a failed write fails w with the step "second stream"); answers the stream when it is open,
// else null.
CGFile* WriteSecondHeader(CGRecordWriter& w, CGFile* second, const char16_t* method,
                          std::initializer_list<int32_t> words);
// Reads past count header words when r is sound and the stream is open (a failed read fails r with
// the step "second stream"); answers the stream when it is open, else null.
CGFile* SkipSecondHeader(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t count);
// The same for a header of the state version alone, checked: a version above newest fails r with the
// step "second stream".
CGFile* ReadSecondVersion(CGRecordReader& r, CGFile* second, const char16_t* method, int32_t newest);

} // namespace DI20
