/*
 * Checks the wide string class against its observable behaviour. It covers the binary record
 * written by Save and read by Load (a four-byte little-endian unit count followed by the UTF-16LE
 * units), capacity growth, trimming, number parsing and formatting, line reading, hashing,
 * comparisons, searches and edits, the profile byte buffers and the owning string array. Each test
 * builds its strings and in-memory streams locally, drives them only through public methods and
 * compares the resulting bytes or text with fixed expectations. The profile-buffer test uses the
 * shared global buffers, so it resets them before use and frees them afterwards.
 */
#include "engine/core/byte_buffer.h"
#include "engine/core/cg_string.h"
#include "engine/core/crc32.h"
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "platform/files/win_constants.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace DI20;
using core_test::Text;

// Both rights are needed because most tests write a record and then seek back to read it from the
// same stream.
constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

std::vector<uint8_t> Bytes(CGMemFile& f) {
    // Copies the stream's data up to the size GetSize(false) reports, so tests can compare a
    // record byte for byte.
    return {f.GetData(), f.GetData() + f.GetSize(false)};
}

// A readable memory stream holding the given bytes, positioned at 0.
void Fill(CGMemFile& f, const std::vector<uint8_t>& bytes) {
    // An empty list writes nothing, and the seek to the start lets the next Load begin at the
    // first byte.
    if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
}

TEST(String, SavesAsCountThenUnits) {
    CGMemFile f(64, kReadWrite);
    CGString s;
    s.Assign(u"ab");
    ASSERT_TRUE(s.Save(f));
    // The count 2 comes first as four little-endian bytes, then 'a' (0x61) and 'b' (0x62) as two
    // bytes each, with no terminator written.
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{2, 0, 0, 0, 0x61, 0, 0x62, 0}));
}

// A text cut through its buffer saves up to the NUL, and Save leaves the length counted there.
TEST(String, SaveRecountsTheLengthToTheFirstNul) {
    CGMemFile f(64, kReadWrite);
    CGString s;
    s.Assign(u"abcde");
    // The NUL is written straight into the buffer, past the class, so the stored length of 5 is
    // stale until Save looks at the text.
    s.GetBuffer()[2] = 0;
    ASSERT_EQ(s.GetLength(), 5);
    ASSERT_TRUE(s.Save(f));
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{2, 0, 0, 0, 0x61, 0, 0x62, 0}));
    EXPECT_EQ(s.GetLength(), 2);
}

TEST(String, EmptyAndNeverFilledSaveAsFourZeroBytesAndLoadBackEmpty) {
    CGString never, emptied;
    emptied.Assign(u"xyz");
    emptied.Empty();
    // The same checks run for a string that was never given text and for one emptied after use.
    for (CGString* s : {&never, &emptied}) {
        CGMemFile f(64, kReadWrite);
        ASSERT_TRUE(s->Save(f));
        EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{0, 0, 0, 0}));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        CGString back;
        EXPECT_TRUE(back.Load(f));
        EXPECT_EQ(back.GetLength(), 0);
        EXPECT_EQ(back.GetBuffer(), nullptr); // a count of 0 allocates nothing
    }
}

TEST(String, LoadCutsAtAStoredNulAndEndsAReusedBuffer) {
    CGMemFile f(64, kReadWrite);
    // The record claims 3 units: 'a', NUL, 'b'. Load keeps only what comes before the stored NUL,
    // giving length 1.
    Fill(f, {3, 0, 0, 0, 'a', 0, 0, 0, 'b', 0});
    CGString s;
    ASSERT_TRUE(s.Load(f));
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(Text(s), u"a");

    // The first Load leaves "abcdef" in the buffer. The shorter second text must be terminated
    // inside that buffer, or its old tail would show after "xy".
    CGMemFile g(64, kReadWrite);
    CGString a, b;
    a.Assign(u"abcdef");
    b.Assign(u"xy");
    a.Save(g);
    b.Save(g);
    g.Seek(0, SEEK_ORIGIN_BEGIN);
    CGString reused;
    ASSERT_TRUE(reused.Load(g));
    ASSERT_TRUE(reused.Load(g));
    EXPECT_EQ(Text(reused), u"xy");
}

