// Script lines that play the sample's story (see tools/sampledata/sample_scene.h and sample_movie.h)
// through the script player, each waiting until the level is ready for input.
#pragma once

#include "engine/core/utf_convert.h"
#include "tools/sampledata/sample_movie.h"
#include "tools/sampledata/sample_scene.h"
#include "tools/sampledata/sample_tree.h"
#include "tools/sampledata/sample_windows.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace sampleplay {

inline std::string ClickAt(float x, float y) {
    return "ready 12 : point " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
inline std::string ClickOn(const sampledata::SampleSpot& spot) {
    return ClickAt(spot.x, spot.y);
}

// Clicks on the hidden objects first .. last - 1.
inline std::string FindObjects(size_t first, size_t last = std::size(sampledata::kSampleHiddenObjects)) {
    std::string script;
    for (size_t i = first; i < last; ++i)
        script += ClickOn(sampledata::kSampleHiddenObjects[i]);
    return script;
}

// The key clicked in the scene; once it has flown into the border's inventory, a shot of the screen
// into the file when one is named.
inline std::string TakeKey(const std::string& shot = "") {
    std::string script = ClickOn(sampledata::kSampleKey);
    if (!shot.empty()) script += "landed : shot " + shot + "\n";
    return script;
}

// The key's icon taken from the inventory's first cell (once it has landed there) and dropped on
// the chest, the open chest clicked, then the puzzle cleared by its centre or skipped by its button
// once that has charged.
inline std::string OpenTheWay(bool skipPuzzle) {
    std::string script = "landed : point " + std::to_string(sampledata::kSampleInventoryFirstX) + " " +
                         std::to_string(sampledata::kSampleInventoryFirstY) + "\n" +
                         ClickOn(sampledata::kSampleChest) + ClickOn(sampledata::kSampleChestOpen);
    if (!skipPuzzle) return script + ClickOn(sampledata::kSamplePuzzle);
    return script + "charged " + DI20::Utf16ToUtf8(sampledata::kSamplePuzzleSkip.id) + " : point " +
           std::to_string(sampledata::kSamplePuzzleSkip.x) + " " +
           std::to_string(sampledata::kSamplePuzzleSkip.y) + "\n";
}

// The movie's skip button.
inline const std::string kMovieSkip = "wnd_movie\\c_left\\btn_x";

// The movie: a shot of it into the file once its skip button has come in (after the screen's fade
// in), then played to its end or skipped by that button.
inline std::string Movie(const std::string& shot, bool skip) {
    std::string script = "enabled " + kMovieSkip + " : shot " + shot + "\n";
    if (skip) script += "enabled " + kMovieSkip + " : click " + kMovieSkip + "\n";
    return script;
}

// The second level's rectangle, which completes it; before the click, the shots named, a second
// apart, the first once the level is ready.
inline std::string LevelTwo(const std::vector<std::string>& shots = {}) {
    std::string script;
    for (const std::string& shot : shots)
        script += (script.empty() ? "ready 12" : "after 1") + std::string(" : shot ") + shot + "\n";
    return script + ClickAt((sampledata::kSampleDoneLeft + sampledata::kSampleDoneRight) / 2,
                            (sampledata::kSampleDoneTop + sampledata::kSampleDoneBottom) / 2);
}

// The end screen: a shot of it into the file, then its OK, after which the game ends by itself.
inline std::string EndScreen(const std::string& shot) {
    return "still wnd_survey_screen : shot " + shot +
           "\n"
           "still wnd_survey_screen : click wnd_survey_screen\\btn_ok\n";
}

// The whole story to its end screen, the key used from the inventory, the puzzle solved and the
// movie skipped (shots of the movie and the end screen into the folder).
inline std::string WholeStory(const std::string& shotFolder) {
    return FindObjects(0) + TakeKey() + OpenTheWay(false) + Movie(shotFolder + "/movie.png", true) +
           LevelTwo() + EndScreen(shotFolder + "/end.png");
}

} // namespace sampleplay
