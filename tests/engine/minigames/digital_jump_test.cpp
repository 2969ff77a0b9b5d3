// Digital jump: the targets of a piece, a designed board solved only in the right order, dead ends
// and reset, edit clicks, boards that take no clicks, saved levels after a jump, and damaged records.
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/grid_buttons/game_digital_jump_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

using namespace minigametest;
using DJ = CGGameDigitalJumpLevelObject;

namespace {

constexpr float kX = 300.0f;
constexpr float kY = 300.0f;

class DigitalJump : public CMiniGameTest {
protected:
    // A board of 20-unit cells centred on (300, 300) laid out by the strings (digits, "." empty),
    // stored as the initial layout; each look has a normal and a disable square.
    DJ* MakeGame(const std::vector<std::string>& rows, const char16_t* id = u"jump") {
        auto* g = Place<DJ>(10019, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        g->m_vTileSize = CGVec2{20.0f, 20.0f};
        g->m_nRows = static_cast<int32_t>(rows.size());
        g->m_nCols = static_cast<int32_t>(rows[0].size());
        g->ResizeGrid();
        for (int32_t r = 0; r < g->m_nRows; ++r)
            for (int32_t c = 0; c < g->m_nCols; ++c)
                g->GetCell(r, c)->nDigit = rows[r][c] == '.' ? 0 : rows[r][c] - '0';
        g->SaveInitState();
        for (int32_t i = 0; i < DJ::Look_Count; ++i) {
            CGButton* look = g->PeekButton(i);
            for (int32_t state : {CGButton::State_Normal, CGButton::State_Disable}) {
                CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 8.0f, u"look");
                look->SetGeometry(state, square);
                square->Release();
            }
        }
        g->m_strSndMoveFilename.Assign(SoundFile("jump.wav").c_str());
        g->m_strSndClickFilename.Assign(SoundFile("click.wav").c_str());
        g->LoadSounds();
        StartLevel();
        return g;
    }
    static CGVec2 At(DJ& g, int32_t row, int32_t column) {
        const CGVec2 c = g.CellCentre(row, column);
        return CGVec2{kX + c.x, kY + c.y};
    }
    void ClickCell(DJ& g, int32_t row, int32_t column) {
        const CGVec2 p = At(g, row, column);
        Click(p.x, p.y);
    }
    static std::vector<std::pair<int32_t, int32_t>> Targets(DJ& g) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t r = 0; r < g.m_nRows; ++r)
            for (int32_t c = 0; c < g.m_nCols; ++c)
                if (g.GetCell(r, c)->nFlags & DJ::Cell_Target) out.emplace_back(r, c);
        return out;
    }
    static std::string Row(DJ& g, int32_t r) {
        std::string s;
        for (int32_t c = 0; c < g.m_nCols; ++c) {
            const DJ::SCell* cell = g.GetCell(r, c);
            s += cell->nDigit ? static_cast<char>('0' + cell->nDigit) : '.';
            if (cell->nFlags & DJ::Cell_Done) s += '*';
        }
        return s;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

using RC = std::pair<int32_t, int32_t>;

// The designed board: the 1 in the middle must step left first, then the 2 jumps into the middle
// and the last 1 steps into the cell the first did not take.
const std::vector<std::string> kDesign = {"2.1.1"};

} // namespace

TEST_F(DigitalJump, TargetsLieExactlyTheDigitAwayInEightDirections) {
    std::vector<std::string> board(10, std::string(10, '.'));
    board[0][0] = '3';
    board[5][5] = '2';
    board[5][6] = '1'; // jumped over
    DJ* g = MakeGame(board);
    ClickCell(*g, 0, 0);
    EXPECT_EQ(Targets(*g), (std::vector<RC>{{0, 3}, {3, 0}, {3, 3}}));
    EXPECT_TRUE(Playing(g->PeekClickSound()));
    ClickCell(*g, 5, 5); // another piece with targets: selected instead
    EXPECT_EQ(Targets(*g), (std::vector<RC>{{3, 3}, {3, 5}, {3, 7}, {5, 3}, {5, 7}, {7, 3}, {7, 5}, {7, 7}}));
    ClickCell(*g, 9, 9); // an empty cell that is no target: nothing selected
    EXPECT_TRUE(Targets(*g).empty());
    EXPECT_FALSE(g->HasSelection());
}

