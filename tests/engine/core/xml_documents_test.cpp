// The attribute scanner and the three documents read with it: languages, strategy guide, story
// book (with the book progress record).
#include "engine/core/byte_buffer.h"
#include "engine/core/lang_list.h"
#include "engine/core/mem_file.h"
#include "engine/core/sg_position.h"
#include "engine/core/story_book.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/strategy_guide.h"
#include "engine/core/tag_scanner.h"
#include "platform/files/win_constants.h"
#include "tests/engine/core/file_tree.h"
#include "tests/engine/core/text_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace DI20;
using core_test::Bytes;
using core_test::Utf16LE;

namespace {

using Pairs = std::map<std::u16string, std::u16string>;

// Holds one reference to a counted object and releases it.
template <class T>
struct SHeld {
    // Each held object is created here and given up by the one Release in the destructor; every
    // SHeld in these tests is a local, so that Release runs when its scope ends.
    T* p = new T;
    ~SHeld() { p->Release(); }
    // The arrow reaches the object's methods; the raw pointer p is passed where a function takes a
    // pointer.
    T* operator->() const { return p; }
};

// Units the scanner may look at per unit of a document: each search over a region that holds
// no match passes it once, and a document is searched for a few needles per entry.
constexpr uint64_t kScanUnitsPerUnit = 16;

// A memory stream that counts the reads made from it and the bytes they delivered.
class CCountingFile : public CGMemFile {
public:
    // Opened for reading and writing, so LongDocumentsScanInOnePass can write its line, seek back
    // and read it.
    CCountingFile() : CGMemFile(4096, GENERIC_READ | GENERIC_WRITE) {}
    // Counts every call and the bytes the base stream delivered, so a test can bound how many
    // reads ReadLine makes.
    uint32_t Read(void* buffer, uint32_t n) override {
        ++reads;
        const uint32_t got = CGMemFile::Read(buffer, n);
        bytes += got;
        return got;
    }
    uint64_t reads = 0;
    uint64_t bytes = 0;
};

// Copies the table into a map, which orders entries by key, so comparisons do not depend on
// storage order.
Pairs Contents(const CStrLocTable& table) {
    Pairs pairs;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        pairs[table.GetKeyAt(i)] = table.GetValueAt(i);
    return pairs;
}

// Null becomes "<null>", so a null result can be compared with EXPECT_EQ and told apart from empty
// text.
std::u16string Str(const char16_t* text) {
    return text ? std::u16string(text) : u"<null>";
}

template <class T>
bool ParseText(T* document, const std::u16string& text) {
    // The text's length is passed in units, narrowed to int32_t, so parsing does not rely on a
    // terminator.
    return document->ParseText(text.data(), static_cast<int32_t>(text.size()));
}

// The FileTree fixture supplies MakeFile, which writes files where Load looks for them.
class DocumentFileTest : public core_test::FileTree {};

} // namespace

// ---- The attribute scanner ----

TEST(TagScanner, StateTransitions) {
    // Consumed counts the closing '>' and nothing after it. In the first row: three leading units,
    // a="1" (5 units), three blanks with CR LF, a blank, b="2" (5 units) and '>' make 19, and
    // "tail" is left. Units after a name are skipped up to '=', so "a x=\"1\"" stores a=1. Single
    // quotes do not delimit: a's value comes from b's double quotes, so a=2. A value whose closing
    // quote never comes is not stored, and the scan runs to the length, 12.
    const struct {
        const char* name;
        std::u16string text;
        int32_t consumed;
        Pairs pairs;
    } cases[] = {
        {"blanks and = between attributes",
         u" \t= a=\"1\" \r\n b=\"2\">tail",
         19,
         {{u"a", u"1"}, {u"b", u"2"}}},
        {"a name ended by a blank", u"name  =  \"v\">", 13, {{u"name", u"v"}}},
        {"after a name other units are skipped", u"a x=\"1\">", 8, {{u"a", u"1"}}},
        {"a > inside quotes is kept", u"v=\"a>b\" w=\"c\">rest", 14, {{u"v", u"a>b"}, {u"w", u"c"}}},
        {"a > outside quotes ends the tag", u"x=\"1\" > y=\"2\">", 7, {{u"x", u"1"}}},
        {"a > right after a name ends the tag", u"x>", 2, {}},
        {"a > before the value's quote ends the tag", u"x= >y=\"2\"", 4, {}},
        {"a missing closing quote is never stored", u"t=\"open>more", 12, {}},
        {"a repeated name replaces the earlier value", u"a=\"1\" a=\"2\">", 12, {{u"a", u"2"}}},
        {"empty value", u"a=\"\">", 5, {{u"a", u""}}},
        {"no > at all runs to the length", u"a=\"1\"", 5, {{u"a", u"1"}}},
        {"only double quotes delimit", u"a='1' b=\"2\">", 12, {{u"a", u"2"}}},
    };
    for (const auto& c : cases) {
        // A new table for each row, so pairs from one row never reach the next.
        SHeld<CStrLocTable> table;
        EXPECT_EQ(ScanTagAttributes(c.text.data(), static_cast<int32_t>(c.text.size()), table.p), c.consumed)
            << c.name;
        EXPECT_EQ(Contents(*table.p), c.pairs) << c.name;
    }
    // The length bounds the scan; no table stores nothing; null text gives 0.
    const std::u16string text = u"a=\"1\" b=\"2\">";
    SHeld<CStrLocTable> table;
    // A length of 5 covers only a="1", so b is never seen.
    EXPECT_EQ(ScanTagAttributes(text.data(), 5, table.p), 5);
    EXPECT_EQ(Contents(*table.p), (Pairs{{u"a", u"1"}}));
    // With no table the scan still runs and reports 12 units.
    EXPECT_EQ(ScanTagAttributes(text.data(), static_cast<int32_t>(text.size()), nullptr), 12);
    EXPECT_EQ(ScanTagAttributes(nullptr, 10, table.p), 0);
    EXPECT_EQ(ScanTagAttributes(text.data(), 0, table.p), 0);
    // Names and values of any length.
    const std::u16string longValue(5000, u'v');
    const std::u16string longTag = u"k=\"" + longValue + u"\">";
    EXPECT_EQ(ScanTagAttributes(longTag.data(), static_cast<int32_t>(longTag.size()), table.p),
              static_cast<int32_t>(longTag.size()));
    EXPECT_EQ(Str(table->GetString(u"k")), longValue);
}

