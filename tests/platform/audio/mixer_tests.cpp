// The mixer on the manual device: exact levels, pan, slides, loops, channel limits, positions,
// handles and syncs.
#include "tests/platform/audio/audio_test_util.h"
#include "tests/platform/audio/sound_fixtures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace audio_test;

namespace {

// The sync type the tests register to hear when a channel reaches its end; each delivery passes 0
// as its data.
constexpr DWORD kEndSync = 0x40000002u;
// The sync type the tests register to hear when a slide finishes; each delivery passes the slid
// attribute as its data.
constexpr DWORD kSlideSync = 0x40000005u;

// A wave holding the same value in every frame (one value per channel).
std::vector<uint8_t> ConstWav(const std::vector<int16_t>& frame, uint32_t frames, uint32_t rate = 44100) {
    audio_fixtures::WavFormat format;
    format.channels = static_cast<uint16_t>(frame.size());
    format.rate = rate;
    // Frames are written one after another, so the wave holds frames × channels values: {16384,
    // -8192} over 64 frames gives 128 values.
    std::vector<int16_t> values;
    for (uint32_t i = 0; i < frames; ++i)
        values.insert(values.end(), frame.begin(), frame.end());
    return audio_fixtures::WriteWav(format, values);
}

float Level(DWORD channel, DWORD attrib = BASS_ATTRIB_VOL) {
    // -99 lies outside every range these tests read, so a failed get shows up as a wrong level as
    // well as through the expectation.
    float value = -99.0f;
    EXPECT_TRUE(BASS_ChannelGetAttribute(channel, attrib, &value));
    return value;
}

// Mix(n) returns n frames of interleaved stereo floats, so out[2 * i] is frame i's left side and
// out[2 * i + 1] its right.
class AudioMixer : public ManualDevice {};

TEST_F(AudioMixer, VolumeAndBalancePanScaleEachSideExactly) {
    struct Case {
        float volume;
        float pan;
        float left;
        float right;
    };
    // A pan toward one side leaves that side whole and scales the other by 1 minus the pan's size,
    // then the volume scales both: volume 0.25 at pan -0.5 gives 0.25 on the left and 0.25 × 0.5 =
    // 0.125 on the right.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 0.5f, 0.5f},  {1.0f, -1.0f, 1.0f, 0.0f},
        {1.0f, 0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},  {0.25f, -0.5f, 0.25f, 0.125f},
        {0.0f, 0.0f, 0.0f, 0.0f}, {2.0f, -3.0f, 1.0f, 0.0f}, // out of range: clamped to 1 and -1
    };
    // The two sides of the stereo wave hold different values, so a side swapped or mixed into the
    // other would show.
    const std::vector<uint8_t> stereo = ConstWav({16384, -8192}, 64);
    const std::vector<uint8_t> mono = ConstWav({12288}, 64);
    for (const Case& c : cases) {
        // Each case runs on a stereo and a mono wave; the mono value reaches both sides, as the
        // expected values below show.
        for (const auto* bytes : {&stereo, &mono}) {
            SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan) +
                         (bytes == &mono ? " mono" : " stereo"));
            HCHANNEL channel = ChannelOf(*bytes);
            ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, c.volume));
            ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, c.pan));
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            const std::vector<float> out = Mix(8);
            const float left = bytes == &mono ? 12288.0f : 16384.0f;
            const float right = bytes == &mono ? 12288.0f : -8192.0f;
            // Exact equality: gains must be applied without rounding, e.g. 16384 / 32768 × 0.5 =
            // 0.25.
            EXPECT_EQ(out[0], left / 32768.0f * c.left);
            EXPECT_EQ(out[1], right / 32768.0f * c.right);
            // Frame 7 must equal frame 0, so a set level takes effect whole at once and does not
            // ramp.
            EXPECT_EQ(out[14], out[0]);
            EXPECT_EQ(out[15], out[1]);
            // Stopping before the next case keeps this channel from adding into the next mix.
            EXPECT_TRUE(BASS_ChannelStop(channel));
        }
    }
}

TEST_F(AudioMixer, ChannelsAddUpAndTheSumIsClamped) {
    struct Case {
        int16_t a;
        int16_t b;
        float expected;
    };
    // The sum of the two channels is clamped to [-1, 1]: 30000 + 20000 = 50000 is past 32767 and
    // gives 1.0, while 30000 - 20000 = 10000 passes unclamped.
    for (const Case& c : {Case{10000, 5000, 15000.0f / 32768.0f}, Case{30000, 20000, 1.0f},
                          Case{-30000, -20000, -1.0f}, Case{30000, -20000, 10000.0f / 32768.0f}}) {
        // Mono waves, so both output sides carry the same sum.
        HCHANNEL first = ChannelOf(ConstWav({c.a}, 32));
        HCHANNEL second = ChannelOf(ConstWav({c.b}, 32));
        ASSERT_TRUE(BASS_ChannelPlay(first, 0));
        ASSERT_TRUE(BASS_ChannelPlay(second, 0));
        const std::vector<float> out = Mix(4);
        EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(out[1], c.expected) << c.a << " + " << c.b;
        BASS_ChannelStop(first);
        BASS_ChannelStop(second);
    }
}

