/*
 * Implements a control that holds an ordered list of counted children and routes work to them.
 * Pointer input arrives in parent coordinates and is converted to local ones. It goes to the
 * topmost child under the pointer, which becomes the tracked mouse child; key input goes to the
 * focus child. Tree-wide calls, updates and drawing walk a snapshot of the children and compare
 * the clear count after each child, so a child may add, remove or clear things while being called.
 * The container rectangle is the union of the child rectangles and is recomputed whenever a child
 * is inserted or removed.
 */
#include "engine/gui/gui_container.h"

#include "engine/core/param_rows.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_sort.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

constexpr uint32_t kEscapeKey = 27;
// Starting best depth for ChildUnderPoint; a child whose hit depth is not below it is never
// chosen.
constexpr float kFarDepth = 1e38f;

int32_t CompareZ(CGUIControl3* a, CGUIControl3* b) {
    const float za = a->GetZ();
    const float zb = b->GetZ();
    // Returns -1, 0 or 1 by comparing rather than subtracting. For za=2 and zb=5 this yields 0 - 1
    // = -1. A NaN compares equal to every value.
    return (za > zb) - (za < zb);
}

int32_t CompareZDescending(CGUIControl3* a, CGUIControl3* b) {
    return CompareZ(b, a);
}

// Pushes the renderer's world matrix and multiplies the control's local matrix onto it; pops on
// destruction.
class CWorldScope {
public:
    CWorldScope(CGERenderer* renderer, const CGUIControl3& control)
        : m_pRenderer(renderer), m_blPushed(renderer->PushWorldMatrix() != nullptr) {
        CGMatrix local;
        control.GetLocalMatrix(local);
        renderer->MultiplyWorldMatrix(local);
    }
    ~CWorldScope() {
        // Pops only when the push returned a matrix.
        if (m_blPushed) m_pRenderer->PopWorldMatrix();
    }
    CWorldScope(const CWorldScope&) = delete;
    CWorldScope& operator=(const CWorldScope&) = delete;

private:
    CGERenderer* m_pRenderer;
    bool m_blPushed;
};

} // namespace

// Read-only in the editor: the row has a getter and no setter.
constinit const CGParamRow CGUIContainer3::s_paramRows[] = {
    ParamSection(u"Container properties"),
    ParamRow(u"m_rcContainerRect", EPT_RECT, u"Container Rect (read only)")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGRect*>(out) = static_cast<CGUIContainer3*>(self)->m_rcContainerRect;
        }),
    ParamSectionEnd(u"__Container properties"),
};
constinit const CGParamTable CGUIContainer3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIContainer3::CGUIContainer3() {
    m_nCLSID = 1;
    m_strID.Assign(u"container_");
    // GUI_FLAG_WANT_TU lets a parent container pass Update to it, and GUI_FLAG_WANT_UI lets it
    // receive pointer routing.
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_arrChildren.SetGrowStep(8);
}

CGUIContainer3::~CGUIContainer3() {
    CGUIContainer3::Clear();
}

void CGUIContainer3::Clear() {
    // The mouse and focus references are dropped before any child is released.
    m_pMouseChild = nullptr;
    m_pFocusChild = nullptr;
    // The list is emptied first, so that a child's clearing meets a consistent container.
    CSnapshot children = SnapshotChildren();
    m_arrChildren.ReleaseAll();
    for (auto& child : children) {
        // A child that has since been given another parent is released but not cleared.
        if (child->PeekParent() == this) child->Clear();
    }
    m_rcContainerRect = CGRect{};
    CGUIControl3::Clear();
}

CGUIContainer3::CSnapshot CGUIContainer3::SnapshotChildren() const {
    // Holds a reference to every child, so the children stay alive during a walk over the copy
    // even if the list changes meanwhile.
    CSnapshot out;
    out.reserve(m_arrChildren.GetCount());
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        out.emplace_back(m_arrChildren.GetAt(i));
    return out;
}

CGUIControl3* CGUIContainer3::Clone() {
    return CloneGUIControl(this);
}

