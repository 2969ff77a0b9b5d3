// Inside the drawing layer: the device core's objects, the backend interface between the core and
// its GL and null backends, logging, recording, hooks and pixel helpers. Not for the engine.
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/gfx_hooks.h"

struct SDL_Cursor;

namespace plat {

// ---- Logging, recording, hooks ------------------------------------------------------------------

void GfxLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool RecordingOn();
void RecordCall(const char* name, std::initializer_list<double> args, HRESULT result);

// Records when the recorder is on; answers `result`.
inline HRESULT Rec(const char* name, std::initializer_list<double> args, HRESULT result) {
    if (RecordingOn()) RecordCall(name, args, result);
    return result;
}

struct HookState {
    int failResetCount;
    HRESULT failResetResult;
    int failLockIn; // 0: no lock fails; n: the n-th next vertex-buffer lock fails
    HRESULT cooperativeResult;
    DWORD failCreateFlags;
    DWORD vertexShaderVersion;
    D3DFORMAT rejectedDepth[8];
    int rejectedDepthCount;
    bool haveModes;
    D3DDISPLAYMODE desktop;
    D3DDISPLAYMODE modes[64];
    UINT modeCount;
    bool specialiseFixed;
    int failFixedBuilds;
};
HookState& Hooks();
GfxFixedProgramCounts& FixedProgramCounts();

uint32_t NextObjectId();

class DeviceImpl;
// The live devices, for hooks that act on all of them.
std::vector<DeviceImpl*>& LiveDevices();

// ---- Pixels ---------------------------------------------------------------------------------------

// Bytes per texel of the formats the layer stores or reads (0 for others).
UINT FormatBytes(D3DFORMAT format);
// True for the formats a texture can be made in.
bool IsTextureFormat(D3DFORMAT format);
uint32_t ReadArgb(D3DFORMAT format, const uint8_t* texel);
void WriteArgb(D3DFORMAT format, uint8_t* texel, uint32_t argb);
// `count` texels read in one format and written in another, as ReadArgb then WriteArgb would, a
// texel equal to the colour key (when it is not 0) written as 0.
void ConvertTexels(D3DFORMAT fromFormat, const uint8_t* from, D3DFORMAT toFormat, uint8_t* to, UINT count,
                   D3DCOLOR colorKey);
// Sides of level `level` of a width x height texture.
UINT LevelSide(UINT side, UINT level);
// Number of levels of the whole chain down to 1 x 1.
UINT FullChainLevels(UINT width, UINT height);

// ---- Vertex layouts -------------------------------------------------------------------------------

struct VertexLayout {
    bool drawable = false;       // has a float3 position
    bool pretransformed = false; // POSITIONT or XYZRHW: refused by draws
    int positionOffset = -1;
    int colorOffset = -1;
    int texCoord0Offset = -1;
    int texCoord1Offset = -1;
    int normalOffset = -1;
    UINT size = 0; // end of the last element within a vertex
    uint32_t signature = 0;
};
VertexLayout LayoutFromFvf(DWORD fvf);
VertexLayout LayoutFromElements(const std::vector<D3DVERTEXELEMENT9>& elements);

// ---- Objects --------------------------------------------------------------------------------------

class DeviceImpl;
class Direct3D9Impl;

class DeclarationImpl final : public IDirect3DVertexDeclaration9 {
public:
    DeclarationImpl(DeviceImpl* device, std::vector<D3DVERTEXELEMENT9> elements);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    DeviceImpl* device;
    uint32_t id;
    ULONG refs = 1;
    std::vector<D3DVERTEXELEMENT9> elements; // without the end element
    VertexLayout layout;

private:
    ~DeclarationImpl() override;
};

class VertexBufferImpl final : public IDirect3DVertexBuffer9 {
public:
    VertexBufferImpl(DeviceImpl* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    DeviceImpl* device;
    uint32_t id;
    ULONG refs = 1;
    UINT length;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;
    std::vector<uint8_t> data;
    int lockCount = 0;
    UINT lockBegin = 0; // the changed range of the open locks
    UINT lockEnd = 0;
    bool lockDiscard = false;
    bool lockNoOverwrite = false; // every open lock promised not to overwrite what draws use
    bool lockWrites = false;
    uint32_t backendName = 0;
    size_t backendBase = 0; // where offset 0 lies in the backend's storage
    size_t backendTop = 0;  // the end of what was written there since the storage was new
    UINT backendStride = 0; // the stride of the last draw from it

private:
    ~VertexBufferImpl() override;
};

// A level's texels, zeroed, from memory the system zeroes as it first hands the pages out: a
// loader that writes only its picture never touches the padding's pages. Large levels are mapped
// whole and asked for huge pages (one fault per 2 MB instead of one per 4 KB); small ones come
// from calloc.
class TexelBytes {
public:
    TexelBytes() = default;
    explicit TexelBytes(size_t size);
    ~TexelBytes();
    TexelBytes(TexelBytes&& other) noexcept;
    TexelBytes& operator=(TexelBytes&& other) noexcept;
    TexelBytes(const TexelBytes&) = delete;
    TexelBytes& operator=(const TexelBytes&) = delete;

    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_size; }

private:
    void Free();

    uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0; // bytes mapped; 0: from calloc
};

class TextureImpl final : public IDirect3DTexture9 {
public:
    struct Level {
        UINT width;
        UINT height;
        UINT pitch;
        TexelBytes bits;
        bool locked = false;
        bool lockWrites = false;
    };

    TextureImpl(DeviceImpl* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override;

    // References surfaces hold on their texture: counted, not recorded.
    void HoldInternal() { ++refs; }
    void DropInternal() {
        if (--refs == 0) delete this;
    }

    // Marks a level's texels as changed for the backend.
    void Touch(UINT level) { dirtyLevels |= 1u << level; }
    void TouchAll() { dirtyLevels = (levels.size() >= 32) ? ~0u : ((1u << levels.size()) - 1); }
    void Describe(UINT level, D3DSURFACE_DESC* desc) const;

    DeviceImpl* device;
    uint32_t id;
    ULONG refs = 1;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    std::vector<Level> levels;
    uint32_t dirtyLevels = 0;
    uint32_t backendName = 0;

private:
    ~TextureImpl() override;
};

class SurfaceImpl final : public IDirect3DSurface9 {
public:
    SurfaceImpl(TextureImpl* texture, UINT level);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    TextureImpl::Level& GetLevel() { return texture->levels[level]; }

    TextureImpl* texture; // held with a reference
    UINT level;
    uint32_t id;
    ULONG refs = 1;

private:
    ~SurfaceImpl() override;
};

struct UniformValue {
    int location;
    int kind; // 0 int, 1 floats, 2 matrix
    int count;
    bool dirty;
    std::vector<float> floats;
    int integer;
};

class ProgramImpl final : public GfxProgram {
public:
    explicit ProgramImpl(DeviceImpl* device);
    ULONG AddRef() override;
    ULONG Release() override;
    int GetUniformLocation(const char* name) override;
    void SetInt(int location, int value) override;
    void SetFloat(int location, float value) override;
    void SetVector(int location, const float value[4]) override;
    void SetVectorArray(int location, const float* values, int count) override;
    void SetMatrix(int location, const D3DMATRIX& value) override;

    UniformValue* Slot(int location);

    DeviceImpl* device;
    uint32_t id;
    ULONG refs = 1;
    std::vector<std::string> nullNames; // the null device's locations
    std::vector<UniformValue> uniforms;
    uint32_t backendName = 0;
    int epilogueClipPlane = -1;
    int epilogueClipEnable = -1;
    int epilogueViewport = -1;

private:
    ~ProgramImpl() override;
};

// Every state a draw depends on.
struct DeviceState : GfxValueStates {
    TextureImpl* textures[kD3DMaxStages];
    DeclarationImpl* declaration;
    DWORD fvf;
    VertexBufferImpl* stream;
    UINT streamOffset;
    UINT streamStride;
    uint32_t transformVersion;
};

// What the backend needs for one draw.
struct DrawCall {
    const DeviceState* state;
    const VertexLayout* layout;
    D3DPRIMITIVETYPE type;
    UINT startVertex;
    UINT vertexCount;
    ProgramImpl* program;                     // null: the fixed-function stage
    const GfxProgramTexture* programTextures; // kGfxProgramTextureUnits of them
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual GfxBackendKind Kind() const = 0;
    // Makes (or remakes) the back buffer. Errors are logged by the backend.
    virtual HRESULT Open(HWND window, UINT width, UINT height, D3DFORMAT format, bool depth, bool windowed,
                         UINT interval) = 0;
    virtual void Clear(const DeviceState& state, const RECT& rect, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    virtual HRESULT Present() = 0;
    virtual HRESULT ReadBack(const RECT& rect, std::vector<uint32_t>* argb) = 0;
    // The range written under the locks just closed. Direct3D's meaning holds: after a discard the
    // rest of the buffer is undefined and draws issued before keep what they read; after a
    // no-overwrite lock the caller has left alone what draws issued before read; after a plain
    // lock those draws still read the old contents.
    virtual void BufferChanged(VertexBufferImpl* buffer, UINT begin, UINT end, bool discard,
                               bool noOverwrite) = 0;
    virtual void BufferDestroyed(VertexBufferImpl* buffer) = 0;
    virtual void TextureDestroyed(TextureImpl* texture) = 0;
    virtual void TextureEvicted(TextureImpl* texture) = 0;
    virtual HRESULT BuildProgram(ProgramImpl* program, const char* vertexBody, const char* fragmentBody,
                                 std::string* errors) = 0;
    virtual void ProgramDestroyed(ProgramImpl* program) = 0;
    // -1 when the program has no such uniform.
    virtual int UniformLocation(ProgramImpl* program, const char* name) = 0;
    // An SDL colour cursor from ARGB words (null where SDL cannot make one).
    virtual SDL_Cursor* MakeCursor(const std::vector<uint32_t>& argb, UINT width, UINT height, UINT hotX,
                                   UINT hotY) = 0;
    virtual void FreeCursor(SDL_Cursor* cursor) = 0;
    virtual void Invalidate() = 0;
};

std::unique_ptr<Backend> MakeNullBackend();
std::unique_ptr<Backend> MakeGlBackend();

// The default states of a new or reset device.
void SetDefaultState(DeviceState* state, UINT backBufferWidth, UINT backBufferHeight);

} // namespace plat
