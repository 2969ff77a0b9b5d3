// What the mini-game suites on the GL device share: a renderer on the offscreen GL backend with
// placeholders of the built-in effects the games' materials name, flat pictures written to the data
// folder, and one drawn frame read back whole.
#pragma once

#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace minigametest {

class CMiniGamePixelsTest : public rendertest::CRenderTest {
protected:
    void TearDown() override {
        if (m_pGame) {
            m_pGame->CleanUp();
            m_pGame->Release();
        }
        CRenderTest::TearDown();
    }
    // A new game of the class for the renderer, cleaned up and released after the test.
    template <class T>
    T* MakeOwnedGame() {
        T* game = new T();
        m_pGame = game;
        game->SetServices(m_pRenderer, nullptr);
        return game;
    }
    void SetUp() override {
        CRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(Create(), nullptr);
        testsupport::WriteShaderStubs(m_strRoot + "/shaders",
                                      {"one_tex_common.fxo", "one_tex_adv.fxo", "two_tex_mask_blend.fxo"});
    }
    // A side x side picture of one colour in the data folder.
    void Flat(const char* name, int side, uint32_t argb) {
        gfxfix::Picture picture;
        picture.width = picture.height = side;
        picture.argb.assign(static_cast<size_t>(side) * side, argb);
        testsupport::WriteFileBytes(m_strRoot + "/data/" + name,
                                    gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8));
    }
    // A built quad over the rectangle showing a flat picture of that colour (0xRRGGBB), written
    // under the name given.
    DI20::CGExpSimpleGeometryR* FlatQuad(const DI20::CGRect& rect, const char* picture, uint32_t rgb) {
        Flat(picture, 4, 0xFF000000u | rgb);
        const std::u16string name(picture, picture + std::char_traits<char>::length(picture));
        renderfix::QuadGeometrySpec spec;
        spec.rect = rect;
        spec.texture = name.c_str();
        spec.build = true;
        return renderfix::MakeQuadGeometry(m_pRenderer, spec);
    }
    // Clears, draws through `draw` between BeginScene and EndScene and reads the back buffer.
    void Frame(const std::function<void()>& draw) {
        ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
        m_pRenderer->ApplyFixedFunctionTransforms();
        draw();
        ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
        const RECT all = {0, 0, kWidth, kHeight};
        ASSERT_EQ(m_pRenderer->PeekDevice()->ReadBackBuffer(&all, &m_arrPixels), D3D_OK);
        ASSERT_EQ(m_arrPixels.size(), static_cast<size_t>(kWidth) * kHeight);
    }
    // The colour of the last frame at a client point (0xDEAD off the buffer).
    uint32_t At(float x, float y) const {
        DI20::CGVec2 p;
        m_pRenderer->ClientToViewport(p, DI20::CGVec2{x, y});
        const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight || m_arrPixels.empty()) return 0xDEAD;
        return m_arrPixels[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)] & 0x00FFFFFFu;
    }

    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;
    std::vector<uint32_t> m_arrPixels;

private:
    DI20::CGLevelObject* m_pGame = nullptr;
};

} // namespace minigametest
