// The corner-groups puzzle, played through the level: the default squares about (400, 400), the
// centre button a square as large as the central square and the small-button template a square as
// large as a small square, sixteen pieces. The seed's shuffle is replayed from the generator and
// undone by three presses on each turned button, in reverse order.
#include "engine/minigames/rotation/game_rotate_rect_ext_level_object.h"
#include "engine/objects/button_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/pixels_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace {

using namespace minigametest;
using Game = CGGameRotateRectExtLevelObject;

constexpr float kPos = 400.0f;
constexpr uint32_t kSeed = 9;
constexpr float kButtonX[5] = {-150.0f, 150.0f, 150.0f, -150.0f, 0.0f};
constexpr float kButtonY[5] = {-150.0f, -150.0f, 150.0f, 150.0f, 0.0f};

class RotateRectExt : public CMiniGameTest {
protected:
    Game* MakeGame(int32_t turns = 20) {
        auto* g = Place<Game>(55, u"rre", kPos, kPos);
        g->m_nGenerateTurnCount = turns;
        g->m_strSndFilename.Assign(SoundFile("turn.wav").c_str());
        g->LoadSounds();
        for (const auto& [name, half] :
             {std::pair{u"m_pCenterBtn", 100.0f}, std::pair{u"m_pSmallBtn", 50.0f}}) {
            CEditParamValue v;
            EXPECT_TRUE(g->GetParam(name, v));
            CEditParams* button = v.GetObject();
            CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), half, u"button");
            static_cast<CGButtonLevelObject*>(button)->SetGeometry(CGButtonLevelObject::StateNormal, square);
            ReleaseRef(square);
            ReleaseRef(button);
        }
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(g->AddArrayElement(u"m_arrElements"), i);
        SeedRandom(kSeed);
        Press(g, u"m_btnInit");
        return g;
    }
    static void Press(CGLevelObject* g, const char16_t* button) { EXPECT_TRUE(SetBool(*g, button, true)); }
    // The seed's turns: the first centre turn, the random ones, and the centre turn that a solved
    // result takes.
    static std::vector<int32_t> ReplayedTurns(int32_t turns) {
        SeedRandom(kSeed);
        std::vector<int32_t> list{Game::kCentre};
        for (int32_t i = 0; i < turns; ++i) {
            const int32_t pick = RandomValue() % 6;
            list.push_back(pick < 4 ? pick : Game::kCentre);
        }
        return list;
    }
    bool PressButton(Game* g, int32_t i) {
        level->OnMouseMove(CGVec2(kPos + kButtonX[i], kPos + kButtonY[i]), 0);
        const bool taken = g->OnMouseLBtnDown(kPos + kButtonX[i], kPos + kButtonY[i], 0);
        level->OnMouseLBtnUp(CGVec2(kPos + kButtonX[i], kPos + kButtonY[i]), 0);
        return taken;
    }
    static std::vector<int32_t> Arrangement(const Game* g) {
        std::vector<int32_t> pieces;
        for (int32_t s = 0; s < 4; ++s)
            for (int32_t j = 0; j < 4; ++j)
                pieces.push_back(g->GetPiece(s, j));
        return pieces;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(RotateRectExt, TheSquaresLieOffTheCentresCornersAndAResetSortsThePiecesIntoThem) {
    Game* g = MakeGame();
    const CGRect expected[5] = {{-200.0f, -200.0f, -100.0f, -100.0f, 0.0f},
                                {100.0f, -200.0f, 200.0f, -100.0f, 0.0f},
                                {100.0f, 100.0f, 200.0f, 200.0f, 0.0f},
                                {-200.0f, 100.0f, -100.0f, 200.0f, 0.0f},
                                {-100.0f, -100.0f, 100.0f, 100.0f, 0.0f}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g->GetSquareRect(i).left, expected[i].left) << i;
        EXPECT_EQ(g->GetSquareRect(i).bottom, expected[i].bottom) << i;
        ASSERT_NE(g->PeekButton(i), nullptr);
        CGVec3 at;
        g->PeekButton(i)->GetLocalPos(at);
        EXPECT_EQ(at.x, kButtonX[i]);
        EXPECT_EQ(at.y, kButtonY[i]);
    }
    CGRect bounds;
    ASSERT_TRUE(g->GetBoundingRect(&bounds, false));
    EXPECT_EQ(bounds.left, kPos - 200.0f);
    EXPECT_EQ(bounds.bottom, kPos + 200.0f);
    // Place 0 touches the central square; the places follow clockwise.
    g->ResetArrangement();
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(g->GetPiece(s, j), 4 * s + j);
    const CGVec2 lt0 = g->PlaceCorner(0, 0), lt1 = g->PlaceCorner(0, 1), rb0 = g->PlaceCorner(2, 0);
    EXPECT_EQ(lt0.x, -100.0f);
    EXPECT_EQ(lt0.y, -100.0f);
    EXPECT_EQ(lt1.x, -200.0f); // bottom left
    EXPECT_EQ(lt1.y, -100.0f);
    EXPECT_EQ(rb0.x, 100.0f);
    EXPECT_EQ(rb0.y, 100.0f);
}

