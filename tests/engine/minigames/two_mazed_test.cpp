// Two mazes: mirrored moves of two heroes through a walled maze by arrow buttons, glides between
// cells, hero selection and hover, the glide step, saved levels that resume mid-maze, and damaged
// records.
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/grid_buttons/game_two_mazed_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

using namespace minigametest;
using TM = CGGameTwoMazedLevelObject;

namespace {

constexpr float kX = 300.0f;
constexpr float kY = 300.0f;
// The arrows stand 30 units from the hero's centre, in the neighbouring cell.
constexpr float kReach = 30.0f;

// 5 x 5, 50-unit cells: "#" wall, "1" / "2" starts, "E" exit.
const std::vector<std::string> kMaze = {
    "#####", "#...#", "#.E##", "#1.2#", "#####",
};

class TwoMazed : public CMiniGameTest {
protected:
    TM* MakeGame(const std::vector<std::string>& maze = kMaze, const char16_t* id = u"mazed") {
        auto* g = Place<TM>(10025, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        g->m_vTileSize = CGVec2{25.0f, 25.0f};
        g->m_nRows = static_cast<int32_t>(maze.size());
        g->m_nCols = static_cast<int32_t>(maze[0].size());
        g->ResetCells();
        for (int32_t r = 0; r < g->m_nRows; ++r)
            for (int32_t c = 0; c < g->m_nCols; ++c) {
                const char k = maze[r][c];
                g->CellAt(r, c)->nKind = k == '#' ? 1 : k == '1' ? 2 : k == '2' ? 3 : k == 'E' ? 4 : 0;
            }
        const CGVec2 offsets[TM::Button_Count] = {{-kReach, 0}, {kReach, 0}, {0, -kReach}, {0, kReach}};
        for (int32_t b = 0; b < TM::Button_Count; ++b) {
            CGExpSimpleGeometryR* arrow =
                turningtest::Square(Renderer(), 6.0f, u"arrow", offsets[b].x, offsets[b].y);
            g->PeekButton(b)->SetGeometry(CGButton::State_Normal, arrow);
            arrow->Release();
        }
        g->m_pGeomHero1Normal =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 10.0f, u"hero1"));
        g->m_pGeomHero2Normal =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 10.0f, u"hero2"));
        g->m_strSndMoveFilename.Assign(SoundFile("step.wav").c_str());
        g->LoadSounds();
        g->PrecacheResources(Renderer(), Sound());
        StartLevel();
        return g;
    }
    // The level point of the active hero's arrow.
    static CGVec2 ArrowAt(TM& g, int32_t button) {
        const TM::SHero& hero = g.PeekHero(g.PeekHero(1).blActive ? 1 : 2);
        const CGVec2 c = g.CellCentre(hero.nRow, hero.nCol);
        const CGVec2 offsets[TM::Button_Count] = {{-kReach, 0}, {kReach, 0}, {0, -kReach}, {0, kReach}};
        return CGVec2{kX + c.x + offsets[button].x, kY + c.y + offsets[button].y};
    }
    void Press(TM& g, int32_t button) {
        const CGVec2 at = ArrowAt(g, button);
        Click(at.x, at.y);
    }
    // Ticks until both heroes rest (at most limit ticks), then once more to note the rest; the
    // ticks taken to arrive.
    int32_t GlideOut(TM& g, int32_t limit = 200) {
        int32_t n = 0;
        for (; n < limit && !Resting(g); ++n)
            Tick(0.02f);
        Tick(0.02f);
        return n;
    }
    static bool Resting(TM& g) {
        for (int32_t id : {1, 2}) {
            const TM::SHero& h = g.PeekHero(id);
            const CGVec2 c = g.CellCentre(h.nRow, h.nCol);
            if (h.vDrawn.x != c.x || h.vDrawn.y != c.y) return false;
        }
        return true;
    }
    static std::pair<int32_t, int32_t> Cell(TM& g, int32_t id) {
        return {g.PeekHero(id).nRow, g.PeekHero(id).nCol};
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

using RC = std::pair<int32_t, int32_t>;

} // namespace

