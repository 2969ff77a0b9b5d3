/*
 * Fills the one process-wide frame timer record from the platform counter; PinThreadToFirstCpu
 * only reports whether the process affinity mask reads non-zero.
 */
#include "engine/core/frame_timer.h"

#include "platform/win/threads.h"
#include "platform/win/timing.h"

namespace DI20 {

namespace {

CGFrameTimer g_frameTimer{};

} // namespace

CGFrameTimer& InitFrameTimer() {
    g_frameTimer.m_dFrequency = static_cast<double>(plat::GetPerformanceFrequency());
    // This value is widened from a float, so the stored value carries float rounding.
    g_frameTimer.m_dMinInterval = static_cast<double>(0.01f);
    g_frameTimer.m_nLastStepCounter = plat::GetPerformanceCounter();
    return g_frameTimer;
}

CGFrameTimer& GetFrameTimer() {
    return g_frameTimer;
}

bool PinThreadToFirstCpu() {
    return plat::GetProcessAffinityMask() != 0;
}

} // namespace DI20