// ---- Languages ----

TEST(LangList, Entries) {
    SHeld<CLangXmlParser> list;
    // Six entries come out. Only LANG entries inside LANGUAGES count, so the trailing one is
    // ignored; names are case-sensitive, so "Title" sets nothing; "a>b" in quotes stays whole;
    // default "0x1" reads as true and "yes" as false; the entry whose title quote never closes
    // keeps folder F and does not absorb the next entry.
    ASSERT_TRUE(ParseText(list.p, u"\uFEFF<?xml?>\r\n<LANGUAGES version=\"2\">\r\n"
                                  u" <LANG title=\"English\" folder=\"English\" default=\"0\"/>\r\n"
                                  u" <LANG title=\"Deutsch\" folder=\"German\" default=\"0x1\"></LANG>\r\n"
                                  u" <LANG/>\r\n"
                                  u" <LANG Title=\"Caps\" folder=\"a>b\" default=\"yes\"/>\r\n"
                                  u" <LANG folder=\"F\" title=\"unclosed/>\r\n"
                                  u" <LANG title=\"Second default\" default=\"1\"/>\r\n"
                                  u"</LANGUAGES>\r\n"
                                  u"<LANG title=\"outside\"/>"));
    const struct {
        const char16_t* title;
        const char16_t* folder;
        bool isDefault;
    } expected[] = {
        {u"English", u"English", false},
        {u"Deutsch", u"German", true},
        {u"", u"", false},
        {u"", u"a>b", false},
        {u"", u"F", false},
        {u"Second default", u"", true},
    };
    ASSERT_EQ(list->GetLanguageCount(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        const CLang* lang = list->GetLanguage(i);
        EXPECT_EQ(Str(lang->m_strTitle.GetText()), expected[i].title) << i;
        EXPECT_EQ(Str(lang->m_strFolder.GetText()), expected[i].folder) << i;
        EXPECT_EQ(lang->m_blDefault, expected[i].isDefault) << i;
    }
    // The first entry marked default wins. The pointer comes back with its count raised to 2, so
    // this caller owes the Release that follows.
    CLang* chosen = list->GetDefaultLanguage();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Str(chosen->m_strFolder.GetText()), u"German"); // the first of two defaults
    EXPECT_EQ(chosen->GetRefCount(), 2);
    chosen->Release();

    // CleanUp empties the list and drops the default.
    list->CleanUp();
    EXPECT_EQ(list->GetLanguageCount(), 0u);
    EXPECT_EQ(list->GetDefaultLanguage(), nullptr);
    // No list, or an empty one, reads nothing and succeeds.
    EXPECT_TRUE(ParseText(list.p, u"<LANGUAGES></LANGUAGES>"));
    EXPECT_TRUE(ParseText(list.p, u"<LANG title=\"x\"/>"));
    EXPECT_TRUE(ParseText(list.p, u"<LANGUAGES><LANG title=\"x\"/>"));
    EXPECT_EQ(list->GetLanguageCount(), 0u);
}

