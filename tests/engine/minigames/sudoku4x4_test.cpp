// The 4 x 4 sudoku played through the level: a game at (100, 100) whose four boxes of 40 x 40 make
// cells of 20 (cell r, c centred at (110 + 20 c, 110 + 20 r)), eight givens on the diagonals, a
// select dialog whose tile i spans (-40 + 20 i, 15) to (-20 + 20 i, 35) about the chosen cell's
// centre, the three sounds, the tile pictures and a particle effect.
#include "engine/minigames/pick_place/game_sudoku4x4_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

#include <algorithm>
#include <utility>

namespace {

using namespace minigametest;

// A valid 4 x 4 sudoku: each row, each column and each 2 x 2 box holds 1 to 4 once, so any cell's
// true digit is kSolution[r][c], the cell index being r * 4 + c.
constexpr int32_t kSolution[4][4] = {{1, 2, 3, 4}, {3, 4, 1, 2}, {2, 1, 4, 3}, {4, 3, 2, 1}};

class Sudoku4x4 : public CEffectGameTest {
protected:
    CGGameSudoku4x4LevelObject* Make(bool generate = false) {
        auto* g = Place<CGGameSudoku4x4LevelObject>(28, u"su", 100.0f, 100.0f);
        g->m_blGenerateGame = generate;
        for (int32_t b = 0; b < 4; ++b) {
            // Box b lies in column b % 2 and row b / 2 of boxes, so box 3 spans (40, 40) to (80,
            // 80) about the game's position and the grid covers 80 x 80 from (100, 100).
            const float x = 40.0f * static_cast<float>(b % 2), y = 40.0f * static_cast<float>(b / 2);
            g->m_arrRects[b] = CGRect{x, y, x + 40.0f, y + 40.0f, 0.0f};
            // Dialog tile b starts at -40 + 20 b, so tile 0 spans -40 to -20 and tile 3 spans 20
            // to 40; tile b stands for the digit b + 1.
            const float t = -40.0f + 20.0f * static_cast<float>(b);
            g->m_arrDialogRects[b] = CGRect{t, 15.0f, t + 20.0f, 35.0f, 0.0f};
        }
        g->m_rcDialog = CGRect{-40.0f, 10.0f, 40.0f, 40.0f, 0.0f};
        // Cells on either diagonal (r == c or r + c == 3) store their digit plus 10 and count as
        // givens, so (0, 0) holds 11 and (0, 3) holds 14; the other cells store their plain
        // solution digit, and GetCell reads them as 0 until a digit is entered.
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
                g->m_arrGameFields[r][c] = kSolution[r][c] + (r == c || r + c == 3 ? 10 : 0);
        g->m_strOnClickSndFilename.Assign(SoundFile("click.wav").c_str());
        g->m_strWrongTileSndFilename.Assign(SoundFile("wrong.wav").c_str());
        g->m_strTruthTileSndFilename.Assign(SoundFile("truth.wav").c_str());
        g->LoadSounds();
        g->m_strTilesTexFilename.Assign(Picture("tiles.png", 100, 40).c_str());
        g->m_strDialogTexFilename.Assign(Picture("dialog.png", 80, 30).c_str());
        g->m_strDialogTilesTexFilename.Assign(Picture("dtiles.png", 80, 40).c_str());
        g->ReloadTextures();
        g->m_pPSEffect = Particles(0.2f);
        return g;
    }
    // Column c's centre is 100 + 10 + 20 c, so CellX(3) is 170; CellY does the same for rows.
    static float CellX(int32_t c) { return 110.0f + 20.0f * static_cast<float>(c); }
    static float CellY(int32_t r) { return 110.0f + 20.0f * static_cast<float>(r); }
    // Opens the dialog on cell (r, c) and picks the digit.
    void Enter(int32_t r, int32_t c, int32_t digit) {
        Click(CellX(c), CellY(r));
        // Tile d - 1 is centred 30 - 20 (d - 1) left of the cell's centre and 25 below it, so
        // digit 3 is clicked at CellX(c) + 10, CellY(r) + 25.
        Click(CellX(c) - 30.0f + 20.0f * static_cast<float>(digit - 1), CellY(r) + 25.0f);
    }
    // The eight cells off both diagonals, in row order; entering kSolution there in this order
    // finishes the board.
    static const std::vector<std::pair<int32_t, int32_t>>& FreeCells() {
        static const std::vector<std::pair<int32_t, int32_t>> cells = {{0, 1}, {0, 2}, {1, 0}, {1, 3},
                                                                       {2, 0}, {2, 3}, {3, 1}, {3, 2}};
        return cells;
    }
};

TEST_F(Sudoku4x4, AFreeCellOpensTheDialogAndATileWritesItsDigit) {
    CGGameSudoku4x4LevelObject* g = Make();
    StartLevel();
    // Cell 0 is the given 11, read back without its 10.
    EXPECT_EQ(g->GetCell(0), 1);
    EXPECT_EQ(g->GetCell(1), 0);
    Click(CellX(1), CellY(0));
    EXPECT_TRUE(g->IsDialogOpen());
    EXPECT_TRUE(g->IsDialogVisible());
    EXPECT_EQ(g->GetDialogFadeMode(), CGGameSudoku4x4LevelObject::FadeGrowing);
    EXPECT_TRUE(Playing(g->PeekSound(CGGameSudoku4x4LevelObject::SoundClick)));
    EXPECT_EQ(g->GetChosenCell(), 1);
    // 0.26 s is enough for the growing fade to end; the shrinking fade below is still visible
    // after 0.2 s and gone after 0.26 s.
    Tick(0.26f);
    EXPECT_EQ(g->GetDialogFadeMode(), CGGameSudoku4x4LevelObject::FadeNone);
    EXPECT_EQ(Draw(), 16 + 1 + 4); // the cells, the dialog and its four tiles
    // Hover highlights a tile; a click beside the tiles keeps the dialog open.
    Move(CellX(1) - 10.0f, CellY(0) + 25.0f);
    EXPECT_EQ(g->GetDialogTile(), 1);
    Click(CellX(1), CellY(0));
    EXPECT_TRUE(g->IsDialogOpen());
    // Digit 2 is kSolution[0][1], so the right-answer sound plays and one particle effect starts.
    Click(CellX(1) - 10.0f, CellY(0) + 25.0f);
    EXPECT_EQ(g->GetCell(1), 2);
    EXPECT_FALSE(g->IsDialogOpen());
    EXPECT_TRUE(Playing(g->PeekSound(CGGameSudoku4x4LevelObject::SoundTruth)));
    EXPECT_EQ(g->Effects().GetCount(), 1);
    EXPECT_EQ(g->GetDialogFadeMode(), CGGameSudoku4x4LevelObject::FadeShrinking);
    Tick(0.2f);
    EXPECT_TRUE(g->IsDialogVisible());
    Tick(0.06f);
    EXPECT_FALSE(g->IsDialogVisible());
    EXPECT_EQ(Draw(), 16);
}

TEST_F(Sudoku4x4, AClashMarksBothCellsAndTheNextEntryClearsTheMarks) {
    CGGameSudoku4x4LevelObject* g = Make();
    StartLevel();
    Enter(0, 2, 3);
    EXPECT_EQ(g->GetCell(2), 3);
    // A second 3 in row 0 clashes with cell 2, and both cells take the marked value 3 + 10.
    Enter(0, 1, 3);
    EXPECT_EQ(g->GetCell(1), 13);
    EXPECT_EQ(g->GetCell(2), 13);
    EXPECT_TRUE(Playing(g->PeekSound(CGGameSudoku4x4LevelObject::SoundWrong)));
    EXPECT_FALSE(g->IsSolved());
    // A correct entry elsewhere (kSolution[3][2] is 2) clears the marks, leaving both 3s unmarked
    // in cells 1 and 2.
    Enter(3, 2, 2);
    EXPECT_EQ(g->GetCell(1), 3);
    EXPECT_EQ(g->GetCell(2), 3);
    EXPECT_EQ(g->GetCell(14), 2);
}

TEST_F(Sudoku4x4, FillingTheRestCompletesWithTheTruthSoundAndAParticleCopy) {
    CGGameSudoku4x4LevelObject* g = Make();
    StartLevel();
    // A given cell opens no dialog but the click is taken.
    EXPECT_TRUE(g->OnMouseLBtnDown(CellX(0), CellY(0), 0));
    EXPECT_FALSE(g->IsDialogOpen());
    Move(CellX(0), CellY(0));
    EXPECT_EQ(g->GetHoverCell(), -1);
    Move(CellX(1), CellY(0));
    EXPECT_EQ(g->GetHoverCell(), 1);
    for (const auto& [r, c] : FreeCells()) {
        // Checked before each entry, so the game is done only after the eighth.
        EXPECT_FALSE(Done(g));
        Enter(r, c, kSolution[r][c]);
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolvedState());
    EXPECT_EQ(g->GetHoverCell(), -1);
    EXPECT_TRUE(Playing(g->PeekSound(CGGameSudoku4x4LevelObject::SoundTruth)));
    EXPECT_GE(g->Effects().GetCount(), 1);
    // Once solved, clicks are no longer taken and the hover is cleared.
    EXPECT_FALSE(g->OnMouseLBtnDown(CellX(1), CellY(0), 0));
    EXPECT_FALSE(g->IsInputConsumed());
}

TEST_F(Sudoku4x4, RowsColumnsAndBoxesAddingUpToTenCountAsSolved) {
    CGGameSudoku4x4LevelObject* g = Make();
    // 2s and 3s only: every row, column and box adds up to 10.
    constexpr int32_t kTwosAndThrees[16] = {2, 3, 2, 3, 3, 2, 3, 2, 2, 3, 2, 3, 3, 2, 3, 2};
    for (int32_t cell = 0; cell < 16; ++cell)
        g->SetCell(cell, kTwosAndThrees[cell]);
    EXPECT_TRUE(g->IsSolved());
    // 12 is the marked form of a 2, as the clash test shows, and makes the board unsolved.
    g->SetCell(0, 12);
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(Sudoku4x4, AGeneratingShuffleReplaysFromTheSeedAndKeepsTheGivensValid) {
    CGGameSudoku4x4LevelObject* g = Make(true);
    int32_t fields[4][4];
    std::copy(&g->m_arrGameFields[0][0], &g->m_arrGameFields[0][0] + 16, &fields[0][0]);
    SeedRandom(7);
    g->GenerateGame();
    SeedRandom(7);
    for (int32_t n = 0; n < 10; ++n) {
        // Per swap, rows is drawn first and the band second; a draw of 0 or 1 mod 4 picks rows or
        // columns 0 and 1, otherwise 2 and 3. Swaps inside one band keep every row, column and box
        // valid.
        const int32_t rows = RandomValue() % 2, first = RandomValue() % 4 < 2 ? 0 : 2;
        for (int32_t i = 0; i < 4; ++i) {
            if (rows) {
                std::swap(fields[first][i], fields[first + 1][i]);
            } else {
                std::swap(fields[i][first], fields[i][first + 1]);
            }
        }
    }
    int32_t givens = 0;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(g->m_arrGameFields[r][c], fields[r][c]) << r << c;
            givens += fields[r][c] > 10;
            EXPECT_EQ(g->GetCell(r * 4 + c), fields[r][c] > 10 ? fields[r][c] - 10 : 0);
        }
    }
    // Swaps only move values, so the eight givens (stored above 10) all remain.
    EXPECT_EQ(givens, 8);
    // The solution still holds: the skip fills it and every sum is 10 with distinct digits.
    g->Skip();
    EXPECT_TRUE(g->IsSolved());
    for (int32_t r = 0; r < 4; ++r) {
        std::vector<int32_t> row;
        for (int32_t c = 0; c < 4; ++c)
            row.push_back(g->GetCell(r * 4 + c));
        std::sort(row.begin(), row.end());
        // Each row sorted is 1 to 4, so distinct digits hold, not just sums of 10.
        EXPECT_EQ(row, (std::vector<int32_t>{1, 2, 3, 4}));
    }
}

