// A cut-scene at every display shape, full screen on the GL device: the layout's 1366 x 768
// rectangle, centred on the screen as the GUI places it, leaves the back buffer on the narrower
// screens and is fitted into it (letter-boxed, the aspect kept); on the wider ones it is drawn as it
// maps. The movie's white frame shows where the picture lies, its red square whether it kept its
// shape, and a green caption in viewport space (as the cut-scene's text layers are) whether the
// layers placed by the target rectangle move with the picture. A movie with the full-screen flag
// (the logo's) fills the viewport at every shape.
#include "engine/movie/simple_movie_layer.h"
#include "engine/movie/text_movie_layer.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/file_write.h"

#include <filesystem>
#include <vector>

using namespace DI20;
using namespace movietest;

namespace {

class CMovieShapesTest : public CMovieTest {
protected:
    void SetUp() override {
        CMovieTest::SetUp();
        for (const char* folder : {"", "/full_hd"})
            testsupport::WriteShaderStubs(m_host.m_strShaderFolder + folder,
                                          {"one_tex_common.fxo", "one_tex_adv.fxo", "text_render.fxo"});
        std::filesystem::create_directories(m_host.m_strDataFolder);
        for (const auto& [name, colour] :
             {std::pair{"red.png", 0xFFFF0000u}, std::pair{"white.png", 0xFFFFFFFFu}}) {
            gfxfix::Picture picture;
            picture.width = picture.height = 4;
            picture.argb.assign(16, colour);
            ASSERT_TRUE(testsupport::WriteFileBytes(m_host.m_strDataFolder + "/" + name,
                                                    gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8)));
        }
        m_host.m_blWindowedSetting = false;
        m_host.m_fnAdjustSettings = [](CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
    }
    void TearDown() override {
        Dispose(m_movie);
        CMovieTest::TearDown();
    }

    // A full-screen renderer of the shape and a movie whose camera shows the layout's 1366 x 768
    // (aspect 1366 : 768): a white frame over all of it and a red 200 x 200 square in its middle.
    CGERenderer* MakeScreen(SIZE shape) {
        Dispose(m_movie);
        SetDisplay(shape.cx, shape.cy);
        CGERenderer* renderer = Create();
        if (!renderer) return nullptr;
        m_movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        m_movie->SetRenderer(renderer);
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        CGMovieViewport* camera = chunk->PeekViewport();
        camera->m_fWidth = 1366.0f;
        camera->m_fAspectRatio = 1366.0f / 768.0f;
        const struct {
            CGRect rect;
            const char16_t* picture;
        } layers[] = {{{-683, -384, 683, 384, 0}, u"white.png"}, {{-100, -100, 100, 100, 0}, u"red.png"}};
        for (const auto& l : layers) {
            renderfix::QuadGeometrySpec spec;
            spec.rect = l.rect;
            spec.texture = l.picture;
            auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(renderfix::MakeQuadGeometry(renderer, spec));
            auto layer = TRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer());
            layer->SetGeometry(geometry.Get());
            chunk->AddChild(layer.Get());
        }
        // The caption: five glyphs of the ten-pixel font, centred in a box of the layout's lower
        // band, 216 to 276 below its middle.
        auto* font = new CGImgFontR();
        EXPECT_TRUE(font->Create(renderer, rendertest::ReadFontData(renderfix::TenPixelFont()).Get()));
        m_resources->m_pFont->Release();
        m_resources->m_pFont = font;
        m_movie->SetResourceHost(m_resources.Get());
        auto caption =
            TRefPtr<CGTextMovieLayer>::Adopt(static_cast<CGTextMovieLayer*>(CreateMovieLayer(MLT_TEXT)));
        caption->m_strFontName.Assign(u"main");
        caption->m_rcTextArea = {-400, 216, 400, 276, 0};
        caption->m_dwFontColor = 0xFF00FF00u;
        caption->m_dwFontTextParams = 0x1;
        auto* key = new CGString();
        key->Assign(u"HELLO");
        caption->m_arrStrIDList.AddPointer(key);
        chunk->AddChild(caption.Get());
        m_movie->AddChunk(chunk.Get());
        EXPECT_TRUE(m_movie->SetCurrentChunk(0));
        return renderer;
    }

