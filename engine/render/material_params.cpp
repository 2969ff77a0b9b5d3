// The property tables of the material kinds.
#include "engine/core/param_rows.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material_services.h"

namespace DI20 {

namespace {

// The picture dialog's filter list (156 bytes with its closing NUL).
constexpr char16_t kImageFilter[] =
    u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0";
// The filter list holds caption and pattern pairs split by NULs and ends with the explicit last \0
// plus the literal's own terminator, so two NULs close it; 77 characters plus the terminator make
// 78 UTF-16 units, 156 bytes, and the assertion fails if an edit changes that length.
static_assert(sizeof(kImageFilter) == 156, "the filter list is 156 bytes");

// Each names array pairs with the values array after it by index, so names[i] is shown for the
// stored value values[i]; both arrays of a pair must keep the same length and order.
constexpr const char16_t* kFilterNames[] = {u"D3DTEXF_NONE", u"D3DTEXF_POINT", u"D3DTEXF_LINEAR"};
constexpr int32_t kFilterValues[] = {0, 1, 2};
constexpr const char16_t* kBlendNames[] = {u"D3DBLEND_ZERO",     u"D3DBLEND_ONE",
                                           u"D3DBLEND_SRCCOLOR", u"D3DBLEND_INVSRCCOLOR",
                                           u"D3DBLEND_SRCALPHA", u"D3DBLEND_INVSRCALPHA"};
// Blend and operation values start at 1, so the first name of each list is stored as 1, not 0.
constexpr int32_t kBlendValues[] = {1, 2, 3, 4, 5, 6};
constexpr const char16_t* kOpNames[] = {u"D3DTOP_DISABLE",  u"D3DTOP_SELECTARG1", u"D3DTOP_SELECTARG2",
                                        u"D3DTOP_MODULATE", u"D3DTOP_MODULATE2X", u"D3DTOP_MODULATE4X",
                                        u"D3DTOP_ADD",      u"D3DTOP_ADDSIGNED",  u"D3DTOP_ADDSIGNED2X",
                                        u"D3DTOP_SUBTRACT", u"D3DTOP_ADDSMOOTH"};
constexpr int32_t kOpValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr const char16_t* kArgNames[] = {u"D3DTA_CURRENT", u"D3DTA_DIFFUSE", u"D3DTA_TEXTURE"};
// The argument values are not in name order: D3DTA_CURRENT stores 1, D3DTA_DIFFUSE stores 0 and
// D3DTA_TEXTURE stores 2.
constexpr int32_t kArgValues[] = {1, 0, 2};

} // namespace

// ---- Shared -------------------------------------------------------------------------------------

bool CGERFXMaterial::SetParam(const char16_t* name, const CEditParamValue& value) {
    // A plain string aimed at a row declared as a file name is rebuilt as a file-name value before
    // the base class handles it, so the value passed on carries the row's declared type; every
    // other pairing of types passes through unchanged.
    if (value.m_nType == EPT_STRING && GetParamType(name) == EPT_FILE_NAME) {
        CEditParamValue asFileName;
        asFileName.SetFileName(value.m_strValue.GetText(), nullptr, 0);
        return CGERMaterial::SetParam(name, asFileName);
    }
    // An integer aimed at an enumeration row keeps only its number and is retyped as an
    // enumeration; with GetParam below this makes a round trip work: reading an enumeration gives
    // EPT_INT 2, and writing that EPT_INT 2 back becomes EPT_ENUM 2.
    if (value.m_nType == EPT_INT && GetParamType(name) == EPT_ENUM) {
        CEditParamValue asEnum;
        asEnum.m_nValue = value.m_nValue;
        asEnum.m_nType = EPT_ENUM;
        return CGERMaterial::SetParam(name, asEnum);
    }
    return CGERMaterial::SetParam(name, value);
}

bool CGERFXMaterial::GetParam(const char16_t* name, CEditParamValue& value) {
    // The type is changed only after a successful read, so a failed lookup returns the value as
    // the base class left it.
    const bool blRead = CGERMaterial::GetParam(name, value);
    if (blRead && value.m_nType == EPT_ENUM) value.m_nType = EPT_INT; // enumerations read as integers
    return blRead;
}

// ---- Simple -------------------------------------------------------------------------------------

bool CGERSimpleMaterial::SetTextureName(int32_t nWhich, const CGString& name) {
    // The description is created on first use, so naming a texture works on a fresh material;
    // nWhich 0 writes the diffuse name and any other value, 1 or not, writes the mask name.
    if (m_pDesc == nullptr) m_pDesc = TRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial());
    (nWhich == 0 ? m_pDesc->m_strTexDiffuse : m_pDesc->m_strTexDiffuseMask).Assign(name);
    // Both names feed the one diffuse texture, so a change to either drops it before the create
    // event is raised for the resource kind GetPoolResourceKind derives from m_nPool.
    m_pTexDiffuse = nullptr;
    OnCreateResources(GetPoolResourceKind(m_nPool));
    // True whatever the create event managed to build.
    return true;
}

