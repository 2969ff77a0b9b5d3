// The options and language screens on the real host, GUI manager, controls and null device, with
// window files built in code: volumes and display settings stored at once, the language switch.
#include "engine/core/folders.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_str_list.h"
#include "engine/media/snd_manager.h"
#include "game/screens/gui_wnd_options.h"
#include "platform/audio/sound_library.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/game/screens_fixture.h"

#include <bit>

namespace {

using namespace screentest;
using DI20::CGUIControl3;

// Adds helpers to the screens fixture that build the options window, send slider messages, read
// control states and read back the stored settings, and it remembers whether it switched the sound
// library to its manual device.
class COptionsTest : public CScreensTest {
protected:
    // The base teardown runs first, so the host that used the manual device is gone before the
    // library is switched back.
    void TearDown() override {
        CScreensTest::TearDown();
        if (m_blManualDevice) plat::audio::UseManualDevice(false);
    }
    // The sound library's manual device for the host started next (until the host is gone).
    void UseManualDevice() {
        plat::audio::UseManualDevice(true);
        // Remembered so that TearDown switches the device back only when a test turned it on.
        m_blManualDevice = true;
    }
    // Builds wnd_options with three volume sliders, three display check boxes and an OK button,
    // and saves it as wnd_options.wnd in the data folder. A failing ASSERT_TRUE here only returns
    // from this helper, so the calling test goes on.
    void WriteOptions() {
        CWindowBuilder options(u"wnd_options");
        for (const char16_t* id : {u"range_music", u"range_sound", u"range_voices"})
            options.Control<DI20::CGUIRangeCtrl3>(id);
        for (const char16_t* id : {u"chkbox_fullscr", u"chkbox_widescr", u"chkbox_cursor"})
            options.Control<DI20::CGUICheckBox3>(id);
        options.Button(u"btn_ok");
        ASSERT_TRUE(options.SaveTo(Data(), "wnd_options.wnd"));
    }
    // Sends a slider message straight to the screen, with the new position carried in m_nFlags,
    // and expects the screen to return 1 for it.
    static void Range(CScripted<CGUIWndOptions>& s, const char16_t* id, int32_t msgId, float position) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        // bit_cast keeps the float's bits in the int32_t field, whereas a static_cast would send
        // the truncated integer, which is 0 for every position used here.
        message.m_nFlags = std::bit_cast<int32_t>(position);
        message.m_strCtrlID.Assign(id);
        EXPECT_EQ(s.OnGUIMessage(message), 1);
    }
    // True only when the child control is found and has a bit of flag set, so a control that is
    // not found reads as false.
    static bool State(CScripted<CGUIWndOptions>& s, const char16_t* id, int32_t flag) {
        auto control = DI20::TRefPtr<CGUIControl3>::Adopt(s.PeekControl()->FindChild(id));
        return control && (control->GetStateFlags() & flag) != 0;
    }
    // "settings.cfg" of the user folder read back.
    DI20::TRefPtr<DI20::CStrLocTable> StoredSettings() {
        auto table = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable());
        // LoadFile gets a bare name, so the current folder is first switched to the user folder,
        // and it is not switched back afterwards.
        DI20::SetCurrentFolder(DI20::Utf8ToUtf16(m_userFolder).c_str(), true);
        // When the load fails, the expectation fails but the table is still returned.
        EXPECT_TRUE(table->LoadFile(u"settings.cfg", false));
        return table;
    }

    bool m_blManualDevice = false;
};