// ---- Child list ----

CGUIControl3* CGUIContainer3::GetChild(int32_t index) const {
    // Returns an added reference that the caller must release (CopyFrom adopts it); a negative
    // index gives null.
    if (index < 0) return nullptr;
    return m_arrChildren.GetRefAt(static_cast<uint32_t>(index));
}

bool CGUIContainer3::InsertChild(int32_t index, CGUIControl3* control) {
    // The index may equal the count, which appends the control.
    if (!control || index < 0 || index > GetChildCount()) return false;
    // A control never holds itself or one of its ancestors.
    for (const CGUIControl3* p = this; p; p = p->PeekParent()) {
        if (p == control) return false;
    }
    if (!m_arrChildren.InsertAt(static_cast<uint32_t>(index), control)) return false;
    control->SetParent(this);
    if (m_blChildChangeNotify) OnChildrenChanged();
    // The rectangle is recomputed after the parent link is set and the change notification has
    // run.
    RecalcContainerRect();
    return true;
}

bool CGUIContainer3::AddChild(CGUIControl3* control) {
    return InsertChild(GetChildCount(), control);
}

bool CGUIContainer3::RemoveChildAt(int32_t index) {
    if (index < 0 || index >= GetChildCount()) return false;
    // Held locally, so the child survives the array releasing its reference while its links are
    // cleaned up below.
    TRefPtr<CGUIControl3> child(m_arrChildren.GetAt(static_cast<uint32_t>(index)));
    // The parent link is removed only if it still points at this container.
    if (child->PeekParent() == this) child->SetParent(nullptr);
    m_arrChildren.RemoveRefAt(static_cast<uint32_t>(index));
    // The tracked mouse and focus references must never point at a removed child.
    if (m_pMouseChild == child.Get()) m_pMouseChild = nullptr;
    if (m_pFocusChild == child.Get()) m_pFocusChild = nullptr;
    if (m_blChildChangeNotify) OnChildrenChanged();
    RecalcContainerRect();
    return true;
}

bool CGUIContainer3::RemoveChild(CGUIControl3* control) {
    const int32_t index = IndexOfChild(control);
    return index >= 0 && RemoveChildAt(index);
}

bool CGUIContainer3::SwapChildren(int32_t i, int32_t j) {
    // Swap refuses out-of-range indices. The rectangle is not recomputed, because a union does not
    // depend on order.
    if (i < 0 || j < 0 || !m_arrChildren.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j)))
        return false;
    if (m_blChildChangeNotify) OnChildrenChanged();
    return true;
}

int32_t CGUIContainer3::IndexOfChild(const CGUIControl3* control) const {
    if (!control) return -1;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        // Compares pointers, so the first position holding that exact control is returned.
        if (m_arrChildren.GetAt(i) == control) return static_cast<int32_t>(i);
    }
    return -1;
}

CGUIControl3* CGUIContainer3::FindChild(const char16_t* name) {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGUIControl3* child = m_arrChildren.GetAt(i);
        const CGString& id = child->GetID();
        // Children with no ID buffer are skipped; the first match is returned with an added
        // reference.
        if (id.GetBuffer() && id.Compare(name) == 0) return m_arrChildren.GetRefAt(i);
    }
    return nullptr;
}

bool CGUIContainer3::GetChildRect(const char16_t* name, CGRect& out) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(FindChild(name));
    return child && child->GetRect(out);
}

void CGUIContainer3::OnLoaded(bool ascending) {
    // Sorts by z before recursing into the children. Render visits children in list order, so this
    // sort decides the draw order; ascending=false puts the highest z first.
    QuickSortRefs(m_arrChildren, ascending ? &CompareZ : &CompareZDescending);
    ForEachChild([&](CGUIControl3* child) { child->OnLoaded(ascending); });
}

// ---- Geometry ----

