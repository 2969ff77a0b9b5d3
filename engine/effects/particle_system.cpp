/*
 * Holds the state every particle system kind shares: alive flag, colour, position, born switch,
 * burst counts and emission delay, an optional born region, and the editor rows for them. The
 * kind-specific Update, GetParticleCount and SaveKind/LoadKind calls complete it. Emission runs in
 * bursts: RollEmission draws a delay and a birth budget, BeginBirths counts the delay down, and
 * MayBear and AfterBirth spend the budget and roll the next burst. Reset revives the system, rolls
 * the first burst and may pre-run it in bounded steps. A registry of creation functions indexed by
 * type builds systems from stored type words, from one record or from a main and second file pair.
 */
#include "engine/effects/particle_system.h"

#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/ps_born_region.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

// One creation slot per type 0 to 2; any other type fails to create.
constexpr int32_t kTypeCount = 3;
// Empty until RegisterParticleSystemType fills a slot; an empty slot makes creation return null.
CreateParticleSystemFunc g_arrCreateSystem[kTypeCount];

// A stored pre-run time of any size ends: at most this many steps.
constexpr int32_t kMaxPreRunSteps = 100000;
// A pre-run step costs one pass over every particle record: the steps are also bounded by a budget
// of particle steps, so a stored pre-run over a large system cannot stall the load that resets it.
// Half a million keeps the worst load well under a second, even in checked builds.
constexpr int64_t kMaxPreRunParticleSteps = int64_t(1) << 19;

bool IsRegion(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pBornRegion");
}

// A null file and a closed file both count as absent.
bool IsOpen(CGFile* file) {
    return file && file->IsOpen();
}

} // namespace

// The class ID row shows the type name, or "Unknown". The born region is read-only here; it is
// replaced through the object kinds and removed by the command row.
constinit const CGParamRow CParticleSystem::s_paramRows[] = {
    ParamSection(u"General params"),
    ParamRow(u"m_nClassID", EPT_STRING, u"ClassID").ReadOnly().Get([](CEditParams* self, void* out) {
        const char16_t* name = GetParticleSystemTypeName(static_cast<CParticleSystem*>(self)->m_nClassID);
        static_cast<CGString*>(out)->Assign(name ? name : u"Unknown");
    }),
    ParamRow(u"m_fOnResetForceTimeUpdateTime", EPT_FLOAT, u"OnReset forced time")
        .Member<&CParticleSystem::m_fOnResetForceTimeUpdateTime>(),
    ParamRow(u"m_blEnableParticleBorn", EPT_BOOL, u"Enable Particle Born")
        .Member<&CParticleSystem::m_blEnableParticleBorn>(),
    ParamRow(u"m_blDeadIfNoAliveParticles", EPT_BOOL, u"Dead If No Alive Particles")
        .Member<&CParticleSystem::m_blDeadIfNoAliveParticles>(),
    ParamRow(u"m_nMinBornParticlesCount", EPT_INT, u"MIN Born count")
        .Member<&CParticleSystem::m_nMinBornParticlesCount>(),
    ParamRow(u"m_nMaxBornParticlesCount", EPT_INT, u"MAX Born count")
        .Member<&CParticleSystem::m_nMaxBornParticlesCount>(),
    ParamRow(u"m_vEmissionDelay", EPT_FLOAT_RANGE, u"Emission Delay")
        .Member<&CParticleSystem::m_vEmissionDelay>(),
    ParamRow(u"m_blSaveDynamicParams", EPT_BOOL, u"Save Dynamic Params")
        .Member<&CParticleSystem::m_blSaveDynamicParams>(),
    ParamRow(u"m_pBornRegion", EPT_OBJECT, u"Born Region").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CParticleSystem*>(self)->m_pBornRegion;
    }),
    ParamRow(u"cmd_BornRegion_delete", EPT_COMMAND, u"DELETE Born Region")
        .Set([](CEditParams* self, const void*) -> bool {
            // The command ignores the value passed to it.
            static_cast<CParticleSystem*>(self)->SetBornRegion(nullptr);
            return true;
        }),
    ParamSectionEnd(u"__General params"),
};
constinit const CGParamTable CParticleSystem::s_paramTable = ParamTable(s_paramRows, nullptr);