TEST_F(COptionsTest, VolumesStartAtTheMasterFactorsAndAreStoredAtOnce) {
    WriteOptions();
    CMainLogic& logic = Start();
    DI20::CGSndManager* sound = logic.PeekSoundManager();
    ASSERT_NE(sound, nullptr);
    // Channels 1, 2 and 4 get distinct levels, so the order of the read-out positions shows which
    // slider took which level.
    sound->SetVolume(1, 0.25f);
    sound->SetVolume(2, 0.5f);
    sound->SetVolume(4, 0.75f);
    CScripted<CGUIWndOptions> screen(*m_logic);
    std::vector<float> positions;
    // The steps run one after another inside Show, which is why positions can be checked after
    // Show returns.
    screen.steps = {[&](auto& s) {
                        for (const char16_t* id : {u"range_music", u"range_sound", u"range_voices"}) {
                            auto range = DI20::TRefPtr<CGUIControl3>::Adopt(s.PeekControl()->FindChild(id));
                            // The position is read from m_fPos, so 0.25, 0.5 and 0.75 show that
                            // the window started from the master volumes as they were set.
                            positions.push_back(static_cast<DI20::CGUIRangeCtrl3*>(range.Get())->m_fPos);
                        }
                        // The leftmost slider may report a little above 0: stored as 0.
                        Range(s, u"range_music", DI20::c_nGUIMsg3_RangeCtrlChangePos, 0.015f);
                        Range(s, u"range_sound", DI20::c_nGUIMsg3_RangeCtrlChangePos, 0.3f);
                        // The voices slider moves with the mouse-up message, and its level is
                        // expected to be stored just like the plain moves.
                        Range(s, u"range_voices", DI20::c_nGUIMsg3_RangeCtrlChangePosMouseUp, 0.6f);
                    },
                    [](auto& s) {
                        s.Command(u"btn_ok");
                        // A second OK goes to a window that is already closing, and afterwards the
                        // screen must still be closing with no window left in the GUI manager.
                        s.Command(u"btn_ok");
                    }};
    screen.Show(logic.PeekGUIManager());
    EXPECT_EQ(positions, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_TRUE(screen.IsClosing());
    // EXPECT_EQ rather than EXPECT_FLOAT_EQ, because the 0.015 move must come out as exactly 0.
    EXPECT_EQ(sound->GetMasterVolume(1), 0.0f);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(2), 0.3f);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(4), 0.6f);
    // Each key is read with -1 as its fallback, so a key missing from settings.cfg fails its
    // check.
    auto stored = StoredSettings();
    EXPECT_EQ(stored->GetFloat(u"SoundMusic", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(stored->GetFloat(u"SoundFX", -1.0f), 0.3f);
    EXPECT_FLOAT_EQ(stored->GetFloat(u"SoundVoice", -1.0f), 0.6f);
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 0);
}

// The effects slider samples its new level when it is let go, not while it moves: counted in the
// output of the sound library's manual device, where a second start would sound twice.
TEST_F(COptionsTest, ReleasingTheEffectsSliderPlaysVolumeOnceAndDraggingNothing) {
    WriteOptions();
    constexpr uint32_t kFrames = 4410;
    // Every frame of the sample has the same non-zero value, so each frame it plays shows as a
    // non-zero left channel in the mix.
    Write("prog/Common/audio/volume.wav",
          audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, std::vector<int16_t>(kFrames, 8000)));
    // Maps the name volume to the file, which is the name IsFxPlaying asks about below.
    WriteTable("prog/Common/audio/audio.loc", {{"volume", "volume.wav"}});
    UseManualDevice();
    CMainLogic& logic = Start();
    DI20::CGSndManager* sound = logic.PeekSoundManager();
    ASSERT_NE(sound, nullptr);
    // Without sound, the mix would count nothing and the checks would prove nothing.
    ASSERT_FALSE(logic.IsNoSound());
    // Frames of the output that carry sound.
    const auto sounding = [](uint32_t frames) {
        // Mixes the next frames into an interleaved stereo buffer, two floats per frame, and
        // counts the frames whose left sample is non-zero. Successive calls mix successive
        // stretches of output, so their counts add up.
        std::vector<float> out(2 * static_cast<size_t>(frames));
        EXPECT_TRUE(plat::audio::MixForTest(out.data(), frames));
        uint32_t count = 0;
        for (uint32_t i = 0; i < frames; ++i)
            count += out[2 * i] != 0.0f ? 1 : 0;
        return count;
    };
    CScripted<CGUIWndOptions> screen(*m_logic);
    std::vector<uint32_t> heard;
    std::vector<bool> playing;
    screen.steps = {[&](auto& s) {
                        sounding(2 * kFrames); // the window's own sounds, if any, die out
                        // Three plain moves must not start the sample, so the first count is 0 and
                        // IsFxPlaying is false.
                        for (float position : {0.2f, 0.4f, 0.6f})
                            Range(s, u"range_sound", DI20::c_nGUIMsg3_RangeCtrlChangePos, position);
                        playing.push_back(sound->IsFxPlaying(u"volume"));
                        heard.push_back(sounding(2 * kFrames));
                        // The release at 0.8 starts the sample, so IsFxPlaying turns true.
                        Range(s, u"range_sound", DI20::c_nGUIMsg3_RangeCtrlChangePosMouseUp, 0.8f);
                        playing.push_back(sound->IsFxPlaying(u"volume"));
                        // Half way through the sample the slider moves again: no new start.
                        uint32_t total = sounding(kFrames / 2);
                        Range(s, u"range_sound", DI20::c_nGUIMsg3_RangeCtrlChangePos, 0.7f);
                        // If the sample is played once, the total is about 2205 frames before the
                        // move plus 2205 after it, which is kFrames, and a restart would count
                        // more.
                        total += sounding(2 * kFrames);
                        heard.push_back(total);
                    },
                    [](auto& s) { s.Command(u"btn_ok"); }};
    screen.Show(logic.PeekGUIManager());
    EXPECT_EQ(playing, (std::vector<bool>{false, true}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], 0u);
    // A tolerance of two frames either side of the sample's own length.
    EXPECT_NEAR(static_cast<double>(heard[1]), kFrames, 2.0);
    // The later plain move to 0.7 is still stored, even though it starts no sample.
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(2), 0.7f);
}

