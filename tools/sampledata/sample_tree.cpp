/*
 * Builds the whole sample program tree in memory as path and byte pairs, then writes it to disk.
 * BuildSampleTree gathers the language list, string and cursor tables, logos, font, cursors, the
 * level script, the story, movie, sound and window files, and the effect placeholders. A part that
 * fails prints a line on stderr and makes the result false, but building goes on, so one run
 * reports every failing part. WriteSampleTree builds the list first, writes it into a fresh folder
 * beside the target and swaps that folder into place only when every write succeeded.
 */
#include "tools/sampledata/sample_tree.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/sprite_animation.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "platform/files/win_constants.h"
#include "platform/win/win_window.h"
#include "tools/sampledata/cursor_writer.h"
#include "tools/sampledata/dot_font.h"
#include "tools/sampledata/font_writer.h"
#include "tools/sampledata/level_builder.h"
#include "tools/sampledata/made_file.h"
#include "tools/sampledata/picture_paint.h"
#include "tools/sampledata/png_writer.h"
#include "tools/sampledata/sample_movie.h"
#include "tools/sampledata/sample_scene.h"
#include "tools/sampledata/sample_sounds.h"
#include "tools/sampledata/sample_windows.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace sampledata {
namespace {

using namespace DI20;

using Pairs = std::vector<std::pair<const char16_t*, std::u16string>>;

// The GUI's coordinate space; both logo pictures are drawn at exactly this size.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// The effect files the renderer asks for, each standing for one of the drawing layer's built-ins.
const char* const kEffectFiles[] = {"text_render.fxo",       "one_tex_common.fxo",     "one_tex_adv.fxo",
                                    "one_tex_adv_waves.fxo", "two_tex_mask_blend.fxo", "noise_lighting.fxo",
                                    "spot_light.fxo"};

// The cursors: the window's (a Windows cursor file, also the table's "default" while the "Game
// cursor" option is off) and, under the same name with ".sat", the game's own sprite animation; the
// arrow's pattern: '#' outline, '.' fill, ' ' clear.
constexpr const char16_t* kCursorFile = u"Zarvo_cursor_main.ani";
constexpr const char16_t* kGameCursorPicture = u"cursor_game.png";
constexpr int kCursorSide = 32;
// A 16 x 16 pattern that Arrow doubles: cursor pixel (x, y) reads kArrow[y / 2][x / 2], so pixel
// (3, 5) reads row 2, column 1, which is '.', the fill colour.
const char* const kArrow[16] = {
    "#               ", "##              ", "#.#             ", "#..#            ",
    "#...#           ", "#....#          ", "#.....#         ", "#......#        ",
    "#.......#       ", "#........#      ", "#.....#####     ", "#..#..#         ",
    "#.# #..#        ", "##  #..#        ", "#    #..#       ", "     ####       ",
};

// Little-endian UTF-16, low byte first, with no byte order mark and no terminator: u'A' (0x0041)
// becomes 0x41 0x00.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// The table's text form as the engine writes it.
bool TableBytes(const Pairs& pairs, std::vector<uint8_t>& out) {
    // Adopt takes over the reference of the new table; out is only filled once every SetString and
    // the text write have succeeded.
    TRefPtr<CStrLocTable> table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
    for (const auto& [key, value] : pairs) {
        if (!table->SetString(key, value.c_str())) return false;
    }
    CGByteBuffer buffer;
    if (!table->WriteText(buffer)) return false;
    out.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    return true;
}

// Each line of words centred across the screen's width with its top at y; false when one is wider.
bool Logo(uint32_t background, const char16_t* big, const char16_t* small, std::vector<uint8_t>& out) {
    gfxfix::Picture p = Fill(kScreenWidth, kScreenHeight, background);
    // The big line is drawn at scale 16 with its top at y 250 and the small one at scale 5 at y
    // 430; the second paint comes before "&& fits", so it always runs and a false from either line
    // survives.
    bool fits = PaintDotsCentred(p, 0, 250, kScreenWidth, 250 + DotsHeight(16), 16, 0xFFF2E6C8u, big);
    fits = PaintDotsCentred(p, 0, 430, kScreenWidth, 430 + DotsHeight(5), 5, 0xFFC8B890u, small) && fits;
    out = gfxfix::WritePng(p, gfxfix::PngKind::Rgb8);
    return fits;
}

// The arrow drawn twice its size in the outline and fill colours, clear elsewhere.
std::vector<uint32_t> Arrow(uint32_t outline, uint32_t fill) {
    // Zero is a fully clear pixel, so every ' ' cell of the pattern stays transparent.
    std::vector<uint32_t> argb(static_cast<size_t>(kCursorSide) * kCursorSide, 0);
    for (int y = 0; y < kCursorSide; ++y) {
        for (int x = 0; x < kCursorSide; ++x) {
            const char c = kArrow[y / 2][x / 2];
            if (c != ' ') argb[static_cast<size_t>(y) * kCursorSide + x] = c == '#' ? outline : fill;
        }
    }
    return argb;
}

// The window's cursor: the black and white arrow as a one-frame animated cursor file.
std::vector<uint8_t> SystemCursor() {
    renderfix::CurImage image;
    image.width = kCursorSide;
    image.height = kCursorSide;
    image.pixels = Arrow(0xFF000000u, 0xFFFFFFFFu);
    renderfix::AniSpec spec;
    // The single 32 x 32 image becomes a one-image cursor, which is the animated cursor file's
    // only frame.
    spec.frames.push_back(renderfix::WriteCur({image}));
    spec.extraChunk = false;
    return renderfix::WriteAni(spec);
}

// The game's own cursor, drawn by the renderer while the "Game cursor" option is on: a gold arrow
// that glints, as a sprite animation over its picture (hot spot at the top left).
bool GameCursorBytes(std::vector<uint8_t>& out) {
    // The renderer is created only so that PictureGeometry can build a 32 x 32 geometry showing
    // the cursor picture, anchored at 0, 0, which makes the top left the hot spot.
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    const float side = static_cast<float>(kCursorSide);
    TRefPtr<CGExpSimpleGeometryR> arrow = TRefPtr<CGExpSimpleGeometryR>::Adopt(PictureGeometry(
        renderer.Get(), kGameCursorPicture, kCursorSide, kCursorSide, 0.0f, 0.0f, side, side));
    auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    animation->m_arrGeometry.Insert(arrow.Get());
    // Two frames of 0.4 s each share the one arrow geometry and differ only in tint (plain white,
    // then a warm yellow), so the glint repeats every 0.8 s.
    for (const uint32_t tint : {0xFFFFFFFFu, 0xFFFFF0C0u}) {
        auto frame = TRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame());
        frame->m_fDelay = 0.4f;
        auto layer = TRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer());
        layer->m_pGeometry = arrow;
        layer->m_dwColor = tint;
        frame->m_arrLayers.AppendRef(layer.Get());
        animation->m_arrFrames.AppendRef(frame.Get());
    }
    // The memory file starts at 4096 bytes; its contents are copied out only when the save
    // succeeds.
    CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    const bool ok = SaveSpriteAnimation(file, animation.Get());
    if (ok) out.assign(file.GetData(), file.GetData() + file.GetSize(false));
    // Runs whether the save worked or not, so the animation's frames and geometry are cleared
    // before the references go.
    ClearSpriteAnimation(animation.Get());
    return ok;
}

