// Constellation, played through the level: a sky of 512 x 512 centred on (300, 300); five example
// stars (the corners of a 200-unit square about the centre and the centre itself) joined by four
// lines 0-1, 1-2, 2-3, 3-4; two fixed decoys at (-200, 0) and (200, 0); no random decoys, three
// background stars; the example shows for one second. Stars are 20-unit squares; the lines, the
// marker and both waves have textures.
#include "engine/minigames/physics_misc/game_consellation_level_object.h"
#include "tests/engine/minigames/draw_checks.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"
#include "tests/fixtures/support/state_probe.h"

#include <cmath>
#include <cstring>
#include <vector>

// The sky and its example, drawn by hand.
template <>
struct DI20::TStateProbe<DI20::CGGameConsellationLevelObject> {
    using Game = CGGameConsellationLevelObject;
    static std::vector<Game::ConsellationStar>& ExampleStars(Game& g) { return g.m_arrExampleStars; }
    static std::vector<Game::ConsellationStar>& PlayStars(Game& g) { return g.m_arrPlayStars; }
    static std::vector<Game::ConsellationStar>& BackgroundStars(Game& g) { return g.m_arrBackgroundStars; }
    static std::vector<Game::ConsellationStar>& NonRandomStars(Game& g) { return g.m_arrNonRandomStars; }
    static std::vector<Game::ConsellationEdge>& ExampleEdges(Game& g) { return g.m_arrExampleEdges; }
    static std::vector<Game::ConsellationEdge>& PlayerEdges(Game& g) { return g.m_arrPlayerEdges; }
    static bool& EditMode(Game& g) { return g.m_blEditMode; }
    static bool& EdgeMode(Game& g) { return g.m_blEdgeMode; }
    static float& ExampleDelay(Game& g) { return g.m_fExampleDelay; }
    static int32_t& FictiveStarCount(Game& g) { return g.m_nFictivStarCount; }
    static int32_t& BackgroundStarCount(Game& g) { return g.m_nSlaveStarCount; }
    static TRefPtr<Game::CStarType>& MainStarType(Game& g) { return g.m_pMainStarExample; }
    static TRefPtr<Game::CStarType>& BackgroundStarType(Game& g) { return g.m_pSlaveStarExample; }
    static CGString& EdgeTextureName(Game& g) { return g.m_strTexEdgeFilename; }
    static CGString& MarkerTextureName(Game& g) { return g.m_strTexMarkerFilename; }
};

namespace {

using namespace minigametest;
using Game = CGGameConsellationLevelObject;
using Probe = TStateProbe<Game>;
using Star = Game::ConsellationStar;
using Edge = Game::ConsellationEdge;

constexpr float kStars[5][2] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}, {0, 0}};
// The record keeps no ID: a game read back has the default one, which the tests give it too.
constexpr const char16_t* kId = u"mg_consellation_";
constexpr int32_t kLines[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};