// Each row's Get writes into out as the type its EPT value names, and each Set reads that same
// type and answers whether it stored it; a row with only a Get, like the class ID, cannot be
// written.
constinit const CGParamRow CGERSimpleMaterial::s_paramRows[] = {
    ParamSection(u"Material properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"Class ID").Get([](CEditParams*, void* out) {
        // The class ID is a fixed string; the row has no setter.
        static_cast<CGString*>(out)->Assign(u"EGEM_GERSimpleMaterial");
    }),
    ParamRow(u"m_pTexDiffuse", EPT_FILE_NAME, u"Diffuse map")
        .Filter(kImageFilter)
        .Get([](CEditParams* self, void* out) {
            // Without a description the getter writes nothing, so out keeps whatever the caller
            // put there.
            const CGSimpleExpMaterial* d = static_cast<CGERSimpleMaterial*>(self)->m_pDesc;
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->m_strTexDiffuse);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Both texture rows go through SetTextureName, which creates the description when
            // needed and always answers true, so these setters never fail.
            return static_cast<CGERSimpleMaterial*>(self)->SetTextureName(
                0, *static_cast<const CGString*>(value));
        }),
    ParamRow(u"m_pTexDiffuse_mask", EPT_FILE_NAME, u"Diffuse alpha")
        .Filter(kImageFilter)
        .Get([](CEditParams* self, void* out) {
            const CGSimpleExpMaterial* d = static_cast<CGERSimpleMaterial*>(self)->m_pDesc;
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->m_strTexDiffuseMask);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            return static_cast<CGERSimpleMaterial*>(self)->SetTextureName(
                1, *static_cast<const CGString*>(value));
        }),
    ParamRow(u"m_vColor", EPT_COLOR, u"Forced color")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGColor*>(out) = static_cast<CGERSimpleMaterial*>(self)->m_Color;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The tint is always stored on the material but copied into the description only when
            // one exists; a colour set before any texture is named lives only in m_Color.
            CGERSimpleMaterial* m = static_cast<CGERSimpleMaterial*>(self);
            m->m_Color = *static_cast<const CGColor*>(value);
            if (m->m_pDesc != nullptr) m->m_pDesc->m_vColor = m->m_Color;
            return true;
        }),
    ParamRow(u"m_pMaterial->m_blDrawFiltered", EPT_BOOL, u"Filter texture")
        .Get([](CEditParams* self, void* out) {
            const CGSimpleExpMaterial* d = static_cast<CGERSimpleMaterial*>(self)->m_pDesc;
            // Stored as an integer; any non-zero value reads as true, so a stored 3 reads true.
            if (d != nullptr) *static_cast<bool*>(out) = d->m_blDrawFiltered != 0;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CGSimpleExpMaterial* d = static_cast<CGERSimpleMaterial*>(self)->m_pDesc;
            // Unlike the texture rows, the filter row does not create a description and answers
            // false when there is none.
            if (d == nullptr) return false;
            // Written back as exactly 0 or 1.
            d->m_blDrawFiltered = *static_cast<const bool*>(value) ? 1 : 0;
            return true;
        }),
    ParamSectionEnd(u"__Material properties"),
};

