// The particle effect in trees built in code: triggers with their contexts, death and pausing,
// edit mode, birth commands, the moving emitter, bounds and records.
#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_effect.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

using namespace DI20;
using namespace effects_test;

namespace {

class CParticleEffectTest : public CDrawnEffectTest {
protected:
    CParticleEffectTest() : CDrawnEffectTest(false, 5) {}
    // A particle effect whose system has `count` particles living `life` seconds, once.
    CGParticleEffect* NewPS(const char16_t* id, int32_t count, float life) {
        auto* effect = new CGParticleEffect;
        effect->SetID(id);
        effect->SetContexts(m_pRenderer, nullptr);
        auto* ps = new CGeneralParticleSystem(m_pRenderer);
        ps->Emitter().m_nParticlesCount = count;
        ps->Emitter().m_fLifeTime = {life, life};
        ps->Emitter().m_nMaxLifeCycles = 1;
        ps->Reset();
        effect->SetSystem(ps);
        ps->Release();
        return effect;
    }
};

} // namespace

TEST_P(CParticleEffectTest, TriggersDeathAndCommands) {
    CTestHost host;
    CTree root(NewContainer(u"root"));
    root->SetContexts(m_pRenderer, nullptr);
    root->SetExternalHandler(&host);
    ReportTrigger(root.Get(), u"OnEffectDead");
    auto* effect = Add(root.Get(), NewPS(u"ps", 2, 0.1f));
    TRefPtr<CGParticleEffect> keep(effect); // the container drops it when it dies
    for (const char16_t* trigger : {u"OnBornParticle", u"OnDeadParticle", u"OnDeadPS"})
        ReportTrigger(effect, trigger);
    CGStringArray names;
    effect->GetTriggerNames(names);
    EXPECT_EQ(names.GetCount(), 4u); // the base's four; the particle triggers have handlers
    root->Update(0.05f);
    EXPECT_EQ(host.Count("ps:OnBornParticle"), 2);
    root->Update(0.2f); // both die, the system with them
    EXPECT_EQ(host.Count("ps:OnDeadParticle"), 2);
    EXPECT_EQ(host.Count("ps:OnDeadPS"), 1);
    // "OnDeadPS" after the deaths of that update; the container removes the dead effect at once.
    const auto order = host.arrEvents;
    EXPECT_EQ(order[order.size() - 2], "ps:OnDeadPS");
    EXPECT_EQ(order.back(), "root:OnEffectDead");
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_TRUE(effect->GetFlags() & EFF_PAUSED);
    EXPECT_FALSE(effect->IsAlive());
    effect->Clear();

    // Edit mode: "OnDeadPS" runs, the effect stays unpaused and alive.
    CTree edit(NewPS(u"edit", 1, 0.1f));
    edit->SetExternalHandler(&host);
    ReportTrigger(edit.Get(), u"OnDeadPS");
    static_cast<CGParticleEffect*>(edit.Get())->SetEditMode(true);
    edit->Update(0.05f);
    edit->Update(0.2f);
    EXPECT_EQ(host.Count("edit:OnDeadPS"), 1);
    EXPECT_FALSE(edit->GetFlags() & EFF_PAUSED);
    EXPECT_TRUE(edit->IsAlive());

    // "DisableBorn" lets the living particles finish, then "OnDeadPS" fires; Reset revives the
    // system, "ResetAndPlay" unpauses.
    CTree cycling(NewPS(u"cyc", 2, 0.1f));
    auto* ps =
        static_cast<CGeneralParticleSystem*>(static_cast<CGParticleEffect*>(cycling.Get())->PeekSystem());
    ps->Emitter().m_nMaxLifeCycles = 100000;
    cycling->SetExternalHandler(&host);
    ReportTrigger(cycling.Get(), u"OnDeadPS");
    cycling->UpdateTimes(5, 0.05f);
    EXPECT_TRUE(cycling->IsAlive());
    TRefPtr<CGCmdEffectEvent> off = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_DISABLE_BORN, EAT_TO_SELF));
    cycling->ProcessEvent(off.Get(), nullptr);
    EXPECT_TRUE(off->IsProcessed());
    cycling->UpdateTimes(5, 0.05f);
    EXPECT_EQ(host.Count("cyc:OnDeadPS"), 1);
    EXPECT_FALSE(cycling->IsAlive());
    cycling->Reset();
    EXPECT_TRUE(cycling->IsAlive());
    EXPECT_TRUE(cycling->GetFlags() & EFF_PAUSED);
    TRefPtr<CGCmdEffectEvent> play =
        TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_RESET_AND_PLAY, EAT_TO_SELF));
    cycling->ProcessEvent(play.Get(), nullptr);
    EXPECT_FALSE(cycling->GetFlags() & EFF_PAUSED);

    // Without a system: never dead, birth commands marked without acting, clones unmarked.
    CTree empty(new CGParticleEffect);
    EXPECT_TRUE(empty->IsAlive());
    TRefPtr<CGCmdEffectEvent> on = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_ENABLE_BORN, EAT_TO_SELF));
    empty->ProcessEvent(on.Get(), nullptr);
    EXPECT_TRUE(on->IsProcessed());
    TRefPtr<CGCloneEffectEvent> clone(new CGCloneEffectEvent);
    clone->Release();
    clone->SetAddrType(EAT_TO_SELF);
    empty->ProcessEvent(clone.Get(), nullptr);
    EXPECT_FALSE(clone->IsProcessed());
    edit->SetExternalHandler(nullptr);
    cycling->SetExternalHandler(nullptr);
}

