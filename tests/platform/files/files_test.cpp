#include "platform/files/files.h"
#include "platform/files/win_constants.h"

#include "tests/fixtures/files/temp_tree.h"
#include "tests/fixtures/support/file_size_limit.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat_test {
namespace {

bool IsCloseOnExec(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

using FilesTest = TempTree;

TEST_F(FilesTest, DescriptorsReadWriteSeekAndTruncate) {
    const int fd = plat::CreateFile("data.bin", GENERIC_READ | GENERIC_WRITE);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(IsCloseOnExec(fd));
    EXPECT_EQ(plat::WriteFile(fd, "0123456789", 10), 10u);
    EXPECT_EQ(plat::TellFile(fd), 10);
    EXPECT_EQ(plat::GetFileSize(fd), 10);

    char buffer[16] = {};
    EXPECT_EQ(plat::SeekFile(fd, 2, FILE_BEGIN), 2);
    EXPECT_EQ(plat::ReadFile(fd, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(plat::SeekFile(fd, -1, FILE_CURRENT), 4);
    EXPECT_EQ(plat::SeekFile(fd, -3, FILE_END), 7);
    EXPECT_EQ(plat::ReadFile(fd, buffer, sizeof(buffer)), 3u) << "a read stops at the end";
    EXPECT_EQ(plat::ReadFile(fd, buffer, sizeof(buffer)), 0u);

    // A seek before the start or with an unknown origin fails and keeps the position.
    EXPECT_EQ(plat::SeekFile(fd, -11, FILE_END), -1);
    EXPECT_EQ(plat::SeekFile(fd, 0, 3), -1);
    EXPECT_EQ(plat::TellFile(fd), 10);

    // Past the end: a write fills the gap with zeros.
    EXPECT_EQ(plat::SeekFile(fd, 5, FILE_END), 15);
    EXPECT_EQ(plat::WriteFile(fd, "x", 1), 1u);
    EXPECT_EQ(plat::GetFileSize(fd), 16);
    EXPECT_EQ(ReadText(Abs("data.bin")), std::string("0123456789\0\0\0\0\0x", 16));

    EXPECT_EQ(plat::SeekFile(fd, 4, FILE_BEGIN), 4);
    EXPECT_TRUE(plat::TruncateFile(fd));
    EXPECT_EQ(plat::GetFileSize(fd), 4);
    EXPECT_TRUE(plat::FlushFile(fd));

    // A duplicate shares the position, is close-on-exec and reads on after the original closed.
    EXPECT_EQ(plat::SeekFile(fd, 1, FILE_BEGIN), 1);
    const int dup = plat::DupFile(fd);
    ASSERT_GE(dup, 0);
    EXPECT_TRUE(IsCloseOnExec(dup));
    EXPECT_TRUE(plat::CloseFile(fd));
    EXPECT_EQ(plat::ReadFile(dup, buffer, sizeof(buffer)), 3u);
    EXPECT_EQ(std::string(buffer, 3), "123");
    EXPECT_TRUE(plat::CloseFile(dup));
}

TEST_F(FilesTest, AccessAndClosedHandlesAreRespected) {
    MakeFile("text.txt", "abc");
    const int reader = plat::OpenFile("TEXT.TXT", GENERIC_READ);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(IsCloseOnExec(reader));
    EXPECT_EQ(plat::WriteFile(reader, "z", 1), 0u) << "a read-only descriptor does not write";
    plat::CloseFile(reader);

    const int writer = plat::OpenFile("text.txt", GENERIC_WRITE);
    ASSERT_GE(writer, 0);
    char c;
    EXPECT_EQ(plat::ReadFile(writer, &c, 1), 0u) << "a write-only descriptor does not read";
    EXPECT_EQ(plat::WriteFile(writer, "X", 1), 1u);
    plat::CloseFile(writer);
    EXPECT_EQ(ReadText(Abs("text.txt")), "Xbc") << "opening for writing keeps the content";

    const int none = INVALID_HANDLE_VALUE;
    EXPECT_EQ(plat::ReadFile(none, &c, 1), 0u);
    EXPECT_EQ(plat::WriteFile(none, &c, 1), 0u);
    EXPECT_EQ(plat::SeekFile(none, 0, FILE_BEGIN), -1);
    EXPECT_EQ(plat::TellFile(none), -1);
    EXPECT_EQ(plat::GetFileSize(none), -1);
    EXPECT_FALSE(plat::TruncateFile(none));
    EXPECT_FALSE(plat::FlushFile(none));
    EXPECT_EQ(plat::DupFile(none), -1);
    EXPECT_FALSE(plat::CloseFile(none));
}

TEST_F(FilesTest, DeleteAndCreateFolderOneLevel) {
    MakeDir("Saves");
    MakeFile("Saves/Slot.gid", "1");

    EXPECT_FALSE(plat::DeleteFile("saves")) << "a folder is not a file";
    EXPECT_TRUE(plat::DeleteFile("SAVES\\slot.GID"));
    EXPECT_FALSE(plat::DeleteFile("Saves\\Slot.gid"));
    EXPECT_TRUE(Entries("Saves").empty());

    EXPECT_TRUE(plat::CreateFolder("Company"));
    EXPECT_TRUE(plat::CreateFolder("Company")) << "an existing folder counts as success";
    EXPECT_TRUE(plat::CreateFolder("COMPANY\\Game\\")) << "one level inside a matched folder";
    EXPECT_TRUE(plat::CreateFolder("company\\GAME")) << "a case variant counts as existing";
    EXPECT_TRUE(std::filesystem::is_directory(Abs("Company/Game")));
    EXPECT_EQ(Entries("Company"), std::vector<std::string>{"Game"});

    MakeFile("Company/file", "");
    EXPECT_FALSE(plat::CreateFolder("Company\\file")) << "a file of that name is in the way";
    EXPECT_FALSE(plat::CreateFolder("missing\\deeper")) << "only one level is made";
    EXPECT_FALSE(plat::CreateFolder("C:\\Company"));
}

// An entry that no file call can use (a folder, a pipe, a link to a device) stands where a user
// file belongs: it is told from a file, a link to a file and nothing, and put aside as it stands,
// without opening a pipe, following a link or emptying a folder.
TEST_F(FilesTest, EntriesThatAreNoFilesArePutAsideAsTheyStand) {
    namespace fs = std::filesystem;
    MakeDir("User");
    MakeFile("User/file", "x");
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        bool noFile;
        fs::file_type aside;
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, true,
         fs::file_type::directory},
        {"a pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, true, fs::file_type::fifo},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, true,
         fs::file_type::symlink},
        {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, false,
         fs::file_type::regular},
        {"a link to a file", [](const std::string& path) { fs::create_symlink("file", path); }, false,
         fs::file_type::symlink},
        {"a dangling link", [](const std::string& path) { fs::create_symlink("missing", path); }, false,
         fs::file_type::symlink},
        {"nothing", [](const std::string&) {}, false, fs::file_type::not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Abs("User/settings.cfg"));
        fs::remove_all(Abs("User/settings.cfg.bad"));
        c.make(Abs("User/settings.cfg"));
        EXPECT_EQ(plat::IsNonFileEntry("user\\settings.cfg"), c.noFile);
        EXPECT_EQ(plat::PutEntryAside("user\\settings.cfg", ".bad"),
                  c.aside != fs::file_type::not_found ? "settings.cfg.bad" : "");
        EXPECT_EQ(fs::symlink_status(Abs("User/settings.cfg.bad")).type(), c.aside);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Abs("User/settings.cfg"))));
    }
    EXPECT_EQ(ReadText(Abs("User/file")), "x");
    // A folder aside keeps what it held.
    MakeDir("User/settings.cfg");
    MakeFile("User/settings.cfg/kept", "kept");
    EXPECT_EQ(plat::PutEntryAside("User\\settings.cfg", ".bad"), "settings.cfg.bad");
    EXPECT_EQ(ReadText(Abs("User/settings.cfg.bad/kept")), "kept");
}

