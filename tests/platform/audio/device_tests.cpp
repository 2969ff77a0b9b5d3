// The SDL device path: the device's own thread under the dummy driver (affinity, procs that call
// back into the library, removals racing deliveries), the disk driver's output file, and the silent
// path when no driver opens. Each group runs only under the driver it needs (CTest runs the
// program once per driver).
#include "tests/platform/audio/audio_test_util.h"
#include "tests/platform/audio/sound_fixtures.h"

#include "platform/win/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <thread>

using namespace audio_test;
using Clock = std::chrono::steady_clock;

namespace {

// kEndSync and kSlideSync are the sync types handed to BASS_ChannelSetSync below. The first test
// waits for three kEndSync deliveries on one looping channel, so it relies on that sync recurring
// each time the channel wraps.
constexpr DWORD kEndSync = 0x40000002u;
constexpr DWORD kSlideSync = 0x40000005u;

// An unset SDL_AUDIODRIVER yields false, so every group skips unless the run selected exactly the
// driver it names.
bool DriverIs(const char* name) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && std::strcmp(driver, name) == 0;
}

// Waits (at most `seconds`) until done() holds.
template <typename F>
bool WaitFor(F done, double seconds = 10.0) {
    // The deadline is fixed once. done() is checked before the deadline on each 2 ms poll, so a
    // condition that turns true just as time runs out still counts as success.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class AudioSdlDevice : public ::testing::Test {
protected:
    // Each test in this fixture skips unless the dummy driver is selected. UseManualDevice(false)
    // is set before the test's own BASS_Init.
    void SetUp() override {
        if (!DriverIs("dummy")) GTEST_SKIP() << "runs under SDL_AUDIODRIVER=dummy";
        plat::audio::UseManualDevice(false);
    }
    // TearDown also runs after a failed ASSERT returns early, so BASS_Free follows every test
    // here, including the restart test that frees and reinits mid-run.
    void TearDown() override { BASS_Free(); }
};

// The fields are atomics because the proc writes them on the delivering thread while the test
// thread polls them. main is captured at construction, so the probe must be built on the test
// thread.
struct ThreadProbe {
    std::atomic<int> calls{0};
    std::atomic<uint64_t> mask{0};
    std::atomic<bool> otherThread{false};
    std::thread::id main = std::this_thread::get_id();

    static void Proc(HSYNC, DWORD, DWORD, void* user) {
        auto* self = static_cast<ThreadProbe*>(user);
        // Each call overwrites the mask, so the test compares the value seen by the latest
        // delivery.
        self->mask = plat::GetThreadAffinityMask();
        self->otherThread = std::this_thread::get_id() != self->main;
        ++self->calls;
    }
};

TEST_F(AudioSdlDevice, TheDeviceThreadMixesWithTheProcessAffinityAndDeliversSyncs) {
    // The process mask is read before pinning, so the expected value is the full process set, not
    // the pinned CPU.
    const uint64_t processMask = plat::GetProcessAffinityMask();
    // The device's thread starts from a pinned main thread, as the game's does.
    ASSERT_GE(plat::PinThreadToLowestCpu(), 0);
    const bool opened = BASS_Init(-1, 44100, 0, nullptr, nullptr);
    // Affinity is restored before ASSERT_TRUE(opened), so a failed Init still leaves the main
    // thread unpinned. The device thread was created while pinned, yet it must report processMask.
    plat::RestoreThreadAffinity();
    ASSERT_TRUE(opened);

    const std::vector<uint8_t> bytes = RampWav(441);
    HCHANNEL channel = ChannelOf(bytes);
    ThreadProbe probe;
    ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, ThreadProbe::Proc, &probe), 0u);
    // Looping makes the end sync repeat, and three calls show repeated deliveries from one
    // channel.
    BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    ASSERT_TRUE(WaitFor([&] { return probe.calls >= 3; }));
    EXPECT_TRUE(probe.otherThread);
    EXPECT_EQ(probe.mask.load(), processMask);

    // A paused output delivers nothing (once the mix under way when it paused has been delivered).
    ASSERT_TRUE(BASS_Pause());
    // The first 200 ms lets the mix already under way deliver. The count taken afterwards must
    // stay unchanged over another 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int paused = probe.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(probe.calls, paused);
    ASSERT_TRUE(BASS_Start());
    ASSERT_TRUE(WaitFor([&] { return probe.calls > paused; }));
}

