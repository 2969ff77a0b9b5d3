// DI20::CGMiniGameLevelObject: what every mini-game shares. A mini-game is a level object that draws
// its puzzle, takes the mouse or the level's commands and reports a solved puzzle by raising its
// logic flags 0xC1 (AutoLogic, UILogicClick, UILogicDrag) through ChangeFlags, so that the frame's
// rules carry the story on.
//
// The base holds only the family's common parts; every game that departs from one overrides it:
// - the object ID (first own member of every game), GetID / SetID; the position and the game rect
//   with their hit test and bounds;
// - the renderer and the sound manager (counted), set by SetServices;
// - completion (CompleteGame) and its undoing (ClearCompletion);
// - the vibration offset: while m_fVibroTime > 0, x and then y each RandomValue() / 16384 - 1;
// - the texture loader (data folder entered, format A8R8G8B8, no mask, shared by name) and the
//   sound loader (sample, effects group; the old sound stopped and released first);
// - commands: a command event 13 (DoSkip) or a command string "skip_btn" runs Skip (a string
//   without text compares equal to every word); every command or command-string event is marked
//   processed; other events go to the level-object base;
// - the property protocol's family rules: command buttons (type 16) read as a boolean true and run
//   their command for a value of any type; a value whose type differs from the row's goes to the
//   base (which ignores the names it does not know);
// - device resources: PrecacheResources and OnRecreateResources (kind 16) call CreateResources,
//   OnFreeResources (kind 16) calls ReleaseTextures;
// - records: Save / Load / SaveState / LoadState frame the game's own part (WriteGame / ReadGame),
//   the level record after the base record, the state record as version 1 with every field. A
//   record that does not read whole fails the load with a line naming the method and the step.
// Main thread only.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/objects/level_object.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGBassSound;
class CGERTexture;
class CGEventArray;

// The file-dialog filters of the family's picture and sound properties.
inline constexpr char16_t kMiniGameImageFilter[] =
    u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0";
inline constexpr char16_t kMiniGameSoundFilter[] =
    u"Sound files (*.ogg, *.mp3, *.wav)\0*.ogg;*.mp3;*.wav\0All files *.*\0*.*\0";

// Property rows the games share (see param_rows.h): a file-name row that stores the name and loads
// the game's textures (or sounds) again, an int row that stores the value and then runs a member
// of the game (a shuffle, a reset), and a command button that runs a member:
//     MiniGameTextureRow<&CGGame15LevelObject::m_strStateTexFilename>(u"m_strStateTexFilename", u"State
//     Texture"), MiniGameIntRow<&CGGame15LevelObject::m_nRows, &CGGame15LevelObject::Shuffle>(u"m_nRows",
//     u"Rows Count"), MiniGameCommandRow<&CGGame15LevelObject::Shuffle>(u"m_btnReset", u"Init"),
namespace minigame_rows {

template <auto M>
using ClassOf = typename param_rows_detail::TMemberOf<decltype(M)>::Class;

template <auto M, bool textures>
bool SetNameAndReload(CEditParams* self, const void* value) {
    auto* game = static_cast<ClassOf<M>*>(self);
    (game->*M).Assign(*static_cast<const CGString*>(value));
    if (textures) {
        game->ReloadTextures();
    } else {
        game->LoadSounds();
    }
    return true;
}

// Stores the value (of the member's type), then runs F.
template <auto M, auto F>
bool SetAndRun(CEditParams* self, const void* value) {
    auto* game = static_cast<ClassOf<M>*>(self);
    game->*M = *static_cast<const typename param_rows_detail::TMemberOf<decltype(M)>::Type*>(value);
    (static_cast<ClassOf<F>*>(self)->*F)();
    return true;
}

// Stores a grid side (Side, with Other the other side) and runs F (which rebuilds the board),
// unless the grid would exceed maxCells (GridTooLarge) or, without allowNegative, the value is
// negative: such a value is refused, as the game's loader would.
template <auto Side, auto Other, auto F, int64_t maxCells, bool allowNegative>
bool SetGridSide(CEditParams* self, const void* value) {
    auto* game = static_cast<ClassOf<Side>*>(self);
    const int32_t v = *static_cast<const int32_t*>(value);
    if ((!allowNegative && v < 0) || GridTooLarge(v, game->*Other, maxCells)) return false;
    game->*Side = v;
    (static_cast<ClassOf<F>*>(self)->*F)();
    return true;
}

// Stores the text, then runs F.
template <auto M, auto F>
bool SetNameAndRun(CEditParams* self, const void* value) {
    (static_cast<ClassOf<M>*>(self)->*M).Assign(*static_cast<const CGString*>(value));
    (static_cast<ClassOf<F>*>(self)->*F)();
    return true;
}

template <auto F>
bool RunCommand(CEditParams* self, const void*) {
    (static_cast<ClassOf<F>*>(self)->*F)();
    return true;
}

} // namespace minigame_rows

