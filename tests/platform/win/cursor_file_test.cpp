// The cursor-file reader: pixels and hot spots of every image kind, the choice among several
// images, animations, and hostile files refused without reading outside them.
#include "platform/win/cursor_file.h"

#include "platform/win/win_cursors.h"
#include "tests/fixtures/files/temp_tree.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tools/sampledata/cursor_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using renderfix::CurImage;

// Colours with no alpha byte: where the image has no alpha, the reader supplies opacity itself
// from the mask.
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kBlue = 0x000000FFu;

// One image to write into a cursor file, and the ARGB pixels the reader must give back for it.
struct PixelCase {
    const char* name;
    CurImage image;
    std::vector<uint32_t> expected; // ARGB, rows top-down
};

// Builds a bitmap image for WriteCur: pixels are colours at 24 and 32 bits and palette indices at
// 8 bits and below, with one mask entry per pixel or none. The hot spot 1,0 is set on every image,
// so the checks see a non-zero hotX carried through.
CurImage Dib(int w, int h, int bits, std::vector<uint32_t> pixels, std::vector<uint8_t> mask = {},
             std::vector<uint32_t> palette = {}) {
    CurImage im;
    im.width = w;
    im.height = h;
    im.bits = bits;
    im.pixels = std::move(pixels);
    im.mask = std::move(mask);
    im.palette = std::move(palette);
    im.hotX = 1;
    im.hotY = 0;
    return im;
}

// Without alpha, mask 0 gives the colour opaque, mask 1 over colour 0 gives transparent, and mask
// 1 over any other colour gives opaque black. For example, the 4-bit case's middle pixel is
// palette entry 0 (blue) under mask 1 and reads 0xFF000000.
TEST(CursorFileTest, ImageKindsGiveTheirPixels) {
    const std::vector<PixelCase> cases = {
        {"32 bits with alpha (mask ignored)",
         Dib(2, 2, 32, {0x80FF0000u, 0xFF00FF00u, 0x00000000u, 0x400000FFu}, {1, 1, 1, 1}),
         {0x80FF0000u, 0xFF00FF00u, 0x00000000u, 0x400000FFu}},
        {"32 bits without alpha use the mask",
         Dib(2, 2, 32, {kRed, kBlue, 0, kRed}, {0, 0, 1, 1}),
         {0xFFFF0000u, 0xFF0000FFu, 0x00000000u, 0xFF000000u}},
        {"24 bits with mask",
         Dib(3, 2, 24, {kRed, kBlue, 0x123456u, 0, kRed, 0}, {0, 0, 0, 1, 0, 1}),
         {0xFFFF0000u, 0xFF0000FFu, 0xFF123456u, 0x00000000u, 0xFFFF0000u, 0x00000000u}},
        {"8 bits with a palette", Dib(2, 1, 8, {2, 1}, {}, {0, kRed, kBlue}), {0xFF0000FFu, 0xFFFF0000u}},
        {"4 bits with a palette",
         Dib(3, 1, 4, {1, 0, 1}, {0, 1, 0}, {kBlue, kRed}),
         {0xFFFF0000u, 0xFF000000u, 0xFFFF0000u}},
        // transparent (mask 1, 0), black (0, 0), white (0, 1), inverted (1, 1)
        {"1 bit: transparent, black, white, inverted",
         Dib(4, 1, 1, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0xFFFFFFu}),
         {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
    };
    // Each image is written as a one-image cursor and read back. A plain cursor is never animated,
    // and its sequence is frame 0 alone.
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = renderfix::WriteCur({c.image});
        plat::CursorFileData data;
        std::string why;
        ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &data, &why)) << why;
        ASSERT_EQ(data.frames.size(), 1u);
        const plat::CursorFrame& f = data.frames[0];
        EXPECT_EQ(f.width, c.image.width);
        EXPECT_EQ(f.height, c.image.height);
        EXPECT_EQ(f.bitsPerPixel, c.image.bits);
        EXPECT_EQ(f.hotX, 1);
        EXPECT_EQ(f.hotY, 0);
        EXPECT_EQ(f.argb, c.expected);
        EXPECT_FALSE(data.animated);
        EXPECT_EQ(data.sequence, std::vector<uint32_t>{0});
    }
}

// A PNG stored as the image comes back pixel for pixel, including the one made fully transparent
// at index 3. The hot spot 4,3 is the last column and row of the 5 by 4 picture.
TEST(CursorFileTest, PngInsideACursor) {
    gfxfix::Picture picture = gfxfix::MakePicture(5, 4, 0xFF);
    picture.argb[3] = 0x00000000u;
    CurImage im;
    im.width = 5;
    im.height = 4;
    im.png = gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8);
    im.hotX = 4;
    im.hotY = 3;
    const std::vector<uint8_t> bytes = renderfix::WriteCur({im});
    plat::CursorFileData data;
    ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &data, nullptr));
    EXPECT_EQ(data.frames[0].argb, picture.argb);
    EXPECT_EQ(data.frames[0].hotX, 4);
    EXPECT_EQ(data.frames[0].hotY, 3);
}

