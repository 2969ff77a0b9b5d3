// zarvo_mkdata --out DIR [--force]: writes the sample program folder as DIR (see sample_tree.h); a
// DIR that holds anything is replaced only with --force.
// zarvo_mkdata --settings FILE key=value ...: writes a scrambled settings file with those pairs,
// as the game writes its "settings.cfg", only when FILE does not exist (an existing one is left
// as it is). Both exit non-zero with a line on stderr when anything fails.
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/sample_tree.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zarvo_mkdata --out DIR [--force]\n"
                         "       zarvo_mkdata --settings FILE key=value ...\n");
    return 2;
}

int WriteSettings(const std::string& fileName, const std::vector<std::string>& pairs) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(fs::symlink_status(fileName, error))) {
        std::fprintf(stderr, "zarvo_mkdata: %s exists; left as it is\n", fileName.c_str());
        return 0;
    }
    DI20::TRefPtr<DI20::CStrLocTable> table =
        DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable());
    for (const std::string& pair : pairs) {
        const size_t equals = pair.find('=');
        if (equals == 0 || equals == std::string::npos) {
            std::fprintf(stderr, "zarvo_mkdata: \"%s\" is no key=value pair\n", pair.c_str());
            return 2;
        }
        if (!table->SetString(DI20::Utf8ToUtf16(pair.substr(0, equals)).c_str(),
                              DI20::Utf8ToUtf16(pair.substr(equals + 1)).c_str()))
            return 1;
    }
    const fs::path parent = fs::path(fileName).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    DI20::InitScrambleTag();
    bool ok = DI20::InitScrambleKey() && DI20::InitScrambleSignature();
    DI20::CGDiskFile file(0);
    file.SetScrambled(true);
    ok = ok && file.CreateReplacingA(fileName.c_str(), GENERIC_WRITE) && table->Write(file);
    ok = file.CommitReplace() && ok;
    DI20::FreeScrambleBuffers();
    if (!ok) {
        std::fprintf(stderr, "zarvo_mkdata: cannot write %s\n", fileName.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The engine logs the clean-up of what the writers built; the tool keeps no log.
    DI20::SetLogEnabled(false);
    if (argc >= 3 && std::strcmp(argv[1], "--settings") == 0)
        return WriteSettings(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::string out;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc && out.empty()) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else {
            return Usage();
        }
    }
    if (out.empty()) return Usage();
    return sampledata::WriteSampleTree(out, force) ? 0 : 1;
}
