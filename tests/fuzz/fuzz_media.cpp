// Picture decoding (PNG, JPEG, BMP, TGA, chosen by content) and sound decoding (WAV, Ogg Vorbis,
// MP3, chosen by content), fed straight from the bytes as the loaders do after reading a file.
#include "tests/fuzz/fuzz_target.h"

#include "platform/audio/decoder.h"
#include "platform/gfx/image_decode.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/gfx/image_writers.h"

using namespace gfxfix;

// ---- Pictures ----

void FuzzSetUp_pictures() {}

// Reads only the header first, so inputs whose header fails or whose size is out of range never
// reach the full decoder.
int FuzzOne_pictures(const uint8_t* data, size_t size) {
    plat::ImageHeader header;
    if (FAILED(plat::ReadImageHeader(data, size, &header))) return 0;
    // A zero width or height, or either side above kD3DXMaxTextureSize, ends here, so the decoder
    // only sees pictures a texture of that limit could hold.
    if (header.width == 0 || header.height == 0 || header.width > kD3DXMaxTextureSize ||
        header.height > kD3DXMaxTextureSize)
        return 0;
    std::vector<uint32_t> argb;
    // The decoded pixels land in argb and are dropped; only the decode path itself is exercised.
    plat::DecodeImage(data, size, header, &argb);
    return 0;
}

void FuzzSeeds_pictures(fuzz::SeedList& seeds) {
    const Picture small = MakePicture(5, 3);
    const Picture alpha = MakePicture(4, 4, 0x80);
    // Six PNG seeds from the 4x4 picture, one per kind; with the JPEG and the eight BMP and TGA
    // seeds below, the list gets fifteen in all.
    for (PngKind kind : {PngKind::Rgba8, PngKind::Rgb8, PngKind::Grey8, PngKind::PaletteWithTransparency,
                         PngKind::Rgba16, PngKind::Interlaced})
        seeds.push_back(WritePng(alpha, kind));
    seeds.push_back(WriteJpeg(small, 80));
    for (int bits : {24, 32}) {
        seeds.push_back(WriteBmp(small, bits, false));
        seeds.push_back(WriteBmp(small, bits, true));
        seeds.push_back(WriteTga(small, bits, false, false));
        seeds.push_back(WriteTga(small, bits, true, true));
    }
}

// ---- Sounds ----

void FuzzSetUp_audio() {}

int FuzzOne_audio(const uint8_t* data, size_t size) {
    std::unique_ptr<plat::audio::Decoder> decoder = plat::audio::OpenDecoder(data, size, "fuzz");
    if (!decoder) return 0;
    int16_t frames[2 * 1024];
    // Each read asks for at most 1024 samples' worth of frames: stereo gives 512 frames, mono
    // 1024, and a decoder reporting zero channels is treated as one, so the division never sees
    // zero.
    const uint32_t perRead = 1024 / (decoder->Channels() ? decoder->Channels() : 1);
    uint64_t total = 0;
    // Bounded: a hostile header may claim hours of sound.
    for (int i = 0; i < 256; ++i) {
        const uint32_t got = decoder->Read(frames, perRead);
        // A read of zero frames ends the loop early, so short or broken streams stop before the
        // 256-read cap.
        if (got == 0) break;
        total += got;
    }
    // Seeks to the middle only when a positive length is reported, then back to the start, so both
    // seek paths run after the bounded reads.
    if (decoder->Length() > 0) {
        decoder->Seek(decoder->Length() / 2);
        decoder->Read(frames, perRead);
    }
    decoder->Seek(0);
    decoder->Read(frames, perRead);
    return total > 0 ? 0 : 0;
}

void FuzzSeeds_audio(fuzz::SeedList& seeds) {
    using namespace audio_fixtures;
    const std::vector<int16_t> mono = Tone(440.0, 0.5, 22050, 1, 2205);
    const std::vector<int16_t> stereo = Tone(330.0, 0.5, 44100, 2, 4410);
    WavFormat pcm;
    seeds.push_back(WriteWav(pcm, mono));
    WavFormat wide;
    wide.bits = 24;
    wide.channels = 2;
    wide.extensible = true;
    seeds.push_back(WriteWav(wide, stereo));
    // Tag 3 is the WAV floating-point format, here with 32-bit samples.
    WavFormat floats;
    floats.tag = 3;
    floats.bits = 32;
    floats.oddChunk = true;
    seeds.push_back(WriteWav(floats, mono));
    seeds.push_back(EncodeOgg(stereo, 44100, 2));
#ifdef ZARVO_HAVE_MP3_ENCODER
    // The MP3 seed exists only when the build has an MP3 encoder.
    seeds.push_back(EncodeMp3(stereo, 44100, 2));
#endif
}
