/*
 * Turns pointer presses and drags inside the slider area into a position from 0 to 1, stored in
 * m_fPos and posted to the control's handlers. The position is posted as the float's bit pattern
 * through PostPosition. Each mouse handler first runs the base control's handling and acts only
 * when the base reports GUI_HIT_TAKEN; otherwise it drops the mouse-over state. Render and GetRect
 * read the three geometry slots, the label and the slider area set through the parameter rows.
 * Save and Load write and read the range block after the base record, with the same field order on
 * both sides.
 */
#include "engine/gui/gui_range_ctrl.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <bit>
#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kRangeBlockVersion = 1;

// Binds a parameter row to one geometry slot through PeekGeometry and SetGeometry, so the editor
// reads and replaces that slot by its index.
template <int Slot>
constexpr CGParamRow GeometryRow(const char16_t* name, const char16_t* caption) {
    return GUIGeometryRow<&CGUIRangeCtrl3::PeekGeometry, &CGUIRangeCtrl3::SetGeometry, Slot>(name, caption);
}

} // namespace

constinit const CGParamRow CGUIRangeCtrl3::s_paramRows[] = {
    ParamSection(u"Range properties"),
    ParamRow(u"m_rcSliderArea", EPT_RECT, u"Slider Area").Member<&CGUIRangeCtrl3::m_rcSliderArea>(),
    ParamRow(u"m_blShowSliderRect", EPT_BOOL, u"Show Slider Area")
        .Member<&CGUIRangeCtrl3::m_blShowSliderRect>(),
    GUITextEnableRow<CGUIRangeCtrl3>(),
    GUITextRow<CGUIRangeCtrl3>(),
    GeometryRow<GUI_RANGE_NORMAL_GEOMETRY>(u"m_pNormalGeometry", u"Normal Geometry"),
    GeometryRow<GUI_RANGE_OVER_GEOMETRY>(u"m_pOverGeometry", u"Over Geometry"),
    GeometryRow<GUI_RANGE_KNOB_GEOMETRY>(u"m_pSliderGeometry", u"Slider Geometry"),
    ParamSectionEnd(u"__Range properties"),
};
constinit const CGParamTable CGUIRangeCtrl3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIRangeCtrl3::CGUIRangeCtrl3() {
    m_nCLSID = 11;
    m_strID.Assign(u"range_");
    // Sets GUI_FLAG_WANT_UI, so OnMouseLeave resets the pointer state; the control starts in the
    // normal state, which selects the normal background.
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
}

CGUIRangeCtrl3::~CGUIRangeCtrl3() {
    CGUIRangeCtrl3::Clear();
}

// Drops all three geometries and the label (EnableText(false) clears and releases it), then clears
// the base control.
void CGUIRangeCtrl3::Clear() {
    m_fPos = 0.0f;
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        geometry = nullptr;
    EnableText(false);
    CGUIControl3::Clear();
}

CGUIControl3* CGUIRangeCtrl3::Clone() {
    return CloneGUIControl(this);
}

void CGUIRangeCtrl3::CopyFrom(const CGUIControl3* other) {
    // When this returns null, nothing of the range block is copied.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 11);
    if (!b) return;
    m_rcSliderArea = b->m_rcSliderArea;
    m_fPos = b->m_fPos;
    // The label is cloned with this control as its parent, while each geometry slot is set with
    // Reset from the source's slot rather than through a clone call.
    CloneGUILabel(m_pStaticText, this, b->m_pStaticText);
    for (int i = 0; i < 3; ++i)
        m_arrGeometry[i].Reset(b->m_arrGeometry[i]);
}

void CGUIRangeCtrl3::SetGeometry(int32_t slot, CGExpSimpleGeometryR* geometry) {
    // An index outside 0 to 2 is ignored.
    if (slot >= 0 && slot < 3) m_arrGeometry[slot].Reset(geometry);
}

void CGUIRangeCtrl3::EnableText(bool enable) {
    EnableGUILabel(m_pStaticText, this, enable);
}

bool CGUIRangeCtrl3::SetText(const char16_t* text) {
    if (m_pStaticText) m_pStaticText->SetLocText(text);
    return false;
}

const char16_t* CGUIRangeCtrl3::GetText() {
    return m_pStaticText ? m_pStaticText->GetText() : nullptr;
}

// ---- Mouse ----

void CGUIRangeCtrl3::PostPosition(int32_t msgId) {
    // The id is copied into a local string, and that copy's buffer is what gets posted.
    CGString id;
    id.Assign(m_strID);
    // The flags word carries the exact bits of m_fPos, so a receiver uses bit_cast back to float
    // to get the value; for example, 0.5f travels as 0x3F000000.
    PostMessage(id.GetBuffer(), msgId, 0, nullptr, std::bit_cast<int32_t>(m_fPos));
}