TEST_F(TwoMazed, MirroredMovesBringBothHeroesOntoTheExit) {
    TM* g = MakeGame();
    EXPECT_EQ(Cell(*g, 1), RC(3, 1));
    EXPECT_EQ(Cell(*g, 2), RC(3, 3));
    Press(*g, TM::Button_Right); // hero 1 right, hero 2 left
    EXPECT_EQ(Cell(*g, 1), RC(3, 2));
    EXPECT_EQ(Cell(*g, 2), RC(3, 2));
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    Tick(0.02f);
    EXPECT_FALSE(g->IsAtRest());
    EXPECT_GT(GlideOut(*g), 0);
    EXPECT_TRUE(g->IsAtRest());
    EXPECT_FALSE(Done(g));
    Press(*g, TM::Button_Up);
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
    EXPECT_EQ(Cell(*g, 2), RC(2, 2));
    EXPECT_FALSE(Done(g)); // not before the glide ends
    GlideOut(*g);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_FALSE(g->PeekHero(1).blActive);
    Press(*g, TM::Button_Down); // solved: no more moves
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
}

TEST_F(TwoMazed, AWallStopsOnlyTheBlockedHeroAndClicksSelectHeroes) {
    TM* g = MakeGame();
    Press(*g, TM::Button_Up); // hero 2 is under a wall
    EXPECT_EQ(Cell(*g, 1), RC(2, 1));
    EXPECT_EQ(Cell(*g, 2), RC(3, 3));
    GlideOut(*g);
    // A click on hero 2's cell selects it.
    const CGVec2 two = g->CellCentre(3, 3);
    Click(kX + two.x, kY + two.y);
    EXPECT_TRUE(g->PeekHero(2).blActive);
    EXPECT_FALSE(g->PeekHero(1).blActive);
    EXPECT_EQ(g->PeekButton(TM::Button_Left)->m_vPos.x, two.x);
    // Hero 2 left: hero 1 goes right mirror-wise.
    Press(*g, TM::Button_Left);
    EXPECT_EQ(Cell(*g, 2), RC(3, 2));
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
    GlideOut(*g);
    // Hero 1's right arrow... hero 2 is active; its up arrow lies over hero 1's cell: the click
    // selects hero 1 and moves nobody.
    Press(*g, TM::Button_Up);
    EXPECT_TRUE(g->PeekHero(1).blActive);
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
    EXPECT_EQ(Cell(*g, 2), RC(3, 2));
    // Hover on a hero's cell survives leaving the object.
    const CGVec2 one = g->CellCentre(2, 2);
    Move(kX + one.x, kY + one.y);
    EXPECT_TRUE(g->PeekHero(1).blHover);
    g->OnMouseLeave(0, 0, 0);
    EXPECT_TRUE(g->PeekHero(1).blHover);
    Move(kX + 1000.0f, kY);
    EXPECT_TRUE(g->PeekHero(1).blHover);
}

TEST_F(TwoMazed, TheGlideStepDividesTheTileAndAlwaysEndsOnTheCentre) {
    struct Case {
        float tile, speed;
        float step;
    };
    for (const Case& c : {Case{50.0f, 6.0f, 5.0f}, Case{25.0f, 0.5f, 1.0f}, Case{25.5f, 7.0f, 5.0f},
                          Case{25.0f, 25.0f, 25.0f}, Case{30.0f, 7.0f, 6.0f}}) {
        SCOPED_TRACE(c.tile);
        SCOPED_TRACE(c.speed);
        TM* g = MakeGame(kMaze, u"glide");
        g->m_vTileSize = CGVec2{c.tile, c.tile};
        g->Init();
        g->m_fSpeed = c.speed;
        Press(*g, TM::Button_Right);
        EXPECT_EQ(Cell(*g, 1), RC(3, 2));
        EXPECT_LT(GlideOut(*g, 500), 500);
        EXPECT_FLOAT_EQ(g->m_fSpeed, c.step);
        const Bytes record = Record(*g);
        float stored = 0.0f;
        TM* copy = static_cast<TM*>(ReadRecord(record));
        ASSERT_NE(copy, nullptr);
        stored = copy->m_fSpeed;
        copy->CleanUp();
        copy->Release();
        EXPECT_FLOAT_EQ(stored, c.step);
        g->CleanUp();
        cur->RemoveChild(g);
    }
}

