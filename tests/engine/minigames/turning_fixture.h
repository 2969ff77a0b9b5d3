// What the suites of the turning puzzles share: square geometries built as the readers build them
// and the geometry record a level writer stores for one.
#pragma once

#include "engine/core/mem_file.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/fixtures/render/geometry_builder.h"

#include <cstdint>
#include <vector>

namespace turningtest {

// A square of half-width half about the geometry's origin, at depth z, placed by a translation;
// with a material it streams its quad whenever it is drawn (DrawCalls().nQuads).
inline DI20::CGExpSimpleGeometryR* Square(DI20::CGERenderer* renderer, float half, const char16_t* name,
                                          float x = 0.0f, float y = 0.0f, float z = 0.0f,
                                          bool material = false) {
    renderfix::QuadGeometrySpec spec;
    spec.simpleMaterial = material;
    spec.rect = DI20::CGRect{-half, -half, half, half, z};
    spec.name = name;
    spec.matrix.SetTranslation(x, y, 0.0f);
    return renderfix::MakeQuadGeometry(renderer, spec);
}

// The geometry record of the geometry, as the games' writers store it after a presence word.
inline std::vector<uint8_t> GeometryRecord(DI20::CGExpSimpleGeometryR* geometry) {
    DI20::CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    if (!geometry->SaveAsData(&f)) return {};
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

} // namespace turningtest
