// PNG through libpng. libpng's errors come to our handler, which jumps back to the decoder; no
// object with a destructor lives between the jump and its target.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/image_decode.h"

namespace plat {
namespace {

// The read state that libpng hands back through its io and error pointers. data and size cover the
// whole file, position is the next unread byte and never passes size, and message holds the last
// error text for the log line.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t position;
    char message[160];
};

// PNG stores chunk lengths and IHDR sides most significant byte first; for example, 00 00 01 00
// gives 256.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Feeds libpng from memory. A request past the end raises png_error, which reaches OnError and
// jumps back to the decoder instead of returning short data. Writing the test as size - position
// keeps it from overflowing.
void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// Keeps libpng's text, or "error" when there is none, then jumps with png_longjmp, so this handler
// never returns to libpng.
void OnError(png_structp png, png_const_charp message) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof(source->message), "%s", message != nullptr ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a decode.
void OnWarning(png_structp, png_const_charp) {}

} // namespace

// Reads IHDR straight from the bytes without libpng. The 33 bytes are the 8-byte signature, 8
// bytes of chunk length and type, 13 bytes of IHDR data and a 4-byte CRC.
HRESULT ReadPngHeader(const uint8_t* data, size_t size, ImageHeader* header) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height, depth, colour type ...
    if (size < 33 || BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        GfxLog("D3DX ->> PNG header is damaged");
        return D3DXERR_INVALIDDATA;
    }
    const uint32_t width = BigEndian32(data + 16);
    const uint32_t height = BigEndian32(data + 20);
    // The texture-size limit is applied later by DecodeImage; here only zero sides and sides above
    // 0x7FFFFFFF are refused.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        GfxLog("D3DX ->> PNG size %u x %u is not valid", width, height);
        return D3DXERR_INVALIDDATA;
    }
    const uint8_t colorType = data[25];
    // Colour types 4 and 6 carry an alpha sample in every pixel.
    bool alpha = colorType == 4 || colorType == 6;
    // A transparency chunk before the image data gives alpha too.
    size_t position = 33;
    // Each chunk is 12 bytes of framing plus its length, so a 6-byte chunk at 33 moves position to
    // 51. The walk stops at IDAT or IEND, at a length that runs past the data, or once tRNS is
    // found.
    while (!alpha && position + 8 <= size) {
        const uint32_t length = BigEndian32(data + position);
        const uint8_t* type = data + position + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "tRNS", 4) == 0) alpha = true;
        if (length > size - position - 8) break;
        position += size_t{length} + 12;
    }
    header->width = width;
    header->height = height;
    header->alpha = alpha;
    header->format = D3DXIFF_PNG;
    return D3D_OK;
}

// Deflate shrinks at most about 1032 to 1, so the filtered rows (a filter byte and the packed
// samples each) need at least 1/1032 of their size in compressed bytes.
bool PngDataCoversPicture(const uint8_t* data, size_t size, const ImageHeader& header) {
    // Samples per pixel, indexed by colour type; the types that have no entry give 0, and so do
    // values of 7 and up.
    static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    if (size < 33) return false;
    const uint8_t depth = data[24];
    const uint8_t colorType = data[25];
    const uint64_t channels = colorType < 7 ? kChannels[colorType] : 0;
    // Packed bytes per row. For example, width 100 in RGBA at depth 8 gives (100 * 4 * 8 + 7) / 8
    // = 400, and height 100 then needs 100 * 401 / 1032 = 38 compressed bytes.
    const uint64_t rowBytes = (uint64_t{header.width} * channels * depth + 7) / 8;
    const uint64_t needed = (uint64_t{header.height} * (1 + rowBytes)) / 1032;
    uint64_t present = 0;
    for (size_t position = 33; position + 8 <= size;) {
        const uint32_t length = BigEndian32(data + position);
        // A final IDAT cut short counts only the bytes actually present; the walk then stops.
        if (std::memcmp(data + position + 4, "IDAT", 4) == 0)
            present += std::min<uint64_t>(length, size - position - 8);
        if (length > size - position - 8) break;
        position += size_t{length} + 12;
    }
    // present > 0 refuses data with no image bytes even when needed rounds down to 0.
    if (present >= needed && present > 0) return true;
    GfxLog("D3DX ->> PNG image data of %llu bytes cannot hold a %u x %u picture",
           static_cast<unsigned long long>(present), header.width, header.height);
    return false;
}

HRESULT DecodePng(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb) {
    // The check comes before assign, so a short file never causes an allocation of width * height
    // words.
    if (!PngDataCoversPicture(data, size, header)) return D3DXERR_INVALIDDATA;
    argb->assign(static_cast<size_t>(header.width) * header.height, 0);
    // Rows are packed with no padding: a pitch of width * 4 bytes.
    const HRESULT hr = DecodePngRows(
        data, size, header, ImageRows{reinterpret_cast<uint8_t*>(argb->data()), size_t{header.width} * 4});
    // On failure the partial picture is discarded, so callers of DecodePng never see half-decoded
    // rows.
    if (FAILED(hr)) argb->clear();
    return hr;
}

HRESULT DecodePngRows(const uint8_t* data, size_t size, const ImageHeader& header, const ImageRows& target) {
    if (size < 33) return D3DXERR_INVALIDDATA;
    PngSource source = {data, size, 0, {0}};
    // The row pointers are built before setjmp, so a jump back skips no constructor and the vector
    // is destroyed normally on return.
    std::vector<png_bytep> rows(header.height);
    for (UINT y = 0; y < header.height; ++y)
        rows[y] = target.bits + static_cast<size_t>(y) * target.pitch;
    // Passing &source as the error pointer is how OnError finds the buffer for its message.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (png == nullptr) return E_OUTOFMEMORY;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return E_OUTOFMEMORY;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        GfxLog("D3DX ->> PNG data is damaged: %s", source.message);
        return D3DXERR_INVALIDDATA;
    }
    png_set_read_fn(png, &source, ReadBytes);
    // png_read_info then refuses any side above kD3DXMaxTextureSize with its own error.
    png_set_user_limits(png, kD3DXMaxTextureSize, kD3DXMaxTextureSize);
    png_read_info(png, info);
    // A mismatch would make png_read_image write outside the rows the caller sized from the
    // header.
    if (png_get_image_width(png, info) != header.width || png_get_image_height(png, info) != header.height) {
        png_error(png, "the size differs from the header");
    }
    const int depth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png); // palette to RGB, small grey to 8 bits, transparency chunk to alpha
    if (depth == 16) png_set_scale_16(png); // rounded: (v * 255 + 32767) / 65535
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);                            // bytes B, G, R, A: little-endian ARGB words
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // opaque alpha where the picture has none
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must be exactly width * 4 bytes, matching what every target
    // row holds.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header.width) * 4) {
        png_error(png, "unexpected row layout");
    }
    // With interlace handling set, this single call runs every pass.
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return D3D_OK;
}

} // namespace plat
