// The wide formatter and the wide scanner.
#include "engine/core/cg_string.h"
#include "engine/core/utf_convert.h"
#include "engine/core/wide_format.h"
#include "engine/core/wide_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace DI20;

namespace {

// Formats into a 512-unit stack buffer and builds the string from the returned count, so any
// expected result here must fit in 511 units plus the terminator; the 1e300 case only needs more
// than 300.
template <class... Args>
std::u16string F(const char16_t* format, const Args&... args) {
    char16_t out[512];
    // The returned count excludes the terminator: BoundedOutput shows a capacity of 4 with
    // "abcdef" giving 3.
    const int32_t n = FormatWide(out, 512, format, args...);
    return std::u16string(out, static_cast<size_t>(n));
}

} // namespace

// The rows follow printf where they can: the sign takes a place inside the zero-padded width (-1
// with %05d gives "-0001"), and the hex width follows the argument's own size (int -1 gives 8
// digits, int64_t -1 gives 16) whatever length letters are written. A conversion with no argument
// left, an unknown letter, a star width or a lone trailing percent is copied as written. An
// argument of another kind than its letter prints in its own form.
TEST(WideFormat, Conversions) {
    CGString str;
    // A CGString passed to %s prints its text, shown by the "cg" in the string row.
    str.Assign(u"cg");
    const double inf = std::numeric_limits<double>::infinity();
    // Every F call runs while the array is built, before any expectation is checked.
    const struct {
        std::u16string got;
        std::u16string expected;
    } cases[] = {
        {F(u"%5d|%-5d|%05d|%x|%X|%u|%+d", 42, 42, 42, 42, 42, 42, 42), u"   42|42   |00042|2a|2A|42|+42"},
        {F(u"%5d|%-5d|%05d|%x|%X|%u|%+d", -1, -1, -1, -1, -1, -1, -1),
         u"   -1|-1   |-0001|ffffffff|FFFFFFFF|4294967295|-1"},
        {F(u"% d|%.3d|%#x|%#X|%#x", 5, 7, 255, 255, 0), u" 5|007|0xff|0XFF|0"},
        {F(u"%d|%u|%x", int64_t{12345678901}, uint64_t{18446744073709551615u}, int64_t{-1}),
         u"12345678901|18446744073709551615|ffffffffffffffff"},
        {F(u"%hd|%ld|%lld|%I64d|%lu", 1, 2, 3, 4, 5u), u"1|2|3|4|5"},
        {F(u"[%s|%s|%s|%s]", u"wide", str, "\xC3\xA9", nullptr), u"[wide|cg|\u00E9|(null)]"},
        {F(u"[%6s|%-6s|%.2s]", u"ab", u"ab", u"abcdef"), u"[    ab|ab    |ab]"},
        {F(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {F(u"%s", static_cast<const char*>(nullptr)), u"(null)"},
        {F(u"%c%c%c", u'A', 0x1F600, 'z'), u"A\U0001F600z"},
        {F(u"%g|%g|%g|%g|%g", 0.5, 1e6, 100000.0, 1e-5, 0.0001), u"0.5|1e+06|100000|1e-05|0.0001"},
        {F(u"%g|%G|%#g|%.3g|%g", 2.0f, 1e-10, 1.0, 3.14159, 123456789.0),
         u"2|1E-10|1.00000|3.14|1.23457e+08"},
        {F(u"%f|%.2f|%8.3f|%-8.1f|%08.2f|%+.1f", 1.5, 3.14159, 3.14159, 2.0, -3.5, 2.0),
         u"1.500000|3.14|   3.142|2.0     |-0003.50|+2.0"},
        {F(u"%e|%.2E|%.0f|%#.0f", 12345.678, 0.000123, 7.0, 7.0), u"1.234568e+04|1.23E-04|7|7."},
        {F(u"%f|%f|%5.1f", inf, -inf, std::numeric_limits<double>::quiet_NaN()), u"inf|-inf|  nan"},
        {F(u"%f", 1e300).size() > 300 ? u"long" : u"short", u"long"},
        {F(u"100%%"), u"100%"},
        // Nothing is read that was not passed; other kinds print in their own form.
        {F(u"%s%d", u"x"), u"x%d"},
        {F(u"%5.2f and %s", 1.0), u" 1.00 and %s"},
        {F(u"C:\\a%d%s\\"), u"C:\\a%d%s\\"},
        {F(u"[%d|%s|%d|%f|%c]", u"text", 42, 2.5, 3, 1.5), u"[text|42|2.5|3|1.5]"},
        {F(u"%q%d|%", 5), u"%q5|%"},
        {F(u"%*d", 5), u"%*d"},
        {F(u"%d", true), u"1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << Utf16ToUtf8(c.expected);
}

TEST(WideFormat, BoundedOutput) {
    char16_t out[8];
    // Capacity counts the terminator: 4 units hold "abc" and the NUL, so 3 is returned.
    EXPECT_EQ(FormatWide(out, 4, u"abcdef"), 3);
    EXPECT_EQ(std::u16string(out), u"abc");
    // A surrogate pair that does not fit whole is left out.
    EXPECT_EQ(FormatWide(out, 3, u"a%s", u"\U0001F600"), 1);
    EXPECT_EQ(std::u16string(out), u"a");
    EXPECT_EQ(FormatWide(out, 4, u"a%s", u"\U0001F600"), 3);
    // Capacity 1 holds only the terminator, which is still written.
    EXPECT_EQ(FormatWide(out, 1, u"abc"), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(FormatWide(out, 8, nullptr), 0);
    EXPECT_EQ(FormatWide(nullptr, 8, u"x"), 0);

    CGString s;
    s.Assign(u">");
    ASSERT_TRUE(AppendFormat(s, u"%s=%d;", u"n", 7));
    const std::u16string longText(1000, u'w');
    // AppendFormat is not held to a fixed buffer: all 1000 units are appended after the earlier
    // ">n=7;".
    ASSERT_TRUE(AppendFormat(s, u"%s", longText.c_str()));
    EXPECT_EQ(std::u16string(s.GetText()), u">n=7;" + longText);
}

// Each row is text, format, count stored and value left in the target; the target starts at -99,
// so -99 marks a target never written. %i picks its base from the prefix ("0x" hex, "0" octal) and
// stops at the first digit outside it ("08" gives 0); %d is always decimal. Too-large decimal text
// clamps to INT32_MAX or INT32_MIN, while both hex rows beyond 32 bits expect -1. "x =%d" on "x =
// 5": the format blank matches the text blank, "=" matches, and %d skips the blank before 5.
TEST(WideScan, Conversions) {
    const struct {
        const char16_t* text;
        const char16_t* format;
        int32_t stored;
        int32_t value;
    } ints[] = {
        {u"0x10", u"%i", 1, 16},
        {u"010", u"%i", 1, 8},
        {u" 7", u"%i", 1, 7},
        {u"-0x10", u"%i", 1, -16},
        {u"08", u"%i", 1, 0},
        {u"0xFFFFFFFF", u"%i", 1, -1},
        {u"0x1FFFFFFFF", u"%i", 1, -1},
        {u"99999999999", u"%i", 1, INT32_MAX},
        {u"12ab", u"%d", 1, 12},
        {u"-2147483649", u"%d", 1, INT32_MIN},
        {u"-2147483648", u"%d", 1, INT32_MIN},
        {u"010", u"%d", 1, 10},
        {u"-1", u"%u", 1, -1},
        {u"ff", u"%x", 1, 255},
        {u"0x1A", u"%X", 1, 26},
        {u"1234", u"%2d", 1, 12},
        {u"50%", u"%d%%", 1, 50},
        {u"x=5", u"x=%d", 1, 5},
        {u"x = 5", u"x =%d", 1, 5},
        {u"y=5", u"x=%d", 0, -99},
        {u"abc", u"%d", 0, -99},
        {u"", u"%d", 0, -99},
        {u"0x", u"%i", 1, 0},
    };
    for (const auto& c : ints) {
        int32_t v = -99;
        EXPECT_EQ(ScanWide(c.text, c.format, &v), c.stored) << Utf16ToUtf8(c.text);
        EXPECT_EQ(v, c.value) << Utf16ToUtf8(c.text);
    }

    int32_t a = 0, b = 0;
    float f = 0.0f;
    double d = 0.0;
    uint32_t u = 0;
    // Targets of mixed kinds are filled in order; the return is the number stored, 3.
    EXPECT_EQ(ScanWide(u"10, 20 x=3.5", u"%d, %d x=%f", &a, &b, &f), 3);
    EXPECT_EQ(a + b, 30);
    EXPECT_EQ(f, 3.5f);
    // One blank in the format matches the run of three blanks.
    EXPECT_EQ(ScanWide(u"1   2", u"%d %d", &a, &b), 2);
    // Text that ends after the first number stops the scan with 1 stored.
    EXPECT_EQ(ScanWide(u"3", u"%d %d", &a, &b), 1);
    // No target for the second conversion: reading stops there.
    a = b = 0;
    EXPECT_EQ(ScanWide(u"1 2", u"%d %d", &a), 1);
    // %*d reads 1 and discards it without using a target or counting, so the one target gets 2.
    EXPECT_EQ(ScanWide(u"1 2", u"%*d %d", &b), 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(ScanWide(u"-2.5e3", u"%lf", &d), 1);
    EXPECT_EQ(d, -2500.0);
    EXPECT_EQ(ScanWide(u"4294967295", u"%u", &u), 1);
    EXPECT_EQ(u, 4294967295u);
    // A value beyond float's range is stored as infinity.
    EXPECT_EQ(ScanWide(u"1e40", u"%f", &f), 1);
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    // The target's kind decides the stored form: %f text read into an int32_t gives 7.
    EXPECT_EQ(ScanWide(u"7", u"%f", &a), 1); // a float read into an integer target
    EXPECT_EQ(a, 7);
    EXPECT_EQ(ScanWide(nullptr, u"%d", &a), 0);
    EXPECT_EQ(ScanWide(u"1", nullptr, &a), 0);
}

// ToFloat scans with the given format and returns the default when the literal part or the number
// does not match. ToInt scans as %d: it skips leading blanks, stops at the first unit that is not
// a digit, and returns the default when no digit is read.
TEST(WideScan, StringNumbersGoThroughTheScanner) {
    CGString s;
    s.Assign(u"showtime=2.5");
    EXPECT_EQ(s.ToFloat(u"showtime=%f", -1.0f), 2.5f);
    s.Assign(u"x");
    EXPECT_EQ(s.ToFloat(u"showtime=%f", -1.0f), -1.0f);
    s.Assign(u"showtime=abc");
    EXPECT_EQ(s.ToFloat(u"showtime=%f", -1.0f), -1.0f);
    s.Assign(u"  -12x");
    EXPECT_EQ(s.ToInt(5), -12);
    s.Assign(u"0x10");
    EXPECT_EQ(s.ToInt(5), 0); // "%d" reads the 0 only
    s.Assign(u"z");
    EXPECT_EQ(s.ToInt(5), 5);
}
