// Scalar functions: values and integrals of both kinds, point editing, rows, records and the
// degenerate inputs that must stay finite and bounded.
#include "engine/core/random.h"
#include "engine/core/scalar_function.h"
#include "record_test_util.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DI20;
using namespace core_test;

// Quiet NaN, used below as a key x that SetKey must refuse and as a degenerate epsilon or range
// minimum.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A new function of the given kind, released at the end of the scope.
template <class T>
TRefPtr<T> New() {
    // Every function a test makes comes from here, so each one is released when its test's scope
    // ends.
    return TRefPtr<T>::Adopt(new T);
}

// The type code must go with the value. EXPECT rather than ASSERT lets the test go on after a
// refused set, and a set that is ignored but answered true, as with a crossing range below, still
// passes.
void SetFloat(CEditParams& f, const char16_t* name, float v) {
    CEditParamValue value;
    value.m_fValue = v;
    value.m_nType = EPT_FLOAT;
    EXPECT_TRUE(f.SetParam(name, value));
}

// The lookup and the float type are each checked, but m_fValue is returned either way, so a failed
// check shows up as its own message rather than a crash.
float GetFloat(CEditParams& f, const char16_t* name) {
    CEditParamValue value;
    EXPECT_TRUE(f.GetParam(name, value));
    EXPECT_EQ(value.m_nType, EPT_FLOAT);
    return value.m_fValue;
}

// Gives the spline exactly these points through the editing operations (SetKey keeps the order,
// so inner points are moved over a few passes).
void SetPoints(CGSplineScalarFinction& f, const std::vector<std::pair<float, float>>& points) {
    // The array is cleared so the count starts at zero. Seeding makes the random x of each inner
    // point AddArrayElement creates the same on every run. An ASSERT failing here leaves only this
    // helper, and the calling test goes on.
    ASSERT_TRUE(f.ClearArray(u"m_arrPoints"));
    SeedRandom(4242);
    while (f.GetKeyCount() < static_cast<int32_t>(points.size()))
        ASSERT_GE(f.AddArrayElement(u"m_arrPoints"), 0);
    // SetKey refuses an inner x that does not lie strictly between its neighbours, so one pass may
    // leave a point stuck behind a neighbour that has not moved yet. The test makes points.size()
    // + 1 passes, four for three points. The first and last points stay pinned to the x range, so
    // callers must give ends equal to that range.
    for (size_t pass = 0; pass <= points.size(); ++pass) {
        for (size_t i = 0; i < points.size(); ++i) {
            CGScalarKey key;
            key.x = points[i].first;
            key.y = points[i].second;
            f.SetKey(static_cast<int32_t>(i), key);
        }
    }
    // Each key must now match exactly; any refused move shows up here as a failure of the calling
    // test.
    for (size_t i = 0; i < points.size(); ++i) {
        CGScalarKey key;
        ASSERT_TRUE(f.GetKey(static_cast<int32_t>(i), key));
        ASSERT_EQ(key.x, points[i].first) << i;
        ASSERT_EQ(key.y, points[i].second) << i;
    }
}

// Captures the bytes Save writes, so records can be compared byte for byte and fed back to the
// readers.
std::vector<uint8_t> Saved(IGScalarFunction& f) {
    return SavedBytes([&](CGFile& file) { return f.Save(file); });
}

TEST(LinearScalarFunction, ValueAndIntegral) {
    auto f = New<CGLinearScalarFinction>();
    SetFloat(*f, u"m_fK", 2.0f);
    SetFloat(*f, u"m_fB", 1.0f);
    // 2 * 3 + 1 = 7. The integral runs from 0: 3 * 3 + 3 = 12.
    EXPECT_EQ(f->GetValue(3.0f), 7.0f);
    EXPECT_EQ(f->GetIntegral(3.0f), 12.0f);
    EXPECT_EQ(f->GetValue(-10.0f), -19.0f);        // no range check, no clamp
    EXPECT_EQ(GetFloat(*f, u"m_fIntegral"), 2.0f); // (1 + 3) / 2 over [0, 1]
    CGVec2 tangent;
    f->GetTangent(tangent, 0.0f);
    // The tangent is the unit direction of the line: y / x gives the slope K = 2, and its squared
    // length is 1.
    EXPECT_NEAR(tangent.y / tangent.x, 2.0f, 1e-4f);
    EXPECT_NEAR(tangent.x * tangent.x + tangent.y * tangent.y, 1.0f, 1e-6f);
}

