/*
 * Runs the kit: it holds frame pools over anonymous memory, the log hook, the worker pool, clip
 * creation and destruction, the timer step and the workers' decode loop. Each worker loops under
 * the manager's mutex. pickLocked chooses the clip with the shortest queue, and the worker claims
 * a Free slot and marks the clip held. It then unlocks to decode and convert one frame in
 * decodeStep, and relocks to queue the frame or record the end. Idle workers sleep on the wake-up
 * count, and the main thread waits on released before changing a clip a worker may hold. A
 * destroyed clip's pool is kept as a spare for a clip of identical shape.
 */
#include "platform/video/theora_video_manager.h"

#include "platform/video/video_kit_internal.h"
#include "platform/video/ycbcr_convert.h"
#include "platform/win/threads.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <utility>

namespace video_kit {
namespace {

// The hook is atomic because workers may log while the main thread replaces it; null sends lines
// to standard error.
std::atomic<TheoraLogFunction> g_logFunction{nullptr};

constexpr int kMinWorkers = 1;
constexpr int kMaxWorkers = 16;
constexpr int kMaxPrecached = 256;
// Frame pools of destroyed clips kept for the next clips (as many as four clips played side by
// side leave), and for how long.
constexpr size_t kMaxSparePools = 4;
constexpr double kSparePoolSeconds = 3.0;

// Answers the smallest power of two not below v: 640 gives 1024, 512 stays 512, and 0 or a
// negative gives 1.
int RoundUpToPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

} // namespace

FramePool::~FramePool() {
    // Only a mapped pool is unmapped, so an empty or moved-from pool does nothing here.
    if (m_pData) munmap(m_pData, m_nBytes);
}

// The move constructor swaps with a default pool, leaving the source empty. Move assignment first
// moves into a temporary, so the old mapping is unmapped when that temporary is destroyed.
void FramePool::swap(FramePool& other) noexcept {
    std::swap(m_pData, other.m_pData);
    std::swap(m_nBytes, other.m_nBytes);
    std::swap(m_shape, other.m_shape);
}

bool FramePool::allocate(size_t bytes, const PoolShape& shape) {
    if (bytes == 0) return false;
    // A private anonymous mapping comes zeroed from the kernel, and its pages are backed only when
    // first written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
#if defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE); // a hint: without large pages the pool works the same
#endif
    m_pData = static_cast<unsigned char*>(p);
    m_nBytes = bytes;
    m_shape = shape;
    return true;
}

void Log(const std::string& text) {
    // The hook is loaded once, so a concurrent setLogFunction cannot change it between the test
    // and the call.
    if (TheoraLogFunction fn = g_logFunction.load()) {
        fn(text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

} // namespace video_kit

using video_kit::Log;

void TheoraVideoManager::setLogFunction(TheoraLogFunction fn) {
    video_kit::g_logFunction.store(fn);
}

TheoraVideoManager::TheoraVideoManager(int nWorkers) : m_pCore(std::make_unique<video_kit::Core>()) {
    // These reservations cover the most threads and spares, so the spare list's push_back in
    // destroyVideoClip does not allocate.
    m_pCore->threads.reserve(video_kit::kMaxWorkers);
    m_pCore->sparePools.reserve(video_kit::kMaxSparePools);
    setNumWorkerThreads(nWorkers);
}

TheoraVideoManager::~TheoraVideoManager() {
    video_kit::Core& core = *m_pCore;
    {
        std::lock_guard lock(core.mutex);
        // A target of 0 puts every worker's index at or above it, so each returns at the top of
        // its loop after the frame it is decoding; Wake rouses the sleeping ones to see this.
        core.targetWorkers = 0;
    }
    video_kit::Wake(core);
    for (std::thread& thread : core.threads)
        thread.join();
    core.threads.clear();
    // Clips are deleted only after the joins, so no worker still holds one; each clip's source and
    // pool go with it.
    for (TheoraVideoClip* clip : core.clips)
        delete clip;
    core.clips.clear();
}

void TheoraVideoManager::setNumWorkerThreads(int n) {
    video_kit::Core& core = *m_pCore;
    // Example: 0 becomes 1, and 40 becomes 16.
    n = std::clamp(n, video_kit::kMinWorkers, video_kit::kMaxWorkers);
    const int current = static_cast<int>(core.threads.size());
    if (n > current) {
        {
            std::lock_guard lock(core.mutex);
            // The target is raised before any thread starts, so a new worker with index i does not
            // leave at once.
            core.targetWorkers = n;
        }
        for (int i = current; i < n; ++i) {
            try {
                core.threads.push_back(plat::StartThread([this, i] { workerLoop(i); }));
            } catch (const std::system_error&) {
                Log("could not start a video decoding thread");
                std::lock_guard lock(core.mutex);
                core.targetWorkers = static_cast<int>(core.threads.size());
                video_kit::Wake(core);
                break;
            }
        }
    } else if (n < current) {
        {
            std::lock_guard lock(core.mutex);
            // Workers with an index at or above n leave once woken, after the frame in hand, which
            // is what the joins wait for.
            core.targetWorkers = n;
        }
        video_kit::Wake(core);
        for (int i = n; i < current; ++i)
            core.threads[i].join();
        core.threads.resize(n);
    }
}

int TheoraVideoManager::getNumWorkerThreads() const {
    return static_cast<int>(m_pCore->threads.size());
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(TheoraDataSource* source, int outputMode, int precached,
                                                     bool pow2Stride) {
    if (!source) {
        Log("createVideoClip: no data source");
        return nullptr;
    }
    if (outputMode != kTheoraOutputBGR && outputMode != kTheoraOutputBGRX) {
        Log("createVideoClip: unsupported output mode " + std::to_string(outputMode));
        return nullptr;
    }
    if (precached < 1 || precached > video_kit::kMaxPrecached) {
        Log("createVideoClip: frame queue length out of range: " + std::to_string(precached));
        return nullptr;
    }
    video_kit::Core& core = *m_pCore;
    try {
        auto impl = std::make_unique<TheoraVideoClip::Impl>();
        std::string error;
        // On every early return the source still belongs to the caller, since impl does not own it
        // yet.
        if (!impl->decoder.open(source, error)) {
            Log(error);
            return nullptr;
        }
        const th_info& info = impl->decoder.info();
        impl->width = static_cast<int>(info.pic_width);
        impl->height = static_cast<int>(info.pic_height);
        // Example: width 640 with pow2Stride gives stride 1024; without it the stride is 640.
        impl->stride = pow2Stride ? video_kit::RoundUpToPowerOfTwo(impl->width) : impl->width;
        impl->bytesPerPixel = outputMode == kTheoraOutputBGRX ? 4 : 3;
        impl->numFrames = static_cast<int>(std::min<int64_t>(impl->decoder.numFrames(), INT_MAX));
        impl->fps = impl->decoder.fps();
        impl->duration = impl->decoder.duration();

        // Example: stride 1024, 4 bytes a pixel and height 480 give 1,966,080 bytes a frame; 16
        // frames map 31,457,280 bytes.
        const size_t frameBytes = static_cast<size_t>(impl->stride) * impl->bytesPerPixel * impl->height;
        // A decode writes every picture pixel of a slot before it is shown; the pool comes zeroed
        // from the system (or from a clip of the same shape), so the padding right of the picture
        // (a power-of-two stride) is blank.
        const video_kit::PoolShape shape{impl->width, impl->height, impl->stride, impl->bytesPerPixel,
                                         precached};
        // A spare matches only on the whole shape, queue length included. On a miss every spare is
        // freed before the new mapping, so memory of other layouts is not kept alongside it.
        auto spare = std::find_if(core.sparePools.begin(), core.sparePools.end(),
                                  [&shape](const auto& s) { return s.pool.shape() == shape; });
        if (spare != core.sparePools.end()) {
            impl->pixels = std::move(spare->pool);
            core.sparePools.erase(spare);
        } else {
            core.sparePools.clear();
        }
        // data() is set only when a spare was taken; otherwise a fresh mapping of frameBytes times
        // precached is made.
        if (!impl->pixels.data() && !impl->pixels.allocate(frameBytes * precached, shape)) {
            Log("createVideoClip: no memory for " + std::to_string(precached) + " frames of " +
                std::to_string(frameBytes) + " bytes");
            return nullptr;
        }
        impl->slots.resize(precached);
        // Slot i starts i frameBytes into the pool, so slots never overlap.
        for (int i = 0; i < precached; ++i)
            impl->slots[i].m_pBuffer = impl->pixels.data() + frameBytes * i;
        impl->core = &core;
        {
            std::lock_guard lock(core.mutex);
            // Reserving now means the push_back below cannot throw after the clip has taken the
            // source.
            core.clips.reserve(core.clips.size() + 1);
        }
        auto* clip = new TheoraVideoClip(std::move(impl));
        clip->m_pImpl->source.reset(source); // nothing below can fail: the clip owns the source now
        {
            std::lock_guard lock(core.mutex);
            core.clips.push_back(clip);
        }
        // The new clip has seekPending set and only free slots, so workers can start on it.
        video_kit::Wake(core);
        return clip;
    } catch (const std::bad_alloc&) {
        Log("createVideoClip: out of memory");
        return nullptr;
    }
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) {
    if (!clip) return;
    video_kit::Core& core = *m_pCore;
    {
        std::unique_lock lock(core.mutex);
        if (std::find(core.clips.begin(), core.clips.end(), clip) == core.clips.end()) {
            lock.unlock();
            Log("destroyVideoClip: unknown clip");
            return;
        }
        // The wait releases the mutex so a holding worker can finish and notify released.
        core.released.wait(lock, [clip] { return !clip->m_pImpl->held; });
        core.clips.erase(std::find(core.clips.begin(), core.clips.end(), clip));
    }
    // With four spares already kept, the oldest is dropped, so the list keeps the newest four in
    // the order they were freed.
    if (core.sparePools.size() == video_kit::kMaxSparePools) core.sparePools.erase(core.sparePools.begin());
    // The pool is moved out before delete, which then destroys the clip's source and decoder.
    core.sparePools.push_back({std::move(clip->m_pImpl->pixels), core.clock}); // within the capacity reserved
    delete clip;
}

void TheoraVideoManager::update(float dt) {
    video_kit::Core& core = *m_pCore;
    // Only positive steps advance the clock that ages the spares.
    if (dt > 0.0f) core.clock += dt;
    // Spares are oldest first, so the loop stops at the first young one. One freed at clock 10 is
    // dropped once the clock passes 13.
    while (!core.sparePools.empty() &&
           core.clock - core.sparePools.front().freedAt > video_kit::kSparePoolSeconds)
        core.sparePools.erase(core.sparePools.begin());
    std::lock_guard lock(core.mutex);
    for (TheoraVideoClip* clip : core.clips) {
        TheoraVideoClip::Impl& c = *clip->m_pImpl;
        std::lock_guard clipLock(c.mutex);
        // Example: dt 0.016 at speed 2 adds 0.032 s. The timer keeps running past the last frame,
        // which matches looping frame times that keep growing.
        if (!c.paused) c.timer += static_cast<double>(dt) * c.speed;
    }
}

// Under the manager's mutex: the clip with the fewest queued frames that no worker holds, that has a
// free slot and something left to decode.
TheoraVideoClip* TheoraVideoManager::pickLocked() {
    TheoraVideoClip* best = nullptr;
    size_t bestQueued = SIZE_MAX;
    for (TheoraVideoClip* clip : m_pCore->clips) {
        TheoraVideoClip::Impl& c = *clip->m_pImpl;
        // held and the end flags are read under the manager's mutex, which the caller holds; the
        // clip's mutex is taken only for the slots and queue.
        if (c.held || c.finishedLocked()) continue;
        std::lock_guard clipLock(c.mutex);
        const bool hasFree = std::any_of(c.slots.begin(), c.slots.end(), [](const TheoraVideoFrame& s) {
            return s.m_eState == TheoraVideoFrame::State::Free;
        });
        // The strict less-than keeps the earlier clip in the list on a tie.
        if (hasFree && c.queue.size() < bestQueued) {
            best = clip;
            bestQueued = c.queue.size();
        }
    }
    return best;
}

void TheoraVideoManager::workerLoop(int index) {
    video_kit::Core& core = *m_pCore;
    std::unique_lock lock(core.mutex);
    for (;;) {
        if (index >= core.targetWorkers) return;
        // The count is read before looking for work, so a Wake after this read changes it and the
        // wait below returns at once instead of sleeping past the new work.
        const uint32_t seen = core.wakeups.load();
        TheoraVideoClip* clip = pickLocked();
        if (!clip) {
            lock.unlock();
            core.wakeups.wait(seen);
            lock.lock();
            continue;
        }
        TheoraVideoClip::Impl& c = *clip->m_pImpl;
        TheoraVideoFrame* slot = nullptr;
        {
            std::lock_guard clipLock(c.mutex);
            // pickLocked saw a Free slot under the manager's mutex, which is still held. In this
            // code only workers mark slots Decoding, so the search finds one.
            for (TheoraVideoFrame& s : c.slots) {
                if (s.m_eState == TheoraVideoFrame::State::Free) {
                    slot = &s;
                    break;
                }
            }
            slot->m_eState = TheoraVideoFrame::State::Decoding;
        }
        // held keeps other workers off the clip and makes rewindTo and destroyVideoClip wait until
        // this frame is done.
        c.held = true;
        // These flags are copied while locked because decodeStep runs without the manager's mutex.
        const bool loop = c.autoRestart;
        const bool atEnd = c.endReached;
        lock.unlock();

        bool noFrames = false;
        const bool frame = decodeStep(c, slot, loop, atEnd, noFrames);

        lock.lock();
        {
            std::lock_guard clipLock(c.mutex);
            if (frame) {
                slot->m_eState = TheoraVideoFrame::State::Ready;
                c.queue.push_back(slot);
            } else {
                slot->m_eState = TheoraVideoFrame::State::Free;
            }
        }
        if (frame) {
            c.endReached = false;
        } else {
            // After a failed step, finishedLocked keeps pickLocked away unless looping is on and a
            // pass from the start has yet to come up empty.
            c.endReached = true;
            c.noFrames = c.noFrames || noFrames;
        }
        c.held = false;
        // released wakes a waiting rewindTo or destroyVideoClip; Wake lets other workers look
        // again, now that the clip is free to pick.
        core.released.notify_all();
        video_kit::Wake(core);
    }
}

// Decodes the clip's next frame into slot (the worker holds the clip, no lock is taken). Answers
// false at the end of the stream; noFrames tells that even a pass from the start gave nothing.
bool TheoraVideoManager::decodeStep(TheoraVideoClip::Impl& c, TheoraVideoFrame* slot, bool loop, bool atEnd,
                                    bool& noFrames) {
    video_kit::ClipDecoder& decoder = c.decoder;
    int64_t discardBelow = 0;
    bool rewound = false;
    bool positioned = true;
    // A pending seek to frame 0 or below rewinds the decoder; any other target goes through
    // seekToFrame, and discardBelow makes decodeFrame skip the frames before it.
    if (c.seekPending) {
        c.seekPending = false;
        discardBelow = c.seekFrame;
        if (c.seekFrame <= 0) {
            positioned = decoder.rewind();
            rewound = true;
        } else {
            positioned = decoder.seekToFrame(c.seekFrame);
        }
    } else if (atEnd) { // looping past the end of an earlier pass
        positioned = decoder.rewind();
        rewound = true;
        ++c.iteration;
    }

    th_ycbcr_buffer ycbcr;
    int64_t index = 0;
    // Example with looping on: at the end of the stream the decoder rewinds once and tries again;
    // if that pass from the start also yields nothing, noFrames is set and the step ends. Without
    // looping, the first failure ends the step.
    for (;;) {
        if (positioned &&
            decoder.decodeFrame(discardBelow, ycbcr, index) == video_kit::ClipDecoder::Result::Frame)
            break;
        if (!loop) return false;
        if (rewound) {
            noFrames = true;
            return false;
        }
        positioned = decoder.rewind();
        rewound = true;
        discardBelow = 0;
        ++c.iteration;
    }
    video_kit::ConvertPicture(ycbcr, decoder.info(), c.bytesPerPixel, slot->m_pBuffer,
                              static_cast<size_t>(c.stride) * c.bytesPerPixel);
    slot->m_nFrameNumber = static_cast<int>(std::clamp<int64_t>(index, 0, INT_MAX));
    // Example: iteration 2, duration 10 s and index 48 at 24 fps give 20 + 2 = 22 s on the timer.
    slot->m_fTime = static_cast<double>(c.iteration) * c.duration + static_cast<double>(index) / c.fps;
    slot->m_bDetached = false;
    return true;
}
