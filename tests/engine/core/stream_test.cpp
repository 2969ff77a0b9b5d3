/*
 * Tests the byte-level stream classes. `CGMemFile` is a growable in-memory file with access flags,
 * `CGByteBuffer` is a block with a separate size and read position, and `ReadCount` checks an
 * element count against the bytes left. `CGRecordWriter` and `CGRecordReader` write and read typed
 * fields over either a file or a buffer. Once one of them fails, it stays failed: later reads
 * return zeros, and only the first failure of each object is logged with the method name given to
 * its constructor. Every test builds its own objects, so none depends on another's state.
 */
#include "engine/core/byte_buffer.h"
#include "engine/core/cg_string.h"
#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "platform/files/win_constants.h"
#include "test_objects.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DI20;
using core_test::Text;

// The access flags that let a memory file be both read and written.
constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

using testsupport::CLogCapture;

void WriteBytes(CGMemFile& f, std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> v(bytes);
    f.Write(v.data(), static_cast<uint32_t>(v.size()));
}

// After a 3-byte write with a step of 16, the capacity is 3 + 16 = 19. Seeking 100 past the end of
// 3 bytes gives a size of 103, with bytes 3 to 102 zero-filled.
TEST(MemFile, WritesGrowByTheStepAndSeeksPastTheEndAddZeros) {
    CGMemFile f(16, kReadWrite);
    EXPECT_TRUE(f.IsOpen());
    WriteBytes(f, {1, 2, 3});
    EXPECT_EQ(f.GetCapacity(), 3u + 16u);
    EXPECT_EQ(f.Tell(), 3u);
    EXPECT_EQ(f.Seek(100, SEEK_ORIGIN_END), 103u);
    EXPECT_EQ(f.GetSize(false), 103u);
    for (uint32_t i = 3; i < 103; ++i)
        ASSERT_EQ(f.GetData()[i], 0) << i;
    EXPECT_EQ(f.Seek(-103, SEEK_ORIGIN_CURRENT), 0u);
    uint8_t back[3] = {};
    EXPECT_EQ(f.Read(back, 3), 3u);
    EXPECT_EQ(back[2], 3);
    // Progress is position over size: 3 bytes read of 103.
    EXPECT_FLOAT_EQ(f.GetProgress(), 3.0f / 103.0f);
    f.Seek(50, SEEK_ORIGIN_BEGIN);
    // `Truncate` cuts the size to the current position of 50, so a read from there returns 0
    // bytes.
    EXPECT_TRUE(f.Truncate());
    EXPECT_EQ(f.GetSize(false), 50u);
    uint8_t tail[8];
    EXPECT_EQ(f.Read(tail, 8), 0u); // at the end
}

// A level's data block grows by a small step; a large record written through it in small pieces
// must not copy the whole content once per step (a 4 MB board took tens of seconds to save).
TEST(MemFile, LongRunsOfSmallWritesReallocateABoundedNumberOfTimes) {
    CGMemFile f(16, kReadWrite);
    uint32_t growths = 0;
    uint32_t capacity = 0;
    // 2^18 writes of 4 bytes add up to 1,048,576 bytes. Fewer than 48 capacity changes over that
    // run means the capacity must grow by a fraction of itself, not by the fixed step of 16.
    for (uint32_t i = 0; i < (1u << 18); ++i) {
        ASSERT_EQ(f.Write(&i, 4), 4u);
        if (f.GetCapacity() != capacity) {
            ++growths;
            capacity = f.GetCapacity();
        }
    }
    EXPECT_LT(growths, 48u);
    EXPECT_GE(f.GetCapacity(), 4u << 18);
    uint32_t last = 0;
    std::memcpy(&last, f.GetData() + (4u << 18) - 4, 4);
    EXPECT_EQ(last, (1u << 18) - 1);
    // A seek far past the end grows the same way.
    EXPECT_EQ(f.Seek(static_cast<int32_t>(capacity + 1), SEEK_ORIGIN_BEGIN), capacity + 1);
    // A seek to one past the capacity must grow the block by at least half of the old capacity.
    EXPECT_GE(f.GetCapacity(), capacity + capacity / 2);
}

