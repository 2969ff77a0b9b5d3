// A small Ogg Theora (and Vorbis) writer for the video kit's tests and benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <theora/codec.h>
#include <vector>

namespace video_fixture {

struct Options {
    int frameWidth = 64;
    int frameHeight = 48;
    int picWidth = 60;
    int picHeight = 40;
    int picX = 2;
    int picY = 4;
    uint32_t fpsNum = 10;
    uint32_t fpsDen = 1;
    th_pixel_fmt pixelFormat = TH_PF_420;
    int keyframeInterval = 4;
    int quality = 63;
    int pictures = 24; // pictures handed to the encoder (duplicates come on top)
    // picture index -> duplicates of it that follow
    std::map<int, int> duplicates;
    bool withVorbis = false; // a Vorbis stream multiplexed in, its first page after the video's
    bool vorbisOnly = false;
    int flushEvery = 0; // > 0: the video pages end after every flushEvery pictures
    // Changes header packet `index` (0 identification, 1 comment, 2 setup) before it is written.
    std::function<void(int index, std::vector<unsigned char>&)> patchHeader;
    // Fills the frame-sized planes of the picture at frame number `frame` (default: the grey ramp).
    std::function<void(int frame, th_ycbcr_buffer planes)> fill;
};

struct Clip {
    std::vector<unsigned char> bytes;
    std::vector<size_t> videoPages; // offsets of the video stream's pages
    std::vector<int> frameNumbers;  // the numbers of the encoded pictures (duplicates skipped)
    int frames = 0;                 // frames, duplicates included
};

// Frame f of the default fill: the picture region Y = 16 + 8 f, Cb = Cr = 128, frame 20 red
// (Y 81, Cb 90, Cr 240); outside the picture Y 235 and neutral chroma.
void FillGreyRamp(const Options& options, int frame, th_ycbcr_buffer planes);

Clip Encode(const Options& options);

// Sets the granule position of the page at offset and mends its checksum.
void SetPageGranule(std::vector<unsigned char>& bytes, size_t offset, int64_t granule);

// Big-endian field writers for header patches.
void PutBits(std::vector<unsigned char>& packet, size_t byteOffset, int bytes, uint32_t value);

} // namespace video_fixture
