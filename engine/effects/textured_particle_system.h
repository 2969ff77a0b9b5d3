// What the textured particle kinds share: a material, a texture rectangle cut into tiles, the
// material's object kinds, resource forwarding and the look part of the records, followed by the
// kind's emitter block.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/engine_log.h"
#include "engine/effects/particle_parts.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

class CGERMaterial;

class CTexturedParticleSystem : public CParticleSystem {
public:
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    // Drops the material, then the base's clearing.
    void Clear() override;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;
    void CreateResources() override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;

    CGERMaterial* PeekMaterial() const { return m_pMaterial; }
    // Holds the material (null drops it).
    void SetMaterial(CGERMaterial* material);
    void SetTiles(int32_t count, int32_t w, int32_t h);
    void SetTextureRect(float left, float right, float top, float bottom);

    // Property rows every textured kind lists.
    static void GetTexelsRow(CEditParams* self, void* out);
    static bool SetTexelsRow(CEditParams* self, const void* value);
    static void GetMaterialRow(CEditParams* self, void* out);
    static bool ResetRow(CEditParams* self, const void* value);

protected:
    // `lookVersion`: the version of the full record's look part; `tiles`: whether records and
    // births use tiles.
    CTexturedParticleSystem(int32_t type, CGERenderer* renderer, int32_t lookVersion, bool tiles);
    ~CTexturedParticleSystem() override;

