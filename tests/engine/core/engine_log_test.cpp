// The engine log: file format, indentation, file choice, folders left alone, long lines.
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "platform/files/paths.h"
#include "tests/engine/core/file_tree.h"
#include "tests/engine/core/text_fixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace DI20;
using core_test::Bytes;
using core_test::Concat;
using core_test::Utf16LE;

namespace {

const Bytes kMark = {0xFF, 0xFE};

// Each test starts and ends with no log folder, no default name and depth 0.
class LogTest : public core_test::FileTree {
protected:
    void SetUp() override {
        core_test::FileTree::SetUp();
        ShutdownLog();
        MakeDir("logs");
        m_logs = Wide(Abs("logs"));
    }
    void TearDown() override {
        ShutdownLog();
        core_test::FileTree::TearDown();
    }
    std::u16string m_logs;
};

} // namespace

TEST_F(LogTest, LinesAreAppendedAfterTheMarkWithIndent) {
    SetLogFolder(m_logs.c_str());
    ASSERT_TRUE(OpenLogFile(u"game.log", true));
    EXPECT_EQ(ReadBytes("logs/game.log"), kMark);
    WriteLog(u"one");
    WriteLog(nullptr, u"two %d", 2);
    WriteLog(u"%s=%f", u"time", 1.5);
    EXPECT_EQ(ReadBytes("logs/game.log"), Concat(kMark, Utf16LE("one\r\ntwo 2\r\ntime=1.500000\r\n")));

    ASSERT_TRUE(OpenLogFile(u"game.log", true)); // made afresh
    LogIndent();
    LogIndent();
    WriteLog(u"deep");
    WriteLog(u""); // an empty text writes the indent alone
    LogUnindent();
    LogUnindent();
    WriteLog(u"flat");
    LogUnindent(); // below 0 writes no indent
    WriteLog(u"still flat");
    LogIndent();
    EXPECT_EQ(ReadBytes("logs/game.log"), Concat(kMark, Utf16LE("\t\tdeep\r\n\t\tflat\r\nstill flat\r\n")));
}

TEST_F(LogTest, TheFileIsChosenByNameDefaultOrLogTxt) {
    SetLogFolder(m_logs.c_str());
    // Without any OpenLogFile: "log.txt" in the log folder, created with the mark first.
    WriteLog(u"early");
    EXPECT_EQ(ReadBytes("logs/log.txt"), Concat(kMark, Utf16LE("early\r\n")));

    ASSERT_TRUE(OpenLogFile(u"main.log", true));
    ASSERT_TRUE(OpenLogFile(u"side.log", false)); // the default stays "main.log"
    ASSERT_TRUE(OpenLogFile(nullptr, false));     // "log.txt" afresh
    WriteLog(u"to main");
    WriteLog(LogFileName(u"side.log"), u"to side %s", u"x");
    WriteLog(LogFileName(u"new.log"), u"created");
    EXPECT_EQ(ReadBytes("logs/main.log"), Concat(kMark, Utf16LE("to main\r\n")));
    EXPECT_EQ(ReadBytes("logs/side.log"), Concat(kMark, Utf16LE("to side x\r\n")));
    EXPECT_EQ(ReadBytes("logs/new.log"), Concat(kMark, Utf16LE("created\r\n")));
    EXPECT_EQ(ReadBytes("logs/log.txt"), kMark);

    // An absolute name is taken as it is (the entry passes the user folder's path and the name).
    MakeDir("elsewhere");
    ASSERT_TRUE(OpenLogFile(Wide(Abs("elsewhere/abs.log")).c_str(), true));
    WriteLog(u"abs");
    EXPECT_EQ(ReadBytes("elsewhere/abs.log"), Concat(kMark, Utf16LE("abs\r\n")));

    // Without a log folder the current folder is used.
    ShutdownLog();
    ASSERT_TRUE(SetCurrentFolder(Wide(m_root).c_str(), true));
    WriteLog(u"here");
    EXPECT_EQ(ReadBytes("log.txt"), Concat(kMark, Utf16LE("here\r\n")));
    EXPECT_FALSE(OpenLogFile(u"missing_folder\\x.log", true));
}

TEST_F(LogTest, WritingLeavesFoldersAndSearchFoldersAlone) {
    SetLogFolder(m_logs.c_str());
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("logs")); // the explicit folder call makes it current
    ASSERT_TRUE(OpenLogFile(u"game.log", true));

    MakeDir("data");
    MakeDir("lang");
    const Bytes foreign = Utf16LE("not a log");
    MakeFile("lang/game.log", foreign);
    ASSERT_TRUE(AddSearchFolder(Wide(Abs("lang")).c_str()));
    ASSERT_TRUE(SetCurrentFolder(Wide(Abs("data")).c_str(), true));
    const std::u16string base = GetBaseFolder();

    WriteLog(u"line");
    ASSERT_TRUE(OpenLogFile(u"other.log", false));
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("data"));
    EXPECT_EQ(std::u16string(GetBaseFolder()), base);
    EXPECT_EQ(ReadBytes("lang/game.log"), foreign);
    EXPECT_EQ(ReadBytes("logs/game.log"), Concat(kMark, Utf16LE("line\r\n")));
    EXPECT_EQ(Entries("data"), std::vector<std::string>{});
}

TEST_F(LogTest, LongLinesAreCutAndFormatsPrintAsTheyStand) {
    SetLogFolder(m_logs.c_str());
    ASSERT_TRUE(OpenLogFile(u"game.log", true));
    const std::u16string longText(5000, u'x');
    WriteLog(u"%s", longText.c_str());
    // A surrogate pair across the cut is left out whole.
    const std::u16string pairAtCut = std::u16string(4092, u'y') + u"\U0001F600";
    WriteLog(pairAtCut.c_str());
    // A path given as the format.
    WriteLog(u"C:\\a%d%s\\");
    const Bytes expected = Concat(
        Concat(kMark, Utf16LE(std::u16string(4093, u'x') + u"\r\n" + std::u16string(4092, u'y') + u"\r\n")),
        Utf16LE("C:\\a%d%s\\\r\n"));
    EXPECT_EQ(ReadBytes("logs/game.log"), expected);
}

TEST_F(LogTest, CoreFailuresGoToTheLogOnceItIsOpen) {
    SetLogFolder(m_logs.c_str());
    ASSERT_TRUE(OpenLogFile(u"game.log", true));
    CoreLogFailure(u"CGThing::Load", u"count larger than the bytes left");
    EXPECT_EQ(ReadBytes("logs/game.log"),
              Concat(kMark, Utf16LE("CGThing::Load ->> failed: count larger than the bytes left\r\n")));
    ShutdownLog();
    EXPECT_EQ(SetCoreLogSink(nullptr), nullptr); // routed back to the standard error stream
}
