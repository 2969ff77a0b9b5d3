// DI20::CVertexCT1: the renderer's vertex format 0 (position, ARGB colour, one texture coordinate;
// 24 bytes). Declared here because the property protocol's value record carries a face of three.
#pragma once

#include <cstdint>

namespace DI20 {

struct CVertexCT1 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t dwColor = 0; // ARGB
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(CVertexCT1) == 24, "vertex format 0 is 24 bytes");

} // namespace DI20
