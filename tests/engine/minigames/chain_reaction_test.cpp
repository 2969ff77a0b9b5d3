// The chain reaction, played through the level: a 2 x 3 matrix of 100-unit cells at (100, 100)
// whose pieces are built so that one chain covers all: 0 -> 3 (column, colour) -> 5 (row, type,
// over piece 4) -> 2 (column, colour) -> 1 (row, type) -> 4 (column, colour). Each piece carries a
// two-frame animation per state.
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/minigames/number_fill/chain_reaction_puzzle_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Game = CGChainReactionPuzzleLevelObject;
using Piece = CGChainReactionPuzzleElement;

// (type, colour) per piece.
constexpr int32_t kPieces[6][2] = {{0, 0}, {3, 4}, {3, 2}, {1, 0}, {5, 4}, {1, 2}};
constexpr int32_t kChain[] = {3, 5, 2, 1, 4};

class ChainReaction : public CMiniGameTest {
protected:
    static CGSpriteAnimation* Animation() {
        auto* animation = new CGSpriteAnimation;
        for (int32_t i = 0; i < 2; ++i) {
            auto* frame = new CGSpriteAnimFrame;
            frame->m_fDelay = 0.1f;
            animation->m_arrFrames.AppendRef(frame);
            frame->Release();
        }
        return animation;
    }
    Game* MakeGame(int32_t pieces = 6, CGRect matrix = CGRect{0, 0, 300, 200, 0}) {
        auto* g = Place<Game>(10001, u"chain", 100.0f, 100.0f);
        g->m_rcGame = CGRect{0, 0, 300, 200, 0};
        g->m_rcCellMatrix = matrix;
        g->m_dwNumColumns = 3;
        g->m_dwNumRows = 2;
        for (int32_t i = 0; i < pieces; ++i) {
            auto* piece = new Piece();
            piece->m_nCellType = kPieces[i % 6][0];
            piece->m_nCellColor = kPieces[i % 6][1];
            CGSpriteAnimation* checked = Animation();
            CGSpriteAnimation* unchecked = Animation();
            piece->SetCheckedAnim(checked);
            piece->SetUncheckedAnim(unchecked);
            checked->Release();
            unchecked->Release();
            g->AddPiece(piece);
            piece->Release();
        }
        g->m_strSndFilename.Assign(SoundFile("chain.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        return g;
    }
    static CGVec2 At(const Game* g, int32_t piece) {
        const Piece* p = g->PeekPiece(piece);
        return CGVec2{100.0f + p->m_vPos.x, 100.0f + p->m_vPos.y};
    }
    // Clicks the piece through the level; whether the effect sound started.
    bool ClickPiece(Game* g, int32_t piece) {
        g->PeekSound()->StopNow();
        const CGVec2 p = At(g, piece);
        Click(p.x, p.y);
        return Playing(g->PeekSound());
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(ChainReaction, ClicksAlongTheChainCompleteWhenEveryPieceIsChecked) {
    Game* g = MakeGame();
    StartLevel();
    EXPECT_TRUE(g->PeekPiece(0)->m_blChecked);
    EXPECT_EQ(g->GetCheckedCount(), 1u);
    for (int32_t k : kChain) {
        EXPECT_FALSE(Done(g)) << k;
        EXPECT_TRUE(ClickPiece(g, k)) << k;
        EXPECT_EQ(g->GetChainEnd(), k);
        EXPECT_TRUE(g->PeekPiece(k)->m_blChecked);
    }
    EXPECT_EQ(g->GetCheckedCount(), 6u);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Solved: the reset plays nothing and changes nothing.
    EXPECT_TRUE(SendCmdString(u"chain", u"reset"));
    EXPECT_FALSE(Playing(g->PeekResetSound()));
    EXPECT_EQ(g->GetChainEnd(), 4);
    // Every piece shows its checked animation; the animations run.
    Tick(0.15f);
    EXPECT_EQ(g->PeekPiece(2)->PeekUncheckedAnim()->m_nCurFrame, 1);
    EXPECT_FALSE(g->Render(Renderer()));
}

TEST_F(ChainReaction, ClicksOffTheChainAreTakenOrRefusedAndChangeNothing) {
    Game* g = MakeGame();
    StartLevel();
    struct SClick {
        const char* szWhy;
        int32_t nPiece;
        bool blTaken;
    } const clicks[] = {
        {"another row and column", 4, true},
        {"same row, nothing shared", 1, true},
        {"the checked piece", 0, false},
    };
    for (const SClick& c : clicks) {
        const CGVec2 p = At(g, c.nPiece);
        EXPECT_EQ(g->OnMouseLBtnDown(p.x, p.y, 0), c.blTaken) << c.szWhy;
        EXPECT_EQ(g->GetCheckedCount(), 1u) << c.szWhy;
        EXPECT_EQ(g->GetChainEnd(), 0) << c.szWhy;
    }
    // Reset before the end: the reset sound and the chain back at piece 0.
    EXPECT_TRUE(ClickPiece(g, 3));
    EXPECT_TRUE(SendCmdString(u"chain", u"reset"));
    EXPECT_TRUE(Playing(g->PeekResetSound()));
    EXPECT_EQ(g->GetChainEnd(), 0);
    EXPECT_FALSE(g->PeekPiece(3)->m_blChecked);

    // Cells taller than wide: the hit square (the cell's width) leaves the cell's top uncovered.
    Game* tall = MakeGame(6, CGRect{0, 0, 300, 400, 0});
    tall->SetID(u"tall");
    tall->Init();
    const CGVec2 p3 = At(tall, 3);
    EXPECT_FALSE(tall->OnMouseLBtnDown(p3.x, p3.y - 60.0f, 0));
    EXPECT_TRUE(tall->OnMouseLBtnDown(p3.x, p3.y - 40.0f, 0));
    EXPECT_EQ(tall->GetChainEnd(), 3);
    // Cells wider than tall: the squares overlap and the later piece wins.
    Game* wide = MakeGame(6, CGRect{0, 0, 300, 100, 0});
    wide->SetID(u"wide");
    wide->Init();
    const CGVec2 p0 = At(wide, 0);
    EXPECT_TRUE(wide->OnMouseLBtnDown(p0.x, p0.y + 30.0f, 0));
    EXPECT_EQ(wide->GetChainEnd(), 3);
    // A piece without animations refuses its animation flags.
    testsupport::SIntValue flags(0x10);
    auto* bare = new Piece();
    EXPECT_FALSE(bare->SetParam(u"m_nAnimFlags", flags));
    EXPECT_TRUE(g->PeekPiece(1)->SetParam(u"m_nAnimFlags", flags));
    bare->Release();
}

TEST_F(ChainReaction, FewerOrMorePiecesThanCells) {
    // Five pieces: the chain can check all five, only the skip completes.
    Game* few = MakeGame(5);
    StartLevel();
    for (int32_t k : {3, 2, 1, 4})
        few->OnMouseLBtnDown(At(few, k).x, At(few, k).y, 0);
    EXPECT_FALSE(Done(few));
    EXPECT_TRUE(SendCmd(u"chain", 13));
    EXPECT_TRUE(Done(few));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(few->PeekPiece(i)->m_blChecked);
    // Nine pieces on six cells: complete at six checked.
    Game* many = MakeGame(9);
    many->SetID(u"many");
    many->Init();
    for (int32_t k : kChain)
        many->OnMouseLBtnDown(At(many, k).x, At(many, k).y, 0);
    EXPECT_TRUE(Done(many));
    EXPECT_EQ(many->GetParamCount(), 39 + 22);
}

TEST_F(ChainReaction, ASavedGameRestartsTheChainAtPieceZero) {
    Game* g = MakeGame();
    StartLevel();
    ASSERT_NE(SaveAndReload<Game>(u"chain"), nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ClickPiece(g, kChain[i]));
    EXPECT_TRUE(StateRoundTrip(*g));
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    auto* back = static_cast<Game*>(FindBack(u"chain"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetChainEnd(), 0);
    EXPECT_EQ(back->GetCheckedCount(), 1u);
    EXPECT_FALSE(back->PeekPiece(3)->m_blChecked);
    ASSERT_NE(back->PeekPiece(3)->PeekCheckedAnim(), nullptr);
    for (int32_t k : kChain)
        EXPECT_TRUE(back->OnMouseLBtnDown(At(back, k).x, At(back, k).y, 0)) << k;
    EXPECT_TRUE(Done(back));
}

TEST_F(ChainReaction, CutAndHostileRecordsAreRefusedAndColumnlessOnesLoad) {
    Game* g = MakeGame(2);
    g->m_strSndFilename.Empty();
    g->m_strSndResetFilename.Empty();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGChainReactionPuzzleLevelObject::Load");
    // The columns and rows follow the cell-matrix rect (300 x 200).
    const uint8_t counts[] = {3, 0, 0, 0, 2, 0, 0, 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(counts), std::end(counts));
    ASSERT_NE(at, record.end());
    const size_t cols = static_cast<size_t>(at - record.begin());
    // Pieces on a matrix the editor set to 0 or -1 columns load; layout and clicks wait for columns.
    for (const int32_t columns : {0, -1}) {
        CGLevelObject* read = ReadRecord(Patched(record, cols, columns));
        ASSERT_NE(read, nullptr) << columns;
        auto* columnless = static_cast<Game*>(read);
        EXPECT_EQ(columnless->GetPieceCount(), g->GetPieceCount());
        EXPECT_FALSE(columnless->OnMouseLBtnDown(At(g, 1).x, At(g, 1).y, 0));
        read->CleanUp();
        read->Release();
    }
    // The piece count: after the marker's presence word and the empty scenery.
    const uint8_t tail[] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    const auto pieces = std::search(record.begin(), record.end(), std::begin(tail), std::end(tail));
    ASSERT_NE(pieces, record.end());
    ExpectHostileCountsRefused(record, static_cast<size_t>(pieces - record.begin()) + 8);
    // An animation record that does not read fails the load.
    CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(SaveSpriteAnimation(f, g->PeekPiece(0)->PeekCheckedAnim()));
    const Bytes animation(f.GetData(), f.GetData() + f.GetSize(false));
    const auto found = std::search(record.begin(), record.end(), animation.begin(), animation.end());
    ASSERT_NE(found, record.end());
    EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(found - record.begin()), 99)));
    EXPECT_TRUE(LogHas(u"piece animation"));

    // The editor's column count at 0: no layout, no clicks.
    testsupport::SIntValue zero(0);
    EXPECT_TRUE(g->SetParam(u"m_dwNumColumns", zero));
    g->Init();
    EXPECT_FALSE(g->OnMouseLBtnDown(At(g, 1).x, At(g, 1).y, 0));
}

} // namespace

namespace {

TEST_F(ChainReaction, BothEffectsTravelInTheRecordAndUnknownEffectTypesAreRefused) {
    RegisterParticleSystemClasses();
    Game* g = MakeGame(2);
    g->m_strSndFilename.Empty();
    g->m_strSndResetFilename.Empty();
    g->m_pPSEffect = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    g->m_pPSSelectEffect = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    ASSERT_NE(g->m_pPSSelectEffect, nullptr);
    StartLevel();
    Tick(0.1f);
    Game* back = SaveAndReload<Game>(u"chain");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->m_pPSSelectEffect, nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = Record(*g);
    CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystem(g->m_pPSSelectEffect, f));
    const Bytes effect(f.GetData(), f.GetData() + f.GetSize(false));
    auto found = std::search(record.begin(), record.end(), effect.begin(), effect.end());
    ASSERT_NE(found, record.end());
    // The second copy in the record is the select effect.
    const auto second = std::search(found + 1, record.end(), effect.begin(), effect.end());
    ASSERT_NE(second, record.end());
    EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(second - record.begin()), 999)));
    EXPECT_TRUE(LogHas(u"select effect"));
}

} // namespace
