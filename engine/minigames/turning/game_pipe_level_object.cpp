// The turn-the-pieces puzzle.
#include "engine/minigames/turning/game_pipe_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_hit.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// Handed to both WriteGameHead and ReadGameHead.
constexpr int32_t kRecordVersion = 1;
} // namespace

CGGamePipeLevelObject::CGGamePipeLevelObject() : CGPipeGameLevelObject(u"pipe_", kClassID) {}

CGGamePipeLevelObject::~CGGamePipeLevelObject() {
    ClearPieces();
}

void CGGamePipeLevelObject::ClearPieces() {
    // Each piece lets go of its geometry before the vector is emptied.
    for (SPiece& piece : m_arrPieces)
        piece.pGeometry = nullptr;
    m_arrPieces.clear();
}

void CGGamePipeLevelObject::CleanUp() {
    CleanUpPipe();
    ClearPieces();
}

bool CGGamePipeLevelObject::AddPiece(CGExpSimpleGeometryR* geometry) {
    // A null geometry is refused; an added piece leaves m_nAwayCount unchanged until Scatter
    // counts it.
    if (!geometry) return false;
    SPiece piece;
    piece.pGeometry.Reset(geometry);
    m_arrPieces.push_back(piece);
    return true;
}

// The pointers go into m_arrPieces, so any push_back or clear invalidates them.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGamePipeLevelObject::GeometrySlots() {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots;
    for (SPiece& piece : m_arrPieces)
        slots.push_back(&piece.pGeometry);
    return slots;
}

// ---- Play ----

void CGGamePipeLevelObject::Scatter() {
    // With the cast, a count of zero or below also lands in the n < 2 branch.
    const uint32_t n = static_cast<uint32_t>(m_nSectorsCount);
    m_nAwayCount = 0;
    // Fewer than two sectors leave nothing to turn (and no step to turn by).
    if (n < 2) {
        for (SPiece& piece : m_arrPieces)
            piece.nSector = 0;
        return;
    }
    // Example: 4 sectors give a step of about 1.5708 radians.
    const float step = kMiniGameTwoPi / static_cast<float>(n);
    for (SPiece& piece : m_arrPieces) {
        piece.fStep = step;
        // A sector from 1 to n−1, so every piece starts away from home; for n = 4 that is 1, 2 or
        // 3. The unsigned cast keeps the modulo in range for any random value.
        piece.nSector = static_cast<uint32_t>(RandomValue()) % (n - 1) + 1;
        // Every piece counts as away, whether or not it holds a geometry.
        ++m_nAwayCount;
    }
}

CGMatrix CGGamePipeLevelObject::TurnPiece(SPiece& piece) {
    const CGMatrix kept = piece.pGeometry->m_mtrxWorld;
    CGMatrix turn;
    // The negated sector × step; sector 2 of 4 turns the piece by −π.
    turn.SetRotationZ(-(static_cast<float>(piece.nSector) * piece.fStep));
    turn.MultiplyTo(piece.pGeometry->m_mtrxWorld, kept);
    return kept;
}

int32_t CGGamePipeLevelObject::FindPieceAt(float x, float y) {
    const float gx = x - m_vPos.x - m_rcGame.left, gy = y - m_vPos.y - m_rcGame.top;
    // Each piece is hit-tested under its current turn and its matrix is put back before the next
    // piece is tried; pieces without geometry never hit.
    return FindNearestGameHit(GetPieceCount(), [&](int32_t i, float* depth) {
        SPiece& piece = m_arrPieces[static_cast<size_t>(i)];
        if (!piece.pGeometry) return false;
        const CGMatrix kept = TurnPiece(piece);
        const bool hit = piece.pGeometry->HitTest(gx, gy, depth);
        piece.pGeometry->m_mtrxWorld = kept;
        return hit;
    });
}

