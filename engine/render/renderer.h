// DI20::CGERenderer: owns the drawing device and everything that lives on it. The game creates
// exactly one through GERender_CreateGERenderer, with its host as the render callback, and drives
// it once a frame: Update (dt), then Clear, BeginScene, drawing, EndScene and Present.
//
// Device life: Initialize creates the device windowed or full screen (hardware vertex processing,
// software as the fall-back), letter-boxes or pillar-boxes wide screens in full screen, and can
// switch modes at run time (SwitchToWindowed / SwitchToFullscreen). Every holder of device objects
// follows two events per resource kind (render_callback.h): OnReleaseResources tells the game
// first and frees the renderer's own objects last; OnCreateResources makes the renderer's objects
// first and tells the game last. A lost device (Present fails) is recovered by Restore, which
// pumps window messages until the device can be reset; ResetDevice releases and re-creates only
// the nEDXRT_Pure kind, so managed resources survive.
//
// Everything drawn is placed by world (W), view (V) and projection (P) matrices and their product
// M = (W x V) x P, kept current by every matrix call; drawing code pushes the world matrix,
// multiplies its own transform in, draws and pops. 2D vertices stream through the one dynamic
// vertex buffer (vertex_buffers.h).
//
// Main thread only. Every device operation answers E_FAIL (or false) without a device.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/mouse_cursor.h"
#include "engine/render/render_callback.h"
#include "engine/render/vertex_buffers.h"
#include "engine/render/video_hook.h"
#include "platform/gfx/d3d9.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>

namespace DI20 {

class CFxManager;
class CGImgFontR;
class CStrLocTable;
class CGERMaterial;
class CGERTexture;
class CGImg32;
class CGImg8;
class CTextureManager;
struct CGImgRect;
struct CVertexCT1;
struct SGERFrameWithAlpha;

// The current vertex format when none is set.
constexpr int32_t kGERNoVertexFmt = 0x7FFFFFFF;

// One entry of the vertex-declaration table; deleting it releases its declaration.
struct SGERVertexDecl {
    int32_t nFmt;
    plat::TDevicePtr<IDirect3DVertexDeclaration9> pDecl; // null when its creation failed
};

class CGERenderer : public CRefCounter {
public:
    // Reference count 1, no device; one user added to the video manager.
    CGERenderer();

    // ---- Device -----------------------------------------------------------------------------

    // Stores callback, instance and window, creates the device in the mode the callback's
    // display settings ask for and runs InitializeFinalTasks. E_INVALIDARG for a null callback
    // or a window that is not alive (nothing created).
    HRESULT Initialize(IGERenderCallback* pCallback, HANDLE hInstance, HWND hWnd);
    // Window, present parameters and device (created, or reset when one exists) for each mode.
    HRESULT InitializeWindowedMode();
    HRESULT InitializeFullScreenMode();
    // Matrices, vertex declarations, default render states, the dynamic buffer, both resource
    // kinds, the frames-per-second display and the wide-screen correction.
    HRESULT InitializeFinalTasks();
    // The client-size rule: writes the computed client size (settings fields 12, 13) for a
    // screen of W x H.
    void ComputeClientSize(int32_t nScreenWidth, int32_t nScreenHeight, bool blWindowed);
    // The wanted depth-stencil format when usable with the back-buffer format, else the first
    // usable one of a list chosen by its bit count; 0 when none is usable.
    D3DFORMAT ChooseDepthStencilFormat(D3DFORMAT fmtWanted, D3DFORMAT fmtBackBuffer);

    // Releases both resource kinds, resets the device for the other mode and creates them again.
    // E_FAIL without a device or when already in that mode. A failed switch goes back to the
    // mode that worked (window and device reset again, resources re-created) and answers the
    // switch's error.
    HRESULT SwitchToWindowed();
    HRESULT SwitchToFullscreen();
    // Full screen: a viewport of the display mode, letter- or pillar-boxed to the client's aspect
    // when enabled and the box leaves a client pixel or more (a fitted client keeps the whole
    // screen). Windowed: the viewport the device set up. Answers the cached viewport.
    const D3DVIEWPORT9& SetWideScreenCorrection(bool blEnable);
    void CleanBeforeModeSwitching();
    void OnCreateResources(int32_t nResType);
    void OnReleaseResources(int32_t nResType);
    // Releases nEDXRT_Pure resources, resets the device with the stored present parameters and
    // re-creates them. 0 or E_FAIL.
    HRESULT ResetDevice();
    // Lost-device recovery: pumps window messages and polls the cooperative level until the
    // device is back (0), a fatal error, a quit request (D3DERR_DEVICELOST, WM_QUIT posted back)
    // or 100 failed resets in a row. A nested call fails at once (E_FAIL).
    HRESULT Restore();
    // Releases every device object; the destructor runs it too.
    void CleanUp();

