// The inventory panel's drawing, tooltip, mouse input and answers to the frame's notifications.
#include "engine/effects/particle_system.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_ps_rect.h"
#include "engine/objects/level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"

#include <string>

namespace DI20 {

namespace {

// Cells drawn per side at most: an absurd area draws no more than this many columns and rows.
constexpr int32_t kMaxDrawnCells = 256;

// Returns a matrix that only translates; the cell backs, item backs and lock marks are placed with
// it.
CGMatrix Translation(float x, float y, float z) {
    CGMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// The name of an item's running system: its ID, '_' and the template index in decimal.
std::u16string ParticleName(const std::u16string& id, int32_t k) {
    // std::to_string yields ASCII digits, so widening each char to char16_t keeps the same decimal
    // text: ID "key" and k = 2 give "key_2".
    const std::string digits = std::to_string(k);
    return id + u"_" + std::u16string(digits.begin(), digits.end());
}

// Caps a count at kMaxDrawnCells; a count of zero or below passes through unchanged and makes the
// draw loops run no times.
int32_t ClampCells(int32_t n) {
    return n > kMaxDrawnCells ? kMaxDrawnCells : n;
}

} // namespace

// Null when there is no area part or it is not a CGUIPSRect3, so every particle path below starts
// from this check.
CGUIPSRect3* CGUIInventory3::PeekPSArea() const {
    return dynamic_cast<CGUIPSRect3*>(m_pPSRect);
}

CGPSInstanceArray* CGUIInventory3::PeekRunningSystems() const {
    CGUIPSRect3* area = PeekPSArea();
    return area ? &area->GetInstances() : nullptr;
}

// For each template index k, finds the running system named ID_k and moves it to the item's
// current position. Names not found (index below zero) are skipped. This only finds systems
// because SpawnItemParticles names them with the same ParticleName rule. PeekPSArea cannot be null
// here, since running came from it.
void CGUIInventory3::MoveItemParticles(CGLevelObject* item) {
    CGPSInstanceArray* running = PeekRunningSystems();
    if (!running) return;
    CGVec3 pos;
    item->GetPos(pos);
    const std::u16string id = item->GetID() ? item->GetID() : u"";
    const int32_t templates = static_cast<int32_t>(PeekPSArea()->GetTemplates().GetCount());
    for (int32_t k = 0; k < templates; ++k) {
        const std::u16string name = ParticleName(id, k);
        const int32_t index = running->FindByName(name.c_str());
        if (index >= 0) running->SetPosition(index, pos);
    }
}

// ---- Frame notifications ----

void CGUIInventory3::OnCmd(int32_t code, void* argument) {
    // Holds a reference to the panel for the whole call, so a handler that ends up releasing it
    // cannot destroy it midway.
    TRefPtr<CGUIInventory3> keep(this);
    // Codes 0 and 6 rearrange the items. Code 1 answers a placement query, but only one of kind 2.
    // Code 3 spawns particles for the given object. Code 4 pages to the object when one is given,
    // then posts change messages. Other codes are ignored.
    switch (code) {
        case 0:
        case 6:
            ArrangeItems();
            break;
        case 1: {
            auto* query = static_cast<InventoryPlaceQuery*>(argument);
            if (query && query->nKind == 2) FillPlaceQuery(*query);
            break;
        }
        case 3:
            SpawnItemParticles(static_cast<CGLevelObject*>(argument));
            break;
        case 4:
            if (argument) ScrollToObject(static_cast<CGLevelObject*>(argument));
            PostChangeMessages();
            break;
        default:
            break;
    }
}

void CGUIInventory3::FillPlaceQuery(InventoryPlaceQuery& query) const {
    // The halving is done in integers before the float conversion, so an item width of 33 gives a
    // half width of 16. The cell rect is centred on the origin.
    const float halfW = static_cast<float>(m_nItemW / 2);
    const float halfH = static_cast<float>(m_nItemH / 2);
    query.rcCell = CGRect{-halfW, -halfH, halfW, halfH, 0.0f};
    query.nIndex = m_nScrollOffset;
    // Computed in 64 bits, then narrowed: a scroll offset of 3 gives 299 and an offset of 0 gives
    // -1.
    query.nOrderKey = static_cast<int32_t>(static_cast<int64_t>(m_nScrollOffset) * 100 - 1);
}

// Clones each template's system and adds it to the running set at the object's position, named
// ID_k. An object with bit 0 of m_nUserExecFlags set gets no particles; the same bit selects the
// lock mark in Render. A template without a system, or whose clone fails, is skipped, but k still
// advances, so each name keeps its template index.
void CGUIInventory3::SpawnItemParticles(CGLevelObject* object) {
    CGPSInstanceArray* running = PeekRunningSystems();
    if (!object || !running) return;
    if (object->m_nUserExecFlags & 1) return;
    CGVec3 pos;
    object->GetPos(pos);
    const std::u16string id = object->GetID() ? object->GetID() : u"";
    const TRefArray<CGUIPS3>& templates = PeekPSArea()->GetTemplates();
    for (int32_t k = 0; k < static_cast<int32_t>(templates.GetCount()); ++k) {
        CGUIPS3* entry = templates.GetAt(static_cast<uint32_t>(k));
        CParticleSystem* source = entry ? entry->PeekSystem() : nullptr;
        CParticleSystem* system = source ? source->Clone() : nullptr;
        if (!system) continue;
        const std::u16string name = ParticleName(id, k);
        running->Add(system, pos, name.c_str(), false);
        system->Release();
    }
}

// ---- Update ----

void CGUIInventory3::Update(float seconds) {
    TRefPtr<CGUIInventory3> keep(this);
    // Snapshot of the clear counter: if the particle area's update or ArrangeItems clears the
    // panel, the counter changes and Update returns early, skipping the base update.
    const uint32_t clears = m_nPanelClears;
    if (IsVisible()) {
        // The tooltip delay counts down only while the panel is visible and something is hovered.
        // With a 1.0 delay and 1/60 s frames, the tooltip appears after 60 frames.
        if (m_pHovered) m_fToolTipTimer -= seconds;
        if (m_pPSRect) TRefPtr<CGUIControl3>(m_pPSRect)->Update(seconds);
        if (clears != m_nPanelClears) return;
        ArrangeItems();
        if (clears != m_nPanelClears) return;
    }
    CGUIControl3::Update(seconds);
}

// ---- Tooltip ----

void CGUIInventory3::ForgetHover() {
    // Drops the hovered object; DrawToolTip draws nothing without one.
    ReleaseRef(m_pHovered);
}

// Picks the visible frame child under the point; when there is none, the hover, text and timer are
// reset. A newly hovered object restarts the delay and records its category as the tooltip kind,
// while the same object keeps the running timer. The text is localized from the object's ID on
// every call, so an object without an ID gets empty text.
void CGUIInventory3::UpdateToolTip(float x, float y) {
    if (!m_pLevelFrame) return;
    TRefPtr<CGLevelObject> object =
        TRefPtr<CGLevelObject>::Adopt(m_pLevelFrame->PickChildAt(x, y, EGLevObjFlags_Visible));
    if (!object) {
        ForgetHover();
        m_fToolTipTimer = m_fToolTipDelay;
        m_strToolTipText.Assign(u"");
        return;
    }
    if (object.Get() != m_pHovered) {
        AssignRef(m_pHovered, object.Get());
        m_fToolTipTimer = m_fToolTipDelay;
        m_nToolTipKind = object->m_nInventoryCategory;
    }
    const char16_t* text = object->GetID() ? GetLocString(object->GetID()) : nullptr;
    m_strToolTipText.Assign(text ? text : u"");
    // TOP keeps the cursor y and any other placement adds 32, then the delta is added. With a
    // font, the tooltip is pushed away by the margin plus half the line height (halved as an
    // integer). For example, y = 100, margin 2 and line height 20 give 88 for TOP and 144 for
    // BOTTOM.
    float ty = (m_nToolTipPlacement == GUI_TOOLTIP_TOP ? y : y + 32.0f) + m_vToolTipDelta.y;
    if (m_pToolTipFont) {
        const float d =
            static_cast<float>(static_cast<int64_t>(m_nToolTipMarginH) + m_pToolTipFont->GetLineHeight() / 2);
        ty = m_nToolTipPlacement == GUI_TOOLTIP_TOP ? ty - d : ty + d;
    }
    m_vToolTipPos = CGVec2{x + m_vToolTipDelta.x, ty};
}

// Clears the text, the hover and the timer before the base handling; OnDeactivate routes through
// here.
void CGUIInventory3::OnMouseLeave(uint32_t keys) {
    m_strToolTipText.Assign(u"");
    ForgetHover();
    m_fToolTipTimer = m_fToolTipDelay;
    CGUIControl3::OnMouseLeave(keys);
}

// ---- Mouse ----

int32_t CGUIInventory3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIInventory3> keep(this);
    // The base hit result goes to the frame's logic, and the tooltip follows the pointer only when
    // the result carries GUI_HIT_CAUGHT.
    const int32_t code =
        ForwardToFrame(CGUIControl3::OnMouseMove(x, y, keys), &CGLevelFrame::OnMouseMove, x, y, keys);
    if (code & GUI_HIT_CAUGHT) UpdateToolTip(x, y);
    return code;
}

int32_t CGUIInventory3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIInventory3> keep(this);
    // A press also hit-tests with the base mouse-move, then hands the result to PressFrame.
    const int32_t code = PressFrame(CGUIControl3::OnMouseMove(x, y, keys), x, y, keys);
    if (code & GUI_HIT_CAUGHT) UpdateToolTip(x, y);
    return code;
}

