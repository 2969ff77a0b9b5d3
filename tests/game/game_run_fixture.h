// The whole game as a process on the sample data, driven by the script player: the fixture that
// makes a user folder with its settings, runs the game with a script and reads back the log, the
// profile and the settings with the game's own readers.
#pragma once

#include "engine/core/disk_file.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "game/profiles/user_profile.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gamerun {

using namespace DI20;

// The logos skipped by clicks, the players screen (opened by itself) given a name, the main menu
// alone and still.
inline std::string NewPlayer(const std::string& name) {
    return "state 2 : point 5 5\n"
           "state 5 : point 5 5\n"
           "still wnd_entername : click wnd_entername\\edit_name\n"
           "still wnd_entername : text " +
           name +
           "\n"
           "still wnd_entername : key 13\n";
}

inline const std::string kPlay = "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_play\n";
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_temp.Make("game_run");
        ASSERT_FALSE(m_root.empty());
        m_user = m_root + "/xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ";
        ASSERT_TRUE(WriteSettings("WindowedScreenMode=1"));
        InitScrambleTag();
        ASSERT_TRUE(InitScrambleKey());
        ASSERT_TRUE(InitScrambleSignature());
    }
    void TearDown() override { FreeScrambleBuffers(); }

    // The user folder's settings file made anew with the space-separated key=value pairs.
    bool WriteSettings(const std::string& pairs) const {
        const std::string file = m_user + "/settings.cfg";
        std::filesystem::remove(file);
        return MakeSettings(file, pairs);
    }
    // A new settings file at file (none there yet) with the space-separated key=value pairs, written
    // as the game writes its own.
    static bool MakeSettings(const std::string& file, const std::string& pairs) {
        const std::string command = std::string(ZARVO_MKDATA_PATH) + " --settings '" + file + "' " + pairs;
        return std::system(command.c_str()) == 0;
    }

    // Runs the game with the script to its end, its standard error into a file (Stderr); its exit
    // code (-1 when it had to be stopped after the seconds). alongside, when given, runs with the
    // game's process id once the game started.
    int Run(const std::string& script, const std::string& program = ZARVO_GAME_PROGRAM,
            std::vector<std::string> extra = {}, double seconds = testsupport::kGameRunSeconds,
            const std::function<void(pid_t)>& alongside = {}) {
        const std::string file = m_root + "/run" + std::to_string(++m_nRuns) + ".script";
        testsupport::WriteFileBytes(file, script);
        // The caller's entries win over these defaults.
        std::vector<std::string> defaults = {"HOME=" + m_root,
                                             "XDG_DATA_HOME=" + m_root + "/xdg",
                                             "SDL_VIDEODRIVER=offscreen",
                                             "LIBGL_ALWAYS_SOFTWARE=1",
                                             "SDL_AUDIODRIVER=dummy",
                                             "ZARVO_FORCE_ACTIVE=1",
                                             "ZARVO_TEST_DESKTOP=1920x1080",
                                             "ZARVO_TEST_SCRIPT=" + file};
        if (program == ZARVO_GAME_PROGRAM)
            defaults.push_back("ZARVO_PROGRAM_DIR=" + std::string(ZARVO_SAMPLE_DIR));
        for (const std::string& entry : defaults) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            const bool given = std::any_of(extra.begin(), extra.end(),
                                           [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            if (!given) extra.push_back(entry);
        }
        m_stderr = m_root + "/run" + std::to_string(m_nRuns) + ".stderr";
        const pid_t pid = testsupport::StartWithEnvironment(
            program, {"HOME=", "XDG_DATA_HOME=", "ZARVO_", "SDL_", "LIBGL_"}, extra, m_stderr,
            m_blObeyPermissionBits);
        if (pid <= 0) return -1;
        if (alongside) alongside(pid);
        const int code = testsupport::WaitExit(pid, seconds);
        if (code == -1 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return code;
    }

    // What the last run wrote on its standard error.
    std::string Stderr() const {
        std::ifstream in(m_stderr, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    // The saved pair recorded for the level (of the main chapter, among count records), both files
    // present and none pending; false otherwise.
    bool SavedPair(const CUserProfile& profile, CSavedLevel& pair, const char16_t* level = u"Level_Main.dat",
                   size_t count = 1) const {
        if (profile.m_arrSavedLevels[0].size() != count || !profile.m_arrSavedLevels[1].empty()) return false;
        for (const auto& saved : profile.m_arrSavedLevels[0]) {
            const CSavedLevel& record = *saved;
            if (record.m_strLevelFile.Compare(level) != 0) continue;
            pair.m_strLevelFile.Assign(record.m_strLevelFile.GetText());
            pair.m_strStateFile.Assign(record.m_strStateFile.GetText());
            pair.m_strGuiFile.Assign(record.m_strGuiFile.GetText());
            return Exists(record.m_strStateFile) && Exists(record.m_strGuiFile) &&
                   !profile.m_strPendingStateFile.HasText() && !profile.m_strPendingGuiFile.HasText();
        }
        return false;
    }

    testsupport::CTempFolder m_temp;
    std::string m_root;
    std::string m_user;
    int m_nRuns = 0;
    std::string m_stderr;
    // The game runs bound by permission bits as an ordinary user is, root included (a test of a
    // refused folder sets it).
    bool m_blObeyPermissionBits = false;
};

} // namespace gamerun
