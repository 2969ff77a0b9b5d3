/*
 * Expands a printf-style UTF-16 format against a list of tagged arguments and sends every produced
 * unit to a sink. FormatInto walks the format, copies literal runs, parses each conversion into an
 * SSpec and hands it, with the next unused argument, to PutArgument. PutArgument picks the text,
 * code-point, integer or float writer by the argument's own kind, and each writer ends in PutField
 * for padding. The public entry points differ only in the sink: a fixed buffer that truncates, or
 * a string that grows through a staged block and must be flushed at the end.
 */
#include "engine/core/wide_format.h"

#include "engine/core/cg_string.h"
#include "engine/core/utf_convert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace DI20 {

SFormatArg MakeFormatArg(const CGString& text) {
    return MakeFormatArg(text.GetText());
}

// A null pointer becomes a null wide argument, so it prints as "(null)" instead of being
// dereferenced.
SFormatArg MakeFormatArg(const CGString* text) {
    return MakeFormatArg(text ? text->GetText() : static_cast<const char16_t*>(nullptr));
}

namespace {

// The length modifier written as a capital L (long double).
constexpr char16_t kUpperL = 0x4C;

// Where formatted units go.
class CFormatSink {
public:
    virtual ~CFormatSink() = default;
    virtual void Put(const char16_t* units, int32_t n) = 0;
    // Fills one 64-unit block once, then emits it in slices; a pad of 150 goes out as 64, 64 and
    // 22 units.
    void PutRepeat(char16_t unit, int32_t n) {
        char16_t block[64];
        for (char16_t& u : block)
            u = unit;
        while (n > 0) {
            const int32_t part = n < 64 ? n : 64;
            Put(block, part);
            n -= part;
        }
    }
    // Widens each byte on its own as an unsigned value, so only ASCII bodies keep their meaning;
    // callers here pass only signs, prefixes, digits and float words.
    void PutAscii(const char* text, int32_t n) {
        char16_t block[64];
        while (n > 0) {
            const int32_t part = n < 64 ? n : 64;
            for (int32_t i = 0; i < part; ++i)
                block[i] = static_cast<unsigned char>(text[i]);
            Put(block, part);
            text += part;
            n -= part;
        }
    }
};

// A fixed buffer: keeps what fits (capacity - 1 units), never the high half of a cut pair.
class CBufferSink : public CFormatSink {
public:
    // One unit of the capacity is held back for the terminator that Finish writes; a capacity of 4
    // leaves room for 3 units.
    CBufferSink(char16_t* out, int32_t capacity) : m_pOut(out), m_nRoom(capacity > 0 ? capacity - 1 : 0) {}
    void Put(const char16_t* units, int32_t n) override {
        for (int32_t i = 0; i < n && !m_blFull; ++i) {
            const char16_t unit = units[i];
            const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
            // A high surrogate needs room for itself and its low half, so with one slot left it is
            // refused. Once m_blFull is set, later units are dropped too, even if they would fit.
            if (m_nLength >= m_nRoom || (highSurrogate && m_nLength + 1 >= m_nRoom)) {
                m_blFull = true;
                break;
            }
            m_pOut[m_nLength++] = unit;
        }
    }
    // Writes the terminator just after the kept units and returns their count, not the length the
    // full result would have had.
    int32_t Finish() {
        if (m_pOut && m_nRoom >= 0) m_pOut[m_nLength] = 0;
        return m_nLength;
    }

private:
    char16_t* m_pOut;
    int32_t m_nRoom;
    int32_t m_nLength = 0;
    bool m_blFull = false;
};

// Appends to a string through a small staging block (NUL units are dropped: a string ends there).
class CStringSink : public CFormatSink {
public:
    // Units still staged are not appended when the sink is destroyed, so the caller must end with
    // Flush.
    explicit CStringSink(CGString& out) : m_rOut(out) {}
    ~CStringSink() override = default;
    void Put(const char16_t* units, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) {
            // Append takes terminated text, so an embedded NUL would cut the staged block short;
            // dropping it keeps the rest.
            if (units[i] == 0) continue;
            if (m_nUsed == kBlock) Flush();
            m_block[m_nUsed++] = units[i];
        }
    }
    bool Flush() {
        if (m_nUsed == 0) return m_blOk;
        m_block[m_nUsed] = 0;
        // A failed Append makes m_blOk false for good, so one failure anywhere makes the final
        // Flush report false.
        m_blOk = m_rOut.Append(m_block) && m_blOk;
        m_nUsed = 0;
        return m_blOk;
    }

private:
    static constexpr int32_t kBlock = 256;
    CGString& m_rOut;
    // One extra unit holds the terminator that Flush writes after a full block of kBlock units.
    char16_t m_block[kBlock + 1];
    int32_t m_nUsed = 0;
    bool m_blOk = true;
};

