// The assembly puzzle played through the level: a game at the level origin with a rect of 300 x 200,
// three parts whose sources (20 wide) stand at (50 + 100 i, 150) and whose slots, destinations and
// cursor geometries stand at (50 + 100 i, 50), the sound and a particle effect.
#include "engine/minigames/pick_place/game_construct_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

namespace {

using namespace minigametest;
using Part = CGGameConstructLevelObject::CGConstructElement;

class Construct : public CEffectGameTest {
protected:
    CGGameConstructLevelObject* Make() {
        // Places the game at the level origin and gives it a 300 x 200 rect, so every part's
        // source at y 150 and slot at y 50 falls inside it.
        auto* g = Place<CGGameConstructLevelObject>(40, u"con", 0.0f, 0.0f);
        g->m_rcGame = CGRect{0.0f, 0.0f, 300.0f, 200.0f, 0.0f};
        g->m_nAvailableFlags |= kMiniGameDoneFlags;
        g->m_strSndFilename.Assign(SoundFile("fit.wav").c_str());
        g->LoadSounds();
        g->m_pPSEffect = Particles();
        // Every part gets depth 0, so none of them overlap in the depth-ordered pick tested
        // further down.
        for (int32_t i = 0; i < 3; ++i)
            AddPart(g, X(i), 0.0f);
        return g;
    }
    void AddPart(CGGameConstructLevelObject* g, float x, float depth) {
        // The source is a square of half size 10 at (x, 150), so it can be picked anywhere from x
        // - 10 to x + 10 and from y 140 to y 160; the cursor, slot and destination all stand at
        // (x, 50).
        CGExpSimpleGeometryR* source = Square(u"source", x, 150.0f, 10.0f, depth);
        CGExpSimpleGeometryR* cursor = Square(u"cursor", x, 50.0f);
        CGExpSimpleGeometryR* slot = Square(u"slot", x, 50.0f);
        CGExpSimpleGeometryR* dest = Square(u"dest", x, 50.0f);
        g->AddPart(source, source, cursor, slot, dest);
        // The fixture drops its own references once AddPart has been handed the four geometries.
        for (CGExpSimpleGeometryR* geometry : {source, cursor, slot, dest})
            ReleaseRef(geometry);
    }
    // Parts 0, 1 and 2 therefore stand at x 50, 150 and 250.
    static float X(int32_t i) { return 50.0f + 100.0f * static_cast<float>(i); }
    // Picks part i at its source and carries it to (x, y); no drop.
    void Carry(int32_t i, float x, float y) {
        Click(X(i), 150.0f);
        Move(x, y);
    }
};

TEST_F(Construct, APartDroppedOverItsSlotFitsAndElsewhereGoesBack) {
    CGGameConstructLevelObject* g = Make();
    StartLevel();
    EXPECT_EQ(g->GetUnsolved(), 3);
    // At y 100 the part is carried but not over its slot, which stands at y 50.
    Carry(0, X(0), 100.0f);
    ASSERT_EQ(g->PeekDragged(), g->PeekPart(0));
    EXPECT_FLOAT_EQ(g->PeekPart(0)->m_vCurPos.y, 50.0f);
    EXPECT_EQ(g->PeekPart(0)->m_dwStateFlags & Part::OverSlot, 0u);
    EXPECT_TRUE(g->ShowsDragCursor());
    // A click drops it and is not taken; away from the slot it is back at its source.
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), 100.0f, 0));
    EXPECT_EQ(g->PeekDragged(), nullptr);
    EXPECT_EQ(g->PeekPart(0)->m_nState, 0);
    EXPECT_EQ(g->GetUnsolved(), 3);

    // At y 55 the part is close enough to the slot to be flagged OverSlot, so the following drop
    // fits it and plays the fit sound.
    Carry(0, X(0), 55.0f);
    EXPECT_NE(g->PeekPart(0)->m_dwStateFlags & Part::OverSlot, 0u);
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), 55.0f, 0));
    EXPECT_EQ(g->PeekPart(0)->m_nState, 1);
    EXPECT_EQ(g->GetUnsolved(), 2);
    EXPECT_TRUE(Playing(g->PeekSound()));
    // Each fit starts one particle effect, so after all three fits the count is 3.
    EXPECT_EQ(g->Effects().GetCount(), 1);
    // A fitted part is no longer picked at its source.
    EXPECT_FALSE(g->OnMouseLBtnDown(X(0), 150.0f, 0));

    Carry(1, X(1), 50.0f);
    g->OnMouseLBtnDown(X(1), 50.0f, 0);
    // Two of the three parts are fitted here; only the third fit raises the done flags.
    EXPECT_FALSE(Done(g));
    Carry(2, X(2), 45.0f);
    g->OnMouseLBtnDown(X(2), 45.0f, 0);
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->Effects().GetCount(), 3);
    // Once the game is done, a click on a source is refused and the game reports its input as
    // consumed.
    EXPECT_FALSE(g->OnMouseLBtnDown(X(1), 150.0f, 0));
    EXPECT_TRUE(g->IsInputConsumed());
}