class Consellation : public CMiniGameTest {
protected:
    Game* MakeGame(bool lines = true, const char16_t* id = kId) {
        auto* g = Place<Game>(10030, id, 300.0f, 300.0f);
        for (const auto& s : kStars)
            Probe::ExampleStars(*g).push_back(Star{s[0], s[1], 0});
        if (lines)
            for (const auto& l : kLines)
                Probe::ExampleEdges(*g).push_back(Edge{l[0], l[1]});
        Probe::NonRandomStars(*g).push_back(Star{-200.0f, 0.0f, 0});
        Probe::NonRandomStars(*g).push_back(Star{200.0f, 0.0f, 0});
        Probe::FictiveStarCount(*g) = 0;
        Probe::BackgroundStarCount(*g) = 3;
        Probe::ExampleDelay(*g) = 1.0f;
        renderfix::QuadGeometrySpec spec;
        spec.simpleMaterial = true;
        spec.build = true;
        CGExpSimpleGeometryR* star = renderfix::MakeQuadGeometry(Renderer(), spec);
        for (Game::CStarType* type : {Probe::MainStarType(*g), Probe::BackgroundStarType(*g)}) {
            type->m_pGeomNorm.Reset(star);
            type->m_strTexWaveFilename.Assign(Picture("wave.png", 8, 8).c_str());
            type->SetServices(Renderer(), Sound());
        }
        ReleaseRef(star);
        Probe::EdgeTextureName(*g).Assign(Picture("edge.png", 8, 8).c_str());
        Probe::MarkerTextureName(*g).Assign(Picture("marker.png", 8, 8).c_str());
        g->PrecacheResources(Renderer(), Sound());
        return g;
    }
    // Starts the level and lets the example show out.
    Game* Playing(bool lines = true, const char16_t* id = kId) {
        Game* g = MakeGame(lines, id);
        StartLevel();
        level->OnTimeUpdate(1.0f);
        EXPECT_EQ(g->GetPhase(), Game::PHASE_PLAYING);
        return g;
    }
    // The level point of a play star (or of a board point).
    static CGVec2 At(Game* g, int32_t star) {
        const Star& s = Probe::PlayStars(*g)[static_cast<size_t>(star)];
        return g->ToLevel(CGVec2{s.x, s.y});
    }
    void MoveTo(const CGVec2& p) { Move(p.x, p.y); }
    // Press on one star, drag to another, release.
    void Drag(Game* g, int32_t from, int32_t to) {
        const CGVec2 a = At(g, from), b = At(g, to);
        Move(a.x, a.y);
        level->OnMouseLBtnDown(CGVec2(a.x, a.y), 0);
        Move(b.x, b.y);
        level->OnMouseLBtnUp(CGVec2(b.x, b.y), 0);
    }
    void ClickStar(Game* g, int32_t star) {
        const CGVec2 p = At(g, star);
        Click(p.x, p.y);
    }
    static bool Done(Game* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

TEST_F(Consellation, TheExampleShowsThenLinesDrawnByThePlayerSolveIt) {
    Game* g = MakeGame();
    StartLevel();
    EXPECT_EQ(g->GetPhase(), Game::PHASE_SHOWING);
    ASSERT_EQ(Probe::PlayStars(*g).size(), 7u);
    EXPECT_EQ(Probe::BackgroundStars(*g).size(), 3u);
    // While showing, a press finds no star and only clears the selection; no line is drawn.
    const CGVec2 first = g->ToLevel(CGVec2{-100.0f, -100.0f});
    Click(first.x, first.y);
    EXPECT_EQ(g->GetSelected(), -1);
    EXPECT_TRUE(Probe::PlayerEdges(*g).empty());
    level->OnTimeUpdate(0.5f);
    EXPECT_EQ(g->GetPhase(), Game::PHASE_SHOWING);
    level->OnTimeUpdate(0.5f);
    EXPECT_EQ(g->GetPhase(), Game::PHASE_PLAYING);
    EXPECT_FLOAT_EQ(g->GetClock(), 0.0f);

    // The field turns by the clock / 100 radians: after 2 s star 1 stands turned by 0.02.
    level->OnTimeUpdate(2.0f);
    const CGVec2 turned = At(g, 1);
    EXPECT_NEAR(turned.x, 300.0f + 100.0f * std::cos(0.02f) + 100.0f * std::sin(0.02f), 1e-3f);
    EXPECT_NEAR(turned.y, 300.0f + 100.0f * std::sin(0.02f) - 100.0f * std::cos(0.02f), 1e-3f);

    // Press on star 0, release on star 1: a line. Two clicks join 1 and 2.
    Drag(g, 0, 1);
    ASSERT_EQ(Probe::PlayerEdges(*g).size(), 1u);
    ClickStar(g, 1);
    EXPECT_EQ(g->GetSelected(), 1);
    ClickStar(g, 2);
    EXPECT_EQ(g->GetSelected(), -1);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 2u);
    // The same lines again, either way round, add nothing.
    Drag(g, 2, 1);
    Drag(g, 0, 1);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 2u);
    EXPECT_EQ(g->GetSelected(), -1);
    // Pressing the selected star again deselects it.
    ClickStar(g, 3);
    ClickStar(g, 3);
    EXPECT_EQ(g->GetSelected(), -1);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 2u);
    // A line to a decoy is allowed and does not solve.
    Drag(g, 3, 5);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 3u);
    // A press on the middle of line 0-1 removes it; near star 0 on the same line it selects the star.
    const CGVec2 middle = g->ToLevel(CGVec2{0.0f, -100.0f});
    Move(middle.x, middle.y);
    EXPECT_EQ(g->GetHoveredStar(), -1);
    EXPECT_EQ(g->GetHoveredEdge(), 0);
    level->OnMouseLBtnDown(CGVec2(middle.x, middle.y), 0);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 2u);
    const CGVec2 nearStar = g->ToLevel(CGVec2{-80.0f, -100.0f});
    Drag(g, 1, 0);
    Move(nearStar.x, nearStar.y);
    level->OnMouseLBtnDown(CGVec2(nearStar.x, nearStar.y), 0);
    EXPECT_EQ(g->GetSelected(), 0);
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), 3u);
    level->OnMouseLBtnDown(CGVec2(nearStar.x, nearStar.y), 0);
    EXPECT_FALSE(Done(g));

    Drag(g, 2, 3);
    EXPECT_FALSE(Done(g));
    Drag(g, 4, 3);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    // Solved: the input answers false and changes nothing.
    const size_t lines = Probe::PlayerEdges(*g).size();
    EXPECT_FALSE(g->OnMouseOver(first.x, first.y, 0));
    EXPECT_FALSE(g->OnMouseLBtnDown(first.x, first.y, 0));
    EXPECT_FALSE(g->OnMouseLBtnUp(first.x, first.y, 0));
    EXPECT_EQ(Probe::PlayerEdges(*g).size(), lines);
    // "reset" starts the board again.
    EXPECT_TRUE(SendCmdString(kId, u"RESET"));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->GetPhase(), Game::PHASE_SHOWING);
}