CGRect CGUIContainer3::ChildRectUnion() const {
    CGRect sum;
    bool any = false;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGRect r;
        // Children whose GetRect fails do not contribute; with no contributions the result is an
        // empty rectangle.
        if (m_arrChildren.GetAt(i)->GetRect(r)) UniteRect(sum, any, r);
    }
    return any ? sum : CGRect{};
}

void CGUIContainer3::RecalcContainerRect() {
    m_rcContainerRect = ChildRectUnion();
}

bool CGUIContainer3::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    // The stored rectangle is in local space; the local matrix moves it into the parent's space.
    // This always succeeds, even for an empty container.
    out = m_rcContainerRect;
    out.Transform(local);
    return true;
}

void CGUIContainer3::RecalcLayout() {
    RecalcContainerRect();
    CGRect ignored;
    GetRect(ignored);
}

bool CGUIContainer3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // The container is hit when any child (any visible child, if visibleOnly) is hit at the local
    // point. It reports its own z as the depth, not the child's.
    const CGVec2 p = ParentToLocal(this, x, y);
    const CSnapshot children = SnapshotChildren();
    for (const auto& child : children) {
        if (visibleOnly && !(child->GetGUIFlags() & GUI_FLAG_VISIBLE)) continue;
        float ignored = 0.0f;
        if (!child->HitTest(p.x, p.y, &ignored, visibleOnly)) continue;
        if (depth) *depth = m_vPos.z;
        return true;
    }
    return false;
}

CGUIControl3* CGUIContainer3::ChildUnderPoint(float x, float y, bool visibleOnly, bool wantUIOnly) {
    CGUIControl3* best = nullptr;
    float bestDepth = kFarDepth;
    const CSnapshot children = SnapshotChildren();
    // Walks from last to first, and a later-visited child replaces the best only with a strictly
    // smaller depth, so on a tie the child later in the list wins. For example, two hit children
    // at depths 5 and 2 give the one at 2.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CGUIControl3* child = it->Get();
        const int32_t flags = child->GetGUIFlags();
        if (wantUIOnly && !(flags & GUI_FLAG_WANT_UI)) continue;
        if (visibleOnly && !(flags & GUI_FLAG_VISIBLE)) continue;
        // The depth starts as the child's z, and HitTest may overwrite it.
        float depth = child->GetZ();
        // Children this container no longer owns after the hit test are skipped.
        if (!child->HitTest(x, y, &depth, visibleOnly) || !StillOwns(child)) continue;
        if (depth < bestDepth) {
            bestDepth = depth;
            best = child;
        }
    }
    // Returns an added reference, which the callers adopt, or null when no child was hit.
    return NewRef(best);
}

CGUIControl3* CGUIContainer3::FindChildEx(float x, float y) {
    const CGVec2 p = ParentToLocal(this, x, y);
    // Considers every child, without the visible and pointer-input filters used for mouse routing.
    return ChildUnderPoint(p.x, p.y, false, false);
}

bool CGUIContainer3::InitAlignment() {
    // The container aligns itself first and then each child; only the container's own answer is
    // returned.
    const bool answer = CGUIControl3::InitAlignment();
    ForEachChild([&](CGUIControl3* child) { child->InitAlignment(); });
    return answer;
}

bool CGUIContainer3::ApplyAlignment() {
    // Children align first, so the recomputed rectangle reflects their new places.
    ForEachChild([&](CGUIControl3* child) { child->ApplyAlignment(); });
    RecalcLayout();
    CGRect a;
    if (!AlignOwnRect(m_rcContainerRect, a)) return false;
    // Moves the offset by the distance between the centres of the aligned and current rectangles.
    // A rectangle spanning 0..100 aligned to 20..120 shifts x by 70 - 50 = 20.
    m_vAlignmentOffset.x +=
        (a.left + a.right) / 2.0f - (m_rcContainerRect.left + m_rcContainerRect.right) / 2.0f;
    m_vAlignmentOffset.y +=
        (a.top + a.bottom) / 2.0f - (m_rcContainerRect.top + m_rcContainerRect.bottom) / 2.0f;
    return true;
}

