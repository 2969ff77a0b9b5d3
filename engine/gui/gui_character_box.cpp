/*
 * Implements the character box. ArrangeItems rebuilds the item list from the level frame's
 * children, keeping one inventory category and optionally one object ID, sorts by draw order and
 * puts each item at the centre of the transformed area. It renumbers their draw orders and sums
 * their ID hashes so the message arrays are posted only when the content changes. Render draws the
 * held items under an identity world matrix. Mouse events first go through the base control, then
 * are mapped into the box's space and passed to the frame. Save and Load append the area,
 * category, visibility flag, three arrays and object ID to the base record.
 */
#include "engine/gui/gui_character_box.h"

#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level_frame.h"

#include <vector>

namespace DI20 {

namespace {

constexpr int32_t kBoxBlockVersion = 2;
// Names for the category enum row; each name's value is its index in kCategoryValues.
const char16_t* const kCategoryNames[7] = {
    u"Default",          u"Text Items",           u"Inventory Items",
    u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items",
    u"Character Items"};
const int32_t kCategoryValues[7] = {0, 1, 2, 3, 4, 5, 6};

CGUICharacterBox3* Self(CEditParams* self) {
    return static_cast<CGUICharacterBox3*>(self);
}

// Editor row exposing array slot Index as an object of class 0x718; only a getter is given, which
// returns the slot's array.
template <int32_t Index>
constexpr CGParamRow ArrayRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption).ObjectClass(0x718).Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = Self(self)->PeekArray(Index);
    });
}

} // namespace

void SortByOrderKey(CGLevelObject** objects, size_t count) {
    // Ascending by m_nDrawOrder; the comparator returns -1, 0 or 1.
    QuickSortItems(objects, count, [](CGLevelObject* a, CGLevelObject* b) {
        return a->m_nDrawOrder < b->m_nDrawOrder ? -1 : (a->m_nDrawOrder > b->m_nDrawOrder ? 1 : 0);
    });
}

constinit const CGParamRow CGUICharacterBox3::s_paramRows[] = {
    ParamSection(u"Character box properties"),
    ParamRow(u"m_nInventoryCategory", EPT_ENUM, u"Inventory Category")
        .Member<&CGUICharacterBox3::m_nInventoryCategory>()
        .Enum(kCategoryNames, kCategoryValues),
    ParamRow(u"m_rcArea", EPT_RECT, u"Box area").Member<&CGUICharacterBox3::m_rcArea>(),
    ParamRow(u"m_blExecEventsOnlyVisible", EPT_BOOL, u"ExecEvents Only Visible")
        .Member<&CGUICharacterBox3::m_blExecEventsOnlyVisible>(),
    ParamRow(u"m_strObjectID", EPT_STRING, u"Object ID").Member<&CGUICharacterBox3::m_strObjectID>(),
    ArrayRow<0>(u"m_pOnChangeCmdMsgArray", u"OnChange Command GUIMsg Array"),
    ArrayRow<1>(u"m_pOnAddElemCmdMsgArray", u"OnAddElem Command GUIMsg Array"),
    ArrayRow<2>(u"m_pOnDelElemCmdMsgArray", u"OnDelElem Command GUIMsg Array"),
    ParamSectionEnd(u"__Character properties"),
};
constinit const CGParamTable CGUICharacterBox3::s_paramTable =
    ParamTable(s_paramRows, &CGUIBaseInventory3::s_paramTable);

