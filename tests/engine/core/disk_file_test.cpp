/*
 * Tests CGDiskFile and the folder, record, memory-file and progress helpers it works with. Each
 * test runs inside a FileTree fixture whose tree root is the base folder (m_root). Names resolve
 * case-insensitively against the search folders and then the current or base folder, and each open
 * leaves the base folder current again. Scrambled files carry a 136-byte header, with a signature
 * checked from offset 4, ahead of content stored in a changed form. Size checks refuse huge files
 * before any allocation. Replacing writes keep the old file until a commit succeeds.
 */
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/folders.h"
#include "engine/core/load_progress.h"
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/core/scramble.h"
#include "file_tree.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace DI20;
using core_test::Bytes;
using core_test::Pattern;
using core_test::ReadN;

using DiskFileTest = core_test::FileTree;

// Copies the first n bytes of the buffer; n may run past GetSize into the capacity, which is how
// the zero padding after a whole read is inspected.
Bytes BufferBytes(const CGByteBuffer& buffer, uint32_t n) {
    return Bytes(buffer.GetData(), buffer.GetData() + n);
}

// Writes content as a scrambled file in one write call.
void WriteScrambled(const char16_t* name, const Bytes& content) {
    // Share mode 0; the scrambled flag is set before Create so that Create writes the header
    // before the first byte of content.
    CGDiskFile f(0);
    f.SetScrambled(true);
    ASSERT_TRUE(f.Create(name, GENERIC_WRITE));
    ASSERT_EQ(f.Write(content.data(), static_cast<uint32_t>(content.size())), content.size());
}

TEST_F(DiskFileTest, SearchFoldersAreTriedFirstAndLeaveTheBaseFolderCurrent) {
    MakeDir("lang");
    MakeDir("guide");
    MakeDir("elsewhere");
    MakeFile("guide/strings.loc", "guide");
    MakeFile("strings.loc", "current");
    MakeFile("only_here.txt", "current only");
    // Three kinds of entry: one missing, which is skipped; one that exists but lacks the file; and
    // one absolute path given in different case from the folder on disk.
    AddSearchFolder(u"Missing\\Folder");         // skipped
    AddSearchFolder(u"LANG\\");                  // exists, but without the file
    AddSearchFolder(Wide(Abs("Guide")).c_str()); // absolute, case-folded
    // The search folders resolve against the folder current at the call; afterwards the base
    // folder (the tree) is current again.
    ASSERT_TRUE(SetCurrentFolder(u"elsewhere", false));
    ASSERT_TRUE(SetCurrentFolder(u"..", false));

    CGDiskFile f(FILE_SHARE_READ);
    // The upper-case name still matches guide/strings.loc, the first search folder that holds it,
    // rather than the strings.loc in the root.
    ASSERT_TRUE(f.Open(u"STRINGS.LOC", GENERIC_READ, true));
    EXPECT_TRUE(f.IsFoundInSearchFolder());
    EXPECT_EQ(ReadN(f, 16), Bytes({'g', 'u', 'i', 'd', 'e'}));
    EXPECT_EQ(plat::GetCurrentFolder(), m_root);

    // Not in any search folder: opens in the base folder, found flag clear.
    ASSERT_TRUE(SetCurrentFolder(u"elsewhere", false));
    // Although "elsewhere" is current, the open falls back to the base folder and makes it current
    // again.
    ASSERT_TRUE(f.Open(u"only_here.txt", GENERIC_READ, true));
    EXPECT_FALSE(f.IsFoundInSearchFolder());
    EXPECT_EQ(plat::GetCurrentFolder(), m_root);

    // Without search folders the name opens in the current folder only.
    ASSERT_TRUE(SetCurrentFolder(u"elsewhere", false));
    // With the search flag false only the current folder is tried; it lacks the file, and the
    // failed open leaves "elsewhere" current.
    EXPECT_FALSE(f.Open(u"strings.loc", GENERIC_READ, false));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("elsewhere"));
}

