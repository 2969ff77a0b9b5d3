#include "game/host/program_folder.h"

#include "engine/core/disk_file.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/win/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the start-up reads first, relative to the program folder: without them no window fills.
constexpr const char16_t* kGameDataFiles[] = {u"languages.xml", u"Common/data/script.map"};

// Why the file at path (as written) does not open: the system's own words.
std::string OpenFailure(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return "it cannot be opened";
}

// Empty when the data file opens (by its name or its shipped name) and holds a byte; else why not.
std::string ReadFailure(const std::u16string& folder, const char16_t* name) {
    const std::u16string path = folder + u"/" + name;
    DI20::CGDiskFile file(0);
    if (!DI20::OpenDataFile(file, path.c_str())) return OpenFailure(DI20::Utf16ToUtf8(path));
    char byte = 0;
    return file.Read(&byte, 1) == 1 ? std::string() : "it is empty or does not read";
}

} // namespace

std::u16string ProgramFolderOfProcess() {
    const std::string program = plat::GetProcessImagePath();
    const size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::u16string() : DI20::Utf8ToUtf16(program.substr(0, slash));
}

bool CheckProgramFolder() {
    const char* chosen = std::getenv("ZARVO_PROGRAM_DIR");
    const char* how = chosen != nullptr && chosen[0] != 0
                          ? "named by ZARVO_PROGRAM_DIR"
                          : "(the program's own; ZARVO_PROGRAM_DIR names another)";
    const std::u16string folder = ProgramFolderOfProcess();
    if (folder.empty()) {
        std::fprintf(stderr, "zarvo: the program folder cannot be found: the program file does not read\n");
        return false;
    }
    DI20::InitShippedNameTable();
    std::string failure;
    const char16_t* missing = nullptr;
    for (const char16_t* name : kGameDataFiles) {
        failure = ReadFailure(folder, name);
        if (!failure.empty()) {
            missing = name;
            break;
        }
    }
    DI20::ShutdownDataFiles();
    if (missing == nullptr) return true;
    std::fprintf(stderr,
                 "zarvo: the program folder \"%s\" %s does not hold the game's data: \"%s\" cannot be read "
                 "there (%s)\n",
                 DI20::Utf16ToUtf8(folder).c_str(), how, DI20::Utf16ToUtf8(missing).c_str(), failure.c_str());
    return false;
}