    // ---- Frame ------------------------------------------------------------------------------

    // Counts the frame, draws the frames-per-second text and the animated cursor when due, and
    // presents. A lost device is recovered through Restore or ResetDevice, whose result is
    // answered.
    HRESULT Present(bool blShowFps);
    // Total time += dt; the animated cursor and the video clips advance.
    void Update(float fTimeStep);
    // Target and depth cleared (colour 0, depth z, stencil 0) within the viewport.
    HRESULT Clear(float z);
    HRESULT BeginScene();
    HRESULT EndScene();
    // Sets the device viewport, cached (with its float size) once the device took it; else false.
    bool SetViewport(DWORD nX, DWORD nY, DWORD nWidth, DWORD nHeight, float fMinZ, float fMaxZ);
    bool SetViewport(const D3DVIEWPORT9& viewport);
    // Reads the device viewport into the cache (nothing without a device); answers the cache.
    const D3DVIEWPORT9& ReadViewport();

    bool GetDisplaySettings(CGERDisplaySettings* pDest) const;
    // Holds the font (with a reference) for the frames-per-second text; false for null (the old
    // font is released either way).
    bool SetSystemFont(CGImgFontR* pFont);
    void ResetFpsCounter();
    // Forward to the callback; false without one.
    bool EnterShaderFolder();
    bool EnterDataFolder();

    // Texture memory and the objects nobody else holds (textures and the effect cache).
    void TrimTextureMemory();
    void FreeUnusedResources();
    // The effect of the file from the effect cache, with a reference for the caller: null without a
    // device or callback; the shader folder is made current first.
    ID3DXEffect* GetEffect(const char16_t* szFileName);
    // The effect cache (made on first use), or null before.
    CFxManager* GetEffectCache() const { return m_pFxManager; }
    // The mouse position divided by the viewport size.
    float GetMouseRelX() const { return m_fMouseRelX; }
    float GetMouseRelY() const { return m_fMouseRelY; }

    // ---- Textures (renderer_textures.cpp) ---------------------------------------------------

