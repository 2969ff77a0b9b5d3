// zarvo_mkdata --out DIR: writes the sample program folder into DIR (see sample_tree.h).
#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "tools/sampledata/sample_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zarvo_mkdata --out DIR\n");
        return 2;
    }
    // The engine logs the clean-up of what the writers built: into a scratch folder removed at the
    // end, so that the run leaves the tree alone.
    std::string scratch = (std::filesystem::temp_directory_path() / "zarvo_mkdata_XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::fprintf(stderr, "zarvo_mkdata: no scratch folder for the log\n");
        return 1;
    }
    DI20::SetLogFolder(DI20::Utf8ToUtf16(scratch).c_str());
    const bool ok = sampledata::WriteSampleTree(out);
    DI20::ShutdownLog();
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    return ok ? 0 : 1;
}