TEST_F(AudioMixer, ASlideReachesItsTargetAfterItsLengthAndFiresOnce) {
    HCHANNEL channel = ChannelOf(ConstWav({16384}, 44100));
    SyncRecorder slides;
    ASSERT_NE(BASS_ChannelSetSync(channel, kSlideSync, 0, SyncRecorder::Proc, &slides), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    // 100 ms at 44100 Hz is 4410 frames, over which the volume falls in a line from 1 to 0.
    ASSERT_TRUE(BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.0f, 100));

    // One frame short of the slide's end, so its sync has not fired yet.
    const std::vector<float> out = Mix(4409);
    EXPECT_EQ(slides.Count(), 0u);
    EXPECT_EQ(out[0], 0.5f);                  // the first frame plays at the start level
    // Frame 2205 plays at volume 1 - 2205 / 4410 = 0.5, so the output is 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(out[2 * 2205], 0.25f, 1e-4f); // halfway: half the level
    // After 4409 frames the volume is 1 - 4409 / 4410 = 1 / 4410.
    EXPECT_NEAR(Level(channel), 1.0f / 4410.0f, 1e-6f);
    // The 4410th frame ends the slide, which fires its sync once, with the attribute as data.
    Mix(1);
    ASSERT_EQ(slides.Count(), 1u);
    EXPECT_EQ(slides.Calls()[0].data, BASS_ATTRIB_VOL);
    EXPECT_EQ(slides.Calls()[0].channel, channel);
    EXPECT_EQ(Level(channel), 0.0f);
    // A finished slide stays at its target and fires nothing more.
    const std::vector<float> after = Mix(4410);
    EXPECT_EQ(after[0], 0.0f);
    EXPECT_EQ(slides.Count(), 1u);
}

TEST_F(AudioMixer, SlidesCompleteOrCancelAsTheirChannelAndOutputAllow) {
    struct Case {
        const char* name;
        // What happens between starting a 10 ms slide of the volume to 0.25 and 441 mixed frames.
        void (*between)(HCHANNEL channel);
        size_t fired;     // slide syncs after those frames
        float levelAfter; // volume after them
    };
    const Case cases[] = {
        {"playing", [](HCHANNEL) {}, 1, 0.25f},
        {"paused channel", [](HCHANNEL ch) { EXPECT_TRUE(BASS_ChannelPause(ch)); }, 1, 0.25f},
        {"stopped stream", [](HCHANNEL ch) { EXPECT_TRUE(BASS_ChannelStop(ch)); }, 1, 0.25f},
        {"volume set meanwhile",
         [](HCHANNEL ch) { EXPECT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.75f)); }, 0, 0.75f},
        {"replaced by an immediate slide",
         [](HCHANNEL ch) { EXPECT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.5f, 0)); }, 1, 0.5f},
        {"output paused", [](HCHANNEL) { EXPECT_TRUE(BASS_Pause()); }, 0, 1.0f},
    };
    // 10 ms at 44100 Hz is 441 frames, so the first Mix(441) after the slide starts covers all of
    // it.
    const std::vector<uint8_t> bytes = ConstWav({8192}, 44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stream rather than a sample channel, since stopping a sample channel frees it, and the
        // "stopped stream" row needs the handle afterwards.
        HSTREAM channel = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
        ASSERT_NE(channel, 0u);
        SyncRecorder slides;
        ASSERT_NE(BASS_ChannelSetSync(channel, kSlideSync, 0, SyncRecorder::Proc, &slides), 0u);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        // Some playback first, so that each slide starts on a channel already being mixed.
        Mix(100);
        ASSERT_TRUE(BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.25f, 10));
        c.between(channel);
        Mix(441);
        // A paused channel or a stopped stream still finishes its slide; setting the volume
        // directly cancels the slide without a sync; a replacing slide fires once; a paused output
        // freezes the slide at its start.
        EXPECT_EQ(slides.Count(), c.fired);
        EXPECT_EQ(Level(channel), c.levelAfter);
        // 4410 more frames show no late or repeated slide sync.
        Mix(4410);
        EXPECT_EQ(slides.Count(), c.fired);
        // After the output resumes, the frozen slide goes on where it stood.
        EXPECT_TRUE(BASS_Start());
        Mix(441);
        // Only the "output paused" row (no sync, volume still 1) changes: its frozen slide
        // finishes during these 441 frames and reaches 0.25.
        EXPECT_EQ(Level(channel), c.fired == 0 && c.levelAfter == 1.0f ? 0.25f : c.levelAfter);
        EXPECT_TRUE(BASS_StreamFree(channel));
    }
}

