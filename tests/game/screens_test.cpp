// The screens on the real host, GUI manager and null device: the message box, the loading screen
// and the main menu, with window files built in code and written by the GUI's own writer.
#include "engine/events/event_kinds.h"
#include "engine/gui/gui_level.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "engine/scene/logic_vm.h"
#include "game/profiles/profile_list.h"
#include "game/profiles/user_files.h"
#include "game/screens/game_screens.h"
#include "game/screens/gui_wnd_players.h"
#include "game/screens/screen_lookup.h"
#include "tests/fixtures/game/old_profile_writer.h"
#include "tests/game/screens_fixture.h"

using DI20::c_nGUIMsg3_KeyReturn;
using DI20::CGUIManager3;

namespace {

using namespace screentest;

// With no window file written, each real screen call here fails softly: the message box answers 0,
// the menu and the loading screen report false, and a progress update still says to go on. The
// window count of zero at the end checks that no half-made window stays with the GUI manager.
TEST_F(CScreensTest, WithoutWindowFilesNothingShowsAndTheCallerGoesOn) {
    CMainLogic& logic = Start();
    // The qualified call skips the test override and runs the real message box, so the test sees
    // what the screen does without its window file.
    EXPECT_EQ(
        m_real.CGameScreens::ShowMessageBox(u"msgExitQuestion", u"MsgBoxCap_Exit", 6, kScreenDialogFlags), 0);
    EXPECT_FALSE(m_real.ShowMainMenu(false));
    EXPECT_FALSE(m_real.ShowLoading());
    EXPECT_TRUE(m_real.SetLoadingProgress(0.5f));
    m_real.CloseLoading();
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
}

// Each case shows a real message box with a button mask and runs two steps: one records which
// buttons are visible, then one acts on the box. The result read after Show is the answer the box
// kept.
TEST_F(CScreensTest, MessageBoxButtonsAnswersAndSecondClick) {
    WriteMessageBox();
    CMainLogic& logic = Start();
    struct Case {
        int32_t mask;
        std::vector<bool> shown; // ok, yes, no
        std::function<void(CScriptedBox&)> act;
        int32_t result;
    };
    // The mask picks the buttons: OK alone shows only btn_ok, and Yes with No shows those two. Esc
    // answers kMsgBoxEsc even though no Esc button exists.
    const Case cases[] = {
        {kMsgBoxOK, {true, false, false}, [](CScriptedBox& b) { b.Command(u"btn_ok"); }, kMsgBoxOK},
        {kMsgBoxYes | kMsgBoxNo,
         {false, true, true},
         [](CScriptedBox& b) { b.Key(c_nGUIMsg3_KeyEsc); },
         kMsgBoxEsc},
        // Enter does nothing; a second click while the box scales out keeps the first answer.
        {kMsgBoxYes | kMsgBoxNo,
         {false, true, true},
         [](CScriptedBox& b) {
             // Return comes first and must leave the box open, or the Yes click would never be
             // seen. The No click and the Esc that follow arrive while the box is already hiding,
             // and the expected kMsgBoxYes shows they are ignored.
             b.Key(c_nGUIMsg3_KeyReturn);
             b.Command(u"btn_yes");
             b.Command(u"btn_no");
             b.Key(c_nGUIMsg3_KeyEsc);
         },
         kMsgBoxYes},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, so its step counter and m_nResult start from zero. Show
        // returns only once the box has closed, which is why the assertions after it can read what
        // the steps recorded.
        CScriptedBox box(*m_logic);
        std::vector<bool> shown;
        // The first step runs once the show animation has ended, so the visibility read is the
        // settled state. The push order ok, yes, no matches the order in Case::shown.
        box.steps.push_back([&](CScriptedBox& b) {
            for (const char16_t* id : {u"btn_ok", u"btn_yes", u"btn_no"})
                shown.push_back(b.PeekControl()->IsChildVisible(id));
        });
        box.steps.push_back(c.act);
        box.Show(logic.PeekGUIManager(), u"MsgBoxCap_Exit", u"msgExitQuestion", c.mask, false,
                 kScreenDialogFlags);
        // Streaming the mask names the failing case, since the three cases share one loop.
        EXPECT_EQ(shown, c.shown) << c.mask;
        EXPECT_EQ(box.m_nResult, c.result) << c.mask;
        EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
    }
}

// The host hands itself to the screens it takes and takes itself back from the ones it leaves
// (for the stand-in or another manager, or when it goes): screens left behind close, make no
// screen and reach no host.
TEST_F(CScreensTest, TheScreensServeOnlyTheHostHoldingThem) {
    // A loading window with only its progress bar, plus the main menu, so both screens can be open
    // at once before the host lets go of them.
    CWindowBuilder loading(u"wnd_loading");
    loading.ProgressBar(u"progress_bar");
    ASSERT_TRUE(loading.SaveTo(Data(), "wnd_loading.wnd"));
    WriteMainMenu();
    CMainLogic& logic = Start();
    UseProfile(0);
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    ASSERT_TRUE(m_real.ShowLoading());
    // Two windows: the menu and the loading screen. The message box is not involved yet.
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 2);
    // Taking the screens away from the host closes every window they hold. The Peek calls then
    // show the screens dropped their pointers too, not only the GUI manager.
    logic.SetScreens(nullptr);
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
    EXPECT_EQ(m_real.PeekMainMenu(), nullptr);
    EXPECT_EQ(m_real.PeekBorder(), nullptr);
    EXPECT_EQ(m_real.PeekLoading(), nullptr);
    // Once detached, each entry point refuses without making a window. The message box answers 0
    // as if its file were absent, and neither the achievement nor the border exit can be served.
    EXPECT_FALSE(m_real.ShowLoading());
    EXPECT_FALSE(m_real.ShowMainMenu(false));
    EXPECT_EQ(m_real.CGameScreens::ShowMessageBox(u"msgExitQuestion", u"MsgBoxCap_Exit", kMsgBoxOK,
                                                  kScreenDialogFlags),
              0);
    EXPECT_FALSE(m_real.CanShowAchievement());
    EXPECT_FALSE(m_real.RequestBorderExit());
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
    // A second screens object shows it can take the host and then lose it. After SetScreens hands
    // the host back to m_real, the other object can no longer show loading.
    CTestScreens other;
    logic.SetScreens(&other);
    ASSERT_TRUE(other.ShowLoading());
    other.CloseLoading();
    logic.SetScreens(&m_real);
    EXPECT_FALSE(other.ShowLoading());
    ASSERT_TRUE(m_real.ShowLoading());
    m_real.CloseLoading();
    // Stopping the host detaches the screens as well, so a show after Stop fails just like one
    // after SetScreens(nullptr).
    Stop();
    EXPECT_FALSE(m_real.ShowLoading());
}

