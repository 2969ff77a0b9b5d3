// ScanWide: the engine's small scanf-style reader over UTF-16 text (a variadic template, never C
// varargs).
//
// Format: a blank (space, tab, CR, LF, VT, FF) matches any run of blanks in the text, none
// included; other literal units must match exactly; conversions:
//   %d  optional blanks, sign, decimal digits
//   %i  the same, with 0x / 0X hexadecimal and a leading 0 octal
//   %u  as %d, a negative value wraps modulo 2^32
//   %x  optional sign, optional 0x prefix, hexadecimal digits (also %X)
//   %f %g %e (also F G E): optional blanks, sign, digits with an optional point and exponent,
//       "inf" and "nan"
//   %%  a literal "%" after optional blanks
// An optional "*" after the "%" reads without storing; an optional width limits the units read;
// the length modifiers h, hh, l, ll, L, j, z, t are accepted and ignored.
//
// Integer overflow: decimal values beyond the int32 range give INT32_MAX or INT32_MIN (as
// CGString::ToInt); hexadecimal and octal values of up to 32 bits are taken as their 32-bit pattern
// ("0xFFFFFFFF" reads as -1), larger ones give the largest pattern 0xFFFFFFFF; %u and %x saturate at
// 0xFFFFFFFF. Float values beyond the float range give +-infinity in a float target.
//
// Targets are int32_t*, uint32_t*, float* or double*; a value is converted to its target's type.
// Reading stops at the first mismatch, at the end of the text, or at a conversion with no target
// left (no target is ever touched that was not passed). The answer is the count of targets stored.
#pragma once

#include <cstdint>

namespace DI20 {

enum EScanTargetType : int32_t {
    SCAN_TARGET_INT32 = 0,
    SCAN_TARGET_UINT32 = 1,
    SCAN_TARGET_FLOAT = 2,
    SCAN_TARGET_DOUBLE = 3,
};

struct SScanTarget {
    EScanTargetType eType;
    void* pTarget;
};

// The untyped core: count targets. A null text or format answers 0.
int32_t ScanWideTargets(const char16_t* text, const char16_t* format, const SScanTarget* targets,
                        int32_t count);

inline SScanTarget MakeScanTarget(int32_t* p) {
    return {SCAN_TARGET_INT32, p};
}
inline SScanTarget MakeScanTarget(uint32_t* p) {
    return {SCAN_TARGET_UINT32, p};
}
inline SScanTarget MakeScanTarget(float* p) {
    return {SCAN_TARGET_FLOAT, p};
}
inline SScanTarget MakeScanTarget(double* p) {
    return {SCAN_TARGET_DOUBLE, p};
}

template <class... Targets>
int32_t ScanWide(const char16_t* text, const char16_t* format, Targets*... targets) {
    if constexpr (sizeof...(Targets) == 0) {
        return ScanWideTargets(text, format, nullptr, 0);
    } else {
        const SScanTarget list[] = {MakeScanTarget(targets)...};
        return ScanWideTargets(text, format, list, static_cast<int32_t>(sizeof...(Targets)));
    }
}

} // namespace DI20
