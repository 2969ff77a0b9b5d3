// The black-and-white crossword, played through the level: a 3 x 3 grid of 50-unit tiles centred
// on (300, 300) whose clues are painted in edit mode and stored with "Save True state", numbers
// drawn by a recording font that the GUI manager answers by name.
#include "engine/minigames/number_fill/game_jpn_mtrx_bw_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/minigame_font.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Game = CGGameJpnMtrxBWLevelObject;

constexpr float kCentre = 300.0f;
constexpr float kTile = 50.0f;
// The painted solution: rows hold 2, 1, 1 full tiles, columns 2, 1, 1.
constexpr int32_t kSolution[][2] = {{0, 0}, {0, 2}, {1, 1}, {2, 0}};

class JpnMtrxBW : public CFontGameTest {
protected:
    JpnMtrxBW() : CFontGameTest(u"digits") {}
    static void SetInt(Game* g, const char16_t* name, int32_t n, bool accepted = true) {
        testsupport::SIntValue v(n);
        EXPECT_EQ(g->SetParam(name, v), accepted) << n;
    }
    static void Press(Game* g, const char16_t* button) {
        CEditParamValue any;
        EXPECT_TRUE(g->SetParam(button, any));
    }
    Game* MakeGame(bool paintSolution = true) {
        auto* g = Place<Game>(10017, u"bw", kCentre, kCentre);
        g->m_vTileSize = CGVec2{kTile, kTile};
        SetInt(g, u"m_nRows", 3);
        SetInt(g, u"m_nCols", 3);
        CEditParamValue name;
        name.m_nType = EPT_STRING;
        name.m_strValue.Assign(u"digits");
        EXPECT_TRUE(g->SetParam(u"m_strFontName", name));
        g->m_strSndMoveFilename.Assign(SoundFile("toggle.wav").c_str());
        g->ReloadSound();
        if (paintSolution) {
            g->m_blEditMode = true;
            for (const auto& cell : kSolution)
                Toggle(g, cell[0], cell[1]);
            Press(g, u"m_btnSaveTrueState");
            g->m_blEditMode = false;
        }
        return g;
    }
    static float X(int32_t col) { return kCentre + (static_cast<float>(col) - 1.0f) * kTile; }
    // Clicks the tile; whether the toggle sound started.
    bool Toggle(Game* g, int32_t row, int32_t col) {
        g->PeekSound()->StopNow();
        Click(X(col), X(row));
        return Playing(g->PeekSound());
    }
    CGExpSimpleGeometryR* Piece() {
        renderfix::QuadGeometrySpec spec;
        spec.build = true;
        spec.simpleMaterial = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(JpnMtrxBW, EditModePaintsTheCluesSilentlyAndTheNumbersAreDrawn) {
    Game* g = MakeGame(false);
    ASSERT_NE(g->PeekFont(), nullptr);
    EXPECT_EQ(g->GetCellCount(), 16u);
    g->m_blEditMode = true;
    for (const auto& cell : kSolution)
        EXPECT_FALSE(Toggle(g, cell[0], cell[1]));
    // Every clue is 0 and the pattern is not empty: edit mode never solves.
    EXPECT_FALSE(Done(g));
    Press(g, u"m_btnSaveTrueState");
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g->GetCell(i, 3)->nTarget, i == 0 ? 2 : 1) << i;
        EXPECT_EQ(g->GetCell(3, i)->nTarget, i == 0 ? 2 : 1) << i;
        EXPECT_EQ(g->GetCell(i, 3)->nCurrent, g->GetCell(i, 3)->nTarget);
    }
    // Column clues above the grid, then row clues left of it, with the object's alpha.
    m_font->m_arrCalls.clear();
    DrawCalls();
    std::u16string texts;
    for (const auto& call : m_font->m_arrCalls)
        texts += call.text;
    EXPECT_EQ(texts, u"211211");
    ASSERT_FALSE(m_font->m_arrCalls.empty());
    EXPECT_EQ(m_font->m_arrCalls[0].flags, 67);
    EXPECT_EQ(m_font->m_arrCalls[0].color, 0xFFFFFFFFu);
    EXPECT_FALSE(Done(g));
    // The anchors are also set as an integer.
    SetInt(g, u"m_dwFontTextParams", 3);
    EXPECT_EQ(g->m_dwFontTextParams, 3);
}

TEST_F(JpnMtrxBW, TogglesThatMeetTheCountsCompleteWhateverThePattern) {
    struct SPattern {
        const char* szName;
        std::vector<std::pair<int32_t, int32_t>> cells;
    } const patterns[] = {
        {"the solution", {{0, 0}, {0, 2}, {1, 1}, {2, 0}}},
        {"another pattern with the same counts", {{0, 1}, {0, 2}, {1, 0}, {2, 0}}},
    };
    for (const SPattern& p : patterns) {
        Game* g = MakeGame();
        StartLevel();
        // After the reset every non-zero clue shows the false marker: six of them.
        g->m_pGeomMarkerFalse = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece());
        EXPECT_EQ(DrawCalls().nQuads, 6) << p.szName;
        for (size_t i = 0; i < p.cells.size(); ++i) {
            EXPECT_FALSE(Done(g)) << p.szName;
            EXPECT_TRUE(Toggle(g, p.cells[i].first, p.cells[i].second)) << p.szName;
        }
        EXPECT_TRUE(Done(g)) << p.szName;
        EXPECT_TRUE(g->IsLocked());
        EXPECT_EQ(DrawCalls().nQuads, 0) << p.szName;
        // Locked: clicks and "reset" are refused, hover selects nothing.
        EXPECT_FALSE(Toggle(g, 2, 2));
        EXPECT_EQ(g->GetCell(2, 2)->nCurrent, 0);
        EXPECT_TRUE(SendCmdString(u"bw", u"reset"));
        EXPECT_TRUE(g->IsLocked());
        Move(X(1), X(1));
        EXPECT_EQ(g->GetHoverRow(), -1);
        // The editor's Init still resets.
        Press(g, u"m_btnInit");
        EXPECT_FALSE(g->IsLocked());
        EXPECT_FALSE(Done(g));
        g->CleanUp();
        cur->RemoveChild(g);
    }
}