int32_t CGUIRangeCtrl3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    // Holds a reference to the control, and the manager is held as well, so both outlive the call
    // even if a handler run by the base call or by the posted message releases them.
    TRefPtr<CGUIRangeCtrl3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        SetPointerOff();
        return code;
    }
    const CGVec2 p = ParentToLocal(this, x, y);
    // Maps the local x across the slider area. With left 10, right 110 and x 35, the position is
    // 25/100 = 0.25. For a zero-width area, 0/0 gives NaN, which becomes 0, while ±infinity is
    // clamped to 1 or 0 below.
    float pos = (p.x - m_rcSliderArea.left) / (m_rcSliderArea.right - m_rcSliderArea.left);
    if (std::isnan(pos)) pos = 0.0f;
    m_fPos = pos < 0.0f ? 0.0f : (pos > 1.0f ? 1.0f : pos);
    m_nCtrlStateFlags |= GUI_STATE_MOUSE_OVER;
    PostPosition(c_nGUIMsg3_RangeCtrlChangePos);
    // GUI_HIT_CAUGHT is added only on a hit, after the new position has been posted.
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIRangeCtrl3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIRangeCtrl3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    const int32_t code = CGUIControl3::OnMouseLBtnUp(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        SetPointerOff();
        return code;
    }
    m_nCtrlStateFlags |= GUI_STATE_MOUSE_OVER;
    // The release posts the position last set by a press or drag under its own message id; the
    // release point's x is not used.
    PostPosition(c_nGUIMsg3_RangeCtrlChangePosMouseUp);
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIRangeCtrl3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIRangeCtrl3> keep(this);
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        SetPointerOff();
        return code;
    }
    m_nCtrlStateFlags |= GUI_STATE_MOUSE_OVER;
    // While the lowest key bit is set, each move inside the control is handled as a press. The
    // position therefore follows the pointer, and a change message is posted for every move.
    if (keys & 0x1u) return OnMouseLBtnDown(x, y, keys);
    return code;
}

void CGUIRangeCtrl3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    // Only controls with GUI_FLAG_WANT_UI drop back to the normal state on leave.
    if (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) SetPointerOff();
}

// ---- Drawing and geometry ----

float CGUIRangeCtrl3::GetKnobOffset() const {
    const CGRect& a = m_rcSliderArea;
    // The knob's geometry is modelled centred on the area, so the offset is the target x minus the
    // middle. With left 10, right 110 and position 0.25: 10 + 100 × 0.25 − 60 = −25.
    return a.left + (a.right - a.left) * m_fPos - (a.left + a.right) * 0.5f;
}

bool CGUIRangeCtrl3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    // The label is drawn first, so the background and knob are drawn over it.
    if (m_pStaticText) m_pStaticText->Render(renderer);
    // The mouse-over background is chosen before the normal one; with neither state flag set, no
    // background is drawn.
    CGExpSimpleGeometryR* background =
        (m_nCtrlStateFlags & GUI_STATE_MOUSE_OVER) ? m_arrGeometry[GUI_RANGE_OVER_GEOMETRY]
        : (m_nCtrlStateFlags & GUI_STATE_NORMAL)   ? m_arrGeometry[GUI_RANGE_NORMAL_GEOMETRY]
                                                   : nullptr;
    if (background) {
        background->SetAlpha(alpha);
        background->Render(renderer);
    }
    if (m_blShowSliderRect) {
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawRectFrame(m_rcSliderArea, MultiplyColorAlpha(0xFFFF8040u, alpha));
    }
    if (CGExpSimpleGeometryR* knob = m_arrGeometry[GUI_RANGE_KNOB_GEOMETRY]) {
        // The world matrix is saved and restored around the knob, so the shift applies to the knob
        // alone and not to later drawing in this scope.
        const CGMatrix saved = renderer->GetWorldMatrix();
        CGMatrix moved = saved;
        // Shifts the translation row: x by the knob offset, and z by the slider area's z.
        moved.At(3, 0) += GetKnobOffset();
        moved.At(3, 2) += m_rcSliderArea.z;
        renderer->SetWorldMatrix(moved);
        knob->SetAlpha(alpha);
        knob->Render(renderer);
        renderer->SetWorldMatrix(saved);
    }
    return true;
}

bool CGUIRangeCtrl3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect area = m_rcSliderArea;
    // Only the slider area, transformed into the parent's space, takes the pointer; a label or
    // background lying outside it does not.
    if (!RectTransformBounds(area, local).Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGUIRangeCtrl3::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    bool any = false;
    CGRect part;
    // Starts from the label's rect, then adds the normal and over backgrounds; the knob is not
    // counted. When nothing contributes, the result is an empty rect, and true is still returned.
    if (m_pStaticText && m_pStaticText->GetRect(part)) UniteRect(out, any, RectTransformBounds(part, local));
    for (int slot : {GUI_RANGE_NORMAL_GEOMETRY, GUI_RANGE_OVER_GEOMETRY})
        if (m_arrGeometry[slot] && m_arrGeometry[slot]->GetBoundingRectUnder(part, local))
            UniteRect(out, any, part);
    if (!any) out = CGRect{};
    return true;
}

// ---- Resources and language ----

void CGUIRangeCtrl3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The label and geometries are recreated before the base control, and freed only after the
    // base has given its answer.
    RecreateGUIParts(m_pStaticText, m_arrGeometry, 3, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIRangeCtrl3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    FreeGUIParts(m_pStaticText, m_arrGeometry, 3, renderer, kind);
    return answer;
}

void CGUIRangeCtrl3::OnLocTableChanged() {
    if (m_pStaticText) m_pStaticText->OnLocTableChanged();
    CGUIControl3::OnLocTableChanged();
}

// ---- Records ----

bool CGUIRangeCtrl3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIRangeCtrl3::Save");
    // The block layout is: version, slider area, the three geometries in slot order (knob, normal,
    // over), then the label. Load reads them in the same order.
    w.WriteInt32(kRangeBlockVersion);
    w.WriteRect(m_rcSliderArea);
    for (CGExpSimpleGeometryR* geometry : m_arrGeometry)
        WriteGUIGeometry(w, file, geometry);
    WriteGUILabel(w, file, m_pStaticText);
    return w.Ok();
}

bool CGUIRangeCtrl3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIRangeCtrl3::Load");
    r.ReadInt32(); // version
    m_rcSliderArea = r.ReadRect();
    // Each part is read only while the reader is still sound, so the first failure stops the rest
    // of the reading.
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        if (r.Ok()) ReadGUIGeometry(r, file, renderer, geometry);
    if (r.Ok()) ReadGUILabel(r, file, renderer, sound, m_pStaticText, this);
    return r.Ok();
}

} // namespace DI20
