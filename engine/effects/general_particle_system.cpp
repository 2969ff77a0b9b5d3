#include "engine/effects/general_particle_system.h"

#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/vertex_ct1.h"
#include "engine/effects/ps_born_region.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"

#include <climits>
#include <cmath>

namespace DI20 {

namespace {

// Particle records read from a file stop here (a larger stored count is kept for saving).
constexpr int32_t kMaxParticles = 65536;
constexpr uint32_t kQuadBytes = 6 * sizeof(CVertexCT1);
constexpr float kTwoPi = 6.2831855f;

float Lerp(float min, float max, float u) {
    return min + (max - min) * u;
}
float Lerp(const CGFloatRange& range, float u) {
    return Lerp(range.fMin, range.fMax, u);
}
float Symmetric() {
    return 2.0f * RandomUnit() - 1.0f;
}
int32_t AtLeastOne(int32_t n) {
    return n < 1 ? 1 : n;
}
CGColor Modulate(const CGColor& a, const CGColor& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

CParticleSystem* NewGeneral(CGERenderer* renderer) {
    return new CGeneralParticleSystem(renderer);
}

bool IsMaterial(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pMaterial");
}

bool ResetAfter(CEditParams* self) {
    static_cast<CGeneralParticleSystem*>(self)->Reset();
    return true;
}

} // namespace

void RegisterParticleSystemClasses() {
    RegisterParticleSystemType(EPST_GENERAL, &NewGeneral);
}

// ---- emitter block ----

bool CGeneralPSEmitter::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CGeneralPSEmitter::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nParticlesCount);
    w.WriteFloat(m_fLifeTime.fMin);
    w.WriteFloat(m_fLifeTime.fMax);
    w.WriteFloat(m_fBornWaiting.fMax);
    w.WriteInt32(m_nMaxLifeCycles);
    w.WriteFloat(m_fStartSize.fMin);
    w.WriteFloat(m_fStartSize.fMax);
    w.WriteFloat(m_fMaxSize.fMin);
    w.WriteFloat(m_fMaxSize.fMax);
    w.WriteColor(m_vColorStart);
    w.WriteColor(m_vColorEnd);
    w.WriteFloat(m_fInitAngelVelocity);
    w.WriteFloat(m_fInitSizeVelocity);
    w.WriteFloat(m_fInitSizeVelocityDisp);
    w.WriteFloat(m_fInitSizeAccel);
    w.WriteFloat(m_fInitSizeAccelDisp);
    w.WriteVec3(m_vInitVelocity);
    w.WriteVec3(m_vInitVelocityDisp);
    w.WriteVec3(m_vInitAccel);
    w.WriteVec3(m_vInitAccelDisp);
    w.WriteRect(m_rcBornArea);
    w.WriteInt32(m_nClipRectEnable);
    w.WriteRect(m_rcClipRect);
    w.WriteVec3(m_vGlobalForce);
    w.WriteFloat(m_fBornWaiting.fMin);
    w.WriteInt32(m_nEnableSmallSizeDead);
    return w.Ok();
}

bool CGeneralPSEmitter::Load(CGFile& file) {
    CGRecordReader r(file, u"CGeneralPSEmitter::Load");
    r.ReadInt32(); // version
    m_nParticlesCount = r.ReadInt32();
    m_fLifeTime.fMin = r.ReadFloat();
    m_fLifeTime.fMax = r.ReadFloat();
    m_fBornWaiting.fMax = r.ReadFloat();
    m_nMaxLifeCycles = r.ReadInt32();
    m_fStartSize.fMin = r.ReadFloat();
    m_fStartSize.fMax = r.ReadFloat();
    m_fMaxSize.fMin = r.ReadFloat();
    m_fMaxSize.fMax = r.ReadFloat();
    m_vColorStart = r.ReadColor();
    m_vColorEnd = r.ReadColor();
    m_fInitAngelVelocity = r.ReadFloat();
    m_fInitSizeVelocity = r.ReadFloat();
    m_fInitSizeVelocityDisp = r.ReadFloat();
    m_fInitSizeAccel = r.ReadFloat();
    m_fInitSizeAccelDisp = r.ReadFloat();
    m_vInitVelocity = r.ReadVec3();
    m_vInitVelocityDisp = r.ReadVec3();
    m_vInitAccel = r.ReadVec3();
    m_vInitAccelDisp = r.ReadVec3();
    m_rcBornArea = r.ReadRect();
    m_nClipRectEnable = r.ReadInt32();
    m_rcClipRect = r.ReadRect();
    m_vGlobalForce = r.ReadVec3();
    m_fBornWaiting.fMin = r.ReadFloat();
    m_nEnableSmallSizeDead = r.ReadInt32();
    return r.Ok();
}

