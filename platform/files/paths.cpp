/*
 * Turns the engine's names, which may use '\' as a separator and differ in letter case from what
 * is on disk, into absolute system paths. Split builds the components from a base, or from the
 * current folder, and the name itself. The resolvers try the path as written first. Only when that
 * fails do they match it one component at a time through the folder listings that LookUpListed
 * answers from. The current folder is read from the process once and kept here, on the main thread
 * only; the user's data folder, %USERPROFILE% expansion and the executable's path build on the
 * same helpers.
 */
#include "platform/files/paths.h"

#include "platform/files/path_resolve.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace detail {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:\x", "C:x", "\\server\share" and "//server" name places this system does not have.
bool IsDriveOrServerName(const char* name) {
    // A drive letter and ':' are enough, so "C:x" is refused too. Two leading separators of either
    // kind refuse "\\server" and "//server", so "//x" never means the root here.
    if (IsAsciiLetter(name[0]) && name[1] == ':') return true;
    return IsSeparator(name[0]) && IsSeparator(name[1]);
}

// Appends the components of text to parts: empty and "." components are dropped, ".." removes the
// last part (never going above the root). Backslashes separate only in the engine's names; paths
// that come from the system ('/'-separated) keep a backslash as part of a file name.
void AppendComponents(std::string_view text, bool backslashSeparates, std::vector<std::string>& parts) {
    // Example: "a//./b/../c" appended to {"home"} gives {"home","a","c"}: the empty and "."
    // components are skipped and ".." pops "b".
    size_t i = 0;
    while (i < text.size()) {
        auto separates = [&](char c) { return c == '/' || (backslashSeparates && c == '\\'); };
        while (i < text.size() && separates(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !separates(text[i]))
            ++i;
        const std::string_view part = text.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped, so "/../x" gives {"x"}.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
}

// A '/'-separated absolute path in the layer's form: no empty, "." or ".." components, no trailing '/'.
std::string NormalizeSystemPath(std::string_view path) {
    // Example: "/usr//lib/./" becomes "/usr/lib"; "" or "/" gives "/", since Join of no parts is
    // the root.
    std::vector<std::string> parts;
    AppendComponents(path, false, parts);
    return Join(parts, parts.size());
}

std::string ReadWorkingDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            break;
        }
        // On ERANGE the buffer doubles, up to 1 MiB. Any other failure, or a longer path, falls
        // back to the root.
        if (errno != ERANGE || buffer.size() >= (size_t{1} << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    // Linux marks a working directory outside the process's root as "(unreachable)/...".
    if (buffer.empty() || buffer[0] != '/') return "/";
    return NormalizeSystemPath(buffer);
}

std::string& CurrentFolder() {
    // Read on first use only. SetCurrentFolder replaces this string without calling chdir, so the
    // process's own working directory stays where it was.
    static std::string folder = ReadWorkingDirectory();
    return folder;
}

// The main thread is the one whose id is the process id.
void AssertMainThread() {
    assert(gettid() == getpid() && "the current folder is used on the main thread only");
}

// Creates path and its missing parents, private to the user: 0 when the folder exists afterwards,
// else why not (an errno value; ENOTDIR when something other than a folder stands in the way).
int MakeFolders(const std::string& path) {
    if (IsKind(path, EntryKind::Folder)) return 0;
    // Each prefix is made in turn; for "/a/b" that is "/a" and then "/a/b". Searching from 1 skips
    // the root's '/'. EEXIST passes over a prefix of any kind, so a file in the way only shows in
    // the final IsKind, as ENOTDIR. Each folder made here drops the cached listing of its parent.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        const int made = mkdir(prefix.c_str(), 0700);
        if (made != 0 && errno != EEXIST) return errno;
        if (made == 0) ForgetFolderOf(prefix);
        if (slash == std::string::npos) break;
    }
    return IsKind(path, EntryKind::Folder) ? 0 : ENOTDIR;
}

// $HOME in the layer's form; "" when unset, empty or relative.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return NormalizeSystemPath(home);
}

} // namespace

