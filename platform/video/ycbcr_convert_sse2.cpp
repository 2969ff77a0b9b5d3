// The vector conversion with the instructions every x86-64 processor has.
#if defined(__SSE2__)
#include "platform/video/ycbcr_convert_simd.h"

namespace video_kit {

void ConvertPictureSse2(const PictureJob& job) {
    ConvertPictureSimd<__m128i>(job);
}

} // namespace video_kit
#endif
