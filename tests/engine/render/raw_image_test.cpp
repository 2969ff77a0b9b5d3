// The raw images: the 32-bit picture record as fonts carry it, and the 8-bit coverage maps of the
// painting games (filling, brushes, coverage), with clipping at every edge.
#include "engine/core/cg_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/render/img32.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using DI20::CGImg32;
using DI20::CGImg8;
using DI20::CGImgRect;
using DI20::CGMemFile;
using DI20::TRefPtr;

template <class T>
TRefPtr<T> Make() {
    // Hands the new object to TRefPtr through Adopt, so the test holds it only by the smart
    // pointer.
    return TRefPtr<T>::Adopt(new T());
}

void PutInt(CGMemFile& f, int32_t v) {
    // Writes the four bytes of v in memory order; the ASSERT stops only this helper, not the
    // calling test.
    ASSERT_EQ(f.Write(&v, 4), 4u);
}

// A record: width, height, present word, then `pixelBytes` bytes of pixels.
void WriteRecord(CGMemFile& f, int32_t w, int32_t h, int32_t present, uint32_t pixelBytes) {
    PutInt(f, w);
    PutInt(f, h);
    PutInt(f, present);
    // Pixel bytes follow i * 7 + 1 so neighbouring bytes differ; the file is rewound at the end so
    // Read starts at the width.
    std::vector<uint8_t> bytes(pixelBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    if (!bytes.empty()) {
        ASSERT_EQ(f.Write(bytes.data(), pixelBytes), pixelBytes);
    }
    f.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
}

TEST(Img32, CreateRefusesEmptyAndHugeSizes) {
    auto img = Make<CGImg32>();
    EXPECT_FALSE(img->Create(0, 10));
    // A refused Create leaves no pixel buffer behind.
    EXPECT_EQ(img->GetPixels(), nullptr);
    EXPECT_FALSE(img->Create(-3, -3));
    EXPECT_FALSE(img->Create(0x8000, 0x8000)); // 0x40000000 pixels: the cap
    ASSERT_TRUE(img->Create(3, 2));
    EXPECT_EQ(img->GetWidth(), 3);
    // A new image comes zero-filled: 3 x 2 = 6 pixels, all 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(img->GetPixels()[i], 0u);
    img->GetName().Assign(u"font");
    // FreePixels also resets the width and empties the name.
    img->FreePixels();
    EXPECT_EQ(img->GetPixels(), nullptr);
    EXPECT_EQ(img->GetWidth(), 0);
    EXPECT_EQ(img->GetName().GetLength(), 0);
}

TEST(Img32, RecordRoundTripsThroughItsWriter) {
    auto src = Make<CGImg32>();
    ASSERT_TRUE(src->Create(4, 3));
    for (int i = 0; i < 12; ++i)
        src->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(src->Write(&f));
    // Rewound between writing and reading, since both use the one position.
    f.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    auto back = Make<CGImg32>();
    ASSERT_TRUE(back->Read(&f));
    ASSERT_EQ(back->GetWidth(), 4);
    ASSERT_EQ(back->GetHeight(), 3);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back->GetPixels()[i], src->GetPixels()[i]);
}

TEST(Img32, BadRecordsAreRefusedAndLeaveNoPixels) {
    struct Case {
        const char* what;
        int32_t w, h, present;
        uint32_t bytes;
    };
    // Each record is refused: a present word of 0; sizes far larger than the 64 bytes that follow;
    // 0x10000 squared is 2^32 pixels, which is 0 in 32-bit arithmetic; a negative width; and 4 x 4
    // = 16 pixels needing 64 bytes where only 63 follow.
    const Case cases[] = {
        {"present word 0", 2, 2, 0, 16},
        {"100000 x 100000 claimed", 100000, 100000, 1, 64},
        {"size wraps in 32 bits", 0x10000, 0x10000, 1, 64},
        {"negative size", -2, 2, 1, 16},
        {"pixels cut short", 4, 4, 1, 63},
    };
    for (const Case& c : cases) {
        CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
        WriteRecord(f, c.w, c.h, c.present, c.bytes);
        auto img = Make<CGImg32>();
        EXPECT_FALSE(img->Read(&f)) << c.what;
        // A refused Read leaves neither pixels nor a width.
        EXPECT_EQ(img->GetPixels(), nullptr) << c.what;
        EXPECT_EQ(img->GetWidth(), 0) << c.what;
    }
    auto img = Make<CGImg32>();
    EXPECT_FALSE(img->Read(nullptr));
}

