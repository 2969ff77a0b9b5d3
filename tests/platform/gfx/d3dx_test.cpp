// The D3DX calls on both backends: decoding by content, the sizing rules stored texture
// coordinates depend on, conversions, fills and refusals of bad pictures.
#include <cstring>

#include "platform/gfx/d3dx9.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

using gfxfix::Picture;
using gfxfix::PngKind;

// Holds one load's result. hr starts at E_FAIL so a load that never ran can't pass for success.
// The destructor releases the texture, so an ASSERT that returns early leaks nothing.
struct Loaded {
    HRESULT hr = E_FAIL;
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ~Loaded() {
        if (texture != nullptr) texture->Release();
    }
};

// The same filter is passed for the image and the mip levels. The colour key is 0, so no key
// applies, and the texture is placed in the managed pool.
void Load(IDirect3DDevice9* device, const std::vector<uint8_t>& file, Loaded* out, UINT size = D3DX_DEFAULT,
          D3DFORMAT format = D3DFMT_A8R8G8B8, DWORD filter = D3DX_FILTER_NONE, UINT levels = 1) {
    out->hr = D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), size,
                                                  size, levels, 0, format, D3DPOOL_MANAGED, filter, filter, 0,
                                                  &out->info, nullptr, &out->texture);
}

TEST_P(GfxDevice, AFilelessPictureIsPaddedToAPowerOfTwoAtTheTopLeft) {
    // 300 x 200 rounds up to a 512 x 256 level. The loaded info reports the picture's size, not
    // the texture's.
    const Picture picture = gfxfix::MakePicture(300, 200);
    const std::vector<uint8_t> png = gfxfix::WritePng(picture, PngKind::Rgba8);
    Loaded loaded;
    Load(dev.device, png, &loaded);
    ASSERT_EQ(loaded.hr, D3D_OK);
    EXPECT_EQ(loaded.info.Width, 300u);
    EXPECT_EQ(loaded.info.Height, 200u);
    EXPECT_EQ(loaded.info.ImageFileFormat, D3DXIFF_PNG);
    D3DSURFACE_DESC desc{};
    loaded.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    const std::vector<uint32_t> texels = ReadLevel(loaded.texture, 0);
    // The last picture texel, at (299, 199), sits at 199 * 512 + 299 in the 512-wide level.
    EXPECT_EQ(texels[199 * 512 + 299], picture.At(299, 199));
    EXPECT_EQ(texels[0], picture.At(0, 0));
    // Index 300 is the first padding column of row 0, and 200 * 512 is the first texel of the
    // first padding row; both are zero.
    EXPECT_EQ(texels[300], 0u);
    EXPECT_EQ(texels[200 * 512], 0u);
    EXPECT_EQ(texels[255 * 512 + 511], 0u);

    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 300u);
    EXPECT_EQ(info.Height, 200u);
    // Reading only the header already gives the picture's size and an A8R8G8B8 format for an RGBA
    // PNG.
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
}

TEST_P(GfxDevice, AnyOtherFilterScalesThePictureToFill) {
    const Picture picture = gfxfix::MakePicture(300, 200);
    Loaded loaded;
    Load(dev.device, gfxfix::WritePng(picture, PngKind::Rgb8), &loaded, D3DX_DEFAULT, D3DFMT_A8R8G8B8,
         D3DX_DEFAULT);
    ASSERT_EQ(loaded.hr, D3D_OK);
    // The picture's format is reported as X8R8G8B8 because the PNG has no alpha channel.
    EXPECT_EQ(loaded.info.Format, D3DFMT_X8R8G8B8);
    const std::vector<uint32_t> texels = ReadLevel(loaded.texture, 0);
    ASSERT_EQ(texels.size(), 512u * 256u);
    // Every texel is opaque, so scaling has stretched the picture over the whole 512 x 256 level
    // and left no transparent padding.
    for (uint32_t texel : texels)
        ASSERT_EQ(texel >> 24, 0xFFu) << "no transparent texel";
    // A tolerance of 3 absorbs filtering, while the corners still map to the picture's corners.
    EXPECT_TRUE(Near(texels[0], picture.At(0, 0), 3));
    EXPECT_TRUE(Near(texels[255 * 512 + 511], picture.At(299, 199), 3));
}

