#include "platform/gfx/fixed_stage_program.h"

#include <cstdio>

namespace plat {
namespace {

// Each operation on its two arguments a and b, in the stage's list order. Results are clamped to
// 0..1 afterwards; an operation missing here (SELECTARG1, and any unknown one) gives a.
struct Formula {
    DWORD op;
    const char* expression;
};
constexpr Formula kFormulas[] = {
    {D3DTOP_SELECTARG2, "b"},
    {D3DTOP_MODULATE, "a * b"},
    {D3DTOP_MODULATE2X, "a * b * 2.0"},
    {D3DTOP_MODULATE4X, "a * b * 4.0"},
    {D3DTOP_ADD, "a + b"},
    {D3DTOP_ADDSIGNED, "a + b - 0.5"},
    {D3DTOP_ADDSIGNED2X, "(a + b - 0.5) * 2.0"},
    {D3DTOP_SUBTRACT, "a - b"},
    {D3DTOP_ADDSMOOTH, "a + b - a * b"},
};

const char* FormulaOf(DWORD op) {
    for (const Formula& formula : kFormulas) {
        if (formula.op == op) return formula.expression;
    }
    return "a";
}

// What an argument reads, by its low three bits (CURRENT is the diffuse colour in stage 0, and so
// is every source the stage does not have).
enum ArgSource : uint32_t {
    kDiffuse = 0,
    kTexture = 1,
    kFactor = 2,
    kConstant = 3,
};
constexpr const char* kSourceNames[4] = {"diffuse", "tex", "zvFactor", "zvConstant"};

uint32_t SourceOf(DWORD argument) {
    switch (argument & 7) {
        case D3DTA_TEXTURE:
            return kTexture;
        case D3DTA_TFACTOR:
            return kFactor;
        case D3DTA_CONSTANT:
            return kConstant;
        default:
            return kDiffuse;
    }
}

// One stage half (colour or alpha) in 8 bits: operation (4), argument 1 (2), argument 2 (2).
// Arguments the operation does not read are stored as diffuse.
uint32_t HalfKey(DWORD op, DWORD arg1, DWORD arg2) {
    const uint32_t source1 = op == D3DTOP_SELECTARG2 ? kDiffuse : SourceOf(arg1);
    const uint32_t source2 = op == D3DTOP_SELECTARG1 ? kDiffuse : SourceOf(arg2);
    return op | (source1 << 4) | (source2 << 6);
}

bool KnownOp(DWORD op) {
    return op >= D3DTOP_DISABLE && op <= D3DTOP_ADDSMOOTH;
}

const char kDeclarations[] = R"(
uniform vec4 zvConstant;
uniform vec4 zvFactor;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 zvResult;
)";

// CURRENT is the diffuse colour, results clamp to 0..1, COLOROP DISABLE gives the diffuse colour
// (and leaves the alpha operation unread), a missing texture reads white.
const char kGeneralMain[] = R"(
uniform ivec3 zvColorStage;
uniform ivec3 zvAlphaStage;
vec4 Arg(int a, vec4 diffuse, vec4 tex) {
    int which = a & 7;
    if (which == 2) return tex;
    if (which == 3) return zvFactor;
    if (which == 6) return zvConstant;
    return diffuse;
}
void main() {
    vec4 diffuse = vColor;
    vec4 tex = texture(zvTexture0, vTexCoord);
    vec4 result = diffuse;
    if (zvColorStage.x != 1) {
        result.rgb = clamp(Combine(zvColorStage.x, Arg(zvColorStage.y, diffuse, tex),
                                   Arg(zvColorStage.z, diffuse, tex)).rgb, 0.0, 1.0);
        if (zvAlphaStage.x != 1) {
            result.a = clamp(Combine(zvAlphaStage.x, Arg(zvAlphaStage.y, diffuse, tex),
                                     Arg(zvAlphaStage.z, diffuse, tex)).a, 0.0, 1.0);
        }
    }
    zvResult = result;
}
)";

std::string Function(const char* name, const char* expression) {
    return std::string("vec4 ") + name + "(vec4 a, vec4 b) { return " + expression + "; }\n";
}

} // namespace

uint32_t FixedStageKey(const DWORD* stageStates) {
    const DWORD colorOp = stageStates[D3DTSS_COLOROP];
    if (colorOp == D3DTOP_DISABLE) return D3DTOP_DISABLE;
    const DWORD alphaOp = stageStates[D3DTSS_ALPHAOP];
    if (!KnownOp(colorOp) || !KnownOp(alphaOp)) return 0;
    const uint32_t color = HalfKey(colorOp, stageStates[D3DTSS_COLORARG1], stageStates[D3DTSS_COLORARG2]);
    const uint32_t alpha = alphaOp == D3DTOP_DISABLE ? D3DTOP_DISABLE
                                                     : HalfKey(alphaOp, stageStates[D3DTSS_ALPHAARG1],
                                                               stageStates[D3DTSS_ALPHAARG2]);
    return color | (alpha << 8);
}

const std::string& GeneralFixedFragment() {
    static const std::string text = [] {
        std::string combine = "vec4 Combine(int op, vec4 a, vec4 b) {\n";
        char line[96];
        for (const Formula& formula : kFormulas) {
            std::snprintf(line, sizeof(line), "    if (op == %u) return %s;\n",
                          static_cast<unsigned>(formula.op), formula.expression);
            combine += line;
        }
        combine += "    return a;\n}\n";
        return std::string(kDeclarations) + combine + kGeneralMain;
    }();
    return text;
}

std::string SpecialisedFixedFragment(uint32_t key) {
    std::string text = kDeclarations;
    const DWORD colorOp = key & 15;
    if (colorOp == D3DTOP_DISABLE) return text + "void main() { zvResult = vColor; }\n";
    const DWORD alphaOp = (key >> 8) & 15;
    auto source = [key](int shift) { return (key >> shift) & 3; };
    const bool readsTexture =
        source(4) == kTexture || source(6) == kTexture ||
        (alphaOp != D3DTOP_DISABLE && (source(12) == kTexture || source(14) == kTexture));
    auto apply = [&](const char* function, int shift) {
        return std::string(function) + "(" + kSourceNames[source(shift)] + ", " +
               kSourceNames[source(shift + 2)] + ")";
    };
    text += Function("ColorOp", FormulaOf(colorOp));
    std::string main = "void main() {\n    vec4 diffuse = vColor;\n";
    if (readsTexture) main += "    vec4 tex = texture(zvTexture0, vTexCoord);\n";
    main += "    vec4 result = diffuse;\n";
    // The stage's clamp to 0..1 is the colour buffer's: every target holds 8 bits a channel, which
    // clamps what the program writes and, when blending, its colour and factors before the blend.
    main += "    result.rgb = " + apply("ColorOp", 4) + ".rgb;\n";
    if (alphaOp != D3DTOP_DISABLE) {
        text += Function("AlphaOp", FormulaOf(alphaOp));
        main += "    result.a = " + apply("AlphaOp", 12) + ".a;\n";
    }
    main += "    zvResult = result;\n}\n";
    return text + main;
}

} // namespace plat
