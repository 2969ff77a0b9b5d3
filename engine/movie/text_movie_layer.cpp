/*
 * Property rows edit the layer, and edits to the font name, area or flags, plus the "Apply loc
 * table" command, lay the lines out again through RefreshTexts. Render and RenderInRect only push
 * matrices, call DrawText and pop in reverse order, so they never look strings up. Save and Load
 * move the record, and Load sets the viewport flag only for version 2. BeginTextDraw is shared
 * with other text layers.
 */
#include "engine/movie/text_movie_layer.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/movie/movie_chunk.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kCentredInRect = 3;
constexpr uint32_t kOutlineColor = 0xFF000000u;
constexpr uint32_t kFrameColor = 0xFFFFFFFFu;

// Downcast for the property rows below, which receive the layer itself as self.
CGTextMovieLayer* Text(CEditParams* self) {
    return static_cast<CGTextMovieLayer*>(self);
}

} // namespace

// Rows not matched here fall through to the common CGMovieLayer table named at the end.
constinit const CGParamRow CGTextMovieLayer::s_paramRows[] = {
    ParamSection(u"Text Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    ParamRow(u"m_arrStrIDList", EPT_STRING_LIST, u"StrID List").Get([](CEditParams* self, void* out) {
        *static_cast<CGStringArray**>(out) = &Text(self)->m_arrStrIDList;
    }),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Get([](CEditParams* self, void* out) {
            static_cast<CGString*>(out)->Assign(Text(self)->m_strFontName);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            Text(self)->m_strFontName.Assign(*static_cast<const CGString*>(value));
            // The lines are built only at refresh, so a new font name takes effect only through
            // this call.
            Text(self)->RefreshTexts();
            return true;
        }),
    text_rows::TextArea<CGTextMovieLayer>(),
    text_rows::FontColor<CGTextMovieLayer>(u"Font color"),
    text_rows::Anchors<CGTextMovieLayer>(),
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw rect").Member<&CGTextMovieLayer::m_blDrawRect>(),
    ParamRow(u"m_blApplyLocTable", EPT_COMMAND, u"Apply loc table")
        .Get([](CEditParams*, void* out) { *static_cast<bool*>(out) = true; })
        .Set([](CEditParams* self, const void*) -> bool {
            Text(self)->RefreshTexts();
            return true;
        }),
    ParamSectionEnd(u"__Text Movie Layer"),
};
constinit const CGParamTable CGTextMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGTextMovieLayer::CGTextMovieLayer() : CGLeafMovieLayer(MLT_TEXT) {
    // New layers are in viewport space; Load keeps this unless a version 2 record says otherwise.
    m_blViewportSpace = true;
    m_arrStrIDList.SetGrowStep(8);
}

CGTextMovieLayer::~CGTextMovieLayer() = default;

void CGTextMovieLayer::Clear() {
    // The reference keeps the layer alive until Clear returns.
    const TRefPtr<CGMovieLayer> self(this);
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_nVisible = 1;
    m_fAlpha = 1.0f;
    m_fContentAlpha = 1.0f;
    m_arrStrIDList.Clear();
    // The font name, text area, colour and flags are not reset here.
    m_textBlock.ClearLines();
    m_pFont = nullptr;
    m_blDrawRect = false;
    m_blViewportSpace = true;
    CGLeafMovieLayer::Clear();
}

CGMovieLayer* CGTextMovieLayer::Clone() {
    auto* copy = new CGTextMovieLayer();
    CopyCloneInto(*copy);
    // The font reference is shared, but the lines are not copied, and neither is m_fContentAlpha.
    copy->m_pFont = m_pFont;
    copy->m_strFontName.Assign(m_strFontName);
    copy->m_rcTextArea = m_rcTextArea;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_blDrawRect = m_blDrawRect;
    return copy;
}

CGImgFontR* CGTextMovieLayer::RefreshFont() {
    // The old font is released first, so a failed lookup leaves m_pFont null rather than stale.
    m_pFont = nullptr;
    m_pFont = TRefPtr<CGImgFontR>::Adopt(GetFont(m_strFontName.GetText()));
    return m_pFont;
}

