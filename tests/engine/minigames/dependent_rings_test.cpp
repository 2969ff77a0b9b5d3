// The dependent-rings puzzle, played through the level: rings A (outer, 100 wide) and B (inner, 20
// wide) about (100, 100), added through the editor's arrays; A drags B along with factor 0.5.
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/turning/game_dependent_rings_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;
using CGRingElement = CGGameDependentRingsLevelObject::CGRingElement;

// kStep is a tenth of kPi; the puzzle's clicks are tested in multiples of it.
constexpr float kPi = 3.1415927f;
constexpr float kStep = 0.31415927f;

class DependentRings : public CMiniGameTest {
protected:
    CGGameDependentRingsLevelObject* MakeGame() {
        // The collision rect spans 50 each way about the centre (100, 100).
        auto* g = Place<CGGameDependentRingsLevelObject>(54, u"rings", 100.0f, 100.0f);
        g->m_rcCollizion = CGRect{-50.0f, -50.0f, 50.0f, 50.0f, 0.0f};
        // Ring 0 (half size 50, 100 wide) and ring 1 (half size 10) are added through the editor's
        // array calls, and each gets its square as its normal geometry.
        for (float half : {50.0f, 10.0f}) {
            const int32_t i = g->AddArrayElement(u"m_arrRings");
            CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), half, u"ring");
            CEditParamValue v;
            v.m_nType = EPT_OBJECT;
            v.SetObject(square);
            EXPECT_TRUE(g->PeekRing(i)->SetParam(u"m_pGeometryNorm", v));
            ReleaseRef(square);
        }
        // Through the editor's parameters, ring 0 gets one dependence on ring 1 with a rotation
        // factor of 0.5.
        CGRingElement* a = g->PeekRing(0);
        EXPECT_EQ(a->AddArrayElement(u"m_arrDependences"), 0);
        CEditParamValue index, factor;
        index.m_nType = EPT_INT;
        index.m_nValue = 1;
        factor.m_nType = EPT_FLOAT;
        factor.m_fValue = 0.5f;
        CEditParamValue dep;
        EXPECT_TRUE(a->GetArrayElement(u"m_arrDependences", 0, dep));
        CEditParams* d = dep.GetObject();
        EXPECT_TRUE(d->SetParam(u"m_nRingIndex", index));
        EXPECT_TRUE(d->SetParam(u"m_fRotationFactor", factor));
        ReleaseRef(d);
        g->UpdateGameRect();
        return g;
    }
    // Done holds only when every one of the done flags is set.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(DependentRings, DraggingARingByItsWidthTurnsItHalfATurnAndItsDependentByTheFactor) {
    CGGameDependentRingsLevelObject* g = MakeGame();
    // This widens the rect so the drag, which reaches x 200, stays inside it.
    g->m_rcCollizion = CGRect{-100.0f, -100.0f, 100.0f, 100.0f, 0.0f};
    g->PeekRing(0)->m_fAngle = 0.5f;
    g->PeekRing(1)->m_fAngle = 0.5f;
    // Above the centre, 10 px at a time across the ring's 100 px width.
    Move(100.0f, 55.0f);
    level->OnMouseLBtnDown(CGVec2(100.0f, 55.0f), 0);
    // Ten moves of 10 px cover the ring's 100 px width, 100 / 100 x pi = pi; its dependent turns
    // 0.5 x pi.
    for (float x = 110.0f; x <= 200.0f; x += 10.0f)
        level->OnMouseMove(CGVec2(x, 55.0f), 1);
    EXPECT_NEAR(g->PeekRing(0)->m_fAngle, 0.5f + kPi, 1e-4f);
    EXPECT_NEAR(g->PeekRing(1)->m_fAngle, 0.5f + 0.5f * kPi, 1e-4f);
    level->OnMouseLBtnUp(CGVec2(200.0f, 55.0f), 0);
    // The angles 0.5 + pi and 0.5 + 0.5 pi are not aligned, so the release does not solve.
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(DependentRings, ClicksAlignBothRingsAndTheReleaseCompletes) {
    CGGameDependentRingsLevelObject* g = MakeGame();
    g->PeekRing(0)->m_fAngle = 18.0f * kStep;
    g->PeekRing(1)->m_fAngle = 19.0f * kStep;
    // (145, 100) lies on ring 0. Each click turns a ring by one kStep, so two clicks take ring 0
    // from 18 to 20 steps, a full turn.
    Click(145.0f, 100.0f);
    EXPECT_FALSE(g->IsSolved());
    // A click turns only the ring clicked.
    EXPECT_NEAR(g->PeekRing(1)->m_fAngle, 19.0f * kStep, 1e-5f);
    Click(145.0f, 100.0f);
    EXPECT_FALSE(g->IsSolved());
    // The centre click hits ring 1 and takes it from 19 to 20 steps, so both rings end aligned at
    // 0.
    Click(100.0f, 100.0f);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->PeekRing(0)->m_fAngle, 0.0f);
    EXPECT_EQ(g->PeekRing(1)->m_fAngle, 0.0f);
}

