// The speech balloon level object.
#include "engine/objects/balloon_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/core/vertex_ct1.h"
#include "engine/events/scene_api.h"
#include "engine/objects/balloon_frame_layout.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/rect_helpers.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_message_rows.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/vertex_buffers.h"

#include <cmath>

namespace DI20 {

namespace {

// Save writes records at this version. ReadBalloonFields reads fields depending on the version,
// and LoadState reads balloon fields at this version.
constexpr int32_t kBalloonVersion = 8;
// The state record's version, also stored in its second-stream header.
constexpr int32_t kBalloonStateVersion = 1;
// The exact flags and available flags the constructor installs.
constexpr uint32_t kBalloonFlags = 0x60000226u;
constexpr uint32_t kBalloonAvailable = 0x600002E6u;
// SetModal adds both bits to the flags and to the available flags.
constexpr uint32_t kModalFlags = EGLevObjFlags_WantUI | EGLevObjFlags_WantTU;
// The depth that HitTest and GetRealZ report for a modal or full-screen balloon.
constexpr float kModalDepth = -10000.0f;
// A tile quad is two triangles of three vertices. The vertex buffer's byte capacity is divided by
// this.
constexpr uint32_t kQuadBytes = 6 * sizeof(CVertexCT1);
// A piece needing more tiles than this is not painted.
constexpr double kMaxPieceTiles = 65536.0;
// The resource kind on which the tile texture is loaded again or released.
constexpr int32_t kResourceKindTextures = 16;

// Maps -0.2 to 0, 0.4 to 0.4 and 1.7 to 1.
float Clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

} // namespace

// Sets the class ID, the ID prefix "blmsg_" and a starting position of (150, 150, 150).
CGBalonMsgLevelObject::CGBalonMsgLevelObject() {
    m_nCLSID = EGLevObjCLSID_BalonMsg;
    m_strID.Assign(u"blmsg_");
    m_vPos = CGVec3{150.0f, 150.0f, 150.0f};
    // The text message's construction added its own bits: the balloon has exactly these.
    m_nFlags = (m_nFlags & ~0x60000426u) | kBalloonFlags;
    m_nAvailableFlags = (m_nAvailableFlags & ~0x600004E6u) | kBalloonAvailable;
}

// Drops the texture and renderer references.
CGBalonMsgLevelObject::~CGBalonMsgLevelObject() {
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
}

// Releases the texture and puts the frame style back to the constructor's values (32-pixel tiles,
// no pointer, pointer at 0.5, no ornaments or extra corners) before the base clean-up runs. The
// texture name and the on-close name are not reset here.
void CGBalonMsgLevelObject::CleanUp() {
    ReleaseTexture();
    m_nTileSize = 32;
    m_nAppendixType = 0;
    m_fAppendixPos = 0.5f;
    m_blEnableAddCorner = false;
    m_nAddCornerDX = m_nAddCornerDY = 0;
    m_blEnableTopCenter = m_blEnableBtmCenter = false;
    m_nCenterDX = m_nCenterDY = 0;
    m_pRenderer = nullptr;
    CGTxtMsgLevelObject::CleanUp();
}

// Keeps a reference to the renderer for LoadTexture and PlaceNearPoint, then passes both services
// to the base.
void CGBalonMsgLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    m_pRenderer.Reset(renderer);
    CGTxtMsgLevelObject::SetServices(renderer, sound);
}

// The text is rebuilt at once from the new localisation ID.
void CGBalonMsgLevelObject::SetLocID(const char16_t* id) {
    m_strLocID.Assign(id);
    RebuildText();
}

// ---- The dialog ----

void CGBalonMsgLevelObject::SetModal() {
    // The available flags are widened first so the modal bits survive masking. Flags outside the
    // available set are dropped.
    m_nAvailableFlags |= kModalFlags;
    const uint32_t before = m_nFlags & m_nAvailableFlags;
    m_nFlags = before | kModalFlags;
    m_blModalDialog = true;
    // Only bits that were not already set are reported. If WantUI was already on, only WantTU is
    // reported.
    OnFlagsChanged(m_nFlags & ~before, 0);
}

