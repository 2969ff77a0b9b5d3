#include "platform/win/paths.h"

#include "platform/win/path_resolve.h"
#include "platform/win/threads.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plat {
namespace detail {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:\x", "C:x", "\\server\share" and "//server" name places this system does not have.
bool IsDriveOrServerName(const char* name) {
    if (IsAsciiLetter(name[0]) && name[1] == ':') return true;
    return IsSeparator(name[0]) && IsSeparator(name[1]);
}

// Appends the components of text to parts: empty and "." components are dropped, ".." removes the
// last part (never going above the root). Backslashes separate only in the engine's names; paths
// that come from the system ('/'-separated) keep a backslash as part of a file name.
void AppendComponents(std::string_view text, bool backslashSeparates, std::vector<std::string>& parts) {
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
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
}

// A '/'-separated absolute path in the layer's form: no empty, "." or ".." components, no trailing '/'.
std::string NormalizeSystemPath(std::string_view path) {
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
        if (errno != ERANGE || buffer.size() >= (size_t{1} << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    // Linux marks a working directory outside the process's root as "(unreachable)/...".
    if (buffer.empty() || buffer[0] != '/') return "/";
    return NormalizeSystemPath(buffer);
}

std::string& CurrentFolder() {
    static std::string folder = ReadWorkingDirectory();
    return folder;
}

void AssertMainThread() {
    assert(IsMainThread() && "the current folder is used on the main thread only");
}

// Creates path and its missing parents, private to the user; true when the folder exists afterwards.
bool MakeFolders(const std::string& path) {
    if (IsKind(path, EntryKind::Folder)) return true;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        const int made = mkdir(prefix.c_str(), 0700);
        if (made == 0) ForgetFolderOf(prefix);
        if (made != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return IsKind(path, EntryKind::Folder);
}

// $HOME in the layer's form; "" when unset, empty or relative.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return NormalizeSystemPath(home);
}

std::string ReadLink(const char* path) {
    std::string buffer(256, '\0');
    for (;;) {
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

// ---- Folder listings ----
// A folder's entries, found by folded name, kept per resolved folder.
// A listing is trusted while the folder's identity and modification time are those it was read
// with, and only once that time lies clearly before the read: the file system stamps times at a
// coarse tick, so a change in the same tick as the read would otherwise go unseen. A time in whole
// seconds may come from a file system that keeps no finer one (two seconds on some), so such a
// listing waits out that tick too. Creates, deletes and replaces made through this layer drop the
// listing of their folder at once.

constexpr long long kSettledNanoseconds = 50'000'000;       // well past the kernel's time tick
constexpr long long kSettledWholeSeconds = 2'100'000'000LL; // past a two-second file system tick
constexpr size_t kMaxListings = 256;

struct ListedEntry {
    uint32_t nameAt = 0; // the name's place in the listing's names
    uint32_t nameLength = 0;
    uint32_t foldedHash = 0;
    bool folder = false;
    bool file = false;
    bool link = false; // its kind is asked again at each use
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A folder as a listing of it was read: its identity and modification time.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};

    // Whether st shows the same folder, unchanged.
    bool Matches(const struct stat& st) const {
        return device == st.st_dev && inode == st.st_ino && SameTime(modified, st.st_mtim);
    }
};

// The entries in reading order, their names one after another in one string, and an open-addressed
// table of entry numbers + 1 (0: empty) by the hash of the folded name: a listing is read with no
// allocation per entry, and a look-up walks one short probe run.
struct FolderListing {
    FolderStamp stamp;
    bool settled = false;
    std::string names;
    std::vector<ListedEntry> entries;
    std::vector<uint32_t> table; // a power of two, at least twice the entries

    std::string_view NameOf(const ListedEntry& entry) const {
        return std::string_view(names).substr(entry.nameAt, entry.nameLength);
    }
};

// FNV-1a over the ASCII-folded bytes.
uint32_t FoldedHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 16777619u;
    }
    return hash;
}

void BuildTable(FolderListing& listing) {
    size_t size = 16;
    while (size < 2 * listing.entries.size())
        size *= 2;
    listing.table.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        size_t slot = listing.entries[i].foldedHash & mask;
        while (listing.table[slot] != 0)
            slot = (slot + 1) & mask;
        listing.table[slot] = static_cast<uint32_t>(i + 1);
    }
}

struct ListingCache {
    std::mutex lock;
    std::unordered_map<std::string, FolderListing> folders;
};

ListingCache& Listings() {
    static ListingCache* cache = new ListingCache; // never destroyed: other threads may still look
    return *cache;
}

// Reads dir into listing; false when it cannot be read.
bool ReadListing(const std::string& dir, const struct stat& st, FolderListing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return false;
    listing.names.clear();
    listing.entries.clear();
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        ListedEntry listed;
        listed.nameAt = static_cast<uint32_t>(listing.names.size());
        listed.nameLength = static_cast<uint32_t>(name.size());
        listed.foldedHash = FoldedHash(name);
        listed.link = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        listed.folder = entry->d_type == DT_DIR;
        listed.file = entry->d_type == DT_REG;
        listing.names.append(name);
        listing.entries.push_back(listed);
    }
    closedir(folder);
    BuildTable(listing);
    listing.stamp = FolderStamp{st.st_dev, st.st_ino, st.st_mtim};
    const long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - st.st_mtim.tv_nsec);
    listing.settled = age >= (st.st_mtim.tv_nsec == 0 ? kSettledWholeSeconds : kSettledNanoseconds);
    return true;
}

