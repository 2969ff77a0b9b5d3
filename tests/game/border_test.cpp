// The in-game border on the real host, GUI manager, controls and null device, around a level written
// by the level writer: the fill buttons by difficulty, the pause and its exit, the achievement
// pop-ups on real hide panels, the map button, the no-hint message and leaving the game; the script
// player's steps that wait for a flight, a charge or a fill.
#include "engine/effects/sprite_animation.h"
#include "engine/events/events_transfer.h"
#include "engine/gui/gui_anim.h"
#include "engine/gui/gui_character_box.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_hide_panel.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_ispy_list.h"
#include "engine/gui/gui_target_list.h"
#include "engine/objects/replace_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/target_string.h"
#include "game/host/test_script.h"
#include "tests/fixtures/gui/inventory_probe.h"
#include "tests/fixtures/support/file_size_limit.h"
#include "tests/game/screens_fixture.h"

#include <fcntl.h>
#include <unistd.h>

using DI20::CGUIControl3;

namespace {

using namespace screentest;

class CBorderTest : public CScreensTest {
protected:
    // "wnd_border.wnd" with every named control; the window's posts wait in its queue when asked.
    void WriteBorder(bool messageQueue = false, bool panels = false) {
        CWindowBuilder border(u"wnd_border");
        if (panels) {
            // The level's panels, inside a container as the border holds them.
            DI20::CGUIContainer3* box = border.Container(u"container_panels");
            auto* inventory = border.Control<DI20::CGUIInventory3>(u"inventory", box);
            DI20::InventoryProbe::Area(*inventory) = DI20::CGRect{0, 0, 200, 33, 0}; // one row of six cells
            border.Control<DI20::CGUICharacterBox3>(u"charbox", box);
            auto* ispy = border.Control<DI20::CGUIISpyList3>(u"ispy_list", box);
            ispy->m_rcArea = DI20::CGRect{0, 100, 300, 200, 0};
            ispy->m_fTextWidth = 140.0f;
            ispy->m_fTextMarginW = 10.0f;
            auto* targets = border.Control<DI20::CGUITargetList3>(u"target_list", box);
            // The panels keep their state in the saved window state.
            for (DI20::CGUIControl3* saved :
                 std::initializer_list<DI20::CGUIControl3*>{box, inventory, ispy, targets})
                saved->ModifyGUIFlags(0, DI20::GUI_FLAG_SAVE_DATA_BLOCK);
            // Each list's change array shows a hidden text of its own: what was posted stays visible.
            for (const auto& [array, shown] :
                 {std::pair{inventory->PeekArray(0), u"stext_posted_inv"},
                  std::pair{ispy->PeekChangeArray(), u"stext_posted_ispy"},
                  std::pair{targets->PeekChangeArray(), u"stext_posted_targets"}}) {
                ASSERT_NE(array, nullptr);
                border.Text(shown)->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
                AppendShow(*array, (u"wnd_border\\" + std::u16string(shown)).c_str(), 1);
            }
        }
        if (messageQueue) border.Wnd()->CreateMessageQueue();
        DI20::CGUIContainer3* right = border.Container(u"container_right");
        for (const char16_t* id : {u"fillbtn_skip", u"fillbtn_hint"})
            border.Control<DI20::CGUIFillButton3>(id, right);
        border.Button(u"btn_sg", right)->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
        border.Text(u"static_SG", right);
        border.Button(u"btn_map", border.Container(u"container_left"))
            ->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
        const auto panel = [&](const char16_t* id, std::initializer_list<const char16_t*> texts) {
            auto* hide = border.Control<DI20::CGUIHidePanel3>(id);
            hide->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
            DI20::CGUIContainer3* images = border.Container(u"container_img", hide);
            for (const char16_t* name : {u"container_var_Casual", u"container_var_Advanced"})
                border.Container(name, images);
            for (const char16_t* text : texts)
                border.Text(text, hide);
        };
        panel(u"hidepanel_achievements", {u"stext_title"});
        panel(u"hidepanel_big_achievements", {u"stext_caption", u"stext_text"});
        border.Control<DI20::CGUIHidePanel3>(u"hidepanel_black_btm")
            ->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
        // The sheet animation (two frames of 0.3 s, played once) is shown and started by the
        // sender's "on" list and hidden by its "off" list.
        auto* anim = border.Control<DI20::CGUIAnim3>(u"anim_add_book_sheet");
        anim->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
        auto sheet = DI20::TRefPtr<DI20::CGSpriteAnimation>::Adopt(new DI20::CGSpriteAnimation);
        for (int i = 0; i < 2; ++i) {
            auto* frame = new DI20::CGSpriteAnimFrame;
            frame->m_fDelay = 0.3f;
            sheet->m_arrFrames.AppendRef(frame);
            frame->Release();
        }
        anim->SetAnimation(sheet.Get());
        anim->SetPlayLooping(false);
        anim->m_nGUIMsgEventsMask = DI20::GUI_ANIM_EVENT_END_OF_CYCLE;
        auto* sender = border.Control<DI20::CGUICmdSender3>(u"cmd_add_book_sheet");
        ASSERT_NE(sender->PeekOnArray(), nullptr);
        ASSERT_NE(sender->PeekOffArray(), nullptr);
        for (const auto& [array, shown] :
             {std::pair{sender->PeekOnArray(), 1}, std::pair{sender->PeekOffArray(), 0}})
            AppendShow(*array, u"wnd_border\\anim_add_book_sheet", shown);
        AppendCommand(*sender->PeekOnArray(), u"wnd_border\\anim_add_book_sheet",
                      DI20::GUISC_AnimResetAndPlay, 0);
        ASSERT_TRUE(border.SaveTo(Data(), "wnd_border.wnd"));
    }
    // A Command that shows (1) or hides (0) the control.
    static void AppendShow(DI20::CGUIMessageArray& array, const char16_t* path, int32_t shown) {
        AppendCommand(array, path, DI20::GUISC_Visible, shown);
    }
    static void AppendCommand(DI20::CGUIMessageArray& array, const char16_t* path, int32_t sysCmd,
                              int32_t flags) {
        auto* message = new DI20::CGUIMessage3CPI;
        message->m_msg.m_strCtrlID.Assign(path);
        message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
        message->m_msg.m_nSysCmdID = sysCmd;
        message->m_msg.m_nFlags = flags;
        array.AppendMessage(message);
        message->Release();
    }
    // A started game with a player of that difficulty inside the level.
    CMainLogic& InLevel(int32_t difficulty, uint32_t sceneFlags = 0x18, int rootItems = 0,
                        const std::function<void(DI20::CGLevelFrame& root, DI20::CGLevelFrame& scene,
                                                 DI20::CGLevelFrame& templates)>& more = {}) {
        Write("prog/Common/data/Level_Main.dat", gametest::LevelBytes(sceneFlags, rootItems, more));
        CMainLogic& logic = Start();
        UseProfile(difficulty);
        EXPECT_TRUE(LoadLevelFile(u"Level_Main.dat"));
        EXPECT_EQ(logic.GetGameState(), GS_Level);
        return logic;
    }
    // The flight's template, a hidden icon "gem_icon" of the root frame and the object "gem" that
    // flies to it from the scene (see SendGemFlying).
    static void AddGemFlight(DI20::CGLevelFrame& root, DI20::CGLevelFrame& scene,
                             DI20::CGLevelFrame& templates) {
        auto* replace = new DI20::CGReplaceLevelObject();
        replace->SetID(u"replace_default");
        replace->m_fFlyingSpeed = 500.0f;
        replace->m_blScale = false;
        replace->m_blEnable = false;
        templates.AddChild(replace);
        replace->Release();
        for (auto [frame, id, visible] :
             {std::tuple{&root, u"gem_icon", false}, std::tuple{&scene, u"gem", true}}) {
            auto* rect = new DI20::CGActiveRectLevelObject();
            rect->SetID(id);
            rect->m_nFlags = visible ? 0x66u : 0x64u;
            rect->m_nInventoryCategory = DI20::EGLevObjInventoryCategory_InventoryItems;
            rect->SetPos(300.0f, 300.0f, 0.0f);
            frame->AddChild(rect);
            rect->Release();
        }
    }
    // Sends the gem of AddGemFlight flying into the inventory; false when the level refuses.
    bool SendGemFlying() {
        auto e = DI20::TRefPtr<DI20::CGAddToInventoryEvent>::Adopt(static_cast<DI20::CGAddToInventoryEvent*>(
            DI20::CGEvent::CreateEvent(DI20::EGLEID_AddToInventoryEvent)));
        e->SetFrameAddr(DI20::EGEFA_System);
        e->SetEventHandler(DI20::EGEH_LOID);
        e->m_strFlyLOID.Assign(u"gem");
        e->m_strNewLOID.Assign(u"gem_icon");
        e->m_blRotateFlyLO = false;
        DI20::CGLevel* level = m_logic->PeekLevel();
        return level->PeekLogicVM() != nullptr &&
               level->PeekLogicVM()->SendEvent(e.Get(), level->PeekActiveFrame());
    }
    CGUIControl3* Peek(const char16_t* path) {
        CGUIControl3* control = m_logic->PeekGUIManager()->FindControl(path, nullptr);
        if (control != nullptr) control->Release(); // the window keeps it
        return control;
    }
    bool Disabled(const char16_t* path) {
        CGUIControl3* control = Peek(path);
        EXPECT_NE(control, nullptr) << DI20::Utf16ToUtf8(path);
        return control == nullptr || (control->GetStateFlags() & DI20::GUI_STATE_DISABLED) != 0;
    }
    bool Visible(const char16_t* path) {
        CGUIControl3* control = Peek(path);
        return control != nullptr && (control->GetGUIFlags() & DI20::GUI_FLAG_VISIBLE) != 0;
    }
    // Game time in quarter seconds (exact in binary).
    void Advance(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 4.0f + 0.5f); ++i)
            m_logic->Update(0.25f);
    }
    // Which of skip and hint are still filling.
    std::pair<bool, bool> Filling() {
        return {Disabled(u"wnd_border\\container_right\\fillbtn_skip"),
                Disabled(u"wnd_border\\container_right\\fillbtn_hint")};
    }
    void SendBorder(int32_t msgId, const char16_t* id) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        if (id != nullptr) message.m_strCtrlID.Assign(id);
        m_real.PeekBorder()->OnGUIMessage(message);
    }
};

