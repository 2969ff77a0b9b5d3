// The sample program folder that zarvo_mkdata writes: the same bytes on every run, exactly the
// listed files, and each file read back by the engine's own readers (tables, language list, font,
// pictures and the second level, whose rectangle completes it when clicked).
#include "engine/core/cg_string.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/lang_list.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/level_object.h"
#include "engine/objects/ps_level_object.h"
#include "engine/render/img32.h"
#include "engine/render/img_font.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/scene_clients.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/d3dx9.h"
#include "platform/win/cursor_file.h"
#include "tests/fixtures/scene/user_handler_stub.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tools/sampledata/dot_font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace DI20;

// Reads the whole file as raw bytes. A missing or unreadable file gives an empty vector rather
// than an error, so callers that need content check for emptiness or compare the bytes.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of the tree, '/' separated, with its bytes.
std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& root) {
    // Directories are skipped, so an empty folder does not appear. Keys are paths relative to
    // root, which lets two trees under different roots be compared entry by entry.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).generic_string()] = ReadFile(entry.path());
    }
    return files;
}

// The output path goes through the shell in single quotes, so spaces in it survive. The function
// returns true only when the tool exits with status 0.
bool RunTool(const std::string& out) {
    const std::string command = std::string(ZARVO_MKDATA_PATH) + " --out '" + out + "'";
    return std::system(command.c_str()) == 0;
}

// The tool is run once for the whole suite, and every test reads that tree. Each test also gets
// its own temporary folder, with the engine log opened inside it.
class SampleData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder is made on the heap so it outlives every test of the suite; TearDownTestSuite
        // deletes it. The tree goes into its subfolder A, and the repeat-run test writes into B,
        // so the two trees differ only in their root.
        s_temp = new testsupport::CTempFolder();
        s_root = s_temp->Make("sample") + "/A";
        // The result is stored rather than asserted here, so a failed run is reported by each
        // test's SetUp together with the command that failed.
        s_ok = RunTool(s_root);
    }
    static void TearDownTestSuite() {
        delete s_temp;
        s_temp = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_ok) << "zarvo_mkdata --out " << s_root;
        m_log = m_temp.Make("sample_log");
        // The log folder must be set before OpenLogFile. TearDown's ShutdownLog closes the log, so
        // the next test can open its own log in its own folder.
        SetLogFolder(Utf8ToUtf16(m_log).c_str());
        ASSERT_TRUE(OpenLogFile(u"sample.log", true));
    }
    void TearDown() override { ShutdownLog(); }

    // The engine's readers take UTF-16 paths, so the path under the suite's tree is converted
    // here.
    static std::u16string Path(const char* relative) { return Utf8ToUtf16(s_root + "/" + relative); }

    static testsupport::CTempFolder* s_temp;
    static std::string s_root;
    static bool s_ok;
    testsupport::CTempFolder m_temp;
    std::string m_log;
};

testsupport::CTempFolder* SampleData::s_temp = nullptr;
std::string SampleData::s_root;
bool SampleData::s_ok = false;

