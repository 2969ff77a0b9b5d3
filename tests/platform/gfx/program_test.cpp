// What the effect layer builds on: program draws with their own texture units and the shared vertex
// epilogue.
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// Only the body. zvTexCoord0, zvPosition and ZarvoEmit are not declared here and must come from
// the device's shared epilogue.
const char kVertexBody[] = R"(
uniform mat4 uWvp;
out vec2 vUv;
void main() {
    vUv = zvTexCoord0;
    ZarvoEmit(uWvp * vec4(zvPosition, 1.0));
}
)";

// Only unit 1 decides the colour. Unit 0 is sampled but multiplied by zero.
const char kFragmentBody[] = R"(
uniform vec4 uTint;
in vec2 vUv;
out vec4 color;
void main() {
    color = texture(zvTexture1, vUv) * uTint + texture(zvTexture0, vUv) * vec4(0.0, 0.0, 0.0, 0.0);
}
)";

TEST_P(GfxDevice, ProgramDrawsUseTheirOwnUnitsAndTheSharedEpilogue) {
    IDirect3DDevice9* device = dev.device;
    plat::GfxProgram* program = nullptr;
    std::string errors;
    ASSERT_EQ(device->CreateProgram(kVertexBody, kFragmentBody, &program, &errors), D3D_OK) << errors;
    const int wvp = program->GetUniformLocation("uWvp");
    const int tint = program->GetUniformLocation("uTint");
    ASSERT_GE(wvp, 0);
    ASSERT_GE(tint, 0);
    program->SetMatrix(wvp, GameOrtho(64, 32));
    // The tint halves green: texel 0xFF408020 times (1, 0.5, 1, 1) gives about 0xFF404020, the
    // value checked on GL.
    const float half[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    program->SetVector(tint, half);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF408020u;
    texture->UnlockRect(0);
    // Only unit 1 gets the texture, with a linear min filter; the other units stay default.
    plat::GfxProgramTexture units[plat::kGfxProgramTextureUnits];
    units[1].texture = texture;
    units[1].sampler.minFilter = D3DTEXF_LINEAR;

    // A white fixed-function quad over the whole target, then the program's quad under the clip
    // plane (0, 1, 0, 0), which keeps the upper half.
    const D3DMATRIX projection = GameOrtho(64, 32);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    QuadDrawer drawer(device);
    device->BeginScene();
    ASSERT_EQ(drawer.Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0.0f, 0xFFFFFFFFu), D3D_OK);
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    device->SetClipPlane(0, plane);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    EXPECT_EQ(device->DrawPrimitiveWithProgram(program, units, D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // First vertex 131072/24 - 3 = 5458. Two strip triangles need vertices 5458..5461, but 5460 is
    // the last whole vertex in the drawer's buffer, so the call is refused.
    EXPECT_EQ(device->DrawPrimitiveWithProgram(program, units, D3DPT_TRIANGLESTRIP, 131072 / 24 - 3, 2),
              D3DERR_INVALIDCALL);
    device->EndScene();
    // Pixels and compile errors are checked only on the GL backend.
    if (GetParam() == GfxBackendKind::GL) {
        EXPECT_TRUE(Near(Pixel(device, 10, 3), 0xFF404020u)) << Hex(Pixel(device, 10, 3));
        // Row 29 is in the lower half, where the plane removed the program's quad and the white
        // one shows.
        EXPECT_EQ(Pixel(device, 10, 29), 0xFFFFFFFFu) << "the plane clips the program draw";

        plat::GfxProgram* broken = nullptr;
        errors.clear();
        EXPECT_EQ(device->CreateProgram(kVertexBody, "void main() { nonsense; }", &broken, &errors), E_FAIL);
        EXPECT_EQ(broken, nullptr);
        EXPECT_FALSE(errors.empty());
    }
    texture->Release();
    // The program's last reference is dropped here, so Release must report zero.
    EXPECT_EQ(program->Release(), 0u);
}

} // namespace
} // namespace gfxtest