TEST_F(Consellation, DrawingLeavesTheSavedGameHoverAndSelectionAsTheyAre) {
    enum EState {
        Showing,
        StarSelectedAnotherHovered,
        LineHovered
    };
    for (const EState state : {Showing, StarSelectedAnotherHovered, LineHovered}) {
        SCOPED_TRACE(state);
        Game* g = state == Showing ? MakeGame() : Playing();
        if (state == Showing) {
            StartLevel();
        } else if (state == StarSelectedAnotherHovered) {
            ClickStar(g, 1);
            MoveTo(At(g, 2));
            ASSERT_EQ(g->GetSelected(), 1);
            ASSERT_EQ(g->GetHoveredStar(), 2);
        } else {
            Drag(g, 0, 1);
            MoveTo(g->ToLevel(CGVec2{0.0f, -100.0f}));
            ASSERT_EQ(g->GetHoveredEdge(), 0);
        }
        const int32_t selected = g->GetSelected(), star = g->GetHoveredStar(), line = g->GetHoveredEdge();
        ExpectDrawingKeepsTheRecord([&] { return Record(*g); }, [&] { Draw(); });
        EXPECT_EQ(g->GetSelected(), selected);
        EXPECT_EQ(g->GetHoveredStar(), star);
        EXPECT_EQ(g->GetHoveredEdge(), line);
        g->CleanUp();
        cur->RemoveChild(g);
    }
}

TEST_F(Consellation, WavesStartOnEnteringAStar) {
    Game* g = Playing();
    EXPECT_GE(Probe::PlayStars(*g)[2].fWaveTime, 100000.0f);
    MoveTo(At(g, 2));
    EXPECT_EQ(g->GetHoveredStar(), 2);
    EXPECT_FLOAT_EQ(Probe::PlayStars(*g)[2].fWaveTime, 0.0f);
    level->OnTimeUpdate(0.25f);
    // Moving within the same star keeps the wave going; coming back from empty sky restarts it.
    const CGVec2 p = At(g, 2);
    Move(p.x + 3.0f, p.y);
    EXPECT_FLOAT_EQ(Probe::PlayStars(*g)[2].fWaveTime, 0.25f);
    Move(p.x + 60.0f, p.y + 60.0f);
    EXPECT_EQ(g->GetHoveredStar(), -1);
    MoveTo(At(g, 2));
    EXPECT_FLOAT_EQ(Probe::PlayStars(*g)[2].fWaveTime, 0.0f);
    g->OnMouseLeave(0.0f, 0.0f, 0);
    EXPECT_EQ(g->GetHoveredStar(), -1);
}

