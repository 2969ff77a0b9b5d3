#include "tools/sampledata/sample_scene.h"

#include "engine/effects/general_particle_system.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_transfer.h"
#include "engine/events/sys_command.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_cpi.h"
#include "engine/minigames/cell_matrix/xinvert_puzzle_level_object.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/ps_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/snd_level_object.h"
#include "engine/objects/static_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "tools/sampledata/dot_font.h"
#include "tools/sampledata/level_builder.h"
#include "tools/sampledata/made_file.h"
#include "tools/sampledata/picture_paint.h"
#include "tools/sampledata/png_writer.h"
#include "tools/sampledata/sample_sounds.h"
#include "tools/sampledata/sample_tree.h"

#include <string>

namespace sampledata {
namespace {

using namespace DI20;

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kObjectSide = static_cast<int>(kSampleObjectSize);
constexpr int kChestWidth = 160;
constexpr int kChestHeight = 110;
constexpr int kPuzzleSide = 300;
constexpr int kTileSide = 96;
constexpr int kSkipSide = 64;
constexpr int kHintMarkSide = 112;
constexpr int kHintMarkBand = 6;
constexpr int kDoneFrame = 4;

constexpr uint32_t kShown = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
constexpr uint32_t kClickable = kShown | EGLevObjFlags_Click | EGLevObjFlags_UILogicClick;
constexpr uint32_t kCarried = EGLevObjFlags_Enable | EGLevObjFlags_DragAndDrop | EGLevObjFlags_UILogicDrag;
constexpr uint32_t kDropTarget = kShown | EGLevObjFlags_DragPair | EGLevObjFlags_UILogicDrag;

// What the scene's things look like: the colour of the square and the letter on it.
struct SLook {
    const char16_t* id;
    const char16_t* entry; // the list entry's ID and text key
    const char16_t* name;  // its text
    uint32_t colour;
    const char16_t* mark;
};
constexpr SLook kLooks[] = {
    {u"lamp", u"ho_lamp", u"Oil lamp", 0xFFE0B040u, u"L"},
    {u"cup", u"ho_cup", u"Tin cup", 0xFF8FA8C0u, u"C"},
    {u"book", u"ho_book", u"Old book", 0xFFA0503Cu, u"B"},
    {u"star", u"ho_star", u"Brass star", 0xFFF0D060u, u"*"},
    {u"bell", u"ho_bell", u"Hand bell", 0xFFC09040u, u"b"},
};
static_assert(std::size(kLooks) == std::size(kSampleHiddenObjects));

std::u16string FoundVar(const char16_t* id) {
    return std::u16string(u"found_") + id;
}
std::u16string PictureFile(const char16_t* id) {
    return std::u16string(id) + u".png";
}

// A framed box of the colour with the mark in its middle at (x, y) in the picture; clear corners.
// False when the mark does not fit inside the frame.
bool PaintToken(gfxfix::Picture& p, int x, int y, int width, int height, uint32_t colour,
                const char16_t* mark, int scale) {
    FillRect(p, x + 2, y, x + width - 2, y + height, 0xFF2A1E14u);
    FillRect(p, x, y + 2, x + width, y + height - 2, 0xFF2A1E14u);
    FillRect(p, x + 4, y + 4, x + width - 4, y + height - 4, colour);
    return PaintDotsCentred(p, x + 4, y + 4, x + width - 4, y + height - 4, scale, 0xFF2A1E14u, mark);
}

FileMaker Token(int width, int height, uint32_t colour, const char16_t* mark, int scale) {
    return [=](std::vector<uint8_t>& out) {
        gfxfix::Picture p = Fill(width, height, 0);
        const bool fits = PaintToken(p, 0, 0, width, height, colour, mark, scale);
        out = gfxfix::WritePng(p, gfxfix::PngKind::Rgba8);
        return fits;
    };
}

// The skip button's four looks in the quarters of one picture: ready, under the mouse (right),
// pressed (lower left) and charging (lower right, the fill drawn over it from the ready look).
bool SkipSheet(std::vector<uint8_t>& out) {
    gfxfix::Picture p = Fill(2 * kSkipSide, 2 * kSkipSide, 0);
    const uint32_t looks[] = {0xFF5A8A6Au, 0xFF7AAA8Au, 0xFF3A6A4Au, 0xFF4A4A4Au};
    bool fits = true;
    for (int i = 0; i < 4; ++i)
        fits =
            PaintToken(p, i % 2 * kSkipSide, i / 2 * kSkipSide, kSkipSide, kSkipSide, looks[i], u">>", 3) &&
            fits;
    out = gfxfix::WritePng(p, gfxfix::PngKind::Rgba8);
    return fits;
}

// The hint's marker: a ring of the hint's colour around a hidden object, clear inside and out.
std::vector<uint8_t> HintMark() {
    gfxfix::Picture p = Fill(kHintMarkSide, kHintMarkSide, kSampleHintMarkColor);
    FillRect(p, kHintMarkBand, kHintMarkBand, kHintMarkSide - kHintMarkBand, kHintMarkSide - kHintMarkBand,
             0);
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgba8);
}

// The scene's room: a wall, a floor, a window and a shelf, drawn in a few flat colours.
std::vector<uint8_t> Room() {
    gfxfix::Picture p = Fill(kScreenWidth, kScreenHeight, 0xFF3A2E28u);
    for (int y = 0; y < 470; ++y) {
        const uint32_t shade = static_cast<uint32_t>(0x58 - y * 0x20 / 470);
        FillRect(p, 0, y, kScreenWidth, y + 1, 0xFF000000u | shade << 16 | (shade * 4 / 5) << 8 | shade / 2);
    }
    FillRect(p, 0, 470, kScreenWidth, 478, 0xFF1E1610u);
    for (int x = 0; x < kScreenWidth; x += 120)
        FillRect(p, x, 478, x + 4, kScreenHeight, 0xFF2A201Au);
    FillRect(p, 520, 70, 846, 300, 0xFF1E1610u);
    FillRect(p, 530, 80, 836, 290, 0xFF6C8CB0u);
    FillRect(p, 680, 80, 686, 290, 0xFF1E1610u);
    FillRect(p, 530, 182, 836, 188, 0xFF1E1610u);
    FillRect(p, 180, 300, 360, 312, 0xFF5A3E2Au);
    FillRect(p, 1040, 290, 1220, 302, 0xFF5A3E2Au);
    PaintDots(p, 220, 30, 4, 0xFFC8B890u, u"The attic");
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgb8);
}