TEST_F(Construct, ADragThatWouldTakeThePivotOutOfTheRectDoesNotMoveAndLeavingKeepsThePart) {
    CGGameConstructLevelObject* g = Make();
    StartLevel();
    Carry(0, X(0), 100.0f);
    g->OnMouseOver(X(0), -60.0f, 0); // the pivot would stand at y -60
    EXPECT_FLOAT_EQ(g->PeekPart(0)->m_vCurPos.y, 50.0f);
    // Only the move to y -60 is refused; the part stays where it was and follows again on the next
    // allowed move.
    g->OnMouseOver(X(0), -50.0f, 0);
    EXPECT_FLOAT_EQ(g->PeekPart(0)->m_vCurPos.y, 60.0f);
    // Leaving the game is handled but does not drop the part, which stays dragged.
    EXPECT_TRUE(g->OnMouseLeave(0.0f, 0.0f, 0));
    EXPECT_EQ(g->PeekDragged(), g->PeekPart(0));
}

TEST_F(Construct, TheSlotHintShowsOnlyOverTheSlotWithTheSwitchOutsideAdvancedMode) {
    CGGameConstructLevelObject* g = Make();
    StartLevel();
    Carry(0, X(0), 55.0f);
    EXPECT_FALSE(g->ShowsSlotHint());
    // The hint shows over the slot only once m_blShowSlot is on.
    g->m_blShowSlot = true;
    EXPECT_TRUE(g->ShowsSlotHint());
    CGExpSimpleGeometryR* slot = g->PeekPart(0)->m_pSlotGeometry;
    slot->SetAlpha(0.25f);
    Draw();
    // While the hint shows, the slot is drawn at full alpha whatever alpha was set on it; in
    // advanced mode it is drawn with its own 0.25.
    EXPECT_FLOAT_EQ(DrawnAlpha(slot), 1.0f);
    level->SetAdvancedMode(true);
    EXPECT_FALSE(g->ShowsSlotHint());
    slot->SetAlpha(0.25f);
    Draw();
    EXPECT_FLOAT_EQ(DrawnAlpha(slot), 0.25f);
    level->SetAdvancedMode(false);
    // At y 120 the part is no longer over its slot, so the hint goes away even with the switch on.
    Move(X(0), 120.0f);
    EXPECT_FALSE(g->ShowsSlotHint());
}

TEST_F(Construct, OfTwoPartsUnderTheMouseTheLesserDepthWinsThenTheFirst) {
    auto* g = Place<CGGameConstructLevelObject>(40, u"con");
    g->m_rcGame = CGRect{0.0f, 0.0f, 300.0f, 200.0f, 0.0f};
    // Part 0 has depth 5 at x 50; parts 1 and 2 both have depth 2 at x 55, so their sources cover
    // x 45 to 65 and overlap part 0's 40 to 60.
    AddPart(g, 50.0f, 5.0f);
    AddPart(g, 55.0f, 2.0f);
    AddPart(g, 55.0f, 2.0f);
    g->InitGame();
    // All three sources cover x 52: the lesser depth 2 rules out part 0, and of the tied parts 1
    // and 2 the first, index 1, wins.
    EXPECT_EQ(g->FindElementAt(52.0f, 150.0f), 1);
    // Only part 0's source reaches x 42.
    EXPECT_EQ(g->FindElementAt(42.0f, 150.0f), 0);
    // y 100 lies outside every source's band of 140 to 160, so no part is found.
    EXPECT_EQ(g->FindElementAt(52.0f, 100.0f), -1);
}

