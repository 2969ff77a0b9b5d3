// The game's folder in the user's application-data folder, where settings, profiles, saved games
// and the log live.
#pragma once

#include <string>

namespace plat {

struct UserFolder {
    std::string path;    // absolute, ending in '/'; "" when no application-data folder is known
    bool usable = false; // every level exists as a folder
};

// plat::GetAppDataFolder() (with HOME unset: the password database's home + "/.local/share"),
// then company, then game: "<data>/<company>/<game>/". Each missing level is made with mode 0700
// and checked to be a folder; a file in the way leaves the folder unusable. Names are UTF-8 and
// must be single components (no '/', not "." or "..").
UserFolder GetUserFolder(const char* company, const char* game);

} // namespace plat