// The puzzle's board behind the tiles, and one popped tile.
std::vector<uint8_t> Board() {
    gfxfix::Picture p = Fill(kPuzzleSide + 40, kPuzzleSide + 40, 0xFF1E1610u);
    FillRect(p, 16, 16, kPuzzleSide + 24, kPuzzleSide + 24, 0xFF4A6A58u);
    for (int i = 1; i < 3; ++i) {
        FillRect(p, 20 + i * 100 - 2, 20, 20 + i * 100 + 2, kPuzzleSide + 20, 0xFF1E1610u);
        FillRect(p, 20, 20 + i * 100 - 2, kPuzzleSide + 20, 20 + i * 100 + 2, 0xFF1E1610u);
    }
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgb8);
}

// The second level's picture: the caption and the rectangle that completes it, its words inside its
// frame with room to spare; false when they do not fit there.
bool Finale(std::vector<uint8_t>& out) {
    gfxfix::Picture p = Fill(kScreenWidth, kScreenHeight, 0);
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint32_t shade = static_cast<uint32_t>(0x40 - y * 0x30 / kScreenHeight);
        FillRect(p, 0, y, kScreenWidth, y + 1,
                 0xFF000000u | (shade / 2) << 16 | (shade * 3 / 4) << 8 | shade);
    }
    PaintDots(p, 220, 30, 4, 0xFFC8B890u, u"The way out");
    const int l = static_cast<int>(kSampleDoneLeft), t = static_cast<int>(kSampleDoneTop);
    const int r = static_cast<int>(kSampleDoneRight), b = static_cast<int>(kSampleDoneBottom);
    FillRect(p, l, t, r, b, kSampleDoneFrameColor);
    FillRect(p, l + kDoneFrame, t + kDoneFrame, r - kDoneFrame, b - kDoneFrame, kSampleDonePanelColor);
    const int margin = kDoneFrame + 12;
    const bool fits = PaintDotsCentred(p, l + margin, t + margin, r - margin, b - margin, 4,
                                       kSampleDoneTextColor, u"Click here to finish");
    out = gfxfix::WritePng(p, gfxfix::PngKind::Rgb8);
    return fits;
}

