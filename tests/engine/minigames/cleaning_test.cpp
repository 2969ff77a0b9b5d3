// The picture wiped clean through a mask, played through the level on the null device: the game
// at (200, 200) over a 64 x 64 picture (so its rect runs from -32 to 32), a white 16 x 16 pen,
// completion at 80 %. The mask material's effect file stands in the data folder, which is the
// current folder.
#include "engine/core/folders.h"
#include "engine/effects/general_particle_system.h"
#include "engine/minigames/pointer/game_cleaning_level_object.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/img32.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/file_write.h"

#include <algorithm>
#include <limits>

namespace {

using namespace minigametest;

// The game sits at (kOrigin, kOrigin), so a picture point (x, y) is pressed at (kOrigin + x,
// kOrigin + y).
constexpr float kOrigin = 200.0f;

class Cleaning : public CMiniGameTest {
protected:
    void SetUp() override {
        CMiniGameTest::SetUp();
        const std::string data = m_folder + "/data";
        // The mask material looks for this effect file, so the stub must exist before any material
        // is made.
        testsupport::WriteShaderStubs(data, {"two_tex_mask_blend.fxo"});
        SetCurrentFolder(Utf8ToUtf16(data).c_str(), false);
    }
    // A white square pen picture.
    std::u16string Pen(int side) {
        gfxfix::Picture pen = gfxfix::MakePicture(side, side);
        for (auto& p : pen.argb)
            p = 0xFFFFFFFFu;
        // Written under the data folder; the absolute path is returned so the pen is found
        // whatever the current folder is.
        EXPECT_TRUE(m_temp.MakeFile("data/pen.png", gfxfix::WritePng(pen, gfxfix::PngKind::Rgba8)));
        return Utf8ToUtf16(m_folder + "/data/pen.png");
    }
    // Returns a reference that the caller owns; MakeGame adopts it so the reference is dropped
    // when MakeGame returns.
    CGERMaskMaterial* MakeMaterial() {
        auto desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(EGEMC_Mask));
        auto* mask = static_cast<CGMaskExpMaterial*>(desc.Get());
        mask->m_strTexTop.Assign(Picture("dirty.png", 64, 64).c_str());
        mask->m_strTexBtm.Assign(Picture("clean.png", 64, 64).c_str());
        return static_cast<CGERMaskMaterial*>(CreateERMaterial(desc.Get(), Renderer(), true));
    }
    CGGameCleaningLevelObject* MakeGame(bool withPen = true) {
        auto* g = Place<CGGameCleaningLevelObject>(26, u"clean", kOrigin, kOrigin);
        auto material = TRefPtr<CGERMaskMaterial>::Adopt(MakeMaterial());
        g->SetMaterial(material.Get());
        if (withPen) {
            CGString pen;
            pen.Assign(Pen(16).c_str());
            g->SetPictureName(true, pen);
        }
        g->m_strSndFilename.Assign(SoundFile("wipe.wav").c_str());
        g->LoadSounds();
        auto ps = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
        g->SetEffectPS(ps.Get());
        // Restart runs before the level starts, so the mask is ready before the first input
        // arrives.
        g->Restart();
        StartLevel();
        return g;
    }
    // Press at a point of the picture (its own coordinates) and drag through the others, the
    // button held; no release.
    void Stroke(std::initializer_list<CGVec2> points) {
        // Only the first point moves the pointer there with no button and then presses; each later
        // point moves with button state 1, which is a drag.
        bool first = true;
        for (const CGVec2& p : points) {
            if (first) {
                level->OnMouseMove(CGVec2(kOrigin + p.x, kOrigin + p.y), 0);
                level->OnMouseLBtnDown(CGVec2(kOrigin + p.x, kOrigin + p.y), 0);
            } else {
                level->OnMouseMove(CGVec2(kOrigin + p.x, kOrigin + p.y), 1);
            }
            first = false;
        }
    }
    // The release point is the game centre whatever the stroke was.
    void Release() { level->OnMouseLBtnUp(CGVec2(kOrigin, kOrigin), 0); }
    // Completion is read from the AutoLogic flag rather than from IsDone.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

TEST_F(Cleaning, StrokesRaiseTheCoverageAndOnlyAReleaseAtTheGoalCompletes) {
    CGGameCleaningLevelObject* g = MakeGame();
    ASSERT_NE(g->PeekMask(), nullptr);
    ASSERT_EQ(g->PeekMask()->GetWidth(), 64);
    EXPECT_FLOAT_EQ(g->m_rcGame.left, -32.0f);
    EXPECT_FLOAT_EQ(g->PeekMask()->GetCoverage(), 0.0f);
    // Rows 0-15 and 16-31 of the picture: half of it.
    Stroke({{-24.0f, -24.0f}, {-8.0f, -24.0f}, {8.0f, -24.0f}, {24.0f, -24.0f}});
    Stroke({{-24.0f, -8.0f}, {-8.0f, -8.0f}, {8.0f, -8.0f}, {24.0f, -8.0f}});
    Release();
    // The value is read after the release; two bands give 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(g->m_fCurValue, 0.5f, 1e-4f);
    EXPECT_FALSE(Done(g));
    // A third band reaches 0.75; a pixel row short of the goal still does not complete.
    Stroke({{-24.0f, 8.0f}, {-8.0f, 8.0f}, {8.0f, 8.0f}, {24.0f, 8.0f}});
    Release();
    EXPECT_NEAR(g->m_fCurValue, 0.75f, 1e-4f);
    EXPECT_FALSE(Done(g));
    // These two points wipe half of the last band, so the coverage is 0.75 + 0.125 = 0.875, which
    // is past the 0.8 goal. The release then completes the game, and coverage and value both read
    // 1.0.
    Stroke({{-24.0f, 24.0f}, {-8.0f, 24.0f}});
    Release();
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsDone());
    EXPECT_FLOAT_EQ(g->PeekMask()->GetCoverage(), 1.0f);
    EXPECT_FLOAT_EQ(g->m_fCurValue, 1.0f);
    // Done: strokes are refused.
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin, kOrigin, 0));
}

