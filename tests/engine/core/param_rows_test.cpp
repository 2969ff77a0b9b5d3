// The property rows of a two-level class: listing, look-up, types, captions, every value kind
// through SetParam / GetParam, read-only rows, enumerations, flag sets and the array defaults.
#include "engine/core/param_rows.h"
#include "row_test_objects.h"
#include "test_objects.h"

#include "engine/core/utf_convert.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace DI20;
using core_test::CRowDerived;
using core_test::g_nLivingRowObjects;
using core_test::Text;

// Maps a null result to the text <null>, so EXPECT_EQ compares strings and a failing look-up shows
// that it returned nothing.
std::u16string Str(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string(u"<null>");
}

// For failure messages.
std::string Name(const char16_t* s) {
    return s ? Utf16ToUtf8(s) : std::string("<null>");
}

class ParamRows : public ::testing::Test {
protected:
    void SetUp() override { m_pObj = new CRowDerived; }
    // ClearControlLinks runs before the last Release. CRowBase's constructor raises
    // g_nLivingRowObjects and its destructor lowers it, so the check below shows whether that
    // Release destroyed the object.
    void TearDown() override {
        m_pObj->ClearControlLinks();
        m_pObj->Release();
        EXPECT_EQ(g_nLivingRowObjects, 0);
    }
    CRowDerived* m_pObj = nullptr;
};

TEST_F(ParamRows, ListsTheBaseRowsFirstThenTheDerivedOnes) {
    const int32_t count = m_pObj->GetParamCount();
    // CRowBase's table has 14 rows, two section markers and twelve rows, and CRowDerived's has 19,
    // two markers and seventeen rows. Both m_nShared rows are listed, although a look-up finds
    // only the derived one.
    EXPECT_EQ(count, 14 + 19);
    // Base rows come first: index 0 opens the base section, 13 closes it, and 14 opens the derived
    // section.
    EXPECT_EQ(Str(m_pObj->GetParamName(0)), u"Common properties");
    EXPECT_EQ(Str(m_pObj->GetParamName(13)), u"__Common properties");
    EXPECT_EQ(Str(m_pObj->GetParamName(14)), u"Derived properties");
    EXPECT_EQ(Str(m_pObj->GetParamName(count - 1)), u"__Derived properties");
    // Indexes past the end and negative indexes both give null rather than a row.
    EXPECT_EQ(m_pObj->GetParamName(count), nullptr);
    EXPECT_EQ(m_pObj->GetParamName(-1), nullptr);
    // Every listed name is found again with the type its row declares.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NE(m_pObj->GetParamType(m_pObj->GetParamName(i)), 0) << i;
}

TEST_F(ParamRows, TypesCaptionsAndTagsByName) {
    struct Case {
        const char16_t* name;
        int32_t type;
        const char16_t* caption;
    };
    // A section row's caption is its own name, and so is an unknown name's, whose type is 0. The
    // last two cases show that a change of letter case or a trailing space defeats the match.
    const Case cases[] = {
        {u"Common properties", EPT_SECTION_BEGIN, u"Common properties"},
        {u"__Common properties", EPT_SECTION_END, u"__Common properties"},
        {u"__Derived properties", EPT_SECTION_END, u"__Derived properties"},
        {u"m_nCount", EPT_INT, u"Count"},
        {u"m_vPos", EPT_VEC3, u"Position"},
        {u"m_arrItems", EPT_ARRAY, u"Items"},
        {u"m_nShared", EPT_FLOAT, u"Shared"}, // the derived row hides the base row of that name
        {u"m_nunknown", 0, u"m_nunknown"},
        {u"m_ncount", 0, u"m_ncount"}, // names compare exactly
        {u"m_nCount ", 0, u"m_nCount "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pObj->GetParamType(c.name), c.type) << Name(c.name);
        EXPECT_EQ(Str(m_pObj->GetParamCaption(c.name)), c.caption) << Name(c.name);
    }
    // Only rows given Editor(...) or ObjectClass(...) answer these; any other row gives null or 0.
    // The 768 is the number in the m_pChild row's ObjectClass.
    EXPECT_EQ(Str(m_pObj->GetParamEditorType(u"m_strName")), u"CGString_ObjectName");
    EXPECT_EQ(m_pObj->GetParamEditorType(u"m_nCount"), nullptr);
    EXPECT_EQ(m_pObj->GetParamObjectClassID(u"m_pChild"), 768);
    EXPECT_EQ(m_pObj->GetParamObjectClassID(u"m_nCount"), 0);
}

