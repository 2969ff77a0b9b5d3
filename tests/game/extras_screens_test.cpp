// The extras and achievements screens on the real host, GUI manager, controls and null device, with
// window files built in code and written by the GUI's own writer, pictures by the picture writers,
// the achievements level by the level writer, and the desktop-picture runner recorded.
#include "engine/events/event_kinds.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_level.h"
#include "engine/gui/gui_tab_control.h"
#include "game/host/main_window.h"
#include "game/host/test_script.h"
#include "game/screens/gui_wnd_achievements.h"
#include "game/screens/gui_wnd_extras.h"
#include "game/screens/screen_lookup.h"
#include "platform/win/shell.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/game/screens_fixture.h"
#include "tests/game/scripted_screen.h"
#include "tools/sampledata/level_builder.h"

#include <memory>

using DI20::CGUIControl3;

namespace {

using namespace screentest;
using CExtras = CScriptedScreen<CGUIWndExtras>;

// A UTF-16 copy of this list is written as prog/languages.xml in SetUp, giving the host one
// default language whose folder holds the Extras pictures.
const char* kLanguages = "<LANGUAGES><LANG title=\"English\" folder=\"English\" default=\"1\"/></LANGUAGES>";

// Each argument vector the program runner is asked to start; it is cleared in SetUp and read by
// Handed.
std::vector<std::vector<std::string>> g_runs;
// Stands in for running a program: it only records the arguments and reports 0.
int RecordRun(const std::vector<std::string>& argv, void*) {
    g_runs.push_back(argv);
    return 0;
}

// The extras screen scripted by the test whenever the main menu opens it.
class CExtrasScreens : public CTestScreens {
public:
    // Records the unlock argument, then runs a scripted extras screen with extrasSteps. It returns
    // the screen's bonus chapter flag, so what the steps do decides whether the menu starts the
    // chapter.
    bool ShowExtras(bool showUnlock) override {
        unlockArgs.push_back(showUnlock);
        CExtras screen(*PeekHost());
        screen.m_pScreens = this;
        screen.steps = extrasSteps;
        screen.Show(PeekManager(), showUnlock);
        return screen.m_blPlayBonusChapter;
    }
    // Counts the call, then shows the real achievements screen through the base class.
    int32_t ShowAchievements() override {
        ++achievementShows;
        return CTestScreens::ShowAchievements();
    }
    // Counts the call and returns 0 without showing anything.
    int32_t ShowGuide() override {
        ++guideShows;
        return 0;
    }
    std::vector<std::function<void(CExtras&)>> extrasSteps;
    std::vector<bool> unlockArgs;
    int guideShows = 0;
    int achievementShows = 0;
};

class CExtrasTest : public CScreensTest {
protected:
    // The guard is created before XDG_CONFIG_HOME is unset and XDG_CURRENT_DESKTOP is set, so both
    // are restored in TearDown.
    void SetUp() override {
        CScreensTest::SetUp();
        m_desktop = std::make_unique<testsupport::CEnvironmentGuard>(
            std::initializer_list<const char*>{"XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME"});
        unsetenv("XDG_CONFIG_HOME");
        setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        g_runs.clear();
        plat::SetProgramRunnerForTests(RecordRun, nullptr);
        // The language list and the English Extras folder must exist before any test writes
        // pictures into that folder.
        Write("prog/languages.xml", gametest::Utf16Bytes(kLanguages));
        m_temp.MakeDir("prog/English/Extras");
    }
    // The main menu is closed before the base TearDown. The runner hook and the desktop variables
    // are restored after it.
    void TearDown() override {
        m_x.CloseMainMenu();
        CScreensTest::TearDown();
        plat::SetProgramRunnerForTests(nullptr, nullptr);
        m_desktop.reset();
    }
    // The started host on this test's screens with a player whose bonus chapter is as given.
    CUserProfile& Begin(bool bonusOpen = true, bool unlockShown = true, bool bonusCompleted = false) {
        // The screens are set on the host before it runs, so the main menu's buttons reach m_x.
        // The profile's bonus fields are written to file so the stored copy starts with the same
        // values.
        Make().SetScreens(&m_x);
        Run();
        CUserProfile& profile = UseProfile(0);
        profile.m_blBonusOpen = bonusOpen;
        profile.m_blBonusUnlockShown = unlockShown;
        profile.m_blBonusCompleted = bonusCompleted;
        EXPECT_TRUE(profile.WriteToFile());
        return profile;
    }
    // Builds wnd_extras: a tab control with three grouped sheets, art active by default, a lock
    // text on the game sheet and a file image on both the art and wallpaper sheets.
    void WriteExtrasWindow() {
        CWindowBuilder extras(u"wnd_extras");
        auto* pages = extras.Control<DI20::CGUITabControl3>(u"tabctrl_pages");
        for (const char16_t* sheet : {u"container_game", u"container_art", u"container_wall"})
            extras.Container(sheet, pages)->ModifyGUIFlags(0, DI20::GUI_FLAG_GROUP);
        pages->SetActiveSheet(u"container_art");
        extras.Text(u"static_closedlock",
                    PeekControlPath(extras.Wnd(), u"wnd_extras\\tabctrl_pages\\container_game"));
        for (const char16_t* sheet :
             {u"wnd_extras\\tabctrl_pages\\container_art", u"wnd_extras\\tabctrl_pages\\container_wall"})
            extras.Control<DI20::CGUIFileImage3>(u"file_img_back", PeekControlPath(extras.Wnd(), sheet));
        // The unlock animation: shown by the sender's "on" list.
        extras.Container(u"anim_unlock")->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
        // Pressing this sender sends a command message with the Visible system command and flag 1
        // to anim_unlock; that is how the unlock animation gets shown.
        auto* sender = extras.Control<DI20::CGUICmdSender3>(u"cmd_open_wz_gameplay");
        auto* message = new DI20::CGUIMessage3CPI;
        message->m_msg.m_strCtrlID.Assign(u"wnd_extras\\anim_unlock");
        message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
        message->m_msg.m_nSysCmdID = DI20::GUISC_Visible;
        message->m_msg.m_nFlags = 1;
        sender->PeekOnArray()->AppendMessage(message);
        message->Release();
        ASSERT_TRUE(extras.SaveTo(Data(), "wnd_extras.wnd"));
    }
    void WritePicture(const std::string& name) {
        const gfxfix::Picture picture = gfxfix::MakePicture(4, 4);
        // Only a lowercase ".png" ending gives a PNG. Every other name, "W_1_16X10.JPG" included,
        // is written as a JPEG at quality 90.
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        Write("prog/English/Extras/" + name,
              png ? gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8) : gfxfix::WriteJpeg(picture, 90));
    }
    // The picture file a sheet's image holds, "" when none loaded.
    static std::string Shown(CExtras& s, int32_t kind) {
        // Any kind other than kArt reads the wallpaper sheet's image.
        auto* image = dynamic_cast<DI20::CGUIFileImage3*>(PeekControlPath(
            s.PeekControl(), kind == CGUIWndExtras::kArt
                                 ? u"wnd_extras\\tabctrl_pages\\container_art\\file_img_back"
                                 : u"wnd_extras\\tabctrl_pages\\container_wall\\file_img_back"));
        // Returns "" when the control is missing or its image is not loaded, so a picture that
        // does not exist reads as empty.
        return image != nullptr && image->IsImageLoaded()
                   ? DI20::Utf16ToUtf8(image->m_strTexFilename.GetText())
                   : "";
    }
    static bool Visible(CExtras& s, const char16_t* path) {
        // A control that cannot be found counts as not visible.
        CGUIControl3* control = PeekControlPath(s.PeekControl(), path);
        return control != nullptr && (control->GetGUIFlags() & DI20::GUI_FLAG_VISIBLE) != 0;
    }
    // Sends the command to the main menu as if the button with this id had been pressed.
    void Send(const char16_t* id) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(id);
        m_x.PeekMainMenu()->OnGUIMessage(message);
    }
    // The main menu shown with the player, as after the logos.
    void ToMainMenu() {
        // The main menu's window file is written before the updates, which run until the main menu
        // state is reached.
        WriteMainMenu();
        ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    }
    // The file names handed to the desktop (the last part of each "picture-uri" run).
    static std::vector<std::string> Handed() {
        std::vector<std::string> names;
        // Only runs with exactly five arguments whose fourth is "picture-uri" count. The part
        // after the last '/' is kept, so ".../Extras/w_1_16x9.jpg" gives "w_1_16x9.jpg". A value
        // with no '/' is kept whole, because npos + 1 is 0.
        for (const auto& run : g_runs) {
            if (run.size() == 5 && run[3] == "picture-uri")
                names.push_back(run[4].substr(run[4].rfind('/') + 1));
        }
        return names;
    }

    CExtrasScreens m_x;
    std::unique_ptr<testsupport::CEnvironmentGuard> m_desktop;
};

