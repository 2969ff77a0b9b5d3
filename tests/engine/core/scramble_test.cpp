#include "engine/core/byte_buffer.h"
#include "engine/core/crc32.h"
#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/scramble.h"
#include "engine/core/scramble_layer.h"
#include "engine/core/shipped_names.h"
#include "file_tree.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace DI20;
using core_test::Bytes;
using core_test::Pattern;
using core_test::ReadN;

using ScrambleTest = core_test::FileTree;

void WriteScrambled(const char16_t* name, const Bytes& content) {
    CGDiskFile f(0);
    f.SetScrambled(true);
    ASSERT_TRUE(f.Create(name, GENERIC_WRITE));
    ASSERT_EQ(f.Write(content.data(), static_cast<uint32_t>(content.size())), content.size());
}

// Every player's settings and profiles were written with these constants: a change here makes them
// all unreadable. The first bytes are pinned literally, the whole header and key stream by CRC.
TEST_F(ScrambleTest, GoldenFilePinsTheConstants) {
    Bytes counting(16);
    for (uint8_t i = 0; i < 16; ++i)
        counting[i] = i;
    WriteScrambled(u"golden.bin", counting);
    const Bytes raw = ReadBytes("golden.bin");
    ASSERT_EQ(raw.size(), 152u);
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 8), Bytes({0x54, 0xE7, 0xB5, 0x9A, 0x1A, 0xDB, 0x84, 0xBA}));
    // Content byte 7 meets a zero key byte and is combined with the substitute byte.
    EXPECT_EQ(Bytes(raw.begin() + 136, raw.end()), Bytes({0x90, 0x7D, 0x38, 0x2E, 0xB3, 0x90, 0xD3, 0xA8,
                                                          0x4F, 0x25, 0xC7, 0x87, 0x0F, 0xB8, 0xF2, 0x7B}));
    EXPECT_EQ(Crc32(raw.data(), static_cast<int32_t>(raw.size())), 0xBC057874u);

    WriteScrambled(u"keystream.bin", Bytes(132, 0));
    const Bytes stream = ReadBytes("keystream.bin");
    ASSERT_EQ(stream.size(), 268u);
    EXPECT_EQ(Crc32(stream.data(), static_cast<int32_t>(stream.size())), 0xFBB5F765u);
    EXPECT_EQ(std::count(stream.begin() + 136, stream.end(), 0), 0); // no byte passes unchanged
}

// The header check of every open, directly and through the search folders: a scrambled file
// reads unscrambled from right after its header; any other file, however short or nearly a
// scrambled one, reads plain from its first byte.
TEST_F(ScrambleTest, HeaderCheckReadsImperfectFilesPlainFromTheStart) {
    // A genuine header, followed by content, written by the system's own writer.
    WriteScrambled(u"good.bin", Pattern(20));
    Bytes good = ReadBytes("good.bin");
    Bytes wrongSignature = good;
    wrongSignature[4 + 131] ^= 0x01;
    const Bytes tagOnly(good.begin(), good.begin() + 4);
    const Bytes shortSignature(good.begin(), good.begin() + 100);
    const struct {
        const char* name;
        Bytes content;
        bool scrambled;
    } cases[] = {
        {"good.bin", good, true},
        {"wrong_signature.bin", wrongSignature, false},
        {"tag_only.bin", tagOnly, false},
        {"short_signature.bin", shortSignature, false},
        {"empty.bin", Bytes{}, false},
        {"one.bin", Bytes{0x54}, false},
        {"two.bin", Bytes{0x54, 0xE7}, false},
        {"three.bin", Bytes{0x54, 0xE7, 0xB5}, false},
        {"plain.bin", Pattern(200), false},
    };
    MakeDir("search");
    AddSearchFolder(u"search");
    for (const auto& c : cases) {
        MakeFile(c.name, c.content);
        MakeFile(std::string("search/") + c.name, c.content);
        const Bytes expected = c.scrambled ? Pattern(20) : c.content;
        for (const bool search : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (search ? " through the search folders" : " directly"));
            CGDiskFile f(0);
            ASSERT_TRUE(f.OpenA(c.name, GENERIC_READ, search));
            EXPECT_EQ(f.IsFoundInSearchFolder(), search);
            EXPECT_EQ(f.IsScrambled(), c.scrambled);
            EXPECT_EQ(f.Tell(), c.scrambled ? 136u : 0u);
            const Bytes first = ReadN(f, 8);
            EXPECT_EQ(first,
                      Bytes(expected.begin(), expected.begin() + std::min<size_t>(8, expected.size())));
            if (expected.empty()) continue;
            ASSERT_TRUE(f.OpenA(c.name, GENERIC_READ, search));
            CGByteBuffer all;
            ASSERT_TRUE(f.ReadAll(all));
            EXPECT_EQ(Bytes(all.GetData(), all.GetData() + all.GetSize()), expected);
        }
    }
}

