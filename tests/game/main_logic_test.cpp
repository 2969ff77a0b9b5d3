// The game host's start-up, display settings, cursors, states, frame and window: real renderer (null
// device, GL where pixels matter), GUI manager and sound manager, the screens recorded.
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/gui/gui_manager.h"
#include "engine/media/snd_manager.h"
#include "engine/media/video_clips.h"
#include "engine/render/post_effect.h"
#include "engine/render/renderer.h"
#include "main_logic_fixture.h"
#include "platform/win/shell.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/renderer_probe.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

using gametest::CMainLogicTest;

namespace {

// Languages table with a single English entry marked as the default. Tests write it into the
// program folder through Utf16Bytes so that start-up has a language to pick.
const char* kLanguages = "<LANGUAGES><LANG title=\"English\" folder=\"English\" default=\"1\"/></LANGUAGES>";

// Copies the characters byte for byte, with no terminator and no change of encoding. Used for
// files whose exact bytes matter, such as a file placed where a folder should be.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds an RGBA8 PNG of the given size with every pixel set to 0xFFFFFFFF. A logo drawn from it
// reads back as white in the colour channels.
std::vector<uint8_t> WhitePng(int width, int height) {
    gfxfix::Picture picture = gfxfix::MakePicture(width, height);
    std::fill(picture.argb.begin(), picture.argb.end(), 0xFFFFFFFFu);
    return gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8);
}

// "settings.cfg" of the user folder as a table.
DI20::TRefPtr<DI20::CStrLocTable> ReadSettings(const std::string& userFolder) {
    // Search folders are cleared first so the relative name resolves only against the user folder
    // made current here. A failed load gives an empty pointer, which callers check with
    // ASSERT_TRUE.
    auto table = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable());
    DI20::ClearSearchFolders();
    DI20::SetCurrentFolder(DI20::Utf8ToUtf16(userFolder).c_str(), true);
    if (!table->LoadFile(u"settings.cfg", false)) return {};
    return table;
}

// Makes the data folder current, so that a bare name such as "clip.ogv" finds the file the test
// wrote under prog/Common/data.
void EnterData(CMainLogic& logic) {
    logic.EnterDataFolder();
}

} // namespace

