// The video kit on a 1280 x 720 clip of moving patterns (120 frames). Run pinned to the cores it may
// use (taskset) with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the median rows; "load1" is the machine's load average at the end of the benchmark. The
// benchmarks whose run takes a play of the clip or more have minimum times of about ten runs a
// repetition pinned to one core, so that a repetition's figure is not one play's.
//
// Floors (a subject and its floor timed in alternation in the same run):
// - KitCpuPerFrame: the kit with one worker, in process CPU time, beside decoding and converting the
//   same frames on one thread the plain way: libtheora with one decoder kept (as a clip keeps its
//   own) on the clip's packets (read from its Ogg pages once, untimed: the kit reads them as it
//   plays, which counts against it), each picture converted by libyuv (I420ToRGB24 / I420ToARGB, BT.601 video
//   range: the same pixel layouts, blue, green, red and 255) into a queue of frames laid out as the kit's
//   (its row length, its 16 frames) on the same kind of memory (one anonymous mapping advised into huge
//   pages, in place after an untimed first pass, as the kit's pool is after its first play). So it
//   is the kit's work without the kit: its threads, queue and converter are what the ratio shows.
// - ConvertOnly: the kit's converter beside libyuv's on the same decoded pictures into the same
//   frames, in thread CPU time; "max_level_difference" is the largest difference between their bytes.
//   rows:720 converts whole pictures into frames laid out as the kit's, as a clip does: where other
//   work keeps the memory busy, writing the frames takes most of either converter's time. rows:16
//   converts each picture's top 16 rows into frames that stay in the caches: the converters' own
//   work.
// - ClipCreation: opening a clip beside what opening needs done the plain way: every page of the
//   source read through libogg in the kit's 4 KB chunks, the headers parsed, a decoder made, each
//   page's granule turned into its frame (the kit's page index for seeking), the frame memory (huge
//   pages, untouched) kept from the last open as the kit keeps a closed clip's pool for the next.
// Plain figures (no floor: what they show is the kit beside itself or a library alone):
// - KitDecode: frames per second of wall time with 1, 2 and 4 workers, one clip each, in both output
//   modes; its CPU per frame is held to a floor in KitCpuPerFrame, and nothing plain plays clips on
//   several threads to set beside its wall time.
// - KitScaling: 4 workers on 4 clips beside 1 on 1, in alternation: "ratio" is how many times one
//   worker's frames per second the four give (needs four free cores, hence "load1"), "cpu_ratio" the
//   four's CPU per frame over the one's (workers fighting over a lock would raise it above 1).
// - DecoderOnly: libtheora alone, the decoding every floor above includes: none of the kit's code.
#include "bench/bench_ratio.h"
#include "platform/video/theora_video_manager.h"
#include "platform/video/ycbcr_convert.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libyuv/convert_argb.h>
#include <memory>
#include <ogg/ogg.h>
#include <sys/mman.h>
#include <theora/theoradec.h>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 120;

// Opened by the timed part of a run: until then the workers' reads wait (asleep), so that no frame
// is decoded while the clips are being created.
class StartGate {
public:
    void Open() {
        m_open.store(true);
        m_open.notify_all();
    }
    void Wait() const { m_open.wait(false); }

private:
    std::atomic<bool> m_open{false};
};

class BytesSource : public TheoraDataSource {
public:
    explicit BytesSource(const std::vector<unsigned char>& bytes, const StartGate* gate = nullptr)
        : m_bytes(bytes), m_pGate(gate) {}
    int read(void* dst, int n) override {
        // The creating thread reads the headers; a worker waits for the gate.
        if (m_pGate && std::this_thread::get_id() != m_creator) m_pGate->Wait();
        const size_t count = std::min(static_cast<size_t>(n), m_bytes.size() - m_pos);
        std::memcpy(dst, m_bytes.data() + m_pos, count);
        m_pos += count;
        return static_cast<int>(count);
    }
    std::string repr() override { return "bench"; }
    void seek(uint64_t pos) override {
        if (pos < m_bytes.size()) m_pos = pos;
    }
    uint64_t size() override { return m_bytes.size(); }
    uint64_t tell() override { return m_pos; }

private:
    const std::vector<unsigned char>& m_bytes;
    const StartGate* m_pGate;
    const std::thread::id m_creator = std::this_thread::get_id();
    size_t m_pos = 0;
};

