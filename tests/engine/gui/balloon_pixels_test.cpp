// The balloon message on the GL device: its middle and appendix drawn from their tiles of a tile
// texture, one flat colour per tile.
#include "engine/gui/gui_balloon_msg.h"
#include "engine/gui/gui_factory.h"
#include "engine/render/renderer.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace DI20;

namespace {

// Before each test, writes a 128 x 128 PNG into the data folder. The test refers to it only by the
// bare name tiles.png.
class CBalloonPixelsTest : public guitest::CGuiDeviceTest {
protected:
    void SetUpWithRenderer() override {
        // 128 x 128, tiles of 32: the middle (1, 1) green, the vertical appendix (3, 1) red, the
        // rest blue.
        gfxfix::Picture tiles;
        tiles.width = tiles.height = 128;
        // Pixels are stored row by row, index y * 128 + x. Tile (1, 1) covers x 32..63 and y
        // 32..63; tile (3, 1) covers x 96..127 over the same rows.
        tiles.argb.assign(128 * 128, 0xFF0000FFu);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                tiles.argb[static_cast<size_t>(32 + y) * 128 + 32 + x] = 0xFF00FF00u;
                tiles.argb[static_cast<size_t>(32 + y) * 128 + 96 + x] = 0xFFFF0000u;
            }
        }
        const std::string path = m_strRoot + "/data/tiles.png";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteFileBytes(path, gfxfix::WritePng(tiles, gfxfix::PngKind::Rgba8));
    }
};

} // namespace

TEST_P(CBalloonPixelsTest, MiddleAndAppendixComeFromTheirTiles) {
    guitest::TOwned<CGUIBalonMsg3> balloon(new CGUIBalonMsg3);
    balloon->m_frame.m_strTexName.Assign(u"tiles.png");
    balloon->m_frame.ReloadTexture(m_pRenderer);
    ASSERT_NE(balloon->m_frame.PeekTexture(), nullptr);
    EXPECT_EQ(balloon->m_frame.GetTexWidth(), 128.0f);
    // A vertical margin of 20 gives the frame its half height of 20. Type 7 puts the appendix
    // below the bottom edge.
    balloon->m_frame.m_fBorderMarginV = 20;
    balloon->m_frame.m_nAppendixType = 7;
    auto* icon = new guitest::CTestLeaf(u"icon", CGRect{0, 0, 0, 0, 0});
    balloon->AddChild(icon);
    icon->Release();
    balloon->SetText(u"text");
    balloon->SetPos(CGVec3{400, 300, 0}); // frame {-50, -20, 50, 20} about it
    std::vector<uint32_t> pixels;
    ASSERT_NO_FATAL_FAILURE(rendertest::DrawAndReadBack(
        m_pRenderer, [&] { EXPECT_TRUE(balloon->Render(m_pRenderer)); }, {0, 0, 1366, 768}, pixels));
    // Masks off alpha so that only the colour is compared.
    auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 1366 + x] & 0x00FFFFFFu; };
    EXPECT_EQ(pixel(400, 300), 0x00FF00u);
    // The appendix is centred at the default position: it spans 320..352 in y and 384..416 in x,
    // and 336 is its middle.
    EXPECT_EQ(pixel(400, 300 + 20 + 16), 0xFF0000u); // the appendix below the bottom edge
    // The left edge tile spans x 318..350, so 334 is its middle, and the edge tiles are blue.
    EXPECT_EQ(pixel(400 - 50 - 16, 300), 0x0000FFu); // the left edge
    // Far from the balloon nothing is drawn, so the read-back value is 0.
    EXPECT_EQ(pixel(20, 20), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Gl, CBalloonPixelsTest, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);
