// The particle-system object: animation commands, death and "OnDead", update gating, the emitter
// position, drawing matrices, hits on the birth rectangle, clones and records.
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/effects/general_particle_system.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/ps_level_object.h"
#include "engine/render/renderer.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/effects/spy_particle_system.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

using effectsfix::CSpySystem;

class PSObject : public CRenderedObjectsTest {
protected:
    // A fixed seed makes the particle births repeat from run to run.
    void MakeObjects() override { SeedRandom(5); }
    void TearDown() override {
        // The object is destroyed before the frame is cleared.
        Destroy(m_object);
        m_frame.Clear();
    }
    // An object named ps_1 in the frame holding a system whose particles live one second once.
    CSpySystem* Make() {
        // Four particles, each living exactly 1 s for one cycle, with small-size death off, so the
        // system dies after one second of updates. The birth rectangle spans -8 to 8 by -4 to 4 at
        // z 2.
        m_system = new CSpySystem(m_host.Get());
        CGeneralPSEmitter& e = m_system->Emitter();
        e.m_nParticlesCount = 4;
        e.m_fLifeTime = CGFloatRange{1.0f, 1.0f};
        e.m_nMaxLifeCycles = 1;
        e.m_nEnableSmallSizeDead = 0;
        e.m_rcBornArea = CGRect{-8, -4, 8, 4, 2};
        m_object = CGPSLevelObject::CreateFromParticleSystem(m_system);
        // The object now holds the system, so the test's reference is dropped.
        m_system->Release();
        m_object->SetID(u"ps_1");
        // The frame is where the object's OnDead variable is looked up.
        m_object->SetFrame(&m_frame);
        return m_system;
    }
    int32_t m_tick = 0;
    // Each call advances the tick by one.
    int32_t Tick(float dt) { return m_object->OnTimeUpdate(++m_tick, dt); }
    CGPSLevelObject* Read(const std::vector<uint8_t>& bytes) {
        return static_cast<CGPSLevelObject*>(ReadBytes(bytes, nullptr, m_host.Get()));
    }

    CTestFrame m_frame;
    CSpySystem* m_system = nullptr; // held by the object
    CGPSLevelObject* m_object = nullptr;
};

} // namespace

