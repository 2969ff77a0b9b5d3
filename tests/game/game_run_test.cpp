// The whole game as a process on the sample data, driven by the script player: a first run that
// makes a player and plays the sample level to its end, a level left through the pause screen and
// by closing the window and then resumed, and scripts/run itself. The results are read back from
// the user folder with the game's own readers (profile, settings table).
#include "engine/core/disk_file.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "game/user_profile.h"
#include "platform/gfx/image_decode.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tools/sampledata/sample_tree.h"
#include "tools/sampledata/sample_windows.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DI20;

// The logos skipped by clicks, the players screen (opened by itself) given a name, the main menu
// alone and still.
std::string NewPlayer(const std::string& name) {
    return "state 2 : point 5 5\n"
           "state 5 : point 5 5\n"
           "still wnd_entername : click wnd_entername\\edit_name\n"
           "still wnd_entername : text " +
           name +
           "\n"
           "still wnd_entername : key 13\n";
}

const std::string kPlay = "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_play\n";
const std::string kDone =
    "ready 12 : point " + std::to_string((sampledata::kSampleDoneLeft + sampledata::kSampleDoneRight) / 2) +
    " " + std::to_string((sampledata::kSampleDoneTop + sampledata::kSampleDoneBottom) / 2) + "\n";

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_temp.Make("game_run");
        ASSERT_FALSE(m_root.empty());
        m_user = m_root + "/xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ";
        const std::string command =
            std::string(ZARVO_MKDATA_PATH) + " --settings '" + m_user + "/settings.cfg' WindowedScreenMode=1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        InitScrambleTag();
        ASSERT_TRUE(InitScrambleKey());
        ASSERT_TRUE(InitScrambleSignature());
    }
    void TearDown() override { FreeScrambleBuffers(); }

    // Runs the game with the script to its end; its exit code (-1 when it had to be stopped).
    int Run(const std::string& script, const std::string& program = ZARVO_GAME_PROGRAM,
            std::vector<std::string> extra = {}) {
        const std::string file = m_root + "/run" + std::to_string(++m_nRuns) + ".script";
        std::ofstream(file) << script;
        extra.insert(extra.end(),
                     {"HOME=" + m_root, "XDG_DATA_HOME=" + m_root + "/xdg", "SDL_VIDEODRIVER=offscreen",
                      "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy", "ZARVO_FORCE_ACTIVE=1",
                      "ZARVO_TEST_DESKTOP=1920x1080", "ZARVO_TEST_SCRIPT=" + file});
        if (program == ZARVO_GAME_PROGRAM)
            extra.push_back("ZARVO_PROGRAM_DIR=" + std::string(ZARVO_SAMPLE_DIR));
        const pid_t pid = testsupport::StartWithEnvironment(
            program, {"HOME=", "XDG_DATA_HOME=", "ZARVO_", "SDL_", "LIBGL_"}, extra);
        if (pid <= 0) return -1;
        const int code = testsupport::WaitExit(pid, 240);
        if (code == -1 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return code;
    }

    std::string Log() const {
        return Utf16ToUtf8(testsupport::ReadEngineLog(m_user + "/Zarvo_Morrowgate_2.log"));
    }
    std::vector<std::string> UserFiles(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_user)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Exists(const CGString& name) const {
        return name.HasText() && std::filesystem::exists(m_user + "/" + Utf16ToUtf8(name.GetText()));
    }
    // The one profile of the user folder, read by the game's reader.
    std::unique_ptr<CUserProfile> Profile() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_user)) {
            if (entry.path().extension() == ".udt") found.push_back(entry.path().string());
        }
        EXPECT_EQ(found.size(), 1u);
        if (found.size() != 1) return nullptr;
        auto profile = std::make_unique<CUserProfile>();
        CGDiskFile file(0);
        EXPECT_TRUE(file.Open(Utf8ToUtf16(found[0]).c_str(), GENERIC_READ, false));
        EXPECT_TRUE(profile->Deserialize(file));
        return profile;
    }
    TRefPtr<CStrLocTable> Settings() const {
        TRefPtr<CStrLocTable> table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
        EXPECT_TRUE(table->LoadFile(Utf8ToUtf16(m_user + "/settings.cfg").c_str(), false));
        return table;
    }
    // The saved pair recorded for the sample level, both files present; false otherwise.
    bool SavedPair(const CUserProfile& profile, CSavedLevel& pair) const {
        if (profile.m_arrSavedLevels[0].size() != 1 || !profile.m_arrSavedLevels[1].empty()) return false;
        const CSavedLevel& record = *profile.m_arrSavedLevels[0][0];
        pair.m_strLevelFile.Assign(record.m_strLevelFile.GetText());
        pair.m_strStateFile.Assign(record.m_strStateFile.GetText());
        pair.m_strGuiFile.Assign(record.m_strGuiFile.GetText());
        return record.m_strLevelFile.Compare(u"Level_Main.dat") == 0 && Exists(record.m_strStateFile) &&
               Exists(record.m_strGuiFile) && !profile.m_strPendingStateFile.HasText() &&
               !profile.m_strPendingGuiFile.HasText();
    }

    testsupport::CTempFolder m_temp;
    std::string m_root;
    std::string m_user;
    int m_nRuns = 0;
};

