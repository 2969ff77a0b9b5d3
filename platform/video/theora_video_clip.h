// A video clip: one Theora stream decoded ahead by the manager's worker threads into a queue of
// frames, shown by a timer that the manager's update advances. All calls come from the thread that
// owns the manager.
#pragma once

#include <memory>

class TheoraVideoFrame;

class TheoraVideoClip {
public:
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    // The picture region's size in pixels.
    int getWidth() const;
    int getHeight() const;
    // Pixels per buffer row.
    int getStride() const;
    // Frames of the stream (duplicated frames included), from the last page's granule position.
    int getNumFrames() const;
    float getFPS() const;
    // Seconds: frames / fps.
    float getDuration() const;

    // Drops queued frames more than 0.1 s behind the timer, then answers the first queued frame
    // whose time has come, or null. The answer stays the same until popFrame.
    TheoraVideoFrame* getNextFrame();
    // Hands back the frame getNextFrame answered; its buffer is decoded into again later.
    void popFrame();

    // Starts or resumes the timer. A new clip plays.
    void play();
    // Freezes the timer; the workers keep filling the queue.
    void pause();
    bool isPaused() const;
    // Pause and seek to 0.
    void stop();
    // Back to the start: decoder and timer at 0, queue emptied, done cleared; play or pause kept.
    void restart();
    // Jumps to a time (clamped to 0..duration): the timer takes it at once, the queue is emptied and
    // decoding goes on from the first frame at or after it.
    void seek(float seconds);
    // Looping: at the end the stream starts again and the timer runs on.
    void setAutoRestart(bool on);
    // Timer speed factor (1 = real time).
    void setPlaybackSpeed(float speed);
    // The end of the stream was decoded (not looping) and no frame is left in the queue.
    bool isDone() const;

private:
    friend class TheoraVideoManager;
    struct Impl;

    explicit TheoraVideoClip(std::unique_ptr<Impl> impl);
    ~TheoraVideoClip();

    void rewindTo(double seconds);

    std::unique_ptr<Impl> m_pImpl;
};