// Endings come nearest aspect first. For example, 1920 x 1080 is 1.78, which is 16:9, so
// "_16x9.jpg" leads, then "_16x10.jpg" (1.6), then the plain ending. 1680 x 1050 is exactly 1.6,
// so "_16x10.jpg" leads.
TEST(CWallpaperEndings, NearestAspectFirstThenByDistance) {
    const struct {
        float width, height;
        std::array<std::u16string, 3> order;
    } cases[] = {
        {1280, 1024, {u".jpg", u"_16x10.jpg", u"_16x9.jpg"}},
        {1680, 1050, {u"_16x10.jpg", u"_16x9.jpg", u".jpg"}},
        {1920, 1080, {u"_16x9.jpg", u"_16x10.jpg", u".jpg"}},
        {1024, 768, {u".jpg", u"_16x10.jpg", u"_16x9.jpg"}},
        {1366, 768, {u"_16x9.jpg", u"_16x10.jpg", u".jpg"}},
        {1440, 900, {u"_16x10.jpg", u"_16x9.jpg", u".jpg"}},
    };
    for (const auto& c : cases) {
        const auto endings = WallpaperEndings(c.width, c.height);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(std::u16string(endings[i]), c.order[i]) << c.width << "x" << c.height << " " << i;
    }
}

