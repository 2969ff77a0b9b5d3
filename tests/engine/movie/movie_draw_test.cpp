// Drawing: the camera set up around the chunk's draw into a target rectangle, the full-screen
// flag, targets that cannot be drawn into, and the editing view's outlines.
#include "tests/engine/movie/movie_fixture.h"

#include <cmath>
#include <limits>

using namespace DI20;
using namespace movietest;

namespace {

class CMovieDrawTest : public CMovieTest {
protected:
    // The movie used is a saved-and-loaded copy with the renderer. The 0.3 Z angle keeps the
    // camera matrix from being a plain translation.
    void SetUp() override {
        CMovieTest::SetUp();
        auto built = BuildMovie();
        m_movie = Load(SaveBytes(*built));
        Dispose(built);
        ASSERT_TRUE(m_movie);
        m_chunk = m_movie->PeekChunk(0);
        m_layer = TestLayer(m_chunk, 0);
        m_chunk->PeekViewport()->m_fAngleZ = 0.3f;
    }
    void TearDown() override {
        Dispose(m_movie);
        CMovieTest::TearDown();
    }

    // Per-element tolerance of 1e-4.
    static void ExpectNear(const CGMatrix& a, const CGMatrix& b, const char* what) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << what << " " << i;
    }
    // Only position and size; MinZ and MaxZ are checked separately.
    static void ExpectSame(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
        EXPECT_EQ(a.X, b.X);
        EXPECT_EQ(a.Y, b.Y);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
    }
    // The device viewport the rectangle maps to.
    D3DVIEWPORT9 Mapped(const CGRect& r) const {
        CGVec2 a;
        CGVec2 b;
        m_renderer->MapToDevice(a, CGVec2{r.left, r.top});
        m_renderer->MapToDevice(b, CGVec2{r.right, r.bottom});
        D3DVIEWPORT9 v = {};
        v.X = static_cast<DWORD>(TruncToInt32(a.x));
        v.Y = static_cast<DWORD>(TruncToInt32(a.y));
        // The size is truncated from the difference computed in double, not from truncated
        // corners. Corners 100.6 and 500.4 give 399, where truncating each would give 400.
        v.Width = static_cast<DWORD>(TruncToInt32(static_cast<double>(b.x) - a.x));
        v.Height = static_cast<DWORD>(TruncToInt32(static_cast<double>(b.y) - a.y));
        return v;
    }

    TRefPtr<CGMovie> m_movie;
    CGMovieChunk* m_chunk = nullptr;
    CTestLayer* m_layer = nullptr;
};

} // namespace