CGStaticLevelObject* AddThing(CGLevelFrame& frame, CGERenderer* renderer, const SampleSpot& spot, int width,
                              int height, uint32_t flags) {
    const float halfW = static_cast<float>(width) / 2.0f, halfH = static_cast<float>(height) / 2.0f;
    const std::u16string file = PictureFile(spot.id);
    CGStaticLevelObject* thing = AddPicture(frame, renderer, file.c_str(), width, height, spot.x - halfW,
                                            spot.y - halfH, spot.x + halfW, spot.y + halfH, flags);
    thing->SetID(spot.id);
    // The picture is placed by its geometry: a hint's marker goes to its middle.
    thing->m_vHintPos = CGVec3{spot.x, spot.y, 0.0f};
    thing->m_blHintPosEnable = true;
    // What a rule takes away or brings back: drawn and clickable or carried.
    thing->m_nAvailableFlags = flags | EGLevObjFlags_Visible | EGLevObjFlags_UILogicClick;
    return thing;
}

// The key's picture drawn around its position, which moves it: the key in the scene, which flies,
// and its icon, which the inventory lays out in a cell of the drawn side.
CGStaticLevelObject* AddKey(CGLevelFrame& frame, CGERenderer* renderer, const char16_t* id, float side,
                            float x, float y, uint32_t flags) {
    const float half = side / 2.0f;
    CGStaticLevelObject* key =
        AddPicture(frame, renderer, u"key.png", kObjectSide, kObjectSide, -half, -half, half, half, flags);
    key->SetID(id);
    key->SetPos(x, y, 0.0f);
    key->m_nAvailableFlags = flags | kShown | EGLevObjFlags_UILogicClick;
    return key;
}

// The flight of a thing into the inventory: quick, straight on, without the pulse before it.
void AddFlightTemplate(CGLevelFrame& templates) {
    auto flight = TRefPtr<CGReplaceLevelObject>::Adopt(new CGReplaceLevelObject());
    flight->SetID(u"replace_default");
    flight->m_fFlyingSpeed = 700.0f;
    flight->m_blScale = false;
    templates.AddChild(flight.Get());
}

// The player's hint: a ring drawn around each object the hint points at, until the next find.
void AddHintTemplate(CGLevelFrame& templates, CGERenderer* renderer) {
    auto hint = TRefPtr<CGHintLevelObject>::Adopt(new CGHintLevelObject());
    hint->SetID(u"hint_ring");
    const float half = static_cast<float>(kHintMarkSide) / 2.0f;
    TRefPtr<CGStaticLevelObject> ring = NewPicture(renderer, u"hint_mark.png", kHintMarkSide, kHintMarkSide,
                                                   -half, -half, half, half, kShown);
    hint->AddChild(ring.Get());
    templates.AddChild(hint.Get());
}

// An invisible owner of one sound of the level, in the frame.
void AddSound(CGLevelFrame& frame, const char16_t* id, const char16_t* file, uint32_t flags, uint32_t type) {
    auto sound = TRefPtr<CGSndLevelObject>::Adopt(new CGSndLevelObject());
    sound->SetID(id);
    sound->m_strFilename.Assign(file);
    sound->m_dwSndFlags = flags;
    sound->m_dwSndType = type;
    sound->m_nFlags = EGLevObjFlags_Enable;
    frame.AddChild(sound.Get());
}

