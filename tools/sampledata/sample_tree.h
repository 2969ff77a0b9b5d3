// The sample program folder: what `zarvo` needs to start, show its logos and play a short story, made
// entirely by the engine's writers and the ones in this library (the game's own data is not
// shipped). Folders: the program folder P, D = P/Common/data, S = P/Common/csh.
//
//   P/languages.xml                 one language, "English", the default
//   P/English/fonts.loc             the font aliases, all naming "fonts\sample.tf3"
//   P/English/strings.loc           the window title, the texts the game host and the screens
//                                   show and the windows' labels
//   P/logo_1.png, P/logo_2.png      1366 x 768
//   D/fonts/sample.tf3              the dot font (line height 20)
//   D/MCT.loc                       the cursor table: "default" is D/Zarvo_cursor_main.ani, also
//                                   the window's cursor (a 32 x 32 arrow); with the "Game cursor"
//                                   option on, the renderer draws D/Zarvo_cursor_main.ani.sat instead
//                                   (a glinting gold arrow over D/cursor_game.png)
//   D/script.map                    the hidden-object level, the movie, the second level, then
//                                   the end screen
//   D/Achievements.loc              pop-ups may show in "root\scene1\"
//   D/Level_*.dat, D/*.png          the two levels and their pictures (see sample_scene.h)
//   D/story.vs, D/wnd_movie.wnd,    the movie, its screen and the end screen (see
//   D/wnd_survey_screen.wnd         sample_movie.h)
//   D/wnd_*.wnd                     the screens' windows (see sample_windows.h)
//   S/*.fxo, S/full_hd/*.fxo        a one-line stand-in per built-in effect (the drawing layer
//                                   runs its own program for the name)
//
// Tables are UTF-16LE key=value lines with CR LF. The same program gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

struct SampleFile {
    std::string path; // relative to the program folder, '/' separated
    std::vector<uint8_t> bytes;
};

// Every file of the sample program folder, in a fixed order; false (with a line on stderr) when one
// could not be made.
bool BuildSampleTree(std::vector<SampleFile>& files);

// Writes the tree as folder: into a new folder beside it that then takes its place. A folder that
// exists and holds anything is refused unless replace is set, and then replaced whole. False, with
// a line on stderr naming what failed and the old folder as it was, when any step fails.
bool WriteSampleTree(const std::string& folder, bool replace);

// The second level's clickable rectangle that completes it, and the rectangle it covers.
inline constexpr const char16_t* kSampleDoneRect = u"ar_done";
inline constexpr float kSampleDoneLeft = 383.0f;
inline constexpr float kSampleDoneTop = 184.0f;
inline constexpr float kSampleDoneRight = 983.0f;
inline constexpr float kSampleDoneBottom = 584.0f;
// The panel drawn there: its frame, the field inside it and the words on the field.
inline constexpr uint32_t kSampleDoneFrameColor = 0xFFE8D9A8u;
inline constexpr uint32_t kSampleDonePanelColor = 0xFF3C5A46u;
inline constexpr uint32_t kSampleDoneTextColor = 0xFFF2E6C8u;

} // namespace sampledata
