// The vector conversion built for SSSE3 (this file only; the caller checks the processor first),
// whose byte shuffles pack blue, green, red pixels.
#if defined(__SSE2__)
#if !defined(__SSSE3__)
#error "this file is built with -mssse3 (platform/video/CMakeLists.txt)"
#endif
#include "platform/video/ycbcr_convert_simd.h"

namespace video_kit {

void ConvertPictureSsse3(const PictureJob& job) {
    ConvertPictureSimd<__m128i>(job);
}

} // namespace video_kit
#endif
