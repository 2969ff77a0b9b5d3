/*
 * Keeps one player's profile record, converts it to and from a checked file image, and holds two
 * process-wide tallies: the profile list and the count of put-aside profile files. BuildImage lays
 * the fields into the shared profile write buffer behind a CRC-32. Serialize writes that buffer in
 * one call, and WriteToFile wraps Serialize in a replacing disk file in the profile folder.
 * ReadFromFile opens by direct path; Deserialize checks scrambling, size and CRC, then ReadImage
 * fills a scratch copy, and only a fully read copy is copied back. Saved-level records name state
 * and GUI files, and replacing or committing a pair deletes files through DeleteUserFileSafe once
 * no record names them.
 */
#include "game/profiles/user_profile.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/crc32.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "platform/files/win_constants.h"

#include <map>
#include <string>
#include <string_view>

using DI20::CGByteBuffer;
using DI20::CGRecordReader;
using DI20::CGRecordWriter;
using DI20::CGString;

namespace {

// Reserved up front in BuildImage; when the reservation fails the image is not built and false is
// answered.
constexpr uint32_t kImageCapacity = 4096;
// The constructor unlocks chapters 0 to 30; ResetGameProgress unlocks only chapter 0.
constexpr int32_t kBookChapters = 31;
// Passed to ReadCount so the reader can weigh a stored record count against the bytes left.
constexpr uint32_t kSavedLevelMinBytes = 12; // three empty strings
// One queue entry in the image: a 4-byte mask and a 4-byte float delay.
constexpr uint32_t kQueueEntryBytes = 8;

// Built on first use and owns its entries; emptied by ClearProfileList, by FreeLists and by a
// non-scratch profile's destructor.
std::vector<std::unique_ptr<SProfileEntry>>& ProfileList() {
    static std::vector<std::unique_ptr<SProfileEntry>> list;
    return list;
}

// The profile files put aside in this process: how many, and for each file (its exact name: the
// put-aside renamed that one file, and "PROFILE1.udt" beside it is another player's) the count its
// last put-aside made.
struct SPutAsideFiles {
    // Only grows, and each put-aside takes the next value, so a later put-aside always carries a
    // larger number.
    uint64_t m_nCount = 0;
    // Keyed by the exact name, so the lookup is case-sensitive.
    std::map<std::u16string, uint64_t> m_mapLast;
};

SPutAsideFiles& PutAsideFiles() {
    static SPutAsideFiles files;
    return files;
}

// Exact, case-sensitive comparison; an empty name never matches, not even another empty name.
bool SameName(const CGString& a, const CGString& b) {
    return a.HasText() && b.HasText() && std::u16string_view(a.GetText()) == std::u16string_view(b.GetText());
}

// A saved-level record of either list names the file.
bool IsRecorded(const CUserProfile& profile, const CGString& name) {
    // Both lists are searched, so a file named by a main or a bonus record counts as recorded.
    for (const auto& list : profile.m_arrSavedLevels) {
        for (const auto& record : list) {
            if (SameName(record->m_strStateFile, name) || SameName(record->m_strGuiFile, name)) return true;
        }
    }
    return false;
}

// Moves rather than copies; CommitSavedPair uses it to put the old names back after a failed
// write.
void Swap(CGString& a, CGString& b) {
    CGString t = std::move(a);
    a = std::move(b);
    b = std::move(t);
}

// An empty source empties the target instead of assigning empty text.
void CopyString(CGString& to, const CGString& from) {
    if (from.HasText()) {
        to.Assign(from);
    } else {
        to.Empty();
    }
}

// Writes a count, then three strings per record, in the order ReadSavedLevels reads them.
void WriteSavedLevels(CGRecordWriter& w, const std::vector<std::unique_ptr<CSavedLevel>>& list) {
    w.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& record : list) {
        w.WriteString(record->m_strLevelFile);
        w.WriteString(record->m_strStateFile);
        w.WriteString(record->m_strGuiFile);
    }
}

// Appends the records of a stored list (a list read is appended to what the record holds).
void ReadSavedLevels(CGRecordReader& r, std::vector<std::unique_ptr<CSavedLevel>>& list) {
    // The loop stops at the first read failure, and a record read only in part is not appended.
    const int32_t count = r.ReadCount(kSavedLevelMinBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        auto record = std::make_unique<CSavedLevel>();
        r.ReadString(record->m_strLevelFile);
        r.ReadString(record->m_strStateFile);
        r.ReadString(record->m_strGuiFile);
        if (r.Ok()) list.push_back(std::move(record));
    }
}