TEST_F(ParamRows, ANullNameFindsNothing) {
    CEditParamValue v;
    v.m_nValue = 3;
    v.m_nType = EPT_INT;
    EXPECT_EQ(m_pObj->GetParamType(nullptr), 0);
    EXPECT_EQ(m_pObj->GetParamCaption(nullptr), nullptr);
    EXPECT_EQ(m_pObj->GetParamEditorType(nullptr), nullptr);
    EXPECT_EQ(m_pObj->GetParamObjectClassID(nullptr), 0);
    EXPECT_EQ(m_pObj->GetParamEnumCount(nullptr), 0);
    EXPECT_FALSE(m_pObj->SetParam(nullptr, v));
    EXPECT_FALSE(m_pObj->GetParam(nullptr, v));
    EXPECT_FALSE(m_pObj->IsControllableParam(nullptr));
    EXPECT_EQ(m_pObj->GetParamPtr(nullptr), nullptr);
}

TEST_F(ParamRows, ARecordOfAnotherTypeIsRefusedAndChangesNothing) {
    m_pObj->m_nCount = 4;
    CEditParamValue v;
    v.m_fValue = 9.0f;
    v.m_nValue = 9;
    v.m_nType = EPT_FLOAT;
    // The record's m_nValue already holds 9, yet a type code other than the row's EPT_INT is
    // refused and the member keeps 4. EPT_NONE is refused the same way.
    EXPECT_FALSE(m_pObj->SetParam(u"m_nCount", v));
    EXPECT_EQ(m_pObj->m_nCount, 4);
    v.m_nType = EPT_NONE;
    EXPECT_FALSE(m_pObj->SetParam(u"m_nCount", v));
    EXPECT_EQ(m_pObj->m_nCount, 4);
    // An unknown name is refused as well.
    EXPECT_FALSE(m_pObj->SetParam(u"m_nUnknown", v));
}

TEST_F(ParamRows, ReadOnlyRowsRefuseWritesAndStillRead) {
    m_pObj->m_fTotal = 1.0f;
    m_pObj->m_fSum = 2.0f;
    m_pObj->m_fHidden = 3.0f;
    // m_fTotal and m_fSum are read-only only through the markers in their captions, written in two
    // spellings, and m_fHidden through ReadOnly(). GetParam still succeeds and overwrites the 42
    // left in the record.
    for (const char16_t* name : {u"m_fTotal", u"m_fSum", u"m_fHidden"}) {
        CEditParamValue v;
        v.m_fValue = 42.0f;
        v.m_nType = EPT_FLOAT;
        EXPECT_FALSE(m_pObj->SetParam(name, v)) << Name(name);
        EXPECT_TRUE(m_pObj->GetParam(name, v)) << Name(name);
        EXPECT_NE(v.m_fValue, 42.0f) << Name(name);
    }
    // A read-only row offers nothing to controllers either.
    EXPECT_EQ(m_pObj->GetParamPtr(u"m_fSum"), nullptr);
    // A row with only a getter cannot be written.
    m_pObj->m_nCount = 21;
    CEditParamValue v;
    // m_nDouble's getter answers twice m_nCount, so 21 reads back as 42.
    ASSERT_TRUE(m_pObj->GetParam(u"m_nDouble", v));
    EXPECT_EQ(v.m_nValue, 42);
    // The row has a getter but no member and no setter, so the write is refused.
    EXPECT_FALSE(m_pObj->SetParam(u"m_nDouble", v));
}

