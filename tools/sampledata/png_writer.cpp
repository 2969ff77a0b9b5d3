/*
 * Turns pictures and raw samples into PNG file bytes, collected in memory. WritePng and WritePng16
 * each create a libpng write struct, point its output at a local vector through PngWrite, set the
 * header, write every row, then destroy the struct and return the vector. MakePicture builds a
 * patterned ARGB test picture. WritePngHeaderOnly bypasses libpng and builds the signature and
 * header chunk by hand with the big-endian and CRC helpers.
 */
#include "tools/sampledata/png_writer.h"

#include <png.h>

#include <stdexcept>

namespace gfxfix {
namespace {

// Appends the four bytes most significant first, as PNG stores integers: 13 gives 00 00 00 0D.
void PutBig32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

// CRC-32 of a chunk's type and data, as PNG stores it.
uint32_t ChunkCrc(const std::vector<uint8_t>& bytes) {
    // Bitwise, one byte at a time: starts from all ones and inverts at the end. The mask 0u - (crc
    // & 1u) is all ones only when the low bit is set, so the polynomial is xored in just then.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// libpng's output callback: the io pointer is the vector handed to png_set_write_fn, so each block
// libpng emits is appended to it in order.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Output already sits in memory, so there is nothing to flush.
void PngFlush(png_structp) {}

} // namespace

Picture MakePicture(int width, int height, uint8_t alpha) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is a small mix of x and y masked to a byte; at (1, 0) this gives r 7, g
            // 1, b 45.
            const uint32_t r = static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
            const uint32_t g = static_cast<uint32_t>((y * 11 + x) & 0xFF);
            const uint32_t b = static_cast<uint32_t>((x * 5 + y * 13 + 40) & 0xFF);
            picture.argb[static_cast<size_t>(y) * width + x] =
                (uint32_t{alpha} << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return picture;
}

std::vector<uint8_t> WritePng(const Picture& picture, PngKind kind) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    const png_uint_32 width = static_cast<png_uint_32>(picture.width);
    const png_uint_32 height = static_cast<png_uint_32>(picture.height);
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    int channels = 4;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<uint32_t> palette;
    // Each kind changes one header setting from the 8-bit RGBA default; channels is the number of
    // bytes each pixel gets in the rows built below.
    switch (kind) {
        case PngKind::Rgb8:
            colorType = PNG_COLOR_TYPE_RGB;
            channels = 3;
            break;
        case PngKind::Grey8:
            colorType = PNG_COLOR_TYPE_GRAY;
            channels = 1;
            break;
        case PngKind::PaletteWithTransparency:
            colorType = PNG_COLOR_TYPE_PALETTE;
            channels = 1;
            break;
        case PngKind::Rgba16:
            depth = 16;
            break;
        case PngKind::Interlaced:
            interlace = PNG_INTERLACE_ADAM7;
            break;
        case PngKind::Rgba8:
            break;
    }
    png_set_IHDR(png, info, width, height, depth, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::vector<uint8_t>> rows(height);
    // The palette holds the distinct ARGB words in first-seen order. tRNS gets one alpha per
    // entry, so each colour keeps its own transparency.
    if (kind == PngKind::PaletteWithTransparency) {
        for (uint32_t argb : picture.argb) {
            bool known = false;
            for (uint32_t entry : palette)
                known = known || entry == argb;
            if (!known) palette.push_back(argb);
        }
        if (palette.size() > 256) throw std::runtime_error("too many colours for a palette");
        std::vector<png_color> colors;
        std::vector<png_byte> alphas;
        for (uint32_t entry : palette) {
            colors.push_back(png_color{Red(entry), Green(entry), Blue(entry)});
            alphas.push_back(Alpha(entry));
        }
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        std::vector<uint8_t>& row = rows[y];
        for (png_uint_32 x = 0; x < width; ++x) {
            const uint32_t argb = picture.At(static_cast<int>(x), static_cast<int>(y));
            if (kind == PngKind::PaletteWithTransparency) {
                // Palette entries are unique and every pixel's word is among them, so exactly one
                // index is pushed per pixel.
                for (size_t i = 0; i < palette.size(); ++i) {
                    if (palette[i] == argb) row.push_back(static_cast<uint8_t>(i));
                }
                continue;
            }
            // The bytes are in PNG order, and only the first channels bytes are kept: Rgb8 drops
            // alpha, and Grey8 writes the red value as grey.
            const uint8_t values[4] = {Red(argb), Green(argb), Blue(argb), Alpha(argb)};
            for (int c = 0; c < channels; ++c) {
                row.push_back(values[c]);
                // Repeating the byte gives the 16-bit sample v * 257: 0x80 becomes 0x8080.
                if (depth == 16) row.push_back(values[c]); // v * 257, big-endian
            }
        }
    }
    png_write_info(png, info);
    // With Adam7, png_write_image passes over the full rows once per pass, so every row is built
    // before this call.
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WritePngHeaderOnly(uint32_t width, uint32_t height) {
    // The fixed PNG signature, then an IHDR chunk with depth 8, colour type 6 (RGBA) and default
    // compression, filter and interlace. Its length 13 is 4 + 4 + 5 data bytes. The CRC covers the
    // type and data, not the length. No image data or end chunk follows.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    PutBig32(&chunk, width);
    PutBig32(&chunk, height);
    const uint8_t rest[5] = {8, 6, 0, 0, 0};
    chunk.insert(chunk.end(), rest, rest + 5);
    PutBig32(&out, 13);
    out.insert(out.end(), chunk.begin(), chunk.end());
    PutBig32(&out, ChunkCrc(chunk));
    return out;
}

std::vector<uint8_t> WritePng16(int width, int height, int channels, const std::vector<uint16_t>& samples) {
    // Indexed by channels; entry 0 is unused. samples must hold width * height * channels values,
    // rows top-down.
    static const int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                  PNG_COLOR_TYPE_RGB_ALPHA};
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16,
                 kTypes[channels], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer is reused for every row; each sample becomes its high byte then its low byte,
    // so 0x1234 is written as 12 34.
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels * 2);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < row.size() / 2; ++i) {
            const uint16_t v = samples[static_cast<size_t>(y) * width * channels + i];
            row[i * 2] = static_cast<uint8_t>(v >> 8); // big-endian
            row[i * 2 + 1] = static_cast<uint8_t>(v);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace gfxfix