bool CGBalonMsgLevelObject::Close() {
    if (!m_blModalDialog || !(m_nFlags & EGLevObjFlags_Visible)) return false;
    // Visible is cleared only if it is an available flag.
    m_nFlags &= ~(EGLevObjFlags_Visible & m_nAvailableFlags);
    // IsAlive uses this to retire the dialog once it stops drawing.
    m_blClosed = true;
    OnFlagsChanged(0, EGLevObjFlags_Visible);
    // With no variable name or no frame, the balloon is still closed and the answer is true.
    if (m_strOnCloseVarName.GetLength() == 0 || !m_pFrame) return true;
    // The own frame first, then each parent frame in turn.
    TRefPtr<IGLevelFrame> frame(m_pFrame);
    // The first frame in the chain that knows the variable sets it to TRUE and the search stops.
    // If no frame knows it, nothing is set.
    while (frame) {
        const auto variable =
            TRefPtr<IGLogicVariable>::Adopt(frame->FindLogicVariable(m_strOnCloseVarName.GetText()));
        if (variable) {
            variable->SetValue(true);
            break;
        }
        // The adopted parent reference replaces the current one. A null parent ends the walk.
        frame = TRefPtr<IGLevelFrame>::Adopt(frame->GetParentFrame());
    }
    return true;
}

bool CGBalonMsgLevelObject::IsAlive() {
    // False only for a closed modal balloon that is no longer drawable. A non-modal balloon is
    // always alive here.
    return !(m_blModalDialog && m_blClosed && !IsDrawable());
}

void CGBalonMsgLevelObject::PlaceNearPoint(float x, float y) {
    // Without a renderer, the position and pointer stay as they were.
    if (!m_pRenderer) return;
    const float cx = static_cast<float>(m_pRenderer->GetClientSize().cx / 2);
    const float cy = static_cast<float>(m_pRenderer->GetClientSize().cy / 2);
    const bool right = x >= cx;
    const bool below = y >= cy;
    // The quadrant of the point relative to the screen's centre picks a top or bottom pointer
    // (types 5-8).
    m_nAppendixType = below ? (right ? 8 : 7) : (right ? 6 : 5);
    const float hw = 1.4f * (m_rcFrame.right - m_rcFrame.left) / 2.0f;
    const float hh = 1.4f * (m_rcFrame.bottom - m_rcFrame.top) / 2.0f;
    const float s = static_cast<float>(m_nTileSize);
    // The centre of the frame is pushed 1.4 half-sizes away from the point, plus a tile
    // vertically. For an 800 x 600 client, the point (600, 100), a 200 x 100 frame and s = 32:
    // right and not below gives type 6, hw = 140, hh = 70, and the position is (460, 202).
    SetPos(right ? x - hw : x + hw, below ? y - s - hh : y + s + hh, 0.0f);
}

// ---- Input and hits ----

bool CGBalonMsgLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    // The coordinates are ignored. A modal balloon closes once its delay has run out. The click is
    // always reported as handled.
    if (m_fDelayLeft <= 0.0f && m_blModalDialog) Close();
    return true;
}

// Input is consumed while the delay runs. After that, a modal balloon consumes exactly one more
// input, since m_blClickConsumed is never cleared here.
bool CGBalonMsgLevelObject::IsInputConsumed() {
    if (m_fDelayLeft >= 0.0f) return true;
    if (m_blModalDialog && !m_blClickConsumed) {
        m_blClickConsumed = true;
        return true;
    }
    return false;
}

bool CGBalonMsgLevelObject::HitTest(float x, float y, float* depth) {
    // An ordinary balloon is hit only inside its frame rectangle at its position. A modal or
    // full-screen balloon is hit everywhere, at kModalDepth.
    if (!m_blFullScreenRect && !m_blModalDialog) return HitTestRectAt(m_rcFrame, m_vPos, x, y, depth);
    if (depth) *depth = kModalDepth;
    return true;
}

float CGBalonMsgLevelObject::GetRealZ() {
    // Uses the same depth HitTest reports, so modal balloons sort with their hits.
    if (m_blFullScreenRect || m_blModalDialog) return kModalDepth;
    return m_vPos.z + m_rcFrame.z;
}

// ---- Cloning ----

