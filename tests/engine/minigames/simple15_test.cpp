// The swap puzzle played through the level: select and swap until every piece is home, the
// misplaced count, the slide, the picture mapping, shuffles that never start solved, saved games
// and damaged records.
#include "engine/minigames/sliding/game_simple15_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/allocation_count.h"

using namespace minigametest;

namespace {

class Simple15 : public CMiniGameTest {
protected:
    // A 3 x 3 grid of 30-pixel cells from (100, 100).
    CGGameSimple15LevelObject* MakeGrid() {
        auto* g = Place<CGGameSimple15LevelObject>(24, u"s15");
        g->m_rcGame = CGRect{0, 0, 90, 90, 0};
        g->m_strSelectSndFilename.Assign(SoundFile("select.wav").c_str());
        g->m_strMoveSndFilename.Assign(SoundFile("move.wav").c_str());
        g->LoadSounds();
        return g;
    }
    static float X(int32_t cell) { return 100.0f + 30.0f * static_cast<float>(cell % 3) + 15.0f; }
    static float Y(int32_t cell) { return 100.0f + 30.0f * static_cast<float>(cell / 3) + 15.0f; }
    static int32_t Misplaced(CGGameSimple15LevelObject* g) {
        int32_t n = 0;
        for (int32_t c = 0; c < g->GetCellCount(); ++c)
            n += g->GetPiece(c) != c ? 1 : 0;
        return n;
    }
    static int32_t Find(CGGameSimple15LevelObject* g, int32_t piece) {
        for (int32_t c = 0; c < g->GetCellCount(); ++c)
            if (g->GetPiece(c) == piece) return c;
        return -1;
    }
    void Swap(int32_t a, int32_t b) {
        Click(X(a), Y(a));
        Click(X(b), Y(b));
    }
    // The swaps that bring each piece home in cell order.
    static std::vector<std::pair<int32_t, int32_t>> Plan(CGGameSimple15LevelObject* g) {
        std::vector<int32_t> cells;
        for (int32_t c = 0; c < 9; ++c)
            cells.push_back(g->GetPiece(c));
        std::vector<std::pair<int32_t, int32_t>> swaps;
        for (int32_t c = 0; c < 9; ++c) {
            if (cells[static_cast<size_t>(c)] == c) continue;
            int32_t at = c;
            while (cells[static_cast<size_t>(at)] != c)
                ++at;
            swaps.emplace_back(c, at);
            std::swap(cells[static_cast<size_t>(c)], cells[static_cast<size_t>(at)]);
        }
        return swaps;
    }
};

} // namespace

TEST_F(Simple15, SelectAndSwapUntilHomeTheLastSwapCompletesDuringItsSlide) {
    CGGameSimple15LevelObject* g = MakeGrid();
    StartLevel();
    ASSERT_GT(g->GetMisplaced(), 0);
    EXPECT_EQ(g->GetMisplaced(), Misplaced(g));
    const auto swaps = Plan(g);
    ASSERT_FALSE(swaps.empty());

    // Selecting plays the select sound; clicking the selected cell again is refused.
    Click(X(swaps[0].first), Y(swaps[0].first));
    EXPECT_EQ(g->GetSelected(), swaps[0].first);
    EXPECT_TRUE(Playing(g->PeekSelectSound()));
    EXPECT_FALSE(g->OnMouseLBtnDown(X(swaps[0].first), Y(swaps[0].first), 0));
    Click(X(swaps[0].second), Y(swaps[0].second));
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_EQ(g->GetSelected(), -1);
    EXPECT_EQ(g->GetMisplaced(), Misplaced(g));

    bool raisedByTwo = false;
    for (size_t k = 1; k < swaps.size(); ++k) {
        // Swapping two pieces that are home raises the count by 2 (and swapping back lowers it).
        if (!raisedByTwo && g->GetPiece(0) == 0 && g->GetPiece(1) == 1 && g->GetMisplaced() >= 2) {
            const int32_t before = g->GetMisplaced();
            Swap(0, 1);
            EXPECT_EQ(g->GetMisplaced(), before + 2);
            Swap(0, 1);
            EXPECT_EQ(g->GetMisplaced(), before);
            raisedByTwo = true;
        }
        Tick(0.6f);
        Swap(swaps[k].first, swaps[k].second);
        EXPECT_EQ(g->GetMisplaced(), Misplaced(g)) << k;
    }
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_GT(g->GetSlideTime(), 0.0f); // completed while its slide still runs
    EXPECT_TRUE(raisedByTwo);
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), Y(0), 0));
    Tick(0.6f);
    EXPECT_EQ(g->GetSlideTime(), 0.0f);
}

