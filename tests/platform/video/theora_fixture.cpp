/*
 * Builds in-memory Ogg clips for the video tests. A clip holds a Theora stream, a Theora stream
 * interleaved with a quiet Vorbis tone, or the Vorbis tone alone. Encode writes the headers first,
 * with each stream's identification header on a page of its own, then encodes one picture at a
 * time and pages the packets into `out`. After each picture it writes audio up to that picture's
 * end time, so the two streams interleave in time order. Clip keeps the raw bytes, the offset of
 * every video page, the frame number given to each picture and the total frame count. PutBits and
 * SetPageGranule let a test patch header fields or page granules after encoding.
 */
#include "tests/platform/video/theora_fixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace video_fixture {
namespace {

constexpr int kVideoSerial = 0x5a56;
constexpr int kAudioSerial = 0x4155;
constexpr long kAudioRate = 44100;

// Records where a video page starts before copying it, so each offset in videoPages points at an
// "OggS" header and can be passed to SetPageGranule.
void Append(Clip& out, const ogg_page& page, bool video) {
    if (video) out.videoPages.push_back(out.bytes.size());
    out.bytes.insert(out.bytes.end(), page.header, page.header + page.header_len);
    out.bytes.insert(out.bytes.end(), page.body, page.body + page.body_len);
}

// Forces out every buffered packet, ending a partial page if needed; used wherever a page boundary
// must fall at a known place.
void Flush(Clip& out, ogg_stream_state& stream, bool video) {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        Append(out, page, video);
}

// Emits only the pages libogg considers full, leaving the rest buffered for a later PageOut or
// Flush.
void PageOut(Clip& out, ogg_stream_state& stream, bool video) {
    ogg_page page;
    while (ogg_stream_pageout(&stream, &page) > 0)
        Append(out, page, video);
}

// A mono 44100 Hz Vorbis encoder at VBR quality 0.0 plus its own Ogg stream. `written` counts
// samples already submitted, so repeated WriteUntil calls continue one tone without gaps.
struct Audio {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    long written = 0;

    Audio() {
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, 1, kAudioRate, 0.0f);
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, kAudioSerial);
    }
    ~Audio() {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The identification header alone on the first page, the other two on pages of their own.
    void WriteHeaders(Clip& out, bool firstPageOnly) {
        // The true call must come first, because vorbis_analysis_headerout is what fills ident,
        // comm and code for the later false call.
        if (firstPageOnly) {
            vorbis_analysis_headerout(&dsp, &comment, &ident, &comm, &code);
            ogg_stream_packetin(&stream, &ident);
            Flush(out, stream, false);
        } else {
            ogg_stream_packetin(&stream, &comm);
            ogg_stream_packetin(&stream, &code);
            Flush(out, stream, false);
        }
    }
    void Drain(Clip& out) {
        ogg_packet packet;
        // Each finished block is analysed and fed through the bitrate manager, and every packet it
        // yields is queued and paged out at once.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                PageOut(out, stream, false);
            }
        }
    }
    // A quiet tone up to `until` samples.
    void WriteUntil(Clip& out, long until) {
        // Example: at 30/1 fps, writing up to frame 3 gives until = 44100 * 3 * 1 / 30 = 4410
        // samples. A target at or below `written` adds nothing.
        const long n = until - written;
        if (n <= 0) return;
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            // The phase uses the absolute sample index, so the sine stays continuous across calls;
            // the amplitude is 0.25.
            buffer[0][i] = 0.25f * static_cast<float>(std::sin(0.05 * static_cast<double>(written + i)));
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        written = until;
        Drain(out);
    }
    void Finish(Clip& out) {
        // Writing zero samples marks the end of the input, so the last blocks and the
        // end-of-stream packet can be drained and flushed.
        vorbis_analysis_wrote(&dsp, 0);
        Drain(out);
        Flush(out, stream, false);
    }

    ogg_packet ident{}, comm{}, code{};
};

} // namespace

