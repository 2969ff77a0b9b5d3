// The library's calls: handle tables, the device (SDL's or the manual one of the tests), the mix
// and the delivery of syncs.
//
// Locks, always taken in this order: the lifecycle lock (BASS_Init / BASS_Free), the delivery lock
// (held while procs run), the mixer lock (every table and channel). The device's thread takes the
// mixer lock to mix, releases it, and then takes the delivery lock to call the procs, checking
// each sync under the mixer lock right before its call. Calls that remove syncs take the delivery
// lock first (unless they run inside a proc, which already holds it), so that once they return no
// proc of theirs runs, also not one found by a mix already under way.
#include "platform/audio/sound_library.h"

#include "platform/audio/decoder.h"
#include "platform/audio/mixer.h"
#include "platform/win/threads.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

using plat::audio::Channel;
using plat::audio::ChannelState;
using plat::audio::Log;
using plat::audio::SampleData;

namespace {

// Handle layout: kind in bits 30-31, generation in bits 15-29, slot index in bits 0-14.
constexpr DWORD kKindSample = 1;
constexpr DWORD kKindChannel = 2; // a sample's channel
constexpr DWORD kKindStream = 3;
constexpr DWORD kIndexMask = 0x7FFF;
constexpr DWORD kGenerationMask = 0x7FFF;
// A freed slot is used again only once this many are free, so that one slot's generation turns
// over slowly and an old handle stays dead for a very long time.
constexpr size_t kFreeSlotReserve = 1024;

constexpr QWORD kFailed = ~QWORD{0};
constexpr DWORD kFlagsFailed = ~DWORD{0};
// Samples decode into a growing buffer of at most ten minutes of 48 kHz stereo.
constexpr size_t kMaxSampleValues = size_t{600} * 48000 * 2;
// Frames per device buffer.
constexpr Uint16 kDeviceFrames = 1024;

DWORD KindOf(DWORD handle) {
    return handle >> 30;
}

// Objects addressed by handle. Slots keep their generation for the whole run (also across
// BASS_Free): a handle could come back only after 2^15 further uses of its slot, and with the
// reserve of free slots that takes tens of millions of new objects.
template <typename T>
class SlotTable {
public:
    T* Find(DWORD handle) const {
        const DWORD index = handle & kIndexMask;
        if (handle == 0 || index >= m_slots.size()) return nullptr;
        const Slot& slot = m_slots[index];
        return slot.object && slot.handle == handle ? slot.object.get() : nullptr;
    }

