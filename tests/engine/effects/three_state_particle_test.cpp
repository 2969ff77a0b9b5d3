// The three-state particle system on the null device: sizes and colours through three keys,
// property clamps, spin, records of every emitter version and damaged or degenerate records.
#include "particle_fixture.h"

#include "engine/effects/three_state_particle_system.h"
#include "tests/fixtures/support/param_values.h"

using namespace DI20;
using namespace effects_test;

namespace {

using SystemPtr = TRefPtr<C3StateParticleSystem>;

class C3StateParticleTest : public CParticleKindTest {
protected:
    SystemPtr New() { return Kind<C3StateParticleSystem>(EPST_3STATE); }
    static Bytes EmitterBytes(const C3StatePSEmitter& e) {
        CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(e.Save(file));
        return Bytes(file.GetData(), file.GetData() + file.GetSize(false));
    }
};

} // namespace

TEST_P(C3StateParticleTest, SizesColoursAndSpin) {
    SystemPtr ps = New();
    EXPECT_EQ(ps->GetTypeWord(), 1);
    EXPECT_EQ(ps->GetClassID(), 2);
    EXPECT_EQ(ps->GetParamCount(), 12 + 34);
    ps->Emitter().m_fLifeTime = {4.0f, 4.0f};
    ps->Emitter().m_nMaxLifeCycles = 1;
    ps->Reset();
    ps->Update(0.001f, nullptr, nullptr);
    for (int32_t i = 0; i < ps->GetParticleCount(); ++i) {
        EXPECT_GE(ps->GetParticle(i)->fSize, 10.0f);
        EXPECT_LE(ps->GetParticle(i)->fSize, 12.0f);
    }
    // Half the life: the middle size; then three quarters; the end (dead, no rebirth) keeps 32.
    const struct {
        float dt;
        float size;
    } steps[] = {{2.0f, 24.0f}, {1.0f, 28.0f}, {1.0f, 32.0f}};
    for (const auto& step : steps) {
        ps->Update(step.dt, nullptr, nullptr);
        for (int32_t i = 0; i < ps->GetParticleCount(); ++i) {
            EXPECT_FLOAT_EQ(ps->GetParticle(i)->fSize, step.size) << step.dt;
            EXPECT_EQ(ps->GetParticle(i)->dwColor, 0xFFFFFFFFu);
        }
    }
    EXPECT_FALSE(ps->IsAlive());

    // A middle point of 0.25 at t = 0.5: f = 1/3, size = end / 3 + middle x 2/3. Colours go
    // red → green → blue with the colour middle point 0.5.
    SystemPtr mid = New();
    C3StatePSEmitter& e = mid->Emitter();
    e.m_nParticlesCount = 4;
    e.m_fLifeTime = {4.0f, 4.0f};
    e.m_fSizeMidPercent = {0.25f, 0.25f};
    e.m_vColorStart = {1, 0, 0, 1};
    e.m_vColorMid = {0, 1, 0, 1};
    e.m_vColorEnd = {0, 0, 1, 1};
    mid->Reset();
    mid->Update(0.001f, nullptr, nullptr);
    mid->Update(1.0f, nullptr, nullptr);
    EXPECT_EQ(mid->GetParticle(0)->dwColor, Color4fToARGB({0.5f, 0.5f, 0.0f, 1.0f}));
    mid->Update(1.0f, nullptr, nullptr);
    EXPECT_NEAR(mid->GetParticle(0)->fSize, 32.0f / 3.0f + 24.0f * 2.0f / 3.0f, 1e-4f);
    mid->Update(1.0f, nullptr, nullptr);
    EXPECT_EQ(mid->GetParticle(0)->dwColor, Color4fToARGB({0.0f, 0.5f, 0.5f, 1.0f}));

    // One-direction spin at 12: angular velocities in [0, 12).
    SystemPtr spin = New();
    spin->Emitter().m_blAngelVelocityOneDirection = true;
    spin->Reset();
    spin->Update(0.01f, nullptr, nullptr);
    for (int32_t i = 0; i < spin->GetParticleCount(); ++i) {
        EXPECT_GE(spin->GetParticle(i)->fAngleVelocity, 0.0f);
        EXPECT_LT(spin->GetParticle(i)->fAngleVelocity, 12.0f);
    }

    // Mass and viscosity move nothing: two seeded runs draw the same paths.
    auto path = [&](CGFloatRange mass, CGFloatRange viscosity) {
        SeedRandom(77);
        SystemPtr run = New();
        run->Emitter().m_fMass = mass;
        run->Emitter().m_fViscosity = viscosity;
        run->Reset();
        run->UpdateTimes(10, 0.05f);
        return run->GetParticle(3)->vPos;
    };
    const CGVec3 a = path({1, 1}, {0, 0}), b = path({50, 90}, {3, 7});
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);

    // No small-size death: sizes below 0 throughout keep the particles alive.
    SystemPtr tiny = New();
    tiny->Emitter().m_fStartSize = tiny->Emitter().m_fMidSize = tiny->Emitter().m_fEndSize = {-5, -5};
    tiny->Emitter().m_fLifeTime = {100, 100};
    tiny->Reset();
    tiny->UpdateTimes(5, 0.1f);
    for (int32_t i = 0; i < tiny->GetParticleCount(); ++i)
        EXPECT_EQ(tiny->GetParticle(i)->nState, EPS_ALIVE);
}

