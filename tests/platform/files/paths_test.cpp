/*
 * Checks how the file layer maps engine-style names onto the POSIX tree the fixture builds. Those
 * names use backslashes, any letter case, dot segments and drive or server prefixes. The calls
 * covered are OpenFile, CreateFile, ResolveFileForOpen, ResolveFolder and a current folder the
 * layer keeps apart from the process's working directory. Each file holds its own relative path,
 * so reading back a descriptor proves which entry a name reached. Further cases show how the app
 * data folder, %USERPROFILE% and the program image path follow HOME, XDG_DATA_HOME and
 * ZARVO_PROGRAM_DIR, and that relative names belong to the main thread.
 */
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include "tests/platform/files/paths_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace plat_test {
namespace {

TEST_F(PathsTest, OpenResolvesEngineNames) {
    // The last component of root_, so "..\\" + tmpName climbs out of the tree and straight back
    // in; for a root of "/tmp/abc" this is "abc".
    const std::string tmpName = root_.substr(root_.rfind('/') + 1);
    const struct {
        std::string name;
        const char* opens; // relative path of the file reached; null when the open must fail
    } cases[] = {
        {"COMMON\\Data\\Foo.PNG", "Common/data/foo.png"},
        {"common/DATA/foo.png", "Common/data/foo.png"},
        {"a\\.\\b\\..\\c.txt", "a/c.txt"},
        {"a\\\\c.txt", "a/c.txt"},
        {"..\\" + tmpName + "\\A\\C.TXT", "a/c.txt"},
        {root_ + "\\COMMON\\data\\foo.png", "Common/data/foo.png"},
        // Exact names win; among case variants the first in byte order ('F' before 'f').
        {"foo.txt", "foo.txt"},
        {"Foo.txt", "Foo.txt"},
        {"FOO.TXT", "Foo.txt"},
        // Nothing: drives, servers, folders, names ending in a separator, missing names.
        {"C:\\x", nullptr},
        {"c:foo.txt", nullptr},
        {"\\\\server\\share\\foo.txt", nullptr},
        {"//server/share/foo.txt", nullptr},
        {"Common\\data", nullptr},
        {"a\\b", nullptr},
        {"a\\c.txt\\", nullptr},
        {"a\\missing.txt", nullptr},
        {"missing\\c.txt", nullptr},
        {"", nullptr},
    };
    // The first pass reads the folders' listings; once they settle, the second answers from them.
    for (const char* pass : {"cold", "held listings"}) {
        // Only the second pass waits, so listings read during the cold pass can settle and then be
        // answered from.
        if (pass != std::string("cold")) WaitTillFoldersSettle();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " (" + pass + ")");
            // OpenFile and ResolveFileForOpen must agree: a refused name gives -1 and an empty
            // path, a reached one gives a descriptor and that file's absolute path.
            const int fd = plat::OpenFile(c.name.c_str(), GENERIC_READ);
            if (c.opens == nullptr) {
                EXPECT_EQ(fd, -1);
                EXPECT_EQ(plat::ResolveFileForOpen(c.name.c_str()), "");
            } else {
                ASSERT_GE(fd, 0);
                EXPECT_EQ(ReadAndClose(fd), c.opens);
                // The resolved path carries the case stored on disk, not the case asked for, so
                // "FOO.TXT" resolves to the file "Foo.txt".
                EXPECT_EQ(plat::ResolveFileForOpen(c.name.c_str()), Abs(c.opens));
            }
        }
    }
    // A null name is refused like any unreachable one.
    EXPECT_EQ(plat::OpenFile(nullptr, GENERIC_READ), -1);
}

