// The scenario runner, the level's loading, saving and completion, the level's commands, the
// achievements and the anti-click penalty, over levels written by the level writer.
#include "engine/effects/effect_event.h"
#include "engine/events/event_kinds.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/renderer.h"
#include "engine/scene/logic_vm.h"
#include "game/screens/gui_wnd_saving.h"
#include "main_logic_fixture.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/file_size_limit.h"
#include "tests/fixtures/support/log_capture.h"

#include <filesystem>

using gametest::CMainLogicTest;

namespace {

// Builds a string command event of kind EGLEID_CmdStringEvent and adopts it into a TRefPtr. The
// second command ID, the LOID and the frame ID are assigned only when given, so a null argument
// leaves that field as the created event has it.
DI20::TRefPtr<DI20::CGCmdStringEvent> Command(const char16_t* id, const char16_t* second = nullptr,
                                              const char16_t* loid = nullptr,
                                              const char16_t* frame = nullptr) {
    auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(
        static_cast<DI20::CGCmdStringEvent*>(DI20::CGEvent::CreateEvent(DI20::EGLEID_CmdStringEvent)));
    event->m_strCmdID.Assign(id);
    if (second) event->m_strSecondCmdID.Assign(second);
    if (loid) event->SetLOID(loid);
    if (frame) event->SetFrameID(frame);
    return event;
}

// Builds the plain command event that carries EGCEC_LevelComplete, which is what HandleUserEvent
// takes as a request to finish the current level.
DI20::TRefPtr<DI20::CGCmdEvent> LevelComplete() {
    auto event = DI20::TRefPtr<DI20::CGCmdEvent>::Adopt(
        static_cast<DI20::CGCmdEvent*>(DI20::CGEvent::CreateEvent(DI20::EGLEID_CmdEvent)));
    event->m_nCmdID = DI20::EGCEC_LevelComplete;
    return event;
}

// Reads a variable of the level's root frame as a bool, and a missing variable reads as false. The
// found variable is released after it is read, so FindLogicVariable must return a counted
// reference.
bool RootVariable(CMainLogic& logic, const char16_t* name) {
    DI20::CGBasicLogicVariable* v = logic.PeekLevel()->PeekRootFrame()->FindLogicVariable(name);
    const bool value = v != nullptr && v->GetValue();
    if (v) v->Release();
    return value;
}

// The name of the renderer's current cursor ("" for none).
std::string CursorName(DI20::CGERenderer* renderer) {
    // Only the two names "default" and "penalty" are tried. The entry's record is matched against
    // the current cursor by address, so any cursor outside those two, or none at all, yields "".
    const DI20::CGERCursorTable& table = renderer->GetCursorTable();
    for (const char16_t* name : {u"default", u"penalty"}) {
        const DI20::SGERCursorEntry* entry = table.FindByName(name);
        if (entry != nullptr && &entry->record == renderer->GetCurrentCursor())
            return DI20::Utf16ToUtf8(name);
    }
    return "";
}

// Fixture helpers that bring the game to a known state: Ready stops at the main menu, and InLevel
// goes on to load Level_Main.dat directly, outside any scenario.
class CLevelTest : public CMainLogicTest {
protected:
    // A started game at its main menu with a player of that difficulty and the level in the data
    // folder (scene frame flags as given).
    CMainLogic& Ready(int32_t difficulty, uint32_t sceneFlags = 0x18) {
        // The level has to be in the data folder before Run, so the started game can find it. The
        // scene flags go straight into the writer; the completion test passes 0 to get a frame
        // with no pop-ups.
        Write("prog/Common/data/Level_Main.dat", gametest::LevelBytes(sceneFlags));
        CMainLogic& logic = Run();
        // EXPECT rather than ASSERT, so the logic is still returned if the menu is never reached
        // and the calling test goes on to report its own failures.
        EXPECT_TRUE(UpdateUntil(GS_MainMenu));
        UseProfile(difficulty);
        return logic;
    }
    // "ClickPenalty.fx" of the data folder: an empty effect container, written by the effect writer.
    void WritePenaltyEffect() {
        // The effect classes are registered before CreateEffect is asked for a container.
        DI20::RegisterEffectClasses();
        DI20::TRefPtr<DI20::CGEffect> effect =
            DI20::TRefPtr<DI20::CGEffect>::Adopt(DI20::CreateEffect(DI20::EFFECT_CONTAINER));
        ASSERT_TRUE(effect);
        // The memory file starts at 1024 bytes. Only GetSize(false) bytes, the saved effect, are
        // copied out to the data folder.
        DI20::CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(effect->Save(file));
        Write("prog/Common/data/ClickPenalty.fx",
              std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize(false)));
    }
    // Loading the file through the fixture puts the game in GS_Level without running a scenario
    // step, so no script.map is needed.
    CMainLogic& InLevel(int32_t difficulty, uint32_t sceneFlags = 0x18) {
        CMainLogic& logic = Ready(difficulty, sceneFlags);
        EXPECT_TRUE(LoadLevelFile(u"Level_Main.dat"));
        EXPECT_EQ(logic.GetGameState(), GS_Level);
        return logic;
    }
};

} // namespace

// ---- Scenario ---------------------------------------------------------------------------------------

