// The whole game as a process on the sample data, driven by the script player: a first run that
// makes a player and plays the sample to its end, a level left through the pause screen and
// by closing the window and then resumed, and scripts/run itself. The results are read back from
// the user folder with the game's own readers (profile, settings table).
#include "engine/core/disk_file.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "game/profiles/user_profile.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/image_decode.h"
#include "tests/fixtures/support/child_process.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tests/game/game_run_fixture.h"
#include "tests/game/sample_play.h"
#include "tools/sampledata/sample_tree.h"
#include "tools/sampledata/sample_windows.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace DI20;
using namespace gamerun;

// The sample played from its first level to its end screen, after which the game ends.
std::string Done(const std::string& root) {
    return sampleplay::WholeStory(root);
}

TEST_F(GameRun, AFirstRunMakesAPlayerAndPlaysTheSampleToItsEnd) {
    const std::string shot = m_root + "/menu.png";
    ASSERT_EQ(Run(NewPlayer("Tester") + "alone wnd_mainmenu : shot " + shot + "\n" + kPlay +
                  "still wnd_mode : click wnd_mode\\btn_ok\n" + Done(m_root)),
              0)
        << Log();
    const std::string log = Log();
    // The first level into the movie, the movie into the second level, its end to the end screen.
    EXPECT_TRUE(testsupport::HasInOrder(log, {"SetGameState( 12 -> 13 )", "SetGameState( 13 -> 12 )",
                                              "OnLevelComplete()", "CMainLogic::OnGameExit()"}))
        << log;

    std::unique_ptr<CUserProfile> profile = Profile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->m_strName.Compare(u"Tester"), 0);
    EXPECT_EQ(profile->m_nDifficulty, 0);
    EXPECT_FALSE(profile->m_blDifficultyNotChosen);
    // The story ends at its end screen, the last step; the bonus chapter stays closed.
    EXPECT_EQ(profile->m_nMainStep, 3);
    EXPECT_TRUE(profile->m_blGameCompleted);
    EXPECT_FALSE(profile->m_blBonusOpen);
    // The levels' achievements and those of the first search and puzzle.
    EXPECT_EQ(profile->m_dwAchievements, 0x140C7u);
    EXPECT_TRUE(profile->m_arrAchievementQueue.empty());
    std::vector<std::string> recorded;
    for (const char16_t* level : {u"Level_Main.dat", u"Level_Two.dat"}) {
        CSavedLevel pair;
        EXPECT_TRUE(SavedPair(*profile, pair, level, 2)) << Utf16ToUtf8(level);
        recorded.push_back(Utf16ToUtf8(pair.m_strStateFile.GetText()));
        recorded.push_back(Utf16ToUtf8(pair.m_strGuiFile.GetText()));
    }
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
    ASSERT_EQ(
        Run("state 2 : point 5 5\nstate 5 : point 5 5\nprofile Player2 : point 1 1\n" + kPlay + Done(m_root)),
        0)
        << Log();
    const std::string again = Log();
    EXPECT_EQ(again.find("wnd_entername"), std::string::npos) << again;
    EXPECT_EQ(again.find("CorruptUserFile"), std::string::npos) << again;
    EXPECT_EQ(again.find("Can't start Level"), std::string::npos) << again;
    EXPECT_NE(again.find("SetGameState( 12 -> 13 )"), std::string::npos) << again;
    profile = Profile();
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->m_blGameCompleted);
    CSavedLevel finished;
    EXPECT_TRUE(SavedPair(*profile, finished, u"Level_Main.dat", 2));
    EXPECT_EQ(UserFiles("profile_game").size(), 4u);
}