struct SSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alt = false;
    int32_t width = 0;
    // -1 means no precision was given; ".", with or without digits, sets it to 0 or more.
    int32_t precision = -1;
    char16_t type = 0;
};

// Width and precision digits are clamped as they are parsed, so a huge number cannot overflow the
// count. Float precision is clamped again to kMaxPrecision to fit the fixed body buffer.
constexpr int32_t kMaxWidth = 4096;
constexpr int32_t kMaxPrecision = 400;

// Pads and writes: sign/prefix, zeros, body; the body's length in units.
void PutField(CFormatSink& sink, const SSpec& spec, const char* prefix, int32_t prefixLength, int32_t zeros,
              const char16_t* wideBody, const char* asciiBody, int32_t bodyLength, bool zeroPad) {
    const int32_t content = prefixLength + zeros + bodyLength;
    // Padding fills up to the width around sign, prefix, zeros and body. For "%06d" with -42,
    // content is 3, pad is 3, and the zeros go after the sign: "-00042".
    const int32_t pad = spec.width > content ? spec.width - content : 0;
    if (!spec.left && !zeroPad) sink.PutRepeat(u' ', pad);
    sink.PutAscii(prefix, prefixLength);
    if (!spec.left && zeroPad) sink.PutRepeat(u'0', pad);
    sink.PutRepeat(u'0', zeros);
    if (wideBody) sink.Put(wideBody, bodyLength);
    if (asciiBody) sink.PutAscii(asciiBody, bodyLength);
    if (spec.left) sink.PutRepeat(u' ', pad);
}

void PutText(CFormatSink& sink, const SSpec& spec, const SFormatArg& arg) {
    const char16_t* text = nullptr;
    std::u16string converted;
    // converted lives until the end of the function, so text stays valid while PutField reads it.
    if (arg.eKind == SFormatArg::KIND_UTF8 && arg.utf8) {
        converted = Utf8ToUtf16(std::string_view(arg.utf8));
        text = converted.c_str();
    } else if (arg.eKind == SFormatArg::KIND_WIDE) {
        text = arg.wide;
    }
    if (!text) text = u"(null)";
    int32_t length = 0;
    // Precision counts UTF-16 units, not characters; it stops at the first NUL or after that many
    // units.
    while (text[length] && (spec.precision < 0 || length < spec.precision))
        ++length;
    PutField(sink, spec, "", 0, 0, text, nullptr, length, false);
}