// Deletes the file a record names, then stores the new name (null: none).
void ReplaceNamedFile(CGString& slot, const char16_t* name) {
    // The old file is deleted through the guarded delete, which refuses and logs any name not of
    // saved-game form; the slot takes the new name either way.
    if (slot.HasText()) DeleteUserFileSafe(slot.GetText());
    if (name != nullptr) {
        slot.Assign(name);
    } else {
        slot.Empty();
    }
}

} // namespace

void ClearProfileList() {
    ProfileList().clear();
}

void AddProfileEntry(std::unique_ptr<SProfileEntry> entry) {
    // A null entry is ignored.
    if (entry != nullptr) ProfileList().push_back(std::move(entry));
}

uint32_t GetProfileCount() {
    return static_cast<uint32_t>(ProfileList().size());
}

const SProfileEntry* GetProfileEntry(uint32_t index) {
    // An index past the end answers null.
    return index < ProfileList().size() ? ProfileList()[index].get() : nullptr;
}

void NoteProfilePutAside(const char16_t* fileName) {
    SPutAsideFiles& files = PutAsideFiles();
    // A null name is filed under the empty name. Example: with the count at 0, putting aside "a"
    // stores a:1; a record that reads "a" then sees 1; putting "a" aside again stores a:2, and 2 >
    // 1 makes WasPutAside true.
    files.m_mapLast[fileName != nullptr ? fileName : u""] = ++files.m_nCount;
}

// Starting from the current count means put-asides made before this record existed never count
// against it.
CUserProfile::CUserProfile() : m_nPutAsideSeen(PutAsideFiles().m_nCount) {
    m_book.m_blListMode = true;
    for (int32_t chapter = 0; chapter < kBookChapters; ++chapter)
        m_book.UnlockChapter(chapter);
}

CUserProfile::~CUserProfile() {
    // The scratch copy inside Deserialize skips this, so reading a profile does not empty the
    // profile list.
    if (!m_blScratch) ClearProfileList();
}

void CUserProfile::FreeLists() {
    m_arrSavedLevels[0].clear();
    m_arrSavedLevels[1].clear();
    m_arrAchievementQueue.clear();
    ClearProfileList();
}

// Saved-level records are copied deep, so the two profiles never share a record; m_blScratch and
// m_nPutAsideSeen are not copied. The answer is the story book's Assign result.
bool CUserProfile::CopyFrom(const CUserProfile& o) {
    CopyString(m_strName, o.m_strName);
    CopyString(m_strFileName, o.m_strFileName);
    m_nMainStep = o.m_nMainStep;
    m_nBonusStep = o.m_nBonusStep;
    m_blBonusChapter = o.m_blBonusChapter;
    m_dPlayTime = o.m_dPlayTime;
    m_dMovieStepTime = o.m_dMovieStepTime;
    m_dLevelTime = o.m_dLevelTime;
    m_blSkipUsedInMiniGame = o.m_blSkipUsedInMiniGame;
    m_blHintUsedInSearch = o.m_blHintUsedInSearch;
    m_nUnhandledClicks = o.m_nUnhandledClicks;
    for (int i = 0; i < 2; ++i) {
        m_nHintFreeSearches[i] = o.m_nHintFreeSearches[i];
        m_nSkipFreeMiniGames[i] = o.m_nSkipFreeMiniGames[i];
        m_nMiniGamesCompleted[i] = o.m_nMiniGamesCompleted[i];
        m_nSearchesCompleted[i] = o.m_nSearchesCompleted[i];
        m_nReserved[i] = o.m_nReserved[i];
        m_blDialogSkipped[i] = o.m_blDialogSkipped[i];
        m_blDialogsWatched[i] = o.m_blDialogsWatched[i];
        m_nExtrasNumbers[i] = o.m_nExtrasNumbers[i];
        // The target's own records are dropped before the copies are added, so a list is replaced
        // rather than merged.
        m_arrSavedLevels[i].clear();
        for (const auto& record : o.m_arrSavedLevels[i]) {
            auto copy = std::make_unique<CSavedLevel>();
            CopyString(copy->m_strLevelFile, record->m_strLevelFile);
            CopyString(copy->m_strStateFile, record->m_strStateFile);
            CopyString(copy->m_strGuiFile, record->m_strGuiFile);
            m_arrSavedLevels[i].push_back(std::move(copy));
        }
    }
    m_dwFoundNotes = o.m_dwFoundNotes;
    m_blHintUsedInGame = o.m_blHintUsedInGame;
    m_blInsideHintOnScanner = o.m_blInsideHintOnScanner;
    m_blBonusOpen = o.m_blBonusOpen;
    m_blBonusUnlockShown = o.m_blBonusUnlockShown;
    m_dwAchievements = o.m_dwAchievements;
    m_dTaskTimer = o.m_dTaskTimer;
    m_arrAchievementQueue = o.m_arrAchievementQueue;
    CopyString(m_strPendingStateFile, o.m_strPendingStateFile);
    CopyString(m_strPendingGuiFile, o.m_strPendingGuiFile);
    m_blGameCompleted = o.m_blGameCompleted;
    m_blBonusCompleted = o.m_blBonusCompleted;
    m_blReservedFlag = o.m_blReservedFlag;
    m_nDifficulty = o.m_nDifficulty;
    m_blDifficultyNotChosen = o.m_blDifficultyNotChosen;
    m_blSearchActive = o.m_blSearchActive;
    m_blMapUnlocked = o.m_blMapUnlocked;
    m_guide.Assign(o.m_guide);
    return m_book.Assign(o.m_book);
}