TEST_F(CLevelTest, ScenarioRunsEveryStepKind) {
    // yq_num_steps gives the main chapter's count, and each step is keyed by its index. The steps
    // run movie, book up to 3, next, loading_screen, yq_game_over, wz_game_over and
    // survey_complete, and the last two are reached only by setting m_nMainStep below.
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "7"},
                                               {"0_step_cmd", "movie"},
                                               {"0_step_data", "intro.vs"},
                                               {"1_step_cmd", "book"},
                                               {"1_step_data", "3"},
                                               {"2_step_cmd", "next"},
                                               {"3_step_cmd", "loading_screen"},
                                               {"4_step_cmd", "yq_game_over"},
                                               {"5_step_cmd", "wz_game_over"},
                                               {"6_step_cmd", "survey_complete"}});
    CMainLogic& logic = Ready(0);
    CUserProfile& profile = *logic.PeekProfile();
    // The book starts at 1 opened chapter, so the book step visibly raises it to its data value of
    // 3.
    profile.m_book.m_nOpened = 1;
    // Cleared so that only the calls Play and the updates make are compared.
    m_screens.calls.clear();
    Play();
    // At most 10 updates, stopping as soon as the scenario is back at the main menu.
    for (int i = 0; i < 10 && logic.GetGameState() != GS_MainMenu; ++i)
        logic.Update(0.02f);
    // The "next" step adds no screen call. The loading screen is shown and closed by its own step,
    // and the game-over step brings back the main menu.
    const std::vector<std::string> expected = {"CloseMainMenu", "ShowMovie(intro.vs)", "ShowStoryBook",
                                               "ShowLoading",   "CloseLoading",        "ShowMainMenu(1)"};
    EXPECT_EQ(m_screens.calls, expected);
    EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
    EXPECT_EQ(profile.m_nMainStep, 4); // the game-over step does not advance
    EXPECT_EQ(profile.m_book.m_nOpened, 3);
    EXPECT_TRUE(profile.m_blGameCompleted);
    EXPECT_TRUE(profile.m_blBonusOpen);

    // Starting at the wz_game_over step marks the bonus completed and leaves the game at the main
    // menu.
    profile.m_nMainStep = 5;
    Play();
    EXPECT_TRUE(profile.m_blBonusCompleted);
    EXPECT_EQ(logic.GetGameState(), GS_MainMenu);

    // m_blGameCompleted is cleared first, so its being set again proves survey_complete sets it.
    // That step also shows the end screen and asks the program to quit.
    profile.m_nMainStep = 6;
    profile.m_blGameCompleted = false;
    Play();
    EXPECT_EQ(m_screens.calls.back(), "ShowEndScreen");
    EXPECT_TRUE(profile.m_blGameCompleted);
    EXPECT_TRUE(logic.IsQuitRequested());
}

TEST_F(CLevelTest, CountersWrapAndTheFirstKindWordWins) {
    // The main chapter has 2 steps and the bonus chapter 102. Step 0's command holds several kind
    // words and is read as a level, step 101's "book or next" as a book, and step 1's unknown
    // words as no kind.
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "2"},
                                               {"wz_num_steps", "102"},
                                               {"0_step_cmd", "movie_level_book"},
                                               {"101_step_cmd", "book or next"},
                                               {"1_step_cmd", "nothing known"}});
    CMainLogic& logic = Ready(0);
    CUserProfile& profile = *logic.PeekProfile();
    EXPECT_EQ(logic.GetStepKind(), SK_Level);
    // From step 0 the next step is 1, whose kind is SK_None. From step 1, with a count of 2, the
    // next call wraps to 0.
    EXPECT_EQ(logic.NextScenarioStep(), 1);
    EXPECT_EQ(logic.GetStepKind(), SK_None);
    EXPECT_EQ(logic.NextScenarioStep(), 0);
    // The bonus chapter flag switches the step kind over to m_nBonusStep and the wz counters.
    profile.m_blBonusChapter = true;
    profile.m_nBonusStep = 101;
    EXPECT_EQ(logic.GetStepKind(), SK_Book);
    EXPECT_EQ(logic.NextScenarioStep(), 100);
    // Back to the main chapter, so the book calls below act on the main-chapter step.
    profile.m_blBonusChapter = false;
    // A step without "_step_maxbook" still writes the profile.
    std::filesystem::remove(m_userFolder + "Profile_test.udt");
    profile.m_book.m_nOpened = 2;
    // With no maximum in the step, the count stays at the 2 already opened, yet the profile is
    // still written.
    EXPECT_EQ(logic.RaiseBookChapterCount(logic.GetStepMaxBook()), 2);
    EXPECT_TRUE(std::filesystem::exists(m_userFolder + "Profile_test.udt"));
    // A lower value never lowers the count: asking for 1 leaves 2.
    EXPECT_EQ(logic.RaiseBookChapterCount(1), 2);
}

TEST_F(CLevelTest, BrokenScenarioEndsAtTheMenuWithOneMessage) {
    // One case has no script.map at all. The other has a script without yq_num_steps whose step 0
    // names a level that does not exist.
    struct Case {
        const char* name;
        bool script;
    } cases[] = {{"no script.map", false}, {"count 0, missing level", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script)
            WriteTable("prog/Common/data/script.map", {{"0_step_cmd", "level"}, {"0_step_data", "Gone.dat"}});
        // Each case starts its own game. The Stop and window teardown at the end of the loop let
        // the next Ready begin from nothing.
        CMainLogic& logic = Ready(0);
        m_screens.calls.clear();
        Play();
        for (int i = 0; i < 5; ++i)
            logic.Update(0.02f);
        EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
        // Exactly one message box of any kind, and that box carries the text for its case.
        EXPECT_EQ(m_screens.Count("MessageBox("), 1);
        EXPECT_EQ(m_screens.Count(c.script ? "MessageBox(Fatal error! Level not found!"
                                           : "MessageBox(Fatal error! Can't start Level!"),
                  1);
        Stop();
        plat::DestroyWindowRecord(m_hHeadless);
        m_hHeadless = nullptr;
    }
}

