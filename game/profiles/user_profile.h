// CUserProfile: one player's profile (scenario positions, difficulty, achievements and their
// counters, play times, story-book and guide positions, saved levels) and its file: a scrambled
// image with a CRC-32 of the rest in front, written in one call through a safe replacement, so a
// crash or a full disk leaves the old profile or the new one.
//
// Image (little-endian, strings as CGString writes them, bools one byte), version 9: CRC, version,
// name, main step, bonus step, skip used, hint used in search, unhandled clicks, hint-free searches
// (main), skip-free mini-games (main), two reserved counters, found-notes mask, dialog skipped
// (main), hint used in game, inside hint, achievements, task timer, queue {count, {mask, delay}},
// play time, movie-step time, level time, game completed, difficulty, difficulty not chosen, search
// active, story book; from 2 the guide position; from 3 bonus chapter, bonus completed, bonus open,
// the bonus saved levels; the main saved levels; from 4 the pending pair; from 5 the bonus and
// completion counters; from 6 the dialog flags; from 7 the reserved flag; from 8 map unlocked; from
// 9 bonus unlock shown. Main thread only (the profile buffers and the profile folder are shared).
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/sg_position.h"
#include "engine/core/story_book.h"
#include "game/profiles/user_files.h"

#include <cstdint>
#include <memory>
#include <vector>

// The files of one saved level, by its level file name.
struct CSavedLevel {
    DI20::CGString m_strLevelFile;
    DI20::CGString m_strStateFile; // the level written by the level writer
    DI20::CGString m_strGuiFile;   // the in-game screen's control state
};

struct SAchievementQueueEntry {
    uint32_t m_dwMask;
    float m_fDelay;
};

class CUserProfile {
public:
    static constexpr int32_t kVersion = 9;

    // Every default; the story book in list mode with chapters 0-30 unlocked.
    CUserProfile();
    ~CUserProfile();
    CUserProfile(const CUserProfile&) = delete;
    CUserProfile& operator=(const CUserProfile&) = delete;

    // Builds the image (CRC in front) in the profile write buffer; false when memory ran out.
    bool BuildImage() const;
    // Builds the image and writes it in one call; false when the file is not open or the write
    // came out short.
    bool Serialize(DI20::CGFile& file) const;
    // Reads and checks the image; on any rejection (not scrambled, short, CRC, version below 1,
    // a count or length beyond the bytes left) one log line, false, and the record unchanged.
    bool Deserialize(DI20::CGFile& file);
    // Writes the profile to the file (null: its own file name) in the profile folder, scrambled,
    // through a temporary renamed over the old file. False (logged; the old file intact) on failure.
    // A record whose own file was put aside (WasPutAside) is not written back to it: false, logged.
    bool WriteToFile(const char16_t* fileName = nullptr);
    // With a name, it becomes the profile's file name; reads the file of the profile folder by its
    // direct path (never through the search folders).
    bool ReadFromFile(const char16_t* fileName = nullptr);
    // Its file was put aside as damaged (NoteProfilePutAside) after this record was made or last
    // read it: the saved games it names went aside with it, and the player is no longer listed.
    bool WasPutAside() const;

    // The current chapter's record for the level (exact name), appended empty when missing. Null
    // for a null name.
    CSavedLevel* FindOrAddSavedLevel(const char16_t* levelFile);
    // Deletes the file the record names (through DeleteUserFileSafe), then stores the new name.
    void SetSavedLevelStateFile(CSavedLevel* record, const char16_t* name);
    void SetSavedGUIStateFile(CSavedLevel* record, const char16_t* name);

    void ResetGameProgress();
    void ResetBonusProgress();

    // Frees the saved-level lists and the queue (and empties the process-wide profile list).
    void FreeLists();