bool ListedIsKind(const std::string& dir, const FolderListing& listing, const ListedEntry& entry,
                  EntryKind kind) {
    if (entry.link) return IsKind(JoinPath(dir, std::string(listing.NameOf(entry))), kind);
    return kind == EntryKind::Folder ? entry.folder : entry.file;
}

enum class Listed {
    NoFolder, // dir is not a readable folder (any listing of it is dropped)
    Missing,
    Found,
    Unsure, // the held listing alone cannot answer (a link among the candidates)
};

// The case variants of name of that kind in listing: name itself first when exactFirst asks for
// it, else the first in byte order. A link's kind is asked of the file system, unless
// askLinks is false: then a link among the candidates answers Unsure.
Listed FindInListing(const std::string& dir, const FolderListing& listing, const std::string& name,
                     EntryKind kind, bool exactFirst, bool askLinks, std::string& found) {
    const uint32_t hash = FoldedHash(name);
    const size_t mask = listing.table.size() - 1;
    const ListedEntry* best = nullptr;
    for (size_t slot = hash & mask; listing.table[slot] != 0; slot = (slot + 1) & mask) {
        const ListedEntry& entry = listing.entries[listing.table[slot] - 1];
        if (entry.foldedHash != hash) continue;
        const std::string_view entryName = listing.NameOf(entry);
        if (!FoldedEqual(entryName, name)) continue;
        if (entry.link && !askLinks) return Listed::Unsure;
        if (!ListedIsKind(dir, listing, entry, kind)) continue;
        if (exactFirst && entryName == name) {
            best = &entry;
            break;
        }
        if (!best || entryName < listing.NameOf(*best)) best = &entry;
    }
    if (!best) return Listed::Missing;
    found.assign(listing.NameOf(*best));
    return Listed::Found;
}

// Looks name up in the listing of dir: with exactFirst, name itself when it is there with that
// kind; else the first of its case variants of that kind in byte order.
Listed LookUpListed(const std::string& dir, const std::string& name, EntryKind kind, bool exactFirst,
                    std::string& found) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.folders.erase(dir);
        return Listed::NoFolder;
    }
    auto it = cache.folders.find(dir);
    const bool valid = it != cache.folders.end() && it->second.settled && it->second.stamp.Matches(st);
    if (!valid) {
        if (it == cache.folders.end()) {
            if (cache.folders.size() >= kMaxListings) cache.folders.clear();
            it = cache.folders.emplace(dir, FolderListing{}).first;
        }
        if (!ReadListing(dir, st, it->second)) {
            cache.folders.erase(it);
            return Listed::NoFolder;
        }
    }
    return FindInListing(dir, it->second, name, kind, exactFirst, true, found);
}

} // namespace

int OpenFromHeldListing(const std::string& dir, const std::string& name, int flags, bool& missing) {
    missing = false;
    std::string path;
    FolderStamp stamp;
    Listed listed = Listed::Unsure;
    {
        ListingCache& cache = Listings();
        std::lock_guard<std::mutex> hold(cache.lock);
        const auto it = cache.folders.find(dir);
        if (it == cache.folders.end() || !it->second.settled) return -1;
        listed = FindInListing(dir, it->second, name, EntryKind::File, true, false, path);
        if (listed == Listed::Unsure) return -1;
        if (listed == Listed::Found) path = JoinPath(dir, path);
        stamp = it->second.stamp;
    }
    const int fd = listed == Listed::Found ? open(path.c_str(), flags) : -1;
    if (listed == Listed::Found && fd < 0) return -1;
    struct stat st;
    const bool current = stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && stamp.Matches(st);
    if (fd >= 0 && !current) close(fd);
    missing = listed == Listed::Missing && current;
    return current ? fd : -1;
}