TEST_F(Cleaning, EachStrokeMarksThePensRectangleDirtyAndUploadsOnce) {
    ASSERT_NE(MakeGame(), nullptr);
    // The pointer is over the game before each press.
    Move(kOrigin, kOrigin);
    struct Case {
        CGVec2 at;
        double width, height; // the clipped pen
    } const cases[] = {{{0.0f, 0.0f}, 16, 16}, {{-30.0f, 0.0f}, 10, 16}, {{30.0f, 31.0f}, 10, 9}};
    for (const Case& c : cases) {
        // Only the calls made by the press itself are recorded.
        plat::ClearGfxCalls();
        plat::SetGfxRecording(true);
        level->OnMouseLBtnDown(CGVec2(kOrigin + c.at.x, kOrigin + c.at.y), 0);
        plat::SetGfxRecording(false);
        int32_t dirty = 0, uploads = 0;
        for (const plat::GfxCall& call : plat::GetGfxCalls()) {
            if (call.name == "Texture::AddDirtyRect") {
                ++dirty;
                ASSERT_EQ(call.args.size(), 5u) << call.Text();
                // Arguments 1 to 4 of the dirty-rect call are the rectangle's edges, so right
                // minus left is the width.
                EXPECT_EQ(call.args[3] - call.args[1], c.width) << call.Text();
                EXPECT_EQ(call.args[4] - call.args[2], c.height) << call.Text();
            }
            uploads += call.name == "UpdateTexture" ? 1 : 0;
        }
        EXPECT_EQ(dirty, 1);
        EXPECT_EQ(uploads, 1);
        // Releasing ends the stroke, so each case starts a fresh press.
        level->OnMouseLBtnUp(CGVec2(kOrigin + c.at.x, kOrigin + c.at.y), 0);
    }
}