// Put aside with a log line naming where it went: beside, never over, a saved game of that name
// put aside before.
TEST_F(CLevelTest, GarbageSavedGameIsPutAsideAndTheLevelStartsAfresh) {
    // A one-step scenario that loads Level_Main.dat, so Play goes through the saved-game path of
    // the level step.
    WriteTable("prog/Common/data/script.map",
               {{"yq_num_steps", "1"}, {"0_step_cmd", "level"}, {"0_step_data", "Level_Main.dat"}});
    const std::string user = "xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    const std::string saved = "profile_game_1_2_Level_Main.dat";
    // The first pass has nothing earlier set aside. The second leaves an older ".bad" file, to
    // show the new one takes the next free name.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "beside an earlier one" : "nothing earlier");
        // The user folder is emptied for each pass, so files from the first pass cannot decide the
        // second.
        std::filesystem::remove_all(m_temp.Abs(user));
        m_temp.MakeDir(user);
        if (earlier) Write(user + saved + ".bad", std::vector<uint8_t>(8, 0x11));
        CMainLogic& logic = Ready(0);
        // Forty bytes of 0xEE do not load as a saved game. The profile's record is then pointed at
        // that file, so the level step tries it.
        Write(user + saved, std::vector<uint8_t>(40, 0xEE));
        logic.PeekProfile()
            ->FindOrAddSavedLevel(u"Level_Main.dat")
            ->m_strStateFile.Assign(DI20::Utf8ToUtf16(saved).c_str());
        m_screens.calls.clear();
        Play();
        EXPECT_EQ(logic.GetGameState(), GS_Level);
        ASSERT_NE(logic.PeekLevel(), nullptr);
        // With ".bad" already taken, the garbage goes to ".1.bad" instead.
        const std::string aside = saved + (earlier ? ".1.bad" : ".bad");
        // The unreadable file is moved, not removed, and its bytes are unchanged.
        EXPECT_EQ(m_temp.ReadBytes(user + aside), std::vector<uint8_t>(40, 0xEE));
        // LogFind returns a negative value when the line is absent. The line names both the saved
        // game and where it was put.
        EXPECT_GE(LogFind("CMainLogic::RunLevelStep(): the saved game \"" + saved +
                          "\" does not load: put aside as \"" + aside + "\""),
                  0);
        if (earlier) {
            EXPECT_EQ(m_temp.ReadBytes(user + saved + ".bad"), std::vector<uint8_t>(8, 0x11));
        }
        // One warning box about the corrupt user file, and no other box.
        EXPECT_EQ(m_screens.Count("MessageBox(CorruptUserFile,MsgBoxCap_warning"), 1);
        EXPECT_EQ(m_screens.Count("MessageBox("), 1);
        // The record's state file is cleared, so a later start does not try the set-aside file
        // again.
        EXPECT_FALSE(logic.PeekProfile()->FindOrAddSavedLevel(u"Level_Main.dat")->m_strStateFile.HasText());
        Stop();
        plat::DestroyWindowRecord(m_hHeadless);
        m_hHeadless = nullptr;
    }
}

TEST_F(CLevelTest, SavedGameNamesOutsideTheUserFolderAreNeverOpened) {
    WriteTable("prog/Common/data/script.map",
               {{"yq_num_steps", "1"}, {"0_step_cmd", "level"}, {"0_step_data", "Level_Main.dat"}});
    CMainLogic& logic = Ready(0);
    // The file sits one folder above the user folder, and the state name "../profile_game_outside"
    // points at it.
    Write("xdg/Lotho/profile_game_outside", std::vector<uint8_t>(40, 0xEE));
    logic.PeekProfile()
        ->FindOrAddSavedLevel(u"Level_Main.dat")
        ->m_strStateFile.Assign(u"../profile_game_outside");
    m_screens.calls.clear();
    Play();
    // The level still starts fresh. The outside file is left where it is, and unlike a garbage
    // file inside the folder it brings no message box.
    EXPECT_EQ(logic.GetGameState(), GS_Level);
    EXPECT_NE(logic.PeekLevel(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_temp.Abs("xdg/Lotho/profile_game_outside")));
    EXPECT_EQ(m_screens.Count("MessageBox("), 0);
}

// ---- Level loading and saving
// ------------------------------------------------------------------------------

TEST_F(CLevelTest, DifficultySetsModeAndHintPeriods) {
    // For each difficulty: the level's game mode, its auto-hint period and its glint period.
    struct Case {
        int32_t difficulty;
        int32_t mode;
        float hint;
        float glint;
    } cases[] = {{0, 1, 40.0f, 10.0f}, {1, 2, 70.0f, 20.0f}, {2, 3, 550.0f, 145.0f}};
    // One game is reused. Only the profile's difficulty changes between loads, which shows that
    // each LoadLevelFile reads it anew.
    CMainLogic& logic = Ready(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        logic.PeekProfile()->m_nDifficulty = c.difficulty;
        ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
        DI20::CGLevel* level = logic.PeekLevel();
        EXPECT_EQ(level->GetGameMode(), c.mode);
        // The screen rectangle, 12,60 to 1012,670, is the same at every difficulty.
        EXPECT_FLOAT_EQ(level->GetScreenRect().left, 12.0f);
        EXPECT_FLOAT_EQ(level->GetScreenRect().top, 60.0f);
        EXPECT_FLOAT_EQ(level->GetScreenRect().right, 1012.0f);
        EXPECT_FLOAT_EQ(level->GetScreenRect().bottom, 670.0f);
        EXPECT_FLOAT_EQ(level->PeekLogicVM()->GetAutoHintPeriod(), c.hint);
        EXPECT_FLOAT_EQ(level->PeekLogicVM()->GetGlintPeriod(), c.glint);
        // SysVar_AdvancedMode is true at difficulties 1 and 2 and false at 0.
        EXPECT_EQ(level->GetSystemVariableValue(u"SysVar_AdvancedMode"), c.difficulty != 0);
        EXPECT_FALSE(logic.IsFadeActive());
    }
}