    // Answers the new handle, 0 when the table is full.
    DWORD Add(DWORD kind, std::unique_ptr<T> object) {
        DWORD index;
        if (m_free.size() > kFreeSlotReserve || m_slots.size() > kIndexMask) {
            if (m_free.empty()) return 0;
            index = m_free.front();
            m_free.pop_front();
        } else {
            index = static_cast<DWORD>(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& slot = m_slots[index];
        slot.handle = (kind << 30) | (slot.generation << 15) | index;
        slot.object = std::move(object);
        return slot.handle;
    }

    void Remove(DWORD handle) {
        if (!Find(handle)) return;
        const DWORD index = handle & kIndexMask;
        Slot& slot = m_slots[index];
        slot.object.reset();
        slot.handle = 0;
        slot.generation = (slot.generation + 1) & kGenerationMask;
        m_free.push_back(index);
    }

    void RemoveAll() {
        for (const Slot& slot : m_slots) {
            if (slot.object) Remove(slot.handle);
        }
    }

    template <typename F>
    void ForEach(F&& fn) {
        for (Slot& slot : m_slots) {
            if (slot.object) fn(*slot.object);
        }
    }

private:
    struct Slot {
        DWORD handle = 0;
        DWORD generation = 0;
        std::unique_ptr<T> object;
    };
    std::vector<Slot> m_slots;
    std::deque<DWORD> m_free;
};

struct Library {
    std::mutex lifecycle;
    std::mutex delivery;
    std::mutex mixer;
    std::atomic<bool> manualRequested{false};

    // Under the mixer lock:
    bool initialised = false;
    bool manual = false;
    bool outputPaused = false;
    SDL_AudioDeviceID device = 0;
    SlotTable<SampleData> samples;
    SlotTable<Channel> channels;
    HSYNC nextSync = 1;
};

Library& Lib() {
    // Never destroyed: the device's thread may still look at it while the process exits.
    static Library* library = new Library;
    return *library;
}

thread_local bool t_inDelivery = false;
thread_local bool t_affinityRestored = false;

// Takes the delivery lock unless the calling thread already holds it (a call from inside a proc).
class DeliveryLock {
public:
    DeliveryLock() {
        if (!t_inDelivery) m_lock = std::unique_lock<std::mutex>(Lib().delivery);
    }

private:
    std::unique_lock<std::mutex> m_lock;
};

// For the calls that drop channels or syncs: the delivery lock (unless this thread is delivering
// syncs), then the mixer lock; released in the reverse order.
class SyncDropLock {
public:
    explicit SyncDropLock(Library& lib) : m_mixer(lib.mixer) {}

private:
    DeliveryLock m_delivery;
    std::lock_guard<std::mutex> m_mixer;
};

Channel* FindChannel(Library& lib, DWORD handle) {
    const DWORD kind = KindOf(handle);
    if (kind != kKindChannel && kind != kKindStream) return nullptr;
    return lib.channels.Find(handle);
}

// The shape of a handle's sound.
struct Format {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint64_t frames = 0;
};

// Rate, channel count and length of a sample, a sample's channel or a stream, read under the mixer
// lock; false when the library is not initialised or the handle names none of them.
bool FindFormat(Library& lib, DWORD handle, Format& format) {
    std::lock_guard<std::mutex> mixer(lib.mixer);
    if (!lib.initialised) return false;
    if (KindOf(handle) == kKindSample) {
        const SampleData* sample = lib.samples.Find(handle);
        if (!sample) return false;
        format = {sample->rate, sample->channels, sample->frames};
        return true;
    }
    const Channel* channel = FindChannel(lib, handle);
    if (!channel) return false;
    format = {channel->rate, channel->channels, channel->length};
    return true;
}

std::unique_ptr<Channel> NewChannel(uint32_t rate, uint32_t channels, uint64_t length) {
    auto channel = std::make_unique<Channel>();
    channel->rate = rate;
    channel->channels = channels;
    channel->length = length;
    channel->step = plat::audio::StepForRate(rate);
    return channel;
}

// Registers the channel under a new handle of the kind (the mixer lock held) and answers it; 0,
// logged for the caller, when the table is full (the channel is then dropped).
DWORD AddChannel(Library& lib, DWORD kind, std::unique_ptr<Channel> channel, const char* caller) {
    Channel* raw = channel.get();
    const DWORD handle = lib.channels.Add(kind, std::move(channel));
    if (handle == 0) {
        Log("%s: too many channels", caller);
        return 0;
    }
    raw->handle = handle;
    return handle;
}

// Drops a channel from the table and, for a sample's channel, from its sample's live list (the
// mixer lock held).
void RemoveChannel(Library& lib, DWORD handle) {
    Channel* channel = FindChannel(lib, handle);
    if (!channel) return;
    if (SampleData* sample = lib.samples.Find(channel->sample)) {
        std::vector<Channel*>& live = sample->live;
        Channel* last = live.back();
        live[channel->liveIndex] = last;
        last->liveIndex = channel->liveIndex;
        live.pop_back();
    }
    lib.channels.Remove(handle);
}

// The channel a full sample gives up: the one farthest into the sound, the earliest slot of the
// table among equals.
Channel* FarthestChannel(const SampleData& sample) {
    Channel* farthest = nullptr;
    for (Channel* channel : sample.live) {
        if (!farthest || channel->position > farthest->position ||
            (channel->position == farthest->position &&
             (channel->handle & kIndexMask) < (farthest->handle & kIndexMask))) {
            farthest = channel;
        }
    }
    return farthest;
}

void FreeAllLocked(Library& lib) {
    lib.channels.RemoveAll();
    lib.samples.RemoveAll();
}

void Deliver(Library& lib, const std::vector<plat::audio::SyncEvent>& events) {
    std::lock_guard<std::mutex> delivery(lib.delivery);
    t_inDelivery = true;
    for (const plat::audio::SyncEvent& event : events) {
        SYNCPROC* proc = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> mixer(lib.mixer);
            const Channel* channel = FindChannel(lib, event.channel);
            if (!channel) continue;
            for (const plat::audio::Sync& sync : channel->syncs) {
                if (sync.id == event.sync) {
                    proc = sync.proc;
                    user = sync.user;
                    break;
                }
            }
        }
        if (proc) proc(event.sync, event.channel, event.data, user);
    }
    t_inDelivery = false;
}

// Mixes one block and delivers its syncs. Answers false (silence written) when the library is not
// initialised, or when wantManual does not match the running device.
bool MixAndDeliver(float* out, uint32_t frames, bool wantManual) {
    Library& lib = Lib();
    std::vector<plat::audio::SyncEvent> events;
    {
        std::lock_guard<std::mutex> mixer(lib.mixer);
        std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
        if (!lib.initialised || lib.manual != wantManual) return false;
        if (lib.outputPaused) return true;
        lib.channels.ForEach(
            [&](Channel& channel) { plat::audio::MixChannel(channel, out, frames, events); });
        for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
    if (!events.empty()) Deliver(lib, events);
    return true;
}

void DeviceCallback(void*, Uint8* stream, int len) {
    if (!t_affinityRestored) {
        t_affinityRestored = true;
        plat::RestoreThreadAffinity();
    }
    MixAndDeliver(reinterpret_cast<float*>(stream), static_cast<uint32_t>(len) / (2 * sizeof(float)), false);
}

// Decodes a whole sound into a sample's frames; false (with a log line) when nothing decodes.
bool DecodeWhole(const uint8_t* data, size_t size, SampleData& sample) {
    auto decoder = plat::audio::OpenDecoder(data, size, "BASS_SampleLoad");
    if (!decoder) return false;
    sample.rate = decoder->Rate();
    sample.channels = decoder->Channels();
    constexpr uint32_t kChunkFrames = 4096;
    const size_t width = sample.channels;
    for (;;) {
        const size_t used = static_cast<size_t>(sample.frames) * width;
        if (used + kChunkFrames * width > kMaxSampleValues) {
            Log("BASS_SampleLoad: sound longer than ten minutes cut at %llu frames",
                static_cast<unsigned long long>(sample.frames));
            break;
        }
        sample.pcm.resize(used + kChunkFrames * width);
        const uint32_t got = decoder->Read(sample.pcm.data() + used, kChunkFrames);
        sample.frames += got;
        if (got == 0) break;
    }
    sample.pcm.resize(static_cast<size_t>(sample.frames) * width);
    if (sample.frames == 0) {
        Log("BASS_SampleLoad: no sound frames decode");
        return false;
    }
    plat::audio::AddGuardFrame(sample);
    sample.pcm.shrink_to_fit();
    return true;
}

bool IsInitialised(Library& lib) {
    std::lock_guard<std::mutex> mixer(lib.mixer);
    return lib.initialised;
}

} // namespace

BOOL BASS_Init(int device, DWORD, DWORD, void*, const void*) {
    if (t_inDelivery) return 0;
    Library& lib = Lib();
    std::lock_guard<std::mutex> lifecycle(lib.lifecycle);
    if (IsInitialised(lib)) return 0;
    if (device != -1) {
        Log("BASS_Init: device %d refused; only the default device (-1) opens", device);
        return 0;
    }
    const bool manual = lib.manualRequested.load();
    SDL_AudioDeviceID id = 0;
    if (!manual) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log("BASS_Init: no audio driver: %s", SDL_GetError());
            return 0;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(plat::audio::kOutputRate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = DeviceCallback;
        SDL_AudioSpec have{};
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            Log("BASS_Init: no audio device opens: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return 0;
        }
    }
    {
        std::lock_guard<std::mutex> mixer(lib.mixer);
        lib.initialised = true;
        lib.manual = manual;
        lib.outputPaused = false;
        lib.device = id;
    }
    if (id != 0) SDL_PauseAudioDevice(id, 0);
    return 1;
}

namespace {

// Start and Pause: the output's paused flag, once the library is initialised.
BOOL SetOutputPaused(bool paused) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    if (!lib.initialised) return 0;
    lib.outputPaused = paused;
    return 1;
}

} // namespace

BOOL BASS_Start() {
    return SetOutputPaused(false);
}

BOOL BASS_Pause() {
    return SetOutputPaused(true);
}

BOOL BASS_Free() {
    if (t_inDelivery) {
        Log("BASS_Free: refused inside a sync proc");
        return 0;
    }
    Library& lib = Lib();
    std::lock_guard<std::mutex> lifecycle(lib.lifecycle);
    SDL_AudioDeviceID id = 0;
    bool manual = false;
    {
        std::lock_guard<std::mutex> mixer(lib.mixer);
        if (!lib.initialised) return 0;
        lib.initialised = false;
        id = lib.device;
        manual = lib.manual;
        lib.device = 0;
    }
    // Closing waits for the device's thread, which takes both locks: hold neither here.
    if (id != 0) SDL_CloseAudioDevice(id);
    {
        std::lock_guard<std::mutex> delivery(lib.delivery);
        std::lock_guard<std::mutex> mixer(lib.mixer);
        FreeAllLocked(lib);
    }
    if (!manual) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
}

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD, DWORD length, DWORD max, DWORD flags) {
    Library& lib = Lib();
    if (!IsInitialised(lib)) return 0;
    if (!mem) {
        Log("BASS_SampleLoad: only sounds in memory load");
        return 0;
    }
    if (max < 1 || max > 65535) {
        Log("BASS_SampleLoad: %u channels per sample refused", max);
        return 0;
    }
    // Decoding runs outside the mixer lock: the output keeps playing meanwhile.
    auto sample = std::make_unique<SampleData>();
    if (!DecodeWhole(static_cast<const uint8_t*>(file), file ? length : 0, *sample)) return 0;
    sample->max = max;
    sample->flags = flags;
    std::lock_guard<std::mutex> mixer(lib.mixer);
    if (!lib.initialised) return 0;
    const HSAMPLE handle = lib.samples.Add(kKindSample, std::move(sample));
    if (handle == 0) Log("BASS_SampleLoad: too many samples");
    return handle;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew) {
    Library& lib = Lib();
    SyncDropLock locks(lib); // overriding a channel drops its syncs
    if (!lib.initialised || KindOf(handle) != kKindSample) return 0;
    SampleData* sample = lib.samples.Find(handle);
    if (!sample) return 0;
    if (sample->live.size() >= sample->max) {
        Channel* farthest = FarthestChannel(*sample);
        if (onlynew || !(sample->flags & BASS_SAMPLE_OVER_POS) || !farthest) return 0;
        RemoveChannel(lib, farthest->handle);
    }
    auto channel = NewChannel(sample->rate, sample->channels, sample->frames);
    Channel* raw = channel.get();
    channel->sample = handle;
    channel->data = sample;
    channel->liveIndex = sample->live.size();
    const HCHANNEL made = AddChannel(lib, kKindChannel, std::move(channel), "BASS_SampleGetChannel");
    if (made != 0) sample->live.push_back(raw);
    return made;
}

