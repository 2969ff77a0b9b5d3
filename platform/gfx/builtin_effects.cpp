// The seven built-in effect programs. Each program's formula is written beside it; positions are
// row vectors multiplied by g_mtrxWVP, colours are 0..1, a texture parameter left null reads
// (0, 0, 0, 1) (zvHasTexture tells the program which units hold one).
#include "platform/gfx/builtin_effects.h"

#include "platform/files/ascii_fold.h"

#include <cstring>

namespace plat {
namespace {

// The shared vertex stage: vertex colour and texture coordinates through, the position by the
// matrix; vNdc is the position after the divide (the spot light places its fragments by it).
const char kCommonVertex[] = R"(
uniform mat4 g_mtrxWVP;
out vec4 vColor;
out vec2 vTex;
out vec2 vNdc;
void main() {
    vColor = zvColor;
    vTex = zvTexCoord0;
    vec4 p = g_mtrxWVP * vec4(zvPosition, 1.0);
    vNdc = p.xy / p.w;
    ZarvoEmit(p);
}
)";

#define ZV_FRAGMENT_HEAD                                                                                     \
    "uniform int zvHasTexture0;\n"                                                                           \
    "uniform int zvHasTexture1;\n"                                                                           \
    "uniform int zvHasTexture2;\n"                                                                           \
    "in vec4 vColor;\n"                                                                                      \
    "in vec2 vTex;\n"                                                                                        \
    "in vec2 vNdc;\n"                                                                                        \
    "out vec4 zvResult;\n"                                                                                   \
    "vec4 Tex0(vec2 uv) { return zvHasTexture0 != 0 ? texture(zvTexture0, uv) : vec4(0, 0, 0, 1); }\n"       \
    "vec4 Tex1(vec2 uv) { return zvHasTexture1 != 0 ? texture(zvTexture1, uv) : vec4(0, 0, 0, 1); }\n"       \
    "vec4 Tex2(vec2 uv) { return zvHasTexture2 != 0 ? texture(zvTexture2, uv) : vec4(0, 0, 0, 1); }\n"

// Text: rgb = tex x vcol (doubled and clamped for MODULATE2X, 5); a = tex.a x vcol.a.
const char kTextFragment[] = ZV_FRAGMENT_HEAD R"(
uniform int g_dwColorOp;
void main() {
    vec4 t = Tex0(vTex);
    vec3 rgb = t.rgb * vColor.rgb;
    if (g_dwColorOp == 5) rgb = min(rgb * 2.0, vec3(1.0));
    zvResult = vec4(rgb, t.a * vColor.a);
}
)";

// Simple: tex x vcol x forced.
const char kSimpleFragment[] = ZV_FRAGMENT_HEAD R"(
uniform vec4 g_vForcedRGBA;
void main() {
    zvResult = clamp(Tex0(vTex) * vColor * g_vForcedRGBA, 0.0, 1.0);
}
)";

// Particle: the device's stage-0 combiner with the given ops and arguments (DIFFUSE and CURRENT
// are vcol x forced, TEXTURE the texel; results clamp to 0..1; DISABLE keeps the diffuse colour).
const char kAdvancedFragment[] = ZV_FRAGMENT_HEAD R"(
uniform vec4 g_vForcedRGBA;
uniform int g_dwColorOp;
uniform int g_dwColorArg1;
uniform int g_dwColorArg2;
uniform int g_dwAlphaOp;
uniform int g_dwAlphaArg1;
uniform int g_dwAlphaArg2;
vec4 Arg(int a, vec4 diffuse, vec4 tex) {
    return a == 2 ? tex : diffuse;
}
vec4 Combine(int op, vec4 a, vec4 b) {
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return a * b * 2.0;
    if (op == 6) return a * b * 4.0;
    if (op == 7) return a + b;
    if (op == 8) return a + b - 0.5;
    if (op == 9) return (a + b - 0.5) * 2.0;
    if (op == 10) return a - b;
    if (op == 11) return a + b - a * b;
    return a;
}
void main() {
    vec4 diffuse = clamp(vColor * g_vForcedRGBA, 0.0, 1.0);
    vec4 tex = Tex0(vTex);
    vec4 result = diffuse;
    if (g_dwColorOp != 1) {
        result.rgb = clamp(Combine(g_dwColorOp, Arg(g_dwColorArg1, diffuse, tex),
                                   Arg(g_dwColorArg2, diffuse, tex)).rgb, 0.0, 1.0);
        if (g_dwAlphaOp != 1) {
            result.a = clamp(Combine(g_dwAlphaOp, Arg(g_dwAlphaArg1, diffuse, tex),
                                     Arg(g_dwAlphaArg2, diffuse, tex)).a, 0.0, 1.0);
        }
    }
    zvResult = result;
}
)";