    // The texture manager the renderer owns (never null before destruction).
    CTextureManager* GetTextureManager() const { return m_pTextureManager; }
    // A file texture with a reference for the caller, or null (logged). Format 0 is the default
    // texture format; shared textures are found again by file, mask, format and pool.
    CGERTexture* LoadTexture(D3DFORMAT format, const char16_t* szFile, const char16_t* szMask, bool blShared,
                             DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool);
    // A shared A8R8G8B8 texture of the image, found again by the image's name.
    CGERTexture* CreateSharedTextureFromImg32(CGImg32* pImage);
    // A single-level dynamic texture of at least width x height; one nobody else holds is reused.
    CGERTexture* CreateDynamicTexture(int32_t nWidth, int32_t nHeight, D3DFORMAT format, D3DPOOL pool);
    // Device textures (a reference for the caller), null on failure with the failure logged.
    IDirect3DTexture9* CreateTextureDirect(int32_t nWidth, int32_t nHeight, UINT nMipLevels, DWORD dwUsage,
                                           D3DFORMAT format, D3DPOOL pool);
    // A picture file (search folders, then the shipped name), sizes rounded up to powers of two.
    // The picture's own size and whether it came from a search folder are written out.
    IDirect3DTexture9* CreateTexture(const char16_t* szFile, D3DCOLOR clrColorKey, UINT nMipLevels,
                                     D3DFORMAT format, DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool,
                                     SIZE* pPictureSize, bool* pblFound);
    // The same with the red of a grey mask picture as alpha (levels of another size keep theirs).
    IDirect3DTexture9* CreateMaskedTexture(const char16_t* szFile, const char16_t* szMask,
                                           D3DCOLOR clrColorKey, UINT nMipLevels, D3DFORMAT format,
                                           DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool,
                                           SIZE* pPictureSize, bool* pblFound);
    // One level holding the image 1:1, in the managed pool.
    IDirect3DTexture9* CreateTextureFromImg32(CGImg32* pImage, D3DFORMAT format);
    // Every texel of every level becomes the colour.
    bool FillTexture(CGERTexture* pTexture, D3DCOLOR colour);
    // The system-memory source copied into the destination through the device.
    bool UpdateTexture(CGERTexture* pDestination, CGERTexture* pSource);
    // The image's bytes become alpha of level 0: the source rect (whole image when null) is kept
    // within the image, the destination (the image's size at 0, 0 when null) within the surface,
    // and their overlap is copied. True once the surface was reached.
    bool UpdateTextureFromImg8(CGImg8* pImage, const CGImgRect* pSrcRect, CGERTexture* pTexture,
                               const CGImgRect* pDestRect);
    // Pixels of the format loaded into every level, unfiltered (video frames).
    bool LoadTextureFromMemory(CGERTexture* pTexture, const void* pPixels, D3DFORMAT format, UINT nPitch,
                               const CGImgRect* pSrcRect, const CGImgRect* pDestRect);
    // Texels (x, y) ... of level 0 = alpha byte << 24 | colour; false (nothing written) for an
    // unloaded texture or regions outside the frame or the texture.
    bool LoadTextureFromFrameWithAlpha(const SGERFrameWithAlpha& frame, CGERTexture* pTexture);
    // A new 8-bit image of the picture's luminance (0.2125 R + 0.7154 G + 0.0721 B), or null.
    CGImg8* LoadImg8FromFile(const char16_t* szFile);
    int32_t GetTotalTextureBytes() const;
    int32_t GetInMemoryTextureBytes() const;
    // Reloads the textures found in search folders (after a language change); answers how many.
    int32_t ReloadTextures();

    // ---- 2D drawing (draw2d.cpp) ------------------------------------------------------------
    // Each answers E_FAIL without a device or dynamic vertex buffer, or when the lock fails, else
    // the result of the last draw. Rects are client coordinates {left, top, right, bottom, z}.

    HRESULT DrawLine(const CGVec3& a, const CGVec3& b, D3DCOLOR colour);
    // A band of the width from a to b; the texture repeats every fRepeat pixels along it.
    HRESULT DrawTexturedLine(CGERTexture* pTexture, const CGVec2& a, const CGVec2& b, D3DCOLOR colour,
                             float fWidth, float fRepeat);
    // One-pixel outlines: the rect; plus one a pixel outside; plus one a pixel inside.
    HRESULT DrawRectFrame(const CGRect& rc, D3DCOLOR colour);
    HRESULT DrawRectFrame2(const CGRect& rc, D3DCOLOR colour, D3DCOLOR outerColour);
    HRESULT DrawRectFrame3(const CGRect& rc, D3DCOLOR innerColour, D3DCOLOR colour, D3DCOLOR outerColour);
    // A quad with the 2D states; without a texture it shows the colour.
    HRESULT DrawTexturedRect(CGERTexture* pTexture, const CGRect& rc, D3DCOLOR colour, float u0, float v0,
                             float u1, float v1);
    // A quad drawn once per pass of the material; E_FAIL for a null material or one without
    // passes.
    HRESULT DrawRectWithMaterial(CGERMaterial* pMaterial, const CGRect& rc, D3DCOLOR colour, float u0,
                                 float v0, float u1, float v1);
    // The client area in the colour, depth test left off.
    HRESULT DrawFullScreenColour(D3DCOLOR colour);
    // No shaders; colour and alpha = texture x vertex colour; linear filtering; alpha blending;
    // the texture bound (marked used) or none.
    void SetTextureStates2D(CGERTexture* pTexture);
    // Wire-frame fill, colour = constant x vertex colour.
    void SetWireframeStates(D3DCOLOR colour);
    void SetSolidFill();
    // With a rect: user clip plane 0 keeps only what lies at or above the rect's bottom edge in
    // world space (set it after the view and projection are in place). Null: clipping off.
    bool SetClipPlaneFromRect(const CGRect* pRect);