TEST_F(RotateRectExt, TheSeedsTurnsUndoneByThreePressesEachCompleteIt) {
    Game* g = MakeGame();
    std::vector<int32_t> turns = ReplayedTurns(20);
    ASSERT_FALSE(g->IsArrangementSolved());
    // Replaying the turns tells whether the shuffle added its last centre turn.
    {
        Game* probe = g;
        const std::vector<int32_t> shuffled = Arrangement(probe);
        probe->ResetArrangement();
        for (int32_t t : turns)
            probe->Turn(t);
        if (probe->IsArrangementSolved()) turns.push_back(Game::kCentre);
        probe->ResetArrangement();
        for (int32_t t : turns)
            probe->Turn(t);
        ASSERT_EQ(Arrangement(probe), shuffled);
    }
    for (size_t i = turns.size(); i-- > 0 && !Done(g);) {
        for (int32_t press = 0; press < 3 && !Done(g); ++press) {
            ASSERT_TRUE(PressButton(g, turns[i])) << i;
            Tick(0.5f);
        }
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsArrangementSolved());
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(PressButton(g, Game::kCentre));
    EXPECT_FALSE(g->OnMouseOver(kPos, kPos, 0));
}

TEST_F(RotateRectExt, FourTurnsRestoreAndASquareTurnNeverChangesSolvedness) {
    Game* g = MakeGame(0);
    // No random turns: exactly one centre turn away from sorted.
    g->Turn(Game::kCentre);
    g->Turn(Game::kCentre);
    g->Turn(Game::kCentre);
    EXPECT_TRUE(g->IsArrangementSolved());
    const std::vector<int32_t> sorted = Arrangement(g);
    for (int32_t turn = 0; turn < 5; ++turn) {
        for (int32_t k = 0; k < 4; ++k) {
            g->Turn(turn);
            EXPECT_EQ(g->IsArrangementSolved(), turn != Game::kCentre || k == 3) << turn << " " << k;
        }
        EXPECT_EQ(Arrangement(g), sorted) << turn;
    }
}

