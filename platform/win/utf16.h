// UTF-16 <-> UTF-8 at the platform boundary (titles, paths, text input).
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// A NUL-terminated UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD. "" for null.
std::string ToUtf8(const char16_t* text);

// Decodes UTF-8 into code points; invalid bytes (stray continuations, cut or overlong sequences,
// surrogates, values above U+10FFFF) are dropped and decoding goes on at the next byte.
template <class Sink>
void DecodeUtf8(const char* text, size_t n, Sink&& sink) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        uint32_t c = 0;
        size_t len = 0;
        uint32_t min = 0;
        if (lead < 0x80) {
            sink(static_cast<uint32_t>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            len = 2, c = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            len = 3, c = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            len = 4, c = lead & 0x07, min = 0x10000;
        } else {
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        if (k < len || c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            ++i; // only the lead byte is dropped: what follows it is decoded on its own
            continue;
        }
        sink(c);
        i += len;
    }
}

// The UTF-16 units of a code point into out (1 or 2); answers the count.
inline int EncodeUtf16(uint32_t c, char16_t out[2]) {
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

} // namespace plat
