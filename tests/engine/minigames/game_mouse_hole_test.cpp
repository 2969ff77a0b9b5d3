// The mouse-hole maze: luring the mouse into its hole, the eaten cheese, the search's limits and
// neighbour order, walking home, walls, editing mode, speeds without steps, saved levels and
// damaged records.
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/minigames/logic/game_mouse_hole_level_object.h"
#include "tests/engine/minigames/logic_game_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/state_probe.h"
#include <cmath>

// The maze, laid out by hand.
template <>
struct DI20::TStateProbe<DI20::CGGameMouseHoleLevelObject> {
    using Game = CGGameMouseHoleLevelObject;
    static CGString& WrongSoundName(Game& g) { return g.m_strWrongSndFilename; }
    static CGString& EatenSoundName(Game& g) { return g.m_strCheeseEatenSndFilename; }
    static TRefPtr<CGExpSimpleGeometryR>& CheeseGeometry(Game& g) { return g.m_pCheeseGeometry; }
    static int32_t& Rows(Game& g) { return g.m_nRows; }
    static int32_t& Columns(Game& g) { return g.m_nCols; }
    static int32_t& StartCheeseRow(Game& g) { return g.m_nStartCheeseRow; }
    static int32_t& StartCheeseColumn(Game& g) { return g.m_nStartCheeseCol; }
    static TRefPtr<CGSpriteAnimation>& RunAnimation(Game& g) { return g.m_pMouseRunAnim; }
    static float& MouseSpeed(Game& g) { return g.m_fMouseSpeed; }
    static float& StandDelay(Game& g) { return g.m_fMouseStandDelay; }
    static int32_t& StartMouseRow(Game& g) { return g.m_nStartMouseRow; }
    static int32_t& StartMouseColumn(Game& g) { return g.m_nStartMouseCol; }
    static int32_t& FinishRow(Game& g) { return g.m_nFinishRow; }
    static int32_t& FinishColumn(Game& g) { return g.m_nFinishCol; }
    static int32_t& Norm(Game& g) { return g.m_nNorm; }
    static TRefPtr<CGEventArray>& LoseEvents(Game& g) { return g.m_pOnLoseEvents; }
    static bool& EditingMode(Game& g) { return g.m_blEditingMode; }
};

using namespace minigametest;

namespace {

using Probe = TStateProbe<CGGameMouseHoleLevelObject>;

class MouseHole : public CLogicGameTest {
protected:
    // 5 x 5 cells of 30 units centred on (200, 200): corridors along row 0, column 4 and row 4.
    // The mouse starts at (0, 0), the hole is (0, 2), the cheese starts at (4, 4); norm 3, speed
    // 2 cells per second, 0.5 s standing. Lose events go to "lose".
    CGGameMouseHoleLevelObject* MakeGame(bool corridors = true) {
        auto* g = Place<CGGameMouseHoleLevelObject>(57, u"mouse");
        g->m_vPos = CGVec3{200.0f, 200.0f, 0.0f};
        Probe::Rows(*g) = Probe::Columns(*g) = 5;
        g->ResizeGrid();
        for (int32_t i = 0; i < 5; ++i) {
            g->SetCellOpen(0, i, true);
            g->SetCellOpen(i, 4, corridors);
            g->SetCellOpen(4, i, corridors);
        }
        Probe::StartCheeseRow(*g) = Probe::StartCheeseColumn(*g) = 4;
        Probe::FinishRow(*g) = 0;
        Probe::FinishColumn(*g) = 2;
        Probe::Norm(*g) = 3;
        Probe::MouseSpeed(*g) = 2.0f;
        Probe::StandDelay(*g) = 0.5f;
        Probe::WrongSoundName(*g).Assign(SoundFile("wrong.wav").c_str());
        Probe::EatenSoundName(*g).Assign(SoundFile("eaten.wav").c_str());
        g->LoadSounds();
        Probe::LoseEvents(*g)->Append(EventFor(u"lose").Get());
        if (!Borrow(cur->FindChild(u"lose"))) AddRec(*cur, u"lose");
        StartLevel();
        return g;
    }
    void Send(std::initializer_list<const char16_t*> commands) {
        for (const char16_t* c : commands)
            EXPECT_TRUE(SendCmdString(u"mouse", c));
    }
    // Ticks of 0.25 s until the condition holds (at most n).
    template <class F>
    void TickUntil(F done, int n = 40) {
        for (int i = 0; i < n && !done(); ++i)
            Tick(0.25f);
    }
    static std::pair<int32_t, int32_t> MouseAt(CGGameMouseHoleLevelObject* g) {
        return {g->GetMouseRow(), g->GetMouseCol()};
    }
    static std::pair<int32_t, int32_t> CheeseAt(CGGameMouseHoleLevelObject* g) {
        return {g->GetCheeseRow(), g->GetCheeseCol()};
    }
    static int32_t Cell(int32_t row, int32_t column) { return row * 5 + column; }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

} // namespace

TEST_F(MouseHole, TheCheeseLuresTheMouseIntoItsHole) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    Send({u"up", u"up", u"up", u"up"});
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 4));
    TickUntil([&] { return false; }, 4); // four steps away: the mouse stays
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    EXPECT_EQ(g->GetAction(), CGGameMouseHoleLevelObject::Action_Stand);
    Send({u"left"}); // three steps away
    TickUntil([&] { return g->GetAction() == CGGameMouseHoleLevelObject::Action_Chase; });
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 1));
    EXPECT_EQ(g->GetDirection(), 2);
    TickUntil([&] { return g->IsWon(); });
    EXPECT_TRUE(g->IsWon());
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 2));
    EXPECT_TRUE(TakeJournal().empty());
    // Won: moves do nothing until "reset".
    Send({u"down"});
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 3));
    Send({u"reset"});
    EXPECT_EQ(CheeseAt(g), std::make_pair(4, 4));
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    EXPECT_FALSE(g->IsWon());
    EXPECT_TRUE(Done(g)); // the flags stay
}

