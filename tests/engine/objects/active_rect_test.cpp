// The active rectangle: hit test, depth, placement and records.
#include "engine/objects/active_rect_level_object.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DI20;
using namespace objects_test;

// A fresh rectangle starts with exactly 0xC6 in both its flags and its available flags.
TEST(ActiveRect, HitTestAndDepth) {
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    EXPECT_EQ(rect->m_nFlags, 0xC6u);
    EXPECT_EQ(rect->m_nAvailableFlags, 0xC6u);
    // Position z 3 plus the active rectangle's z 2 gives the depth of 5 that every hit reports.
    rect->SetPos(100, 100, 3);
    rect->m_rcActiveRect.z = 2;
    struct SCase {
        float x, y;
        bool hit;
    };
    // The rectangle spans 16 units on each side of its position: 84 and 116 hit inclusively, while
    // 83.9 and 116.1 fall just outside.
    const SCase cases[] = {{84, 84, true}, {116, 116, true}, {83.9f, 100, false}, {100, 116.1f, false}};
    // Scale and angle change nothing.
    for (int pass = 0; pass < 2; ++pass) {
        for (const SCase& c : cases) {
            float depth = -1;
            EXPECT_EQ(rect->HitTest(c.x, c.y, &depth), c.hit) << c.x << " " << c.y;
            // Depth is written only on a hit; a miss leaves the -1 it started with.
            EXPECT_FLOAT_EQ(depth, c.hit ? 5.0f : -1.0f);
        }
        // The second pass runs after scale 3 and a 1-radian turn and expects the same results, so
        // the hit area ignores scale and angle.
        rect->SetScale(3, 3, 3);
        rect->SetAngleZ(1.0f);
    }
    EXPECT_FLOAT_EQ(rect->GetRealZ(), 5.0f);
    // Drawing off draws nothing, yet still hits.
    rect->m_blEnableDrawing = false;
    // With drawing off, Render answers false even with a null renderer, so it never reaches the
    // renderer.
    EXPECT_FALSE(rect->Render(nullptr));
    EXPECT_TRUE(rect->HitTest(100, 100, nullptr));

    CGRect rc;
    EXPECT_TRUE(rect->GetBoundingRect(&rc, false));
    EXPECT_FLOAT_EQ(rc.left, 84.0f);
    EXPECT_FLOAT_EQ(rc.z, 5.0f);
    // A null output rectangle is answered with false.
    EXPECT_FALSE(rect->GetBoundingRect(nullptr, true));

    // The clone copies the disabled drawing and the position.
    CGActiveRectLevelObject* clone = rect->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"rc__clone");
    EXPECT_FALSE(clone->m_blEnableDrawing);
    EXPECT_FLOAT_EQ(clone->m_vPos.x, 100.0f);
    Destroy(clone);

    // CleanUp returns the object to its defaults: position 0, rectangle depth 0 and right edge 16.
    rect->CleanUp();
    EXPECT_FLOAT_EQ(rect->m_vPos.x, 0.0f);
    EXPECT_FLOAT_EQ(rect->m_rcActiveRect.z, 0.0f);
    EXPECT_FLOAT_EQ(rect->m_rcActiveRect.right, 16.0f);
    rect->Release();
}

TEST(ActiveRect, DrawsInsideItsTranslation) {
    CNullRendererHost host;
    CGERenderer* renderer = host.Get();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->PeekDevice(), nullptr);
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetPos(100, 50, 0);
    // Fade alpha 0.5 is what halves the alpha bytes checked below.
    rect->SetFadeAlpha(0.5f);
    // With identity matrices, the projection sent to the device carries only the rectangle's
    // translation.
    renderer->SetWorldMatrix(kIdentityMatrix);
    renderer->SetViewMatrix(kIdentityMatrix);
    renderer->SetProjectionMatrix(kIdentityMatrix);
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    EXPECT_TRUE(rect->Render(renderer));
    // The combined transform goes to the fixed-function projection: the rectangle's translation.
    bool sawProjection = false;
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        // A SetTransform record is the state followed by 16 matrix values, so arguments 13 and 14
        // are the matrix's row-3 x and y: the translation (100, 50).
        if (call.name != "SetTransform" || call.args.size() != 17 ||
            call.args[0] != static_cast<double>(D3DTS_PROJECTION))
            continue;
        sawProjection = true;
        EXPECT_DOUBLE_EQ(call.args[13], 100.0);
        EXPECT_DOUBLE_EQ(call.args[14], 50.0);
    }
    EXPECT_TRUE(sawProjection);
    // One line list of 8 lines: the rectangle in black, then a pixel outside it in white, both with
    // their alpha byte scaled by the object's alpha (the parent's too).
    int32_t draws = 0;
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        if (call.name != "DrawPrimitive") continue;
        ++draws;
        ASSERT_EQ(call.args.size(), 3u);
        // The arguments are primitive type, start vertex and count: 8 lines, so 16 vertices.
        EXPECT_EQ(call.args[0], static_cast<double>(D3DPT_LINELIST));
        EXPECT_EQ(call.args[2], 8.0);
    }
    EXPECT_EQ(draws, 1);
    CGERDynamicVB* vb = renderer->GetDynamicVB();
    ASSERT_NE(vb, nullptr);
    void* data = nullptr;
    // Reads back the 16 vertices: 8 for the black outline, then 8 for the white one.
    ASSERT_EQ(vb->m_pD3DVB->Lock(0, 16 * sizeof(CVertexCT1), &data, D3DLOCK_READONLY), D3D_OK);
    const CVertexCT1* v = static_cast<const CVertexCT1*>(data);
    const uint32_t black = MultiplyColorAlpha(0xFF000000u, 0.5f);
    const uint32_t white = MultiplyColorAlpha(0xFFFFFFFFu, 0.5f);
    float minInner = 1e9f, minOuter = 1e9f;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].dwColor, black) << i;
        EXPECT_EQ(v[8 + i].dwColor, white) << i;
        minInner = std::min(minInner, v[i].x);
        minOuter = std::min(minOuter, v[8 + i].x);
    }
    // In the object's space (the world matrix carries the position), with the renderer's pixel offset.
    EXPECT_NEAR(minInner, -16.0f, 0.5f);
    // The white outline sits exactly one unit left of the black one.
    EXPECT_FLOAT_EQ(minOuter, minInner - 1.0f);
    vb->m_pD3DVB->Unlock();
    vb->Release();
    // The world translation is back at 0 after Render, so the pushed matrix was popped.
    EXPECT_FLOAT_EQ(renderer->GetWorldMatrix().At(3, 0), 0.0f); // popped
    rect->m_blEnableDrawing = false;
    plat::ClearGfxCalls();
    // Disabled drawing issues no graphics calls at all.
    EXPECT_FALSE(rect->Render(renderer));
    EXPECT_TRUE(plat::GetGfxCalls().empty());
    Destroy(rect);
}
