// The OpenGL 3.3 core backend. The device's state is turned into GL state at each draw, with a
// cache of what GL already holds. Conventions kept for the engine:
// - pixel centres at integer coordinates and clip z in 0..w: every program ends with ZarvoEmit;
// - matrices are uploaded as stored (row vectors) and GLSL multiplies them as `m * p`;
// - the viewport {X, Y, W, H} (top-left origin) is glViewport(X, fbH - Y - H, W, H);
// - a winding is judged on the picture as shown (Direct3D's CCW cull drops GL's CCW front faces);
// - texels are ARGB words, uploaded as GL_BGRA bytes; A8 samples as (0, 0, 0, a), X8 alpha as 1.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/gfx/fixed_stage_program.h"
#include "platform/gfx/gfx_internal.h"

namespace plat {
namespace {

const char kVertexPrelude[] = R"(#version 330 core
layout(location = 0) in vec3 zvPosition;
layout(location = 1) in vec4 zvColor;
layout(location = 2) in vec2 zvTexCoord0;
layout(location = 3) in vec2 zvTexCoord1;
layout(location = 4) in vec3 zvNormal;
uniform vec4 zvClipPlane0;
uniform vec2 zvViewportSize;
void ZarvoEmit(vec4 p) {
    gl_ClipDistance[0] = dot(zvClipPlane0, p);
    // Half a pixel less 1/128: an edge lying exactly on pixel centres then keeps Direct3D's
    // top-left rule (a left or top edge takes the pixels, a right or bottom edge leaves them),
    // which GL's own rule does not promise.
    p.xy += vec2(1.0 / zvViewportSize.x, -1.0 / zvViewportSize.y) * (p.w * (63.0 / 64.0));
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
}
#line 1
)";

// Prepended to every fragment shader. Link points zvTexture0..2 at units 0..2. The macro sends
// each texture() call in a body through ZarvoTexel, so a body gets the correction without writing
// it.
const char kFragmentPrelude[] = R"(#version 330 core
uniform sampler2D zvTexture0;
uniform sampler2D zvTexture1;
uniform sampler2D zvTexture2;
// ZarvoEmit places geometry 1/128 pixel short of the exact half-pixel shift (for the fill rule),
// so an interpolated coordinate is read back where the exact shift puts it: 1/128 pixel right
// and down, which in window y (up) is +x, -y. A picture drawn 1:1 then samples each texel at its
// centre, and linear filtering gives the texel itself.
vec2 ZarvoTexel(vec2 uv) { return uv - (dFdx(uv) - dFdy(uv)) * (1.0 / 128.0); }
#define texture(s, uv) texture(s, ZarvoTexel(uv))
#line 1
)";

// The fixed-function stage 0: CURRENT is the diffuse colour, results clamp to 0..1, COLOROP
// DISABLE gives the diffuse colour, a missing texture reads white.
const char kFixedVertex[] = R"(
uniform mat4 zvWvp;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    vColor = zvColor;
    vTexCoord = zvTexCoord0;
    ZarvoEmit(zvWvp * vec4(zvPosition, 1.0));
}
)";

// What a fixed-function program's uniforms hold, so a draw sends only what changed. Valid while
// `epoch` equals the window's: a backend that resets its picture of GL state bumps that.
struct FixedProgram {
    GLuint name = 0; // 0: the build failed, the general program draws this combination
    // Found by BuildFixed; -1 where the linked program has no active uniform of that name.
    // ApplyFixedUniforms checks the stage, constant and factor locations before sending them.
    GLint wvp = -1;
    GLint colorStage = -1;
    GLint alphaStage = -1;
    GLint constant = -1;
    GLint factor = -1;
    GLint clipPlane = -1;
    GLint viewport = -1;
    // Starts at 0 while GlShared's epoch starts at 1. The first ApplyFixedUniforms for a program
    // therefore sends every uniform, whatever the Sent fields hold.
    uint32_t epoch = 0;
    // The device state whose matrices were last sent, compared by address alone. Together with
    // wvpVersion it tells whether another device or a changed transform needs the product sent
    // again.
    const DeviceState* wvpState = nullptr;
    uint32_t wvpVersion = 0;
    // The {operation, argument 1, argument 2} triples last sent, compared bytewise with the new
    // ones.
    GLint colorStageSent[3] = {-1, -1, -1};
    GLint alphaStageSent[3] = {-1, -1, -1};
    D3DCOLOR constantSent = 0;
    D3DCOLOR factorSent = 0;
    float clipPlaneSent[4] = {0, 0, 0, 0};
    float viewportSizeSent[2] = {0, 0};
};

// The objects of one window's context, shared by every device on that window.
struct GlShared {
    // Once built, its name stays for the window's life. A failed build leaves the name 0, and Draw
    // then leaves out the draws that need it.
    FixedProgram general;      // built at its first use
    bool generalTried = false; // its build ran (name 0: it failed)
    bool ready = false;        // the context builds programs: the default stage's was built
    std::unordered_map<uint32_t, FixedProgram> specialised; // by FixedStageKey
    // Each ResetCache of any backend on the window adds 1. A FixedProgram whose epoch differs then
    // sends all its uniforms at its next use.
    uint32_t epoch = 1;
    // A 1 x 1 texel of 0xFFFFFFFF that BindTexture binds where no texture is set, so a missing
    // texture samples as opaque white.
    GLuint whiteTexture = 0;
    // Begin compares this with itself. If another backend of the window has made GL calls since,
    // the cache no longer describes GL, so it is reset.
    const void* owner = nullptr;       // the backend whose state GL holds
    // Set by Open when SurfaceServes accepts the window surface. While it is non-null Present
    // copies nothing to the window, and Open and the destructor clear it for their own backend.
    const void* surfaceUser = nullptr; // the backend whose back buffer is the window's surface
};

// Installed as the window's gfxRelease by CreateContext. GL objects are deleted only when the
// window's context is current, because GL calls act on the current context. The record is freed
// either way, and the window's hooks are cleared. A failed build's name is 0, which
// glDeleteProgram ignores.
void ReleaseShared(Window* window) {
    GlShared* shared = static_cast<GlShared*>(window->gfxData);
    if (shared == nullptr) return;
    if (window->glContext != nullptr && SDL_GL_GetCurrentContext() == window->glContext) {
        glDeleteProgram(shared->general.name);
        for (const auto& entry : shared->specialised)
            glDeleteProgram(entry.second.name);
        glDeleteTextures(1, &shared->whiteTexture);
    }
    delete shared;
    window->gfxData = nullptr;
    window->gfxRelease = nullptr;
}

// Whether a shader compiled or a program linked (status GL_TRUE); otherwise its info log is added
// to errors (when given).
bool Built(GLuint object, GLenum status, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog,
           std::string* errors) {
    // glGetShaderiv and glGetProgramiv share one signature, as do the two info-log getters, so one
    // helper checks both shaders and programs. The log string has at least one byte. Appending
    // c_str() stops at the NUL that GL writes, so the terminator does not reach errors.
    GLint ok = GL_FALSE;
    getParameter(object, status, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, text.data());
    if (errors != nullptr) *errors += text.c_str();
    return false;
}

// The prelude and the body go in as two source strings and compile as one text. On failure the log
// is added to errors, the shader is deleted and 0 is returned.
GLuint Compile(GLenum kind, const char* prelude, const char* body, std::string* errors) {
    GLuint shader = glCreateShader(kind);
    const char* parts[2] = {prelude, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    if (!Built(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, errors)) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Both shaders are compiled before either result is checked, so errors gets both logs; GL ignores
// deleting a 0 name. The shaders are deleted right after linking, and GL keeps them while the
// program holds them. On a link failure the program is deleted and 0 returned.
GLuint Link(const char* vertexBody, const char* fragmentBody, std::string* errors) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexPrelude, vertexBody, errors);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentPrelude, fragmentBody, errors);
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!Built(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, errors)) {
        glDeleteProgram(program);
        return 0;
    }
    // Sampler uniforms can only be set on the program in use. The new program stays bound after
    // Link returns, so callers that track the bound program must record it or forget their record.
    glUseProgram(program);
    const char* samplers[3] = {"zvTexture0", "zvTexture1", "zvTexture2"};
    for (int i = 0; i < 3; ++i) {
        const GLint location = glGetUniformLocation(program, samplers[i]);
        if (location >= 0) glUniform1i(location, i);
    }
    return program;
}

