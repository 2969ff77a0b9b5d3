// The carry-the-shapes-home puzzle.
#include "engine/minigames/pick_place/logic_puzzle_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// The record version that WriteGame hands to WriteGameHead and ReadGame checks through
// ReadGameHead.
constexpr int32_t kRecordVersion = 1;

// Editor names for m_nAnchorType, paired by index with kAnchorValues. AnchorOffset turns each
// value into a y offset; value 2 and any unlisted value give 0.
const char16_t* const kAnchorNames[] = {u"Center-Top", u"Left-Center", u"Center", u"Right-Center",
                                        u"Center-Bottom"};
constexpr int32_t kAnchorValues[] = {0, 1, 2, 3, 4};

using Game = CGLogicPuzzleLevelObject;
using Piece = CGLogicPuzzleElement;

} // namespace

// ---- Pieces ----

CGLogicPuzzleElement::~CGLogicPuzzleElement() {
    // Drops the piece's reference to its geometry.
    m_pGeometry = nullptr;
}

// The point is made relative to the piece's current offset before the geometry tests it. A piece
// without geometry never hits.
bool CGLogicPuzzleElement::HitTest(float x, float y, float* depth) {
    return m_pGeometry && m_pGeometry->HitTest(x - m_vCurPos.x, y - m_vCurPos.y, depth);
}

CGVec3 CGLogicPuzzleElement::GetPivot() const {
    // Without a geometry the pivot is the offset itself.
    if (!m_pGeometry) return m_vCurPos;
    const CGVec3 o = GeometryOrigin(m_pGeometry);
    return CGVec3{m_vCurPos.x + o.x, m_vCurPos.y + o.y, m_vCurPos.z + o.z};
}

// Keeps the gap between offset and pivot, so the pivot lands on `to`. For example, offset (5,0,0)
// with geometry origin (20,10,0) gives pivot (25,10,0); moving it to (100,50,0) sets the offset to
// (80,40,0).
void CGLogicPuzzleElement::MovePivotTo(const CGVec3& to) {
    const CGVec3 pivot = GetPivot();
    m_vCurPos = CGVec3{to.x - (pivot.x - m_vCurPos.x), to.y - (pivot.y - m_vCurPos.y),
                       to.z - (pivot.z - m_vCurPos.z)};
}

// Editor rows for one piece. The drag row has a custom setter so that clearing it can also reset
// the start offset.
constinit const CGParamRow CGLogicPuzzleElement::s_paramRows[] = {
    ParamRow(u"m_vDefaultPos", EPT_VEC3, u"Default Pos").Member<&Piece::m_vDefaultPos>(),
    ParamRow(u"m_blDrag", EPT_BOOL, u"Drag")
        .Member<&Piece::m_blDrag>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* piece = static_cast<Piece*>(self);
            piece->m_blDrag = *static_cast<const bool*>(value);
            // A piece that can't be dragged gets a zero start offset, the same offset a piece has
            // when it is home.
            if (!piece->m_blDrag) piece->m_vDefaultPos = CGVec3{};
            return true;
        }),
    MiniGameObjectRow<&Piece::m_pGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pGeometry", u"Geometry"),
};
// Pieces have no parent table, so only these rows are edited.
constinit const CGParamTable CGLogicPuzzleElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGLogicPuzzleLevelObject::CGLogicPuzzleLevelObject() : TGameResourceHost(u"logicpuzzle_") {
    // Play starts with the ticked flags only; the done flags are among those the object may take
    // later.
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameDoneFlags;
}

CGLogicPuzzleLevelObject::~CGLogicPuzzleLevelObject() {
    // Releases the sound, effect, pieces and held piece when the object is destroyed.
    CleanUp();
}

void CGLogicPuzzleLevelObject::CleanUp() {
    // The held piece is released before the piece array, since it is one of that array's items.
    ReleaseGameSound(m_pSound);
    m_pPSEffect.Reset();
    m_pDragged.Reset();
    m_arrPuzzle.ReleaseItems();
    CleanUpKeepingFlags();
}

void CGLogicPuzzleLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    // The base stores the services first, so the sound is loaded again each time the services
    // change.
    CGMiniGameLevelObject::SetServices(renderer, sound);
    LoadSounds();
}

