// The frame timer record and the main thread's processor pin, set up by the program's entry.
#pragma once

#include <cstdint>

namespace DI20 {

// The process-wide frame timer: the game's loop turns counter differences into seconds by dividing
// by the frequency, takes a step only once the minimum interval has passed, and keeps the counter
// of the last step taken in the record.
struct CGFrameTimer {
    double m_dFrequency;        // counts per second of plat::GetPerformanceCounter
    int64_t m_nLastStepCounter; // the counter when the last step was taken
    double m_dMinInterval;      // seconds
};

// Sets the record up: frequency 1e9, minimum interval 0.01 in single precision
// (0.009999999776482582), last-step counter = now. Answers the record. Called once at start-up
// (there is no static initialiser).
CGFrameTimer& InitFrameTimer();
// The record (all zero before InitFrameTimer).
CGFrameTimer& GetFrameTimer();

// The start-up's processor step. The frame clock is the monotonic clock, the same on every
// processor, so nothing needs pinning: the step records the process's affinity mask (which threads
// the platform layers start keep) and leaves the calling thread's mask and the scheduler alone, so
// that several games, or a game and other work, spread over the processors. False when the mask
// cannot be read.
bool PinThreadToFirstCpu();

} // namespace DI20