TEST_F(DocumentFileTest, LoadsDocumentsThroughTheFileLayer) {
    SHeld<CLangXmlParser> list;
    // Load fails when the file it looks for does not exist.
    EXPECT_FALSE(list->Load());
    EXPECT_EQ(list->GetLanguageCount(), 0u);
    // Utf16LE turns the UTF-8 source, including the two bytes of ç, into UTF-16LE bytes, and the
    // title reads back as U+00E7.
    MakeFile("languages.ctf", Utf16LE("<LANGUAGES><LANG title=\"Fran\xC3\xA7"
                                      "ais\" folder=\"French\" "
                                      "default=\"1\"/></LANGUAGES>"));
    ASSERT_TRUE(list->Load()); // by its shipped name
    ASSERT_EQ(list->GetLanguageCount(), 1u);
    EXPECT_EQ(Str(list->GetLanguage(0)->m_strTitle.GetText()), u"Fran\u00E7ais");

    SHeld<CGStrategyGuideXML> guide;
    EXPECT_FALSE(guide->Load());
    MakeFile("guide.xml", Utf16LE("<toc><ul><li>A</li></ul></toc><guide><chapter><h2>A</h2>"
                                  "<page><ul><li>text</li></ul></page></chapter></guide>"));
    ASSERT_TRUE(guide->Load());
    ASSERT_EQ(guide->GetChapterCount(), 1u);
    EXPECT_EQ(guide->GetChapterPageCount(0), 1);

    SHeld<CGBook> book;
    EXPECT_FALSE(book->Load());
    MakeFile("story.xml", Utf16LE("<STORY><CHAPTER><PAGE><TEXT>t</TEXT></PAGE></CHAPTER></STORY>"));
    ASSERT_TRUE(book->Load());
    ASSERT_EQ(book->GetChapterCount(), 1u);
    MakeFile("story.xml", Bytes{});
    // Load fails on an empty story file even after a good one loaded.
    EXPECT_FALSE(book->Load()); // an empty file
}

// ---- Strategy guide ----

namespace {

// The contents list names three chapters; body chapters join the entry whose h2 matches. Both
// "One" chapters join entry 0 (2 + 1 = 3 pages), "Two" gives entry 2 two pages, "Empty" has no
// body chapter, and "Nobody" matches no entry and is dropped.
const char16_t kGuide[] =
    u"<toc id=\"t\"><h2>My Guide</h2><ul><li>One</li><li>Empty</li><li>Two</li></ul></toc>\r\n"
    u"<guide version=\"1\">\r\n"
    u"<chapter id=\"c1\"><h2>One</h2>\r\n"
    u" <page n=\"1\"><img src=\"a.png\" position=\"left\"/><img src=\"b.png\" position=\"right\"></img>"
    u"<ul><li>p1 t1</li><li>p1 t2</li></ul></page>\r\n"
    u" <page n=\"2\"><ul><li>p2</li></ul></page>\r\n"
    u"</chapter>\r\n"
    u"<chapter><h2>Two</h2>\r\n"
    u" <page n=\"A\"></page>\r\n"
    u" <page n=\"B\"><ul><li>pB</li></ul></page>\r\n"
    u"</chapter>\r\n"
    u"<chapter><h2>One</h2><page n=\"3\"><ul><li>p3</li></ul></page></chapter>\r\n"
    u"<chapter><h2>Nobody</h2><page><ul><li>dropped</li></ul></page></chapter>\r\n"
    u"</guide>";

// Builds a position from chapter and page indexes for SetPosition.
CGSGPosition Pos(int32_t chapter, int32_t page) {
    CGSGPosition p;
    p.SetChapter(chapter);
    p.SetPage(page);
    return p;
}

} // namespace