TEST_F(CLevelTest, SavesKeepOnePairAndAFailedSaveKeepsTheOld) {
    CMainLogic& logic = InLevel(0);
    m_screens.giveDataBlock = true;
    // A save that fails is logged as failed (caught here: the log file cannot grow while the
    // failure is made), one that works is not.
    const std::u16string failed = u"CMainLogic::UserSaveCurLevel: \"Level_Main.dat\" was not saved";
    {
        // Two saves in a row that both work: neither may log the failure line.
        testsupport::CLogCapture log;
        ASSERT_TRUE(logic.UserSaveCurLevel());
        ASSERT_TRUE(logic.UserSaveCurLevel());
        EXPECT_FALSE(log.Mentions(failed.c_str()));
    }
    // After two saves only two files remain, the state file and the GUI file the record names, so
    // the second save replaced the first pair.
    std::vector<std::string> files = SavedFiles();
    ASSERT_EQ(files.size(), 2u);
    const CSavedLevel* record = logic.PeekProfile()->FindOrAddSavedLevel(u"Level_Main.dat");
    const std::string state = DI20::Utf16ToUtf8(record->m_strStateFile.GetText());
    const std::string gui = DI20::Utf16ToUtf8(record->m_strGuiFile.GetText());
    EXPECT_NE(std::find(files.begin(), files.end(), state), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), gui), files.end());
    // The size is kept to show the failed save leaves the old state file untouched.
    const auto stateSize = std::filesystem::file_size(m_userFolder + state);
    {
        testsupport::CLogCapture log;
        // Files are capped at 64 bytes so the save cannot be written. Ok() checks that the cap
        // took effect before the failure is relied on.
        testsupport::CFileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(logic.UserSaveCurLevel());
        EXPECT_TRUE(log.Has(failed));
    }
    // After the failure the record names the same file, that file keeps its size, the folder holds
    // the same files, and the level is no longer marked as saving.
    EXPECT_EQ(DI20::Utf16ToUtf8(record->m_strStateFile.GetText()), state);
    EXPECT_EQ(std::filesystem::file_size(m_userFolder + state), stateSize);
    EXPECT_EQ(SavedFiles(), files);
    EXPECT_FALSE(logic.IsLevelSaving());
}

TEST_F(CLevelTest, TheSaverHoldsAHandlerWithoutAWindowAroundTheSave) {
    CMainLogic& logic = InLevel(0);
    DI20::CGUIManager3* manager = logic.PeekGUIManager();
    const int32_t windows = manager->GetWndCount();
    // Filled from inside the save. The defaults, null handler, window true and windows -1, show
    // whether the callback ran at all.
    struct Seen {
        CGUIWndSaving* handler = nullptr;
        bool saving = false;
        bool window = true;
        int32_t windows = -1;
        int32_t answers = 0;
    } seen;
    // Runs while the save takes the border's block. It records the saving handler and the window
    // count, then offers a Command and a CloseWnd message from btn_exit and adds up the handler's
    // answers.
    m_screens.onTakeBorderBlock = [&] {
        seen.handler = logic.PeekSaving();
        seen.saving = logic.IsLevelSaving();
        seen.windows = manager->GetWndCount();
        if (seen.handler == nullptr) return;
        seen.window = seen.handler->PeekControl() != nullptr;
        for (int32_t id : {DI20::c_nGUIMsg3_Command, DI20::c_nGUIMsg3_CloseWnd}) {
            DI20::CGUIMessageRecord message;
            message.m_nMsgID = id;
            message.m_strCtrlID.Assign(u"btn_exit");
            seen.answers += seen.handler->OnGUIMessage(message);
        }
    };
    // No handler exists before the save starts.
    EXPECT_EQ(logic.PeekSaving(), nullptr);
    ASSERT_TRUE(logic.UserSaveCurLevel());
    EXPECT_NE(seen.handler, nullptr);
    EXPECT_TRUE(seen.saving);
    EXPECT_FALSE(seen.window) << "it loads no window";
    EXPECT_EQ(seen.windows, windows);
    EXPECT_EQ(seen.answers, 0) << "it handles no message";
    EXPECT_EQ(logic.PeekSaving(), nullptr) << "gone with the save";

    // A save that does not start makes none.
    seen = Seen{};
    // With no current profile the save does not start, so the callback never runs and windows
    // stays -1.
    logic.SetCurrentProfile(nullptr);
    EXPECT_FALSE(logic.UserSaveCurLevel());
    EXPECT_EQ(seen.windows, -1);
    EXPECT_EQ(logic.PeekSaving(), nullptr);
}

TEST_F(CLevelTest, ScreenStateComesBackWithTheLevelAndAGarbledOneIsRefused) {
    CMainLogic& logic = InLevel(0);
    m_screens.giveDataBlock = true;
    // A save with a block, a clean state and a reload: the saved block is applied to wnd_border
    // exactly once.
    ASSERT_TRUE(logic.UserSaveCurLevel());
    logic.CleanCurGameState();
    m_screens.calls.clear();
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    EXPECT_EQ(m_screens.Count("ApplyBlock(wnd_border)"), 1);

    const CSavedLevel* record = logic.PeekProfile()->FindOrAddSavedLevel(u"Level_Main.dat");
    const std::string gui = DI20::Utf16ToUtf8(record->m_strGuiFile.GetText());
    // The GUI file is overwritten with six bytes that do not read as a block. The level still
    // loads, and no block is applied.
    Write("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/" + gui, std::vector<uint8_t>{0x03, 0, 0, 0, 0xFF, 0xFF});
    logic.CleanCurGameState();
    m_screens.calls.clear();
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    EXPECT_EQ(m_screens.Count("ApplyBlock("), 0);
    EXPECT_EQ(logic.GetGameState(), GS_Level);
}