BOOL BASS_SampleFree(HSAMPLE handle) {
    Library& lib = Lib();
    SyncDropLock locks(lib);
    const SampleData* sample =
        lib.initialised && KindOf(handle) == kKindSample ? lib.samples.Find(handle) : nullptr;
    if (!sample) return 0;
    while (!sample->live.empty())
        RemoveChannel(lib, sample->live.back()->handle);
    lib.samples.Remove(handle);
    return 1;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD, QWORD length, DWORD) {
    Library& lib = Lib();
    if (!IsInitialised(lib)) return 0;
    if (!mem) {
        Log("BASS_StreamCreateFile: only sounds in memory open");
        return 0;
    }
    auto decoder = plat::audio::OpenDecoder(static_cast<const uint8_t*>(file),
                                            file ? static_cast<size_t>(length) : 0, "BASS_StreamCreateFile");
    if (!decoder) return 0;
    if (decoder->Length() > 0xFFFFFFFFull) {
        Log("BASS_StreamCreateFile: sound of %llu frames refused",
            static_cast<unsigned long long>(decoder->Length()));
        return 0;
    }
    auto channel = NewChannel(decoder->Rate(), decoder->Channels(), decoder->Length());
    channel->stream = std::make_unique<plat::audio::StreamSource>(std::move(decoder));
    std::lock_guard<std::mutex> mixer(lib.mixer);
    if (!lib.initialised) return 0;
    return AddChannel(lib, kKindStream, std::move(channel), "BASS_StreamCreateFile");
}

