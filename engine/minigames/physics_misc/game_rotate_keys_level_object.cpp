// The rotate-keys lock.
#include "engine/minigames/physics_misc/game_rotate_keys_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

// Version of the object's record. ReadGame reads the four sound names only from version 2 and the
// state only from version 3.
constexpr int32_t kRotateKeysVersion = 3;
// Written first in every link, key and hole record. Each LoadRecord and ReadFields reads this word
// and drops it.
constexpr int32_t kElementVersion = 1;
// The most scrambling turns made, whatever the shuffle count (a record's may be any int32).
constexpr int32_t kMaxShuffleTurns = 1 << 16;
// The most work of a shuffle, counted as turns plus the links they walk: a turn walks the turned
// hole's whole list of links, which a record may make as long as it likes. A designer's board (a
// few links a hole) makes all its turns within it.
constexpr int64_t kMaxShuffleWork = int64_t{1} << 21;
// The least cosine of an upright hole (the single-precision constant, compared in double).
constexpr double kUprightCosine = static_cast<double>(0.99999f);

using CKeys = CGGameRotateKeysLevelObject::CKeys;
using CKeyHole = CGGameRotateKeysLevelObject::CKeyHole;
using CHoleRatio = CGGameRotateKeysLevelObject::CHoleRatio;

// Used to move the world matrix to a key's or hole's position before its geometry is drawn.
CGMatrix Translation(float x, float y, float z) {
    CGMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// A slot with no geometry draws nothing. The alpha is set on the geometry itself on every draw, so
// it always carries the value of its last draw.
void RenderGeometry(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float alpha) {
    if (!geometry) return;
    geometry->SetAlpha(alpha);
    geometry->Render(renderer);
}

// Tests in the element's own coordinates: the point minus the element's position. For example, p
// (10,5) and at (8,2) test (2,3). A hole's turn angle is not applied, and a missing geometry never
// hits.
bool HitsAt(CGExpSimpleGeometryR* geometry, const CGVec2& p, const CGVec2& at) {
    return geometry && geometry->HitTest(p.x - at.x, p.y - at.y, nullptr);
}

// Reads an element count and appends a new element, read by read(element), for every non-zero
// presence word.
template <class T, class F>
void ReadPresentElements(CGRecordReader& r, TRefArray<T>& list, F read) {
    // The loop stops as soon as the reader fails, so a cut-short record adds no more elements.
    const int32_t count = r.ReadListCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // A zero presence word adds nothing. Later elements then take lower list indices than
        // their places in the record.
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto element = TRefPtr<T>::Adopt(new T());
        read(*element);
        // An element whose read failed is not appended.
        if (r.Ok()) list.AppendRef(element);
    }
}

// The count and, per element, a presence word (1) and what write(element) writes.
template <class T, class F>
void WritePresentElements(CGRecordWriter& w, TRefArray<T>& list, F write) {
    // Every element is written as present, so a written list has no gaps and reads back with the
    // same indices.
    w.WriteInt32(static_cast<int32_t>(list.GetCount()));
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        w.WriteBool32(true);
        write(*list.GetAt(i));
    }
}

// Passed as the element part when the state record writes or reads the lists: only the counts and
// presence words go there.
template <class T>
void Nothing(T&) {}

} // namespace

// ---- The link ----

void CHoleRatio::SaveRecord(CGRecordWriter& w) const {
    w.WriteInt32(kElementVersion);
    w.WriteInt32(m_nDependentHole);
    w.WriteFloat(m_fRatio);
}

// The version word is read and ignored. The index is not checked here; TurnHole skips a link whose
// index names no hole.
void CHoleRatio::LoadRecord(CGRecordReader& r) {
    r.ReadInt32();
    m_nDependentHole = r.ReadInt32();
    m_fRatio = r.ReadFloat();
}

constinit const CGParamRow CHoleRatio::s_paramRows[] = {
    ParamRow(u"m_nDependentHole", EPT_INT, u"Dependent Hole").Member<&CHoleRatio::m_nDependentHole>(),
    ParamRow(u"m_fRatio", EPT_FLOAT, u"Ratio").Member<&CHoleRatio::m_fRatio>(),
};
constinit const CGParamTable CHoleRatio::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The key ----

