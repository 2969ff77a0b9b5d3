// The animation effect in trees built in code: cycles and death, the time factor, frame-marker
// triggers, Reset, and its record through ReadEffect.
#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/effects/anim_effect.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

using namespace DI20;
using namespace effects_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the animation-effect tests; through CDrawnEffectTest a renderer exists before each
// test, and NewAnim binds effects to it.
class CAnimEffectTest : public CDrawnEffectTest {
protected:
    // Two frames of 0.1 s, the second with the marker "hit", looping.
    CGAnimEffect* NewAnim(const char16_t* id, int32_t maxCycles) {
        // The caller receives this new effect's reference; the tests hand it to Add, which passes
        // it to the container, or to a CTree.
        auto* effect = new CGAnimEffect;
        effect->SetID(id);
        effect->SetContexts(m_pRenderer, nullptr);
        effect->m_nMaxLifeCycles = maxCycles;
        // Adopt takes over the reference from new, so the local animation drops its hold at scope
        // end once SetAnimation has been given it.
        TRefPtr<CGSpriteAnimation> animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        for (const char16_t* marker : {u"", u"hit"}) {
            auto* frame = new CGSpriteAnimFrame;
            frame->m_fDelay = 0.1f;
            frame->SetMarkerID(marker);
            frame->m_vMarkerPos = {1, 2, 3};
            // After the append the frame is held through the array, which is why the local
            // reference is released right after.
            animation->m_arrFrames.AppendRef(frame);
            frame->Release();
        }
        effect->SetAnimation(animation.Get());
        return effect;
    }
};

} // namespace

// Each cycle lasts 0.2 s (two frames of 0.1 s). The loop checks a maximum of one cycle against 0
// and -1, which never end the effect.
TEST_P(CAnimEffectTest, CyclesEndTheEffectAndTheContainerRemovesIt) {
    for (int32_t maxCycles : {1, 0, -1}) {
        CTree root(NewContainer(u"root"));
        root->SetContexts(m_pRenderer, nullptr);
        auto* effect = Add(root.Get(), NewAnim(u"anim", maxCycles));
        // The extra reference keeps `effect` valid after the container drops it in the one-cycle
        // case.
        TRefPtr<CGAnimEffect> keep(effect);
        // 0.15 s lies in frame 1, which spans 0.1 to 0.2 s, so no cycle has completed yet.
        root->Update(0.15f); // frame 1
        EXPECT_EQ(root->GetChildCount(), 1);
        EXPECT_EQ(effect->GetCycleCount(), 0);
        // 0.15 + 0.1 = 0.25 s passes the 0.2 s end, so one cycle is counted. With a maximum of 1
        // that kills and pauses the effect, and the root then has no child.
        root->Update(0.1f); // wraps to frame 0: CycleDone
        EXPECT_EQ(effect->GetCycleCount(), 1) << maxCycles;
        EXPECT_EQ(effect->IsAlive(), maxCycles != 1) << maxCycles;
        EXPECT_EQ((effect->GetFlags() & EFF_PAUSED) != 0, maxCycles == 1) << maxCycles;
        EXPECT_EQ(root->GetChildCount(), maxCycles == 1 ? 0 : 1) << maxCycles;
        // Another 1 s, five more cycles, still leaves the 0 and -1 effects alive.
        for (int i = 0; i < 10; ++i)
            root->Update(0.1f);
        EXPECT_EQ(effect->IsAlive(), maxCycles != 1) << maxCycles;
        // Only the ended one-cycle effect goes on to the Reset checks.
        if (maxCycles != 1) continue;
        // Reset rewinds and clears the count; the effect stays paused until played.
        effect->Reset();
        EXPECT_EQ(effect->GetCycleCount(), 0);
        EXPECT_TRUE(effect->IsAlive());
        EXPECT_EQ(effect->PeekAnimation()->m_fPlayTime, 0.0f);
        // While paused, 0.15 s of update does not move the effect off frame 0.
        effect->Update(0.15f);
        EXPECT_EQ(effect->PeekAnimation()->m_nCurFrame, 0);
        effect->Resume();
        // After Resume the same 0.15 s reaches frame 1.
        effect->Update(0.15f);
        EXPECT_EQ(effect->PeekAnimation()->m_nCurFrame, 1);
    }
}