// ---- Bonus chapter -------------------------------------------------------------------------------

TEST_F(CExtrasTest, TheUnlockIsAnnouncedOnceAndTheLockFollowsTheBonusChapter) {
    WriteExtrasWindow();
    // The cases: open and not yet announced gives the unlock, with the game sheet active; open and
    // announced gives no unlock, so the window's default art sheet stays; closed shows the lock.
    const struct {
        bool open, shown;
        bool unlockArg;
        bool lockVisible;
        std::string sheet;
    } cases[] = {
        {true, false, true, false, "container_game"},
        {true, true, false, false, "container_art"},
        {false, false, false, true, "container_art"},
    };
    for (const auto& c : cases) {
        CUserProfile& profile = Begin(c.open, c.shown);
        ToMainMenu();
        bool lock = false;
        bool anim = false;
        std::string sheet;
        m_x.unlockArgs.clear();
        // The step reads the lock, the animation and the active sheet while the screen is shown,
        // then closes it with Esc.
        m_x.extrasSteps = {[&](CExtras& s) {
            lock = Visible(s, u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock");
            anim = Visible(s, u"wnd_extras\\anim_unlock");
            sheet = DI20::Utf16ToUtf8(dynamic_cast<DI20::CGUITabControl3*>(
                                          PeekControlPath(s.PeekControl(), u"wnd_extras\\tabctrl_pages"))
                                          ->m_strActiveSheetName.GetText());
            s.Key(c_nGUIMsg3_KeyEsc);
        }};
        // Opening the extras through the menu button goes through m_x.ShowExtras, so unlockArgs
        // records exactly one call per case.
        Send(u"btn_extras");
        EXPECT_EQ(m_x.unlockArgs, std::vector<bool>{c.unlockArg});
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_EQ(anim, c.unlockArg) << "the sender's on list";
        // The lock is only checked when no unlock is announced.
        if (!c.unlockArg) {
            EXPECT_EQ(lock, c.lockVisible);
        }
        CUserProfile stored;
        ASSERT_TRUE(stored.ReadFromFile(u"Profile_test.udt"));
        // The stored profile marks the unlock as shown once it has been announced, or if it was
        // already shown before.
        EXPECT_EQ(stored.m_blBonusUnlockShown, c.shown || c.unlockArg);
        EXPECT_EQ(m_logic->GetGameState(), GS_MainMenu);
        EXPECT_FALSE(profile.m_blBonusChapter);
        EXPECT_FALSE(m_logic->IsFadeActive());
        Stop();
    }
}

// "btn_extras" pauses the menu's background level, hosted by a real level host, while the extras
// screen shows: its rule does not fire however long the screen stays, and fires at the first update
// once the screen is gone.
TEST_F(CExtrasTest, TheBackgroundLevelStandsStillWhileTheScreenShows) {
    WriteExtrasWindow();
    // The background level's root holds var_go and var_done, and a rule "go" sets var_done from
    // var_go. That rule firing is what the test watches.
    Write(
        "prog/Common/data/menu_back.dat",
        gametest::LevelBytes(0x18, 0, [](DI20::CGLevelFrame& root, DI20::CGLevelFrame&, DI20::CGLevelFrame&) {
            sampledata::AddVar(root, u"var_go", false);
            sampledata::AddVar(root, u"var_done", false);
            sampledata::AddRule(root, u"go", {u"var_go"}, {u"var_done"});
        }));
    // The main menu's window hosts the level through a level control named level_back_new that
    // loads menu_back.dat.
    CWindowBuilder menu(u"wnd_mainmenu");
    menu.Text(u"stext_welcome", menu.Container(u"container_buttons"));
    menu.Control<DI20::CGUILevel3>(u"level_back_new")->m_strFileName.Assign(u"menu_back.dat");
    ASSERT_TRUE(menu.SaveTo(Data(), "wnd_mainmenu.wnd"));
    Begin();
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    auto* host = dynamic_cast<DI20::CGUILevel3*>(
        PeekControlPath(m_x.PeekMainMenu()->PeekControl(), u"wnd_mainmenu\\level_back_new"));
    ASSERT_NE(host, nullptr);
    const DI20::TRefPtr<DI20::CGLevel> level(host->PeekLevel());
    ASSERT_TRUE(level);
    // Reads var_done from the root frame, treating a missing variable as false; the found variable
    // is released after it is read.
    const auto done = [&level] {
        DI20::CGBasicLogicVariable* v = level->PeekRootFrame()->FindLogicVariable(u"var_done");
        const bool value = v != nullptr && v->GetValue();
        if (v != nullptr) v->Release();
        return value;
    };
    bool logicWhileShown = true;
    bool doneWhileShown = true;
    // The first step records whether logic runs while the screen is shown and sets var_go. Twenty
    // empty steps then let the screen update many times. The last step reads var_done before
    // closing with Esc.
    m_x.extrasSteps = {[&](CExtras&) {
        logicWhileShown = level->IsLogicActive();
        level->SetRootLogicVariable(u"var_go", true);
    }};
    for (int i = 0; i < 20; ++i)
        m_x.extrasSteps.push_back([](CExtras&) {});
    m_x.extrasSteps.push_back([&](CExtras& s) {
        doneWhileShown = done();
        s.Key(c_nGUIMsg3_KeyEsc);
    });
    Send(u"btn_extras");
    EXPECT_EQ(m_x.unlockArgs.size(), 1u);
    EXPECT_FALSE(logicWhileShown);
    EXPECT_FALSE(doneWhileShown);
    // The same level is still hosted after the screen closes, and its logic is running again. One
    // update is enough for the rule to set var_done.
    EXPECT_EQ(host->PeekLevel(), level.Get());
    EXPECT_TRUE(level->IsLogicActive());
    m_logic->Update(0.05f);
    EXPECT_TRUE(done());
}

TEST_F(CExtrasTest, PlayAsksBeforeAReplayAndStartsTheBonusChapter) {
    WriteExtrasWindow();
    // The cases: a closed chapter is refused; a completed chapter asks about a replay, where No
    // keeps the screen open and Yes starts over; an open, uncompleted chapter starts without
    // asking.
    const struct {
        bool open, completed;
        int32_t answer;
        std::vector<std::string> asked;
        bool starts;
    } cases[] = {
        {false, false, kMsgBoxYes, {"msgWZ_not_allowed"}, false},
        {true, true, kMsgBoxNo, {"msgReplayQuestionWZ"}, false},
        {true, true, kMsgBoxYes, {"msgReplayQuestionWZ"}, true},
        {true, false, kMsgBoxYes, {}, true},
    };
    for (const auto& c : cases) {
        CUserProfile& profile = Begin(c.open, true, c.completed);
        // Step 103 is set so that a reset, which sets the step to 100, can be told apart from no
        // change.
        profile.m_nBonusStep = 103;
        // Chapter 0 and chapter 1 each get one saved level whose state file exists, so SavedFiles
        // shows which save a reset removes.
        for (int chapter = 0; chapter < 2; ++chapter) {
            auto record = std::make_unique<CSavedLevel>();
            const std::string file = chapter == 0 ? "profile_game_m" : "profile_game_b";
            record->m_strLevelFile.Assign(chapter == 0 ? u"m.dat" : u"b.dat");
            record->m_strStateFile.Assign(DI20::Utf8ToUtf16(file).c_str());
            ASSERT_TRUE(
                m_temp.MakeFile("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/" + file, std::vector<uint8_t>{1}));
            profile.m_arrSavedLevels[chapter].push_back(std::move(record));
        }
        ToMainMenu();
        m_real.asked.clear();
        m_x.asked.clear();
        m_x.answer = c.answer;
        bool stayedOpen = false;
        // The second step runs only if the play command left the screen open. It then marks
        // stayedOpen and goes back.
        m_x.extrasSteps = {[&](CExtras& s) { s.Command(u"btn_extras_play"); },
                           [&](CExtras& s) {
                               stayedOpen = true;
                               s.Command(u"btn_back");
                           }};
        Send(u"btn_extras");
        EXPECT_EQ(m_x.asked, c.asked);
        if (!c.asked.empty()) {
            EXPECT_EQ(m_x.lastCaption, "MsgBoxCap_Play");
        }
        EXPECT_EQ(stayedOpen, !c.starts);
        // Only starting over a completed chapter resets it. That removes chapter 1's save
        // "profile_game_b", keeps "profile_game_m" and sets the step to 100.
        const bool reset = c.starts && c.completed;
        const std::vector<std::string> kept = {"profile_game_m"};
        const std::vector<std::string> both = {"profile_game_b", "profile_game_m"};
        EXPECT_EQ(SavedFiles(), reset ? kept : both);
        EXPECT_EQ(profile.m_nBonusStep, reset ? 100 : 103);
        EXPECT_EQ(profile.m_blBonusCompleted, c.completed && !reset);
        EXPECT_EQ(m_logic->GetGameState(), c.starts ? GS_ScenarioStep : GS_MainMenu);
        EXPECT_EQ(m_logic->IsScenarioStepDue(), c.starts);
        EXPECT_EQ(profile.m_blBonusChapter, c.starts);
        // The screen closed dark; only the menu's own fade-in lights it again.
        EXPECT_EQ(m_logic->IsFadeActive(), c.starts);
        Stop();
    }
}

// ---- Pictures ------------------------------------------------------------------------------------

TEST_F(CExtrasTest, ArrowsStopAtTheFirstAndLastPictureThatExistAndTheGuideOpens) {
    WriteExtrasWindow();
    // Only pictures 1 and 2 exist for both art and wallpaper, so "next" from 2 and "previous" from
    // 1 stay where they are.
    for (const char* name : {"w_1_16x9.jpg", "w_2_16x9.jpg", "a_1.png", "a_2.png"})
        WritePicture(name);
    CUserProfile& profile = Begin();
    struct Step {
        const char16_t* button;
        int32_t kind;
        int32_t number;
        const char* shown;
    };
    // Each step records the profile's current number for its kind and the file shown after the
    // press. A press at either end repeats the previous row.
    const Step steps[] = {
        {u"btn_wall_next", CGUIWndExtras::kWallpaper, 2, "w_2_16x9.jpg"},
        {u"btn_wall_next", CGUIWndExtras::kWallpaper, 2, "w_2_16x9.jpg"},
        {u"btn_wall_prev", CGUIWndExtras::kWallpaper, 1, "w_1_16x9.jpg"},
        {u"btn_wall_prev", CGUIWndExtras::kWallpaper, 1, "w_1_16x9.jpg"},
        {u"btn_art_prev", CGUIWndExtras::kArt, 1, "a_1.png"},
        {u"btn_art_next", CGUIWndExtras::kArt, 2, "a_2.png"},
        {u"btn_art_next", CGUIWndExtras::kArt, 2, "a_2.png"},
    };
    std::vector<std::string> first;
    std::vector<std::pair<int32_t, std::string>> seen;
    m_x.extrasSteps = {[&](CExtras& s) {
        first = {Shown(s, CGUIWndExtras::kArt), Shown(s, CGUIWndExtras::kWallpaper)};
        for (const Step& step : steps) {
            s.Command(step.button);
            seen.emplace_back(profile.m_nExtrasNumbers[step.kind], Shown(s, step.kind));
        }
        s.Command(u"btn_guide");
        s.Command(u"btn_back");
    }};
    // The extras screen is shown directly, without the main menu. Back leaves no GUI window open,
    // as the window count checks.
    m_x.ShowExtras(false);
    EXPECT_EQ(first, (std::vector<std::string>{"a_1.png", "w_1_16x9.jpg"}));
    EXPECT_EQ(m_x.guideShows, 1);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, steps[i].number) << i;
        EXPECT_EQ(seen[i].second, steps[i].shown) << i;
    }
    EXPECT_EQ(m_logic->PeekGUIManager()->GetWndCount(), 0);
}

