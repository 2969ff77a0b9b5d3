// The movie, map, difficulty and plain full-screen screens on the real host, GUI manager and null
// device, with window files built in code and written by the GUI's own writer. The movie control and
// the interactive maps are stand-ins added to the loaded windows.
#include "engine/events/event_kinds.h"
#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/scene/logic_vm.h"
#include "game/game_screens.h"
#include "game/gui_wnd_map.h"
#include "game/gui_wnd_movie.h"
#include "game/screen_lookup.h"
#include "game/user_profile.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/game/window_builder.h"
#include "tests/game/main_logic_fixture.h"
#include "tests/game/scripted_screen.h"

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
        UseProfile(0);
        return logic;
    }
    void TearDown() override {
        m_real.CloseMainMenu();
        m_real.CloseBorder();
        CMainLogicTest::TearDown();
    }
    std::string Data() const { return m_temp.Abs("prog/Common/data"); }
    DI20::CGUIManager3* Manager() const { return m_logic->PeekGUIManager(); }

    void WriteMovieWindow() {
        CWindowBuilder movie(u"wnd_movie");
        movie.Button(u"btn_next", movie.Container(u"c_right"));
        movie.Button(u"btn_x", movie.Container(u"c_left"));
        movie.Button(u"movie_scr");
        ASSERT_TRUE(movie.SaveTo(Data(), "wnd_movie.wnd"));
    }
    void WriteMapWindows() {
        CWindowBuilder map(u"wnd_map");
        map.Text(u"stext_objectives");
        map.Container(u"static_objectives");
        auto* sheets = AddControl(map.Wnd(), new DI20::CGUITabControl3, u"tabctrl_sheets");
        for (const char16_t* sheet : {u"container_paris", u"container_aldmere"}) {
            auto* container = map.Container(sheet, sheets);
            container->ModifyGUIFlags(0, DI20::GUI_FLAG_GROUP);
        }
        for (const char16_t* id : {u"btn_close", u"btn_left_close", u"btn_right_close"})
            map.Button(id);
        ASSERT_TRUE(map.SaveTo(Data(), "wnd_map.wnd"));
        CWindowBuilder bonus(u"wnd_map_wz");
        bonus.Text(u"stext_objectives");
        bonus.Container(u"static_objectives");
        bonus.Container(u"container_al");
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
    // Without the window file nothing shows.
    ASSERT_TRUE(std::filesystem::remove(m_temp.Abs("prog/Common/data/wnd_movie.wnd")));
    EXPECT_EQ(m_real.ShowMovie(u"m0.vs"), 0);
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