const std::vector<unsigned char>& Clip720() {
    static const std::vector<unsigned char> bytes = [] {
        video_fixture::Options o;
        o.frameWidth = o.picWidth = 1280;
        o.frameHeight = o.picHeight = 720;
        o.picX = o.picY = 0;
        o.fpsNum = 30;
        o.pictures = kFrames;
        o.keyframeInterval = 64;
        o.quality = 48;
        o.fill = [](int f, th_ycbcr_buffer planes) {
            for (int p = 0; p < 3; ++p) {
                for (int y = 0; y < planes[p].height; ++y) {
                    unsigned char* row = planes[p].data + y * planes[p].stride;
                    for (int x = 0; x < planes[p].width; ++x) {
                        const int v = p == 0 ? ((x + 4 * f) ^ (y + 2 * f)) & 0xff
                                             : 128 + (((x + y + f) >> 3) & 31) - 16;
                        row[x] = static_cast<unsigned char>(v);
                    }
                }
            }
        };
        return video_fixture::Encode(o).bytes;
    }();
    return bytes;
}

// Plays every clip to its end: the timer moves one frame at a time once every clip has shown its
// frame, so nothing is dropped. While a frame is not ready the main thread sleeps a millisecond, as a
// game looks at its clips once a drawn frame (but more often than any display); the queue of 16 frames
// keeps the workers busy meanwhile. Answers the frames shown.
int64_t PlayClips(TheoraVideoManager& manager, const std::vector<TheoraVideoClip*>& clips) {
    int64_t frames = 0;
    manager.update(0.5f / 30);
    for (int k = 0; k < kFrames; ++k) {
        for (TheoraVideoClip* clip : clips) {
            TheoraVideoFrame* frame;
            while (!(frame = clip->getNextFrame()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            benchmark::DoNotOptimize(frame->getBuffer()[0]);
            clip->popFrame();
            ++frames;
        }
        manager.update(1.0f / 30);
    }
    return frames;
}

struct SPlayed {
    int64_t frames = 0;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0; // the process's: the workers' and the main thread's

    void Add(const SPlayed& other) {
        frames += other.frames;
        wallSeconds += other.wallSeconds;
        cpuSeconds += other.cpuSeconds;
    }
    double FramesPerSecond() const {
        return wallSeconds > 0 ? static_cast<double>(frames) / wallSeconds : 0.0;
    }
    double CpuMsPerFrame() const { return frames > 0 ? 1e3 * cpuSeconds / static_cast<double>(frames) : 0.0; }
};

// Plays one clip per worker of the manager (which lives across runs, as the game's does). The clips
// are created and destroyed outside the timed part; the workers start decoding when it starts.
SPlayed PlayOneClipPerWorker(TheoraVideoManager& manager, int mode) {
    StartGate gate;
    std::vector<TheoraVideoClip*> clips;
    for (int i = 0; i < manager.getNumWorkerThreads(); ++i)
        clips.push_back(manager.createVideoClip(new BytesSource(Clip720(), &gate), mode));
    SPlayed played;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = bench::CpuSeconds(bench::EClock::Process);
    gate.Open();
    played.frames = PlayClips(manager, clips);
    played.cpuSeconds = bench::CpuSeconds(bench::EClock::Process) - cpuStart;
    played.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (TheoraVideoClip* clip : clips)
        manager.destroyVideoClip(clip);
    return played;
}

// A manager that has played once, untimed, so that the timed plays find the frame memory in place,
// as a game does once it has shown a clip of that size. The extra CPU of that first play (the frame
// pools' first use, once per manager and frame layout; opening a clip is ClipCreation's) is the
// "first_play_extra_ms" counter.
struct SWarmKit {
    TheoraVideoManager manager;
    SPlayed first;

    SWarmKit(int workers, int mode) : manager(workers), first(PlayOneClipPerWorker(manager, mode)) {}
    // The first play's CPU beyond the mean of plays like it.
    double FirstPlayExtraMs(const SPlayed& timed, int64_t plays) const {
        return plays > 0 ? 1e3 * (first.cpuSeconds - timed.cpuSeconds / static_cast<double>(plays)) : 0.0;
    }
};

double LoadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// One clip per worker; frames per second of wall time, process CPU per frame, and how many cores the
// kit kept busy on average (CPU / wall).
void KitDecode(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(1));
    SWarmKit kit(static_cast<int>(state.range(0)), mode);
    SPlayed total;
    for (auto _ : state) {
        const SPlayed played = PlayOneClipPerWorker(kit.manager, mode);
        total.Add(played);
        state.SetIterationTime(played.wallSeconds);
    }
    state.counters["frames/s"] = total.FramesPerSecond();
    state.counters["cpu_ms_per_frame"] = total.CpuMsPerFrame();
    state.counters["busy_cores"] = total.wallSeconds > 0 ? total.cpuSeconds / total.wallSeconds : 0.0;
    state.counters["first_play_extra_ms"] = kit.FirstPlayExtraMs(total, state.iterations());
    state.counters["load1"] = LoadAverage();
}

// Four workers on four clips beside one on one, in alternation. "ratio" is how many times the frames
// per second of one worker the four give (wall time: it needs four free cores, hence "load1");
// "cpu_ratio" is the four's CPU per frame over the one's, which workers fighting over a lock or a
// shared structure would raise above 1 whatever the load.
void KitScaling(benchmark::State& state) {
    SWarmKit one(1, kTheoraOutputBGRX), four(4, kTheoraOutputBGRX);
    SPlayed playedOne, playedFour;
    bool fourFirst = false;
    for (auto _ : state) {
        if (fourFirst) playedFour.Add(PlayOneClipPerWorker(four.manager, kTheoraOutputBGRX));
        playedOne.Add(PlayOneClipPerWorker(one.manager, kTheoraOutputBGRX));
        if (!fourFirst) playedFour.Add(PlayOneClipPerWorker(four.manager, kTheoraOutputBGRX));
        fourFirst = !fourFirst;
    }
    const double fpsOne = playedOne.FramesPerSecond(), fpsFour = playedFour.FramesPerSecond();
    state.counters["ratio"] = fpsOne > 0 ? fpsFour / fpsOne : 0.0;
    state.counters["cpu_ratio"] =
        playedOne.CpuMsPerFrame() > 0 ? playedFour.CpuMsPerFrame() / playedOne.CpuMsPerFrame() : 0.0;
    state.counters["frames/s_1"] = fpsOne;
    state.counters["frames/s_4"] = fpsFour;
    state.counters["load1"] = LoadAverage();
}

// Frames on the kind of memory the kit's frame pool is: one anonymous mapping advised into huge
// pages, which the system hands out zeroed as they are first written.
class PoolFrames {
public:
    PoolFrames() = default;
    ~PoolFrames() { Release(); }
    PoolFrames(const PoolFrames&) = delete;
    PoolFrames& operator=(const PoolFrames&) = delete;

    // Maps bytes (the old mapping freed); false when the memory cannot be had.
    bool Map(size_t bytes) {
        Release();
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        madvise(p, bytes, MADV_HUGEPAGE);
        m_pData = static_cast<unsigned char*>(p);
        m_nBytes = bytes;
        return true;
    }
    void Release() {
        if (m_pData) munmap(m_pData, m_nBytes);
        m_pData = nullptr;
        m_nBytes = 0;
    }
    unsigned char* Data() const { return m_pData; }
    size_t Bytes() const { return m_nBytes; }

private:
    unsigned char* m_pData = nullptr;
    size_t m_nBytes = 0;
};

// The kit's frame layout: its row length in pixels and its queue of frames, and frames laid out so.
struct SFrameQueue {
    int stride = 0;
    int frames = 16;
    size_t rowBytes = 0;
    size_t frameBytes = 0;
    PoolFrames memory;

    void Map(int bytesPerPixel, int height) {
        rowBytes = static_cast<size_t>(stride) * static_cast<size_t>(bytesPerPixel);
        frameBytes = rowBytes * static_cast<size_t>(height);
        if (!memory.Map(frameBytes * static_cast<size_t>(frames))) std::abort();
    }
    unsigned char* Frame(int64_t n) const {
        return memory.Data() + frameBytes * static_cast<size_t>(n % frames);
    }
};

// The floor's converter: libyuv's BT.601 video-range conversion of the picture region (4:2:0) to
// blue, green, red (RGB24 in libyuv's naming) or blue, green, red, 255 (ARGB).
void LibyuvConvert(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                   size_t rowBytes) {
    const auto at = [&](int plane, unsigned x, unsigned y) {
        return ycbcr[plane].data + static_cast<ptrdiff_t>(y) * ycbcr[plane].stride + x;
    };
    const int width = static_cast<int>(info.pic_width), height = static_cast<int>(info.pic_height);
    const unsigned cx = info.pic_x / 2, cy = info.pic_y / 2;
    const auto convert = bytesPerPixel == 4 ? libyuv::I420ToARGB : libyuv::I420ToRGB24;
    convert(at(0, info.pic_x, info.pic_y), ycbcr[0].stride, at(1, cx, cy), ycbcr[1].stride, at(2, cx, cy),
            ycbcr[2].stride, dst, static_cast<int>(rowBytes), width, height);
}

// The clip's packets and headers, read once, and one decoder kept for every pass (as a clip keeps
// its own).
struct SPackets {
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* dec = nullptr;
    std::vector<std::vector<unsigned char>> packets;

    SPackets() {
        const std::vector<unsigned char>& bytes = Clip720();
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_stream_state stream;
        bool init = false;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) > 0) {
            if (!init) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                init = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) > 0) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
                packets.emplace_back(packet.packet, packet.packet + packet.bytes);
            }
        }
        if (init) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        dec = th_decode_alloc(&info, setup);
        if (!dec || info.pixel_fmt != TH_PF_420) std::abort();
    }
    ~SPackets() {
        th_decode_free(dec);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }

    // Decodes every packet on this thread from the first (a key frame), handing each picture to
    // take(picture, number); answers the pictures decoded.
    template <class TTake>
    int64_t Decode(TTake&& take) {
        ogg_int64_t granule = 0;
        th_decode_ctl(dec, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
        int64_t decoded = 0;
        for (std::vector<unsigned char>& data : packets) {
            ogg_packet packet{};
            packet.packet = data.data();
            packet.bytes = static_cast<long>(data.size());
            th_decode_packetin(dec, &packet, &granule);
            th_ycbcr_buffer ycbcr;
            th_decode_ycbcr_out(dec, ycbcr);
            take(ycbcr, decoded);
            benchmark::DoNotOptimize(ycbcr[0].data[0]);
            ++decoded;
        }
        return decoded;
    }
};

