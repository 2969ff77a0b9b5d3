// The inventory panel: shows the items of the level's root frame (level objects, not GUI objects)
// in a grid of cells inside its area, column by column, paged by whole columns. It chooses the
// items by inventory category, sorts them by their order key, places them on screen, draws them
// with their backs and lock marks and a tooltip, passes the mouse to the frame's logic, answers
// the logic's placement requests and posts messages when its content changes.
//
// Record: the control block, the base block, then the inventory block (version 17; fields of later
// versions keep their values when an older block is read).
#pragma once

#include "engine/gui/gui_base_inventory.h"
#include "engine/gui/gui_value_data_block.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGLevelObject;
class CGImgFontR;
class CGPSInstanceArray;
class CGUIPSRect3;
struct InventoryPlaceQuery;

enum : int32_t {
    GUI_TOOLTIP_TOP = 1,
    GUI_TOOLTIP_BOTTOM = 2,
};

// Kind 4: the panel's content signature.
class CGUIInventoryDataBlock : public CGUIValueDataBlock {
public:
    CGUIInventoryDataBlock() : CGUIValueDataBlock(GUI_BLOCK_INVENTORY) {}
};

// Where an off-page item is put.
inline constexpr float kGUIInventoryOffScreen = -10000.0f;

class CGUIInventory3 : public CGUIBaseInventory3 {
public:
    CGUIInventory3();

    int32_t GetClassID() override { return 0x711; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // ---- Layout and paging ----
    // Selection, order and grid placement of the frame's items, then change detection.
    void ArrangeItems();
    void PostChangeMessages();
    bool CanScrollLeft() const;
    bool CanScrollRight();
    void ScrollLeft();
    void ScrollRight();
    // Pages so that the object's cell is shown; false when it is not an item.
    bool ScrollToObject(CGLevelObject* object);
    int32_t GetRowCount() const { return m_nRows; }
    int32_t GetColumnCount() const { return m_nColumns; }
    int32_t GetScrollOffset() const { return m_nScrollOffset; }
    void SetScrollOffset(int32_t offset) { m_nScrollOffset = offset; }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_arrItems.GetCount()); }
    // Borrowed; null out of range.
    CGLevelObject* PeekItem(int32_t index) const;

    // ---- Tooltip ----
    void UpdateToolTip(float x, float y);
    void UpdateToolTipFont();
    const CGString& GetToolTipText() const { return m_strToolTipText; }
    CGVec2 GetToolTipPos() const { return m_vToolTipPos; }
    float GetToolTipTimer() const { return m_fToolTipTimer; }
    int32_t GetToolTipKind() const { return m_nToolTipKind; }
    CGLevelObject* PeekHoveredObject() const { return m_pHovered; }

    // ---- Frame notifications ----
    void OnCmd(int32_t code, void* argument) override;
    void FillPlaceQuery(InventoryPlaceQuery& query) const;
    void SpawnItemParticles(CGLevelObject* object);

    // ---- Parts ----
    void EnablePSRect(bool enable);
    void SetPSRect(CGUIControl3* area);
    CGUIControl3* PeekPSRect() const { return m_pPSRect; }
    // The geometries; the slot holds the given one (null drops it).
    void SetItemBackGeometry(CGExpSimpleGeometryR* geometry);
    void SetItemSilBackGeometry(CGExpSimpleGeometryR* geometry);
    void SetItemLockGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekItemBackGeometry() const { return m_pItemBackGeometry; }
    CGExpSimpleGeometryR* PeekItemSilBackGeometry() const { return m_pItemSilBackGeometry; }
    CGExpSimpleGeometryR* PeekItemLockGeometry() const { return m_pItemLockGeometry; }
    // The message arrays, in record order: change, add, delete, scroll-left enable and disable,
    // scroll-right enable and disable.
    CGUIMessageArray* PeekArray(int32_t index) const;

    // ---- Control operations ----
    DI20_GUI_CONTROL_OVERRIDES;
    bool ApplyAlignment() override;
    void RecalcLayout() override { ArrangeItems(); }
    void SetLevelFrame(CGLevelFrame* frame) override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    void OnLocTableChanged() override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    int32_t OnMouseRBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnUp(float x, float y, uint32_t keys) override;
    int32_t UpdateMouseCursor(float x, float y, uint32_t keys) override;
    void OnDeactivate() override { OnMouseLeave(0); }

protected:
    ~CGUIInventory3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    static bool IsDrawable(CGLevelObject* object) { return IsDrawableObject(object); }
    bool IsItemCategory(CGLevelObject* object) const;
    // rows x cellH and columns x cellW as the layout computes them for the area's world box.
    void ComputeGrid(const CGRect& world);
    int32_t PageColumnOf(int32_t index) const;
    // The scroll-left and scroll-right message pairs; false when the panel was cleared meanwhile.
    bool PostScrollMessages();
    void ForgetHover();
    void SetLevelSwitches(CGLevel* level, bool on);
    void DrawToolTip(CGERenderer* renderer);
    // The particle area as its class, or null.
    CGUIPSRect3* PeekPSArea() const;
    CGPSInstanceArray* PeekRunningSystems() const;
    // Each running system named after the item's ID, '_' and a template index follows the item.
    void MoveItemParticles(CGLevelObject* item);

    // Tests set the properties by hand, as the editor would.
    template <class>
    friend struct TStateProbe;

    // ---- Properties ----
    int32_t m_nInventoryCategory = 0;
    CGRect m_rcArea{};
    int32_t m_nMarginH = 0;
    int32_t m_nMarginW = 0;
    int32_t m_nItemW = 32;
    int32_t m_nItemH = 32;
    int32_t m_nItemMargin = 1;
    bool m_blDrawInvBack = false;
    uint32_t m_dwInvBackColor = 0xA0000000u;
    CGString m_strToolTipFontName;
    uint32_t m_dwToolTipFontColor = 0xFFFFFFFFu;
    uint32_t m_dwToolTipBorderColor = 0xFF5B4129u;
    uint32_t m_dwToolTipPaneColor = 0xA0000000u;
    bool m_blShowSilToolTip = false;
    uint32_t m_dwSilToolTipFontColor = 0xFFFFFFFFu;
    uint32_t m_dwSilToolTipBorderColor = 0xFF5B4129u;
    uint32_t m_dwSilToolTipPaneColor = 0xA0000000u;
    int32_t m_nToolTipMarginW = 10;
    int32_t m_nToolTipMarginH = 2;
    bool m_blToolTipDrawPane = true;
    float m_fToolTipDelay = 1.0f;
    CGVec2 m_vToolTipDelta{};
    int32_t m_nToolTipPlacement = GUI_TOOLTIP_TOP;
    bool m_blUseLock = true;
    bool m_blExecEventsOnlyVisible = false;

    TRefArray<CGLevelObject> m_arrItems;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    int32_t m_nScrollOffset = 0;
    int32_t m_nReserved = 0;
    TRefPtr<CGExpSimpleGeometryR> m_pItemBackGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pItemSilBackGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pItemLockGeometry;
    TRefPtr<CGUIControl3> m_pPSRect; // class 8
    TRefPtr<CGUIMessageArray> m_arrArrays[7];
    TRefPtr<CGImgFontR> m_pToolTipFont;
    CGString m_strToolTipText;
    CGVec2 m_vToolTipPos{};
    int32_t m_nToolTipKind = 0;
    TRefPtr<CGLevelObject> m_pHovered;
    float m_fToolTipTimer = 1.0f;
};

} // namespace DI20
