#include "game/host/program_folder.h"

#include "engine/core/disk_file.h"
#include "engine/core/folders.h"
#include "engine/core/lang_list.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/files/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// What the start-up reads first, relative to the program folder: without them no window fills.
constexpr const char16_t* kGameDataFiles[] = {u"languages.xml", u"Common/data/script.map"};

// Why the file at path (as written) does not open: the system's own words. Only a regular file is
// opened, and without waiting: a pipe in its place would hold the start until a writer came.
std::string OpenFailure(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return "it cannot be opened";
}

// Empty when the data file opens (by its name or its shipped name) and holds a byte; else why not.
std::string ReadFailure(const std::u16string& folder, const std::u16string& name) {
    const std::u16string path = folder + u"/" + name;
    DI20::CGDiskFile file(0);
    if (!DI20::OpenDataFile(file, path.c_str())) return OpenFailure(DI20::Utf16ToUtf8(path));
    char byte = 0;
    return file.Read(&byte, 1) == 1 ? std::string() : "it is empty or does not read";
}

// Empty when the language list reads as the start-up reads it (the program folder current) and
// its default language, the one a first start takes, holds its font and text tables (without them
// every text shows its key, or nothing); else why not, with the file that says it.
std::string LanguageFailure(const std::u16string& folder, std::u16string& file) {
    file = u"languages.xml";
    DI20::SetCurrentFolder(folder.c_str(), true);
    const auto list = DI20::TRefPtr<DI20::CLangXmlParser>::Adopt(new DI20::CLangXmlParser);
    std::string failure;
    if (!list->Load() || list->GetLanguageCount() == 0) {
        failure = "it lists no language";
    } else {
        const auto lang = DI20::TRefPtr<DI20::CLang>::Adopt(list->GetDefaultLanguage());
        if (!lang) {
            failure = "it marks no language as the default";
        } else if (!IsPlainFolderName(lang->m_strFolder.GetText())) {
            failure = "its default language's folder is no folder of the program folder";
        } else {
            for (const char16_t* table : {u"/fonts.loc", u"/strings.loc"}) {
                file = std::u16string(lang->m_strFolder.GetText()) + table;
                failure = ReadFailure(folder, file);
                if (!failure.empty()) break;
            }
        }
    }
    list->CleanUp();
    return failure;
}

} // namespace

bool IsPlainFolderName(const char16_t* name) {
    if (name == nullptr || name[0] == 0) return false;
    const std::u16string_view text(name);
    return text.find(u'/') == std::u16string_view::npos && text.find(u'\\') == std::u16string_view::npos &&
           text.find(u"..") == std::u16string_view::npos;
}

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
    DI20::InitDataFiles(); // as the start-up reads them: shipped names and scrambled files
    std::string failure;
    std::u16string file;
    for (const char16_t* name : kGameDataFiles) {
        file = name;
        failure = ReadFailure(folder, file);
        if (!failure.empty()) break;
    }
    if (failure.empty()) failure = LanguageFailure(folder, file);
    DI20::ShutdownDataFiles();
    if (failure.empty()) return true;
    std::fprintf(stderr,
                 "zarvo: the program folder \"%s\" %s does not hold the game's data: \"%s\" cannot be read "
                 "there (%s)\n",
                 DI20::Utf16ToUtf8(folder).c_str(), how, DI20::Utf16ToUtf8(file).c_str(), failure.c_str());
    return false;
}