// The kit's frame layout for mode (row length and queue length, from a clip it opens), with the
// clip's rows or the given number.
void KitFrameLayout(TheoraVideoManager& manager, int mode, SFrameQueue& queue, int rows = 0) {
    TheoraVideoClip* clip = manager.createVideoClip(new BytesSource(Clip720()), mode, queue.frames);
    if (!clip) std::abort();
    queue.stride = clip->getStride();
    queue.Map(mode == kTheoraOutputBGRX ? 4 : 3, rows > 0 ? rows : clip->getHeight());
    manager.destroyVideoClip(clip);
}

// Thread CPU of the floor: the clip's frames decoded and converted by libyuv on this thread into
// the queue of frames.
double FloorSeconds(SPackets& packets, int mode, const SFrameQueue& queue) {
    const int bytesPerPixel = mode == kTheoraOutputBGRX ? 4 : 3;
    const double start = bench::CpuSeconds(bench::EClock::Thread);
    packets.Decode([&](const th_ycbcr_buffer ycbcr, int64_t n) {
        LibyuvConvert(ycbcr, packets.info, bytesPerPixel, queue.Frame(n), queue.rowBytes);
    });
    return bench::CpuSeconds(bench::EClock::Thread) - start;
}

// The kit with one worker, in process CPU time (the worker's and the main thread's), beside the
// floor: the same frames decoded and converted on one thread, in alternation. "ratio" is kit / floor
// per frame.
void KitCpuPerFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    SPackets packets;
    SWarmKit warm(1, mode);
    SFrameQueue queue;
    KitFrameLayout(warm.manager, mode, queue);
    FloorSeconds(packets, mode, queue); // untimed, as the kit's first play: the frames in place
    SPlayed kit;
    double alone = 0.0;
    bool floorFirst = false;
    for (auto _ : state) {
        if (floorFirst) alone += FloorSeconds(packets, mode, queue);
        kit.Add(PlayOneClipPerWorker(warm.manager, mode));
        if (!floorFirst) alone += FloorSeconds(packets, mode, queue);
        floorFirst = !floorFirst;
    }
    // Both time the same frames: the ratio of their totals is the ratio per frame.
    state.counters["ratio"] = alone > 0 ? kit.cpuSeconds / alone : 0.0;
    state.counters["kit_ms_per_frame"] = kit.CpuMsPerFrame();
    state.counters["floor_ms_per_frame"] = 1e3 * alone / (static_cast<double>(state.iterations()) * kFrames);
    state.counters["first_play_extra_ms"] = warm.FirstPlayExtraMs(kit, state.iterations());
    state.counters["load1"] = LoadAverage();
}

