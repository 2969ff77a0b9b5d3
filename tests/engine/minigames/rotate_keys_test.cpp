// Rotate keys: keys picked and put in their holes, linked holes turned back from the seeded
// scramble with animated turns, the skip and reset commands, the editor's layout mode, saved boards
// (a board read while turning has every key in its hole) and damaged records.
#include "engine/minigames/physics_misc/game_rotate_keys_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/random_draws.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"
#include "tests/fixtures/support/state_probe.h"

#include <algorithm>
#include <cmath>

using namespace minigametest;

template <>
struct DI20::TStateProbe<DI20::CGGameRotateKeysLevelObject> {
    static int64_t TurnSteps(const DI20::CGGameRotateKeysLevelObject& g) { return g.m_nTurnSteps; }
};

namespace {

using CGRotateKeys = CGGameRotateKeysLevelObject;
constexpr float kStep = CGRotateKeys::kTurnStep;

class RotateKeys : public CMiniGameTest {
protected:
    // A square of half-width half with a plain material (drawn on the null device).
    CGExpSimpleGeometryR* Piece(float half, const char16_t* name) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-half, -half, half, half, 0.0f};
        spec.name = name;
        spec.simpleMaterial = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    // Hole i at (100 i - 100, -50) and key j at (100 j - 100, 60) about (200, 200); hole 0 takes key
    // 2, hole 1 key 0, hole 2 key 1; hole 0 turns hole 1 by twice the step.
    CGRotateKeys* MakeGame(int32_t holes = 3, int32_t shuffle = 3) {
        auto* g = Place<CGRotateKeys>(10031, u"keys");
        g->m_vPos = CGVec3{200.0f, 200.0f, 0.0f};
        g->m_rcGame = CGRect{-150.0f, -100.0f, 150.0f, 100.0f, 0.0f};
        g->m_nShuffleCount = shuffle;
        g->m_fRotateTime = 1.0f;
        g->m_strSndTakeKey.Assign(SoundFile("take.wav").c_str());
        g->m_strSndReturnKey.Assign(SoundFile("return.wav").c_str());
        g->m_strSndEnterKey.Assign(SoundFile("enter.wav").c_str());
        g->m_strSndRotateKey.Assign(SoundFile("rotate.wav").c_str());
        const int32_t keyOf[] = {2, 0, 1};
        for (int32_t i = 0; i < holes; ++i) {
            CGRotateKeys::CKeyHole* hole = g->AddHole();
            hole->m_vPos = CGVec2{100.0f * static_cast<float>(i) - 100.0f, -50.0f};
            hole->m_nKeyIndex = keyOf[i % 3];
            hole->m_pGeomNorm = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(20.0f, u"hole"));
            hole->m_pGeomOver = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(20.0f, u"hole over"));
            hole->m_pGeomKey = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(10.0f, u"hole key"));
            CGRotateKeys::CKeys* key = g->AddKey();
            key->m_vPos = CGVec2{100.0f * static_cast<float>(i) - 100.0f, 60.0f};
            key->m_pGeomNorm = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(15.0f, u"key"));
            key->m_pGeomOver = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(15.0f, u"key over"));
            key->m_pGeomMouse = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(15.0f, u"key held"));
        }
        if (holes > 1) g->PeekHole(0)->AddLink(1, 2.0f);
        g->PrecacheResources(Renderer(), Sound());
        return g;
    }
    // The holes the seeded scramble of count turns picks among n holes.
    static std::vector<int32_t> ScrambleDraws(uint32_t seed, int32_t count, int32_t holes) {
        SeedRandom(seed);
        std::vector<int32_t> draws;
        for (int32_t i = 0; i < count; ++i)
            draws.push_back(static_cast<int32_t>(static_cast<uint32_t>(RandomValue()) %
                                                 static_cast<uint32_t>(holes - 1)));
        SeedRandom(seed);
        return draws;
    }
    void Hole(int32_t i) { Click(100.0f + 100.0f * static_cast<float>(i), 150.0f); }
    void Key(int32_t j) { Click(100.0f + 100.0f * static_cast<float>(j), 260.0f); }
    // Puts every key in its hole (key 2 in hole 0, key 0 in hole 1, key 1 in hole 2).
    void PlaceAllKeys() {
        for (int32_t hole : {0, 1, 2}) {
            Key((hole + 2) % 3);
            Hole(hole);
        }
    }
    // Ticks until the running turn ends.
    void FinishTurn() {
        for (int i = 0; i < 6; ++i)
            Tick(0.25f);
    }
    bool Heard(const char16_t* name) { return Sound()->IsFxPlaying(name); }
    void Hush() { Sound()->StopFx(nullptr); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    static bool Upright(float angle) { return std::cos(static_cast<double>(angle)) >= 0.99999; }
};

} // namespace

