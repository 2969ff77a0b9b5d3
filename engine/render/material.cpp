#include "engine/render/material.h"

#include "engine/render/renderer.h"

namespace DI20 {

CGERMaterial::CGERMaterial() = default;

CGERMaterial::~CGERMaterial() {
    ReleaseRef(m_pRenderer);
}

void CGERMaterial::SetRenderer(CGERenderer* pRenderer) {
    AssignRef(m_pRenderer, pRenderer);
}

} // namespace DI20