TEST_F(DiskFileTest, NamesThatResolveToNothingFailCleanly) {
    MakeDir("Common/data");
    MakeFile("Common/data/foo.png", "png");
    AddSearchFolder(u"Common\\data");
    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"foo.png", GENERIC_READ, true));
    ASSERT_TRUE(f.IsFoundInSearchFolder());
    // A drive path, a UNC path, a folder, a folder with a trailing separator, a missing file and
    // an empty name all fail, and each failure also clears the found flag and the handle left by
    // the earlier successful open.
    for (const char16_t* name :
         {u"C:\\x", u"\\\\server\\share\\x", u"Common", u"Common\\data\\", u"nothing.png", u""}) {
        EXPECT_FALSE(f.Open(name, GENERIC_READ, true)) << Utf16ToUtf8(name);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_FALSE(f.IsFoundInSearchFolder());
        EXPECT_EQ(f.GetHandle(), -1);
    }
    EXPECT_FALSE(f.Open(nullptr, GENERIC_READ, true));
    EXPECT_FALSE(f.OpenA(nullptr, GENERIC_READ, false));
    // Narrow names are UTF-8 and resolve alike.
    EXPECT_TRUE(f.OpenA("COMMON/Data/Foo.PNG", GENERIC_READ, false));
}

TEST_F(DiskFileTest, ReadAllGivesTheContentAndFourZeroBytes) {
    const struct {
        const char* name;
        Bytes content;
        bool ok;
    } cases[] = {
        {"ten.bin", Pattern(10), true},
        {"three.bin", Bytes{0x54, 0xE7, 0xB5}, true}, // shorter than a tag: still read whole
        {"one.bin", Bytes{0x42}, true},
        {"empty.bin", Bytes{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.name, c.content);
        CGDiskFile f(0);
        ASSERT_TRUE(f.OpenA(c.name, GENERIC_READ, false));
        EXPECT_FALSE(f.IsScrambled());
        EXPECT_EQ(f.Tell(), 0u);
        CGByteBuffer buffer;
        ASSERT_EQ(f.ReadAll(buffer), c.ok);
        if (!c.ok) continue;
        const auto n = static_cast<uint32_t>(c.content.size());
        EXPECT_EQ(buffer.GetSize(), n);
        // The capacity must hold the content plus four more bytes, and those four must be zero.
        ASSERT_GE(buffer.GetCapacity(), n + 4);
        EXPECT_EQ(BufferBytes(buffer, n), c.content);
        EXPECT_EQ(BufferBytes(buffer, n + 4), [&] {
            Bytes b = c.content;
            b.insert(b.end(), 4, 0);
            return b;
        }());
    }
}

TEST_F(DiskFileTest, HugeFilesAreRefusedBeforeAnyAllocation) {
    // Sparse files: nothing is read, so their size costs no disk.
    const struct {
        const char* name;
        uint64_t size;
        uint32_t reported;
    } cases[] = {
        {"limit.bin", uint64_t{INT32_MAX} - 3, INT32_MAX - 3}, // n + 4 would pass INT32_MAX
        {"wrap.bin", (uint64_t{1} << 32) - 2, 0xFFFFFFFEu},    // n + 4 would wrap in 32 bits
        {"five_gib.bin", uint64_t{5} << 30, 0xFFFFFFFFu},      // beyond 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.name, Bytes{});
        std::error_code error;
        std::filesystem::resize_file(Abs(c.name), c.size, error);
        // Filesystems that cannot resize this way skip the test instead of failing it.
        if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
        CGDiskFile f(0);
        ASSERT_TRUE(f.OpenA(c.name, GENERIC_READ, false));
        EXPECT_EQ(f.GetSize(true), c.reported);
        CGByteBuffer buffer;
        EXPECT_FALSE(f.ReadAll(buffer));
        // A capacity still at zero shows the refusal came before any allocation; the memory file's
        // LoadFromFile is held to the same rule.
        EXPECT_EQ(buffer.GetCapacity(), 0u);
        CGMemFile mem(16, GENERIC_READ);
        EXPECT_FALSE(mem.LoadFromFile(f));
        EXPECT_EQ(mem.GetCapacity(), 0u);
        f.Close();
        std::filesystem::remove(Abs(c.name), error);
    }
}

TEST_F(DiskFileTest, ScrambledCreateWritesTheHeaderFirst) {
    const Bytes content = Pattern(300);
    WriteScrambled(u"Data.bin", content);

    const Bytes raw = ReadBytes("Data.bin");
    // The raw file is 136 header bytes plus the 300 content bytes, and the stored content differs
    // from what was written.
    ASSERT_EQ(raw.size(), 136u + content.size());
    EXPECT_EQ(CompareWithScrambleSignature(132, raw.data() + 4), 0);
    EXPECT_NE(Bytes(raw.begin() + 136, raw.end()), content);

    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"data.BIN", GENERIC_READ, false));
    EXPECT_TRUE(f.IsScrambled());
    // Size with true counts only the content and size with false the whole file; after the header
    // is detected, the position starts just past it at 136.
    EXPECT_EQ(f.GetSize(true), content.size());
    EXPECT_EQ(f.GetSize(false), raw.size());
    EXPECT_EQ(f.Tell(), 136u);
    CGByteBuffer buffer;
    ASSERT_TRUE(f.ReadAll(buffer));
    EXPECT_EQ(BufferBytes(buffer, buffer.GetSize()), content);
    f.Close();
    // Closing an opened scrambled file clears the flag.
    EXPECT_FALSE(f.IsScrambled());

    // A scrambled flag set on a closed file survives Close and applies to the next Create.
    f.SetScrambled(true);
    f.Close();
    EXPECT_TRUE(f.IsScrambled());
}