// A null parent: the simple material's table holds only these rows.
constinit const CGParamTable CGERSimpleMaterial::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Particle and wave --------------------------------------------------------------------------

CGParticleExpMaterial* CGERParticleMaterial::EnsureDesc() {
    // A missing particle description is made by MakeDefaultDesc rather than a bare constructor,
    // and every setter of the particle table goes through EnsureDesc, so any first write there
    // creates the description.
    if (m_pDesc == nullptr) m_pDesc = TRefPtr<CGParticleExpMaterial>::Adopt(MakeDefaultDesc());
    return m_pDesc;
}

bool CGERParticleMaterial::SetTextureName(int32_t nWhich, const CGString& name) {
    // As with the simple material, 0 picks the diffuse name and any other value the mask, and
    // either drops m_pTexDiffuse.
    CGParticleExpMaterial* d = EnsureDesc();
    (nWhich == 0 ? d->m_strTexDiffuse : d->m_strTexDiffuseMask).Assign(name);
    m_pTexDiffuse = nullptr;
    OnCreateResources(GetPoolResourceKind(m_nPool));
    return true;
}

// An enumeration row of render-state value i: stored and read unchecked.
#define ZV_STATE_ENUM(name, caption, index, names, values)                                                   \
    ParamRow(name, EPT_ENUM, caption)                                                                        \
        .Enum(names, values)                                                                                 \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGParticleExpMaterial* d = static_cast<CGERParticleMaterial*>(self)->m_pDesc;              \
            if (d != nullptr) *static_cast<int32_t*>(out) = d->m_nStates[index];                             \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<CGERParticleMaterial*>(self)->EnsureDesc()->m_nStates[index] =                       \
                *static_cast<const int32_t*>(value);                                                         \
            return true;                                                                                     \
        })

// A boolean row of render-state value i: stored as 0 or 1, non-zero reads as true.
#define ZV_STATE_BOOL(name, caption, index)                                                                  \
    ParamRow(name, EPT_BOOL, caption)                                                                        \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGParticleExpMaterial* d = static_cast<CGERParticleMaterial*>(self)->m_pDesc;              \
            if (d != nullptr) *static_cast<bool*>(out) = d->m_nStates[index] != 0;                           \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<CGERParticleMaterial*>(self)->EnsureDesc()->m_nStates[index] =                       \
                *static_cast<const bool*>(value) ? 1 : 0;                                                    \
            return true;                                                                                     \
        })