// ---- properties ----

#define EMITTER_ROW(member, type, caption)                                                                   \
    ParamRow(u## #member, type, caption)                                                                     \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<decltype(CGeneralPSEmitter::member)*>(out) =                                        \
                static_cast<CGeneralParticleSystem*>(self)->Emitter().member;                                \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<CGeneralParticleSystem*>(self)->Emitter().member =                                   \
                *static_cast<const decltype(CGeneralPSEmitter::member)*>(value);                             \
            return true;                                                                                     \
        })

#define EMITTER_BOOL_ROW(member, caption)                                                                    \
    ParamRow(u## #member, EPT_BOOL, caption)                                                                 \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<bool*>(out) = static_cast<CGeneralParticleSystem*>(self)->Emitter().member != 0;    \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<CGeneralParticleSystem*>(self)->Emitter().member =                                   \
                *static_cast<const bool*>(value) ? 1 : 0;                                                    \
            return true;                                                                                     \
        })

constinit const CGParamRow CGeneralParticleSystem::s_generalRows[] = {
    ParamSection(u"GeneralParticleSystem"),
    ParamRow(u"m_fImgTURect", EPT_INT_RECT, u"Tex coords")
        .Get([](CEditParams* self, void* out) {
            auto* ps = static_cast<CGeneralParticleSystem*>(self);
            float w = 0.0f, h = 0.0f;
            ps->TextureSize(w, h);
            auto* rect = static_cast<CGIntRect*>(out);
            rect->left = TruncToInt32(ps->m_fImgTURect[0] * w);
            rect->top = TruncToInt32(ps->m_fImgTURect[2] * h);
            rect->right = TruncToInt32(ps->m_fImgTURect[1] * w) - rect->left;
            rect->bottom = TruncToInt32(ps->m_fImgTURect[3] * h) - rect->top;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* ps = static_cast<CGeneralParticleSystem*>(self);
            float w = 0.0f, h = 0.0f;
            ps->TextureSize(w, h);
            const auto* rect = static_cast<const CGIntRect*>(value);
            ps->SetTextureRect(
                static_cast<float>(rect->left) / w, static_cast<float>(rect->left + rect->right) / w,
                static_cast<float>(rect->top) / h, static_cast<float>(rect->top + rect->bottom) / h);
            return true;
        }),
    ParamRow(u"m_nTilesCount", EPT_INT, u"Tiles Count")
        .Member<&CGeneralParticleSystem::m_nTilesCount>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGeneralParticleSystem*>(self)->m_nTilesCount = *static_cast<const int32_t*>(value);
            return ResetAfter(self);
        }),
    ParamRow(u"m_nTilesW", EPT_INT, u"Tiles W")
        .Member<&CGeneralParticleSystem::m_nTilesW>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGeneralParticleSystem*>(self)->m_nTilesW = *static_cast<const int32_t*>(value);
            return ResetAfter(self);
        }),
    ParamRow(u"m_nTilesH", EPT_INT, u"Tiles H")
        .Member<&CGeneralParticleSystem::m_nTilesH>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGeneralParticleSystem*>(self)->m_nTilesH = *static_cast<const int32_t*>(value);
            return ResetAfter(self);
        }),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGeneralParticleSystem*>(self)->m_pMaterial;
    }),
    ParamSection(u"GeneralParticleSystem_emitter"),
    ParamRow(u"btnResetSystem", EPT_COMMAND, u"Reset system").Set([](CEditParams* self, const void*) -> bool {
        ResetAfter(self);
        return false;
    }),
    ParamRow(u"m_nParticlesCount", EPT_INT, u"Particles Count")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) =
                static_cast<CGeneralParticleSystem*>(self)->Emitter().m_nParticlesCount;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGeneralParticleSystem*>(self)->Emitter().m_nParticlesCount =
                *static_cast<const int32_t*>(value);
            return ResetAfter(self);
        }),
    EMITTER_ROW(m_fLifeTime, EPT_FLOAT_RANGE, u"Life Time"),
    EMITTER_ROW(m_fBornWaiting, EPT_FLOAT_RANGE, u"Born Waiting"),
    EMITTER_ROW(m_nMaxLifeCycles, EPT_INT, u"Max Life Cycles"),
    EMITTER_ROW(m_fStartSize, EPT_FLOAT_RANGE, u"Start Size"),
    EMITTER_ROW(m_fMaxSize, EPT_FLOAT_RANGE, u"Max Size"),
    EMITTER_ROW(m_vColorStart, EPT_COLOR, u"Start Color"),
    EMITTER_ROW(m_vColorEnd, EPT_COLOR, u"End Color"),
    EMITTER_ROW(m_fInitAngelVelocity, EPT_FLOAT, u"Init Angel Velocity"),
    EMITTER_ROW(m_fInitSizeVelocity, EPT_FLOAT, u"Init Size Velocity"),
    EMITTER_ROW(m_fInitSizeVelocityDisp, EPT_FLOAT, u"Init Size Velocity Dispersion"),
    EMITTER_ROW(m_fInitSizeAccel, EPT_FLOAT, u"Init Size Accel"),
    EMITTER_ROW(m_fInitSizeAccelDisp, EPT_FLOAT, u"Init Size Accel Dispersion"),
    EMITTER_BOOL_ROW(m_nEnableSmallSizeDead, u"Enable Zero-Size Dead"),
    EMITTER_ROW(m_vInitVelocity, EPT_VEC3, u"Init Velocity"),
    EMITTER_ROW(m_vInitVelocityDisp, EPT_VEC3, u"Init Velocity Dispersion"),
    EMITTER_ROW(m_vInitAccel, EPT_VEC3, u"InitAccel"),
    EMITTER_ROW(m_vInitAccelDisp, EPT_VEC3, u"InitAccel Dispersion"),
    EMITTER_ROW(m_rcBornArea, EPT_RECT, u"Born rect"),
    EMITTER_BOOL_ROW(m_nClipRectEnable, u"ClipRect Enable"),
    EMITTER_ROW(m_rcClipRect, EPT_RECT, u"ClipRect"),
    EMITTER_ROW(m_vGlobalForce, EPT_VEC3, u"GlobalForce"),
    ParamSectionEnd(u"__GeneralParticleSystem_emitter"),
    ParamSectionEnd(u"__GeneralParticleSystem"),
};
constinit const CGParamTable CGeneralParticleSystem::s_generalTable =
    ParamTable(s_generalRows, &CParticleSystem::s_paramTable);