// The loading screen redraws only when progress reaches its next render threshold. The test reads
// that threshold back to count the draws instead of hooking the renderer.
TEST_F(CScreensTest, LoadingRendersOncePerTwentiethAndStopsOnQuit) {
    CWindowBuilder loading(u"wnd_loading");
    loading.ProgressBar(u"progress_bar");
    ASSERT_TRUE(loading.SaveTo(Data(), "wnd_loading.wnd"));
    Start();
    ASSERT_TRUE(m_real.ShowLoading());
    // 101 updates from 0.00 to 1.00 in steps of 0.01. Each one must return true, because no quit
    // is pending yet.
    for (int i = 0; i <= 100; ++i)
        ASSERT_TRUE(m_real.SetLoadingProgress(static_cast<float>(i) * 0.01f));
    // Dividing the final threshold by the 0.05 step and rounding to nearest turns it into a step
    // count. For example, a threshold of 1.05 gives 21.5, which truncates to 21. The test accepts
    // 20 or 21 because float sums of 0.01 can land just below a multiple of 0.05.
    const int frames = static_cast<int>(m_real.PeekLoading()->GetNextRenderThreshold() / 0.05f + 0.5f);
    EXPECT_TRUE(frames == 20 || frames == 21) << frames;
    // A jump from 0 to 1 draws once and raises the threshold by one step only.
    ASSERT_TRUE(m_real.ShowLoading());
    // ShowLoading again restarts the threshold. The draw at 0.0 raises it to 0.05, and the jump
    // straight to 1.0 draws once and raises it only to 0.1, not past 1.0.
    ASSERT_TRUE(m_real.SetLoadingProgress(0.0f));
    ASSERT_TRUE(m_real.SetLoadingProgress(1.0f));
    EXPECT_NEAR(m_real.PeekLoading()->GetNextRenderThreshold(), 0.1f, 1e-6f);
    // A quit during the load cancels it.
    PostQuitMessage(0);
    // After PostQuitMessage, the next progress update returns false so the caller can cancel the
    // load. CloseLoading is still needed to remove the window.
    EXPECT_FALSE(m_real.SetLoadingProgress(0.5f));
    m_real.CloseLoading();
}

