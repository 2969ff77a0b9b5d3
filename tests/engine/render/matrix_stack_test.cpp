// The matrix stacks, the product kept by every matrix call, the fixed-function load and the movie
// viewport's two routines.
#include "tests/engine/render/test_render_host.h"

#include "engine/render/matrix_stack.h"
#include "engine/render/world_matrix_scope.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace rendertest {
namespace {

using DI20::CGERenderer;
using DI20::CGMatrix;

// A renderer without a device: matrices need none.
struct BareRenderer {
    // Holds the one reference that new gives and drops it with Release rather than delete;
    // operator-> lets tests call the renderer as r->.
    CGERenderer* r = new CGERenderer;
    ~BareRenderer() { r->Release(); }
    CGERenderer* operator->() const { return r; }
};

CGMatrix Scaling(float s) {
    CGMatrix m;
    m.SetScaling(s, s, s);
    return m;
}

CGMatrix Translation(float x, float y, float z) {
    CGMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// Checks all sixteen elements one by one so a failure names the element; a tolerance of 0 demands
// bit-for-bit equality, used where a matrix should come back untouched.
void ExpectMatrixNear(const CGMatrix& actual, const CGMatrix& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// (W x V) x P from the renderer's own three matrices.
CGMatrix Product(const CGERenderer& r) {
    // Recomputes the product from scratch, W times V first and then times P, so tests can hold it
    // against the copy the renderer keeps in GetWorldViewProjMatrix.
    CGMatrix wv;
    r.GetWorldMatrix().MultiplyTo(wv, r.GetViewMatrix());
    CGMatrix wvp;
    wv.MultiplyTo(wvp, r.GetProjectionMatrix());
    return wvp;
}

// With nothing pushed, each of the three pops must leave its matrix and the kept product as they
// were, and the depth stays at 0 rather than going below it.
TEST(RendererMatrices, APopOnAnEmptyStackChangesNothing) {
    BareRenderer r;
    r->SetWorldMatrix(Scaling(3.0f));
    const CGMatrix before = r->GetWorldViewProjMatrix();
    r->PopWorldMatrix();
    r->PopViewMatrix();
    r->PopProjectionMatrix();
    ExpectMatrixNear(r->GetWorldMatrix(), Scaling(3.0f), 0.0f);
    ExpectMatrixNear(r->GetWorldViewProjMatrix(), before, 0.0f);
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 0);
}

// Pushes 1 to 32 fit in the first block; push 33 needs a second, so the block count reads 1
// thirty-two times and then 2.
TEST(RendererMatrices, NodesComeFromBlocksOfThirtyTwoAndAreReused) {
    BareRenderer r;
    for (int i = 1; i <= 33; ++i) {
        ASSERT_NE(r->PushWorldMatrix(), nullptr);
        EXPECT_EQ(r->GetWorldStack().GetBlockCount(), i <= 32 ? 1 : 2) << "push " << i;
    }
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 33);
    for (int i = 0; i < 33; ++i)
        r->PopWorldMatrix();
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 0);
    // Two blocks of 32 make 64 free nodes: the 33 popped ones plus the 31 of the second block that
    // were never used.
    EXPECT_EQ(r->GetWorldStack().GetFreeNodeCount(), 64);
    // Popped nodes are used again before anything new is allocated.
    for (int i = 0; i < 64; ++i)
        r->PushWorldMatrix();
    EXPECT_EQ(r->GetWorldStack().GetBlockCount(), 2);
}

// A block allocator that always returns null, so every attempt to allocate a block fails.
void* FailingAlloc(size_t) {
    return nullptr;
}

