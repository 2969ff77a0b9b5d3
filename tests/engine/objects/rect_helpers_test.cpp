// The framed objects' rectangle and quad helpers, the balloon frame's layout, and the one nesting
// bound of object records.
#include "engine/core/vertex_ct1.h"
#include "engine/objects/balloon_frame_layout.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/rect_helpers.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cstdint>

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

// Every optional piece at once fills the layout to its bound, in drawing order; a pointer type
// outside 1-8 (as a stored file may hold) adds none.
TEST(BalloonFrameLayout, EveryPieceFitsAndStrayPointerTypesAddNone) {
    SBalloonFrameStyle style;
    style.blEnableTopCenter = style.blEnableBtmCenter = style.blEnableAddCorner = true;
    style.nAddCornerDX = 3;
    style.nAddCornerDY = 2;
    SBalloonPiece pieces[kBalloonMaxPieces];
    const CGRect frame{0, 0, 64, 32, 0};
    struct SCase {
        int32_t type;
        int32_t count;
    } cases[] = {{1, kBalloonMaxPieces},     {8, kBalloonMaxPieces},      {0, kBalloonMaxPieces - 1},
                 {9, kBalloonMaxPieces - 1}, {-1, kBalloonMaxPieces - 1}, {INT32_MIN, kBalloonMaxPieces - 1}};
    for (const SCase& c : cases) {
        style.nAppendixType = c.type;
        ASSERT_EQ(LayOutBalloonFrame(frame, style, pieces), c.count) << c.type;
        EXPECT_FALSE(pieces[0].blBorder) << c.type; // the middle, in the back colour
        EXPECT_TRUE(pieces[c.count - 1].blBorder) << c.type;
        // Last: the bottom-left corner's extra corner, moved inwards from the corner.
        EXPECT_EQ(pieces[c.count - 1].column, 3) << c.type;
        EXPECT_EQ(pieces[c.count - 1].row, 3) << c.type;
        EXPECT_EQ(pieces[c.count - 1].rect.left, pieces[c.count - 2].rect.left + 3) << c.type;
        EXPECT_EQ(pieces[c.count - 1].rect.top, pieces[c.count - 2].rect.top - 2) << c.type;
    }
    style.blEnableTopCenter = style.blEnableBtmCenter = style.blEnableAddCorner = false;
    style.nAppendixType = 0;
    EXPECT_EQ(LayOutBalloonFrame(frame, style, pieces), 9);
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
