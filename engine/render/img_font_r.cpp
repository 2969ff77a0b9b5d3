/*
 * Turns shared font data into a drawable font. Create copies the metrics and name, shares the
 * table and picture, and makes the managed texture and the pure effect through OnCreateResources.
 * Either resource kind can be dropped by OnReleaseResources and made again from the kept picture.
 * GetTextWidth and DrawText walk a string with the same gap rules, so the measured width matches
 * the advance drawn. DrawText fills the renderer's dynamic vertex buffer through BuildGlyphQuad
 * and flushes through DrawBatch whenever the batch limit is reached.
 */
#include "engine/render/img_font_r.h"

#include "engine/core/vertex_ct1.h"
#include "engine/render/img32.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cstdint>

namespace DI20 {

CGImgFontR::~CGImgFontR() {
    Clear();
}

void CGImgFontR::Clear() {
    m_Metrics = SGFontMetrics();
    m_strName.Empty();
    m_pTexture = nullptr;
    m_pMarkup = nullptr;
    m_pImage = nullptr;
    m_pEffect = nullptr;
    m_hTexDiffuse = m_hWVP = m_hTexFilter = m_hZEnable = m_hColorOp = nullptr;
    // A 1 x 1 size keeps BuildGlyphQuad's divisions finite until a texture's size is known.
    m_fTextureWidth = 1.0f;
    m_fTextureHeight = 1.0f;
}

bool CGImgFontR::Create(CGERenderer* pRenderer, CGImgFont* pData) {
    if (pRenderer == nullptr || pData == nullptr) return false;
    Clear();
    m_Metrics = pData->m_Metrics;
    m_strName.Assign(pData->m_strName);
    m_pMarkup.Reset(pData->m_pMarkup);
    m_pImage.Reset(pData->m_pImage);
    // Both kinds are made even when the first fails; the two results are combined only afterwards.
    const bool blPure = OnCreateResources(nEDXRT_Pure, pRenderer);
    const bool blManaged = OnCreateResources(nEDXRT_Managed, pRenderer);
    return blPure && blManaged;
}

bool CGImgFontR::OnCreateResources(int32_t nResType, CGERenderer* pRenderer) {
    if (pRenderer == nullptr) return false;
    if (nResType == nEDXRT_Managed && m_pTexture == nullptr) {
        if (m_pImage == nullptr) return false;
        // The picture takes the font's name, because the renderer shares a picture's texture under
        // the picture's name.
        m_pImage->GetName().Assign(m_strName);
        pRenderer->EnterDataFolder();
        m_pTexture = TRefPtr<CGERTexture>::Adopt(pRenderer->CreateSharedTextureFromImg32(m_pImage));
        if (m_pTexture == nullptr) return false;
        D3DSURFACE_DESC desc = {};
        // When the level size cannot be read, the previous size (1 x 1 after Clear) stays.
        if (m_pTexture->GetLevelDesc(&desc)) {
            m_fTextureWidth = static_cast<float>(desc.Width);
            m_fTextureHeight = static_cast<float>(desc.Height);
        }
        return true;
    }
    if (nResType == nEDXRT_Pure && m_pEffect == nullptr) {
        m_pEffect.Reset(pRenderer->GetEffect(u"text_render.fxo"));
        // Without the effect, the handles stay null and DrawText draws nothing.
        if (m_pEffect != nullptr) {
            m_hTexDiffuse = m_pEffect->GetParameterByName(nullptr, "g_texDiffuse");
            m_hWVP = m_pEffect->GetParameterByName(nullptr, "g_mtrxWVP");
            m_hTexFilter = m_pEffect->GetParameterByName(nullptr, "g_dwTexFilter");
            m_hZEnable = m_pEffect->GetParameterByName(nullptr, "g_dwZEnable");
            m_hColorOp = m_pEffect->GetParameterByName(nullptr, "g_dwColorOp");
        }
        return true;
    }
    // This is reached when the asked kind already exists or is neither kind.
    return true;
}

void CGImgFontR::OnReleaseResources(int32_t nResType) {
    if (nResType == nEDXRT_Managed) {
        m_pTexture = nullptr;
    } else if (nResType == nEDXRT_Pure) {
        m_pEffect = nullptr;
        // The handles belong to the released effect and are cleared with it.
        m_hTexDiffuse = m_hWVP = m_hTexFilter = m_hZEnable = m_hColorOp = nullptr;
    }
}

int32_t CGImgFontR::GetTextWidth(const char16_t* szText, int32_t nLength) const {
    if (szText == nullptr || m_pMarkup == nullptr) return 0;
    if (nLength <= 0) nLength = WideLength(szText);
    // Summed in 64 bits and clamped: a long text of wide glyphs cannot wrap around.
    int64_t nWidth = 0;
    for (int32_t i = 0; i < nLength; ++i) {
        const SGFontGlyph* g = m_pMarkup->FindGlyph(szText[i]);
        if (g == nullptr) continue;
        // Worked: for "AB", take A 10 wide, B 8 wide, spacing 1, A's gap after 2 and B's gap
        // before 3. That gives (10 + 1 + 2) + (8 + 1 + 3) = 25. A's gap before and B's gap after
        // are not added.
        nWidth += int64_t{g->nWidth} + m_Metrics.nLetterSpacing;
        if (i > 0) nWidth += g->nGapBefore;
        if (i < nLength - 1) nWidth += g->nGapAfter;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(nWidth, INT32_MIN, INT32_MAX));
}

int32_t CGImgFontR::GetCharAdvance(uint32_t nCode) const {
    const SGFontGlyph* g = m_pMarkup != nullptr ? m_pMarkup->FindGlyph(nCode) : nullptr;
    if (g == nullptr) return 0;
    // Unlike GetTextWidth, both gaps always count here and the letter spacing does not.
    const int64_t nAdvance = int64_t{g->nGapBefore} + g->nGapAfter + g->nWidth;
    return static_cast<int32_t>(std::clamp<int64_t>(nAdvance, INT32_MIN, INT32_MAX));
}

bool CGImgFontR::HasGlyph(uint32_t nCode) const {
    return m_pMarkup != nullptr && m_pMarkup->FindGlyph(nCode) != nullptr;
}

void CGImgFontR::BuildGlyphQuad(CVertexCT1* pOut, const SGFontGlyph& glyph, float x, float y, float z,
                                uint32_t nColor) const {
    // The half-pixel shift lines texel centres up with pixel centres under Direct3D 9's
    // rasterisation rules.
    const float left = x - 0.5f;
    const float top = y - 0.5f;
    const float right = x + static_cast<float>(glyph.nWidth) - 0.5f;
    const float bottom = y + static_cast<float>(glyph.nHeight) - 0.5f;
    // Picture pixels become texture coordinates. Worked: glyph x 64 with width 16 in a 256-wide
    // texture gives u from 0.25 to 0.3125.
    const float u0 = static_cast<float>(glyph.x) / m_fTextureWidth;
    const float v0 = static_cast<float>(glyph.y) / m_fTextureHeight;
    const float u1 = static_cast<float>(glyph.x + glyph.nWidth) / m_fTextureWidth;
    const float v1 = static_cast<float>(glyph.y + glyph.nHeight) / m_fTextureHeight;
    // Two triangles make the quad: left-bottom, left-top, right-bottom, then left-top, right-top,
    // right-bottom. That is six vertices, as kGlyphQuadBytes counts.
    pOut[0] = {left, bottom, z, nColor, u0, v1};
    pOut[1] = {left, top, z, nColor, u0, v0};
    pOut[2] = {right, bottom, z, nColor, u1, v1};
    pOut[3] = {left, top, z, nColor, u0, v0};
    pOut[4] = {right, top, z, nColor, u1, v0};
    pOut[5] = {right, bottom, z, nColor, u1, v1};
}

void CGImgFontR::DrawBatch(CGERenderer* pRenderer, uint32_t nQuads) {
    if (nQuads == 0) return;
    UINT nPasses = 0;
    // Draws pass 0 only, starting from vertex 0 of the buffer just filled, with two triangles per
    // quad.
    m_pEffect->Begin(&nPasses, 0);
    m_pEffect->BeginPass(0);
    pRenderer->PeekDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * nQuads);
    m_pEffect->EndPass();
    m_pEffect->End();
}

