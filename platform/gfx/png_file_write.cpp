/*
 * Converts packed ARGB pixels into an 8-bit RGBA PNG through libpng, filling one reusable row
 * buffer and writing it row by row from the top. Errors raised inside libpng jump back to the
 * setjmp point, where both write structures are destroyed and false is returned. The file handle
 * belongs to a unique_ptr, so fclose runs on every return path.
 */
#include "platform/gfx/png_file_write.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace plat {

bool WritePngFile(const char* fileName, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    // The expected pixel count is multiplied in size_t, so a large image such as 65536 x 65536
    // does not wrap as a 32-bit product would.
    if (fileName == nullptr || width == 0 || height == 0 ||
        argb.size() != static_cast<size_t>(width) * height)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName, "wb"), &std::fclose);
    if (!file) return false;
    // Everything with a destructor exists before the error jump's target.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // setjmp returns nonzero when libpng longjmps here after an error. A failed create also lands
    // here, so one cleanup serves both cases.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            // The bytes are reordered from ARGB to RGBA; for example 0x80FF4020 becomes R=0xFF,
            // G=0x40, B=0x20, A=0x80.
            row[x * 4] = static_cast<png_byte>(p >> 16);
            row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 4 + 2] = static_cast<png_byte>(p);
            row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Success also requires that the buffered bytes reach the file, so a failed fflush reports
    // false.
    return std::fflush(file.get()) == 0;
}

} // namespace plat