TEST_P(CParticleEffectTest, MovingEmitterBoundsAndRecords) {
    CTree root(NewContainer(u"root"));
    root->SetContexts(m_pRenderer, nullptr);
    root->SetPos({100.0f, 50.0f, 0.0f});
    auto* effect = Add(root.Get(), NewPS(u"ps", 4, 10.0f));
    effect->SetPos({10.0f, 0.0f, 3.0f});
    auto* ps = effect->PeekSystem();
    effect->SetMoveEmitterPos(true);
    root->Update(0.01f);
    EXPECT_EQ(ps->m_vPosition.x, 110.0f);
    EXPECT_EQ(ps->m_vPosition.y, 50.0f);
    effect->SetMoveEmitterPos(false);
    root->Update(0.01f);
    EXPECT_EQ(ps->m_vPosition.x, 0.0f);

    // Bounds: the born rectangle (-8..8) under the local matrix; hits at the effect's depth.
    CGRect rect;
    ASSERT_TRUE(effect->GetBoundingRect(rect, false));
    EXPECT_EQ(rect.left, 2.0f);
    EXPECT_EQ(rect.right, 18.0f);
    float depth = 0.0f;
    EXPECT_TRUE(effect->HitTest(17.0f, 7.0f, depth));
    EXPECT_EQ(depth, 3.0f);
    EXPECT_FALSE(effect->HitTest(19.0f, 7.0f, depth));

    // A clone holds a clone of the system and the move flag.
    effect->SetMoveEmitterPos(true);
    effect->SetEditMode(true);
    TRefPtr<CGParticleEffect> copy = TRefPtr<CGParticleEffect>::Adopt(effect->Clone());
    EXPECT_NE(copy->PeekSystem(), nullptr);
    EXPECT_NE(copy->PeekSystem(), ps);
    CEditParamValue v;
    ASSERT_TRUE(copy->GetParam(u"m_blMoveEmitterPos", v));
    EXPECT_TRUE(v.m_blValue);
    ASSERT_TRUE(copy->GetParam(u"m_blEditMode", v));
    EXPECT_FALSE(v.m_blValue);
    copy->Clear();

    // Records: write, read through ReadEffect, write again byte for byte; a move word of 7 reads
    // true; presence 0 reads no system; a system of kind 3 fails the effect.
    CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(effect->Save(file));
    const std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
    auto read = [&](const std::vector<uint8_t>& b) {
        events_test::CRecordBuilder builder;
        builder.Bytes(b);
        return ReadEffect(builder.File(), m_pRenderer, nullptr, false);
    };
    CTree loaded(read(bytes));
    ASSERT_NE(loaded.Get(), nullptr);
    CGMemFile again(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(loaded->Save(again));
    EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize(false)), bytes);
    EXPECT_TRUE(static_cast<CGParticleEffect*>(loaded.Get())->PeekSystem()->IsAlive());

    CTree plain(new CGParticleEffect);
    CGMemFile plainFile(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(plain->Save(plainFile));
    std::vector<uint8_t> words(plainFile.GetData(), plainFile.GetData() + plainFile.GetSize(false));
    ASSERT_GE(words.size(), 12u);
    words[words.size() - 8] = 7; // the move word
    CTree moved(read(words));
    ASSERT_NE(moved.Get(), nullptr);
    ASSERT_TRUE(moved->GetParam(u"m_blMoveEmitterPos", v));
    EXPECT_TRUE(v.m_blValue);
    EXPECT_EQ(static_cast<CGParticleEffect*>(moved.Get())->PeekSystem(), nullptr);
    words[words.size() - 4] = 1; // a system follows: kind 3
    events_test::CRecordBuilder bad;
    bad.Bytes(words).Int32(3).Int32(4);
    EXPECT_EQ(read(bad.GetBytes()), nullptr);
    EXPECT_EQ(LogContains("ReadParticleSystem: unknown particle system type 3"), 1);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CGEffect* e = read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_EQ(e, nullptr) << cut;
        if (e) {
            e->Clear();
            e->Release();
        }
    }
}

// The other system kinds in a particle effect: written, read through ReadEffect (the system freshly
// reset) and written again byte for byte.
TEST_P(CParticleEffectTest, ThreeStateAndExtendedSystemsRoundTrip) {
    for (const int32_t kind : {1, 2}) {
        CTree effect(new CGParticleEffect);
        static_cast<CGParticleEffect*>(effect.Get())->SetContexts(m_pRenderer, nullptr);
        TRefPtr<CParticleSystem> system =
            TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(kind, m_pRenderer));
        ASSERT_NE(system.Get(), nullptr) << kind;
        system->Reset();
        static_cast<CGParticleEffect*>(effect.Get())->SetSystem(system.Get());
        CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(effect->Save(file));
        const std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
        events_test::CRecordBuilder builder;
        builder.Bytes(bytes);
        CTree loaded(ReadEffect(builder.File(), m_pRenderer, nullptr, false));
        ASSERT_NE(loaded.Get(), nullptr) << kind;
        CParticleSystem* read = static_cast<CGParticleEffect*>(loaded.Get())->PeekSystem();
        ASSERT_NE(read, nullptr) << kind;
        EXPECT_EQ(read->GetTypeWord(), kind) << kind;
        EXPECT_TRUE(read->IsAlive()) << kind;
        CGMemFile again(4096, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(loaded->Save(again));
        EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize(false)), bytes)
            << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CParticleEffectTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
