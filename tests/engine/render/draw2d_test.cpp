// The renderer's immediate 2D drawing and the fade post effect: the vertices each operation
// writes (read back from the dynamic buffer), the pixels they cover on the GL device, the state
// sets, the user clip plane in world space for fixed-function and material draws, and the fade's
// timing.
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/render/frame_readback.h"

#include "engine/core/vertex_ct1.h"
#include "engine/render/material.h"
#include "engine/render/post_effect.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rendertest {
namespace {

using DI20::CGERenderer;
using DI20::CGRect;
using DI20::CGVec2;
using DI20::CGVec3;
using DI20::CVertexCT1;
using DI20::TRefPtr;

// Counts the DrawPrimitive calls in the platform's recorded call log; the material stamps each
// event with this count, so a test can see which draws fell between which calls.
size_t CountDraws() {
    const auto& calls = plat::GetGfxCalls();
    return static_cast<size_t>(std::count_if(
        calls.begin(), calls.end(), [](const plat::GfxCall& c) { return c.name == "DrawPrimitive"; }));
}

// A material for the tests: counts its calls (with the draws seen so far) and sets the
// fixed-function 2D states in each pass.
class CCountingMaterial : public DI20::CGERMaterial {
public:
    // nPasses is what Begin reports; 0 makes DrawRectWithMaterial fail without drawing.
    CCountingMaterial(CGERenderer* pRenderer, uint32_t nPasses) : m_nPasses(nPasses) {
        SetRenderer(pRenderer);
    }

    int32_t GetClassID() override { return 0; }
    CGERMaterial* Clone() override { return nullptr; }
    void ReleaseAll() override { SetRenderer(nullptr); }
    bool Recreate() override { return true; }
    // Logs "Begin@<draws>" and reports the pass count to the renderer.
    uint32_t Begin() override {
        m_arrEvents.push_back("Begin@" + std::to_string(CountDraws()));
        return m_nPasses;
    }
    void End() override { m_arrEvents.push_back("End@" + std::to_string(CountDraws())); }
    void BeginPass(uint32_t nPass) override {
        m_arrEvents.push_back("BeginPass" + std::to_string(nPass) + "@" + std::to_string(CountDraws()));
        // Each pass sets the 2D texture states with no texture and pushes the current matrices, so
        // the draw inside the pass goes down the fixed-function path.
        GetRenderer()->SetTextureStates2D(nullptr);
        GetRenderer()->ApplyFixedFunctionTransforms();
    }
    void EndPass() override { m_arrEvents.push_back("EndPass@" + std::to_string(CountDraws())); }
    bool Save(DI20::CGFile*) override { return false; }
    void OnCreateResources(int32_t) override {}
    void OnReleaseResources(int32_t) override {}

    // Events in call order, e.g. "BeginPass1@3": the name, then the draw count at the time of the
    // call.
    std::vector<std::string> m_arrEvents;

private:
    uint32_t m_nPasses;
};

// Fixture over both backends. SetUp insists on a 1366 x 768 client and viewport because the tests
// use fixed pixel coordinates.
class Drawing2D : public CRenderTest, protected rendertest::CClientFrame {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        // Stops here if the host's own setup failed, so Create is not called on a broken host.
        if (HasFatalFailure()) return;
        ASSERT_NE(Create(), nullptr);
        ASSERT_EQ(m_pRenderer->GetClientSize().cx, 1366);
        ASSERT_EQ(m_pRenderer->GetViewport().Width, 1366u);
        ASSERT_EQ(m_pRenderer->GetViewport().Height, 768u);
    }
    void Begin() {
        // Each test starts from a clear to black, inside a scene, with the current matrices on the
        // device.
        ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
        m_pRenderer->ApplyFixedFunctionTransforms();
    }
    // Ends the scene and reads the client area (GL only).
    void End() {
        ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
        // The Null backend has no pixels, so tests return after End when IsGl() is false.
        if (!IsGl()) return;
        const RECT all = {0, 0, 1366, 768};
        // Reads the whole client area into m_arrPixels.
        ASSERT_EQ(m_pRenderer->PeekDevice()->ReadBackBuffer(&all, &m_arrPixels), D3D_OK);
    }
    // The first n vertices of the dynamic buffer.
    std::vector<CVertexCT1> Vertices(uint32_t n) {
        std::vector<CVertexCT1> out;
        DI20::CGERDynamicVB* vb = m_pRenderer->GetDynamicVB();
        if (!vb) return out;
        if (const CVertexCT1* p = static_cast<const CVertexCT1*>(vb->LockAll())) {
            out.assign(p, p + n);
            vb->Unlock();
        }
        vb->Release();
        return out;
    }
    // The columns (at row y) and rows (at column x) of the given colour.
    std::vector<int> Columns(int y, uint32_t rgb) const {
        std::vector<int> out;
        for (int x = 0; x < 1366; ++x) {
            if (Pixel(x, y) == rgb) out.push_back(x);
        }
        return out;
    }
    std::vector<int> Rows(int x, uint32_t rgb) const {
        std::vector<int> out;
        for (int y = 0; y < 768; ++y) {
            if (Pixel(x, y) == rgb) out.push_back(y);
        }
        return out;
    }
};

