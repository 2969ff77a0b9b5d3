/*
 * Tests the mapping from logical file extensions to the extensions files ship under, with a few
 * unrelated start-up checks alongside. The mapping lives in one global table.
 * `InitShippedNameTable` refills it with 14 pairs, `AddShippedName` adds or replaces a pair, and
 * `ShutdownDataFiles` removes the table. Each lookup reads whatever table is current at the time
 * of the call, so these tests depend on the order in which they call into it. The same file also
 * checks the 12-byte profile record of `CGSGPosition` and the frame-timer start-up values.
 */
#include "engine/core/byte_buffer.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/frame_timer.h"
#include "engine/core/sg_position.h"
#include "engine/core/shipped_names.h"
#include "engine/core/str_loc_table.h"
#include "file_tree.h"
#include "platform/files/win_constants.h"
#include "platform/win/threads.h"
#include "platform/win/timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DI20;
using core_test::Bytes;

using ShippedNamesTest = core_test::FileTree;

// Turns a null result into the text "<null>" so that `EXPECT_EQ` can compare the result and print
// it as a string instead of dereferencing null.
std::u16string Shipped(const char16_t* name) {
    const char16_t* result = GetShippedFileName(name);
    return result ? std::u16string(result) : u"<null>";
}

TEST_F(ShippedNamesTest, EveryPairMapsAfterStartUp) {
    const struct {
        const char16_t* logical;
        const char16_t* shipped;
    } pairs[] = {
        {u"png", u"a"},   {u"jpg", u"r"},  {u"xml", u"ctf"},  {u"loc", u"ctd"},  {u"map", u"csf"},
        {u"fxo", u"csh"}, {u"gef", u"fx"}, {u"gui3", u"wnd"}, {u"glv2", u"dat"}, {u"mov", u"vs"},
        {u"ogv", u"vd"},  {u"ogg", u"sd"}, {u"mp3", u"sdm"},  {u"tf3", u"fn"},
    };
    ASSERT_NE(GetShippedNameTable(), nullptr);
    // The table must hold exactly the 14 listed pairs and nothing else, so a pair added at
    // start-up but missing from this list fails here.
    EXPECT_EQ(GetShippedNameTable()->GetCount(), std::size(pairs));
    for (const auto& p : pairs) {
        const char16_t* value = LookupShippedExtension(p.logical);
        ASSERT_NE(value, nullptr) << Utf16ToUtf8(p.logical);
        EXPECT_EQ(std::u16string(value), p.shipped);
        // With a full path, only the extension changes and the folders are kept, e.g.
        // "Common\data\name.gui3" becomes "Common\data\name.wnd".
        EXPECT_EQ(Shipped((u"Common\\data\\name." + std::u16string(p.logical)).c_str()),
                  u"Common\\data\\name." + std::u16string(p.shipped));
    }
}