TEST_F(MouseHole, TheCheeseMovedOntoTheMouseIsEatenOnce) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    Probe::StartCheeseRow(*g) = 0;
    Probe::StartCheeseColumn(*g) = 1;
    g->Start();
    Send({u"left"});
    EXPECT_TRUE(g->IsCheeseGone());
    EXPECT_TRUE(Playing(g->PeekEatenSound()));
    EXPECT_EQ(TakeJournal(), (Journal{u"lose:4"}));
    for (const char16_t* c : {u"right", u"left", u"down"}) {
        Send({c});
        Tick(1.0f);
    }
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 0));
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(g->IsWon());
    Send({u"reset"});
    EXPECT_FALSE(g->IsCheeseGone());
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 1));
}

TEST_F(MouseHole, TheSearchKeepsToItsLimitAndTheCorridors) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    const struct {
        int32_t from, to, limit, steps;
    } cases[] = {
        {Cell(0, 3), Cell(0, 0), 3, 3},   // exactly the norm
        {Cell(0, 4), Cell(0, 0), 3, -1},  // one more
        {Cell(0, 3), Cell(0, 0), 0, -1},  // a limit of 0 finds nothing
        {Cell(0, 4), Cell(0, 0), -1, 4},  // no limit
        {Cell(4, 0), Cell(0, 0), 12, 12}, // four in a line, twelve around the walls
        {Cell(4, 0), Cell(0, 0), 11, -1}, {Cell(2, 2), Cell(0, 0), -1, -1}, // from a wall
    };
    for (const auto& c : cases)
        EXPECT_EQ(g->FindPath(c.from, c.to, c.limit, nullptr), c.steps)
            << c.from << "->" << c.to << "/" << c.limit;
    TValueArray<int32_t> path;
    EXPECT_EQ(g->FindPath(Cell(0, 0), Cell(0, 3), -1, &path), 3);
    ASSERT_EQ(path.GetCount(), 3u);
    EXPECT_EQ(path.GetAt(0), Cell(0, 2));
    EXPECT_EQ(path.GetAt(2), Cell(0, 0));
}