TEST_P(Drawing2D, TexturedRectSnapsToPixelsAndCoversThemExactly) {
    Begin();
    // Each coordinate is floored and then moved back half a pixel: 10.7 becomes 9.5, 110.9 becomes
    // 109.5, 20.2 becomes 19.5 and 60.5 becomes 59.5.
    const CGRect rc = {10.7f, 20.2f, 110.9f, 60.5f, 0.0f};
    ASSERT_EQ(m_pRenderer->DrawTexturedRect(nullptr, rc, 0xFFFF0000u, 0, 0, 1, 1), D3D_OK);
    const std::vector<CVertexCT1> v = Vertices(4);
    ASSERT_EQ(v.size(), 4u);
    // Strip order: bottom-left, top-left, bottom-right, top-right, with v = 1 at the bottom.
    const float want[4][4] = {
        {9.5f, 59.5f, 0, 1}, {9.5f, 19.5f, 0, 0}, {109.5f, 59.5f, 1, 1}, {109.5f, 19.5f, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].u, want[i][2]) << i;
        EXPECT_EQ(v[i].v, want[i][3]) << i;
        EXPECT_EQ(v[i].dwColor, 0xFFFF0000u);
    }
    End();
    if (!IsGl()) return;
    const std::vector<int> cols = Columns(40, 0xFF0000u);
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.front(), 10);
    EXPECT_EQ(cols.back(), 109);
    // The -0.5 edges put pixel centres 10 to 109 inside the quad: 100 columns, and likewise rows
    // 20 to 59 (40 rows).
    EXPECT_EQ(cols.size(), 100u);
    const std::vector<int> rows = Rows(50, 0xFF0000u);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 20);
    EXPECT_EQ(rows.back(), 59);
    EXPECT_EQ(rows.size(), 40u);
}

TEST_P(Drawing2D, TexturedRectModulatesItsTexture) {
    // Adopt takes over the reference CreateDynamicTexture returns, so the texture is freed when
    // tex goes out of scope.
    TRefPtr<DI20::CGERTexture> tex = TRefPtr<DI20::CGERTexture>::Adopt(
        m_pRenderer->CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_NE(tex.Get(), nullptr);
    ASSERT_TRUE(m_pRenderer->FillTexture(tex.Get(), 0xFF00FFFFu));
    Begin();
    const CGRect rc = {200, 200, 240, 240, 0};
    ASSERT_EQ(m_pRenderer->DrawTexturedRect(tex.Get(), rc, 0xFFFFFF00u, 0, 0, 1, 1), D3D_OK);
    // Drawing stamps the texture with the renderer's current frame counter.
    EXPECT_EQ(tex->GetLastUse(), m_pRenderer->GetFrameCounter());
    End();
    if (IsGl()) {
        // Per channel, 00FFFF times FFFF00 gives 00FF00.
        EXPECT_EQ(Pixel(220, 220), 0x00FF00u); // cyan x yellow
    }
}

TEST_P(Drawing2D, TexturedLineIsABandAlongTheLine) {
    Begin();
    ASSERT_EQ(m_pRenderer->DrawTexturedLine(nullptr, CGVec2{0, 0}, CGVec2{100, 0}, 0xFF00FF00u, 10, 10),
              D3D_OK);
    std::vector<CVertexCT1> v = Vertices(4);
    ASSERT_EQ(v.size(), 4u);
    const float want[4][4] = {
        {-0.5f, -5.5f, 0, 1}, {-0.5f, 4.5f, 0, 0}, {99.5f, -5.5f, 10, 1}, {99.5f, 4.5f, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].u, want[i][2]) << i;
        EXPECT_EQ(v[i].v, want[i][3]) << i;
    }
    // A zero-length line still succeeds: all four vertices collapse onto the point less half a
    // pixel, (2.5, 2.5).
    ASSERT_EQ(m_pRenderer->DrawTexturedLine(nullptr, CGVec2{3, 3}, CGVec2{3, 3}, 0xFF00FF00u, 10, 10),
              D3D_OK);
    v = Vertices(4);
    for (const CVertexCT1& c : v) {
        EXPECT_EQ(c.x, 2.5f);
        EXPECT_EQ(c.y, 2.5f);
    }
    // A diagonal band on screen.
    ASSERT_EQ(m_pRenderer->DrawTexturedLine(nullptr, CGVec2{300, 300}, CGVec2{400, 400}, 0xFF00FF00u, 6, 10),
              D3D_OK);
    End();
    if (!IsGl()) return;
    // (350, 350) lies on the diagonal. (360, 340) is 20 / sqrt(2), about 14 pixels, from it,
    // outside a band 6 wide.
    EXPECT_EQ(Pixel(350, 350), 0x00FF00u);
    EXPECT_EQ(Pixel(360, 340), 0u);
}