// A proc that stops, seeks, unloops, pauses and plays its own channel by turns, while the main
// thread works on the same channel.
struct SelfControl {
    std::atomic<int> calls{0};
    // Every channel's procs share one counter, so calls++ % 4 cycles through the four actions
    // across deliveries from both channels, not per channel.
    static void Proc(HSYNC, DWORD channel, DWORD, void* user) {
        auto* self = static_cast<SelfControl*>(user);
        switch (self->calls++ % 4) {
            case 0:
                BASS_ChannelSetPosition(channel, 0, BASS_POS_BYTE);
                break;
            case 1:
                BASS_ChannelFlags(channel, 0, BASS_SAMPLE_LOOP);
                // Looping is switched back on in the same call, so the channel keeps ending and
                // the proc keeps firing.
                BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
                break;
            case 2:
                BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.5f, 0);
                break;
            default:
                BASS_ChannelStop(channel);
                BASS_ChannelPlay(channel, 0);
                break;
        }
    }
};

TEST_F(AudioSdlDevice, ProcsControllingTheirOwnChannelDoNotDeadlock) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const std::vector<uint8_t> bytes = RampWav(300);
    HSTREAM stream = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    HCHANNEL channel = ChannelOf(bytes);
    SelfControl control;
    // The stream and the sample channel get the same two syncs and the same SelfControl, so
    // control.calls counts deliveries from either.
    for (DWORD ch : {stream, channel}) {
        ASSERT_NE(BASS_ChannelSetSync(ch, kEndSync, 0, SelfControl::Proc, &control), 0u);
        ASSERT_NE(BASS_ChannelSetSync(ch, kSlideSync, 0, SelfControl::Proc, &control), 0u);
        BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        ASSERT_TRUE(BASS_ChannelPlay(ch, 0));
    }
    const auto end = Clock::now() + std::chrono::milliseconds(400);
    float level = 0.0f;
    // For 400 ms the test thread calls into the stream while procs act on it from the device
    // thread. A deadlock would hang here instead of reaching the check.
    while (Clock::now() < end) {
        BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.0f);
        BASS_ChannelGetAttribute(stream, BASS_ATTRIB_VOL, &level);
        BASS_ChannelIsActive(stream);
        BASS_ChannelPlay(stream, 0);
    }
    // More than four calls means the cycle got past its stop-and-play step at least once.
    EXPECT_GT(control.calls, 4);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

// One sync's life: its proc must never run once the call that removed it has returned. The proc
// takes its time, so that a removal returning while it runs would be seen.
struct Token {
    std::atomic<bool> dead{false};
    std::atomic<int>* calls = nullptr;
    std::atomic<int>* violations = nullptr;

    static void Proc(HSYNC, DWORD, DWORD, void* user) {
        auto* self = static_cast<Token*>(user);
        // The sleep widens the window in which a removal could return while this proc is still
        // inside. dead set during the sleep is then caught.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (self->dead) ++*self->violations;
        ++*self->calls;
    }
};

