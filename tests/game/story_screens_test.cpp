// The movie, map, difficulty and plain full-screen screens on the real host, GUI manager and null
// device, with window files built in code and written by the GUI's own writer. The movie control and
// the interactive maps are either stand-ins added to the loaded windows or the real controls, added
// to the loaded windows or held by the window files themselves.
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
#include "game/game_screens.h"
#include "game/gui_wnd_advanced_mode.h"
#include "game/gui_wnd_full_screens.h"
#include "game/gui_wnd_map.h"
#include "game/gui_wnd_movie.h"
#include "game/gui_wnd_story_book.h"
#include "game/gui_wnd_strategy_guide.h"
#include "game/screen_lookup.h"
#include "game/user_profile.h"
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

using DI20::c_nGUIMsg3_Command;
using DI20::c_nGUIMsg3_KeyEsc;
using DI20::c_nGUIMsg3_MovieCtrlPlayEnd;
using DI20::CGUIControl3;
using gametest::CMainLogicTest;
using gametest::CWindowBuilder;
using screentest::AddControl;
using screentest::CScriptedScreen;

namespace {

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
};

// The screens with the movie, the maps and the pause scripted by the test when the host or the
// border opens them.
class CStoryScreens : public CGameScreens {
public:
    using CGameScreens::ShowMap;
    int32_t ShowMovie(const char16_t* fileName) override {
        CScriptedScreen<CGUIWndMovie> screen;
        auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
        movie->SetID(u"movie_2");
        screen.standIns.push_back({u"wnd_movie", movie.Get()});
        screen.steps = {[&](auto&) {
            if (onMovie) onMovie(*movie);
            movie->End();
        }};
        return screen.Show(g_pMainLogic->PeekGUIManager(), fileName);
    }
    int32_t ShowMap(bool bonusChapter) override {
        maps.push_back(bonusChapter);
        const auto step = [this](auto& s) {
            if (onMap) onMap();
            s.Key(c_nGUIMsg3_KeyEsc);
        };
        CScriptedScreen<CGUIWndMap> main;
        CScriptedScreen<CGUIWndMapWZ> bonus;
        main.steps = {step};
        bonus.steps = {step};
        return bonusChapter ? bonus.Show(g_pMainLogic->PeekGUIManager())
                            : main.Show(g_pMainLogic->PeekGUIManager());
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
std::vector<uint8_t> MapLevelBytes() {
    auto level = DI20::TRefPtr<DI20::CGLevel>::Adopt(new DI20::CGLevel());
    auto root = gametest::NewFrame(u"root", DI20::EGFrameFlags_Discovered);
    root->m_nFrameType = DI20::EGFrameType_Inventory;
    auto* opened = DI20::CreateLogicVariable(0);
    opened->SetName(u"uservar_MapOpened");
    root->AddLogicVariable(opened);
    opened->Release();
    auto scene = gametest::NewFrame(u"scene1", 0x18);
    auto court = gametest::NewFrame(u"court", 0x18);
    auto hall = gametest::NewFrame(u"hall", 0x18);
    court->AddChildFrame(hall.Get());
    root->AddChildFrame(scene.Get());
    root->AddChildFrame(court.Get());
    auto templates = gametest::NewFrame(u"Templates", 0);
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->SetActiveFrameObject(scene.Get());
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(level->WriteLevelDataToFile(file, nullptr, nullptr));
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
    level->CleanUp();
    return bytes;
}

class CStoryScreensTest : public CMainLogicTest {
protected:
    // The started host with a player (without one its menu state would ask for one and quit).
    CMainLogic& Start() {
        CMainLogic& logic = Make();
        logic.SetScreens(&m_real);
        Run();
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

} // namespace

// ---- Movie ---------------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, FirstMovieEarnsItsAchievementOnlyWhenWatchedToTheEnd) {
    WriteMovieWindow();
    Start();
    using Act = std::function<void(CScriptedScreen<CGUIWndMovie>&, CStandInMovie&)>;
    const Act end = [](auto&, CStandInMovie& movie) { movie.End(); };
    const struct {
        const char16_t* file;
        Act act;
        bool queued;
    } cases[] = {
        {u"M0.VS", end, true},
        // Esc skips a chunk each; the last one ends the movie through the control.
        {u"m0.vs",
         [](auto& s, CStandInMovie&) {
             for (int i = 0; i < 3; ++i)
                 s.Key(c_nGUIMsg3_KeyEsc);
         },
         false},
        {u"m0.vs", [](auto& s, CStandInMovie&) { s.Command(u"btn_x"); }, false},
        {u"m0.vs",
         [](auto& s, CStandInMovie& movie) {
             s.Command(u"movie_scr");
             movie.End();
         },
         false},
        {u"m1.vs", end, false},
    };
    for (const auto& c : cases) {
        const std::string name = DI20::Utf16ToUtf8(c.file);
        CUserProfile& profile = UseProfile(0);
        CScriptedScreen<CGUIWndMovie> screen;
        auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
        movie->SetID(u"movie_2");
        screen.standIns.push_back({u"wnd_movie", movie.Get()});
        std::vector<bool> shown;
        screen.steps = {[&](auto& s) {
            for (const char16_t* path : {u"wnd_movie\\c_right\\btn_next", u"wnd_movie\\c_left\\btn_x"})
                shown.push_back(PeekControlPath(s.PeekControl(), path)->GetGUIFlags() &
                                DI20::GUI_FLAG_VISIBLE);
            c.act(s, *movie);
        }};
        EXPECT_EQ(screen.Show(Manager(), c.file), 0);
        EXPECT_EQ(shown, (std::vector<bool>{false, true})) << name;
        EXPECT_EQ(movie->played, std::vector<std::string>{name});
        EXPECT_EQ(movie->resets, 1);
        EXPECT_EQ(Manager()->GetWndCount(), 0) << name;
        ASSERT_EQ(profile.m_arrAchievementQueue.size(), c.queued ? 1u : 0u) << name;
        if (c.queued) {
            EXPECT_EQ(profile.m_arrAchievementQueue[0].m_dwMask, 0x800u);
            EXPECT_FLOAT_EQ(profile.m_arrAchievementQueue[0].m_fDelay, 2.0f);
        }
    }
}

TEST_F(CStoryScreensTest, MovieThatDoesNotLoadReturnsAtOnce) {
    WriteMovieWindow();
    Start();
    CScriptedScreen<CGUIWndMovie> screen;
    auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
    movie->SetID(u"movie_2");
    movie->loads = false;
    screen.standIns.push_back({u"wnd_movie", movie.Get()});
    bool looped = false;
    screen.steps = {[&](auto&) { looped = true; }};
    EXPECT_EQ(screen.Show(Manager(), u"m0.vs"), 0);
    EXPECT_FALSE(looped);
    EXPECT_EQ(movie->resets, 0);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    // The real control without the movie file: the screen returns at once as well.
    {
        CScriptedScreen<CGUIWndMovie> real;
        auto control = DI20::TRefPtr<DI20::CGUIMovie3>::Adopt(new DI20::CGUIMovie3);
        control->SetID(u"movie_2");
        real.standIns.push_back({u"wnd_movie", control.Get()});
        real.steps = {[&](auto&) { looped = true; }};
        EXPECT_EQ(real.Show(Manager(), u"m0.vs"), 0);
        EXPECT_FALSE(looped);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
    // Without the window file nothing shows.
    ASSERT_TRUE(std::filesystem::remove(m_temp.Abs("prog/Common/data/wnd_movie.wnd")));
    EXPECT_EQ(m_real.ShowMovie(u"m0.vs"), 0);
}

// The movie control of the window file plays a movie of two chunks of 2 s each (a marker at 1.5 s in
// the first); the time runs through the loop passes of the fade and the modal loop.
TEST_F(CStoryScreensTest, TheRealMovieControlEndsSkipsAndMovesToMarkers) {
    WriteMovieWindow(true);
    for (const char* file : {"m0.vs", "m1.vs"})
        Write(std::string("prog/Common/data/") + file, gametest::TwoChunkMovieBytes(1.0f, {1.5f}));
    Start();
    using Screen = CScriptedScreen<CGUIWndMovie>;
    enum EAct {
        kWatch,
        kEsc,
        kClick
    };
    struct SAt {
        int32_t chunk;
        float time;
    };
    const struct {
        const char16_t* file;
        std::vector<EAct> acts;
        bool queued;
        // Where the movie stood when each step ran (a time below 0: anywhere before the marker, as
        // the movie plays while the screen fades in); a step that never ran is missing.
        std::vector<SAt> seen;
    } cases[] = {
        {u"m0.vs", {}, true, {}},
        {u"m1.vs", {}, false, {}},
        // The second Esc is on the last chunk: its end message closes the screen at once.
        {u"m0.vs", {kEsc, kEsc, kWatch}, false, {{0, -1.0f}, {1, 0.0f}}},
        // A click on the movie goes to the marker, then to the next chunk, which plays to its end.
        {u"m0.vs", {kClick, kClick, kWatch}, false, {{0, -1.0f}, {0, 1.5f}, {1, 0.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DI20::Utf16ToUtf8(c.file) + " with " + std::to_string(c.acts.size()) + " steps");
        CUserProfile& profile = UseProfile(0);
        Screen screen;
        std::vector<SAt> seen;
        for (EAct act : c.acts) {
            screen.steps.push_back([&, act](Screen& s) {
                auto* control =
                    dynamic_cast<DI20::CGUIMovie3*>(PeekControlPath(s.PeekControl(), u"wnd_movie\\movie_2"));
                ASSERT_NE(control, nullptr);
                DI20::CGMovie* movie = control->PeekMovie();
                ASSERT_NE(movie, nullptr);
                const int32_t chunk = movie->GetCurrentChunk();
                seen.push_back({chunk, movie->PeekChunk(chunk)->GetTime()});
                // Both as the window passes them on: the key, and the movie area's Command.
                auto* wnd = static_cast<DI20::CGUIWnd3*>(s.PeekControl());
                if (act == kEsc) gametest::CWindowSteps::Esc(*wnd);
                if (act == kClick) gametest::CWindowSteps::Command(*wnd, u"movie_scr");
            });
        }
        EXPECT_EQ(screen.Show(Manager(), c.file), 0);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        ASSERT_EQ(seen.size(), c.seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].chunk, c.seen[i].chunk) << i;
            // Each step runs one loop pass after the one before it.
            if (c.seen[i].time < 0.0f)
                EXPECT_LT(seen[i].time, 1.5f) << i;
            else
                EXPECT_NEAR(seen[i].time, c.seen[i].time, 0.25f) << i;
        }
        ASSERT_EQ(profile.m_arrAchievementQueue.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(profile.m_arrAchievementQueue[0].m_dwMask, 0x800u);
            EXPECT_FLOAT_EQ(profile.m_arrAchievementQueue[0].m_fDelay, 2.0f);
        }
    }
}

// ---- Maps ----------------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, MainMapOpensOnTheSheetOfTheCurrentPlace) {
    WriteMapWindows();
    InMapLevel(0);
    const struct {
        int32_t paris, aldmere;
        const char* sheet;
    } cases[] = {
        {-1, -1, ""}, {0, -1, "container_paris"}, {-1, 2, "container_aldmere"}, {1, 0, "container_aldmere"}};
    for (const auto& c : cases) {
        m_logic->PeekLevel()->SetRootLogicVariable(u"uservar_MapOpened", false);
        CScriptedScreen<CGUIWndMap> screen;
        auto paris = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
        auto aldmere = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
        paris->SetID(u"imap_paris");
        aldmere->SetID(u"imap_aldmere");
        paris->current = c.paris;
        aldmere->current = c.aldmere;
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()},
                           {u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        std::string sheet = "(none)";
        int32_t flags = 0;
        screen.steps = {[&](auto& s) {
            auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(
                PeekControlPath(s.PeekControl(), u"wnd_map\\tabctrl_sheets"));
            if (tabs != nullptr) sheet = DI20::Utf16ToUtf8(tabs->m_strActiveSheetName.GetText());
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            // Esc twice: the second meets the running hide.
            s.Key(c_nGUIMsg3_KeyEsc);
            EXPECT_TRUE(s.m_blClosing);
            s.Key(c_nGUIMsg3_KeyEsc);
        }};
        screen.Show(Manager());
        EXPECT_EQ(sheet, c.sheet) << c.paris << " " << c.aldmere;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000017u));
        for (CStandInMap* map : {paris.Get(), aldmere.Get()}) {
            ASSERT_EQ(map->refreshes.size(), 1u);
            EXPECT_EQ(map->refreshes[0].level, m_logic->PeekLevel());
            EXPECT_EQ(map->refreshes[0].separator, u'*');
            EXPECT_TRUE(map->refreshes[0].objectives);
        }
        EXPECT_TRUE(MapOpened());
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        EXPECT_EQ(ActivePath(), "scene1");
    }
}

