#include "engine/effects/three_state_particle_system.h"

#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_parts.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"

#include <initializer_list>

namespace DI20 {

using namespace ps_parts;

namespace {

// Particle records kept by a reset; a larger stored count is kept for saving.
constexpr int32_t kMaxParticles = 65536;

// Each end of a middle point strictly inside (0, 1).
CGFloatRange InsideUnit(CGFloatRange range) {
    for (float* end : {&range.fMin, &range.fMax}) {
        if (*end <= 0.0f) *end = 0.001f;
        if (*end >= 1.0f) *end = 0.999f;
    }
    return range;
}

CGFloatRange AtLeast(CGFloatRange range, float floor) {
    if (range.fMin < floor) range.fMin = floor;
    if (range.fMax < floor) range.fMax = floor;
    return range;
}

bool ResetAfter(CEditParams* self) {
    static_cast<C3StateParticleSystem*>(self)->Reset();
    return true;
}

} // namespace

// ---- emitter block ----

bool C3StatePSEmitter::Save(CGFile& file) const {
    CGRecordWriter w(file, u"C3StatePSEmitter::Save");
    w.WriteInt32(5);
    w.WriteInt32(m_nParticlesCount);
    w.WriteFloat(m_fLifeTime.fMin);
    w.WriteFloat(m_fLifeTime.fMax);
    w.WriteFloat(m_fBornWaiting.fMax);
    w.WriteInt32(m_nMaxLifeCycles);
    for (const CGFloatRange* range : {&m_fStartSize, &m_fEndSize}) {
        w.WriteFloat(range->fMin);
        w.WriteFloat(range->fMax);
    }
    w.WriteColor(m_vColorStart);
    w.WriteColor(m_vColorEnd);
    w.WriteFloat(m_fInitAngelVelocity);
    w.WriteVec3(m_vInitVelocity);
    w.WriteVec3(m_vInitVelocityDisp);
    w.WriteVec3(m_vInitAccel);
    w.WriteVec3(m_vInitAccelDisp);
    w.WriteRect(m_rcBornArea);
    w.WriteInt32(m_nClipRectEnable);
    w.WriteRect(m_rcClipRect);
    w.WriteVec3(m_vGlobalForce);
    w.WriteFloat(m_fBornWaiting.fMin);
    w.WriteColor(m_vColorMid);
    for (const CGFloatRange* range :
         {&m_fColorMidPercent, &m_fMidSize, &m_fSizeMidPercent, &m_fMass, &m_fViscosity}) {
        w.WriteFloat(range->fMin);
        w.WriteFloat(range->fMax);
    }
    w.WriteBool8(m_blAngelVelocityOneDirection);
    return w.Ok();
}

bool C3StatePSEmitter::Load(CGFile& file) {
    CGRecordReader r(file, u"C3StatePSEmitter::Load");
    const int32_t version = r.ReadInt32();
    auto range = [&r](CGFloatRange& out) {
        out.fMin = r.ReadFloat();
        out.fMax = r.ReadFloat();
    };
    m_nParticlesCount = r.ReadInt32();
    range(m_fLifeTime);
    m_fBornWaiting.fMax = r.ReadFloat();
    m_nMaxLifeCycles = r.ReadInt32();
    range(m_fStartSize);
    range(m_fEndSize);
    m_vColorStart = r.ReadColor();
    m_vColorEnd = r.ReadColor();
    m_fInitAngelVelocity = r.ReadFloat();
    m_vInitVelocity = r.ReadVec3();
    m_vInitVelocityDisp = r.ReadVec3();
    m_vInitAccel = r.ReadVec3();
    m_vInitAccelDisp = r.ReadVec3();
    m_rcBornArea = r.ReadRect();
    m_nClipRectEnable = r.ReadInt32();
    m_rcClipRect = r.ReadRect();
    m_vGlobalForce = r.ReadVec3();
    m_fBornWaiting.fMin = r.ReadFloat();
    if (version > 3) {
        m_vColorMid = r.ReadColor();
    } else {
        // Older blocks hold red, green and blue; the alpha keeps its value.
        m_vColorMid.r = r.ReadFloat();
        m_vColorMid.g = r.ReadFloat();
        m_vColorMid.b = r.ReadFloat();
    }
    range(m_fColorMidPercent);
    range(m_fMidSize);
    range(m_fSizeMidPercent);
    if (version > 1) range(m_fMass);
    if (version > 2) range(m_fViscosity);
    if (version >= 5) m_blAngelVelocityOneDirection = r.ReadBool8();
    return r.Ok();
}

// ---- properties ----

#define EMITTER_ROW(member, type, caption) PS_EMITTER_ROW(C3StateParticleSystem, member, type, caption)
#define EMITTER_BOOL_ROW(member, caption) PS_EMITTER_BOOL_ROW(C3StateParticleSystem, member, caption)
#define EMITTER_CLAMPED_ROW(member, caption, clamp)                                                          \
    ParamRow(u## #member, EPT_FLOAT_RANGE, caption)                                                          \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<CGFloatRange*>(out) = static_cast<C3StateParticleSystem*>(self)->Emitter().member;  \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            const CGFloatRange& range = *static_cast<const CGFloatRange*>(value);                            \
            static_cast<C3StateParticleSystem*>(self)->Emitter().member = clamp;                             \
            return true;                                                                                     \
        })
