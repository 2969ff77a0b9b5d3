/*
 * Reads values out of a UTF-16 text under a scanf-like format and writes them through typed target
 * pointers. ScanWideTargets walks the format, matches blanks and literal units directly, and hands
 * each conversion an SField over the text that is bounded by the conversion's width. ReadInteger
 * or ReadFloat consumes units from that field, and the field's advanced pointer becomes the new
 * text position. SignedResult and UnsignedResult fold an integer reading into 32 bits, and
 * StoreInteger or StoreFloat convert the result to whatever type the next target names, taking
 * targets strictly in order.
 */
#include "engine/core/wide_scan.h"

#include "engine/core/ascii_case.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace DI20 {

namespace {

// The length modifier written as a capital L (long double).
constexpr char16_t kUpperL = 0x4C;

// The six units treated as blanks, both in the format and in the text; any other space character
// is an ordinary literal unit.
bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f';
}

// Gives the value of one hex digit in either case, and 99 for any other unit. No base used here
// exceeds 99, so callers test for a digit with "DigitValue(u) < base": for example, '8' gives 8,
// which fails for base 8 and passes for base 10.
int32_t DigitValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return 99;
}

// A field of the text: the units from pos up to width (or the end of the text).
struct SField {
    const char16_t* p;
    int32_t left; // units still allowed
    // Past the allowance this answers 0, so a width limit looks to every reader exactly like the
    // end of the text. For example, width 2 over "1234" makes Peek(2) see 0, and the digits stop
    // at "12".
    char16_t Peek(int32_t i = 0) const { return i < left ? p[i] : u'\0'; }
    void Skip(int32_t n) {
        p += n;
        left -= n;
    }
};

// What an integer conversion read: the magnitude (saturated far beyond 32 bits), the sign and the
// base it was written in.
struct SIntRead {
    uint64_t magnitude = 0;
    bool negative = false;
    // The base actually used once any prefix has chosen it; SignedResult uses it to tell decimal
    // from hex and octal.
    int32_t base = 10;
};

// Reads digits of base; false when there is none.
bool ReadDigits(SField& field, int32_t base, uint64_t& magnitude) {
    int32_t count = 0;
    while (DigitValue(field.Peek()) < base) {
        // Accumulation stops once the magnitude passes 2^40, still far above UINT32_MAX, so later
        // digits are consumed without overflowing 64 bits; the saturated value then clamps like
        // any other too-large number.
        if (magnitude <= (uint64_t{1} << 40))
            magnitude = magnitude * static_cast<uint64_t>(base) + DigitValue(field.Peek());
        field.Skip(1);
        ++count;
    }
    return count > 0;
}

