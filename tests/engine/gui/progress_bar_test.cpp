// The progress bar: the fill value and its range, the six fill directions with their texture
// coordinates, the commands it answers, the picture through device events, hits and records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"

#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/render/render_callback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace DI20;
using guitest::Narrow;
using guitest::TOwned;

namespace {

// Adds nothing to the device fixture; it gives these tests their own suite name, so the
// instantiation at the end can run them on each listed backend.
class CProgressBarTest : public guitest::CGuiDeviceTest {};

} // namespace

// The fill value is clamped into m_vFillPercentRange only inside SetCurFillPercent, and a Command
// message acts only when its target is this bar's ID or null.
TEST_P(CProgressBarTest, ValuesStayInTheirRangeAndCommandsFillOrEmpty) {
    TOwned<CGUIProgressBar3> bar(new CGUIProgressBar3);
    guitest::ExpectNewControl(bar.get(), "progress_", 27, 41);
    EXPECT_EQ(bar->GetClassID(), 0x71D);
    EXPECT_EQ(bar->GetStateFlags() & GUI_STATE_NORMAL, GUI_STATE_NORMAL);
    EXPECT_EQ(bar->m_rcBarRect.left, -128.0f);
    EXPECT_EQ(bar->m_rcBarRect.bottom, 4.0f);

    // 2 is above the top of the default range, so the stored value is 1.
    bar->SetCurFillPercent(2);
    EXPECT_EQ(bar->GetCurFillPercent(), 1.0f);
    bar->m_vFillPercentRange = CGFloatRange{0.2f, 0.8f};
    EXPECT_EQ(bar->GetCurFillPercent(), 1.0f); // not re-clamped until the next set
    bar->SetCurFillPercent(0.1f);
    EXPECT_EQ(bar->GetCurFillPercent(), 0.2f);
    // Here the minimum 0.9 is above the maximum 0.3, and 0.5 ends at 0.3; clamping to the minimum
    // first and the maximum last gives 0.5 → 0.9 → 0.3.
    bar->m_vFillPercentRange = CGFloatRange{0.9f, 0.3f};
    bar->SetCurFillPercent(0.5f);
    EXPECT_EQ(bar->GetCurFillPercent(), 0.3f); // a reversed range gives its max

    // Sets the range back to 0..1 so that the fill and reset results can be compared with 1 and 0.
    bar->m_vFillPercentRange = CGFloatRange{0.0f, 1.0f};
    bar->SetID(u"bar");
    // A command addressed to another ID returns false and leaves the value at 0.3.
    EXPECT_FALSE(bar->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_DoFill, nullptr, 0));
    EXPECT_EQ(bar->GetCurFillPercent(), 0.3f);
    EXPECT_TRUE(bar->HandleMessage(u"bar", c_nGUIMsg3_Command, GUISC_DoFill, nullptr, 0));
    EXPECT_EQ(bar->GetCurFillPercent(), 1.0f);
    // A null target is taken as addressed to this bar.
    EXPECT_TRUE(bar->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_Reset, nullptr, 0));
    EXPECT_EQ(bar->GetCurFillPercent(), 0.0f);
}

