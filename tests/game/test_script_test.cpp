// The script player: its step lines, the window point of a GUI point, and a click at a control's
// centre that takes the window's real input path to the control.
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_static_text.h"
#include "game/host/main_window.h"
#include "game/host/test_script.h"
#include "platform/gfx/image_decode.h"
#include "platform/win/window.h"
#include "tests/game/screens_fixture.h"
#include "tools/sampledata/font_writer.h"

#include <cstdlib>

namespace {

using namespace screentest;

// Each case is one script text, whether it parses and how many steps it keeps; a refused text
// keeps the steps of the lines before the bad one, as in "always : close\nalways :\n", which keeps
// its first step and so counts 1. Comment lines and blank lines add no step, and a CRLF ending
// parses like a plain LF. The refusals cover a non-number state, no colon, a condition or action
// missing its argument, a point with one coordinate, an unknown action and a shot with no path.
TEST(CTestScriptText, StepLinesAndTheirRefusals) {
    const struct {
        const char* text;
        bool ok;
        size_t steps;
    } cases[] = {
        {"# comment\n\nwnd wnd_mainmenu : click wnd_mainmenu\\btn_play\r\nstate 9 : key 27\n", true, 2},
        {"profile : text Tester\nseconds 1.5 : point 10 20\nvisible a\\b : shot out.png\nalways : close\n",
         true, 4},
        {"state nine : close\n", false, 0},
        {"always close\n", false, 0},
        {"wnd : close\n", false, 0},
        {"always : point 10\n", false, 0},
        {"always : jump\n", false, 0},
        {"visible a\\b : shot\n", false, 0},
        {"always : close\nalways :\n", false, 1},
        {"ready 12 : close\nalone wnd_mainmenu : close\nstill wnd_mode : key 13\n", true, 3},
        {"ready twelve : close\n", false, 0},
        {"after 1.5 : point 10 20\nafter : close\n", false, 1},
        {"alone : close\n", false, 0},
        {"still : close\n", false, 0},
        {"file /tmp/go on : close\nfile : close\n", false, 1},
        {"landed : close\nenabled a\\b : close\ncharged skip_it : close\n", true, 3},
        {"enabled : close\n", false, 0},
        {"charged : close\n", false, 0},
    };
    for (const auto& c : cases) {
        // A fresh script for each case, with no host: parsing alone must not need a running game.
        CTestScript script(nullptr);
        EXPECT_EQ(script.ParseText(c.text), c.ok) << c.text;
        EXPECT_EQ(script.GetStepCount(), c.steps) << c.text;
    }
}

class CTestScriptTest : public CScreensTest {};

// Maps GUI points to window pixels and back through the logic's own ScreenToGUI; rounding to whole
// pixels makes an exact round trip impossible, so each point only has to come back within 2 GUI
// units.
TEST_F(CTestScriptTest, WindowPointsInvertTheGUIMapping) {
    CMainLogic& logic = Start();
    const CTestScript script(&logic);
    for (const auto& [x, y] :
         {std::pair{0.0f, 0.0f}, std::pair{512.0f, 384.0f}, std::pair{1000.0f, 700.0f}}) {
        int32_t wx = 0;
        int32_t wy = 0;
        ASSERT_TRUE(script.GUIToWindow(x, y, wx, wy));
        const DI20::CGVec2 back = logic.ScreenToGUI(static_cast<float>(wx), static_cast<float>(wy));
        EXPECT_NEAR(back.x, x, 2.0f);
        EXPECT_NEAR(back.y, y, 2.0f);
    }
}

// The exit button gets an explicit active area so the click's target point is fixed. The script
// clicks it once the main menu window is up, and success is seen only through the screens being
// asked the exit question.
TEST_F(CTestScriptTest, AClickAtAButtonsCentreReachesIt) {
    CWindowBuilder menu(u"wnd_mainmenu");
    DI20::CGUIButton3* exit = menu.Button(u"btn_exit", menu.Container(u"container_buttons"));
    exit->m_blActiveAreaEnable = true;
    exit->m_rcActiveArea = DI20::CGRect{300.0f, 400.0f, 420.0f, 440.0f, 0.0f};
    ASSERT_TRUE(menu.SaveTo(Data(), "wnd_mainmenu.wnd"));
    CMainLogic& logic = Start();
    UseProfile(0);
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    // The window takes its messages through the game's window procedure, as the program's does.
    g_hMainWnd->proc = &MainWndProc;
    CTestScript script(&logic);
    ASSERT_TRUE(script.ParseText("wnd wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_exit\n"
                                 "state 12 : close\n"));
    // Empties the record of questions so that only a question raised by the click ends the loop
    // below.
    m_real.asked.clear();
    // Runs at most 200 script and loop passes, so a click that never lands fails the test instead
    // of hanging it.
    for (int i = 0; i < 200 && m_real.asked.empty(); ++i) {
        script.Pass();
        RunLoopPass();
    }
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgExitQuestion"});
    // The next step waits for its condition.
    EXPECT_EQ(script.GetNextStep(), 1u);
    // A pass whose step's condition does not hold runs nothing, returns false and leaves the
    // script unfinished.
    EXPECT_FALSE(script.Pass());
    EXPECT_FALSE(script.IsDone());
    (void)logic;
}

TEST_F(CTestScriptTest, AShotOfTheMenuHoldsWhatWasDrawn) {
    // The display size differs from the 1024 x 768 GUI area the background rectangle covers, so
    // the shot goes through a real GUI-to-window mapping.
    SetDisplay(1366, 768);
    constexpr uint32_t kBack = 0xFF3366AAu;
    constexpr uint32_t kInk = 0xFFFFE010u;
    CWindowBuilder menu(u"wnd_mainmenu");
    auto* back = menu.Control<DI20::CGUIRect3>(u"rect_back");
    back->SetPos(DI20::CGVec3{0.0f, 0.0f, 10.0f}); // behind the button
    back->m_dwColor = kBack;
    back->m_blFillRect = true;
    back->m_rcArea = DI20::CGRect{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    // A button labelled "PLAY" in a font of solid 10 x 10 glyphs, centred in its box.
    const DI20::CGRect label{-100.0f, -20.0f, 100.0f, 20.0f, 0.0f};
    DI20::CGUIButton3* play = menu.Button(u"btn_play");
    play->SetPos(DI20::CGVec3{512.0f, 600.0f, 0.0f});
    play->m_dwTextColorN = play->m_dwTextColorMO = play->m_dwTextColorMC = kInk;
    play->EnableText(true);
    DI20::CGUIStaticText3* text = play->PeekStaticText();
    ASSERT_NE(text, nullptr);
    text->m_strFontName.Assign(u"Font_big");
    text->m_strTextID.Assign(u"PLAY");
    text->m_dwFontColor = kInk;
    text->m_dwTextBoxAlignParams = 0x3;
    text->m_dwFontTextParams = 0x3;
    text->SetTextArea(label);
    ASSERT_TRUE(menu.SaveTo(Data(), "wnd_mainmenu.wnd"));
    Write("prog/Common/data/fonts/label.tf3", renderfix::WriteFont(renderfix::TenPixelFont()));
    // The text's drawing effect: the drawing layer runs its own program, the file only has to hold
    // something.
    for (const char* folder : {"prog/Common/csh/", "prog/Common/csh/full_hd/"})
        Write(std::string(folder) + "text_render.fxo", std::vector<uint8_t>{'f', 'x', '\n'});
    // Maps the font name the label uses to the font file written above.
    WriteTable("prog/Common/data/fonts.loc", {{"Font_big", "fonts\\label.tf3"}});
    Make().SetScreens(&m_real);
    CMainLogic& logic = Run(true);
    UseProfile(0);
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    const std::string shot = m_temp.Abs("menu.png");
    CTestScript script(&logic);
    ASSERT_TRUE(script.ParseText("state 9 : shot " + shot + "\n"));
    // Renders and reads back one frame before the shot step runs, so the saved picture can be
    // compared with exactly this frame.
    logic.RenderFrame();
    std::vector<uint32_t> frame;
    ASSERT_EQ(logic.PeekRenderer()->PeekDevice()->ReadBackBuffer(nullptr, &frame), D3D_OK);
    // The shot step's condition already holds at the main menu, so a single pass takes the shot
    // and finishes the script.
    ASSERT_TRUE(script.Pass());
    EXPECT_TRUE(script.IsDone());
    const std::vector<uint8_t> bytes = m_temp.ReadBytes("menu.png");
    plat::ImageHeader header;
    ASSERT_EQ(plat::ReadPngHeader(bytes.data(), bytes.size(), &header), D3D_OK);
    EXPECT_EQ(header.width, static_cast<UINT>(logic.PeekRenderer()->GetClientSize().cx));
    EXPECT_EQ(header.height, static_cast<UINT>(logic.PeekRenderer()->GetClientSize().cy));
    std::vector<uint32_t> argb;
    ASSERT_EQ(plat::DecodePng(bytes.data(), bytes.size(), header, &argb), D3D_OK);
    // The decoded PNG must hold the read-back frame pixel for pixel.
    EXPECT_EQ(argb, frame);
    // The menu's rectangle fills the middle of the picture, away from the label.
    ASSERT_EQ(argb.size(), static_cast<size_t>(header.width) * header.height);
    // Compares the three low bytes of two ARGB values, each within 2; the alpha byte is not
    // checked.
    const auto near = [](uint32_t pixel, uint32_t colour) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                         static_cast<int>((colour >> shift) & 0xFF)) > 2)
                return false;
        }
        return true;
    };
    // Index of the centre pixel: row height/2 times the width, plus width/2.
    const uint32_t pixel = argb[static_cast<size_t>(header.height / 2) * header.width + header.width / 2];
    EXPECT_TRUE(near(pixel, kBack)) << std::hex << pixel;
    // The label's box holds pixels of the text's colour where the glyphs stand, the rectangle around them.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The label box is relative to the button's position (512, 600), so its GUI corners are (412,
    // 580) and (612, 620); both are mapped to window pixels.
    ASSERT_TRUE(script.GUIToWindow(512.0f + label.left, 600.0f + label.top, left, top));
    ASSERT_TRUE(script.GUIToWindow(512.0f + label.right, 600.0f + label.bottom, right, bottom));
    ASSERT_TRUE(left >= 0 && top >= 0 && right <= static_cast<int32_t>(header.width) &&
                bottom <= static_cast<int32_t>(header.height));
    size_t ink = 0;
    size_t backInBox = 0;
    // Counts, inside the label's pixel box, pixels near the ink colour and pixels near the
    // background colour.
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const uint32_t at = argb[static_cast<size_t>(y) * header.width + static_cast<size_t>(x)];
            ink += near(at, kInk) ? 1 : 0;
            backInBox += near(at, kBack) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 0u);
    // The four glyphs cover only part of the box, so background pixels must outnumber ink pixels
    // there.
    EXPECT_GT(backInBox, ink) << "the label covers its whole box";
}

// A shot with no readable picture is refused and writes no file.
TEST_F(CTestScriptTest, NoShotWithoutAPictureToRead) {
    Start(); // the null device keeps no pixels
    EXPECT_FALSE(CTestScript(m_logic).TakeShot(m_temp.Abs("none.png").c_str()));
    EXPECT_TRUE(m_temp.ReadBytes("none.png").empty());
}

} // namespace