TEST_F(AudioSdlDevice, NoProcRunsAfterTheCallThatRemovedItReturns) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const std::vector<uint8_t> bytes = RampWav(256); // ends a few times in every device buffer
    std::atomic<int> calls{0};
    std::atomic<int> violations{0};
    // deque::emplace_back never moves existing elements, and tokens are never erased, so the Token
    // pointers given to syncs stay valid to the end.
    std::deque<Token> tokens; // outlive every delivery

    struct Live {
        // For a stream, owner equals channel. For a sample, they differ, and the switch below uses
        // that to choose between stream and sample calls.
        DWORD owner; // sample or stream
        DWORD channel;
        HSYNC sync;
        Token* token;
    };
    std::vector<Live> live;
    // turn does not change while the pool refills, so all entries added in one turn are streams
    // (turn % 3 == 0) or all are samples.
    auto add = [&](bool stream) {
        Live entry{};
        if (stream) {
            entry.owner = entry.channel = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
        } else {
            entry.owner = LoadSample(bytes);
            entry.channel = BASS_SampleGetChannel(entry.owner, 0);
        }
        tokens.emplace_back();
        entry.token = &tokens.back();
        entry.token->calls = &calls;
        entry.token->violations = &violations;
        entry.sync = BASS_ChannelSetSync(entry.channel, kEndSync, 0, Token::Proc, entry.token);
        BASS_ChannelFlags(entry.channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        BASS_ChannelPlay(entry.channel, 0);
        live.push_back(entry);
    };
    // killAll is called only after BASS_Free has returned, so any later run of these procs counts
    // as a violation.
    auto killAll = [&] {
        for (Live& entry : live)
            entry.token->dead = true;
        live.clear();
    };

    int turn = 0;
    int restarts = 0;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        while (live.size() < 8)
            add(turn % 3 == 0);
        // The victim is copied out before erase, so its handles stay usable for the removal below.
        Live victim = live[static_cast<size_t>(turn) % live.size()];
        live.erase(live.begin() + (turn % static_cast<int>(live.size())));
        // turn % 5 picks how the sync goes: 0 and 4 remove it directly, 1 stops first, and 2 and 3
        // free the owner. Every tenth time case 4 is reached, the whole library is freed and
        // reopened instead.
        switch (turn % 5) {
            case 0:
                ASSERT_TRUE(BASS_ChannelRemoveSync(victim.channel, victim.sync));
                break;
            case 1:
                ASSERT_TRUE(BASS_ChannelStop(victim.channel));
                // After the stop, a sample's sync goes with BASS_SampleFree and a stream's with
                // BASS_ChannelRemoveSync. Neither result is asserted.
                if (victim.owner != victim.channel) {
                    BASS_SampleFree(victim.owner);
                } else {
                    BASS_ChannelRemoveSync(victim.channel, victim.sync);
                }
                break;
            case 2:
            case 3:
                if (victim.owner != victim.channel) {
                    ASSERT_TRUE(BASS_SampleFree(victim.owner));
                } else {
                    ASSERT_TRUE(BASS_StreamFree(victim.owner));
                }
                break;
            default:
                if (++restarts % 10 == 0) {
                    ASSERT_TRUE(BASS_Free());
                    // After a restart, the victim and every remaining entry are dead, and the pool
                    // refills on the next turn. continue skips the common dead marking and the
                    // sleep.
                    victim.token->dead = true;
                    killAll();
                    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
                    ++turn;
                    continue;
                }
                ASSERT_TRUE(BASS_ChannelRemoveSync(victim.channel, victim.sync));
                break;
        }
        // dead is set only once the removing call has returned, so a proc that sees it ran past
        // that return.
        victim.token->dead = true;
        ++turn;
        // turn % 7 spreads the pause from 500 to 2000 µs, so removals land at varying points
        // relative to device buffers.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 250 * (turn % 7)));
    }
    // The final BASS_Free comes before killAll for the same reason as in the restart branch.
    ASSERT_TRUE(BASS_Free());
    killAll();
    EXPECT_EQ(violations, 0);
    // These lower bounds show that deliveries and removals really happened, so zero violations is
    // not vacuous.
    EXPECT_GT(calls, 100);
    EXPECT_GT(turn, 50);
}

TEST(AudioNoDevice, InitFailsAndEveryCallFailsCleanly) {
    if (!DriverIs("nosuchdriver")) GTEST_SKIP() << "runs under SDL_AUDIODRIVER=nosuchdriver";
    LogCapture::Install();
    plat::audio::UseManualDevice(false);
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    ASSERT_FALSE(LogCapture::Lines().empty());
    // rfind(prefix, 0) == 0 is a prefix test: the first captured line must begin with "BASS_Init:
    // ".
    EXPECT_EQ(LogCapture::Lines()[0].rfind("BASS_Init: ", 0), 0u);
    ExpectEveryCallFails(0x80000001u, 0x40000001u);
    ExpectEveryCallFails(0, 0);
    // A second Init under the same missing driver must fail again, just as the first did.
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    LogCapture::Remove();
}

TEST(AudioDiskDevice, AToneLeavesANonSilentFile) {
    if (!DriverIs("disk")) GTEST_SKIP() << "runs under SDL_AUDIODRIVER=disk";
    const char* path = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(path, nullptr);
    // The old output file is removed, so the size and peak checks see only this run's output.
    std::remove(path);
    plat::audio::UseManualDevice(false);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    audio_fixtures::WavFormat format;
    const std::vector<uint8_t> bytes =
        audio_fixtures::WriteWav(format, audio_fixtures::Tone(440.0, 0.5, 44100, 1, 22050));
    HCHANNEL channel = ChannelOf(bytes);
    SyncRecorder ends;
    ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    // The channel does not loop, so exactly one end sync marks the tone's end. The device is freed
    // before the file is opened.
    ASSERT_TRUE(WaitFor([&] { return ends.Count() == 1; }));
    ASSERT_TRUE(BASS_Free());

    std::ifstream file(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file is read as 4-byte floats, so 8 bytes per frame is two floats each, and 22050 frames
    // are required.
    ASSERT_GE(raw.size(), 22050u * 8);
    // Trailing bytes short of a whole float are dropped from the view.
    std::vector<float> out(raw.size() / sizeof(float));
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // A peak within 0.02 of 0.5 shows the file is not silent and holds the tone at the expected
    // level.
    EXPECT_NEAR(peak, 0.5f, 0.02f);
}

} // namespace
