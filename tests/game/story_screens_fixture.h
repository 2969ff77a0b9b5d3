// What the story screens' suites share: a stand-in movie control and interactive map, the screens
// with the movie, the maps and the pause scripted by the test, a level for the maps, and the host
// fixture with the window files of those screens, a press on a menu button and a plain window file.
#pragma once

#include "engine/events/event_kinds.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_movie_ctrl.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/scene/logic_vm.h"
#include "game/profiles/user_profile.h"
#include "game/screens/game_screens.h"
#include "game/screens/gui_wnd_advanced_mode.h"
#include "game/screens/gui_wnd_full_screens.h"
#include "game/screens/gui_wnd_game_border.h"
#include "game/screens/gui_wnd_main.h"
#include "game/screens/gui_wnd_map.h"
#include "game/screens/gui_wnd_movie.h"
#include "game/screens/gui_wnd_story_book.h"
#include "game/screens/gui_wnd_strategy_guide.h"
#include "game/screens/screen_lookup.h"
#include "platform/win/shell.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/game/window_builder.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/game/main_logic_fixture.h"
#include "tests/game/scripted_screen.h"
#include "tests/game/window_steps.h"
#include "tools/sampledata/level_builder.h"

#include <filesystem>
#include <functional>

namespace storytest {

using DI20::c_nGUIMsg3_Command;
using DI20::c_nGUIMsg3_KeyEsc;
using DI20::c_nGUIMsg3_MovieCtrlPlayEnd;
using DI20::CGUIControl3;
using gametest::CMainLogicTest;
using gametest::CWindowBuilder;
using gametest::CWindowSteps;
using screentest::AddControl;
using screentest::CScriptedScreen;

// A movie control that loads what the test allows and ends when told.
class CStandInMovie : public CGUIControl3, public DI20::IGUIMovieCtrl {
public:
    int32_t GetClassID() override { return 0x7FE; }
    bool PlayMovieFile(const char16_t* name) override {
        played.push_back(DI20::Utf16ToUtf8(name));
        return loads;
    }
    void ResetMovieViewportSize() override { ++resets; }
    bool SkipMovieChunk() override {
        if (--chunks <= 0) End();
        return true;
    }
    bool NextMovieMarker() override { return --chunks > 0; }
    void End() { PostMessage(GetID().GetBuffer(), c_nGUIMsg3_MovieCtrlPlayEnd, 0, nullptr, 0); }

    std::vector<std::string> played;
    bool loads = true;
    int resets = 0;
    int chunks = 3;
};

// An interactive map with a scripted current place that records its refreshes.
class CStandInMap : public DI20::CGUIInteractiveMap3 {
public:
    bool UpdateFromLevel(DI20::CGLevel* level, char16_t separator, bool markObjectives, bool) override {
        refreshes.push_back({level, separator, markObjectives});
        return level != nullptr;
    }
    int32_t GetCurrentPlace() override { return current; }
    struct Refresh {
        DI20::CGLevel* level;
        char16_t separator;
        bool objectives;
    };
    std::vector<Refresh> refreshes;
    int32_t current = -1;

    // A stand-in of that id, one reference for the caller.
    static DI20::TRefPtr<CStandInMap> Make(const char16_t* id) {
        auto map = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
        map->SetID(id);
        return map;
    }
};

// The screens with the movie, the maps and the pause scripted by the test when the host or the
// border opens them.
class CStoryScreens : public CGameScreens {
public:
    using CGameScreens::ShowMap;
    int32_t ShowMovie(const char16_t* fileName) override {
        CScriptedScreen<CGUIWndMovie> screen(*PeekHost());
        auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
        movie->SetID(u"movie_2");
        screen.standIns.push_back({u"wnd_movie", movie.Get()});
        screen.steps = {[&](auto&) {
            if (onMovie) onMovie(*movie);
            movie->End();
        }};
        return screen.Show(PeekManager(), fileName);
    }
    int32_t ShowMap(bool bonusChapter) override {
        maps.push_back(bonusChapter);
        const auto step = [this](auto& s) {
            if (onMap) onMap();
            s.Key(c_nGUIMsg3_KeyEsc);
        };
        CScriptedScreen<CGUIWndMap> main(*PeekHost());
        CScriptedScreen<CGUIWndMapWZ> bonus(*PeekHost());
        main.steps = {step};
        bonus.steps = {step};
        return bonusChapter ? bonus.Show(PeekManager()) : main.Show(PeekManager());
    }
    int32_t ShowPause() override {
        ++pauses;
        return 0;
    }
    std::function<void(CStandInMovie&)> onMovie;
    std::function<void()> onMap;
    std::vector<bool> maps;
    int pauses = 0;
};

// A level for the maps (frame paths begin with the root's name): the inventory frame "root" (with
// "uservar_MapOpened") holding "scene1" (active) and "court" with "hall".
inline std::vector<uint8_t> MapLevelBytes() {
    auto root = gametest::NewFrame(u"root", DI20::EGFrameFlags_Discovered);
    root->m_nFrameType = DI20::EGFrameType_Inventory;
    sampledata::AddVar(*root, u"uservar_MapOpened", false);
    auto scene = gametest::NewFrame(u"scene1", 0x18);
    auto court = gametest::NewFrame(u"court", 0x18);
    auto hall = gametest::NewFrame(u"hall", 0x18);
    court->AddChildFrame(hall.Get());
    root->AddChildFrame(scene.Get());
    root->AddChildFrame(court.Get());
    auto templates = gametest::NewFrame(u"Templates", 0);
    return gametest::WrittenLevel(*root, *templates, scene.Get());
}

class CStoryScreensTest : public CMainLogicTest {
protected:
    // The started host with a player (without one its menu state would ask for one and quit).
    CMainLogic& Start() {
        CMainLogic& logic = RunWithScreens(&m_real);
        // Past the logos into the menu state. Their last fade leaves the picture dark until the
        // menu fades in, which needs the menu's window; without it the fade is over here.
        logic.SetGameState(GS_MainMenu);
        logic.SetFadeActive(false);
        UseProfile(0);
        return logic;
    }
    void TearDown() override {
        plat::SetUrlOpenerForTests(nullptr, nullptr);
        m_real.CloseMainMenu();
        m_real.CloseBorder();
        CMainLogicTest::TearDown();
    }
    std::string Data() const { return m_temp.Abs("prog/Common/data"); }
    DI20::CGUIManager3* Manager() const { return m_logic->PeekGUIManager(); }

