/*
 * Backs the sound library's test helpers. Log capture sends every line the library logs into one
 * process-wide line store that Install clears first and Remove unhooks; SyncRecorder appends each
 * sync call under its mutex so Count and Calls see a consistent list. ManualDevice brings the
 * library up in the order log capture, manual device, BASS_Init and takes it down in reverse, and
 * Mix pulls output by hand. The wave builders and LoadSample/ChannelOf make inputs the way the
 * engine loads them, and ExpectEveryCallFails checks the refusal values of an uninitialised
 * library.
 */
#include "tests/platform/audio/audio_test_util.h"

#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/support/log_capture.h"

#include <cmath>

namespace audio_test {
namespace {

// Leaked on purpose: the mixing thread may log while the program ends.
testsupport::CLineStore& Logs() {
    // A function-local static, made on first use, so every caller shares one store.
    static auto* store = new testsupport::CLineStore;
    return *store;
}

void Hook(const char* line) {
    Logs().Add(line);
}

} // namespace

void LogCapture::Install() {
    // Clears first so lines logged before this test cannot appear in its capture.
    Clear();
    plat::audio::SetLogHook(Hook);
}

void LogCapture::Remove() {
    plat::audio::SetLogHook(nullptr);
}

std::vector<std::string> LogCapture::Lines() {
    return Logs().Lines();
}

void LogCapture::Clear() {
    Logs().Clear();
}

void SyncRecorder::Proc(HSYNC sync, DWORD channel, DWORD data, void* user) {
    // The user pointer is the recorder that was passed when the sync was set.
    auto* self = static_cast<SyncRecorder*>(user);
    std::lock_guard<std::mutex> guard(self->lock);
    self->calls.push_back({sync, channel, data});
}

size_t SyncRecorder::Count() {
    std::lock_guard<std::mutex> guard(lock);
    return calls.size();
}

std::vector<SyncCall> SyncRecorder::Calls() {
    std::lock_guard<std::mutex> guard(lock);
    return calls;
}

void ManualDevice::SetUp() {
    // Capture starts before BASS_Init so lines logged during initialisation are kept.
    LogCapture::Install();
    // The manual device is chosen before BASS_Init, so the device that opens is the one that
    // advances only through Mix.
    plat::audio::UseManualDevice(true);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
}

void ManualDevice::TearDown() {
    // Undoes SetUp in reverse order: free the library, then the manual device, then the log hook.
    BASS_Free();
    plat::audio::UseManualDevice(false);
    LogCapture::Remove();
}

std::vector<float> ManualDevice::Mix(uint32_t frames) {
    // Two floats per frame for interleaved stereo: 100 frames give 200 floats.
    std::vector<float> out(2 * static_cast<size_t>(frames));
    // A failed mix is reported but the buffer is still returned, holding zeros.
    EXPECT_TRUE(plat::audio::MixForTest(out.data(), frames));
    return out;
}

HSAMPLE LoadSample(const std::vector<uint8_t>& bytes, DWORD max) {
    // Same flags as the engine's loads, with bytes.size() as the length and `max` passed through.
    return BASS_SampleLoad(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), max, 0x80020000u);
}

HCHANNEL ChannelOf(const std::vector<uint8_t>& bytes) {
    HSAMPLE sample = LoadSample(bytes);
    // A failed load is reported here; the channel is then asked of sample 0.
    EXPECT_NE(sample, 0u);
    return BASS_SampleGetChannel(sample, 0);
}

std::vector<uint8_t> MonoWav(const std::vector<int16_t>& values, uint32_t rate) {
    audio_fixtures::WavFormat format;
    format.rate = rate;
    return audio_fixtures::WriteWav(format, values);
}

std::vector<uint8_t> RampWav(uint32_t frames, uint32_t rate) {
    std::vector<int16_t> values(frames);
    for (uint32_t i = 0; i < frames; ++i)
        values[i] = static_cast<int16_t>(i % 32768);
    return MonoWav(values, rate);
}

int Value16(float sample) {
    // Undoes the mixer's scale of 32768: 0.5 gives 16384, -1.0 gives -32768.
    return static_cast<int>(std::lround(sample * 32768.0f));
}

void ExpectEveryCallFails(DWORD staleChannel, HSAMPLE staleSample) {
    const std::vector<uint8_t> wav = MonoWav({1000, 2000, 3000, 4000});
    const DWORD size = static_cast<DWORD>(wav.size());
    float value = 0.0f;
    EXPECT_FALSE(BASS_Start());
    EXPECT_FALSE(BASS_Pause());
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_SampleLoad(1, wav.data(), 0, size, 16, 0x80020000u), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(1, wav.data(), 0, size, 0x80000000u), 0u);
    EXPECT_EQ(BASS_SampleGetChannel(staleSample, 0), 0u);
    EXPECT_FALSE(BASS_SampleFree(staleSample));
    EXPECT_FALSE(BASS_StreamFree(staleChannel));
    EXPECT_FALSE(BASS_ChannelPlay(staleChannel, 0));
    EXPECT_FALSE(BASS_ChannelPause(staleChannel));
    EXPECT_FALSE(BASS_ChannelStop(staleChannel));
    EXPECT_EQ(BASS_ChannelIsActive(staleChannel), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelFlags(staleChannel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), ~DWORD{0});
    EXPECT_FALSE(BASS_ChannelSetPosition(staleChannel, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetLength(staleChannel, BASS_POS_BYTE), ~QWORD{0});
    EXPECT_EQ(BASS_ChannelGetLength(staleSample, BASS_POS_BYTE), ~QWORD{0});
    EXPECT_LT(BASS_ChannelBytes2Seconds(staleSample, 4), 0.0);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(staleChannel, 1.0), ~QWORD{0});
    EXPECT_FALSE(BASS_ChannelSetAttribute(staleChannel, BASS_ATTRIB_VOL, 0.5f));
    EXPECT_FALSE(BASS_ChannelGetAttribute(staleChannel, BASS_ATTRIB_VOL, &value));
    EXPECT_FALSE(BASS_ChannelSlideAttribute(staleChannel, BASS_ATTRIB_VOL, 0.0f, 100));
    SyncRecorder recorder;
    EXPECT_EQ(BASS_ChannelSetSync(staleChannel, 0x40000002u, 0, SyncRecorder::Proc, &recorder), 0u);
    EXPECT_FALSE(BASS_ChannelRemoveSync(staleChannel, 1));
    // Filled with 0.5 so the checks below show a refused mix still writes silence.
    std::vector<float> out(64, 0.5f);
    EXPECT_FALSE(plat::audio::MixForTest(out.data(), 32));
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    // No sync may fire on a channel the library no longer has.
    EXPECT_EQ(recorder.Count(), 0u);
}

} // namespace audio_test