TEST_F(CExtrasTest, SavingTheWallpaperHandsOverOnlyAPictureThatExists) {
    WriteExtrasWindow();
    // Each case gives a display size, the files present, the answer to the question, and the names
    // expected to be handed to the desktop.
    const struct {
        int width, height;
        std::vector<std::string> files;
        int32_t answer;
        std::vector<std::string> handed;
    } cases[] = {
        {1920, 1080, {"w_1.jpg", "w_1_16x9.jpg", "w_1_16x10.jpg"}, kMsgBoxYes, {"w_1_16x9.jpg"}},
        {1680, 1050, {"w_1.jpg", "w_1_16x9.jpg", "w_1_16x10.jpg"}, kMsgBoxYes, {"w_1_16x10.jpg"}},
        {1280, 1024, {"w_1.jpg", "w_1_16x9.jpg", "w_1_16x10.jpg"}, kMsgBoxYes, {"w_1.jpg"}},
        // The screen's own shape is missing: the nearest shape there is (found in any letter case).
        {1920, 1080, {"w_1.jpg", "W_1_16X10.JPG"}, kMsgBoxYes, {"W_1_16X10.JPG"}},
        {1920, 1080, {"w_1.jpg"}, kMsgBoxYes, {"w_1.jpg"}},
        {1920, 1080, {"w_2_16x9.jpg"}, kMsgBoxYes, {}},
        {1920, 1080, {"w_1_16x9.jpg"}, kMsgBoxNo, {}},
    };
    for (const auto& c : cases) {
        SetDisplay(c.width, c.height);
        // The folder is emptied and made again for each case, so pictures from earlier cases
        // cannot be chosen.
        std::filesystem::remove_all(m_temp.Abs("prog/English/Extras"));
        m_temp.MakeDir("prog/English/Extras");
        for (const std::string& file : c.files)
            WritePicture(file);
        Begin();
        g_runs.clear();
        m_x.asked.clear();
        m_x.answer = c.answer;
        m_x.extrasSteps = {[&](CExtras& s) {
            s.Command(u"btn_wall_save");
            s.Command(u"btn_back");
        }};
        m_x.ShowExtras(false);
        // The question is asked on every save. Only Yes with an existing picture of wallpaper 1
        // hands a file over: "w_2_16x9.jpg" alone hands nothing, and No hands nothing.
        EXPECT_EQ(m_x.asked, std::vector<std::string>{"msg_SetWallpaper"});
        EXPECT_EQ(m_x.lastCaption, "MsgBoxCap_wallpaper");
        EXPECT_EQ(Handed(), c.handed) << c.width << "x" << c.height << " " << c.files[0];
        // The log line is expected exactly when the player said Yes and no file was handed.
        const bool logged =
            LogFind("CGUIWndExtras::SaveWallpaper(): no picture of wallpaper 1; the desktop is unchanged") >=
            0;
        EXPECT_EQ(logged, c.answer == kMsgBoxYes && c.handed.empty());
        Stop();
    }
}