CGBalonMsgLevelObject* CGBalonMsgLevelObject::Clone() {
    auto* clone = new CGBalonMsgLevelObject;
    // CopyMessageTo copies the text message part. The balloon fields, renderer and loaded texture
    // with its size are then taken over, so the clone can draw without loading. CopyFrom copies
    // the common properties last.
    CopyMessageTo(clone);
    clone->m_blModalDialog = m_blModalDialog;
    clone->m_blEnableAddCorner = m_blEnableAddCorner;
    clone->m_nAddCornerDX = m_nAddCornerDX;
    clone->m_nAddCornerDY = m_nAddCornerDY;
    clone->m_nTileSize = m_nTileSize;
    clone->m_nAppendixType = m_nAppendixType;
    clone->m_fAppendixPos = m_fAppendixPos;
    clone->m_strTexName.Assign(m_strTexName);
    clone->m_strOnCloseVarName.Assign(m_strOnCloseVarName);
    clone->m_blGenerateVar = m_blGenerateVar;
    clone->m_blEnableTopCenter = m_blEnableTopCenter;
    clone->m_blEnableBtmCenter = m_blEnableBtmCenter;
    clone->m_nCenterDX = m_nCenterDX;
    clone->m_nCenterDY = m_nCenterDY;
    clone->m_blModalDialogPosByTemplate = m_blModalDialogPosByTemplate;
    clone->m_pRenderer = m_pRenderer;
    clone->m_pTexture = m_pTexture;
    clone->m_fTexWidth = m_fTexWidth;
    clone->m_fTexHeight = m_fTexHeight;
    clone->CopyFrom(this);
    return clone;
}

// ---- The tile atlas ----

bool CGBalonMsgLevelObject::LoadTexture() {
    // The old texture is released before anything else, so any failure leaves the balloon with no
    // texture.
    ReleaseTexture();
    if (!m_pRenderer) return false;
    m_pRenderer->EnterDataFolder();
    m_pTexture = TRefPtr<CGERTexture>::Adopt(m_pRenderer->LoadTexture(
        D3DFMT_A8R8G8B8, m_strTexName.GetText(), nullptr, true, 1, 1, static_cast<D3DPOOL>(1)));
    if (!m_pTexture) return false;
    D3DSURFACE_DESC desc{};
    // If the level description cannot be read, the previous size is kept, and the answer is still
    // true.
    if (m_pTexture->GetLevelDesc(&desc)) {
        m_fTexWidth = static_cast<float>(desc.Width);
        m_fTexHeight = static_cast<float>(desc.Height);
    }
    return true;
}

void CGBalonMsgLevelObject::ReleaseTexture() {
    m_pTexture = nullptr;
}

// The font first, then the base. The tile texture is reloaded only for the texture resource kind.
void CGBalonMsgLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pFont) m_pFont->OnCreateResources(kind, renderer);
    CGTxtMsgLevelObject::OnRecreateResources(renderer, kind);
    if (kind == kResourceKindTextures) LoadTexture();
}

// The same order as OnRecreateResources, releasing instead of loading.
void CGBalonMsgLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (m_pFont) m_pFont->OnReleaseResources(kind);
    CGTxtMsgLevelObject::OnFreeResources(renderer, kind);
    if (kind == kResourceKindTextures) ReleaseTexture();
}

// The texture is loaded after the base has cached its own resources.
void CGBalonMsgLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGTxtMsgLevelObject::PrecacheResources(renderer, sound);
    LoadTexture();
}

// ---- Drawing ----

namespace {

// The buffer is always unlocked. Two triangles per quad are drawn, but only when there is at least
// one quad and the renderer has a device.
void FlushQuads(CGERenderer* renderer, CGERDynamicVB* buffer, uint32_t quads) {
    buffer->Unlock();
    if (quads > 0 && renderer->PeekDevice())
        renderer->PeekDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * quads);
}

} // namespace

