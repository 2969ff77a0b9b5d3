// The assembly puzzle.
#include "engine/minigames/pick_place/game_construct_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/help_text_row.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_hit.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// WriteGame always writes this version. ReadGame reads the drag cursor name only from version 2
// and the show-slot flag only from version 3, so older records leave those members as they were.
constexpr int32_t kRecordVersion = 3;
// Shown by the help row near the end of the property table below.
constexpr char16_t kHelpText[] = u"Тут будут правила создания миниигры и все ее команды";

using Game = CGGameConstructLevelObject;
using Part = CGGameConstructLevelObject::CGConstructElement;

// Adds each component; used to shift a part's current offset by a geometry's origin.
CGVec3 Plus(const CGVec3& a, const CGVec3& b) {
    return CGVec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// A null geometry draws nothing, so a part with an empty slot just skips that layer. The alpha is
// set on the geometry right before each render, so every draw applies its own alpha.
void DrawGeometry(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float alpha) {
    if (!geometry) return;
    geometry->SetAlpha(alpha);
    geometry->Render(renderer);
}

} // namespace

// ---- Parts ----

Part::~CGConstructElement() = default;

// The order is the record layout. WriteGame, ReadGame, SaveState and LoadState all walk this list,
// so reordering it breaks existing records. The pointers address this part's own members and stay
// valid only while the part lives.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> Part::Geometries() {
    return {&m_pSourceGeometry, &m_pCollisSourceGeometry, &m_pOverSourceGeometry,
            &m_pCursorGeometry, &m_pSlotGeometry,         &m_pDestGeometry};
}

// Only a part in state 0 (not yet fitted) can be picked. A part with no collision geometry is
// never hit, even if its source geometry is drawn. The depth is filled by the geometry's hit test
// so FindNearestGameHit can compare hits.
bool Part::HitTestSource(float x, float y, float* depth) {
    return m_pCollisSourceGeometry && m_nState == 0 && m_pCollisSourceGeometry->HitTest(x, y, depth);
}

// Offset plus the origin of the cursor geometry, or of the destination geometry when there is no
// cursor; with neither, it is just the offset. Example: m_vCurPos (5,0,0) and cursor origin
// (10,20,0) give a pivot of (15,20,0).
CGVec3 Part::GetPivot() const {
    CGExpSimpleGeometryR* g = m_pCursorGeometry ? m_pCursorGeometry : m_pDestGeometry;
    return g ? Plus(m_vCurPos, GeometryOrigin(g)) : m_vCurPos;
}

// Keeps the pivot-to-offset difference and moves the offset so the pivot lands on the target.
// Example: origin (10,20,0) and target (30,40,0) give m_vCurPos (20,20,0), and GetPivot then
// returns (30,40,0).
void Part::MovePivotTo(const CGVec3& to) {
    const CGVec3 pivot = GetPivot();
    m_vCurPos = CGVec3{to.x - (pivot.x - m_vCurPos.x), to.y - (pivot.y - m_vCurPos.y),
                       to.z - (pivot.z - m_vCurPos.z)};
}

// Prefers the collision geometry, the one HitTestSource picks by, then the source geometry, then
// zero.
CGVec3 Part::GetSourceOrigin() const {
    CGExpSimpleGeometryR* g = m_pCollisSourceGeometry ? m_pCollisSourceGeometry : m_pSourceGeometry;
    return g ? GeometryOrigin(g) : CGVec3{};
}

// Where OnMouseLBtnDown spawns the particle copy for a fitted part; zero when there is no
// destination geometry.
CGVec3 Part::GetDestOrigin() const {
    return m_pDestGeometry ? GeometryOrigin(m_pDestGeometry) : CGVec3{};
}

// Its first two choices match GetPivot's, so when a cursor or destination geometry exists, the
// drawn geometry and the pivot refer to the same origin.
CGExpSimpleGeometryR* Part::MovingGeometry() const {
    return m_pCursorGeometry ? m_pCursorGeometry : m_pDestGeometry ? m_pDestGeometry : m_pSourceGeometry;
}