// The loading screen looks its bar up by name: whatever control has that name, the window stays
// its only holder, so the control goes with the window.
TEST_F(CScreensTest, LoadingLeavesItsBarNamedControlToTheWindow) {
    // Two window files that both have a control named progress_bar: one a real progress bar and
    // one a static text. The loading screen must treat both the same way.
    const struct {
        const char* kind;
        std::function<void(CWindowBuilder&)> add;
    } cases[] = {
        {"progress bar", [](CWindowBuilder& b) { b.ProgressBar(u"progress_bar"); }},
        {"static text", [](CWindowBuilder& b) { b.Text(u"progress_bar"); }},
    };
    Start();
    std::vector<int32_t> counts;
    // Each pass overwrites wnd_loading.wnd before ShowLoading, so the second pass loads the
    // static-text variant from disk.
    for (const auto& c : cases) {
        CWindowBuilder loading(u"wnd_loading");
        c.add(loading);
        ASSERT_TRUE(loading.SaveTo(Data(), "wnd_loading.wnd")) << c.kind;
        ASSERT_TRUE(m_real.ShowLoading()) << c.kind;
        ASSERT_TRUE(m_real.SetLoadingProgress(0.5f)) << c.kind;
        // PeekControlPath does not add a reference, so the count read next is what the window and
        // the loading screen hold while it is shown.
        DI20::CGUIControl3* bar =
            PeekControlPath(m_real.PeekLoading()->PeekControl(), u"wnd_loading\\progress_bar");
        ASSERT_NE(bar, nullptr) << c.kind;
        counts.push_back(bar->GetRefCount());
        m_real.CloseLoading();
    }
    // Equal counts mean the screen keeps no extra reference on the named control when it is not a
    // progress bar. Otherwise the text control would outlive its window.
    EXPECT_EQ(counts[1], counts[0]);
}

TEST_F(CScreensTest, MainMenuTextsAndTheLevelsExitCommand) {
    WriteMainMenu();
    CMainLogic& logic = Start();
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    // Without a profile, the welcome line shows its key WELCOME_GUEST. With no translation loaded,
    // keys appear as they are.
    EXPECT_EQ(MenuText(u"wnd_mainmenu\\stext_version"), "v.1.35");
    EXPECT_EQ(MenuText(u"wnd_mainmenu\\container_buttons\\stext_welcome"), "WELCOME_GUEST");
    EXPECT_FALSE(m_real.PeekMainMenu()->PeekControl()->IsChildVisible(u"btn_language"));
    // Choosing profile 0 updates the already shown menu, so the welcome line becomes the profile
    // name without reopening the menu.
    UseProfile(0);
    EXPECT_EQ(MenuText(u"wnd_mainmenu\\container_buttons\\stext_welcome"), "Tester");

    // A command string of the background level acts as the button: No stays, Yes quits.
    for (int32_t answer : {kMsgBoxNo, kMsgBoxYes}) {
        m_real.answer = answer;
        m_real.asked.clear();
        // Adopt takes over the reference new returned, so the TRefPtr releases the event at the
        // end of each pass.
        auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(new DI20::CGCmdStringEvent());
        event->m_strCmdID.Assign(u"btn_exit");
        EXPECT_TRUE(m_real.PeekMainMenu()->HandleUserEvent(event.Get()));
        EXPECT_TRUE(event->IsProcessed());
        EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgExitQuestion"});
        EXPECT_EQ(logic.IsQuitting(), answer == kMsgBoxYes);
    }
}

// The background level runs in a real level host: the menu is its client handler while it shows,
// so a command string the level does not handle itself reaches the menu's buttons.
TEST_F(CScreensTest, TheBackgroundLevelsCommandsReachTheMenu) {
    // A level file named as the menu's background level, so the CGUILevel3 control has a real
    // level and logic VM to host.
    Write("prog/Common/data/menu_back.dat", gametest::LevelBytes(0x18));
    CWindowBuilder menu(u"wnd_mainmenu");
    menu.Text(u"stext_welcome", menu.Container(u"container_buttons"));
    menu.Control<DI20::CGUILevel3>(u"level_back_new")->m_strFileName.Assign(u"menu_back.dat");
    menu.Button(u"btn_exit");
    ASSERT_TRUE(menu.SaveTo(Data(), "wnd_mainmenu.wnd"));
    CMainLogic& logic = Start();
    UseProfile(0);
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    // dynamic_cast checks that the control found by path really is a level control before its
    // level is read.
    auto* host = dynamic_cast<DI20::CGUILevel3*>(
        PeekControlPath(m_real.PeekMainMenu()->PeekControl(), u"wnd_mainmenu\\level_back_new"));
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->PeekLevel(), nullptr);
    DI20::CGLogicVM* vm = host->PeekLevel()->PeekLogicVM();
    ASSERT_NE(vm, nullptr);
    // While the menu shows, the level's VM has the menu as client handler. That link is how a
    // command the level ignores reaches the menu's buttons.
    EXPECT_EQ(vm->GetClientHandler(), m_real.PeekMainMenu());
    m_real.answer = kMsgBoxNo;
    m_real.asked.clear();
    auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(new DI20::CGCmdStringEvent());
    event->m_strCmdID.Assign(u"btn_exit");
    // The event is addressed to the user-handler frame, so the VM sends it on to its client
    // handler. Answering No keeps the host from quitting.
    event->SetFrameAddr(DI20::EGEFA_UserHandler);
    vm->SendEvent(event.Get(), nullptr);
    EXPECT_TRUE(event->IsProcessed());
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgExitQuestion"});
    EXPECT_FALSE(logic.IsQuitting());
}