TEST_F(RotateKeys, KeysGoInAndTurningBackTheScrambleSolves) {
    CGRotateKeys* g = MakeGame();
    const std::vector<int32_t> draws = ScrambleDraws(7, 3, 3);
    StartLevel();
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Placing);
    // The scramble replays the generator: hole 0 also turns hole 1 by twice the step.
    float expected[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t d : draws) {
        if (d == 0) expected[1] += -kStep * 2.0f;
        expected[d] += -kStep;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(g->PeekHole(i)->m_fAngle, expected[i]) << i;
        EXPECT_FLOAT_EQ(g->PeekHole(i)->m_fResetAngle, expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(g->PeekHole(2)->m_fAngle, 0.0f); // the last hole is never drawn

    // Pick key 0: it follows the pointer; a click beside every hole keeps it held.
    Move(100.0f, 260.0f);
    EXPECT_EQ(g->GetHoveredKey(), 0);
    Hush();
    Key(0);
    EXPECT_EQ(g->GetHeldKey(), 0);
    EXPECT_TRUE(Heard(u"take.wav"));
    Move(160.0f, 100.0f);
    EXPECT_FLOAT_EQ(g->PeekKey(0)->m_vHeldPos.x, -40.0f);
    EXPECT_FLOAT_EQ(g->PeekKey(0)->m_vHeldPos.y, -100.0f);
    Click(150.0f, 200.0f);
    EXPECT_EQ(g->GetHeldKey(), 0);
    // A wrong hole sends it home.
    Hush();
    Hole(0);
    EXPECT_EQ(g->GetHeldKey(), -1);
    EXPECT_TRUE(Heard(u"return.wav"));
    EXPECT_FALSE(g->PeekHole(0)->m_blHoldsKey);
    EXPECT_FLOAT_EQ(g->PeekKey(0)->m_vHeldPos.x, g->PeekKey(0)->m_vPos.x);
    // Leaving the board drops a held key.
    Key(1);
    EXPECT_EQ(g->GetHeldKey(), 1);
    Move(5.0f, 5.0f);
    EXPECT_EQ(g->GetHeldKey(), -1);

    // The right hole takes its key, which leaves home; the last one switches to turning.
    Key(2);
    Hush();
    Hole(0);
    EXPECT_TRUE(Heard(u"enter.wav"));
    EXPECT_TRUE(g->PeekHole(0)->m_blHoldsKey);
    EXPECT_FALSE(g->PeekKey(2)->m_blShown);
    EXPECT_EQ(g->PickKey(CGVec2{100.0f, 60.0f}), -1);
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
    Key(0);
    Hole(1);
    Key(1);
    Hole(2);
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Turning);

    // Turn the scramble back, last draw first; each turn runs a second and ignores clicks.
    for (size_t k = draws.size(); k-- > 0;) {
        EXPECT_FALSE(Done(g));
        const int32_t hole = draws[k];
        const float before = g->PeekHole(hole)->m_fAngle;
        Hush();
        Hole(hole);
        EXPECT_TRUE(Heard(u"rotate.wav"));
        ASSERT_EQ(g->GetState(), CGRotateKeys::State_TurnRunning);
        EXPECT_FLOAT_EQ(g->PeekHole(hole)->m_fAngle, before + kStep);
        Tick(0.5f);
        EXPECT_NEAR(g->PeekHole(hole)->m_fShownAngle, before + kStep * 0.5f, 1e-5f);
        Hole(2 - hole); // ignored while turning
        EXPECT_EQ(g->GetState(), CGRotateKeys::State_TurnRunning);
        FinishTurn();
        EXPECT_FLOAT_EQ(g->PeekHole(hole)->m_fShownAngle, g->PeekHole(hole)->m_fAngle);
    }
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsFinished());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Upright(g->PeekHole(i)->m_fAngle)) << i;
    // Solved: the pointer handlers answer false.
    EXPECT_FALSE(g->OnMouseLBtnDown(100.0f, 150.0f, 0));
    EXPECT_FALSE(g->OnMouseOver(100.0f, 150.0f, 0));
    // The completion runs at every update: cleared flags rise again.
    g->ClearCompletion();
    Tick(0.1f);
    EXPECT_TRUE(Done(g));
}