TEST_F(CStoryScreensTest, HardModeHidesTheObjectivesAndRefreshesWithout) {
    WriteMapWindows();
    InMapLevel(2);
    CScriptedScreen<CGUIWndMap> screen;
    auto paris = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
    paris->SetID(u"imap_paris");
    screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()}};
    std::vector<bool> shown;
    screen.steps = {[&](auto& s) {
        for (const char16_t* id : {u"stext_objectives", u"static_objectives", u"btn_close"})
            shown.push_back(s.PeekControl()->IsChildVisible(id));
        s.Command(u"btn_left_close");
    }};
    screen.Show(Manager());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(paris->refreshes.size(), 1u);
    EXPECT_FALSE(paris->refreshes[0].objectives);
}

TEST_F(CStoryScreensTest, AClickOnAPlaceTravelsThereWhileTheMapCloses) {
    WriteMapWindows();
    InMapLevel(0);
    // Main map: '*' between the frame names; an empty user command or an unknown frame stays.
    {
        CScriptedScreen<CGUIWndMap> screen;
        auto aldmere = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
        aldmere->SetID(u"imap_aldmere");
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        screen.steps = {[&](auto& s) {
                            s.Command(u"imap_aldmere", u"");
                            EXPECT_FALSE(s.m_blClosing);
                        },
                        [&](auto& s) { s.Command(u"imap_aldmere", u"root*court*hall"); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        EXPECT_TRUE(m_logic->GoToFrame(u"root\\scene1"));
    }
    // Bonus map: '#'; a '*' is no separator there and names no frame.
    for (const auto& [place, active] :
         {std::pair{u"root*court*hall", "scene1"}, {u"root#court#hall", "hall"}}) {
        CScriptedScreen<CGUIWndMapWZ> screen;
        auto map = DI20::TRefPtr<CStandInMap>::Adopt(new CStandInMap);
        map->SetID(u"imap_al");
        map->current = 0;
        screen.standIns = {{u"wnd_map_wz\\container_al", map.Get()}};
        screen.steps = {[&, place = place](auto& s) { s.Command(u"imap_al", place); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), active);
        ASSERT_EQ(map->refreshes.size(), 1u);
        EXPECT_EQ(map->refreshes[0].separator, u'#');
    }
    // The host's entry picks the map of the chapter the profile plays; without windows nothing shows.
    std::filesystem::remove(m_temp.Abs("prog/Common/data/wnd_map_wz.wnd"));
    m_logic->PeekProfile()->m_blBonusChapter = true;
    EXPECT_EQ(m_real.ShowMap(), 0);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}
// ---- Maps on the real interactive maps ------------------------------------------------------------

namespace {

// A real interactive map with one rectangle per place, named by its frame path.
DI20::TRefPtr<DI20::CGUIInteractiveMap3>
RealMap(DI20::CGERenderer* renderer, const char16_t* id,
        std::vector<std::pair<const char16_t*, DI20::CGRect>> places) {
    auto map = DI20::TRefPtr<DI20::CGUIInteractiveMap3>::Adopt(new DI20::CGUIInteractiveMap3);
    map->SetID(id);
    for (const auto& [name, r] : places) {
        auto data = DI20::TRefPtr<DI20::CGExpSimpleGeometry>::Adopt(new DI20::CGExpSimpleGeometry);
        DI20::TVFG* faces = sampledata::QuadFaces(r.left, r.top, r.right, r.bottom, 0.0f);
        data->SetFaces(faces);
        faces->Release();
        auto geometry = DI20::TRefPtr<DI20::CGExpSimpleGeometryR>::Adopt(
            DI20::CreateRenderGeometry(data.Get(), renderer, false));
        EXPECT_NE(geometry.Get(), nullptr);
        if (geometry.Get() == nullptr) continue;
        geometry->SetName(name);
        map->AddLocation(geometry.Get());
    }
    return map;
}

// A press and release over a parent-space point, as the manager hands them to the map.
void ClickMap(DI20::CGUIInteractiveMap3& map, float x, float y) {
    map.OnMouseMove(x, y, 0);
    map.OnMouseLBtnDown(x, y, 0);
    map.OnMouseLBtnUp(x, y, 0);
}

} // namespace

TEST_F(CStoryScreensTest, RealMapsPickTheSheetOfTheCurrentPlace) {
    WriteMapWindows();
    InMapLevel(0);
    const DI20::CGRect a{0, 0, 100, 100, 0}, b{200, 0, 300, 100, 0};
    using Places = std::vector<std::pair<const char16_t*, DI20::CGRect>>;
    const struct {
        Places paris, aldmere;
        const char* sheet;
    } cases[] = {
        {{{u"root*court", a}}, {{u"root*scene1", b}}, "container_aldmere"},
        {{{u"root*scene1", a}}, {{u"root*court", a}, {u"root*scene1", b}}, "container_aldmere"},
        {{{u"root*scene1", a}}, {{u"root*court*hall", b}}, "container_paris"},
        {{{u"root*court", a}}, {{u"root*court*hall", b}}, ""},
    };
    for (const auto& c : cases) {
        CScriptedScreen<CGUIWndMap> screen;
        auto paris = RealMap(Manager()->PeekRenderer(), u"imap_paris", c.paris);
        auto aldmere = RealMap(Manager()->PeekRenderer(), u"imap_aldmere", c.aldmere);
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()},
                           {u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        std::string sheet = "(none)";
        screen.steps = {[&](auto& s) {
            auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(
                PeekControlPath(s.PeekControl(), u"wnd_map\\tabctrl_sheets"));
            if (tabs != nullptr) sheet = DI20::Utf16ToUtf8(tabs->m_strActiveSheetName.GetText());
            s.Key(c_nGUIMsg3_KeyEsc);
        }};
        screen.Show(Manager());
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

TEST_F(CStoryScreensTest, AClickOnARealMapTravelsToThePlace) {
    WriteMapWindows();
    InMapLevel(0);
    auto hall =
        DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(u"root\\court\\hall"));
    ASSERT_NE(hall.Get(), nullptr);
    hall->m_nFlags |= DI20::EGFrameFlags_Discovered;
    const DI20::CGRect here{0, 0, 100, 100, 0}, there{200, 0, 300, 100, 0};
    // Main map: '*' between the frame names.
    {
        CScriptedScreen<CGUIWndMap> screen;
        auto aldmere = RealMap(Manager()->PeekRenderer(), u"imap_aldmere",
                               {{u"root*scene1", here}, {u"root*court*hall", there}});
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        screen.steps = {[&](auto&) { ClickMap(*aldmere, 250, 50); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        EXPECT_TRUE(m_logic->GoToFrame(u"root\\scene1"));
    }
    // Bonus map: '#'.
    {
        CScriptedScreen<CGUIWndMapWZ> screen;
        auto map = RealMap(Manager()->PeekRenderer(), u"imap_al",
                           {{u"root#scene1", here}, {u"root#court#hall", there}});
        screen.standIns = {{u"wnd_map_wz\\container_al", map.Get()}};
        screen.steps = {[&](auto&) {
            EXPECT_EQ(map->GetCurrentPlace(), 0);
            ClickMap(*map, 250, 50);
        }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

// The window files hold the real maps, each with its places; the level's "court" is discovered and
// holds an objective below it ("hall"). Hard mode refreshes both screens' maps without objectives.
TEST_F(CStoryScreensTest, HardModeRefreshesBothRealMapsWithoutObjectives) {
    InMapLevel(0);
    for (const char16_t* path : {u"root\\court", u"root\\court\\hall"}) {
        auto frame = DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(path));
        ASSERT_NE(frame.Get(), nullptr);
        frame->m_nFlags |= DI20::EGFrameFlags_Discovered;
    }
    auto hall =
        DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(u"root\\court\\hall"));
    hall->m_nFlags |= DI20::EGFrameFlags_Objective;
    const DI20::CGRect a{0, 0, 100, 100, 0}, b{200, 0, 300, 100, 0};
    const struct {
        const char16_t* container;
        const char16_t* path;
        std::vector<std::pair<const char16_t*, DI20::CGRect>> places;
    } maps[] = {
        {u"container_paris", u"wnd_map\\tabctrl_sheets\\container_paris\\imap_paris", {{u"root*court", a}}},
        {u"container_aldmere",
         u"wnd_map\\tabctrl_sheets\\container_aldmere\\imap_aldmere",
         {{u"root*scene1", a}, {u"root*court*hall", b}}},
        {u"container_al", u"wnd_map_wz\\container_al\\imap_al", {{u"root#court", a}}},
    };
    WriteMapWindows([&](const char16_t* container, CGUIControl3& into) {
        for (const auto& m : maps) {
            if (std::u16string(m.container) != container) continue;
            const std::u16string path = m.path;
            auto map =
                RealMap(Manager()->PeekRenderer(), path.substr(path.rfind(u'\\') + 1).c_str(), m.places);
            into.AddChild(map.Get());
        }
    });
    for (int32_t difficulty : {0, 2}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        m_logic->PeekProfile()->m_nDifficulty = difficulty;
        // Each place's state as its map holds it while the screen shows.
        std::vector<int32_t> states;
        const auto read = [&](auto& s) {
            for (const auto& m : maps) {
                auto* map =
                    dynamic_cast<DI20::CGUIInteractiveMap3*>(PeekControlPath(s.PeekControl(), m.path));
                if (map == nullptr) continue;
                for (int32_t i = 0; i < map->GetLocationCount(); ++i)
                    states.push_back(map->GetLocationState(i));
            }
            s.Key(c_nGUIMsg3_KeyEsc);
        };
        CScriptedScreen<CGUIWndMap> main;
        CScriptedScreen<CGUIWndMapWZ> bonus;
        main.steps = {read};
        bonus.steps = {read};
        main.Show(Manager());
        bonus.Show(Manager());
        const int32_t court =
            DI20::GUI_LOCATION_DISCOVERED | (difficulty == 2 ? 0 : DI20::GUI_LOCATION_OBJECTIVE);
        // Paris: court; Aldmere: scene1 (the active frame, discovered and without objective), hall;
        // the bonus map: court.
        EXPECT_EQ(states, (std::vector<int32_t>{court, DI20::GUI_LOCATION_DISCOVERED, court, court}));
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

// ---- Difficulty ----------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, DifficultyChoiceIsTheLastCheckedBox) {
    WriteModeWindow();
    Start();
    using Screen = CScriptedScreen<CGUIWndAdvancedMode>;
    auto check = [](Screen& s, const char16_t* id) {
        CGUIControl3* child = s.PeekControl()->FindChild(id);
        if (child != nullptr) child->Release(); // the window keeps it
        auto* box = dynamic_cast<DI20::CGUICheckBox3*>(child);
        ASSERT_NE(box, nullptr) << DI20::Utf16ToUtf8(id);
        box->SetChecked(true);
    };
    const struct {
        const char* name;
        std::function<void(Screen&)> act;
        int32_t result, choice;
    } cases[] = {
        {"esc", [](Screen& s) { s.Key(c_nGUIMsg3_KeyEsc); }, CGUIWndAdvancedMode::kOpen, 0},
        {"cancel", [](Screen& s) { s.Command(u"btn_cancel"); }, CGUIWndAdvancedMode::kCancel, 0},
        {"casual", [](Screen& s) { s.Command(u"btn_ok"); }, CGUIWndAdvancedMode::kOK, 0},
        {"advanced",
         [&](Screen& s) {
             check(s, u"chkbox_advanced");
             s.Command(u"btn_ok");
         },
         CGUIWndAdvancedMode::kOK, 1},
        {"hard",
         [&](Screen& s) {
             check(s, u"chkbox_hard");
             check(s, u"chkbox_advanced");
             s.Command(u"btn_ok");
             s.Command(u"btn_cancel");
         },
         CGUIWndAdvancedMode::kOK, 2},
    };
    for (const auto& c : cases) {
        Screen screen;
        bool casual = false;
        int32_t flags = 0;
        screen.steps = {[&](Screen& s) {
            auto* box = dynamic_cast<DI20::CGUICheckBox3*>(s.PeekControl()->FindChild(u"chkbox_casual"));
            casual = box != nullptr && box->IsChecked();
            if (box != nullptr) box->Release();
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            c.act(s);
        }};
        screen.Show(Manager());
        EXPECT_TRUE(casual) << c.name;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000007u)) << c.name;
        EXPECT_EQ(screen.m_nResult, c.result) << c.name;
        EXPECT_EQ(screen.m_nChoice, c.choice) << c.name;
    }
    // Without a player nothing is handled; Cancel then closes nothing.
    m_logic->SetCurrentProfile(nullptr);
    Screen screen;
    bool stayed = false;
    screen.steps = {[&](Screen& s) {
        s.Command(u"btn_ok");
        stayed = s.m_nResult == CGUIWndAdvancedMode::kOpen && s.GetModalCount() == 1;
        s.SetModalCounter(0);
    }};
    screen.Show(Manager());
    EXPECT_TRUE(stayed);
}

// ---- About, more games, end screen ---------------------------------------------------------------

TEST_F(CStoryScreensTest, PlainScreensAnswerTheirButtonsAndEsc) {
    for (const char* file : {"wnd_about", "wnd_moregames", "wnd_survey_screen"}) {
        CWindowBuilder wnd(DI20::Utf8ToUtf16(file).c_str());
        for (const char16_t* id : {u"btn_back", u"btn_play", u"btn_ok"})
            wnd.Button(id);
        ASSERT_TRUE(wnd.SaveTo(Data(), (std::string(file) + ".wnd").c_str()));
    }
    WriteLinkFile("https://example.org/games\r\n");
    std::vector<std::string>& opened = RecordLinks();
    Start();
    auto run = [&](auto& screen, std::function<void(decltype(screen)&)> act) {
        int32_t flags = 0;
        screen.steps = {[&](auto& s) {
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            act(s);
        }};
        screen.Show(Manager());
        EXPECT_EQ(flags, 0xB);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        return screen.m_nResult;
    };
    {
        CScriptedScreen<CGUIWndAbout> esc, back;
        EXPECT_EQ(run(esc, [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc), s.Command(u"btn_back"); }), kMsgBoxEsc);
        EXPECT_EQ(run(back, [](auto& s) { s.Command(u"btn_back"), s.Key(c_nGUIMsg3_KeyEsc); }), 1);
    }
    {
        CScriptedScreen<CGUIWndMoreGames> games;
        EXPECT_EQ(run(games, [](auto& s) { s.Command(u"btn_play"), s.Command(u"btn_back"); }), 0);
        EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/games"});
    }
    {
        CScriptedScreen<CGUIWndSurvey> esc, ok;
        EXPECT_EQ(run(esc, [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc); }), kMsgBoxEsc);
        EXPECT_EQ(run(ok, [](auto& s) { s.Command(u"btn_ok"); }), 1);
    }
}

// ---- Main menu, scenario and border reach the screens ----------------------------------------------

namespace {

using gametest::CWindowSteps;

// The menu's buttons as its window passes their clicks on.
void PressMenu(CGameScreens& screens, const char16_t* id) {
    DI20::CGUIMessageRecord message;
    message.m_nMsgID = c_nGUIMsg3_Command;
    message.m_strCtrlID.Assign(id);
    EXPECT_EQ(screens.MainMenu().OnGUIMessage(message), 1) << DI20::Utf16ToUtf8(id);
}

void WritePlainWindow(const std::string& folder, const char* id,
                      std::initializer_list<const char16_t*> buttons) {
    CWindowBuilder wnd(DI20::Utf8ToUtf16(id).c_str());
    for (const char16_t* button : buttons)
        wnd.Button(button);
    ASSERT_TRUE(wnd.SaveTo(folder, (std::string(id) + ".wnd").c_str()));
}

bool BoxChecked(DI20::CGUIWnd3& wnd, const char16_t* id, bool check) {
    CGUIControl3* child = wnd.FindChild(id);
    if (child != nullptr) child->Release(); // the window keeps it
    auto* box = dynamic_cast<DI20::CGUICheckBox3*>(child);
    if (box != nullptr && check) box->SetChecked(true);
    return box != nullptr && box->IsChecked();
}

} // namespace

TEST_F(CStoryScreensTest, PlayFromTheMenuAsksTheDifficultyScreen) {
    WriteModeWindow();
    CMainLogic& logic = Start();
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_play", u"btn_story", u"btn_about", u"btn_more_games"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    CUserProfile& profile = *logic.PeekProfile();
    profile.m_blDifficultyNotChosen = true;
    // Esc cancels: nothing is stored and nothing starts.
    {
        CWindowSteps steps;
        steps.Then(u"wnd_mode", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Esc(wnd); });
        PressMenu(m_real, u"btn_play");
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_TRUE(profile.m_blDifficultyNotChosen);
        EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
    }
    // Advanced and OK: stored, the flag cleared, the scenario state entered.
    bool casual = false;
    CWindowSteps steps;
    steps.Then(u"wnd_mode", [&](DI20::CGUIWnd3& wnd) {
        casual = BoxChecked(wnd, u"chkbox_casual", false);
        BoxChecked(wnd, u"chkbox_advanced", true);
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    PressMenu(m_real, u"btn_play");
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_TRUE(casual);
    EXPECT_EQ(profile.m_nDifficulty, 1);
    EXPECT_FALSE(profile.m_blDifficultyNotChosen);
    EXPECT_EQ(logic.GetGameState(), GS_ScenarioStep);
    EXPECT_TRUE(logic.IsScenarioStepDue());
}

TEST_F(CStoryScreensTest, AboutAndMoreGamesFromTheMenuOpenOnlyWebLinks) {
    WritePlainWindow(Data(), "wnd_about", {u"btn_back"});
    WritePlainWindow(Data(), "wnd_moregames", {u"btn_back", u"btn_play"});
    std::vector<std::string>& opened = RecordLinks();
    CMainLogic& logic = Start();
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_about", u"btn_more_games"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    {
        CWindowSteps steps;
        steps.Then(u"wnd_about", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Command(wnd, u"btn_back"); });
        PressMenu(m_real, u"btn_about");
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_EQ(Manager()->GetWndCount(), 1); // the menu, faded in again
        EXPECT_FALSE(logic.IsFadeActive());
    }
    const struct {
        const char* line;
        std::vector<std::string> opened;
    } cases[] = {
        {"http://example.org/more\r\nhttps://second.example", {"http://example.org/more"}},
        {"file:///etc/passwd", {}},
        {"calc.exe https://example.org", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        WriteLinkFile(c.line);
        CWindowSteps steps;
        steps.Then(u"wnd_moregames", [](DI20::CGUIWnd3& wnd) {
            CWindowSteps::Command(wnd, u"btn_play");
            CWindowSteps::Command(wnd, u"btn_back");
        });
        PressMenu(m_real, u"btn_more_games");
        EXPECT_EQ(steps.Done(), 1u) << c.line;
        EXPECT_EQ(opened, c.opened) << c.line;
        EXPECT_EQ(Manager()->GetWndCount(), 1) << c.line;
    }
}

TEST_F(CStoryScreensTest, SurveyStepShowsTheEndScreenThenQuitsWithTheFade) {
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "1"}, {"0_step_cmd", "survey_complete"}});
    WritePlainWindow(Data(), "wnd_survey_screen", {u"btn_ok"});
    CMainLogic& logic = Start();
    bool quitBefore = true;
    CWindowSteps steps;
    steps.Then(u"wnd_survey_screen", [&](DI20::CGUIWnd3& wnd) {
        quitBefore = logic.IsQuitRequested() || logic.IsQuitting();
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    Play();
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_FALSE(quitBefore);
    EXPECT_TRUE(logic.PeekProfile()->m_blGameCompleted);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    EXPECT_TRUE(logic.IsQuitRequested());
    // The quit fade ran to its end and leaves the picture dark.
    EXPECT_TRUE(logic.IsQuitting());
    EXPECT_TRUE(logic.IsFadeActive());
}

// ---- Story book ------------------------------------------------------------------------------------

namespace {

constexpr const char16_t* kBookChapters = u"wnd_story\\tabctrl_tabs\\container_story\\tabctrl_chapters";

// A control that keeps the level frame its window hands down.
class CFrameRecorder : public CGUIControl3 {
public:
    int32_t GetClassID() override { return 0x7FD; }
    void SetLevelFrame(DI20::CGLevelFrame* frame) override { this->frame = frame; }
    DI20::CGLevelFrame* frame = nullptr;
};

// "story.xml": each chapter has two pages, on the templates "page_a" and "page_b".
std::vector<uint8_t> StoryXml(int chapters) {
    std::string xml = "<STORY>";
    for (int c = 0; c < chapters; ++c) {
        xml += "<CHAPTER>";
        for (int p = 0; p < 2; ++p) {
            const std::string at = std::to_string(c) + "." + std::to_string(p);
            xml += std::string("<PAGE template=\"page_") + (p == 0 ? "a" : "b") + "\" title=\"Chapter " + at +
                   "\"><TEXT ctrl_id=\"txt_1\">Text " + at + "</TEXT></PAGE>";
        }
        xml += "</CHAPTER>";
    }
    return gametest::Utf16Bytes(xml + "</STORY>");
}

// The book's page as shown: title|text|arrows ("L" left disabled, "R" right disabled).
std::string BookPage(CGUIControl3* wnd) {
    auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(PeekControlPath(wnd, kBookChapters));
    std::string view;
    if (tabs != nullptr && tabs->m_strActiveSheetName.HasText()) {
        const std::u16string path =
            std::u16string(kBookChapters) + u"\\" + tabs->m_strActiveSheetName.GetText();
        if (CGUIControl3* page = PeekControlPath(wnd, path.c_str())) {
            for (const char16_t* id : {u"stext_chapter", u"txt_1"}) {
                const char16_t* text = page->GetChildText(id);
                view += (text != nullptr ? DI20::Utf16ToUtf8(text) : "") + "|";
            }
        }
    }
    for (const auto& [path, mark] :
         {std::pair{u"wnd_story\\tabctrl_tabs\\container_story\\btn_left", 'L'},
          std::pair{u"wnd_story\\tabctrl_tabs\\container_story\\btn_right", 'R'}}) {
        CGUIControl3* button = PeekControlPath(wnd, path);
        view += button != nullptr && (button->GetStateFlags() & DI20::GUI_STATE_DISABLED) ? mark : '-';
    }
    return view;
}

} // namespace

class CStoryBookTest : public CStoryScreensTest {
protected:
    // The book's window; "container_menu_only" starts shown or hidden and the window's sender
    // shows it from the menu and hides it from a level.
    void WriteBookWindow(bool menuPartShown) {
        CWindowBuilder book(u"wnd_story");
        auto* story = book.Container(u"container_story", book.Container(u"tabctrl_tabs"));
        auto* chapters = book.Control<DI20::CGUITabControl3>(u"tabctrl_chapters", story);
        for (const char16_t* sheet : {u"page_a", u"page_b"}) {
            auto* page = book.Container(sheet, chapters);
            page->ModifyGUIFlags(0, DI20::GUI_FLAG_GROUP);
            book.Text(u"stext_chapter", page);
            book.Text(u"txt_1", page);
        }
        book.Button(u"btn_left", story);
        book.Button(u"btn_right", story);
        for (const char16_t* id : {u"btn_right_ok", u"btn_btm_ok", u"btn_left_ok"})
            book.Button(id);
        book.Container(u"container_menu_only")
            ->ModifyGUIFlags(menuPartShown ? 0 : DI20::GUI_FLAG_VISIBLE,
                             menuPartShown ? DI20::GUI_FLAG_VISIBLE : 0);
        auto* sender = book.Control<DI20::CGUICmdSender3>(u"cmd_show_from_menu");
        ASSERT_NE(sender->PeekOnArray(), nullptr);
        ASSERT_NE(sender->PeekOffArray(), nullptr);
        for (const auto& [array, shown] :
             {std::pair{sender->PeekOnArray(), 1}, std::pair{sender->PeekOffArray(), 0}}) {
            auto* message = new DI20::CGUIMessage3CPI;
            message->m_msg.m_strCtrlID.Assign(u"wnd_story\\container_menu_only");
            message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
            message->m_msg.m_nSysCmdID = DI20::GUISC_Visible;
            message->m_msg.m_nFlags = shown;
            array->AppendMessage(message);
            message->Release();
        }
        ASSERT_TRUE(book.SaveTo(Data(), "wnd_story.gui3"));
    }
    // A book screen with a frame recorder in its window.
    struct SBook {
        CScriptedScreen<CGUIWndStoryBook> screen;
        DI20::TRefPtr<CFrameRecorder> recorder = DI20::TRefPtr<CFrameRecorder>::Adopt(new CFrameRecorder);
        bool menuPart = false;
        int32_t flags = 0;
        std::vector<std::string> pages;
        SBook() { screen.standIns.push_back({u"wnd_story", recorder.Get()}); }
        // The first step: what opened, the page, then the test's moves, each followed by the page.
        void Script(std::vector<std::function<void(CScriptedScreen<CGUIWndStoryBook>&)>> moves) {
            screen.steps = {[this, moves](auto& s) {
                menuPart = s.PeekControl()->IsChildVisible(u"container_menu_only");
                flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
                pages.push_back(BookPage(s.PeekControl()));
                for (const auto& move : moves) {
                    move(s);
                    pages.push_back(BookPage(s.PeekControl()));
                }
            }};
        }
    };
};

TEST_F(CStoryBookTest, PagesStayInsideTheUnlockedChaptersAndThePlaceIsSaved) {
    WriteBookWindow(false);
    Write("prog/Common/data/story.xml", StoryXml(5));
    Start();
    CUserProfile& profile = *m_logic->PeekProfile();
    profile.m_book.Reset();
    profile.m_book.m_blListMode = true;
    profile.m_book.UnlockChapter(0);
    profile.m_book.UnlockChapter(1);
    profile.m_book.m_nPosition = 0;
    const auto press = [](const char16_t* id) { return [id](auto& s) { s.Command(id); }; };
    SBook book;
    book.Script({press(u"btn_left"), press(u"btn_right"), press(u"btn_right"), press(u"btn_right"),
                 press(u"btn_right"), press(u"btn_btm_ok"),
                 // Taken while the book scales out.
                 press(u"btn_left")});
    EXPECT_EQ(book.screen.Show(Manager(), true), 0);
    EXPECT_EQ(book.pages, (std::vector<std::string>{"Chapter 0.0|Text 0.0|L-", "Chapter 0.0|Text 0.0|L-",
                                                    "Chapter 0.1|Text 0.1|--", "Chapter 1.0|Text 1.0|--",
                                                    "Chapter 1.1|Text 1.1|-R", "Chapter 1.1|Text 1.1|-R",
                                                    "Chapter 1.1|Text 1.1|-R", "Chapter 1.0|Text 1.0|--"}));
    EXPECT_TRUE(book.menuPart);
    EXPECT_EQ(book.flags, static_cast<int32_t>(0x80000017u));
    EXPECT_EQ(book.recorder->frame, nullptr);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    EXPECT_EQ(book.screen.PeekBook(), nullptr);
    // The place where the book closed, in the profile and in its file.
    EXPECT_EQ(profile.m_book.m_nPosition, 1);
    EXPECT_EQ(profile.m_book.m_nPage, 0);
    CUserProfile back;
    ASSERT_TRUE(back.ReadFromFile(u"Profile_test.udt"));
    EXPECT_EQ(back.m_book.m_nPosition, 1);
    EXPECT_EQ(back.m_book.m_nPage, 0);
    EXPECT_EQ(back.m_book.GetUnlockedCount(), 2u);
    back.FreeLists();
}

TEST_F(CStoryBookTest, MenuLevelAndScenarioOpenTheBookAndWithoutAPlayerOnlyAMessage) {
    WriteBookWindow(true);
    Write("prog/Common/data/Level_Main.dat", gametest::LevelBytes(0x18));
    WriteTable("prog/Common/data/script.map",
               {{"yq_num_steps", "1"}, {"0_step_cmd", "book"}, {"0_step_data", "4"}});
    CWindowBuilder box(u"wnd_msgbox");
    box.Text(u"stext_caption");
    box.Text(u"stext_msgbox");
    box.Button(u"btn_ok");
    ASSERT_TRUE(box.SaveTo(Data(), "wnd_msgbox.wnd"));
    CMainLogic& logic = Start();
    // From the menu's button ("story.xml" is missing: no page and no way forward).
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_story"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    std::vector<std::string> seen;
    {
        CWindowSteps steps;
        steps.Then(u"wnd_story", [&](DI20::CGUIWnd3& wnd) {
            seen.push_back(BookPage(&wnd) + (wnd.IsChildVisible(u"container_menu_only") ? " menu" : ""));
            CWindowSteps::Command(wnd, u"btn_left_ok");
        });
        PressMenu(m_real, u"btn_story");
        EXPECT_EQ(steps.Done(), 1u);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"-R menu"});
    // From a level: the window gets the root frame and the sender's "off" list.
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    SBook book;
    book.Script({[](auto& s) { s.Key(c_nGUIMsg3_KeyEsc), s.Key(c_nGUIMsg3_KeyEsc); }});
    book.screen.Show(Manager(), false);
    EXPECT_EQ(book.recorder->frame, logic.PeekLevel()->PeekRootFrame());
    EXPECT_FALSE(book.menuPart);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    // The border's button.
    {
        CWindowSteps steps;
        steps.Then(u"wnd_story", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Esc(wnd); });
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(u"btn_book");
        EXPECT_EQ(m_real.Border().OnGUIMessage(message), 1);
        EXPECT_EQ(steps.Done(), 1u);
    }
    // The scenario's book step opens it after raising the reached chapters.
    {
        CWindowSteps steps;
        steps.Then(u"wnd_story", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Command(wnd, u"btn_right_ok"); });
        logic.PeekProfile()->m_book.m_nOpened = 2;
        Play();
        logic.SetScenarioStepDue(false); // the table has no step after it
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_EQ(logic.PeekProfile()->m_book.m_nOpened, 4);
    }
    // Without a player: the message only.
    logic.SetCurrentProfile(nullptr);
    std::string message;
    CWindowSteps steps;
    steps.Then(u"wnd_msgbox", [&](DI20::CGUIWnd3& wnd) {
        message = DI20::Utf16ToUtf8(wnd.GetChildText(u"stext_msgbox")) + " / " +
                  DI20::Utf16ToUtf8(wnd.GetChildText(u"stext_caption"));
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    EXPECT_EQ(m_real.ShowStoryBook(true), 0);
    EXPECT_EQ(message, "BookStory_closed / MsgBoxCap_story");
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}

TEST_F(CStoryBookTest, ABrokenStoryOpensOnNoPage) {
    WriteBookWindow(false);
    // Cut inside a page's text and in the middle of a UTF-16 unit.
    std::vector<uint8_t> broken = gametest::Utf16Bytes(
        "<STORY><CHAPTER><PAGE template=\"page_a\" title=\"Cut\"><TEXT ctrl_id=\"txt_1\">Te");
    broken.push_back(0x41);
    Write("prog/Common/data/story.xml", broken);
    Start();
    SBook book;
    book.Script({[](auto& s) { s.Command(u"btn_right"); }, [](auto& s) { s.Command(u"btn_left_ok"); }});
    EXPECT_EQ(book.screen.Show(Manager(), true), 0);
    ASSERT_EQ(book.pages.size(), 3u);
    for (const std::string& page : book.pages)
        EXPECT_EQ(page.find('|'), std::string::npos) << page;
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}

// ---- Strategy guide --------------------------------------------------------------------------------

namespace {

// Three chapters, the last without pages: "Intro" with one page of three pictures, "Walk" with a
// page of four and a page whose pictures name a place outside the six, a missing file and place 5.
std::vector<uint8_t> GuideXml() {
    const auto img = [](const char* file, const char* place) {
        return std::string("<img src=\"") + file + "\" position=\"" + place + "\"/>";
    };
    std::string xml =
        "<toc><h2>The Guide</h2><ul><li>Intro</li><li>Walk</li><li>Empty</li></ul></toc><guide>";
    xml += "<chapter><h2>Intro</h2><page>" + img("p.png", "0") + img("p.png", "1") + img("p.png", "2") +
           "<ul><li>one</li><li>two</li></ul></page></chapter>";
    xml += "<chapter><h2>Walk</h2><page>" + img("p.png", "0") + img("p.png", "1") + img("p.png", "2") +
           img("p.png", "3") + "<ul><li>a</li></ul></page><page>" + img("p.png", "7") + img("gone.png", "4") +
           img("p.png", "5") + "<ul><li>b</li><li>c</li><li>d</li></ul></page></chapter>";
    return gametest::Utf16Bytes(xml + "<chapter><h2>Empty</h2></chapter></guide>");
}

// The guide as shown. Contents: "toc:<title>:<row>=<value>,...". A page: "<chapter> #<number>
// <places shown, - for hidden><big pictures> <3 or 6: the text list shown>:<lines> <P: prev
// disabled><N: next disabled>".
std::string GuideView(CGUIControl3* wnd) {
    const auto text = [&](const char16_t* path) {
        CGUIControl3* control = PeekControlPath(wnd, path);
        const char16_t* value = control != nullptr ? control->GetText() : nullptr;
        return value != nullptr ? DI20::Utf16ToUtf8(value) : std::string();
    };
    const auto shown = [&](const std::u16string& path) {
        CGUIControl3* control = PeekControlPath(wnd, path.c_str());
        return control != nullptr && (control->GetGUIFlags() & DI20::GUI_FLAG_VISIBLE) != 0;
    };
    if (wnd->IsChildVisible(u"container_toc") == wnd->IsChildVisible(u"container_ch"))
        return "(both or none)";
    if (wnd->IsChildVisible(u"container_toc")) {
        std::string view = "toc:" + text(u"wnd_strategyguide\\container_toc\\stext_toc") + ":";
        auto* list = dynamic_cast<DI20::CGUIStrList3*>(
            PeekControlPath(wnd, u"wnd_strategyguide\\container_toc\\strlist_content"));
        for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i)
            view += DI20::Utf16ToUtf8(list->GetString(i)) + ",";
        if (list != nullptr && list->GetSelected() != -1) view += " selected";
        return view;
    }
    const std::u16string page = u"wnd_strategyguide\\container_ch\\";
    std::string view = text(u"wnd_strategyguide\\container_ch\\stext_chapter") + " #" +
                       text(u"wnd_strategyguide\\container_ch\\stext_pagenum") + " ";
    for (const bool big : {false, true}) {
        for (char16_t n = u'0'; n < u'6'; ++n) {
            const std::u16string path =
                big ? page + u"hidepanel_big_img\\tabctrl_imgs\\blcont_img_" + n + u"\\file_img_big"
                    : page + u"file_img_place_" + n;
            view += shown(path) ? static_cast<char>(n) : '-';
        }
        view += ' ';
    }
    for (const char16_t* list : {u"multistrlist_text_3", u"multistrlist_text_6"}) {
        if (!shown(page + list)) continue;
        auto* lines = dynamic_cast<DI20::CGUIMultiStrList3*>(PeekControlPath(wnd, (page + list).c_str()));
        view += std::string(list == std::u16string(u"multistrlist_text_3") ? "3:" : "6:") +
                std::to_string(lines != nullptr ? lines->GetCount() : -1) + " ";
    }
    for (const auto& [button, mark] : {std::pair{u"btn_prev", 'P'}, std::pair{u"btn_next", 'N'}}) {
        CGUIControl3* control = PeekControlPath(wnd, (page + button).c_str());
        view += control != nullptr && (control->GetStateFlags() & DI20::GUI_STATE_DISABLED) ? mark : '-';
    }
    return view;
}

// A row of the contents chosen: its text as the user command, its index as the value word.
void ChooseChapter(CGUIControl3* wnd, const char16_t* row, int32_t index) {
    wnd->PostMessage(u"strlist_content", c_nGUIMsg3_Command, 0, row, index);
}

} // namespace

