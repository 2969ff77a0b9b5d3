// Vector functions: circle and spline paths, markers, key editing, rows and records.
#include "engine/core/vector_function.h"
#include "record_test_util.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace DI20;
using core_test::CByteStream;
using core_test::CFailureLog;
using core_test::SavedBytes;
using core_test::Text;

template <class T>
TRefPtr<T> New() {
    // Adopt takes over the new object's reference, so the object lives as long as the returned
    // pointer.
    return TRefPtr<T>::Adopt(new T);
}

std::vector<uint8_t> Saved(IGVectorFunction& f) {
    // Collects the bytes Save writes, for byte-exact comparisons of records.
    return SavedBytes([&](CGFile& file) { return f.Save(file); });
}

CGVec3 PointAt(IGVectorFunction& f, float s) {
    CGVec3 p;
    f.GetPoint(p, s);
    return p;
}

// The do/while(0) wrapper makes the macro one statement, and v is evaluated only once.
#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol)                                                                  \
    do {                                                                                                     \
        const CGVec3 got_ = (v);                                                                             \
        EXPECT_NEAR(got_.x, ex, tol);                                                                        \
        EXPECT_NEAR(got_.y, ey, tol);                                                                        \
        EXPECT_NEAR(got_.z, ez, tol);                                                                        \
    } while (0)

// A spline with keys at the given positions (through the editing operations).
void SetKeys(CGSplineVectorFunction& f, const std::vector<CGVec3>& positions) {
    ASSERT_TRUE(f.ClearArray(u"m_arrPoints"));
    for (size_t i = 0; i < positions.size(); ++i) {
        // Each new element must land at index i, so the keys are appended in order before SetKey
        // overwrites each position.
        ASSERT_EQ(f.AddArrayElement(u"m_arrPoints"), static_cast<int32_t>(i));
        CGVectorKeyData key;
        key.vPos = positions[i];
        ASSERT_TRUE(f.SetKey(static_cast<int32_t>(i), key));
    }
}

// Adds a marker through the protocol and names and places it.
void AddMarker(CGBaseVectorFunction& f, const char16_t* id, float length) {
    // For markers, AddArrayElement answers 1 rather than an index, so the new marker is found
    // afterwards by its state.
    ASSERT_EQ(f.AddArrayElement(u"m_arrMarkers"), 1);
    // The new marker has length 0: find it there.
    for (int32_t i = 0; i < f.GetMarkerCount(); ++i) {
        // Adopt balances the reference that GetMarker hands back, so the marker is released when
        // the loop goes on.
        auto marker = TRefPtr<CGBaseVectorFunction::CGVFMarker>::Adopt(f.GetMarker(i));
        if (marker->m_fLength != 0.0f || marker->m_strMarkerID.HasText()) continue;
        CEditParamValue value;
        value.SetString(id);
        ASSERT_TRUE(marker->SetParam(u"m_strMarkerID", value));
        // The same value is reused, so its type is switched to float for SetParam to read
        // m_fValue.
        value.m_fValue = length;
        value.m_nType = EPT_FLOAT;
        ASSERT_TRUE(marker->SetParam(u"m_fLength", value));
        return;
    }
    // Reached only when no marker has length 0 and an empty ID.
    FAIL() << "no new marker";
}

TEST(CircleVectorFunction, LengthAndPoints) {
    auto f = New<CGCircleVectorFinction>();
    // The default length 628.31855 is 2π·100, and the point at length 0 is (100, 0, 0).
    EXPECT_FLOAT_EQ(f->GetLength(), 628.31855f);
    EXPECT_VEC_NEAR(PointAt(*f, 0.0f), 100.0f, 0.0f, 0.0f, 1e-4f);
    EXPECT_VEC_NEAR(PointAt(*f, f->GetLength() / 4.0f), 0.0f, 100.0f, 0.0f, 1e-3f);
    CGVec3 direction;
    f->GetDirection(direction, 0.0f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-3f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-6f);
    // Writing the radius recomputes the length.
    CEditParamValue value;
    value.m_fValue = 10.0f;
    value.m_nType = EPT_FLOAT;
    ASSERT_TRUE(f->SetParam(u"m_fRadius", value));
    ASSERT_TRUE(f->GetParam(u"m_fLength", value));
    // A radius of 10 gives 2π·10 = 62.831855.
    EXPECT_FLOAT_EQ(value.m_fValue, 62.831855f);
}