// An entry put aside again and again takes the first free name after "<name>.bad" (".1.bad",
// ".2.bad", ...), whatever stands at the names before it: what was put aside earlier is never
// replaced, a folder aside not even when empty. A file goes aside by the name it resolves to.
TEST_F(FilesTest, AnEntryPutAsideTakesTheFirstFreeNameBesideEarlierOnes) {
    namespace fs = std::filesystem;
    MakeDir("User");
    using Make = void (*)(const std::string&);
    const Make folder = [](const std::string& path) { fs::create_directory(path); };
    const Make file = [](const std::string& path) { std::ofstream(path) << "earlier"; };
    const Make fifo = [](const std::string& path) { mkfifo(path.c_str(), 0600); };
    const struct {
        const char* name;
        Make entry;                // at "settings.cfg"
        std::vector<Make> earlier; // at ".bad", ".1.bad", ...
        const char* aside;
        fs::file_type kind;
    } cases[] = {
        {"a file, nothing earlier", file, {}, "settings.cfg.bad", fs::file_type::regular},
        {"a file beside an earlier file", file, {file}, "settings.cfg.1.bad", fs::file_type::regular},
        {"a file beside an earlier folder", file, {folder}, "settings.cfg.1.bad", fs::file_type::regular},
        {"a folder beside an earlier empty folder",
         folder,
         {folder},
         "settings.cfg.1.bad",
         fs::file_type::directory},
        {"a folder beside an earlier file", folder, {file}, "settings.cfg.1.bad", fs::file_type::directory},
        {"a pipe beside three earlier entries",
         fifo,
         {file, folder, fifo},
         "settings.cfg.3.bad",
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Abs("User"));
        MakeDir("User");
        c.entry(Abs("User/settings.cfg"));
        std::vector<std::string> earlier;
        for (size_t i = 0; i < c.earlier.size(); ++i) {
            earlier.push_back(i == 0 ? "settings.cfg.bad" : "settings.cfg." + std::to_string(i) + ".bad");
            c.earlier[i](Abs("User/" + earlier.back()));
        }
        const bool regular = c.kind == fs::file_type::regular;
        EXPECT_EQ(regular ? plat::PutFileAside("USER\\Settings.CFG", ".bad")
                          : plat::PutEntryAside("User\\settings.cfg", ".bad"),
                  c.aside);
        EXPECT_EQ(fs::symlink_status(Abs("User/") + c.aside).type(), c.kind);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Abs("User/settings.cfg"))));
        for (size_t i = 0; i < earlier.size(); ++i) {
            const fs::path at = Abs("User/" + earlier[i]);
            if (c.earlier[i] == file) {
                EXPECT_EQ(ReadText(at), "earlier") << earlier[i];
            } else if (c.earlier[i] == folder) {
                EXPECT_TRUE(fs::is_directory(at) && fs::is_empty(at)) << earlier[i];
            } else {
                EXPECT_EQ(fs::symlink_status(at).type(), fs::file_type::fifo) << earlier[i];
            }
        }
        EXPECT_EQ(Entries("User").size(), earlier.size() + 1);
    }
    // Nothing to put aside, or no name aside to take.
    EXPECT_EQ(plat::PutFileAside("User\\missing", ".bad"), "");
    EXPECT_EQ(plat::PutEntryAside("User\\missing", ".bad"), "");
    MakeFile("User/x", "x");
    EXPECT_EQ(plat::PutFileAside("User\\x", ""), "");
    EXPECT_EQ(plat::PutFileAside("User\\x", "/bad"), "");
    EXPECT_EQ(ReadText(Abs("User/x")), "x");
}

