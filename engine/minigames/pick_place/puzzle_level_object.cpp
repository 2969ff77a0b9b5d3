// The jigsaw of free pieces.
#include "engine/minigames/pick_place/puzzle_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/quick_sort.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/help_text_row.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_hit.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kRecordVersion = 8;
// π/2 radians as a float; a piece's turn is m_nTurn times this about Z, so m_nTurn 0..3 covers the
// four quarter turns.
constexpr float kQuarterTurn = 1.5707964f;
constexpr char16_t kHelpText[] = u"Тут будут правила создания миниигры и все ее команды";

using Game = CGPuzzleLevelObject;
using Piece = CGPuzzleLevelObject::CGPuzzleElement;

// A random coordinate in [0, range) for a positive range; 0 (the rect's edge) otherwise.
float RandomIn(float range) {
    // The range is truncated first, so a range of 0.7 gives n = 0 and the answer 0, and
    // RandomValue() % n is never taken with n = 0.
    const int32_t n = TruncToInt32(range);
    return n > 0 ? static_cast<float>(RandomValue() % n) : 0.0f;
}

} // namespace

// ---- Pieces ----

Piece::~CGPuzzleElement() {
    // The references are dropped here; the geometries go when their last holder lets go.
    m_pGeometry = nullptr;
    m_pOverGeometry = nullptr;
}

CGMatrix Piece::Turn(CGExpSimpleGeometryR* geometry) const {
    // The stored matrix is kept so the caller can put it back after one test or draw; the turn is
    // multiplied onto a copy and written into the geometry.
    const CGMatrix kept = geometry->m_mtrxWorld;
    if (m_nTurn != 0) {
        CGMatrix turn;
        turn.SetRotationZ(static_cast<float>(m_nTurn) * kQuarterTurn);
        // The turn comes first in the product, so the geometry spins about its own local origin
        // before its own placement.
        turn.MultiplyTo(geometry->m_mtrxWorld, kept);
    }
    // Returned unchanged even when m_nTurn is 0, so every caller can restore the matrix the same
    // way.
    return kept;
}

bool Piece::HitTest(float x, float y, float* depth) {
    // A piece without normal geometry is never hit, so PieceAt skips it.
    if (!m_pGeometry) return false;
    const CGMatrix kept = Turn(m_pGeometry);
    CGMatrix at;
    at.SetTranslation(m_vOffset.x, m_vOffset.y, m_vOffset.z);
    // The test runs under the turn and the drag offset, the same placement Render gives the piece,
    // with the geometry matrix restored right after.
    const bool hit = m_pGeometry->HitTestUnder(x, y, depth, at);
    m_pGeometry->m_mtrxWorld = kept;
    return hit;
}

CGRect Piece::GetTurnedBounds() {
    CGRect rc{};
    if (!m_pGeometry) return rc;
    const CGMatrix kept = Turn(m_pGeometry);
    // A failed bounds query answers an empty rect, so OnMouseOver then keeps the piece's centre
    // within the full game rect.
    if (!m_pGeometry->GetBoundingRect(rc)) rc = CGRect{};
    m_pGeometry->m_mtrxWorld = kept;
    return rc;
}

CGVec3 Piece::GetOrigin() const {
    // The origin is the authored home of the geometry plus the drag offset; with no geometry the
    // offset alone.
    const CGVec3 home = m_pGeometry ? GeometryOrigin(m_pGeometry) : CGVec3{};
    return CGVec3{m_vOffset.x + home.x, m_vOffset.y + home.y, m_vOffset.z + home.z};
}

void Piece::SetOrigin(const CGVec3& to) {
    const CGVec3 home = m_pGeometry ? GeometryOrigin(m_pGeometry) : CGVec3{};
    // The inverse of GetOrigin: a piece whose home is (120, 80) moved to (300, 200) gets offset
    // (180, 120).
    m_vOffset = CGVec3{to.x - home.x, to.y - home.y, to.z - home.z};
}

float Piece::GetDepth() const {
    // Element (3, 2) of the geometry's stored world matrix, so depth lives in the geometry itself
    // and persists across Turn, which restores that matrix.
    return m_pGeometry ? m_pGeometry->m_mtrxWorld.At(3, 2) : 0.0f;
}

void Piece::SetDepth(float depth) {
    if (m_pGeometry) m_pGeometry->m_mtrxWorld.At(3, 2) = depth;
}

