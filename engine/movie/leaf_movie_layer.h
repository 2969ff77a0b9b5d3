// DI20::CGLeafMovieLayer, what every drawn layer shares: position, scale, turn about z (radians in
// storage, degrees in the property protocol), visibility and alpha; the local matrix (scale, turn,
// then m_vPos + m_vStaticPos), the full transform (the node above's times the local one), the
// world position, the alpha rule and direct access to the five values for controllers.
// A layer with an alpha below kMinDrawnAlpha draws nothing.
#pragma once

#include "engine/core/record_io.h"
#include "engine/movie/movie_layer.h"

namespace DI20 {

constexpr float kMinDrawnAlpha = 0.002f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

class CGLeafMovieLayer : public CGMovieLayer {
public:
    CEditParams* QueryInterface(int32_t interfaceId) override;
    // The five values, for direct writes (the angle in radians).
    bool IsControllableParam(const char16_t* name) override { return GetParamPtr(name) != nullptr; }
    void* GetParamPtr(const char16_t* name) override;

    // The transform above, then the local matrix (a point goes through the local one first).
    void GetParentTransform(CGMatrix& out) override;
    void SetPos(float x, float y, float z) override { m_vPos = {x, y, z}; }
    void GetWorldPos(CGVec3& out) override;
    void SetAngleZ(float radians) override { m_fAngleZ = radians; }
    float GetAngleZ() override { return m_fAngleZ; }
    // The parent's alpha x m_fAlpha; m_fAlpha alone at the top.
    float GetAlpha() override { return LeafAlpha(1.0f); }

    void GetLocalMatrix(CGMatrix& out) const;
    // Pushes the world matrix and puts the local matrix in: in viewport space in place of the
    // parents' transforms, otherwise after them. The caller pops.
    void PushLocalWorld(CGERenderer* renderer);
    // Pushes the world and projection matrices for a draw into the target: in viewport space
    // placed there by the bounds (PlaceInViewport), otherwise the local matrix after the parents'.
    // The caller pops both.
    void PushLocalWorldInRect(CGERenderer* renderer, const CGRect& bounds, const CGRect& target);
    // The five values of another layer.
    void CopyLeafFrom(const CGLeafMovieLayer& other);
    // A clone's start: the base's copy, "_clone" after the ID, the five values.
    void CopyCloneInto(CGLeafMovieLayer& copy);
    // The five values as records store them: 3 f32 position, 3 f32 scale, f32 angle (radians),
    // int32 visible, f32 alpha.
    void WriteLeafValues(CGRecordWriter& w) const;
    void ReadLeafValues(CGRecordReader& r);

    CGVec3 m_vPos;
    CGVec3 m_vScale = {1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f; // radians
    int32_t m_nVisible = 1;
    float m_fAlpha = 1.0f;

protected:
    explicit CGLeafMovieLayer(int32_t layerType) : CGMovieLayer(layerType) {}
    ~CGLeafMovieLayer() override = default;

    // The parent's alpha x m_fAlpha x content inside a parent layer, m_fAlpha alone at the top.
    float LeafAlpha(float content);
};

// Viewport-space placement of a drawn leaf inside a target rectangle: the projection becomes the
// target's centred y-down box (near -1000, far 1000) and the world matrix the local one moved so
// that the centre c of the bounds under the local matrix lands on c x s, s the target's height over
// the movie's reference height: the content keeps its size in target units.
void PlaceInViewport(CGMovieLayer& layer, CGERenderer* renderer, const CGMatrix& local, CGRect bounds,
                     const CGRect& target);
// The projection of a target rectangle's centred y-down box (near -1000, far 1000).
void SetTargetProjection(CGERenderer* renderer, const CGRect& target);
// Pushes the world and projection matrices, then places local: in viewport space the target's
// projection with local as the world matrix, else local multiplied onto the world matrix. The
// caller pops the projection, then the world matrix.
void PushLayerPlacement(CGERenderer* renderer, const CGMatrix& local, bool viewportSpace,
                        const CGRect& target);

// The property rows of the five values, for the kinds' own sections.
namespace leaf_rows {
constexpr CGParamRow kPos = ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGLeafMovieLayer::m_vPos>();
constexpr CGParamRow kScale = ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGLeafMovieLayer::m_vScale>();
constexpr CGParamRow kAngleZ =
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"Rotation Angle Z")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGLeafMovieLayer*>(self)->m_fAngleZ * kDegreesPerRadian;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGLeafMovieLayer*>(self)->m_fAngleZ =
                *static_cast<const float*>(value) * kRadiansPerDegree;
            return true;
        });
constexpr CGParamRow kVisible =
    ParamRow(u"m_nVisible", EPT_INT, u"Visible").Member<&CGLeafMovieLayer::m_nVisible>();
constexpr CGParamRow kAlpha =
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGLeafMovieLayer::m_fAlpha>();
} // namespace leaf_rows

} // namespace DI20