TEST(SplineScalarFunction, ValuesOutsideTheRangeAndLooping) {
    auto f = New<CGSplineScalarFinction>();
    f->SetXRange(0.0f, 2.0f);
    SetPoints(*f, {{0.0f, 0.0f}, {1.0f, 0.8f}, {2.0f, 0.2f}});
    // Unlooped, an x outside [0, 2] gives 0, not the nearest end value; the end at 2 holds 0.2.
    EXPECT_EQ(f->GetValue(-0.5f), 0.0f);
    EXPECT_EQ(f->GetValue(2.5f), 0.0f);
    // With no spline type set, x = 0.5 falls halfway along the straight piece from (0, 0) to (1,
    // 0.8).
    EXPECT_NEAR(f->GetValue(0.5f), 0.4f, 1e-6f);
    f->SetLooped(true);
    // Looped, x = 5 drops two whole periods of 2 and reads the point at x = 1.
    EXPECT_EQ(f->GetValue(5.0f), f->GetValue(1.0f));
    EXPECT_NEAR(f->GetValue(5.0f), 0.8f, 1e-6f);
    // A looped integral adds one whole range per period passed.
    EXPECT_NEAR(f->GetIntegral(4.5f), 2.0f * f->GetIntegral(2.0f) + f->GetIntegral(0.5f), 1e-5f);
}

TEST(SplineScalarFunction, LinearPiecesInterpolateAndIntegrateExactly) {
    auto f = New<CGSplineScalarFinction>();
    SetPoints(*f, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    // Linear pieces make these exact: 0.25 on the line y = x, and the area under it up to 0.5 is
    // 0.5 * 0.5 / 2 = 0.125.
    EXPECT_EQ(f->GetValue(0.25f), 0.25f);
    EXPECT_EQ(f->GetIntegral(1.0f), 0.5f);
    EXPECT_EQ(f->GetIntegral(0.5f), 0.125f);
    EXPECT_EQ(f->GetIntegral(3.0f), 0.5f); // beyond the range the integral stays
    // With its bounds given high to low, the result is the negative of the forward area 0.5.
    EXPECT_EQ(f->Integrate(1.0f, 0.0f, 0.1f), -0.5f);
}

TEST(SplineScalarFunction, CubicBezierAndClamping) {
    auto f = New<CGSplineScalarFinction>();
    SetPoints(*f, {{0.0f, 0.0f}, {1.0f / 3.0f, 1.0f}, {2.0f / 3.0f, 1.0f}, {1.0f, 0.0f}});
    f->SetSplineType(SPLINE_BEZIER_CUBIC);
    // The x controls at 0, 1/3, 2/3 and 1 make x(t) = t. At t = 0.5 the y controls 0, 1, 1, 0 give
    // 3 * 0.125 + 3 * 0.125 = 0.75.
    EXPECT_EQ(f->GetValue(0.5f), 0.75f);

    // A point far above the y range: values stay within it.
    f->SetSplineType(SPLINE_LINEAR);
    CGScalarKey key;
    ASSERT_TRUE(f->GetKey(1, key));
    key.y = 5.0f;
    ASSERT_TRUE(f->SetKey(1, key));
    // Float steps of 0.05 may stop just short of 1; the check covers every x the loop reaches.
    for (float x = 0.0f; x <= 1.0f; x += 0.05f)
        EXPECT_LE(f->GetValue(x), 1.0f) << x;
    // The value at the raised point is exactly the top of the y range, 1, not 5.
    EXPECT_EQ(f->GetValue(1.0f / 3.0f), 1.0f);
}

TEST(SplineScalarFunction, CachedIntegralSumsItsSteps) {
    auto f = New<CGSplineScalarFinction>();
    SetPoints(*f, {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.0f}});
    f->SetSplineType(SPLINE_BSPLINE);
    // The sum rebuilds the cached integral by hand: ten equal steps over [0, 1], each one
    // integrated with a tenth of the tolerance 0.1. The function's own cache size and epsilon are
    // never set here, so this holds only while its defaults match those numbers.
    const int32_t steps = 10;
    const float epsilon = 0.1f;
    const float d = 1.0f / static_cast<float>(steps);
    float sum = 0.0f;
    for (int32_t k = 1; k <= steps; ++k)
        sum += f->Integrate(static_cast<float>(k - 1) * d, static_cast<float>(k) * d, epsilon / steps);
    EXPECT_NEAR(f->GetIntegral(1.0f), sum, 1e-6f);
    // Past the x range, unlooped, the integral stays at the full total.
    EXPECT_NEAR(f->GetIntegral(5.0f), sum, 1e-6f);
    // Before m_fMinX nothing has been accumulated.
    EXPECT_EQ(f->GetIntegral(-1.0f), 0.0f);
    // Within the first step: the integral from m_fMinX to x.
    EXPECT_EQ(f->GetIntegral(0.05f), f->Integrate(0.0f, 0.05f, epsilon));
}

