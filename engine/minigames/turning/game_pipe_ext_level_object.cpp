// The quarter-turn puzzle.
#include "engine/minigames/turning/game_pipe_ext_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// Written into the head of both the level and the state record; ReadGame reads the head back
// without comparing it to this value.
constexpr int32_t kRecordVersion = 1;
// The float nearest π/2: an element at rotation r is drawn r times this far round, so rotation 3
// is about 4.712 radians.
constexpr float kQuarterTurn = 1.5707964f;
// A shuffle that leaves every element right is drawn again, this many times at most.
constexpr int32_t kMaxShuffleRounds = 64;
} // namespace

// ---- Elements ----

CGGamePipeExtLevelObject::CGPipeElement::~CGPipeElement() {
    // Lets go of the element's geometry before the base destructor runs.
    m_pGeometry = nullptr;
}

void CGGamePipeExtLevelObject::CGPipeElement::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeometry.Reset(geometry);
}

CGMatrix CGGamePipeExtLevelObject::CGPipeElement::Turn() {
    // The caller has to write the returned matrix back into m_mtrxWorld after its one draw or hit
    // test; otherwise each call would stack another turn onto the geometry's own placement.
    const CGMatrix kept = m_pGeometry->m_mtrxWorld;
    CGMatrix turn;
    // The inverse z rotation of rotation × quarter turn; rotation 2, for example, is about 3.1416
    // radians, which a symmetric element survives unchanged.
    turn.SetRotationZInverse(static_cast<float>(m_nRotation) * kQuarterTurn);
    turn.MultiplyTo(m_pGeometry->m_mtrxWorld, kept);
    return kept;
}

bool CGGamePipeExtLevelObject::CGPipeElement::HitTest(float x, float y, float* depth) {
    // Turn dereferences the geometry, so an element without one can never be hit and never be
    // turned by a click.
    if (!m_pGeometry) return false;
    const CGMatrix kept = Turn();
    const bool hit = m_pGeometry->HitTest(x, y, depth);
    // Restores the matrix Turn saved, so the next draw starts from the untouched placement again.
    m_pGeometry->m_mtrxWorld = kept;
    return hit;
}

constinit const CGParamRow CGGamePipeExtLevelObject::CGPipeElement::s_paramRows[] = {
    ParamRow(u"m_blSymmetry", EPT_BOOL, u"Symmetry").Member<&CGPipeElement::m_blSymmetry>(),
    // Only a render geometry is taken; anything else leaves the element as it is.
    ParamRow(u"m_pGeometry", EPT_OBJECT, u"Geometry")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGPipeElement*>(self)->m_pGeometry;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (!object || object->GetClassID() != CGExpSimpleGeometryR::kClassID) return false;
            static_cast<CGPipeElement*>(self)->SetGeometry(static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        }),
};
// No parent table, so these two rows are all the editor shows for an element.
constinit const CGParamTable CGGamePipeExtLevelObject::CGPipeElement::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGamePipeExtLevelObject::CGGamePipeExtLevelObject() : CGPipeGameLevelObject(u"pipe_ext_", kClassID) {}

CGGamePipeExtLevelObject::~CGGamePipeExtLevelObject() = default;

void CGGamePipeExtLevelObject::CleanUp() {
    // The shared pipe resources go first, then the elements; m_nUnsolved keeps its value.
    CleanUpPipe();
    m_arrPuzzle.ReleaseItems();
}

// The slots point into the elements themselves, so they stay valid only while the array is not
// changed.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGamePipeExtLevelObject::GeometrySlots() {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots;
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        slots.push_back(&m_arrPuzzle.GetAt(i)->m_pGeometry);
    return slots;
}

void CGGamePipeExtLevelObject::Shuffle() {
    // If every round comes out all right, the loop ends with m_nUnsolved at 0, so IsInputConsumed
    // answers false and clicks are ignored.
    for (int32_t round = 0; round < kMaxShuffleRounds; ++round) {
        // Recounted from scratch each round, since every rotation is drawn again.
        m_nUnsolved = 0;
        for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            CGPipeElement* e = m_arrPuzzle.GetAt(i);
            // An element without geometry could never be turned back.
            e->m_nRotation = e->m_pGeometry ? RandomValue() % 4 : 0;
            m_nUnsolved += e->IsRight() ? 0 : 1;
        }
        // At least one element is off, so the puzzle can be played; a single non-symmetric element
        // comes out right in about one round of four.
        if (m_nUnsolved > 0) return;
        bool turnable = false;
        for (uint32_t i = 0; i < m_arrPuzzle.GetCount() && !turnable; ++i)
            turnable = m_arrPuzzle.GetAt(i)->m_pGeometry != nullptr;
        // With no element holding a geometry every rotation is forced to 0, so further rounds
        // cannot change the outcome.
        if (!turnable) return;
    }
}

void CGGamePipeExtLevelObject::Solve() {
    // Rotation 0 is right whatever the symmetry flag says.
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        m_arrPuzzle.GetAt(i)->m_nRotation = 0;
    PlayGameSound(m_pSound);
    CompleteGame();
    m_nUnsolved = 0;
}

