/*
 * Keeps one global set of video calls, starting as no-ops; setting a hook swaps in each call it
 * supplies and a no-op for each member it leaves null.
 */
#include "engine/render/video_hook.h"

namespace DI20 {
namespace {

void NoAcquire() {}
void NoRelease() {}
void NoUpdate(float) {}

SGERVideoHook g_videoHook = {NoAcquire, NoRelease, NoUpdate};

} // namespace

void SetRendererVideoHook(const SGERVideoHook* pHook) {
    g_videoHook.pfnAcquire = pHook != nullptr && pHook->pfnAcquire != nullptr ? pHook->pfnAcquire : NoAcquire;
    g_videoHook.pfnRelease = pHook != nullptr && pHook->pfnRelease != nullptr ? pHook->pfnRelease : NoRelease;
    g_videoHook.pfnUpdate = pHook != nullptr && pHook->pfnUpdate != nullptr ? pHook->pfnUpdate : NoUpdate;
}

SGERVideoHook GetRendererVideoHook() {
    return g_videoHook;
}

} // namespace DI20
