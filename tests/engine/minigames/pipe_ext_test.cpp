// The quarter-turn puzzle, played through the level: a game at (50, 50) whose rect starts at
// (10, 10); two square elements placed by their own matrices at (30, 30) and (100, 30) of the
// puzzle (a turn about the geometry's origin keeps them in place), added through the editor's array
// operations.
#include "engine/minigames/turning/game_pipe_ext_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;
using CGPipeElement = CGGamePipeExtLevelObject::CGPipeElement;

constexpr float kOrigin = 60.0f;
constexpr float kElementX[2] = {30.0f, 100.0f};

class PipeExt : public CMiniGameTest {
protected:
    CGGamePipeExtLevelObject* MakeGame(bool symmetricFirst = false) {
        auto* g = Place<CGGamePipeExtLevelObject>(43, u"pipe", 50.0f, 50.0f);
        g->m_rcGame = CGRect{10.0f, 10.0f, 200.0f, 100.0f, 0.0f};
        g->m_strSndFilename.Assign(SoundFile("turn.wav").c_str());
        g->LoadSounds();
        for (float x : kElementX) {
            const int32_t i = g->AddArrayElement(u"m_arrPuzzle");
            EXPECT_EQ(i, g->GetElementCount() - 1);
            CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 5.0f, u"tile", x, 30.0f);
            CEditParamValue v;
            v.m_nType = EPT_OBJECT;
            v.SetObject(square);
            EXPECT_TRUE(g->PeekElement(i)->SetParam(u"m_pGeometry", v));
            // No object leaves the element as it is.
            v.SetObject(nullptr);
            EXPECT_FALSE(g->PeekElement(i)->SetParam(u"m_pGeometry", v));
            EXPECT_NE(g->PeekElement(i)->m_pGeometry, nullptr);
            ReleaseRef(square);
        }
        g->PeekElement(0)->m_blSymmetry = symmetricFirst;
        return g;
    }
    void ClickElement(int32_t i) { Click(kOrigin + kElementX[i], kOrigin + 30.0f); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

TEST_F(PipeExt, ASymmetricElementIsRightAtAHalfTurnAndFourClicksRestoreAnElement) {
    CGGamePipeExtLevelObject* g = MakeGame(true);
    StartLevel();
    CGPipeElement* a = g->PeekElement(0);
    CGPipeElement* b = g->PeekElement(1);
    // Bring b to rotation 1 (wrong) so the game stays unsolved while a turns.
    while (b->m_nRotation != 1)
        ClickElement(1);
    while (a->m_nRotation != 1)
        ClickElement(0);
    const int32_t before = g->GetUnsolved();
    ASSERT_EQ(before, 2);
    ClickElement(0);
    EXPECT_EQ(a->m_nRotation, 2);
    EXPECT_EQ(g->GetUnsolved(), 1);
    ClickElement(0);
    EXPECT_EQ(g->GetUnsolved(), 2);
    for (int32_t c = 0; c < 4; ++c)
        ClickElement(1);
    EXPECT_EQ(b->m_nRotation, 1);
    EXPECT_EQ(g->GetUnsolved(), 2);
    // The last right turn completes with the sound.
    ClickElement(0);
    ClickElement(1);
    ClickElement(1);
    ClickElement(1);
    EXPECT_EQ(g->GetUnsolved(), 0);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + kElementX[0], kOrigin + 30.0f, 0));
}

TEST_F(PipeExt, TheFirstElementInTheArrayTakesAClickOnOverlap) {
    auto* g = Place<CGGamePipeExtLevelObject>(43, u"pipe");
    for (int32_t n = 0; n < 2; ++n) {
        const int32_t i = g->AddArrayElement(u"m_arrPuzzle");
        CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 10.0f, u"tile", 20.0f, 20.0f);
        g->PeekElement(i)->SetGeometry(square);
        ReleaseRef(square);
    }
    EXPECT_EQ(g->FindElementAt(20.0f, 20.0f), 0);
    EXPECT_EQ(g->FindElementAt(50.0f, 50.0f), -1);
    EXPECT_TRUE(g->SwapArrayElements(u"m_arrPuzzle", 0, 1));
    EXPECT_EQ(g->GetArraySize(u"m_arrPuzzle"), 2);
}

TEST_F(PipeExt, EachQuarterTurnGoesCounterClockwiseAboutTheGeometrysOrigin) {
    auto* g = Place<CGGamePipeExtLevelObject>(43, u"pipe");
    g->AddArrayElement(u"m_arrPuzzle");
    // A square 10 right of its origin (placed at (50, 30)): each turn carries it a quarter round.
    renderfix::QuadGeometrySpec spec;
    spec.rect = CGRect{5.0f, -5.0f, 15.0f, 5.0f, 0.0f};
    spec.matrix.SetTranslation(50.0f, 30.0f, 0.0f);
    CGExpSimpleGeometryR* arm = renderfix::MakeQuadGeometry(Renderer(), spec);
    g->PeekElement(0)->SetGeometry(arm);
    ReleaseRef(arm);
    // Rotation -> where the square stands (y grows down the screen).
    const float at[4][2] = {{60.0f, 30.0f}, {50.0f, 20.0f}, {40.0f, 30.0f}, {50.0f, 40.0f}};
    for (int32_t r = 0; r < 4; ++r) {
        g->PeekElement(0)->m_nRotation = r;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(g->FindElementAt(at[k][0], at[k][1]), k == r ? 0 : -1) << r << " " << k;
    }
}

TEST_F(PipeExt, AShuffleLeavingEveryElementRightIsDrawnAgain) {
    CGGamePipeExtLevelObject* g = MakeGame();
    // A seed whose first two draws are both multiples of 4.
    uint32_t seed = 0;
    for (uint32_t s = 1; s < 100000 && !seed; ++s) {
        SeedRandom(s);
        const int32_t a = RandomValue() % 4, b = RandomValue() % 4;
        if (a == 0 && b == 0) seed = s;
    }
    ASSERT_NE(seed, 0u);
    SeedRandom(seed);
    g->Shuffle();
    EXPECT_GT(g->GetUnsolved(), 0);
    // An element without geometry is never left wrong.
    g->AddArrayElement(u"m_arrPuzzle");
    for (int32_t round = 0; round < 20; ++round) {
        g->Shuffle();
        EXPECT_EQ(g->PeekElement(2)->m_nRotation, 0);
    }
}

TEST_F(PipeExt, ASavedLevelKeepsTheRotationsAndRecordsRefuseCutsAndHostileCounts) {
    CGGamePipeExtLevelObject* g = MakeGame(true);
    StartLevel();
    ClickElement(1);
    auto* back = SaveAndReload<CGGamePipeExtLevelObject>(u"pipe");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetElementCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(back->PeekElement(i)->m_nRotation, g->PeekElement(i)->m_nRotation);
    EXPECT_TRUE(back->PeekElement(0)->m_blSymmetry);
    EXPECT_EQ(back->GetUnsolved(), g->GetUnsolved());
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGamePipeExtLevelObject::Load");
    auto* empty = Place<CGGamePipeExtLevelObject>(43, u"pipe");
    empty->m_strSndFilename.Assign(g->m_strSndFilename);
    const size_t countAt = Record(*empty).size() - 4;
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 5)));
    EXPECT_TRUE(LogHas(u"element geometry"));
}

} // namespace