bool CGLogicPuzzleLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

CGLogicPuzzleElement* CGLogicPuzzleLevelObject::AddPiece(CGExpSimpleGeometryR* geometry,
                                                         const CGVec3& defaultPos) {
    // Adopt takes the new piece's first reference. Reset adds one to the geometry, which may be
    // null (ReadGame's state path). Start and current offsets begin equal.
    auto piece = TRefPtr<Piece>::Adopt(new Piece());
    piece->m_pGeometry.Reset(geometry);
    piece->m_vDefaultPos = piece->m_vCurPos = defaultPos;
    // If the append fails, the local reference goes out of scope and the caller gets null.
    return m_arrPuzzle.AppendRef(piece.Get()) ? piece.Get() : nullptr;
}

float CGLogicPuzzleLevelObject::AnchorOffset(const CGRect& own) const {
    // For a rect 40 wide and 20 high: anchor 0 gives -10, 1 gives -20, 3 gives 20, 4 gives 10. The
    // value is always used as a y shift.
    const float w = own.right - own.left, h = own.bottom - own.top;
    switch (m_nAnchorType) {
        case 0:
            return -h / 2.0f;
        case 1:
            return -w / 2.0f;
        case 3:
            return w / 2.0f;
        case 4:
            return h / 2.0f;
        default:
            return 0.0f;
    }
}

CGVec3 CGLogicPuzzleLevelObject::ReferencePoint(Piece* piece) const {
    // Without a geometry the rect stays zero and the reference point is just the offset.
    CGRect own{};
    if (piece->m_pGeometry) piece->m_pGeometry->GetBoundingRect(own);
    // Example: offset (30,5), rect (0,0,40,20), anchor 0 gives centre (20,10), shifted by -10 in
    // y, so the point is (50,5).
    return CGVec3{piece->m_vCurPos.x + (own.left + own.right) / 2.0f,
                  piece->m_vCurPos.y + (own.top + own.bottom) / 2.0f + AnchorOffset(own), piece->m_vCurPos.z};
}

// ---- Play ----

void CGLogicPuzzleLevelObject::InitGame() {
    // Places are rebuilt from scratch each time, at most one per piece.
    m_arrPlaces.clear();
    m_arrPlaces.reserve(static_cast<size_t>(GetPieceCount()));
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        Piece* piece = PeekPiece(i);
        // Pieces that can't be dragged get no place, and their offset and home flag are left
        // unchanged.
        if (!piece->m_blDrag) continue;
        piece->m_blOnPlace = false;
        piece->m_vCurPos = piece->m_vDefaultPos;
        // A draggable piece without geometry still goes back to its start but adds no place, so it
        // never counts toward m_nUnsolved.
        if (!piece->m_pGeometry) continue;
        CGRect own{};
        piece->m_pGeometry->GetBoundingRect(own);
        // The place is the piece's reference point at zero offset, so a place marks where its
        // piece sits when home. It starts empty.
        m_arrPlaces.push_back(SPlace{
            CGVec3{(own.left + own.right) / 2.0f, (own.top + own.bottom) / 2.0f + AnchorOffset(own), 0.0f},
            -1});
    }
    // Every draggable piece with a place starts off home.
    m_nUnsolved = static_cast<int32_t>(m_arrPlaces.size());
}

int32_t CGLogicPuzzleLevelObject::FindElementAt(float x, float y) {
    // Searches from the last piece down. Render draws in index order, so the topmost piece wins.
    for (int32_t i = GetPieceCount(); i-- > 0;) {
        float depth = 0.0f;
        if (PeekPiece(i)->HitTest(x, y, &depth)) return i;
    }
    return -1;
}

int32_t CGLogicPuzzleLevelObject::FindNearPlace(Piece* piece, CGVec3* target) const {
    // Only the reference point is compared. Whether the place is occupied is not checked, which
    // allows the swap in OnMouseLBtnDown.
    if (!piece->m_pGeometry) return -1;
    const CGVec3 ref = ReferencePoint(piece);
    for (size_t p = 0; p < m_arrPlaces.size(); ++p) {
        const CGVec3& at = m_arrPlaces[p].vPos;
        if (std::fabs(ref.x - at.x) >= m_fPosEpsilon || std::fabs(ref.y - at.y) >= m_fPosEpsilon) continue;
        CGRect own{};
        piece->m_pGeometry->GetBoundingRect(own);
        *target = CGVec3{at.x, at.y - AnchorOffset(own), at.z};
        return static_cast<int32_t>(p);
    }
    return -1;
}