// Start-up must log its steps in this order after the opening banner. It must also leave the
// search folders and the settings file shown below.
TEST_F(CMainLogicTest, StartupRunsItsStepsAndBuildsTheLanguageFolders) {
    Write("prog/languages.xml", gametest::Utf16Bytes(kLanguages));
    ASSERT_TRUE(Start());
    const int open = LogFind("-----------------CMainLogic::StartupInit()-----------------");
    ASSERT_GE(open, 0);
    int at = open;
    // Each step is searched for only after the previous match. std::max keeps the position when a
    // step is missing (LogFind gives a negative index), so one missing step fails alone and the
    // later steps are still checked in order.
    for (const char* step :
         {"CMainLogic::StartupInit(): settings", "CMainLogic::StartupInit(): languages",
          "CMainLogic::StartupInit(): renderer", "CMainLogic::StartupInit(): mouse cursors",
          "CMainLogic::StartupInit(): sound", "CMainLogic::StartupInit(): GUI",
          "CMainLogic::StartupInit(): language", "CMainLogic::StartupInit(): achievement frames",
          "+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++"}) {
        const int next = LogFind(step, at);
        EXPECT_GT(next, at) << step;
        at = std::max(at, next);
    }
    const std::string prog = m_temp.Abs("prog") + "/";
    // The search folders, in this exact order and all under the program folder. They are the
    // language folder and its Extras, the shared Extras, the strategy guide folders for the
    // language, and three audio folders.
    const std::vector<std::string> expected = {prog + "English",
                                               prog + "English/Extras",
                                               prog + "Extras",
                                               prog + "StrategyGuide/English",
                                               prog + "StrategyGuide/English/screens",
                                               prog + "StrategyGuide/CommonScr",
                                               prog + "Common/audio/Speech",
                                               prog + "Common/audio/Ambient",
                                               prog + "Common/audio/Environmental"};
    ASSERT_EQ(DI20::GetSearchFolderCount(), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(DI20::Utf16ToUtf8(DI20::GetSearchFolder(i)), expected[i]);
    // Written at the language switch, before any exit.
    auto settings = ReadSettings(m_userFolder);
    ASSERT_TRUE(settings);
    EXPECT_STREQ(DI20::Utf16ToUtf8(settings->GetString(u"LocalFolder")).c_str(), "English");
    EXPECT_NE(settings->GetString(u"TotalPlayTime"), nullptr);
    EXPECT_NE(DI20::GetVideoManager(), nullptr); // the renderer is a user of the video manager
}

// Each stored LocalFolder value either points outside the program folder, climbs out with "..",
// uses backslashes or names an absent folder. Every one must fall back to the default "English",
// even though prog/Other exists.
TEST_F(CMainLogicTest, LanguageFolderOutsideTheProgramFolderTakesTheDefault) {
    Write("prog/languages.xml", gametest::Utf16Bytes(kLanguages));
    m_temp.MakeDir("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ");
    m_temp.MakeDir("prog/Other");
    for (const char* stored : {"../prog/Other", "Other/..", "English\\..\\Other", "Missing"}) {
        SCOPED_TRACE(stored);
        // The scramble tag, key and signature are set before each save, so that the file is
        // written the same way as the game's own settings.
        DI20::InitScrambleTag();
        DI20::InitScrambleKey();
        DI20::InitScrambleSignature();
        DI20::TRefPtr<DI20::CStrLocTable> table =
            DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable());
        table->SetString(u"LocalFolder", DI20::Utf8ToUtf16(stored).c_str());
        // The user folder is made current so that SaveSettingsFile writes settings.cfg where the
        // next Start reads it.
        DI20::SetCurrentFolder(DI20::Utf8ToUtf16(m_userFolder).c_str(), false);
        ASSERT_TRUE(table->SaveSettingsFile());
        ASSERT_TRUE(Start());
        EXPECT_STREQ(DI20::Utf16ToUtf8(m_logic->GetLanguageFolderName()).c_str(), "English");
        // Stop and dropping the headless window record let the next Start in the loop begin with a
        // fresh window.
        Stop();
        plat::DestroyWindowRecord(m_hHeadless);
        m_hHeadless = nullptr;
    }
}

// With null for both arguments, StartupInit answers false and logs that the renderer could not be
// created.
TEST_F(CMainLogicTest, WithoutRendererStartupFails) {
    CMainLogic& logic = Make();
    EXPECT_FALSE(logic.StartupInit(nullptr, nullptr));
    EXPECT_GE(LogFind("GERender_CreateGERenderer() failed!"), 0);
}

TEST_F(CMainLogicTest, ClipOpenedAfterStartupAdvancesWithTheRendererUpdate) {
    Write("prog/Common/data/clip.ogv", video_fixture::Encode(video_fixture::Options{}).bytes);
    CMainLogic& logic = Run();
    DI20::CGVideoClipInfo info;
    EnterData(logic);
    ASSERT_TRUE(DI20::OpenVideoClip(u"clip.ogv", true, info));
    ASSERT_GT(info.fDuration, 0.0f);
    // The clip's timer runs only through the renderer's update (the game's update drives it).
    const auto take = [&info]() {
        int frames = 0;
        while (info.pClip->getNextFrame() != nullptr) {
            info.pClip->popFrame();
            ++frames;
        }
        return frames;
    };
    // 20 sleeps of 5 ms give about 100 ms of wall time with no Update. At most one frame may
    // appear in that time, which shows that elapsed time alone does not move the clip.
    int frames = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames += take();
    }
    EXPECT_LE(frames, 1);
    // Updates in 0.05 steps for at most 2000 passes, until the clip reports done. More than 10
    // frames must come out along the way.
    for (int i = 0; i < 2000 && !info.pClip->isDone(); ++i) {
        logic.Update(0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames += take();
    }
    EXPECT_TRUE(info.pClip->isDone());
    EXPECT_GT(frames, 10);
}

