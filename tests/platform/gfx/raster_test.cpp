// What the GL device puts on the screen, read back from the back buffer.
#include <cstring>

#include "platform/win/window.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// 128 x 32 is 4096 pixels, enough for the 3000 one-pixel draws and for a viewport at x 100 that is
// 28 wide.
constexpr int kWidth = 128;
constexpr int kHeight = 32;

class Raster : public GlQuadTest {
protected:
    Raster() : GlQuadTest(kWidth, kHeight) {}
    void SetUp() override {
        GlQuadTest::SetUp();
        // After a fatal failure in the base SetUp, `device` cannot be used, so set-up stops here.
        if (HasFatalFailure()) return;
        UseViewport(0, 0, kWidth, kHeight);
        // Lighting off, so vertex diffuse colours reach the pixels unchanged.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Black with depth 1 everywhere, so the first draw passes the depth test at any z in
        // range.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // Every Raster test runs inside a scene opened here. Tests that must present end it and
        // open it again.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    // Viewport and the game's projection over it.
    void UseViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
        const D3DVIEWPORT9 viewport = {x, y, width, height, 0.0f, 1.0f};
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
        // The projection follows the viewport's size, so quad coordinates are relative to the
        // viewport's top-left corner.
        const D3DMATRIX projection = GameOrtho(static_cast<float>(width), static_cast<float>(height));
        const D3DMATRIX identity = Identity();
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    // The stage and blend states of the engine's 2D drawing: texture x diffuse, alpha blending.
    void Use2DStates() {
        // Stage 0 multiplies texture by diffuse for both colour and alpha, the pairing the
        // engine's 2D drawing uses.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }

    void Blend(DWORD source, DWORD destination) {
        // Blending is enabled on every call, so a test that switched it off gets it back.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, source);
        device->SetRenderState(D3DRS_DESTBLEND, destination);
    }
};

TEST_F(Raster, PointSampledTexelsLandOnePerPixelAlsoInsideAnOffsetViewport) {
    std::vector<uint32_t> checker(16);
    for (int i = 0; i < 16; ++i)
        checker[i] = 0xFF000000u | ((i * 16u) << 16) | ((255u - i * 16u) << 8) | (i & 1 ? 0xFF : 0);
    device->SetTexture(0, Texture(4, 4, D3DFMT_A8R8G8B8, checker));

    // Origins at the left edge, against the right edge (100 + 28 = 128) and away from both.
    const struct { DWORD x, y; } origins[] = {{0, 0}, {100, 0}, {50, 10}};
    for (const auto& origin : origins) {
        SCOPED_TRACE(testing::Message() << "viewport at " << origin.x << "," << origin.y);
        // 28 wide and reaching the bottom. The projection moves with the viewport, so the same
        // quad lands at each origin.
        UseViewport(origin.x, origin.y, 28, kHeight - origin.y);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // From -0.5 to 3.5 spans four pixel centres each way, one texel per pixel under the
        // default point sampling.
        ASSERT_EQ(drawer->Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0.0f, 0xFFFFFFFFu), D3D_OK);
        const int left = static_cast<int>(origin.x);
        const int top = static_cast<int>(origin.y);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint32_t got = Pixel(device, left + x, top + y);
                EXPECT_TRUE(Near(got, checker[y * 4 + x])) << x << "," << y << ": " << Hex(got);
            }
        }
        // The pixels just right of and just below the picture keep the clear colour.
        EXPECT_EQ(Pixel(device, left + 4, top), 0xFF000000u);
        EXPECT_EQ(Pixel(device, left, top + 4), 0xFF000000u);
    }
}

// One stage-0 setup: the texel, the vertex colour, the stage constant and the colour expected at
// the centre pixel.
struct CombinerCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    bool texture;
    uint32_t texel, diffuse, constant, expected;
};