// Every kind of value goes in through SetParam and comes back through GetParam unchanged, and
// lands in the member.
TEST_F(ParamRows, EveryValueKindRoundTrips) {
    CRowDerived& o = *m_pObj;
    // The probe starts with the test's one reference. The loop's records take and drop their own
    // references, so afterwards only the member's extra reference remains.
    auto* child = new core_test::CProbe;
    struct Case {
        const char16_t* name;
        int32_t type;
        std::function<void(CEditParamValue&)> fill;
        std::function<void(const CEditParamValue&)> checkRecord;
        std::function<bool()> checkMember;
    };
    CGColorLine line;
    line.Insert({0.0f, {1, 0, 0, 1}});
    line.Insert({1.0f, {0, 0, 1, 1}});
    // m_nEnabled is a bool row over an integer member, so true lands as 1. The flag value
    // 0x80000041 has its top bit set and must survive the trip through the signed m_nValue.
    const Case cases[] = {
        {u"m_nCount", EPT_INT, [](CEditParamValue& v) { v.m_nValue = -7; },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_nValue, -7); }, [&] { return o.m_nCount == -7; }},
        {u"m_fSpeed", EPT_FLOAT, [](CEditParamValue& v) { v.m_fValue = 2.5f; },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_fValue, 2.5f); }, [&] { return o.m_fSpeed == 2.5f; }},
        {u"m_blOn", EPT_BOOL, [](CEditParamValue& v) { v.m_blValue = true; },
         [](const CEditParamValue& v) { EXPECT_TRUE(v.m_blValue); }, [&] { return o.m_blOn; }},
        {u"m_nEnabled", EPT_BOOL, [](CEditParamValue& v) { v.m_blValue = true; },
         [](const CEditParamValue& v) { EXPECT_TRUE(v.m_blValue); }, [&] { return o.m_nEnabled == 1; }},
        {u"m_dwColor", EPT_COLOR,
         [](CEditParamValue& v) {
             // r 1, g 0, b 1 and a 0 stored as the ARGB word m_dwColor give alpha 00, red FF,
             // green 00 and blue FF: 0x00FF00FF.
             v.m_colValue = {1.0f, 0.0f, 1.0f, 0.0f};
         },
         [](const CEditParamValue& v) {
             EXPECT_EQ(v.m_colValue.r, 1.0f);
             EXPECT_EQ(v.m_colValue.g, 0.0f);
             EXPECT_EQ(v.m_colValue.b, 1.0f);
             EXPECT_EQ(v.m_colValue.a, 0.0f);
         },
         [&] { return o.m_dwColor == 0x00FF00FFu; }},
        {u"m_colTint", EPT_COLOR,
         [](CEditParamValue& v) {
             v.m_colValue = {0.1f, 0.2f, 0.3f, 0.4f};
         },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_colValue.a, 0.4f); },
         [&] { return o.m_colTint.g == 0.2f; }},
        {u"m_nMode", EPT_ENUM, [](CEditParamValue& v) { v.m_nValue = 9; },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_nValue, 9); }, [&] { return o.m_nMode == 9; }},
        {u"m_dwFlags", EPT_FLAGS, [](CEditParamValue& v) { v.m_nValue = static_cast<int32_t>(0x80000041u); },
         [](const CEditParamValue& v) { EXPECT_EQ(static_cast<uint32_t>(v.m_nValue), 0x80000041u); },
         [&] { return o.m_dwFlags == 0x80000041u; }},
        {u"m_strName", EPT_STRING, [](CEditParamValue& v) { v.m_strValue.Assign(u"stobj_7"); },
         [](const CEditParamValue& v) { EXPECT_EQ(Text(v.m_strValue), u"stobj_7"); },
         [&] { return Text(o.m_strName) == u"stobj_7"; }},
        {u"m_strHelp", EPT_HELP_TEXT, [](CEditParamValue& v) { v.m_strValue.Assign(u"Read me"); },
         [](const CEditParamValue& v) { EXPECT_EQ(Text(v.m_strValue), u"Read me"); },
         [&] { return Text(o.m_strHelp) == u"Read me"; }},
        {u"m_vPos", EPT_VEC3, [](CEditParamValue& v) { v.m_v3Value.Set(1, 2, 3); },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_v3Value.z, 3.0f); },
         [&] { return o.m_vPos.y == 2.0f; }},
        {u"m_v2Size", EPT_VEC2, [](CEditParamValue& v) { v.m_v2Value.Set(4, 5); },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_v2Value.y, 5.0f); },
         [&] { return o.m_v2Size.x == 4.0f; }},
        {u"m_mWorld", EPT_MATRIX, [](CEditParamValue& v) { v.m_mValue = kIdentityMatrix; },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_mValue.m[15], 1.0f); },
         [&] { return std::memcmp(&o.m_mWorld, &kIdentityMatrix, sizeof(CGMatrix)) == 0; }},
        {u"m_rcArea", EPT_RECT,
         [](CEditParamValue& v) {
             // Five values: the third lands in the rect's right edge and the fifth reads back as
             // z.
             v.SetRect({1, 2, 3, 4, 5});
         },
         [](const CEditParamValue& v) { EXPECT_EQ(v.GetRect().z, 5.0f); },
         [&] { return o.m_rcArea.right == 3.0f; }},
        {u"m_rcCells", EPT_INT_RECT,
         [](CEditParamValue& v) {
             v.SetIntRect({1, 2, 3, 4});
         },
         [](const CEditParamValue& v) { EXPECT_EQ(v.GetIntRect().bottom, 4); },
         [&] { return o.m_rcCells.left == 1; }},
        {u"m_range", EPT_FLOAT_RANGE,
         [](CEditParamValue& v) {
             v.m_rangeValue = {0.5f, 1.5f};
         },
         [](const CEditParamValue& v) { EXPECT_EQ(v.m_rangeValue.fMax, 1.5f); },
         [&] { return o.m_range.fMin == 0.5f; }},
        {u"m_colorLine", EPT_COLOR_LINE, [&](CEditParamValue& v) { v.m_colorLine.Assign(line); },
         [](const CEditParamValue& v) {
             ASSERT_EQ(v.m_colorLine.GetKeyCount(), 2);
             // With red keyed at 0 and blue at 1, the test expects blue 0.5 halfway between them.
             EXPECT_EQ(v.m_colorLine.GetValue(0.5f).b, 0.5f);
         },
         [&] { return o.m_colorLine.GetKeyCount() == 2 && o.m_colorLine.GetKey(1)->color.b == 1.0f; }},
        {u"m_pChild", EPT_OBJECT, [&](CEditParamValue& v) { v.SetObject(child); },
         [&](const CEditParamValue& v) {
             // GetObject hands out an added reference, so it is released here to keep the final
             // count exact.
             CEditParams* got = v.GetObject();
             EXPECT_EQ(got, child);
             if (got) got->Release();
         },
         [&] { return o.m_pChild == child; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.name));
        CEditParamValue in;
        // fill runs before the type code is set, so the code set afterwards is the one SetParam
        // sees, even where fill's setter stored its own.
        c.fill(in);
        in.m_nType = c.type;
        ASSERT_TRUE(o.SetParam(c.name, in));
        EXPECT_TRUE(c.checkMember());
        CEditParamValue out;
        ASSERT_TRUE(o.GetParam(c.name, out));
        EXPECT_EQ(out.m_nType, c.type);
        c.checkRecord(out);
    }
    // The member holds the object: the test's reference, the member's.
    EXPECT_EQ(child->GetRefCount(), 2);
    CEditParamValue none;
    // A null object still marks the record EPT_OBJECT, so SetParam accepts it and clears the
    // member. That drops the member's reference and the count falls from 2 to 1.
    none.SetObject(nullptr);
    EXPECT_TRUE(o.SetParam(u"m_pChild", none));
    EXPECT_EQ(child->GetRefCount(), 1);
    // Releases the test's own reference, which destroys the probe.
    child->Release();
}

