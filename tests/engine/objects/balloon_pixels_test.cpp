// The speech balloon on the GL device: its frame painted from a tile atlas read from a picture,
// the fill tile modulated by the back colour, the corner tile and the pointer's halves.
#include "engine/core/mem_file.h"
#include "engine/objects/balloon_level_object.h"
#include "platform/files/win_constants.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"

#include <filesystem>
#include <vector>

namespace {

using DI20::CGBalonMsgLevelObject;
using DI20::CGRect;

using CObjectsDeviceTest = rendertest::TRegisteredDeviceTest<DI20::RegisterBaseObjectClasses>;

class BalloonPixels : public CObjectsDeviceTest, protected rendertest::CClientFrame {
protected:
    void SetUpWithRenderer() override {
        // A 128 x 128 atlas of 32 x 32 tiles: white everywhere, the top-left corner blue, the
        // horizontal pointer red on its left half and blue on its right half.
        gfxfix::Picture atlas;
        atlas.width = atlas.height = 128;
        atlas.argb.assign(128 * 128, 0xFFFFFFFFu);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                atlas.argb[static_cast<size_t>(y) * 128 + x] = 0xFF0000FFu;
                atlas.argb[static_cast<size_t>(y) * 128 + 96 + x] = x < 16 ? 0xFFFF0000u : 0xFF0000FFu;
            }
        }
        const std::string path = m_strRoot + "/data/tiles.png";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteFileBytes(path, gfxfix::WritePng(atlas, gfxfix::PngKind::Rgba8));
    }
    // Draws the balloon at (400, 300) with a 128 x 64 frame and reads the client area back.
    void Draw(CGBalonMsgLevelObject* balloon) {
        DrawFrame(m_pRenderer, [&] { EXPECT_TRUE(balloon->Render(m_pRenderer)); });
    }
};

TEST_P(BalloonPixels, FillCornerAndPointerComeFromTheirTiles) {
    auto* balloon = new CGBalonMsgLevelObject;
    balloon->SetServices(m_pRenderer, nullptr);
    balloon->m_strTexName.Assign(u"tiles.png");
    ASSERT_TRUE(balloon->LoadTexture());
    EXPECT_EQ(balloon->m_fTexWidth, 128.0f);
    balloon->SetPos(400, 300, 0);
    balloon->m_rcFrame = CGRect{-64, -32, 64, 32, 0};
    balloon->m_dwBackColor = 0xFF00FF00u;
    balloon->m_nAppendixType = 3;
    balloon->m_fAppendixPos = 0.0f;
    Draw(balloon);
    EXPECT_EQ(Pixel(400, 300), 0x00FF00u);                     // white fill tile x green back colour
    EXPECT_EQ(Pixel(400 - 64 - 16, 300 - 32 - 16), 0x0000FFu); // the top-left corner tile
    EXPECT_EQ(Pixel(400 + 64 + 8, 300 - 32 + 16), 0xFF0000u);  // pointer on the right: red left half
    EXPECT_EQ(Pixel(400 + 64 + 24, 300 - 32 + 16), 0x0000FFu);
    balloon->m_nAppendixType = 1; // on the left, mirrored: blue on its left half
    Draw(balloon);
    EXPECT_EQ(Pixel(400 - 64 - 24, 300 - 32 + 16), 0x0000FFu);
    EXPECT_EQ(Pixel(400 - 64 - 8, 300 - 32 + 16), 0xFF0000u);
    // A record read with the create flag loads its atlas.
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(balloon->Save(file));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    auto* loaded = static_cast<CGBalonMsgLevelObject*>(
        DI20::CGLevelObject::ReadObjectFromFile(file, m_pRenderer, nullptr, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->m_pTexture, nullptr);
    objects_test::Destroy(loaded);
    objects_test::Destroy(balloon);
}

INSTANTIATE_TEST_SUITE_P(Gl, BalloonPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