// Commands that reach the menu while its show fade runs must be dropped. The test can only send
// them from inside ShowMainMenu, which blocks through the fade.
TEST_F(CScreensTest, ClicksDuringTheMenusFadeInDoNothing) {
    WriteMainMenu();
    CMainLogic& logic = Start();
    UseProfile(0);
    // The host reaches its menu state first (showing the menu itself), then the menu is shown again.
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    m_real.CloseMainMenu();
    // Each read of the frame counter while the fade runs sends the exit button's command to the menu.
    struct Clicker {
        CScreensTest* test;
        CMainLogic* logic;
        int sent = 0;
    } clicker{this, &logic};
    // The frame counter is read during the fade, so this source is a way to act in the middle of
    // it. Each read while the fade is active sends btn_exit's command, counts it when the send
    // succeeds, and then returns the fixture's normal counter.
    SetFrameCounterSource(
        [](void* user) -> int64_t {
            auto* c = static_cast<Clicker*>(user);
            if (c->logic->IsFadeActive() && c->logic->PeekGUIManager()->SendToControl(
                                                u"wnd_mainmenu\\btn_exit", c_nGUIMsg3_Command, 0, nullptr, 0))
                ++c->sent;
            return CMainLogicTest::Counter(c->test);
        },
        &clicker);
    // Clearing the fade flag before the show means the flag seen by the clicker was set by this
    // ShowMainMenu call.
    logic.SetFadeActive(false);
    ASSERT_TRUE(m_real.ShowMainMenu(true));
    // The plain counter comes back right after the show, so the command sent below is not
    // duplicated by the clicker.
    SetFrameCounterSource(&CMainLogicTest::Counter, this);
    // At least one send must have succeeded, or the zero exit questions below would prove nothing.
    EXPECT_GT(clicker.sent, 0);
    const auto exitQuestions = [&] {
        return std::count(m_real.asked.begin(), m_real.asked.end(), "msgExitQuestion");
    };
    EXPECT_EQ(exitQuestions(), 0);
    // After the fade the same command asks the exit question.
    EXPECT_TRUE(
        logic.PeekGUIManager()->SendToControl(u"wnd_mainmenu\\btn_exit", c_nGUIMsg3_Command, 0, nullptr, 0));
    EXPECT_EQ(exitQuestions(), 1);
}

TEST_F(CScreensTest, PlayAsksForProfileReplayAndDifficulty) {
    WriteMainMenu();
    CMainLogic& logic = Start();
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    // The play command goes straight to the menu's message handler; a return of 1 means the menu
    // handled it.
    auto play = [&] {
        m_real.asked.clear();
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(u"btn_play");
        EXPECT_EQ(m_real.PeekMainMenu()->OnGUIMessage(message), 1);
    };
    play();
    // With no current profile, play only warns that a user must exist.
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"UserMustExist"});

    // Completed: No leaves the profile file as it is.
    CUserProfile& profile = UseProfile(0);
    profile.m_blGameCompleted = true;
    profile.m_nMainStep = 7;
    ASSERT_TRUE(profile.WriteToFile());
    // The profile file is compared byte for byte before and after, so a No to the replay question
    // must not write it.
    const std::string file = "xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/Profile_test.udt";
    const std::vector<uint8_t> before = m_temp.ReadBytes(file);
    m_real.answer = kMsgBoxNo;
    play();
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgReplayQuestion"});
    EXPECT_EQ(m_temp.ReadBytes(file), before);
    // Yes resets and asks the difficulty; a cancel starts nothing.
    m_real.answer = kMsgBoxYes;
    play();
    EXPECT_EQ(m_real.asked, (std::vector<std::string>{"msgReplayQuestion", "Difficulty"}));
    EXPECT_EQ(profile.m_nMainStep, 0);
    EXPECT_NE(logic.GetGameState(), GS_ScenarioStep);
    // OK with difficulty 1 stores it and enters the scenario state.
    m_real.difficultyOK = true;
    m_real.difficulty = 1;
    // The bonus chapter flag is set before play, so the start can be seen to clear it.
    profile.m_blBonusChapter = true;
    play();
    EXPECT_EQ(profile.m_nDifficulty, 1);
    EXPECT_FALSE(profile.m_blDifficultyNotChosen);
    EXPECT_FALSE(profile.m_blBonusChapter);
    EXPECT_EQ(logic.GetGameState(), GS_ScenarioStep);
    // The start both enters GS_ScenarioStep and marks a scenario step as due.
    EXPECT_TRUE(logic.IsScenarioStepDue());
}