TRefPtr<CGSoundEvent> PlaySound(const char16_t* id) {
    auto play = TRefPtr<CGSoundEvent>::Adopt(new CGSoundEvent());
    play->m_nCmdID = GSound_Cmd_Play;
    play->SetInventoryObjectAddress(id);
    return play;
}

// The hidden-object scene: see sample_scene.h.
bool SceneLevelBytes(std::vector<uint8_t>& out) {
    RegisterBaseObjectClasses();
    RegisterMiniGameClasses();
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    TRefPtr<CGLevelFrame> root = NewFrame(u"root");
    TRefPtr<CGLevelFrame> scene = NewFrame(u"scene1");
    TRefPtr<CGLevelFrame> puzzle = NewFrame(u"puzzle");
    TRefPtr<CGLevelFrame> templates = NewFrame(u"Templates");
    scene->m_nFlags = EGFrameFlags_ShowMapEnable | EGFrameFlags_ShowAchievement;
    root->AddChildFrame(scene.Get());
    root->AddChildFrame(puzzle.Get());
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    AddFlightTemplate(*templates);
    AddHintTemplate(*templates, renderer.Get());

    // The search: every object found and the way open complete the level.
    std::vector<std::u16string> found;
    for (const SampleSpot& spot : kSampleHiddenObjects) {
        found.push_back(FoundVar(spot.id));
        AddVar(*root, found.back().c_str(), false);
    }
    AddVar(*root, kSampleWayOpen, false);
    AddSound(*root, u"snd_music", kSampleMusicFile, SND_FLAG_AUTOPLAY | SND_FLAG_LOOP, SndType_Music);
    AddSound(*root, kSampleClickSound, kSampleClickFile, SND_FLAG_STATIC, SndType_FX);
    AddSound(*root, u"snd_done", kSampleDoneFile, SND_FLAG_STATIC, SndType_FX);
    std::vector<const char16_t*> done;
    for (const std::u16string& name : found)
        done.push_back(name.c_str());
    done.push_back(kSampleWayOpen);
    CGLogicPredicate* finish = AddRule(*root, u"search_done", done, {});
    finish->m_arrEvents.AppendRef(PlaySound(u"snd_done").Get());
    finish->m_arrEvents.AppendRef(GameCommand(u"ispy_complete").Get());
    finish->m_arrEvents.AppendRef(CmdEvent(EGCEC_LevelComplete, EGEFA_UserHandler).Get());

    // The list entries, laid out by the border's hidden-object list.
    for (const SLook& look : kLooks) {
        auto* entry = new CGTextStringLevelObject();
        entry->SetID(look.entry);
        entry->m_strFontName.Assign(u"Font_small");
        entry->m_fTextWidth = 200.0f;
        entry->m_nFlags = kShown;
        entry->m_nAvailableFlags = kShown;
        entry->SetInventoryCategory(EGLevObjInventoryCategory_TextItems);
        root->AddChild(entry);
        entry->Release();
    }

    AddPicture(*scene, renderer.Get(), u"attic.png", kScreenWidth, kScreenHeight, 0.0f, 0.0f,
               static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight), kShown);
    for (size_t i = 0; i < std::size(kLooks); ++i) {
        const SampleSpot& spot = kSampleHiddenObjects[i];
        AddThing(*scene, renderer.Get(), spot, kObjectSide, kObjectSide, kClickable)
            ->SetEnableSound(kSampleClickSound);
        const std::u16string entry = u"!" + std::u16string(kLooks[i].entry);
        const std::u16string name = FoundVar(spot.id);
        MarkHintRule(*AddRule(*scene, (u"find_" + std::u16string(spot.id)).c_str(), {spot.id},
                              {entry.c_str(), name.c_str()}));
    }
    // The key flies into the inventory, where its icon shows from then on; the icon taken from
    // there and dropped anywhere but on the chest goes back.
    AddKey(*scene, renderer.Get(), kSampleKey.id, static_cast<float>(kObjectSide), kSampleKey.x, kSampleKey.y,
           kClickable);
    AddKey(*root, renderer.Get(), kSampleKeyIcon, static_cast<float>(kObjectSide) * 0.8f, 0.0f, 0.0f,
           kCarried)
        ->SetInventoryCategory(EGLevObjInventoryCategory_InventoryItems);
    auto pickUp = MakeEvent<CGAddToInventoryEvent>(EGLEID_AddToInventoryEvent);
    pickUp->m_strFlyLOID.Assign(kSampleKey.id);
    pickUp->m_strNewLOID.Assign(kSampleKeyIcon);
    pickUp->m_blRotateFlyLO = false;
    AddRule(*scene, u"take_key", {kSampleKey.id}, {})->m_arrEvents.AppendRef(pickUp.Get());
    AddThing(*scene, renderer.Get(), kSampleChest, kChestWidth, kChestHeight, kDropTarget);
    // Opened by the key; hidden until then.
    AddThing(*scene, renderer.Get(), kSampleChestOpen, kChestWidth, kChestHeight, kClickable)->m_nFlags &=
        ~(EGLevObjFlags_Visible | EGLevObjFlags_UILogicClick);
    AddRule(*scene, u"open_chest", {kSampleKeyIcon, kSampleChest.id}, {kSampleChestOpen.id});
    CGLogicPredicate* enter = AddRule(*scene, u"enter_puzzle", {kSampleChestOpen.id}, {});
    enter->m_arrEvents.AppendRef(GameCommand(u"mg_start").Get());
    enter->m_arrEvents.AppendRef(SwitchFrame(u"root\\puzzle").Get());

    // The puzzle: the cross of popped tiles around the centre goes with one click there.
    AddPicture(*puzzle, renderer.Get(), u"attic.png", kScreenWidth, kScreenHeight, 0.0f, 0.0f,
               static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight), kShown);
    const float half = static_cast<float>(kPuzzleSide) / 2.0f + 20.0f;
    AddPicture(*puzzle, renderer.Get(), u"board.png", kPuzzleSide + 40, kPuzzleSide + 40,
               kSamplePuzzle.x - half, kSamplePuzzle.y - half, kSamplePuzzle.x + half, kSamplePuzzle.y + half,
               kShown);
    auto board = TRefPtr<CGXInvertPuzzleLevelObject>::Adopt(new CGXInvertPuzzleLevelObject());
    board->SetID(kSamplePuzzle.id);
    board->m_vPos = CGVec3{kSamplePuzzle.x, kSamplePuzzle.y, 0.0f};
    const float side = static_cast<float>(kPuzzleSide) / 2.0f;
    board->m_rcGame = CGRect{-side, -side, side, side, 0.0f};
    board->SetMatrixSize(3, 3);
    const float tile = static_cast<float>(kTileSide) / 2.0f;
    board->m_pGeomPopTile = TRefPtr<CGExpSimpleGeometryR>::Adopt(
        PictureGeometry(renderer.Get(), u"tile.png", kTileSide, kTileSide, -tile, -tile, tile, tile));
    board->m_pGeomSelectedPopTile = TRefPtr<CGExpSimpleGeometryR>::Adopt(
        PictureGeometry(renderer.Get(), u"tile_over.png", kTileSide, kTileSide, -tile, -tile, tile, tile));
    board->m_pGeomSelectedNormTile = TRefPtr<CGExpSimpleGeometryR>::Adopt(
        PictureGeometry(renderer.Get(), u"tile_over.png", kTileSide, kTileSide, -tile, -tile, tile, tile));
    // Designed as the editor does: clicks in edit mode toggle single tiles, then kept as the start.
    board->m_blEditMode = true;
    for (int32_t cell : {1, 3, 4, 5, 7}) {
        const float x = static_cast<float>(cell % 3 - 1) * 100.0f + kSamplePuzzle.x;
        const float y = static_cast<float>(cell / 3 - 1) * 100.0f + kSamplePuzzle.y;
        board->OnMouseOver(x, y, 0);
        board->OnMouseLBtnDown(x, y, 0);
    }
    board->m_blEditMode = false;
    board->SaveInitData();
    board->OnMouseLeave(0.0f, 0.0f, 0);
    puzzle->AddChild(board.Get());

    // The skip: the button beside the board, and the border's skip button while the puzzle is shown.
    auto skipIt = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_FramePath, EGEH_LOID);
    skipIt->SetFrameID(u"root\\puzzle");
    skipIt->SetLOID(kSamplePuzzle.id);
    skipIt->m_strCmdID.Assign(u"skip_btn");
    auto skipButton = TRefPtr<CGSkipButtonLevelObject>::Adopt(new CGSkipButtonLevelObject());
    skipButton->SetID(kSamplePuzzleSkip.id);
    skipButton->m_strTexFilename.Assign(u"skip_puzzle.png");
    skipButton->m_vPos = CGVec3{kSamplePuzzleSkip.x, kSamplePuzzleSkip.y, 0.0f};
    const float skipHalf = static_cast<float>(kSkipSide) / 2.0f;
    skipButton->m_rcButtonRect = CGRect{-skipHalf, -skipHalf, skipHalf, skipHalf, 0.0f};
    skipButton->m_fDelayTime = kSampleSkipCharge;
    skipButton->m_arrEvents.AppendRef(skipIt.Get());
    puzzle->AddChild(skipButton.Get());
    auto borderSkip = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
    borderSkip->SetCmdID(kSysCmdBtnSkip);
    borderSkip->GetEventsArray()->Append(skipIt.Get());
    level->SetSysCommand(borderSkip.Get());

    CGLogicPredicate* solved = AddRule(*puzzle, u"puzzle_solved", {kSamplePuzzle.id}, {kSampleWayOpen});
    solved->m_arrEvents.AppendRef(GameCommand(u"mg_complete").Get());
    solved->m_arrEvents.AppendRef(SwitchFrame(u"root\\scene1").Get());
    return WriteLevelBytes(*level, u"root\\scene1", out);
}

