// The colouring picture, played through the level: the game at (100, 100) with its rect from
// (0, 0), three elements (squares 40 wide at x 50, 150 and 250 of the game, y 50) whose true
// paints are 0, 1 and 0, and two paints (squares at x 50 and 150, y 200): paint 0 red, paint 1
// blue; a particle effect is emitted at every stroke.
#include "engine/effects/particle_system.h"
#include "engine/minigames/pointer/game_painting_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;

constexpr float kOrigin = 100.0f;
constexpr float kElementX[3] = {50.0f, 150.0f, 250.0f};
constexpr int32_t kTruePaint[3] = {0, 1, 0};
constexpr float kPaintX[2] = {50.0f, 150.0f};
constexpr uint32_t kColour[2] = {0xFFFF0000u, 0xFF0000FFu};
constexpr uint32_t kDefault = 0xFF808080u;

class Painting : public CMiniGameTest {
protected:
    CGExpSimpleGeometryR* Square(float x, float y) {
        return turningtest::Square(Renderer(), 20.0f, u"piece", x, y);
    }
    CGGamePaintingLevelObject* MakePainting() {
        auto* g = Place<CGGamePaintingLevelObject>(45, u"paint", kOrigin, kOrigin);
        g->m_rcGame = CGRect{0.0f, 0.0f, 400.0f, 300.0f, 0.0f};
        g->m_dwDefaultColor = kDefault;
        g->m_strSndFilename.Assign(SoundFile("brush.wav").c_str());
        g->LoadSounds();
        auto ps = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
        EXPECT_NE(ps.Get(), nullptr);
        g->SetPSEffect(ps.Get());
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t at = g->AddArrayElement(u"m_arrElements");
            CGPaintingElement* e = g->PeekElement(at);
            e->m_nPaintIndex = kTruePaint[i];
            e->m_pGeometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(kElementX[i], 50.0f));
        }
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t at = g->AddArrayElement(u"m_arrPaints");
            CGPaintData* p = g->PeekPaint(at);
            p->m_nPaintIndex = i;
            p->m_dwColor = kColour[i];
            p->m_pPaintNormalGeometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(kPaintX[i], 200.0f));
            p->m_pPaintOverGeometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(kPaintX[i], 200.0f));
        }
        StartLevel();
        return g;
    }
    void ClickElement(int32_t i) { Click(kOrigin + kElementX[i], kOrigin + 50.0f); }
    void TakePaint(int32_t i) { Click(kOrigin + kPaintX[i], kOrigin + 200.0f); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
    void Settle() {
        for (int32_t i = 0; i < 6; ++i)
            Tick(0.1f);
    }
};

TEST_F(Painting, RightAndWrongStrokesMoveTheCountAndTheLastRightOneCompletesOnce) {
    CGGamePaintingLevelObject* g = MakePainting();
    ASSERT_EQ(g->m_nWrongElementsCount, 3);
    ASSERT_EQ(g->GetSelectedPaintIndex(), 0);
    struct Step {
        int32_t paint;   // taken first, -1 keeps the hand
        int32_t element; // clicked
        int32_t wrong;   // the count after
    } const steps[] = {
        {-1, 0, 2}, // right
        {-1, 1, 2}, // wrong paint on an unpainted element
        {1, 1, 1},  // right
        {-1, 0, 2}, // a right element painted wrong
        {-1, 0, 2}, // the same paint again: nothing
        {0, 0, 1},  // right again
    };
    for (const Step& s : steps) {
        if (s.paint >= 0) TakePaint(s.paint);
        ClickElement(s.element);
        EXPECT_EQ(g->m_nWrongElementsCount, s.wrong) << s.element;
        EXPECT_FALSE(Done(g));
    }
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->GetRunningEffects().GetCount(), 5);
    ClickElement(2);
    EXPECT_EQ(g->m_nWrongElementsCount, 0);
    // The available flags hold AutoLogic alone of the completion bits.
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->m_nFlags & (EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag), 0u);
    EXPECT_FALSE(g->IsInputConsumed());
    // Further clicks are refused and raise nothing again.
    g->m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_AutoLogic);
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + kElementX[1], kOrigin + 50.0f, 0));
    EXPECT_FALSE(Done(g));
    // Every element fades to its paint's colour.
    Settle();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g->PeekElement(i)->m_dwCurColor, kColour[kTruePaint[i]]) << i;
}

