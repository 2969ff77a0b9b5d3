// Drawing through the renderer's world matrix: the container's matrix and the attached object.
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/render/renderer.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// A visible object that records the world matrix it is drawn with.
class CDrawSpy : public CGLevelObject {
public:
    CDrawSpy() { m_nFlags = EGLevObjFlags_Visible; }
    bool Render(CGERenderer* renderer) override {
        m_drawn.push_back(renderer->GetWorldMatrix());
        return true;
    }
    std::vector<CGMatrix> m_drawn;
};

void ExpectMatrixNear(const CGMatrix& a, const CGMatrix& b) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << i;
}

} // namespace

TEST(Drawing, ContainerMultipliesItsRowVectorMatrix) {
    CGERenderer* renderer = new CGERenderer;
    CGMatrix start;
    start.SetTranslation(5, 6, 7);
    renderer->SetWorldMatrix(start);
    const int32_t depth = renderer->GetWorldStack().GetDepth();

    CGContainerLevelObject* box = new CGContainerLevelObject;
    box->SetPos(10, 20, 30);
    box->SetScale(2, 3, 4);
    box->SetAngleZ(0.5f);
    box->SetPulseScale(1.1f);
    CDrawSpy* shown = new CDrawSpy;
    CDrawSpy* hidden = new CDrawSpy;
    hidden->m_nFlags = 0;
    box->AddChild(shown);
    box->AddChild(hidden);

    EXPECT_FALSE(box->Render(nullptr));
    EXPECT_TRUE(box->Render(renderer));
    ASSERT_EQ(shown->m_drawn.size(), 1u);
    EXPECT_TRUE(hidden->m_drawn.empty());

    // Rows (sx p c, sx p s), (-sy p s, sy p c), (0, 0, sz), (pos, 1); the own matrix first.
    const float c = std::cos(0.5f), s = std::sin(0.5f), p = 1.1f;
    CGMatrix own = kIdentityMatrix;
    own.At(0, 0) = 2 * p * c;
    own.At(0, 1) = 2 * p * s;
    own.At(1, 0) = -3 * p * s;
    own.At(1, 1) = 3 * p * c;
    own.At(2, 2) = 4;
    own.At(3, 0) = 10;
    own.At(3, 1) = 20;
    own.At(3, 2) = 30;
    CGMatrix want;
    own.MultiplyTo(want, start);
    ExpectMatrixNear(shown->m_drawn[0], want);
    ExpectMatrixNear(renderer->GetWorldMatrix(), start);
    EXPECT_EQ(renderer->GetWorldStack().GetDepth(), depth);

    // The world transform leaves the pulse out.
    CGMatrix world;
    box->GetWorldTransform(world);
    EXPECT_NEAR(world.At(0, 0), 2 * c, 1e-5f);

    // An attached object is drawn at the owner's world position.
    CDrawSpy* attached = new CDrawSpy;
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetPos(3, 4, 0);
    rect->AttachObject(attached);
    EXPECT_EQ(attached->PeekParent(), rect);
    renderer->SetWorldMatrix(kIdentityMatrix);
    rect->RenderAttached(renderer);
    ASSERT_EQ(attached->m_drawn.size(), 1u);
    EXPECT_FLOAT_EQ(attached->m_drawn[0].At(3, 0), 3.0f);
    EXPECT_FLOAT_EQ(attached->m_drawn[0].At(3, 1), 4.0f);
    attached->Release();
    Destroy(rect);

    shown->Release();
    hidden->Release();
    Destroy(box);
    renderer->Release();
}
