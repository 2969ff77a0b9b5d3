// Must be reported by LeakSanitizer: a block lost on the sound library's mixing thread (SDL's audio
// thread under the dummy driver), whose stack runs through SDL. The leak suppressions name only
// the frames that really leak inside the system libraries, so this one stays visible.
#include "platform/audio/sound_library.h"
#include "tests/fixtures/audio/sound_fixtures.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
std::atomic<void*> g_block{nullptr};

void LeakOnTheMixingThread(HSYNC, DWORD, DWORD, void*) {
    if (g_calls++ == 0) g_block = new char[4096];
}

} // namespace

int main() {
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        std::puts("canary: no sound device");
        return 0;
    }
    const std::vector<uint8_t> wav =
        audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, std::vector<int16_t>(441, 1000));
    const HSAMPLE sample = BASS_SampleLoad(1, wav.data(), 0, static_cast<DWORD>(wav.size()), 1, 0x80020000u);
    const HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    BASS_ChannelSetSync(channel, 0x40000002u, 0, LeakOnTheMixingThread, nullptr);
    BASS_ChannelPlay(channel, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_calls == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    BASS_Free();
    g_block = nullptr; // the only pointer to the block is gone
    std::printf("canary: %d end syncs\n", g_calls.load());
    return 0;
}
