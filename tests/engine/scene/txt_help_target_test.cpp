/*
 * Checks the help-text table and the target string, both read from records built by CRecordBuilder
 * and written to memory files. The table is tested for loading, duplicate keys, choosing its
 * current entry, saving in key order, removal and bad counts. The target string is tested for a
 * save and load round trip, the display value of its state, and older and newer record versions.
 */
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using events_test::CRecordBuilder;

namespace {
std::u16string Text(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string(u"<null>");
}
} // namespace

// Four entries are loaded, but the duplicate key a is dropped. Of the two entries with the
// smallest id, 3, the current one is c, the later in key order.
TEST(TxtHelpArray, CurrentIsTheLastOfTheSmallestIds) {
    CRecordBuilder b;
    b.Int32(1).Int32(4);
    b.Int32(3).String(u"c").String(u"text c");
    b.Int32(5).String(u"a").String(u"text a");
    b.Int32(3).String(u"b").String(u"text b");
    b.Int32(9).String(u"a").String(u"second a"); // a duplicate key keeps the first entry
    auto table = TRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
    ASSERT_TRUE(table->Load(b.File()));
    ASSERT_EQ(table->GetCount(), 3);
    EXPECT_EQ(Text(table->GetCurrentText()), u"text c");
    EXPECT_EQ(Text(table->FindByKey(u"a")->strText.GetText()), u"text a");
    // The next id is 10, one past the dropped duplicate's id 9, so that id still counts.
    EXPECT_EQ(table->GetNextId(), 10);
    EXPECT_EQ(table->FindByKey(u""), nullptr);
    EXPECT_EQ(table->FindByKey(nullptr), nullptr);
    // An index past the end gives -1.
    EXPECT_EQ(table->GetIdAt(7), -1);

    // Save writes key order.
    CGMemFile out(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(table->Save(out));
    CRecordBuilder expect;
    expect.Int32(1).Int32(3);
    expect.Int32(5).String(u"a").String(u"text a");
    expect.Int32(3).String(u"b").String(u"text b");
    expect.Int32(3).String(u"c").String(u"text c");
    const auto want = expect.GetBytes();
    ASSERT_EQ(out.GetSize(false), want.size());
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + want.size()), want);

    // After c is removed, b is the only entry left with id 3, so it becomes current.
    EXPECT_TRUE(table->Remove(u"c"));
    EXPECT_EQ(Text(table->GetCurrentText()), u"text b");
    EXPECT_FALSE(table->Remove(u"c"));
    table->Clear();
    EXPECT_EQ(table->GetCurrentText(), nullptr);
    EXPECT_EQ(table->IndexOfCurrent(), -1);
}

// Each record holds only one entry, so a count far too large, all ones, or 16 must all make Load
// fail.
TEST(TxtHelpArray, BadRecordsFail) {
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x10u}) {
        CRecordBuilder b;
        b.Int32(1).UInt32(count).Int32(1).String(u"k").String(u"t");
        auto table = TRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
        EXPECT_FALSE(table->Load(b.File())) << count;
    }
}

TEST(TargetString, RecordAndState) {
    auto t = TRefPtr<CGTargetString>::Adopt(new CGTargetString);
    t->SetId(u"goal");
    t->SetState(1);
    // State 1 gives a display value of 1.0, and state 2 gives 0.0.
    EXPECT_EQ(t->GetDisplayValue(), 1.0f);
    t->SetAge(4);
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(t->Save(f));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    auto back = TRefPtr<CGTargetString>::Adopt(new CGTargetString);
    ASSERT_TRUE(back->Load(f));
    EXPECT_EQ(back->GetAge(), 4);
    EXPECT_EQ(back->GetState(), 1);
    back->SetState(2);
    EXPECT_EQ(back->GetDisplayValue(), 0.0f);

    // A version-1 record has no age, so the age loads as 0.
    CRecordBuilder v1;
    v1.Int32(1).Int32(3).Float32(0.5f).String(u"old");
    auto old = TRefPtr<CGTargetString>::Adopt(new CGTargetString);
    ASSERT_TRUE(old->Load(v1.File()));
    EXPECT_EQ(old->GetAge(), 0);
    EXPECT_EQ(std::u16string(old->GetId().GetText()), u"old");

    CRecordBuilder v3;
    v3.Int32(3).Int32(3).Float32(0.5f).String(u"new").Int32(1);
    // A version-3 record is refused, even by an object that has already loaded successfully.
    EXPECT_FALSE(old->Load(v3.File()));
}
