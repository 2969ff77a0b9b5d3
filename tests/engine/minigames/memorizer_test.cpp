// The pairs memory game played through the level: four faces (apple_1, apple_2, pear_a, pear_b)
// in a row at (20 + 40 i, 20) of a game at (100, 100), a shirt and an over geometry, the three
// sounds and particle systems on opening, closing and pairing.
#include "engine/minigames/pick_place/game_memorizer_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

#include <cmath>

namespace {

using namespace minigametest;
using Tile = CGMemorizerTile;

// Colours the game is given; the paired-tile test reads kOpened back as the tint of a paired face,
// and kSelected is only assigned.
constexpr uint32_t kSelected = 0xFF00FF00u, kOpened = 0xFF0000FFu;

// Builds one memorizer game in the level's current frame and drives it through clicks and ticks;
// every test makes its game through Make.
class Memorizer : public CEffectGameTest {
protected:
    // Faces are keyed by their names: the default four form two pairs, apple_1 with apple_2 and
    // pear_a with pear_b. A null name adds a tile with no face geometry.
    CGGameMemorizerLevelObject* Make(std::vector<const char16_t*> names = {u"apple_1", u"apple_2", u"pear_a",
                                                                           u"pear_b"}) {
        // Class 22 is placed at (100, 100), so the tile offsets below are relative to that point.
        auto* g = Place<CGGameMemorizerLevelObject>(22, u"mem", 100.0f, 100.0f);
        g->m_dwSelectedTileColor = kSelected;
        g->m_dwOpenedTileColor = kOpened;
        g->m_strSndOpenTilesFilename.Assign(SoundFile("open.wav").c_str());
        g->m_strSndCloseTilesFilename.Assign(SoundFile("close.wav").c_str());
        g->m_strSndSelectTileFilename.Assign(SoundFile("select.wav").c_str());
        // The three filenames are assigned before LoadSounds. The tests read the loaded sounds as
        // PeekSound 0 (open), 1 (close) and 2 (select), in the order of assignment.
        g->LoadSounds();
        CGExpSimpleGeometryR* shirt = Square(u"shirt", 0.0f, 0.0f);
        CGExpSimpleGeometryR* over = Square(u"over", 0.0f, 0.0f);
        g->m_pShirtGeometry.Reset(shirt);
        g->m_pOverGeometry.Reset(over);
        // Drops the reference Square answered, after Reset has handed each geometry to the game.
        ReleaseRef(shirt);
        ReleaseRef(over);
        g->m_pPSTileAppear = Particles();
        g->m_pPSTileDisappear = Particles();
        g->m_pPSOpenPair = Particles();
        float x = 20.0f;
        for (const char16_t* name : names) {
            CGExpSimpleGeometryR* face = name ? Square(name, x, 20.0f) : nullptr;
            g->AddTile(face);
            ReleaseRef(face);
            // Each face is 40 apart, so faces 0 to 3 stand at x = 20, 60, 100 and 140 within the
            // game.
            x += 40.0f;
        }
        return g;
    }
    // Clicks face i in level coordinates: 100 + 20 + 40 i and 100 + 20. For example, face 3 is at
    // (240, 120).
    void Open(int32_t i) { Click(120.0f + 40.0f * static_cast<float>(i), 120.0f); }
    // Lets the wait run out and the decision fall.
    void Decide() {
        // The 0.5 s tick runs the wait out, and the zero tick that follows is where the test
        // expects the decision to be taken.
        Tick(0.5f);
        Tick(0.0f);
    }
    static int32_t State(CGGameMemorizerLevelObject* g, int32_t i) { return g->PeekTile(i)->m_nState; }
};

// Tile 0 is opened with 2 (a mismatch), then with 1 (a pair), and tile 3 with 2 finishes the game.
TEST_F(Memorizer, PairsStayOpenMismatchesCloseAndTheLastPairCompletes) {
    CGGameMemorizerLevelObject* g = Make();
    StartLevel();
    ASSERT_EQ(g->GetPairsLeft(), 2);
    // Partners are symmetric: 0 with 1 and 3 with 2.
    EXPECT_EQ(g->GetPartner(0), 1);
    EXPECT_EQ(g->GetPartner(3), 2);

    // apple_1 then pear_a: both close after the wait with the close sound and a disappear copy.
    Open(0);
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::OneOpen);
    // The first press plays the select sound and attaches one particle copy to the tile.
    EXPECT_TRUE(Playing(g->PeekSound(2)));
    EXPECT_EQ(g->PeekTile(0)->m_arrPS.GetCount(), 1);
    Open(2);
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::TwoOpen);
    // 0.3 s into the wait, the mismatch is still shown.
    Tick(0.3f);
    EXPECT_EQ(State(g, 0), Tile::Open);
    Decide();
    EXPECT_EQ(State(g, 0), Tile::Closed);
    EXPECT_EQ(State(g, 2), Tile::Closed);
    EXPECT_TRUE(Playing(g->PeekSound(1)));
    EXPECT_FALSE(Playing(g->PeekSound(0)));
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::NothingOpen);
    // After a decision, the wait is reloaded from the delay after the second select.
    EXPECT_FLOAT_EQ(g->GetWait(), g->m_fDelayAfterSecondSelect);

    // apple_1 then apple_2: both stay, drawn in the opened colour, with the open sound.
    Open(0);
    Open(1);
    // The pair count drops on the second press, before the wait has been decided.
    EXPECT_EQ(g->GetPairsLeft(), 1);
    Decide();
    EXPECT_EQ(State(g, 0), Tile::Paired);
    EXPECT_EQ(State(g, 1), Tile::Paired);
    EXPECT_TRUE(Playing(g->PeekSound(0)));
    Draw();
    EXPECT_EQ(Tint(g->PeekTile(1)->m_pGeom), kOpened);
    EXPECT_FLOAT_EQ(DrawnAlpha(g->PeekTile(1)->m_pGeom), 1.0f);
    // A press on a paired tile does nothing.
    Open(0);
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::NothingOpen);

    Open(3);
    Open(2);
    EXPECT_FALSE(Done(g));
    Decide();
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::Solved);
    // A solved game consumes no input and refuses hovering.
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseOver(120.0f, 120.0f, 0));
}

