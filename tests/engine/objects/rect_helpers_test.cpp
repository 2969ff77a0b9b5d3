// The framed objects' rectangle and quad helpers, and the one nesting bound of object records.
#include "engine/core/vertex_ct1.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/rect_helpers.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace objects_test;

namespace {

TEST(RectHelpers, SetAroundPoint) {
    CGRect rc;
    SetAroundPoint(rc, CGVec2{10, 20}, 5, 3);
    EXPECT_EQ(rc.left, 5.0f);
    EXPECT_EQ(rc.top, 15.0f);
    EXPECT_EQ(rc.right, 15.0f);
    EXPECT_EQ(rc.bottom, 25.0f);
    EXPECT_EQ(rc.z, 3.0f);
}

TEST(RectHelpers, BuildQuadTriangles) {
    CVertexCT1 first[3], second[3];
    const CGRect rc{10, 20, 30, 60, 7};
    EXPECT_FALSE(BuildQuadTriangles(nullptr, second, &rc, 0, 0, 0, 1, 1));
    EXPECT_FALSE(BuildQuadTriangles(first, nullptr, &rc, 0, 0, 0, 1, 1));
    EXPECT_FALSE(BuildQuadTriangles(first, second, nullptr, 0, 0, 0, 1, 1));
    ASSERT_TRUE(BuildQuadTriangles(first, second, &rc, 0x80FF0000u, 0.25f, 0.5f, 0.75f, 1.0f));
    struct Want {
        float x, y, u, v;
    };
    const Want want[6] = {{9.5f, 59.5f, 0.25f, 1.0f},  {9.5f, 19.5f, 0.25f, 0.5f},
                          {29.5f, 59.5f, 0.75f, 1.0f}, {9.5f, 19.5f, 0.25f, 0.5f},
                          {29.5f, 19.5f, 0.75f, 0.5f}, {29.5f, 59.5f, 0.75f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        const CVertexCT1& v = i < 3 ? first[i] : second[i - 3];
        EXPECT_EQ(v.x, want[i].x) << i;
        EXPECT_EQ(v.y, want[i].y) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.dwColor, 0x80FF0000u) << i;
        EXPECT_EQ(v.u, want[i].u) << i;
        EXPECT_EQ(v.v, want[i].v) << i;
    }
}

class NestingBound : public CObjectsTest {};

// Containers and counters holding each other count against one bound: 17 of each (34 records)
// are too deep although neither kind alone passes 32.
TEST_F(NestingBound, ContainersAndCountersShareOneBound) {
    for (int32_t pairs : {15, 17}) {
        CGLevelObject* top = nullptr;
        CGLevelObject* inner = nullptr;
        for (int32_t i = 0; i < pairs; ++i) {
            auto* counter = new CGCounterLevelObject;
            auto* box = new CGContainerLevelObject;
            if (inner) {
                counter->AddChild(inner);
                inner->Release();
            }
            box->AddChild(counter);
            counter->Release();
            inner = box;
        }
        top = inner;
        const std::vector<uint8_t> bytes = SaveBytes(top);
        CLogCapture log;
        CGLevelObject* copy = ReadBytes(bytes);
        EXPECT_EQ(copy != nullptr, pairs * 2 <= kMaxContainerDepth) << pairs;
        Destroy(copy);
        Destroy(top);
    }
}

} // namespace