TEST_F(DiskFileTest, ScrambledWriteGrowsASmallScratch) {
    // The shared scratch is cut down to one byte, so the 1000-byte scrambled write has to grow it.
    CGByteBuffer& scratch = GetScrambledWriteScratch();
    scratch.Free();
    ASSERT_TRUE(scratch.Allocate(1));
    const Bytes content = Pattern(1000, 9);
    WriteScrambled(u"big.bin", content);
    EXPECT_GE(scratch.GetCapacity(), 1000u);

    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"big.bin", GENERIC_READ, false));
    ASSERT_TRUE(f.IsScrambled());
    // Asking for 2000 bytes gives back just the 1000 stored.
    EXPECT_EQ(ReadN(f, 2000), content);
    // At the end nothing comes, and the caller's bytes stay as they were.
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(f.Read(untouched, 4), 0u);
    EXPECT_EQ(Bytes(untouched, untouched + 4), Bytes({1, 2, 3, 4}));
}

TEST_F(DiskFileTest, RecordsRoundTripThroughAScrambledFile) {
    // The profile writer builds its record in a buffer and writes it in one call.
    CGByteBuffer record;
    ASSERT_TRUE(record.Reserve(64));
    {
        // The record is filled under the name "test"; Ok confirms every field went in before the
        // buffer is written.
        CGRecordWriter w(record, u"test");
        w.WriteInt32(7);
        w.WriteFloat(0.25f);
        w.WriteVec2({1.5f, -2.0f});
        w.WriteBytes("abc", 3);
        ASSERT_TRUE(w.Ok());
    }
    {
        CGDiskFile out(0);
        out.SetScrambled(true);
        ASSERT_TRUE(out.Create(u"profile.udt", GENERIC_WRITE));
        // WriteBuffer answers the byte count written, here the whole record in one call.
        ASSERT_EQ(out.WriteBuffer(record), record.GetSize());
    }
    CGDiskFile in(0);
    ASSERT_TRUE(in.Open(u"profile.udt", GENERIC_READ, false));
    ASSERT_TRUE(in.IsScrambled());

    // Read whole into a buffer, then field by field.
    CGByteBuffer whole;
    ASSERT_TRUE(in.ReadAll(whole));
    CGRecordReader r(whole, u"test");
    EXPECT_EQ(r.ReadInt32(), 7);
    EXPECT_EQ(r.ReadFloat(), 0.25f);
    EXPECT_EQ(r.ReadVec2().y, -2.0f);
    char abc[3] = {};
    EXPECT_TRUE(r.ReadBytes(abc, 3));
    EXPECT_EQ(std::memcmp(abc, "abc", 3), 0);
    EXPECT_TRUE(r.Ok());

    // Into a memory file: the plain bytes, and the source back where it stood.
    ASSERT_EQ(in.Seek(136, SEEK_ORIGIN_BEGIN), 136u);
    CGMemFile mem(4096, GENERIC_READ);
    ASSERT_TRUE(mem.LoadFromFile(in));
    EXPECT_EQ(in.Tell(), 136u);
    EXPECT_EQ(mem.GetSize(false), record.GetSize());
    EXPECT_EQ(Bytes(mem.GetData(), mem.GetData() + record.GetSize()), BufferBytes(record, record.GetSize()));
    CGRecordReader m(mem, u"test");
    EXPECT_EQ(m.ReadInt32(), 7);
    EXPECT_EQ(m.ReadFloat(), 0.25f);
}

