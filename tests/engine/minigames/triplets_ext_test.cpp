// The sliding row played through the level: six tiles in seven places 20 wide (a game rect of
// 140 x 40 at (100, 100), no margin), so place k is centred at (110 + 20 k, 120). Tile i's true
// place is i; the authored starts put tiles 2 to 5 one place to the right, leaving place 2 empty.
#include "engine/minigames/sliding/game_triplets_ext_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

namespace {

using namespace minigametest;

class TripletsExt : public CEffectGameTest {
protected:
    CGGameTripletsExtLevelObject* Make(std::vector<int32_t> starts = {0, 1, 3, 4, 5, 6}) {
        auto* g = Place<CGGameTripletsExtLevelObject>(44, u"tx", 100.0f, 100.0f);
        g->m_rcGame = CGRect{0.0f, 0.0f, 140.0f, 40.0f, 0.0f};
        g->m_strSndFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strWrongActionSndFilename.Assign(SoundFile("wrong.wav").c_str());
        g->LoadSounds();
        for (int32_t i = 0; i < static_cast<int32_t>(starts.size()); ++i) {
            CGExpSimpleGeometryR* normal = Square(u"tile", 0.0f, 0.0f, 8.0f);
            CGExpSimpleGeometryR* over = Square(u"tile_over", 0.0f, 0.0f, 8.0f);
            g->AddTile(normal, over, i, starts[static_cast<size_t>(i)]);
            ReleaseRef(normal);
            ReleaseRef(over);
        }
        return g;
    }
    void ClickPlace(int32_t k) { Click(110.0f + 20.0f * static_cast<float>(k), 120.0f); }
    static int32_t At(CGGameTripletsExtLevelObject* g, int32_t tile) {
        return g->PeekTile(tile)->m_nCurIndex;
    }
    void Finish() {
        Tick(0.2f);
        Tick(0.11f);
    }
};

TEST_F(TripletsExt, StepsAndJumpsIntoTheGapAndTheLastMoveCompletesAtTheEndOfItsSlide) {
    CGGameTripletsExtLevelObject* g = Make();
    g->m_nAvailableFlags |= kMiniGameDoneFlags;
    StartLevel();
    EXPECT_EQ(g->m_nEmptyTileIndex, 2);
    EXPECT_EQ(g->GetUnsolved(), 4);
    // Tile 2 (place 3) steps home.
    ClickPlace(3);
    EXPECT_EQ(At(g, 2), 2);
    EXPECT_EQ(g->m_nEmptyTileIndex, 3);
    EXPECT_EQ(g->GetUnsolved(), 3);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_TRUE(g->IsMoving());
    // A click during the slide is refused.
    EXPECT_FALSE(g->OnMouseLBtnDown(110.0f + 20.0f * 4, 120.0f, 0));
    Tick(0.2f);
    EXPECT_TRUE(g->IsMoving());
    Tick(0.11f);
    EXPECT_FALSE(g->IsMoving());
    // Tile 5 (place 6) is three places away: the wrong sound, and the click is taken.
    EXPECT_TRUE(g->OnMouseLBtnDown(110.0f + 20.0f * 6, 120.0f, 0));
    EXPECT_TRUE(Playing(g->PeekWrongSound()));
    EXPECT_FALSE(g->IsMoving());
    EXPECT_EQ(At(g, 5), 6);
    // Tile 4 (place 5) jumps over tile 3 into place 3; back again, then the row closes up.
    ClickPlace(5);
    EXPECT_EQ(At(g, 4), 3);
    EXPECT_EQ(g->GetUnsolved(), 3);
    Finish();
    ClickPlace(3);
    EXPECT_EQ(At(g, 4), 5);
    Finish();
    for (int32_t k : {4, 5, 6}) {
        ClickPlace(k);
        Finish();
    }
    EXPECT_EQ(g->GetUnsolved(), 0);
    EXPECT_TRUE(Done(g));
    EXPECT_FALSE(g->IsInputConsumed());
}

TEST_F(TripletsExt, AJumpOntoTheTruePlaceLowersTheCountAndCompletionWaitsForTheSlide) {
    // Two tiles in three places 140 / 3 wide: tile 0 on place 2, tile 1 on place 0, the gap on 1.
    CGGameTripletsExtLevelObject* g = Make({2, 0});
    StartLevel();
    EXPECT_EQ(g->m_nEmptyTileIndex, 1);
    EXPECT_EQ(g->GetUnsolved(), 2);
    const float cell = 140.0f / 3.0f;
    auto place = [cell](int32_t k) { return 100.0f + cell * static_cast<float>(k) + cell / 2.0f; };
    Click(place(0), 120.0f); // tile 1 steps home
    EXPECT_EQ(At(g, 1), 1);
    EXPECT_EQ(g->GetUnsolved(), 1);
    Finish();
    Click(place(2), 120.0f); // tile 0 jumps over it, home
    EXPECT_EQ(At(g, 0), 0);
    EXPECT_EQ(g->GetUnsolved(), 0);
    g->m_nAvailableFlags |= kMiniGameDoneFlags;
    EXPECT_FALSE(Done(g));
    Tick(0.29f);
    EXPECT_FALSE(Done(g));
    Tick(0.02f);
    EXPECT_TRUE(Done(g));
}

TEST_F(TripletsExt, HoverKeepsAMovableTileOverOneThatMayNotMove) {
    CGGameTripletsExtLevelObject* g = Make();
    StartLevel();
    Move(110.0f + 20.0f * 3, 120.0f);
    EXPECT_EQ(g->PeekHovered(), g->PeekTile(2));
    Move(110.0f + 20.0f * 6, 120.0f);
    EXPECT_EQ(g->PeekHovered(), g->PeekTile(2));
    Move(110.0f + 20.0f * 2, 120.0f);
    EXPECT_EQ(g->PeekHovered(), nullptr);
}

TEST_F(TripletsExt, TheSkipPutsEveryTileHomeAndKeepsTheStaleGap) {
    CGGameTripletsExtLevelObject* g = Make();
    g->m_nAvailableFlags |= kMiniGameDoneFlags;
    StartLevel();
    EXPECT_TRUE(SendCmdString(u"tx", u"skip_btn"));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(At(g, i), i);
    EXPECT_EQ(g->m_nEmptyTileIndex, 2);
    EXPECT_FALSE(g->OnMouseLBtnDown(110.0f, 120.0f, 0));
}

TEST_F(TripletsExt, ASavedLevelReloadsTheRowWithoutTheSlideAndFinishes) {
    CGGameTripletsExtLevelObject* g = Make();
    g->m_nAvailableFlags |= kMiniGameDoneFlags;
    StartLevel();
    ClickPlace(3);
    auto* back = SaveAndReload<CGGameTripletsExtLevelObject>(u"tx");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsMoving());
    EXPECT_EQ(back->m_nEmptyTileIndex, 3);
    EXPECT_EQ(back->GetUnsolved(), 3);
    for (int32_t k : {4, 5, 6}) {
        EXPECT_TRUE(back->OnMouseLBtnDown(110.0f + 20.0f * static_cast<float>(k), 120.0f, 0));
        m_back->OnTimeUpdate(0.31f);
    }
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameTripletsExtLevelObject::Load");
    auto* empty = Place<CGGameTripletsExtLevelObject>(44, u"tx");
    empty->m_strSndFilename.Assign(g->m_strSndFilename);
    empty->m_strWrongActionSndFilename.Assign(g->m_strWrongActionSndFilename);
    const size_t countAt = Record(*empty).size() - 4;
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 3))); // the first geometry's class word
    EXPECT_TRUE(LogHas(u"tile geometry"));
}

} // namespace