// Links a fixed-function program and finds its uniforms (the new program is left in use). False
// when it does not build.
bool BuildFixed(const char* fragmentBody, FixedProgram* out, std::string* errors) {
    // The vertex stage is always kFixedVertex. Each location is looked up by name, and those the
    // fragment lacks stay -1.
    out->name = Link(kFixedVertex, fragmentBody, errors);
    if (out->name == 0) return false;
    out->wvp = glGetUniformLocation(out->name, "zvWvp");
    out->colorStage = glGetUniformLocation(out->name, "zvColorStage");
    out->alphaStage = glGetUniformLocation(out->name, "zvAlphaStage");
    out->constant = glGetUniformLocation(out->name, "zvConstant");
    out->factor = glGetUniformLocation(out->name, "zvFactor");
    out->clipPlane = glGetUniformLocation(out->name, "zvClipPlane0");
    out->viewport = glGetUniformLocation(out->name, "zvViewportSize");
    return true;
}

// The context's program for a nonzero stage key, built on its first use (counted, a failure logged
// once); its name is 0 where the build failed. `built` says whether this call built it.
FixedProgram* SpecialisedProgram(GlShared* shared, uint32_t key, bool* built) {
    // try_emplace makes the entry on the first request, so a key is built at most once. A failed
    // build stays cached with name 0, and later calls get it back without a rebuild or a second
    // log line.
    auto [entry, added] = shared->specialised.try_emplace(key);
    *built = added;
    if (!added) return &entry->second;
    std::string fragment = SpecialisedFixedFragment(key);
    // A test hook: each build spends one count and gains an #error line, which makes the fragment
    // fail to compile.
    if (Hooks().failFixedBuilds > 0) {
        --Hooks().failFixedBuilds;
        fragment += "#error the build is made to fail\n";
    }
    std::string errors;
    if (BuildFixed(fragment.c_str(), &entry->second, &errors)) {
        ++FixedProgramCounts().built;
    } else {
        ++FixedProgramCounts().failed;
        GfxLog(
            "IDirect3DDevice9 ->> fixed-function program for stage 0x%04X: %s; the general program draws it",
            key, errors.c_str());
    }
    return &entry->second;
}