TEST(SplineScalarFunction, SetKeyKeepsTheEndsAndTheOrder) {
    auto f = New<CGSplineScalarFinction>();
    f->SetXRange(0.0f, 10.0f);
    SetPoints(*f, {{0.0f, 0.5f}, {5.0f, 0.5f}, {10.0f, 0.5f}});
    CGScalarKey key;
    key.x = 3.0f;
    key.y = 0.1f;
    // Extra channel values are stored as given, beside x and y.
    key.afExtra[2] = 9.0f;
    ASSERT_TRUE(f->SetKey(0, key));
    ASSERT_TRUE(f->GetKey(0, key));
    // Asking for x = 3 on point 0 moves only its y and extras; its x stays at m_fMinX.
    EXPECT_EQ(key.x, 0.0f); // the first point stays at m_fMinX
    EXPECT_EQ(key.y, 0.1f);
    EXPECT_EQ(key.afExtra[2], 9.0f);
    key.x = 3.0f;
    ASSERT_TRUE(f->SetKey(2, key));
    ASSERT_TRUE(f->GetKey(2, key));
    EXPECT_EQ(key.x, 10.0f); // the last at m_fMaxX
    // Point 1 sits between 0 and 10. An x equal to a neighbour, beyond one, or NaN is refused.
    for (float x : {0.0f, 10.0f, 12.0f, kNaN}) {
        key.x = x;
        EXPECT_FALSE(f->SetKey(1, key)) << x;
    }
    ASSERT_TRUE(f->GetKey(1, key));
    EXPECT_EQ(key.x, 5.0f);
    // Index 3 equals the count, so it is refused like -1.
    EXPECT_FALSE(f->SetKey(3, key));
    EXPECT_FALSE(f->SetKey(-1, key));
}

