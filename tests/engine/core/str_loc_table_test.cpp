// Key/value tables: parsing, typed values, writing, loading from disk and the settings file.
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "platform/files/win_constants.h"
#include "tests/engine/core/file_tree.h"
#include "tests/engine/core/text_fixtures.h"
#include "tests/fixtures/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace DI20;
using core_test::Bytes;
using core_test::Utf16LE;

namespace {

using Pairs = std::map<std::u16string, std::u16string>;

// A table that releases itself.
struct STable {
    CStrLocTable* p = new CStrLocTable;
    ~STable() { p->Release(); }
    CStrLocTable* operator->() const { return p; }
};

Pairs Contents(const CStrLocTable& table) {
    Pairs pairs;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        pairs[table.GetKeyAt(i)] = table.GetValueAt(i);
    return pairs;
}

void Parse(CStrLocTable& table, const std::u16string& text) {
    table.ParseText(text.data(), static_cast<int32_t>(text.size()));
}

Bytes WrittenBytes(const CStrLocTable& table) {
    CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(table.Write(file));
    return Bytes(file.GetData(), file.GetData() + file.GetSize(false));
}

// The reading of a table text taken literally, one step at a time, over a NUL-terminated text.
Pairs LiteralParse(const std::u16string& text) {
    Pairs pairs;
    const char16_t* s = text.c_str();
    auto isBlank = [](char16_t u) { return u == u'\n' || u == u'\r' || u == u' ' || u == u'\t'; };
    size_t cursor = 0;
    for (;;) {
        // 1. the next "=" at or after the cursor
        size_t equals = cursor;
        while (equals < text.size() && s[equals] != u'=')
            ++equals;
        if (equals >= text.size()) break;
        // 2. skip LF, CR, space and tab up to the "="
        size_t keyStart = cursor;
        while (keyStart < equals && isBlank(s[keyStart]))
            ++keyStart;
        const size_t keyLength = equals - keyStart;
        // 3. an empty or over-long key: one unit past the first unskipped one
        if (keyLength == 0 || keyLength >= 1024) {
            cursor = keyStart + 1;
            continue;
        }
        // 4. the value up to the next LF or the end, without a CR before that LF
        const size_t valueStart = equals + 1;
        size_t lineFeed = valueStart;
        while (lineFeed < text.size() && s[lineFeed] != u'\n')
            ++lineFeed;
        const bool atEnd = lineFeed >= text.size();
        size_t valueEnd = lineFeed;
        if (!atEnd && valueEnd > valueStart && s[valueEnd - 1] == u'\r') --valueEnd;
        const size_t valueLength = valueEnd - valueStart;
        // 5. an empty or over-long value: two units past the "="
        if (valueLength == 0 || valueLength >= 1024) {
            cursor = equals + 2;
            continue;
        }
        // 6. store; stop at the end, else go on after the LF
        pairs[text.substr(keyStart, keyLength)] = text.substr(valueStart, valueLength);
        if (atEnd) break;
        cursor = lineFeed + 1;
    }
    return pairs;
}

class TableFileTest : public core_test::FileTree {};

} // namespace