TEST(StrategyGuide, ReadsChaptersPagesImagesAndTexts) {
    SHeld<CGStrategyGuideXML> guide;
    ASSERT_TRUE(ParseText(guide.p, kGuide));
    ASSERT_EQ(guide->GetChapterCount(), 3u);
    EXPECT_EQ(Str(guide->GetTitle().GetText()), u"My Guide");
    // Attributes of the toc and guide tags end up in one table: id and version.
    EXPECT_EQ(Contents(*guide->GetAttributes()), (Pairs{{u"id", u"t"}, {u"version", u"1"}}));
    EXPECT_EQ(Str(guide->GetChapterTitle(1)), u"Empty");
    EXPECT_EQ(guide->GetChapterPageCount(0), 3); // both "One" chapters of the body
    EXPECT_EQ(guide->GetChapterPageCount(1), 0);
    EXPECT_EQ(guide->GetChapterPageCount(2), 2);
    // A chapter index past the end gives -1 pages and a null title.
    EXPECT_EQ(guide->GetChapterPageCount(3), -1);
    EXPECT_EQ(Str(guide->GetChapterTitle(3)), u"<null>");

    // Before a position is set: no current page, no turning.
    EXPECT_EQ(guide->GetPosition().GetChapter(), -1);
    EXPECT_EQ(guide->GetCurPageNumber(), 0);
    EXPECT_EQ(guide->GetCurPageTextCount(), 0u);
    EXPECT_EQ(guide->GetCurPageText(0), nullptr);
    EXPECT_EQ(guide->GetCurPageImageCount(), 0u);
    EXPECT_EQ(guide->GetCurChapterTitle(), nullptr);
    EXPECT_FALSE(guide->HasNextPage());
    EXPECT_FALSE(guide->HasPrevPage());
    guide->NextPage();
    guide->PrevPage();
    EXPECT_EQ(guide->GetPosition().GetChapter(), -1);

    guide->SetPosition(Pos(0, 0));
    EXPECT_EQ(Str(guide->GetCurChapterTitle()), u"One");
    // An image tag closed with "/>" and one closed with "</img>" both count as images.
    ASSERT_EQ(guide->GetCurPageImageCount(), 2u); // "/>" and "</img>" read alike
    EXPECT_EQ(Str(guide->GetCurPageImageAttribute(0, u"src")), u"a.png");
    EXPECT_EQ(Str(guide->GetCurPageImageAttribute(1, u"position")), u"right");
    EXPECT_EQ(guide->GetCurPageImageAttribute(2, u"src"), nullptr);
    ASSERT_EQ(guide->GetCurPageTextCount(), 2u);
    EXPECT_EQ(Str(guide->GetCurPageText(1)), u"p1 t2");
    EXPECT_FALSE(guide->HasPrevPage());

    // Turning forward: numbers run through the guide, the empty chapter is skipped.
    const struct {
        int32_t chapter, page, number;
        const char16_t* firstText;
    } forward[] = {{0, 1, 1, u"p2"}, {0, 2, 2, u"p3"}, {2, 0, 3, nullptr}, {2, 1, 4, u"pB"}};
    for (const auto& step : forward) {
        EXPECT_TRUE(guide->HasNextPage());
        guide->NextPage();
        EXPECT_EQ(guide->GetPosition().GetChapter(), step.chapter);
        EXPECT_EQ(guide->GetPosition().GetPage(), step.page);
        EXPECT_EQ(guide->GetCurPageNumber(), step.number);
        EXPECT_EQ(guide->GetCurPageText(0) ? Str(guide->GetCurPageText(0)) : u"<none>",
                  step.firstText ? step.firstText : u"<none>");
    }
    // A page without its own list has no texts; its neighbour kept its own.
    guide->SetPosition(Pos(2, 0));
    EXPECT_EQ(guide->GetCurPageTextCount(), 0u);
    guide->SetPosition(Pos(2, 1));
    // On the last page there is no next page and NextPage leaves the position unchanged.
    EXPECT_FALSE(guide->HasNextPage());
    guide->NextPage();
    EXPECT_EQ(guide->GetPosition().GetChapter(), 2);
    EXPECT_EQ(guide->GetPosition().GetPage(), 1);

    // Turning back over the empty chapter; no move before the first page.
    guide->SetPosition(Pos(2, 0));
    // Turning back from (2,0) skips the empty chapter and lands on chapter 0's last page, index 2.
    EXPECT_TRUE(guide->HasPrevPage());
    guide->PrevPage();
    EXPECT_EQ(guide->GetPosition().GetChapter(), 0);
    EXPECT_EQ(guide->GetPosition().GetPage(), 2);
    guide->SetPosition(Pos(0, 0));
    guide->PrevPage();
    EXPECT_EQ(guide->GetPosition().GetChapter(), 0);
    EXPECT_EQ(guide->GetPosition().GetPage(), 0);

    // SetPosition clamps.
    guide->SetPosition(Pos(9, 5));
    EXPECT_EQ(guide->GetPosition().GetChapter(), 2);
    EXPECT_EQ(guide->GetPosition().GetPage(), 1);
    guide->SetPosition(Pos(0, -3));
    EXPECT_EQ(guide->GetPosition().GetPage(), 0);

    guide->CleanUp();
    EXPECT_EQ(guide->GetChapterCount(), 0u);
    // After CleanUp the chapter reads 0, not the -1 of a new guide.
    EXPECT_EQ(guide->GetPosition().GetChapter(), 0);
    EXPECT_EQ(guide->GetAttributes()->GetCount(), 0u);
    EXPECT_EQ(guide->GetCurPageText(0), nullptr);
}

