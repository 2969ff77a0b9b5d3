/*
 * Defines the material base's constructor, destructor and SetRenderer, which rebinds through the
 * reference-holding pointer.
 */
#include "engine/render/material.h"

#include "engine/render/renderer.h"

namespace DI20 {

CGERMaterial::CGERMaterial() = default;

CGERMaterial::~CGERMaterial() = default;

void CGERMaterial::SetRenderer(CGERenderer* pRenderer) {
    m_pRenderer.Reset(pRenderer);
}

} // namespace DI20