#undef EMITTER_ROW
#undef EMITTER_BOOL_ROW

CGeneralParticleSystem::CGeneralParticleSystem(CGERenderer* renderer)
    : CParticleSystem(EPST_GENERAL, renderer) {
    m_arrParticles.SetGrowStep(8);
}

CGeneralParticleSystem::~CGeneralParticleSystem() {
    ReleaseRef(m_pMaterial);
}

bool CGeneralParticleSystem::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!ParamNamesEqual(name, u"btnResetSystem") && !ParamNamesEqual(name, u"cmd_BornRegion_delete"))
        return CParticleSystem::GetParam(name, value);
    value.m_nType = EPT_BOOL;
    value.m_blValue = true;
    return true;
}

int32_t CGeneralParticleSystem::GetObjectKindCount(const char16_t* name) {
    return IsMaterial(name) ? 6 : CParticleSystem::GetObjectKindCount(name);
}

int32_t CGeneralParticleSystem::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!IsMaterial(name)) return CParticleSystem::GetObjectKindID(name, index);
    return (index >= 0 && index < 6) ? index + 1 : INT32_MAX;
}

const char16_t* CGeneralParticleSystem::GetObjectKindName(const char16_t* name, int32_t index) {
    return IsMaterial(name) ? GetExpMaterialKindName(index) : CParticleSystem::GetObjectKindName(name, index);
}