// Each case gives a desktop size plus the two settings as stored. 1024x768 with WindowedScreenMode
// "1" still ends up full screen, while 1920x1080 with "1" is windowed. "0"/"0" turns both off.
// Only 2560x1080 counts as a wide desktop. For 1366x768, an absent windowed setting means full
// screen and the unreadable correction "x" leaves correction on. The client width limits, the fit
// flag, the depth format and the shader version are the same in every case.
TEST_F(CMainLogicTest, FillDisplaySettingsFollowsDesktopAndSettings) {
    struct Case {
        int width;
        int height;
        const char* windowed;   // "WindowedScreenMode", null: absent
        const char* correction; // "WideScreenCorrection", null: absent
        bool expectWindowed;
        bool expectCorrection;
        bool expectWide;
    } cases[] = {
        {1024, 768, "1", nullptr, false, true, false}, {1920, 1080, "1", nullptr, true, true, false},
        {1920, 1080, "0", "0", false, false, false},   {2560, 1080, "1", "1", true, true, true},
        {1366, 768, nullptr, "x", false, true, false},
    };
    CMainLogic& logic = Make();
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DI20::CStrLocTable* settings = logic.PeekSettings();
        // Cleared per case so that a key set by an earlier case cannot decide a later one.
        settings->Clear();
        if (c.windowed) settings->SetString(u"WindowedScreenMode", DI20::Utf8ToUtf16(c.windowed).c_str());
        if (c.correction)
            settings->SetString(u"WideScreenCorrection", DI20::Utf8ToUtf16(c.correction).c_str());
        // A fresh renderer per case, with only its desktop size set through the probe.
        // FillDisplaySettings reads the size from it.
        auto renderer = DI20::TRefPtr<DI20::CGERenderer>::Adopt(new DI20::CGERenderer());
        DI20::SGERRendererProbe::DesktopSize(*renderer) = SIZE{c.width, c.height};
        DI20::CGERDisplaySettings s;
        logic.FillDisplaySettings(renderer.Get(), &s);
        EXPECT_EQ(s.m_blWindowed, c.expectWindowed);
        EXPECT_EQ(s.m_blWideScreenCorrection, c.expectCorrection);
        EXPECT_EQ(s.m_blWideDesktop, c.expectWide);
        EXPECT_EQ(s.m_nMinClientWidth, 1024);
        EXPECT_EQ(s.m_nMaxClientWidth, 1366);
        EXPECT_TRUE(s.m_blFitClientToScreen);
        EXPECT_EQ(s.m_fmtDepthStencil, D3DFMT_D32);
        EXPECT_EQ(s.m_dwMinVertexShaderVersion, 0xFFFE0200u);
    }
    // Cursor names must match exactly: "Default" with a capital letter and a null name both give
    // 0. Every name here is passed with the same second argument.
    for (const auto& [name, id] : std::vector<std::pair<const char16_t*, int32_t>>{{u"default", 147},
                                                                                   {u"penalty", 148},
                                                                                   {u"drag_object", 150},
                                                                                   {u"eye", 158},
                                                                                   {u"Default", 0},
                                                                                   {nullptr, 0}})
        EXPECT_EQ(logic.GetCursorResourceID(name, u"ignored"), id);
}

// On a 1024x768 display the client is 1024 wide. The view moves left by (1366 - 1024) / 2 = 171,
// which centres the 1366-wide layout.
TEST_F(CMainLogicTest, NarrowClientShiftsTheViewAndMapsWindowPointsToGUI) {
    SetDisplay(1024, 768);
    CMainLogic& logic = Make();
    ASSERT_TRUE(Start());
    DI20::CGERenderer* renderer = logic.PeekRenderer();
    ASSERT_EQ(renderer->GetClientSize().cx, 1024);
    EXPECT_FLOAT_EQ(renderer->GetViewMatrix().At(3, 0), -171.0f);
    // A 1280x960 viewport at y offset 32 maps window point (640, 512) to back buffer point (640 *
    // 1024 / 1280, (512 - 32) * 768 / 960) = (512, 384).
    DI20::SGERRendererProbe::Viewport(*renderer) = D3DVIEWPORT9{0, 32, 1280, 960, 0.0f, 1.0f};
    const DI20::CGVec2 gui = logic.ScreenToGUI(640.0f, 512.0f);
    // (512, 384) in the back buffer, then the GUI's alignment of the 1366-wide layout.
    EXPECT_FLOAT_EQ(gui.x, 512.0f + 171.0f);
    EXPECT_FLOAT_EQ(gui.y, 384.0f);
    // The mouse keeps the raw window x of 640, while its GUI position goes through the same
    // mapping: 512 + 171 = 683.
    logic.OnMouseMove(640, 512, 0);
    EXPECT_EQ(logic.GetMouseX(), 640);
    EXPECT_FLOAT_EQ(logic.GetGUIMousePos().x, 683.0f);
    EXPECT_FLOAT_EQ(logic.GetGUIMousePos().y, 384.0f);
}

