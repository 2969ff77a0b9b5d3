// Profile management: the process-wide list of the profiles in the profile folder (name and file
// name, in file-name byte order), finding, creating, loading and deleting profiles.
#pragma once

#include "engine/core/cg_string.h"

#include <cstdint>

class CUserProfile;

struct SProfileEntry {
    DI20::CGString m_strName;
    DI20::CGString m_strFileName;
};

// Empties the list (also done whenever a profile is destroyed or its lists are freed).
void ClearProfileList();
uint32_t GetProfileCount();
const SProfileEntry* GetProfileEntry(uint32_t index);

// Rebuilds the list from the "*.udt" regular files of the profile folder that are scrambled and
// pass their CRC-32; answers the count. A damaged file (cut, emptied, not scrambled, failing its
// CRC-32) is put aside: renamed with ".bad", with the saved-game files it names, and logged with the
// reason. A file that cannot be opened is only left out.
uint32_t EnumerateProfiles();
// The first entry whose name equals name exactly (an entry without a name matches nothing).
const SProfileEntry* FindProfileEntry(const char16_t* name);
// False for null or when an entry's name equals name with ASCII letters folded.
bool IsProfileNameFree(const char16_t* name);
// A new profile in a new file "Profile" + stamp + ".udt" (never overwriting one: up to 16 stamps are
// tried); null for a null or taken name, or when no file could be made.
CUserProfile* CreateProfile(const char16_t* name);
// The profile of that name, read from its file; null (failed set) when there is none or it is
// rejected.
CUserProfile* LoadProfileByName(const char16_t* name, bool& failed);
// Deletes the profile's saved games (both lists and the pending pair) and its file.
bool DeleteProfile(const char16_t* name);