TEST_P(GfxDevice, ConvertingIntoA8KeepsThePicturesAlpha) {
    const Picture opaque = gfxfix::MakePicture(16, 8);
    Loaded jpeg;
    Load(dev.device, gfxfix::WriteJpeg(opaque, 90), &jpeg, D3DX_DEFAULT, D3DFMT_A8);
    ASSERT_EQ(jpeg.hr, D3D_OK);
    EXPECT_EQ(jpeg.info.ImageFileFormat, D3DXIFF_JPG);
    // A JPEG has no alpha, so converting into A8 gives full alpha in every texel.
    for (uint32_t texel : ReadLevel(jpeg.texture, 0))
        ASSERT_EQ(texel, 0xFF000000u);

    Loaded png;
    // The picture made with alpha 0x40 reads back with 0x40 in each texel's top byte.
    Load(dev.device, gfxfix::WritePng(gfxfix::MakePicture(16, 8, 0x40), PngKind::Rgba8), &png, D3DX_DEFAULT,
         D3DFMT_A8);
    ASSERT_EQ(png.hr, D3D_OK);
    for (uint32_t texel : ReadLevel(png.texture, 0))
        ASSERT_EQ(texel, 0x40000000u);
}

TEST_P(GfxDevice, EveryContainerGivesThePicturesTexels) {
    // Pairs of equal pixels along each row, so that the run-length writer makes runs.
    Picture picture = gfxfix::MakePicture(9, 5);
    for (int y = 0; y < picture.height; ++y) {
        // Each odd column copies its left neighbour.
        for (int x = 1; x < picture.width; x += 2)
            picture.argb[y * 9 + x] = picture.At(x - 1, y);
    }
    Picture translucent = picture;
    for (uint32_t& texel : translucent.argb)
        texel = (texel & 0x00FFFFFFu) | 0x80000000u;
    Picture palette = gfxfix::MakePicture(6, 4);
    // One texel is fully transparent black, so the palette needs a transparent entry.
    palette.argb[3] = 0x00000000u;

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const Picture* expected;
        bool grey;
    } cases[] = {
        {"png rgba", gfxfix::WritePng(picture, PngKind::Rgba8), &picture, false},
        {"png rgb", gfxfix::WritePng(picture, PngKind::Rgb8), &picture, false},
        {"png grey", gfxfix::WritePng(picture, PngKind::Grey8), &picture, true},
        {"png palette with transparency", gfxfix::WritePng(palette, PngKind::PaletteWithTransparency),
         &palette, false},
        {"png 16 bits", gfxfix::WritePng(translucent, PngKind::Rgba16), &translucent, false},
        {"png interlaced", gfxfix::WritePng(translucent, PngKind::Interlaced), &translucent, false},
        {"bmp 24 bottom-up", gfxfix::WriteBmp(picture, 24, false), &picture, false},
        {"bmp 32 top-down", gfxfix::WriteBmp(translucent, 32, true), &translucent, false},
        {"tga 24", gfxfix::WriteTga(picture, 24, false, false), &picture, false},
        {"tga rle bottom origin", gfxfix::WriteTga(translucent, 32, true, false), &translucent, false},
        {"tga rle top origin", gfxfix::WriteTga(picture, 24, true, true), &picture, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        // D3DX_DEFAULT_NONPOW2 keeps the picture's own size, so texels can be indexed with the
        // expected width.
        Load(dev.device, c.file, &loaded, D3DX_DEFAULT_NONPOW2);
        // When a load fails, the last logged line is shown as the cause.
        ASSERT_EQ(loaded.hr, D3D_OK) << (log.lines.empty() ? "" : log.lines.back());
        const Picture& expected = *c.expected;
        ASSERT_EQ(loaded.info.Width, static_cast<UINT>(expected.width));
        ASSERT_EQ(loaded.info.Height, static_cast<UINT>(expected.height));
        const std::vector<uint32_t> texels = ReadLevel(loaded.texture, 0);
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                uint32_t want = expected.At(x, y);
                if (c.grey) {
                    // A grey file keeps one value per pixel. The expected texel copies the
                    // picture's red byte into all three channels and sets full alpha; for example
                    // 0xFF3A.... becomes 0xFF3A3A3A.
                    const uint32_t g = (want >> 16) & 0xFF;
                    want = 0xFF000000u | (g << 16) | (g << 8) | g;
                }
                ASSERT_EQ(texels[y * expected.width + x], want) << x << "," << y;
            }
        }
    }
}