TEST(StrategyGuide, MissingClosingTags) {
    // Each row gives the text, the expected title and each contents entry's page count; every text
    // still parses. A missing </page> keeps the pages closed before it, and a missing </chapter>
    // leaves its chapter with no pages.
    const struct {
        const char* name;
        const char16_t* text;
        const char16_t* title;
        std::vector<int32_t> pageCounts;
    } cases[] = {
        {"a missing </h2> gives an empty title", u"<toc><h2>Broken<ul><li>A</li></ul></toc>", u"", {0}},
        {"a missing </li> ends the list", u"<toc><ul><li>A</li><li>B</ul></toc>", u"", {0}},
        {"a contents title with no text matches any heading",
         u"<toc><ul><li></li></ul></toc><guide><chapter><h2>X</h2><page></page></chapter></guide>",
         u"",
         {1}},
        {"a heading without </h2> matches no named chapter",
         u"<toc><ul><li>A</li></ul></toc><guide><chapter><h2>A<page></page></chapter></guide>",
         u"",
         {0}},
        {"a missing </page> ends the chapter's pages",
         u"<toc><ul><li>A</li></ul></toc><guide><chapter><h2>A</h2><page></page><page></chapter></guide>",
         u"",
         {1}},
        {"a missing </chapter> ends the body",
         u"<toc><ul><li>A</li></ul></toc><guide><chapter><h2>A</h2><page></page></guide>",
         u"",
         {0}},
        {"an early </h2> gives an empty title", u"<toc></h2><h2>T<ul><li>A</li></ul></toc>", u"", {0}},
    };
    for (const auto& c : cases) {
        SHeld<CGStrategyGuideXML> guide;
        ASSERT_TRUE(ParseText(guide.p, c.text)) << c.name;
        EXPECT_EQ(Str(guide->GetTitle().GetText()), c.title) << c.name;
        ASSERT_EQ(guide->GetChapterCount(), c.pageCounts.size()) << c.name;
        for (uint32_t i = 0; i < c.pageCounts.size(); ++i)
            EXPECT_EQ(guide->GetChapterPageCount(i), c.pageCounts[i]) << c.name;
    }
    // A list item without its closing tag inside a page ends that page's list.
    SHeld<CGStrategyGuideXML> guide;
    // The second item lacks </li>, so the page's list ends after "one" and holds one text.
    ASSERT_TRUE(ParseText(guide.p, u"<toc><ul><li>A</li></ul></toc><guide><chapter><h2>A</h2>"
                                   u"<page><ul><li>one</li><li>two</ul></page></chapter></guide>"));
    guide->SetPosition(Pos(0, 0));
    ASSERT_EQ(guide->GetCurPageTextCount(), 1u);
    EXPECT_EQ(Str(guide->GetCurPageText(0)), u"one");
}

// ---- Story book ----

namespace {

// Chapter c has c + 1 pages; every page has one text naming it.
std::u16string BookText(int chapters) {
    // Names are built from single digit units, so they stay readable only up to ten chapters;
    // these tests use 3 and 5.
    std::u16string text = u"<STORY id=\"book\">\r\n";
    for (int c = 0; c < chapters; ++c) {
        text += u"<CHAPTER n=\"" + std::u16string(1, static_cast<char16_t>(u'0' + c)) + u"\">\r\n";
        for (int p = 0; p <= c; ++p) {
            const std::u16string name =
                std::u16string(1, static_cast<char16_t>(u'0' + c)) + u"." + static_cast<char16_t>(u'0' + p);
            text += u"<PAGE template=\"tpl_" + name + u"\" title=\"T\"><TEXT ctrl_id=\"txt\">" + name +
                    u"</TEXT></PAGE>\r\n";
        }
        text += u"</CHAPTER>\r\n";
    }
    return text + u"</STORY>";
}

std::u16string CurPage(const CGBook& book) {
    // The current page's first text, such as "1.0", names chapter and page.
    return Str(book.GetCurPageText(0));
}

void LoadProfileReadBuffer(const Bytes& bytes) {
    // Copies the record into the shared read buffer, sets its size to the record's and rewinds, so
    // ReadFromProfileBuffer starts at its first byte. The copy is skipped for an empty record.
    CGByteBuffer& buffer = GetProfileReadBuffer();
    ASSERT_TRUE(buffer.Allocate(static_cast<uint32_t>(bytes.size()) + 1));
    if (!bytes.empty()) std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
    buffer.SetSize(static_cast<uint32_t>(bytes.size()));
    buffer.SetReadPos(0);
}

// Each value becomes four bytes, low byte first: 2 gives 02 00 00 00, and -1 gives four 0xFF
// bytes.
Bytes Int32s(std::initializer_list<int32_t> values) {
    Bytes bytes;
    for (const int32_t v : values) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    return bytes;
}

} // namespace