TEST_F(CBorderTest, FillButtonsFillByDifficultyAndStopWhilePaused) {
    WriteBorder();
    struct Case {
        int32_t difficulty;
        bool fills;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        CMainLogic& logic = InLevel(c.difficulty);
        EXPECT_TRUE(Visible(u"wnd_border\\container_right\\btn_sg"));
        EXPECT_FALSE(Visible(u"wnd_border\\container_right\\static_SG"));
        // The level's fade-in ran the game a little already; "not a second earlier" allows it.
        auto* skip = dynamic_cast<DI20::CGUIFillButton3*>(Peek(u"wnd_border\\container_right\\fillbtn_skip"));
        ASSERT_NE(skip, nullptr);
        EXPECT_LT(skip->GetElapsed(), 1.0f);
        EXPECT_EQ(Filling(), std::make_pair(true, true));
        Advance(30.0f);
        // The pause stops the filling while its loop runs the game.
        m_real.onPause = [&] {
            Advance(100.0f);
            return CGUIWndPause::kContinue;
        };
        SendBorder(DI20::c_nGUIMsg3_KeyEsc, nullptr);
        EXPECT_EQ(m_real.pauses, 1);
        EXPECT_TRUE(logic.PeekLevel()->IsLogicActive());
        const struct {
            float seconds; // of filling reached
            bool skipFull, hintFull;
        } steps[] = {{54.0f, false, false},
                     {55.0f, false, true},
                     {59.0f, false, true},
                     {60.0f, true, true},
                     {300.0f, true, true}};
        float reached = 30.0f;
        for (const auto& step : steps) {
            Advance(step.seconds - reached);
            reached = step.seconds;
            EXPECT_EQ(Filling(), std::make_pair(!(c.fills && step.skipFull), !(c.fills && step.hintFull)))
                << c.difficulty << " at " << step.seconds;
        }
        m_real.onPause = nullptr;
        m_real.pauses = 0;
        Stop();
        plat::ClearMessageQueue();
    }
}

