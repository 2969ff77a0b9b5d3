// The cash machine, played through the level: a game at (100, 100) whose rect reaches 100 left
// and up of it and 600 right and down, so that level points are game points plus 100. Two coin
// kinds (values 1 and 5, 20-unit squares) stack at (0, 300) and (100, 300), 5 units apart
// upwards; five receivers at the origin carry 80-unit squares centred on (i x 100, 100) as their
// geometry. Twelve pieces are dealt with the generator seeded with 1.
#include "engine/minigames/physics_misc/game_cash_machine_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/minigame_font.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace minigametest;
using Game = CGGameCashMachineLevelObject;
using Piece = CGGameCashMachineElement;
using Receiver = CGGameCashMachineReceiverElement;

constexpr float kOff = 100.0f;

class CashMachine : public CFontGameTest {
protected:
    CashMachine() : CFontGameTest(u"font") {}

    CGExpSimpleGeometryR* Quad(float cx, float cy, float half) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{cx - half, cy - half, cx + half, cy + half, 0.0f};
        spec.simpleMaterial = true;
        spec.build = true;
        m_geometries.push_back(
            TRefPtr<CGExpSimpleGeometryR>::Adopt(renderfix::MakeQuadGeometry(Renderer(), spec)));
        return m_geometries.back().Get();
    }
    Piece* Kind(Game* g, int32_t value, bool coin, float x) {
        Piece* kind = g->AddPaletteEntry(value, coin);
        kind->m_vPos = CGVec3{x, 300.0f, 0.0f};
        kind->m_fShiftByY = -5.0f;
        kind->m_pNormalGeometry.Reset(Quad(0.0f, 0.0f, 10.0f));
        kind->m_pOverGeometry.Reset(Quad(0.0f, 0.0f, 10.0f));
        kind->m_pReceiverGeometry.Reset(Quad(0.0f, 0.0f, 5.0f));
        return kind;
    }
    Game* MakeGame(int32_t receivers = 5, bool coins = true) {
        auto* g = Place<Game>(10027, u"cash", kOff, kOff);
        g->m_rcGame = CGRect{-100.0f, -100.0f, 600.0f, 600.0f, 0.0f};
        if (coins) {
            Kind(g, 1, true, 0.0f);
            Kind(g, 5, true, 100.0f);
        }
        for (int32_t i = 0; i < receivers; ++i) {
            Receiver* r = g->AddReceiver();
            r->m_pNormalGeometry.Reset(Quad(static_cast<float>(i) * 100.0f, 100.0f, 40.0f));
            testsupport::SBoolValue on(true);
            EXPECT_TRUE(r->SetParam(u"m_blLabel", on));
            r->PeekLabel()->m_strFontName.Assign(u"font");
        }
        g->SetFrame(cur.Get());
        return g;
    }
    static std::u16string Label(const Receiver* r) {
        std::u16string out;
        const CGTextBlock& block = r->PeekLabel()->m_TextBlock;
        for (uint32_t i = 0; i < block.GetLineCount(); ++i)
            out += block.GetLine(i)->GetText();
        return out;
    }
    // Picks a piece of the value from the tray and drops it into receiver r.
    bool Deposit(Game* g, int32_t value, int32_t r) {
        for (int32_t i = 0; i < g->GetPieceCount(); ++i) {
            const Piece* p = g->PeekPiece(i);
            if (p->m_nValue != value || p->GetState() == CGGameCashMachineStatic::STATE_DEPOSITED) continue;
            Click(p->m_vPos.x + kOff, p->m_vPos.y + kOff);
            if (g->GetHeld() < 0) return false;
            Click(static_cast<float>(r) * 100.0f + kOff, 100.0f + kOff);
            return g->GetHeld() == -1;
        }
        return false;
    }
    static int32_t CountState(Game* g, int32_t state) {
        int32_t n = 0;
        for (int32_t i = 0; i < g->GetPieceCount(); ++i)
            n += g->PeekPiece(i)->GetState() == state ? 1 : 0;
        return n;
    }
    static std::vector<float> Corners(const CGRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    static bool Done(Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }

    std::vector<TRefPtr<CGExpSimpleGeometryR>> m_geometries;
};