TEST_F(RotateRectExt, PressesDuringATurnAreRefusedWhileTheHoverFollows) {
    Game* g = MakeGame();
    ASSERT_TRUE(PressButton(g, 0));
    const std::vector<int32_t> turned = Arrangement(g);
    EXPECT_FALSE(PressButton(g, 1));
    EXPECT_EQ(Arrangement(g), turned);
    EXPECT_EQ(g->GetHovered(), 1);
    Move(kPos + kButtonX[3], kPos + kButtonY[3]);
    EXPECT_EQ(g->GetHovered(), 3);
    Tick(0.5f);
    EXPECT_TRUE(PressButton(g, 1));
    EXPECT_TRUE(SendCmd(u"rre", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsArrangementSolved());
}

TEST_F(RotateRectExt, TheEditorAddsAndSwapsElements) {
    Game* g = MakeGame();
    CGExpSimpleGeometryR* first = g->PeekElement(0);
    CGExpSimpleGeometryR* second = g->PeekElement(5);
    EXPECT_TRUE(g->SwapArrayElements(u"m_arrElements", 0, 5));
    EXPECT_EQ(g->PeekElement(0), second);
    EXPECT_EQ(g->PeekElement(5), first);
    EXPECT_FALSE(g->SwapArrayElements(u"m_arrElements", 0, 16));
    EXPECT_EQ(g->AddArrayElement(u"m_arrElements"), 16);
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrElements", 16));
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrElements", 16));
}

// Any group id the setters take is written and read back. Group g owns the elements 4g to 4g + 3,
// reckoned without overflow: a square whose group owns none (past the elements or past the int
// range) holds no piece and asks for none, and the shuffle says so in the log.
TEST_F(RotateRectExt, GroupsThatOwnNoElementShowNothingAndAskForNothing) {
    Game* g = MakeGame();
    const int32_t groups[4] = {INT32_MAX, INT32_MIN, 0x20000000, 1};
    const char16_t* names[4] = {u"m_nLTGroupId", u"m_nRTGroupId", u"m_nRBGroupId", u"m_nLBGroupId"};
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_TRUE(SetInt(*g, names[s], groups[s]));
    auto* back = SaveAndReload<Game>(u"rre");
    ASSERT_NE(back, nullptr);
    for (int32_t s = 0; s < 4; ++s) {
        CEditParamValue v;
        ASSERT_TRUE(back->GetParam(names[s], v));
        EXPECT_EQ(v.m_nValue, groups[s]);
    }
    back->Start();
    EXPECT_TRUE(
        LogHas(u"CGGameRotateRectExtLevelObject::Shuffle: group 2147483647 of square 0 owns no element"));
    EXPECT_TRUE(LogHas(u"group 536870912 of square 2 owns no element"));
    // Skipped, only the last square holds pieces, its own.
    Press(back, u"m_btnSkip");
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t j = 0; j < 4; ++j) {
            if (s < 3)
                EXPECT_EQ(back->PeekElement(back->GetPiece(s, j)), nullptr) << s << " " << j;
            else
                EXPECT_EQ(back->GetPiece(s, j), 4 + j);
        }
    EXPECT_TRUE(back->IsArrangementSolved());
    // A centre turn carries an empty place into the last square, four bring its piece home.
    back->Turn(Game::kCentre);
    EXPECT_FALSE(back->IsArrangementSolved());
    for (int32_t i = 0; i < 3; ++i)
        back->Turn(Game::kCentre);
    EXPECT_TRUE(back->IsArrangementSolved());
}

TEST_F(RotateRectExt, ASavedLevelKeepsTheArrangementAndRecordsRefuseCutsAndHostileCounts) {
    Game* g = MakeGame();
    ASSERT_TRUE(PressButton(g, 2));
    auto* back = SaveAndReload<Game>(u"rre");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Arrangement(back), Arrangement(g));
    EXPECT_EQ(back->GetElementCount(), 16);
    ASSERT_NE(back->PeekButton(0), nullptr);
    EXPECT_TRUE(back->PeekButton(0)->HitTest(kButtonX[0], kButtonY[0], nullptr));
    // The state record reads back (the buttons' own state records carry stream positions of
    // their own, so the bytes are not compared).
    {
        CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
        CGLevelObject* copy = StateCopy(*g, main, second);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Arrangement(static_cast<Game*>(copy)), Arrangement(g));
        EXPECT_EQ(static_cast<Game*>(copy)->GetElementCount(), 16);
        EXPECT_NE(static_cast<Game*>(copy)->PeekButton(4), nullptr);
        copy->CleanUp();
        copy->Release();
    }

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRotateRectExtLevelObject::Load");
    // The element count (16) stands before the first geometry's class word (1).
    const uint8_t mark[8] = {16, 0, 0, 0, 1, 0, 0, 0};
    const auto found = std::search(record.begin(), record.end(), mark, mark + 8);
    ASSERT_NE(found, record.end());
    const size_t countAt = static_cast<size_t>(found - record.begin());
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt + 4, 3)));
    EXPECT_TRUE(LogHas(u"element geometry"));
}

} // namespace