TEST_F(Simple15, AFourColumnPictureMapsPieceFourToColumnZeroRowOne) {
    CGGameSimple15LevelObject* g = MakeGrid();
    g->m_strStateTexFilename.Assign(Picture("pic.png", 128, 128).c_str());
    g->m_nTexCols = 4;
    g->PrecacheResources(Renderer(), Sound());
    StartLevel();
    // Bring piece 4 into cell 8: the second sliding piece is drawn last.
    int32_t at = Find(g, 4);
    if (at == 8) {
        Swap(8, 0);
        Tick(0.6f);
        at = 0;
    }
    Swap(at, 8);
    ASSERT_EQ(g->GetPiece(8), 4);
    Draw();
    const std::vector<CVertexCT1> quad = LastQuad();
    ASSERT_EQ(quad.size(), 4u);
    // Top-left corner: u from column 0, v from row 1 of a 128-texel picture of 32-texel pieces.
    EXPECT_FLOAT_EQ(quad[1].u, 0.0f);
    EXPECT_FLOAT_EQ(quad[1].v, 0.25f);
    EXPECT_FLOAT_EQ(quad[2].u, 0.25f);
    EXPECT_FLOAT_EQ(quad[2].v, 0.5f);
}

TEST_F(Simple15, ShufflesNeverStartSolvedAndAOneCellGridCompletesOnlyBySkip) {
    CGGameSimple15LevelObject* g = MakeGrid();
    g->m_nRows = 1;
    g->m_nCols = 2;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        g->Shuffle();
        EXPECT_EQ(g->GetMisplaced(), 2) << seed;
    }
    g->m_nCols = 1;
    g->Shuffle();
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), Y(0), 0));
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
    EXPECT_TRUE(SendCmd(u"s15", kMiniGameCmdDoSkip));
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
}

TEST_F(Simple15, SkippingAGridTheEditorEnlargedTakesItsCellsInOneBlock) {
#if defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(testsupport::CAllocationCount::Available());
#endif
    CGGameSimple15LevelObject* g = MakeGrid();
    StartLevel();
    // 256 x 256 is the largest grid; grown eight cells at a time it would allocate about 1 GB.
    g->m_nRows = g->m_nCols = 256;
    size_t allocated = 0;
    {
        const testsupport::CAllocationCount count;
        EXPECT_TRUE(SendCmd(u"s15", kMiniGameCmdDoSkip));
        allocated = count.Bytes();
    }
    EXPECT_EQ(g->GetCellCount(), 65536);
    EXPECT_EQ(g->GetPiece(65535), 65535);
    if (testsupport::CAllocationCount::Available()) {
        EXPECT_LT(allocated, size_t{1} << 20);
    }
}

TEST_F(Simple15, ASavedGameResumesAndDamagedRecordsAreRefused) {
    CGGameSimple15LevelObject* g = MakeGrid();
    StartLevel();
    const auto swaps = Plan(g);
    ASSERT_GE(swaps.size(), 2u);
    const size_t half = swaps.size() / 2;
    for (size_t k = 0; k < half; ++k) {
        Swap(swaps[k].first, swaps[k].second);
        Tick(0.6f);
    }
    Click(X(swaps[half].first), Y(swaps[half].first)); // saved with a selection
    auto* back = SaveAndReload<CGGameSimple15LevelObject>(u"s15");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSelected(), swaps[half].first);
    EXPECT_EQ(back->GetMisplaced(), g->GetMisplaced());
    EXPECT_TRUE(back->OnMouseLBtnDown(X(swaps[half].second), Y(swaps[half].second), 0));
    for (size_t k = half + 1; k < swaps.size(); ++k) {
        back->OnMouseLBtnDown(X(swaps[k].first), Y(swaps[k].first), 0);
        back->OnMouseLBtnDown(X(swaps[k].second), Y(swaps[k].second), 0);
    }
    EXPECT_EQ(back->GetMisplaced(), 0);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));

    g->m_strSelectSndFilename.Empty();
    g->m_strMoveSndFilename.Empty();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameSimple15LevelObject::Load");
    // The cell count before nine cells, the selection, the count, the slide and two empty names.
    const size_t countAt = record.size() - 8 - 4 - 4 - 8 - 4 - 4 - 4 - 9 * 4 - 4;
    ExpectHostileCountsRefused(record, countAt);
}
