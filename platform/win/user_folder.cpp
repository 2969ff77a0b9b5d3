#include "platform/win/user_folder.h"

#include "platform/win/paths.h"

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

// The password database's home + "/.local/share", each missing level made.
std::string DataFolderWithoutHome() {
    std::string home = PasswordHome();
    if (home.empty()) return {};
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::string folder = home == "/" ? std::string() : home;
    for (const char* part : {".local", "share"}) {
        folder += "/";
        folder += part;
        if (!MakeLevel(folder)) return {};
    }
    return folder;
}

} // namespace

UserFolder GetUserFolder(const char* company, const char* game) {
    UserFolder result;
    if (!IsComponent(company) || !IsComponent(game)) return result;
    std::string base = GetAppDataFolder();
    if (base.empty() && std::getenv("HOME") == nullptr) base = DataFolderWithoutHome();
    if (base.empty()) return result;
    if (base.back() != '/') base += '/';
    const std::string first = base + company;
    const std::string second = first + "/" + game;
    result.path = second + "/";
    result.usable = MakeLevel(first) && MakeLevel(second);
    return result;
}

} // namespace plat
