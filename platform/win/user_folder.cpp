#include "platform/win/user_folder.h"

#include "platform/win/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {
namespace {

bool IsComponent(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strchr(name, '/') == nullptr;
}

// Makes one level (mode 0700) unless it exists; true when it is a folder afterwards.
bool MakeLevel(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PasswordHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    if (found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

// The password database's home + "/.local/share" ("" without such a home); made tells whether
// each missing level could be made.
std::string DataFolderWithoutHome(bool& made) {
    made = false;
    std::string home = PasswordHome();
    if (home.empty()) return {};
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::string folder = home == "/" ? std::string() : home;
    made = true;
    for (const char* part : {".local", "share"}) {
        folder += "/";
        folder += part;
        made = made && MakeLevel(folder);
    }
    return folder;
}

// A trial write: an unnamed file made in the folder, one byte written, the file dropped. Where the
// file system has no unnamed files, a named one is made and removed at once.
bool CanWriteIn(const std::string& folder) {
    std::string named;
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        named = folder + "/.write-check-XXXXXX";
        fd = mkostemp(named.data(), O_CLOEXEC);
    }
    if (fd < 0) return false;
    const char byte = 0;
    bool written = write(fd, &byte, 1) == 1;
    written = close(fd) == 0 && written;
    if (!named.empty()) written = unlink(named.c_str()) == 0 && written;
    return written;
}

} // namespace

UserFolder GetUserFolder(const char* company, const char* game) {
    UserFolder result;
    if (!IsComponent(company) || !IsComponent(game)) return result;
    std::string base = GetAppDataFolder();
    bool made = !base.empty();
    // A data folder that cannot be made is still named: the caller says which path failed.
    if (!made) base = std::getenv("HOME") == nullptr ? DataFolderWithoutHome(made) : GetAppDataFolderPath();
    if (base.empty()) return result;
    if (base.back() != '/') base += '/';
    const std::string first = base + company;
    const std::string second = first + "/" + game;
    result.path = second + "/";
    result.usable = made && MakeLevel(first) && MakeLevel(second) && CanWriteIn(second);
    return result;
}

} // namespace plat