TEST(RendererMatrices, APushWithoutMemoryReturnsNullAndChangesNothing) {
    BareRenderer r;
    r->SetWorldMatrix(Translation(1, 2, 3));
    // SetMatrixBlockAllocator hands back the allocator it replaces, which is put back further down
    // so later pushes can allocate again.
    const DI20::GERMatrixBlockAlloc previous = DI20::SetMatrixBlockAllocator(FailingAlloc);
    EXPECT_EQ(r->PushWorldMatrix(), nullptr);
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 0);
    EXPECT_EQ(r->GetWorldStack().GetBlockCount(), 0);
    r->SetWorldMatrix(Scaling(2.0f));
    r->PopWorldMatrix(); // the matching pop finds nothing to restore
    ExpectMatrixNear(r->GetWorldMatrix(), Scaling(2.0f), 0.0f);
    DI20::SetMatrixBlockAllocator(previous);

    // With free nodes left, a push needs no allocation.
    r->PushWorldMatrix();
    r->PopWorldMatrix();
    DI20::SetMatrixBlockAllocator(FailingAlloc);
    EXPECT_NE(r->PushWorldMatrix(), nullptr);
    DI20::SetMatrixBlockAllocator(nullptr);
}

TEST(RendererMatrices, AWorldMatrixScopePopsOnlyWhatItPushed) {
    BareRenderer r;
    r->SetWorldMatrix(Scaling(2.0f));
    CGMatrix inside;
    Translation(10, 0, 0).MultiplyTo(inside, Scaling(2.0f));
    {
        // The scope multiplies its matrix in with the object transform first: inside is
        // Translation(10, 0, 0) times Scaling(2), and leaving the scope pops back to Scaling(2).
        const DI20::CGWorldMatrixScope scope(r.r, Translation(10, 0, 0));
        ExpectMatrixNear(r->GetWorldMatrix(), inside, 0.0f);
        EXPECT_EQ(r->GetWorldStack().GetDepth(), 1);
    }
    ExpectMatrixNear(r->GetWorldMatrix(), Scaling(2.0f), 0.0f);
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 0);

    // Every node in use and no memory for more: the scope's push fails; the matrix stays as it was,
    // and leaving the scope must not pop the node a caller pushed below it.
    for (int i = 0; i < DI20::CGERMatrixStack::kNodesPerBlock; ++i)
        ASSERT_NE(r->PushWorldMatrix(), nullptr);
    const DI20::GERMatrixBlockAlloc previous = DI20::SetMatrixBlockAllocator(FailingAlloc);
    {
        const DI20::CGWorldMatrixScope scope(r.r, Translation(1, 0, 0));
        ExpectMatrixNear(r->GetWorldMatrix(), Scaling(2.0f), 0.0f);
    }
    DI20::SetMatrixBlockAllocator(previous);
    // A depth still at 32 shows the scope's destructor popped nothing of the caller's.
    EXPECT_EQ(r->GetWorldStack().GetDepth(), DI20::CGERMatrixStack::kNodesPerBlock);

    // Without a renderer there is nothing to do.
    { const DI20::CGWorldMatrixScope scope(nullptr, Translation(1, 0, 0)); }
}

TEST(RendererMatrices, TheObjectTransformActsBeforeTheParents) {
    BareRenderer r;
    r->SetWorldMatrix(Scaling(2.0f));
    r->MultiplyWorldMatrix(Translation(10, 0, 0));
    DI20::CGVec3 point{1, 0, 0};
    // Point (1, 0, 0): the translation acts first, giving 11, then the parents' scaling doubles it
    // to 22; the other order would give 2 + 10 = 12.
    point.TransformCoord(r->GetWorldMatrix());
    EXPECT_FLOAT_EQ(point.x, 22.0f);
    EXPECT_FLOAT_EQ(point.y, 0.0f);
}