    // ---- Mouse cursors (mouse_cursor.cpp) ---------------------------------------------------

    // Reads "MCT.loc" in the data folder (a missing file: no cursors) and rebuilds the table.
    bool LoadMouseCursors();
    // The table from the pairs (name = file): a name with ".png" gives an image cursor, any other
    // a Windows cursor from the file and a sprite animation of file + ".sat", else + ".fa". Names
    // that got nothing are left out. Null only empties the table. The current cursor is forgotten.
    void RebuildCursorTable(CStrLocTable* pPairs);
    // Nothing while switching is not allowed. Null (or an empty string) hides the cursor; a name
    // in the table becomes the current cursor and is shown; another name changes nothing.
    void SetMouseCursor(const char16_t* szName);
    void SetMouseCursorStr(const CGString& strName);
    // Shows the current cursor again (the window asks for it on WM_SETCURSOR).
    void UpdateCursor();
    // Display-settings field 22, then the cursor shown again.
    void EnableCustomCursor(bool blOn);
    // The mouse in client pixels: kept relative to the viewport (and divided by its size); the
    // device cursor follows it in full screen. OnMouseLeave hides the sprite cursor until the next
    // move.
    void OnMouseMove(int32_t x, int32_t y);
    void OnMouseLeave();
    // The mouse in client coordinates (the inverse of ClientToViewport).
    bool GetMousePos(CGVec2* pOut) const;
    // The current cursor's size: the image's, the sprite animation's rect (custom cursors on) or
    // the shown Windows cursor's; {0, 0} when none can be told.
    CGVec2 GetCursorSize() const;
    const CGERCursorTable& GetCursorTable() const { return m_arrCursors; }
    const SGERCursorRecord* GetCurrentCursor() const { return m_pCurrentCursor; }

    // ---- Matrices ---------------------------------------------------------------------------

    void SetWorldMatrix(const CGMatrix& mat);
    void SetViewMatrix(const CGMatrix& mat);
    void SetProjectionMatrix(const CGMatrix& mat);
    // W = A x W: the object's own transform first, then the parent's.
    void MultiplyWorldMatrix(const CGMatrix& matA);
    // Push a copy of the current matrix (null, nothing pushed, when no node can be had); pop
    // restores it (nothing on an empty stack).
    SGERMatrixNode* PushWorldMatrix();
    void PopWorldMatrix();
    SGERMatrixNode* PushViewMatrix();
    void PopViewMatrix();
    SGERMatrixNode* PushProjectionMatrix();
    void PopProjectionMatrix();
    // Device WORLD and VIEW identity, PROJECTION M; nothing without a device.
    void ApplyFixedFunctionTransforms();
    // Client coordinates to viewport pixels: x' = vp.Width x p.x / client width + vp.X, likewise y.
    void ClientToViewport(CGVec2& out, const CGVec2& point) const;
    void MapToDevice(CGVec2& out, const CGVec2& point) const { ClientToViewport(out, point); }

    const CGMatrix& GetWorldMatrix() const { return m_matWorld; }
    const CGMatrix& GetViewMatrix() const { return m_matView; }
    const CGMatrix& GetProjectionMatrix() const { return m_matProjection; }
    const CGMatrix& GetWorldViewProjMatrix() const { return m_matWorldViewProj; }
    const CGERMatrixStack& GetWorldStack() const { return m_stackWorld; }
    const CGERMatrixStack& GetViewStack() const { return m_stackView; }
    const CGERMatrixStack& GetProjectionStack() const { return m_stackProjection; }

    // ---- Vertex formats and buffers ---------------------------------------------------------

    void CreateVertexDeclarations();
    void ReleaseVertexDeclarations();
    // Selects a vertex format's declaration; false when it is already current or not available.
    bool SetVertexFmt(int32_t nFmt);
    // Stream 0, offset 0, stride 24; E_FAIL without a device or buffer.
    HRESULT SetVertexBuffer(CGERBaseVB* pBuffer);
    // New buffers with one reference, or null.
    CGERDynamicVB* CreateDynamicVB();
    CGERStaticVB* CreateStaticVB(uint32_t nBytes, D3DPOOL pool);
    // The dynamic buffer with a reference added for the caller, or null.
    CGERDynamicVB* GetDynamicVB();
    int32_t GetCurrentVertexFmt() const { return m_nCurrentVertexFmt; }
    uint32_t GetVertexDeclCount() const { return m_arrVertexDecls.GetCount(); }
    const SGERVertexDecl* GetVertexDecl(uint32_t i) const { return m_arrVertexDecls.GetAt(i); }