TEST(String, LoadRefusesACountBeyondTheBytesLeft) {
    CGMemFile f(64, kReadWrite);
    Fill(f, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 2, 0, 3, 0}); // 0x7FFFFFFF units claimed, 6 bytes there
    CGString s;
    s.Assign(u"old");
    // Comparing the capacity afterwards shows the claimed count was checked against the bytes left
    // before anything was allocated.
    const int32_t capacityBefore = s.GetCapacity();
    EXPECT_FALSE(s.Load(f));
    // Once the count has been read but refused, the old text is dropped. Compare this with the
    // unreadable count further down, which keeps the text.
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), capacityBefore); // nothing was allocated for the claimed count

    CGMemFile odd(64, kReadWrite);
    Fill(odd, {3, 0, 0, 0, 'a', 0, 'b', 0, 'c'}); // one byte short
    EXPECT_FALSE(s.Load(odd));

    CGMemFile shortCount(64, kReadWrite);
    // Only two bytes are present, too few for the four-byte count.
    Fill(shortCount, {1, 0});
    s.Assign(u"kept");
    EXPECT_FALSE(s.Load(shortCount));
    EXPECT_EQ(Text(s), u"kept"); // the count itself could not be read

    CGMemFile closed(64, kReadWrite);
    // A closed stream fails in both directions.
    closed.Close();
    EXPECT_FALSE(s.Load(closed));
    EXPECT_FALSE(s.Save(closed));
}

TEST(String, GrowthAddsTheRequestTheStepAndTwo) {
    // Capacity after the first append is the request plus 35. For example, k = 5 gives 40 and k =
    // 100 gives 135.
    for (int k : {0, 1, 5, 100}) {
        CGString s;
        const std::u16string text(static_cast<size_t>(k), u'x');
        ASSERT_TRUE(s.Append(text.c_str()));
        EXPECT_EQ(s.GetCapacity(), k + 35) << k;
        EXPECT_EQ(s.GetLength(), k);
    }
    CGString s;
    EXPECT_FALSE(s.Append(nullptr));
    EXPECT_EQ(s.GetBuffer(), nullptr); // a null text gives no buffer
    EXPECT_TRUE(s.AppendChar(u'a'));
    // A single char appended to a string without a buffer gives a capacity of 42.
    EXPECT_EQ(s.GetCapacity(), 8 + 32 + 2);
}

TEST(String, TrimRemovesTheSetFromBothEnds) {
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"  ab \r\n", u"ab"}, {u"   ", u"   "}, {u"\tx", u"x"}, {u"x", u"x"}, {u"a b", u"a b"}, {u"", u""},
    };
    // With no argument, Trim removes spaces, tabs, CR and LF from both ends, while inner spaces
    // stay.
    for (const auto& c : cases) {
        CGString s;
        s.Assign(c.in);
        s.Trim();
        // The length is streamed on failure because char16_t text does not print as readable text.
        EXPECT_EQ(Text(s), c.out) << Text(s).size();
        EXPECT_EQ(s.GetLength(), static_cast<int32_t>(std::u16string(c.out).size()));
    }
}

// ToInt skips leading spaces, takes one optional sign and reads digits up to the first non-digit.
// With no digit read it answers the default (-5 here), and values past the int32 range clamp to
// INT32_MAX or INT32_MIN.
TEST(String, ToIntReadsLeadingDigits) {
    const struct {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u"12ab", 12},
        {u"ab", -5},
        {u"  -7", -7},
        {u"+5", 5},
        {u"", -5},
        {u"-", -5},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        CGString s;
        s.Assign(c.text);
        EXPECT_EQ(s.ToInt(-5), c.value) << Text(s).size();
    }
    CGString never;
    // A string that was never assigned has no text, so the default is returned.
    EXPECT_EQ(never.ToInt(9), 9);
}

// A null format and "%f" must give the same value. Overflow gives a signed infinity, underflow
// gives 0 and text with no number gives the default 7.
TEST(String, ToFloatReadsAFloatWithAPlainFormat) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char16_t* text;
        float value;
    } cases[] = {
        {u"1.5", 1.5f},    {u" -2.25x", -2.25f}, {u"abc", 7.0f}, {u"1e40", inf},
        {u"-1e400", -inf}, {u"1e-400", 0.0f},    {u"--1", 7.0f}, {u".5", 0.5f},
    };
    for (const auto& c : cases) {
        CGString s;
        s.Assign(c.text);
        EXPECT_EQ(s.ToFloat(nullptr, 7.0f), c.value);
        EXPECT_EQ(s.ToFloat(u"%f", 7.0f), c.value);
    }
    CGString s;
    s.Assign(u"1.5");
    EXPECT_EQ(s.ToFloat(u"%g", 7.0f), 1.5f);
}

