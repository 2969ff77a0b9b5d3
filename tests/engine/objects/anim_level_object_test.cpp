// The animation object: animation commands, frame markers as logic variables, play cycles against
// the maximum, the time factor, Start and its start frame, clones and records.
#include "engine/core/mem_file.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/anim_level_object.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Fixture: each test builds the object with Make, and TearDown destroys it and clears the frame's
// variables.
class AnimObject : public CObjectsTest {
protected:
    void TearDown() override {
        Destroy(m_object);
        m_frame.Clear();
    }
    // anim_1 in the frame: frames of 0.1 s, the second with the marker "step".
    CGSpriteAnimation* Make(int32_t frames = 3, bool looping = true) {
        auto* animation = new CGSpriteAnimation;
        for (int32_t i = 0; i < frames; ++i) {
            auto* frame = new CGSpriteAnimFrame;
            frame->m_fDelay = 0.1f;
            if (i == 1) frame->SetMarkerID(u"step");
            // AppendRef keeps its own reference, so the local one is dropped right away.
            animation->m_arrFrames.AppendRef(frame);
            frame->Release();
        }
        animation->m_nAnimFlags = looping ? SAF_PlayLooping : 0;
        m_object = new CGAnimLevelObject;
        // After this Release the object holds the only reference; the pointer Make returns stays
        // valid only until the object is destroyed.
        m_object->SetAnimation(animation);
        animation->Release();
        m_object->SetID(u"anim_1");
        // The frame supplies the logic variables that frame markers set.
        m_object->SetFrame(&m_frame);
        return animation;
    }
    // Every tick passes a new, increasing tick number along with the step.
    void Tick(float dt) { m_object->OnTimeUpdate(++m_tick, dt); }
    CGAnimLevelObject* Read(const std::vector<uint8_t>& bytes) {
        return static_cast<CGAnimLevelObject*>(ReadBytes(bytes, nullptr, m_host.Get()));
    }

    int32_t m_tick = 0;
    CNullRendererHost m_host;
    CTestFrame m_frame;
    CGAnimLevelObject* m_object = nullptr;
};

} // namespace

TEST_F(AnimObject, AnimationCommands) {
    struct Case {
        int32_t command;
        int32_t flagsBefore;
        uint32_t available;
        bool processed;
        int32_t flags; // without CycleDone
        int32_t frame;
        bool visible;
    };
    constexpr uint32_t all = EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
    constexpr uint32_t noVisible = EGLevObjFlags_WantTU | EGLevObjFlags_Enable;
    const int32_t L = SAF_PlayLooping, P = SAF_Paused, R = SAF_PlayReversed;
    // Each case sets its own starting flags with frame 1 current; for example, Stop on a reversed
    // animation rewinds to the last frame, 2, rather than 0, and Play clears Paused but keeps
    // frame 1.
    const Case cases[] = {
        {GAnim_Cmd_Play, L | P, all, true, L, 1, true},
        {GAnim_Cmd_Stop, L, all, true, L | P, 0, true},
        {GAnim_Cmd_Stop, L | R, all, true, L | R | P, 2, true},
        {GAnim_Cmd_Pause, L, all, true, L | P, 1, true},
        {GAnim_Cmd_Reverse, L, all, true, L | R, 1, true},
        {GAnim_Cmd_Forward, L | R, all, true, L, 1, true},
        {GAnim_Cmd_Reset, L | P, all, true, L | P, 0, true},
        {GAnim_Cmd_DisableParticleBorn, L, all, false, L, 1, true},
        {GAnim_Cmd_EnableParticleBorn, L, all, false, L, 1, true},
        {GAnim_Cmd_ResetAndPlay, L | P, all, true, L, 0, true},
        {GAnim_Cmd_PlayAndSetVisible, L | P, all, true, L, 1, true},
        {GAnim_Cmd_StopAndSetInvisible, L, all, true, L | P, 0, false},
        {GAnim_Cmd_StopAndSetInvisible, L, noVisible, true, L | P, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.flagsBefore);
        CGSpriteAnimation* animation = Make();
        // PlayAndSetVisible starts hidden, so a visible result shows that the command made it
        // visible.
        m_object->m_nFlags = c.command == GAnim_Cmd_PlayAndSetVisible ? noVisible : all;
        // The last case withholds Visible from the available flags, so StopAndSetInvisible still
        // stops but leaves the object visible.
        m_object->m_nAvailableFlags = c.available;
        animation->m_nAnimFlags = c.flagsBefore;
        animation->m_nCurFrame = 1;
        // Five life cycles before each command: only Reset and ResetAndPlay bring them to 0.
        m_object->m_nLifeCycles = 5;
        // The two particle-birth commands answer false and change nothing on an animation object.
        EXPECT_EQ(SendAnimCommand(m_object, c.command), c.processed);
        EXPECT_EQ(animation->m_nAnimFlags & ~SAF_CycleDone, c.flags);
        EXPECT_EQ(animation->m_nCurFrame, c.frame);
        EXPECT_EQ((m_object->m_nFlags & EGLevObjFlags_Visible) != 0, c.visible);
        const bool reset = c.command == GAnim_Cmd_Reset || c.command == GAnim_Cmd_ResetAndPlay;
        EXPECT_EQ(m_object->m_nLifeCycles, reset ? 0 : 5);
        Destroy(m_object);
    }
    // Stop, then Play: on from the first frame.
    Make();
    // 0.15 s reaches frame 1; after Stop a tick stays on frame 0, and Play with another 0.15 s
    // reaches frame 1 again.
    Tick(0.15f);
    EXPECT_TRUE(SendAnimCommand(m_object, GAnim_Cmd_Stop));
    Tick(0.15f);
    EXPECT_EQ(m_object->PeekAnimation()->m_nCurFrame, 0);
    EXPECT_TRUE(SendAnimCommand(m_object, GAnim_Cmd_Play));
    Tick(0.15f);
    EXPECT_EQ(m_object->PeekAnimation()->m_nCurFrame, 1);
    Destroy(m_object);
    m_object = new CGAnimLevelObject;
    // An object without an animation refuses commands and has no ID.
    EXPECT_FALSE(SendAnimCommand(m_object, GAnim_Cmd_Play));
    EXPECT_EQ(m_object->GetID(), nullptr);
}

