// The particle emitter every particle kind shares: the alive flag, position, colour, births and
// their bursts, the birth region, pre-run on reset, the record with its split form, the type
// registry and emitter files.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGFile;
class CGPSBornRegion;

enum EParticleSystemType : int32_t {
    EPST_GENERAL = 0,
    EPST_3STATE = 1,
    EPST_EXTENDED = 2,
};

// What Update reports of each birth (kind 0) and death (kind 1).
struct CParticleEventInfo {
    int32_t nKind = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
using ParticleEventCallback = void (*)(CParticleEventInfo* info, void* userData);

// Particle states every kind shares.
enum EParticleState : int32_t {
    EPS_ALIVE = 0,
    EPS_WAITING = 1,
    EPS_DEAD = 2,
};

class CParticleSystem : public CEditParams {
public:
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    virtual void Clear();
    virtual void Reset();
    virtual bool Update(float dt, ParticleEventCallback callback, void* userData) = 0;
    virtual bool Render() = 0;
    virtual bool UpdateTimes(int32_t n, float dt);
    virtual bool GetBoundingRect(CGRect& out) = 0;
    virtual bool GetEmitterRect(CGRect& out) = 0;
    virtual int32_t GetParticleCount() = 0;
    virtual bool SetParticleCount(int32_t n) = 0;
    CParticleSystem* Clone() override = 0;
    virtual void SetAlpha(float alpha) { m_Color.a = alpha; }
    virtual float GetAlpha() { return m_Color.a; }
    virtual void SetColor(const CGColor& color) { m_Color = color; }
    virtual void GetColor(CGColor& out) { out = m_Color; }
    virtual void CreateResources() = 0;
    virtual void OnRecreateResources(int32_t kind) = 0;
    virtual void OnFreeResources(int32_t kind) = 0;
    virtual void SetBornEnabled(bool enabled) { m_blEnableParticleBorn = enabled; }
    virtual bool IsBornEnabled() { return m_blEnableParticleBorn; }
    virtual void SetDeadIfNoAlive(bool dead) { m_blDeadIfNoAliveParticles = dead; }
    virtual bool IsDeadIfNoAlive() { return m_blDeadIfNoAliveParticles; }
    // The base part of the record (version 4), then the kind's part.
    virtual bool Save(CGFile& file);
    // After the type word; false, with a log line, on a short read or an unreadable region.
    virtual bool Load(CGFile& file, int32_t materialFlag);
    virtual bool SaveSplit(CGFile* main, CGFile* second);
    virtual bool LoadSplit(CGFile* main, CGFile* second, int32_t materialFlag);
    virtual bool CopyFrom(const CParticleSystem* source);

    // Draws the delay before the next births and the budget of the next burst.
    void RollEmission();

    int32_t GetTypeWord() const { return m_nClassID; }
    CGERenderer* PeekRenderer() const { return m_pRenderer; }
    bool IsAlive() const { return m_blAlive; }
    CGPSBornRegion* PeekBornRegion() const { return m_pBornRegion; }
    // Holds the region (null drops it).
    void SetBornRegion(CGPSBornRegion* region);
    void SetPreRunTime(float seconds) { m_fOnResetForceTimeUpdateTime = seconds; }
    void SetBursts(int32_t minCount, int32_t maxCount, float delayMin, float delayMax);
    void SetSaveDynamicParams(bool save) { m_blSaveDynamicParams = save; }
    bool GetSaveDynamicParams() const { return m_blSaveDynamicParams; }
    int32_t GetBornBudget() const { return m_nBornBudget; }
    float GetEmissionTimer() const { return m_fEmissionDelayTimer; }

    // Emitter position added to every birth point; owners write it before Update.
    CGVec3 m_vPosition;

protected:
    CParticleSystem(int32_t type, CGERenderer* renderer);
    ~CParticleSystem() override;

    // The kind's parts of the records.
    virtual bool SaveKind(CGFile& file) = 0;
    virtual bool LoadKind(CGFile& file, int32_t materialFlag) = 0;
    virtual bool SaveKindSplit(CGFile* main, CGFile* second) = 0;
    virtual bool LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) = 0;

    // Burst bookkeeping shared by the kinds that burst: at the start of an update, whether births
    // are blocked (the timer runs down); after a birth, whether the burst ended (a new one rolled).
    bool BeginBirths(float dt);
    bool MayBear() const;
    bool AfterBirth();

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nClassID = -1;
    TRefPtr<CGERenderer> m_pRenderer;
    float m_fOnResetForceTimeUpdateTime = -1.0f;
    bool m_blAlive = true;
    CGColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_blEnableParticleBorn = true;
    bool m_blDeadIfNoAliveParticles = false;
    int32_t m_nMinBornParticlesCount = -1;
    int32_t m_nMaxBornParticlesCount = -1;
    int32_t m_nBornBudget = -1;
    CGFloatRange m_vEmissionDelay{-1.0f, -1.0f};
    float m_fEmissionDelayTimer = -1.0f;
    TRefPtr<CGPSBornRegion> m_pBornRegion;
    bool m_blSaveDynamicParams = false;

private:
    bool SaveDynamicBlock(CGFile& file);
    bool LoadDynamicBlock(CGFile& file);
};

using CreateParticleSystemFunc = CParticleSystem* (*)(CGERenderer* renderer);
// Registers the constructor of a type word (0 to 2); null unregisters. False for another word.
bool RegisterParticleSystemType(int32_t type, CreateParticleSystemFunc create);
// A new system of that type with one reference; null for an unknown word.
CParticleSystem* CreateParticleSystem(int32_t type, CGERenderer* renderer);
const char16_t* GetParticleSystemTypeName(int32_t type);
int32_t MapParticleSystemTypeIndex(int32_t index);
CParticleSystem* LoadParticleSystemFile(const char16_t* name, CGERenderer* renderer);
CParticleSystem* ReadParticleSystem(CGFile& file, CGERenderer* renderer, int32_t materialFlag);
bool WriteParticleSystem(CParticleSystem* system, CGFile& file);
CParticleSystem* ReadParticleSystemSplit(CGFile* main, CGFile* second, CGERenderer* renderer,
                                         int32_t materialFlag);
bool WriteParticleSystemSplit(CParticleSystem* system, CGFile* second, CGFile* main);

} // namespace DI20
