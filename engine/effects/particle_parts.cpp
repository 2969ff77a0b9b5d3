/*
 * Writes and reads the emitter motion fields, and supplies the steps the textured particle kinds
 * share. These are random draws and interpolation, a particle's birth position, velocity,
 * acceleration, tile and spin, one Euler motion step, and the rotated six-vertex square. Drawing
 * goes in batches: lock room for the remaining squares, fill as many as fit from the caller's
 * callback, unlock, draw through every material pass, and repeat until the count is done. The look
 * helpers store the texture rectangle, optional tile counts and material, and convert the
 * rectangle to and from texels.
 */
#include "engine/effects/particle_parts.h"

#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/ps_born_region.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"

#include <climits>
#include <initializer_list>

namespace DI20 {

// This order must match ReadMotion field for field, because the record carries no names.
void CPSEmitterMotion::WriteMotion(CGRecordWriter& w) const {
    for (const CGVec3* v : {&m_vInitVelocity, &m_vInitVelocityDisp, &m_vInitAccel, &m_vInitAccelDisp})
        w.WriteVec3(*v);
    w.WriteRect(m_rcBornArea);
    w.WriteInt32(m_nClipRectEnable);
    w.WriteRect(m_rcClipRect);
    w.WriteVec3(m_vGlobalForce);
}

void CPSEmitterMotion::ReadMotion(CGRecordReader& r) {
    // Same field order as WriteMotion.
    for (CGVec3* v : {&m_vInitVelocity, &m_vInitVelocityDisp, &m_vInitAccel, &m_vInitAccelDisp})
        *v = r.ReadVec3();
    m_rcBornArea = r.ReadRect();
    m_nClipRectEnable = r.ReadInt32();
    m_rcClipRect = r.ReadRect();
    m_vGlobalForce = r.ReadVec3();
}

} // namespace DI20

