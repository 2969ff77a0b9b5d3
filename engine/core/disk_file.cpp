/*
 * CGPlainDiskFile wraps one platform file handle: it opens by name, optionally through the search
 * folders, creates plainly or as a pending replacement that CommitReplace finishes, and records
 * any short write so the commit learns of it. Each read, write and size operation first checks the
 * handle, answering zero or false when there is none. CGDiskFile puts CGScrambleLayer over such a
 * plain file, reporting the layer's short writes down to it and setting the layer back after a
 * commit. OpenDataFile opens a data file through the search folders, retrying under its shipped
 * name.
 */
#include "engine/core/disk_file.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/folders.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include <string>
#include <vector>

namespace DI20 {

CGPlainDiskFile::CGPlainDiskFile(uint32_t shareMode) : m_dwShareMode(shareMode) {}

CGPlainDiskFile::~CGPlainDiskFile() {
    Close();
}

void CGPlainDiskFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    // A file still pending replacement goes to AbandonReplace instead of being closed plainly, and
    // the pending record is dropped with it.
    if (m_pPending) {
        plat::AbandonReplace(m_hFile, *m_pPending);
        m_pPending.reset();
    } else {
        plat::CloseFile(m_hFile);
    }
    m_hFile = INVALID_HANDLE_VALUE;
    // The short-write flag belongs to one open file, so it is cleared for the next.
    m_blShortWrite = false;
    m_blOpen = false;
}