TEST_F(MouseHole, AmongEquallyShortStepsTheMousePrefersUpDownLeftRight) {
    const struct {
        int32_t cheeseRow, cheeseCol;
        std::pair<int32_t, int32_t> step;
        int32_t direction;
    } cases[] = {
        {0, 0, {0, 1}, 1}, // up before left
        {2, 2, {2, 1}, 3}, // down before right
        {2, 0, {2, 1}, 3}, // down before left
        {0, 2, {0, 1}, 1}, // up before right
    };
    for (const auto& c : cases) {
        CGGameMouseHoleLevelObject* g = MakeGame(false);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t k = 0; k < 3; ++k)
                g->SetCellOpen(r, k, true);
        Probe::StartMouseRow(*g) = Probe::StartMouseColumn(*g) = 1;
        Probe::StartCheeseRow(*g) = c.cheeseRow;
        Probe::StartCheeseColumn(*g) = c.cheeseCol;
        g->Start();
        ASSERT_TRUE(g->StepTowardCheese());
        EXPECT_EQ(MouseAt(g), c.step);
        EXPECT_EQ(g->GetDirection(), c.direction);
        cur->RemoveChild(g);
    }
}

TEST_F(MouseHole, WallsHomeWalksAndSteppingOntoTheCheese) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    Send({u"up", u"up", u"up", u"up", u"left", u"down"}); // (1, 3) is a wall
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 3));
    EXPECT_TRUE(Playing(g->PeekWrongSound()));
    Send({u"up"}); // the grid's edge: nothing
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 3));
    // The cheese out of reach again: the mouse walks home and stands.
    TickUntil([&] { return MouseAt(g) == std::make_pair(0, 1); });
    Send({u"right", u"down"});
    TickUntil([&] { return g->GetAction() == CGGameMouseHoleLevelObject::Action_Home; });
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    TickUntil([&] { return g->GetAction() == CGGameMouseHoleLevelObject::Action_Stand; });
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    // With the norm 0 the mouse never chases, even with the cheese beside it.
    Probe::Norm(*g) = 0;
    Send({u"up", u"left", u"left", u"left"});
    TickUntil([&] { return false; }, 12);
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 0));
    EXPECT_FALSE(g->IsCheeseGone());
    // A move while the mouse steps onto the cheese's cell is ignored, and the step eats it.
    Probe::Norm(*g) = 3;
    Probe::FinishRow(*g) = 4;
    Send({u"right"}); // cheese (0, 2)
    TickUntil([&] { return MouseAt(g) == std::make_pair(0, 2); });
    Send({u"right"});
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 2));
    TickUntil([&] { return g->IsCheeseGone(); });
    EXPECT_EQ(TakeJournal(), (Journal{u"lose:4"}));
}

TEST_F(MouseHole, ACheeseOnTheHoleWinsRatherThanLoses) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    Probe::StartCheeseRow(*g) = 0;
    Probe::StartCheeseColumn(*g) = 2;
    g->Start();
    TickUntil([&] { return g->IsWon(); });
    EXPECT_TRUE(g->IsWon());
    EXPECT_TRUE(g->IsCheeseGone());
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(Playing(g->PeekEatenSound()));
}

TEST_F(MouseHole, SpeedsWithoutStepsKeepTheMouseStill) {
    for (float speed : {0.0f, -2.0f}) {
        CGGameMouseHoleLevelObject* g = MakeGame();
        Probe::MouseSpeed(*g) = speed;
        Send({u"up", u"up", u"up", u"up", u"left", u"left"});
        TickUntil([&] { return false; }, 10);
        EXPECT_EQ(MouseAt(g), std::make_pair(0, 0)) << speed;
        EXPECT_EQ(g->GetAction(), CGGameMouseHoleLevelObject::Action_Stand);
        EXPECT_TRUE(std::isfinite(g->GetTimer()));
        EXPECT_TRUE(g->Render(Renderer()));
        cur->RemoveChild(g);
    }
}