namespace DI20::ps_parts {

namespace {
// Bytes of one particle square: two triangles of three vertices each.
constexpr uint32_t kQuadBytes = 6 * sizeof(CVertexCT1);
constexpr float kTwoPi = 6.2831855f;
// Keeps the tile divisions in DrawTile away from zero.
int32_t AtLeastOne(int32_t n) {
    return n < 1 ? 1 : n;
}
} // namespace

float Lerp(float min, float max, float u) {
    return min + (max - min) * u;
}
float Lerp(const CGFloatRange& range, float u) {
    return Lerp(range.fMin, range.fMax, u);
}
float Draw(const CGFloatRange& range) {
    return Lerp(range, RandomUnit());
}
// Maps a unit draw u to 2u − 1; for example, 0.25 gives −0.5.
float Symmetric() {
    return 2.0f * RandomUnit() - 1.0f;
}
CGColor Modulate(const CGColor& a, const CGColor& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Age 1.5 of a duration of 3 gives 0.5; a duration of 0 gives 1, so the life counts as over.
float LifeFraction(float age, float duration) {
    return duration > 0.0f ? age / duration : 1.0f;
}

namespace {
// The phase t lies in and its fraction f, the second phase when `second`.
float PhaseFraction(float t, float m, bool& second) {
    // A t equal to m stays in the first phase with f 1, which gives the middle value exactly.
    second = m < t;
    if (second) return m < 1.0f ? (t - m) / (1.0f - m) : 1.0f;
    return m > 0.0f ? t / m : 1.0f;
}
} // namespace

// With start 0, middle 10, end 4, m 0.25 and t 0.625, f is 0.5, so the result is 4 × 0.5 + 10 ×
// 0.5 = 7.
float ThreeKeys(float t, float m, float start, float middle, float end) {
    bool second = false;
    const float f = PhaseFraction(t, m, second);
    return second ? end * f + middle * (1.0f - f) : middle * f + start * (1.0f - f);
}

// The same blend as the float version, applied to each colour channel.
CGColor ThreeKeys(float t, float m, const CGColor& start, const CGColor& middle, const CGColor& end) {
    bool second = false;
    const float f = PhaseFraction(t, m, second);
    const CGColor& from = second ? middle : start;
    const CGColor& to = second ? end : middle;
    return {to.r * f + from.r * (1.0f - f), to.g * f + from.g * (1.0f - f), to.b * f + from.b * (1.0f - f),
            to.a * f + from.a * (1.0f - f)};
}

// Field order here matches ReadLifeHead.
void WriteLifeHead(CGRecordWriter& w, int32_t count, const CGFloatRange& life, float waitingMax,
                   int32_t cycles) {
    w.WriteInt32(count);
    w.WriteFloat(life.fMin);
    w.WriteFloat(life.fMax);
    w.WriteFloat(waitingMax);
    w.WriteInt32(cycles);
}

void ReadLifeHead(CGRecordReader& r, int32_t& count, CGFloatRange& life, float& waitingMax, int32_t& cycles) {
    count = r.ReadInt32();
    life.fMin = r.ReadFloat();
    life.fMax = r.ReadFloat();
    waitingMax = r.ReadFloat();
    cycles = r.ReadInt32();
}

void BornMotion(CParticleSystem& ps, const CPSEmitterMotion& s, CGVec3& pos, CGVec3& velocity,
                CGVec3& accel) {
    const CGVec3& at = ps.m_vPosition;
    if (CGPSBornRegion* region = ps.PeekBornRegion()) {
        CGVec3 point;
        region->GetRandomPoint(point);
        pos.Set(at.x + point.x, at.y + point.y, at.z + point.z);
    } else {
        // b spreads the position from left to right and a from top to bottom.
        const float a = RandomUnit();
        const float b = RandomUnit();
        pos.Set(Lerp(s.m_rcBornArea.left, s.m_rcBornArea.right, b) + at.x,
                Lerp(s.m_rcBornArea.top, s.m_rcBornArea.bottom, a) + at.y, at.z);
    }
    const float vz = Symmetric(), vy = Symmetric(), vx = Symmetric();
    velocity.Set(s.m_vInitVelocity.x + s.m_vInitVelocityDisp.x * vx,
                 s.m_vInitVelocity.y + s.m_vInitVelocityDisp.y * vy,
                 s.m_vInitVelocity.z + s.m_vInitVelocityDisp.z * vz);
    const float az = Symmetric(), ay = Symmetric(), ax = Symmetric();
    accel.Set(s.m_vInitAccel.x + s.m_vInitAccelDisp.x * ax, s.m_vInitAccel.y + s.m_vInitAccelDisp.y * ay,
              s.m_vInitAccel.z + s.m_vInitAccelDisp.z * az);
}

// index = trunc(u × count). With count 6, w 3, h 2 and u 0.7, the index is 4, which is column 1,
// row 1. That gives u from 1/3 to 2/3 of the rectangle and v from 1/2 to 1.
void DrawTile(int32_t count, int32_t w, int32_t h, const float rect[4], float& u0, float& u1, float& v0,
              float& v1) {
    const int32_t tilesW = AtLeastOne(w);
    const int32_t tilesH = AtLeastOne(h);
    int32_t index = TruncToInt32(static_cast<double>(RandomUnit()) * count);
    // Clamps a negative draw, such as one from a negative count, to the first tile.
    if (index < 0) index = 0;
    const int32_t column = index % tilesW;
    const int32_t row = index / tilesW;
    const float fw = static_cast<float>(tilesW), fh = static_cast<float>(tilesH);
    u0 = Lerp(rect[0], rect[1], static_cast<float>(column) / fw);
    u1 = Lerp(rect[0], rect[1], static_cast<float>(column + 1) / fw);
    v0 = Lerp(rect[2], rect[3], static_cast<float>(row) / fh);
    v1 = Lerp(rect[2], rect[3], static_cast<float>(row + 1) / fh);
}

// Speeds within 1e-5 of zero mean no spin. Otherwise the start angle spans a full turn, and the
// angular velocity lies in [0, speed) one way or (−speed, speed) both ways.
void BornSpin(float speed, bool oneDirection, float& angle, float& angleVelocity) {
    if (speed >= 0.00001f || speed <= -0.00001f) {
        angle = RandomUnit() * kTwoPi;
        angleVelocity = speed * (oneDirection ? RandomUnit() : Symmetric());
    } else {
        angle = 0.0f;
        angleVelocity = 0.0f;
    }
}

// Explicit Euler steps, each using the previous value. With dt 0.1, velocity 10, acceleration 16
// and force 100, position gains 1, velocity becomes 11.6 and acceleration 26.
void StepMotion(float dt, const CGVec3& force, float& angle, float angleVelocity, CGVec3& pos, CGVec3& v,
                CGVec3& a) {
    angle += angleVelocity * dt;
    pos.Set(pos.x + v.x * dt, pos.y + v.y * dt, pos.z + v.z * dt);
    v.Set(v.x + a.x * dt, v.y + a.y * dt, v.z + a.z * dt);
    a.Set(a.x + force.x * dt, a.y + force.y * dt, a.z + force.z * dt);
}

void BuildQuad(const CQuadSource& p, CVertexCT1* out) {
    // Size is truncated to a whole number. Corner offsets 0.5 ∓ s are rotated by the angle about
    // pos; size 4 gives −3.5 and 4.5.
    const float s = static_cast<float>(TruncToInt32(p.size));
    const float a = 0.5f - s, b = 0.5f + s;
    const float c = CosF(p.angle), sn = SinF(p.angle);
    auto corner = [&](float lx, float ly, float u, float v) {
        return CVertexCT1{p.pos.x + lx * c - ly * sn, p.pos.y + lx * sn + ly * c, p.pos.z, p.color, u, v};
    };
    // Two triangles, vertices 0–2 and 3–5, share the corners (a, a) and (b, b).
    out[0] = corner(a, b, p.u0, p.v1);
    out[1] = corner(a, a, p.u0, p.v0);
    out[2] = corner(b, b, p.u1, p.v1);
    out[3] = corner(a, a, p.u0, p.v0);
    out[4] = corner(b, a, p.u1, p.v0);
    out[5] = corner(b, b, p.u1, p.v1);
}

// The born region is drawn first, even when the renderer or material is missing. The system's
// colour is set on the material before any batch.
bool RenderQuads(CParticleSystem& ps, CGERMaterial* material, uint32_t count, const void* system,
                 QuadSourceFunc source, const char16_t* method) {
    CGERenderer* renderer = ps.PeekRenderer();
    if (CGPSBornRegion* region = ps.PeekBornRegion()) region->Render(renderer);
    if (!renderer || !material) return false;
    CGColor colour;
    ps.GetColor(colour);
    material->SetColor(colour);
    TRefPtr<CGERDynamicVB> buffer = TRefPtr<CGERDynamicVB>::Adopt(renderer->GetDynamicVB());
    if (!buffer) return false;
    renderer->SetVertexFmt(0); // the CVertexCT1 layout
    renderer->SetVertexBuffer(buffer.Get());
    uint32_t next = 0;
    while (next < count) {
        // Asks for room for every remaining square. If Lock fails, the loop ends and true returns
        // with the rest undrawn.
        auto* vertices = static_cast<CVertexCT1*>(buffer->Lock((count - next) * kQuadBytes));
        if (!vertices) break;
        // The buffer may grant less than asked. For example, 1000 squares with room for 400 are
        // drawn in batches of 400, 400 and 200 when all are alive.
        const uint32_t room = buffer->m_nLockedSize / kQuadBytes;
        if (room == 0) {
            buffer->Unlock();
            WriteLog(u"%s: the vertex buffer grants less than one quad", method);
            return false;
        }
        uint32_t quads = 0;
        for (; next < count && quads < room; ++next) {
            CQuadSource quad{};
            // Dead particles take no slot, so a batch never holds more squares than its room.
            if (!source(system, next, quad)) continue;
            BuildQuad(quad, vertices + 6 * quads);
            ++quads;
        }
        buffer->Unlock();
        // Every pass is begun and ended even when a batch holds no square.
        const uint32_t passes = material->Begin();
        for (uint32_t k = 0; k < passes; ++k) {
            material->BeginPass(k);
            if (quads) renderer->PeekDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * quads);
            material->EndPass();
        }
        material->End();
    }
    return true;
}

// Writes the version, then rect[0], rect[2], rect[1], rect[3] (left, top, right, bottom), the
// three tile counts only when given, a material flag and the material record.
bool SaveLook(CGFile& file, int32_t version, const float rect[4], const int32_t* tiles,
              CGERMaterial* material, const char16_t* method) {
    CGRecordWriter w(file, method);
    w.WriteInt32(version);
    for (float f : {rect[0], rect[2], rect[1], rect[3]})
        w.WriteFloat(f);
    if (tiles) {
        for (int i = 0; i < 3; ++i)
            w.WriteInt32(tiles[i]);
    }
    w.WriteBool32(material != nullptr);
    return w.Ok() && (!material || material->Save(&file));
}

// Reads in SaveLook's order. When neither `tilesAlways` nor a version above 1 applies, the tile
// counts keep their current values. Without the material flag, `material` is left untouched.
bool LoadLook(CGFile& file, bool tilesAlways, float rect[4], int32_t* tiles, TRefPtr<CGERMaterial>& material,
              CGERenderer* renderer, int32_t materialFlag, const char16_t* method) {
    CGRecordReader r(file, method);
    const int32_t version = r.ReadInt32();
    rect[0] = r.ReadFloat();
    rect[2] = r.ReadFloat();
    rect[1] = r.ReadFloat();
    rect[3] = r.ReadFloat();
    if (tiles && (tilesAlways || version > 1)) {
        for (int i = 0; i < 3; ++i)
            tiles[i] = r.ReadInt32();
    }
    if (r.ReadBool32()) {
        // A head that did not read whole must not be taken as a material flag followed by a
        // record.
        if (!r.Ok()) return false;
        TRefPtr<CGExpMaterial> desc = TRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(&file));
        if (!desc) {
            WriteLog(u"%s: the material does not read", method);
            return false;
        }
        // A non-zero materialFlag becomes true for the render-material creation.
        material = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), renderer, materialFlag != 0));
    }
    return r.Ok();
}