TEST_F(Painting, AStrokeFadesInHalfASecondAndASecondStartEndsOnTheDefaultColour) {
    CGGamePaintingLevelObject* g = MakePainting();
    EXPECT_EQ(g->PeekElement(0)->m_dwCurColor, kDefault);
    ClickElement(0);
    Tick(0.25f);
    // Half way from grey to red.
    const uint32_t mid = g->PeekElement(0)->m_dwCurColor;
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), (0x80 + 0xFF) / 2, 2);
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 0x80 / 2, 2);
    g->Start();
    Settle();
    EXPECT_EQ(g->PeekElement(0)->m_dwCurColor, kDefault);
    EXPECT_EQ(g->PeekElement(0)->m_nCurPaintIndex, -1);
    EXPECT_EQ(g->m_nWrongElementsCount, 3);
}

TEST_F(Painting, TheSkipFadesEveryElementToItsTruePaintSilently) {
    CGGamePaintingLevelObject* g = MakePainting();
    EXPECT_TRUE(SendCmdString(u"paint", u"skip_btn"));
    EXPECT_EQ(g->m_nWrongElementsCount, 0);
    EXPECT_TRUE(Done(g));
    EXPECT_FALSE(Playing(g->PeekSound()));
    EXPECT_EQ(g->GetRunningEffects().GetCount(), 0);
    Tick(0.4f);
    EXPECT_NE(g->PeekElement(1)->m_dwCurColor, kColour[1]);
    Tick(0.1f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g->PeekElement(i)->m_dwCurColor, kColour[kTruePaint[i]]) << i;
}

TEST_F(Painting, HoverPressAndPickingFollowTheLaterEntryAndElementsBeforePaints) {
    CGGamePaintingLevelObject* g = MakePainting();
    Move(kOrigin + kPaintX[1], kOrigin + 200.0f);
    ASSERT_EQ(g->PeekHoveredPaint(), g->PeekPaint(1));
    EXPECT_EQ(g->PeekPaint(1)->m_nState, CGPaintData::kStateOver);
    // Empty space keeps the over look; a press on the paint and a release elsewhere clear the pressed look.
    Move(kOrigin + 350.0f, kOrigin + 120.0f);
    EXPECT_EQ(g->PeekHoveredPaint(), g->PeekPaint(1));
    level->OnMouseMove(CGVec2(kOrigin + kPaintX[1], kOrigin + 200.0f), 0);
    level->OnMouseLBtnDown(CGVec2(kOrigin + kPaintX[1], kOrigin + 200.0f), 0);
    EXPECT_EQ(g->PeekPaint(1)->m_nState, CGPaintData::kStateOver | CGPaintData::kStatePressed);
    EXPECT_EQ(g->GetSelectedPaintPos(), 1);
    level->OnMouseMove(CGVec2(kOrigin + 350.0f, kOrigin + 120.0f), 1);
    level->OnMouseLBtnUp(CGVec2(kOrigin + 350.0f, kOrigin + 120.0f), 0);
    EXPECT_EQ(g->PeekPaint(1)->m_nState, CGPaintData::kStateOver);
    // Out of the game: no hovered paint.
    Move(kOrigin + 600.0f, kOrigin + 600.0f);
    EXPECT_EQ(g->PeekHoveredPaint(), nullptr);
    EXPECT_EQ(g->PeekPaint(1)->m_nState, 0u);

    // Overlaps: elements 0 and 1 both hold x 40 once element 1 sits at x 60; the later one wins,
    // and an element beats a paint placed under it.
    g->PeekElement(1)->m_pGeometry = nullptr;
    g->PeekElement(1)->m_pGeometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(60.0f, 50.0f));
    EXPECT_EQ(g->PickElement(40.0f, 50.0f), 1);
    g->PeekPaint(0)->m_pPaintNormalGeometry = nullptr;
    g->PeekPaint(0)->m_pPaintNormalGeometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(50.0f, 50.0f));
    TakePaint(1);
    EXPECT_EQ(g->GetSelectedPaintIndex(), 1);
    Click(kOrigin + 40.0f, kOrigin + 50.0f);
    EXPECT_EQ(g->GetSelectedPaintIndex(), 1);
    EXPECT_EQ(g->PeekElement(1)->m_nCurPaintIndex, 1);
}