// Fills rect row by row with tile-sized quads. The last row and column are cut at the rectangle's
// edge but keep the full tile's coordinates. A rectangle 100 wide with s = 32 gives ceil(3.125) =
// 4 columns: three of width 32 and one of width 4.
void CGBalonMsgLevelObject::PaintTiles(SPaintTarget& target, const CGRect& rect, int32_t column, int32_t row,
                                       uint32_t colour, bool mirrorX, bool mirrorY) {
    const float s = static_cast<float>(m_nTileSize);
    const SBalloonTileUV uv =
        BalloonTileUV(column, row, m_nTileSize, m_fTexWidth, m_fTexHeight, mirrorX, mirrorY);
    // A piece with zero, negative or NaN height draws nothing. A width of zero or less leaves the
    // inner loop empty.
    if (!(rect.bottom - rect.top > 0.0f)) return;
    const double columns = std::ceil((static_cast<double>(rect.right) - rect.left) / s);
    const double rows = std::ceil((static_cast<double>(rect.bottom) - rect.top) / s);
    if (!std::isfinite(rect.left) || !std::isfinite(rect.right) || !std::isfinite(rect.top) ||
        !std::isfinite(rect.bottom) || columns * rows > kMaxPieceTiles) {
        CoreLogFailure(u"CGBalonMsgLevelObject::PaintTiles", u"piece too large to paint");
        return;
    }
    for (float top = rect.top; top < rect.bottom && target.pVertices; top += s) {
        const float bottom = top + s < rect.bottom ? top + s : rect.bottom;
        for (float left = rect.left; left < rect.right && target.pVertices; left += s) {
            const CGRect quad{left, top, left + s < rect.right ? left + s : rect.right, bottom, 0.0f};
            CVertexCT1* at = target.pVertices + 6 * target.nQuads;
            BuildQuadTriangles(at, at + 3, &quad, colour, uv.u0, uv.v0, uv.u1, uv.v1);
            // When the batch is full, it is drawn and the buffer is locked again from the start.
            // If the lock fails, pVertices stays null, which stops this piece and every later
            // piece.
            if (++target.nQuads < target.nCapacity) continue;
            FlushQuads(target.pRenderer, target.pBuffer, target.nQuads);
            target.nQuads = 0;
            target.pVertices = static_cast<CVertexCT1*>(target.pBuffer->Lock(0));
            if (!target.pVertices)
                CoreLogFailure(u"CGBalonMsgLevelObject::PaintTiles", u"relocking the vertex buffer");
        }
    }
}

void CGBalonMsgLevelObject::PaintFrame(SPaintTarget& target, uint32_t fill, uint32_t border) {
    // The pointer position is clamped here, so a stored value outside [0, 1] still lays the
    // pointer inside its side.
    const SBalloonFrameStyle style{
        m_nTileSize, m_nAppendixType, Clamp01(m_fAppendixPos), m_blEnableTopCenter, m_blEnableBtmCenter,
        m_nCenterDX, m_nCenterDY,     m_blEnableAddCorner,     m_nAddCornerDX,      m_nAddCornerDY};
    SBalloonPiece pieces[kBalloonMaxPieces];
    const int32_t count = LayOutBalloonFrame(m_rcFrame, style, pieces);
    for (int32_t i = 0; i < count; ++i) {
        const SBalloonPiece& p = pieces[i];
        // The middle piece uses the fill (back) colour and every other piece the border colour.
        PaintTiles(target, p.rect, p.column, p.row, p.blBorder ? border : fill, p.blMirrorX, p.blMirrorY);
    }
}

bool CGBalonMsgLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGTextDrawScope textScope(renderer, m_vPos, m_fPulseScale, 0.0f);
    // The object's alpha is multiplied into the back, border and text colours.
    const float alpha = GetAlpha() * m_fAlpha;
    SPaintTarget target;
    target.pRenderer = renderer;
    const auto buffer = TRefPtr<CGERDynamicVB>::Adopt(renderer->GetDynamicVB());
    target.pBuffer = buffer;
    // Two quads of the buffer are kept back. A buffer of exactly ten quads' bytes gives batches of
    // 8.
    const int64_t capacity =
        target.pBuffer ? static_cast<int64_t>(target.pBuffer->m_nCapacity / kQuadBytes) - 2 : 0;
    // A tile size of 0 or less would never cover a piece; a buffer without room paints nothing.
    if (target.pBuffer && capacity >= 1 && m_nTileSize > 0) {
        target.nCapacity = static_cast<uint32_t>(capacity);
        target.pVertices = static_cast<CVertexCT1*>(target.pBuffer->Lock(0));
        if (target.pVertices) {
            renderer->SetTextureStates2D(m_pTexture);
            renderer->SetVertexFmt(0);
            renderer->SetVertexBuffer(target.pBuffer);
            PaintFrame(target, MultiplyColorAlpha(m_dwBackColor, alpha),
                       MultiplyColorAlpha(m_dwBorderColor, alpha));
            // A batch still locked after painting is drawn here. If relocking failed during
            // painting, nothing is left to draw.
            if (target.pVertices) FlushQuads(renderer, target.pBuffer, target.nQuads);
        }
    }
    // The buffer reference is dropped before the icon and text are drawn over the frame.
    target.pBuffer = nullptr;
    if (m_pIcon && m_pIcon->IsDrawable()) m_pIcon->Render(renderer);
    if (m_pFont)
        m_TextBlock.Draw(renderer, m_pFont, m_rcText, 3, static_cast<int32_t>(m_dwFontTextParams),
                         MultiplyColorAlpha(m_dwFontColor, alpha), 0xFF000000u);
    // The answer is true even when no frame could be painted.
    return true;
}

