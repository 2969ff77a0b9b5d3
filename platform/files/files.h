// Files over POSIX descriptors, folder operations and the safe replacement of user files. Names
// resolve as paths.h describes (backslashes, ASCII-folded matching, relative to the current folder
// or to an absolute base). Every descriptor this layer opens is close-on-exec. Handles are plain
// ints: -1 (INVALID_HANDLE_VALUE in win_constants.h) is "no file". Access words are the engine's
// GENERIC_READ / GENERIC_WRITE bits (win_constants.h): both give a read-write descriptor, write
// alone a write-only one, anything else a read-only one.
//
// The calls never throw and never log; failures answer -1, 0, false or an empty result. Calls that
// take a relative name without a base read the current folder and belong to the main thread; the
// descriptor calls may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Opens the existing regular file that name resolves to: the file that stands at that path now.
// Answers the descriptor, -1 when the name resolves to nothing (no such file, a folder, a drive or
// server name) or the open fails. A pipe or device never makes the open wait; the descriptor may
// keep the non-blocking flag where that changes nothing for a regular file (local file systems).
int OpenFile(const char* name, uint32_t access, const char* base = nullptr);

// Opens the file that name resolves to in the first of folders (absolute folder paths; empty ones
// are skipped) that holds one: what OpenFile with each folder as base in turn answers, at about the
// cost of one open once the folders' listings are held. -1 when no folder holds it.
int OpenFileInFolders(const char* name, uint32_t access, const std::vector<std::string>& folders);

// Creates the file that name resolves to for creation (ResolveFileForCreate: an existing case
// variant is rewritten), or empties it when it exists. The new file's permissions are 0666 less
// the process's umask. Read-only access still gives a writable descriptor (emptying a file is a
// write). Answers the descriptor or -1.
int CreateFile(const char* name, uint32_t access, const char* base = nullptr);

// Reads up to n bytes at the position, retrying partial reads until n bytes came or the end of
// the file; answers the bytes read (fewer than n at the end of the file or on an error, 0 for a
// bad descriptor or null buffer).
uint32_t ReadFile(int fd, void* buffer, uint32_t n);

// Reads up to n bytes at offset as ReadFile does, without moving the position.
uint32_t ReadFileAt(int fd, void* buffer, uint32_t n, int64_t offset);

// Writes n bytes at the position, retrying partial writes; answers the bytes written. Fewer than n
// means the rest could not be written (disk full, file size limit, bad descriptor).
uint32_t WriteFile(int fd, const void* data, uint32_t n);

// Moves the position to offset from origin (FILE_BEGIN, FILE_CURRENT, FILE_END); answers the new
// position, or -1 when the target would be negative, the origin is unknown or the descriptor bad
// (the position is then unchanged). A position past the end is allowed; a later write fills the
// gap with zeros.
int64_t SeekFile(int fd, int64_t offset, int origin);

// The position, -1 for a bad descriptor.
int64_t TellFile(int fd);

// The file's size in bytes, -1 for a bad descriptor.
int64_t GetFileSize(int fd);

// Sets the end of the file at the position (shortening or zero-extending it); false on failure.
bool TruncateFile(int fd);

// Flushes the file's data to the disk (fsync); false on failure.
bool FlushFile(int fd);

// A second descriptor for the same open file (shared position), close-on-exec; -1 for -1 or on
// failure.
int DupFile(int fd);

// Closes the descriptor; false for -1 or on failure (the descriptor is gone either way).
bool CloseFile(int fd);

// Deletes the regular file that name resolves to (folders are refused); false when there is none
// or the removal fails.
bool DeleteFile(const char* name, const char* base = nullptr);

// Renames the existing regular file that name resolves to, in its folder, to its own name with
// suffix appended (a damaged user file is put aside so: "Profile_1.udt" to "Profile_1.udt.bad");
// when an entry has that name (put aside before), to the first free one of "<name>.1<suffix>",
// "<name>.2<suffix>", ... ("Profile_1.udt.1.bad"): an entry of the new name is never replaced,
// and every name aside ends with suffix. Answers the new name (in the folder, without it); ""
// when there is no such file or the rename fails.
std::string PutFileAside(const char* name, const char* suffix, const char* base = nullptr);

// Whether name, as written, is an existing entry that no file call can use: a folder, a pipe, a
// device, a socket, or a link to one (links followed; a dangling link is no entry). ResolveFileForOpen
// passes over such an entry, and ResolveFileForCreate refuses it.
bool IsNonFileEntry(const char* name, const char* base = nullptr);

