// The engine's video clips over the video-clip kit: one process-wide video manager shared by its
// users, the registry of the clips the engine opened, clips opened from a file read whole into
// memory, and frame access, play, pause, stop and restart by clip. Main thread only.
//
// Users (the renderer for its whole life, every video object and video movie layer while it
// lives) call AcquireVideoManager once and ReleaseVideoManager once. The manager runs one decoding
// thread per user, at most 4; the renderer advances it once a frame:
//     if (TheoraVideoManager* manager = GetVideoManager()) manager->update(dt);
//
// A clip handle is the kit's clip; it is valid while IsVideoClipRegistered answers true. Every
// clip call below checks that first and answers false, without touching the kit, for an unknown or
// closed clip. Calls on the kit's clip that this file does not wrap (seek, is paused, automatic
// restart, playback speed, is done) are made directly on a registered clip. A user closes its
// clip itself:
//     if (IsVideoClipRegistered(clip) && GetVideoManager()) {
//         const int32_t index = FindVideoClip(clip);
//         GetVideoManager()->destroyVideoClip(clip); // the clip deletes its data source
//         RemoveVideoClipAt(index);
//     }
// The last ReleaseVideoManager destroys the manager with every clip still open and empties the
// registry, so a clip is never closed after its manager is gone.
#pragma once

#include "platform/video/theora_video_manager.h"

#include <cstdint>

namespace DI20 {

// What OpenVideoClip fills: all zero and the clip null when opening fails.
struct CGVideoClipInfo {
    TheoraVideoClip* pClip = nullptr; // the handle for every later call
    int32_t nWidth = 0;               // picture size in pixels
    int32_t nHeight = 0;
    int32_t nFrameCount = 0;
    int32_t nFrameRate = 0; // frames per second, the kit's rate truncated (29.97 gives 29)
    float fDuration = 0.0f; // seconds
};

// What GetVideoClipFrame fills: height rows of nStride pixels, 3 bytes (blue, green, red) or 4
// bytes (blue, green, red, 255) each. The pixels belong to the kit and stay valid until
// PopVideoClipFrame.
struct CGVideoFrameInfo {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nStride = 0; // pixels per buffer row
    uint8_t* pPixels = nullptr;
};

// Adds a user. The first user creates the manager (its log lines go to the engine log); the
// manager then runs min(users, 4) decoding threads. When the manager cannot be made the user still
// counts, and every clip call fails until a later acquire makes one.
void AcquireVideoManager();
// Drops a user. The last one (or a release without any user) destroys the manager with every clip
// still open and frees the registry; otherwise the manager keeps min(users, 4) threads.
void ReleaseVideoManager();
// The shared manager, null while there is no user.
TheoraVideoManager* GetVideoManager();
// Makes the renderer a user of this manager: installs AcquireVideoManager, ReleaseVideoManager and
// an update of GetVideoManager() as the renderer's video hook (video_hook.h). Called at start-up,
// before the renderer is made.
void InstallRendererVideoHook();

// Clears info, reads the named file whole into memory (through the search folders, then under its
// shipped name), creates a clip over it with 4-byte pixels when fourBytePixels is set (3-byte
// otherwise) and a queue of 16 frames, fills info and registers the clip. A new clip plays. False,
// with info cleared, without a manager or a name, when the file is missing or cannot be read, or
// when the kit refuses the stream (a log line tells why).
bool OpenVideoClip(const char16_t* fileName, bool fourBytePixels, CGVideoClipInfo& info);

// The registry of open clips.
bool IsVideoClipRegistered(const TheoraVideoClip* clip);
// The clip's index in the registry, -1 when absent.
int32_t FindVideoClip(const TheoraVideoClip* clip);
// Removes entry index (the later entries move down); false for an index outside the registry.
bool RemoveVideoClipAt(int32_t index);

// The clip's next due frame (the kit drops queued frames more than 0.1 s behind the clip's timer):
// fills frame and answers true, or answers false (frame untouched) when no frame is due. The same
// frame comes again until PopVideoClipFrame.
bool GetVideoClipFrame(TheoraVideoClip* clip, CGVideoFrameInfo& frame);
// Hands the current frame back to the kit; call it once the pixels are copied.
bool PopVideoClipFrame(TheoraVideoClip* clip);
// Starts or resumes the clip's timer.
bool PlayVideoClip(TheoraVideoClip* clip);
// Freezes the clip's timer (the queue still fills).
bool PauseVideoClip(TheoraVideoClip* clip);
// Pauses and goes back to the start: queue flushed, decoder and timer at 0. PlayVideoClip then
// shows frame 0 first.
bool StopVideoClip(TheoraVideoClip* clip);
// Stops as above, then rewinds the stream once no decoding thread works on the clip (end of
// stream cleared). The clip stays paused at the start until PlayVideoClip.
bool RestartVideoClip(TheoraVideoClip* clip);

} // namespace DI20
