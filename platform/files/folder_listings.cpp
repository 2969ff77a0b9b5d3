// Folder listings: a folder's entries, found by folded name, kept per resolved folder together
// with a descriptor of the folder itself and, where the file system reports every change, watches
// (path_watches.cpp).
//
// A listing answers for its path, not only for the folder it was read from: an open by path must
// find the folder that stands at that path now, not one renamed away or left behind by a link
// pointed elsewhere. It is known unchanged in two ways:
// - By its watches: one on the folder itself, and one on every folder the path's walk looks a name
//   up in (each parent on the way, and the folders a link on the way leads through), each with the
//   name looked up there. The kernel queues a notice for every entry created, removed or renamed
//   in a watched folder before the call that made the change returns, so an empty queue read after
//   an open vouches for the folder's entries and for its path at once; a notice in a parent counts
//   only when it names the entry the path goes through. Only file systems whose changes all pass
//   through this kernel are watched (not network or user-space ones, whose changes made elsewhere
//   give no notice).
// - Otherwise by the status of the folder at the path: the same folder (device and inode), still
//   linked, with the change time it was read with. The change time cannot be set back (setting the
//   modification time sets it to now). The time is trusted only once it lies clearly before the
//   read: the file system stamps times at a coarse tick, so a change in the same tick as the read
//   would otherwise go unseen. A time in whole seconds may come from a file system that keeps no
//   finer one (two seconds on some), so such a listing waits out that tick too.
// Creates, deletes and replaces made through this layer drop the listing of their folder at once.
#include "platform/files/path_resolve.h"
#include "platform/files/path_watches.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace plat::detail {
namespace {

constexpr long long kSettledNanoseconds = 50'000'000;       // well past the kernel's time tick
constexpr long long kSettledWholeSeconds = 2'100'000'000LL; // past a two-second file system tick
// Each listing holds a descriptor: at most this many, and never more than an eighth of the
// process's descriptor limit (read again whenever a listing is added, so a limit changed later
// holds too).
constexpr size_t kMaxListings = 128;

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

// A folder as a listing of it was read: its identity and change time.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};

    // Whether st shows the same folder, unchanged.
    bool Matches(const struct stat& st) const {
        return device == st.st_dev && inode == st.st_ino && SameTime(changed, st.st_ctim);
    }
};