TEST_F(CBorderTest, EscTwiceOpensOnePauseAndExitSavesAndReturnsToTheMenu) {
    WriteBorder(true);
    WriteMainMenu();
    CMainLogic& logic = InLevel(0);
    m_real.onPause = [] { return CGUIWndPause::kExit; };
    SendBorder(DI20::c_nGUIMsg3_KeyEsc, nullptr);
    SendBorder(DI20::c_nGUIMsg3_KeyEsc, nullptr);
    EXPECT_EQ(m_real.pauses, 0); // the menu command waits in the window's queue
    logic.Update(0.02f);
    logic.Update(0.02f);
    EXPECT_EQ(m_real.pauses, 1);
    EXPECT_EQ(SavedFiles().size(), 2u);
    EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
    EXPECT_NE(m_real.PeekMainMenu()->PeekControl(), nullptr);
    EXPECT_EQ(m_real.PeekBorder()->PeekControl(), nullptr);
    EXPECT_EQ(logic.PeekLevel(), nullptr);
}

// The pause's exit whose save fails (the disk full) says so and stays in the level, the saved pair
// as it was; the next pause's question says that the last save failed, and its Yes leaves whatever
// comes. The words are the language table's, or plain ones where the table has none.
TEST_F(CBorderTest, ALeaveWhoseSaveFailsIsSaidAndStaysInTheLevel) {
    WriteBorder();
    WriteMainMenu();
    CWindowBuilder pause(u"wnd_pause");
    pause.Button(u"btn_exit");
    ASSERT_TRUE(pause.SaveTo(Data(), "wnd_pause.wnd"));
    Write("prog/languages.xml",
          gametest::Utf16Bytes(
              "<LANGUAGES><LANG title=\"English\" folder=\"English\" default=\"1\"/></LANGUAGES>"));
    const struct {
        bool table;
        std::vector<std::string> first, second; // what the leaves ask and say
    } cases[] = {
        {true, {"msgQuitLevel", "msgLevelNotSaved"}, {"msgQuitLevelUnsaved"}},
        {false,
         {"msgQuitLevel", "The level could not be saved (the disk may be full). You are back in the level; "
                          "your saved games are as they were."},
         {"The level could not be saved the last time. Leave it all the same? If it still cannot be saved, "
          "it goes on from its last save."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table ? "the table has the words" : "the table lacks them");
        std::filesystem::remove(m_temp.Abs("prog/English/strings.loc"));
        if (c.table)
            WriteTable("prog/English/strings.loc",
                       {{"msgLevelNotSaved", "Not saved."}, {"msgQuitLevelUnsaved", "Leave unsaved?"}});
        CMainLogic& logic = InLevel(0);
        m_real.answer = kMsgBoxYes;
        m_real.onPause = [&] {
            CScripted<CGUIWndPause> screen(logic);
            screen.steps = {[](auto& s) { s.Command(u"btn_exit"); }};
            screen.Show(logic.PeekGUIManager());
            return screen.m_nResult;
        };
        ASSERT_TRUE(logic.UserSaveCurLevel());
        const std::vector<std::string> pair = SavedFiles();
        ASSERT_EQ(pair.size(), 2u);
        std::vector<std::string> bytes;
        for (const std::string& file : pair)
            bytes.push_back(testsupport::CTempFolder::ReadText(m_userFolder + file));
        {
            testsupport::CFileSizeLimit full(64);
            ASSERT_TRUE(full.Ok());
            m_real.asked.clear();
            SendBorder(c_nGUIMsg3_Command, u"btn_menu");
            EXPECT_EQ(m_real.asked, c.first);
            EXPECT_EQ(m_real.lastCaption, "MsgBoxCap_warning");
            EXPECT_TRUE(logic.IsLevelSaveFailed());
            EXPECT_EQ(logic.GetGameState(), GS_Level);
            ASSERT_NE(logic.PeekLevel(), nullptr);
            EXPECT_TRUE(logic.PeekLevel()->IsLogicActive());
            EXPECT_FALSE(logic.IsFadeActive());

            m_real.asked.clear();
            SendBorder(c_nGUIMsg3_Command, u"btn_menu");
            EXPECT_EQ(m_real.asked, c.second);
        }
        logic.Update(0.02f);
        EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
        EXPECT_EQ(logic.PeekLevel(), nullptr);
        EXPECT_EQ(SavedFiles(), pair);
        for (size_t i = 0; i < pair.size(); ++i)
            EXPECT_EQ(testsupport::CTempFolder::ReadText(m_userFolder + pair[i]), bytes[i]) << pair[i];
        m_real.onPause = nullptr;
        Stop();
        plat::ClearMessageQueue();
        for (const std::string& file : pair)
            std::filesystem::remove(m_userFolder + file);
    }
}

TEST_F(CBorderTest, AchievementPopUpsWaitForThePanels) {
    WriteBorder();
    CMainLogic& logic = InLevel(0);
    // Before any pop-up the big panel stays hidden.
    SendBorder(c_nGUIMsg3_Command, u"btn_show_achiev");
    EXPECT_FALSE(Visible(u"wnd_border\\hidepanel_big_achievements"));
    EXPECT_TRUE(m_real.CanShowAchievement());

    m_real.ShowAchievement(0x10000);
    EXPECT_TRUE(Visible(u"wnd_border\\hidepanel_achievements"));
    EXPECT_TRUE(Visible(u"wnd_border\\hidepanel_achievements\\container_img\\container_var_Casual"));
    EXPECT_FALSE(Visible(u"wnd_border\\hidepanel_achievements\\container_img\\container_var_Advanced"));
    EXPECT_EQ(MenuText(u"wnd_border\\hidepanel_achievements\\stext_title"), "ach_var_Casual_h");
    EXPECT_FALSE(m_real.CanShowAchievement());
    // A queued pop-up waits while the panel shows.
    logic.QueueAchievement(0x20000, 0.0f);
    logic.AdvanceAchievements(false, 0.1f);
    EXPECT_EQ(logic.PeekProfile()->m_dwAchievements & 0x20000u, 0u);
    // The panel hides itself after its delay; then the queue goes on.
    for (int i = 0; i < 100 && !m_real.CanShowAchievement(); ++i)
        m_logic->Update(0.05f);
    EXPECT_TRUE(m_real.CanShowAchievement());
    logic.AdvanceAchievements(false, 0.1f);
    EXPECT_NE(logic.PeekProfile()->m_dwAchievements & 0x20000u, 0u);

    // The big panel shows the last pop-up's achievement.
    SendBorder(c_nGUIMsg3_Command, u"btn_show_achiev");
    EXPECT_TRUE(Visible(u"wnd_border\\hidepanel_big_achievements"));
    EXPECT_EQ(MenuText(u"wnd_border\\hidepanel_big_achievements\\stext_caption"), "ach_var_Advanced_h");
    EXPECT_EQ(MenuText(u"wnd_border\\hidepanel_big_achievements\\stext_text"), "ach_var_Advanced_f");
    EXPECT_FALSE(m_real.CanShowAchievement());
    // A movie over the level holds pop-ups too.
    for (int i = 0; i < 100 && !m_real.CanShowAchievement(); ++i)
        m_logic->Update(0.05f);
    m_real.SetMoviePlaying(true);
    EXPECT_FALSE(m_real.CanShowAchievement());
    m_real.SetMoviePlaying(false);
    EXPECT_TRUE(m_real.CanShowAchievement());
}

TEST_F(CBorderTest, MapButtonFollowsTheFrameFlagAndTheUILogic) {
    WriteBorder();
    CMainLogic& logic = InLevel(0, 0x10);
    const char16_t* map = u"wnd_border\\container_left\\btn_map";
    EXPECT_FALSE(Visible(map));
    DI20::CGLevelFrame* frame = logic.PeekLevel()->PeekActiveFrame();
    ASSERT_NE(frame, nullptr);
    DI20::CGLogicVM* vm = logic.PeekLevel()->PeekLogicVM();
    ASSERT_NE(vm, nullptr);
    struct Case {
        uint32_t flags;
        bool uiLogic;
        bool enabled;
    };
    for (const Case c : {Case{0x8, true, true}, Case{0x10, true, false}, Case{0x8, false, false}}) {
        frame->m_nFlags = c.flags;
        vm->SetUILogic(c.uiLogic);
        m_real.UpdateMapButton(frame);
        EXPECT_EQ(!Disabled(map), c.enabled) << c.flags << c.uiLogic;
    }
    m_real.UpdateMapButton(nullptr);
    EXPECT_TRUE(Disabled(map));
    // "show_map" unlocks the map for the player and shows the button.
    m_real.EnableMapButton();
    EXPECT_TRUE(Visible(map));
    EXPECT_TRUE(logic.PeekProfile()->m_blMapUnlocked);
}

TEST_F(CBorderTest, NoHintMessageStopsTheLevelsLogicWhileShown) {
    WriteBorder();
    CMainLogic& logic = InLevel(0);
    bool logicDuringBox = true;
    m_real.onMessageBox = [&] { logicDuringBox = logic.PeekLevel()->IsLogicActive(); };
    for (const char16_t* key : {static_cast<const char16_t*>(nullptr), u"msgOther"}) {
        m_real.asked.clear();
        m_real.ShowNoHintMessage(key);
        EXPECT_EQ(m_real.asked, std::vector<std::string>{key != nullptr ? "msgOther" : "msgNoHint"});
        EXPECT_EQ(m_real.lastCaption, "MsgBoxCap_Hint");
        EXPECT_EQ(m_real.lastFlags, 0x80000003u);
        EXPECT_FALSE(logicDuringBox);
        EXPECT_TRUE(logic.PeekLevel()->IsLogicActive());
    }
}

TEST_F(CBorderTest, ABookSheetRunsTheSendersLists) {
    WriteBorder();
    InLevel(0);
    const char16_t* anim = u"wnd_border\\anim_add_book_sheet";
    EXPECT_FALSE(Visible(anim));
    m_real.AddBookSheet();
    EXPECT_TRUE(Visible(anim));
    // The animation's end of cycle runs the "off" list; another sender's end changes nothing.
    SendBorder(DI20::c_nGUIMsg3_Anim3DEndCycle, u"anim_other");
    EXPECT_TRUE(Visible(anim));
    SendBorder(DI20::c_nGUIMsg3_Anim3DEndCycle, u"anim_add_book_sheet");
    EXPECT_FALSE(Visible(anim));
}

// The real animation of the window file plays once per sheet: its one end runs the "off" list once.
TEST_F(CBorderTest, TheBookSheetAnimationEndsOnceAndItsOffListRunsOnce) {
    WriteBorder();
    InLevel(0);
    const char16_t* anim = u"wnd_border\\anim_add_book_sheet";
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        m_real.AddBookSheet();
        EXPECT_TRUE(Visible(anim));
        Advance(0.25f);
        EXPECT_TRUE(Visible(anim));
        Advance(0.5f);
        EXPECT_FALSE(Visible(anim));
        // Shown again by hand it stays: the end is not told again, so the "off" list does not run.
        Peek(anim)->ModifyGUIFlags(0, DI20::GUI_FLAG_VISIBLE);
        Advance(2.0f);
        EXPECT_TRUE(Visible(anim));
        Peek(anim)->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
    }
}

