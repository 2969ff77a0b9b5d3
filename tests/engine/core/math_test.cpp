/*
 * Checks the engine's math helpers against hand-worked values: float-to-int truncation, vector
 * length and normalisation, matrix builders, transforms and inversion, rectangles, ARGB colour
 * packing, triangle tests, a quadratic Bézier and component-wise min and max. Matrix builders are
 * checked either element by element or against products of simpler matrices built in the test
 * itself, so each builder is tied to the same Multiply order. The tests share no state and can run
 * in any order.
 */
#include "engine/core/cg_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace DI20;

// Checks all 16 elements and reports each element whose difference exceeds the tolerance by its
// index.
void ExpectMatrixNear(const CGMatrix& a, const CGMatrix& b, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Out-of-range, infinite and NaN inputs all give INT32_MIN rather than clamping, while in-range
// values truncate toward zero. So 2147483647.9 gives INT32_MAX and -2147483648.9 gives INT32_MIN.
// 2147483648.0f is one past the range, while 2147483520.0f is a float below it that converts
// exactly.
TEST(Math, TruncToInt32BehavesLikeTheX86Conversion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {nan, INT32_MIN},
        {3e9, INT32_MIN},
        {-3e9, INT32_MIN},
        {2147483648.0f, INT32_MIN},
        {2147483520.0f, 2147483520},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {2147483647.9, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt32(c.value), c.expected) << c.value;
    EXPECT_EQ(TruncToInt32(std::numeric_limits<float>::infinity()), INT32_MIN);
}

TEST(Math, NormalizeAndLength) {
    CGVec3 v{3, 4, 0};
    EXPECT_EQ(v.Length(), 5.0f);
    // Normalize returns the length it divided by: (3,4,0) has length 5 and becomes (0.6,0.8,0).
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0.0f);
    // A vector of length 0.001 is too short to normalise: Normalize returns 0 and leaves the
    // vector unchanged.
    CGVec3 tiny{0.001f, 0, 0};
    EXPECT_EQ(tiny.Normalize(), 0.0f);
    EXPECT_EQ(tiny.x, 0.001f);
}

TEST(Math, TransformCoordDividesOnlyWhenWIsNotOne) {
    CGMatrix affine;
    // Scale by 2, then translate by (1,2,3): (1,1,1) goes to (2,2,2) and then to (3,4,5).
    affine.SetScaleRotateTranslate({2, 2, 2}, {0, 0, 0}, {1, 2, 3});
    CGVec3 p{1, 1, 1};
    p.TransformCoord(affine);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);

    CGMatrix projective = kIdentityMatrix;
    // With w = 2, every result coordinate is halved, so (4,6,8) becomes (2,3,4).
    projective.m[15] = 2.0f; // w = 2
    CGVec3 q{4, 6, 8}, out;
    q.TransformCoordTo(out, projective);
    EXPECT_FLOAT_EQ(out.x, 2.0f);
    EXPECT_FLOAT_EQ(out.z, 4.0f);

    // The 2D transform adds the translation (5,6) and ignores m[3], which would otherwise feed w.
    CGVec2 v{1, 1};
    CGMatrix t;
    t.SetTranslation(5, 6, 7);
    t.m[3] = 9.0f; // the 2D form never divides
    v.TransformCoord(t);
    EXPECT_FLOAT_EQ(v.x, 6.0f);
    EXPECT_FLOAT_EQ(v.y, 7.0f);
}

TEST(Math, InvertRefusesANearlySingularMatrix) {
    CGMatrix m;
    m.SetScaling(0.05f, 0.01f, 0.01f); // determinant 0.000005
    const CGMatrix before = m;
    // Invert refuses such a matrix: it returns false and leaves all 16 elements as they were.
    EXPECT_FALSE(m.Invert());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], before.m[i]);
}