void PutCodePoint(CFormatSink& sink, const SSpec& spec, uint64_t value) {
    char16_t units[2];
    int32_t n = 1;
    // Supplementary code points become a surrogate pair. For 0x1F600, v is 0xF600, giving 0xD83D
    // then 0xDE00.
    if (value > 0xFFFF && value <= 0x10FFFF) {
        const uint32_t v = static_cast<uint32_t>(value) - 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (v >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        n = 2;
    } else if (value > 0x10FFFF) {
        units[0] = 0xFFFD;
    } else {
        units[0] = static_cast<char16_t>(value);
    }
    PutField(sink, spec, "", 0, 0, units, nullptr, n, false);
}

void PutInteger(CFormatSink& sink, SSpec spec, const SFormatArg& arg) {
    const bool isUnsignedType = spec.type == u'u' || spec.type == u'x' || spec.type == u'X';
    bool negative = false;
    uint64_t magnitude = 0;
    if (isUnsignedType) {
        const uint64_t bits = arg.eKind == SFormatArg::KIND_SIGNED ? static_cast<uint64_t>(arg.i64) : arg.u64;
        // A 4-byte argument keeps only its low 32 bits, so -1 passed as an int prints "ffffffff"
        // under %x, not sixteen f's.
        magnitude = arg.nSize == 8 ? bits : (bits & 0xFFFFFFFFu);
    } else {
        int64_t value;
        if (arg.eKind == SFormatArg::KIND_SIGNED) {
            value = arg.i64;
        } else {
            // A 4-byte unsigned argument is read back as a 32-bit signed value, so 0xFFFFFFFF
            // under %d prints "-1".
            value = arg.nSize == 8
                        ? static_cast<int64_t>(arg.u64)
                        : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(arg.u64)));
        }
        negative = value < 0;
        // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude does not fit in
        // int64_t.
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    }
    char digits[32];
    int32_t digitCount = 0;
    // As in printf, a precision of 0 with a zero value prints no digits at all, only padding.
    if (!(spec.precision == 0 && magnitude == 0)) {
        const int base = (spec.type == u'x' || spec.type == u'X') ? 16 : 10;
        const auto result = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
        digitCount = static_cast<int32_t>(result.ptr - digits);
        if (spec.type == u'X') {
            for (int32_t i = 0; i < digitCount; ++i) {
                if (digits[i] >= 'a' && digits[i] <= 'f')
                    digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
            }
        }
    }
    char prefix[3];
    int32_t prefixLength = 0;
    if (isUnsignedType) {
        // The "0x" prefix is added only for a nonzero value under %x or %X; "#" has no effect on
        // %u.
        if (spec.alt && magnitude != 0 && spec.type != u'u') {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = spec.type == u'X' ? 'X' : 'x';
        }
    } else if (negative) {
        prefix[prefixLength++] = '-';
    } else if (spec.plus) {
        prefix[prefixLength++] = '+';
    } else if (spec.space) {
        prefix[prefixLength++] = ' ';
    }
    const int32_t zeros = spec.precision > digitCount ? spec.precision - digitCount : 0;
    // Any given precision switches off "0" padding for integers, so "%05.3d" with 7 gives "  007".
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    PutField(sink, spec, prefix, prefixLength, zeros, nullptr, digits, digitCount, zeroPad);
}

// Formats a finite non-negative value; answers the length written to text.
int32_t FloatBody(char* text, int32_t capacity, double value, char16_t type, int32_t precision, bool alt) {
    // Setting bit 0x20 folds 'F', 'E' and 'G' to lower case, so one branch serves both cases; case
    // is restored at the end.
    const char lower = static_cast<char>(type | 0x20);
    char* const end = text + capacity;
    int32_t length = 0;
    if (lower == 'f') {
        length = static_cast<int32_t>(
            std::to_chars(text, end, value, std::chars_format::fixed, precision).ptr - text);
        // With "#" and precision 0, fixed output still gets a trailing point: 3 prints "3.".
        if (alt && precision == 0) text[length++] = '.';
    } else if (lower == 'e') {
        length = static_cast<int32_t>(
            std::to_chars(text, end, value, std::chars_format::scientific, precision).ptr - text);
        // For "%#.0e", a point is inserted before the 'e': "3e+00" becomes "3.e+00".
        if (alt && precision == 0) {
            char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<size_t>(length)));
            if (e) {
                std::memmove(e + 1, e, static_cast<size_t>(text + length - e));
                *e = '.';
                ++length;
            }
        }
    } else {
        // %g treats a precision of 0 as 1 significant digit.
        const int32_t p = precision == 0 ? 1 : precision;
        // The exponent the value has once rounded to p significant digits.
        char probe[kMaxPrecision + 32];
        const auto probed =
            std::to_chars(probe, probe + sizeof(probe), value, std::chars_format::scientific, p - 1);
        const char* e =
            static_cast<const char*>(std::memchr(probe, 'e', static_cast<size_t>(probed.ptr - probe)));
        int32_t exponent = 0;
        // from_chars does not accept a leading '+', so it is skipped; a '-' is parsed with the
        // digits. "1.23457e+06" gives 6.
        if (e) std::from_chars(e + (e[1] == '+' ? 2 : 1), probed.ptr, exponent);
        bool scientific;
        // Fixed form is used when -4 <= exponent < p. For 0.0001234 with p = 6, the exponent is
        // -4, so fixed with 9 decimals gives "0.000123400", trimmed below to "0.0001234". For
        // 1234567 the exponent 6 is not below 6, so it prints "1.23457e+06".
        if (p > exponent && exponent >= -4) {
            length = static_cast<int32_t>(
                std::to_chars(text, end, value, std::chars_format::fixed, p - 1 - exponent).ptr - text);
            scientific = false;
        } else {
            length = static_cast<int32_t>(
                std::to_chars(text, end, value, std::chars_format::scientific, p - 1).ptr - text);
            scientific = true;
        }
        char* mantissaEnd = text + length;
        if (scientific) mantissaEnd = static_cast<char*>(std::memchr(text, 'e', static_cast<size_t>(length)));
        const bool hasPoint = std::memchr(text, '.', static_cast<size_t>(mantissaEnd - text)) != nullptr;
        // Without "#", trailing zeros of the mantissa are removed, and then a bare point. The
        // exponent part is shifted left to close the gap: "1.50000e+10" becomes "1.5e+10".
        if (!alt && hasPoint) {
            char* cut = mantissaEnd;
            // hasPoint guarantees a '.' before the zeros, so this scan stops inside the mantissa.
            while (cut[-1] == '0')
                --cut;
            if (cut[-1] == '.') --cut;
            const int32_t removed = static_cast<int32_t>(mantissaEnd - cut);
            std::memmove(cut, mantissaEnd, static_cast<size_t>(text + length - mantissaEnd));
            length -= removed;
        } else if (alt && !hasPoint) {
            std::memmove(mantissaEnd + 1, mantissaEnd, static_cast<size_t>(text + length - mantissaEnd));
            *mantissaEnd = '.';
            ++length;
        }
    }
    if (type == u'F' || type == u'E' || type == u'G') {
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] == 'e') text[i] = 'E';
        }
    }
    return length;
}