TEST_F(JpnMtrxBW, AllZeroCluesSolveOnlyOnTheToggleBackToEmpty) {
    Game* g = MakeGame(false);
    StartLevel();
    EXPECT_TRUE(Toggle(g, 1, 1));
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(Toggle(g, 1, 1));
    EXPECT_TRUE(Done(g));
}

TEST_F(JpnMtrxBW, CommandsAndTheEdgeOfTheGrid) {
    Game* g = MakeGame();
    StartLevel();
    // Up to a tile left of or above the grid truncates to the first column or row.
    Click(X(0) - 40.0f, X(1));
    EXPECT_EQ(g->GetCell(1, 0)->nCurrent, 1);
    Click(X(2), X(0) - 40.0f);
    EXPECT_EQ(g->GetCell(0, 2)->nCurrent, 1);
    // Beyond a tile: no toggle.
    Click(X(0) - 80.0f, X(1));
    EXPECT_EQ(g->GetCell(1, 0)->nCurrent, 1);

    // "skip" and "reset_btn" are not this game's words; they are still taken.
    for (const char16_t* word : {u"skip", u"reset_btn"}) {
        EXPECT_TRUE(SendCmdString(u"bw", word));
        EXPECT_FALSE(Done(g));
        EXPECT_EQ(g->GetCell(1, 0)->nCurrent, 1);
    }
    EXPECT_TRUE(SendCmdString(u"bw", u"BTN_RESET"));
    EXPECT_EQ(g->GetCell(1, 0)->nCurrent, 0);
    // A command without text solves: the stored solution is shown.
    EXPECT_TRUE(SendCmdString(u"bw", nullptr));
    EXPECT_TRUE(Done(g));
    for (const auto& cell : kSolution)
        EXPECT_EQ(g->GetCell(cell[0], cell[1])->nCurrent, 1);
    EXPECT_TRUE(SendCmdString(u"bw", u"btn_reset"));
    EXPECT_TRUE(g->IsLocked());
    EXPECT_EQ(g->GetParamCount(), 39 + 21);
}

TEST_F(JpnMtrxBW, PatternAndLockSurviveASavedGame) {
    Game* g = MakeGame();
    StartLevel();
    Toggle(g, 0, 0);
    Toggle(g, 2, 2);
    EXPECT_TRUE(StateRoundTrip(*g));
    Game* back = SaveAndReload<Game>(u"bw");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCell(2, 2)->nCurrent, 1);
    EXPECT_EQ(back->GetCell(0, 3)->nTarget, 2);
    EXPECT_NE(back->PeekFont(), nullptr);
    for (const auto& cell : {std::pair{2, 2}, {0, 2}, {1, 1}, {2, 0}})
        back->OnMouseLBtnDown(X(cell.second), X(cell.first), 0);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(back->IsLocked());

    SendCmd(u"bw", 13);
    ASSERT_TRUE(Done(g));
    Game* solved = SaveAndReload<Game>(u"bw");
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsLocked());
    EXPECT_TRUE(Done(solved));
}

TEST_F(JpnMtrxBW, NegativeCountsAndCellCountsOtherThanTheSizeAreRefused) {
    Game* g = MakeGame();
    g->m_strSndMoveFilename.Empty();
    g->m_pGeomCell = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece());
    // The editor refuses a negative count and keeps the matrix.
    SetInt(g, u"m_nRows", -1, false);
    EXPECT_EQ(g->m_nRows, 3);
    EXPECT_EQ(g->GetCellCount(), 16u);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameJpnMtrxBWLevelObject::Load");
    const size_t cells = record.size() - 4 - 16 * 8;
    ExpectHostileCountsRefused(record, cells);
    // A cell count other than 16 (0 builds a fresh matrix).
    EXPECT_FALSE(Reads(Patched(record, cells, 9)));
    EXPECT_TRUE(LogHas(u"cell count other than"));
    // Negative rows or columns: the rows and columns lie before the tile size, the lock byte, the
    // font name, the colour, the anchors and the six geometries.
    const Bytes& front = record;
    // Find the counts by their values: rows 3 then columns 3, followed by the tile size 50, 50.
    const uint8_t pattern[] = {3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x48, 0x42, 0, 0, 0x48, 0x42};
    const auto at = std::search(front.begin(), front.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, front.end());
    const size_t rows = static_cast<size_t>(at - front.begin());
    EXPECT_FALSE(Reads(Patched(record, rows, -1)));
    EXPECT_FALSE(Reads(Patched(record, rows + 4, -2)));
    EXPECT_TRUE(LogHas(u"row or column count"));
    // A geometry whose class word is not 1.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomCell), 2);
}

} // namespace