TEST_F(CBorderTest, ThePanelsTakeTheLevelsRootFrameAndTheirStateComesBack) {
    WriteBorder(false, true);
    CMainLogic& logic = InLevel(0, 0x18, 3);
    const auto check = [&] {
        auto* inventory =
            dynamic_cast<DI20::CGUIInventory3*>(Peek(u"wnd_border\\container_panels\\inventory"));
        ASSERT_NE(inventory, nullptr);
        EXPECT_EQ(inventory->GetItemCount(), 3);
        for (const char16_t* path :
             {u"wnd_border\\container_panels\\inventory", u"wnd_border\\container_panels\\charbox",
              u"wnd_border\\container_panels\\ispy_list"}) {
            auto* panel = dynamic_cast<DI20::CGUIBaseInventory3*>(Peek(path));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->PeekLevelFrame(), logic.PeekLevel()->PeekRootFrame()) << DI20::Utf16ToUtf8(path);
        }
        auto* targets =
            dynamic_cast<DI20::CGUITargetList3*>(Peek(u"wnd_border\\container_panels\\target_list"));
        ASSERT_NE(targets, nullptr);
        EXPECT_EQ(DI20::TRefPtr<DI20::CGLevel>::Adopt(targets->GetLevel()).Get(), logic.PeekLevel());
    };
    check();
    logic.Update(0.05f);
    // Saved with the game and applied when the level is loaded again.
    ASSERT_TRUE(logic.UserSaveCurLevel());
    EXPECT_EQ(SavedFiles().size(), 2u);
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    EXPECT_LT(LogFind("CMainLogic::LoadLevel(): the screen state " + SavedFiles()[0] +
                      " does not read; the border stays as loaded"),
              0);
    check();
    logic.Update(0.05f);
}