// Each desktop size starts a fresh game. The wide-screen box is expected to be enabled only at
// 2560x1080, and at 1024x768 leaving full screen is refused with msgLowResError.
TEST_F(COptionsTest, DisplayChecksFollowTheDesktop) {
    WriteOptions();
    struct Case {
        int width, height;
        bool wideEnabled;
    };
    // Start and Stop run once for each case, so every case sees the desktop that SetDisplay gave
    // it.
    for (const Case c : {Case{1024, 768, false}, Case{1920, 1080, false}, Case{2560, 1080, true}}) {
        SetDisplay(c.width, c.height);
        CMainLogic& logic = Start();
        // Cleared after Start, so only the questions the options window raises are compared.
        m_real.asked.clear();
        CScripted<CGUIWndOptions> screen(*m_logic);
        bool wideEnabled = false;
        bool fullAfterRefusal = false;
        screen.steps = {[&](auto& s) {
                            // Enabled here means the disabled flag is clear.
                            wideEnabled = !State(s, u"chkbox_widescr", DI20::GUI_STATE_DISABLED);
                            if (c.width == 1024) {
                                // The window does not fit the desktop: full screen is kept.
                                s.Command(u"chkbox_fullscr");
                                fullAfterRefusal = State(s, u"chkbox_fullscr", DI20::GUI_STATE_CHECKED);
                            }
                            // The cursor box gets a command that carries GUI_STATE_CHECKED, and
                            // CustomMouseCursor must be 1 in settings.cfg even though the window
                            // is then left with Esc.
                            DI20::CGUIMessageRecord cursor;
                            cursor.m_nMsgID = c_nGUIMsg3_Command;
                            cursor.m_nFlags = DI20::GUI_STATE_CHECKED;
                            cursor.m_strCtrlID.Assign(u"chkbox_cursor");
                            EXPECT_EQ(s.OnGUIMessage(cursor), 1);
                        },
                        [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc); }};
        screen.Show(logic.PeekGUIManager());
        EXPECT_EQ(wideEnabled, c.wideEnabled) << c.width;
        auto stored = StoredSettings();
        EXPECT_EQ(stored->GetInt(u"CustomMouseCursor", -1), 1);
        if (c.width == 1024) {
            EXPECT_TRUE(fullAfterRefusal);
            EXPECT_EQ(m_real.asked, std::vector<std::string>{"msgLowResError"});
            EXPECT_EQ(stored->GetInt(u"WindowedScreenMode", -1), 1);
        }
        Stop();
    }
}

