// The exchange-sides row with free moves.
#include "engine/minigames/sliding/game_triplets_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_record_services.h"

namespace DI20 {

namespace {
// The newest record version written. ReadGame still accepts older records, and skips the
// texture-type word for those below version 2.
constexpr int32_t kRecordVersion = 3;
} // namespace

CGGameTripletsLevelObject::CGGameTripletsLevelObject() : CGTripletsRowBase(u"triplets_", kClassID) {}

CGGameTripletsLevelObject::~CGGameTripletsLevelObject() {
    // The shared row clean-up is named on the base directly, so it runs when this row is
    // destroyed.
    CGTripletsRowBase::CleanUp();
}

void CGGameTripletsLevelObject::SetServices(CGERenderer* renderer, CGSndManager*) {
    // The sound manager is not passed on: the base receives null, so this row keeps no sound
    // service.
    CGTripletsRowBase::SetServices(renderer, nullptr);
}

void CGGameTripletsLevelObject::Move(int32_t place) {
    if (place < 0 || place >= kPlaces) return;
    // Looks for the empty place (kind 0) from two places before the clicked one to two after,
    // lowest first; the first one found takes the tile. Example: empty place 3, click on place 1:
    // p runs -1 to 3, -1 is skipped, 0 to 2 hold tiles, so the tile jumps from 1 to 3 over place
    // 2. A click on the empty place finds itself, and nothing changes.
    for (int32_t p = place - 2; p <= place + 2; ++p) {
        if (p < 0 || p >= kPlaces || m_aPlaces[p].nKind != 0) continue;
        MoveTileTo(place, p);
        break;
    }
    // The win is tested after every click on a place, whether a tile moved or not.
    if (IsGoal()) CompleteGame();
}

bool CGGameTripletsLevelObject::HitTest(float x, float y, float* depth) {
    const int32_t place = PlaceAt(x, y);
    if (place < 0) return false;
    // The hit depth is the place rectangle's z plus the object's z.
    if (depth) *depth = m_rcTile[place].z + m_vPos.z;
    return true;
}

bool CGGameTripletsLevelObject::GetBoundingRect(CGRect* out, bool world) {
    // Starts from rectangle 0 and widens it over all seven place rectangles to their union.
    // GetRectBoundsAt then applies the position and the world flag.
    CGRect all = m_rcTile[0];
    for (const CGRect& rc : m_rcTile) {
        all.left = rc.left < all.left ? rc.left : all.left;
        all.top = rc.top < all.top ? rc.top : all.top;
        all.right = rc.right > all.right ? rc.right : all.right;
        all.bottom = rc.bottom > all.bottom ? rc.bottom : all.bottom;
    }
    return GetRectBoundsAt(this, all, m_vPos, world, out);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameTripletsLevelObject)

void CGGameTripletsLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame word for word.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteFloat(m_fSpeed);
    for (const CGRect& rc : m_rcTile)
        w.WriteRect(rc);
    w.WriteString(m_strTexFilename);
    w.WriteInt32(m_nTexType);
    WritePlaces(w);
}

void CGGameTripletsLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                         CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_fSpeed = r.ReadFloat();
    for (CGRect& rc : m_rcTile)
        rc = r.ReadRect();
    r.ReadString(m_strTexFilename);
    // Records older than version 2 keep the current m_nTexType.
    if (version >= 2) m_nTexType = r.ReadInt32();
    // If this returns false, reading stops before the places, which keep the kinds and offsets
    // they had.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    ReadPlaces(r);
}

// ---- Properties ----

namespace {

// Each place index gets its own getter and setter instance, because a property row holds plain
// function pointers with no room for an index. Example: TileRow<3> reads and writes m_rcTile[3].
template <int32_t I>
void GetTile(CEditParams* self, void* out) {
    *static_cast<CGRect*>(out) = static_cast<CGGameTripletsLevelObject*>(self)->m_rcTile[I];
}

template <int32_t I>
bool SetTile(CEditParams* self, const void* value) {
    static_cast<CGGameTripletsLevelObject*>(self)->m_rcTile[I] = *static_cast<const CGRect*>(value);
    // Any rectangle is accepted.
    return true;
}

template <int32_t I>
constexpr CGParamRow TileRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_RECT, caption).Get(&GetTile<I>).Set(&SetTile<I>);
}

} // namespace

// The editor rows are the position, the seven place rectangles, the picture, its layout and the
// speed, plus a Reset button that calls ResetPlaces.
constinit const CGParamRow CGGameTripletsLevelObject::s_paramRows[] = {
    ParamSection(u"GameTriplets Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameTripletsLevelObject::m_vPos>(),
    TileRow<0>(u"m_rcTile[0]", u"Game Rect [0]"),
    TileRow<1>(u"m_rcTile[1]", u"Game Rect [1]"),
    TileRow<2>(u"m_rcTile[2]", u"Game Rect [2]"),
    TileRow<3>(u"m_rcTile[3]", u"Game Rect [3]"),
    TileRow<4>(u"m_rcTile[4]", u"Game Rect [4]"),
    TileRow<5>(u"m_rcTile[5]", u"Game Rect [5]"),
    TileRow<6>(u"m_rcTile[6]", u"Game Rect [6]"),
    TripletsTextureRow(),
    TripletsTexTypeRow(),
    TripletsSpeedRow(),
    MiniGameCommandRow<&CGGameTripletsLevelObject::ResetPlaces>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__GameTriplets Level Object"),
};
// Rows not found here are looked up in the level-object table.
constinit const CGParamTable CGGameTripletsLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