TEST_P(C3StateParticleTest, PropertyClamps) {
    SystemPtr ps = New();
    const struct {
        const char16_t* name;
        CGFloatRange set;
        CGFloatRange read;
    } cases[] = {
        {u"m_fSizeMidPercent", {0.0f, 1.0f}, {0.001f, 0.999f}},
        {u"m_fColorMidPercent", {-2.0f, 5.0f}, {0.001f, 0.999f}},
        {u"m_fMass", {-1.0f, 0.0f}, {0.00001f, 0.00001f}},
        {u"m_fViscosity", {-1.0f, 2.0f}, {0.0f, 2.0f}},
        {u"m_fLifeTime", {-1.0f, 2.0f}, {-1.0f, 2.0f}},
    };
    for (const auto& c : cases) {
        CEditParamValue v;
        v.m_nType = EPT_FLOAT_RANGE;
        v.m_rangeValue = c.set;
        ASSERT_TRUE(ps->SetParam(c.name, v));
        CEditParamValue back;
        ASSERT_TRUE(ps->GetParam(c.name, back));
        EXPECT_FLOAT_EQ(back.m_rangeValue.fMin, c.read.fMin);
        EXPECT_FLOAT_EQ(back.m_rangeValue.fMax, c.read.fMax);
    }
    testsupport::SIntValue count(5);
    ASSERT_TRUE(ps->SetParam(u"m_nParticlesCount", count));
    EXPECT_EQ(ps->GetParticleCount(), 5);
    CEditParamValue kind;
    ASSERT_TRUE(ps->GetParam(u"m_nClassID", kind));
    EXPECT_EQ(Utf8(kind.m_strValue), "3-State particle system");
}