CParticleSystem::CParticleSystem(int32_t type, CGERenderer* renderer)
    : m_nClassID(type), m_pRenderer(renderer) {}

CParticleSystem::~CParticleSystem() = default;

// Two born-region kinds, each identified by its own index.
int32_t CParticleSystem::GetObjectKindCount(const char16_t* name) {
    return IsRegion(name) ? 2 : CEditParams::GetObjectKindCount(name);
}

int32_t CParticleSystem::GetObjectKindID(const char16_t* name, int32_t index) {
    return IsRegion(name) ? index : CEditParams::GetObjectKindID(name, index);
}

const char16_t* CParticleSystem::GetObjectKindName(const char16_t* name, int32_t index) {
    return IsRegion(name) ? GetPSBornRegionKindName(index) : CEditParams::GetObjectKindName(name, index);
}

// The old region is cleared and dropped before the new one is created, so a failed creation leaves
// no region.
bool CParticleSystem::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsRegion(name)) return CEditParams::CreateObjectOfKind(name, classId);
    SetBornRegion(nullptr);
    m_pBornRegion = TRefPtr<CGPSBornRegion>::Adopt(CreatePSBornRegion(classId));
    return m_pBornRegion != nullptr;
}

// The previous region is cleared before it is released; null just drops it.
void CParticleSystem::SetBornRegion(CGPSBornRegion* region) {
    if (m_pBornRegion) m_pBornRegion->Clear();
    m_pBornRegion.Reset(region);
}

// Stores the values unchecked; a maximum of 0 or below later means unlimited births.
void CParticleSystem::SetBursts(int32_t minCount, int32_t maxCount, float delayMin, float delayMax) {
    m_nMinBornParticlesCount = minCount;
    m_nMaxBornParticlesCount = maxCount;
    m_vEmissionDelay = {delayMin, delayMax};
}

void CParticleSystem::Clear() {
    SetBornRegion(nullptr);
}

// A delay range of 0.5 to 1.5 with u1 0.25 gives 0.75. Counts of 3 to 7 with u2 0.6 give 5.4,
// truncated to a budget of 5.
void CParticleSystem::RollEmission() {
    const float u1 = RandomUnit();
    const float u2 = RandomUnit();
    m_fEmissionDelayTimer = m_vEmissionDelay.fMin + (m_vEmissionDelay.fMax - m_vEmissionDelay.fMin) * u1;
    const float budget =
        static_cast<float>(m_nMinBornParticlesCount) +
        (static_cast<float>(m_nMaxBornParticlesCount) - static_cast<float>(m_nMinBornParticlesCount)) * u2;
    m_nBornBudget = TruncToInt32(budget);
}

void CParticleSystem::Reset() {
    m_blAlive = true;
    RollEmission();
    if (m_fOnResetForceTimeUpdateTime > 0.0f) {
        // The step count is the time / 0.04, truncated, with each step advancing 0.01; 2.0 seconds
        // gives 50 steps.
        int32_t steps = TruncToInt32(static_cast<double>(m_fOnResetForceTimeUpdateTime) / 0.04);
        // A negative count, as from a time too large for int32, is also held to the cap.
        if (steps < 0 || steps > kMaxPreRunSteps) steps = kMaxPreRunSteps;
        // A count below 1 counts as 1, which keeps the division defined.
        const int64_t records = GetParticleCount() > 1 ? GetParticleCount() : 1;
        // With 2000 particles the budget allows 524288 / 2000 = 262 steps.
        if (steps > kMaxPreRunParticleSteps / records)
            steps = static_cast<int32_t>(kMaxPreRunParticleSteps / records);
        UpdateTimes(steps, 0.01f);
    }
}

bool CParticleSystem::UpdateTimes(int32_t n, float dt) {
    // A dt within 1e-5 of zero becomes 0.1. Update is called before `&& all`, so every step runs
    // even after one returns false.
    if (dt >= -0.00001f && dt <= 0.00001f) dt = 0.1f;
    bool all = true;
    for (int32_t i = 0; i < n; ++i)
        all = Update(dt, nullptr, nullptr) && all;
    return all;
}