TEST_F(Cleaning, MovingWithoutTheButtonWipesNothingAndTheSoundRepeatsByItsDelay) {
    CGGameCleaningLevelObject* g = MakeGame();
    Move(kOrigin, kOrigin);
    // Moving with button state 0 must not wipe or start the sound.
    Move(kOrigin + 5.0f, kOrigin);
    EXPECT_FLOAT_EQ(g->PeekMask()->GetCoverage(), 0.0f);
    EXPECT_FALSE(Playing(g->PeekSound()));
    Stroke({{0.0f, 0.0f}});
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), 1);
    g->PeekSound()->StopNow();
    // Over pixels already wiped: no burst follows, but the sound comes back after its delay.
    for (int32_t i = 0; i < 6; ++i)
        Tick(0.1f);
    // A drag over the centre that the first stroke already wiped.
    level->OnMouseMove(CGVec2(kOrigin, kOrigin), 1);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->GetEffects().GetBursts().GetCount(), 1);
}

TEST_F(Cleaning, BurstsTakeTheirShareOfTheParticlesAtLeastFivePercent) {
    auto ps = TRefPtr<CGeneralParticleSystem>::Adopt(
        static_cast<CGeneralParticleSystem*>(CreateParticleSystem(EPST_GENERAL, Renderer())));
    // With 100 particles, one burst gets amount × 100, at least 5 and at most 100. So 0.01 gives 5
    // (the 5 % floor), 0.5 gives 50, and 3.0 is capped at 100.
    ps->SetParticleCount(100);
    struct Case {
        float amount;
        int32_t particles;
    } const cases[] = {{0.01f, 5}, {0.5f, 50}, {1.0f, 100}, {3.0f, 100}};
    for (const Case& c : cases) {
        CGWipeEffects effects;
        effects.Stroke(0.0f, 0.0f, c.amount, ps.Get(), 0.1f, nullptr, 0.5f);
        ASSERT_EQ(effects.GetBursts().GetCount(), 1);
        auto burst = TRefPtr<CParticleSystem>::Adopt(effects.GetBursts().GetSystem(0));
        EXPECT_EQ(burst->GetParticleCount(), c.particles) << c.amount;
        // The burst uses up the amount that was gathered.
        EXPECT_FLOAT_EQ(effects.GetAmount(), 0.0f);
    }
}

TEST_F(Cleaning, TheSkipFillsTheMaskSilently) {
    CGGameCleaningLevelObject* g = MakeGame();
    EXPECT_TRUE(SendCmdString(u"clean", u"skip_btn"));
    EXPECT_TRUE(Done(g));
    EXPECT_FLOAT_EQ(g->PeekMask()->GetCoverage(), 1.0f);
    // The skip fills the mask without playing the wipe sound.
    EXPECT_FALSE(Playing(g->PeekSound()));
}

TEST_F(Cleaning, SavedGamesKeepOnlyTheCompletedFlagAndRecordsRefuseBadInput) {
    CGGameCleaningLevelObject* g = MakeGame();
    Stroke({{0.0f, 0.0f}});
    Release();
    ASSERT_GT(g->PeekMask()->GetCoverage(), 0.0f);
    // A partial wipe is not saved, so the read-back game starts with coverage 0.
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    auto* back = static_cast<CGGameCleaningLevelObject*>(FindBack(u"clean"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsDone());
    ASSERT_NE(back->PeekMask(), nullptr);
    EXPECT_FLOAT_EQ(back->PeekMask()->GetCoverage(), 0.0f);
    const Bytes first = SaveLevel(*m_back);
    ASSERT_TRUE(ReadBack(first));
    // Saving the read-back level again must reproduce the same bytes.
    EXPECT_EQ(SaveLevel(*m_back), first);
    EXPECT_TRUE(StateRoundTrip(*g));

    // After the skip, only the completed flag carries the full wipe across a save and reload.
    g->Skip();
    back = SaveAndReload<CGGameCleaningLevelObject>(u"clean");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsDone());
    EXPECT_FLOAT_EQ(back->PeekMask()->GetCoverage(), 1.0f);

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameCleaningLevelObject::Load");
}

} // namespace