// A soft round spark, white on clear.
std::vector<uint8_t> Spark() {
    constexpr int kSide = 32;
    gfxfix::Picture p = Fill(kSide, kSide, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
            const int d2 = dx * dx + dy * dy, r2 = kSide * kSide;
            if (d2 < r2)
                p.argb[static_cast<size_t>(y) * kSide + x] = (0xFFu * (r2 - d2) / r2) << 24 | 0xFFF0C0u;
        }
    }
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgba8);
}

// Sparks rising along the top edge of the finishing rectangle, for ever.
void AddSparks(CGLevelFrame& frame, CGERenderer* renderer) {
    auto* look = static_cast<CGParticleExpMaterial*>(CreateExpMaterial(EGEMC_Particle));
    look->m_strTexDiffuse.Assign(u"spark.png");
    auto material = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(look, renderer, false));
    look->Release();
    auto sparks = TRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(renderer));
    sparks->SetMaterial(material.Get());
    CGeneralPSEmitter& e = sparks->Emitter();
    e.m_nParticlesCount = 40;
    e.m_fLifeTime = CGFloatRange{1.5f, 3.0f};
    e.m_fBornWaiting = CGFloatRange{0.0f, 1.5f};
    e.m_fStartSize = CGFloatRange{8.0f, 14.0f};
    e.m_fMaxSize = CGFloatRange{20.0f, 24.0f};
    // Slow to grow and to shrink, so that a spark lives out its life rising instead of shrinking away.
    e.m_fInitSizeVelocity = 8.0f;
    e.m_fInitSizeVelocityDisp = 4.0f;
    e.m_fInitSizeAccel = 0.0f;
    e.m_fInitSizeAccelDisp = 0.0f;
    e.m_vColorEnd = CGColor{1.0f, 0.8f, 0.4f, 0.0f};
    e.m_vInitVelocity = CGVec3{0.0f, -60.0f, 0.0f};
    e.m_vInitVelocityDisp = CGVec3{30.0f, 20.0f, 0.0f};
    e.m_vGlobalForce = CGVec3{0.0f, -10.0f, 0.0f};
    const float half = (kSampleDoneRight - kSampleDoneLeft) / 2.0f;
    e.m_rcBornArea = CGRect{-half, -6.0f, half, 6.0f, 0.0f};
    auto object = TRefPtr<CGPSLevelObject>::Adopt(CGPSLevelObject::CreateFromParticleSystem(sparks.Get()));
    object->SetID(u"ps_sparks");
    object->SetPos((kSampleDoneLeft + kSampleDoneRight) / 2.0f, kSampleDoneTop, 0.0f);
    object->m_blImmortal = true;
    object->m_nFlags |= kShown; // kept with the update bit, without which no frame updates it
    frame.AddChild(object.Get());
}