TEST_F(DiskFileTest, MemoryFilesScrambleLikeDiskFiles) {
    const Bytes content = Pattern(50, 3);
    CGMemFile mem(64, GENERIC_READ | GENERIC_WRITE);
    mem.SetScrambled(true);
    // A memory file writes its header only when asked, so the raw size becomes 136 + 50 = 186.
    ASSERT_TRUE(mem.WriteScrambleHeader());
    ASSERT_EQ(mem.Write(content.data(), 50), 50u);
    EXPECT_EQ(mem.GetSize(false), 186u);
    EXPECT_EQ(mem.GetSize(true), 50u);
    EXPECT_NE(Bytes(mem.GetData() + 136, mem.GetData() + 186), content);

    // The same bytes on disk read back through the disk file.
    {
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"mem.bin", GENERIC_WRITE));
        // This disk file is not scrambled, so the 186 bytes go to disk exactly as they are, header
        // included, and the later Open detects that header.
        ASSERT_EQ(out.Write(mem.GetData(), 186), 186u);
    }
    CGDiskFile disk(0);
    ASSERT_TRUE(disk.Open(u"mem.bin", GENERIC_READ, false));
    ASSERT_TRUE(disk.IsScrambled());
    EXPECT_EQ(ReadN(disk, 50), content);

    // And the memory file detects its own header.
    mem.SetScrambled(false);
    ASSERT_EQ(mem.Seek(0, SEEK_ORIGIN_BEGIN), 0u);
    // The flag is cleared and the position rewound first, so detection alone must set the flag and
    // move past the header to 136.
    ASSERT_TRUE(mem.DetectScrambleHeader());
    EXPECT_TRUE(mem.IsScrambled());
    EXPECT_EQ(mem.Tell(), 136u);
    EXPECT_EQ(ReadN(mem, 50), content);
}

TEST_F(DiskFileTest, CountsOnAScrambledFileAreCheckedAgainstTheContentLeft) {
    // Eight bytes follow the count: a count that exactly fills them passes, one more is refused.
    const struct {
        int32_t count;
        bool ok;
    } cases[] = {{8, true}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        {
            CGDiskFile out(0);
            out.SetScrambled(true);
            ASSERT_TRUE(out.Create(u"counts.bin", GENERIC_WRITE));
            // A 4-byte count followed by eight item bytes, all written through the scrambled path.
            ASSERT_EQ(out.Write(&c.count, 4), 4u);
            const Bytes items = Pattern(8);
            ASSERT_EQ(out.Write(items.data(), 8), 8u);
        }
        CGDiskFile in(0);
        ASSERT_TRUE(in.Open(u"counts.bin", GENERIC_READ, false));
        ASSERT_TRUE(in.IsScrambled());
        int32_t count = -1;
        bool tooLarge = false;
        // With an item size of 1, a count of 8 exactly fills the bytes left and 9 overruns them.
        EXPECT_EQ(ReadCount(in, 1, count, &tooLarge), c.ok);
        // A refused count is answered as 0 with tooLarge set, and in both cases only the count
        // word has been consumed, leaving 8 bytes.
        EXPECT_EQ(count, c.ok ? c.count : 0);
        EXPECT_EQ(tooLarge, !c.ok);
        EXPECT_EQ(in.GetBytesLeft(), 8u);
    }
}