bool CParticleSystem::BeginBirths(float dt) {
    // While the delay is positive it counts down and false returns; the call that takes it to zero
    // or below still returns false, and births start on the next call.
    if (m_fEmissionDelayTimer > 0.0f) {
        m_fEmissionDelayTimer -= dt;
        return false;
    }
    return true;
}

bool CParticleSystem::MayBear() const {
    // A maximum of 0 or below means unlimited; otherwise a whole unit of budget must remain.
    return m_nMaxBornParticlesCount <= 0 || m_nBornBudget >= 1;
}

// Returns true when a burst has ended and the next is rolled. From a budget of 2, the first call
// leaves 1 and returns false; the second leaves 0, rolls and returns true.
bool CParticleSystem::AfterBirth() {
    if (m_nMaxBornParticlesCount <= 0) return false;
    if (--m_nBornBudget > 0) return false;
    RollEmission();
    return true;
}

// Null fails and self succeeds untouched. The shared settings and runtime timers are copied, and
// the region is cloned, not shared; the class id and renderer stay.
bool CParticleSystem::CopyFrom(const CParticleSystem* source) {
    if (!source) return false;
    if (source == this) return true;
    m_blAlive = source->m_blAlive;
    m_fOnResetForceTimeUpdateTime = source->m_fOnResetForceTimeUpdateTime;
    m_Color = source->m_Color;
    m_vPosition = source->m_vPosition;
    m_blEnableParticleBorn = source->m_blEnableParticleBorn;
    m_blDeadIfNoAliveParticles = source->m_blDeadIfNoAliveParticles;
    m_nMinBornParticlesCount = source->m_nMinBornParticlesCount;
    m_nMaxBornParticlesCount = source->m_nMaxBornParticlesCount;
    m_nBornBudget = source->m_nBornBudget;
    m_vEmissionDelay = source->m_vEmissionDelay;
    m_fEmissionDelayTimer = source->m_fEmissionDelayTimer;
    m_blSaveDynamicParams = source->m_blSaveDynamicParams;
    SetBornRegion(nullptr);
    if (source->m_pBornRegion) m_pBornRegion = TRefPtr<CGPSBornRegion>::Adopt(source->m_pBornRegion->Clone());
    return true;
}

// ---- records ----

bool CParticleSystem::SaveDynamicBlock(CGFile& file) {
    // The flag is always written, and the runtime fields follow only when it is set;
    // LoadDynamicBlock reads the same layout.
    CGRecordWriter w(file, u"CParticleSystem::Save");
    w.WriteBool8(m_blSaveDynamicParams);
    if (m_blSaveDynamicParams) {
        w.WriteBool8(m_blAlive);
        w.WriteVec3(m_vPosition);
        w.WriteColor(m_Color);
        w.WriteBool8(m_blEnableParticleBorn);
        w.WriteBool8(m_blDeadIfNoAliveParticles);
        w.WriteInt32(m_nBornBudget);
        w.WriteFloat(m_fEmissionDelayTimer);
    }
    return w.Ok();
}

bool CParticleSystem::LoadDynamicBlock(CGFile& file) {
    CGRecordReader r(file, u"CParticleSystem::Load");
    // The stored flag replaces the current one. When it is clear, the runtime fields keep their
    // current values.
    m_blSaveDynamicParams = r.ReadBool8();
    if (m_blSaveDynamicParams) {
        m_blAlive = r.ReadBool8();
        m_vPosition = r.ReadVec3();
        m_Color = r.ReadColor();
        m_blEnableParticleBorn = r.ReadBool8();
        m_blDeadIfNoAliveParticles = r.ReadBool8();
        m_nBornBudget = r.ReadInt32();
        m_fEmissionDelayTimer = r.ReadFloat();
    }
    return r.Ok();
}

