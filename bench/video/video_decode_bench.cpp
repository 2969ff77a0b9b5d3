// The video kit on a 1280 x 720 clip of moving patterns (120 frames): frames per second with 1, 2
// and 4 workers each on a clip of its own, in both output modes, and 4 beside 1 as a ratio; CPU per shown
// frame with one worker beside decoding plus conversion on one thread; the main thread's CPU to open a clip;
// the decoder alone and with the conversion. The kit's figures are process CPU time (the workers' and the
// main thread's) and wall time; the clips are created before the timed part, whose start lets the workers
// read. Run pinned to the cores it may use (taskset) with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the median rows; "load1" is the machine's load average at the end of the benchmark.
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
#include <ogg/ogg.h>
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
    }
    ~SPackets() {
        if (dec) th_decode_free(dec);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }

    // Decodes every packet on this thread from the first (a key frame), converting each picture
    // when bytesPerPixel > 0 into the next of `frames` frame buffers of rows `stride` pixels long,
    // as the kit's queue of frames takes them.
    int64_t Decode(int bytesPerPixel, std::vector<unsigned char>& out, int stride = 0, int frames = 1) {
        if (!dec) return 0;
        ogg_int64_t granule = 0;
        th_decode_ctl(dec, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
        const size_t rowBytes =
            static_cast<size_t>(stride > 0 ? stride : static_cast<int>(info.pic_width)) * bytesPerPixel;
        const size_t frameBytes = rowBytes * info.pic_height;
        out.resize(frameBytes * static_cast<size_t>(std::max(1, frames)));
        int64_t decoded = 0;
        for (std::vector<unsigned char>& data : packets) {
            ogg_packet packet{};
            packet.packet = data.data();
            packet.bytes = static_cast<long>(data.size());
            th_decode_packetin(dec, &packet, &granule);
            th_ycbcr_buffer ycbcr;
            th_decode_ycbcr_out(dec, ycbcr);
            if (bytesPerPixel > 0) {
                unsigned char* frame =
                    out.data() + frameBytes * static_cast<size_t>(decoded % std::max(1, frames));
                video_kit::ConvertPicture(ycbcr, info, bytesPerPixel, frame, rowBytes);
            }
            benchmark::DoNotOptimize(ycbcr[0].data[0]);
            ++decoded;
        }
        return decoded;
    }
};

// The kit's frame layout: its row length in pixels and its queue of frames.
struct SFrameLayout {
    int stride = 0;
    int frames = 16;
};

SFrameLayout KitFrameLayout(TheoraVideoManager& manager, int mode) {
    SFrameLayout layout;
    TheoraVideoClip* clip = manager.createVideoClip(new BytesSource(Clip720()), mode, layout.frames);
    if (clip) {
        layout.stride = clip->getStride();
        manager.destroyVideoClip(clip);
    }
    return layout;
}

// Thread CPU of decoding and converting the clip's frames on this thread, with the kit's decode
// step: one decoder kept, the pictures converted into a queue of frames laid out as the kit's.
double FloorSeconds(SPackets& packets, int mode, std::vector<unsigned char>& out,
                    const SFrameLayout& layout) {
    const double start = bench::CpuSeconds(bench::EClock::Thread);
    packets.Decode(mode == kTheoraOutputBGRX ? 4 : 3, out, layout.stride, layout.frames);
    return bench::CpuSeconds(bench::EClock::Thread) - start;
}

// The kit with one worker, in process CPU time (the worker's and the main thread's), beside the
// floor: the same frames decoded and converted on one thread, in alternation. "ratio" is kit / floor
// per frame.
void KitCpuPerFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    SPackets packets;
    std::vector<unsigned char> out;
    SWarmKit warm(1, mode);
    const SFrameLayout layout = KitFrameLayout(warm.manager, mode);
    FloorSeconds(packets, mode, out, layout); // untimed, as the kit's first play: the frames in place
    SPlayed kit;
    double alone = 0.0;
    bool floorFirst = false;
    for (auto _ : state) {
        if (floorFirst) alone += FloorSeconds(packets, mode, out, layout);
        kit.Add(PlayOneClipPerWorker(warm.manager, mode));
        if (!floorFirst) alone += FloorSeconds(packets, mode, out, layout);
        floorFirst = !floorFirst;
    }
    // Both time the same frames: the ratio of their totals is the ratio per frame.
    state.counters["ratio"] = alone > 0 ? kit.cpuSeconds / alone : 0.0;
    state.counters["kit_ms_per_frame"] = kit.CpuMsPerFrame();
    state.counters["floor_ms_per_frame"] = 1e3 * alone / (static_cast<double>(state.iterations()) * kFrames);
    state.counters["first_play_extra_ms"] = warm.FirstPlayExtraMs(kit, state.iterations());
    state.counters["load1"] = LoadAverage();
}

// Main-thread CPU of opening a 1280 x 720 clip (headers, frame pool); ms per clip.
void ClipCreation(benchmark::State& state) {
    TheoraVideoManager manager(1);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = bench::CpuSeconds(bench::EClock::Thread);
        TheoraVideoClip* clip = manager.createVideoClip(new BytesSource(Clip720()), kTheoraOutputBGRX);
        seconds += bench::CpuSeconds(bench::EClock::Thread) - start;
        manager.destroyVideoClip(clip);
    }
    state.counters["create_cpu_ms"] = 1e3 * seconds / static_cast<double>(state.iterations());
}

// The decoder alone and decoder plus conversion, on one thread.
void DecoderOnly(benchmark::State& state) {
    SPackets packets;
    std::vector<unsigned char> out;
    int64_t frames = 0;
    for (auto _ : state)
        frames += packets.Decode(static_cast<int>(state.range(0)), out);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(KitDecode)
    ->ArgNames({"workers", "mode"})
    ->ArgsProduct({{1, 2, 4}, {kTheoraOutputBGR, kTheoraOutputBGRX}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(KitScaling)->Unit(benchmark::kMillisecond);
BENCHMARK(KitCpuPerFrame)
    ->ArgName("mode")
    ->Arg(kTheoraOutputBGR)
    ->Arg(kTheoraOutputBGRX)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ClipCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(DecoderOnly)->ArgName("bytes")->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