TEST_F(SampleData, TwoRunsWriteTheSameBytesAndExactlyTheListedTree) {
    const std::string second = m_temp.Make("sample_again") + "/B";
    ASSERT_TRUE(RunTool(second));
    const auto a = ReadTree(s_root);
    const auto b = ReadTree(second);
    // Equal sizes, together with every path of a being found in b, mean both trees hold exactly
    // the same set of paths with the same bytes.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, bytes] : a) {
        auto it = b.find(path);
        ASSERT_NE(it, b.end()) << path;
        EXPECT_EQ(bytes, it->second) << path;
    }
    // The files with fixed names are listed here. Pictures, windows and effects are appended by
    // the loops below because their names follow a pattern.
    std::vector<std::string> expected = {"languages.xml",
                                         "English/fonts.loc",
                                         "English/strings.loc",
                                         "logo_1.png",
                                         "logo_2.png",
                                         "Common/data/fonts/sample.tf3",
                                         "Common/data/MCT.loc",
                                         "Common/data/Zarvo_cursor_main.ani",
                                         "Common/data/Zarvo_cursor_main.ani.sat",
                                         "Common/data/cursor_game.png",
                                         "Common/data/script.map",
                                         "Common/data/Achievements.loc",
                                         "Common/data/Level_Main.dat",
                                         "Common/data/Level_Two.dat",
                                         "Common/data/story.vs",
                                         "Common/data/wnd_movie.wnd",
                                         "Common/data/wnd_survey_screen.wnd",
                                         "Common/audio/audio.loc",
                                         "Common/audio/Music/music_block_menu.xml",
                                         "Common/audio/music.ogg",
                                         "Common/audio/click.ogg",
                                         "Common/audio/done.ogg"};
    for (const char* picture :
         {"attic", "lamp", "cup", "book", "star", "bell", "key", "chest", "chest_open", "board", "tile",
          "tile_over", "skip_puzzle", "way_out", "movie_1", "movie_2", "spark", "hint_mark"})
        expected.push_back(std::string("Common/data/") + picture + ".png");
    for (const char* window :
         {"mainmenu", "players", "entername", "mode", "msgbox", "loading", "border", "pause", "options"})
        expected.push_back(std::string("Common/data/wnd_") + window + ".wnd");
    for (const char* picture : {"gui_white", "gui_skip", "gui_hint"})
        expected.push_back(std::string("Common/data/") + picture + ".png");
    for (const char* effect : {"text_render", "one_tex_common", "one_tex_adv", "one_tex_adv_waves",
                               "two_tex_mask_blend", "noise_lighting", "spot_light"}) {
        // Each effect is expected twice: once in Common/csh and once in Common/csh/full_hd.
        expected.push_back(std::string("Common/csh/") + effect + ".fxo");
        expected.push_back(std::string("Common/csh/full_hd/") + effect + ".fxo");
    }
    std::vector<std::string> written;
    // A std::map iterates in key order, so written is already sorted. It equals the sorted
    // expected list only when no listed file is missing and no unlisted file exists.
    for (const auto& [path, bytes] : a)
        written.push_back(path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    for (const auto& [path, bytes] : a) {
        // rfind starting at position 0 acts as a prefix test for the effect folders.
        if (path.rfind("Common/csh/", 0) == 0) {
            EXPECT_FALSE(bytes.empty()) << path; // the engine's reader refuses an empty file
        }
    }
    // A bad command line writes nothing and fails.
    EXPECT_NE(std::system((std::string(ZARVO_MKDATA_PATH) + " --out 2>/dev/null").c_str()), 0);
}

