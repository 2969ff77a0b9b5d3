// The image cursor, the cursor table and the renderer's cursor operations.
#include "engine/render/mouse_cursor.h"

#include "engine/core/str_loc_table.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_anim_services.h"
#include "platform/gfx/d3dx9.h"

#include <utility>

namespace DI20 {

namespace {

// Module-wide services used by every animation step; while null, cursor animations neither load,
// draw, update nor report a size.
IGSpriteAnimationServices* g_pSpriteServices = nullptr;

// Matches ".png" anywhere in the name and case-sensitively, not only at the end: "a.png.cur"
// counts, "A.PNG" does not.
bool ContainsPng(const char16_t* szName) {
    for (const char16_t* p = szName; *p != 0; ++p) {
        if (p[0] == u'.' && p[1] == u'p' && p[2] == u'n' && p[3] == u'g') return true;
    }
    return false;
}

// The sprite animation of a cursor file: name + ".sat", else name + ".fa"; filtered drawing.
CRefCounter* LoadCursorAnimation(const char16_t* szFile, CGERenderer* pRenderer) {
    IGSpriteAnimationServices* pServices = g_pSpriteServices;
    if (pServices == nullptr) return nullptr;
    CGString strName;
    strName.Assign(szFile);
    strName.Append(u".sat");
    // Tried first; the ".fa" name is tried only when this load returns null.
    CRefCounter* pAnimation = pServices->LoadSpriteAnimationFile(strName.GetText(), pRenderer);
    if (pAnimation == nullptr) {
        strName.Assign(szFile);
        strName.Append(u".fa");
        pAnimation = pServices->LoadSpriteAnimationFile(strName.GetText(), pRenderer);
    }
    if (pAnimation != nullptr) pServices->SetSpriteAnimationFiltered(pAnimation, true);
    return pAnimation;
}

} // namespace

void SetSpriteAnimationServices(IGSpriteAnimationServices* pServices) {
    g_pSpriteServices = pServices;
}

IGSpriteAnimationServices* GetSpriteAnimationServices() {
    return g_pSpriteServices;
}

// ---- CGERMouseCursor ---------------------------------------------------------------------------

CGERMouseCursor::~CGERMouseCursor() = default;

CGERMouseCursor* CGERMouseCursor::CreateFromFile(const char16_t* szFileName, CGERenderer* pRenderer) {
    if (szFileName == nullptr || pRenderer == nullptr || pRenderer->PeekDevice() == nullptr) return nullptr;
    SIZE size = {0, 0};
    bool blFound = false;
    // The device pointer owns the created texture, so any early return releases it; size receives
    // the picture's dimensions, which become the cursor's width and height.
    plat::TDevicePtr<IDirect3DTexture9> pTexture(pRenderer->CreateTexture(
        szFileName, 0, 1, D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT, D3DPOOL_SYSTEMMEM, &size, &blFound));
    if (pTexture == nullptr) return nullptr;
    auto* pCursor = new CGERMouseCursor;
    pCursor->m_pTexture = std::move(pTexture);
    pCursor->m_nWidth = size.cx;
    pCursor->m_nHeight = size.cy;
    return pCursor;
}

bool CGERMouseCursor::Apply(CGERenderer* pRenderer) {
    if (pRenderer == nullptr || m_pTexture == nullptr || pRenderer->PeekDevice() == nullptr) return false;
    plat::TDevicePtr<IDirect3DSurface9> pSurface;
    // The surface reference is released when pSurface leaves scope, after SetCursorProperties has
    // used it.
    if (FAILED(m_pTexture->GetSurfaceLevel(0, pSurface.Out())) || pSurface == nullptr) return false;
    // The hot spot values default to 0, which puts the click point on the top-left pixel.
    pRenderer->PeekDevice()->SetCursorProperties(static_cast<UINT>(m_nHotSpotX),
                                                 static_cast<UINT>(m_nHotSpotY), pSurface);
    pRenderer->PeekDevice()->ShowCursor(TRUE);
    return true;
}

// ---- Cursor table ------------------------------------------------------------------------------

void SGERCursorRecord::Release() {
    // Clearing the two ref pointers drops their references; the shared handle is only forgotten,
    // never destroyed.
    hCursor = nullptr;
    pImage = nullptr;
    pAnimation = nullptr;
}

// CompareStringKey orders entries by their leading strName, which FindByName relies on for its
// lookup.
CGERCursorTable::CGERCursorTable() : TSortedObjectArray<SGERCursorEntry>(CompareStringKey) {
    SetGrowStep(32);
}

SGERCursorEntry* CGERCursorTable::FindByName(const char16_t* szName) const {
    if (szName == nullptr) return nullptr;
    CGString strKey;
    strKey.Assign(szName);
    return Find(&strKey);
}

// ---- Renderer cursor operations ----------------------------------------------------------------

bool CGERenderer::LoadMouseCursors() {
    // Adopt takes the new table's initial reference, so the table is released when pTable goes out
    // of scope.
    const auto pTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    // LoadFile resolves "MCT.loc" relative to the current folder, hence entering the data folder
    // first.
    EnterDataFolder();
    pTable->LoadFile(u"MCT.loc", false); // a missing table leaves no cursors
    RebuildCursorTable(pTable);
    // True whatever the table held; a table that yields nothing just leaves an empty cursor set.
    return true;
}

void CGERenderer::RebuildCursorTable(CStrLocTable* pPairs) {
    // The current cursor is cleared along with the table so it never points into a destroyed
    // entry's record.
    m_arrCursors.Clear();
    m_pCurrentCursor = nullptr;
    if (pPairs == nullptr) return;
    for (uint32_t i = 0; i < pPairs->GetCount(); ++i) {
        const char16_t* szKey = pPairs->GetKeyAt(i);
        const char16_t* szFile = pPairs->GetValueAt(i);
        if (szKey == nullptr || szFile == nullptr) continue;
        auto* pEntry = new SGERCursorEntry;
        pEntry->strName.Assign(szKey);
        SGERCursorRecord& rec = pEntry->record;
        if (ContainsPng(szFile)) {
            // Each load is preceded by entering the data folder so the relative file name resolves
            // there.
            EnterDataFolder();
            rec.pImage = TRefPtr<CGERMouseCursor>::Adopt(CGERMouseCursor::CreateFromFile(szFile, this));
        } else {
            EnterDataFolder();
            // LR_SHARED leaves the handle owned by the system, which is why records never destroy
            // it.
            rec.hCursor = static_cast<HCURSOR>(
                LoadImageW(nullptr, szFile, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_LOADFROMFILE));
            // A file that fails to load falls back to a module resource whose id the callback
            // picks; 0 means there is none.
            if (rec.hCursor == nullptr && m_pCallback != nullptr) {
                const int32_t nId = m_pCallback->GetCursorResourceID(szKey, szFile);
                if (nId != 0) {
                    rec.hCursor = static_cast<HCURSOR>(
                        LoadImageW(m_hInstance, MAKEINTRESOURCEW(static_cast<uint16_t>(nId)), IMAGE_CURSOR, 0,
                                   0, LR_SHARED));
                }
            }
            EnterDataFolder();
            // A non-png entry may carry both a system cursor and an animation; UpdateCursor
            // prefers the animation only while custom cursors are on.
            rec.pAnimation = TRefPtr<CRefCounter>::Adopt(LoadCursorAnimation(szFile, this));
        }
        const bool blAny = rec.pImage != nullptr || rec.hCursor != nullptr || rec.pAnimation != nullptr;
        // A name already present keeps its first entry; the new one is dropped with its record.
        bool blInserted = false;
        if (blAny) {
            const uint32_t nBefore = m_arrCursors.GetCount();
            // A duplicate name leaves the count unchanged, so a non-negative result alone is not
            // taken as an insert.
            blInserted = m_arrCursors.InsertPointer(pEntry) >= 0 && m_arrCursors.GetCount() > nBefore;
        }
        // Entries where nothing loaded are dropped too, so every table entry shows something.
        if (!blInserted) delete pEntry;
    }
}

void CGERenderer::SetMouseCursor(const char16_t* szName) {
    // With cursor switching off, names are ignored and the current cursor stays as it is.
    if (!m_blCursorSwitching) return;
    if (szName == nullptr) {
        m_pCurrentCursor = nullptr;
        ::SetCursor(nullptr);
        if (m_pD3DDevice != nullptr) m_pD3DDevice->ShowCursor(FALSE);
        return;
    }
    SGERCursorEntry* pEntry = m_arrCursors.FindByName(szName);
    // An unknown name keeps the current cursor rather than hiding it.
    if (pEntry == nullptr) return;
    m_pCurrentCursor = &pEntry->record;
    UpdateCursor();
}

void CGERenderer::SetMouseCursorStr(const CGString& strName) {
    // An empty string means the same as null: the cursor is hidden.
    SetMouseCursor(strName.GetLength() > 0 ? strName.GetText() : nullptr);
}

void CGERenderer::UpdateCursor() {
    // The hidden state wins over any record: both the system cursor and the device cursor are
    // turned off.
    if (!m_blCursorShown) {
        ::SetCursor(nullptr);
        ::ShowCursor(FALSE);
        if (m_pD3DDevice != nullptr) m_pD3DDevice->ShowCursor(FALSE);
        return;
    }
    const SGERCursorRecord* pRec = m_pCurrentCursor;
    if (pRec == nullptr) return;
    // Priority is the image cursor, then the animation (only with custom cursors on), then the
    // system cursor; an image record ignores the custom setting.
    if (pRec->pImage != nullptr) {
        ::SetCursor(nullptr);
        pRec->pImage->Apply(this);
    } else if (pRec->pAnimation != nullptr && m_DisplaySettings.m_blCustomMouseCursor) {
        ::SetCursor(nullptr); // Present draws the animation
    } else if (pRec->hCursor != nullptr) {
        // Switching only when the handle differs keeps repeated calls from hiding the device
        // cursor each time.
        if (::GetCursor() != pRec->hCursor) {
            if (m_pD3DDevice != nullptr) m_pD3DDevice->ShowCursor(FALSE);
            ::SetCursor(pRec->hCursor);
        }
        CURSORINFO info = {};
        info.cbSize = sizeof info;
        // ShowCursor moves a display counter, so it is raised only when the cursor is found not
        // showing, keeping repeated calls from stacking the count.
        if (::GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) == 0) ::ShowCursor(TRUE);
    }
}