// Renames the entry that name names as written, whatever it is, in its folder to its own name with
// suffix appended, or the first free name after it as PutFileAside chooses (a folder or a pipe in a
// user file's place is put aside so), never replacing an entry of the new name. Nothing is opened,
// so a pipe cannot block; a link is renamed itself, never followed; a folder moves whole. Answers
// the new name; "" when there is no such entry or the rename fails.
std::string PutEntryAside(const char* name, const char* suffix, const char* base = nullptr);

// Creates the last folder of name inside its existing parent folders (one level). An existing
// folder of that name (or a case variant of it) counts as success; an existing file of that name
// fails. New folders get 0777 less the umask.
bool CreateFolder(const char* name, const char* base = nullptr);

// The names (not paths) of the regular files in a folder that match a pattern, in byte order.
// pattern's last component is the pattern ("*.udt", ".\*.udt", "saves\*.gid"): '*' matches any run
// of characters, '?' exactly one, ASCII letters match in either case, everything else as written;
// the components before it name the folder (resolved as a folder; none means the base folder).
// Folders are never listed. Empty when the folder does not resolve.
std::vector<std::string> ListFiles(const char* pattern, const char* base = nullptr);

// True when name (one component) matches a ListFiles pattern (one component).
bool MatchesPattern(const char* name, const char* pattern);

// Safe replacement of a file: the new content goes to a temporary file beside the target; the
// target changes only when the commit renames the fully written and flushed temporary over it, so a
// failure or a crash at any moment leaves the old file or the new one, never a mix.
//
//   plat::PendingReplace pending;
//   int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
//   ... plat::WriteFile(fd, ...) calls; the caller notes any short write ...
//   ok = plat::CommitReplace(fd, pending, noShortWrite);   // or plat::AbandonReplace(fd, pending)
//
// Exactly one of CommitReplace and AbandonReplace ends each successful BeginReplace; both close fd.
struct PendingReplace {
    std::string target; // absolute path of the file to replace (an existing case variant reused)
    std::string temp;   // absolute path of the temporary beside it; "" when none is pending
    unsigned mode = 0;  // the permissions the commit gives a target that does not exist then
};

// Resolves name as CreateFile does and creates an empty temporary file in the target's folder, a
// hidden name made from the target's name that no "*.ext" pattern of the target matches, and locks
// it (an open-file-description lock, held until the commit or the abandonment) so that no sweep of
// another process removes it while the write is under way, however long it pauses. The temporary
// is its owner's alone to read and write (0600) until the commit. Fills pending and answers the
// temporary's descriptor (positioned at 0); -1 (pending cleared) when the name does not resolve for
// creation or the temporary cannot be made. The target is not touched.
int BeginReplace(const char* name, uint32_t access, PendingReplace& pending, const char* base = nullptr);

// Finishes a replacement. With complete = true: gives the temporary the target's permissions (a
// new file's, 0666 less the umask, when there is no target), flushes it to the disk, checks that
// the entry at the temporary's name (not followed) is still the file fd holds, renames it over the
// target, flushes the folder and closes the descriptor (the lock held to the end); answers true
// when the target now holds the new content (the folder flush is best effort: the rename has
// happened). When complete is false (the caller saw a short write), the flush fails, something else
// took the temporary's name (it was removed, or a link or a pipe stands there) or the rename fails,
// the answer is false and the target is left exactly as it was; the temporary is removed when its
// name is still its own, and whatever else stands there is left alone. pending.temp is cleared in
// every case.
bool CommitReplace(int fd, PendingReplace& pending, bool complete);

// Abandons a replacement: removes the temporary and closes fd; the target is untouched.
void AbandonReplace(int fd, PendingReplace& pending);

// Removes from an absolute folder the temporaries that replacements left when their writers died
// between BeginReplace and the commit: regular files named as BeginReplace names them, not made by
// this start, that no writer holds locked (the kernel drops a dead writer's lock; a writer that is
// stopped, swapped out or waiting on a flush keeps it), and last written before this start began
// (more than two seconds before, the coarsest tick a file system stamps times with). On a file
// system that keeps no such locks, and for a temporary this user may not open (one that took a
// target's mode 000 in its commit), the age alone decides. A temporary's name carries the process id
// and a number drawn at the process's start, so the leftovers of an earlier start that had the same
// process id (the first process of a container has id 1 at every start) go too, while a temporary
// that another game sharing the folder is writing stays, whatever its process id. Nothing is
// removed when the system does not tell when this process started. The game calls it at start-up
// while it holds its user folder's single-instance name. Answers the count.
int RemoveLeftoverReplaceFiles(const char* folder);

} // namespace plat
