/*
 * Stores and restores material descriptions, one class per shading kind, and builds them from a
 * class id. Each kind's Save first calls the base Save, which writes the int32 class id, and then
 * writes its own version word and fields. Each Load starts after that id, because ReadExpMaterial
 * reads the id itself, picks the kind through CreateExpMaterial and passes the rest of the stream
 * to Load. The wave kind chains onto the particle kind in both directions, so its record holds a
 * full particle record ahead of its own. Older versions load by skipping the fields that later
 * versions added, which leaves those members at their current values.
 */
#include "engine/render/exp_material.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"

namespace DI20 {

// Index i pairs with m_nStates[i] and kParticleStateDefaults[i], so this order must match
// EGParticleState.
const char* const kParticleStateNames[EGPS_Count] = {
    "g_dwTexFilter",     "g_dwZEnable",       "g_dwZWriteEnable", "g_dwAlphaBlendEnable",
    "g_dwAlphaBlendSrc", "g_dwAlphaBlendDst", "g_dwColorOp",      "g_dwColorArg1",
    "g_dwColorArg2",     "g_dwAlphaOp",       "g_dwAlphaArg1",    "g_dwAlphaArg2",
};

// The constructor and Clear copy these into m_nStates, and Load overwrites them from the record.
const int32_t kParticleStateDefaults[EGPS_Count] = {2, 1, 0, 1, 5, 6, 4, 2, 0, 4, 2, 0};

// This switch mirrors CreateExpMaterial, so a new kind needs a case in both; ids such as 0 or 7
// give null.
const char16_t* GetExpMaterialKindName(int32_t nClassID) {
    switch (nClassID) {
        case EGEMC_Simple:
            return u"GSimpleExpMaterial";
        case EGEMC_Particle:
            return u"GParticleExpMaterial";
        case EGEMC_Mask:
            return u"GMaskExpMaterial";
        case EGEMC_Electric:
            return u"GElectricExpMaterial";
        case EGEMC_SpotLight:
            return u"GSpotLightExpMaterial";
        case EGEMC_Wave:
            return u"GWaveExpMaterial";
        default:
            return nullptr;
    }
}

// ---- Base ----------------------------------------------------------------------------------------

bool CGExpMaterial::Save(CGFile* pFile) {
    // A null file fails before any byte is written, and every derived Save then returns false
    // without writing its own part.
    if (pFile == nullptr) return false;
    CGRecordWriter w(*pFile, u"CGExpMaterial::Save");
    w.WriteInt32(m_nClassID);
    return w.Ok();
}

// Reads nothing and succeeds, since ReadExpMaterial has already consumed the class id; only the
// wave kind reaches a Load that chains further, and that is the particle one.
bool CGExpMaterial::Load(CGFile* pFile) {
    (void)pFile;
    return true;
}

// ---- Simple --------------------------------------------------------------------------------------

CGSimpleExpMaterial::CGSimpleExpMaterial() : CGExpMaterial(EGEMC_Simple) {}

CGSimpleExpMaterial::~CGSimpleExpMaterial() {
    // Inside a destructor the call resolves to this class's Clear, which frees both names.
    Clear();
}

// The flag becomes 0 here, while a new object starts at 1, so Clear does not restore the
// constructed state.
void CGSimpleExpMaterial::Clear() {
    m_strTexDiffuse.Free();
    m_strTexDiffuseMask.Free();
    m_blDrawFiltered = 0;
}

bool CGSimpleExpMaterial::Save(CGFile* pFile) {
    if (!CGExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGSimpleExpMaterial::Save");
    // Version 3 is the newest layout Load understands: version, diffuse name, mask name, flag
    // byte, colour.
    w.WriteInt32(3);
    w.WriteString(m_strTexDiffuse);
    w.WriteString(m_strTexDiffuseMask);
    w.WriteByte(m_blDrawFiltered);
    w.WriteColor(m_vColor);
    return w.Ok();
}

bool CGSimpleExpMaterial::Load(CGFile* pFile) {
    if (pFile == nullptr) return false;
    CGRecordReader r(*pFile, u"CGSimpleExpMaterial::Load");
    // Nothing is checked between reads; a short record shows up only in the final r.Ok().
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strTexDiffuse);
    r.ReadString(m_strTexDiffuseMask);
    // A version 1 record holds only the two names, so the flag and colour keep their values (1 and
    // white on a new object). Version 2 adds the flag, and 3 adds the colour; a higher version
    // reads the same fields as 3.
    if (version >= 2) m_blDrawFiltered = r.ReadByte();
    if (version >= 3) m_vColor = r.ReadColor();
    return r.Ok();
}

// ---- Particle and wave ---------------------------------------------------------------------------

CGParticleExpMaterial::CGParticleExpMaterial() : CGParticleExpMaterial(EGEMC_Particle) {}

// This protected constructor lets the wave kind reuse the particle body under its own class id.
CGParticleExpMaterial::CGParticleExpMaterial(int32_t nClassID) : CGExpMaterial(nClassID) {
    for (int i = 0; i < EGPS_Count; ++i)
        m_nStates[i] = kParticleStateDefaults[i];
}

CGParticleExpMaterial::~CGParticleExpMaterial() {
    Clear();
}

// Unlike the other kinds, this resets every field to its constructed value; the names are emptied
// with Empty rather than Free.
void CGParticleExpMaterial::Clear() {
    for (int i = 0; i < EGPS_Count; ++i)
        m_nStates[i] = kParticleStateDefaults[i];
    m_strTexDiffuse.Empty();
    m_strTexDiffuseMask.Empty();
    m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};
}

