/*
 * Checks web links and hands them to SDL's opener, and copies a picture into the user's pictures
 * folder, setting it as the background through gsettings on matching desktops. Both paths first
 * consult one hook record, held in a function-local static, that tests can fill to replace opening
 * links and running programs. The wallpaper path opens the picture, finds the pictures folder
 * (XDG_PICTURES_DIR of user-dirs.dirs, else home plus "/Pictures"), makes the subfolder chain,
 * copies through a temporary and a rename, and only then runs gsettings. Every refusal becomes one
 * window log line of the form "method: reason".
 */
#include "platform/win/shell.h"

#include "platform/files/ascii_fold.h"

#include "platform/win/win_window.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Handed to posix_spawnp so the spawned program gets this process's environment.
extern char** environ;

namespace plat {
namespace {

// Compared with strlen, so the terminating NUL is not counted: a 2048-byte link passes and a
// 2049-byte one is refused.
constexpr size_t kMaxUrlBytes = 2048;

// A null opener or runner means the real path (SDL_OpenURL, posix_spawnp) is taken; each user
// pointer is passed back to its hook as given.
struct ShellHooks {
    UrlOpener opener = nullptr;
    void* openerUser = nullptr;
    ProgramRunner runner = nullptr;
    void* runnerUser = nullptr;
};

ShellHooks& Hooks() {
    static ShellHooks hooks;
    return hooks;
}

void Refuse(const char* method, const char* why) {
    const std::string line = std::string(method) + ": " + why;
    LogWindowLine(line.c_str());
}

// The program name is looked up on PATH by posix_spawnp and no shell is involved. The call waits
// for the child, retrying a wait cut short by a signal, and answers the exit status; a failed
// spawn, a failed wait or a child ended by a signal answer -1. argv must hold at least the program
// name, since args[0] is read.
int RunProgram(const std::vector<std::string>& argv) {
    if (Hooks().runner != nullptr) return Hooks().runner(argv, Hooks().runnerUser);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp needs a null-terminated argument list.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // Only an absolute HOME is used; an unset or relative one gives "", and then no pictures
    // folder is found at all.
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

// XDG_PICTURES_DIR from user-dirs.dirs: "$HOME/..." or an absolute path; "" when not given.
std::string PicturesFromUserDirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string file =
        (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // A prefix test: only a line that starts exactly with the key counts, and the first such
        // line decides.
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        // "$HOME/Images" becomes home + "/Images"; substr(5) drops exactly the five characters of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A relative value, or one holding "/.." anywhere, gives "", so the caller falls back to
        // home + "/Pictures".
        if (value.empty() || value[0] != '/' || value.find("/..") != std::string::npos) return {};
        return value;
    }
    return {};
}

// Makes each prefix that ends before a slash, starting past the leading one: "/a/b/c" tries "/a",
// "/a/b", then "/a/b/c" (mode 0700). Existing levels pass through EEXIST; the final stat fails the
// chain when the whole path is not a folder, such as a file in the way.
bool MakeFolderChain(const std::string& path) {
    std::string partial;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies the open source to folder/name through a temporary beside it; true once renamed.
bool CopyInto(int source, const std::string& folder, const std::string& name) {
    const std::string target = folder + "/" + name;
    // The temporary sits in the target's own folder, hidden by the leading dot and marked with the
    // process id, so the rename stays within one file system and replaces any earlier copy in one
    // step.
    const std::string temp = folder + "/." + name + ".tmp" + std::to_string(getpid());
    const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return false;
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(source, buffer, sizeof(buffer));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write may take only part of the buffer, so the rest is written in turn; a write of zero
        // bytes counts as failure so the loop cannot spin.
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok) break;
    }
    // The data is flushed to disk before the rename makes it visible under the target name.
    ok = ok && fsync(out) == 0;
    // close is evaluated first, so the descriptor is closed even after a failed copy.
    ok = close(out) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    // On failure only the temporary is removed; an earlier file under the target name is left as
    // it was.
    if (!ok) unlink(temp.c_str());
    return ok;
}

// XDG_CURRENT_DESKTOP is a colon-separated list matched part by part, exactly and
// case-sensitively: "ubuntu:GNOME" matches on its first part, "KDE" does not, and "" is one empty
// part that never matches.
bool IsGnomeLike(const char* desktop) {
    if (desktop == nullptr) return false;
    std::string all(desktop);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t colon = all.find(':', start);
        const std::string part =
            all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (part == "GNOME" || part == "Unity" || part == "ubuntu") return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

} // namespace

bool OpenURL(const char* url) {
    if (url == nullptr) {
        Refuse("OpenURL()", "no link");
        return false;
    }
    const size_t n = std::strlen(url);
    if (n > kMaxUrlBytes) {
        Refuse("OpenURL()", "the link is longer than 2048 bytes");
        return false;
    }
    // Checks run null, length, scheme, then bytes, and the test hook is reached only after all of
    // them, so tests see the same refusals.
    if (!FoldedStartsWith(url, "http://") && !FoldedStartsWith(url, "https://")) {
        Refuse("OpenURL()", "only http and https links are opened");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c >= 0x7F) {
            Refuse("OpenURL()", "the link holds a space, a control or a non-ASCII byte");
            return false;
        }
    }
    if (Hooks().opener != nullptr) return Hooks().opener(url, Hooks().openerUser);
    // SDL_OpenURL answers 0 on success; SDL's error text becomes the reason logged.
    if (SDL_OpenURL(url) != 0) {
        Refuse("OpenURL()", SDL_GetError());
        return false;
    }
    return true;
}

