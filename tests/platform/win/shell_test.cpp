/*
 * Drives the shell layer with its URL opener and program runner replaced by recorders that note
 * each call in two globals, so the tests see what would have been opened or run without starting
 * anything. The fixture clears both records, unsets the desktop and config variables after saving
 * them, and points HOME at a fresh folder in the tree. Teardown unhooks the recorders and puts the
 * desktop variable back before the tree is removed.
 */
#include "platform/win/shell.h"

#include "tests/fixtures/files/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled only by RecordUrl and RecordRun; SetUp and each URL case clear them, so sizes and
// contents reflect the calls of one step.
std::vector<std::string> g_opened;
std::vector<std::vector<std::string>> g_runs;

bool RecordUrl(const char* url, void*) {
    g_opened.emplace_back(url);
    return true;
}

int RecordRun(const std::vector<std::string>& argv, void*) {
    g_runs.push_back(argv);
    return 0;
}

class Shell : public plat_test::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        g_opened.clear();
        g_runs.clear();
        plat::SetUrlOpenerForTests(RecordUrl, nullptr);
        plat::SetProgramRunnerForTests(RecordRun, nullptr);
        // Saved before they are unset so teardown can put back what the run started with;
        // XDG_CONFIG_HOME is restored only when it had a value, because SetUp already leaves it
        // unset otherwise.
        const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        if (desktop) m_desktop = desktop;
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config) m_config = config;
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CURRENT_DESKTOP");
        // HOME points into the tree, so every wallpaper copy lands under the test folder.
        setenv("HOME", Abs("home").c_str(), 1);
        MakeDir("home");
    }
    void TearDown() override {
        plat::SetUrlOpenerForTests(nullptr, nullptr);
        plat::SetProgramRunnerForTests(nullptr, nullptr);
        if (m_desktop)
            setenv("XDG_CURRENT_DESKTOP", m_desktop->c_str(), 1);
        else
            unsetenv("XDG_CURRENT_DESKTOP");
        if (m_config) setenv("XDG_CONFIG_HOME", m_config->c_str(), 1);
        TempTree::TearDown();
    }
    std::optional<std::string> m_desktop;
    std::optional<std::string> m_config;
};

// Only http and https in any letter case are opened; other schemes, a space or tab inside, a
// leading space, a byte above ASCII, an empty string, a 3012-character link and null are all
// refused, and a refused link never reaches the opener.
TEST_F(Shell, OnlyPlainWebLinksAreOpened) {
    const std::string big = "https://a.b/" + std::string(3000, 'x');
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/a?b=1", true},
        {"HTTP://A.B", true},
        {"file:///etc/passwd", false},
        {"javascript:x", false},
        {"https://a b", false},
        {"https://a\tb", false},
        {"", false},
        {big.c_str(), false},
        {"https://\xC3\xA9.org", false},
        {" https://a.b", false},
        {"ftp://a.b", false},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        EXPECT_EQ(plat::OpenURL(c.url), c.opened) << c.url;
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    EXPECT_FALSE(plat::OpenURL(nullptr));
}

TEST_F(Shell, WallpaperIsCopiedAndAppliedOnlyOnGnome) {
    // A missing source fails before anything is created under home.
    EXPECT_EQ(plat::SetDesktopWallpaper(Abs("missing.jpg").c_str()), plat::WallpaperResult::Failed);
    EXPECT_EQ(Entries("home"), std::vector<std::string>{});

    MakeFile("my wall.jpg", "picture bytes");
    // With no desktop variable set, the copy is saved under home/Pictures, but no program is run.
    EXPECT_EQ(plat::SetDesktopWallpaper(Abs("my wall.jpg").c_str()), plat::WallpaperResult::Saved);
    EXPECT_EQ(ReadText(Abs("home/Pictures/Zarvo/my wall.jpg")), "picture bytes");
    EXPECT_TRUE(g_runs.empty());

    MakeDir("home/.config");
    // The user-dirs file moves the pictures folder: its comment line is skipped and $HOME is
    // expanded, so the copy goes to home/Bilder instead.
    MakeFile("home/.config/user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // A colon-separated desktop list that includes GNOME makes the call apply the copy as well as
    // save it.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    EXPECT_EQ(plat::SetDesktopWallpaper(Abs("my wall.jpg").c_str()), plat::WallpaperResult::Applied);
    const std::string copy = Abs("home/Bilder/Zarvo/my wall.jpg");
    EXPECT_EQ(ReadText(copy), "picture bytes");
    EXPECT_EQ(Entries("home/Bilder/Zarvo"), std::vector<std::string>{"my wall.jpg"}) << "no temporary left";
    // The URI is the copy's absolute path with the space percent-encoded, and the light key is set
    // before the dark key.
    const std::string uri = "file://" + Abs("home/Bilder/Zarvo/my%20wall.jpg");
    const std::vector<std::vector<std::string>> expected = {
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
    };
    EXPECT_EQ(g_runs, expected);

    g_runs.clear();
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    // Any other desktop only saves, and a directory given as the source fails.
    EXPECT_EQ(plat::SetDesktopWallpaper(Abs("my wall.jpg").c_str()), plat::WallpaperResult::Saved);
    EXPECT_TRUE(g_runs.empty());
    MakeDir("folder.jpg");
    EXPECT_EQ(plat::SetDesktopWallpaper(Abs("folder.jpg").c_str()), plat::WallpaperResult::Failed);
}

} // namespace
