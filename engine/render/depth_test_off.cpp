/*
 * Turns the depth test off for a scope: the constructor saves the current ZENABLE value and then
 * clears it, and the destructor writes the saved value back only if that read succeeded.
 */
#include "engine/render/depth_test_off.h"

#include "engine/render/renderer.h"

namespace DI20 {

CGDepthTestOff::CGDepthTestOff(CGERenderer* renderer) : m_pRenderer(renderer) {
    IDirect3DDevice9* device = renderer ? renderer->PeekDevice() : nullptr;
    if (!device) return;
    DWORD old = TRUE;
    m_blHaveOld = SUCCEEDED(device->GetRenderState(D3DRS_ZENABLE, &old));
    m_dwOld = old;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

CGDepthTestOff::~CGDepthTestOff() {
    IDirect3DDevice9* device = m_pRenderer ? m_pRenderer->PeekDevice() : nullptr;
    if (device && m_blHaveOld) device->SetRenderState(D3DRS_ZENABLE, m_dwOld);
}

} // namespace DI20