TEST(Img8, FillRectClipsAtEveryEdge) {
    struct Case {
        CGImgRect rect;
        bool ok;
        CGImgRect out;
    };
    // Clipping on a 20 by 20 map: x -5 with width 10 keeps 10 - 5 = 5 columns from 0; x 15 with
    // width 10 keeps 20 - 15 = 5 columns and likewise 5 rows.
    const Case cases[] = {
        {{-5, 0, 10, 10}, true, {0, 0, 5, 10}},   // cut at the left: only columns 0-4
        {{15, 15, 10, 10}, true, {15, 15, 5, 5}}, // cut at the right and bottom
        {{0, -12, 4, 10}, false, {}},             // wholly above
        {{20, 0, 4, 4}, false, {}},               // wholly right
        {{2, 3, 0, 4}, false, {}},                // empty
    };
    for (const Case& c : cases) {
        auto img = Make<CGImg8>();
        ASSERT_TRUE(img->Create(20, 20));
        // Set to -1 so any field FillRect did not write would show.
        CGImgRect out = {-1, -1, -1, -1};
        EXPECT_EQ(img->FillRect(&c.rect, 255, &out), c.ok);
        int filled = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inside = c.ok && x >= c.out.x && x < c.out.x + c.out.width && y >= c.out.y &&
                                    y < c.out.y + c.out.height;
                EXPECT_EQ(*img->GetPixelPtr(x, y), inside ? 255 : 0) << x << "," << y;
                filled += *img->GetPixelPtr(x, y) ? 1 : 0;
            }
        }
        if (c.ok) {
            EXPECT_EQ(out.x, c.out.x);
            EXPECT_EQ(out.y, c.out.y);
            EXPECT_EQ(out.width, c.out.width);
            EXPECT_EQ(out.height, c.out.height);
            // A filled count equal to the clipped area shows no byte outside it was touched.
            EXPECT_EQ(filled, c.out.width * c.out.height);
        }
    }
    auto whole = Make<CGImg8>();
    ASSERT_TRUE(whole->Create(3, 3));
    // A null rect fills the whole image.
    EXPECT_TRUE(whole->FillRect(nullptr, 9, nullptr));
    EXPECT_EQ(*whole->GetPixelPtr(2, 2), 9);
    // GetPixelPtr returns null for any point off the 3 by 3 image, on either side.
    EXPECT_EQ(whole->GetPixelPtr(3, 0), nullptr);
    EXPECT_EQ(whole->GetPixelPtr(0, -1), nullptr);
    auto empty = Make<CGImg8>();
    // An image never created has nothing to fill, so FillRect fails.
    EXPECT_FALSE(empty->FillRect(nullptr, 1, nullptr));
}

TEST(Img8, BrushRaisesAndReportsTheRaisedShare) {
    auto map = Make<CGImg8>();
    ASSERT_TRUE(map->Create(10, 10));
    auto brush = Make<CGImg8>();
    ASSERT_TRUE(brush->Create(4, 4));
    brush->FillRect(nullptr, 200, nullptr);
    CGImgRect out;
    // Map at 0 under a 200 brush: all 200 asked per byte is raised, share 1; out reports the
    // touched 4-wide rect.
    EXPECT_FLOAT_EQ(map->AddBrush(0, 0, brush.Get(), &out), 1.0f);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(*map->GetPixelPtr(3, 3), 200);
    // Again: every byte saturates at 255 but none was below the brush: nothing raised, 0.
    EXPECT_EQ(map->AddBrush(0, 0, brush.Get(), nullptr), 0.0f);
    EXPECT_EQ(*map->GetPixelPtr(0, 0), 255);
    // Half raised: old 100 under a brush of 200 raises 100 of 200 asked.
    auto half = Make<CGImg8>();
    ASSERT_TRUE(half->Create(4, 4));
    half->FillRect(nullptr, 100, nullptr);
    EXPECT_FLOAT_EQ(half->AddBrush(0, 0, brush.Get(), nullptr), 0.5f);
    // Outside: nothing touched, 0.
    EXPECT_EQ(map->AddBrush(10, 0, brush.Get(), nullptr), 0.0f);
    EXPECT_EQ(map->AddBrush(-4, 0, brush.Get(), nullptr), 0.0f);
    EXPECT_EQ(map->AddBrush(0, 0, nullptr, nullptr), 0.0f);
}

TEST(Img8, BrushClippedAtTheTopLeftIsReadFromItsClippedPart) {
    auto map = Make<CGImg8>();
    ASSERT_TRUE(map->Create(6, 6));
    auto brush = Make<CGImg8>();
    ASSERT_TRUE(brush->Create(4, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            *brush->GetPixelPtr(x, y) = static_cast<uint8_t>(10 * y + x + 1);
    }
    CGImgRect out;
    // At (-2, -2) only brush columns and rows 2 and 3 land, on map cells 0 and 1.
    EXPECT_GT(map->AddBrush(-2, -2, brush.Get(), &out), 0.0f);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 2);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int want = (x < 2 && y < 2) ? *brush->GetPixelPtr(x + 2, y + 2) : 0;
            EXPECT_EQ(*map->GetPixelPtr(x, y), want) << x << "," << y;
        }
    }
    // At the bottom-right corner only the brush's top-left part lands.
    auto corner = Make<CGImg8>();
    ASSERT_TRUE(corner->Create(6, 6));
    // At (5, 5) on a 6 by 6 map only brush byte (0, 0), value 1, lands, at (5, 5).
    corner->AddBrush(5, 5, brush.Get(), &out);
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(*corner->GetPixelPtr(5, 5), 1);
}

TEST(Img8, CoverageIsTheMeanOfTheBytes) {
    auto map = Make<CGImg8>();
    ASSERT_TRUE(map->Create(8, 8));
    EXPECT_EQ(map->GetCoverage(), 0.0f);
    const CGImgRect top = {0, 0, 8, 4};
    map->FillRect(&top, 255, nullptr);
    // Half the 64 bytes at 255 and half at 0 give 0.5, so coverage is the mean byte scaled by 255.
    EXPECT_FLOAT_EQ(map->GetCoverage(), 0.5f);
    auto empty = Make<CGImg8>();
    // An image with no pixels reports 0.
    EXPECT_EQ(empty->GetCoverage(), 0.0f);
}

} // namespace
