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

void Prepare(jpeg_decompress_struct* info, JpegErrors* errors) {
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = OnFatal;
    errors->manager.emit_message = OnMessage;
    errors->warnings = 0;
    errors->message[0] = '\0';
}

} // namespace

HRESULT ReadJpegHeader(const uint8_t* data, size_t size, ImageHeader* header) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    Prepare(&info, &errors);
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        GfxLog("D3DX ->> JPEG header is damaged: %s", errors.message);
        return D3DXERR_INVALIDDATA;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header->width = info.image_width;
    header->height = info.image_height;
    header->alpha = false;
    header->format = D3DXIFF_JPG;
    jpeg_destroy_decompress(&info);
    if (header->width == 0 || header->height == 0) {
        GfxLog("D3DX ->> JPEG size %u x %u is not valid", header->width, header->height);
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb) {
    argb->assign(static_cast<size_t>(header.width) * header.height, 0);
    jpeg_decompress_struct info;
    JpegErrors errors;
    Prepare(&info, &errors);
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        GfxLog("D3DX ->> JPEG data is damaged: %s", errors.message);
        argb->clear();
        return D3DXERR_INVALIDDATA;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA; // bytes B, G, R, 255: little-endian ARGB words
    jpeg_start_decompress(&info);
    if (info.output_width != header.width || info.output_height != header.height ||
        info.output_components != 4) {
        std::snprintf(errors.message, sizeof(errors.message), "unexpected output %u x %u x %d",
                      info.output_width, info.output_height, info.output_components);
        std::longjmp(errors.jump, 1);
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(argb->data() +
                                                  static_cast<size_t>(info.output_scanline) * header.width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (errors.warnings > 0) {
        GfxLog("D3DX ->> JPEG data is damaged: %s", errors.message);
        argb->clear();
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

} // namespace plat
