/*
 * Converts between UTF-8 and UTF-16 without library help. DecodeOne reads one code point, checking
 * each continuation byte against a range that the lead byte can narrow. Utf8ToUtf16 splits results
 * above U+FFFF into surrogate pairs and keeps counting units past the destination's capacity, so
 * the string overload calls it twice: once to size the result and once to fill it. Utf16ToUtf8
 * joins valid surrogate pairs and writes each code point as one to four bytes.
 */
#include "engine/core/utf_convert.h"

#include <cstdint>

namespace DI20 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at src[i]; answers the code point (U+FFFD for a bad subsequence) and
// advances i past what it consumed (at least one byte).
char32_t DecodeOne(const unsigned char* src, size_t len, size_t& i) {
    // The caller's loop keeps i below len, so reading the lead byte stays in bounds.
    const unsigned char b0 = src[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    char32_t cp;
    // Leads 0x80..0xC1 (continuation bytes and overlong two-byte leads) and 0xF5..0xFF fall to the
    // last branch and give one U+FFFD for that single byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0; // no overlong forms
        if (b0 == 0xED) hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        ++i;
        return kReplacement;
    }
    ++i;
    for (size_t k = 0; k < need; ++k) {
        // A sequence cut off by the end of input gives one U+FFFD for all it consumed; for
        // example, E2 82 at the very end becomes a single U+FFFD.
        if (i >= len) return kReplacement;
        const unsigned char b = src[i];
        if (b < lo || b > hi) return kReplacement; // the bad byte starts the next character
        cp = (cp << 6) | (b & 0x3F);
        ++i;
        // Only the second byte has a narrowed range; every later continuation byte takes the full
        // 0x80..0xBF.
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

} // namespace

size_t Utf8ToUtf16(const char* src, size_t len, char16_t* dst, size_t dstCapacity) {
    if (!src) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    size_t units = 0;
    // Units past dstCapacity are counted but not written, so the answer is the full need even when
    // dst is null or short.
    auto put = [&](char16_t u) {
        if (dst && units < dstCapacity) dst[units] = u;
        ++units;
    };
    size_t i = 0;
    while (i < len) {
        const char32_t cp = DecodeOne(bytes, len, i);
        if (cp >= 0x10000) {
            // Example: U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low
            // unit of 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = cp - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return units;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    // The first pass only counts units; the second fills a string of exactly that size.
    std::u16string out(Utf8ToUtf16(text.data(), text.size(), nullptr, 0), u'\0');
    Utf8ToUtf16(text.data(), text.size(), out.data(), out.size());
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Each UTF-16 unit needs at least one byte, so the input size is a lower bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is joined; D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = U+1F600, which becomes four bytes.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    if (!text) return std::string();
    return Utf16ToUtf8(std::u16string_view(text));
}

} // namespace DI20
