// Internal to platform/win: the pieces of name resolution that the file and folder calls share.
#pragma once

#include "platform/win/ascii_fold.h"
#include <cstddef>
#include <string>
#include <vector>

struct dirent;

namespace plat::detail {

enum class EntryKind {
    Folder,
    File, // a regular file
};

// A name split into the components of an absolute path: the base folder's (unless the name is
// absolute) followed by the name's own, with "." and empty components dropped and ".." applied.
struct SplitPath {
    std::vector<std::string> parts;
    bool endsWithSeparator = false; // the name ended in '\' or '/' (it names a folder)
};

// False when the name resolves to nothing (null, empty, a drive or server name, a relative base).
bool Split(const char* name, const char* base, SplitPath& out);

// "/" followed by the first count parts joined with '/'.
std::string Join(const std::vector<std::string>& parts, size_t count);

// dir + '/' + name, without doubling the root's '/'.
std::string JoinPath(const std::string& dir, const std::string& name);

// Whether path names an existing entry of that kind (links followed).
bool IsKind(const std::string& path, EntryKind kind);

// Whether an entry read from folder dir is of that kind (links followed).
bool EntryIsKind(const std::string& dir, const dirent* entry, EntryKind kind);

// The folder that the first count parts name, matched component by component when it does not
// exist as written; "" when there is none.
std::string ResolveFolderParts(const std::vector<std::string>& parts, size_t count);

// The entry of dir matching name with that kind: name itself when it exists with that kind, else
// the first ASCII-folded match of that kind in byte order. False when there is none. Both answer
// from the folder's cached listing, read again when the folder changed.
bool FindEntry(const std::string& dir, const std::string& name, EntryKind kind, std::string& found);

// Like FindEntry without the exact try: only case variants of name are searched (name itself, if
// present, is a candidate like any other).
bool FindFoldedEntry(const std::string& dir, const std::string& name, EntryKind kind, std::string& found);

// ResolveFileForOpen of a name already split.
std::string ResolveSplitFileForOpen(const SplitPath& split);

// Opens, with open(2)'s flags, the regular file that name resolves to in the resolved folder dir,
// answering from the listing of dir the layer holds: the entry is opened first and the folder is
// checked afterwards, the same folder and unchanged since that listing was read. An entry cannot
// change its kind or name without a change to its folder, so what opened while the folder stood
// as listed is the regular file the listing shows, and the folder's one check costs what the
// check before a look-up costs. -1 with missing set when the listing, so checked, has no such
// file. -1 without it, nothing left open, when the held listing cannot answer: none held or not
// yet trusted, a link among the candidates, the open failed or the folder changed; the caller
// then resolves the name the checked way.
int OpenFromHeldListing(const std::string& dir, const std::string& name, int flags, bool& missing);

// Drops the cached listing of dir, or of the folder holding path, after this layer changed it.
void ForgetListing(const std::string& dir);
void ForgetFolderOf(const std::string& path);

} // namespace plat::detail
