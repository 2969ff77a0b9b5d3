// The dependent-rings puzzle.
#include "engine/minigames/turning/game_dependent_rings_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// ReadGame gates nothing on the version; the number only goes out through WriteGameHead.
constexpr int32_t kRecordVersion = 1;
// A dependence record: ring index and factor.
constexpr uint32_t kDependenceBytes = 8;

} // namespace

using CGRingElement = CGGameDependentRingsLevelObject::CGRingElement;
using CGDependentRingElementData = CGGameDependentRingsLevelObject::CGDependentRingElementData;

// ---- Elements ----

constinit const CGParamRow CGDependentRingElementData::s_paramRows[] = {
    ParamRow(u"m_nRingIndex", EPT_INT, u"Ring Index").Member<&CGDependentRingElementData::m_nRingIndex>(),
    ParamRow(u"m_fRotationFactor", EPT_FLOAT, u"Rotation Factor")
        .Member<&CGDependentRingElementData::m_fRotationFactor>(),
};
constinit const CGParamTable CGDependentRingElementData::s_paramTable = ParamTable(s_paramRows, nullptr);

CGRingElement::~CGRingElement() = default;

// No check on the index here: a dependence may name any ring, itself included, or one out of
// range, which OnRingDragged skips. Duplicate dependences are kept and each applies.
void CGRingElement::AddDependence(int32_t ringIndex, float factor) {
    const auto d = TRefPtr<CGDependentRingElementData>::Adopt(new CGDependentRingElementData());
    d->m_nRingIndex = ringIndex;
    d->m_fRotationFactor = factor;
    m_arrDependences.AppendRef(d);
}

// The dependence row is bound to no member; its array calls go through the ring's EditArrays.
constinit const CGParamRow CGRingElement::s_paramRows[] = {
    GameGeometryRow<&CGRingElement::m_pGeometryNorm>(u"m_pGeometryNorm", u"Norm Geometry"),
    GameGeometryRow<&CGRingElement::m_pGeometryOver>(u"m_pGeometryOver", u"Over Geometry"),
    ParamRow(u"m_arrDependences", EPT_ARRAY, u"Dependent Indexes"),
};
constinit const CGParamTable CGRingElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameDependentRingsLevelObject::CGGameDependentRingsLevelObject()
    : CGRingStackGameLevelObject(u"deprings_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameDependentRingsLevelObject::~CGGameDependentRingsLevelObject() = default;

// The flags stay. The rings and their geometries are released, the base's ring input is reset and
// the solved mark is cleared; m_rcGame, m_rcCollizion and the angle settings keep their values.
void CGGameDependentRingsLevelObject::CleanUp() {
    CleanUpKeepingFlags();
    m_vPos = CGVec3{};
    m_arrRings.ReleaseItems();
    ResetRingInput();
    m_blSolved = false;
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameDependentRingsLevelObject::GeometrySlots() {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots;
    // Two slots per ring in ring order, normal first, so ring k's geometries are slots 2k and
    // 2k+1. The list is rebuilt on each call and follows any reorder of m_arrRings.
    for (uint32_t i = 0; i < m_arrRings.GetCount(); ++i) {
        slots.push_back(&m_arrRings.GetAt(i)->m_pGeometryNorm);
        slots.push_back(&m_arrRings.GetAt(i)->m_pGeometryOver);
    }
    return slots;
}

// ---- Play ----

void CGGameDependentRingsLevelObject::Complete() {
    // The angles are zeroed first, so every ring sits on 0 when the completion flags go up,
    // however the game was ended.
    ZeroRingAngles();
    CompleteGame();
}

bool CGGameDependentRingsLevelObject::CheckSolved() {
    // m_blSolved is set by OnRingsAligned or read from a record and is not cleared in this method,
    // so once set this keeps returning true until CleanUp.
    WinTest();
    return m_blSolved;
}

void CGGameDependentRingsLevelObject::SortRingsByName() {
    // An insertion sort stays sound under an order in which some rings equal every other.
    for (uint32_t i = 1; i < m_arrRings.GetCount(); ++i)
        for (uint32_t j = i; j > 0 && GameRingNameLess(m_arrRings.GetAt(j)->m_pGeometryNorm,
                                                       m_arrRings.GetAt(j - 1)->m_pGeometryNorm);
             --j)
            m_arrRings.Swap(j, j - 1);
}

void CGGameDependentRingsLevelObject::OnRingDragged(int32_t i, float turn) {
    // The base turns ring i first; its dependences then add their share.
    CGRingStackGameLevelObject::OnRingDragged(i, turn);
    // One level only: a dependent ring's own dependences do not follow.
    CGRingElement* ring = PeekRing(i);
    // Example: ring 0 depends on ring 2 with factor −0.5; dragging ring 0 by 0.4 turns ring 2 by
    // −0.2, wrapped by WrapGameAngle. A dependence naming ring i itself adds turn × factor on top
    // of the base turn.
    for (uint32_t j = 0; j < ring->m_arrDependences.GetCount(); ++j) {
        const CGDependentRingElementData* d = ring->m_arrDependences.GetAt(j);
        // ValidRing drops indices outside the ring array, which neither AddDependence nor ReadGame
        // rejects.
        if (!ValidRing(d->m_nRingIndex)) continue;
        CGRingElement* other = PeekRing(d->m_nRingIndex);
        other->m_fAngle = WrapGameAngle(other->m_fAngle + turn * d->m_fRotationFactor);
    }
}

// ---- Drawing and the frame ----

bool CGGameDependentRingsLevelObject::HitTest(float x, float y, float* depth) {
    return HitRectAtDepth(m_rcCollizion, m_vPos, x, y, m_vPos.z, depth);
}

bool CGGameDependentRingsLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcCollizion, m_vPos, world, out);
}

