// Reading bitmap fonts: the file's fields, glyph look-up, and every refused file left empty with a
// log line (cut records, counts beyond the bytes, bad ranges, a refused picture).
#include "engine/render/img_font.h"

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/render/img32.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/font_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using renderfix::FontSpec;
using renderfix::GlyphSpec;
using renderfix::RangeSpec;

// Checks CGImgFont::Read and LoadImgFont against bytes made by renderfix::WriteFont and altered
// case by case. The fixture routes the core log into CollectFailure, which appends "method: step"
// lines to one process-wide list cleared in SetUp; TearDown puts the previous sink back. ReadBytes
// loads a byte vector into a memory stream and reads it into the fixture's single font, so a
// refused read can be checked against content left by an earlier good one. The list is allocated
// once and never destroyed.
std::vector<std::u16string>& FailureLines() {
    static std::vector<std::u16string>* lines = new std::vector<std::u16string>;
    return *lines;
}

// The LoadImgFont test searches these lines for the file name.
void CollectFailure(const char16_t* method, const char16_t* step) {
    FailureLines().push_back(std::u16string(method) + u": " + step);
}

class ImgFontReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        FailureLines().clear();
        // The previous sink is kept so TearDown can restore it.
        m_pPrevious = DI20::SetCoreLogSink(CollectFailure);
    }
    void TearDown() override { DI20::SetCoreLogSink(m_pPrevious); }

    // Reads the bytes into m_font through a memory stream.
    bool ReadBytes(const std::vector<uint8_t>& bytes) {
        DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
        // Empty input writes nothing, leaving the stream at zero bytes.
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Rewound so Read starts at the first byte written.
        file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        return m_font->Read(&file);
    }

    DI20::TRefPtr<DI20::CGImgFont> m_font = DI20::TRefPtr<DI20::CGImgFont>::Adopt(new DI20::CGImgFont);
    DI20::CoreLogSink m_pPrevious = nullptr;
};

TEST_F(ImgFontReadTest, ReadsMetricsRangesAndPicture) {
    FontSpec spec;
    spec.lineHeight = 22;
    spec.vertOffset1 = 3;
    spec.vertOffset2 = 5;
    spec.letterSpacing = 1;
    GlyphSpec a{1, 2, 10, 11, -1, 2, 3};
    // Three ranges, two of which cover 65. The first wins, so the duplicate's nines never appear;
    // GlyphSpec{} fills 66.
    spec.ranges = {RangeSpec{65, 66, {a, GlyphSpec{}}}, renderfix::UniformRange(48, 57, 8, 12),
                   RangeSpec{65, 65, {GlyphSpec{9, 9, 9, 9, 9, 9, 9}}}};
    spec.pictureWidth = 3;
    spec.pictureHeight = 2;
    spec.picture = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(ReadBytes(renderfix::WriteFont(spec)));
    EXPECT_EQ(m_font->m_Metrics.nLineHeight, 22);
    EXPECT_EQ(m_font->m_Metrics.nVertOffset1, 3);
    EXPECT_EQ(m_font->m_Metrics.nVertOffset2, 5);
    EXPECT_EQ(m_font->m_Metrics.nLetterSpacing, 1);
    ASSERT_NE(m_font->m_pMarkup, nullptr);
    EXPECT_EQ(m_font->m_pMarkup->GetRangeCount(), 3u);
    const DI20::SGFontGlyph* g = m_font->m_pMarkup->FindGlyph(65);
    ASSERT_NE(g, nullptr);
    // The first range that covers a code wins.
    EXPECT_EQ(g->x, 1);
    EXPECT_EQ(g->y, 2);
    EXPECT_EQ(g->nWidth, 10);
    EXPECT_EQ(g->nHeight, 11);
    EXPECT_EQ(g->nYOffset, -1);
    EXPECT_EQ(g->nGapBefore, 2);
    EXPECT_EQ(g->nGapAfter, 3);
    ASSERT_NE(m_font->m_pMarkup->FindGlyph(57), nullptr);
    // x 72 for code 57, the tenth digit, matches 9 × 8, with glyphs placed side by side at width
    // 8.
    EXPECT_EQ(m_font->m_pMarkup->FindGlyph(57)->x, 72);
    EXPECT_EQ(m_font->m_pMarkup->FindGlyph(47), nullptr);
    EXPECT_EQ(m_font->m_pMarkup->FindGlyph(67), nullptr);
    ASSERT_NE(m_font->m_pImage, nullptr);
    EXPECT_EQ(m_font->m_pImage->GetWidth(), 3);
    // A 3 × 2 picture holds six pixels; index 5 is the last, written as 6.
    EXPECT_EQ(m_font->m_pImage->GetPixels()[5], 6u);
    EXPECT_TRUE(FailureLines().empty());
}

TEST_F(ImgFontReadTest, WithoutTableOrPictureTheFontHasNone) {
    FontSpec spec;
    spec.hasTable = false;
    spec.hasPicture = false;
    ASSERT_TRUE(ReadBytes(renderfix::WriteFont(spec)));
    EXPECT_EQ(m_font->m_pMarkup, nullptr);
    EXPECT_EQ(m_font->m_pImage, nullptr);
    // Metrics are still read; 20 is the FontSpec line height when none is set.
    EXPECT_EQ(m_font->m_Metrics.nLineHeight, 20);
}

