// Mouse cursors: the image cursor (DI20::CGERMouseCursor, a picture shown as the device's hardware
// cursor) and the renderer's cursor table, which maps the game's cursor names ("default", "hand",
// "drag_object", "penalty", ...) to what can be shown: a Windows cursor from a .cur or .ani file,
// an image cursor from a .png, and a sprite animation (".sat", else ".fa") that the renderer draws
// itself at the mouse while custom cursors are on. The table is read from "MCT.loc" (name =
// file, relative to the data folder); the renderer's cursor operations live in CGERRenderer
// (renderer.h).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "platform/gfx/d3d9.h"
#include "platform/gfx/device_ptr.h"
#include "platform/win/win_cursors.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;

class CGERMouseCursor : public CRefCounter {
public:
    CGERMouseCursor() = default;

    // A system-memory A8R8G8B8 texture of one level from the picture file (CGERenderer::CreateTexture:
    // search folders, then the shipped name); its size is the picture's, the hot spot its top-left
    // corner. Null for a null name or renderer, without a device, or when the picture does not load.
    static CGERMouseCursor* CreateFromFile(const char16_t* szFileName, CGERenderer* pRenderer);
    // The texture's level 0 becomes the device cursor, which is shown. False without a renderer,
    // texture or device.
    bool Apply(CGERenderer* pRenderer);

    plat::TDevicePtr<IDirect3DTexture9> m_pTexture;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nHotSpotX = 0;
    int32_t m_nHotSpotY = 0;

protected:
    ~CGERMouseCursor() override;
};

// What a cursor name shows.
struct SGERCursorRecord {
    HCURSOR hCursor = nullptr;       // shared, never destroyed
    TRefPtr<CGERMouseCursor> pImage; // or null
    TRefPtr<CRefCounter> pAnimation; // or null (sprite-animation services)

    SGERCursorRecord() = default;
    SGERCursorRecord(const SGERCursorRecord&) = delete;
    SGERCursorRecord& operator=(const SGERCursorRecord&) = delete;
    ~SGERCursorRecord() { Release(); }
    // Drops the image and the animation; the handle is forgotten.
    void Release();
};

struct SGERCursorEntry {
    CGString strName; // first: the table orders entries by it
    SGERCursorRecord record;
};

// Entries ordered by name (exact UTF-16 comparison), grow step 32.
class CGERCursorTable : public TSortedObjectArray<SGERCursorEntry> {
public:
    CGERCursorTable();
    SGERCursorEntry* FindByName(const char16_t* szName) const;
};

} // namespace DI20