TEST_F(Consellation, EdgeCasesOfExampleModesSkipAndTheFirstSecond) {
    // An example without lines is solved by the first attempt to draw one.
    {
        Game* g = Playing(false, u"bare");
        Drag(g, 0, 1);
        EXPECT_TRUE(g->IsSolved());
        g->m_nFlags &= ~EGLevObjFlags_Visible;
    }
    Game* g = MakeGame();
    Probe::BackgroundStarCount(*g) = 0;
    StartLevel();
    level->OnTimeUpdate(1.0f);
    // The flash shows while the clock is below one second: one more draw than later.
    level->OnTimeUpdate(0.5f);
    const int32_t early = Draw();
    level->OnTimeUpdate(1.0f);
    EXPECT_EQ(Draw(), early - 1);
    // The fixed decoys alone, without lines, while their mode is on.
    Drag(g, 0, 1);
    const SDrawn play = DrawCalls();
    testsupport::SBoolValue on(true);
    EXPECT_TRUE(g->SetParam(u"m_blNonRandomMode", on));
    EXPECT_EQ(g->GetPhase(), Game::PHASE_EDITING);
    EXPECT_EQ(DrawCalls().nQuads, play.nQuads - 5);
    on.m_blValue = false;
    EXPECT_TRUE(g->SetParam(u"m_blNonRandomMode", on));
    EXPECT_EQ(g->GetPhase(), Game::PHASE_IDLE);
    // A command-string event without text counts as a skip: the example's lines show, the flags
    // rise, and the board still takes input in the edge view.
    EXPECT_TRUE(SendCmdString(kId, nullptr));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Probe::EdgeMode(*g));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->GetParamCount(), 64);
}

TEST_F(Consellation, EditorModesPlaceTheExampleOnTheBoard) {
    Game* g = MakeGame();
    auto mode = [&](const char16_t* name, bool on) {
        testsupport::SBoolValue v(on);
        EXPECT_TRUE(g->SetParam(name, v));
    };
    // The modes exclude each other; switching one on edits the board.
    mode(u"m_blEdgeMode", true);
    mode(u"m_blEditMode", true);
    EXPECT_FALSE(Probe::EdgeMode(*g));
    EXPECT_EQ(g->GetPhase(), Game::PHASE_EDITING);
    // A press on empty sky adds an example star; one on a star removes it with its lines, the other
    // lines keeping their index values.
    Click(300.0f, 100.0f);
    ASSERT_EQ(Probe::ExampleStars(*g).size(), 6u);
    EXPECT_FLOAT_EQ(Probe::ExampleStars(*g)[5].y, -200.0f);
    Click(400.0f, 200.0f);
    ASSERT_EQ(Probe::ExampleStars(*g).size(), 5u);
    ASSERT_EQ(Probe::ExampleEdges(*g).size(), 2u);
    EXPECT_EQ(Probe::ExampleEdges(*g)[0].nFirst, 2);
    EXPECT_EQ(Probe::ExampleEdges(*g)[1].nSecond, 4);
    // In the edge mode the mouse draws example lines and never solves.
    mode(u"m_blEdgeMode", true);
    EXPECT_FALSE(Probe::EditMode(*g));
    Move(200.0f, 200.0f);
    level->OnMouseLBtnDown(CGVec2(200.0f, 200.0f), 0);
    Move(300.0f, 300.0f);
    level->OnMouseLBtnUp(CGVec2(300.0f, 300.0f), 0);
    EXPECT_EQ(Probe::ExampleEdges(*g).size(), 3u);
    EXPECT_FALSE(g->IsSolved());
    CEditParamValue any;
    EXPECT_TRUE(g->SetParam(u"m_btnClearEdges", any));
    EXPECT_TRUE(Probe::ExampleEdges(*g).empty());
    mode(u"m_blEdgeMode", false);
    EXPECT_EQ(g->GetPhase(), Game::PHASE_IDLE);
}