TEST_F(ImgFontReadTest, ShortRangeCoversOnlyTheCodesWithGlyphs) {
    FontSpec spec;
    RangeSpec r = renderfix::UniformRange(65, 66, 10, 10); // two glyphs for 65 ... 70
    // The range claims 65–70 but carries two glyphs, so 67–70 find nothing, and neither does 71,
    // past the range.
    r.last = 70;
    spec.ranges = {r};
    ASSERT_TRUE(ReadBytes(renderfix::WriteFont(spec)));
    EXPECT_NE(m_font->m_pMarkup->FindGlyph(65), nullptr);
    EXPECT_NE(m_font->m_pMarkup->FindGlyph(66), nullptr);
    for (uint32_t c = 67; c <= 71; ++c)
        EXPECT_EQ(m_font->m_pMarkup->FindGlyph(c), nullptr) << c;
}

TEST_F(ImgFontReadTest, RefusedFilesLeaveTheFontEmptyWithALogLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    FontSpec base;
    base.ranges = {renderfix::UniformRange(65, 70, 10, 10)};
    // By the layout below, 36 bytes reach the first glyph, so 36 + 28 + 10 stops ten bytes into
    // the second.
    const std::vector<uint8_t> good = renderfix::WriteFont(base);
    // metrics 16, table word 4, range count 4, range head 12, then 28-byte glyphs
    cases.push_back(
        {"cut inside a glyph record", std::vector<uint8_t>(good.begin(), good.begin() + 36 + 28 + 10)});
    FontSpec negative = base;
    // Counts that the bytes cannot hold: −1 here, then 100000 glyphs needing 2,800,000 bytes, then
    // 0x7FFFFFFF ranges of at least 12 bytes each.
    negative.ranges[0].glyphCountOverride = -1;
    cases.push_back({"negative glyph count", renderfix::WriteFont(negative)});
    FontSpec backwards = base;
    backwards.ranges[0].first = 70;
    backwards.ranges[0].last = 65;
    cases.push_back({"last below first", renderfix::WriteFont(backwards)});
    FontSpec beyond = base;
    beyond.ranges[0].glyphCountOverride = 100000;
    cases.push_back({"glyph count beyond the bytes left", renderfix::WriteFont(beyond)});
    FontSpec huge = base;
    huge.rangeCountOverride = 0x7FFFFFFF;
    cases.push_back({"range count 0x7FFFFFFF", renderfix::WriteFont(huge)});
    // 10 bytes stop inside the 16 metrics bytes.
    cases.push_back({"cut inside the metrics", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    // Dropping the last 4 bytes cuts the picture short.
    cases.push_back({"cut picture", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    std::vector<uint8_t> bigBytes;
    {
        // The same font with a picture record claiming 65536 x 65536 and four pixels of data.
        FontSpec small = base;
        small.hasPicture = false;
        bigBytes = renderfix::WriteFont(small);
        // Drops the picture-less file's final four bytes, then appends five 32-bit words low byte
        // first. 65536 × 65536 is 2^32 pixels, one past what 32 bits can count.
        bigBytes.resize(bigBytes.size() - 4);
        for (uint32_t v : {1u, 0x10000u, 0x10000u, 1u, 0u}) {
            for (int b = 0; b < 4; ++b)
                bigBytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    cases.push_back({"oversized picture", bigBytes});
    // Metrics beyond +-65536 would let width sums overflow.
    FontSpec wide = base;
    // Each of these lies outside ±65536: 2^30, INT32_MIN, and 65537, one past the bound.
    wide.ranges[0].glyphs[2].width = 0x40000000;
    cases.push_back({"glyph width 2^30", renderfix::WriteFont(wide)});
    FontSpec gap = base;
    gap.ranges[0].glyphs[0].gapAfter = INT32_MIN;
    cases.push_back({"gap INT32_MIN", renderfix::WriteFont(gap)});
    FontSpec spacing = base;
    spacing.letterSpacing = 65537;
    cases.push_back({"letter spacing 65537", renderfix::WriteFont(spacing)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A font that held something before.
        ASSERT_TRUE(ReadBytes(good));
        // Cleared after the good read, so only the refused read's lines count.
        FailureLines().clear();
        EXPECT_FALSE(ReadBytes(c.bytes));
        EXPECT_FALSE(FailureLines().empty());
        EXPECT_EQ(m_font->m_pMarkup, nullptr);
        EXPECT_EQ(m_font->m_pImage, nullptr);
        // Line height 0 shows the metrics were reset, not kept from the good read.
        EXPECT_EQ(m_font->m_Metrics.nLineHeight, 0);
    }
}

TEST_F(ImgFontReadTest, LoadImgFontNamesTheFileThatFailed) {
    EXPECT_FALSE(DI20::LoadImgFont(u"no_such_font.fnt", m_font.Get()));
    // A missing file gives exactly one line, and that line carries the file name.
    ASSERT_EQ(FailureLines().size(), 1u);
    EXPECT_NE(FailureLines()[0].find(u"no_such_font.fnt"), std::u16string::npos);
    // A null path is refused too; its log lines are not checked.
    EXPECT_FALSE(DI20::LoadImgFont(nullptr, m_font.Get()));
}

} // namespace