// ---- Achievements --------------------------------------------------------------------------------

const char* kEscOnceShown = "wnd wnd_achievements : text x\nstill wnd_achievements : key 27\n";

class CAchievementsTest : public CExtrasTest {
protected:
    // "wnd_achievements.wnd" hosting "achievements.dat": a level whose root frame holds the 32
    // achievement variables, all true before the screen sets them.
    void WriteAchievementFiles() {
        // All 32 variables start true, so any one the screen sets false shows up as off.
        auto root = gametest::NewFrame(u"root", DI20::EGFrameFlags_Discovered);
        for (uint32_t bit = 0; bit < 32; ++bit)
            sampledata::AddVar(*root, GetAchievementKey(1u << bit), true);
        // The written level has a root frame and a Templates frame.
        auto templates = gametest::NewFrame(u"Templates", 0);
        Write("prog/Common/data/achievements.dat", gametest::WrittenLevel(*root, *templates, nullptr));
        CWindowBuilder wnd(u"wnd_achievements");
        wnd.Control<DI20::CGUILevel3>(u"level_back")->m_strFileName.Assign(u"achievements.dat");
        wnd.Button(u"btn_ok");
        ASSERT_TRUE(wnd.SaveTo(Data(), "wnd_achievements.wnd"));
    }
};

