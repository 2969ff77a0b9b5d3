/*
 * Exercises the user-profile store end to end. It builds and checks the binary profile image,
 * writes it scrambled with a check sum, reads it back across image versions 1 to 9, and rejects
 * damaged images without touching the record in memory. The ProfileTest fixture points the profile
 * folder at a temporary "profiles" directory. Its helpers write images, saved-game pairs and a
 * second player "Other", so tests can check that only a damaged player's files get a ".bad"
 * suffix. Further tests cover enumeration, creation, deletion, resets, writes to a full disk, and
 * the naming and commit of saved-game pairs. ProfileSessionTest runs the real host and screens and
 * scripts the players screen to damage a file during the session, then checks what the session end
 * and the next start write and remember.
 */
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/random.h"
#include "engine/core/scramble.h"
#include "engine/gui/gui_str_list.h"
#include "game/profiles/profile_list.h"
#include "game/profiles/user_files.h"
#include "game/profiles/user_profile.h"
#include "game/screens/gui_wnd_players.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"
#include "tests/engine/core/file_tree.h"
#include "tests/engine/core/text_fixtures.h"
#include "tests/fixtures/game/old_profile_writer.h"
#include "tests/fixtures/support/file_size_limit.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/game/screens_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using core_test::Bytes;
using game_fixtures::OldProfileImage;
using game_fixtures::SetCrc;

// Converts a CGString's UTF-16 text to UTF-8, so expectations can compare against plain
// std::string literals.
std::string Text(const DI20::CGString& s) {
    return DI20::Utf16ToUtf8(s.GetText());
}

