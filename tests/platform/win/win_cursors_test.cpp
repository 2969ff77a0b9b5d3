// The Win32 cursor calls over the reader and the cursor arbiter: loading by file (shared), by id,
// refusals with their log lines, the window cursor and the display counter, the bitmaps of colour
// and monochrome cursors, and animations moved on by the message pump and the clock.
#include "platform/win/win_cursors.h"

#include "platform/win/cursor_arbiter.h"
#include "platform/win/messages.h"
#include "platform/win/wait_clock.h"
#include "tests/fixtures/files/temp_tree.h"
#include "tools/sampledata/cursor_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A log sink that appends each cursor log line to the vector passed in as user data.
void CollectLine(const char* line, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
}

class WinCursorsTest : public plat_test::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        plat::SetCursorLogSink(CollectLine, &lines_);
    }
    // Cursors are freed before the sink is removed. The real clock is restored so later tests are
    // not frozen, and queued messages are dropped so none carry into the next test.
    void TearDown() override {
        plat::FreeAllCursors();
        plat::SetCursorLogSink(nullptr, nullptr);
        plat::SetManualClock(false, 0);
        plat::ClearMessageQueue();
        TempTree::TearDown();
    }
    // Loads a shared cursor from a path relative to the current folder, which TempTree set to the
    // tree's root.
    HCURSOR Load(const char16_t* name) {
        return static_cast<HCURSOR>(
            LoadImageW(nullptr, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_LOADFROMFILE));
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(renderfix::WriteBytesToFile(Abs(name).c_str(), bytes));
    }
    std::vector<std::string> lines_;
};

TEST_F(WinCursorsTest, LoadsByFileSharedAndNeverByResourceId) {
    MakeDir("cursors");
    Write("cursors/Hand.cur", renderfix::WriteSolidCur(0xFF00FF00u, 5, 6));
    // The lookup ignores letter case and accepts backslashes. A second load of the same file
    // answers the same shared handle.
    HCURSOR a = Load(u"cursors\\hand.cur"); // backslashes and case as the data files write them
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Load(u"cursors/Hand.cur"), a);
    // A resource id and an image type other than a cursor both answer null without writing a log
    // line.
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(150), IMAGE_CURSOR, 0, 0, LR_SHARED), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, u"cursors/Hand.cur", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_TRUE(lines_.empty());
    int w = 0;
    int h = 0;
    const uint32_t* pixels = plat::GetCursorPixels(a, &w, &h);
    ASSERT_NE(pixels, nullptr);
    // The solid cursor reads back as 32 pixels wide, with its colour in the first pixel.
    EXPECT_EQ(w, 32);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
}

TEST_F(WinCursorsTest, MissingAndRefusedFilesAnswerNullWithALogLine) {
    std::vector<uint8_t> bad = renderfix::WriteSolidCur(0xFF00FF00u, 0, 0);
    // Byte 4 holds the header's image count; setting it to zero makes the reader refuse the file.
    bad[4] = 0; // no images
    Write("bad.cur", bad);
    Write("empty.ani", {});
    // A missing file, a file with no images and an empty file each answer null and write exactly
    // one line naming LoadImageW().
    for (const char16_t* name : {u"none.ani", u"bad.cur", u"empty.ani"}) {
        lines_.clear();
        EXPECT_EQ(Load(name), nullptr);
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_NE(lines_[0].find("LoadImageW()"), std::string::npos);
    }
}