// With no logo files the states run 0, 1, 2, 4, 5, 7, 8, 10, 9, skipping 3 and 6. The main menu is
// shown once, with argument 1. One more Update leaves the state at the main menu.
TEST_F(CMainLogicTest, WithoutLogosTheStatesRunToTheMainMenu) {
    CMainLogic& logic = Run();
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    const std::vector<std::string> expected = {
        "CMainLogic::SetGameState( 0 -> 1 )",  "CMainLogic::SetGameState( 1 -> 2 )",
        "CMainLogic::SetGameState( 2 -> 4 )",  "CMainLogic::SetGameState( 4 -> 5 )",
        "CMainLogic::SetGameState( 5 -> 7 )",  "CMainLogic::SetGameState( 7 -> 8 )",
        "CMainLogic::SetGameState( 8 -> 10 )", "CMainLogic::SetGameState( 10 -> 9 )"};
    EXPECT_EQ(StateLines(), expected);
    EXPECT_EQ(m_screens.Count("ShowMainMenu(1)"), 1);
    EXPECT_EQ(m_screens.Count("ShowMainMenu(0)"), 0);
    logic.Update(0.05f);
    EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
}

// Only logo_1 exists. A click during its fade-in jumps straight to the second logo's shown state,
// and no texture is loaded for it.
TEST_F(CMainLogicTest, ClickDuringFirstLogoShowsTheSecondAtOnce) {
    Write("prog/logo_1.png", WhitePng(16, 16));
    CMainLogic& logic = Run();
    ASSERT_EQ(logic.GetGameState(), GS_Logo1FadeIn);
    ASSERT_NE(logic.PeekLogoTexture(), nullptr);
    logic.OnLButtonDown(10, 10, 1);
    EXPECT_EQ(logic.GetGameState(), GS_Logo2Shown);
    EXPECT_EQ(logic.PeekLogoTexture(), nullptr); // "logo_2" is missing
}

// Drawn with GL at 1366x768 so that pixels can be read back. The alpha byte is masked off before
// comparing.
TEST_F(CMainLogicTest, InactiveWindowShowsThePauseVeilOverTheLogo) {
    SetDisplay(1366, 768);
    Write("prog/logo_1.png", WhitePng(64, 64));
    CMainLogic& logic = Run(true);
    logic.Update(0.01f);
    ASSERT_NE(logic.PeekLogoTexture(), nullptr);
    // Fade over: the logo shows white (a square, in the middle of the screen), then the window
    // loses activation.
    ASSERT_TRUE(UpdateUntil(GS_Logo1Shown, 200, 0.05f));
    logic.RenderFrame();
    std::vector<uint32_t> pixels;
    const RECT at = {400, 100, 401, 101};
    ASSERT_EQ(logic.PeekRenderer()->PeekDevice()->ReadBackBuffer(&at, &pixels), D3D_OK);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    // No RenderFrame call comes between the deactivation and the read. OnActivate(false) must
    // therefore draw the veil itself, leaving each of the three colour channels within 2 of 79.
    logic.OnActivate(false);
    ASSERT_EQ(logic.PeekRenderer()->PeekDevice()->ReadBackBuffer(&at, &pixels), D3D_OK);
    ASSERT_EQ(pixels.size(), 1u);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((pixels[0] >> shift) & 0xFF), 79, 2);
    logic.OnActivate(true);
    EXPECT_TRUE(logic.IsActive());
}

