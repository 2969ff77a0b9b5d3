#include "platform/files/user_folder.h"

#include "platform/files/paths.h"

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

// Makes one level (mode 0700) unless it exists: 0 when it is a folder afterwards, else why not (an
// errno value; ENOTDIR when something else stands there).
int MakeLevel(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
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

// The password database's home + "/.local/share" ("" without such a home); error tells whether
// each missing level could be made (0) or why not.
std::string DataFolderWithoutHome(int& error) {
    error = ENOENT;
    std::string home = PasswordHome();
    if (home.empty()) return {};
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::string folder = home == "/" ? std::string() : home;
    error = 0;
    for (const char* part : {".local", "share"}) {
        folder += "/";
        folder += part;
        if (error == 0) error = MakeLevel(folder);
    }
    return folder;
}

// A trial write: an unnamed file made in the folder, one byte written, the file dropped. Where the
// file system has no unnamed files, a named one is made and removed at once. 0 when it succeeds,
// else the first failure's errno value (EACCES read-only, ENOSPC full, ...).
int TrialWriteError(const std::string& folder) {
    std::string named;
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        named = folder + "/.write-check-XXXXXX";
        fd = mkostemp(named.data(), O_CLOEXEC);
    }
    if (fd < 0) return errno;
    const char byte = 0;
    const ssize_t written = write(fd, &byte, 1);
    int error = written == 1 ? 0 : written < 0 ? errno : EIO;
    if (close(fd) != 0 && error == 0) error = errno;
    if (!named.empty() && unlink(named.c_str()) != 0 && error == 0) error = errno;
    return error;
}

} // namespace

UserFolder GetUserFolder(const char* company, const char* game) {
    UserFolder result;
    if (!IsComponent(company) || !IsComponent(game)) return result;
    int error = 0;
    std::string base = GetAppDataFolder(&error);
    // A data folder that cannot be made is still named: the caller says which path failed.
    if (base.empty())
        base = std::getenv("HOME") == nullptr ? DataFolderWithoutHome(error) : GetAppDataFolderPath();
    if (base.empty()) return result;
    if (base.back() != '/') base += '/';
    const std::string first = base + company;
    const std::string second = first + "/" + game;
    result.path = second + "/";
    if (error == 0) error = MakeLevel(first);
    if (error == 0) error = MakeLevel(second);
    if (error == 0) error = TrialWriteError(second);
    result.usable = error == 0;
    if (!result.usable) result.reason = std::strerror(error);
    return result;
}

} // namespace plat