TEST_F(CashMachine, TargetsAreDealtFromPairsOfPiecesAndTheSkipAloneCompletes) {
    Game* g = MakeGame();
    StartLevel();
    ASSERT_EQ(g->GetPieceCount(), 12);
    const std::vector<int32_t>& shares = g->GetShares();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0] + shares[1], 12);
    int32_t fives = 0;
    for (int32_t i = 0; i < 12; ++i)
        fives += g->PeekPiece(i)->m_nValue == 5 ? 1 : 0;
    EXPECT_EQ(fives, std::max(shares[1], 0));
    // Each target is two pieces: 2, 6 or 10; the five pairs use ten of the twelve pieces.
    int32_t total = 0;
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t t = g->PeekReceiver(r)->m_nFinishValue;
        EXPECT_TRUE(t == 2 || t == 6 || t == 10) << t;
        total += t;
        EXPECT_EQ(Label(g->PeekReceiver(r)), u"0 < " + Utf8ToUtf16(std::to_string(t)));
    }
    const int32_t fivesUsed = (total - 10) / 4;
    EXPECT_LE(fivesUsed, fives);
    EXPECT_GE(fivesUsed, fives - 2);
    // Every piece is stacked on its kind's place, each 5 units above the last.
    std::vector<int32_t> perKind(2, 0);
    for (int32_t i = 0; i < 12; ++i) {
        const Piece* p = g->PeekPiece(i);
        EXPECT_FLOAT_EQ(p->m_vPos.x, p->m_nPaletteIndex * 100.0f);
        EXPECT_FLOAT_EQ(p->m_vPos.y, 300.0f - 5.0f * static_cast<float>(perKind[p->m_nPaletteIndex]++));
    }

    // Fill every receiver to its target: no completion.
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t t = g->PeekReceiver(r)->m_nFinishValue;
        const int32_t five = (t - 2) / 4;
        for (int32_t n = 0; n < 2; ++n)
            ASSERT_TRUE(Deposit(g, n < five ? 5 : 1, r)) << r;
        EXPECT_EQ(g->PeekReceiver(r)->m_nSum, t);
        EXPECT_NE(Label(g->PeekReceiver(r)).find(u" = "), std::u16string::npos);
    }
    EXPECT_EQ(CountState(g, CGGameCashMachineStatic::STATE_DEPOSITED), 10);
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(Done(g));
    // The skip clears the tray and raises the flags; a second skip changes nothing.
    EXPECT_TRUE(SendCmdString(u"cash", u"skip_btn"));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetPieceCount(), 0);
    const uint32_t flags = g->m_nFlags;
    EXPECT_TRUE(SendCmd(u"cash", kMiniGameCmdDoSkip));
    EXPECT_EQ(g->m_nFlags, flags);
    EXPECT_EQ(Draw(), 0);
}

TEST_F(CashMachine, EdgeCasesOfDealingAndPicking) {
    // No palette: nothing is dealt and every target is 0.
    {
        Game* g = MakeGame(2, false);
        g->InitGame();
        EXPECT_EQ(g->GetPieceCount(), 0);
        EXPECT_EQ(Label(g->PeekReceiver(1)), u"0 = 0");
    }
    // A stored count that would stall the deal is bounded.
    {
        Game* g = MakeGame(1, false);
        Kind(g, 1, true, 0.0f);
        g->m_nElementsCount = 0x7FFFFFFF;
        g->InitGame();
        EXPECT_EQ(g->GetPieceCount(), 4096);
    }
    // Five kinds share three pieces: a share of 0 or below deals nothing, the last takes the rest.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SeedRandom(seed);
        Game* g = MakeGame(1, false);
        for (int32_t k = 0; k < 5; ++k)
            Kind(g, k + 1, true, static_cast<float>(k) * 30.0f);
        g->m_nElementsCount = 3;
        g->InitGame();
        const std::vector<int32_t>& shares = g->GetShares();
        EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0), 3) << seed;
        int32_t dealt = 0;
        for (int32_t s : shares)
            dealt += std::max(s, 0);
        EXPECT_EQ(g->GetPieceCount(), dealt) << seed;
    }
}

