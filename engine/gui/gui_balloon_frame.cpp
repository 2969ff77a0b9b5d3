/*
 * Draws speech-balloon frames as tiled quads. ForEachPiece asks the frame layout for the pieces
 * around a rectangle. DrawTiles cuts each piece into tile-sized quads and passes them to a sink.
 * Draw feeds them into the renderer's dynamic vertex buffer through CBufferSink, which draws and
 * relocks each time the buffer fills. The file also holds the frame's settings, their copy and
 * reset, the record parts both balloon controls share, and the enum tables their property rows
 * use.
 */
#include "engine/gui/gui_balloon_frame.h"

#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/core/vertex_ct1.h"
#include "engine/gui/gui_control.h"
#include "engine/objects/balloon_frame_layout.h"
#include "engine/objects/rect_helpers.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/vertex_buffers.h"

#include <cmath>

namespace DI20 {

namespace {

// Six 24-byte vertices per piece.
constexpr uint32_t kQuadBytes = 144;

// Writes pieces into the renderer's dynamic buffer and draws each full buffer.
class CBufferSink : public IGUIBalloonPieceSink {
public:
    CBufferSink(CGERenderer* renderer, CGERDynamicVB* buffer, uint32_t capacity)
        : m_pRenderer(renderer), m_pBuffer(buffer), m_nCapacity(capacity) {
        // The buffer is locked once at construction; when the lock fails, Locked answers false and
        // Draw stops before setting any render state.
        m_pVertices = static_cast<CVertexCT1*>(buffer->Lock(0));
    }
    bool Locked() const { return m_pVertices != nullptr; }
    bool AddPiece(const CGRect& rect, float u0, float v0, float u1, float v1, uint32_t colour) override {
        if (!m_pVertices) return false;
        // Each quad takes six vertices, two triangles of three.
        CVertexCT1* at = m_pVertices + 6 * m_nQuads;
        BuildQuadTriangles(at, at + 3, &rect, colour, u0, v0, u1, v1);
        // When the buffer holds its capacity of quads, it is drawn and relocked from the start. A
        // failed relock returns false, which stops the frame drawing.
        if (++m_nQuads < m_nCapacity) return true;
        Flush();
        m_pVertices = static_cast<CVertexCT1*>(m_pBuffer->Lock(0));
        if (!m_pVertices) CoreLogFailure(u"CGUIBalloonFrame::DrawTiles", u"relocking the vertex buffer");
        return m_pVertices != nullptr;
    }
    void Flush() {
        m_pBuffer->Unlock();
        if (m_nQuads > 0 && m_pRenderer->PeekDevice())
            m_pRenderer->PeekDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * m_nQuads);
        m_nQuads = 0;
    }
    void Finish() {
        // Only a still-locked buffer is flushed, so a failed relock draws nothing more.
        if (m_pVertices) Flush();
        m_pVertices = nullptr;
    }

private:
    CGERenderer* m_pRenderer;
    CGERDynamicVB* m_pBuffer;
    uint32_t m_nCapacity;
    CVertexCT1* m_pVertices = nullptr;
    uint32_t m_nQuads = 0;
};

} // namespace

// Name and value arrays run in parallel for the enum property rows.
constinit const char16_t* const g_szGUIAppendixNames[kGUIAppendixTypeCount] = {
    u"None",     u"Left-Top",  u"Left-Bottom", u"Right-Top",   u"Right-Bottom",
    u"Top-Left", u"Top-Right", u"Bottom-Left", u"Bottom-Right"};