// The buffer is zeroed and rewound so no bytes of an earlier image survive. Every field must go
// out in the exact order ReadImage reads it.
bool CUserProfile::BuildImage() const {
    CGByteBuffer& buffer = DI20::GetProfileWriteBuffer();
    if (!buffer.Reserve(kImageCapacity)) return false;
    buffer.ZeroFrom(0);
    buffer.SetSize(0);
    buffer.SetReadPos(0);
    CGRecordWriter w(buffer, u"CUserProfile::Serialize");
    w.WriteUInt32(0); // the CRC, filled in below
    w.WriteInt32(kVersion);
    w.WriteString(m_strName);
    w.WriteInt32(m_nMainStep);
    w.WriteInt32(m_nBonusStep);
    w.WriteBool8(m_blSkipUsedInMiniGame);
    w.WriteBool8(m_blHintUsedInSearch);
    w.WriteInt32(m_nUnhandledClicks);
    w.WriteInt32(m_nHintFreeSearches[0]);
    w.WriteInt32(m_nSkipFreeMiniGames[0]);
    w.WriteInt32(m_nReserved[0]);
    w.WriteInt32(m_nReserved[1]);
    w.WriteUInt32(m_dwFoundNotes);
    w.WriteBool8(m_blDialogSkipped[0]);
    w.WriteBool8(m_blHintUsedInGame);
    w.WriteBool8(m_blInsideHintOnScanner);
    w.WriteUInt32(m_dwAchievements);
    // Doubles are stored as floats, so a reread value can differ from the one in memory.
    w.WriteFloat(static_cast<float>(m_dTaskTimer));
    w.WriteInt32(static_cast<int32_t>(m_arrAchievementQueue.size()));
    for (const SAchievementQueueEntry& entry : m_arrAchievementQueue) {
        w.WriteUInt32(entry.m_dwMask);
        w.WriteFloat(entry.m_fDelay);
    }
    w.WriteFloat(static_cast<float>(m_dPlayTime));
    w.WriteFloat(static_cast<float>(m_dMovieStepTime));
    w.WriteFloat(static_cast<float>(m_dLevelTime));
    w.WriteBool8(m_blGameCompleted);
    w.WriteInt32(m_nDifficulty);
    w.WriteBool8(m_blDifficultyNotChosen);
    w.WriteBool8(m_blSearchActive);
    // The book and the guide write themselves straight into the profile write buffer after the
    // bytes written so far, so w must be intact before they run.
    if (!w.Ok() || !m_book.WriteToProfileBuffer() || !m_guide.WriteToProfileBuffer()) return false;
    w.WriteBool8(m_blBonusChapter);
    w.WriteBool8(m_blBonusCompleted);
    w.WriteBool8(m_blBonusOpen);
    // The bonus list goes before the main list because that is the order ReadImage expects:
    // version 3 added the bonus list ahead of the main one.
    WriteSavedLevels(w, m_arrSavedLevels[1]);
    WriteSavedLevels(w, m_arrSavedLevels[0]);
    w.WriteString(m_strPendingStateFile);
    w.WriteString(m_strPendingGuiFile);
    w.WriteInt32(m_nHintFreeSearches[1]);
    w.WriteInt32(m_nSkipFreeMiniGames[1]);
    w.WriteInt32(m_nMiniGamesCompleted[0]);
    w.WriteInt32(m_nMiniGamesCompleted[1]);
    w.WriteInt32(m_nSearchesCompleted[0]);
    w.WriteInt32(m_nSearchesCompleted[1]);
    w.WriteBool8(m_blDialogSkipped[1]);
    w.WriteBool8(m_blDialogsWatched[0]);
    w.WriteBool8(m_blDialogsWatched[1]);
    w.WriteBool8(m_blReservedFlag);
    w.WriteBool8(m_blMapUnlocked);
    w.WriteBool8(m_blBonusUnlockShown);
    if (!w.Ok()) return false;
    // The CRC covers every byte after its own four, version included.
    const uint32_t crc = DI20::Crc32(buffer.GetData() + 4, static_cast<int32_t>(buffer.GetSize() - 4));
    for (int i = 0; i < 4; ++i)
        buffer.GetData()[i] = static_cast<uint8_t>(crc >> (8 * i));
    return true;
}

