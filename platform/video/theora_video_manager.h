// The video-clip kit's manager: owns the clips and the decoding worker threads. Every call comes
// from one thread (the engine's main thread); the workers meet the clips only under the kit's locks.
#pragma once

#include "platform/video/theora_data_source.h"
#include "platform/video/theora_video_clip.h"
#include "platform/video/theora_video_frame.h"

#include <memory>

namespace video_kit {
struct Core;
} // namespace video_kit

// Output pixel layouts.
constexpr int kTheoraOutputBGR = 4;  // blue, green, red
constexpr int kTheoraOutputBGRX = 5; // blue, green, red, 255

// Receives the kit's log lines (ASCII), on the thread that called the manager.
using TheoraLogFunction = void (*)(const char* text);

class TheoraVideoManager {
public:
    // Starts nWorkers decoding threads (at least 1).
    explicit TheoraVideoManager(int nWorkers = 1);
    // Joins the workers and destroys the remaining clips.
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // Grows or shrinks the worker pool (1 to 16 threads); shrinking joins the surplus threads after
    // they finish the frame at hand.
    void setNumWorkerThreads(int n);
    int getNumWorkerThreads() const;

    // Opens a clip over source with output mode kTheoraOutputBGR or kTheoraOutputBGRX and a queue of
    // precached frames (1 to 256). pow2Stride rounds the row length up to a power of two. A returned
    // clip owns the source; null (with a log line) leaves the source with the caller.
    TheoraVideoClip* createVideoClip(TheoraDataSource* source, int outputMode, int precached = 16,
                                     bool pow2Stride = false);
    // Waits until no worker decodes the clip, then deletes it with its source. Its frame memory is
    // kept for the next clip of the same size, mode and queue length (the last four such pools, each
    // for at most 3 s of update time; a clip of another layout frees them).
    void destroyVideoClip(TheoraVideoClip* clip);
    // Advances the timer of every playing clip by dt x its speed.
    void update(float dt);

    // Where log lines go (null: standard error).
    static void setLogFunction(TheoraLogFunction fn);

private:
    void workerLoop(int index);
    TheoraVideoClip* pickLocked();
    static bool decodeStep(TheoraVideoClip::Impl& clip, TheoraVideoFrame* slot, bool loop, bool atEnd,
                           bool& noFrames);

    std::unique_ptr<video_kit::Core> m_pCore;
};