TEST_F(AudioMixer, AnImmediateSlideReachesItsTargetAtTheNextMix) {
    HCHANNEL channel = ChannelOf(ConstWav({16384, 16384}, 1000));
    SyncRecorder slides;
    ASSERT_NE(BASS_ChannelSetSync(channel, kSlideSync, 0, SyncRecorder::Proc, &slides), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    // A slide of length 0 does not change the value at once: reading the pan right after still
    // gives 0.
    ASSERT_TRUE(BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_PAN, -1.0f, 0));
    EXPECT_EQ(Level(channel, BASS_ATTRIB_PAN), 0.0f);
    EXPECT_EQ(slides.Count(), 0u);
    // The next mix applies the pan of -1: the left side keeps 16384 / 32768 = 0.5, the right goes
    // silent, and the slide sync fires during that mix.
    const std::vector<float> out = Mix(2);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.0f);
    ASSERT_EQ(slides.Count(), 1u);
    EXPECT_EQ(slides.Calls()[0].data, BASS_ATTRIB_PAN);
}

TEST_F(AudioMixer, ALoopingSampleFiresEndAtEveryTurnAndPlaysOnSeamlessly) {
    // Frame i of the ramp holds the value i, so Value16 of the output tells which frame was
    // played.
    HCHANNEL channel = ChannelOf(RampWav(4410)); // 0.1 s
    SyncRecorder ends;
    ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
    // BASS_ChannelFlags returns the flags it leaves set, here only the loop flag.
    EXPECT_EQ(BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    // 46305 frames are 10.5 turns of 4410 frames, so the end has been passed ten times and
    // playback stands at frame 2205.
    const std::vector<float> out = Mix(46305); // 1.05 s
    EXPECT_EQ(ends.Count(), 10u);
    int wrong = 0;
    for (uint32_t i = 0; i < 46305; ++i)
        wrong += Value16(out[2 * i]) != static_cast<int>(i % 4410);
    EXPECT_EQ(wrong, 0);
    for (const SyncCall& call : ends.Calls()) {
        EXPECT_EQ(call.channel, channel);
        EXPECT_EQ(call.data, 0u);
    }
    // Unlooped, it plays to the end of the current turn and stops.
    EXPECT_EQ(BASS_ChannelFlags(channel, 0, BASS_SAMPLE_LOOP), 0u);
    // 2205 frames remain in the current turn; 4410 covers them, so the end fires an eleventh time
    // and the channel stops.
    Mix(4410);
    EXPECT_EQ(ends.Count(), 11u);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioMixer, TheSeventeenthChannelOverridesTheFarthestOne) {
    const std::vector<uint8_t> bytes = RampWav(20000);
    HSAMPLE sample = LoadSample(bytes);
    ASSERT_NE(sample, 0u);
    SyncRecorder ends;
    std::vector<HCHANNEL> channels;
    // Every channel except number 6 starts within the first 1500 frames; number 6 starts at frame
    // 15000, which makes it the farthest along.
    const uint32_t farthest = 6;
    for (uint32_t k = 0; k < 16; ++k) {
        HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
        ASSERT_NE(channel, 0u);
        const QWORD frame = k == farthest ? 15000 : 100 * k;
        // The ramp is mono 16-bit, so a frame is 2 bytes.
        ASSERT_TRUE(BASS_ChannelSetPosition(channel, frame * 2, BASS_POS_BYTE));
        ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        channels.push_back(channel);
    }
    EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u); // only a free place would do
    // With flag 0 the full sample takes the farthest channel's place rather than refusing.
    HCHANNEL seventeenth = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(seventeenth, 0u);
    for (uint32_t k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(seventeenth, channels[k]);
        EXPECT_EQ(BASS_ChannelIsActive(channels[k]),
                  k == farthest ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING);
    }
    // The overridden channel's handle is dead: calls on it fail.
    EXPECT_FALSE(BASS_ChannelPlay(channels[farthest], 0));
    EXPECT_FALSE(BASS_ChannelSetAttribute(channels[farthest], BASS_ATTRIB_VOL, 0.5f));
    // The new channel is made but not started.
    EXPECT_EQ(BASS_ChannelIsActive(seventeenth), BASS_ACTIVE_STOPPED);
    // 20000 frames let each of the 15 remaining channels reach its end; the overridden one
    // delivers no end sync.
    Mix(20000);
    EXPECT_EQ(ends.Count(), 15u);
    for (const SyncCall& call : ends.Calls())
        EXPECT_NE(call.channel, channels[farthest]);

    // Without the override flag a full sample gives no channel.
    HSAMPLE plain = BASS_SampleLoad(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 2, 0);
    ASSERT_NE(plain, 0u);
    EXPECT_NE(BASS_SampleGetChannel(plain, 0), 0u);
    EXPECT_NE(BASS_SampleGetChannel(plain, 0), 0u);
    // The third request fails, since both places are taken.
    EXPECT_EQ(BASS_SampleGetChannel(plain, 0), 0u);
}