// ---- Records ----

void CGBalonMsgLevelObject::WriteBalloonFields(CGRecordWriter& w) {
    // Written in the same order ReadBalloonFields reads them.
    w.WriteInt32(m_nTileSize);
    w.WriteInt32(m_nAppendixType);
    w.WriteFloat(m_fAppendixPos);
    w.WriteString(m_strTexName);
    w.WriteBool32(m_blEnableAddCorner);
    w.WriteInt32(m_nAddCornerDX);
    w.WriteInt32(m_nAddCornerDY);
    w.WriteBool8(m_blModalDialog);
    w.WriteString(m_strOnCloseVarName);
    w.WriteBool8(m_blGenerateVar);
    w.WriteBool8(m_blEnableTopCenter);
    w.WriteBool8(m_blEnableBtmCenter);
    w.WriteInt32(m_nCenterDX);
    w.WriteInt32(m_nCenterDY);
    w.WriteBool8(m_blModalDialogPosByTemplate);
}

void CGBalonMsgLevelObject::ReadBalloonFields(CGRecordReader& r, int32_t version) {
    m_nTileSize = r.ReadInt32();
    m_nAppendixType = r.ReadInt32();
    m_fAppendixPos = r.ReadFloat();
    r.ReadString(m_strTexName);
    // Fields arrived by version: 2 added the extra corners, 4 modal, 5 the on-close name, 6
    // generate var, 7 the centre ornaments and 8 pos by template. A version-5 record stops after
    // the on-close name, and the later fields keep their current values.
    if (version >= 2) {
        m_blEnableAddCorner = r.ReadBool32();
        m_nAddCornerDX = r.ReadInt32();
        m_nAddCornerDY = r.ReadInt32();
    }
    if (version >= 4) m_blModalDialog = r.ReadBool8();
    if (version >= 5) r.ReadString(m_strOnCloseVarName);
    if (version >= 6) m_blGenerateVar = r.ReadBool8();
    if (version >= 7) {
        m_blEnableTopCenter = r.ReadBool8();
        m_blEnableBtmCenter = r.ReadBool8();
        m_nCenterDX = r.ReadInt32();
        m_nCenterDY = r.ReadInt32();
    }
    if (version >= 8) m_blModalDialogPosByTemplate = r.ReadBool8();
}

bool CGBalonMsgLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGBalonMsgLevelObject::Save");
    // The text message record is written at the balloon's version, and the balloon fields follow
    // it.
    WriteMessageRecord(w, file, kBalloonVersion);
    WriteBalloonFields(w);
    return w.Ok();
}

bool CGBalonMsgLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    CReadDepthGuard depth;
    // The guard refuses records nested too deeply before anything is read.
    if (depth.TooDeep(u"CGBalonMsgLevelObject::Load", u"records nested too deeply")) return false;
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    // The renderer is stored before the message record is read, so a later LoadTexture has it.
    SetServices(renderer, sound);
    CGRecordReader r(file, u"CGBalonMsgLevelObject::Load");
    const int32_t version = ReadMessageRecord(r, file, renderer, sound, flag, kBalloonVersion, 1);
    ReadBalloonFields(r, version);
    if (!r.Ok()) return false;
    // Records before version 3 also get WantDropObjects in both flag sets.
    if (version < 3) {
        m_nFlags |= EGLevObjFlags_WantDropObjects;
        m_nAvailableFlags |= EGLevObjFlags_WantDropObjects;
    }
    // The texture is loaded only when flag is nonzero.
    if (flag) LoadTexture();
    return true;
}