bool IsMaterialName(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pMaterial");
}

int32_t MaterialKindID(int32_t index) {
    // Indices 0 to 5 give IDs 1 to 6; any other index gives INT32_MAX.
    return (index >= 0 && index < 6) ? index + 1 : INT32_MAX;
}

// The slot takes whatever the render-material creation returns; the result reports only whether
// the description was made.
bool CreateMaterialOfKind(CGERenderer* renderer, int32_t classId, TRefPtr<CGERMaterial>& slot) {
    TRefPtr<CGExpMaterial> desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(classId));
    if (!desc) return false;
    slot = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), renderer, true));
    return true;
}

namespace {
// Falls back to 1024 when there is no material or a size is 0 or below.
void TextureSize(CGERMaterial* material, float& w, float& h) {
    const int32_t tw = material ? material->GetTextureWidth() : 0;
    const int32_t th = material ? material->GetTextureHeight() : 0;
    w = static_cast<float>(tw > 0 ? tw : 1024);
    h = static_cast<float>(th > 0 ? th : 1024);
}
} // namespace

// right and bottom hold width and height, not edges. A rectangle from 0.25 to 0.5 on a 1024
// texture gives left 256 and right 256.
void GetTexelRect(CGERMaterial* material, const float rect[4], CGIntRect& out) {
    float w = 0.0f, h = 0.0f;
    TextureSize(material, w, h);
    out.left = TruncToInt32(rect[0] * w);
    out.top = TruncToInt32(rect[2] * h);
    out.right = TruncToInt32(rect[1] * w) - out.left;
    out.bottom = TruncToInt32(rect[3] * h) - out.top;
}

// The inverse of GetTexelRect: left 256 with width 256 on 1024 gives 0.25 to 0.5.
void SetTexelRect(CGERMaterial* material, float rect[4], const CGIntRect& texels) {
    float w = 0.0f, h = 0.0f;
    TextureSize(material, w, h);
    rect[0] = static_cast<float>(texels.left) / w;
    rect[1] = static_cast<float>(texels.left + texels.right) / w;
    rect[2] = static_cast<float>(texels.top) / h;
    rect[3] = static_cast<float>(texels.top + texels.bottom) / h;
}

} // namespace DI20::ps_parts
