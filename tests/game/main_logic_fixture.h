// What the game host's suites share: a recording stand-in of the screens, and a fixture that gives
// each test a program folder and a user folder of its own (ZARVO_PROGRAM_DIR, XDG_DATA_HOME), a
// display, a window (null device, or the suite's GL window), a manual frame counter and the game's
// log, with writers for the key=value tables and the level files the host reads.
#pragma once

#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/frame_timer.h"
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_data_block.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controller.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/profiles/user_profile.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/messages.h"
#include "platform/win/wait_clock.h"
#include "platform/win/win_user.h"
#include "platform/win/window.h"
#include "tests/fixtures/render/test_render_host.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tools/sampledata/level_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

// The screens as calls: every call appended as text ("ShowMainMenu(1)", "MessageBox(text,caption,1,
// 0x80000017)"), with the answers a test sets.
class CRecordingScreens : public CNoGameScreens {
public:
    std::vector<std::string> calls;
    int32_t messageBoxAnswer = kMsgBoxOK;
    bool canShowAchievement = true;
    bool giveDataBlock = false;
    std::function<void()> onMessageBox;
    std::function<void()> onTakeBorderBlock; // the saver asks for the border's block mid-save

    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    bool ShowMainMenu(bool fadeIn) override { return Add("ShowMainMenu(" + std::to_string(fadeIn) + ")"); }
    void CloseMainMenu() override { Add("CloseMainMenu"); }
    void UpdateMainMenuTexts() override { Add("UpdateMainMenuTexts"); }
    bool ShowBorder(DI20::CGLevelFrame* root) override {
        return Add(root != nullptr ? "ShowBorder(root)" : "ShowBorder");
    }
    void CloseBorder() override { Add("CloseBorder"); }
    void UpdateMapButton(DI20::CGLevelFrame*) override {}
    void EnableMapButton() override { Add("EnableMapButton"); }
    void AddBookSheet() override { Add("AddBookSheet"); }
    void ShowNoHintMessage(const char16_t* key) override { Add("NoHint(" + Text(key) + ")"); }
    bool CanShowAchievement() override { return canShowAchievement; }
    void ShowAchievement(uint32_t mask) override { Add("Achievement(" + Hex(mask) + ")"); }
    void SetMoviePlaying(bool playing) override { Add("MoviePlaying(" + std::to_string(playing) + ")"); }
    bool RequestBorderExit() override { return Add("RequestBorderExit"); }
    DI20::CGUIControlDataBlock* TakeBorderDataBlock() override {
        if (onTakeBorderBlock) onTakeBorderBlock();
        if (!giveDataBlock) return nullptr;
        auto* block = new DI20::CGUIContainerDataBlock();
        block->m_strID.Assign(u"wnd_border");
        return block;
    }
    bool ApplyBorderDataBlock(DI20::CGUIControlDataBlock* block) override {
        return Add("ApplyBlock(" + Text(block->m_strID.GetText()) + ")");
    }
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t flags) override {
        Add("MessageBox(" + Text(text) + "," + Text(caption) + "," + std::to_string(buttons) + "," +
            Hex(static_cast<uint32_t>(flags)) + ")");
        if (onMessageBox) onMessageBox();
        return messageBoxAnswer;
    }
    bool ShowLoading() override { return Add("ShowLoading"); }
    bool SetLoadingProgress(float) override { return true; }
    void CloseLoading() override { Add("CloseLoading"); }
    int32_t ShowDifficulty() override { return Add("ShowDifficulty"); }
    int32_t ShowPlayers() override { return Add("ShowPlayers"); }
    int32_t ShowMovie(const char16_t* file) override { return Add("ShowMovie(" + Text(file) + ")"); }
    int32_t ShowStoryBook() override { return Add("ShowStoryBook"); }
    int32_t ShowEndScreen() override { return Add("ShowEndScreen"); }

private:
    bool Add(const std::string& call) {
        calls.push_back(call);
        return true;
    }
    static std::string Text(const char16_t* text) {
        return text != nullptr ? DI20::Utf16ToUtf8(text) : "null";
    }
    static std::string Hex(uint32_t value) {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "0x%X", value);
        return buffer;
    }
};