TEST(SplineVectorFunction, OpenLinearPath) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 0}, {100, 0, 0}});
    // Two keys 100 apart make a straight path of length 100.
    EXPECT_EQ(f->GetLength(), 100.0f);
    EXPECT_VEC_NEAR(PointAt(*f, 25.0f), 25.0f, 0.0f, 0.0f, 1e-5f);
    // Without looping, a length past the end stays at the last key, while a negative length
    // continues along the line to x = -10.
    EXPECT_VEC_NEAR(PointAt(*f, 150.0f), 100.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(PointAt(*f, -10.0f), -10.0f, 0.0f, 0.0f, 1e-5f);
    f->SetLoopedMotion(true);
    // With looping, 150 wraps to 150 - 100 = 50.
    EXPECT_VEC_NEAR(PointAt(*f, 150.0f), 50.0f, 0.0f, 0.0f, 1e-5f);
    CGVec3 tangent;
    f->GetTangent(tangent, 10.0f);
    EXPECT_VEC_NEAR(tangent, 1.0f, 0.0f, 0.0f, 1e-6f);
}

TEST(SplineVectorFunction, ClosedPathsWrapTheirKeys) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    f->SetClosed(true);
    // The closing edge adds √20000 ≈ 141.42 to the two sides of 100.
    EXPECT_FLOAT_EQ(f->GetLength(), 200.0f + std::sqrt(20000.0f));
    CGVectorKeyData key;
    // On a closed path the index wraps: -1 is the last key, (100, 100), and 4 is 4 mod 3 = 1,
    // (100, 0).
    ASSERT_TRUE(f->GetKey(-1, key));
    EXPECT_EQ(key.vPos.y, 100.0f);
    ASSERT_TRUE(f->GetKey(4, key));
    EXPECT_EQ(key.vPos.x, 100.0f);
    // Length 250 lies 50 along the closing edge from (100, 100) toward the origin, so each
    // coordinate drops by 50/√2.
    EXPECT_VEC_NEAR(PointAt(*f, 250.0f), 100.0f - 50.0f / std::sqrt(2.0f), 100.0f - 50.0f / std::sqrt(2.0f),
                    0.0f, 1e-3f);
    f->SetClosed(false);
    // On an open path the index clamps instead: -1 gives the first key and 9 the last.
    ASSERT_TRUE(f->GetKey(-1, key));
    EXPECT_EQ(key.vPos.x, 0.0f);
    ASSERT_TRUE(f->GetKey(9, key));
    EXPECT_EQ(key.vPos.y, 100.0f);
}

TEST(SplineVectorFunction, PointsLieInThePlaneAndKeysAreAddedToTheRight) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 5}, {100, 50, -5}});
    // The key added to the right lands at index 2 with x = 200 and the last key's y and z.
    EXPECT_EQ(f->AddArrayElement(u"m_arrPoints"), 2);
    CGVectorKeyData key;
    ASSERT_TRUE(f->GetKey(2, key));
    EXPECT_EQ(key.vPos.x, 200.0f);
    EXPECT_EQ(key.vPos.y, 50.0f);
    EXPECT_EQ(key.vPos.z, -5.0f);
    // Although the keys have z = 5 and -5, every point of every spline type must have z = 0.
    for (int32_t type = SPLINE_LINEAR; type <= SPLINE_BSPLINE; ++type) {
        f->SetSplineType(type);
        for (float s = -20.0f; s < 400.0f; s += 37.0f)
            EXPECT_EQ(PointAt(*f, s).z, 0.0f) << type << " at " << s;
    }
}