TEST_F(FilesTest, ListFindsFilesByFoldedPattern) {
    MakeDir("User/Sub.udt");
    for (const char* file : {"User/p1.udt", "User/P2.UDT", "User/p3.Udt", "User/x.udtx", "User/note.txt",
                             "User/udt", "User/Sub.udt/inner.udt"}) {
        MakeFile(file, "");
    }
    const std::vector<std::string> profiles{"P2.UDT", "p1.udt", "p3.Udt"};
    EXPECT_EQ(plat::ListFiles("user\\*.udt"), profiles) << "folders are never listed";
    ASSERT_TRUE(plat::SetCurrentFolder("User"));
    EXPECT_EQ(plat::ListFiles(".\\*.UDT"), profiles);
    EXPECT_EQ(plat::ListFiles("*.udt", root_.c_str()), std::vector<std::string>{});
    EXPECT_EQ(plat::ListFiles("p?.*"), profiles);
    EXPECT_EQ(plat::ListFiles("missing\\*.udt"), std::vector<std::string>{});
    EXPECT_EQ(plat::ListFiles(nullptr), std::vector<std::string>{});
    // "." and ".." name folders, never a pattern (a file "USER" beside the folder "User" shows it).
    MakeFile("USER", "");
    for (const char* folderName : {".", "..", "Sub.udt\\..", ".\\"}) {
        EXPECT_EQ(plat::ListFiles(folderName), std::vector<std::string>{}) << folderName;
    }
}

