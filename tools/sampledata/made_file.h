// One made file added to the files the sample is built of: the maker writes the bytes, and when it
// fails the file still goes in with what was written, after a line naming what it is and the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

using FileMaker = std::function<bool(std::vector<uint8_t>&)>;

// The bytes `make` wrote into bytes; false (after "sampledata: the <kind> <file> could not be
// made") when `make` failed.
inline bool MakeFile(const char* kind, const std::string& file, const FileMaker& make,
                     std::vector<uint8_t>& bytes) {
    const bool made = make(bytes);
    if (!made) std::fprintf(stderr, "sampledata: the %s %s could not be made\n", kind, file.c_str());
    return made;
}

// Adds `file` with the bytes `make` wrote; false, as MakeFile, when `make` failed.
inline bool AddMadeFile(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, const char* kind,
                        const std::string& file, const FileMaker& make) {
    std::vector<uint8_t> bytes;
    const bool made = MakeFile(kind, file, make, bytes);
    files.emplace_back(file, std::move(bytes));
    return made;
}

} // namespace sampledata