bool CGeneralParticleSystem::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsMaterial(name)) return CParticleSystem::CreateObjectOfKind(name, classId);
    TRefPtr<CGExpMaterial> desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(classId));
    if (!desc) return false;
    TRefPtr<CGERMaterial> material =
        TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), m_pRenderer, true));
    SetMaterial(material.Get());
    return true;
}

void CGeneralParticleSystem::TextureSize(float& w, float& h) const {
    const int32_t tw = m_pMaterial ? m_pMaterial->GetTextureWidth() : 0;
    const int32_t th = m_pMaterial ? m_pMaterial->GetTextureHeight() : 0;
    w = static_cast<float>(tw > 0 ? tw : 1024);
    h = static_cast<float>(th > 0 ? th : 1024);
}

void CGeneralParticleSystem::SetMaterial(CGERMaterial* material) {
    AssignRef(m_pMaterial, material);
}

void CGeneralParticleSystem::SetTiles(int32_t count, int32_t w, int32_t h) {
    m_nTilesCount = count;
    m_nTilesW = w;
    m_nTilesH = h;
}

void CGeneralParticleSystem::SetTextureRect(float left, float right, float top, float bottom) {
    m_fImgTURect[0] = left;
    m_fImgTURect[1] = right;
    m_fImgTURect[2] = top;
    m_fImgTURect[3] = bottom;
}

// ---- life ----

void CGeneralParticleSystem::Clear() {
    ReleaseRef(m_pMaterial);
    m_arrParticles.FreeBuffer();
    CParticleSystem::Clear();
}

void CGeneralParticleSystem::Reset() {
    int32_t wanted = m_Emitter.m_nParticlesCount < 0 ? 0 : m_Emitter.m_nParticlesCount;
    if (wanted > kMaxParticles) {
        WriteLog(u"CGeneralParticleSystem::Reset: %d particles asked, %d kept", wanted, kMaxParticles);
        wanted = kMaxParticles;
    }
    if (GetParticleCount() != wanted) {
        m_arrParticles.FreeBuffer();
        m_arrParticles.Reserve(static_cast<uint32_t>(wanted));
        const CGeneralParticle zero{};
        for (int32_t i = 0; i < wanted && m_arrParticles.Add(zero); ++i) {}
    }
    for (uint32_t i = 0; i < m_arrParticles.GetCount(); ++i) {
        CGeneralParticle& p = *m_arrParticles.GetItemPtr(i);
        p.nLifeCycles = 0;
        p.nState = EPS_WAITING;
        BornParticle(p);
    }
    CParticleSystem::Reset();
}

bool CGeneralParticleSystem::SetParticleCount(int32_t n) {
    m_Emitter.m_nParticlesCount = n;
    Reset();
    return true;
}