void CGTextMovieLayer::RefreshTexts() {
    RefreshFont();
    m_textBlock.ClearLines();
    // The wrap width is set even without a font: an area from -16 to 16 gives 32.
    m_textBlock.m_fWrapWidth = m_rcTextArea.right - m_rcTextArea.left;
    // Without a font the block stays empty, and DrawText then draws at most the frame.
    if (!m_pFont) return;
    for (uint32_t i = 0; i < m_arrStrIDList.GetCount(); ++i)
        m_textBlock.AddText(GetLocString(m_arrStrIDList.GetAt(i)->GetText()), m_pFont);
}

void CGTextMovieLayer::DrawText(CGERenderer* renderer) {
    BeginTextDraw(renderer, m_rcTextArea, m_blDrawRect);
    if (m_pFont) {
        // MultiplyColorAlpha scales the colour's alpha byte by the layer alpha, e.g. 0xFFxxxxxx at
        // 0.5 gives about 0x80.
        m_textBlock.Draw(renderer, m_pFont, m_rcTextArea, kCentredInRect,
                         static_cast<int32_t>(m_dwFontTextParams),
                         MultiplyColorAlpha(m_dwFontColor, GetAlpha()), kOutlineColor);
    }
}

bool CGTextMovieLayer::Render(CGERenderer* renderer) {
    // Written negated so that a NaN alpha also counts as not drawn.
    if (!renderer || !(GetAlpha() >= kMinDrawnAlpha)) return false;
    PushLocalWorld(renderer);
    DrawText(renderer);
    renderer->PopWorldMatrix();
    return true;
}

bool CGTextMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    if (!renderer || !(GetAlpha() >= kMinDrawnAlpha)) return false;
    // Pushes both projection and world matrices, so both are popped after drawing.
    PushLocalWorldInRect(renderer, m_rcTextArea, target);
    DrawText(renderer);
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return true;
}

bool CGTextMovieLayer::HitTest(float x, float y, float& depth) {
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect r = m_rcTextArea;
    // r becomes the area carried through the local matrix.
    RectTransformBounds(r, local);
    // The depth is written whether or not the point hits.
    depth = m_rcTextArea.z + m_vPos.z;
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

bool CGTextMovieLayer::GetBoundingRect(CGRect& out) {
    out = m_rcTextArea;
    return true;
}

bool CGTextMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    CGRecordWriter w(file, u"CGTextMovieLayer::Save");
    // Version 3 never writes the viewport flag.
    w.WriteInt32(3);
    WriteLeafValues(w);
    w.WriteRect(m_rcTextArea);
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteBool8(m_blDrawRect);
    w.WriteUInt32(m_arrStrIDList.GetCount());
    for (uint32_t i = 0; i < m_arrStrIDList.GetCount(); ++i)
        w.WriteString(*m_arrStrIDList.GetAt(i));
    return w.Ok();
}

bool CGTextMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    CGRecordReader r(file, u"CGTextMovieLayer::Load");
    const int32_t version = r.ReadInt32();
    ReadLeafValues(r);
    m_rcTextArea = r.ReadRect();
    r.ReadString(m_strFontName);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    m_blDrawRect = r.ReadBool8();
    if (version == 2) m_blViewportSpace = r.ReadBool8();
    const int32_t count = ReadMovieCount(r, 4);
    // The IDs are appended to any already in the list, so the reserve covers old and new.
    if (!r.Ok() || !m_arrStrIDList.Reserve(m_arrStrIDList.GetCount() + static_cast<uint32_t>(count)))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* id = new CGString();
        if (!r.ReadString(*id) || !m_arrStrIDList.AddPointer(id)) {
            // The string not yet owned by the list is freed; IDs already added stay.
            delete id;
            return false;
        }
    }
    return r.Ok();
}

void BeginTextDraw(CGERenderer* renderer, const CGRect& area, bool drawRect) {
    renderer->ApplyFixedFunctionTransforms();
    IDirect3DDevice9* device = renderer->PeekDevice();
    // The depth test stays off after drawing; nothing here restores it.
    if (device) device->SetRenderState(D3DRS_ZENABLE, FALSE);
    if (drawRect) renderer->DrawRectFrame(area, kFrameColor);
}

void RegisterTextMovieLayerType() {
    RegisterMovieLayerType(
        MLT_TEXT, []() -> CGMovieLayer* { return new CGTextMovieLayer(); }, u"Text_Movie_Layer");
}

} // namespace DI20