TEST_F(CashMachine, PiecesAreHeldReturnedAndKeptByTheirReceivers) {
    Game* g = MakeGame();
    StartLevel();
    ASSERT_TRUE(Deposit(g, 1, 0));
    // The deposited piece lies inside receiver 0 and draws its receiver geometry.
    int32_t deposited = -1;
    for (int32_t i = 0; i < g->GetPieceCount(); ++i)
        if (g->PeekPiece(i)->GetState() == CGGameCashMachineStatic::STATE_DEPOSITED) deposited = i;
    ASSERT_GE(deposited, 0);
    const CGVec3 at = g->PeekPiece(deposited)->m_vPos;
    EXPECT_GE(at.x, -40.0f);
    EXPECT_LE(at.x, 40.0f);
    // Clicking it picks nothing: the topmost hit is the deposited piece itself.
    Click(at.x + kOff, at.y + kOff);
    EXPECT_EQ(g->GetHeld(), -1);
    // A piece held: a click outside the game keeps it, a click on empty space returns it on top of
    // its stack.
    const Piece* top = nullptr;
    for (int32_t i = 0; i < g->GetPieceCount(); ++i) {
        const Piece* p = g->PeekPiece(i);
        if (p->m_nPaletteIndex == 0 && p->GetState() == CGGameCashMachineStatic::STATE_NORMAL &&
            (!top || p->m_vPos.y < top->m_vPos.y))
            top = p;
    }
    ASSERT_NE(top, nullptr);
    const CGVec3 home = top->m_vPos;
    Click(home.x + kOff, home.y + kOff - 9.0f);
    const int32_t held = g->GetHeld();
    ASSERT_GE(held, 0);
    const Piece* piece = g->PeekPiece(held);
    EXPECT_EQ(piece, top);
    Move(450.0f + kOff, 450.0f + kOff);
    EXPECT_FLOAT_EQ(piece->m_vPos.x, 450.0f);
    g->OnMouseLBtnDown(-150.0f, 0.0f, 0);
    EXPECT_EQ(g->GetHeld(), held);
    Click(450.0f + kOff, 450.0f + kOff);
    EXPECT_EQ(g->GetHeld(), -1);
    EXPECT_EQ(piece->GetState(), CGGameCashMachineStatic::STATE_NORMAL);
    EXPECT_FLOAT_EQ(piece->m_vPos.x, home.x);
    EXPECT_FLOAT_EQ(piece->m_vPos.y, home.y);
    // "reset" while a piece is held: the receivers empty, the held piece is still dropped next.
    Click(home.x + kOff, home.y + kOff - 9.0f);
    ASSERT_GE(g->GetHeld(), 0);
    const int32_t value = g->PeekPiece(g->GetHeld())->m_nValue;
    EXPECT_TRUE(SendCmdString(u"cash", u"reset"));
    EXPECT_EQ(g->PeekReceiver(0)->m_nSum, 0);
    EXPECT_EQ(CountState(g, CGGameCashMachineStatic::STATE_DEPOSITED), 0);
    Click(200.0f + kOff, 100.0f + kOff);
    EXPECT_EQ(g->PeekReceiver(2)->m_nSum, value);
    EXPECT_FALSE(Done(g));
}

TEST_F(CashMachine, NotesFillRowsOfThreeAndAPieceAsWideAsTheReceiverLiesAtItsLeft) {
    Game* g = MakeGame(1, false);
    Piece* note = Kind(g, 10, false, 0.0f);
    g->m_nSortingMode = Game::SORT_BY_THREE;
    g->m_nElementsCount = 6;
    StartLevel();
    ASSERT_EQ(g->GetNoteCount(), 6);
    std::vector<CGVec3> placed;
    for (int32_t n = 0; n < 4; ++n) {
        ASSERT_TRUE(Deposit(g, 10, 0));
        for (int32_t i = 0; i < g->GetPieceCount(); ++i) {
            const Piece* p = g->PeekPiece(i);
            if (p->m_blPlaced && std::none_of(placed.begin(), placed.end(), [&](const CGVec3& v) {
                    return v.x == p->m_vPos.x && v.y == p->m_vPos.y && v.z == p->m_vPos.z;
                }))
                placed.push_back(p->m_vPos);
        }
    }
    ASSERT_EQ(placed.size(), 4u);
    // Inner rect -40..40 less a 10-wide note: T = 70; middle, right, left, then middle again.
    EXPECT_FLOAT_EQ(placed[0].x, -40.0f + 35.0f);
    EXPECT_FLOAT_EQ(placed[1].x, -40.0f + 70.0f);
    EXPECT_FLOAT_EQ(placed[2].x, -40.0f);
    EXPECT_FLOAT_EQ(placed[3].x, -40.0f + 35.0f);
    EXPECT_LT(placed[3].y, placed[0].y);
    EXPECT_GT(placed[3].z, placed[0].z);
    // Drawing order: the deepest first.
    for (int32_t i = 0; i + 1 < g->GetPieceCount(); ++i)
        EXPECT_GE(g->PeekPiece(i)->m_vPos.z, g->PeekPiece(i + 1)->m_vPos.z);

    // A note as wide as the inner rectangle lands at its left edge in both modes.
    for (int32_t mode : {Game::SORT_RANDOM, Game::SORT_BY_THREE}) {
        note->m_pReceiverGeometry.Reset(Quad(0.0f, 0.0f, 40.0f));
        g->m_nSortingMode = mode;
        g->InitGame();
        ASSERT_TRUE(Deposit(g, 10, 0));
        for (int32_t i = 0; i < g->GetPieceCount(); ++i)
            if (g->PeekPiece(i)->m_blPlaced) {
                EXPECT_FLOAT_EQ(g->PeekPiece(i)->m_vPos.x, -40.0f) << mode;
            }
    }
}

