// Particle systems on the null device: emitter files and records, reset and pre-run, bursts, the
// general system's particles, quads and batches, and damaged records.
#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/core/vertex_ct1.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/ps_born_region.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/render/vertex_buffers.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/file_write.h"

#include <algorithm>
#include <tuple>

using namespace DI20;
using namespace effects_test;

namespace {

using Bytes = std::vector<uint8_t>;
using SystemPtr = TRefPtr<CGeneralParticleSystem>;

class CParticleSystemTest : public CDrawnEffectTest {
protected:
    CParticleSystemTest() : CDrawnEffectTest(true, 11) {}
    SystemPtr System() {
        SystemPtr ps(new CGeneralParticleSystem(m_pRenderer));
        ps->Release();
        return ps;
    }
    static Bytes Save(CParticleSystem* ps) {
        CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(WriteParticleSystem(ps, file));
        return Bytes(file.GetData(), file.GetData() + file.GetSize(false));
    }
    CParticleSystem* Read(const Bytes& bytes) {
        events_test::CRecordBuilder b;
        b.Bytes(bytes);
        return ReadParticleSystem(b.File(), m_pRenderer, 1);
    }
    // Births (kind 0) and deaths (kind 1) seen by the callback.
    static void Record(CParticleEventInfo* info, void* user) {
        static_cast<std::vector<CParticleEventInfo>*>(user)->push_back(*info);
    }
    // Draw calls recorded from index `from` on: their primitive counts.
    static std::vector<int> DrawCounts(size_t from) {
        std::vector<int> counts;
        const auto& calls = plat::GetGfxCalls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].name == "DrawPrimitive" && calls[i].args.size() >= 3)
                counts.push_back(static_cast<int>(calls[i].args[2]));
        }
        return counts;
    }
};

} // namespace