class CStrategyGuideTest : public CStoryScreensTest {
protected:
    void WriteGuideWindow() {
        CWindowBuilder guide(u"wnd_strategyguide");
        auto* page = guide.Container(u"container_ch");
        guide.Text(u"stext_chapter", page);
        guide.Text(u"stext_pagenum", page);
        auto* pictures = guide.Container(u"tabctrl_imgs", guide.Container(u"hidepanel_big_img", page));
        for (char16_t n = u'0'; n < u'6'; ++n) {
            guide.Control<DI20::CGUIFileImage3>((std::u16string(u"file_img_place_") + n).c_str(), page);
            guide.Control<DI20::CGUIFileImage3>(
                u"file_img_big", guide.Container((std::u16string(u"blcont_img_") + n).c_str(), pictures));
        }
        guide.Control<DI20::CGUIMultiStrList3>(u"multistrlist_text_3", page);
        guide.Control<DI20::CGUIMultiStrList3>(u"multistrlist_text_6", page);
        for (const char16_t* id : {u"btn_prev", u"btn_next", u"btn_back_toc"})
            guide.Button(id, page);
        auto* contents = guide.Container(u"container_toc");
        guide.Text(u"stext_toc", contents);
        guide.Control<DI20::CGUIStrList3>(u"strlist_content", contents);
        guide.Button(u"btn_close");
        ASSERT_TRUE(guide.SaveTo(Data(), "wnd_strategyguide.wnd"));
        Write("prog/Common/data/p.png", gfxfix::WritePng(gfxfix::MakePicture(4, 4), gfxfix::PngKind::Rgba8));
    }
    // Shows the guide; each move is followed by the view, the first view taken before them.
    std::vector<std::string> Browse(std::vector<std::function<void(CGUIControl3*)>> moves,
                                    int32_t* closing = nullptr) {
        CScriptedScreen<CGUIWndStrategyGuide> screen;
        std::vector<std::string> views;
        int32_t flags = 0;
        screen.steps = {[&](auto& s) {
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            views.push_back(GuideView(s.PeekControl()));
            for (const auto& move : moves) {
                move(s.PeekControl());
                views.push_back(GuideView(s.PeekControl()));
            }
        }};
        const int32_t result = screen.Show(Manager());
        if (closing != nullptr) *closing = result;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000017u));
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        return views;
    }
    static std::function<void(CGUIControl3*)> Press(const char16_t* id) {
        return [id](CGUIControl3* wnd) { wnd->PostMessage(id, c_nGUIMsg3_Command, 0, nullptr, 0); };
    }
    static std::function<void(CGUIControl3*)> Esc() {
        return [](CGUIControl3* wnd) { wnd->PostMessage(nullptr, c_nGUIMsg3_KeyEsc, 0, nullptr, 0); };
    }
};

