// The sample's window files read back by the game's own GUI manager, in a program folder holding the
// whole sample tree: each loads, each named control of the screens is found by its path, every
// label has a font and a localised text, every button a face of its own for each state, the
// difficulty boxes uncheck each other, and the movie's skip button comes in once the screen's fade
// in is over.
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/post_effect.h"
#include "tests/game/main_logic_fixture.h"
#include "tools/sampledata/sample_tree.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace DI20;

class CSampleWindowsTest : public gametest::CMainLogicTest {
protected:
    CMainLogic& StartOnSample() {
        std::vector<sampledata::SampleFile> files;
        EXPECT_TRUE(sampledata::BuildSampleTree(files));
        for (const sampledata::SampleFile& file : files)
            Write("prog/" + file.path, file.bytes);
        return Run();
    }
    CGUIControl3* Peek(const std::u16string& path) {
        CGUIControl3* control = m_logic->PeekGUIManager()->FindControl(path.c_str(), nullptr);
        if (control != nullptr) control->Release(); // the window keeps it
        return control;
    }
};

// Every label below control (its own, a button's, a check box's), depth first.
void CollectLabels(CGUIControl3* control, std::vector<CGUIStaticText3*>& labels) {
    if (auto* text = dynamic_cast<CGUIStaticText3*>(control)) labels.push_back(text);
    if (auto* button = dynamic_cast<CGUIButton3*>(control)) labels.push_back(button->PeekStaticText());
    if (auto* fill = dynamic_cast<CGUIFillButton3*>(control)) labels.push_back(fill->PeekStaticText());
    if (auto* box = dynamic_cast<CGUICheckBox3*>(control)) labels.push_back(box->PeekStaticText());
    for (int32_t i = 0; i < control->GetChildCount(); ++i) {
        TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(control->GetChild(i));
        if (child) CollectLabels(child.Get(), labels);
    }
}

// Every button below control, depth first.
void CollectButtons(CGUIControl3* control, std::vector<CGUIButton3*>& buttons) {
    if (auto* button = dynamic_cast<CGUIButton3*>(control)) buttons.push_back(button);
    for (int32_t i = 0; i < control->GetChildCount(); ++i) {
        TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(control->GetChild(i));
        if (child) CollectButtons(child.Get(), buttons);
    }
}