// The second level: the rectangle whose click completes it.
bool FinaleLevelBytes(std::vector<uint8_t>& out) {
    RegisterBaseObjectClasses();
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    TRefPtr<CGLevelFrame> root = NewFrame(u"root");
    TRefPtr<CGLevelFrame> scene = NewFrame(u"scene1");
    scene->m_nFlags = EGFrameFlags_ShowMapEnable | EGFrameFlags_ShowAchievement;
    root->AddChildFrame(scene.Get());
    level->SetRootFrame(root.Get());
    AddPicture(*scene, renderer.Get(), u"way_out.png", kScreenWidth, kScreenHeight, 0.0f, 0.0f,
               static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight), kShown);
    AddSparks(*scene, renderer.Get());
    CGActiveRectLevelObject* done = AddRect(*scene, kSampleDoneRect, kClickable, 0xC7 | kClickable);
    done->m_rcActiveRect = CGRect{kSampleDoneLeft, kSampleDoneTop, kSampleDoneRight, kSampleDoneBottom, 0.0f};
    CGLogicPredicate* rule = AddRule(*scene, u"level_done", {kSampleDoneRect}, {});
    rule->m_arrEvents.AppendRef(CmdEvent(EGCEC_LevelComplete, EGEFA_UserHandler).Get());
    return WriteLevelBytes(*level, u"root\\scene1", out);
}

} // namespace

