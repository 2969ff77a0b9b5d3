#include "game/profiles/user_files.h"

#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "game/profiles/user_profile.h"
#include "platform/win/ascii_fold.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/win_constants.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr size_t kMaxNameBytes = 255;

// The profile folder as an absolute path ("" when it does not resolve).
std::string ProfileFolderPath() {
    if (!IsProfileFolderUsable()) return {};
    const char16_t* folder = GetProfileFolder();
    if (folder == nullptr || folder[0] == 0) return plat::GetCurrentFolder();
    return plat::ResolveFolder(DI20::Utf16ToUtf8(folder).c_str());
}

bool IsBareName(const std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool SameName(const DI20::CGString& a, const DI20::CGString& b) {
    return a.HasText() && b.HasText() && std::u16string_view(a.GetText()) == std::u16string_view(b.GetText());
}

bool IsRecorded(const CUserProfile& profile, const DI20::CGString& name) {
    for (const auto& list : profile.m_arrSavedLevels) {
        for (const auto& record : list) {
            if (SameName(record->m_strStateFile, name) || SameName(record->m_strGuiFile, name)) return true;
        }
    }
    return false;
}

void Swap(DI20::CGString& a, DI20::CGString& b) {
    DI20::CGString t = std::move(a);
    a = std::move(b);
    b = std::move(t);
}

} // namespace

bool MakeSavedPairNames(const char16_t* levelFile, DI20::CGString& stateName, DI20::CGString& guiName) {
    if (levelFile == nullptr) return false;
    std::u16string part(levelFile);
    for (char16_t& c : part) {
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) c = u'_';
    }
    DI20::CGString stamp;
    if (!stamp.AppendUniqueStamp()) return false;
    bool ok = stateName.Assign(u"profile_game") && stateName.Append(stamp.GetText()) &&
              stateName.Append(u"_") && stateName.Append(part.c_str());
    ok = ok && guiName.Assign(u"profile_game_index") && guiName.Append(stamp.GetText()) &&
         guiName.Append(u"_") && guiName.Append(part.c_str()) && guiName.Append(u".gid");
    return ok;
}

bool WriteUserFileChecked(const char16_t* name, const void* bytes, uint32_t n, bool scrambled) {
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
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        DI20::WriteLog(u"WriteUserFileChecked(): %s: create failed", name);
        return false;
    }
    const char16_t* step = nullptr;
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

bool CommitSavedPair(CUserProfile& profile, CSavedLevel& record, const char16_t* stateName,
                     const char16_t* guiName) {
    DI20::CGString oldState = std::move(record.m_strStateFile);
    DI20::CGString oldGui = std::move(record.m_strGuiFile);
    DI20::CGString pendingState = std::move(profile.m_strPendingStateFile);
    DI20::CGString pendingGui = std::move(profile.m_strPendingGuiFile);
    record.m_strStateFile.Assign(stateName);
    record.m_strGuiFile.Assign(guiName);
    if (!profile.WriteToFile()) {
        Swap(record.m_strStateFile, oldState);
        Swap(record.m_strGuiFile, oldGui);
        Swap(profile.m_strPendingStateFile, pendingState);
        Swap(profile.m_strPendingGuiFile, pendingGui);
        DI20::WriteLog(u"CommitSavedPair(): the profile could not be written; the old saved game stays");
        return false;
    }
    // The profile on disk names the new pair: the old files are no one's now.
    for (const DI20::CGString* old : {&oldState, &oldGui}) {
        if (old->HasText() && !IsRecorded(profile, *old)) DeleteUserFileSafe(old->GetText());
    }
    return true;
}

void DeletePendingPair(CUserProfile& profile) {
    for (DI20::CGString* pending : {&profile.m_strPendingStateFile, &profile.m_strPendingGuiFile}) {
        if (pending->HasText() && !IsRecorded(profile, *pending)) DeleteUserFileSafe(pending->GetText());
        pending->Empty();
    }
}

bool IsSavedGameFileName(const char16_t* name) {
    if (name == nullptr) return false;
    const std::string utf8 = DI20::Utf16ToUtf8(name);
    return IsBareName(name) && utf8.size() <= kMaxNameBytes && plat::FoldedStartsWith(utf8, "profile_game");
}

bool DeleteUserFileSafe(const char16_t* name) {
    if (name == nullptr) return false;
    const std::string utf8 = DI20::Utf16ToUtf8(name);
    if (!IsSavedGameFileName(name)) {
        DI20::WriteLog(u"DeleteUserFileSafe(): refused to delete \"%s\": not a saved-game file name", name);
        return false;
    }
    const std::string folder = ProfileFolderPath();
    return !folder.empty() && unlink((folder + "/" + utf8).c_str()) == 0;
}