TEST_P(Drawing2D, FramesOutlineTheirRects) {
    struct Case {
        int kind;
        uint32_t vertices;
    };
    // Each frame adds one outline of 4 lines (8 vertices), so 1, 2 and 3 frames need 8, 16 and 24
    // vertices.
    for (const Case c : {Case{1, 8}, Case{2, 16}, Case{3, 24}}) {
        // Clearing the log makes find_if find this case's draw, not an earlier one.
        plat::ClearGfxCalls();
        Begin();
        const CGRect rc = {100, 100, 200, 150, 0};
        HRESULT hr = E_FAIL;
        if (c.kind == 1) hr = m_pRenderer->DrawRectFrame(rc, 0xFFFF0000u);
        if (c.kind == 2) hr = m_pRenderer->DrawRectFrame2(rc, 0xFFFF0000u, 0xFF0000FFu);
        if (c.kind == 3) hr = m_pRenderer->DrawRectFrame3(rc, 0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu);
        ASSERT_EQ(hr, D3D_OK);
        const auto& calls = plat::GetGfxCalls();
        const auto draw = std::find_if(calls.begin(), calls.end(), [](const plat::GfxCall& call) {
            return call.name == "DrawPrimitive";
        });
        ASSERT_NE(draw, calls.end());
        EXPECT_EQ(draw->args[0], static_cast<double>(D3DPT_LINELIST));
        // args[0] is the primitive type and args[2] the primitive count: one line per two
        // vertices.
        EXPECT_EQ(draw->args[2], c.vertices / 2.0);
        const std::vector<CVertexCT1> v = Vertices(c.vertices);
        EXPECT_EQ(v[0].x, 99.5f);
        EXPECT_EQ(v[0].y, 99.5f);
        EXPECT_EQ(v[1].y, 149.5f);
        if (c.kind >= 2) {
            // The second outline starts one pixel outside the first (98.5); the third, at v[16],
            // starts one pixel inside (100.5).
            EXPECT_EQ(v[8].x, 98.5f);
        }
        if (c.kind == 3) {
            EXPECT_EQ(v[16].x, 100.5f);
        }
        End();
        if (!IsGl()) continue;
        // Each edge is lit along its middle and within one pixel of its ends.
        auto near = [&](int x, int y, uint32_t rgb) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (Pixel(x + dx, y + dy) == rgb) return true;
                }
            }
            return false;
        };
        for (const auto& p :
             {std::pair{150, 100}, {150, 149}, {100, 125}, {199, 125}, {100, 100}, {199, 149}}) {
            EXPECT_TRUE(near(p.first, p.second, 0xFF0000u)) << c.kind << " " << p.first << "," << p.second;
        }
        if (c.kind >= 2) {
            // Blue just above the top edge comes from the outer outline, and green just below it
            // (kind 3) from the inner one.
            EXPECT_TRUE(near(150, 98, 0x0000FFu)) << c.kind;
        }
        if (c.kind == 3) {
            EXPECT_TRUE(near(150, 101, 0x00FF00u));
        }
        // The centre of the rectangle stays black: frames only outline.
        EXPECT_EQ(Pixel(150, 125), 0u);
    }
}