std::string FileUri(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : absolutePath) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

WallpaperResult SetDesktopWallpaper(const char* picturePath) {
    const char* method = "SetDesktopWallpaper()";
    if (picturePath == nullptr || picturePath[0] == 0) {
        Refuse(method, "no picture");
        return WallpaperResult::Failed;
    }
    // The regular-file check uses fstat on the opened descriptor, so the file checked is the file
    // copied.
    const int source = open(picturePath, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (source < 0 || fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (source >= 0) close(source);
        Refuse(method, "the picture cannot be opened");
        return WallpaperResult::Failed;
    }
    const std::string home = HomeFolder();
    std::string pictures = home.empty() ? std::string() : PicturesFromUserDirs(home);
    if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
    const std::string folder = pictures + "/Zarvo";
    std::string name = picturePath;
    // Keeps the text after the last slash, or the whole path when there is none; a path ending in
    // '/' leaves an empty name, and the result is then Failed.
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    // Short-circuits: no folder is made unless both a pictures folder and a name are known.
    const bool copied =
        !pictures.empty() && !name.empty() && MakeFolderChain(folder) && CopyInto(source, folder, name);
    // The source is closed on every path past the open.
    close(source);
    if (!copied) {
        Refuse(method, "the picture could not be copied into the pictures folder");
        return WallpaperResult::Failed;
    }
    // On any other desktop nothing is run and the copy alone is the result.
    if (!IsGnomeLike(std::getenv("XDG_CURRENT_DESKTOP"))) return WallpaperResult::Saved;
    const std::string uri = FileUri(folder + "/" + name);
    bool applied = true;
    // Both keys are tried even after a failure; one failing key makes the result Saved although
    // the other may have been set.
    for (const char* key : {"picture-uri", "picture-uri-dark"}) {
        if (RunProgram({"gsettings", "set", "org.gnome.desktop.background", key, uri}) != 0) applied = false;
    }
    if (!applied) Refuse(method, "gsettings did not set the background");
    return applied ? WallpaperResult::Applied : WallpaperResult::Saved;
}

// A null opener restores the real one, since OpenURL only tests the hook against nullptr.
void SetUrlOpenerForTests(UrlOpener opener, void* user) {
    Hooks().opener = opener;
    Hooks().openerUser = user;
}

void SetProgramRunnerForTests(ProgramRunner runner, void* user) {
    Hooks().runner = runner;
    Hooks().runnerUser = user;
}

} // namespace plat