std::vector<uint8_t> GameCursorPicture() {
    // Fill only sets the size; argb is replaced by the gold arrow. Rgba8 keeps the clear pixels
    // transparent, while the logos use Rgb8.
    gfxfix::Picture p = Fill(kCursorSide, kCursorSide, 0);
    p.argb = Arrow(0xFF3A2410u, 0xFFE8B848u);
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgba8);
}

std::u16string WindowTitle() {
    char16_t title[128] = {};
    // A null module means the running program's own resources; the zeroed buffer yields an empty
    // title if the string is missing, and longer titles are cut to fit the 128 units.
    LoadStringW(nullptr, IDS_APP_TITLE, title, 128);
    return title;
}

} // namespace

bool BuildSampleTree(std::vector<SampleFile>& files) {
    files.clear();
    bool ok = true;
    auto add = [&](const char* path, std::vector<uint8_t> bytes) {
        files.push_back(SampleFile{path, std::move(bytes)});
    };
    // On failure the entry is still added with whatever bytes TableBytes left, and only ok records
    // the error.
    auto addTable = [&](const char* path, const Pairs& pairs) {
        std::vector<uint8_t> bytes;
        if (!TableBytes(pairs, bytes)) {
            std::fprintf(stderr, "sampledata: the table %s could not be made\n", path);
            ok = false;
        }
        add(path, std::move(bytes));
    };

    // The language list is written as UTF-16 text, like the music block further down.
    add("languages.xml", Utf16Bytes(u"<LANGUAGES>\r\n"
                                    u"  <LANG title=\"English\" folder=\"English\" default=\"1\"/>\r\n"
                                    u"</LANGUAGES>\r\n"));
    const std::u16string font = u"fonts\\sample.tf3";
    // Every font name the game asks for points at the one dot font written to
    // Common/data/fonts/sample.tf3 below.
    addTable("English/fonts.loc", {{u"Font_system", font},
                                   {u"Font_big", font},
                                   {u"Font_small", font},
                                   {u"Font_gui_big", font},
                                   {u"Font_Candara_19i", font}});
    // The texts of a save that failed (the game has the same English words for a table without them).
    const std::u16string notSaved =
        u"The level could not be saved (the disk may be full). You are back in the "
        u"level; your saved games are as they were.";
    const std::u16string leaveUnsaved =
        u"The level could not be saved the last time. Leave it all the same? If "
        u"it still cannot be saved, it goes on from its last save.";
    // The window title is the program's resource title with " (sample data)" appended.
    Pairs strings = {{u"AppWndTitle", WindowTitle() + u" (sample data)"},
                     {u"paused_caption", u"Paused"},
                     {u"paused_text", u"Click to go on"},
                     {u"MsgBoxCap_warning", u"Warning"},
                     {u"Fatal error! Level not found!", u"Fatal error! Level not found!"},
                     {u"Fatal error! Can't start Level!", u"Fatal error! Can't start Level!"},
                     {u"CorruptUserFile", u"The player's file was damaged and has been put aside."},
                     {u"WELCOME_GUEST", u"Welcome, guest!"},
                     {u"MsgBoxCap_Exit", u"Exit"},
                     {u"MsgBoxCap_Play", u"Play"},
                     {u"MsgBoxCap_delete", u"Delete player"},
                     {u"MsgBoxCap_Hint", u"Hint"},
                     {u"msgExitQuestion", u"Do you really want to quit?"},
                     {u"msgReplayQuestion", u"You have finished the game. Play it again from the start?"},
                     {u"msgQuitLevel", u"Leave the level? It is saved and goes on where you left it."},
                     {u"msgQuitLevelUnsaved", leaveUnsaved},
                     {u"msgLevelNotSaved", notSaved},
                     {u"msgLowResError", u"The screen is too small for a window."},
                     {u"msgNoHint", u"There is nothing to hint at here."},
                     {u"UserMustExist", u"Please make a player first."},
                     {u"UserNotCreated", u"The player could not be made."},
                     {u"TooManyUsers", u"There is no room for another player."},
                     {u"DelUserConfirmation", u"Delete the player"},
                     {u"CantDelUser", u"The player could not be deleted."},
                     {u"guiplayers_msg_DuplicatedName", u"A player of that name exists already."},
                     {u"guiname_msg_EmptyName", u"Please type a name."},
                     {u"guiname_msg_NonAlphanumChars", u"Please use letters and digits only."},
                     {u"guimsg_NoSoundCard", u"No sound device was found: the game runs silent."},
                     {u"menu_title", u"Zarvo: Morrowgate of Aldmere"},
                     {u"caption_players", u"Players"},
                     {u"caption_entername", u"Your name"},
                     {u"caption_mode", u"Difficulty"},
                     {u"caption_loading", u"Loading"},
                     {u"label_play", u"Play"},
                     {u"label_player", u"Players"},
                     {u"label_options", u"Options"},
                     {u"label_exit", u"Exit"},
                     {u"label_ok", u"OK"},
                     {u"label_cancel", u"Cancel"},
                     {u"label_yes", u"Yes"},
                     {u"label_no", u"No"},
                     {u"label_new", u"New"},
                     {u"label_delete", u"Delete"},
                     {u"label_casual", u"Casual"},
                     {u"label_advanced", u"Advanced"},
                     {u"label_hard", u"Hard"},
                     {u"label_menu", u"Menu"},
                     {u"label_map", u"Map"},
                     {u"label_skip", u"Skip"},
                     {u"label_hint", u"Hint"},
                     {u"label_continue", u"Continue"},
                     {u"label_leave", u"Leave the level"},
                     {u"label_music", u"Music"},
                     {u"label_sound", u"Sounds"},
                     {u"label_voices", u"Voices"},
                     {u"label_fullscreen", u"Full screen"},
                     {u"label_widescreen", u"Wide screen"},
                     {u"label_cursor", u"Game cursor"}};
    // The story's and the movie's texts go into the same strings.loc after the GUI texts.
    for (auto& [key, text] : SampleStoryStrings())
        strings.emplace_back(key, std::move(text));
    for (auto& [key, text] : SampleMovieStrings())
        strings.emplace_back(key, std::move(text));
    addTable("English/strings.loc", strings);
    auto addMade = [&](const char* kind, const std::string& path, const FileMaker& make) {
        std::vector<uint8_t> bytes;
        // MakeFile runs before "&& ok", so every made file is attempted even after an earlier
        // failure.
        ok = MakeFile(kind, path, make, bytes) && ok;
        add(path.c_str(), std::move(bytes));
    };
    addMade("picture", "logo_1.png", [](std::vector<uint8_t>& out) {
        return Logo(0xFF1B2436u, u"Zarvo", u"Morrowgate of Aldmere", out);
    });
    addMade("picture", "logo_2.png", [](std::vector<uint8_t>& out) {
        return Logo(0xFF2E1B12u, u"sample data", u"made at build time, not the game's own", out);
    });
    add("Common/data/fonts/sample.tf3", renderfix::WriteFont(DotFontSpec()));
    const std::string cursor = "Common/data/" + Utf16ToUtf8(kCursorFile);
    // The cursor table's "default" names the .ani file relative to Common/data, where the line
    // below writes it.
    addTable("Common/data/MCT.loc", {{u"default", kCursorFile}});
    add(cursor.c_str(), SystemCursor());
    // The game cursor's name is the whole .ani name with ".sat" added:
    // "Zarvo_cursor_main.ani.sat".
    addMade("cursor", cursor + ".sat", GameCursorBytes);
    add(("Common/data/" + Utf16ToUtf8(kGameCursorPicture)).c_str(), GameCursorPicture());
    // The level script: yq_num_steps is 4, matching steps 0 to 3, which run the main level, the
    // movie, the second level and finally survey_complete.
    addTable("Common/data/script.map", {{u"yq_num_steps", u"4"},
                                        {u"0_step_cmd", u"level"},
                                        {u"0_step_data", u"Level_Main.dat"},
                                        {u"1_step_cmd", u"movie"},
                                        {u"1_step_data", kSampleMovieFile},
                                        {u"2_step_cmd", u"level"},
                                        {u"2_step_data", u"Level_Two.dat"},
                                        {u"3_step_cmd", u"survey_complete"}});
    addTable("Common/data/Achievements.loc", {{u"root\\scene1\\", u"1"}});
    // One list is reused for the story, movie and sound parts, and each part's names are put under
    // the folder that part belongs to.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> data;
    if (!BuildSampleStory(data)) ok = false;
    for (auto& [name, bytes] : data)
        add(("Common/data/" + name).c_str(), std::move(bytes));
    if (!BuildSampleMovie(data)) ok = false;
    for (auto& [name, bytes] : data)
        add(("Common/data/" + name).c_str(), std::move(bytes));
    addTable("Common/audio/audio.loc", SampleSoundAliases());
    add("Common/audio/Music/music_block_menu.xml", Utf16Bytes(SampleMusicBlock()));
    // BuildSampleSounds clears the list before filling it and reports no failure, so it leaves ok
    // as it is.
    BuildSampleSounds(data);
    for (auto& [name, bytes] : data)
        add(("Common/audio/" + name).c_str(), std::move(bytes));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> windows;
    if (!BuildSampleWindows(windows)) ok = false;
    for (auto& [name, bytes] : windows)
        add(("Common/data/" + name).c_str(), std::move(bytes));
    // Each effect name is written twice, under Common/csh and Common/csh/full_hd, with the same
    // short text.
    for (const char* effect : kEffectFiles) {
        // The drawing layer runs its own program for the name; the file only has to open and hold
        // something (the engine refuses an empty one).
        const std::string text = std::string("built-in effect ") + effect + "\n";
        const std::vector<uint8_t> marker(text.begin(), text.end());
        add((std::string("Common/csh/") + effect).c_str(), marker);
        add((std::string("Common/csh/full_hd/") + effect).c_str(), marker);
    }
    return ok;
}