TEST_F(CScreensTest, MainMenuWarnsOnceForAMissingProfileAndForNoSound) {
    WriteMainMenu();
    CMainLogic& logic = Start();
    // The stored player name has no profile file, so loading the current profile fails when the
    // menu shows.
    logic.PeekSettings()->SetString(u"CurUserProfile", u"Ghost");
    logic.SetNoSound(true);
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    // The warnings come in this order: no sound card first, then the corrupt user file. The checks
    // after it show both causes are cleared, so the next show warns for neither.
    EXPECT_EQ(m_real.asked, (std::vector<std::string>{"guimsg_NoSoundCard", "CorruptUserFile"}));
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekSettings()->GetString(u"CurUserProfile")), "");
    EXPECT_FALSE(logic.IsNoSound());
    EXPECT_EQ(logic.PeekProfile(), nullptr);
}

// The enter-name window gets an edit field and Yes and No buttons. Return reads the edit text and
// checks it before it closes the screen.
TEST_F(CScreensTest, EnterNameTakesTheEditTextOnEnterAndRefusesABadName) {
    CWindowBuilder enter(u"wnd_entername");
    enter.EditString(u"edit_name");
    enter.Button(u"btn_yes");
    enter.Button(u"btn_no");
    ASSERT_TRUE(enter.SaveTo(Data(), "wnd_entername.wnd"));
    CMainLogic& logic = Start();
    CScripted<CGUIWndEnterName> screen(*m_logic);
    auto type = [](const char16_t* text) {
        return [text](CScripted<CGUIWndEnterName>& s) {
            s.PeekControl()->SetChildText(u"edit_name", text);
            s.Key(c_nGUIMsg3_KeyReturn);
        };
    };
    // Two steps: "A B" is refused on Return, which shows one message box and keeps the screen open
    // for the next step; "Tester" is taken and closes it with kMsgBoxYes.
    screen.steps = {type(u"A B"), type(u"Tester")};
    screen.Show(logic.PeekGUIManager());
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"guiname_msg_NonAlphanumChars"});
    EXPECT_EQ(screen.m_nResult, kMsgBoxYes);
    EXPECT_EQ(DI20::Utf16ToUtf8(screen.m_strName.GetText()), "Tester");
}

TEST_F(CScreensTest, PauseContinuesOnEscOnceAndAsksBeforeLeavingALevel) {
    CWindowBuilder pause(u"wnd_pause");
    pause.Button(u"btn_continue");
    pause.Button(u"btn_exit");
    ASSERT_TRUE(pause.SaveTo(Data(), "wnd_pause.wnd"));
    CMainLogic& logic = Start();
    {
        // Esc twice: one answer, the second Esc meets the running hide.
        CScripted<CGUIWndPause> screen(*m_logic);
        // The first Esc answers Continue and starts the hide. The second Esc and the Exit command
        // meet the running hide and change nothing.
        screen.steps = {[](auto& s) {
            s.Key(c_nGUIMsg3_KeyEsc);
            s.Key(c_nGUIMsg3_KeyEsc);
            s.Command(u"btn_exit");
        }};
        screen.Show(logic.PeekGUIManager());
        EXPECT_EQ(screen.m_nResult, CGUIWndPause::kContinue);
    }
    // Outside a running level Exit leaves without a question; in one, No stays and Yes leaves.
    for (bool inLevel : {false, true}) {
        // The game state stays GS_Level for the rest of the test once set, which is why false runs
        // first.
        if (inLevel) logic.SetGameState(GS_Level);
        m_real.asked.clear();
        m_real.answer = kMsgBoxNo;
        CScripted<CGUIWndPause> screen(*m_logic);
        auto exit = [](auto& s) { s.Command(u"btn_exit"); };
        // The first step answers No and the second Yes. Outside a level the first Exit closes the
        // screen without asking, so the second step never runs and asked stays empty.
        screen.steps = {exit, [&](auto& s) {
                            m_real.answer = kMsgBoxYes;
                            exit(s);
                        }};
        screen.Show(logic.PeekGUIManager());
        EXPECT_EQ(screen.m_nResult, CGUIWndPause::kExit);
        const std::vector<std::string> questions = {"msgQuitLevel", "msgQuitLevel"};
        EXPECT_EQ(m_real.asked, inLevel ? questions : std::vector<std::string>());
    }
}

// CheckName is static and returns a refusal key or null. Letters of any script pass, as Café
// shows; spaces, tabs and an empty string are refused as empty; other symbols are refused as
// non-alphanumeric.
TEST(CEnterNameTest, NamesAreLettersAndDigitsOfAnyScript) {
    const struct {
        const char16_t* name;
        const char* refusal;
    } cases[] = {
        {u"A B", "guiname_msg_NonAlphanumChars"},
        {u"   ", "guiname_msg_EmptyName"},
        {u"\t", "guiname_msg_EmptyName"},
        {u"", "guiname_msg_EmptyName"},
        {u"Caf\u00e9", nullptr},
        {u"Abc2", nullptr},
        {u"A%sB", "guiname_msg_NonAlphanumChars"},
    };
    for (const auto& c : cases) {
        const char16_t* refusal = CGUIWndEnterName::CheckName(c.name);
        EXPECT_EQ(refusal != nullptr ? DI20::Utf16ToUtf8(refusal) : "valid",
                  c.refusal != nullptr ? c.refusal : "valid")
            << DI20::Utf16ToUtf8(c.name);
    }
}

