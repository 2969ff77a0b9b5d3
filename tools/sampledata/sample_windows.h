// The sample's window files: one per main-road screen (main menu, players, enter name, difficulty,
// message box, loading, in-game border, pause, options), built in code out of the GUI toolkit's own
// controls and written by its Save. Coordinates are the GUI's 1366 x 768; every text label is white
// and uses the fonts of the sample "fonts.loc"; the labels' texts are keys of the sample
// "strings.loc".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// Each window file's name (under Common/data) with its bytes; false (with a line on stderr) when one
// could not be made.
bool BuildSampleWindows(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// The main menu's background colour and the label box of its "btn_play" (GUI coordinates).
inline constexpr uint32_t kSampleMenuColor = 0xFF283C50u;
inline constexpr float kSamplePlayLeft = 533.0f;
inline constexpr float kSamplePlayTop = 306.0f;
inline constexpr float kSamplePlayRight = 833.0f;
inline constexpr float kSamplePlayBottom = 354.0f;

} // namespace sampledata