// prefix, then two or three groups of digits joined by '_' (the stamp), then suffix.
bool IsStamped(const std::string& s, const std::string& prefix, const std::string& suffix) {
    // Rejects strings too short to hold both ends, then checks only the middle. Example:
    // "profile_game_12_34_Level_Main.dat" with prefix "profile_game_" and suffix "_Level_Main.dat"
    // leaves "12_34", which ends on a digit in group 2 and passes. "12__34" fails at the second
    // '_' because no digit came after the first.
    if (s.size() < prefix.size() + suffix.size() || !s.starts_with(prefix) || !s.ends_with(suffix))
        return false;
    const std::string middle = s.substr(prefix.size(), s.size() - prefix.size() - suffix.size());
    // groups counts the '_' separators plus one. digit records whether the current group has a
    // digit yet, so a leading, doubled or trailing '_' fails.
    int groups = 1;
    bool digit = false;
    for (const char c : middle) {
        if (c == '_') {
            if (!digit) return false;
            ++groups;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    // A middle of digits only, such as "123", is one group and is refused. An empty middle is
    // refused too, because digit stays false.
    return digit && (groups == 2 || groups == 3);
}

// Gives each test its own file tree with a "profiles" folder set as the profile folder. Every
// helper below works relative to that folder.
class ProfileTest : public core_test::FileTree {
protected:
    // The folder must exist before SetProfileFolder takes its absolute wide path, because every
    // profile read and write below resolves names against it.
    void SetUp() override {
        FileTree::SetUp();
        MakeDir("profiles");
        SetProfileFolder(Wide(Abs("profiles")).c_str());
    }
    // Undoes the global profile state (folder, cached list, fixed stamp clock) before the base
    // class removes the tree, so no later test sees this test's folder or list entries.
    void TearDown() override {
        SetProfileFolder(nullptr);
        ClearProfileList();
        DI20::SetStampClockForTests(nullptr);
        FileTree::TearDown();
    }
    // A profile image stored the way the game stores user files (scrambled, checked).
    void Store(const std::string& name, const Bytes& image) {
        ASSERT_TRUE(WriteUserFileChecked(Wide(name).c_str(), image.data(),
                                         static_cast<uint32_t>(image.size()), true));
    }
    // Reads a profile by bare file name from the profile folder and answers ReadFromFile's result
    // unchanged.
    bool Load(CUserProfile& p, const std::string& name) { return p.ReadFromFile(Wide(name).c_str()); }
    // Builds the image into the shared profile write buffer and copies it out at once, so a later
    // BuildImage or WriteToFile cannot change the bytes a test holds.
    static Bytes Image(const CUserProfile& p) {
        EXPECT_TRUE(p.BuildImage());
        const DI20::CGByteBuffer& b = DI20::GetProfileWriteBuffer();
        return Bytes(b.GetData(), b.GetData() + b.GetSize());
    }
    // Appends a saved-level record to the given chapter's list and touches no disk, so the named
    // files need not exist.
    static void AddRecord(CUserProfile& p, int chapter, const char16_t* level, const char16_t* state,
                          const char16_t* gui) {
        auto r = std::make_unique<CSavedLevel>();
        r->m_strLevelFile.Assign(level);
        r->m_strStateFile.Assign(state);
        r->m_strGuiFile.Assign(gui);
        p.m_arrSavedLevels[chapter].push_back(std::move(r));
    }
    // A saved-level record of the level with a new pair of files, named and written as a save
    // names and writes them; answers the two file names.
    static std::vector<std::string> AddSavedPair(CUserProfile& p, int chapter, const char16_t* level) {
        DI20::CGString state;
        DI20::CGString gui;
        // The names come from MakeSavedPairNames, so they have the stamped form that
        // IsSavedPairName recognises even when no readable profile names them.
        EXPECT_TRUE(MakeSavedPairNames(level, state, gui));
        EXPECT_TRUE(WriteUserFileChecked(state.GetText(), "level", 5, false));
        EXPECT_TRUE(WriteUserFileChecked(gui.GetText(), "gui", 3, true));
        AddRecord(p, chapter, level, state.GetText(), gui.GetText());
        return {Text(state), Text(gui)};
    }
    // Prefixes a name with the profile folder, relative to the tree root. "profiles/" is nine
    // characters, which is what substr(9) strips again below.
    std::string P(const std::string& name) const { return "profiles/" + name; }
    // Empties the profile folder but for the log, then writes the player "Other" in "other.udt"
    // with one saved game; answers his three files as they are on disk. With upperCase, his files'
    // names are in upper case on disk, as a copy through a case-insensitive disk may leave them,
    // while his record names them as the game made them.
    std::vector<std::string> OnlyOtherPlayer(bool upperCase = false) const {
        // Clears everything an earlier case left, ".bad" files included, so each expected listing
        // is exact.
        for (const std::string& f : ProfileFiles())
            std::filesystem::remove(Abs(P(f)));
        CUserProfile other;
        other.m_strName.Assign(u"Other");
        // Other's saved pair goes into chapter 0. The damaged-profile tests check that these files
        // are never moved.
        std::vector<std::string> files = AddSavedPair(other, 0, u"Level_Main.dat");
        EXPECT_TRUE(other.WriteToFile(u"other.udt"));
        files.push_back("other.udt");
        // Only the files on disk are renamed. other.udt still records the lower-case names, so
        // finding the files afterwards depends on a lookup that ignores letter case.
        if (upperCase) {
            for (std::string& f : files) {
                std::string upper = f;
                // Upper-cases ASCII letters only and leaves every other byte as it is.
                std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
                    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                });
                std::filesystem::rename(Abs(P(f)), Abs(P(upper)));
                f = upper;
            }
        }
        return files;
    }
    // The profile folder's entries without the log that failure lines go to in tests.
    std::vector<std::string> ProfileFiles() const {
        std::vector<std::string> names = Entries("profiles");
        std::erase(names, "log.txt");
        return names;
    }
    // Lines of the test log (UTF-16) in the profile folder that contain text.
    int LogCount(const std::string& text) const {
        // Decodes the file as little-endian UTF-16 from byte 2 on, skipping its leading two bytes.
        // An odd final byte is dropped by the i + 1 bound.
        const Bytes bytes = ReadBytes(P("log.txt"));
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        const std::string log = DI20::Utf16ToUtf8(std::u16string_view(wide));
        int n = 0;
        // Counts occurrences, not lines: the search resumes one character after each hit, so a
        // text found twice on one line counts twice. Tests compare the count before and after an
        // action, so lines already in the log do not matter.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

// Every saved field away from its default.
void FillEverything(CUserProfile& p) {
    p.m_strName.Assign(u"Ærwen");
    p.m_nMainStep = 7;
    p.m_nBonusStep = 103;
    p.m_blBonusChapter = true;
    p.m_dPlayTime = 1234.5;
    p.m_dMovieStepTime = 60.25;
    p.m_dLevelTime = 999.75;
    p.m_blSkipUsedInMiniGame = p.m_blHintUsedInSearch = true;
    p.m_nUnhandledClicks = 3;
    for (int i = 0; i < 2; ++i) {
        p.m_nHintFreeSearches[i] = 10 + i;
        p.m_nSkipFreeMiniGames[i] = 20 + i;
        p.m_nMiniGamesCompleted[i] = 30 + i;
        p.m_nSearchesCompleted[i] = 40 + i;
        p.m_blDialogSkipped[i] = p.m_blDialogsWatched[i] = true;
    }
    p.m_nReserved[0] = 5;
    p.m_nReserved[1] = 6;
    p.m_dwFoundNotes = 0xA5A5;
    p.m_blHintUsedInGame = p.m_blInsideHintOnScanner = p.m_blBonusOpen = p.m_blBonusUnlockShown = true;
    // Here and in the queue's 0x80000000 the top bit is set, so a read into a signed or narrower
    // field would show.
    p.m_dwAchievements = 0x80000001u;
    p.m_dTaskTimer = 12.5;
    // Three queued entries. The damage test's offsets count them as 3 * 8 bytes.
    p.m_arrAchievementQueue = {{1, 0.5f}, {2, 1.5f}, {0x80000000u, 2.5f}};
    p.m_strPendingStateFile.Assign(u"profile_game_p");
    p.m_strPendingGuiFile.Assign(u"profile_game_index_p.gid");
    p.m_blGameCompleted = p.m_blBonusCompleted = p.m_blReservedFlag = p.m_blSearchActive = p.m_blMapUnlocked =
        true;
    p.m_nDifficulty = 2;
    p.m_blDifficultyNotChosen = false;
    p.m_book.Reset();
    for (int c : {0, 2, 4, 6, 8})
        p.m_book.UnlockChapter(c);
    p.m_book.m_nPage = 3;
    p.m_guide.SetChapter(2);
    p.m_guide.SetPage(3);
}

// Compares every stored field of two profiles. ASSERT on each list size stops the test before
// indexing a shorter list. Fields the image does not store, such as m_strFileName and
// m_nExtrasNumbers, are left out.
void ExpectSameSaved(const CUserProfile& a, const CUserProfile& b) {
    EXPECT_EQ(Text(a.m_strName), Text(b.m_strName));
    EXPECT_EQ(a.m_nMainStep, b.m_nMainStep);
    EXPECT_EQ(a.m_nBonusStep, b.m_nBonusStep);
    EXPECT_EQ(a.m_blBonusChapter, b.m_blBonusChapter);
    EXPECT_EQ(a.m_dPlayTime, b.m_dPlayTime);
    EXPECT_EQ(a.m_dMovieStepTime, b.m_dMovieStepTime);
    EXPECT_EQ(a.m_dLevelTime, b.m_dLevelTime);
    EXPECT_EQ(a.m_dTaskTimer, b.m_dTaskTimer);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.m_nHintFreeSearches[i], b.m_nHintFreeSearches[i]);
        EXPECT_EQ(a.m_nSkipFreeMiniGames[i], b.m_nSkipFreeMiniGames[i]);
        EXPECT_EQ(a.m_nMiniGamesCompleted[i], b.m_nMiniGamesCompleted[i]);
        EXPECT_EQ(a.m_nSearchesCompleted[i], b.m_nSearchesCompleted[i]);
        EXPECT_EQ(a.m_nReserved[i], b.m_nReserved[i]);
        EXPECT_EQ(a.m_blDialogSkipped[i], b.m_blDialogSkipped[i]);
        EXPECT_EQ(a.m_blDialogsWatched[i], b.m_blDialogsWatched[i]);
        ASSERT_EQ(a.m_arrSavedLevels[i].size(), b.m_arrSavedLevels[i].size());
        for (size_t k = 0; k < a.m_arrSavedLevels[i].size(); ++k) {
            EXPECT_EQ(Text(a.m_arrSavedLevels[i][k]->m_strLevelFile),
                      Text(b.m_arrSavedLevels[i][k]->m_strLevelFile));
            EXPECT_EQ(Text(a.m_arrSavedLevels[i][k]->m_strStateFile),
                      Text(b.m_arrSavedLevels[i][k]->m_strStateFile));
            EXPECT_EQ(Text(a.m_arrSavedLevels[i][k]->m_strGuiFile),
                      Text(b.m_arrSavedLevels[i][k]->m_strGuiFile));
        }
    }
    EXPECT_EQ(a.m_dwFoundNotes, b.m_dwFoundNotes);
    EXPECT_EQ(a.m_dwAchievements, b.m_dwAchievements);
    ASSERT_EQ(a.m_arrAchievementQueue.size(), b.m_arrAchievementQueue.size());
    for (size_t k = 0; k < a.m_arrAchievementQueue.size(); ++k) {
        EXPECT_EQ(a.m_arrAchievementQueue[k].m_dwMask, b.m_arrAchievementQueue[k].m_dwMask);
        EXPECT_EQ(a.m_arrAchievementQueue[k].m_fDelay, b.m_arrAchievementQueue[k].m_fDelay);
    }
    EXPECT_EQ(Text(a.m_strPendingStateFile), Text(b.m_strPendingStateFile));
    EXPECT_EQ(Text(a.m_strPendingGuiFile), Text(b.m_strPendingGuiFile));
    // Member pointers let one loop compare all twelve flags. m_blBonusChapter is compared earlier.
    for (auto f :
         {&CUserProfile::m_blSkipUsedInMiniGame, &CUserProfile::m_blHintUsedInSearch,
          &CUserProfile::m_blHintUsedInGame, &CUserProfile::m_blInsideHintOnScanner,
          &CUserProfile::m_blBonusOpen, &CUserProfile::m_blBonusUnlockShown, &CUserProfile::m_blGameCompleted,
          &CUserProfile::m_blBonusCompleted, &CUserProfile::m_blReservedFlag, &CUserProfile::m_blSearchActive,
          &CUserProfile::m_blMapUnlocked, &CUserProfile::m_blDifficultyNotChosen}) {
        EXPECT_EQ(a.*f, b.*f);
    }
    EXPECT_EQ(a.m_nDifficulty, b.m_nDifficulty);
    EXPECT_EQ(a.m_book.m_nOpened, b.m_book.m_nOpened);
    EXPECT_EQ(a.m_book.m_nPosition, b.m_book.m_nPosition);
    EXPECT_EQ(a.m_book.m_nPage, b.m_book.m_nPage);
    EXPECT_EQ(a.m_book.m_blListMode, b.m_book.m_blListMode);
    ASSERT_EQ(a.m_book.GetUnlockedCount(), b.m_book.GetUnlockedCount());
    for (uint32_t k = 0; k < a.m_book.GetUnlockedCount(); ++k) {
        EXPECT_EQ(a.m_book.GetUnlockedAt(k), b.m_book.GetUnlockedAt(k));
    }
    EXPECT_EQ(a.m_guide.GetChapter(), b.m_guide.GetChapter());
    EXPECT_EQ(a.m_guide.GetPage(), b.m_guide.GetPage());
}