// base 0 chooses from the prefix (%i); base 16 accepts an optional 0x prefix (%x).
bool ReadInteger(SField& field, int32_t base, SIntRead& out) {
    // Only one sign is read before the prefix; a second sign is not a digit, so "--5" reads
    // nothing.
    if (field.Peek() == u'+' || field.Peek() == u'-') {
        out.negative = field.Peek() == u'-';
        field.Skip(1);
    }
    // The 0x prefix counts only when a hex digit follows it, so "0x" alone or "0xg" reads as the
    // single digit 0 and leaves the "x" in the text.
    const bool hexPrefix = field.Peek() == u'0' && (field.Peek(1) == u'x' || field.Peek(1) == u'X') &&
                           DigitValue(field.Peek(2)) < 16;
    if (base == 0) {
        if (hexPrefix) {
            base = 16;
            field.Skip(2);
        } else if (field.Peek() == u'0') {
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && hexPrefix) {
        field.Skip(2);
    }
    out.base = base;
    return ReadDigits(field, base, out.magnitude);
}

// The signed 32-bit result of %d / %i.
int32_t SignedResult(const SIntRead& read) {
    // Decimal input saturates at the int32 limits. For example, "-2147483648" has magnitude 2^31
    // and gives INT32_MIN, and "3000000000" gives INT32_MAX.
    if (read.base == 10) {
        if (read.negative) {
            return read.magnitude >= uint64_t{1} << 31 ? INT32_MIN : -static_cast<int32_t>(read.magnitude);
        }
        return read.magnitude > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX
                                                                 : static_cast<int32_t>(read.magnitude);
    }
    // Hex and octal keep their 32-bit pattern and saturate only above 32 bits; a sign then negates
    // the pattern modulo 2^32. For example, "-0x10" gives 0xFFFFFFF0 (-16), and "0xFFFFFFFF" gives
    // -1.
    const uint32_t pattern = read.magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(read.magnitude);
    return static_cast<int32_t>(read.negative ? 0u - pattern : pattern);
}

// The unsigned 32-bit result of %u / %x.
uint32_t UnsignedResult(const SIntRead& read) {
    // Saturation comes first and the sign then wraps modulo 2^32. For example, "-1" gives
    // 0xFFFFFFFF, and "-5000000000" saturates to 0xFFFFFFFF, whose negation is 1.
    const uint32_t pattern = read.magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(read.magnitude);
    return read.negative ? 0u - pattern : pattern;
}

// Each field unit, folded by FoldAsciiCase, must equal the word's character. The 0 that Peek
// answers past the allowance fails the match, so a width of 2 cannot match "inf". On success only
// length is written; the field does not move.
bool MatchWordNoCase(const SField& field, const char* word, int32_t& length) {
    int32_t i = 0;
    for (; word[i]; ++i) {
        if (FoldAsciiCase(field.Peek(i)) != static_cast<char16_t>(word[i])) return false;
    }
    length = i;
    return true;
}

// Reads a floating-point number; false when none is there.
bool ReadFloat(SField& field, double& out) {
    bool negative = false;
    if (field.Peek() == u'+' || field.Peek() == u'-') {
        negative = field.Peek() == u'-';
        field.Skip(1);
    }
    int32_t wordLength = 0;
    // "infinity" is tried before "inf", so the longer spelling is consumed whole rather than
    // leaving "inity" in the text.
    if (MatchWordNoCase(field, "infinity", wordLength) || MatchWordNoCase(field, "inf", wordLength)) {
        field.Skip(wordLength);
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    // Any sign read above is dropped here; nan always stores a quiet NaN.
    if (MatchWordNoCase(field, "nan", wordLength)) {
        field.Skip(wordLength);
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // The longest prefix of the form digits [. digits] [e [sign] digits], copied as ASCII.
    char text[512];
    // n counts the characters copied into text, i counts the units consumed from the field, and
    // digits counts mantissa digits on both sides of the point.
    int32_t n = 0;
    int32_t digits = 0;
    int32_t i = 0;
    auto take = [&](char16_t unit) {
        // Copying stops one short of the buffer's end so there is room for nothing past it, while
        // i still advances with every unit taken.
        if (n < static_cast<int32_t>(sizeof(text)) - 1) text[n++] = static_cast<char>(unit);
        ++i;
    };
    while (DigitValue(field.Peek(i)) < 10) {
        take(field.Peek(i));
        ++digits;
    }
    if (field.Peek(i) == u'.') {
        take(u'.');
        while (DigitValue(field.Peek(i)) < 10) {
            take(field.Peek(i));
            ++digits;
        }
    }
    // A number needs at least one digit on some side of the point: ".5" and "5." read, while "."
    // alone fails and the scan stops.
    if (digits == 0) return false;
    // The exponent is taken only when a digit follows the e and its optional sign; otherwise "2e"
    // or "2e+" reads as 2 and leaves the e for the next format unit.
    if (field.Peek(i) == u'e' || field.Peek(i) == u'E') {
        int32_t j = i + 1;
        if (field.Peek(j) == u'+' || field.Peek(j) == u'-') ++j;
        if (DigitValue(field.Peek(j)) < 10) {
            while (i < j)
                take(field.Peek(i));
            while (DigitValue(field.Peek(i)) < 10)
                take(field.Peek(i));
        }
    }
    field.Skip(i);
    double value = 0.0;
    const auto result = std::from_chars(text, text + n, value, std::chars_format::general);
    // On result_out_of_range, from_chars leaves value untouched, so the sign of the exponent
    // decides the result: "1e-400" gives 0 and "1e400" gives infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range: a negative exponent underflows to 0, anything else overflows.
        bool tiny = false;
        for (int32_t k = 0; k + 1 < n; ++k) {
            if ((text[k] == 'e' || text[k] == 'E') && text[k + 1] == '-') tiny = true;
        }
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ptr == text) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// Signed results go into an int32 as they are and into a uint32 as their bit pattern; unsigned
// results go the other way round. Float and double targets get the numeric value, so %u of "-1"
// into a double gives 4294967295.
void StoreInteger(const SScanTarget& target, int32_t signedValue, uint32_t unsignedValue, bool isSigned) {
    switch (target.eType) {
        case SCAN_TARGET_INT32:
            *static_cast<int32_t*>(target.pTarget) =
                isSigned ? signedValue : static_cast<int32_t>(unsignedValue);
            break;
        case SCAN_TARGET_UINT32:
            *static_cast<uint32_t*>(target.pTarget) =
                isSigned ? static_cast<uint32_t>(signedValue) : unsignedValue;
            break;
        case SCAN_TARGET_FLOAT:
            *static_cast<float*>(target.pTarget) =
                isSigned ? static_cast<float>(signedValue) : static_cast<float>(unsignedValue);
            break;
        case SCAN_TARGET_DOUBLE:
            *static_cast<double*>(target.pTarget) =
                isSigned ? static_cast<double>(signedValue) : static_cast<double>(unsignedValue);
            break;
    }
}

// NaN gives 0, values at or past the int32 limits saturate, and all others truncate toward zero,
// so -3.7 gives -3.
int32_t ClampToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void StoreFloat(const SScanTarget& target, double value) {
    switch (target.eType) {
        case SCAN_TARGET_INT32:
            *static_cast<int32_t*>(target.pTarget) = ClampToInt32(value);
            break;
        case SCAN_TARGET_UINT32:
            *static_cast<uint32_t*>(target.pTarget) = static_cast<uint32_t>(ClampToInt32(value));
            break;
        case SCAN_TARGET_FLOAT:
            // Values past the float range become infinity of the same sign; values inside the
            // range, and NaN, convert directly.
            if (value > FLT_MAX) {
                *static_cast<float*>(target.pTarget) = std::numeric_limits<float>::infinity();
            } else if (value < -FLT_MAX) {
                *static_cast<float*>(target.pTarget) = -std::numeric_limits<float>::infinity();
            } else {
                *static_cast<float*>(target.pTarget) = static_cast<float>(value);
            }
            break;
        case SCAN_TARGET_DOUBLE:
            *static_cast<double*>(target.pTarget) = value;
            break;
    }
}

} // namespace

// Every early return keeps the running count, so a caller can compare the answer with its number
// of targets to see how far the text matched.
int32_t ScanWideTargets(const char16_t* text, const char16_t* format, const SScanTarget* targets,
                        int32_t count) {
    if (!text || !format) return 0;
    int32_t stored = 0;
    int32_t nextTarget = 0;
    const char16_t* t = text;
    const char16_t* f = format;
    while (*f) {
        // A run of blanks in the format matches any run of blanks in the text, including none, so
        // "a b" matches both "ab" and "a   b".
        if (IsBlank(*f)) {
            while (IsBlank(*f))
                ++f;
            while (IsBlank(*t))
                ++t;
            continue;
        }
        if (*f != u'%') {
            // The end of the text is 0, which equals no format unit, so running out of text stops
            // the scan here.
            if (*t != *f) return stored;
            ++t;
            ++f;
            continue;
        }
        // A conversion: %[*][width][length]type
        const char16_t* spec = f + 1;
        bool suppress = false;
        if (*spec == u'*') {
            suppress = true;
            ++spec;
        }
        int32_t width = 0;
        // Width digits stop accumulating past 100000, so a long width cannot overflow int32; a
        // width of 0, or no width, means no limit.
        while (*spec >= u'0' && *spec <= u'9') {
            if (width < 100000) width = width * 10 + (*spec - u'0');
            ++spec;
        }
        // Any run of length modifiers is skipped, so "hh", "ll" and mixes such as "lh" are all
        // accepted and change nothing.
        while (*spec == u'h' || *spec == u'l' || *spec == kUpperL || *spec == u'j' || *spec == u'z' ||
               *spec == u't')
            ++spec;
        const char16_t type = *spec;
        if (type == 0) return stored;
        f = spec + 1;
        // Blanks in the text are skipped before every conversion, %% included, so a width counts
        // from the first non-blank unit.
        while (IsBlank(*t))
            ++t;
        if (type == u'%') {
            if (*t != u'%') return stored;
            ++t;
            continue;
        }
        int32_t textLeft = 0;
        // The field runs to the end of the text, capped at the width when one is given; width 3
        // over "12345" gives 3.
        while (t[textLeft] && (width == 0 || textLeft < width))
            ++textLeft;
        SField field{t, textLeft};
        const SScanTarget* target = nullptr;
        if (!suppress) {
            // The target is claimed before anything is read, so a conversion with no target left
            // stops the scan without consuming input.
            if (nextTarget >= count || !targets) return stored; // nothing is read without a target
            target = &targets[nextTarget++];
        }
        switch (type) {
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X': {
                SIntRead read;
                // %i gets base 0 so that its prefix chooses; %x and %X read base 16, and %d and %u
                // read base 10.
                const int32_t base = type == u'i' ? 0 : (type == u'x' || type == u'X') ? 16 : 10;
                if (!ReadInteger(field, base, read)) return stored;
                // The text advances only after a successful read; a failed read returns at once,
                // so partial consumption is never kept.
                t = field.p;
                // A null target pointer still uses up its conversion and its slot in targets, but
                // it is not counted as stored.
                if (target && target->pTarget) {
                    const bool isSigned = type == u'd' || type == u'i';
                    StoreInteger(*target, isSigned ? SignedResult(read) : 0,
                                 isSigned ? 0u : UnsignedResult(read), isSigned);
                    ++stored;
                }
                break;
            }
            // All float letters share one decimal reader; the letter does not change how the text
            // is read.
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'e':
            case u'E':
            case u'a':
            case u'A': {
                double value = 0.0;
                if (!ReadFloat(field, value)) return stored;
                t = field.p;
                if (target && target->pTarget) {
                    StoreFloat(*target, value);
                    ++stored;
                }
                break;
            }
            default:
                return stored; // an unknown conversion ends the reading
        }
    }
    return stored;
}

} // namespace DI20
