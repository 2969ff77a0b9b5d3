// The entry as a process: zarvo_probe started with its own user folder, a second start, signals.
#include "engine/core/utf_convert.h"
#include "platform/files/files.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a probe may take to show a step or to end: about a second alone, ten times that and more
// on a machine shared with other builds and suites.
constexpr double kWaitSeconds = 120.0;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_temp.Make("proc");
        ASSERT_FALSE(m_root.empty());
    }
    void TearDown() override {
        for (pid_t pid : m_running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts zarvo_probe with HOME and XDG_DATA_HOME in the test's folder `home`; a variable that
    // extra sets replaces this process's own.
    pid_t Start(const std::string& home, std::vector<std::string> extra = {}) {
        extra.insert(extra.begin(), {"HOME=" + m_root + "/" + home,
                                     "XDG_DATA_HOME=" + m_root + "/" + home + "/data", "ZARVO_GFX=null"});
        std::vector<std::string> drop = {"ZARVO_"};
        for (const std::string& entry : extra)
            drop.push_back(entry.substr(0, entry.find('=') + 1));
        const pid_t pid = testsupport::StartWithEnvironment(ZARVO_PROBE_PROGRAM, drop, extra);
        EXPECT_GT(pid, 0);
        m_running.push_back(pid);
        return pid;
    }

    // Start with the program's standard error going to the file errors.
    pid_t StartCapturingErrors(const std::string& home, const std::string& errors,
                               std::vector<std::string> extra = {}) {
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(file, 0);
        const int saved = dup(STDERR_FILENO);
        dup2(file, STDERR_FILENO);
        const pid_t pid = Start(home, std::move(extra));
        dup2(saved, STDERR_FILENO);
        close(saved);
        close(file);
        return pid;
    }

    // The exit code, or -1 when the process did not end in time or ended by a signal.
    int WaitExit(pid_t pid) {
        const int code = testsupport::WaitExit(pid, kWaitSeconds);
        if (code != -1 || waitpid(pid, nullptr, WNOHANG) != 0) std::erase(m_running, pid); // reaped
        return code;
    }

    std::string Log(const std::string& home) const {
        return DI20::Utf16ToUtf8(testsupport::ReadEngineLog(
            m_root + "/" + home + "/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/Zarvo_Morrowgate_2.log"));
    }

    // Polls until the test holds; false when it still does not after kWaitSeconds.
    static bool WaitUntil(const std::function<bool()>& holds) {
        const auto end = Clock::now() + std::chrono::duration<double>(kWaitSeconds);
        while (Clock::now() < end) {
            if (holds()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForLog(const std::string& home, const std::string& text) {
        return WaitUntil([&] { return Log(home).find(text) != std::string::npos; });
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    testsupport::CTempFolder m_temp;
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
    EXPECT_EQ(WaitExit(pid), 0);
    log = Log("a");
    EXPECT_TRUE(testsupport::HasInOrder(
        log, {"probe: OnGameExit", "probe: ExitCleanUp", "WinMain(): Total CleanUp() time = "}))
        << log;
}

// The processors a thread may run on, as /proc shows them.
std::string CpusAllowed(const std::string& task) {
    std::ifstream status("/proc/" + task + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line;
    }
    return "";
}

TEST_F(ProcessTest, StartUpLeavesTheMainThreadOnEveryProcessor) {
    const pid_t pid = Start("a");
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    const std::string self = CpusAllowed("self");
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(CpusAllowed(std::to_string(pid) + "/task/" + std::to_string(pid)), self);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
}

// Without a display an offscreen window never gets the focus and the game waits on its first
// logo: without the switch the run says so at once, on standard error and in the log; with it,
// not at all.
TEST_F(ProcessTest, AnOffscreenRunWithoutTheForceActiveSwitchSaysSoOnce) {
    const std::string note = "never gives it the focus";
    const std::string advice = "set ZARVO_FORCE_ACTIVE=1 to run without a display";
    const std::string errors = m_root + "/plain.err";
    const pid_t plain = StartCapturingErrors("plain", errors, {"SDL_VIDEODRIVER=offscreen"});
    WaitUntil([&] { return ReadText(errors).find(advice) != std::string::npos; });
    EXPECT_EQ(Occurrences(ReadText(errors), advice), 1) << ReadText(errors);
    ASSERT_TRUE(WaitForLog("plain", advice));
    ASSERT_TRUE(WaitForLog("plain", "probe: OnGameStart"));
    EXPECT_EQ(Occurrences(Log("plain"), note), 1) << Log("plain");
    kill(plain, SIGTERM);
    EXPECT_EQ(WaitExit(plain), 0);
    EXPECT_EQ(Occurrences(ReadText(errors), note), 1) << ReadText(errors);

    const std::string forcedErrors = m_root + "/forced.err";
    const pid_t forced =
        StartCapturingErrors("forced", forcedErrors, {"SDL_VIDEODRIVER=offscreen", "ZARVO_FORCE_ACTIVE=1"});
    ASSERT_TRUE(WaitForLog("forced", "probe: OnGameStart"));
    kill(forced, SIGTERM);
    EXPECT_EQ(WaitExit(forced), 0);
    EXPECT_EQ(ReadText(forcedErrors).find(note), std::string::npos) << ReadText(forcedErrors);
    EXPECT_EQ(Log("forced").find(note), std::string::npos) << Log("forced");
}

TEST_F(ProcessTest, TemporariesOfAWriteKilledBeforeItsRenameGoAtTheNextStart) {
    const std::string user = m_root + "/a/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    pid_t game = Start("a");
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    kill(game, SIGTERM);
    ASSERT_EQ(WaitExit(game), 0);
    // A writer of the user folder killed between creating its temporary and renaming it.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        plat::PendingReplace pending;
        const int fd = plat::BeginReplace((user + "settings.cfg").c_str(), GENERIC_WRITE, pending);
        if (fd >= 0) plat::WriteFile(fd, "half", 4);
        raise(SIGKILL);
        _exit(1);
    }
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    const auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(user))
            n += entry.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    };
    ASSERT_EQ(temporaries(), 1);
    // Last written before the next start began (the sweep spares what another game sharing the
    // folder may be writing since then).
    for (const auto& entry : std::filesystem::directory_iterator(user)) {
        if (entry.path().filename().string().find(".tmp") == std::string::npos) continue;
        const timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
    }

    std::filesystem::remove(user + "Zarvo_Morrowgate_2.log");
    game = Start("a");
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    EXPECT_EQ(temporaries(), 0);
    EXPECT_NE(Log("a").find("1 temporary files of interrupted writes removed"), std::string::npos);
    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game), 0);
}