// Worked keys: "a_b_1" becomes "a_b". For "x_1", "x_2" and "x_3", tiles 0 and 2 pair and tile 1 is
// its own partner. "Key" and "key" differ, so neither pairs. "solo" has no underscore and keys as
// a whole. The null face in the middle is its own partner, and p_1 pairs with p_2 across it.
TEST_F(Memorizer, PairingKeysAreTheNamesUpToTheLastUnderscoreComparedExactly) {
    struct SCase {
        std::vector<const char16_t*> names;
        std::vector<int32_t> partners;
        int32_t pairs;
    };
    const SCase cases[] = {
        {{u"a_b_1", u"a_b_2"}, {1, 0}, 1},         {{u"x_1", u"x_2", u"x_3"}, {2, 1, 0}, 1},
        {{u"Key_1", u"key_2"}, {0, 1}, 0},         {{u"solo", u"solo"}, {1, 0}, 1},
        {{u"p_1", nullptr, u"p_2"}, {2, 1, 0}, 1},
    };
    for (const SCase& c : cases) {
        CGGameMemorizerLevelObject* g = Make(c.names);
        // Starts only this game, not the level.
        g->Start();
        EXPECT_EQ(g->GetPairsLeft(), c.pairs) << c.names.size();
        for (int32_t i = 0; i < static_cast<int32_t>(c.partners.size()); ++i)
            EXPECT_EQ(g->GetPartner(i), c.partners[static_cast<size_t>(i)]) << i;
        // Takes the game out of the frame so the next case starts alone.
        cur->RemoveChild(g);
    }
}