TEST(Math, ScaleRotateTranslateIsTheProductOfItsParts) {
    const CGVec3 s{2, 3, 0.5f}, a{0.3f, -0.7f, 1.1f}, p{10, -20, 5};
    CGMatrix srt;
    srt.SetScaleRotateTranslate(s, a, p);

    // Builds a rotation about one axis by writing cos and sin into the 2x2 block of the other two
    // axes.
    auto rotation = [](int axis, float angle) {
        const float c = std::cos(angle), sn = std::sin(angle);
        CGMatrix r = kIdentityMatrix;
        const int i = (axis + 1) % 3, j = (axis + 2) % 3; // rows/columns of the turning plane
        r.At(i, i) = c;
        r.At(j, j) = c;
        r.At(i, j) = sn;
        r.At(j, i) = -sn;
        return r;
    };
    // The expected matrix is scale, then the X, Y and Z rotations, then translation, multiplied in
    // that order.
    CGMatrix expected;
    expected.SetScalingVec(s);
    expected.Multiply(rotation(0, a.x));
    expected.Multiply(rotation(1, a.y)); // [cy 0 -sy; 0 1 0; sy 0 cy]
    expected.Multiply(rotation(2, a.z));
    CGMatrix t;
    t.SetTranslationVec(p);
    expected.Multiply(t);
    ExpectMatrixNear(srt, expected, 1e-5f);

    // Inverting the built matrix and multiplying it back must give the identity.
    CGMatrix inverse = srt;
    ASSERT_TRUE(inverse.Invert());
    CGMatrix product;
    srt.MultiplyTo(product, inverse);
    ExpectMatrixNear(product, kIdentityMatrix, 1e-5f);
}

TEST(Math, OrthoMapsTheScreenToClipSpace) {
    CGMatrix m;
    // Screen corner (0,0) maps to (-1,1) and (800,600) maps to (1,-1), so screen y grows downward
    // while clip y grows upward. The centre maps to the origin.
    m.SetOrthoOffCenter(0, 0, 800, 600, 0, 1);
    const struct {
        CGVec3 in;
        float x, y;
    } cases[] = {{{0, 0, 0}, -1, 1}, {{800, 600, 0}, 1, -1}, {{400, 300, 0}, 0, 0}};
    for (const auto& c : cases) {
        CGVec3 v = c.in;
        v.TransformCoord(m);
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
    }
}