CKeys::~CKeys() {
    CleanUp();
}

void CKeys::CleanUp() {
    ReleaseSlots();
}

// A key that is not shown (it sits in its hole) draws nothing. A held key is drawn at the pointer
// with its mouse geometry; otherwise it is drawn at home with its over or normal geometry.
void CKeys::Draw(CGERenderer* renderer, int32_t kind, float alpha) {
    if (!m_blShown) return;
    const CGVec2& at = kind == Draw_Held ? m_vHeldPos : m_vPos;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation(at.x, at.y, 0.0f));
    RenderGeometry(renderer,
                   kind == Draw_Held   ? m_pGeomMouse
                   : kind == Draw_Over ? m_pGeomOver
                                       : m_pGeomNorm,
                   alpha);
    renderer->PopWorldMatrix();
}

void CKeys::WriteFields(CGRecordWriter& w) {
    w.WriteInt32(kElementVersion);
    w.WriteVec2(m_vPos);
    w.WriteVec2(m_vHeldPos);
}

void CKeys::ReadFields(CGRecordReader& r) {
    r.ReadInt32();
    m_vPos = r.ReadVec2();
    m_vHeldPos = r.ReadVec2();
}

// Whatever the record held, a key read from the level record starts visible at home.
void CKeys::LoadRecord(CGRecordReader& r, CGERenderer* renderer, bool build) {
    TGeometrySlotElement::LoadRecord(r, renderer, build);
    m_blShown = true;
}

// m_vHeldPos has no row. It is set only at run time, from the pointer or the home position.
constinit const CGParamRow CKeys::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&CKeys::m_vPos>(),
    GameGeometryRow<&CKeys::m_pGeomNorm>(u"m_pGeomNorm", u"Normal Geometry"),
    GameGeometryRow<&CKeys::m_pGeomOver>(u"m_pGeomOver", u"Over Geometry"),
    GameGeometryRow<&CKeys::m_pGeomMouse>(u"m_pGeomMouse", u"Mouse Geometry"),
};
constinit const CGParamTable CKeys::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The hole ----

CKeyHole::~CKeyHole() {
    CleanUp();
}

// Besides the geometry slots, the hole drops its links.
void CKeyHole::CleanUp() {
    ReleaseSlots();
    m_arrDependentHoles.ReleaseAll();
}

void CKeyHole::AddLink(int32_t hole, float ratio) {
    const auto link = TRefPtr<CHoleRatio>::Adopt(new CHoleRatio());
    link->m_nDependentHole = hole;
    link->m_fRatio = ratio;
    m_arrDependentHoles.AppendRef(link);
}

// The hole is moved to its centre and then turned about it by the shown angle. That angle is the
// animated one, not m_fAngle. The over and key geometries are drawn on top in the same frame, so a
// held key turns with its hole.
void CKeyHole::Draw(CGERenderer* renderer, bool over, float alpha) {
    CGMatrix turn;
    turn.SetRotationZ(m_fShownAngle);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation(m_vPos.x, m_vPos.y, 0.0f));
    renderer->MultiplyWorldMatrix(turn);
    RenderGeometry(renderer, m_pGeomNorm, alpha);
    if (over) RenderGeometry(renderer, m_pGeomOver, alpha);
    if (m_blHoldsKey) RenderGeometry(renderer, m_pGeomKey, alpha);
    renderer->PopWorldMatrix();
}

// Must keep the same order as ReadFields, which reads these words back one for one.
void CKeyHole::WriteFields(CGRecordWriter& w) {
    w.WriteInt32(kElementVersion);
    w.WriteVec2(m_vPos);
    w.WriteFloat(m_fAngle);
    w.WriteFloat(m_fResetAngle);
    w.WriteInt32(m_nKeyIndex);
    WritePresentElements(w, m_arrDependentHoles, [&w](CHoleRatio& link) { link.SaveRecord(w); });
}

