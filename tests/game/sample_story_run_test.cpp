// The sample's story played by the real program through scripts: the hidden-object scene with its
// key (sent into the border's inventory and used from there on the chest) and puzzle, the movie,
// the second level and the end screen, once straight through (the puzzle skipped, the movie
// watched) and once saved in the middle of the scene with the key in the inventory and resumed
// (the puzzle solved, the movie skipped); and the sample heard through SDL's disk audio driver.
#include "engine/core/utf_convert.h"
#include "game/profiles/user_profile.h"
#include "platform/gfx/image_decode.h"
#include "tests/game/game_run_fixture.h"
#include "tests/game/sample_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace DI20;
using namespace gamerun;

// The first level ends into the movie, which ends into the second level.
constexpr const char* kIntoMovie = "SetGameState( 12 -> 13 )";
constexpr const char* kOutOfMovie = "SetGameState( 13 -> 12 )";

// The log's lines that warn: the engine's and the game's own warnings and failures (the texture
// manager's count of failures, 0, aside).
std::vector<std::string> Warnings(const std::string& log) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        std::string lower = line;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t count = lower.find("failed_count=0");
        if (count != std::string::npos) lower.erase(count, 14);
        for (const char* word : {"warning", "failed", "error", "can't", "cannot", "not found", "did not",
                                 "missing", "refused"}) {
            if (lower.find(word) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

// The PNG shot as ARGB words; empty when it does not read.
std::vector<uint32_t> ReadShot(const std::string& file, uint32_t& width) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::ImageHeader header;
    std::vector<uint32_t> argb;
    if (plat::ReadPngHeader(bytes.data(), bytes.size(), &header) != D3D_OK ||
        plat::DecodePng(bytes.data(), bytes.size(), header, &argb) != D3D_OK)
        return {};
    width = header.width;
    return argb;
}

class SampleStoryRun : public GameRun {
protected:
    // The story's end as the profile and the log tell it.
    void ExpectStoryEnded(const std::string& log) {
        EXPECT_TRUE(testsupport::HasInOrder(log, {"OnLevelComplete()", kIntoMovie, kOutOfMovie,
                                                  "OnLevelComplete()", "CMainLogic::OnGameExit()"}))
            << log;
        std::unique_ptr<CUserProfile> profile = Profile();
        ASSERT_TRUE(profile);
        EXPECT_TRUE(profile->m_blGameCompleted);
        EXPECT_EQ(profile->m_nSearchesCompleted[0], 1);
        EXPECT_EQ(profile->m_nMiniGamesCompleted[0], 1);
        EXPECT_EQ(Warnings(log), std::vector<std::string>{}) << log;
    }
    // The shot's colour at the GUI point of the spot (the shot's size the GUI's shape), its channels
    // taken to steps of 8; 0 when the shot does not read.
    static uint32_t ShotColour(const std::string& shot, const sampledata::SampleSpot& spot) {
        uint32_t width = 0;
        const std::vector<uint32_t> argb = ReadShot(shot, width);
        if (argb.empty()) {
            ADD_FAILURE() << shot;
            return 0;
        }
        const size_t height = argb.size() / width;
        const size_t x = static_cast<size_t>(spot.x * static_cast<float>(width) / 1366.0f);
        const size_t y = static_cast<size_t>(spot.y * static_cast<float>(height) / 768.0f);
        return argb[y * width + x] & 0x00F8F8F8u;
    }
    // The shot's colour at (x, y) is the expected one, within 6 in each channel; with gui set, (x, y)
    // is a GUI point taken to the shot's size.
    static void ExpectShotColour(const std::string& shot, float x, float y, uint32_t expected,
                                 bool gui = false) {
        uint32_t width = 0;
        const std::vector<uint32_t> argb = ReadShot(shot, width);
        ASSERT_FALSE(argb.empty()) << shot;
        if (gui) {
            x = x * static_cast<float>(width) / 1366.0f;
            y = y * static_cast<float>(argb.size() / width) / 768.0f;
        }
        const uint32_t seen = argb[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((seen >> shift) & 0xFF),
                        static_cast<int>((expected >> shift) & 0xFF), 6)
                << shot << " " << std::hex << seen;
    }
    // The movie's first chunk's sky fills the top of the screen; the end screen its colour.
    void ExpectShots() {
        ExpectShotColour(m_root + "/movie.png", 683, 40, 0xFF34506Cu);
        ExpectShotColour(m_root + "/end.png", 20, 20, sampledata::kSampleEndColor);
    }
    // The key shows in the inventory's first cell (above the mark in its middle).
    static void ExpectKeyInInventory(const std::string& shot) {
        SCOPED_TRACE("the key in the inventory");
        ExpectShotColour(shot, sampledata::kSampleInventoryFirstX, sampledata::kSampleInventoryFirstY - 22.0f,
                         sampledata::kSampleKeyColor, true);
    }
    const std::string kStart = kPlay + "still wnd_mode : click wnd_mode\\btn_ok\n";
};

TEST_F(SampleStoryRun, TheStoryPlaysStraightThroughWithThePuzzleSkippedAndTheMovieWatched) {
    const std::string movie = m_root + "/movie.png";
    const std::string held = m_root + "/held.png";
    ASSERT_EQ(Run(NewPlayer("Straight") + kStart + sampleplay::FindObjects(0) + sampleplay::TakeKey(held) +
                  sampleplay::OpenTheWay(true) + sampleplay::Movie(movie, false) + sampleplay::LevelTwo() +
                  sampleplay::EndScreen(m_root + "/end.png")),
              0)
        << Log();
    const std::string log = Log();
    ExpectStoryEnded(log);
    ExpectShots();
    ExpectKeyInInventory(held);
}

TEST_F(SampleStoryRun, ASceneSavedHalfwayResumesWithThePuzzleSolvedAndTheMovieSkipped) {
    // Two objects found and the key taken into the inventory, then the window closed: the level is
    // saved with them. Shots before and after the clicks show the two gone and the others in place.
    const std::string before = m_root + "/before.png";
    const std::string after = m_root + "/after.png";
    ASSERT_EQ(Run(NewPlayer("Halfway") + kStart + "ready 12 : shot " + before + "\n" +
                  sampleplay::FindObjects(0, 2) + sampleplay::TakeKey(after) + "ready 12 : close\n"),
              0)
        << Log();
    for (size_t i = 0; i < 3; ++i) {
        const sampledata::SampleSpot& spot = sampledata::kSampleHiddenObjects[i];
        SCOPED_TRACE(Utf16ToUtf8(spot.id));
        EXPECT_EQ(ShotColour(before, spot) != ShotColour(after, spot), i < 2);
    }
    ExpectKeyInInventory(after);
    const std::string first = Log();
    EXPECT_TRUE(testsupport::HasInOrder(first, {"( 11 -> 12 )", "UserSaveCurLevel() time"})) << first;
    EXPECT_EQ(first.find("OnLevelComplete()"), std::string::npos) << first;
    EXPECT_EQ(Warnings(first), std::vector<std::string>{}) << first;

    // The rest: only the three objects left (the two found stay found), the key used from the
    // inventory it was saved in, the movie skipped.
    const std::string movie = m_root + "/movie.png";
    const std::string resumed = m_root + "/resumed.png";
    ASSERT_EQ(Run("state 2 : point 5 5\nstate 5 : point 5 5\nprofile Halfway : point 1 1\n" + kPlay +
                  "ready 12 : shot " + resumed + "\n" + sampleplay::FindObjects(2) +
                  sampleplay::OpenTheWay(false) + sampleplay::Movie(movie, true) + sampleplay::LevelTwo() +
                  sampleplay::EndScreen(m_root + "/end.png")),
              0)
        << Log();
    const std::string again = Log();
    EXPECT_EQ(again.find("CorruptUserFile"), std::string::npos) << again;
    ExpectStoryEnded(again);
    ExpectShots();
    ExpectKeyInInventory(resumed);
}

// SDL's disk driver writes what the mixer sends out into a file: with the music's or the effects'
// volume at 0 in the settings, what remains is the other's. The music plays from the main menu; the
// options button and its window play the click.
TEST_F(SampleStoryRun, TheMusicAndAClickReachTheDiskAudioOutput) {
    struct Case {
        const char* name;
        const char* volumes;
        bool heard;
    };
    const Case cases[] = {{"music", "SoundMusic=1 SoundFX=0", true},
                          {"click", "SoundMusic=0 SoundFX=1", true},
                          {"neither", "SoundMusic=0 SoundFX=0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_user);
        const std::string settings = std::string(ZARVO_MKDATA_PATH) + " --settings '" + m_user +
                                     "/settings.cfg' WindowedScreenMode=1 " + c.volumes;
        ASSERT_EQ(std::system(settings.c_str()), 0);
        const std::string output = m_root + "/" + c.name + ".raw";
        ASSERT_EQ(Run(NewPlayer(c.name) +
                          "alone wnd_mainmenu : click wnd_mainmenu\\container_buttons\\btn_options\n" +
                          "still wnd_options : click wnd_options\\btn_ok\n" +
                          "alone wnd_mainmenu : point 1 1\n" + "seconds 12 : close\n",
                      ZARVO_GAME_PROGRAM, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output}),
                  0)
            << Log();
        std::ifstream in(output, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        const bool heard = std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
        EXPECT_EQ(heard, c.heard) << bytes.size() << " bytes";
    }
}

} // namespace
