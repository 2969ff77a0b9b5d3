// The entry as a process: zarvo_probe started with its own user folder, a second start, signals.
#include "engine/core/utf_convert.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zarvo_proc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = std::filesystem::canonical(pattern).string();
    }
    void TearDown() override {
        for (pid_t pid : m_running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Starts zarvo_probe with HOME and XDG_DATA_HOME in the test's folder `home`.
    pid_t Start(const std::string& home, std::vector<std::string> extra = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0) continue;
            if (entry.rfind("ZARVO_", 0) == 0) continue;
            env.push_back(entry);
        }
        env.push_back("HOME=" + m_root + "/" + home);
        env.push_back("XDG_DATA_HOME=" + m_root + "/" + home + "/data");
        env.push_back("ZARVO_GFX=null");
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = ZARVO_PROBE_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        m_running.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when the process did not end in time or ended by a signal.
    int WaitExit(pid_t pid, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_running, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    std::string Log(const std::string& home) const {
        std::ifstream in(m_root + "/" + home +
                             "/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/Zarvo_Morrowgate_2.log",
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1])
                                                                               << 8);
        }
        return DI20::Utf16ToUtf8(std::u16string_view(wide));
    }

    bool WaitForLog(const std::string& home, const std::string& text, double seconds = 20) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (Log(home).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::string m_root;
    std::vector<pid_t> m_running;
};

TEST_F(ProcessTest, StartUpLogsTheFoldersAndShutsDownOnTerm) {
    const pid_t pid = Start("a", {"ZARVO_TEST_DESKTOP=1920x1080"});
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    std::string log = Log("a");
    const std::string program = std::filesystem::path(ZARVO_PROBE_PROGRAM).parent_path().string();
    const std::string user = m_root + "/a/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    const std::string folders = program + "\r\n" + program + "/Common/csh/\r\n" + program +
                                "/Common/data/\r\n" + program + "/Common/audio/\r\n" + user + "\r\n";
    EXPECT_NE(log.find(folders), std::string::npos) << log;
    EXPECT_NE(log.find("probe: StartupInit 1920x1080 work 1920x1040"), std::string::npos) << log;

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 20), 0);
    log = Log("a");
    const size_t exit = log.find("probe: OnGameExit");
    const size_t cleanUp = log.find("probe: ExitCleanUp");
    const size_t total = log.find("WinMain(): Total CleanUp() time = ");
    ASSERT_NE(exit, std::string::npos) << log;
    ASSERT_NE(cleanUp, std::string::npos) << log;
    ASSERT_NE(total, std::string::npos) << log;
    EXPECT_LT(exit, cleanUp);
    EXPECT_LT(cleanUp, total);
}

TEST_F(ProcessTest, FailedStartUpEndsWithoutTheLoop) {
    const pid_t pid = Start("a", {"ZARVO_PROBE_STARTUP=fail"});
    EXPECT_EQ(WaitExit(pid, 20), 0);
    const std::string log = Log("a");
    EXPECT_NE(log.find("probe: StartupInit"), std::string::npos) << log;
    EXPECT_EQ(log.find("probe: OnGameStart"), std::string::npos) << log;
}

TEST_F(ProcessTest, OneGamePerUserFolder) {
    const pid_t first = Start("a");
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    const auto started = Clock::now();
    const pid_t second = Start("a");
    EXPECT_EQ(WaitExit(second, 5), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    ASSERT_TRUE(WaitForLog("a", "asked to raise the window", 5));
    EXPECT_EQ(Occurrences(Log("a"), "asked to raise the window"), 1);

    const pid_t other = Start("b"); // another user folder runs beside it
    ASSERT_TRUE(WaitForLog("b", "probe: OnGameStart"));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    std::erase(m_running, first);
    std::filesystem::remove(m_root + "/a/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/Zarvo_Morrowgate_2.log");
    const pid_t again = Start("a"); // nothing of the killed game stands in the way
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    kill(again, SIGINT);
    EXPECT_EQ(WaitExit(again, 20), 0);
    kill(other, SIGTERM);
    EXPECT_EQ(WaitExit(other, 20), 0);
}

} // namespace
