// The scene benchmarks' frame, object and rule names: a prefix and a number.
#pragma once

#include <string>

namespace bench {

inline std::u16string NumberedName(const char* prefix, int i) {
    const std::string s = prefix + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

} // namespace bench