TEST(SplineScalarFunction, NewPointsFollowTheCountRule) {
    auto f = New<CGSplineScalarFinction>();
    f->SetXRange(2.0f, 6.0f);
    f->SetYRange(0.0f, 4.0f);
    // The first new point takes m_fMinX, the second m_fMaxX; each later one lands inside the
    // range.
    EXPECT_EQ(f->AddArrayElement(u"m_arrPoints"), 0);
    EXPECT_EQ(f->AddArrayElement(u"m_arrPoints"), 1);
    CGScalarKey key;
    ASSERT_TRUE(f->GetKey(0, key));
    EXPECT_EQ(key.x, 2.0f);
    // A new point starts at the middle of the y range: (0 + 4) / 2 = 2.
    EXPECT_EQ(key.y, 2.0f);
    ASSERT_TRUE(f->GetKey(1, key));
    EXPECT_EQ(key.x, 6.0f);

    // Seeding 1 twice makes the value drawn here the same draw AddArrayElement makes, so the new x
    // is known beforehand: 2 + u * (6 - 2) for that draw u.
    SeedRandom(1);
    const float expected = 2.0f + RandomUnit() * (6.0f - 2.0f);
    SeedRandom(1);
    // The point goes in between the two ends, so it takes index 1 and pushes the end at 6 to index
    // 2.
    EXPECT_EQ(f->AddArrayElement(u"m_arrPoints"), 1); // an inner point, at its place in x order
    ASSERT_TRUE(f->GetKey(1, key));
    EXPECT_EQ(key.x, expected);
    ASSERT_TRUE(f->GetKey(2, key));
    EXPECT_EQ(key.x, 6.0f);

    CEditParamValue value;
    ASSERT_TRUE(f->GetArrayElement(u"m_arrPoints", 1, value));
    // Keys come out as three-component vectors whose x is the key's x.
    EXPECT_EQ(value.m_nType, EPT_VEC3);
    EXPECT_EQ(value.m_v3Value.x, expected);
    EXPECT_EQ(f->GetArrayElementType(u"m_arrPoints"), EPT_VEC3);
    EXPECT_EQ(f->GetArraySize(u"m_arrPoints"), 3);
    EXPECT_EQ(f->GetArraySize(u"m_arrOther"), -1);
    value.m_nType = EPT_VEC2;
    // An element given the wrong type is refused.
    EXPECT_FALSE(f->SetArrayElement(u"m_arrPoints", 1, value));
    EXPECT_TRUE(f->SwapArrayElements(u"m_arrPoints", 0, 2));
    EXPECT_TRUE(f->RemoveArrayElement(u"m_arrPoints", 0));
    // After one removal two points remain, so index 2 is out of range.
    EXPECT_FALSE(f->RemoveArrayElement(u"m_arrPoints", 2));
    EXPECT_TRUE(f->ClearArray(u"m_arrPoints"));
    EXPECT_EQ(f->GetKeyCount(), 0);
}

TEST(SplineScalarFunction, RangesRescaleThePointsAndRefuseCrossing) {
    auto f = New<CGSplineScalarFinction>();
    SetPoints(*f, {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}});
    // Raising m_fMaxX from 1 to 4 scales every x by 4: 0.5 becomes 2.
    SetFloat(*f, u"m_fMaxX", 4.0f);
    CGScalarKey key;
    ASSERT_TRUE(f->GetKey(1, key));
    EXPECT_EQ(key.x, 2.0f);
    SetFloat(*f, u"m_fMinX", 5.0f); // past m_fMaxX: ignored, still true
    float lo = 0.0f;
    float hi = 0.0f;
    f->GetRangeX(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 4.0f);
    // A maximum below the minimum is ignored. The next set, 2, doubles the y range, so the y of 1
    // becomes 2.
    SetFloat(*f, u"m_fMaxY", -1.0f); // below m_fMinY: ignored
    SetFloat(*f, u"m_fMaxY", 2.0f);
    ASSERT_TRUE(f->GetKey(1, key));
    EXPECT_EQ(key.y, 2.0f);
    f->GetYRange(lo, hi);
    EXPECT_EQ(hi, 2.0f);
}