bool CGLogicPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Once solved, clicks pass through unconsumed unless editing mode is on.
    if (m_nUnsolved == 0 && !m_blEditingMode) return false;
    if (!m_pDragged) {
        // The click point is the base for the deltas in OnMouseOver.
        m_vLastMouse = CGVec3{x, y, 0.0f};
        // Moves the screen point into the pieces' space by removing the object position and the
        // game rect's corner.
        const int32_t i = FindElementAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
        // A miss is still consumed.
        if (i < 0) return true;
        m_nDraggedIndex = i;
        Piece* piece = PeekPiece(i);
        if (!piece->m_blDrag) return true;
        // Picking a piece up frees the place it held, after a range check on the stored index.
        if (piece->m_nPlaceIndex >= 0 && static_cast<size_t>(piece->m_nPlaceIndex) < m_arrPlaces.size())
            m_arrPlaces[static_cast<size_t>(piece->m_nPlaceIndex)].nElement = -1;
        piece->m_nPlaceIndex = -1;
        m_pDragged.Reset(piece);
        if (piece->m_blOnPlace) {
            piece->m_blOnPlace = false;
            // A home piece that is lifted counts as unsolved again.
            ++m_nUnsolved;
        }
        return true;
    }
    // In editing mode a second press does nothing; OnMouseLBtnUp drops the piece.
    if (m_blEditingMode) return true;
    Piece* piece = m_pDragged.Get();
    CGVec3 target{};
    const int32_t p = FindNearPlace(piece, &target);
    // Dropped away from any place, the piece returns to its start with no sound or effect.
    if (p < 0) {
        piece->m_vCurPos = piece->m_vDefaultPos;
        m_pDragged.Reset();
        m_nDraggedIndex = -1;
        return true;
    }
    SPlace& place = m_arrPlaces[static_cast<size_t>(p)];
    // The place's previous holder is read before the place is overwritten, for the swap below.
    const int32_t other = place.nElement;
    piece->MovePivotTo(target);
    place.nElement = m_nDraggedIndex;
    piece->m_nPlaceIndex = p;
    // The piece counts as home only if the snap leaves its offset within epsilon of zero on both
    // axes. A piece snapped onto another piece's place can hold that place and still be unsolved.
    if (std::fabs(piece->m_vCurPos.x) < m_fPosEpsilon && std::fabs(piece->m_vCurPos.y) < m_fPosEpsilon) {
        piece->m_blOnPlace = true;
        if (--m_nUnsolved == 0) CompleteGame();
    }
    m_pDragged.Reset();
    m_nDraggedIndex = -1;
    // The previous holder is picked up at the same target, keeping its own pivot depth. It follows
    // the mouse until the next click.
    if (other >= 0 && other < GetPieceCount()) {
        // The piece that held the place comes out on the mouse, at the same point.
        Piece* lifted = PeekPiece(other);
        m_pDragged.Reset(lifted);
        m_nDraggedIndex = other;
        lifted->MovePivotTo(CGVec3{target.x, target.y, lifted->GetPivot().z});
        lifted->m_nPlaceIndex = -1;
        if (lifted->m_blOnPlace) {
            lifted->m_blOnPlace = false;
            ++m_nUnsolved;
        }
    }
    // Every successful snap, including a swap, plays the sound and a particle copy at the place.
    PlayGameSound(m_pSound);
    SpawnParticleCopy(m_arrPSInstances, m_pPSEffect.Get(), place.vPos);
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Example: last point (100,100), now (104,97) gives delta (4,-3). The last point updates even
    // when nothing is held.
    const CGVec3 delta{x - m_vLastMouse.x, y - m_vLastMouse.y, 0.0f};
    m_vLastMouse = CGVec3{x, y, 0.0f};
    if (Piece* piece = m_pDragged.Get()) {
        // In editing mode the start offset moves and the current offset mirrors it, so the
        // designer edits where the piece begins.
        CGVec3& moved = m_blEditingMode ? piece->m_vDefaultPos : piece->m_vCurPos;
        moved = CGVec3{moved.x + delta.x, moved.y + delta.y, moved.z};
        piece->m_vCurPos = moved;
    }
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    // In play mode the release is ignored, so a piece follows the mouse until the next press.
    if (!m_blEditingMode) return false;
    m_pDragged.Reset();
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Leaving the area drops the piece. Away from any place it goes back to its start; near a
    // place it stays where it is, unsnapped.
    if (Piece* piece = m_pDragged.Get(); piece && !m_blEditingMode) {
        CGVec3 target{};
        if (FindNearPlace(piece, &target) < 0) piece->m_vCurPos = piece->m_vDefaultPos;
    }
    m_pDragged.Reset();
    return true;
}