bool CGBalonMsgLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGBalonMsgLevelObject::SaveState");
    // Order: state version, display fields, whether an icon exists, the completed delay, the
    // balloon fields, the second-stream header, and last the icon's own state.
    w.WriteInt32(kBalloonStateVersion);
    WriteDisplayFields(w);
    w.WriteBool32(m_pIcon != nullptr);
    w.WriteFloat(m_fDelayComplete);
    WriteBalloonFields(w);
    WriteSecondHeader(w, second, u"CGBalonMsgLevelObject::SaveState", {kBalloonStateVersion});
    // The icon's state is written only if everything before it succeeded.
    if (m_pIcon && w.Ok() && !m_pIcon->SaveState(main, second)) w.Fail(u"icon state");
    return w.Ok();
}

bool CGBalonMsgLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                      CGSndManager* sound, int32_t flag) {
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGBalonMsgLevelObject::LoadState", u"records nested too deeply")) return false;
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    SetServices(renderer, sound);
    CGRecordReader r(*main, u"CGBalonMsgLevelObject::LoadState");
    r.ReadVersion(kBalloonStateVersion);
    ReadDisplayFields(r);
    const bool hasIcon = r.ReadBool32();
    m_fDelayComplete = r.ReadFloat();
    // SaveState writes every balloon field, so they are read at the full version.
    ReadBalloonFields(r, kBalloonVersion);
    const bool haveSecond =
        ReadSecondVersion(r, second, u"CGBalonMsgLevelObject::LoadState", kBalloonStateVersion) != nullptr;
    // When an icon was saved, ReadIconState restores it. Otherwise an icon already present loads
    // state only when the second stream was found.
    if (hasIcon) {
        ReadIconState(r, main, second, renderer, sound, flag);
    } else if (m_pIcon && haveSecond && r.Ok() && !m_pIcon->LoadState(main, second, renderer, sound, flag)) {
        r.Fail(u"icon state");
    }
    // The texture is reloaded only on success, with a nonzero flag and a second stream.
    if (r.Ok() && flag && haveSecond) LoadTexture();
    return r.Ok();
}

// ---- Properties ----

namespace {

bool IsBalloonEnumName(const char16_t* name) {
    // Only these two names keep the base class's enum answers. Any other name gets 0 or null.
    return ParamNamesEqual(name, u"m_nTileSize") || ParamNamesEqual(name, u"m_nAppendixType");
}

// Names and values are parallel arrays; the second entry shows as "32 x 32" and stores 32.
constexpr const char16_t* kTileSizeNames[] = {u"16 x 16", u"32 x 32", u"64 x 64", u"128 x 128"};
constexpr int32_t kTileSizeValues[] = {16, 32, 64, 128};
// Each value equals its index: 0 is no pointer, and 1-8 are the pointer types LayOutBalloonFrame
// draws.
constexpr const char16_t* kAppendixNames[] = {u"None",      u"Left-Top",     u"Left-Bottom",
                                              u"Right-Top", u"Right-Bottom", u"Top-Left",
                                              u"Top-Right", u"Bottom-Left",  u"Bottom-Right"};
constexpr int32_t kAppendixValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// A description, then the patterns, each ended by a null character. The literal adds the final
// terminator.
constexpr char16_t kImageFilter[] = u"Image file\0*.jpg,*.bmp,*.png,*.tga\0";

} // namespace

bool CGBalonMsgLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Setting the texture name as a string loads the texture at once. Every other parameter goes
    // to the base.
    if (value.m_nType == EPT_STRING && ParamNamesEqual(name, u"m_strTexName")) {
        m_strTexName.Assign(value.m_strValue);
        LoadTexture();
        return true;
    }
    return CGTxtMsgLevelObject::SetParam(name, value);
}

int32_t CGBalonMsgLevelObject::GetParamEnumCount(const char16_t* name) {
    return IsBalloonEnumName(name) ? CGTxtMsgLevelObject::GetParamEnumCount(name) : 0;
}

int32_t CGBalonMsgLevelObject::GetParamEnumValueType(const char16_t* name) {
    return IsBalloonEnumName(name) ? CGTxtMsgLevelObject::GetParamEnumValueType(name) : 0;
}

const char16_t* const* CGBalonMsgLevelObject::GetParamEnumNames(const char16_t* name) {
    return IsBalloonEnumName(name) ? CGTxtMsgLevelObject::GetParamEnumNames(name) : nullptr;
}

const int32_t* CGBalonMsgLevelObject::GetParamEnumValues(const char16_t* name) {
    return IsBalloonEnumName(name) ? CGTxtMsgLevelObject::GetParamEnumValues(name) : nullptr;
}