TEST(MemFile, SeekRefusesTargetsOutsideTheInt32Range) {
    CGMemFile f(16, kReadWrite);
    WriteBytes(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Each refused seek returns 0xFFFFFFFF and leaves both position and size at 10. The cases are:
    // -1 from the start; 10 - 11 = -1 from the current position; 10 + (INT32_MAX - 9) = INT32_MAX
    // + 1; 10 + INT32_MAX from the end; and an origin of 7.
    const struct {
        int32_t offset;
        int32_t origin;
    } refused[] = {
        {-1, SEEK_ORIGIN_BEGIN},
        {-11, SEEK_ORIGIN_CURRENT},
        {INT32_MAX - 9, SEEK_ORIGIN_CURRENT}, // INT32_MAX + 1
        {INT32_MAX, SEEK_ORIGIN_END},
        {0, 7}, // no such origin
    };
    for (const auto& r : refused) {
        EXPECT_EQ(f.Seek(r.offset, r.origin), 0xFFFFFFFFu) << r.offset;
        EXPECT_EQ(f.Tell(), 10u);
        EXPECT_EQ(f.GetSize(false), 10u);
    }
}

TEST(MemFile, AccessDecidesReadingAndWriting) {
    CGMemFile writeOnly(16, GENERIC_WRITE);
    WriteBytes(writeOnly, {1, 2, 3});
    writeOnly.Seek(0, SEEK_ORIGIN_BEGIN);
    uint8_t b[3];
    // A file opened only for writing returns 0 bytes from `Read`, even though data is there.
    EXPECT_EQ(writeOnly.Read(b, 3), 0u);

    CGMemFile readOnly(16, GENERIC_READ);
    EXPECT_EQ(readOnly.Write(b, 3), 0u);
    EXPECT_EQ(readOnly.Write(nullptr, 3), 0u);

    CGMemFile named(16, kReadWrite);
    // A memory file cannot open or create a named file. Both calls fail and leave the object
    // closed, even though it started open.
    EXPECT_FALSE(named.Open(u"x.dat", GENERIC_READ, true));
    EXPECT_FALSE(named.IsOpen());
    CGMemFile created(16, kReadWrite);
    EXPECT_FALSE(created.CreateA("x.dat", GENERIC_WRITE));
    EXPECT_FALSE(created.IsOpen());
}

TEST(MemFile, ReadAllAppendsFourZeroBytes) {
    CGMemFile f(16, kReadWrite);
    WriteBytes(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    CGByteBuffer all;
    // `ReadAll` copies the 10 bytes and places four zero bytes after them, inside the capacity but
    // outside the size. An empty file gives false.
    ASSERT_TRUE(f.ReadAll(all));
    EXPECT_EQ(all.GetSize(), 10u);
    ASSERT_GE(all.GetCapacity(), 14u);
    EXPECT_EQ(all.GetData()[9], 10);
    for (int i = 10; i < 14; ++i)
        EXPECT_EQ(all.GetData()[i], 0);

    CGMemFile empty(16, kReadWrite);
    CGByteBuffer none;
    EXPECT_FALSE(empty.ReadAll(none));
}

TEST(MemFile, LoadFromFileCopiesTheRestOfTheSource) {
    CGMemFile source(16, kReadWrite);
    WriteBytes(source, {9, 8, 7, 6, 5});
    source.Seek(0, SEEK_ORIGIN_BEGIN);
    CGMemFile copy(16, GENERIC_READ);
    // Copies from the source's current position to its end, then restores the source's position.
    // The capacity is 9 because the 5 copied bytes are followed by four zero bytes.
    ASSERT_TRUE(copy.LoadFromFile(source));
    EXPECT_EQ(source.Tell(), 0u); // the source stays where it was
    EXPECT_EQ(copy.GetSize(false), 5u);
    EXPECT_EQ(copy.Tell(), 0u);
    EXPECT_EQ(copy.GetCapacity(), 9u);
    EXPECT_EQ(copy.GetData()[5], 0);
    uint8_t b[5];
    EXPECT_EQ(copy.Read(b, 5), 5u);
    EXPECT_EQ(b[4], 5);

    CGMemFile writeOnly(16, GENERIC_WRITE);
    // The copy is refused into a file without read access, and from a closed source.
    EXPECT_FALSE(writeOnly.LoadFromFile(source));
    source.Close();
    EXPECT_FALSE(copy.LoadFromFile(source));
}

TEST(MemFile, WriteTextWritesUnitsAndLineEnd) {
    CGMemFile f(16, kReadWrite);
    // Returns 8: two UTF-16 units plus CR and LF, 2 bytes each, in little-endian order.
    EXPECT_EQ(f.WriteText(u"ab", true), 8u);
    const uint8_t expected[] = {'a', 0, 'b', 0, '\r', 0, '\n', 0};
    ASSERT_EQ(f.GetSize(false), 8u);
    EXPECT_EQ(std::memcmp(f.GetData(), expected, 8), 0);
}

TEST(ByteBuffer, AppendGrowsToExactlyTheNeededSize) {
    CGByteBuffer b;
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // `Append` needs an existing block and returns 0 without one. Once there is a block, it grows
    // it to exactly size + 3 = 13, with no spare room.
    EXPECT_EQ(b.Append(bytes, 3), 0u); // no block yet
    ASSERT_TRUE(b.Allocate(10));
    EXPECT_EQ(b.Assign(bytes, 10), 10u);
    EXPECT_EQ(b.Append(bytes, 3), 3u);
    EXPECT_EQ(b.GetCapacity(), 13u);
    EXPECT_EQ(b.GetSize(), 13u);
    EXPECT_EQ(b.GetData()[12], 3);

    uint8_t out[20];
    EXPECT_EQ(b.Read(4, out), 4u);
    EXPECT_EQ(b.SetReadPos(12), 12u);
    // A position at or past the size is refused, and the returned position stays 12. A read of 20
    // from there gives the single byte left, then 0.
    EXPECT_EQ(b.SetReadPos(13), 12u); // at or past the size: unchanged
    EXPECT_EQ(b.Read(20, out), 1u);
    EXPECT_EQ(b.Read(20, out), 0u);

    // `Allocate` of a smaller size keeps the 13-byte block and only sets the size to 5.
    ASSERT_TRUE(b.Allocate(5)); // the block is big enough: only the size changes
    EXPECT_EQ(b.GetCapacity(), 13u);
    EXPECT_EQ(b.GetSize(), 5u);
    b.ZeroFrom(2);
    EXPECT_EQ(b.GetData()[1], 2);
    EXPECT_EQ(b.GetData()[2], 0);
    // `Reserve` enlarges the block to exactly 40 bytes and keeps both the size and the bytes
    // already there.
    ASSERT_TRUE(b.Reserve(40));
    EXPECT_EQ(b.GetCapacity(), 40u);
    EXPECT_EQ(b.GetSize(), 5u);
    EXPECT_EQ(b.GetData()[1], 2);
    b.Free();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0u);
}

TEST(ReadCount, ChecksTheCountAgainstTheBytesLeft) {
    const struct {
        int32_t count;
        uint32_t perElement;
        bool ok;
        int32_t out;
        bool tooLarge;
    } cases[] = {
        {2, 4, true, 2, false},          {3, 4, false, 0, true}, {0, 4, true, 0, false},
        {-5, 4, true, 0, false},         {8, 1, true, 8, false}, {9, 0, false, 0, true},
        {0x7FFFFFFF, 2, false, 0, true},
    };
    for (const auto& c : cases) {
        CGMemFile f(16, kReadWrite);
        f.Write(&c.count, 4);
        const uint8_t payload[8] = {};
        f.Write(payload, 8);
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        int32_t out = -1;
        bool tooLarge = false;
        EXPECT_EQ(ReadCount(f, c.perElement, out, &tooLarge), c.ok) << c.count;
        EXPECT_EQ(out, c.out) << c.count;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.count;

        CGByteBuffer b;
        ASSERT_TRUE(b.Allocate(12));
        std::memcpy(b.GetData(), &c.count, 4);
        // The same count placed in a 12-byte buffer leaves the same 8 bytes after it, so the
        // buffer must give the same results as the file.
        EXPECT_EQ(ReadCount(b, c.perElement, out, &tooLarge), c.ok) << c.count;
        EXPECT_EQ(out, c.out);
    }
    CGMemFile shortFile(16, kReadWrite);
    WriteBytes(shortFile, {1, 0});
    shortFile.Seek(0, SEEK_ORIGIN_BEGIN);
    int32_t out = -1;
    bool tooLarge = true;
    // Only 2 of the 4 count bytes exist, so the call fails. Because `tooLarge` ends up false, the
    // call must set that flag itself rather than leave it as it was.
    EXPECT_FALSE(ReadCount(shortFile, 1, out, &tooLarge));
    EXPECT_FALSE(tooLarge);
}

TEST(RecordIo, WriterAndReaderRoundTrip) {
    CGMemFile f(64, kReadWrite);
    CGString name;
    name.Assign(u"door_01");
    {
        CGRecordWriter w(f, u"CTest::Save");
        w.WriteInt32(3);
        w.WriteInt32(-17);
        w.WriteUInt32(0xDEADBEEFu);
        w.WriteFloat(1.25f);
        w.WriteByte(200);
        w.WriteBool8(true);
        w.WriteBool32(true);
        w.WriteVec2({1, 2});
        w.WriteVec3({3, 4, 5});
        w.WriteRect({6, 7, 8, 9, 10});
        w.WriteColor({0.1f, 0.2f, 0.3f, 0.4f});
        w.WriteMatrix(kIdentityMatrix);
        w.WriteString(name);
        w.WriteInt32(2); // a count of two 4-byte elements
        w.WriteInt32(11);
        w.WriteInt32(12);
        w.WriteBytes("xyz", 3);
        ASSERT_TRUE(w.Ok());
    }
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    CLogCapture log;
    CGRecordReader r(f, u"CTest::Load");
    // The first word, 3, is accepted because it is no newer than the highest known version, 3.
    EXPECT_EQ(r.ReadVersion(3), 3);
    EXPECT_EQ(r.ReadInt32(), -17);
    EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(r.ReadFloat(), 1.25f);
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_TRUE(r.ReadBool8());
    EXPECT_TRUE(r.ReadBool32());
    EXPECT_EQ(r.ReadVec2().y, 2.0f);
    EXPECT_EQ(r.ReadVec3().z, 5.0f);
    EXPECT_EQ(r.ReadRect().z, 10.0f);
    EXPECT_EQ(r.ReadColor().a, 0.4f);
    EXPECT_EQ(r.ReadMatrix().m[15], 1.0f);
    CGString back;
    EXPECT_TRUE(r.ReadString(back));
    EXPECT_EQ(Text(back), u"door_01");
    const int32_t n = r.ReadCount(4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(r.ReadInt32(), 11);
    EXPECT_EQ(r.ReadInt32(), 12);
    char tail[3];
    EXPECT_TRUE(r.ReadBytes(tail, 3));
    EXPECT_EQ(tail[2], 'z');
    // Every written byte is read back and the log stays empty.
    EXPECT_EQ(r.GetBytesLeft(), 0u);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(log.lines.empty());
}

TEST(RecordIo, FailuresStickYieldZerosAndLogOnce) {
    CGMemFile f(64, kReadWrite);
    const int32_t words[] = {5, 1000000, 7};
    f.Write(words, sizeof(words));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    CLogCapture log;
    CGRecordReader r(f, u"CTest::Load");
    EXPECT_EQ(r.ReadInt32(), 5);
    // One million elements of 4 bytes each against 4 bytes left is refused. This marks the reader
    // failed.
    EXPECT_EQ(r.ReadCount(4), 0); // a million elements in four bytes
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.ReadInt32(), 0); // nothing more is read
    // The failed reader reads nothing further: the file position stays at 8, past the two words
    // consumed.
    EXPECT_EQ(f.Tell(), 8u);
    CGString s;
    s.Assign(u"x");
    EXPECT_FALSE(r.ReadString(s));
    // A failed string read also empties the target string.
    EXPECT_EQ(s.GetLength(), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], u"CTest::Load: count larger than the bytes left");

    f.Seek(0, SEEK_ORIGIN_BEGIN);
    CGRecordReader versions(f, u"CTest::Load");
    // The version word 5 is newer than the highest known version, 4, so the read gives 0 and marks
    // this new reader failed.
    EXPECT_EQ(versions.ReadVersion(4), 0); // 5 is newer than anything known
    EXPECT_TRUE(versions.Failed());

    f.Seek(8, SEEK_ORIGIN_BEGIN);
    CGRecordReader shortRead(f, u"CTest::Load");
    EXPECT_EQ(shortRead.ReadInt32(), 7);
    // After the last word at offset 8, no bytes are left for the 12-byte vector. It comes back as
    // zeros and logs "short read".
    CGVec3 v = shortRead.ReadVec3();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_TRUE(shortRead.Failed());
    EXPECT_EQ(log.lines.back(), u"CTest::Load: short read");

    CGMemFile closed(64, kReadWrite);
    closed.Close();
    CGRecordReader none(closed, u"CTest::Load");
    EXPECT_TRUE(none.Failed());
    CGRecordWriter nowhere(closed, u"CTest::Save");
    EXPECT_TRUE(nowhere.Failed());
    nowhere.WriteInt32(1);
    // Five lines in all: the count, the version, the short read, and one each for the reader and
    // the writer built over the closed file. The writer's later `WriteInt32` adds nothing.
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST(RecordIo, BufferReaderAndWriter) {
    CGByteBuffer b;
    // The block is reserved and the size set to 0, so the writer starts with an empty buffer. The
    // reader then reads from offset 0.
    ASSERT_TRUE(b.Reserve(64));
    b.SetSize(0);
    CGString s;
    s.Assign(u"page");
    {
        CGRecordWriter w(b, u"CTest::Write");
        w.WriteInt32(1);
        w.WriteString(s);
        EXPECT_TRUE(w.Ok());
    }
    CGRecordReader r(b, u"CTest::Read");
    EXPECT_EQ(r.ReadInt32(), 1);
    CGString back;
    EXPECT_TRUE(r.ReadString(back));
    EXPECT_EQ(Text(back), u"page");
    EXPECT_TRUE(r.Ok());
    // A reader built over a buffer has no file behind it, so `GetFile` returns null.
    EXPECT_EQ(r.GetFile(), nullptr);
}

} // namespace
