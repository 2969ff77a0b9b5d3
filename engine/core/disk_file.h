// DI20::CGDiskFile: the stream over a file on disk. Names are engine names: backslashes or slashes,
// matched case-insensitively where the name as written does not exist, relative to the current
// folder (folders.h). Narrow names (OpenA, CreateA) are UTF-8. The disk file is the scramble layer
// (scramble_layer.h) over a plain disk stream (CGPlainDiskFile), which holds the handle.
//
// Reading: Open finds the file (trying the search folders first when asked), looks for the
// scramble header and, when it is there, sets the scrambled flag and leaves the position after it;
// every later Read undoes the transform, the key starting again with every call. A file without
// the header reads as it is.
//
// Writing: SetScrambled(true) before Create writes the header at once and scrambles every later
// Write (again restarting the key with every call, so a scrambled file is read back with the same
// sequence of call sizes it was written with; the engine writes and reads such files in one call).
//
// User files (settings, profiles, saved games) are written with CreateReplacing and CommitReplace:
// the bytes go to a temporary file beside the target, and only a commit after every write came out
// whole renames it over the target. Close without CommitReplace drops the temporary and leaves the
// old file as it was:
//     CGDiskFile f(0);
//     f.SetScrambled(true);
//     if (!f.CreateReplacing(u"settings.cfg", GENERIC_WRITE)) return false;
//     f.WriteBuffer(text);
//     return f.CommitReplace();   // false: the old file is intact
//
// Operations on a closed file answer 0 or false and clear the open flag; nothing throws or logs.
// Main thread only (names resolve against the process-wide current folder).
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/scramble_layer.h"

#include <memory>
#include <string>

namespace plat {
struct PendingReplace;
}

namespace DI20 {

class CGByteBuffer;

// The plain stream over a file on disk: bytes are read and written as they are stored. The disk
// file below is the scramble layer over one; use this class directly only where a file must be
// seen raw.
class CGPlainDiskFile : public CGFile {
public:
    // A closed file. The share mode is kept and passed to every open; on this system it has no
    // effect.
    explicit CGPlainDiskFile(uint32_t shareMode);
    // Closes the file (a pending replacement is abandoned).
    ~CGPlainDiskFile() override;

    // Closes the handle and clears the open flag. A replacement that was not committed is
    // abandoned: its temporary is removed and the target keeps its old content.
    void Close() override;

    // Opens an existing file for reading (GENERIC_READ) or reading and writing. With search
    // folders, each search folder (resolved against the folder current at the call; a missing one
    // is skipped) is tried in turn and the found flag set on a hit; afterwards the remembered base
    // folder is made current again; without a hit the name opens in the current folder. Answers
    // the open flag. Folders, drive names ("C:\x") and names that resolve to nothing fail with
    // the found flag clear.
    bool OpenA(const char* name, uint32_t access, bool useSearchFolders) override;
    bool Open(const char16_t* name, uint32_t access, bool useSearchFolders) override;

    // Creates the file in the current folder, or empties it when it exists (an existing case
    // variant of the name is rewritten, never doubled). The found flag is cleared. Answers the
    // open flag.
    bool CreateA(const char* name, uint32_t access) override;
    bool Create(const char16_t* name, uint32_t access) override;

    // As Create, but the bytes go to a temporary file in the target's folder; the target changes
    // only through CommitReplace. Answers the open flag.
    bool CreateReplacing(const char16_t* name, uint32_t access);
    bool CreateReplacingA(const char* name, uint32_t access);
    // Ends a replacement begun by CreateReplacing: flushes the temporary and renames it over the
    // target. False, with the target exactly as it was and no temporary left, when any write
    // came out short (or was marked so), when a step fails, or when no replacement is pending.
    // The file is closed in every case.
    bool CommitReplace();
    // True while a replacement begun by CreateReplacing is pending.
    bool IsReplacing() const { return m_pPending != nullptr; }
    // Marks the pending replacement as holding a short write, so it is never committed.
    void MarkShortWrite() { m_blShortWrite = true; }

