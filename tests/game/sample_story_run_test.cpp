// The sample's story played by the real program through scripts: the hidden-object scene with its
// key (sent into the border's inventory and used from there on the chest) and puzzle, the movie,
// the second level and the end screen, straight through (the puzzle skipped, the movie watched
// once and skipped by its button otherwise) windowed and full screen on desktops of every shape,
// looked at in shots as a player would see it, once with the hint waited for and asked; once saved
// in the middle of the scene with the key in the inventory and resumed (the puzzle solved, the
// movie skipped); and the sample heard through SDL's disk audio driver.
#include "engine/core/utf_convert.h"
#include "game/profiles/user_profile.h"
#include "tests/game/game_run_fixture.h"
#include "tests/game/sample_play.h"
#include "tests/game/sample_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace DI20;
using namespace gamerun;
using sampleshot::CShot;
using sampleshot::SPatch;

// The first level ends into the movie, which ends into the second level.
constexpr const char* kIntoMovie = "SetGameState( 12 -> 13 )";
constexpr const char* kOutOfMovie = "SetGameState( 13 -> 12 )";

// The log's lines that the test picks.
std::vector<std::string> LogLines(const std::string& log,
                                  const std::function<bool(const std::string&)>& picks) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (picks(line)) found.push_back(line);
        start = end + 1;
    }
    return found;
}

// The log's lines that warn: the engine's and the game's own warnings and failures (the texture
// manager's count of failures, 0, aside).
std::vector<std::string> Warnings(const std::string& log) {
    return LogLines(log, [](const std::string& line) {
        std::string lower = line;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t count = lower.find("failed_count=0");
        if (count != std::string::npos) lower.erase(count, 14);
        for (const char* word : {"warning", "failed", "error", "can't", "cannot", "not found", "did not",
                                 "missing", "refused"}) {
            if (lower.find(word) != std::string::npos) return true;
        }
        return false;
    });
}

// The log's lines where the device refused a call (the offscreen driver's note that it has no
// cursor of its own aside).
std::vector<std::string> RefusedCalls(const std::string& log) {
    return LogLines(log, [](const std::string& line) {
        return line.find("IDirect3DDevice9::") != std::string::npos &&
               line.find("->>") != std::string::npos &&
               line.find("SetCursorProperties() ->> no SDL cursor") == std::string::npos;
    });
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
    // The shot's colour at the GUI point of the spot, its channels taken to steps of 8; 0 when the
    // shot does not read.
    static uint32_t ShotColour(const std::string& shot, const sampledata::SampleSpot& spot) {
        CShot read;
        if (!read.Load(shot)) {
            ADD_FAILURE() << shot;
            return 0;
        }
        return read.At(read.GuiX(spot.x), read.GuiY(spot.y)) & 0x00F8F8F8u;
    }
    // The colour is the expected one, within 6 in each channel.
    static void ExpectColour(uint32_t seen, uint32_t expected, const std::string& what) {
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((seen >> shift) & 0xFF),
                        static_cast<int>((expected >> shift) & 0xFF), 6)
                << what << " " << std::hex << seen;
    }
    // The movie's first chunk's sky fills the top of the movie (below a bar, when one is drawn); the
    // end screen's colour shows at the top of the screen's middle, and its OK, a button face with
    // its label, below the place of the second level's panel that the click before it ended.
    void ExpectShots() {
        CShot movie;
        CShot end;
        ASSERT_TRUE(movie.Load(m_root + "/movie.png"));
        ASSERT_TRUE(end.Load(m_root + "/end.png"));
        const int middle = movie.Width() / 2;
        ExpectColour(movie.At(middle, movie.BlackRun(middle, 0, 0, 1) + 20), 0xFF34506Cu, "the movie's sky");
        ExpectColour(end.At(end.Width() / 2, 20), sampledata::kSampleEndColor, "the end screen");
        const std::vector<SPatch> ok = end.Patches(sampledata::kSampleButtonColor, 300);
        ASSERT_EQ(ok.size(), 1u) << "OK has no face";
        EXPECT_GT(end.White(ok[0]).pixels, 20) << "OK has no label";
        EXPECT_GT(ok[0].top, end.GuiY(sampledata::kSampleDoneBottom))
            << "OK at " << ok[0].top << ".." << ok[0].bottom << " lies under the panel, down to "
            << end.GuiY(sampledata::kSampleDoneBottom);
    }
    // The key shows in the inventory's first cell (above the mark in its middle).
    static void ExpectKeyInInventory(const std::string& shot) {
        CShot read;
        ASSERT_TRUE(read.Load(shot)) << shot;
        ExpectColour(read.At(read.GuiX(sampledata::kSampleInventoryFirstX),
                             read.GuiY(sampledata::kSampleInventoryFirstY - 22.0f)),
                     sampledata::kSampleKeyColor, "the key in the inventory");
    }
    const std::string kStart = kPlay + "still wnd_mode : click wnd_mode\\btn_ok\n";
};

