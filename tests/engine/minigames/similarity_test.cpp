// The find-the-alike-tiles puzzle played through the level: tiles key_1, key_2, coin_1, coin_2,
// coin_3 and star in a row at (20 + 40 i, 20) of a game at (100, 100), with the three sounds, a
// long-running selection effect and short removal effects.
#include "engine/minigames/pick_place/game_similarity_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Tile = CGSimilarityTile;

// A distinctive colour: its little-endian bytes 78 56 34 12 are searched for in the bare game's
// record, and tints are compared against it.
constexpr uint32_t kNormalColour = 0x12345678u;

class Similarity : public CEffectGameTest {
protected:
    // Places class 23 at (100, 100) and loads the three sounds. The selection effect lasts 5 s and
    // the other two 0.2 s, so only removal effects die within a test. One square per name is added
    // at x = 20, 60, 100 and so on along y = 20, and the test drops its own reference once each
    // square is added.
    CGGameSimilarityLevelObject* Make(std::vector<const char16_t*> names = {u"key_1", u"key_2", u"coin_1",
                                                                            u"coin_2", u"coin_3", u"star"}) {
        auto* g = Place<CGGameSimilarityLevelObject>(23, u"sim", 100.0f, 100.0f);
        g->m_dwNormalTileColor = kNormalColour;
        g->m_strSndOpenTilesFilename.Assign(SoundFile("open.wav").c_str());
        g->m_strSndCloseTilesFilename.Assign(SoundFile("close.wav").c_str());
        g->m_strSndSelectTileFilename.Assign(SoundFile("select.wav").c_str());
        g->LoadSounds();
        g->m_pPSSelectedTile = Particles(5.0f);
        g->m_pPSTileDisappear = Particles(0.2f);
        g->m_pPSWrongSelect = Particles(0.2f);
        float x = 20.0f;
        for (const char16_t* name : names) {
            CGExpSimpleGeometryR* normal = Square(name, x, 20.0f);
            g->AddTile(normal);
            ReleaseRef(normal);
            x += 40.0f;
        }
        return g;
    }
    // Tile i is centred at the game's origin plus its own position: (100 + 20 + 40i, 100 + 20).
    void Pick(int32_t i) { Click(120.0f + 40.0f * static_cast<float>(i), 120.0f); }
    static int32_t State(CGGameSimilarityLevelObject* g, int32_t i) { return g->PeekTile(i)->m_nState; }
    // Ticks until the removal effects have died (at most 5 s).
    void LetEffectsDie(CGGameSimilarityLevelObject* g) {
        // Stops as soon as no removal effect is left; at 0.2 s each, two or three ticks normally
        // suffice.
        for (int32_t i = 0; i < 50 && g->RemovalEffects().GetCount() > 0; ++i)
            Tick(0.1f);
    }
};

TEST_F(Similarity, WholeGroupsVanishAndCompletionWaitsForTheirEffects) {
    CGGameSimilarityLevelObject* g = Make();
    StartLevel();
    // key and coin are groups to clear; the lone star is a decoy and is not counted. Sizes by id:
    // 0 is the star (1), 1 the coins (3), 2 the keys (2).
    EXPECT_EQ(g->GetGroupsLeft(), 2);
    EXPECT_EQ(g->GetGroupSizes(), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(g->PeekTile(0)->m_nGroupId, 2);
    EXPECT_EQ(g->PeekTile(2)->m_nGroupId, 1);

    Pick(0);
    EXPECT_EQ(State(g, 0), Tile::Selected);
    // Sound 2 answers a selection; below, sound 1 answers a cleared group and sound 0 a mismatch.
    EXPECT_TRUE(Playing(g->PeekSound(2)));
    EXPECT_EQ(g->SelectionEffects().GetCount(), 1);
    Pick(1);
    // The second key completes its group: both tiles vanish, the selection effect goes and one
    // removal effect starts per tile.
    EXPECT_EQ(State(g, 0), Tile::Vanished);
    EXPECT_EQ(State(g, 1), Tile::Vanished);
    EXPECT_TRUE(Playing(g->PeekSound(1)));
    EXPECT_EQ(g->SelectionEffects().GetCount(), 0);
    EXPECT_EQ(g->RemovalEffects().GetCount(), 2);
    EXPECT_EQ(g->GetGroupsLeft(), 1);

    Pick(2);
    Pick(3);
    EXPECT_EQ(g->GetSelectedCount(), 2);
    EXPECT_EQ(State(g, 3), Tile::Selected);
    Pick(4);
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(State(g, i), Tile::Vanished) << i;
    EXPECT_EQ(g->GetGroupsLeft(), 0);
    EXPECT_FALSE(g->IsInputConsumed());
    // The decoy stays, shows the hover, and its press is not taken.
    EXPECT_EQ(State(g, 5), Tile::Closed);
    Move(320.0f, 120.0f);
    EXPECT_EQ(g->PeekTile(5)->m_nHighlight, 1);
    EXPECT_FALSE(g->OnMouseLBtnDown(320.0f, 120.0f, 0));
    // All groups are cleared but two removal effects still run, so an update must not complete the
    // game yet.
    Tick(0.0f);
    EXPECT_FALSE(Done(g));
    LetEffectsDie(g);
    Tick(0.0f);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsDone());
}

