// Internal to platform/win: the pieces of name resolution that the file and folder calls share.
#pragma once

#include "platform/win/ascii_fold.h"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct dirent;

namespace plat::detail {

inline bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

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

// The current folder. Main thread only.
const std::string& CurrentFolderPath();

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

// The folder (resolved: it must exist) and the last component as written of a file's name. False
// when the name does not split, ends in a separator or its folders do not resolve.
bool SplitFileName(const char* name, const char* base, std::string& dir, std::string& fileName);

// ResolveSplitFileForOpen of a name already split.
std::string ResolveSplitFileForOpen(const SplitPath& split);

// ---- Folder listings (folder_listings.cpp) ----

enum class Listed {
    NoFolder, // dir is not a readable folder (any listing of it is dropped)
    Missing,
    Found,
    Unsure, // the held listing alone cannot answer (a link among the candidates)
};

// Looks name up in the listing of dir (a listing read afresh when the folder, resolved by its
// path, changed since): with exactFirst, name itself when it is there with that kind; else the
// first of its case variants of that kind in byte order, into found.
Listed LookUpListed(const std::string& dir, std::string_view name, EntryKind kind, bool exactFirst,
                    std::string& found);

// Opens, with open(2)'s flags, the regular file that name (relative to base, or to the current
// folder without one) resolves to, answering from the listing the layer holds of its folder: the
// entry is opened through the folder's held descriptor and the folder's status checked afterwards.
// -1 with missing set when the listing, so checked, has no such file. -1 without it, nothing left
// open, when the held listing cannot answer: none held, not yet trusted, a link among the
// candidates, a name Split must handle, the open failed or the folder changed; the caller then
// resolves the name the checked way. flags should hold O_NONBLOCK: the entry is checked only after
// the open.
int OpenFromHeldListing(const char* name, const char* base, int flags, bool& missing);

// The same for the first of folders (absolute folder paths; empty ones skipped) that holds the
// file, as OpenFromHeldListing tried with each folder as base in turn would answer: the folders
// passed over answer from watched listings, all vouched for by one look at the watches' notices
// after the open. -1 with missing set when no folder holds the file.
int OpenFromHeldListings(const char* name, const std::vector<std::string>& folders, int flags, bool& missing);

// Drops the cached listing of dir, or of the folder holding path, after this layer changed it.
void ForgetListing(std::string_view dir);
void ForgetFolderOf(std::string_view path);

// Whether listings are watched where the file system allows (the default); drops every listing.
// For tests of the unwatched way.
void UseFolderWatches(bool use);

} // namespace plat::detail