using CGBalon = CGBalonMsgLevelObject;

const CGParamTable* CGBalonMsgLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGBalonMsgLevelObject::s_paramRows[] = {
    ParamSection(u"TxtMsg Level Object"),
    DI20_TXTMSG_DISPLAY_ROWS ParamRow(u"m_strTexName", EPT_FILE_NAME, u"Tiles texture")
        .Member<&CGBalon::m_strTexName>()
        .Filter(kImageFilter)
        .Set([](CEditParams* self, const void* value) -> bool {
            // The new texture name takes effect immediately, since the texture is loaded again.
            auto* balloon = static_cast<CGBalon*>(self);
            balloon->m_strTexName.Assign(*static_cast<const CGString*>(value));
            balloon->LoadTexture();
            return true;
        }),
    ParamRow(u"m_nTileSize", EPT_ENUM, u"TexTile size")
        .Member<&CGBalon::m_nTileSize>()
        .Enum(kTileSizeNames, kTileSizeValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Changing the tile size also loads the texture again.
            auto* balloon = static_cast<CGBalon*>(self);
            balloon->m_nTileSize = *static_cast<const int32_t*>(value);
            balloon->LoadTexture();
            return true;
        }),
    ParamRow(u"m_nAppendixType", EPT_ENUM, u"Appendix type")
        .Member<&CGBalon::m_nAppendixType>()
        .Enum(kAppendixNames, kAppendixValues),
    ParamRow(u"m_fAppendixPos", EPT_FLOAT, u"Appendix pos [0, 1]")
        .Member<&CGBalon::m_fAppendixPos>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Edited values are kept within [0, 1], as Clamp01 does.
            static_cast<CGBalon*>(self)->m_fAppendixPos = Clamp01(*static_cast<const float*>(value));
            return true;
        }),
    ParamRow(u"m_blEnableAddCorner", EPT_BOOL, u"Enable Add Corners").Member<&CGBalon::m_blEnableAddCorner>(),
    ParamRow(u"m_nAddCornerDX", EPT_INT, u"Add Corner DX").Member<&CGBalon::m_nAddCornerDX>(),
    ParamRow(u"m_nAddCornerDY", EPT_INT, u"Add Corner DY").Member<&CGBalon::m_nAddCornerDY>(),
    ParamRow(u"m_blEnableTopCenter", EPT_BOOL, u"Enable Top Center").Member<&CGBalon::m_blEnableTopCenter>(),
    ParamRow(u"m_blEnableBtmCenter", EPT_BOOL, u"Enable Bottom Center")
        .Member<&CGBalon::m_blEnableBtmCenter>(),
    ParamRow(u"m_nCenterDX", EPT_INT, u"Center DX").Member<&CGBalon::m_nCenterDX>(),
    ParamRow(u"m_nCenterDY", EPT_INT, u"Center DY").Member<&CGBalon::m_nCenterDY>(),
    ParamRow(u"m_blModalDialog", EPT_BOOL, u"Modal Dialog")
        .Member<&CGBalon::m_blModalDialog>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* balloon = static_cast<CGBalon*>(self);
            balloon->m_blModalDialog = *static_cast<const bool*>(value);
            // Turning modal on makes WantUI available, drops flags outside the available set and
            // sets WantUI. Turning it off leaves the flags as they are.
            if (balloon->m_blModalDialog) {
                balloon->m_nAvailableFlags |= EGLevObjFlags_WantUI;
                balloon->m_nFlags &= balloon->m_nAvailableFlags;
                balloon->ChangeFlags(EGLevObjFlags_WantUI, 0);
            }
            return true;
        }),
    ParamRow(u"m_strOnCloseVarName", EPT_STRING, u"OnClose Var Name").Member<&CGBalon::m_strOnCloseVarName>(),
    ParamRow(u"m_blGenerateVar", EPT_BOOL, u"Generate Var").Member<&CGBalon::m_blGenerateVar>(),
    ParamRow(u"m_blModalDialogPosByTemplate", EPT_BOOL, u"Modal Dialog Pos By Template")
        .Member<&CGBalon::m_blModalDialogPosByTemplate>(),
    ParamSectionEnd(u"__TxtMsg Level Object"),
};
// Rows missing here are looked up in CGLevelObject's table.
constinit const CGParamTable CGBalonMsgLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
