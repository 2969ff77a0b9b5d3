// Fixtures of the text tests: UTF-16LE documents made from UTF-8 literals (a UTF-8 file would load
// as an empty table, so every fixture test first checks the load gave something).
#pragma once

#include "engine/core/utf_convert.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core_test {

// The UTF-16LE bytes of UTF-8 text, without a byte-order mark.
inline std::vector<uint8_t> Utf16LE(std::string_view utf8) {
    const std::u16string wide = DI20::Utf8ToUtf16(utf8);
    std::vector<uint8_t> bytes;
    bytes.reserve(wide.size() * 2);
    for (const char16_t unit : wide) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> Utf16LE(std::u16string_view wide) {
    std::vector<uint8_t> bytes;
    for (const char16_t unit : wide) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace core_test