TEST_F(ProfileTest, NewProfileLayout) {
    CUserProfile p;
    p.m_strName.Assign(u"A");
    const Bytes image = Image(p);
    ASSERT_EQ(image.size(), 288u);
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{9, 0, 0, 0}));
    EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 14), (Bytes{1, 0, 0, 0, 0x41, 0}));
    EXPECT_EQ(Bytes(image.begin() + 18, image.begin() + 22), (Bytes{100, 0, 0, 0}));
    // Recomputing the check sum over a copy changes nothing, so the image's own check sum is
    // already right. SetCrc fills the first four bytes, which is why the damage test gives a cut
    // no check sum until it reaches four bytes.
    Bytes check = image;
    SetCrc(check);
    EXPECT_EQ(check, image);
    EXPECT_EQ(image, OldProfileImage(p, 9)) << "the fixture writer agrees with the profile's own";

    ASSERT_TRUE(p.WriteToFile(u"a.udt"));
    const Bytes disk = ReadBytes(P("a.udt"));
    // The scrambled file is 136 bytes longer than the image (424 against 288).
    EXPECT_EQ(disk.size(), 424u);
    // Searching the disk bytes for the image body past its check sum finds nothing, so the body is
    // not stored as plain bytes.
    EXPECT_EQ(std::search(disk.begin(), disk.end(), image.begin() + 4, image.end()), disk.end())
        << "scrambled";
    // A new profile's book starts with 31 unlocked entries, whereas ResetGameProgress leaves one.
    EXPECT_EQ(p.m_book.GetUnlockedCount(), 31u);
}

// Writes and reads back a profile with every stored field changed and one record per chapter. The
// read sets m_strFileName to the name it read from. m_nExtrasNumbers is not stored, so it comes
// back at its default of 1.
TEST_F(ProfileTest, RoundTripKeepsEverySavedField) {
    CUserProfile p;
    FillEverything(p);
    AddRecord(p, 0, u"Level_Main.dat", u"profile_game_1", u"profile_game_index_1.gid");
    AddRecord(p, 1, u"Level_Bonus.dat", u"profile_game_2", u"profile_game_index_2.gid");
    p.m_nExtrasNumbers[0] = 5;
    ASSERT_TRUE(p.WriteToFile(u"full.udt"));
    CUserProfile q;
    ASSERT_TRUE(Load(q, "full.udt"));
    ExpectSameSaved(p, q);
    EXPECT_EQ(Text(q.m_strFileName), "full.udt");
    EXPECT_EQ(q.m_nExtrasNumbers[0], 1) << "not saved";
}

// For each version 1 to 9, the fixture writer emits the full profile cut down to that version's
// fields. The read must keep the stored fields and leave later ones at their defaults. The checks
// show the guide arriving in version 2, bonus-open and chapter-1 saved levels in 3, pending names
// in 4, search and hint counts in 5, watched dialogs in 6, the reserved flag in 7, the map in 8,
// and the bonus-unlock flag in 9.
TEST_F(ProfileTest, OlderVersionsKeepTheDefaultsOfLaterFields) {
    CUserProfile full;
    FillEverything(full);
    AddRecord(full, 0, u"m.dat", u"profile_game_m", u"profile_game_index_m.gid");
    AddRecord(full, 1, u"b.dat", u"profile_game_b", u"profile_game_index_b.gid");
    for (int32_t version = 1; version <= 9; ++version) {
        const std::string name = "v" + std::to_string(version) + ".udt";
        // P(name).substr(9) is name again, with the nine-character folder prefix removed.
        Store(P(name).substr(9), OldProfileImage(full, version));
        CUserProfile q;
        ASSERT_TRUE(Load(q, name)) << version;
        const CUserProfile d;
        EXPECT_EQ(q.m_nMainStep, 7) << version;
        // Without a stored guide, chapter -1 and page 0 are the defaults.
        EXPECT_EQ(q.m_guide.GetChapter(), version >= 2 ? 2 : -1) << version;
        EXPECT_EQ(q.m_guide.GetPage(), version >= 2 ? 3 : 0) << version;
        EXPECT_EQ(q.m_blBonusOpen, version >= 3) << version;
        EXPECT_EQ(q.m_arrSavedLevels[1].size(), version >= 3 ? 1u : 0u) << version;
        if (version >= 3) {
            EXPECT_EQ(Text(q.m_arrSavedLevels[1][0]->m_strLevelFile), "b.dat");
        }
        ASSERT_EQ(q.m_arrSavedLevels[0].size(), 1u) << version;
        EXPECT_EQ(Text(q.m_arrSavedLevels[0][0]->m_strLevelFile), "m.dat");
        EXPECT_EQ(q.m_strPendingStateFile.HasText(), version >= 4) << version;
        EXPECT_EQ(q.m_nSearchesCompleted[0], version >= 5 ? 40 : 0) << version;
        EXPECT_EQ(q.m_nHintFreeSearches[1], version >= 5 ? 11 : 0) << version;
        EXPECT_EQ(q.m_blDialogsWatched[0], version >= 6) << version;
        EXPECT_EQ(q.m_blReservedFlag, version >= 7) << version;
        EXPECT_EQ(q.m_blMapUnlocked, version >= 8) << version;
        EXPECT_EQ(q.m_blBonusUnlockShown, version >= 9) << version;
        EXPECT_EQ(q.m_nBonusStep, 103) << "stored since version 1";
    }
    CUserProfile plain; // a version-1 file of a new profile keeps bonus step 100
    Store("fresh1.udt", OldProfileImage(plain, 1));
    CUserProfile q;
    ASSERT_TRUE(Load(q, "fresh1.udt"));
    EXPECT_EQ(q.m_nBonusStep, 100);
    EXPECT_EQ(q.m_guide.GetChapter(), -1);
}

