// The device on both backends: resources, locks, refusals, loss and reset rules, the object's
// modes and formats.
#include <cstring>

#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// Creates one texture with usage 0 and answers it. The EXPECT here does not stop the test on
// failure, so callers ASSERT_NE on the result before using it. A levels value of 0 asks for the
// full chain: an 8x4 texture then has the four levels 8x4, 4x2, 2x1 and 1x1.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               D3DPOOL pool, UINT levels = 1) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, 0, format, pool, &texture, nullptr), D3D_OK);
    return texture;
}

// Writes a pattern into level 0 through a lock; answers the words written (A8: alpha only).
std::vector<uint32_t> FillPattern(IDirect3DTexture9* texture, uint32_t seed) {
    // The level's size and format decide how many texels are written and whether each takes one
    // byte or four.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::vector<uint32_t> written;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows advance by the lock's Pitch rather than by width times bytes, because a row in the
        // locked memory may be longer than its texels.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            // The OR sets the low bit of the top byte, so the alpha byte is never zero. That keeps
            // every written word apart from the zeros of an unwritten texel. With seed 0xFF000000
            // at x=1, y=0, the sum wraps to 0x00030507 and the OR turns it into 0x01030507.
            const uint32_t value = (seed + x * 0x01030507u + y * 0x0B0D1113u) | 0x01000000u;
            // For A8 only the top byte is stored, and the recorded word keeps just that byte in
            // the alpha position. ReadLevel is expected to answer A8 texels in that same form.
            if (desc.Format == D3DFMT_A8) {
                row[x] = static_cast<uint8_t>(value >> 24);
                written.push_back(value & 0xFF000000u);
            } else {
                // memcpy writes the word in native byte order without needing an aligned pointer.
                std::memcpy(row + x * 4, &value, 4);
                written.push_back(value);
            }
        }
    }
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return written;
}

// ---- Resources ----------------------------------------------------------------------------------

TEST_P(GfxDevice, LockedTexelsComeBackForA8R8G8B8AndA8) {
    // The same lock rules are checked for a four-byte format and a one-byte format.
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_A8}) {
        SCOPED_TRACE(format);
        // Passing 0 levels asks for the full chain, so the 8x4 texture has four levels and level 1
        // is 4x2.
        IDirect3DTexture9* texture = MakeTexture(dev.device, 8, 4, format, D3DPOOL_MANAGED, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelCount(), 4u);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, 4u);
        EXPECT_EQ(desc.Height, 2u);
        EXPECT_EQ(desc.Format, format);
        const std::vector<uint32_t> written = FillPattern(texture, 0x10203040u);
        EXPECT_EQ(ReadLevel(texture, 0), written);

        // A sub-rect lock points at the rect's first texel; a second lock of the level is refused.
        const RECT rect = {2, 1, 5, 3};
        D3DLOCKED_RECT locked{};
        // The rect {2,1,5,3} starts at column 2 of row 1, so the returned pointer should point at
        // written[1*8+2], which is index 10 of the 8-wide level.
        ASSERT_EQ(texture->LockRect(0, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
        uint32_t first = 0;
        if (format == D3DFMT_A8) {
            // An A8 texel is one byte, shifted into the top byte to match the form FillPattern
            // recorded.
            first = uint32_t{*static_cast<uint8_t*>(locked.pBits)} << 24;
        } else {
            std::memcpy(&first, locked.pBits, 4);
        }
        EXPECT_EQ(first, written[1 * 8 + 2]);
        D3DLOCKED_RECT again{};
        // The level is still locked from the sub-rect lock, so a second lock is refused.
        EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        // Unlocking a level that is not locked is refused too.
        EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
        // The rect's right edge of 9 passes the level's width of 8, so the lock is refused.
        const RECT outside = {6, 2, 9, 4};
        EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
        // The helper's reference was the only one, so Release answers 0.
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_P(GfxDevice, VertexBufferLocksStayInsideItsBytes) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    // A dynamic buffer of 131072 bytes in the default pool; the cases below probe its last bytes.
    ASSERT_EQ(dev.device->CreateVertexBuffer(131072, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 131072u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    struct Case {
        UINT offset, size;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {0, 0, D3DLOCK_DISCARD, D3D_OK},
        {0, 0, 0, D3D_OK},
        {0, 200000, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {131072 - 24, 24, 0, D3D_OK},
        {131072 - 24, 25, 0, D3DERR_INVALIDCALL},
        {131072, 1, 0, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, c.flags), c.expected) << c.offset << " + " << c.size;
        // Only a lock that succeeded is unlocked, so each case starts with the buffer unlocked.
        if (SUCCEEDED(c.expected)) {
            EXPECT_NE(data, nullptr);
            EXPECT_EQ(buffer->Unlock(), D3D_OK);
        }
    }
    // After every case the buffer is unlocked, so one more Unlock is refused.
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_P(GfxDevice, TextureFormatsOutsideTheThreeAreRefusedWithALogLine) {
    // None of these formats is one of the three accepted below, so each create is refused.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_L8, D3DFMT_DXT1}) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(dev.device->CreateTexture(16, 16, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
                  D3DERR_INVALIDCALL);
        // A refused create leaves the output pointer null.
        EXPECT_EQ(texture, nullptr);
    }
    // The log names the refused format.
    EXPECT_TRUE(log.Contains("D3DFMT_R5G6B5"));
    EXPECT_TRUE(log.Contains("D3DFMT_DXT1"));
    // The three accepted formats also work in the default pool.
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8}) {
        IDirect3DTexture9* texture = MakeTexture(dev.device, 16, 16, format, D3DPOOL_DEFAULT);
        ASSERT_NE(texture, nullptr);
        texture->Release();
    }
}