    virtual bool SaveEmitter(CGFile& file) = 0;
    virtual bool LoadEmitter(CGFile& file) = 0;

    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t materialFlag) override;
    bool SaveKindSplit(CGFile* main, CGFile* second) override;
    bool LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) override;
    // Base part, look and a clone of the material into a new system of the same kind.
    void CopyLookTo(CTexturedParticleSystem& copy) const;
    void DrawTile(float& u0, float& u1, float& v0, float& v1) const;
    // Property rows of every kind's table. A tile count (`M`: m_nTilesCount, m_nTilesW or
    // m_nTilesH), a change of which resets the system.
    template <int32_t CTexturedParticleSystem::*M>
    static constexpr CGParamRow TileRow(const char16_t* name, const char16_t* caption) {
        return ParamRow(name, EPT_INT, caption)
            .Member<M>()
            .Set([](CEditParams* self, const void* value) -> bool {
                static_cast<CTexturedParticleSystem*>(self)->*M = *static_cast<const int32_t*>(value);
                return ResetRow(self, nullptr);
            });
    }
    // The command that resets the system (the first row of every kind's emitter section).
    static constexpr CGParamRow ResetCommandRow() {
        return ParamRow(u"btnResetSystem", EPT_COMMAND, u"Reset system")
            .Set([](CEditParams* self, const void* v) -> bool { return !ResetRow(self, v); });
    }
    // The particle count of kind `C`'s emitter, a change of which resets the system.
    template <class C>
    static constexpr CGParamRow ParticleCountRow() {
        return ParamRow(u"m_nParticlesCount", EPT_INT, u"Particles Count")
            .Get([](CEditParams* self, void* out) {
                *static_cast<int32_t*>(out) = static_cast<C*>(self)->Emitter().m_nParticlesCount;
            })
            .Set([](CEditParams* self, const void* value) -> bool {
                static_cast<C*>(self)->Emitter().m_nParticlesCount = *static_cast<const int32_t*>(value);
                return ResetRow(self, nullptr);
            });
    }
    // The end of every birth: the start colour under the system's colour, age 0 and a duration
    // drawn from the waiting range while the particle waits, else from the life range.
    template <class P>
    void BornLife(P& p, const CGColor& start, const CGFloatRange& waiting, const CGFloatRange& life) const {
        p.dwColor = Color4fToARGB(ps_parts::Modulate(start, m_Color));
        p.fAge = 0.0f;
        p.fDuration = ps_parts::Draw(p.nState == EPS_WAITING ? waiting : life);
    }

    // Reset: `count` records (at most 65536), every one waiting with no life cycles and a fresh
    // birth draw, then the base's reset.
    template <class P, class Born>
    void ResetParticles(TValueArray<P>& particles, int32_t count, Born born) {
        constexpr int32_t kMaxParticles = 65536;
        int32_t wanted = count < 0 ? 0 : count;
        if (wanted > kMaxParticles) {
            WriteLog(u"CParticleSystem::Reset: %d particles asked, %d kept", wanted, kMaxParticles);
            wanted = kMaxParticles;
        }
        if (static_cast<int32_t>(particles.GetCount()) != wanted) {
            particles.FreeBuffer();
            particles.Reserve(static_cast<uint32_t>(wanted));
            const P zero{};
            for (int32_t i = 0; i < wanted && particles.Add(zero); ++i) {}
        }
        for (uint32_t i = 0; i < particles.GetCount(); ++i) {
            P& p = *particles.GetItemPtr(i);
            p.nLifeCycles = 0;
            p.nState = EPS_WAITING;
            born(p);
        }
        CParticleSystem::Reset();
    }
    // A waiting particle whose time has come is born when `mayBear` (callback kind 0).
    template <class P, class Born>
    bool BearIfDue(P& p, bool mayBear, Born born, ParticleEventCallback callback, void* userData) {
        if (!m_blEnableParticleBorn || !mayBear || p.fAge < p.fDuration) return false;
        p.nState = EPS_ALIVE;
        born(p);
        Report(0, p.vPos, callback, userData);
        return true;
    }
    // A dying particle (callback kind 1): waiting again with a fresh draw while births are enabled
    // and life cycles remain; answers whether it waits.
    template <class P, class Born>
    bool Die(P& p, int32_t maxLifeCycles, Born born, ParticleEventCallback callback, void* userData) {
        Report(1, p.vPos, callback, userData);
        p.nState = EPS_DEAD;
        if (!m_blEnableParticleBorn || ++p.nLifeCycles >= maxLifeCycles) return false;
        p.nState = EPS_WAITING;
        born(p);
        return true;
    }
    // One update of every particle: waiting ones born when due, alive ones moved, given their
    // size and colour by `look(p, t)` (true when the kind's own rule ends the particle), and dying
    // at the end of their life or outside the clip rectangle. Kinds without bursts also ignore
    // the dead-if-no-alive rule and bring a particle without a waiting time back at once.
    template <class P, class Emitter, class Born, class Look>
    bool UpdateParticles(TValueArray<P>& particles, const Emitter& e, float dt, bool bursts, Born born,
                         Look look, ParticleEventCallback callback, void* userData) {
        bool mayBear = !bursts || BeginBirths(dt);
        bool allFinished = true;
        int32_t aliveCount = 0;
        for (uint32_t i = 0; i < particles.GetCount(); ++i) {
            P& p = *particles.GetItemPtr(i);
            p.fAge += dt;
            if (p.nState == EPS_DEAD) continue;
            if (p.nState == EPS_WAITING) {
                allFinished = false;
                if (BearIfDue(p, mayBear && (!bursts || MayBear()), born, callback, userData) && bursts &&
                    AfterBirth())
                    mayBear = false;
                continue;
            }
            const float t = ps_parts::LifeFraction(p.fAge, p.fDuration);
            ps_parts::StepMotion(dt, e.m_vGlobalForce, p.fAngle, p.fAngleVelocity, p.vPos, p.vVelocity,
                                 p.vAccel);
            const bool ended = look(p, t);
            if (p.fAge < p.fDuration && !ended &&
                !(e.m_nClipRectEnable && !e.m_rcClipRect.Contains(p.vPos.x, p.vPos.y))) {
                ++aliveCount;
                allFinished = false;
                continue;
            }
            if (!Die(p, e.m_nMaxLifeCycles, born, callback, userData)) continue;
            allFinished = false;
            if (!bursts && p.fDuration <= 0.0f) {
                p.nState = EPS_ALIVE;
                born(p);
            }
        }
        m_blAlive =
            (bursts && m_blDeadIfNoAliveParticles && !m_blEnableParticleBorn) ? aliveCount > 0 : !allFinished;
        return allFinished;
    }
    static void Report(int32_t kind, const CGVec3& pos, ParticleEventCallback callback, void* userData) {
        if (!callback) return;
        CParticleEventInfo info{kind, pos.x, pos.y, pos.z};
        callback(&info, userData);
    }

    TRefPtr<CGERMaterial> m_pMaterial;
    int32_t m_nTilesCount = 1;
    int32_t m_nTilesW = 1;
    int32_t m_nTilesH = 1;
    float m_fImgTURect[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // left u, right u, top v, bottom v

private:
    bool SaveLook(CGFile& file, int32_t version);
    bool LoadLook(CGFile& file, bool tilesAlways, int32_t materialFlag);

    int32_t m_nLookVersion;
    bool m_blTiles;
};

