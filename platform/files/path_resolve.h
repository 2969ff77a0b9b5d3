// Internal to platform/files: the pieces of name resolution that the file and folder calls share.
#pragma once

#include "platform/files/ascii_fold.h"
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

// The target of the link at path; "" when it is none or cannot be read.
std::string ReadLink(const char* path);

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

// ---- Folder listings (folder_listings.cpp; their watches in path_watches.cpp) ----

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

// What an open from held listings tells besides its descriptor.
struct HeldOpen {
    bool missing = false; // -1 answered because the listings, checked, hold no such file
    // The descriptor's folder is on a file system this layer lists: there a regular file opened
    // without waiting (O_NONBLOCK) reads and writes as any other, so it needs no switch back.
    bool listedFileSystem = false;
};

// Opens, with open(2)'s flags, the regular file that name (relative to base, or to the current
// folder without one) resolves to, answering from the listing the layer holds of its folder: the
// entry is opened through the folder's held descriptor, and afterwards the listing is checked to
// hold still for the path: by one look at the watches' notices where the folder and its path are
// watched, else by the status of the folder that stands at the path now. -1 with outcome.missing
// set when the listing, so checked, has no such file. -1 without it, nothing left open, when the
// held listing cannot answer: none held, not yet trusted, a link among the candidates, a name
// Split must handle, the open failed or the folder or its path changed; the caller then resolves
// the name the checked way. flags should hold O_NONBLOCK: the entry is checked only after the open.
int OpenFromHeldListing(const char* name, const char* base, int flags, HeldOpen& outcome);

// The same for the first of folders (absolute folder paths; empty ones skipped) that holds the
// file, as OpenFromHeldListing tried with each folder as base in turn would answer: the folders
// passed over answer from watched listings, all vouched for by one look at the watches' notices
// after the open. -1 with outcome.missing set when no folder holds the file.
int OpenFromHeldListings(const char* name, const std::vector<std::string>& folders, int flags,
                         HeldOpen& outcome);

// Drops the cached listing of dir, or of the folder holding path, after this layer changed it.
void ForgetListing(std::string_view dir);
void ForgetFolderOf(std::string_view path);

// Whether the file systems this layer lists are taken for what they are (the default), or every
// file system for one it does not list, as a network or user-space one: no watches, and every
// descriptor switched back to blocking. Drops every listing. For tests of that way.
void UseListedFileSystems(bool use);

// Whether the folders a listed folder's path goes through are watched (the default), or each is
// taken for one that cannot be watched (as a parent this process may not read): the path's walk
// fails while the folder's own watch stands, and its listing answers by the folder's status.
// Drops every listing. For tests of that way.
void UsePathWatches(bool use);

} // namespace plat::detail
