// The wipe-clean game over a vertex-alpha mesh, played through the level: the game at (100, 100)
// over a 64 x 64 grid of 4 x 4 cells (32 triangles) placed at the game's origin; the pen's radius
// of 48 reaches most of the grid from its middle.
#include "engine/effects/particle_system.h"
#include "engine/minigames/pointer/game_vector_cleaning_level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/minigames/minigame_fixture.h"

namespace {

using namespace minigametest;

// The game sits at (100, 100), and the helpers below take game-local points and add this origin to
// reach level coordinates.
constexpr float kOrigin = 100.0f;
constexpr float kSide = 64.0f;

// The grid mesh, every corner opaque white.
CGExpSimpleGeometryR* GridMesh(CGERenderer* renderer) {
    auto faces = TRefPtr<TVFG>::Adopt(new TVFG());
    // Four cells per side make each cell 64 / 4 = 16 units, so the grid corners fall at 0, 16, 32,
    // 48 and 64 on each axis.
    constexpr int32_t kCells = 4;
    const float step = kSide / kCells;
    for (int32_t row = 0; row < kCells; ++row) {
        for (int32_t col = 0; col < kCells; ++col) {
            TVFG* cell =
                sampledata::QuadFaces(col * step, row * step, (col + 1) * step, (row + 1) * step, 0.0f);
            // Each cell's faces are copied into the shared list, and the cell's own list is then
            // released, so only the merged list outlives the loop.
            for (uint32_t i = 0; i < cell->GetCount(); ++i)
                faces->Add(*cell->GetFace(i));
            cell->Release();
        }
    }
    auto* data = new CGExpSimpleGeometry();
    data->SetFaces(faces.Get());
    data->SetName(u"dirt");
    // The caller receives the render geometry and must release it; the source data is dropped just
    // after, as MakeGame does with the returned mesh.
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, false);
    data->Release();
    return geometry;
}

class VectorCleaning : public CMiniGameTest {
protected:
    // completeValue is the cleaned share, 1 minus the mean vertex alpha, that a release must
    // reach; the default of 0.8 means four fifths wiped.
    CGGameVectorCleaningLevelObject* MakeGame(float completeValue = 0.8f) {
        auto* g = Place<CGGameVectorCleaningLevelObject>(10015, u"wipe", kOrigin, kOrigin);
        g->m_rcGame = CGRect{0.0f, 0.0f, kSide, kSide, 0.0f};
        g->m_fPenRadius = 48.0f;
        g->m_fCompleteValue = completeValue;
        g->m_strSndFilename.Assign(SoundFile("wipe.wav").c_str());
        g->ReloadSound();
        CGExpSimpleGeometryR* mesh = GridMesh(Renderer());
        g->SetGeometry(mesh);
        // The local reference is dropped once the mesh is handed over; Dirt later reads the mesh
        // back through PeekGeometry.
        ReleaseRef(mesh);
        auto ps = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
        g->SetEffectPS(ps.Get());
        // ResetGame runs after the mesh and the particle system are set and before StartLevel, so
        // play starts from a fully opaque grid.
        g->ResetGame();
        StartLevel();
        return g;
    }
    // A stroke: press at the point and drag with the button held to a second point; no release.
    void Stroke(float x0, float y0, float x1, float y1) {
        // The pen is moved to the press point first, so the press lands where the pen already is;
        // the last move passes 1 to mark the button as held.
        level->OnMouseMove(CGVec2(kOrigin + x0, kOrigin + y0), 0);
        level->OnMouseLBtnDown(CGVec2(kOrigin + x0, kOrigin + y0), 0);
        level->OnMouseMove(CGVec2(kOrigin + x1, kOrigin + y1), 1);
    }
    void Release(float x, float y) { level->OnMouseLBtnUp(CGVec2(kOrigin + x, kOrigin + y), 0); }
    // Mean vertex alpha: 1 is fully dirty and 0 fully clean.
    static float Dirt(CGGameVectorCleaningLevelObject* g) { return g->PeekGeometry()->GetMeanVertexAlpha(); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

TEST_F(VectorCleaning, StrokesLowerTheDirtAndOnlyAReleaseAtTheGoalCompletes) {
    CGGameVectorCleaningLevelObject* g = MakeGame();
    ASSERT_FLOAT_EQ(Dirt(g), 1.0f);
    // Moving without the button only moves the pen.
    Move(kOrigin + 32.0f, kOrigin + 32.0f);
    EXPECT_FLOAT_EQ(Dirt(g), 1.0f);
    float before = Dirt(g);
    bool goalPassed = false;
    // Each round drags an X across the middle, (16,16) to (48,48) and then (16,48) to (48,16), for
    // at most 20 rounds; every round must lower the dirt.
    for (int32_t i = 0; i < 20 && !g->IsDone(); ++i) {
        Stroke(16.0f, 16.0f, 48.0f, 48.0f);
        level->OnMouseMove(CGVec2(kOrigin + 16.0f, kOrigin + 48.0f), 1);
        level->OnMouseMove(CGVec2(kOrigin + 48.0f, kOrigin + 16.0f), 1);
        EXPECT_LT(Dirt(g), before);
        before = Dirt(g);
        // Never completed in the middle of a drag.
        EXPECT_FALSE(g->IsDone());
        goalPassed = 1.0f - Dirt(g) >= 0.8f;
        // The loop stops with the button still down, so the completing release is checked on its
        // own below.
        if (goalPassed) break;
        Release(48.0f, 16.0f);
        EXPECT_FALSE(Done(g));
        // After a release that misses the goal, m_fCurValue follows the cleaned share to within
        // 1e-5.
        EXPECT_NEAR(g->m_fCurValue, 1.0f - Dirt(g), 1e-5f);
    }
    ASSERT_TRUE(goalPassed);
    EXPECT_FALSE(Done(g));
    Release(48.0f, 16.0f);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsDone());
    // Completion clears whatever dirt remained: mean alpha 0 and current value 1, even though the
    // goal was 0.8.
    EXPECT_FLOAT_EQ(Dirt(g), 0.0f);
    EXPECT_FLOAT_EQ(g->m_fCurValue, 1.0f);
    // Done: a press answers false.
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + 32.0f, kOrigin + 32.0f, 0));
}