TEST_P(GfxDevice, APictureFillsItsLevelOnceWithKeyedTexelsClearedAndThePaddingTransparent) {
    constexpr uint32_t kKey = 0xFF123456u;
    Picture picture = gfxfix::MakePicture(20, 12);
    // Two texels equal the key, one inside and one at the last corner.
    picture.argb[3 * 20 + 5] = kKey;
    picture.argb[11 * 20 + 19] = kKey;
    Picture translucent = picture;
    for (uint32_t& texel : translucent.argb) {
        // Keyed texels stay exactly kKey in the translucent copy, so they still match the key.
        if (texel != kKey) texel = (texel & 0x00FFFFFFu) | 0x80000000u;
    }
    Picture exact = gfxfix::MakePicture(32, 16);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const Picture* expected;
        D3DFORMAT format;
        D3DCOLOR key;
        DWORD filter;
    } cases[] = {
        {"png", gfxfix::WritePng(translucent, PngKind::Rgba8), &translucent, D3DFMT_A8R8G8B8, 0,
         D3DX_FILTER_NONE},
        {"png keyed", gfxfix::WritePng(picture, PngKind::Rgb8), &picture, D3DFMT_A8R8G8B8, kKey,
         D3DX_FILTER_NONE},
        {"png into x8", gfxfix::WritePng(translucent, PngKind::Rgba8), &translucent, D3DFMT_X8R8G8B8, kKey,
         D3DX_FILTER_NONE},
        {"png filtered at its own size", gfxfix::WritePng(exact, PngKind::Rgba8), &exact, D3DFMT_A8R8G8B8, 0,
         D3DX_FILTER_TRIANGLE},
        {"bmp keyed", gfxfix::WriteBmp(translucent, 32, true), &translucent, D3DFMT_A8R8G8B8, kKey,
         D3DX_FILTER_NONE},
        {"tga into x8", gfxfix::WriteTga(picture, 24, false, false), &picture, D3DFMT_X8R8G8B8, 0,
         D3DX_FILTER_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        loaded.hr = D3DXCreateTextureFromFileInMemoryEx(
            dev.device, c.file.data(), static_cast<UINT>(c.file.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
            c.format, D3DPOOL_MANAGED, c.filter, D3DX_FILTER_NONE, c.key, &loaded.info, nullptr,
            &loaded.texture);
        ASSERT_EQ(loaded.hr, D3D_OK);
        const std::vector<uint32_t> texels = ReadLevel(loaded.texture, 0);
        // 20 x 12 pictures pad to 32 x 16; the exact 32 x 16 picture fills the level with no
        // padding.
        ASSERT_EQ(texels.size(), 32u * 16u);
        // X8 targets read back with full alpha, padding included.
        const uint32_t top = c.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                const Picture& p = *c.expected;
                uint32_t want = 0;
                // Keyed texels and padding become 0 before the top byte is added. For example, a
                // translucent 0x80ABCDEF loaded into X8 reads as 0xFFABCDEF.
                if (x < p.width && y < p.height) want = c.key != 0 && p.At(x, y) == c.key ? 0u : p.At(x, y);
                ASSERT_EQ(texels[y * 32 + x], want | top) << x << "," << y;
            }
        }
    }
}