// The state rows index m_nStates with the EGPS_ constants; an enumeration row stores whatever
// integer it receives, so setting Color Arg1 to 0 stores 0 at m_nStates[EGPS_ColorArg1], which the
// table shows as D3DTA_DIFFUSE.
constinit const CGParamRow CGERParticleMaterial::s_paramRows[] = {
    ParamSection(u"Material properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"Class ID").Get([](CEditParams* self, void* out) {
        // The wave kind leaves the value as it is.
        if (static_cast<CGERParticleMaterial*>(self)->GetKind() == EGEM_GERParticleMaterial)
            static_cast<CGString*>(out)->Assign(u"GERParticleMaterial");
    }),
    ParamRow(u"m_pTexDiffuse", EPT_FILE_NAME, u"Diffuse map")
        .Filter(kImageFilter)
        .Get([](CEditParams* self, void* out) {
            // Getters here never create the description; without one they leave out untouched.
            const CGParticleExpMaterial* d = static_cast<CGERParticleMaterial*>(self)->m_pDesc;
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->m_strTexDiffuse);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            return static_cast<CGERParticleMaterial*>(self)->SetTextureName(
                0, *static_cast<const CGString*>(value));
        }),
    ParamRow(u"m_pTexDiffuse_mask", EPT_FILE_NAME, u"Diffuse alpha")
        .Filter(kImageFilter)
        .Get([](CEditParams* self, void* out) {
            const CGParticleExpMaterial* d = static_cast<CGERParticleMaterial*>(self)->m_pDesc;
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->m_strTexDiffuseMask);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            return static_cast<CGERParticleMaterial*>(self)->SetTextureName(
                1, *static_cast<const CGString*>(value));
        }),
    ZV_STATE_ENUM(u"g_dwTexFilter", u"Tex Filter", EGPS_TexFilter, kFilterNames, kFilterValues),
    ZV_STATE_BOOL(u"g_dwZEnable", u"Z-Enable", EGPS_ZEnable),
    ZV_STATE_BOOL(u"g_dwZWriteEnable", u"Z-Write Enable", EGPS_ZWriteEnable),
    ZV_STATE_BOOL(u"g_dwAlphaBlendEnable", u"Alpha Blend Enable", EGPS_AlphaBlendEnable),
    ZV_STATE_ENUM(u"g_dwAlphaBlendSrc", u"Alpha Blend Src", EGPS_AlphaBlendSrc, kBlendNames, kBlendValues),
    ZV_STATE_ENUM(u"g_dwAlphaBlendDst", u"Alpha Blend Dst", EGPS_AlphaBlendDst, kBlendNames, kBlendValues),
    ZV_STATE_ENUM(u"g_dwColorOp", u"Color Op.", EGPS_ColorOp, kOpNames, kOpValues),
    ZV_STATE_ENUM(u"g_dwColorArg1", u"Color Arg1", EGPS_ColorArg1, kArgNames, kArgValues),
    ZV_STATE_ENUM(u"g_dwColorArg2", u"Color Arg2", EGPS_ColorArg2, kArgNames, kArgValues),
    ZV_STATE_ENUM(u"g_dwAlphaOp", u"Alpha Op.", EGPS_AlphaOp, kOpNames, kOpValues),
    ZV_STATE_ENUM(u"g_dwAlphaArg1", u"Alpha Arg1", EGPS_AlphaArg1, kArgNames, kArgValues),
    ZV_STATE_ENUM(u"g_dwAlphaArg2", u"Alpha Arg2", EGPS_AlphaArg2, kArgNames, kArgValues),
    ParamRow(u"m_vColor", EPT_COLOR, u"Forced color")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGColor*>(out) = static_cast<CGERParticleMaterial*>(self)->m_Color;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The particle colour setter creates the description when needed, so, unlike the
            // simple and mask materials, the tint always reaches m_vColor.
            CGERParticleMaterial* m = static_cast<CGERParticleMaterial*>(self);
            m->m_Color = *static_cast<const CGColor*>(value);
            m->EnsureDesc()->m_vColor = m->m_Color;
            return true;
        }),
    ParamSectionEnd(u"__Material properties"),
};

#undef ZV_STATE_ENUM
#undef ZV_STATE_BOOL

// A null parent; the wave table below chains to this one.
constinit const CGParamTable CGERParticleMaterial::s_paramTable = ParamTable(s_paramRows, nullptr);

// A float row of the wave description (without one a setter changes nothing).
#define ZV_WAVE_FLOAT(name, caption, field)                                                                  \
    ParamRow(name, EPT_FLOAT, caption)                                                                       \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGWaveExpMaterial* d = static_cast<CGERWaveMaterial*>(self)->GetWaveDesc();                \
            if (d != nullptr) *static_cast<float*>(out) = d->field;                                          \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            CGWaveExpMaterial* d = static_cast<CGERWaveMaterial*>(self)->GetWaveDesc();                      \
            if (d != nullptr) d->field = *static_cast<const float*>(value);                                  \
            return true;                                                                                     \
        })

// Same shape as the float row but copying a CGVec2; both wave macros answer true whether or not a
// description was there to take the value.
#define ZV_WAVE_VEC2(name, caption, field)                                                                   \
    ParamRow(name, EPT_VEC2, caption)                                                                        \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGWaveExpMaterial* d = static_cast<CGERWaveMaterial*>(self)->GetWaveDesc();                \
            if (d != nullptr) *static_cast<CGVec2*>(out) = d->field;                                         \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            CGWaveExpMaterial* d = static_cast<CGERWaveMaterial*>(self)->GetWaveDesc();                      \
            if (d != nullptr) d->field = *static_cast<const CGVec2*>(value);                                 \
            return true;                                                                                     \
        })

