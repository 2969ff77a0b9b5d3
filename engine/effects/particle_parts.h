// Pieces the textured particle kinds share: the random draws, the birth of a particle's motion and
// tile, one motion step, the three-key interpolation, the particle square and the batched drawing,
// the look part of the records and the emitter's property rows.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/vertex_ct1.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

class CGERMaterial;
class CGFile;
class CGRecordReader;
class CGRecordWriter;

// The motion, birth area and clip fields every emitter holds.
struct CPSEmitterMotion {
    CGVec3 m_vInitVelocity{0.0f, 0.0f, 0.0f};
    CGVec3 m_vInitVelocityDisp{80.0f, 80.0f, 0.0f};
    CGVec3 m_vInitAccel{16.0f, 16.0f, 0.0f};
    CGVec3 m_vInitAccelDisp{8.0f, 8.0f, 0.0f};
    CGRect m_rcBornArea{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    int32_t m_nClipRectEnable = 0;
    CGRect m_rcClipRect{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    CGVec3 m_vGlobalForce{0.0f, 100.0f, 0.0f};

    // The fields in the order every emitter block stores them: velocity, acceleration and their
    // spreads, born area, clip flag and rectangle, global force.
    void WriteMotion(CGRecordWriter& w) const;
    void ReadMotion(CGRecordReader& r);
};

namespace ps_parts {

float Lerp(float min, float max, float u);
float Lerp(const CGFloatRange& range, float u);
// A draw in the range.
float Draw(const CGFloatRange& range);
// A draw in [-1, 1).
float Symmetric();
CGColor Modulate(const CGColor& a, const CGColor& b);
// A time fraction of a duration; a duration of 0 or less counts as over.
float LifeFraction(float age, float duration);
// start → middle until the middle point m, then middle → end; a phase of zero length gives its
// end value.
float ThreeKeys(float t, float m, float start, float middle, float end);
CGColor ThreeKeys(float t, float m, const CGColor& start, const CGColor& middle, const CGColor& end);

// The head of the general and three-key emitter blocks after their version: particle count, life
// range, the waiting range's upper end (its lower end follows the motion part) and life cycles.
void WriteLifeHead(CGRecordWriter& w, int32_t count, const CGFloatRange& life, float waitingMax,
                   int32_t cycles);
void ReadLifeHead(CGRecordReader& r, int32_t& count, CGFloatRange& life, float& waitingMax, int32_t& cycles);

// Position (the system's region or two draws over the born area), then velocity and acceleration,
// three draws each, z first.
void BornMotion(CParticleSystem& ps, const CPSEmitterMotion& setup, CGVec3& pos, CGVec3& velocity,
                CGVec3& accel);
// One tile of the texture rectangle (left u, right u, top v, bottom v); counts below 1 count as 1.
void DrawTile(int32_t count, int32_t w, int32_t h, const float rect[4], float& u0, float& u1, float& v0,
              float& v1);
// Angle and angular velocity: nothing drawn for a speed near 0.
void BornSpin(float speed, bool oneDirection, float& angle, float& angleVelocity);
// Angle, position, velocity and acceleration over dt.
void StepMotion(float dt, const CGVec3& force, float& angle, float angleVelocity, CGVec3& pos,
                CGVec3& velocity, CGVec3& accel);

struct CQuadSource {
    CGVec3 pos;
    float angle;
    float size;
    uint32_t color;
    float u0, u1, v0, v1;
};
void BuildQuad(const CQuadSource& p, CVertexCT1* out);

// Draws the alive particles in batches as large as the dynamic buffer grants; `source(i, quad)`
// answers whether particle i is alive and fills its source.
using QuadSourceFunc = bool (*)(const void* system, uint32_t index, CQuadSource& out);
bool RenderQuads(CParticleSystem& ps, CGERMaterial* material, uint32_t count, const void* system,
                 QuadSourceFunc source, const char16_t* method);

// The look part of the records: version, texture rectangle (stored left, top, right, bottom), the
// tile counts when given (read when `tilesAlways` or the version is above 1) and the material.
bool SaveLook(CGFile& file, int32_t version, const float rect[4], const int32_t* tiles,
              CGERMaterial* material, const char16_t* method);
bool LoadLook(CGFile& file, bool tilesAlways, float rect[4], int32_t* tiles, TRefPtr<CGERMaterial>& material,
              CGERenderer* renderer, int32_t materialFlag, const char16_t* method);

// The material property: its object kinds and their creation.
bool IsMaterialName(const char16_t* name);
int32_t MaterialKindID(int32_t index);
bool CreateMaterialOfKind(CGERenderer* renderer, int32_t classId, TRefPtr<CGERMaterial>& slot);
// The texture rectangle in texels of the material's texture (1024 without one or a size).
void GetTexelRect(CGERMaterial* material, const float rect[4], CGIntRect& out);
void SetTexelRect(CGERMaterial* material, float rect[4], const CGIntRect& texels);

} // namespace ps_parts

// A property row on a member of the system's emitter (`Emitter()`).
#define PS_EMITTER_ROW(Class, member, type, caption)                                                         \
    ParamRow(u## #member, type, caption)                                                                     \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<std::remove_reference_t<decltype(static_cast<Class*>(self)->Emitter().member)>*>(   \
                out) = static_cast<Class*>(self)->Emitter().member;                                          \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            auto& field = static_cast<Class*>(self)->Emitter().member;                                       \
            field = *static_cast<const std::remove_reference_t<decltype(field)>*>(value);                    \
            return true;                                                                                     \
        })

#define PS_EMITTER_BOOL_ROW(Class, member, caption)                                                          \
    ParamRow(u## #member, EPT_BOOL, caption)                                                                 \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<bool*>(out) = static_cast<Class*>(self)->Emitter().member != 0;                     \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<Class*>(self)->Emitter().member = *static_cast<const bool*>(value) ? 1 : 0;          \
            return true;                                                                                     \
        })

// The rows of the motion, birth and clip fields every kind's emitter holds.
#define PS_MOTION_ROWS(Class)                                                                                \
    PS_EMITTER_ROW(Class, m_vInitVelocity, EPT_VEC3, u"Init Velocity"),                                      \
        PS_EMITTER_ROW(Class, m_vInitVelocityDisp, EPT_VEC3, u"Init Velocity Dispersion"),                   \
        PS_EMITTER_ROW(Class, m_vInitAccel, EPT_VEC3, u"InitAccel"),                                         \
        PS_EMITTER_ROW(Class, m_vInitAccelDisp, EPT_VEC3, u"InitAccel Dispersion"),                          \
        PS_EMITTER_ROW(Class, m_rcBornArea, EPT_RECT, u"Born rect"),                                         \
        PS_EMITTER_BOOL_ROW(Class, m_nClipRectEnable, u"ClipRect Enable"),                                   \
        PS_EMITTER_ROW(Class, m_rcClipRect, EPT_RECT, u"ClipRect"),                                          \
        PS_EMITTER_ROW(Class, m_vGlobalForce, EPT_VEC3, u"GlobalForce")

} // namespace DI20