TEST(Math, BuildersAgree) {
    CGMatrix built;
    // Position (5,6,7), scale (2,3,4) and angle 0.4 about Z must equal scaling times Z rotation
    // times translation.
    BuildPosScaleAngleMatrix(built, {5, 6, 7}, {2, 3, 4}, 0.4f);
    CGMatrix expected, r, t;
    expected.SetScaling(2, 3, 4);
    r.SetRotationZ(0.4f);
    t.SetTranslation(5, 6, 7);
    expected.Multiply(r);
    expected.Multiply(t);
    ExpectMatrixNear(built, expected, 1e-6f);

    CGMatrix inv;
    // The inverse rotation times the rotation must give the identity.
    inv.SetRotationZInverse(0.4f);
    r.Multiply(inv);
    ExpectMatrixNear(r, kIdentityMatrix, 1e-6f);

    CGMatrix axes;
    axes.SetFromAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ExpectMatrixNear(axes, kIdentityMatrix, 0.0f);
    axes.SetFromAxes({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    EXPECT_EQ(axes.At(2, 0), 3.0f); // axis c, component r at 4r + c
    EXPECT_EQ(axes.At(0, 1), 4.0f);
}

TEST(Math, RectangleOperations) {
    CGRect r;
    // Centre (10,20) with half sizes 5 and 2 gives left 5, right 15, top 18 and bottom 22, and the
    // last argument becomes z.
    r.SetFromCenter({10, 20}, 5, 2, 0.5f);
    EXPECT_EQ(r.left, 5.0f);
    EXPECT_EQ(r.bottom, 22.0f);
    // All four corners and the centre count as inside, so Contains includes the edges.
    for (auto [x, y] :
         {std::pair{5.0f, 18.0f}, {15.0f, 22.0f}, {5.0f, 22.0f}, {15.0f, 18.0f}, {10.0f, 20.0f}}) {
        EXPECT_TRUE(r.Contains(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(r.Contains(15.01f, 20));
    // Adds x to both sides, y to top and bottom, and z to z.
    r.OffsetVec3({1, 1, 1});
    EXPECT_EQ(r.left, 6.0f);
    EXPECT_EQ(r.z, 1.5f);

    CGRect box{0, 0, 2, 1, 3};
    CGMatrix turn;
    turn.SetRotationZ(3.14159265f / 2); // (x, y) -> (-y, x)
    // The corners (0,0), (2,0), (0,1) and (2,1) turn into (0,0), (0,2), (-1,0) and (-1,2), whose
    // bounds are left -1, right 0, top 0 and bottom 2. z is kept.
    RectTransformBounds(box, turn);
    EXPECT_NEAR(box.left, -1.0f, 1e-6f);
    EXPECT_NEAR(box.right, 0.0f, 1e-6f);
    EXPECT_NEAR(box.top, 0.0f, 1e-6f);
    EXPECT_NEAR(box.bottom, 2.0f, 1e-6f);
    EXPECT_EQ(box.z, 3.0f);
}

TEST(Math, ColourConversionsClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        uint32_t argb;
        float factor;
        uint32_t expected;
    } alphaCases[] = {
        {0x80FF0000u, 0.5f, 0x40FF0000u}, {0xFF123456u, 0.5f, 0x7F123456u}, {0xFF123456u, 1.5f, 0xFF123456u},
        {0xFF123456u, nan, 0x00123456u},  {0xFF123456u, 0.0f, 0x00123456u}, {0xFF123456u, -2.0f, 0x00123456u},
    };
    // Alpha is scaled and truncated, so 0xFF times 0.5 gives 127.5 and then 0x7F. Factors above 1
    // clamp to 0xFF, and NaN, zero or negative factors give alpha 0. The colour bits are left
    // untouched.
    for (const auto& c : alphaCases)
        EXPECT_EQ(MultiplyColorAlpha(c.argb, c.factor), c.expected) << c.factor;
    // A factor of 1 must keep every alpha from 0 to 255 exactly.
    for (uint32_t a = 0; a < 256; ++a) {
        EXPECT_EQ(MultiplyColorAlpha((a << 24) | 0xABCDEFu, 1.0f), (a << 24) | 0xABCDEFu) << a;
    }

    // The components are r, g, b, a. r 1.5 clamps to 0xFF, g -0.5 clamps to 0, b 0.5 becomes 0x7F
    // and a 1 becomes 0xFF, packed as 0xFFFF007F.
    EXPECT_EQ(Color4fToARGB({1.5f, -0.5f, 0.5f, 1.0f}), 0xFFFF007Fu);
    EXPECT_EQ(Color4fToARGB({nan, 0, 0, 0}), 0u);
    const CGColor c = ARGBToColor4f(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_EQ(c.r, 1.0f);
    // Unpacking and packing again must give back the same ARGB word.
    EXPECT_EQ(Color4fToARGB(ARGBToColor4f(0x12345678u)), 0x12345678u);
}

TEST(Math, PointInTriangleIncludesTheEdges) {
    const CGVec2 a{0, 0}, b{4, 0}, c{0, 4};
    // Vertices count as inside, and so do points on an edge, such as (2,0) and (2,2) on the
    // slanted side.
    EXPECT_TRUE(PointInTriangle(a, a, b, c));
    EXPECT_TRUE(PointInTriangle({2, 0}, a, b, c));
    EXPECT_TRUE(PointInTriangle({2, 2}, a, b, c));
    EXPECT_TRUE(PointInTriangle({1, 1}, a, b, c));
    EXPECT_FALSE(PointInTriangle({3, 3}, a, b, c));
    EXPECT_FALSE(PointInTriangle({-0.1f, 1}, a, b, c));
    const CGVec2 p{1, 0}, q{1, 5}, r{1, 9}; // one x for all three
    EXPECT_TRUE(IsTriangleDegenerate(p, q, r));
    // A degenerate triangle contains nothing, not even a point on its own line.
    EXPECT_FALSE(PointInTriangle({1, 5}, p, q, r));
}

TEST(Math, QuadraticBezierRunsFromCToA) {
    const CGVec3 a{10, 0, 0}, b{5, 10, 0}, c{0, 0, 2};
    CGVec3 out;
    // t = 0 gives c and t = 1 gives a. At t = 0.5 each coordinate is a/4 + b/2 + c/4: x is 2.5 +
    // 2.5 + 0 = 5, y is 5 and z is 0.5.
    out.QuadraticBezier(a, b, c, 0.0f);
    EXPECT_EQ(out.z, 2.0f);
    out.QuadraticBezier(a, b, c, 1.0f);
    EXPECT_EQ(out.x, 10.0f);
    out.QuadraticBezier(a, b, c, 0.5f);
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    EXPECT_FLOAT_EQ(out.z, 0.5f);
}

TEST(Math, MinimizeAndMaximize) {
    CGVec2 lo{5, 5}, hi{5, 5};
    // lo goes (5,5) to (3,5) to (3,1), and hi goes (5,5) to (5,7) to (9,7). The Vec3 forms use
    // only x and y.
    lo.Minimize({3, 7});
    hi.Maximize({3, 7});
    lo.MinimizeByVec3({4, 1, 0});
    hi.MaximizeByVec3({9, 1, 0});
    EXPECT_EQ(lo.x, 3.0f);
    EXPECT_EQ(lo.y, 1.0f);
    EXPECT_EQ(hi.x, 9.0f);
    EXPECT_EQ(hi.y, 7.0f);
}

} // namespace
