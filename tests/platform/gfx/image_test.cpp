// Pictures as others make them and as damage leaves them: cut raw BMP and TGA, header-only files
// claiming huge sizes (refused before anything large is allocated), CMYK JPEG, run-length BMP,
// and 16-bit PNG samples rounded to 8 bits.
#include <cstdlib>
#include <cstring>

#include "platform/gfx/d3dx9.h"
#include "platform/gfx/image_decode.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/allocation_count.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

using gfxfix::Picture;

// Decodes through the layer's own entry points; D3D_OK fills `argb`.
HRESULT Decode(const std::vector<uint8_t>& file, std::vector<uint32_t>* argb) {
    plat::ImageHeader header;
    // The header is read first and its result passed to DecodeImage. A refused header returns its
    // code without any decoding.
    const HRESULT hr = plat::ReadImageHeader(file.data(), file.size(), &header);
    if (hr != D3D_OK) return hr;
    return plat::DecodeImage(file.data(), file.size(), header, argb);
}

using gfxfix::PutLittle;

TEST(Pictures, RawBmpAndTgaNeedEveryPixelByte) {
    // At 24 bits a 16-pixel row is 48 bytes, so the cuts below run from one byte up to exactly one
    // row.
    const Picture picture = gfxfix::MakePicture(16, 12);
    const std::vector<uint8_t> files[] = {gfxfix::WriteTga(picture, 24, false, false),
                                          gfxfix::WriteBmp(picture, 24, false)};
    for (const std::vector<uint8_t>& whole : files) {
        // Labels each pass of the loop by the file's first byte.
        SCOPED_TRACE(whole[0] == 'B' ? "bmp" : "tga");
        std::vector<uint32_t> argb;
        ASSERT_EQ(Decode(whole, &argb), D3D_OK);
        EXPECT_EQ(argb, picture.argb);
        for (size_t cut : {1u, 20u, 47u, 48u}) {
            // A new capture for each cut, so Contains sees only that decode's lines.
            LogCapture log;
            // Removes `cut` bytes from the end of the file.
            const std::vector<uint8_t> file(whole.begin(), whole.end() - static_cast<ptrdiff_t>(cut));
            EXPECT_EQ(Decode(file, &argb), D3DXERR_INVALIDDATA) << "cut " << cut;
            EXPECT_TRUE(log.Contains("cannot hold a 16 x 12 picture")) << "cut " << cut;
        }
    }
}

TEST(Pictures, HeaderOnlyFilesAreRefusedBeforeAllocatingThePicture) {
    // 8192 x 8192 at four bytes a pixel is 256 MiB, far above the 1 MiB bound checked below.
    const std::vector<uint8_t> bmp = gfxfix::WriteBmpHeaderOnly(8192, 8192);
    // A depth of 0 bits per pixel would make the rows take no bytes at all.
    std::vector<uint8_t> bmpNoDepth = bmp;
    PutLittle(&bmpNoDepth, 28, 0, 2);
    const std::vector<uint8_t> tgaRaw = gfxfix::WriteTgaHeaderOnly(8192, 8192);
    std::vector<uint8_t> tgaRle = tgaRaw;
    // Type 10 marks run-length true-colour data. The packet byte that follows has its run bit set.
    tgaRle[2] = 10;
    tgaRle.push_back(0xFF); // one packet of 128 pixels
    tgaRle.insert(tgaRle.end(), 4, 0x20);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"png", gfxfix::WritePngHeaderOnly(8192, 8192)},
        {"jpeg", gfxfix::WriteJpegHeaderOnly(8192)},
        {"bmp", bmp},
        {"bmp of depth 0", bmpNoDepth},
        {"tga raw", tgaRaw},
        {"tga run-length", tgaRle},
    };
    Device dev;
    // A Null-backend device is enough here, since only the decoder's refusal is checked.
    ASSERT_EQ(MakeDevice(GfxBackendKind::Null, 64, 32, &dev), D3D_OK);
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the counter has to work, so the byte bound is always checked there;
    // elsewhere it is checked only when the counter is available.
    ASSERT_TRUE(testsupport::CAllocationCount::Available());
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXIMAGE_INFO info{};
        // The header alone passes and reports 8192 wide, so the refusal has to come when the
        // texture is built.
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.file.data(), static_cast<UINT>(c.file.size()), &info),
                  D3D_OK);
        ASSERT_EQ(info.Width, 8192u);
        LogCapture log;
        IDirect3DTexture9* texture = nullptr;
        size_t allocated = 0;
        HRESULT hr = E_FAIL;
        {
            // Counts bytes allocated while it lives. The scope limits the count to the texture
            // creation.
            const testsupport::CAllocationCount count;
            hr = D3DXCreateTextureFromFileInMemoryEx(
                dev.device, c.file.data(), static_cast<UINT>(c.file.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                &texture);
            allocated = count.Bytes();
        }
        if (testsupport::CAllocationCount::Available()) {
            // Under 1 MiB means the picture was refused before its 256 MiB buffer was allocated.
            EXPECT_LT(allocated, size_t{1} << 20);
        }
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
        // Each refusal logs exactly one line.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// The largest absolute byte difference. Example: 0xFF102030 against 0xFF0D2236 gives max(0, 3, 2,
// 6) = 6.
uint32_t ChannelDistance(uint32_t a, uint32_t b) {
    uint32_t worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(d)));
    }
    return worst;
}