TEST_F(CBorderTest, AFlightToTheInventoryLandsInTheBordersPanel) {
    WriteBorder(false, true);
    CMainLogic& logic = InLevel(0, 0x18, 3, AddGemFlight);
    auto* inventory = dynamic_cast<DI20::CGUIInventory3*>(Peek(u"wnd_border\\container_panels\\inventory"));
    ASSERT_NE(inventory, nullptr);
    logic.Update(0.05f);
    ASSERT_EQ(inventory->GetItemCount(), 3);
    DI20::CGVec3 first;
    inventory->PeekItem(0)->GetPos(first);
    EXPECT_GT(first.x, -10000.0f);

    DI20::CGLogicVM* vm = logic.PeekLevel()->PeekLogicVM();
    ASSERT_NE(vm, nullptr);
    ASSERT_TRUE(SendGemFlying());
    ASSERT_GT(vm->GetSysHandlerCount(), 0);
    for (int ticks = 0; vm->GetSysHandlerCount() > 0 && ticks < 200; ++ticks)
        logic.Update(0.05f);
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    logic.Update(0.05f);
    // The icon is the panel's first item, in the first cell.
    ASSERT_EQ(inventory->GetItemCount(), 4);
    DI20::CGLevelObject* icon = inventory->PeekItem(0);
    EXPECT_EQ(std::u16string(icon->GetID()), u"gem_icon");
    EXPECT_NE(icon->m_nFlags & DI20::EGLevObjFlags_Visible, 0u);
    DI20::CGVec3 landed;
    icon->GetPos(landed);
    EXPECT_EQ(landed.x, first.x);
    EXPECT_EQ(landed.y, first.y);
}