// UTF-16LE text, as the game's tables and documents are stored.
inline std::vector<uint8_t> Utf16Bytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : DI20::Utf8ToUtf16(text)) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// A key=value table: UTF-16LE, CR LF.
inline std::vector<uint8_t> TableBytes(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::string text;
    for (const auto& [key, value] : pairs)
        text += key + "=" + value + "\r\n";
    return Utf16Bytes(text);
}

inline DI20::TRefPtr<DI20::CGLevelFrame> NewFrame(const char16_t* name, uint32_t flags) {
    auto frame = DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(new DI20::CGLevelFrame());
    frame->m_strName.Assign(name);
    frame->m_nFlags = flags;
    frame->m_blOnDemandLoading = false;
    return frame;
}

// What the level writer makes of a level of these frames (`active` the active frame when given);
// the level is taken apart after.
inline std::vector<uint8_t> WrittenLevel(DI20::CGLevelFrame& root, DI20::CGLevelFrame& templates,
                                         DI20::CGLevelFrame* active) {
    auto level = DI20::TRefPtr<DI20::CGLevel>::Adopt(new DI20::CGLevel());
    level->SetRootFrame(&root);
    level->SetTemplatesFrame(&templates);
    if (active != nullptr) level->SetActiveFrameObject(active);
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(level->WriteLevelDataToFile(file, nullptr, nullptr));
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
    level->CleanUp();
    return bytes;
}

// A level written by the level writer: the inventory frame "root" holding "scene1" (the active
// frame, with the given flags) with one active rectangle, and that many inventory items
// ("item_0", ...) of its own; `more` adds objects to the root, the scene and the templates.
inline std::vector<uint8_t>
LevelBytes(uint32_t sceneFlags, int rootItems = 0,
           const std::function<void(DI20::CGLevelFrame& root, DI20::CGLevelFrame& scene,
                                    DI20::CGLevelFrame& templates)>& more = {}) {
    auto root = NewFrame(u"root", DI20::EGFrameFlags_Discovered);
    root->m_nFrameType = DI20::EGFrameType_Inventory;
    sampledata::AddVar(*root, u"var_q", false);
    for (int i = 0; i < rootItems; ++i) {
        auto* item = new DI20::CGActiveRectLevelObject();
        item->SetID(DI20::Utf8ToUtf16("item_" + std::to_string(i)).c_str());
        item->m_nFlags = 0x66;
        item->m_nInventoryCategory = DI20::EGLevObjInventoryCategory_InventoryItems;
        root->AddChild(item);
        item->Release();
    }
    auto scene = NewFrame(u"scene1", sceneFlags);
    auto* rect = new DI20::CGActiveRectLevelObject();
    rect->SetID(u"ar_done");
    rect->m_nFlags = 0x66;
    scene->AddChild(rect);
    rect->Release();
    auto templates = NewFrame(u"Templates", 0);
    if (more) more(*root, *scene, *templates);
    root->AddChildFrame(scene.Get());
    return WrittenLevel(*root, *templates, scene.Get());
}

// A movie of two chunks, each as long as one controller's start delay plus its action time of 1 s,
// with the time markers in the first; written by the movie's own Save.
inline std::vector<uint8_t> TwoChunkMovieBytes(float startDelay, std::initializer_list<float> markers) {
    DI20::RegisterMovieClasses();
    auto movie = DI20::TRefPtr<DI20::CGMovie>::Adopt(new DI20::CGMovie);
    for (int i = 0; i < 2; ++i) {
        auto chunk = DI20::TRefPtr<DI20::CGMovieChunk>::Adopt(new DI20::CGMovieChunk);
        auto controller = DI20::TRefPtr<DI20::CGMovieParamController>::Adopt(DI20::CreateMovieController(0));
        EXPECT_TRUE(controller);
        if (!controller) return {};
        controller->SetStartDelay(startDelay);
        EXPECT_TRUE(chunk->AddParamController(controller.Get()));
        if (i == 0) {
            for (float marker : markers)
                chunk->AddTimeMarker(marker);
        }
        EXPECT_TRUE(movie->AddChunk(chunk.Get()));
    }
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(movie->Save(file));
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
    movie->Clear();
    return bytes;
}

class CMainLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = std::make_unique<testsupport::CEnvironmentGuard>(
            std::initializer_list<const char*>{"XDG_DATA_HOME", "HOME", "ZARVO_PROGRAM_DIR"});
        m_root = m_temp.Make("host");
        ASSERT_FALSE(m_root.empty());
        for (const char* folder : {"prog/Common/data", "prog/Common/audio", "prog/Common/csh/full_hd",
                                   "prog/English", "xdg", "home"})
            m_temp.MakeDir(folder);
        setenv("XDG_DATA_HOME", m_temp.Abs("xdg").c_str(), 1);
        setenv("HOME", m_temp.Abs("home").c_str(), 1);
        setenv("ZARVO_PROGRAM_DIR", m_temp.Abs("prog").c_str(), 1);
        m_userFolder = m_temp.Abs("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/");

        plat::ResetGfxHooks();
        plat::SetGfxBackend(plat::GfxBackendKind::Null);
        plat::SetManualClock(true, 0);
        plat::ClearMessageQueue();
        SetFrameCounterSource(&CMainLogicTest::Counter, this);
        DI20::InitFrameTimer();
        DI20::GetFrameTimer().m_dMinInterval = 0.001;
        RestartFrameTimer();
        SetDisplay(1920, 1080);
    }

    void TearDown() override {
        Stop();
        plat::ClearMessageQueue();
        plat::DestroyWindowRecord(m_hHeadless);
        m_hHeadless = nullptr;
        plat::ResetGfxHooks();
        plat::SetGfxBackend(plat::GfxBackendKind::Default);
        plat::SetScreenOverride(nullptr);
        SetFrameCounterSource(nullptr, nullptr);
        plat::SetManualClock(false, 0);
        DI20::SetRendererVideoHook(nullptr);
        m_temp.Remove();
        m_env.reset();
    }

    // A display of that size (work area 40 pixels lower) with the usual modes.
    static void SetDisplay(int width, int height) {
        plat::ScreenOverride screen;
        screen.width = width;
        screen.height = height;
        screen.workArea = RECT{0, 0, width, height - 40};
        plat::SetScreenOverride(&screen);
        std::vector<D3DDISPLAYMODE> modes = {
            D3DDISPLAYMODE{static_cast<UINT>(width), static_cast<UINT>(height), 60, D3DFMT_X8R8G8B8}};
        for (const D3DDISPLAYMODE& mode :
             {D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8}, D3DDISPLAYMODE{1366, 768, 60, D3DFMT_X8R8G8B8},
              D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8}}) {
            if (mode.Width != modes[0].Width || mode.Height != modes[0].Height) modes.push_back(mode);
        }
        plat::SetDisplayModes(modes[0], modes.data(), static_cast<UINT>(modes.size()));
    }

    // Makes the host and opens the game's log in the user folder, as the entry does.
    CMainLogic& Make() {
        m_logic = new CMainLogic();
        g_pGameHost = m_logic;
        m_logic->SetScreens(&m_screens);
        DI20::SetLogFolder(m_logic->GetUserFolder());
        DI20::OpenLogFile(u"Zarvo_Morrowgate_2.log", true);
        return *m_logic;
    }

    // StartupInit on a window of the backend (the GL window for GL).
    bool Start(bool gl = false) {
        if (m_logic == nullptr) Make();
        HWND window = nullptr;
        if (gl) {
            plat::SetGfxBackend(plat::GfxBackendKind::GL);
            window = rendertest::SharedGlWindow();
        } else {
            m_hHeadless = plat::CreateHeadlessWindow(640, 480);
            window = m_hHeadless;
        }
        SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
        g_hMainWnd = window;
        return m_logic->StartupInit(nullptr, window);
    }

    // Start, OnGameStart and activation.
    CMainLogic& Run(bool gl = false) {
        EXPECT_TRUE(Start(gl));
        EXPECT_TRUE(m_logic->OnGameStart());
        m_logic->OnActivate(true);
        return *m_logic;
    }

    // Make with the suite's own screens, then Run.
    CMainLogic& RunWithScreens(IGameScreens* screens, bool gl = false) {
        Make().SetScreens(screens);
        return Run(gl);
    }

    void Stop() {
        if (m_logic == nullptr) return;
        if (m_logic->IsRunning()) m_logic->OnGameExit();
        m_logic->ExitCleanUp();
        delete m_logic;
        m_logic = nullptr;
        g_pGameHost = nullptr;
        g_hMainWnd = nullptr;
        DI20::ShutdownLog();
    }

    // Runs updates of step seconds until the state is reached (at most n).
    bool UpdateUntil(int32_t state, int n = 400, float step = 0.05f) {
        for (int i = 0; i < n && m_logic->GetGameState() != state; ++i)
            m_logic->Update(step);
        return m_logic->GetGameState() == state;
    }

    // A player of that difficulty made current (its file in the user folder).
    CUserProfile& UseProfile(int32_t difficulty) {
        auto* profile = new CUserProfile();
        profile->m_strName.Assign(u"Tester");
        profile->m_strFileName.Assign(u"Profile_test.udt");
        profile->m_nDifficulty = difficulty;
        m_logic->SetCurrentProfile(profile);
        EXPECT_TRUE(profile->WriteToFile());
        return *profile;
    }

    // The main menu's play: the scenario step is due in state 11, and one update runs it.
    void Play() {
        m_logic->SetGameState(GS_ScenarioStep);
        m_logic->SetScenarioStepDue(true);
        m_logic->Update(0.02f);
    }

    // Opens the data folder's level and loads it as name.
    bool LoadLevelFile(const char16_t* name, const char* file = "Level_Main.dat") {
        DI20::CGDiskFile level(0);
        if (!level.Open(DI20::Utf8ToUtf16(m_temp.Abs(std::string("prog/Common/data/") + file)).c_str(),
                        GENERIC_READ, false))
            return false;
        return m_logic->LoadLevel(level, name);
    }

    // The user folder's saved-game files ("profile_game...").
    std::vector<std::string> SavedFiles() const {
        std::vector<std::string> names;
        for (const std::string& entry : m_temp.Entries("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ")) {
            if (entry.rfind("profile_game", 0) == 0) names.push_back(entry);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(m_temp.MakeFile(relative, bytes));
    }
    void WriteTable(const std::string& relative,
                    std::initializer_list<std::pair<std::string, std::string>> pairs) {
        Write(relative, TableBytes(pairs));
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines = testsupport::EngineLogLines(m_userFolder + "Zarvo_Morrowgate_2.log");
        for (std::string& line : lines) {
            line.erase(0, std::min(line.find_first_not_of("\t\n"), line.size()));
            line.erase(line.find_last_not_of("\t\n") + 1);
        }
        return lines;
    }
    int LogFind(const std::string& line, int from = 0) const {
        const std::vector<std::string> lines = LogLines();
        for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
            if (lines[i] == line) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<std::string> StateLines() const {
        std::vector<std::string> states;
        for (const std::string& line : LogLines()) {
            if (line.rfind("CMainLogic::SetGameState(", 0) == 0) states.push_back(line);
        }
        return states;
    }

    static int64_t Counter(void* user) {
        auto* self = static_cast<CMainLogicTest*>(user);
        self->m_counter += self->m_autoStep;
        return self->m_counter;
    }

    testsupport::CTempFolder m_temp;
    std::unique_ptr<testsupport::CEnvironmentGuard> m_env;
    std::string m_root;
    std::string m_userFolder;
    CRecordingScreens m_screens;
    CMainLogic* m_logic = nullptr;
    HWND m_hHeadless = nullptr;
    int64_t m_counter = 1000000000;
    int64_t m_autoStep = 20000000; // 20 ms per read of the frame counter
};

} // namespace gametest
