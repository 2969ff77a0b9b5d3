/*
 * Holds the process-wide profile folder and whether it may be used, and builds and checks the
 * names of saved-game files. A saved game is a pair: a state file "profile_game" + stamp + "_" +
 * level part, and an index file "profile_game_index" with the same stamp and part plus ".gid".
 * WriteUserFileChecked and DeleteUserFileSafe act only on bare names joined to the resolved
 * profile folder. The write creates exclusively, flushes, and removes the file on any failure, so
 * no half-written file stays.
 */
#include "game/profiles/user_files.h"

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "platform/files/ascii_fold.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

// The longest UTF-8 form, in bytes, a saved-game file name may have.
constexpr size_t kMaxNameBytes = 255;
constexpr std::string_view kStatePrefix = "profile_game";
// This starts with kStatePrefix, so every index name also passes the state-prefix test;
// IsSavedPairName tests this longer prefix to tell them apart.
constexpr std::string_view kIndexPrefix = "profile_game_index";

std::u16string& ProfileFolder() {
    static std::u16string folder;
    return folder;
}

bool& ProfileFolderUsable() {
    // Until SetProfileFolderUsable(false) is called, the folder counts as usable.
    static bool usable = true;
    return usable;
}

// The profile folder as an absolute path ("" when it does not resolve).
std::string ProfileFolderPath() {
    // An empty result means no folder; the callers then refuse to write or delete.
    if (!IsProfileFolderUsable()) return {};
    const char16_t* folder = GetProfileFolder();
    // No folder set means the current folder, as EnterProfileFolder then leaves the current folder
    // unchanged.
    if (folder == nullptr || folder[0] == 0) return plat::GetCurrentFolder();
    return plat::ResolveFolder(DI20::Utf16ToUtf8(folder).c_str());
}

bool IsBareName(const std::u16string_view name) {
    // "." and ".." name folders, and a slash would let the name reach past the folder it is joined
    // to.
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Skips the "_" and digits of "_digits" at text; false when they are not there.
bool SkipUnderscoreDigits(std::u16string_view& text) {
    // At least one digit is needed: "_" or "_x" fails; "_12_3" loses "_12" and leaves "_3".
    if (text.size() < 2 || text[0] != u'_' || text[1] < u'0' || text[1] > u'9') return false;
    text.remove_prefix(1);
    while (!text.empty() && text[0] >= u'0' && text[0] <= u'9')
        text.remove_prefix(1);
    return true;
}

} // namespace

void SetProfileFolder(const char16_t* folder) {
    ProfileFolder() = folder != nullptr ? folder : u"";
}

const char16_t* GetProfileFolder() {
    return ProfileFolder().c_str();
}

void SetProfileFolderUsable(bool usable) {
    ProfileFolderUsable() = usable;
}

bool IsProfileFolderUsable() {
    return ProfileFolderUsable();
}

bool EnterProfileFolder() {
    if (!ProfileFolderUsable()) return false;
    // No folder set: the current folder is used as it stands.
    if (ProfileFolder().empty()) return true;
    return DI20::SetCurrentFolder(ProfileFolder().c_str(), false);
}

bool MakeSavedPairNames(const char16_t* levelFile, DI20::CGString& stateName, DI20::CGString& guiName) {
    if (levelFile == nullptr) return false;
    std::u16string part(levelFile);
    for (char16_t& c : part) {
        // The level file becomes one name part: "levels/a.lvl" gives "levels_a.lvl".
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) c = u'_';
    }
    DI20::CGString stamp;
    if (!stamp.AppendUniqueStamp()) return false;
    // Both names share one stamp so the pair belongs together; ok turns false at the first string
    // operation that fails.
    bool ok = stateName.Assign(u"profile_game") && stateName.Append(stamp.GetText()) &&
              stateName.Append(u"_") && stateName.Append(part.c_str());
    ok = ok && guiName.Assign(u"profile_game_index") && guiName.Append(stamp.GetText()) &&
         guiName.Append(u"_") && guiName.Append(part.c_str()) && guiName.Append(u".gid");
    return ok;
}