TEST(ScalarFunctionRows, RowsOfBothKinds) {
    auto linear = New<CGLinearScalarFinction>();
    auto spline = New<CGSplineScalarFinction>();
    // The spline table has one more row than the linear one: 16 against 15.
    EXPECT_EQ(linear->GetParamCount(), 15);
    EXPECT_EQ(spline->GetParamCount(), 16);
    EXPECT_EQ(linear->GetClassID(), 1541);
    EXPECT_EQ(spline->GetClassID(), 1540);
    EXPECT_EQ(std::u16string(linear->GetParamName(0)), u"Base Scalar Function");
    EXPECT_EQ(std::u16string(linear->GetParamName(14)), u"__Linear Scalar Function");
    EXPECT_EQ(std::u16string(spline->GetParamName(15)), u"__Spline Scalar Function");
    EXPECT_EQ(std::u16string(linear->GetParamCaption(u"m_fK")), u"K [y = Kx + B]");
    EXPECT_EQ(std::u16string(spline->GetParamCaption(u"m_nCashSize")), u"CashSize");
    EXPECT_EQ(std::u16string(spline->GetParamCaption(u"m_arrPoints")), u"Control Points");

    // Both kinds are driven through their shared base, so the checks hold for either table.
    for (auto* f : {static_cast<CGBaseScalarFunction*>(linear.Get()),
                    static_cast<CGBaseScalarFunction*>(spline.Get())}) {
        CEditParamValue value;
        ASSERT_TRUE(f->GetParam(u"m_nCLSID", value));
        EXPECT_EQ(value.m_nType, EPT_STRING);
        EXPECT_EQ(Text(value.m_strValue), f == linear.Get() ? u"Linear" : u"Spline");
        // m_nCLSID reads as the kind's name but cannot be set.
        EXPECT_FALSE(f->SetParam(u"m_nCLSID", value));
        const float integral = GetFloat(*f, u"m_fIntegral");
        value.m_fValue = integral + 1.0f;
        value.m_nType = EPT_FLOAT;
        // m_fIntegral is read-only: the set is refused and the stored value stays.
        EXPECT_FALSE(f->SetParam(u"m_fIntegral", value));
        EXPECT_EQ(GetFloat(*f, u"m_fIntegral"), integral);
        for (int32_t id : {EPI_OBJECT, EPI_SCALAR_FUNCTION}) {
            // A successful query adds one reference, which is released at once to leave the count
            // as it was.
            const int32_t before = f->GetRefCount();
            CEditParams* got = f->QueryInterface(id);
            EXPECT_EQ(got, static_cast<CEditParams*>(f));
            EXPECT_EQ(f->GetRefCount(), before + 1);
            got->Release();
        }
        // Interfaces these functions do not offer give null.
        EXPECT_EQ(f->QueryInterface(EPI_MOVIE), nullptr);
        EXPECT_EQ(f->QueryInterface(EPI_VECTOR_FUNCTION), nullptr);
    }
    EXPECT_EQ(spline->GetParamType(u"m_nSplineType"), EPT_ENUM);
    EXPECT_EQ(spline->GetParamEnumCount(u"m_nSplineType"), 5);
    EXPECT_EQ(spline->GetParamEnumValueType(u"m_nSplineType"), EPT_INT);
    EXPECT_EQ(std::u16string(spline->GetParamEnumNames(u"m_nSplineType")[4]), u"B-Spline");
    EXPECT_EQ(spline->GetParamEnumValues(u"m_nSplineType")[2], 2);
    // A name with no row in the linear table reports type 0.
    EXPECT_EQ(linear->GetParamType(u"m_nSplineType"), 0);
}

TEST(ScalarFunctionRows, FreeFunctionsNameTheKinds) {
    EXPECT_EQ(std::u16string(ScalarFunctionTypeName(0)), u"Spline");
    EXPECT_EQ(std::u16string(ScalarFunctionTypeName(1)), u"Linear");
    EXPECT_EQ(ScalarFunctionTypeName(2), nullptr);
    EXPECT_EQ(ScalarFunctionKindID(0), 0);
    EXPECT_EQ(ScalarFunctionKindID(1), 1);
    // Kind IDs 0 and 1 pass through unchanged; 7 maps to 3.
    EXPECT_EQ(ScalarFunctionKindID(7), 3);
    EXPECT_EQ(CreateScalarFunction(-1), nullptr);
    EXPECT_EQ(CreateScalarFunction(2), nullptr);
    // CreateScalarFunction's result is not wrapped, so each one is released by hand.
    for (int32_t type : {0, 1}) {
        CGBaseScalarFunction* f = CreateScalarFunction(type);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetType(), type);
        f->Release();
    }
}