TEST_F(ProcessTest, FailedStartUpEndsWithoutTheLoop) {
    const pid_t pid = Start("a", {"ZARVO_PROBE_STARTUP=fail"});
    // A start that failed is no success: the status says so.
    EXPECT_EQ(WaitExit(pid), 1);
    const std::string log = Log("a");
    EXPECT_NE(log.find("probe: StartupInit"), std::string::npos) << log;
    EXPECT_EQ(log.find("probe: OnGameStart"), std::string::npos) << log;
}

TEST_F(ProcessTest, OneGamePerUserFolder) {
    const pid_t first = Start("a");
    ASSERT_TRUE(WaitForLog("a", "listening for a second start"));
    const pid_t second = Start("a");
    // The second start only wakes the first game and ends by itself, before any start-up step of
    // its own: the log of the user folder holds one game's start-up (the limit only stops a hang).
    EXPECT_EQ(WaitExit(second), 0);
    ASSERT_TRUE(WaitForLog("a", "asked to raise the window"));
    const std::string log = Log("a");
    EXPECT_EQ(Occurrences(log, "asked to raise the window"), 1) << log;
    EXPECT_EQ(Occurrences(log, "probe: StartupInit"), 1) << log;

    const pid_t other = Start("b"); // another user folder runs beside it
    ASSERT_TRUE(WaitForLog("b", "probe: OnGameStart"));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    std::erase(m_running, first);
    std::filesystem::remove(m_root + "/a/data/Lotho/Zarvo_MorrowgateOfAldmere_WZ/Zarvo_Morrowgate_2.log");
    const pid_t again = Start("a"); // nothing of the killed game stands in the way
    ASSERT_TRUE(WaitForLog("a", "probe: OnGameStart"));
    kill(again, SIGINT);
    EXPECT_EQ(WaitExit(again), 0);
    kill(other, SIGTERM);
    EXPECT_EQ(WaitExit(other), 0);
}

} // namespace