TEST_F(CScreensTest, FirstStartAsksANameUntilOneIsMadeAndCloses) {
    CWindowBuilder players(u"wnd_players");
    players.Button(u"btn_new");
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = Start();
    // Esc, then No, then a name: asked again each time, then the profile is current and the screen
    // closes without further input.
    m_real.names = {{kMsgBoxEsc, ""}, {kMsgBoxNo, ""}, {kMsgBoxYes, "Tester"}};
    // ChooseProfile(true) is the first-start path. It keeps asking for a name after Esc and after
    // No, and stops at the first name that makes a profile.
    logic.ChooseProfile(true);
    EXPECT_EQ(m_real.asked, (std::vector<std::string>{"EnterName", "EnterName", "EnterName"}));
    ASSERT_NE(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText()), "Tester");
    EXPECT_EQ(EnumerateProfiles(), 1u);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekSettings()->GetString(u"CurUserProfile")), "Tester");
    // No window stays open: the players screen closed by itself once the profile existed.
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);

    // A taken name (letters folded) is refused and asked again.
    CGUIWndPlayers screen(*m_logic, &m_real);
    // The screen is loaded with this object as its handler, without running its modal show, so
    // NewPlayer can be called directly.
    ASSERT_TRUE(logic.PeekGUIManager()->LoadWnd(kScreenDialogFlags, u"wnd_players.wnd", &screen));
    m_real.asked.clear();
    // "tester" differs from the existing "Tester" only in case and is refused as a duplicate. The
    // name list then runs dry, so the second ask answers Esc and ends the loop.
    m_real.names = {{kMsgBoxYes, "tester"}};
    EXPECT_TRUE(screen.NewPlayer());
    EXPECT_EQ(m_real.asked,
              (std::vector<std::string>{"EnterName", "guiplayers_msg_DuplicatedName", "EnterName"}));
    EXPECT_EQ(EnumerateProfiles(), 1u);
    screen.CloseWnd();
}

TEST_F(CScreensTest, WithoutTheEnterNameWindowTheFirstStartEnds) {
    CWindowBuilder players(u"wnd_players");
    players.Button(u"btn_new");
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = Start();
    // realEnterName routes ShowEnterName to the real screen, which fails because no
    // wnd_entername.wnd was written.
    m_real.realEnterName = true;
    // ShowPlayers gives up with 0 and logs the failure instead of asking for a name forever.
    EXPECT_EQ(m_real.ShowPlayers(), 0);
    EXPECT_GE(LogFind("CGUIWndPlayers: enter-name screen not shown"), 0);
    EXPECT_EQ(logic.PeekProfile(), nullptr);
    // New on the screen does not post itself again when no name can be asked.
    CGUIWndPlayers screen(*m_logic, &m_real);
    ASSERT_TRUE(logic.PeekGUIManager()->LoadWnd(kScreenDialogFlags, u"wnd_players.wnd", &screen));
    // NewPlayer reports false when no name could be asked. The command posted next is only sent,
    // and the screen must not re-post it in a loop.
    EXPECT_FALSE(screen.NewPlayer());
    EXPECT_TRUE(screen.PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0));
    screen.CloseWnd();
}

} // namespace

TEST_F(CScreensTest, FirstStartWithNoCurrentPlayerGoesStraightToANewName) {
    WriteMainMenu();
    CWindowBuilder players(u"wnd_players");
    players.Button(u"btn_new");
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = Start();
    // Absent, or empty as the settings store "no player": no warning, the new-player flow at once.
    for (const char16_t* stored : {static_cast<const char16_t*>(nullptr), u""}) {
        if (stored != nullptr) logic.PeekSettings()->SetString(u"CurUserProfile", stored);
        m_real.asked.clear();
        m_real.names = {{kMsgBoxYes, "Tester"}};
        ASSERT_TRUE(m_real.ShowMainMenu(false));
        EXPECT_EQ(m_real.asked, std::vector<std::string>{"EnterName"});
        ASSERT_NE(logic.PeekProfile(), nullptr);
        m_real.CloseMainMenu();
        // Clearing the current profile and deleting its file puts the second pass back at a state
        // with no player.
        logic.SetCurrentProfile(nullptr);
        ASSERT_TRUE(DeleteProfile(u"Tester"));
    }
}