TEST(RendererMatrices, TheProductIsKeptByEveryChange) {
    BareRenderer r;
    CGMatrix rotation;
    rotation.SetRotationZ(0.3f);
    CGMatrix ortho;
    ortho.SetOrthoOffCenter(0, 0, 1365, 768, -1000, 1000);
    const struct Step {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"set view", [&] { r->SetViewMatrix(Translation(-0.5f, 0, 0)); }},
        {"set projection", [&] { r->SetProjectionMatrix(ortho); }},
        {"set world", [&] { r->SetWorldMatrix(rotation); }},
        {"push world", [&] { r->PushWorldMatrix(); }},
        {"multiply", [&] { r->MultiplyWorldMatrix(Translation(5, 6, 7)); }},
        {"multiply again", [&] { r->MultiplyWorldMatrix(Scaling(0.5f)); }},
        {"pop world", [&] { r->PopWorldMatrix(); }},
        {"push view", [&] { r->PushViewMatrix(); }},
        {"set view", [&] { r->SetViewMatrix(rotation); }},
        {"pop view", [&] { r->PopViewMatrix(); }},
        {"push projection", [&] { r->PushProjectionMatrix(); }},
        {"set projection", [&] { r->SetProjectionMatrix(Scaling(4.0f)); }},
        {"pop projection", [&] { r->PopProjectionMatrix(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // After every step the kept product must match a fresh (W x V) x P within 1e-5;
        // SCOPED_TRACE names the step that broke it.
        ExpectMatrixNear(r->GetWorldViewProjMatrix(), Product(*r.r));
    }
    // The pops undo what was done after their pushes: world is the rotation again and projection
    // the ortho matrix.
    ExpectMatrixNear(r->GetWorldMatrix(), rotation, 0.0f);
    ExpectMatrixNear(r->GetProjectionMatrix(), ortho, 0.0f);
}

TEST(RendererMatrices, MovieViewportRoutines) {
    DI20::CGMovieViewportView view;
    view.m_vCenterPoint = DI20::CGVec3{5, 6, 7};
    view.m_fAngleZ = static_cast<float>(std::numbers::pi / 2.0);
    view.m_fWidth = 1366.0f;
    view.m_fAspectRatio = 16.0f / 9.0f;
    CGMatrix m;
    DI20::BuildMovieViewportMatrix(m, view);
    // An angle of pi/2 turns the x axis into y; cos is only near zero, hence the 1e-6 tolerance,
    // and elements 12 to 14 carry the centre point.
    const CGMatrix expected = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    ExpectMatrixNear(m, expected, 1e-6f);

    DI20::CGRect rect;
    DI20::GetMovieViewportRect(rect, view);
    // Width 1366 gives half-width 683; height 1366 / (16 / 9) = 768.375 gives half-height
    // 384.1875, centred on zero.
    EXPECT_FLOAT_EQ(rect.left, -683.0f);
    EXPECT_FLOAT_EQ(rect.top, -384.1875f);
    EXPECT_FLOAT_EQ(rect.right, 683.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 384.1875f);
    EXPECT_EQ(rect.z, 0.0f);
}

using RendererTransforms = CRenderTest;

TEST_P(RendererTransforms, TheFixedFunctionPathGetsTheWholeTransformAsItsProjection) {
    BareRenderer bare;
    bare->ApplyFixedFunctionTransforms(); // no device: nothing
    EXPECT_TRUE(plat::GetGfxCalls().empty());

    ASSERT_NE(Create(), nullptr);
    m_pRenderer->SetWorldMatrix(Translation(3, 4, 0));
    // Cleared after Create so only the calls of this one apply are counted.
    plat::ClearGfxCalls();
    m_pRenderer->ApplyFixedFunctionTransforms();
    const std::vector<plat::GfxCall>& calls = plat::GetGfxCalls();
    // World and view go to the device as identity and projection carries the whole W x V x P, so
    // the device does no multiplying of its own; each call is the transform kind and then 16
    // elements.
    ASSERT_EQ(calls.size(), 3u);
    const double transforms[3] = {256, 2, 3}; // WORLD, VIEW, PROJECTION
    const CGMatrix matrices[3] = {DI20::kIdentityMatrix, DI20::kIdentityMatrix,
                                  m_pRenderer->GetWorldViewProjMatrix()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].name, "SetTransform");
        ASSERT_EQ(calls[i].args.size(), 17u);
        EXPECT_EQ(calls[i].args[0], transforms[i]);
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(calls[i].args[1 + e], matrices[i].m[e])
                << "transform " << transforms[i] << " element " << e;
    }
}

// Runs every test of the suite once with the Null backend and once with GL, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, RendererTransforms,
                         testing::Values(GfxBackendKind::Null, GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