// A decoded picture kept: its planes copied, top row first.
struct SPicture {
    std::vector<unsigned char> planes[3];
    th_ycbcr_buffer ycbcr;

    explicit SPicture(const th_ycbcr_buffer from) {
        for (int p = 0; p < 3; ++p) {
            const size_t width = static_cast<size_t>(from[p].width);
            planes[p].resize(width * static_cast<size_t>(from[p].height));
            for (int y = 0; y < from[p].height; ++y)
                std::memcpy(planes[p].data() + width * static_cast<size_t>(y),
                            from[p].data + static_cast<ptrdiff_t>(y) * from[p].stride, width);
            ycbcr[p] = {from[p].width, from[p].height, from[p].width, planes[p].data()};
        }
    }
};

// The kit's converter beside libyuv's on the top rows of the clip's first 16 pictures, into a queue
// of frames laid out as the kit's, in alternation; thread CPU. "ratio" is the kit's converter /
// libyuv's.
void ConvertOnly(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const int bytesPerPixel = mode == kTheoraOutputBGRX ? 4 : 3;
    SPackets packets;
    std::vector<SPicture> pictures;
    pictures.reserve(16);
    packets.Decode([&](const th_ycbcr_buffer ycbcr, int64_t) {
        if (pictures.size() < 16) pictures.emplace_back(ycbcr);
    });
    TheoraVideoManager manager(1);
    SFrameQueue kitFrames, floorFrames;
    KitFrameLayout(manager, mode, kitFrames, rows);
    KitFrameLayout(manager, mode, floorFrames, rows);
    th_info info = packets.info;
    info.pic_height = std::min(info.pic_height, static_cast<ogg_uint32_t>(rows));
    const auto kit = [&] {
        for (size_t n = 0; n < pictures.size(); ++n)
            video_kit::ConvertPicture(pictures[n].ycbcr, info, bytesPerPixel, kitFrames.Frame(n),
                                      kitFrames.rowBytes);
    };
    const auto plain = [&] {
        for (size_t n = 0; n < pictures.size(); ++n)
            LibyuvConvert(pictures[n].ycbcr, info, bytesPerPixel, floorFrames.Frame(n), floorFrames.rowBytes);
    };
    kit(); // untimed: the frames in place
    plain();
    int worst = 0;
    for (size_t k = 0; k < kitFrames.memory.Bytes(); ++k)
        worst = std::max(worst, std::abs(kitFrames.memory.Data()[k] - floorFrames.memory.Data()[k]));
    bench::CRatio ratio;
    for (auto _ : state)
        ratio.Run(kit, plain);
    ratio.Report(state);
    state.counters["max_level_difference"] = worst;
    state.counters["load1"] = LoadAverage();
}