TEST(String, AppendsNumbersLocaleIndependently) {
    CGString s;
    s.AppendFloat(0.5f);
    s.AppendChar(u' ');
    s.AppendFloat(2.0f);
    s.AppendChar(u' ');
    s.AppendFloat(1e6f);
    s.AppendChar(u' ');
    s.AppendInt(-3);
    s.AppendChar(u' ');
    s.AppendInt(INT32_MIN);
    // The expected text shows a dot as the decimal separator and the shortest form: 2.0 prints as
    // "2" and 1e6 as "1e+06".
    EXPECT_EQ(Text(s), u"0.5 2 1e+06 -3 -2147483648");
}

TEST(String, ReadLineGivesEachLineAndThenTheEnd) {
    CGMemFile f(64, kReadWrite);
    // "a\r\nb" yields "a", an empty line, then "b", so CR and LF here each end a line of their
    // own.
    f.WriteText(u"a\r\nb", false);
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    CGString s;
    std::vector<std::u16string> lines;
    bool atEnd = false;
    // The loop stops when ReadLine fails or reports the end, and the read that reports the end is
    // not kept.
    while (s.ReadLine(f, &atEnd) && !atEnd)
        lines.push_back(Text(s));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_TRUE(s.ReadLine(f)); // the result stays true at the end
    EXPECT_EQ(s.GetLength(), 0);

    CGMemFile bom(64, kReadWrite);
    // The leading U+FEFF unit is dropped rather than returned as part of the first line.
    bom.WriteText(u"\xFEFFx\n", false);
    bom.Seek(0, SEEK_ORIGIN_BEGIN);
    ASSERT_TRUE(s.ReadLine(bom, &atEnd));
    EXPECT_EQ(Text(s), u"x");
    EXPECT_FALSE(atEnd);
}

