// The current folder, the remembered base folder and the search folders.
//
// Relative names open in the current folder, a process-wide folder kept by the platform layer (the
// process's working directory is never changed). The base folder is the folder last made current
// with remembering; an open with search folders makes it current again afterwards. The search
// folders (the language, strategy-guide and audio folders) are tried in insertion order before
// the current folder by every open with search folders (CGDiskFile::Open).
//
// Folder names are engine names (backslashes allowed); the base folder is stored as the absolute
// path the platform layer answers. All of it is main-thread state.
#pragma once

#include <cstdint>

namespace DI20 {

// Makes the folder current (a relative path from the current folder). False for a null path or
// when there is no such folder (nothing changes then). With remember, the resulting current
// folder (absolute) becomes the base folder.
bool SetCurrentFolder(const char16_t* path, bool remember);

// The remembered base folder, or null while none was remembered.
const char16_t* GetBaseFolder();

// Deletes every search folder (the list keeps its block).
void ClearSearchFolders();
// Appends a copy of path to the search folders; false for a null path.
bool AddSearchFolder(const char16_t* path);
uint32_t GetSearchFolderCount();
// Search folder i, or null when i is out of range.
const char16_t* GetSearchFolder(uint32_t i);

} // namespace DI20