// The drawing on the GL device: every piece a flat square of its own colour, 120 x 120 about its
// corner, so that neighbouring pieces and the buttons beneath overlap; the picture must show at
// each point the last of the draws that cover it in the order buttons 0 to 4, then square by square
// and place by place.
namespace {

using namespace minigametest;
using Game = CGGameRotateRectExtLevelObject;

constexpr float kCx = 683.0f, kCy = 384.0f;
constexpr float kPieceHalf = 60.0f;

uint32_t PieceColour(int32_t e) {
    return (static_cast<uint32_t>(20 + 14 * e) << 16) | (static_cast<uint32_t>(240 - 13 * e) << 8) | 0x40u;
}
constexpr uint32_t kSmallColour = 0x0000C8u, kCentreColour = 0xC8C8C8u;

class RotateRectExtPixels : public CMiniGamePixelsTest {
protected:
    CGExpSimpleGeometryR* Square(float half, const char* picture, uint32_t colour) {
        return FlatQuad(CGRect{-half, -half, half, half, 0.0f}, picture, colour);
    }
    Game* MakeGame() {
        m_pGame = MakeOwnedGame<Game>();
        m_pGame->SetPos(kCx, kCy, 0.0f);
        for (const auto& [row, half, colour] : {std::tuple{u"m_pCenterBtn", 100.0f, kCentreColour},
                                                std::tuple{u"m_pSmallBtn", 50.0f, kSmallColour}}) {
            CEditParamValue v;
            EXPECT_TRUE(m_pGame->GetParam(row, v));
            CEditParams* button = v.GetObject();
            CGExpSimpleGeometryR* square = Square(half, half > 50.0f ? "centre.png" : "small.png", colour);
            static_cast<CGButtonLevelObject*>(button)->SetGeometry(CGButtonLevelObject::StateNormal, square);
            ReleaseRef(square);
            ReleaseRef(button);
        }
        for (int32_t e = 0; e < 16; ++e) {
            const std::string picture = "piece" + std::to_string(e) + ".png";
            CGExpSimpleGeometryR* piece = Square(kPieceHalf, picture.c_str(), PieceColour(e));
            CEditParamValue v;
            v.SetObject(piece);
            v.m_nType = EPT_OBJECT;
            EXPECT_TRUE(m_pGame->SetArrayElement(u"m_arrElements", e, v));
            ReleaseRef(piece);
        }
        EXPECT_EQ(m_pGame->GetElementCount(), 16);
        m_pGame->RebuildButtons();
        m_pGame->ResetArrangement();
        return m_pGame;
    }
    // The colour the draw order gives at a point relative to the position: the last draw covering it.
    uint32_t Expected(float x, float y) const {
        auto covers = [x, y](CGVec2 c, float half) {
            return std::fabs(x - c.x) < half && std::fabs(y - c.y) < half;
        };
        uint32_t colour = 0;
        for (int32_t b = 0; b < Game::kButtons; ++b) {
            const CGRect& rc = m_pGame->GetSquareRect(b);
            const CGVec2 c{(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f};
            if (covers(c, b == Game::kCentre ? 100.0f : 50.0f))
                colour = b == Game::kCentre ? kCentreColour : kSmallColour;
        }
        for (int32_t s = 0; s < Game::kSquares; ++s)
            for (int32_t j = 0; j < 4; ++j)
                if (covers(m_pGame->PlaceCorner(s, j), kPieceHalf))
                    colour = PieceColour(m_pGame->GetPiece(s, j));
        return colour;
    }
    // Points 5 units off a 10-unit grid over the bounds never lie on an edge.
    void ExpectDrawOrder(const char* what) {
        Frame([&] { EXPECT_TRUE(m_pGame->Render(m_pRenderer)); });
        int32_t wrong = 0;
        for (float y = -255.0f; y < 260.0f; y += 10.0f) {
            for (float x = -255.0f; x < 260.0f; x += 10.0f) {
                const uint32_t want = Expected(x, y), got = At(kCx + x, kCy + y);
                if (want == got) continue;
                if (++wrong <= 5)
                    ADD_FAILURE() << what << ": at (" << x << ", " << y << ") " << std::hex << got
                                  << " instead of " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }

    Game* m_pGame = nullptr;
};

TEST_P(RotateRectExtPixels, ButtonsAreDrawnFirstThenThePiecesSquareBySquarePlaceByPlace) {
    Game* g = MakeGame();
    // A reset: elements 0 to 3 on the left-top square, place 0 at the corner touching the centre.
    ExpectDrawOrder("reset");
    EXPECT_EQ(At(kCx - 100.0f + 5.0f, kCy - 100.0f + 5.0f), PieceColour(0));
    EXPECT_EQ(At(kCx + 100.0f - 5.0f, kCy - 100.0f + 5.0f), PieceColour(4));
    EXPECT_EQ(At(kCx + 100.0f - 5.0f, kCy + 100.0f - 5.0f), PieceColour(8));
    EXPECT_EQ(At(kCx - 100.0f + 5.0f, kCy + 100.0f - 5.0f), PieceColour(12));
    // The centre button shows only where no piece covers it.
    EXPECT_EQ(At(kCx, kCy), kCentreColour);
    // The pieces follow the arrangement after turns.
    g->Turn(Game::kCentre);
    g->Turn(1);
    ExpectDrawOrder("turned");
    EXPECT_EQ(At(kCx - 100.0f + 5.0f, kCy - 100.0f + 5.0f), PieceColour(12));
}

INSTANTIATE_TEST_SUITE_P(Gl, RotateRectExtPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
