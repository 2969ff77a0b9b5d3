/*
 * Converts a decoded Theora Y'CbCr picture into the blue, green, red bytes of a frame slot.
 * MakePictureJob checks the pixel format and that the picture rectangle lies inside every plane,
 * then records the plane pointers, subsampling shifts and output layout in a PictureJob.
 * ConvertPicture runs that job on the vector path picked once for the processor, or on the plain
 * loop where SSE2 is missing. ConvertPictureScalar always takes the plain loop.
 */
#include "platform/video/ycbcr_convert.h"

#include "platform/video/ycbcr_formula.h"

namespace video_kit {
namespace {

// One pixel at a time: the path without SSE2, and the reference the vector paths equal.
void ConvertPlain(const PictureJob& job) {
    for (int y = 0; y < job.height; ++y) {
        const int frameRow = job.picY + y;
        // Example: in 4:2:0, frame row 7 reads chroma row 3.
        const int chromaRow = frameRow >> job.yShift;
        const unsigned char* rowY = job.planes[0] + static_cast<ptrdiff_t>(frameRow) * job.strides[0];
        const unsigned char* rowCb = job.planes[1] + static_cast<ptrdiff_t>(chromaRow) * job.strides[1];
        const unsigned char* rowCr = job.planes[2] + static_cast<ptrdiff_t>(chromaRow) * job.strides[2];
        // Output rows start at the top of dst, rowBytes apart; picX and picY only offset the reads
        // from the planes.
        unsigned char* out = job.dst + static_cast<size_t>(y) * job.rowBytes;
        for (int x = job.picX; x < job.picX + job.width; ++x, out += job.bytesPerPixel) {
            // Example: x 13 reads chroma column 6 in 4:2:0 or 4:2:2, and column 13 in 4:4:4.
            const int cb = rowCb[x >> job.xShift], cr = rowCr[x >> job.xShift];
            const int32_t luma = ycbcr::Luma(rowY[x]);
            out[0] = ycbcr::Channel(luma, ycbcr::ChromaB(cb, cr));
            out[1] = ycbcr::Channel(luma, ycbcr::ChromaG(cb, cr));
            out[2] = ycbcr::Channel(luma, ycbcr::ChromaR(cb, cr));
            if (job.bytesPerPixel == 4) out[3] = 255;
        }
    }
}

#if defined(__SSE2__)
// The widest vector path the processor runs: AVX2 takes two lanes a step, SSSE3 packs blue, green,
// red pixels with byte shuffles, SSE2 is every x86-64 processor's.
using VectorPath = void (*)(const PictureJob&);
VectorPath PickVectorPath() {
    // The check is made on the processor that runs the code, not on the build target.
    if (__builtin_cpu_supports("avx2")) return ConvertPictureAvx2;
    if (__builtin_cpu_supports("ssse3")) return ConvertPictureSsse3;
    return ConvertPictureSse2;
}
#endif

} // namespace

bool MakePictureJob(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                    size_t rowBytes, PictureJob& job) {
    job = PictureJob{};
    // The shifts give chroma subsampling: both are set for 4:2:0, only x for 4:2:2, and any other
    // format is refused.
    switch (info.pixel_fmt) {
        case TH_PF_420:
            job.xShift = job.yShift = 1;
            break;
        case TH_PF_422:
            job.xShift = 1;
            break;
        case TH_PF_444:
            break;
        default:
            return false;
    }
    const long right = static_cast<long>(info.pic_x) + info.pic_width;
    const long bottom = static_cast<long>(info.pic_y) + info.pic_height;
    if (info.pic_width == 0 || info.pic_height == 0) return false;
    // The picture must end inside the luma plane: pic_x 8 with width 640 needs a plane at least
    // 648 wide.
    if (right > ycbcr[0].width || bottom > ycbcr[0].height) return false;
    for (int plane = 1; plane < 3; ++plane) {
        // The last picture pixel's chroma sample must be inside each chroma plane: in 4:2:0, a
        // picture ending at column 648 needs a chroma width above 647 >> 1 = 323.
        if (((right - 1) >> job.xShift) >= ycbcr[plane].width ||
            ((bottom - 1) >> job.yShift) >= ycbcr[plane].height)
            return false;
    }
    for (int plane = 0; plane < 3; ++plane) {
        job.planes[plane] = ycbcr[plane].data;
        job.strides[plane] = ycbcr[plane].stride;
    }
    job.picX = static_cast<int>(info.pic_x);
    job.picY = static_cast<int>(info.pic_y);
    job.width = static_cast<int>(info.pic_width);
    job.height = static_cast<int>(info.pic_height);
    // Any value other than 4 gives 3-byte pixels.
    job.bytesPerPixel = bytesPerPixel == 4 ? 4 : 3;
    job.dst = dst;
    job.rowBytes = rowBytes;
    return true;
}

bool ConvertPicture(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                    size_t rowBytes) {
    PictureJob job;
    if (!MakePictureJob(ycbcr, info, bytesPerPixel, dst, rowBytes, job)) return false;
#if defined(__SSE2__)
    // The local static picks the path once, on the first call; C++ makes that initialisation
    // thread-safe.
    static const VectorPath path = PickVectorPath();
    path(job);
#else
    ConvertPlain(job);
#endif
    return true;
}

bool ConvertPictureScalar(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel,
                          unsigned char* dst, size_t rowBytes) {
    PictureJob job;
    // A job that fails its checks converts nothing and answers false.
    if (!MakePictureJob(ycbcr, info, bytesPerPixel, dst, rowBytes, job)) return false;
    ConvertPlain(job);
    return true;
}

} // namespace video_kit
