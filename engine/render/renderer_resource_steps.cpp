// The renderer's steps that belong to the texture manager, the effect cache, the bitmap fonts and
// the mouse cursors: trimming and freeing textures and effects, and handing the device cycle's
// create, release and clean-up calls on to each of them. Each step skips a part that has not
// been made.
#include "engine/render/renderer.h"

#include "engine/render/effect_cache.h"
#include "engine/render/img_font_r.h"
#include "engine/render/texture_manager.h"

namespace DI20 {

// ---- Texture manager ---------------------------------------------------------------------------

// Raises the texture memory budget and unloads the least recently used textures beyond it.
void CGERenderer::TrimTextureMemory() {
    if (m_pTextureManager == nullptr) return;
    m_pTextureManager->SetBudget(kTextureBudgetTrimmed);
    m_pTextureManager->TrimToBudget();
}

// Frees the textures held only by the texture manager and the effects held only by the cache.
void CGERenderer::FreeUnusedResources() {
    if (m_pTextureManager != nullptr) m_pTextureManager->FreeUnusedManagedResources();
    if (m_pFxManager != nullptr) m_pFxManager->FreeUnused();
}

void CGERenderer::TextureManagerOnReleaseResources(int32_t nResType) {
    if (m_pTextureManager != nullptr) m_pTextureManager->ReleaseResources(nResType);
}

void CGERenderer::TextureManagerCleanUp() {
    if (m_pTextureManager != nullptr) m_pTextureManager->CleanUp();
}

// ---- Effect cache ------------------------------------------------------------------------------

void CGERenderer::EffectCacheOnCreateResources(int32_t nResType) {
    if (m_pFxManager != nullptr) m_pFxManager->OnCreateResources(nResType);
}

void CGERenderer::EffectCacheOnReleaseResources(int32_t nResType) {
    if (m_pFxManager != nullptr) m_pFxManager->OnReleaseResources(nResType);
}

void CGERenderer::EffectCacheCleanUp() {
    delete m_pFxManager;
    m_pFxManager = nullptr;
}

// ---- System font (frames-per-second text) ------------------------------------------------------

void CGERenderer::SystemFontOnCreateResources(int32_t nResType) {
    if (m_pSystemFont != nullptr) m_pSystemFont->OnCreateResources(nResType, this);
}

void CGERenderer::SystemFontOnReleaseResources(int32_t nResType) {
    if (m_pSystemFont != nullptr) m_pSystemFont->OnReleaseResources(nResType);
}

// x = client width - 3 x (advance of '0') - 2, y = client height - line height - 2.
void CGERenderer::PlaceFpsText() {
    if (m_pSystemFont == nullptr) return;
    m_fFpsX = static_cast<float>(m_sClientSize.cx - 3 * m_pSystemFont->GetCharAdvance(u'0') - 2);
    m_fFpsY = static_cast<float>(m_sClientSize.cy - m_pSystemFont->GetLineHeight() - 2);
}

// The text at its place, depth 0, colour 0xFFFFFFFF, no flags.
void CGERenderer::DrawFpsText() {
    if (m_pSystemFont == nullptr) return;
    m_pSystemFont->DrawText(this, m_szFpsText, 0, m_fFpsX, m_fFpsY, 0.0f, 0xFFFFFFFFu, 0);
}

// The cursor steps (device events, the table's clean-up, the sprite cursor in Present and Update)
// live with the cursors in mouse_cursor.cpp.

} // namespace DI20
