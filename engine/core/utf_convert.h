// UTF-8 <-> UTF-16 conversion for the platform boundary (paths, window titles, narrow names) and
// for CGString::AppendAnsi. Supplementary characters become surrogate pairs; malformed input
// (bad or truncated sequences, overlong forms, encoded surrogates, values above U+10FFFF, lone
// surrogates on the UTF-16 side) becomes U+FFFD, one per maximal bad subsequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace DI20 {

// Decodes len bytes of UTF-8. Writes at most dstCapacity units to dst (dst may be null to count)
// and answers the number of UTF-16 units the whole text needs. No terminator is written.
size_t Utf8ToUtf16(const char* src, size_t len, char16_t* dst, size_t dstCapacity);

// The UTF-16 form of UTF-8 text.
std::u16string Utf8ToUtf16(std::string_view text);

// The UTF-8 form of UTF-16 text; a null text gives "".
std::string Utf16ToUtf8(std::u16string_view text);
std::string Utf16ToUtf8(const char16_t* text);

} // namespace DI20