TEST(StrLocTable, ParsesLinesAsTheFileFormatDefines) {
    const std::u16string longKey = [] {
        std::u16string k;
        for (int i = 0; i < 2000; ++i)
            k += static_cast<char16_t>(u'a' + i % 26);
        return k;
    }();
    const struct {
        const char* name;
        std::u16string text;
        Pairs expected;
    } cases[] = {
        {"unsorted lines", u"b=2\r\na=1\r\n", {{u"a", u"1"}, {u"b", u"2"}}},
        {"LF-only lines, last without end", u"a=1\nb=2", {{u"a", u"1"}, {u"b", u"2"}}},
        {"spaces kept around the =", u"key =  two\r\n", {{u"key ", u"  two"}}},
        {"leading blank lines skipped", u"\r\n\r\n \tk=v\r\n", {{u"k", u"v"}}},
        {"a stray line merges into the next key", u"stray\r\nk=v\r\n", {{u"stray\r\nk", u"v"}}},
        {"k= stores nothing", u"k=\r\nm=1\r\n", {{u"m", u"1"}}},
        {"an empty key moves past its =", u"=x\r\nm=1\r\n", {{u"x\r\nm", u"1"}}},
        {"keys differ by case", u"Key=1\r\nkey=2\r\n", {{u"Key", u"1"}, {u"key", u"2"}}},
        {"a later line replaces", u"a=1\r\na=2\r\n", {{u"a", u"2"}}},
        {"a byte-order mark is not part of the first key", u"\uFEFFa=1\r\n", {{u"a", u"1"}}},
        {"no = gives nothing", u"hello\r\nworld\r\n", {}},
        {"a value keeps its own =", u"a=b=c\r\n", {{u"a", u"b=c"}}},
        {"the text ends at a NUL", std::u16string(u"a=1\r\n\0b=2\r\n", 11), {{u"a", u"1"}}},
        {"an over-long key keeps its last 1023 units",
         longKey + u"=v",
         {{longKey.substr(2000 - 1023), u"v"}}},
    };
    for (const auto& c : cases) {
        STable table;
        Parse(*table.p, c.text);
        EXPECT_EQ(Contents(*table.p), c.expected) << c.name;
    }
}

TEST(StrLocTable, ParseMatchesTheLiteralReadingOnGeneratedTexts) {
    std::mt19937 random(1234);
    const char16_t pieces[] = {u'a', u'b', u'=', u' ', u'\r', u'\n', u'\t', u'c'};
    for (int round = 0; round < 150; ++round) {
        std::u16string text;
        const int parts = 1 + static_cast<int>(random() % 30);
        for (int p = 0; p < parts; ++p) {
            switch (random() % 10) {
                case 0: // a long run: over-long keys and values
                    text.append(1000 + random() % 1100, static_cast<char16_t>(u'k' + random() % 3));
                    break;
                case 1:
                    text += u"x=1\r\n";
                    break;
                default:
                    for (int n = static_cast<int>(random() % 12); n > 0; --n)
                        text += pieces[random() % std::size(pieces)];
                    break;
            }
        }
        STable table;
        Parse(*table.p, text);
        ASSERT_EQ(Contents(*table.p), LiteralParse(text)) << "round " << round;
    }
}

// A large text with keys repeated in shuffled order, read into an empty table and merged into one
// that already holds some of its keys: the same table as storing the pairs one by one.
TEST(StrLocTable, LargeTextGivesTheTableOfOneByOneStores) {
    std::mt19937 random(77);
    std::u16string text;
    std::vector<std::pair<std::u16string, std::u16string>> lines;
    for (int i = 0; i < 20000; ++i) {
        const uint32_t k = random() % 6000;
        std::u16string key = u"key";
        for (uint32_t v = k; v > 0; v /= 10)
            key += static_cast<char16_t>(u'0' + v % 10);
        std::u16string value(1 + random() % 4, static_cast<char16_t>(u'a' + i % 26));
        lines.emplace_back(key, value);
        text += key + u"=" + value + (i % 2 ? u"\r\n" : u"\n");
    }
    for (const bool merge : {false, true}) {
        STable parsed, stored;
        if (merge) {
            for (const char16_t* key : {u"key", u"key1", u"key77", u"aaa", u"zzz"}) {
                parsed->SetString(key, u"old");
                stored->SetString(key, u"old");
            }
        }
        Parse(*parsed.p, text);
        for (const auto& [key, value] : lines)
            stored->SetString(key.c_str(), value.c_str());
        ASSERT_EQ(parsed->GetCount(), stored->GetCount()) << merge;
        EXPECT_EQ(WrittenBytes(*parsed.p), WrittenBytes(*stored.p)) << merge;
    }
}

