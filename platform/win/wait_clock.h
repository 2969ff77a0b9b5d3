// The millisecond clock and the wait of the Win32 multimedia and kernel calls: timeGetTime reads
// the tick-count clock (timing.h) and Sleep blocks the calling thread.
//
// Tests switch to a manual clock: timeGetTime then answers its value, and Sleep advances it by the
// time asked for and returns at once, so waits in the engine cost no time and can be counted.
#pragma once

#include "platform/win/window.h"

// Milliseconds, wrapping at 2^32.
DWORD timeGetTime();

// Waits `milliseconds` (0: gives up the rest of the time slice).
void Sleep(DWORD milliseconds);

namespace plat {

// On: the manual clock starts at `startMs`; off: the real clock again (the count of sleeps stays).
void SetManualClock(bool on, DWORD startMs);
bool IsManualClock();
// Moves the manual clock on (nothing while it is off).
void AdvanceManualClock(DWORD milliseconds);
// Sleeps taken on the manual clock since it was last switched on.
uint32_t GetManualSleepCount();

} // namespace plat