TEST_F(CStrategyGuideTest, ContentsFirstThenPagesWithTheirPicturesAndTheLastPageOnReopening) {
    WriteGuideWindow();
    Write("prog/Common/data/guide.xml", GuideXml());
    CMainLogic& logic = Start();
    int32_t closing = 0;
    const std::vector<std::string> views = Browse(
        {[](CGUIControl3* wnd) { ChooseChapter(wnd, u"Empty", 2); },
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"", 1); },
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"Walk", 1); }, Press(u"btn_next"), Press(u"btn_next"),
         Press(u"btn_prev"), Press(u"btn_prev"), Press(u"btn_back_toc"),
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"Walk", 1); }, Press(u"btn_next"), Press(u"btn_close")},
        &closing);
    const std::string contents = "toc:The Guide:Intro,Walk,Empty,";
    EXPECT_EQ(views, (std::vector<std::string>{
                         contents,
                         contents,
                         contents,
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Intro #1 012--- 012--- 3:2 P-",
                         contents,
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #3 -----5 -----5 3:3 -N",
                     }));
    EXPECT_EQ(closing, 1);
    const auto stored = [](const CUserProfile& profile) {
        return std::pair{profile.m_guide.GetChapter(), profile.m_guide.GetPage()};
    };
    EXPECT_EQ(stored(*logic.PeekProfile()), (std::pair{1, 1}));
    // Reopened, also with the profile read back from its file and the document gone from the disk
    // (it was loaded once for the run), through the border's button.
    EXPECT_EQ(Browse({Esc()}).front(), "Walk #3 -----5 -----5 3:3 -N");
    auto* back = new CUserProfile();
    ASSERT_TRUE(back->ReadFromFile(u"Profile_test.udt"));
    EXPECT_EQ(stored(*back), (std::pair{1, 1}));
    logic.SetCurrentProfile(back);
    ASSERT_TRUE(std::filesystem::remove(m_temp.Abs("prog/Common/data/guide.xml")));
    std::string view;
    CWindowSteps steps;
    steps.Then(u"wnd_strategyguide", [&](DI20::CGUIWnd3& wnd) {
        view = GuideView(&wnd);
        CWindowSteps::Command(wnd, u"btn_close");
    });
    DI20::CGUIMessageRecord message;
    message.m_nMsgID = c_nGUIMsg3_Command;
    message.m_strCtrlID.Assign(u"btn_guide");
    EXPECT_EQ(m_real.Border().OnGUIMessage(message), 1);
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_EQ(view, "Walk #3 -----5 -----5 3:3 -N");
}