TEST_F(CLevelTest, HardModeStopsTheFillButtonsRecharging) {
    CMainLogic& logic = Ready(0);
    DI20::CGUIManager3* gui = logic.PeekGUIManager();
    {
        // Builds wnd_border, holding container_right with the skip and hint fill buttons. It saves
        // them to memory and reads them back through the GUI manager, where FindControl later
        // looks.
        auto wnd = DI20::TRefPtr<DI20::CGUIWnd3>::Adopt(new DI20::CGUIWnd3());
        wnd->SetID(u"wnd_border");
        auto box = DI20::TRefPtr<DI20::CGUIContainer3>::Adopt(new DI20::CGUIContainer3());
        box->SetID(u"container_right");
        for (const char16_t* id : {u"fillbtn_skip", u"fillbtn_hint"}) {
            auto button = DI20::TRefPtr<DI20::CGUIFillButton3>::Adopt(new DI20::CGUIFillButton3());
            button->SetID(id);
            box->AddChild(button.Get());
        }
        wnd->AddChild(box.Get());
        DI20::CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
        const bool saved = wnd->Save(file);
        wnd->Clear(); // parts the tree built here
        ASSERT_TRUE(saved);
        file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        auto read = DI20::TRefPtr<DI20::CGUIWnd3>::Adopt(gui->ReadWnd(file, 0));
        ASSERT_TRUE(read);
    }
    // Counts the two buttons that have GUI_FLAG_WANT_TU set. A control that cannot be found fails
    // the expectation and is not counted.
    const auto recharging = [gui]() {
        int on = 0;
        for (const char16_t* id : {u"fillbtn_skip", u"fillbtn_hint"}) {
            auto control = DI20::TRefPtr<DI20::CGUIControl3>::Adopt(
                gui->FindControl(u"wnd_border\\container_right", id));
            EXPECT_TRUE(control);
            if (control && (control->GetGUIFlags() & DI20::GUI_FLAG_WANT_TU)) ++on;
        }
        return on;
    };
    // The order 2, 1, 2, 0 shows that hard mode clears the flag on both buttons and that an easier
    // load sets it again each time.
    for (const auto& [difficulty, expected] :
         {std::pair{2, 0}, std::pair{1, 2}, std::pair{2, 0}, std::pair{0, 2}}) {
        logic.PeekProfile()->m_nDifficulty = difficulty;
        ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
        EXPECT_EQ(recharging(), expected) << difficulty;
    }
}

TEST_F(CLevelTest, LevelNameWithSeparatorsSaves) {
    CMainLogic& logic = Ready(0);
    // The backslash in the level name must not reach the saved file's name. The check below finds
    // "sub_Level_Main.dat" in it.
    ASSERT_TRUE(LoadLevelFile(u"sub\\Level_Main.dat"));
    ASSERT_TRUE(logic.UserSaveCurLevel());
    const std::vector<std::string> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("sub_Level_Main.dat"), std::string::npos);
}

TEST_F(CLevelTest, AutosaveWaitsForTheDrop) {
    CMainLogic& logic = InLevel(0);
    DI20::CGLogicVM* vm = logic.PeekLevel()->PeekLogicVM();
    DI20::CGLevelFrame* scene = logic.PeekLevel()->PeekActiveFrame();
    // The active frame's first child is attached to the cursor, as an item being carried.
    auto item = DI20::TRefPtr<DI20::CGLevelObject>::Adopt(scene->GetChild(0));
    ASSERT_TRUE(item);
    ASSERT_TRUE(vm->AttachCursorObject(item.Get(), scene));
    // A countdown of 0 makes the autosave due at the next update, but no file is written while the
    // item is held.
    logic.SetAutosaveCountdown(0.0);
    logic.Update(0.02f);
    EXPECT_TRUE(SavedFiles().empty());
    // Once the item is dropped, the next update saves one file and sets the countdown back to 180
    // s.
    ASSERT_TRUE(logic.PeekLevel()->DetachCursorObject());
    logic.Update(0.02f);
    EXPECT_EQ(SavedFiles().size(), 1u);
    EXPECT_DOUBLE_EQ(logic.GetAutosaveCountdown(), 180.0);
}

// ---- Completion
// ------------------------------------------------------------------------------------------------