TEST_F(ParamRows, FileNamesCarryTheirFilter) {
    CEditParamValue in;
    // No filter is passed in; the one read back is the m_strFile row's Filter. That filter is 58
    // UTF-16 units, counting each embedded NUL and the closing one.
    in.SetFileName(u"pic.png", nullptr, 0);
    ASSERT_TRUE(m_pObj->SetParam(u"m_strFile", in));
    EXPECT_EQ(Text(m_pObj->m_strFile), u"pic.png");
    CEditParamValue out;
    ASSERT_TRUE(m_pObj->GetParam(u"m_strFile", out));
    EXPECT_EQ(out.m_nType, EPT_FILE_NAME);
    EXPECT_EQ(Text(out.m_strValue), u"pic.png");
    static const char16_t filter[] = u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0";
    ASSERT_EQ(out.m_strFilter.GetLength(), 58);
    EXPECT_EQ(std::memcmp(out.m_strFilter.GetBuffer(), filter, sizeof(filter)), 0);
}

TEST_F(ParamRows, SettersDecideAndCommandsRun) {
    testsupport::SIntValue v(25);
    // 25 is above the setter's ceiling of 10 and is clamped. -1 makes the setter return false,
    // which SetParam reports while the member keeps 10.
    EXPECT_TRUE(m_pObj->SetParam(u"m_nLevel", v));
    EXPECT_EQ(m_pObj->m_nLevel, 10); // clamped
    v.m_nValue = -1;
    EXPECT_FALSE(m_pObj->SetParam(u"m_nLevel", v)); // refused by the setter
    EXPECT_EQ(m_pObj->m_nLevel, 10);

    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    // A command row has only a setter. Each SetParam runs it once, so two calls give two resets,
    // and the row still reads back with type EPT_COMMAND.
    EXPECT_TRUE(m_pObj->SetParam(u"m_btnReset", command));
    EXPECT_TRUE(m_pObj->SetParam(u"m_btnReset", command));
    EXPECT_EQ(m_pObj->m_nResets, 2);
    CEditParamValue read;
    EXPECT_TRUE(m_pObj->GetParam(u"m_btnReset", read));
    EXPECT_EQ(read.m_nType, EPT_COMMAND);
    // Section rows read as their type code and take no value.
    EXPECT_TRUE(m_pObj->GetParam(u"Common properties", read));
    EXPECT_EQ(read.m_nType, EPT_SECTION_BEGIN);
    EXPECT_FALSE(m_pObj->SetParam(u"Common properties", read));
}

