// The colour line: key order and equality, interpolation, records.
#include "engine/core/color_line.h"
#include "record_test_util.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

namespace {

using namespace DI20;
using namespace core_test;

// kZero doubles as the colour GetValue answers wherever no key applies: no keys, too far before
// the first key, or a NaN time.
constexpr CGColor kRed = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr CGColor kBlue = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr CGColor kZero = {0.0f, 0.0f, 0.0f, 0.0f};

// The default tolerance of 0 makes each channel comparison exact.
void ExpectColor(const CGColor& got, const CGColor& expected, float tolerance = 0.0f) {
    EXPECT_NEAR(got.r, expected.r, tolerance);
    EXPECT_NEAR(got.g, expected.g, tolerance);
    EXPECT_NEAR(got.b, expected.b, tolerance);
    EXPECT_NEAR(got.a, expected.a, tolerance);
}

// Reads the key times through GetKey in index order, so the result shows the order the line keeps.
std::vector<float> Times(const CGColorLine& line) {
    std::vector<float> times;
    for (int32_t i = 0; i < line.GetKeyCount(); ++i)
        times.push_back(line.GetKey(i)->fTime);
    return times;
}

std::vector<uint8_t> Saved(const CGColorLine& line) {
    return SavedBytes([&](CGFile& f) { return line.Save(f); });
}

TEST(ColorLine, KeysAreSortedAndCloseTimesCompareEqual) {
    CGColorLine line;
    // Insert answers the index the key ends up at; 0.0 goes in front of 1.0 and so takes index 0.
    EXPECT_EQ(line.Insert({1.0f, kBlue}), 0);
    EXPECT_EQ(line.Insert({0.0f, kRed}), 0);
    // 0.5 falls between the keys at 0.0 and 1.0, at index 1.
    EXPECT_EQ(line.Insert({0.5f, kZero}), 1);
    EXPECT_EQ(Times(line), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // 0.55 compares equal to 0.5: the key present stays and its index is answered.
    EXPECT_EQ(line.Insert({0.55f, kBlue}), 1);
    EXPECT_EQ(Times(line), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    ExpectColor(line.GetKey(1)->color, kZero);
    // With three keys, index 3 and index -1 are both out of range and give nullptr.
    EXPECT_EQ(line.GetKey(3), nullptr);
    EXPECT_EQ(line.GetKey(-1), nullptr);

    // Copies take every key in order.
    const CGColorLine copy(line);
    EXPECT_EQ(Times(copy), Times(line));
    CGColorLine assigned;
    assigned.Insert({7.0f, kRed});
    assigned = line;
    EXPECT_EQ(Times(assigned), Times(line));
    const CGColorLine& same = assigned;
    // Self-assignment through a reference must keep the keys intact.
    assigned = same;
    EXPECT_EQ(Times(assigned), Times(line));
}

TEST(ColorLine, ValuesBetweenBeforeAndAfterTheKeys) {
    CGColorLine line;
    ExpectColor(line.GetValue(0.3f), kZero); // no keys
    line.Insert({0.0f, kRed});
    line.Insert({1.0f, kBlue});
    // Halfway from red (1,0,0,1) to blue (0,0,1,1) each channel is the mean: (0.5, 0, 0.5, 1).
    ExpectColor(line.GetValue(0.5f), {0.5f, 0.0f, 0.5f, 1.0f});
    ExpectColor(line.GetValue(0.0f), kRed);
    ExpectColor(line.GetValue(1.0f), kBlue);
    ExpectColor(line.GetValue(2.0f), kBlue);   // the last colour holds
    ExpectColor(line.GetValue(-0.25f), kZero); // 0.1 or more before the first key
    // A little before the first key it compares equal to it: the blend reaches slightly back.
    ExpectColor(line.GetValue(-0.05f), {1.05f, 0.0f, -0.05f, 1.0f}, 1e-6f);

    CGColorLine late;
    late.Insert({2.0f, kRed});
    late.Insert({3.0f, kBlue});
    // 1.75 and 1.5 lie 0.25 and 0.5 before the first key at 2.0, both past the 0.1 margin, so the
    // answer is zero.
    ExpectColor(late.GetValue(1.75f), kZero);
    ExpectColor(late.GetValue(1.5f), kZero);
}

TEST(ColorLine, TimesOutsideTheComparableRangeStayDefined) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    CGColorLine line;
    line.Insert({0.0f, kRed});
    line.Insert({1.0f, kBlue});
    ExpectColor(line.GetValue(kNaN), kZero);
    // At these extreme times only a defined result is required, not a particular colour.
    line.GetValue(3e38f);
    line.GetValue(-3e38f);
    // Even a NaN or a huge time is placed somewhere, with a valid index answered.
    EXPECT_GE(line.Insert({kNaN, kRed}), 0);
    EXPECT_GE(line.Insert({1e30f, kRed}), 0);
    for (float t : {kNaN, 0.5f, 1e30f, -1e30f, 5.0f})
        line.GetValue(t); // defined for every time, whatever the order became
}

TEST(ColorLine, RecordsRoundTripAndLoadAddsToTheKeysPresent) {
    CGColorLine line;
    line.Insert({0.0f, kRed});
    line.Insert({1.0f, {0.25f, 0.5f, 0.75f, 0.125f}});
    const std::vector<uint8_t> saved = Saved(line);
    // 44 bytes: a 4-byte key count plus two keys of five 4-byte words each (time, r, g, b, a), 4 +
    // 2 × 20.
    EXPECT_EQ(saved.size(), 44u);

    CGColorLine read;
    CByteStream in(saved);
    ASSERT_TRUE(read.Load(in.File()));
    EXPECT_EQ(Saved(read), saved);

    CGColorLine merged;
    merged.Insert({0.5f, kBlue});
    // Traced: the record's key at 0.0 is added, its 1.0 matches the 1.02 already present and is
    // dropped, and 0.5 stays.
    merged.Insert({1.02f, kZero}); // equal to the record's 1.0: the key present stays
    CByteStream again(saved);
    ASSERT_TRUE(merged.Load(again.File()));
    EXPECT_EQ(Times(merged), (std::vector<float>{0.0f, 0.5f, 1.02f}));
    ExpectColor(merged.GetKey(2)->color, kZero);

    // On a closed memory file both Save and Load fail; the CFailureLog in scope collects the
    // failure lines.
    CGMemFile closed(16, core_test::kMemReadWrite);
    closed.Close();
    CFailureLog log;
    EXPECT_FALSE(read.Save(closed));
    EXPECT_FALSE(read.Load(closed));
}

TEST(ColorLine, BadRecordsAreRefusedAndChangeNothing) {
    CGColorLine line;
    line.Insert({0.5f, kBlue});
    CBytes huge;
    // A count of 0x7FFFFFFF followed by a single word: far more keys are announced than the bytes
    // can hold.
    huge.Int(0x7FFFFFFF).Int(0);
    CBytes shortRecord;
    // Two keys are announced but only six words follow, one key of five words plus one.
    shortRecord.Int(2).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
    std::vector<uint8_t> cut = Saved(line);
    // Dropping the last byte leaves the final colour word incomplete.
    cut.pop_back();
    CBytes negative;
    negative.Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0);
    const std::vector<const std::vector<uint8_t>*> records = {&huge.Get(), &shortRecord.Get(), &cut,
                                                              &negative.Get()};
    for (const std::vector<uint8_t>* bytes : records) {
        CFailureLog log;
        CByteStream in(*bytes);
        EXPECT_FALSE(line.Load(in.File()));
        // Each refusal logs exactly one line and leaves the single key at 0.5 untouched.
        EXPECT_EQ(CFailureLog::Lines().size(), 1u);
        EXPECT_EQ(Times(line), std::vector<float>{0.5f});
    }
}

// A record that loads saves back byte for byte; records whose keys would not come back as
// stored (too close, out of order, or beyond what the comparison orders) are refused.
TEST(ColorLine, ARecordLoadsOnlyWhenItSavesBackAsStored) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Builds a record in the saved layout: the count, then for each time its bit pattern followed
    // by the same four colour words.
    auto record = [](std::vector<float> times) {
        CBytes bytes;
        bytes.Int(static_cast<int32_t>(times.size()));
        for (float t : times) {
            bytes.Int(std::bit_cast<int32_t>(t));
            for (float c : {0.25f, 0.5f, 0.75f, 1.0f})
                bytes.Int(std::bit_cast<int32_t>(c));
        }
        return bytes.Get();
    };
    const struct {
        const char* name;
        std::vector<float> times;
        bool loads;
    } cases[] = {
        {"ordered", {0.0f, 0.5f, 1.0f}, true},
        {"one NaN key", {kNaN}, true},
        {"too close", {0.0f, 0.05f, 1.0f}, false},
        {"out of order", {1.0f, 0.0f}, false},
        {"NaN among keys", {0.0f, kNaN, 1.0f}, false},
        {"spans beyond the comparison", {-3e37f, 0.0f, 3e37f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = record(c.times);
        CFailureLog log;
        CGColorLine line;
        CByteStream in(bytes);
        ASSERT_EQ(line.Load(in.File()), c.loads);
        if (!c.loads) {
            EXPECT_EQ(CFailureLog::Lines().size(), 1u);
            // A refused record leaves a fresh line with no keys at all.
            EXPECT_EQ(line.GetKeyCount(), 0);
            continue;
        }
        EXPECT_EQ(Saved(line), bytes);
    }
}

} // namespace