TEST_F(CLevelTest, CompletionShowsThePopUpsThenSavesAndMovesOn) {
    // The level step is followed by yq_game_over, so the end of the completion can be seen to run
    // the next step.
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "2"},
                                               {"0_step_cmd", "level"},
                                               {"0_step_data", "Level_Main.dat"},
                                               {"1_step_cmd", "yq_game_over"}});
    CMainLogic& logic = Ready(0);
    Play();
    ASSERT_EQ(logic.GetGameState(), GS_Level);
    m_screens.calls.clear();
    auto event = LevelComplete();
    // The event is handled and marked processed. While the completion is running, a second
    // OnLevelComplete returns false.
    EXPECT_TRUE(logic.HandleUserEvent(event.Get()));
    EXPECT_TRUE(event->IsProcessed());
    EXPECT_FALSE(logic.OnLevelComplete(0.75f)); // a second is ignored
    double now = 0.0;
    double lastPopUp = -1.0;
    double finished = -1.0;
    // Up to 400 updates of 0.05 s, 20 s in all. This notes the time of the last Achievement pop-up
    // and the time the level is gone.
    for (int i = 0; i < 400 && finished < 0.0; ++i) {
        const size_t before = m_screens.calls.size();
        logic.Update(0.05f);
        now += 0.05;
        for (size_t k = before; k < m_screens.calls.size(); ++k) {
            if (m_screens.calls[k].rfind("Achievement(", 0) == 0) lastPopUp = now;
        }
        if (logic.PeekLevel() == nullptr) finished = now;
    }
    std::vector<std::string> popUps;
    for (const std::string& call : m_screens.calls) {
        if (call.rfind("Achievement(", 0) == 0) popUps.push_back(call);
    }
    // Two pop-ups, in this order.
    EXPECT_EQ(popUps, (std::vector<std::string>{"Achievement(0x10000)", "Achievement(0x4000)"}));
    ASSERT_GT(finished, 0.0);
    // The level is unloaded no sooner than 3 s after the last pop-up.
    EXPECT_GE(finished - lastPopUp, 3.0 - 1e-6);
    // One saved file, the main step moved on to 1, and the game-over step it led to has set
    // m_blGameCompleted.
    EXPECT_EQ(SavedFiles().size(), 1u);
    EXPECT_EQ(logic.PeekProfile()->m_nMainStep, 1);
    EXPECT_TRUE(logic.PeekProfile()->m_blGameCompleted); // the next step ran
}

TEST_F(CLevelTest, CompletionOutsideALevelOrInAFrameWithoutPopUps) {
    // At the main menu, with scene flags 0, the completion event is still consumed and marked
    // processed but starts no completion.
    CMainLogic& logic = Ready(0, 0);
    auto event = LevelComplete();
    EXPECT_TRUE(logic.HandleUserEvent(event.Get()));
    EXPECT_TRUE(event->IsProcessed());
    EXPECT_FALSE(logic.IsLevelCompleting());

    // The final frame is neither listed nor flagged: the completion ends 5 s in, pop-ups flushed.
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    ASSERT_TRUE(logic.OnLevelComplete(0.75f));
    double now = 0.0;
    // Updates until the level is gone, stopping at 20 s.
    while (logic.PeekLevel() != nullptr && now < 20.0) {
        logic.Update(0.05f);
        now += 0.05;
    }
    EXPECT_EQ(logic.PeekLevel(), nullptr);
    // The level ends between 5 s and 6.5 s in. No pop-up is shown, yet both achievement bits are
    // recorded.
    EXPECT_GE(now, 5.0 - 1e-3);
    EXPECT_LT(now, 6.5);
    EXPECT_EQ(m_screens.Count("Achievement("), 0);
    EXPECT_EQ(logic.PeekProfile()->m_dwAchievements & 0x14000u, 0x14000u);
}

// ---- Commands
// ----------------------------------------------------------------------------------------------------

TEST_F(CLevelTest, NotesSetOneBitEachAndAllFourteenQueueTheirAchievement) {
    CMainLogic& logic = InLevel(0);
    CUserProfile& profile = *logic.PeekProfile();
    // Note n sets bit n-1: "1" gives 0x1. "0" and "x" set nothing.
    logic.HandleUserEvent(Command(u"note", u"0").Get());
    logic.HandleUserEvent(Command(u"note", u"1").Get());
    EXPECT_EQ(profile.m_dwFoundNotes, 0x1u);
    logic.HandleUserEvent(Command(u"note", u"x").Get());
    EXPECT_EQ(profile.m_dwFoundNotes, 0x1u);
    for (int n = 1; n <= 13; ++n)
        logic.HandleUserEvent(Command(u"note", DI20::Utf8ToUtf16(std::to_string(n)).c_str()).Get());
    // After notes 1 to 13 the mask is 0x1FFF and nothing is queued. Note 14 makes it 0x3FFF, all
    // fourteen, and queues one achievement with mask 0x2000.
    EXPECT_TRUE(profile.m_arrAchievementQueue.empty());
    logic.HandleUserEvent(Command(u"note", u"14").Get());
    EXPECT_EQ(profile.m_dwFoundNotes, 0x3FFFu);
    ASSERT_EQ(profile.m_arrAchievementQueue.size(), 1u);
    EXPECT_EQ(profile.m_arrAchievementQueue[0].m_dwMask, 0x2000u);
}

TEST_F(CLevelTest, MessageBoxCommandsSetTheirVariable) {
    // A yes or a no sets var_q to the answer. At difficulty 2 the var_tutorial_enable question
    // shows no box at all.
    struct Case {
        int32_t difficulty;
        const char16_t* loid;
        int32_t answer;
        bool expected;
        int boxes;
    } cases[] = {{0, u"var_q", kMsgBoxYes, true, 1},
                 {0, u"var_q", kMsgBoxNo, false, 1},
                 {2, u"var_tutorial_enable", kMsgBoxYes, false, 0}};
    CMainLogic& logic = InLevel(0);
    for (const Case& c : cases) {
        logic.PeekProfile()->m_nDifficulty = c.difficulty;
        m_screens.calls.clear();
        m_screens.messageBoxAnswer = c.answer;
        // The variable is preset to the opposite of the expected value, so any change is visible.
        logic.PeekLevel()->SetRootLogicVariable(c.loid, !c.expected);
        auto event = Command(u"msg_box", u"question_text", c.loid, u"question_caption");
        EXPECT_TRUE(logic.HandleUserEvent(event.Get()));
        EXPECT_TRUE(event->IsProcessed());
        EXPECT_EQ(m_screens.Count("MessageBox(question_text,question_caption,6,0x80000007)"), c.boxes);
        // The tutorial case checks only that no box appears.
        if (std::u16string_view(c.loid) == u"var_q") {
            EXPECT_EQ(RootVariable(logic, u"var_q"), c.expected);
        }
    }
    // Any other command with a variable sets it; an empty command is only marked processed.
    logic.PeekLevel()->SetRootLogicVariable(u"var_q", false);
    // show_map with a LOID sets that variable true and enables the map button.
    logic.HandleUserEvent(Command(u"show_map", nullptr, u"var_q").Get());
    EXPECT_TRUE(RootVariable(logic, u"var_q"));
    EXPECT_EQ(m_screens.calls.back(), "EnableMapButton");
    const size_t calls = m_screens.calls.size();
    // An empty command ID leaves the variable false and makes no screen call.
    auto empty = Command(u"", nullptr, u"var_q");
    logic.PeekLevel()->SetRootLogicVariable(u"var_q", false);
    EXPECT_TRUE(logic.HandleUserEvent(empty.Get()));
    EXPECT_TRUE(empty->IsProcessed());
    EXPECT_FALSE(RootVariable(logic, u"var_q"));
    EXPECT_EQ(m_screens.calls.size(), calls);
}