TEST(String, EveryChangeClearsTheHashFlag) {
    // Each lambda applies one changing method. After CalcHash sets the flag, every one of them
    // must clear it, and the index is streamed so a failure names the method.
    const std::vector<std::function<void(CGString&)>> changes = {
        [](CGString& s) { s.Append(u"x"); },
        [](CGString& s) { s.AppendChar(u'x'); },
        [](CGString& s) { s.Assign(u"q"); },
        [](CGString& s) { s.Prepend(u"x"); },
        [](CGString& s) { s.PrependDot(); },
        [](CGString& s) { s.Truncate(1); },
        [](CGString& s) { s.RemoveLast(); },
        [](CGString& s) { s.SetLength(5); },
        [](CGString& s) { s.Empty(); },
        [](CGString& s) { s.Trim(u"a   "); },
        [](CGString& s) { s.ReplaceWithBackslash(u'b'); },
        [](CGString& s) { s.AssignBytes(u"zz", 4); },
        [](CGString& s) { s.AppendInt(1); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        CGString s;
        s.Assign(u"abc");
        s.CalcHash();
        EXPECT_TRUE(s.IsHashValid());
        changes[i](s);
        EXPECT_FALSE(s.IsHashValid()) << i;
    }
}

TEST(String, HashIsTheCrcOfTheUtf16LeBytes) {
    CGString s;
    s.Assign(u"ab");
    // The hash covers only the units as little-endian bytes, with no count and no terminator.
    const uint8_t bytes[] = {0x61, 0, 0x62, 0};
    EXPECT_EQ(s.CalcHash(), Crc32(bytes, 4));
    EXPECT_EQ(s.GetHash(), Crc32(bytes, 4));
}

TEST(String, AssignmentsClampToTheSource) {
    CGString s;
    // AssignN copies at most n units and stops at the source's end. A count of 0 or a null source
    // returns false, and the count of 0 leaves length 0.
    EXPECT_TRUE(s.AssignN(u"abc", 10));
    EXPECT_EQ(Text(s), u"abc");
    EXPECT_TRUE(s.AssignN(u"abcdef", 2));
    EXPECT_EQ(Text(s), u"ab");
    EXPECT_FALSE(s.AssignN(u"abc", 0));
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_FALSE(s.AssignN(nullptr, 3));

    // AssignMid takes a start and a count. A count of -1 means up to the end, and a count past the
    // end is clamped, so (1, 50) on "abc" gives "bc".
    EXPECT_TRUE(s.AssignMid(u"abcdef", 1, 3));
    EXPECT_EQ(Text(s), u"bcd");
    EXPECT_TRUE(s.AssignMid(u"abcdef", 4, -1));
    EXPECT_EQ(Text(s), u"ef");
    EXPECT_TRUE(s.AssignMid(u"abc", 1, 50));
    EXPECT_EQ(Text(s), u"bc");
    EXPECT_FALSE(s.AssignMid(u"abc", 3, 5));
    EXPECT_FALSE(s.AssignMid(u"abc", 2, 1));
    EXPECT_FALSE(s.AssignMid(u"abc", -1, 1));

    s.Assign(u"longer text");
    EXPECT_TRUE(s.AssignBytes(u"xy", 3)); // rounded down to one unit
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(Text(s), u"x"); // a NUL follows the copied bytes
}

TEST(String, AppendAnsiDecodesUtf8) {
    CGString s;
    ASSERT_TRUE(s.AppendAnsi("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")); // é € 😀
    // The two-byte and three-byte sequences each become one unit, and the four-byte sequence
    // becomes a surrogate pair.
    EXPECT_EQ(Text(s), (std::u16string{0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_FALSE(s.AppendAnsi(nullptr));
}

TEST(String, UniqueStampStartsWithTheRandomPartAndEndsWithTheTime) {
    // Seeding makes the random part repeatable, so the first four units are fixed. The time is
    // read before and after the call, and the seconds after the last underscore must fall between
    // the two reads.
    SeedRandom(1);
    // The value is cast through uint32_t to int32_t, the same range ToInt parses back from the
    // tail.
    const auto before = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    CGString s;
    ASSERT_TRUE(s.AppendUniqueStamp());
    const auto after = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    const std::u16string text = Text(s);
    EXPECT_EQ(text.substr(0, 4), u"_81_");
    const size_t last = text.rfind(u'_');
    ASSERT_NE(last, std::u16string::npos);
    CGString tail;
    tail.Assign(text.substr(last + 1).c_str());
    const int32_t seconds = tail.ToInt(0);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

TEST(String, ComparisonsTreatMissingTextAsEqual) {
    CGString never, emptied, a, upper;
    emptied.Assign(u"q");
    emptied.Empty();
    a.Assign(u"a");
    upper.Assign(u"ABC");
    // A string with no text, or a null argument, compares as equal. An emptied string still
    // compares, as an empty text, so it sorts before "a".
    EXPECT_EQ(never.Compare(u"anything"), 0);
    EXPECT_EQ(never.CompareNoCase(u"anything"), 0);
    EXPECT_EQ(a.Compare(nullptr), 0);
    EXPECT_EQ(a.CompareNoCase(nullptr), 0);
    EXPECT_EQ(emptied.Compare(u"a"), -1);
    EXPECT_EQ(a.Compare(u""), 1);
    EXPECT_EQ(a.Compare(u"a"), 0);
    EXPECT_EQ(a.Compare(u"\xFFFF"), -1); // unsigned units
    EXPECT_EQ(upper.CompareNoCase(u"abc"), 0);
    CGString umlaut;
    umlaut.Assign(u"\x00C4");
    EXPECT_NE(umlaut.CompareNoCase(u"\x00E4"), 0); // only A-Z fold
}

TEST(String, SearchesAndEdits) {
    CGString s;
    s.Assign(u"a/b/c");
    // Find and ReverseFind return the index of the match, or -1 when there is none.
    // ReplaceWithBackslash returns how many units it replaced, here 2.
    EXPECT_EQ(s.Find(u"/b"), 1);
    EXPECT_EQ(s.Find(u"x"), -1);
    EXPECT_EQ(s.ReverseFind(u'/'), 3);
    EXPECT_EQ(s.FindBackslash(), -1);
    EXPECT_EQ(s.ReplaceWithBackslash(u'/'), 2);
    EXPECT_EQ(Text(s), u"a\\b\\c");
    EXPECT_EQ(s.FindBackslash(), 1);
    EXPECT_TRUE(s.Prepend(u"x"));
    EXPECT_TRUE(s.PrependDot());
    EXPECT_EQ(Text(s), u".xa\\b\\c");
    // Truncating past the current length fails, and a negative length empties the string.
    EXPECT_FALSE(s.Truncate(50));
    EXPECT_TRUE(s.Truncate(-3));
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_FALSE(s.RemoveLast());
    // On an empty string with a buffer, index 0 reads the terminator.
    EXPECT_EQ(s.GetAt(0), 0);
    CGString never;
    EXPECT_EQ(never.Find(u"a"), -1);
    EXPECT_FALSE(never.HasText());
}

TEST(String, AppendingItsOwnTextSurvivesTheGrowth) {
    // Each append doubles the text, 10 to 20, 40, 80 and 160 units. The argument points into the
    // very buffer that the append must grow.
    CGString s;
    s.Assign(u"0123456789");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(s.Append(s.GetBuffer()));
    EXPECT_EQ(s.GetLength(), 160);
    // Assigning from offset 150 of its own buffer must give the last ten units.
    ASSERT_TRUE(s.Assign(s.GetBuffer() + 150));
    EXPECT_EQ(Text(s), u"0123456789");
}

TEST(String, ProfileBufferRoundTrip) {
    // The profile buffers are shared globals, so the size is reset to 0 before use; otherwise
    // bytes from earlier writes would enter the size check.
    CGByteBuffer& out = GetProfileWriteBuffer();
    ASSERT_TRUE(out.Reserve(4096));
    out.ZeroFrom(0);
    out.SetSize(0);
    CGString a, empty;
    a.Assign(u"Player one");
    ASSERT_TRUE(a.WriteToProfileBuffer());
    ASSERT_TRUE(empty.WriteToProfileBuffer());
    // Each record is a four-byte count plus two bytes per unit: "Player one" gives 4 + 20 and the
    // empty string gives 4.
    EXPECT_EQ(out.GetSize(), 4u + 20u + 4u);

    CGByteBuffer& in = GetProfileReadBuffer();
    ASSERT_TRUE(in.Allocate(out.GetSize()));
    // The read buffer receives a copy of the written bytes, and ReadFromBuffer consumes the
    // records in the order they were written.
    ASSERT_EQ(in.Assign(out.GetData(), out.GetSize()), out.GetSize());
    CGString back, back2;
    back2.Assign(u"stale");
    ASSERT_TRUE(back.ReadFromBuffer(in));
    ASSERT_TRUE(back2.ReadFromBuffer(in));
    EXPECT_EQ(Text(back), u"Player one");
    // Reading the empty record replaces the stale text with an empty one.
    EXPECT_EQ(back2.GetLength(), 0);
    // Both global buffers are freed so later tests start without them.
    in.Free();
    out.Free();
}

TEST(String, BufferCountAboveTheBytesLeftFails) {
    CGByteBuffer b;
    ASSERT_TRUE(b.Allocate(8));
    // The buffer holds 8 bytes: 4 for the count, leaving 4 where 3 units need 6.
    const int32_t count = 3; // six bytes claimed, four there
    std::memcpy(b.GetData(), &count, 4);
    CGString s;
    s.Assign(u"old");
    EXPECT_FALSE(s.ReadFromBuffer(b));
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(String, CompareStringKeyOrdersRecordsThatBeginWithAString) {
    // The key is the record's first member, as the comparator needs.
    struct CPair {
        CGString strKey;
        int nValue = 0;
    };
    TSortedObjectArray<CPair> table(CompareStringKey);
    for (const char16_t* key : {u"m", u"c", u"x", u"a"}) {
        auto* p = new CPair;
        p->strKey.Assign(key);
        // InsertPointer returns a non-negative position when the record was placed.
        ASSERT_GE(table.InsertPointer(p), 0);
    }
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_EQ(Text(table.GetAt(0)->strKey), u"a");
    EXPECT_EQ(Text(table.GetAt(3)->strKey), u"x");
    CGString key;
    key.Assign(u"m");
    const CGString* pKey = &key;
    // Find takes the address of a pointer to the key, the same shape as a table slot.
    EXPECT_EQ(table.Find(pKey), table.GetAt(2));
    EXPECT_EQ(CompareStringKey(nullptr, &pKey), 0);
}

TEST(String, DuplicateWideStringCopies) {
    // The copy is freed with FreeWideString, and a null source gives null.
    char16_t* copy = DuplicateWideString(u"abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"abc");
    FreeWideString(copy);
    EXPECT_EQ(DuplicateWideString(nullptr), nullptr);
}

TEST(StringArray, ClearingDeletesTheStrings) {
    CGStringArray arr;
    for (int i = 0; i < 3; ++i) {
        auto* s = new CGString;
        s->AppendInt(i);
        ASSERT_TRUE(arr.AddPointer(s));
    }
    CGString* taken = arr.GetAt(1);
    // Because EraseAt does not delete, the test deletes the taken string itself.
    ASSERT_TRUE(arr.EraseAt(1)); // removed without deleting
    EXPECT_EQ(Text(*taken), u"1");
    delete taken;
    // Clear drops the strings but keeps a capacity of 8. After that, DeleteAll also releases the
    // storage, leaving capacity 0.
    arr.Clear();
    EXPECT_EQ(arr.GetCount(), 0u);
    EXPECT_EQ(arr.GetCapacity(), 8u);
    arr.AddPointer(new CGString);
    arr.DeleteAll();
    EXPECT_EQ(arr.GetCapacity(), 0u);
}

} // namespace