TEST_P(GfxDevice, AManagedFileTextureIsRestoredFromItsOwnCopyAfterALoss) {
    const Picture picture = gfxfix::MakePicture(20, 12);
    Loaded loaded;
    Load(dev.device, gfxfix::WritePng(picture, PngKind::Rgb8), &loaded);
    ASSERT_EQ(loaded.hr, D3D_OK);
    const std::vector<uint32_t> stored = ReadLevel(loaded.texture, 0);
    // The texture drawn 1:1 over blue: the picture at the top left, blue through the padding.
    auto expectDrawn = [&](const char* when) {
        SCOPED_TRACE(when);
        if (GetParam() != GfxBackendKind::GL) return;
        IDirect3DDevice9* device = dev.device;
        const D3DMATRIX identity = Identity();
        // The 64 x 32 projection matches the 64 x 32 back buffer. Offsetting the quad by -0.5 puts
        // texel centres on pixel centres, so each pixel shows one texel.
        const D3DMATRIX projection = GameOrtho(64, 32);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        {
            // The drawer's vertex buffer is released at the end of this block, so the Reset that
            // follows finds no default-pool resource left.
            QuadDrawer drawer(device); // default pool: gone before any reset
            device->BeginScene();
            device->SetTexture(0, loaded.texture);
            ASSERT_EQ(drawer.Quad(-0.5f, -0.5f, 31.5f, 15.5f, 0.0f, 0xFFFFFFFFu), D3D_OK);
            device->EndScene();
            device->SetTexture(0, nullptr);
        }
        std::vector<uint32_t> pixels;
        const RECT rect = {0, 0, 32, 16};
        ASSERT_EQ(device->ReadBackBuffer(&rect, &pixels), D3D_OK);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Blending over blue: the picture is opaque and shows as stored, while the
                // transparent padding lets the blue clear colour through.
                const uint32_t want = x < 20 && y < 12 ? picture.At(x, y) : 0xFF0000FFu;
                ASSERT_TRUE(Near(pixels[y * 32 + x], want))
                    << x << "," << y << ": " << Hex(pixels[y * 32 + x]);
            }
        }
    };
    expectDrawn("before the loss");
    plat::SimulateLost(0);
    // After the simulated loss, the device reports DEVICENOTRESET, so Reset is required before
    // drawing again.
    EXPECT_EQ(dev.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    ASSERT_EQ(dev.device->Reset(&params), D3D_OK);
    // What the driver held is gone, as after a real loss; the texture's own copy remains.
    ASSERT_EQ(dev.device->EvictManagedResources(), D3D_OK);
    EXPECT_EQ(ReadLevel(loaded.texture, 0), stored);
    expectDrawn("after the loss");
}

TEST_P(GfxDevice, AHugeHeaderIsAnsweredButNeverAllocated) {
    // The header declares 20000 x 20000. The info query reports that size, while the load refuses
    // it and logs the size.
    const std::vector<uint8_t> header = gfxfix::WritePngHeaderOnly(20000, 20000);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(header.data(), static_cast<UINT>(header.size()), &info),
              D3D_OK);
    EXPECT_EQ(info.Width, 20000u);
    EXPECT_EQ(info.Height, 20000u);
    Loaded loaded;
    Load(dev.device, header, &loaded);
    EXPECT_EQ(loaded.hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(loaded.texture, nullptr);
    EXPECT_TRUE(log.Contains("20000 x 20000"));

    // 5000 rounds up to 8192 and passes the size check; 8193 would need 16384.
    for (uint32_t side : {8193u, 0x80000000u}) {
        // Both widths are refused, with 4 rows each.
        Load(dev.device, gfxfix::WritePngHeaderOnly(side, 4), &loaded);
        EXPECT_EQ(loaded.hr, D3DXERR_INVALIDDATA) << side;
    }
}