constinit const CGParamRow Piece::s_paramRows[] = {
    MiniGameObjectRow<&Piece::m_pGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pGeometry",
                                                                           u"Normal Geometry"),
    MiniGameObjectRow<&Piece::m_pOverGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pOverGeometry",
                                                                               u"Over Geometry"),
    ParamRow(u"m_vDefaultPos", EPT_VEC3, u"Default Pos").Member<&Piece::m_vDefaultPos>(),
    ParamRow(u"m_nDefaultAngle", EPT_INT, u"Default Angle").Member<&Piece::m_nDefaultAngle>(),
};
// No parent table: a piece shows only these four rows.
constinit const CGParamTable Piece::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGPuzzleLevelObject::CGPuzzleLevelObject() : TGameResourceHost(u"puzzle_") {
    // The object's own class id, distinct from the value GetClassID answers.
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | EGLevObjFlags_AutoLogic;
    // The game starts at z -1 in level space, with no offset in x or y.
    m_vPos = CGVec3{0.0f, 0.0f, -1.0f};
}

CGPuzzleLevelObject::~CGPuzzleLevelObject() {
    CleanUp();
}

void CGPuzzleLevelObject::CleanUp() {
    // Drag and hover are let go before the pieces are released, so neither points into a freed
    // array entry.
    m_pDragged.Reset();
    m_pHover.Reset();
    ReleaseGameSound(m_pSound);
    m_pPSEffect.Reset();
    m_arrPS.Clear();
    m_arrPuzzle.ReleaseItems();
    CleanUpKeepingFlags();
}

bool CGPuzzleLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

Piece* CGPuzzleLevelObject::AddPiece(CGExpSimpleGeometryR* geometry) {
    // The array takes its own reference; when the append fails the local reference is the last and
    // the piece is freed with it, so the caller sees null.
    auto piece = TRefPtr<Piece>::Adopt(new Piece());
    piece->m_pGeometry.Reset(geometry);
    return m_arrPuzzle.AppendRef(piece.Get()) ? piece.Get() : nullptr;
}

// ---- Depths and order ----

void CGPuzzleLevelObject::NormalizeDepths(float low, float high) {
    // Maps depths from [low, high] to [0, 1]: with low -1 and high 1 a depth of 0.5 becomes 0.75.
    // When high is not above low every depth collapses to 0.
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        PeekPiece(i)->SetDepth(high > low ? (PeekPiece(i)->GetDepth() - low) / (high - low) : 0.0f);
}

void CGPuzzleLevelObject::SortByDepth() {
    // The pieces are ordered in a side list first, then the array is rearranged to match by swaps.
    std::vector<Piece*> order;
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        order.push_back(PeekPiece(i));
    QuickSortItems(order.data(), order.size(), [](Piece* a, Piece* b) {
        // The depth difference is scaled by a million before truncation, so depths closer than a
        // millionth compare equal and keep no set order.
        return TruncToInt32((static_cast<double>(b->GetDepth()) - a->GetDepth()) * 1000000.0);
    });
    // For each slot i the wanted piece is found at or after i and swapped in; slots before i are
    // already final, so searching from i suffices.
    for (size_t i = 0; i < order.size(); ++i) {
        const int32_t at = static_cast<int32_t>(i);
        for (int32_t j = at; j < GetPieceCount(); ++j)
            if (PeekPiece(j) == order[i])
                m_arrPuzzle.Swap(static_cast<uint32_t>(at), static_cast<uint32_t>(j));
    }
}

void CGPuzzleLevelObject::BringToFront(int32_t index) {
    // Moves the piece at index to the end by adjacent swaps, keeping the others in order; Render
    // draws in array order, so the last piece is drawn on top.
    for (int32_t j = index; j + 1 < GetPieceCount(); ++j)
        m_arrPuzzle.Swap(static_cast<uint32_t>(j), static_cast<uint32_t>(j + 1));
}

void CGPuzzleLevelObject::Drop() {
    m_pDragged.Reset();
    // Drop runs after every release and press, so depths are pulled back toward [0, 1]: the
    // dragged piece's lowered depth -0.5 becomes 0.25, an untouched 0.5 becomes 0.75.
    NormalizeDepths(-1.0f, 1.0f);
}

// ---- Play ----