TEST_F(AudioMixer, AFullHandleTableRefusesTheNextChannelCleanly) {
    // 32,768 handles fit in the table; the sample allows more channels than that.
    HSAMPLE sample = LoadSample(RampWav(16), 65535);
    ASSERT_NE(sample, 0u);
    uint32_t made = 0;
    // The bound lets at most 32769 channels be made, so a table larger than 32768 handles would
    // end with 32769.
    while (made <= 32768 && BASS_SampleGetChannel(sample, 0) != 0)
        ++made;
    EXPECT_EQ(made, 32768u);
    // The refusal is logged, and the log's last line names it.
    ASSERT_FALSE(LogCapture::Lines().empty());
    EXPECT_EQ(LogCapture::Lines().back(), "BASS_SampleGetChannel: too many channels");
    // Freeing the sample frees its channels: a new one fits again.
    EXPECT_TRUE(BASS_SampleFree(sample));
    // A channel of a newly loaded sample gets a handle again.
    EXPECT_NE(ChannelOf(RampWav(16)), 0u);
}

TEST_F(AudioMixer, EveryChannelThatLeavesFreesExactlyOnePlaceOfItsSample) {
    // Each row stops the three channels of a full sample in another order; every stop frees one
    // place (a new channel fits, the next one does not), and the new channel takes the stopped
    // one's turn in the order, so later stops reach channels made in between.
    const std::vector<uint8_t> bytes = RampWav(1000);
    const std::vector<std::vector<size_t>> orders = {{1, 2, 0}, {2, 1, 0}, {0, 1, 2}, {1, 1, 1}};
    for (const std::vector<size_t>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // Room for 3 channels; flag 1 below asks only for a free place, never an override.
        HSAMPLE sample = LoadSample(bytes, 3);
        ASSERT_NE(sample, 0u);
        std::vector<HCHANNEL> channels;
        for (int k = 0; k < 3; ++k)
            channels.push_back(BASS_SampleGetChannel(sample, 1));
        // All three requests succeed.
        EXPECT_EQ(std::count(channels.begin(), channels.end(), 0u), 0);
        // A fourth fails while all three places are taken.
        EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u);
        for (size_t k : order) {
            EXPECT_TRUE(BASS_ChannelStop(channels[k]));
            // The replacement sits at the stopped channel's index, so the row {1, 1, 1} stops each
            // newer channel in turn.
            channels[k] = BASS_SampleGetChannel(sample, 1);
            EXPECT_NE(channels[k], 0u);
            EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u);
        }
        // An override frees the farthest channel's place for the new one, and no other.
        ASSERT_TRUE(BASS_ChannelSetPosition(channels[order[0]], 800 * 2, BASS_POS_BYTE));
        const HCHANNEL over = BASS_SampleGetChannel(sample, 0);
        EXPECT_NE(over, 0u);
        // The overridden channel's handle is dead.
        EXPECT_FALSE(BASS_ChannelPlay(channels[order[0]], 0));
        // The override took the freed place, so the sample is full again.
        EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u);
        channels[order[0]] = over;
        // Once all three have left, three places are free again.
        for (HCHANNEL channel : channels)
            EXPECT_TRUE(BASS_ChannelStop(channel));
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(BASS_SampleGetChannel(sample, 1), 0u);
        EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u);
        EXPECT_TRUE(BASS_SampleFree(sample));
    }
}

