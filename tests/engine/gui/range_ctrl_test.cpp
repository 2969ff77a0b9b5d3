// The slider: positions taken by presses and drags, the messages that carry them, the knob's
// offset, the background by state, hits and records.
#include "tests/engine/gui/boxed_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// A slider "r" with the area -50..50 x -5..5 inside a container whose handler records.
class CRangeTest : public guitest::TBoxedControlTest<CGUIRangeCtrl3> {
protected:
    // Runs before each test. The slider area -50..50 maps a pointer x to the position (x + 50) /
    // 100.
    void Prepare() override {
        m_pCtrl->SetID(u"r");
        m_pCtrl->m_rcSliderArea = CGRect{-50, -5, 50, 5, 0};
    }
    // The messages as (id, position).
    std::vector<std::pair<int32_t, float>> Received() {
        // Each recorded message carries the position as the bits of its flags word, and bit_cast
        // turns those bits back into a float. The list is then cleared, so the next call sees only
        // newer posts.
        std::vector<std::pair<int32_t, float>> out;
        for (const guitest::SReceived& r : m_handler.m_arrMessages)
            out.emplace_back(r.msg, std::bit_cast<float>(r.flags));
        m_handler.m_arrMessages.clear();
        return out;
    }
};

using Msgs = std::vector<std::pair<int32_t, float>>;
// Posted while pressing or dragging; the mouse-up id below carries the last position on release.
constexpr int32_t kPos = c_nGUIMsg3_RangeCtrlChangePos;
constexpr int32_t kUp = c_nGUIMsg3_RangeCtrlChangePosMouseUp;

} // namespace

// A press at x gives (x + 50) / 100, so -50 → 0, 50 → 1 and 0 → 0.5. Each press is taken and
// caught, and posts one position.
TEST_P(CRangeTest, PressesAndDragsPostThePosition) {
    TOwned<CGUIRangeCtrl3> fresh(new CGUIRangeCtrl3);
    guitest::ExpectNewControl(fresh.get(), "range_", 11, 39);

    struct SCase {
        float x;
        float pos;
    };
    for (const SCase& c : {SCase{-50, 0.0f}, SCase{50, 1.0f}, SCase{0, 0.5f}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(c.x, 0, 1), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
        EXPECT_EQ(Received(), (Msgs{{kPos, c.pos}}));
    }
    // Dragging beyond the right edge while taken: 1; moving without the button posts nothing.
    m_pCtrl->OnMouseMove(10, 0, 1);
    // The button is still held from the press at 0, so x 10 posts (10 + 50) / 100 = 0.6 and x -25
    // posts 0.25; the move with no button posts nothing.
    m_pCtrl->OnMouseMove(-25, 0, 1);
    m_pCtrl->OnMouseMove(0, 0, 0);
    EXPECT_EQ(Received(), (Msgs{{kPos, 0.6f}, {kPos, 0.25f}}));
    EXPECT_TRUE(m_pCtrl->GetStateFlags() & GUI_STATE_MOUSE_OVER);
    // The release at x 10 posts the up message with the last dragged position, 0.25, not the 0.6
    // that x 10 would give.
    m_pCtrl->OnMouseLBtnUp(10, 0, 0);
    EXPECT_EQ(Received(), (Msgs{{kUp, 0.25f}}));
    // Leaving clears the mouse-over state that the moves set.
    m_pCtrl->OnMouseLeave(0);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    // x 60 lies past the right edge at 50, so the press is not taken and posts nothing.
    EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(60, 0, 1) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(Received(), Msgs{});

    // A zero-width area never posts NaN.
    m_pCtrl->m_rcSliderArea = CGRect{0, -5, 0, 5, 0};
    // With left and right both at 0 the area has no width; the one message must hold 0 or 1 rather
    // than NaN.
    m_pCtrl->OnMouseLBtnDown(0, 0, 1);
    const Msgs got = Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].second == 0.0f || got[0].second == 1.0f);

    // A handler that closes the window from the post: no finding.
    m_pCtrl->m_rcSliderArea = CGRect{-50, -5, 50, 5, 0};
    // The handler clears the box while the control is posting; the move must still return without
    // error.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pBox->Clear(); };
    m_pCtrl->OnMouseMove(0, 0, 1);
}