TEST(Pictures, CmykJpegIsConvertedAndUnknownColourSpacesAreRefusedByTheHeader) {
    Picture picture = gfxfix::MakePicture(24, 16);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.argb[y * 24 + x] = 0xFF000000u | (x < 12 ? 0xE0301Au : 0x2080F0u);
    }
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "ycck" : "cmyk");
        std::vector<uint32_t> argb;
        // Plain CMYK and YCCK must both decode to the source colours within 6 per channel.
        ASSERT_EQ(Decode(gfxfix::WriteJpegCmyk(picture, ycck), &argb), D3D_OK);
        ASSERT_EQ(argb.size(), picture.argb.size());
        for (int y = 0; y < picture.height; ++y) {
            // Columns 0, 5, 18 and 23 stay clear of the seam between columns 11 and 12.
            for (int x : {0, 5, 18, 23})
                EXPECT_LE(ChannelDistance(argb[y * 24 + x], picture.At(x, y)), 6u) << x << "," << y;
        }
    }
    LogCapture log;
    const std::vector<uint8_t> two = gfxfix::WriteJpegTwoComponents(8, 8);
    D3DXIMAGE_INFO info{};
    // Two components name no supported colour space, so the header read itself refuses the file
    // and logs why.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(two.data(), static_cast<UINT>(two.size()), &info),
              D3DXERR_INVALIDDATA);
    EXPECT_TRUE(log.Contains("JPEG colour space unknown (2 components) is not supported"));
}

TEST(Pictures, RunLengthBmpIsRefusedWithItsCompressionNamed) {
    for (uint32_t compression : {1u, 2u}) {
        std::vector<uint8_t> file = gfxfix::WriteBmp(gfxfix::MakePicture(8, 4), 24, false);
        // Depth 8 goes with compression 1 and depth 4 with compression 2, as the BMP format pairs
        // them. The log must name whichever was used.
        PutLittle(&file, 28, compression == 1 ? 8 : 4, 2);
        PutLittle(&file, 30, compression, 4);
        LogCapture log;
        std::vector<uint32_t> argb;
        EXPECT_EQ(Decode(file, &argb), D3DXERR_INVALIDDATA);
        EXPECT_TRUE(log.Contains(compression == 1 ? "BMP compression RLE8 is not supported"
                                                  : "BMP compression RLE4 is not supported"));
    }
}

TEST(Pictures, SixteenBitPngSamplesAreRounded) {
    // A 256 x 256 one-channel image holds each of the 65536 sample values once.
    std::vector<uint16_t> samples(65536);
    for (uint32_t v = 0; v < samples.size(); ++v)
        samples[v] = static_cast<uint16_t>(v);
    std::vector<uint32_t> argb;
    ASSERT_EQ(Decode(gfxfix::WritePng16(256, 256, 1, samples), &argb), D3D_OK);
    ASSERT_EQ(argb.size(), samples.size());
    int wrong = 0;
    // Stops after five mismatches, so a wrong rounding rule reports a few values rather than
    // thousands.
    for (uint32_t v = 0; v < samples.size() && wrong < 5; ++v) {
        // Rounded division: v * 255 / 65535 plus half the divisor. v = 128 gives (32640 + 32767) /
        // 65535 = 0, and v = 129 gives (32895 + 32767) / 65535 = 1.
        const uint32_t g = (v * 255 + 32767) / 65535;
        // A grey sample becomes opaque ARGB with g in each colour byte.
        if (argb[v] != (0xFF000000u | g << 16 | g << 8 | g)) {
            ADD_FAILURE() << v << ": " << Hex(argb[v]);
            ++wrong;
        }
    }
}

} // namespace
} // namespace gfxtest