TEST_P(GfxDevice, TruncatedOrCorruptPicturesAreRefused) {
    const Picture picture = gfxfix::MakePicture(40, 30);
    // cut keeps the first keep bytes of a copy.
    auto cut = [](std::vector<uint8_t> file, size_t keep) {
        file.resize(keep);
        return file;
    };
    auto damage = [](std::vector<uint8_t> file, size_t from) {
        // damage flips bits in every third byte from the offset given. For the PNG, offset 40 lies
        // beyond the 8-byte signature and the 25-byte header chunk, which ends at byte 33.
        for (size_t i = from; i < file.size(); i += 3)
            file[i] ^= 0x5A;
        return file;
    };
    const std::vector<uint8_t> png = gfxfix::WritePng(picture, PngKind::Rgba8);
    const std::vector<uint8_t> jpeg = gfxfix::WriteJpeg(picture, 80);
    const std::vector<uint8_t> bmp = gfxfix::WriteBmp(picture, 24, false);
    const std::vector<uint8_t> tga = gfxfix::WriteTga(picture, 24, true, false);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"png cut", cut(png, png.size() / 2)},
        {"png damaged", damage(png, 40)},
        {"png signature only", cut(png, 8)},
        {"jpeg cut", cut(jpeg, jpeg.size() / 2)},
        {"jpeg damaged header", damage(jpeg, 2)},
        {"bmp cut", cut(bmp, bmp.size() - 100)},
        {"bmp header only", cut(bmp, 20)},
        {"tga cut", cut(tga, tga.size() / 2)},
        {"no picture", std::vector<uint8_t>(64, 0x37)},
        {"one byte", std::vector<uint8_t>(1, 0x89)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        Load(dev.device, c.file, &loaded);
        EXPECT_EQ(loaded.hr, D3DXERR_INVALIDDATA);
        EXPECT_EQ(loaded.texture, nullptr);
    }
    // The refusals wrote at least one log line.
    EXPECT_FALSE(log.lines.empty());
    Loaded empty;
    // A zero size with non-null data is refused as an invalid call, not as invalid data.
    empty.hr = D3DXCreateTextureFromFileInMemoryEx(dev.device, png.data(), 0, D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                   0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_FILTER_NONE, 0, nullptr, nullptr, &empty.texture);
    EXPECT_EQ(empty.hr, D3DERR_INVALIDCALL);
}

TEST_P(GfxDevice, LoadSurfaceFromMemoryConvertsAndCutsButNeverScales) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev.device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // A 4 x 3 picture of 24-bit pixels, blue green red; its rect {0, 0, 3, 2} goes to (5, 5).
    std::vector<uint8_t> pixels(4 * 3 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(10 + i * 7);
    const RECT source = {0, 0, 3, 2};
    const RECT destination = {5, 5, 16, 16};
    // The destination is 11 x 11 but the source rect is 3 x 2, and only 3 x 2 texels at (5, 5) are
    // written. The source is cut, never scaled.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &destination, pixels.data(), D3DFMT_R8G8B8, 12,
                                        nullptr, &source, D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<uint32_t> texels = ReadLevel(texture, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint32_t expected = 0;
            if (x >= 5 && x < 8 && y >= 5 && y < 7) {
                const uint8_t* p = &pixels[(y - 5) * 12 + (x - 5) * 3];
                // The source bytes are blue, green, red, and become an opaque ARGB texel.
                expected = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            }
            ASSERT_EQ(texels[y * 16 + x], expected) << x << "," << y;
        }
    }
    // A right edge of 17 goes past the 16-wide surface.
    const RECT outside = {10, 10, 17, 12};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &outside, pixels.data(), D3DFMT_R8G8B8, 12, nullptr,
                                        &source, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // A source rect 5 wide is wider than the 4-pixel picture.
    const RECT wide = {0, 0, 5, 2};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, pixels.data(), D3DFMT_R8G8B8, 12, nullptr,
                                        &wide, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);

    // Surface to surface, into A8: the alpha goes across.
    IDirect3DTexture9* alpha = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev.device, 16, 16, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &alpha), D3D_OK);
    IDirect3DSurface9* alphaSurface = nullptr;
    alpha->GetSurfaceLevel(0, &alphaSurface);
    // Converting into A8 keeps only alpha: the written texels give 0xFF, the untouched ones 0.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(alphaSurface, nullptr, nullptr, surface, nullptr, nullptr,
                                         D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<uint32_t> alphas = ReadLevel(alpha, 0);
    EXPECT_EQ(alphas[5 * 16 + 5], 0xFF000000u);
    EXPECT_EQ(alphas[0], 0u);
    alphaSurface->Release();
    alpha->Release();
    surface->Release();
    texture->Release();
}