TEST_F(Similarity, AMismatchOrADecoyTurnsTheSelectionBack) {
    CGGameSimilarityLevelObject* g = Make();
    StartLevel();
    Pick(0);
    Pick(2);
    // A coin after a key is a mismatch: both close, the selection is cleared and the current group
    // falls back to -1.
    EXPECT_EQ(State(g, 0), Tile::Closed);
    EXPECT_EQ(State(g, 2), Tile::Closed);
    EXPECT_TRUE(Playing(g->PeekSound(0)));
    EXPECT_EQ(g->RemovalEffects().GetCount(), 2);
    EXPECT_EQ(g->SelectionEffects().GetCount(), 0);
    EXPECT_EQ(g->GetCurrentGroup(), -1);
    Pick(0);
    EXPECT_EQ(g->GetSelectedCount(), 1);
    EXPECT_EQ(g->GetCurrentGroup(), 2);

    // A decoy is a mismatch too. Picked alone it becomes the selection, and the next different
    // tile turns both back without clearing any group.
    Pick(5); // the star: turns key_1 back
    EXPECT_EQ(State(g, 0), Tile::Closed);
    Pick(5);
    EXPECT_EQ(State(g, 5), Tile::Selected);
    EXPECT_EQ(g->GetSelectedCount(), 1);
    Pick(1);
    EXPECT_EQ(State(g, 5), Tile::Closed);
    EXPECT_EQ(State(g, 1), Tile::Closed);
    EXPECT_EQ(g->GetGroupsLeft(), 2);
}

TEST_F(Similarity, GroupingKeysAndDecoyBoards) {
    struct SCase {
        std::vector<const char16_t*> names;
        int32_t groupsLeft;
    };
    // Grouping goes by the name up to its last underscore and is case-sensitive. "Key" and "key"
    // form no pair, so that board is all decoys; "a_b" pairs and "a_c" stays alone.
    const SCase cases[] = {
        {{u"Key_1", u"key_2"}, 0},
        {{u"a_b_1", u"a_b_2", u"a_c"}, 1},
        // A tile whose geometry has no name forms no group.
        {{u"a_1", u"", u"a_2"}, 1},
        {{u"", u""}, 0},
    };
    for (const SCase& c : cases) {
        CGGameSimilarityLevelObject* g = Make(c.names);
        StartLevel();
        EXPECT_EQ(g->GetGroupsLeft(), c.groupsLeft) << c.names.size();
        std::vector<int32_t> ids;
        int32_t total = 0;
        // Every tile, decoys and unnamed ones included, gets a group id inside the sizes list, and
        // the sizes add up to the tile count.
        for (int32_t i = 0; i < g->GetTileCount(); ++i)
            ids.push_back(g->PeekTile(i)->m_nGroupId);
        for (int32_t size : g->GetGroupSizes())
            total += size;
        EXPECT_EQ(total, g->GetTileCount());
        for (int32_t id : ids)
            EXPECT_LT(id, static_cast<int32_t>(g->GetGroupSizes().size()));
        // A board of decoys only completes at the first update.
        Tick(0.0f);
        EXPECT_EQ(Done(g), c.groupsLeft == 0);
        // Removes this case's game so the next StartLevel sees only the new one.
        cur->RemoveChild(g);
    }
}

