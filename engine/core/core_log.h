// The core's one route for failure lines. Loaders and helpers of the core report a failure as the
// method that failed and the step that went wrong; the engine log takes these lines over once it
// exists (SetCoreLogSink). Without a sink the line goes to the standard error stream.
#pragma once

namespace DI20 {

// Receives one failure: the method ("CGLevel::Load") and the step ("count larger than the bytes left").
using CoreLogSink = void (*)(const char16_t* method, const char16_t* step);

// Writes one failure line through the current sink. Null texts are written as "?".
void CoreLogFailure(const char16_t* method, const char16_t* step);

// Routes later failure lines to sink (null: back to the standard error stream). Answers the sink
// that was set before.
CoreLogSink SetCoreLogSink(CoreLogSink sink);

} // namespace DI20