bool CParticleSystem::Save(CGFile& file) {
    // Layout: class id (ReadTypedSystem reads it before Load), version 4, pre-run time, burst
    // counts, delay range, region flag and region, runtime block, then the kind's part.
    CGRecordWriter w(file, u"CParticleSystem::Save");
    w.WriteInt32(m_nClassID);
    w.WriteInt32(4);
    w.WriteFloat(m_fOnResetForceTimeUpdateTime);
    w.WriteInt32(m_nMinBornParticlesCount);
    w.WriteInt32(m_nMaxBornParticlesCount);
    w.WriteFloat(m_vEmissionDelay.fMin);
    w.WriteFloat(m_vEmissionDelay.fMax);
    w.WriteBool32(m_pBornRegion != nullptr);
    if (!w.Ok() || (m_pBornRegion && !m_pBornRegion->Save(file))) return false;
    return SaveDynamicBlock(file) && SaveKind(file);
}

bool CParticleSystem::Load(CGFile& file, int32_t materialFlag) {
    CGRecordReader r(file, u"CParticleSystem::Load");
    // Reading starts after the type word. Versions above 1 carry the burst fields, above 2 the
    // region and above 3 the runtime block; older records keep the current values.
    const int32_t version = r.ReadInt32();
    m_fOnResetForceTimeUpdateTime = r.ReadFloat();
    if (version > 1) {
        m_nMinBornParticlesCount = r.ReadInt32();
        m_nMaxBornParticlesCount = r.ReadInt32();
        m_vEmissionDelay.fMin = r.ReadFloat();
        m_vEmissionDelay.fMax = r.ReadFloat();
    }
    // The Ok check keeps a truncated head from being read as a region flag followed by a region.
    if (version > 2 && r.ReadBool32()) {
        if (!r.Ok()) return false;
        TRefPtr<CGPSBornRegion> region = TRefPtr<CGPSBornRegion>::Adopt(ReadPSBornRegion(file, m_pRenderer));
        if (!region) return false;
        SetBornRegion(region.Get());
    }
    if (!r.Ok()) return false;
    if (version > 3 && !LoadDynamicBlock(file)) return false;
    return LoadKind(file, materialFlag);
}

bool CParticleSystem::SaveSplit(CGFile* main, CGFile* second) {
    // main takes the type, version 1, settings and runtime block; second takes a version and the
    // region. Either file may be absent, but with neither open the call fails, and the kind's part
    // gets only the open files.
    bool written = false;
    if (IsOpen(main)) {
        CGRecordWriter w(*main, u"CParticleSystem::SaveSplit");
        w.WriteInt32(m_nClassID);
        w.WriteInt32(1);
        w.WriteFloat(m_fOnResetForceTimeUpdateTime);
        w.WriteInt32(m_nMinBornParticlesCount);
        w.WriteInt32(m_nMaxBornParticlesCount);
        w.WriteFloat(m_vEmissionDelay.fMin);
        w.WriteFloat(m_vEmissionDelay.fMax);
        if (!w.Ok() || !SaveDynamicBlock(*main)) return false;
        written = true;
    }
    if (IsOpen(second)) {
        CGRecordWriter w(*second, u"CParticleSystem::SaveSplit");
        w.WriteInt32(1);
        w.WriteBool32(m_pBornRegion != nullptr);
        if (!w.Ok() || (m_pBornRegion && !m_pBornRegion->Save(*second))) return false;
        written = true;
    }
    return written && SaveKindSplit(IsOpen(main) ? main : nullptr, IsOpen(second) ? second : nullptr);
}

bool CParticleSystem::LoadSplit(CGFile* main, CGFile* second, int32_t materialFlag) {
    bool read = false;
    if (IsOpen(main)) {
        CGRecordReader r(*main, u"CParticleSystem::LoadSplit");
        // The type word was read from main by ReadTypedSystem; the version is not checked.
        r.ReadInt32(); // version
        m_fOnResetForceTimeUpdateTime = r.ReadFloat();
        m_nMinBornParticlesCount = r.ReadInt32();
        m_nMaxBornParticlesCount = r.ReadInt32();
        m_vEmissionDelay.fMin = r.ReadFloat();
        m_vEmissionDelay.fMax = r.ReadFloat();
        if (!r.Ok() || !LoadDynamicBlock(*main)) return false;
        read = true;
    }
    if (IsOpen(second)) {
        CGRecordReader r(*second, u"CParticleSystem::LoadSplit");
        r.ReadInt32(); // version
        if (r.ReadBool32()) {
            if (!r.Ok()) return false;
            TRefPtr<CGPSBornRegion> region =
                TRefPtr<CGPSBornRegion>::Adopt(ReadPSBornRegion(*second, m_pRenderer));
            if (!region) return false;
            SetBornRegion(region.Get());
        }
        if (!r.Ok()) return false;
        read = true;
    }
    // Fails when neither file is open, even though nothing was read wrongly.
    return read &&
           LoadKindSplit(IsOpen(main) ? main : nullptr, IsOpen(second) ? second : nullptr, materialFlag);
}