// Writes the low `bytes` bytes of `value` most significant first. For example, bytes 2 and value
// 0x0140 put 0x01 at byteOffset and 0x40 after it. The range must lie inside `packet`.
void PutBits(std::vector<unsigned char>& packet, size_t byteOffset, int bytes, uint32_t value) {
    for (int i = bytes - 1; i >= 0; --i) {
        packet[byteOffset + static_cast<size_t>(i)] = static_cast<unsigned char>(value & 0xff);
        value >>= 8;
    }
}

// `offset` must be the start of a page. The granule position takes header bytes 6 to 13, least
// significant first. Byte 26 holds the segment count, and the lacing values that follow add up to
// the body length. The page is rebuilt over the same bytes, so setting the checksum rewrites the
// CRC in place to match the new granule.
void SetPageGranule(std::vector<unsigned char>& bytes, size_t offset, int64_t granule) {
    for (int i = 0; i < 8; ++i)
        bytes[offset + 6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i));
    ogg_page page;
    const int segments = bytes[offset + 26];
    page.header = bytes.data() + offset;
    page.header_len = 27 + segments;
    long body = 0;
    for (int i = 0; i < segments; ++i)
        body += bytes[offset + 27 + i];
    page.body = page.header + page.header_len;
    page.body_len = body;
    ogg_page_checksum_set(&page);
}

void FillGreyRamp(const Options& o, int frame, th_ycbcr_buffer planes) {
    // These are chroma shifts: 4:4:4 keeps full size, 4:2:2 halves horizontally, and 4:2:0 halves
    // both ways.
    const int xs = o.pixelFormat == TH_PF_444 ? 0 : 1;
    const int ys = o.pixelFormat == TH_PF_420 ? 1 : 0;
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < planes[p].height; ++y) {
            // The whole frame, including any area outside the picture window, starts at luma 235
            // and neutral chroma 128.
            std::memset(planes[p].data + y * planes[p].stride, p == 0 ? 235 : 128, planes[p].width);
        }
    }
    const bool red = frame == 20;
    // Picture luma steps by 8 per frame, so frame 0 is 16 and frame 3 is 40. Frame 20 instead gets
    // 81 plus the chroma set below.
    const unsigned char luma = static_cast<unsigned char>(red ? 81 : 16 + 8 * frame);
    for (int y = o.picY; y < o.picY + o.picHeight; ++y) {
        std::memset(planes[0].data + y * planes[0].stride + o.picX, luma, o.picWidth);
    }
    if (!red) return;
    // Both bounds are inclusive after shifting, so any chroma sample touched by a picture pixel is
    // painted. With picX 1, picWidth 4 and a horizontal shift, x0 is 0 and n is 3.
    for (int y = o.picY >> ys; y <= (o.picY + o.picHeight - 1) >> ys; ++y) {
        const int x0 = o.picX >> xs;
        const int n = ((o.picX + o.picWidth - 1) >> xs) - x0 + 1;
        std::memset(planes[1].data + y * planes[1].stride + x0, 90, n);
        std::memset(planes[2].data + y * planes[2].stride + x0, 240, n);
    }
}

