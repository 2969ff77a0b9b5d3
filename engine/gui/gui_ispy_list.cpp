/*
 * Lays out, draws and watches the hidden-object name list. ArrangeEntries measures the column
 * count from the area, text width and margin, then walks the level frame with ArrangeNode.
 * ArrangeNode places each text entry on a grid, going into text-item containers, and adds up a
 * hash per entry that is not fading. When TakeSignature accepts that sum, the OnChange message
 * array is posted. Render draws the matching frame children. The mouse handlers return the base
 * hit code and also pass events to the frame. Save and Load add a versioned block after the base
 * inventory record.
 */
#include "engine/gui/gui_ispy_list.h"

#include "engine/core/crc32.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/objects/level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/level_frame.h"

#include <cmath>
#include <string>

namespace DI20 {

namespace {

// Save writes this version. Load accepts 1 and 2, and only records of version 2 or later carry the
// change message array after the margin.
constexpr int32_t kListBlockVersion = 2;
// Containers nested deeper than this are not walked.
constexpr int32_t kMaxContainerDepth = 32;

bool IsTextString(CGLevelObject* object) {
    return object->GetCLSID() == EGLevObjCLSID_TextString;
}

// The CRC-32 of the entry's ID followed by its counter in decimal.
uint32_t EntryHash(CGLevelObject* object) {
    // A null ID counts as empty, so only the counter's digits are hashed. Example: ID "key" with
    // counter 3 gives "key3", which is four UTF-16 units, so 8 bytes are hashed.
    std::u16string text = object->GetID() ? object->GetID() : u"";
    if (IsTextString(object)) {
        const std::string digits = std::to_string(static_cast<CGTextStringLevelObject*>(object)->m_nCounter);
        // The ASCII digits, and a minus sign for a negative counter, widen one for one into UTF-16
        // units.
        text.append(digits.begin(), digits.end());
    }
    return Crc32(text.data(), static_cast<int32_t>(text.size() * 2));
}

} // namespace

// Running state of one layout pass, shared by the recursive ArrangeNode calls so that entries
// inside containers continue the same grid: the next entry's top-left corner, the columns per row,
// the current column, the row step and the signature sum.
struct CGUIISpyList3::SCursor {
    float x = 0.0f;
    float y = 0.0f;
    int32_t columns = 0;
    int32_t column = 0;
    float rowStep = 0.0f;
    uint32_t sum = 0;
};

constinit const CGParamRow CGUIISpyList3::s_paramRows[] = {
    ParamSection(u"ISpyList properties"),
    ParamRow(u"m_rcArea", EPT_RECT, u"List Rect").Member<&CGUIISpyList3::m_rcArea>(),
    ParamRow(u"m_fTextWidth", EPT_FLOAT, u"Text Width").Member<&CGUIISpyList3::m_fTextWidth>(),
    ParamRow(u"m_fTextMarginW", EPT_FLOAT, u"Margin").Member<&CGUIISpyList3::m_fTextMarginW>(),
    GUIMessageArrayRow<&CGUIISpyList3::PeekChangeArray>(u"m_pOnChangeCmdMsgArray",
                                                        u"OnChange Command GUIMsg Array"),
    ParamSectionEnd(u"__ISpyList properties"),
};
constinit const CGParamTable CGUIISpyList3::s_paramTable =
    ParamTable(s_paramRows, &CGUIBaseInventory3::s_paramTable);

CGUIISpyList3::CGUIISpyList3() : CGUIBaseInventory3(GUI_BLOCK_ISPY_LIST) {
    m_nCLSID = 20;
    m_strID.Append(u"ispylist_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    // The array is created here, so CopyFrom, Save and a version-1 Load have an array to use after
    // construction; after Clear there is none.
    m_pOnChangeCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIISpyList3::~CGUIISpyList3() {
    CGUIISpyList3::Clear();
}

void CGUIISpyList3::Clear() {
    CGUIBaseInventory3::Clear();
    m_pOnChangeCmdMsgArray = nullptr;
}

CGUIControl3* CGUIISpyList3::Clone() {
    return CloneGUIControl(this);
}

void CGUIISpyList3::CopyFrom(const CGUIControl3* other) {
    // When CopyGUIBaseFrom yields no source, the list fields keep their values.
    const auto* b = CopyGUIBaseFrom<CGUIBaseInventory3>(this, other, 20);
    if (!b) return;
    m_rcArea = b->m_rcArea;
    m_fTextWidth = b->m_fTextWidth;
    m_fTextMarginW = b->m_fTextMarginW;
    CopyGUIMessageArray(m_pOnChangeCmdMsgArray, b->m_pOnChangeCmdMsgArray);
}

bool CGUIISpyList3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

bool CGUIISpyList3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

// ---- Layout ----

void CGUIISpyList3::ArrangeNode(IGLVCAPI* node, SCursor& cursor, int32_t depth) {
    const int32_t count = node->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        TRefPtr<CGLevelObject> object = TRefPtr<CGLevelObject>::Adopt(node->GetChild(i));
        if (!IsDrawableObject(object.Get())) continue;
        const int32_t category = object->m_nInventoryCategory;
        // A text-item container is not an entry itself: its children go on at the current cursor,
        // on the same grid, down to kMaxContainerDepth levels.
        if (category == EGLevObjInventoryCategory_TextItems &&
            object->GetCLSID() == EGLevObjCLSID_Container) {
            if (depth < kMaxContainerDepth) ArrangeNode(object.Get(), cursor, depth + 1);
            continue;
        }
        const bool entry = category == EGLevObjInventoryCategory_TextItems ||
                           (category == EGLevObjInventoryCategory_Default && IsTextString(object.Get()));
        if (!entry) continue;
        // The list's width is applied and the text rebuilt before measuring, so the height below
        // is that of the text as shown.
        if (IsTextString(object.Get())) {
            auto* text = static_cast<CGTextStringLevelObject*>(object.Get());
            text->m_fTextWidth = m_fTextWidth;
            text->RebuildText();
        }
        CGRect bounds{};
        object->GetBoundingRect(&bounds, false);
        const float h = bounds.bottom - bounds.top;
        // The position set is the entry's centre: half the column width right of the cursor and
        // half its height down, each truncated. Example: cursor (10, 20), width 100, height 31
        // give (60, 35).
        object->SetPos(static_cast<float>(TruncToInt32(static_cast<double>(cursor.x) + m_fTextWidth * 0.5)),
                       static_cast<float>(TruncToInt32(static_cast<double>(cursor.y) + h * 0.5)), 0.0f);
        // rowStep holds the tallest entry of the whole pass, not only of the current row, so each
        // later row advances by at least that much.
        if (h > cursor.rowStep) cursor.rowStep = h;
        ++cursor.column;
        // With 0 columns the increment gives column 1, which is never below 0, so every entry
        // wraps onto its own row.
        if (cursor.column < cursor.columns) {
            cursor.x += m_fTextWidth + m_fTextMarginW;
        } else {
            cursor.column = 0;
            cursor.x = m_rcArea.left;
            cursor.y += cursor.rowStep;
        }
        // An entry fading out by scale or alpha leaves the sum as soon as its fade starts. Hashes
        // add with unsigned wrap-around, so walk order does not change the sum.
        if (!(object->m_nFlags & (EGLevObjFlags_ScaleFadeOut | EGLevObjFlags_AlphaFadeOut)))
            cursor.sum += EntryHash(object.Get());
    }
}

void CGUIISpyList3::ArrangeEntries() {
    // With no frame there is nothing to lay out, and nothing is posted.
    if (!m_pLevelFrame) return;
    // These references keep the control and the frame alive until the pass and the posting are
    // done.
    TRefPtr<CGUIISpyList3> keep(this);
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
    SCursor cursor;
    // A column wider than nothing, or no defined quotient: every entry on a row of its own.
    const double denominator = static_cast<double>(m_fTextWidth) + m_fTextMarginW;
    // This is how many columns of one width plus margin fit, counting one extra margin for the
    // last column. Example: left 0, right 320, width 100, margin 10 give (320 + 10) / 110 = 3.
    const double quotient =
        denominator > 0.0
            ? (static_cast<double>(m_rcArea.right) - m_rcArea.left + m_fTextMarginW) / denominator
            : 0.0;
    cursor.columns = std::isfinite(quotient) ? TruncToInt32(quotient) : 0;
    // A right edge left of the left edge gives a negative quotient, which is clamped to 0: one
    // entry per row.
    if (cursor.columns < 0) cursor.columns = 0;
    cursor.x = m_rcArea.left;
    cursor.y = m_rcArea.top;
    ArrangeNode(frame.Get(), cursor, 0);
    // The OnChange messages are posted only when TakeSignature returns true for this pass's sum.
    if (!TakeSignature(cursor.sum)) return;
    PostArray(m_pOnChangeCmdMsgArray);
}

bool CGUIISpyList3::Render(CGERenderer* renderer) {
    if (!m_pLevelFrame) return true;
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
    // Objects are collected with a reference each and then drawn, so each stays referenced while
    // the loop runs; ReleaseItems drops them.
    TRefArray<CGLevelObject> shown;
    // Only the frame's direct children are tested; text strings and text-item objects, containers
    // included, are drawn.
    for (int32_t i = 0; i < frame->GetChildCount(); ++i) {
        CGLevelObject* object = frame->PeekObjects().GetAt(static_cast<uint32_t>(i));
        if (IsDrawableObject(object) &&
            (IsTextString(object) || object->m_nInventoryCategory == EGLevObjInventoryCategory_TextItems))
            shown.AppendRef(object);
    }
    for (uint32_t i = 0; i < shown.GetCount(); ++i)
        shown.GetAt(i)->Render(renderer);
    shown.ReleaseItems();
    return true;
}

// ---- Mouse ----

int32_t CGUIISpyList3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIISpyList3> keep(this);
    // The base hit code is taken first, and ForwardToFrame hands it and the move to the frame.
    return ForwardToFrame(CGUIControl3::OnMouseMove(x, y, keys), &CGLevelFrame::OnMouseMove, x, y, keys);
}

int32_t CGUIISpyList3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    // A hit press adds the caught bit; the press is not passed to the frame.
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    return (code & GUI_HIT_TAKEN) ? code | GUI_HIT_CAUGHT : code;
}

