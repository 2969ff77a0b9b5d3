// The tower of Hanoi, played through the level by drags: the game at (300, 300) with the default
// towers (centres at x -128, 0 and 128 of the game, bottoms at y 128) and rings 96, 64 and 32 wide,
// 16 high, on the start tower.
#include "engine/minigames/pointer/game_hanoi_tower_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/pixels_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;
using CRing = CGGameHanoiTowerLevelObject::CRing;

constexpr float kOrigin = 300.0f;
constexpr float kTowerX[3] = {-128.0f, 0.0f, 128.0f};
constexpr float kWidths[3] = {96.0f, 64.0f, 32.0f};

class Hanoi : public CMiniGameTest {
protected:
    CGGameHanoiTowerLevelObject* MakeHanoi() {
        auto* g = Place<CGGameHanoiTowerLevelObject>(10013, u"hanoi", kOrigin, kOrigin);
        g->m_strMoveSndFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strCantMoveSndEffectFilename.Assign(SoundFile("cant.wav").c_str());
        g->LoadSounds();
        // Listed narrowest first: the start routine sorts them.
        for (int32_t i = 2; i >= 0; --i)
            g->AddRing(CGGameHanoiTowerLevelObject::kTowerStart, kWidths[i], 16.0f);
        // One ring carries an over look, so that records hold a geometry.
        CGExpSimpleGeometryR* over = turningtest::Square(Renderer(), 8.0f, u"over");
        g->PeekRing(0, 0)->SetGeometry(1, over);
        ReleaseRef(over);
        StartLevel();
        return g;
    }
    // Drags the top ring of one tower to the centre of another, with the button held while moving.
    void Drag(CGGameHanoiTowerLevelObject* g, int32_t from, int32_t to) {
        const int32_t n = g->GetRingCount(from);
        ASSERT_GT(n, 0);
        const CGVec2 top = g->PeekRing(from, n - 1)->m_vPos;
        DragPoints(top.x, top.y, kTowerX[to], 0.0f);
    }
    void DragPoints(float fromX, float fromY, float toX, float toY) {
        level->OnMouseMove(CGVec2(kOrigin + fromX, kOrigin + fromY), 0);
        level->OnMouseLBtnDown(CGVec2(kOrigin + fromX, kOrigin + fromY), 0);
        level->OnMouseMove(CGVec2(kOrigin + toX, kOrigin + toY), 1);
        level->OnMouseLBtnUp(CGVec2(kOrigin + toX, kOrigin + toY), 0);
    }
    static std::vector<float> Widths(CGGameHanoiTowerLevelObject* g, int32_t tower) {
        std::vector<float> widths;
        for (int32_t i = 0; i < g->GetRingCount(tower); ++i)
            widths.push_back(g->PeekRing(tower, i)->m_vRingSize.x);
        return widths;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    void StopSounds(CGGameHanoiTowerLevelObject* g) {
        for (CGBassSound* s : {g->PeekMoveSound(), g->PeekCantMoveSound()})
            if (s) s->StopNow();
    }
};

TEST_F(Hanoi, TheStartStacksWidestFirstAndSevenDragsSolveOnTheLastDrop) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    ASSERT_EQ(Widths(g, 0), (std::vector<float>{96.0f, 64.0f, 32.0f}));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(g->PeekRing(0, i)->m_vPos.x, -128.0f);
        EXPECT_FLOAT_EQ(g->PeekRing(0, i)->m_vPos.y, 120.0f - 16.0f * static_cast<float>(i));
    }
    const int32_t moves[7][2] = {{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    for (const auto& m : moves) {
        EXPECT_FALSE(Done(g));
        Drag(g, m[0], m[1]);
        EXPECT_EQ(g->PeekDraggedRing(), nullptr);
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(Playing(g->PeekCantMoveSound()));
    EXPECT_EQ(Widths(g, 2), (std::vector<float>{96.0f, 64.0f, 32.0f}));
    EXPECT_FLOAT_EQ(g->PeekRing(2, 2)->m_vPos.y, 88.0f);
    // Solved: no ring can be taken and no command acts.
    const CGVec2 top = g->PeekRing(2, 2)->m_vPos;
    level->OnMouseLBtnDown(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    EXPECT_EQ(g->PeekDraggedRing(), nullptr);
    for (const char16_t* command : {u"reset_btn", u"btn_reset", u"skip_btn"}) {
        EXPECT_TRUE(SendCmdString(u"hanoi", command));
        EXPECT_EQ(g->GetRingCount(2), 3) << Utf16ToUtf8(command);
        EXPECT_TRUE(Done(g));
    }
}

TEST_F(Hanoi, DropsAreAcceptedOnAnEmptyOrWiderTopAndOtherwiseReturnWithTheCantMoveSound) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    // 32 to the target, 64 to the middle.
    Drag(g, 0, 2);
    Drag(g, 0, 1);
    ASSERT_EQ(Widths(g, 1), (std::vector<float>{64.0f}));
    StopSounds(g);
    // 64 onto 32: refused, back on the middle tower.
    Drag(g, 1, 2);
    EXPECT_EQ(Widths(g, 1), (std::vector<float>{64.0f}));
    EXPECT_EQ(Widths(g, 2), (std::vector<float>{32.0f}));
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));
    EXPECT_FALSE(Playing(g->PeekMoveSound()));
    EXPECT_FLOAT_EQ(g->PeekRing(1, 0)->m_vPos.y, 120.0f);
    // Outside every tower: back as well.
    StopSounds(g);
    const CGVec2 top = g->PeekRing(1, 0)->m_vPos;
    DragPoints(top.x, top.y, 0.0f, 200.0f);
    EXPECT_EQ(g->GetRingCount(1), 1);
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));
    // Back onto its own tower: a move.
    StopSounds(g);
    Drag(g, 1, 1);
    EXPECT_EQ(g->GetRingCount(1), 1);
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    // An equal width is accepted: with a second 64 ring, both stack on the target.
    g->AddRing(CGGameHanoiTowerLevelObject::kTowerMiddle, 64.0f, 16.0f);
    g->SetParam(u"m_btnInit", CEditParamValue{});
    ASSERT_EQ(Widths(g, 0), (std::vector<float>{96.0f, 64.0f, 64.0f, 32.0f}));
    Drag(g, 0, 1);
    Drag(g, 0, 2);
    StopSounds(g);
    Drag(g, 0, 2);
    EXPECT_EQ(Widths(g, 2), (std::vector<float>{64.0f, 64.0f}));
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(Playing(g->PeekCantMoveSound()));
}