// A textured kind over its particle record P and emitter block E.
template <class P, class E>
class TParticleKind : public CTexturedParticleSystem {
public:
    void Clear() override {
        m_arrParticles.FreeBuffer();
        CTexturedParticleSystem::Clear();
    }
    void Reset() override {
        ResetParticles(m_arrParticles, m_Emitter.m_nParticlesCount, [this](P& p) { BornParticle(p); });
    }
    bool GetBoundingRect(CGRect& out) override {
        out = m_Emitter.m_rcBornArea;
        return true;
    }
    bool GetEmitterRect(CGRect& out) override {
        out = m_Emitter.m_rcClipRect;
        return m_Emitter.m_nClipRectEnable != 0;
    }
    int32_t GetParticleCount() override { return static_cast<int32_t>(m_arrParticles.GetCount()); }
    bool SetParticleCount(int32_t n) override {
        m_Emitter.m_nParticlesCount = n;
        Reset();
        return true;
    }

    bool Render() override {
        return ps_parts::RenderQuads(
            *this, m_pMaterial, m_arrParticles.GetCount(), this,
            [](const void* system, uint32_t i, ps_parts::CQuadSource& out) {
                const auto* ps = static_cast<const TParticleKind*>(system);
                const P& p = *ps->GetParticle(static_cast<int32_t>(i));
                out = ps->QuadOf(p);
                return p.nState == EPS_ALIVE;
            },
            u"CParticleSystem::Render");
    }
    // The six vertices of an alive particle's square.
    void BuildParticleQuad(const P& particle, CVertexCT1* out) const {
        ps_parts::BuildQuad(QuadOf(particle), out);
    }

    E& Emitter() { return m_Emitter; }
    const P* GetParticle(int32_t index) const {
        return m_arrParticles.GetItemPtr(static_cast<uint32_t>(index));
    }

protected:
    TParticleKind(int32_t type, CGERenderer* renderer, int32_t lookVersion, bool tiles)
        : CTexturedParticleSystem(type, renderer, lookVersion, tiles) {
        m_arrParticles.SetGrowStep(8);
    }

    bool SaveEmitter(CGFile& file) override { return m_Emitter.Save(file); }
    bool LoadEmitter(CGFile& file) override { return m_Emitter.Load(file); }
    // A fresh draw of the particle: a waiting time when it waits, else a life.
    virtual void BornParticle(P& particle) = 0;
    // Where, how large, in which colour and with which texture part a particle is drawn.
    virtual ps_parts::CQuadSource QuadOf(const P& particle) const = 0;
    // `copy` (new, of this kind) made equal to this system and reset.
    template <class T>
    T* CloneInto(T* copy) const {
        CopyLookTo(*copy);
        copy->m_Emitter = m_Emitter;
        copy->Reset();
        return copy;
    }

    TValueArray<P> m_arrParticles;
    E m_Emitter;
};

// The tile counts of a tiled kind's look section.
#define PS_TILE_ROWS(Class)                                                                                  \
    TileRow<&Class::m_nTilesCount>(u"m_nTilesCount", u"Tiles Count"),                                        \
        TileRow<&Class::m_nTilesW>(u"m_nTilesW", u"Tiles W"),                                                \
        TileRow<&Class::m_nTilesH>(u"m_nTilesH", u"Tiles H")

// The rows that open every kind's emitter section: the reset command, the particle count, the life
// and waiting ranges (`life`, `waiting`: the emitter's members) and the life cycles.
#define PS_LIFE_ROWS(Class, life, waiting)                                                                   \
    ResetCommandRow(), ParticleCountRow<Class>(),                                                            \
        PS_EMITTER_ROW(Class, life, EPT_FLOAT_RANGE, u"Life Time"),                                          \
        PS_EMITTER_ROW(Class, waiting, EPT_FLOAT_RANGE, u"Born Waiting"),                                    \
        PS_EMITTER_ROW(Class, m_nMaxLifeCycles, EPT_INT, u"Max Life Cycles")

} // namespace DI20