bool CUserProfile::Serialize(DI20::CGFile& file) const {
    // The image is built fresh into the shared write buffer on each call and written with one
    // Write; a short write answers false.
    if (!file.IsOpen() || !BuildImage()) return false;
    const CGByteBuffer& image = DI20::GetProfileWriteBuffer();
    return file.Write(image.GetData(), image.GetSize()) == image.GetSize();
}

bool CUserProfile::ReadImage(const char16_t* fileName) {
    CGByteBuffer& buffer = DI20::GetProfileReadBuffer();
    CGRecordReader r(buffer, u"CUserProfile::Deserialize");
    r.ReadUInt32(); // the CRC, checked by the caller
    const int32_t version = r.ReadInt32();
    // Only versions below 1 are refused; a version above kVersion passes and is read with every
    // field up to version 9.
    if (r.Ok() && version < 1) {
        DI20::WriteLog(u"CUserProfile::Deserialize(): %s: version %d is not a profile version", fileName,
                       version);
        return false;
    }
    r.ReadString(m_strName);
    m_nMainStep = r.ReadInt32();
    m_nBonusStep = r.ReadInt32();
    m_blSkipUsedInMiniGame = r.ReadBool8();
    m_blHintUsedInSearch = r.ReadBool8();
    m_nUnhandledClicks = r.ReadInt32();
    m_nHintFreeSearches[0] = r.ReadInt32();
    m_nSkipFreeMiniGames[0] = r.ReadInt32();
    m_nReserved[0] = r.ReadInt32();
    m_nReserved[1] = r.ReadInt32();
    m_dwFoundNotes = r.ReadUInt32();
    m_blDialogSkipped[0] = r.ReadBool8();
    m_blHintUsedInGame = r.ReadBool8();
    m_blInsideHintOnScanner = r.ReadBool8();
    m_dwAchievements = r.ReadUInt32();
    m_dTaskTimer = r.ReadFloat();
    // The same count check as for saved levels, with 8 bytes per queue entry.
    const int32_t queued = r.ReadCount(kQueueEntryBytes);
    m_arrAchievementQueue.clear();
    for (int32_t i = 0; i < queued && r.Ok(); ++i) {
        SAchievementQueueEntry entry;
        entry.m_dwMask = r.ReadUInt32();
        entry.m_fDelay = r.ReadFloat();
        m_arrAchievementQueue.push_back(entry);
    }
    m_dPlayTime = r.ReadFloat();
    m_dMovieStepTime = r.ReadFloat();
    m_dLevelTime = r.ReadFloat();
    m_blGameCompleted = r.ReadBool8();
    m_nDifficulty = r.ReadInt32();
    m_blDifficultyNotChosen = r.ReadBool8();
    m_blSearchActive = r.ReadBool8();
    // The book reads from the same read buffer, right after the fields read so far; a version 1
    // image has no guide after it.
    if (!r.Ok() || !m_book.ReadFromProfileBuffer()) return false;
    if (version >= 2 && !m_guide.ReadFromProfileBuffer()) return false;
    // Fields missing from an older version keep the values copied into the scratch record from the
    // live one. Example: a version 3 image keeps the live pending names and the later counters.
    if (version >= 3) {
        m_blBonusChapter = r.ReadBool8();
        m_blBonusCompleted = r.ReadBool8();
        m_blBonusOpen = r.ReadBool8();
        ReadSavedLevels(r, m_arrSavedLevels[1]);
    }
    ReadSavedLevels(r, m_arrSavedLevels[0]);
    if (version >= 4) {
        r.ReadString(m_strPendingStateFile);
        r.ReadString(m_strPendingGuiFile);
    }
    if (version >= 5) {
        m_nHintFreeSearches[1] = r.ReadInt32();
        m_nSkipFreeMiniGames[1] = r.ReadInt32();
        m_nMiniGamesCompleted[0] = r.ReadInt32();
        m_nMiniGamesCompleted[1] = r.ReadInt32();
        m_nSearchesCompleted[0] = r.ReadInt32();
        m_nSearchesCompleted[1] = r.ReadInt32();
    }
    if (version >= 6) {
        m_blDialogSkipped[1] = r.ReadBool8();
        m_blDialogsWatched[0] = r.ReadBool8();
        m_blDialogsWatched[1] = r.ReadBool8();
    }
    if (version >= 7) m_blReservedFlag = r.ReadBool8();
    if (version >= 8) m_blMapUnlocked = r.ReadBool8();
    if (version >= 9) m_blBonusUnlockShown = r.ReadBool8();
    return r.Ok();
}