// Every kind of damage must fail the read and leave the target as it was: m_nMainStep keeps 77 and
// chapter 0 stays empty, so nothing is applied from a rejected image.
TEST_F(ProfileTest, DamagedImagesAreRejectedAndLeaveTheRecordAlone) {
    CUserProfile p;
    FillEverything(p);
    AddRecord(p, 0, u"m.dat", u"profile_game_m", u"profile_game_index_m.gid");
    const Bytes good = Image(p);
    // Removes any earlier bad.udt first, so each attempt is written fresh.
    const auto rejected = [&](const Bytes& image, const std::string& what) {
        std::filesystem::remove(Abs(P("bad.udt")));
        Store("bad.udt", image);
        CUserProfile q;
        q.m_nMainStep = 77;
        EXPECT_FALSE(Load(q, "bad.udt")) << what;
        EXPECT_EQ(q.m_nMainStep, 77) << what;
        EXPECT_TRUE(q.m_arrSavedLevels[0].empty()) << what;
    };
    // Flipping bit 0x40 of each byte in turn, the check sum's own bytes included, must make the
    // read fail.
    for (size_t i = 0; i < good.size(); ++i) {
        Bytes flipped = good;
        flipped[i] ^= 0x40;
        rejected(flipped, "flip at " + std::to_string(i));
    }
    // Every shorter prefix must fail. From four bytes on, SetCrc makes the check sum right, so the
    // rejection has to come from the reader's bounds on the data itself.
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        if (n >= 4) SetCrc(cut);
        rejected(cut, "cut at " + std::to_string(n));
    }
    // Writes a little-endian 32-bit value at an offset and then fixes the check sum, so only the
    // reader's own range checks can reject it.
    const auto crafted = [&](size_t offset, uint32_t value, const std::string& what) {
        Bytes image = good;
        for (int i = 0; i < 4; ++i)
            image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        SetCrc(image);
        rejected(image, what);
    };
    crafted(4, 0, "version 0");
    // A name length of 0x7FFFFFFF at offset 8 would run far past the end of the image.
    crafted(8, 0x7FFFFFFF, "name length");
    // Byte offset of the achievement queue's count, walked field by field from the start. 2 * 5 is
    // the five UTF-16 units of "Ærwen".
    const size_t queue = 8 + 4 + 2 * 5 + 4 + 4 + 2 + 4 * 5 + 4 + 3 + 4 + 4;
    crafted(queue, 0x7FFFFFFF, "queue count");
    // 0xFFFFFFFF read as a signed count is -1. Both it and 0x7FFFFFFF must fail.
    crafted(queue, 0xFFFFFFFF, "queue count -1");
    // Past the queue count's 4 bytes come the three 8-byte queue entries and further fixed fields
    // up to the book. The unlocked count sits 17 bytes into the book.
    const size_t book = queue + 4 + 3 * 8 + 12 + 1 + 4 + 2;
    crafted(book + 17, 0x7FFFFFFF, "unlocked count");
    // The bonus saved-level count, after the book's five unlocked chapters (5 * 4 bytes).
    const size_t lists = book + 21 + 5 * 4 + 12 + 3;
    crafted(lists, 0x10000000, "bonus saved-level count");

    // Extra bytes after a complete image are accepted as long as the check sum covers them.
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    SetCrc(trailing);
    Store("trail.udt", trailing);
    CUserProfile q;
    EXPECT_TRUE(Load(q, "trail.udt"));

    // The same image written without scrambling is refused, and so is a name with no file.
    MakeFile(P("plain.udt"), good);
    EXPECT_FALSE(Load(q, "plain.udt")) << "profiles must be scrambled";
    EXPECT_FALSE(Load(q, "missing.udt"));
}

// ResetGameProgress deletes chapter 0's saved file, drops the book to one unlocked entry, unsets
// the difficulty and writes the profile under m_strFileName. Achievements, their queue, play time
// and chapter 1's file are kept. ResetBonusProgress then deletes chapter 1's file, sets the bonus
// step to 100 and writes again.
TEST_F(ProfileTest, ResetsClearTheirChapterAndWrite) {
    CUserProfile p;
    FillEverything(p);
    MakeFile(P("profile_game_m"), "level");
    MakeFile(P("profile_game_b"), "level");
    AddRecord(p, 0, u"m.dat", u"profile_game_m", u"");
    AddRecord(p, 1, u"b.dat", u"profile_game_b", u"");
    // The resets write under this name, so it must be set before they run.
    p.m_strFileName.Assign(u"r.udt");
    p.ResetGameProgress();
    EXPECT_EQ(p.m_book.GetUnlockedCount(), 1u);
    EXPECT_EQ(p.m_book.m_nOpened, 1);
    EXPECT_EQ(p.m_nDifficulty, 0);
    EXPECT_TRUE(p.m_blDifficultyNotChosen);
    EXPECT_FALSE(std::filesystem::exists(Abs(P("profile_game_m"))));
    EXPECT_TRUE(std::filesystem::exists(Abs(P("profile_game_b"))));
    EXPECT_EQ(p.m_dwAchievements, 0x80000001u);
    EXPECT_EQ(p.m_arrAchievementQueue.size(), 3u);
    EXPECT_EQ(p.m_dPlayTime, 1234.5);
    CUserProfile q;
    ASSERT_TRUE(Load(q, "r.udt"));
    EXPECT_TRUE(q.m_arrSavedLevels[0].empty());
    EXPECT_EQ(q.m_nMainStep, 0);

    p.ResetBonusProgress();
    EXPECT_FALSE(std::filesystem::exists(Abs(P("profile_game_b"))));
    EXPECT_EQ(p.m_nBonusStep, 100);
    CUserProfile r;
    ASSERT_TRUE(Load(r, "r.udt"));
    EXPECT_TRUE(r.m_arrSavedLevels[1].empty());
}

