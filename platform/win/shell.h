// The two things the game hands to the desktop: a web link and a desktop picture. Nothing is ever
// executed from the game's data; only fixed programs run, with an argument list and no shell.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Opens a web link in the user's browser (SDL_OpenURL). Only "http://" or "https://" (any letter
// case) followed by printable ASCII without spaces, at most 2048 bytes in all; anything else is
// refused with a log line (win_window.h's sink) and false answered.
bool OpenURL(const char* url);

enum class WallpaperResult {
    Failed,  // the picture could not be read or copied
    Saved,   // copied into the pictures folder; the desktop was not changed
    Applied, // copied and set as the desktop background
};

// Copies the picture file (it must open as a regular file) into the user's pictures folder
// (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures) under "Zarvo/", through a temporary and a
// rename. Only on a GNOME, Unity or ubuntu desktop (XDG_CURRENT_DESKTOP), the copy becomes the
// background: "gsettings set org.gnome.desktop.background picture-uri <file URI>" and the same for
// "picture-uri-dark", each run by posix_spawnp with an argument list.
WallpaperResult SetDesktopWallpaper(const char* picturePath);

// Tests: replace the URL opener and the program runner (null restores the real ones). The runner
// answers the program's exit status (0 success).
using UrlOpener = bool (*)(const char* url, void* user);
void SetUrlOpenerForTests(UrlOpener opener, void* user);
using ProgramRunner = int (*)(const std::vector<std::string>& argv, void* user);
void SetProgramRunnerForTests(ProgramRunner runner, void* user);

// The file URI of an absolute path: "file://" and the path, every byte other than letters, digits,
// '-', '.', '_', '~' and '/' percent-encoded.
std::string FileUri(const std::string& absolutePath);

} // namespace plat