TEST_F(SampleData, AFilledFolderIsReplacedOnlyWithForceAndAFailedWriteChangesNothing) {
    m_temp.MakeDir("filled");
    const std::string folder = m_temp.Abs("filled");
    testsupport::WriteFileBytes(folder + "/mine.txt", "kept");
    const std::string command = std::string(ZARVO_MKDATA_PATH) + " --out '" + folder + "'";
    // Without --force, a folder that already holds a file is refused and still holds only mine.txt
    // afterwards.
    EXPECT_NE(std::system((command + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadTree(folder).size(), 1u);
    ASSERT_EQ(std::system((command + " --force").c_str()), 0);
    const auto replaced = ReadTree(folder);
    EXPECT_EQ(replaced.count("mine.txt"), 0u);
    // With --force, the result equals the suite's tree exactly, so the old file is removed rather
    // than kept beside the new ones.
    EXPECT_EQ(replaced, ReadTree(s_root));
    // An empty folder takes the tree without --force; nothing is left beside it.
    m_temp.MakeDir("empty_parent/empty");
    const std::string empty = m_temp.Abs("empty_parent/empty");
    ASSERT_TRUE(RunTool(empty));
    EXPECT_EQ(ReadTree(empty), ReadTree(s_root));
    size_t siblings = 0;
    // Counting the parent's entries shows that the tool left nothing next to the folder it filled.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_temp.Abs("empty_parent")))
        ++siblings;
    EXPECT_EQ(siblings, 1u);
    // Whoever plays reads the folders: they have the mode of any new folder, not a private one.
    struct stat fresh {};
    // empty_parent serves as the reference mode for a newly made folder. Masking with 07777 keeps
    // the permission and special bits and drops the file-type bits.
    ASSERT_EQ(stat(m_temp.Abs("empty_parent").c_str(), &fresh), 0);
    for (const std::string& written : {folder, empty}) {
        struct stat made {};
        ASSERT_EQ(stat(written.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, fresh.st_mode & 07777) << written;
    }
    // A folder that cannot be made (its parent is a file) fails the tool.
    testsupport::WriteFileBytes(m_temp.Abs("plain_file"), "x");
    // plain_file is a regular file, so a folder under it cannot be created and the tool must exit
    // non-zero.
    EXPECT_NE(std::system((std::string(ZARVO_MKDATA_PATH) + " --out '" + m_temp.Abs("plain_file") +
                           "/sub' 2>/dev/null")
                              .c_str()),
              0);
}

TEST_F(SampleData, SettingsAreWrittenScrambledOnlyWhenTheFileIsMissing) {
    const std::string file = m_temp.Abs("user") + "/Lotho/settings.cfg";
    // The trailing space lets the key=value pairs be appended straight onto the command.
    const std::string command = std::string(ZARVO_MKDATA_PATH) + " --settings '" + file + "' ";
    ASSERT_EQ(std::system((command + "WindowedScreenMode=1 LocalFolder=English").c_str()), 0);
    const std::vector<uint8_t> first = ReadFile(file);
    ASSERT_FALSE(first.empty());
    // Not plain text: the key does not appear in UTF-16.
    const std::vector<uint8_t> plain = {'W', 0, 'i', 0, 'n', 0, 'd', 0};
    EXPECT_EQ(std::search(first.begin(), first.end(), plain.begin(), plain.end()), first.end());
    // CStrLocTable can read the scrambled file only after the tag, key and signature are set up;
    // the scramble buffers are freed once the table has loaded.
    InitScrambleTag();
    ASSERT_TRUE(InitScrambleKey());
    ASSERT_TRUE(InitScrambleSignature());
    TRefPtr<CStrLocTable> table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
    ASSERT_TRUE(table->LoadFile(Utf8ToUtf16(file).c_str(), false));
    FreeScrambleBuffers();
    // Two pairs were given on the command line, so the table has exactly two entries.
    EXPECT_EQ(table->GetCount(), 2u);
    EXPECT_EQ(table->GetInt(u"WindowedScreenMode", 0), 1);
    // An existing file is left as it is; a pair without a key is refused.
    EXPECT_EQ(std::system((command + "WindowedScreenMode=0 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadFile(file), first);
    // In "=1" the key is empty, so the tool must fail, and the next line checks that it wrote no
    // file.
    EXPECT_NE(std::system((std::string(ZARVO_MKDATA_PATH) + " --settings '" + m_temp.Abs("other.cfg") +
                           "' =1 2>/dev/null")
                              .c_str()),
              0);
    EXPECT_FALSE(std::filesystem::exists(m_temp.Abs("other.cfg")));
}

TEST_F(SampleData, EveryTableLoadsWithItsKeys) {
    struct Case {
        const char* file;
        uint32_t count;
        const char16_t* key;
        const char16_t* value;
    };
    // Each case gives a table's number of entries and one key with its expected value.
    const Case cases[] = {
        {"English/fonts.loc", 5, u"Font_Candara_19i", u"fonts\\sample.tf3"},
        {"English/strings.loc", 68, u"AppWndTitle", u"Zarvo: Morrowgate of Aldmere (sample data)"},
        {"Common/data/MCT.loc", 1, u"default", u"Zarvo_cursor_main.ani"},
        {"Common/data/script.map", 8, u"0_step_data", u"Level_Main.dat"},
        {"Common/data/Achievements.loc", 1, u"root\\scene1\\", u"1"},
        {"Common/audio/audio.loc", 2, u"button_click", u"click.ogg"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the file name to any failure inside this iteration.
        SCOPED_TRACE(c.file);
        TRefPtr<CStrLocTable> table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
        ASSERT_TRUE(table->LoadFile(Path(c.file).c_str(), false));
        EXPECT_EQ(table->GetCount(), c.count);
        // GetString gives null for a missing key, so this is checked before a u16string is built
        // from the result.
        ASSERT_NE(table->GetString(c.key), nullptr);
        EXPECT_EQ(std::u16string(table->GetString(c.key)), c.value);
    }
    // The texts the game host shows and the fonts its pause veil draws with.
    TRefPtr<CStrLocTable> strings = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
    ASSERT_TRUE(strings->LoadFile(Path("English/strings.loc").c_str(), false));
    // Only the presence of each key is checked, not its text.
    for (const char16_t* key : {u"paused_caption",
                                u"paused_text",
                                u"MsgBoxCap_warning",
                                u"CorruptUserFile",
                                u"Fatal error! Level not found!",
                                u"Fatal error! Can't start Level!",
                                u"WELCOME_GUEST",
                                u"MsgBoxCap_Exit",
                                u"MsgBoxCap_Play",
                                u"MsgBoxCap_delete",
                                u"MsgBoxCap_Hint",
                                u"msgExitQuestion",
                                u"msgReplayQuestion",
                                u"msgQuitLevel",
                                u"msgQuitLevelUnsaved",
                                u"msgLevelNotSaved",
                                u"msgLowResError",
                                u"msgNoHint",
                                u"UserMustExist",
                                u"UserNotCreated",
                                u"TooManyUsers",
                                u"DelUserConfirmation",
                                u"CantDelUser",
                                u"guiplayers_msg_DuplicatedName",
                                u"guiname_msg_EmptyName",
                                u"guiname_msg_NonAlphanumChars",
                                u"guimsg_NoSoundCard"})
        EXPECT_NE(strings->GetString(key), nullptr) << Utf16ToUtf8(key);
    TRefPtr<CStrLocTable> script = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
    ASSERT_TRUE(script->LoadFile(Path("Common/data/script.map").c_str(), false));
    // GetInt falls back to 0 when the key is absent. The script has four steps, numbered from 0:
    // step 0 is Level_Main.dat, step 1 is story.vs, step 2 is Level_Two.dat and step 3 is a
    // command.
    EXPECT_EQ(script->GetInt(u"yq_num_steps", 0), 4);
    EXPECT_EQ(std::u16string(script->GetString(u"1_step_data")), u"story.vs");
    EXPECT_EQ(std::u16string(script->GetString(u"2_step_data")), u"Level_Two.dat");
    EXPECT_EQ(std::u16string(script->GetString(u"3_step_cmd")), u"survey_complete");

    TRefPtr<CLangXmlParser> languages = TRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser());
    // The language list is parsed from an open CGDiskFile rather than from a path.
    CGDiskFile file(0);
    ASSERT_TRUE(file.Open(Path("languages.xml").c_str(), GENERIC_READ, false));
    ASSERT_TRUE(languages->Parse(file));
    ASSERT_EQ(languages->GetLanguageCount(), 1u);
    TRefPtr<CLang> english = TRefPtr<CLang>::Adopt(languages->GetDefaultLanguage());
    ASSERT_TRUE(english);
    EXPECT_EQ(english->m_strFolder.Compare(u"English"), 0);
    EXPECT_EQ(english->m_strTitle.Compare(u"English"), 0);
}

TEST_F(SampleData, TheFontHasAsciiAndEAcute) {
    TRefPtr<CGImgFont> font = TRefPtr<CGImgFont>::Adopt(new CGImgFont());
    ASSERT_TRUE(LoadImgFont(Path("Common/data/fonts/sample.tf3").c_str(), font.Get()));
    EXPECT_EQ(font->m_Metrics.nLineHeight, 20);
    ASSERT_NE(font->m_pMarkup, nullptr);
    ASSERT_NE(font->m_pImage, nullptr);
    const CGImg32& image = *font->m_pImage;
    std::vector<uint32_t> codes;
    // The glyphs checked are printable ASCII, 0x20 to 0x7E, plus 0xE9 (é).
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        codes.push_back(c);
    codes.push_back(0xE9);
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        const SGFontGlyph* glyph = font->m_pMarkup->FindGlyph(code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->nWidth, 10);
        EXPECT_EQ(glyph->nHeight, 14);
        // Every glyph but the blank has dots inside its own rectangle, and none outside it.
        int dots = 0;
        // The scan also covers a one-pixel border around the glyph's rectangle, so a dot that
        // spills over is caught as being outside it.
        for (int y = glyph->y - 1; y < glyph->y + glyph->nHeight + 1; ++y) {
            for (int x = glyph->x - 1; x < glyph->x + glyph->nWidth + 1; ++x) {
                const bool inside = x >= glyph->x && y >= glyph->y && x < glyph->x + glyph->nWidth &&
                                    y < glyph->y + glyph->nHeight;
                // A pixel counts as a dot when its top byte is non-zero.
                const bool dot = (image.GetPixels()[y * image.GetWidth() + x] >> 24) != 0;
                if (dot) {
                    EXPECT_TRUE(inside) << x << "," << y;
                }
                dots += dot ? 1 : 0;
            }
        }
        // Only the blank, 0x20, may have no dots at all.
        EXPECT_EQ(dots > 0, code != 0x20);
        EXPECT_EQ(dots % 4, 0); // dots are doubled
    }
    // These codes sit just outside the covered ranges: 0x1F and 0x7F on either side of printable
    // ASCII, and 0xE8 and 0xEA on either side of é.
    for (uint32_t missing : {0x1Fu, 0x7Fu, 0xE8u, 0xEAu})
        EXPECT_EQ(font->m_pMarkup->FindGlyph(missing), nullptr) << missing;
}

TEST_F(SampleData, PicturesHaveTheirSizes) {
    struct Case {
        const char* file;
        UINT width;
        UINT height;
    };
    for (const Case& c :
         {Case{"logo_1.png", 1366, 768}, Case{"logo_2.png", 1366, 768},
          Case{"Common/data/attic.png", 1366, 768}, Case{"Common/data/way_out.png", 1366, 768},
          Case{"Common/data/lamp.png", 80, 80}, Case{"Common/data/chest.png", 160, 110},
          Case{"Common/data/skip_puzzle.png", 128, 128}, Case{"Common/data/cursor_game.png", 32, 32},
          Case{"Common/data/hint_mark.png", 112, 112}, Case{"Common/data/gui_white.png", 4, 4},
          Case{"Common/data/gui_skip.png", 256, 64}, Case{"Common/data/gui_hint.png", 256, 64}}) {
        const std::vector<uint8_t> bytes = ReadFile(s_root + "/" + c.file);
        D3DXIMAGE_INFO info = {};
        // Only the image header is read from memory, which gives the dimensions without decoding
        // the pixels.
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info),
                  S_OK)
            << c.file;
        EXPECT_EQ(info.Width, c.width) << c.file;
        EXPECT_EQ(info.Height, c.height) << c.file;
    }
}

// The window's cursor reads as a Windows cursor of one 32 x 32 frame pointing from its top left
// corner (black tip, white inside); the game's own reads as the sprite animation the renderer draws
// over its picture: two frames of one arrow.
TEST_F(SampleData, TheCursorsRead) {
    const std::vector<uint8_t> bytes = ReadFile(s_root + "/Common/data/Zarvo_cursor_main.ani");
    plat::CursorFileData cursor;
    std::string why;
    ASSERT_TRUE(plat::ReadCursorFile(bytes.data(), bytes.size(), &cursor, &why)) << why;
    // The file counts as animated even though it holds a single frame.
    EXPECT_TRUE(cursor.animated);
    ASSERT_EQ(cursor.frames.size(), 1u);
    const plat::CursorFrame& arrow = cursor.frames[0];
    EXPECT_EQ(arrow.width, 32);
    EXPECT_EQ(arrow.height, 32);
    EXPECT_EQ(arrow.hotX, 0);
    EXPECT_EQ(arrow.hotY, 0);
    // Pixel 0, the top-left corner at the hot spot, is the opaque black tip. Row 8, column 3 is
    // inside the arrow and opaque white. The last pixel of row 0 is fully transparent.
    EXPECT_EQ(arrow.argb[0], 0xFF000000u);
    EXPECT_EQ(arrow.argb[8 * 32 + 3], 0xFFFFFFFFu);
    EXPECT_EQ(arrow.argb[31], 0u);

    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    CGDiskFile file(0);
    ASSERT_TRUE(file.Open(Path("Common/data/Zarvo_cursor_main.ani.sat").c_str(), GENERIC_READ, false));
    auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    ASSERT_TRUE(LoadSpriteAnimation(animation.Get(), file, renderer.Get(), nullptr, false));
    // Both frames use one geometry, the cursor_game.png picture.
    EXPECT_EQ(animation->GetFrameCount(), 2);
    ASSERT_EQ(animation->m_arrGeometry.GetCount(), 1u);
    EXPECT_EQ(std::u16string(animation->m_arrGeometry.GetAt(0)->GetName()), u"cursor_game.png");
    // This releases what the load attached to the animation before the animation and the renderer
    // are released.
    ClearSpriteAnimation(animation.Get());
}

// The game's side of the level: the events no one in the level took.
class CClient : public scenefix::CUserHandlerStub {
public:
    bool HandleUserEvent(CGEvent* event) override {
        // As the game host does: a command event is taken.
        if (event->GetEventID() == EGLEID_CmdEvent) {
            // The command id is recorded, and the event is marked processed as the game host would
            // mark it.
            commands.push_back(static_cast<CGCmdEvent*>(event)->m_nCmdID);
            event->SetProcessed(true);
        }
        // true is returned for every event; only command events are recorded.
        return true;
    }
    std::vector<int32_t> commands;
};

TEST_F(SampleData, TheSecondLevelLoadsOnSceneOneAndItsRectangleCompletesIt) {
    // The object classes must be registered before CreateFromFile can build the level's objects.
    RegisterBaseObjectClasses();
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(
        CGLevel::CreateFromFile(Path("Common/data/Level_Two.dat").c_str(), nullptr, renderer.Get(), nullptr));
    ASSERT_TRUE(level);
    ASSERT_NE(level->PeekActiveFrame(), nullptr);
    CGString path;
    level->PeekActiveFrame()->GetFullPath(path, u'\\');
    EXPECT_EQ(path.Compare(u"root\\scene1\\"), 0);
    // Only the low byte of the frame's flags is compared.
    EXPECT_EQ(level->PeekActiveFrame()->m_nFlags & 0xFFu, 0x18u);
    // The picture, the sparks and the rectangle.
    EXPECT_EQ(level->PeekActiveFrame()->PeekObjects().GetCount(), 3u);
    auto sparks = TRefPtr<CGLevelObject>::Adopt(level->PeekActiveFrame()->FindChild(u"ps_sparks"));
    auto* system = dynamic_cast<CGPSLevelObject*>(sparks.Get());
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->PeekSystem(), nullptr);

    // The sparks are updated with the level: in two seconds some have been born and live.
    auto* general = dynamic_cast<CGeneralParticleSystem*>(system->PeekSystem());
    ASSERT_NE(general, nullptr);
    // Twenty updates of 0.1 seconds give the two seconds the comment above describes.
    for (int i = 0; i < 20; ++i)
        level->OnTimeUpdate(0.1f);
    int alive = 0;
    for (int32_t i = 0; i < general->GetParticleCount(); ++i)
        alive += general->GetParticle(i)->nState == EPS_ALIVE ? 1 : 0;
    EXPECT_GT(alive, 0);

    CClient client;
    // The client is attached only after the warm-up, so it sees only the events from the clicks
    // below.
    level->SetClientHandler(&client);
    level->OnTimeUpdate(0.1f);
    // A click beside the rectangle does nothing; one inside it sends LevelComplete.
    level->OnMouseLBtnDown(CGVec2(200.0f, 700.0f), 0);
    EXPECT_TRUE(client.commands.empty());
    level->OnMouseLBtnDown(CGVec2(683.0f, 384.0f), 0);
    EXPECT_EQ(client.commands, std::vector<int32_t>{EGCEC_LevelComplete});
    // CleanUp runs before the level's and the renderer's references are released.
    level->CleanUp();
}

} // namespace
