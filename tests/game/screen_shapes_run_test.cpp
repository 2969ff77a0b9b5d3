// The game as a process on the sample, full screen on desktops of every shape, looked at through
// the script player's read-backs as a player would see it: the in-game border's controls and the
// main menu's version lie inside the picture the game draws, the hidden-object list's names clear
// of its field's edges, Menu opens the pause screen, the options' sliders and check boxes and the
// difficulty choice show their state and follow a click, and the quit question shows its two
// buttons apart. Controls are found in a read-back by the sample's colours for them (largest patch
// of the colour, text holes included).
#include "engine/core/utf_convert.h"
#include "platform/gfx/image_decode.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tests/game/sample_shot.h"
#include "tools/sampledata/sample_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DI20;
using sampleshot::CShot;
using sampleshot::SPatch;

// The logos skipped, a player named, the main menu alone and still.
const std::string kNewPlayer = "state 2 : point 5 5\n"
                               "state 5 : point 5 5\n"
                               "still wnd_entername : click wnd_entername\\edit_name\n"
                               "still wnd_entername : text Shape\n"
                               "still wnd_entername : key 13\n";

class ScreenShapes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_root = m_temp.Make("screen_shapes");
        ASSERT_FALSE(m_root.empty());
        m_user = m_root + "/xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ";
    }

    // The shot's file. A loop pass that takes a message draws nothing, and a click is three
    // messages: the step is written enough times that the last one shows a frame drawn after the
    // messages the steps before it posted.
    std::string Shot(const std::string& condition, const std::string& name) {
        const std::string line = condition + " : shot " + File(name) + "\n";
        std::string lines;
        for (int i = 0; i < 10; ++i)
            lines += line;
        return lines;
    }
    std::string File(const std::string& name) const { return m_root + "/" + name + ".png"; }

    // Runs the game full screen on a desktop of that size with the settings given; its exit code
    // (-1 when it had to be stopped).
    int Run(const std::string& desktop, const std::string& settings, const std::string& script) {
        const std::string command = std::string(ZARVO_MKDATA_PATH) + " --settings '" + m_user +
                                    "/settings.cfg' WindowedScreenMode=0 " + settings;
        if (std::system(command.c_str()) != 0) return -1;
        const std::string file = m_root + "/shapes.script";
        testsupport::WriteFileBytes(file, script);
        return testsupport::RunToExit(
            ZARVO_GAME_PROGRAM, {"HOME=", "XDG_DATA_HOME=", "ZARVO_", "SDL_", "LIBGL_"},
            {"HOME=" + m_root, "XDG_DATA_HOME=" + m_root + "/xdg", "SDL_VIDEODRIVER=offscreen",
             "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy", "ZARVO_FORCE_ACTIVE=1",
             "ZARVO_TEST_DESKTOP=" + desktop, "ZARVO_TEST_SCRIPT=" + file,
             "ZARVO_PROGRAM_DIR=" + std::string(ZARVO_SAMPLE_DIR)},
            testsupport::kGameRunSeconds);
    }
    std::string Log() const {
        return Utf16ToUtf8(testsupport::ReadEngineLog(m_user + "/Zarvo_Morrowgate_2.log"));
    }

    testsupport::CTempFolder m_temp;
    std::string m_root;
    std::string m_user;
};

// The outermost pixels of the control whose face is the patch, at the middle of each side (walking
// out from the patch, across a fill button's filled part, until the border's bar): each side as
// "top", "bottom", "left" or "right" when that pixel is not the frame's colour. A face drawn whole
// shows its frame on all four sides.
std::vector<std::string> UnframedSides(const CShot& shot, const SPatch& face) {
    const struct {
        const char* name;
        int x, y, dx, dy;
    } sides[] = {{"top", face.CentreX(), face.top, 0, -1},
                 {"bottom", face.CentreX(), face.bottom, 0, 1},
                 {"left", face.left, face.CentreY(), -1, 0},
                 {"right", face.right, face.CentreY(), 1, 0}};
    std::vector<std::string> unframed;
    for (const auto& side : sides) {
        int x = side.x;
        int y = side.y;
        for (int step = 0;
             step < 80 && !CShot::Matches(shot.At(x + side.dx, y + side.dy), sampledata::kSamplePanelColor);
             ++step) {
            x += side.dx;
            y += side.dy;
        }
        if (!CShot::Matches(shot.At(x, y), sampledata::kSampleFrameColor, 12)) unframed.push_back(side.name);
    }
    return unframed;
}