bool Split(const char* name, const char* base, SplitPath& out) {
    out.parts.clear();
    out.endsWithSeparator = false;
    if (name == nullptr || name[0] == '\0' || IsDriveOrServerName(name)) return false;
    if (name[0] != '/') {
        if (base != nullptr) {
            if (base[0] != '/') return false;
            AppendComponents(base, false, out.parts);
        } else {
            AssertMainThread();
            AppendComponents(CurrentFolder(), false, out.parts);
        }
    }
    const std::string_view text(name);
    AppendComponents(text, true, out.parts);
    out.endsWithSeparator = IsSeparator(text.back());
    return true;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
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

bool EntryIsKind(const std::string& dir, const dirent* entry, EntryKind kind) {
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

void ForgetListing(const std::string& dir) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.folders.erase(dir);
}

void ForgetFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return;
    ForgetListing(slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string ResolveFolderParts(const std::vector<std::string>& parts, size_t count) {
    std::string dir = Join(parts, count);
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
    if (split.endsWithSeparator || split.parts.empty()) return {};
    const size_t folders = split.parts.size() - 1;
    // The folder's listing answers both the exact name and its case variants; the folders are
    // matched one by one only when they do not exist as written.
    std::string dir = Join(split.parts, folders);
    std::string found;
    Listed listed = LookUpListed(dir, split.parts.back(), EntryKind::File, true, found);
    if (listed == Listed::NoFolder) {
        dir = ResolveFolderParts(split.parts, folders);
        if (dir.empty()) return {};
        listed = LookUpListed(dir, split.parts.back(), EntryKind::File, true, found);
    }
    return listed == Listed::Found ? JoinPath(dir, found) : std::string();
}

} // namespace detail

using detail::EntryKind;

std::string GetCurrentFolder() {
    detail::AssertMainThread();
    return detail::CurrentFolder();
}

bool SetCurrentFolder(const char* path) {
    detail::AssertMainThread();
    std::string folder = ResolveFolder(path);
    if (folder.empty()) return false;
    detail::CurrentFolder() = std::move(folder);
    return true;
}

std::string ResolveFolder(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split)) return {};
    return detail::ResolveFolderParts(split.parts, split.parts.size());
}

std::string ResolveFileForOpen(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split)) return {};
    return detail::ResolveSplitFileForOpen(split);
}

std::string ResolveFileForCreate(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split) || split.endsWithSeparator || split.parts.empty()) return {};
    const std::string dir = detail::ResolveFolderParts(split.parts, split.parts.size() - 1);
    if (dir.empty()) return {};
    const std::string& fileName = split.parts.back();
    const std::string asWritten = detail::JoinPath(dir, fileName);
    struct stat st;
    if (stat(asWritten.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? asWritten : std::string();
    std::string variant;
    if (detail::FindFoldedEntry(dir, fileName, EntryKind::File, variant))
        return detail::JoinPath(dir, variant);
    return asWritten;
}

std::string GetAppDataFolderPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return detail::NormalizeSystemPath(dataHome);
    const std::string home = detail::HomeFolder();
    return home.empty() ? std::string() : detail::JoinPath(home, ".local/share");
}

std::string GetAppDataFolder() {
    const std::string folder = GetAppDataFolderPath();
    if (folder.empty() || !detail::MakeFolders(folder)) return {};
    return folder;
}

bool ExpandEnvironmentStrings(const char* text, std::string& out) {
    out.clear();
    if (text == nullptr) return false;
    const std::string_view source(text);
    size_t i = 0;
    while (i < source.size()) {
        const size_t percent = source.find('%', i);
        const size_t close = percent == std::string_view::npos ? percent : source.find('%', percent + 1);
        if (close == std::string_view::npos) {
            out.append(source.substr(i));
            break;
        }
        out.append(source.substr(i, percent - i));
        if (FoldedEqual(source.substr(percent + 1, close - percent - 1), "USERPROFILE")) {
            const std::string home = detail::HomeFolder();
            if (home.empty()) {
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
    const char* programDir = std::getenv("ZARVO_PROGRAM_DIR");
    if (programDir == nullptr || programDir[0] == '\0') return image;
    const std::string folder =
        programDir[0] == '/' ? detail::NormalizeSystemPath(programDir)
                             : detail::NormalizeSystemPath(detail::ReadWorkingDirectory() + '/' + programDir);
    return detail::JoinPath(folder, image.substr(image.rfind('/') + 1));
}

} // namespace plat