TEST_F(RotateKeys, DrawingShowsHighlightsKeysAndTurns) {
    CGRotateKeys* g = MakeGame(3, 0);
    StartLevel();
    // Three holes and three keys at home.
    EXPECT_EQ(DrawCalls().nQuads, 6);
    // A held key over an empty hole highlights it (the held key draws its mouse geometry).
    Key(2);
    Move(100.0f, 150.0f);
    EXPECT_EQ(g->GetHoveredHole(), 0);
    EXPECT_EQ(DrawCalls().nQuads, 7);
    Hole(0); // in: the hole draws the key instead of the key at home
    EXPECT_EQ(DrawCalls().nQuads, 6);
    // Over a hole that holds its key, no highlight while placing.
    Key(0);
    Move(100.0f, 150.0f);
    EXPECT_EQ(g->GetHoveredHole(), 0);
    EXPECT_EQ(DrawCalls().nQuads, 6);
    Hole(1);
    Key(1);
    Hole(2);
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Turning);
    // Turning: a hovered hole is highlighted whether or not it holds its key.
    Move(100.0f, 150.0f);
    EXPECT_EQ(DrawCalls().nQuads, 7);
    // Unscrambled, all keys in: the board stays turning until a turn ends upright.
    EXPECT_FALSE(Done(g));
    Hole(2);
    FinishTurn();
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Turning);
    for (int i = 0; i < 7; ++i) {
        Hole(2);
        FinishTurn();
    }
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->Render(Renderer()));
    EXPECT_FALSE(g->Render(nullptr));
}

TEST_F(RotateKeys, LinksTurnOneLevelAndBadIndexesAreSkipped) {
    CGRotateKeys* g = MakeGame(3, 0);
    // Hole 1 also turns hole 2, hole 0 turns itself once more and names a hole that does not exist.
    g->PeekHole(1)->AddLink(2, 1.0f);
    g->PeekHole(0)->AddLink(0, 0.5f);
    g->PeekHole(0)->AddLink(9, 1.0f);
    g->PeekHole(0)->AddLink(-1, 1.0f);
    StartLevel();
    g->TurnHole(0, kStep);
    EXPECT_FLOAT_EQ(g->PeekHole(0)->m_fAngle, kStep * 1.5f);
    EXPECT_FLOAT_EQ(g->PeekHole(1)->m_fAngle, kStep * 2.0f);
    EXPECT_FLOAT_EQ(g->PeekHole(2)->m_fAngle, 0.0f); // a dependant's own links are not followed
    g->TurnHole(3, kStep);                           // no such hole: nothing
    g->TurnHole(-1, kStep);
    EXPECT_FLOAT_EQ(g->PeekHole(1)->m_fAngle, kStep * 2.0f);
    // A hole naming no key never receives one: the board stays placing.
    g->InitBoard();
    g->PeekHole(2)->m_nKeyIndex = 5;
    Key(2);
    Hole(0);
    Key(0);
    Hole(1);
    Key(1);
    Hole(2);
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
    EXPECT_EQ(g->GetHeldKey(), -1); // sent home
    // The upright test: within the single-precision cosine tolerance of a whole turn.
    g->PeekHole(0)->m_fAngle = 0.004f;
    g->PeekHole(1)->m_fAngle = 6.2831855f * 2.0f;
    g->PeekHole(2)->m_fAngle = -0.0044f;
    EXPECT_TRUE(g->AreHolesUpright(false));
    EXPECT_FALSE(g->AreHolesUpright(true));
    g->PeekHole(2)->m_fAngle = 0.0046f;
    EXPECT_FALSE(g->AreHolesUpright(false));
}