TEST_F(Raster, FixedFunctionStageZeroCombinesAsTheTableSays) {
    const DWORD tex = D3DTA_TEXTURE, dif = D3DTA_DIFFUSE, cur = D3DTA_CURRENT, con = D3DTA_CONSTANT;
    // Worked values: modulate gives 0x80*0x80/255 ≈ 0x40 for red. Modulate2x clamps
    // 0xC0*0xC0*2/255 ≈ 289 to 0xFF, while blue gives 0x20*0xC0*2/255 ≈ 0x30. Subtract clamps 0x40
    // - 0x80 to 0.
    const CombinerCase cases[] = {
        {"modulate", D3DTOP_MODULATE, tex, dif, D3DTOP_MODULATE, tex, dif, true, 0x80804020, 0xFF808080, 0,
         0x80402010},
        {"modulate current", D3DTOP_MODULATE, tex, cur, D3DTOP_SELECTARG1, tex, cur, true, 0xFF804020,
         0xFF808080, 0, 0xFF402010},
        {"modulate2x", D3DTOP_MODULATE2X, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xFF804020, 0xFF808080,
         0, 0xFF804020},
        {"modulate2x clamps", D3DTOP_MODULATE2X, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xFFFFC020,
         0xFFC0C0C0, 0, 0xFFFFFF30},
        {"selectarg1", D3DTOP_SELECTARG1, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xC0123456, 0xFF808080,
         0, 0xC0123456},
        {"selectarg2", D3DTOP_SELECTARG2, tex, dif, D3DTOP_SELECTARG2, tex, dif, true, 0xC0123456, 0x80654321,
         0, 0x80654321},
        {"add clamps", D3DTOP_ADD, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xFFC08040, 0xFF808080, 0,
         0xFFFFFFC0},
        {"subtract clamps", D3DTOP_SUBTRACT, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xFF408040,
         0xFF808020, 0, 0xFF000020},
        {"disable gives diffuse", D3DTOP_DISABLE, tex, dif, D3DTOP_SELECTARG1, tex, dif, true, 0xFF123456,
         0x80ABCDEF, 0, 0x80ABCDEF},
        {"no texture reads white", D3DTOP_MODULATE, tex, dif, D3DTOP_MODULATE, tex, dif, false, 0, 0x80ABCDEF,
         0, 0x80ABCDEF},
        {"constant x diffuse", D3DTOP_MODULATE, con, dif, D3DTOP_SELECTARG2, tex, dif, true, 0xFF000000,
         0xFF808080, 0xFF80FF40, 0xFF408020},
    };
    for (const CombinerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new 1 x 1 texture per case, released by the fixture at the end.
        device->SetTexture(0, c.texture ? Texture(1, 1, D3DFMT_A8R8G8B8, {c.texel}) : nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        // The constant is set for every case but is read only where D3DTA_CONSTANT is an argument.
        device->SetTextureStageState(0, D3DTSS_CONSTANT, c.constant);
        // An 8 x 8 quad. Pixel (3, 3) lies well inside, so no edge decides the result.
        ASSERT_EQ(drawer->Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.0f, c.diffuse), D3D_OK);
        const uint32_t got = Pixel(device, 3, 3);
        EXPECT_TRUE(Near(got, c.expected)) << Hex(got) << " expected " << Hex(c.expected);
    }
}

TEST_F(Raster, BlendPairsMixSourceAndDestination) {
    struct Case {
        DWORD source, destination;
        uint32_t background, color, expected;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF204080, 0xFF404040, 0xFF6080C0},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF204080, 0xFF808080, 0xFF102040},
    };
    Use2DStates();
    // First pair: alpha 0x80 ≈ 0.5 gives red 0xFF*0.5 ≈ 0x80 and keeps blue 0xFF*(1 - 0.5) ≈ 0x7F.
    // Second pair adds the colours. Third pair multiplies the background by the source colour:
    // 0x20*0x80/255 ≈ 0x10.
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.color));
        // Blending is off while clearing, and each case's pair is set again after the clear.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.background, 1.0f, 0);
        Blend(c.source, c.destination);
        ASSERT_EQ(drawer->Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.0f, c.color), D3D_OK);
        // Alpha is forced to opaque, so only the colour channels are compared.
        const uint32_t got = Pixel(device, 2, 2) | 0xFF000000u;
        EXPECT_TRUE(Near(got, c.expected)) << Hex(got) << " expected " << Hex(c.expected);
    }
}

