/*
 * Shows a picture file stretched over m_rcImgRect and turns a left press and release on that
 * rectangle into posting its command message array. The texture is loaded through the renderer
 * passed to Load or resource recreation, or through the manager's renderer when the file name
 * changes. Its UV scale is kept in m_vExtent and used as the far texture coordinate when drawing.
 * The mouse handlers track m_blPressed and the state flags so that only a press that began on the
 * control clicks. Save and Load keep a versioned record after the base control's.
 */
#include "engine/gui/gui_file_image.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {

// Written before this class's fields; records below version 2 have no command message array, and
// Load keeps the current array for them.
constexpr int32_t kFileImageBlockVersion = 2;

} // namespace

// Edit rows on top of the base control's table; the picture file row is bound to ReloadImage.
constinit const CGParamRow CGUIFileImage3::s_paramRows[] = {
    ParamSection(u"FileImage properties"),
    ParamRow(u"m_rcImgRect", EPT_RECT, u"Image Rect").Member<&CGUIFileImage3::m_rcImgRect>(),
    GUIPictureFileRow<&CGUIFileImage3::m_strTexFilename, &CGUIFileImage3::ReloadImage>(u"m_strTexFilename",
                                                                                       u"Image filename"),
    GUIMessageArrayRow<&CGUIFileImage3::PeekOnCmdArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array"),
    ParamSectionEnd(u"__FileImage properties"),
};
constinit const CGParamTable CGUIFileImage3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIFileImage3::CGUIFileImage3() {
    m_nCLSID = 29;
    m_strID.Assign(u"file_img_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIFileImage3::~CGUIFileImage3() {
    // Names this class's Clear so the message array and texture are released before the base clear
    // runs.
    CGUIFileImage3::Clear();
}

void CGUIFileImage3::Clear() {
    m_pOnCmdMsgArray = nullptr;
    m_pTexture = nullptr;
    // The default image rectangle is 64 by 64, centred on the control's origin, at depth 0.
    m_rcImgRect = CGRect{-32, -32, 32, 32, 0};
    CGUIControl3::Clear();
}

CGUIControl3* CGUIFileImage3::Clone() {
    return CloneGUIControl(this);
}

void CGUIFileImage3::CopyFrom(const CGUIControl3* other) {
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 29);
    if (!b) return;
    // The texture is shared by reference rather than reloaded, so the copy can draw at once with
    // the same extent.
    m_pTexture.Reset(b->m_pTexture);
    m_strTexFilename.Assign(b->m_strTexFilename);
    m_vExtent = b->m_vExtent;
    m_rcImgRect = b->m_rcImgRect;
    CopyGUIMessageArray(m_pOnCmdMsgArray, b->m_pOnCmdMsgArray);
}

// ---- Picture ----

void CGUIFileImage3::LoadPicture(CGERenderer* renderer) {
    LoadGUIPicture(renderer, m_strTexFilename, m_pTexture);
    // Without a texture the extent falls back to 1,1, the full texture coordinate range.
    m_vExtent = m_pTexture ? m_pTexture->GetUVScale() : CGVec2{1.0f, 1.0f};
}

void CGUIFileImage3::ReloadImage() {
    // GetManager's result is adopted, so this reference is released on return; without a manager
    // or renderer the file name stays set but nothing loads.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (manager && manager->PeekRenderer()) LoadPicture(manager->PeekRenderer());
}

bool CGUIFileImage3::SetImageFile(const char16_t* file) {
    m_strTexFilename.Assign(file ? file : u"");
    ReloadImage();
    return IsImageLoaded();
}

void CGUIFileImage3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Only the managed resource kind reloads this picture; other kinds only reach the base.
    if (kind == nEDXRT_Managed && renderer) LoadPicture(renderer);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIFileImage3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // The base frees first and its answer is returned unchanged; the texture is dropped only for
    // the managed kind, matching OnRecreateResources.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (kind == nEDXRT_Managed) m_pTexture = nullptr;
    return answer;
}

// ---- Messages and mouse ----

