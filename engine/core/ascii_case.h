// ASCII case folding, the one way the engine compares names without regard to case: A-Z fold to
// a-z; every other unit (letters beyond ASCII included) compares as it stands.
#pragma once

#include <cstdint>

namespace DI20 {

constexpr char16_t FoldAsciiCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The difference of the first folded units that differ in two null-terminated texts (0 when the
// texts are equal after folding). Both must be non-null.
inline int32_t CompareAsciiNoCase(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        const int32_t fa = FoldAsciiCase(*a);
        const int32_t fb = FoldAsciiCase(*b);
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
}

// Equal after folding; false when either side is null.
inline bool EqualsAsciiNoCase(const char16_t* a, const char16_t* b) {
    return a != nullptr && b != nullptr && CompareAsciiNoCase(a, b) == 0;
}

} // namespace DI20