// Elements are tried in array order and depth is not asked for, so on overlap the earliest element
// wins, not the nearest.
int32_t CGGamePipeExtLevelObject::FindElementAt(float x, float y) {
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        if (m_arrPuzzle.GetAt(i)->HitTest(x, y, nullptr)) return static_cast<int32_t>(i);
    return -1;
}

bool CGGamePipeExtLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // A solved puzzle, or one whose shuffle left it all right, takes no clicks.
    if (m_nUnsolved == 0) return false;
    // Screen point to puzzle point: the object's position and the game rect's top-left corner are
    // taken off.
    const int32_t i = FindElementAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
    if (i < 0) return false;
    CGPipeElement* e = PeekElement(i);
    // The count is adjusted on both sides of the turn: for a symmetric element 1→2 goes from off
    // to right (net −1), 2→3 from right to off (net +1).
    if (e->IsRight()) ++m_nUnsolved;
    // Wraps 3 back to 0; a negative or larger rotation, such as one read from a record, also goes
    // straight to 0.
    e->m_nRotation = e->m_nRotation >= 3 || e->m_nRotation < 0 ? 0 : e->m_nRotation + 1;
    if (e->IsRight()) --m_nUnsolved;
    PlayGameSound(m_pSound);
    // Completion fires on the click that makes the last element right.
    if (m_nUnsolved == 0) CompleteGame();
    return true;
}

bool CGGamePipeExtLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        CGPipeElement* e = m_arrPuzzle.GetAt(i);
        // Elements without geometry are not drawn, as Turn needs one.
        if (!e->m_pGeometry) continue;
        const CGMatrix kept = e->Turn();
        e->m_pGeometry->Render(renderer);
        e->m_pGeometry->m_mtrxWorld = kept;
    }
    // Matches the PushGameMatrix above.
    renderer->PopWorldMatrix();
    return true;
}

// ---- The element array ----

std::vector<SMiniGameArray> CGGamePipeExtLevelObject::EditArrays() {
    // The one editor array, under the same name as its param row.
    return {MiniGameArray(u"m_arrPuzzle", m_arrPuzzle)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGamePipeExtLevelObject)

void CGGamePipeExtLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame has to take the fields in this same order.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nUnsolved);
    w.WriteInt32(GetElementCount());
    // Stops once the writer fails; each element is written as its geometry (level record only),
    // its rotation, then a symmetry byte.
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount() && w.Ok(); ++i) {
        CGPipeElement* e = m_arrPuzzle.GetAt(i);
        // The state record keeps the geometries in its second stream.
        if (!state) WriteGameGeometry(w, e->m_pGeometry, u"element geometry");
        w.WriteInt32(e->m_nRotation);
        w.WriteBool8(e->m_blSymmetry);
    }
}

void CGGamePipeExtLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                        CGSndManager* sound, bool createResources) {
    // Services are only set when a sound manager is passed.
    if (sound) CGMiniGameLevelObject::SetServices(renderer, sound);
    ReadFixedGameHead(r); // the version word is read and not gated on
    r.ReadString(m_strSndFilename);
    // The stored count is trusted as read, not recounted from the rotations.
    m_nUnsolved = r.ReadInt32();
    m_arrPuzzle.ReleaseItems();
    // An element holds at least its rotation and symmetry (and a presence word in the level).
    const int32_t count = r.ReadListCount(state ? 5 : 9);
    // 5 is a 4-byte rotation plus the 1-byte symmetry flag; 9 adds the 4-byte presence word. An
    // element is kept only if all of its own fields read.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto e = TRefPtr<CGPipeElement>::Adopt(new CGPipeElement());
        if (!state) ReadGameGeometry(r, &e->m_pGeometry, renderer, createResources, u"element geometry");
        e->m_nRotation = r.ReadInt32();
        e->m_blSymmetry = r.ReadBool8();
        if (r.Ok()) m_arrPuzzle.AppendRef(e);
    }
    // A failed read empties the whole array rather than keeping the elements read so far, while
    // m_nUnsolved keeps its stored value.
    if (!r.Ok()) m_arrPuzzle.ReleaseItems();
    // Runs whether or not the read succeeded.
    LoadSounds();
}

// ---- Properties ----

constinit const CGParamRow CGGamePipeExtLevelObject::s_paramRows[] = {
    ParamSection(u"PipeExt Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGamePipeExtLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGamePipeExtLevelObject::m_rcGame>(),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Puzzle Array"),
    MiniGameSoundRow<&CGGamePipeExtLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameCommandRow<&CGGamePipeExtLevelObject::Shuffle>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGamePipeExtLevelObject::Solve>(u"m_btnSkip", u"Skip Game"),
    ParamSectionEnd(u"__PipeExt Level Object"),
};
// Chains to CGLevelObject's table, so the base level-object rows are part of this table as well.
constinit const CGParamTable CGGamePipeExtLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