TEST_F(Similarity, TheSkipHidesEveryTileAtOnceAndPlaysNothing) {
    CGGameSimilarityLevelObject* g = Make();
    StartLevel();
    Pick(2);
    // The skip works with a selection pending. It marks the game done at once, but IsDone waits
    // for the next update.
    EXPECT_TRUE(SendCmd(u"sim", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_FALSE(g->IsDone());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(State(g, i), Tile::Vanished);
    // The skip vanishes the tiles without removal effects or the group sound, and nothing is left
    // to draw.
    EXPECT_EQ(g->RemovalEffects().GetCount(), 0);
    EXPECT_FALSE(Playing(g->PeekSound(1)));
    EXPECT_EQ(Draw(), 0); // no tile is drawn
    Tick(0.0f);
    EXPECT_TRUE(g->IsDone());
    EXPECT_TRUE(SendCmdString(u"sim", u"skip_btn"));
    EXPECT_TRUE(Done(g));
}

TEST_F(Similarity, HoverDrawsTheOverGeometryAndSelectionTheSelectGeometry) {
    CGGameSimilarityLevelObject* g = Make();
    CGExpSimpleGeometryR* over = Square(u"over", 20.0f, 20.0f);
    CGExpSimpleGeometryR* select = Square(u"select", 20.0f, 20.0f);
    // Only tile 0 gets over and select geometries; the other tiles draw just their normal one.
    g->PeekTile(0)->m_pOverGeometry.Reset(over);
    g->PeekTile(0)->m_pSelectGeometry.Reset(select);
    StartLevel();
    Draw();
    EXPECT_EQ(Tint(g->PeekTile(0)->m_pNormGeometry), kNormalColour);
    Move(120.0f, 120.0f);
    EXPECT_EQ(g->PeekTile(0)->m_nHighlight, 1);
    Pick(0);
    EXPECT_EQ(g->PeekTile(0)->m_nHighlight, 0);
    // The colour changes after the selection, so only normal geometries drawn from now on take the
    // new tint.
    g->m_dwNormalTileColor = 0xFF000000u;
    Draw();
    // The selected tile drew its select geometry; its normal one kept the old tint.
    EXPECT_EQ(Tint(g->PeekTile(0)->m_pNormGeometry), kNormalColour);
    EXPECT_EQ(Tint(g->PeekTile(1)->m_pNormGeometry), 0xFF000000u);
    ReleaseRef(over);
    ReleaseRef(select);
}

TEST_F(Similarity, ASavedLevelResumesTheAttemptWithoutItsSelectionEffects) {
    CGGameSimilarityLevelObject* g = Make();
    StartLevel();
    // Clears the keys, then selects coin_1 (group 1), so the save holds one vanished group and a
    // pending selection.
    Pick(0);
    Pick(1);
    Pick(2);
    auto* back = SaveAndReload<CGGameSimilarityLevelObject>(u"sim");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCurrentGroup(), 1);
    EXPECT_EQ(back->GetSelectedCount(), 1);
    EXPECT_EQ(back->PeekTile(2)->m_nState, Tile::Selected);
    EXPECT_EQ(back->PeekTile(0)->m_nState, Tile::Vanished);
    EXPECT_EQ(back->SelectionEffects().GetCount(), 0);
    // Screen x 240 and 280 are tiles 3 and 4, the remaining coins, which clear the last group in
    // the reloaded game.
    back->OnMouseLBtnDown(240.0f, 120.0f, 0);
    back->OnMouseLBtnDown(280.0f, 120.0f, 0);
    EXPECT_EQ(back->GetGroupsLeft(), 0);
    for (int32_t i = 0; i < 50 && !Done(back); ++i)
        m_back->OnTimeUpdate(0.1f);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Similarity, RecordsRefuseCutsHostileCountsBadGroupsAndUnknownParticleTypes) {
    CGGameSimilarityLevelObject* g = Make();
    StartLevel();
    Pick(2);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameSimilarityLevelObject::Load");
    // Counted from the end: 16 trailing bytes, the 12 bytes of the three group sizes, then the
    // 4-byte group count. The current group sits 12 bytes from the end, and the last tile's group
    // id sits just before the count.
    const size_t groupsAt = record.size() - 16 - 12 - 4;
    ExpectHostileCountsRefused(record, groupsAt);
    // 3 lies past the three entries of the group list (ids 0 to 2), so the read is refused.
    EXPECT_FALSE(Reads(Patched(record, record.size() - 12, 3))); // current group past the list
    EXPECT_FALSE(Reads(Patched(record, groupsAt - 4, 7)));       // the last tile's group id
    EXPECT_TRUE(LogHas(u"group index"));

    // The tile count follows the normal colour; a bare game's particle system follows it.
    auto* bare = Place<CGGameSimilarityLevelObject>(23, u"bare");
    bare->m_dwNormalTileColor = kNormalColour;
    bare->m_pPSTileDisappear = Particles();
    const Bytes small = Record(*bare);
    const uint8_t colour[4] = {0x78, 0x56, 0x34, 0x12};
    // In this tileless game the tile count follows the colour's four bytes; eight bytes after it
    // lies the particle-system type, which is set to an unknown value below.
    const size_t countAt =
        static_cast<size_t>(std::search(small.begin(), small.end(), colour, colour + 4) - small.begin()) + 4;
    ExpectHostileCountsRefused(small, countAt);
    EXPECT_FALSE(Reads(Patched(small, countAt + 8, 99)));
    EXPECT_TRUE(LogHas(u"disappear particles"));
    EXPECT_TRUE(StateRoundTrip(*bare));
}

} // namespace