bool CUserProfile::Deserialize(DI20::CGFile& file) {
    const char16_t* name = m_strFileName.GetText();
    // Profile files are only read unscrambled through a file marked scrambled; anything else is
    // refused before reading.
    if (!file.IsOpen() || !file.IsScrambled()) {
        DI20::WriteLog(u"CUserProfile::Deserialize(): %s: not open or not scrambled", name);
        return false;
    }
    CGByteBuffer& buffer = DI20::GetProfileReadBuffer();
    buffer.Free();
    // Eight bytes is the smallest size that holds the CRC and the version.
    if (!file.ReadAll(buffer) || buffer.GetSize() < 8) {
        DI20::WriteLog(u"CUserProfile::Deserialize(): %s: shorter than 8 bytes", name);
        return false;
    }
    const uint8_t* bytes = buffer.GetData();
    // Assembled little-endian, the same order BuildImage stores it in.
    const uint32_t stored = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (DI20::Crc32(bytes + 4, static_cast<int32_t>(buffer.GetSize() - 4)) != stored) {
        DI20::WriteLog(u"CUserProfile::Deserialize(): %s: CRC-32 mismatch", name);
        return false;
    }
    // Rewound so ReadImage starts at the CRC, which it skips.
    buffer.SetReadPos(0);
    // Read into a copy: a rejected image leaves this record exactly as it was.
    CUserProfile read;
    read.m_blScratch = true;
    // Copying the live record first gives fields absent from older versions their current values,
    // and a failure leaves the live record untouched.
    if (!read.CopyFrom(*this) || !read.ReadImage(name)) {
        DI20::WriteLog(u"CUserProfile::Deserialize(): %s: the record is damaged", name);
        return false;
    }
    // The file name and the extras numbers are not in the image, so the values the live record
    // holds are kept.
    CopyString(read.m_strFileName, m_strFileName);
    read.m_nExtrasNumbers[0] = m_nExtrasNumbers[0];
    read.m_nExtrasNumbers[1] = m_nExtrasNumbers[1];
    return CopyFrom(read);
}

bool CUserProfile::WasPutAside() const {
    if (!m_strFileName.HasText()) return false;
    const SPutAsideFiles& files = PutAsideFiles();
    const auto last = files.m_mapLast.find(m_strFileName.GetText());
    // Strictly greater: a put-aside noted before the record was made or last read does not count.
    return last != files.m_mapLast.end() && last->second > m_nPutAsideSeen;
}

