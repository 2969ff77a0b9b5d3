// Declarations, vertex buffers, textures, surfaces and programs: the CPU copies, locks and counts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "platform/gfx/device_impl.h"
#include "platform/gfx/dx_texts.h"

namespace plat {

// ---- Declarations ---------------------------------------------------------------------------------

DeclarationImpl::DeclarationImpl(DeviceImpl* owner, std::vector<D3DVERTEXELEMENT9> list)
    : device(owner), id(NextObjectId()), elements(std::move(list)) {
    // The layout is derived once at creation, and elements is kept so that GetDeclaration can hand
    // back the exact list.
    layout = LayoutFromElements(elements);
    // Balanced by DropInternal in the destructor, so each live declaration counts once on the
    // device.
    device->HoldInternal();
}

DeclarationImpl::~DeclarationImpl() {
    device->Forget(this);
    device->DropInternal();
}

ULONG DeclarationImpl::AddRef() {
    return ++refs;
}

ULONG DeclarationImpl::Release() {
    const ULONG left = --refs;
    // left is kept in a local because the object may already be deleted when the count is
    // returned.
    Rec("Release", {static_cast<double>(id), static_cast<double>(left)}, S_OK);
    if (left == 0) delete this;
    return left;
}

// The count includes the end marker; with out null only the count is written, so a caller can ask
// for the size first. Three elements give a count of 4, with D3DDECL_END in out[3], so out must
// hold count entries.
HRESULT DeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
    if (count == nullptr) return D3DERR_INVALIDCALL;
    *count = static_cast<UINT>(elements.size() + 1);
    if (out != nullptr) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DDECL_END();
    }
    return D3D_OK;
}

// ---- Vertex buffers -------------------------------------------------------------------------------

VertexBufferImpl::VertexBufferImpl(DeviceImpl* owner, UINT size, DWORD usageFlags, DWORD fvfBits,
                                   D3DPOOL memory)
    : device(owner), id(NextObjectId()), length(size), usage(usageFlags), fvf(fvfBits), pool(memory),
      data(size, 0) {
    device->HoldInternal();
}

VertexBufferImpl::~VertexBufferImpl() {
    device->Forget(this);
    device->DropInternal();
}

ULONG VertexBufferImpl::AddRef() {
    return ++refs;
}

ULONG VertexBufferImpl::Release() {
    const ULONG left = --refs;
    Rec("Release", {static_cast<double>(id), static_cast<double>(left)}, S_OK);
    if (left == 0) delete this;
    return left;
}

HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// Nested locks merge into one range that is reported at the last unlock. With a length of 100,
// Lock(20, 0) covers 20..100, and a second Lock(0, 10) taken while the first is held widens it to
// 0..100.
HRESULT VertexBufferImpl::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    auto done = [&](HRESULT hr) {
        return Rec("VertexBuffer::Lock",
                   {static_cast<double>(id), static_cast<double>(offset), static_cast<double>(size),
                    static_cast<double>(flags)},
                   hr);
    };
    if (out == nullptr) return done(D3DERR_INVALIDCALL);
    *out = nullptr;
    // The test hook counts down and fails exactly the Nth lock; for example failLockIn = 3 lets
    // two locks pass and fails the third, while 0 leaves locking alone.
    if (Hooks().failLockIn > 0 && --Hooks().failLockIn == 0) return done(D3DERR_INVALIDCALL);
    // offset is checked first so that length - offset cannot wrap. The size test avoids computing
    // offset + size, which could overflow UINT: offset 10 with size 0xFFFFFFF0 on a 100-byte
    // buffer is refused.
    if (offset > length || (size > length - offset)) {
        GfxLog("IDirect3DVertexBuffer9::Lock() ->> range %u + %u is outside the buffer of %u bytes", offset,
               size, length);
        return done(D3DERR_INVALIDCALL);
    }
    const UINT end = size == 0 ? length : offset + size;
    // The first lock of a nest resets the summary. Discard sticks if any lock asked for it,
    // no-overwrite survives only if every lock asked for it, and writes are set by any lock that
    // is not read-only.
    if (lockCount == 0) {
        lockBegin = offset;
        lockEnd = end;
        lockDiscard = false;
        lockNoOverwrite = true;
        lockWrites = false;
    } else {
        lockBegin = std::min(lockBegin, offset);
        lockEnd = std::max(lockEnd, end);
    }
    if (flags & D3DLOCK_DISCARD) lockDiscard = true;
    if (!(flags & D3DLOCK_NOOVERWRITE)) lockNoOverwrite = false;
    if (!(flags & D3DLOCK_READONLY)) lockWrites = true;
    ++lockCount;
    *out = data.data() + offset;
    return done(D3D_OK);
}

