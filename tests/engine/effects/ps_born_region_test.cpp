// Birth regions: area-weighted triangles, placement by position, scale and turn, properties,
// records and the wire frame.
#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/effects/ps_born_region.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

using namespace DI20;
using namespace effects_test;

namespace {

// Fixture for birth regions: it adds one helper on top of the drawn-effect base, which supplies
// m_pRenderer.
class CBornRegionTest : public CDrawnEffectTest {
protected:
    // The region's and the geometry's creation references are let go once the wrapper and
    // SetGeometry have each taken theirs, so the returned pointer owns the region and the region
    // holds the geometry; a null geometry gives a region with no triangles.
    TRefPtr<CGGeometryPSBornRegion> Region(CGExpSimpleGeometryR* geometry) {
        TRefPtr<CGGeometryPSBornRegion> region(new CGGeometryPSBornRegion);
        region->Release();
        if (geometry) {
            region->SetGeometry(geometry);
            geometry->Release();
        }
        return region;
    }
};

} // namespace

TEST_P(CBornRegionTest, PointsFollowTheAreasAndThePlacement) {
    // Areas 1 and 3: a quarter of the points in the first triangle.
    auto region = Region(
        MakeGeometry(m_pRenderer, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {10, 0, 0}, {16, 0, 0}, {10, 1, 0}}));
    // Triangle one has base 2 and height 1, so its area is 1; triangle two has base 6 and height
    // 1, so its area is 3; the total is 4.
    EXPECT_FLOAT_EQ(region->GetTotalArea(), 4.0f);
    SeedRandom(7);
    int first = 0;
    // The first triangle lies in x 0..2 and the second in x 10..16, so x < 5 picks out the first;
    // with area weighting, 1 in 4 of 10000 points is about 2500.
    for (int i = 0; i < 10000; ++i) {
        CGVec3 p;
        region->GetRandomPoint(p);
        first += p.x < 5.0f;
        // Both triangles span y 0..1, so every point must stay inside that band.
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LE(p.y, 1.0f);
    }
    EXPECT_NEAR(first, 2500, 200);

    // All areas zero: triangle 0; three draws per point.
    auto flat = Region(
        MakeGeometry(m_pRenderer, {{10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {50, 0, 0}, {50, 0, 0}, {50, 0, 0}}));
    // Every vertex sits at (10,0,0) or (50,0,0), so picking triangle 0 shows up as x = 10.
    SeedRandom(3);
    CGVec3 p;
    flat->GetRandomPoint(p);
    EXPECT_EQ(p.x, 10.0f);
    // The fourth draw of a fresh seed 3 must equal the first draw after one point, which proves a
    // point uses exactly three draws.
    SeedRandom(3);
    RandomValue();
    RandomValue();
    RandomValue();
    const int32_t next = RandomValue();
    SeedRandom(3);
    flat->GetRandomPoint(p);
    EXPECT_EQ(RandomValue(), next);

    // Turned a quarter, then scaled twice.
    testsupport::SFloatValue angle(90.0f);
    // The angle is set and read in degrees; a quarter turn about Z takes (10,0) to (0,10).
    ASSERT_TRUE(flat->SetParam(u"m_fAngleZ", angle));
    CEditParamValue read;
    ASSERT_TRUE(flat->GetParam(u"m_fAngleZ", read));
    EXPECT_NEAR(read.m_fValue, 90.0f, 1e-4f);
    flat->GetRandomPoint(p);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 10.0f, 1e-5f);
    // Placement replaces the turn with angle 0 and scales by 2, so (10,0) becomes (20,0).
    flat->SetPlacement({0, 0, 0}, {2, 2, 1}, 0.0f);
    flat->GetRandomPoint(p);
    EXPECT_EQ(p.x, 20.0f);

    // No geometry at (10, 20, 0): the region's position, and no draw.
    auto empty = Region(nullptr);
    // With no triangles the point is just the placement position, and the generator is not
    // advanced, so its next value still equals the seed's first draw.
    empty->SetPlacement({10, 20, 0}, {1, 1, 1}, 0.0f);
    SeedRandom(5);
    const int32_t firstDraw = RandomValue();
    SeedRandom(5);
    empty->GetRandomPoint(p);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 20.0f);
    EXPECT_EQ(RandomValue(), firstDraw);

    // Setting m_pGeom to null keeps the geometry; kind 1 makes no region.
    CGExpSimpleGeometryR* held = region->PeekGeometry();
    CEditParamValue none;
    none.m_nType = EPT_OBJECT;
    // An object value with no object is accepted, yet the held geometry pointer stays the same.
    EXPECT_TRUE(region->SetParam(u"m_pGeom", none));
    EXPECT_EQ(region->PeekGeometry(), held);
    EXPECT_EQ(CreatePSBornRegion(EPSR_SPLINE), nullptr);
    EXPECT_EQ(Utf8(GetPSBornRegionKindName(EPSR_SPLINE)), "Spline");

    // The wire frame draws only when asked, untextured.
    EXPECT_FALSE(region->Render(m_pRenderer));
    region->EnableDrawing(true);
    EXPECT_TRUE(region->Render(m_pRenderer));
    EXPECT_EQ(held->PeekTVFGR()->GetMaterial(), nullptr);
}

// Checks saving, reading every truncation, the unknown-kind rejection and cloning.
TEST_P(CBornRegionTest, Records) {
    // A 4 by 4 square, so the total area after reading is 16.
    auto region = Region(MakeSquare(m_pRenderer, 0, 0, 4, 0));
    region->SetPlacement({1, 2, 3}, {2, 2, 1}, 0.5f);
    region->EnableDrawing(true);
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(region->Save(file));
    const std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize(false));
    // Every strict prefix of the saved record must read as null; only the whole record reads, and
    // it saves back to the same bytes.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        events_test::CRecordBuilder b;
        b.Bytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        CGPSBornRegion* read = ReadPSBornRegion(b.File(), m_pRenderer);
        if (cut < bytes.size()) {
            EXPECT_EQ(read, nullptr) << cut;
            // Releases anything a short prefix wrongly produced, so a failing case does not leak.
            if (read) read->Release();
            continue;
        }
        ASSERT_NE(read, nullptr);
        CGMemFile again(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(read->Save(again));
        EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize(false)), bytes);
        EXPECT_FLOAT_EQ(static_cast<CGGeometryPSBornRegion*>(read)->GetTotalArea(), 16.0f);
        read->Release();
    }
    events_test::CRecordBuilder unknown;
    // A record carrying kind word 1 reads as null and logs one line.
    unknown.Int32(1).Int32(1);
    EXPECT_EQ(ReadPSBornRegion(unknown.File(), m_pRenderer), nullptr);
    EXPECT_EQ(LogContains("ReadPSBornRegion: unknown region kind 1"), 1);

    // A clone shares the geometry.
    TRefPtr<CGGeometryPSBornRegion> clone = TRefPtr<CGGeometryPSBornRegion>::Adopt(region->Clone());
    EXPECT_EQ(clone->PeekGeometry(), region->PeekGeometry());
    EXPECT_EQ(clone->GetMatrix().At(3, 0), 1.0f);
}

// Runs only on the null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, CBornRegionTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
