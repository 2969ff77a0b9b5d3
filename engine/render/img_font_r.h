// DI20::CGImgFontR: the renderer's bitmap font. Made from a font's data (img_font.h): it shares
// the glyph table and the picture, holds the picture's texture (kind nEDXRT_Managed) and the
// "text_render.fxo" effect (kind nEDXRT_Pure), measures strings and draws them through the
// renderer's dynamic vertex buffer, at most (buffer bytes / 144) - 2 glyph quads per draw call.
// The GUI shares one per font file; the renderer holds one as its system font for the
// frames-per-second text.
//
// Text flags of DrawText: 0x1 centred on x, 0x4 right-aligned at x, 0x2 centred on y, 0x8 bottom
// at y, 0x10 / 0x20 raised by the first / second vertical offset (applied in the order 0x1, 0x4,
// 0x2, 0x8, 0x20, 0x10, then x and y truncated); 0x40 linear filtering, 0x80 depth test, 0x100
// drop shadow (black at 6/10 of the colour's alpha, one pixel right, down and deeper, drawn
// before its glyph), 0x200 doubled colour modulation; 0x400 and 0x800 belong to the text block.
//
// Codes in no range of the glyph table have no glyph: they are neither measured nor drawn, and
// the gaps of their neighbours still follow the neighbours' own places in the string.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/render/img_font.h"
#include "engine/render/texture.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
struct CVertexCT1;

enum EGTextFlags : int32_t {
    EGTF_CenterX = 0x1,
    EGTF_CenterY = 0x2,
    EGTF_Right = 0x4,
    EGTF_Bottom = 0x8,
    EGTF_VertOffset1 = 0x10,
    EGTF_VertOffset2 = 0x20,
    EGTF_Linear = 0x40,
    EGTF_ZTest = 0x80,
    EGTF_Shadow = 0x100,
    EGTF_Modulate2X = 0x200,
    EGTF_Outline4 = 0x400,
    EGTF_Outline8 = 0x800,
};

// Bytes of one glyph quad in the vertex buffer: six 24-byte vertices.
constexpr uint32_t kGlyphQuadBytes = 144;

class CGImgFontR : public CRefCounter {
public:
    CGImgFontR() = default;

    // Takes the data's metrics and name, shares its glyph table and picture, and makes both
    // resource kinds. False for a null renderer or data, or when a kind could not be made (the
    // metrics and the table are kept, so the font still measures).
    bool Create(CGERenderer* pRenderer, CGImgFont* pData);
    // Managed: the picture's shared texture (false without a picture or when it fails). Pure: the
    // effect and its five parameters (true even without the effect). Each only when missing.
    bool OnCreateResources(int32_t nResType, CGERenderer* pRenderer);
    void OnReleaseResources(int32_t nResType);
    // Metrics 0, name empty, texture, table, picture and effect released, texture size 1 x 1.
    void Clear();

    // Pixels of the first nLength units (up to the terminator when nLength <= 0); 0 for null or
    // without a glyph table.
    int32_t GetTextWidth(const char16_t* szText, int32_t nLength) const;
    // gap before + width + gap after of the code's glyph; 0 without one.
    int32_t GetCharAdvance(uint32_t nCode) const;
    bool HasGlyph(uint32_t nCode) const;
    // Draws the string; answers the pen advance drawn, 0 when nothing could be drawn (no renderer,
    // table, texture, string, effect or vertex buffer). Virtual so that the text block's callers
    // can be watched.
    virtual int32_t DrawText(CGERenderer* pRenderer, const char16_t* szText, int32_t nLength, float x,
                             float y, float z, uint32_t nColor, int32_t nFlags);
    // The six vertices of a glyph at pen (x, y).
    void BuildGlyphQuad(CVertexCT1* pOut, const SGFontGlyph& glyph, float x, float y, float z,
                        uint32_t nColor) const;

    const CGString& GetName() const { return m_strName; }
    const SGFontMetrics& GetMetrics() const { return m_Metrics; }
    int32_t GetLineHeight() const { return m_Metrics.nLineHeight; }
    int32_t GetLetterSpacing() const { return m_Metrics.nLetterSpacing; }
    CFontSymbolsMarkup* GetMarkup() const { return m_pMarkup; }
    CGERTexture* GetTexture() const { return m_pTexture; }
    ID3DXEffect* GetEffect() const { return m_pEffect; }
    float GetTextureWidth() const { return m_fTextureWidth; }
    float GetTextureHeight() const { return m_fTextureHeight; }

protected:
    ~CGImgFontR() override;

private:
    void DrawBatch(CGERenderer* pRenderer, uint32_t nQuads);

    CGString m_strName;
    SGFontMetrics m_Metrics;
    TRefPtr<CFontSymbolsMarkup> m_pMarkup; // shared with the data
    TRefPtr<CGERTexture> m_pTexture;
    plat::TDevicePtr<ID3DXEffect> m_pEffect;
    D3DXHANDLE m_hTexDiffuse = nullptr;
    D3DXHANDLE m_hWVP = nullptr;
    D3DXHANDLE m_hTexFilter = nullptr;
    D3DXHANDLE m_hZEnable = nullptr;
    D3DXHANDLE m_hColorOp = nullptr;
    float m_fTextureWidth = 1.0f;
    float m_fTextureHeight = 1.0f;
    TRefPtr<CGImg32> m_pImage; // shared with the data
};

} // namespace DI20
