// Counts one level of nested record reading for the life of the scope (the readers bound how deep
// records may nest).
#pragma once

#include <cstdint>

namespace DI20 {

class CGUINestingScope {
public:
    explicit CGUINestingScope(int32_t& depth) : m_rDepth(depth) { ++m_rDepth; }
    ~CGUINestingScope() { --m_rDepth; }
    CGUINestingScope(const CGUINestingScope&) = delete;
    CGUINestingScope& operator=(const CGUINestingScope&) = delete;

private:
    int32_t& m_rDepth;
};

} // namespace DI20
