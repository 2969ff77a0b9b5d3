// The cleaning game's picture on the GL device: a red unwiped and a green wiped picture, 64 x 64,
// blended by the mask; a grey pen (luminance 128) wipes half a step per stroke.
#include "engine/minigames/pointer/game_cleaning_level_object.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "platform/gfx/d3dx_effect.h"
#include "tests/engine/minigames/pixels_fixture.h"

#include <gtest/gtest.h>

using namespace DI20;

namespace {

// Fixture that, once the base set-up has passed, writes the three flat pictures each test here
// loads by name: a 64-pixel red unwiped picture, a 64-pixel green wiped one and a 16-pixel grey
// pen.
class CCleaningPixelsTest : public minigametest::CMiniGamePixelsTest {
protected:
    void SetUp() override {
        CMiniGamePixelsTest::SetUp();
        // Stops before writing pictures when the base set-up has already failed fatally.
        if (HasFatalFailure()) return;
        Flat("dirty.png", 64, 0xFFFF0000u);
        Flat("clean.png", 64, 0xFF00FF00u);
        Flat("pen.png", 16, 0xFF808080u);
    }
};

TEST_P(CCleaningPixelsTest, WipedPixelsShowTheWipedPictureAndHalfWipedOnesABlend) {
    auto desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(EGEMC_Mask));
    auto* mask = static_cast<CGMaskExpMaterial*>(desc.Get());
    mask->m_strTexTop.Assign(u"dirty.png");
    mask->m_strTexBtm.Assign(u"clean.png");
    auto material = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), m_pRenderer, true));
    ASSERT_NE(material.Get(), nullptr);
    ASSERT_EQ(material->GetKind(), EGEM_GERMaskMaterial);

    auto* game = new CGGameCleaningLevelObject();
    game->SetServices(m_pRenderer, nullptr);
    // The wipes at x 384 and 416 fall 16 left and right of this centre, so with a 16-pixel pen the
    // two wiped patches do not overlap.
    game->SetPos(400.0f, 300.0f, 0.0f);
    game->SetMaterial(static_cast<CGERMaskMaterial*>(material.Get()));
    CGString pen;
    pen.Assign(u"pen.png");
    game->SetPictureName(true, pen);
    game->Restart();
    // Twice at the left (fully wiped), once at the right (half).
    game->Wipe(384.0f, 300.0f);
    // Each wipe adds half a step, so two at the same point give 0.5 + 0.5, a full wipe.
    game->Wipe(384.0f, 300.0f);
    game->Wipe(416.0f, 300.0f);

    Frame([&] { EXPECT_TRUE(game->Render(m_pRenderer)); });
    auto pixel = [&](int x, int y) { return At(static_cast<float>(x), static_cast<float>(y)); };
    // Red and green may each be up to 8 off their target, and blue must stay at 8 or below.
    auto near = [](uint32_t colour, int r, int g) {
        return std::abs(static_cast<int>((colour >> 16) & 0xFF) - r) <= 8 &&
               std::abs(static_cast<int>((colour >> 8) & 0xFF) - g) <= 8 && (colour & 0xFF) <= 8;
    };
    EXPECT_TRUE(near(pixel(384, 300), 0, 255)) << std::hex << pixel(384, 300);
    // (400, 320) is 20 below the centre, outside both pen patches (which reach 8 above and below y
    // 300), so it should still show the red picture.
    EXPECT_TRUE(near(pixel(400, 320), 255, 0)) << std::hex << pixel(400, 320);
    // Half wiped, red 255 and green 255 blend at 0.5 to about 127 and 128.
    EXPECT_TRUE(near(pixel(416, 300), 127, 128)) << std::hex << pixel(416, 300);
    game->CleanUp();
    game->Release();
}

TEST_P(CCleaningPixelsTest, AMaterialWithoutItsMaskEffectCompletesAtTheStart) {
    // The effect fails validation only while this material is built; the null call below switches
    // the failure off again, so later materials build normally.
    plat::FailValidation("two_tex_mask_blend");
    auto desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(EGEMC_Mask));
    static_cast<CGMaskExpMaterial*>(desc.Get())->m_strTexBtm.Assign(u"clean.png");
    auto material = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(desc.Get(), m_pRenderer, true));
    plat::FailValidation(nullptr);
    ASSERT_NE(material.Get(), nullptr);
    // A fallback of 1 is what this test expects from a material whose mask effect failed
    // validation.
    ASSERT_EQ(static_cast<CGERMaskMaterial*>(material.Get())->GetFallback(), 1);
    auto* game = new CGGameCleaningLevelObject();
    game->SetServices(m_pRenderer, nullptr);
    game->SetMaterial(static_cast<CGERMaskMaterial*>(material.Get()));
    game->Restart();
    // With that material the game reports done right after Restart and also sets the AutoLogic
    // flag.
    EXPECT_TRUE(game->IsDone());
    EXPECT_NE(game->m_nFlags & EGLevObjFlags_AutoLogic, 0u);
    game->CleanUp();
    game->Release();
}

// Only the GL backend is instantiated.
INSTANTIATE_TEST_SUITE_P(Gl, CCleaningPixelsTest, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
