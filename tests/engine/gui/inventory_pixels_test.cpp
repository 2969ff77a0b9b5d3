// The inventory panel on the GL device: cell backgrounds at the unclamped grid offsets, silhouette
// backs at the clamped ones, items at identity world with the lock only while locks are used,
// objects that stand where they are clipped at the area's bottom edge, and the clip plane off
// for the particle area and the tooltip and once the panel is drawn.
#include "engine/gui/gui_container.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/scene/level_frame.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gui/inventory_probe.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kBlue = 0x0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kYellow = 0xFFFF00u;
constexpr uint32_t kCyan = 0x00FFFFu;

// A level object that paints an 8 x 8 square of its colour around its position through the
// renderer's current world matrix.
class CPaintedObject : public CGActiveRectLevelObject {
public:
    CPaintedObject(const char16_t* id, uint32_t colour, int32_t category) : m_dwPaint(0xFF000000u | colour) {
        SetID(id);
        m_nAvailableFlags = 0xFFFFFFFFu;
        m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
        m_rcActiveRect = CGRect{-4, -4, 4, 4, 0};
        m_nInventoryCategory = category;
    }
    bool Render(CGERenderer* renderer) override {
        CGVec3 p;
        GetPos(p);
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawTexturedRect(nullptr, CGRect{p.x - 4, p.y - 4, p.x + 4, p.y + 4, 0}, m_dwPaint, 0, 0, 1,
                                   1);
        return true;
    }
    uint32_t m_dwPaint;
};

// Stands in for the particle area: paints a square of its colour at a fixed place on the screen.
class CPaintedArea : public CGUIContainer3 {
public:
    bool Render(CGERenderer* renderer) override {
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawTexturedRect(nullptr, CGRect{350, 240, 360, 250, 0}, 0xFF000000u | kCyan, 0, 0, 1, 1);
        return true;
    }
};

class CInventoryPixelsTest : public rendertest::CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterGUIControlClasses();
        testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo", "one_tex_adv.fxo"});
        ASSERT_NE(Create(), nullptr);
    }
    // A square of one colour from -half to half.
    TRefPtr<CGExpSimpleGeometryR> Square(const char* name, uint32_t colour, float half) {
        return TRefPtr<CGExpSimpleGeometryR>::Adopt(
            guitest::MakeTexturedRectGeometry(m_pRenderer, m_host.m_strDataFolder, name, 0xFF000000u | colour,
                                              CGRect{-half, -half, half, half, 0}));
    }
    void Draw(CGUIControl3* control) {
        ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
        m_pRenderer->ApplyFixedFunctionTransforms();
        EXPECT_TRUE(control->Render(m_pRenderer));
        // Drawn after the panel, below its bottom edge: shows only when the clip plane is off again.
        m_pRenderer->ApplyFixedFunctionTransforms();
        m_pRenderer->DrawTexturedRect(nullptr, CGRect{400, 300, 410, 310, 0}, 0xFF000000u | kYellow, 0, 0, 1,
                                      1);
        ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    }
    uint32_t PixelAt(float x, float y) const { return guitest::ScreenPixel(m_pRenderer, x, y); }
    static CGVec3 Pos(CGLevelObject* o) {
        CGVec3 p;
        o->GetPos(p);
        return p;
    }
};

} // namespace