TEST_F(DependentRings, TheEdgeCasesOfTheTestAndTheDrag) {
    // No rings: the first leave solves.
    auto* empty = Place<CGGameDependentRingsLevelObject>(54, u"empty");
    EXPECT_TRUE(empty->CheckSolved());
    // A diagonal drag counts as horizontal; a zero width never turns.
    EXPECT_NEAR(RingDragTurn(0, 0, 10, 10, 0, 50, 100.0f), 0.1f * kPi, 1e-6f);
    EXPECT_NEAR(RingDragTurn(0, 0, 10, 10, 0, -50, 100.0f), -0.1f * kPi, 1e-6f);
    EXPECT_EQ(RingDragTurn(0, 0, 10, 0, 0, 50, 0.0f), 0.0f);
    EXPECT_EQ(RingDragTurn(0, 0, 10, 0, 0, 50, -3.0f), 0.0f);
    // Not fixed: aligned at any common angle solves and snaps to 0.
    CGGameDependentRingsLevelObject* g = MakeGame();
    g->m_blFixedZeroAngle = false;
    g->PeekRing(0)->m_fAngle = 2.5f;
    g->PeekRing(1)->m_fAngle = 2.5f;
    Move(100.0f, 100.0f);
    // Moving out to (400, 400) leaves the game, and that leave runs the check that solves.
    Move(400.0f, 400.0f);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->PeekRing(0)->m_fAngle, 0.0f);
}

TEST_F(DependentRings, ARingsDependencesAreOnlyAppendedAndOtherNamesHaveNoArray) {
    CGGameDependentRingsLevelObject* g = MakeGame();
    CGRingElement* ring = g->PeekRing(0);
    CEditParamValue none;
    none.m_nType = EPT_OBJECT;
    none.SetObject(nullptr);
    // Dependences can only be appended or removed; insert and set are refused, and the one element
    // from MakeGame stays.
    EXPECT_FALSE(ring->InsertArrayElement(u"m_arrDependences", 0));
    EXPECT_FALSE(ring->SetArrayElement(u"m_arrDependences", 0, none));
    EXPECT_EQ(ring->GetArraySize(u"m_arrDependences"), 1);
    EXPECT_EQ(ring->GetArrayElementType(u"m_arrDependences"), EPT_OBJECT);
    // A ring has no array under the name m_arrRings, so every call on that name fails.
    EXPECT_EQ(ring->GetArraySize(u"m_arrRings"), 0);
    EXPECT_EQ(ring->AddArrayElement(u"m_arrRings"), -1);
    EXPECT_FALSE(ring->ClearArray(u"m_arrRings"));
    EXPECT_TRUE(ring->RemoveArrayElement(u"m_arrDependences", 0));
    EXPECT_EQ(ring->GetArraySize(u"m_arrDependences"), 0);
}

TEST_F(DependentRings, ASavedLevelResumesAndRecordsRefuseCutsAndHostileCounts) {
    CGGameDependentRingsLevelObject* g = MakeGame();
    StartLevel();
    // The click turns ring 0 one step before the save, so the angles compared after the reload are
    // not the start values.
    Click(145.0f, 100.0f);
    auto* back = SaveAndReload<CGGameDependentRingsLevelObject>(u"rings");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetRingCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(back->PeekRing(i)->m_fAngle, g->PeekRing(i)->m_fAngle);
    EXPECT_EQ(back->PeekRing(0)->m_arrDependences.GetCount(), 1u);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameDependentRingsLevelObject::Load");
    auto* none = Place<CGGameDependentRingsLevelObject>(54, u"rings");
    // In a game without rings, the ring count sits 25 bytes before the end of the record, and the
    // full record keeps it at the same offset.
    const size_t countAt = Record(*none).size() - 25;
    ExpectHostileCountsRefused(record, countAt);
    // The first ring's dependence count sits after its angle and its norm geometry.
    EXPECT_FALSE(Reads(Patched(record, countAt + 12, 4)));
    EXPECT_TRUE(LogHas(u"norm geometry"));
}

} // namespace
