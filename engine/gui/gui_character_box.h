// The character box: shows the root frame's objects of one inventory category (by default the
// character items), optionally only the object of one ID, all at the centre of its area, passes
// the mouse to the frame's logic and posts messages when its content changes. Its snapshot is the
// common control snapshot: the content signature is not kept in saved games.
//
// Record: the control block, the base block, then version 2: int32 version | 5 x f32 area | int32
// category | u8 events only while visible | change, add and delete message arrays (presence word
// each) | v>=2 object ID.
#pragma once

#include "engine/gui/gui_base_inventory.h"

namespace DI20 {

class CGUICharacterBox3 : public CGUIBaseInventory3 {
public:
    CGUICharacterBox3();

    int32_t GetClassID() override { return 0x723; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Selection of the frame's objects, placement at the area's centre, change detection.
    void ArrangeItems();
    // The parent-space point in the box's unaligned world space (row vectors, no divide).
    CGVec2 ToLocalPoint(float x, float y) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(m_arrItems.GetCount()); }
    CGLevelObject* PeekItem(int32_t index) const;
    // Change, add, delete.
    CGUIMessageArray* PeekArray(int32_t index) const;

    void OnCmd(int32_t code, void* argument) override;
    DI20_GUI_CONTROL_OVERRIDES;
    void RecalcLayout() override { ArrangeItems(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;
    int32_t UpdateMouseCursor(float x, float y, uint32_t keys) override;

    int32_t m_nInventoryCategory = 6;
    CGRect m_rcArea{};
    bool m_blExecEventsOnlyVisible = false;
    CGString m_strObjectID;

protected:
    ~CGUICharacterBox3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    int32_t Forward(bool (CGLevelFrame::*call)(float, float, uint32_t), float x, float y, uint32_t keys);

    TRefArray<CGLevelObject> m_arrItems;
    TRefPtr<CGUIMessageArray> m_arrArrays[3];
};

// Sorts objects by inventory order key with the engine's quicksort.
void SortByOrderKey(CGLevelObject** objects, size_t count);

} // namespace DI20