TEST_F(ParamRows, EnumerationsAndFlagSets) {
    EXPECT_EQ(m_pObj->GetParamEnumCount(u"m_nMode"), 3);
    EXPECT_EQ(m_pObj->GetParamEnumValueType(u"m_nMode"), EPT_INT);
    ASSERT_NE(m_pObj->GetParamEnumNames(u"m_nMode"), nullptr);
    EXPECT_EQ(Str(m_pObj->GetParamEnumNames(u"m_nMode")[2]), u"Fast");
    EXPECT_EQ(m_pObj->GetParamEnumValues(u"m_nMode")[1], 5);
    EXPECT_EQ(m_pObj->GetParamFlagCount(u"m_nMode"), 0);

    EXPECT_EQ(m_pObj->GetParamFlagCount(u"m_dwFlags"), 2);
    EXPECT_EQ(Str(m_pObj->GetParamFlagNames(u"m_dwFlags")[1]), u"Enabled");
    EXPECT_EQ(m_pObj->GetParamFlagValues(u"m_dwFlags")[1], 0x40u);
    EXPECT_EQ(m_pObj->GetParamEnumCount(u"m_dwFlags"), 0);
    EXPECT_EQ(m_pObj->GetParamEnumNames(u"m_dwFlags"), nullptr);

    EXPECT_EQ(m_pObj->GetParamEnumCount(u"m_nCount"), 0);
    EXPECT_EQ(m_pObj->GetParamEnumValueType(u"m_nCount"), 0);
    EXPECT_EQ(m_pObj->GetParamFlagValues(u"m_nCount"), nullptr);
}

TEST_F(ParamRows, AddArrayElementOfKindFollowsTheClassesAppend) {
    for (int32_t result : {-1, 0, 1}) {
        m_pObj->m_nAddResult = result;
        // Only the sign of the result is compared. CRowBase answers m_arrItems with m_nAddResult,
        // and an unknown array name gives a negative result.
        EXPECT_EQ(m_pObj->AddArrayElementOfKind(u"m_arrItems", 1234) >= 0, result >= 0) << result;
    }
    EXPECT_LT(m_pObj->AddArrayElementOfKind(u"m_arrOther", 1), 0);
}

TEST_F(ParamRows, ControllableRowsOfferStorageOrSetter) {
    struct Case {
        const char16_t* name;
        bool controllable;
        void* storage;
        bool setter;
    };
    // Only rows marked Controllable() pass. The plain float and vector members offer their
    // storage, and m_nLevel offers its setter instead. m_dwTint, stored as a word, offers neither
    // and is written through SetParam.
    const Case cases[] = {
        {u"m_fSpeed", true, &m_pObj->m_fSpeed, false}, // a plain member: direct storage
        {u"m_vPos", true, &m_pObj->m_vPos, false},
        {u"m_nLevel", true, nullptr, true},  // writes keep going through the setter
        {u"m_dwTint", true, nullptr, false}, // an ARGB word is not a record colour: SetParam
        {u"m_nCount", false, nullptr, false},
        {u"m_nUnknown", false, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pObj->IsControllableParam(c.name), c.controllable) << Name(c.name);
        EXPECT_EQ(m_pObj->GetParamPtr(c.name), c.storage) << Name(c.name);
        EXPECT_EQ(m_pObj->GetParamSetter(c.name) != nullptr, c.setter) << Name(c.name);
    }
}

} // namespace
