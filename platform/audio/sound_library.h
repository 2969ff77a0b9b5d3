// The sound library the engine plays through: samples (decoded whole) and streams (decoded while
// they play) from files held in memory, channels with volume, pan, loop and position, attribute
// slides, and end / slide-end notifications. Everything is mixed in float at 44100 Hz stereo and
// sent to the SDL2 audio device; when no device opens, BASS_Init fails and every later call fails
// cleanly (0, FALSE or -1), so the caller simply runs silent.
//
// Handles are 32-bit, 0 is none; a handle carries a generation, so a handle whose object was freed
// keeps failing even after its slot is used again. Byte counts and positions are 64-bit, -1 is a
// failure. Byte positions count frames x source channels x 2 at the source's own rate.
//
// Threads: the mix runs on the device's thread under the mixer lock. Sync procs found during a mix
// are called on that same thread right after the mix, under the delivery lock (at most one device
// buffer after the event). A proc may call any function here except BASS_Init and BASS_Free. When
// BASS_ChannelRemoveSync, BASS_ChannelStop of a sample channel, BASS_SampleGetChannel,
// BASS_SampleFree, BASS_StreamFree or BASS_Free returns, no proc of the syncs it removed runs any
// more, also not one found by a mix that was already under way.
#pragma once

#include <cstdint>

using BOOL = int;
using DWORD = uint32_t;
using QWORD = uint64_t;

using HSAMPLE = DWORD;  // a decoded sample
using HSTREAM = DWORD;  // a stream; also its channel
using HCHANNEL = DWORD; // a playback channel of a sample
using HSYNC = DWORD;    // a sync on a channel

// channel: the channel whose sync fired; data: 0 for an end, the attribute for a finished slide.
using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void* user);

// Flags of BASS_SampleLoad / BASS_StreamCreateFile / BASS_ChannelFlags.
constexpr DWORD BASS_SAMPLE_LOOP = 4;           // a channel's loop flag
constexpr DWORD BASS_SAMPLE_OVER_POS = 0x20000; // a full sample overrides its farthest channel
constexpr DWORD BASS_UNICODE = 0x80000000u;     // file names are wide (memory loads ignore it)

// Position modes.
constexpr DWORD BASS_POS_BYTE = 0;

// Channel attributes.
constexpr DWORD BASS_ATTRIB_VOL = 2; // 0 to 1
constexpr DWORD BASS_ATTRIB_PAN = 3; // -1 (left) to 1 (right)

// BASS_ChannelIsActive answers.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2; // never answered here
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Sync types.
constexpr DWORD BASS_SYNC_END = 2;               // every end, also every loop turn
constexpr DWORD BASS_SYNC_SLIDE = 5;             // every completed attribute slide
constexpr DWORD BASS_SYNC_MIXTIME = 0x40000000u; // accepted; every sync is delivered at mix time

// Device. device must be -1 (the default device); freq, flags, win and clsid are ignored: output is
// always 44100 Hz stereo. FALSE when already initialised or when no device opens.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid);
// Pause silences the output and freezes everything (positions, slides, syncs) where it stands;
// Start resumes. Channel states do not change; a channel played meanwhile sounds once it resumes.
BOOL BASS_Start();
BOOL BASS_Pause();
// Frees every sample, stream and channel with their syncs and closes the device; BASS_Init may
// follow again. Refused inside a proc.
BOOL BASS_Free();

// Samples: the bytes are decoded whole during the call and may be freed afterwards. mem must be
// TRUE (offset is not used for memory). max (1 to 65535) is the number of channels the sample may
// have at once.
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags);
// A new stopped channel: volume 1, pan 0, no loop, position 0. When the sample already has max
// channels, BASS_SAMPLE_OVER_POS (and onlynew FALSE) frees the one farthest into the sound, with
// its syncs unfired; otherwise the answer is 0.
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew);
// Frees the sample with all its channels and their syncs.
BOOL BASS_SampleFree(HSAMPLE handle);

// Streams: decoded from the caller's bytes while they play; the bytes must stay alive and unmoved
// until BASS_StreamFree. mem must be TRUE (offset is not used for memory). The stream is its own
// channel, stopped at position 0.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);

// Channels (sample channels and streams).
// Plays from the current position (a paused channel resumes, a playing one goes on unchanged);
// restart TRUE, or a channel that stopped at its end, starts from the beginning.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// TRUE only for a playing channel, which is then paused where it stands.
BOOL BASS_ChannelPause(DWORD handle);
// A sample's channel is freed with its syncs (its handle dies); a stream stops where it stands.
BOOL BASS_ChannelStop(DWORD handle);
// BASS_ACTIVE_PLAYING, BASS_ACTIVE_PAUSED, else BASS_ACTIVE_STOPPED (also for a dead handle).
DWORD BASS_ChannelIsActive(DWORD handle);
// Changes the loop flag (the only flag a channel carries) under mask; answers the flags, -1 on failure.
DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
// Any state; FALSE past the length. A stream seeks when it next plays.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
// These three also take a sample handle. Seconds2Bytes rounds down to whole frames; -1 (or a
// negative number of seconds) on failure.
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
// Volume 0..1, pan -1..1 (values beyond are clamped; non-finite ones refused). Setting a value
// cancels a running slide of it without its sync; reading answers the slide's progress.
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
// A linear slide over `time` ms of output, replacing a running slide of the attribute. It advances
// whenever the output runs, whatever the channel's state; time 0 (or negative as a signed value)
// reaches the target at the next mix. The SLIDE syncs fire when it completes.
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
// END syncs fire at every end, also at every loop turn (data 0); SLIDE syncs at every completed
// slide (data = the attribute). Syncs stay until removed or until their channel is freed.
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);

namespace plat::audio {

// Receives one line per refused load (bad or unreadable sound data) and per refused call worth
// knowing about. Null (the start value) keeps the library silent. May be called from any thread.
using LogHook = void (*)(const char* line);
void SetLogHook(LogHook hook);

// Tests: when set before BASS_Init, the library opens no SDL device; output advances only through
// MixForTest, on the caller's thread, with the same mixing and sync delivery as the device's thread.
void UseManualDevice(bool manual);

// Mixes `frames` stereo frames into out (2 x frames floats) and delivers the syncs they fired.
// While the output is paused it writes silence and advances nothing. FALSE (silence written) unless
// the library runs on the manual device, or when called from inside a sync proc.
BOOL MixForTest(float* out, uint32_t frames);

} // namespace plat::audio