TEST_P(CParticleSystemTest, FilesAndRecords) {
    SystemPtr ps = System();
    ASSERT_TRUE(ps->CreateObjectOfKind(u"m_pBornRegion", EPSR_GEOMETRY));
    static_cast<CGGeometryPSBornRegion*>(ps->PeekBornRegion())->SetPlacement({1, 2, 0}, {1, 1, 1}, 0.0f);
    EXPECT_TRUE(ps->CreateObjectOfKind(u"m_pMaterial", 2));
    ps->SetTiles(4, 2, 2);
    ps->SetSaveDynamicParams(true);
    ps->m_vPosition = {5, 6, 7};
    ps->SetBursts(2, 5, 1.0f, 3.0f);
    ps->Reset();
    const Bytes bytes = Save(ps.Get());
    // Plain names open in the remembered folder: the data folder, as the game's host enters it.
    ASSERT_TRUE(m_host.EnterDataFolder());
    testsupport::WriteFileBytes(m_strRoot + "/data/a.psf2", bytes);
    TRefPtr<CParticleSystem> loaded =
        TRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"a.psf2", m_pRenderer));
    ASSERT_NE(loaded.Get(), nullptr);
    EXPECT_EQ(Save(loaded.Get()), bytes);
    EXPECT_EQ(loaded->m_vPosition.y, 6.0f);
    EXPECT_EQ(loaded->GetBornBudget(), ps->GetBornBudget());
    EXPECT_EQ(LoadParticleSystemFile(u"missing.psf2", m_pRenderer), nullptr);

    // The emitter block is 204 bytes; without dynamic parameters the base part ends with one 0.
    CGMemFile block(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(ps->Emitter().Save(block));
    EXPECT_EQ(block.GetSize(false), 204u);
    SystemPtr plain = System();
    const Bytes plainBytes = Save(plain.Get());
    // type, version, pre-run, counts, delay, region word, the dynamic byte 0, then the kind part.
    EXPECT_EQ(plainBytes[32], 0);
    EXPECT_EQ(plainBytes[33], 2); // kind version

    // Version 1: version and pre-run time, then the kind part (v1: no tile counts).
    events_test::CRecordBuilder v1;
    v1.Int32(0).Int32(1).Float32(0.5f).Int32(1).Float32(0).Float32(0).Float32(1).Float32(1).Int32(0);
    v1.Bytes(Bytes(block.GetData(), block.GetData() + 204));
    TRefPtr<CParticleSystem> old = TRefPtr<CParticleSystem>::Adopt(Read(v1.GetBytes()));
    ASSERT_NE(old.Get(), nullptr);
    CEditParamValue tiles;
    ASSERT_TRUE(old->GetParam(u"m_nTilesCount", tiles));
    EXPECT_EQ(tiles.m_nValue, 1);

    // The split form: either stream alone, and both giving an equal system.
    CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystemSplit(ps.Get(), &second, &main));
    main.Seek(0, SEEK_ORIGIN_BEGIN);
    second.Seek(0, SEEK_ORIGIN_BEGIN);
    TRefPtr<CParticleSystem> split =
        TRefPtr<CParticleSystem>::Adopt(ReadParticleSystemSplit(&main, &second, m_pRenderer, 1));
    ASSERT_NE(split.Get(), nullptr);
    EXPECT_EQ(Save(split.Get()), bytes);
    // Either stream alone: the main one makes the system, the second one then completes it.
    CGMemFile onlyMain(256, GENERIC_READ | GENERIC_WRITE), onlySecond(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(WriteParticleSystemSplit(ps.Get(), nullptr, &onlyMain));
    EXPECT_TRUE(WriteParticleSystemSplit(ps.Get(), &onlySecond, nullptr));
    EXPECT_EQ(onlyMain.GetSize(false), main.GetSize(false));
    EXPECT_EQ(onlySecond.GetSize(false), second.GetSize(false));
    onlyMain.Seek(0, SEEK_ORIGIN_BEGIN);
    onlySecond.Seek(0, SEEK_ORIGIN_BEGIN);
    TRefPtr<CParticleSystem> halves =
        TRefPtr<CParticleSystem>::Adopt(ReadParticleSystemSplit(&onlyMain, nullptr, m_pRenderer, 1));
    ASSERT_NE(halves.Get(), nullptr);
    EXPECT_NE(Save(halves.Get()), bytes); // the region and the second part are still missing
    ASSERT_TRUE(halves->LoadSplit(nullptr, &onlySecond, 1));
    EXPECT_EQ(Save(halves.Get()), bytes);
    EXPECT_EQ(GetParticleSystemTypeName(3), nullptr);
    EXPECT_EQ(MapParticleSystemTypeIndex(5), 4);

    // Damaged bytes: every cut gives null; an unknown region kind fails.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CParticleSystem* read = Read(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_EQ(read, nullptr) << cut;
        if (read) read->Release();
    }
}

