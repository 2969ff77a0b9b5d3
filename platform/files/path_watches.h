// Internal to platform/files: the watches that vouch for held folder listings (path_watches.cpp).
// One inotify descriptor serves them all: the watch on each listed folder itself, and the watched
// walks of the listed folders' paths, one watch on every folder a walk looks a name up in. The
// listings (folder_listings.cpp) keep the watches inside their cache and use them under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

struct statfs;

namespace plat::detail {

// Whether the file system is one this layer lists: every change passes through this kernel, and
// opening a regular file without waiting (O_NONBLOCK) changes nothing about how it reads or writes.
bool IsListedFileSystem(const struct statfs& fs);

// Looks folders up by any string-like key without making a std::string of it.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
};

// One look-up of a path's walk: the name looked up in a watched folder.
struct PathStep {
    int watch = -1; // the folder's watch; -1 once the kernel dropped it
    std::string name;
};

// The walk of a folder's path from the root, as the kernel walks it: every look-up made in a
// folder watched from before it was made, so any later change to an entry the walk went through
// gives a notice. Kept per path, apart from the listings.
struct FolderWalk {
    std::vector<PathStep> steps;
    dev_t device = 0; // the folder the walk ended at
    ino_t inode = 0;
    bool changed = false; // a notice concerned one of the steps since the walk
    uint64_t lastUse = 0;
};

using WalkMap = std::unordered_map<std::string, FolderWalk, PathHash, std::equal_to<>>;

struct Watches {
    int notices = -2;        // the watches' descriptor; -1: none to be had, -2: not asked for yet
    bool pathWatches = true; // tests take every folder on a path for one that cannot be watched
    // The uses of each watch (a listed folder's own, and the steps of the walks through it): a
    // watch goes when its last use does.
    std::unordered_map<int, uint32_t> watchUses;
    WalkMap walks; // by the same paths as the listings
    uint64_t uses = 0;
    uint64_t watchedChanges = 0; // counts notices taken, watches given up and listings dropped
};

// What the watches ask of the listings they vouch for and tell them of the notices.
class WatchedListings {
public:
    // How many listings are held, and whether one is held for dir.
    virtual size_t HeldCount() const = 0;
    virtual bool Holds(std::string_view dir) const = 0;
    // A notice came through watch; with lost, notices were lost (the queue overflowed): it
    // concerns every watch.
    virtual void NoticeThrough(int watch, bool lost) = 0;
    // A notice concerned the walk of dir's path.
    virtual void PathChanged(const std::string& dir) = 0;
    // The kernel dropped watch (its folder is gone): nothing counts on it any more.
    virtual void WatchGone(int watch) = 0;

protected:
    ~WatchedListings() = default;
};

// Reads the queued notices: each is told to the listings it concerns, through their folders' own
// watches or their paths' walks; a lost notice (the queue overflowed) concerns every listing and
// walk.
void TakeNotices(Watches& watches, WatchedListings& listings);

// A watch on the folder fd holds (on a file system this layer lists); -1 without one. The notices
// queued so far are taken, so what the listing read next shows is not marked changed by a notice
// from before it.
int WatchHeld(Watches& watches, WatchedListings& listings, int fd);

// Gives up one use of a watch; the watch goes with its last use.
void ReleaseWatch(Watches& watches, int watch);

// Whether the watched walk of dir ends at the folder device and inode name: a walk kept from before
// serves while no notice concerned it (the notices were taken just before) and it ends there;
// otherwise dir is walked anew.
bool Walked(Watches& watches, const WatchedListings& listings, const std::string& dir, dev_t device,
            ino_t inode);

// Drops every walk, with its watches.
void DropWalks(Watches& watches);

} // namespace plat::detail