TEST_F(DiskFileTest, SeekTellTruncateAndWriteText) {
    CGDiskFile f(0);
    ASSERT_TRUE(f.Create(u"text.txt", GENERIC_READ | GENERIC_WRITE));
    // Writing u"ab" with the flag true comes to 8 bytes; the first four, seen after the truncate,
    // are the two UTF-16 units.
    EXPECT_EQ(f.WriteText(u"ab", true), 8u);
    EXPECT_EQ(f.GetSize(false), 8u);
    // Four bytes before the end of eight is offset 4, so the progress is 4 / 8 = 0.5.
    EXPECT_EQ(f.Seek(-4, SEEK_ORIGIN_END), 4u);
    EXPECT_FLOAT_EQ(f.GetProgress(), 0.5f);
    // 4 - 5 would land before the start, so the seek is refused and the position stays at 4; an
    // unknown origin such as 9 is refused the same way.
    EXPECT_EQ(f.Seek(-5, SEEK_ORIGIN_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(f.Tell(), 4u);
    EXPECT_EQ(f.Seek(0, 9), INVALID_SET_FILE_POINTER);
    // Truncate cuts the file at the current position, 4.
    EXPECT_TRUE(f.Truncate());
    EXPECT_EQ(f.GetSize(false), 4u);
    EXPECT_EQ(f.Seek(0, SEEK_ORIGIN_BEGIN), 0u);
    EXPECT_EQ(ReadN(f, 10), Bytes({'a', 0, 'b', 0}));
    EXPECT_EQ(ReadN(f, 10), Bytes{}); // at the end
}

TEST_F(DiskFileTest, ClosedFilesAnswerZeroAndClearTheOpenFlag) {
    CGDiskFile f(0);
    uint8_t b[4] = {1, 2, 3, 4};
    CGByteBuffer buffer;
    // On a closed file Read answers 0 and leaves the caller's bytes untouched.
    EXPECT_EQ(f.Read(b, 4), 0u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(f.Write(b, 4), 0u);
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_EQ(f.Seek(2, SEEK_ORIGIN_BEGIN), 0u);
    EXPECT_EQ(f.GetSize(false), 0u);
    EXPECT_FALSE(f.Truncate());
    EXPECT_FALSE(f.ReadAll(buffer));
    EXPECT_FALSE(f.DetectScrambleHeader());
    EXPECT_FALSE(f.WriteScrambleHeader());
    EXPECT_FALSE(f.CommitReplace());
    EXPECT_FLOAT_EQ(f.GetProgress(), 0.0f);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(DiskFileTest, AttachHandleKeepsReadingAfterTheOriginalCloses) {
    const Bytes content = Pattern(8);
    MakeFile("shared.bin", content);
    CGDiskFile original(0);
    ASSERT_TRUE(original.Open(u"shared.bin", GENERIC_READ, false));
    EXPECT_EQ(ReadN(original, 3), Bytes(content.begin(), content.begin() + 3));

    CGDiskFile copy(0);
    // The attached copy gets its own handle but shares the file position: after three bytes read
    // by the original, the copy reads the remaining five.
    ASSERT_TRUE(copy.AttachHandle(original.GetHandle()));
    EXPECT_NE(copy.GetHandle(), original.GetHandle());
    original.Close();
    EXPECT_EQ(ReadN(copy, 8), Bytes(content.begin() + 3, content.end())); // shared position

    // Attaching -1 fails and leaves the copy closed, even though it was open before the call.
    EXPECT_FALSE(copy.AttachHandle(-1));
    EXPECT_FALSE(copy.IsOpen());
}

using testsupport::CFileSizeLimit;

TEST_F(DiskFileTest, ReplacingKeepsTheOldFileUntilEveryByteIsWritten) {
    const Bytes old = Pattern(100, 5);
    MakeFile("settings.cfg", old);
    const Bytes big = Pattern(8192, 11);

    {
        // Disk full halfway: the commit fails and the old file stays.
        CFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        CGDiskFile f(0);
        ASSERT_TRUE(f.CreateReplacing(u"SETTINGS.CFG", GENERIC_WRITE));
        EXPECT_TRUE(f.IsReplacing());
        EXPECT_LT(f.Write(big.data(), 8192), 8192u);
        EXPECT_FALSE(f.CommitReplace());
        EXPECT_FALSE(f.IsOpen());

        // A scrambled replacement whose header cannot be written fails at once.
        CFileSizeLimit tiny(100);
        ASSERT_TRUE(tiny.Ok());
        f.SetScrambled(true);
        // A 100-byte cap is below the 136-byte header, so a scrambled CreateReplacing fails at
        // once.
        EXPECT_FALSE(f.CreateReplacing(u"settings.cfg", GENERIC_WRITE));
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(ReadBytes("settings.cfg"), old);
    // Only the fixture's entries and settings.cfg remain, so the failed attempts leave no partial
    // file behind.
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"home", "settings.cfg", "xdg"}));

    {
        // Closed without a commit: abandoned.
        CGDiskFile f(0);
        ASSERT_TRUE(f.CreateReplacing(u"settings.cfg", GENERIC_WRITE));
        ASSERT_EQ(f.Write(big.data(), 8192), 8192u);
    }
    EXPECT_EQ(ReadBytes("settings.cfg"), old);
    // Leaving the scope without CommitReplace keeps the old content and leaves the folder at three
    // entries.
    EXPECT_EQ(Entries("").size(), 3u);

    {
        // Without the limit the target is replaced, scrambled as asked.
        CGDiskFile f(0);
        f.SetScrambled(true);
        // A name differing only in case replaces the existing file, whose listed name stays
        // lower-case.
        ASSERT_TRUE(f.CreateReplacing(u"Settings.Cfg", GENERIC_WRITE));
        ASSERT_EQ(f.Write(big.data(), 8192), 8192u);
        EXPECT_TRUE(f.CommitReplace());
        EXPECT_FALSE(f.IsReplacing());
        // Once committed, nothing is pending, so a second commit answers false.
        EXPECT_FALSE(f.CommitReplace()); // nothing pending any more
    }
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"home", "settings.cfg", "xdg"}));
    CGDiskFile in(0);
    ASSERT_TRUE(in.Open(u"settings.cfg", GENERIC_READ, false));
    EXPECT_TRUE(in.IsScrambled());
    EXPECT_EQ(ReadN(in, 8192), big);
}

