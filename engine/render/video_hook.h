// How the renderer reaches the process-wide video manager, which lives above it (engine/media):
// the media library installs three calls at start-up; until then they do nothing.
//
// The renderer is one user of the manager for its whole life: it acquires in its constructor,
// releases in its destructor (through the calls it acquired with, even when the hook changed in
// between) and advances every clip by the time step in CGERenderer::Update.
#pragma once

namespace DI20 {

struct SGERVideoHook {
    void (*pfnAcquire)();            // adds a user of the video manager
    void (*pfnRelease)();            // drops one
    void (*pfnUpdate)(float fDelta); // advances every clip when the manager exists
};

// Installs the calls (copied); null, or a null member, restores doing nothing.
void SetRendererVideoHook(const SGERVideoHook* pHook);
// The calls now installed; never null members.
SGERVideoHook GetRendererVideoHook();

} // namespace DI20