TEST(ScalarFunctionRecords, BothKindsRoundTripByteExact) {
    auto linear = New<CGLinearScalarFinction>();
    SetFloat(*linear, u"m_fK", -3.5f);
    SetFloat(*linear, u"m_fB", 0.25f);
    SetFloat(*linear, u"m_fMaxX", 8.0f);
    auto spline = New<CGSplineScalarFinction>();
    SetPoints(*spline, {{0.0f, 0.1f}, {0.4f, 0.9f}, {1.0f, 0.3f}});
    // The spline is given a type, looping, key z, an extra value and a huge cache size, so the
    // round trip covers fields the values alone would not show.
    spline->SetSplineType(SPLINE_BEZIER_QUADRATIC);
    spline->SetLooped(true);
    CGScalarKey key;
    spline->GetKey(1, key);
    key.z = 7.0f;
    key.afExtra[0] = 1.5f;
    spline->SetKey(1, key);
    CEditParamValue big;
    big.m_nValue = 2147483647; // stored as it is, whatever the computation uses
    big.m_nType = EPT_INT;
    EXPECT_TRUE(spline->SetParam(u"m_nCashSize", big));

    for (CGBaseScalarFunction* f : {static_cast<CGBaseScalarFunction*>(linear.Get()),
                                    static_cast<CGBaseScalarFunction*>(spline.Get())}) {
        const std::vector<uint8_t> saved = Saved(*f);
        CByteStream in(saved);
        auto read = TRefPtr<CGBaseScalarFunction>::Adopt(ReadScalarFunction(in.File()));
        ASSERT_TRUE(read);
        // Reading consumes every byte of the record and no more.
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(read->GetClassID(), f->GetClassID());
        // Saving the copy must give the same bytes, so every stored field, not only the ones that
        // shape the curve, survives.
        EXPECT_EQ(Saved(*read), saved);
        for (float x : {0.0f, 0.3f, 0.7f, 1.0f, 2.5f}) {
            // Values and integrals must match exactly, including x = 2.5 outside the range.
            EXPECT_EQ(read->GetValue(x), f->GetValue(x)) << x;
            EXPECT_EQ(read->GetIntegral(x), f->GetIntegral(x)) << x;
        }
    }
    // The spline record: type word 0, base part, then version, type, looped and three points.
    EXPECT_EQ(Saved(*spline).size(), 4u + 4 + 1 + 5 * 4 + 4 + 4 + 4 + 1 + 4 + 3 * 24);
    // 4 + 4 + 1 + 20 + 4 + 4 + 8 = 45 bytes for the linear record. The spline record's same sum
    // runs to 118, with 24 bytes for each point.
    EXPECT_EQ(Saved(*linear).size(), 4u + 4 + 1 + 5 * 4 + 4 + 4 + 8);
}

TEST(ScalarFunctionRecords, BadRecordsAreRefused) {
    auto spline = New<CGSplineScalarFinction>();
    SetPoints(*spline, {{0.0f, 0.1f}, {0.5f, 0.9f}, {1.0f, 0.3f}});
    const std::vector<uint8_t> good = Saved(*spline);

    std::vector<uint8_t> unknownType = good;
    // The first byte of the type word becomes 2, a kind CreateScalarFunction also refuses.
    unknownType[0] = 2;
    std::vector<uint8_t> hugeCount = good;
    // 4 + 4 + 1 + 20 + 4 + 4 + 4 + 1 = 42: the 4-byte point count just before the 72 bytes of
    // points.
    const size_t countAt = 4 + 4 + 1 + 5 * 4 + 4 + 4 + 4 + 1;
    hugeCount[countAt + 0] = 0xFF;
    hugeCount[countAt + 1] = 0xFF;
    hugeCount[countAt + 2] = 0xFF;
    // Little-endian, these bytes make the count 0x7FFFFFFF, the largest int32. The next record's
    // all-0xFF bytes read as -1.
    hugeCount[countAt + 3] = 0x7F;
    std::vector<uint8_t> negativeCount = good;
    negativeCount[countAt + 0] = 0xFF;
    negativeCount[countAt + 1] = 0xFF;
    negativeCount[countAt + 2] = 0xFF;
    negativeCount[countAt + 3] = 0xFF;
    // Dropping the last byte cuts the final point short.
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    const std::vector<uint8_t> typeOnly(good.begin(), good.begin() + 4);
    const std::vector<uint8_t> empty;
    const std::vector<const std::vector<uint8_t>*> records = {&unknownType, &hugeCount, &negativeCount,
                                                              &truncated,   &typeOnly,  &empty};
    for (const std::vector<uint8_t>* bytes : records) {
        // A fresh log for each record, so the one line expected belongs to that record alone.
        CFailureLog log;
        CByteStream in(*bytes);
        EXPECT_EQ(ReadScalarFunction(in.File()), nullptr);
        EXPECT_EQ(CFailureLog::Lines().size(), 1u);
    }
    // Load into an existing function: refused, and the function is as it was.
    CByteStream in(std::vector<uint8_t>(hugeCount.begin() + 4, hugeCount.end()));
    {
        CFailureLog log;
        // Load takes the record without its type word, hence the + 4 when the stream is built. It
        // must fail on the huge count.
        EXPECT_FALSE(spline->Load(in.File()));
    }
    // Saving again gives the original bytes, so the failed load changed nothing that is saved.
    EXPECT_EQ(Saved(*spline), good);
    // A memory file closed before use: both reading a function from it and saving one into it must
    // fail.
    CGMemFile closed(16, core_test::kMemReadWrite);
    closed.Close();
    EXPECT_EQ(ReadScalarFunction(closed), nullptr);
    CFailureLog log;
    EXPECT_FALSE(spline->Save(closed));
}

