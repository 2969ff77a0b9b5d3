// The exchange-sides row with directed moves.
#include "engine/minigames/sliding/game_direct_triplets_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_record_services.h"

namespace DI20 {

namespace {
// Version 1 records end after the places and have no sound names.
constexpr int32_t kRecordVersion = 2;
} // namespace

CGGameDirectTripletsLevelObject::CGGameDirectTripletsLevelObject()
    : CGTripletsRowBase(u"direct_triplets_", kClassID) {}

CGGameDirectTripletsLevelObject::~CGGameDirectTripletsLevelObject() {
    CGGameDirectTripletsLevelObject::CleanUp();
}

// The two sounds are released before the base cleanup, and the position goes back to the origin.
void CGGameDirectTripletsLevelObject::CleanUp() {
    ReleaseGameSound(m_pMoveSnd);
    ReleaseGameSound(m_pWrongSnd);
    CGTripletsRowBase::CleanUp();
    m_vPos = CGVec3{};
}

CGRect CGGameDirectTripletsLevelObject::PlaceRect(int32_t place) const {
    const float w = m_rcGame.right - m_rcGame.left;
    const float h = m_rcGame.bottom - m_rcGame.top;
    // Seven spans of width g and six margins fill W exactly. With W = 700 and a margin of 10, g =
    // 640 / 7 ≈ 91.43. Slot 0 is centred at 45.71 and slot 6 at 654.29, whose span ends at 700.
    // The rect is relative to the game rect's left and top. Its size comes from the tile fields,
    // not from g.
    const float g = (w - 6.0f * m_fTileMargin) / 7.0f;
    const float cx = (g + m_fTileMargin) * static_cast<float>(place) + g / 2.0f;
    const float cy = h / 2.0f;
    return CGRect{cx - m_fTileWidth / 2.0f, cy - m_fTileHeight / 2.0f, cx + m_fTileWidth / 2.0f,
                  cy + m_fTileHeight / 2.0f, 0.0f};
}

void CGGameDirectTripletsLevelObject::Move(int32_t place) {
    if (place < 0 || place >= kPlaces) return;
    const int32_t kind = m_aPlaces[place].nKind;
    // Kind 1 moves right and kind 2 moves left. An empty slot (kind 0) has no direction, so a
    // click on it only plays the refused sound.
    const int32_t direction = kind == 1 ? 1 : kind == 2 ? -1 : 0;
    bool moved = false;
    // The neighbour is tried before the slot two away. The jump is reached only when the neighbour
    // is occupied, so it always passes over a token. In {1,1,1,0,2,2,2}, a click on slot 2 steps
    // to 3, and a click on slot 1 jumps to 3.
    for (int32_t d = 1; d <= 2 && direction != 0 && !moved; ++d) {
        const int32_t target = place + direction * d;
        if (target < 0 || target >= kPlaces || m_aPlaces[target].nKind != 0) continue;
        MoveTileTo(place, target);
        moved = true;
    }
    // A sound plays on every click. The goal is tested even after a refused click.
    PlayGameSound(moved ? m_pMoveSnd : m_pWrongSnd);
    if (IsGoal()) CompleteGame();
}

void CGGameDirectTripletsLevelObject::Skip() {
    // Goal row: every kind-2 token on the left, the gap in the middle, and every kind-1 token on
    // the right. The kinds are written directly, with no moves.
    static constexpr int32_t kGoal[kPlaces] = {2, 2, 2, 0, 1, 1, 1};
    for (int32_t i = 0; i < kPlaces; ++i)
        m_aPlaces[i].nKind = kGoal[i];
    CompleteGame();
}

bool CGGameDirectTripletsLevelObject::OnCommandString(const CGString& command) {
    // The base's commands are tried first. Only an exact "reset" is taken here.
    if (CGTripletsRowBase::OnCommandString(command)) return true;
    if (command.Compare(u"reset") != 0) return false;
    Reset();
    return true;
}

bool CGGameDirectTripletsLevelObject::HitTest(float x, float y, float* depth) {
    if (PlaceAt(x, y) < 0) return false;
    // Hits come only on a slot that PlaceAt finds, at the object's z depth.
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGGameDirectTripletsLevelObject::LoadSounds() {
    // Both sounds are loaded even if the first one fails. The result is true only if both load.
    const bool move = LoadGameSound(m_pMoveSnd, m_strSndFilename);
    const bool wrong = LoadGameSound(m_pWrongSnd, m_strWrongActionSndFilename);
    return move && wrong;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameDirectTripletsLevelObject)

void CGGameDirectTripletsLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    w.WriteFloat(m_fTileMargin);
    w.WriteFloat(m_fSpeed);
    w.WriteString(m_strTexFilename);
    w.WriteInt32(m_nTexType);
    WritePlaces(w);
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strWrongActionSndFilename);
}

void CGGameDirectTripletsLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                               CGSndManager* sound, bool createResources) {
    // Fields are read in WriteGame's order. The services are taken before the places, and the
    // sounds load only when the reader is still sound.
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    m_fTileMargin = r.ReadFloat();
    m_fSpeed = r.ReadFloat();
    r.ReadString(m_strTexFilename);
    m_nTexType = r.ReadInt32();
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    ReadPlaces(r);
    if (version >= 2) {
        r.ReadString(m_strSndFilename);
        r.ReadString(m_strWrongActionSndFilename);
        if (r.Ok()) LoadSounds();
    }
}

// ---- Properties ----

constinit const CGParamRow CGGameDirectTripletsLevelObject::s_paramRows[] = {
    ParamSection(u"GameDirectTriplets Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameDirectTripletsLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameDirectTripletsLevelObject::m_rcGame>(),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width")
        .Member<&CGGameDirectTripletsLevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height")
        .Member<&CGGameDirectTripletsLevelObject::m_fTileHeight>(),
    ParamRow(u"m_fTileMargin", EPT_FLOAT, u"Tile Margin")
        .Member<&CGGameDirectTripletsLevelObject::m_fTileMargin>(),
    TripletsTextureRow(),
    TripletsTexTypeRow(),
    TripletsSpeedRow(),
    MiniGameSoundRow<&CGGameDirectTripletsLevelObject::m_strSndFilename>(u"m_strSndFilename",
                                                                         u"Effect sound"),
    MiniGameSoundRow<&CGGameDirectTripletsLevelObject::m_strWrongActionSndFilename>(
        u"m_strWrongActionSndFilename", u"Wrong Action Snd Filename"),
    MiniGameCommandRow<&CGGameDirectTripletsLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGGameDirectTripletsLevelObject::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__GameDirectTriplets Level Object"),
};
constinit const CGParamTable CGGameDirectTripletsLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