// A clip opened the plain way: every page read through libogg in 4 KB chunks, the headers parsed, a
// decoder made, each page's granule turned into a frame number, and the frame memory mapped unless
// the last open's is still there (the kit hands a closed clip's frame pool to the next clip of its
// layout). What it keeps is freed with it, as a clip's is when it is destroyed.
class SPlainClip {
public:
    SPlainClip(const std::vector<unsigned char>& bytes, size_t frameBytes, PoolFrames& memory) {
        constexpr size_t kChunk = 4096;
        th_info_init(&m_info);
        ogg_sync_init(&m_sync);
        th_comment comment;
        th_comment_init(&comment);
        bool headersDone = false;
        std::vector<int64_t> granules;
        size_t read = 0;
        ogg_page page;
        for (;;) {
            if (ogg_sync_pageout(&m_sync, &page) <= 0) {
                if (read == bytes.size()) break;
                const size_t n = std::min(kChunk, bytes.size() - read);
                std::memcpy(ogg_sync_buffer(&m_sync, static_cast<long>(kChunk)), bytes.data() + read, n);
                ogg_sync_wrote(&m_sync, static_cast<long>(n));
                read += n;
                continue;
            }
            if (!m_bStream) {
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
                m_bStream = true;
            }
            granules.push_back(ogg_page_granulepos(&page));
            if (headersDone) continue;
            ogg_stream_pagein(&m_stream, &page);
            ogg_packet packet;
            while (!headersDone && ogg_stream_packetout(&m_stream, &packet) > 0)
                headersDone = th_decode_headerin(&m_info, &comment, &m_pSetup, &packet) <= 0;
        }
        th_comment_clear(&comment);
        m_pDec = th_decode_alloc(&m_info, m_pSetup);
        for (int64_t granule : granules)
            m_frames.push_back(granule > 0 ? th_granule_frame(m_pDec, granule) : -1);
        if (!memory.Data() && !memory.Map(frameBytes * 16)) std::abort();
    }
    ~SPlainClip() {
        th_decode_free(m_pDec);
        th_setup_free(m_pSetup);
        th_info_clear(&m_info);
        if (m_bStream) ogg_stream_clear(&m_stream);
        ogg_sync_clear(&m_sync);
    }
    SPlainClip(const SPlainClip&) = delete;
    SPlainClip& operator=(const SPlainClip&) = delete;

private:
    th_info m_info;
    th_setup_info* m_pSetup = nullptr;
    th_dec_ctx* m_pDec = nullptr;
    ogg_sync_state m_sync;
    ogg_stream_state m_stream;
    bool m_bStream = false;
    std::vector<int64_t> m_frames;
};

