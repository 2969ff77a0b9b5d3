/*
 * Two drawing controls built on the base control. The static picture holds one counted geometry.
 * It hands drawing, hit testing and bounds to that geometry under the control's local matrix, and
 * sets the world alpha on it first. The rectangle control draws one colour over m_rcArea, filled
 * or as a frame, with depth testing off, and takes hits on its box. Each writes the base record
 * and then a block that starts with its own version, and Load reads the same fields in the same
 * order.
 */
#include "engine/gui/gui_static.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kStaticBlockVersion = 1;
// Version 2 added m_blDrawEnable, and Load reads that flag only from records of version 2 or
// higher.
constexpr int32_t kRectBlockVersion = 2;
constexpr uint32_t kWireFrameColor = 0xFFAAFF80u;

} // namespace

// ---- Static picture ----

constinit const CGParamRow CGUIStatic3::s_paramRows[] = {
    ParamSection(u"Static Control"),
    ParamRow(u"m_blDrawWireFrame", EPT_BOOL, u"Draw WireFrame").Member<&CGUIStatic3::m_blDrawWireFrame>(),
    GUIGeometryRow<&CGUIStatic3::PeekGeometry, &CGUIStatic3::SetGeometry>(u"m_pGeometry", u"Geometry"),
    ParamSectionEnd(u"__Static Control"),
};
constinit const CGParamTable CGUIStatic3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIStatic3::CGUIStatic3() {
    // CopyFrom passes this same class number to CopyGUIBaseFrom.
    m_nCLSID = 3;
    m_strID.Append(u"static_");
}

CGUIStatic3::~CGUIStatic3() {
    // Releases the geometry before the base part is cleared.
    CGUIStatic3::Clear();
}

void CGUIStatic3::SetGeometry(CGExpSimpleGeometryR* geometry) {
    // Takes a counted reference. With null the control has no geometry, and Render, HitTest and
    // GetRect then all return false.
    m_pGeometry.Reset(geometry);
}

void CGUIStatic3::Clear() {
    m_pGeometry = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIStatic3::Clone() {
    return CloneGUIControl(this);
}

void CGUIStatic3::CopyFrom(const CGUIControl3* other) {
    const auto* s = CopyGUIBaseFrom<CGUIControl3>(this, other, 3);
    // The copy holds the same geometry object as the source, not a duplicate. When CopyGUIBaseFrom
    // yields null, the geometry is left as it was.
    if (s) SetGeometry(s->m_pGeometry);
}

void CGUIStatic3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Resources are created geometry first and freed in the opposite order, base first.
    // OnFreeResources returns the base's answer.
    if (m_pGeometry) m_pGeometry->OnCreateResources(renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIStatic3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (m_pGeometry) m_pGeometry->OnReleaseResources(renderer, kind);
    return answer;
}

bool CGUIStatic3::Render(CGERenderer* renderer) {
    if (!renderer || !m_pGeometry) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    // Alpha lives on the geometry, so it is set from the world alpha before every draw.
    m_pGeometry->SetAlpha(GetWorldAlpha());
    if (m_blDrawWireFrame) {
        m_pGeometry->RenderWireframe(renderer, kWireFrameColor);
    } else {
        m_pGeometry->Render(renderer);
    }
    return true;
}

bool CGUIStatic3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // Without geometry there is nothing to hit, whether visible or not.
    if ((visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) || !m_pGeometry) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    // The geometry tests the point under the local matrix and writes the depth itself.
    return m_pGeometry->HitTestUnder(x, y, depth, local);
}

bool CGUIStatic3::GetRect(CGRect& out) {
    if (!m_pGeometry) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    return m_pGeometry->GetBoundingRectUnder(out, local);
}

bool CGUIStatic3::Save(CGFile& file) {
    // The base record comes first, and Load reads the base before this block in the same way.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIStatic3::Save");
    w.WriteInt32(kStaticBlockVersion);
    return WriteGUIGeometry(w, file, m_pGeometry);
}