TEST_F(CSampleWindowsTest, EveryWindowLoadsWithItsNamedControlsAndLabels) {
    StartOnSample();
    const struct {
        const char16_t* file;
        const char16_t* id;
        std::vector<const char16_t*> paths;
    } windows[] = {
        {u"wnd_mainmenu.wnd",
         u"wnd_mainmenu",
         {u"container_buttons\\stext_welcome", u"container_buttons\\btn_play",
          u"container_buttons\\btn_player", u"container_buttons\\btn_options", u"container_buttons\\btn_exit",
          u"stext_version"}},
        {u"wnd_players.wnd", u"wnd_players", {u"strlist_players", u"btn_ok", u"btn_new", u"btn_del"}},
        {u"wnd_entername.wnd", u"wnd_entername", {u"edit_name", u"btn_ok", u"btn_no"}},
        {u"wnd_mode.wnd",
         u"wnd_mode",
         {u"chkbox_casual", u"chkbox_advanced", u"chkbox_hard", u"btn_ok", u"btn_cancel"}},
        {u"wnd_msgbox.wnd",
         u"wnd_msgbox",
         {u"stext_caption", u"stext_msgbox", u"btn_ok", u"btn_yes", u"btn_no"}},
        {u"wnd_loading.wnd", u"wnd_loading", {u"progress_bar"}},
        {u"wnd_border.wnd",
         u"wnd_border",
         {u"container_right\\fillbtn_skip", u"container_right\\fillbtn_hint", u"container_left\\btn_map",
          u"container_left\\btn_menu"}},
        {u"wnd_pause.wnd", u"wnd_pause", {u"btn_continue", u"btn_options", u"btn_exit"}},
        {u"wnd_options.wnd",
         u"wnd_options",
         {u"range_music", u"range_sound", u"range_voices", u"chkbox_fullscr", u"chkbox_widescr",
          u"chkbox_cursor", u"btn_ok"}},
        {u"wnd_movie.wnd", u"wnd_movie", {u"movie_2", u"c_left\\btn_x", u"c_right\\btn_next"}},
        {u"wnd_survey_screen.wnd", u"wnd_survey_screen", {u"stext_caption", u"stext_text", u"btn_ok"}},
    };
    // The class each named control must be, by its name's prefix.
    const struct {
        const char16_t* prefix;
        int32_t classId;
    } kinds[] = {{u"btn_", 5},      {u"stext_", 4}, {u"chkbox_", 9},    {u"fillbtn_", 15}, {u"range_", 11},
                 {u"strlist_", 13}, {u"edit_", 12}, {u"progress_", 27}, {u"container_", 1}};
    CGUIManager3* manager = m_logic->PeekGUIManager();
    for (const auto& window : windows) {
        SCOPED_TRACE(Utf16ToUtf8(window.file));
        CGUIWndHandler3 handler;
        ASSERT_TRUE(manager->LoadWnd(0, window.file, &handler));
        CGUIControl3* wnd = handler.PeekControl();
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->GetID().Compare(window.id), 0);
        for (const char16_t* path : window.paths) {
            const std::u16string full = std::u16string(window.id) + u"\\" + path;
            CGUIControl3* control = Peek(full);
            ASSERT_NE(control, nullptr) << Utf16ToUtf8(full);
            const std::u16string name = std::u16string(path).substr(std::u16string(path).rfind(u'\\') + 1);
            for (const auto& kind : kinds) {
                if (name.rfind(kind.prefix, 0) == 0) {
                    EXPECT_EQ(control->GetCLSID(), kind.classId) << Utf16ToUtf8(name);
                }
            }
        }
        // Each label draws with a font of "fonts.loc" the text of its key in "strings.loc", in white.
        std::vector<CGUIStaticText3*> labels;
        CollectLabels(wnd, labels);
        for (CGUIStaticText3* label : labels) {
            ASSERT_NE(label, nullptr);
            EXPECT_NE(label->PeekFont(), nullptr) << Utf16ToUtf8(label->m_strFontName.GetText());
            EXPECT_EQ(label->m_dwFontColor, 0xFFFFFFFFu);
            if (!label->m_strTextID.HasText()) continue;
            const char16_t* shown = label->GetText();
            ASSERT_NE(shown, nullptr);
            EXPECT_NE(label->m_strTextID.Compare(shown), 0) << "no text for " << Utf16ToUtf8(shown);
        }
        // Each button shows a face in every state, a face of its own under the pointer.
        std::vector<CGUIButton3*> buttons;
        CollectButtons(wnd, buttons);
        for (CGUIButton3* button : buttons) {
            SCOPED_TRACE(Utf16ToUtf8(button->GetID().GetText()));
            for (int32_t state :
                 {GUI_STATE_NORMAL, GUI_STATE_MOUSE_OVER, GUI_STATE_MOUSE_PRESSED, GUI_STATE_DISABLED})
                EXPECT_NE(button->PeekGeometry(CGUIButton3::GetStateGeometryIndex(state)), nullptr) << state;
            EXPECT_NE(button->PeekGeometry(CGUIButton3::GetStateGeometryIndex(GUI_STATE_MOUSE_OVER)),
                      button->PeekGeometry(CGUIButton3::GetStateGeometryIndex(GUI_STATE_NORMAL)));
        }
        handler.CloseWnd();
    }
    // The only hidden control: the map button until the map is unlocked.
    CGUIWndHandler3 border;
    ASSERT_TRUE(manager->LoadWnd(0, u"wnd_border.wnd", &border));
    EXPECT_EQ(Peek(u"wnd_border\\container_left\\btn_map")->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    EXPECT_NE(Peek(u"wnd_border\\container_left\\btn_menu")->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    border.CloseWnd();
}

TEST_F(CSampleWindowsTest, CheckingOneDifficultyUnchecksTheOthersAndAPressCannotUncheck) {
    StartOnSample();
    CGUIWndHandler3 handler;
    ASSERT_TRUE(m_logic->PeekGUIManager()->LoadWnd(0, u"wnd_mode.wnd", &handler));
    CGUICheckBox3* boxes[3] = {};
    const char16_t* const names[3] = {u"wnd_mode\\chkbox_casual", u"wnd_mode\\chkbox_advanced",
                                      u"wnd_mode\\chkbox_hard"};
    for (int i = 0; i < 3; ++i) {
        boxes[i] = dynamic_cast<CGUICheckBox3*>(Peek(names[i]));
        ASSERT_NE(boxes[i], nullptr);
    }
    for (int pick : {0, 2, 1, 0}) {
        boxes[pick]->SetChecked(true);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[i]->IsChecked(), i == pick) << pick << " " << i;
    }
    // A press on the checked box keeps it checked.
    CGRect rect{};
    ASSERT_TRUE(boxes[0]->GetRect(rect));
    boxes[0]->OnMouseLBtnDown((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f, MK_LBUTTON);
    EXPECT_TRUE(boxes[0]->IsChecked());
    handler.CloseWnd();
}

// The movie screen fades in from black while clicks do not count (the game host's modal fade). Its
// skip button stays clear on every frame drawn meanwhile and comes in whole right after, lighting
// up under the pointer and taking a click; neither sends it away again. Each frame as the game's loop
// takes it: the GUI, then the fade, by small, usual and coarse steps.
TEST_F(CSampleWindowsTest, TheMovieSkipComesInWhenTheFadeInEndsAndStays) {
    StartOnSample();
    CGUIManager3* manager = m_logic->PeekGUIManager();
    class CCommands : public CGUIWndHandler3 {
    public:
        int32_t OnGUIMessage(const CGUIMessageRecord& message) override {
            if (message.m_nMsgID == c_nGUIMsg3_Command)
                commands.push_back(Utf16ToUtf8(message.m_strCtrlID.GetText()));
            return 1;
        }
        std::vector<std::string> commands;
    };
    for (float step : {0.001f, 1.0f / 60.0f, 0.05f}) {
        SCOPED_TRACE(step);
        CCommands handler;
        ASSERT_TRUE(manager->LoadWnd(0, u"wnd_movie.wnd", &handler));
        CGUIControl3* skip = Peek(u"wnd_movie\\c_left\\btn_x");
        ASSERT_NE(skip, nullptr);
        auto fade = TRefPtr<CGERFadePostEffect>::Adopt(new CGERFadePostEffect());
        fade->StartFade(true);
        auto frame = [&] {
            manager->Update(step);
            fade->Update(step);
        };
        auto frames = [&](float seconds) {
            for (float t = 0.0f; t < seconds; t += step)
                frame();
        };
        float shownWhileFading = 0.0f;
        for (float t = 0.0f; t < 5.0f; t += step) {
            frame();
            if (fade->GetState() == EGPES_Done) break;
            shownWhileFading = std::max(shownWhileFading, skip->GetWorldAlpha());
        }
        ASSERT_EQ(fade->GetState(), EGPES_Done);
        EXPECT_EQ(shownWhileFading, 0.0f);
        frames(0.25f);
        EXPECT_EQ(skip->GetWorldAlpha(), 1.0f);

        CGRect rect{};
        ASSERT_TRUE(skip->GetRect(rect));
        CGVec2 centre{(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};
        CGMatrix world;
        skip->PeekParent()->GetWorldTransform(world);
        centre.TransformCoord(world);
        manager->OnMouseMove(centre, 0);
        EXPECT_NE(skip->GetStateFlags() & GUI_STATE_MOUSE_OVER, 0) << "no hover";
        manager->OnMouseLBtnDown(centre, MK_LBUTTON);
        manager->OnMouseLBtnUp(centre, 0);
        frames(2.0f);
        EXPECT_EQ(handler.commands, std::vector<std::string>{"btn_x"});
        EXPECT_EQ(skip->GetWorldAlpha(), 1.0f);
        handler.CloseWnd();
    }
}

} // namespace
