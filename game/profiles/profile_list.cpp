#include "game/profiles/profile_list.h"

#include "engine/core/ascii_case.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/crc32.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/scramble.h"
#include "engine/core/utf_convert.h"
#include "game/profiles/user_files.h"
#include "game/profiles/user_profile.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/win_constants.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCreateTries = 16;

std::vector<std::unique_ptr<SProfileEntry>>& List() {
    static std::vector<std::unique_ptr<SProfileEntry>> list;
    return list;
}

constexpr const char16_t* kCannotOpen = u"it cannot be opened";
constexpr const char* kAsideSuffix = ".bad";

uint32_t Little32(const uint8_t* b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Reads the name inside a profile file (its content, after the scramble header, into buffer).
// Answers null for a valid file, else why it is refused.
const char16_t* ReadProfileName(const std::string& fileName, DI20::CGString& name,
                                DI20::CGByteBuffer& buffer) {
    DI20::CGDiskFile file(0);
    if (!file.OpenA(fileName.c_str(), GENERIC_READ, false)) return kCannotOpen;
    if (!file.IsScrambled()) {
        return file.GetSize(false) < DI20::GetScrambleHeaderSize() ? u"shorter than its scramble header"
                                                                   : u"not scrambled";
    }
    if (!file.ReadAll(buffer) || buffer.GetSize() < 8) return u"too short";
    const uint8_t* b = buffer.GetData();
    if (DI20::Crc32(b + 4, static_cast<int32_t>(buffer.GetSize() - 4)) != Little32(b))
        return u"CRC-32 mismatch";
    buffer.SetReadPos(8);
    DI20::CGRecordReader r(buffer, u"EnumerateProfiles");
    return r.ReadString(name) ? nullptr : u"no readable name";
}

// The saved-game file names a profile image holds as strings (an int32 count of UTF-16 units, then
// the units), found wherever they lie: a damaged image cannot be read field by field.
std::vector<std::u16string> SavedGameNamesIn(const DI20::CGByteBuffer& image) {
    std::vector<std::u16string> names;
    const uint8_t* b = image.GetData();
    const size_t size = b != nullptr ? image.GetSize() : 0;
    constexpr uint32_t kShortest = 12; // "profile_game"
    for (size_t at = 0; at + 4 + 2 * kShortest <= size; ++at) {
        const uint32_t count = Little32(b + at);
        if (count < kShortest || count > 255 || count > (size - at - 4) / 2 || (b[at + 4] | 0x20) != 'p')
            continue;
        std::u16string text(count, u'\0');
        for (uint32_t i = 0; i < count; ++i)
            text[i] = static_cast<char16_t>(b[at + 4 + 2 * i] | b[at + 5 + 2 * i] << 8);
        if (text.find(u'\0') != std::u16string::npos || !IsSavedGameFileName(text.c_str())) continue;
        names.push_back(std::move(text));
        at += 3 + 2 * size_t{count};
    }
    return names;
}

// A damaged profile file is renamed with ".bad", and the saved-game files it names with it, so that
// no later start meets it again and nothing it kept is lost; one log line says why.
void PutProfileAside(const std::string& fileName, const char16_t* reason, const DI20::CGByteBuffer& image) {
    const std::u16string name = DI20::Utf8ToUtf16(fileName);
    if (!plat::PutFileAside(fileName.c_str(), kAsideSuffix)) {
        DI20::WriteLog(u"EnumerateProfiles(): \"%s\" is damaged (%s) and could not be put aside",
                       name.c_str(), reason);
        return;
    }
    int32_t saved = 0;
    for (const std::u16string& file : SavedGameNamesIn(image)) {
        if (plat::PutFileAside(DI20::Utf16ToUtf8(file).c_str(), kAsideSuffix)) ++saved;
    }
    DI20::WriteLog(u"EnumerateProfiles(): \"%s\" is damaged (%s): put aside as \"%s.bad\" with %d saved-game "
                   u"files",
                   name.c_str(), reason, name.c_str(), saved);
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
    for (const std::string& fileName : plat::ListFiles("*.udt")) {
        auto entry = std::make_unique<SProfileEntry>();
        DI20::CGByteBuffer content;
        const char16_t* fault = ReadProfileName(fileName, entry->m_strName, content);
        // A file that does not open now (taken away, no permission) is only left out.
        if (fault == kCannotOpen) continue;
        if (fault != nullptr) {
            PutProfileAside(fileName, fault, content);
            continue;
        }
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
        if (entry->m_strName.HasText() && DI20::EqualsAsciiNoCase(entry->m_strName.GetText(), name))
            return false;
    }
    return true;
}

CUserProfile* CreateProfile(const char16_t* name) {
    if (name == nullptr) return nullptr;
    EnumerateProfiles();
    if (FindProfileEntry(name) != nullptr) return nullptr;
    if (!EnterProfileFolder()) return nullptr;
    auto profile = std::make_unique<CUserProfile>();
    profile->m_strName.Assign(name);
    if (!profile->BuildImage()) return nullptr;
    const DI20::CGByteBuffer& image = DI20::GetProfileWriteBuffer();
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        DI20::CGString fileName;
        fileName.Assign(u"Profile");
        fileName.AppendUniqueStamp();
        fileName.Append(u".udt");
        // An exclusive create: a file of another player with the same stamp is never replaced.
        if (plat::ResolveFileForOpen(DI20::Utf16ToUtf8(fileName.GetText()).c_str()).empty() &&
            WriteUserFileChecked(fileName.GetText(), image.GetData(), image.GetSize(), true)) {
            profile->m_strFileName.Assign(fileName);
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
        fileName.Assign(entry->m_strFileName);
        auto profile = std::make_unique<CUserProfile>();
        if (profile->ReadFromFile(fileName.GetText())) return profile.release();
    }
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
        CUserProfile profile;
        profile.ReadFromFile(fileName.GetText());
        for (const auto& list : profile.m_arrSavedLevels) {
            for (const auto& record : list) {
                if (record->m_strStateFile.HasText()) DeleteUserFileSafe(record->m_strStateFile.GetText());
                if (record->m_strGuiFile.HasText()) DeleteUserFileSafe(record->m_strGuiFile.GetText());
            }
        }
        DeletePendingPair(profile);
    }
    if (!EnterProfileFolder() || !plat::DeleteFile(DI20::Utf16ToUtf8(fileName.GetText()).c_str()))
        return false;
    EnumerateProfiles();
    return true;
}