TEST_F(RotateKeys, ScrambleNeedsTwoHolesAndAPositiveCount) {
    const struct {
        int32_t holes;
        int32_t shuffle;
        bool turned;
    } cases[] = {
        {1, 5, false}, {3, 0, false}, {3, -4, false}, {2, 3, true}, {0, 3, false},
    };
    for (const auto& c : cases) {
        CGRotateKeys* g = MakeGame(c.holes, c.shuffle);
        g->InitBoard();
        bool turned = false;
        for (int32_t i = 0; i < g->GetHoleCount(); ++i) {
            turned = turned || g->PeekHole(i)->m_fAngle != 0.0f;
            EXPECT_EQ(g->PeekHole(i)->m_fResetAngle, g->PeekHole(i)->m_fAngle);
        }
        EXPECT_EQ(turned, c.turned) << c.holes << " " << c.shuffle;
        EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
        // A board that is not upright is not scrambled again and keeps its reset layout.
        if (c.turned) {
            const float angle = g->PeekHole(0)->m_fAngle;
            g->PeekHole(0)->m_fResetAngle = 1.0f;
            g->InitBoard();
            EXPECT_EQ(g->PeekHole(0)->m_fAngle, angle);
            EXPECT_EQ(g->PeekHole(0)->m_fResetAngle, 1.0f);
        }
        cur->RemoveChild(g);
    }
    // Two holes that name one key: the key in one cannot be picked for the other.
    CGRotateKeys* g = MakeGame(3, 0);
    g->PeekHole(1)->m_nKeyIndex = 2;
    StartLevel();
    Key(2);
    Hole(0);
    Key(2);
    EXPECT_EQ(g->GetHeldKey(), -1);
    Hole(1);
    Key(1);
    Hole(2);
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
}

TEST_F(RotateKeys, TheScrambleMakesAtMost65536TurnsWhateverTheCountAStoredLevelGives) {
    constexpr int32_t kMost = 1 << 16;
    struct SCase {
        int32_t nShuffle;
        int32_t nTurns;
    };
    for (const SCase c :
         {SCase{3, 3}, SCase{kMost, kMost}, SCase{kMost + 1, kMost}, SCase{0x7FFFFFFF, kMost}}) {
        CGRotateKeys* g = MakeGame(3, c.nShuffle);
        g->m_strSndRotateKey.Empty();
        // Read back from the level's own record, then started: one draw a turn.
        auto* back = SaveAndReload<CGRotateKeys>(u"keys");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_nShuffleCount, c.nShuffle);
        SeedRandom(5);
        back->InitBoard();
        EXPECT_EQ(DrawsSince(5, kMost + 1), c.nTurns) << c.nShuffle;
        cur->RemoveChild(g);
    }
}

// A turn walks the turned hole's every link: the scramble stops once its turns and the links they
// walked reach 2^21 steps, so a record whose hole holds thousands of links costs no more, while a
// designer's board (a few links a hole) still makes all its turns.
TEST_F(RotateKeys, TheScrambleWalksABoundedNumberOfLinksWhateverTheLinksAStoredLevelGives) {
    constexpr int32_t kMost = 1 << 16;
    constexpr int64_t kWork = int64_t{1} << 21;
    const struct {
        int32_t nLinks;
        bool blAllTurns;
    } cases[] = {{1, true}, {30, true}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLinks);
        CGRotateKeys* g = MakeGame(3, 0x7FFFFFFF);
        g->m_strSndRotateKey.Empty();
        for (int32_t i = 1; i < c.nLinks; ++i)
            g->PeekHole(0)->AddLink(1, 1.0f);
        auto* back = SaveAndReload<CGRotateKeys>(u"keys");
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->PeekHole(0)->GetLinkCount(), c.nLinks);
        SeedRandom(5);
        const int64_t before = TStateProbe<CGRotateKeys>::TurnSteps(*back);
        back->InitBoard();
        const int64_t steps = TStateProbe<CGRotateKeys>::TurnSteps(*back) - before;
        EXPECT_LE(steps, kWork + 1 + c.nLinks);
        const int32_t turns = DrawsSince(5, kMost + 1);
        if (c.blAllTurns)
            EXPECT_EQ(turns, kMost);
        else
            EXPECT_LT(turns, kMost);
        EXPECT_GT(turns, 0);
        cur->RemoveChild(g);
    }
}