void CKeyHole::ReadFields(CGRecordReader& r) {
    r.ReadInt32();
    m_vPos = r.ReadVec2();
    m_fAngle = r.ReadFloat();
    m_fResetAngle = r.ReadFloat();
    m_nKeyIndex = r.ReadInt32();
    // Old links are dropped first, so reading a hole again does not double its links.
    m_arrDependentHoles.ReleaseItems();
    ReadPresentElements(r, m_arrDependentHoles, [&r](CHoleRatio& link) { link.LoadRecord(r); });
    // The shown and start angles match the angle read, so no turn is left half-animated after a
    // read.
    m_fShownAngle = m_fStartAngle = m_fAngle;
    m_blHoldsKey = false;
}

// Reports the size through the edit array's own size function. Any name the hole does not list
// gives -1.
int32_t CKeyHole::GetArraySize(const char16_t* name) {
    SMiniGameArray a;
    return FindEditArray(name, a) ? a.pfnSize(a.pArray) : -1;
}

constinit const CGParamRow CKeyHole::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&CKeyHole::m_vPos>(),
    GameGeometryRow<&CKeyHole::m_pGeomNorm>(u"m_pGeomNorm", u"Normal Geometry"),
    GameGeometryRow<&CKeyHole::m_pGeomOver>(u"m_pGeomOver", u"Over Geometry"),
    GameGeometryRow<&CKeyHole::m_pGeomKey>(u"m_pGeomKey", u"Key Geometry"),
    ParamRow(u"m_arrDependentHoles", EPT_ARRAY, u"Dependent Holes"),
    ParamRow(u"m_fAngle", EPT_FLOAT, u"Angle").Member<&CKeyHole::m_fAngle>(),
    ParamRow(u"m_nKeyIndex", EPT_INT, u"Key index").Member<&CKeyHole::m_nKeyIndex>(),
};
constinit const CGParamTable CKeyHole::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The object ----

CGGameRotateKeysLevelObject::CGGameRotateKeysLevelObject() : CGArrayGameLevelObject(u"game_rotate_keys_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameRotateKeysLevelObject::~CGGameRotateKeysLevelObject() {
    // Qualified, so this class's CleanUp runs.
    CGGameRotateKeysLevelObject::CleanUp();
}

void CGGameRotateKeysLevelObject::ReleaseElements() {
    m_arrKeys.ReleaseAll();
    m_arrHoles.ReleaseAll();
    // Cleared with the arrays, since these indices would otherwise name elements that no longer
    // exist.
    m_nHoveredKey = m_nHeldKey = m_nHoveredHole = -1;
}

void CGGameRotateKeysLevelObject::CleanUp() {
    // With no sound manager, PlaySound plays nothing until services are set again.
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    ReleaseElements();
}

CKeyHole* CGGameRotateKeysLevelObject::AddHole() {
    // Add returns the new element's index; PeekHole turns it back into the element.
    const int32_t i = SMiniGameArrayOps<CKeyHole>::Add(m_arrHoles);
    return PeekHole(i);
}

CKeys* CGGameRotateKeysLevelObject::AddKey() {
    const int32_t i = SMiniGameArrayOps<CKeys>::Add(m_arrKeys);
    return PeekKey(i);
}

void CGGameRotateKeysLevelObject::PlaySound(const CGString& name) {
    // Nothing plays without a sound manager or with an empty name.
    if (m_pSndManager && name.HasText()) m_pSndManager->PlayFx(name.GetText());
}

// ---- The board ----

bool CGGameRotateKeysLevelObject::AreHolesUpright(bool keysRequired) const {
    // A hole counts as upright when the cosine of its angle is at least the constant, that is,
    // within a hair of a whole number of turns. Eight player steps of 0.7853982 give about 6.2832,
    // cosine about 1, which is upright. One step gives cosine 0.707, which is not. With
    // keysRequired, any empty hole fails first. An empty board is upright.
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        const CKeyHole* hole = m_arrHoles.GetAt(i);
        if (keysRequired && !hole->m_blHoldsKey) return false;
        if (std::cos(static_cast<double>(hole->m_fAngle)) < kUprightCosine) return false;
    }
    return true;
}

