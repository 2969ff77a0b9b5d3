/*
 * Keeps one video manager counted by its users, and the registry of clips the engine opened. Every
 * clip call checks the registry first, so a closed or never-opened handle is refused before the
 * kit sees it. OpenVideoClip reads a file whole into a memory source, hands that source to the
 * manager and registers the clip. The last release deletes the manager and frees the registry
 * together.
 */
#include "engine/media/video_clips.h"

#include "engine/core/cg_math.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/media/sfv_memory_data_source.h"
#include "engine/media/video_clip_registry.h"
#include "engine/render/video_hook.h"
#include "platform/files/win_constants.h"

#include <algorithm>

namespace DI20 {
namespace {

// Decoding threads follow the user count clamped to 1..4: three users run 3 threads, six users run
// 4.
constexpr int32_t kMaxDecodingThreads = 4;
constexpr int kFrameQueueLength = 16;

// Made on first use by State(). nUsers is acquires minus releases and is never left below 0.
struct SVideoState {
    int32_t nUsers = 0;
    TheoraVideoManager* pManager = nullptr; // owned
    CGVideoClipRegistry registry;
};

SVideoState& State() {
    static SVideoState s_state;
    return s_state;
}

// The kit reports on the thread that called it, which is the main thread.
void WriteVideoKitLine(const char* text) {
    WriteLog(u"%s", text);
}

// The registered clip, or null.
TheoraVideoClip* Registered(TheoraVideoClip* clip) {
    return State().registry.IsRegistered(clip) ? clip : nullptr;
}

// Calls the clip's step when the clip is registered; false otherwise.
bool CallRegistered(TheoraVideoClip* clip, void (TheoraVideoClip::*step)()) {
    TheoraVideoClip* known = Registered(clip);
    if (!known) return false;
    (known->*step)();
    return true;
}

} // namespace

void InstallRendererVideoHook() {
    // The update lambda fetches the manager on each call, so it does nothing while no manager
    // exists.
    const SGERVideoHook hook = {AcquireVideoManager, ReleaseVideoManager, [](float dt) {
                                    if (TheoraVideoManager* manager = GetVideoManager()) manager->update(dt);
                                }};
    SetRendererVideoHook(&hook);
}

void AcquireVideoManager() {
    SVideoState& s = State();
    ++s.nUsers;
    const int32_t threads = std::clamp(s.nUsers, int32_t{1}, kMaxDecodingThreads);
    if (!s.pManager) {
        // Set before the manager is constructed, so the kit's lines from then on go to the engine
        // log.
        TheoraVideoManager::setLogFunction(WriteVideoKitLine);
        try {
            s.pManager = new TheoraVideoManager(threads);
        } catch (...) {
            WriteLog(u"AcquireVideoManager: cannot create the video manager");
            s.pManager = nullptr;
            // Returning here skips the thread update, since there is no manager to adjust.
            return;
        }
    }
    s.pManager->setNumWorkerThreads(threads);
}

void ReleaseVideoManager() {
    SVideoState& s = State();
    --s.nUsers;
    // Less than or equal also covers a release without any acquire; resetting to 0 makes the next
    // acquire count from 1.
    if (s.nUsers <= 0) {
        s.nUsers = 0;
        delete s.pManager; // joins the threads, destroys the clips still open
        s.pManager = nullptr;
        // The listed clips died with the manager, and their stale addresses would otherwise still
        // pass the registered check.
        s.registry.Free();
        return;
    }
    // The manager is null here only when its creation failed, and then there are no threads to
    // set.
    if (s.pManager) s.pManager->setNumWorkerThreads(std::min(s.nUsers, kMaxDecodingThreads));
}

TheoraVideoManager* GetVideoManager() {
    return State().pManager;
}

bool OpenVideoClip(const char16_t* fileName, bool fourBytePixels, CGVideoClipInfo& info) {
    info = CGVideoClipInfo{};
    SVideoState& s = State();
    if (!s.pManager || !fileName || !fileName[0]) return false;

    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) {
        WriteLog(u"OpenVideoClip: cannot open \"%s\"", fileName);
        return false;
    }
    // Until createVideoClip accepts the source, this function owns it and must delete it on every
    // failure.
    auto* source = new CSFVMemoryDataSource();
    const bool read = source->LoadFromFile(file);
    file.Close();
    if (!read) {
        WriteLog(u"OpenVideoClip: cannot read \"%s\"", fileName);
        delete source;
        return false;
    }
    source->SetName(fileName);

    TheoraVideoClip* clip = s.pManager->createVideoClip(
        source, fourBytePixels ? kTheoraOutputBGRX : kTheoraOutputBGR, kFrameQueueLength, false);
    if (!clip) {
        WriteLog(u"OpenVideoClip: no video clip from \"%s\"", fileName);
        delete source; // a refused source stays with us
        return false;
    }
    // From here on the clip owns the source.
    if (s.registry.Insert(clip) < 0) {
        WriteLog(u"OpenVideoClip: cannot register the clip of \"%s\"", fileName);
        s.pManager->destroyVideoClip(clip);
        return false;
    }
    info.pClip = clip;
    info.nWidth = clip->getWidth();
    info.nHeight = clip->getHeight();
    info.nFrameCount = clip->getNumFrames();
    info.nFrameRate = TruncToInt32(clip->getFPS());
    info.fDuration = clip->getDuration();
    return true;
}

bool IsVideoClipRegistered(const TheoraVideoClip* clip) {
    return State().registry.IsRegistered(clip);
}

int32_t FindVideoClip(const TheoraVideoClip* clip) {
    return State().registry.Find(clip);
}

bool RemoveVideoClipAt(int32_t index) {
    return State().registry.RemoveAt(index);
}

bool GetVideoClipFrame(TheoraVideoClip* clip, CGVideoFrameInfo& frame) {
    TheoraVideoClip* known = Registered(clip);
    if (!known) return false;
    // A null next frame means nothing is due, and frame is left as the caller passed it.
    TheoraVideoFrame* next = known->getNextFrame();
    if (!next) return false;
    frame.nWidth = known->getWidth();
    frame.nHeight = known->getHeight();
    frame.nStride = known->getStride();
    frame.pPixels = next->getBuffer();
    return true;
}

bool PopVideoClipFrame(TheoraVideoClip* clip) {
    return CallRegistered(clip, &TheoraVideoClip::popFrame);
}

bool PlayVideoClip(TheoraVideoClip* clip) {
    return CallRegistered(clip, &TheoraVideoClip::play);
}

bool PauseVideoClip(TheoraVideoClip* clip) {
    return CallRegistered(clip, &TheoraVideoClip::pause);
}

bool StopVideoClip(TheoraVideoClip* clip) {
    return CallRegistered(clip, &TheoraVideoClip::stop);
}

bool RestartVideoClip(TheoraVideoClip* clip) {
    // The restart runs only when the stop found the clip registered.
    return CallRegistered(clip, &TheoraVideoClip::stop) && CallRegistered(clip, &TheoraVideoClip::restart);
}

} // namespace DI20
