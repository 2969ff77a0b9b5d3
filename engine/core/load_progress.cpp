/*
 * Passes the file's progress and the caller's data to an optional callback.
 */
#include "engine/core/load_progress.h"

#include "engine/core/cg_file.h"

namespace DI20 {

int32_t ReportLoadProgress(CGFile& file, LoadProgressCallback callback, void* data) {
    if (!callback) return 0;
    return callback(file.GetProgress(), data);
}

} // namespace DI20