TEST(CursorFileTest, NearestTo32By32WithTheMostBitsIsUsed) {
    // At 8 bits and below, the colour goes into palette entry 0 and every pixel indexes it.
    auto solid = [](int side, int bits, uint32_t colour) {
        CurImage im;
        im.width = side;
        im.height = side;
        im.bits = bits;
        if (bits <= 8) {
            im.palette = {colour};
            im.pixels.assign(static_cast<size_t>(side) * side, 0);
        } else {
            im.pixels.assign(static_cast<size_t>(side) * side, colour);
        }
        return im;
    };
    // Both 32 by 32 images match the size, so the 32-bit one beats the 4-bit one. The 16 and 48
    // images lose on size alone.
    const std::vector<uint8_t> bytes = renderfix::WriteCur(
        {solid(16, 32, 0x111111), solid(32, 4, 0x222222), solid(32, 32, 0x333333), solid(48, 32, 0x444444)});
    plat::CursorFileData data;
    ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &data, nullptr));
    EXPECT_EQ(data.frames[0].width, 32);
    // 0x333333 has no alpha and no mask is given, so it reads as opaque.
    EXPECT_EQ(data.frames[0].argb[0], 0xFF333333u);
}

TEST(CursorFileTest, AnimationWithRatesAndSequence) {
    renderfix::AniSpec spec;
    // Frame 0 is a solid cursor with hot spot 3,4. Frame 1 is written with WriteCur's extra
    // argument 1, and its hotX reads 0 although Dib set 1.
    spec.frames = {renderfix::WriteSolidCur(0xFFFF0000u, 3, 4),
                   renderfix::WriteCur({Dib(1, 1, 24, {kBlue})}, 1)};
    spec.sequence = {1, 0, 1};
    // The sequence has three steps, each with its own rate, and they index the two frames.
    spec.rates = {6, 0, 12};
    const std::vector<uint8_t> bytes = renderfix::WriteAni(spec);
    plat::CursorFileData data;
    std::string why;
    ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &data, &why)) << why;
    EXPECT_TRUE(data.animated);
    ASSERT_EQ(data.frames.size(), 2u);
    EXPECT_EQ(data.frames[0].hotX, 3);
    EXPECT_EQ(data.frames[1].hotX, 0); // an icon-type frame
    EXPECT_EQ(data.sequence, (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(data.rates, (std::vector<uint32_t>{6, 1, 12})); // a rate of 0 reads as 1
}

TEST(CursorFileTest, AnimationWithoutSequenceStepsThroughItsFrames) {
    renderfix::AniSpec spec;
    spec.frames = {renderfix::WriteSolidCur(0xFFFF0000u, 0, 0), renderfix::WriteSolidCur(0xFF00FF00u, 0, 0)};
    // No sequence and no rates: the sequence becomes 0..n-1, and with a display rate of 0 each
    // step gets rate 1.
    spec.displayRate = 0;
    const std::vector<uint8_t> bytes = renderfix::WriteAni(spec);
    plat::CursorFileData data;
    ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &data, nullptr));
    EXPECT_EQ(data.sequence, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(data.rates, (std::vector<uint32_t>{1, 1}));
}