int32_t CGUIISpyList3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIISpyList3> keep(this);
    int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    // The release is caught only when it hits and the control is in the pressed state; the frame
    // gets the release whether or not it hit.
    if ((code & GUI_HIT_TAKEN) && (m_nCtrlStateFlags & GUI_STATE_MOUSE_PRESSED)) code |= GUI_HIT_CAUGHT;
    if (m_pLevelFrame) TRefPtr<CGLevelFrame>(m_pLevelFrame)->OnMouseLBtnUp(x, y, keys);
    return code;
}

int32_t CGUIISpyList3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIISpyList3> keep(this);
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    // The frame gets every right-button event, hit or not, and the base hit code is returned
    // unchanged.
    if (m_pLevelFrame) TRefPtr<CGLevelFrame>(m_pLevelFrame)->OnMouseRBtnDown(x, y, keys);
    return code;
}

int32_t CGUIISpyList3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIISpyList3> keep(this);
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (m_pLevelFrame) TRefPtr<CGLevelFrame>(m_pLevelFrame)->OnMouseRBtnUp(x, y, keys);
    return code;
}

// ---- Records ----

bool CGUIISpyList3::Save(CGFile& file) {
    if (!CGUIBaseInventory3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIISpyList3::Save");
    w.WriteInt32(kListBlockVersion);
    w.WriteRect(m_rcArea);
    w.WriteFloat(m_fTextWidth);
    w.WriteFloat(m_fTextMarginW);
    WriteGUIMessageArray(w, file, m_pOnChangeCmdMsgArray);
    return w.Ok();
}

bool CGUIISpyList3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIBaseInventory3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIISpyList3::Load");
    const int32_t version = r.ReadVersion(kListBlockVersion);
    // A version below 1 is marked as failed, so Load returns false.
    if (r.Ok() && version < 1) r.Fail(u"version");
    m_rcArea = r.ReadRect();
    m_fTextWidth = r.ReadFloat();
    m_fTextMarginW = r.ReadFloat();
    // Version 1 records end at the margin and keep the change array already held.
    if (version >= 2 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnChangeCmdMsgArray);
    return r.Ok();
}

} // namespace DI20
