// The logic VM's log lines: the scenario log and the drag log of the debug switch.
#pragma once

#include "engine/core/engine_log.h"

namespace DI20 {

inline constexpr const char16_t* kScenarioLog = u"Scenario.log";
inline constexpr const char16_t* kDragLogicLog = u"DragLogic.log";

// Writes a line to the scenario log when on.
template <class... Args>
void VmLog(bool on, const char16_t* format, const Args&... args) {
    if (on) WriteLog(LogFileName(kScenarioLog), format, args...);
}

} // namespace DI20