    // The movie drawn into the layout's rectangle, centred on the client area as the GUI manager
    // centres it; the whole back buffer read back.
    void Draw(CGERenderer* renderer, SIZE shape) {
        CGERDisplaySettings settings;
        renderer->GetDisplaySettings(&settings);
        const float shift = static_cast<float>(TruncToInt32((settings.m_nClientWidth - 1366) / 2.0));
        m_arrGfxLog.clear();
        rendertest::DrawAndReadBack(
            renderer,
            [&] {
                EXPECT_TRUE(m_movie->RenderInRect(renderer, CGRect{shift, 0, shift + 1366, 768, 0}));
            },
            RECT{0, 0, shape.cx, shape.cy}, m_pixels);
        rendertest::ExpectNothingRefused(m_arrGfxLog);
    }

    TRefPtr<CGMovie> m_movie;
    std::vector<uint32_t> m_pixels;
};

} // namespace

TEST_P(CMovieShapesTest, TheLayoutsRectangleIsFittedAndCentredAtEveryShape) {
    for (const SIZE shape : rendertest::kDisplayShapes) {
        SCOPED_TRACE(std::to_string(shape.cx) + " x " + std::to_string(shape.cy));
        CGERenderer* renderer = MakeScreen(shape);
        ASSERT_NE(renderer, nullptr);
        const D3DVIEWPORT9 before = renderer->GetViewport();
        Draw(renderer, shape);
        rendertest::ExpectBoxedPicture(m_pixels, shape, 1366.0 / 768.0);
        // The caption lies where the layout puts it, at the picture's scale.
        const rendertest::SPixelBox frame =
            rendertest::FindPixelBox(m_pixels, shape.cx, [](uint32_t c) { return (c & 0xFFFFFFu) != 0; });
        const rendertest::SPixelBox caption = rendertest::FindPixelBox(m_pixels, shape.cx, [](uint32_t c) {
            return ((c >> 8) & 0xFFu) > 160 && ((c >> 16) & 0xFFu) < 96 && (c & 0xFFu) < 96;
        });
        ASSERT_TRUE(caption.found);
        const double scale = frame.Height() / 768.0;
        EXPECT_NEAR((caption.left + caption.right) / 2.0, (frame.left + frame.right) / 2.0, 3.0);
        EXPECT_GE(caption.top, frame.top + (384 + 216) * scale - 2);
        EXPECT_LE(caption.bottom, frame.top + (384 + 276) * scale + 2);
        // The renderer still caches the viewport the device has.
        D3DVIEWPORT9 device = {};
        renderer->PeekDevice()->GetViewport(&device);
        EXPECT_EQ(renderer->GetViewport().Width, device.Width);
        EXPECT_EQ(renderer->GetViewport().X, device.X);
        EXPECT_EQ(device.Width, before.Width);
    }
}

TEST_P(CMovieShapesTest, AFullScreenMovieFillsTheViewportAtEveryShape) {
    for (const SIZE shape : rendertest::kDisplayShapes) {
        SCOPED_TRACE(std::to_string(shape.cx) + " x " + std::to_string(shape.cy));
        CGERenderer* renderer = MakeScreen(shape);
        ASSERT_NE(renderer, nullptr);
        m_movie->m_blFullScreen = true;
        Draw(renderer, shape);
        const D3DVIEWPORT9 viewport = renderer->GetViewport();
        const rendertest::SPixelBox frame =
            rendertest::FindPixelBox(m_pixels, shape.cx, [](uint32_t c) { return (c & 0xFFFFFFu) != 0; });
        ASSERT_TRUE(frame.found);
        EXPECT_NEAR(frame.left, static_cast<int>(viewport.X), 1);
        EXPECT_NEAR(frame.top, static_cast<int>(viewport.Y), 1);
        EXPECT_NEAR(frame.Width(), static_cast<int>(viewport.Width), 1);
        EXPECT_NEAR(frame.Height(), static_cast<int>(viewport.Height), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, CMovieShapesTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