#define RESET_INT_ROW(member, caption)                                                                       \
    ParamRow(u## #member, EPT_INT, caption)                                                                  \
        .Member<&C3StateParticleSystem::member>()                                                            \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<C3StateParticleSystem*>(self)->member = *static_cast<const int32_t*>(value);         \
            return ResetAfter(self);                                                                         \
        })

constinit const CGParamRow C3StateParticleSystem::s_3StateRows[] = {
    ParamSection(u"3StateParticleSystem"),
    ParamRow(u"m_fImgTURect", EPT_INT_RECT, u"Tex coords")
        .Get([](CEditParams* self, void* out) {
            auto* ps = static_cast<C3StateParticleSystem*>(self);
            GetTexelRect(ps->m_pMaterial, ps->m_fImgTURect, *static_cast<CGIntRect*>(out));
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* ps = static_cast<C3StateParticleSystem*>(self);
            SetTexelRect(ps->m_pMaterial, ps->m_fImgTURect, *static_cast<const CGIntRect*>(value));
            return true;
        }),
    RESET_INT_ROW(m_nTilesCount, u"Tiles Count"),
    RESET_INT_ROW(m_nTilesW, u"Tiles W"),
    RESET_INT_ROW(m_nTilesH, u"Tiles H"),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<C3StateParticleSystem*>(self)->m_pMaterial;
    }),
    ParamSection(u"3StateParticleSystem_emitter"),
    ParamRow(u"btnResetSystem", EPT_COMMAND, u"Reset system").Set([](CEditParams* self, const void*) -> bool {
        ResetAfter(self);
        return false;
    }),
    ParamRow(u"m_nParticlesCount", EPT_INT, u"Particles Count")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) =
                static_cast<C3StateParticleSystem*>(self)->Emitter().m_nParticlesCount;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<C3StateParticleSystem*>(self)->Emitter().m_nParticlesCount =
                *static_cast<const int32_t*>(value);
            return ResetAfter(self);
        }),
    EMITTER_ROW(m_fLifeTime, EPT_FLOAT_RANGE, u"Life Time"),
    EMITTER_ROW(m_fBornWaiting, EPT_FLOAT_RANGE, u"Born Waiting"),
    EMITTER_ROW(m_nMaxLifeCycles, EPT_INT, u"Max Life Cycles"),
    EMITTER_CLAMPED_ROW(m_fMass, u"Particle mass", AtLeast(range, 0.00001f)),
    EMITTER_CLAMPED_ROW(m_fViscosity, u"Viscosity", AtLeast(range, 0.0f)),
    EMITTER_ROW(m_fStartSize, EPT_FLOAT_RANGE, u"Start Size"),
    EMITTER_ROW(m_fMidSize, EPT_FLOAT_RANGE, u"Mid Size"),
    EMITTER_ROW(m_fEndSize, EPT_FLOAT_RANGE, u"End Size"),
    EMITTER_CLAMPED_ROW(m_fSizeMidPercent, u"MidSize point", InsideUnit(range)),
    EMITTER_ROW(m_vColorStart, EPT_COLOR, u"Start Color"),
    EMITTER_ROW(m_vColorMid, EPT_COLOR, u"Mid Color"),
    EMITTER_ROW(m_vColorEnd, EPT_COLOR, u"End Color"),
    EMITTER_CLAMPED_ROW(m_fColorMidPercent, u"MidColor point", InsideUnit(range)),
    EMITTER_ROW(m_fInitAngelVelocity, EPT_FLOAT, u"Init Angel Velocity"),
    EMITTER_ROW(m_blAngelVelocityOneDirection, EPT_BOOL, u"Angel Velocity Single Direction"),
    EMITTER_ROW(m_vInitVelocity, EPT_VEC3, u"Init Velocity"),
    EMITTER_ROW(m_vInitVelocityDisp, EPT_VEC3, u"Init Velocity Dispersion"),
    EMITTER_ROW(m_vInitAccel, EPT_VEC3, u"InitAccel"),
    EMITTER_ROW(m_vInitAccelDisp, EPT_VEC3, u"InitAccel Dispersion"),
    EMITTER_ROW(m_rcBornArea, EPT_RECT, u"Born rect"),
    EMITTER_BOOL_ROW(m_nClipRectEnable, u"ClipRect Enable"),
    EMITTER_ROW(m_rcClipRect, EPT_RECT, u"ClipRect"),
    EMITTER_ROW(m_vGlobalForce, EPT_VEC3, u"GlobalForce"),
    ParamSectionEnd(u"__3StateParticleSystem_emitter"),
    ParamSectionEnd(u"__3StateParticleSystem"),
};
constinit const CGParamTable C3StateParticleSystem::s_3StateTable =
    ParamTable(s_3StateRows, &CParticleSystem::s_paramTable);