    // With realControl the window file holds the movie control "movie_2" itself.
    void WriteMovieWindow(bool realControl = false) {
        CWindowBuilder movie(u"wnd_movie");
        if (realControl)
            movie.Control<DI20::CGUIMovie3>(u"movie_2")->SetArea(DI20::CGRect{0, 0, 1366, 768, 0});
        movie.Button(u"btn_next", movie.Container(u"c_right"));
        movie.Button(u"btn_x", movie.Container(u"c_left"));
        movie.Button(u"movie_scr");
        ASSERT_TRUE(movie.SaveTo(Data(), "wnd_movie.wnd"));
    }
    // The links handed to the browser, recorded instead of opened until the test ends.
    std::vector<std::string>& RecordLinks() {
        plat::SetUrlOpenerForTests(
            [](const char* url, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(url);
                return true;
            },
            &m_opened);
        return m_opened;
    }
    void WriteModeWindow() {
        CWindowBuilder mode(u"wnd_mode");
        for (const char16_t* id : {u"chkbox_casual", u"chkbox_advanced", u"chkbox_hard"})
            AddControl(mode.Wnd(), new DI20::CGUICheckBox3, id);
        mode.Button(u"btn_ok");
        mode.Button(u"btn_cancel");
        ASSERT_TRUE(mode.SaveTo(Data(), "wnd_mode.wnd"));
    }
    // "MoreGamesURL.txt" as shipped: UTF-16LE with its byte-order mark.
    void WriteLinkFile(const std::string& text) {
        std::vector<uint8_t> link = {0xFF, 0xFE};
        const std::vector<uint8_t> body = gametest::Utf16Bytes(text);
        link.insert(link.end(), body.begin(), body.end());
        Write("prog/MoreGamesURL.txt", link);
    }
    // fill, when given, adds controls to each map's container (by its name) before the save.
    void
    WriteMapWindows(const std::function<void(const char16_t* container, CGUIControl3& into)>& fill = {}) {
        CWindowBuilder map(u"wnd_map");
        map.Text(u"stext_objectives");
        map.Container(u"static_objectives");
        auto* sheets = AddControl(map.Wnd(), new DI20::CGUITabControl3, u"tabctrl_sheets");
        for (const char16_t* sheet : {u"container_paris", u"container_aldmere"}) {
            auto* container = map.Container(sheet, sheets);
            container->ModifyGUIFlags(0, DI20::GUI_FLAG_GROUP);
            if (fill) fill(sheet, *container);
        }
        for (const char16_t* id : {u"btn_close", u"btn_left_close", u"btn_right_close"})
            map.Button(id);
        ASSERT_TRUE(map.SaveTo(Data(), "wnd_map.wnd"));
        CWindowBuilder bonus(u"wnd_map_wz");
        bonus.Text(u"stext_objectives");
        bonus.Container(u"static_objectives");
        DI20::CGUIContainer3* al = bonus.Container(u"container_al");
        if (fill) fill(u"container_al", *al);
        bonus.Button(u"btn_close");
        ASSERT_TRUE(bonus.SaveTo(Data(), "wnd_map_wz.wnd"));
    }
    CMainLogic& InMapLevel(int32_t difficulty) {
        Write("prog/Common/data/Level_Main.dat", MapLevelBytes());
        CMainLogic& logic = Start();
        m_logic->PeekProfile()->m_nDifficulty = difficulty;
        EXPECT_TRUE(LoadLevelFile(u"Level_Main.dat"));
        return logic;
    }
    std::string ActivePath() {
        DI20::CGLevelFrame* frame = m_logic->PeekLevel()->PeekActiveFrame();
        return frame != nullptr ? DI20::Utf16ToUtf8(frame->m_strName.GetText()) : "";
    }
    bool MapOpened() {
        DI20::CGBasicLogicVariable* v =
            m_logic->PeekLevel()->PeekRootFrame()->FindLogicVariable(u"uservar_MapOpened");
        const bool value = v != nullptr && v->GetValue();
        if (v != nullptr) v->Release();
        return value;
    }

    CStoryScreens m_real;
    std::vector<std::string> m_opened;
};

// The menu's buttons as its window passes their clicks on.
inline void PressMenu(CGameScreens& screens, const char16_t* id) {
    DI20::CGUIMessageRecord message;
    message.m_nMsgID = c_nGUIMsg3_Command;
    message.m_strCtrlID.Assign(id);
    EXPECT_EQ(screens.PeekMainMenu()->OnGUIMessage(message), 1) << DI20::Utf16ToUtf8(id);
}

// A window file with the given buttons and nothing more.
inline void WritePlainWindow(const std::string& folder, const char* id,
                             std::initializer_list<const char16_t*> buttons) {
    CWindowBuilder wnd(DI20::Utf8ToUtf16(id).c_str());
    for (const char16_t* button : buttons)
        wnd.Button(button);
    ASSERT_TRUE(wnd.SaveTo(folder, (std::string(id) + ".wnd").c_str()));
}

} // namespace storytest