Clip Encode(const Options& o) {
    Clip out;
    std::unique_ptr<Audio> audioStream;
    if (o.withVorbis || o.vorbisOnly) audioStream = std::make_unique<Audio>();
    Audio* audio = audioStream.get();
    // Audio-only clips last pictures * fpsDen / fpsNum seconds and contain no Theora data.
    if (o.vorbisOnly) {
        audio->WriteHeaders(out, true);
        audio->WriteHeaders(out, false);
        audio->WriteUntil(out, kAudioRate * o.pictures * o.fpsDen / o.fpsNum);
        audio->Finish(out);
        return out;
    }

    th_info info;
    th_info_init(&info);
    info.frame_width = o.frameWidth;
    info.frame_height = o.frameHeight;
    info.pic_width = o.picWidth;
    info.pic_height = o.picHeight;
    info.pic_x = o.picX;
    info.pic_y = o.picY;
    info.fps_numerator = o.fpsNum;
    info.fps_denominator = o.fpsDen;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = o.pixelFormat;
    info.target_bitrate = 0;
    info.quality = o.quality;
    th_enc_ctx* enc = th_encode_alloc(&info);
    th_info_clear(&info);
    // If the encoder can't be made, the clip comes back empty.
    if (!enc) return out;
    int interval = o.keyframeInterval;
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

    ogg_stream_state video;
    ogg_stream_init(&video, kVideoSerial);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    std::vector<unsigned char> patched;
    for (int index = 0; th_encode_flushheader(enc, &comment, &packet) > 0; ++index) {
        // Each header is copied into `patched` so the callback can edit or resize it, and the
        // packet is then pointed at the edited copy.
        if (o.patchHeader) {
            patched.assign(packet.packet, packet.packet + packet.bytes);
            o.patchHeader(index, patched);
            packet.packet = patched.data();
            packet.bytes = static_cast<long>(patched.size());
        }
        ogg_stream_packetin(&video, &packet);
        if (index == 0) {
            Flush(out, video, true); // the identification header alone on the first page
            // Both identification pages must come before any other header page, so the Vorbis one
            // follows the first Theora page directly.
            if (o.withVorbis) audio->WriteHeaders(out, true);
        }
    }
    Flush(out, video, true);
    if (o.withVorbis) audio->WriteHeaders(out, false);
    th_comment_clear(&comment);

    // With 4:2:0 and 4:2:2 the chroma width is half the frame width, and only 4:2:0 halves the
    // height. Every plane's stride equals its width.
    const int cw = o.pixelFormat == TH_PF_444 ? o.frameWidth : o.frameWidth / 2;
    const int ch = o.pixelFormat == TH_PF_420 ? o.frameHeight / 2 : o.frameHeight;
    std::vector<unsigned char> y(static_cast<size_t>(o.frameWidth) * o.frameHeight);
    std::vector<unsigned char> cb(static_cast<size_t>(cw) * ch), cr(cb.size());
    th_ycbcr_buffer planes;
    planes[0] = {o.frameWidth, o.frameHeight, o.frameWidth, y.data()};
    planes[1] = {cw, ch, cw, cb.data()};
    planes[2] = {cw, ch, cw, cr.data()};

    int frame = 0;
    for (int p = 0; p < o.pictures; ++p) {
        if (o.fill) {
            o.fill(frame, planes);
        } else {
            FillGreyRamp(o, frame, planes);
        }
        auto dup = o.duplicates.find(p);
        // A duplicate count makes the encoder repeat this picture, so the frame counter skips
        // ahead. With duplicates {2: 3}, four pictures get frames 0, 1, 2, 6, and frames ends at
        // 7.
        int dups = dup == o.duplicates.end() ? 0 : dup->second;
        if (dups > 0) th_encode_ctl(enc, TH_ENCCTL_SET_DUP_COUNT, &dups, sizeof(dups));
        th_encode_ycbcr_in(enc, planes);
        out.frameNumbers.push_back(frame);
        frame += 1 + dups;
        // Passing the final picture's flag lets the encoder mark its last packet as end of stream.
        const int last = p == o.pictures - 1;
        while (th_encode_packetout(enc, last, &packet) > 0) {
            ogg_stream_packetin(&video, &packet);
            PageOut(out, video, true);
        }
        // This forces a page boundary after every flushEvery pictures; with 2, that is after
        // pictures 1, 3 and 5.
        if (o.flushEvery > 0 && (p + 1) % o.flushEvery == 0) Flush(out, video, true);
        // Audio is brought up to the start time of the next frame, so audio pages follow the video
        // they cover.
        if (o.withVorbis) audio->WriteUntil(out, kAudioRate * frame * o.fpsDen / o.fpsNum);
    }
    Flush(out, video, true);
    if (o.withVorbis) audio->Finish(out);
    ogg_stream_clear(&video);
    th_encode_free(enc);
    out.frames = frame;
    return out;
}

} // namespace video_fixture