// Degenerate tables: every answer is finite and every call returns.
TEST(ScalarFunctionDegenerate, AnswersStayFiniteAndCallsReturn) {
    struct Case {
        const char* what;
        float minX;
        float maxX;
        int32_t cacheSize;
        float epsilon;
        std::vector<std::pair<float, float>> points;
        bool equalNeighbours;
    };
    const std::vector<std::pair<float, float>> three = {{0.0f, 0.2f}, {0.5f, 0.9f}, {1.0f, 0.4f}};
    // Each case breaks one input: a collapsed range, cache sizes of 0, 1, INT32_MAX or -5, an
    // epsilon of 0, -1 or NaN, two points at the same x, no points, or one point.
    const Case cases[] = {
        {"min = max", 0.5f, 0.5f, 10, 0.1f, three, false},
        {"N = 0", 0.0f, 1.0f, 0, 0.1f, three, false},
        {"N = 1", 0.0f, 1.0f, 1, 0.1f, three, false},
        {"N = INT32_MAX", 0.0f, 1.0f, 2147483647, 0.1f, three, false},
        {"N = -5", 0.0f, 1.0f, -5, 0.1f, three, false},
        {"epsilon 0", 0.0f, 1.0f, 10, 0.0f, three, false},
        {"epsilon -1", 0.0f, 1.0f, 10, -1.0f, three, false},
        {"epsilon NaN", 0.0f, 1.0f, 10, kNaN, three, false},
        {"equal-x neighbours", 0.0f, 1.0f, 10, 0.1f, {}, true},
        {"no points", 0.0f, 1.0f, 10, 0.1f, {}, false},
        {"one point", 0.0f, 1.0f, 10, 0.1f, {{0.0f, 0.7f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each type code from SPLINE_LINEAR through SPLINE_BSPLINE is tried against each
        // degenerate table.
        for (int32_t type = SPLINE_LINEAR; type <= SPLINE_BSPLINE; ++type) {
            auto f = New<CGSplineScalarFinction>();
            // Points are set while the range is still [0, 1], before the case's own range is
            // applied.
            if (!c.points.empty()) SetPoints(*f, c.points);
            if (c.equalNeighbours) {
                // Inserting a new first point puts it at m_fMinX beside the old first one.
                ASSERT_TRUE(f->InsertArrayElement(u"m_arrPoints", 0));
                // Both inserts at index 0 land at m_fMinX, giving two points with the same x.
                ASSERT_TRUE(f->InsertArrayElement(u"m_arrPoints", 0));
                CGScalarKey a;
                CGScalarKey b;
                ASSERT_TRUE(f->GetKey(0, a));
                ASSERT_TRUE(f->GetKey(1, b));
                ASSERT_EQ(a.x, b.x);
            }
            f->SetXRange(c.minX, c.maxX);
            CEditParamValue size;
            size.m_nValue = c.cacheSize;
            size.m_nType = EPT_INT;
            // Any cache size, even negative or INT32_MAX, is accepted and kept.
            ASSERT_TRUE(f->SetParam(u"m_nCashSize", size));
            SetFloat(*f, u"m_fIntegralEpsilon", c.epsilon);
            f->SetSplineType(type);
            f->SetLooped(true);
            // The x values cover below the range, its ends, its inside and well past one period.
            for (float x : {-1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 3.7f}) {
                EXPECT_TRUE(std::isfinite(f->GetValue(x))) << type << " at " << x;
                EXPECT_TRUE(std::isfinite(f->GetIntegral(x))) << type << " at " << x;
            }
            EXPECT_TRUE(std::isfinite(f->Integrate(0.0f, 1.0f, c.epsilon))) << type;
            EXPECT_TRUE(std::isfinite(GetFloat(*f, u"m_fIntegral"))) << type;
        }
    }
}

// Counts the evaluations an integral makes.
class CCountingSpline : public CGSplineScalarFinction {
public:
    // An integral's evaluations are counted only if they reach this virtual GetValue; a 64-bit
    // count cannot overflow however many there are.
    float GetValue(float x) override {
        ++m_nCalls;
        return CGSplineScalarFinction::GetValue(x);
    }
    int64_t m_nCalls = 0;
};

// A curve record from a level or an effect may hold any range, cache size and epsilon: the first
// integral (which builds the cache) and every later one stay within a bounded number of
// evaluations.
TEST(ScalarFunctionDegenerate, HostileRecordsEvaluateInBoundedWork) {
    auto model = New<CGSplineScalarFinction>();
    SetPoints(*model, {{0.0f, 0.2f}, {0.3f, 0.9f}, {0.6f, 0.1f}, {1.0f, 0.4f}});
    model->SetSplineType(SPLINE_BEZIER_CUBIC);
    const std::vector<uint8_t> saved = Saved(*model);
    // Offsets in the record after its type word: minX 5, maxX 9, epsilon 21, cache size 25.
    auto patched = [&](float minX, float maxX, float epsilon, int32_t cacheSize) {
        std::vector<uint8_t> bytes(saved.begin() + 4, saved.end());
        // Writes v low byte first, the record's byte order.
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        // bit_cast keeps the float's bits exactly, NaN and denormal values included.
        put(5, std::bit_cast<uint32_t>(minX));
        put(9, std::bit_cast<uint32_t>(maxX));
        put(21, std::bit_cast<uint32_t>(epsilon));
        put(25, static_cast<uint32_t>(cacheSize));
        return bytes;
    };
    const struct {
        const char* what;
        float minX, maxX, epsilon;
    } cases[] = {
        {"ordinary", 0.0f, 1.0f, 0.0f},         {"reversed range", 1.0f, 0.0f, 0.0f},
        {"denormal range", 0.0f, 1e-40f, 0.0f}, {"range beyond float", -3e38f, 3e38f, 0.0f},
        {"NaN minimum", kNaN, 1.0f, -1.0f},     {"NaN epsilon", 0.0f, 1.0f, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case also carries the largest cache size, INT32_MAX.
        auto f = TRefPtr<CCountingSpline>::Adopt(new CCountingSpline);
        CByteStream in(patched(c.minX, c.maxX, c.epsilon, 2147483647));
        // Load must accept each of these records, so the limit falls on the work evaluation does,
        // not on loading.
        ASSERT_TRUE(f->Load(in.File()));
        for (float x : {0.5f, 1e-41f, 0.999f, -2.0f, 7.0f}) {
            // The count is cleared before each call, so the first call's count includes building
            // the cache.
            f->m_nCalls = 0;
            f->GetIntegral(x);
            EXPECT_LE(f->m_nCalls, 300000) << x;
        }
        f->m_nCalls = 0;
        // A span of 2e30 with an epsilon of 0 must still finish within a fixed number of
        // evaluations.
        f->Integrate(-1e30f, 1e30f, 0.0f);
        EXPECT_LE(f->m_nCalls, 70000);
    }
}

} // namespace
