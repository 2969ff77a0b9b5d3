/*
 * Keeps one process-wide list of profile entries (name and file name), built by scanning the
 * profile folder for "*.udt" files whose scrambled content passes a CRC-32 check and holds a
 * readable name. Creating, loading and deleting each enumerate again first, so they act on the
 * folder as it is at the call. Pointers from GetProfileEntry and FindProfileEntry point into the
 * list and die at the next enumeration or ClearProfileList. A file that fails any check is left
 * out without a log line.
 */
#include "game/profile_list.h"

#include "engine/core/ascii_case.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/crc32.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/utf_convert.h"
#include "game/user_files.h"
#include "game/user_profile.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/win_constants.h"

#include <memory>
#include <string_view>
#include <vector>

namespace {

// How many stamped file names CreateProfile tries before it gives up.
constexpr int kCreateTries = 16;

// A function-local static, built on first use, so callers in other files can reach it whenever
// they run.
std::vector<std::unique_ptr<SProfileEntry>>& List() {
    static std::vector<std::unique_ptr<SProfileEntry>> list;
    return list;
}

// The name inside a valid profile file, or false.
bool ReadProfileName(const std::string& fileName, DI20::CGString& name) {
    DI20::CGDiskFile file(0);
    if (!file.OpenA(fileName.c_str(), GENERIC_READ, false) || !file.IsScrambled()) return false;
    DI20::CGByteBuffer buffer;
    // Fewer than 8 bytes is refused so that the CRC range and the read position 8 stay inside the
    // buffer.
    if (!file.ReadAll(buffer) || buffer.GetSize() < 8) return false;
    const uint8_t* b = buffer.GetData();
    // The first four bytes hold, little-endian, the CRC-32 of all bytes after them: bytes 78 56 34
    // 12 give 0x12345678. Bytes 4 to 7 are covered by the sum, but the record read starts at 8.
    const uint32_t stored = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    if (DI20::Crc32(b + 4, static_cast<int32_t>(buffer.GetSize() - 4)) != stored) return false;
    buffer.SetReadPos(8);
    DI20::CGRecordReader r(buffer, u"EnumerateProfiles");
    return r.ReadString(name);
}

} // namespace

void ClearProfileList() {
    List().clear();
}

uint32_t GetProfileCount() {
    return static_cast<uint32_t>(List().size());
}

const SProfileEntry* GetProfileEntry(uint32_t index) {
    return index < List().size() ? List()[index].get() : nullptr;
}

uint32_t EnumerateProfiles() {
    ClearProfileList();
    if (!EnterProfileFolder()) return 0;
    // Entries come in the order ListFiles gives.
    for (const std::string& fileName : plat::ListFiles("*.udt")) {
        auto entry = std::make_unique<SProfileEntry>();
        if (!ReadProfileName(fileName, entry->m_strName)) continue;
        entry->m_strFileName.Assign(DI20::Utf8ToUtf16(fileName).c_str());
        List().push_back(std::move(entry));
    }
    return GetProfileCount();
}

const SProfileEntry* FindProfileEntry(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (const auto& entry : List()) {
        // An entry without a name is damaged: it matches nothing and takes no name.
        if (entry->m_strName.HasText() && std::u16string_view(entry->m_strName.GetText()) == name) {
            return entry.get();
        }
    }
    return nullptr;
}

bool IsProfileNameFree(const char16_t* name) {
    if (name == nullptr) return false;
    for (const auto& entry : List()) {
        // Only ASCII letters are folded, unlike FindProfileEntry's exact match: with "Ann" listed,
        // "ANN" is not free, though FindProfileEntry tells them apart.
        if (entry->m_strName.HasText() && DI20::EqualsAsciiNoCase(entry->m_strName.GetText(), name))
            return false;
    }
    return true;
}

CUserProfile* CreateProfile(const char16_t* name) {
    if (name == nullptr) return nullptr;
    // The fresh scan lets the taken-name test see files added since the last one; only an exact
    // match is refused here.
    EnumerateProfiles();
    if (FindProfileEntry(name) != nullptr) return nullptr;
    if (!EnterProfileFolder()) return nullptr;
    auto profile = std::make_unique<CUserProfile>();
    profile->m_strName.Assign(name);
    // BuildImage fills the shared buffer that GetProfileWriteBuffer returns, which the loop below
    // writes.
    if (!profile->BuildImage()) return nullptr;
    const DI20::CGByteBuffer& image = DI20::GetProfileWriteBuffer();
    // Each try makes a new stamp; a name is used only when nothing resolves for it and the
    // exclusive, checked write succeeds.
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        DI20::CGString fileName;
        fileName.Assign(u"Profile");
        fileName.AppendUniqueStamp();
        fileName.Append(u".udt");
        // An exclusive create: a file of another player with the same stamp is never replaced.
        if (plat::ResolveFileForOpen(DI20::Utf16ToUtf8(fileName.GetText()).c_str()).empty() &&
            WriteUserFileChecked(fileName.GetText(), image.GetData(), image.GetSize(), true)) {
            profile->m_strFileName.Assign(fileName);
            // The caller owns the returned profile.
            return profile.release();
        }
    }
    DI20::WriteLog(u"CreateProfile(): no new profile file could be made");
    return nullptr;
}

CUserProfile* LoadProfileByName(const char16_t* name, bool& failed) {
    failed = false;
    if (name == nullptr) return nullptr;
    EnumerateProfiles();
    const SProfileEntry* entry = FindProfileEntry(name);
    if (entry != nullptr) {
        DI20::CGString fileName;
        // The file name is copied because the entry lives in the list, which the next enumeration
        // clears.
        fileName.Assign(entry->m_strFileName);
        auto profile = std::make_unique<CUserProfile>();
        if (profile->ReadFromFile(fileName.GetText())) return profile.release();
    }
    // Set both when no entry matches and when the listed file does not read.
    failed = true;
    return nullptr;
}

bool DeleteProfile(const char16_t* name) {
    EnumerateProfiles();
    const SProfileEntry* entry = FindProfileEntry(name);
    if (entry == nullptr) return false;
    DI20::CGString fileName;
    fileName.Assign(entry->m_strFileName);
    {
        // The read's result is not checked: whatever saved-level lists it leaves are what gets
        // deleted.
        CUserProfile profile;
        profile.ReadFromFile(fileName.GetText());
        for (const auto& list : profile.m_arrSavedLevels) {
            for (const auto& record : list) {
                // DeleteUserFileSafe refuses any name that is not a saved-game file name, so a
                // record cannot remove another file.
                if (record->m_strStateFile.HasText()) DeleteUserFileSafe(record->m_strStateFile.GetText());
                if (record->m_strGuiFile.HasText()) DeleteUserFileSafe(record->m_strGuiFile.GetText());
            }
        }
        DeletePendingPair(profile);
    }
    // The delete uses a bare name, which resolves against the current folder that
    // EnterProfileFolder sets.
    if (!EnterProfileFolder() || !plat::DeleteFile(DI20::Utf16ToUtf8(fileName.GetText()).c_str()))
        return false;
    // The list no longer holds the deleted entry.
    EnumerateProfiles();
    return true;
}
