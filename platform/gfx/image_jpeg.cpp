// JPEG through libjpeg-turbo. Its fatal errors come to our handler, which jumps back to the
// decoder; any warning (a truncated or damaged stream) refuses the picture.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/image_decode.h"

namespace plat {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int warnings;
    char message[JMSG_LENGTH_MAX];
};

void OnFatal(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (errors->warnings++ == 0) (*info->err->format_message)(info, errors->message);
}

// Routes the library's errors and warnings to errors, then creates the decompressor.
void Prepare(jpeg_decompress_struct* info, JpegErrors* errors) {
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = OnFatal;
    errors->manager.emit_message = OnMessage;
    errors->warnings = 0;
    errors->message[0] = '\0';
    jpeg_create_decompress(info);
}

// After a fatal error: the decompressor destroyed, the message logged with what was being read.
void Abandon(jpeg_decompress_struct* info, const char* what, const JpegErrors& errors) {
    jpeg_destroy_decompress(info);
    GfxLog("D3DX ->> JPEG %s is damaged: %s", what, errors.message);
}

// The colour spaces turned into RGB: grey, Y'CbCr and RGB by the library; CMYK and YCCK (which
// the library gives as CMYK) by ConvertCmykRow. The library calls any other layout unknown.
bool SupportedColorSpace(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB || space == JCS_CMYK ||
           space == JCS_YCCK;
}

// CMYK samples to ARGB words in place (4 bytes per pixel either way). Files with the Adobe marker
// store the inks inverted (255 = no ink), as the programs that write CMYK do.
void ConvertCmykRow(uint8_t* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x) {
        uint8_t* p = row + x * 4;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        p[0] = static_cast<uint8_t>((y * k + 127) / 255); // bytes B, G, R, A
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((c * k + 127) / 255);
        p[3] = 255;
    }
}

// Whether the compressed data can hold the picture: Huffman coding spends at least one bit on
// every 8 x 8 block of the first component, so a header claiming more blocks than the data has
// bits is refused before the library allocates its buffers. Arithmetic coding has no such bound;
// its rows are decoded into a buffer that grows with them and stop at the first sign of missing
// data.
bool JpegDataCoversPicture(const jpeg_decompress_struct& info, size_t size) {
    if (info.arith_code) return true;
    const uint64_t blocks = ((uint64_t{info.image_width} + 7) / 8) * ((uint64_t{info.image_height} + 7) / 8);
    return uint64_t{size} * 8 >= blocks;
}

} // namespace

HRESULT ReadJpegHeader(const uint8_t* data, size_t size, ImageHeader* header) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    Prepare(&info, &errors);
    if (setjmp(errors.jump)) {
        Abandon(&info, "header", errors);
        return D3DXERR_INVALIDDATA;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header->width = info.image_width;
    header->height = info.image_height;
    header->alpha = false;
    header->format = D3DXIFF_JPG;
    const J_COLOR_SPACE space = info.jpeg_color_space;
    const int components = info.num_components;
    jpeg_destroy_decompress(&info);
    if (!SupportedColorSpace(space)) {
        GfxLog("D3DX ->> JPEG colour space unknown (%d components) is not supported", components);
        return D3DXERR_INVALIDDATA;
    }
    if (header->width == 0 || header->height == 0) {
        GfxLog("D3DX ->> JPEG size %u x %u is not valid", header->width, header->height);
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb) {
    argb->clear();
    jpeg_decompress_struct info;
    JpegErrors errors;
    Prepare(&info, &errors);
    if (setjmp(errors.jump)) {
        Abandon(&info, "data", errors);
        argb->clear();
        return D3DXERR_INVALIDDATA;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!JpegDataCoversPicture(info, size)) {
        std::snprintf(errors.message, sizeof(errors.message), "%zu bytes cannot hold a %u x %u picture", size,
                      info.image_width, info.image_height);
        std::longjmp(errors.jump, 1);
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // bytes B, G, R, 255: little-endian ARGB words; CMYK converted after each row
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (info.output_width != header.width || info.output_height != header.height ||
        info.output_components != 4) {
        std::snprintf(errors.message, sizeof(errors.message), "unexpected output %u x %u x %d",
                      info.output_width, info.output_height, info.output_components);
        std::longjmp(errors.jump, 1);
    }
    if (!info.arith_code) argb->reserve(static_cast<size_t>(header.width) * header.height);
    // A warning (data missing or damaged) ends the decoding: the picture is refused anyway.
    while (info.output_scanline < info.output_height && errors.warnings == 0) {
        argb->resize(argb->size() + header.width);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(argb->data() + argb->size() - header.width);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) ConvertCmykRow(row, header.width, info.saw_Adobe_marker != 0);
    }
    if (errors.warnings == 0) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (errors.warnings > 0) {
        GfxLog("D3DX ->> JPEG data is damaged: %s", errors.message);
        argb->clear();
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

} // namespace plat