TEST_F(CScreensTest, PlayersListChoosesDeletesAndStopsAtItsMaximum) {
    CWindowBuilder players(u"wnd_players");
    // A list capped at two rows, filled by Tester and Other, so New refuses with TooManyUsers.
    players.Control<DI20::CGUIStrList3>(u"strlist_players")->m_nMaxStrCount = 2;
    for (const char16_t* id : {u"btn_ok", u"btn_new", u"btn_del"})
        players.Button(id);
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = Start();
    UseProfile(0); // "Tester", current
    {
        CUserProfile* other = CreateProfile(u"Other");
        ASSERT_NE(other, nullptr);
        delete other;
    }
    m_real.answer = kMsgBoxYes;
    m_real.names = {{kMsgBoxYes, "Fresh"}};
    CScripted<CGUIWndPlayers> screen(*m_logic, &m_real);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> current;
    const auto list = [](CScripted<CGUIWndPlayers>& s) {
        auto control =
            DI20::TRefPtr<DI20::CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"strlist_players"));
        return static_cast<DI20::CGUIStrList3*>(control.Get());
    };
    const auto note = [&](CScripted<CGUIWndPlayers>& s) {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < list(s)->GetCount(); ++i)
            shown.push_back(DI20::Utf16ToUtf8(list(s)->GetString(i)));
        const char16_t* selected = list(s)->GetSelectedString();
        shown.push_back(selected != nullptr ? "[" + DI20::Utf16ToUtf8(selected) + "]" : "[]");
        rows.push_back(shown);
        current.push_back(logic.PeekProfile() != nullptr
                              ? DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText())
                              : "none");
    };
    // Each step returned here selects a row by name, deletes it after the Yes confirmation, and
    // records the list. The name is captured by value and the helpers by reference; they stay
    // valid because Show returns before this scope ends.
    const auto deleteRow = [&](const char16_t* name) {
        return [&, name](CScripted<CGUIWndPlayers>& s) {
            list(s)->SelectString(name);
            s.Command(u"btn_del");
            note(s);
        };
    };
    screen.steps = {[&](auto& s) {
                        note(s);
                        s.Command(u"btn_new"); // the list is full
                    },
                    deleteRow(u"Tester"), deleteRow(u"Other")};
    screen.Show(logic.PeekGUIManager());
    // The rows are sorted by name and the selected row is shown in brackets. After Tester goes,
    // Other is selected. Deleting the last player asks a name at once, and Fresh fills the list.
    const std::vector<std::vector<std::string>> expectedRows = {
        {"Other", "Tester", "[Tester]"}, {"Other", "[Other]"}, {"Fresh", "[Fresh]"}};
    EXPECT_EQ(rows, expectedRows);
    // The current player goes with its file; the last one deleted asks a new name at once.
    EXPECT_EQ(current, (std::vector<std::string>{"Tester", "none", "Fresh"}));
    EXPECT_EQ(m_real.asked, (std::vector<std::string>{"TooManyUsers", "DelUserConfirmation \"Tester\"?",
                                                      "DelUserConfirmation \"Other\"?", "EnterName"}));
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
    // One file remains: Fresh. Tester and Other were removed with their files.
    EXPECT_EQ(EnumerateProfiles(), 1u);

    // OK makes the selected row's player current and closes.
    logic.SetCurrentProfile(nullptr);
    CScripted<CGUIWndPlayers> again(*m_logic, &m_real);
    again.steps = {[&](auto& s) {
        // Row 0 is Fresh, the only player left; OK makes the selected player current and closes
        // the screen.
        list(s)->SetSelected(0);
        s.Command(u"btn_ok");
    }};
    again.Show(logic.PeekGUIManager());
    ASSERT_NE(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText()), "Fresh");
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
}