namespace {

// The search folders resolved against the current folder, kept while neither changes. A folder
// that resolved to nothing is tried again at every call, so one made later is found.
const std::vector<std::string>& ResolvedSearchFolders() {
    static std::string s_callFolder;
    static std::vector<std::u16string> s_names;
    static std::vector<std::string> s_resolved;
    const std::string callFolder = plat::GetCurrentFolder();
    const uint32_t count = GetSearchFolderCount();
    // The cache holds only while the current folder and every search folder name match the last
    // rebuild; any difference rebuilds it with every entry unresolved.
    bool same = callFolder == s_callFolder && count == s_names.size();
    for (uint32_t i = 0; same && i < count; ++i)
        same = s_names[i] == GetSearchFolder(i);
    if (!same) {
        s_callFolder = callFolder;
        s_names.clear();
        s_resolved.clear();
        for (uint32_t i = 0; i < count; ++i) {
            s_names.emplace_back(GetSearchFolder(i));
            s_resolved.emplace_back();
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Example: of three folders with only the second missing, entries 0 and 2 stay cached and
        // only entry 1 is resolved again at each call.
        if (s_resolved[i].empty())
            s_resolved[i] = plat::ResolveFolder(Utf16ToUtf8(s_names[i].c_str()).c_str(), callFolder.c_str());
    }
    return s_resolved;
}

} // namespace

bool CGPlainDiskFile::OpenA(const char* name, uint32_t access, bool useSearchFolders) {
    if (!name) {
        Close();
        // The flag is cleared as the open path would clear it, so a null name leaves no result of
        // an earlier open behind.
        m_blFoundInSearchFolder = false;
        return false;
    }
    return OpenUtf8(name, access, useSearchFolders);
}

bool CGPlainDiskFile::Open(const char16_t* name, uint32_t access, bool useSearchFolders) {
    if (!name) {
        Close();
        m_blFoundInSearchFolder = false;
        return false;
    }
    return OpenUtf8(Utf16ToUtf8(name), access, useSearchFolders);
}

bool CGPlainDiskFile::OpenUtf8(const std::string& name, uint32_t access, bool useSearchFolders) {
    Close();
    m_blFoundInSearchFolder = false;
    int fd = INVALID_HANDLE_VALUE;
    if (useSearchFolders) {
        // Every search folder resolves against the folder current at the call; the file is tried
        // inside each by its direct path, so the current folder never moves during the search.
        fd = plat::OpenFileInFolders(name.c_str(), access, ResolvedSearchFolders());
        // Afterwards the base folder is current (with none remembered, the folder current at the
        // call stays current).
        if (const char16_t* base = GetBaseFolder()) plat::SetCurrentFolder(Utf16ToUtf8(base).c_str());
        m_blFoundInSearchFolder = fd != INVALID_HANDLE_VALUE;
    }
    // The fallback opens the name as given; after a search the base folder may be current by now,
    // so a relative name resolves against it rather than the folder current at the call.
    if (fd == INVALID_HANDLE_VALUE) fd = plat::OpenFile(name.c_str(), access);
    m_hFile = fd;
    m_blOpen = fd != INVALID_HANDLE_VALUE;
    return m_blOpen;
}

bool CGPlainDiskFile::CreateA(const char* name, uint32_t access) {
    if (!name) {
        Close();
        m_blFoundInSearchFolder = false;
        return false;
    }
    return CreateUtf8(name, access, false);
}

bool CGPlainDiskFile::Create(const char16_t* name, uint32_t access) {
    if (!name) {
        Close();
        m_blFoundInSearchFolder = false;
        return false;
    }
    return CreateUtf8(Utf16ToUtf8(name), access, false);
}

bool CGPlainDiskFile::CreateReplacing(const char16_t* name, uint32_t access) {
    if (!name) {
        Close();
        m_blFoundInSearchFolder = false;
        return false;
    }
    return CreateUtf8(Utf16ToUtf8(name), access, true);
}

bool CGPlainDiskFile::CreateReplacingA(const char* name, uint32_t access) {
    if (!name) {
        Close();
        m_blFoundInSearchFolder = false;
        return false;
    }
    return CreateUtf8(name, access, true);
}

bool CGPlainDiskFile::CreateUtf8(const std::string& name, uint32_t access, bool replacing) {
    Close();
    m_blFoundInSearchFolder = false;
    if (replacing) {
        // The pending record is kept only when BeginReplace gave a handle; otherwise it is freed
        // when pending goes out of scope.
        auto pending = std::make_unique<plat::PendingReplace>();
        m_hFile = plat::BeginReplace(name.c_str(), access, *pending);
        if (m_hFile != INVALID_HANDLE_VALUE) m_pPending = std::move(pending);
    } else {
        m_hFile = plat::CreateFile(name.c_str(), access);
    }
    m_blOpen = m_hFile != INVALID_HANDLE_VALUE;
    return m_blOpen;
}

bool CGPlainDiskFile::CommitReplace() {
    if (m_hFile == INVALID_HANDLE_VALUE || !m_pPending) {
        Close();
        return false;
    }
    // The last argument is true only when no write fell short since the file was created.
    const bool committed = plat::CommitReplace(m_hFile, *m_pPending, !m_blShortWrite);
    // Whatever the commit answers, the handle is given up and the file counts as closed.
    m_pPending.reset();
    m_hFile = INVALID_HANDLE_VALUE;
    m_blShortWrite = false;
    m_blOpen = false;
    return committed;
}

uint32_t CGPlainDiskFile::Read(void* buffer, uint32_t n) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return 0;
    }
    return plat::ReadFile(m_hFile, buffer, n);
}

uint32_t CGPlainDiskFile::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return 0;
    }
    return plat::ReadFileAt(m_hFile, buffer, n, offset);
}

uint32_t CGPlainDiskFile::Write(const void* data, uint32_t n) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return 0;
    }
    // A null or empty write answers 0 without marking a short write.
    if (!data || n == 0) return 0;
    const uint32_t written = plat::WriteFile(m_hFile, data, n);
    if (written != n) m_blShortWrite = true;
    return written;
}

uint32_t CGPlainDiskFile::Tell() {
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    const int64_t pos = plat::TellFile(m_hFile);
    // A failed tell answers 0, the same as position 0.
    return pos < 0 ? 0 : static_cast<uint32_t>(pos);
}