TEST_F(RotateKeys, SkipResetAndTheEditorsButtons) {
    CGRotateKeys* g = MakeGame();
    StartLevel();
    const float scrambled0 = g->PeekHole(0)->m_fAngle;
    // Commands: exact "skip_btn" / "btn_skip", a text-less string and DoSkip skip; "reset" in any
    // case resets; other words are taken and do nothing.
    const SCommandCase cases[] = {
        {true, u"skip_btn", 0, true}, {true, u"btn_skip", 0, true},
        {true, nullptr, 0, true},     {true, u"SKIP_BTN", 0, false},
        {true, u"other", 0, false},   {false, nullptr, kMiniGameCmdDoSkip, true},
        {false, nullptr, 4, false},
    };
    for (const auto& c : cases) {
        g->ClearCompletion();
        EXPECT_TRUE(SendCase(u"keys", c));
        EXPECT_EQ(Done(g), c.skips) << (c.text ? Utf16ToUtf8(c.text) : std::string("-"));
        EXPECT_TRUE(SendCmdString(u"keys", u"ReSeT"));
        EXPECT_FALSE(g->PeekHole(0)->m_blHoldsKey);
        EXPECT_TRUE(g->PeekKey(2)->m_blShown);
    }
    // After a skip the holes are drawn upright with their keys, the state and the angles stay.
    EXPECT_TRUE(SendCmd(u"keys", kMiniGameCmdDoSkip));
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
    EXPECT_EQ(g->PeekHole(0)->m_fShownAngle, 0.0f);
    EXPECT_EQ(g->PeekHole(0)->m_fAngle, scrambled0);
    EXPECT_FALSE(g->IsFinished());
    // Reset in the placing state takes every key out again.
    EXPECT_TRUE(SendCmdString(u"keys", u"reset"));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(g->PeekHole(i)->m_blHoldsKey);
        EXPECT_TRUE(g->PeekKey(i)->m_blShown);
    }
    // Turning: a skip keeps the real angles, so the next click turns from them.
    PlaceAllKeys();
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Turning);
    Hole(0);
    FinishTurn();
    EXPECT_TRUE(SendCmdString(u"keys", u"btn_skip"));
    Hole(0);
    EXPECT_FLOAT_EQ(g->PeekHole(0)->m_fAngle, scrambled0 + 2.0f * kStep);
    FinishTurn();
    // Reset while turning restores the scramble with the keys in.
    EXPECT_TRUE(SendCmdString(u"keys", u"reset"));
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Turning);
    EXPECT_EQ(g->PeekHole(0)->m_fAngle, scrambled0);
    EXPECT_EQ(g->PeekHole(0)->m_fShownAngle, scrambled0);
    EXPECT_TRUE(g->PeekHole(0)->m_blHoldsKey);
    EXPECT_FALSE(g->PeekKey(2)->m_blShown);
    // Solved: reset shows the keys at home and the board stays solved; InitBoard leaves it.
    g->SolveAtOnce();
    for (int32_t i = 0; i < 3; ++i)
        g->PeekHole(i)->m_fAngle = 0.0f;
    Hole(1);
    FinishTurn();
    g->PeekHole(0)->m_fAngle = g->PeekHole(1)->m_fAngle = 0.0f;
    Hole(2);
    for (int i = 0; i < 8 && g->GetState() != CGRotateKeys::State_Solved; ++i) {
        FinishTurn();
        if (g->GetState() == CGRotateKeys::State_Turning) Hole(2);
    }
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(SendCmdString(u"keys", u"reset"));
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(g->PeekKey(0)->m_blShown);
    CEditParamValue button;
    button.m_nType = EPT_INT;
    EXPECT_TRUE(g->SetParam(u"m_btnInit", button));
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_Placing);
    EXPECT_FALSE(g->IsFinished());
    EXPECT_TRUE(Done(g)); // the raised flags are not cleared
    EXPECT_TRUE(g->GetParam(u"m_btnSkip", button));
    EXPECT_EQ(button.m_nType, EPT_BOOL);
    EXPECT_TRUE(button.m_blValue);
}

