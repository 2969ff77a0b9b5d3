// The container control: holds child controls (in drawing order), draws and updates them inside
// its own transform, routes mouse and keyboard input to the child under the pointer or with the
// keyboard focus, computes its rectangle from its children, aligns itself and passes tree-wide
// calls down. Every walk over the children runs on a snapshot holding a reference to each child,
// so a handler may remove children or clear the container during the walk.
#pragma once

#include "engine/gui/gui_control.h"

#include <vector>

namespace DI20 {

class CGUIContainer3 : public CGUIControl3 {
public:
    CGUIContainer3();

    int32_t GetClassID() override { return 0x700; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    const CGRect& GetContainerRect() const { return m_rcContainerRect; }
    // The child that got the last mouse event and the keyboard-focus child (borrowed), or null.
    CGUIControl3* PeekMouseChild() const { return m_pMouseChild; }
    CGUIControl3* PeekFocusChild() const { return m_pFocusChild; }
    void EnableChildChangeNotify(bool enable) { m_blChildChangeNotify = enable; }

    DI20_GUI_CONTROL_OVERRIDES;
    bool InitAlignment() override;
    bool ApplyAlignment() override;
    void RecalcLayout() override;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    void OnSysCommandEnabled(const char16_t* commandId) override;
    void OnSysCommandDisabled(const char16_t* commandId) override;
    void SetLevelFrame(CGLevelFrame* frame) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    bool RenderOverlay(CGERenderer* renderer) override;
    void Update(float seconds) override;
    void OnLocTableChanged() override;
    void ProcessPostedMessages() override;
    bool OnChar(uint32_t character, uint32_t repeat, uint32_t flags) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    int32_t OnMouseRBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnUp(float x, float y, uint32_t keys) override;
    int32_t UpdateMouseCursor(float x, float y, uint32_t keys) override;
    void OnActivate() override;
    void OnDeactivate() override;
    bool WantsKeyboardFocus() override;
    void SetKeyboardFocus() override;
    void KillKeyboardFocus() override;
    bool IsContainer() const override { return true; }
    int32_t GetChildCount() const override { return static_cast<int32_t>(m_arrChildren.GetCount()); }
    CGUIControl3* GetChild(int32_t index) const override;
    bool AddChild(CGUIControl3* control) override;
    bool InsertChild(int32_t index, CGUIControl3* control) override;
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGUIControl3* control) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    int32_t IndexOfChild(const CGUIControl3* control) const override;
    CGUIControl3* FindChild(const char16_t* name) override;
    CGUIControl3* FindChildEx(float x, float y) override;
    void OnLoaded(bool ascending) override;

    // The named child's GetRect; false when missing.
    virtual bool GetChildRect(const char16_t* name, CGRect& out);
    // m_rcContainerRect = ChildRectUnion().
    virtual void RecalcContainerRect();
    virtual void OnChildrenChanged() {}

protected:
    ~CGUIContainer3() override;

    // The union of the children's rectangles (those whose GetRect answers true; z of the first),
    // all zero without any.
    CGRect ChildRectUnion() const;
    using CSnapshot = std::vector<TRefPtr<CGUIControl3>>;
    CSnapshot SnapshotChildren() const;
    // Calls fn (child) for each child of a snapshot that is still this container's when its turn
    // comes.
    template <class F>
    void ForEachChild(F&& fn) {
        for (const auto& child : SnapshotChildren()) {
            if (StillOwns(child.Get())) fn(child.Get());
        }
    }
    // The child is still this container's (a handler may have removed it during a walk).
    bool StillOwns(const CGUIControl3* child) const { return child->PeekParent() == this; }
    // The child under the local point: visible and WantUI ones only when asked; nearest first,
    // the later child on equal depths. New reference.
    CGUIControl3* ChildUnderPoint(float x, float y, bool visibleOnly, bool wantUIOnly);
    // child becomes the mouse child; the previous one gets OnMouseLeave.
    void TrackMouseChild(CGUIControl3* child, uint32_t keys);
    // The mouse child becomes the WantUI child under the local point when this container's own
    // answer took the pointer, else none; that child (or null) is returned.
    TRefPtr<CGUIControl3> TrackChildUnder(const CGVec2& local, int32_t ownAnswer, uint32_t keys);
    // The child's answer, with the cursor answer at the local point unless the child set the
    // cursor or the container was cleared since clears was read.
    int32_t AddCursorAnswer(int32_t childAnswer, const CGVec2& local, uint32_t keys, uint32_t clears);
    // A child that wants the keyboard focus takes it.
    void HandOverFocus(CGUIControl3* child);
    // The release route shared by the left and right buttons: post (when msgId is not 0 and
    // NeedMouseClick is set) and answer the child's release.
    int32_t RouteRelease(float x, float y, uint32_t keys, bool left, int32_t msgId);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefArray<CGUIControl3> m_arrChildren;
    TRefPtr<CGUIControl3> m_pMouseChild;
    TRefPtr<CGUIControl3> m_pFocusChild;
    CGRect m_rcContainerRect;
    bool m_blChildChangeNotify = true;
};

} // namespace DI20