TEST_P(Drawing2D, LineJoinsTwoPoints) {
    Begin();
    ASSERT_EQ(m_pRenderer->DrawLine(CGVec3{50.0f, 300.0f, 0}, CGVec3{150.0f, 300.0f, 0}, 0xFFFFFFFFu),
              D3D_OK);
    End();
    if (!IsGl()) return;
    EXPECT_EQ(Pixel(100, 300), 0xFFFFFFu);
    // Two rows below the line stay black, so the line is thin.
    EXPECT_EQ(Pixel(100, 302), 0u);
}

// The colour lies over everything drawn before it (a green picture nearer than it, drawn with the
// depth test on as the device's defaults have it) and the depth test is given back as it was found,
// on or off: what is drawn after a fade does not depend on whether a fade ran.
TEST_P(Drawing2D, FullScreenColourCoversTheViewportAndGivesTheDepthTestBack) {
    // Runs once with the depth test on and once with it off; the fill must hand back whichever it
    // found.
    for (const DWORD depthTest : {DWORD{TRUE}, DWORD{FALSE}}) {
        SCOPED_TRACE(depthTest);
        m_pRenderer->SetWorldMatrix(DI20::kIdentityMatrix);
        Begin();
        // The state is set after Begin, so this exact value is what DrawFullScreenColour must
        // restore.
        m_pRenderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, depthTest);
        ASSERT_EQ(
            m_pRenderer->DrawTexturedRect(nullptr, CGRect{600, 300, 800, 500, -5}, 0xFF00FF00u, 0, 0, 1, 1),
            D3D_OK);
        DI20::CGMatrix scale;
        scale.SetScaling(0.25f, 0.25f, 1.0f);
        m_pRenderer->SetWorldMatrix(scale);
        ASSERT_EQ(m_pRenderer->DrawFullScreenColour(0xFF0000FFu), D3D_OK);
        // 2 is neither TRUE nor FALSE, so a GetRenderState that writes nothing fails the check.
        DWORD z = 2;
        m_pRenderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &z);
        EXPECT_EQ(z, depthTest);
        EXPECT_EQ(m_pRenderer->GetWorldMatrix().m[0], 0.25f);
        End();
        if (!IsGl()) continue;
        // Every corner, the first row and column included: their pixel centres lie exactly on the
        // quad's top and left edges; and the nearer picture's middle.
        for (const auto& p : {std::pair{0, 0}, {1365, 0}, {0, 767}, {1365, 767}, {683, 384}, {700, 400}}) {
            EXPECT_EQ(Pixel(p.first, p.second), 0x0000FFu) << p.first << "," << p.second;
        }
    }
}

TEST_P(Drawing2D, WireframeStatesTintWithTheConstant) {
    Begin();
    m_pRenderer->SetWireframeStates(0xFF00FF00u);
    DWORD fill = 0;
    m_pRenderer->PeekDevice()->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_WIREFRAME));
    ASSERT_EQ(m_pRenderer->DrawLine(CGVec3{50.0f, 400.0f, 0}, CGVec3{150.0f, 400.0f, 0}, 0xFFFFFFFFu),
              D3D_OK);
    m_pRenderer->SetSolidFill();
    m_pRenderer->PeekDevice()->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_SOLID));
    End();
    if (IsGl()) {
        // The line's vertices are white, yet the pixel is green: under these states the constant
        // sets the colour.
        EXPECT_EQ(Pixel(100, 400), 0x00FF00u);
    }
}