TEST_P(CParticleSystemTest, ResetPreRunAndBursts) {
    struct {
        float preRun;
        bool alive;
        bool born;
    } cases[] = {{1.0f, false, true}, {0.7f, true, true}, {0.03f, true, false}};
    for (const auto& c : cases) {
        SystemPtr ps = System();
        ps->Emitter().m_fLifeTime = {0.2f, 0.2f};
        ps->Emitter().m_nMaxLifeCycles = 1;
        ps->SetPreRunTime(c.preRun);
        ps->Reset();
        EXPECT_EQ(ps->IsAlive(), c.alive) << c.preRun;
        EXPECT_EQ(ps->GetParticle(0)->nState != EPS_WAITING, c.born) << c.preRun;
    }
    SystemPtr ps = System();
    ps->Reset();
    EXPECT_TRUE(ps->UpdateTimes(0, 0.1f));
    ps->SetPreRunTime(1e9f);
    ps->Reset(); // ends (the pre-run is bounded)
    // A large system's pre-run is bounded by particle steps: 65,536 records take 8 steps where
    // 8,192 take all 25.
    struct CCountingSystem : CGeneralParticleSystem {
        using CGeneralParticleSystem::CGeneralParticleSystem;
        bool Update(float dt, ParticleEventCallback callback, void* userData) override {
            ++nUpdates;
            return CGeneralParticleSystem::Update(dt, callback, userData);
        }
        int nUpdates = 0;
    };
    for (const auto& [records, preRun, steps] :
         {std::tuple{65536, 1e9f, 8}, std::tuple{65536, 1.0f, 8}, std::tuple{8192, 1.0f, 25}}) {
        TRefPtr<CCountingSystem> large(new CCountingSystem(m_pRenderer));
        large->Release(); // the held reference is the only one
        ASSERT_TRUE(large->SetParticleCount(records));
        large->SetPreRunTime(preRun);
        large->nUpdates = 0;
        large->Reset();
        EXPECT_EQ(large->nUpdates, steps) << preRun;
    }

    // Bursts of 2 to 4 births with 1 to 3 s between them.
    SystemPtr bursts = System();
    bursts->Emitter().m_fLifeTime = {100.0f, 100.0f};
    bursts->SetBursts(2, 5, 1.0f, 3.0f);
    bursts->Reset();
    std::vector<CParticleEventInfo> events;
    std::vector<int> perUpdate;
    for (int i = 0; i < 200; ++i) {
        events.clear();
        bursts->Update(0.05f, &Record, &events);
        perUpdate.push_back(static_cast<int>(std::count_if(
            events.begin(), events.end(), [](const CParticleEventInfo& e) { return e.nKind == 0; })));
    }
    int run = 0, quiet = 0;
    for (int n : perUpdate) {
        if (n > 0) {
            EXPECT_GE(n, 2);
            EXPECT_LE(n, 4);
            if (run > 0) {
                EXPECT_GE(quiet, 19);
                EXPECT_LE(quiet, 61);
            }
            ++run;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    EXPECT_GE(run, 3);

    // Min 0: no birth until Reset.
    SystemPtr stopped = System();
    stopped->SetBursts(0, 1, -1.0f, -1.0f);
    SeedRandom(1);
    stopped->Reset();
    events.clear();
    stopped->UpdateTimes(10, 0.1f);
    stopped->Update(0.1f, &Record, &events);
    EXPECT_TRUE(events.empty());
}

TEST_P(CParticleSystemTest, GeneralParticles) {
    // Defaults: 32 particles all born in the first update, kind 0 reported with positions.
    SystemPtr ps = System();
    ps->Reset();
    std::vector<CParticleEventInfo> events;
    ps->Update(0.01f, &Record, &events);
    ASSERT_EQ(events.size(), 32u);
    for (const auto& e : events) {
        EXPECT_EQ(e.nKind, 0);
        EXPECT_GE(e.x, -8.0f);
        EXPECT_LE(e.x, 8.0f);
    }
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_GE(ps->GetParticle(i)->fSize, 10.0f);
        EXPECT_LE(ps->GetParticle(i)->fSize, 12.5f);
    }

    // Tiles 5 on 2 x 2: index 4 lies in row 2, below the rectangle; W 0 counts as 1.
    SystemPtr tiled = System();
    tiled->SetTiles(5, 2, 2);
    tiled->Reset();
    bool below = false;
    for (int32_t i = 0; i < 32; ++i)
        below = below || tiled->GetParticle(i)->fV0 == 1.0f;
    EXPECT_TRUE(below);
    tiled->SetTiles(3, 0, 0);
    tiled->Reset();

    // Quads: size 10.7 is a 20-unit square from x - 9.5 to x + 10.5; 0.9 a zero-size one.
    CGeneralParticle p{};
    p.vPos = {100.0f, 50.0f, 0.0f};
    p.fSize = 10.7f;
    p.fU1 = p.fV1 = 1.0f;
    CVertexCT1 quad[6];
    ps->BuildParticleQuad(p, quad);
    EXPECT_EQ(quad[1].x, 90.5f);
    EXPECT_EQ(quad[4].x, 110.5f);
    EXPECT_EQ(quad[0].y, 60.5f);
    p.fSize = 0.9f;
    ps->BuildParticleQuad(p, quad);
    EXPECT_EQ(quad[1].x, quad[4].x);

    // One life cycle, births disabled afterwards: dead after the last death.
    SystemPtr once = System();
    once->Emitter().m_fLifeTime = {0.2f, 0.2f};
    once->Emitter().m_nMaxLifeCycles = 1;
    once->Reset();
    once->UpdateTimes(5, 0.1f);
    EXPECT_FALSE(once->IsAlive());

    // SetParticleCount(8): 8 records.
    EXPECT_TRUE(ps->SetParticleCount(8));
    EXPECT_EQ(ps->GetParticleCount(), 8);
    // A stored count of 0x7FFFFFFF is capped without a large allocation.
    ps->Emitter().m_nParticlesCount = 0x7FFFFFFF;
    ps->Reset();
    EXPECT_EQ(ps->GetParticleCount(), 65536);
}

TEST_P(CParticleSystemTest, Batches) {
    SystemPtr ps = System();
    EXPECT_FALSE(ps->Render()); // no material
    ASSERT_TRUE(ps->CreateObjectOfKind(u"m_pMaterial", 2));
    ps->Emitter().m_nParticlesCount = 2000;
    ps->Emitter().m_fLifeTime = {100.0f, 100.0f};
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    const size_t from = plat::GetGfxCalls().size();
    EXPECT_TRUE(ps->Render());
    std::vector<int> counts = DrawCounts(from);
    ASSERT_FALSE(counts.empty());
    // Two triangles per quad: batches of 910, 910 and 180 quads, each drawn once per pass.
    ASSERT_EQ(counts.size() % 3, 0u);
    const size_t passes = counts.size() / 3;
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], 2 * (i / passes < 2 ? 910 : 180)) << i;

    // A buffer too small for one quad stops at once with false.
    CGERDynamicVB* buffer = m_pRenderer->GetDynamicVB();
    ASSERT_NE(buffer, nullptr);
    const uint32_t saved = buffer->m_nCapacity;
    buffer->m_nCapacity = 100;
    EXPECT_FALSE(ps->Render());
    buffer->m_nCapacity = saved;
    buffer->Release();
}