int32_t CGUIInventory3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIInventory3> keep(this);
    // Each button handler forwards the base mouse-move hit result to the frame's matching handler.
    return ForwardToFrame(CGUIControl3::OnMouseMove(x, y, keys), &CGLevelFrame::OnMouseLBtnUp, x, y, keys);
}

int32_t CGUIInventory3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIInventory3> keep(this);
    return ForwardToFrame(CGUIControl3::OnMouseMove(x, y, keys), &CGLevelFrame::OnMouseRBtnDown, x, y, keys);
}

int32_t CGUIInventory3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIInventory3> keep(this);
    return ForwardToFrame(CGUIControl3::OnMouseMove(x, y, keys), &CGLevelFrame::OnMouseRBtnUp, x, y, keys);
}

int32_t CGUIInventory3::UpdateMouseCursor(float x, float y, uint32_t keys) {
    (void)keys;
    // The drag cursor needs a picked object that is enabled and of an accepted item category.
    TRefPtr<CGLevelObject> object = TRefPtr<CGLevelObject>::Adopt(PickFreeObject(x, y));
    // Silhouettes never show the drag cursor under the default category.
    return ShowPanelCursor(object && (object->m_nFlags & EGLevObjFlags_Enable) &&
                           IsItemCategory(object.Get()) &&
                           !(m_nInventoryCategory == EGLevObjInventoryCategory_Default &&
                             object->m_nInventoryCategory == EGLevObjInventoryCategory_SilhouetteItems));
}