TEST_F(CashMachine, ElementsDrawCloneAndKeepTheirLabels) {
    Game* g = MakeGame(1);
    StartLevel();
    // A held piece without a mouse geometry draws nothing; with one it draws that.
    const SDrawn rest = DrawCalls();
    Click(0.0f + kOff, 300.0f + kOff - 5.0f * static_cast<float>(std::max(g->GetShares()[0], 1) - 1));
    ASSERT_GE(g->GetHeld(), 0);
    EXPECT_EQ(DrawCalls().nQuads, rest.nQuads - 1);
    g->PeekPiece(g->GetHeld())->SetMouseGeometry(Quad(7.0f, 7.0f, 3.0f));
    EXPECT_EQ(DrawCalls().nQuads, rest.nQuads);
    // Zero margins: the inner rectangle is the whole geometry; margins shrink it.
    Receiver* r = g->PeekReceiver(0);
    CGRect inner;
    r->GetInnerRect(inner);
    EXPECT_EQ(Corners(inner), (std::vector<float>{-40.0f, 60.0f, 40.0f, 140.0f}));
    r->m_v3Margin = CGVec3{1.0f, 2.0f, 3.0f};
    r->GetInnerRect(inner);
    EXPECT_EQ(Corners(inner), (std::vector<float>{-39.0f, 63.0f, 38.0f, 137.0f}));
    // A clone shares its kind's geometries; releasing it leaves them with the kind.
    Piece* kind = g->PeekPaletteEntry(0);
    CGGameCashMachineStatic* clone = kind->Clone();
    EXPECT_EQ(clone->m_pNormalGeometry, kind->m_pNormalGeometry);
    EXPECT_EQ(static_cast<Piece*>(clone)->m_pReceiverGeometry, kind->m_pReceiverGeometry);
    clone->Release();
    ASSERT_NE(kind->m_pNormalGeometry, nullptr);
    EXPECT_TRUE(kind->m_pNormalGeometry->HitTest(0.0f, 0.0f, nullptr));
    // A flying element moves toward its target at 128 units a second and lands within 0.1.
    auto* flyer = static_cast<Piece*>(kind->Clone());
    flyer->SetState(CGGameCashMachineStatic::STATE_FLYING);
    flyer->m_vPos = CGVec3{0.0f, 0.0f, 0.0f};
    flyer->m_vFlightTarget = CGVec2{3.0f, 4.0f};
    flyer->Update(0.01f);
    EXPECT_FLOAT_EQ(flyer->m_vPos.x, 0.768f);
    EXPECT_FLOAT_EQ(flyer->m_vPos.y, 1.024f);
    EXPECT_FLOAT_EQ(flyer->m_fAlpha, 1.0f);
    flyer->Update(0.01f);
    EXPECT_LT(flyer->m_fAlpha, 1.0f);
    flyer->m_vPos = CGVec3{3.05f, 4.0f, 0.0f};
    flyer->Update(0.01f);
    EXPECT_EQ(flyer->GetState(), CGGameCashMachineStatic::STATE_NORMAL);
    flyer->Release();
    // Sounds are loaded for the palette only.
    kind->m_strSndFilename.Assign(SoundFile("coin.wav").c_str());
    g->SetServices(Renderer(), Sound());
    EXPECT_NE(kind->PeekSound(), nullptr);
    EXPECT_EQ(g->PeekPiece(0)->PeekSound(), nullptr);
    // Properties: the base's six and the kind's four; a wrong type is refused.
    EXPECT_EQ(kind->GetParamCount(), 10);
    EXPECT_EQ(r->GetParamType(u"m_blGameOverCondition"), EPT_NONE);
    CEditParamValue wrong;
    wrong.m_nType = EPT_FLOAT;
    EXPECT_FALSE(kind->SetParam(u"m_nValue", wrong));
    EXPECT_EQ(g->GetParamCount(), 39 + 10);
    // A receiver record with a label makes one on reading, even with the label flag clear.
    r->m_blLabel = false;
    CGLevelObject* copy = ReadRecord(Record(*g));
    ASSERT_NE(copy, nullptr);
    const Receiver* read = static_cast<Game*>(copy)->PeekReceiver(0);
    EXPECT_FALSE(read->m_blLabel);
    ASSERT_NE(read->PeekLabel(), nullptr);
    EXPECT_EQ(read->PeekLabel()->m_strFontName.Compare(u"font"), 0);
    copy->CleanUp();
    copy->Release();
}

