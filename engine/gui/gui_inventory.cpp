/*
 * Lays out the level objects of the attached frame as a grid of item cells inside m_rcArea,
 * scrolled sideways one column at a time. ArrangeItems works out the rows and columns from the
 * world-space bounds of the area, keeps the frame's drawable objects of the panel's category and
 * sorts them by order key. It places them column by column, parks the rest off screen, and posts
 * the seven message arrays when the sum of the object hashes changes. Attaching a frame tells its
 * level that the GUI draws the inventory and takes its input. Save and Load keep a versioned
 * record, and Load ends by resolving the tooltip font and arranging the items.
 */
#include "engine/gui/gui_inventory.h"

#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_character_box.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/objects/level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"

#include <vector>

namespace DI20 {

namespace {

// Version written by Save; Load accepts 1 and above and reads each later field only when the
// stored version has reached the step that added it.
constexpr int32_t kInventoryBlockVersion = 17;
// A PS Rect child must report this class id; the edit setter and Load turn down any other control.
constexpr int32_t kPSRectClassId = 8;
constexpr int32_t kArrayCount = 7;
// Slots of m_arrArrays. Save writes kArrChange before the silhouette geometry and the rest in
// index order after it, and Load reads them back in that order, so the values must stay as they
// are.
enum : int32_t {
    kArrChange = 0,
    kArrAdd = 1,
    kArrDel = 2,
    kArrLeftOn = 3,
    kArrLeftOff = 4,
    kArrRightOn = 5,
    kArrRightOff = 6,
};

// Paired index by index with kCategoryValues for the category enum row.
const char16_t* const kCategoryNames[7] = {
    u"Default",          u"Text Items",           u"Inventory Items",
    u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items",
    u"Character Items"};
const int32_t kCategoryValues[7] = {0, 1, 2, 3, 4, 5, 6};
const char16_t* const kPlacementNames[2] = {u"Top", u"Bottom"};
const int32_t kPlacementValues[2] = {GUI_TOOLTIP_TOP, GUI_TOOLTIP_BOTTOM};

// Downcast used by the row lambdas; it assumes the edited object is a CGUIInventory3.
CGUIInventory3* Self(CEditParams* self) {
    return static_cast<CGUIInventory3*>(self);
}

// Object row for the message array in slot Index; it has only a getter, so the slot's array cannot
// be replaced through it.
template <int32_t Index>
constexpr CGParamRow ArrayRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption).ObjectClass(0x718).Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = Self(self)->PeekArray(Index);
    });
}

// Object row whose getter calls the given Peek member, one instantiation per geometry.
template <CGExpSimpleGeometryR* (CGUIInventory3::*Peek)() const>
constexpr CGParamRow GeometryRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) { *static_cast<CEditParams**>(out) = (Self(self)->*Peek)(); });
}

// Items carrying either fade-out flag keep their position and take no grid slot in ArrangeItems.
constexpr uint32_t kFadeOutFlags = EGLevObjFlags_ScaleFadeOut | EGLevObjFlags_AlphaFadeOut;

// A cell size of the grid: item size plus gap, in 64 bits.
int64_t CellSize(int32_t item, int32_t gap) {
    // Computed in 64 bits so a size near INT32_MAX plus the gap cannot overflow; item 64 and gap 8
    // give 72.
    return static_cast<int64_t>(item) + gap;
}

// rows or columns of an extent: (extent + gap - 2 margin) / cell; 0 for a cell of 0 or less and
// for a count that does not fit.
int32_t GridCount(float extent, int32_t gap, int32_t margin, int64_t cell) {
    // Returning 0 for an empty or negative cell also keeps the division below from dividing by
    // zero.
    if (cell <= 0) return 0;
    // The gap is added back because the last cell needs none; extent 300, gap 8, margin 10, cell
    // 72 give (300 + 8 − 20) / 72 = 4.
    const int64_t n =
        (static_cast<int64_t>(TruncToInt32(extent)) + gap - 2 * static_cast<int64_t>(margin)) / cell;
    return n > 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

// The centring offset of a grid of count cells inside an extent (not clamped).
float GridOffset(float extent, int32_t count, int64_t cell, int32_t gap) {
    // The grid's width is count cells minus one trailing gap; extent 300, count 4, cell 72, gap 8
    // give (300 − 280) × 0.5 = 10. It goes negative when the grid is wider, and the caller clamps
    // it.
    return (extent - static_cast<float>(count * cell - gap)) * 0.5f;
}

} // namespace

// ---- Properties ----