// The knob offset is (position - 0.5) × the area width of 100, so 0.5 gives 0 and 1.0 gives 50.
TEST_P(CRangeTest, KnobBackgroundsLabelAndRecords) {
    m_pCtrl->m_fPos = 0.5f;
    EXPECT_EQ(m_pCtrl->GetKnobOffset(), 0.0f);
    m_pCtrl->m_fPos = 1.0f;
    EXPECT_EQ(m_pCtrl->GetKnobOffset(), 50.0f);
    // Each slot gets a square of its own size. The test releases its reference at once, so
    // SetGeometry must hold its own for the later Peek calls.
    for (int32_t slot : {GUI_RANGE_KNOB_GEOMETRY, GUI_RANGE_NORMAL_GEOMETRY, GUI_RANGE_OVER_GEOMETRY}) {
        CGExpSimpleGeometryR* g = guitest::MakeSquareGeometry(m_pRenderer, 10.0f + float(slot));
        m_pCtrl->SetGeometry(slot, g);
        g->Release();
    }
    m_pCtrl->EnableText(true);
    // The position is not part of the record and reads back as 0, while Clone keeps 1.0 and the
    // same knob geometry object.
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pCtrl);
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(static_cast<CGUIRangeCtrl3*>(read.get())->m_fPos, 0.0f);
    TOwned<CGUIControl3> clone(m_pCtrl->Clone());
    EXPECT_EQ(static_cast<CGUIRangeCtrl3*>(clone.get())->m_fPos, 1.0f);
    EXPECT_EQ(static_cast<CGUIRangeCtrl3*>(clone.get())->PeekGeometry(GUI_RANGE_KNOB_GEOMETRY),
              m_pCtrl->PeekGeometry(GUI_RANGE_KNOB_GEOMETRY));
    // Every shorter prefix of the record must read as null.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(guitest::ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
    CGExpSimpleGeometryR* normal = m_pCtrl->PeekGeometry(GUI_RANGE_NORMAL_GEOMETRY);
    CGExpSimpleGeometryR* over = m_pCtrl->PeekGeometry(GUI_RANGE_OVER_GEOMETRY);
    // Render copies the control's alpha of 0.5 only into the background for the current state: the
    // normal one first, then the over one once the mouse-over flag is added.
    m_pCtrl->SetAlpha(0.5f);
    normal->PeekTVFGR()->SetAlpha(1.0f);
    over->PeekTVFGR()->SetAlpha(1.0f);
    m_pCtrl->m_blShowSliderRect = true;
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    EXPECT_FLOAT_EQ(normal->PeekTVFGR()->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(over->PeekTVFGR()->GetAlpha(), 1.0f);
    m_pCtrl->ModifyStateFlags(0, GUI_STATE_MOUSE_OVER);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    EXPECT_FLOAT_EQ(over->PeekTVFGR()->GetAlpha(), 0.5f);

    // SetText returns false whether the label is on or off; disabling removes the text object and
    // enabling brings one back.
    EXPECT_FALSE(m_pCtrl->SetText(u"Volume"));
    m_pCtrl->EnableText(false);
    EXPECT_EQ(m_pCtrl->GetText(), nullptr);
    EXPECT_FALSE(m_pCtrl->SetText(u"Volume"));
    m_pCtrl->EnableText(true);
    EXPECT_FALSE(m_pCtrl->SetText(u"Volume"));
    EXPECT_NE(m_pCtrl->GetText(), nullptr);

    // At z 3 the area's corner (50, 5) is a hit with depth 3; x 51 is outside.
    float depth = 1;
    m_pCtrl->SetPos(CGVec3{0, 0, 3});
    EXPECT_TRUE(m_pCtrl->HitTest(50, 5, &depth, true));
    EXPECT_EQ(depth, 3.0f);
    EXPECT_FALSE(m_pCtrl->HitTest(51, 0, nullptr, true));
    CGRect r;
    EXPECT_TRUE(m_pCtrl->GetRect(r));
    // Only the left edge is checked, and only that it reaches -12 or further.
    EXPECT_LE(r.left, -12.0f);
}

// Runs the suite on the Null backend only, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Null, CRangeTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