// On a 1024x768 desktop the toggle stays full screen and shows exactly one warning box. The stored
// WindowedScreenMode stays 0.
TEST_F(CMainLogicTest, ToggleOnASmallDesktopStaysInFullScreenWithAWarning) {
    SetDisplay(1024, 768);
    CMainLogic& logic = Run();
    ASSERT_FALSE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
    logic.ToggleFullScreen();
    ASSERT_EQ(m_screens.Count("MessageBox("), 1);
    EXPECT_EQ(m_screens.calls.back(), "MessageBox(msgLowResError,MsgBoxCap_warning,1,0x80000017)");
    EXPECT_EQ(logic.PeekSettings()->GetInt(u"WindowedScreenMode", -1), 0);
    EXPECT_FALSE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
}

// On a 1920x1080 desktop the toggle goes windowed with a 1366x768 client. The stored setting
// becomes 1, the back buffer has that many pixels, and no warning is shown.
TEST_F(CMainLogicTest, ToggleOnAFullHdDesktopGoesWindowed) {
    SetDisplay(1920, 1080);
    CMainLogic& logic = Run(true);
    ASSERT_FALSE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
    logic.ToggleFullScreen();
    EXPECT_TRUE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
    EXPECT_EQ(logic.PeekSettings()->GetInt(u"WindowedScreenMode", -1), 1);
    EXPECT_EQ(logic.PeekRenderer()->GetClientSize().cx, 1366);
    EXPECT_EQ(logic.PeekRenderer()->GetClientSize().cy, 768);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(logic.PeekRenderer()->PeekDevice()->ReadBackBuffer(nullptr, &pixels), D3D_OK);
    EXPECT_EQ(pixels.size(), 1366u * 768u);
    EXPECT_EQ(m_screens.Count("MessageBox("), 0);
}

TEST_F(CMainLogicTest, QuitWithFadeRunsTheFadeAndPostsTheQuit) {
    CMainLogic& logic = Run();
    ASSERT_TRUE(UpdateUntil(GS_MainMenu));
    // The queue is emptied first so that the WM_QUIT found below can only come from QuitWithFade.
    plat::ClearMessageQueue();
    const double asked = GetTimeSeconds();
    logic.QuitWithFade();
    // The menu's quit is a close request: the clean-up time is measured from it.
    EXPECT_GE(logic.GetCloseRequestTime(), asked);
    EXPECT_LE(logic.GetCloseRequestTime(), GetTimeSeconds());
    EXPECT_TRUE(logic.IsQuitting());
    EXPECT_TRUE(logic.IsQuitRequested());
    // The fade has already reached its done state and music has stopped when QuitWithFade returns.
    // The posted quit carries exit code 0.
    EXPECT_EQ(logic.PeekFade()->GetState(), DI20::EGPES_Done);
    EXPECT_FALSE(logic.IsInputEnabled() == false);
    EXPECT_FALSE(logic.PeekSoundManager()->IsMusicPlaying());
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 0u);
        }
    }
    EXPECT_TRUE(quit);
}

TEST_F(CMainLogicTest, UnusableUserFolderKeepsNothing) {
    // A file where the company folder should be.
    Write("xdg/Lotho", Bytes("not a folder"));
    CMainLogic& logic = Make();
    EXPECT_FALSE(logic.IsUserFolderUsable());
    ASSERT_TRUE(Start());
    // Neither settings nor a profile can be saved. Afterwards no .log, .cfg or .udt entry may
    // appear in the program folder, the data folder or the xdg tree. Logging itself stays enabled.
    EXPECT_FALSE(logic.SaveSettings());
    CUserProfile profile;
    profile.m_strName.Assign(u"p");
    EXPECT_FALSE(profile.WriteToFile(u"Profile_x.udt"));
    Stop();
    // No log, settings or profile anywhere: not in the program folder, not in the data folder.
    for (const char* folder : {"prog", "prog/Common/data", "xdg"}) {
        for (const std::string& entry : m_temp.Entries(folder)) {
            EXPECT_EQ(entry.find(".log"), std::string::npos) << entry;
            EXPECT_EQ(entry.find(".cfg"), std::string::npos) << entry;
            EXPECT_EQ(entry.find(".udt"), std::string::npos) << entry;
        }
    }
    EXPECT_TRUE(DI20::IsLogEnabled());
}

