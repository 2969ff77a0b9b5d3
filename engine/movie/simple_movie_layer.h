// DI20::CGSimpleMovieLayer (layer type 0): one piece of geometry under the leaf transform, drawn
// with the layer's alpha times a fixed alpha that controllers do not drive.
//
// Record after the common one: int32 2, the five leaf values (3 f32 position, 3 f32 scale, f32
// angle in radians, int32 visible, f32 alpha), f32 static alpha (from version 2; older records
// keep the value the layer had), u32 geometry present, the geometry record when non-zero. A
// geometry record the renderer cannot read fails the layer's load.
#pragma once

#include "engine/movie/leaf_movie_layer.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGSimpleMovieLayer : public CGLeafMovieLayer {
public:
    CGSimpleMovieLayer();

    int32_t GetClassID() override { return 520; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void Clear() override;
    // Clone: shares the geometry.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    // Inside a parent layer the parent's alpha x m_fAlpha x m_fStaticAlpha, else m_fStaticAlpha x
    // m_fAlpha.
    float GetAlpha() override;
    void SetContentAlpha(float alpha) override;
    void SetContentColor(uint32_t argb) override;
    // Render: false when hidden (m_nVisible 0), without geometry or nearly transparent.
    // RenderInRect: in viewport space the layer keeps its size in target units while its centre
    // c moves to c x s, s the target's height over the movie's reference height.
    // HitTest: under the layer's full transform.
    // GetBoundingRect: the geometry's own rectangle, without the layer's transform.
    DI20_MOVIE_LAYER_DRAW_OVERRIDES;
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    // Releases the held geometry and holds this one (null allowed).
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }

    float m_fStaticAlpha = 1.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSimpleMovieLayer() override;

private:
    // The draw both paths share once the matrices are set.
    bool DrawGeometry(CGERenderer* renderer, float alpha);
    bool CanDraw(CGERenderer* renderer, float& alpha);

    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
};

// Registers layer type 0.
void RegisterSimpleMovieLayerType();

} // namespace DI20