bool CUserProfile::WriteToFile(const char16_t* fileName) {
    // The put-aside guard applies only when writing to the record's own file; an explicit name is
    // always tried.
    const char16_t* name = fileName != nullptr ? fileName : m_strFileName.GetText();
    // Written back, the record would name saved games that went aside with its file.
    if (fileName == nullptr && WasPutAside()) {
        DI20::WriteLog(u"CUserProfile::WriteToFile(): %s was put aside as damaged; it is not written back",
                       name);
        return false;
    }
    if (!EnterProfileFolder()) {
        DI20::WriteLog(u"CUserProfile::WriteToFile(): the profile folder cannot be entered");
        return false;
    }
    DI20::CGDiskFile file(0);
    file.SetScrambled(true);
    // The short-circuit order means the replacement is committed only after the whole image was
    // written; any earlier failure leaves the old file in place.
    const bool ok = file.CreateReplacing(name, GENERIC_WRITE) && Serialize(file) && file.CommitReplace();
    if (!ok)
        DI20::WriteLog(u"CUserProfile::WriteToFile(): %s could not be written; the old file stays", name);
    return ok;
}

bool CUserProfile::ReadFromFile(const char16_t* fileName) {
    // The new name is kept even when the read below fails.
    if (fileName != nullptr) m_strFileName.Assign(fileName);
    if (!EnterProfileFolder()) return false;
    DI20::CGDiskFile file(0);
    // By its direct path: a file of the same name in a search folder is never read instead.
    if (!m_strFileName.HasText() || !file.Open(m_strFileName.GetText(), GENERIC_READ, false)) {
        DI20::WriteLog(u"CUserProfile::ReadFromFile(): %s cannot be opened", m_strFileName.GetText());
        return false;
    }
    if (!Deserialize(file)) return false;
    // Only a successful read moves the seen count forward, so a record that failed to read still
    // reports later put-asides.
    m_nPutAsideSeen = PutAsideFiles().m_nCount;
    return true;
}

CSavedLevel* CUserProfile::FindOrAddSavedLevel(const char16_t* levelFile) {
    if (levelFile == nullptr) return nullptr;
    // The list is picked by m_blBonusChapter: index 1 for the bonus chapter, 0 for the main one.
    auto& list = m_arrSavedLevels[m_blBonusChapter ? 1 : 0];
    const std::u16string_view wanted(levelFile);
    for (const auto& record : list) {
        // Exact, case-sensitive match on the level file name.
        if (std::u16string_view(record->m_strLevelFile.GetText()) == wanted) return record.get();
    }
    auto record = std::make_unique<CSavedLevel>();
    record->m_strLevelFile.Assign(levelFile);
    list.push_back(std::move(record));
    return list.back().get();
}

void CUserProfile::SetSavedLevelStateFile(CSavedLevel* record, const char16_t* name) {
    if (record != nullptr) ReplaceNamedFile(record->m_strStateFile, name);
}

void CUserProfile::SetSavedGUIStateFile(CSavedLevel* record, const char16_t* name) {
    if (record != nullptr) ReplaceNamedFile(record->m_strGuiFile, name);
}

// The chapter is an index into the two lists (0 main, 1 bonus). Each named file is deleted through
// the guarded delete before the list is cleared.
void CUserProfile::DeleteChapterFiles(int chapter) {
    for (const auto& record : m_arrSavedLevels[chapter]) {
        if (record->m_strStateFile.HasText()) DeleteUserFileSafe(record->m_strStateFile.GetText());
        if (record->m_strGuiFile.HasText()) DeleteUserFileSafe(record->m_strGuiFile.GetText());
    }
    m_arrSavedLevels[chapter].clear();
}

// Clears the main-chapter progress and deletes its saved files, then writes the profile under its
// own name; a record whose file was put aside is not written back, but the files are still
// deleted.
void CUserProfile::ResetGameProgress() {
    m_nMainStep = 0;
    m_blHintUsedInGame = false;
    m_blInsideHintOnScanner = false;
    m_nHintFreeSearches[0] = m_nSkipFreeMiniGames[0] = m_nMiniGamesCompleted[0] = m_nSearchesCompleted[0] = 0;
    m_nReserved[0] = 0;
    m_blDialogSkipped[0] = m_blDialogsWatched[0] = false;
    m_book.Reset();
    m_book.m_blListMode = true;
    m_book.UnlockChapter(0);
    m_guide = DI20::CGSGPosition();
    m_blGameCompleted = false;
    m_blReservedFlag = false;
    m_blMapUnlocked = false;
    m_nDifficulty = 0;
    m_blDifficultyNotChosen = true;
    m_blSearchActive = false;
    DeleteChapterFiles(0);
    WriteToFile();
}