// Sets up three valid profiles and four entries that must be skipped: a directory named x.udt, an
// unscrambled p.udt, q.udt with its first check-sum byte changed, and a name starting with '.' and
// ending in a temporary suffix. The list is ordered by file name compared byte by byte, so "Y.UDT"
// precedes "a_twin.udt", and the upper-case extension is accepted.
TEST_F(ProfileTest, EnumerationListsValidProfilesInNameOrder) {
    CUserProfile twin;
    twin.m_strName.Assign(u"Twin");
    // Two files carry the same player name "Twin". FindProfileEntry answers the first one in list
    // order.
    ASSERT_TRUE(twin.WriteToFile(u"a_twin.udt"));
    twin.m_nMainStep = 5;
    ASSERT_TRUE(twin.WriteToFile(u"b_twin.udt"));
    CUserProfile y;
    y.m_strName.Assign(u"Y");
    ASSERT_TRUE(y.WriteToFile(u"Y.UDT"));
    MakeDir(P("x.udt"));
    MakeFile(P("p.udt"), Image(y));
    Bytes wrong = Image(y);
    wrong[0] ^= 1;
    Store("q.udt", wrong);
    Store(".z.udt.tmp123_0", Image(y));

    EXPECT_EQ(EnumerateProfiles(), 3u);
    EXPECT_EQ(Text(GetProfileEntry(0)->m_strFileName), "Y.UDT");
    EXPECT_EQ(Text(GetProfileEntry(1)->m_strFileName), "a_twin.udt");
    EXPECT_EQ(Text(GetProfileEntry(2)->m_strFileName), "b_twin.udt");
    EXPECT_EQ(Text(FindProfileEntry(u"Twin")->m_strFileName), "a_twin.udt");
    // IsProfileNameFree matches without regard to case, yet in this test CreateProfile refuses
    // only the exact name "Twin".
    EXPECT_FALSE(IsProfileNameFree(u"twin"));
    // CreateProfile answers a new profile the caller owns, or null when it refuses.
    std::unique_ptr<CUserProfile> made(CreateProfile(u"twin"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CreateProfile(u"Twin"), nullptr);
}

// For each kind of damage, Mira's profile and its four saved-game files (a saved pair in chapter 1
// and a pending pair) must gain ".bad", with one log line giving the reason, while Other's files
// stay where they are. The whole set of cases runs twice, the second time with Other's files
// renamed to upper case.
TEST_F(ProfileTest, ADamagedProfileIsPutAsideWithItsSavedGamesAndLogged) {
    // Damage offsets are taken from the scramble header's size, so the cases hit the intended
    // region whatever that size is.
    const size_t header = DI20::GetScrambleHeaderSize();
    ASSERT_GT(header, 0u);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage; // on the file as the game wrote it
        const char* reason;
    };
    // Where the names of the saved games survive, they name the files; where the damage took them
    // (the record's names begin well after the header), the saved-game names' own form finds them.
    const Case cases[] = {
        {"cut at its end", [](Bytes& b) { b.resize(b.size() - 4); }, "CRC-32 mismatch"},
        {"one byte of the version changed", [&](Bytes& b) { b[header + 9] ^= 0x40; }, "CRC-32 mismatch"},
        {"cut before its saved games", [&](Bytes& b) { b.resize(header + 200); }, "CRC-32 mismatch"},
        {"one byte of the scramble header changed", [](Bytes& b) { b[1] ^= 0x40; }, "not scrambled"},
        {"emptied", [](Bytes& b) { b.clear(); }, "shorter than its scramble header"},
        {"cut inside its header", [&](Bytes& b) { b.resize(header - 1); },
         "shorter than its scramble header"},
        {"cut after its header", [&](Bytes& b) { b.resize(header + 5); }, "too short"},
    };
    // Each case twice: the other player's files as made, then with their names in upper case.
    for (size_t round = 0; round < 2 * std::size(cases); ++round) {
        // Rounds 0 to 6 walk the cases with Other's files as made, and rounds 7 to 13 repeat them
        // in upper case.
        const Case& c = cases[round % std::size(cases)];
        const bool upperCase = round >= std::size(cases);
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(upperCase ? "the other player's files in upper case"
                               : "the other player's files as made");
        const std::vector<std::string> others = OnlyOtherPlayer(upperCase);
        CUserProfile mira;
        mira.m_strName.Assign(u"Mira");
        // Mira's pair goes in chapter 1 while Other's is in chapter 0. The expected listing needs
        // every one of these names to be distinct.
        std::vector<std::string> miras = AddSavedPair(mira, 1, u"Level_Main.dat");
        DI20::CGString pendingState;
        DI20::CGString pendingGui;
        // A pending pair for another level. It is put aside with the rest and brings the count in
        // the log line to four.
        ASSERT_TRUE(MakeSavedPairNames(u"Level_Bonus.dat", pendingState, pendingGui));
        for (const DI20::CGString* name : {&pendingState, &pendingGui}) {
            ASSERT_TRUE(WriteUserFileChecked(name->GetText(), "pending", 7, false));
            miras.push_back(Text(*name));
        }
        mira.m_strPendingStateFile.Assign(pendingState);
        mira.m_strPendingGuiFile.Assign(pendingGui);
        mira.m_strFileName.Assign(u"Profile_m.udt");
        ASSERT_TRUE(mira.WriteToFile());
        // A saved game put aside with an earlier damaged profile stays as it is.
        const std::string earlier = miras[0].substr(0, miras[0].size() - 4) + "Old.dat.bad";
        MakeFile(P(earlier), "earlier");
        Bytes bytes = ReadBytes(P("Profile_m.udt"));
        c.damage(bytes);
        MakeFile(P("Profile_m.udt"), bytes);

        // The expected log line for this case. Counting before and after the load shows it was
        // added exactly once.
        const std::string line = "\"Profile_m.udt\" is damaged (" + std::string(c.reason) +
                                 "): put aside as \"Profile_m.udt.bad\" with 4 saved-game files";
        const int lines = LogCount(line);
        const int damaged = LogCount("is damaged");
        bool failed = false;
        // The load answers null and sets failed. Detecting the damage and putting the files aside
        // both happen inside it.
        EXPECT_EQ(LoadProfileByName(u"Mira", failed), nullptr);
        EXPECT_TRUE(failed);
        EXPECT_EQ(LogCount(line), lines + 1);
        // The copy that was current meanwhile is not written back (the next case writes a new
        // profile under the same name).
        EXPECT_FALSE(mira.WriteToFile());
        // The other player's files are never taken, whatever the case of their names.
        std::vector<std::string> expected = {"Profile_m.udt.bad", earlier};
        expected.insert(expected.end(), others.begin(), others.end());
        for (const std::string& f : miras)
            expected.push_back(f + ".bad");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ProfileFiles(), expected);
        EXPECT_EQ(ReadBytes(P("Profile_m.udt.bad")), bytes) << "put aside as it was";

        // The next start meets only the other player, and says nothing more.
        EXPECT_EQ(EnumerateProfiles(), 1u);
        EXPECT_EQ(LogCount("is damaged"), damaged + 1);
        std::unique_ptr<CUserProfile> loaded(LoadProfileByName(u"Other", failed));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->m_arrSavedLevels[0].size(), 1u);
        const CSavedLevel& his = *loaded->m_arrSavedLevels[0][0];
        for (const DI20::CGString* file : {&his.m_strStateFile, &his.m_strGuiFile})
            EXPECT_FALSE(plat::ResolveFileForOpen(Text(*file).c_str()).empty()) << "his saved game is there";
    }
}