TEST_F(Raster, DepthKeepsTheRulesTheEngineUses) {
    // Equal depth twice: the second wins (LESSEQUAL).
    drawer->Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0.0f, 0xFFFF0000u);
    drawer->Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0.0f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(device, 5, 5), 0xFF00FF00u);

    // An invisible quad writing depth at z 0, then a plane at z 100: the plane has a hole there.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Use2DStates();
    // Alpha 0 makes the first quad invisible under SRCALPHA blending, but it still writes depth
    // 0.5.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    drawer->Quad(9.5f, 9.5f, 19.5f, 19.5f, 0.0f, 0x00FFFFFFu);
    // z 100 lands at depth 100/2000 + 0.5 = 0.55. That is behind 0.5, so the plane fails the test
    // where the invisible quad wrote.
    drawer->Quad(-0.5f, -0.5f, 29.5f, 29.5f, 100.0f, 0xFF0000FFu);
    // (15, 15) lies inside the invisible quad and (25, 25) outside it.
    EXPECT_EQ(Pixel(device, 15, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(device, 25, 25), 0xFF0000FFu);

    // Depth test off: the order decides; on: the nearer quad stays.
    for (DWORD zEnable : {FALSE, TRUE}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, zEnable);
        drawer->Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0.0f, 0xFFFF0000u);
        drawer->Quad(-0.5f, -0.5f, 9.5f, 9.5f, 100.0f, 0xFF00FF00u);
        // With the test on, red at depth 0.5 stays in front of green at 0.55. With it off, the
        // later green wins.
        EXPECT_EQ(Pixel(device, 5, 5), zEnable ? 0xFFFF0000u : 0xFF00FF00u) << "ZENABLE " << zEnable;
    }
}

TEST_F(Raster, ClearStaysInTheViewportAndClearsDepthWithoutDepthWrites) {
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    drawer->Quad(-0.5f, -0.5f, 127.5f, 31.5f, 0.0f, 0xFF0000FFu); // depth 0.5 everywhere
    // The viewport covers x 10..29 and y 5..14, and a Clear with no rectangles clears only that
    // area.
    UseViewport(10, 5, 20, 10);
    // Depth writes off must not stop Clear from resetting depth.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(device, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(device, 29, 14), 0xFFFF0000u);
    // The pixels just left of, right of and below the viewport keep the blue quad.
    EXPECT_EQ(Pixel(device, 9, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(device, 30, 14), 0xFF0000FFu);
    EXPECT_EQ(Pixel(device, 10, 15), 0xFF0000FFu);
    // The far quad passes inside the viewport (depth was cleared) but not outside it.
    UseViewport(0, 0, kWidth, kHeight);
    // Green at depth 0.55 passes where depth was cleared to 1 and fails against the blue quad's
    // 0.5 elsewhere.
    drawer->Quad(-0.5f, -0.5f, 127.5f, 31.5f, 100.0f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(device, 15, 10), 0xFF00FF00u);
    EXPECT_EQ(Pixel(device, 40, 20), 0xFF0000FFu);
}

TEST_F(Raster, AnA8TextureAtHalfAlphaOverWhiteGivesHalfGrey) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    // With colour 0x80 alpha over white, the expected 0x7F means the A8 texture adds no colour.
    // About (1 - 0.502) x 255 ≈ 127 of the white shows through.
    device->SetTexture(0, Texture(2, 2, D3DFMT_A8, std::vector<uint32_t>(4, 0x80000000u)));
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    drawer->Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.0f, 0xFFFFFFFFu);
    const uint32_t got = Pixel(device, 3, 3);
    // Alpha forced opaque, so only the colour mix is checked.
    EXPECT_TRUE(Near(got | 0xFF000000u, 0xFF7F7F7Fu)) << Hex(got);
}

TEST_F(Raster, WireframeLightsTheEdgesOnly) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    // Culling off, so both strip triangles draw their edges.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The strip's shared edge runs from (10, 10) to (29, 29). That is the diagonal the checks
    // inside the square avoid.
    drawer->Quad(9.5f, 9.5f, 29.5f, 29.5f, 0.0f, 0xFFFFFFFFu);
    // Searches the 3 x 3 block around a point, because a line may land one pixel to either side of
    // its ideal position.
    auto litNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (Pixel(device, x + dx, y + dy) == 0xFFFFFFFFu) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(litNear(20, 10)); // top edge
    EXPECT_TRUE(litNear(20, 29)); // bottom edge
    EXPECT_TRUE(litNear(10, 20)); // left edge
    EXPECT_TRUE(litNear(29, 20)); // right edge
    EXPECT_TRUE(litNear(10, 10)); // corners, the line ends
    EXPECT_TRUE(litNear(29, 29));
    EXPECT_EQ(Pixel(device, 24, 15), 0xFF000000u); // inside, off the diagonal
    EXPECT_EQ(Pixel(device, 15, 24), 0xFF000000u);
}