TEST_F(PathsTest, FoldersResolveAgainstTheCurrentFolderOrABase) {
    // Unlike file names, a folder name may end in a separator.
    EXPECT_EQ(plat::ResolveFolder((root_ + "\\Common\\data\\").c_str()), Abs("Common/data"));
    EXPECT_EQ(plat::ResolveFolder("COMMON\\DATA\\"), Abs("Common/data"));
    // The layer's current folder starts at the tree's root, so ".\\" names root_ itself.
    EXPECT_EQ(plat::ResolveFolder(".\\"), root_);
    // A name that reaches a file is not a folder, so it resolves to nothing.
    EXPECT_EQ(plat::ResolveFolder("a\\c.txt"), "");
    EXPECT_EQ(plat::ResolveFolder("C:\\Common"), "");

    // A base replaces the current folder for relative names and is ignored by absolute ones.
    const std::string base = Abs("Common");
    EXPECT_EQ(plat::ResolveFileForOpen("DATA\\FOO.png", base.c_str()), Abs("Common/data/foo.png"));
    EXPECT_EQ(plat::ResolveFileForOpen(Abs("a/c.txt").c_str(), base.c_str()), Abs("a/c.txt"));
    // A relative name looks only under the base, so "a\\c.txt" is missing under Common even though
    // it exists under the current folder.
    EXPECT_EQ(plat::ResolveFileForOpen("a\\c.txt", base.c_str()), "");
    EXPECT_EQ(plat::ResolveFileForOpen("data\\foo.png", "Common"), "") << "a relative base is refused";
}

TEST_F(PathsTest, CreateReusesAnExistingCaseVariant) {
    // "SETTINGS.CFG" matches the existing "settings.cfg" by case, so the write goes into that file
    // and no new entry appears in the listing below.
    int fd = plat::CreateFile("SETTINGS.CFG", GENERIC_WRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat::WriteFile(fd, "new", 3), 3u);
    plat::CloseFile(fd);
    EXPECT_EQ(ReadText(Abs("settings.cfg")), "new");
    // Listings are in byte order, so upper-case names sort first: "Common" and "Foo.txt" come
    // before "a".
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"Common", "Foo.txt", "a", "foo.txt", "settings.cfg"}));

    // A new file takes the name as written, inside folders matched by case.
    fd = plat::CreateFile("COMMON\\DATA\\New.Bin", GENERIC_READ | GENERIC_WRITE);
    ASSERT_GE(fd, 0);
    plat::CloseFile(fd);
    // "New.Bin" sorts before "foo.png" because 'N' precedes 'f' in byte order.
    EXPECT_EQ(Entries("Common/data"), (std::vector<std::string>{"New.Bin", "foo.png"}));

    // Creating empties an existing file.
    fd = plat::CreateFile("a\\C.txt", GENERIC_WRITE);
    ASSERT_GE(fd, 0);
    plat::CloseFile(fd);
    EXPECT_EQ(ReadText(Abs("a/c.txt")), "");

    // Refused names: a folder, a file under a missing folder, a name ending in a separator, and a
    // drive name.
    for (const char* refused : {"Common\\data", "missing\\x.txt", "a\\x.txt\\", "C:\\x.txt"}) {
        EXPECT_EQ(plat::CreateFile(refused, GENERIC_WRITE), -1) << refused;
    }
}

TEST_F(PathsTest, CurrentFolderIsTheLayersOwn) {
    char cwd[4096];
    // The process's working directory is saved here and compared at the end.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(plat::GetCurrentFolder(), root_);

    ASSERT_TRUE(plat::SetCurrentFolder("COMMON\\Data"));
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("Common/data"));
    // Relative names now resolve from Common/data.
    const int fd = plat::OpenFile("FOO.PNG", GENERIC_READ);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAndClose(fd), "Common/data/foo.png");

    // A missing folder, a file and a drive name change nothing.
    for (const char* refused : {"nowhere", "foo.png", "C:\\", ""}) {
        EXPECT_FALSE(plat::SetCurrentFolder(refused)) << refused;
    }
    EXPECT_FALSE(plat::SetCurrentFolder(nullptr));
    // None of the refused calls changed the folder.
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("Common/data"));

    // Two ".." steps climb from Common/data back to the root and then descend into a/b. The
    // trailing separator is accepted.
    ASSERT_TRUE(plat::SetCurrentFolder("..\\..\\a\\b\\"));
    EXPECT_EQ(plat::GetCurrentFolder(), Abs("a/b"));

    // The process's working directory never moves.
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(after, cwd);
}