// A profile damaged again goes aside beside what an earlier damage put aside (a file or a folder
// of its names): it and its saved games take the first free names, the profile's named in the
// log, and nothing earlier is replaced.
TEST_F(ProfileTest, AProfileDamagedAgainIsPutAsideBesideTheEarlierOne) {
    const std::vector<std::string> others = OnlyOtherPlayer();
    CUserProfile mira;
    mira.m_strName.Assign(u"Mira");
    const std::vector<std::string> miras = AddSavedPair(mira, 0, u"Level_Main.dat");
    mira.m_strFileName.Assign(u"Profile_m.udt");
    ASSERT_TRUE(mira.WriteToFile());
    // These are the names an earlier damage would have left: Profile_m.udt.bad as a file,
    // Profile_m.udt.1.bad as a directory, and miras[0] + ".bad" as a file. The new put-aside skips
    // each taken name, so the profile becomes .2.bad, miras[0] becomes .1.bad, and miras[1], whose
    // name is free, takes plain .bad.
    MakeFile(P("Profile_m.udt.bad"), "earlier profile");
    MakeDir(P("Profile_m.udt.1.bad"));
    MakeFile(P(miras[0] + ".bad"), "earlier saved game");
    Bytes bytes = ReadBytes(P("Profile_m.udt"));
    // Cutting four bytes off the end gives a check sum mismatch.
    bytes.resize(bytes.size() - 4);
    MakeFile(P("Profile_m.udt"), bytes);

    bool failed = false;
    EXPECT_EQ(LoadProfileByName(u"Mira", failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(LogCount("\"Profile_m.udt\" is damaged (CRC-32 mismatch): put aside as \"Profile_m.udt.2.bad\" "
                       "with 2 saved-game files"),
              1);
    std::vector<std::string> expected = {"Profile_m.udt.bad", "Profile_m.udt.1.bad", "Profile_m.udt.2.bad",
                                         miras[0] + ".bad",   miras[0] + ".1.bad",   miras[1] + ".bad"};
    expected.insert(expected.end(), others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ProfileFiles(), expected);
    EXPECT_EQ(ReadBytes(P("Profile_m.udt.2.bad")), bytes) << "put aside as it was";
    EXPECT_EQ(ReadText(Abs(P("Profile_m.udt.bad"))), "earlier profile");
    // The earlier directory stays empty, so nothing was moved into it.
    EXPECT_TRUE(Entries(P("Profile_m.udt.1.bad")).empty());
    EXPECT_EQ(ReadText(Abs(P(miras[0] + ".bad"))), "earlier saved game");
    EXPECT_EQ(ReadBytes(P(miras[0] + ".1.bad")), Bytes({'l', 'e', 'v', 'e', 'l'}));
    EXPECT_EQ(EnumerateProfiles(), 1u);
}

// Listed (its check sum and its name read) but its record does not: loading it puts it aside with
// its saved games, as the player is told, so it leaves the list and is not offered again.
TEST_F(ProfileTest, AProfileWhoseRecordDoesNotReadIsPutAsideWhenLoaded) {
    // Offset of the queue count for the four-letter name "Vera" (2 * 4 bytes of UTF-16). The
    // assertion below confirms it holds FillEverything's three entries.
    const size_t queue = 8 + 4 + 2 * 4 + 4 + 4 + 2 + 4 * 5 + 4 + 3 + 4 + 4; // after the name "Vera"
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage; // on the image, whose check sum is then made right
    };
    // The first two keep the names of the saved games, the cut loses them.
    const Case cases[] = {
        {"version 0", [](Bytes& b) { std::fill(b.begin() + 4, b.begin() + 8, 0); }},
        {"a queue longer than the file", [&](Bytes& b) { b[queue + 3] = 0x10; }},
        {"cut after the name", [](Bytes& b) { b.resize(8 + 4 + 2 * 4 + 3); }},
    };
    // Setting byte queue + 3 to 0x10 makes the count 0x10000003. The cut at 8 + 4 + 2 * 4 + 3
    // keeps the check sum, version, name length, the name and three more bytes, so the name still
    // reads but the record does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> others = OnlyOtherPlayer();
        CUserProfile vera;
        FillEverything(vera);
        vera.m_strName.Assign(u"Vera");
        // With no pending names, the saved pair's two files are all of Vera's saved games.
        vera.m_strPendingStateFile.Empty();
        vera.m_strPendingGuiFile.Empty();
        const std::vector<std::string> veras = AddSavedPair(vera, 0, u"Level_Main.dat");
        Bytes image = Image(vera);
        ASSERT_EQ(Bytes(image.begin() + queue, image.begin() + queue + 4), (Bytes{3, 0, 0, 0}));
        c.damage(image);
        // The check sum is made right after the damage, so enumeration still reads the name and
        // lists two profiles.
        SetCrc(image);
        Store("Profile_v.udt", image);
        ASSERT_EQ(EnumerateProfiles(), 2u);

        const std::string line =
            "LoadProfileByName(): \"Profile_v.udt\" is damaged (its record does not read): "
            "put aside as \"Profile_v.udt.bad\" with 2 saved-game files";
        const int lines = LogCount(line);
        bool failed = false;
        bool damaged = false;
        // The three-argument form also reports damaged, which tells a profile put aside apart from
        // a player who is simply not found.
        EXPECT_EQ(LoadProfileByName(u"Vera", failed, damaged), nullptr);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(damaged);
        EXPECT_EQ(LogCount(line), lines + 1);
        std::vector<std::string> expected = {"Profile_v.udt.bad", veras[0] + ".bad", veras[1] + ".bad"};
        expected.insert(expected.end(), others.begin(), others.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ProfileFiles(), expected);

        EXPECT_EQ(EnumerateProfiles(), 1u);
        // A second load no longer finds Vera: failed is set again, but damaged is not.
        EXPECT_EQ(LoadProfileByName(u"Vera", failed, damaged), nullptr);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(damaged) << "no such player any more";
        std::unique_ptr<CUserProfile> loaded(LoadProfileByName(u"Other", failed, damaged));
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(damaged);
    }
}

// A profile with no name is listed but matches no name, so it does not block creating "Other".
// Loading "Other" then finds the created file rather than the nameless one.
TEST_F(ProfileTest, AnEntryWithoutANameTakesNoName) {
    CUserProfile nameless;
    ASSERT_TRUE(nameless.WriteToFile(u"n.udt"));
    EXPECT_EQ(EnumerateProfiles(), 1u);
    EXPECT_EQ(FindProfileEntry(u"Other"), nullptr);
    EXPECT_TRUE(IsProfileNameFree(u"Other"));
    std::unique_ptr<CUserProfile> made(CreateProfile(u"Other"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Abs(P(Text(made->m_strFileName)))));
    bool failed = false;
    std::unique_ptr<CUserProfile> loaded(LoadProfileByName(u"Other", failed));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(LoadProfileByName(u"Nobody", failed), nullptr);
    EXPECT_TRUE(failed);
}

