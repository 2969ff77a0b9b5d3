// The map control: the view drawn into the draw rectangle through its own viewport and
// projection, the mouse mapped into content coordinates, hidden locations after loading, clones
// without a view, and records.
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/gui/gui_container.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_map.h"
#include "engine/gui/gui_static.h"
#include "engine/render/renderer.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace DI20;
using guitest::CTestLeaf;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

class CMapTest : public guitest::CGuiDeviceTest {
protected:
    void SetUpWithRenderer() override {
        m_nCw = m_pRenderer->GetClientSize().cx;
        m_nCh = m_pRenderer->GetClientSize().cy;
        ASSERT_GT(m_nCw, 0);
        m_pRenderer->SetViewport(0, 0, static_cast<DWORD>(m_nCw), static_cast<DWORD>(m_nCh), 0.0f, 1.0f);
    }
    // A map with a back picture over the whole content and one location leaf around (0, 0).
    CGUIMap3* MakeMap(CGRect view, CGRect draw) {
        auto* map = new CGUIMap3;
        map->m_rcInitViewport = view;
        map->m_rcMapDrawRect = draw;
        m_pBack = guitest::AddLeaf(map->PeekBack(), u"picture", CGRect{0, 0, 800, 600, 0});
        m_pLoc = guitest::AddLeaf(map->PeekLocations(), u"loc", CGRect{-2, -2, 2, 2, 0});
        return map;
    }
    // Where the content point lands on the device while the back picture draws.
    void WatchProjection(float x, float y) {
        m_pBack->m_fnOnRender = [this, x, y] {
            const D3DVIEWPORT9 vp = m_pRenderer->ReadViewport();
            CGMatrix both;
            m_pRenderer->GetWorldMatrix().MultiplyTo(both, m_pRenderer->GetProjectionMatrix());
            CGVec3 p{x, y, 0};
            p.TransformCoord(both);
            m_vSeen = CGVec2{(p.x + 1.0f) * 0.5f * static_cast<float>(vp.Width) + static_cast<float>(vp.X),
                             (1.0f - p.y) * 0.5f * static_cast<float>(vp.Height) + static_cast<float>(vp.Y)};
            m_viewport = vp;
        };
    }
    int32_t m_nCw = 0;
    int32_t m_nCh = 0;
    CTestLeaf* m_pBack = nullptr;
    CTestLeaf* m_pLoc = nullptr;
    CGVec2 m_vSeen{};
    D3DVIEWPORT9 m_viewport{};
};

} // namespace

TEST_P(CMapTest, TheViewIsDrawnIntoTheDrawRectangle) {
    TOwned<CGUIMap3> map(MakeMap({0, 0, 800, 600, 0}, {100, 100, 500, 400, 0}));
    EXPECT_EQ(map->GetParamCount(), 39);
    EXPECT_EQ(map->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI);
    EXPECT_EQ(guitest::Narrow(map->GetParamCaption(u"m_arrLocations")), "Locations");
    WatchProjection(400, 300);
    ASSERT_TRUE(map->Render(m_pRenderer));
    EXPECT_NEAR(m_vSeen.x, 300.0f, 0.01f);
    EXPECT_NEAR(m_vSeen.y, 250.0f, 0.01f);
    EXPECT_EQ(m_viewport.X, 100u);
    EXPECT_EQ(m_viewport.Width, 400u);
    EXPECT_EQ(m_viewport.Height, 300u);
    EXPECT_EQ(m_pLoc->m_nRendered, 1);
    // The device viewport is restored after the draw.
    const D3DVIEWPORT9 after = m_pRenderer->ReadViewport();
    EXPECT_EQ(after.Width, static_cast<DWORD>(m_nCw));
    EXPECT_EQ(after.X, 0u);

    // A viewport half the client size and offset: the draw rectangle follows it.
    m_pRenderer->SetViewport(20, 10, static_cast<DWORD>(m_nCw / 2), static_cast<DWORD>(m_nCh / 2), 0.0f,
                             1.0f);
    ASSERT_TRUE(map->Render(m_pRenderer));
    EXPECT_EQ(m_viewport.X, static_cast<DWORD>(100 * (m_nCw / 2) / m_nCw + 20));
    EXPECT_EQ(m_viewport.Width, static_cast<DWORD>(500 * (m_nCw / 2) / m_nCw + 20) - m_viewport.X);
    EXPECT_EQ(m_pRenderer->ReadViewport().X, 20u);

    // A draw rectangle half the region: half scale; the centre still meets the centre.
    map->m_rcMapDrawRect = CGRect{0, 0, 400, 300, 0};
    m_pRenderer->SetViewport(0, 0, static_cast<DWORD>(m_nCw), static_cast<DWORD>(m_nCh), 0.0f, 1.0f);
    WatchProjection(800, 600);
    ASSERT_TRUE(map->Render(m_pRenderer));
    EXPECT_NEAR(m_vSeen.x, 400.0f, 0.01f);
    EXPECT_NEAR(m_vSeen.y, 300.0f, 0.01f);
    const CGVec2 mapped = map->ScreenToMap(200, 150);
    EXPECT_FLOAT_EQ(mapped.x, 400.0f);
    EXPECT_FLOAT_EQ(mapped.y, 300.0f);
    EXPECT_FALSE(map->Render(nullptr));
}