// ---- Achievements
// ------------------------------------------------------------------------------------------------

TEST_F(CLevelTest, AchievementsWaitAwardOnceAndCompleteTheSet) {
    CMainLogic& logic = InLevel(0);
    CUserProfile& profile = *logic.PeekProfile();
    // While pop-ups cannot be shown, an achievement queued with a 2 s delay stays queued through 3
    // s of updates.
    m_screens.canShowAchievement = false;
    logic.QueueAchievement(0x2, 2.0f);
    for (int i = 0; i < 60; ++i)
        logic.Update(0.05f);
    EXPECT_EQ(m_screens.Count("Achievement("), 0);
    m_screens.canShowAchievement = true;
    // After 1.5 s of allowed updates it is still not shown, so the delay counts only while showing
    // is allowed. The next 1 s, 2.5 s in all, shows it.
    for (int i = 0; i < 30; ++i)
        logic.Update(0.05f);
    EXPECT_EQ(m_screens.Count("Achievement(0x2)"), 0); // its 2 s had not run while it waited
    for (int i = 0; i < 20; ++i)
        logic.Update(0.05f);
    EXPECT_EQ(m_screens.Count("Achievement(0x2)"), 1);

    // 0x2 is already earned, so queueing it again adds nothing.
    logic.QueueAchievement(0x2, 0.1f); // earned: nothing queued
    EXPECT_TRUE(profile.m_arrAchievementQueue.empty());

    // Every bit below 0x40000000 is set, so earning 0x40000000 completes the set: 0x80000000
    // follows, and all 32 bits end up set.
    profile.m_dwAchievements = 0x3FFFFFFFu;
    logic.QueueAchievement(0x40000000, 0.1f);
    for (int i = 0; i < 40; ++i)
        logic.Update(0.05f);
    EXPECT_EQ(m_screens.Count("Achievement(0x40000000)"), 1);
    EXPECT_EQ(m_screens.Count("Achievement(0x80000000)"), 1);
    EXPECT_EQ(profile.m_dwAchievements, 0xFFFFFFFFu);

    profile.m_dwAchievements = 0;
    // 17999.99 s plus one 0.02 s update gives 18000.01 s, which queues 0x8000. Pop-ups are blocked
    // so it stays in the queue to be checked.
    profile.m_dPlayTime = 17999.99;
    m_screens.canShowAchievement = false;
    logic.Update(0.02f);
    ASSERT_FALSE(profile.m_arrAchievementQueue.empty());
    EXPECT_EQ(profile.m_arrAchievementQueue.back().m_dwMask, 0x8000u);
}

// ---- Anti-click penalty
// ------------------------------------------------------------------------------------------

TEST_F(CLevelTest, QuickUnhandledClicksStartThePenaltyInAdvancedOnly) {
    // Gives the anti-click penalty its effect file, plus a cursor table that names "default" and
    // "penalty" with a 16x16 picture for each.
    WritePenaltyEffect();
    WriteTable("prog/Common/data/MCT.loc", {{"default", "arrow.png"}, {"penalty", "cross.png"}});
    for (const char* picture : {"prog/Common/data/arrow.png", "prog/Common/data/cross.png"})
        Write(picture, gfxfix::WritePng(gfxfix::MakePicture(16, 16), gfxfix::PngKind::Rgba8));
    struct Case {
        const char* name;
        int32_t difficulty;
        uint32_t result;
        float y;
        bool penalty;
    } cases[] = {{"advanced", 1, 0, 300.0f, true},
                 {"inventory row", 1, 0, 700.0f, false},
                 {"used click", 1, 0x8, 300.0f, false},
                 {"casual", 0, 0, 300.0f, false}};
    CMainLogic& logic = InLevel(0);
    DI20::CGERenderer* renderer = logic.PeekRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.PeekProfile()->m_nDifficulty = c.difficulty;
        // ispy_enable comes before the clicks of each case, and ispy_complete ends each case.
        logic.HandleUserEvent(Command(u"ispy_enable").Get());
        // Five clicks, 0.5 s apart, then a last 0.5 s update before checking.
        for (int i = 0; i < 5; ++i) {
            if (i > 0) logic.Update(0.5f);
            logic.OnLevelClick(c.result, 400.0f, c.y, 1);
        }
        logic.Update(0.5f);
        EXPECT_EQ(logic.IsPenaltyActive(), c.penalty);
        EXPECT_EQ(renderer->IsCursorSwitchingAllowed(), !c.penalty);
        EXPECT_EQ(CursorName(renderer), c.penalty ? "penalty" : "default");
        // Switching back to "default" is refused while the penalty runs, so the penalty cursor
        // stays.
        renderer->SetMouseCursor(u"default"); // locked during the penalty
        EXPECT_EQ(CursorName(renderer), c.penalty ? "penalty" : "default");
        // ispy_complete ends the penalty, allows cursor switching again and restores the default
        // cursor.
        logic.HandleUserEvent(Command(u"ispy_complete").Get());
        EXPECT_FALSE(logic.IsPenaltyActive());
        EXPECT_TRUE(renderer->IsCursorSwitchingAllowed());
        EXPECT_EQ(CursorName(renderer), "default");
    }
}

