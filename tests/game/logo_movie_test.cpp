// The logo movie through the game host: a two-chunk movie in the data folder plays in state 7;
// Esc moves on chunk by chunk, a click marker by marker, and the end leads to the main menu.
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "main_logic_fixture.h"

using namespace gametest;

namespace {

constexpr uint32_t kEsc = 27;

class CLogoMovieTest : public CMainLogicTest {
protected:
    // Runs the host to the logo movie (no logo pictures) with the movie in the data folder.
    CMainLogic& RunToMovie() {
        // Two chunks of 11 s each, markers {2, 5} in the first.
        Write("prog/Common/data/Lotho_logo_Zarvo_2.vs", TwoChunkMovieBytes(10.0f, {2.0f, 5.0f}));
        CMainLogic& logic = Run();
        EXPECT_TRUE(UpdateUntil(GS_LogoMovie));
        return logic;
    }
    std::vector<std::string> StatesFromMovie() const {
        std::vector<std::string> states = StateLines();
        const auto at = std::find(states.begin(), states.end(), "CMainLogic::SetGameState( 5 -> 7 )");
        return at == states.end() ? states : std::vector<std::string>(at, states.end());
    }
};

} // namespace

TEST_F(CLogoMovieTest, EscMovesChunkByChunkAndTheEndLeadsToTheMainMenu) {
    CMainLogic& logic = RunToMovie();
    DI20::CGMovie* movie = logic.PeekLogoMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->GetChunkCount(), 2);
    EXPECT_TRUE(movie->m_blFullScreen);
    EXPECT_TRUE(movie->IsPlaying());
    // It plays: a few updates keep the state and the first chunk.
    for (int i = 0; i < 5; ++i)
        logic.Update(0.05f);
    EXPECT_EQ(logic.GetGameState(), GS_LogoMovie);
    EXPECT_EQ(movie->GetCurrentChunk(), 0);

    // An auto-repeated Esc does nothing; Esc moves to the second chunk, a second Esc ends it.
    logic.OnKeyDown(kEsc, 1, 0x4000);
    EXPECT_EQ(movie->GetCurrentChunk(), 0);
    logic.OnKeyDown(kEsc, 1, 0);
    EXPECT_EQ(logic.GetGameState(), GS_LogoMovie);
    EXPECT_EQ(movie->GetCurrentChunk(), 1);
    logic.OnKeyDown(kEsc, 1, 0);
    EXPECT_EQ(logic.GetGameState(), GS_LogoMovieDone);
    ASSERT_TRUE(UpdateUntil(GS_MainMenu, 4));
    EXPECT_EQ(logic.PeekLogoMovie(), nullptr);
    const std::vector<std::string> expected = {
        "CMainLogic::SetGameState( 5 -> 7 )", "CMainLogic::SetGameState( 7 -> 8 )",
        "CMainLogic::SetGameState( 8 -> 10 )", "CMainLogic::SetGameState( 10 -> 9 )"};
    EXPECT_EQ(StatesFromMovie(), expected);
    EXPECT_EQ(m_screens.Count("ShowMainMenu(1)"), 1);
}

TEST_F(CLogoMovieTest, AClickMovesToTheNextMarkerFirst) {
    CMainLogic& logic = RunToMovie();
    DI20::CGMovie* movie = logic.PeekLogoMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->PeekChunk(0)->GetMarkerCount(), 2);
    // Plays on until the time has moved past where it stands.
    auto playOn = [&] {
        DI20::CGMovieChunk* chunk = movie->PeekChunk(movie->GetCurrentChunk());
        const float before = chunk->GetTime();
        for (int i = 0; i < 20 && chunk->GetTime() <= before; ++i)
            logic.Update(0.05f);
        EXPECT_GT(chunk->GetTime(), before);
    };
    const struct {
        int32_t chunk;
        float time;
    } steps[] = {{0, 2.0f}, {0, 5.0f}, {1, 0.0f}};
    for (const auto& step : steps) {
        playOn();
        logic.OnLButtonDown(10, 10, 1);
        EXPECT_EQ(logic.GetGameState(), GS_LogoMovie);
        ASSERT_EQ(movie->GetCurrentChunk(), step.chunk);
        EXPECT_NEAR(movie->PeekChunk(step.chunk)->GetTime(), step.time, 0.0001f);
    }
    // Nothing left after the last chunk's markers: 7 becomes 8, then the main menu follows.
    logic.OnLButtonDown(10, 10, 1);
    EXPECT_EQ(logic.GetGameState(), GS_LogoMovieDone);
    ASSERT_TRUE(UpdateUntil(GS_MainMenu, 4));
    EXPECT_EQ(m_screens.Count("ShowMainMenu(1)"), 1);
}

TEST_F(CLogoMovieTest, AMissingMovieReachesTheMainMenuInTwoUpdates) {
    CMainLogic& logic = Run();
    ASSERT_TRUE(UpdateUntil(GS_LogoMovie));
    EXPECT_EQ(logic.PeekLogoMovie(), nullptr);
    logic.Update(0.05f);
    EXPECT_EQ(logic.GetGameState(), GS_LogoMovieDone);
    logic.Update(0.05f);
    EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
    const std::vector<std::string> expected = {
        "CMainLogic::SetGameState( 5 -> 7 )", "CMainLogic::SetGameState( 7 -> 8 )",
        "CMainLogic::SetGameState( 8 -> 10 )", "CMainLogic::SetGameState( 10 -> 9 )"};
    EXPECT_EQ(StatesFromMovie(), expected);
}