TEST(SplineVectorFunction, CurvedPiecesFollowTheirKeys) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 0}, {50, 100, 0}, {100, 0, 0}});
    // With control key (50, 100), the quadratic piece at its middle is 0.25·(0, 0) + 0.5·(50, 100)
    // + 0.25·(100, 0) = (50, 50). The keys are symmetric, so half the length falls there. The
    // length must exceed the chord of 100.
    f->SetSplineType(SPLINE_BEZIER_QUADRATIC);
    const float length = f->GetLength();
    EXPECT_GT(length, 100.0f);
    EXPECT_LT(length, 200.0f);
    EXPECT_VEC_NEAR(PointAt(*f, 0.0f), 0.0f, 0.0f, 0.0f, 1e-4f);
    // Halfway along the piece: the curve's middle (50, 50).
    EXPECT_VEC_NEAR(PointAt(*f, length / 2.0f), 50.0f, 50.0f, 0.0f, 1e-3f);
}

TEST(SplineVectorFunction, DegenerateSplinesGiveFiniteAnswers) {
    auto f = New<CGSplineVectorFunction>();
    // An empty spline has length 0, every point is the origin and no key can be read.
    EXPECT_EQ(f->GetLength(), 0.0f); // empty
    EXPECT_VEC_NEAR(PointAt(*f, 12.0f), 0.0f, 0.0f, 0.0f, 0.0f);
    CGVectorKeyData key;
    EXPECT_FALSE(f->GetKey(0, key));
    // Coinciding keys give pieces of zero length. Every type, closed and looped combination, and
    // length from -1 to 1e9, must still give finite lengths, points and tangents.
    SetKeys(*f, {{30, 40, 0}, {30, 40, 0}}); // two keys at one point
    for (int32_t type = SPLINE_LINEAR; type <= SPLINE_BSPLINE; ++type) {
        for (bool closed : {false, true}) {
            for (bool looped : {false, true}) {
                f->SetSplineType(type);
                f->SetClosed(closed);
                f->SetLoopedMotion(looped);
                EXPECT_TRUE(std::isfinite(f->GetLength())) << type;
                for (float s : {-1.0f, 0.0f, 5.0f, 1e9f}) {
                    CGVec3 p = PointAt(*f, s);
                    CGVec3 t;
                    f->GetTangent(t, s);
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(t.x) &&
                                std::isfinite(t.y))
                        << type << " " << closed << looped << " at " << s;
                }
            }
        }
    }
}

TEST(SplineVectorFunction, KeyEditingKeepsTheLengthCurrent) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    EXPECT_EQ(f->GetLength(), 200.0f);
    // The keys are now origin, origin, (100, 0), (100, 100). The added piece has length 0, so the
    // length stays 200.
    EXPECT_TRUE(f->InsertArrayElement(u"m_arrPoints", 0)); // a key at the origin first
    EXPECT_EQ(f->GetLength(), 200.0f);
    // Removing (100, 100) leaves 0 + 0 + 100.
    EXPECT_TRUE(f->RemoveArrayElement(u"m_arrPoints", 3));
    EXPECT_EQ(f->GetLength(), 100.0f);
    // Swapping the ends reverses the keys, so the length stays 100 when recomputed.
    EXPECT_TRUE(f->SwapArrayElements(u"m_arrPoints", 0, 2));
    f->OnParamsChanged();
    EXPECT_EQ(f->GetLength(), 100.0f);
    // Index 9 is past the end, so nothing is inserted and the size stays 3.
    EXPECT_FALSE(f->InsertArrayElement(u"m_arrPoints", 9));
    EXPECT_EQ(f->GetArraySize(u"m_arrPoints"), 3);
    CEditParamValue value;
    ASSERT_TRUE(f->GetArrayElement(u"m_arrPoints", 2, value));
    EXPECT_EQ(value.m_nType, EPT_OBJECT);
    auto key = TRefPtr<CEditParams>::Adopt(value.GetObject());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetClassID(), 1537);
    // Clearing the value drops its hold on the key, so the only references left are the array's
    // and the test's.
    value.SetObject(nullptr);
    EXPECT_TRUE(f->ClearArray(u"m_arrPoints"));
    EXPECT_EQ(f->GetLength(), 0.0f);
    EXPECT_EQ(key->GetRefCount(), 1); // the array let go of it
}