TEST_F(GameRun, AFirstRunMakesAPlayerAndPlaysTheSampleToItsEnd) {
    const std::string shot = m_root + "/menu.png";
    ASSERT_EQ(Run(NewPlayer("Tester") + "alone wnd_mainmenu : shot " + shot + "\n" + kPlay +
                  "still wnd_mode : click wnd_mode\\btn_ok\n" + kDone + "ready 9 : close\n"),
              0)
        << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("SetGameState( 12 -> 10 )"), std::string::npos) << log;
    EXPECT_NE(log.find("( 10 -> 9 )"), std::string::npos) << log;

    std::unique_ptr<CUserProfile> profile = Profile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->m_strName.Compare(u"Tester"), 0);
    EXPECT_EQ(profile->m_nDifficulty, 0);
    EXPECT_FALSE(profile->m_blDifficultyNotChosen);
    EXPECT_EQ(profile->m_nMainStep, 1);
    EXPECT_TRUE(profile->m_blGameCompleted);
    EXPECT_TRUE(profile->m_blBonusOpen);
    EXPECT_EQ(profile->m_dwAchievements, 0x14000u);
    EXPECT_TRUE(profile->m_arrAchievementQueue.empty());
    CSavedLevel pair;
    EXPECT_TRUE(SavedPair(*profile, pair));
    std::vector<std::string> recorded = {Utf16ToUtf8(pair.m_strStateFile.GetText()),
                                         Utf16ToUtf8(pair.m_strGuiFile.GetText())};
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(UserFiles("profile_game"), recorded);

    TRefPtr<CStrLocTable> settings = Settings();
    ASSERT_NE(settings->GetString(u"CurUserProfile"), nullptr);
    EXPECT_EQ(std::u16string(settings->GetString(u"CurUserProfile")), u"Tester");
    ASSERT_NE(settings->GetString(u"LocalFolder"), nullptr);
    EXPECT_EQ(std::u16string(settings->GetString(u"LocalFolder")), u"English");
    EXPECT_GT(settings->GetFloat(u"TotalPlayTime", 0.0f), 0.0f);

    // The shot: the whole back buffer, the menu's colour in its corner and white text on Play.
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::ImageHeader header;
    ASSERT_EQ(plat::ReadPngHeader(bytes.data(), bytes.size(), &header), D3D_OK);
    ASSERT_EQ(header.width, 1366u);
    ASSERT_EQ(header.height, 768u);
    std::vector<uint32_t> argb;
    ASSERT_EQ(plat::DecodePng(bytes.data(), bytes.size(), header, &argb), D3D_OK);
    const uint32_t corner = argb[20 * 1366 + 20];
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((corner >> shift) & 0xFF),
                    static_cast<int>((sampledata::kSampleMenuColor >> shift) & 0xFF), 2)
            << std::hex << corner;
    bool white = false;
    for (int y = static_cast<int>(sampledata::kSamplePlayTop);
         y < static_cast<int>(sampledata::kSamplePlayBottom); ++y) {
        for (int x = static_cast<int>(sampledata::kSamplePlayLeft);
             x < static_cast<int>(sampledata::kSamplePlayRight); ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * 1366 + x];
            white = white || ((p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200);
        }
    }
    EXPECT_TRUE(white);
}

