// zarvo_mkdata --out DIR: writes the sample program folder into DIR (see sample_tree.h).
#include "engine/core/engine_log.h"
#include "tools/sampledata/sample_tree.h"

#include <cstdio>
#include <cstring>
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
    // The engine logs the clean-up of what the writers built; the tool keeps no log.
    DI20::SetLogEnabled(false);
    const bool ok = sampledata::WriteSampleTree(out);
    return ok ? 0 : 1;
}