TEST_P(Drawing2D, MaterialQuadDrawsOncePerPass) {
    Begin();
    const CGRect rc = {10.7f, 20.2f, 110.9f, 60.5f, 0.0f};
    TRefPtr<CCountingMaterial> two = TRefPtr<CCountingMaterial>::Adopt(new CCountingMaterial(m_pRenderer, 2));
    const size_t n0 = CountDraws();
    ASSERT_EQ(m_pRenderer->DrawRectWithMaterial(two.Get(), rc, 0xFFFFFFFFu, 0, 0, 1, 1), D3D_OK);
    const std::vector<CVertexCT1> v = Vertices(4);
    // Unlike DrawTexturedRect, the material path floors and then adds half a pixel: 10.7 becomes
    // 10.5, 110.9 becomes 110.5, 20.2 becomes 20.5 and 60.5 stays 60.5.
    const float want[4][2] = {{10.5f, 60.5f}, {10.5f, 20.5f}, {110.5f, 60.5f}, {110.5f, 20.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
    }
    // Builds the expected event text with the draw count taken relative to n0, the draws made
    // before this call.
    auto at = [&](const char* event, size_t n) { return std::string(event) + "@" + std::to_string(n0 + n); };
    // Begin comes before any draw, each pass wraps exactly one draw, and End follows the second
    // draw.
    const std::vector<std::string> events = {at("Begin", 0),      at("BeginPass0", 0), at("EndPass", 1),
                                             at("BeginPass1", 1), at("EndPass", 2),    at("End", 2)};
    EXPECT_EQ(two->m_arrEvents, events);

    TRefPtr<CCountingMaterial> none =
        TRefPtr<CCountingMaterial>::Adopt(new CCountingMaterial(m_pRenderer, 0));
    // With zero passes the call fails, yet Begin and End are still paired: two events, the last
    // one End.
    EXPECT_EQ(m_pRenderer->DrawRectWithMaterial(none.Get(), rc, 0xFFFFFFFFu, 0, 0, 1, 1), E_FAIL);
    EXPECT_EQ(none->m_arrEvents.size(), 2u);
    EXPECT_EQ(none->m_arrEvents.back().substr(0, 4), "End@");
    EXPECT_EQ(m_pRenderer->DrawRectWithMaterial(nullptr, rc, 0xFFFFFFFFu, 0, 0, 1, 1), E_FAIL);
    End();
}

TEST_P(Drawing2D, ClipPlaneKeepsWhatLiesAboveTheRectInWorldSpace) {
    // The quad spans world y 160 ... 240 under a world scale of 2; the rect's bottom edge is at
    // world y 200; a view translation moves everything 30 pixels down.
    DI20::CGMatrix view;
    view.SetTranslation(0.0f, 30.0f, 0.0f);
    m_pRenderer->SetViewMatrix(view);
    DI20::CGMatrix scale;
    scale.SetScaling(2.0f, 2.0f, 1.0f);
    const CGRect clip = {100, 100, 300, 200, 0};
    const CGRect quad = {60, 80, 120, 120, 0};
    for (int useMaterial = 0; useMaterial < 2; ++useMaterial) {
        // Clipped first, then unclipped. The second run therefore also checks that passing nullptr
        // removes the plane set before it.
        for (int clipped = 1; clipped >= 0; --clipped) {
            Begin();
            ASSERT_TRUE(m_pRenderer->SetClipPlaneFromRect(clipped ? &clip : nullptr));
            // Push and Pop keep the scale from piling up across iterations; the transforms are
            // reapplied so the fixed-function draw sees the scale.
            m_pRenderer->PushWorldMatrix();
            m_pRenderer->MultiplyWorldMatrix(scale);
            m_pRenderer->ApplyFixedFunctionTransforms();
            if (useMaterial) {
                TRefPtr<CCountingMaterial> mat =
                    TRefPtr<CCountingMaterial>::Adopt(new CCountingMaterial(m_pRenderer, 1));
                ASSERT_EQ(m_pRenderer->DrawRectWithMaterial(mat.Get(), quad, 0xFFFF0000u, 0, 0, 1, 1),
                          D3D_OK);
            } else {
                ASSERT_EQ(m_pRenderer->DrawTexturedRect(nullptr, quad, 0xFFFF0000u, 0, 0, 1, 1), D3D_OK);
            }
            m_pRenderer->PopWorldMatrix();
            End();
            if (!IsGl()) continue;
            const std::vector<int> rows = Rows(180, 0xFF0000u);
            ASSERT_FALSE(rows.empty()) << useMaterial << clipped;
            // The material quad sits one pixel lower and to the right (+0.5 instead of -0.5, scaled
            // by 2). World y 200 is screen row 230.
            EXPECT_LE(std::abs(rows.front() - (useMaterial ? 192 : 190)), 1) << useMaterial << clipped;
            EXPECT_LE(std::abs(rows.back() - (clipped ? 229 : (useMaterial ? 270 : 268))), 1)
                << useMaterial << clipped;
        }
    }
    // Leaves no clip plane set after the loop.
    m_pRenderer->SetClipPlaneFromRect(nullptr);
}

TEST_P(Drawing2D, FadeCoversTheFrameWithBlack) {
    TRefPtr<DI20::CGERFadePostEffect> fade =
        TRefPtr<DI20::CGERFadePostEffect>::Adopt(new DI20::CGERFadePostEffect());
    fade->SetRenderer(m_pRenderer);
    // Fading out: alpha goes up from 0, and 0.2 s of update takes it to 0.4.
    fade->StartFade(false);
    fade->Update(0.2f);
    EXPECT_FLOAT_EQ(fade->GetAlpha(), 0.4f);
    Begin();
    ASSERT_EQ(m_pRenderer->DrawFullScreenColour(0xFFFFFFFFu), D3D_OK);
    EXPECT_TRUE(fade->BeforeScene());
    EXPECT_TRUE(fade->AfterScene());
    End();
    if (IsGl()) {
        // White under black at alpha 0.4 leaves 255 * 0.6 = 153 in each channel; the check allows
        // 1 of rounding.
        EXPECT_LE(std::abs(static_cast<int>(Pixel(500, 500) & 0xFF) - 153), 1) << std::hex << Pixel(500, 500);
    }
    fade->ReleaseRenderer();
    // Without a renderer, AfterScene reports false.
    EXPECT_FALSE(fade->AfterScene());
}

TEST_P(Drawing2D, NothingIsDrawnWithoutADevice) {
    // A renderer that was never given a device: every draw returns E_FAIL and every creation gives
    // null or 0.
    TRefPtr<CGERenderer> bare = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    const CGRect rc = {0, 0, 10, 10, 0};
    EXPECT_EQ(bare->DrawTexturedRect(nullptr, rc, 0, 0, 0, 1, 1), E_FAIL);
    EXPECT_EQ(bare->DrawRectFrame(rc, 0), E_FAIL);
    EXPECT_EQ(bare->DrawFullScreenColour(0), E_FAIL);
    EXPECT_FALSE(bare->SetClipPlaneFromRect(&rc));
    EXPECT_EQ(bare->LoadTexture(D3DFMT_UNKNOWN, u"x.png", nullptr, true, 1, 1, D3DPOOL_MANAGED), nullptr);
    EXPECT_EQ(bare->CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), nullptr);
    EXPECT_EQ(bare->GetTotalTextureBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Drawing2D, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

// Runs without any renderer; only the fade's alpha and state are checked.
TEST(FadePostEffect, FadesInAndOutInSteps) {
    TRefPtr<DI20::CGERFadePostEffect> fade =
        TRefPtr<DI20::CGERFadePostEffect>::Adopt(new DI20::CGERFadePostEffect());
    // By default the fade is a fade-in at speed 1.
    EXPECT_TRUE(fade->IsFadeIn());
    EXPECT_EQ(fade->GetSpeed(), 1.0f);
    fade->StartFade(true);
    EXPECT_FLOAT_EQ(fade->GetAlpha(), 1.0f);
    fade->Update(0.5f);
    EXPECT_FLOAT_EQ(fade->GetAlpha(), 0.4f);
    // Once alpha reaches 0 the state goes from Running to Ending, then to Done on the next update,
    // and stays Done.
    EXPECT_EQ(fade->GetState(), DI20::EGPES_Running);
    fade->Update(0.5f);
    EXPECT_EQ(fade->GetAlpha(), 0.0f);
    EXPECT_EQ(fade->GetState(), DI20::EGPES_Ending);
    fade->Update(0.5f);
    EXPECT_EQ(fade->GetState(), DI20::EGPES_Done);
    fade->Update(0.5f);
    EXPECT_EQ(fade->GetState(), DI20::EGPES_Done);

    // Starting a fade-out resets the state to Running with alpha 0; one 0.5 s update takes alpha
    // all the way to 1.
    fade->StartFade(false);
    EXPECT_EQ(fade->GetState(), DI20::EGPES_Running);
    EXPECT_EQ(fade->GetAlpha(), 0.0f);
    fade->Update(0.5f);
    EXPECT_FLOAT_EQ(fade->GetAlpha(), 1.0f);
    EXPECT_FALSE(fade->AfterScene()); // no renderer
}

} // namespace
} // namespace rendertest
