// FormatWide: the engine's printf-style formatter over UTF-16 (a variadic template, never C
// varargs). Log lines and every later text built from a format go through it.
//
// Conversions: %s (const char16_t*, CGString or CGString*, UTF-8 const char*; null prints
// "(null)"), %c (a code unit or code point), %d %i (signed), %u (unsigned), %x %X (hexadecimal),
// %f, %e %E, %g %G (numbers in the "C" form: "." as the decimal point, "1e+06", "inf", "nan"), %%.
// Flags "-" (left-justify), "+" (sign always), " " (blank for a positive sign), "0" (pad with zeros
// after the sign) and "#" (0x prefix; point and trailing zeros kept); a decimal width and ".precision"
// (for %s the most units of text, for integers the fewest digits). The length modifiers h, hh, l,
// ll, L, j, z, t and I64 are accepted and ignored: arguments carry their own size.
//
// Arguments are taken by their type, so nothing is ever read that was not passed:
// - a conversion with no argument left is written as it stands ("%d" stays "%d");
// - an argument of another kind than its conversion prints in its own form (a string under %d
//   prints as the string, a number under %s as the number: integers as %d or %u, floats as %g);
// - an unknown conversion, or a "%" at the end, is written as it stands and takes no argument.
// A text that holds "%" can therefore be given as the format and, without arguments, prints as it
// is, unless a "%" in it happens to form a conversion such as "%d" that takes an argument.
#pragma once

#include <cstdint>
#include <type_traits>

namespace DI20 {

class CGString;

// One argument, tagged by kind.
struct SFormatArg {
    enum EKind : uint8_t {
        KIND_SIGNED,   // i64
        KIND_UNSIGNED, // u64
        KIND_FLOAT,    // f64
        KIND_WIDE,     // wide (null prints "(null)")
        KIND_UTF8,     // utf8 (null prints "(null)")
    };
    EKind eKind;
    uint8_t nSize; // bytes of an integer argument (4 or 8): how %x and %u show a negative value
    union {
        int64_t i64;
        uint64_t u64;
        double f64;
        const char16_t* wide;
        const char* utf8;
    };
};

inline SFormatArg MakeFormatArg(const char16_t* text) {
    SFormatArg a{SFormatArg::KIND_WIDE, 0, {}};
    a.wide = text;
    return a;
}
inline SFormatArg MakeFormatArg(const char* text) {
    SFormatArg a{SFormatArg::KIND_UTF8, 0, {}};
    a.utf8 = text;
    return a;
}
// Other pointers have no form: passing one does not compile (rather than printing as a boolean).
template <class T>
SFormatArg MakeFormatArg(const T* pointer) = delete;
inline SFormatArg MakeFormatArg(std::nullptr_t) {
    return MakeFormatArg(static_cast<const char16_t*>(nullptr));
}
SFormatArg MakeFormatArg(const CGString& text);
SFormatArg MakeFormatArg(const CGString* text);
inline SFormatArg MakeFormatArg(double value) {
    SFormatArg a{SFormatArg::KIND_FLOAT, 8, {}};
    a.f64 = value;
    return a;
}
inline SFormatArg MakeFormatArg(float value) {
    return MakeFormatArg(static_cast<double>(value));
}
inline SFormatArg MakeFormatArg(bool value) {
    SFormatArg a{SFormatArg::KIND_SIGNED, 4, {}};
    a.i64 = value ? 1 : 0;
    return a;
}
// Integers (char16_t and char32_t included, for %c) and enumerations.
template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) SFormatArg MakeFormatArg(T value) {
    using U =
        typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    SFormatArg a{std::is_signed_v<U> ? SFormatArg::KIND_SIGNED : SFormatArg::KIND_UNSIGNED,
                 static_cast<uint8_t>(sizeof(U) > 4 ? 8 : 4),
                 {}};
    if constexpr (std::is_signed_v<U>) {
        a.i64 = static_cast<int64_t>(static_cast<U>(value));
    } else {
        a.u64 = static_cast<uint64_t>(static_cast<U>(value));
    }
    return a;
}

// The untyped cores. FormatWideArgs writes at most capacity - 1 units and a terminator into out
// (never cutting a surrogate pair) and answers the units written; 0 (out[0] = 0 when capacity > 0)
// for a null format. AppendFormatArgs appends the whole result to a string; false when memory ran
// out or the format is null.
int32_t FormatWideArgs(char16_t* out, int32_t capacity, const char16_t* format, const SFormatArg* args,
                       int32_t count);
bool AppendFormatArgs(CGString& out, const char16_t* format, const SFormatArg* args, int32_t count);

template <class... Args>
int32_t FormatWide(char16_t* out, int32_t capacity, const char16_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatWideArgs(out, capacity, format, nullptr, 0);
    } else {
        const SFormatArg list[] = {MakeFormatArg(args)...};
        return FormatWideArgs(out, capacity, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
}

// Appends the formatted text to out.
template <class... Args>
bool AppendFormat(CGString& out, const char16_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return AppendFormatArgs(out, format, nullptr, 0);
    } else {
        const SFormatArg list[] = {MakeFormatArg(args)...};
        return AppendFormatArgs(out, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
}

} // namespace DI20