// ---- Tree-wide calls ----

void CGUIContainer3::OnSysCommandEnabled(const char16_t* commandId) {
    ForEachChild([&](CGUIControl3* child) { child->OnSysCommandEnabled(commandId); });
}

void CGUIContainer3::OnSysCommandDisabled(const char16_t* commandId) {
    ForEachChild([&](CGUIControl3* child) { child->OnSysCommandDisabled(commandId); });
}

void CGUIContainer3::SetLevelFrame(CGLevelFrame* frame) {
    ForEachChild([&](CGUIControl3* child) { child->SetLevelFrame(frame); });
}

void CGUIContainer3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    TRefPtr<CGUIControl3> keep(this);
    // Children recreate their resources before the container does and free them after it, so the
    // two calls run in opposite orders.
    ForEachChild([&](CGUIControl3* child) { child->OnRecreateResources(renderer, kind); });
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIContainer3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    TRefPtr<CGUIControl3> keep(this);
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    ForEachChild([&](CGUIControl3* child) { child->OnFreeResources(renderer, kind); });
    return answer;
}

void CGUIContainer3::OnLocTableChanged() {
    TRefPtr<CGUIControl3> keep(this);
    ForEachChild([&](CGUIControl3* child) { child->OnLocTableChanged(); });
    CGUIControl3::OnLocTableChanged();
}

void CGUIContainer3::ProcessPostedMessages() {
    TRefPtr<CGUIControl3> keep(this);
    // Children process their messages first and the container's own queue last. If a child clears
    // the container, the walk ends and the container's own queue is not processed.
    const uint32_t clears = GetClearCount();
    for (const auto& child : SnapshotChildren()) {
        if (StillOwns(child.Get())) child->ProcessPostedMessages();
        if (clears != GetClearCount()) return;
    }
    CGUIControl3::ProcessPostedMessages();
}

bool CGUIContainer3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    CWorldScope scope(renderer, *this);
    for (const auto& child : SnapshotChildren()) {
        // Only visible children the container still owns are drawn, in list order; the container
        // draws nothing of its own.
        if (StillOwns(child.Get()) && (child->GetGUIFlags() & GUI_FLAG_VISIBLE)) child->Render(renderer);
        if (clears != GetClearCount()) break;
    }
    return true;
}

bool CGUIContainer3::RenderOverlay(CGERenderer* renderer) {
    if (!renderer) return false;
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    CWorldScope scope(renderer, *this);
    for (const auto& child : SnapshotChildren()) {
        if (StillOwns(child.Get()) && (child->GetGUIFlags() & GUI_FLAG_VISIBLE))
            child->RenderOverlay(renderer);
        if (clears != GetClearCount()) return true;
    }
    // The handler's render hook runs after all the overlays, and only when its flag is set.
    if (m_pHandler && (m_nHandlerFlags & GUI_HANDLER_ON_RENDER)) m_pHandler->OnRender(renderer);
    return true;
}

void CGUIContainer3::Update(float seconds) {
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    // The container's own update runs before the children's, and only children with
    // GUI_FLAG_WANT_TU are updated.
    CGUIControl3::Update(seconds);
    if (clears != GetClearCount()) return;
    for (const auto& child : SnapshotChildren()) {
        if (StillOwns(child.Get()) && (child->GetGUIFlags() & GUI_FLAG_WANT_TU)) child->Update(seconds);
        if (clears != GetClearCount()) return;
    }
}

// ---- Keyboard ----

bool CGUIContainer3::OnChar(uint32_t character, uint32_t repeat, uint32_t flags) {
    // Characters go only to the focus child; with no focus child they are not handled.
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    return focus && focus->OnChar(character, repeat, flags);
}

bool CGUIContainer3::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    TRefPtr<CGUIControl3> keep(this);
    // Escape posts a KeyEsc message with no control ID and is still passed on to the focus child.
    if (key == kEscapeKey) PostMessage(nullptr, c_nGUIMsg3_KeyEsc, GUISC_None, nullptr, 0);
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    return focus && focus->OnKeyDown(key, repeat, flags);
}