    // Reads up to n bytes; answers the bytes read.
    uint32_t Read(void* buffer, uint32_t n) override;
    // Reads up to n bytes at offset in one call, the position untouched; answers the bytes read.
    uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t n) override;
    // Writes n bytes; answers the bytes written.
    uint32_t Write(const void* data, uint32_t n) override;
    // The position; 0 without a handle or on failure.
    uint32_t Tell() override;
    // Moves the position; answers the new position, 0xFFFFFFFF on failure (position kept), 0
    // without a handle.
    uint32_t Seek(int32_t offset, int32_t origin) override;
    // Ends the file at the position.
    bool Truncate() override;
    // The content from the position into buffer, four zero bytes after it. False without a handle,
    // for empty content, for content above INT32_MAX - 4 bytes, or when fewer bytes came.
    bool ReadAll(CGByteBuffer& buffer) override;
    // The file's size (a plain file has no header to subtract). A file of 4 GiB or more answers
    // 0xFFFFFFFF. 0 and the open flag cleared without a handle.
    uint32_t GetSize(bool withoutHeader) override;

    // Closes, then holds a duplicate (close-on-exec) of the given descriptor, sharing its position;
    // -1 leaves the file closed. Answers the open flag. The copy stays usable after the original
    // is closed.
    bool AttachHandle(int handle);

    // The descriptor, -1 while closed.
    int GetHandle() const { return m_hFile; }
    uint32_t GetShareMode() const { return m_dwShareMode; }

private:
    bool OpenUtf8(const std::string& name, uint32_t access, bool useSearchFolders);
    bool CreateUtf8(const std::string& name, uint32_t access, bool replacing);

    uint32_t m_dwShareMode;
    int m_hFile = -1;
    // The replacement begun by CreateReplacing, null otherwise.
    std::unique_ptr<plat::PendingReplace> m_pPending;
    // A write of a pending replacement came out short.
    bool m_blShortWrite = false;
};

namespace detail {
// Holds the plain stream, so it is built before the layer over it.
struct SDiskFileStream {
    explicit SDiskFileStream(uint32_t shareMode) : m_plain(shareMode) {}
    CGPlainDiskFile m_plain;
};
} // namespace detail

class CGDiskFile : private detail::SDiskFileStream, public CGScrambleLayer {
public:
    // A closed file. The share mode is kept and passed to every open; on this system it has no
    // effect.
    explicit CGDiskFile(uint32_t shareMode);
    // Closes the file (a pending replacement is abandoned).
    ~CGDiskFile() override;

    // Closes the handle and clears the open and scrambled flags; a closed file is left as it is
    // (so a scrambled flag set before Create survives). A replacement that was not committed is
    // abandoned: its temporary is removed and the target keeps its old content.
    void Close() override;

    // Open and Create (and their narrow forms) are those of the plain file (CGPlainDiskFile)
    // through the layer: a successful open looks for the scramble header; with the scrambled flag
    // set beforehand a create writes the header at once, and when that write fails the file is
    // closed and false answered.

    // As Create, but the bytes go to a temporary file in the target's folder; the target changes
    // only through CommitReplace. Answers the open flag.
    bool CreateReplacing(const char16_t* name, uint32_t access);
    bool CreateReplacingA(const char* name, uint32_t access);
    // Ends a replacement begun by CreateReplacing: flushes the temporary and renames it over the
    // target. False, with the target exactly as it was and no temporary left, when any write
    // (the header included) came out short, when a step fails, or when no replacement is
    // pending. The file is closed in every case.
    bool CommitReplace();
    // True while a replacement begun by CreateReplacing is pending.
    bool IsReplacing() const { return m_plain.IsReplacing(); }

    // Writes the scramble header at the position (unscrambled); true when all of it was written.
    bool WriteScrambleHeader() override;
    // Writes n bytes (scrambled through the scratch buffer in scrambled mode); a short write marks
    // a pending replacement so it is never committed.
    uint32_t Write(const void* data, uint32_t n) override;

    // Closes, then holds a duplicate (close-on-exec) of the given descriptor, sharing its position;
    // -1 leaves the file closed. Answers the open flag.
    bool AttachHandle(int handle);

    // The descriptor, -1 while closed.
    int GetHandle() const { return m_plain.GetHandle(); }
    uint32_t GetShareMode() const { return m_plain.GetShareMode(); }
};

// Opens a data file for reading the way every loader does: through the search folders under the
// name as given, then, when that fails, under its shipped name (".png" ships as ".a", ...). Answers
// whether either opened.
bool OpenDataFile(CGDiskFile& file, const char16_t* name);

} // namespace DI20