// The stamp clock is fixed and the random generator is seeded to the same value before each
// creation, so both start from the same clock and random state. The second creation must still
// pick another file and leave the first file's bytes as they were.
TEST_F(ProfileTest, CreationNeverOverwritesAnotherPlayersFile) {
    const int64_t now = 1700000000;
    DI20::SetStampClockForTests(&now);
    DI20::SeedRandom(42);
    std::unique_ptr<CUserProfile> first(CreateProfile(u"First"));
    ASSERT_NE(first, nullptr);
    const std::string firstFile = Text(first->m_strFileName);
    const Bytes before = ReadBytes(P(firstFile));
    DI20::SeedRandom(42);
    std::unique_ptr<CUserProfile> second(CreateProfile(u"Second"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Text(second->m_strFileName), firstFile);
    EXPECT_EQ(ReadBytes(P(firstFile)), before);
    EXPECT_EQ(EnumerateProfiles(), 2u);
}

// Doomed's records name a "../" path, an absolute path outside the folder, a backslash path into a
// subfolder, and a plain "victim" in the folder. Each of these four is refused and logged with
// "refused to delete". Its two profile_game files, the two pending ones and doomed.udt are
// deleted, leaving only "sub" and "victim".
TEST_F(ProfileTest, DeletingAProfileDeletesOnlyItsOwnSavedGames) {
    MakeDir("outside");
    MakeFile("outside/victim", "keep");
    MakeFile("victim", "keep");
    MakeFile(P("victim"), "keep");
    MakeDir(P("sub"));
    MakeFile(P("sub/victim"), "keep");
    for (const char* f :
         {"profile_game_ok", "profile_game_index_ok.gid", "profile_game_pend", "profile_game_gpend"}) {
        MakeFile(P(f), "save");
    }
    CUserProfile p;
    p.m_strName.Assign(u"Doomed");
    AddRecord(p, 0, u"a.dat", u"../victim", Wide(Abs("outside/victim")).c_str());
    AddRecord(p, 1, u"b.dat", u"sub\\victim", u"victim");
    AddRecord(p, 1, u"c.dat", u"profile_game_ok", u"profile_game_index_ok.gid");
    p.m_strPendingStateFile.Assign(u"profile_game_pend");
    p.m_strPendingGuiFile.Assign(u"profile_game_gpend");
    ASSERT_TRUE(p.WriteToFile(u"doomed.udt"));
    // DeleteProfile answers true although some deletions were refused, and the profile leaves the
    // list.
    EXPECT_TRUE(DeleteProfile(u"Doomed"));
    EXPECT_EQ(ProfileFiles(), (std::vector<std::string>{"sub", "victim"}));
    EXPECT_EQ(LogCount("refused to delete"), 4);
    EXPECT_EQ(ReadBytes("outside/victim").size(), 4u);
    EXPECT_EQ(ReadBytes("victim").size(), 4u);
    EXPECT_EQ(ReadBytes(P("sub/victim")).size(), 4u);
    EXPECT_EQ(GetProfileCount(), 0u);
}

// Under a 300-byte file-size limit, rewriting keep.udt with forty long records fails, and so does
// a 4096-byte user file. Afterwards keep.udt holds its earlier bytes, and no partial or extra file
// is left in the folder.
TEST_F(ProfileTest, AFullDiskLosesNothing) {
    CUserProfile p;
    p.m_strName.Assign(u"Keeper");
    ASSERT_TRUE(p.WriteToFile(u"keep.udt"));
    const Bytes before = ReadBytes(P("keep.udt"));
    FillEverything(p);
    for (int i = 0; i < 40; ++i)
        AddRecord(p, 0, u"level_with_a_long_name.dat", u"profile_game_x", u"profile_game_y");
    {
        // The limit lasts for this block only, so the reads after it run without it.
        testsupport::CFileSizeLimit limit(300);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(p.WriteToFile(u"keep.udt"));
        const Bytes big(4096, 7);
        EXPECT_FALSE(WriteUserFileChecked(u"profile_game_big", big.data(), 4096, false));
    }
    EXPECT_EQ(ReadBytes(P("keep.udt")), before);
    EXPECT_EQ(ProfileFiles(), std::vector<std::string>{"keep.udt"});
    EXPECT_EQ(EnumerateProfiles(), 1u);
}

// MakeSavedPairNames builds "profile_game_" or "profile_game_index_", a stamp of digit groups,
// then "_" and the level name, with ".gid" added for the index. Both '\\' and '/' in the level
// name become '_'.
TEST_F(ProfileTest, SavedPairNames) {
    DI20::CGString state;
    DI20::CGString gui;
    ASSERT_TRUE(MakeSavedPairNames(u"Level_Main.dat", state, gui));
    EXPECT_TRUE(IsStamped(Text(state), "profile_game_", "_Level_Main.dat")) << Text(state);
    EXPECT_TRUE(IsStamped(Text(gui), "profile_game_index_", "_Level_Main.dat.gid")) << Text(gui);
    ASSERT_TRUE(MakeSavedPairNames(u"maps\\a/b.dat", state, gui));
    EXPECT_TRUE(Text(state).ends_with("_maps_a_b.dat")) << Text(state);
    EXPECT_TRUE(IsSavedPairName(state.GetText()));
    EXPECT_TRUE(IsSavedPairName(gui.GetText()));

    // The name form alone tells a saved game that no readable profile names any more.
    const std::pair<const char16_t*, bool> forms[] = {
        {u"profile_game_123_1261207_1700000000_Level.dat", true},
        {u"profile_game_9_1700000000_", true}, // no local time, an empty level name
        {u"PROFILE_GAME_INDEX_1_2_l.GID", true},
        {u"profile_game_ok", false},
        {u"profile_game__1_2_l", false},
        {u"profile_game_1_l", false},
        {u"profile_game_index_1_2_l", false}, // an index without ".gid"
        {u"profile_game_1_2_a/b", false},
        {u"saved_1_2_l", false},
    };
    // The forms show that an upper-case prefix and ".GID" are accepted. "ok" has no digit group,
    // "__" leaves an empty group, "1_l" has a single group, the index lacks ".gid", and a '/' in
    // the level part or another prefix is refused.
    for (const auto& [name, pair] : forms)
        EXPECT_EQ(IsSavedPairName(name), pair) << DI20::Utf16ToUtf8(name);
}

// CommitSavedPair switches a record to a new pair only once the profile naming it has been
// written. Under a 100-byte limit that write fails, and the record, the pending names, the old
// files and the file on disk all stay as they were. Once the write succeeds, the old pair is
// deleted and the pending names are cleared.
TEST_F(ProfileTest, ANewPairReplacesTheOldOnlyOnceTheProfileNamesIt) {
    MakeFile(P("profile_game_old"), "old");
    MakeFile(P("profile_game_index_old.gid"), "old");
    MakeFile(P("profile_game_new"), "new");
    MakeFile(P("profile_game_index_new.gid"), "new");
    CUserProfile p;
    p.m_strName.Assign(u"Saver");
    p.m_strFileName.Assign(u"saver.udt");
    AddRecord(p, 0, u"l.dat", u"profile_game_old", u"profile_game_index_old.gid");
    p.m_strPendingStateFile.Assign(u"profile_game_new");
    p.m_strPendingGuiFile.Assign(u"profile_game_index_new.gid");
    ASSERT_TRUE(p.WriteToFile());
    CSavedLevel& record = *p.m_arrSavedLevels[0][0];
    {
        testsupport::CFileSizeLimit limit(100); // the profile cannot be written
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(CommitSavedPair(p, record, u"profile_game_new", u"profile_game_index_new.gid"));
    }
    EXPECT_EQ(Text(record.m_strStateFile), "profile_game_old");
    EXPECT_EQ(Text(record.m_strGuiFile), "profile_game_index_old.gid");
    EXPECT_EQ(Text(p.m_strPendingStateFile), "profile_game_new");
    EXPECT_TRUE(std::filesystem::exists(Abs(P("profile_game_old"))));
    {
        CUserProfile disk;
        ASSERT_TRUE(Load(disk, "saver.udt"));
        EXPECT_EQ(Text(disk.m_arrSavedLevels[0][0]->m_strStateFile), "profile_game_old");
        EXPECT_EQ(Text(disk.m_strPendingStateFile), "profile_game_new");
    }
    ASSERT_TRUE(CommitSavedPair(p, record, u"profile_game_new", u"profile_game_index_new.gid"));
    EXPECT_FALSE(std::filesystem::exists(Abs(P("profile_game_old"))));
    EXPECT_FALSE(std::filesystem::exists(Abs(P("profile_game_index_old.gid"))));
    EXPECT_FALSE(p.m_strPendingStateFile.HasText());
    CUserProfile disk;
    ASSERT_TRUE(Load(disk, "saver.udt"));
    EXPECT_EQ(Text(disk.m_arrSavedLevels[0][0]->m_strStateFile), "profile_game_new");

    // DeletePendingPair keeps a pending file that the record still names, so the committed save
    // survives, and it clears the pending name in either case.
    p.m_strPendingStateFile.Assign(u"profile_game_new"); // a pending name the record also names
    DeletePendingPair(p);
    EXPECT_TRUE(std::filesystem::exists(Abs(P("profile_game_new"))));
    EXPECT_FALSE(p.m_strPendingStateFile.HasText());
}

// The real host and screens, with the players screen running a test's steps when the host shows it.
class ProfileSessionTest : public screentest::CScreensTest {
protected:
    // Replaces ShowPlayers with the test's onPlayers when one is set and otherwise falls back to
    // the game's own screen. m_players is the screens object these tests run the host with.
    class CPlayersScreens : public screentest::CTestScreens {
    public:
        std::function<int32_t()> onPlayers;
        int32_t ShowPlayers() override { return onPlayers ? onPlayers() : CGameScreens::ShowPlayers(); }
    };
    CPlayersScreens m_players;
};

// The current player's file is damaged on disk during the session, then he is chosen: his file
// goes aside with his saved games, and from then on he is no player. The session's end writes
// nothing under his old name, and the next start finds no current player to miss.
TEST_F(ProfileSessionTest, ACurrentPlayerPutAsideIsNotWrittenBackAndNotRemembered) {
    // Writes a minimal players window, with the list and OK button the screen looks up, into the
    // data folder before the host starts.
    screentest::CWindowBuilder window(u"wnd_players");
    window.Control<DI20::CGUIStrList3>(u"strlist_players");
    window.Button(u"btn_ok");
    ASSERT_TRUE(window.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = RunWithScreens(&m_players);
    CUserProfile& tester = UseProfile(0); // "Tester" in "Profile_test.udt", current
    DI20::CGString state;
    DI20::CGString gui;
    ASSERT_TRUE(MakeSavedPairNames(u"Level_Main.dat", state, gui));
    ASSERT_TRUE(WriteUserFileChecked(state.GetText(), "level", 5, false));
    ASSERT_TRUE(WriteUserFileChecked(gui.GetText(), "gui", 3, true));
    CSavedLevel* record = tester.FindOrAddSavedLevel(u"Level_Main.dat");
    record->m_strStateFile.Assign(state);
    record->m_strGuiFile.Assign(gui);
    ASSERT_TRUE(tester.WriteToFile());
    // Creates Other's profile file and frees the returned object at once. Only the file matters,
    // so one player remains once Tester is put aside.
    delete CreateProfile(u"Other");
    // Listed (its check sum and name read) but cut after the name: the record does not read.
    Bytes damaged = OldProfileImage(tester, 9);
    // 4 + 4 + 4 + 2 * 6 + 3 covers the check sum, version, name length, the six UTF-16 units of
    // "Tester" and three more bytes.
    damaged.resize(4 + 4 + 4 + 2 * 6 + 3);
    SetCrc(damaged);

    // The first scripted step runs after the screen has read the list, so the damage falls between
    // listing and choosing. The second step closes the screen with Esc.
    m_players.onPlayers = [&] {
        screentest::CScripted<CGUIWndPlayers> screen(logic, &m_players);
        const auto list = [](auto& s) {
            auto control =
                DI20::TRefPtr<DI20::CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"strlist_players"));
            return static_cast<DI20::CGUIStrList3*>(control.Get());
        };
        screen.steps = {[&](auto& s) {
                            // The list was read: now the file is damaged, and its player chosen.
                            std::filesystem::remove(m_userFolder + "Profile_test.udt");
                            ASSERT_TRUE(WriteUserFileChecked(u"Profile_test.udt", damaged.data(),
                                                             static_cast<uint32_t>(damaged.size()), true));
                            list(s)->SelectString(u"Tester");
                            s.Command(u"btn_ok");
                        },
                        [](auto& s) { s.Key(DI20::c_nGUIMsg3_KeyEsc); }};
        return screen.Show(logic.PeekGUIManager());
    };
    logic.ChooseProfile(true);
    // The game asked exactly one question, the damaged-file message, and no profile is current
    // afterwards.
    EXPECT_EQ(m_players.asked, std::vector<std::string>{"CorruptUserFile"});
    EXPECT_EQ(logic.PeekProfile(), nullptr);
    Stop(); // the session ends

    const std::vector<std::string> entries = m_temp.Entries("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ");
    const auto has = [&](const std::string& name) {
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    };
    EXPECT_FALSE(has("Profile_test.udt")) << "written back, it would name saved games that are gone";
    EXPECT_TRUE(has("Profile_test.udt.bad"));
    // Tester's saved pair, each file with ".bad" added, is all the saved-game content left.
    std::vector<std::string> aside = {Text(state) + ".bad", Text(gui) + ".bad"};
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ(SavedFiles(), aside);

    // The next start: the list is the folder's, and no current player is remembered (so none is
    // reported missing).
    CMainLogic& next = RunWithScreens(&m_real);
    EXPECT_EQ(EnumerateProfiles(), 1u);
    EXPECT_EQ(Text(GetProfileEntry(0)->m_strName), "Other");
    const char16_t* remembered = next.PeekSettings()->GetString(u"CurUserProfile");
    // A missing setting and an empty one both count as nothing remembered.
    EXPECT_EQ(remembered != nullptr ? DI20::Utf16ToUtf8(remembered) : "", "");
    EXPECT_FALSE(next.ChooseProfile(false));
    EXPECT_EQ(next.PeekProfile(), nullptr);
}