HRESULT VertexBufferImpl::Unlock() {
    if (lockCount == 0) return Rec("VertexBuffer::Unlock", {static_cast<double>(id)}, D3DERR_INVALIDCALL);
    // The backend hears only when the outermost unlock closes a nest that wrote, and it gets the
    // merged range and flags.
    if (--lockCount == 0 && lockWrites)
        device->backend()->BufferChanged(this, lockBegin, lockEnd, lockDiscard, lockNoOverwrite);
    return Rec("VertexBuffer::Unlock", {static_cast<double>(id)}, D3D_OK);
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = length;
    desc->FVF = fvf;
    return D3D_OK;
}

// ---- Textures -------------------------------------------------------------------------------------

namespace {

// 2 << 20 is 2 MiB.
constexpr size_t kHugePage = size_t{2} << 20;

// Rounds up to a whole multiple of step; for example RoundUp(5, 4) is 8, and a value that is
// already a multiple stays as it is.
size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

} // namespace

TexelBytes::TexelBytes(size_t size) : m_size(size) {
    if (size >= kHugePage) {
        // Mapped with a huge page's slack, then cut to whole huge pages on a huge-page boundary.
        const size_t kept = RoundUp(size, kHugePage);
        // Requesting 3 MiB keeps 4 MiB and maps 6 MiB, so a 2 MiB-aligned start with 4 MiB after
        // it always fits inside the mapping.
        const size_t span = kept + kHugePage;
        void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc(); // as plain new: running out ends the process
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = RoundUp(start, kHugePage);
        // The unaligned head before the boundary is unmapped.
        if (aligned > start) munmap(mapped, aligned - start);
        const uintptr_t end = aligned + kept;
        // The tail beyond the kept length is unmapped too, leaving exactly kept bytes mapped.
        if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
        m_bytes = reinterpret_cast<uint8_t*>(aligned);
        // A nonzero m_mapped marks a mapped block, and Free uses it to choose munmap over free.
        // m_size keeps the requested size, while m_mapped keeps the rounded length.
        m_mapped = kept;
        madvise(m_bytes, m_mapped, MADV_HUGEPAGE); // advice only: small pages serve where it is refused
        return;
    }
    // Zero bytes still get a one-byte block, so m_bytes is never null after construction. calloc
    // zeroes the bytes, as anonymous mappings are zeroed too.
    m_bytes = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (m_bytes == nullptr) throw std::bad_alloc();
}

TexelBytes::~TexelBytes() {
    Free();
}

TexelBytes::TexelBytes(TexelBytes&& other) noexcept
    : m_bytes(other.m_bytes), m_size(other.m_size), m_mapped(other.m_mapped) {
    // The source is left empty, so its destructor frees nothing.
    other.m_bytes = nullptr;
    other.m_size = 0;
    other.m_mapped = 0;
}

TexelBytes& TexelBytes::operator=(TexelBytes&& other) noexcept {
    // A self-move would otherwise free the bytes it is about to keep.
    if (this != &other) {
        Free();
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        m_mapped = other.m_mapped;
        other.m_bytes = nullptr;
        other.m_size = 0;
        other.m_mapped = 0;
    }
    return *this;
}

void TexelBytes::Free() {
    if (m_mapped != 0) {
        munmap(m_bytes, m_mapped);
    } else {
        std::free(m_bytes);
    }
    // The fields are reset so that a second Free, or the destructor after a move, does nothing
    // harmful.
    m_bytes = nullptr;
    m_size = 0;
    m_mapped = 0;
}

TextureImpl::TextureImpl(DeviceImpl* owner, UINT width, UINT height, UINT levelCount, DWORD usageFlags,
                         D3DFORMAT texelFormat, D3DPOOL memory)
    : device(owner), id(NextObjectId()), usage(usageFlags), format(texelFormat), pool(memory) {
    const UINT bytes = FormatBytes(format);
    levels.resize(levelCount);
    for (UINT i = 0; i < levelCount; ++i) {
        Level& level = levels[i];
        level.width = LevelSide(width, i);
        level.height = LevelSide(height, i);
        // Rows are tightly packed; for example a 256-wide level of 4-byte texels has a pitch of
        // 1024.
        level.pitch = level.width * bytes;
        level.bits = TexelBytes(static_cast<size_t>(level.pitch) * level.height);
    }
    TouchAll();
    device->HoldInternal();
}