// Without a user folder no player file can be made: the first start makes a player that lives for
// the session (the name is asked once, not for ever), the list shows it, OK keeps it, deleting it
// asks a new name; leaving a level asks the plain question, not the one saying the level is saved.
TEST_F(CScreensTest, WithoutAUserFolderThePlayerLivesForTheSession) {
    // A plain file sits where the user folder should be created, so no profile file can be
    // written.
    Write("xdg/Lotho", std::vector<uint8_t>{'f', 'i', 'l', 'e'}); // where the company folder belongs
    CWindowBuilder players(u"wnd_players");
    players.Control<DI20::CGUIStrList3>(u"strlist_players");
    for (const char16_t* id : {u"btn_ok", u"btn_new", u"btn_del"})
        players.Button(id);
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CWindowBuilder pause(u"wnd_pause");
    pause.Button(u"btn_exit");
    ASSERT_TRUE(pause.SaveTo(Data(), "wnd_pause.wnd"));
    CMainLogic& logic = Start();
    ASSERT_FALSE(logic.IsUserFolderUsable());

    // A refusal would ask again and again: the first one ends the game instead.
    m_real.onMessageBox = [&] { logic.SetQuitRequested(true); };
    m_real.names = {{kMsgBoxYes, "Tester"}};
    logic.ChooseProfile(true);
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"EnterName"});
    ASSERT_NE(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText()), "Tester");
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
    m_real.onMessageBox = nullptr;
    // Both hooks are reset so the later message boxes in this test answer normally.
    logic.SetQuitRequested(false);

    const auto rows = [](auto& s) {
        auto control =
            DI20::TRefPtr<DI20::CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"strlist_players"));
        auto* list = static_cast<DI20::CGUIStrList3*>(control.Get());
        std::vector<std::string> shown;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            shown.push_back(DI20::Utf16ToUtf8(list->GetString(i)));
        // Selecting row 0 gives the OK and Del commands a row to act on.
        list->SetSelected(0);
        return shown;
    };
    // The session profile's pointer is kept so OK can be shown to keep that same object rather
    // than load a new one.
    const CUserProfile* session = logic.PeekProfile();
    std::vector<std::string> shown;
    CScripted<CGUIWndPlayers> choose(*m_logic, &m_real);
    choose.steps = {[&](auto& s) {
        shown = rows(s);
        s.Command(u"btn_ok");
    }};
    choose.Show(logic.PeekGUIManager());
    EXPECT_EQ(shown, std::vector<std::string>{"Tester"});
    EXPECT_EQ(logic.PeekProfile(), session);

    m_real.asked.clear();
    m_real.answer = kMsgBoxYes;
    m_real.names = {{kMsgBoxYes, "Other"}};
    CScripted<CGUIWndPlayers> remove(*m_logic, &m_real);
    remove.steps = {[&](auto& s) {
        rows(s);
        s.Command(u"btn_del");
    }};
    remove.Show(logic.PeekGUIManager());
    // Deleting the only session player asks the confirmation, then at once a new name, and Other
    // becomes current, still without a file.
    EXPECT_EQ(m_real.asked, (std::vector<std::string>{"DelUserConfirmation \"Tester\"?", "EnterName"}));
    ASSERT_NE(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText()), "Other");
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);

    logic.SetGameState(GS_Level);
    m_real.asked.clear();
    CScripted<CGUIWndPause> leave(*m_logic);
    leave.steps = {[](auto& s) { s.Command(u"btn_exit"); }};
    leave.Show(logic.PeekGUIManager());
    EXPECT_EQ(leave.m_nResult, CGUIWndPause::kExit);
    // Without a user folder the pause screen asks msgExitQuestion instead of msgQuitLevel.
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgExitQuestion"});
}

TEST_F(CScreensTest, ACorruptSelectedPlayerIsRefusedAndTheScreenStays) {
    CWindowBuilder players(u"wnd_players");
    players.Control<DI20::CGUIStrList3>(u"strlist_players");
    players.Button(u"btn_ok");
    ASSERT_TRUE(players.SaveTo(Data(), "wnd_players.wnd"));
    CMainLogic& logic = Start();
    UseProfile(0);
    // Listed (its check sum and name read) but cut short after the name: it does not load.
    CUserProfile broken;
    broken.m_strName.Assign(u"Broken");
    game_fixtures::Bytes image = game_fixtures::OldProfileImage(broken, 9);
    // The image is cut after the name; 2 * 6 covers the six UTF-16 units of Broken. SetCrc runs
    // after the cut so the check sum still matches, and the listing reads the name while the full
    // load fails.
    image.resize(4 + 4 + 4 + 2 * 6 + 3);
    game_fixtures::SetCrc(image);
    ASSERT_TRUE(
        WriteUserFileChecked(u"ProfileBroken.udt", image.data(), static_cast<uint32_t>(image.size()), true));
    // Two profiles listed: Tester from UseProfile and the broken one.
    ASSERT_EQ(EnumerateProfiles(), 2u);
    m_real.asked.clear();
    CScripted<CGUIWndPlayers> screen(*m_logic, &m_real);
    bool stayed = false;
    int32_t rows = -1;
    const auto playerList = [](auto& s) {
        auto list = DI20::TRefPtr<DI20::CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"strlist_players"));
        return static_cast<DI20::CGUIStrList3*>(list.Get());
    };
    screen.steps = {[&](auto& s) {
                        playerList(s)->SelectString(u"Broken");
                        s.Command(u"btn_ok");
                    },
                    [&](auto& s) {
                        // The second step runs only after the refusal, so the screen not closing
                        // and the list shrinking to one row show the broken file was put aside.
                        // Esc then closes the screen.
                        stayed = !s.IsClosing();
                        rows = playerList(s)->GetCount();
                        s.Key(c_nGUIMsg3_KeyEsc);
                    }};
    screen.Show(logic.PeekGUIManager());
    EXPECT_EQ(m_real.asked, std::vector<std::string>{"CorruptUserFile"});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rows, 1) << "put aside as the message says: the list shows the players that are left";
    EXPECT_EQ(EnumerateProfiles(), 1u);
    // The refused choice leaves Tester current.
    ASSERT_NE(logic.PeekProfile(), nullptr);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.PeekProfile()->m_strName.GetText()), "Tester");
}