TEST_F(Raster, DefaultCullDropsCounterClockwiseTrianglesAndNoneDropsNothing) {
    // On screen (y down): the first triangle turns clockwise, the second counter-clockwise.
    const std::vector<Vertex> triangles = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0},  {10, 0, 0, 0xFFFFFFFF, 0, 0},  {0, 10, 0, 0xFFFFFFFF, 0, 0},
        {40, 0, 0, 0xFFFFFFFF, 0, 0}, {40, 10, 0, 0xFFFFFFFF, 0, 0}, {50, 0, 0, 0xFFFFFFFF, 0, 0},
    };
    // D3DCULL_CCW is the default, so the first pass sets nothing and only the second turns culling
    // off.
    for (DWORD cull : {static_cast<DWORD>(D3DCULL_CCW), static_cast<DWORD>(D3DCULL_NONE)}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        if (cull == D3DCULL_NONE) device->SetRenderState(D3DRS_CULLMODE, cull);
        ASSERT_EQ(drawer->Draw(triangles, D3DPT_TRIANGLELIST, 2), D3D_OK);
        // (2, 2) lies in the clockwise triangle and (42, 2) in the counter-clockwise one.
        EXPECT_EQ(Pixel(device, 2, 2), 0xFFFFFFFFu) << "cull " << cull;
        EXPECT_EQ(Pixel(device, 42, 2), cull == D3DCULL_NONE ? 0xFFFFFFFFu : 0xFF000000u) << "cull " << cull;
    }
}

TEST_F(Raster, ClipPlaneInClipSpaceKeepsTheUpperHalf) {
    // The plane keeps clip-space y >= 0. GameOrtho puts y 0 at coordinate 16, so rows up to 15
    // stay and rows from 17 go; row 16, on the plane, is not checked.
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ASSERT_EQ(device->SetClipPlane(0, plane), D3D_OK);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    drawer->Quad(-0.5f, -0.5f, 127.5f, 31.5f, 0.0f, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(device, 60, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(device, 60, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(device, 60, 17), 0xFF000000u);
    EXPECT_EQ(Pixel(device, 60, 29), 0xFF000000u);
    // Turning the plane off lets the same quad cover the lower rows again.
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    drawer->Quad(-0.5f, -0.5f, 127.5f, 31.5f, 0.0f, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(device, 60, 29), 0xFFFFFFFFu);
}

// Direct3D 9's pixel centres: a picture drawn 1:1 over (-0.5, -0.5) samples each texel at its
// centre, so linear filtering reads it exactly, under every addressing mode.
TEST_F(Raster, APictureDrawnOneToOneWithLinearFilteringReadsBackExactly) {
    std::vector<uint32_t> picture(16 * 16);
    for (uint32_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | ((i * 37u & 0xFF) << 16) | (((i * 101u) ^ 0x5Au) & 0xFF) << 8 | (255u - i);
    device->SetTexture(0, Texture(16, 16, D3DFMT_A8R8G8B8, picture));
    Use2DStates();
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}) {
        SCOPED_TRACE(testing::Message() << "address mode " << address);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // From 19.5 to 35.5 is sixteen pixels starting at (20, 8). Each pixel centre lands on a
        // texel centre, so linear filtering blends in no neighbour.
        ASSERT_EQ(drawer->Quad(19.5f, 7.5f, 35.5f, 23.5f, 0.0f, 0xFFFFFFFFu), D3D_OK);
        int wrong = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t got = Pixel(device, 20 + x, 8 + y);
                if (got != picture[y * 16 + x]) {
                    ADD_FAILURE_AT(__FILE__, __LINE__) << x << "," << y << ": " << Hex(got);
                    // After five wrong pixels the whole test ends, skipping the remaining address
                    // modes, so a shifted picture does not flood the output.
                    if (++wrong > 4) return;
                }
            }
        }
        // Pixels 19 and 36 are just outside the picture and must stay black, so no filtered colour
        // bleeds past its edges.
        EXPECT_EQ(Pixel(device, 19, 8), 0xFF000000u);
        EXPECT_EQ(Pixel(device, 36, 8), 0xFF000000u);
    }
}