BOOL BASS_StreamFree(HSTREAM handle) {
    Library& lib = Lib();
    SyncDropLock locks(lib);
    if (!lib.initialised || KindOf(handle) != kKindStream || !lib.channels.Find(handle)) return 0;
    lib.channels.Remove(handle);
    return 1;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel) return 0;
    if (restart || channel->ended) {
        channel->position = 0;
        channel->ended = false;
    }
    channel->state = ChannelState::Playing;
    return 1;
}

BOOL BASS_ChannelPause(DWORD handle) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || channel->state != ChannelState::Playing) return 0;
    channel->state = ChannelState::Paused;
    return 1;
}

BOOL BASS_ChannelStop(DWORD handle) {
    Library& lib = Lib();
    if (KindOf(handle) == kKindChannel) {
        // A sample's channel is freed with its syncs.
        SyncDropLock locks(lib);
        if (!lib.initialised || !lib.channels.Find(handle)) return 0;
        RemoveChannel(lib, handle);
        return 1;
    }
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel) return 0;
    channel->state = ChannelState::Stopped;
    return 1;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    const Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel) return BASS_ACTIVE_STOPPED;
    switch (channel->state) {
        case ChannelState::Playing:
            return BASS_ACTIVE_PLAYING;
        case ChannelState::Paused:
            return BASS_ACTIVE_PAUSED;
        default:
            return BASS_ACTIVE_STOPPED;
    }
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel) return kFlagsFailed;
    if (mask & BASS_SAMPLE_LOOP) channel->loop = (flags & BASS_SAMPLE_LOOP) != 0;
    return channel->loop ? BASS_SAMPLE_LOOP : 0;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || mode != BASS_POS_BYTE) return 0;
    const QWORD frame = pos / (QWORD{2} * channel->channels);
    if (frame > channel->length) return 0;
    channel->position = frame << 32;
    channel->ended = false;
    return 1;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    Format format;
    if (mode != BASS_POS_BYTE || !FindFormat(Lib(), handle, format)) return kFailed;
    return format.frames * format.channels * 2;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    Format format;
    if (pos == kFailed || !FindFormat(Lib(), handle, format)) return -1.0;
    return static_cast<double>(pos) / (static_cast<double>(format.rate) * format.channels * 2.0);
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
    Format format;
    if (!FindFormat(Lib(), handle, format)) return kFailed;
    if (!std::isfinite(pos) || pos < 0.0) return kFailed;
    const double whole = std::floor(pos * format.rate);
    if (whole >= 1e15) return kFailed;
    return static_cast<QWORD>(whole) * format.channels * 2;
}

