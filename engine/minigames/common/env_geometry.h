// DI20::CGEnvGeometry: a render geometry with a position and nothing else, kept by the cell-matrix
// games in arrays, as scenery drawn at the element's own position or as a set of pictures picked
// by index. The element does not save itself: its owner writes the array as an int32 count and per
// element a presence word, the geometry record and the position. An element without a geometry
// is written as a zero word alone and comes back without a geometry at (0, 0, 0), in its place.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/minigames/common/minigame_element.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGRecordReader;
class CGRecordWriter;

class CGEnvGeometry : public TMiniGameElement<CGEnvGeometry> {
public:
    static constexpr int32_t kKindID = 0;
    CGEnvGeometry() = default;

    // Holds the geometry (null releases the one held).
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
    CGVec3 m_vPos;

protected:
    ~CGEnvGeometry() override;
};

using EnvGeometryArray = TRefArray<CGEnvGeometry>;

// The count and every element's record.
void WriteEnvGeometries(CGRecordWriter& w, EnvGeometryArray& elements, const char16_t* step);
// Empties the array, then reads the count and the records: an element without a geometry, or
// whose geometry cannot be built, keeps its place without one. A geometry record that does not
// read (a class word other than 1, a cut) fails r with the step.
void ReadEnvGeometries(CGRecordReader& r, EnvGeometryArray& elements, CGERenderer* renderer, bool build,
                       const char16_t* step);
// Draws each element with a geometry at its position, with the alpha, in the current frame.
void RenderEnvGeometries(CGERenderer* renderer, EnvGeometryArray& elements, float alpha);
// Draws one geometry at a point of the current frame with the alpha (a negative alpha keeps the
// geometry's own); nothing for null.
void RenderGeometryAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at, float alpha);
// The renderer's device events and the precache passed to every element's geometry.
void RecreateEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer, int32_t kind);
void FreeEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer, int32_t kind);
void BuildEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer);

} // namespace DI20