bool CGGamePipeLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Nothing is away (solved, or never scattered), so the click is left alone.
    if (m_nAwayCount <= 0) return false;
    const int32_t i = FindPieceAt(x, y);
    if (i < 0) return false;
    SPiece& piece = m_arrPieces[static_cast<size_t>(i)];
    // A piece at home is about to leave it, so it counts as away again.
    if (piece.nSector == 0) ++m_nAwayCount;
    // A sector at or beyond a changed count comes home on its next click.
    if (++piece.nSector >= static_cast<uint32_t>(m_nSectorsCount)) {
        piece.nSector = 0;
        --m_nAwayCount;
    }
    PlayGameSound(m_pSound);
    // Completion fires only on the click that brings the last piece home.
    if (m_nAwayCount == 0) CompleteGame();
    return true;
}

void CGGamePipeLevelObject::Skip() {
    // Putting every piece at sector 0 makes the puzzle right whatever the steps are.
    for (SPiece& piece : m_arrPieces)
        piece.nSector = 0;
    PlayGameSound(m_pSound);
    CompleteGame();
    m_nAwayCount = 0;
}

// ---- Drawing and the frame ----

bool CGGamePipeLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    for (SPiece& piece : m_arrPieces) {
        if (!piece.pGeometry) continue;
        const CGMatrix kept = TurnPiece(piece);
        // The object's alpha is set on each geometry every frame before it draws.
        piece.pGeometry->SetAlpha(alpha);
        piece.pGeometry->Render(renderer);
        piece.pGeometry->m_mtrxWorld = kept;
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGamePipeLevelObject)

void CGGamePipeLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame has to take the fields in this same order.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteInt32(m_nSectorsCount);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nAwayCount);
    w.WriteInt32(GetPieceCount());
    for (const SPiece& piece : m_arrPieces) {
        // The state record keeps the geometries in its second stream.
        if (!state) WriteGameGeometry(w, piece.pGeometry, u"piece geometry");
        // In the level record a piece without geometry writes only its presence word, with no
        // sector and no step.
        if (!state && !piece.pGeometry) continue;
        w.WriteUInt32(piece.nSector);
        w.WriteFloat(piece.fStep);
    }
}

void CGGamePipeLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                     CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_nSectorsCount = r.ReadInt32();
    r.ReadString(m_strSndFilename);
    m_nAwayCount = r.ReadInt32();
    ClearPieces();
    // A stored piece holds at least its presence word (level) or its sector and step (state).
    const int32_t count = r.ReadListCount(state ? 8 : 4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        SPiece piece;
        // Mirrors the writer, which omits the sector and step after a missing geometry.
        if (!state && !ReadGameGeometry(r, &piece.pGeometry, renderer, createResources, u"piece geometry"))
            continue;
        piece.nSector = r.ReadUInt32();
        piece.fStep = ReadGameAngle(r);
        // A geometry that reads but cannot be built leaves its piece out.
        if (r.Ok() && (state || piece.pGeometry)) {
            m_arrPieces.push_back(piece);
        } else {
            piece.pGeometry = nullptr;
        }
    }
    // A failed read drops every piece, while m_nAwayCount keeps its stored value.
    if (!r.Ok()) ClearPieces();
    // Services are set only after the read, and only when a sound manager is passed.
    if (sound) SetServices(renderer, sound);
}

// ---- Properties ----

constinit const CGParamRow CGGamePipeLevelObject::s_paramRows[] = {
    ParamSection(u"Pipe Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGamePipeLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGamePipeLevelObject::m_rcGame>(),
    ParamRow(u"m_nSectorsCount", EPT_INT, u"Sectors Count").Member<&CGGamePipeLevelObject::m_nSectorsCount>(),
    MiniGameSoundRow<&CGGamePipeLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameCommandRow<&CGGamePipeLevelObject::Scatter>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGamePipeLevelObject::Skip>(u"m_btnSkip", u"Skip Game"),
    ParamSectionEnd(u"__Pipe Level Object"),
};
// Chains to CGLevelObject's table, so the base level-object rows are part of this table as well.
constinit const CGParamTable CGGamePipeLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
