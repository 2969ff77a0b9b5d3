// Path watches: an open by path answers the folder that stands at the path now, vouched for by the
// watches on the folders the path goes through or, where they cannot vouch, by the folder's status.
#include "platform/files/files.h"
#include "platform/files/path_resolve.h"
#include "platform/files/win_constants.h"

#include "tests/platform/files/paths_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plat_test {
namespace {

// An open by path answers the folder that stands at the path now: a folder renamed away, or left
// behind by a link pointed elsewhere, is never answered from, though the layer holds its listing
// and its descriptor. Each change is made from outside after the listings were read and trusted;
// the first open after it finds the new folder's files, directly and through search folders, with
// the watches and by the folders' status alone. Where the watches cannot vouch for the path (their
// notices were lost, or no folder on the path could be watched), the folder's status answers.
TEST_F(PathsTest, AnOpenAnswersTheFolderAtItsPathNow) {
    // Each case lays out <case>/parent/data (by folders or links) with file.txt and without
    // late.txt, and <case>/other with both; its change puts another data folder, holding both
    // files, at the same path.
    const auto makeData = [this](const std::string& folder, const std::string& content) {
        MakeFile(folder + "/file.txt", content);
        if (content == "new") MakeFile(folder + "/late.txt", "new late");
    };
    const auto link = [this](const std::string& target, const std::string& at) {
        ASSERT_EQ(symlink(target.c_str(), Abs(at).c_str()), 0) << at;
    };
    // Puts a link in place of another at once, as an update's installer does.
    const auto retarget = [&](const std::string& target, const std::string& at) {
        link(target, at + ".new");
        std::filesystem::rename(Abs(at + ".new"), Abs(at));
    };
    const auto layOutParent = [&](const std::string& c) { makeData(c + "/parent/data", "old"); };
    const auto replaceParent = [&](const std::string& c) {
        std::filesystem::rename(Abs(c + "/parent"), Abs(c + "/parent.old"));
        makeData(c + "/parent/data", "new");
    };
    // Overflows the watches' queue with more changes in folder than the kernel queues (folder is
    // watched for the path's walk, which goes through another entry of it): the notices that come
    // after it are lost. Each rename queues two notices.
    const auto overflowQueue = [this](const std::string& folder) {
        long queued = 0;
        std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
        ASSERT_GT(queued, 0) << "the kernel's queue length";
        const std::string names[2] = {Abs(folder + "/flood.a"), Abs(folder + "/flood.b")};
        MakeFile(folder + "/flood.a", "");
        for (long renamed = 0; renamed < queued / 2 + 32; ++renamed)
            ASSERT_EQ(rename(names[renamed % 2].c_str(), names[1 - renamed % 2].c_str()), 0);
    };
    const struct {
        const char* change;
        std::function<void(const std::string&)> layOut;
        std::function<void(const std::string&)> replace;
        bool pathWatched = true; // else no folder on the path can be watched
    } cases[] = {
        {"parent renamed and made again", layOutParent, replaceParent},
        {"the queue overflowed before the change", layOutParent,
         [&](const std::string& c) {
             overflowQueue(c);
             replaceParent(c);
         }},
        {"the path could not be watched", layOutParent, replaceParent, false},
        {"folder replaced", layOutParent,
         [&](const std::string& c) {
             makeData(c + "/parent/data.new", "new");
             std::filesystem::rename(Abs(c + "/parent/data"), Abs(c + "/parent/data.old"));
             std::filesystem::rename(Abs(c + "/parent/data.new"), Abs(c + "/parent/data"));
         }},
        {"folder link retargeted",
         [&](const std::string& c) {
             makeData(c + "/parent/v1", "old");
             link("v1", c + "/parent/data");
         },
         [&](const std::string& c) {
             makeData(c + "/parent/v2", "new");
             retarget("v2", c + "/parent/data");
         }},
        {"parent link retargeted",
         [&](const std::string& c) {
             makeData(c + "/p1/data", "old");
             link(Abs(c + "/p1"), c + "/parent");
         },
         [&](const std::string& c) {
             makeData(c + "/p2/data", "new");
             retarget(Abs(c + "/p2"), c + "/parent");
         }},
    };
    const ListedBackOn listedBackOn;
    int laidOut = 0;
    for (const bool listed : {true, false}) {
        plat::detail::UseListedFileSystems(listed);
        for (const auto& c : cases) {
            const std::string folder = "Case" + std::to_string(laidOut++);
            SCOPED_TRACE(std::string(c.change) + (listed ? ", watched" : ", by status"));
            plat::detail::UsePathWatches(c.pathWatched);
            c.layOut(folder);
            MakeFile(folder + "/other/file.txt", "other");
            MakeFile(folder + "/other/late.txt", "other late");
            const std::string data = folder + "\\parent\\data\\";
            const std::vector<std::string> folders = {Abs(folder + "/parent/data"), Abs(folder + "/other")};
            const auto opens = [&](const char* name) {
                return std::make_pair(Opened(plat::OpenFile((data + name).c_str(), GENERIC_READ)),
                                      Opened(plat::OpenFileInFolders(name, GENERIC_READ, folders)));
            };
            using Answers = std::pair<std::string, std::string>; // direct, search
            const auto openOld = [&](const char* round) {
                EXPECT_EQ(opens("file.txt"), Answers("old", "old")) << round;
                EXPECT_EQ(opens("LATE.TXT"), Answers("-", "other late")) << round;
            };
            WaitTillFoldersSettle();
            openOld("listings read");
            // The layer's own write drops the folder's listing; the next open reads it again.
            const int made = plat::CreateFile((data + "made.txt").c_str(), GENERIC_WRITE);
            ASSERT_GE(made, 0);
            plat::CloseFile(made);
            WaitTillFoldersSettle();
            openOld("listing read again");
            openOld("listings held");
            c.replace(folder);
            EXPECT_EQ(opens("file.txt"), Answers("new", "new"));
            EXPECT_EQ(opens("LATE.TXT"), Answers("new late", "new late"));
            WaitTillFoldersSettle();
            EXPECT_EQ(opens("file.txt"), Answers("new", "new"));
            EXPECT_EQ(opens("LATE.TXT"), Answers("new late", "new late"));
        }
    }
}

} // namespace
} // namespace plat_test
