// Material descriptions: the stored, device-independent half of a material (which shading, with
// which texture names, render-state values, colours and animation constants). A geometry's face
// list carries one, owners store them in their records, and the renderer materials are built from
// them and keep them, reading and writing their fields directly.
//
// Record: the int32 class id (1 simple, 2 particle, 3 mask, 4 electric, 5 spot light, 6 wave),
// then the kind's int32 version word and fields. Strings are CGString records, colours four
// floats r, g, b, a. Versions compare as signed int32 (a negative version reads like version 1).
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGFile;

enum EGExpMaterialClass : int32_t {
    EGEMC_Simple = 1,
    EGEMC_Particle = 2,
    EGEMC_Mask = 3,
    EGEMC_Electric = 4,
    EGEMC_SpotLight = 5,
    EGEMC_Wave = 6,
};

// The kind names the editor lists ("GSimpleExpMaterial" ... "GWaveExpMaterial"); null outside 1..6.
const char16_t* GetExpMaterialKindName(int32_t nClassID);

class CGExpMaterial : public CRefCounter {
public:
    explicit CGExpMaterial(int32_t nClassID) : m_nClassID(nClassID) {}

    // Resets the kind's own fields (see each kind).
    virtual void Clear() = 0;
    // Writes the class id; kinds go on with their version word and fields.
    virtual bool Save(CGFile* pFile);
    // Reads the version word and fields (the class id has been read already); false on a cut or
    // refused record.
    virtual bool Load(CGFile* pFile);

    int32_t GetClassID() const { return m_nClassID; }

protected:
    ~CGExpMaterial() override = default;

    int32_t m_nClassID;
};

class CGSimpleExpMaterial : public CGExpMaterial {
public:
    CGSimpleExpMaterial();
    // Both names emptied, the filtered flag 0; the colour unchanged.
    void Clear() override;
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    CGString m_strTexDiffuse;
    CGString m_strTexDiffuseMask;
    uint8_t m_blDrawFiltered = 1;
    CGColor m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    ~CGSimpleExpMaterial() override;
};

// The twelve render-state values, each a Direct3D 9 enumeration value, in record order.
enum EGParticleState : int32_t {
    EGPS_TexFilter = 0,
    EGPS_ZEnable,
    EGPS_ZWriteEnable,
    EGPS_AlphaBlendEnable,
    EGPS_AlphaBlendSrc,
    EGPS_AlphaBlendDst,
    EGPS_ColorOp,
    EGPS_ColorArg1,
    EGPS_ColorArg2,
    EGPS_AlphaOp,
    EGPS_AlphaArg1,
    EGPS_AlphaArg2,
    EGPS_Count
};

// Their effect parameter names ("g_dwTexFilter" ... "g_dwAlphaArg2") and defaults.
extern const char* const kParticleStateNames[EGPS_Count];
extern const int32_t kParticleStateDefaults[EGPS_Count];

class CGParticleExpMaterial : public CGExpMaterial {
public:
    CGParticleExpMaterial();
    // The render states back to their defaults, both names emptied, colour (1, 1, 1, 1).
    void Clear() override;
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    int32_t m_nStates[EGPS_Count];
    CGString m_strTexDiffuse;
    CGString m_strTexDiffuseMask;
    CGColor m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    explicit CGParticleExpMaterial(int32_t nClassID);
    ~CGParticleExpMaterial() override;
};

// A particle description with a ripple and an alpha pulse. Its record is a whole particle record
// (particle version 2), a second version word (1) and the seven wave values, the common speed
// written last.
class CGWaveExpMaterial : public CGParticleExpMaterial {
public:
    CGWaveExpMaterial();
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    CGVec2 m_vWaveSize = {2.0f, 1.55f};
    CGVec2 m_vWaveSpeed = {3.0f, 5.0f};
    float m_fCommonSpeed = 1.0f;
    float m_fAlphaBase = 0.9f;
    float m_fSinAlphaFactor = 0.1f;
    float m_fSinAlphaArg1 = 150.0f;
    float m_fSinAlphaTimeSpeed = 2.0f;

protected:
    ~CGWaveExpMaterial() override = default;
};

class CGMaskExpMaterial : public CGExpMaterial {
public:
    CGMaskExpMaterial();
    // All five names emptied; the colour unchanged.
    void Clear() override;
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    CGString m_strTexBtm;
    CGString m_strTexBtmMask;
    CGString m_strTexMask;
    CGString m_strTexTop;
    CGString m_strTexTopMask;
    CGColor m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    ~CGMaskExpMaterial() override;
};

class CGElectricExpMaterial : public CGExpMaterial {
public:
    CGElectricExpMaterial();
    // The noise texture name emptied; the floats and colour unchanged.
    void Clear() override;
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    float m_fGlowStrength = 2.5f;
    float m_fHeight = 0.35f;
    float m_fGlowFallOff = 0.15f;
    float m_fSpeed = 32.0f;
    float m_fSampleDist = 0.0001f;
    float m_fAmbientGlow = 0.5f;
    float m_fAmbientGlowHeightScale = 1.15f;
    float m_fVertNoise = 0.01f;
    CGColor m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};
    CGString m_strTexNoise;

protected:
    ~CGElectricExpMaterial() override;
};

class CGSpotLightExpMaterial : public CGExpMaterial {
public:
    CGSpotLightExpMaterial();
    // Nothing to reset.
    void Clear() override {}
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    CGColor m_vColorDark = {0.0f, 0.0f, 0.0f, 1.0f};
    CGColor m_vColorLight = {1.0f, 1.0f, 1.0f, 0.0f};
    float m_fRadius = 64.0f; // pixels of the renderer's client area

protected:
    ~CGSpotLightExpMaterial() override = default;
};

// A new description of the kind with its defaults and one reference; null outside 1..6.
CGExpMaterial* CreateExpMaterial(int32_t nClassID);

// Reads one material record: null (with a log line) when the stream is not open, the class word
// is missing or unknown (only those 4 bytes consumed), or the record is cut or refused.
CGExpMaterial* ReadExpMaterial(CGFile* pFile);

} // namespace DI20
