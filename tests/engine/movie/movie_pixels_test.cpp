// Movies drawn on the GL device and read back: a red square of a simple layer placed by the
// chunk's camera in its target rectangle, the same square after a line-path controller moved the
// camera, and a text layer's glyphs inside its rectangle's pixels.
#include "engine/movie/movie_controllers.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/movie/text_movie_layer.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"
#include "tools/sampledata/font_writer.h"

#include <filesystem>
#include <vector>

using namespace DI20;
using namespace movietest;

namespace {

// A movie of one chunk whose camera is 800 wide at 4:3 around (0, 0), holding a simple layer with
// a red 100 x 100 square (a red picture) centred on the movie's point (0, 0).
class CMoviePixelsTest : public CMovieTest {
protected:
    void SetUp() override {
        CMovieTest::SetUp();
        // The effect files of the simple material and the font must exist (the device runs its
        // built-in programs).
        testsupport::WriteShaderStubs(m_host.m_strShaderFolder,
                                      {"one_tex_common.fxo", "one_tex_adv.fxo", "text_render.fxo"});
        m_movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        m_movie->SetRenderer(m_renderer);
        m_chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        CGMovieViewport* camera = m_chunk->PeekViewport();
        camera->m_fWidth = 800.0f;
        camera->m_fAspectRatio = 4.0f / 3.0f;
        camera->m_vCenterPoint = {0.0f, 0.0f, 0.0f};
        // A red picture stretched over the square.
        gfxfix::Picture red;
        red.width = red.height = 4;
        red.argb.assign(16, 0xFFFF0000u);
        std::filesystem::create_directories(m_host.m_strDataFolder);
        testsupport::WriteFileBytes(m_host.m_strDataFolder + "/red.png",
                                    gfxfix::WritePng(red, gfxfix::PngKind::Rgba8));
        TVFG* faces = renderfix::QuadFaces(-50, -50, 50, 50, 0);
        CGExpMaterial* material = CreateExpMaterial(EGEMC_Simple);
        static_cast<CGSimpleExpMaterial*>(material)->m_strTexDiffuse.Assign(u"red.png");
        faces->SetMaterial(material);
        material->Release();
        auto* data = new CGExpSimpleGeometry();
        data->SetFaces(faces);
        faces->Release();
        auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, m_renderer, true));
        data->Release();
        auto layer = TRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer());
        layer->SetID(u"square");
        layer->SetGeometry(geometry.Get());
        m_chunk->AddChild(layer.Get());
        m_movie->AddChunk(m_chunk.Get());
    }
    void TearDown() override {
        m_chunk.Reset();
        Dispose(m_movie);
        CMovieTest::TearDown();
    }
    void Draw() {
        ASSERT_EQ(m_renderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(m_renderer->BeginScene(), D3D_OK);
        EXPECT_TRUE(m_movie->RenderInRect(m_renderer, CGRect{0, 0, 800, 600, 0}));
        ASSERT_EQ(m_renderer->EndScene(), D3D_OK);
        const RECT all = {0, 0, 1366, 768};
        ASSERT_EQ(m_renderer->PeekDevice()->ReadBackBuffer(&all, &m_pixels), D3D_OK);
    }
    uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<size_t>(y) * 1366 + x] & 0x00FFFFFFu; }

    TRefPtr<CGMovie> m_movie;
    TRefPtr<CGMovieChunk> m_chunk;
    std::vector<uint32_t> m_pixels;
};

} // namespace

TEST_P(CMoviePixelsTest, TheCameraPlacesTheSquareAndFollowsALinePath) {
    ASSERT_TRUE(m_movie->SetCurrentChunk(0));
    Draw();
    EXPECT_EQ(Pixel(400, 300), 0xFF0000u);
    EXPECT_EQ(Pixel(360, 260), 0xFF0000u);
    EXPECT_EQ(Pixel(100, 100), 0u);
    EXPECT_EQ(Pixel(460, 300), 0u);

    // The camera's centre moves 100 to the right over one second: the square's centre to x 300.
    auto path = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_LINE_PATH));
    auto* line = static_cast<CGMovieLinePathController*>(path.Get());
    line->m_vStartPos = {0.0f, 0.0f, 0.0f};
    line->m_vEndPos = {100.0f, 0.0f, 0.0f};
    testsupport::SFloatValue action(1.0f);
    line->SetParam(u"m_fActionTime", action);
    ASSERT_TRUE(line->BindParam(m_chunk->PeekViewport(), u"m_vCenterPoint"));
    m_chunk->AddParamController(line);
    m_chunk->ComputeLength();
    for (int i = 0; i < 20 && m_chunk->GetTime() < 1.0f; ++i)
        m_chunk->Update(0.25f);
    EXPECT_EQ(m_chunk->PeekViewport()->m_vCenterPoint.x, 100.0f);
    Draw();
    EXPECT_EQ(Pixel(300, 300), 0xFF0000u);
    EXPECT_EQ(Pixel(260, 340), 0xFF0000u);
    EXPECT_EQ(Pixel(340, 260), 0xFF0000u);
    EXPECT_EQ(Pixel(400, 300), 0u);
    EXPECT_EQ(Pixel(240, 300), 0u);
}

TEST_P(CMoviePixelsTest, ATextLayersGlyphsLandInItsRectangle) {
    // The ten-pixel font with a white picture: every glyph a white 10 x 10 block.
    auto data = rendertest::ReadFontData(renderfix::TenPixelFont());
    ASSERT_TRUE(data);
    auto* font = new CGImgFontR();
    ASSERT_TRUE(font->Create(m_renderer, data.Get()));
    m_resources->m_pFont->Release();
    m_resources->m_pFont = font;
    m_movie->SetResourceHost(m_resources.Get());
    auto* text = static_cast<CGTextMovieLayer*>(CreateMovieLayer(MLT_TEXT));
    text->SetID(u"t");
    text->m_strFontName.Assign(u"main");
    text->m_rcTextArea = {-300, -250, -100, -210, 0};
    auto* key = new CGString();
    key->Assign(u"HELLO");
    text->m_arrStrIDList.AddPointer(key);
    m_chunk->AddChild(text);
    text->Release();
    ASSERT_TRUE(m_movie->SetCurrentChunk(0));
    // The rectangle (-300, -250) - (-100, -210) of the movie: the camera maps it to pixels
    // (100, 50) - (300, 90); in viewport space (the text layer's default) its centre c moves to c x k,
    // k = 600 / 768, with the glyphs' size kept: (143.75, 100.3) - (343.75, 140.3).
    struct SCase {
        bool viewportSpace;
        CGRect pixels;
    };
    const SCase cases[] = {{false, {100, 50, 300, 90, 0}}, {true, {143.75f, 100.3f, 343.75f, 140.3f, 0}}};
    for (const SCase& c : cases) {
        text->m_blViewportSpace = c.viewportSpace;
        Draw();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (Pixel(x, y) != 0xFFFFFFu) continue;
                const bool in =
                    x >= c.pixels.left && x <= c.pixels.right && y >= c.pixels.top && y <= c.pixels.bottom;
                (in ? inside : outside) += 1;
            }
        }
        EXPECT_GE(inside, 5 * 10 * 10 / 2) << c.viewportSpace; // five white glyphs of 10 x 10
        EXPECT_EQ(outside, 0) << c.viewportSpace;
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, CMoviePixelsTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