TEST(StoryBook, ReadsChaptersPagesAndTexts) {
    SHeld<CGBook> book;
    ASSERT_TRUE(ParseText(book.p, BookText(3)));
    ASSERT_EQ(book->GetChapterCount(), 3u);
    EXPECT_EQ(Contents(*book->GetAttributes()), (Pairs{{u"id", u"book"}}));
    EXPECT_EQ(Str(book->GetChapter(1)->GetAttributes()->GetString(u"n")), u"1");
    EXPECT_EQ(book->GetChapter(2)->GetPageCount(), 3u);
    // Page numbers run through the book: chapter 0 has page 0, chapter 1 pages 1 and 2, chapter 2
    // pages 3 to 5, so its page index 2 is number 5.
    EXPECT_EQ(book->GetChapter(2)->GetPage(2)->GetPageNumber(), 5);
    EXPECT_EQ(CurPage(*book.p), u"0.0");
    EXPECT_EQ(Str(book->GetCurPageAttribute(u"template")), u"tpl_0.0");
    EXPECT_EQ(Str(book->GetCurPageTextCtrlID(0)), u"txt");
    EXPECT_EQ(book->GetCurPageTextCtrlID(1), nullptr);

    // Text content is kept exactly as written; missing closing tags end their loop.
    const struct {
        const char* name;
        const char16_t* text;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"line breaks kept",
         u"<STORY><CHAPTER><PAGE><TEXT a=\"1\">line one\r\n  line two </TEXT></PAGE></CHAPTER></STORY>",
         {u"line one\r\n  line two "}},
        {"a missing </TEXT>",
         u"<STORY><CHAPTER><PAGE><TEXT>x</TEXT><TEXT>y</PAGE></CHAPTER></STORY>",
         {u"x"}},
        {"a tag without >", u"<STORY><CHAPTER><PAGE><TEXT a=\"1\"</TEXT></PAGE></CHAPTER></STORY>", {u""}},
        {"no story", u"<CHAPTER><PAGE><TEXT>x</TEXT></PAGE></CHAPTER>", {}},
    };
    for (const auto& c : cases) {
        SHeld<CGBook> one;
        ASSERT_TRUE(ParseText(one.p, c.text)) << c.name;
        EXPECT_EQ(one->GetCurPageTextCount(), c.texts.size()) << c.name;
        for (uint32_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(Str(one->GetCurPageText(i)), c.texts[i]) << c.name;
    }
}

TEST(StoryBook, ProgressAndPageTurning) {
    SHeld<CGBook> book;
    ASSERT_TRUE(ParseText(book.p, BookText(5)));
    ASSERT_EQ(book->GetChapterCount(), 5u);

    // List mode: chapters open in unlock order.
    CBookProgress progress;
    // In list mode chapters open in the order unlocked; unlocking 3 again fails. Position 1 points
    // at chapter 1, the newest entry.
    progress.m_blListMode = true;
    EXPECT_TRUE(progress.UnlockChapter(3));
    EXPECT_TRUE(progress.UnlockChapter(1));
    EXPECT_FALSE(progress.UnlockChapter(3));
    EXPECT_EQ(progress.m_nOpened, 2);
    EXPECT_EQ(progress.m_nPosition, 1);
    EXPECT_EQ(progress.GetCurrentChapter(), 1);
    book->SetProgress(progress);
    EXPECT_EQ(CurPage(*book.p), u"1.0");
    // Turning back before chapter 1's first page moves to the earlier list entry, chapter 3, at
    // its last page.
    book->PrevPage();
    EXPECT_EQ(CurPage(*book.p), u"3.3"); // chapter 3's last page
    book->NextPage();
    EXPECT_EQ(CurPage(*book.p), u"1.0");
    book->NextPage();
    EXPECT_EQ(CurPage(*book.p), u"1.1");
    EXPECT_FALSE(book->HasNextPage());
    book->NextPage();
    EXPECT_EQ(CurPage(*book.p), u"1.1");

    // Book order with 2 of 5 opened: never beyond chapter 1.
    CBookProgress ordered;
    // With no list, opened 2 limits turning to chapters 0 and 1, so ten turns end on 1.1 at
    // position 1.
    ordered.m_nOpened = 2;
    book->SetProgress(ordered);
    EXPECT_FALSE(book->HasPrevPage());
    book->PrevPage();
    EXPECT_EQ(CurPage(*book.p), u"0.0");
    for (int i = 0; i < 10; ++i)
        book->NextPage();
    EXPECT_EQ(CurPage(*book.p), u"1.1");
    EXPECT_EQ(book->GetProgress().m_nPosition, 1);

    // A stored position beyond the opened count is reduced to it; pages are clamped.
    ordered.m_nPosition = 4;
    ordered.m_nPage = 9;
    book->SetProgress(ordered);
    EXPECT_EQ(book->GetProgress().m_nPosition, 2);
    EXPECT_EQ(book->GetProgress().m_nPage, 2);
    // List entries beyond the book are clamped to its last chapter.
    CBookProgress listed;
    listed.m_blListMode = true;
    // Chapter 40 is beyond the five chapters, so the entry is clamped to 4.
    listed.UnlockChapter(40);
    book->SetProgress(listed);
    EXPECT_EQ(book->GetProgress().GetUnlockedAt(0), 4);
    EXPECT_EQ(CurPage(*book.p), u"4.0");

    book->CleanUp();
    EXPECT_EQ(book->GetChapterCount(), 0u);
    // CleanUp also empties the unlocked list kept by the book's progress.
    EXPECT_EQ(book->GetProgress().GetUnlockedCount(), 0u);

    // An empty book answers 0 or null and does not turn.
    SHeld<CGBook> empty;
    // A book with no chapters gives 0 or null for page queries and keeps page 0 after turning.
    empty->SetProgress(progress);
    EXPECT_EQ(empty->GetCurPageTextCount(), 0u);
    EXPECT_EQ(empty->GetCurPageText(0), nullptr);
    EXPECT_EQ(empty->GetCurPageAttribute(u"template"), nullptr);
    EXPECT_FALSE(empty->HasNextPage());
    empty->NextPage();
    EXPECT_EQ(empty->GetProgress().m_nPage, 0);
}

