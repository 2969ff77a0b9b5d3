// Y'CbCr (BT.601, video range) to blue, green, red bytes, cropped to the picture region: our own
// converter, one formula in 3.13 fixed point (ycbcr_formula.h), run by vectors (AVX2, SSSE3 or SSE2,
// the widest the processor has) that give the plain path's bytes, a strip of rows at a time; a
// picture of a mebibyte or more whose rows line up with the vectors is streamed past the caches,
// any other written into them. Debian's libyuv was tried in its place: up to 3 levels off in blue.
#pragma once

#include <cstddef>
#include <theora/codec.h>

namespace video_kit {

// Writes info's picture region of ycbcr into dst: pic_height rows of rowBytes bytes, each pixel
// blue, green, red (bytesPerPixel 3) or blue, green, red, 255 (bytesPerPixel 4). Answers false,
// writing nothing, when the planes do not cover the picture.
bool ConvertPicture(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                    size_t rowBytes);

// The same conversion one pixel at a time: the path without SSE2, and the reference the vector
// paths equal byte for byte (the formula is in ycbcr_formula.h).
bool ConvertPictureScalar(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel,
                          unsigned char* dst, size_t rowBytes);

} // namespace video_kit