// Each case cuts both the bar rectangle and the full texture coordinates by the fraction. For left
// to right at 0.5, right = -128 + 0.5 × 256 = 0 and the right u = 0.25 + 0.5 × (0.75 - 0.25) =
// 0.5. For centre to left and right at 0.25, the width is 0.25 × 256 = 64 about x 0, which gives
// -32..32, and u spans 0.5 ± 0.0625.
TEST_P(CProgressBarTest, FillDirectionsCutTheRectangleAndTheImage) {
    const CGRect bar{-128, -4, 128, 4, 0.5f};
    // The whole image's texture coordinates, as left u, top v, right u and bottom v, which the
    // cases cut.
    const float full[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct SCase {
        int32_t mode;
        float f;
        CGRect rect;
        float uv[4];
    };
    // Centre to top and bottom at 0.5 keeps a height of 4 about y 0 and v of 0.75 ± 0.125; both
    // centre cases expect z 0.
    const SCase cases[] = {
        {GUI_PROGRESS_LEFT_TO_RIGHT, 0.5f, {-128, -4, 0, 4, 0.5f}, {0.25f, 0.5f, 0.5f, 1.0f}},
        {GUI_PROGRESS_RIGHT_TO_LEFT, 0.5f, {0, -4, 128, 4, 0.5f}, {0.5f, 0.5f, 0.75f, 1.0f}},
        {GUI_PROGRESS_TOP_TO_BOTTOM, 0.5f, {-128, -4, 128, 0, 0.5f}, {0.25f, 0.5f, 0.75f, 0.75f}},
        {GUI_PROGRESS_BOTTOM_TO_TOP, 0.5f, {-128, 0, 128, 4, 0.5f}, {0.25f, 0.75f, 0.75f, 1.0f}},
        {GUI_PROGRESS_CENTER_TO_LR, 0.25f, {-32, -4, 32, 4, 0}, {0.4375f, 0.5f, 0.5625f, 1.0f}},
        {GUI_PROGRESS_CENTER_TO_TB, 0.5f, {-128, -2, 128, 2, 0}, {0.25f, 0.625f, 0.75f, 0.875f}},
    };
    for (const SCase& c : cases) {
        // Tags each failure with the mode number of its case.
        SCOPED_TRACE(c.mode);
        CGRect rect;
        float uv[4];
        // ASSERT stops the case before the unset outputs are compared if the call refuses.
        ASSERT_TRUE(ComputeGUIProgressFill(c.mode, bar, c.f, full, rect, uv));
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
        EXPECT_EQ(rect.z, c.rect.z);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << i;
    }
    CGRect rect;
    float uv[4];
    // A mode number outside the six cases, 6, makes the call return false.
    EXPECT_FALSE(ComputeGUIProgressFill(6, bar, 0.5f, full, rect, uv));
    // Edges are whole pixels: 0.5 of 10.0-31.0 ends at 20; a flat bar divides by 1.
    ASSERT_TRUE(
        ComputeGUIProgressFill(GUI_PROGRESS_LEFT_TO_RIGHT, CGRect{10, 0, 31, 8, 0}, 0.5f, full, rect, uv));
    // 10 + 0.5 × 21 = 20.5, and the expected edge is 20.
    EXPECT_EQ(rect.right, 20.0f);
    ASSERT_TRUE(
        ComputeGUIProgressFill(GUI_PROGRESS_TOP_TO_BOTTOM, CGRect{0, 3, 8, 3, 0}, 0.5f, full, rect, uv));
    // The bar has zero height, so this checks that the bottom v is neither NaN nor infinite.
    EXPECT_TRUE(std::isfinite(uv[3]));
}

// Loads the bar's image from the data folder, checks its texture coordinates, then frees and
// reloads it through device events; a missing file leaves no texture, yet rendering still
// succeeds.
TEST_P(CProgressBarTest, ThePictureFollowsDeviceEventsAndHitsUseTheBar) {
    // The folder has to exist before the PNG can be written into it.
    std::filesystem::create_directories(m_host.m_strDataFolder);
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/bar.png",
                            gfxfix::WritePng(gfxfix::MakePicture(6, 10), gfxfix::PngKind::Rgba8));
    TOwned<CGUIProgressBar3> bar(new CGUIProgressBar3);
    bar->m_strTexFilename.Assign(u"bar.png");
    bar->m_rcTexCoordInPixels = CGIntRect{2, 4, 4, 8};
    bar->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    // The expected values fit the pixel rectangle 2, 4, 4, 8 read as x, y, width and height over
    // an 8 × 16 texture: 2/8 = 0.25, 4/16 = 0.25, (2 + 4)/8 = 0.75 and (4 + 8)/16 = 0.75.
    ASSERT_NE(bar->PeekTexture(), nullptr);
    // An 8 x 16 texture.
    EXPECT_FLOAT_EQ(bar->GetTexCoords()[0], 0.25f);
    EXPECT_FLOAT_EQ(bar->GetTexCoords()[1], 0.25f);
    EXPECT_FLOAT_EQ(bar->GetTexCoords()[2], 0.75f);
    EXPECT_FLOAT_EQ(bar->GetTexCoords()[3], 0.75f);
    bar->SetCurFillPercent(0.5f);
    EXPECT_TRUE(bar->Render(m_pRenderer));
    // Freeing the managed resources drops the texture.
    bar->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_EQ(bar->PeekTexture(), nullptr);
    bar->m_strTexFilename.Assign(u"none.png");
    bar->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_EQ(bar->PeekTexture(), nullptr);
    // With the file missing, the right u is 0 and Render still returns true; only a null renderer
    // makes it fail.
    EXPECT_EQ(bar->GetTexCoords()[2], 0.0f);
    EXPECT_TRUE(bar->Render(m_pRenderer));
    EXPECT_FALSE(bar->Render(nullptr));

    // Moving to x 100 and z 2 shifts the rectangle to -28..228 across. The corner (-28, 4) counts
    // as a hit at depth 2, while x -29 falls outside.
    bar->SetPos(CGVec3{100, 0, 2});
    float depth = 0;
    EXPECT_TRUE(bar->HitTest(-28, 4, &depth, true));
    EXPECT_EQ(depth, 2.0f);
    EXPECT_FALSE(bar->HitTest(-29, 0, nullptr, true));
    CGRect r;
    EXPECT_TRUE(bar->GetRect(r));
    EXPECT_EQ(r.left, -28.0f);
    EXPECT_EQ(r.right, 228.0f);
}

// The saved record leaves out the fill value, so the control read back starts at 0, while Clone
// copies the value along with the pixel texture rectangle.
TEST_P(CProgressBarTest, RecordsReadBackAndCutsFail) {
    TOwned<CGUIProgressBar3> bar(new CGUIProgressBar3);
    bar->m_strTexFilename.Assign(u"missing.png");
    bar->m_rcBarRect = CGRect{-10, -2, 10, 2, 0.25f};
    bar->m_nFillMode = GUI_PROGRESS_CENTER_TO_TB;
    bar->m_dwColor = 0xFF00FF00u;
    bar->m_dwBorderColor = 0x80FF0000u;
    bar->m_blShowBorder = false;
    bar->m_vFillPercentRange = CGFloatRange{0.1f, 0.9f};
    bar->m_rcTexCoordInPixels = CGIntRect{1, 2, 3, 4};
    bar->SetCurFillPercent(0.5f);
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(bar.get());
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(static_cast<CGUIProgressBar3*>(read.get())->GetCurFillPercent(), 0.0f); // not stored
    TOwned<CGUIControl3> clone(bar->Clone());
    EXPECT_EQ(static_cast<CGUIProgressBar3*>(clone.get())->GetCurFillPercent(), 0.5f);
    EXPECT_EQ(static_cast<CGUIProgressBar3*>(clone.get())->m_rcTexCoordInPixels.bottom, 4);
    // Every prefix shorter than the record, the empty one included, must be refused with a null
    // control.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(guitest::ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
}

// Runs the suite on the Null backend only; BackendName gives each instance its printed name.
INSTANTIATE_TEST_SUITE_P(Null, CProgressBarTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
