// DI20::CGContainerMovieLayer (layer type 6): a group of layers with its own transform and alpha.
// Its children draw under its local matrix (scale, turn about z, then m_vPos + m_vStaticPos), take
// its chunk link (passed on down the tree whenever it changes, so layers read inside containers
// reach the movie's services) and its alpha (parent alpha x m_fAlpha).
//
// Record after the common one: int32 1, 3 f32 position, 3 f32 scale, f32 angle (radians), int32
// visible, f32 alpha, u32 child count, the children (type word first). Containers nested deeper
// than 32 fail the load.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/movie/leaf_movie_layer.h"

namespace DI20 {

class CGContainerMovieLayer : public CGLeafMovieLayer {
public:
    CGContainerMovieLayer() : CGContainerMovieLayer(MLT_CONTAINER) {}

    int32_t GetClassID() override { return 528; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    bool IsContainer() override { return true; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrChildren.GetCount()); }
    CGMovieLayer* GetChild(int32_t index) override;
    // Gives the child this container's chunk link and makes the container its parent.
    bool AddChild(CGMovieLayer* layer) override;
    // The child's chunk and parent links are dropped before it is released.
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGMovieLayer* layer) override;
    int32_t IndexOfChild(CGMovieLayer* layer) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    CGMovieLayer* PickChildAt(float x, float y, float& depth) override;

    void Clear() override;
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    // Passed on to every child.
    bool SetChunk(CGMovieChunk* chunk) override;
    // Passed on to every child.
    void RefreshTexts() override;
    DI20_MOVIE_LAYER_DRAW_OVERRIDES;
    void Update(float dt) override;
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    explicit CGContainerMovieLayer(int32_t layerType);
    ~CGContainerMovieLayer() override;

private:
    TRefArray<CGMovieLayer> m_arrChildren;
};

// DI20::CGParallaxMovieLayer (layer type 5): a container whose first child is the reference and
// whose further children scroll against it as the camera travels across the first one: at the
// first child's left edge all left edges meet; a child wider (or narrower) by d has moved d x t to
// the left when the camera has made the fraction t of its travel. It always draws its children
// with Render, also into a rectangle. A clone is a plain container.
// Record: the container's, then int32 1.
class CGParallaxMovieLayer : public CGContainerMovieLayer {
public:
    CGParallaxMovieLayer() : CGContainerMovieLayer(MLT_PARALLAX) {}

    int32_t GetClassID() override { return 526; }
    // Answers false in every case, as the draw of this kind always has.
    bool Render(CGERenderer* renderer) override;
    bool RenderInRect(CGERenderer* renderer, const CGRect&) override { return Render(renderer); }
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) override;

protected:
    ~CGParallaxMovieLayer() override = default;
};

// Registers layer types 5 and 6.
void RegisterContainerMovieLayerType();

} // namespace DI20
