// The rotate-rect picture puzzles, played through the level: a 4 x 4 grid at (100, 100) with cells
// of 100 x 100. The generator is seeded before the start and seeded again to replay the shuffle's
// turns, which the clicks then undo (three clockwise turns undo one; the simple puzzle's shuffle
// turns the other way, so one click undoes one turn).
#include "engine/minigames/rotation/game_rotate_rect_level_object.h"
#include "engine/minigames/rotation/game_simple_rotate_rect_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"

namespace {

using namespace minigametest;

constexpr float kOrigin = 100.0f;
constexpr float kCell = 100.0f;
constexpr uint32_t kSeed = 7;
constexpr int32_t kTurnPoints[] = {0, 2, 5, 8, 10};

class RotateRect : public CMiniGameTest {
protected:
    template <class T = CGGameRotateRectLevelObject>
    T* MakeGame(int32_t classId = 48, int32_t turns = 20) {
        auto* g = Place<T>(classId, u"rr", kOrigin, kOrigin);
        g->m_rcGame = CGRect{0.0f, 0.0f, 4.0f * kCell, 4.0f * kCell, 0.0f};
        g->m_nGenerateTurnCount = turns;
        g->m_strGameTexFilename.Assign(Picture("picture.png", 128, 128).c_str());
        g->m_strOverRectTexFilename.Assign(Picture("over.png", 64, 64).c_str());
        g->m_strSndFilename.Assign(SoundFile("turn.wav").c_str());
        g->ReloadTextures();
        g->LoadSounds();
        SeedRandom(kSeed);
        StartLevel();
        return g;
    }
    // The turn points of the rotate rect puzzle's shuffle, replayed from the seed.
    static std::vector<int32_t> ReplayedTurns(int32_t turns) {
        SeedRandom(kSeed);
        std::vector<int32_t> points;
        for (int32_t i = 0; i < turns; ++i)
            points.push_back(kTurnPoints[RandomValue() % 5]);
        return points;
    }
    // Those of the simple puzzle (column first, then row).
    static std::vector<int32_t> ReplayedSimpleTurns(int32_t turns) {
        SeedRandom(kSeed);
        std::vector<int32_t> points;
        for (int32_t i = 0; i < turns; ++i) {
            const int32_t c = RandomValue() % 3;
            points.push_back((RandomValue() % 3) * 4 + c);
        }
        return points;
    }
    // A point inside the block's top-left cell near the turn point.
    static float X(int32_t k) { return kOrigin + (static_cast<float>(k % 4) + 0.9f) * kCell; }
    static float Y(int32_t k) { return kOrigin + (static_cast<float>(k / 4) + 0.9f) * kCell; }
    // A click at the turn point, then the turn's half second.
    bool Turn(CGLevelObject* g, int32_t k) {
        level->OnMouseMove(CGVec2(X(k), Y(k)), 0);
        const bool taken = g->OnMouseLBtnDown(X(k), Y(k), 0);
        Tick(0.5f);
        return taken;
    }
    static std::vector<int32_t> Tiles(const CGGameRotateRectLevelObject* g) {
        std::vector<int32_t> tiles;
        for (int32_t i = 0; i < g->GetTileCount(); ++i)
            tiles.push_back(g->GetTile(i));
        return tiles;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(RotateRect, TheSeedsTurnsUndoneByThreeClicksEachSolveItAndTheLastClickCompletes) {
    CGGameRotateRectLevelObject* g = MakeGame();
    const std::vector<int32_t> turns = ReplayedTurns(20);
    ASSERT_GT(g->GetMisplaced(), 0);
    for (size_t i = turns.size(); i-- > 0;) {
        for (int32_t click = 0; click < 3; ++click) {
            ASSERT_FALSE(Done(g)) << i;
            level->OnMouseMove(CGVec2(X(turns[i]), Y(turns[i])), 0);
            ASSERT_TRUE(g->OnMouseLBtnDown(X(turns[i]), Y(turns[i]), 0)) << i;
            if (i == 0 && click == 2) {
                // Completed in the click itself, while the turn still animates.
                EXPECT_TRUE(Done(g));
                EXPECT_GT(g->GetTurnTimer(), 0.0f);
            }
            Tick(0.5f);
        }
    }
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), Y(0), 0));
}