bool BuildSampleStory(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    files.clear();
    files.emplace_back("attic.png", Room());
    bool ok = true;
    auto picture = [&](const std::string& name, const FileMaker& make) {
        ok = AddMadeFile(files, "picture", name, make) && ok;
    };
    for (const SLook& look : kLooks) {
        std::string name;
        for (const char16_t* c = look.id; *c; ++c)
            name.push_back(static_cast<char>(*c));
        picture(name + ".png", Token(kObjectSide, kObjectSide, look.colour, look.mark, 5));
    }
    picture("key.png", Token(kObjectSide, kObjectSide, kSampleKeyColor, u"o-", 5));
    picture("chest.png", Token(kChestWidth, kChestHeight, 0xFF6A4A2Au, u"locked", 3));
    picture("chest_open.png", Token(kChestWidth, kChestHeight, 0xFF8A6A3Au, u"open", 4));
    files.emplace_back("board.png", Board());
    picture("tile.png", Token(kTileSide, kTileSide, 0xFFE8D9A8u, u"", 1));
    picture("tile_over.png", Token(kTileSide, kTileSide, 0xFFF8F0D0u, u"", 1));
    picture("skip_puzzle.png", SkipSheet);
    picture("way_out.png", Finale);
    files.emplace_back("spark.png", Spark());
    files.emplace_back("hint_mark.png", HintMark());
    ok = AddMadeFile(files, "level", "Level_Main.dat", SceneLevelBytes) && ok;
    ok = AddMadeFile(files, "level", "Level_Two.dat", FinaleLevelBytes) && ok;
    return ok;
}

std::vector<std::pair<const char16_t*, std::u16string>> SampleStoryStrings() {
    std::vector<std::pair<const char16_t*, std::u16string>> strings;
    for (const SLook& look : kLooks)
        strings.emplace_back(look.entry, look.name);
    strings.emplace_back(kSampleKeyIcon, u"Iron key"); // the inventory's tooltip
    return strings;
}

} // namespace sampledata
