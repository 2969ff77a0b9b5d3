// Basic controls on the GL device: a half-full progress bar, a half-filled fill button, a
// label's glyph and a string list's selection frames, read back from the screen.
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/img_font_r.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/text_block.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

// Each test draws one control into the client frame, centred at 400, 300 on a black screen, and
// then compares single screen pixels with Pixel, so every expected value is a 0x00RRGGBB colour
// with alpha dropped.
class CControlsPixelsTest : public rendertest::CRenderTest, protected rendertest::CClientFrame {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        // Returning as soon as the base set-up has failed keeps the registration, file writing and
        // Create below from running without a renderer.
        if (HasFatalFailure()) return;
        RegisterGUIControlClasses();
        // The text shader stubs go under the test root first, so they are on disk by the time
        // Create runs.
        testsupport::WriteTextShaderStubs(m_strRoot + "/shaders");
        // A null frame stops the test here, since every test below draws through it.
        ASSERT_NE(Create(), nullptr);
    }
    // Draws the control over black and reads the screen back (0x00RRGGBB per pixel).
    void Draw(CGUIControl3* control) {
        // EXPECT rather than ASSERT: a failed Render is reported, but the screen is still read
        // back and the pixel checks still run.
        DrawFrame(m_pRenderer, [&] { EXPECT_TRUE(control->Render(m_pRenderer)); });
    }
};

} // namespace

// The bar spans x 272..528 around x 400, and a fill of 0.5 from the left ends at 400. So 273, 336
// and 398 must be red, 402, 464 and 527 black, and 540, which lies past the bar's right edge,
// black too.
TEST_P(CControlsPixelsTest, AHalfFullProgressBarFillsToItsMiddleColumn) {
    TOwned<CGUIProgressBar3> bar(new CGUIProgressBar3);
    // The rectangle is relative to the position set below: 256 pixels wide and 16 high.
    bar->m_rcBarRect = CGRect{-128, -8, 128, 8, 0};
    bar->m_nFillMode = GUI_PROGRESS_LEFT_TO_RIGHT;
    bar->m_dwColor = 0xFFFF0000u;
    // With the border off, the sampled row shows only the fill colour or black.
    bar->m_blShowBorder = false;
    bar->SetPos(CGVec3{400, 300, 0});
    bar->SetCurFillPercent(0.5f);
    Draw(bar.get());
    // The sample points stay two pixels clear of the fill edge at 400.
    for (int x : {400 - 127, 400 - 64, 400 - 2})
        EXPECT_EQ(Pixel(x, 300), 0xFF0000u) << x;
    for (int x : {400 + 2, 400 + 64, 400 + 127, 400 + 140})
        EXPECT_EQ(Pixel(x, 300), 0x000000u) << x;
}

TEST_P(CControlsPixelsTest, AHalfFilledButtonShowsTheNormalQuadrantLeftOfTheEdge) {
    // Quadrants of 32 x 32: normal red, over green, pressed blue, empty white.
    gfxfix::Picture picture;
    picture.width = picture.height = 64;
    picture.argb.resize(64 * 64);
    // Row-major index y * 64 + x: the top half is red then green, the bottom half blue then white,
    // split at 32 in each direction.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.argb[static_cast<size_t>(y) * 64 + x] =
                y < 32 ? (x < 32 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 32 ? 0xFF0000FFu : 0xFFFFFFFFu);
    // The texture name below is given without a folder, so the PNG is written into the host's data
    // folder, which is created first.
    std::filesystem::create_directories(m_host.m_strDataFolder);
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/fill.png",
                            gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8));
    TOwned<CGUIFillButton3> fill(new CGUIFillButton3);
    fill->m_rcButtonRect = CGRect{-64, -64, 64, 64, 0};
    fill->m_nFillMode = GUI_FILL_LEFT_TO_RIGHT;
    fill->m_fFillAlpha = 1.0f;
    fill->m_strTexFilename.Assign(u"fill.png");
    // Loading is checked through PeekTexture, so a missing or unreadable file fails here instead
    // of showing up later as black pixels.
    fill->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    ASSERT_NE(fill->PeekTexture(), nullptr);
    fill->SetPos(CGVec3{400, 300, 0});
    // 30 of 60 is half, so the fill edge falls at the button's middle column, x 400.
    fill->SetFillTime(30, 60);
    // The quadrant is asserted before drawing, so a wrong state choice is reported on its own
    // rather than as a colour mismatch.
    ASSERT_EQ(fill->GetStateQuadrant(), 3);
    Draw(fill.get());
    // The button spans x 336..464. Left of 400 it shows the red quadrant, right of it the white
    // one, and x 320 lies outside the button, so it stays black.
    for (int x : {400 - 60, 400 - 32, 400 - 4})
        EXPECT_EQ(Pixel(x, 300), 0xFF0000u) << x;
    for (int x : {400 + 4, 400 + 32, 400 + 60})
        EXPECT_EQ(Pixel(x, 300), 0xFFFFFFu) << x;
    EXPECT_EQ(Pixel(400 - 80, 300), 0x000000u);
}

