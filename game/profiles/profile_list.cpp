#include "game/profiles/profile_list.h"

#include "engine/core/ascii_case.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/crc32.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/scramble.h"
#include "engine/core/utf_convert.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCreateTries = 16;

constexpr const char16_t* kCannotOpen = u"it cannot be opened";
constexpr const char16_t* kRecordUnread = u"its record does not read";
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

// Adds the saved-game files that the profile files of the current folder name (as
// SavedGameNamesIn finds them, in damaged files too, as far as their bytes go), folded. False when
// one of them cannot be read: what it names is then unknown.
bool AddNamedByProfiles(std::set<std::string>& named) {
    for (const std::string& fileName : plat::ListFiles("*.udt")) {
        DI20::CGDiskFile file(0);
        DI20::CGByteBuffer content;
        if (!file.OpenA(fileName.c_str(), GENERIC_READ, false)) return false;
        // An empty file names nothing; one whose bytes do not come names what is unknown.
        if (!file.ReadAll(content) && file.GetSize(true) > 0) return false;
        for (const std::u16string& name : SavedGameNamesIn(content))
            named.insert(FoldedFileName(name.c_str()));
    }
    return true;
}

// The saved-game files of a damaged profile whose content is image: those its bytes still name,
// and those of the pair name form that no other profile names (the names inside a cut or emptied
// file are lost, the pair name form is not), unless another profile could not be read. Files
// that another profile names, or that were put aside already, are never among them. Names compare
// as the file layer finds files (ASCII letters folded): a record's "profile_game_1_2_l" is the
// file "PROFILE_GAME_1_2_L" of a folder copied through a disk that changed the letters' case.
std::vector<std::u16string> SavedGamesOfDamaged(const DI20::CGByteBuffer& image) {
    std::vector<std::u16string> files = SavedGameNamesIn(image);
    std::set<std::string> named;
    if (AddNamedByProfiles(named)) {
        for (const std::string& file : plat::ListFiles("profile_game*")) {
            std::u16string name = DI20::Utf8ToUtf16(file);
            if (IsSavedPairName(name.c_str()) && !file.ends_with(kAsideSuffix))
                files.push_back(std::move(name));
        }
    }
    // Each file once, and none that another profile names.
    std::erase_if(files, [&](const std::u16string& file) {
        return !named.insert(FoldedFileName(file.c_str())).second;
    });
    return files;
}

// A damaged profile file is renamed with ".bad", and its saved-game files with it (each to the first
// free name, so that what an earlier damage put aside stays), so that no later start meets it again
// and nothing it kept is lost; one log line says why and names where the profile went.
void PutProfileAside(const char16_t* caller, const std::string& fileName, const char16_t* reason,
                     const DI20::CGByteBuffer& image) {
    const std::u16string name = DI20::Utf8ToUtf16(fileName);
    const std::string aside = plat::PutFileAside(fileName.c_str(), kAsideSuffix);
    if (aside.empty()) {
        DI20::WriteLog(u"%s(): \"%s\" is damaged (%s) and could not be put aside", caller, name.c_str(),
                       reason);
        return;
    }
    NoteProfilePutAside(name.c_str());
    int32_t saved = 0;
    for (const std::u16string& file : SavedGamesOfDamaged(image)) {
        if (!plat::PutFileAside(DI20::Utf16ToUtf8(file).c_str(), kAsideSuffix).empty()) ++saved;
    }
    DI20::WriteLog(u"%s(): \"%s\" is damaged (%s): put aside as \"%s\" with %d saved-game files", caller,
                   name.c_str(), reason, DI20::Utf8ToUtf16(aside).c_str(), saved);
}

} // namespace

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
            PutProfileAside(u"EnumerateProfiles", fileName, fault, content);
            continue;
        }
        entry->m_strFileName.Assign(DI20::Utf8ToUtf16(fileName).c_str());
        AddProfileEntry(std::move(entry));
    }
    return GetProfileCount();
}

const SProfileEntry* FindProfileEntry(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (uint32_t i = 0; i < GetProfileCount(); ++i) {
        const SProfileEntry* entry = GetProfileEntry(i);
        // An entry without a name is damaged: it matches nothing and takes no name.
        if (entry->m_strName.HasText() && std::u16string_view(entry->m_strName.GetText()) == name)
            return entry;
    }
    return nullptr;
}

bool IsProfileNameFree(const char16_t* name) {
    if (name == nullptr) return false;
    for (uint32_t i = 0; i < GetProfileCount(); ++i) {
        const SProfileEntry* entry = GetProfileEntry(i);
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

CUserProfile* LoadProfileByName(const char16_t* name, bool& failed, bool& damaged) {
    failed = false;
    damaged = false;
    if (name == nullptr) return nullptr;
    EnumerateProfiles();
    const SProfileEntry* entry = FindProfileEntry(name);
    if (entry != nullptr) {
        DI20::CGString fileName;
        fileName.Assign(entry->m_strFileName);
        auto profile = std::make_unique<CUserProfile>();
        if (profile->ReadFromFile(fileName.GetText())) return profile.release();
        profile.reset(); // its end empties the list, which no longer holds the entry
        // The file was listed (its check sum and name read): unless it is gone now, what does not
        // read is its record.
        const std::string file = DI20::Utf16ToUtf8(fileName.GetText());
        DI20::CGString listedName;
        DI20::CGByteBuffer content;
        const char16_t* fault = ReadProfileName(file, listedName, content);
        if (fault != kCannotOpen) {
            damaged = true;
            PutProfileAside(u"LoadProfileByName", file, fault != nullptr ? fault : kRecordUnread, content);
        }
    }
    failed = true;
    return nullptr;
}

CUserProfile* LoadProfileByName(const char16_t* name, bool& failed) {
    bool damaged = false;
    return LoadProfileByName(name, failed, damaged);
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