// ---- Drawing ----

bool CGUIInventory3::Render(CGERenderer* renderer) {
    // Pushes the world matrix, applies the panel's local matrix and clips to the area. It then
    // draws, in order: the cell backs, the silhouette backs, the items from the scroll offset, the
    // fixed objects and, unclipped, the particles and the tooltip.
    if (!renderer) return false;
    TRefPtr<CGUIInventory3> keep(this);
    const bool pushed = renderer->PushWorldMatrix() != nullptr;
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->MultiplyWorldMatrix(local);
    CGRect clip = m_rcArea;
    RectTransformBounds(clip, local);
    renderer->SetClipPlaneFromRect(&clip);

    // A cell is the item size plus the margin, and the grid is centred in the area. For example,
    // an area 200 wide with items of 32, a margin of 1 and 5 columns gives a cell of 33, a grid of
    // 164 and offX = 18. Cell c is then centred at left + 18 + 16 + 33c.
    const int64_t cellW = static_cast<int64_t>(m_nItemW) + m_nItemMargin;
    const int64_t cellH = static_cast<int64_t>(m_nItemH) + m_nItemMargin;
    const float offX =
        (m_rcArea.right - m_rcArea.left - static_cast<float>(m_nColumns * cellW - m_nItemMargin)) * 0.5f;
    const float offY =
        (m_rcArea.bottom - m_rcArea.top - static_cast<float>(m_nRows * cellH - m_nItemMargin)) * 0.5f;
    const int32_t columns = ClampCells(m_nColumns);
    const int32_t rows = ClampCells(m_nRows);
    auto cellCentre = [&](float ox, float oy, int32_t c, int32_t r) {
        return CGVec2{m_rcArea.left + ox + m_nItemW * 0.5f + static_cast<float>(c * cellW),
                      m_rcArea.top + oy + m_nItemH * 0.5f + static_cast<float>(r * cellH)};
    };
    if (m_blDrawInvBack) {
        renderer->ApplyFixedFunctionTransforms();
        for (int32_t c = 0; c < columns; ++c) {
            for (int32_t r = 0; r < rows; ++r) {
                CGRect cell;
                cell.SetFromCenter(cellCentre(offX, offY, c, r), m_nItemW * 0.5f, m_nItemH * 0.5f,
                                   m_rcArea.z);
                renderer->DrawTexturedRect(nullptr, cell, m_dwInvBackColor, 0.0f, 0.0f, 1.0f, 1.0f);
            }
        }
    }
    if (m_pItemSilBackGeometry) {
        // Negative offsets are clamped to zero, so when the grid is larger than the area the
        // silhouette backs start at its left or top edge; the plain backs use the offsets as
        // computed.
        const float ox = offX > 0.0f ? offX : 0.0f;
        const float oy = offY > 0.0f ? offY : 0.0f;
        for (int32_t c = 0; c < columns; ++c) {
            for (int32_t r = 0; r < rows; ++r) {
                const CGVec2 centre = cellCentre(ox, oy, c, r);
                // Each cell pushes and pops its own translation so that the translations do not
                // pile up; the pop happens only if the push succeeded.
                const bool cellPushed = renderer->PushWorldMatrix() != nullptr;
                renderer->MultiplyWorldMatrix(Translation(centre.x, centre.y, 0.0f));
                m_pItemSilBackGeometry->Render(renderer);
                if (cellPushed) renderer->PopWorldMatrix();
            }
        }
    }
    // The items and their marks are drawn at their own positions with an identity world matrix,
    // not under the local matrix.
    renderer->SetWorldMatrix(kIdentityMatrix);

    if (m_pLevelFrame) {
        TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
        // free counts the cells left and k counts only drawable items. Items with k below the
        // scroll offset are skipped, and drawing stops once no cells are left. For example, a 2x3
        // grid with offset 2 and 10 drawable items draws k = 2 through 7.
        int64_t free = static_cast<int64_t>(m_nRows) * m_nColumns;
        int32_t k = 0;
        for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
            TRefPtr<CGLevelObject> item(m_arrItems.GetAt(i));
            if (!IsDrawable(item.Get())) continue;
            if (free > 0 && k >= m_nScrollOffset) {
                CGVec3 pos;
                item->GetPos(pos);
                if (m_pItemBackGeometry) {
                    renderer->SetWorldMatrix(Translation(pos.x, pos.y, pos.z));
                    m_pItemBackGeometry->Render(renderer);
                    renderer->SetWorldMatrix(kIdentityMatrix);
                }
                item->Render(renderer);
                if (item->PeekAttachedObject()) item->RenderAttached(renderer);
                if (m_pItemLockGeometry && m_blUseLock && (item->m_nUserExecFlags & 1)) {
                    renderer->SetWorldMatrix(Translation(pos.x, pos.y, pos.z));
                    m_pItemLockGeometry->Render(renderer);
                    renderer->SetWorldMatrix(kIdentityMatrix);
                }
                --free;
            }
            ++k;
        }
        // Objects in the no-arrange category are drawn after the grid in frame child order,
        // whatever the scroll offset; they are collected with references first, then released.
        TRefArray<CGLevelObject> fixed;
        for (int32_t i = 0; i < frame->GetChildCount(); ++i) {
            CGLevelObject* object = frame->PeekObjects().GetAt(static_cast<uint32_t>(i));
            if (object && object->m_nInventoryCategory == EGLevObjInventoryCategory_NoArrangeableItems &&
                IsDrawable(object))
                fixed.AppendRef(object);
        }
        for (uint32_t i = 0; i < fixed.GetCount(); ++i)
            fixed.GetAt(i)->Render(renderer);
        fixed.ReleaseItems();
    }
    // The clip is removed before the particles and the tooltip, so these can extend outside the
    // area.
    renderer->SetClipPlaneFromRect(nullptr);
    if (m_pPSRect) TRefPtr<CGUIControl3>(m_pPSRect)->Render(renderer);
    DrawToolTip(renderer);
    if (pushed) renderer->PopWorldMatrix();
    return true;
}