// Three distinct keys give zero pairs, so there is nothing to find. The test still expects
// completion only after the first decision.
TEST_F(Memorizer, DecoysCompleteAtTheFirstDecisionAndPressesWaitWhileTwoAreOpen) {
    CGGameMemorizerLevelObject* g = Make({u"a_1", u"b_1", u"c_1"});
    StartLevel();
    EXPECT_EQ(g->GetPairsLeft(), 0);
    Move(120.0f, 120.0f);
    // Hovering face 0 sets its Over flag.
    EXPECT_EQ(g->PeekTile(0)->m_nTileFlags & Tile::Over, Tile::Over);
    Open(0);
    Open(1);
    // Two open: the third press and the hover are refused.
    EXPECT_FALSE(g->OnMouseOver(200.0f, 120.0f, 0));
    Open(2);
    EXPECT_EQ(State(g, 2), Tile::Closed);
    EXPECT_FALSE(g->OnMouseLBtnDown(200.0f, 120.0f, 0));
    Decide();
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(State(g, 0), Tile::Closed);
}

// With WaitEffectEnd set and a 2 s appear effect, tiles stay Busy. A full Decide leaves the wait
// untouched and the pair open.
TEST_F(Memorizer, WaitEffectEndHoldsTheDecisionAndHidesBusyTiles) {
    CGGameMemorizerLevelObject* g = Make();
    g->m_nGameFlags = CGGameMemorizerLevelObject::WaitEffectEnd;
    g->m_pPSTileAppear = Particles(2.0f);
    StartLevel();
    Open(0);
    Open(2);
    Tick(0.1f);
    EXPECT_NE(g->PeekTile(0)->m_nTileFlags & Tile::Busy, 0);
    Draw();
    const float before = g->GetWait();
    Decide();
    EXPECT_FLOAT_EQ(g->GetWait(), before);
    EXPECT_EQ(State(g, 0), Tile::Open);
    // The loop runs at most 40 ticks of 0.25 s (10 s), until the state leaves TwoOpen.
    for (int32_t i = 0; i < 40 && g->GetGameState() == CGGameMemorizerLevelObject::TwoOpen; ++i)
        Tick(0.25f);
    EXPECT_EQ(State(g, 0), Tile::Closed);
    EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::NothingOpen);
}

// Alpha is 0 at the press and 0.5 after 0.25 s, so a fade lasts 0.5 s. Fading out after a close
// starts again from 1.
TEST_F(Memorizer, FacesFadeInAndOutInHalfASecond) {
    CGGameMemorizerLevelObject* g = Make();
    g->m_nGameFlags = CGGameMemorizerLevelObject::AlphaFadeIn | CGGameMemorizerLevelObject::AlphaFadeOut;
    StartLevel();
    CGExpSimpleGeometryR* face = g->PeekTile(0)->m_pGeom;
    Open(0);
    Draw();
    EXPECT_FLOAT_EQ(DrawnAlpha(face), 0.0f);
    Tick(0.25f);
    Draw();
    EXPECT_NEAR(DrawnAlpha(face), 0.5f, 1e-5f);
    Open(2);
    Tick(0.25f);
    Tick(0.25f);
    Tick(0.0f);
    ASSERT_EQ(State(g, 0), Tile::Closed);
    Draw();
    EXPECT_FLOAT_EQ(DrawnAlpha(face), 1.0f);
    Tick(0.25f);
    Draw();
    EXPECT_NEAR(DrawnAlpha(face), 0.5f, 1e-5f);
    Tick(0.3f);
    Tick(0.0f);
    // After 0.55 s of fade-out, neither fade flag remains.
    EXPECT_EQ(g->PeekTile(0)->m_nTileFlags & (Tile::FadingIn | Tile::FadingOut), 0);
}

TEST_F(Memorizer, TheSkipOpensEveryTileFromAnyStateWithoutEffects) {
    // The skip is sent with 0, 1 or 2 tiles open, using tiles 0 then 2. It goes as the "skip_btn"
    // string in the one-open case and as the command number otherwise.
    for (int32_t opened : {0, 1, 2}) {
        CGGameMemorizerLevelObject* g = Make();
        StartLevel();
        for (int32_t i = 0; i < opened; ++i)
            Open(i == 0 ? 0 : 2);
        const int32_t effects = g->PeekTile(0)->m_arrPS.GetCount();
        EXPECT_TRUE(opened == 1 ? SendCmdString(u"mem", u"skip_btn") : SendCmd(u"mem", kMiniGameCmdDoSkip));
        EXPECT_TRUE(Done(g)) << opened;
        EXPECT_EQ(g->GetGameState(), CGGameMemorizerLevelObject::Solved);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(State(g, i), Tile::Open) << opened;
        // An unchanged particle count shows the skip added no effects.
        EXPECT_EQ(g->PeekTile(0)->m_arrPS.GetCount(), effects);
        EXPECT_TRUE(SendCmdString(u"mem", u"reset"));
        cur->RemoveChild(g);
    }
}