// True for a board with no holes.
bool CGGameRotateKeysLevelObject::AreAllKeysIn() const {
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
        if (!m_arrHoles.GetAt(i)->m_blHoldsKey) return false;
    return true;
}

// Each start angle is set to the current angle before it changes, so OnTimeUpdate animates from
// where the hole stood. Links are followed one level deep, and the turned hole gets its own step
// after its links. A missing hole does nothing, with no sound and no count. The state is left to
// the caller.
void CGGameRotateKeysLevelObject::TurnHole(int32_t index, float step) {
    CKeyHole* hole = PeekHole(index);
    if (!hole) return;
    PlaySound(m_strSndRotateKey);
    hole->m_fStartAngle = hole->m_fAngle;
    // Counted before the walk, dependents with no hole included. InitBoard's work limit rests on
    // this total.
    m_nTurnSteps += 1 + static_cast<int64_t>(hole->m_arrDependentHoles.GetCount());
    for (uint32_t i = 0; i < hole->m_arrDependentHoles.GetCount(); ++i) {
        const CHoleRatio* link = hole->m_arrDependentHoles.GetAt(i);
        CKeyHole* dependent = PeekHole(link->m_nDependentHole);
        if (!dependent) continue;
        dependent->m_fStartAngle = dependent->m_fAngle;
        dependent->m_fAngle += step * link->m_fRatio;
    }
    // Setting the clock to 0 begins the turn animation, but only in State_TurnRunning.
    hole->m_fAngle += step;
    m_fTurnClock = 0.0f;
}

void CGGameRotateKeysLevelObject::ShowAllKeys() {
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i)
        m_arrKeys.GetAt(i)->m_blShown = true;
}

void CGGameRotateKeysLevelObject::HideKeyOf(const CKeyHole& hole) {
    if (CKeys* key = PeekKey(hole.m_nKeyIndex)) key->m_blShown = false;
}

// Only a board that is upright when this runs is scrambled. Otherwise the current angles are kept
// as the layout, and the reset angles stay as they were.
void CGGameRotateKeysLevelObject::InitBoard() {
    m_nState = State_Placing;
    m_blFinished = false;
    ShowAllKeys();
    const int32_t holes = GetHoleCount();
    const bool scrambled = AreHolesUpright(false);
    // A board of one hole has no hole to draw, and a count of 0 or below makes no turn.
    if (scrambled && holes >= 2) {
        const int32_t turns = std::min(m_nShuffleCount, kMaxShuffleTurns);
        // m_nTurnSteps keeps growing across calls, so the limit is measured from its value now.
        // For example, 7 turns on holes with 2 links each walk 21 steps, well inside the limit.
        const int64_t stop = m_nTurnSteps + kMaxShuffleWork;
        for (int32_t i = 0; i < turns && m_nTurnSteps < stop; ++i) {
            // Only the first holes-1 holes are drawn. For 4 holes a draw of 10 gives 10 % 3 = 1,
            // so hole 1. The last hole turns only through links. Each shuffle turn goes the
            // opposite way to the player's and plays the turn sound.
            const uint32_t draw = static_cast<uint32_t>(RandomValue());
            TurnHole(static_cast<int32_t>(draw % static_cast<uint32_t>(holes - 1)), -kTurnStep);
        }
    }
    // Drops any pending animation and empties every hole. A scrambled layout becomes the one
    // ResetBoard returns to.
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        CKeyHole* hole = m_arrHoles.GetAt(i);
        hole->m_fShownAngle = hole->m_fStartAngle = hole->m_fAngle;
        hole->m_blHoldsKey = false;
        if (scrambled) hole->m_fResetAngle = hole->m_fAngle;
    }
    // A clock at the full rotate time means no turn is running.
    m_fTurnClock = m_fRotateTime;
    // Set directly, not through SetEditingMode, which would copy the angles into the reset angles
    // again.
    m_blEditingMode = false;
}