    // ---- State read by the game and the other renderer parts --------------------------------

    IGERenderCallback* GetCallback() const { return m_pCallback; }
    HANDLE GetInstance() const { return m_hInstance; }
    const D3DCAPS9& GetCaps() const { return m_d3dCaps; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_d3dpp; }
    D3DFORMAT GetDefaultTextureFormat() const { return m_fmtDefaultTexture; }
    D3DPOOL GetDefaultTexturePool() const { return m_poolDefaultTexture; }
    int32_t GetFrameCounter() const { return m_nFrameCounter; }
    float GetTotalTime() const { return m_fTotalTime; }
    float GetTimeStep() const { return m_fTimeStep; }
    int32_t GetRestoreCallDepth() const { return m_nRestoreCallDepth; }
    CGImgFontR* GetSystemFont() const { return m_pSystemFont; }
    const char16_t* GetFpsText() const { return m_szFpsText; }
    int32_t GetFps() const { return m_nFps; }
    int32_t GetFpsFrames() const { return m_nFpsFrames; }

    // The device objects (borrowed; null before Initialize and after CleanUp).
    IDirect3D9* PeekD3D() const { return m_pD3D9; }
    IDirect3DDevice9* PeekDevice() const { return m_pD3DDevice; }
    HWND GetWindow() const { return m_hWnd; }
    SIZE GetDesktopSize() const { return m_sDesktopSize; }
    SIZE GetWindowSize() const { return m_sWindowSize; }
    SIZE GetClientSize() const { return m_sClientSize; }
    // m_blWindowed is the current mode.
    const CGERDisplaySettings& GetDisplaySettings() const { return m_DisplaySettings; }
    // The cached viewport (SetViewport, ReadViewport, SetWideScreenCorrection).
    const D3DVIEWPORT9& GetViewport() const { return m_gerViewport; }
    bool IsCursorShown() const { return m_blCursorShown; }
    // Hidden for the moment: outside the window, or while presents are flushed.
    bool IsCursorHidden() const { return m_blCursorHidden; }
    // While switching is not allowed (the game's penalty), SetMouseCursor changes nothing.
    bool IsCursorSwitchingAllowed() const { return m_blCursorSwitching; }
    void AllowCursorSwitching(bool blAllow) { m_blCursorSwitching = blAllow; }

protected:
    // Runs CleanUp, drops the video-manager user and frees the tables and stacks.
    ~CGERenderer() override;

private:
    // Fills the present parameters for the mode, logs them and the mode, runs CreateDeviceForMode,
    // logs the success.
    HRESULT LogAndCreateDevice(bool blFullScreen, const D3DDISPLAYMODE& mode);
    // Device creation for the mode being initialised (a reset when a device exists).
    HRESULT CreateDeviceForMode(bool blFullScreen);
    HRESULT SwitchMode(bool blToWindowed);
    void LogAdapter();
    void RecomputeWorldViewProj();
    // Three cleared and presented frames with the cursor hidden (flushes the screen after a mode
    // or viewport change).
    void FlushFrames();

    // Steps that the texture manager, the effect cache, the bitmap fonts and the cursors fill
    // (renderer_resource_steps.cpp); each does nothing until its part exists.
    void EffectCacheOnCreateResources(int32_t nResType);
    void EffectCacheOnReleaseResources(int32_t nResType);
    void EffectCacheCleanUp();
    void TextureManagerOnReleaseResources(int32_t nResType);
    void TextureManagerCleanUp();
    void SystemFontOnCreateResources(int32_t nResType);
    void SystemFontOnReleaseResources(int32_t nResType);
    void PlaceFpsText();
    void DrawFpsText();
    // Passes a resource event (create or release) to every cursor's animation.
    void CursorsOnResources(int32_t nResType, bool blCreate);
    void CursorTableCleanUp();
    void PresentCursor();
    void UpdateCursorAnimation(float fTimeStep);
    bool GetMouseClientPos(float* pX, float* pY) const;