CGUICharacterBox3::CGUICharacterBox3() {
    m_nCLSID = 33;
    m_strID.Append(u"character_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_arrItems.SetGrowStep(8);
    // Each slot gets its own empty array, so PeekArray returns non-null until Clear.
    for (TRefPtr<CGUIMessageArray>& slot : m_arrArrays)
        slot = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUICharacterBox3::~CGUICharacterBox3() {
    // The qualified call runs this class's Clear, which then clears the base.
    CGUICharacterBox3::Clear();
}

void CGUICharacterBox3::Clear() {
    for (TRefPtr<CGUIMessageArray>& slot : m_arrArrays)
        slot = nullptr;
    m_arrItems.ReleaseItems();
    CGUIBaseInventory3::Clear();
}

CGUIMessageArray* CGUICharacterBox3::PeekArray(int32_t index) const {
    // Slots 0 to 2 only; any other index gives null.
    return index >= 0 && index < 3 ? m_arrArrays[index].Get() : nullptr;
}

CGLevelObject* CGUICharacterBox3::PeekItem(int32_t index) const {
    return index >= 0 ? m_arrItems.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

CGUIControl3* CGUICharacterBox3::Clone() {
    return CloneGUIControl(this);
}

void CGUICharacterBox3::CopyFrom(const CGUIControl3* other) {
    // Copying stops when the helper gives no source.
    const auto* b = CopyGUIBaseFrom<CGUIBaseInventory3>(this, other, 33);
    if (!b) return;
    m_rcArea = b->m_rcArea;
    m_nInventoryCategory = b->m_nInventoryCategory;
    m_blExecEventsOnlyVisible = b->m_blExecEventsOnlyVisible;
    m_strObjectID.Assign(b->m_strObjectID);
    for (int32_t i = 0; i < 3; ++i)
        CopyGUIMessageArray(m_arrArrays[i], b->m_arrArrays[i]);
}

bool CGUICharacterBox3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

bool CGUICharacterBox3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

// ---- Layout ----

void CGUICharacterBox3::ArrangeItems() {
    // Without a frame the current list is kept and nothing is posted.
    if (!m_pLevelFrame) return;
    // Both references keep the box and the frame alive while the posted arrays run.
    TRefPtr<CGUICharacterBox3> keep(this);
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
    // The old count is taken before the release; it decides between the add and delete arrays.
    const int32_t previous = GetItemCount();
    m_arrItems.ReleaseItems();
    std::vector<CGLevelObject*> picked;
    uint32_t sum = 0;
    for (int32_t i = 0; i < frame->GetChildCount(); ++i) {
        CGLevelObject* object = frame->PeekObjects().GetAt(static_cast<uint32_t>(i));
        if (!IsDrawableObject(object) || object->m_nInventoryCategory != m_nInventoryCategory) continue;
        // An empty m_strObjectID turns the ID filter off; an object without an ID is compared as
        // an empty string.
        if (m_strObjectID.HasText() && m_strObjectID.Compare(object->GetID() ? object->GetID() : u"") != 0)
            continue;
        picked.push_back(object);
        // The sum wraps modulo 2^32 and does not depend on the order of the objects.
        sum += GUIObjectIDHash(object);
    }
    SortByOrderKey(picked.data(), picked.size());
    CGMatrix world;
    GetWorldTransform(world);
    CGRect area = m_rcArea;
    RectTransformBounds(area, world);
    // The centre is computed in double, then truncated toward zero: left 10 and right 21 give
    // 15.5, so 15; -3 and 0 give -1.5, so -1.
    const float cx = static_cast<float>(TruncToInt32((static_cast<double>(area.left) + area.right) * 0.5));
    const float cy = static_cast<float>(TruncToInt32((static_cast<double>(area.top) + area.bottom) * 0.5));
    for (size_t i = 0; i < picked.size(); ++i) {
        CGLevelObject* item = picked[i];
        m_arrItems.AppendRef(item);
        // Items that are scaling or fading out keep their view mode and position.
        if (!(item->m_nFlags & (EGLevObjFlags_ScaleFadeOut | EGLevObjFlags_AlphaFadeOut))) {
            item->SetViewMode(EGLevObjViewMode_Inventory);
            item->SetPos(cx, cy, 0.0f);
        }
        // Draw order is the position times 100, so the third item gets 200; from position 21474837
        // on, the value is clamped to INT32_MAX.
        item->m_nDrawOrder =
            static_cast<int64_t>(i) * 100 <= INT32_MAX ? static_cast<int32_t>(i * 100) : INT32_MAX;
    }
    // Posting happens only when TakeSignature accepts the new sum.
    if (!TakeSignature(sum)) return;
    if (m_blExecEventsOnlyVisible && !IsVisible()) return;
    // If posting the change array clears the panel, m_nPanelClears differs afterwards and the add
    // or delete array is skipped.
    const uint32_t clears = m_nPanelClears;
    PostArray(m_arrArrays[0]);
    if (clears != m_nPanelClears) return;
    // The add array is posted when the count grew or stayed the same, and the delete array when it
    // shrank: 3 items to 2 posts delete, and 2 to a different 2 posts add.
    PostArray(m_arrArrays[GetItemCount() >= previous ? 1 : 2]);
}

void CGUICharacterBox3::OnCmd(int32_t code, void* argument) {
    (void)argument;
    TRefPtr<CGUICharacterBox3> keep(this);
    // Codes 0 and 6 rebuild the list. Code 4 only reposts the change array, with the same
    // visibility gate as ArrangeItems.
    if (code == 0 || code == 6) {
        ArrangeItems();
    } else if (code == 4 && (!m_blExecEventsOnlyVisible || IsVisible())) {
        PostArray(m_arrArrays[0]);
    }
}

bool CGUICharacterBox3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    TRefPtr<CGUICharacterBox3> keep(this);
    // The world matrix is popped only if the push returned a matrix. The identity matrix lets
    // items draw at their own positions.
    const bool pushed = renderer->PushWorldMatrix() != nullptr;
    renderer->SetWorldMatrix(kIdentityMatrix);
    for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
        // Each item is held by a counted reference while it renders.
        TRefPtr<CGLevelObject> item(m_arrItems.GetAt(i));
        if (!IsDrawableObject(item.Get())) continue;
        item->Render(renderer);
        if (item->PeekAttachedObject()) item->RenderAttached(renderer);
    }
    if (pushed) renderer->PopWorldMatrix();
    return true;
}

// ---- Mouse ----

CGVec2 CGUICharacterBox3::ToLocalPoint(float x, float y) const {
    CGVec3 p{x, y, 0.0f};
    if (m_pParent) {
        CGMatrix parent;
        m_pParent->GetWorldTransform(parent);
        // Maps the point through the parent's world transform as a row vector, using only the 2D
        // affine terms.
        p = CGVec3{p.x * parent.At(0, 0) + p.y * parent.At(1, 0) + parent.At(3, 0),
                   p.x * parent.At(0, 1) + p.y * parent.At(1, 1) + parent.At(3, 1), 0.0f};
    }
    CGMatrix own;
    GetWorldTransformUnaligned(own);
    // If the box's transform cannot be inverted, the parent-space point is returned unchanged.
    if (!own.Invert()) return CGVec2{p.x, p.y};
    return CGVec2{p.x * own.At(0, 0) + p.y * own.At(1, 0) + own.At(3, 0),
                  p.x * own.At(0, 1) + p.y * own.At(1, 1) + own.At(3, 1)};
}

int32_t CGUICharacterBox3::Forward(bool (CGLevelFrame::*call)(float, float, uint32_t), float x, float y,
                                   uint32_t keys) {
    TRefPtr<CGUICharacterBox3> keep(this);
    // The base control's move handler gives the code for every forwarded event, including
    // button-up events.
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    const CGVec2 p = ToLocalPoint(x, y);
    return ForwardToFrame(code, call, p.x, p.y, keys);
}

int32_t CGUICharacterBox3::OnMouseMove(float x, float y, uint32_t keys) {
    return Forward(&CGLevelFrame::OnMouseMove, x, y, keys);
}

int32_t CGUICharacterBox3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUICharacterBox3> keep(this);
    // A left press goes through PressFrame instead of Forward.
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    const CGVec2 p = ToLocalPoint(x, y);
    return PressFrame(code, p.x, p.y, keys);
}