void CGPuzzleLevelObject::Shuffle() {
    // The rect's size is taken once; pieces are scattered so their untransformed bounds stay
    // inside it.
    const float width = m_rcGame.right - m_rcGame.left, height = m_rcGame.bottom - m_rcGame.top;
    float low = 0.0f, high = 0.0f;
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        Piece* piece = PeekPiece(i);
        CGRect own{};
        if (piece->m_pGeometry) piece->m_pGeometry->GetBoundingRect(own);
        // Bounds are those of the geometry as authored, without the drag offset or the turn.
        const float w = own.right - own.left, h = own.bottom - own.top;
        if (m_blRandomPos) {
            // Left edges fall in [0, width - w), so the centre stays w/2 inside: an 800 wide rect
            // and a 100 wide piece give centres in [50, 750). A piece wider than the rect gets
            // left edge 0.
            const float x = RandomIn(width - w);
            const float y = RandomIn(height - h);
            if (m_blRotate) piece->m_nTurn = RandomValue() % 4;
            piece->SetOrigin(CGVec3{x + w / 2.0f, y + h / 2.0f, 0.0f});
        } else {
            // Without random placement the offset is the designed start; the turn is taken from
            // the defaults only when turning is on, otherwise the current turn is kept.
            piece->m_vOffset = piece->m_vDefaultPos;
            if (m_blRotate) piece->m_nTurn = piece->m_nDefaultAngle;
        }
        // The z offset is zeroed in both cases, so depth comes from the geometry matrix only.
        piece->m_vOffset.z = 0.0f;
        piece->m_blPlaced = false;
        const float depth = piece->GetDepth();
        // The first piece seeds the range; with no pieces low and high stay 0 and NormalizeDepths
        // has nothing to do.
        low = i == 0 ? depth : std::min(low, depth);
        high = i == 0 ? depth : std::max(high, depth);
    }
    NormalizeDepths(low, high);
    // Every piece counts as unplaced again; completion comes when this reaches 0.
    m_nToPlace = GetPieceCount();
}

int32_t CGPuzzleLevelObject::PieceAt(float x, float y) {
    // The level point is moved into the game rect's local frame, the frame Render draws pieces in
    // after PushGameMatrix with the rect's top-left.
    const float lx = x - m_vPos.x - m_rcGame.left, ly = y - m_vPos.y - m_rcGame.top;
    return FindNearestGameHit(GetPieceCount(), [&](int32_t i, float* depth) {
        // Placed pieces are skipped, so a piece home can no longer be picked up.
        return !PeekPiece(i)->m_blPlaced && PeekPiece(i)->HitTest(lx, ly, depth);
    });
}

int32_t CGPuzzleLevelObject::PressedPiece(float x, float y) {
    // Once everything is placed presses are ignored and the last mouse point is left as it was.
    if (m_nToPlace <= 0) return -1;
    // The press point starts the drag delta read by OnMouseOver.
    m_vLastMouse = CGVec3{x, y, 0.0f};
    return PieceAt(x, y);
}

bool CGPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t i = PressedPiece(x, y);
    if (i < 0) return false;
    // The pointer is taken before BringToFront moves the piece from index i to the end.
    Piece* piece = PeekPiece(i);
    BringToFront(i);
    // A piece still held (no button up seen) is let go first; its Drop renormalises depths before
    // the new piece is lowered.
    if (m_pDragged) Drop();
    m_pDragged.Reset(piece);
    // One below its normalised depth puts the held piece below every other in [0, 1], so it wins
    // the least-depth hit test while held.
    piece->SetDepth(piece->GetDepth() - 1.0f);
    return true;
}