TEST_P(CMovieDrawTest, TheCameraFillsTheTarget) {
    // The renderer state is captured before drawing so the test can prove it is restored
    // afterwards.
    const CGMatrix world = m_renderer->GetWorldMatrix();
    const CGMatrix view = m_renderer->GetViewMatrix();
    const CGMatrix projection = m_renderer->GetProjectionMatrix();
    const D3DVIEWPORT9 viewport = m_renderer->GetViewport();
    const int depths[] = {m_renderer->GetWorldStack().GetDepth(), m_renderer->GetViewStack().GetDepth(),
                          m_renderer->GetProjectionStack().GetDepth()};

    const CGRect target = {100.0f, 50.0f, 500.0f, 350.0f, 0.0f};
    ASSERT_TRUE(m_movie->RenderInRect(m_renderer, target));
    ASSERT_EQ(m_layer->rectRenders, 1);
    EXPECT_EQ(m_layer->lastTarget.right, 500.0f);

    // World: the camera's inverse first, then what was there; view identity; projection over the
    // camera's width and height (width 1000, aspect 2).
    const CGMovieViewport* camera = m_chunk->PeekViewport();
    CGMatrix cameraMatrix;
    BuildMovieViewportMatrix(cameraMatrix, camera->GetView());
    CGMatrix inverse = cameraMatrix;
    ASSERT_TRUE(inverse.Invert());
    CGMatrix expectedWorld;
    // inverse × world puts the camera's inverse first and keeps whatever world transform was
    // already there after it.
    inverse.MultiplyTo(expectedWorld, world);
    ExpectNear(m_layer->world, expectedWorld, "world");
    ExpectNear(m_layer->view, kIdentityMatrix, "view");
    CGMatrix ortho;
    // Half extents 500 and 250 come from width 1000 and height 1000 / 2; depth spans ±1000.
    ortho.SetOrthoOffCenter(-500.0f, -250.0f, 500.0f, 250.0f, -1000.0f, 1000.0f);
    ExpectNear(m_layer->projection, ortho, "projection");
    // The centre of the camera lands on the origin.
    CGVec3 centre = camera->m_vCenterPoint;
    // The camera centre (10, 20, 0) taken through the inverse lands at the origin.
    centre.TransformCoord(inverse);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);

    ExpectSame(m_layer->viewport, Mapped(target));
    EXPECT_EQ(m_layer->viewport.MinZ, 0.0f);
    EXPECT_EQ(m_layer->viewport.MaxZ, 1.0f);

    // Everything put back.
    ExpectSame(m_renderer->GetViewport(), viewport);
    ExpectNear(m_renderer->GetWorldMatrix(), world, "world after");
    ExpectNear(m_renderer->GetViewMatrix(), view, "view after");
    ExpectNear(m_renderer->GetProjectionMatrix(), projection, "projection after");
    // Equal stack depths show that every push made during the draw was popped.
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), depths[0]);
    EXPECT_EQ(m_renderer->GetViewStack().GetDepth(), depths[1]);
    EXPECT_EQ(m_renderer->GetProjectionStack().GetDepth(), depths[2]);

    // Full screen: the client area whatever the rectangle.
    m_movie->m_blFullScreen = true;
    // In full screen the rectangle is ignored and the viewport covers the client area reported by
    // the display settings.
    ASSERT_TRUE(m_movie->RenderInRect(m_renderer, target));
    CGERDisplaySettings settings;
    m_renderer->GetDisplaySettings(&settings);
    ExpectSame(m_layer->viewport, Mapped(CGRect{0, 0, static_cast<float>(settings.m_nClientWidth),
                                                static_cast<float>(settings.m_nClientHeight), 0}));
}

TEST_P(CMovieDrawTest, TargetsWithoutAreaDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero width, zero height, reversed left and right, NaN, +inf and -inf edges each refuse to
    // draw. They leave the layer untouched, the viewport as it was and the world stack empty.
    const CGRect cases[] = {
        {100, 50, 100, 350, 0}, {100, 50, 500, 50, 0},  {500, 50, 100, 350, 0},
        {nan, 50, 500, 350, 0}, {100, 50, inf, 350, 0}, {100, -inf, 500, 350, 0},
    };
    const D3DVIEWPORT9 viewport = m_renderer->GetViewport();
    for (const CGRect& r : cases) {
        EXPECT_FALSE(m_movie->RenderInRect(m_renderer, r));
        EXPECT_EQ(m_layer->rectRenders, 0);
        ExpectSame(m_renderer->GetViewport(), viewport);
        EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);
    }
}

TEST_P(CMovieDrawTest, TheEditingViewOutlinesTheCamera) {
    IDirect3DDevice9* device = m_renderer->PeekDevice();
    ASSERT_NE(device, nullptr);
    // Depth test is turned on first so the test can check the outlines restore it.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    plat::ClearGfxCalls();
    ASSERT_TRUE(m_chunk->Render(m_renderer));
    // The chunk's own draw sets the baseline count the movie's extra outline calls are measured
    // against.
    const size_t chunkOnly = plat::GetGfxCalls().size();
    plat::ClearGfxCalls();
    ASSERT_TRUE(m_movie->Render(m_renderer));
    int draws = 0;
    for (const plat::GfxCall& call : plat::GetGfxCalls())
        if (call.name.rfind("Draw", 0) == 0) ++draws;
    EXPECT_GT(plat::GetGfxCalls().size(), chunkOnly);
    // Two outlines of two frames each (DrawRectFrame2: the rectangle and one a pixel outside).
    EXPECT_GE(draws, 2);
    DWORD depthTest = 0;
    device->GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_EQ(depthTest, static_cast<DWORD>(TRUE));
    // Two renders: one from the chunk's draw, one from the movie's.
    EXPECT_EQ(m_layer->renders, 2);
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Null, CMovieDrawTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