constinit const CGParamRow CGUIInventory3::s_paramRows[] = {
    ParamSection(u"Inventory properties"),
    ParamRow(u"m_nInventoryCategory", EPT_ENUM, u"Inventory Category")
        .Member<&CGUIInventory3::m_nInventoryCategory>()
        .Enum(kCategoryNames, kCategoryValues),
    ParamRow(u"m_rcArea", EPT_RECT, u"Inventory Rect").Member<&CGUIInventory3::m_rcArea>(),
    ParamRow(u"m_nMarginH", EPT_INT, u"Margin Heigth").Member<&CGUIInventory3::m_nMarginH>(),
    ParamRow(u"m_nMarginW", EPT_INT, u"Margin Width").Member<&CGUIInventory3::m_nMarginW>(),
    ParamRow(u"m_nItemW", EPT_INT, u"Item Width").Member<&CGUIInventory3::m_nItemW>(),
    ParamRow(u"m_nItemH", EPT_INT, u"Item Height").Member<&CGUIInventory3::m_nItemH>(),
    ParamRow(u"m_nItemMargin", EPT_INT, u"Item Margin").Member<&CGUIInventory3::m_nItemMargin>(),
    ParamRow(u"m_blDrawInvBack", EPT_BOOL, u"Draw Inv Back").Member<&CGUIInventory3::m_blDrawInvBack>(),
    ParamRow(u"m_dwInvBackColor", EPT_COLOR, u"Inv Back Color").Member<&CGUIInventory3::m_dwInvBackColor>(),
    ParamRow(u"m_strToolTipFontName", EPT_STRING, u"ToolTip font")
        .Member<&CGUIInventory3::m_strToolTipFontName>()
        .Set([](CEditParams* self, const void* value) {
            // The font is looked up again as soon as the name changes, so the preview uses the new
            // font at once.
            Self(self)->m_strToolTipFontName.Assign(*static_cast<const CGString*>(value));
            Self(self)->UpdateToolTipFont();
            return true;
        }),
    ParamRow(u"m_dwToolTipFontColor", EPT_COLOR, u"ToolTip font color")
        .Member<&CGUIInventory3::m_dwToolTipFontColor>(),
    ParamRow(u"m_dwToolTipBorderColor", EPT_COLOR, u"ToolTip border color")
        .Member<&CGUIInventory3::m_dwToolTipBorderColor>(),
    ParamRow(u"m_dwToolTipPaneColor", EPT_COLOR, u"ToolTip background color")
        .Member<&CGUIInventory3::m_dwToolTipPaneColor>(),
    ParamRow(u"m_blShowSilToolTip", EPT_BOOL, u"Show Silhouette ToolTip")
        .Member<&CGUIInventory3::m_blShowSilToolTip>(),
    ParamRow(u"m_dwSilToolTipFontColor", EPT_COLOR, u"Sil ToolTip Font Color")
        .Member<&CGUIInventory3::m_dwSilToolTipFontColor>(),
    ParamRow(u"m_dwSilToolTipBorderColor", EPT_COLOR, u"Sil ToolTip Border Color")
        .Member<&CGUIInventory3::m_dwSilToolTipBorderColor>(),
    ParamRow(u"m_dwSilToolTipPaneColor", EPT_COLOR, u"Sil ToolTip Pane Color")
        .Member<&CGUIInventory3::m_dwSilToolTipPaneColor>(),
    ParamRow(u"m_nToolTipMarginW", EPT_INT, u"ToolTip margin W").Member<&CGUIInventory3::m_nToolTipMarginW>(),
    ParamRow(u"m_nToolTipMarginH", EPT_INT, u"ToolTip margin H").Member<&CGUIInventory3::m_nToolTipMarginH>(),
    ParamRow(u"m_blToolTipDrawPane", EPT_BOOL, u"ToolTip draw background")
        .Member<&CGUIInventory3::m_blToolTipDrawPane>(),
    ParamRow(u"m_fToolTipDelay", EPT_FLOAT, u"ToolTip delay").Member<&CGUIInventory3::m_fToolTipDelay>(),
    ParamRow(u"m_vToolTipDelta", EPT_VEC2, u"ToolTip Delta Pos").Member<&CGUIInventory3::m_vToolTipDelta>(),
    ParamRow(u"m_nToolTipPlacement", EPT_ENUM, u"ToolTip Placement")
        .Member<&CGUIInventory3::m_nToolTipPlacement>()
        .Enum(kPlacementNames, kPlacementValues),
    GeometryRow<&CGUIInventory3::PeekItemBackGeometry>(u"m_pItemBackGeometry", u"Item Back Geometry"),
    GeometryRow<&CGUIInventory3::PeekItemSilBackGeometry>(u"m_pItemSilBackGeometry", u"Cell Back Geometry"),
    ParamRow(u"m_blUseLock", EPT_BOOL, u"Use Lock").Member<&CGUIInventory3::m_blUseLock>(),
    GeometryRow<&CGUIInventory3::PeekItemLockGeometry>(u"m_pItemLockGeometry", u"Item Lock Geometry"),
    ParamRow(u"blPSRect_enable", EPT_BOOL, u"PS Rect enable")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = Self(self)->PeekPSRect() != nullptr;
        })
        .Set([](CEditParams* self, const void* value) {
            // true creates the child when there is none; false clears and drops it.
            Self(self)->EnablePSRect(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_pPSRect", EPT_OBJECT, u"PS Rect")
        .ObjectClass(0x708)
        .Get(
            [](CEditParams* self, void* out) { *static_cast<CEditParams**>(out) = Self(self)->PeekPSRect(); })
        .Set([](CEditParams* self, const void* value) {
            // A null object is accepted and removes the child; a non-control, or a control of
            // another class id, returns false and changes nothing.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            auto* area = dynamic_cast<CGUIControl3*>(object);
            if (object && (!area || area->GetCLSID() != kPSRectClassId)) return false;
            Self(self)->SetPSRect(area);
            return true;
        }),
    ArrayRow<kArrChange>(u"m_pOnChangeCmdMsgArray", u"OnChange Command GUIMsg Array"),
    ArrayRow<kArrAdd>(u"m_pOnAddElemCmdMsgArray", u"OnAddElem Command GUIMsg Array"),
    ArrayRow<kArrDel>(u"m_pOnDelElemCmdMsgArray", u"OnDelElem Command GUIMsg Array"),
    ArrayRow<kArrLeftOn>(u"m_pOnScrollLeft_Enable_CmdMsgArray", u"OnScrollLeft ENABLE Cmds"),
    ArrayRow<kArrLeftOff>(u"m_pOnScrollLeft_Disable_CmdMsgArray", u"OnScrollLeft DISABLE Cmds"),
    ArrayRow<kArrRightOn>(u"m_pOnScrollRight_Enable_CmdMsgArray", u"OnScrollRight ENABLE Cmds"),
    ArrayRow<kArrRightOff>(u"m_pOnScrollRight_Disable_CmdMsgArray", u"OnScrollRight DISABLE Cmds"),
    ParamRow(u"m_blExecEventsOnlyVisible", EPT_BOOL, u"ExecEvents Only Visible")
        .Member<&CGUIInventory3::m_blExecEventsOnlyVisible>(),
    ParamSectionEnd(u"__Inventory properties"),
};
// Chained to the base inventory's table, so the base rows are reachable through this one.
constinit const CGParamTable CGUIInventory3::s_paramTable =
    ParamTable(s_paramRows, &CGUIBaseInventory3::s_paramTable);

// ---- Life ----

CGUIInventory3::CGUIInventory3() : CGUIBaseInventory3(GUI_BLOCK_INVENTORY) {
    // The same id CopyFrom passes when it checks the source.
    m_nCLSID = 18;
    m_strID.Append(u"inventory_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_arrItems.SetGrowStep(8);
    // Every slot gets its own empty array, so the edit rows, Save and Load always have an object
    // to work on.
    for (TRefPtr<CGUIMessageArray>& slot : m_arrArrays)
        slot = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIInventory3::~CGUIInventory3() {
    // Qualified, so this class's Clear runs directly from the destructor.
    CGUIInventory3::Clear();
}

void CGUIInventory3::Clear() {
    for (TRefPtr<CGUIMessageArray>& slot : m_arrArrays)
        slot = nullptr;
    m_pToolTipFont = nullptr;
    m_pItemBackGeometry = nullptr;
    m_pItemSilBackGeometry = nullptr;
    m_pItemLockGeometry = nullptr;
    // Clears the particle child and drops this control's reference to it.
    EnablePSRect(false);
    // The level's inventory switches are turned off while the frame is still held, before the base
    // Clear runs.
    if (m_pLevelFrame) SetLevelSwitches(PeekFrameLevel(), false);
    m_arrItems.ReleaseItems();
    // Hover state is dropped together with the items, so nothing points at a released object.
    ForgetHover();
    CGUIBaseInventory3::Clear();
}

CGUIControl3* CGUIInventory3::Clone() {
    return CloneGUIControl(this);
}

void CGUIInventory3::CopyFrom(const CGUIControl3* other) {
    // A null result means the source cannot be copied from, and nothing is changed.
    const auto* b = CopyGUIBaseFrom<CGUIBaseInventory3>(this, other, 18);
    if (!b) return;
    // The geometries and the font are shared by reference with the source, not duplicated.
    m_pToolTipFont.Reset(b->m_pToolTipFont);
    m_pItemBackGeometry.Reset(b->m_pItemBackGeometry);
    m_pItemSilBackGeometry.Reset(b->m_pItemSilBackGeometry);
    m_pItemLockGeometry.Reset(b->m_pItemLockGeometry);
    m_rcArea = b->m_rcArea;
    m_nInventoryCategory = b->m_nInventoryCategory;
    m_nMarginH = b->m_nMarginH;
    m_nMarginW = b->m_nMarginW;
    m_nItemW = b->m_nItemW;
    m_nItemH = b->m_nItemH;
    m_nItemMargin = b->m_nItemMargin;
    m_dwInvBackColor = b->m_dwInvBackColor;
    m_blDrawInvBack = b->m_blDrawInvBack;
    m_strToolTipFontName.Assign(b->m_strToolTipFontName);
    m_dwToolTipFontColor = b->m_dwToolTipFontColor;
    m_dwToolTipBorderColor = b->m_dwToolTipBorderColor;
    m_dwToolTipPaneColor = b->m_dwToolTipPaneColor;
    m_blShowSilToolTip = b->m_blShowSilToolTip;
    m_dwSilToolTipFontColor = b->m_dwSilToolTipFontColor;
    m_dwSilToolTipBorderColor = b->m_dwSilToolTipBorderColor;
    m_dwSilToolTipPaneColor = b->m_dwSilToolTipPaneColor;
    m_nToolTipMarginW = b->m_nToolTipMarginW;
    m_nToolTipMarginH = b->m_nToolTipMarginH;
    m_blToolTipDrawPane = b->m_blToolTipDrawPane;
    m_fToolTipDelay = b->m_fToolTipDelay;
    m_vToolTipDelta = b->m_vToolTipDelta;
    m_vToolTipPos = b->m_vToolTipPos;
    m_nToolTipKind = b->m_nToolTipKind;
    m_nReserved = b->m_nReserved;
    m_nRows = b->m_nRows;
    m_nColumns = b->m_nColumns;
    m_nToolTipPlacement = b->m_nToolTipPlacement;
    // The particle child is cloned, so each copy owns its own child. Adopt takes the clone's
    // reference, and SetPSRect parents the clone to this control.
    const auto area = TRefPtr<CGUIControl3>::Adopt(b->m_pPSRect ? b->m_pPSRect->Clone() : nullptr);
    SetPSRect(area);
    m_blExecEventsOnlyVisible = b->m_blExecEventsOnlyVisible;
    // Each of the seven slots is copied separately, slot by slot.
    for (int32_t i = 0; i < kArrayCount; ++i)
        CopyGUIMessageArray(m_arrArrays[i], b->m_arrArrays[i]);
}

CGUIMessageArray* CGUIInventory3::PeekArray(int32_t index) const {
    // Out-of-range slots give null, so a template row with a wrong index reads as empty.
    return index >= 0 && index < kArrayCount ? m_arrArrays[index].Get() : nullptr;
}

CGLevelObject* CGUIInventory3::PeekItem(int32_t index) const {
    // Negative indexes give null; the upper bound is left to GetAt.
    return index >= 0 ? m_arrItems.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

void CGUIInventory3::SetItemBackGeometry(CGExpSimpleGeometryR* geometry) {
    m_pItemBackGeometry.Reset(geometry);
}

void CGUIInventory3::SetItemSilBackGeometry(CGExpSimpleGeometryR* geometry) {
    m_pItemSilBackGeometry.Reset(geometry);
}

void CGUIInventory3::SetItemLockGeometry(CGExpSimpleGeometryR* geometry) {
    m_pItemLockGeometry.Reset(geometry);
}

void CGUIInventory3::EnablePSRect(bool enable) {
    if (enable) {
        // Enabling keeps an existing child; a new one is created and parented only when none
        // exists.
        if (m_pPSRect) return;
        m_pPSRect = TRefPtr<CGUIControl3>::Adopt(CreateGUIControl(kPSRectClassId));
        if (m_pPSRect) m_pPSRect->SetParent(this);
        return;
    }
    if (!m_pPSRect) return;
    // Moved out first, so m_pPSRect is already null while the old child clears, and the local
    // reference releases it afterwards.
    const TRefPtr<CGUIControl3> area = std::move(m_pPSRect);
    area->Clear();
}

void CGUIInventory3::SetPSRect(CGUIControl3* area) {
    // Passing the current child returns at once; otherwise EnablePSRect(false) would clear the
    // very control being set.
    if (area == m_pPSRect) return;
    // The new control gets a reference and its parent before the old child is cleared and dropped;
    // a null area just removes the old one.
    TRefPtr<CGUIControl3> held(area);
    if (area) area->SetParent(this);
    EnablePSRect(false);
    m_pPSRect = std::move(held);
}

void CGUIInventory3::UpdateToolTipFont() {
    // An empty name, or a name GetFont cannot resolve, leaves the current font in place.
    if (!m_strToolTipFontName.HasText()) return;
    auto font = TRefPtr<CGImgFontR>::Adopt(GetFont(m_strToolTipFontName.GetText()));
    if (!font) return;
    m_pToolTipFont = nullptr;
    m_pToolTipFont = std::move(font);
}

void CGUIInventory3::OnLocTableChanged() {
    // The tooltip font is resolved again when the localisation table changes, before the base
    // handles the change.
    UpdateToolTipFont();
    CGUIControl3::OnLocTableChanged();
}

void CGUIInventory3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The three item geometries pass through the shared part helpers; this function and
    // OnFreeResources list them in the same order.
    const TRefPtr<CGExpSimpleGeometryR> parts[3] = {m_pItemBackGeometry, m_pItemSilBackGeometry,
                                                    m_pItemLockGeometry};
    RecreateGUIParts(nullptr, parts, 3, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIInventory3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const TRefPtr<CGExpSimpleGeometryR> parts[3] = {m_pItemBackGeometry, m_pItemSilBackGeometry,
                                                    m_pItemLockGeometry};
    FreeGUIParts(nullptr, parts, 3, renderer, kind);
    return CGUIControl3::OnFreeResources(renderer, kind);
}

// ---- Frame ----

void CGUIInventory3::SetLevelSwitches(CGLevel* level, bool on) {
    // A null level is ignored; the draw switch and the input switch are always set together.
    if (!level) return;
    level->SetInventoryDrawnByGUI(on);
    level->SetInventoryInputFromGUI(on);
}

void CGUIInventory3::SetLevelFrame(CGLevelFrame* frame) {
    // Holds a reference to this control while the base swaps frames.
    TRefPtr<CGUIInventory3> keep(this);
    // The old level is switched off only when another non-null frame replaces it.
    if (m_pLevelFrame && frame && frame != m_pLevelFrame) SetLevelSwitches(PeekFrameLevel(), false);
    if (frame != m_pLevelFrame) ForgetHover();
    CGUIBaseInventory3::SetLevelFrame(frame);
    // A null frame switches nothing on.
    if (frame) SetLevelSwitches(frame->PeekLevel(), true);
}

// ---- Layout ----

bool CGUIInventory3::IsItemCategory(CGLevelObject* object) const {
    const int32_t category = object->m_nInventoryCategory;
    // A panel with a specific category takes only objects of exactly that category.
    if (m_nInventoryCategory != EGLevObjInventoryCategory_Default) return category == m_nInventoryCategory;
    // The default panel: inventory and silhouette items, and default objects but text strings.
    return category == EGLevObjInventoryCategory_InventoryItems ||
           category == EGLevObjInventoryCategory_SilhouetteItems ||
           (category == EGLevObjInventoryCategory_Default && object->GetCLSID() != EGLevObjCLSID_TextString);
}

void CGUIInventory3::ComputeGrid(const CGRect& world) {
    // Both counts come from the bounds of the area in world space.
    m_nRows =
        GridCount(world.bottom - world.top, m_nItemMargin, m_nMarginH, CellSize(m_nItemH, m_nItemMargin));
    m_nColumns =
        GridCount(world.right - world.left, m_nItemMargin, m_nMarginW, CellSize(m_nItemW, m_nItemMargin));
    // If either count is zero, both are set to zero, so scrolling and placement see no grid at
    // all.
    if (m_nRows <= 0 || m_nColumns <= 0) m_nRows = m_nColumns = 0;
}

int32_t CGUIInventory3::PageColumnOf(int32_t index) const {
    // Items fill column by column, so with 3 rows index 7 falls in column 2.
    return m_nRows > 0 ? index / m_nRows : 0;
}

void CGUIInventory3::ArrangeItems() {
    // Posting messages below may release this control, so a reference keeps it alive until the
    // function returns.
    TRefPtr<CGUIInventory3> keep(this);
    CGMatrix world;
    GetWorldTransform(world);
    CGRect area = m_rcArea;
    RectTransformBounds(area, world);
    // The grid is worked out even without a frame, so the scroll tests still see current counts.
    ComputeGrid(area);
    if (!m_pLevelFrame) return;
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);

    const int64_t cellW = CellSize(m_nItemW, m_nItemMargin);
    const int64_t cellH = CellSize(m_nItemH, m_nItemMargin);
    // The centring offsets use the local size of the area, while the counts use its world bounds.
    float offX = GridOffset(m_rcArea.right - m_rcArea.left, m_nColumns, cellW, m_nItemMargin);
    float offY = GridOffset(m_rcArea.bottom - m_rcArea.top, m_nRows, cellH, m_nItemMargin);
    // The negated test also turns a NaN offset into 0.
    if (!(offX > 0.0f)) offX = 0.0f;
    if (!(offY > 0.0f)) offY = 0.0f;
    // This is the centre of the first cell, moved left by the columns already scrolled. Left 100,
    // offX 10, item 64, scroll 6, 3 rows and cellW 72 give 100 + 10 + 32 − 2 × 72 = −2.
    const double x0 = static_cast<double>(area.left) + offX + m_nItemW * 0.5 -
                      static_cast<double>(PageColumnOf(m_nScrollOffset)) * static_cast<double>(cellW);
    const double y0 = static_cast<double>(area.top) + offY + m_nItemH * 0.5;

    // Selection.
    const int32_t previous = GetItemCount();
    m_arrItems.ReleaseItems();
    std::vector<CGLevelObject*> picked;
    // The signature is an unsigned sum of hashes that wraps, so it does not depend on the order of
    // the objects.
    uint32_t sum = 0;
    const int32_t count = frame->GetChildCount();
    picked.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        CGLevelObject* object = frame->PeekObjects().GetAt(static_cast<uint32_t>(i));
        if (!IsDrawable(object) || !IsItemCategory(object)) continue;
        picked.push_back(object);
        sum += GUIObjectIDHash(object);
    }
    // Sorted before the items are appended, so both the item order and the draw order follow the
    // order key.
    SortByOrderKey(picked.data(), picked.size());
    for (CGLevelObject* object : picked)
        m_arrItems.AppendRef(object);

    // Placement.
    int64_t free = static_cast<int64_t>(m_nRows) * m_nColumns;
    int32_t n = 0;
    CGPSInstanceArray* running = PeekRunningSystems();
    for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
        CGLevelObject* item = m_arrItems.GetAt(i);
        // Fading items skip placement and do not advance n, but they still get particles and a
        // draw order.
        if (!(item->m_nFlags & kFadeOutFlags)) {
            item->SetViewMode(EGLevObjViewMode_Inventory);
            // Items before the scroll offset, and items after the page is full, are parked off
            // screen. With no grid, free is 0, so this branch also guards the division by m_nRows
            // below.
            if (n < m_nScrollOffset || free <= 0) {
                item->SetPos(kGUIInventoryOffScreen, kGUIInventoryOffScreen, 0.0f);
            } else {
                // n counts from the first item, and x0 already subtracts the scrolled columns.
                // With 3 rows and scroll 6, n = 7 lands in the first on-screen column, row 1.
                const double x = x0 + static_cast<double>(n / m_nRows) * static_cast<double>(cellW);
                const double y = y0 + static_cast<double>(n % m_nRows) * static_cast<double>(cellH);
                // Positions are truncated to whole pixels.
                item->SetPos(static_cast<float>(TruncToInt32(x)), static_cast<float>(TruncToInt32(y)), 0.0f);
                --free;
            }
            ++n;
        }
        if (running) MoveItemParticles(item);
        // Draw order steps by 100 per item and is clamped at INT32_MAX.
        item->m_nDrawOrder =
            static_cast<int32_t>(static_cast<int64_t>(i) * 100 <= INT32_MAX ? i * 100 : INT32_MAX);
    }

    // Change detection.
    if (!TakeSignature(sum)) return;
    // If posting the change messages alters the clear counter, the add and delete arrays are
    // skipped.
    const uint32_t clears = m_nPanelClears;
    if (m_blExecEventsOnlyVisible && !IsVisible()) return;
    PostChangeMessages();
    if (clears != m_nPanelClears) return;
    // An unchanged count is treated as an addition.
    if (GetItemCount() >= previous)
        PostArray(m_arrArrays[kArrAdd]);
    else
        PostArray(m_arrArrays[kArrDel]);
}

void CGUIInventory3::PostChangeMessages() {
    TRefPtr<CGUIInventory3> keep(this);
    // When only-visible is set and the panel is hidden, the change array is skipped but the scroll
    // arrays are still posted.
    if (!m_blExecEventsOnlyVisible || IsVisible()) {
        if (!PostArray(m_arrArrays[kArrChange])) return;
    }
    PostScrollMessages();
}

bool CGUIInventory3::PostScrollMessages() {
    TRefPtr<CGUIInventory3> keep(this);
    // One array for each direction, left first; a failed post stops before the right-hand array.
    if (!PostArray(m_arrArrays[CanScrollLeft() ? kArrLeftOn : kArrLeftOff])) return false;
    return PostArray(m_arrArrays[CanScrollRight() ? kArrRightOn : kArrRightOff]);
}

bool CGUIInventory3::CanScrollLeft() const {
    // At least one whole column must be scrolled: with 3 rows, offset 3 allows scrolling left and
    // offset 2 does not.
    return m_nRows > 0 && m_nScrollOffset >= m_nRows;
}

bool CGUIInventory3::CanScrollRight() {
    if (!m_pLevelFrame || m_nRows <= 0 || m_nColumns <= 0) return false;
    // Counts the visible objects of the category in the frame, not m_arrItems. With 3 rows, 4
    // columns and offset 0 it needs at least 15.
    const int64_t shown = CountVisibleObjectsOfCategory(m_pLevelFrame, m_nInventoryCategory);
    return shown >= (static_cast<int64_t>(m_nColumns) + 1) * m_nRows + m_nScrollOffset;
}

void CGUIInventory3::ScrollLeft() {
    // Moves by one column and posts the scroll state even when nothing moved; it does not call
    // ArrangeItems itself.
    if (CanScrollLeft()) m_nScrollOffset -= m_nRows;
    PostScrollMessages();
}

void CGUIInventory3::ScrollRight() {
    if (!m_pLevelFrame) return;
    if (CanScrollRight()) m_nScrollOffset += m_nRows;
    PostScrollMessages();
}

// Returns false without a frame, for a null object or for an object not among the items; otherwise
// true, even when there is no grid.
bool CGUIInventory3::ScrollToObject(CGLevelObject* object) {
    if (!m_pLevelFrame || !object) return false;
    int32_t index = -1;
    for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
        if (m_arrItems.GetAt(i) == object) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0) return false;
    if (m_nRows <= 0 || m_nColumns <= 0) return true;
    const int64_t page = static_cast<int64_t>(m_nRows) * m_nColumns;
    int64_t offset = m_nScrollOffset;
    // Scrolls to the nearest column that shows the item. With 3 rows and 4 columns, index 2 at
    // offset 6 gives offset 0, and index 14 at offset 0 gives 3 × (4 − 4 + 1) = 3.
    if (index < m_nScrollOffset)
        offset = static_cast<int64_t>(m_nRows) * (index / m_nRows);
    else if (index >= m_nScrollOffset + page)
        offset = static_cast<int64_t>(m_nRows) * (index / m_nRows - m_nColumns + 1);
    if (offset == m_nScrollOffset) return true;
    m_nScrollOffset = static_cast<int32_t>(offset);
    // Items are rearranged only when the offset actually changed.
    ArrangeItems();
    return true;
}

bool CGUIInventory3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    // A null target, or an empty id on this control, accepts the message; a different id passes it
    // over.
    if (ctrlId && m_strID.HasText() && m_strID.Compare(ctrlId) != 0) return false;
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_ScrollLeft) {
        ScrollLeft();
        return true;
    }
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_ScrollRight) {
        ScrollRight();
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

// ---- Geometry and alignment ----

bool CGUIInventory3::GetRect(CGRect& out) {
    // The bounds of m_rcArea through this control's transform.
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

bool CGUIInventory3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

bool CGUIInventory3::ApplyAlignment() {
    // Without alignment nothing changes and the call reports false.
    if (m_nAligmentType == GUI_ALIGN_NONE) return false;
    CGRect aligned;
    // A failed alignment keeps the old rect, but the layout is recomputed either way.
    if (AlignOwnRect(m_rcArea, aligned)) m_rcArea = aligned;
    RecalcLayout();
    return true;
}

// ---- Records ----

bool CGUIInventory3::Save(CGFile& file) {
    // The base record comes first, and Load reads it in the same place; the order of the writes
    // below is the file format.
    if (!CGUIBaseInventory3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIInventory3::Save");
    w.WriteInt32(kInventoryBlockVersion);
    w.WriteRect(m_rcArea);
    w.WriteInt32(m_nInventoryCategory);
    w.WriteInt32(m_nMarginH);
    w.WriteInt32(m_nMarginW);
    w.WriteInt32(m_nItemW);
    w.WriteInt32(m_nItemH);
    w.WriteInt32(m_nItemMargin);
    w.WriteUInt32(m_dwInvBackColor);
    w.WriteBool32(m_blDrawInvBack);
    w.WriteUInt32(m_dwToolTipFontColor);
    w.WriteInt32(m_nReserved);
    w.WriteString(m_strToolTipFontName);
    w.WriteUInt32(m_dwToolTipBorderColor);
    w.WriteUInt32(m_dwToolTipPaneColor);
    w.WriteFloat(m_fToolTipDelay);
    w.WriteBool8(m_blToolTipDrawPane);
    w.WriteInt32(m_nToolTipMarginW);
    w.WriteInt32(m_nToolTipMarginH);
    w.WriteInt32(m_nToolTipPlacement);
    w.WriteBool8(m_blShowSilToolTip);
    w.WriteUInt32(m_dwSilToolTipFontColor);
    w.WriteUInt32(m_dwSilToolTipBorderColor);
    w.WriteUInt32(m_dwSilToolTipPaneColor);
    WriteGUIGeometry(w, file, m_pItemBackGeometry);
    WriteGUIGeometry(w, file, m_pItemLockGeometry);
    w.WriteBool8(m_blUseLock);
    // A flag written as an int32 that Load reads with ReadBool32; the child follows only while the
    // writer is still OK.
    w.WriteInt32(m_pPSRect ? 1 : 0);
    if (m_pPSRect && w.Ok() && !m_pPSRect->Save(file)) w.Fail(u"particle area");
    // The change array sits before the silhouette geometry, and the other six arrays follow it.
    WriteGUIMessageArray(w, file, m_arrArrays[kArrChange]);
    WriteGUIGeometry(w, file, m_pItemSilBackGeometry);
    for (int32_t i = kArrAdd; i < kArrayCount; ++i)
        WriteGUIMessageArray(w, file, m_arrArrays[i]);
    w.WriteBool8(m_blExecEventsOnlyVisible);
    w.WriteVec2(m_vToolTipDelta);
    return w.Ok();
}

bool CGUIInventory3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    // Every field read below keeps its current value when the stored version predates it.
    if (!CGUIBaseInventory3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIInventory3::Load");
    const int32_t version = r.ReadVersion(kInventoryBlockVersion);
    // Versions below 1 fail the reader.
    if (r.Ok() && version < 1) r.Fail(u"version");
    m_rcArea = r.ReadRect();
    m_nInventoryCategory = r.ReadInt32();
    m_nMarginH = r.ReadInt32();
    m_nMarginW = r.ReadInt32();
    m_nItemW = r.ReadInt32();
    m_nItemH = r.ReadInt32();
    m_nItemMargin = r.ReadInt32();
    m_dwInvBackColor = r.ReadUInt32();
    m_blDrawInvBack = r.ReadBool32();
    m_dwToolTipFontColor = r.ReadUInt32();
    m_nReserved = r.ReadInt32();
    r.ReadString(m_strToolTipFontName);
    m_dwToolTipBorderColor = r.ReadUInt32();
    m_dwToolTipPaneColor = r.ReadUInt32();
    m_fToolTipDelay = r.ReadFloat();
    m_blToolTipDrawPane = r.ReadBool8();
    m_nToolTipMarginW = r.ReadInt32();
    m_nToolTipMarginH = r.ReadInt32();
    m_nToolTipPlacement = r.ReadInt32();
    if (version >= 2) {
        m_blShowSilToolTip = r.ReadBool8();
        m_dwSilToolTipFontColor = r.ReadUInt32();
        m_dwSilToolTipBorderColor = r.ReadUInt32();
        m_dwSilToolTipPaneColor = r.ReadUInt32();
    }
    if (version >= 3) {
        if (r.Ok()) ReadGUIGeometry(r, file, renderer, m_pItemBackGeometry);
        if (r.Ok()) ReadGUIGeometry(r, file, renderer, m_pItemLockGeometry);
    }
    if (version >= 4) m_blUseLock = r.ReadBool8();
    // A control of another class id is cleared and the load fails. SetPSRect then still runs, and
    // with null it removes any existing child.
    if (version >= 5 && r.ReadBool32() && r.Ok()) {
        auto area = TRefPtr<CGUIControl3>::Adopt(ReadGUIControl(file, renderer, sound, this));
        if (area && area->GetCLSID() != kPSRectClassId) {
            area->Clear();
            area = nullptr;
        }
        if (!area) r.Fail(u"particle area");
        SetPSRect(area);
    }
    if (version >= 6 && r.Ok()) ReadGUIMessageArray(r, file, m_arrArrays[kArrChange]);
    if (version >= 7 && r.Ok()) ReadGUIGeometry(r, file, renderer, m_pItemSilBackGeometry);
    if (version >= 8 && r.Ok()) {
        ReadGUIMessageArray(r, file, m_arrArrays[kArrAdd]);
        if (r.Ok()) ReadGUIMessageArray(r, file, m_arrArrays[kArrDel]);
    }
    // The version test sits in the loop condition, so older records read none of these four
    // arrays.
    for (int32_t i = kArrLeftOn; version >= 9 && i < kArrayCount && r.Ok(); ++i)
        ReadGUIMessageArray(r, file, m_arrArrays[i]);
    if (version >= 16) m_blExecEventsOnlyVisible = r.ReadBool8();
    if (version >= 17) m_vToolTipDelta = r.ReadVec2();
    // On failure, the fields read so far stay assigned, but the font and the layout are not
    // refreshed.
    if (!r.Ok()) return false;
    UpdateToolTipFont();
    // Laying out again uses the loaded grid sizes and area.
    ArrangeItems();
    return true;
}

} // namespace DI20