TEST(SplineVectorKey, RowsTextAndClone) {
    auto key = New<CGVFVSplineKey>();
    key->m_vPos.Set(1, 2, 3);
    // The text is a leading space and then the position in parentheses, formatted as AppendFloat
    // does: 0.5, -2, 1e+06.
    EXPECT_EQ(std::u16string(key->GetDisplayText()), u" (1, 2, 3)");
    key->m_vPos.Set(0.5f, -2, 1e6f);
    EXPECT_EQ(std::u16string(key->GetDisplayText()), u" (0.5, -2, 1e+06)");
    EXPECT_EQ(key->GetParamCount(), 3);
    CEditParamValue value;
    value.m_fValue = 4.0f;
    value.m_nType = EPT_FLOAT;
    // The key time can be written but not read back through GetParam.
    EXPECT_TRUE(key->SetParam(u"m_fKeyTime", value));
    EXPECT_EQ(key->m_fKeyTime, 4.0f);
    EXPECT_FALSE(key->GetParam(u"m_fKeyTime", value));
    EXPECT_EQ(std::u16string(key->GetParamCaption(u"m_vNormal")), u"Normal");
    // The clone carries the position set above, checked through its own row.
    auto copy = TRefPtr<CEditParams>::Adopt(key->Clone());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->GetParam(u"m_vPos", value));
    EXPECT_EQ(value.m_v3Value.y, -2.0f);
}

TEST(VectorFunctionRows, RowsOfEveryClass) {
    auto circle = New<CGCircleVectorFinction>();
    auto spline = New<CGSplineVectorFunction>();
    EXPECT_EQ(circle->GetParamCount(), 11);
    EXPECT_EQ(spline->GetParamCount(), 12);
    EXPECT_EQ(circle->GetClassID(), 1536);
    EXPECT_EQ(spline->GetClassID(), 1539);
    EXPECT_EQ(std::u16string(spline->GetParamName(0)), u"Base Vector Function");
    EXPECT_EQ(std::u16string(circle->GetParamName(10)), u"__Circle Vector Function");
    EXPECT_EQ(std::u16string(spline->GetParamName(11)), u"__Spline Vector Function");
    EXPECT_EQ(std::u16string(spline->GetParamCaption(u"m_fLength")), u"Length[ReadOnly]");
    EXPECT_EQ(spline->GetParamEnumCount(u"m_nSplineType"), 5);
    EXPECT_EQ(spline->GetArrayElementType(u"m_arrMarkers"), EPT_OBJECT);
    EXPECT_EQ(spline->GetArraySize(u"m_arrOther"), -1);

    for (CGBaseVectorFunction* f : {static_cast<CGBaseVectorFunction*>(circle.Get()),
                                    static_cast<CGBaseVectorFunction*>(spline.Get())}) {
        CEditParamValue value;
        ASSERT_TRUE(f->GetParam(u"m_nCLSID", value));
        EXPECT_EQ(value.m_nType, EPT_STRING);
        EXPECT_EQ(Text(value.m_strValue), f == circle.Get() ? u"Circle" : u"Spline");
        ASSERT_TRUE(f->GetParam(u"m_fLength", value));
        const float length = value.m_fValue;
        value.m_fValue = length + 5.0f;
        // The length row is read-only: SetParam refuses it and the length stays as it was.
        EXPECT_FALSE(f->SetParam(u"m_fLength", value));
        EXPECT_EQ(f->GetLength(), length);
        for (int32_t id : {EPI_OBJECT, EPI_VECTOR_FUNCTION}) {
            const int32_t before = f->GetRefCount();
            // For the object and vector-function interface IDs, QueryInterface answers the object
            // itself with one added reference, which Release drops again.
            CEditParams* got = f->QueryInterface(id);
            EXPECT_EQ(got, static_cast<CEditParams*>(f));
            EXPECT_EQ(f->GetRefCount(), before + 1);
            got->Release();
        }
        // Other interface IDs answer null.
        EXPECT_EQ(f->QueryInterface(EPI_SCALAR_FUNCTION), nullptr);
        EXPECT_EQ(f->QueryInterface(EPI_MOVIE), nullptr);
    }

    // The first marker becomes index 0, and GetMarker past the last marker answers null.
    AddMarker(*spline, u"start", 5.0f);
    auto marker = TRefPtr<CGBaseVectorFunction::CGVFMarker>::Adopt(spline->GetMarker(0));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetClassID(), 1538);
    EXPECT_EQ(marker->GetParamCount(), 2);
    EXPECT_EQ(std::u16string(marker->GetParamName(0)), u"m_strMarkerID");
    EXPECT_EQ(marker->GetParamType(marker->GetParamName(0)), EPT_STRING);
    EXPECT_EQ(std::u16string(marker->GetParamCaption(u"m_strMarkerID")), u"MarkerID");
    EXPECT_EQ(spline->GetMarker(1), nullptr);

    EXPECT_EQ(std::u16string(VectorFunctionTypeName(0)), u"Circle");
    EXPECT_EQ(std::u16string(VectorFunctionTypeName(1)), u"Spline");
    // Type index 2 is past both known types, so both the name and the creation answer null.
    EXPECT_EQ(VectorFunctionTypeName(2), nullptr);
    EXPECT_EQ(CreateVectorFunction(2), nullptr);
}