TEST_F(VectorCleaning, TheBurstRowTakesAParticleSystemOrNoneAndRefusesAnotherObject) {
    CGGameVectorCleaningLevelObject* g = MakeGame();
    CParticleSystem* held = g->m_pEffectPS;
    ASSERT_NE(held, nullptr);
    CGExpSimpleGeometryR* mesh = GridMesh(Renderer());
    CEditParamValue value;
    value.m_nType = EPT_OBJECT;
    value.SetObject(mesh);
    // A mesh is not a particle system, so the row refuses it and keeps the held system; a null
    // object is accepted and clears the row.
    EXPECT_FALSE(g->SetParam(u"m_pEffectPS", value));
    EXPECT_EQ(g->m_pEffectPS, held);
    ReleaseRef(mesh);
    value.SetObject(nullptr);
    EXPECT_TRUE(g->SetParam(u"m_pEffectPS", value));
    EXPECT_EQ(g->m_pEffectPS, nullptr);
    auto ps = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    value.SetObject(ps.Get());
    EXPECT_TRUE(g->SetParam(u"m_pEffectPS", value));
    EXPECT_EQ(g->m_pEffectPS, ps.Get());
    EXPECT_TRUE(g->GetParam(u"m_pEffectPS", value));
    CEditParams* read = value.GetObject();
    EXPECT_EQ(read, ps.Get());
    // The test releases the object that GetParam returns, so the read hands back a reference of
    // its own.
    ReleaseRef(read);
}

TEST_F(VectorCleaning, ACompleteValueOfZeroCompletesOnTheFirstRelease) {
    CGGameVectorCleaningLevelObject* g = MakeGame(0.0f);
    // With a goal of 0, a release with no stroke completes, because the cleaned share 1 - 1 = 0
    // already reaches it.
    Release(32.0f, 32.0f);
    EXPECT_TRUE(Done(g));
}

TEST_F(VectorCleaning, LeavingTheGameMeasuresTheShare) {
    CGGameVectorCleaningLevelObject* h = MakeGame(0.01f);
    // The press and the drag stay on one point, which still lowers the dirt; a 0.01 goal makes
    // even that small share enough.
    Stroke(32.0f, 32.0f, 32.0f, 32.0f);
    EXPECT_FALSE(h->IsDone());
    // Out of the game with the button held: the leave measures.
    level->OnMouseMove(CGVec2(kOrigin + 300.0f, kOrigin + 300.0f), 1);
    EXPECT_TRUE(h->IsDone());
}