TEST_F(AnimObject, MarkersSetTheirVariablesWhenEntered) {
    // The marker's variable is named as the object ID, then OnFrameMarker, then the marker ID.
    CTestLogicVariable* step = m_frame.AddVariable(u"anim_1.OnFrameMarker.step");
    Make();
    CGStringArray names;
    ASSERT_TRUE(m_object->GetOutputVarNames(names));
    // Two output names are listed; only the second, the marker's, is checked.
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(std::u16string(names.GetAt(1)->GetText()), u"anim_1.OnFrameMarker.step");
    // 0.05 s stays in frame 0; 0.15 s in total enters frame 1 (0.1 to 0.2 s) and sets the
    // variable; 0.16 s is still frame 1, so there is no second set.
    Tick(0.05f);
    EXPECT_EQ(step->m_nSets, 0);
    Tick(0.1f);
    EXPECT_EQ(step->m_nSets, 1);
    Tick(0.01f);
    EXPECT_EQ(step->m_nSets, 1) << "once per visit";
    // Time factor 0 freezes the play.
    m_object->m_fTimeFactor = 0.0f;
    Tick(1.0f);
    EXPECT_EQ(m_object->PeekAnimation()->m_nCurFrame, 1);
    // Hidden: no advance.
    m_object->m_fTimeFactor = 1.0f;
    // A hidden object does not advance even with factor 1.
    m_object->m_nFlags &= ~EGLevObjFlags_Visible;
    Tick(1.0f);
    EXPECT_EQ(m_object->PeekAnimation()->m_nCurFrame, 1);
    // Under another ID the marker's variable is missing: nothing is set.
    m_object->SetID(u"anim_2");
    m_object->m_nFlags |= EGLevObjFlags_Visible;
    Tick(0.3f);
    EXPECT_EQ(step->m_nSets, 1);
}

TEST_F(AnimObject, PlayCyclesAgainstTheMaximum) {
    // A one-shot with max 1 lives until the update in which it ends.
    Make(3, false);
    m_object->m_nMaxLifeCycles = 1;
    Tick(0.15f);
    Tick(0.1f);
    EXPECT_TRUE(m_object->IsAlive());
    Tick(0.1f);
    EXPECT_FALSE(m_object->IsAlive());
    Destroy(m_object);
    // A looping one with max 2 dies at the second update that sees CycleDone.
    Make(3, true);
    m_object->m_nMaxLifeCycles = 2;
    Tick(0.31f); // wraps to frame 0: CycleDone
    EXPECT_EQ(m_object->m_nLifeCycles, 1);
    EXPECT_TRUE(m_object->IsAlive());
    Tick(0.01f); // still frame 0
    EXPECT_EQ(m_object->m_nLifeCycles, 2);
    EXPECT_FALSE(m_object->IsAlive());
}