bool WriteSampleTree(const std::string& folder, bool replace) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The folder is made absolute and normalised before checking; a root such as "/" has no file
    // name and is refused.
    const fs::path target = fs::absolute(fs::path(folder), error).lexically_normal();
    if (error || !target.has_filename()) {
        std::fprintf(stderr, "sampledata: %s is no folder name\n", folder.c_str());
        return false;
    }
    // symlink_status looks at a link itself, so a link, even one to a folder, counts as existing
    // and not a folder and is refused.
    const fs::file_status status = fs::symlink_status(target, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) {
        std::fprintf(stderr, "sampledata: %s exists and is no folder\n", target.c_str());
        return false;
    }
    // Only an existing folder that is not empty needs replace; a missing or empty target is
    // written without it.
    const bool filled = exists && !fs::is_empty(target, error);
    if (filled && !replace) {
        std::fprintf(stderr, "sampledata: %s is not empty (--force replaces it)\n", target.c_str());
        return false;
    }
    std::vector<SampleFile> files;
    // The whole tree is built in memory before the disk is touched, so a build failure leaves
    // nothing behind.
    if (!BuildSampleTree(files)) return false;

    // Everything goes into a new folder beside the target, which takes the target's place only
    // once every file is written: a failure leaves the target as it was.
    fs::create_directories(target.parent_path(), error);
    // The pattern is ".<name>.new-XXXXXX" in the target's parent; mkdtemp overwrites the Xs in
    // place, so pattern then holds the real folder's path.
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "sampledata: cannot make a folder beside %s\n", target.c_str());
        return false;
    }
    // mkdtemp makes it private (0700); the program folder is read by whoever plays, so it gets
    // the mode of any new folder: 0777 less the umask (read here, with no thread about).
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the old mask is put straight back.
    umask(mask);
    chmod(pattern.c_str(), 0777 & ~mask);
    const fs::path temporary = pattern;
    bool ok = true;
    for (const SampleFile& f : files) {
        const fs::path path = temporary / f.path;
        // Subfolders come from paths such as "English/strings.loc"; an error making them shows up
        // as the stream failing below.
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()),
                  static_cast<std::streamsize>(f.bytes.size()));
        out.close();
        // Checked after close, so a failed open, write or final flush all stop the loop.
        if (!out) {
            std::fprintf(stderr, "sampledata: cannot write %s\n", (target / f.path).c_str());
            ok = false;
            break;
        }
    }
    fs::path old;
    // The old contents are moved aside, to the temporary name plus ".old", only when the target
    // held files; they are deleted only after the new folder is in place.
    if (ok && filled) {
        old = pattern + ".old";
        fs::rename(target, old, error);
        if (error) {
            std::fprintf(stderr, "sampledata: cannot move the old %s aside\n", target.c_str());
            ok = false;
        }
    }
    if (ok) {
        fs::rename(temporary, target, error); // an empty target folder is replaced
        if (error) {
            std::fprintf(stderr, "sampledata: cannot put %s in place\n", target.c_str());
            // If the new folder cannot take the target's place, the old one is moved back.
            if (!old.empty()) fs::rename(old, target, error);
            ok = false;
        }
    }
    // After a failure the half-written folder goes; after success it has been renamed into the
    // target and this is skipped.
    if (!ok) fs::remove_all(temporary, error);
    // After a success this removes the old contents; after a failed swap old was moved back, so
    // nothing remains under that name.
    if (!old.empty()) fs::remove_all(old, error);
    return ok;
}

} // namespace sampledata