// The slot is tested untransformed and the moving geometry at the m_vCurPos translation, the same
// translation Render pushes for the held part. With no slot or no moving geometry the flags are
// left as they were.
void Part::UpdateOverSlot() {
    CGExpSimpleGeometryR* moving = MovingGeometry();
    if (!m_pSlotGeometry || !moving) return;
    CGMatrix at;
    at.SetTranslation(m_vCurPos.x, m_vCurPos.y, m_vCurPos.z);
    const bool over = m_pSlotGeometry->IntersectsUnder(kIdentityMatrix, moving, at);
    // Only the OverSlot bit changes; Held and Hovered are kept.
    m_dwStateFlags = over ? m_dwStateFlags | OverSlot : m_dwStateFlags & ~OverSlot;
}

// Editor rows for the six geometry slots; each accepts only objects of the simple geometry class.
constinit const CGParamRow Part::s_paramRows[] = {
    MiniGameObjectRow<&Part::m_pSourceGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pSourceGeometry",
                                                                                u"Source Geometry"),
    MiniGameObjectRow<&Part::m_pCollisSourceGeometry, CGExpSimpleGeometryR::kClassID>(
        u"m_pCollisSourceGeometry", u"Collis Source Geometry"),
    MiniGameObjectRow<&Part::m_pOverSourceGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pOverSourceGeometry",
                                                                                    u"Over Geometry"),
    MiniGameObjectRow<&Part::m_pCursorGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pCursorGeometry",
                                                                                u"Cursor Geometry"),
    MiniGameObjectRow<&Part::m_pSlotGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pSlotGeometry",
                                                                              u"Slot Geometry"),
    MiniGameObjectRow<&Part::m_pDestGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pDestGeometry",
                                                                              u"Dest Geometry"),
};
// No parent table, so a part exposes only these six rows.
constinit const CGParamTable Part::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameConstructLevelObject::CGGameConstructLevelObject() : TGameResourceHost(u"construct_") {
    m_nCLSID = kClassID;
    // AutoLogic is made available but is not in the starting flags, so it stays off until switched
    // on.
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | EGLevObjFlags_AutoLogic;
}

CGGameConstructLevelObject::~CGGameConstructLevelObject() {
    // Runs the full cleanup so the parts, effect and sound references are released when the object
    // is destroyed.
    CleanUp();
}

void CGGameConstructLevelObject::CleanUp() {
    // The held and hovered references are cleared before the parts array is released, so no stale
    // reference keeps a part alive.
    m_pDragged.Reset();
    m_pHovered.Reset();
    m_pPSEffect.Reset();
    ReleaseGameSound(m_pSound);
    m_arrPSInstances.Clear();
    m_arrPuzzle.ReleaseItems();
    // Finishes with the base cleanup variant that keeps the object's flags.
    CleanUpKeepingFlags();
}