// Every wave row reaches the description only through GetWaveDesc, and none of them creates one.
constinit const CGParamRow CGERWaveMaterial::s_paramRows[] = {
    ParamSection(u"Wave Material properties"),
    ZV_WAVE_FLOAT(u"m_fCommonSpeed", u"Common Speed", m_fCommonSpeed),
    ZV_WAVE_VEC2(u"m_vWaveSize", u"Wave Size", m_vWaveSize),
    ZV_WAVE_VEC2(u"m_vWaveSpeed", u"Wave Speed", m_vWaveSpeed),
    ZV_WAVE_FLOAT(u"m_fAlphaBase", u"Alpha Base", m_fAlphaBase),
    ZV_WAVE_FLOAT(u"m_fSinAlphaFactor", u"SinAlpha Factor", m_fSinAlphaFactor),
    ZV_WAVE_FLOAT(u"m_fSinAlphaArg1", u"Sin Alpha Arg", m_fSinAlphaArg1),
    ZV_WAVE_FLOAT(u"m_fSinAlphaTimeSpeed", u"Sin Alpha Time Speed", m_fSinAlphaTimeSpeed),
    ParamSectionEnd(u"__Wave Material properties"),
};

#undef ZV_WAVE_FLOAT
#undef ZV_WAVE_VEC2

// Chains the particle table as parent, which is why the particle class-ID getter tests the kind
// and leaves a wave material's value alone.
constinit const CGParamTable CGERWaveMaterial::s_paramTable =
    ParamTable(s_paramRows, &CGERParticleMaterial::s_paramTable);

// ---- Mask ---------------------------------------------------------------------------------------

bool CGERMaskMaterial::SetTextureName(int32_t nWhich, const CGString& name) {
    // The description is created before the index is checked, so even a rejected index leaves a
    // new description behind.
    if (m_pDesc == nullptr) m_pDesc = TRefPtr<CGMaskExpMaterial>::Adopt(new CGMaskExpMaterial());
    // Slots follow the rows' which numbers: 0 top, 1 top alpha, 2 mask, 3 bottom, 4 bottom alpha.
    CGString* names[5] = {&m_pDesc->m_strTexTop, &m_pDesc->m_strTexTopMask, &m_pDesc->m_strTexMask,
                          &m_pDesc->m_strTexBtm, &m_pDesc->m_strTexBtmMask};
    // Indexes outside 0..4 answer false and change no name.
    if (nWhich < 0 || nWhich > 4) return false;
    names[nWhich]->Assign(name);
    // Each name drops only the texture it feeds: 0 and 1 share m_pTexTop, 2 feeds m_pTexMask, 3
    // and 4 share m_pTexBtm; so nWhich 4 writes the bottom alpha name and drops m_pTexBtm while
    // the other two textures stay.
    if (nWhich <= 1) m_pTexTop = nullptr;
    if (nWhich == 2) m_pTexMask = nullptr;
    if (nWhich >= 3) m_pTexBtm = nullptr;
    OnCreateResources(GetPoolResourceKind(m_nPool));
    return true;
}

// The which argument must match the field's slot in SetTextureName's names array, or a row would
// write one name while reading another.
#define ZV_MASK_NAME(name, caption, which, field)                                                            \
    ParamRow(name, EPT_FILE_NAME, caption)                                                                   \
        .Filter(kImageFilter)                                                                                \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGMaskExpMaterial* d = static_cast<CGERMaskMaterial*>(self)->m_pDesc;                      \
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->field);                                 \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            return static_cast<CGERMaskMaterial*>(self)->SetTextureName(                                     \
                which, *static_cast<const CGString*>(value));                                                \
        })