void CGERenderer::EnableCustomCursor(bool blOn) {
    m_DisplaySettings.m_blCustomMouseCursor = blOn;
    // Reapplies at once so the choice between animation and system cursor changes without waiting
    // for a new cursor name.
    UpdateCursor();
}

void CGERenderer::OnMouseMove(int32_t x, int32_t y) {
    m_blCursorHidden = false;
    // Viewport-relative: with viewport X 100, a mouse x of 300 gives 200, and with width 800 a
    // relative x of 0.25.
    m_fMouseX = static_cast<float>(x) - static_cast<float>(m_gerViewport.X);
    m_fMouseY = static_cast<float>(y) - static_cast<float>(m_gerViewport.Y);
    m_fMouseRelX = m_gerViewport.Width != 0 ? m_fMouseX / static_cast<float>(m_gerViewport.Width) : 0.0f;
    m_fMouseRelY = m_gerViewport.Height != 0 ? m_fMouseY / static_cast<float>(m_gerViewport.Height) : 0.0f;
    // Only an image cursor in fullscreen gets its device position set here.
    if (m_pCurrentCursor != nullptr && m_pCurrentCursor->pImage != nullptr &&
        !m_DisplaySettings.m_blWindowed && m_pD3DDevice != nullptr) {
        m_pD3DDevice->SetCursorPosition(x, y, 0);
    }
}