int32_t CGImgFontR::DrawText(CGERenderer* pRenderer, const char16_t* szText, int32_t nLength, float x,
                             float y, float z, uint32_t nColor, int32_t nFlags) {
    if (pRenderer == nullptr || m_pMarkup == nullptr || m_pTexture == nullptr || szText == nullptr ||
        m_pEffect == nullptr || pRenderer->PeekDevice() == nullptr) {
        return 0;
    }
    const auto pBuffer = TRefPtr<CGERDynamicVB>::Adopt(pRenderer->GetDynamicVB());
    if (pBuffer == nullptr) return 0;
    // Worked: a 14400-byte buffer holds 100 quads, so at most 98 are drawn per call. With room for
    // fewer than 3 quads, nothing is drawn.
    const uint32_t nCapacity = pBuffer->m_nCapacity / kGlyphQuadBytes;
    if (nCapacity < 3) return 0;
    const uint32_t nLimit = nCapacity - 2;
    if (nLength < 1) nLength = WideLength(szText);

    // Centring halves the width with a shift. All offsets are applied before x and y are cut to
    // whole pixels.
    if ((nFlags & EGTF_CenterX) != 0) x -= static_cast<float>(GetTextWidth(szText, nLength) >> 1);
    if ((nFlags & EGTF_Right) != 0) x -= static_cast<float>(GetTextWidth(szText, nLength));
    if ((nFlags & EGTF_CenterY) != 0) y -= static_cast<float>(m_Metrics.nLineHeight >> 1);
    if ((nFlags & EGTF_Bottom) != 0) y -= static_cast<float>(m_Metrics.nLineHeight);
    if ((nFlags & EGTF_VertOffset2) != 0) y -= static_cast<float>(m_Metrics.nVertOffset2);
    if ((nFlags & EGTF_VertOffset1) != 0) y -= static_cast<float>(m_Metrics.nVertOffset1);
    x = static_cast<float>(TruncToInt32(x));
    y = static_cast<float>(TruncToInt32(y));

    pRenderer->SetVertexFmt(0);
    pRenderer->SetVertexBuffer(pBuffer);
    m_pEffect->SetInt(m_hTexFilter, (nFlags & EGTF_Linear) != 0 ? 2 : 1);
    m_pEffect->SetInt(m_hZEnable, (nFlags & EGTF_ZTest) != 0 ? 1 : 0);
    m_pEffect->SetInt(m_hColorOp, (nFlags & EGTF_Modulate2X) != 0 ? 5 : 4);
    m_pTexture->MarkUsed(pRenderer);
    m_pEffect->SetTexture(m_hTexDiffuse, m_pTexture->GetD3DTexture());
    m_pEffect->SetMatrix(m_hWVP, reinterpret_cast<const D3DMATRIX*>(pRenderer->GetWorldViewProjMatrix().m));

    // The shadow keeps the colour's alpha scaled to 6/10 and zeroes the colour bits. Worked: alpha
    // 255 gives 153, a shadow of 0x99000000.
    const uint32_t nShadow = ((nColor >> 24) * 6 / 10) << 24;
    const bool blShadow = (nFlags & EGTF_Shadow) != 0;
    int64_t nAdvance = 0;
    uint32_t nQuads = 0;
    // A discard lock costs what it spans: lock room for the glyphs still to come, not the whole buffer.
    const int64_t nQuadsPerGlyph = blShadow ? 2 : 1;
    const auto LockFor = [&](int32_t nFrom) {
        // Worked: 5 glyphs left with shadows ask for 10 quads of room; the clamp keeps the request
        // between 1 and nLimit. Codes without a glyph still count, so the room can exceed what is
        // written but never falls short.
        const int64_t nWanted = std::clamp<int64_t>((int64_t{nLength} - nFrom) * nQuadsPerGlyph, 1, nLimit);
        return static_cast<CVertexCT1*>(pBuffer->Lock(static_cast<uint32_t>(nWanted) * kGlyphQuadBytes));
    };
    auto* pVertices = LockFor(0);
    for (int32_t i = 0; i < nLength && pVertices != nullptr; ++i) {
        const SGFontGlyph* g = m_pMarkup->FindGlyph(szText[i]);
        if (g == nullptr) continue;
        const float gy = y + static_cast<float>(g->nYOffset);
        if (i > 0) {
            x += static_cast<float>(g->nGapBefore);
            nAdvance += g->nGapBefore;
        }
        if (blShadow) {
            BuildGlyphQuad(pVertices + 6 * nQuads, *g, x + 1.0f, gy + 1.0f, z + 1.0f, nShadow);
            // A flush between a shadow and its glyph relocks from i, since glyph i's own quad is
            // still to come.
            if (++nQuads >= nLimit) {
                pBuffer->Unlock();
                DrawBatch(pRenderer, nQuads);
                nQuads = 0;
                pVertices = LockFor(i);
                if (pVertices == nullptr) break;
            }
        }
        BuildGlyphQuad(pVertices + 6 * nQuads, *g, x, gy, z, nColor);
        if (++nQuads >= nLimit) {
            pBuffer->Unlock();
            DrawBatch(pRenderer, nQuads);
            nQuads = 0;
            // A null lock here ends the loop through its condition, and the final unlock below is
            // then skipped.
            pVertices = LockFor(i + 1);
        }
        // The advance and gaps are added as GetTextWidth adds them. nAdvance mirrors x in 64 bits
        // for the answer.
        x += static_cast<float>(g->nWidth + m_Metrics.nLetterSpacing);
        nAdvance += int64_t{g->nWidth} + m_Metrics.nLetterSpacing;
        if (i < nLength - 1) {
            x += static_cast<float>(g->nGapAfter);
            nAdvance += g->nGapAfter;
        }
    }
    // Draws the quads left since the last flush; DrawBatch returns at once for an empty batch.
    if (pVertices != nullptr) {
        pBuffer->Unlock();
        DrawBatch(pRenderer, nQuads);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(nAdvance, INT32_MIN, INT32_MAX));
}

} // namespace DI20
