#include "platform/files/files.h"

#include "platform/files/path_resolve.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

using detail::EntryKind;

int AccessFlags(uint32_t access) {
    if ((access & GENERIC_WRITE) != 0) return (access & GENERIC_READ) != 0 ? O_RDWR : O_WRONLY;
    return O_RDONLY;
}

// The flags every open of an existing name adds. O_NONBLOCK keeps the open itself from waiting on
// a pipe or device that took the file's place since the name was resolved; a regular file on a
// local file system reads and writes the same with it, elsewhere (user-space and network file
// systems) the descriptor is switched back to blocking.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// A descriptor known to be a regular file made blocking again; -1 (closed) on failure.
int Blocking(int fd) {
    if (fcntl(fd, F_SETFL, 0) == 0) return fd;
    close(fd);
    return -1;
}

// Opens path as a regular file: anything else that took the file's place since the name was
// resolved is refused and closed.
int OpenRegular(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | kOpenFlags, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return Blocking(fd);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes a rename inside dir durable. Best effort: the rename has happened either way.
void SyncFolder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

constexpr std::string_view kReplaceMark = ".tmp";

// Who made a replacement's temporary: the process id and the number that process drew at its
// start. The id alone does not tell a leftover from a write under way: in a container the game is
// often process 1 at every start, so the leftovers of a crash carry the id of the next start too.
struct ReplaceOwner {
    long pid = -1;      // -1: not a temporary's name
    uint64_t token = 0; // 0: a name without a start number (made before names carried one)
};

// This start's number: drawn once, never 0. A forked child keeps it but has its own process id.
uint64_t StartToken() {
    static const uint64_t token = [] {
        uint64_t drawn = 0;
        if (getrandom(&drawn, sizeof(drawn), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(drawn))) {
            // No random bytes yet this early after boot: the clocks and the stack's place instead.
            timespec wall{};
            timespec since{};
            clock_gettime(CLOCK_REALTIME, &wall);
            clock_gettime(CLOCK_MONOTONIC, &since);
            drawn = (static_cast<uint64_t>(wall.tv_sec) * 1'000'000'007ULL) ^
                    static_cast<uint64_t>(wall.tv_nsec) ^ (static_cast<uint64_t>(since.tv_nsec) << 32) ^
                    reinterpret_cast<uintptr_t>(&wall);
        }
        return drawn != 0 ? drawn : 1;
    }();
    return token;
}

// The owner in a replacement's temporary name ("." + target + ".tmp" + pid + "_" + start number +
// "_" + serial; without the start number in names made before they carried one), or pid -1 for
// any other name.
ReplaceOwner ReplaceTempOwner(std::string_view name) {
    ReplaceOwner owner;
    if (name.size() < 2 || name[0] != '.') return owner;
    const size_t mark = name.rfind(kReplaceMark);
    if (mark == std::string_view::npos || mark < 2) return owner;
    std::string_view tail = name.substr(mark + kReplaceMark.size());
    // The fields between the underscores: each a run of digits.
    std::string_view fields[3];
    size_t count = 0;
    for (;;) {
        const size_t bar = tail.find('_');
        const std::string_view field = tail.substr(0, bar);
        if (count == 3 || field.empty() || field.size() > 20 ||
            !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return owner;
        fields[count++] = field;
        if (bar == std::string_view::npos) break;
        tail.remove_prefix(bar + 1);
    }
    if (count < 2 || fields[0].size() > 10) return owner;
    uint64_t token = 0;
    if (count == 3 &&
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), token).ec != std::errc())
        return owner;
    long pid = -1;
    std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), pid);
    owner.pid = pid;
    owner.token = token;
    return owner;
}

// File systems stamp times at a coarse tick, two seconds at the coarsest: a time read back may lie
// up to that much before the moment it stands for.
constexpr long long kFileTimeSlack = 2'100'000'000LL;