TEST_P(C3StateParticleTest, Records) {
    SystemPtr ps = New();
    ASSERT_TRUE(ps->CreateObjectOfKind(u"m_pMaterial", 2));
    ps->SetTiles(4, 2, 2);
    C3StatePSEmitter& e = ps->Emitter();
    e.m_vColorMid = {0.2f, 0.3f, 0.4f, 0.5f};
    e.m_fMass = {2, 3};
    e.m_fViscosity = {4, 5};
    e.m_blAngelVelocityOneDirection = true;
    ps->Reset();
    const Bytes bytes = Written(ps.Get());
    TRefPtr<CParticleSystem> loaded = TRefPtr<CParticleSystem>::Adopt(ReadBack(bytes));
    ASSERT_NE(loaded.Get(), nullptr);
    EXPECT_EQ(loaded->GetTypeWord(), EPST_3STATE);
    EXPECT_EQ(Written(loaded.Get()), bytes);

    // The split form gives an equal system.
    TRefPtr<CParticleSystem> split = TRefPtr<CParticleSystem>::Adopt(SplitRoundTrip(ps.Get()));
    ASSERT_NE(split.Get(), nullptr);
    EXPECT_EQ(Written(split.Get()), bytes);

    // Emitter versions: 5 is 241 bytes; 3 holds a 12-byte middle colour and no direction byte;
    // 1 also lacks mass and viscosity.
    const Bytes v5 = EmitterBytes(e);
    ASSERT_EQ(v5.size(), 241u);
    auto older = [&](int32_t version, size_t tailEnd) {
        Bytes b(v5.begin(), v5.begin() + 196); // up to the middle colour's alpha
        b.insert(b.end(), v5.begin() + 200, v5.begin() + static_cast<long>(tailEnd));
        b[0] = static_cast<uint8_t>(version);
        C3StatePSEmitter out;
        events_test::CRecordBuilder builder;
        builder.Bytes(b);
        EXPECT_TRUE(out.Load(builder.File()));
        EXPECT_EQ(builder.File().GetSize(false), b.size());
        return out;
    };
    const C3StatePSEmitter v3 = older(3, 240);
    EXPECT_EQ(v3.m_vColorMid.a, 1.0f);
    EXPECT_FLOAT_EQ(v3.m_vColorMid.b, 0.4f);
    EXPECT_EQ(v3.m_fViscosity.fMax, 5.0f);
    EXPECT_FALSE(v3.m_blAngelVelocityOneDirection);
    const C3StatePSEmitter v1 = older(1, 224);
    EXPECT_EQ(v1.m_fMass.fMin, 1.0f);
    EXPECT_EQ(v1.m_fViscosity.fMax, 0.0f);
    EXPECT_EQ(v1.m_fSizeMidPercent.fMax, 0.5f);

    // Every cut of the record fails cleanly.
    ExpectCutsFail(bytes);
}

TEST_P(C3StateParticleTest, DegenerateRecordsDrawFiniteQuads) {
    // Middle points 0 and 1, a life of 0 and tile counts of 0 come from records unclamped.
    const struct {
        CGFloatRange midPercent;
        CGFloatRange life;
    } cases[] = {{{0, 0}, {2, 2}}, {{1, 1}, {2, 2}}, {{0.5f, 0.5f}, {0, 0}}};
    for (const auto& c : cases) {
        SystemPtr source = New();
        source->Emitter().m_fSizeMidPercent = source->Emitter().m_fColorMidPercent = c.midPercent;
        source->Emitter().m_fLifeTime = c.life;
        source->Emitter().m_nMaxLifeCycles = 1;
        source->SetTiles(3, 0, 0);
        ASSERT_TRUE(source->CreateObjectOfKind(u"m_pMaterial", 2));
        TRefPtr<CParticleSystem> read = TRefPtr<CParticleSystem>::Adopt(ReadBack(Written(source.Get())));
        ASSERT_NE(read.Get(), nullptr);
        auto& ps = static_cast<C3StateParticleSystem&>(*read);
        ps.Reset();
        for (float dt : {0.0f, 0.0f, 1.0f, 0.0f, 1.0f}) {
            ps.Update(dt, nullptr, nullptr);
            EXPECT_TRUE(FiniteQuads(ps)) << c.midPercent.fMin << " " << c.life.fMin;
            EXPECT_TRUE(ps.Render());
        }
        // At the end, middle point 1 stays in its first phase (the middle size); the others have
        // reached the end size.
        EXPECT_FALSE(ps.IsAlive());
        EXPECT_FLOAT_EQ(ps.GetParticle(0)->fSize, c.midPercent.fMin == 1.0f ? 24.0f : 32.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Null, C3StateParticleTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