TEST_F(CLevelTest, TheEffectsCompletionEndsThePenalty) {
    WritePenaltyEffect();
    CMainLogic& logic = InLevel(2);
    // At difficulty 2 the anti-click handler has loaded the penalty effect.
    ASSERT_NE(logic.GetAntiClick().PeekEffect(), nullptr);
    logic.HandleUserEvent(Command(u"ispy_enable").Get());
    logic.StartClickPenalty();
    ASSERT_TRUE(logic.IsPenaltyActive());
    logic.Update(0.05f);
    ASSERT_TRUE(logic.IsPenaltyActive());
    // A completion event from the effect, with no source, is passed straight to the anti-click
    // handler. The handler marks it processed, and the test releases its own reference.
    auto* done = new DI20::CGCmdEffectEvent();
    done->SetCmdID(DI20::ECMD_COMPLETE);
    logic.GetAntiClick().OnEffectEvent(nullptr, done);
    EXPECT_TRUE(done->IsProcessed());
    done->Release();
    // The next update ends the penalty and allows cursor switching again.
    logic.Update(0.05f);
    EXPECT_FALSE(logic.IsPenaltyActive());
    EXPECT_TRUE(logic.PeekRenderer()->IsCursorSwitchingAllowed());
}

TEST_F(CLevelTest, ClosingDuringALevelWithoutBorderSavesAndQuits) {
    CMainLogic& logic = InLevel(0);
    plat::ClearMessageQueue();
    // With the recorded screens, the border takes the exit request and no quit is asked for.
    ASSERT_TRUE(logic.RequestLevelExit()); // the recorded border takes it
    EXPECT_FALSE(logic.IsQuitRequested());
    // Screens without a border make the exit save the level and quit. The fixture's screens are
    // put back before the local one goes out of scope.
    CNoGameScreens none;
    logic.SetScreens(&none);
    ASSERT_TRUE(logic.RequestLevelExit());
    EXPECT_EQ(SavedFiles().size(), 1u);
    EXPECT_TRUE(logic.IsQuitRequested());
    logic.SetScreens(&m_screens);
}

TEST(AchievementKeys, LowestBitNamesTheAchievement) {
    // The lowest set bit picks the key: 0x30 has bit 0x10 lowest, and 0 falls back to the same key
    // as 0x1.
    const std::pair<uint32_t, const char*> cases[] = {{0x0, "var_HO_Quick"},
                                                      {0x1, "var_HO_Quick"},
                                                      {0x8000, "var_5Hour"},
                                                      {0x80000000u, "var_AllAchievements"},
                                                      {0x30, "var_HO_NoHint_10"}};
    for (const auto& [mask, key] : cases)
        EXPECT_EQ(DI20::Utf16ToUtf8(GetAchievementKey(mask)), key) << mask;
}

TEST_F(CLevelTest, CurrentProfileIsStoredAndAMissingOneIsReported) {
    CMainLogic& logic = Ready(0);
    // Ready stored the player "Tester" in the settings and updated the main menu's texts once.
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekSettings()->GetString(u"CurUserProfile")), "Tester");
    EXPECT_EQ(m_screens.Count("UpdateMainMenuTexts"), 1);
    logic.PeekSettings()->SetString(u"CurUserProfile", u"Ghost");
    logic.SetCurrentProfile(nullptr);
    // Set again after SetCurrentProfile(nullptr), so "Ghost" is the name ChooseProfile finds.
    logic.PeekSettings()->SetString(u"CurUserProfile", u"Ghost");
    EXPECT_TRUE(logic.ChooseProfile(false)); // failed: the menu reports "CorruptUserFile"
    // No profile is loaded for the missing name, and the setting is emptied.
    EXPECT_EQ(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekSettings()->GetString(u"CurUserProfile")), "");
    // With true it returns false and shows the player list instead. Without a profile,
    // SetBookProgress fails.
    EXPECT_FALSE(logic.ChooseProfile(true));
    EXPECT_EQ(m_screens.calls.back(), "ShowPlayers");
    DI20::CBookProgress book;
    EXPECT_FALSE(logic.SetBookProgress(book));
}

TEST_F(CLevelTest, HintAndTravelNeedALevel) {
    CMainLogic& logic = Ready(0);
    // With no level loaded, both a hint and a frame change are refused.
    EXPECT_FALSE(logic.UseHint());
    EXPECT_FALSE(logic.GoToFrame(u"root\\scene1"));
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    // A hint in the loaded level marks the hint as used both in the search and in the game.
    logic.UseHint();
    EXPECT_TRUE(logic.PeekProfile()->m_blHintUsedInSearch);
    EXPECT_TRUE(logic.PeekProfile()->m_blHintUsedInGame);
    // An unknown frame or a null name is refused. An existing frame path is accepted.
    EXPECT_FALSE(logic.GoToFrame(u"root\\nowhere"));
    EXPECT_FALSE(logic.GoToFrame(nullptr));
    EXPECT_TRUE(logic.GoToFrame(u"root\\scene1"));
}