TEST_F(MouseHole, EditingModeClicksAndTheSkip) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    // Outside editing mode a click is not taken.
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseLBtnDown(200.0f, 200.0f, 0));
    Probe::EditingMode(*g) = true;
    EXPECT_TRUE(g->IsInputConsumed());
    EXPECT_TRUE(g->OnMouseLBtnDown(200.0f, 200.0f, 0)); // the centre cell (2, 2)
    EXPECT_TRUE(g->IsCellOpen(Cell(2, 2)));
    g->OnMouseLBtnDown(200.0f, 200.0f, 0);
    EXPECT_FALSE(g->IsCellOpen(Cell(2, 2)));
    EXPECT_EQ(g->CellAt(126.0f, 126.0f), Cell(0, 0));
    EXPECT_TRUE(g->Render(Renderer()));
    Probe::EditingMode(*g) = false;
    // The rows and columns rebuild the grid as walls; 0 or less is ignored.
    EXPECT_TRUE(SetInt(*g, u"m_nRows", 0));
    EXPECT_EQ(g->GetCellCount(), 25);
    // The skip puts both on the hole.
    EXPECT_TRUE(SendCmdString(u"mouse", u"skip_btn"));
    EXPECT_TRUE(g->IsWon());
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(MouseAt(g), std::make_pair(0, 2));
    EXPECT_EQ(CheeseAt(g), std::make_pair(0, 2));
    EXPECT_TRUE(SetInt(*g, u"m_nRows", 3));
    EXPECT_EQ(g->GetCellCount(), 15);
    EXPECT_FALSE(g->IsCellOpen(Cell(0, 0)));
}

TEST_F(MouseHole, TheBoardHitsWithinItsEdgesAtThePositionsDepth) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    g->m_vPos.z = 3.0f;
    // 5 x 5 cells of 30 units about (200, 200): the board spans 125 to 275 both ways.
    struct SCase {
        float x, y;
        bool hit;
    };
    for (const SCase& c :
         {SCase{200.0f, 200.0f, true}, SCase{125.0f, 125.0f, true}, SCase{275.0f, 275.0f, true},
          SCase{124.9f, 200.0f, false}, SCase{200.0f, 275.1f, false}}) {
        float depth = -1.0f;
        EXPECT_EQ(g->HitTest(c.x, c.y, &depth), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(depth, c.hit ? 3.0f : -1.0f) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(g->HitTest(200.0f, 200.0f, nullptr));
}

TEST_F(MouseHole, ASavedLevelActsAtItsFirstUpdateAndDamagedRecordsAreRefused) {
    CGGameMouseHoleLevelObject* g = MakeGame();
    Probe::CheeseGeometry(*g) =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 10.0f, u"cheese"));
    auto* animation = new CGSpriteAnimation;
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = 0.1f;
    animation->m_arrFrames.AppendRef(frame);
    frame->Release();
    Probe::RunAnimation(*g) = TRefPtr<CGSpriteAnimation>::Adopt(animation);
    Send({u"up", u"up", u"up", u"up", u"left"});
    TickUntil([&] { return g->GetAction() == CGGameMouseHoleLevelObject::Action_Chase; });
    ASSERT_EQ(MouseAt(g), std::make_pair(0, 1));
    auto* back = SaveAndReload<CGGameMouseHoleLevelObject>(u"mouse");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAction(), CGGameMouseHoleLevelObject::Action_Chase);
    EXPECT_EQ(MouseAt(back), std::make_pair(0, 1));
    EXPECT_EQ(CheeseAt(back), std::make_pair(0, 3));
    EXPECT_TRUE(back->IsCellOpen(Cell(2, 4)));
    EXPECT_FALSE(back->IsCellOpen(Cell(2, 2)));
    EXPECT_NE(Probe::RunAnimation(*back), nullptr);
    EXPECT_EQ(back->GetTimer(), 0.0f);
    back->OnTimeUpdate(1000, 0.01f); // the step is over at once
    EXPECT_EQ(MouseAt(back), std::make_pair(0, 2));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameMouseHoleLevelObject::Load");
    // A bare game without cells, and with one: the first byte that differs is the cell count.
    auto* bare = Place<CGGameMouseHoleLevelObject>(57, u"bare");
    const Bytes empty = Record(*bare);
    Probe::Rows(*bare) = Probe::Columns(*bare) = 1;
    bare->ResizeGrid();
    Probe::Rows(*bare) = Probe::Columns(*bare) = 10;
    const Bytes one = Record(*bare);
    size_t countAt = 0;
    while (countAt < empty.size() && empty[countAt] == one[countAt])
        ++countAt;
    ASSERT_EQ(one[countAt], 1);
    ExpectHostileCountsRefused(empty, countAt);
    ExpectHostileCountsRefused(one, countAt);
    // A cheese geometry of another class word fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(Probe::CheeseGeometry(*g)), 7);
}