// Wave: before the matrix x += sx sin(vx t + 0.05 y), y += sy sin(vy t + 0.05 x) (both from the
// stored position); the vertex alpha x clamp(base + f sin(arg v + ts t), 0, 1); then as particle.
const char kWaveVertex[] = R"(
uniform mat4 g_mtrxWVP;
uniform float g_fTime;
uniform vec4 g_vWaveSizeSpeed;
uniform vec4 g_vAlphaWave;
out vec4 vColor;
out vec2 vTex;
out vec2 vNdc;
void main() {
    vec3 q = zvPosition;
    q.x += g_vWaveSizeSpeed.x * sin(g_vWaveSizeSpeed.z * g_fTime + 0.05 * zvPosition.y);
    q.y += g_vWaveSizeSpeed.y * sin(g_vWaveSizeSpeed.w * g_fTime + 0.05 * zvPosition.x);
    vec4 c = zvColor;
    c.a *= clamp(g_vAlphaWave.x + g_vAlphaWave.y * sin(g_vAlphaWave.z * zvTexCoord0.y + g_vAlphaWave.w * g_fTime),
                 0.0, 1.0);
    vColor = c;
    vTex = zvTexCoord0;
    vec4 p = g_mtrxWVP * vec4(q, 1.0);
    vNdc = p.xy / p.w;
    ZarvoEmit(p);
}
)";

// Mask: m = mask alpha; w = top.a (1 - m); rgb = top w + btm (1 - w), a = w + btm.a (1 - w);
// then x vcol x forced. Mask 0 shows the top, 255 the bottom.
const char kMaskFragment[] = ZV_FRAGMENT_HEAD R"(
uniform vec4 g_vForcedRGBA;
void main() {
    vec4 top = Tex0(vTex);
    float m = Tex1(vTex).a;
    vec4 btm = Tex2(vTex);
    float w = top.a * (1.0 - m);
    vec4 r = vec4(top.rgb * w + btm.rgb * (1.0 - w), w + btm.a * (1.0 - w));
    zvResult = clamp(r * vColor * g_vForcedRGBA, 0.0, 1.0);
}
)";

// Electric: x, y = uv mapped to -1..1; n(s) = red of the noise at (s, fSpeed time - fVertNoise |y|);
// mid(s) = fHeight (2 n(s) - 1)(1 - s^2) at s = x - d, x, x + d (d = fSampleDist);
// glow = 1 - pow((e0 + 2 e1 + e2) / 4, fGlowFallOff) with e = |y - mid|;
// v = fGlowStrength glow^2 + fAmbientGlow (1 - x^2)(1 - |fAmbientGlowHeightScale y|);
// rgb = v x forced.rgb (clamped), a = forced.a.
const char kElectricFragment[] = ZV_FRAGMENT_HEAD R"(
uniform vec4 g_vForcedRGBA;
uniform float fGlowStrength;
uniform float fHeight;
uniform float fGlowFallOff;
uniform float fSpeed;
uniform float fSampleDist;
uniform float fAmbientGlow;
uniform float fAmbientGlowHeightScale;
uniform float fVertNoise;
uniform float fTime_0_X;
float Mid(float s, float y) {
    float n = Tex0(vec2(s, fSpeed * fTime_0_X - fVertNoise * abs(y))).r;
    return fHeight * (2.0 * n - 1.0) * (1.0 - s * s);
}
void main() {
    float x = vTex.x * 2.0 - 1.0;
    float y = vTex.y * 2.0 - 1.0;
    float e0 = abs(y - Mid(x - fSampleDist, y));
    float e1 = abs(y - Mid(x, y));
    float e2 = abs(y - Mid(x + fSampleDist, y));
    float glow = 1.0 - pow((e0 + 2.0 * e1 + e2) / 4.0, fGlowFallOff);
    float v = fGlowStrength * glow * glow + fAmbientGlow * (1.0 - x * x) * (1.0 - abs(fAmbientGlowHeightScale * y));
    zvResult = vec4(clamp(v * g_vForcedRGBA.rgb, 0.0, 1.0), g_vForcedRGBA.a);
}
)";