template <auto M>
constexpr CGParamRow MiniGameTextureRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_FILE_NAME, caption)
        .Member<M>()
        .Filter(kMiniGameImageFilter)
        .Set(&minigame_rows::SetNameAndReload<M, true>);
}

template <auto M>
constexpr CGParamRow MiniGameSoundRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_FILE_NAME, caption)
        .Member<M>()
        .Filter(kMiniGameSoundFilter)
        .Set(&minigame_rows::SetNameAndReload<M, false>);
}

template <auto M, auto F>
constexpr CGParamRow MiniGameIntRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_INT, caption).Member<M>().Set(&minigame_rows::SetAndRun<M, F>);
}

// A grid side's row: see minigame_rows::SetGridSide.
template <auto Side, auto Other, auto F, int64_t maxCells, bool allowNegative = true>
constexpr CGParamRow MiniGameGridSideRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_INT, caption)
        .Member<Side>()
        .Set(&minigame_rows::SetGridSide<Side, Other, F, maxCells, allowNegative>);
}

template <auto F>
constexpr CGParamRow MiniGameCommandRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_COMMAND, caption).Set(&minigame_rows::RunCommand<F>);
}

// The completion bits.
constexpr uint32_t kMiniGameDoneFlags =
    EGLevObjFlags_AutoLogic | EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag;
// The flag words the games start with and return to on clean-up, and the bits they make
// available beside them. Shown, enabled and told of the user's input:
constexpr uint32_t kMiniGameInputFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_WantUI;
// The same, and updated every frame:
constexpr uint32_t kMiniGameTickedFlags = kMiniGameInputFlags | EGLevObjFlags_WantTU;
// Shown, enabled and updated every frame, but deaf to input (a game busy with a move):
constexpr uint32_t kMiniGameTickOnlyFlags =
    EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_WantTU;
// The alpha fades, and every fade (alpha and scale):
constexpr uint32_t kMiniGameAlphaFadeFlags = EGLevObjFlags_AlphaFadeIn | EGLevObjFlags_AlphaFadeOut;
constexpr uint32_t kMiniGameFadeFlags =
    kMiniGameAlphaFadeFlags | EGLevObjFlags_ScaleFadeIn | EGLevObjFlags_ScaleFadeOut;
// The command id of DoSkip.
constexpr int32_t kMiniGameCmdDoSkip = 13;
// The renderer's managed resource kind.
constexpr int32_t kMiniGameManagedResources = 16;

// Sends every event of the array, as stored (the sender's ID is not written into them), through
// the VM of sender's frame with that frame; false without a frame or VM.
bool ExecEventsAsStored(CGLevelObject* sender, CGEventArray* events);

class CGMiniGameLevelObject : public TMiniGameArrayHost<CGLevelObject> {
public:
    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override;
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    // m_vPos as it stands, whatever GetPos and SetPos of a game make of it.
    void GetStoredPos(CGVec3& out) override { out = m_vPos; }
    void SetStoredPos(const CGVec3& pos) override { m_vPos = pos; }
    // m_vPos plus the parent's world position.
    void GetWorldPos(CGVec3& out) override;
    float GetRealZ() override { return m_vPos.z; }
    // The game rect moved by m_vPos holds the point (edges included); the depth written is the z of
    // m_vPos, plus the rect's z for games that say so (m_blHitDepthAddsRect).
    bool HitTest(float x, float y, float* depth) override;
    // The game rect moved by the world position (world set) or by m_vPos.
    bool GetBoundingRect(CGRect* out, bool world) override;
    // For the games with bounds of their own: their local GetBoundingRect holds the point (edges
    // included); the depth written is the z of m_vPos.
    bool HitTestOwnBounds(float x, float y, float* depth);

    // ChangeFlags(0xC1, 0); answers the completion bits newly set (0 when nothing changed).
    uint32_t CompleteGame();
    // ChangeFlags(0, 0xC1).
    void ClearCompletion();
    // The solve command (DoSkip, "skip_btn"); games without one keep this empty body.
    virtual void Skip() {}
    // Loads the game's sounds by name again; true when every one it needs was obtained.
    virtual bool LoadSounds() { return false; }
    // Loads the game's textures by name again.
    bool ReloadTextures() { return CreateResources(); }

    CGERenderer* PeekRenderer() const { return m_pRenderer; }
    CGSndManager* PeekSoundManager() const { return m_pSndManager; }

