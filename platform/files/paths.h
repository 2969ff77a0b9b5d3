// Paths and folders. The engine writes names with backslashes, as on a case-insensitive file system;
// this layer turns them into real paths on a case-sensitive one. Every path that goes in is UTF-8,
// every path that comes out is an absolute POSIX path ('/'-separated, no trailing '/', "/" for the
// root). An empty string means "nothing": the name resolves to no usable path.
//
// Resolution (used by every call here and in files.h that takes a name):
// - '\' and '/' both separate components; empty and "." components are skipped and ".." goes up
//   one level (never above the root). The result is lexical, as the engine's names expect.
// - A name starting with '/' is absolute; any other name is relative to the base folder (the
//   current folder below unless a call is given an absolute base).
// - A drive name ("C:\x", "C:x") and a server name ("\\server\share", "//server") resolve to nothing.
// - The path as written is tried first. When it does not exist as written, each component is
//   matched in turn: the exact name when it exists with the wanted kind, else an entry whose name
//   equals it with the ASCII letters folded; among several such entries the first in byte order.
//   Folders along the way must be folders; the last component must be a regular file for a file
//   and a folder for a folder.
//
// The current folder: one process-wide absolute path kept by this layer, standing for the folder
// that relative names open in. It starts as the process's working directory and changes only
// through SetCurrentFolder; the process's own working directory is never changed, so threads that
// use absolute paths are unaffected. The current folder belongs to the main thread: reading or
// setting it (which includes resolving a relative name without an explicit base) on another
// thread is a programming error, asserted in debug builds.
#pragma once

#include <string>

namespace plat {

// The current folder (absolute). Main thread only.
std::string GetCurrentFolder();

// Makes the folder that path resolves to (relative names against the current folder) current.
// False, and nothing changed, for a null or empty path or when it resolves to no existing folder.
// Main thread only.
bool SetCurrentFolder(const char* path);

// The absolute path of the existing folder that name resolves to; "" when there is none.
// base: null for the current folder, else an absolute folder path that relative names start from
// (a relative base resolves to nothing). The same holds for every base parameter of the layer.
std::string ResolveFolder(const char* name, const char* base = nullptr);

// The absolute path of the existing regular file that name resolves to; "" when there is none.
// A folder never resolves as a file, nor does a name ending in a separator.
std::string ResolveFileForOpen(const char* name, const char* base = nullptr);

// The absolute path at which a file named name is created or rewritten: its folders resolve as
// above (they must exist); the file name is the existing regular file of that name when there is
// one, else an existing case variant of it (so "SETTINGS.CFG" rewrites "settings.cfg" rather than
// appearing beside it; the first in byte order among several), else the name as written. "" when
// the folders do not resolve, the name ends in a separator, or the name as written is an existing
// entry that is not a regular file (a folder, a device).
std::string ResolveFileForCreate(const char* name, const char* base = nullptr);

// The user's application-data folder: $XDG_DATA_HOME when it is set and absolute, else
// $HOME/.local/share. It is created (with its parents, private to the user) when missing, since
// callers create their own folders inside it one level at a time. "" when neither variable gives
// an absolute path or the folder cannot be made; error, when given, then tells why (an errno value:
// ENOTDIR when a file stands in the way, ENOENT without a path), else 0.
std::string GetAppDataFolder(int* error = nullptr);
// The folder GetAppDataFolder answers, without making it or checking it: what it tries.
std::string GetAppDataFolderPath();

// Expands the environment references in text into out: "%USERPROFILE%" (any letter case) becomes
// $HOME; any other %NAME% and a lone '%' stay as written. False when text is null, or when it
// names %USERPROFILE% while $HOME is unset, empty or relative (out then holds nothing).
bool ExpandEnvironmentStrings(const char* text, std::string& out);

// The path of the running program file (the target of /proc/self/exe). When ZARVO_PROGRAM_DIR is
// set and not empty, the program file's name inside that folder instead (a relative folder is taken
// from the process's working directory), so a program built elsewhere runs against the data found
// there. "" when the program file cannot be read.
std::string GetProcessImagePath();

} // namespace plat