// Values outside the listed ones, D3DCMP_ALWAYS among them, give GL_ALWAYS.
GLenum CompareFunc(DWORD value) {
    switch (value) {
        case D3DCMP_NEVER:
            return GL_NEVER;
        case D3DCMP_LESS:
            return GL_LESS;
        case D3DCMP_EQUAL:
            return GL_EQUAL;
        case D3DCMP_LESSEQUAL:
            return GL_LEQUAL;
        case D3DCMP_GREATER:
            return GL_GREATER;
        case D3DCMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// Factors with no case here, such as D3DBLEND_SRCALPHASAT or D3DBLEND_BLENDFACTOR, give
// `fallback`. ApplyRaster passes GL_ONE for a source side and GL_ZERO for a destination side.
GLenum BlendFactor(DWORD value, GLenum fallback) {
    switch (value) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return fallback;
    }
}

// D3DBLENDOP_ADD and unknown values give GL_FUNC_ADD.
GLenum BlendEquation(DWORD value) {
    switch (value) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// MIRRORONCE is given GL's mirrored repeat. WRAP and unknown modes give GL_REPEAT.
GLenum AddressMode(DWORD value) {
    switch (value) {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

// D3DPT_TRIANGLELIST falls to the default. Draw passes the vertex count as given, so the DrawCall
// already counts vertices, not primitives.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

// A D3DCOLOR holds alpha in bits 24..31, then red, green and blue; the output is red, green, blue,
// alpha in 0..1. For example, 0x80FF0000 gives (1, 0, 0, 128/255, about 0.502).
void ColorToFloats(D3DCOLOR color, float out[4]) {
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

// The plane every program's epilogue gets: user clip plane 0 when enabled, else one that keeps all.
void EffectivePlane(const DeviceState& s, float out[4]) {
    // The dot product of (0, 0, 0, 1) with a clip-space position is its w, which is positive in
    // front of the eye, so clip distance 0 keeps the vertex. Only the D3DCLIPPLANE0 bit is read,
    // and this backend sends plane 0 alone.
    static const float kKeepAll[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const bool enabled = (s.renderStates[D3DRS_CLIPPLANEENABLE] & D3DCLIPPLANE0) != 0;
    std::memcpy(out, enabled ? s.clipPlanes[0] : kKeepAll, sizeof(float) * 4);
}

// The row-major product a * b. With Direct3D's row vectors a point goes through a first, so
// ApplyFixedUniforms multiplies world, then view, then projection.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// GL state as last set by this backend.
struct GlCache {
    // Set false by ResetCache. Begin then binds the framebuffer and the vertex array and redoes
    // its fixed GL setup before setting it true.
    bool valid = false;
    // Kept apart from `valid` so that Clear, which sets masks directly, can make ApplyRaster send
    // its whole state again without redoing Begin's setup.
    bool rasterValid = false;
    GLuint program = 0;
    bool depthTest = false;
    GLenum depthFunc = 0;
    bool depthMask = false;
    bool blend = false;
    GLenum blendFactors[4] = {0, 0, 0, 0};
    GLenum blendEquations[2] = {0, 0};
    GLenum cullFace = 0; // 0: culling off
    GLenum polygonMode = 0;
    DWORD colorMask = 0;
    D3DVIEWPORT9 viewport{};
    // GL texture names bound on units 0..2. A cleared entry (0) differs from every name
    // BindTexture binds, so the next bind on that unit goes through.
    GLuint unitTexture[3] = {0, 0, 0};
    GLuint unitSampler[3] = {0, 0, 0};
    // -1 matches no unit, so the first ActiveUnit after a reset calls glActiveTexture.
    int activeUnit = -1;
    GLuint arrayBuffer = 0; // the GL_ARRAY_BUFFER binding
    // layout
    GLuint layoutBuffer = 0;
    // With layoutBuffer, layoutOffset and layoutStride, this is the key of the attribute setup
    // that ApplyLayout last made in the vertex array.
    uint32_t layoutSignature = 0;
    UINT layoutOffset = 0;
    UINT layoutStride = 0;
    // the fixed-function program of the last stage key
    uint32_t fixedKey = 0;
    // FixedProgramFor looks the program up again only when the stage key changes or this is null
    // after a reset.
    FixedProgram* fixed = nullptr;
};

// The Direct3D sampler values last written to one of the backend's sampler objects. It sits
// outside GlCache, so ResetCache leaves it alone; Begin and Open clear `valid` themselves.
struct SamplerSetting {
    bool valid = false;
    DWORD addressU = 0;
    DWORD addressV = 0;
    DWORD magFilter = 0;
    DWORD minFilter = 0;
    DWORD mipFilter = 0;
    D3DCOLOR border = 0;
};

// The GL backend of one device. The window's context and GlShared are shared by every backend on
// that window. Each entry point goes through Begin, which makes the context current and resets the
// cache when another backend has used it. Each backend owns its back buffer targets (none when the
// window surface serves), one vertex array, three sampler objects and a GlCache of what it last
// set.
class GlBackend final : public Backend {
public:
    ~GlBackend() override;
    GfxBackendKind Kind() const override { return GfxBackendKind::GL; }
    HRESULT Open(HWND window, UINT width, UINT height, D3DFORMAT format, bool depth, bool windowed,
                 UINT interval) override;
    void Clear(const DeviceState& state, const RECT& rect, DWORD flags, D3DCOLOR color, float z,
               DWORD stencil) override;
    void Draw(const DrawCall& call) override;
    HRESULT Present() override;
    HRESULT ReadBack(const RECT& rect, std::vector<uint32_t>* argb) override;
    void BufferChanged(VertexBufferImpl* buffer, UINT begin, UINT end, bool discard,
                       bool noOverwrite) override;
    void BufferDestroyed(VertexBufferImpl* buffer) override;
    void TextureDestroyed(TextureImpl* texture) override;
    void TextureEvicted(TextureImpl* texture) override;
    HRESULT BuildProgram(ProgramImpl* program, const char* vertexBody, const char* fragmentBody,
                         std::string* errors) override;
    void ProgramDestroyed(ProgramImpl* program) override;
    int UniformLocation(ProgramImpl* program, const char* name) override;
    SDL_Cursor* MakeCursor(const std::vector<uint32_t>& argb, UINT width, UINT height, UINT hotX,
                           UINT hotY) override;
    void FreeCursor(SDL_Cursor* cursor) override;
    // The next Begin redoes its GL setup, and the next draw resends raster state, bindings and
    // fixed-function uniforms. The sampler settings are kept.
    void Invalidate() override { ResetCache(); }

private:
    // Makes the context current and takes GL over from another backend when needed. False when
    // the window or its context is gone.
    bool Begin();
    bool CreateContext(HWND window);
    void DeleteTargets();
    // True when the window's own surface can be the back buffer: it keeps its pixels across
    // swaps, has the back buffer's size and format, and no other device of the window uses it.
    bool SurfaceServes(UINT width, UINT height, D3DFORMAT format, bool depth);
    bool MakeTargets(UINT width, UINT height, D3DFORMAT format, bool depth);
    void ApplyViewport(const D3DVIEWPORT9& viewport);
    void ApplyRaster(const DeviceState& state);
    // Forgets what GL holds, here and in the window's fixed-function programs.
    void ResetCache();
    void UseProgram(GLuint program);
    FixedProgram* FixedProgramFor(const DeviceState& state);
    FixedProgram* GeneralProgram();
    void ApplyFixedUniforms(FixedProgram* program, const DeviceState& state);
    void ApplyProgramUniforms(ProgramImpl* program, const DeviceState& state);
    void BindTexture(int unit, TextureImpl* texture);
    void ApplySampler(int unit, const GfxSampler& sampler);
    void ActiveUnit(int unit);
    void UploadTexture(TextureImpl* texture);
    void BindArrayBuffer(GLuint name);
    void EnsureBuffer(VertexBufferImpl* buffer);
    void WriteBuffer(VertexBufferImpl* buffer, UINT begin, UINT end, bool unsynchronized);
    void ApplyLayout(VertexBufferImpl* buffer, UINT offset, UINT stride, const VertexLayout& layout);

    // Null until CreateContext succeeds. Begin refuses to run while it or the context is missing.
    HWND m_window = nullptr;
    // The window's context as taken at open. Begin compares it with the window's present one, so a
    // replaced context makes every call give up.
    void* m_context = nullptr;
    GlShared* m_shared = nullptr;
    GLuint m_framebuffer = 0; // 0: the device draws into the window's surface
    GLuint m_colorBuffer = 0;
    GLuint m_depthBuffer = 0;
    // When false, Clear drops its depth and stencil bits, because the back buffer has neither
    // attachment.
    bool m_depthStencil = false; // the back buffer has depth and stencil
    GLuint m_vertexArray = 0;
    // One sampler object per texture unit 0..2, made at the first Open. Bound samplers override
    // the textures' own filter and wrap parameters.
    GLuint m_samplers[3] = {0, 0, 0};
    SamplerSetting m_samplerSettings[3];
    // The back buffer size. The height turns Direct3D's top-left rows into GL's bottom-left ones
    // in the viewport, the scissor and read-back.
    UINT m_width = 0;
    UINT m_height = 0;
    GlCache m_cache;
};

// The window last made current by this file. Begin skips SDL_GL_MakeCurrent when both this and the
// current context already match.
HWND g_currentWindow = nullptr;

// A window that is gone, or that holds another context, makes Begin fail, and callers then skip
// their GL work. A change of owner resets the cache and the sampler settings, because the other
// backend's calls have moved GL's bindings.
bool GlBackend::Begin() {
    if (m_context == nullptr || !IsLiveWindow(m_window) || m_window->glContext != m_context) return false;
    if (g_currentWindow != m_window || SDL_GL_GetCurrentContext() != m_context) {
        if (SDL_GL_MakeCurrent(m_window->sdl, m_context) != 0) return false;
        g_currentWindow = m_window;
    }
    if (m_shared->owner != this) {
        m_shared->owner = this;
        ResetCache();
        for (SamplerSetting& setting : m_samplerSettings)
            setting.valid = false;
    }
    if (!m_cache.valid) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glBindVertexArray(m_vertexArray);
        glFrontFace(GL_CCW);
        // An unpack alignment of 1 lets texel rows of any byte width upload, such as an A8 level 3
        // texels wide. A pack alignment of 4 fits the 4-byte pixels that ReadBack reads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_DITHER);
        // Clip distance 0 stays on; a disabled plane is sent as (0, 0, 0, 1), which keeps every
        // vertex in front of the eye (switching the GL enable is not reliably seen by llvmpipe).
        glEnable(GL_CLIP_DISTANCE0);
        m_cache.valid = true;
    }
    return true;
}

// The first backend on a window makes its context and GlShared; later ones take both from the
// window. On failure m_window and m_context stay unset, so Open reports the device unavailable. A
// later backend on a window whose first build failed also fails, because `ready` is set only here.
bool GlBackend::CreateContext(HWND window) {
    if (window->glContext == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
        if (context == nullptr) {
            GfxLog("IDirect3D9::CreateDevice() ->> no OpenGL 3.3 core context: %s", SDL_GetError());
            return false;
        }
        if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
            GfxLog("IDirect3D9::CreateDevice() ->> the context offers OpenGL %d.%d, 3.3 core is needed",
                   epoxy_gl_version() / 10, epoxy_gl_version() % 10);
            SDL_GL_MakeCurrent(window->sdl, nullptr);
            SDL_GL_DeleteContext(context);
            return false;
        }
        window->glContext = context;
        g_currentWindow = window;
        GlShared* shared = new GlShared;
        // The program of a new device's stage: proves the context builds programs, and the first
        // draws use it. The general program, a larger build, waits for a draw that needs it.
        auto defaults = std::make_unique<DeviceState>();
        // A new device's default state on a 1 x 1 back buffer gives the stage key of a fresh
        // device. Its program is built at once, whether or not the specialiseFixed hook is on.
        SetDefaultState(defaults.get(), 1, 1);
        bool built = false;
        const FixedProgram* first =
            SpecialisedProgram(shared, FixedStageKey(defaults->stageStates[0]), &built);
        shared->ready = first->name != 0;
        if (!shared->ready)
            GfxLog("IDirect3D9::CreateDevice() ->> the context builds no fixed-function program");
        // The white texture and the release hook are installed even when the build failed, so
        // ReleaseShared frees them with the window.
        const uint32_t white = 0xFFFFFFFFu;
        glGenTextures(1, &shared->whiteTexture);
        glBindTexture(GL_TEXTURE_2D, shared->whiteTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
        window->gfxData = shared;
        window->gfxRelease = ReleaseShared;
        if (!shared->ready) return false;
    }
    m_window = window;
    m_context = window->glContext;
    m_shared = static_cast<GlShared*>(window->gfxData);
    return m_shared != nullptr && m_shared->ready;
}

// GL ignores 0 names, so this also runs when the device draws into the window surface and has no
// targets.
void GlBackend::DeleteTargets() {
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colorBuffer);
    glDeleteRenderbuffers(1, &m_depthBuffer);
    m_framebuffer = m_colorBuffer = m_depthBuffer = 0;
}

// When Begin fails (window or context gone), nothing is deleted. Otherwise the backend gives up
// the window surface and GL ownership, so the next backend's Begin resets its cache. The default
// framebuffer is bound because this backend's framebuffer has just been deleted.
GlBackend::~GlBackend() {
    if (!Begin()) return;
    DeleteTargets();
    if (m_shared->surfaceUser == this) m_shared->surfaceUser = nullptr;
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteSamplers(3, m_samplers);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_shared->owner == this) m_shared->owner = nullptr;
}

// Reads a size of one attachment of the framebuffer now bound; SurfaceServes binds the window's.
// An attachment of type GL_NONE counts as 0 bits.
GLint DefaultAttachmentBits(GLenum attachment, GLenum size) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type == GL_NONE) return 0;
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &bits);
    return bits;
}