#undef EMITTER_ROW
#undef EMITTER_BOOL_ROW
#undef EMITTER_CLAMPED_ROW
#undef RESET_INT_ROW

C3StateParticleSystem::C3StateParticleSystem(CGERenderer* renderer) : CParticleSystem(EPST_3STATE, renderer) {
    m_arrParticles.SetGrowStep(8);
}

C3StateParticleSystem::~C3StateParticleSystem() {
    ReleaseRef(m_pMaterial);
}

bool C3StateParticleSystem::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!ParamNamesEqual(name, u"btnResetSystem") && !ParamNamesEqual(name, u"cmd_BornRegion_delete"))
        return CParticleSystem::GetParam(name, value);
    value.m_nType = EPT_BOOL;
    value.m_blValue = true;
    return true;
}

int32_t C3StateParticleSystem::GetObjectKindCount(const char16_t* name) {
    return IsMaterialName(name) ? 6 : CParticleSystem::GetObjectKindCount(name);
}

int32_t C3StateParticleSystem::GetObjectKindID(const char16_t* name, int32_t index) {
    return IsMaterialName(name) ? MaterialKindID(index) : CParticleSystem::GetObjectKindID(name, index);
}

const char16_t* C3StateParticleSystem::GetObjectKindName(const char16_t* name, int32_t index) {
    return IsMaterialName(name) ? GetExpMaterialKindName(index)
                                : CParticleSystem::GetObjectKindName(name, index);
}

bool C3StateParticleSystem::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsMaterialName(name)) return CParticleSystem::CreateObjectOfKind(name, classId);
    return CreateMaterialOfKind(m_pRenderer, classId, m_pMaterial);
}

void C3StateParticleSystem::SetTiles(int32_t count, int32_t w, int32_t h) {
    m_nTilesCount = count;
    m_nTilesW = w;
    m_nTilesH = h;
}

// ---- life ----

void C3StateParticleSystem::Clear() {
    ReleaseRef(m_pMaterial);
    m_arrParticles.FreeBuffer();
    CParticleSystem::Clear();
}

void C3StateParticleSystem::Reset() {
    int32_t wanted = m_Emitter.m_nParticlesCount < 0 ? 0 : m_Emitter.m_nParticlesCount;
    if (wanted > kMaxParticles) {
        WriteLog(u"C3StateParticleSystem::Reset: %d particles asked, %d kept", wanted, kMaxParticles);
        wanted = kMaxParticles;
    }
    if (GetParticleCount() != wanted) {
        m_arrParticles.FreeBuffer();
        m_arrParticles.Reserve(static_cast<uint32_t>(wanted));
        const C3StateParticle zero{};
        for (int32_t i = 0; i < wanted && m_arrParticles.Add(zero); ++i) {}
    }
    for (uint32_t i = 0; i < m_arrParticles.GetCount(); ++i) {
        C3StateParticle& p = *m_arrParticles.GetItemPtr(i);
        p.nLifeCycles = 0;
        p.nState = EPS_WAITING;
        BornParticle(p);
    }
    CParticleSystem::Reset();
}