TEST_P(GfxDevice, SystemMemoryTexturesCannotBeBound) {
    IDirect3DTexture9* texture = MakeTexture(dev.device, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_NE(texture, nullptr);
    // A system-memory texture can only serve as a copy source; binding it is refused and logged.
    EXPECT_EQ(dev.device->SetTexture(0, texture), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.Contains("system-memory texture cannot be bound"));
    IDirect3DBaseTexture9* bound = nullptr;
    // The refused bind left stage 0 empty.
    dev.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
}

TEST_P(GfxDevice, UpdateTextureCopiesEachLevelsOverlapIntoTheDefaultPool) {
    // The source is 8x8 and the destination 16x4, so only the 8x4 overlap is copied.
    IDirect3DTexture9* source = MakeTexture(dev.device, 8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    IDirect3DTexture9* destination = MakeTexture(dev.device, 16, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    const std::vector<uint32_t> written = FillPattern(source, 0xFF000000u);
    ASSERT_EQ(dev.device->UpdateTexture(source, destination), D3D_OK);
    const std::vector<uint32_t> copied = ReadLevel(destination, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Columns 8 to 15 lie outside the source and stay 0. FillPattern never writes 0, so
            // any stray copy there would show.
            EXPECT_EQ(copied[y * 16 + x], x < 8 ? written[y * 8 + x] : 0u) << x << "," << y;
        }
    }
    // Managed destinations and mixed formats are refused.
    IDirect3DTexture9* managed = MakeTexture(dev.device, 8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DTexture9* alpha = MakeTexture(dev.device, 8, 8, D3DFMT_A8, D3DPOOL_DEFAULT);
    // A managed destination is refused, and so is an A8 destination fed from A8R8G8B8.
    EXPECT_EQ(dev.device->UpdateTexture(source, managed), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev.device->UpdateTexture(source, alpha), D3DERR_INVALIDCALL);

    // Only the GL backend renders pixels, so the on-screen check runs only there.
    if (GetParam() == GfxBackendKind::GL) {
        // The copy shows on screen: the destination drawn point-sampled, one texel per pixel.
        const D3DMATRIX projection = GameOrtho(64, 32);
        const D3DMATRIX identity = Identity();
        dev.device->SetTransform(D3DTS_WORLD, &identity);
        dev.device->SetTransform(D3DTS_VIEW, &identity);
        dev.device->SetTransform(D3DTS_PROJECTION, &projection);
        QuadDrawer drawer(dev.device);
        dev.device->BeginScene();
        dev.device->SetTexture(0, destination);
        // Edges at -0.5 and 15.5 put each pixel centre on a texel centre of the 16x4 destination,
        // so pixel (x,y) reads texel (x,y).
        ASSERT_EQ(drawer.Quad(-0.5f, -0.5f, 15.5f, 3.5f, 0.0f, 0xFFFFFFFFu), D3D_OK);
        dev.device->EndScene();
        // Pixel (3,2) lies in the copied part and should match written[2*8+3], which is index 19.
        // Near allows for small rendering error.
        EXPECT_TRUE(Near(Pixel(dev.device, 3, 2), written[2 * 8 + 3]));
        EXPECT_TRUE(Near(Pixel(dev.device, 7, 0), written[7]));
        // Unbinding before the Release calls keeps the device from still pointing at the
        // destination.
        dev.device->SetTexture(0, nullptr);
    }
    source->Release();
    destination->Release();
    managed->Release();
    alpha->Release();
}

TEST_P(GfxDevice, DrawsAreRefusedOutsideAScenePastTheBufferOrWithoutALayout) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(
        dev.device->CreateVertexBuffer(24 * 4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
        D3D_OK);
    // A stride of 24 over 96 bytes gives exactly four vertices. The declaration test below pairs
    // FVF 0x142 with a 24-byte layout.
    dev.device->SetStreamSource(0, buffer, 0, 24);
    dev.device->SetFVF(0x142);
    // With the layout and buffer set, a draw is still refused outside BeginScene/EndScene.
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL); // no scene
    dev.device->BeginScene();
    // A strip of 2 triangles needs 4 vertices and fits. A strip of 3 needs 5, and a strip of 2
    // starting at vertex 1 reaches vertex 4, so both are refused.
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    // A line list of 2 lines needs 4 vertices, while a triangle list of 2 triangles needs 6.
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_LINELIST, 0, 2), D3D_OK);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    // Start and count chosen so that 32-bit vertex arithmetic would wrap; the draw must be refused
    // rather than wrap into range.
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFF0u, 0xFFFFF), D3DERR_INVALIDCALL);
    // Setting an offset of 24 skips one vertex and leaves 3, too few for the 4-vertex strip.
    EXPECT_EQ(dev.device->SetStreamSource(0, buffer, 24, 24), D3D_OK);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    dev.device->SetFVF(0);
    dev.device->SetStreamSource(0, buffer, 0, 24);
    // With FVF 0 and no declaration set, the device has no vertex layout and refuses the draw.
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL); // no layout
    dev.device->EndScene();
    // Once the buffer is released, the device no longer reports it on stream 0.
    buffer->Release();
    // A released buffer is unbound.
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 1, stride = 1;
    dev.device->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, nullptr);
}

