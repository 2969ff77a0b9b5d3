// Shared pieces of the video kit's tests: an in-memory source that watches how it is used, fixture
// clips, log capture and bounded waits on the workers.
#pragma once

#include "platform/video/theora_video_manager.h"
#include "tests/platform/video/theora_fixture.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace video_test {

// What a source saw; outlives the source (the clip deletes it).
struct SourceProbe {
    std::atomic<int> deleted{0};
    std::atomic<int> refusedSeeks{0};
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<uint64_t> workerMasks; // affinity of every worker thread that read
    std::vector<uint64_t> seeks;       // positions asked for
};

class MemorySource : public TheoraDataSource {
public:
    explicit MemorySource(std::vector<unsigned char> bytes, SourceProbe* probe = nullptr);
    ~MemorySource() override;
    int read(void* dst, int n) override;
    std::string repr() override { return "MEM:"; }
    // Positions at or past the end are refused, as the engine's memory source does.
    void seek(uint64_t pos) override;
    uint64_t size() override { return m_bytes.size(); }
    uint64_t tell() override { return m_pos; }

private:
    std::vector<unsigned char> m_bytes;
    uint64_t m_pos = 0;
    SourceProbe* m_pProbe;
};

// The standard clip: 64 x 48 frame, 60 x 40 picture at (2, 4), 10 fps, 4:2:0, 24 grey frames.
const video_fixture::Clip& PlainClip();
// The same frames with a Vorbis stream multiplexed in.
const video_fixture::Clip& VorbisClip();
// A moving texture with a grey block naming the frame at picture (22..37, 12..27): keyframes every
// 4 frames with inter frames between, pages ending every 3 frames.
const video_fixture::Clip& TexturedClip();
void FillTextured(int frame, th_ycbcr_buffer planes);

// Opens a clip over a copy of bytes; null when refused (the source is then freed here).
TheoraVideoClip* Open(TheoraVideoManager& manager, const std::vector<unsigned char>& bytes,
                      int mode = kTheoraOutputBGR, SourceProbe* probe = nullptr, int precached = 16);

// Polls the clip for a due frame for at most 5 s.
TheoraVideoFrame* WaitFrame(TheoraVideoClip* clip);
// Polls until isDone for at most 5 s, handing back (and counting) any frames that come.
bool WaitDone(TheoraVideoClip* clip, std::vector<int>* numbers = nullptr);

// Pixel (x, y) of a frame: blue, green, red.
struct Bgr {
    int b, g, r;
};
Bgr PixelAt(const TheoraVideoFrame* frame, const TheoraVideoClip* clip, int bytesPerPixel, int x, int y);
// Output grey of frame i of the grey ramp.
double ExpectedGrey(int frame);

// Collects the kit's log lines.
void StartLogCapture();
std::vector<std::string> CapturedLog();

} // namespace video_test