bool C3StateParticleSystem::SetParticleCount(int32_t n) {
    m_Emitter.m_nParticlesCount = n;
    Reset();
    return true;
}

void C3StateParticleSystem::BornParticle(C3StateParticle& p) {
    const C3StatePSEmitter& e = m_Emitter;
    DrawTile(m_nTilesCount, m_nTilesW, m_nTilesH, m_fImgTURect, p.fU0, p.fU1, p.fV0, p.fV1);
    BornMotion(*this,
               {e.m_rcBornArea, e.m_vInitVelocity, e.m_vInitVelocityDisp, e.m_vInitAccel, e.m_vInitAccelDisp},
               p.vPos, p.vVelocity, p.vAccel);
    BornSpin(e.m_fInitAngelVelocity, e.m_blAngelVelocityOneDirection, p.fAngle, p.fAngleVelocity);
    p.fMass = Lerp(e.m_fMass, RandomUnit());
    p.fViscosity = Lerp(e.m_fViscosity, RandomUnit());
    p.fStartSize = Lerp(e.m_fStartSize, RandomUnit());
    p.fSize = p.fStartSize;
    p.fMidSize = Lerp(e.m_fMidSize, RandomUnit());
    p.fEndSize = Lerp(e.m_fEndSize, RandomUnit());
    p.fSizeMidPercent = Lerp(e.m_fSizeMidPercent, RandomUnit());
    p.fColorMidPercent = Lerp(e.m_fColorMidPercent, RandomUnit());
    p.dwColor = Color4fToARGB(Modulate(e.m_vColorStart, m_Color));
    p.fAge = 0.0f;
    p.fDuration = Lerp(p.nState == EPS_WAITING ? e.m_fBornWaiting : e.m_fLifeTime, RandomUnit());
}

bool C3StateParticleSystem::Update(float dt, ParticleEventCallback callback, void* userData) {
    const C3StatePSEmitter& e = m_Emitter;
    bool mayBear = BeginBirths(dt);
    bool allFinished = true;
    int32_t aliveCount = 0;
    for (uint32_t i = 0; i < m_arrParticles.GetCount(); ++i) {
        C3StateParticle& p = *m_arrParticles.GetItemPtr(i);
        p.fAge += dt;
        if (p.nState == EPS_DEAD) continue;
        if (p.nState == EPS_WAITING) {
            allFinished = false;
            if (m_blEnableParticleBorn && mayBear && MayBear() && p.fAge >= p.fDuration) {
                p.nState = EPS_ALIVE;
                BornParticle(p);
                if (callback) {
                    CParticleEventInfo info{0, p.vPos.x, p.vPos.y, p.vPos.z};
                    callback(&info, userData);
                }
                if (AfterBirth()) mayBear = false;
            }
            continue;
        }
        const float t = LifeFraction(p.fAge, p.fDuration);
        StepMotion(dt, e.m_vGlobalForce, p.fAngle, p.fAngleVelocity, p.vPos, p.vVelocity, p.vAccel);
        p.fSize = ThreeKeys(t, p.fSizeMidPercent, p.fStartSize, p.fMidSize, p.fEndSize);
        p.dwColor =
            Color4fToARGB(ThreeKeys(t, p.fColorMidPercent, e.m_vColorStart, e.m_vColorMid, e.m_vColorEnd));
        const bool dies =
            p.fAge >= p.fDuration || (e.m_nClipRectEnable && !e.m_rcClipRect.Contains(p.vPos.x, p.vPos.y));
        if (!dies) {
            ++aliveCount;
            allFinished = false;
            continue;
        }
        if (callback) {
            CParticleEventInfo info{1, p.vPos.x, p.vPos.y, p.vPos.z};
            callback(&info, userData);
        }
        p.nState = EPS_DEAD;
        if (m_blEnableParticleBorn && ++p.nLifeCycles < e.m_nMaxLifeCycles) {
            p.nState = EPS_WAITING;
            allFinished = false;
            BornParticle(p);
        }
    }
    if (m_blDeadIfNoAliveParticles && !m_blEnableParticleBorn) {
        m_blAlive = aliveCount > 0;
    } else {
        m_blAlive = !allFinished;
    }
    return allFinished;
}