// Two languages are set up with English as the default. Esc must leave the folder at English, and
// OK with row 1 selected must set it to Second, with no window left behind either way.
TEST_F(COptionsTest, LanguageEscKeepsItAndOKSwitches) {
    Write("prog/languages.xml",
          gametest::Utf16Bytes("<LANGUAGES><LANG title=\"English\" folder=\"English\" default=\"1\"/>"
                               "<LANG title=\"Second\" folder=\"Second\"/></LANGUAGES>"));
    m_temp.MakeDir("prog/Second");
    // Only Second gets a strings table, so in English the welcome text shows its key,
    // WELCOME_GUEST.
    WriteTable("prog/Second/strings.loc", {{"WELCOME_GUEST", "Welcome2"}});
    CWindowBuilder language(u"wnd_language");
    language.Control<DI20::CGUIStrList3>(u"strlist_lang");
    language.Button(u"btn_ok");
    ASSERT_TRUE(language.SaveTo(Data(), "wnd_language.wnd"));
    WriteMainMenu();
    CMainLogic& logic = Start();
    UseProfile(0);
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    // With no current profile, the main menu greets the guest.
    logic.SetCurrentProfile(nullptr);
    EXPECT_EQ(MenuText(u"wnd_mainmenu\\container_buttons\\stext_welcome"), "WELCOME_GUEST");
    struct Case {
        bool ok;
        const char* folder;
    };
    // The window count with only the main menu up, used to check that each language screen closes
    // what it opened.
    const int32_t windows = logic.PeekGUIManager()->GetWndCount();
    for (const Case c : {Case{false, "English"}, Case{true, "Second"}}) {
        CScripted<CGUIWndLanguage> screen(*m_logic);
        std::vector<std::string> rows;
        int32_t selected = -1;
        screen.steps = {[&](auto& s) {
            auto list = DI20::TRefPtr<CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"strlist_lang"));
            auto* strings = static_cast<DI20::CGUIStrList3*>(list.Get());
            for (int32_t i = 0; i < strings->GetCount(); ++i)
                rows.push_back(DI20::Utf16ToUtf8(strings->GetString(i)));
            selected = strings->GetSelected();
            if (!c.ok) {
                s.Key(c_nGUIMsg3_KeyEsc);
                return;
            }
            // Row 1 is Second.
            strings->SetSelected(1);
            s.Command(u"btn_ok");
        }};
        // The screen starts from the current folder name and holds the chosen name after Show.
        screen.m_strFolder.Assign(logic.GetLanguageFolderName());
        screen.Show(logic.PeekGUIManager());
        EXPECT_EQ(rows, (std::vector<std::string>{"English", "Second"}));
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(DI20::Utf16ToUtf8(screen.m_strFolder.GetText()), c.folder);
        EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), windows);
    }
    // The menu's button runs the same screen and switches the game to the chosen folder.
    struct CChooser : public CTestScreens {
        int32_t ShowLanguage(DI20::CGString& folder) override {
            folder.Assign(u"Second");
            return 1;
        }
    };
    // The real main menu is closed so that the chooser's menu is the only window, which the count
    // of 1 checks.
    m_real.CloseMainMenu();
    CChooser chooser;
    logic.SetScreens(&chooser);
    ASSERT_TRUE(chooser.ShowMainMenu(false));
    EXPECT_EQ(logic.PeekGUIManager()->GetWndCount(), 1);
    DI20::CGUIMessageRecord message;
    message.m_nMsgID = c_nGUIMsg3_Command;
    message.m_strCtrlID.Assign(u"btn_language");
    // The button goes through the chooser's ShowLanguage. The checks then expect the game folder
    // set to Second, LocalFolder stored, and the welcome text read from Second/strings.loc.
    EXPECT_EQ(chooser.PeekMainMenu()->OnGUIMessage(message), 1);
    EXPECT_EQ(DI20::Utf16ToUtf8(logic.GetLanguageFolderName()), "Second");
    EXPECT_EQ(DI20::Utf16ToUtf8(StoredSettings()->GetString(u"LocalFolder")), "Second");
    EXPECT_EQ(MenuText(u"wnd_mainmenu\\container_buttons\\stext_welcome"), "Welcome2");
    chooser.CloseMainMenu();
    // The logic must point back at m_real before chooser, a local, goes out of scope.
    logic.SetScreens(&m_real);
}

} // namespace
