/*
 * Checks GetUserFolder, which builds <data home>/<first>/<second>/ from an absolute XDG_DATA_HOME
 * or else from HOME/.local/share. It creates the missing levels with mode 0700 and reports whether
 * a file can be written there. The result carries the path sought even when unusable, plus a
 * reason. One case forks a child that obeys permission bits, so that a read-only folder is judged
 * the way a normal account would see it.
 */
#include "platform/files/user_folder.h"

#include "tests/fixtures/files/temp_tree.h"
#include "tests/fixtures/support/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class UserFolderTest : public plat_test::TempTree {};

TEST_F(UserFolderTest, FolderUnderTheDataHomeWithPrivateLevels) {
    const std::string suffix = "/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    setenv("HOME", Abs("home").c_str(), 1);
    setenv("XDG_DATA_HOME", Abs("data").c_str(), 1);
    // An absolute XDG_DATA_HOME is used directly, and HOME plays no part.
    plat::UserFolder f = plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ");
    EXPECT_TRUE(f.usable);
    EXPECT_EQ(f.reason, "");
    EXPECT_EQ(f.path, Abs("data") + suffix);
    struct stat info {};
    // Both levels created here are checked and have mode 0700: the first level and the folder
    // itself.
    ASSERT_EQ(stat(Abs("data/Lotho").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(f.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A relative or unset XDG_DATA_HOME both fall back to HOME/.local/share.
    for (const char* data : {"relative", static_cast<const char*>(nullptr)}) {
        if (data)
            setenv("XDG_DATA_HOME", data, 1);
        else
            unsetenv("XDG_DATA_HOME");
        f = plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ");
        EXPECT_TRUE(f.usable);
        EXPECT_EQ(f.path, Abs("home") + "/.local/share" + suffix);
    }

    // HOME is not needed when the data home is absolute.
    unsetenv("HOME"); // the data home alone is enough
    setenv("XDG_DATA_HOME", Abs("data").c_str(), 1);
    EXPECT_EQ(plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ").path, Abs("data") + suffix);

    setenv("XDG_DATA_HOME", Abs("blocked").c_str(), 1);
    MakeDir("blocked");
    // A file named like the first level blocks creation, and the reason is the system's message
    // for that failure.
    MakeFile("blocked/Lotho", "a file in the way");
    f = plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ");
    EXPECT_FALSE(f.usable);
    EXPECT_EQ(f.reason, "Not a directory");
    // ".." as a level is refused.
    EXPECT_FALSE(plat::GetUserFolder("..", "x").usable);
}

// A folder is usable when a file can be written in it: a read-only one is not (checked in a child
// that obeys permission bits as the player's account does, root included), and a data folder that
// cannot be made leaves the folder unusable. Either way the path sought is named, and the trial
// leaves nothing behind.
TEST_F(UserFolderTest, AFolderThatTakesNoFileIsNotUsableAndStillNamed) {
    const std::string suffix = "/Lotho/Zarvo_MorrowgateOfAldmere_WZ/";
    setenv("HOME", Abs("home").c_str(), 1);
    setenv("XDG_DATA_HOME", Abs("data").c_str(), 1);
    const std::string folder = Abs("data") + suffix;
    // This first call creates the folder, and the check below shows that the write trial left no
    // file in it.
    ASSERT_TRUE(plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ").usable);
    EXPECT_TRUE(Entries("data/Lotho/Zarvo_MorrowgateOfAldmere_WZ").empty());
    // Clearing the write bit (0500) makes the folder refuse new files.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 3 means the child could not be made to obey permission bits.
        if (!testsupport::ObeyPermissionBits()) _exit(3);
        const plat::UserFolder f = plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ");
        // The exit code names the first check that failed, or 0 when all pass, matching the legend
        // below.
        _exit(f.usable ? 1 : f.path != folder ? 2 : f.reason != "Permission denied" ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write access is restored before any assertion can return early, so the tree can still be
    // removed.
    chmod(folder.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: usable, 2: another path, 3: root's override stays, 4: another reason";

    MakeFile("data_file", "not a folder");
    // A plain file as the data home means the levels can't be made. The path is still built from
    // it, and the reason is the system's "Not a directory" message.
    setenv("XDG_DATA_HOME", Abs("data_file").c_str(), 1);
    const plat::UserFolder f = plat::GetUserFolder("Lotho", "Zarvo_MorrowgateOfAldmere_WZ");
    EXPECT_FALSE(f.usable);
    EXPECT_EQ(f.path, Abs("data_file") + suffix);
    EXPECT_EQ(f.reason, "Not a directory");
}

} // namespace