TEST_F(ShippedNamesTest, OnlyTheExtensionAfterTheLastDotChanges) {
    const struct {
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {
        {u"MainMenu.gui3", u"MainMenu.wnd"},
        {u"a.b.png", u"a.b.a"},
        {u"noextension", u"noextension"},
        {u"file.txt", u"file.txt"},
        {u"Foo.PNG", u"Foo.PNG"}, // keys are case-sensitive
        {u"trailing.", u"trailing."},
        {u"folder.png\\file", u"folder.png\\file"},
        {u".png", u".a"},
    };
    // Only the text after the last dot is looked up. A dot followed by a backslash belongs to a
    // folder, so nothing changes. A trailing dot or an unknown or differently cased extension also
    // leaves the name as it was. A leading dot still counts, so ".png" becomes ".a".
    for (const auto& c : cases) {
        EXPECT_EQ(Shipped(c.name), c.expected) << Utf16ToUtf8(c.name);
    }
    EXPECT_EQ(GetShippedFileName(nullptr), nullptr);
    // While a table exists, an unknown extension gives null here, whereas `GetShippedFileName`
    // falls back to the name it was given.
    EXPECT_EQ(LookupShippedExtension(u"txt"), nullptr);
    // An earlier result may be handed back in.
    EXPECT_EQ(Shipped(GetShippedFileName(u"x.mov")), u"x.vs");
}

TEST_F(ShippedNamesTest, AddingAndResettingPairs) {
    // The first argument is the shipped extension and the second the logical one: after this call
    // "a.txt" maps to "a.t". A null in either place is refused.
    EXPECT_FALSE(AddShippedName(nullptr, u"txt"));
    EXPECT_FALSE(AddShippedName(u"t", nullptr));
    EXPECT_TRUE(AddShippedName(u"t", u"txt"));
    EXPECT_TRUE(AddShippedName(u"z", u"png")); // replaces
    EXPECT_EQ(Shipped(u"a.txt"), u"a.t");
    EXPECT_EQ(Shipped(u"a.png"), u"a.z");
    // The start-up table empties what was there before.
    ASSERT_TRUE(InitShippedNameTable());
    EXPECT_EQ(GetShippedNameTable()->GetCount(), 14u);
    EXPECT_EQ(Shipped(u"a.txt"), u"a.txt");
    EXPECT_EQ(Shipped(u"a.png"), u"a.a");
    // Leaves the count at 14, so over the start-up table this call adds no new key.
    AddExtraShippedNames();
    EXPECT_EQ(GetShippedNameTable()->GetCount(), 14u);

    // Without a table the lookup gives the argument back, and a pair makes a new table.
    ShutdownDataFiles();
    EXPECT_EQ(GetShippedNameTable(), nullptr);
    const char16_t* ext = u"png";
    // With no table, the lookup returns the very pointer it was given (pointer equality, not just
    // equal text).
    EXPECT_EQ(LookupShippedExtension(ext), ext);
    EXPECT_EQ(Shipped(u"a.png"), u"a.png");
    // Adding a pair when no table exists creates a new table holding only that pair.
    EXPECT_TRUE(AddShippedName(u"q", u"png"));
    EXPECT_EQ(Shipped(u"a.png"), u"a.q");
}

TEST_F(ShippedNamesTest, LoadersRetryUnderTheShippedName) {
    MakeFile("x.wnd", "window");
    CGDiskFile f(0);
    // Only "x.wnd" exists, so opening under the logical name fails. The retry succeeds under the
    // shipped name, and 6 is the length of "window".
    EXPECT_FALSE(f.Open(u"x.gui3", GENERIC_READ, true));
    ASSERT_TRUE(f.Open(GetShippedFileName(u"x.gui3"), GENERIC_READ, true));
    EXPECT_EQ(f.GetSize(true), 6u);
}

// Collects each reported failure as "method: step" so the whole sequence can be compared at the
// end of the test.
std::vector<std::u16string> g_failures;

void CollectFailure(const char16_t* method, const char16_t* step) {
    g_failures.push_back(std::u16string(method) + u": " + step);
}

TEST(SGPosition, ProfileRecord) {
    g_failures.clear();
    // `SetCoreLogSink` hands back the sink it replaces. That sink is put back before the final
    // comparison so later tests log as before.
    const CoreLogSink previous = SetCoreLogSink(CollectFailure);
    CGByteBuffer& out = GetProfileWriteBuffer();
    ASSERT_TRUE(out.Reserve(4096));
    out.SetSize(0);
    CGSGPosition fresh;
    EXPECT_EQ(fresh.GetChapter(), -1);
    EXPECT_EQ(fresh.GetPage(), 0);
    ASSERT_TRUE(fresh.WriteToProfileBuffer());
    // A fresh position writes 12 bytes: a leading word of 1, then chapter -1 (four 0xFF bytes) and
    // page 0, each as a little-endian 32-bit value.
    ASSERT_EQ(out.GetSize(), 12u);
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + 12),
              Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    CGSGPosition open;
    open.SetChapter(3);
    open.SetPage(7);
    ASSERT_TRUE(open.WriteToProfileBuffer());

    CGByteBuffer& in = GetProfileReadBuffer();
    ASSERT_TRUE(in.Allocate(24));
    // Exactly two records (24 bytes) are copied into the read buffer, so the third read at 144
    // finds nothing left and logs "record shorter than 12 bytes".
    ASSERT_EQ(in.Assign(out.GetData(), 24), 24u);
    in.SetReadPos(0);
    CGSGPosition a;
    CGSGPosition b;
    ASSERT_TRUE(a.ReadFromProfileBuffer());
    ASSERT_TRUE(b.ReadFromProfileBuffer());
    EXPECT_EQ(a.GetChapter(), -1);
    EXPECT_EQ(b.GetChapter(), 3);
    EXPECT_EQ(b.GetPage(), 7);
    // Nothing left: refused, the position kept.
    EXPECT_FALSE(b.ReadFromProfileBuffer());
    EXPECT_EQ(b.GetChapter(), 3);

    a.Assign(b);
    EXPECT_EQ(a.GetPage(), 7);
    // `Clear` sets the chapter to 0, unlike a freshly built position, whose chapter is -1.
    a.Clear();
    EXPECT_EQ(a.GetChapter(), 0);
    EXPECT_EQ(a.GetPage(), 0);

    // A write buffer without a block cannot take the record.
    out.Free();
    // After `Free`, the write buffer has no block, so the write fails and logs "short write". That
    // makes it the second of the two expected failures.
    EXPECT_FALSE(fresh.WriteToProfileBuffer());
    in.Free();
    SetCoreLogSink(previous);
    EXPECT_EQ(g_failures, (std::vector<std::u16string>{
                              u"CGSGPosition::ReadFromProfileBuffer: record shorter than 12 bytes",
                              u"CGSGPosition::WriteToProfileBuffer: short write",
                          }));
}

TEST(FrameTimer, StartUpRecord) {
    const CGFrameTimer& timer = InitFrameTimer();
    // `InitFrameTimer` and `GetFrameTimer` return the same object.
    EXPECT_EQ(&timer, &GetFrameTimer());
    EXPECT_EQ(timer.m_dFrequency, 1e9);
    // The values are compared exactly, so the stored interval must equal this double bit for bit.
    EXPECT_EQ(timer.m_dMinInterval, 0.009999999776482582);
    // The last step counter must be positive and no later than a counter read afterwards.
    EXPECT_LE(timer.m_nLastStepCounter, plat::GetPerformanceCounter());
    EXPECT_GT(timer.m_nLastStepCounter, 0);
}

TEST(FrameTimer, TheProcessorStepLeavesTheSchedulerFree) {
    const uint64_t process = plat::GetProcessAffinityMask();
    ASSERT_NE(process, 0u);
    uint64_t before = 0;
    uint64_t after = 0;
    bool ok = false;
    // In a thread of its own, so that a pin could not leak into the test's main thread.
    std::thread t = plat::StartThread([&] {
        before = plat::GetThreadAffinityMask();
        ok = PinThreadToFirstCpu();
        after = plat::GetThreadAffinityMask();
    });
    t.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(before, process);
    // After `PinThreadToFirstCpu` returns true, the test still expects the thread's affinity mask
    // to equal the process mask it started with.
    EXPECT_EQ(after, before) << "the thread keeps every processor of the process";
}

} // namespace
