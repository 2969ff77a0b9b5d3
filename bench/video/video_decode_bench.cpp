// Frames per second of the video kit: a 1280 x 720 clip of moving patterns (120 frames), decoded
// and converted by 1, 2 and 4 workers each on a clip of its own, in both output modes; beside it the
// decoder alone on one thread (packets in, Y'CbCr out, no conversion).
#include "platform/video/theora_video_manager.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 120;

class BytesSource : public TheoraDataSource {
public:
    explicit BytesSource(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    int read(void* dst, int n) override {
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

// One clip per worker. The timer moves one frame at a time once every clip has shown its frame, so
// nothing is dropped; the workers stay up to a queue's length ahead of it.
void KitDecode(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const std::vector<unsigned char>& bytes = Clip720();
    int64_t frames = 0;
    for (auto _ : state) {
        TheoraVideoManager manager(workers);
        std::vector<TheoraVideoClip*> clips;
        for (int i = 0; i < workers; ++i)
            clips.push_back(manager.createVideoClip(new BytesSource(bytes), mode));
        manager.update(0.5f / 30);
        for (int k = 0; k < kFrames; ++k) {
            for (TheoraVideoClip* clip : clips) {
                TheoraVideoFrame* frame;
                while (!(frame = clip->getNextFrame()))
                    std::this_thread::yield();
                benchmark::DoNotOptimize(frame->getBuffer()[0]);
                clip->popFrame();
                ++frames;
            }
            manager.update(1.0f / 30);
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames/s per worker"] =
        benchmark::Counter(static_cast<double>(frames) / workers, benchmark::Counter::kIsRate);
}

// The decoder alone: every packet of the clip in, the Y'CbCr buffer out.
void DecoderOnly(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Clip720();
    std::vector<std::vector<unsigned char>> packets;
    th_info info;
    th_info_init(&info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    {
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
    }
    int64_t frames = 0;
    for (auto _ : state) {
        th_dec_ctx* dec = th_decode_alloc(&info, setup);
        for (std::vector<unsigned char>& data : packets) {
            ogg_packet packet{};
            packet.packet = data.data();
            packet.bytes = static_cast<long>(data.size());
            ogg_int64_t granule = 0;
            th_decode_packetin(dec, &packet, &granule);
            th_ycbcr_buffer ycbcr;
            th_decode_ycbcr_out(dec, ycbcr);
            benchmark::DoNotOptimize(ycbcr[0].data[0]);
            ++frames;
        }
        th_decode_free(dec);
    }
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(KitDecode)
    ->ArgNames({"workers", "mode"})
    ->ArgsProduct({{1, 2, 4}, {kTheoraOutputBGR, kTheoraOutputBGRX}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecoderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