TEST_F(CStrategyGuideTest, ClosedOnTheContentsANewPlayerKeepsThem) {
    WriteGuideWindow();
    Write("prog/Common/data/guide.xml", GuideXml());
    CMainLogic& logic = Start();
    EXPECT_EQ(Browse({Esc(), Esc()}).front(), "toc:The Guide:Intro,Walk,Empty,");
    EXPECT_EQ(logic.PeekProfile()->m_guide.GetChapter(), -1);
    EXPECT_EQ(Browse({Esc()}).front(), "toc:The Guide:Intro,Walk,Empty,");
}

TEST_F(CStrategyGuideTest, AMissingOrBrokenDocumentOpensOnNoPage) {
    WriteGuideWindow();
    // Cut inside a chapter's list and in the middle of a UTF-16 unit.
    std::vector<uint8_t> broken = gametest::Utf16Bytes("<toc><h2>Half</h2><ul><li>One</li><li>Tw");
    broken.push_back(0x41);
    for (const bool present : {false, true}) {
        if (present) Write("prog/Common/data/guide.xml", broken);
        Start();
        const std::vector<std::string> views =
            Browse({[](CGUIControl3* wnd) { ChooseChapter(wnd, u"One", 0); }, Esc()});
        ASSERT_EQ(views.size(), 3u);
        EXPECT_EQ(views[0].rfind("toc:", 0), 0u) << views[0];
        EXPECT_EQ(views[1], views[0]);
        Stop();
    }
}