namespace {

// Clamps value into the attribute's range (volume 0 to 1, pan -1 to 1); false for any other
// attribute.
bool ClampAttribute(DWORD attrib, float& value) {
    if (attrib == BASS_ATTRIB_VOL) {
        value = std::clamp(value, 0.0f, 1.0f);
    } else if (attrib == BASS_ATTRIB_PAN) {
        value = std::clamp(value, -1.0f, 1.0f);
    } else {
        return false;
    }
    return true;
}

} // namespace

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    Library& lib = Lib();
    if (!std::isfinite(value)) return 0;
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || !ClampAttribute(attrib, value)) return 0;
    if (attrib == BASS_ATTRIB_VOL) {
        channel->volume = value;
        channel->volumeSlide.active = false;
    } else {
        channel->pan = value;
        channel->panSlide.active = false;
    }
    return 1;
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> mixer(lib.mixer);
    const Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || !value) return 0;
    if (attrib == BASS_ATTRIB_VOL) {
        *value = channel->volume;
        return 1;
    }
    if (attrib == BASS_ATTRIB_PAN) {
        *value = channel->pan;
        return 1;
    }
    return 0;
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    Library& lib = Lib();
    if (!std::isfinite(value)) return 0;
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || !ClampAttribute(attrib, value)) return 0;
    plat::audio::StartSlide(*channel, attrib, value, time);
    return 1;
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD, SYNCPROC* proc, void* user) {
    Library& lib = Lib();
    const DWORD kind = type & ~BASS_SYNC_MIXTIME;
    if (!proc || (kind != BASS_SYNC_END && kind != BASS_SYNC_SLIDE)) return 0;
    std::lock_guard<std::mutex> mixer(lib.mixer);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel) return 0;
    HSYNC id = lib.nextSync++;
    if (id == 0) id = lib.nextSync++;
    channel->syncs.push_back({id, kind, proc, user});
    return id;
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) {
    Library& lib = Lib();
    SyncDropLock locks(lib);
    Channel* channel = lib.initialised ? FindChannel(lib, handle) : nullptr;
    if (!channel || sync == 0) return 0;
    auto it = std::find_if(channel->syncs.begin(), channel->syncs.end(),
                           [&](const plat::audio::Sync& s) { return s.id == sync; });
    if (it == channel->syncs.end()) return 0;
    channel->syncs.erase(it);
    return 1;
}

namespace plat::audio {

void UseManualDevice(bool manual) {
    Lib().manualRequested.store(manual);
}

BOOL MixForTest(float* out, uint32_t frames) {
    if (t_inDelivery) {
        std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
        return 0;
    }
    return MixAndDeliver(out, frames, true) ? 1 : 0;
}

} // namespace plat::audio