// Any values a profile holds turn pages without overflow and stay inside the book.
TEST(StoryBook, ExtremeProgressValuesTurnPagesInsideTheBook) {
    SHeld<CGBook> book;
    ASSERT_TRUE(ParseText(book.p, BookText(3)));
    // Each row sets raw values straight into the record. Six turns back then six forward must
    // leave position at least -1 and page at least 0.
    const struct {
        bool listMode;
        int32_t opened, position, page;
    } cases[] = {
        {false, 3, INT32_MIN, INT32_MIN}, {false, INT32_MAX, INT32_MAX, INT32_MAX},
        {false, INT32_MIN, 0, INT32_MAX}, {false, 2, 1, INT32_MIN},
        {true, 1, INT32_MIN, INT32_MIN},  {true, 1, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.listMode << " " << c.opened << " " << c.position << " " << c.page);
        CBookProgress progress;
        progress.m_blListMode = c.listMode;
        if (c.listMode) progress.UnlockChapter(2);
        progress.m_nOpened = c.opened;
        progress.m_nPosition = c.position;
        progress.m_nPage = c.page;
        book->SetProgress(progress);
        for (int turn = 0; turn < 12; ++turn) {
            book->HasPrevPage();
            book->HasNextPage();
            if (turn < 6) {
                book->PrevPage();
            } else {
                book->NextPage();
            }
            EXPECT_GE(book->GetProgress().m_nPosition, -1);
            EXPECT_GE(book->GetProgress().m_nPage, 0);
        }
    }
}

// Long documents scan in one pass: an opening tag whose quote never closes, entries whose end
// tag is of the other form, a 2M-unit line. The work is counted, not timed: the units the scanner
// looks at stay a small multiple of the text's length (a search to the end of the text per entry
// would look at thousands of times as many), and the long line is read unit by unit once.
TEST(XmlDocuments, LongDocumentsScanInOnePass) {
    // Parses the text and checks the units looked at against its length.
    const auto parse = [&](auto* document, const std::u16string& text) {
        // The scan counter is read before and after, so only this parse's units are compared with
        // 16 per unit of text.
        const uint64_t before = GetXmlScanUnits();
        EXPECT_TRUE(ParseText(document, text));
        EXPECT_LE(GetXmlScanUnits() - before, kScanUnitsPerUnit * text.size());
    };
    // The opening tag's quote never closes, so nothing after it forms a chapter.
    std::u16string story = u"<STORY id=\"unclosed>";
    story.append(2000000, u'x');
    story += u"</STORY>";
    SHeld<CGBook> book;
    parse(book.p, story);
    EXPECT_EQ(book->GetChapterCount(), 0u);

    // 4,000 entries of 2,000 units each: a search to the end of the text per entry would look at
    // 1.6e10 units.
    const std::u16string padding(1980, u'p');
    std::u16string languages = u"<LANGUAGES>";
    for (int i = 0; i < 4000; ++i)
        languages += u"<LANG title=\"" + padding + u"\" folder=\"f\"></LANG>";
    languages += u"</LANGUAGES>";
    SHeld<CLangXmlParser> list;
    parse(list.p, languages);
    EXPECT_EQ(list->GetLanguageCount(), 4000u);

    std::u16string guideText = u"<toc><ul><li>One</li></ul></toc><guide><chapter><h2>One</h2>";
    for (int i = 0; i < 4000; ++i)
        guideText += u"<page><img src=\"a\"/><ul><li>" + padding + u"</li></ul></page>";
    guideText += u"</chapter></guide>";
    SHeld<CGStrategyGuideXML> guide;
    parse(guide.p, guideText);
    EXPECT_EQ(guide->GetChapterPageCount(0), 4000);

    // Two million 'y' units and a newline as UTF-16LE bytes: 4,000,002 bytes.
    std::vector<uint8_t> line;
    for (int i = 0; i < 2000000; ++i) {
        line.push_back('y');
        line.push_back(0);
    }
    line.push_back('\n');
    line.push_back(0);
    CCountingFile file;
    file.Write(line.data(), static_cast<uint32_t>(line.size()));
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    // The counters are cleared after the write and seek, so only ReadLine's reads are counted.
    file.reads = 0;
    file.bytes = 0;
    CGString read;
    EXPECT_TRUE(read.ReadLine(file));
    EXPECT_EQ(read.GetLength(), 2000000);
    EXPECT_LE(file.bytes, line.size());
    // ReadLine must not read past the line and may make at most one read per unit; the line it
    // returns has no newline.
    EXPECT_LE(file.reads, line.size() / 2);
}