// A listed folder's descriptor: opens in the folder go through it, and its status tells whether
// the folder changed. Shared with the opens under way, so that dropping a listing never closes a
// descriptor one of them still uses.
class HeldFolder {
public:
    explicit HeldFolder(int fd) : m_fd(fd) {}
    ~HeldFolder() { close(m_fd); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

// The entries in reading order, their names one after another in one string, and an open-addressed
// table of entry numbers + 1 (0: empty) by the hash of the folded name: a listing is read with no
// allocation per entry, and a look-up walks one short probe run.
struct FolderListing {
    FolderStamp stamp;
    bool settled = false; // the stamp's change time lies clearly before the read
    std::shared_ptr<const HeldFolder> held;
    bool listed = false; // the folder's file system is one this layer lists
    int watch = -1;      // the folder's own watch; -1: not watched
    // The path's watched walk ends at this folder (else the listing is not watched: its path
    // could not be watched).
    bool walked = false;
    bool changed = false; // a notice came through a watch since the read
    uint64_t lastUse = 0;
    std::string names;
    std::vector<ListedEntry> entries;
    std::vector<uint32_t> table; // a power of two, at least twice the entries

    std::string_view NameOf(const ListedEntry& entry) const {
        return std::string_view(names).substr(entry.nameAt, entry.nameLength);
    }
};

// Eight bytes with their ASCII capitals made small (other bytes, UTF-8 included, unchanged).
uint64_t FoldWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t low = word & ~kHigh;                       // each byte below 0x80: no carries
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;        // high bit: the byte is 'A' or above
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;    // high bit: the byte is above 'Z'
    const uint64_t capitals = fromA & ~pastZ & ~word & kHigh; // ASCII bytes from 'A' to 'Z'
    return word | (capitals >> 2);                            // + 0x20
}

// A hash of the ASCII-folded bytes, eight at a time.
uint32_t FoldedHash(std::string_view name) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    for (size_t at = 0; at < name.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, std::min<size_t>(8, name.size() - at));
        hash = (hash ^ FoldWord(word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    return static_cast<uint32_t>(hash);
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

using ListingMap = std::unordered_map<std::string, FolderListing, PathHash, std::equal_to<>>;

// The held listings and the watches that vouch for them, under one lock.
struct ListingCache final : WatchedListings {
    std::mutex lock;
    ListingMap folders;
    Watches watches;
    uint64_t uses = 0;
    bool listedFileSystems = true; // tests take every file system for one the layer does not list
    uint64_t drops = 0;            // counts listings dropped

    size_t HeldCount() const override { return folders.size(); }
    bool Holds(std::string_view dir) const override { return folders.count(dir) != 0; }

    void NoticeThrough(int watch, bool lost) override {
        for (auto& [dir, listing] : folders) {
            if (lost || listing.watch == watch) MarkChanged(listing);
        }
    }

    void PathChanged(const std::string& dir) override {
        const auto listing = folders.find(dir);
        if (listing != folders.end()) MarkChanged(listing->second);
    }

    void WatchGone(int watch) override {
        for (auto& [dir, listing] : folders) {
            if (listing.watch == watch) listing.watch = -1;
        }
    }

    // Marks a listing changed by a notice.
    void MarkChanged(FolderListing& listing) {
        listing.changed = true;
        ++watches.watchedChanges;
    }
};

ListingCache& Listings() {
    static auto* cache = new ListingCache; // never destroyed: other threads may still look
    return *cache;
}

// How many listings may be held: an eighth of the descriptor limit now, at most kMaxListings.
size_t Capacity() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxListings;
    return std::clamp<size_t>(static_cast<size_t>(limit.rlim_cur / 8), 1, kMaxListings);
}

// Drops a listing; the walk of its path stays, for the next listing of the same path.
void Drop(ListingCache& cache, ListingMap::iterator it) {
    ReleaseWatch(cache.watches, it->second.watch);
    cache.folders.erase(it);
    ++cache.drops;
    // An open under way that asked the dropped listing no longer hears of its folder's changes.
    ++cache.watches.watchedChanges;
}

// Drops every listing and every walk, with their watches.
void DropAll(ListingCache& cache) {
    while (!cache.folders.empty())
        Drop(cache, cache.folders.begin());
    DropWalks(cache.watches);
}

// The entry for dir, made (empty) when there is none; the least recently used listings make room.
ListingMap::iterator Place(ListingCache& cache, std::string_view dir) {
    auto it = cache.folders.find(dir);
    if (it != cache.folders.end()) return it;
    const size_t capacity = Capacity();
    while (cache.folders.size() >= capacity) {
        const auto oldest =
            std::min_element(cache.folders.begin(), cache.folders.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
        Drop(cache, oldest);
    }
    return cache.folders.emplace(std::string(dir), FolderListing{}).first;
}

// Reads the entries of the folder fd into listing.
bool ReadEntries(int fd, FolderListing& listing) {
    listing.names.clear();
    listing.entries.clear();
    constexpr size_t kChunk = 32768;
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    for (;;) {
        const ssize_t n = getdents64(fd, chunk.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        for (size_t at = 0; at + offsetof(dirent64, d_name) < static_cast<size_t>(n);) {
            dirent64 entry;
            std::memcpy(&entry, chunk.get() + at, offsetof(dirent64, d_name));
            if (entry.d_reclen <= offsetof(dirent64, d_name) || at + entry.d_reclen > static_cast<size_t>(n))
                return false;
            const char* text = chunk.get() + at + offsetof(dirent64, d_name);
            const std::string_view name(text, strnlen(text, entry.d_reclen - offsetof(dirent64, d_name)));
            at += entry.d_reclen;
            if (name == "." || name == "..") continue;
            ListedEntry listed;
            listed.nameAt = static_cast<uint32_t>(listing.names.size());
            listed.nameLength = static_cast<uint32_t>(name.size());
            listed.foldedHash = FoldedHash(name);
            listed.link = entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
            listed.folder = entry.d_type == DT_DIR;
            listed.file = entry.d_type == DT_REG;
            listing.names.append(name);
            listing.entries.push_back(listed);
        }
    }
    BuildTable(listing);
    return true;
}

// Reads dir into listing, with a descriptor of the folder held and, on a file system this layer
// lists, the folder and its path watched; false when it cannot be read.
bool ReadListing(ListingCache& cache, const std::string& dir, FolderListing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    auto held = std::make_shared<const HeldFolder>(fd);
    struct stat st;
    struct statfs fs {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    listing.listed = cache.listedFileSystems && fstatfs(fd, &fs) == 0 && IsListedFileSystem(fs);
    // The new watch is taken before the old one is given up, so a watch both use stays.
    const int oldWatch = listing.watch;
    listing.walked = false;
    listing.watch = listing.listed ? WatchHeld(cache.watches, cache, fd) : -1;
    listing.changed = false;
    ReleaseWatch(cache.watches, oldWatch);
    if (!ReadEntries(fd, listing)) return false;
    listing.held = std::move(held);
    listing.stamp = FolderStamp{st.st_dev, st.st_ino, st.st_ctim};
    const long long age = (static_cast<long long>(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - st.st_ctim.tv_nsec);
    listing.settled = age >= (st.st_ctim.tv_nsec == 0 ? kSettledWholeSeconds : kSettledNanoseconds);
    // A change to the path after the folder was opened shows as a walk that ends elsewhere, or
    // as a notice.
    listing.walked =
        listing.watch >= 0 && Walked(cache.watches, cache, dir, listing.stamp.device, listing.stamp.inode);
    return true;
}

bool ListedIsKind(std::string_view dir, const FolderListing& listing, const ListedEntry& entry,
                  EntryKind kind) {
    if (entry.link) return IsKind(JoinPath(std::string(dir), std::string(listing.NameOf(entry))), kind);
    return kind == EntryKind::Folder ? entry.folder : entry.file;
}

// The case variants of name (whose FoldedHash is hash) of that kind in listing: name itself first
// when exactFirst asks for it, else the first in byte order. A link's kind is asked of the file
// system, unless askLinks is false: then a link among the candidates answers Unsure.
Listed FindInListing(std::string_view dir, const FolderListing& listing, std::string_view name, uint32_t hash,
                     EntryKind kind, bool exactFirst, bool askLinks, const ListedEntry*& best) {
    best = nullptr;
    const size_t mask = listing.table.size() - 1;
    for (size_t slot = hash & mask; listing.table[slot] != 0; slot = (slot + 1) & mask) {
        const ListedEntry& entry = listing.entries[listing.table[slot] - 1];
        if (entry.foldedHash != hash) continue;
        const std::string_view entryName = listing.NameOf(entry);
        const bool exact = entryName == name;
        if (!exact && !FoldedEqual(entryName, name)) continue;
        if (entry.link && !askLinks) return Listed::Unsure;
        if (!ListedIsKind(dir, listing, entry, kind)) continue;
        if (exactFirst && exact) {
            best = &entry;
            break;
        }
        if (!best || entryName < listing.NameOf(*best)) best = &entry;
    }
    return best ? Listed::Found : Listed::Missing;
}

// A held listing's answer for a file, taken under the cache's lock and used after it: the folder's
// descriptor (taken by the caller where it needs it), the listing's stamp, and the name on disk.
struct HeldAnswer {
    std::shared_ptr<const HeldFolder> folder;
    FolderStamp stamp;
    bool settled = false;
    bool watched = false; // the folder and its path are watched and no notice came for them
    bool listed = false;  // the folder's file system is one this layer lists
    bool found = false;
    char name[NAME_MAX + 1];
};

FolderListing* FindHeld(ListingCache& cache, std::string_view dir) {
    const auto it = cache.folders.find(dir);
    return it == cache.folders.end() ? nullptr : &it->second;
}

// The listing held for dir, or null. The thread's last answer is kept: opens come in runs from
// one folder, and a listing stays where it is until it is dropped.
FolderListing* HeldListing(ListingCache& cache, std::string_view dir) {
    struct Last {
        std::string dir;
        FolderListing* listing = nullptr;
        uint64_t drops = 0;
    };
    thread_local Last last;
    if (last.listing != nullptr && last.drops == cache.drops && last.dir == dir) return last.listing;
    last.listing = FindHeld(cache, dir);
    last.dir.assign(dir);
    last.drops = cache.drops;
    return last.listing;
}

// The listings held for folders (null where none is), kept per thread for the next search through
// the same folders.
FolderListing* const* HeldListings(ListingCache& cache, const std::vector<std::string>& folders) {
    struct Last {
        std::vector<std::string> folders;
        std::vector<FolderListing*> listings;
        uint64_t drops = 0;
    };
    thread_local Last last;
    if (last.drops != cache.drops || last.folders != folders) {
        last.folders = folders;
        last.listings.assign(folders.size(), nullptr);
        last.drops = cache.drops;
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        if (last.listings[i] == nullptr) last.listings[i] = FindHeld(cache, folders[i]);
    }
    return last.listings.data();
}

// Looks name (a file, whose FoldedHash is hash) up in listing; false when the listing alone cannot
// answer (a link among the candidates).
bool AskHeldListing(ListingCache& cache, FolderListing& listing, std::string_view name, uint32_t hash,
                    HeldAnswer& answer) {
    const ListedEntry* entry = nullptr;
    const Listed listed = FindInListing({}, listing, name, hash, EntryKind::File, true, false, entry);
    if (listed == Listed::Unsure || (entry != nullptr && entry->nameLength > NAME_MAX)) return false;
    listing.lastUse = ++cache.uses;
    answer.stamp = listing.stamp;
    answer.settled = listing.settled;
    answer.watched = listing.watch >= 0 && listing.walked && !listing.changed;
    answer.listed = listing.listed;
    answer.found = listed == Listed::Found;
    if (answer.found) {
        const std::string_view onDisk = listing.NameOf(*entry);
        onDisk.copy(answer.name, onDisk.size());
        answer.name[onDisk.size()] = '\0';
    }
    return true;
}

// Whether the folder at dir is, by its status now, the answer's folder, unchanged since the
// listing was read.
bool FolderAtPathUnchanged(std::string_view dir, const HeldAnswer& answer) {
    const std::string path(dir);
    struct stat st;
    return answer.settled && stat(path.c_str(), &st) == 0 && st.st_nlink > 0 && answer.stamp.Matches(st);
}

// Whether no notice came through the watches since the cache counted seen changes.
bool NoChangeSince(ListingCache& cache, uint64_t seen) {
    std::lock_guard<std::mutex> hold(cache.lock);
    TakeNotices(cache.watches, cache);
    return cache.watches.watchedChanges == seen;
}

// Opens the found entry through the folder's descriptor; the caller then checks the folder
// unchanged: an entry cannot change its kind or name without a change to its folder, so what
// opened is the regular file the listing shows. -1 when the open fails or the listing cannot be
// trusted by its status.
int OpenAnswer(const HeldAnswer& answer, int flags) {
    if (!answer.watched && !answer.settled) return -1;
    return openat(answer.folder->Fd(), answer.name, flags);
}

// Whether the answer still holds: by the watches when it is watched, else by the status of the
// folder at dir.
bool StillTrue(ListingCache& cache, const HeldAnswer& answer, std::string_view dir, uint64_t seen) {
    return answer.watched ? NoChangeSince(cache, seen) : FolderAtPathUnchanged(dir, answer);
}

// Hands fd out (-1: the listings hold no such file) when what it was opened by still holds;
// otherwise closes it and answers -1 with nothing noted.
int HandOut(int fd, bool holds, const HeldAnswer& answer, HeldOpen& outcome) {
    if (!holds) {
        if (fd >= 0) close(fd);
        return -1;
    }
    outcome.missing = fd < 0;
    outcome.listedFileSystem = answer.listed;
    return fd;
}

// Splits a name relative to some folder, in one pass: folders receives its folder components
// joined with '/' ("" for none), file its last component. False for a name that needs Split's
// handling: empty, a drive or server name, an empty, "." or ".." component, or a trailing separator.
bool SplitPlainName(const char* name, std::string& folders, std::string_view& file) {
    folders.clear();
    if (name[0] == '\0' || name[1] == ':' || (IsSeparator(name[0]) && IsSeparator(name[1]))) return false;
    const char* part = IsSeparator(name[0]) ? name + 1 : name;
    for (const char* at = part;; ++at) {
        const char c = *at;
        if (c != '\0' && !IsSeparator(c)) continue;
        const size_t length = static_cast<size_t>(at - part);
        if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))) return false;
        if (c == '\0') {
            file = std::string_view(part, length);
            return true;
        }
        if (!folders.empty()) folders += '/';
        folders.append(part, length);
        part = at + 1;
    }
}

// base joined with folders (both as SplitPlainName and the layer give them) into dir; base itself
// when there are no folders.
std::string_view JoinFolders(std::string_view base, const std::string& folders, std::string& dir) {
    if (folders.empty()) return base;
    dir.assign(base);
    if (dir.size() > 1) dir += '/';
    dir += folders;
    return dir;
}

} // namespace

Listed LookUpListed(const std::string& dir, std::string_view name, EntryKind kind, bool exactFirst,
                    std::string& found) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    auto it = cache.folders.find(dir);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (it != cache.folders.end()) Drop(cache, it);
        return Listed::NoFolder;
    }
    if (it == cache.folders.end() || !it->second.settled || it->second.changed ||
        !it->second.stamp.Matches(st)) {
        it = Place(cache, dir);
        if (!ReadListing(cache, dir, it->second)) {
            Drop(cache, it);
            return Listed::NoFolder;
        }
    }
    it->second.lastUse = ++cache.uses;
    const ListedEntry* entry = nullptr;
    const Listed listed =
        FindInListing(dir, it->second, name, FoldedHash(name), kind, exactFirst, true, entry);
    if (listed == Listed::Found) found.assign(it->second.NameOf(*entry));
    return listed;
}

