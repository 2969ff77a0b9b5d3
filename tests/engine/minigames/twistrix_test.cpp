// Twistrix: a sideways move and a column rotation that make every row uniform, with the glides
// between; the edge cases of rotations, completion, arrows and values without palette entries;
// the vertical orientation, whose rotate buttons no longer hold the win test off; saved levels that
// resume; damaged records.
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/grid_buttons/game_twistrix_level_object.h"
#include "tests/engine/minigames/draw_checks.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

#include <algorithm>

using namespace minigametest;

namespace {

using TW = CGGameTwistrixLevelObject;
using CGBallType = TW::CGBallType;

constexpr float kX = 400.0f;
constexpr float kY = 400.0f;
// Where each arrow's square lies from the button's origin.
constexpr float kArrow = 35.0f;
// The rotate buttons, in level coordinates.
constexpr float kCWX = 150.0f, kCCWX = 200.0f, kRotY = 150.0f;

class Twistrix : public CMiniGameTest {
protected:
    // The default 4 x 4 grid (unless the strings say otherwise: one per row, a digit per cell,
    // "." for 0) at (400, 400): palette entry 0 without a look, entries 1 and 2 squares of
    // half-width 20; arrow squares around the arrows' origins; the rotate buttons at (150, 150)
    // and (200, 150); started.
    TW* MakeGame(const std::vector<std::string>& rows, bool vertical = false,
                 const char16_t* id = u"twistrix") {
        auto* g = Place<TW>(10026, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        g->m_blVerticalOrientation = vertical;
        EXPECT_TRUE(SetInt(*g, u"m_nRows", static_cast<int32_t>(rows.size())));
        EXPECT_TRUE(SetInt(*g, u"m_nCols", rows.empty() ? 0 : static_cast<int32_t>(rows[0].size())));
        for (int32_t k = 0; k < 3; ++k) {
            CGBallType* type = g->AddBallType();
            type->m_nID = k;
            if (k > 0)
                type->m_pGeomNorm = TRefPtr<CGExpSimpleGeometryR>::Adopt(
                    turningtest::Square(Renderer(), 20.0f, u"ball", 0.0f, 0.0f, 0.0f, true));
        }
        const float offsets[4][2] = {{-kArrow, 0}, {kArrow, 0}, {0, -kArrow}, {0, kArrow}};
        for (int32_t b = 0; b < 4; ++b) {
            CGExpSimpleGeometryR* arrow =
                turningtest::Square(Renderer(), 8.0f, u"arrow", offsets[b][0], offsets[b][1], 0.0f, true);
            g->PeekButton(b)->SetGeometry(CGButton::State_Normal, arrow);
            arrow->Release();
        }
        for (int32_t b : {TW::Button_RotateCW, TW::Button_RotateCCW}) {
            CGExpSimpleGeometryR* square =
                turningtest::Square(Renderer(), 15.0f, u"rotate", 0.0f, 0.0f, 0.0f, true);
            g->PeekButton(b)->SetGeometry(CGButton::State_Normal, square);
            g->PeekButton(b)->m_vPos = CGVec3{b == TW::Button_RotateCW ? kCWX : kCCWX, kRotY, 0.0f};
            square->Release();
        }
        Lay(*g, rows);
        g->PrecacheResources(Renderer(), Sound());
        StartLevel();
        return g;
    }
    static void Lay(TW& g, const std::vector<std::string>& rows) {
        for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
            for (int32_t c = 0; c < static_cast<int32_t>(rows[r].size()); ++c)
                if (TW::SCell* cell = g.CellAt(r, c))
                    cell->nInitial = cell->nCurrent = rows[r][c] == '.' ? 0 : rows[r][c] - '0';
    }
    static std::vector<std::string> Current(TW& g) {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < g.m_nRows; ++r) {
            std::string row;
            for (int32_t c = 0; c < g.m_nCols; ++c) {
                const TW::SCell* cell = g.CellAt(r, c);
                row += !cell ? '?' : cell->nCurrent == 0 ? '.' : static_cast<char>('0' + cell->nCurrent);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The level point of a cell's rest point.
    static CGVec2 Ball(TW& g, int32_t row, int32_t column) {
        const CGVec3 p = g.RestPoint(row, column);
        return CGVec2{p.x + g.m_vPos.x, p.y + g.m_vPos.y};
    }
    // The level point of an arrow's square.
    static CGVec2 Arrow(TW& g, int32_t which) {
        const CGVec3 p = g.PeekButton(which)->m_vPos;
        const float dx = which == TW::Button_Left ? -kArrow : which == TW::Button_Right ? kArrow : 0.0f;
        const float dy = which == TW::Button_Up ? -kArrow : which == TW::Button_Down ? kArrow : 0.0f;
        return CGVec2{p.x + dx + g.m_vPos.x, p.y + dy + g.m_vPos.y};
    }
    // Hovers the ball, then clicks the arrow.
    void Press(TW& g, int32_t row, int32_t column, int32_t which) {
        const CGVec2 ball = Ball(g, row, column);
        Move(ball.x, ball.y);
        const CGVec2 a = Arrow(g, which);
        Click(a.x, a.y);
    }
    // Updates until nothing glides (at most 30); the updates taken.
    int Settle(TW& g) {
        int n = 0;
        auto gliding = [&] {
            for (int32_t i = 0; i < g.GetCellCount(); ++i) {
                const TW::SCell* cell = g.CellAt(i / g.m_nCols, i % g.m_nCols);
                if (cell && (cell->fRotation != 0.0f || cell->fShift != 0.0f)) return true;
            }
            return false;
        };
        for (; n < 30 && gliding(); ++n)
            Tick(0.02f);
        return n;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    void Remove(TW* g) {
        g->CleanUp();
        cur->RemoveChild(g);
    }
};

using Rows = std::vector<std::string>;

} // namespace

TEST_F(Twistrix, ASidewaysMoveAndAColumnRotationMakeEveryRowUniform) {
    TW* g = MakeGame({".111", "1222", ".2..", "...."});
    EXPECT_EQ(g->GetParamCount(), 39 + 24);
    Tick(0.02f);
    EXPECT_FALSE(Done(g));
    // The ball at (2, 1) moves left into the empty (2, 0): five updates with the input off.
    const float startX = g->CellAt(2, 1)->vDrawn.x;
    Press(*g, 2, 1, TW::Button_Left);
    EXPECT_EQ(g->CellAt(2, 1)->fShift, -100.0f);
    Tick(0.02f);
    EXPECT_EQ(g->m_nFlags, 0x20000006u);
    EXPECT_FLOAT_EQ(g->CellAt(2, 1)->vDrawn.x, startX - 20.0f);
    // Ignored while it glides (the VM gives no input without WantUI).
    Click(Ball(*g, 1, 0).x, Ball(*g, 1, 0).y);
    EXPECT_EQ(Settle(*g), 4);
    EXPECT_EQ(g->m_nFlags, 0x60000006u);
    EXPECT_EQ(Current(*g), (Rows{".111", "1222", "2...", "...."}));
    EXPECT_EQ(g->GetSelectedRow(), -1);
    EXPECT_FLOAT_EQ(g->CellAt(2, 0)->vDrawn.x, g->RestPoint(2, 0).x);
    EXPECT_FALSE(Done(g));
    // Column 0 rotates up: every value one row higher, the top one into the hidden fourth row.
    Press(*g, 1, 0, TW::Button_Up);
    EXPECT_EQ(Current(*g), (Rows{"1111", "2222", "....", "...."}));
    EXPECT_EQ(g->CellAt(0, 0)->fRotation, 0.5f);
    EXPECT_EQ(g->CellAt(3, 0)->fRotation, 0.0f) << "hidden rows take no offset";
    // A ball that rotated up starts a cell further along its line and glides into place.
    Tick(0.02f);
    const CGVec3 mid = g->GetLinePoint(0, 0.45f);
    EXPECT_NEAR(g->CellAt(0, 0)->vDrawn.y, mid.y, 0.001f);
    EXPECT_FALSE(Done(g)) << "no win test while a rotation glides";
    const int32_t playing = DrawCalls().nQuads;
    const int glides = Settle(*g);
    EXPECT_GE(glides, 9);
    EXPECT_LE(glides, 10);
    EXPECT_TRUE(Done(g)) << "the win test runs in the update that settles the last offset";
    EXPECT_TRUE(g->IsSolved());
    // Solved: only the eight balls are drawn, no button; hovering marks nothing.
    EXPECT_GT(playing, 8);
    EXPECT_EQ(DrawCalls().nQuads, 8);
    Move(Ball(*g, 0, 2).x, Ball(*g, 0, 2).y);
    EXPECT_EQ(g->CellAt(0, 2)->nMark, 0);
}

TEST_F(Twistrix, DrawingLeavesTheSavedGameTheMarksAndTheSelectionAsTheyAre) {
    enum EState {
        Idle,
        BallHovered,
        Gliding
    };
    for (const EState state : {Idle, BallHovered, Gliding}) {
        SCOPED_TRACE(state);
        TW* g = MakeGame({".111", "1222", ".2..", "...."});
        if (state == BallHovered) {
            Move(Ball(*g, 2, 1).x, Ball(*g, 2, 1).y);
            ASSERT_EQ(g->GetSelectedRow(), 2);
            ASSERT_EQ(g->GetSelectedColumn(), 1);
        } else if (state == Gliding) {
            Press(*g, 2, 1, TW::Button_Left);
            Tick(0.02f);
        }
        const int32_t row = g->GetSelectedRow(), column = g->GetSelectedColumn();
        std::vector<int32_t> marks;
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            marks.push_back(g->CellAt(i / g->m_nCols, i % g->m_nCols)->nMark);
        ExpectDrawingKeepsTheRecord([&] { return Record(*g); }, [&] { Draw(); });
        EXPECT_EQ(g->GetSelectedRow(), row);
        EXPECT_EQ(g->GetSelectedColumn(), column);
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            EXPECT_EQ(g->CellAt(i / g->m_nCols, i % g->m_nCols)->nMark, marks[static_cast<size_t>(i)]) << i;
        Remove(g);
    }
}

TEST_F(Twistrix, EdgeCasesOfRotationCompletionArrowsAndPalette) {
    {
        SCOPED_TRACE("one column, a uniform start, an empty board: complete on the first update");
        for (const Rows& rows :
             {Rows{"1", "2", ".", "2"}, Rows{"1111", "2222", "....", "...."}, Rows{"..", ".."}}) {
            TW* g = MakeGame(rows, false, u"tw1");
            EXPECT_FALSE(Done(g));
            Tick(0.02f);
            EXPECT_TRUE(Done(g));
            Remove(g);
        }
    }
    {
        SCOPED_TRACE("up sends the top ball into the hidden row, down brings it back");
        TW* g = MakeGame({"1...", "2...", "....", "2..."}, false, u"tw2");
        g->RotateColumnUp(0);
        EXPECT_EQ(Current(*g), (Rows{"2...", "....", "2...", "1..."}));
        g->RotateColumnDown(0);
        EXPECT_EQ(Current(*g), (Rows{"1...", "2...", "....", "2..."}));
        Remove(g);
    }
    {
        SCOPED_TRACE("a sideways move needs an empty neighbour; arrows past the edges are not drawn");
        TW* g = MakeGame({"1212", "2...", "....", "...."}, false, u"tw3");
        Tick(0.02f);
        Press(*g, 0, 1, TW::Button_Right);
        EXPECT_EQ(g->CellAt(0, 1)->fShift, 0.0f) << "a full row allows only rotations";
        Move(Ball(*g, 1, 0).x, Ball(*g, 1, 0).y);
        const int32_t atEdge = DrawCalls().nQuads;
        Press(*g, 1, 0, TW::Button_Left);
        EXPECT_EQ(g->CellAt(1, 0)->fShift, 0.0f);
        Move(Ball(*g, 0, 1).x, Ball(*g, 0, 1).y);
        EXPECT_EQ(DrawCalls().nQuads, atEdge + 1) << "both side arrows away from the edges";
        Move(Ball(*g, 0, 3).x, Ball(*g, 0, 3).y);
        EXPECT_EQ(DrawCalls().nQuads, atEdge);
        Press(*g, 1, 0, TW::Button_Right);
        EXPECT_EQ(Settle(*g), 5);
        EXPECT_EQ(Current(*g)[1], ".2..");
        Remove(g);
    }
    {
        SCOPED_TRACE("a negative tile width: a sideways move ends at once instead of holding the input");
        TW* g = MakeGame({"1...", "....", "....", "...."}, false, u"tw7");
        g->m_vTileSize.x = -50.0f;
        g->Start();
        Press(*g, 0, 0, TW::Button_Right);
        EXPECT_EQ(g->CellAt(0, 0)->fShift, -100.0f);
        Tick(0.02f);
        EXPECT_EQ(g->m_nFlags & 0x60000000u, 0x60000000u);
        EXPECT_EQ(g->CellAt(0, 0)->fShift, 0.0f);
        Remove(g);
    }
    {
        SCOPED_TRACE("a value without a palette entry is neither hit nor drawn");
        TW* g = MakeGame({"....", ".1..", "....", "...."}, false, u"tw4");
        const int32_t one = DrawCalls().nQuads;
        g->CellAt(1, 1)->nCurrent = 7;
        EXPECT_EQ(DrawCalls().nQuads, one - 1);
        Move(Ball(*g, 1, 1).x, Ball(*g, 1, 1).y);
        EXPECT_EQ(g->GetSelectedRow(), -1);
        int32_t row = 0, column = 0;
        EXPECT_FALSE(g->FindBallAt(g->RestPoint(1, 1).x, g->RestPoint(1, 1).y, row, column));
        Remove(g);
    }
    {
        SCOPED_TRACE("commands: reset in any case unless solved, a text-less command skips");
        TW* g = MakeGame({"12..", "....", "....", "...."}, false, u"tw5");
        g->RotateRowLeft(0);
        EXPECT_TRUE(SendCmdString(u"tw5", u"RESET"));
        EXPECT_EQ(Current(*g)[0], "12..");
        EXPECT_TRUE(SendCmdString(u"tw5", nullptr));
        EXPECT_TRUE(Done(g));
        g->RotateRowLeft(0);
        EXPECT_TRUE(SendCmdString(u"tw5", u"btn_reset"));
        EXPECT_EQ(Current(*g)[0], "2..1") << "reset is ignored once solved";
        CEditParamValue any;
        EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
        EXPECT_FALSE(Done(g));
        EXPECT_EQ(Current(*g)[0], "12..");
        EXPECT_TRUE(SendCmd(u"tw5", kMiniGameCmdDoSkip));
        EXPECT_TRUE(Done(g));
        EXPECT_EQ(Current(*g)[0], "12..") << "a skip leaves the board as it is";
        Remove(g);
    }
    {
        SCOPED_TRACE("edit mode: clicks paint the cell, the map draws the entry's edit colour");
        TW* g = MakeGame({"....", ".1..", "....", "...1"}, false, u"tw6");
        g->m_blEditMode = true;
        g->m_nEditElementIndex = 2;
        Click(Ball(*g, 1, 1).x, Ball(*g, 1, 1).y);
        EXPECT_EQ(g->CellAt(1, 1)->nInitial, 2);
        EXPECT_EQ(g->CellAt(1, 1)->nCurrent, 2);
        g->PeekBallType(1)->m_nEditColor = CGColor{1.0f, 0.0f, 0.0f, 1.0f};
        DrawCalls();
        const std::vector<CVertexCT1> quad = LastQuad();
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_EQ(quad[0].dwColor, 0xFFFF0000u);
        Remove(g);
    }
}

TEST_F(Twistrix, InTheVerticalOrientationARotateButtonNoLongerBlocksCompletion) {
    // Rows are the drums; every column must become uniform. The rotate button turns every row
    // left, then the right arrow turns the last row back into line.
    TW* g = MakeGame({"12..", "12..", "2..1"}, true);
    Click(kCWX, kRotY);
    EXPECT_EQ(Current(*g), (Rows{"2..1", "2..1", "..12"}));
    EXPECT_EQ(g->CellAt(0, 0)->fRotation, 0.0f);
    Tick(0.02f);
    EXPECT_FALSE(Done(g));
    // Up and down move a ball between rows at once; the right arrow turns the hovered row.
    Press(*g, 2, 2, TW::Button_Right);
    EXPECT_EQ(Current(*g), (Rows{"2..1", "2..1", "2..1"}));
    Tick(0.02f);
    EXPECT_TRUE(Done(g));
    Remove(g);

    TW* h = MakeGame({"1.", ".1", ".."}, true, u"twv");
    Press(*h, 0, 0, TW::Button_Down);
    EXPECT_EQ(Current(*h), (Rows{"..", "11", ".."}));
    Remove(h);
}

TEST_F(Twistrix, ASavedLevelResumesMidBoardAndFinishes) {
    TW* g = MakeGame({".111", "1222", ".2..", "...."});
    Press(*g, 2, 1, TW::Button_Left);
    Settle(*g);
    Move(kX + 280.0f, kY + 280.0f); // off every ball: no mark is left
    ASSERT_TRUE(SetInt(*g, u"m_nLastVisibleTile", 3));
    auto* back = SaveAndReload<TW>(u"twistrix");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nLastVisibleTile, 2);
    EXPECT_EQ(Current(*back), (Rows{".111", "1222", "2...", "...."}));
    EXPECT_EQ(back->GetBallTypeCount(), 3);
    // Drive the read copy directly: hover (1, 0), press Up, glide.
    const CGVec2 ball = Ball(*back, 1, 0);
    back->OnMouseOver(ball.x, ball.y, 0);
    const CGVec2 up = Arrow(*back, TW::Button_Up);
    back->OnMouseLBtnDown(up.x, up.y, 1);
    back->OnMouseLBtnUp(up.x, up.y, 0);
    for (int i = 0; i < 15 && !Done(back); ++i)
        back->OnTimeUpdate(1000 + i, 0.02f);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Twistrix, PropertiesAndThePalette) {
    TW* g = MakeGame({"..", ".."});
    EXPECT_EQ(g->GetParamObjectClassID(u"m_pGeomCenter"), 768);
    EXPECT_EQ(g->GetParamObjectClassID(u"m_pBtnRotateCW"), 0);
    CEditParamValue v;
    ASSERT_TRUE(g->GetParam(u"m_pBtnRotateCCW", v));
    CEditParams* button = v.GetObject();
    EXPECT_EQ(button, g->PeekButton(TW::Button_RotateCCW));
    if (button) button->Release();
    // The move sound is answered by name but not listed.
    EXPECT_EQ(g->GetParamType(u"m_strSndMoveFilename"), 0);
    EXPECT_EQ(std::u16string(g->GetParamCaption(u"m_strSndMoveFilename")), u"Snd Filename");
    CEditParamValue sound;
    sound.SetFileName(SoundFile("move.wav").c_str(), nullptr, 0);
    EXPECT_TRUE(g->SetParam(u"m_strSndMoveFilename", sound));
    EXPECT_NE(g->PeekMoveSound(), nullptr);
    ASSERT_TRUE(g->GetParam(u"m_strSndMoveFilename", v));
    EXPECT_EQ(v.m_nType, EPT_FILE_NAME);
    for (int32_t i = 0; i < g->GetParamCount(); ++i)
        EXPECT_NE(std::u16string(g->GetParamName(i)), u"m_strSndMoveFilename");
    // The palette: add answers the index, insert puts a default entry in place.
    EXPECT_EQ(g->AddArrayElement(u"m_arrBallType"), 3);
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrBallType", 1));
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrBallType", 9));
    EXPECT_EQ(g->GetArraySize(u"m_arrBallType"), 5);
    EXPECT_EQ(g->PeekBallType(1)->m_pGeomNorm, nullptr);
    EXPECT_EQ(g->PeekBallType(2)->m_nID, 1);
    EXPECT_EQ(g->PeekBallType(0)->GetParamCount(), 5);
    // A new size resets the cells; the last visible tile places the arrows anew.
    ASSERT_TRUE(SetInt(*g, u"m_nCols", 3));
    EXPECT_EQ(g->GetCellCount(), 6);
    // A grid past the cell bound is refused by the setter; a negative one holds no cells.
    EXPECT_FALSE(SetInt(*g, u"m_nRows", 1 << 20));
    EXPECT_EQ(g->m_nRows, 2);
    EXPECT_EQ(g->GetCellCount(), 6);
    ASSERT_TRUE(SetInt(*g, u"m_nRows", -1));
    EXPECT_EQ(g->GetCellCount(), 0);
    EXPECT_TRUE(LogHas(u"CGGameTwistrixLevelObject::ResetCells"));
}

TEST_F(Twistrix, DamagedRecordsAreRefused) {
    // Buttons and palette entries without looks (40 and 36 bytes), a decoration that has one.
    TW* g = MakeGame({"12", "21"});
    for (int32_t b = 0; b < 6; ++b)
        g->PeekButton(b)->Clear();
    for (int32_t k = 0; k < 3; ++k)
        g->PeekBallType(k)->m_pGeomNorm = nullptr;
    g->m_pGeomCenter =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 30.0f, u"centre"));
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameTwistrixLevelObject::Load");
    const size_t cells = record.size() - 6 * 40 - 4 * 36 - 4;
    const size_t palette = cells - 3 * 36 - 4;
    ASSERT_EQ(record[cells], 4);
    ASSERT_EQ(record[palette], 3);
    for (size_t at : {cells, palette})
        ExpectHostileCountsRefused(record, at);
    EXPECT_FALSE(Reads(Patched(record, cells, 3)));
    EXPECT_TRUE(LogHas(u"cell count other than rows x columns"));
    // No cells: the grid is made empty.
    Bytes noCells(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cells));
    const Bytes zero = {0, 0, 0, 0};
    noCells.insert(noCells.end(), zero.begin(), zero.end());
    noCells.insert(noCells.end(), record.end() - 6 * 40, record.end());
    CGLevelObject* read = ReadRecord(noCells);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TW*>(read)->GetCellCount(), 4);
    read->CleanUp();
    read->Release();
    // A decoration of another class word fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomCenter), 7);
    EXPECT_TRUE(StateRoundTrip(*g));
}