TEST_F(RotateRect, AClickDuringTheTurnIsRefusedAndFourClicksRestoreTheBlock) {
    CGGameRotateRectLevelObject* g = MakeGame();
    const std::vector<int32_t> before = Tiles(g);
    Click(X(5), Y(5));
    const std::vector<int32_t> turned = Tiles(g);
    EXPECT_NE(turned, before);
    // The top-left tile went to the top-right cell.
    EXPECT_EQ(turned[6], before[5]);
    EXPECT_EQ(turned[10], before[6]);
    EXPECT_EQ(turned[9], before[10]);
    EXPECT_EQ(turned[5], before[9]);
    EXPECT_FALSE(g->OnMouseLBtnDown(X(5), Y(5), 0));
    Tick(0.25f);
    EXPECT_FALSE(g->OnMouseLBtnDown(X(5), Y(5), 0));
    EXPECT_EQ(Tiles(g), turned);
    // Drawn mid-turn: sixteen tiles, no highlight while turning.
    EXPECT_EQ(Draw(), 16);
    Tick(0.25f);
    for (int32_t click = 1; click < 4; ++click)
        EXPECT_TRUE(Turn(g, 5));
    EXPECT_EQ(Tiles(g), before);
    // Idle under the pointer: the tiles and the highlight.
    Move(X(5), Y(5));
    EXPECT_EQ(Draw(), 17);
}

TEST_F(RotateRect, TurnPointsOfPoints) {
    struct SCase {
        float x, y;
        int32_t rotate, simple;
    };
    // Grid points; the right edge counts to the last column.
    const SCase cases[] = {
        {30.0f, 30.0f, 0, 0},     {150.0f, 40.0f, 0, 1},    {180.0f, 180.0f, 5, 5}, {150.0f, 150.0f, 0, 0},
        {130.0f, 130.0f, 0, 0},   {180.0f, 130.0f, 5, 1},   {130.0f, 180.0f, 5, 4}, {370.0f, 370.0f, 10, 10},
        {400.0f, 250.0f, 10, 10}, {250.0f, 400.0f, 10, 10}, {330.0f, 150.0f, 2, 2}, {240.0f, 170.0f, 5, 5},
        {270.0f, 130.0f, 2, 2},
    };
    CGGameRotateRectLevelObject* g = MakeGame();
    auto* s = Place<CGGameSimpleRotateRectLevelObject>(49, u"srr", kOrigin, kOrigin);
    s->m_rcGame = g->m_rcGame;
    for (const SCase& c : cases) {
        EXPECT_EQ(g->TurnPointAt(kOrigin + c.x, kOrigin + c.y), c.rotate) << c.x << "," << c.y;
        EXPECT_EQ(s->TurnPointAt(kOrigin + c.x, kOrigin + c.y), c.simple) << c.x << "," << c.y;
    }
}

TEST_F(RotateRect, RowCountsAreEvenAndAtLeastFourAndATurnlessShuffleTakesNoClicks) {
    CGGameRotateRectLevelObject* g = MakeGame();
    for (const auto& [set, got] : {std::pair{5, 4}, std::pair{7, 6}, std::pair{2, 4}}) {
        EXPECT_TRUE(SetInt(*g, u"m_nRows", set));
        EXPECT_EQ(g->m_nRows, got) << set;
        EXPECT_EQ(g->GetTileCount(), got * 4) << set;
    }
    EXPECT_TRUE(SetInt(*g, u"m_nRows", 4));
    EXPECT_TRUE(SetInt(*g, u"m_nGenerateTurnCount", 0));
    g->Shuffle();
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), Y(0), 0));
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(SendCmdString(u"rr", u"skip_btn"));
    EXPECT_TRUE(Done(g));
}