void CGUIContainer3::HandOverFocus(CGUIControl3* child) {
    // Ignored for null, for the current focus child and for a child that does not want focus.
    if (!child || child == m_pFocusChild || !child->WantsKeyboardFocus()) return;
    // The old child loses focus before the new one is stored and then given focus.
    TRefPtr<CGUIControl3> old = std::move(m_pFocusChild);
    if (old) old->KillKeyboardFocus();
    TRefPtr<CGUIControl3> next(child);
    m_pFocusChild.Reset(child);
    next->SetKeyboardFocus();
}

void CGUIContainer3::OnActivate() {
    TRefPtr<CGUIControl3> keep(this);
    ForEachChild([&](CGUIControl3* child) { child->OnActivate(); });
    // After the children are activated, the remembered focus child gets focus back.
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    if (focus) focus->SetKeyboardFocus();
}

void CGUIContainer3::OnDeactivate() {
    TRefPtr<CGUIControl3> keep(this);
    ForEachChild([&](CGUIControl3* child) { child->OnDeactivate(); });
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    if (focus) focus->KillKeyboardFocus();
}

bool CGUIContainer3::WantsKeyboardFocus() {
    for (const auto& child : SnapshotChildren()) {
        // True when any child wants focus; nested containers answer the same way for their own
        // children.
        if (child->WantsKeyboardFocus()) return true;
    }
    return false;
}

void CGUIContainer3::SetKeyboardFocus() {
    // An existing focus child keeps focus. Otherwise the first owned child that wants focus is
    // handed it.
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    if (focus) {
        focus->SetKeyboardFocus();
        return;
    }
    for (const auto& child : SnapshotChildren()) {
        if (StillOwns(child.Get()) && child->WantsKeyboardFocus()) {
            HandOverFocus(child.Get());
            return;
        }
    }
}

void CGUIContainer3::KillKeyboardFocus() {
    TRefPtr<CGUIControl3> focus(m_pFocusChild);
    if (focus) focus->KillKeyboardFocus();
}

// ---- Mouse ----

void CGUIContainer3::TrackMouseChild(CGUIControl3* child, uint32_t keys) {
    // Nothing changes for the same child. The new child is stored before the old one hears
    // OnMouseLeave, so a leave handler already sees the change; the new child gets no enter call
    // here.
    if (child == m_pMouseChild) return;
    TRefPtr<CGUIControl3> old = std::move(m_pMouseChild);
    m_pMouseChild.Reset(child);
    if (old) old->OnMouseLeave(keys);
}

TRefPtr<CGUIControl3> CGUIContainer3::TrackChildUnder(const CGVec2& local, int32_t ownAnswer, uint32_t keys) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(
        (ownAnswer & GUI_HIT_TAKEN) ? ChildUnderPoint(local.x, local.y, true, true) : nullptr);
    TrackMouseChild(child.Get(), keys);
    return child;
}

int32_t CGUIContainer3::AddCursorAnswer(int32_t childAnswer, const CGVec2& local, uint32_t keys,
                                        uint32_t clears) {
    // The cursor is added only when the child did not set one and the container was not cleared in
    // the meantime.
    if ((childAnswer & GUI_HIT_CURSOR) || clears != GetClearCount()) return childAnswer;
    return childAnswer | UpdateMouseCursor(local.x, local.y, keys);
}

void CGUIContainer3::OnMouseLeave(uint32_t keys) {
    TrackMouseChild(nullptr, keys);
}

int32_t CGUIContainer3::UpdateMouseCursor(float x, float y, uint32_t keys) {
    TRefPtr<CGUIControl3> child(m_pMouseChild);
    // The mouse child picks the cursor first; the base control is asked only when the child did
    // not set one.
    const int32_t r = child ? child->UpdateMouseCursor(x, y, keys) : 0;
    if (r & GUI_HIT_CURSOR) return r;
    return r | CGUIControl3::UpdateMouseCursor(x, y, keys);
}

