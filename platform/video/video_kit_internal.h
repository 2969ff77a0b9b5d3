// What the kit's clip and manager share: the manager's lock and wake-ups, and a clip's state.
//
// Locks: the manager's mutex guards the clip list, which clip a worker holds, the end flags and the
// decoder-side requests; a clip's mutex guards its frame slots, queue and timer. The manager's mutex
// is always taken first. A worker decodes a clip it holds without any lock: the decoder, the source
// and the slot marked Decoding are its alone until it releases the clip; the main thread touches the
// decoder side only under the manager's mutex while no worker holds the clip.
//
// Wake-ups: whoever may have given a worker something to do (a freed slot, a new or rewound clip, a
// released clip, fewer workers) changes that state under its lock and then calls Wake. A worker
// reads the wake-up count before it looks for work and sleeps only while the count is unchanged, so
// no wake-up is lost and the main thread hands frames back under the clip's lock alone.
#pragma once

#include "platform/video/clip_decoder.h"
#include "platform/video/theora_data_source.h"
#include "platform/video/theora_video_clip.h"
#include "platform/video/theora_video_frame.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace video_kit {

// The frame layout a pool was made for.
struct PoolShape {
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
    int frames = 0;
    bool operator==(const PoolShape&) const = default;
};

// A clip's frame pool: anonymous memory mapped whole, its pages neither cleared nor touched here
// (the kernel hands them out zeroed as the workers first write them), in large pages where the
// system offers them, so that a clip opens without a pass over its frames and the first
// decodes do not fault page by page.
class FramePool {
public:
    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    FramePool(FramePool&& other) noexcept { swap(other); }
    FramePool& operator=(FramePool&& other) noexcept {
        FramePool taken(std::move(other));
        swap(taken);
        return *this;
    }

    // False (the pool empty) when the memory cannot be had.
    bool allocate(size_t bytes, const PoolShape& shape);
    unsigned char* data() const { return m_pData; }
    const PoolShape& shape() const { return m_shape; }
    void swap(FramePool& other) noexcept;

private:
    unsigned char* m_pData = nullptr;
    size_t m_nBytes = 0;
    PoolShape m_shape;
};

struct Core {
    std::mutex mutex;
    std::atomic<uint32_t> wakeups{0}; // workers sleep on this count until there is work
    std::condition_variable released; // the main thread waits here for a worker to let go of a clip
    std::vector<TheoraVideoClip*> clips;
    int targetWorkers = 0;            // a worker whose index reaches this leaves
    std::vector<std::thread> threads; // main thread only
    // Main thread only: the frame pools of the last destroyed clips (oldest first), each handed to
    // the next clip of its shape, whose decodes then find the pages in memory; every byte no frame
    // writes (a power-of-two stride's padding) is still blank. A clip of another shape frees them
    // before it allocates, and a pool not taken within a few seconds of playing time is freed.
    struct SparePool {
        FramePool pool;
        double freedAt = 0.0; // on clock
    };
    std::vector<SparePool> sparePools;
    double clock = 0.0; // the sum of the update steps
};

// Counts a wake-up and wakes every sleeping worker.
inline void Wake(Core& core) {
    core.wakeups.fetch_add(1);
    core.wakeups.notify_all();
}

// Sends a line to the kit's log hook.
void Log(const std::string& text);

} // namespace video_kit

struct TheoraVideoClip::Impl {
    video_kit::Core* core = nullptr;
    std::unique_ptr<TheoraDataSource> source;
    video_kit::ClipDecoder decoder;

    // Fixed at creation.
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
    int numFrames = 0;
    double fps = 0.0;
    double duration = 0.0;
    video_kit::FramePool pixels;
    std::vector<TheoraVideoFrame> slots;

    // Under the clip's mutex.
    mutable std::mutex mutex;
    std::deque<TheoraVideoFrame*> queue; // Ready or HandedOut, in decoding order
    double timer = 0.0;
    bool paused = false;
    double speed = 1.0;

    // Under the manager's mutex.
    bool held = false;       // a worker decodes this clip
    bool endReached = false; // the end of the stream was decoded
    bool noFrames = false;   // a pass from the start gave no frame: looping cannot help
    bool autoRestart = false;

    // Decoder side: the holding worker's, or the main thread's under the manager's mutex while
    // no worker holds the clip.
    bool seekPending = true; // the first decoding starts from the beginning
    int64_t seekFrame = 0;
    int64_t iteration = 0;

    // Nothing left for a worker to decode (under the manager's mutex).
    bool finishedLocked() const { return endReached && (!autoRestart || noFrames); }
};