TEST_P(GfxDevice, LoadSurfaceFromMemoryConvertsEachFormatPairWithItsKey) {
    // One row of four texels in each source format: the colours 0x102030, 0x405060, 0x708090 and
    // 0x345678, in the 32-bit formats with the alpha bytes 0x80, 0x00, 0xFF and 0x12.
    const uint8_t rgb[] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0x78, 0x56, 0x34};
    const uint32_t words[] = {0x80102030u, 0x00405060u, 0xFF708090u, 0x12345678u};
    const uint8_t alphas[] = {0x80, 0x00, 0xFF, 0x12};
    struct Case {
        const char* name;
        D3DFORMAT from;
        D3DFORMAT to;
        D3DCOLOR key;
        uint32_t stored[4]; // as ReadLevel gives them (A8: the alpha in the top byte)
    };
    const Case cases[] = {
        {"rgb widened opaque",
         D3DFMT_R8G8B8,
         D3DFMT_A8R8G8B8,
         0,
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFF345678u}},
        {"rgb keyed",
         D3DFMT_R8G8B8,
         D3DFMT_A8R8G8B8,
         0xFF405060u,
         {0xFF102030u, 0, 0xFF708090u, 0xFF345678u}},
        {"rgb keyed into x8 stays opaque",
         D3DFMT_R8G8B8,
         D3DFMT_X8R8G8B8,
         0xFF405060u,
         {0xFF102030u, 0xFF000000u, 0xFF708090u, 0xFF345678u}},
        {"rgb never matches a clear key",
         D3DFMT_R8G8B8,
         D3DFMT_A8R8G8B8,
         0x00405060u,
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFF345678u}},
        {"argb as it is",
         D3DFMT_A8R8G8B8,
         D3DFMT_A8R8G8B8,
         0,
         {0x80102030u, 0x00405060u, 0xFF708090u, 0x12345678u}},
        {"argb keyed with its alpha",
         D3DFMT_A8R8G8B8,
         D3DFMT_A8R8G8B8,
         0x00405060u,
         {0x80102030u, 0, 0xFF708090u, 0x12345678u}},
        {"argb into x8",
         D3DFMT_A8R8G8B8,
         D3DFMT_X8R8G8B8,
         0,
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFF345678u}},
        {"x8 stored opaque",
         D3DFMT_X8R8G8B8,
         D3DFMT_X8R8G8B8,
         0,
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFF345678u}},
        {"x8 read opaque then keyed",
         D3DFMT_X8R8G8B8,
         D3DFMT_A8R8G8B8,
         0xFF405060u,
         {0xFF102030u, 0, 0xFF708090u, 0xFF345678u}},
        {"argb into a8", D3DFMT_A8R8G8B8, D3DFMT_A8, 0, {0x80000000u, 0, 0xFF000000u, 0x12000000u}},
        {"a8 as it is", D3DFMT_A8, D3DFMT_A8, 0, {0x80000000u, 0, 0xFF000000u, 0x12000000u}},
        {"a8 into argb", D3DFMT_A8, D3DFMT_A8R8G8B8, 0, {0x80000000u, 0, 0xFF000000u, 0x12000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source buffer is chosen to match the source format.
        const void* source = c.from == D3DFMT_R8G8B8 ? static_cast<const void*>(rgb)
                             : c.from == D3DFMT_A8   ? static_cast<const void*>(alphas)
                                                     : static_cast<const void*>(words);
        // The pitch is four texels times 3, 1 or 4 bytes.
        const UINT pitch = c.from == D3DFMT_R8G8B8 ? 12 : (c.from == D3DFMT_A8 ? 4 : 16);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(dev.device, 4, 1, 1, 0, c.to, D3DPOOL_MANAGED, &texture), D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        const RECT row = {0, 0, 4, 1};
        // The key is compared with each source texel read as ARGB. R8G8B8 and X8R8G8B8 read as
        // opaque, so only a key with alpha 0xFF matches them, while A8R8G8B8 uses its own alpha. A
        // matched texel is cleared to 0, or to 0xFF000000 in an X8 target.
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, c.from, pitch, nullptr, &row,
                                            D3DX_FILTER_NONE, c.key),
                  D3D_OK);
        EXPECT_EQ(ReadLevel(texture, 0), std::vector<uint32_t>(c.stored, c.stored + 4));
        surface->Release();
        texture->Release();
    }
}

