// Profile management over the process-wide profile list (user_profile.h): enumerating the profile
// folder (name and file name, in file-name byte order), finding, creating, loading and deleting
// profiles, and putting a damaged profile aside with its saved games.
#pragma once

#include "game/profiles/user_profile.h"

#include <cstdint>

// Rebuilds the list from the "*.udt" regular files of the profile folder that are scrambled and
// pass their CRC-32; answers the count. A damaged file (cut, emptied, not scrambled, failing its
// CRC-32) is put aside: renamed with ".bad" (or ".1.bad", ... beside what was put aside before),
// with its saved-game files, and logged with the reason and its new name. Its saved-game files are
// those it still names, and, when every other profile file of the folder could be read, the files
// of the saved-game pair name form (IsSavedPairName) that no other profile file names. A file that
// cannot be opened is only left out.
uint32_t EnumerateProfiles();
// The first entry whose name equals name exactly (an entry without a name matches nothing).
const SProfileEntry* FindProfileEntry(const char16_t* name);
// False for null or when an entry's name equals name with ASCII letters folded.
bool IsProfileNameFree(const char16_t* name);
// A new profile in a new file "Profile" + stamp + ".udt" (never overwriting one: up to 16 stamps are
// tried); null for a null or taken name, or when no file could be made.
CUserProfile* CreateProfile(const char16_t* name);
// The profile of that name, read from its file; null (failed set) when there is none or it is
// rejected. A listed profile whose file opens and is rejected (its record does not read) is
// damaged: it is put aside with its saved games as EnumerateProfiles does, and damaged is set.
CUserProfile* LoadProfileByName(const char16_t* name, bool& failed, bool& damaged);
CUserProfile* LoadProfileByName(const char16_t* name, bool& failed);
// Deletes the profile's saved games (both lists and the pending pair) and its file.
bool DeleteProfile(const char16_t* name);