// Two players whose files differ in letter case only, as a folder copied through a case-keeping
// disk may hold them: either one is read, then the other's file is damaged on disk and the players
// screen puts it aside. The player who was read stays current and his progress is written back.
TEST_F(ProfileSessionTest, APlayerWhoseFileDiffersInCaseOnlyFromOnePutAsideStaysCurrent) {
    screentest::CWindowBuilder window(u"wnd_players");
    window.Control<DI20::CGUIStrList3>(u"strlist_players");
    window.Button(u"btn_ok");
    ASSERT_TRUE(window.SaveTo(Data(), "wnd_players.wnd"));
    // Alice is in "Profile1.udt" and Bob in "PROFILE1.udt", names that differ only in case. Each
    // round reads one player and damages the other's file.
    const struct {
        const char16_t* name;
        std::string file;
    } players[] = {{u"Alice", "Profile1.udt"}, {u"Bob", "PROFILE1.udt"}};
    for (int read = 0; read < 2; ++read) {
        const auto& current = players[read];
        const auto& other = players[1 - read];
        SCOPED_TRACE(current.file + " read");
        CMainLogic& logic = RunWithScreens(&m_players);
        // Each file made on its own (a write by name would take the existing case variant).
        for (const auto& player : players) {
            CUserProfile p;
            p.m_strName.Assign(player.name);
            ASSERT_TRUE(p.BuildImage());
            const DI20::CGByteBuffer& image = DI20::GetProfileWriteBuffer();
            ASSERT_TRUE(WriteUserFileChecked(DI20::Utf8ToUtf16(player.file).c_str(), image.GetData(),
                                             static_cast<uint32_t>(image.GetSize()), true));
        }
        // Loading by player name must pick the file that player is in, not its case variant.
        bool failed = false;
        CUserProfile* profile = LoadProfileByName(current.name, failed);
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(Text(profile->m_strFileName), current.file);
        logic.SetCurrentProfile(profile);
        std::string damaged = testsupport::CTempFolder::ReadText(m_userFolder + other.file);
        ASSERT_FALSE(damaged.empty());
        // Flipping bit 0x40 of the last byte damages the other file without changing its length.
        damaged.back() ^= 0x40;
        ASSERT_TRUE(testsupport::WriteFileBytes(m_userFolder + other.file, damaged));

        m_players.onPlayers = [&] {
            screentest::CScripted<CGUIWndPlayers> screen(logic, &m_players);
            screen.steps = {[](auto& s) { s.Key(DI20::c_nGUIMsg3_KeyEsc); }};
            return screen.Show(logic.PeekGUIManager());
        };
        // Only Esc is scripted: opening the players screen is enough for the damaged file to be
        // put aside, and the current profile object is kept.
        logic.ChooseProfile(true);
        EXPECT_TRUE(std::filesystem::exists(m_userFolder + other.file + ".bad"));
        ASSERT_EQ(logic.PeekProfile(), profile);
        profile->m_nMainStep = 3; // progress since the file was read
        // This write must go to the current player's own file, not to the case variant that was
        // just renamed.
        EXPECT_TRUE(profile->WriteToFile());
        Stop(); // the session's end writes the player too

        // The next start finds him as he was left.
        RunWithScreens(&m_real);
        std::unique_ptr<CUserProfile> back(LoadProfileByName(current.name, failed));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Text(back->m_strFileName), current.file);
        EXPECT_EQ(back->m_nMainStep, 3);
        back.reset();
        Stop();
        // Removes both files so the next round starts with neither. remove answers true only when
        // the file existed.
        for (const std::string& file : {current.file, other.file + ".bad"})
            EXPECT_TRUE(std::filesystem::remove(m_userFolder + file)) << file;
        // Cleared because the lambda captures this round's logic by reference, and a later
        // ShowPlayers must not call it.
        m_players.onPlayers = nullptr;
    }
}

} // namespace