// A settings file that does not read as settings is put aside as "settings.cfg.bad" with a log
// line and the start takes the defaults (the file is not overwritten later); one that reads, as
// the game writes it or as plain text, even empty, is read and stays.
TEST_F(CMainLogicTest, DamagedSettingsArePutAsideAndTheDefaultsTaken) {
    const std::string user = "xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    m_temp.MakeDir(user);
    DI20::InitScrambleTag();
    DI20::InitScrambleKey();
    DI20::InitScrambleSignature();
    // Saved once through SaveSettingsFile to get the bytes the game itself writes. These bytes
    // become the "as the game writes it" case.
    auto written = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable());
    written->SetString(u"SoundMusic", u"0.25");
    DI20::SetCurrentFolder(DI20::Utf8ToUtf16(m_userFolder).c_str(), false);
    ASSERT_TRUE(written->SaveSettingsFile());
    const std::vector<uint8_t> scrambled = m_temp.ReadBytes(user + "settings.cfg");
    // A byte-order mark FF FE put in front of UTF-16 blanks. It must read as settings with nothing
    // in them and must not be put aside.
    std::vector<uint8_t> blanks = gametest::Utf16Bytes(" \r\n\t");
    blanks.insert(blanks.begin(), {0xFF, 0xFE});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* damage; // null: kept
        const char* music;  // "SoundMusic" as read
    } cases[] = {
        {"zero-filled", std::vector<uint8_t>(300, 0), "it holds NUL characters", nullptr},
        {"words", gametest::Utf16Bytes("no settings here\r\n"), "no setting reads from it", nullptr},
        {"as the game writes it", scrambled, nullptr, "0.25"},
        {"plain text", gametest::TableBytes({{"SoundMusic", "0.25"}}), nullptr, "0.25"},
        {"empty", {}, nullptr, nullptr},
        {"a byte-order mark and blanks", blanks, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so that a .bad file left by an earlier case can neither
        // satisfy nor disturb this one.
        std::filesystem::remove(m_temp.Abs(user + "settings.cfg.bad"));
        Write(user + "settings.cfg", c.bytes);
        ASSERT_TRUE(Start());
        const char16_t* music = m_logic->PeekSettings()->GetString(u"SoundMusic");
        // A missing value is compared as "(none)", so a null string and an expected null compare
        // as equal strings.
        EXPECT_EQ(music != nullptr ? DI20::Utf16ToUtf8(music) : "(none)",
                  c.music != nullptr ? c.music : "(none)");
        // A damaged file must be copied aside byte for byte, with a log line naming the reason. A
        // file that reads correctly leaves no .bad entry.
        if (c.damage != nullptr) {
            EXPECT_EQ(m_temp.ReadBytes(user + "settings.cfg.bad"), c.bytes);
            EXPECT_GE(LogFind(std::string("CMainLogic::StartupInit(): \"settings.cfg\" is damaged (") +
                              c.damage +
                              "): put aside as \"settings.cfg.bad\"; the settings start from their defaults"),
                      0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(m_temp.Abs(user + "settings.cfg.bad")));
        }
        Stop();
        plat::DestroyWindowRecord(m_hHeadless);
        m_hHeadless = nullptr;
    }
}

