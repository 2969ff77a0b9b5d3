// The user files of a saved game: their names, their crash-safe writing, the order in which a new
// pair replaces the old one, and the one guarded way to delete a file a profile names. Files live
// in the profile folder (user_profile.h) and are reached by their direct path there.
#pragma once

#include "engine/core/cg_string.h"

#include <cstdint>

class CUserProfile;
struct CSavedLevel;

// "profile_game" + stamp + "_" + part and "profile_game_index" + stamp + "_" + part + ".gid",
// where part is the level file name with '/', '\\', ':' and control characters replaced by '_'.
bool MakeSavedPairNames(const char16_t* levelFile, DI20::CGString& stateName, DI20::CGString& guiName);

// Creates the file (it must not exist yet), writes the bytes in one call (behind the scramble
// header and scrambled, when asked), flushes and closes it, checking every step; on any failure
// the partial file is removed and false answered.
bool WriteUserFileChecked(const char16_t* name, const void* bytes, uint32_t n, bool scrambled);

// Makes the new pair the record's and clears the pending names, then writes the profile; only when
// that write succeeded are the old files deleted. On failure the record and the pending names are
// restored in memory and nothing is deleted.
bool CommitSavedPair(CUserProfile& profile, CSavedLevel& record, const char16_t* stateName,
                     const char16_t* guiName);

// Deletes the files of the pending pair, except a file that a saved-level record of either list
// names, and clears the pending names.
void DeletePendingPair(CUserProfile& profile);

// A name a profile may give a saved-game file: a bare name (no '/', '\\', control character, not
// "." or "..", at most 255 bytes) beginning with "profile_game" (ASCII letters in any case).
bool IsSavedGameFileName(const char16_t* name);

// Deletes a file named by a profile: only a bare name (no '/', '\\', control character, not "." or
// "..", at most 255 bytes) beginning with "profile_game" (ASCII letters in any case), in the
// profile folder. Anything else is refused with a log line. True when the file was deleted.
bool DeleteUserFileSafe(const char16_t* name);
