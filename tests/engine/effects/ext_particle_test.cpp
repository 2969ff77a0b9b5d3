// The extended particle system on the null device: colours from a colour line, sizes from ranges,
// instant rebirth, no bursts, property clamps, records and damaged records.
#include "particle_fixture.h"

#include "engine/effects/ext_particle_system.h"
#include "tests/fixtures/support/param_values.h"

using namespace DI20;
using namespace effects_test;

namespace {

using ExtPtr = TRefPtr<CExtParticleSystem>;

class CExtParticleTest : public CParticleKindTest {
protected:
    ExtPtr New() { return Kind<CExtParticleSystem>(EPST_EXTENDED); }
    static void Count(CParticleEventInfo* info, void* user) {
        ++(*static_cast<std::vector<int>*>(user))[static_cast<size_t>(info->nKind)];
    }
};

CGColorLine RedToBlue() {
    CGColorLine line;
    line.Insert({0.0f, {1, 0, 0, 1}});
    line.Insert({1.0f, {0, 0, 1, 1}});
    return line;
}

} // namespace

TEST_P(CExtParticleTest, ColoursSizesAndRebirth) {
    ExtPtr ps = New();
    ASSERT_NE(ps.Get(), nullptr);
    EXPECT_EQ(ps->GetTypeWord(), 2);
    EXPECT_EQ(ps->GetClassID(), 3);
    EXPECT_EQ(ps->GetParamCount(), 12 + 31);

    // No keys: colour 0 at birth and while alive.
    ps->Emitter().m_vLifeTime = {4, 4};
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    EXPECT_EQ(ps->GetParticle(0)->dwColor, 0u);
    ps->Update(1.0f, nullptr, nullptr);
    EXPECT_EQ(ps->GetParticle(0)->dwColor, 0u);
    // Sizes from the min/max pairs; every particle shows the whole texture rectangle.
    for (int32_t i = 0; i < ps->GetParticleCount(); ++i) {
        const CExtParticle& p = *ps->GetParticle(i);
        EXPECT_GE(p.fStartSize, 10.0f);
        EXPECT_LE(p.fStartSize, 12.0f);
        EXPECT_EQ(p.fMidSize, 24.0f);
        EXPECT_EQ(p.fEndSize, 32.0f);
    }
    ps->SetTextureRect(0.25f, 0.5f, 0.0f, 0.75f);
    CVertexCT1 quad[6];
    ps->BuildParticleQuad(*ps->GetParticle(0), quad);
    EXPECT_EQ(quad[1].u, 0.25f);
    EXPECT_EQ(quad[4].u, 0.5f);
    EXPECT_EQ(quad[0].v, 0.75f);

    // Keys red at 0 and blue at 1: the colour line's value at half the life.
    ExtPtr line = New();
    line->Emitter().m_vColorLine.Assign(RedToBlue());
    line->Emitter().m_vLifeTime = {2, 2};
    line->Reset();
    line->Update(0.01f, nullptr, nullptr);
    EXPECT_EQ(line->GetParticle(0)->dwColor, Color4fToARGB({1, 0, 0, 1})); // at birth, white system colour
    line->Update(1.0f, nullptr, nullptr);
    EXPECT_EQ(line->GetParticle(0)->dwColor, Color4fToARGB(RedToBlue().GetValue(0.5f)));

    // Waiting 0..0: a dying particle is alive in the same update with a new life and no born
    // callback; max born 2 limits nothing.
    ExtPtr reborn = New();
    reborn->Emitter().m_nParticlesCount = 6;
    reborn->Emitter().m_vLifeTime = {1, 1};
    reborn->SetBursts(2, 2, 5.0f, 5.0f);
    reborn->Reset();
    std::vector<int> events(2, 0);
    reborn->Update(0.01f, &Count, &events);
    EXPECT_EQ(events[0], 6);
    reborn->Update(1.0f, &Count, &events);
    EXPECT_EQ(events[0], 6);
    EXPECT_EQ(events[1], 6);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(reborn->GetParticle(i)->nState, EPS_ALIVE);
        EXPECT_EQ(reborn->GetParticle(i)->fAge, 0.0f);
        EXPECT_EQ(reborn->GetParticle(i)->nLifeCycles, 1);
    }

    // Births disabled, dead-if-no-alive set: alive while a particle waits.
    ExtPtr waiting = New();
    waiting->Emitter().m_vBornWaiting = {50, 50};
    waiting->Reset();
    waiting->SetBornEnabled(false);
    waiting->SetDeadIfNoAlive(true);
    waiting->Update(0.1f, nullptr, nullptr);
    EXPECT_TRUE(waiting->IsAlive());
}

