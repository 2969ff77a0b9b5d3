// Path watches: the inotify watches that vouch for a held folder listing (folder_listings.cpp says
// how): the watch on the listed folder itself, and the watched walk of the folder's path, one watch
// on every folder the walk looks a name up in, kept per path apart from the listings. Each notice
// taken is told to the listings it concerns.
#include "platform/files/path_watches.h"

#include "platform/files/path_resolve.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace plat::detail {
namespace {

// The watched walks kept for paths no listing holds now (they hold watches, no descriptors), so a
// folder listed again after the layer's own change to it is not walked again.
constexpr size_t kMaxSpareWalks = 128;
constexpr uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The links a path's walk follows at most, as the kernel's own walk.
constexpr int kMaxLinksFollowed = 40;

// The local file systems this layer lists (statfs magic numbers): ext2/3/4, XFS, Btrfs, F2FS,
// tmpfs, ramfs, overlay, FAT, exFAT, SquashFS, ISO 9660.
constexpr unsigned long kWatchableFileSystems[] = {0xEF53,     0x58465342, 0x9123683E, 0xF2F52010,
                                                   0x01021994, 0x858458F6, 0x794C7630, 0x4D44,
                                                   0x2011BAB0, 0x73717368, 0x9660};

// Whether a notice (from watch, naming name, or naming nothing when it is about the watched folder
// itself) concerns the walk: a change to an entry it went through, or to a folder on the way.
bool NoticeConcerns(const FolderWalk& walk, int watch, std::string_view name) {
    return std::any_of(walk.steps.begin(), walk.steps.end(), [&](const PathStep& step) {
        return step.watch == watch && (name.empty() || step.name == name);
    });
}

// The kernel dropped a watch (its folder is gone): nothing counts on it any more.
void Forget(Watches& watches, WatchedListings& listings, int watch) {
    watches.watchUses.erase(watch);
    listings.WatchGone(watch);
    for (auto& [dir, walk] : watches.walks) {
        for (PathStep& step : walk.steps) {
            if (step.watch == watch) step.watch = -1;
        }
    }
}

// Adds a use of the watch on the folder at path (a path without links, or a descriptor's own
// path under /proc); -1 when it cannot be watched. A folder watched for the first time must be on
// a file system this layer lists (unless the caller knows it is).
int UseWatch(Watches& watches, const char* path, bool listed = false) {
    if (watches.notices == -2) watches.notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watches.notices < 0) return -1;
    const int watch = inotify_add_watch(watches.notices, path, kWatchedChanges);
    if (watch < 0) return -1;
    const auto [it, first] = watches.watchUses.try_emplace(watch, 0);
    struct statfs fs {};
    if (first && !listed && (statfs(path, &fs) != 0 || !IsListedFileSystem(fs))) {
        watches.watchUses.erase(it);
        inotify_rm_watch(watches.notices, watch);
        return -1;
    }
    ++it->second;
    return watch;
}

void ReleaseSteps(Watches& watches, FolderWalk& walk) {
    for (const PathStep& step : walk.steps)
        ReleaseWatch(watches, step.watch);
    walk.steps.clear();
}

// Appends the components of a '/'-separated path to pending, last first (pending is a stack).
void PushComponents(std::string_view path, std::vector<std::string>& pending) {
    size_t end = path.size();
    while (end > 0) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > start) pending.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        end = slash;
    }
}

// Walks dir (absolute, without "." or ".." components) from the root as the kernel does, into
// walk: each folder is watched before the name is looked up in it. Links are followed (their
// targets' components walked in turn). False when a folder on the way cannot be watched or the
// walk fails.
bool WatchWalk(Watches& watches, const std::string& dir, FolderWalk& walk) {
    std::vector<std::string> pending;
    PushComponents(dir, pending);
    std::string folder = "/"; // where the walk stands: a path without links
    std::string lastFolder;
    int lastWatch = -1;
    int links = 0;
    struct stat st;
    if (stat("/", &st) != 0) return false;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            const size_t slash = folder.rfind('/');
            folder.resize(slash == 0 ? 1 : slash);
            if (stat(folder.c_str(), &st) != 0) return false;
            continue;
        }
        // One watch serves the look-ups in one folder in a row (a link and its target beside it).
        int watch = lastWatch;
        if (folder == lastFolder) {
            ++watches.watchUses[watch];
        } else {
            watch = watches.pathWatches ? UseWatch(watches, folder.c_str()) : -1;
            if (watch < 0) return false;
        }
        walk.steps.push_back(PathStep{watch, name});
        lastFolder = folder;
        lastWatch = watch;
        const std::string next = JoinPath(folder, name);
        if (lstat(next.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            const std::string target = ReadLink(next.c_str());
            if (target.empty() || ++links > kMaxLinksFollowed) return false;
            if (target[0] == '/') folder.assign(1, '/');
            PushComponents(target, pending);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return false;
        folder = next;
    }
    walk.device = st.st_dev;
    walk.inode = st.st_ino;
    return true;
}

