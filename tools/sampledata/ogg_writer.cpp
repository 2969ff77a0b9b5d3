/*
 * Makes the sample sounds. Tone builds interleaved 16-bit sine samples, and EncodeOgg encodes such
 * samples as an Ogg Vorbis stream in memory using libvorbis and libogg. The header packets are
 * flushed onto pages of their own first. The audio is then fed in blocks, and every page produced
 * is appended to the output until an end-of-stream page is seen.
 */
#include "tools/sampledata/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sampledata {

std::vector<int16_t> Tone(double hz, double amplitude, uint32_t rate, uint32_t channels, uint32_t frames) {
    std::vector<int16_t> values;
    values.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // Each frame takes one sine value, scaled to full 16-bit range and written once per
        // channel. For example, amplitude 0.5 at the sine's peak gives lround(16383.5) = 16384 in
        // every channel.
        const double s = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate);
        for (uint32_t c = 0; c < channels; ++c)
            values.push_back(static_cast<int16_t>(std::lround(s * 32767.0)));
    }
    return values;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& values, uint32_t rate, uint32_t channels) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable-bitrate mode at quality 0.5. If the encoder cannot be set up, an empty vector is
    // returned.
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), 0.5f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_page page;
    ogg_packet packet;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the three header packets out onto pages before any audio, as Vorbis streams
    // require.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    // Integer division drops any trailing partial frame.
    const size_t frames = values.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds at most 1024 frames per pass, so 2500 frames go in as 1024, 1024 and 452. The next
        // pass has chunk 0, and vorbis_analysis_wrote(0) then tells the encoder the input has
        // ended.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                for (uint32_t c = 0; c < channels; ++c)
                    buffer[c][i] = values[(done + i) * channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // After the end of input, any pages still held are flushed. The loop ends even if no
        // end-of-stream page appears.
        if (chunk == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                append(page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace sampledata