TEST_F(RotateKeys, EditingModeSetsTheStartingLayout) {
    CGRotateKeys* g = MakeGame(3, 5);
    testsupport::SBoolValue on(true);
    EXPECT_TRUE(g->SetParam(u"m_blEditingMode", on));
    // Not started: editing clicks turn the other way at once and set the reset layout.
    Hole(0);
    EXPECT_EQ(g->GetState(), CGRotateKeys::State_NotStarted);
    EXPECT_FLOAT_EQ(g->PeekHole(0)->m_fAngle, -kStep);
    EXPECT_FLOAT_EQ(g->PeekHole(1)->m_fShownAngle, -2.0f * kStep);
    EXPECT_FLOAT_EQ(g->PeekHole(1)->m_fResetAngle, -2.0f * kStep);
    on.m_blValue = false;
    EXPECT_TRUE(g->SetParam(u"m_blEditingMode", on));
    // The layout is not upright: Start keeps it unscrambled.
    StartLevel();
    EXPECT_FLOAT_EQ(g->PeekHole(0)->m_fAngle, -kStep);
    EXPECT_FLOAT_EQ(g->PeekHole(0)->m_fResetAngle, -kStep);
    // Properties: the count, the arrays and the element rows.
    EXPECT_EQ(g->GetParamCount(), 55);
    EXPECT_EQ(g->GetArraySize(u"m_arrHoles"), 3);
    EXPECT_EQ(g->GetArraySize(u"m_nShuffleCount"), 0);
    EXPECT_EQ(g->AddArrayElement(u"m_arrKeys"), 3);
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrKeys", 3));
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrKeys", 3));
    CEditParamValue element;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrHoles", 0, element));
    auto* hole = static_cast<CGRotateKeys::CKeyHole*>(element.GetObject());
    ASSERT_EQ(hole, g->PeekHole(0));
    hole->Release();
    EXPECT_EQ(hole->GetParamCount(), 7);
    EXPECT_EQ(hole->GetArraySize(u"m_arrDependentHoles"), 1);
    EXPECT_EQ(hole->GetArraySize(u"m_arrKeys"), -1);
    EXPECT_EQ(hole->AddArrayElement(u"m_arrDependentHoles"), 1);
    CEditParamValue link;
    ASSERT_TRUE(hole->GetArrayElement(u"m_arrDependentHoles", 1, link));
    auto* ratio = static_cast<CGRotateKeys::CHoleRatio*>(link.GetObject());
    EXPECT_EQ(ratio->m_nDependentHole, -1);
    EXPECT_EQ(ratio->m_fRatio, 1.0f);
    CEditParamValue wrong;
    wrong.m_nType = EPT_FLOAT;
    EXPECT_FALSE(ratio->SetParam(u"m_nDependentHole", wrong));
    ratio->Release();
    CEditParamValue geometry;
    geometry.SetObject(nullptr);
    EXPECT_TRUE(g->PeekKey(0)->SetParam(u"m_pGeomOver", geometry));
    EXPECT_EQ(g->PeekKey(0)->m_pGeomOver, nullptr);
    EXPECT_TRUE(g->PeekKey(0)->GetParam(u"m_pGeomNorm", geometry));
    EXPECT_EQ(geometry.m_nType, EPT_OBJECT);
    EXPECT_TRUE(hole->SwapArrayElements(u"m_arrDependentHoles", 0, 1));
    // Links are only appended: inserting and writing an element are refused.
    CEditParamValue none;
    none.m_nType = EPT_OBJECT;
    none.SetObject(nullptr);
    EXPECT_FALSE(hole->InsertArrayElement(u"m_arrDependentHoles", 0));
    EXPECT_FALSE(hole->SetArrayElement(u"m_arrDependentHoles", 0, none));
    EXPECT_EQ(hole->GetLinkCount(), 2);
    EXPECT_TRUE(hole->ClearArray(u"m_arrDependentHoles"));
    EXPECT_EQ(hole->GetLinkCount(), 0);
}

