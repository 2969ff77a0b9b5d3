// The 2D vector helpers the moving-part puzzles share: projections, rejections, angles, cross and
// dot products and rotation, all in single precision.
#include "engine/core/cg_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DI20;

namespace {

constexpr float kPi = 3.14159265358979323846f;

struct SVecCase {
    const char* name;
    CGVec2 got;
    CGVec2 want;
};

} // namespace

TEST(Vec2Helpers, VectorResultsMatchTheTable) {
    const CGVec2 q{3, 4};
    const SVecCase cases[] = {
        {"project onto (2, 0)", CGVec2::Project(q, {2, 0}), {3, 0}},
        {"project onto zero", CGVec2::Project(q, {0, 0}), {0, 0}},
        {"project onto (-5, 0)", CGVec2::Project(q, {-5, 0}), {3, 0}},
        {"reject from x axis", CGVec2::Reject({0, 0}, {10, 0}, q), {0, 4}},
        {"reject from a point line", CGVec2::Reject({1, 1}, {1, 1}, q), {2, 3}},
        {"perp from to", CGVec2::PerpFromTo({0, 0}, {1, 0}), {0, 1}},
        {"from to", CGVec2::FromTo({0, 0}, {1, 0}), {1, 0}},
        {"from to offset", CGVec2::FromTo({1, 2}, {4, 6}), {3, 4}},
        {"rotate quarter", CGVec2::Rotate({1, 0}, kPi / 2), {-4.371139e-8f, 1}},
    };
    for (const SVecCase& c : cases) {
        // Exact equality: the tiny x of the quarter turn is kept, not snapped to zero.
        EXPECT_EQ(c.got.x, c.want.x) << c.name;
        EXPECT_EQ(c.got.y, c.want.y) << c.name;
    }
}

TEST(Vec2Helpers, ScalarResultsMatchTheTable) {
    struct SCase {
        const char* name;
        float got;
        float want;
    } const cases[] = {
        {"cos with a zero vector", CGVec2::CosAngle({1, 0}, {0, 0}), 0.0f},
        {"angle with a zero vector", CGVec2::Angle({1, 0}, {0, 0}), 1.5707964f},
        {"angle quarter", CGVec2::Angle({1, 0}, {0, 2}), 1.5707964f},
        {"angle half", CGVec2::Angle({1, 0}, {-3, 0}), kPi},
        {"angle nearly opposite", CGVec2::Angle({1, 0}, {-1, 1e-8f}), kPi},
        {"cross +1", CGVec2::Cross({1, 0}, {0, 1}), 1.0f},
        {"cross -1", CGVec2::Cross({0, 1}, {1, 0}), -1.0f},
        {"dot 11", CGVec2::Dot({1, 2}, {3, 4}), 11.0f},
        {"dot 0", CGVec2::Dot({1, 0}, {0, 1}), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Vec2Helpers, CosineRoundedPastMinusOneStillAnswersPi) {
    const CGVec2 a{0.370000005f, 0.439999998f}, b{-0.555000007f, -0.659999967f};
    // Rounding carries the unclamped cosine just beyond -1 for these two opposite directions.
    EXPECT_LT(CGVec2::CosAngle(a, b), -1.0f);
    EXPECT_EQ(CGVec2::Angle(a, b), kPi);
}