TEST_F(Sudoku4x4, TheSkipClosesTheDialogFillsTheSolutionAndKeepsTheHover) {
    CGGameSudoku4x4LevelObject* g = Make();
    StartLevel();
    Move(CellX(1), CellY(0));
    Click(CellX(1), CellY(0));
    ASSERT_TRUE(g->IsDialogOpen());
    EXPECT_TRUE(SendCmd(u"su", kMiniGameCmdDoSkip));
    EXPECT_FALSE(g->IsDialogOpen());
    EXPECT_TRUE(Done(g));
    // Unlike finishing by play, which clears the hover, the skip keeps cell 1 hovered.
    EXPECT_EQ(g->GetHoverCell(), 1);
    for (int32_t cell = 0; cell < 16; ++cell)
        EXPECT_EQ(g->GetCell(cell), kSolution[cell / 4][cell % 4]);
}

TEST_F(Sudoku4x4, ASavedLevelFinishesAfterReloadAndADialogSavedOpenReloadsClosed) {
    CGGameSudoku4x4LevelObject* g = Make();
    g->m_blEnableWrongColor = false;
    StartLevel();
    Enter(0, 1, 2);
    // 2 again in row 0 clashes with cell 1, so cell 2 is saved as 12.
    Enter(0, 2, 2); // a wrong entry stays marked in the saved game
    auto* back = SaveAndReload<CGGameSudoku4x4LevelObject>(u"su");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCell(2), 12);
    EXPECT_FALSE(back->m_blEnableWrongColor);
    for (const auto& [r, c] : FreeCells()) {
        // The reloaded object is driven straight, with no ticks between the two clicks; each
        // correct entry clears the saved marks.
        back->OnMouseLBtnDown(CellX(c), CellY(r), 0);
        back->OnMouseLBtnDown(CellX(c) - 30.0f + 20.0f * static_cast<float>(kSolution[r][c] - 1),
                              CellY(r) + 25.0f, 0);
    }
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    // Saved with the dialog open: read back closed, with no chosen cell, and still playable.
    Click(CellX(3), CellY(2));
    ASSERT_TRUE(g->IsDialogOpen());
    CGLevelObject* read = ReadRecord(Record(*g));
    ASSERT_NE(read, nullptr);
    auto* reopened = static_cast<CGGameSudoku4x4LevelObject*>(read);
    EXPECT_FALSE(reopened->IsDialogOpen());
    EXPECT_EQ(reopened->GetChosenCell(), -1);
    reopened->OnMouseLBtnDown(CellX(1), CellY(3), 0);
    EXPECT_TRUE(reopened->IsDialogOpen());
    // Offset +10 is tile 2, digit 3, which is kSolution[3][1]; cell 13 is 3 * 4 + 1.
    reopened->OnMouseLBtnDown(CellX(1) - 30.0f + 40.0f, CellY(3) + 25.0f, 0);
    EXPECT_EQ(reopened->GetCell(13), 3);
    read->CleanUp();
    read->Release();
}