int OpenFromHeldListing(const char* name, const char* base, int flags, HeldOpen& outcome) {
    outcome = HeldOpen{};
    if (name == nullptr) return -1;
    thread_local std::string folders;
    thread_local std::string joined;
    std::string_view file;
    if (!SplitPlainName(name, folders, file)) return -1;
    std::string_view start = "/";
    if (name[0] != '/')
        start = base != nullptr ? std::string_view(base) : std::string_view(CurrentFolderPath());
    const std::string_view dir = JoinFolders(start, folders, joined);
    ListingCache& cache = Listings();
    HeldAnswer answer;
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        // A listing a notice marked changed is read again by the checked way first.
        FolderListing* listing = HeldListing(cache, dir);
        if (listing == nullptr || listing->changed ||
            !AskHeldListing(cache, *listing, file, FoldedHash(file), answer))
            return -1;
        answer.folder = listing->held;
        seen = cache.watches.watchedChanges;
    }
    const int fd = answer.found ? OpenAnswer(answer, flags) : -1;
    if (answer.found && fd < 0) return -1;
    return HandOut(fd, StillTrue(cache, answer, dir, seen), answer, outcome);
}

int OpenFromHeldListings(const char* name, const std::vector<std::string>& folders, int flags,
                         HeldOpen& outcome) {
    outcome = HeldOpen{};
    if (name == nullptr || IsSeparator(name[0])) return -1;
    // The name's folders, the same below each search folder.
    thread_local std::string below;
    thread_local std::string joined;
    std::string_view file;
    if (!SplitPlainName(name, below, file)) return -1;
    ListingCache& cache = Listings();
    HeldAnswer answer;
    size_t found = 0;
    bool passedOver = false;
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        FolderListing* const* held = below.empty() ? HeldListings(cache, folders) : nullptr;
        const uint32_t hash = FoldedHash(file);
        // Every folder before the one that holds the file answers from a watched listing.
        for (; found < folders.size(); ++found) {
            if (folders[found].empty()) continue;
            FolderListing* listing = held != nullptr ? held[found] : nullptr;
            if (held == nullptr) listing = FindHeld(cache, JoinFolders(folders[found], below, joined));
            if (listing == nullptr || listing->changed ||
                !AskHeldListing(cache, *listing, file, hash, answer))
                return -1;
            if (answer.found) {
                answer.folder = listing->held;
                break;
            }
            if (!answer.watched) return -1;
            passedOver = true;
        }
        seen = cache.watches.watchedChanges;
    }
    const int fd = answer.found ? OpenAnswer(answer, flags) : -1;
    if (answer.found && fd < 0) return -1;
    // The folder that holds the file is checked as a direct open checks it; the folders passed
    // over by the watches, once for them all.
    bool holds = fd < 0 || StillTrue(cache, answer, JoinFolders(folders[found], below, joined), seen);
    if (holds && passedOver && !(fd >= 0 && answer.watched)) holds = NoChangeSince(cache, seen);
    return HandOut(fd, holds, answer, outcome);
}

void ForgetListing(std::string_view dir) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    const auto it = cache.folders.find(dir);
    if (it != cache.folders.end()) Drop(cache, it);
}

void ForgetFolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return;
    ForgetListing(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

void UseListedFileSystems(bool use) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.listedFileSystems = use;
    DropAll(cache);
}

void UsePathWatches(bool use) {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.watches.pathWatches = use;
    DropAll(cache);
}

} // namespace plat::detail
