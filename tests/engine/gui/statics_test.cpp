// The static picture and the rectangle control: defaults, drawing, hits and their records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_static.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/gfx_hooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// PrimitivesOf keeps only the first argument of each recorded DrawPrimitive call, taken as the
// primitive type. Because the result is a set, order and counts are lost, so comparisons tell only
// which types were drawn.
class CStaticsTest : public guitest::CGuiDeviceTest {
protected:
    // The primitive types drawn by the call.
    std::set<double> PrimitivesOf(const std::function<void()>& draw) {
        // Recording is switched on and emptied first, so only the calls made by draw are
        // inspected. It is switched off again before returning.
        plat::SetGfxRecording(true);
        plat::ClearGfxCalls();
        draw();
        std::set<double> types;
        for (const plat::GfxCall& c : plat::GetGfxCalls())
            if (c.name.rfind("DrawPrimitive", 0) == 0 && !c.args.empty()) types.insert(c.args[0]);
        plat::SetGfxRecording(false);
        return types;
    }
};

} // namespace

TEST_P(CStaticsTest, StaticPicturesDrawAndHitTheirGeometry) {
    // Without geometry, a picture renders nothing, hits nothing and has no rectangle.
    TOwned<CGUIStatic3> empty(new CGUIStatic3);
    guitest::ExpectNewControl(empty.get(), "static_", 3, 34);
    EXPECT_EQ(empty->GetGUIFlags(), GUI_FLAG_VISIBLE);
    EXPECT_FALSE(empty->Render(m_pRenderer));
    EXPECT_FALSE(empty->HitTest(0, 0, nullptr, false));
    CGRect r;
    EXPECT_FALSE(empty->GetRect(r));

    // Two overlapping pictures: each answers the depth of its own surface.
    TOwned<CGUIStatic3> near(new CGUIStatic3);
    TOwned<CGUIStatic3> far(new CGUIStatic3);
    // Each square spans -10..10 around its control, as far's rectangle of -5..15 at x 5 shows. The
    // last argument sets the depth the hit test reports.
    CGExpSimpleGeometryR* g1 = MakeSquareGeometry(m_pRenderer, 10, 1.0f);
    CGExpSimpleGeometryR* g5 = MakeSquareGeometry(m_pRenderer, 10, 5.0f);
    near->SetGeometry(g1);
    far->SetGeometry(g5);
    // The controls go on holding their geometry after these releases.
    g1->Release();
    g5->Release();
    far->SetPos(CGVec3{5, 0, 0});
    float dNear = 0, dFar = 0;
    // x 6 lies in both squares (-10..10 and -5..15), and each one reports the depth of its own
    // geometry.
    EXPECT_TRUE(near->HitTest(6, 0, &dNear, true));
    EXPECT_TRUE(far->HitTest(6, 0, &dFar, true));
    EXPECT_FLOAT_EQ(dNear, 1.0f);
    EXPECT_FLOAT_EQ(dFar, 5.0f);
    // x -6 lies left of far's square, which starts at -5.
    EXPECT_FALSE(far->HitTest(-6, 0, nullptr, true));
    far->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    // While hidden, far misses when the last argument is true and still hits when it is false;
    // GetRect still reports its box.
    EXPECT_FALSE(far->HitTest(6, 0, nullptr, true));
    EXPECT_TRUE(far->HitTest(6, 0, nullptr, false));
    ASSERT_TRUE(far->GetRect(r));
    EXPECT_EQ(r.left, -5.0f);
    EXPECT_EQ(r.right, 15.0f);

    // Records keep the geometry (saved before drawing: a geometry saves its last tint); the wire-frame switch
    // is neither saved nor copied.
    const std::vector<uint8_t> bytes = SaveControlBytes(near.get());
    TOwned<CGUIControl3> read(ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(SaveControlBytes(read.get()), bytes);
    EXPECT_FALSE(static_cast<CGUIStatic3*>(read.get())->m_blDrawWireFrame);
    TOwned<CGUIControl3> clone(near->Clone());
    // The clone holds the very same geometry object, not a copy of it.
    EXPECT_EQ(static_cast<CGUIStatic3*>(clone.get())->PeekGeometry(), near->PeekGeometry());
    EXPECT_FALSE(static_cast<CGUIStatic3*>(clone.get())->m_blDrawWireFrame);
    // Every prefix, from empty up to one byte short, must be refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(
            ReadControlBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
    // The surface draws triangles, the wire frame lines.
    near->SetAlpha(0.5f);
    const std::set<double> surface = PrimitivesOf([&] { EXPECT_TRUE(near->Render(m_pRenderer)); });
    // Rendering passes the control's alpha of 0.5 on to the geometry's tint.
    EXPECT_FLOAT_EQ(near->PeekGeometry()->PeekTVFGR()->GetAlpha(), 0.5f);
    near->m_blDrawWireFrame = true;
    const std::set<double> wire = PrimitivesOf([&] { EXPECT_TRUE(near->Render(m_pRenderer)); });
    EXPECT_FALSE(wire.empty());
    // The two sets must differ, so turning on wire frame changes which primitive types are drawn.
    EXPECT_NE(surface, wire);
}

TEST_P(CStaticsTest, RectanglesDrawFilledOrOutlinedAndHitTheirBox) {
    TOwned<CGUIRect3> rc(new CGUIRect3);
    guitest::ExpectNewControl(rc.get(), "rc_", 21, 36);
    EXPECT_EQ(rc->GetClassID(), 0x705);
    // A new rectangle draws, is outlined rather than filled, and is white.
    EXPECT_TRUE(rc->m_blDrawEnable);
    EXPECT_FALSE(rc->m_blFillRect);
    EXPECT_EQ(rc->m_dwColor, 0xFFFFFFFFu);
    rc->m_rcArea = CGRect{-10, -10, 10, 10, 0};

    // Drawing off: nothing drawn, still hit.
    rc->m_blDrawEnable = false;
    // With drawing off, Render returns false and issues no primitive at all.
    EXPECT_TRUE(PrimitivesOf([&] { EXPECT_FALSE(rc->Render(m_pRenderer)); }).empty());
    float depth = -7.0f;
    // The corner (10, 10) counts as inside. A rectangle's hit leaves the depth as it was, -7.
    EXPECT_TRUE(rc->HitTest(10, 10, &depth, true));
    EXPECT_EQ(depth, -7.0f);
    rc->m_blDrawEnable = true;
    const std::set<double> outline = PrimitivesOf([&] { EXPECT_TRUE(rc->Render(m_pRenderer)); });
    rc->m_blFillRect = true;
    const std::set<double> filled = PrimitivesOf([&] { EXPECT_TRUE(rc->Render(m_pRenderer)); });
    EXPECT_FALSE(outline.empty());
    EXPECT_FALSE(filled.empty());
    // Outline and fill draw different primitive types.
    EXPECT_NE(outline, filled);

    // Rotated by 45 degrees: the box of the rotated corners reaches about 14.1.
    rc->SetAngleZ(0.785398163f);
    // At 45 degrees the corners lie on the axes at 10 * sqrt(2) = 14.142, so the hit box runs
    // about -14.14..14.14. Thus x 14.0 hits and 14.3 misses, and (13, 13) still hits: it lies
    // outside the turned square but inside that box.
    EXPECT_TRUE(rc->HitTest(14.0f, 0, nullptr, true));
    EXPECT_TRUE(rc->HitTest(13.0f, 13.0f, nullptr, true));
    EXPECT_FALSE(rc->HitTest(14.3f, 0, nullptr, true));
    rc->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    // While hidden, the rectangle misses even at its centre.
    EXPECT_FALSE(rc->HitTest(0, 0, nullptr, true));

    // Records: version 2 reads back to the same bytes; version 1 keeps drawing on.
    rc->m_dwColor = 0x80102030u;
    // Turning drawing off and using a non-default colour let the read and clone checks show that
    // both values are carried over.
    rc->m_blDrawEnable = false;
    const std::vector<uint8_t> bytes = SaveControlBytes(rc.get());
    TOwned<CGUIControl3> read(ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(SaveControlBytes(read.get()), bytes);
    TOwned<CGUIControl3> clone(rc->Clone());
    EXPECT_EQ(static_cast<CGUIRect3*>(clone.get())->m_dwColor, 0x80102030u);
    EXPECT_FALSE(static_cast<CGUIRect3*>(clone.get())->m_blDrawEnable);
    // The version-1 record lacks the last byte; its version byte sits 29 bytes before the new end.
    std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 1);
    const size_t versionAt = v1.size() - (1 + 20 + 4 + 4);
    ASSERT_EQ(v1[versionAt], 2);
    v1[versionAt] = 1;
    TOwned<CGUIControl3> old(ReadControlBytes(v1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    // Read as version 1, the rectangle draws even though the saved one had drawing off, and it
    // stays filled.
    EXPECT_TRUE(static_cast<CGUIRect3*>(old.get())->m_blDrawEnable);
    EXPECT_TRUE(static_cast<CGUIRect3*>(old.get())->m_blFillRect);
    // Every prefix of the version-2 record is refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(
            ReadControlBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
}

// Only the Null backend is instantiated; BackendName gives the instance its name.
INSTANTIATE_TEST_SUITE_P(Null, CStaticsTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