// Edges on pixel centres keep the top-left rule: a left or top edge takes the pixels, a right or
// bottom edge leaves them; a quad from (0, 0) to the viewport's size covers every pixel.
TEST_F(Raster, EdgesOnPixelCentresKeepTheTopLeftRule) {
    // Edges at 0 and 128 lie exactly on pixel centres. Every pixel must be lit, so no column or
    // row is lost.
    ASSERT_EQ(drawer->Quad(0.0f, 0.0f, kWidth, kHeight, 0.0f, 0xFFFFFFFFu), D3D_OK);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(Pixel(device, x, y), 0xFFFFFFFFu) << x << "," << y;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // The left edge on centre 10 takes column 10 and the right edge on centre 20 leaves column 20.
    // Rows 5 and 15 work the same way, so exactly 10 x 10 pixels are lit.
    ASSERT_EQ(drawer->Quad(10.0f, 5.0f, 20.0f, 15.0f, 0.0f, 0xFFFFFFFFu), D3D_OK);
    // The scan runs two pixels past each edge, to catch any spill.
    for (int y = 3; y < 18; ++y) {
        for (int x = 8; x < 23; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
            EXPECT_EQ(Pixel(device, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(Raster, BackBufferKeepsItsContentsAfterPresent) {
    drawer->Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0.0f, 0xFF00FF00u);
    // The scene is ended before Present and opened again after, leaving the test in the state
    // SetUp began it in.
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Pixel(device, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(device, 50, 20), 0xFF000000u);
    device->BeginScene();
}

// ---- Where the back buffer lives ------------------------------------------------------------------

// A window made for one test, destroyed after the devices declared below it.
struct OwnWindow {
    HWND window = plat::CreateSdlWindow("back buffer test", 64, 48);
    ~OwnWindow() { plat::DestroyWindowRecord(window); }
};

// The same state as Raster::UseViewport plus lighting off, for tests that make their own device
// outside the fixture.
void DrawFullView(IDirect3DDevice9* device, UINT width, UINT height) {
    const D3DVIEWPORT9 viewport = {0, 0, width, height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    const D3DMATRIX projection = GameOrtho(static_cast<float>(width), static_cast<float>(height));
    const D3DMATRIX identity = Identity();
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// A back buffer of an offscreen window's size and format is the window's own surface; any other
// is a buffer of the device's. Both clear, test depth, keep their pixels across presents and read
// back alike; X8R8G8B8 reads alpha as 1, A8R8G8B8 keeps it.
TEST(BackBuffer, TheWindowsSurfaceAndAnOwnBufferDrawAndKeepAlike) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        UINT width, height;
    };
    const Case cases[] = {
        {"x8 of the window's size", D3DFMT_X8R8G8B8, 64, 48},
        {"x8 smaller than the window", D3DFMT_X8R8G8B8, 40, 30},
        {"a8 of the window's size", D3DFMT_A8R8G8B8, 64, 48},
    };
    // Set directly, because MakeDeviceOn uses the current backend and this test does not go
    // through MakeDevice.
    plat::SetGfxBackend(GfxBackendKind::GL);
    OwnWindow own;
    ASSERT_NE(own.window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One Device per case, released at the end of each pass before the next is made on the
        // same window.
        Device dev;
        ASSERT_EQ(MakeDeviceOn(own.window, c.width, c.height, &dev, c.format), D3D_OK);
        IDirect3DDevice9* device = dev.device;
        DrawFullView(device, c.width, c.height);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        // The clear colour carries alpha 0x80, which only the A8R8G8B8 case keeps.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80112233u, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        QuadDrawer drawer(device);
        // Ten and a half pixels short of the right edge, and the far quad stops at row 19, so the
        // last pixel keeps the clear colour.
        const float right = static_cast<float>(c.width) - 10.5f;
        drawer.Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0.0f, 0xFFFF0000u);     // near
        drawer.Quad(-0.5f, -0.5f, right, 19.5f, 100.0f, 0xFF00FF00u); // far: hidden where the near one is
        device->EndScene();
        const uint32_t cleared = c.format == D3DFMT_X8R8G8B8 ? 0xFF112233u : 0x80112233u;
        // Two presents show that the pixels last beyond the first one.
        for (int present = 1; present <= 2; ++present) {
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(Pixel(device, 5, 5), 0xFFFF0000u) << "present " << present;
            // (15, 15) is outside the near quad, so the far green passes against the cleared depth
            // of 1.
            EXPECT_EQ(Pixel(device, 15, 15), 0xFF00FF00u) << "present " << present;
            EXPECT_EQ(Pixel(device, static_cast<int>(c.width) - 1, static_cast<int>(c.height) - 1), cleared)
                << "present " << present;
        }
    }
}

// Devices on one window each keep their own back buffer, whichever of them holds the surface, and
// a device made after the surface's holder is gone takes it over.
TEST(BackBuffer, DevicesOnOneWindowKeepTheirOwnPixels) {
    plat::SetGfxBackend(GfxBackendKind::GL);
    OwnWindow own;
    ASSERT_NE(own.window, nullptr);
    // Declared after `own`, so all three are released before the window is destroyed.
    Device first, second, third;
    ASSERT_EQ(MakeDeviceOn(own.window, 64, 48, &first, D3DFMT_X8R8G8B8), D3D_OK);
    ASSERT_EQ(MakeDeviceOn(own.window, 64, 48, &second, D3DFMT_X8R8G8B8), D3D_OK);
    first.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    second.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(first.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(second.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Pixel(first.device, 30, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(second.device, 30, 20), 0xFFFF0000u);

    // Releasing the first device frees the back buffer it held, before the third device is made on
    // the same window.
    first.Release();
    ASSERT_EQ(MakeDeviceOn(own.window, 64, 48, &third, D3DFMT_X8R8G8B8), D3D_OK);
    third.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    ASSERT_EQ(third.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Pixel(third.device, 30, 20), 0xFF0000FFu);
    // The second device still reads its own red after the third has presented.
    EXPECT_EQ(Pixel(second.device, 30, 20), 0xFFFF0000u);
}

// ---- The dynamic buffer's lock meanings -----------------------------------------------------------

// A strip over one pixel (or a square of `side` pixels) with one or two texture-coordinate pairs.
std::vector<uint8_t> SquareStrip(int x, int y, int side, uint32_t color, int pairs) {
    // Covers pixel (x, y) from its centre minus 0.5, in the same corner order as QuadDrawer::Quad.
    const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
    const float r = l + static_cast<float>(side), b = t + static_cast<float>(side);
    const float corners[4][2] = {{l, b}, {l, t}, {r, b}, {r, t}};
    std::vector<uint8_t> bytes;
    for (const auto& corner : corners) {
        const float position[3] = {corner[0], corner[1], 0.0f};
        const float uv[4] = {0, 0, 0, 0};
        const size_t at = bytes.size();
        // Each vertex has 12 bytes of position, 4 of colour and 8 per texture-coordinate pair, so
        // 24 or 32 bytes; with pairs = 2 the strip is 128 bytes.
        bytes.resize(at + 16 + 8 * static_cast<size_t>(pairs));
        std::memcpy(&bytes[at], position, 12);
        std::memcpy(&bytes[at + 12], &color, 4);
        std::memcpy(&bytes[at + 16], uv, 8 * static_cast<size_t>(pairs));
    }
    return bytes;
}

HRESULT Write(IDirect3DVertexBuffer9* buffer, UINT offset, const std::vector<uint8_t>& bytes, DWORD flags) {
    void* data = nullptr;
    // Locks exactly the bytes to write at `offset`. A failed lock returns its code and writes
    // nothing.
    const HRESULT hr = buffer->Lock(offset, static_cast<UINT>(bytes.size()), &data, flags);
    if (FAILED(hr)) return hr;
    std::memcpy(data, bytes.data(), bytes.size());
    return buffer->Unlock();
}

TEST_F(Raster, DataWrittenAfterADiscardNeverReachesDrawsIssuedBefore) {
    // More draws than the buffer's storage holds between two orphanings, the stride changing
    // now and then; each draw lights its own pixel in its own colour.
    constexpr int kDraws = 3000;
    // A unique colour per index: the low byte of i in red, the high bits in green, blue fixed at
    // 0x80. Example: i = 300 gives 0xFF2C0180.
    auto colorOf = [](int i) { return 0xFF000080u | (uint32_t(i & 0xFF) << 16) | (uint32_t(i >> 8) << 8); };
    for (int i = 0; i < kDraws; ++i) {
        // Seven draws with one pair, seven with two, and so on, so the stride keeps switching
        // between 24 and 32 bytes.
        const int pairs = (i / 7) % 2 == 0 ? 1 : 2;
        const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | (pairs == 1 ? D3DFVF_TEX1 : D3DFVF_TEX2);
        // Draw i lights pixel (i % 128, i / 128). 3000 draws fill rows 0..22 and the first 56
        // pixels of row 23.
        const std::vector<uint8_t> strip = SquareStrip(i % kWidth, i / kWidth, 1, colorOf(i), pairs);
        // Every write discards at offset 0, so each draw's vertices replace those of the draw
        // before it in the same buffer.
        ASSERT_EQ(Write(drawer->buffer, 0, strip, D3DLOCK_DISCARD), D3D_OK);
        device->SetFVF(fvf);
        // The stride is the strip size over its four vertices, matching the FVF chosen above.
        device->SetStreamSource(0, drawer->buffer, 0, static_cast<UINT>(strip.size() / 4));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }
    std::vector<uint32_t> pixels;
    const RECT all = {0, 0, kWidth, kHeight};
    // One read of the whole target, row-major, so index i is pixel (i % 128, i / 128).
    ASSERT_EQ(device->ReadBackBuffer(&all, &pixels), D3D_OK);
    // Every pixel past the last draw must keep the clear colour.
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(pixels[i], i < kDraws ? colorOf(i) : 0xFF000000u) << "pixel " << i;
}

TEST_F(Raster, NoOverwriteLocksKeepEarlierContentsAndPlainLocksLeaveIssuedDrawsAlone) {
    IDirect3DVertexBuffer9* buffer = drawer->buffer;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // A stride of 24 bytes means each 96-byte square is four vertices, so the square written at
    // offset 96 starts at vertex 4.
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    // A four-pixel square on rows 0..3 starting at column x.
    auto square = [](int x, uint32_t color) { return SquareStrip(x, 0, 4, color, 1); };
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu,
                   yellow = 0xFFFFFF00u;
    // A discard writes the first square, a no-overwrite lock a second one after it.
    ASSERT_EQ(Write(buffer, 0, square(0, red), D3DLOCK_DISCARD), D3D_OK);
    ASSERT_EQ(Write(buffer, 96, square(10, green), D3DLOCK_NOOVERWRITE), D3D_OK);
    // Draws the square at vertex 0, the red one written by the discard.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // A plain lock over the first: the draw issued keeps the old square, the next sees the new.
    ASSERT_EQ(Write(buffer, 0, square(20, blue), 0), D3D_OK);
    // The blue square that replaced the red one at vertex 0 draws at x 20.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The second square, drawn only now, is still there.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    // A discard, then a no-overwrite lock after it.
    ASSERT_EQ(Write(buffer, 0, square(30, white), D3DLOCK_DISCARD), D3D_OK);
    // The discard left the white square at vertex 0, and it draws at x 30.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ASSERT_EQ(Write(buffer, 96, square(40, yellow), D3DLOCK_NOOVERWRITE), D3D_OK);
    // The yellow square written at vertex 4 after the discard draws at x 40.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);

    const struct {
        int x;
        uint32_t color;
    } expected[] = {{1, red}, {11, green}, {21, blue}, {31, white}, {41, yellow}, {51, 0xFF000000u}};
    // Pixel (x, 1) lies inside the square that starts at x - 1. Nothing was drawn at 51, so it
    // stays black.
    for (const auto& e : expected)
        EXPECT_EQ(Pixel(device, e.x, 1), e.color) << e.x << ": " << Hex(Pixel(device, e.x, 1));
}

} // namespace
} // namespace gfxtest