TEST_F(ScrambleTest, TheKeyRestartsWithEveryCall) {
    const Bytes plain = Pattern(200, 17);
    Bytes data = plain;
    ScrambleBytes(data.data(), 200);
    EXPECT_NE(data, plain);
    Bytes once = data;
    ScrambleBytes(once.data(), 200);
    EXPECT_EQ(once, plain);
    Bytes twice = data;
    ScrambleBytes(twice.data(), 100);
    ScrambleBytes(twice.data() + 100, 100);
    EXPECT_EQ(Bytes(twice.begin(), twice.begin() + 100), Bytes(plain.begin(), plain.begin() + 100));
    EXPECT_NE(Bytes(twice.begin() + 100, twice.end()), Bytes(plain.begin() + 100, plain.end()));

    // The same holds on disk: a file written in one call reads back in one call only.
    WriteScrambled(u"calls.bin", plain);
    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"calls.bin", GENERIC_READ, false));
    Bytes halves(200);
    ASSERT_EQ(f.Read(halves.data(), 100), 100u);
    ASSERT_EQ(f.Read(halves.data() + 100, 100), 100u);
    EXPECT_NE(halves, plain);
}

// A layer over a plain stream stores exactly the bytes the disk file stores for the same calls, and
// reads them back piece by piece, from the start or after a seek to a piece.
TEST_F(ScrambleTest, ALayerOverAPlainStreamStoresWhatTheDiskFileStores) {
    const std::vector<uint32_t> pieceTables[] = {{200}, {7, 13, 180}, {1, 132, 67}, {133, 66, 1}};
    const Bytes plain = Pattern(200, 5);
    int table = 0;
    for (const std::vector<uint32_t>& pieces : pieceTables) {
        SCOPED_TRACE(table);
        const std::string name = "pieces" + std::to_string(table++) + ".bin";
        {
            CGDiskFile disk(0);
            disk.SetScrambled(true);
            ASSERT_TRUE(disk.CreateA(name.c_str(), GENERIC_WRITE));
            uint32_t at = 0;
            for (uint32_t n : pieces) {
                ASSERT_EQ(disk.Write(plain.data() + at, n), n);
                at += n;
            }
        }
        CGPlainMemFile store(4096, GENERIC_READ | GENERIC_WRITE);
        {
            CGScrambleLayer out(store);
            out.SetScrambled(true);
            ASSERT_TRUE(out.WriteScrambleHeader());
            uint32_t at = 0;
            for (uint32_t n : pieces) {
                ASSERT_EQ(out.Write(plain.data() + at, n), n);
                at += n;
            }
            EXPECT_EQ(out.GetSize(true), 200u);
            EXPECT_EQ(out.GetSize(false), 336u);
        }
        ASSERT_EQ(Bytes(store.GetData(), store.GetData() + store.GetSize(false)), ReadBytes(name));

        ASSERT_EQ(store.Seek(0, SEEK_ORIGIN_BEGIN), 0u);
        CGScrambleLayer in(store);
        ASSERT_TRUE(in.DetectScrambleHeader());
        ASSERT_TRUE(in.IsScrambled());
        Bytes back(200);
        uint32_t at = 0;
        for (uint32_t n : pieces) {
            ASSERT_EQ(in.Read(back.data() + at, n), n);
            at += n;
        }
        EXPECT_EQ(back, plain);

        // The last piece alone, after a seek to it.
        const uint32_t last = pieces.back();
        ASSERT_EQ(in.Seek(static_cast<int32_t>(336 - last), SEEK_ORIGIN_BEGIN), 336 - last);
        Bytes tail(last);
        ASSERT_EQ(in.Read(tail.data(), last), last);
        EXPECT_EQ(tail, Bytes(plain.end() - last, plain.end()));
    }
    // A plain stream seen through the layer is not scrambled and passes bytes unchanged.
    CGPlainMemFile raw(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_EQ(raw.Write(plain.data(), 200), 200u);
    raw.Seek(0, SEEK_ORIGIN_BEGIN);
    CGScrambleLayer through(raw);
    ASSERT_TRUE(through.DetectScrambleHeader());
    EXPECT_FALSE(through.IsScrambled());
    CGByteBuffer all;
    ASSERT_TRUE(through.ReadAll(all));
    EXPECT_EQ(Bytes(all.GetData(), all.GetData() + all.GetSize()), plain);
}

TEST(Scramble, ZeroKeyBytesUseTheSubstituteByte) {
    const uint8_t sub = GetScrambleSubstituteByte();
    ASSERT_NE(sub, 0);
    const uint8_t key[3] = {0x10, 0x00, 0x20};
    uint8_t data[7] = {1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(XorWithKey(data, 7, key, 3));
    const uint8_t expected[7] = {
        0x11, static_cast<uint8_t>(1 ^ sub), 0x21, 0x11, static_cast<uint8_t>(1 ^ sub), 0x21, 0x11};
    EXPECT_TRUE(std::equal(data, data + 7, expected));

    uint8_t noKey[2] = {0, 0xFF};
    ASSERT_TRUE(XorWithKey(noKey, 2, nullptr, 0));
    EXPECT_EQ(noKey[0], sub);
    EXPECT_EQ(noKey[1], static_cast<uint8_t>(0xFF ^ sub));

    EXPECT_FALSE(XorWithKey(nullptr, 2, key, 3));
    EXPECT_FALSE(XorWithKey(data, 0, key, 3));
}

TEST_F(ScrambleTest, CompareWithTheSignature) {
    // The real signature, as the writer put it behind the tag.
    WriteScrambled(u"sig.bin", Bytes{1});
    const Bytes raw = ReadBytes("sig.bin");
    Bytes sig(raw.begin() + 4, raw.begin() + 136);
    Bytes lower = sig;
    lower[60] = static_cast<uint8_t>(sig[60] - 1); // the signature byte is larger: +1
    Bytes higher = sig;
    higher[60] = static_cast<uint8_t>(sig[60] + 1);
    ASSERT_TRUE(sig[60] != 0 && sig[60] != 0xFF);
    Bytes longer = sig;
    longer.push_back(0);

    const struct {
        const char* what;
        uint32_t n;
        const uint8_t* bytes;
        int32_t expected;
    } cases[] = {
        {"equal", 132, sig.data(), 0},
        {"shorter", 131, sig.data(), 1},
        {"longer", 133, longer.data(), -1},
        {"given byte smaller", 132, lower.data(), 1},
        {"given byte larger", 132, higher.data(), -1},
        {"null bytes", 132, nullptr, 0},
        {"no bytes", 0, sig.data(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareWithScrambleSignature(c.n, c.bytes), c.expected) << c.what;
    }
    EXPECT_EQ(GetScrambleHeaderSize(), 136u);
}

TEST_F(ScrambleTest, AfterShutdownEveryFileReadsPlain) {
    WriteScrambled(u"before.bin", Pattern(30));
    ShutdownDataFiles();
    EXPECT_EQ(CompareWithScrambleSignature(132, Pattern(132).data()), 0); // no signature any more

    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"before.bin", GENERIC_READ, false));
    EXPECT_FALSE(f.IsScrambled());
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_EQ(f.GetSize(true), 166u);

    // No header can be written either: a scrambled create fails instead of leaving a file that
    // could never be read back.
    CGDiskFile out(0);
    out.SetScrambled(true);
    EXPECT_FALSE(out.Create(u"after.bin", GENERIC_WRITE));
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(GetShippedFileName(u"x.png"), std::u16string(u"x.png"));
}

} // namespace