// The time factor 0.5 halves each update: 0.15 s becomes 0.075 s of play, and the following 0.1 s
// adds 0.05 s for a total of 0.125 s.
TEST_P(CAnimEffectTest, TimeFactorMarkersTriggersAndReset) {
    CTestHost host;
    CTree root(NewContainer(u"root"));
    root->SetContexts(m_pRenderer, nullptr);
    root->SetExternalHandler(&host);
    auto* effect = Add(root.Get(), NewAnim(u"anim", -1));
    effect->m_fTimeFactor = 0.5f;
    CGStringArray names;
    // The trigger list carries "OnFrameMarker." plus the marker id of the second frame.
    effect->GetTriggerNames(names);
    bool listed = false;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        listed |= Utf8(*names.GetAt(i)) == "OnFrameMarker.hit";
    EXPECT_TRUE(listed);
    // The handler named after the trigger sends "anim:OnFrameMarker.hit" to the host each time the
    // trigger fires.
    ReportTrigger(effect, u"OnFrameMarker.hit");

    root->Update(0.15f); // 0.075 s of play: still frame 0
    EXPECT_EQ(effect->PeekAnimation()->m_nCurFrame, 0);
    root->Update(0.1f); // 0.125 s: frame 1, the marker once
    EXPECT_EQ(effect->PeekAnimation()->m_nCurFrame, 1);
    // 0.02 s adds 0.01 s of play, giving 0.135 s, which stays inside frame 1. The count is
    // therefore still one.
    root->Update(0.02f);
    EXPECT_EQ(host.Count("anim:OnFrameMarker.hit"), 1);
    // 0.4 s adds 0.2 s of play, giving 0.335 s. That wraps through frame 0 at 0.2 s and enters
    // frame 1 again at 0.3 s, so the marker fires a second time.
    root->Update(0.4f); // back through frame 1: once more
    EXPECT_EQ(host.Count("anim:OnFrameMarker.hit"), 2);
}

TEST_P(CAnimEffectTest, RecordRoundTripsAndOlderVersionsKeepTheDefault) {
    CTree effect(NewAnim(u"anim", 3));
    static_cast<CGAnimEffect*>(effect.Get())->m_fTimeFactor = 2.0f;
    // A non-default cycle maximum (3) and time factor (2.0) go into the record so the round trip
    // covers them.
    const Bytes bytes = SaveBytes(effect.Get());
    CTree read(ReadBytes(bytes, m_pRenderer));
    ASSERT_NE(read.Get(), nullptr);
    // Saving the effect that was read must give back the very same bytes.
    EXPECT_EQ(SaveBytes(read.Get()), bytes);
    auto* anim = static_cast<CGAnimEffect*>(read.Get());
    EXPECT_EQ(anim->m_nMaxLifeCycles, 3);
    EXPECT_EQ(anim->PeekAnimation()->GetFrameCount(), 2);

    // Version 2: no cycle maximum (-1 stays). The version word stands after the base part.
    CTree bare(new CGAnimEffect);
    const Bytes bareBytes = SaveBytes(bare.Get());
    // The version 2 record is this record without its last four bytes. Reading it must still
    // succeed and leave the maximum at -1.
    Bytes v2(bareBytes.begin(), bareBytes.end() - 4);
    const size_t versionAt = v2.size() - 13;
    // The check makes sure the offset hits the version value 3 before it is lowered to 2.
    ASSERT_EQ(v2[versionAt], 3);
    v2[versionAt] = 2;
    CTree old(ReadBytes(v2, m_pRenderer));
    ASSERT_NE(old.Get(), nullptr);
    EXPECT_EQ(static_cast<CGAnimEffect*>(old.Get())->m_nMaxLifeCycles, -1);

    // A cut animation fails the effect.
    EXPECT_EQ(ReadBytes(Bytes(bytes.begin(), bytes.end() - 12), m_pRenderer), nullptr);
}

// The suite runs only on the null graphics backend, with each instance named by BackendName.
INSTANTIATE_TEST_SUITE_P(Null, CAnimEffectTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