bool CGParticleExpMaterial::Save(CGFile* pFile) {
    if (!CGExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGParticleExpMaterial::Save");
    // Record after the class id: version 2, the twelve int32 states, two names, then the colour.
    w.WriteInt32(2);
    for (int i = 0; i < EGPS_Count; ++i)
        w.WriteInt32(m_nStates[i]);
    w.WriteString(m_strTexDiffuse);
    w.WriteString(m_strTexDiffuseMask);
    w.WriteColor(m_vColor);
    return w.Ok();
}

bool CGParticleExpMaterial::Load(CGFile* pFile) {
    if (pFile == nullptr) return false;
    CGRecordReader r(*pFile, u"CGParticleExpMaterial::Load");
    const int32_t version = r.ReadInt32();
    // All twelve states are read in every version; the version gates only the colour.
    for (int i = 0; i < EGPS_Count; ++i)
        m_nStates[i] = r.ReadInt32();
    r.ReadString(m_strTexDiffuse);
    r.ReadString(m_strTexDiffuseMask);
    if (version >= 2) m_vColor = r.ReadColor();
    return r.Ok();
}

CGWaveExpMaterial::CGWaveExpMaterial() : CGParticleExpMaterial(EGEMC_Wave) {}

bool CGWaveExpMaterial::Save(CGFile* pFile) {
    // The particle Save writes the class id, which is 6 for a wave object, and the whole particle
    // part, so the wave version word follows the particle colour.
    if (!CGParticleExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGWaveExpMaterial::Save");
    w.WriteInt32(1);
    w.WriteVec2(m_vWaveSize);
    w.WriteVec2(m_vWaveSpeed);
    w.WriteFloat(m_fAlphaBase);
    w.WriteFloat(m_fSinAlphaFactor);
    w.WriteFloat(m_fSinAlphaArg1);
    w.WriteFloat(m_fSinAlphaTimeSpeed);
    w.WriteFloat(m_fCommonSpeed); // written last although declared first
    return w.Ok();
}

bool CGWaveExpMaterial::Load(CGFile* pFile) {
    // If the particle part fails, the wave fields are left untouched and no wave bytes are read.
    if (!CGParticleExpMaterial::Load(pFile)) return false;
    CGRecordReader r(*pFile, u"CGWaveExpMaterial::Load");
    r.ReadInt32(); // the wave part's version, read and ignored
    m_vWaveSize = r.ReadVec2();
    m_vWaveSpeed = r.ReadVec2();
    m_fAlphaBase = r.ReadFloat();
    m_fSinAlphaFactor = r.ReadFloat();
    m_fSinAlphaArg1 = r.ReadFloat();
    m_fSinAlphaTimeSpeed = r.ReadFloat();
    // The read order mirrors Save rather than the member declaration order, so reordering either
    // function breaks existing records.
    m_fCommonSpeed = r.ReadFloat();
    return r.Ok();
}

// ---- Mask ----------------------------------------------------------------------------------------

CGMaskExpMaterial::CGMaskExpMaterial() : CGExpMaterial(EGEMC_Mask) {}

CGMaskExpMaterial::~CGMaskExpMaterial() {
    Clear();
}

void CGMaskExpMaterial::Clear() {
    m_strTexBtm.Free();
    m_strTexBtmMask.Free();
    m_strTexMask.Free();
    m_strTexTop.Free();
    m_strTexTopMask.Free();
}

bool CGMaskExpMaterial::Save(CGFile* pFile) {
    if (!CGExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGMaskExpMaterial::Save");
    // Version 1: colour first, then the five names, which is the reverse of the simple kind's
    // order.
    w.WriteInt32(1);
    w.WriteColor(m_vColor);
    w.WriteString(m_strTexBtm);
    w.WriteString(m_strTexBtmMask);
    w.WriteString(m_strTexMask);
    w.WriteString(m_strTexTop);
    w.WriteString(m_strTexTopMask);
    return w.Ok();
}

bool CGMaskExpMaterial::Load(CGFile* pFile) {
    if (pFile == nullptr) return false;
    CGRecordReader r(*pFile, u"CGMaskExpMaterial::Load");
    r.ReadInt32(); // the version is ignored
    // The colour comes before the names here, matching this kind's Save.
    m_vColor = r.ReadColor();
    r.ReadString(m_strTexBtm);
    r.ReadString(m_strTexBtmMask);
    r.ReadString(m_strTexMask);
    r.ReadString(m_strTexTop);
    r.ReadString(m_strTexTopMask);
    return r.Ok();
}

// ---- Electric ------------------------------------------------------------------------------------

CGElectricExpMaterial::CGElectricExpMaterial() : CGExpMaterial(EGEMC_Electric) {}

CGElectricExpMaterial::~CGElectricExpMaterial() {
    Clear();
}

void CGElectricExpMaterial::Clear() {
    m_strTexNoise.Free();
}

bool CGElectricExpMaterial::Save(CGFile* pFile) {
    if (!CGExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGElectricExpMaterial::Save");
    // Version 2 always includes the noise name after the colour.
    w.WriteInt32(2);
    w.WriteFloat(m_fGlowStrength);
    w.WriteFloat(m_fHeight);
    w.WriteFloat(m_fGlowFallOff);
    w.WriteFloat(m_fSpeed);
    w.WriteFloat(m_fSampleDist);
    w.WriteFloat(m_fAmbientGlow);
    w.WriteFloat(m_fAmbientGlowHeightScale);
    w.WriteFloat(m_fVertNoise);
    w.WriteColor(m_vColor);
    w.WriteString(m_strTexNoise);
    return w.Ok();
}

bool CGElectricExpMaterial::Load(CGFile* pFile) {
    if (pFile == nullptr) return false;
    CGRecordReader r(*pFile, u"CGElectricExpMaterial::Load");
    const int32_t version = r.ReadInt32();
    m_fGlowStrength = r.ReadFloat();
    m_fHeight = r.ReadFloat();
    m_fGlowFallOff = r.ReadFloat();
    m_fSpeed = r.ReadFloat();
    m_fSampleDist = r.ReadFloat();
    m_fAmbientGlow = r.ReadFloat();
    m_fAmbientGlowHeightScale = r.ReadFloat();
    m_fVertNoise = r.ReadFloat();
    m_vColor = r.ReadColor();
    // Version 1 records end at the colour, so the noise name keeps its current value.
    if (version >= 2) r.ReadString(m_strTexNoise);
    return r.Ok();
}

// ---- Spot light ----------------------------------------------------------------------------------

CGSpotLightExpMaterial::CGSpotLightExpMaterial() : CGExpMaterial(EGEMC_SpotLight) {}

bool CGSpotLightExpMaterial::Save(CGFile* pFile) {
    if (!CGExpMaterial::Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGSpotLightExpMaterial::Save");
    // Version 1: dark colour, light colour, radius.
    w.WriteInt32(1);
    w.WriteColor(m_vColorDark);
    w.WriteColor(m_vColorLight);
    w.WriteFloat(m_fRadius);
    return w.Ok();
}

bool CGSpotLightExpMaterial::Load(CGFile* pFile) {
    if (pFile == nullptr) return false;
    CGRecordReader r(*pFile, u"CGSpotLightExpMaterial::Load");
    r.ReadInt32(); // the version is ignored
    m_vColorDark = r.ReadColor();
    m_vColorLight = r.ReadColor();
    m_fRadius = r.ReadFloat();
    return r.Ok();
}

// ---- Factory and reader --------------------------------------------------------------------------

CGExpMaterial* CreateExpMaterial(int32_t nClassID) {
    // The caller receives the single reference, as ReadExpMaterial's Adopt shows.
    switch (nClassID) {
        case EGEMC_Simple:
            return new CGSimpleExpMaterial();
        case EGEMC_Particle:
            return new CGParticleExpMaterial();
        case EGEMC_Mask:
            return new CGMaskExpMaterial();
        case EGEMC_Electric:
            return new CGElectricExpMaterial();
        case EGEMC_SpotLight:
            return new CGSpotLightExpMaterial();
        case EGEMC_Wave:
            return new CGWaveExpMaterial();
        default:
            return nullptr;
    }
}

CGExpMaterial* ReadExpMaterial(CGFile* pFile) {
    // A null or closed file returns null before anything is read or logged.
    if (pFile == nullptr || !pFile->IsOpen()) return nullptr;
    CGRecordReader r(*pFile, u"ReadExpMaterial");
    const int32_t nClassID = r.ReadInt32();
    // A short stream fails here, before any object is built.
    if (!r.Ok()) return nullptr;
    // Adopt takes over the creation reference, so every early return below releases the new
    // object.
    auto pMaterial = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nClassID));
    // An unknown id has consumed only its 4 bytes.
    if (pMaterial == nullptr) {
        WriteLog(u"ReadExpMaterial() ->> unknown material class %d", nClassID);
        return nullptr;
    }
    if (!pMaterial->Load(pFile)) {
        WriteLog(u"ReadExpMaterial() ->> the material record of class %d is cut or refused", nClassID);
        return nullptr;
    }
    // Detach passes the single reference to the caller without releasing it.
    return pMaterial.Detach();
}

} // namespace DI20