bool CGPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (Piece* piece = m_pDragged.Get()) {
        const CGVec3 kept = piece->m_vOffset;
        // The piece follows the cursor by its movement since the last event, not to its absolute
        // position.
        piece->m_vOffset = CGVec3{kept.x + x - m_vLastMouse.x, kept.y + y - m_vLastMouse.y, kept.z};
        const CGVec3 o = piece->GetOrigin();
        // The origin is taken to level coordinates, the frame of the bounds check below.
        const float ox = o.x + m_vPos.x + m_rcGame.left, oy = o.y + m_vPos.y + m_rcGame.top;
        const CGRect turned = piece->GetTurnedBounds();
        const float hw = (turned.right - turned.left) / 2.0f, hh = (turned.bottom - turned.top) / 2.0f;
        // The game rect in level space, shrunk on each side by half the turned bounds, is where
        // the centre may go: a rect from 0 to 800 at m_vPos.x 100 with hw 50 allows x in 150 to
        // 850.
        const CGRect inside{m_rcGame.left + m_vPos.x + hw, m_rcGame.top + m_vPos.y + hh,
                            m_rcGame.right + m_vPos.x - hw, m_rcGame.bottom + m_vPos.y - hh, 0.0f};
        // A move that leaves the area is undone whole rather than clamped, but the last mouse
        // point still advances below, so the piece then trails the cursor by the lost distance.
        if (!inside.Contains(ox, oy)) piece->m_vOffset = kept;
    } else {
        const int32_t i = PieceAt(x, y);
        // Hover is tracked only when nothing is held, and cleared when the point is over no
        // unplaced piece.
        m_pHover.Reset(i >= 0 ? PeekPiece(i) : nullptr);
    }
    m_vLastMouse = CGVec3{x, y, 0.0f};
    return true;
}

bool CGPuzzleLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_pHover.Reset();
    return true;
}

bool CGPuzzleLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (Piece* piece = m_pDragged.Get()) {
        if (m_blEditingMode) {
            // In editing mode the drop only records the designed start; nothing is placed or
            // counted.
            piece->m_vDefaultPos = piece->m_vOffset;
        } else if (std::fabs(piece->m_vOffset.x) < m_fPlaceEpsilon &&
                   std::fabs(piece->m_vOffset.y) < m_fPlaceEpsilon && (piece->m_nTurn == 0 || !m_blRotate)) {
            // Offset 0 is the authored home; within m_fPlaceEpsilon on each axis (10 by default)
            // the piece snaps exactly there. An unturned piece is needed only when turning is on.
            piece->m_vOffset = CGVec3{};
            // Depth 2 is above every normalised depth, so after the sort and Drop (2 becomes 1.5)
            // a placed piece sorts to the far end of the depth order.
            piece->SetDepth(2.0f);
            SortByDepth();
            piece->m_blPlaced = true;
            --m_nToPlace;
            const CGVec3 o = piece->GetOrigin();
            // The effect copy goes to the home in level coordinates; the particles are drawn after
            // the game matrix is popped, so they need no rect offset.
            SpawnParticleCopy(
                m_arrPS, m_pPSEffect.Get(),
                CGVec3{o.x + m_vPos.x + m_rcGame.left, o.y + m_vPos.y + m_rcGame.top, o.z + m_vPos.z});
            PlayGameSound(m_pSound);
            m_pHover.Reset();
            // Completion fires once, from the last piece placed by hand.
            if (m_nToPlace == 0) CompleteGame();
        }
    }
    // Drop runs on every release, held piece or not, and ends the drag.
    Drop();
    return true;
}

bool CGPuzzleLevelObject::OnMouseRBtnDown(float x, float y, uint32_t) {
    const int32_t i = PressedPiece(x, y);
    if (i < 0) return false;
    Piece* piece = PeekPiece(i);
    if (m_blRotate) {
        // Quarter turns cycle 0, 1, 2, 3, 0; with turning off the press only raises the piece.
        piece->m_nTurn = (piece->m_nTurn + 1) % 4;
        if (m_blEditingMode) piece->m_nDefaultAngle = piece->m_nTurn;
    }
    // The piece is raised even when turning is off.
    BringToFront(i);
    return true;
}

void CGPuzzleLevelObject::Solve() {
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        // Every piece goes home unturned, placed ones included; no particle effect is spawned.
        PeekPiece(i)->m_vOffset = CGVec3{};
        PeekPiece(i)->m_nTurn = 0;
        PeekPiece(i)->m_blPlaced = true;
    }
    PlayGameSound(m_pSound);
    CompleteGame();
    // Zeroed after completion, so later presses are ignored until Shuffle.
    m_nToPlace = 0;
}

void CGPuzzleLevelObject::ZeroDefaults() {
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        // Both the designed start and the current offset become home; the turn is cleared, the
        // designed angle is left as it was.
        PeekPiece(i)->m_vDefaultPos = PeekPiece(i)->m_vOffset = CGVec3{};
        PeekPiece(i)->m_nTurn = 0;
    }
}

int32_t CGPuzzleLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // Particles advance only on ticks where the base update answers 0.
    if (done == 0) m_arrPS.Update(dt);
    return done;
}

// ---- Drawing ----