TextureImpl::~TextureImpl() {
    device->Forget(this);
    device->DropInternal();
}

ULONG TextureImpl::AddRef() {
    return ++refs;
}

ULONG TextureImpl::Release() {
    const ULONG left = --refs;
    Rec("Release", {static_cast<double>(id), static_cast<double>(left)}, S_OK);
    if (left == 0) delete this;
    return left;
}

HRESULT TextureImpl::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

DWORD TextureImpl::GetLevelCount() {
    return static_cast<DWORD>(levels.size());
}

// The level is not range-checked here. GetLevelDesc checks it, and a surface's level was checked
// when GetSurfaceLevel created it.
void TextureImpl::Describe(UINT level, D3DSURFACE_DESC* desc) const {
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
}

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (desc == nullptr || level >= levels.size()) return D3DERR_INVALIDCALL;
    Describe(level, desc);
    return D3D_OK;
}

HRESULT TextureImpl::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (surface == nullptr) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // *surface is cleared first, so a bad level leaves the caller holding null.
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    *surface = new SurfaceImpl(this, level);
    return D3D_OK;
}

namespace {

// Rejects negative, empty or inverted rectangles and any that pass the level's edges; right and
// bottom are exclusive. On a 64 x 64 level {0,0,64,64} passes, {0,0,65,64} fails and {10,10,10,20}
// fails as empty. The casts run only after left and top are known to be non-negative and right and
// bottom lie beyond them.
bool RectInside(const RECT& rect, UINT width, UINT height) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<UINT>(rect.right) <= width && static_cast<UINT>(rect.bottom) <= height;
}

// Shared by the texture and surface paths, so a level locked through one is refused through the
// other; each level holds at most one lock at a time.
HRESULT LockLevel(TextureImpl* texture, UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (locked == nullptr || index >= texture->levels.size()) return D3DERR_INVALIDCALL;
    TextureImpl::Level& level = texture->levels[index];
    if (level.locked) {
        GfxLog("IDirect3DTexture9::LockRect() ->> level %u is locked already", index);
        return D3DERR_INVALIDCALL;
    }
    RECT area = {0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    if (rect != nullptr) {
        if (!RectInside(*rect, level.width, level.height)) {
            GfxLog("IDirect3DTexture9::LockRect() ->> rect {%d, %d, %d, %d} is outside level %u (%u x %u)",
                   rect->left, rect->top, rect->right, rect->bottom, index, level.width, level.height);
            return D3DERR_INVALIDCALL;
        }
        area = *rect;
    }
    level.locked = true;
    level.lockWrites = !(flags & D3DLOCK_READONLY);
    locked->Pitch = static_cast<INT>(level.pitch);
    // The pointer starts at the rectangle's top-left corner while Pitch stays the full level
    // pitch; for example a pitch of 1024 with 4-byte texels and the corner (8, 2) gives an offset
    // of 2 * 1024 + 8 * 4 = 2080.
    locked->pBits = level.bits.data() + static_cast<size_t>(area.top) * level.pitch +
                    static_cast<size_t>(area.left) * FormatBytes(texture->format);
    return D3D_OK;
}

HRESULT UnlockLevel(TextureImpl* texture, UINT index) {
    if (index >= texture->levels.size() || !texture->levels[index].locked) return D3DERR_INVALIDCALL;
    TextureImpl::Level& level = texture->levels[index];
    level.locked = false;
    // Only a lock that could write marks the level as touched; read-only locks leave it as it was.
    if (level.lockWrites) texture->Touch(index);
    return D3D_OK;
}

} // namespace

HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const HRESULT hr = LockLevel(this, level, locked, rect, flags);
    return Rec("Texture::LockRect",
               {static_cast<double>(id), static_cast<double>(level), static_cast<double>(flags)}, hr);
}

HRESULT TextureImpl::UnlockRect(UINT level) {
    return Rec("Texture::UnlockRect", {static_cast<double>(id), static_cast<double>(level)},
               UnlockLevel(this, level));
}