TEST(StoryBook, ProgressRecord) {
    CBookProgress progress;
    progress.m_blListMode = true;
    progress.UnlockChapter(3);
    progress.UnlockChapter(1);
    progress.m_nPage = 2;
    CGByteBuffer& out = GetProfileWriteBuffer();
    // The write buffer is shared, so it is emptied before writing.
    ASSERT_TRUE(out.Reserve(64));
    ASSERT_TRUE(out.SetSize(0));
    ASSERT_TRUE(progress.WriteToProfileBuffer());
    // The record is four int32 values (a leading 1, opened 2, position 1, page 2), a list-mode
    // byte, a count of 2 and the entries 3 and 1: 29 bytes.
    Bytes expected = Int32s({1, 2, 1, 2});
    expected.push_back(1);
    const Bytes tail = Int32s({2, 3, 1});
    expected.insert(expected.end(), tail.begin(), tail.end());
    const Bytes written(out.GetData(), out.GetData() + out.GetSize());
    ASSERT_EQ(written, expected);

    LoadProfileReadBuffer(written);
    CBookProgress back;
    // Reading back restores every field, and writing again gives the same bytes.
    ASSERT_TRUE(back.ReadFromProfileBuffer());
    EXPECT_TRUE(back.m_blListMode);
    EXPECT_EQ(back.m_nOpened, 2);
    EXPECT_EQ(back.m_nPosition, 1);
    EXPECT_EQ(back.m_nPage, 2);
    ASSERT_EQ(back.GetUnlockedCount(), 2u);
    EXPECT_EQ(back.GetUnlockedAt(0), 3);
    ASSERT_TRUE(out.SetSize(0));
    ASSERT_TRUE(back.WriteToProfileBuffer());
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetSize()), expected);

    // Bad records change nothing.
    Bytes tooMany = Int32s({1, 7, 7, 7});
    tooMany.push_back(0);
    const Bytes countAndTwo = Int32s({5, 8, 9});
    tooMany.insert(tooMany.end(), countAndTwo.begin(), countAndTwo.end());
    Bytes negative = Int32s({1, 7, 7, 7});
    negative.push_back(0);
    const Bytes minusOne = Int32s({-1, 8});
    negative.insert(negative.end(), minusOne.begin(), minusOne.end());
    for (const Bytes& bad : {tooMany, negative, Bytes(expected.begin(), expected.begin() + 10), Bytes{}}) {
        LoadProfileReadBuffer(bad);
        EXPECT_FALSE(back.ReadFromProfileBuffer());
        EXPECT_EQ(back.m_nOpened, 2);
        EXPECT_TRUE(back.m_blListMode);
        EXPECT_EQ(back.GetUnlockedCount(), 2u);
    }

    // A count of 0 keeps the list as it was.
    Bytes zero = Int32s({1, 5, 4, 3});
    zero.push_back(0);
    const Bytes zeroCount = Int32s({0});
    zero.insert(zero.end(), zeroCount.begin(), zeroCount.end());
    LoadProfileReadBuffer(zero);
    ASSERT_TRUE(back.ReadFromProfileBuffer());
    EXPECT_EQ(back.m_nOpened, 5);
    EXPECT_FALSE(back.m_blListMode);
    ASSERT_EQ(back.GetUnlockedCount(), 2u);
    EXPECT_EQ(back.GetUnlockedAt(1), 1);

    CBookProgress copy;
    // Assign copies the list and the page, 3, read from the last record.
    ASSERT_TRUE(copy.Assign(back));
    EXPECT_EQ(copy.GetUnlockedAt(1), 1);
    EXPECT_EQ(copy.m_nPage, 3);
}