// Keys that share a long prefix and differ, or end, at every unit from there on, in shuffled order:
// the parsed table holds them in the order of one-by-one stores.
TEST(StrLocTable, KeysSharingLongPrefixesKeepTheirOrder) {
    std::vector<std::u16string> keys;
    for (const std::u16string prefix : {u"", u"STR_MENU_", u"a"}) {
        for (size_t length = 0; length <= 13; ++length) {
            for (const char16_t last : {u'0', u'9', u'\xFFFF'}) {
                std::u16string key = prefix + std::u16string(length, u'x');
                if (!key.empty() || last != u'0') keys.push_back(key + last);
                if (!key.empty()) keys.push_back(key);
            }
        }
    }
    std::mt19937 random(5);
    std::shuffle(keys.begin(), keys.end(), random);
    for (const bool shared : {false, true}) {
        std::u16string text;
        STable parsed, stored;
        for (size_t i = 0; i < keys.size(); ++i) {
            // With every key under one prefix, the window starts past it.
            const std::u16string key = shared ? u"P_" + keys[i] : keys[i];
            const std::u16string value(1 + i % 3, static_cast<char16_t>(u'a' + i % 26));
            text += key + u"=" + value + u"\r\n";
            stored->SetString(key.c_str(), value.c_str());
        }
        Parse(*parsed.p, text);
        ASSERT_EQ(parsed->GetCount(), stored->GetCount()) << shared;
        EXPECT_EQ(WrittenBytes(*parsed.p), WrittenBytes(*stored.p)) << shared;
    }
}

// More than 65,535 "=" in one column of eight-unit lines (so that every "=" is counted by the same
// part of the scan): the text's every pair is read, as one-by-one stores read them.
TEST(StrLocTable, ManyEqualsInOneColumnAreAllCounted) {
    std::u16string text;
    STable parsed, stored;
    for (int i = 0; i < 70000; ++i) {
        std::u16string key = u"k";
        for (int v = 10000 + i % 9000; v > 0; v /= 10)
            key += static_cast<char16_t>(u'0' + v % 10);
        const std::u16string value(1, static_cast<char16_t>(u'a' + i % 26));
        text += key.substr(0, 5) + u"=" + value + u"\n"; // eight units
        stored->SetString(key.substr(0, 5).c_str(), value.c_str());
    }
    Parse(*parsed.p, text);
    ASSERT_EQ(parsed->GetCount(), stored->GetCount());
    EXPECT_EQ(WrittenBytes(*parsed.p), WrittenBytes(*stored.p));
}

// A table read whole, then changed pair by pair, cleared and read again: the same contents as
// one-by-one stores at every step (the sanitizers check that every record is freed once, as it was
// made).
TEST(StrLocTable, ReadTableTakesLaterStoresClearsAndRereads) {
    const std::u16string text = u"b=2\r\nd=4\r\na=1\r\nc=3\r\n";
    const struct {
        const char* name;
        std::vector<std::pair<std::u16string, std::u16string>> stores;
        bool clearFirst;
    } cases[] = {
        {"new keys among the read ones", {{u"bb", u"x"}, {u"0", u"y"}, {u"z", u"w"}}, false},
        {"values replaced", {{u"a", u"9"}, {u"d", u"8"}}, false},
        {"cleared, then stored", {{u"a", u"5"}}, true},
    };
    for (const auto& c : cases) {
        STable parsed;
        Parse(*parsed.p, text);
        if (c.clearFirst) parsed->Clear();
        for (const auto& [key, value] : c.stores)
            parsed->SetString(key.c_str(), value.c_str());
        Pairs want = c.clearFirst ? Pairs{} : Pairs{{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"d", u"4"}};
        for (const auto& [key, value] : c.stores)
            want[key] = value;
        EXPECT_EQ(Contents(*parsed.p), want) << c.name;
        // Read again into the cleared table, and merged into a full one.
        parsed->Clear();
        Parse(*parsed.p, text + u"e=5\r\n");
        Parse(*parsed.p, u"a=6\r\n");
        EXPECT_EQ(Contents(*parsed.p),
                  (Pairs{{u"a", u"6"}, {u"b", u"2"}, {u"c", u"3"}, {u"d", u"4"}, {u"e", u"5"}}))
            << c.name;
    }
}