TEST_P(GfxDevice, DeclarationZeroAndFvf142DescribeOneLayout) {
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // Position, colour and texcoord sit at offsets 0, 12 and 16, which totals the 24-byte stride
    // used below.
    ASSERT_EQ(dev.device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    UINT count = 0;
    // A null element array asks only for the count, and that count includes the end marker, giving
    // 4.
    declaration->GetDeclaration(nullptr, &count);
    EXPECT_EQ(count, 4u);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(dev.device->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    dev.device->SetStreamSource(0, buffer, 0, 24);
    dev.device->BeginScene();
    dev.device->SetVertexDeclaration(declaration);
    // fvf starts at 1 so the check sees GetFVF overwrite it. Setting a declaration clears the FVF
    // to 0.
    DWORD fvf = 1;
    dev.device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Setting an FVF in turn clears the declaration. current starts non-null so the cleared value
    // is visible.
    dev.device->SetFVF(0x142);
    IDirect3DVertexDeclaration9* current = declaration;
    dev.device->GetVertexDeclaration(&current);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(dev.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev.device->EndScene();
    // Once the FVF replaced it, the declaration's count returns to 0.
    EXPECT_EQ(declaration->Release(), 0u);
    buffer->Release();
}

TEST_P(GfxDevice, ReferenceCountsAnswerTheNewCount) {
    IDirect3DTexture9* texture = MakeTexture(dev.device, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_NE(texture, nullptr);
    // AddRef and Release answer the count after the change.
    EXPECT_EQ(texture->AddRef(), 2u);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    EXPECT_EQ(texture->Release(), 2u); // the surface holds one
    EXPECT_EQ(texture->Release(), 1u);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(surface->Release(), 0u); // and the texture goes with it
    // The fixture holds one device reference, so AddRef answers 2.
    EXPECT_EQ(dev.device->AddRef(), 2u);
    EXPECT_EQ(dev.device->Release(), 1u);
}

// ---- Device life ----------------------------------------------------------------------------------

TEST_P(GfxDevice, ResetWaitsForDefaultPoolResourcesThenRestoresDefaults) {
    IDirect3DDevice9* device = dev.device;
    IDirect3DVertexBuffer9* buffer = nullptr;
    // One buffer and one texture in the default pool: each must be released before Reset can
    // succeed.
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    IDirect3DTexture9* texture = MakeTexture(device, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DTexture9* managed = MakeTexture(device, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const std::vector<uint32_t> written = FillPattern(managed, 0x80000000u);

    // Every one of these changes is checked again below, once after the refused resets and once
    // after the successful one.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetTexture(0, managed);
    const D3DVIEWPORT9 small = {4, 4, 8, 8, 0.0f, 1.0f};
    device->SetViewport(&small);

    D3DPRESENT_PARAMETERS params = WindowedParams(48, 24);
    // Refused while both default-pool resources live, and still refused with the texture alone
    // left.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    buffer->Release();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    // A refused Reset leaves both the render state and the viewport untouched.
    EXPECT_EQ(value, 0u) << "a refused Reset changes nothing";
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 4u);
    texture->Release();
    EXPECT_TRUE(log.Contains("Reset() ->> refused"));

    // Only after the last default-pool resource is gone does Reset succeed. The tables below list
    // the state it restores.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {{D3DRS_ZENABLE, 1},
                        {D3DRS_ZWRITEENABLE, 1},
                        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                        {D3DRS_ALPHABLENDENABLE, 0},
                        {D3DRS_SRCBLEND, D3DBLEND_ONE},
                        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                        {D3DRS_CULLMODE, D3DCULL_CCW},
                        {D3DRS_FILLMODE, D3DFILL_SOLID},
                        {D3DRS_CLIPPLANEENABLE, 0}};
    for (const auto& expected : renderStates) {
        device->GetRenderState(expected.state, &value);
        EXPECT_EQ(value, expected.value) << "render state " << expected.state;
    }
    struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                       {0, D3DTSS_COLORARG2, D3DTA_CURRENT}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                       {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                       {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
    for (const auto& expected : stageStates) {
        device->GetTextureStageState(expected.stage, expected.type, &value);
        EXPECT_EQ(value, expected.value) << "stage " << expected.stage << " state " << expected.type;
    }
    struct {
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    } samplerStates[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                         {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
                         {D3DSAMP_MINFILTER, D3DTEXF_POINT},
                         {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                         {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
    for (const auto& expected : samplerStates) {
        device->GetSamplerState(0, expected.type, &value);
        EXPECT_EQ(value, expected.value) << "sampler state " << expected.type;
    }
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    const D3DMATRIX identity = Identity();
    EXPECT_EQ(std::memcmp(&world, &identity, sizeof(world)), 0);
    IDirect3DBaseTexture9* bound = managed;
    device->GetTexture(0, &bound);
    // Reset unbinds textures, and the viewport grows to the new 48x24 back buffer.
    EXPECT_EQ(bound, nullptr);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Width, 48u);
    EXPECT_EQ(viewport.Height, 24u);
    // Managed textures keep their contents across a Reset.
    EXPECT_EQ(ReadLevel(managed, 0), written);
    managed->Release();
}

TEST_P(GfxDevice, ASimulatedLossRunsTheCooperativeLevelSequence) {
    IDirect3DDevice9* device = dev.device;
    // The expectations trace the count of 2: Present and Reset report loss without using it up,
    // the first two TestCooperativeLevel calls answer lost, and later calls answer not-reset until
    // a Reset succeeds.
    plat::SimulateLost(2);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_P(GfxDevice, HooksFailResetsAndForceTheCooperativeLevel) {
    IDirect3DDevice9* device = dev.device;
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    // Only the next Reset fails, and with the given code. The device then waits in not-reset until
    // a Reset succeeds.
    plat::FailNextReset(1, D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->Reset(&params), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // The forced result holds until it is set back to D3D_OK.
    plat::SetCooperativeLevelResult(D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);
    plat::SetCooperativeLevelResult(D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_P(GfxDevice, LossParticipantsMustBeToldBeforeAReset) {
    IDirect3DDevice9* device = dev.device;
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    // A registered participant blocks Reset until it is marked lost. Marking it not lost blocks
    // Reset again, and unregistering it removes the block.
    const int participant = device->RegisterLossParticipant();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    device->SetParticipantLost(participant, true);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    device->SetParticipantLost(participant, false);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    device->UnregisterLossParticipant(participant);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

TEST_P(GfxDevice, CreateDeviceFallsBackWhenHardwareProcessingIsRefused) {
    // The fixture's device is released and nulled first, so the field holds only the device this
    // test creates at the end.
    dev.device->Release();
    dev.device = nullptr;
    HWND window = GetParam() == GfxBackendKind::Null ? SharedHeadlessWindow() : SharedGlWindow();
    // Hardware vertex processing is refused with NOTAVAILABLE and leaves the output null, while
    // software processing still succeeds.
    plat::FailCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(dev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                    &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(dev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                    &device),
              D3D_OK);
    dev.device = device;
    // Not a window, not the HAL: refused.
    IDirect3DDevice9* other = nullptr;
    // A pointer to the params is not a window handle, so creation is refused.
    EXPECT_EQ(dev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(&params),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &other),
              D3DERR_INVALIDCALL);
    params.hDeviceWindow = window;
    // The handle is valid now, so the refusal comes from the REF device type alone.
    EXPECT_EQ(dev.d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                    &other),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
}

TEST_P(GfxDevice, DisplayModesExistInX8R8G8B8Only) {
    const D3DDISPLAYMODE desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    const D3DDISPLAYMODE modes[] = {
        {800, 600, 60, D3DFMT_X8R8G8B8}, {1280, 720, 60, D3DFMT_X8R8G8B8}, desktop};
    // Three modes are listed, all in X8R8G8B8, so A8R8G8B8 has none.
    plat::SetDisplayModes(desktop, modes, 3);
    EXPECT_EQ(dev.d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    ASSERT_EQ(dev.d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(dev.d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    // Valid indices are 0 to 2, so index 3 is refused.
    EXPECT_EQ(dev.d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 3, &mode), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev.d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);

    // A Reset to full screen gives a back buffer of the mode's size.
    D3DPRESENT_PARAMETERS params = WindowedParams(1280, 720, D3DFMT_X8R8G8B8);
    params.Windowed = FALSE;
    params.SwapEffect = D3DSWAPEFFECT_FLIP;
    ASSERT_EQ(dev.device->Reset(&params), D3D_OK);
    UINT width = 0, height = 0;
    dev.device->GetBackBufferSize(&width, &height);
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 720u);
    if (GetParam() == GfxBackendKind::GL) {
        std::vector<uint32_t> pixels;
        ASSERT_EQ(dev.device->ReadBackBuffer(nullptr, &pixels), D3D_OK);
        EXPECT_EQ(pixels.size(), 1280u * 720u);
        EXPECT_EQ(pixels[0], 0xFF000000u);
    }
    // Back to a window: a zero size takes the window's client area.
    params = WindowedParams(0, 0, D3DFMT_X8R8G8B8);
    ASSERT_EQ(dev.device->Reset(&params), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 160u);
    EXPECT_EQ(params.BackBufferHeight, 120u);
}

TEST_P(GfxDevice, CapsFormatsAndDepthChecks) {
    D3DCAPS9 caps{};
    ASSERT_EQ(dev.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0300u);
    // SetCaps changes the reported vertex shader version, which is visible through the device's
    // GetDeviceCaps as well.
    plat::SetCaps(0xFFFE0101u);
    ASSERT_EQ(dev.device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);

    // These four depth formats pass both the format check and the match check; the three in the
    // next loop fail the format check.
    for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32}) {
        EXPECT_EQ(dev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, depth),
                  D3D_OK)
            << depth;
        EXPECT_EQ(dev.d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, depth),
                  D3D_OK);
    }
    for (D3DFORMAT depth : {D3DFMT_D15S1, D3DFMT_D24FS8, D3DFMT_D32F_LOCKABLE}) {
        EXPECT_EQ(dev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, depth),
                  D3DERR_NOTAVAILABLE)
            << depth;
    }
    // Once D32 is rejected, both checks refuse it.
    plat::RejectDepthFormat(D3DFMT_D32);
    EXPECT_EQ(dev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        dev.d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D32),
        D3DERR_NOTAVAILABLE);
    // A8 passes as a texture format and DXT1 does not, matching the formats CreateTexture accepts.
    EXPECT_EQ(dev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8),
              D3D_OK);
    EXPECT_EQ(
        dev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
        D3DERR_NOTAVAILABLE);

    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(dev.d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_GT(std::strlen(identifier.Description), 0u);
}

TEST_P(GfxDevice, StateSnapshotsRestoreWhatTheyCaught) {
    IDirect3DDevice9* device = dev.device;
    IDirect3DTexture9* texture = MakeTexture(device, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    plat::GfxStateBlock saved{};
    // The snapshot catches the blend state, the sampler filter and the texture bound at stage 0.
    device->CaptureState(&saved);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetTexture(0, nullptr);
    // ApplyState puts back each value changed after the capture.
    device->ApplyState(saved);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    // GetTexture hands out a reference, which is dropped here.
    if (bound != nullptr) bound->Release();

    // A texture released in between comes back unbound.
    device->SetTexture(0, nullptr);
    // The texture is released while unbound. The snapshot then restores stage 0 as empty instead
    // of to the released texture.
    texture->Release();
    device->ApplyState(saved);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

// Every GfxDevice test runs once on the Null backend and once on the GL backend, and BackendName
// names each instance.
INSTANTIATE_TEST_SUITE_P(Backends, GfxDevice, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace gfxtest