// Saved with the 0/1 pair found and tile 2 open. After reading back, the game's partner, tile 3,
// is pressed.
TEST_F(Memorizer, ASavedLevelWithOnePairFoundAndOneTileOpenReloadsAndCompletes) {
    CGGameMemorizerLevelObject* g = Make();
    StartLevel();
    Open(0);
    Open(1);
    Decide();
    Open(2);
    auto* back = SaveAndReload<CGGameMemorizerLevelObject>(u"mem");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PeekTile(0)->m_nState, Tile::Paired);
    EXPECT_EQ(back->PeekTile(2)->m_nState, Tile::Open);
    EXPECT_EQ(back->GetGameState(), CGGameMemorizerLevelObject::OneOpen);
    EXPECT_EQ(back->GetPairsLeft(), 1);
    back->OnMouseLBtnDown(240.0f, 120.0f, 0);
    // The read game lives in the back level, so that level is the one ticked.
    m_back->OnTimeUpdate(0.5f);
    m_back->OnTimeUpdate(0.0f);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Memorizer, RecordsRefuseCutsHostileCountsBadIndexesAndUnknownParticleTypes) {
    CGGameMemorizerLevelObject* g = Make();
    StartLevel();
    Open(0);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameMemorizerLevelObject::Load");
    // The partner table's count stands before its four entries and the last 20 bytes.
    const size_t partnersAt = record.size() - 20 - 4 - 16;
    ExpectHostileCountsRefused(record, partnersAt);
    for (int32_t bad : {4, -1})
        EXPECT_FALSE(Reads(Patched(record, partnersAt + 4, bad))) << bad;
    EXPECT_TRUE(LogHas(u"partner table"));
    // A 7 in the first word of the last 20 bytes is refused, with a log line naming the selected
    // tiles.
    EXPECT_FALSE(Reads(Patched(record, record.size() - 20, 7)));
    EXPECT_TRUE(LogHas(u"selected tiles"));

    // A game without tiles or geometries: the tile count, then the particle systems.
    // Behind the count: six presence words, the partner count and 20 bytes.
    auto* bare = Place<CGGameMemorizerLevelObject>(22, u"bare");
    // 52 = the 4-byte count + 24 for six presence words + the 4-byte partner count + 20 trailing
    // bytes.
    const size_t countAt = Record(*bare).size() - 52;
    bare->m_pPSTileDisappear = Particles();
    bare->m_pAnimOpenPair = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    bare->m_nGameFlags = CGGameMemorizerLevelObject::ShowTiles | CGGameMemorizerLevelObject::AlphaFadeIn;
    const Bytes small = Record(*bare);
    CGLevelObject* read = ReadRecord(small);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(static_cast<CGGameMemorizerLevelObject*>(read)->m_pAnimOpenPair.Get(), nullptr);
    // ShowTiles does not come back from the record; only AlphaFadeIn does.
    EXPECT_EQ(static_cast<CGGameMemorizerLevelObject*>(read)->m_nGameFlags,
              CGGameMemorizerLevelObject::AlphaFadeIn);
    read->CleanUp();
    read->Release();
    ExpectHostileCountsRefused(small, countAt);
    // The system's type word after its presence word.
    EXPECT_FALSE(Reads(Patched(small, countAt + 8, 99)));
    EXPECT_TRUE(LogHas(u"disappear particles"));
    // The flags are set to what the record keeps before the state round trip.
    bare->m_nGameFlags = CGGameMemorizerLevelObject::AlphaFadeIn;
    EXPECT_TRUE(StateRoundTrip(*bare));
}

} // namespace