long long Nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// When this process started, in nanoseconds on the real-time clock (at most a clock tick early);
// false when the system does not tell.
bool ProcessStartNanoseconds(long long& started) {
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (n <= 0) return false;
    // "pid (name) state ..." with the start time, in clock ticks since boot, the 20th field after
    // the name (which may hold spaces and parentheses itself).
    const std::string_view line(text, static_cast<size_t>(n));
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string_view::npos) return false;
    std::string_view rest = line.substr(nameEnd + 1);
    unsigned long long ticks = 0;
    for (int field = 0; field < 20; ++field) {
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
        const size_t end = std::min(rest.size(), rest.find(' '));
        if (field == 19 && std::from_chars(rest.data(), rest.data() + end, ticks).ec != std::errc())
            return false;
        rest.remove_prefix(end);
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec sinceBoot{};
    timespec now{};
    if (perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 ||
        clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const long long startedSinceBoot = static_cast<long long>(ticks) * 1'000'000'000LL / perSecond;
    started = Nanoseconds(now) - (Nanoseconds(sinceBoot) - startedSinceBoot);
    return true;
}

// Advances over one UTF-8 character.
const char* NextCharacter(const char* s) {
    ++s;
    while ((static_cast<unsigned char>(*s) & 0xC0u) == 0x80u)
        ++s;
    return s;
}

// A descriptor opened from held listings as it is handed out: made blocking again unless its file
// system is one where opening without waiting changes nothing for a regular file.
int HandedOut(int fd, const detail::HeldOpen& outcome) {
    return fd < 0 || outcome.listedFileSystem ? fd : Blocking(fd);
}

} // namespace

int OpenFile(const char* name, uint32_t access, const char* base) {
    // A warm folder answers from its held listing: the open and one check that it still holds.
    detail::HeldOpen outcome;
    const int fd = detail::OpenFromHeldListing(name, base, AccessFlags(access) | kOpenFlags, outcome);
    if (fd >= 0) return HandedOut(fd, outcome);
    if (outcome.missing) return -1;
    detail::SplitPath split;
    if (!detail::Split(name, base, split)) return -1;
    const std::string path = detail::ResolveSplitFileForOpen(split);
    if (path.empty()) return -1;
    return OpenRegular(path, AccessFlags(access));
}

int OpenFileInFolders(const char* name, uint32_t access, const std::vector<std::string>& folders) {
    detail::HeldOpen outcome;
    const int fd = detail::OpenFromHeldListings(name, folders, AccessFlags(access) | kOpenFlags, outcome);
    if (fd >= 0) return HandedOut(fd, outcome);
    if (outcome.missing) return -1;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const int opened = OpenFile(name, access, folder.c_str());
        if (opened >= 0) return opened;
    }
    return -1;
}

int CreateFile(const char* name, uint32_t access, const char* base) {
    const std::string path = ResolveFileForCreate(name, base);
    if (path.empty()) return -1;
    const int mode = (access & GENERIC_WRITE) != 0 ? AccessFlags(access) : O_RDWR;
    const int fd = OpenRegular(path, mode | O_CREAT | O_TRUNC);
    detail::ForgetFolderOf(path);
    return fd;
}

namespace {

// Repeats one read or write call (transfer(fd, bytes, count)) until n bytes moved, the end, or an
// error other than an interruption; answers the bytes moved.
template <class Byte, class Transfer>
uint32_t TransferAll(int fd, Byte* bytes, uint32_t n, Transfer transfer) {
    if (fd < 0 || bytes == nullptr) return 0;
    uint32_t done = 0;
    while (done < n) {
        const ssize_t moved = transfer(fd, bytes + done, n - done);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += static_cast<uint32_t>(moved);
    }
    return done;
}

} // namespace

uint32_t ReadFile(int fd, void* buffer, uint32_t n) {
    return TransferAll(fd, static_cast<unsigned char*>(buffer), n, read);
}

uint32_t ReadFileAt(int fd, void* buffer, uint32_t n, int64_t offset) {
    auto* const start = static_cast<unsigned char*>(buffer);
    return TransferAll(fd, start, n, [&](int file, unsigned char* at, size_t count) {
        return pread(file, at, count, offset + (at - start));
    });
}

uint32_t WriteFile(int fd, const void* data, uint32_t n) {
    return TransferAll(fd, static_cast<const unsigned char*>(data), n, write);
}