TEST(FilesPattern, WildcardsFoldAsciiOnly) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Profile_1.udt", "*.udt", true},
        {"PROFILE.UDT", "*.udt", true},
        {"a.udtx", "*.udt", false},
        {"udt", "*.udt", false},
        {".udt", "*.udt", true},
        {"a.b.udt", "*.udt", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a\xc3\xa9"
         "c",
         "a?c", true},
        {"\xc3\x89.udt", "\xc3\xa9.udt", false},
        {"x", "*", true},
        {"", "*", true},
        {"abcabd", "*ab?", true},
        {"aXbXc", "a*b*c", true},
        {"abc", "abc*d", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

class ReplaceTest : public TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        old_.assign(64, '\0');
        for (size_t i = 0; i < old_.size(); ++i)
            old_[i] = static_cast<char>(i * 7);
        MakeFile("settings.cfg", old_);
        chmod(Abs("settings.cfg").c_str(), 0640);
    }
    // Dates an entry years back, as a leftover of a crash before this start.
    void MakeOld(const std::string& relative) const {
        const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Abs(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
    }

    std::string old_;
};

TEST_F(ReplaceTest, CommitReplacesTheTargetAndKeepsItsName) {
    plat::PendingReplace pending;
    const int fd = plat::BeginReplace("SETTINGS.CFG", GENERIC_WRITE, pending);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(IsCloseOnExec(fd));
    EXPECT_EQ(pending.target, Abs("settings.cfg"));
    EXPECT_EQ(Entries("").size(), 2u) << "the temporary lies beside the target";
    EXPECT_EQ(plat::ListFiles("*.cfg"), std::vector<std::string>{"settings.cfg"});
    EXPECT_EQ(ReadText(Abs("settings.cfg")), old_) << "the target is untouched until the commit";

    EXPECT_EQ(plat::WriteFile(fd, "fresh", 5), 5u);
    EXPECT_TRUE(plat::CommitReplace(fd, pending, true));
    EXPECT_EQ(ReadText(Abs("settings.cfg")), "fresh");
    EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});
    struct stat st;
    ASSERT_EQ(stat(Abs("settings.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a rewritten file keeps its permissions";

    // A target that does not exist yet is created by the commit.
    const int second = plat::BeginReplace("Profile_1.udt", GENERIC_READ | GENERIC_WRITE, pending);
    ASSERT_GE(second, 0);
    EXPECT_EQ(plat::WriteFile(second, "p", 1), 1u);
    EXPECT_TRUE(plat::CommitReplace(second, pending, true));
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"Profile_1.udt", "settings.cfg"}));
}

