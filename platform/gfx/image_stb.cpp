// BMP and TGA through stb_image, built here with only those two decoders, without stdio, and
// with sides above twice the loaders' limit refused inside the decoder as well.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#if !defined(__clang__) // a GCC warning; clang has no such group
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/image_decode.h"

namespace plat {
namespace {

// stb_image reads zeros past the end of memory data; reading through callbacks shows when it
// wanted bytes that the data does not have, which is a truncated picture.
struct StbSource {
    const uint8_t* data;
    size_t size;
    size_t position;
    bool overrun;
};

int ReadSource(void* user, char* out, int count) {
    StbSource* source = static_cast<StbSource*>(user);
    const size_t left = source->size - source->position;
    if (left == 0 || count <= 0) {
        source->overrun = source->overrun || count > 0;
        return 0;
    }
    const size_t taken = std::min(left, static_cast<size_t>(count));
    std::memcpy(out, source->data + source->position, taken);
    source->position += taken;
    return static_cast<int>(taken);
}

void SkipSource(void* user, int count) {
    StbSource* source = static_cast<StbSource*>(user);
    if (count < 0) {
        const size_t back = static_cast<size_t>(-static_cast<int64_t>(count));
        source->position = back > source->position ? 0 : source->position - back;
        return;
    }
    const size_t left = source->size - source->position;
    if (static_cast<size_t>(count) > left) source->overrun = true;
    source->position += std::min(left, static_cast<size_t>(count));
}

int SourceAtEnd(void* user) {
    const StbSource* source = static_cast<const StbSource*>(user);
    return source->position >= source->size ? 1 : 0;
}

uint32_t Little16(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

uint32_t Little32(const uint8_t* p) {
    return Little16(p) | (Little16(p + 2) << 16);
}

// The fewest bytes a TGA of this header can hold, or 0 when the header itself is cut. Raw data
// needs every pixel; run-length data at least one packet (count byte and a pixel) per 128 pixels.
uint64_t TgaBytesNeeded(const uint8_t* data, size_t size, const ImageHeader& header) {
    if (size < 18) return 0;
    const uint32_t mapBytes = data[1] != 0 ? Little16(data + 5) * ((data[7] + 7u) / 8u) : 0;
    const uint64_t offset = 18u + data[0] + mapBytes;
    const uint64_t pixelBytes = (data[16] + 7u) / 8u;
    const uint64_t pixels = uint64_t{header.width} * header.height;
    if (data[2] >= 9) return offset + (pixels + 127) / 128 * (1 + pixelBytes);
    return offset + pixels * pixelBytes;
}

// The bytes an uncompressed BMP of this header needs (its pixel offset, then every padded row);
// 0 when the header is cut.
uint64_t BmpBytesNeeded(const uint8_t* data, size_t size, const ImageHeader& header) {
    if (size < 30) return 0;
    const uint32_t headerSize = Little32(data + 14);
    const bool core = headerSize == 12;
    if (!core && size < 34) return 0;
    const uint32_t bits = Little16(data + (core ? 24 : 28));
    // Other depths (0 is a compressed payload) would let a short file claim any size.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    const uint64_t rowBytes = (uint64_t{header.width} * bits + 31) / 32 * 4;
    const uint64_t offset = std::max<uint64_t>(Little32(data + 10), 14u + uint64_t{headerSize});
    return offset + rowBytes * header.height;
}

// Refuses, before anything is allocated, data that cannot hold the picture its header claims.
bool StbDataCoversPicture(const uint8_t* data, size_t size, const ImageHeader& header, const char* name) {
    const uint64_t needed = header.format == D3DXIFF_BMP ? BmpBytesNeeded(data, size, header)
                                                         : TgaBytesNeeded(data, size, header);
    if (needed == 0 || needed > size) {
        GfxLog("D3DX ->> %s data of %zu bytes cannot hold a %u x %u picture", name, size, header.width,
               header.height);
        return false;
    }
    return true;
}

} // namespace

HRESULT ReadStbHeader(const uint8_t* data, size_t size, D3DXIMAGE_FILEFORMAT format, ImageHeader* header) {
    const char* name = format == D3DXIFF_BMP ? "BMP" : "TGA";
    if (size > static_cast<size_t>(INT_MAX)) {
        GfxLog("D3DX ->> %s data of %zu bytes is too large", name, size);
        return D3DXERR_INVALIDDATA;
    }
    // Run-length BMP is not read (stb_image would call it an unknown type).
    if (format == D3DXIFF_BMP && size >= 34 && Little32(data + 14) != 12) {
        const uint32_t compression = Little32(data + 30);
        if (compression == 1 || compression == 2) {
            GfxLog("D3DX ->> BMP compression %s is not supported", compression == 1 ? "RLE8" : "RLE4");
            return D3DXERR_INVALIDDATA;
        }
    }
    int width = 0;
    int height = 0;
    int components = 0;
    const bool known = stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components) != 0;
    // A BMP stored top-down gives its height negative here (the loader turns it).
    if (known && format == D3DXIFF_BMP && height < 0 && height != INT_MIN) height = -height;
    if (!known || width <= 0 || height <= 0) {
        GfxLog("D3DX ->> the data is no picture (%s header: %s)", name, stbi_failure_reason());
        return D3DXERR_INVALIDDATA;
    }
    header->width = static_cast<UINT>(width);
    header->height = static_cast<UINT>(height);
    header->alpha = components == 2 || components == 4;
    header->format = format;
    return D3D_OK;
}

HRESULT DecodeStb(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb) {
    const char* name = header.format == D3DXIFF_BMP ? "BMP" : "TGA";
    if (!StbDataCoversPicture(data, size, header, name)) return D3DXERR_INVALIDDATA;
    int width = 0;
    int height = 0;
    int components = 0;
    StbSource source = {data, size, 0, false};
    const stbi_io_callbacks callbacks = {ReadSource, SkipSource, SourceAtEnd};
    stbi_uc* pixels = stbi_load_from_callbacks(&callbacks, &source, &width, &height, &components, 4);
    if (pixels == nullptr) {
        GfxLog("D3DX ->> %s data is damaged: %s", name, stbi_failure_reason());
        return D3DXERR_INVALIDDATA;
    }
    if (source.overrun) {
        stbi_image_free(pixels);
        GfxLog("D3DX ->> %s data ends early", name);
        return D3DXERR_INVALIDDATA;
    }
    if (static_cast<UINT>(width) != header.width || static_cast<UINT>(height) != header.height) {
        stbi_image_free(pixels);
        GfxLog("D3DX ->> %s size differs from its header", name);
        return D3DXERR_INVALIDDATA;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    argb->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = pixels + i * 4;
        (*argb)[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    stbi_image_free(pixels);
    return D3D_OK;
}

} // namespace plat