TEST(StrLocTable, TypedValues) {
    STable table;
    const struct {
        const char16_t* value;
        int32_t expected; // with default -7
        bool parses;
    } ints[] = {
        {u"0x10", 16, true},
        {u"010", 8, true},
        {u"42", 42, true},
        {u" 7", 7, true},
        {u"-5", -5, true},
        {u"letters", -7, false},
        {u"", -7, false},
        {u"12ab", 12, true},
        {u"08", 0, true},
        {u"0xFFFFFFFF", -1, true},
        {u"99999999999", INT32_MAX, true},
    };
    for (const auto& c : ints) {
        ASSERT_TRUE(table->SetString(u"n", c.value));
        EXPECT_EQ(table->GetInt(u"n", -7), c.expected) << Utf16ToUtf8(c.value);
        int32_t out = 1234;
        EXPECT_EQ(table->TryGetInt(u"n", &out), c.parses);
        EXPECT_EQ(out, c.parses ? c.expected : 1234) << Utf16ToUtf8(c.value); // untouched on failure
    }
    int32_t out = 99;
    EXPECT_FALSE(table->TryGetInt(u"absent", &out));
    EXPECT_EQ(out, 99);
    EXPECT_EQ(table->GetInt(nullptr, 3), 3);

    ASSERT_TRUE(table->SetFloat(u"f", 0.5f));
    EXPECT_EQ(std::u16string(table->GetString(u"f")), u"0.5");
    ASSERT_TRUE(table->SetFloat(u"f", 2.0f));
    EXPECT_EQ(std::u16string(table->GetString(u"f")), u"2");
    EXPECT_EQ(table->GetFloat(u"f", 9.0f), 2.0f);
    ASSERT_TRUE(table->SetString(u"f", u"2.5"));
    EXPECT_EQ(table->GetFloat(u"f", 9.0f), 2.5f);
    ASSERT_TRUE(table->SetString(u"f", u"x"));
    EXPECT_EQ(table->GetFloat(u"f", 9.0f), 9.0f);
    EXPECT_EQ(table->GetFloat(u"absent", 9.0f), 9.0f);
    ASSERT_TRUE(table->SetInt(u"i", -3));
    EXPECT_EQ(std::u16string(table->GetString(u"i")), u"-3");

    EXPECT_FALSE(table->SetString(nullptr, u"v"));
    EXPECT_FALSE(table->SetString(u"k", nullptr));
    EXPECT_FALSE(table->SetInt(nullptr, 1));
    EXPECT_FALSE(table->SetFloat(nullptr, 1.0f));
    EXPECT_EQ(table->GetString(nullptr), nullptr);
    EXPECT_EQ(table->GetString(u"absent"), nullptr);
    EXPECT_EQ(table->GetKeyAt(table->GetCount()), nullptr);
    EXPECT_EQ(table->GetValueAt(static_cast<uint32_t>(-1)), nullptr);
}