TEST_P(CInventoryPixelsTest, CellsItemsLocksAndTheClipPlaneOnTheDevice) {
    auto root = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    root->m_strName.Assign(u"root");
    auto* locked = new CPaintedObject(u"locked", kGreen, EGLevObjInventoryCategory_SilhouetteItems);
    locked->m_nUserExecFlags |= 1;
    locked->m_nDrawOrder = 0;
    auto* plain = new CPaintedObject(u"plain", kGreen, EGLevObjInventoryCategory_InventoryItems);
    plain->m_nDrawOrder = 100;
    // Stands where it is, across the area's bottom edge (y 233).
    auto* standing = new CPaintedObject(u"standing", kBlue, EGLevObjInventoryCategory_NoArrangeableItems);
    standing->SetPos(300, 233, 0);
    for (CPaintedObject* o : {locked, plain, standing}) {
        root->AddChild(o);
        o->Release();
    }

    // An area of 200 x 33 at (100, 200) whose negative side margin asks for 8 columns of 33: the
    // grid is 263 wide, so its offset is -31.5 unclamped and 0 clamped.
    // The panel stands in a window of a manager (for its tooltip's text) and takes its tooltip font
    // from its container.
    auto manager = TRefPtr<CGUIManager3>::Adopt(new CGUIManager3);
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, nullptr));
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetManager(manager.Get());
    auto data = rendertest::ReadFontData(renderfix::TenPixelFont(), u"tip");
    auto font = TRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
    ASSERT_TRUE(font->Create(m_pRenderer, data.Get()));
    guitest::CFontHolder* holder = guitest::AddFontHolder(wnd.get(), font.Get());
    auto* panel = new CGUIInventory3;
    holder->AddChild(panel);
    panel->Release();
    InventoryProbe::Area(*panel) = CGRect{0, 0, 200, 33, 0};
    panel->SetPos(CGVec3{100, 200, 0});
    // The default category shows the inventory and silhouette items.
    InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_Default;
    InventoryProbe::MarginW(*panel) = -33;
    InventoryProbe::DrawInvBack(*panel) = true;
    InventoryProbe::InvBackColor(*panel) = 0xFF000000u | kRed;
    panel->SetItemSilBackGeometry(Square("blue", kBlue, 5).Get());
    panel->SetItemLockGeometry(Square("white", kWhite, 2).Get());
    ASSERT_NE(panel->PeekItemLockGeometry(), nullptr);
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    ASSERT_EQ(panel->GetColumnCount(), 8);
    ASSERT_EQ(panel->GetRowCount(), 1);
    // Items stand at the clamped centres: 100 + 16 + 33 k, 200 + 0.5 + 16.
    const CGVec3 first = Pos(locked);
    const CGVec3 second = Pos(plain);
    EXPECT_NEAR(first.x, 116.0f, 1.0f);
    EXPECT_NEAR(second.x, 149.0f, 1.0f);
    EXPECT_NEAR(first.y, 216.5f, 1.0f);

    Draw(panel);
    // Cell backgrounds at the unclamped centres 84.5 + 33 k: the first reaches left of the area.
    EXPECT_EQ(PixelAt(75, 216), kRed);
    EXPECT_EQ(PixelAt(175, 216), kRed);
    // Silhouette backs at the clamped centres 116 + 33 k, over the backgrounds.
    EXPECT_EQ(PixelAt(215, 216), kBlue);
    EXPECT_EQ(PixelAt(182, 216), kBlue);
    // Items at identity world: painted at their own positions, not moved by the panel's place.
    EXPECT_EQ(PixelAt(second.x + 3, second.y), kGreen);
    EXPECT_EQ(PixelAt(second.x + 100, second.y + 200), 0u);
    // The locked item carries the lock geometry; the other does not.
    EXPECT_EQ(PixelAt(first.x, first.y), kWhite);
    EXPECT_EQ(PixelAt(first.x + 3, first.y), kGreen);
    EXPECT_EQ(PixelAt(second.x, second.y), kGreen);
    // The standing object is cut at the bottom edge; the clip plane is off after the panel.
    EXPECT_EQ(PixelAt(300, 230), kBlue);
    EXPECT_EQ(PixelAt(300, 236), 0u);
    EXPECT_EQ(PixelAt(405, 305), kYellow);

    // The tooltip's pane, drawn below the bottom edge after the items, is not clipped.
    InventoryProbe::ToolTipFontName(*panel).Assign(u"tip");
    panel->UpdateToolTipFont();
    InventoryProbe::ToolTipPlacement(*panel) = GUI_TOOLTIP_BOTTOM;
    InventoryProbe::ToolTipMarginH(*panel) = 6;
    InventoryProbe::ToolTipDelay(*panel) = 0.0f;
    InventoryProbe::ToolTipPaneColor(*panel) = 0xFF000000u | kCyan;
    panel->OnMouseMove(second.x, second.y, 0);
    const CGVec2 tip = panel->GetToolTipPos();
    ASSERT_GT(tip.y, 240.0f);
    Draw(panel);
    EXPECT_EQ(PixelAt(tip.x, tip.y + static_cast<float>(font->GetLineHeight() / 2) + 3), kCyan);

    // The particle area, drawn after the items, below the bottom edge, is not clipped either.
    auto* area = new CPaintedArea;
    panel->SetPSRect(area);
    area->Release();
    Draw(panel);
    EXPECT_EQ(PixelAt(355, 245), kCyan);
    EXPECT_EQ(PixelAt(300, 236), 0u);
    panel->SetPSRect(nullptr);

    // Without locks the locked item shows no lock.
    InventoryProbe::UseLock(*panel) = false;
    Draw(panel);
    EXPECT_EQ(PixelAt(first.x, first.y), kGreen);
    panel->SetLevelFrame(nullptr);
    root->CleanUp(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gl, CInventoryPixelsTest, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);