TEST_F(CAchievementsTest, TheLevelShowsTheEarnedBitsAndItsCommandsPressTheButtons) {
    WriteAchievementFiles();
    // The three ways the screen is closed: the Esc key, the OK button's command, and a command
    // string event from the level, which must be reported as handled and processed.
    const std::function<void(CScriptedScreen<CGUIWndAchievements>&)> closers[] = {
        [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc); },
        [](auto& s) { s.Command(u"btn_ok"); },
        // An object of the level sends the button's command string.
        [](auto& s) {
            auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(new DI20::CGCmdStringEvent);
            event->m_strCmdID.Assign(u"btn_ok");
            EXPECT_TRUE(s.HandleUserEvent(event.Get()));
            EXPECT_TRUE(event->IsProcessed());
        },
    };
    // 0x80000001 sets bits 0 and 31 only. The test expects those two variables true and the other
    // 30 false.
    Begin().m_dwAchievements = 0x80000001u;
    for (const auto& close : closers) {
        std::vector<std::string> on;
        int off = 0;
        int32_t flags = 0;
        CScriptedScreen<CGUIWndAchievements> screen(*m_logic);
        screen.steps = {[&](auto& s) {
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            auto* host = dynamic_cast<DI20::CGUILevel3*>(
                PeekControlPath(s.PeekControl(), u"wnd_achievements\\level_back"));
            ASSERT_NE(host, nullptr);
            ASSERT_NE(host->PeekLevel(), nullptr);
            for (uint32_t bit = 0; bit < 32; ++bit) {
                DI20::CGBasicLogicVariable* variable =
                    host->PeekLevel()->PeekRootFrame()->FindLogicVariable(GetAchievementKey(1u << bit));
                ASSERT_NE(variable, nullptr);
                if (variable->GetValue())
                    on.push_back(DI20::Utf16ToUtf8(variable->GetName().GetText()));
                else
                    ++off;
                variable->Release();
            }
            close(s);
        }};
        // Each closing leaves the screen's fade active, and it is cleared before the next closer
        // runs so every pass starts the same way.
        EXPECT_EQ(screen.Show(m_logic->PeekGUIManager()), 0);
        EXPECT_EQ(flags, 0x1B);
        EXPECT_EQ(on, (std::vector<std::string>{"var_HO_Quick", "var_AllAchievements"}));
        EXPECT_EQ(off, 30);
        EXPECT_EQ(m_logic->PeekGUIManager()->GetWndCount(), 0);
        EXPECT_TRUE(m_logic->IsFadeActive()) << "closed dark for the caller";
        m_logic->SetFadeActive(false);
    }
}