    // Fields (the record is plain: screens read and change them, then write the profile).
    DI20::CGString m_strName;
    DI20::CGString m_strFileName; // not saved
    int32_t m_nMainStep = 0;
    int32_t m_nBonusStep = 100;
    bool m_blBonusChapter = false;
    double m_dPlayTime = 0.0; // written as float
    double m_dMovieStepTime = 0.0;
    double m_dLevelTime = 0.0;
    bool m_blSkipUsedInMiniGame = false;
    bool m_blHintUsedInSearch = false;
    int32_t m_nUnhandledClicks = 0;
    int32_t m_nHintFreeSearches[2] = {0, 0}; // main, bonus
    int32_t m_nSkipFreeMiniGames[2] = {0, 0};
    int32_t m_nMiniGamesCompleted[2] = {0, 0};
    int32_t m_nSearchesCompleted[2] = {0, 0};
    int32_t m_nReserved[2] = {0, 0};
    uint32_t m_dwFoundNotes = 0;
    bool m_blDialogSkipped[2] = {false, false};
    bool m_blDialogsWatched[2] = {false, false};
    bool m_blHintUsedInGame = false;
    bool m_blInsideHintOnScanner = false;
    int32_t m_nExtrasNumbers[2] = {1, 1}; // not saved
    bool m_blBonusOpen = false;
    bool m_blBonusUnlockShown = false;
    uint32_t m_dwAchievements = 0;
    double m_dTaskTimer = 0.0;
    std::vector<SAchievementQueueEntry> m_arrAchievementQueue;
    std::vector<std::unique_ptr<CSavedLevel>> m_arrSavedLevels[2]; // main, bonus
    DI20::CGString m_strPendingStateFile;
    DI20::CGString m_strPendingGuiFile;
    bool m_blGameCompleted = false;
    bool m_blBonusCompleted = false;
    bool m_blReservedFlag = false;
    int32_t m_nDifficulty = 0;
    bool m_blDifficultyNotChosen = true;
    bool m_blSearchActive = false;
    bool m_blMapUnlocked = false;
    DI20::CBookProgress m_book;
    DI20::CGSGPosition m_guide;

private:
    // A working copy made inside Deserialize: its end does not empty the profile list.
    bool m_blScratch = false;
    // How many profile files had been put aside when this record was made or last read its file.
    uint64_t m_nPutAsideSeen;
    // Copies every field, the lists by value; false when memory ran out.
    bool CopyFrom(const CUserProfile& other);
    // Reads the image in the profile read buffer into this record (fields of later versions and
    // failures leave what the record holds); the caller keeps a copy to restore.
    bool ReadImage(const char16_t* fileName);
    void DeleteChapterFiles(int chapter);
};

// Makes the new pair the record's and clears the pending names, then writes the profile; only when
// that write succeeded are the old files deleted. On failure the record and the pending names are
// restored in memory and nothing is deleted.
bool CommitSavedPair(CUserProfile& profile, CSavedLevel& record, const char16_t* stateName,
                     const char16_t* guiName);

// Deletes the files of the pending pair, except a file that a saved-level record of either list
// names, and clears the pending names.
void DeletePendingPair(CUserProfile& profile);

// One player of the profile folder as the last enumeration found it (profile_list.h).
struct SProfileEntry {
    DI20::CGString m_strName;
    DI20::CGString m_strFileName;
};

// The process-wide profile list. EnumerateProfiles (profile_list.h) rebuilds it; it is kept here
// because it is also emptied whenever a profile is destroyed or its lists are freed.
void ClearProfileList();
void AddProfileEntry(std::unique_ptr<SProfileEntry> entry);
uint32_t GetProfileCount();
const SProfileEntry* GetProfileEntry(uint32_t index);

// Records that the profile file of that exact name in the profile folder was put aside as damaged:
// the records read from it before are not written back to it (CUserProfile::WasPutAside); a file
// whose name differs in letter case only is another file.
void NoteProfilePutAside(const char16_t* fileName);

// The key of the lowest achievement bit of the mask ("var_HO_Quick" for bit 0, and for no bit).
const char16_t* GetAchievementKey(uint32_t mask);