TEST_F(AudioMixer, StopFreesASampleChannelButAStreamKeepsItsPlace) {
    const std::vector<uint8_t> bytes = RampWav(4000);
    HCHANNEL channel = ChannelOf(bytes);
    SyncRecorder ends;
    ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    Mix(1000);
    EXPECT_TRUE(BASS_ChannelStop(channel));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    // A stopped sample channel is freed: play, stop and set position on it all fail.
    EXPECT_FALSE(BASS_ChannelPlay(channel, 0));
    EXPECT_FALSE(BASS_ChannelStop(channel));
    EXPECT_FALSE(BASS_ChannelSetPosition(channel, 0, BASS_POS_BYTE));
    Mix(4000);
    // A freed channel delivers no end sync, though 4000 more frames are mixed.
    EXPECT_EQ(ends.Count(), 0u);

    HSTREAM stream = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    ASSERT_NE(BASS_ChannelSetSync(stream, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    Mix(1000);
    EXPECT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    // A stopped stream stays silent and keeps its position.
    EXPECT_EQ(Mix(100)[0], 0.0f);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    // It resumes at frame 1000, where it was stopped.
    EXPECT_EQ(Value16(Mix(1)[0]), 1000);
    // 1 + 3000 frames after resuming cover the 3000 remaining, so the end fires once.
    Mix(3000);
    EXPECT_EQ(ends.Count(), 1u);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(AudioMixer, PauseAndPlayKeepThePosition) {
    const std::vector<uint8_t> bytes = RampWav(4000);
    HCHANNEL sampleChannel = ChannelOf(bytes);
    HSTREAM stream = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    for (DWORD channel : {sampleChannel, stream}) {
        SCOPED_TRACE(channel == stream ? "stream" : "sample");
        // Pausing a channel that is not playing fails.
        EXPECT_FALSE(BASS_ChannelPause(channel)); // not playing
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        Mix(500);
        EXPECT_TRUE(BASS_ChannelPause(channel));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
        // Pausing a paused channel fails.
        EXPECT_FALSE(BASS_ChannelPause(channel));
        // Paused, the channel adds silence and does not advance.
        EXPECT_EQ(Mix(300)[0], 0.0f);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        // It resumes at frame 500.
        EXPECT_EQ(Value16(Mix(1)[0]), 500);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0)); // already playing: nothing changes
        EXPECT_EQ(Value16(Mix(1)[0]), 501);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1)); // restart
        // Flag 1 plays from frame 0.
        EXPECT_EQ(Value16(Mix(1)[0]), 0);
        // Left paused, so the other channel in the loop plays alone.
        ASSERT_TRUE(BASS_ChannelPause(channel));
    }
    // Pausing the output freezes every channel where it stands.
    ASSERT_TRUE(BASS_ChannelPlay(sampleChannel, 0));
    EXPECT_TRUE(BASS_Pause());
    EXPECT_EQ(Mix(200)[0], 0.0f);
    // Pausing the output leaves the channel reading as playing.
    EXPECT_EQ(BASS_ChannelIsActive(sampleChannel), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_Start());
    // The frozen channel goes on at frame 1.
    EXPECT_EQ(Value16(Mix(1)[0]), 1);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(AudioMixer, PositionsLengthsAndTheirConversions) {
    const std::vector<uint8_t> bytes = ConstWav({0, 0}, 22050, 22050); // stereo, 0.5 s at 22050 Hz
    HSAMPLE sample = LoadSample(bytes);
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    for (DWORD handle : {sample, channel}) {
        SCOPED_TRACE(handle == sample ? "sample" : "channel");
        // Stereo 16-bit is 4 bytes per frame, so 22050 frames are 88200 bytes.
        EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_BYTE), 22050u * 4);
        // A length asked in this mode gives the all-ones error value.
        EXPECT_EQ(BASS_ChannelGetLength(handle, 1), ~QWORD{0});
        // 88200 bytes are 22050 frames, which at 22050 Hz are 1 s.
        EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(handle, 22050 * 4), 1.0);
        EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(handle, 4), 1.0 / 22050);
        // 0.5 s are 11025 frames, 44100 bytes.
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 0.5), 11025u * 4);
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 0.99 / 22050), 0u); // rounds down to whole frames
        // 2.5 frames round down to 2 frames, that is 8 bytes.
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 2.5 / 22050), 8u);
        // Negative and NaN times give the all-ones error value.
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, -1.0), ~QWORD{0});
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, std::nan("")), ~QWORD{0});
    }
    EXPECT_TRUE(BASS_ChannelSetPosition(channel, 22050 * 4, BASS_POS_BYTE)); // the very end
    // A frame past the end is refused.
    EXPECT_FALSE(BASS_ChannelSetPosition(channel, 22050 * 4 + 4, BASS_POS_BYTE));
    // The sample itself has no position; only its channels do.
    EXPECT_FALSE(BASS_ChannelSetPosition(sample, 0, BASS_POS_BYTE));

    // Setting a position on a stopped channel is where it starts.
    HCHANNEL ramp = ChannelOf(RampWav(1000));
    // Mono ramp: byte 1400 is frame 700.
    ASSERT_TRUE(BASS_ChannelSetPosition(ramp, 2 * 700, BASS_POS_BYTE));
    ASSERT_TRUE(BASS_ChannelPlay(ramp, 0));
    EXPECT_EQ(Value16(Mix(1)[0]), 700);
    // After its end, a channel plays again from the beginning.
    Mix(400);
    EXPECT_EQ(BASS_ChannelIsActive(ramp), BASS_ACTIVE_STOPPED);
    // Unlike BASS_ChannelStop, reaching the end leaves the handle usable, and playing again starts
    // from frame 0.
    ASSERT_TRUE(BASS_ChannelPlay(ramp, 0));
    EXPECT_EQ(Value16(Mix(1)[0]), 0);
}