// While placing, every key goes home and the holes empty. While turning or mid-turn, the keys stay
// in their holes (hidden again after ShowAllKeys) and every angle goes back to its reset angle,
// which cancels any running animation. In other states only the keys are shown.
void CGGameRotateKeysLevelObject::ResetBoard() {
    ShowAllKeys();
    if (m_nState == State_Placing) {
        m_blFinished = false;
        for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
            m_arrHoles.GetAt(i)->m_blHoldsKey = false;
    } else if (m_nState == State_Turning || m_nState == State_TurnRunning) {
        for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
            CKeyHole* hole = m_arrHoles.GetAt(i);
            HideKeyOf(*hole);
            hole->m_fShownAngle = hole->m_fStartAngle = hole->m_fAngle = hole->m_fResetAngle;
        }
    }
}

void CGGameRotateKeysLevelObject::RestoreReadBoard() {
    ResetBoard();
    // For a board read mid-turn, ResetBoard has already put the angles back to their reset angles.
    // A solved board keeps its angles.
    if (m_nState < State_Turning || m_nState > State_Solved) return;
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        CKeyHole* hole = m_arrHoles.GetAt(i);
        hole->m_blHoldsKey = true;
        HideKeyOf(*hole);
    }
}

// Only the drawn angle becomes 0, so AreHolesUpright still judges the real angles.
void CGGameRotateKeysLevelObject::SolveAtOnce() {
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        CKeyHole* hole = m_arrHoles.GetAt(i);
        hole->m_fShownAngle = 0.0f;
        hole->m_blHoldsKey = true;
        HideKeyOf(*hole);
    }
    CompleteGame();
}

// Turning on shows the real angles and empties the holes. Turning off makes the current layout the
// one ResetBoard returns to.
void CGGameRotateKeysLevelObject::SetEditingMode(bool on) {
    m_blEditingMode = on;
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        CKeyHole* hole = m_arrHoles.GetAt(i);
        if (on) {
            hole->m_fShownAngle = hole->m_fStartAngle = hole->m_fAngle;
            hole->m_blHoldsKey = false;
        } else {
            hole->m_fResetAngle = hole->m_fAngle;
        }
    }
}

// Animates only when the base update returns 0 and a turn is running. Progress is linear: with a
// rotate time of 1.5 and the clock at 0.75, a hole going from 0 to 0.785 shows 0.3927. Once the
// clock reaches the rotate time, the angles snap to their targets and the board is judged. A
// rotate time of 0 or less snaps on the first update, with no division.
int32_t CGGameRotateKeysLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done == 0 && m_nState == State_TurnRunning) {
        m_fTurnClock += dt;
        const bool running = m_fRotateTime > m_fTurnClock;
        for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
            CKeyHole* hole = m_arrHoles.GetAt(i);
            if (running) {
                hole->m_fShownAngle = hole->m_fStartAngle +
                                      (hole->m_fAngle - hole->m_fStartAngle) * m_fTurnClock / m_fRotateTime;
            } else {
                hole->m_fStartAngle = hole->m_fShownAngle = hole->m_fAngle;
            }
        }
        // Solved needs every hole upright and holding its key. Otherwise the board waits for the
        // next click.
        if (!running) m_nState = AreHolesUpright(true) ? State_Solved : State_Turning;
    }
    // Runs on every update while solved, so CompleteGame is called each tick in that state.
    if (m_nState == State_Solved) {
        CompleteGame();
        m_blFinished = true;
    }
    return done;
}

// ---- Input ----

CGVec2 CGGameRotateKeysLevelObject::InputPoint(float x, float y) const {
    // The origin is m_vPos plus the centre of m_rcGame. For example, with m_vPos (100,50) and
    // m_rcGame (0,0)-(200,100), the point (250,120) becomes (50,20).
    return CGVec2{x - m_vPos.x - (m_rcGame.left + m_rcGame.right) * 0.5f,
                  y - m_vPos.y - (m_rcGame.top + m_rcGame.bottom) * 0.5f};
}

// Later keys are drawn over earlier ones, so the last hit wins. A hidden key, already in its hole,
// cannot be picked.
int32_t CGGameRotateKeysLevelObject::PickKey(const CGVec2& p) const {
    int32_t hit = -1;
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i) {
        const CKeys* key = m_arrKeys.GetAt(i);
        if (key->m_blShown && HitsAt(key->m_pGeomNorm, p, key->m_vPos)) hit = static_cast<int32_t>(i);
    }
    return hit;
}