// Spot light: positions pass as clip space (g_mtrxWVP stays the identity); p = the fragment in the
// viewport, 0..1, y down; d = length((p - mouse) / radius.xy); mix(light, dark, smoothstep(0, 1, d)).
const char kSpotFragment[] = ZV_FRAGMENT_HEAD R"(
uniform vec4 g_vColorDark;
uniform vec4 g_vColorLight;
uniform vec4 g_vRadiusParams;
uniform vec4 g_vMouseCoordsXY_NDC;
void main() {
    vec2 p = vec2(vNdc.x * 0.5 + 0.5, 0.5 - vNdc.y * 0.5);
    float d = length((p - g_vMouseCoordsXY_NDC.xy) / g_vRadiusParams.xy);
    zvResult = clamp(mix(g_vColorLight, g_vColorDark, smoothstep(0.0, 1.0, d)), 0.0, 1.0);
}
)";

using T = EffectParamType;

const BuiltinParam kTextParams[] = {
    {"g_mtrxWVP", T::Matrix, 0, {}},
    {"g_texDiffuse", T::Texture, 0, {}},
    {"g_dwTexFilter", T::Int, 0, {1, 0, 0, 0}},
    {"g_dwZEnable", T::Int, 0, {0, 0, 0, 0}},
    {"g_dwColorOp", T::Int, 0, {4, 0, 0, 0}},
};

const BuiltinParam kSimpleParams[] = {
    {"g_mtrxWVP", T::Matrix, 0, {}},
    {"g_vForcedRGBA", T::Vector, 0, {1, 1, 1, 1}},
    {"g_texDiffuse", T::Texture, 0, {}},
    {"g_dwTexFilter", T::Int, 0, {2, 0, 0, 0}},
};

#define ZV_ADVANCED_PARAMS                                                                                   \
    {"g_mtrxWVP", T::Matrix, 0, {}}, {"g_vForcedRGBA", T::Vector, 0, {1, 1, 1, 1}},                          \
        {"g_texDiffuse", T::Texture, 0, {}}, {"g_dwTexFilter", T::Int, 0, {2, 0, 0, 0}},                     \
        {"g_dwZEnable", T::Int, 0, {1, 0, 0, 0}}, {"g_dwZWriteEnable", T::Int, 0, {0, 0, 0, 0}},             \
        {"g_dwAlphaBlendEnable", T::Int, 0, {1, 0, 0, 0}}, {"g_dwAlphaBlendSrc", T::Int, 0, {5, 0, 0, 0}},   \
        {"g_dwAlphaBlendDst", T::Int, 0, {6, 0, 0, 0}}, {"g_dwColorOp", T::Int, 0, {4, 0, 0, 0}},            \
        {"g_dwColorArg1", T::Int, 0, {2, 0, 0, 0}}, {"g_dwColorArg2", T::Int, 0, {0, 0, 0, 0}},              \
        {"g_dwAlphaOp", T::Int, 0, {4, 0, 0, 0}}, {"g_dwAlphaArg1", T::Int, 0, {2, 0, 0, 0}}, {              \
        "g_dwAlphaArg2", T::Int, 0, {                                                                        \
            0, 0, 0, 0                                                                                       \
        }                                                                                                    \
    }

const BuiltinParam kAdvancedParams[] = {ZV_ADVANCED_PARAMS};

const BuiltinParam kWaveParams[] = {
    ZV_ADVANCED_PARAMS,
    {"g_fTime", T::Float, 0, {0, 0, 0, 0}},
    {"g_vWaveSizeSpeed", T::Vector, 0, {2.0f, 1.55f, 3.0f, 5.0f}},
    {"g_vAlphaWave", T::Vector, 0, {0.9f, 0.1f, 150.0f, 2.0f}},
};

const BuiltinParam kMaskParams[] = {
    {"g_mtrxWVP", T::Matrix, 0, {}}, {"g_vForcedRGBA", T::Vector, 0, {1, 1, 1, 1}},
    {"g_texTop", T::Texture, 0, {}}, {"g_texMask", T::Texture, 1, {}},
    {"g_texBtm", T::Texture, 2, {}},
};