// Hostile files: every one refused without reading outside its bytes (ASan watches the reads,
// which are made from an exact-size copy).
std::vector<std::pair<std::string, std::vector<uint8_t>>> HostileFiles() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Every malformed file starts as this valid one-image cursor or an animation of two copies of
    // it.
    const std::vector<uint8_t> good = renderfix::WriteSolidCur(0xFFFF0000u, 0, 0);

    std::vector<uint8_t> offsetPastEnd = good;
    // After the 6-byte file header, bytes 12 and 13 of the first directory entry are the low half
    // of its image offset; 0xFF there pushes the offset past the end.
    offsetPastEnd[6 + 12] = 0xFF;
    offsetPastEnd[6 + 13] = 0xFF;
    files.push_back({"offset past the end", offsetPastEnd});

    std::vector<uint8_t> countZero = good;
    // Byte 4 is the image count; 0 leaves nothing to read.
    countZero[4] = 0;
    files.push_back({"count 0", countZero});

    std::vector<uint8_t> directoryCut = good;
    // A count of 200 asks for 200 directory entries, more than the bytes present.
    directoryCut[4] = 200;
    files.push_back({"directory longer than the file", directoryCut});

    // Size bytes 0 (256) and a header claiming 256 x 256, with 64 bytes of pixel data.
    std::vector<uint8_t> bigShort = {0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 104, 0, 0, 0, 22, 0, 0, 0};
    const uint8_t header[40] = {40, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 32, 0};
    bigShort.insert(bigShort.end(), header, header + 40);
    bigShort.resize(bigShort.size() + 64, 0xAB);
    files.push_back({"size byte 0 with short data", bigShort});

    std::vector<uint8_t> cutImage = good;
    // The file loses 200 bytes, and the entry's size field is rewritten to the bytes left after
    // the 22-byte header and entry. The directory thus agrees with the file, and only the pixel
    // rows fall short.
    cutImage.resize(cutImage.size() - 200);
    cutImage[6 + 8] = static_cast<uint8_t>((cutImage.size() - 22) & 0xFF);
    cutImage[6 + 9] = static_cast<uint8_t>((cutImage.size() - 22) >> 8);
    files.push_back({"image cut inside its colour rows", cutImage});

    std::vector<uint8_t> badBits = good;
    // The image header starts at 22, and its bit count sits 14 bytes in.
    badBits[22 + 14] = 7;
    files.push_back({"bit count 7", badBits});

    renderfix::AniSpec spec;
    spec.frames = {good, good};
    std::vector<uint8_t> riffLong = renderfix::WriteAni(spec);
    // The RIFF size counts only what follows its own 8 bytes, so the whole file's length claims 8
    // bytes too many.
    const uint32_t longer = static_cast<uint32_t>(riffLong.size()); // 8 more than the body
    for (int b = 0; b < 4; ++b)
        riffLong[4 + b] = static_cast<uint8_t>(longer >> (8 * b));
    files.push_back({"RIFF chunk longer than the file", riffLong});

    std::vector<uint8_t> chunkLong = renderfix::WriteAni(spec);
    chunkLong[16] = 0xF0; // anih's size: 0x7FFFFFF0
    chunkLong[17] = 0xFF;
    chunkLong[18] = 0xFF;
    chunkLong[19] = 0x7F;
    files.push_back({"chunk longer than the RIFF", chunkLong});

    renderfix::AniSpec badSeq = spec;
    // Index 2 names a third frame, but there are only two.
    badSeq.sequence = {0, 2};
    files.push_back({"seq index beyond the frames", renderfix::WriteAni(badSeq)});

    renderfix::AniSpec many = spec;
    // The header claims far more frames than the two written.
    many.frameCountOverride = 100000;
    files.push_back({"100000 frames", renderfix::WriteAni(many)});

    renderfix::AniSpec mismatch = spec;
    mismatch.frameCountOverride = 3;
    files.push_back({"frame count above the frames present", renderfix::WriteAni(mismatch)});

    renderfix::AniSpec badFrame = spec;
    // One refused frame must refuse the whole animation.
    badFrame.frames[1] = countZero;
    files.push_back({"a frame that is refused", renderfix::WriteAni(badFrame)});

    files.push_back({"empty", {}});
    // Twelve bytes: a RIFF size of 4 covers just the form type, with no chunks after it.
    files.push_back({"RIFF header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'}});
    return files;
}

// Log sink: user is the vector of lines, and each logged line is appended to it.
void CollectLine(const char* line, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
}

using CursorFileLoadTest = plat_test::TempTree;

// Each hostile file: refused by the reader with a reason, and by LoadImageW with a null handle and
// one log line.
TEST_F(CursorFileLoadTest, HostileFilesAreRefused) {
    std::vector<std::string> lines;
    // Every log line from the cursor code lands in lines until the sink is reset at the end. That
    // reset keeps later tests from writing into this vector after it is gone.
    plat::SetCursorLogSink(CollectLine, &lines);
    for (const auto& [name, bytes] : HostileFiles()) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> exact(bytes); // exactly as long as the file
        plat::CursorFileData data;
        std::string why;
        // An empty file is passed as nullptr with size 0. A refusal must leave a reason and no
        // frames.
        EXPECT_FALSE(plat::ReadCursorFile(exact.empty() ? nullptr : exact.data(), exact.size(), &data, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(data.frames.empty());
        ASSERT_TRUE(renderfix::WriteBytesToFile(Abs("hostile.ani").c_str(), bytes));
        // Lines are cleared just before the load, so the count covers this one LoadImageW alone.
        lines.clear();
        EXPECT_EQ(LoadImageW(nullptr, u"hostile.ani", IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
        EXPECT_EQ(lines.size(), 1u);
    }
    plat::SetCursorLogSink(nullptr, nullptr);
}

} // namespace