int32_t CGUICharacterBox3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    return Forward(&CGLevelFrame::OnMouseLBtnUp, x, y, keys);
}

int32_t CGUICharacterBox3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    return Forward(&CGLevelFrame::OnMouseRBtnDown, x, y, keys);
}

int32_t CGUICharacterBox3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    return Forward(&CGLevelFrame::OnMouseRBtnUp, x, y, keys);
}

int32_t CGUICharacterBox3::UpdateMouseCursor(float x, float y, uint32_t keys) {
    (void)keys;
    // The picked object is adopted, so this reference owns it. The cursor is shown only for an
    // enabled object of the box's category.
    TRefPtr<CGLevelObject> object = TRefPtr<CGLevelObject>::Adopt(PickFreeObject(x, y));
    return ShowPanelCursor(object && object->m_nInventoryCategory == m_nInventoryCategory &&
                           (object->m_nFlags & EGLevObjFlags_Enable));
}

// ---- Records ----

bool CGUICharacterBox3::Save(CGFile& file) {
    if (!CGUIBaseInventory3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUICharacterBox3::Save");
    w.WriteInt32(kBoxBlockVersion);
    w.WriteRect(m_rcArea);
    w.WriteInt32(m_nInventoryCategory);
    w.WriteBool8(m_blExecEventsOnlyVisible);
    for (CGUIMessageArray* array : m_arrArrays)
        WriteGUIMessageArray(w, file, array);
    w.WriteString(m_strObjectID);
    return w.Ok();
}

bool CGUICharacterBox3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIBaseInventory3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUICharacterBox3::Load");
    const int32_t version = r.ReadVersion(kBoxBlockVersion);
    // A version below 1 fails the record; the reads below then run on a failed reader.
    if (r.Ok() && version < 1) r.Fail(u"version");
    m_rcArea = r.ReadRect();
    m_nInventoryCategory = r.ReadInt32();
    m_blExecEventsOnlyVisible = r.ReadBool8();
    for (TRefPtr<CGUIMessageArray>& array : m_arrArrays)
        if (r.Ok()) ReadGUIMessageArray(r, file, array);
    // Version 1 records leave m_strObjectID as it was.
    if (version >= 2) r.ReadString(m_strObjectID);
    return r.Ok();
}

} // namespace DI20
