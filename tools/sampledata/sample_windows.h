// The sample's window files: one per main-road screen (main menu, players, enter name, difficulty,
// message box, loading, in-game border, pause, options), built in code out of the GUI toolkit's own
// controls and written by its Save, with the pictures their faces use. Coordinates are the GUI's
// 1366 x 768; what belongs to a screen edge (the border's buttons, the menu's version) is aligned
// to that edge of the screen, so every display shape shows it; the rest is centred. Every text
// label is white and uses the fonts of the sample "fonts.loc"; the labels' texts are keys of the
// sample "strings.loc". Buttons, check boxes and sliders draw their faces by state (flat colours:
// the white picture tinted); the border holds the hidden-object list "ispylist_objects" (text
// strings, and objects of category "Text Items") and the inventory "inventory_items" (category
// "Default": inventory and silhouette items and non-text objects of category 0) that show the
// level's root frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DI20 {
class CGERenderer;
class CGUIButton3;
class CGUIControl3;
} // namespace DI20

namespace sampledata {

class CWindowBuilder;

// Each file's name (under Common/data: the windows and their pictures) with its bytes; false (with
// a line on stderr) when one could not be made.
bool BuildSampleWindows(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// A button of the sample's look, added to parent (the window when null) with its centre at (x, y):
// its label (a key of strings.loc) on a face of width x 2 halfHeight, whose colour follows the
// button's state (normal, under the pointer, pressed, disabled), clickable over the face. The
// faces' geometries are bound to the renderer. Every screen's buttons are made by it.
inline constexpr float kSampleButtonHalfHeight = 24.0f;
DI20::CGUIButton3* AddSampleButton(CWindowBuilder& b, DI20::CGERenderer* renderer, const char16_t* id,
                                   DI20::CGUIControl3* parent, float x, float y, float width,
                                   const char16_t* key, float halfHeight = kSampleButtonHalfHeight);

// The pictures: plain white (tinted by the faces' materials) and the skip and hint buttons' faces.
// A fill button's picture holds its four faces as quarters, each the size of the button and framed
// alike, so that the edges a quarter shares with its neighbours look the same on all four sides.
inline constexpr const char* kSampleWhitePicture = "gui_white.png";
inline constexpr const char* kSampleSkipPicture = "gui_skip.png";
inline constexpr const char* kSampleHintPicture = "gui_hint.png";

// The main menu's background colour and the label box of its "btn_play" (GUI coordinates).
inline constexpr uint32_t kSampleMenuColor = 0xFF283C50u;
inline constexpr float kSamplePlayLeft = 533.0f;
inline constexpr float kSamplePlayTop = 306.0f;
inline constexpr float kSamplePlayRight = 833.0f;
inline constexpr float kSamplePlayBottom = 354.0f;

// Colours a read-back finds the controls by: every button's face, the dialogs' panels and the
// border's bar, the check mark, the slider's knob, the skip and hint buttons while they fill, the
// hidden-object list's field and the inventory's cells.
inline constexpr uint32_t kSampleButtonColor = 0xFF3A5A78u;
inline constexpr uint32_t kSamplePanelColor = 0xFF202C3Au;
inline constexpr uint32_t kSampleCheckColor = 0xFF40C060u;
inline constexpr uint32_t kSampleKnobColor = 0xFFE0A030u;
inline constexpr uint32_t kSampleSkipColor = 0xFF6A2E7Au;
inline constexpr uint32_t kSampleHintColor = 0xFF1E6A62u;
inline constexpr uint32_t kSampleListColor = 0xFF34402Au;
inline constexpr uint32_t kSampleCellColor = 0xFF5A4630u;
// The frames: the dialogs' and the fill buttons' edges and the border's top line.
inline constexpr uint32_t kSampleFrameColor = 0xFFC8B890u;

// The border's inventory: its area (GUI coordinates), its square cells and the gap between them.
// The cells are centred in the area; an item that arrives alone lands in the first one.
inline constexpr float kSampleInventoryLeft = 713.0f;
inline constexpr float kSampleInventoryTop = 680.0f;
inline constexpr float kSampleInventoryRight = 1033.0f;
inline constexpr float kSampleInventoryBottom = 764.0f;
inline constexpr int kSampleInventoryCell = 74;
inline constexpr int kSampleInventoryGap = 4;
inline constexpr int kSampleInventoryColumns = 4;
inline constexpr float kSampleInventoryFirstX =
    kSampleInventoryLeft +
    (kSampleInventoryRight - kSampleInventoryLeft -
     static_cast<float>(kSampleInventoryColumns * (kSampleInventoryCell + kSampleInventoryGap) -
                        kSampleInventoryGap)) /
        2.0f +
    static_cast<float>(kSampleInventoryCell) / 2.0f;
inline constexpr float kSampleInventoryFirstY = (kSampleInventoryTop + kSampleInventoryBottom) / 2.0f;

} // namespace sampledata