constinit const CGParamRow CGERMaskMaterial::s_paramRows[] = {
    ParamSection(u"Material properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"Class ID").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(u"EGEM_GERMaskMaterial");
    }),
    ZV_MASK_NAME(u"m_pTexTop", u"Tex Top", 0, m_strTexTop),
    ZV_MASK_NAME(u"m_pTexTop_mask", u"Tex Top alpha", 1, m_strTexTopMask),
    ZV_MASK_NAME(u"m_pTexMask", u"Tex Mask", 2, m_strTexMask),
    ZV_MASK_NAME(u"m_pTexBtm", u"Tex Bottom", 3, m_strTexBtm),
    ZV_MASK_NAME(u"m_pTexBtm_mask", u"Tex Bottom alpha", 4, m_strTexBtmMask),
    ParamRow(u"m_vColor", EPT_COLOR, u"Forced color")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGColor*>(out) = static_cast<CGERMaskMaterial*>(self)->m_Color;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // As in the simple material, the tint is always kept and reaches the description only
            // when one exists.
            CGERMaskMaterial* m = static_cast<CGERMaskMaterial*>(self);
            m->m_Color = *static_cast<const CGColor*>(value);
            if (m->m_pDesc != nullptr) m->m_pDesc->m_vColor = m->m_Color;
            return true;
        }),
    ParamSectionEnd(u"__Material properties"),
};

#undef ZV_MASK_NAME

// A null parent: the mask table holds only these rows.
constinit const CGParamTable CGERMaskMaterial::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Electric -----------------------------------------------------------------------------------

bool CGERElectricMaterial::SetNoiseName(const CGString& name) {
    // The electric material never creates its description here: without one the noise name is
    // refused and false is returned.
    if (m_pDesc == nullptr) return false;
    m_pDesc->m_strTexNoise.Assign(name);
    // Drops the noise texture so the create event that follows is raised with the new name in
    // place.
    m_pTexNoise = nullptr;
    OnCreateResources(GetPoolResourceKind(m_nPool));
    return true;
}

// Each float setter answers false and writes nothing when there is no description.
#define ZV_ELECTRIC_FLOAT(name, caption, field)                                                              \
    ParamRow(name, EPT_FLOAT, caption)                                                                       \
        .Get([](CEditParams* self, void* out) {                                                              \
            const CGElectricExpMaterial* d = static_cast<CGERElectricMaterial*>(self)->m_pDesc;              \
            if (d != nullptr) *static_cast<float*>(out) = d->field;                                          \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            CGElectricExpMaterial* d = static_cast<CGERElectricMaterial*>(self)->m_pDesc;                    \
            if (d == nullptr) return false;                                                                  \
            d->field = *static_cast<const float*>(value);                                                    \
            return true;                                                                                     \
        })

// Every setter in this table needs an existing description; none of them creates one.
constinit const CGParamRow CGERElectricMaterial::s_paramRows[] = {
    ParamSection(u"Material properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"Class ID").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(u"EGEM_GERElectricMaterial");
    }),
    ParamRow(u"m_vColor", EPT_COLOR, u"Color")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGColor*>(out) = static_cast<CGERElectricMaterial*>(self)->m_Color;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The check comes before m_Color is written, so a refused colour leaves the tint
            // unchanged as well, unlike the simple and mask materials, which keep the tint even
            // without a description.
            CGERElectricMaterial* m = static_cast<CGERElectricMaterial*>(self);
            if (m->m_pDesc == nullptr) return false;
            m->m_Color = *static_cast<const CGColor*>(value);
            m->m_pDesc->m_vColor = m->m_Color;
            return true;
        }),
    ZV_ELECTRIC_FLOAT(u"m_fGlowStrength", u"Glow Strength", m_fGlowStrength),
    ZV_ELECTRIC_FLOAT(u"m_fHeight", u"Height", m_fHeight),
    ZV_ELECTRIC_FLOAT(u"m_fGlowFallOff", u"Glow FallOff", m_fGlowFallOff),
    ZV_ELECTRIC_FLOAT(u"m_fSpeed", u"Speed", m_fSpeed),
    ZV_ELECTRIC_FLOAT(u"m_fSampleDist", u"SampleDist", m_fSampleDist),
    ZV_ELECTRIC_FLOAT(u"m_fAmbientGlow", u"Ambient Glow", m_fAmbientGlow),
    ZV_ELECTRIC_FLOAT(u"m_fAmbientGlowHeightScale", u"Ambient Glow Height Scale", m_fAmbientGlowHeightScale),
    ZV_ELECTRIC_FLOAT(u"m_fVertNoise", u"Vertical Noise", m_fVertNoise),
    ParamRow(u"m_pTexNoise", EPT_FILE_NAME, u"Noise texture")
        .Filter(kImageFilter)
        .Get([](CEditParams* self, void* out) {
            // Without a description out is left untouched.
            const CGElectricExpMaterial* d = static_cast<CGERElectricMaterial*>(self)->m_pDesc;
            if (d != nullptr) static_cast<CGString*>(out)->Assign(d->m_strTexNoise);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Answers whatever SetNoiseName answers: false without a description.
            return static_cast<CGERElectricMaterial*>(self)->SetNoiseName(
                *static_cast<const CGString*>(value));
        }),
    ParamSectionEnd(u"__Material properties"),
};