// Settings damaged again: a pipe or a folder in the file's place, or bytes that read as no
// settings, beside nothing, an earlier "settings.cfg.bad" file or an earlier one that is a folder.
// The damaged entry goes aside to the first free name, which the log names; what was put aside
// earlier stays as it was; and the start and the exit leave a regular "settings.cfg" that keeps
// what the player chose.
TEST_F(CMainLogicTest, SettingsDamagedAgainArePutAsideBesideTheEarlierOnes) {
    namespace fs = std::filesystem;
    const std::string user = "xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    using Make = void (*)(const std::string& path);
    // The lambdas capture nothing, so each converts to the Make function pointer. That lets the
    // checks further down compare d.make with folder or zeros.
    const Make pipe = [](const std::string& path) { mkfifo(path.c_str(), 0600); };
    const Make folder = [](const std::string& path) {
        fs::create_directory(path);
        std::ofstream(path + "/kept") << "kept";
    };
    const Make zeros = [](const std::string& path) {
        std::ofstream(path, std::ios::binary) << std::string(300, '\0');
    };
    const Make earlierFile = [](const std::string& path) { std::ofstream(path) << "earlier"; };
    const Make earlierFolder = [](const std::string& path) {
        fs::create_directory(path);
        std::ofstream(path + "/earlier") << "earlier";
    };
    const struct {
        const char* name;
        Make make;
        fs::file_type kind;
        const char* damage;
    } damaged[] = {
        {"a pipe", pipe, fs::file_type::fifo, "it is not a regular file"},
        {"a folder", folder, fs::file_type::directory, "it is not a regular file"},
        {"damaged bytes", zeros, fs::file_type::regular, "it holds NUL characters"},
    };
    const struct {
        const char* name;
        Make make; // at "settings.cfg.bad"; null: nothing there
    } earlier[] = {
        {"nothing earlier", nullptr},
        {"an earlier file", earlierFile},
        {"an earlier folder", earlierFolder},
    };
    // Every damaged entry is tried against every earlier state of "settings.cfg.bad", nine runs in
    // all. The user folder is rebuilt empty each time.
    for (const auto& d : damaged) {
        for (const auto& e : earlier) {
            SCOPED_TRACE(std::string(d.name) + ", " + e.name);
            fs::remove_all(m_temp.Abs(user));
            m_temp.MakeDir(user);
            d.make(m_temp.Abs(user + "settings.cfg"));
            if (e.make != nullptr) e.make(m_temp.Abs(user + "settings.cfg.bad"));
            // The first free name is "settings.cfg.bad". When anything, file or folder, already
            // holds that name, the damaged entry goes to "settings.cfg.1.bad".
            const std::string aside = e.make != nullptr ? "settings.cfg.1.bad" : "settings.cfg.bad";

            ASSERT_TRUE(Start());
            EXPECT_GE(LogFind(std::string("CMainLogic::StartupInit(): \"settings.cfg\" is damaged (") +
                              d.damage + "): put aside as \"" + aside +
                              "\"; the settings start from their defaults"),
                      0);
            // A value chosen after the damaged start must survive the exit. After Stop,
            // settings.cfg must be a regular file that holds it.
            m_logic->PeekSettings()->SetString(u"SoundMusic", u"0.25");
            EXPECT_TRUE(m_logic->SaveSettings());
            Stop();
            plat::DestroyWindowRecord(m_hHeadless);
            m_hHeadless = nullptr;

            const fs::file_type kept = fs::symlink_status(m_temp.Abs(user + "settings.cfg")).type();
            EXPECT_EQ(kept, fs::file_type::regular);
            // Reading a pipe or a folder as settings is skipped once that check has already
            // failed.
            if (kept != fs::file_type::regular) continue;
            DI20::InitDataFiles(); // the exit shut the data files' layer down
            auto settings = ReadSettings(m_userFolder);
            ASSERT_TRUE(settings);
            const char16_t* music = settings->GetString(u"SoundMusic");
            EXPECT_EQ(music != nullptr ? DI20::Utf16ToUtf8(music) : "(none)", "0.25");
            // Aside as it stood.
            const std::string at = m_temp.Abs(user + aside);
            // symlink_status keeps the kind the entry had when put aside: pipe, folder or regular
            // file. Folder contents and the zero bytes must be unchanged.
            EXPECT_EQ(fs::symlink_status(at).type(), d.kind);
            if (d.make == folder) {
                EXPECT_EQ(testsupport::CTempFolder::ReadText(at + "/kept"), "kept");
            } else if (d.make == zeros) {
                EXPECT_EQ(testsupport::CTempFolder::ReadText(at), std::string(300, '\0'));
            }
            // The earlier one as it was.
            const std::string bad = m_temp.Abs(user + "settings.cfg.bad");
            if (e.make == earlierFile) {
                EXPECT_EQ(fs::symlink_status(bad).type(), fs::file_type::regular);
                EXPECT_EQ(testsupport::CTempFolder::ReadText(bad), "earlier");
            } else if (e.make == earlierFolder) {
                EXPECT_EQ(m_temp.Entries(user + "settings.cfg.bad"), std::vector<std::string>{"earlier"});
                EXPECT_EQ(testsupport::CTempFolder::ReadText(bad + "/earlier"), "earlier");
            }
            // Entries with ".bad" in the name: the new aside entry, plus the earlier one when the
            // case made it.
            int asideEntries = 0;
            for (const std::string& entry : m_temp.Entries(user))
                asideEntries += entry.find(".bad") != std::string::npos;
            EXPECT_EQ(asideEntries, e.make != nullptr ? 2 : 1);
        }
    }
}