// ---- The ring array ----

std::vector<SMiniGameArray> CGGameDependentRingsLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrRings", m_arrRings)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameDependentRingsLevelObject)

void CGGameDependentRingsLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Level record: head, game rect, tolerance, click angle, fixed-zero flag, ring count, then per
    // ring its angle, both geometries, dependence count and dependences, then collision rect and
    // solved mark. The state record moves the collision rect and solved mark ahead of the rings,
    // leads each ring with the word 1 and leaves out the geometries.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fRingAngleEpsilon);
    w.WriteFloat(m_fClickAngle);
    w.WriteBool8(m_blFixedZeroAngle);
    w.WriteInt32(GetRingCount());
    if (state) {
        w.WriteRect(m_rcCollizion);
        w.WriteBool8(m_blSolved);
    }
    for (uint32_t i = 0; i < m_arrRings.GetCount() && w.Ok(); ++i) {
        CGRingElement* ring = m_arrRings.GetAt(i);
        // The state record keeps the geometries in its second stream.
        if (state) w.WriteInt32(1);
        w.WriteFloat(ring->m_fAngle);
        if (!state) {
            WriteGameGeometry(w, ring->m_pGeometryNorm, u"norm geometry");
            WriteGameGeometry(w, ring->m_pGeometryOver, u"over geometry");
        }
        // Each dependence is eight bytes, the index then the factor, matching kDependenceBytes in
        // ReadGame.
        w.WriteInt32(static_cast<int32_t>(ring->m_arrDependences.GetCount()));
        for (uint32_t j = 0; j < ring->m_arrDependences.GetCount(); ++j) {
            w.WriteInt32(ring->m_arrDependences.GetAt(j)->m_nRingIndex);
            w.WriteFloat(ring->m_arrDependences.GetAt(j)->m_fRotationFactor);
        }
    }
    if (!state) {
        w.WriteRect(m_rcCollizion);
        w.WriteBool8(m_blSolved);
    }
}

void CGGameDependentRingsLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                               CGSndManager*, bool createResources) {
    ReadFixedGameHead(r); // the version word is read and not gated on
    m_fRingAngleEpsilon = r.ReadFloat();
    m_fClickAngle = r.ReadFloat();
    m_blFixedZeroAngle = r.ReadBool8();
    // The old rings are released before any new one is read.
    m_arrRings.ReleaseItems();
    // A ring holds at least its angle, two presence words and its dependence count (state: its
    // word, angle and count).
    const int32_t count = r.ReadListCount(state ? 12 : 16);
    // In a state record the collision rect and solved mark come before the rings, as WriteGame
    // puts them.
    if (state) {
        m_rcCollizion = r.ReadRect();
        m_blSolved = r.ReadBool8();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Each ring is filled in completely before it is appended, so a ring cut short by a failed
        // read never enters the array.
        const auto ring = TRefPtr<CGRingElement>::Adopt(new CGRingElement());
        if (state) r.ReadInt32();
        ring->m_fAngle = ReadGameAngle(r);
        if (!state) {
            ReadGameGeometry(r, &ring->m_pGeometryNorm, renderer, createResources, u"norm geometry");
            ReadGameGeometry(r, &ring->m_pGeometryOver, renderer, createResources, u"over geometry");
        }
        const int32_t dependences = r.ReadListCount(kDependenceBytes);
        for (int32_t j = 0; j < dependences && r.Ok(); ++j) {
            // The index is read in its own statement because C++ leaves the order of argument
            // evaluation unspecified; reading both inside the AddDependence call could take the
            // factor first.
            const int32_t index = r.ReadInt32();
            ring->AddDependence(index, r.ReadFloat());
        }
        if (r.Ok()) m_arrRings.AppendRef(ring);
    }
    if (!state) {
        // Level records carry the geometries, so the game rect is brought up to date here; state
        // records do it in OnStateGeometriesRead once the second stream has been read.
        UpdateGameRect();
        m_rcCollizion = r.ReadRect();
        m_blSolved = r.ReadBool8();
    }
    // A failure at any point leaves the puzzle with no rings at all rather than some of them.
    if (!r.Ok()) m_arrRings.ReleaseItems();
    // Any drag or click state from before the read is dropped, so input starts fresh on the rings
    // just read.
    ResetRingInput();
}

// ---- Properties ----

constinit const CGParamRow CGGameDependentRingsLevelObject::s_paramRows[] = {
    ParamSection(u"Rings Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameDependentRingsLevelObject::m_vPos>(),
    ParamRow(u"m_rcCollizion", EPT_RECT, u"Collizion Rect")
        .Member<&CGGameDependentRingsLevelObject::m_rcCollizion>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect[Read only]")
        .Member<&CGGameDependentRingsLevelObject::m_rcGame>()
        .ReadOnly(),
    ParamRow(u"m_fRingAngleEpsilon", EPT_FLOAT, u"Epsilon angle")
        .Member<&CGGameDependentRingsLevelObject::m_fRingAngleEpsilon>(),
    ParamRow(u"m_fClickAngle", EPT_FLOAT, u"Click angle")
        .Member<&CGGameDependentRingsLevelObject::m_fClickAngle>(),
    ParamRow(u"m_blFixedZeroAngle", EPT_BOOL, u"Fixed Zero angle")
        .Member<&CGGameDependentRingsLevelObject::m_blFixedZeroAngle>(),
    ParamRow(u"m_arrRings", EPT_ARRAY, u"Rings"),
    MiniGameCommandRow<&CGGameDependentRingsLevelObject::ShuffleRings>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameDependentRingsLevelObject::Complete>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGGameDependentRingsLevelObject::SortRingsByName>(u"m_btnSortByName",
                                                                          u"Sort By Name"),
    ParamSectionEnd(u"__Rings Level Object"),
};
constinit const CGParamTable CGGameDependentRingsLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