// The window's kept surface size is checked before any GL query. A format other than X8R8G8B8
// needs exactly 8 alpha bits. A depth request needs at least 24 depth bits and 8 stencil bits.
bool GlBackend::SurfaceServes(UINT width, UINT height, D3DFORMAT format, bool depth) {
    if (m_shared->surfaceUser != nullptr && m_shared->surfaceUser != this) return false;
    if (m_window->keptSurfaceWidth != static_cast<int>(width) ||
        m_window->keptSurfaceHeight != static_cast<int>(height)) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Queries the buffer that is drawn into: front-left for a single-buffered surface, back-left
    // otherwise.
    const GLenum color = drawBuffer == GL_FRONT || drawBuffer == GL_FRONT_LEFT ? GL_FRONT_LEFT : GL_BACK_LEFT;
    const bool rgb8 = DefaultAttachmentBits(color, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                      DefaultAttachmentBits(color, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                      DefaultAttachmentBits(color, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8;
    // X8R8G8B8 reads alpha as 1, so its surface must have no alpha of its own.
    const GLint alpha = DefaultAttachmentBits(color, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    if (!rgb8 || alpha != (format == D3DFMT_X8R8G8B8 ? 0 : 8)) return false;
    return !depth || (DefaultAttachmentBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= 24 &&
                      DefaultAttachmentBits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8);
}

// The back buffer as renderbuffers on a framebuffer object. Depth and stencil share one
// GL_DEPTH24_STENCIL8 buffer. An incomplete framebuffer is logged and its objects deleted, which
// leaves m_framebuffer at 0.
bool GlBackend::MakeTargets(UINT width, UINT height, D3DFORMAT format, bool depth) {
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    // GL_RGB8 has no alpha, so reads of an X8R8G8B8 back buffer give alpha 1.
    glRenderbufferStorage(GL_RENDERBUFFER, format == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8,
                          static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    if (depth) {
        glGenRenderbuffers(1, &m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthBuffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        GfxLog("IDirect3DDevice9 ->> back buffer %u x %u is not complete (0x%x)", width, height, status);
        DeleteTargets();
        return false;
    }
    return true;
}

// Runs at creation and again when the back buffer is remade. The context and GlShared are made
// only once. The old targets and this backend's surface claim are dropped before SurfaceServes is
// asked again, so the same backend can claim the surface again.
HRESULT GlBackend::Open(HWND window, UINT width, UINT height, D3DFORMAT format, bool depth, bool windowed,
                        UINT interval) {
    if (!IsLiveWindow(window) || window->sdl == nullptr) {
        GfxLog("IDirect3D9::CreateDevice() ->> the OpenGL device needs an SDL window");
        return D3DERR_NOTAVAILABLE;
    }
    if (m_context == nullptr && !CreateContext(window)) return D3DERR_NOTAVAILABLE;
    if (!Begin()) return D3DERR_NOTAVAILABLE;
    SetWindowFullScreen(window, !windowed);
    // Any interval other than IMMEDIATE gives a swap interval of 1.
    SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    DeleteTargets();
    if (m_shared->surfaceUser == this) m_shared->surfaceUser = nullptr;
    if (SurfaceServes(width, height, format, depth)) {
        m_shared->surfaceUser = this; // drawn into directly, nothing to copy at a present
    } else if (!MakeTargets(width, height, format, depth)) {
        return D3DERR_NOTAVAILABLE;
    }
    m_depthStencil = depth;
    if (m_vertexArray == 0) glGenVertexArrays(1, &m_vertexArray);
    if (m_samplers[0] == 0) glGenSamplers(3, m_samplers);
    m_width = width;
    m_height = height;
    // The reset clears `valid`, so the Begin that follows binds the new framebuffer (or the
    // window's, 0) before the clear.
    ResetCache();
    for (SamplerSetting& setting : m_samplerSettings)
        setting.valid = false;
    Begin();
    // A new back buffer starts black with the far depth.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    // The clear set masks and clear values without the cache, so the cache is forgotten again and
    // the epoch bumped.
    ResetCache();
    return D3D_OK;
}

// The `c.Width != 0` test means a reset, which zeroes the stored viewport, always sends it. For
// example, viewport {10, 20, 100, 50} on a 600-row back buffer gives glViewport(10, 530, 100, 50),
// because 600 - (20 + 50) = 530.
void GlBackend::ApplyViewport(const D3DVIEWPORT9& v) {
    const D3DVIEWPORT9& c = m_cache.viewport;
    if (c.X == v.X && c.Y == v.Y && c.Width == v.Width && c.Height == v.Height && c.MinZ == v.MinZ &&
        c.MaxZ == v.MaxZ && c.Width != 0) {
        return;
    }
    // glDepthRange maps the clip z, which ZarvoEmit moved into -w..w, onto MinZ..MaxZ.
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(m_height) - static_cast<GLint>(v.Y + v.Height),
               static_cast<GLsizei>(v.Width), static_cast<GLsizei>(v.Height));
    glDepthRange(v.MinZ, v.MaxZ);
    m_cache.viewport = v;
}

// Each GL state is sent when `all` holds (after a reset or a Clear) or when it differs from the
// cache.
void GlBackend::ApplyRaster(const DeviceState& s) {
    const DWORD* rs = s.renderStates;
    const bool all = !m_cache.rasterValid;
    // Any ZENABLE value other than D3DZB_FALSE turns depth testing on.
    const bool depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    if (all || depthTest != m_cache.depthTest) {
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        m_cache.depthTest = depthTest;
    }
    const GLenum depthFunc = CompareFunc(rs[D3DRS_ZFUNC]);
    if (all || depthFunc != m_cache.depthFunc) {
        glDepthFunc(depthFunc);
        m_cache.depthFunc = depthFunc;
    }
    const bool depthMask = rs[D3DRS_ZWRITEENABLE] != FALSE;
    if (all || depthMask != m_cache.depthMask) {
        glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        m_cache.depthMask = depthMask;
    }
    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    if (all || blend != m_cache.blend) {
        if (blend) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        m_cache.blend = blend;
    }
    // Factors and equations are examined only while blending is on. Without
    // SEPARATEALPHABLENDENABLE the alpha factors and equation copy the colour ones.
    if (blend) {
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
        const GLenum factors[4] = {
            BlendFactor(rs[D3DRS_SRCBLEND], GL_ONE), BlendFactor(rs[D3DRS_DESTBLEND], GL_ZERO),
            separate ? BlendFactor(rs[D3DRS_SRCBLENDALPHA], GL_ONE) : BlendFactor(rs[D3DRS_SRCBLEND], GL_ONE),
            separate ? BlendFactor(rs[D3DRS_DESTBLENDALPHA], GL_ZERO)
                     : BlendFactor(rs[D3DRS_DESTBLEND], GL_ZERO)};
        if (all || std::memcmp(factors, m_cache.blendFactors, sizeof(factors)) != 0) {
            glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
            std::memcpy(m_cache.blendFactors, factors, sizeof(factors));
        }
        const GLenum equations[2] = {BlendEquation(rs[D3DRS_BLENDOP]),
                                     BlendEquation(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP])};
        if (all || equations[0] != m_cache.blendEquations[0] || equations[1] != m_cache.blendEquations[1]) {
            glBlendEquationSeparate(equations[0], equations[1]);
            m_cache.blendEquations[0] = equations[0];
            m_cache.blendEquations[1] = equations[1];
        }
    }
    // Windings are judged on the picture itself, which both APIs show the same way up: Direct3D's
    // CCW cull removes what GL, with counter-clockwise front faces, calls front faces.
    GLenum cullFace = 0;
    if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) cullFace = GL_FRONT;
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW) cullFace = GL_BACK;
    if (all || cullFace != m_cache.cullFace) {
        if (cullFace == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(cullFace);
        }
        m_cache.cullFace = cullFace;
    }
    // Direct3D has one fill mode for both faces, so GL_FRONT_AND_BACK takes it.
    GLenum polygonMode = GL_FILL;
    if (rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME) polygonMode = GL_LINE;
    if (rs[D3DRS_FILLMODE] == D3DFILL_POINT) polygonMode = GL_POINT;
    if (all || polygonMode != m_cache.polygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        m_cache.polygonMode = polygonMode;
    }
    // Only the low four bits are used: red, green, blue and alpha, in that order.
    const DWORD colorMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    if (all || colorMask != m_cache.colorMask) {
        glColorMask((colorMask & 1) ? GL_TRUE : GL_FALSE, (colorMask & 2) ? GL_TRUE : GL_FALSE,
                    (colorMask & 4) ? GL_TRUE : GL_FALSE, (colorMask & 8) ? GL_TRUE : GL_FALSE);
        m_cache.colorMask = colorMask;
    }
    m_cache.rasterValid = true;
}

void GlBackend::UseProgram(GLuint program) {
    if (program != m_cache.program) {
        glUseProgram(program);
        m_cache.program = program;
    }
}

// Replacing m_cache clears `valid` as well, so the next Begin redoes its setup. The epoch bump
// makes each fixed-function program of the window send all its uniforms at its next use.
void GlBackend::ResetCache() {
    m_cache = GlCache{};
    if (m_shared != nullptr) ++m_shared->epoch;
}

// Built at most once per window: `generalTried` stops a failed build from running again. On
// failure the name stays 0, and Draw leaves out the draws that need it.
FixedProgram* GlBackend::GeneralProgram() {
    if (!m_shared->generalTried) {
        m_shared->generalTried = true;
        std::string errors;
        ++FixedProgramCounts().generalBuilds;
        if (BuildFixed(GeneralFixedFragment().c_str(), &m_shared->general, &errors)) {
            // BuildFixed left the new program in use, so the cache records it and the next
            // UseProgram makes no redundant call.
            m_cache.program = m_shared->general.name;
        } else {
            GfxLog("IDirect3DDevice9 ->> fixed-function program: %s; the draws that need it are left out",
                   errors.c_str());
        }
    }
    return &m_shared->general;
}

// The draw counts in FixedProgramCounts are split by the kind of program that draws.
FixedProgram* GlBackend::FixedProgramFor(const DeviceState& s) {
    // With the hook off, or for a stage key of 0, the general program draws. A key whose build
    // failed also falls back to it.
    const uint32_t key = Hooks().specialiseFixed ? FixedStageKey(s.stageStates[0]) : 0;
    if (m_cache.fixed == nullptr || key != m_cache.fixedKey) {
        FixedProgram* program = nullptr;
        if (key != 0) {
            bool built = false;
            FixedProgram* own = SpecialisedProgram(m_shared, key, &built);
            if (own->name != 0) {
                // A program built by this call is already in use, because BuildFixed left it
                // bound.
                if (built) m_cache.program = own->name;
                program = own;
            }
        }
        m_cache.fixedKey = key;
        m_cache.fixed = program != nullptr ? program : GeneralProgram();
    }
    if (m_cache.fixed == &m_shared->general) {
        ++FixedProgramCounts().generalDraws;
    } else {
        ++FixedProgramCounts().specialisedDraws;
    }
    return m_cache.fixed;
}

// Needs the program already in use, because glUniform writes to the current program; Draw calls
// UseProgram first. GL ignores location -1, so the matrix, viewport and plane uploads need no
// check.
void GlBackend::ApplyFixedUniforms(FixedProgram* p, const DeviceState& s) {
    // `all` is read before the epoch is stored, so a stale program sends everything once and then
    // compares from the next draw on.
    const bool all = p->epoch != m_shared->epoch;
    p->epoch = m_shared->epoch;
    if (all || p->wvpState != &s || p->wvpVersion != s.transformVersion) {
        // Stored row-major and sent untransposed, GLSL reads the transpose, so `zvWvp * p` equals
        // Direct3D's p * world * view * projection.
        const D3DMATRIX wvp = Multiply(Multiply(s.world, s.view), s.projection);
        glUniformMatrix4fv(p->wvp, 1, GL_FALSE, &wvp.m[0][0]);
        p->wvpState = &s;
        p->wvpVersion = s.transformVersion;
    }
    const DWORD* stage = s.stageStates[0];
    // The general program's stage: {operation, argument 1, argument 2} of colour and of alpha (the
    // two arguments follow each operation in the state list).
    auto sendStage = [&](GLint location, GLint* sent, D3DTEXTURESTAGESTATETYPE op) {
        const GLint values[3] = {static_cast<GLint>(stage[op]), static_cast<GLint>(stage[op + 1]),
                                 static_cast<GLint>(stage[op + 2])};
        if (location >= 0 && (all || std::memcmp(values, sent, sizeof(values)) != 0)) {
            glUniform3iv(location, 1, values);
            std::memcpy(sent, values, sizeof(values));
        }
    };
    sendStage(p->colorStage, p->colorStageSent, D3DTSS_COLOROP);
    sendStage(p->alphaStage, p->alphaStageSent, D3DTSS_ALPHAOP);
    float values[4];
    const D3DCOLOR constant = stage[D3DTSS_CONSTANT];
    if (p->constant >= 0 && (all || constant != p->constantSent)) {
        ColorToFloats(constant, values);
        glUniform4fv(p->constant, 1, values);
        p->constantSent = constant;
    }
    const D3DCOLOR factor = s.renderStates[D3DRS_TEXTUREFACTOR];
    if (p->factor >= 0 && (all || factor != p->factorSent)) {
        ColorToFloats(factor, values);
        glUniform4fv(p->factor, 1, values);
        p->factorSent = factor;
    }
    // At least 1 in each direction, so ZarvoEmit's 1 / size stays finite for a viewport of zero
    // width or height.
    const float viewportSize[2] = {static_cast<float>(std::max<DWORD>(s.viewport.Width, 1)),
                                   static_cast<float>(std::max<DWORD>(s.viewport.Height, 1))};
    if (all || std::memcmp(viewportSize, p->viewportSizeSent, sizeof(viewportSize)) != 0) {
        glUniform2fv(p->viewport, 1, viewportSize);
        std::memcpy(p->viewportSizeSent, viewportSize, sizeof(viewportSize));
    }
    float plane[4];
    EffectivePlane(s, plane);
    if (all || std::memcmp(plane, p->clipPlaneSent, sizeof(plane)) != 0) {
        glUniform4fv(p->clipPlane, 1, plane);
        std::memcpy(p->clipPlaneSent, plane, sizeof(plane));
    }
}

// Runs with the program in use. Uniform values persist in the GL program object, so each stored
// value is sent once after it changes and then marked clean. Kind 1 with count 0 is a single
// float; count n sends n vec4s. Kind 2, and any other kind, sends one untransposed 4 x 4 matrix.
void GlBackend::ApplyProgramUniforms(ProgramImpl* program, const DeviceState& s) {
    for (UniformValue& value : program->uniforms) {
        if (!value.dirty) continue;
        switch (value.kind) {
            case 0:
                glUniform1i(value.location, value.integer);
                break;
            case 1:
                // The epilogue's values are looked up by BuildProgram and skipped when they are
                // -1.
                if (value.count == 0) {
                    glUniform1f(value.location, value.floats[0]);
                } else {
                    glUniform4fv(value.location, value.count, value.floats.data());
                }
                break;
            default:
                glUniformMatrix4fv(value.location, 1, GL_FALSE, value.floats.data());
                break;
        }
        value.dirty = false;
    }
    // The epilogue's values are sent every draw: programs are few and their draws rare.
    const float viewportSize[2] = {static_cast<float>(std::max<DWORD>(s.viewport.Width, 1)),
                                   static_cast<float>(std::max<DWORD>(s.viewport.Height, 1))};
    if (program->epilogueViewport >= 0) glUniform2fv(program->epilogueViewport, 1, viewportSize);
    float plane[4];
    EffectivePlane(s, plane);
    if (program->epilogueClipPlane >= 0) glUniform4fv(program->epilogueClipPlane, 1, plane);
}

void GlBackend::ActiveUnit(int unit) {
    if (unit != m_cache.activeUnit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        m_cache.activeUnit = unit;
    }
}

// Binds on whichever unit is active, so BindTexture selects the unit first. A8 is stored one byte
// per texel. Dirty levels are resent whole, and every dirty mark is then cleared.
void GlBackend::UploadTexture(TextureImpl* texture) {
    // Unsized RGBA lets the driver keep the texels in the order they are sent (B, G, R, A bytes),
    // so an upload is a copy, not a conversion of every texel.
    GLint internalFormat = GL_RGBA;
    GLenum format = GL_BGRA;
    if (texture->format == D3DFMT_A8) {
        internalFormat = GL_R8;
        format = GL_RED;
    }
    if (texture->backendName == 0) {
        glGenTextures(1, &texture->backendName);
        glBindTexture(GL_TEXTURE_2D, texture->backendName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // The cap is the last stored level, so a chain shorter than the full one still counts as
        // complete and samples.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->levels.size()) - 1);
        if (texture->format == D3DFMT_A8) {
            const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        } else if (texture->format == D3DFMT_X8R8G8B8) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
        for (size_t i = 0; i < texture->levels.size(); ++i) {
            const TextureImpl::Level& level = texture->levels[i];
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internalFormat,
                         static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, format,
                         GL_UNSIGNED_BYTE, level.bits.data());
        }
        texture->dirtyLevels = 0;
        return;
    }
    // Later uploads go into the existing levels with glTexSubImage2D, one whole level for each bit
    // set in dirtyLevels.
    glBindTexture(GL_TEXTURE_2D, texture->backendName);
    for (size_t i = 0; i < texture->levels.size(); ++i) {
        if (!(texture->dirtyLevels & (1u << i))) continue;
        const TextureImpl::Level& level = texture->levels[i];
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0, static_cast<GLsizei>(level.width),
                        static_cast<GLsizei>(level.height), format, GL_UNSIGNED_BYTE, level.bits.data());
    }
    texture->dirtyLevels = 0;
}

// A null texture binds the window's white texture. A texture without a GL name, or with dirty
// levels, is uploaded on this unit first; the upload binds it, so the cache takes its name and the
// bind below is skipped.
void GlBackend::BindTexture(int unit, TextureImpl* texture) {
    GLuint name = m_shared->whiteTexture;
    if (texture != nullptr) {
        if (texture->backendName == 0 || texture->dirtyLevels != 0) {
            ActiveUnit(unit);
            UploadTexture(texture);
            m_cache.unitTexture[unit] = texture->backendName;
        }
        name = texture->backendName;
    }
    if (m_cache.unitTexture[unit] != name) {
        ActiveUnit(unit);
        glBindTexture(GL_TEXTURE_2D, name);
        m_cache.unitTexture[unit] = name;
    }
}

// Each parameter group is written only when it differs from the unit's last setting, and the
// setting is then brought up to date.
void GlBackend::ApplySampler(int unit, const GfxSampler& sampler) {
    SamplerSetting& setting = m_samplerSettings[unit];
    const GLuint object = m_samplers[unit];
    if (!setting.valid || setting.addressU != sampler.addressU || setting.addressV != sampler.addressV) {
        glSamplerParameteri(object, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(sampler.addressU)));
        glSamplerParameteri(object, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(sampler.addressV)));
    }
    if (!setting.valid || setting.magFilter != sampler.magFilter || setting.minFilter != sampler.minFilter ||
        setting.mipFilter != sampler.mipFilter) {
        // A filter at or above D3DTEXF_LINEAR, anisotropic for instance, counts as linear. A mip
        // filter of D3DTEXF_NONE leaves mipmaps unused, POINT picks the nearest level, and LINEAR
        // blends two. For example, MINFILTER LINEAR with MIPFILTER POINT gives
        // GL_LINEAR_MIPMAP_NEAREST.
        const bool magLinear = sampler.magFilter >= D3DTEXF_LINEAR;
        const bool minLinear = sampler.minFilter >= D3DTEXF_LINEAR;
        GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (sampler.mipFilter == D3DTEXF_POINT)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (sampler.mipFilter >= D3DTEXF_LINEAR)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    }
    if (!setting.valid || setting.border != sampler.borderColor) {
        float border[4];
        ColorToFloats(sampler.borderColor, border);
        glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, border);
    }
    setting.valid = true;
    setting.addressU = sampler.addressU;
    setting.addressV = sampler.addressV;
    setting.magFilter = sampler.magFilter;
    setting.minFilter = sampler.minFilter;
    setting.mipFilter = sampler.mipFilter;
    setting.border = sampler.borderColor;
    // The sampler object is bound to the unit only when the cache shows a different one there.
    if (m_cache.unitSampler[unit] != object) {
        glBindSampler(static_cast<GLuint>(unit), object);
        m_cache.unitSampler[unit] = object;
    }
}

