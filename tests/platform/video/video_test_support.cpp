/*
 * Implements the test helpers: MemorySource serves reads and seeks from a vector and, given a
 * probe, counts its deletions and refused seeks and records each seek position and the affinity
 * mask of every non-main thread that reads. The fixture clips are encoded once on first use
 * through function statics. Open hands the source to the manager and frees it if the clip is
 * refused. WaitFrame and WaitDone poll every 200 µs for up to 5 s. Log capture routes the kit's
 * log function into one static line store.
 */
#include "tests/platform/video/video_test_support.h"

#include "platform/win/threads.h"
#include "tests/fixtures/support/log_capture.h"

#include <chrono>
#include <cstring>

namespace video_test {
namespace {

// A function static gives one store for the process, built on first use.
testsupport::CLineStore& Log() {
    static testsupport::CLineStore store;
    return store;
}

void CaptureLine(const char* text) {
    Log().Add(text);
}

void PollPause() {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace

MemorySource::MemorySource(std::vector<unsigned char> bytes, SourceProbe* probe)
    : m_bytes(std::move(bytes)), m_pProbe(probe) {}

MemorySource::~MemorySource() {
    if (m_pProbe) ++m_pProbe->deleted;
}

int MemorySource::read(void* dst, int n) {
    // The main thread is the one that built the probe; the lock is needed because several workers
    // may read at once.
    if (m_pProbe && std::this_thread::get_id() != m_pProbe->mainThread) {
        const uint64_t mask = plat::GetThreadAffinityMask();
        std::lock_guard lock(m_pProbe->mutex);
        m_pProbe->workerMasks.push_back(mask);
    }
    // A count of zero or less returns 0 without moving the position.
    if (n <= 0) return 0;
    const uint64_t left = m_bytes.size() - m_pos;
    // left never underflows because seek only accepts positions below the size and each read moves
    // by at most left; asking for 100 bytes with 30 left gives 30, and at the end 0.
    const int count = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(n), left));
    if (count > 0) std::memcpy(dst, m_bytes.data() + m_pos, static_cast<size_t>(count));
    m_pos += static_cast<uint64_t>(count);
    return count;
}

void MemorySource::seek(uint64_t pos) {
    if (m_pProbe) {
        std::lock_guard lock(m_pProbe->mutex);
        m_pProbe->seeks.push_back(pos);
    }
    // A position equal to the size is refused too, keeping the old position and counting the
    // refusal.
    if (pos < m_bytes.size()) {
        m_pos = pos;
    } else if (m_pProbe) {
        ++m_pProbe->refusedSeeks;
    }
}

const video_fixture::Clip& PlainClip() {
    static const video_fixture::Clip clip = video_fixture::Encode({});
    return clip;
}

const video_fixture::Clip& VorbisClip() {
    static const video_fixture::Clip clip = [] {
        video_fixture::Options o;
        o.withVorbis = true;
        return video_fixture::Encode(o);
    }();
    return clip;
}

void FillTextured(int frame, th_ycbcr_buffer planes) {
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < planes[p].height; ++y) {
            unsigned char* row = planes[p].data + y * planes[p].stride;
            for (int x = 0; x < planes[p].width; ++x) {
                // Luma is 40 plus a value masked to 0..63, so 40..103; chroma 128 for both planes.
                row[x] = p ? 128 : static_cast<unsigned char>(40 + ((x * 7 + y * 13 + frame * 3) & 63));
            }
        }
    }
    // Rows 16 to 31 and columns 24 to 39 of the luma plane are set to 16 + 8 × frame, e.g. 40 for
    // frame 3.
    for (int y = 16; y < 32; ++y)
        std::memset(planes[0].data + y * planes[0].stride + 24, 16 + 8 * frame, 16);
}

const video_fixture::Clip& TexturedClip() {
    static const video_fixture::Clip clip = [] {
        video_fixture::Options o;
        o.flushEvery = 3;
        o.fill = FillTextured;
        return video_fixture::Encode(o);
    }();
    return clip;
}

TheoraVideoClip* Open(TheoraVideoManager& manager, const std::vector<unsigned char>& bytes, int mode,
                      SourceProbe* probe, int precached) {
    auto* source = new MemorySource(bytes, probe);
    TheoraVideoClip* clip = manager.createVideoClip(source, mode, precached);
    // Only a refused clip leaves the source here to free; an accepted clip keeps it.
    if (!clip) delete source;
    return clip;
}

TheoraVideoFrame* WaitFrame(TheoraVideoClip* clip) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        // The do-while checks once even if the deadline has already passed.
        if (TheoraVideoFrame* frame = clip->getNextFrame()) return frame;
        PollPause();
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

bool WaitDone(TheoraVideoClip* clip, std::vector<int>* numbers) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        if (TheoraVideoFrame* frame = clip->getNextFrame()) {
            if (numbers) numbers->push_back(frame->getFrameNumber());
            clip->popFrame();
            // continue skips the isDone check so queued frames are drained first; the deadline
            // still bounds the loop.
            continue;
        }
        if (clip->isDone()) return true;
        PollPause();
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

Bgr PixelAt(const TheoraVideoFrame* frame, const TheoraVideoClip* clip, int bytesPerPixel, int x, int y) {
    // The offset is (y × stride + x) × bytesPerPixel, so stride counts pixels; x 30, y 20, stride
    // 64 and 3 bytes give 3930.
    const unsigned char* p = frame->getBuffer() + (static_cast<size_t>(y) * clip->getStride() + x) *
                                                      static_cast<size_t>(bytesPerPixel);
    return {p[0], p[1], p[2]};
}

double ExpectedGrey(int frame) {
    // Frame 5, for example, gives 46.56.
    return 1.164 * 8.0 * frame;
}

void StartLogCapture() {
    // Clearing first keeps only the lines logged after this call.
    Log().Clear();
    TheoraVideoManager::setLogFunction(CaptureLine);
}

std::vector<std::string> CapturedLog() {
    return Log().Lines();
}

} // namespace video_test