TEST_P(ScreenShapes, TheBorderAndTheVersionStayOnScreenAndMenuOpensThePause) {
    const std::string desktop = GetParam();
    const std::string script = kNewPlayer + Shot("alone wnd_mainmenu", "menu") +
                               "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_play\n"
                               "still wnd_mode : click wnd_mode\\btn_ok\n" +
                               Shot("ready 12", "border") +
                               "ready 12 : click wnd_border\\container_left\\btn_menu\n" +
                               Shot("still wnd_pause", "pause") +
                               "still wnd_pause : click wnd_pause\\btn_continue\n"
                               "ready 12 : close\n";
    ASSERT_EQ(Run(desktop, "", script), 0) << desktop << "\n" << Log();
    EXPECT_TRUE(std::filesystem::exists(File("pause"))) << "the pause screen did not open";

    // The menu's background covers what the game draws; the version's text lies inside it.
    CShot menu;
    ASSERT_TRUE(menu.Load(File("menu")));
    const std::vector<SPatch> back = menu.Patches(sampledata::kSampleMenuColor, 1000);
    ASSERT_FALSE(back.empty());
    SPatch corner = back[0];
    corner.left = corner.CentreX() + (corner.right - corner.left) / 4; // the bottom right quarter
    corner.top = corner.bottom - 40;
    const SPatch version = menu.White(corner);
    EXPECT_GT(version.pixels, 20) << desktop << ": no version in the bottom right corner";
    EXPECT_TRUE(version.Inside(back[0], 2)) << desktop << ": the version reaches the screen's edge at "
                                            << version.right << " of " << back[0].right;

    // The border's bar spans what the game draws; every control stands whole inside it.
    CShot border;
    ASSERT_TRUE(border.Load(File("border")));
    const std::vector<SPatch> bar = border.Patches(sampledata::kSamplePanelColor, 1000);
    ASSERT_FALSE(bar.empty());
    SPatch screen = bar[0];
    screen.top = 0;
    screen.bottom = border.Height() - 1;
    EXPECT_GE(bar[0].right - bar[0].left + 1, 1024) << desktop;
    const struct {
        const char* name;
        uint32_t colour;
    } controls[] = {{"btn_menu", sampledata::kSampleButtonColor},
                    {"fillbtn_skip", sampledata::kSampleSkipColor},
                    {"fillbtn_hint", sampledata::kSampleHintColor},
                    {"ispylist_objects", sampledata::kSampleListColor},
                    {"inventory_items", sampledata::kSampleCellColor}};
    for (const auto& control : controls) {
        const std::vector<SPatch> found = border.Patches(control.colour, 300);
        ASSERT_FALSE(found.empty()) << desktop << ": " << control.name << " is not on screen";
        for (const SPatch& patch : found) {
            EXPECT_TRUE(patch.Inside(screen, 0) && patch.left > screen.left + 1 &&
                        patch.right < screen.right - 1)
                << desktop << ": " << control.name << " at " << patch.left << ".." << patch.right
                << " is cut by the screen's edge " << screen.left << ".." << screen.right;
        }
    }
    // The names to find stand inside their field, clear of its edges.
    const std::vector<SPatch> field = border.Patches(sampledata::kSampleListColor, 300);
    ASSERT_FALSE(field.empty()) << desktop;
    const SPatch names = border.White(field[0]);
    EXPECT_GT(names.pixels, 50) << desktop << ": no names in the list";
    EXPECT_TRUE(names.Inside(field[0], static_cast<int>(6.0f * border.GuiScale())))
        << desktop << ": the names at " << names.left << ".." << names.right << " x " << names.top << ".."
        << names.bottom << " touch the field's edges " << field[0].left << ".." << field[0].right << " x "
        << field[0].top << ".." << field[0].bottom;
    // The skip and hint buttons (charging: their empty faces) are drawn whole, framed all round.
    for (const auto& fill : {std::pair{"fillbtn_skip", sampledata::kSampleSkipColor},
                             std::pair{"fillbtn_hint", sampledata::kSampleHintColor}}) {
        const std::vector<SPatch> face = border.Patches(fill.second, 300);
        ASSERT_FALSE(face.empty()) << desktop << ": " << fill.first;
        EXPECT_EQ(UnframedSides(border, face[0]), std::vector<std::string>{})
            << desktop << ": " << fill.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScreenShapes,
                         ::testing::Values("1024x768", "1280x1024", "1280x800", "1920x1080", "2560x1080"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("d") + info.param;
                         });

// Sliders, check boxes, the difficulty choice and the quit question on the narrowest screen.
TEST_F(ScreenShapes, DialogsShowTheirStateAndFollowClicks) {
    const std::string script =
        kNewPlayer + "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_options\n" +
        Shot("still wnd_options", "options_before") + "still wnd_options : click wnd_options\\range_music\n" +
        "still wnd_options : click wnd_options\\chkbox_cursor\n" +
        Shot("still wnd_options", "options_after") + "still wnd_options : click wnd_options\\btn_ok\n" +
        "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_exit\n" +
        Shot("still wnd_msgbox", "quit") + "still wnd_msgbox : click wnd_msgbox\\btn_no\n" +
        "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_play\n" +
        Shot("still wnd_mode", "mode_before") + "still wnd_mode : click wnd_mode\\chkbox_hard\n" +
        Shot("still wnd_mode", "mode_after") + "still wnd_mode : click wnd_mode\\btn_cancel\n" +
        "alone wnd_mainmenu : close\n";
    ASSERT_EQ(Run("1024x768", "SoundMusic=1 CustomMouseCursor=0", script), 0) << Log();

    // Three knobs, top to bottom; the click at the music slider's middle moved its knob from the
    // right end, the others stayed.
    CShot before;
    CShot after;
    ASSERT_TRUE(before.Load(File("options_before")));
    ASSERT_TRUE(after.Load(File("options_after")));
    auto knobs = [](const CShot& shot) {
        std::vector<SPatch> found = shot.Patches(sampledata::kSampleKnobColor, 100);
        std::sort(found.begin(), found.end(), [](const SPatch& a, const SPatch& b) { return a.top < b.top; });
        return found;
    };
    const std::vector<SPatch> knobsBefore = knobs(before);
    const std::vector<SPatch> knobsAfter = knobs(after);
    ASSERT_EQ(knobsBefore.size(), 3u) << "the sliders are not drawn";
    ASSERT_EQ(knobsAfter.size(), 3u);
    EXPECT_LT(knobsAfter[0].CentreX(), knobsBefore[0].CentreX() - 50);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_NEAR(knobsAfter[i].CentreX(), knobsBefore[i].CentreX(), 1) << i;
    // Full screen shows checked; the cursor box gains its mark.
    const size_t marks = before.Patches(sampledata::kSampleCheckColor, 100).size();
    EXPECT_GE(marks, 1u) << "no check box shows its state";
    EXPECT_EQ(after.Patches(sampledata::kSampleCheckColor, 100).size(), marks + 1);

    // The quit question: inside its panel exactly two button faces, apart.
    CShot quit;
    ASSERT_TRUE(quit.Load(File("quit")));
    const std::vector<SPatch> panel = quit.Patches(sampledata::kSamplePanelColor, 1000);
    ASSERT_FALSE(panel.empty());
    std::vector<SPatch> buttons;
    for (const SPatch& face : quit.Patches(sampledata::kSampleButtonColor, 300)) {
        if (face.Inside(panel[0], 0)) buttons.push_back(face);
    }
    ASSERT_EQ(buttons.size(), 2u) << "the quit question's buttons run together";
    EXPECT_TRUE(buttons[0].right < buttons[1].left || buttons[1].right < buttons[0].left);
    EXPECT_NEAR(buttons[0].CentreY(), buttons[1].CentreY(), 1);

    // The difficulty: one mark, on the first choice, then on the last one.
    CShot modeBefore;
    CShot modeAfter;
    ASSERT_TRUE(modeBefore.Load(File("mode_before")));
    ASSERT_TRUE(modeAfter.Load(File("mode_after")));
    const std::vector<SPatch> chosen = modeBefore.Patches(sampledata::kSampleCheckColor, 100);
    const std::vector<SPatch> changed = modeAfter.Patches(sampledata::kSampleCheckColor, 100);
    ASSERT_EQ(chosen.size(), 1u) << "the chosen difficulty is not marked";
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_GT(changed[0].CentreY(), chosen[0].CentreY() + 50);
    EXPECT_NEAR(changed[0].CentreX(), chosen[0].CentreX(), 1);
}

} // namespace