void CUserProfile::ResetBonusProgress() {
    // 100 is the same starting value the record's default gives the bonus step.
    m_nBonusStep = 100;
    m_blHintUsedInGame = false;
    m_blInsideHintOnScanner = false;
    m_nHintFreeSearches[1] = m_nSkipFreeMiniGames[1] = m_nMiniGamesCompleted[1] = m_nSearchesCompleted[1] = 0;
    m_nReserved[0] = 0;
    m_blDialogSkipped[1] = m_blDialogsWatched[1] = false;
    m_guide = DI20::CGSGPosition();
    m_blBonusCompleted = false;
    m_blSearchActive = false;
    DeleteChapterFiles(1);
    WriteToFile();
}

bool CommitSavedPair(CUserProfile& profile, CSavedLevel& record, const char16_t* stateName,
                     const char16_t* guiName) {
    // The old names and the pending names are moved out, so the profile written below names only
    // the new pair and no pending pair.
    CGString oldState = std::move(record.m_strStateFile);
    CGString oldGui = std::move(record.m_strGuiFile);
    CGString pendingState = std::move(profile.m_strPendingStateFile);
    CGString pendingGui = std::move(profile.m_strPendingGuiFile);
    record.m_strStateFile.Assign(stateName);
    record.m_strGuiFile.Assign(guiName);
    // On a failed write, every moved name is swapped back, leaving the record as it was before the
    // call.
    if (!profile.WriteToFile()) {
        Swap(record.m_strStateFile, oldState);
        Swap(record.m_strGuiFile, oldGui);
        Swap(profile.m_strPendingStateFile, pendingState);
        Swap(profile.m_strPendingGuiFile, pendingGui);
        DI20::WriteLog(u"CommitSavedPair(): the profile could not be written; the old saved game stays");
        return false;
    }
    // The profile on disk names the new pair: the old files are no one's now.
    for (const CGString* old : {&oldState, &oldGui}) {
        // A name another record still holds, for example a name reused by another level's record,
        // is not deleted.
        if (old->HasText() && !IsRecorded(profile, *old)) DeleteUserFileSafe(old->GetText());
    }
    return true;
}

void DeletePendingPair(CUserProfile& profile) {
    for (CGString* pending : {&profile.m_strPendingStateFile, &profile.m_strPendingGuiFile}) {
        // The name is cleared whether the file was deleted, kept because a record names it, or
        // refused by the guarded delete.
        if (pending->HasText() && !IsRecorded(profile, *pending)) DeleteUserFileSafe(pending->GetText());
        pending->Empty();
    }
}

const char16_t* GetAchievementKey(uint32_t mask) {
    static const char16_t* const kKeys[32] = {
        u"var_HO_Quick",        u"var_HO_Sniper",     u"var_HO_NoHint_1",   u"var_HO_NoHint_5",
        u"var_HO_NoHint_10",    u"var_HO_NoHint_All", u"var_MG_Quick",      u"var_MG_NoSkip_1",
        u"var_MG_NoSkip_5",     u"var_MG_NoSkip_10",  u"var_MG_NoSkip_All", u"var_Video",
        u"var_Tutorial",        u"var_AllNotes",      u"var_NoHintGame",    u"var_5Hour",
        u"var_Casual",          u"var_Advanced",      u"var_Hardcore",      u"var_Amulet_NoHint",
        u"var_Dialogs",         u"var_RescueFleur",   u"var_Gladriel",      u"var_StrongGladriel",
        u"var_WhoIsWho",        u"var_Svidetel",      u"var_FotoMim",       u"var_MusicMaster",
        u"var_JackOfAllTrades", u"var_Police",        u"var_Winner",        u"var_AllAchievements"};
    // The lowest set bit decides: a mask of 0x6 has bits 1 and 2 set, so it answers kKeys[1].
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((mask >> bit) & 1u) return kKeys[bit];
    }
    return kKeys[0];
}