bool CGPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Pieces draw in the game rect's frame, the frame PieceAt tests in.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        Piece* piece = PeekPiece(i);
        CGExpSimpleGeometryR* g =
            piece == m_pHover.Get() && piece->m_pOverGeometry ? piece->m_pOverGeometry : piece->m_pGeometry;
        if (!g) continue;
        CGMatrix at;
        at.SetTranslation(piece->m_vOffset.x, piece->m_vOffset.y, piece->m_vOffset.z);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(at);
        g->SetAlpha(alpha);
        // In editing mode every piece shows the placed colour.
        g->SetColor(piece->m_blPlaced || m_blEditingMode ? m_dwOnOwnPlaceElementColor
                                                         : m_dwWrongElementColor);
        // The turn is applied only when turning is on, and the stored matrix is put back after the
        // draw either way.
        const CGMatrix kept = m_blRotate ? piece->Turn(g) : g->m_mtrxWorld;
        g->Render(renderer);
        g->m_mtrxWorld = kept;
        renderer->PopWorldMatrix();
    }
    // Matches the PushGameMatrix above.
    renderer->PopWorldMatrix();
    m_arrPS.Draw(renderer, 1.0f);
    return true;
}

// ---- Device resources ----

SGameResources CGPuzzleLevelObject::Resources() {
    // The piece geometries, the particle effect and the live particle copies, handed to the
    // resource host.
    return SGameResources{GeometrySlots(), {m_pPSEffect.Get()}, {&m_arrPS}};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGPuzzleLevelObject)

void CGPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Field order here must match ReadGame exactly; version 8 is the newest layout ReadGame
    // understands.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    if (!state) {
        // Geometry and designed starts go only to the object record; a state record holds
        // positions only, with geometry in the second stream of SaveState.
        w.WriteInt32(GetPieceCount());
        for (int32_t i = 0; i < GetPieceCount() && w.Ok(); ++i) {
            WriteGameGeometry(w, PeekPiece(i)->m_pGeometry, u"piece geometry");
            w.WriteVec3(PeekPiece(i)->m_vDefaultPos);
            w.WriteInt32(PeekPiece(i)->m_nDefaultAngle);
            WriteGameGeometry(w, PeekPiece(i)->m_pOverGeometry, u"piece over geometry");
        }
    }
    w.WriteUInt32(m_dwOnOwnPlaceElementColor);
    w.WriteUInt32(m_dwWrongElementColor);
    w.WriteFloat(m_fPlaceEpsilon);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_blRotate ? 1 : 0);
    w.WriteInt32(m_blRandomPos ? 1 : 0);
    if (!state) WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
    if (state) {
        // In a state record the count of unplaced pieces and the piece count come before the
        // per-piece block, so ReadGame can make the pieces first.
        w.WriteInt32(m_nToPlace);
        w.WriteInt32(GetPieceCount());
    }
    for (int32_t i = 0; i < GetPieceCount() && w.Ok(); ++i) {
        const Piece* piece = PeekPiece(i);
        w.WriteVec3(piece->m_vOffset);
        w.WriteInt32(piece->m_nTurn);
        w.WriteInt32(piece->m_blPlaced ? 1 : 0);
        // Designed starts are repeated per piece only in a state record; the object record wrote
        // them with the geometry.
        if (!state) continue;
        w.WriteVec3(piece->m_vDefaultPos);
        w.WriteInt32(piece->m_nDefaultAngle);
    }
    // The object record puts the unplaced count after the pieces instead.
    if (!state) w.WriteInt32(m_nToPlace);
}

void CGPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                                   bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    // Drag and hover are cleared before the pieces they may point at are released.
    m_pDragged.Reset();
    m_pHover.Reset();
    m_arrPuzzle.ReleaseItems();
    int32_t count = 0;
    if (!state) {
        count = r.ReadListCount(4);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            // Pieces are made without geometry, which ReadGameGeometry then fills.
            Piece* piece = AddPiece(nullptr);
            if (!piece) {
                r.Fail(u"pieces");
                break;
            }
            ReadGameGeometry(r, &piece->m_pGeometry, renderer, createResources, u"piece geometry");
            // Older records lack designed starts and over geometry; those fields keep their
            // defaults.
            if (version >= 6) {
                piece->m_vDefaultPos = r.ReadVec3();
                piece->m_nDefaultAngle = r.ReadInt32();
            }
            if (version >= 8)
                ReadGameGeometry(r, &piece->m_pOverGeometry, renderer, createResources,
                                 u"piece over geometry");
        }
    }
    // Each later field is read only from records new enough to hold it, otherwise the member keeps
    // its value.
    if (version >= 2) {
        m_dwOnOwnPlaceElementColor = r.ReadUInt32();
        m_dwWrongElementColor = r.ReadUInt32();
    }
    if (version >= 3) m_fPlaceEpsilon = r.ReadFloat();
    if (version >= 4) r.ReadString(m_strSndFilename);
    if (version >= 5) m_blRotate = r.ReadInt32() != 0;
    if (version >= 6) m_blRandomPos = r.ReadInt32() != 0;
    if (version >= 8 && !state)
        ReadGameParticleSystem(r, m_pPSEffect, renderer, createResources ? 1 : 0, u"particle effect");
    // Services are set before LoadSounds so the sound can be created.
    SetServices(renderer, sound);
    LoadSounds();
    if (state) {
        m_nToPlace = r.ReadInt32();
        // State pieces are made empty; LoadState follows the base load with ReadEffectStream over
        // GeometrySlots(), which gives them their geometry.
        count = r.ReadListCount(36);
        for (int32_t i = 0; i < count && r.Ok(); ++i)
            if (!AddPiece(nullptr)) r.Fail(u"pieces");
    }
    // Records before version 7 hold no positions; pieces stay at offset 0, unturned and unplaced.
    if (version >= 7) {
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            Piece* piece = PeekPiece(i);
            piece->m_vOffset = r.ReadVec3();
            piece->m_nTurn = r.ReadInt32();
            piece->m_blPlaced = r.ReadInt32() != 0;
            if (!state) continue;
            piece->m_vDefaultPos = r.ReadVec3();
            piece->m_nDefaultAngle = r.ReadInt32();
        }
        if (!state) m_nToPlace = r.ReadInt32();
    }
    // Any read failure leaves no pieces rather than a partly read set.
    if (!r.Ok()) m_arrPuzzle.ReleaseItems();
}

bool CGPuzzleLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The piece geometries and the particle effect go into the second stream, after the base
    // state.
    return CGMiniGameLevelObject::SaveState(main, second) &&
           WriteEffectStream(second, RecordNames().szSaveState, {m_pPSEffect.Get()}, GeometrySlots());
}

bool CGPuzzleLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                    int32_t flag) {
    return CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag) &&
           ReadEffectStream(second, RecordNames().szLoadState, {&m_pPSEffect}, GeometrySlots(), renderer,
                            flag);
}

// ---- Properties ----

SEditArray CGPuzzleLevelObject::FindEditArray(const char16_t* name) {
    // The editor reaches the piece list only under the name m_arrPuzzle.
    return edit_arrays::SameName(name, u"m_arrPuzzle") ? edit_arrays::Objects(m_arrPuzzle) : SEditArray{};
}

constinit const CGParamRow CGPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Puzzle Level Object"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode").Member<&Game::m_blEditingMode>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_blRotate", EPT_BOOL, u"Rotate").Member<&Game::m_blRotate>(),
    ParamRow(u"m_dwWrongElementColor", EPT_COLOR, u"Color of wrong element")
        .Member<&Game::m_dwWrongElementColor>(),
    ParamRow(u"m_dwOnOwnPlaceElementColor", EPT_COLOR, u"Color of right element")
        .Member<&Game::m_dwOnOwnPlaceElementColor>(),
    ParamRow(u"m_fPlaceEpsilon", EPT_FLOAT, u"Place Epsilon").Member<&Game::m_fPlaceEpsilon>(),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameObjectRow<&Game::m_pPSEffect, kParticleSystemObjectClass>(u"m_pPSEffect", u"PS Effect"),
    ParamRow(u"m_blRandomPos", EPT_BOOL, u"Random Position").Member<&Game::m_blRandomPos>(),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Puzzle Elements"),
    MiniGameCommandRow<&Game::Shuffle>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Game::Solve>(u"m_btnBuild", u"Skip"),
    MiniGameCommandRow<&Game::ZeroDefaults>(u"m_btnZoroDefPos", u"Zero Def Pos"),
    HelpTextRow<kHelpText>(u"Minigame Help"),
    ParamSectionEnd(u"__Puzzle Level Object"),
};
// Rows chain to the level object's table, so its rows show too.
constinit const CGParamTable CGPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