TEST_F(GameRun, ALevelLeftThroughThePauseAndByClosingResumesWhereItStood) {
    const std::string leave = kPlay + "still wnd_mode : click wnd_mode\\btn_ok\n" +
                              "ready 12 : click wnd_border\\container_left\\btn_menu\n" +
                              "still wnd_pause : click wnd_pause\\btn_exit\n" +
                              "still wnd_msgbox : click wnd_msgbox\\btn_yes\n" + kPlay + "ready 12 : close\n";
    ASSERT_EQ(Run(NewPlayer("Player2") + leave), 0) << Log();
    const std::string first = Log();
    // The pause's exit saved a pair and reached the menu; the close saved a newer one.
    EXPECT_TRUE(testsupport::HasInOrder(first, {"( 11 -> 12 )", "UserSaveCurLevel() time",
                                                "SetGameState( 12 -> 10 )", "( 10 -> 9 )", "( 11 -> 12 )",
                                                "UserSaveCurLevel() time", "CMainLogic::OnGameExit()"}))
        << first;
    std::unique_ptr<CUserProfile> profile = Profile();
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->m_blGameCompleted);
    CSavedLevel closed;
    ASSERT_TRUE(SavedPair(*profile, closed));
    EXPECT_EQ(UserFiles("profile_game").size(), 2u);

    // The next run starts with the player, no name asked; Play resumes the saved level.
    ASSERT_EQ(Run("state 2 : point 5 5\nstate 5 : point 5 5\nprofile Player2 : point 1 1\n" + kPlay + kDone +
                  "ready 9 : close\n"),
              0)
        << Log();
    const std::string again = Log();
    EXPECT_EQ(again.find("wnd_entername"), std::string::npos) << again;
    EXPECT_EQ(again.find("CorruptUserFile"), std::string::npos) << again;
    EXPECT_EQ(again.find("Can't start Level"), std::string::npos) << again;
    EXPECT_NE(again.find("SetGameState( 12 -> 10 )"), std::string::npos) << again;
    profile = Profile();
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->m_blGameCompleted);
    CSavedLevel finished;
    EXPECT_TRUE(SavedPair(*profile, finished));
    EXPECT_EQ(UserFiles("profile_game").size(), 2u);
}

TEST_F(GameRun, ScriptsRunShowsTheMainMenuAndPrintsTheLogsPath) {
    // The build this suite belongs to stands for the one scripts/run would make.
    std::filesystem::remove(m_user + "/settings.cfg");
    const std::string out = m_root + "/run.out";
    std::ofstream(m_root + "/menu.script")
        << "state 2 : point 5 5\nstate 5 : point 5 5\nwnd wnd_mainmenu : close\n";
    const std::string command = "cd '" + std::string(ZARVO_SOURCE_DIR) +
                                "' && env -u ZARVO_PROGRAM_DIR XDG_DATA_HOME='" + m_root + "/xdg' HOME='" +
                                m_root + "' ZARVO_BUILD_DIR='" + ZARVO_BUILD_DIR +
                                "' ZARVO_RUN_BUILT=1 SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 " +
                                "SDL_AUDIODRIVER=dummy ZARVO_FORCE_ACTIVE=1 ZARVO_TEST_SCRIPT='" + m_root +
                                "/menu.script' scripts/run > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::CTempFolder::ReadText(out);
    const std::string printed = testsupport::CTempFolder::ReadText(out);
    EXPECT_NE(printed.find("run: zarvo ended (0); its log: " + m_user + "/Zarvo_Morrowgate_2.log"),
              std::string::npos)
        << printed;
    EXPECT_NE(Log().find("SetGameState( 8 -> 10 )"), std::string::npos) << Log();
    // The settings are the game's own: it wrote them, and left no player behind.
    EXPECT_NE(Settings()->GetString(u"LocalFolder"), nullptr);
}

} // namespace
