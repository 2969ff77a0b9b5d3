// The vector conversion built for AVX2 (this file only; the caller checks the processor first): two
// 128-bit lanes of sixteen pixels a step.
#if defined(__SSE2__)
#if !defined(__AVX2__)
#error "this file is built with -mavx2 (platform/video/CMakeLists.txt)"
#endif
#include "platform/video/ycbcr_convert_simd.h"

namespace video_kit {

void ConvertPictureAvx2(const PictureJob& job) {
    ConvertPictureSimd<__m256i>(job);
}

} // namespace video_kit
#endif