bool CGUIStatic3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIStatic3::Load");
    // The geometry follows the version directly, and Load answers what reading the geometry
    // answers.
    r.ReadInt32(); // version, any value
    return ReadGUIGeometry(r, file, renderer, m_pGeometry);
}

// ---- Rectangle ----

constinit const CGParamRow CGUIRect3::s_paramRows[] = {
    ParamSection(u"Rect properties"),
    ParamRow(u"m_rcArea", EPT_RECT, u"Area").Member<&CGUIRect3::m_rcArea>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGUIRect3::m_dwColor>(),
    ParamRow(u"m_blDrawEnable", EPT_BOOL, u"Draw Enable").Member<&CGUIRect3::m_blDrawEnable>(),
    ParamRow(u"m_blFillRect", EPT_BOOL, u"Fill Rect").Member<&CGUIRect3::m_blFillRect>(),
    ParamSectionEnd(u"__Rect properties"),
};
constinit const CGParamTable CGUIRect3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIRect3::CGUIRect3() {
    m_nCLSID = 21;
    m_strID.Append(u"rc_");
}

CGUIControl3* CGUIRect3::Clone() {
    return CloneGUIControl(this);
}

void CGUIRect3::CopyFrom(const CGUIControl3* other) {
    const auto* r = CopyGUIBaseFrom<CGUIControl3>(this, other, 21);
    if (!r) return;
    m_dwColor = r->m_dwColor;
    m_rcArea = r->m_rcArea;
    m_blDrawEnable = r->m_blDrawEnable;
    m_blFillRect = r->m_blFillRect;
}

bool CGUIRect3::Render(CGERenderer* renderer) {
    if (!renderer || !m_blDrawEnable) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    // A backdrop lies deeper than what stands on it and is drawn first, in the window's order: the
    // depth test would let whatever was drawn before it, nearer, cut holes into it.
    const CGDepthTestOff depthTestOff(renderer);
    // The colour's alpha is multiplied by the control's world alpha.
    const uint32_t color = MultiplyColorAlpha(m_dwColor, GetWorldAlpha());
    // Transforms are applied before the fixed-function draws below so that those draws use the
    // local matrix.
    renderer->ApplyFixedFunctionTransforms();
    if (m_blFillRect) {
        // Filled: the rectangle is drawn with no texture over texture coordinates 0 to 1.
        renderer->DrawTexturedRect(nullptr, m_rcArea, color, 0.0f, 0.0f, 1.0f, 1.0f);
    } else {
        renderer->DrawRectFrame(m_rcArea, color);
    }
    return true;
}

bool CGUIRect3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

bool CGUIRect3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    (void)depth;
    // Unlike Render, this does not check m_blDrawEnable, so a rectangle that is not drawn still
    // takes hits while visible.
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    CGRect box;
    // GetRect always succeeds here, so box is always set.
    GetRect(box);
    return box.Contains(x, y);
}

bool CGUIRect3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIRect3::Save");
    w.WriteInt32(kRectBlockVersion);
    w.WriteUInt32(m_dwColor);
    w.WriteRect(m_rcArea);
    // The fill flag is written before the draw-enable flag, in the order Load reads them, so
    // version 1 records end after the fill flag.
    w.WriteBool8(m_blFillRect);
    w.WriteBool8(m_blDrawEnable);
    return w.Ok();
}

bool CGUIRect3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIRect3::Load");
    const int32_t version = r.ReadInt32();
    m_dwColor = r.ReadUInt32();
    m_rcArea = r.ReadRect();
    m_blFillRect = r.ReadBool8();
    // Version 1 records lack the flag, so it keeps its current value, which is true on a new
    // control.
    if (version >= 2) m_blDrawEnable = r.ReadBool8();
    return r.Ok();
}

} // namespace DI20
