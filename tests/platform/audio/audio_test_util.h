// Shared helpers of the sound library's tests: a fixture on the manual device, log capture, mixing
// into vectors and a recorder for sync procs.
#pragma once

#include "platform/audio/sound_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace audio_test {

// Lines the library logged since the last Clear.
class LogCapture {
public:
    static void Install();
    static void Remove();
    static std::vector<std::string> Lines();
    static void Clear();
};

// Calls one sync proc records.
struct SyncCall {
    HSYNC sync;
    DWORD channel;
    DWORD data;
};

struct SyncRecorder {
    std::mutex lock;
    std::vector<SyncCall> calls;

    static void Proc(HSYNC sync, DWORD channel, DWORD data, void* user);
    size_t Count();
    std::vector<SyncCall> Calls();
};

// Every test runs on the manual device: output advances only through Mix.
class ManualDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mixes n frames; interleaved stereo floats.
    static std::vector<float> Mix(uint32_t frames);
};

// Loads a sample of the bytes (override by position) as the engine does.
HSAMPLE LoadSample(const std::vector<uint8_t>& bytes, DWORD max = 16);
// Loads a sample and answers a new channel of it.
HCHANNEL ChannelOf(const std::vector<uint8_t>& bytes);

// A 16-bit mono wave of the given values at a rate.
std::vector<uint8_t> MonoWav(const std::vector<int16_t>& values, uint32_t rate = 44100);
// A 16-bit mono wave whose value at frame i is i (mod 32768): positions can be read from the output.
std::vector<uint8_t> RampWav(uint32_t frames, uint32_t rate = 44100);
// The 16-bit value of an output sample.
int Value16(float sample);

// Every call answers its failure value, as it must before BASS_Init and after BASS_Free.
void ExpectEveryCallFails(DWORD staleChannel, HSAMPLE staleSample);

} // namespace audio_test