// Makes room for one more walk: the least recently used of those no listing holds goes.
void MakeRoomForWalk(Watches& watches, const WatchedListings& listings) {
    if (watches.walks.size() < listings.HeldCount() + kMaxSpareWalks) return;
    auto oldest = watches.walks.end();
    for (auto it = watches.walks.begin(); it != watches.walks.end(); ++it) {
        if (!listings.Holds(it->first) &&
            (oldest == watches.walks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == watches.walks.end()) return;
    ReleaseSteps(watches, oldest->second);
    watches.walks.erase(oldest);
}

} // namespace

bool IsListedFileSystem(const struct statfs& fs) {
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(kWatchableFileSystems), std::end(kWatchableFileSystems), type) !=
           std::end(kWatchableFileSystems);
}

void TakeNotices(Watches& watches, WatchedListings& listings) {
    if (watches.notices < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watches.notices, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(n);) {
            inotify_event notice;
            std::memcpy(&notice, buffer + at, sizeof(notice));
            const char* text = buffer + at + sizeof(inotify_event);
            const size_t room =
                std::min<size_t>(notice.len, static_cast<size_t>(n) - at - sizeof(inotify_event));
            const std::string_view name(text, strnlen(text, room));
            at += sizeof(inotify_event) + notice.len;
            const bool overflow = (notice.mask & IN_Q_OVERFLOW) != 0;
            listings.NoticeThrough(notice.wd, overflow);
            for (auto& [dir, walk] : watches.walks) {
                if (!overflow && !NoticeConcerns(walk, notice.wd, name)) continue;
                walk.changed = true;
                listings.PathChanged(dir);
            }
            if ((notice.mask & IN_IGNORED) != 0) Forget(watches, listings, notice.wd);
        }
    }
}

int WatchHeld(Watches& watches, WatchedListings& listings, int fd) {
    // The watch takes a path: the descriptor's own, so it lands on the folder that was opened.
    char path[32] = "/proc/self/fd/";
    const size_t prefix = std::strlen(path);
    *std::to_chars(path + prefix, path + sizeof(path) - 1, fd).ptr = '\0';
    const int watch = UseWatch(watches, path, true);
    TakeNotices(watches, listings);
    return watch;
}

void ReleaseWatch(Watches& watches, int watch) {
    const auto it = watches.watchUses.find(watch);
    if (it == watches.watchUses.end() || --it->second > 0) return;
    watches.watchUses.erase(it);
    inotify_rm_watch(watches.notices, watch);
    ++watches.watchedChanges;
}

bool Walked(Watches& watches, const WatchedListings& listings, const std::string& dir, dev_t device,
            ino_t inode) {
    auto it = watches.walks.find(dir);
    const bool fresh = it == watches.walks.end();
    if (fresh) {
        MakeRoomForWalk(watches, listings);
        it = watches.walks.emplace(dir, FolderWalk{}).first;
    }
    FolderWalk& walk = it->second;
    walk.lastUse = ++watches.uses;
    const auto endsThere = [&] { return walk.device == device && walk.inode == inode; };
    if (!fresh && !walk.changed && endsThere()) return true;
    // The old steps' watches are given up after the new ones are taken: the watches both use stay.
    FolderWalk old;
    old.steps.swap(walk.steps);
    walk.changed = false;
    const bool walked = WatchWalk(watches, dir, walk);
    ReleaseSteps(watches, old);
    if (!walked) {
        ReleaseSteps(watches, walk);
        watches.walks.erase(it);
        return false;
    }
    return endsThere();
}

void DropWalks(Watches& watches) {
    for (auto& [dir, walk] : watches.walks)
        ReleaseSteps(watches, walk);
    watches.walks.clear();
}

} // namespace plat::detail