// A display the story is played on.
struct SShape {
    const char* name;
    const char* desktop;
    bool fullScreen;
    bool hint;       // the hint's charge waited out (once: it takes most of a minute) and the hint asked for
    bool watchMovie; // the movie played to its end (once), else skipped once it shows
};
const SShape kShapes[] = {{"Windowed1920x1080", "1920x1080", false, false, true},
                          {"Full1024x768", "1024x768", true, false, false},
                          {"Full1280x800", "1280x800", true, true, false},
                          {"Full1920x1080", "1920x1080", true, false, false},
                          {"Full2560x1080", "2560x1080", true, false, false}};

class SampleStoryShapes : public SampleStoryRun, public ::testing::WithParamInterface<SShape> {
protected:
    // The movie fitted whole into the screen without a change of shape and centred: its square
    // moon square, the bars on either side (or above and below) alike; a caption in its lower band
    // and the skip button, a face with its label, whole at the screen's bottom left.
    static void ExpectMovieFitted(const CShot& shot) {
        const std::vector<SPatch> moon = shot.Patches(sampledata::kSampleMoonColor, 400, 8);
        ASSERT_FALSE(moon.empty()) << "no moon";
        EXPECT_NEAR(moon[0].right - moon[0].left, moon[0].bottom - moon[0].top, 2)
            << "the moon is " << moon[0].right - moon[0].left + 1 << " x "
            << moon[0].bottom - moon[0].top + 1;
        const int w = shot.Width();
        const int h = shot.Height();
        const int left = shot.BlackRun(0, h / 2, 1, 0);
        const int right = shot.BlackRun(w - 1, h / 2, -1, 0);
        const int top = shot.BlackRun(w / 2, 0, 0, 1);
        const int bottom = shot.BlackRun(w / 2, h - 1, 0, -1);
        EXPECT_NEAR(left, right, 2) << "bars left and right";
        EXPECT_NEAR(top, bottom, 2) << "bars above and below";
        EXPECT_TRUE(left <= 2 || top <= 2) << "bars on all sides: " << left << ", " << top;

        // The captions' rows of the movie's picture, in the middle third of the movie's width.
        const float scale = static_cast<float>(h - top - bottom) / 768.0f;
        const int movieWidth = w - left - right;
        const SPatch band{
            left + movieWidth / 3, top + static_cast<int>(sampledata::kSampleCaptionTop * scale),
            left + 2 * movieWidth / 3, top + static_cast<int>(sampledata::kSampleCaptionBottom * scale), 0};
        EXPECT_GT(shot.White(band).pixels, 50) << "no caption";

        const SPatch corner{0, h * 17 / 20, w / 4, h - 1, 0};
        const std::vector<SPatch> faces = shot.Patches(sampledata::kSampleButtonColor, 300);
        ASSERT_EQ(faces.size(), 1u) << "the skip button has no face";
        const SPatch& skip = faces[0];
        EXPECT_TRUE(skip.Inside(corner, 0) && skip.Inside(shot.Whole(), 2))
            << "the skip button at " << skip.left << ".." << skip.right << " x " << skip.top << ".."
            << skip.bottom;
        EXPECT_GT(shot.White(skip).pixels, 30) << "the skip button has no label";
    }

    // The panel whose click ends the second level: its words inside its frame. The field inside the
    // frame (none: an empty patch).
    static SPatch ExpectWordsInPanel(const CShot& shot) {
        const std::vector<SPatch> field = shot.Patches(sampledata::kSampleDonePanelColor, 5000);
        EXPECT_FALSE(field.empty()) << "no panel";
        if (field.empty()) return SPatch{};
        const SPatch& panel = field[0];
        const int high = panel.bottom - panel.top;
        const SPatch rows{panel.left - 40, panel.top + high / 4, panel.right + 40, panel.bottom - high / 4,
                          0};
        const SPatch words = shot.Find(
            rows, [](uint32_t p) { return CShot::Matches(p, sampledata::kSampleDoneTextColor, 24); });
        EXPECT_GT(words.pixels, 200) << "no words on the panel";
        EXPECT_TRUE(words.Inside(panel, 2)) << "the words at " << words.left << ".." << words.right
                                            << " touch the frame at " << panel.left << ".." << panel.right;
        return panel;
    }
    // The warm pixels of the sparks above the panel's frame.
    static int SparksAbove(const CShot& shot, const SPatch& panel) {
        const int frame = static_cast<int>(4.0f * shot.GuiScale()) + 3;
        const SPatch above{panel.left, panel.top - (panel.bottom - panel.top) / 3, panel.right,
                           panel.top - frame, 0};
        return shot
            .Find(above,
                  [](uint32_t p) {
                      const int r = static_cast<int>((p >> 16) & 0xFF);
                      const int b = static_cast<int>(p & 0xFF);
                      return r >= 120 && r - b >= 30;
                  })
            .pixels;
    }