TEST_F(RotateKeys, ASavedBoardComesBackInItsStateAndStaysWinnable) {
    CGRotateKeys* g = MakeGame();
    const std::vector<int32_t> draws = ScrambleDraws(11, 3, 3);
    StartLevel();
    // At rest and mid-placing the record reads back to the same bytes.
    ASSERT_NE(SaveAndReload<CGRotateKeys>(u"keys"), nullptr);
    Key(2);
    Hole(0);
    auto* placing = SaveAndReload<CGRotateKeys>(u"keys");
    ASSERT_NE(placing, nullptr);
    EXPECT_EQ(placing->GetState(), CGRotateKeys::State_Placing);
    EXPECT_FALSE(placing->PeekHole(0)->m_blHoldsKey); // placing: the keys are back home
    EXPECT_TRUE(StateRoundTrip(*g));
    // Turning, all keys in and no turn yet: the same bytes again, and every key is in its hole.
    Key(0);
    Hole(1);
    Key(1);
    Hole(2);
    auto* turning = SaveAndReload<CGRotateKeys>(u"keys");
    ASSERT_NE(turning, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(turning->PeekHole(i)->m_blHoldsKey) << i;
        EXPECT_FALSE(turning->PeekKey(i)->m_blShown) << i;
    }
    EXPECT_TRUE(StateRoundTrip(*g));
    // Saved mid-turn: read back with the scrambled layout, in its hole every key, and winnable.
    Hole(draws.back());
    Tick(0.5f);
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    auto* back = static_cast<CGRotateKeys*>(FindBack(u"keys"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetState(), CGRotateKeys::State_TurnRunning);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->PeekHole(i)->m_fAngle, back->PeekHole(i)->m_fResetAngle) << i;
        EXPECT_TRUE(back->PeekHole(i)->m_blHoldsKey) << i;
    }
    m_back->OnTimeUpdate(0.1f);
    ASSERT_EQ(back->GetState(), CGRotateKeys::State_Turning);
    for (size_t k = draws.size(); k-- > 0;) {
        back->OnMouseLBtnDown(100.0f + 100.0f * static_cast<float>(draws[k]), 150.0f, 0);
        for (int i = 0; i < 6; ++i)
            m_back->OnTimeUpdate(0.25f);
    }
    EXPECT_EQ(back->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(Done(back));
    // A solved board reads back solved, its keys in their holes.
    g->SolveAtOnce();
    for (int32_t i = 0; i < 3; ++i)
        g->PeekHole(i)->m_fAngle = g->PeekHole(i)->m_fResetAngle = 0.0f;
    for (int i = 0; i < 8 && g->GetState() != CGRotateKeys::State_Solved; ++i) {
        FinishTurn();
        if (g->GetState() == CGRotateKeys::State_Turning) Hole(2);
    }
    ASSERT_EQ(g->GetState(), CGRotateKeys::State_Solved);
    auto* solved = SaveAndReload<CGRotateKeys>(u"keys");
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->GetState(), CGRotateKeys::State_Solved);
    EXPECT_TRUE(solved->PeekHole(1)->m_blHoldsKey);
    EXPECT_FALSE(solved->PeekKey(1)->m_blShown);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(RotateKeys, DamagedRecordsAreRefused) {
    CGRotateKeys* g = MakeGame();
    StartLevel();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRotateKeysLevelObject::Load");
    // A bare board ends with the hole count, the key count, four empty sound names and the state.
    auto* bare = Place<CGRotateKeys>(10031, u"bare");
    const Bytes empty = Record(*bare);
    ExpectHostileCountsRefused(empty, empty.size() - 28);
    ExpectHostileCountsRefused(empty, empty.size() - 24);
    // One hole without geometries or links: ... key index, link count, three presence words, key
    // count, sounds, state. Its link count is hostile-checked; a key index or link naming nothing
    // reads (and is skipped in play).
    bare->AddHole();
    const Bytes one = Record(*bare);
    ExpectHostileCountsRefused(one, one.size() - 40);
    EXPECT_TRUE(Reads(Patched(one, one.size() - 44, 99)));
    bare->PeekHole(0)->AddLink(42, 1.0f);
    const Bytes linked = Record(*bare);
    EXPECT_TRUE(Reads(linked));
    // A version above 3 and a geometry of another class word fail; version 1 reads without sounds
    // or state.
    const size_t version = empty.size() - 28 - 4 - 4 - 20 - 12 - (4 + 2 * 4) - 4;
    EXPECT_FALSE(Reads(Patched(empty, version, 4)));
    Bytes v1(empty.begin(), empty.end() - 20);
    EXPECT_TRUE(Reads(Patched(v1, version, 1)));
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->PeekHole(0)->m_pGeomNorm), 7);
    // Zero presence words close the lists up.
    Bytes gap = Patched(one, one.size() - 24 - 44, 0);
    gap.erase(gap.end() - 24 - 40, gap.end() - 24);
    CGLevelObject* closed = ReadRecord(gap);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(static_cast<CGRotateKeys*>(closed)->GetHoleCount(), 0);
    closed->CleanUp();
    closed->Release();
}
