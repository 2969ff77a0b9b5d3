// The profile folder and the user files in it: the saved-game file names and their rule, their
// crash-safe writing, and the one guarded way to delete a file a profile names. Files are reached
// by their direct path in the profile folder. Main thread only (the profile folder is shared).
#pragma once

#include "engine/core/cg_string.h"

#include <cstdint>
#include <string>

// The process-wide folder of the profile files (the user folder); empty: the current folder.
void SetProfileFolder(const char16_t* folder);
const char16_t* GetProfileFolder();
// Makes the profile folder current when it is set; false when it is set and cannot be entered,
// and always false while the folder is marked unusable.
bool EnterProfileFolder();
// Marks the user folder unusable (false): no profile or saved-game file is read or written
// anywhere, not even in the current folder.
void SetProfileFolderUsable(bool usable);
bool IsProfileFolderUsable();

// "profile_game" + stamp + "_" + part and "profile_game_index" + stamp + "_" + part + ".gid",
// where part is the level file name with '/', '\\', ':' and control characters replaced by '_'.
bool MakeSavedPairNames(const char16_t* levelFile, DI20::CGString& stateName, DI20::CGString& guiName);

// Creates the file (it must not exist yet), writes the bytes in one call (behind the scramble
// header and scrambled, when asked), flushes and closes it, checking every step; on any failure
// the partial file is removed and false answered.
bool WriteUserFileChecked(const char16_t* name, const void* bytes, uint32_t n, bool scrambled);

// A name a profile may give a saved-game file: a bare name (no '/', '\\', control character, not
// "." or "..", at most 255 bytes) beginning with "profile_game" (ASCII letters in any case).
bool IsSavedGameFileName(const char16_t* name);

// A name of the form MakeSavedPairNames makes, told by the name alone: "profile_game" then "_",
// digits, "_", digits, "_" and anything (the rest of the stamp and the level's part), or
// "profile_game_index" then the same and ".gid" at the end (ASCII letters in any case); and a
// saved-game file name (IsSavedGameFileName).
bool IsSavedPairName(const char16_t* name);

// A file name as the file layer compares names, to compare or look up: UTF-8 with ASCII letters
// folded, every other byte as it is ("Profile_1.UDT" and "profile_1.udt" are one file).
std::string FoldedFileName(const char16_t* name);

// Deletes a file named by a profile: only a bare name (no '/', '\\', control character, not "." or
// "..", at most 255 bytes) beginning with "profile_game" (ASCII letters in any case), in the
// profile folder. Anything else is refused with a log line. True when the file was deleted.
bool DeleteUserFileSafe(const char16_t* name);