    // The hint's ring shows around an object still to find.
    static void ExpectHintOnRemainingObject(const CShot& shot, size_t foundBefore) {
        const std::vector<SPatch> ring = shot.Patches(sampledata::kSampleHintMarkColor, 100, 24);
        ASSERT_FALSE(ring.empty()) << "no hint shows";
        int nearest = 1 << 20;
        for (size_t i = foundBefore; i < std::size(sampledata::kSampleHiddenObjects); ++i) {
            const sampledata::SampleSpot& spot = sampledata::kSampleHiddenObjects[i];
            nearest = std::min(nearest, std::abs(shot.GuiX(spot.x) - ring[0].CentreX()) +
                                            std::abs(shot.GuiY(spot.y) - ring[0].CentreY()));
        }
        EXPECT_LE(nearest, 8) << "the hint's ring at " << ring[0].CentreX() << ", " << ring[0].CentreY()
                              << " is around no object left to find";
    }
};

TEST_P(SampleStoryShapes, TheStoryPlaysToTheEndScreenAndShowsWhole) {
    const SShape& shape = GetParam();
    if (shape.fullScreen) {
        ASSERT_TRUE(WriteSettings("WindowedScreenMode=0"));
    }
    const std::string movie = m_root + "/movie.png";
    const std::string held = m_root + "/held.png";
    const std::vector<std::string> levelTwo = {m_root + "/level_two_0.png", m_root + "/level_two_1.png",
                                               m_root + "/level_two_2.png"};
    const std::string hint = m_root + "/hint.png";
    constexpr size_t kFoundBeforeHint = 2;
    std::string objects = sampleplay::FindObjects(0);
    if (shape.hint) {
        const std::string button = "wnd_border\\container_right\\fillbtn_hint";
        objects = sampleplay::FindObjects(0, kFoundBeforeHint) + "enabled " + button + " : click " + button +
                  "\n" + "ready 12 : shot " + hint + "\n" + sampleplay::FindObjects(kFoundBeforeHint);
    }
    ASSERT_EQ(Run(NewPlayer("Straight") + kStart + objects + sampleplay::TakeKey(held) +
                      sampleplay::OpenTheWay(true) + sampleplay::Movie(movie, !shape.watchMovie) +
                      sampleplay::LevelTwo(levelTwo) + sampleplay::EndScreen(m_root + "/end.png"),
                  ZARVO_GAME_PROGRAM, {std::string("ZARVO_TEST_DESKTOP=") + shape.desktop}),
              0)
        << Log();
    const std::string log = Log();
    ExpectStoryEnded(log);
    ExpectShots();
    ExpectKeyInInventory(held);
    const std::vector<std::string> refused = RefusedCalls(log);
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused calls, the first: " << refused.front();
    EXPECT_EQ(Stderr().find("LoadImageW() ->>"), std::string::npos) << Stderr();

    CShot shot;
    ASSERT_TRUE(shot.Load(movie));
    {
        SCOPED_TRACE("the movie");
        ExpectMovieFitted(shot);
    }
    {
        SCOPED_TRACE("the second level");
        // The words in every shot; the sparks, which come and go, in one at least.
        std::vector<int> sparks;
        for (const std::string& file : levelTwo) {
            ASSERT_TRUE(shot.Load(file)) << file;
            const SPatch panel = ExpectWordsInPanel(shot);
            sparks.push_back(panel.pixels > 0 ? SparksAbove(shot, panel) : 0);
        }
        EXPECT_GT(*std::max_element(sparks.begin(), sparks.end()), 30)
            << "no sparks above the panel: " << ::testing::PrintToString(sparks);
    }
    if (shape.hint) {
        SCOPED_TRACE("the hint");
        ASSERT_TRUE(shot.Load(hint));
        ExpectHintOnRemainingObject(shot, kFoundBeforeHint);
    }
}

// Named in failures by its name.
void PrintTo(const SShape& shape, std::ostream* out) {
    *out << shape.name;
}

INSTANTIATE_TEST_SUITE_P(Displays, SampleStoryShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<SShape>& info) {
                             return std::string(info.param.name);
                         });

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
        ASSERT_TRUE(WriteSettings(std::string("WindowedScreenMode=1 ") + c.volumes));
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