constinit const int32_t g_nGUIAppendixValues[kGUIAppendixTypeCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constinit const char16_t* const g_szGUITileSizeNames[4] = {u"16 x 16", u"32 x 32", u"64 x 64", u"128 x 128"};
constinit const int32_t g_nGUITileSizeValues[4] = {16, 32, 64, 128};

float ClampGUIAppendixPos(float value) {
    // The negated test also sends NaN to 0. Example: -2 gives 0, 0.3 stays, 1.7 gives 1.
    if (!(value > 0.0f)) return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

CGUIBalloonFrame::CGUIBalloonFrame() = default;

CGUIBalloonFrame::~CGUIBalloonFrame() {
    ReleaseTexture();
}

void CGUIBalloonFrame::ReleaseTexture() {
    m_pTexture = nullptr;
}

void CGUIBalloonFrame::ReloadTexture(CGERenderer* renderer) {
    ReleaseTexture();
    if (!renderer) return;
    renderer->EnterDataFolder();
    m_pTexture = TRefPtr<CGERTexture>::Adopt(
        renderer->LoadTexture(D3DFMT_A8R8G8B8, m_strTexName.GetText(), nullptr, true, 1, 1, D3DPOOL_MANAGED));
    if (!m_pTexture) return;
    D3DSURFACE_DESC desc{};
    if (m_pTexture->GetLevelDesc(&desc)) {
        m_fTexWidth = static_cast<float>(desc.Width);
        m_fTexHeight = static_cast<float>(desc.Height);
    }
}

void CGUIBalloonFrame::ResetSettings() {
    // The texture name, colours, vertical margin and full-screen flag keep their values.
    ReleaseTexture();
    m_fDelayComplete = 0.0f;
    m_nTileSize = 32;
    m_fBorderMarginH = 0.0f;
    m_fAppendixPos = 0.5f;
    m_blEnableAddCorner = false;
    m_nAddCornerDX = 0;
    m_nAddCornerDY = 0;
    m_nAppendixType = 0;
    m_blEnableTopCenter = false;
    m_blEnableBtmCenter = false;
    m_nCenterDX = 0;
    m_nCenterDY = 0;
}

void CGUIBalloonFrame::CopyFrameFrom(const CGUIBalloonFrame& other) {
    // A self-copy returns at once.
    if (&other == this) return;
    m_strTexName.Assign(other.m_strTexName);
    m_nTileSize = other.m_nTileSize;
    m_dwBackColor = other.m_dwBackColor;
    m_dwBorderColor = other.m_dwBorderColor;
    m_fBorderMarginH = other.m_fBorderMarginH;
    m_fBorderMarginV = other.m_fBorderMarginV;
    m_blFullScreenRect = other.m_blFullScreenRect;
    m_blEnableAddCorner = other.m_blEnableAddCorner;
    m_nAddCornerDX = other.m_nAddCornerDX;
    m_nAddCornerDY = other.m_nAddCornerDY;
    m_nAppendixType = other.m_nAppendixType;
    m_fAppendixPos = other.m_fAppendixPos;
    m_blEnableTopCenter = other.m_blEnableTopCenter;
    m_blEnableBtmCenter = other.m_blEnableBtmCenter;
    m_nCenterDX = other.m_nCenterDX;
    m_nCenterDY = other.m_nCenterDY;
    m_fDelayComplete = other.m_fDelayComplete;
    // The texture is shared by reference, not reloaded, so its size is copied along with it.
    m_pTexture.Reset(other.m_pTexture);
    m_fTexWidth = other.m_fTexWidth;
    m_fTexHeight = other.m_fTexHeight;
}

void CGUIBalloonFrame::WriteTiles(CGRecordWriter& w) const {
    w.WriteFloat(m_fDelayComplete);
    w.WriteInt32(m_nTileSize);
    w.WriteString(m_strTexName);
    // Widths must match ReadTiles pair by pair: the extra-corner flag is four bytes here, while
    // the centre flags below are one byte each.
    w.WriteBool32(m_blEnableAddCorner);
    w.WriteInt32(m_nAddCornerDX);
    w.WriteInt32(m_nAddCornerDY);
}

void CGUIBalloonFrame::ReadTiles(CGRecordReader& r) {
    m_fDelayComplete = r.ReadFloat();
    m_nTileSize = r.ReadInt32();
    r.ReadString(m_strTexName);
    m_blEnableAddCorner = r.ReadBool32();
    m_nAddCornerDX = r.ReadInt32();
    m_nAddCornerDY = r.ReadInt32();
}

void CGUIBalloonFrame::WriteAppendix(CGRecordWriter& w) const {
    w.WriteInt32(m_nAppendixType);
    w.WriteFloat(m_fAppendixPos);
}

void CGUIBalloonFrame::ReadAppendix(CGRecordReader& r) {
    m_nAppendixType = r.ReadInt32();
    // Kept as read; the drawing clamps it.
    m_fAppendixPos = r.ReadFloat();
}

void CGUIBalloonFrame::WriteCenters(CGRecordWriter& w) const {
    w.WriteBool8(m_blEnableTopCenter);
    w.WriteBool8(m_blEnableBtmCenter);
    w.WriteInt32(m_nCenterDX);
    w.WriteInt32(m_nCenterDY);
}

void CGUIBalloonFrame::ReadCenters(CGRecordReader& r) {
    m_blEnableTopCenter = r.ReadBool8();
    m_blEnableBtmCenter = r.ReadBool8();
    m_nCenterDX = r.ReadInt32();
    m_nCenterDY = r.ReadInt32();
}

bool CGUIBalloonFrame::DrawTiles(const CGRect& rect, int32_t column, int32_t row, uint32_t colour,
                                 bool mirrorX, bool mirrorY, IGUIBalloonPieceSink& sink) const {
    const float s = static_cast<float>(m_nTileSize);
    // Every piece of this call uses the same tile coordinates.
    const SBalloonTileUV uv =
        BalloonTileUV(column, row, m_nTileSize, m_fTexWidth, m_fTexHeight, mirrorX, mirrorY);
    // A tile size of 0 or less never advances; a non-finite rectangle never ends.
    if (m_nTileSize <= 0 || !std::isfinite(rect.left) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top) || !std::isfinite(rect.bottom))
        return true;
    const float height = rect.bottom - rect.top;
    const float width = rect.right - rect.left;
    if (height <= 0.0f) return true;
    int64_t pieces = 0;
    // Example: a rectangle 80 wide and 40 high with tile size 32 gives rows 32 and 8 high. Each
    // row holds pieces 32, 32 and 16 wide, so six pieces in all.
    for (float h = height, top = rect.top; h > 0.0f; h -= s, top += s) {
        const float rowHeight = h < s ? h : s;
        for (float w = width, left = rect.left; w > 0.0f; w -= s, left += s) {
            if (++pieces > kGUIMaxBalloonPieces) {
                CoreLogFailure(u"CGUIBalloonFrame::DrawTiles",
                               u"more pieces than one rectangle may hold; the rest left out");
                // Returning true lets ForEachPiece go on to the frame's other pieces.
                return true;
            }
            const float pieceWidth = w < s ? w : s;
            const CGRect piece{left, top, left + pieceWidth, top + rowHeight, 0.0f};
            if (!sink.AddPiece(piece, uv.u0, uv.v0, uv.u1, uv.v1, colour)) return false;
        }
    }
    return true;
}

void CGUIBalloonFrame::ForEachPiece(const CGRect& rect, uint32_t back, uint32_t border,
                                    IGUIBalloonPieceSink& sink) const {
    // The appendix position is clamped here, whatever value the record stored.
    const SBalloonFrameStyle style{
        m_nTileSize,         m_nAppendixType,     ClampGUIAppendixPos(m_fAppendixPos),
        m_blEnableTopCenter, m_blEnableBtmCenter, m_nCenterDX,
        m_nCenterDY,         m_blEnableAddCorner, m_nAddCornerDX,
        m_nAddCornerDY};
    SBalloonPiece pieces[kBalloonMaxPieces];
    const int32_t count = LayOutBalloonFrame(rect, style, pieces);
    for (int32_t i = 0; i < count; ++i) {
        const SBalloonPiece& p = pieces[i];
        // A sink that stops ends the whole frame, not just this piece.
        if (!DrawTiles(p.rect, p.column, p.row, p.blBorder ? border : back, p.blMirrorX, p.blMirrorY, sink))
            return;
    }
}

void CGUIBalloonFrame::Draw(CGERenderer* renderer, const CGUIControl3& owner, const CGRect& rect,
                            float alpha) const {
    // Every return below leaves this push in place, so the caller's pop still balances.
    renderer->PushWorldMatrix();
    CGMatrix local;
    owner.GetLocalMatrix(local);
    renderer->MultiplyWorldMatrix(local);
    renderer->ApplyFixedFunctionTransforms();
    // Depth testing is off while this object lives, up to the end of Draw.
    const CGDepthTestOff depthTestOff(renderer);
    // Both colours are scaled by the alpha before any piece is built.
    const uint32_t back = MultiplyColorAlpha(m_dwBackColor, alpha);
    const uint32_t border = MultiplyColorAlpha(m_dwBorderColor, alpha);
    TRefPtr<CGERDynamicVB> buffer = TRefPtr<CGERDynamicVB>::Adopt(renderer->GetDynamicVB());
    if (!buffer) return;
    // Two quads of room are kept back. Example: a 14400-byte buffer holds 100 quads, so 98 are
    // used before each flush.
    const int64_t capacity = static_cast<int64_t>(buffer->m_nCapacity / kQuadBytes) - 2;
    if (capacity < 1) return;
    CBufferSink sink(renderer, buffer.Get(), static_cast<uint32_t>(capacity));
    if (!sink.Locked()) return;
    renderer->SetTextureStates2D(m_pTexture);
    renderer->SetVertexFmt(0);
    renderer->SetVertexBuffer(buffer.Get());
    ForEachPiece(rect, back, border, sink);
    // Draws the quads left after the last full buffer and leaves the buffer unlocked.
    sink.Finish();
}

} // namespace DI20