    CGString m_strID;
    CGVec3 m_vPos;
    // The board in the object's space (left, top, right, bottom, z), for the games that have one.
    CGRect m_rcGame;

protected:
    // The names the record's failure lines carry.
    struct SRecordNames {
        const char16_t* szSave;
        const char16_t* szLoad;
        const char16_t* szSaveState;
        const char16_t* szLoadState;
    };

    explicit CGMiniGameLevelObject(const char16_t* idPrefix);
    ~CGMiniGameLevelObject() override;

    // A command string other than the family's; answers whether the class knows it. The default
    // runs Skip for "skip_btn".
    virtual bool OnCommandString(const CGString& command);
    // A command event; the default runs Skip for DoSkip.
    virtual bool OnCommand(int32_t command);

    // Loads the textures (see the class); true when every one it needs loaded.
    virtual bool CreateResources() { return false; }
    virtual void ReleaseTextures() {}

    // The game's part of the level record (state false, the newest version) or of the state
    // record (state true: version 1, then every field).
    virtual void WriteGame(CGRecordWriter& w, bool state) = 0;
    // Reads what WriteGame wrote, gating fields by the version read; createResources asks for the
    // textures to be made while reading.
    virtual void ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                          bool createResources) = 0;
    virtual const SRecordNames& RecordNames() const = 0;

    // Writes the version word: 1 for a state record, else newest.
    static void WriteVersion(CGRecordWriter& w, bool state, int32_t newest);
    // Reads the version word; a state record gates as newest. A level version above newest fails.
    static int32_t ReadVersion(CGRecordReader& r, bool state, int32_t newest);
    // The head most games' records open with: the version word, the ID and m_vPos.
    void WriteGameHead(CGRecordWriter& w, bool state, int32_t newest);
    // Reads what WriteGameHead wrote; answers the version as ReadVersion does.
    int32_t ReadGameHead(CGRecordReader& r, bool state, int32_t newest);
    // The head of the games that write their version word as it stands in either record and pass
    // over it on reading: the version word, the ID, m_vPos and the game rect.
    void WriteFixedGameHead(CGRecordWriter& w, int32_t version);
    void ReadFixedGameHead(CGRecordReader& r);

    // The vibration offset of one drawn frame: (0, 0) unless vibrating.
    CGVec2 VibrationOffset();
    // CleanUp of the family's base for the games whose clean-up leaves the flags as they are.
    void CleanUpKeepingFlags();
    // Pushes the renderer's world matrix and moves it to m_vPos plus (left, top) and the vibration
    // offset; the caller pops it.
    void PushGameMatrix(CGERenderer* renderer, float left = 0.0f, float top = 0.0f);
    // Pushes the renderer's world matrix and moves it to m_vPos plus (left, top), without the
    // vibration offset; the caller pops it.
    void PushPositionMatrix(CGERenderer* renderer, float left = 0.0f, float top = 0.0f);
    // White with the object's alpha.
    uint32_t QuadColour() { return MultiplyColorAlpha(0xFFFFFFFFu, GetAlpha()); }

    // A texture of the data folder by name with a new reference; null without a renderer, for an
    // empty name or when the file does not load.
    CGERTexture* LoadGameTexture(const CGString& name);
    // Stops and releases slot, then gets the named sound (sample, effects group) when a sound
    // manager is set; true when a sound was obtained.
    bool LoadGameSound(TRefPtr<CGBassSound>& slot, const CGString& name);
    // Stops (when playing) and releases slot.
    static void ReleaseGameSound(TRefPtr<CGBassSound>& slot);
    // Plays the sound from its start; nothing for null.
    static void PlayGameSound(CGBassSound* sound);
    // The level-0 pixel size of a texture into width and height; unchanged when it has none.
    static void ReadTextureSize(CGERTexture* texture, float& width, float& height);

    // The hit depth adds the game rect's z to the position's.
    bool m_blHitDepthAddsRect = false;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;

private:
    void ReleaseServices();
};

// The record part every mini-game declares in one line of its class body: WriteGame, ReadGame and
// RecordNames, defined by the game.
#define DI20_MINI_GAME_RECORD_OVERRIDES                                                                      \
    void WriteGame(CGRecordWriter& w, bool state) override;                                                  \
    void ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,                 \
                  bool createResources) override;                                                            \
    const SRecordNames& RecordNames() const override

// The pointer part of the games that take no left-button release of their own: the pointer leaving,
// moving over, and the left button going down, defined by the game.
#define DI20_MINI_GAME_POINTER_OVERRIDES                                                                     \
    bool OnMouseLeave(float x, float y, uint32_t flags) override;                                            \
    bool OnMouseOver(float x, float y, uint32_t flags) override;                                             \
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override

} // namespace DI20