void CGERenderer::OnMouseLeave() {
    // PresentCursor reads this and skips drawing the animation until the next mouse move clears
    // it.
    m_blCursorHidden = true;
}

// The mouse in client coordinates: the window position mapped back through the viewport.
bool CGERenderer::GetMouseClientPos(float* pX, float* pY) const {
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    const float fWidth = static_cast<float>(m_gerViewport.Width);
    const float fHeight = static_cast<float>(m_gerViewport.Height);
    *pX = fWidth != 0.0f ? (static_cast<float>(pt.x) - static_cast<float>(m_gerViewport.X)) *
                               static_cast<float>(m_sClientSize.cx) / fWidth
                         : 0.0f;
    *pY = fHeight != 0.0f ? (static_cast<float>(pt.y) - static_cast<float>(m_gerViewport.Y)) *
                                static_cast<float>(m_sClientSize.cy) / fHeight
                          : 0.0f;
    // True even if the cursor queries fail; the position then stays at 0, 0 before mapping.
    return true;
}

bool CGERenderer::GetMousePos(CGVec2* pOut) const {
    if (pOut == nullptr) return false;
    return GetMouseClientPos(&pOut->x, &pOut->y);
}

CGVec2 CGERenderer::GetCursorSize() const {
    const SGERCursorRecord* pRec = m_pCurrentCursor;
    if (pRec == nullptr) return CGVec2{0.0f, 0.0f};
    if (pRec->pImage != nullptr) {
        return CGVec2{static_cast<float>(pRec->pImage->m_nWidth),
                      static_cast<float>(pRec->pImage->m_nHeight)};
    }
    if (pRec->pAnimation != nullptr && m_DisplaySettings.m_blCustomMouseCursor) {
        CGRect rect;
        if (g_pSpriteServices == nullptr ||
            !g_pSpriteServices->GetSpriteAnimationRect(&rect, pRec->pAnimation))
            return CGVec2{0.0f, 0.0f};
        // The animation's size is its rectangle's extent; a failed query gives zero.
        return CGVec2{rect.right - rect.left, rect.bottom - rect.top};
    }
    if (pRec->hCursor != nullptr) {
        CURSORINFO info = {};
        info.cbSize = sizeof info;
        ICONINFO icon = {};
        BITMAP bm = {};
        // Measures whatever cursor the system currently shows, read from GetCursorInfo, not this
        // record's handle.
        if (!::GetCursorInfo(&info) || !::GetIconInfo(info.hCursor, &icon)) return CGVec2{0.0f, 0.0f};
        // The colour bitmap is tried first; a monochrome cursor has only a mask, whose height
        // covers both its AND and XOR halves.
        if (::GetObjectW(icon.hbmColor, sizeof bm, &bm) == 0 &&
            ::GetObjectW(icon.hbmMask, sizeof bm, &bm) == 0)
            return CGVec2{0.0f, 0.0f};
        return CGVec2{static_cast<float>(bm.bmWidth), static_cast<float>(bm.bmHeight)};
    }
    return CGVec2{0.0f, 0.0f};
}