// A settings write that fails (a folder took the file's place while the game ran) answers false
// and says so in the log.
TEST_F(CMainLogicTest, AFailedSettingsWriteIsLogged) {
    // The first save must succeed without the failure line. Then the file is replaced by a folder,
    // and the second save must answer false and log that line.
    const std::string settings = "xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/settings.cfg";
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_logic->SaveSettings());
    const std::string failed =
        "CMainLogic::SaveSettings(): \"settings.cfg\" could not be written in the user folder; the settings "
        "are not kept";
    EXPECT_LT(LogFind(failed), 0);
    std::filesystem::remove(m_temp.Abs(settings));
    m_temp.MakeDir(settings);
    EXPECT_FALSE(m_logic->SaveSettings());
    EXPECT_GE(LogFind(failed), 0);
}

// Runs only when SDL_AUDIODRIVER names an audio driver that does not exist. The game must then go
// silent, still have a sound manager and still reach the main menu.
TEST_F(CMainLogicTest, NoSoundDriverGoesOnSilent) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || std::strcmp(driver, "nosuchdriver") != 0)
        GTEST_SKIP() << "runs under SDL_AUDIODRIVER=nosuchdriver";
    CMainLogic& logic = Run();
    EXPECT_TRUE(logic.IsNoSound());
    EXPECT_NE(logic.PeekSoundManager(), nullptr);
    EXPECT_TRUE(UpdateUntil(GS_MainMenu));
}

namespace {

// Shared with the hook below because the hook is a plain function pointer and cannot capture.
std::vector<std::string> g_loadedMovies;

// Records the file name, with " bound" added when both the renderer and the GUI were passed. It
// returns null, so no movie object is ever made.
DI20::CGMovie* RecordMovieLoad(const char16_t* file, DI20::CGERenderer* renderer, DI20::CGSndManager*,
                               DI20::CGUIManager3* gui) {
    g_loadedMovies.push_back(DI20::Utf16ToUtf8(file) +
                             (renderer != nullptr && gui != nullptr ? " bound" : ""));
    return nullptr;
}

} // namespace

TEST_F(CMainLogicTest, LogoMovieLoadsThroughItsHook) {
    g_loadedMovies.clear();
    // The hook is removed after the run so that later tests load movies the normal way.
    SetLogoMovieLoader(RecordMovieLoad);
    CMainLogic& logic = Run();
    EXPECT_TRUE(UpdateUntil(GS_MainMenu));
    SetLogoMovieLoader(nullptr);
    // The hook runs exactly once, for the logo movie file, with renderer and GUI bound. Because it
    // returned null, the host holds no logo movie.
    EXPECT_EQ(g_loadedMovies, std::vector<std::string>{"Lotho_logo_Zarvo_2.vs bound"});
    EXPECT_EQ(logic.PeekLogoMovie(), nullptr);
}

namespace {

// Adds each URL to the vector passed as user data, and reports the open as done.
bool RecordUrl(const char* url, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(url);
    return true;
}

} // namespace

TEST_F(CMainLogicTest, MoreGamesLinkOpensTheFirstLineOfTheTextFile) {
    std::vector<std::string> opened;
    plat::SetUrlOpenerForTests(RecordUrl, &opened);
    CMainLogic& logic = Run();
    // No text file yet, so nothing is opened.
    logic.OpenMoreGamesLink(); // no file: nothing opens
    EXPECT_TRUE(opened.empty());
    // UTF-16 text with a byte-order mark, holding two CRLF lines. Only the first line, without its
    // line break, is opened. The .bat file beside it is not used.
    std::vector<uint8_t> text = {0xFF, 0xFE};
    const std::vector<uint8_t> body = gametest::Utf16Bytes("https://example.org/games\r\nsecond line\r\n");
    text.insert(text.end(), body.begin(), body.end());
    Write("prog/MoreGamesURL.txt", text);
    Write("prog/MoreGamesURL.bat", Bytes("start https://elsewhere.example\r\n"));
    logic.OpenMoreGamesLink();
    plat::SetUrlOpenerForTests(nullptr, nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/games"});
}