const BuiltinParam kElectricParams[] = {
    {"g_mtrxWVP", T::Matrix, 0, {}},
    {"g_vForcedRGBA", T::Vector, 0, {1, 1, 1, 1}},
    {"fGlowStrength", T::Float, 0, {2.5f}},
    {"fHeight", T::Float, 0, {0.35f}},
    {"fGlowFallOff", T::Float, 0, {0.15f}},
    {"fSpeed", T::Float, 0, {32.0f}},
    {"fSampleDist", T::Float, 0, {0.0001f}},
    {"fAmbientGlow", T::Float, 0, {0.5f}},
    {"fAmbientGlowHeightScale", T::Float, 0, {1.15f}},
    {"fVertNoise", T::Float, 0, {0.01f}},
    {"g_texNoise", T::Texture, 0, {}},
    {"fTime_0_X", T::Float, 0, {0.0f}},
};

const BuiltinParam kSpotParams[] = {
    {"g_mtrxWVP", T::Matrix, 0, {}},
    {"g_vColorDark", T::Vector, 0, {0, 0, 0, 1}},
    {"g_vColorLight", T::Vector, 0, {1, 1, 1, 0}},
    {"g_vRadiusParams", T::Vector, 0, {0.0625f, 0.0833333f, 0, 0}},
    {"g_vMouseCoordsXY_NDC", T::Vector, 0, {0.5f, 0.5f, 0, 1}},
};

#define ZV_COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

const BuiltinEffect kBuiltins[] = {
    {"text_render", "RenderScene", kCommonVertex, kTextFragment, kTextParams, ZV_COUNT(kTextParams),
     EffectPassKind::Text},
    {"one_tex_common", "RenderScene", kCommonVertex, kSimpleFragment, kSimpleParams, ZV_COUNT(kSimpleParams),
     EffectPassKind::Simple},
    {"one_tex_adv", "RenderScene", kCommonVertex, kAdvancedFragment, kAdvancedParams,
     ZV_COUNT(kAdvancedParams), EffectPassKind::Advanced},
    {"one_tex_adv_waves", "RenderScene", kWaveVertex, kAdvancedFragment, kWaveParams, ZV_COUNT(kWaveParams),
     EffectPassKind::Advanced},
    {"two_tex_mask_blend", "RenderScene_norm", kCommonVertex, kMaskFragment, kMaskParams,
     ZV_COUNT(kMaskParams), EffectPassKind::Mask},
    {"noise_lighting", "RenderScene", kCommonVertex, kElectricFragment, kElectricParams,
     ZV_COUNT(kElectricParams), EffectPassKind::Additive},
    {"spot_light", "RenderScene", kCommonVertex, kSpotFragment, kSpotParams, ZV_COUNT(kSpotParams),
     EffectPassKind::SpotLight},
};

struct IntRule {
    const char* name;
    DWORD fallback;
    DWORD low;
    DWORD high;
};

// The values each particle int lists; booleans take 0 and 1.
const IntRule kIntRules[] = {
    {"g_dwTexFilter", 2, 0, 2},        {"g_dwZEnable", 1, 0, 1},       {"g_dwZWriteEnable", 0, 0, 1},
    {"g_dwAlphaBlendEnable", 1, 0, 1}, {"g_dwAlphaBlendSrc", 5, 1, 6}, {"g_dwAlphaBlendDst", 6, 1, 6},
    {"g_dwColorOp", 4, 1, 11},         {"g_dwColorArg1", 2, 0, 2},     {"g_dwColorArg2", 0, 0, 2},
    {"g_dwAlphaOp", 4, 1, 11},         {"g_dwAlphaArg1", 2, 0, 2},     {"g_dwAlphaArg2", 0, 0, 2},
};

} // namespace

const BuiltinEffect* FindBuiltinEffect(const char* stem) {
    if (stem == nullptr) return nullptr;
    for (const BuiltinEffect& effect : kBuiltins) {
        if (plat::FoldedEqual(effect.stem, stem)) return &effect;
    }
    return nullptr;
}

DWORD SanitizeAdvancedInt(const char* name, DWORD value, bool* bad) {
    *bad = false;
    for (const IntRule& rule : kIntRules) {
        if (std::strcmp(rule.name, name) != 0) continue;
        if (value < rule.low || value > rule.high) {
            *bad = true;
            return rule.fallback;
        }
        return value;
    }
    return value;
}

} // namespace plat