TEST_F(Consellation, RandomStarsFallInTheSkyOrAtTheCornerOfANarrowOne) {
    Game* g = MakeGame();
    Probe::FictiveStarCount(*g) = 4;
    g->InitBoard();
    ASSERT_EQ(Probe::PlayStars(*g).size(), 11u);
    for (size_t i = 7; i < 11; ++i) {
        EXPECT_GE(Probe::PlayStars(*g)[i].x, -256.0f);
        EXPECT_LT(Probe::PlayStars(*g)[i].x, 256.0f);
        EXPECT_EQ(Probe::PlayStars(*g)[i].nKind, 0);
    }
    EXPECT_EQ(Probe::BackgroundStars(*g)[0].nKind, 1);
    // A stored count that would stall the start is bounded.
    Probe::BackgroundStarCount(*g) = 0x7FFFFFFF;
    g->InitBoard();
    EXPECT_EQ(Probe::BackgroundStars(*g).size(), 65536u);
    Probe::BackgroundStarCount(*g) = 3;
    g->m_rcGame = CGRect{0.0f, 0.0f, 0.5f, 300.0f, 0.0f};
    g->InitBoard();
    for (const Star& s : Probe::BackgroundStars(*g)) {
        EXPECT_FLOAT_EQ(s.x, -0.25f);
        EXPECT_FLOAT_EQ(s.y, -150.0f);
    }
}

TEST_F(Consellation, ASavedGameMidDrawingShowsAgainAndIsSolvable) {
    Game* g = Playing();
    Drag(g, 0, 1);
    Drag(g, 1, 2);
    auto* back = SaveAndReload<Game>(kId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPhase(), Game::PHASE_SHOWING);
    EXPECT_EQ(Probe::PlayStars(*back).size(), 7u);
    EXPECT_TRUE(Probe::PlayerEdges(*back).empty());
    back->OnTimeUpdate(1, 1.0f);
    ASSERT_EQ(back->GetPhase(), Game::PHASE_PLAYING);
    for (const auto& l : kLines) {
        const CGVec2 a = At(back, l[0]), b = At(back, l[1]);
        back->OnMouseOver(a.x, a.y, 0);
        back->OnMouseLBtnDown(a.x, a.y, 0);
        back->OnMouseOver(b.x, b.y, 0);
        back->OnMouseLBtnUp(b.x, b.y, 0);
    }
    EXPECT_TRUE(back->IsSolved());
    // A completed game reads back idle.
    SendCmd(kId, kMiniGameCmdDoSkip);
    back = SaveAndReload<Game>(kId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPhase(), Game::PHASE_IDLE);
    EXPECT_TRUE(Probe::PlayStars(*back).empty());
    Bytes main;
    EXPECT_TRUE(StateRoundTrip(*g, &main));
}

TEST_F(Consellation, BadRecordsAreRefused) {
    Game* g = MakeGame();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameConsellationLevelObject::Load");
    // The example star count (5, then the first star's presence word and version).
    const uint8_t stars[] = {5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(stars), std::end(stars));
    ASSERT_NE(at, record.end());
    const size_t count = static_cast<size_t>(at - record.begin());
    ExpectHostileCountsRefused(record, count);
    // The line count after five 20-byte stars, the decoy count at the end.
    ExpectHostileCountsRefused(record, count + 4 + 100);
    ExpectHostileCountsRefused(record, record.size() - 4 - 40);
    // The main star type's record follows the marker width (5) and its presence word: version,
    // wave distance 20, speed 10, the wave file name, the colour, then the normal geometry's
    // presence word and class word, which must be 1.
    const uint8_t type[] = {0, 0, 0xA0, 0x40, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xA0, 0x41, 0, 0, 0x20, 0x41};
    const auto typeAt = std::search(record.begin(), record.end(), std::begin(type), std::end(type));
    ASSERT_NE(typeAt, record.end());
    const size_t name = static_cast<size_t>(typeAt - record.begin()) + sizeof(type);
    int32_t units = 0;
    std::memcpy(&units, record.data() + name, 4);
    const size_t classWord = name + 4 + 2 * static_cast<size_t>(units) + 16 + 4;
    ASSERT_TRUE(Reads(Patched(record, classWord, 1)));
    EXPECT_FALSE(Reads(Patched(record, classWord, 2)));
}

} // namespace