int32_t CGGameRotateKeysLevelObject::PickHole(const CGVec2& p) const {
    int32_t hit = -1;
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        const CKeyHole* hole = m_arrHoles.GetAt(i);
        if (HitsAt(hole->m_pGeomNorm, p, hole->m_vPos)) hit = static_cast<int32_t>(i);
    }
    return hit;
}

// A held key is let go and is drawn at home again.
bool CGGameRotateKeysLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHoveredHole = m_nHoveredKey = m_nHeldKey = -1;
    return true;
}

// While placing, a held key follows the pointer and the hole under it is tracked; with no key
// held, the key under the pointer is. During a running turn outside editing mode, the pointer is
// not tracked.
bool CGGameRotateKeysLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blFinished || m_nState == State_Solved) return false;
    const CGVec2 p = InputPoint(x, y);
    if (m_nState == State_Placing) {
        if (CKeys* held = PeekKey(m_nHeldKey)) {
            held->m_vHeldPos = p;
            m_nHoveredHole = PickHole(p);
        } else {
            m_nHoveredKey = PickKey(p);
        }
    } else if (m_nState == State_Turning || m_blEditingMode) {
        m_nHoveredHole = PickHole(p);
    }
    return true;
}

// The first click while placing picks up the key under the pointer, if any. The hover index is
// cleared so the key draws as held.
bool CGGameRotateKeysLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blFinished || m_nState == State_Solved) return false;
    const CGVec2 p = InputPoint(x, y);
    if (m_nState == State_Placing && m_nHeldKey < 0) {
        m_nHeldKey = PickKey(p);
        if (CKeys* key = PeekKey(m_nHeldKey)) {
            PlaySound(m_strSndTakeKey);
            key->m_vHeldPos = p;
        }
        m_nHoveredKey = -1;
    } else if (m_nState == State_Placing) {
        CKeyHole* hole = PeekHole(PickHole(p));
        CKeys* key = PeekKey(m_nHeldKey);
        if (hole && key) {
            if (hole->m_nKeyIndex == m_nHeldKey) {
                hole->m_blHoldsKey = true;
                key->m_blShown = false;
                // Checked before the sound plays: the last key in switches the board to turning.
                if (AreAllKeysIn()) m_nState = State_Turning;
                PlaySound(m_strSndEnterKey);
            } else {
                PlaySound(m_strSndReturnKey);
                key->m_vHeldPos = key->m_vPos;
            }
            m_nHoveredHole = m_nHeldKey = -1;
        }
    } else if (m_nState == State_Turning || m_blEditingMode) {
        const int32_t hole = PickHole(p);
        // In editing mode a click turns the hole backwards with no animation. The result becomes
        // every hole's reset, shown and start angle, so the new layout is kept.
        if (hole >= 0 && m_blEditingMode) {
            TurnHole(hole, -kTurnStep);
            for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
                CKeyHole* h = m_arrHoles.GetAt(i);
                h->m_fResetAngle = h->m_fShownAngle = h->m_fStartAngle = h->m_fAngle;
            }
        } else if (hole >= 0) {
            // A player's turn goes forwards and runs the animation. Further clicks are ignored
            // until it ends, since this branch needs State_Turning.
            TurnHole(hole, kTurnStep);
            m_nState = State_TurnRunning;
        }
    }
    return true;
}

bool CGGameRotateKeysLevelObject::OnCommandString(const CGString& command) {
    const EGameCommandWord word = MatchExactSkipOrReset(command);
    // Skip and reset are separate checks; any other word does nothing and still counts as handled.
    if (word == EGameCommandWord::Skip) SolveAtOnce();
    if (word == EGameCommandWord::Reset) ResetBoard();
    return true;
}

// ---- Drawing and resources ----