namespace {

using namespace minigametest;

class CleaningRecords : public Cleaning {};

TEST_F(CleaningRecords, OlderVersionsLackTheSoundDelayAndTheCompletedFlag) {
    CGGameCleaningLevelObject* g = MakeGame();
    // A delay value that stands out, so its bytes can be found in the record.
    g->m_fSndEffectDelay = 0.75f;
    g->Skip();
    const Bytes record = Record(*g);
    // The position (200, 200, 0) and the sound delay start the fields after the ID.
    const float tail[4] = {kOrigin, kOrigin, 0.0f, 0.75f};
    const auto at = std::search(record.begin(), record.end(), reinterpret_cast<const uint8_t*>(tail),
                                reinterpret_cast<const uint8_t*>(tail) + sizeof(tail));
    ASSERT_NE(at, record.end());
    const size_t posAt = static_cast<size_t>(at - record.begin());
    CGMemFile id(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->m_strID.Write(id));
    // The version int32 sits just before the ID, so it lies at posAt minus the ID's written size
    // minus 4; the ID is written to a memory file only to measure that size.
    const size_t versionAt = posAt - id.GetSize(false) - 4;
    Bytes v6 = Patched(record, versionAt, 6);
    // Bytes posAt + 12 to posAt + 16 hold the delay float after the three position floats, so
    // removing them gives the version-6 layout.
    v6.erase(v6.begin() + static_cast<std::ptrdiff_t>(posAt + 12),
             v6.begin() + static_cast<std::ptrdiff_t>(posAt + 16));
    CGLevelObject* read = ReadRecord(v6);
    ASSERT_NE(read, nullptr);
    auto* six = static_cast<CGGameCleaningLevelObject*>(read);
    // A record without the delay reads it as 0.5.
    EXPECT_FLOAT_EQ(six->m_fSndEffectDelay, 0.5f);
    EXPECT_TRUE(six->IsDone());
    read->CleanUp();
    read->Release();
    // Version 4: no completed flag, so the picture starts unwiped.
    Bytes v4 = Patched(v6, versionAt, 4);
    // Removing the last 4 bytes drops the completed flag.
    v4.resize(v4.size() - 4);
    read = ReadRecord(v4);
    ASSERT_NE(read, nullptr);
    auto* four = static_cast<CGGameCleaningLevelObject*>(read);
    EXPECT_FALSE(four->IsDone());
    ASSERT_NE(four->PeekMask(), nullptr);
    EXPECT_FLOAT_EQ(four->PeekMask()->GetCoverage(), 0.0f);
    read->CleanUp();
    read->Release();
}

} // namespace

namespace {

using namespace minigametest;

class CleaningBadInput : public Cleaning {};

TEST_F(CleaningBadInput, WithoutAPictureOrAtNoPointTheStrokeOnlyRunsItsTimers) {
    // A material without pictures: no mask size.
    auto* g = Place<CGGameCleaningLevelObject>(26, u"bare", kOrigin, kOrigin);
    g->m_strSndFilename.Assign(SoundFile("wipe.wav").c_str());
    g->LoadSounds();
    g->Restart();
    // The game still gets a material and a mask; the mask just has width 0.
    ASSERT_NE(g->PeekMaterial(), nullptr);
    ASSERT_NE(g->PeekMask(), nullptr);
    EXPECT_EQ(g->PeekMask()->GetWidth(), 0);
    plat::ClearGfxCalls();
    plat::SetGfxRecording(true);
    // The wipe is still taken and plays its sound, but it marks no texture rectangle.
    EXPECT_TRUE(g->Wipe(kOrigin, kOrigin));
    plat::SetGfxRecording(false);
    for (const plat::GfxCall& call : plat::GetGfxCalls())
        EXPECT_NE(call.name, "Texture::AddDirtyRect");
    EXPECT_TRUE(Playing(g->PeekSound()));

    // Points that are no numbers reach no pixel.
    CGGameCleaningLevelObject* h = MakeGame();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The press at NaN is taken but changes no pixel.
    EXPECT_TRUE(h->OnMouseLBtnDown(nan, nan, 0));
    EXPECT_FLOAT_EQ(h->PeekMask()->GetCoverage(), 0.0f);
}

} // namespace