// The rectangle is only recorded and changes no texture state; a null rectangle is recorded with
// the id alone.
HRESULT TextureImpl::AddDirtyRect(const RECT* rect) {
    if (rect == nullptr) return Rec("Texture::AddDirtyRect", {static_cast<double>(id)}, D3D_OK);
    return Rec("Texture::AddDirtyRect",
               {static_cast<double>(id), static_cast<double>(rect->left), static_cast<double>(rect->top),
                static_cast<double>(rect->right), static_cast<double>(rect->bottom)},
               D3D_OK);
}

// ---- Surfaces -------------------------------------------------------------------------------------

SurfaceImpl::SurfaceImpl(TextureImpl* owner, UINT index) : texture(owner), level(index), id(NextObjectId()) {
    // The surface holds the texture for its whole life, balanced by DropInternal in the
    // destructor.
    texture->HoldInternal();
}

SurfaceImpl::~SurfaceImpl() {
    texture->DropInternal();
}

ULONG SurfaceImpl::AddRef() {
    return ++refs;
}

ULONG SurfaceImpl::Release() {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT SurfaceImpl::GetDevice(IDirect3DDevice9** out) {
    return texture->GetDevice(out);
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    texture->Describe(level, desc);
    return D3D_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const HRESULT hr = LockLevel(texture, level, locked, rect, flags);
    // Recorded under the texture's id, so surface locks line up with the texture's own lock
    // records.
    return Rec("Surface::LockRect",
               {static_cast<double>(texture->id), static_cast<double>(level), static_cast<double>(flags)},
               hr);
}

HRESULT SurfaceImpl::UnlockRect() {
    return Rec("Surface::UnlockRect", {static_cast<double>(texture->id), static_cast<double>(level)},
               UnlockLevel(texture, level));
}

// ---- Programs -------------------------------------------------------------------------------------

ProgramImpl::ProgramImpl(DeviceImpl* owner) : device(owner), id(NextObjectId()) {
    device->HoldInternal();
}

ProgramImpl::~ProgramImpl() {
    device->Forget(this);
    device->DropInternal();
}

ULONG ProgramImpl::AddRef() {
    return ++refs;
}

ULONG ProgramImpl::Release() {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

int ProgramImpl::GetUniformLocation(const char* name) {
    if (name == nullptr) return -1;
    return device->backend()->UniformLocation(this, name);
}

// A linear search by location. A location seen for the first time gets a new entry, and a negative
// location gives null, so every setter ignores it. The pointer is valid only until the next Slot
// call, since push_back may move the entries.
UniformValue* ProgramImpl::Slot(int location) {
    if (location < 0) return nullptr;
    for (UniformValue& value : uniforms) {
        if (value.location == location) return &value;
    }
    uniforms.push_back(UniformValue{location, 0, 0, true, {}, 0});
    return &uniforms.back();
}

void ProgramImpl::SetInt(int location, int value) {
    if (UniformValue* slot = Slot(location)) {
        // kind 0 is an integer, 1 is floats and 2 is a matrix. For floats, count 0 marks a single
        // float and a positive count is a number of four-float vectors.
        slot->kind = 0;
        slot->count = 1;
        slot->integer = value;
        slot->dirty = true;
    }
}

void ProgramImpl::SetFloat(int location, float value) {
    const float vector[4] = {value, 0, 0, 0};
    if (UniformValue* slot = Slot(location)) {
        slot->kind = 1;
        slot->count = 0; // a single float
        slot->floats.assign(vector, vector + 1);
        slot->dirty = true;
    }
}

void ProgramImpl::SetVector(int location, const float value[4]) {
    SetVectorArray(location, value, 1);
}

void ProgramImpl::SetVectorArray(int location, const float* values, int count) {
    if (values == nullptr || count <= 0) return;
    if (UniformValue* slot = Slot(location)) {
        slot->kind = 1;
        slot->count = count;
        // values must point at count * 4 floats; for example count 3 stores 12 floats.
        slot->floats.assign(values, values + static_cast<size_t>(count) * 4);
        slot->dirty = true;
    }
}

void ProgramImpl::SetMatrix(int location, const D3DMATRIX& value) {
    if (UniformValue* slot = Slot(location)) {
        slot->kind = 2;
        slot->count = 1;
        // The 16 floats are stored row by row, from m[0][0] to m[3][3].
        slot->floats.assign(&value.m[0][0], &value.m[0][0] + 16);
        slot->dirty = true;
    }
}

} // namespace plat