TEST_F(TwoMazed, EditClicksAndCommands) {
    TM* g = MakeGame();
    g->m_blEditMode = true;
    const CGVec2 at = g->CellCentre(1, 1);
    std::vector<int32_t> kinds;
    for (int i = 0; i < 8; ++i) {
        Click(kX + at.x, kY + at.y);
        kinds.push_back(g->CellAt(1, 1)->nKind);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 1}));
    g->m_blEditMode = false;
    g->CellAt(1, 1)->nKind = 0;

    Press(*g, TM::Button_Right);
    EXPECT_TRUE(SendCmdString(u"mazed", u"Btn_Reset"));
    EXPECT_EQ(Cell(*g, 1), RC(3, 1));
    EXPECT_TRUE(SendCmdString(u"mazed", nullptr)); // a text-less command skips
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
    EXPECT_EQ(Cell(*g, 2), RC(2, 2));
    EXPECT_TRUE(SendCmdString(u"mazed", u"reset"));
    EXPECT_EQ(Cell(*g, 1), RC(2, 2)); // ignored when solved
    CEditParamValue any;
    EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(Cell(*g, 1), RC(3, 1));
    EXPECT_TRUE(SendCmd(u"mazed", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    // A new size walls the border and keeps the heroes.
    testsupport::SIntValue seven(7);
    ASSERT_TRUE(g->SetParam(u"m_nCols", seven));
    EXPECT_EQ(g->GetCellCount(), 35);
    EXPECT_EQ(g->CellAt(0, 3)->nKind, 1);
    EXPECT_EQ(g->CellAt(2, 3)->nKind, 0);
    EXPECT_EQ(Cell(*g, 1), RC(2, 2));
}

TEST_F(TwoMazed, ASavedLevelResumesMidMazeAndFinishes) {
    TM* g = MakeGame();
    Press(*g, TM::Button_Right);
    Tick(0.02f); // mid-glide
    auto* back = SaveAndReload<TM>(u"mazed");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Cell(*back, 1), RC(3, 2));
    EXPECT_EQ(Cell(*back, 2), RC(3, 2));
    EXPECT_EQ(back->PeekHero(1).vDrawn.x, g->PeekHero(1).vDrawn.x);
    for (int i = 0; i < 40; ++i)
        m_back->OnTimeUpdate(0.02f);
    const CGVec2 up = ArrowAt(*back, TM::Button_Up);
    back->OnMouseLBtnDown(up.x, up.y, 1);
    back->OnMouseLBtnUp(up.x, up.y, 0);
    EXPECT_EQ(Cell(*back, 1), RC(2, 2));
    for (int i = 0; i < 40; ++i)
        m_back->OnTimeUpdate(0.02f);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(TwoMazed, AGameSavedWithHeroTwoActiveReopensWithTheArrowsAroundHeroTwo) {
    TM* g = MakeGame();
    Press(*g, TM::Button_Up); // hero 1 to (2, 1); hero 2 stays under its wall
    GlideOut(*g);
    const CGVec2 two = g->CellCentre(3, 3);
    Click(kX + two.x, kY + two.y);
    ASSERT_TRUE(g->PeekHero(2).blActive);
    auto* back = SaveAndReload<TM>(u"mazed");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->PeekHero(2).blActive);
    for (int32_t b = 0; b < TM::Button_Count; ++b) {
        EXPECT_EQ(back->PeekButton(b)->m_vPos.x, two.x) << b;
        EXPECT_EQ(back->PeekButton(b)->m_vPos.y, two.y) << b;
    }
    // Hero 2's left arrow moves hero 2 left and hero 1 right.
    const CGVec2 left = ArrowAt(*back, TM::Button_Left);
    back->OnMouseLBtnDown(left.x, left.y, 1);
    back->OnMouseLBtnUp(left.x, left.y, 0);
    EXPECT_EQ(Cell(*back, 2), RC(3, 2));
    EXPECT_EQ(Cell(*back, 1), RC(2, 2));
}

TEST_F(TwoMazed, DamagedRecordsAreRefused) {
    TM* g = MakeGame();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameTwoMazedLevelObject::Load");
    ExpectHostileCountsRefused(record, record.size() - 64 - 25 * 8 - 4);
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomHero2Normal), 3);
    // Heroes whose cells lie outside the maze read, and neither move nor index any cell.
    Bytes far = Patched(record, record.size() - 64 + 4, 1000);
    TM* odd = static_cast<TM*>(ReadRecord(far));
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->MoveHeroLeft(1));
    EXPECT_FALSE(odd->MoveHeroUp(1));
    odd->CleanUp();
    odd->Release();
}