// Main-thread CPU of opening a 1280 x 720 clip (headers, page index, frame pool) beside the plain
// way, in alternation, each closed after the timed part; ms per clip.
void ClipCreation(benchmark::State& state) {
    TheoraVideoManager manager(1);
    const std::vector<unsigned char>& bytes = Clip720();
    const size_t frameBytes = size_t{1280} * 720 * 4;
    PoolFrames memory;
    bench::CRatio ratio;
    for (auto _ : state) {
        // The worker waits for the gate to read, so that no decoding shares the core with either.
        StartGate gate;
        TheoraVideoClip* clip = nullptr;
        std::unique_ptr<SPlainClip> plain;
        ratio.Run([&] { clip = manager.createVideoClip(new BytesSource(bytes, &gate), kTheoraOutputBGRX); },
                  [&] { plain = std::make_unique<SPlainClip>(bytes, frameBytes, memory); });
        gate.Open();
        manager.destroyVideoClip(clip);
    }
    ratio.Report(state);
}

// libtheora alone on one thread: the decoding every floor above includes.
void DecoderOnly(benchmark::State& state) {
    SPackets packets;
    int64_t frames = 0;
    for (auto _ : state)
        frames += packets.Decode([](const th_ycbcr_buffer, int64_t) {});
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// About ten plays a repetition pinned to one core, where n workers' plays take n times as long.
constexpr double kTenPlaysOfOneWorker = 2.0; // seconds

void KitDecodeModes(benchmark::internal::Benchmark* b, int workers) {
    b->ArgNames({"workers", "mode"})
        ->ArgsProduct({{workers}, {kTheoraOutputBGR, kTheoraOutputBGRX}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(kTenPlaysOfOneWorker * workers);
}

} // namespace

BENCHMARK(KitDecode)->Apply([](benchmark::internal::Benchmark* b) { KitDecodeModes(b, 1); });
BENCHMARK(KitDecode)->Apply([](benchmark::internal::Benchmark* b) { KitDecodeModes(b, 2); });
BENCHMARK(KitDecode)->Apply([](benchmark::internal::Benchmark* b) { KitDecodeModes(b, 4); });
// Its run is five plays (one worker's and four workers'), while the main thread's CPU, the default
// clock, hardly moves: wall time decides how many runs a repetition takes.
BENCHMARK(KitScaling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5 * kTenPlaysOfOneWorker);
BENCHMARK(KitCpuPerFrame)
    ->ArgName("mode")
    ->Arg(kTheoraOutputBGR)
    ->Arg(kTheoraOutputBGRX)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(kTenPlaysOfOneWorker);
BENCHMARK(ConvertOnly)
    ->ArgNames({"mode", "rows"})
    ->ArgsProduct({{kTheoraOutputBGR, kTheoraOutputBGRX}, {720, 16}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ClipCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(DecoderOnly)->Unit(benchmark::kMillisecond)->MinTime(kTenPlaysOfOneWorker);