TEST_F(DigitalJump, TheRightOrderSolvesAndTheWrongOneReachesADeadEnd) {
    DJ* g = MakeGame(kDesign);
    ClickCell(*g, 0, 2);
    EXPECT_EQ(Targets(*g), (std::vector<RC>{{0, 1}, {0, 3}}));
    ClickCell(*g, 0, 1);
    EXPECT_EQ(Row(*g, 0), "21*..1");
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    ClickCell(*g, 0, 1); // a landed piece cannot be chosen again
    EXPECT_FALSE(g->HasSelection());
    ClickCell(*g, 0, 0);
    ClickCell(*g, 0, 2);
    EXPECT_FALSE(Done(g));
    ClickCell(*g, 0, 4);
    ClickCell(*g, 0, 3);
    EXPECT_EQ(Row(*g, 0), ".1*2*1*.");
    EXPECT_TRUE(Done(g));
    ClickCell(*g, 0, 1); // solved: clicks are ignored
    EXPECT_FALSE(g->HasSelection());

    DJ* wrong = MakeGame(kDesign, u"wrong");
    wrong->SetPos(kX, kY + 100.0f, 0);
    g->SetPos(kX + 1000.0f, kY, 0);
    auto at = [&](int32_t c) { return CGVec2{kX + wrong->CellCentre(0, c).x, kY + 100.0f}; };
    auto click = [&](int32_t c) { Click(at(c).x, at(c).y); };
    click(2);
    click(3); // the middle 1 steps right: the last 1's only landing is taken
    ASSERT_NE(wrong->PeekClickSound(), nullptr);
    wrong->PeekClickSound()->StopNow();
    click(4); // no target left: nothing selected, no sound
    EXPECT_FALSE(wrong->HasSelection());
    EXPECT_FALSE(Playing(wrong->PeekClickSound()));
    click(0);
    click(2);
    EXPECT_EQ(Row(*wrong, 0), "..2*1*1");
    EXPECT_FALSE(Done(wrong));
    EXPECT_TRUE(SendCmdString(u"wrong", u"RESET"));
    EXPECT_EQ(Row(*wrong, 0), "2.1.1");
    EXPECT_TRUE(SendCmdString(u"wrong", nullptr)); // a text-less command skips
    EXPECT_TRUE(Done(wrong));
    EXPECT_EQ(Row(*wrong, 0), "2*.*1*.*1*");            // every cell done, the pieces where they stood
    EXPECT_TRUE(SendCmdString(u"wrong", u"btn_reset")); // ignored when solved
    EXPECT_TRUE(Done(wrong));
    wrong->Start();
    EXPECT_FALSE(Done(wrong));
    EXPECT_EQ(Row(*wrong, 0), "2.1.1");
}

TEST_F(DigitalJump, EditClicksBoardSizesAndBoardsThatTakeNoClicks) {
    DJ* g = MakeGame({"...", "..."});
    g->m_blEditMode = true;
    std::string digits;
    for (int i = 0; i < 6; ++i) {
        // Less than a tile left of the grid still edits column 0.
        Click(kX - 30.0f - 15.0f, kY + 10.0f);
        digits += static_cast<char>('0' + g->GetCell(1, 0)->nDigit);
    }
    EXPECT_EQ(digits, "123401");
    EXPECT_TRUE(g->HasSelection());
    Click(kX - 30.0f - 25.0f, kY + 10.0f); // further out: nothing
    EXPECT_EQ(g->GetCell(1, 0)->nDigit, 1);
    g->SaveInitState();
    testsupport::SIntValue four(4);
    ASSERT_TRUE(g->SetParam(u"m_nCols", four));
    EXPECT_EQ(g->GetCellCount(), 8);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(g->GetCell(1, c)->nInitial, 0);

    // A board without pieces is not solved by play, but skips.
    g->m_blEditMode = false;
    ClickCell(*g, 0, 0);
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(SendCmd(u"jump", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));

    // No rows, no columns or no tile size: clicks find no cell.
    DJ* odd = MakeGame({"1.1"}, u"odd");
    g->SetPos(kX + 1000.0f, kY, 0);
    for (int i = 0; i < 3; ++i) {
        odd->m_nRows = i == 0 ? 0 : 1;
        odd->m_nCols = i == 1 ? -2 : 3;
        odd->m_vTileSize = i == 2 ? CGVec2{0.0f, 0.0f} : CGVec2{20.0f, 20.0f};
        Click(kX, kY);
        Move(kX + 5.0f, kY);
        EXPECT_FALSE(odd->HasSelection()) << i;
    }
}

TEST_F(DigitalJump, ASavedLevelAfterOneJumpReloadsItDoneAndCompletes) {
    DJ* g = MakeGame(kDesign);
    ClickCell(*g, 0, 2);
    ClickCell(*g, 0, 1);
    auto* back = SaveAndReload<DJ>(u"jump");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Row(*back, 0), "21*..1");
    EXPECT_FALSE(Done(back));
    for (int32_t c : {0, 2, 4, 3}) {
        const CGVec2 p = At(*back, 0, c);
        back->OnMouseLBtnDown(p.x, p.y, 1);
    }
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(DigitalJump, DamagedRecordsAreRefused) {
    DJ* g = MakeGame(kDesign);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameDigitalJumpLevelObject::Load");
    // ... cell count, five cells of 12 bytes, the click sound's name.
    const size_t name = 4 + 2 * 9;
    const size_t count = record.size() - name - 5 * 12 - 4;
    ExpectHostileCountsRefused(record, count);
    // Negative rows or columns fail the load (rows 1 and columns 5 stand together in the record).
    Bytes negative = record;
    bool patched = false;
    for (size_t i = 0; i + 8 <= record.size(); ++i) {
        int32_t a = 0, b = 0;
        std::memcpy(&a, record.data() + i, 4);
        std::memcpy(&b, record.data() + i + 4, 4);
        if (a == 1 && b == 5 && !patched) {
            negative = Patched(record, i, -1);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    EXPECT_FALSE(Reads(negative));
    EXPECT_TRUE(LogHas(u"negative rows or columns"));
}