TEST_P(CMapTest, TheMouseReachesTheLocationsInContentCoordinates) {
    TOwned<CGUIMap3> map(MakeMap({0, 0, 800, 600, 0}, {100, 100, 500, 400, 0}));
    m_pBack->m_rcArea = CGRect{0, 0, 800, 600, 0};
    // A press at the draw rectangle's corner is content point (0, 0), on the location.
    EXPECT_NE(map->OnMouseLBtnDown(100, 100, 1) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(m_pLoc->m_nPressed, 1);
    EXPECT_EQ(m_pBack->m_nPressed, 0); // the back gets no mouse
    // Half scale: a click drawn over the location lands on it.
    map->m_rcMapDrawRect = CGRect{0, 0, 400, 300, 0};
    m_pLoc->m_rcArea = CGRect{396, 296, 404, 304, 0};
    map->OnMouseLBtnDown(200, 150, 1);
    EXPECT_EQ(m_pLoc->m_nPressed, 2);
    map->OnMouseLBtnDown(210, 150, 1); // content (420, 300): beside it
    EXPECT_EQ(m_pLoc->m_nPressed, 2);
    map->OnMouseLeave(0);
    EXPECT_EQ(m_pLoc->m_nLeft, 1);

    // Children: both containers and the controls inside them by ID.
    EXPECT_EQ(map->GetChildCount(), 2);
    TOwned<CGUIControl3> back(map->GetChild(0));
    EXPECT_EQ(back.get(), map->PeekBack());
    EXPECT_EQ(map->IndexOfChild(map->PeekLocations()), 1);
    EXPECT_EQ(map->IndexOfChild(m_pLoc), -1);
    TRefPtr<CGUIControl3> found = TRefPtr<CGUIControl3>::Adopt(map->FindChild(u"loc"));
    EXPECT_EQ(found.Get(), m_pLoc);
    TRefPtr<CGUIControl3> picture = TRefPtr<CGUIControl3>::Adopt(map->FindChild(u"picture"));
    EXPECT_EQ(picture.Get(), m_pBack);

    // No view (every clone): nothing drawn, no mouse passed, no fault.
    TOwned<CGUIControl3> clone(map->Clone());
    auto* copy = static_cast<CGUIMap3*>(clone.get());
    EXPECT_EQ(copy->m_rcInitViewport.right, 0.0f);
    EXPECT_EQ(copy->PeekLocations()->GetChildCount(), 0);
    EXPECT_FALSE(copy->Render(m_pRenderer));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (CGRect bad : {CGRect{}, CGRect{0, 0, nan, 10, 0}, CGRect{10, 10, 0, 0, 0}}) {
        map->m_rcMapDrawRect = bad;
        EXPECT_FALSE(map->Render(m_pRenderer));
        map->OnMouseLBtnDown(100, 100, 1);
        map->OnMouseMove(100, 100, 0);
    }
    EXPECT_EQ(m_pLoc->m_nPressed, 2);
}

TEST_P(CMapTest, RecordsHideTheLocationsAndKeepTheZoomFields) {
    TOwned<CGUIMap3> map(MakeMap({0, 0, 800, 600, 0}, {100, 100, 500, 400, 0}));
    map->m_fLocationZoom = 2.5f;
    map->m_fSpeedZoom2 = 0.125f;
    map->m_fSpeedZoom3 = 7.0f;
    auto* button = new CGUIContainer3;
    button->SetID(u"place");
    map->PeekLocations()->AddChild(button);
    button->Release();
    map->PeekLocations()->RemoveChild(m_pLoc); // the leaf class is not registered
    map->PeekBack()->RemoveChild(m_pBack);
    const Bytes bytes = guitest::SaveControlBytes(map.get());
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* back = static_cast<CGUIMap3*>(read.get());
    EXPECT_EQ(guitest::SaveControlBytes(back).size(), bytes.size());
    EXPECT_FLOAT_EQ(back->m_fSpeedZoom2, 0.125f);
    TRefPtr<CGUIControl3> place = TRefPtr<CGUIControl3>::Adopt(back->FindChild(u"place"));
    ASSERT_NE(place.Get(), nullptr);
    EXPECT_EQ(place->GetGUIFlags() & GUI_FLAG_VISIBLE, 0); // hidden after loading
    place->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);

    // A container record whose class id names no control fails; so does every cut.
    TOwned<CGUIMap3> bare(new CGUIMap3);
    Bytes plain = guitest::SaveControlBytes(bare.get());
    const Bytes container = guitest::SaveControlBytes(bare->PeekBack());
    Bytes unknown = plain;
    const size_t classAt = plain.size() - container.size() - 4 - container.size();
    const int32_t nobody = 31000;
    std::memcpy(unknown.data() + classAt, &nobody, 4);
    guitest::ExpectReadRefused(unknown, m_pRenderer);
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);
}

INSTANTIATE_TEST_SUITE_P(Null, CMapTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

namespace {

class CMapGlTest : public CMapTest {
protected:
    // The back-buffer colour (without alpha) under a client point.
    uint32_t PixelAt(float x, float y) const { return guitest::ScreenPixel(m_pRenderer, x, y); }
};

} // namespace

TEST_P(CMapGlTest, TheBackIsDrawnOnlyInsideTheDrawRectangle) {
    testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo", "one_tex_adv.fxo"});
    TOwned<CGUIMap3> map(new CGUIMap3);
    map->m_rcInitViewport = CGRect{0, 0, 800, 600, 0};
    map->m_rcMapDrawRect = CGRect{100, 100, 500, 400, 0};
    auto* red = new CGUIRect3;
    red->m_rcArea = CGRect{0, 0, 800, 600, 0};
    red->m_dwColor = 0xFFFF0000u;
    red->m_blFillRect = true;
    map->PeekBack()->AddChild(red);
    red->Release();
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(map->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(PixelAt(300, 250), 0xFF0000u);
    EXPECT_EQ(PixelAt(105, 105), 0xFF0000u);
    EXPECT_EQ(PixelAt(95, 250), 0u);
    EXPECT_EQ(PixelAt(300, 405), 0u);
    EXPECT_EQ(PixelAt(505, 250), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, CMapGlTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