TEST(StrLocTable, WritesSortedLinesWithCrLfInOneBuffer) {
    STable ab;
    Parse(*ab.p, u"b=2\r\na=1\r\n");
    ASSERT_EQ(ab->GetCount(), 2u);
    EXPECT_EQ(std::u16string(ab->GetKeyAt(0)), u"a");
    const Bytes expected = {0x61, 0x00, 0x3D, 0x00, 0x31, 0x00, 0x0D, 0x00, 0x0A, 0x00,
                            0x62, 0x00, 0x3D, 0x00, 0x32, 0x00, 0x0D, 0x00, 0x0A, 0x00};
    EXPECT_EQ(ab->EstimateTextSize(), expected.size());

    // A longer table written first must leave nothing behind in the shared buffer.
    STable big;
    for (int i = 0; i < 50; ++i)
        big->SetInt((u"key" + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str(), i * 1000);
    const Bytes bigBytes = WrittenBytes(*big.p);
    EXPECT_EQ(bigBytes.size(), big->EstimateTextSize());
    EXPECT_EQ(WrittenBytes(*ab.p), expected);
    EXPECT_EQ(WrittenBytes(*big.p), bigBytes);

    // Written text reads back as the same pairs.
    STable back;
    back->ParseText(reinterpret_cast<const char16_t*>(bigBytes.data()),
                    static_cast<int32_t>(bigBytes.size() / 2));
    EXPECT_EQ(Contents(*back.p), Contents(*big.p));

    CGDiskFile closed(0);
    EXPECT_FALSE(ab->Write(closed));
}

TEST_F(TableFileTest, LoadsFromDiskMergingAndByShippedName) {
    MakeFile("t.loc", Utf16LE("b=2\r\na=1\r\nkeep=file\r\n"));
    STable table;
    ASSERT_TRUE(table->LoadFile(u"t.loc", false));
    ASSERT_EQ(table->GetCount(), 3u);
    EXPECT_EQ(WrittenBytes(*table.p), Utf16LE("a=1\r\nb=2\r\nkeep=file\r\n"));

    // Merging keeps pairs not in the file and replaces the values of those that are.
    MakeFile("m.loc", Utf16LE("a=new\r\nc=3\r\n"));
    ASSERT_TRUE(table->LoadFile(u"m.loc", true));
    EXPECT_EQ(Contents(*table.p), (Pairs{{u"a", u"new"}, {u"b", u"2"}, {u"c", u"3"}, {u"keep", u"file"}}));
    ASSERT_TRUE(table->LoadFile(u"m.loc", false));
    EXPECT_EQ(Contents(*table.p), (Pairs{{u"a", u"new"}, {u"c", u"3"}}));

    // Missing under both names: false, the table untouched.
    EXPECT_FALSE(table->LoadFile(u"absent.loc", false));
    EXPECT_FALSE(table->LoadFile(nullptr, false));
    EXPECT_EQ(table->GetCount(), 2u);

    // Present only under its shipped name.
    MakeFile("x.ctd", Utf16LE("shipped=yes\r\n"));
    STable shipped;
    ASSERT_TRUE(shipped->LoadFile(u"x.loc", false));
    ASSERT_EQ(shipped->GetCount(), 1u);
    EXPECT_EQ(std::u16string(shipped->GetString(u"shipped")), u"yes");

    // A file with a byte-order mark; a file without "=" gives an empty table and true.
    MakeFile("bom.loc", core_test::Concat({0xFF, 0xFE}, Utf16LE("first=1\r\n")));
    STable bom;
    ASSERT_TRUE(bom->LoadFile(u"bom.loc", false));
    ASSERT_EQ(bom->GetCount(), 1u);
    EXPECT_EQ(bom->GetInt(u"first", 0), 1);
    MakeFile("text.loc", Utf16LE("no pairs here\r\n"));
    EXPECT_TRUE(bom->LoadFile(u"text.loc", false));
    EXPECT_EQ(bom->GetCount(), 0u);
}

TEST_F(TableFileTest, SettingsFileIsScrambledAndReplacedSafely) {
    STable settings;
    settings->SetInt(u"TotalPlayTime", 3600);
    settings->SetString(u"CurUserProfile", u"Profile_1");
    settings->SetFloat(u"SoundFX", 0.75f);
    ASSERT_TRUE(settings->SaveSettingsFile());

    const Bytes saved = ReadBytes("settings.cfg");
    ASSERT_GT(saved.size(), GetScrambleHeaderSize());
    {
        CGDiskFile in(0);
        ASSERT_TRUE(in.Open(u"settings.cfg", GENERIC_READ, false));
        EXPECT_TRUE(in.IsScrambled());
        EXPECT_EQ(in.GetSize(true), settings->EstimateTextSize());
    }
    STable loaded;
    ASSERT_TRUE(loaded->LoadFile(u"settings.cfg", false));
    ASSERT_EQ(loaded->GetCount(), 3u);
    EXPECT_EQ(Contents(*loaded.p), Contents(*settings.p));

    // Disk full: false, and the old file is intact byte for byte with no temporary left.
    STable large;
    for (int i = 0; i < 400; ++i)
        large->SetInt((u"Setting_" + Utf8ToUtf16(std::to_string(i))).c_str(), i);
    {
        testsupport::CFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(large->SaveSettingsFile());
    }
    EXPECT_EQ(ReadBytes("settings.cfg"), saved);
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"home", "settings.cfg", "xdg"}));
}