TEST_P(CControlsPixelsTest, ALabelsGlyphStandsWhereItsTextBlockPutsIt) {
    renderfix::FontSpec spec;
    // One range holding a single 4 by 4 glyph for code 65, the "A" the label is given below.
    spec.ranges = {renderfix::RangeSpec{65, 65, {renderfix::GlyphSpec{0, 0, 4, 4, 0, 0, 0}}}};
    auto data = rendertest::ReadFontData(spec, u"f");
    ASSERT_NE(data.Get(), nullptr);
    auto font = TRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
    ASSERT_TRUE(font->Create(m_pRenderer, data.Get()));
    // The label in a window of a manager, which gives it its text.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(new CGUIManager3);
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, nullptr));
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetManager(manager.Get());
    // The window keeps the label after AddChild, so dropping the local reference leaves the
    // pointer usable until wnd->Clear.
    auto* label = new CGUIStaticText3;
    wnd->AddChild(label);
    label->Release();
    label->m_dwFontColor = 0xFFFF0000u;
    label->m_dwTextBoxAlignParams = 0x1 | 0x2;
    label->m_dwFontTextParams = 0;
    ASSERT_TRUE(label->SetFont(font.Get()));
    label->SetTextArea(CGRect{-40, -30, 40, 30, 0});
    ASSERT_TRUE(label->SetText(u"A"));
    label->SetPos(CGVec3{400, 300, 0});
    // On failure the label's text is printed, to show what the manager gave it.
    ASSERT_EQ(label->GetTextBlock().GetLineCount(), 1u) << guitest::Narrow(label->GetText());
    // Layout runs on a copy of the label's block, leaving the block the label draws with as it
    // was.
    CGTextBlock block;
    block.Assign(label->GetTextBlock());
    int32_t count = 0;
    int32_t step = 0;
    CGVec2 p;
    // Layout reports the glyph's top-left corner in p, relative to the label's position, with the
    // same area and flags the label uses; x0 and y0 turn it into screen pixels.
    ASSERT_TRUE(block.Layout(font.Get(), &count, &p, &step, label->GetTextArea(),
                             label->m_dwTextBoxAlignParams, label->m_dwFontTextParams));
    const int x0 = 400 + static_cast<int>(p.x);
    const int y0 = 300 + static_cast<int>(p.y);
    Draw(label);
    // An 8 by 8 window reaching two pixels past each side of the 4 by 4 glyph: the glyph must be
    // red and the ring around it black.
    for (int y = y0 - 2; y < y0 + 6; ++y) {
        for (int x = x0 - 2; x < x0 + 6; ++x) {
            const bool inside = x >= x0 && x < x0 + 4 && y >= y0 && y < y0 + 4;
            EXPECT_EQ(Pixel(x, y), inside ? 0xFF0000u : 0u) << x << ", " << y;
        }
    }
    // The window is emptied before the manager is cleaned up, so the label goes first.
    wnd->Clear();
    manager->CleanUp();
}

TEST_P(CControlsPixelsTest, TheSelectedRowHasOneTwoOrThreeOutlines) {
    // A font without a glyph for the rows' text: only the frames are drawn.
    renderfix::FontSpec spec;
    spec.ranges = {renderfix::RangeSpec{65, 65, {renderfix::GlyphSpec{0, 0, 4, 4, 0, 0, 0}}}};
    auto data = rendertest::ReadFontData(spec, u"f");
    auto font = TRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
    ASSERT_TRUE(font->Create(m_pRenderer, data.Get()));
    TOwned<CGUIStrList3> list(new CGUIStrList3);
    list->SetFont(font.Get());
    list->m_nFlags = 0;
    list->m_rcListArea = CGRect{0, 0, 200, 100, 0};
    list->m_dwSelBorderColors_0 = 0xFFFF0000u;
    list->m_dwSelBorderColors_1 = 0xFF00FF00u;
    list->m_dwSelBorderColors_2 = 0xFF0000FFu;
    ASSERT_TRUE(list->AddString(u"x", 0));
    ASSERT_TRUE(list->AddString(u"y", 0));
    list->SetSelected(0);
    list->SetPos(CGVec3{400, 300, 0});
    struct SCase {
        int32_t lines;
        std::vector<uint32_t> colours; // from outside in, across the left edge
    };
    // One line gives only red. Two put green outside red. Three add blue inside. Zero and four
    // give no frame at all.
    const SCase cases[] = {
        {0, {}}, {1, {0xFF0000u}}, {2, {0x00FF00u, 0xFF0000u}}, {3, {0x00FF00u, 0xFF0000u, 0x0000FFu}},
        {4, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lines);
        list->m_nBorderLinesCount = c.lines;
        Draw(list.get());
        // A row is 20 + 2 * lines + 2 high and this takes its middle; with two lines that is 300 +
        // 26 / 2 = 313.
        const int middle = 300 + (20 + 2 * c.lines + 2) / 2;
        std::vector<uint32_t> seen;
        // The scan crosses the list's left edge at 400 and keeps each run of non-black colour
        // once, giving the frames' colours from outside in.
        for (int x = 395; x < 410; ++x) {
            const uint32_t p = Pixel(x, middle);
            if (p != 0 && (seen.empty() || seen.back() != p)) seen.push_back(p);
        }
        EXPECT_EQ(seen, c.colours);
        // The second row is never framed.
        EXPECT_EQ(Pixel(402, 300 + 20 + 2 * c.lines + 2 + (20 + 2 * c.lines + 2) / 2), 0u);
    }
}

// The suite runs on the GL backend only, and BackendName names the instance.
INSTANTIATE_TEST_SUITE_P(Gl, CControlsPixelsTest, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);
