/*
 * Implements the shared part of textured particle kinds: a held material, the texture rectangle
 * and its tile counts. Editor queries about the material's object kinds are answered here when the
 * name is a material name, and passed to CParticleSystem otherwise. Resource creation and release
 * are forwarded to the material when one is held. Records hold a look part written by ps_parts
 * (rectangle, tile counts only when the system uses tiles, material), followed by the emitter
 * block that each kind supplies through SaveEmitter and LoadEmitter.
 */
#include "engine/effects/textured_particle_system.h"

#include "engine/core/record_io.h"
#include "engine/effects/particle_parts.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"

namespace DI20 {

using namespace ps_parts;

CTexturedParticleSystem::CTexturedParticleSystem(int32_t type, CGERenderer* renderer, int32_t lookVersion,
                                                 bool tiles)
    : CParticleSystem(type, renderer), m_nLookVersion(lookVersion), m_blTiles(tiles) {}

CTexturedParticleSystem::~CTexturedParticleSystem() = default;

void CTexturedParticleSystem::Clear() {
    m_pMaterial = nullptr;
    CParticleSystem::Clear();
}

// Row getter: self must be a CTexturedParticleSystem and out a CGIntRect. GetTexelRect turns the
// float rectangle into texel coordinates through the material.
void CTexturedParticleSystem::GetTexelsRow(CEditParams* self, void* out) {
    auto* ps = static_cast<CTexturedParticleSystem*>(self);
    GetTexelRect(ps->m_pMaterial, ps->m_fImgTURect, *static_cast<CGIntRect*>(out));
}

// Inverse of GetTexelsRow: writes the texel rectangle back into m_fImgTURect. The row always
// reports success.
bool CTexturedParticleSystem::SetTexelsRow(CEditParams* self, const void* value) {
    auto* ps = static_cast<CTexturedParticleSystem*>(self);
    SetTexelRect(ps->m_pMaterial, ps->m_fImgTURect, *static_cast<const CGIntRect*>(value));
    return true;
}

void CTexturedParticleSystem::GetMaterialRow(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<CTexturedParticleSystem*>(self)->m_pMaterial;
}

// Calls the virtual Reset, so each kind rebuilds its own particles. This always succeeds.
bool CTexturedParticleSystem::ResetRow(CEditParams* self, const void*) {
    static_cast<CTexturedParticleSystem*>(self)->Reset();
    return true;
}

// The reset command and the region-delete command report a true bool, so the editor sees both as
// present. Every other name is answered by the base.
bool CTexturedParticleSystem::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!ParamNamesEqual(name, u"btnResetSystem") && !ParamNamesEqual(name, u"cmd_BornRegion_delete"))
        return CParticleSystem::GetParam(name, value);
    value.m_nType = EPT_BOOL;
    value.m_blValue = true;
    return true;
}

// A material name offers 6 material kinds. MaterialKindID numbers them and GetExpMaterialKindName
// names them.
int32_t CTexturedParticleSystem::GetObjectKindCount(const char16_t* name) {
    return IsMaterialName(name) ? 6 : CParticleSystem::GetObjectKindCount(name);
}

int32_t CTexturedParticleSystem::GetObjectKindID(const char16_t* name, int32_t index) {
    return IsMaterialName(name) ? MaterialKindID(index) : CParticleSystem::GetObjectKindID(name, index);
}

const char16_t* CTexturedParticleSystem::GetObjectKindName(const char16_t* name, int32_t index) {
    return IsMaterialName(name) ? GetExpMaterialKindName(index)
                                : CParticleSystem::GetObjectKindName(name, index);
}

// For a material name, the held material is replaced by a new one of classId, built with this
// system's renderer.
bool CTexturedParticleSystem::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsMaterialName(name)) return CParticleSystem::CreateObjectOfKind(name, classId);
    return CreateMaterialOfKind(m_pRenderer, classId, m_pMaterial);
}

// Without a material, these resource calls do nothing.
void CTexturedParticleSystem::CreateResources() {
    if (m_pMaterial) m_pMaterial->Recreate();
}

void CTexturedParticleSystem::OnRecreateResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnCreateResources(kind);
}

void CTexturedParticleSystem::OnFreeResources(int32_t kind) {
    if (m_pMaterial) m_pMaterial->OnReleaseResources(kind);
}