TEST(VectorFunctionMarkers, AddedAtLengthZeroAndSortedOnRead) {
    auto f = New<CGSplineVectorFunction>();
    SetKeys(*f, {{0, 0, 0}, {100, 0, 0}});
    // A second marker at the same length as one present is dropped.
    ASSERT_EQ(f->AddArrayElement(u"m_arrMarkers"), 1);
    ASSERT_EQ(f->AddArrayElement(u"m_arrMarkers"), 1);
    EXPECT_EQ(f->GetMarkerCount(), 1);
    ASSERT_TRUE(f->ClearArray(u"m_arrMarkers"));
    // Lengths written after insertion leave the array out of order: the record keeps that order.
    AddMarker(*f, u"b", 30.0f);
    AddMarker(*f, u"c", 50.0f);
    AddMarker(*f, u"a", 20.0f);
    const std::vector<uint8_t> unordered = Saved(*f);
    CByteStream in(unordered);
    // ReadVectorFunction reads the type word and builds the matching class. The markers come back
    // ordered by length: a (20), b (30), c (50).
    auto read = TRefPtr<CGBaseVectorFunction>::Adopt(ReadVectorFunction(in.File()));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetMarkerCount(), 3);
    const char16_t* ids[] = {u"a", u"b", u"c"};
    for (int32_t i = 0; i < 3; ++i) {
        auto marker = TRefPtr<CGBaseVectorFunction::CGVFMarker>::Adopt(read->GetMarker(i));
        EXPECT_EQ(Text(marker->m_strMarkerID), ids[i]) << i;
    }
    EXPECT_TRUE(read->RemoveArrayElement(u"m_arrMarkers", 0));
    EXPECT_EQ(read->GetMarkerCount(), 2);
}