TEST_F(Sudoku4x4, RecordsRefuseCutsBadCellsAndUnknownParticleTypesAndVersionThreeKeepsWrongColour) {
    CGGameSudoku4x4LevelObject* g = Make();
    g->m_blEnableWrongColor = false;
    StartLevel();
    Enter(0, 1, 2);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameSudoku4x4LevelObject::Load");
    // The four bytes before the last one hold the chosen cell; 16 is one past the last cell index,
    // so reading fails and logs it.
    EXPECT_FALSE(Reads(Patched(record, record.size() - 5, 16)));
    EXPECT_TRUE(LogHas(u"chosen cell"));
    // The particle effect's presence word is where the record without it first differs.
    const size_t presenceAt = ParticlePresenceAt(*g, g->m_pPSEffect);
    // Four bytes after the presence word is the effect's type word; 99 is refused.
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 99)));
    EXPECT_TRUE(LogHas(u"particle effect"));
    // Version 3: the last byte absent, the wrong colour on.
    CGMemFile base(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(base));
    // The base class's own record ends where this class's version word starts, so the patch writes
    // 3 there; dropping the last byte removes the wrong-colour flag that version 3 lacks, and it
    // then reads as on.
    Bytes v3 = Patched(record, base.GetSize(false), 3);
    v3.pop_back();
    CGLevelObject* read = ReadRecord(v3);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(static_cast<CGGameSudoku4x4LevelObject*>(read)->m_blEnableWrongColor);
    EXPECT_EQ(static_cast<CGGameSudoku4x4LevelObject*>(read)->GetCell(1), 2);
    read->CleanUp();
    read->Release();
}

} // namespace