TEST_F(AudioMixer, AttributesRefuseWhatTheyCannotHold) {
    HCHANNEL channel = ChannelOf(ConstWav({1000}, 100));
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and both infinities are refused, by a set as well as by a slide.
    for (float bad : {std::nanf(""), inf, -inf}) {
        EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, bad));
        EXPECT_FALSE(BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_PAN, bad, 100));
    }
    // Set and slide both fail for these attribute codes.
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, 1, 0.5f));
    EXPECT_FALSE(BASS_ChannelSlideAttribute(channel, 4, 0.5f, 100));
    // A get with no place to write fails.
    EXPECT_FALSE(BASS_ChannelGetAttribute(channel, BASS_ATTRIB_VOL, nullptr));
    // After all those refusals the volume and pan are still at 1 and 0.
    EXPECT_EQ(Level(channel), 1.0f);
    EXPECT_EQ(Level(channel, BASS_ATTRIB_PAN), 0.0f);
    // A target beyond the attribute's range is taken at its edge, set or slid to alike.
    struct Case {
        DWORD attrib;
        float target;
        float edge;
    };
    for (const Case& c : {Case{BASS_ATTRIB_VOL, 2.0f, 1.0f}, Case{BASS_ATTRIB_VOL, -1.0f, 0.0f},
                          Case{BASS_ATTRIB_PAN, 3.0f, 1.0f}, Case{BASS_ATTRIB_PAN, -3.0f, -1.0f}}) {
        SCOPED_TRACE(std::to_string(c.attrib) + " to " + std::to_string(c.target));
        HCHANNEL set = ChannelOf(ConstWav({1000}, 100));
        HCHANNEL slid = ChannelOf(ConstWav({1000}, 100));
        ASSERT_TRUE(BASS_ChannelSetAttribute(set, c.attrib, c.target));
        // The slide has length 0, so it lands only at the next mix; that is why only this channel
        // is played and mixed.
        ASSERT_TRUE(BASS_ChannelSlideAttribute(slid, c.attrib, c.target, 0));
        ASSERT_TRUE(BASS_ChannelPlay(slid, 0));
        Mix(1);
        EXPECT_EQ(Level(set, c.attrib), c.edge);
        EXPECT_EQ(Level(slid, c.attrib), c.edge);
    }
    // This sync type is refused, and so is an end sync with no proc.
    EXPECT_EQ(BASS_ChannelSetSync(channel, 0x40000003u, 0, SyncRecorder::Proc, nullptr), 0u);
    EXPECT_EQ(BASS_ChannelSetSync(channel, kEndSync, 0, nullptr, nullptr), 0u);
}

TEST_F(AudioMixer, AStaleHandleNeverReachesALiveChannel) {
    const std::vector<uint8_t> bytes = ConstWav({8000}, 44100);
    // Room for 4 channels, so the freed places are reused over and over in the loop below.
    HSAMPLE sample = LoadSample(bytes, 4);
    HCHANNEL live = BASS_SampleGetChannel(sample, 0);
    ASSERT_TRUE(BASS_ChannelPlay(live, 0));
    HCHANNEL stale = BASS_SampleGetChannel(sample, 0);
    // Stopping frees the second channel, leaving its handle stale.
    ASSERT_TRUE(BASS_ChannelStop(stale));
    // Enough turns for every freed place to be used again many times over.
    for (int turn = 0; turn < 5000; ++turn) {
        HCHANNEL fresh = BASS_SampleGetChannel(sample, 0);
        ASSERT_NE(fresh, 0u);
        // No new channel gets the stale handle back, however often its place is reused.
        ASSERT_NE(fresh, stale);
        ASSERT_TRUE(BASS_ChannelPlay(fresh, 0));
        // Calls on the stale handle fail and touch no live channel.
        ASSERT_FALSE(BASS_ChannelSetAttribute(stale, BASS_ATTRIB_VOL, 0.0f));
        ASSERT_FALSE(BASS_ChannelStop(stale));
        ASSERT_EQ(BASS_ChannelIsActive(stale), BASS_ACTIVE_STOPPED);
        ASSERT_EQ(BASS_ChannelIsActive(fresh), BASS_ACTIVE_PLAYING);
        ASSERT_TRUE(BASS_ChannelStop(fresh));
    }
    // The live channel still plays 8000 / 32768 at full volume, so the stale volume call never
    // reached it.
    EXPECT_EQ(Mix(1)[0], 8000.0f / 32768.0f);
    EXPECT_EQ(BASS_ChannelIsActive(live), BASS_ACTIVE_PLAYING);

    // A whole restart of the library leaves every old handle dead.
    ASSERT_TRUE(BASS_Free());
    ExpectEveryCallFails(live, sample);
    // The library is started again with the default device at 44100 Hz.
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    HSAMPLE again = LoadSample(bytes, 4);
    HCHANNEL againChannel = BASS_SampleGetChannel(again, 0);
    // Neither the new sample nor its channel reuses an old handle.
    EXPECT_NE(again, sample);
    EXPECT_NE(againChannel, live);
    EXPECT_FALSE(BASS_ChannelPlay(live, 0));
    // The old sample handle gives no channel after the restart.
    EXPECT_EQ(BASS_SampleGetChannel(sample, 0), 0u);
    EXPECT_TRUE(BASS_ChannelPlay(againChannel, 0));
}

