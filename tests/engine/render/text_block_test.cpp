// The text block with a font of 10-pixel glyphs, no gaps and line height 20: wrapping, layout by
// anchor and line flags, scrolling, drawing with outlines and where drawing stops.
#include "engine/render/text_block.h"

#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"

namespace rendertest {
namespace {

using DI20::CGRect;
using DI20::CGTextBlock;

// Every test creates the renderer before calling MakeFont, because the font is built against
// m_pRenderer.
class TextBlockTest : public CRenderTest {
protected:
    // Builds the ten-pixel font with the given line height and no picture, so it serves for
    // measuring and recorded draw calls. m_font adopts the new object and keeps it alive. The
    // returned raw pointer stays valid only until the next MakeFont call replaces m_font and
    // releases the earlier font.
    CRecordingFont* MakeFont(int32_t lineHeight = 20) {
        renderfix::FontSpec spec = renderfix::TenPixelFont();
        spec.lineHeight = lineHeight;
        spec.hasPicture = false; // measuring only
        auto data = ReadFontData(spec);
        auto* font = new CRecordingFont;
        font->Create(m_pRenderer, data.Get());
        m_font = DI20::TRefPtr<CRecordingFont>::Adopt(font);
        return font;
    }
    // Returns the text of each wrapped line in order, so whole wrap results compare in one
    // EXPECT_EQ.
    std::vector<std::u16string> Lines(const CGTextBlock& block) const {
        std::vector<std::u16string> lines;
        for (uint32_t i = 0; i < block.GetLineCount(); ++i)
            lines.push_back(block.GetLine(i)->GetText());
        return lines;
    }
    DI20::TRefPtr<CRecordingFont> m_font;
};

TEST_P(TextBlockTest, Wrapping) {
    ASSERT_NE(Create(), nullptr);
    CRecordingFont* font = MakeFont();
    struct Case {
        const char* name;
        const char16_t* text;
        float width;
        std::vector<std::u16string> lines;
    };
    // At 10 pixels a glyph, "aa bb" is 50 wide and fits 65, but "aa bb cc" would need 80. Likewise
    // 35 holds three glyphs (30) but not four (40), so "abcdefgh" breaks every three. The escape
    // cases test the two characters backslash and n, not a line-feed character.
    const Case cases[] = {
        {"three words in two lines", u"aa bb cc", 65.0f, {u"aa bb", u"cc"}},
        {"a long word broken", u"abcdefgh", 35.0f, {u"abc", u"def", u"gh"}},
        {"backslash-n breaks, another backslash stays", u"ab\\ncd\\x", 200.0f, {u"ab", u"cd\\x"}},
        {"carriage return ignored", u"a\r\nb", 200.0f, {u"a", u"b"}},
        {"trailing line feed adds nothing", u"ab\n", 200.0f, {u"ab"}},
        {"empty lines kept", u"a\n\nb", 200.0f, {u"a", u"", u"b"}},
        {"a space that does not fit is dropped", u"abc def", 30.0f, {u"abc", u"def"}},
        {"a tab is three spaces", u"a\tb", 200.0f, {u"a   b"}},
        {"a tab's spaces keep the text", u"ab\tcdef", 75.0f, {u"ab  ", u"cdef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTextBlock block;
        EXPECT_TRUE(block.WrapText(c.text, font, c.width));
        EXPECT_EQ(Lines(block), c.lines);
    }
    CGTextBlock block;
    // A zero wrap width fails and leaves the block with no lines. A null text or a null font also
    // fails.
    EXPECT_FALSE(block.WrapText(u"abc", font, 0.0f));
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(block.WrapText(nullptr, font, 10.0f));
    EXPECT_FALSE(block.WrapText(u"abc", nullptr, 10.0f));

    block.m_fWrapWidth = 200.0f;
    ASSERT_TRUE(block.SetText(u"abcd\nab", font));
    // The widest line, "abcd", is 4 x 10 = 40. The height is 2 lines x 20 = 40. With no font the
    // height falls back to the line count, 2.
    EXPECT_EQ(block.m_nWidestLine, 40);
    EXPECT_EQ(block.GetTextHeight(font), 40);
    EXPECT_EQ(block.GetTextHeight(nullptr), 2);
    CGTextBlock copy;
    copy.m_nFirstVisibleLine = 3;
    // Assign copies the lines, the widest-line width and the wrap width, but the copy keeps its
    // own first visible line, 3.
    copy.Assign(block);
    EXPECT_EQ(Lines(copy), Lines(block));
    EXPECT_EQ(copy.m_nWidestLine, 40);
    EXPECT_EQ(copy.m_fWrapWidth, 200.0f);
    EXPECT_EQ(copy.m_nFirstVisibleLine, 3);
}

TEST_P(TextBlockTest, LayoutByAnchorAndLineFlags) {
    ASSERT_NE(Create(), nullptr);
    CRecordingFont* font = MakeFont();
    CGTextBlock block;
    block.m_fWrapWidth = 200.0f;
    ASSERT_TRUE(block.SetText(u"a\nb\nc", font)); // three lines: height 60
    struct Case {
        int32_t anchor;
        int32_t flags;
        float bottom;
        float x;
        float y;
        int32_t count;
        int32_t lineHeight;
    };
    // The rect runs from y 50 to the bottom. Each expected count is floor((bottom - y) / line
    // height). For anchor 2 the block of 60 is centred in 50..250: y = 50 + (200 - 60) / 2 = 120,
    // count = 130 / 20 = 6. With bottom 251, y stays 120 rather than 120.5. Anchor 8 puts the
    // block at the bottom: 250 - 60 = 190, count 3. Flags 2 halve the line height to 10, so from y
    // 60 the count is 19.
    const Case cases[] = {
        {0, 0, 250, 100, 50, 10, 20}, {1, 0, 250, 200, 50, 10, 20},  {4, 0, 250, 300, 50, 10, 20},
        {2, 0, 250, 100, 120, 6, 20}, {8, 0, 250, 100, 190, 3, 20},  {2, 0, 251, 100, 120, 6, 20},
        {0, 4, 250, 300, 50, 10, 20}, {0, 1, 250, 200, 50, 10, 20},  {0, 2, 250, 100, 60, 19, 10},
        {0, 8, 250, 100, 40, 10, 20}, {3, 3, 250, 300, 130, 12, 10}, {12, 12, 250, 500, 180, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " flags " << c.flags);
        const CGRect rect{100.0f, 50.0f, 500.0f, c.bottom, 0.0f};
        int32_t count = -1;
        DI20::CGVec2 p;
        int32_t h = -1;
        ASSERT_TRUE(block.Layout(font, &count, &p, &h, rect, c.anchor, c.flags));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(h, c.lineHeight);
    }
    CGTextBlock empty;
    int32_t count = 0;
    DI20::CGVec2 p;
    int32_t h = 0;
    // An empty block, or a null font, makes Layout fail.
    EXPECT_FALSE(empty.Layout(font, &count, &p, &h, CGRect{}, 0, 0));
    EXPECT_FALSE(block.Layout(nullptr, &count, &p, &h, CGRect{}, 0, 0));
}

TEST_P(TextBlockTest, ScrollingKeepsTheLastPageFull) {
    ASSERT_NE(Create(), nullptr);
    CRecordingFont* font = MakeFont();
    CGTextBlock block;
    block.m_fWrapWidth = 200.0f;
    ASSERT_TRUE(block.SetText(u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9", font));
    ASSERT_EQ(block.GetLineCount(), 10u);
    // A rect 80 tall holds four lines of 20.
    const CGRect rect{0.0f, 0.0f, 200.0f, 80.0f, 0.0f}; // four lines
    block.m_nFirstVisibleLine = 8;
    int32_t count = 0;
    DI20::CGVec2 p;
    int32_t h = 0;
    ASSERT_TRUE(block.Layout(font, &count, &p, &h, rect, 0, 0));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(block.m_nFirstVisibleLine, 6);
    block.m_nFirstVisibleLine = 5;
    ASSERT_TRUE(block.Layout(font, &count, &p, &h, rect, 0, 0));
    EXPECT_EQ(block.m_nFirstVisibleLine, 5);
    // More room than lines: back to the top.
    block.m_nFirstVisibleLine = 3;
    ASSERT_TRUE(block.Layout(font, &count, &p, &h, CGRect{0, 0, 200, 400, 0}, 0, 0));
    EXPECT_EQ(block.m_nFirstVisibleLine, 0);
}

TEST_P(TextBlockTest, OutlinesDrawAroundTheLineFirst) {
    ASSERT_NE(Create(), nullptr);
    CRecordingFont* font = MakeFont();
    CGTextBlock block;
    block.m_fWrapWidth = 200.0f;
    ASSERT_TRUE(block.SetText(u"ab", font));
    const CGRect rect{10.0f, 30.0f, 300.0f, 300.0f, 0.25f};
    struct Case {
        int32_t flags;
        std::vector<std::pair<float, float>> outline;
    };
    // Flag 0x400 draws four diagonal outline copies one pixel off. Flag 0x800 adds the four
    // straight neighbours, for eight. All copies come before the text itself.
    const Case cases[] = {
        {0, {}},
        {0x400, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}},
        {0x800, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        font->m_arrCalls.clear();
        // The text colour comes before the outline colour. The assertions below show that each
        // outline call uses the last argument and the final call uses the first.
        ASSERT_TRUE(block.Draw(m_pRenderer, font, rect, 0, c.flags, 0xFF112233u, 0xFF000000u));
        ASSERT_EQ(font->m_arrCalls.size(), c.outline.size() + 1);
        for (size_t i = 0; i < c.outline.size(); ++i) {
            EXPECT_EQ(font->m_arrCalls[i].x, 10.0f + c.outline[i].first);
            EXPECT_EQ(font->m_arrCalls[i].y, 30.0f + c.outline[i].second);
            EXPECT_EQ(font->m_arrCalls[i].color, 0xFF000000u);
        }
        // The real text is always the last call. It keeps the rect's top-left, the rect's z and
        // the caller's flags.
        const SDrawTextCall& text = font->m_arrCalls.back();
        EXPECT_EQ(text.text, u"ab");
        EXPECT_EQ(text.x, 10.0f);
        EXPECT_EQ(text.y, 30.0f);
        EXPECT_EQ(text.z, 0.25f);
        EXPECT_EQ(text.color, 0xFF112233u);
        EXPECT_EQ(text.flags, c.flags);
    }
    // A null renderer fails.
    EXPECT_FALSE(block.Draw(nullptr, font, rect, 0, 0, 0, 0));
}

TEST_P(TextBlockTest, DrawingStopsBelowTheRect) {
    ASSERT_NE(Create(), nullptr);
    CRecordingFont* font = MakeFont();
    CGTextBlock block;
    block.m_fWrapWidth = 200.0f;
    ASSERT_TRUE(block.SetText(u"0\n1\n2\n3\n4", font));
    // (rect bottom, lines drawn)
    const std::pair<float, size_t> cases[] = {{45.0f, 2}, {59.0f, 3}, {60.0f, 3}, {5.0f, 1}, {500.0f, 5}};
    for (const auto& [bottom, drawn] : cases) {
        SCOPED_TRACE(bottom);
        font->m_arrCalls.clear();
        // Reset before each draw, in case an earlier Draw moved the first visible line as Layout
        // does.
        block.m_nFirstVisibleLine = 0;
        ASSERT_TRUE(block.Draw(m_pRenderer, font, CGRect{0, 0, 200, bottom, 0}, 0, 0, 0xFFFFFFFFu, 0));
        ASSERT_EQ(font->m_arrCalls.size(), drawn);
        for (size_t i = 0; i < drawn; ++i)
            EXPECT_EQ(font->m_arrCalls[i].y, 20.0f * static_cast<float>(i));
    }
}

TEST_P(TextBlockTest, TinyLineHeightsLayOutWithoutDividingByZero) {
    ASSERT_NE(Create(), nullptr);
    // Line height 0, and line height 1 with the halving flag 2, are the cases that would reach a
    // zero line height.
    for (const auto& [lineHeight, flags] : {std::pair<int32_t, int32_t>{0, 0}, {1, 2}}) {
        SCOPED_TRACE(lineHeight);
        // Each pass replaces m_font, which releases the previous pass's font.
        CRecordingFont* font = MakeFont(lineHeight);
        CGTextBlock block;
        block.m_fWrapWidth = 200.0f;
        ASSERT_TRUE(block.SetText(u"a\nb", font));
        int32_t count = -1;
        DI20::CGVec2 p;
        int32_t h = -1;
        ASSERT_TRUE(block.Layout(font, &count, &p, &h, CGRect{0, 0, 100, 30, 0}, 0, flags));
        // The count equals the pixels left below the start, as if each line took one pixel.
        EXPECT_EQ(count, 30 - static_cast<int32_t>(p.y));
        EXPECT_TRUE(block.Draw(m_pRenderer, font, CGRect{0, 0, 100, 30, 0}, 0, flags, 0xFFFFFFFFu, 0));
    }
}

// The text-block tests run on the Null backend only.
INSTANTIATE_TEST_SUITE_P(Null, TextBlockTest, testing::Values(GfxBackendKind::Null), BackendName);

} // namespace
} // namespace rendertest
