// The bytes a video clip decodes from. A clip created from a source owns it from then on and
// deletes it when the clip is destroyed; a refused creation leaves it with the caller.
#pragma once

#include <cstdint>
#include <string>

class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;

    // Copies up to n bytes from the read position into dst and advances the position. Answers the
    // number of bytes copied, 0 at the end.
    virtual int read(void* dst, int n) = 0;
    // A short description of the source for log lines.
    virtual std::string repr() = 0;
    // Moves the read position. A source may refuse a position at or beyond its size (nothing
    // changes then); the kit only asks for positions of bytes it has seen.
    virtual void seek(uint64_t pos) = 0;
    virtual uint64_t size() = 0;
    virtual uint64_t tell() = 0;
};
