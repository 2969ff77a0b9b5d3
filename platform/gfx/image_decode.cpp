/*
 * Chooses a decoder from the first bytes and hands the work to it. ReadImageHeader tests for the
 * 8-byte PNG signature, then FF D8 FF for JPEG, then "BM" for BMP, and passes everything else to
 * the TGA reader. DecodeImage refuses a zero side or one above kD3DXMaxTextureSize, then
 * dispatches on the format that the header read recorded. So the header must be read first and
 * passed in unchanged.
 */
#include "platform/gfx/image_decode.h"

#include "platform/gfx/gfx_internal.h"

namespace plat {

HRESULT ReadImageHeader(const uint8_t* data, size_t size, ImageHeader* header) {
    if (data == nullptr || size == 0 || header == nullptr) {
        GfxLog("D3DX ->> no picture data");
        return D3DXERR_INVALIDDATA;
    }
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // png starts out false for data shorter than 8 bytes, so the loop never reads past the end.
    bool png = size >= 8;
    for (size_t i = 0; png && i < 8; ++i)
        png = data[i] == kPng[i];
    if (png) return ReadPngHeader(data, size, header);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ReadJpegHeader(data, size, header);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ReadStbHeader(data, size, D3DXIFF_BMP, header);
    // Anything unmatched, including data of one or two bytes, goes to the TGA reader, which
    // refuses what stb_image cannot identify.
    return ReadStbHeader(data, size, D3DXIFF_TGA, header);
}

HRESULT DecodeImage(const uint8_t* data, size_t size, const ImageHeader& header,
                    std::vector<uint32_t>* argb) {
    if (header.width == 0 || header.height == 0 || header.width > kD3DXMaxTextureSize ||
        header.height > kD3DXMaxTextureSize) {
        GfxLog("D3DX ->> picture size %u x %u is refused", header.width, header.height);
        return D3DXERR_INVALIDDATA;
    }
    switch (header.format) {
        case D3DXIFF_PNG:
            return DecodePng(data, size, header, argb);
        case D3DXIFF_JPG:
            return DecodeJpeg(data, size, header, argb);
        default:
            return DecodeStb(data, size, header, argb);
    }
}

} // namespace plat
