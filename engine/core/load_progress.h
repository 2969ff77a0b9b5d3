// Progress of long loads and saves: loaders and savers take an optional callback that gets the
// fraction done (0 to 1) and the caller's data; a callback answer of -1 aborts the load or save,
// which then answers false.
#pragma once

#include <cstdint>

namespace DI20 {

class CGFile;

using LoadProgressCallback = int32_t (*)(float progress, void* data);

// Hands the callback the file's progress (CGFile::GetProgress) and data and answers the callback's
// result; 0 without a callback.
int32_t ReportLoadProgress(CGFile& file, LoadProgressCallback callback, void* data);

} // namespace DI20
