/*
 * Runs the clip's main-thread side. The getters read fields fixed at creation, while getNextFrame
 * and popFrame move frames through the queue under the clip's mutex. A frame goes from Ready to
 * HandedOut when the timer reaches it, and back to Free when popped, dropped as late or flushed.
 * Every path that frees a slot calls Wake after unlocking, so a worker can decode into it. stop,
 * restart and seek all go through rewindTo, which takes the manager's mutex before the clip's and
 * waits until no worker holds the clip before it resets the decoder-side fields.
 */
#include "platform/video/theora_video_clip.h"

#include "platform/video/video_kit_internal.h"

#include <cmath>

namespace {

// Queued frames further behind the timer than this are dropped rather than shown late.
constexpr double kDropLag = 0.1;

} // namespace

TheoraVideoClip::TheoraVideoClip(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}

TheoraVideoClip::~TheoraVideoClip() = default;

int TheoraVideoClip::getWidth() const {
    return m_pImpl->width;
}

int TheoraVideoClip::getHeight() const {
    return m_pImpl->height;
}

int TheoraVideoClip::getStride() const {
    return m_pImpl->stride;
}

int TheoraVideoClip::getNumFrames() const {
    return m_pImpl->numFrames;
}

float TheoraVideoClip::getFPS() const {
    return static_cast<float>(m_pImpl->fps);
}

float TheoraVideoClip::getDuration() const {
    return static_cast<float>(m_pImpl->duration);
}

TheoraVideoFrame* TheoraVideoClip::getNextFrame() {
    Impl& c = *m_pImpl;
    std::unique_lock lock(c.mutex);
    bool freed = false;
    TheoraVideoFrame* answer = nullptr;
    while (!c.queue.empty()) {
        TheoraVideoFrame* head = c.queue.front();
        if (head->m_eState == TheoraVideoFrame::State::HandedOut) { // the same frame until popFrame
            answer = head;
            break;
        }
        // Example: with the timer at 2.0, a frame stamped 1.85 is below 1.9 and is freed, but one
        // stamped 1.95 is answered. Dropping continues down the queue, so several late frames can
        // go in one call.
        if (head->m_fTime < c.timer - kDropLag) {
            head->m_eState = TheoraVideoFrame::State::Free;
            c.queue.pop_front();
            freed = true;
            continue;
        }
        // A head frame whose time is still ahead stays Ready in the queue, and the call answers
        // null.
        if (head->m_fTime <= c.timer) {
            head->m_eState = TheoraVideoFrame::State::HandedOut;
            answer = head;
        }
        break;
    }
    lock.unlock();
    // Wake comes after the unlock, so a woken worker does not find this clip's mutex still taken.
    if (freed) video_kit::Wake(*c.core);
    return answer;
}

void TheoraVideoClip::popFrame() {
    Impl& c = *m_pImpl;
    std::unique_lock lock(c.mutex);
    bool freed = false;
    // Frames handed out before a flush are no longer in the queue; they are found through the
    // slots by the detached flag, which keeps the caller's buffer valid until this call.
    for (TheoraVideoFrame& slot : c.slots) {
        if (slot.m_eState == TheoraVideoFrame::State::HandedOut && slot.m_bDetached) {
            slot.m_eState = TheoraVideoFrame::State::Free;
            slot.m_bDetached = false;
            freed = true;
        }
    }
    // Only a head that getNextFrame marked HandedOut is popped, so calling popFrame after a null
    // answer leaves the queue as it was.
    if (!c.queue.empty() && c.queue.front()->m_eState == TheoraVideoFrame::State::HandedOut) {
        c.queue.front()->m_eState = TheoraVideoFrame::State::Free;
        c.queue.pop_front();
        freed = true;
    }
    lock.unlock();
    if (freed) video_kit::Wake(*c.core);
}

void TheoraVideoClip::play() {
    std::lock_guard lock(m_pImpl->mutex);
    m_pImpl->paused = false;
}

void TheoraVideoClip::pause() {
    std::lock_guard lock(m_pImpl->mutex);
    m_pImpl->paused = true;
}

bool TheoraVideoClip::isPaused() const {
    std::lock_guard lock(m_pImpl->mutex);
    return m_pImpl->paused;
}

void TheoraVideoClip::stop() {
    pause();
    seek(0.0f);
}

void TheoraVideoClip::restart() {
    rewindTo(0.0);
}

void TheoraVideoClip::seek(float seconds) {
    double t = seconds;
    // The negated test sends NaN and negative times to 0.
    if (!(t > 0.0)) t = 0.0; // NaN too
    if (t > m_pImpl->duration) t = m_pImpl->duration;
    rewindTo(t);
}

// Waits until no worker holds the clip, empties the queue, sets the timer and asks the next worker
// to decode from the frame at t.
void TheoraVideoClip::rewindTo(double t) {
    Impl& c = *m_pImpl;
    // Example: t 2.5 at 24 fps gives frame 60, and t equal to the duration gives numFrames, which
    // is clamped to numFrames - 1. With numFrames 0, the clamps give -1 and then 0.
    int64_t frame = static_cast<int64_t>(std::floor(t * c.fps));
    if (frame > static_cast<int64_t>(c.numFrames) - 1) frame = static_cast<int64_t>(c.numFrames) - 1;
    if (frame < 0) frame = 0;

    std::unique_lock coreLock(c.core->mutex);
    // The wait releases the manager's mutex so a holding worker can finish; once it returns, no
    // decodeStep is reading the seek fields set below.
    c.core->released.wait(coreLock, [&c] { return !c.held; });
    {
        std::lock_guard lock(c.mutex);
        for (TheoraVideoFrame* slot : c.queue) {
            if (slot->m_eState == TheoraVideoFrame::State::HandedOut) {
                slot->m_bDetached = true; // its buffer stays the caller's until popFrame
            } else {
                slot->m_eState = TheoraVideoFrame::State::Free;
            }
        }
        c.queue.clear();
        c.timer = t;
    }
    // The next decodeStep repositions the decoder and discards frames before seekFrame. Resetting
    // iteration restarts frame times from this pass, and clearing endReached lets pickLocked
    // choose the clip again.
    c.seekPending = true;
    c.seekFrame = frame;
    c.iteration = 0;
    c.endReached = false;
    video_kit::Wake(*c.core);
}

void TheoraVideoClip::setAutoRestart(bool on) {
    std::lock_guard coreLock(m_pImpl->core->mutex);
    m_pImpl->autoRestart = on;
    // Turning looping on can make a clip at its end selectable again, so workers are woken.
    video_kit::Wake(*m_pImpl->core);
}

void TheoraVideoClip::setPlaybackSpeed(float speed) {
    std::lock_guard lock(m_pImpl->mutex);
    m_pImpl->speed = speed;
}

bool TheoraVideoClip::isDone() const {
    // The manager's mutex comes first, in the kit's lock order, because finishedLocked reads flags
    // it guards.
    std::lock_guard coreLock(m_pImpl->core->mutex);
    std::lock_guard lock(m_pImpl->mutex);
    return m_pImpl->finishedLocked() && m_pImpl->queue.empty();
}
