// Inside the drawing layer: the built-in effect programs that stand in for the game's compiled
// effect files, with their parameters and pass states.
#pragma once

#include "platform/gfx/d3d9.h"

namespace plat {

enum class EffectParamType {
    Int,
    Float,
    Vector,
    Matrix,
    Texture
};

struct BuiltinParam {
    const char* name;
    EffectParamType type;
    int unit;         // texture unit for textures
    float initial[4]; // ints take initial[0]; matrices start as the identity
};

// How a pass sets the device's states.
enum class EffectPassKind {
    Text,      // SRCALPHA / INVSRCALPHA, depth test from g_dwZEnable
    Simple,    // SRCALPHA / INVSRCALPHA, depth states inherited
    Advanced,  // filter, depth and blending from the particle ints
    Mask,      // SRCALPHA / INVSRCALPHA
    Additive,  // SRCALPHA / ONE
    SpotLight, // SRCALPHA / INVSRCALPHA
};

struct BuiltinEffect {
    const char* stem;
    const char* technique;
    const char* vertex;
    const char* fragment;
    const BuiltinParam* params;
    int paramCount;
    EffectPassKind pass;
};

// Null when no built-in has this stem (compared ASCII case-insensitively).
const BuiltinEffect* FindBuiltinEffect(const char* stem);

// The particle ints: the value the program draws with (the field's default, with `*bad` set, when
// the value is not one the field lists).
DWORD SanitizeAdvancedInt(const char* name, DWORD value, bool* bad);

} // namespace plat