#undef ZV_ELECTRIC_FLOAT

// A null parent: the electric table holds only these rows.
constinit const CGParamTable CGERElectricMaterial::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Spot light ---------------------------------------------------------------------------------

constinit const CGParamRow CGERSpotLightMaterial::s_paramRows[] = {
    ParamSection(u"Material properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"Class ID").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(u"EGEM_GERSpotLightMaterial");
    }),
    ParamRow(u"m_vColorDark", EPT_COLOR, u"Plane-Color ")
        .Get([](CEditParams* self, void* out) {
            // The plane colour is read from the description, not from m_Color.
            const CGSpotLightExpMaterial* d = static_cast<CGERSpotLightMaterial*>(self)->m_pDesc;
            if (d != nullptr) *static_cast<CGColor*>(out) = d->m_vColorDark;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Setting the plane colour also makes it the material's tint; without a description
            // the whole write is refused and the tint stays as it was.
            CGERSpotLightMaterial* m = static_cast<CGERSpotLightMaterial*>(self);
            if (m->m_pDesc == nullptr) return false;
            m->m_pDesc->m_vColorDark = *static_cast<const CGColor*>(value);
            m->m_Color = m->m_pDesc->m_vColorDark;
            return true;
        }),
    ParamRow(u"m_vColorLight", EPT_COLOR, u"Light-Color")
        .Get([](CEditParams* self, void* out) {
            const CGSpotLightExpMaterial* d = static_cast<CGERSpotLightMaterial*>(self)->m_pDesc;
            if (d != nullptr) *static_cast<CGColor*>(out) = d->m_vColorLight;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The light colour lives only in the description and leaves m_Color alone.
            CGSpotLightExpMaterial* d = static_cast<CGERSpotLightMaterial*>(self)->m_pDesc;
            if (d == nullptr) return false;
            d->m_vColorLight = *static_cast<const CGColor*>(value);
            return true;
        }),
    ParamRow(u"m_fRadius", EPT_FLOAT, u"Radius")
        .Get([](CEditParams* self, void* out) {
            const CGSpotLightExpMaterial* d = static_cast<CGERSpotLightMaterial*>(self)->m_pDesc;
            if (d != nullptr) *static_cast<float*>(out) = d->m_fRadius;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The radius is refused, with false, when there is no description.
            CGSpotLightExpMaterial* d = static_cast<CGERSpotLightMaterial*>(self)->m_pDesc;
            if (d == nullptr) return false;
            d->m_fRadius = *static_cast<const float*>(value);
            return true;
        }),
    ParamSectionEnd(u"__Material properties"),
};

// A null parent: the spot-light table holds only these rows.
constinit const CGParamTable CGERSpotLightMaterial::s_paramTable = ParamTable(s_paramRows, nullptr);

} // namespace DI20
