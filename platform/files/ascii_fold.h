// ASCII-only case folding for names, file names and keys the platform compares (other bytes,
// UTF-8 included, compare as they are).
#pragma once

#include <string_view>

namespace plat {

inline char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

inline bool FoldedStartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FoldedEqual(text.substr(0, prefix.size()), prefix);
}

} // namespace plat