TEST_F(AudioMixer, FreeingASampleOrStreamSilencesItsChannelsAndSyncs) {
    const std::vector<uint8_t> bytes = RampWav(1000);
    HSAMPLE sample = LoadSample(bytes);
    HSTREAM stream = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    SyncRecorder ends;
    std::vector<DWORD> channels = {BASS_SampleGetChannel(sample, 0), BASS_SampleGetChannel(sample, 0),
                                   stream};
    for (DWORD channel : channels) {
        ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    }
    Mix(500);
    // Each free function refuses the other kind of handle: BASS_SampleFree takes no stream,
    // BASS_StreamFree no sample channel.
    EXPECT_FALSE(BASS_SampleFree(stream));
    EXPECT_FALSE(BASS_StreamFree(channels[0]));
    EXPECT_TRUE(BASS_SampleFree(sample));
    EXPECT_TRUE(BASS_StreamFree(stream));
    // Freeing stops every channel of the sample as well as the stream.
    for (DWORD channel : channels)
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    // A second free of the same sample fails.
    EXPECT_FALSE(BASS_SampleFree(sample));
    EXPECT_EQ(BASS_SampleGetChannel(sample, 0), 0u);
    // Though 500 of 1000 frames were left, nothing plays on and no end sync fires.
    EXPECT_EQ(Mix(1000)[0], 0.0f);
    EXPECT_EQ(ends.Count(), 0u);
}

TEST_F(AudioMixer, ARemovedSyncNeverRunsAgain) {
    HCHANNEL channel = ChannelOf(RampWav(100));
    SyncRecorder kept;
    SyncRecorder removed;
    HSYNC keep = BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &kept);
    HSYNC drop = BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &removed);
    ASSERT_NE(keep, 0u);
    ASSERT_NE(drop, keep);
    HCHANNEL other = ChannelOf(RampWav(100));
    // Removing through a channel that does not hold the sync fails.
    EXPECT_FALSE(BASS_ChannelRemoveSync(other, drop)); // not that channel's sync
    EXPECT_TRUE(BASS_ChannelRemoveSync(channel, drop));
    // A sync already removed cannot be removed again.
    EXPECT_FALSE(BASS_ChannelRemoveSync(channel, drop));
    ASSERT_TRUE(BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    // 350 frames are 3.5 turns of the 100-frame loop, so the end is passed 3 times.
    Mix(350);
    EXPECT_EQ(kept.Count(), 3u);
    EXPECT_EQ(removed.Count(), 0u);
    // Each delivery carries the handle of the sync being delivered.
    EXPECT_EQ(kept.Calls()[0].sync, keep);
}

// Procs that act on the library from inside a delivery.
struct ProcAction {
    HSYNC other = 0; // a sync of another channel to remove
    DWORD otherChannel = 0;
    int calls = 0;
    void (*act)(ProcAction& self, HSYNC sync, DWORD channel) = nullptr;

    // The call is counted before act runs, so it counts even when act stops, frees or removes; act
    // must be set, since it is called unconditionally.
    static void Proc(HSYNC sync, DWORD channel, DWORD, void* user) {
        auto* self = static_cast<ProcAction*>(user);
        ++self->calls;
        self->act(*self, sync, channel);
    }
};

