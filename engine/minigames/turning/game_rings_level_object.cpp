// The rotating-rings puzzle.
#include "engine/minigames/turning/game_rings_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// The version WriteGame stamps. ReadGame still takes older records: below 2 there are no ring
// angles and no solved mark, and below 3 there is no stored collision rect, so the collision rect
// stays equal to the computed game rect.
constexpr int32_t kRecordVersion = 3;
} // namespace

CGGameRingsLevelObject::CGGameRingsLevelObject() : CGRingStackGameLevelObject(u"rings_") {
    m_nCLSID = kClassID;
    // Called with the ticked flag words and a second set that also holds the done flags, through
    // the shared mini-game helper.
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameRingsLevelObject::~CGGameRingsLevelObject() {
    // Drops every ring's geometry references before the object goes.
    ClearRings();
}

// Each ring's two references are released before the vector is emptied, so no geometry outlives
// its ring.
void CGGameRingsLevelObject::ClearRings() {
    for (SRing& ring : m_arrRings) {
        ring.pNormal = nullptr;
        ring.pOver = nullptr;
    }
    m_arrRings.clear();
}

void CGGameRingsLevelObject::CleanUp() {
    // The flags stay as they are.
    CleanUpKeepingFlags();
    // Position, rings, the held ring input and the solved mark all return to their empty starting
    // values.
    m_vPos = CGVec3{};
    ClearRings();
    ResetRingInput();
    m_blSolved = false;
}

// Both pointers may be null. The ring still counts and its angle starts at 0, though WriteGame
// leaves out a ring with neither geometry.
void CGGameRingsLevelObject::AddRing(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over) {
    SRing ring;
    ring.pNormal.Reset(normal);
    ring.pOver.Reset(over);
    m_arrRings.push_back(ring);
    // The game rect is computed again from the rings. The collision rect is then overwritten with
    // it, which drops any edited collision rect.
    UpdateGameRect();
    m_rcCollizion = m_rcGame;
}

// ---- Play ----

void CGGameRingsLevelObject::Solve() {
    // The guard makes Solve run at most once until CleanUp or a load clears the mark. Skip,
    // OnRingsAligned and the Skip button all end here, so completion is never raised twice.
    if (m_blSolved) return;
    // Drops any ring still held by a drag or click, so input cannot turn a ring after the snap to
    // 0.
    m_nCurrentRing = -1;
    m_blSolved = true;
    ZeroRingAngles();
    CompleteGame();
}

void CGGameRingsLevelObject::SortByName() {
    // An insertion sort stays sound under an order in which some rings equal every other.
    for (size_t i = 1; i < m_arrRings.size(); ++i)
        for (size_t j = i; j > 0 && GameRingNameLess(m_arrRings[j].pNormal, m_arrRings[j - 1].pNormal); --j)
            std::swap(m_arrRings[j], m_arrRings[j - 1]);
}

// Gives two slots per ring, in ring order: normal first, then over. The pointers point into
// m_arrRings and stay valid only while the vector is not grown or cleared.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameRingsLevelObject::GeometrySlots() {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots;
    for (SRing& ring : m_arrRings) {
        slots.push_back(&ring.pNormal);
        slots.push_back(&ring.pOver);
    }
    return slots;
}

// ---- Drawing and the frame ----

bool CGGameRingsLevelObject::HitTest(float x, float y, float* depth) {
    return HitRectAtDepth(m_rcCollizion, m_vPos, x, y, m_rcGame.z + m_vPos.z, depth);
}

bool CGGameRingsLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcCollizion, m_vPos, world, out);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRingsLevelObject)

bool CGGameRingsLevelObject::SaveState(CGFile* main, CGFile* second) {
    return CGLevelObject::SaveState(main, second);
}

bool CGGameRingsLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                       CGSndManager* sound, int32_t flag) {
    return CGLevelObject::LoadState(main, second, renderer, sound, flag);
}

