// The null backend: the core keeps every state and texel; nothing is rasterised.
#include "platform/gfx/gfx_internal.h"

namespace plat {
namespace {

// A Backend that accepts every call and draws nothing. Open, Present and BuildProgram report
// success, ReadBack reports D3DERR_NOTAVAILABLE and MakeCursor gives no cursor.
class NullBackend final : public Backend {
public:
    GfxBackendKind Kind() const override { return GfxBackendKind::Null; }
    HRESULT Open(HWND, UINT, UINT, D3DFORMAT, bool, bool, UINT) override { return D3D_OK; }
    void Clear(const DeviceState&, const RECT&, DWORD, D3DCOLOR, float, DWORD) override {}
    void Draw(const DrawCall&) override {}
    HRESULT Present() override { return D3D_OK; }
    HRESULT ReadBack(const RECT&, std::vector<uint32_t>*) override { return D3DERR_NOTAVAILABLE; }
    void BufferChanged(VertexBufferImpl*, UINT, UINT, bool, bool) override {}
    void BufferDestroyed(VertexBufferImpl*) override {}
    void TextureDestroyed(TextureImpl*) override {}
    void TextureEvicted(TextureImpl*) override {}
    HRESULT BuildProgram(ProgramImpl*, const char*, const char*, std::string*) override { return D3D_OK; }
    void ProgramDestroyed(ProgramImpl*) override {}
    // Locations are indexes into the program's nullNames. A new name is appended and a known one
    // returns its earlier index, so "a", "b", "a" give 0, 1, 0.
    int UniformLocation(ProgramImpl* program, const char* name) override {
        for (size_t i = 0; i < program->nullNames.size(); ++i) {
            if (program->nullNames[i] == name) return static_cast<int>(i);
        }
        program->nullNames.emplace_back(name);
        return static_cast<int>(program->nullNames.size() - 1);
    }
    SDL_Cursor* MakeCursor(const std::vector<uint32_t>&, UINT, UINT, UINT, UINT) override { return nullptr; }
    void FreeCursor(SDL_Cursor*) override {}
    void Invalidate() override {}
};

} // namespace

std::unique_ptr<Backend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

} // namespace plat