TEST_F(Hanoi, ARefusedDropInTheStartRectangleIsNotTriedOnAnOverlappingTower) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    Drag(g, 0, 2); // 32 on the target
    Drag(g, 0, 1); // 64 on the middle
    Drag(g, 2, 1); // 32 on the middle
    Drag(g, 0, 2); // 96 on the target
    Drag(g, 1, 0); // 32 on the start
    ASSERT_EQ(Widths(g, 0), (std::vector<float>{32.0f}));
    // The middle rectangle now reaches into the start one; the point lies in both.
    g->m_rcTowerMiddle = CGRect{-150.0f, -128.0f, 64.0f, 128.0f, 0.0f};
    const CGVec2 top = g->PeekRing(1, 0)->m_vPos;
    DragPoints(top.x, top.y, -140.0f, 0.0f);
    EXPECT_EQ(Widths(g, 1), (std::vector<float>{64.0f}));
    EXPECT_EQ(Widths(g, 0), (std::vector<float>{32.0f}));
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));
}

TEST_F(Hanoi, CommandsResetOrSkipOnlyInTheirOwnSpelling) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    Drag(g, 0, 2);
    Drag(g, 0, 1);
    struct Case {
        const char16_t* text;
        int32_t startCount; // rings on the start tower after the command
    } const cases[] = {{u"RESET_BTN", 1}, {u"Btn_Skip", 1}, {u"reset_btn", 3}};
    for (const Case& c : cases) {
        EXPECT_TRUE(SendCmdString(u"hanoi", c.text));
        EXPECT_EQ(g->GetRingCount(0), c.startCount) << Utf16ToUtf8(c.text);
        EXPECT_FALSE(Done(g));
    }
    EXPECT_EQ(Widths(g, 0), (std::vector<float>{96.0f, 64.0f, 32.0f}));
    // A command without text skips.
    EXPECT_TRUE(SendCmdString(u"hanoi", nullptr));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Widths(g, 2), (std::vector<float>{96.0f, 64.0f, 32.0f}));
    // The editor's button resets even a solved puzzle.
    g->SetParam(u"m_btnInit", CEditParamValue{});
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->GetRingCount(0), 3);
    EXPECT_TRUE(SendCmd(u"hanoi", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
}

TEST_F(Hanoi, LeavingWithARingReturnsItSilently) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    const CGVec2 top = g->PeekRing(0, 2)->m_vPos;
    level->OnMouseMove(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    level->OnMouseLBtnDown(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    level->OnMouseMove(CGVec2(kOrigin + 100.0f, kOrigin + 10.0f), 1);
    ASSERT_NE(g->PeekDraggedRing(), nullptr);
    EXPECT_EQ(g->GetDragSource(), 0);
    EXPECT_FLOAT_EQ(g->PeekDraggedRing()->m_vPos.x, 100.0f);
    // Out of the game rect.
    level->OnMouseMove(CGVec2(kOrigin + 400.0f, kOrigin + 10.0f), 1);
    EXPECT_EQ(g->PeekDraggedRing(), nullptr);
    EXPECT_EQ(g->GetDragSource(), -1);
    EXPECT_EQ(Widths(g, 0), (std::vector<float>{96.0f, 64.0f, 32.0f}));
    EXPECT_FALSE(g->PeekRing(0, 2)->m_blOverState);
    EXPECT_FALSE(Playing(g->PeekCantMoveSound()));
    EXPECT_FALSE(Playing(g->PeekMoveSound()));
}

TEST_F(Hanoi, ASavedLevelKeepsTheTowersAndTheRingOnTheMouseAndFinishes) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    Drag(g, 0, 2);
    Drag(g, 0, 1);
    auto* back = SaveAndReload<CGGameHanoiTowerLevelObject>(u"hanoi");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Widths(back, 0), (std::vector<float>{96.0f}));
    EXPECT_EQ(Widths(back, 1), (std::vector<float>{64.0f}));
    EXPECT_EQ(Widths(back, 2), (std::vector<float>{32.0f}));
    EXPECT_NE(back->PeekRing(2, 0)->PeekGeometry(1), nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));
    // A ring held on the mouse is saved with its tower.
    const CGVec2 top = g->PeekRing(1, 0)->m_vPos;
    level->OnMouseMove(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    level->OnMouseLBtnDown(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    ASSERT_NE(g->PeekDraggedRing(), nullptr);
    back = SaveAndReload<CGGameHanoiTowerLevelObject>(u"hanoi");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->PeekDraggedRing(), nullptr);
    EXPECT_EQ(back->GetDragSource(), 1);
    EXPECT_TRUE(StateRoundTrip(*g));
    level->OnMouseLBtnUp(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    // The read level finishes: the rest of the solution played on it.
    back = SaveAndReload<CGGameHanoiTowerLevelObject>(u"hanoi");
    ASSERT_NE(back, nullptr);
    const int32_t rest[5][2] = {{2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    for (const auto& m : rest) {
        const CGVec2 p = back->PeekRing(m[0], back->GetRingCount(m[0]) - 1)->m_vPos;
        back->OnMouseLBtnDown(kOrigin + p.x, kOrigin + p.y, 0);
        back->OnMouseOver(kOrigin + kTowerX[m[1]], kOrigin, 1);
        back->OnMouseLBtnUp(kOrigin + kTowerX[m[1]], kOrigin, 0);
    }
    EXPECT_TRUE(back->IsSolved());
    EXPECT_TRUE(Done(back));
}

TEST_F(Hanoi, RecordsRefuseCutsHostileCountsAndADragSourceNamingNoTower) {
    CGGameHanoiTowerLevelObject* g = MakeHanoi();
    Drag(g, 0, 2);
    // The middle ring on the mouse.
    const CGVec2 top = g->PeekRing(0, 1)->m_vPos;
    level->OnMouseMove(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    level->OnMouseLBtnDown(CGVec2(kOrigin + top.x, kOrigin + top.y), 0);
    ASSERT_NE(g->PeekDraggedRing(), nullptr);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameHanoiTowerLevelObject::Load");

    // The offsets: an empty puzzle with the same strings ends with the presence word and the
    // three counts.
    auto* empty = Place<CGGameHanoiTowerLevelObject>(10013, u"hanoi");
    empty->m_strMoveSndFilename.Assign(g->m_strMoveSndFilename);
    empty->m_strCantMoveSndEffectFilename.Assign(g->m_strCantMoveSndEffectFilename);
    const size_t presenceAt = Record(*empty).size() - 16;
    const size_t sourceAt = presenceAt + 4;
    for (int32_t source : {-1, 3, 0x7FFFFFFF})
        EXPECT_FALSE(Reads(Patched(record, sourceAt, source))) << source;
    EXPECT_TRUE(LogHas(u"drag source"));
    EXPECT_TRUE(Reads(Patched(record, sourceAt, 2)));
    // The dragged ring's record (29 bytes without geometries) and then the start tower's count.
    const size_t startCountAt = sourceAt + 4 + 29;
    ExpectHostileCountsRefused(record, startCountAt);
    // The target tower's ring carries the over geometry: an unknown class word fails the load.
    const size_t targetRingAt = startCountAt + 4 + 29 + 4 + 4;
    EXPECT_FALSE(Reads(Patched(record, targetRingAt + 4 + 16 + 1 + 4 + 4, 7)));
    EXPECT_TRUE(LogHas(u"ring geometry"));
}

} // namespace

namespace {

using namespace minigametest;
using CRing = CGGameHanoiTowerLevelObject::CRing;

class HanoiRing : public CMiniGameTest {};

TEST_F(HanoiRing, TheNormalLookSetsTheSizeAndOtherObjectsAreRefused) {
    auto ring = TRefPtr<CRing>::Adopt(new CRing());
    CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 20.0f, u"ring");
    CEditParamValue value;
    value.SetObject(square);
    value.m_nType = EPT_OBJECT;
    EXPECT_TRUE(ring->SetParam(u"m_pOver", value));
    EXPECT_FLOAT_EQ(ring->m_vRingSize.x, 16.0f);
    EXPECT_TRUE(ring->SetParam(u"m_pNorm", value));
    EXPECT_FLOAT_EQ(ring->m_vRingSize.x, 40.0f);
    EXPECT_FLOAT_EQ(ring->m_vRingSize.y, 40.0f);
    // A null geometry leaves the size; another kind of object is refused.
    value.SetObject(nullptr);
    value.m_nType = EPT_OBJECT;
    EXPECT_TRUE(ring->SetParam(u"m_pNorm", value));
    EXPECT_EQ(ring->PeekGeometry(0), nullptr);
    EXPECT_FLOAT_EQ(ring->m_vRingSize.x, 40.0f);
    auto other = TRefPtr<CRing>::Adopt(new CRing());
    value.SetObject(other.Get());
    value.m_nType = EPT_OBJECT;
    EXPECT_FALSE(ring->SetParam(u"m_pNorm", value));
    ReleaseRef(square);
}

} // namespace

// The drawing on the GL device: rings as flat bars of their own colour (the top ring with a second
// colour for its over look), the game at (400, 300) with the default game rect. Where the pointer
// takes a ring and where it drops it, the ring is drawn.
namespace {

using namespace minigametest;
using CRing = CGGameHanoiTowerLevelObject::CRing;

constexpr uint32_t kRingColours[3] = {0xC83232u, 0x32C832u, 0x3232C8u};
constexpr uint32_t kOverColour = 0xC8C832u;

class HanoiPixels : public CMiniGamePixelsTest {
protected:
    CGExpSimpleGeometryR* Bar(float width, const char* picture, uint32_t colour) {
        return FlatQuad(CGRect{-width / 2.0f, -8.0f, width / 2.0f, 8.0f, 0.0f}, picture, colour);
    }
    CGGameHanoiTowerLevelObject* MakeGame() {
        m_pGame = MakeOwnedGame<CGGameHanoiTowerLevelObject>();
        m_pGame->SetPos(kOrigin, kOrigin, 0.0f);
        const char* pictures[3] = {"ring0.png", "ring1.png", "ring2.png"};
        for (int32_t i = 0; i < 3; ++i) {
            CRing* ring = m_pGame->AddRing(CGGameHanoiTowerLevelObject::kTowerStart, 16.0f, 16.0f);
            CGExpSimpleGeometryR* bar = Bar(kWidths[i], pictures[i], kRingColours[i]);
            ring->SetGeometry(0, bar);
            ReleaseRef(bar);
        }
        CGExpSimpleGeometryR* over = Bar(kWidths[2], "over.png", kOverColour);
        m_pGame->PeekRing(0, 2)->SetGeometry(1, over);
        ReleaseRef(over);
        m_pGame->Start();
        return m_pGame;
    }
    void Draw() {
        Frame([&] { EXPECT_TRUE(m_pGame->Render(m_pRenderer)); });
    }

    CGGameHanoiTowerLevelObject* m_pGame = nullptr;
};

TEST_P(HanoiPixels, TheDrawnRingsSitUnderThePointerThatMovesThem) {
    CGGameHanoiTowerLevelObject* g = MakeGame();
    // The normal looks set the sizes; the start stacks them from the bottom of the start tower.
    ASSERT_FLOAT_EQ(g->PeekRing(0, 2)->m_vRingSize.x, 32.0f);
    Draw();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(At(kOrigin - 128.0f, kOrigin + 120.0f - 16.0f * static_cast<float>(i)), kRingColours[i])
            << i;
    EXPECT_EQ(At(kOrigin - 128.0f, kOrigin + 70.0f), 0u);

    // Taken at its drawn place and carried: drawn under the pointer in its over look, on top.
    const float takeX = kOrigin - 128.0f, takeY = kOrigin + 88.0f;
    g->OnMouseOver(takeX, takeY, 0);
    g->OnMouseLBtnDown(takeX, takeY, 0);
    ASSERT_NE(g->PeekDraggedRing(), nullptr);
    const float atX = kOrigin + 40.0f, atY = kOrigin - 60.0f;
    g->OnMouseOver(atX, atY, 1);
    Draw();
    EXPECT_EQ(At(atX, atY), kOverColour);
    EXPECT_EQ(At(atX + 14.0f, atY + 6.0f), kOverColour);
    EXPECT_EQ(At(atX + 18.0f, atY), 0u);
    EXPECT_EQ(At(atX, atY + 10.0f), 0u);
    EXPECT_EQ(At(takeX, takeY), 0u);
    // Over another ring's place it covers that ring.
    g->OnMouseOver(kOrigin - 128.0f, kOrigin + 104.0f, 1);
    Draw();
    EXPECT_EQ(At(kOrigin - 128.0f, kOrigin + 104.0f), kOverColour);
    EXPECT_EQ(At(kOrigin - 128.0f + 24.0f, kOrigin + 104.0f), kRingColours[1]);

    // Dropped on the target tower: drawn there in its normal look, and taken again where drawn.
    g->OnMouseOver(kOrigin + 128.0f, kOrigin, 1);
    g->OnMouseLBtnUp(kOrigin + 128.0f, kOrigin, 0);
    ASSERT_EQ(g->GetRingCount(2), 1);
    Draw();
    EXPECT_EQ(At(kOrigin + 128.0f, kOrigin + 120.0f), kRingColours[2]);
    EXPECT_EQ(At(kOrigin - 128.0f, kOrigin + 88.0f), 0u);
    g->OnMouseLBtnDown(kOrigin + 128.0f + 12.0f, kOrigin + 120.0f + 5.0f, 0);
    EXPECT_EQ(g->GetDragSource(), 2);
}

INSTANTIATE_TEST_SUITE_P(Gl, HanoiPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