void GlBackend::BindArrayBuffer(GLuint name) {
    if (m_cache.arrayBuffer != name) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        m_cache.arrayBuffer = name;
    }
}

// A dynamic buffer lives in GL storage twice its size, used as a ring: a discard moves the
// buffer's offset 0 (`backendBase`) past everything written since the storage was new, so draws
// issued before keep their vertices without GL waiting for them or copying, and the write costs
// its own bytes; the storage is orphaned only when the ring is full. Other buffers keep their
// size, and a discard orphans them.
size_t StorageBytes(const VertexBufferImpl* buffer) {
    // For example, a dynamic buffer of 4096 bytes gets 8192 bytes of storage, and a static one
    // gets 4096.
    return (buffer->usage & D3DUSAGE_DYNAMIC) ? 2 * size_t{buffer->length} : buffer->length;
}

// A usage hint passed to glBufferData, both here and when BufferChanged orphans the storage.
GLenum StorageUsage(const VertexBufferImpl* buffer) {
    return (buffer->usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
}

// Runs at a buffer's first draw or first change while it has no GL name. All its bytes go to
// offset 0, so the base is 0 and the top is at `length`. The buffer is left bound to
// GL_ARRAY_BUFFER.
void GlBackend::EnsureBuffer(VertexBufferImpl* buffer) {
    if (buffer->backendName != 0) return;
    glGenBuffers(1, &buffer->backendName);
    BindArrayBuffer(buffer->backendName);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StorageBytes(buffer)), nullptr,
                 StorageUsage(buffer));
    glBufferSubData(GL_ARRAY_BUFFER, 0, buffer->length, buffer->data.data());
    buffer->backendBase = 0;
    buffer->backendTop = buffer->length;
}