bool CGGameConstructLevelObject::LoadSounds() {
    // Loads the sound named by m_strSndFilename, played on each fit and by Solve.
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// Adopt gives the new part its first reference, and AppendRef adds the array's own. When the local
// pointer goes away, the array is left as the only owner. If the append fails, null is returned
// and the local reference frees the part. The hover geometry is not set here and stays null.
Part* CGGameConstructLevelObject::AddPart(CGExpSimpleGeometryR* source, CGExpSimpleGeometryR* collision,
                                          CGExpSimpleGeometryR* cursor, CGExpSimpleGeometryR* slot,
                                          CGExpSimpleGeometryR* dest) {
    auto part = TRefPtr<Part>::Adopt(new Part());
    part->m_pSourceGeometry.Reset(source);
    part->m_pCollisSourceGeometry.Reset(collision);
    part->m_pCursorGeometry.Reset(cursor);
    part->m_pSlotGeometry.Reset(slot);
    part->m_pDestGeometry.Reset(dest);
    return m_arrPuzzle.AppendRef(part.Get()) ? part.Get() : nullptr;
}

// ---- Play ----

void CGGameConstructLevelObject::InitGame() {
    // Resets only m_nState; the flags, offsets, and the held and hovered parts are left untouched.
    for (int32_t i = 0; i < GetPartCount(); ++i)
        PeekPart(i)->m_nState = 0;
    // Every part counts, even one without geometry that can never be hit or fitted.
    m_nUnsolved = GetPartCount();
}

int32_t CGGameConstructLevelObject::FindElementAt(float x, float y) {
    // The point is game-local (the mouse handlers subtract the position and the game rect's
    // corner). Callers treat a negative result as no hit.
    return FindNearestGameHit(
        GetPartCount(), [&](int32_t i, float* depth) { return PeekPart(i)->HitTestSource(x, y, depth); });
}

void CGGameConstructLevelObject::SetDragged(Part* part) {
    // Any previously held part loses its flags first. Clearing the hover means the later plain
    // assignment of Held leaves this part with no Hovered or OverSlot bit.
    DropDragged();
    SetHovered(nullptr);
    m_pDragged.Reset(part);
    // Puts the pivot on the source origin, so the held geometry appears where the part lay.
    part->MovePivotTo(part->GetSourceOrigin());
    part->m_dwStateFlags = Part::Held;
}

void CGGameConstructLevelObject::DropDragged() {
    // Clears every flag, so a dropped part is neither Held nor OverSlot. A fitted part keeps state
    // 1; any other part returns to its source.
    if (m_pDragged) m_pDragged->m_dwStateFlags = 0;
    m_pDragged.Reset();
}

void CGGameConstructLevelObject::SetHovered(Part* part) {
    // At most one part carries Hovered: the old part's bit is cleared before the new one is set.
    if (m_pHovered) m_pHovered->m_dwStateFlags &= ~Part::Hovered;
    m_pHovered.Reset(part);
    if (part) part->m_dwStateFlags |= Part::Hovered;
}

bool CGGameConstructLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Two-click scheme: a click while a part is held drops it, and otherwise a click tries to pick
    // one up.
    if (Part* part = m_pDragged.Get()) {
        // OverSlot comes from the last UpdateOverSlot in OnMouseOver. A click with no move since
        // pickup sees the flags SetDragged cleared, so that part is not fitted.
        if (part->m_dwStateFlags & Part::OverSlot) {
            part->m_nState = 1;
            // A fitted part has state 1, which HitTestSource rejects, so in play each part lowers
            // the count at most once.
            --m_nUnsolved;
            SpawnParticleCopy(m_arrPSInstances, m_pPSEffect.Get(), part->GetDestOrigin());
            PlayGameSound(m_pSound);
            // Example: with 3 parts, the third fit brings the count to 0 and completes the game.
            if (m_nUnsolved == 0) CompleteGame();
        }
        DropDragged();
        return false;
    }
    // Once solved, clicks pick nothing up.
    if (m_nUnsolved == 0) return false;
    // Stored so the first move after a pickup is measured from the click point.
    m_vLastMouse = CGVec3{x, y, 0.0f};
    // Converts to the same game-local frame the hover test in OnMouseOver uses.
    const int32_t i = FindElementAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
    if (i < 0) return false;
    SetDragged(PeekPart(i));
    return true;
}

bool CGGameConstructLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (Part* part = m_pDragged.Get()) {
        // The part moves by the mouse delta, and the move is undone if the new pivot falls outside
        // the bounding rect; z never changes. Example: last mouse (100,100), now (110,95), offset
        // (0,0,0) gives (10,-5,0).
        CGRect bounds{};
        GetBoundingRect(&bounds, true);
        const CGVec3 kept = part->m_vCurPos;
        part->m_vCurPos = CGVec3{kept.x + x - m_vLastMouse.x, kept.y + y - m_vLastMouse.y, kept.z};
        const CGVec3 pivot = part->GetPivot();
        if (!bounds.Contains(pivot.x, pivot.y)) part->m_vCurPos = kept;
        // Recomputed even after a refused move, so OverSlot always matches the kept offset.
        part->UpdateOverSlot();
        m_blShowDragCursor = true;
    } else {
        const int32_t i = FindElementAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
        if (i < 0) {
            SetHovered(nullptr);
        } else if (PeekPart(i) != m_pHovered.Get()) {
            SetHovered(PeekPart(i));
        }
        // The drag cursor shows over any pickable part.
        m_blShowDragCursor = i >= 0;
    }
    // Updated in both branches. After a refused move the stored point still advances, so the part
    // stays offset from the cursor from then on.
    m_vLastMouse = CGVec3{x, y, 0.0f};
    return true;
}