void CGLogicPuzzleLevelObject::Solve() {
    // Every piece, including those that can't be dragged, goes to zero offset and is marked home.
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        PeekPiece(i)->m_vCurPos = CGVec3{};
        PeekPiece(i)->m_blOnPlace = true;
    }
    PlayGameSound(m_pSound);
    CompleteGame();
    // Set after CompleteGame, which therefore still sees the old count.
    m_nUnsolved = 0;
}

void CGLogicPuzzleLevelObject::ZeroDefaultPositions() {
    // Editor command: all start and current offsets become zero.
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        PeekPiece(i)->m_vDefaultPos = PeekPiece(i)->m_vCurPos = CGVec3{};
}

int32_t CGLogicPuzzleLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // Particles advance only on ticks the base reports as 0.
    if (done == 0) m_arrPSInstances.Update(dt);
    return done;
}

// ---- Drawing ----

void CGLogicPuzzleLevelObject::DrawPiece(CGERenderer* renderer, Piece* piece, float alpha) {
    // The shared geometry gets this piece's alpha and colour before each draw, since each piece
    // owns its own geometry reference.
    if (!piece->m_pGeometry) return;
    CGMatrix at;
    at.SetTranslation(piece->m_vCurPos.x, piece->m_vCurPos.y, piece->m_vCurPos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(at);
    piece->m_pGeometry->SetAlpha(alpha);
    // Editing mode shows every piece in the right colour.
    piece->m_pGeometry->SetColor(piece->m_blOnPlace || m_blEditingMode ? m_dwOnOwnPlaceElementColor
                                                                       : m_dwWrongElementColor);
    piece->m_pGeometry->Render(renderer);
    renderer->PopWorldMatrix();
}

bool CGLogicPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Pushes the game matrix at the game rect's corner; it is popped at the end.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (PeekPiece(i) != m_pDragged.Get()) DrawPiece(renderer, PeekPiece(i), alpha);
    m_arrPSInstances.Draw(renderer, 1.0f);
    // The held piece is drawn after the others and the particles, so it sits on top.
    if (m_pDragged) DrawPiece(renderer, m_pDragged.Get(), alpha);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Device resources ----

SGameResources CGLogicPuzzleLevelObject::Resources() {
    // Pieces' geometries, the effect and the running particle copies are what the resource host
    // manages.
    return SGameResources{GeometrySlots(), {m_pPSEffect.Get()}, {&m_arrPSInstances}};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGLogicPuzzleLevelObject)

void CGLogicPuzzleLevelObject::CheckIndexes(CGRecordReader& r) {
    // Each place holder must be -1 or a piece index, and each piece's place must be -1 or a place
    // index.
    const int32_t places = static_cast<int32_t>(m_arrPlaces.size());
    bool ok = true;
    for (const SPlace& place : m_arrPlaces)
        ok = ok && place.nElement >= -1 && place.nElement < GetPieceCount();
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        ok = ok && PeekPiece(i)->m_nPlaceIndex >= -1 && PeekPiece(i)->m_nPlaceIndex < places;
    // Only the first failure is recorded; an earlier reader error keeps its message.
    if (r.Ok() && !ok) r.Fail(u"place index");
}

// The state record writes only counts, sound, places and run fields. The level record also writes
// each piece's geometry and authored fields.
void CGLogicPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteUInt32(m_dwOnOwnPlaceElementColor);
    w.WriteUInt32(m_dwWrongElementColor);
    w.WriteFloat(m_fPosEpsilon);
    w.WriteInt32(m_nAnchorType);
    // The level record leaves out the pieces without a geometry, which its reader could not keep:
    // the others are renumbered for the places.
    std::vector<int32_t> stored;
    // In the state record every piece is kept, so renumbering maps each index to itself. Example:
    // pieces 0,1,2 with 1 lacking geometry store {0,2}; a place holding 2 is written as 1, and one
    // holding 1 as -1.
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (state || PeekPiece(i)->m_pGeometry) stored.push_back(i);
    auto renumbered = [&stored](int32_t i) {
        for (size_t k = 0; k < stored.size(); ++k)
            if (stored[k] == i) return static_cast<int32_t>(k);
        return -1;
    };
    if (state) {
        w.WriteInt32(GetPieceCount());
        w.WriteString(m_strSndFilename);
    } else {
        WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
        w.WriteString(m_strSndFilename);
        w.WriteInt32(static_cast<int32_t>(stored.size()));
        for (int32_t i : stored) {
            WriteGameGeometry(w, PeekPiece(i)->m_pGeometry, u"piece geometry");
            w.WriteVec3(PeekPiece(i)->m_vDefaultPos);
            w.WriteInt32(PeekPiece(i)->m_blDrag ? 1 : 0);
        }
        for (int32_t i : stored) {
            w.WriteVec3(PeekPiece(i)->m_vCurPos);
            w.WriteInt32(PeekPiece(i)->m_blOnPlace ? 1 : 0);
            w.WriteInt32(PeekPiece(i)->m_nPlaceIndex);
        }
    }
    w.WriteInt32(static_cast<int32_t>(m_arrPlaces.size()));
    for (const SPlace& place : m_arrPlaces) {
        w.WriteVec3(place.vPos);
        w.WriteInt32(place.nElement < 0 ? -1 : renumbered(place.nElement));
    }
    w.WriteInt32(m_nUnsolved);
    if (!state) return;
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        const Piece* piece = PeekPiece(i);
        w.WriteVec3(piece->m_vDefaultPos);
        w.WriteInt32(piece->m_blDrag ? 1 : 0);
        w.WriteVec3(piece->m_vCurPos);
        w.WriteInt32(piece->m_blOnPlace ? 1 : 0);
        w.WriteInt32(piece->m_nPlaceIndex);
    }
}

void CGLogicPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                        CGSndManager* sound, bool createResources) {
    // Services come first, since reading geometries and effects uses the renderer.
    SetServices(renderer, sound);
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_dwOnOwnPlaceElementColor = r.ReadUInt32();
    m_dwWrongElementColor = r.ReadUInt32();
    m_fPosEpsilon = r.ReadFloat();
    m_nAnchorType = r.ReadInt32();
    // The held piece, pieces and places are cleared before reading, so no stale index survives.
    m_pDragged.Reset();
    m_nDraggedIndex = -1;
    m_arrPuzzle.ReleaseItems();
    m_arrPlaces.clear();
    int32_t count = 0;
    std::vector<bool> kept;
    if (state) {
        // Each state piece is at least 36 bytes: two vectors of 12 bytes and three words of 4.
        count = r.ReadListCount(36);
        r.ReadString(m_strSndFilename);
    } else {
        ReadGameParticleSystem(r, m_pPSEffect, renderer, createResources ? 1 : 0, u"particle effect");
        r.ReadString(m_strSndFilename);
        // A stored piece holds at least its presence word and its run-time record.
        count = r.ReadListCount(24);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            TRefPtr<CGExpSimpleGeometryR> geometry;
            // Absent pieces skip their fields. A present one with a null geometry is still read
            // but not added, and `kept` tells the second pass to skip it.
            const bool present = ReadGameGeometry(r, &geometry, renderer, createResources, u"piece geometry");
            if (!present) {
                kept.push_back(false);
                continue;
            }
            const CGVec3 defaultPos = r.ReadVec3();
            const bool drag = r.ReadInt32() != 0;
            kept.push_back(geometry != nullptr);
            if (Piece* piece = geometry ? AddPiece(geometry, defaultPos) : nullptr) piece->m_blDrag = drag;
        }
        // The second pass reads run fields for every stored piece; `k` walks only the pieces that
        // were added.
        for (int32_t i = 0, k = 0; i < count && r.Ok(); ++i) {
            const CGVec3 cur = r.ReadVec3();
            const bool onPlace = r.ReadInt32() != 0;
            const int32_t place = r.ReadInt32();
            if (!kept[static_cast<size_t>(i)]) continue;
            Piece* piece = PeekPiece(k++);
            piece->m_vCurPos = cur;
            piece->m_blOnPlace = onPlace;
            piece->m_nPlaceIndex = place;
        }
    }
    LoadSounds();
    // Each place is at least 16 bytes: a 12-byte vector and a 4-byte word.
    const int32_t places = r.ReadListCount(16);
    for (int32_t i = 0; i < places && r.Ok(); ++i) {
        SPlace place;
        place.vPos = r.ReadVec3();
        place.nElement = r.ReadInt32();
        m_arrPlaces.push_back(place);
    }
    m_nUnsolved = r.ReadInt32();
    // State pieces come after the places and start with no geometry. LoadState's ReadEffectStream
    // fills them through GeometrySlots.
    for (int32_t i = 0; state && i < count && r.Ok(); ++i) {
        Piece* piece = AddPiece(nullptr, r.ReadVec3());
        if (!piece) {
            r.Fail(u"pieces");
            break;
        }
        piece->m_blDrag = r.ReadInt32() != 0;
        piece->m_vCurPos = r.ReadVec3();
        piece->m_blOnPlace = r.ReadInt32() != 0;
        piece->m_nPlaceIndex = r.ReadInt32();
    }
    CheckIndexes(r);
    // A failed read leaves no pieces or places behind.
    if (!r.Ok()) {
        m_arrPuzzle.ReleaseItems();
        m_arrPlaces.clear();
    }
}