void CGeneralParticleSystem::BornParticle(CGeneralParticle& p) {
    const CGeneralPSEmitter& e = m_Emitter;
    // Tile (counts below 1 count as 1).
    const int32_t tilesW = AtLeastOne(m_nTilesW);
    const int32_t tilesH = AtLeastOne(m_nTilesH);
    int32_t index = TruncToInt32(static_cast<double>(RandomUnit()) * m_nTilesCount);
    if (index < 0) index = 0;
    const int32_t column = index % tilesW;
    const int32_t row = index / tilesW;
    const float fw = static_cast<float>(tilesW), fh = static_cast<float>(tilesH);
    p.fU0 = Lerp(m_fImgTURect[0], m_fImgTURect[1], static_cast<float>(column) / fw);
    p.fU1 = Lerp(m_fImgTURect[0], m_fImgTURect[1], static_cast<float>(column + 1) / fw);
    p.fV0 = Lerp(m_fImgTURect[2], m_fImgTURect[3], static_cast<float>(row) / fh);
    p.fV1 = Lerp(m_fImgTURect[2], m_fImgTURect[3], static_cast<float>(row + 1) / fh);
    // Position.
    if (m_pBornRegion) {
        CGVec3 point;
        m_pBornRegion->GetRandomPoint(point);
        p.vPos.Set(m_vPosition.x + point.x, m_vPosition.y + point.y, m_vPosition.z + point.z);
    } else {
        const float a = RandomUnit();
        const float b = RandomUnit();
        p.vPos.Set(Lerp(e.m_rcBornArea.left, e.m_rcBornArea.right, b) + m_vPosition.x,
                   Lerp(e.m_rcBornArea.top, e.m_rcBornArea.bottom, a) + m_vPosition.y, m_vPosition.z);
    }
    // Velocity and acceleration: z, y, x drawn in that order.
    const float vz = Symmetric(), vy = Symmetric(), vx = Symmetric();
    p.vVelocity.Set(e.m_vInitVelocity.x + e.m_vInitVelocityDisp.x * vx,
                    e.m_vInitVelocity.y + e.m_vInitVelocityDisp.y * vy,
                    e.m_vInitVelocity.z + e.m_vInitVelocityDisp.z * vz);
    const float az = Symmetric(), ay = Symmetric(), ax = Symmetric();
    p.vAccel.Set(e.m_vInitAccel.x + e.m_vInitAccelDisp.x * ax, e.m_vInitAccel.y + e.m_vInitAccelDisp.y * ay,
                 e.m_vInitAccel.z + e.m_vInitAccelDisp.z * az);
    if (e.m_fInitAngelVelocity >= 0.00001f || e.m_fInitAngelVelocity <= -0.00001f) {
        p.fAngle = RandomUnit() * kTwoPi;
        p.fAngleVelocity = e.m_fInitAngelVelocity * Symmetric();
    } else {
        p.fAngle = 0.0f;
        p.fAngleVelocity = 0.0f;
    }
    p.fSizeVelocity = e.m_fInitSizeVelocity + e.m_fInitSizeVelocityDisp * Symmetric();
    const float accelSpread = Symmetric();
    p.fSizeAccel = (e.m_fInitSizeAccel + e.m_fInitSizeAccelDisp * accelSpread) * RandomUnit();
    p.fSizeSign = 1.0f;
    p.fSize = Lerp(e.m_fStartSize, RandomUnit());
    p.fMinSize = p.fSize;
    p.fMaxSize = Lerp(e.m_fMaxSize, RandomUnit());
    p.dwColor = Color4fToARGB(Modulate(e.m_vColorStart, m_Color));
    p.fAge = 0.0f;
    p.fDuration = Lerp(p.nState == EPS_WAITING ? e.m_fBornWaiting : e.m_fLifeTime, RandomUnit());
}