// The script's steps that wait for what an animation brings hold once it has come, not before: the
// scene's skip button charged, a flight landed, the hint button filled and shown in full.
TEST_F(CBorderTest, ScriptStepsWaitForAChargeAFlightAndAFill) {
    WriteBorder(false, true);
    constexpr float kCharge = 2.0f;
    CMainLogic& logic = InLevel(
        0, 0x18, 3, [&](DI20::CGLevelFrame& root, DI20::CGLevelFrame& scene, DI20::CGLevelFrame& templates) {
            AddGemFlight(root, scene, templates);
            auto* skip = new DI20::CGSkipButtonLevelObject();
            skip->SetID(u"skip_it");
            skip->m_fDelayTime = kCharge;
            scene.AddChild(skip);
            skip->Release();
        });
    // Whether a script of one step with that condition runs the step at once.
    const auto holds = [&](const std::string& condition) {
        CTestScript script(&logic);
        EXPECT_TRUE(script.ParseText(condition + " : text\n")) << condition;
        return script.Pass();
    };
    const std::string hint = "enabled wnd_border\\container_right\\fillbtn_hint";
    const struct {
        const char* what;
        std::string condition;
        std::function<void()> start;
        std::function<void()> finish;
    } cases[] = {
        {"the skip button's charge", "charged skip_it", [] {}, [&] { Advance(kCharge); }},
        {"a flight into the inventory", "landed", [&] { EXPECT_TRUE(SendGemFlying()); },
         [&] {
             for (int ticks = 0; logic.PeekLevel()->PeekLogicVM()->GetSysHandlerCount() > 0 && ticks < 200;
                  ++ticks)
                 logic.Update(0.05f);
         }},
        // Casual: 55 s from the level's start.
        {"the hint's fill", hint, [] {}, [&] { Advance(55.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        EXPECT_FALSE(holds(c.condition));
        c.finish();
        EXPECT_TRUE(holds(c.condition));
    }
    // An object that is not a skip button, or none, never charges.
    EXPECT_FALSE(holds("charged gem"));
    EXPECT_FALSE(holds("charged nothing"));
    // The filled hint behind a see-through panel, and while the screen fades, waits.
    CGUIControl3* right = Peek(u"wnd_border\\container_right");
    ASSERT_NE(right, nullptr);
    right->SetAlpha(0.5f);
    EXPECT_FALSE(holds(hint));
    right->SetAlpha(1.0f);
    logic.SetFadeActive(true);
    EXPECT_FALSE(holds(hint));
    EXPECT_FALSE(holds("landed"));
    logic.SetFadeActive(false);
    EXPECT_TRUE(holds(hint));
}

TEST_F(CBorderTest, TheListsShowTheLevelAndARestoredStatePostsNothing) {
    WriteBorder(false, true);
    CMainLogic& logic =
        InLevel(0, 0x18, 2, [](DI20::CGLevelFrame& root, DI20::CGLevelFrame&, DI20::CGLevelFrame&) {
            // Two names still to be found.
            for (const char16_t* id : {u"cup", u"key"}) {
                auto* text = new DI20::CGTextStringLevelObject;
                text->SetID(id);
                text->m_nFlags = DI20::EGLevObjFlags_Visible;
                text->m_nInventoryCategory = 1;
                root.AddChild(text);
                text->Release();
            }
        });
    auto target = DI20::TRefPtr<DI20::CGTargetString>::Adopt(new DI20::CGTargetString);
    target->SetId(u"t1");
    target->SetText(u"find the cup");
    ASSERT_TRUE(logic.PeekLevel()->AddTarget(target.Get(), true));
    const char16_t* posted[] = {u"wnd_border\\stext_posted_inv", u"wnd_border\\stext_posted_ispy",
                                u"wnd_border\\stext_posted_targets"};
    for (int i = 0; i < 4; ++i)
        logic.Update(0.25f);
    for (const char16_t* path : posted)
        EXPECT_TRUE(Visible(path)) << DI20::Utf16ToUtf8(path);
    auto* targets = dynamic_cast<DI20::CGUITargetList3*>(Peek(u"wnd_border\\container_panels\\target_list"));
    auto* ispy = dynamic_cast<DI20::CGUIISpyList3*>(Peek(u"wnd_border\\container_panels\\ispy_list"));
    auto* inventory = dynamic_cast<DI20::CGUIInventory3*>(Peek(u"wnd_border\\container_panels\\inventory"));
    ASSERT_TRUE(targets != nullptr && ispy != nullptr && inventory != nullptr);
    ASSERT_EQ(targets->GetEntryCount(), 1);
    EXPECT_EQ(std::u16string(targets->PeekEntry(0)->m_strText.GetText()), u"find the cup");
    // The names stand in the list's two columns.
    const auto x = [&](const char16_t* id) {
        DI20::CGVec3 p;
        DI20::TRefPtr<DI20::CGLevelObject>::Adopt(logic.PeekLevel()->PeekRootFrame()->FindChild(id))
            ->GetPos(p);
        return p.x;
    };
    EXPECT_EQ(x(u"cup"), 70.0f);
    EXPECT_EQ(x(u"key"), 220.0f);
    const uint32_t signatures[] = {inventory->GetSignature(), ispy->GetSignature(), targets->m_dwHashCode};

    // Saved with the game; the reloaded border takes the inventory's and the hidden-object list's
    // signatures back, and their passes over the same content post nothing.
    ASSERT_TRUE(logic.UserSaveCurLevel());
    for (const char16_t* path : posted)
        Peek(path)->ModifyGUIFlags(DI20::GUI_FLAG_VISIBLE, 0);
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    ispy = dynamic_cast<DI20::CGUIISpyList3*>(Peek(u"wnd_border\\container_panels\\ispy_list"));
    inventory = dynamic_cast<DI20::CGUIInventory3*>(Peek(u"wnd_border\\container_panels\\inventory"));
    ASSERT_TRUE(ispy != nullptr && inventory != nullptr);
    EXPECT_EQ(inventory->GetSignature(), signatures[0]);
    EXPECT_EQ(ispy->GetSignature(), signatures[1]);
    for (int i = 0; i < 4; ++i)
        logic.Update(0.25f);
    EXPECT_FALSE(Visible(posted[0]));
    EXPECT_FALSE(Visible(posted[1]));
}

TEST_F(CBorderTest, ClosingTheWindowSavesAndQuitsWithOrWithoutTheBorder) {
    for (bool withBorder : {true, false}) {
        if (withBorder) WriteBorder();
        CMainLogic& logic = InLevel(0);
        EXPECT_EQ(m_real.PeekBorder()->PeekControl() != nullptr, withBorder);
        plat::ClearMessageQueue();
        ASSERT_TRUE(logic.RequestLevelExit());
        // The level's state, and the border's with the border.
        EXPECT_EQ(SavedFiles().size(), withBorder ? 2u : 1u);
        EXPECT_TRUE(logic.IsQuitRequested());
        EXPECT_GE(LogFind("******************* OnExit() *******************"), 0);
        Stop();
        plat::ClearMessageQueue();
        std::filesystem::remove_all(m_temp.Abs("prog/Common/data/wnd_border.wnd"));
        for (const std::string& file : SavedFiles())
            std::filesystem::remove(m_temp.Abs("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/" + file));
    }
}

// While it lives, this process's standard error stream goes into a pipe (which a lowered file-size
// limit leaves alone); Take gives it back and answers what came.
class CErrorStreamPipe {
public:
    CErrorStreamPipe() {
        if (pipe(m_fds) != 0) return;
        fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
        m_saved = dup(STDERR_FILENO);
        dup2(m_fds[1], STDERR_FILENO);
    }
    ~CErrorStreamPipe() { Take(); }
    CErrorStreamPipe(const CErrorStreamPipe&) = delete;
    CErrorStreamPipe& operator=(const CErrorStreamPipe&) = delete;
    std::string Take() {
        if (m_saved < 0) return {};
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        close(m_fds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(m_fds[0], buffer, sizeof(buffer))) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        close(m_fds[0]);
        return text;
    }

private:
    int m_fds[2] = {-1, -1};
    int m_saved = -1;
};

// Closing the window during a level on a full disk: the level, the player and the settings that
// could not be written are said on the standard error stream; with room on the disk nothing is.
TEST_F(CBorderTest, ClosingOnAFullDiskSaysWhatWasNotWritten) {
    WriteBorder();
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "room on the disk");
        CMainLogic& logic = InLevel(0);
        std::string errors;
        {
            testsupport::CFileSizeLimit limit(full ? 64 : RLIM_INFINITY);
            ASSERT_TRUE(limit.Ok());
            CErrorStreamPipe stream;
            ASSERT_TRUE(logic.RequestLevelExit());
            Stop();
            errors = stream.Take();
        }
        const std::string kept = "; the file there stays as it was\n";
        const std::vector<std::string> lines = {
            "zarvo: the level \"Level_Main.dat\" could not be saved; it goes on from its last save\n",
            "zarvo: the player \"Tester\" could not be written to \"" + m_userFolder + "Profile_test.udt\"" +
                kept,
            "zarvo: the settings could not be written to \"" + m_userFolder + "settings.cfg\"" + kept};
        for (const std::string& line : lines)
            EXPECT_EQ(errors.find(line) != std::string::npos, full) << errors;
        plat::ClearMessageQueue();
        for (const std::string& file : SavedFiles())
            std::filesystem::remove(m_userFolder + file);
    }
}

} // namespace