INSTANTIATE_TEST_SUITE_P(Null, CParticleSystemTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

namespace {
class CPSInstanceArrayTest : public CParticleSystemTest {};
} // namespace

TEST_P(CPSInstanceArrayTest, InstancesLeaveWhenTheirSystemsDie) {
    auto shortLived = [&] {
        auto* ps = new CGeneralParticleSystem(m_pRenderer);
        ps->Emitter().m_fLifeTime = {0.1f, 0.1f};
        ps->Emitter().m_nMaxLifeCycles = 1;
        ps->Reset();
        return ps;
    };
    CGPSInstanceArray array;
    for (const char16_t* name : {u"a", u"b", u"a"}) {
        CParticleSystem* ps = shortLived();
        EXPECT_TRUE(array.Add(ps, {1, 2, 3}, name, name[0] == u'b'));
        ps->Release();
    }
    EXPECT_FALSE(array.Add(nullptr, {}, u"x", false));
    EXPECT_EQ(array.FindByName(u"a"), 0);
    EXPECT_EQ(array.FindByName(nullptr), -1);
    // Both "a" systems die in one update and leave; the kept "b" stays.
    array.Update(0.01f);
    array.Update(0.2f);
    array.Update(0.01f);
    ASSERT_EQ(array.GetCount(), 1);
    EXPECT_EQ(Utf8(array.GetName(0)), "b");
    TRefPtr<CParticleSystem> kept = TRefPtr<CParticleSystem>::Adopt(array.GetSystem(0));
    EXPECT_FALSE(kept->IsAlive());
    array.ResetAll();
    EXPECT_TRUE(kept->IsAlive());

    // Draw sets each system's alpha; RemoveAt(0) of three shifts the others.
    array.Draw(m_pRenderer, 0.5f);
    EXPECT_EQ(kept->GetAlpha(), 0.5f);
    for (const char16_t* name : {u"c", u"d"}) {
        CParticleSystem* ps = shortLived();
        array.Add(ps, {}, name, true);
        ps->Release();
    }
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(Utf8(array.GetName(0)), "c");
    EXPECT_EQ(Utf8(array.GetName(1)), "d");
    EXPECT_FALSE(array.RemoveAt(2));
    EXPECT_EQ(array.GetPosition(5).x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Null, CPSInstanceArrayTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

TEST_P(CParticleSystemTest, LivesAndDeaths) {
    // Max -1 with delay (2, 3): the first births wait 2 to 3 s, then nothing blocks them.
    SystemPtr late = System();
    late->SetBursts(-1, -1, 2.0f, 3.0f);
    late->Reset();
    const float wait = late->GetEmissionTimer();
    EXPECT_GE(wait, 2.0f);
    EXPECT_LT(wait, 3.0f);
    std::vector<CParticleEventInfo> events;
    int firstBirth = -1;
    for (int i = 0; i < 40 && firstBirth < 0; ++i) {
        late->Update(0.1f, &Record, &events);
        if (!events.empty()) firstBirth = i;
    }
    EXPECT_GE(firstBirth, 19);
    EXPECT_LE(firstBirth, 31);

    // Small-size death off: sizes stay between start and maximum until the life ends.
    SystemPtr pulse = System();
    pulse->Emitter().m_nEnableSmallSizeDead = 0;
    pulse->Emitter().m_fLifeTime = {100.0f, 100.0f};
    pulse->Reset();
    for (int i = 0; i < 300; ++i) {
        pulse->Update(0.02f, nullptr, nullptr);
        for (int32_t k = 0; k < pulse->GetParticleCount(); ++k) {
            const CGeneralParticle* p = pulse->GetParticle(k);
            ASSERT_EQ(p->nState, EPS_ALIVE);
            ASSERT_GE(p->fSize, p->fMinSize);
            ASSERT_LE(p->fSize, p->fMaxSize);
        }
    }

    // Angular velocity 0: no spin, and the two spin draws are not taken.
    SystemPtr still = System();
    still->Emitter().m_nParticlesCount = 1;
    still->Emitter().m_fInitAngelVelocity = 0.0f;
    SeedRandom(9);
    still->Reset();
    EXPECT_EQ(still->GetParticle(0)->fAngle, 0.0f);
    EXPECT_EQ(still->GetParticle(0)->fAngleVelocity, 0.0f);
    SystemPtr spinning = System();
    spinning->Emitter().m_nParticlesCount = 1;
    SeedRandom(9);
    spinning->Reset();
    EXPECT_NE(still->GetParticle(0)->fSizeVelocity, spinning->GetParticle(0)->fSizeVelocity);

    // Clip rectangle: a particle on the edge lives, one step outside dies at once.
    SystemPtr clip = System();
    CGeneralPSEmitter& e = clip->Emitter();
    e.m_nParticlesCount = 1;
    e.m_fLifeTime = {100.0f, 100.0f};
    e.m_vInitVelocity = {100.0f, 0.0f, 0.0f};
    e.m_vInitVelocityDisp = e.m_vInitAccel = e.m_vInitAccelDisp = e.m_vGlobalForce = {0.0f, 0.0f, 0.0f};
    e.m_rcBornArea = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    e.m_nClipRectEnable = 1;
    e.m_rcClipRect = {-10.0f, -10.0f, 10.0f, 10.0f, 0.0f};
    e.m_nMaxLifeCycles = 1;
    clip->Reset();
    clip->Update(0.1f, nullptr, nullptr); // born at 0
    clip->Update(0.1f, nullptr, nullptr); // x = 10, on the edge
    EXPECT_EQ(clip->GetParticle(0)->nState, EPS_ALIVE);
    clip->Update(0.1f, nullptr, nullptr); // x = 20
    EXPECT_EQ(clip->GetParticle(0)->nState, EPS_DEAD);
    EXPECT_FALSE(clip->IsAlive());

    // Births disabled with dead-if-no-alive: dead in the update the last alive particle dies; a
    // reborn particle is born at the earliest in the next update.
    SystemPtr last = System();
    last->Emitter().m_nParticlesCount = 2;
    last->Emitter().m_fLifeTime = {0.05f, 0.05f};
    last->Reset();
    events.clear();
    last->Update(0.1f, &Record, &events); // both born
    last->Update(0.1f, &Record, &events); // both die and wait again
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].nKind, 1);
    EXPECT_EQ(last->GetParticle(0)->nState, EPS_WAITING);
    last->Update(0.1f, &Record, &events); // born again
    EXPECT_EQ(last->GetParticle(0)->nState, EPS_ALIVE);
    last->SetBornEnabled(false);
    last->SetDeadIfNoAlive(true);
    last->Update(0.01f, nullptr, nullptr);
    EXPECT_TRUE(last->IsAlive());
    last->Update(0.2f, nullptr, nullptr);
    EXPECT_FALSE(last->IsAlive());
}
