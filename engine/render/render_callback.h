// The record through which the game chooses the display (DI20::CGERDisplaySettings), the game
// host's callbacks to the renderer (DI20::IGERenderCallback) and the two kinds of device resource
// that every create and release of device objects names.
#pragma once

#include "platform/gfx/d3d9_types.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;

// Resource kinds, passed as an int32 to every create and release of device objects.
// Managed: objects that survive a device reset (managed and system-memory textures, the font
// texture). Pure: objects that must be released before a reset (the dynamic vertex buffer,
// effects, default-pool textures).
constexpr int32_t nEDXRT_Managed = 16;
constexpr int32_t nEDXRT_Pure = 17;

// The display settings. The renderer writes its defaults, hands the record to
// IGERenderCallback::FillDisplaySettings once in Initialize and afterwards only reads it (fields
// 12 and 13 are the output of the client-size rule; fields 19 and 20 follow the mode switches and
// the wide-screen correction). Zeroed at construction and by CGERenderer::CleanUp.
struct CGERDisplaySettings {
    uint32_t m_dwWindowedStyle = 0;               //  1 window style in windowed mode
    uint32_t m_dwFullScreenStyle = 0;             //  2 window style in full-screen mode
    int32_t m_nWindowedClientWidth = 0;           //  3 client size in windowed mode when fit is off
    int32_t m_nWindowedClientHeight = 0;          //  4
    int32_t m_nFullScreenWidth = 0;               //  5 wanted display mode; 0 means the desktop mode
    int32_t m_nFullScreenHeight = 0;              //  6
    bool m_blFitClientToScreen = false;           //  7 compute the client size from the screen
    int32_t m_nMinClientWidth = 0;                //  8 lower bound of the computed client width
    int32_t m_nMinClientHeight = 0;               //  9 carried, not read
    int32_t m_nMaxClientWidth = 0;                // 10 windowed width and the width a narrow screen gets
    int32_t m_nMaxClientHeight = 0;               // 11 the computed client height
    int32_t m_nClientWidth = 0;                   // 12 computed client width
    int32_t m_nClientHeight = 0;                  // 13 computed client height
    D3DFORMAT m_fmtBackBuffer = D3DFMT_UNKNOWN;   // 14 searched in full screen; 0: the desktop's
    D3DFORMAT m_fmtDepthStencil = D3DFMT_UNKNOWN; // 15 wanted depth format
    D3DFORMAT m_fmtTexture = D3DFMT_UNKNOWN;      // 16 the renderer's default texture format
    D3DPOOL m_poolTexture = D3DPOOL_DEFAULT;      // 17 the renderer's default texture pool
    int32_t m_nBufferCount = 0;                   // 18 the device gets this minus one back buffers
    bool m_blWindowed = false;                    // 19 current mode
    bool m_blWideScreenCorrection = false;        // 20 letter-box / pillar-box in full screen
    bool m_blWideDesktop = false;                 // 21 carried for the game
    bool m_blCustomMouseCursor = false;           // 22 sprite-animation cursors are shown
    uint32_t m_nAdapter = 0;                      // 23 adapter of every IDirect3D9 call
    uint32_t m_dwMinVertexShaderVersion = 0;      // 24 below it: software vertex processing
};

// What the player's settings and the desktop decide of the display defaults.
struct SDisplayChoices {
    uint32_t windowedStyle = 0;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    bool windowed = false;
    bool wideScreenCorrection = false;
    bool customMouseCursor = false;
};

// Writes the game's display defaults (a 1366x768 client fitted to the screen, no smaller than
// 1024 wide, managed 32-bit textures, two buffers); windowed only on a desktop larger than 1024x768.
void FillDefaultDisplaySettings(CGERDisplaySettings& s, const SDisplayChoices& choices);

// The game host's callbacks, in this order. Not owned by the renderer (no destructor slot).
class IGERenderCallback {
public:
    // Makes the folder of compiled effect files current (with the windowed flag: full screen
    // enters its own subfolder). Answers the result of the last folder change.
    virtual bool EnterShaderFolder(bool blWindowed) = 0;
    // Makes the data folder current, remembered as the base folder.
    virtual bool EnterDataFolder() = 0;
    // Releases / re-creates the game's device objects of that kind.
    virtual void OnFreeResources(CGERenderer* pRenderer, int32_t nResType) = 0;
    virtual void OnRecreateResources(CGERenderer* pRenderer, int32_t nResType) = 0;
    // Render states, view and projection after device creation and after every good reset.
    virtual void SetDefaultRenderStates(CGERenderer* pRenderer) = 0;
    // Fills the display settings (once, in Initialize).
    virtual void FillDisplaySettings(CGERenderer* pRenderer, CGERDisplaySettings* pSettings) = 0;
    // The module resource id of a cursor, 0 for none.
    virtual int32_t GetCursorResourceID(const char16_t* szCursorName, const char16_t* szFileName) = 0;
    // True: the two values are the computed client size as they stand.
    virtual bool OverrideClientSize(int32_t* pnWidth, int32_t* pnHeight) = 0;

protected:
    ~IGERenderCallback() = default;
};

} // namespace DI20