TEST_F(WinCursorsTest, WindowCursorAndDisplayCounterDriveTheArbiter) {
    Write("a.cur", renderfix::WriteSolidCur(0xFF00FF00u, 1, 2));
    HCURSOR a = Load(u"a.cur");
    ASSERT_NE(a, nullptr);
    // SetCursor answers the previous window cursor, which is null at the start.
    EXPECT_EQ(SetCursor(a), nullptr);
    EXPECT_EQ(GetCursor(), a);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);

    CURSORINFO info = {};
    EXPECT_FALSE(GetCursorInfo(&info)); // cbSize not set
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
    EXPECT_EQ(info.hCursor, a);

    // The display counter starts at 0. Each FALSE lowers it by one and each TRUE raises it by one,
    // and the cursor shows only while the counter is 0 or above. After two FALSE calls, it takes
    // two TRUE calls to show it again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None); // shown only at 0 or more
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);

    // Clearing the window cursor answers the old cursor and leaves no source to show.
    EXPECT_EQ(SetCursor(nullptr), a);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    // A pointer that no load answered is not taken.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(&info)), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(WinCursorsTest, IconInfoOfColourAndMonochromeCursors) {
    Write("colour.cur", renderfix::WriteSolidCur(0xFF00FF00u, 7, 8, 24));
    renderfix::CurImage mono = renderfix::MonoCurImage();
    mono.hotX = 3;
    Write("mono.cur", renderfix::WriteCur({mono}));
    struct Case {
        const char16_t* file;
        bool colour;
        LONG width;
        LONG height;
        DWORD hotX;
    };
    for (const Case& c : {Case{u"colour.cur", true, 24, 24, 7}, Case{u"mono.cur", false, 32, 64, 3}}) {
        HCURSOR cursor = Load(c.file);
        ASSERT_NE(cursor, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_EQ(info.xHotspot, c.hotX);
        BITMAP bm = {};
        // A colour cursor has a 32-bit colour bitmap at its own size, here 24 by 24. A monochrome
        // cursor has no colour bitmap, so its mask is read instead: twice the height, 64 for 32,
        // at 1 bit per pixel.
        EXPECT_EQ(GetObjectW(info.hbmColor, sizeof bm, &bm) != 0, c.colour);
        if (!c.colour) {
            ASSERT_EQ(GetObjectW(info.hbmMask, sizeof bm, &bm), static_cast<int>(sizeof bm));
        }
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
        EXPECT_EQ(bm.bmBitsPixel, c.colour ? 32 : 1);
        EXPECT_TRUE(DeleteObject(info.hbmMask));
    }
    // A null handle is refused, and so is a pointer that is not a bitmap.
    EXPECT_FALSE(GetIconInfo(nullptr, nullptr));
    int notABitmap = 0;
    BITMAP bm = {};
    EXPECT_EQ(GetObjectW(&notABitmap, sizeof bm, &bm), 0);
}

TEST_F(WinCursorsTest, AnimationShowsItsSequenceAsThePumpAndClockMoveOn) {
    renderfix::AniSpec spec;
    spec.frames = {renderfix::WriteSolidCur(0xFFFF0000u, 0, 0), renderfix::WriteSolidCur(0xFF00FF00u, 0, 0),
                   renderfix::WriteSolidCur(0xFF0000FFu, 0, 0)};
    spec.sequence = {2, 0, 1, 0};
    // Rates count sixtieths of a second, so 6, 12, 3 and 6 give 100, 200, 50 and 100 ms. One pass
    // through the sequence takes 450 ms.
    spec.rates = {6, 12, 3, 6}; // 100, 200, 50, 100 ms
    Write("busy.ani", renderfix::WriteAni(spec));
    plat::SetManualClock(true, 1000);
    HCURSOR busy = Load(u"busy.ani");
    ASSERT_NE(busy, nullptr);
    // Not the window cursor yet: nothing moves.
    plat::AdvanceManualClock(500);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(plat::GetCursorFrameIndex(busy), 2u);
    SetCursor(busy);
    // (time after SetCursor, frame expected)
    const std::pair<DWORD, uint32_t> steps[] = {{0, 2},   {99, 2},  {100, 0}, {299, 0}, {300, 1},
                                                {349, 1}, {350, 0}, {450, 2}, {550, 0}};
    DWORD now = 0;
    for (const auto& [at, frame] : steps) {
        plat::AdvanceManualClock(at - now);
        now = at;
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(plat::GetCursorFrameIndex(busy), frame) << "at " << at;
    }
    int w = 0;
    // At 550 the cursor shows frame 0, the first one written. The height pointer may be null.
    EXPECT_EQ(plat::GetCursorPixels(busy, &w, nullptr)[0], 0xFFFF0000u);
    // A long pause moves on by whole cycles (450 ms) and lands where the clock says.
    plat::AdvanceManualClock(450 * 1000 + 120);
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(plat::GetCursorFrameIndex(busy), 0u);
}

TEST_F(WinCursorsTest, MousePositionOverride) {
    const POINT at = {12, 34};
    // The override replaces the real pointer position. For this headless window the client point
    // equals the override, as the checks below show.
    plat::SetCursorPosOverride(&at);
    HWND window = plat::CreateHeadlessWindow(64, 48);
    POINT p = {};
    ASSERT_TRUE(GetCursorPos(&p));
    ASSERT_TRUE(ScreenToClient(window, &p));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    // A null window is refused.
    EXPECT_FALSE(ScreenToClient(nullptr, &p));
    plat::SetCursorPosOverride(nullptr);
    plat::DestroyWindowRecord(window);
}

} // namespace
