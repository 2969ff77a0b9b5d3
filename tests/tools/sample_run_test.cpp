// The game on the sample data, as scripts/run starts it: offscreen, forced active, with a user
// folder of its own. It passes the logos into the main menu (where, with no player yet, the players
// screen asks for a name), and a SIGTERM ends it cleanly with its settings written back.
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace DI20;

class SampleRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_temp.Make("sample_run");
        ASSERT_FALSE(m_root.empty());
        m_user = m_root + "/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ";
    }
    void TearDown() override {
        if (m_pid > 0) { // still running after a failed step
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        FreeScrambleBuffers();
    }

    std::string Log() const {
        return Utf16ToUtf8(testsupport::ReadEngineLog(m_user + "/Zarvo_Morrowgate_2.log"));
    }
    bool WaitForLog(const std::string& text, double seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // "TotalPlayTime" of the settings file (scrambled, read by the engine's table), -1 when absent.
    float PlayTime() const {
        InitScrambleTag();
        InitScrambleKey();
        InitScrambleSignature();
        TRefPtr<CStrLocTable> settings = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
        const std::u16string path = Utf8ToUtf16(m_user + "/settings.cfg");
        if (!settings->LoadFile(path.c_str(), false)) return -1.0f;
        return settings->GetFloat(u"TotalPlayTime", -1.0f);
    }

    testsupport::CTempFolder m_temp;
    std::string m_root;
    std::string m_user;
    pid_t m_pid = -1;
};

TEST_F(SampleRun, ReachesTheMainMenuAndEndsCleanlyOnTerm) {
    m_pid = testsupport::StartWithEnvironment(
        ZARVO_GAME_PROGRAM, {"HOME=", "XDG_DATA_HOME=", "ZARVO_"},
        {"HOME=" + m_root, "XDG_DATA_HOME=" + m_root + "/data", "ZARVO_FORCE_ACTIVE=1",
         "ZARVO_PROGRAM_DIR=" + std::string(ZARVO_SAMPLE_DIR), "SDL_VIDEODRIVER=offscreen"});
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitForLog("CMainLogic::SetGameState( 8 -> 10 )", testsupport::kGameRunSeconds)) << Log();
    const float atStart = PlayTime();
    EXPECT_GE(atStart, 0.0f); // written at the language switch of the start-up
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    const int code = testsupport::WaitExit(m_pid, testsupport::kGameRunSeconds);
    if (code != -1 || waitpid(m_pid, nullptr, WNOHANG) != 0) m_pid = -1; // reaped
    EXPECT_EQ(code, 0);
    const std::string log = Log();
    EXPECT_TRUE(testsupport::HasInOrder(
        log, {"CMainLogic::OnGameExit()", "CMainLogic::ExitCleanUp()", "WinMain(): Total CleanUp() time = "}))
        << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log; // every effect and picture opened
    EXPECT_GT(PlayTime(), atStart);
}

} // namespace