int64_t SeekFile(int fd, int64_t offset, int origin) {
    if (fd < 0) return -1;
    int whence;
    switch (origin) {
        case FILE_BEGIN:
            whence = SEEK_SET;
            break;
        case FILE_CURRENT:
            whence = SEEK_CUR;
            break;
        case FILE_END:
            whence = SEEK_END;
            break;
        default:
            return -1;
    }
    return lseek(fd, offset, whence);
}

int64_t TellFile(int fd) {
    if (fd < 0) return -1;
    return lseek(fd, 0, SEEK_CUR);
}

int64_t GetFileSize(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool TruncateFile(int fd) {
    const int64_t position = TellFile(fd);
    return position >= 0 && ftruncate(fd, position) == 0;
}

bool FlushFile(int fd) {
    return fd >= 0 && fsync(fd) == 0;
}

int DupFile(int fd) {
    if (fd < 0) return -1;
    return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool CloseFile(int fd) {
    return fd >= 0 && close(fd) == 0;
}

bool DeleteFile(const char* name, const char* base) {
    const std::string path = ResolveFileForOpen(name, base);
    if (path.empty()) return false;
    const bool deleted = unlink(path.c_str()) == 0;
    detail::ForgetFolderOf(path);
    return deleted;
}

namespace {

// How many names an entry put aside tries before it gives up: "<name><suffix>", then
// "<name>.1<suffix>" up to "<name>.<kAsideNames - 1><suffix>".
constexpr unsigned kAsideNames = 100000;

// Renames from to to, failing with EEXIST when an entry of the name to exists: it is never
// replaced. folder tells whether from is a folder.
bool RenameNoReplace(const std::string& from, const std::string& to, bool folder) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: the name is claimed first by an entry made
    // only when the name is free (a folder for a folder, else a file), and the rename then
    // replaces nothing but that claim.
    if (folder) {
        if (mkdir(to.c_str(), 0700) != 0) return false;
    } else {
        const int claim = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (claim < 0) return false;
        close(claim);
    }
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    const int failure = errno;
    if (folder) {
        rmdir(to.c_str());
    } else {
        unlink(to.c_str());
    }
    errno = failure;
    return false;
}

// Renames the entry at path (the entry itself, a link included) in its folder to its name with
// suffix appended, or, when an entry has that name, to the first free one of "<name>.1<suffix>",
// "<name>.2<suffix>", ...: an entry put aside before is never replaced. Answers the new name
// (its last component); "" when there is no entry at path or no rename succeeds.
std::string RenameAside(const std::string& path, const char* suffix) {
    if (path.empty() || suffix == nullptr || suffix[0] == '\0' || std::strchr(suffix, '/') != nullptr)
        return std::string();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return std::string();
    std::string aside;
    for (unsigned n = 0; n < kAsideNames; ++n) {
        aside = n == 0 ? path + suffix : path + '.' + std::to_string(n) + suffix;
        if (RenameNoReplace(path, aside, S_ISDIR(st.st_mode))) break;
        aside.clear();
        if (errno != EEXIST) break;
    }
    detail::ForgetFolderOf(path);
    return aside.empty() ? aside : aside.substr(aside.rfind('/') + 1);
}

// The path at which name stands as written ("" when its folders do not resolve).
std::string AsWrittenPath(const char* name, const char* base) {
    std::string dir;
    std::string fileName;
    return detail::SplitFileName(name, base, dir, fileName) ? detail::JoinPath(dir, fileName) : std::string();
}

} // namespace

std::string PutFileAside(const char* name, const char* suffix, const char* base) {
    return RenameAside(ResolveFileForOpen(name, base), suffix);
}

bool IsNonFileEntry(const char* name, const char* base) {
    const std::string path = AsWrittenPath(name, base);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string PutEntryAside(const char* name, const char* suffix, const char* base) {
    return RenameAside(AsWrittenPath(name, base), suffix);
}

bool CreateFolder(const char* name, const char* base) {
    detail::SplitPath split;
    if (!detail::Split(name, base, split) || split.parts.empty()) return false;
    const std::string dir = detail::ResolveFolderParts(split.parts, split.parts.size() - 1);
    if (dir.empty()) return false;
    std::string existing;
    if (detail::FindEntry(dir, split.parts.back(), EntryKind::Folder, existing)) return true;
    const std::string path = detail::JoinPath(dir, split.parts.back());
    const int made = mkdir(path.c_str(), 0777);
    detail::ForgetListing(dir);
    if (made == 0) return true;
    return errno == EEXIST && detail::IsKind(path, EntryKind::Folder);
}

bool MatchesPattern(const char* name, const char* pattern) {
    if (name == nullptr || pattern == nullptr) return false;
    const char* n = name;
    const char* p = pattern;
    const char* star = nullptr; // the last '*' seen, and where in name its run currently ends
    const char* starEnd = nullptr;
    while (*n != '\0') {
        if (*p == '*') {
            star = p++;
            starEnd = n;
        } else if (*p == '?') {
            ++p;
            n = NextCharacter(n);
        } else if (*p != '\0' && FoldAscii(*p) == FoldAscii(*n)) {
            ++p;
            ++n;
        } else if (star != nullptr) {
            p = star + 1;
            starEnd = NextCharacter(starEnd);
            n = starEnd;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

std::vector<std::string> ListFiles(const char* pattern, const char* base) {
    std::vector<std::string> names;
    detail::SplitPath split;
    if (!detail::Split(pattern, base, split) || split.endsWithSeparator || split.parts.empty()) return names;
    // The pattern is the last component as written: "." or ".." there names a folder, not a pattern.
    const std::string_view text(pattern);
    const std::string_view last = text.substr(text.find_last_of("\\/") + 1);
    if (last == "." || last == "..") return names;
    const std::string dir = detail::ResolveFolderParts(split.parts, split.parts.size() - 1);
    if (dir.empty()) return names;
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return names;
    const char* wanted = split.parts.back().c_str();
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (MatchesPattern(entry->d_name, wanted) && detail::EntryIsKind(dir, entry, EntryKind::File)) {
            names.emplace_back(name);
        }
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// A replacement's writer holds a lock on its temporary from its creation to its commit or
// abandonment: the lock of an open file description, which the kernel drops with the last
// descriptor of it, so a writer that dies leaves its temporary unlocked whenever it dies, while one
// that is stopped, swapped out or waiting on a long flush keeps it.
enum class TempLock {
    Taken,       // this descriptor holds it now
    Held,        // someone else holds it: a writer at work, or a sweep removing the temporary
    Unsupported, // the file system keeps no such locks: only the temporary's age tells
};

TempLock LockTemporary(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET; // l_start and l_len 0: the whole file, however long it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return TempLock::Taken;
    if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP) return TempLock::Unsupported;
    return TempLock::Held;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary name in dirFd, seen as the regular file seen, when no writer holds its
// lock (or the file system keeps none). The sweep holds the lock itself while it removes the name,
// so a writer that locks the file only now finds it gone and starts over. A temporary this user
// may not open at all (left with a target's mode that gives its owner nothing, by a writer that
// died in its commit or by a build that gave temporaries their target's mode at once) is judged
// by its age alone, as where the file system keeps no locks.
bool RemoveUnlockedTemporary(int dirFd, const char* name, const struct stat& seen) {
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    short type = F_RDLCK;
    int fd = openat(dirFd, name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) {
        fd = openat(dirFd, name, O_WRONLY | kFlags);
        type = F_WRLCK;
    }
    if (fd < 0) {
        struct stat now;
        return errno == EACCES && fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameFile(now, seen) && unlinkat(dirFd, name, 0) == 0;
    }
    struct stat st;
    const bool removed = fstat(fd, &st) == 0 && SameFile(st, seen) &&
                         LockTemporary(fd, type) != TempLock::Held && unlinkat(dirFd, name, 0) == 0;
    close(fd);
    return removed;
}

// Whether the entry at path, not followed, is the file open at fd.
bool HoldsEntry(int fd, const std::string& path) {
    struct stat held;
    struct stat named;
    return fstat(fd, &held) == 0 && fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(held, named);
}

} // namespace

int BeginReplace(const char* name, uint32_t access, PendingReplace& pending, const char* base) {
    pending.target.clear();
    pending.temp.clear();
    std::string target = ResolveFileForCreate(name, base);
    if (target.empty()) return -1;
    const std::string dir = FolderOf(target);
    // Hidden, and ending in a number, so that no listing of the target's extension shows it.
    std::string stem(1, '.');
    stem.append(target, target.rfind('/') + 1, 200);
    stem += kReplaceMark;
    stem += std::to_string(getpid());
    stem += '_';
    stem += std::to_string(StartToken());
    const int flags = ((access & GENERIC_WRITE) != 0 ? AccessFlags(access) : O_RDWR) | O_CREAT | O_EXCL;
    static std::atomic<uint32_t> s_serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = detail::JoinPath(dir, stem + "_" + std::to_string(s_serial++));
        // O_EXCL makes a new regular file or fails; it never opens what is already there.
        const int fd = open(temp.c_str(), flags | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Locked at once. A sweep that came between the creation and the lock (this process
        // stopped in between, the temporary old by then) holds the lock or has removed the name:
        // the write starts over under a new name.
        const TempLock lock = LockTemporary(fd, F_WRLCK);
        struct stat own;
        if (lock == TempLock::Held || fstat(fd, &own) != 0 || own.st_nlink == 0) {
            if (lock == TempLock::Held) unlink(temp.c_str());
            close(fd);
            continue;
        }
        // Its owner's alone to read and write while it is written, whatever the target's mode, so
        // that a sweep run by the owner can open it to test its lock; the mode a new file gets
        // (0666 less the umask) is the commit's when there is no target to take the mode of.
        pending.mode = own.st_mode & 07777;
        fchmod(fd, S_IRUSR | S_IWUSR);
        pending.target = std::move(target);
        pending.temp = std::move(temp);
        return fd;
    }
    return -1;
}

bool CommitReplace(int fd, PendingReplace& pending, bool complete) {
    if (pending.temp.empty()) {
        if (fd >= 0) close(fd);
        return false;
    }
    // The descriptor, and with it the temporary's lock, stays open until the temporary has its
    // final name: until then a sweep must see a write under way.
    bool ok = complete && fd >= 0;
    if (ok) {
        // A rewritten file keeps its permissions, as it would when emptied in place (best effort:
        // some file systems keep no modes).
        struct stat target;
        fchmod(fd, stat(pending.target.c_str(), &target) == 0 ? target.st_mode & 07777 : pending.mode);
        ok = fsync(fd) == 0;
    }
    // What stands at the temporary's name is renamed: only the file written, never what took its
    // place meanwhile (its name removed, or a link or a pipe put there).
    const bool own = fd < 0 || HoldsEntry(fd, pending.temp);
    if (ok && (!own || rename(pending.temp.c_str(), pending.target.c_str()) != 0)) ok = false;
    if (!ok && own) unlink(pending.temp.c_str());
    // The content is on the disk already: a close that reports an error changes nothing of it.
    if (fd >= 0) close(fd);
    if (ok) SyncFolder(FolderOf(pending.target));
    detail::ForgetFolderOf(pending.target);
    pending.temp.clear();
    return ok;
}

void AbandonReplace(int fd, PendingReplace& pending) {
    if (!pending.temp.empty()) {
        unlink(pending.temp.c_str());
        detail::ForgetFolderOf(pending.temp);
    }
    if (fd >= 0) close(fd);
    pending.temp.clear();
}

int RemoveLeftoverReplaceFiles(const char* folder) {
    if (folder == nullptr || folder[0] != '/') return 0;
    // A temporary's lock tells a write under way; its age guards besides: only what was last
    // written before this start is looked at, and it alone decides where the file system keeps no
    // locks (another game sharing the folder may be writing under this process id right now: the
    // first process of each of two containers).
    long long started = 0;
    if (!ProcessStartNanoseconds(started)) return 0;
    DIR* dir = opendir(folder);
    if (dir == nullptr) return 0;
    const long self = static_cast<long>(getpid());
    const uint64_t token = StartToken();
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const ReplaceOwner owner = ReplaceTempOwner(entry->d_name);
        if (owner.pid < 0 || (owner.pid == self && owner.token == token)) continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (Nanoseconds(st.st_mtim) + kFileTimeSlack >= started) continue;
        if (!RemoveUnlockedTemporary(dirfd(dir), entry->d_name, st)) continue;
        detail::ForgetFolderOf(detail::JoinPath(folder, entry->d_name));
        ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace plat