int32_t CGUIContainer3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    // The container's own press handling runs first and decides, through GUI_HIT_TAKEN, whether to
    // look for a child.
    const int32_t d = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (clears != GetClearCount()) return d;
    const CGVec2 p = ParentToLocal(this, x, y);
    TRefPtr<CGUIControl3> child = TrackChildUnder(p, d, keys);
    if (!child || clears != GetClearCount()) return d;
    // The pressed child takes keyboard focus if it wants it.
    HandOverFocus(child.Get());
    // The child's answer, plus the cursor, replaces the container's own answer.
    return AddCursorAnswer(child->OnMouseLBtnDown(p.x, p.y, keys), p, keys, clears);
}

int32_t CGUIContainer3::RouteRelease(float x, float y, uint32_t keys, bool left, int32_t msgId) {
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    // Releases start from the default button answer rather than from the base release handlers.
    const int32_t d = OnMouseBtnDefault(x, y, keys);
    const CGVec2 p = ParentToLocal(this, x, y);
    TRefPtr<CGUIControl3> child = TrackChildUnder(p, d, keys);
    if (clears != GetClearCount()) return d;
    // With GUI_MSGEV_NEED_MOUSE_CLICK set, a click message naming the child under the pointer is
    // posted before the child hears the release; c_nGUIMsg3_None skips the message.
    if (msgId != c_nGUIMsg3_None && (m_nMsgEventFlags & GUI_MSGEV_NEED_MOUSE_CLICK)) {
        CGString id;
        if (child) id.Assign(child->GetID());
        PostMessage(id.GetBuffer(), msgId, GUISC_None, nullptr, 0);
        if (clears != GetClearCount()) return d;
    }
    if (!child) return d;
    // left chooses between the child's left and right release handlers.
    return left ? child->OnMouseLBtnUp(p.x, p.y, keys) : child->OnMouseRBtnUp(p.x, p.y, keys);
}

int32_t CGUIContainer3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    return RouteRelease(x, y, keys, true, c_nGUIMsg3_MouseClicked);
}

int32_t CGUIContainer3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    return RouteRelease(x, y, keys, false, c_nGUIMsg3_MouseRClicked);
}

int32_t CGUIContainer3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    // Right presses track the child but, unlike left presses, neither move focus nor add a cursor.
    const int32_t d = OnMouseBtnDefault(x, y, keys);
    const CGVec2 p = ParentToLocal(this, x, y);
    TRefPtr<CGUIControl3> child = TrackChildUnder(p, d, keys);
    if (!child || clears != GetClearCount()) return d;
    return child->OnMouseRBtnDown(p.x, p.y, keys);
}

int32_t CGUIContainer3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = GetClearCount();
    const int32_t d = CGUIControl3::OnMouseMove(x, y, keys);
    const CGVec2 p = ParentToLocal(this, x, y);
    TRefPtr<CGUIControl3> child = TrackChildUnder(p, d, keys);
    if (!child || clears != GetClearCount()) return d;
    return AddCursorAnswer(child->OnMouseMove(p.x, p.y, keys), p, keys, clears);
}

// ---- Copies ----

void CGUIContainer3::CopyFrom(const CGUIControl3* other) {
    // A null source or the container itself is ignored.
    if (!other || other == this) return;
    CGUIControl3::CopyFrom(other);
    const int32_t cls = other->GetCLSID();
    // Children are copied only from containers whose class ID is one of the three listed. Each
    // child is cloned and appended after any children this container already has.
    if (other->IsContainer() && (cls == 1 || cls == 10 || cls == 17)) {
        for (int32_t i = 0; i < other->GetChildCount(); ++i) {
            TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(other->GetChild(i));
            if (!child) continue;
            TRefPtr<CGUIControl3> clone = TRefPtr<CGUIControl3>::Adopt(child->Clone());
            if (clone) AddChild(clone.Get());
        }
    }
    RecalcContainerRect();
}

} // namespace DI20