TEST_F(DiskFileTest, SetCurrentFolderChecksAndRemembers) {
    MakeDir("Sub/Inner");
    const std::string before = plat::GetCurrentFolder();
    // A missing folder or a null name fails and leaves both the current folder and the base folder
    // unchanged.
    EXPECT_FALSE(SetCurrentFolder(u"missing", true));
    EXPECT_FALSE(SetCurrentFolder(nullptr, true));
    EXPECT_EQ(plat::GetCurrentFolder(), before);
    EXPECT_EQ(Utf16ToUtf8(GetBaseFolder()), m_root);

    // With the remember flag false the current folder moves but the base folder stays at the root;
    // with true, at the next call, the base follows to Sub.
    ASSERT_TRUE(SetCurrentFolder(u"sub\\INNER\\", false));
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("Sub/Inner"));
    EXPECT_EQ(Utf16ToUtf8(GetBaseFolder()), m_root);

    ASSERT_TRUE(SetCurrentFolder(u"..", true));
    EXPECT_EQ(Utf16ToUtf8(GetBaseFolder()), Abs("Sub"));
}

TEST_F(DiskFileTest, SearchFolderList) {
    EXPECT_EQ(GetSearchFolderCount(), 0u);
    // A null folder is refused; the others are stored exactly as given, trailing separator
    // included.
    EXPECT_FALSE(AddSearchFolder(nullptr));
    EXPECT_TRUE(AddSearchFolder(u"a\\"));
    EXPECT_TRUE(AddSearchFolder(u"b"));
    ASSERT_EQ(GetSearchFolderCount(), 2u);
    EXPECT_EQ(std::u16string(GetSearchFolder(0)), u"a\\");
    EXPECT_EQ(std::u16string(GetSearchFolder(1)), u"b");
    EXPECT_EQ(GetSearchFolder(2), nullptr);
    ClearSearchFolders();
    EXPECT_EQ(GetSearchFolderCount(), 0u);
    EXPECT_EQ(GetSearchFolder(0), nullptr);
}

// Records the progress it is handed and returns -1, which ReportLoadProgress passes back.
int32_t AbortingCallback(float progress, void* data) {
    *static_cast<float*>(data) = progress;
    return -1;
}

TEST_F(DiskFileTest, ReportLoadProgressHandsTheFilesProgress) {
    MakeFile("level.dat", Pattern(40));
    CGDiskFile f(0);
    ASSERT_TRUE(f.Open(u"level.dat", GENERIC_READ, false));
    ASSERT_EQ(f.Seek(10, SEEK_ORIGIN_BEGIN), 10u);
    float seen = 0.0f;
    // At offset 10 of 40 bytes the progress is 10 / 40 = 0.25; with no callback the answer is 0.
    EXPECT_EQ(ReportLoadProgress(f, AbortingCallback, &seen), -1);
    EXPECT_FLOAT_EQ(seen, 0.25f);
    EXPECT_EQ(ReportLoadProgress(f, nullptr, &seen), 0);
}

} // namespace