TEST_F(GameRun, ScriptsRunShowsTheMainMenuAndPrintsTheLogsPath) {
    // The build this suite belongs to stands for the one scripts/run would make.
    std::filesystem::remove(m_user + "/settings.cfg");
    const std::string out = m_root + "/run.out";
    testsupport::WriteFileBytes(m_root + "/menu.script",
                                "state 2 : point 5 5\nstate 5 : point 5 5\nwnd wnd_mainmenu : close\n");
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

// Starts on folders and files that cannot serve. A program folder without the game's data (a wrong
// one, one this user cannot read, a pipe in a data file's place, a language list that lists no
// language, a default language without its texts) ends the start at once, before any window and
// before the user folder is touched, saying which folder, which switch and which file; a language
// list written scrambled is the game's data as much as one written plain. A chosen language
// without its texts plays and says so once, in the log and on the standard error stream. A user
// folder that cannot be written (read-only, or a file where a folder belongs) is named on the
// standard error stream with the reason, and the game plays with a player of the session and
// writes nothing. Damaged settings (a zero-filled file; a folder, a pipe or a link to a device in
// the file's place) are put aside as they stand and the game starts on the defaults and keeps its
// settings. Every start runs bound by permission bits as an ordinary user is, root included; each
// that plays reaches the main menu (where the script closes the game).
TEST_F(GameRun, StartsOnFoldersThatCannotServeSayWhichAndKeepEveryFile) {
    namespace fs = std::filesystem;
    m_blObeyPermissionBits = true;
    const std::string sample = ZARVO_SAMPLE_DIR;
    const std::string locked = m_root + "/locked";
    fs::copy(sample, locked, fs::copy_options::recursive);
    // A copy of the sample with one data file replaced by what make puts there.
    const auto programWith = [&](const std::string& name, const std::string& file, auto make) {
        const std::string folder = m_root + "/" + name;
        fs::copy(sample, folder, fs::copy_options::recursive);
        fs::remove(folder + "/" + file);
        make(folder + "/" + file);
        return folder;
    };
    const auto fifo = [](const std::string& path) { EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path; };
    const auto bytes = [](std::string content) {
        return
            [content](const std::string& path) { EXPECT_TRUE(testsupport::WriteFileBytes(path, content)); };
    };
    std::string noise(4096, '\0');
    std::mt19937 draw(95);
    for (char& c : noise)
        c = static_cast<char>(draw());
    const std::string notAFolder = m_root + "/data_file";
    ASSERT_TRUE(testsupport::WriteFileBytes(notAFolder, std::string("not a folder")));
    const std::string settings = testsupport::CTempFolder::ReadText(m_user + "/settings.cfg");
    ASSERT_FALSE(settings.empty());
    const std::string userPart = "/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    // A data home whose user folder holds what make puts at "settings.cfg".
    const auto settingsAs = [&](const std::string& name, auto make) {
        const std::string data = m_root + "/" + name;
        EXPECT_TRUE(fs::create_directories(data + userPart));
        make(data + userPart + "settings.cfg");
        return data;
    };
    const std::string zeros(512, '\0'); // what a crash can leave of a file
    const std::string damaged = settingsAs("damaged", bytes(zeros)) + userPart;
    const auto folder = [](const std::string& path) {
        EXPECT_TRUE(fs::create_directory(path));
        EXPECT_TRUE(testsupport::WriteFileBytes(path + "/kept", std::string("kept")));
    };
    const auto zeroDevice = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
    const auto none = [](const std::string&) {};
    // The content written by the engine's scrambled writer, as the game writes its own files.
    const auto scrambled = [](std::string content) {
        return [content](const std::string& path) {
            CGDiskFile file(0);
            file.SetScrambled(true);
            EXPECT_TRUE(file.CreateA(path.c_str(), GENERIC_WRITE)) << path;
            EXPECT_EQ(file.Write(content.data(), static_cast<uint32_t>(content.size())), content.size());
        };
    };
    const std::string languages = testsupport::CTempFolder::ReadText(sample + "/languages.xml");
    ASSERT_FALSE(languages.empty());
    // A second language beside the sample's: its fonts, and no texts.
    const auto secondLanguage = [](const std::string& path) {
        const std::string program = fs::path(path).parent_path().string();
        EXPECT_TRUE(fs::create_directory(program + "/Second"));
        EXPECT_TRUE(fs::copy_file(program + "/English/fonts.loc", program + "/Second/fonts.loc"));
        EXPECT_TRUE(testsupport::WriteFileBytes(
            path, std::u16string(u"<LANGUAGES><LANG title=\"English\" folder=\"English\" default=\"1\"/>"
                                 u"<LANG title=\"Second\" folder=\"Second\"/></LANGUAGES>")));
    };
    const auto settingsOf = [](std::string pairs) {
        return [pairs](const std::string& path) { EXPECT_TRUE(MakeSettings(path, pairs)) << path; };
    };
    chmod(locked.c_str(), 0);
    chmod(m_user.c_str(), 0500);
    // The modes go back whatever happens, so that the folder can be removed.
    struct SModes {
        std::string locked, user;
        ~SModes() {
            chmod(locked.c_str(), 0700);
            chmod(user.c_str(), 0700);
        }
    } modes{locked, m_user};

    const auto noData = [&](const std::string& program, const char* file, const char* why) {
        return "zarvo: the program folder \"" + program +
               "\" named by ZARVO_PROGRAM_DIR does not hold the game's data: \"" + file +
               "\" cannot be read there (" + why + ")";
    };
    const std::string keepsNothing = "; settings, profiles, saved games and the log are not kept";
    const struct {
        const char* name;
        std::string program; // ZARVO_PROGRAM_DIR
        std::string data;    // XDG_DATA_HOME
        std::string error;   // on the standard error stream; "" for nothing
        bool plays;
        const char* damage = nullptr; // the settings' damage in the log, put aside as it stood
        fs::file_type aside = fs::file_type::none;
    } cases[] = {
        {"a wrong program folder", sample + "/Common", m_root + "/wrong",
         "zarvo: the program folder \"" + sample +
             "/Common\" named by ZARVO_PROGRAM_DIR does not hold the "
             "game's data: \"languages.xml\" cannot be read there (No such file or directory)",
         false},
        {"an unreadable program folder", locked, m_root + "/unreadable",
         "zarvo: the program folder \"" + locked +
             "\" named by ZARVO_PROGRAM_DIR does not hold the game's "
             "data: \"languages.xml\" cannot be read there (Permission denied)",
         false},
        {"a pipe for the language list", programWith("fifo_list", "languages.xml", fifo),
         m_root + "/fifo_list_data",
         noData(m_root + "/fifo_list", "languages.xml", "it is not a regular file"), false},
        {"a pipe for the scenario", programWith("fifo_map", "Common/data/script.map", fifo),
         m_root + "/fifo_map_data",
         noData(m_root + "/fifo_map", "Common/data/script.map", "it is not a regular file"), false},
        {"a language list of one byte", programWith("one_byte", "languages.xml", bytes("<")),
         m_root + "/one_byte_data", noData(m_root + "/one_byte", "languages.xml", "it lists no language"),
         false},
        {"a language list of random bytes", programWith("noise", "languages.xml", bytes(noise)),
         m_root + "/noise_data", noData(m_root + "/noise", "languages.xml", "it lists no language"), false},
        {"a scrambled language list", programWith("scrambled_list", "languages.xml", scrambled(languages)),
         m_root + "/scrambled_list_data", "", true},
        {"a scrambled language list of no text",
         programWith("scrambled_empty", "languages.xml", scrambled("")), m_root + "/scrambled_empty_data",
         noData(m_root + "/scrambled_empty", "languages.xml", "it is empty or does not read"), false},
        {"no texts for the default language", programWith("no_texts", "English/strings.loc", none),
         m_root + "/no_texts_data",
         noData(m_root + "/no_texts", "English/strings.loc", "No such file or directory"), false},
        {"empty texts for the default language", programWith("empty_texts", "English/strings.loc", bytes("")),
         m_root + "/empty_texts_data",
         noData(m_root + "/empty_texts", "English/strings.loc", "it is empty or does not read"), false},
        {"a pipe for the texts", programWith("fifo_texts", "English/strings.loc", fifo),
         m_root + "/fifo_texts_data",
         noData(m_root + "/fifo_texts", "English/strings.loc", "it is not a regular file"), false},
        {"a chosen language without texts", programWith("second", "languages.xml", secondLanguage),
         settingsAs("second_data", settingsOf("LocalFolder=Second")),
         "zarvo: the language table \"" + m_root +
             "/second/Second/strings.loc\" cannot be read; the game goes on without its texts",
         true},
        {"a read-only user folder", sample, m_root + "/xdg",
         "zarvo: the user folder \"" + m_user + "/\" cannot be used (Permission denied)" + keepsNothing,
         true},
        {"a file for the data folder", sample, notAFolder,
         "zarvo: the user folder \"" + notAFolder + userPart + "\" cannot be used (Not a directory)" +
             keepsNothing,
         true},
        {"damaged settings", sample, m_root + "/damaged", "", true, "it holds NUL characters",
         fs::file_type::regular},
        {"a folder for the settings", sample, settingsAs("settings_folder", folder), "", true,
         "it is not a regular file", fs::file_type::directory},
        {"a pipe for the settings", sample, settingsAs("settings_fifo", fifo), "", true,
         "it is not a regular file", fs::file_type::fifo},
        {"a link to a device for the settings", sample, settingsAs("settings_device", zeroDevice), "", true,
         "it is not a regular file", fs::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = Run(NewPlayer("Tester") + "alone wnd_mainmenu : close\n", ZARVO_GAME_PROGRAM,
                             {"ZARVO_PROGRAM_DIR=" + c.program, "XDG_DATA_HOME=" + c.data});
        const std::string errors = Stderr();
        EXPECT_EQ(code, c.plays ? 0 : 1) << errors;
        if (c.error.empty()) {
            EXPECT_EQ(errors.find("zarvo: the "), std::string::npos) << errors;
        } else {
            // Said once; where the game keeps its log, there too.
            const size_t at = errors.find(c.error + "\n");
            EXPECT_NE(at, std::string::npos) << errors;
            EXPECT_EQ(errors.find(c.error + "\n", at + 1), std::string::npos) << errors;
            const std::string logFile = c.data + userPart + "Zarvo_Morrowgate_2.log";
            if (c.plays && fs::exists(logFile)) {
                const std::string log = Utf16ToUtf8(testsupport::ReadEngineLog(logFile));
                const std::string line = c.error.substr(std::string("zarvo: ").size());
                EXPECT_NE(log.find(line), std::string::npos) << log;
                EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
            }
        }
        // Nothing half-written anywhere the game may write.
        if (fs::is_directory(c.data + userPart)) {
            for (const auto& entry : fs::directory_iterator(c.data + userPart))
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
        // Without the game's data nothing is made: not even the user folder.
        if (!c.plays) {
            EXPECT_FALSE(fs::exists(c.data)) << c.data;
        }
        if (c.damage == nullptr) continue;
        // Damaged settings: aside as they stood with a line in the log, and new ones that the next
        // start reads, from the defaults and the player made.
        const std::string user = c.data + userPart;
        EXPECT_EQ(fs::symlink_status(user + "settings.cfg.bad").type(), c.aside);
        const std::string log = Utf16ToUtf8(testsupport::ReadEngineLog(user + "Zarvo_Morrowgate_2.log"));
        EXPECT_NE(log.find("\"settings.cfg\" is damaged (" + std::string(c.damage) +
                           "): put aside as \"settings.cfg.bad\""),
                  std::string::npos)
            << log;
        TRefPtr<CStrLocTable> fresh = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
        const bool read = fresh->LoadFile(Utf8ToUtf16(user + "settings.cfg").c_str(), false);
        EXPECT_TRUE(read);
        const char16_t* player = read ? fresh->GetString(u"CurUserProfile") : nullptr;
        EXPECT_EQ(std::u16string(player != nullptr ? player : u""), u"Tester");
    }
    // Every file as it was.
    EXPECT_EQ(m_temp.Entries("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ"),
              std::vector<std::string>{"settings.cfg"});
    EXPECT_EQ(testsupport::CTempFolder::ReadText(m_user + "/settings.cfg"), settings);
    EXPECT_EQ(testsupport::CTempFolder::ReadText(notAFolder), "not a folder");
    EXPECT_EQ(testsupport::CTempFolder::ReadText(damaged + "settings.cfg.bad"), zeros);
    // A folder put aside moved whole; a link put aside still points where it did.
    EXPECT_EQ(
        testsupport::CTempFolder::ReadText(m_root + "/settings_folder" + userPart + "settings.cfg.bad/kept"),
        "kept");
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(m_root + "/settings_device" + userPart + "settings.cfg.bad", error),
              "/dev/zero");
}

// A start that fails after the window opened (here the GL driver offers no 3.3 core context, so no
// renderer can be made) ends with a failure status and says so on the standard error stream,
// naming the log that says why.
TEST_F(GameRun, AStartThatFailsEndsWithAFailureStatusAndNamesTheLog) {
    const int code = Run("always : close\n", ZARVO_GAME_PROGRAM, {"MESA_GL_VERSION_OVERRIDE=3.0"});
    const std::string errors = Stderr();
    EXPECT_EQ(code, 1) << errors;
    EXPECT_NE(errors.find("zarvo: start-up failed; the game ends (its log says why: " + m_user +
                          "/Zarvo_Morrowgate_2.log)\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(Log().find("GERender_CreateGERenderer() failed!"), std::string::npos) << Log();
}

// The disk fills during a level (the file-size limit lowered once the first save is on disk, to
// just above the standard error's lines to come): the pause's Leave says that the level could not
// be saved, with OK alone, and the level goes on; the saved pair stays the profile's, byte for
// byte, and nothing is left half-written. The window's close then says on the standard error
// stream that the level was not saved.
TEST_F(GameRun, ASaveThatFailsIsSaidAndTheLevelGoesOn) {
    namespace fs = std::filesystem;
    const std::string saved = m_root + "/saved.png";
    const std::string full = m_root + "/disk_full";
    const std::string leave = "ready 12 : click wnd_border\\container_left\\btn_menu\n"
                              "still wnd_pause : click wnd_pause\\btn_exit\n"
                              "still wnd_msgbox : click wnd_msgbox\\btn_yes\n";
    const std::string script = NewPlayer("Tester") + kPlay + "still wnd_mode : click wnd_mode\\btn_ok\n" +
                               leave + "alone wnd_mainmenu : shot " + saved + "\n" + "file " + full +
                               " : click wnd_mainmenu\\container_buttons\\btn_play\n" + leave +
                               "visible wnd_msgbox\\btn_ok : text\n"
                               "still wnd_msgbox : click wnd_msgbox\\btn_ok\n"
                               "ready 12 : close\n";
    CSavedLevel first;
    std::vector<std::string> bytes;
    // The menu's shot is taken after the first save: once it is whole (its last chunk written), the
    // disk is full. A step that fails ends the game at once.
    const auto shotWhole = [&] {
        const std::string png = testsupport::CTempFolder::ReadText(saved);
        return png.size() > 12 && png.ends_with(std::string("IEND\xAE\x42\x60\x82", 8));
    };
    const auto fillDisk = [&](pid_t pid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (!shotWhole() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::unique_ptr<CUserProfile> profile = shotWhole() ? Profile() : nullptr;
        if (!profile || !SavedPair(*profile, first)) return false;
        for (const CGString* name : {&first.m_strStateFile, &first.m_strGuiFile})
            bytes.push_back(testsupport::CTempFolder::ReadText(m_user + "/" + Utf16ToUtf8(name->GetText())));
        rlimit limit{};
        if (prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
        limit.rlim_cur = fs::file_size(m_stderr) + 256;
        return prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0 &&
               testsupport::WriteFileBytes(full, std::string());
    };
    bool filled = false;
    const int code = Run(script, ZARVO_GAME_PROGRAM, {}, 240.0, [&](pid_t pid) {
        filled = fillDisk(pid);
        if (!filled) kill(pid, SIGKILL);
    });
    ASSERT_TRUE(filled) << Log();
    ASSERT_EQ(code, 0) << Stderr();
    EXPECT_NE(
        Stderr().find("zarvo: the level \"Level_Main.dat\" could not be saved; it goes on from its last "
                      "save\n"),
        std::string::npos)
        << Stderr();
    std::unique_ptr<CUserProfile> profile = Profile();
    ASSERT_TRUE(profile);
    CSavedLevel kept;
    ASSERT_TRUE(SavedPair(*profile, kept));
    std::vector<std::string> pair;
    for (const CGString* name : {&kept.m_strStateFile, &kept.m_strGuiFile})
        pair.push_back(Utf16ToUtf8(name->GetText()));
    EXPECT_EQ(pair, (std::vector<std::string>{Utf16ToUtf8(first.m_strStateFile.GetText()),
                                              Utf16ToUtf8(first.m_strGuiFile.GetText())}));
    for (size_t i = 0; i < pair.size(); ++i)
        EXPECT_EQ(testsupport::CTempFolder::ReadText(m_user + "/" + pair[i]), bytes[i]) << pair[i];
    std::sort(pair.begin(), pair.end());
    EXPECT_EQ(UserFiles("profile_game"), pair);
    for (const auto& entry : fs::directory_iterator(m_user))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

} // namespace