bool CGGameRotateKeysLevelObject::Render(CGERenderer* renderer) {
    // PushPositionMatrix is paired with the PopWorldMatrix at the end. Holes are drawn first, so
    // keys always lie on top.
    if (!renderer) return false;
    const float alpha = GetAlpha();
    PushPositionMatrix(renderer);
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i) {
        CKeyHole* hole = m_arrHoles.GetAt(i);
        const bool over =
            static_cast<int32_t>(i) == m_nHoveredHole && (m_blEditingMode || m_nState == State_Turning ||
                                                          (m_nState == State_Placing && !hole->m_blHoldsKey));
        hole->Draw(renderer, over, alpha);
    }
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // Hover wins over held, but picking a key clears the hover, so a held key draws held.
        const int32_t kind = index == m_nHoveredKey ? CKeys::Draw_Over
                             : index == m_nHeldKey  ? CKeys::Draw_Held
                                                    : CKeys::Draw_Normal;
        m_arrKeys.GetAt(i)->Draw(renderer, kind, alpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

void CGGameRotateKeysLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // The base object's resources go first, then the holes', then the keys'. OnRecreateResources
    // and OnFreeResources keep the same order.
    CGLevelObject::PrecacheResources(renderer, sound);
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
        m_arrHoles.GetAt(i)->PrecacheResources(renderer);
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i)
        m_arrKeys.GetAt(i)->PrecacheResources(renderer);
}

void CGGameRotateKeysLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
        m_arrHoles.GetAt(i)->OnRecreateResources(renderer, kind);
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i)
        m_arrKeys.GetAt(i)->OnRecreateResources(renderer, kind);
}

void CGGameRotateKeysLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
        m_arrHoles.GetAt(i)->OnFreeResources(renderer, kind);
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i)
        m_arrKeys.GetAt(i)->OnFreeResources(renderer, kind);
}

bool CGGameRotateKeysLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGVec3 offset = m_vPos;
    // The world position replaces m_vPos as the offset only when world is set.
    if (world) WorldPosOf(m_vPos, offset);
    *out = m_rcGame;
    out->OffsetVec3(offset);
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRotateKeysLevelObject)

void CGGameRotateKeysLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The order here must match ReadGame word for word. In the state record the lists carry only
    // counts and presence words, and the elements' own parts follow in WriteStateTail.
    WriteGameHead(w, state, kRotateKeysVersion);
    w.WriteRect(m_rcGame);
    w.WriteInt32(m_nShuffleCount);
    w.WriteFloat(m_fRotateTime);
    // The state record keeps the elements' parts after the object's (WriteStateTail).
    if (state) {
        WritePresentElements(w, m_arrHoles, Nothing<CKeyHole>);
        WritePresentElements(w, m_arrKeys, Nothing<CKeys>);
    } else {
        WritePresentElements(w, m_arrHoles, [&w](CKeyHole& hole) { hole.SaveRecord(w); });
        WritePresentElements(w, m_arrKeys, [&w](CKeys& key) { key.SaveRecord(w); });
    }
    w.WriteString(m_strSndTakeKey);
    w.WriteString(m_strSndReturnKey);
    w.WriteString(m_strSndEnterKey);
    w.WriteString(m_strSndRotateKey);
    w.WriteInt32(m_nState);
}

void CGGameRotateKeysLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    // Only the level record sets services here; a state read sets them in ReadStateTail once the
    // element parts are in.
    if (!state) SetServices(renderer, sound);
    // The old board is dropped first, so a failed read leaves no elements.
    ReleaseElements();
    const int32_t version = ReadGameHead(r, state, kRotateKeysVersion);
    m_rcGame = r.ReadRect();
    m_nShuffleCount = r.ReadInt32();
    m_fRotateTime = r.ReadFloat();
    if (state) {
        ReadPresentElements(r, m_arrHoles, Nothing<CKeyHole>);
        ReadPresentElements(r, m_arrKeys, Nothing<CKeys>);
    } else {
        ReadPresentElements(r, m_arrHoles,
                            [&](CKeyHole& hole) { hole.LoadRecord(r, renderer, createResources); });
        ReadPresentElements(r, m_arrKeys, [&](CKeys& key) { key.LoadRecord(r, renderer, createResources); });
    }
    // A record from before version 2 leaves the sound names as they were, and one before version 3
    // leaves the state as it was.
    if (version >= 2) {
        r.ReadString(m_strSndTakeKey);
        r.ReadString(m_strSndReturnKey);
        r.ReadString(m_strSndEnterKey);
        r.ReadString(m_strSndRotateKey);
    }
    if (version >= 3) m_nState = r.ReadInt32();
    if (!r.Ok()) {
        ReleaseElements();
        return;
    }
    // A state read waits for ReadStateTail, whose element parts the board needs before it is
    // restored.
    if (!state) RestoreReadBoard();
}