bool CGGameConstructLevelObject::UpdateMouseCursor(float x, float y, uint32_t flags) {
    // Falls back to the base cursor when no drag cursor is due, no cursor name is set, or there is
    // no frame.
    if (!m_blShowDragCursor || m_strDragTileCursor.GetLength() == 0 || !m_pFrame)
        return CGLevelObject::UpdateMouseCursor(x, y, flags);
    m_pFrame->SetMouseCursor(m_strDragTileCursor.GetText());
    return true;
}

// Unlike a fit by click, no particles spawn and the held and hovered parts stay as they are.
// m_nUnsolved is zeroed only after CompleteGame, so during that call GetUnsolved still reports the
// old count.
void CGGameConstructLevelObject::Solve() {
    for (int32_t i = 0; i < GetPartCount(); ++i)
        PeekPart(i)->m_nState = 1;
    PlayGameSound(m_pSound);
    CompleteGame();
    m_nUnsolved = 0;
}

int32_t CGGameConstructLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // Particles advance only when the base returns 0; a nonzero result is passed on with no
    // particle update.
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done == 0) m_arrPSInstances.Update(dt);
    return done;
}

// ---- Drawing ----

bool CGGameConstructLevelObject::ShowsSlotHint() {
    // Needs a held part that is over its slot and m_blShowSlot set. The VM pointer is adopted, so
    // the reference GetLogicVM hands out is released on return. With no VM the hint shows.
    Part* part = m_pDragged.Get();
    if (!part || !(part->m_dwStateFlags & Part::OverSlot) || !m_blShowSlot) return false;
    const auto vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
    return !(vm && vm->IsAdvancedMode());
}

bool CGGameConstructLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Draw order: all non-held parts, then the held part on top under its own translation, then
    // particles after the game matrix is popped.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    for (int32_t i = 0; i < GetPartCount(); ++i) {
        Part* part = PeekPart(i);
        if (part == m_pDragged.Get()) {
            // The held part is not drawn at its source; at most the slot hint is drawn in place.
            if (ShowsSlotHint()) DrawGeometry(renderer, part->m_pSlotGeometry, alpha);
        } else if (part->m_nState == 0) {
            // The hover geometry is used only when one is set; otherwise the source geometry
            // stays.
            const bool over = (part->m_dwStateFlags & Part::Hovered) && part->m_pOverSourceGeometry;
            DrawGeometry(renderer, over ? part->m_pOverSourceGeometry : part->m_pSourceGeometry, alpha);
        } else {
            // Fitted parts draw their destination geometry with no extra translation, in the place
            // it was built at.
            DrawGeometry(renderer, part->m_pDestGeometry, alpha);
        }
    }
    if (Part* part = m_pDragged.Get()) {
        // The same translation UpdateOverSlot tests with, so the drawn overlap and the fit test
        // agree.
        PushGameTranslation(renderer, part->m_vCurPos);
        DrawGeometry(renderer, part->MovingGeometry(), alpha);
        renderer->PopWorldMatrix();
    }
    // Pops the game matrix; every push in this method is paired with a pop.
    renderer->PopWorldMatrix();
    // Particles draw at full alpha whatever the object's alpha.
    m_arrPSInstances.Draw(renderer, 1.0f);
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameConstructLevelObject)

void CGGameConstructLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Layout: head, game rect, sound and cursor names, show-slot flag, epsilon, unsolved count,
    // particle effect (level only), part count, then per part a version word, six geometries
    // (level only) and the state. ReadGame reads in the same order.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strDragTileCursor);
    w.WriteBool8(m_blShowSlot);
    w.WriteFloat(m_fPlaceEpsilon);
    w.WriteInt32(m_nUnsolved);
    if (!state) WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
    w.WriteInt32(GetPartCount());
    for (int32_t i = 0; i < GetPartCount() && w.Ok(); ++i) {
        // A constant part version word; ReadGame reads it and ignores it.
        w.WriteInt32(1);
        // The state record keeps the geometries in its second stream.
        if (!state)
            for (TRefPtr<CGExpSimpleGeometryR>* slot : PeekPart(i)->Geometries())
                WriteGameGeometry(w, *slot, u"part geometry");
        w.WriteInt32(PeekPart(i)->m_nState);
    }
}

void CGGameConstructLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    // Versions older than the current one skip the fields added later, as the checks below show.
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    r.ReadString(m_strSndFilename);
    if (version >= 2) r.ReadString(m_strDragTileCursor);
    if (version >= 3) m_blShowSlot = r.ReadBool8();
    m_fPlaceEpsilon = r.ReadFloat();
    m_nUnsolved = r.ReadInt32();
    if (!state) ReadGameParticleSystem(r, m_pPSEffect, renderer, createResources ? 1 : 0, u"particle effect");
    // The held and hovered references are dropped before the old parts are released, so none
    // points at a discarded part.
    m_pDragged.Reset();
    m_pHovered.Reset();
    m_arrPuzzle.ReleaseItems();
    // A stored part holds its version word, six presence words (level) and its state.
    const int32_t count = r.ReadListCount(state ? 8 : 32);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Geometries start null. A level record fills them below; in a state record they stay null
        // until LoadState reads the second stream.
        Part* part = AddPart(nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!part) {
            r.Fail(u"parts");
            break;
        }
        // The part version word is skipped.
        r.ReadInt32();
        if (!state)
            for (TRefPtr<CGExpSimpleGeometryR>* slot : part->Geometries())
                ReadGameGeometry(r, slot, renderer, createResources, u"part geometry");
        part->m_nState = r.ReadInt32();
    }
    // On any failure the partly read list is dropped whole; m_nUnsolved keeps the value that was
    // read.
    if (!r.Ok()) m_arrPuzzle.ReleaseItems();
    // Services and sounds are set even after a failed read.
    SetServices(renderer, sound);
    LoadSounds();
}

bool CGGameConstructLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The base save runs first; if it fails, nothing is written to the second stream.
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The second stream carries what the state WriteGame skips: the particle effect, then each
    // part's version word and six geometries, in the order LoadState reads them.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) {
        WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
        // No part count is written. LoadState takes the count from the parts ReadGame rebuilt out
        // of the main stream, so both streams must come from the same save.
        for (int32_t i = 0; i < GetPartCount() && w.Ok(); ++i) {
            w.WriteInt32(1);
            for (TRefPtr<CGExpSimpleGeometryR>* slot : PeekPart(i)->Geometries())
                WriteGameGeometry(w, *slot, u"part geometry");
        }
    });
}

bool CGGameConstructLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                           CGSndManager* sound, int32_t flag) {
    // The base load runs first; if the main stream fails, the second is not read.
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& r) {
        ReadGameParticleSystem(r, m_pPSEffect, renderer, flag, u"particle effect");
        // The loop runs over the parts rebuilt from the main stream.
        for (int32_t i = 0; i < GetPartCount() && r.Ok(); ++i) {
            r.ReadInt32();
            for (TRefPtr<CGExpSimpleGeometryR>* slot : PeekPart(i)->Geometries())
                ReadGameGeometry(r, slot, renderer, flag != 0, u"part geometry");
        }
    });
}

// ---- Properties ----

SEditArray CGGameConstructLevelObject::FindEditArray(const char16_t* name) {
    // Only m_arrPuzzle is editable as an array; any other name gets an empty SEditArray.
    return edit_arrays::SameName(name, u"m_arrPuzzle") ? edit_arrays::Objects(m_arrPuzzle) : SEditArray{};
}

// Member rows read and write the fields directly. The two command rows call InitGame and Solve
// from the editor.
constinit const CGParamRow CGGameConstructLevelObject::s_paramRows[] = {
    ParamSection(u"Game Construct Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_fPlaceEpsilon", EPT_FLOAT, u"Place Epsilon").Member<&Game::m_fPlaceEpsilon>(),
    ParamRow(u"m_blShowSlot", EPT_BOOL, u"Show Slot").Member<&Game::m_blShowSlot>(),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    ParamRow(u"m_strDragTileCursor", EPT_STRING, u"Drag Tile Cursor").Member<&Game::m_strDragTileCursor>(),
    MiniGameObjectRow<&Game::m_pPSEffect, kParticleSystemObjectClass>(u"m_pPSEffect", u"PS Effect"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Construct Elements"),
    MiniGameCommandRow<&Game::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Game::Solve>(u"m_btnSkip", u"Skip"),
    HelpTextRow<kHelpText>(u"Minigame Help"),
    ParamSectionEnd(u"__Game Construct Level Object"),
};
// Chained to CGLevelObject's table, so the base rows are reachable through this one.
constinit const CGParamTable CGGameConstructLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