// Copies [begin, end) of the buffer's own bytes to its place in the storage; unsynchronized where
// no draw issued before reads that place.
void GlBackend::WriteBuffer(VertexBufferImpl* buffer, UINT begin, UINT end, bool unsynchronized) {
    // Needs the buffer bound to GL_ARRAY_BUFFER, which BufferChanged does. For example, base 1024
    // and range [64, 128) write 64 bytes at storage offset 1088.
    const GLintptr at = static_cast<GLintptr>(buffer->backendBase + begin);
    const GLsizeiptr bytes = end - begin;
    const uint8_t* from = buffer->data.data() + begin;
    // The mapped path asks GL not to wait for draws still reading the storage. If mapping fails,
    // the ordered glBufferSubData below writes the range.
    if (unsynchronized) {
        void* to = glMapBufferRange(GL_ARRAY_BUFFER, at, bytes, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (to != nullptr) {
            std::memcpy(to, from, static_cast<size_t>(bytes));
            // False: the storage was lost while mapped; the ordered copy below writes it again.
            if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE) return;
        }
    }
    glBufferSubData(GL_ARRAY_BUFFER, at, bytes, from);
}

// The pointer calls record the bound buffer in the vertex array, so a matching key skips the whole
// setup. Each attribute pointer is the draw's byte offset plus the element's offset within a
// vertex.
void GlBackend::ApplyLayout(VertexBufferImpl* buffer, UINT offset, UINT stride, const VertexLayout& layout) {
    if (buffer->backendName == 0) EnsureBuffer(buffer);
    if (m_cache.layoutBuffer == buffer->backendName && m_cache.layoutSignature == layout.signature &&
        m_cache.layoutOffset == offset && m_cache.layoutStride == stride) {
        return;
    }
    BindArrayBuffer(buffer->backendName);
    const GLsizei step = static_cast<GLsizei>(stride);
    auto at = [offset](int elementOffset) {
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) +
                                             static_cast<uintptr_t>(elementOffset));
    };
    // Attribute 0 (position) is enabled for every layout.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, step, at(layout.positionOffset));
    if (layout.colorOffset >= 0) {
        glEnableVertexAttribArray(1);
        // A size of GL_BGRA makes GL read the four bytes of a D3DCOLOR, reorder them to RGBA and
        // normalise them.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, step, at(layout.colorOffset));
    } else {
        // An attribute that the layout lacks is disabled and given a constant: colour white here,
        // texture coordinates (0, 0) and normal (0, 0, 1) below.
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    const int floats2[2] = {layout.texCoord0Offset, layout.texCoord1Offset};
    for (int i = 0; i < 2; ++i) {
        const GLuint index = static_cast<GLuint>(2 + i);
        if (floats2[i] >= 0) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, 2, GL_FLOAT, GL_FALSE, step, at(floats2[i]));
        } else {
            glDisableVertexAttribArray(index);
            glVertexAttrib4f(index, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    if (layout.normalOffset >= 0) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, step, at(layout.normalOffset));
    } else {
        glDisableVertexAttribArray(4);
        glVertexAttrib4f(4, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    // Only a completed setup is recorded, so the key matches what the vertex array holds.
    m_cache.layoutBuffer = buffer->backendName;
    m_cache.layoutSignature = layout.signature;
    m_cache.layoutOffset = offset;
    m_cache.layoutStride = stride;
}

// Order matters: the program is put in use before its uniforms are sent, and each unit's texture
// is bound before its sampler. A fixed-function draw uses unit 0 alone, with its sampler taken
// from sampler state 0.
void GlBackend::Draw(const DrawCall& call) {
    if (!Begin()) return;
    const DeviceState& s = *call.state;
    ApplyViewport(s.viewport);
    ApplyRaster(s);
    if (call.program != nullptr) {
        UseProgram(call.program->backendName);
        ApplyProgramUniforms(call.program, s);
        for (int unit = 0; unit < kGfxProgramTextureUnits; ++unit) {
            BindTexture(unit, static_cast<TextureImpl*>(call.programTextures[unit].texture));
            ApplySampler(unit, call.programTextures[unit].sampler);
        }
    } else {
        FixedProgram* fixed = FixedProgramFor(s);
        if (fixed->name == 0) return; // no program builds for this stage (logged)
        UseProgram(fixed->name);
        ApplyFixedUniforms(fixed, s);
        BindTexture(0, s.textures[0]);
        const DWORD* ss = s.samplerStates[0];
        // Built from the device's sampler states for stage 0, in the form ApplySampler takes for a
        // program's units.
        GfxSampler sampler;
        sampler.addressU = ss[D3DSAMP_ADDRESSU];
        sampler.addressV = ss[D3DSAMP_ADDRESSV];
        sampler.magFilter = ss[D3DSAMP_MAGFILTER];
        sampler.minFilter = ss[D3DSAMP_MINFILTER];
        sampler.mipFilter = ss[D3DSAMP_MIPFILTER];
        sampler.borderColor = ss[D3DSAMP_BORDERCOLOR];
        ApplySampler(0, sampler);
    }
    // The buffer's base in its storage: whole vertices on, or added to the attribute offsets.
    VertexBufferImpl* stream = s.stream;
    if (stream->backendName == 0) EnsureBuffer(stream);
    // Stored for BufferChanged, whose next discard keeps the base a multiple of this stride.
    stream->backendStride = s.streamStride;
    // For example, base 4096 with stride 32 divides evenly, so the first vertex moves by 128 and
    // the attribute offset stays at streamOffset, which keeps ApplyLayout's setup valid across
    // discards. With stride 24, 4096 mod 24 = 16, so the base is added to the offset instead.
    size_t first = call.startVertex;
    size_t offset = s.streamOffset + stream->backendBase;
    if (s.streamStride != 0 && stream->backendBase % s.streamStride == 0) {
        first += stream->backendBase / s.streamStride;
        offset = s.streamOffset;
    }
    ApplyLayout(stream, static_cast<UINT>(offset), s.streamStride, *call.layout);
    glDrawArrays(PrimitiveMode(call.type), static_cast<GLint>(first), static_cast<GLsizei>(call.vertexCount));
}

// The device state is not used: the scissor alone limits the clear. Depth and stencil bits are
// dropped when the back buffer has neither, and nothing is cleared when no bit is left.
void GlBackend::Clear(const DeviceState& state, const RECT& rect, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
    (void)state;
    if (!Begin()) return;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if ((flags & D3DCLEAR_ZBUFFER) && m_depthStencil) bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & D3DCLEAR_STENCIL) && m_depthStencil) bits |= GL_STENCIL_BUFFER_BIT;
    if (bits == 0) return;
    glEnable(GL_SCISSOR_TEST);
    // The rectangle has a top-left origin. On a 600-row buffer, top 100 and bottom 200 give a
    // scissor at y = 400 that is 100 rows high.
    glScissor(rect.left, static_cast<GLint>(m_height) - rect.bottom, rect.right - rect.left,
              rect.bottom - rect.top);
    float rgba[4];
    ColorToFloats(color, rgba);
    // GL's clear obeys the write masks, so they are opened here. rasterValid is then cleared so
    // the next draw restores the device's masks.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    m_cache.rasterValid = false;
}