// Converts the ARGB word passed through data into 0..1 channels: x is red, y green, z blue and w
// alpha. The texel coordinate and size are ignored, so every texel gets the same colour.
void FillWith(D3DXVECTOR4* out, const D3DXVECTOR2*, const D3DXVECTOR2*, void* data) {
    const uint32_t argb = *static_cast<const uint32_t*>(data);
    out->x = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out->y = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out->z = static_cast<float>(argb & 0xFF) / 255.0f;
    out->w = static_cast<float>(argb >> 24) / 255.0f;
}

TEST_P(GfxDevice, FillTextureIsExactOnEveryLevel) {
    // Each byte over 255 converts back to the same byte, so the fill must be exact.
    uint32_t color = 0x80FF4000u;
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_A8}) {
        IDirect3DTexture9* texture = nullptr;
        // Zero levels asks for the full chain, which for 16 x 8 means 16x8, 8x4, 4x2, 2x1 and 1x1.
        ASSERT_EQ(D3DXCreateTexture(dev.device, 16, 8, 0, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        ASSERT_EQ(D3DXFillTexture(texture, FillWith, &color), D3D_OK);
        // An A8 texture keeps only the 0x80 alpha.
        const uint32_t expected = format == D3DFMT_A8 ? 0x80000000u : color;
        for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
            for (uint32_t texel : ReadLevel(texture, level))
                ASSERT_EQ(texel, expected) << "level " << level;
        }
        texture->Release();
    }
}

TEST_P(GfxDevice, CreateTextureKeepsTheExactSize) {
    struct Case {
        UINT width, height, levels, expectedLevels;
    } cases[] = {{64, 32, 0, 7}, {300, 300, 1, 1}, {300, 300, 0, 9}, {8, 8, 20, 4}};
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(dev.device, c.width, c.height, c.levels, 0, D3DFMT_X8R8G8B8,
                                    D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), c.expectedLevels) << c.width << " x " << c.height;
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        texture->Release();
    }
    // The reported driver level is 900.
    EXPECT_EQ(D3DXGetDriverLevel(dev.device), 900u);
}

TEST_P(GfxDevice, FileTexturesCanCarryAWholeChain) {
    const Picture picture = gfxfix::MakePicture(8, 8, 0xFF);
    Loaded loaded;
    Load(dev.device, gfxfix::WritePng(picture, PngKind::Rgba8), &loaded, D3DX_DEFAULT, D3DFMT_A8R8G8B8,
         D3DX_FILTER_NONE, 0);
    ASSERT_EQ(loaded.hr, D3D_OK);
    ASSERT_EQ(loaded.texture->GetLevelCount(), 4u);
    const std::vector<uint32_t> smallest = ReadLevel(loaded.texture, 3);
    ASSERT_EQ(smallest.size(), 1u);
    EXPECT_EQ(smallest[0], picture.At(0, 0)); // no mip filter: each level is its parent cut
}

} // namespace
} // namespace gfxtest
