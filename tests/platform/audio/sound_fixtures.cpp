/*
 * Builds in-memory audio fixtures from interleaved 16-bit values. WriteWav runs each value through
 * PutValue to build the data body, then writes the RIFF header around it and patches the RIFF size
 * once the full length is known. Tone produces the input values, which EncodeOgg passes to
 * libvorbisenc and the Ogg stream, and EncodeMp3 to LAME. The two encoders return an empty vector
 * when encoder setup fails.
 */
#include "tests/platform/audio/sound_fixtures.h"

#include <vorbis/vorbisenc.h>
#ifdef ZARVO_HAVE_MP3_ENCODER
#include <lame/lame.h>
#endif

#include <cmath>
#include <cstring>
#include <numbers>

namespace audio_fixtures {
namespace {

// Little-endian: the low byte comes first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// For example, 0x12345678 is written as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

// The stored bytes of one value (see WriteWav).
void PutValue(std::vector<uint8_t>& out, const WavFormat& format, int16_t value) {
    // The bit pattern of the value, so the shifts below do not sign-extend.
    const auto u = static_cast<uint16_t>(value);
    if (format.tag == 3) {
        if (format.bits == 32) {
            // Scaled so that -32768 maps to -1.0 and 16384 maps to 0.5.
            float f = static_cast<float>(value) / 32768.0f;
            uint32_t raw;
            std::memcpy(&raw, &f, sizeof(raw));
            Put32(out, raw);
        } else {
            double d = static_cast<double>(value) / 32768.0;
            uint64_t raw;
            std::memcpy(&raw, &d, sizeof(raw));
            // The double's 64 bits are written as two little-endian halves, low half first.
            Put32(out, static_cast<uint32_t>(raw));
            Put32(out, static_cast<uint32_t>(raw >> 32));
        }
        return;
    }
    switch (format.bits) {
        case 8:
            // The high byte with its top bit flipped: 0 is stored as 0x80 and -32768 as 0x00.
            out.push_back(static_cast<uint8_t>((u >> 8) ^ 0x80));
            break;
        case 16:
            Put16(out, u);
            break;
        case 24:
            out.push_back(0xA5); // low bits below the 16 that are played
            Put16(out, u);
            break;
        default:
            // Two filler bytes below the 16 bits that are played, as in the 24-bit case.
            Put16(out, 0x5AA5);
            Put16(out, u);
            break;
    }
}

} // namespace

std::vector<uint8_t> WriteWav(const WavFormat& format, const std::vector<int16_t>& values) {
    std::vector<uint8_t> body;
    for (int16_t v : values)
        PutValue(body, format, v);
    // Bytes per frame: 2 channels of 24 bits give 6, so 44100 Hz gives a byte rate of 264600.
    const uint32_t align = format.channels * (format.bits / 8u);

    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // The size is unknown until the body and any extra chunk are written.
    Put32(out, 0); // patched below
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    // 40 is the 16 basic bytes, plus the 2-byte extension size, plus the 22 extension bytes
    // written below.
    Put32(out, format.extensible ? 40 : 16);
    // When the format is extensible, its marker replaces the tag, and the real tag moves into the
    // sub-format written below.
    Put16(out, format.extensible ? 0xFFFE : format.tag);
    Put16(out, format.channels);
    Put32(out, format.rate);
    Put32(out, format.rate * align);
    Put16(out, format.blockAlign >= 0 ? static_cast<uint32_t>(format.blockAlign) : align);
    Put16(out, format.bits);
    if (format.extensible) {
        // 22 = valid bits (2) + channel mask (4) + 16-byte sub-format, which is the tag (2) plus
        // the 14 bytes of kGuidTail.
        Put16(out, 22);
        Put16(out, format.bits);
        Put32(out, 0); // channel mask
        static const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(out, format.tag);
        out.insert(out.end(), kGuidTail, kGuidTail + 14);
    }
    if (format.oddChunk) {
        PutId(out, "LIST");
        // The size of 5 covers "INFO" plus '!'. The pad byte after them is not counted, which
        // keeps the chunk at an odd size.
        Put32(out, 5);
        PutId(out, "INFO");
        out.push_back('!');
        out.push_back(0); // pad byte
    }
    PutId(out, "data");
    // The size field records the body without its pad byte, unless dataSize overrides it.
    Put32(out,
          format.dataSize >= 0 ? static_cast<uint32_t>(format.dataSize) : static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // RIFF chunks are padded to an even length.
    if (body.size() & 1) out.push_back(0);
    // The size counts everything after the "RIFF" id and the size field itself.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}

std::vector<int16_t> Tone(double hz, double amplitude, uint32_t rate, uint32_t channels, uint32_t frames) {
    std::vector<int16_t> values;
    values.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // With hz 11025 at rate 44100, frame 1 gives sin(pi/2) = 1, so amplitude 1.0 stores 32767
        // in every channel.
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
    // Quality-based VBR. If the library refuses the channel and rate combination, the function
    // returns the still-empty vector.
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
    // The flush puts the three header packets on their own pages, so the audio starts on a fresh
    // page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    const size_t frames = values.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // The input is fed in blocks of at most 1024 frames. Once all frames are consumed, chunk 0
        // tells the encoder the input has ended.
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
        // Drains every block the encoder has ready and emits each full page. The page that carries
        // the end-of-stream flag ends the loop.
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
        // After the end of input, any remaining partial page is flushed, and the loop stops even
        // if no end-of-stream page appeared.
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

#ifdef ZARVO_HAVE_MP3_ENCODER
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& values, uint32_t rate, uint32_t channels,
                               bool vbr) {
    std::vector<uint8_t> out;
    lame_global_flags* lame = lame_init();
    if (!lame) return out;
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_num_channels(lame, static_cast<int>(channels));
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    if (vbr) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 9.0f);
    } else {
        lame_set_brate(lame, 128);
    }
    // Reserves the first frame for the info tag, which is filled in after the flush.
    lame_set_bWriteVbrTag(lame, 1);
    // Turns off automatic ID3 tags, so the first bytes of the output are the reserved frame that
    // gets overwritten below.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    const int frames = static_cast<int>(values.size() / channels);
    // Sized from the frame count plus fixed headroom. Both the encode call and the flush write
    // into this same buffer.
    std::vector<unsigned char> buffer(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    std::vector<int16_t> left(static_cast<size_t>(frames));
    std::vector<int16_t> right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[i] = values[static_cast<size_t>(i) * channels];
        // For mono, channels - 1 is 0, so the right channel repeats the left one.
        right[i] = values[static_cast<size_t>(i) * channels + (channels - 1)];
    }
    int n = lame_encode_buffer(lame, left.data(), right.data(), frames, buffer.data(),
                               static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    unsigned char tag[4096];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
    // Overwrites the start of the stream, where the reserved frame sits, with the finished tag
    // frame.
    if (tagSize > 0 && tagSize <= sizeof(tag) && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}
#endif

} // namespace audio_fixtures
