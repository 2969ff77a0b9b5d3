// Folder listings: opens answered from held listings follow every change, made through the layer
// or from outside, pass over what is not a regular file, and keep a bounded number of folder
// descriptors.
#include "platform/files/files.h"
#include "platform/files/path_resolve.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include "tests/platform/files/paths_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat_test {
namespace {

// Sets a folder's modification time back to one fixed old value, as a tool restoring times would.
void SetTimeBack(const std::string& path) {
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Runs an open on another thread: its descriptor, or -2 when it still waits after two seconds (a
// pipe opened for reading waits for a writer; pipe, when given, is then opened for writing to end
// the wait).
int OpenWithoutWaiting(const std::function<int()>& open, const std::string& pipe) {
    std::future<int> opened = std::async(std::launch::async, open);
    if (opened.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return opened.get();
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const int fd = opened.get();
    if (fd >= 0) close(fd);
    if (writer >= 0) close(writer);
    return -2;
}

// Folder listings are cached, so each step below opens after a change and checks that the open
// sees it. settle() puts the folder's modification time back to one fixed old value and waits till
// the folder settles, so its next listing is one the cache trusts, and a change shows only where
// the layer itself notes it or through the folder's change time, which no one can set back.
TEST_F(PathsTest, FolderListingsFollowEveryChange) {
    MakeDir("Dir");
    const auto settle = [this] {
        SetTimeBack(Abs("Dir"));
        WaitTillFoldersSettle();
    };
    const auto opens = [](const char* name) { return Opened(plat::OpenFile(name, GENERIC_READ)); };
    const auto create = [](const char* name, const char* content) {
        const int fd = plat::CreateFile(name, GENERIC_WRITE);
        ASSERT_GE(fd, 0) << name;
        plat::WriteFile(fd, content, static_cast<uint32_t>(std::strlen(content)));
        plat::CloseFile(fd);
    };
    MakeFile("Dir/b.dat", "b");
    MakeFile("Dir/Item.dat", "Item");
    MakeFile("Dir/item.DAT", "item.DAT");
    MakeDir("Dir/Both.dat");
    MakeFile("Dir/both.DAT", "both.DAT");
    settle();
    const struct {
        const char* name;
        const char* content; // "-": the open fails
    } before[] = {
        {"Dir\\b.dat", "b"},           // exact
        {"dir\\B.DAT", "b"},           // folded folder and file
        {"Dir\\ITEM.DAT", "Item"},     // two variants: the first in byte order
        {"Dir\\item.DAT", "item.DAT"}, // the exact one wins over an earlier variant
        {"Dir\\BOTH.DAT", "both.DAT"}, // a folder of that name is passed over
        {"Dir\\missing.dat", "-"},
    };
    for (const auto& c : before)
        EXPECT_EQ(opens(c.name), c.content) << c.name;
    EXPECT_EQ(plat::ResolveFolder("dir\\both.dat\\"), Abs("Dir/Both.dat"));

    // Added from outside: seen through the folder's time.
    MakeFile("Dir/missing.dat", "outside");
    MakeFile("Dir/ITEM.dat", "ITEM.dat");
    EXPECT_EQ(opens("Dir\\MISSING.DAT"), "outside");
    EXPECT_EQ(opens("Dir\\item.dat"), "ITEM.dat") << "a new earlier variant wins";
    settle();
    EXPECT_EQ(opens("Dir\\MISSING.DAT"), "outside");

    // A trusted listing still opens the old answer after an earlier variant came from outside:
    // the folder's time tells, and the new variant wins.
    EXPECT_EQ(opens("Dir\\Missing.dat"), "outside");
    MakeFile("Dir/MISSING.DAT", "MISSING");
    EXPECT_EQ(opens("Dir\\Missing.dat"), "MISSING");
    settle();

    // Renamed from outside after the listing was read and trusted: found by its new name in any
    // letter case, gone by its old one.
    EXPECT_EQ(opens("Dir\\b.dat"), "b");
    std::filesystem::rename(Abs("Dir/b.dat"), Abs("Dir/Renamed.dat"));
    EXPECT_EQ(opens("Dir\\RENAMED.DAT"), "b");
    EXPECT_EQ(opens("Dir\\b.dat"), "-");
    EXPECT_EQ(opens("dir\\B.DAT"), "-");
    settle();
    std::filesystem::rename(Abs("Dir/Renamed.dat"), Abs("Dir/B.DAT"));
    EXPECT_EQ(opens("Dir\\b.dat"), "b") << "back under another letter case";
    EXPECT_EQ(opens("Dir\\renamed.dat"), "-");

    // This layer's own creates, deletes, folders and replaces are seen at once, whatever the
    // folder's time says.
    create("Dir\\New.dat", "new");
    settle();
    EXPECT_EQ(opens("Dir\\NEW.DAT"), "new");
    EXPECT_TRUE(plat::DeleteFile("Dir\\NEW.DAT"));
    settle();
    EXPECT_EQ(opens("Dir\\new.dat"), "-");
    create("Dir\\new.dat", "again");
    EXPECT_EQ(opens("Dir\\NEW.dat"), "again");
    EXPECT_TRUE(plat::CreateFolder("Dir\\Sub"));
    settle();
    EXPECT_EQ(plat::ResolveFolder("Dir\\SUB\\"), Abs("Dir/Sub"));
    plat::PendingReplace pending;
    const int fd = plat::BeginReplace("Dir\\Replaced.dat", GENERIC_WRITE, pending);
    ASSERT_GE(fd, 0);
    plat::WriteFile(fd, "replaced", 8);
    ASSERT_TRUE(plat::CommitReplace(fd, pending, true));
    settle();
    EXPECT_EQ(opens("Dir\\REPLACED.DAT"), "replaced");

    // A folder that goes away fails the open cleanly, and one made again is read afresh.
    std::filesystem::remove_all(Abs("Dir"));
    EXPECT_EQ(opens("Dir\\b.dat"), "-");
    EXPECT_EQ(opens("dir\\B.DAT"), "-");
    MakeDir("Dir");
    MakeFile("Dir/B.dat", "B");
    settle();
    EXPECT_EQ(opens("dir\\b.dat"), "B");
}

// A pipe put in the place of a file the layer listed is never opened, even with the folder's
// modification time set back to what the listing saw: the open neither waits for a writer nor
// hands the pipe out, and a search passes over it to the next folder that holds the file.
TEST_F(PathsTest, APipeInAListedFilesPlaceIsNeverOpened) {
    MakeDir("Pipes");
    MakeDir("Later");
    MakeFile("Pipes/data.dat", "Pipes/data.dat");
    MakeFile("Later/data.dat", "Later/data.dat");
    SetTimeBack(Abs("Pipes"));
    WaitTillFoldersSettle();
    const std::vector<std::string> folders = {Abs("Pipes"), Abs("Later")};
    const auto search = [&] { return plat::OpenFileInFolders("DATA.DAT", GENERIC_READ, folders); };
    for (int warm = 0; warm < 2; ++warm) {
        EXPECT_EQ(Opened(plat::OpenFile((root_ + "/Pipes/data.dat").c_str(), GENERIC_READ)),
                  "Pipes/data.dat");
        EXPECT_EQ(Opened(plat::OpenFile((root_ + "/pipes/DATA.DAT").c_str(), GENERIC_READ)),
                  "Pipes/data.dat");
        EXPECT_EQ(Opened(search()), "Pipes/data.dat");
    }

    const std::string pipe = Abs("Pipes/data.dat");
    ASSERT_EQ(unlink(pipe.c_str()), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    SetTimeBack(Abs("Pipes"));
    // Opened on another thread (to tell a wait), so by absolute names.
    for (const std::string& name : {root_ + "\\Pipes\\data.dat", root_ + "\\pipes\\DATA.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenWithoutWaiting([&name] { return plat::OpenFile(name.c_str(), GENERIC_READ); }, pipe),
                  -1);
    }
    const int searched = OpenWithoutWaiting(search, pipe);
    ASSERT_NE(searched, -2) << "the search waited on the pipe";
    EXPECT_EQ(Opened(searched), "Later/data.dat");
}

// A search through folders answers as an open in each folder in turn would, from held listings or
// not, with watches on the folders or without, and follows changes made from outside.
TEST_F(PathsTest, SearchFoldersAnswerAsEachFolderInTurn) {
    for (const char* folder : {"Data/A", "Data/B/Sub", "Data/C/Sub"})
        MakeDir(folder);
    for (const char* file : {"Data/A/Two.dat", "Data/B/one.dat", "Data/B/Sub/x.dat", "Data/C/two.dat",
                             "Data/C/only.dat", "Data/C/Sub/X.DAT"})
        MakeFile(file, file);
    ASSERT_EQ(symlink("../B/one.dat", Abs("Data/A/Link.dat").c_str()), 0);
    const std::vector<std::string> folders = {Abs("Data/A"), "", Abs("Data/B"), Abs("Data/C")};
    const auto search = [&](const char* name) {
        return Opened(plat::OpenFileInFolders(name, GENERIC_READ, folders));
    };
    const struct {
        const char* name;
        const char* opens; // "-": no folder holds it
    } cases[] = {
        {"one.dat", "Data/B/one.dat"},
        {"ONE.DAT", "Data/B/one.dat"},
        {"two.dat", "Data/A/Two.dat"},
        {"only.dat", "Data/C/only.dat"},
        {"sub\\X.dat", "Data/B/Sub/x.dat"},
        {"Sub/x.dat", "Data/B/Sub/x.dat"},
        {"link.dat", "Data/B/one.dat"},
        {"missing.dat", "-"},
        {"Sub\\..\\only.dat", "Data/C/only.dat"},
        {"\\only.dat", "Data/C/only.dat"},
        {"C:\\only.dat", "-"},
        {"only.dat\\", "-"},
    };
    const ListedBackOn listedBackOn;
    for (const bool watched : {true, false}) {
        plat::detail::UseListedFileSystems(watched);
        SCOPED_TRACE(watched ? "watched" : "not watched");
        for (const char* pass : {"cold", "held listings"}) {
            if (pass != std::string("cold")) WaitTillFoldersSettle();
            for (const auto& c : cases)
                EXPECT_EQ(search(c.name), c.opens) << c.name << " (" << pass << ")";
        }
        EXPECT_EQ(plat::OpenFileInFolders(nullptr, GENERIC_READ, folders), -1);
        EXPECT_EQ(plat::OpenFileInFolders("one.dat", GENERIC_READ, {}), -1);

        // An earlier folder gains the file, then loses it again.
        MakeFile("Data/A/ONE.dat", "Data/A/ONE.dat");
        EXPECT_EQ(search("one.dat"), "Data/A/ONE.dat");
        ASSERT_EQ(unlink(Abs("Data/A/ONE.dat").c_str()), 0);
        EXPECT_EQ(search("one.dat"), "Data/B/one.dat");
        // A name no folder held appears in the last one.
        MakeFile("Data/C/Missing.dat", "Data/C/Missing.dat");
        EXPECT_EQ(search("missing.dat"), "Data/C/Missing.dat");
        ASSERT_EQ(unlink(Abs("Data/C/Missing.dat").c_str()), 0);
        EXPECT_EQ(search("missing.dat"), "-");
        // A pipe of that name in an earlier folder is passed over.
        ASSERT_EQ(mkfifo(Abs("Data/B/only.dat").c_str(), 0600), 0);
        EXPECT_EQ(search("only.dat"), "Data/C/only.dat");
        ASSERT_EQ(unlink(Abs("Data/B/only.dat").c_str()), 0);
        // The folder that held the file is replaced by another of the same name.
        WaitTillFoldersSettle();
        EXPECT_EQ(search("one.dat"), "Data/B/one.dat");
        std::filesystem::rename(Abs("Data/B"), Abs("Data/B.old"));
        MakeDir("Data/B");
        MakeFile("Data/B/One.dat", "Data/B/One.dat");
        EXPECT_EQ(search("one.dat"), "Data/B/One.dat");
        std::filesystem::remove_all(Abs("Data/B"));
        std::filesystem::rename(Abs("Data/B.old"), Abs("Data/B"));
    }
}

// A warm open hands its descriptor out without switching it back to blocking where that changes
// nothing (a regular file on a file system the layer lists), and switched back elsewhere (the
// stand-in for a network or user-space file system: every file system taken for one not listed).
TEST_F(PathsTest, DescriptorsAreSwitchedBackToBlockingOnlyWhereItMatters) {
    MakeFile("Kinds/First/empty.txt", "");
    MakeFile("Kinds/Second/item.dat", "Kinds/Second/item.dat");
    const std::vector<std::string> folders = {Abs("Kinds/First"), Abs("Kinds/Second")};
    const struct {
        bool listed;
        bool blocking;
    } kinds[] = {{true, false}, {false, true}};
    const ListedBackOn listedBackOn;
    for (const auto& kind : kinds) {
        plat::detail::UseListedFileSystems(kind.listed);
        SCOPED_TRACE(kind.listed ? "a listed local file system" : "a file system not listed");
        WaitTillFoldersSettle();
        const auto open = [&](bool search) {
            return search ? plat::OpenFileInFolders("ITEM.DAT", GENERIC_READ, folders)
                          : plat::OpenFile("Kinds\\Second\\Item.DAT", GENERIC_READ);
        };
        for (const bool search : {false, true}) {
            SCOPED_TRACE(search ? "search" : "direct");
            Opened(open(search)); // the listings are read
            const int fd = open(search);
            ASSERT_GE(fd, 0);
            const int flags = fcntl(fd, F_GETFL);
            EXPECT_EQ((flags & O_NONBLOCK) == 0, kind.blocking) << std::hex << flags;
            EXPECT_EQ(ReadAndClose(fd), "Kinds/Second/item.dat");
        }
    }
}

// Each held listing keeps a descriptor of its folder: opens in many folders keep a bounded number
// of them (128, and never more than an eighth of the descriptor limit), and a folder whose listing
// made room for others is read again when next asked.
TEST_F(PathsTest, HeldFolderDescriptorsAreBounded) {
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto before = openDescriptors();
    const auto openAll = [] {
        for (int i = 0; i < 300; ++i) {
            const std::string file = "Many/F" + std::to_string(i) + "/Item.dat";
            if (Opened(plat::OpenFile(("many\\f" + std::to_string(i) + "\\ITEM.DAT").c_str(),
                                      GENERIC_READ)) != file)
                return false;
        }
        return true;
    };
    for (int i = 0; i < 300; ++i) {
        const std::string file = "Many/F" + std::to_string(i) + "/Item.dat";
        MakeFile(file, file);
    }
    ASSERT_TRUE(openAll());
    EXPECT_LE(openDescriptors() - before, 129) << "at most 128 folders held, and the watches' descriptor";
    EXPECT_EQ(Opened(plat::OpenFile("Many\\F0\\item.dat", GENERIC_READ)), "Many/F0/Item.dat");

    // Under lower limits, in a child process: the folder descriptors held at the end.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const auto folderDescriptors = [] {
        int folders = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::is_directory(entry.path(), error)) ++folders;
        }
        return folders;
    };
    const struct {
        rlim_t limit;
        int held;
    } rows[] = {{64, 8}, {256, 32}, {20000, 128}};
    for (const auto& row : rows) {
        const rlim_t soft = std::min(row.limit, limit.rlim_max);
        SCOPED_TRACE("a limit of " + std::to_string(soft));
        const auto child = [&] {
            const rlimit lowered{soft, limit.rlim_max};
            plat::detail::UseListedFileSystems(true); // held listings let go
            const int before = folderDescriptors();
            const bool opened = setrlimit(RLIMIT_NOFILE, &lowered) == 0 && openAll();
            std::fprintf(stderr, "%s %d held\n", opened ? "opened" : "failed", folderDescriptors() - before);
            std::fflush(stderr);
            _exit(0);
        };
        const std::string expected =
            "opened " + std::to_string(std::min<rlim_t>(row.held, soft / 8)) + " held";
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), expected);
    }
}

// A file system that stamps whole seconds shows no change made within the second of the last one;
// a listing read then is not trusted, so a file added from outside in that second is still seen.
TEST_F(PathsTest, WholeSecondFolderTimesDoNotHideAFileAddedFromOutside) {
    MakeDir("Coarse");
    MakeFile("Coarse/a.dat", "a");
    timespec now{};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    const timespec stamp[2] = {{now.tv_sec, 0}, {now.tv_sec, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Abs("Coarse").c_str(), stamp, 0), 0);
    EXPECT_EQ(plat::ResolveFileForOpen("COARSE\\A.DAT"), Abs("Coarse/a.dat"));
    EXPECT_EQ(plat::ResolveFileForOpen("coarse\\B.DAT"), "");
    MakeFile("Coarse/b.dat", "b");
    ASSERT_EQ(utimensat(AT_FDCWD, Abs("Coarse").c_str(), stamp, 0), 0);
    EXPECT_EQ(plat::ResolveFileForOpen("coarse\\B.DAT"), Abs("Coarse/b.dat"));
}

} // namespace
} // namespace plat_test
