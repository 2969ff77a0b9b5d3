// The guard of recursive record reads: while a scope lives it adds one to the depth counter it was
// given, so a record that holds records of its own kind can refuse nesting beyond a bound instead
// of recursing without end. Counters belong to the reader (main thread only).
#pragma once

#include <cstdint>

namespace DI20 {

class CNestingScope {
public:
    CNestingScope(int32_t& nDepth, int32_t nMaxDepth) : m_nDepth(nDepth), m_blTooDeep(++nDepth > nMaxDepth) {}
    ~CNestingScope() { --m_nDepth; }
    CNestingScope(const CNestingScope&) = delete;
    CNestingScope& operator=(const CNestingScope&) = delete;

    // This scope went beyond the bound.
    bool TooDeep() const { return m_blTooDeep; }

private:
    int32_t& m_nDepth;
    bool m_blTooDeep;
};

} // namespace DI20