bool Split(const char* name, const char* base, SplitPath& out) {
    out.parts.clear();
    out.endsWithSeparator = false;
    if (name == nullptr || name[0] == '\0' || IsDriveOrServerName(name)) return false;
    if (name[0] != '/') {
        if (base != nullptr) {
            // A relative base cannot anchor the name, so it resolves to nothing.
            if (base[0] != '/') return false;
            AppendComponents(base, false, out.parts);
        } else {
            AssertMainThread();
            AppendComponents(CurrentFolder(), false, out.parts);
        }
    }
    const std::string_view text(name);
    AppendComponents(text, true, out.parts);
    // Checked on the raw text, because the components drop the empty tail. "dir/" and "dir\" both
    // name a folder, and "/" gives no parts with the flag set.
    out.endsWithSeparator = IsSeparator(text.back());
    return true;
}

const std::string& CurrentFolderPath() {
    AssertMainThread();
    return CurrentFolder();
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
    // count must not exceed parts.size().
    if (count == 0) return "/";
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
    }
    return path;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

bool IsKind(const std::string& path, EntryKind kind) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return kind == EntryKind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::string ReadLink(const char* path) {
    std::string buffer(256, '\0');
    for (;;) {
        // readlink neither terminates its result nor reports truncation, so a result that fills
        // the buffer may be cut off. The buffer doubles until the target fits, giving up at 64
        // KiB.
        const ssize_t n = readlink(path, buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        if (buffer.size() >= (size_t{1} << 16)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool EntryIsKind(const std::string& dir, const dirent* entry, EntryKind kind) {
    // Regular files and folders are answered from d_type alone. Links, and DT_UNKNOWN from file
    // systems that do not fill d_type, need a stat, which follows links. Every other type never
    // matches.
    switch (entry->d_type) {
        case DT_REG:
            return kind == EntryKind::File;
        case DT_DIR:
            return kind == EntryKind::Folder;
        case DT_LNK:
        case DT_UNKNOWN:
            return IsKind(JoinPath(dir, entry->d_name), kind);
        default:
            return false;
    }
}

bool FindFoldedEntry(const std::string& dir, const std::string& name, EntryKind kind, std::string& found) {
    return LookUpListed(dir, name, kind, false, found) == Listed::Found;
}

bool FindEntry(const std::string& dir, const std::string& name, EntryKind kind, std::string& found) {
    return LookUpListed(dir, name, kind, true, found) == Listed::Found;
}

std::string ResolveFolderParts(const std::vector<std::string>& parts, size_t count) {
    std::string dir = Join(parts, count);
    // One stat covers the common case. Otherwise the path is rebuilt from the root, and each level
    // takes the exact name or else its first folded match. Example: parts {"Data","Maps"} with
    // "/data/maps" on disk gives "/data/maps". The walk fails at the first level that has no
    // match.
    if (IsKind(dir, EntryKind::Folder)) return dir;
    dir.clear();
    dir.push_back('/');
    std::string found;
    for (size_t i = 0; i < count; ++i) {
        if (!FindEntry(dir, parts[i], EntryKind::Folder, found)) return {};
        dir = JoinPath(dir, found);
    }
    return dir;
}

std::string ResolveSplitFileForOpen(const SplitPath& split) {
    // A trailing separator names a folder, and no parts means the root, so neither can be a file.
    if (split.endsWithSeparator || split.parts.empty()) return {};
    const size_t folders = split.parts.size() - 1;
    // The folder's listing answers both the exact name and its case variants; the folders are
    // matched one by one only when they do not exist as written.
    std::string dir = Join(split.parts, folders);
    std::string found;
    Listed listed = LookUpListed(dir, split.parts.back(), EntryKind::File, true, found);
    // Only a folder that cannot be read as written sends the name through component matching.
    // Missing and Unsure both end as "".
    if (listed == Listed::NoFolder) {
        dir = ResolveFolderParts(split.parts, folders);
        if (dir.empty()) return {};
        listed = LookUpListed(dir, split.parts.back(), EntryKind::File, true, found);
    }
    return listed == Listed::Found ? JoinPath(dir, found) : std::string();
}

bool SplitFileName(const char* name, const char* base, std::string& dir, std::string& fileName) {
    SplitPath split;
    if (!Split(name, base, split) || split.endsWithSeparator || split.parts.empty()) return false;
    // The folder must exist, but the file name is returned as written, unmatched.
    dir = ResolveFolderParts(split.parts, split.parts.size() - 1);
    fileName = split.parts.back();
    return !dir.empty();
}

} // namespace detail

using detail::EntryKind;

std::string GetCurrentFolder() {
    detail::AssertMainThread();
    return detail::CurrentFolder();
}

bool SetCurrentFolder(const char* path) {
    detail::AssertMainThread();
    // The stored folder is the resolved one, so later relative names start from the case found on
    // disk.
    std::string folder = ResolveFolder(path);
    if (folder.empty()) return false;
    detail::CurrentFolder() = std::move(folder);
    return true;
}

std::string ResolveFolder(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split)) return {};
    // Every part is taken for a folder, whether or not the name ended in a separator.
    return detail::ResolveFolderParts(split.parts, split.parts.size());
}

std::string ResolveFileForOpen(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split)) return {};
    return detail::ResolveSplitFileForOpen(split);
}