bool CGeneralParticleSystem::Update(float dt, ParticleEventCallback callback, void* userData) {
    const CGeneralPSEmitter& e = m_Emitter;
    bool mayBear = BeginBirths(dt);
    bool allFinished = true;
    int32_t aliveCount = 0;
    for (uint32_t i = 0; i < m_arrParticles.GetCount(); ++i) {
        CGeneralParticle& p = *m_arrParticles.GetItemPtr(i);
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
        p.fAngle += p.fAngleVelocity * dt;
        p.vPos.Set(p.vPos.x + p.vVelocity.x * dt, p.vPos.y + p.vVelocity.y * dt,
                   p.vPos.z + p.vVelocity.z * dt);
        p.vVelocity.Set(p.vVelocity.x + p.vAccel.x * dt, p.vVelocity.y + p.vAccel.y * dt,
                        p.vVelocity.z + p.vAccel.z * dt);
        p.vAccel.Set(p.vAccel.x + e.m_vGlobalForce.x * dt, p.vAccel.y + e.m_vGlobalForce.y * dt,
                     p.vAccel.z + e.m_vGlobalForce.z * dt);
        p.fSize += p.fSizeSign * p.fSizeVelocity * dt;
        p.fSizeVelocity += p.fSizeAccel * dt;
        if (p.fSize > p.fMaxSize) {
            p.fSize = p.fMaxSize;
            p.fSizeSign = -1.0f;
        }
        if (!e.m_nEnableSmallSizeDead && p.fSize < p.fMinSize) {
            p.fSize = p.fMinSize;
            p.fSizeSign = 1.0f;
        }
        const float t = p.fAge / p.fDuration;
        const CGColor colour{e.m_vColorStart.r * (1.0f - t) + e.m_vColorEnd.r * t,
                             e.m_vColorStart.g * (1.0f - t) + e.m_vColorEnd.g * t,
                             e.m_vColorStart.b * (1.0f - t) + e.m_vColorEnd.b * t,
                             e.m_vColorStart.a * (1.0f - t) + e.m_vColorEnd.a * t};
        p.dwColor = Color4fToARGB(colour);
        const bool dies = p.fAge >= p.fDuration ||
                          (e.m_nEnableSmallSizeDead && p.fSize <= 0.0f && p.fSizeSign < 0.0f) ||
                          (e.m_nClipRectEnable && !e.m_rcClipRect.Contains(p.vPos.x, p.vPos.y));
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

void CGeneralParticleSystem::BuildParticleQuad(const CGeneralParticle& p, CVertexCT1* out) const {
    const float s = static_cast<float>(TruncToInt32(p.fSize));
    const float a = 0.5f - s, b = 0.5f + s;
    const float c = CosF(p.fAngle), sn = SinF(p.fAngle);
    auto corner = [&](float lx, float ly, float u, float v) {
        return CVertexCT1{
            p.vPos.x + lx * c - ly * sn, p.vPos.y + lx * sn + ly * c, p.vPos.z, p.dwColor, u, v};
    };
    out[0] = corner(a, b, p.fU0, p.fV1);
    out[1] = corner(a, a, p.fU0, p.fV0);
    out[2] = corner(b, b, p.fU1, p.fV1);
    out[3] = corner(a, a, p.fU0, p.fV0);
    out[4] = corner(b, a, p.fU1, p.fV0);
    out[5] = corner(b, b, p.fU1, p.fV1);
}

bool CGeneralParticleSystem::Render() {
    if (m_pBornRegion) m_pBornRegion->Render(m_pRenderer);
    if (!m_pRenderer || !m_pMaterial) return false;
    m_pMaterial->SetColor(m_Color);
    TRefPtr<CGERDynamicVB> buffer = TRefPtr<CGERDynamicVB>::Adopt(m_pRenderer->GetDynamicVB());
    if (!buffer) return false;
    m_pRenderer->SetVertexFmt(0); // the CVertexCT1 layout
    m_pRenderer->SetVertexBuffer(buffer.Get());
    const uint32_t count = m_arrParticles.GetCount();
    uint32_t next = 0;
    while (next < count) {
        auto* vertices = static_cast<CVertexCT1*>(buffer->Lock((count - next) * kQuadBytes));
        if (!vertices) break;
        const uint32_t room = buffer->m_nLockedSize / kQuadBytes;
        if (room == 0) {
            buffer->Unlock();
            WriteLog(u"CGeneralParticleSystem::Render: the vertex buffer grants less than one quad");
            return false;
        }
        uint32_t quads = 0;
        for (; next < count && quads < room; ++next) {
            const CGeneralParticle& p = *m_arrParticles.GetItemPtr(next);
            if (p.nState != EPS_ALIVE) continue;
            BuildParticleQuad(p, vertices + 6 * quads);
            ++quads;
        }
        buffer->Unlock();
        const uint32_t passes = m_pMaterial->Begin();
        for (uint32_t k = 0; k < passes; ++k) {
            m_pMaterial->BeginPass(k);
            if (quads) m_pRenderer->m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * quads);
            m_pMaterial->EndPass();
        }
        m_pMaterial->End();
    }
    return true;
}

bool CGeneralParticleSystem::GetBoundingRect(CGRect& out) {
    out = m_Emitter.m_rcBornArea;
    return true;
}

bool CGeneralParticleSystem::GetEmitterRect(CGRect& out) {
    out = m_Emitter.m_rcClipRect;
    return m_Emitter.m_nClipRectEnable != 0;
}

CGeneralParticleSystem* CGeneralParticleSystem::Clone() {
    auto* copy = new CGeneralParticleSystem(m_pRenderer);
    copy->CopyFrom(this);
    for (int i = 0; i < 4; ++i)
        copy->m_fImgTURect[i] = m_fImgTURect[i];
    copy->SetTiles(m_nTilesCount, m_nTilesW, m_nTilesH);
    copy->m_Emitter = m_Emitter;
    if (m_pMaterial) copy->m_pMaterial = m_pMaterial->Clone();
    copy->Reset();
    return copy;
}

void CGeneralParticleSystem::CreateResources() {
    if (m_pMaterial) m_pMaterial->Recreate();
}

void CGeneralParticleSystem::OnRecreateResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnCreateResources(kind);
}