// Holes then keys, in list order, which is the order ReadStateTail reads them. The counts come
// from the lists WriteGame wrote.
void CGGameRotateKeysLevelObject::WriteStateTail(CGRecordWriter& main, CGRecordWriter* second) {
    for (uint32_t i = 0; i < m_arrHoles.GetCount(); ++i)
        m_arrHoles.GetAt(i)->SaveState(main, second);
    for (uint32_t i = 0; i < m_arrKeys.GetCount(); ++i)
        m_arrKeys.GetAt(i)->SaveState(main, second);
}

void CGGameRotateKeysLevelObject::ReadStateTail(CGRecordReader& main, CGRecordReader* second,
                                                CGERenderer* renderer, CGSndManager* sound, bool build) {
    // Each loop stops once the main reader fails. A failure on either reader drops the whole
    // board.
    for (uint32_t i = 0; i < m_arrHoles.GetCount() && main.Ok(); ++i)
        m_arrHoles.GetAt(i)->LoadState(main, second, renderer, build);
    for (uint32_t i = 0; i < m_arrKeys.GetCount() && main.Ok(); ++i)
        m_arrKeys.GetAt(i)->LoadState(main, second, renderer, build);
    if (!main.Ok() || (second && !second->Ok())) {
        ReleaseElements();
        return;
    }
    SetServices(renderer, sound);
    RestoreReadBoard();
}

// The names match the array rows of the parameter table.
std::vector<SMiniGameArray> CGGameRotateKeysLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrHoles", m_arrHoles), MiniGameArray(u"m_arrKeys", m_arrKeys)};
}

// ---- Properties ----

namespace {
using CGRotateKeys = CGGameRotateKeysLevelObject;
} // namespace

// The rows are chained to the level object's table, so the base parameters follow these.
constinit const CGParamRow CGGameRotateKeysLevelObject::s_paramRows[] = {
    ParamSection(u"Rotate Keys Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGRotateKeys::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGRotateKeys::m_rcGame>(),
    ParamRow(u"m_arrHoles", EPT_ARRAY, u"Holes"),
    ParamRow(u"m_arrKeys", EPT_ARRAY, u"Keys"),
    ParamRow(u"m_nShuffleCount", EPT_INT, u"Shuffle Count").Member<&CGRotateKeys::m_nShuffleCount>(),
    ParamRow(u"m_fRotateTime", EPT_FLOAT, u"RotateTime").Member<&CGRotateKeys::m_fRotateTime>(),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGRotateKeys::m_blEditingMode>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Routed through SetEditingMode, so toggling in the editor also updates the angles and
            // empties the holes.
            static_cast<CGRotateKeys*>(self)->SetEditingMode(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_strSndTakeKey", EPT_STRING, u"Take Key Sound").Member<&CGRotateKeys::m_strSndTakeKey>(),
    ParamRow(u"m_strSndReturnKey", EPT_STRING, u"Return Key Sound")
        .Member<&CGRotateKeys::m_strSndReturnKey>(),
    ParamRow(u"m_strSndEnterKey", EPT_STRING, u"Enter Key Sound").Member<&CGRotateKeys::m_strSndEnterKey>(),
    ParamRow(u"m_strSndRotateKey", EPT_STRING, u"Rotate Key Sound")
        .Member<&CGRotateKeys::m_strSndRotateKey>(),
    MiniGameCommandRow<&CGRotateKeys::InitBoard>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGRotateKeys::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGRotateKeys::ResetBoard>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Rotate Keys Level Object"),
};
constinit const CGParamTable CGGameRotateKeysLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