std::string ResolveFileForCreate(const char* name, const char* base) {
    std::string dir;
    std::string fileName;
    if (!detail::SplitFileName(name, base, dir, fileName)) return {};
    const std::string asWritten = detail::JoinPath(dir, fileName);
    struct stat st;
    // A name that exists as written is used only if it is a regular file (stat follows links); a
    // folder or anything else there gives "".
    if (stat(asWritten.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? asWritten : std::string();
    std::string variant;
    // Reusing an existing case variant keeps a create from adding a second file whose name differs
    // only in case.
    if (detail::FindFoldedEntry(dir, fileName, EntryKind::File, variant))
        return detail::JoinPath(dir, variant);
    return asWritten;
}

std::string GetAppDataFolderPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when absolute; otherwise $HOME/.local/share is used, and "" when
    // neither is usable.
    if (dataHome != nullptr && dataHome[0] == '/') return detail::NormalizeSystemPath(dataHome);
    const std::string home = detail::HomeFolder();
    return home.empty() ? std::string() : detail::JoinPath(home, ".local/share");
}

std::string GetAppDataFolder(int* error) {
    const std::string folder = GetAppDataFolderPath();
    // A path that cannot be formed is reported as ENOENT; error may be null.
    const int why = folder.empty() ? ENOENT : detail::MakeFolders(folder);
    if (error != nullptr) *error = why;
    return why == 0 ? folder : std::string();
}

bool ExpandEnvironmentStrings(const char* text, std::string& out) {
    out.clear();
    if (text == nullptr) return false;
    const std::string_view source(text);
    size_t i = 0;
    while (i < source.size()) {
        const size_t percent = source.find('%', i);
        // Each pair of '%' is taken in turn. Example: "a%X%b%USERPROFILE%" copies "a" and then
        // "%X", restarts at index 3, copies "%b", restarts at 5, and replaces "%USERPROFILE%" with
        // the home folder. A '%' with no partner is copied with the rest.
        const size_t close = percent == std::string_view::npos ? percent : source.find('%', percent + 1);
        if (close == std::string_view::npos) {
            out.append(source.substr(i));
            break;
        }
        out.append(source.substr(i, percent - i));
        if (FoldedEqual(source.substr(percent + 1, close - percent - 1), "USERPROFILE")) {
            const std::string home = detail::HomeFolder();
            if (home.empty()) {
                // An unusable home fails the whole expansion and leaves out empty.
                out.clear();
                return false;
            }
            out += home;
            i = close + 1;
        } else {
            // Not ours to expand: the text stays, and the closing '%' may open the next reference.
            out.append(source.substr(percent, close - percent));
            i = close;
        }
    }
    return true;
}

std::string GetProcessImagePath() {
    const std::string image = detail::ReadLink("/proc/self/exe");
    if (image.empty() || image[0] != '/') return {};
    // The environment variable read here replaces the executable's folder but keeps its file name.
    // A relative value is taken against the process's real working directory, not the current
    // folder kept here.
    const char* programDir = std::getenv("ZARVO_PROGRAM_DIR");
    if (programDir == nullptr || programDir[0] == '\0') return image;
    const std::string folder =
        programDir[0] == '/' ? detail::NormalizeSystemPath(programDir)
                             : detail::NormalizeSystemPath(detail::ReadWorkingDirectory() + '/' + programDir);
    // The image path starts with '/', so rfind always finds one.
    return detail::JoinPath(folder, image.substr(image.rfind('/') + 1));
}

} // namespace plat
