// The triple-rect ring puzzle, played through the level: the default 5 x 5 grid of 90 x 90 cells
// centred on (300, 300), the hit rect widened to the whole grid, three tile types. The true
// picture is painted in edit mode (cell i clicked i mod 3 times) and stored by the editor's button.
#include "engine/minigames/rotation/game_triple_rect_rotate_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

namespace {

using namespace minigametest;

constexpr float kCentre = 300.0f;
constexpr float kTile = 90.0f;
constexpr uint32_t kSeed = 5;

class TripleRect : public CMiniGameTest {
protected:
    CGGameTripleRectRotateLevelObject* MakeGame(int32_t turns = 16) {
        auto* g = Place<CGGameTripleRectRotateLevelObject>(10010, u"trr", kCentre, kCentre);
        g->m_rcGame = CGRect{-225.0f, -225.0f, 225.0f, 225.0f, 0.0f};
        g->m_nGenerateTurnCount = turns;
        g->m_strSndFilename.Assign(SoundFile("turn.wav").c_str());
        g->LoadSounds();
        // A code-built game has no cells until its size is set.
        testsupport::SIntValue rows(5);
        // Setting the row count builds the 25 cells.
        EXPECT_TRUE(g->SetParam(u"m_nRows", rows));
        CGExpSimpleGeometryR* cursor = turningtest::Square(Renderer(), 45.0f, u"cursor");
        SetObject(g, u"m_pGeomCursor", cursor);
        ReleaseRef(cursor);
        for (int32_t t = 0; t < 3; ++t) {
            // AddArrayElement returns the new element's index, 0 to 2.
            EXPECT_EQ(g->AddArrayElement(u"m_arrTileTypes"), t);
            CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 40.0f, u"tile");
            CEditParamValue v;
            v.m_nType = EPT_OBJECT;
            v.SetObject(square);
            EXPECT_TRUE(g->SetArrayElement(u"m_arrTileTypes", t, v));
            ReleaseRef(square);
        }
        Set(g, u"m_blEditMode", true);
        // In edit mode each click moves a cell to its next type, so clicking cell i i % 3 times
        // gives it type i % 3, row-major.
        for (int32_t i = 0; i < 25; ++i)
            for (int32_t k = 0; k < i % 3; ++k)
                ClickCell(i / 5, i % 5);
        Set(g, u"m_blEditMode", false);
        // Stores the painted picture as the true state before play.
        Set(g, u"m_btnSaveTrueState", true);
        // Seeding just before StartLevel makes the shuffle repeatable, which the one-turn test
        // relies on.
        SeedRandom(kSeed);
        StartLevel();
        return g;
    }
    static void SetObject(CEditParams* target, const char16_t* name, CEditParams* object) {
        CEditParamValue v;
        v.m_nType = EPT_OBJECT;
        v.SetObject(object);
        EXPECT_TRUE(target->SetParam(name, v));
    }
    static void Set(CEditParams* target, const char16_t* name, bool b) {
        EXPECT_TRUE(SetBool(*target, name, b));
    }
    // Column 0's centre is 300 + 45 - 225 = 120 and column 4's is 480; Y is the same for rows.
    static float X(int32_t col) { return kCentre + (static_cast<float>(col) + 0.5f) * kTile - 225.0f; }
    static float Y(int32_t row) { return kCentre + (static_cast<float>(row) + 0.5f) * kTile - 225.0f; }
    void ClickCell(int32_t row, int32_t col) { Click(X(col), Y(row)); }
    static std::vector<int32_t> Types(const CGGameTripleRectRotateLevelObject* g) {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            types.push_back(g->PeekCell(i / g->m_nCols, i % g->m_nCols)->nCur);
        return types;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(TripleRect, PointsPickTheNearestInnerCellAsThePivot) {
    CGGameTripleRectRotateLevelObject* g = MakeGame();
    struct SCase {
        float x, y;
        int32_t row, col;
    };
    // (-220, -220) is cell (0, 0) and moves in to (1, 1); (200, 10) is row 2, column 4 and moves
    // in to column 3; (-270, -260) lies outside the grid yet still picks (1, 1), so the pivot
    // stays among rows and columns 1 to 3.
    for (const SCase c : {SCase{-220.0f, -220.0f, 1, 1}, SCase{0.0f, 0.0f, 2, 2}, SCase{200.0f, 10.0f, 2, 3},
                          SCase{-270.0f, -260.0f, 1, 1}}) {
        g->OnMouseOver(kCentre + c.x, kCentre + c.y, 0);
        EXPECT_EQ(g->GetHoverRow(), c.row) << c.x << "," << c.y;
        EXPECT_EQ(g->GetHoverCol(), c.col) << c.x << "," << c.y;
    }
    // Edit mode marks the exact cell.
    Set(g, u"m_blEditMode", true);
    // In edit mode the same point marks cell (0, 0) itself.
    g->OnMouseOver(kCentre - 220.0f, kCentre - 220.0f, 0);
    EXPECT_EQ(g->GetHoverRow(), 0);
    EXPECT_EQ(g->GetHoverCol(), 0);
}

TEST_F(TripleRect, OneClickTurnsTheRingClockwiseAndEightRestoreIt) {
    CGGameTripleRectRotateLevelObject* g = MakeGame();
    const std::vector<int32_t> before = Types(g);
    // The eight cells around (2, 2) shift one place clockwise; the checks follow (1, 1) to (1, 2)
    // to (1, 3) to (2, 3).
    ClickCell(2, 2);
    const std::vector<int32_t> after = Types(g);
    EXPECT_EQ(after[1 * 5 + 3], before[1 * 5 + 2]); // top middle to top right
    EXPECT_EQ(after[2 * 5 + 3], before[1 * 5 + 3]); // top right to middle right
    EXPECT_EQ(after[1 * 5 + 2], before[1 * 5 + 1]); // top left to top middle
    EXPECT_EQ(after[2 * 5 + 2], before[2 * 5 + 2]); // the pivot keeps its tile
    EXPECT_TRUE(Playing(g->PeekSound()));
    // During the turn a click is taken and changes nothing but the hover.
    EXPECT_TRUE(g->OnMouseLBtnDown(X(2), Y(2), 0));
    EXPECT_EQ(Types(g), after);
    EXPECT_EQ(g->GetHoverRow(), -1);
    // Eight clockwise steps bring each of the eight ring cells back to its start; each 1.5 s tick
    // lets the slide end before the next click.
    for (int32_t click = 1; click < 8; ++click) {
        Tick(1.5f);
        ClickCell(2, 2);
    }
    EXPECT_EQ(Types(g), before);
}

TEST_F(TripleRect, AOneTurnShuffleIsUndoneByOneClickWhichCompletesInTheSameCall) {
    CGGameTripleRectRotateLevelObject* g = MakeGame(1);
    SeedRandom(kSeed);
    // Replays the shuffle's single pivot: each draw maps into 1 to 3, such as 0.5 * 3 + 1 = 2.5,
    // which truncates to 2; the row is drawn before the column.
    const int32_t row = TruncToInt32(RandomUnit() * 3.0f + 1.0f);
    const int32_t col = TruncToInt32(RandomUnit() * 3.0f + 1.0f);
    EXPECT_FALSE(g->IsSolved());
    ASSERT_TRUE(g->OnMouseLBtnDown(X(col), Y(row), 0));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    // The game is solved and done while the slide timer is still running.
    EXPECT_GT(g->GetTurnTimer(), 0.0f);
    // Solved: clicks do nothing.
    Tick(1.5f);
    const std::vector<int32_t> solved = Types(g);
    ClickCell(2, 2);
    EXPECT_EQ(Types(g), solved);
}

TEST_F(TripleRect, NoTurnsShowTheInitialTypesAndEditClicksCycleThem) {
    // With no shuffle turns the initial state is shown, and it was never stored.
    CGGameTripleRectRotateLevelObject* g = MakeGame(0);
    // The initial types were never stored: all 0.
    for (int32_t t : Types(g))
        EXPECT_EQ(t, 0);
    Set(g, u"m_blEditMode", true);
    ClickCell(4, 4);
    ClickCell(4, 4);
    EXPECT_EQ(g->PeekCell(4, 4)->nCur, 2);
    ClickCell(4, 4);
    EXPECT_EQ(g->PeekCell(4, 4)->nCur, 0); // the last type wraps
    // The fourth click leaves type 1, which the saved initial state keeps.
    ClickCell(4, 4);
    Set(g, u"m_btnSaveInitState", true);
    Set(g, u"m_blEditMode", false);
    Set(g, u"m_btnInit", true);
    EXPECT_EQ(g->PeekCell(4, 4)->nCur, 1);
    // Cell (0, 1) is 1 in the true picture but 0 in the stored initial state.
    EXPECT_EQ(g->PeekCell(0, 1)->nCur, 0);
}

TEST_F(TripleRect, CommandsInAnyCaseAndATextlessCommandSkipsThenShuffles) {
    CGGameTripleRectRotateLevelObject* g = MakeGame();
    // Command text is matched in any case, as SKIP_BTN and Btn_Reset show.
    EXPECT_TRUE(SendCmdString(u"trr", u"SKIP_BTN"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(SendCmdString(u"trr", u"Btn_Reset"));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_TRUE(SendCmdString(u"trr", nullptr));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_TRUE(Done(g)); // the flags stay while it is unsolved again
}

TEST_F(TripleRect, GridsWithoutAPivotOnlyHoverAndAZeroRotateTimeTurnsAtOnce) {
    CGGameTripleRectRotateLevelObject* g = MakeGame();
    testsupport::SIntValue rows(6);
    ASSERT_TRUE(g->SetParam(u"m_nRows", rows));
    // Six rows of five columns give 30 cells, all back at type 0.
    EXPECT_EQ(g->GetCellCount(), 30);
    for (int32_t t : Types(g))
        EXPECT_EQ(t, 0);

    // A zero rotate time: every click turns at once, with no slide to wait for.
    CGGameTripleRectRotateLevelObject* z = MakeGame();
    z->m_fRotateTime = 0.0f;
    const std::vector<int32_t> start = Types(z);
    ASSERT_TRUE(z->OnMouseLBtnDown(X(2), Y(2), 0));
    const std::vector<int32_t> once = Types(z);
    // Clicked again at once, with no tick between; the timer stays 0.
    ASSERT_TRUE(z->OnMouseLBtnDown(X(2), Y(2), 0));
    EXPECT_EQ(z->GetTurnTimer(), 0.0f);
    EXPECT_NE(Types(z), once);
    // Two clockwise steps take the top-left tile (1, 1) past (1, 2) to (1, 3).
    EXPECT_EQ(Types(z)[1 * 5 + 3], start[1 * 5 + 1]); // two steps on: top left to top right
    Draw();

    rows.m_nValue = 2;
    // With two rows no cell has neighbours on every side, so the click below is taken, turns
    // nothing and only sets the hover.
    ASSERT_TRUE(g->SetParam(u"m_nRows", rows));
    g->Shuffle();
    const std::vector<int32_t> before = Types(g);
    EXPECT_TRUE(g->OnMouseLBtnDown(X(1), Y(1), 0));
    EXPECT_EQ(Types(g), before);
    EXPECT_EQ(g->GetHoverRow(), 0);
    EXPECT_EQ(g->GetHoverCol(), 1);
}

TEST_F(TripleRect, ASavedLevelKeepsThePictureAndRecordsRefuseCutsHostileCountsAndForeignGeometries) {
    CGGameTripleRectRotateLevelObject* g = MakeGame();
    ClickCell(1, 1);
    auto* back = SaveAndReload<CGGameTripleRectRotateLevelObject>(u"trr");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Types(back), Types(g));
    EXPECT_EQ(back->GetTileTypeCount(), 3);
    // The slide timer is not read back, so the reloaded game starts with none running.
    EXPECT_EQ(back->GetTurnTimer(), 0.0f);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameTripleRectRotateLevelObject::Load");
    // The record ends with the cell count word and 25 cells of 20 bytes each.
    const size_t cellsAt = record.size() - 25 * 20 - 4;
    ExpectHostileCountsRefused(record, cellsAt);
    CEditParamValue first;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrTileTypes", 0, first));
    CEditParams* type = first.GetObject();
    const size_t tile = turningtest::GeometryRecord(static_cast<CGExpSimpleGeometryR*>(type)).size();
    ReleaseRef(type);
    const size_t cursor = turningtest::GeometryRecord(g->m_pGeomCursor).size();
    // Just before the cell count lie the three tile types, each a 4-byte word plus a geometry
    // record, and before them the type count word.
    const size_t typesAt = cellsAt - 3 * (4 + tile) - 4;
    ExpectHostileCountsRefused(record, typesAt);
    // The cursor's class word.
    EXPECT_FALSE(Reads(Patched(record, typesAt - cursor, 3)));
    EXPECT_TRUE(LogHas(u"cursor geometry"));
    // No cells: a fresh grid.
    Bytes noCells = Patched(record, cellsAt, 0);
    // A count of 0 with the record cut after it reads as a fresh 25-cell grid.
    noCells.resize(cellsAt + 4);
    CGLevelObject* fresh = ReadRecord(noCells);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<CGGameTripleRectRotateLevelObject*>(fresh)->GetCellCount(), 25);
    fresh->CleanUp();
    fresh->Release();
}

} // namespace