void PutFloat(CFormatSink& sink, const SSpec& spec, double value) {
    // signbit gives "-0" for negative zero; a NaN never gets '-', though "+" or " " still apply.
    const bool negative = std::signbit(value) && !std::isnan(value);
    char prefix[2];
    int32_t prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (spec.plus) {
        prefix[prefixLength++] = '+';
    } else if (spec.space) {
        prefix[prefixLength++] = ' ';
    }
    const bool upper = spec.type == u'F' || spec.type == u'E' || spec.type == u'G';
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        PutField(sink, spec, prefix, prefixLength, 0, nullptr, word, 3, false);
        return;
    }
    const int32_t precision =
        spec.precision < 0 ? 6 : (spec.precision > kMaxPrecision ? kMaxPrecision : spec.precision);
    // Enough for fixed output of the largest double (309 integer digits), a point, and up to
    // kMaxPrecision decimals.
    char body[kMaxPrecision + 360];
    const int32_t length =
        FloatBody(body, static_cast<int32_t>(sizeof(body)), std::fabs(value), spec.type, precision, spec.alt);
    // Unlike integers, a float keeps "0" padding even when a precision is given; inf and nan above
    // are never zero-padded.
    PutField(sink, spec, prefix, prefixLength, 0, nullptr, body, length, spec.zero && !spec.left);
}

bool IsIntegerType(char16_t type) {
    return type == u'd' || type == u'i' || type == u'u' || type == u'x' || type == u'X';
}

bool IsFloatType(char16_t type) {
    return type == u'f' || type == u'F' || type == u'e' || type == u'E' || type == u'g' || type == u'G';
}

void PutArgument(CFormatSink& sink, SSpec spec, const SFormatArg& arg) {
    // Any kind that is neither text nor integer is treated as a float below.
    const bool textArg = arg.eKind == SFormatArg::KIND_WIDE || arg.eKind == SFormatArg::KIND_UTF8;
    const bool intArg = arg.eKind == SFormatArg::KIND_SIGNED || arg.eKind == SFormatArg::KIND_UNSIGNED;
    if (textArg) {
        // Under any conversion other than %s, a string prints whole, since the precision would
        // mean something else.
        if (spec.type != u's') spec.precision = -1;
        PutText(sink, spec, arg);
        return;
    }
    if (intArg) {
        // %c takes only integer arguments; a string under %c prints as text, a float as %g.
        if (spec.type == u'c') {
            const uint64_t value =
                arg.eKind == SFormatArg::KIND_SIGNED ? static_cast<uint64_t>(arg.i64) : arg.u64;
            PutCodePoint(sink, spec, value);
            return;
        }
        // An integer under a float conversion prints as %d or %u by its own signedness, with its
        // precision dropped.
        if (!IsIntegerType(spec.type)) {
            spec.type = arg.eKind == SFormatArg::KIND_SIGNED ? u'd' : u'u';
            spec.precision = -1;
        }
        PutInteger(sink, spec, arg);
        return;
    }
    if (!IsFloatType(spec.type)) {
        spec.type = u'g';
        spec.precision = -1;
    }
    PutFloat(sink, spec, arg.f64);
}