// Record order: the head, the game rect, the epsilon, the click angle, the fixed-zero byte, the
// ring count, the geometry pairs, the collision rect, one angle per ring, and the solved word.
// ReadGame reads back in exactly this order.
void CGGameRingsLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fRingAngleEpsilon);
    w.WriteFloat(m_fClickAngle);
    w.WriteBool8(m_blFixedZeroAngle);
    // A ring without any geometry is left out, as the reader would drop it: the angles that
    // follow stay aligned with the rings.
    int32_t kept = 0;
    // Counts only rings that have at least one geometry, so the count matches the pairs and angles
    // written below.
    for (const SRing& ring : m_arrRings)
        kept += ring.pNormal || ring.pOver ? 1 : 0;
    w.WriteInt32(kept);
    for (const SRing& ring : m_arrRings) {
        if (!ring.pNormal && !ring.pOver) continue;
        WriteGameGeometry(w, ring.pNormal, u"normal geometry");
        WriteGameGeometry(w, ring.pOver, u"over geometry");
    }
    w.WriteRect(m_rcCollizion);
    // The same filter as the geometry loop, so the n-th angle belongs to the n-th written ring.
    for (const SRing& ring : m_arrRings)
        if (ring.pNormal || ring.pOver) w.WriteFloat(ring.fAngle);
    w.WriteBool32(m_blSolved);
}

void CGGameRingsLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                      bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fRingAngleEpsilon = r.ReadFloat();
    m_fClickAngle = r.ReadFloat();
    m_blFixedZeroAngle = r.ReadBool8();
    ClearRings();
    // Every ring holds its two presence words.
    const int32_t stored = r.ReadListCount(8);
    std::vector<int32_t> keptAt; // stored index -> ring index, -1 when dropped
    keptAt.reserve(static_cast<size_t>(stored));
    // The loop stops as soon as the reader fails. keptAt then stays shorter than stored, and the
    // angle loop below stops on the same check, so it never indexes past it.
    for (int32_t i = 0; i < stored && r.Ok(); ++i) {
        SRing ring;
        ReadGameGeometry(r, &ring.pNormal, renderer, createResources, u"normal geometry");
        ReadGameGeometry(r, &ring.pOver, renderer, createResources, u"over geometry");
        if (ring.pNormal || ring.pOver) {
            // The ring count taken before the push is the new ring's index. For example, three
            // stored rings with an empty second one give keptAt {0, -1, 1}.
            keptAt.push_back(GetRingCount());
            m_arrRings.push_back(ring);
        } else {
            keptAt.push_back(-1);
        }
    }
    // The collision rect first follows the computed game rect. Only version 3 records then replace
    // it with the stored one.
    UpdateGameRect();
    m_rcCollizion = m_rcGame;
    if (version >= 3) m_rcCollizion = r.ReadRect();
    if (version >= 2) {
        for (int32_t i = 0; i < stored && r.Ok(); ++i) {
            // One angle is read for every stored ring, dropped ones included, so the stream stays
            // in step. Only angles of kept rings are used.
            const float a = ReadGameAngle(r);
            if (keptAt[static_cast<size_t>(i)] >= 0)
                m_arrRings[static_cast<size_t>(keptAt[static_cast<size_t>(i)])].fAngle = a;
        }
        m_blSolved = r.ReadBool32();
    }
    // A record that fails partway leaves no rings at all, rather than a partial set.
    if (!r.Ok()) ClearRings();
}

// ---- Properties ----

constinit const CGParamRow CGGameRingsLevelObject::s_paramRows[] = {
    ParamSection(u"Rings Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameRingsLevelObject::m_vPos>(),
    ParamRow(u"m_rcCollizion", EPT_RECT, u"Collizion Rect").Member<&CGGameRingsLevelObject::m_rcCollizion>(),
    // Computed from the rings: a set goes to the base, which does not know the name.
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect[Read only]").Get([](CEditParams* self, void* out) {
        *static_cast<CGRect*>(out) = static_cast<CGGameRingsLevelObject*>(self)->m_rcGame;
    }),
    ParamRow(u"m_fRingAngleEpsilon", EPT_FLOAT, u"Epsilon angle")
        .Member<&CGGameRingsLevelObject::m_fRingAngleEpsilon>(),
    ParamRow(u"m_fClickAngle", EPT_FLOAT, u"Click angle").Member<&CGGameRingsLevelObject::m_fClickAngle>(),
    ParamRow(u"m_blFixedZeroAngle", EPT_BOOL, u"Fixed Zero angle")
        .Member<&CGGameRingsLevelObject::m_blFixedZeroAngle>(),
    MiniGameCommandRow<&CGGameRingsLevelObject::ShuffleRings>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameRingsLevelObject::Solve>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGGameRingsLevelObject::SortByName>(u"m_btnSortByName", u"Sort By Name"),
    ParamSectionEnd(u"__Rings Level Object"),
};
// Chained to the level object's table as its parent.
constinit const CGParamTable CGGameRingsLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