// ---- Movies and maps reached from the scenario, the level and the border ------------------------

TEST_F(CStoryScreensTest, ScenarioMovieStepPlaysWithoutTheMusicAndMovesOn) {
    WriteMovieWindow();
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "2"},
                                               {"0_step_cmd", "movie"},
                                               {"0_step_data", "intro.vs"},
                                               {"1_step_cmd", "next"}});
    Write("prog/Common/audio/Music/theme.wav",
          audio_fixtures::WriteWav({}, audio_fixtures::Tone(440.0, 0.5, 44100, 1, 88200)));
    Write("prog/Common/audio/Music/theme.xml",
          gametest::Utf16Bytes(
              "<MUSIC_BLOCK name=\"m\">\r\n<ITEM cmd=\"TRACK\" file=\"theme.wav\" volume=\"1\" "
              "loop=\"-1\"/>\r\n</MUSIC_BLOCK>"));
    CMainLogic& logic = Start();
    ASSERT_TRUE(logic.PeekSoundManager()->PlayMusic(u"Music\\theme.xml"));
    ASSERT_TRUE(logic.PeekSoundManager()->IsMusicPlaying());
    std::vector<std::string> played;
    int32_t state = -1;
    bool music = true;
    m_real.onMovie = [&](CStandInMovie& movie) {
        played = movie.played;
        state = logic.GetGameState();
        music = logic.PeekSoundManager()->IsMusicPlaying();
    };
    logic.SetGameState(GS_ScenarioStep);
    logic.SetScenarioStepDue(true);
    logic.Update(0.02f);
    EXPECT_EQ(played, std::vector<std::string>{"intro.vs"});
    EXPECT_EQ(state, GS_ScenarioMovie);
    EXPECT_FALSE(music);
    EXPECT_EQ(logic.PeekProfile()->m_nMainStep, 1);
    EXPECT_TRUE(logic.IsScenarioStepDue());
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}