TEST_F(CAchievementsTest, MainMenuAndPauseOpenItThroughTheWindowsInput) {
    WriteAchievementFiles();
    CWindowBuilder pause(u"wnd_pause");
    for (const char16_t* id : {u"btn_continue", u"btn_achievements", u"btn_options", u"btn_exit"})
        pause.Button(id);
    ASSERT_TRUE(pause.SaveTo(Data(), "wnd_pause.wnd"));
    Begin();
    ToMainMenu();
    // Esc reaches the screen through the game's window procedure once its window has faded in
    // (the fade takes no input).
    g_hMainWnd->proc = &MainWndProc;
    CTestScript script(m_logic);
    ASSERT_TRUE(script.ParseText(kEscOnceShown));
    SetLoopPassHook([](void* user) { static_cast<CTestScript*>(user)->Pass(); }, &script);
    Send(u"btn_achievements");
    EXPECT_EQ(m_x.achievementShows, 1);
    EXPECT_TRUE(script.IsDone());
    EXPECT_FALSE(m_logic->IsFadeActive());
    // The pause screen (of a level) stays open around it.
    m_x.CloseMainMenu();
    CTestScript again(m_logic);
    ASSERT_TRUE(again.ParseText(kEscOnceShown));
    SetLoopPassHook([](void* user) { static_cast<CTestScript*>(user)->Pass(); }, &again);
    CScriptedScreen<CGUIWndPause> screen(*m_logic);
    bool reopened = false;
    screen.steps = {[](auto& s) { s.Command(u"btn_achievements"); },
                    [&](auto& s) {
                        reopened = s.PeekControl() != nullptr;
                        s.Command(u"btn_continue");
                    }};
    screen.Show(m_logic->PeekGUIManager());
    // The hook is removed before the scripts leave scope.
    SetLoopPassHook(nullptr, nullptr);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(screen.m_nResult, CGUIWndPause::kContinue);
    EXPECT_TRUE(again.IsDone());
    EXPECT_EQ(m_logic->PeekGUIManager()->GetWndCount(), 0);
    // Without a player the menu asks for one.
    m_logic->SetCurrentProfile(nullptr);
    m_x.asked.clear();
    Send(u"btn_achievements");
    EXPECT_EQ(m_x.asked, std::vector<std::string>{"UserMustExist"});
    EXPECT_EQ(m_x.achievementShows, 1);
}

} // namespace
