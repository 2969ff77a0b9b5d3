// Threads and processor affinity. Linux threads inherit their creator's affinity, so once the main
// thread is pinned to one processor every thread it starts would be pinned too. The layer records
// the process's mask before any pin; every thread the platform layers start sets its own mask back
// to it before doing anything else.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace plat {

// Records the process's affinity mask once (later calls keep the first record).
void RecordProcessAffinity();

// The recorded process mask (recording it now if nothing was recorded), one bit per processor
// for processors 0..63; 0 when it cannot be read.
uint64_t GetProcessAffinityMask();

// The processor a pin chooses from a mask: its lowest set bit (the mask AND its two's complement),
// as a processor number (0b1100 gives 2); -1 for an empty mask.
int LowestCpuInMask(uint64_t mask);

// Pins the calling thread to the lowest processor of the process mask. Answers that processor's
// number, or -1 on failure.
int PinThreadToLowestCpu();

// Sets the calling thread's affinity back to the recorded process mask.
bool RestoreThreadAffinity();

// The calling thread's current mask (processors 0..63), 0 when it cannot be read.
uint64_t GetThreadAffinityMask();

// Starts a thread that restores its affinity first, then runs fn.
std::thread StartThread(std::function<void()> fn);

// True on the process's main thread (the thread whose id is the process id).
bool IsMainThread();

} // namespace plat