void CGUIInventory3::DrawToolTip(CGERenderer* renderer) {
    // Needs a font, text, an elapsed timer and a hovered object; a NaN timer fails the <= test.
    if (!m_pToolTipFont || !m_strToolTipText.HasText() || !(m_fToolTipTimer <= 0.0f) || !m_pHovered) return;
    TRefPtr<CGImgFontR> font(m_pToolTipFont);
    const bool pushed = renderer->PushWorldMatrix() != nullptr;
    renderer->SetWorldMatrix(kIdentityMatrix);
    // Only silhouettes (when their tooltip is enabled) and inventory items get a pane or text; the
    // other categories draw nothing.
    const bool silhouette = m_nToolTipKind == EGLevObjInventoryCategory_SilhouetteItems && m_blShowSilToolTip;
    const bool item = m_nToolTipKind == EGLevObjInventoryCategory_InventoryItems;
    if (m_blToolTipDrawPane) {
        // The pane's half size is half the text width plus the width margin, and half the line
        // height plus the height margin, both halved as integers: text 101 wide with a margin of
        // 10 gives 60.
        const int64_t halfW =
            font->GetTextWidth(m_strToolTipText.GetText(), 0) / 2 + static_cast<int64_t>(m_nToolTipMarginW);
        const int64_t halfH = font->GetLineHeight() / 2 + static_cast<int64_t>(m_nToolTipMarginH);
        CGRect pane;
        pane.SetFromCenter(m_vToolTipPos, static_cast<float>(halfW), static_cast<float>(halfH), 0.0f);
        CGMatrix world;
        GetWorldTransform(world);
        CGRect area = m_rcArea;
        RectTransformBounds(area, world);
        // When the pane starts at or left of the area's world left edge, it shifts right by the
        // difference. The stored text position moves as well, so the text stays centred in the
        // pane. The right edge is not checked.
        if (area.left >= pane.left) {
            const float d = area.left - pane.left;
            pane.left += d;
            pane.right += d;
            m_vToolTipPos.x += d;
        }
        renderer->ApplyFixedFunctionTransforms();
        if (silhouette) {
            renderer->DrawTexturedRect(nullptr, pane, m_dwSilToolTipPaneColor, 0.0f, 0.0f, 1.0f, 1.0f);
            renderer->DrawRectFrame(pane, m_dwSilToolTipBorderColor);
        } else if (item) {
            renderer->DrawTexturedRect(nullptr, pane, m_dwToolTipPaneColor, 0.0f, 0.0f, 1.0f, 1.0f);
            renderer->DrawRectFrame(pane, m_dwToolTipBorderColor);
        }
    }
    if (silhouette || item)
        font->DrawText(renderer, m_strToolTipText.GetText(), 0, m_vToolTipPos.x, m_vToolTipPos.y, 0.0f,
                       silhouette ? m_dwSilToolTipFontColor : m_dwToolTipFontColor, 0x1 | 0x2);
    if (pushed) renderer->PopWorldMatrix();
}

} // namespace DI20