// When Begin fails, the device counts as lost.
HRESULT GlBackend::Present() {
    if (!Begin()) return D3DERR_DEVICELOST;
    // A window surface that is a device's back buffer is never shown: no other device copies into it.
    if (m_framebuffer != 0 && m_shared->surfaceUser == nullptr) {
        int drawableWidth = 0;
        int drawableHeight = 0;
        // The back buffer is scaled onto the window's drawable, with nearest filtering when the
        // sizes match and linear filtering when they differ.
        SDL_GL_GetDrawableSize(m_window->sdl, &drawableWidth, &drawableHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool same =
            static_cast<UINT>(drawableWidth) == m_width && static_cast<UINT>(drawableHeight) == m_height;
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_width), static_cast<GLint>(m_height), 0, 0,
                          drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    }
    // Swapping an offscreen surface flushes nothing: the frame's draws are sent here, or the driver
    // would gather frame upon frame and draw them all at once when its queue is full.
    if (m_framebuffer == 0) glFlush();
    SDL_GL_SwapWindow(m_window->sdl);
    // The copy bound the read and draw framebuffers separately, so the backend's own framebuffer
    // is bound again for later draws.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return D3D_OK;
}

// glReadPixels with BGRA and UNSIGNED_INT_8_8_8_8_REV packs each pixel as an ARGB word.
HRESULT GlBackend::ReadBack(const RECT& rect, std::vector<uint32_t>* argb) {
    if (!Begin()) return D3DERR_DEVICELOST;
    const UINT width = static_cast<UINT>(rect.right - rect.left);
    const UINT height = static_cast<UINT>(rect.bottom - rect.top);
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glReadPixels(rect.left, static_cast<GLint>(m_height) - rect.bottom, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    argb->resize(rows.size());
    // GL returns rows bottom-up, so row y of the result is row height - 1 - y of what was read.
    // For example, rect top 0 and bottom 100 on a 600-row buffer read from GL row 500.
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(argb->data() + static_cast<size_t>(y) * width,
                    rows.data() + static_cast<size_t>(height - 1 - y) * width,
                    static_cast<size_t>(width) * 4);
    }
    return D3D_OK;
}