// ---- registry and files ----

bool RegisterParticleSystemType(int32_t type, CreateParticleSystemFunc create) {
    // A later registration replaces an earlier one; a null function empties the slot.
    if (type < 0 || type >= kTypeCount) return false;
    g_arrCreateSystem[type] = create;
    return true;
}

CParticleSystem* CreateParticleSystem(int32_t type, CGERenderer* renderer) {
    if (type < 0 || type >= kTypeCount || !g_arrCreateSystem[type]) return nullptr;
    // The returned reference is the caller's; ReadTypedSystem adopts it.
    return g_arrCreateSystem[type](renderer);
}

// Unknown types give null, which the class ID row shows as "Unknown".
const char16_t* GetParticleSystemTypeName(int32_t type) {
    switch (type) {
        case EPST_GENERAL:
            return u"General particle system";
        case EPST_3STATE:
            return u"3-State particle system";
        case EPST_EXTENDED:
            return u"Extended particle system";
        default:
            return nullptr;
    }
}

int32_t MapParticleSystemTypeIndex(int32_t index) {
    // Indices below 3 pass through, negatives included; any other gives 4, which
    // CreateParticleSystem rejects.
    return index < 3 ? index : 4;
}

namespace {

// Reads the type word from `typeStream`, creates the system and lets `load` fill it; null, with a
// log line naming the reader, for an unknown type or a record that does not read whole.
template <class Load>
CParticleSystem* ReadTypedSystem(CGFile& typeStream, CGERenderer* renderer, const char16_t* method,
                                 Load load) {
    int32_t type = -1;
    {
        CGRecordReader r(typeStream, method);
        type = r.ReadInt32();
        // A type word that does not read gives null without a log line.
        if (!r.Ok()) return nullptr;
    }
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(type, renderer));
    if (!system) {
        WriteLog(u"%s: unknown particle system type %d", method, type);
        return nullptr;
    }
    if (!load(system)) {
        WriteLog(u"%s: the system of type %d does not read", method, type);
        // A failed system is cleared, which drops its region, before the adopted reference
        // releases it.
        system->Clear();
        return nullptr;
    }
    // Detach passes the creation's reference to the caller.
    return system.Detach();
}

} // namespace

CParticleSystem* ReadParticleSystem(CGFile& file, CGERenderer* renderer, int32_t materialFlag) {
    return ReadTypedSystem(file, renderer, u"ReadParticleSystem",
                           [&](CParticleSystem* system) { return system->Load(file, materialFlag); });
}

bool WriteParticleSystem(CParticleSystem* system, CGFile& file) {
    return system && system->Save(file);
}

CParticleSystem* LoadParticleSystemFile(const char16_t* name, CGERenderer* renderer) {
    CGDiskFile file(0);
    // Opens for reading and loads with material flag 1; the file is closed on return whether or
    // not the read worked.
    if (!name || !file.Open(name, GENERIC_READ, true)) return nullptr;
    CParticleSystem* system = ReadParticleSystem(file, renderer, 1);
    file.Close();
    return system;
}

CParticleSystem* ReadParticleSystemSplit(CGFile* main, CGFile* second, CGERenderer* renderer,
                                         int32_t materialFlag) {
    // The type word comes from main, so main must be open; second may be absent.
    if (!IsOpen(main)) return nullptr;
    return ReadTypedSystem(*main, renderer, u"ReadParticleSystemSplit", [&](CParticleSystem* system) {
        return system->LoadSplit(main, second, materialFlag);
    });
}

// Takes the second file before the main one, the reverse of SaveSplit's order.
bool WriteParticleSystemSplit(CParticleSystem* system, CGFile* second, CGFile* main) {
    return system && system->SaveSplit(main, second);
}

} // namespace DI20