TEST_F(AnimObject, StartRewindsUnlessPausedAndAppliesTheStartFrame) {
    CGSpriteAnimation* animation = Make();
    animation->m_nCurFrame = 2;
    // Start rewinds an unpaused animation to frame 0.
    m_object->Start();
    EXPECT_EQ(animation->m_nCurFrame, 0);
    // A forced start frame of 1 replaces the rewind target.
    m_object->m_nOnResetForcedAnimFrame = 1;
    animation->m_nCurFrame = 2;
    m_object->Start();
    EXPECT_EQ(animation->m_nCurFrame, 1);
    // A paused animation keeps its frame through Start.
    animation->m_nAnimFlags |= SAF_Paused;
    animation->m_nCurFrame = 2;
    m_object->m_nOnResetForcedAnimFrame = -1;
    m_object->Start();
    EXPECT_EQ(animation->m_nCurFrame, 2);
}

TEST_F(AnimObject, ClonesAndRecords) {
    CGSpriteAnimation* animation = Make();
    m_object->SetID(u"torch");
    m_object->m_nLifeCycles = 3;
    m_object->m_nMaxLifeCycles = 4;
    m_object->m_fTimeFactor = 0.5f;
    m_object->SetPos(1, 2, 3);
    animation->m_nCurFrame = 2;
    // The clone restarts at frame 0 with no life cycles spent, but keeps the maximum and the time
    // factor.
    CGAnimLevelObject* clone = m_object->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"torch_clone");
    EXPECT_EQ(clone->PeekAnimation()->m_nCurFrame, 0);
    EXPECT_EQ(clone->m_nLifeCycles, 0);
    EXPECT_EQ(clone->m_nMaxLifeCycles, 4);
    EXPECT_EQ(clone->m_fTimeFactor, 0.5f);
    Destroy(clone);

    const std::vector<uint8_t> bytes = SaveBytes(m_object);
    CGAnimLevelObject* copy = Read(bytes);
    ASSERT_NE(copy, nullptr);
    // A loaded copy saves byte for byte the same record.
    EXPECT_EQ(SaveBytes(copy), bytes);
    EXPECT_EQ(copy->PeekAnimation()->m_nCurFrame, 2) << "the saved frame is restored";
    EXPECT_EQ(std::u16string(copy->GetID()), u"torch");
    Destroy(copy);

    // Version 1: the position and the animation only.
    CGMemFile animationFile(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(SaveSpriteAnimation(animationFile, animation));
    CRecordBuilder b;
    // Version 1 record: base bytes, version 1, a position of three floats, presence word 1 and the
    // animation record; everything else must come back at its default.
    b.Bytes(BaseBytes(m_object))
        .Int32(1)
        .Float32(4)
        .Float32(5)
        .Float32(6)
        .Int32(1)
        .Bytes(FileBytes(animationFile));
    copy = Read(b.GetBytes());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_vScale.x, 1.0f);
    EXPECT_EQ(copy->m_fAngleZ, 0.0f);
    EXPECT_EQ(copy->m_nMaxLifeCycles, -1);
    EXPECT_FALSE(copy->m_blDrawFiltered);
    EXPECT_EQ(copy->m_fTimeFactor, 1.0f);
    EXPECT_EQ(copy->m_nOnResetForcedAnimFrame, -1);
    EXPECT_EQ(copy->m_vPos.z, 6.0f);
    EXPECT_EQ(copy->PeekAnimation()->GetFrameCount(), 3);
    Destroy(copy);

    // A newer version and every cut fail.
    CLogCapture log;
    CRecordBuilder n;
    // Version word 6 is refused.
    n.Bytes(BaseBytes(m_object)).Int32(6);
    EXPECT_EQ(Read(n.GetBytes()), nullptr);
    // Every truncation of the full record must fail to load.
    ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return Read(part); });

    // The state record keeps the play position.
    CGLevelObject* state = ReadStateBack(m_object, m_host.Get());
    ASSERT_NE(state, nullptr);
    auto* restored = static_cast<CGAnimLevelObject*>(state);
    ASSERT_NE(restored->PeekAnimation(), nullptr);
    EXPECT_EQ(restored->PeekAnimation()->m_nCurFrame, 2);
    EXPECT_EQ(restored->m_nMaxLifeCycles, 4);
    Destroy(state);
}