// ---- Cursor steps of the device cycle ----------------------------------------------------------

void CGERenderer::CursorsOnResources(int32_t nResType, bool blCreate) {
    if (g_pSpriteServices == nullptr) return;
    for (uint32_t i = 0; i < m_arrCursors.GetCount(); ++i) {
        // nResType is passed on unchanged so each animation frees or recreates only that kind of
        // resource.
        CRefCounter* pAnimation = m_arrCursors.GetAt(i)->record.pAnimation;
        if (pAnimation == nullptr) continue;
        if (blCreate) {
            g_pSpriteServices->SpriteAnimationOnRecreateResources(pAnimation, this, nResType);
        } else {
            g_pSpriteServices->SpriteAnimationOnFreeResources(pAnimation, this, nResType);
        }
    }
}

void CGERenderer::CursorTableCleanUp() {
    // DeleteAll destroys the entries and so their records, which is why the current record pointer
    // is cleared with them.
    m_arrCursors.DeleteAll();
    m_pCurrentCursor = nullptr;
}

void CGERenderer::PresentCursor() {
    const SGERCursorRecord* pRec = m_pCurrentCursor;
    if (pRec == nullptr || pRec->pAnimation == nullptr || !m_DisplaySettings.m_blCustomMouseCursor ||
        m_blCursorHidden || g_pSpriteServices == nullptr) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    GetMouseClientPos(&x, &y);
    // Half a pixel up and left, as the 2D quads are drawn: the sprite's texels then lie on the
    // pixels' centres. From the texel edge the filter would blend into its first row and column
    // half of the picture's far edge (the picture wraps): a dark dash across the tip's row.
    CGMatrix mat;
    mat.SetTranslation(x - 0.5f, y - 0.5f, 0.0f);
    // The sprite is drawn relative to this world matrix, which puts its origin at the mouse.
    SetWorldMatrix(mat);
    BeginScene();
    {
        // The cursor lies over everything the frame drew, whatever depth its sprite carries.
        const CGDepthTestOff depthTestOff(this);
        // The depth-test guard is scoped so depth testing is restored before EndScene.
        g_pSpriteServices->DrawSpriteAnimation(pRec->pAnimation, this);
    }
    EndScene();
}

void CGERenderer::UpdateCursorAnimation(float fTimeStep) {
    const SGERCursorRecord* pRec = m_pCurrentCursor;
    if (pRec == nullptr || pRec->pAnimation == nullptr || !m_DisplaySettings.m_blCustomMouseCursor ||
        g_pSpriteServices == nullptr) {
        return;
    }
    // Unlike PresentCursor, this ignores m_blCursorHidden, so the animation keeps running while
    // the mouse is outside the window.
    g_pSpriteServices->UpdateSpriteAnimation(pRec->pAnimation, fTimeStep, nullptr, nullptr);
}

} // namespace DI20