bool CGLogicPuzzleLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The effect stream is written only if the base save succeeds.
    return CGMiniGameLevelObject::SaveState(main, second) &&
           WriteEffectStream(second, RecordNames().szSaveState, {m_pPSEffect.Get()}, GeometrySlots());
}

bool CGLogicPuzzleLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                         CGSndManager* sound, int32_t flag) {
    // The geometries of pieces made by the state read are filled in here, after the base load.
    return CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag) &&
           ReadEffectStream(second, RecordNames().szLoadState, {&m_pPSEffect}, GeometrySlots(), renderer,
                            flag);
}

// ---- Properties ----

SEditArray CGLogicPuzzleLevelObject::FindEditArray(const char16_t* name) {
    // Only the pieces array is exposed to the editor by name.
    return edit_arrays::SameName(name, u"m_arrPuzzle") ? edit_arrays::Objects(m_arrPuzzle) : SEditArray{};
}

// The editor rows include commands bound to InitGame, Solve and ZeroDefaultPositions.
constinit const CGParamRow CGLogicPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Logic Puzzle Level Object"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode").Member<&Game::m_blEditingMode>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_nAnchorType", EPT_ENUM, u"Anchor Type")
        .Member<&Game::m_nAnchorType>()
        .Enum(kAnchorNames, kAnchorValues),
    ParamRow(u"m_dwWrongElementColor", EPT_COLOR, u"Color of wrong element")
        .Member<&Game::m_dwWrongElementColor>(),
    ParamRow(u"m_dwOnOwnPlaceElementColor", EPT_COLOR, u"Color of right element")
        .Member<&Game::m_dwOnOwnPlaceElementColor>(),
    ParamRow(u"m_fPosEpsilon", EPT_FLOAT, u"Place Epsilon").Member<&Game::m_fPosEpsilon>(),
    MiniGameObjectRow<&Game::m_pPSEffect, kParticleSystemObjectClass>(u"m_pPSEffect", u"PS Effect"),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Puzzle's Array"),
    MiniGameCommandRow<&Game::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Game::Solve>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&Game::ZeroDefaultPositions>(u"m_btnZoroDefPos", u"Zero Def Pos"),
    ParamSectionEnd(u"__Logic Puzzle Level Object"),
};
// Extends the base level object's table.
constinit const CGParamTable CGLogicPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