// ---- drawing ----

void C3StateParticleSystem::BuildParticleQuad(const C3StateParticle& p, CVertexCT1* out) const {
    BuildQuad({p.vPos, p.fAngle, p.fSize, p.dwColor, p.fU0, p.fU1, p.fV0, p.fV1}, out);
}

bool C3StateParticleSystem::Render() {
    return RenderQuads(
        *this, m_pMaterial, m_arrParticles.GetCount(), this,
        [](const void* system, uint32_t i, CQuadSource& out) {
            const auto* ps = static_cast<const C3StateParticleSystem*>(system);
            const C3StateParticle& p = *ps->GetParticle(static_cast<int32_t>(i));
            out = {p.vPos, p.fAngle, p.fSize, p.dwColor, p.fU0, p.fU1, p.fV0, p.fV1};
            return p.nState == EPS_ALIVE;
        },
        u"C3StateParticleSystem::Render");
}

bool C3StateParticleSystem::GetBoundingRect(CGRect& out) {
    out = m_Emitter.m_rcBornArea;
    return true;
}

bool C3StateParticleSystem::GetEmitterRect(CGRect& out) {
    out = m_Emitter.m_rcClipRect;
    return m_Emitter.m_nClipRectEnable != 0;
}

C3StateParticleSystem* C3StateParticleSystem::Clone() {
    auto* copy = new C3StateParticleSystem(m_pRenderer);
    copy->CopyFrom(this);
    for (int i = 0; i < 4; ++i)
        copy->m_fImgTURect[i] = m_fImgTURect[i];
    copy->SetTiles(m_nTilesCount, m_nTilesW, m_nTilesH);
    copy->m_Emitter = m_Emitter;
    if (m_pMaterial) copy->m_pMaterial = m_pMaterial->Clone();
    copy->Reset();
    return copy;
}

void C3StateParticleSystem::CreateResources() {
    if (m_pMaterial) m_pMaterial->Recreate();
}

void C3StateParticleSystem::OnRecreateResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnCreateResources(kind);
}

void C3StateParticleSystem::OnFreeResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnReleaseResources(kind);
}

// ---- records ----

bool C3StateParticleSystem::SaveLook(CGFile& file, int32_t version) {
    const int32_t tiles[3] = {m_nTilesCount, m_nTilesW, m_nTilesH};
    return ps_parts::SaveLook(file, version, m_fImgTURect, tiles, m_pMaterial,
                              u"C3StateParticleSystem::Save") &&
           m_Emitter.Save(file);
}

bool C3StateParticleSystem::LoadLook(CGFile& file, bool tilesAlways, int32_t materialFlag) {
    int32_t tiles[3] = {m_nTilesCount, m_nTilesW, m_nTilesH};
    if (!ps_parts::LoadLook(file, tilesAlways, m_fImgTURect, tiles, m_pMaterial, m_pRenderer, materialFlag,
                            u"C3StateParticleSystem::Load"))
        return false;
    SetTiles(tiles[0], tiles[1], tiles[2]);
    return m_Emitter.Load(file);
}

bool C3StateParticleSystem::SaveKind(CGFile& file) {
    return SaveLook(file, 2);
}

bool C3StateParticleSystem::LoadKind(CGFile& file, int32_t materialFlag) {
    return LoadLook(file, false, materialFlag);
}

bool C3StateParticleSystem::SaveKindSplit(CGFile* main, CGFile* second) {
    if (main) {
        CGRecordWriter w(*main, u"C3StateParticleSystem::SaveSplit");
        w.WriteInt32(1);
        if (!w.Ok()) return false;
    }
    return !second || SaveLook(*second, 1);
}

bool C3StateParticleSystem::LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) {
    if (main) {
        CGRecordReader r(*main, u"C3StateParticleSystem::LoadSplit");
        r.ReadInt32(); // version
        if (!r.Ok()) return false;
    }
    return !second || LoadLook(*second, true, materialFlag);
}

} // namespace DI20