TEST_F(ReplaceTest, AbandonAndRefusedStartsLeaveTheTarget) {
    plat::PendingReplace pending;
    int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat::WriteFile(fd, "half", 4), 4u);
    plat::AbandonReplace(fd, pending);
    EXPECT_EQ(ReadText(Abs("settings.cfg")), old_);
    EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});

    fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(plat::CommitReplace(fd, pending, false)) << "an incomplete write is never committed";
    EXPECT_EQ(ReadText(Abs("settings.cfg")), old_);
    EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});
    EXPECT_FALSE(plat::CommitReplace(-1, pending, true)) << "nothing pending";

    MakeDir("folder");
    for (const char* refused : {"folder", "missing\\settings.cfg", "C:\\settings.cfg"}) {
        EXPECT_EQ(plat::BeginReplace(refused, GENERIC_WRITE, pending), -1) << refused;
        EXPECT_EQ(pending.temp, "");
    }
}

// Something else took the temporary's name while its writer paused: another file made there
// after the temporary was removed, a link to another file, a pipe. The commit renames nothing and
// fails; the target keeps its bytes and its mode, and what stands at the temporary's name is left
// as it stands (the link not followed, the other file untouched).
TEST_F(ReplaceTest, ACommitRenamesOnlyTheFileItsWriterHolds) {
    namespace fs = std::filesystem;
    MakeFile("other", "other");
    using Replace = void (*)(const std::string& temp, const std::string& other);
    const struct {
        const char* name;
        Replace replace;
        fs::file_type left;
    } cases[] = {
        {"removed, and another file made at its name",
         [](const std::string& temp, const std::string&) { std::ofstream(temp) << "a stranger's"; },
         fs::file_type::regular},
        {"replaced by a link to another file",
         [](const std::string& temp, const std::string& other) { fs::create_symlink(other, temp); },
         fs::file_type::symlink},
        {"replaced by a pipe",
         [](const std::string& temp, const std::string&) { mkfifo(temp.c_str(), 0600); },
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::PendingReplace pending;
        const int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(plat::WriteFile(fd, "new", 3), 3u);
        const std::string temp = pending.temp;
        ASSERT_EQ(unlink(temp.c_str()), 0);
        c.replace(temp, Abs("other"));

        EXPECT_FALSE(plat::CommitReplace(fd, pending, true));
        ASSERT_EQ(fs::symlink_status(Abs("settings.cfg")).type(), fs::file_type::regular);
        EXPECT_EQ(ReadText(Abs("settings.cfg")), old_);
        struct stat st;
        ASSERT_EQ(stat(Abs("settings.cfg").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadText(Abs("other")), "other");
        EXPECT_EQ(fs::symlink_status(temp).type(), c.left) << "left as it stands";
        EXPECT_EQ(pending.temp, "");
        fs::remove(temp);
    }
}

TEST_F(ReplaceTest, DiskFullKeepsTheOldFile) {
    // A real short write: the file size limit stops the temporary at 4 KiB.
    plat::PendingReplace pending;
    int fd = -1;
    uint32_t written = 0;
    bool committed = false;
    {
        testsupport::CFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        fd = plat::BeginReplace("Settings.Cfg", GENERIC_WRITE, pending);
        const std::string content(8192, 'n');
        written = fd >= 0 ? plat::WriteFile(fd, content.data(), 8192) : 0;
        committed = fd >= 0 && plat::CommitReplace(fd, pending, written == content.size());
    }

    ASSERT_GE(fd, 0);
    EXPECT_EQ(written, 4096u);
    EXPECT_FALSE(committed);
    EXPECT_EQ(ReadText(Abs("settings.cfg")), old_) << "the old file is intact byte for byte";
    EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"}) << "no temporary remains";
}

TEST_F(ReplaceTest, TemporariesOfWritersKilledBeforeTheCommitAreRemovedLater) {
    // Writers killed between creating their temporary and renaming it, each in its own process.
    for (int signal : {0, SIGKILL}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            plat::PendingReplace pending;
            const int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
            if (fd >= 0) plat::WriteFile(fd, "half", 4);
            if (signal != 0) raise(signal);
            _exit(fd >= 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(signal != 0 ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> leftovers = Entries("");
    ASSERT_EQ(leftovers.size(), 3u) << "two leftovers beside the target";
    EXPECT_EQ(plat::RemoveLeftoverReplaceFiles(root_.c_str()), 0)
        << "written since this start: they may be another game's writes under way";
    for (const std::string& name : leftovers) {
        if (name != "settings.cfg") MakeOld(name);
    }
    // Files that only look alike, and a write of this process under way, stay.
    for (const char* kept : {".settings.cfg.tmp", ".settings.cfg.tmp12_", "settings.cfg.tmp12_3", ".tmp12_3",
                             ".settings.cfg.tmpx_3"}) {
        MakeFile(kept, "k");
        MakeOld(kept);
    }
    MakeDir(".folder.tmp12_3");
    MakeOld(".folder.tmp12_3");
    plat::PendingReplace own;
    const int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, own);
    ASSERT_GE(fd, 0);
    MakeOld(own.temp.substr(own.temp.rfind('/') + 1));

    EXPECT_EQ(plat::RemoveLeftoverReplaceFiles(root_.c_str()), 2);
    EXPECT_EQ(plat::RemoveLeftoverReplaceFiles(root_.c_str()), 0);
    EXPECT_EQ(ReadText(Abs("settings.cfg")), old_);
    EXPECT_EQ(plat::WriteFile(fd, "new", 3), 3u);
    EXPECT_TRUE(plat::CommitReplace(fd, own, true));
    EXPECT_EQ(ReadText(Abs("settings.cfg")), "new");
    EXPECT_EQ(Entries(""), (std::vector<std::string>{".folder.tmp12_3", ".settings.cfg.tmp",
                                                     ".settings.cfg.tmp12_", ".settings.cfg.tmpx_3",
                                                     ".tmp12_3", "settings.cfg", "settings.cfg.tmp12_3"}));
    EXPECT_EQ(plat::RemoveLeftoverReplaceFiles("relative"), 0);
}

// The user an ordinary-user case runs as when the suite runs as root.
constexpr uid_t kOrdinaryUser = 65534;

// Makes this process (a forked child) an ordinary user when it runs as root, so that file modes
// bind it; false when it cannot change user.
bool BecomeOrdinaryUser() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0 &&
           setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0;
}

// Runs work in a forked child that is an ordinary user: work's answer (0 to 125); 126 when the child
// could not change user; -1 when it ended otherwise.
int AsOrdinaryUser(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(BecomeOrdinaryUser() ? work() : 126);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A writer in another process: it begins a replacement of settings.cfg, writes content and waits,
// its temporary open, until told to commit; a writer never told (the pipe closed) abandons.
class CPausedWriter {
public:
    // With asOrdinaryUser the writer is an ordinary user (BecomeOrdinaryUser); one that cannot
    // change user does not begin.
    explicit CPausedWriter(const std::string& content, bool asOrdinaryUser = false) {
        int ready[2];
        int go[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        if (pipe2(go, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            if (asOrdinaryUser && !BecomeOrdinaryUser()) _exit(3);
            plat::PendingReplace pending;
            const int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, pending);
            const auto size = static_cast<uint32_t>(content.size());
            if (fd >= 0 && plat::WriteFile(fd, content.data(), size) == size) {
                const std::string name = pending.temp.substr(pending.temp.rfind('/') + 1);
                if (write(ready[1], name.data(), name.size()) < 0) _exit(2);
            }
            close(ready[1]);
            char order = 0;
            if (read(go[0], &order, 1) != 1) {
                plat::AbandonReplace(fd, pending);
                _exit(1);
            }
            _exit(plat::CommitReplace(fd, pending, true) ? 0 : 1);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        if (pid_ < 0) {
            close(ready[0]);
            return;
        }
        char text[256];
        ssize_t n = 0;
        while ((n = read(ready[0], text, sizeof(text))) > 0 || (n < 0 && errno == EINTR))
            temp_.append(text, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        close(ready[0]);
    }
    ~CPausedWriter() {
        if (go_ >= 0) close(go_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    CPausedWriter(const CPausedWriter&) = delete;
    CPausedWriter& operator=(const CPausedWriter&) = delete;

    // The temporary's name in the folder; "" when the writer could not begin.
    const std::string& Temp() const { return temp_; }
    pid_t Pid() const { return pid_; }

    // Stops the writer (true once it is stopped) or kills it (true once it is gone).
    bool Stop() {
        int status = 0;
        return kill(pid_, SIGSTOP) == 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    bool Kill() {
        int status = 0;
        reaped_ = kill(pid_, SIGKILL) == 0 && waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFSIGNALED(status);
    }
    // Lets a stopped writer go on and tells it to commit: true when its commit succeeded.
    bool Commit() {
        kill(pid_, SIGCONT);
        const bool told = write(go_, "c", 1) == 1;
        int status = 0;
        reaped_ = waitpid(pid_, &status, 0) == pid_;
        return told && reaped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool reaped_ = false;
    std::string temp_;
};

// A write under way is never swept, however long its writer pauses: a writer idle or stopped with
// its temporary last written long before the sweeping start keeps it and commits afterwards; a
// killed writer's temporary goes.
TEST_F(ReplaceTest, ASweepKeepsTheTemporariesOfLiveWritersHoweverOld) {
    enum class EWriter {
        Idle,
        Stopped,
        Killed
    };
    const struct {
        EWriter writer;
        const char* content;
    } cases[] = {
        {EWriter::Idle, "idle writer"},
        {EWriter::Stopped, "stopped writer"},
        {EWriter::Killed, "killed writer"},
    };
    std::string expected = old_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        CPausedWriter writer(c.content);
        ASSERT_GT(writer.Pid(), 0);
        ASSERT_FALSE(writer.Temp().empty()) << "the writer could not begin";
        MakeOld(writer.Temp());
        if (c.writer == EWriter::Stopped) {
            ASSERT_TRUE(writer.Stop());
        } else if (c.writer == EWriter::Killed) {
            ASSERT_TRUE(writer.Kill());
        }

        const bool live = c.writer != EWriter::Killed;
        EXPECT_EQ(plat::RemoveLeftoverReplaceFiles(root_.c_str()), live ? 0 : 1);
        if (live) {
            EXPECT_TRUE(writer.Commit()) << "the write under way was lost";
            expected = c.content;
        }
        EXPECT_EQ(ReadText(Abs("settings.cfg")), expected);
        EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});
    }
}

// An ordinary user's sweep, bound by file modes: a temporary is its owner's to read and write while
// it is written, whatever the target's mode (000 included), so the sweep tests its lock: a killed
// writer's goes, a stopped writer's stays and its commit gives the target's mode back. A leftover
// this user may not open at all goes by its age alone.
TEST_F(ReplaceTest, AnOrdinaryUsersSweepJudgesTemporariesWhateverTheTargetsMode) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(root_.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        ASSERT_EQ(chown(Abs("settings.cfg").c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    const int reach = AsOrdinaryUser([&] { return access(root_.c_str(), W_OK | X_OK) == 0 ? 0 : 1; });
    if (reach == 126) {
        GTEST_SKIP() << "the suite cannot change user (to " << kOrdinaryUser << ")";
    }
    if (reach != 0) {
        GTEST_SKIP() << "user " << kOrdinaryUser << " cannot write in " << root_;
    }
    const auto sweep = [&] {
        return AsOrdinaryUser([&] { return plat::RemoveLeftoverReplaceFiles(root_.c_str()); });
    };
    const struct {
        unsigned mode; // the target's
        bool killed;   // else stopped
        const char* content;
    } cases[] = {
        {0000, true, "killed, target 000"},
        {0000, false, "stopped, target 000"},
        {0600, true, "killed, target 600"},
        {0600, false, "stopped, target 600"},
    };
    std::string expected = old_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ASSERT_EQ(chmod(Abs("settings.cfg").c_str(), c.mode), 0);
        CPausedWriter writer(c.content, true);
        ASSERT_GT(writer.Pid(), 0);
        ASSERT_FALSE(writer.Temp().empty()) << "the writer could not begin";
        struct stat st;
        ASSERT_EQ(stat(Abs(writer.Temp()).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "the temporary is its owner's while it is written";
        MakeOld(writer.Temp());
        ASSERT_TRUE(c.killed ? writer.Kill() : writer.Stop());

        EXPECT_EQ(sweep(), c.killed ? 1 : 0);
        if (!c.killed) {
            EXPECT_TRUE(writer.Commit()) << "the write under way was lost";
            expected = c.content;
        }
        EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});
        ASSERT_EQ(stat(Abs("settings.cfg").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "the target's mode stays";
        chmod(Abs("settings.cfg").c_str(), 0600);
        EXPECT_EQ(ReadText(Abs("settings.cfg")), expected);
    }

    // A leftover that took a target's mode 000 (its writer died in its commit): no lock to test.
    const std::string leftover = ".settings.cfg.tmp12_34_0";
    MakeFile(leftover, "half");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Abs(leftover).c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    ASSERT_EQ(chmod(Abs(leftover).c_str(), 0), 0);
    EXPECT_EQ(sweep(), 0) << "written since this start";
    MakeOld(leftover);
    EXPECT_EQ(sweep(), 1);
    EXPECT_EQ(Entries(""), std::vector<std::string>{"settings.cfg"});
}

// A game that is the first process of its container has the same process id at every start, so
// the leftovers of a crash carry this start's id: they go all the same, and this start's own write
// stays. So does a temporary of another start written since this one began: a second game sharing
// the folder, process 1 of its own container, is writing it.
TEST_F(ReplaceTest, LeftoversOfAnEarlierStartWithThisProcessIdAreRemoved) {
    plat::PendingReplace own;
    const int fd = plat::BeginReplace("settings.cfg", GENERIC_WRITE, own);
    ASSERT_GE(fd, 0);
    // The own temporary's name: "." + target + ".tmp" + pid + "_" + start number + "_" + serial.
    const std::string ownName = own.temp.substr(own.temp.rfind('/') + 1);
    const std::string pid = std::to_string(getpid());
    const std::string prefix = ".settings.cfg.tmp" + pid + "_";
    ASSERT_EQ(ownName.rfind(prefix, 0), 0u) << ownName;
    const std::string start = ownName.substr(prefix.size(), ownName.rfind('_') - prefix.size());
    ASSERT_FALSE(start.empty()) << ownName;
    std::string otherStart = start;
    otherStart.back() = otherStart.back() == '1' ? '2' : '1';
    const std::vector<std::string> leftovers = {
        prefix + otherStart + "_0", // an earlier start's, same process id
        prefix + "0",               // one named before names carried the start's number
    };
    for (const std::string& name : leftovers) {
        MakeFile(name, "half");
        MakeOld(name);
    }
    const std::string otherGame = prefix + otherStart + "_1"; // written now by another game
    MakeFile(otherGame, "half");

    EXPECT_EQ(plat::RemoveLeftoverReplaceFiles(root_.c_str()), 2);
    std::vector<std::string> kept = {ownName, otherGame, "settings.cfg"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(""), kept);
    EXPECT_EQ(plat::WriteFile(fd, "new", 3), 3u);
    EXPECT_TRUE(plat::CommitReplace(fd, own, true));
    EXPECT_EQ(ReadText(Abs("settings.cfg")), "new");
}

} // namespace
} // namespace plat_test
