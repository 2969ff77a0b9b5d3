// Where the open benchmarks put their files: in a game's folders at a fixed depth below the
// temporary folder ($TMPDIR, else /tmp),
//     <temporary>/zarvo_<tag>_XXXXXX/Zarvo/Common/data/<data folder>/<file>
// a program folder with its data under Common/data, as the game's. A plain open() by path walks
// the same components below the temporary folder wherever the benchmark runs; only the temporary
// folder's own depth differs, and the header states both.
#pragma once

#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Components from the temporary folder to a data file: the made folder, the program folder,
// "Common", "data", the data folder and the file.
constexpr int kDataFileDepth = 6;

// Makes folder under tag with its program folder and Common/data inside; answers the program
// folder's path, "" on failure.
inline std::string MakeProgramFolder(testsupport::CTempFolder& folder, const std::string& tag) {
    if (folder.Make(tag).empty()) return {};
    const std::string program = folder.Abs("Zarvo");
    std::error_code error;
    std::filesystem::create_directories(program + "/Common/data", error);
    return error ? std::string() : program;
}

// Puts the depth of the data files into the benchmark's header; for a namespace-scope constant,
// so it is said before the first benchmark runs.
inline bool StateDataFileDepth(const char* example) {
    const char* tmp = std::getenv("TMPDIR");
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::canonical(tmp && tmp[0] == '/' ? tmp : "/tmp", error);
    if (error) temporary = "/tmp";
    const long above = std::distance(temporary.begin(), temporary.end()) - 1; // the root is not walked
    benchmark::AddCustomContext("data_file_depth",
                                std::to_string(kDataFileDepth) + " components below the temporary folder " +
                                    temporary.string() + " (" + std::to_string(above + kDataFileDepth) +
                                    " from the root): " + temporary.string() + "/" + example);
    return true;
}

} // namespace bench