void CGeneralParticleSystem::OnFreeResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnReleaseResources(kind);
}

// ---- records ----

bool CGeneralParticleSystem::SaveLook(CGFile& file, bool withVersion2) {
    CGRecordWriter w(file, u"CGeneralParticleSystem::Save");
    w.WriteInt32(withVersion2 ? 2 : 1);
    for (float f : {m_fImgTURect[0], m_fImgTURect[2], m_fImgTURect[1], m_fImgTURect[3]})
        w.WriteFloat(f);
    w.WriteInt32(m_nTilesCount);
    w.WriteInt32(m_nTilesW);
    w.WriteInt32(m_nTilesH);
    w.WriteBool32(m_pMaterial != nullptr);
    if (!w.Ok() || (m_pMaterial && !m_pMaterial->Save(&file))) return false;
    return m_Emitter.Save(file);
}

bool CGeneralParticleSystem::LoadLook(CGFile& file, bool tilesAlways, int32_t materialFlag) {
    CGRecordReader r(file, u"CGeneralParticleSystem::Load");
    const int32_t version = r.ReadInt32();
    m_fImgTURect[0] = r.ReadFloat();
    m_fImgTURect[2] = r.ReadFloat();
    m_fImgTURect[1] = r.ReadFloat();
    m_fImgTURect[3] = r.ReadFloat();
    if (tilesAlways || version > 1) {
        m_nTilesCount = r.ReadInt32();
        m_nTilesW = r.ReadInt32();
        m_nTilesH = r.ReadInt32();
    }
    if (r.ReadBool32()) {
        if (!r.Ok()) return false;
        TRefPtr<CGExpMaterial> desc = TRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(&file));
        if (!desc) {
            WriteLog(u"CGeneralParticleSystem::Load: the material does not read");
            return false;
        }
        TRefPtr<CGERMaterial> material =
            TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), m_pRenderer, materialFlag != 0));
        SetMaterial(material.Get());
    }
    return r.Ok() && m_Emitter.Load(file);
}

bool CGeneralParticleSystem::SaveKind(CGFile& file) {
    return SaveLook(file, true);
}

bool CGeneralParticleSystem::LoadKind(CGFile& file, int32_t materialFlag) {
    return LoadLook(file, false, materialFlag);
}

bool CGeneralParticleSystem::SaveKindSplit(CGFile* main, CGFile* second) {
    if (main) {
        CGRecordWriter w(*main, u"CGeneralParticleSystem::SaveSplit");
        w.WriteInt32(1);
        if (!w.Ok()) return false;
    }
    return !second || SaveLook(*second, false);
}

bool CGeneralParticleSystem::LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) {
    if (main) {
        CGRecordReader r(*main, u"CGeneralParticleSystem::LoadSplit");
        r.ReadInt32(); // version
        if (!r.Ok()) return false;
    }
    return !second || LoadLook(*second, true, materialFlag);
}

} // namespace DI20