TEST_F(VectorCleaning, TheCountdownsPaceTheBurstsAndTheSound) {
    CGGameVectorCleaningLevelObject* g = MakeGame();
    g->m_fPSEffectDelay = 0.1f;
    g->m_fSndEffectDelay = 0.5f;
    // With a burst delay of 0.1 and a sound delay of 0.5, the first stroke gives one burst and
    // starts the sound.
    Stroke(32.0f, 32.0f, 33.0f, 32.0f);
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), 1);
    EXPECT_TRUE(Playing(g->PeekSound()));
    g->PeekSound()->StopNow();
    // No time has passed, so this move neither bursts nor sounds.
    level->OnMouseMove(CGVec2(kOrigin + 34.0f, kOrigin + 32.0f), 1);
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), 1);
    EXPECT_FALSE(Playing(g->PeekSound()));
    Tick(0.1f);
    // After 0.1 has passed, the burst countdown is over but the sound countdown (0.5) is not: one
    // more burst and no sound.
    level->OnMouseMove(CGVec2(kOrigin + 35.0f, kOrigin + 32.0f), 1);
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), 2);
    EXPECT_FALSE(Playing(g->PeekSound()));
    for (int32_t i = 0; i < 5; ++i)
        Tick(0.1f);
    // Five more ticks make 0.6 in all since the sound started, which passes 0.5, so the sound
    // plays again.
    level->OnMouseMove(CGVec2(kOrigin + 36.0f, kOrigin + 32.0f), 1);
    EXPECT_TRUE(Playing(g->PeekSound()));
    // With delays of 0 every stroke bursts.
    g->m_fPSEffectDelay = 0.0f;
    Tick(0.1f);
    const int32_t bursts = g->GetEffects().GetBursts().GetCount();
    level->OnMouseMove(CGVec2(kOrigin + 37.0f, kOrigin + 32.0f), 1);
    level->OnMouseMove(CGVec2(kOrigin + 38.0f, kOrigin + 32.0f), 1);
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), bursts + 2);
}

TEST_F(VectorCleaning, OnlySkipBtnOrATextlessStringCompletesAndEveryCommandIsProcessed) {
    CGGameVectorCleaningLevelObject* g = MakeGame();
    // These texts are each accepted, since every send returns true, yet none of them completes the
    // game.
    for (const char16_t* text : {u"skip", u"btn_skip", u"SKIP_BTN"}) {
        EXPECT_TRUE(SendCmdString(u"wipe", text));
        EXPECT_FALSE(Done(g)) << Utf16ToUtf8(text);
    }
    EXPECT_TRUE(SendCmdString(u"wipe", nullptr));
    EXPECT_TRUE(Done(g));
    EXPECT_FLOAT_EQ(Dirt(g), 0.0f);
    // A goal above 100 % is reached only by a skip, after which strokes still sound.
    g->ResetGame();
    g->m_fCompleteValue = 1.5f;
    EXPECT_TRUE(SendCmd(u"wipe", kMiniGameCmdDoSkip));
    EXPECT_TRUE(g->IsDone());
    EXPECT_TRUE(g->OnMouseLBtnDown(kOrigin + 32.0f, kOrigin + 32.0f, 0));
    EXPECT_TRUE(Playing(g->PeekSound()));
}

TEST_F(VectorCleaning, ASavedGameComesBackDirtyOrSolvedAndRecordsRefuseBadInput) {
    CGGameVectorCleaningLevelObject* g = MakeGame();
    Stroke(32.0f, 32.0f, 40.0f, 32.0f);
    Release(40.0f, 32.0f);
    ASSERT_LT(Dirt(g), 1.0f);
    // The reload after a partial stroke comes back fully dirty, so wiping progress is not
    // restored; saving the reloaded level again gives the same bytes.
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    auto* back = static_cast<CGGameVectorCleaningLevelObject*>(FindBack(u"wipe"));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(Dirt(back), 1.0f);
    EXPECT_FALSE(back->IsDone());
    const Bytes first = SaveLevel(*m_back);
    ASSERT_TRUE(ReadBack(first));
    EXPECT_EQ(SaveLevel(*m_back), first);
    EXPECT_TRUE(StateRoundTrip(*g));
    // A finished game comes back finished.
    g->Complete();
    back = SaveAndReload<CGGameVectorCleaningLevelObject>(u"wipe");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsDone());
    EXPECT_FLOAT_EQ(Dirt(back), 0.0f);

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameVectorCleaningLevelObject::Load");
    // The particle system's type word follows its presence word, after the pen alpha.
    auto* bare = Place<CGGameVectorCleaningLevelObject>(10015, u"wipe");
    bare->m_strSndFilename.Assign(g->m_strSndFilename);
    const size_t bareSize = Record(*bare).size();
    // bare ends with: presence 0, hot point (12), empty name (4), presence 0, done (4).
    const size_t presenceAt = bareSize - 28;
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 99)));
    EXPECT_TRUE(LogHas(u"particle system"));
}

} // namespace