TEST_F(Painting, ABrushPictureOfOddSizeGetsTheIntegerHalves) {
    CGGamePaintingLevelObject* g = MakePainting();
    g->PeekPaint(0)->m_strCursorFilename.Assign(Picture("brush.png", 33, 17).c_str());
    g->OnParamsChanged();
    const CGRect rc = g->PeekPaint(0)->m_rcCursor;
    EXPECT_EQ(rc.left, -16.0f);
    EXPECT_EQ(rc.top, -8.0f);
    EXPECT_EQ(rc.right, 16.0f);
    EXPECT_EQ(rc.bottom, 8.0f);
    // Over the game the brush picture is drawn as one more quad; outside it is not.
    Move(kOrigin + 350.0f, kOrigin + 120.0f);
    EXPECT_EQ(Draw(), 1);
    Move(kOrigin + 600.0f, kOrigin + 600.0f);
    EXPECT_EQ(Draw(), 0);
}

TEST_F(Painting, SavedGamesKeepTheColoursAndTheStateRecordRoundTrips) {
    CGGamePaintingLevelObject* g = MakePainting();
    ClickElement(0);
    TakePaint(1);
    ClickElement(2);
    Settle();
    auto* back = SaveAndReload<CGGamePaintingLevelObject>(u"paint");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nWrongElementsCount, 2);
    EXPECT_EQ(back->PeekElement(0)->m_dwCurColor, kColour[0]);
    EXPECT_EQ(back->PeekElement(2)->m_dwCurColor, kColour[1]);
    EXPECT_EQ(back->PeekElement(2)->m_nCurPaintIndex, 1);
    // A saved game takes paint 0 into the hand.
    EXPECT_EQ(back->GetSelectedPaintIndex(), 0);
    ASSERT_NE(back->m_pPSEffect, nullptr);
    Bytes main;
    EXPECT_TRUE(StateRoundTrip(*g, &main));
    // The state record carries every element and paint (not only their counts).
    EXPECT_GT(main.size(), 3 * 16u + 2 * 28u);
}

TEST_F(Painting, RecordsRefuseCutsHostileCountsAndUnknownParticleTypes) {
    CGGamePaintingLevelObject* g = MakePainting();
    ClickElement(0);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGamePaintingLevelObject::Load");
    // The particle effect's presence word follows the wrong count; its type word after it.
    auto* bare = Place<CGGamePaintingLevelObject>(45, u"paint");
    const size_t baseSize = Record(*bare).size();
    // bare: ... wrong count, presence 0, empty sound name (4), element count, paint count.
    const size_t presenceAt = baseSize - 16;
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 77)));
    EXPECT_TRUE(LogHas(u"particle system"));
    // The paint count (last count before the paints) and the element count.
    CGMemFile ps(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystem(g->m_pPSEffect, ps));
    const size_t soundAt = presenceAt + 4 + ps.GetSize(false);
    const size_t elementCountAt = soundAt + 4 + 2 * g->m_strSndFilename.GetLength();
    ExpectHostileCountsRefused(record, elementCountAt);
}

} // namespace