TEST_F(CStoryScreensTest, PlayMovieFromTheLevelPausesItAroundTheMovie) {
    WriteMovieWindow();
    CMainLogic& logic = InMapLevel(0);
    DI20::CGLevel* level = logic.PeekLevel();
    ASSERT_TRUE(level->IsLogicActive());
    std::vector<std::string> played;
    bool logicDuring = true;
    bool borderKnew = false;
    m_real.onMovie = [&](CStandInMovie& movie) {
        played = movie.played;
        logicDuring = level->IsLogicActive();
        borderKnew = m_real.Border().m_blMoviePlaying;
    };
    auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(new DI20::CGCmdStringEvent);
    event->m_strCmdID.Assign(u"play_movie");
    event->m_strSecondCmdID.Assign(u"m2.vs");
    EXPECT_TRUE(logic.HandleUserEvent(event.Get()));
    EXPECT_EQ(played, std::vector<std::string>{"m2.vs"});
    EXPECT_FALSE(logicDuring);
    EXPECT_TRUE(borderKnew);
    EXPECT_TRUE(level->IsLogicActive());
    EXPECT_FALSE(m_real.Border().m_blMoviePlaying);
    EXPECT_EQ(logic.GetGameState(), GS_Level);
}

TEST_F(CStoryScreensTest, BorderOpensTheChaptersMapAndNothingMoreWhileItIsOpen) {
    WriteMapWindows();
    CWindowBuilder border(u"wnd_border");
    border.Button(u"btn_map", border.Container(u"container_left"));
    ASSERT_TRUE(border.SaveTo(Data(), "wnd_border.wnd"));
    CMainLogic& logic = InMapLevel(0);
    ASSERT_NE(m_real.Border().PeekControl(), nullptr);
    const auto send = [&](int32_t msgId, const char16_t* id) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        if (id != nullptr) message.m_strCtrlID.Assign(id);
        m_real.Border().OnGUIMessage(message);
    };
    bool logicDuring = true;
    m_real.onMap = [&] {
        logicDuring = logic.PeekLevel()->IsLogicActive();
        send(c_nGUIMsg3_Command, u"btn_map");
        send(c_nGUIMsg3_Command, u"btn_menu");
    };
    for (bool bonus : {true, false}) {
        logic.PeekProfile()->m_blBonusChapter = bonus;
        send(c_nGUIMsg3_Command, u"btn_map");
    }
    EXPECT_EQ(m_real.maps, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_real.pauses, 0);
    EXPECT_FALSE(logicDuring);
    EXPECT_TRUE(logic.PeekLevel()->IsLogicActive());
    // Once the map is closed the pause opens again.
    m_real.onMap = nullptr;
    send(c_nGUIMsg3_Command, u"btn_menu");
    EXPECT_EQ(m_real.pauses, 1);
}