TEST_F(AudioMixer, ProcsMayControlTheirOwnChannelAndOthers) {
    struct Case {
        const char* name;
        void (*act)(ProcAction& self, HSYNC sync, DWORD channel);
        int calls;    // END calls after ten mixes of 100 frames of a looping 100-frame ramp
        DWORD active; // the channel's state afterwards
        int next;     // the value it plays next (0 when silent)
    };
    // Stop fires once. Unloop fires again at the end of the following turn, which then stops.
    // Removing itself fires once while the channel plays on. Pausing fires once. BASS_Free fails
    // inside a proc, so the loop goes on untouched.
    const Case cases[] = {
        {"stop", [](ProcAction&, HSYNC, DWORD ch) { EXPECT_TRUE(BASS_ChannelStop(ch)); }, 1,
         BASS_ACTIVE_STOPPED, 0},
        {"unloop", [](ProcAction&, HSYNC, DWORD ch) { BASS_ChannelFlags(ch, 0, BASS_SAMPLE_LOOP); }, 2,
         BASS_ACTIVE_STOPPED, 0},
        // Each mix ends the sound once; the seek acts after the mix that found the end.
        {"seek half way",
         [](ProcAction&, HSYNC, DWORD ch) { EXPECT_TRUE(BASS_ChannelSetPosition(ch, 100, 0)); }, 10,
         BASS_ACTIVE_PLAYING, 50},
        {"remove itself", [](ProcAction&, HSYNC s, DWORD ch) { EXPECT_TRUE(BASS_ChannelRemoveSync(ch, s)); },
         1, BASS_ACTIVE_PLAYING, 0},
        {"pause", [](ProcAction&, HSYNC, DWORD ch) { EXPECT_TRUE(BASS_ChannelPause(ch)); }, 1,
         BASS_ACTIVE_PAUSED, 0},
        {"free the output", [](ProcAction&, HSYNC, DWORD) { EXPECT_FALSE(BASS_Free()); }, 10,
         BASS_ACTIVE_PLAYING, 0},
    };
    const std::vector<uint8_t> bytes = RampWav(100);
    for (const Case& c : cases) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stream ? " stream" : " sample"));
            DWORD channel =
                stream ? BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0) : ChannelOf(bytes);
            ProcAction action;
            action.act = c.act;
            ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, ProcAction::Proc, &action), 0u);
            // The return is not checked here; the loop flag is set the same way on both kinds of
            // channel.
            BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            // Ten mixes of 100 frames over a 100-frame loop leave a playing channel back at frame
            // 0.
            for (int block = 0; block < 10; ++block)
                Mix(100);
            EXPECT_EQ(action.calls, c.calls);
            // A stopped sample channel is freed: it reads as stopped.
            EXPECT_EQ(BASS_ChannelIsActive(channel), c.active);
            // Silence reads as 0 through Value16 too, so a stopped or paused channel expects 0.
            EXPECT_EQ(Value16(Mix(1)[0]), c.next);
            if (stream) {
                EXPECT_TRUE(BASS_StreamFree(channel));
            } else {
                // A sample channel is stopped, not freed as a stream; the result is not checked,
                // since the "stop" row has already freed it.
                BASS_ChannelStop(channel);
            }
        }
    }
}

TEST_F(AudioMixer, AProcRemovingASyncOfTheSameMixStopsItsDelivery) {
    // Two channels end in one mix and each one's proc removes the other's sync. Whichever of the two
    // is delivered first, the other must never run: exactly one proc is called.
    HCHANNEL first = ChannelOf(RampWav(100));
    HCHANNEL second = ChannelOf(RampWav(100));
    auto removeOther = [](ProcAction& self, HSYNC, DWORD) {
        EXPECT_TRUE(BASS_ChannelRemoveSync(self.otherChannel, self.other));
    };
    ProcAction a;
    ProcAction b;
    a.act = removeOther;
    b.act = removeOther;
    HSYNC syncA = BASS_ChannelSetSync(first, kEndSync, 0, ProcAction::Proc, &a);
    HSYNC syncB = BASS_ChannelSetSync(second, kEndSync, 0, ProcAction::Proc, &b);
    ASSERT_NE(syncA, 0u);
    ASSERT_NE(syncB, 0u);
    // The other fields are filled only once both syncs exist, since each needs the other's handle,
    // and still before playback, so no delivery sees them empty.
    a.other = syncB;
    a.otherChannel = second;
    b.other = syncA;
    b.otherChannel = first;
    ASSERT_TRUE(BASS_ChannelPlay(first, 0));
    ASSERT_TRUE(BASS_ChannelPlay(second, 0));
    // 200 frames reach past both 100-frame ramps, so both end in the same mix.
    Mix(200); // both end in this one mix
    EXPECT_EQ(a.calls + b.calls, 1);
    // Neither channel loops, so a second mix brings no further delivery.
    Mix(200);
    EXPECT_EQ(a.calls + b.calls, 1);
}

} // namespace