void FormatInto(CFormatSink& sink, const char16_t* format, const SFormatArg* args, int32_t count) {
    int32_t nextArg = 0;
    const char16_t* p = format;
    while (*p) {
        const char16_t* literal = p;
        while (*p && *p != u'%')
            ++p;
        // Literal text is copied in runs up to the next '%' rather than unit by unit.
        if (p > literal) sink.Put(literal, static_cast<int32_t>(p - literal));
        if (!*p) break;
        const char16_t* start = p++;
        if (*p == u'%') {
            sink.Put(u"%", 1);
            ++p;
            continue;
        }
        SSpec spec;
        for (;; ++p) {
            if (*p == u'-') {
                spec.left = true;
            } else if (*p == u'+') {
                spec.plus = true;
            } else if (*p == u' ') {
                spec.space = true;
            } else if (*p == u'0') {
                spec.zero = true;
            } else if (*p == u'#') {
                spec.alt = true;
            } else {
                break;
            }
        }
        // Width comes only from digits in the format; a '*' is not a flag, so it ends parsing and
        // is written back unchanged as an unknown conversion.
        while (*p >= u'0' && *p <= u'9') {
            spec.width = spec.width * 10 + (*p++ - u'0');
            if (spec.width > kMaxWidth) spec.width = kMaxWidth;
        }
        if (*p == u'.') {
            ++p;
            spec.precision = 0;
            while (*p >= u'0' && *p <= u'9') {
                spec.precision = spec.precision * 10 + (*p++ - u'0');
                if (spec.precision > kMaxWidth) spec.precision = kMaxWidth;
            }
        }
        for (;;) {
            // Length modifiers are skipped in any number and order, since each argument carries
            // its own size.
            if (*p == u'h' || *p == u'l' || *p == kUpperL || *p == u'j' || *p == u'z' || *p == u't') {
                ++p;
            } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
                p += 3;
            } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
                p += 3;
            } else {
                break;
            }
        }
        spec.type = *p;
        const bool known =
            spec.type == u's' || spec.type == u'c' || IsIntegerType(spec.type) || IsFloatType(spec.type);
        if (!known) {
            // Written as it stands, the unknown unit included; a "%" at the end likewise.
            if (*p) ++p;
            sink.Put(start, static_cast<int32_t>(p - start));
            continue;
        }
        ++p;
        // The whole conversion text, flags and width included, is written back: "%-5d" with no
        // argument left stays "%-5d".
        if (nextArg >= count || !args) {
            sink.Put(start, static_cast<int32_t>(p - start));
            continue;
        }
        // Arguments are used strictly in order, and only by known conversions that have one
        // available.
        PutArgument(sink, spec, args[nextArg++]);
    }
}

} // namespace

int32_t FormatWideArgs(char16_t* out, int32_t capacity, const char16_t* format, const SFormatArg* args,
                       int32_t count) {
    // With no usable buffer nothing is written, not even a terminator.
    if (!out || capacity <= 0) return 0;
    CBufferSink sink(out, capacity);
    // A null format still ends with Finish, which writes the terminator and returns 0.
    if (format) FormatInto(sink, format, args, count);
    return sink.Finish();
}

bool AppendFormatArgs(CGString& out, const char16_t* format, const SFormatArg* args, int32_t count) {
    if (!format) return false;
    CStringSink sink(out);
    FormatInto(sink, format, args, count);
    // The last partial block is appended only here, and the result also reports any earlier Append
    // failure.
    return sink.Flush();
}

} // namespace DI20