TEST(VectorFunctionRecords, CircleAndSplineRoundTripByteExact) {
    auto circle = New<CGCircleVectorFinction>();
    circle->SetRadius(42.5f);
    circle->SetLoopedMotion(true);
    // New markers start at length 0, in front: placing the farthest first keeps the order.
    AddMarker(*circle, u"bottom", 200.0f);
    AddMarker(*circle, u"top", 66.0f);
    auto spline = New<CGSplineVectorFunction>();
    SetKeys(*spline, {{0, 0, 1}, {10, 20, 2}, {40, 10, 3}, {70, 70, 4}});
    CGVectorKeyData key;
    spline->GetKey(2, key);
    key.vNormal.Set(0, 0, 1);
    spline->SetKey(2, key);
    spline->SetSplineType(SPLINE_BEZIER_CUBIC);
    spline->SetClosed(true);
    AddMarker(*spline, u"m2", 7.5f);
    AddMarker(*spline, u"m1", 3.0f);

    for (CGBaseVectorFunction* f : {static_cast<CGBaseVectorFunction*>(circle.Get()),
                                    static_cast<CGBaseVectorFunction*>(spline.Get())}) {
        const std::vector<uint8_t> saved = Saved(*f);
        CByteStream in(saved);
        auto read = TRefPtr<CGBaseVectorFunction>::Adopt(ReadVectorFunction(in.File()));
        ASSERT_TRUE(read);
        // No bytes left shows the reader consumed the whole record, and saving the read object
        // again must give the same bytes.
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(read->GetClassID(), f->GetClassID());
        EXPECT_EQ(Saved(*read), saved);
        EXPECT_EQ(read->GetLength(), f->GetLength());
        for (float s : {0.0f, 13.0f, 77.0f})
            EXPECT_VEC_NEAR(PointAt(*read, s), PointAt(*f, s).x, PointAt(*f, s).y, 0.0f, 0.0f);
    }
    // type, base part, two markers ("top", "bottom"), circle part.
    EXPECT_EQ(Saved(*circle).size(), 4u + 4 + 1 + 1 + 4 + 4 + (4 + 4 + 6 + 4) + (4 + 4 + 12 + 4) + 4 + 4);
}

TEST(VectorFunctionRecords, BadRecordsAreRefused) {
    auto spline = New<CGSplineVectorFunction>();
    SetKeys(*spline, {{0, 0, 0}, {10, 0, 0}});
    const std::vector<uint8_t> good = Saved(*spline); // no markers
    // Overwrites four bytes of the good record at the given offset with v, little-endian.
    auto patch = [&](size_t at, int32_t v) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return bytes;
    };
    // The marker count follows the type word and the base fields, which take 4, 1, 1 and 4 bytes.
    // The key count sits three words after it.
    const size_t markerCountAt = 4 + 4 + 1 + 1 + 4;
    const size_t keyCountAt = markerCountAt + 4 + 4 + 4;
    const std::vector<uint8_t> cases[] = {
        patch(0, 7),                      // unknown type word
        patch(markerCountAt, 0x7FFFFFFF), // markers beyond the bytes left
        patch(keyCountAt, 0x7FFFFFFF),    // keys beyond the bytes left
        patch(markerCountAt, -1),         // a negative count, which no writer stores
        patch(keyCountAt, -2),
        patch(keyCountAt, 3), // one key more than the record holds
        std::vector<uint8_t>(good.begin(), good.end() - 2),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        // Each refused record must add exactly one line to the failure log.
        CFailureLog log;
        CByteStream in(bytes);
        EXPECT_EQ(ReadVectorFunction(in.File()), nullptr);
        EXPECT_EQ(CFailureLog::Lines().size(), 1u);
    }
    // The record without its type word claims one key more than it holds. Load on the existing
    // object must fail and leave the object saving the same bytes as before.
    CByteStream in(std::vector<uint8_t>(cases[5].begin() + 4, cases[5].end()));
    {
        CFailureLog log;
        EXPECT_FALSE(spline->Load(in.File()));
    }
    EXPECT_EQ(Saved(*spline), good);
    CGMemFile closed(16, core_test::kMemReadWrite);
    closed.Close();
    // A closed stream gives no object.
    EXPECT_EQ(ReadVectorFunction(closed), nullptr);
}

} // namespace