// A buffer with no GL storage yet gets all of its bytes now, which covers the changed range. For
// example, take a dynamic buffer of 1000 bytes (2000 of storage) with stride 32 and top 400: a
// discard of [0, 1000) rounds the base to 416, and 416 + 1000 fits. With top 1000 the base rounds
// to 1024, which passes 2000, so the storage is orphaned and the base returns to 0.
void GlBackend::BufferChanged(VertexBufferImpl* buffer, UINT begin, UINT end, bool discard,
                              bool noOverwrite) {
    if (!Begin()) return;
    if (buffer->backendName == 0) {
        EnsureBuffer(buffer);
        return;
    }
    BindArrayBuffer(buffer->backendName);
    // A no-overwrite lock without a discard writes unsynchronized: draws issued before do not read
    // the range.
    bool unsynchronized = noOverwrite;
    if (discard) {
        // Offset `begin` goes to the first free byte, the base kept a multiple of the draws' stride
        // (they then move by their first vertex, not by their attribute offsets) and of 4.
        UINT unit = buffer->backendStride != 0 ? buffer->backendStride : 16;
        // A stride that is not a multiple of 4 is multiplied by 4, which is then a multiple of
        // both. For example, stride 6 gives a unit of 24.
        if (unit % 4 != 0) unit *= 4;
        const size_t top = buffer->backendTop;
        // Top minus begin puts offset `begin` at the first free byte. For example, top 400 and
        // begin 64 give 336, rounded up to 352 for a unit of 32.
        size_t base = top > begin ? top - begin : 0;
        base = (base + unit - 1) / unit * unit;
        const size_t storage = StorageBytes(buffer);
        // A static buffer's storage equals its length, so a nonzero base never fits and a discard
        // orphans it.
        if (base + buffer->length > storage) {
            // Orphan the storage: draws still in flight keep the old one.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(storage), nullptr, StorageUsage(buffer));
            base = 0;
        }
        buffer->backendBase = base;
        buffer->backendTop = base;
        // The top equals the base here, so the write lands past every byte written since the
        // storage was new.
        unsynchronized = true; // past every byte written since the storage was new
    }
    if (end > begin) WriteBuffer(buffer, begin, end, unsynchronized);
    // The top rises to the end of this write in storage, so the next discard starts past it.
    buffer->backendTop = std::max(buffer->backendTop, buffer->backendBase + end);
}

// Cache entries that name the buffer are cleared, because GL may hand the same name to a new
// buffer whose binds the cache would then skip. The fields are reset even when the context is
// gone, so the buffer holds no name from the old storage.
void GlBackend::BufferDestroyed(VertexBufferImpl* buffer) {
    if (buffer->backendName != 0 && Begin()) {
        if (m_cache.layoutBuffer == buffer->backendName) m_cache.layoutBuffer = 0;
        if (m_cache.arrayBuffer == buffer->backendName) m_cache.arrayBuffer = 0;
        glDeleteBuffers(1, &buffer->backendName);
    }
    buffer->backendName = 0;
    buffer->backendBase = 0;
    buffer->backendTop = 0;
}

// As with buffers, a unit still recorded as holding the deleted name is cleared, so a new texture
// given that name is bound again.
void GlBackend::TextureDestroyed(TextureImpl* texture) {
    if (texture->backendName != 0 && Begin()) {
        for (GLuint& bound : m_cache.unitTexture) {
            if (bound == texture->backendName) bound = 0;
        }
        glDeleteTextures(1, &texture->backendName);
    }
    texture->backendName = 0;
}

// Once the GL texture is deleted, all its levels are marked dirty. The next BindTexture makes a
// new GL texture from the stored texels, which clears the marks.
void GlBackend::TextureEvicted(TextureImpl* texture) {
    TextureDestroyed(texture);
    texture->TouchAll();
}

// On failure the log goes to the GL log and, when asked, to errors, whose text it replaces.
HRESULT GlBackend::BuildProgram(ProgramImpl* program, const char* vertexBody, const char* fragmentBody,
                                std::string* errors) {
    if (!Begin()) return D3DERR_DEVICELOST;
    std::string text;
    const GLuint name = Link(vertexBody, fragmentBody, &text);
    // Link leaves the new program in use, so the cache no longer knows what is bound, and the next
    // UseProgram of a nonzero name calls glUseProgram.
    m_cache.program = 0;
    if (name == 0) {
        GfxLog("IDirect3DDevice9::CreateProgram() ->> %s", text.c_str());
        if (errors != nullptr) *errors = text;
        return E_FAIL;
    }
    program->backendName = name;
    // The epilogue locations are -1 when the linked program has no active uniform of that name,
    // and ApplyProgramUniforms then skips them.
    program->epilogueClipPlane = glGetUniformLocation(name, "zvClipPlane0");
    program->epilogueViewport = glGetUniformLocation(name, "zvViewportSize");
    return D3D_OK;
}

// A program in use is unbound first, so the cache does not keep a deleted name that GL could give
// to another program.
void GlBackend::ProgramDestroyed(ProgramImpl* program) {
    if (program->backendName != 0 && Begin()) {
        if (m_cache.program == program->backendName) {
            glUseProgram(0);
            m_cache.program = 0;
        }
        glDeleteProgram(program->backendName);
    }
    program->backendName = 0;
}

// -1 when the program did not build or the context is gone.
int GlBackend::UniformLocation(ProgramImpl* program, const char* name) {
    if (program->backendName == 0 || !Begin()) return -1;
    return glGetUniformLocation(program->backendName, name);
}

// SDL wraps the pixels without copying them and takes a non-const pointer, so the words are copied
// into `pixels`, which outlives the surface. Each row is width * 4 bytes, and the surface is freed
// right after SDL_CreateColorCursor returns.
SDL_Cursor* GlBackend::MakeCursor(const std::vector<uint32_t>& argb, UINT width, UINT height, UINT hotX,
                                  UINT hotY) {
    std::vector<uint32_t> pixels = argb;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(width), static_cast<int>(height),
                                           32, static_cast<int>(width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, static_cast<int>(hotX), static_cast<int>(hotY));
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
        GfxLog("IDirect3DDevice9::SetCursorProperties() ->> no SDL cursor: %s", SDL_GetError());
    return cursor;
}

void GlBackend::FreeCursor(SDL_Cursor* cursor) {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
}

} // namespace

// Makes no GL call; the context and back buffer come with Open.
std::unique_ptr<Backend> MakeGlBackend() {
    return std::make_unique<GlBackend>();
}

} // namespace plat
