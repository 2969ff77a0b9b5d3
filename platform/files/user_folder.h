// The game's folder in the user's application-data folder, where settings, profiles, saved games
// and the log live.
#pragma once

#include <string>

namespace plat {

struct UserFolder {
    // Absolute, ending in '/': the folder, or where it was sought when it cannot be used; "" when
    // no application-data folder is known at all.
    std::string path;
    bool usable = false; // every level exists as a folder, and a file can be written in it
    // Why it cannot be used, in the system's words ("Permission denied", "Not a directory", "No
    // space left on device"): the first step that failed. "" when usable or when path is "".
    std::string reason;
};

// plat::GetAppDataFolder() (with HOME unset: the password database's home + "/.local/share"),
// then company, then game: "<data>/<company>/<game>/". Each missing level is made with mode 0700
// and checked to be a folder; a file in the way leaves the folder unusable, and so does a folder
// in which a trial file cannot be written (read-only, not the user's). Names are UTF-8 and must
// be single components (no '/', not "." or "..").
UserFolder GetUserFolder(const char* company, const char* game);

} // namespace plat