TEST_F(Construct, TheSkipFitsEveryPartAndRecordsOfEveryVersionRead) {
    CGGameConstructLevelObject* g = Make();
    g->m_strDragTileCursor.Assign(u"hand");
    g->m_blShowSlot = true;
    StartLevel();
    Carry(0, X(0), 55.0f);
    g->OnMouseLBtnDown(X(0), 55.0f, 0);
    auto* back = SaveAndReload<CGGameConstructLevelObject>(u"con");
    ASSERT_NE(back, nullptr);
    // The fitted part survives the reload, so only two parts remain unsolved.
    EXPECT_EQ(back->GetUnsolved(), 2);
    EXPECT_EQ(back->PeekPart(0)->m_nState, 1);
    back->OnMouseLBtnDown(X(1), 150.0f, 0);
    back->OnMouseOver(X(1), 52.0f, 0);
    back->OnMouseLBtnDown(X(1), 52.0f, 0);
    back->OnMouseLBtnDown(X(2), 150.0f, 0);
    back->OnMouseOver(X(2), 52.0f, 0);
    back->OnMouseLBtnDown(X(2), 52.0f, 0);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameConstructLevelObject::Load");
    // Versions 2 and 1: without the slot switch, then without the cursor name.
    g->m_blShowSlot = false;
    // The two records differ first at the byte of the slot switch, which gives slotAt.
    const Bytes off = Record(*g);
    g->m_blShowSlot = true;
    const size_t slotAt =
        static_cast<size_t>(std::mismatch(record.begin(), record.end(), off.begin()).first - record.begin());
    CGMemFile base(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(base));
    // The base-class record's size is where the game's version word begins.
    const size_t versionAt = base.GetSize(false);
    Bytes v2 = Patched(record, versionAt, 2);
    v2.erase(v2.begin() + static_cast<std::ptrdiff_t>(slotAt));
    Bytes v1 = Patched(v2, versionAt, 1);
    // The 12 bytes before the switch are the cursor name "hand": a 4-byte length plus 4 UTF-16
    // units of 2 bytes each.
    v1.erase(v1.begin() + static_cast<std::ptrdiff_t>(slotAt - 12),
             v1.begin() + static_cast<std::ptrdiff_t>(slotAt));
    for (const Bytes* old : {&v2, &v1}) {
        CGLevelObject* read = ReadRecord(*old);
        ASSERT_NE(read, nullptr);
        auto* c = static_cast<CGGameConstructLevelObject*>(read);
        EXPECT_FALSE(c->m_blShowSlot);
        EXPECT_EQ(c->GetPartCount(), 3);
        // The version 2 record keeps the 4-unit cursor name, and version 1 reads back with none.
        EXPECT_EQ(c->m_strDragTileCursor.GetLength(), old == &v2 ? 4 : 0);
        read->CleanUp();
        read->Release();
    }
    // The part count follows the particle effect: in a record without one, its presence word.
    const size_t presenceAt = ParticlePresenceAt(*g, g->m_pPSEffect);
    // A record is refused when the word after the effect's presence word is patched to 99, and the
    // log names the particle effect.
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 99)));
    EXPECT_TRUE(LogHas(u"particle effect"));
    TRefPtr<CParticleSystem> effect = g->m_pPSEffect;
    // With no effect, the part count comes right after the presence word, at presenceAt + 4; the
    // effect is restored afterwards.
    g->m_pPSEffect.Reset();
    ExpectHostileCountsRefused(Record(*g), presenceAt + 4);
    g->m_pPSEffect = effect;

    EXPECT_TRUE(SendCmd(u"con", kMiniGameCmdDoSkip));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g->PeekPart(i)->m_nState, 1);
    EXPECT_EQ(g->GetUnsolved(), 0);
}

TEST_F(Construct, AnEffectThatSavesItsRunTimeStateReadsBackAsItWasWritten) {
    // Bursts of 1 to 1000 particles: a reset at the read would draw another born budget, and the
    // level written back would differ from the one read.
    CGGameConstructLevelObject* g = Make();
    g->m_pPSEffect->SetBursts(1, 1000, 0.5f, 2.0f);
    g->m_pPSEffect->SetSaveDynamicParams(true);
    StartLevel();
    Tick(0.1f);
    // Under three different random seeds, each reload must keep the born budget and write back a
    // record identical to the first.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SeedRandom(seed);
        auto* back = SaveAndReload<CGGameConstructLevelObject>(u"con");
        ASSERT_NE(back, nullptr) << seed;
        ASSERT_NE(back->m_pPSEffect, nullptr);
        EXPECT_EQ(back->m_pPSEffect->GetBornBudget(), g->m_pPSEffect->GetBornBudget()) << seed;
        EXPECT_EQ(Record(*back), Record(*g)) << seed;
    }
}

} // namespace