    // 2D drawing helpers (draw2d.cpp): the vertices into the dynamic buffer bound as stream 0;
    // the flexible vertex format of format 0 (the declaration cache forgotten); the texture
    // marked used and bound to stage 0; outlines grown by pGrow[i] in pColours[i].
    HRESULT UploadVertices2D(const CVertexCT1* pVertices, uint32_t nCount);
    void SetFvfCT1();
    void BindTexture2D(CGERTexture* pTexture);
    HRESULT DrawOutlines(const CGRect& rc, const D3DCOLOR* pColours, const float* pGrow, uint32_t nCount);

    // Tests stand in for a window and a device that would set these.
    template <class>
    friend struct TStateProbe;

    plat::TDevicePtr<IDirect3D9> m_pD3D9;
    plat::TDevicePtr<IDirect3DDevice9> m_pD3DDevice;
    HWND m_hWnd = nullptr;
    SIZE m_sDesktopSize = {0, 0};
    SIZE m_sWindowSize = {0, 0};
    SIZE m_sClientSize = {0, 0};
    CGERDisplaySettings m_DisplaySettings; // m_blWindowed is the current mode
    D3DVIEWPORT9 m_gerViewport = {0, 0, 0, 0, 0.0f, 0.0f};
    bool m_blCursorShown = true;     // the cursor is shown
    bool m_blCursorHidden = false;   // hidden for the moment (outside the window, flushing presents)
    bool m_blCursorSwitching = true; // cursor changes allowed (the game clears it during a penalty)

    IGERenderCallback* m_pCallback = nullptr; // not reference counted

    // Made at construction, destroyed by the destructor.
    CTextureManager* m_pTextureManager = nullptr;

    HANDLE m_hInstance = nullptr;
    TRefPtr<CGImgFontR> m_pSystemFont;
    CFxManager* m_pFxManager = nullptr; // the effect cache, made on first use

    CGERCursorTable m_arrCursors;                 // by name
    SGERCursorRecord* m_pCurrentCursor = nullptr; // an entry's record, or null

    // Mouse position relative to the viewport origin, the same divided by the viewport size, and
    // the viewport size as floats.
    float m_fMouseX = 0.0f;
    float m_fMouseY = 0.0f;
    float m_fMouseRelX = 0.0f;
    float m_fMouseRelY = 0.0f;
    float m_fViewportWidth = 0.0f;
    float m_fViewportHeight = 0.0f;

    float m_fTotalTime = 0.0f;
    float m_fTimeStep = 0.0f;
    int32_t m_nFrameCounter = 0; // +1 per Present; textures stamp it as their last use

    D3DPRESENT_PARAMETERS m_d3dpp = {};
    int32_t m_nRestoreCallDepth = 0;
    D3DFORMAT m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
    D3DPOOL m_poolDefaultTexture = D3DPOOL_MANAGED;
    TRefPtr<CGERDynamicVB> m_pDynamicVB;
    D3DCAPS9 m_d3dCaps = {};

    // Frames-per-second display.
    char16_t m_szFpsText[16] = {};
    float m_fFpsX = 0.0f;
    float m_fFpsY = 0.0f;
    int32_t m_nFps = 0;
    int32_t m_nFpsFrames = 0; // frames since the last measurement
    DWORD m_dwFpsTime = 0;    // timeGetTime of the last measurement

    TObjectArray<SGERVertexDecl> m_arrVertexDecls; // in id order, grow step 8
    int32_t m_nCurrentVertexFmt = kGERNoVertexFmt;

    CGERMatrixStack m_stackWorld;
    CGERMatrixStack m_stackView;
    CGERMatrixStack m_stackProjection;
    CGMatrix m_matWorld;
    CGMatrix m_matView;
    CGMatrix m_matProjection;
    CGMatrix m_matWorldViewProj;

    SGERVideoHook m_videoHook; // the calls the video-manager user was acquired with
};

// Constructs a renderer and initialises it; null (the renderer destroyed) when that fails.
CGERenderer* GERender_CreateGERenderer(IGERenderCallback* pCallback, HANDLE hInstance, HWND hWnd);

} // namespace DI20
