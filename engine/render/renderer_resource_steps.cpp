// The renderer's steps that belong to the texture manager, the effect cache, the bitmap fonts and
// the mouse cursors. The device cycle calls them at their places; each does nothing until the
// part it belongs to is built, and is then filled in here.
#include "engine/render/renderer.h"

namespace DI20 {

// ---- Texture manager ---------------------------------------------------------------------------

// Raises the texture memory budget and unloads the least recently used textures beyond it.
void CGERenderer::TrimTextureMemory() {}

// Frees the textures held only by the texture manager and the effects held only by the cache.
void CGERenderer::FreeUnusedResources() {}

void CGERenderer::TextureManagerOnReleaseResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::TextureManagerCleanUp() {}

// ---- Effect cache ------------------------------------------------------------------------------

void CGERenderer::EffectCacheOnCreateResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::EffectCacheOnReleaseResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::EffectCacheCleanUp() {}

// ---- System font (frames-per-second text) ------------------------------------------------------

void CGERenderer::SystemFontOnCreateResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::SystemFontOnReleaseResources(int32_t nResType) {
    (void)nResType;
}

// x = client width - 3 x (advance of '0') - 2, y = client height - line height - 2.
void CGERenderer::PlaceFpsText() {}

// The text at its place, depth 0, colour 0xFFFFFFFF, no flags.
void CGERenderer::DrawFpsText() {}

// ---- Cursors -----------------------------------------------------------------------------------

void CGERenderer::CursorsOnCreateResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::CursorsOnReleaseResources(int32_t nResType) {
    (void)nResType;
}

void CGERenderer::CursorTableCleanUp() {}

// With a current sprite-animation cursor, custom cursors on and the cursor not hidden for the
// moment: the animation drawn at the mouse position in its own scene.
void CGERenderer::PresentCursor() {}

// With a current sprite-animation cursor and custom cursors on: the animation advances.
void CGERenderer::UpdateCursorAnimation(float fTimeStep) {
    (void)fTimeStep;
}

} // namespace DI20