TEST_F(PathsTest, AppDataFolderFollowsTheEnvironment) {
    const std::string home = Abs("home");
    MakeDir("home");
    // HOME points at an existing absolute folder, the fallback the relative and unset
    // XDG_DATA_HOME cases below need.
    setenv("HOME", home.c_str(), 1);

    setenv("XDG_DATA_HOME", Abs("xdg/data").c_str(), 1);
    EXPECT_EQ(plat::GetAppDataFolder(), Abs("xdg/data"));
    // GetAppDataFolder creates the folder it returns when that folder is missing.
    EXPECT_TRUE(std::filesystem::is_directory(Abs("xdg/data"))) << "made when missing";

    // A relative XDG_DATA_HOME is ignored, and the folder falls back to HOME + "/.local/share".
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(plat::GetAppDataFolder(), home + "/.local/share");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share"));

    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(plat::GetAppDataFolder(), home + "/.local/share");

    // There is no fallback past HOME: a relative or unset HOME gives "".
    setenv("HOME", "relative", 1);
    EXPECT_EQ(plat::GetAppDataFolder(), "");
    unsetenv("HOME");
    EXPECT_EQ(plat::GetAppDataFolder(), "");
}

TEST_F(PathsTest, UserProfileExpandsToHome) {
    // HOME ends in '/', yet the expansions below use root_ without it, so the trailing separator
    // is dropped.
    setenv("HOME", (root_ + "/").c_str(), 1);
    const struct {
        const char* text;
        std::string expanded;
    } cases[] = {
        {"%USERPROFILE%", root_},
        {"%userprofile%\\Zarvo", root_ + "\\Zarvo"},
        {"x%APPDATA%y", "x%APPDATA%y"},
        {"%NOPE%%USERPROFILE%", "%NOPE%" + root_},
        {"50% off", "50% off"},
        {"%%", "%%"},
        {"", ""},
    };
    // Only %USERPROFILE%, in any case, is replaced. Other references, a lone '%' and "%%" stay as
    // written; in "%NOPE%%USERPROFILE%" the first pair is kept and the second expanded.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(plat::ExpandEnvironmentStrings(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expanded) << c.text;
    }

    // "stale" shows that a failed expansion clears the output instead of leaving it as it was.
    std::string out = "stale";
    unsetenv("HOME");
    EXPECT_FALSE(plat::ExpandEnvironmentStrings("%USERPROFILE%\\x", out));
    EXPECT_EQ(out, "");
    // Text with no reference succeeds even with HOME unset.
    EXPECT_TRUE(plat::ExpandEnvironmentStrings("no reference", out));
    EXPECT_FALSE(plat::ExpandEnvironmentStrings(nullptr, out));
}

TEST_F(PathsTest, ImagePathIsTheProgramOrInsideTheProgramFolder) {
    // With the variable unset, the real program file is reported. std::filesystem::equivalent
    // compares the files themselves, not the spellings of their paths.
    unsetenv("ZARVO_PROGRAM_DIR");
    const std::string image = plat::GetProcessImagePath();
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(std::filesystem::equivalent(image, ZARVO_TEST_PROGRAM)) << image;

    const std::string programName = std::filesystem::path(ZARVO_TEST_PROGRAM).filename().string();
    setenv("ZARVO_PROGRAM_DIR", (root_ + "/game/").c_str(), 1);
    // The folder's trailing '/' is not doubled, and the real program's file name is appended.
    EXPECT_EQ(plat::GetProcessImagePath(), root_ + "/game/" + programName);

    // An empty value is treated as if the variable were unset.
    setenv("ZARVO_PROGRAM_DIR", "", 1);
    EXPECT_EQ(plat::GetProcessImagePath(), image);
}

TEST_F(PathsTest, OtherThreadsUseAbsoluteNames) {
    std::string content;
    // An absolute name needs no current folder, so it can be opened from another thread.
    const std::string name = root_ + "\\A\\c.TXT";
    std::thread([&] { content = ReadAndClose(plat::OpenFile(name.c_str(), GENERIC_READ)); }).join();
    EXPECT_EQ(content, "a/c.txt");
}

#ifndef NDEBUG
TEST(PathsDeathTest, CurrentFolderBelongsToTheMainThread) {
    // The "threadsafe" style re-runs the test binary for each death check, so the spawned threads
    // start in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In debug builds, touching the current folder off the main thread aborts with a message
    // containing "main thread". A relative name reaches the current folder, so it aborts too.
    EXPECT_DEATH(std::thread([] { plat::GetCurrentFolder(); }).join(), "main thread");
    EXPECT_DEATH(std::thread([] { plat::ResolveFileForOpen("relative.txt"); }).join(), "main thread");
}
#endif

} // namespace
} // namespace plat_test