TEST_F(CashMachine, ASavedGameIsDealtAfreshUnlessCompleted) {
    Game* g = MakeGame();
    StartLevel();
    for (int32_t r = 0; r < 3; ++r)
        ASSERT_TRUE(Deposit(g, 1, r) || Deposit(g, 5, r));
    auto* back = SaveAndReload<Game>(u"cash");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPieceCount(), 0);
    m_back->OnTimeUpdate(0.02f);
    EXPECT_EQ(back->GetPieceCount(), 12);
    EXPECT_EQ(CountState(back, CGGameCashMachineStatic::STATE_NORMAL), 12);
    EXPECT_EQ(back->GetReceiverCount(), 5);
    int32_t total = 0;
    for (int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(back->PeekReceiver(r)->m_nSum, 0);
        total += back->PeekReceiver(r)->m_nFinishValue;
    }
    EXPECT_GE(total, 10);
    const Piece* p = back->PeekPiece(back->PickElement(100.0f, 300.0f));
    ASSERT_NE(p, nullptr);
    back->OnMouseLBtnDown(p->m_vPos.x + kOff, p->m_vPos.y + kOff, 0);
    ASSERT_GE(back->GetHeld(), 0);
    back->OnMouseLBtnDown(300.0f + kOff, 100.0f + kOff, 0);
    EXPECT_EQ(back->PeekReceiver(3)->m_nSum, 5);

    // A completed game reads back completed, with nothing dealt.
    SendCmd(u"cash", kMiniGameCmdDoSkip);
    back = SaveAndReload<Game>(u"cash");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Done(back));
    m_back->OnTimeUpdate(0.02f);
    EXPECT_EQ(back->GetPieceCount(), 0);
    // The state record (labels aside: a nested object's block position is not kept).
    for (int32_t r = 0; r < 5; ++r)
        g->PeekReceiver(r)->ResetLabel(false);
    Bytes main;
    EXPECT_TRUE(StateRoundTrip(*g, &main));
    EXPECT_GT(main.size(), 100u);
}

TEST_F(CashMachine, BadRecordsAreRefused) {
    Game* g = MakeGame(1);
    g->m_nSortingMode = Game::SORT_BY_THREE;
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameCashMachineLevelObject::Load");
    // The palette count follows the 12 of the elements count; the receiver count follows the
    // palette.
    const uint8_t counts[] = {12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(counts), std::end(counts));
    ASSERT_NE(at, record.end());
    const size_t palette = static_cast<size_t>(at - record.begin()) + 4;
    ExpectHostileCountsRefused(record, palette);
    // The label's class id (8) must be the text string's; the geometry class word must be 1.
    const uint8_t label[] = {1, 0, 0, 0, 8, 0, 0, 0};
    const auto labelAt = std::search(record.begin(), record.end(), std::begin(label), std::end(label));
    ASSERT_NE(labelAt, record.end());
    EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(labelAt - record.begin()) + 4, 9)));
    EXPECT_TRUE(LogHas(u"label class id"));
    // The first kind: its version, the normal geometry's presence word, then its class word.
    EXPECT_FALSE(Reads(Patched(record, palette + 12, 2)));
    // Version 1 has no sorting mode: it reads as Random.
    const uint8_t head[] = {2, 0, 0, 0, 4, 0, 0, 0, 'c', 0};
    const auto headAt = std::search(record.begin(), record.end(), std::begin(head), std::end(head));
    ASSERT_NE(headAt, record.end());
    CGLevelObject* old = ReadRecord(Patched(record, static_cast<size_t>(headAt - record.begin()), 1));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(static_cast<Game*>(old)->m_nSortingMode, Game::SORT_RANDOM);
    old->CleanUp();
    old->Release();
    // The receiver count of a game without receivers stands before the sorting mode.
    g->ClearArray(u"m_arrReceiverElements");
    const Bytes bare = Record(*g);
    ExpectHostileCountsRefused(bare, bare.size() - 8);
}

} // namespace