TEST_P(CExtParticleTest, PropertiesClonesAndRecords) {
    ExtPtr ps = New();
    testsupport::SFloatValue v(1.5f);
    ASSERT_TRUE(ps->SetParam(u"m_fSizeMidPercentMin", v));
    ASSERT_TRUE(ps->GetParam(u"m_fSizeMidPercentMin", v));
    EXPECT_FLOAT_EQ(v.m_fValue, 0.999f);
    CEditParamValue mass;
    mass.m_nType = EPT_FLOAT_RANGE;
    mass.m_rangeValue = {-1, 3};
    ASSERT_TRUE(ps->SetParam(u"m_vMass", mass));
    ASSERT_TRUE(ps->GetParam(u"m_vMass", mass));
    EXPECT_EQ(mass.m_rangeValue.fMin, 0.0f);
    CEditParamValue line;
    line.m_nType = EPT_COLOR_LINE;
    line.m_colorLine.Assign(RedToBlue());
    ASSERT_TRUE(ps->SetParam(u"m_vColorLine", line));
    EXPECT_EQ(ps->Emitter().m_vColorLine.GetKeyCount(), 2);

    // The clone holds the keys; Clear keeps them.
    TRefPtr<CExtParticleSystem> copy = TRefPtr<CExtParticleSystem>::Adopt(ps->Clone());
    EXPECT_EQ(copy->Emitter().m_vColorLine.GetKeyCount(), 2);
    copy->Clear();
    EXPECT_EQ(copy->Emitter().m_vColorLine.GetKeyCount(), 2);

    // The emitter block is 188 bytes plus 20 per key; the record round-trips.
    CGMemFile block(512, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(ps->Emitter().Save(block));
    EXPECT_EQ(block.GetSize(false), 188u + 40u);
    ASSERT_TRUE(ps->CreateObjectOfKind(u"m_pMaterial", 2));
    const Bytes bytes = Written(ps.Get());
    TRefPtr<CParticleSystem> read = TRefPtr<CParticleSystem>::Adopt(ReadBack(bytes));
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(Written(read.Get()), bytes);
    TRefPtr<CParticleSystem> split = TRefPtr<CParticleSystem>::Adopt(SplitRoundTrip(ps.Get()));
    ASSERT_NE(split.Get(), nullptr);
    EXPECT_EQ(Written(split.Get()), bytes);

    // Every cut fails; a key count of 0x7FFFFFFF fails at once.
    ExpectCutsFail(bytes);
    Bytes huge(block.GetData(), block.GetData() + 44);
    huge[40] = 0xFF;
    huge[41] = 0xFF;
    huge[42] = 0xFF;
    huge[43] = 0x7F;
    events_test::CRecordBuilder b;
    b.Bytes(huge);
    CExtPSEmitter out;
    EXPECT_FALSE(out.Load(b.File()));
}

TEST_P(CExtParticleTest, DegenerateRecordsDrawFiniteQuads) {
    const struct {
        float midPercent;
        CGFloatRange life;
    } cases[] = {{0.0f, {2, 2}}, {1.0f, {2, 2}}, {0.5f, {0, 0}}};
    for (const auto& c : cases) {
        ExtPtr source = New();
        source->Emitter().m_fSizeMidPercentMin = source->Emitter().m_fSizeMidPercentMax = c.midPercent;
        source->Emitter().m_vLifeTime = c.life;
        source->Emitter().m_nMaxLifeCycles = 1;
        ASSERT_TRUE(source->CreateObjectOfKind(u"m_pMaterial", 2));
        TRefPtr<CParticleSystem> read = TRefPtr<CParticleSystem>::Adopt(ReadBack(Written(source.Get())));
        ASSERT_NE(read.Get(), nullptr);
        auto& ps = static_cast<CExtParticleSystem&>(*read);
        ps.Reset();
        for (float dt : {0.0f, 0.0f, 1.0f, 0.0f, 1.0f}) {
            ps.Update(dt, nullptr, nullptr);
            EXPECT_TRUE(FiniteQuads(ps)) << c.midPercent;
            EXPECT_TRUE(ps.Render());
        }
        EXPECT_FALSE(ps.IsAlive());
        EXPECT_FLOAT_EQ(ps.GetParticle(0)->fSize, c.midPercent == 1.0f ? 24.0f : 32.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CExtParticleTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