void CGUIFileImage3::OnClick(uint32_t keys) {
    (void)keys;
    // Posting may clear or release this control; these local references keep it, its manager and
    // the array alive until posting ends.
    TRefPtr<CGUIFileImage3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> messages(m_pOnCmdMsgArray);
    PostAll(messages.Get(), this);
}

bool CGUIFileImage3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    // A message aimed at another id is refused only when this control has an id; a null ctrlId
    // reaches every control.
    if (ctrlId && m_strID.HasText() && m_strID.Compare(ctrlId) != 0) return false;
    // Both command on and command off act as a click, with the message flags passed as keys.
    if (msgId == c_nGUIMsg3_Command && (sysCmd == GUISC_CommandOn || sysCmd == GUISC_CommandOff)) {
        OnClick(static_cast<uint32_t>(flags));
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

int32_t CGUIFileImage3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (code & GUI_HIT_TAKEN) {
        m_blPressed = true;
        SetStateFlags(GUI_STATE_MOUSE_PRESSED);
        return code | GUI_HIT_CAUGHT;
    }
    m_blPressed = false;
    if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    return code;
}

int32_t CGUIFileImage3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIFileImage3> keep(this);
    const int32_t code = CGUIControl3::OnMouseLBtnUp(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
        return code;
    }
    // Only a release that follows a press on this control clicks; if the click changed the clear
    // count the control was cleared, so its state is left alone.
    if ((m_nCtrlStateFlags & GUI_STATE_MOUSE_PRESSED) && m_blPressed) {
        const uint32_t clears = GetClearCount();
        OnClick(keys);
        if (GetClearCount() != clears) return code | GUI_HIT_CAUGHT;
    }
    m_blPressed = false;
    if (!(m_nCtrlStateFlags & GUI_STATE_DISABLED)) SetStateFlags(GUI_STATE_MOUSE_OVER);
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIFileImage3::OnMouseMove(float x, float y, uint32_t keys) {
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (code & GUI_HIT_TAKEN) {
        // With bit 0 of keys set the control shows pressed while the pointer is over it, else
        // mouse over; unlike a press, this does not set m_blPressed.
        SetStateFlags((keys & 0x1u) ? GUI_STATE_MOUSE_PRESSED : GUI_STATE_MOUSE_OVER);
        return code | GUI_HIT_CAUGHT;
    }
    if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    return code;
}

void CGUIFileImage3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    m_blPressed = false;
}

// ---- Drawing and geometry ----

bool CGUIFileImage3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const uint32_t colour = MultiplyColorAlpha(0xFFFFFFFFu, GetWorldAlpha());
    renderer->ApplyFixedFunctionTransforms();
    if (m_pTexture)
        renderer->DrawTexturedRect(m_pTexture, m_rcImgRect, colour, 0.0f, 0.0f, m_vExtent.x, m_vExtent.y);
    return true;
}

bool CGUIFileImage3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (!HitLocalRect(m_rcImgRect, x, y, depth, visibleOnly)) return false;
    // The rectangle's depth is added to the depth the local hit reported.
    if (depth) *depth += m_rcImgRect.z;
    return true;
}

bool CGUIFileImage3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcImgRect);
    return true;
}

// ---- Records ----

bool CGUIFileImage3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIFileImage3::Save");
    w.WriteInt32(kFileImageBlockVersion);
    w.WriteRect(m_rcImgRect);
    w.WriteString(m_strTexFilename);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    return w.Ok();
}

bool CGUIFileImage3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIFileImage3::Load");
    const int32_t version = r.ReadInt32();
    m_rcImgRect = r.ReadRect();
    r.ReadString(m_strTexFilename);
    // The array is read only from version 2 and only while the reader is still good, so a short
    // record is not read further.
    if (version >= 2 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdMsgArray);
    if (!r.Ok()) return false;
    // With a renderer at hand the picture loads through it; otherwise ReloadImage tries the
    // manager's renderer.
    if (renderer) {
        LoadPicture(renderer);
    } else {
        ReloadImage();
    }
    return true;
}

} // namespace DI20
