// A folder's listing read the plain way, as the floors of the open benchmarks hold it: each regular
// file by its ASCII-folded name (the first in byte order among case variants).
#pragma once

#include "platform/files/ascii_fold.h"

#include <dirent.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace bench {

inline std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = plat::FoldAscii(c);
    return folded;
}

// Folded name to name on disk; empty when the folder cannot be read.
inline std::unordered_map<std::string, std::string> ReadFoldedListing(const std::string& dir) {
    std::unordered_map<std::string, std::string> listing;
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return listing;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_type != DT_REG) continue;
        std::string& held = listing[Folded(entry->d_name)];
        if (held.empty() || held.compare(entry->d_name) > 0) held = entry->d_name;
    }
    closedir(folder);
    return listing;
}

} // namespace bench