uint32_t CGPlainDiskFile::Seek(int32_t offset, int32_t origin) {
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    int platOrigin = FILE_BEGIN;
    if (origin == SEEK_ORIGIN_CURRENT) {
        platOrigin = FILE_CURRENT;
    } else if (origin == SEEK_ORIGIN_END) {
        platOrigin = FILE_END;
    } else if (origin != SEEK_ORIGIN_BEGIN) {
        // An unknown origin moves nothing and answers the same value as a failed seek.
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t pos = plat::SeekFile(m_hFile, offset, platOrigin);
    return pos < 0 ? INVALID_SET_FILE_POINTER : static_cast<uint32_t>(pos);
}

bool CGPlainDiskFile::Truncate() {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return false;
    }
    return plat::TruncateFile(m_hFile);
}

bool CGPlainDiskFile::ReadAll(CGByteBuffer& buffer) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return false;
    }
    return CGFile::ReadAll(buffer);
}

uint32_t CGPlainDiskFile::GetSize(bool) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_blOpen = false;
        return 0;
    }
    const int64_t size = plat::GetFileSize(m_hFile);
    if (size < 0) return 0;
    // Example: a file of 5 GiB reports UINT32_MAX, and a failed size query reports 0.
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool CGPlainDiskFile::AttachHandle(int handle) {
    Close();
    // The file keeps what DupFile returns, not handle itself; an invalid handle leaves the file
    // closed.
    if (handle != INVALID_HANDLE_VALUE) m_hFile = plat::DupFile(handle);
    m_blOpen = m_hFile != INVALID_HANDLE_VALUE;
    return m_blOpen;
}

CGDiskFile::CGDiskFile(uint32_t shareMode) : detail::SDiskFileStream(shareMode), CGScrambleLayer(m_plain) {}

CGDiskFile::~CGDiskFile() {
    Close();
}

void CGDiskFile::Close() {
    // With no plain handle there is nothing for the layer to close.
    if (m_plain.GetHandle() == INVALID_HANDLE_VALUE) return;
    CGScrambleLayer::Close();
}

bool CGDiskFile::CreateReplacing(const char16_t* name, uint32_t access) {
    Close();
    return CreateThen(m_plain.CreateReplacing(name, access));
}

bool CGDiskFile::CreateReplacingA(const char* name, uint32_t access) {
    Close();
    return CreateThen(m_plain.CreateReplacingA(name, access));
}

bool CGDiskFile::CommitReplace() {
    const bool committed = m_plain.CommitReplace();
    // The commit leaves the plain file closed, so the layer is set back to unscrambled and made to
    // follow the plain file.
    SetScrambled(false);
    FollowInner();
    return committed;
}

bool CGDiskFile::WriteScrambleHeader() {
    if (m_plain.GetHandle() == INVALID_HANDLE_VALUE) return false;
    const bool written = CGScrambleLayer::WriteScrambleHeader();
    // A failed header counts as a short write, so a pending replacement is not committed as
    // complete.
    if (!written) m_plain.MarkShortWrite();
    return written;
}

uint32_t CGDiskFile::Write(const void* data, uint32_t n) {
    const uint32_t written = CGScrambleLayer::Write(data, n);
    // Null or empty writes answer 0 without counting as short; only a real shortfall on an open
    // plain file is marked.
    if (written != n && data && n > 0 && m_plain.GetHandle() != INVALID_HANDLE_VALUE)
        m_plain.MarkShortWrite();
    return written;
}

bool CGDiskFile::AttachHandle(int handle) {
    Close();
    m_plain.AttachHandle(handle);
    FollowInner();
    return IsOpen();
}

bool OpenDataFile(CGDiskFile& file, const char16_t* name) {
    if (!name) return false;
    if (file.Open(name, GENERIC_READ, true)) return true;
    const char16_t* shipped = GetShippedFileName(name);
    if (!shipped) return false;
    int32_t i = 0;
    while (name[i] && name[i] == shipped[i])
        ++i;
    // The loop stops at the first difference or at the end of name, so equal characters here mean
    // both strings ended together and the names are the same.
    if (name[i] == shipped[i]) return false; // no shipped name: the same name failed already
    return file.Open(shipped, GENERIC_READ, true);
}

} // namespace DI20