TEST_F(PSObject, AnimationCommands) {
    struct Case {
        int32_t command;
        bool pausedBefore;
        uint32_t available;
        bool processed;
        bool paused;
        int32_t resets;
        bool born;
        bool visible;
    };
    // Each case gives the command, the paused state before, the available flags, and then the
    // expected processed answer, paused state, reset count, birth state and visibility.
    constexpr uint32_t all = EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
    constexpr uint32_t noVisible = EGLevObjFlags_WantTU | EGLevObjFlags_Enable;
    const Case cases[] = {
        {GAnim_Cmd_Play, true, all, true, false, 0, true, true},
        {GAnim_Cmd_Stop, false, all, true, true, 1, true, true},
        {GAnim_Cmd_Pause, false, all, true, true, 0, true, true},
        {GAnim_Cmd_Reverse, true, all, false, true, 0, true, true},
        {GAnim_Cmd_Forward, false, all, false, false, 0, true, true},
        {GAnim_Cmd_Reset, true, all, true, true, 1, true, true},
        {GAnim_Cmd_DisableParticleBorn, false, all, true, false, 0, false, true},
        {GAnim_Cmd_EnableParticleBorn, false, all, true, false, 0, true, true},
        {GAnim_Cmd_ResetAndPlay, true, all, true, false, 1, true, true},
        {GAnim_Cmd_PlayAndSetVisible, true, all, true, false, 0, true, true},
        {GAnim_Cmd_PlayAndSetVisible, true, noVisible, true, false, 0, true, false},
        {GAnim_Cmd_StopAndSetInvisible, false, all, true, true, 1, true, false},
        {GAnim_Cmd_StopAndSetInvisible, false, noVisible, true, true, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CSpySystem* system = Make();
        // Only PlayAndSetVisible starts hidden, so that showing the object can be seen. With
        // noVisible available, PlayAndSetVisible leaves it hidden and StopAndSetInvisible leaves
        // it shown.
        const bool startVisible = c.command != GAnim_Cmd_PlayAndSetVisible;
        m_object->m_nFlags = startVisible ? all : noVisible;
        m_object->m_nAvailableFlags = c.available;
        m_object->m_blPaused = c.pausedBefore;
        // Births start disabled here so that enabling them has an effect.
        if (c.command == GAnim_Cmd_EnableParticleBorn) system->SetBornEnabled(false);
        const int32_t resets = system->m_nResets;
        EXPECT_EQ(SendAnimCommand(m_object, c.command), c.processed);
        EXPECT_EQ(m_object->m_blPaused, c.paused);
        EXPECT_EQ(system->m_nResets - resets, c.resets);
        EXPECT_EQ(system->IsBornEnabled(), c.born);
        EXPECT_EQ((m_object->m_nFlags & EGLevObjFlags_Visible) != 0, c.visible);
        Destroy(m_object);
    }
    // Without a system every command is ignored.
    m_object = new CGPSLevelObject;
    EXPECT_FALSE(SendAnimCommand(m_object, GAnim_Cmd_Play));
}

TEST_F(PSObject, DeathSetsOnDeadOnceAndPausesWhenAsked) {
    for (const bool immortal : {false, true}) {
        for (const bool pauseOnDeath : {true, false}) {
            SCOPED_TRACE(immortal * 2 + pauseOnDeath);
            m_frame.Clear();
            CTestLogicVariable* onDead = m_frame.AddVariable(u"ps_1.OnDead");
            CSpySystem* system = Make();
            m_object->m_blImmortal = immortal;
            m_object->m_blOnDeadSetPaused = pauseOnDeath;
            // 0.75 s stays within the 1 s lifetime, so OnDead is untouched.
            for (int i = 0; i < 3; ++i)
                Tick(0.25f);
            EXPECT_EQ(onDead->m_nSets, 0);
            EXPECT_TRUE(m_object->IsAlive());
            // Four more ticks reach 1.75 s. OnDead is set once to true, and only an immortal
            // object still reports itself alive.
            for (int i = 0; i < 4; ++i)
                Tick(0.25f);
            EXPECT_EQ(onDead->m_nSets, 1);
            EXPECT_TRUE(onDead->m_blValue);
            EXPECT_EQ(m_object->m_blPaused, pauseOnDeath);
            EXPECT_EQ(m_object->IsAlive(), immortal);
            const int32_t updates = system->m_nUpdates;
            // Once the system is dead, a tick no longer updates it.
            Tick(0.25f);
            EXPECT_EQ(system->m_nUpdates, updates) << "a dead system is not advanced";
            if (immortal) {
                // ResetAndPlay revives an immortal object's system and unpauses it, and the next
                // tick updates again.
                EXPECT_TRUE(SendAnimCommand(m_object, GAnim_Cmd_ResetAndPlay));
                EXPECT_FALSE(m_object->m_blPaused);
                EXPECT_TRUE(system->IsAlive());
                Tick(0.25f);
                EXPECT_EQ(system->m_nUpdates, updates + 1);
            }
            Destroy(m_object);
        }
    }
    // A frame without the variable: the death changes nothing else.
    m_frame.Clear();
    Make();
    for (int i = 0; i < 6; ++i)
        Tick(0.25f);
    // With no OnDead variable in the frame the system still dies.
    EXPECT_FALSE(m_object->IsAlive());
}

TEST_F(PSObject, UpdatesOnlyWhileDrawableAndPlayingWithTheEmitterWhereAsked) {
    CSpySystem* system = Make();
    m_object->m_blPaused = true;
    // Neither the paused tick nor the hidden tick updates the system.
    Tick(0.1f);
    m_object->m_blPaused = false;
    const uint32_t flags = m_object->m_nFlags;
    m_object->m_nFlags &= ~EGLevObjFlags_Visible;
    Tick(0.1f);
    EXPECT_EQ(system->m_nUpdates, 0);
    m_object->m_nFlags = flags;
    m_object->SetPos(10, 20, 3);
    // The first update keeps the emitter at the origin despite the position 10, 20, 3. With
    // m_blMoveEmitterPos the second update puts it at the object's position.
    Tick(0.1f);
    m_object->m_blMoveEmitterPos = true;
    Tick(0.1f);
    ASSERT_EQ(system->m_positions.size(), 2u);
    EXPECT_EQ(system->m_positions[0].x, 0.0f);
    EXPECT_EQ(system->m_positions[1].x, 10.0f);
    EXPECT_EQ(system->m_positions[1].y, 20.0f);
    EXPECT_EQ(system->m_positions[1].z, 3.0f);
}

TEST_F(PSObject, DrawMatrixPulseAndPop) {
    CSpySystem* system = Make();
    m_object->SetPos(10, 20, 3);
    m_object->SetScale(2, 3, 4);
    m_object->SetPulseScale(1.5f);
    CGERenderer* renderer = m_host.Get();
    const CGMatrix before = renderer->GetWorldMatrix();
    ASSERT_TRUE(m_object->Render(renderer));
    m_object->m_blMoveEmitterPos = true;
    ASSERT_TRUE(m_object->Render(renderer));
    ASSERT_EQ(system->m_world.size(), 2u);
    const CGMatrix& own = system->m_world[0];
    // Scale 2, 3, 4 times the pulse 1.5 gives 3, 4.5 and 6, with the translation 10, 20.
    EXPECT_FLOAT_EQ(own.At(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(own.At(1, 1), 4.5f);
    EXPECT_FLOAT_EQ(own.At(2, 2), 6.0f) << "the pulse scales z too";
    EXPECT_FLOAT_EQ(own.At(3, 0), 10.0f);
    EXPECT_FLOAT_EQ(own.At(3, 1), 20.0f);
    const CGMatrix& moved = system->m_world[1];
    // With the emitter moved, the matrix keeps only the pulse and no translation.
    EXPECT_FLOAT_EQ(moved.At(0, 0), 1.5f);
    EXPECT_FLOAT_EQ(moved.At(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(moved.At(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(moved.At(3, 1), 0.0f);
    // Render restores the renderer's world matrix, and without a system it answers false.
    const CGMatrix after = renderer->GetWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after.m[i], before.m[i]);
    CGPSLevelObject* empty = new CGPSLevelObject;
    EXPECT_FALSE(empty->Render(renderer));
    Destroy(empty);
}

TEST_F(PSObject, HitsBoundsAndDepthOnTheMovedBirthRectangle) {
    Make();
    m_object->SetPos(100, 50, 1);
    float depth = 0.0f;
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {92, 46, true}, {108, 54, true}, {100, 50, true}, {108.01f, 50, false}, {100, 45.9f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m_object->HitTest(c.x, c.y, &depth), c.hit) << c.x << "," << c.y;
    // With the object at z 1 and the birth rectangle at z 2, the depth and the real z both come
    // out 3.
    EXPECT_FLOAT_EQ(depth, 3.0f);
    EXPECT_FLOAT_EQ(m_object->GetRealZ(), 3.0f);
    CGRect rc;
    ASSERT_TRUE(m_object->GetBoundingRect(&rc, false));
    EXPECT_FLOAT_EQ(rc.left, 92.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 54.0f);
    CGPSLevelObject* empty = new CGPSLevelObject;
    EXPECT_FALSE(empty->HitTest(0, 0, &depth));
    EXPECT_FALSE(empty->GetBoundingRect(&rc, false));
    // Without a system there is no hit and no bounds, and the real z is kLevObjNoDepth.
    EXPECT_EQ(empty->GetRealZ(), kLevObjNoDepth);
    Destroy(empty);
}

TEST_F(PSObject, OutputNamesAndClones) {
    Make();
    CGStringArray names;
    ASSERT_TRUE(m_object->GetOutputVarNames(names));
    // The second output name is the object's ID followed by ".OnDead".
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(std::u16string(names.GetAt(1)->GetText()), u"ps_1.OnDead");
    m_object->m_blImmortal = true;
    m_object->m_blPaused = true;
    m_object->SetPos(1, 2, 3);
    CGPSLevelObject* clone = m_object->Clone();
    // The clone gets its own system, and the immortal flag, paused flag and position are copied
    // over.
    EXPECT_EQ(std::u16string(clone->GetID()), u"ps_1_clone");
    ASSERT_NE(clone->PeekSystem(), nullptr);
    EXPECT_NE(clone->PeekSystem(), m_object->PeekSystem());
    EXPECT_TRUE(clone->m_blImmortal);
    EXPECT_TRUE(clone->m_blPaused);
    EXPECT_EQ(clone->m_vPos.y, 2.0f);
    Destroy(clone);
}

TEST_F(PSObject, RecordsRoundTripOldVersionsAndCutRecordsFail) {
    Make();
    m_object->SetPos(1, 2, 3);
    m_object->SetScale(2, 2, 1);
    m_object->SetAngleZ(0.5f);
    m_object->m_blImmortal = true;
    m_object->m_blMoveEmitterPos = true;
    m_object->m_blOnDeadSetPaused = false;
    const std::vector<uint8_t> bytes = SaveBytes(m_object);
    CGPSLevelObject* copy = Read(bytes);
    ASSERT_NE(copy, nullptr);
    // Saving the loaded copy gives back the same bytes, and the system's type word is kept.
    EXPECT_EQ(SaveBytes(copy), bytes);
    EXPECT_EQ(copy->PeekSystem()->GetTypeWord(), m_object->PeekSystem()->GetTypeWord());
    Destroy(copy);

    // Version 1: the paused word, position, ID and system only.
    CGMemFile systemFile(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystem(m_object->PeekSystem(), systemFile));
    CRecordBuilder b;
    // After the base record the version 1 fields follow: paused 1, position 4, 5, 6, the string
    // "old", the word 7, then the system record.
    b.Bytes(BaseBytes(m_object)).Int32(1).Int32(1).Float32(4).Float32(5).Float32(6).String(u"old").Int32(7);
    b.Bytes(FileBytes(systemFile));
    copy = Read(b.GetBytes());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->m_blPaused);
    // Fields that version 1 lacks keep their defaults: scale 1, angle 0, immortal off, emitter not
    // moved and pause on death on.
    EXPECT_EQ(copy->m_vScale.x, 1.0f);
    EXPECT_EQ(copy->m_fAngleZ, 0.0f);
    EXPECT_FALSE(copy->m_blImmortal);
    EXPECT_FALSE(copy->m_blMoveEmitterPos);
    EXPECT_TRUE(copy->m_blOnDeadSetPaused);
    EXPECT_EQ(copy->m_vPos.z, 6.0f);
    EXPECT_NE(copy->PeekSystem(), nullptr);
    Destroy(copy);

    // A newer version, an unknown type word and every cut fail the load.
    std::vector<uint8_t> newer = BaseBytes(m_object);
    CRecordBuilder n;
    // A record that claims version 6 is refused.
    n.Bytes(newer).Int32(6);
    CLogCapture log;
    EXPECT_EQ(Read(n.GetBytes()), nullptr);
    CRecordBuilder unknown;
    unknown.Bytes(BaseBytes(m_object))
        .Int32(1)
        .Int32(0)
        .Float32(0)
        .Float32(0)
        .Float32(0)
        .String(u"x")
        .Int32(1);
    // The type word 77 after the version-1 fields names no system, so the load is refused.
    unknown.Int32(77);
    EXPECT_EQ(Read(unknown.GetBytes()), nullptr);
    // Every cut of the full record is refused by the same reader.
    ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return Read(part); });
}

TEST_F(PSObject, StateRecordsRestoreTheSystem) {
    Make();
    m_object->m_blImmortal = true;
    // The state records restore the immortal flag and a system whose birth rectangle still reaches
    // 8 on the right at z 2.
    CGLevelObject* copy = ReadStateBack(m_object, m_host.Get());
    ASSERT_NE(copy, nullptr);
    auto* ps = static_cast<CGPSLevelObject*>(copy);
    EXPECT_TRUE(ps->m_blImmortal);
    ASSERT_NE(ps->PeekSystem(), nullptr);
    CGRect rc;
    ASSERT_TRUE(ps->PeekSystem()->GetBoundingRect(rc));
    EXPECT_EQ(rc.right, 8.0f);
    EXPECT_EQ(rc.z, 2.0f);
    Destroy(copy);
}