TEST_F(RotateRect, TheSkipDuringATurnPutsEveryTileInPlace) {
    CGGameRotateRectLevelObject* g = MakeGame();
    ASSERT_TRUE(g->OnMouseLBtnDown(X(2), Y(2), 0));
    EXPECT_TRUE(SendCmd(u"rr", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_EQ(g->GetHover(), -1);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(g->GetTile(i), i);
    EXPECT_EQ(Draw(), 16);
}

TEST_F(RotateRect, ASavedLevelAfterFiveClicksRestoresTheArrangementAndFinishes) {
    CGGameRotateRectLevelObject* g = MakeGame();
    const std::vector<int32_t> turns = ReplayedTurns(20);
    std::vector<int32_t> clicks;
    for (size_t i = turns.size(); i-- > 0;)
        clicks.insert(clicks.end(), 3, turns[i]);
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(Turn(g, clicks[i]));
    ASSERT_TRUE(g->OnMouseLBtnDown(X(clicks[5]), Y(clicks[5]), 0));
    auto* back = SaveAndReload<CGGameRotateRectLevelObject>(u"rr");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Tiles(back), Tiles(g));
    EXPECT_EQ(back->GetMisplaced(), g->GetMisplaced());
    EXPECT_EQ(back->GetHover(), -1);
    EXPECT_EQ(back->GetTurnTimer(), 0.0f);
    for (size_t i = 6; i < clicks.size(); ++i) {
        ASSERT_TRUE(back->OnMouseLBtnDown(X(clicks[i]), Y(clicks[i]), 0)) << i;
        m_back->OnTimeUpdate(0.5f);
    }
    EXPECT_EQ(back->GetMisplaced(), 0);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(RotateRect, RecordsRefuseCutsAndHostileCountsAndLoadTileCountsOffTheGrid) {
    CGGameRotateRectLevelObject* g = MakeGame();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRotateRectLevelObject::Load");
    const size_t countAt = record.size() - 8 - 16 * 4 - 4;
    ExpectHostileCountsRefused(record, countAt);
    // Rows of 5 (20 cells) with 16 tiles; rows of 2 and columns of 8 fill the tiles and stay.
    const size_t rowsAt = countAt - 24;
    // A grid the shuffle left alone keeps the tiles of the last shuffle: it loads, and is neither
    // played nor drawn until a shuffle fills it.
    CGLevelObject* stale = ReadRecord(Patched(record, rowsAt, 5));
    ASSERT_NE(stale, nullptr);
    auto* staleGame = static_cast<CGGameRotateRectLevelObject*>(stale);
    EXPECT_EQ(staleGame->GetTileCount(), 16);
    EXPECT_FALSE(staleGame->GridFilled());
    EXPECT_FALSE(staleGame->OnMouseLBtnDown(X(0), Y(0), 0));
    stale->CleanUp();
    stale->Release();
    CGLevelObject* odd = ReadRecord(Patched(Patched(record, rowsAt, 2), rowsAt + 4, 8));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(static_cast<CGGameRotateRectLevelObject*>(odd)->m_nRows, 2);
    odd->CleanUp();
    odd->Release();
}

TEST_F(RotateRect, TheSimplePuzzlesShuffleTurnsAreUndoneByOneClickEach) {
    auto* g = MakeGame<CGGameSimpleRotateRectLevelObject>(49, 20);
    const std::vector<int32_t> turns = ReplayedSimpleTurns(20);
    ASSERT_GT(g->GetMisplaced(), 0);
    for (size_t i = turns.size(); i-- > 0;) {
        ASSERT_FALSE(Done(g)) << i;
        ASSERT_TRUE(Turn(g, turns[i])) << i;
    }
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetMisplaced(), 0);
}

TEST_F(RotateRect, TheSimplePuzzleKeepsItsCountsAndATwoByTwoGridHasOneTurnPoint) {
    auto* g = MakeGame<CGGameSimpleRotateRectLevelObject>(49, 1);
    const int32_t k = ReplayedSimpleTurns(1)[0];
    EXPECT_TRUE(Turn(g, k));
    EXPECT_TRUE(Done(g));

    EXPECT_TRUE(SetInt(*g, u"m_nRows", 5));
    EXPECT_EQ(g->m_nRows, 5);
    EXPECT_EQ(g->GetTileCount(), 20);
    EXPECT_TRUE(SetInt(*g, u"m_nRows", 2));
    EXPECT_TRUE(SetInt(*g, u"m_nGenerateTurnCount", 4));
    EXPECT_TRUE(SetInt(*g, u"m_nCols", 2));
    EXPECT_EQ(g->GetTileCount(), 4);
    EXPECT_EQ(g->GetMisplaced(), 0); // four turns of the one block
    for (float p : {10.0f, 150.0f, 390.0f})
        EXPECT_EQ(g->TurnPointAt(kOrigin + p, kOrigin + 400.0f - p), 0) << p;
    // One row: no turn point, no turn.
    EXPECT_TRUE(SetInt(*g, u"m_nRows", 1));
    EXPECT_EQ(g->GetMisplaced(), 0);
}

} // namespace