void CTexturedParticleSystem::SetMaterial(CGERMaterial* material) {
    m_pMaterial.Reset(material);
}

void CTexturedParticleSystem::SetTiles(int32_t count, int32_t w, int32_t h) {
    m_nTilesCount = count;
    m_nTilesW = w;
    m_nTilesH = h;
}

void CTexturedParticleSystem::SetTextureRect(float left, float right, float top, float bottom) {
    m_fImgTURect[0] = left;
    m_fImgTURect[1] = right;
    m_fImgTURect[2] = top;
    m_fImgTURect[3] = bottom;
}

// The material is cloned only when this system holds one; otherwise the copy keeps whatever
// material it already has. Adopt takes over the clone's reference.
void CTexturedParticleSystem::CopyLookTo(CTexturedParticleSystem& copy) const {
    copy.CopyFrom(this);
    for (int i = 0; i < 4; ++i)
        copy.m_fImgTURect[i] = m_fImgTURect[i];
    copy.SetTiles(m_nTilesCount, m_nTilesW, m_nTilesH);
    if (m_pMaterial) copy.m_pMaterial = TRefPtr<CGERMaterial>::Adopt(m_pMaterial->Clone());
}

// With tiles, ps_parts::DrawTile picks a tile of the rectangle from the tile counts. Without
// tiles, every particle gets the whole rectangle.
void CTexturedParticleSystem::DrawTile(float& u0, float& u1, float& v0, float& v1) const {
    if (m_blTiles) {
        ps_parts::DrawTile(m_nTilesCount, m_nTilesW, m_nTilesH, m_fImgTURect, u0, u1, v0, v1);
        return;
    }
    u0 = m_fImgTURect[0];
    u1 = m_fImgTURect[1];
    v0 = m_fImgTURect[2];
    v1 = m_fImgTURect[3];
}

// The tile counts go into the record only when the system uses tiles; otherwise null is passed.
// The emitter block follows the look and is not written once the look fails.
bool CTexturedParticleSystem::SaveLook(CGFile& file, int32_t version) {
    const int32_t tiles[3] = {m_nTilesCount, m_nTilesW, m_nTilesH};
    return ps_parts::SaveLook(file, version, m_fImgTURect, m_blTiles ? tiles : nullptr, m_pMaterial,
                              u"CParticleSystem::SaveKind") &&
           SaveEmitter(file);
}

bool CTexturedParticleSystem::LoadLook(CGFile& file, bool tilesAlways, int32_t materialFlag) {
    // Pre-filled with the current counts, so SetTiles below keeps them when no tile part is read.
    int32_t tiles[3] = {m_nTilesCount, m_nTilesW, m_nTilesH};
    if (!ps_parts::LoadLook(file, tilesAlways, m_fImgTURect, m_blTiles ? tiles : nullptr, m_pMaterial,
                            m_pRenderer, materialFlag, u"CParticleSystem::LoadKind"))
        return false;
    SetTiles(tiles[0], tiles[1], tiles[2]);
    return LoadEmitter(file);
}

bool CTexturedParticleSystem::SaveKind(CGFile& file) {
    return SaveLook(file, m_nLookVersion);
}

bool CTexturedParticleSystem::LoadKind(CGFile& file, int32_t materialFlag) {
    return LoadLook(file, false, materialFlag);
}

// In split records, the main file gets a record holding only 1, and the second file gets the look
// at version 1 plus the emitter block. A null file is skipped and counts as success.
bool CTexturedParticleSystem::SaveKindSplit(CGFile* main, CGFile* second) {
    if (main) {
        CGRecordWriter w(*main, u"CParticleSystem::SaveKindSplit");
        w.WriteInt32(1);
        if (!w.Ok()) return false;
    }
    return !second || SaveLook(*second, 1);
}

// Mirrors SaveKindSplit: the main record's value is read but not used, and the second file's look
// is read with tilesAlways set.
bool CTexturedParticleSystem::LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) {
    if (main) {
        CGRecordReader r(*main, u"CParticleSystem::LoadKindSplit");
        r.ReadInt32(); // version
        if (!r.Ok()) return false;
    }
    return !second || LoadLook(*second, true, materialFlag);
}

} // namespace DI20