bool WriteUserFileChecked(const char16_t* name, const void* bytes, uint32_t n, bool scrambled) {
    // A null bytes pointer is taken only for an empty write.
    if (name == nullptr || !IsBareName(name) || (bytes == nullptr && n > 0)) {
        DI20::WriteLog(u"WriteUserFileChecked(): refused name");
        return false;
    }
    const std::string folder = ProfileFolderPath();
    if (folder.empty()) {
        DI20::WriteLog(u"WriteUserFileChecked(): %s: the profile folder does not exist", name);
        return false;
    }
    // The bytes as they go to disk, header included, so one write call carries them.
    DI20::CGMemFile image(4096, GENERIC_READ | GENERIC_WRITE);
    image.SetScrambled(scrambled);
    if ((scrambled && !image.WriteScrambleHeader()) || (n > 0 && image.Write(bytes, n) != n)) {
        DI20::WriteLog(u"WriteUserFileChecked(): %s: no memory for the image", name);
        return false;
    }
    const uint32_t size = image.GetSize(false);
    const std::string path = folder + "/" + DI20::Utf16ToUtf8(name);
    // O_EXCL makes the create fail when the file exists, which CreateProfile relies on so it never
    // replaces another profile; mode 0600 keeps it to the owner.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        DI20::WriteLog(u"WriteUserFileChecked(): %s: create failed", name);
        return false;
    }
    const char16_t* step = nullptr;
    // Only the first failing step is kept, close still runs after a failed write or flush, and any
    // failure unlinks the partial file.
    if (plat::WriteFile(fd, image.GetData(), size) != size) step = u"write";
    if (step == nullptr && fsync(fd) != 0) step = u"flush";
    if (close(fd) != 0 && step == nullptr) step = u"close";
    if (step != nullptr) {
        unlink(path.c_str());
        DI20::WriteLog(u"WriteUserFileChecked(): %s: the %s failed; the file is removed", name, step);
        return false;
    }
    return true;
}

bool IsSavedGameFileName(const char16_t* name) {
    if (name == nullptr) return false;
    const std::string utf8 = DI20::Utf16ToUtf8(name);
    // The prefix test folds ASCII letters, so "PROFILE_GAME_1" counts; the length limit is on the
    // UTF-8 bytes.
    return IsBareName(name) && utf8.size() <= kMaxNameBytes && plat::FoldedStartsWith(utf8, kStatePrefix);
}

bool IsSavedPairName(const char16_t* name) {
    if (!IsSavedGameFileName(name)) return false;
    const std::string utf8 = DI20::Utf16ToUtf8(name);
    // The prefixes are ASCII: as many UTF-16 units as bytes.
    const bool index = plat::FoldedStartsWith(utf8, kIndexPrefix);
    std::u16string_view text(name);
    text.remove_prefix(index ? kIndexPrefix.size() : kStatePrefix.size());
    // "profile_game_1_2_l" leaves "_1_2_l"; two skips leave "_l", which passes. "profile_game_1_l"
    // fails at the second skip.
    if (!SkipUnderscoreDigits(text) || !SkipUnderscoreDigits(text) || text.empty() || text[0] != u'_')
        return false;
    // An index name must also end in ".gid", letters folded: "profile_game_index_1_2_l" without it
    // fails.
    return !index ||
           (utf8.size() > 4 && plat::FoldedEqual(std::string_view(utf8).substr(utf8.size() - 4), ".gid"));
}

std::string FoldedFileName(const char16_t* name) {
    std::string folded = name != nullptr ? DI20::Utf16ToUtf8(name) : std::string();
    // Each byte goes through FoldAscii, so names that differ only in ASCII letter case give the
    // same string.
    for (char& c : folded)
        c = plat::FoldAscii(c);
    return folded;
}

bool DeleteUserFileSafe(const char16_t* name) {
    if (name == nullptr) return false;
    const std::string utf8 = DI20::Utf16ToUtf8(name);
    if (!IsSavedGameFileName(name)) {
        DI20::WriteLog(u"DeleteUserFileSafe(): refused to delete \"%s\": not a saved-game file name", name);
        return false;
    }
    const std::string folder = ProfileFolderPath();
    // True only when the unlink succeeds; a missing file or missing folder gives false.
    return !folder.empty() && unlink((folder + "/" + utf8).c_str()) == 0;
}
