// The chain reaction puzzle.
#include "engine/minigames/number_fill/chain_reaction_puzzle_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/number_fill/board_outline.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {
// The version handed to WriteGameHead and ReadGameHead for both the level record and the state
// record.
constexpr int32_t kRecordVersion = 1;
// The class id of a sprite animation in the property protocol.
// The smallest element record: three words, a vector, two words, two vectors, a float and two
// presence words.
constexpr uint32_t kElementBytes = 3 * 4 + 12 + 2 * 4 + 2 * 12 + 4 + 2 * 4;
// The smallest element state record in the main stream.
constexpr uint32_t kElementStateBytes = 4 + 3 + 12 + 2 * 4 + 2 * 12 + 4;
} // namespace

// ---- The piece ----

CGChainReactionPuzzleElement::~CGChainReactionPuzzleElement() = default;

// The piece's current filtered setting goes to the new animation, so an animation set from the
// editor draws like the other one. A null argument just empties the slot.
void CGChainReactionPuzzleElement::SetCheckedAnim(CGSpriteAnimation* animation) {
    m_pCheckedAnim.Reset(animation);
    if (m_pCheckedAnim) SetSpriteAnimationFiltered(m_pCheckedAnim, m_blDrawFiltered);
}

// The same as SetCheckedAnim, for the slot drawn while the piece is unchecked.
void CGChainReactionPuzzleElement::SetUncheckedAnim(CGSpriteAnimation* animation) {
    m_pUncheckedAnim.Reset(animation);
    if (m_pUncheckedAnim) SetSpriteAnimationFiltered(m_pUncheckedAnim, m_blDrawFiltered);
}

// The checked state picks both the animation and its offset. With no renderer or no animation for
// that state, false returns before anything is pushed. The piece's translation is pushed first and
// the offset on top of it, so the offset is relative to the piece. Both are popped before the draw
// result returns. The alpha is set on the animation on every call.
bool CGChainReactionPuzzleElement::Render(CGERenderer* renderer, float alpha) {
    CGSpriteAnimation* animation = m_blChecked ? m_pCheckedAnim : m_pUncheckedAnim;
    if (!renderer || !animation) return false;
    const CGVec3& at = m_blChecked ? m_vCheckedAnimPos : m_vUncheckedAnimPos;
    CGMatrix piece, offset;
    piece.SetTranslationVec(m_vPos);
    offset.SetTranslationVec(at);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(piece);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(offset);
    SetSpriteAnimationAlpha(animation, alpha);
    const bool drawn = DrawSpriteAnimation(animation, renderer);
    renderer->PopWorldMatrix();
    renderer->PopWorldMatrix();
    return drawn;
}

// Both animations advance by m_fTimeFactor x dt, so a factor of 0.5 with dt 0.02 gives 0.01. The
// result is the unchecked animation's answer when that animation exists, and otherwise the checked
// one's. The tick id is not used.
bool CGChainReactionPuzzleElement::Update(int32_t, float dt) {
    bool checked = false, unchecked = false;
    if (m_pCheckedAnim) checked = UpdateSpriteAnimation(m_pCheckedAnim, m_fTimeFactor * dt, nullptr, nullptr);
    if (m_pUncheckedAnim)
        unchecked = UpdateSpriteAnimation(m_pUncheckedAnim, m_fTimeFactor * dt, nullptr, nullptr);
    return m_pUncheckedAnim ? unchecked : checked;
}

// Passes the device event to each held animation. OnFreeResources and CreateResources below follow
// the same rule.
void CGChainReactionPuzzleElement::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pCheckedAnim) SpriteAnimationOnRecreateResources(m_pCheckedAnim, renderer, kind);
    if (m_pUncheckedAnim) SpriteAnimationOnRecreateResources(m_pUncheckedAnim, renderer, kind);
}

void CGChainReactionPuzzleElement::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (m_pCheckedAnim) SpriteAnimationOnFreeResources(m_pCheckedAnim, renderer, kind);
    if (m_pUncheckedAnim) SpriteAnimationOnFreeResources(m_pUncheckedAnim, renderer, kind);
}

void CGChainReactionPuzzleElement::CreateResources(CGERenderer* renderer) {
    if (m_pCheckedAnim) SpriteAnimationCreateResources(m_pCheckedAnim, renderer);
    if (m_pUncheckedAnim) SpriteAnimationCreateResources(m_pUncheckedAnim, renderer);
}

// A state record starts with a word of 1. The three flags follow in the order checked, reversed,
// filtered, then the vectors, ints and time factor. ReadFields reads in exactly this order, so
// both must change together.
void CGChainReactionPuzzleElement::WriteFields(CGRecordWriter& w, bool state) {
    if (state) w.WriteInt32(1);
    for (bool flag : {m_blChecked, m_blReversed, m_blDrawFiltered})
        WriteRecordFlag(w, state, flag);
    w.WriteVec3(m_vPos);
    w.WriteInt32(m_nCellType);
    w.WriteInt32(m_nCellColor);
    w.WriteVec3(m_vCheckedAnimPos);
    w.WriteVec3(m_vUncheckedAnimPos);
    w.WriteFloat(m_fTimeFactor);
}

// The state record's leading word is read and dropped. Everything else mirrors WriteFields field
// for field.
void CGChainReactionPuzzleElement::ReadFields(CGRecordReader& r, bool state) {
    if (state) r.ReadInt32();
    for (bool* flag : {&m_blChecked, &m_blReversed, &m_blDrawFiltered})
        *flag = ReadRecordFlag(r, state);
    m_vPos = r.ReadVec3();
    m_nCellType = r.ReadInt32();
    m_nCellColor = r.ReadInt32();
    m_vCheckedAnimPos = r.ReadVec3();
    m_vUncheckedAnimPos = r.ReadVec3();
    m_fTimeFactor = r.ReadFloat();
}

// The checked animation comes first, then the unchecked one, each behind a presence word. An
// animation that does not save fails w with "piece animation".
void CGChainReactionPuzzleElement::WriteAnimations(CGRecordWriter& w) {
    for (CGSpriteAnimation* animation : {m_pCheckedAnim, m_pUncheckedAnim}) {
        w.WriteBool32(animation != nullptr);
        if (animation && w.Ok() && (!w.GetFile() || !SaveSpriteAnimation(*w.GetFile(), animation)))
            w.Fail(u"piece animation");
    }
}

// Both slots are emptied first, so an absent or failed animation leaves its slot null. Once r has
// failed, the remaining slots are skipped. The TRefPtr adopts the new animation's only reference.
// It takes the filtered flag, which ReadFields must already have set; Read and ReadState both call
// ReadFields first.
void CGChainReactionPuzzleElement::ReadAnimations(CGRecordReader& r, CGERenderer* renderer,
                                                  CGSndManager* sound, bool build) {
    m_pCheckedAnim = nullptr;
    m_pUncheckedAnim = nullptr;
    for (TRefPtr<CGSpriteAnimation>* slot : {&m_pCheckedAnim, &m_pUncheckedAnim}) {
        if (!r.Ok() || !r.ReadBool32() || !r.Ok()) continue;
        auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
        // An animation that does not read leaves the rest of the record unreadable.
        if (!r.GetFile() || !LoadSpriteAnimation(animation, *r.GetFile(), renderer, sound, build)) {
            r.Fail(u"piece animation");
            continue;
        }
        SetSpriteAnimationFiltered(animation, m_blDrawFiltered);
        *slot = std::move(animation);
    }
}

// In a level record the fields and both animations share the one stream.
void CGChainReactionPuzzleElement::Write(CGRecordWriter& w) {
    WriteFields(w, false);
    WriteAnimations(w);
}

void CGChainReactionPuzzleElement::Read(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                        bool build) {
    ReadFields(r, false);
    ReadAnimations(r, renderer, sound, build);
}

// The fields go to the main stream. Without a second stream the animations are not written at all.
// With one, a word of 1 precedes them.
void CGChainReactionPuzzleElement::WriteState(CGRecordWriter& main, CGRecordWriter* second) {
    WriteFields(main, true);
    if (!second) return;
    second->WriteInt32(1);
    WriteAnimations(*second);
}

// Mirrors WriteState. The second stream's leading word is read and dropped, and with no second
// stream the animations are left as they are.
void CGChainReactionPuzzleElement::ReadState(CGRecordReader& main, CGRecordReader* second,
                                             CGERenderer* renderer, CGSndManager* sound, bool build) {
    ReadFields(main, true);
    if (!second) return;
    second->ReadInt32();
    ReadAnimations(*second, renderer, sound, build);
}

namespace {

using CGChainPiece = CGChainReactionPuzzleElement;

// The names pair with kAnimFlagValues by position, so both arrays keep the same length and order.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr uint32_t kAnimFlagValues[] = {0x4, 0x2, 0x10};

// A null value is accepted and empties the slot through the setter F. A non-null object that is
// not a CGSpriteAnimation is refused with false, and nothing changes.
template <void (CGChainPiece::*F)(CGSpriteAnimation*)>
bool SetAnimation(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    auto* animation = dynamic_cast<CGSpriteAnimation*>(object);
    if (object && !animation) return false;
    (static_cast<CGChainPiece*>(self)->*F)(animation);
    return true;
}

} // namespace

// The piece's editor rows. Most read and write the member directly; the filtered flag, the
// animation flags and the two animation slots have their own setters.
constinit const CGParamRow CGChainReactionPuzzleElement::s_paramRows[] = {
    ParamRow(u"m_nCellType", EPT_INT, u"Cell Type").Member<&CGChainPiece::m_nCellType>(),
    ParamRow(u"m_nCellColor", EPT_INT, u"Cell Color").Member<&CGChainPiece::m_nCellColor>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position [Read Only]").Member<&CGChainPiece::m_vPos>(),
    ParamRow(u"m_vCheckedAnimPos", EPT_VEC3, u"Checked Effect Pos")
        .Member<&CGChainPiece::m_vCheckedAnimPos>(),
    ParamRow(u"m_vUncheckedAnimPos", EPT_VEC3, u"Unchecked Effect Pos")
        .Member<&CGChainPiece::m_vUncheckedAnimPos>(),
    ParamRow(u"m_blReversed", EPT_BOOL, u"Reversed").Member<&CGChainPiece::m_blReversed>(),
    ParamRow(u"m_blChecked", EPT_BOOL, u"Checked").Member<&CGChainPiece::m_blChecked>(),
    ParamRow(u"m_blDrawFiltered", EPT_BOOL, u"Draw filtered")
        .Member<&CGChainPiece::m_blDrawFiltered>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The flag is stored, then pushed to both held animations, so they always draw with
            // the piece's setting.
            auto* piece = static_cast<CGChainPiece*>(self);
            piece->m_blDrawFiltered = *static_cast<const bool*>(value);
            for (CGSpriteAnimation* animation : {piece->m_pCheckedAnim, piece->m_pUncheckedAnim})
                if (animation) SetSpriteAnimationFiltered(animation, piece->m_blDrawFiltered);
            return true;
        }),
    ParamRow(u"m_nAnimFlags", EPT_FLAGS, u"Animation flags")
        .Flags(kAnimFlagNames, kAnimFlagValues)
        .Get([](CEditParams* self, void* out) {
            // Reads only the checked animation's flags, giving 0 when there is none.
            const CGSpriteAnimation* animation = static_cast<CGChainPiece*>(self)->m_pCheckedAnim;
            *static_cast<int32_t*>(out) = animation ? animation->m_nAnimFlags : 0;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Writes to the checked animation, or to the unchecked one when no checked one is
            // held. With neither, the set is refused.
            auto* piece = static_cast<CGChainPiece*>(self);
            CGSpriteAnimation* animation =
                piece->m_pCheckedAnim ? piece->m_pCheckedAnim : piece->m_pUncheckedAnim;
            if (!animation) return false;
            animation->m_nAnimFlags = *static_cast<const int32_t*>(value);
            return true;
        }),
    ParamRow(u"m_fTimeFactor", EPT_FLOAT, u"Time factor").Member<&CGChainPiece::m_fTimeFactor>(),
    ParamRow(u"m_pCheckedAnim", EPT_OBJECT, u"Checked Animation")
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get(&minigame_rows::GetHeldObject<&CGChainPiece::m_pCheckedAnim>)
        .Set(&SetAnimation<&CGChainPiece::SetCheckedAnim>),
    ParamRow(u"m_pUncheckedAnim", EPT_OBJECT, u"Unchecked Animation")
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get(&minigame_rows::GetHeldObject<&CGChainPiece::m_pUncheckedAnim>)
        .Set(&SetAnimation<&CGChainPiece::SetUncheckedAnim>),
};
// The piece's table has no parent table.
constinit const CGParamTable CGChainReactionPuzzleElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGChainReactionPuzzleLevelObject::CGChainReactionPuzzleLevelObject()
    : CGCellGridGameLevelObject(u"chainreaction_") {
    // The id set here is the one kClasses registers for this class.
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

// The destructor drops everything through ReleaseAll.
CGChainReactionPuzzleLevelObject::~CGChainReactionPuzzleLevelObject() {
    ReleaseAll();
}

// Drops the marker geometry, both sounds, both particle systems, every piece and the environment
// geometry.
void CGChainReactionPuzzleLevelObject::ReleaseAll() {
    m_pMarkerGeometry = nullptr;
    ReleaseGameSound(m_pSound);
    ReleaseGameSound(m_pResetSound);
    m_pPSEffect = nullptr;
    m_pPSSelectEffect = nullptr;
    m_arrPuzzle.ReleaseAll();
    m_arrEnvGeometry.ReleaseAll();
}

// ---- Play ----

void CGChainReactionPuzzleLevelObject::Layout() {
    // No columns or rows: nothing to divide the matrix by.
    if (m_dwNumColumns <= 0 || m_dwNumRows <= 0) return;
    // The margin is taken once from the matrix width before dividing. For example, a matrix 410
    // wide, margin 10 and 4 columns give cells 100 wide. Pieces are laid out row by row: piece 5
    // with 4 columns sits at column 1, row 1, so x = 10 + 100 + (100 - 10) x 0.5 = 155. The piece
    // count is not checked against the rows.
    m_fCellSizeX =
        (m_rcCellMatrix.right - m_rcCellMatrix.left - m_fMarginH) / static_cast<float>(m_dwNumColumns);
    m_fCellSizeY =
        (m_rcCellMatrix.bottom - m_rcCellMatrix.top - m_fMarginV) / static_cast<float>(m_dwNumRows);
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        Element* piece = PeekPiece(i);
        if (!piece) continue;
        const float c = static_cast<float>(i % m_dwNumColumns), r = static_cast<float>(i / m_dwNumColumns);
        piece->m_vPos.x = m_fMarginH + c * m_fCellSizeX + (m_fCellSizeX - m_fMarginH) * 0.5f;
        piece->m_vPos.y = m_fMarginV + r * m_fCellSizeY + (m_fCellSizeY - m_fMarginV) * 0.5f;
    }
}

// Layout runs first, so the pieces' positions are current. Only piece 0 starts checked, and it is
// both the chain's start and its end.
void CGChainReactionPuzzleLevelObject::Init() {
    Layout();
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (Element* piece = PeekPiece(i)) piece->m_blChecked = i == 0;
    m_dwCheckedCount = 1;
    m_nChainEnd = 0;
}

// Ignored once the puzzle is solved. Otherwise the reset sound plays and the chain starts again
// from piece 0.
void CGChainReactionPuzzleLevelObject::Reset() {
    if (m_blSolved) return;
    PlayGameSound(m_pResetSound);
    Init();
}

// Checks every piece, then plays the effect sound and completes the game. m_dwCheckedCount is left
// as it was.
void CGChainReactionPuzzleLevelObject::Skip() {
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (Element* piece = PeekPiece(i)) piece->m_blChecked = true;
    PlayGameSound(m_pSound);
    m_blSolved = true;
    CompleteGame();
}

// With no columns the click is left unhandled. Each hit box is a square with a half-width of half
// the cell's X size, round the piece's centre offset by m_vPos and the game rect's top-left. Only
// unchecked pieces are tested.
bool CGChainReactionPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_dwNumColumns <= 0) return false;
    const float ox = m_vPos.x + m_rcGame.left, oy = m_vPos.y + m_rcGame.top, h = m_fCellSizeX * 0.5f;
    int32_t k = -1;
    // The search runs from the last piece down, so where boxes overlap the highest index wins.
    for (int32_t i = GetPieceCount() - 1; i >= 0 && k < 0; --i) {
        const Element* piece = PeekPiece(i);
        if (!piece || piece->m_blChecked) continue;
        const float px = ox + piece->m_vPos.x, py = oy + piece->m_vPos.y;
        if (px - h <= x && x <= px + h && py - h <= y && y <= py + h) k = i;
    }
    if (k < 0) return false;
    // A click is legal only on a piece in the chain end's column or row that shares its colour or
    // its type. For example, with 4 columns and the end at piece 1, piece 9 shares column 1. An
    // illegal click still returns true, so it counts as handled but changes nothing. With no piece
    // at the chain end, no click is legal.
    const int32_t e = m_nChainEnd, cols = m_dwNumColumns;
    const Element* end = PeekPiece(e);
    Element* hit = PeekPiece(k);
    const bool legal = end && (k % cols == e % cols || k / cols == e / cols);
    if (!legal || (hit->m_nCellColor != end->m_nCellColor && hit->m_nCellType != end->m_nCellType))
        return true;
    hit->m_blChecked = true;
    ++m_dwCheckedCount;
    m_nChainEnd = k;
    PlayGameSound(m_pSound);
    // The product is taken in 64 bits, so a large row x column count cannot overflow the
    // comparison.
    if (static_cast<int64_t>(m_dwCheckedCount) >= static_cast<int64_t>(m_dwNumRows) * m_dwNumColumns) {
        m_blSolved = true;
        CompleteGame();
    }
    return true;
}

// Pieces animate only on ticks where the base update answers 0. The select effect advances on
// every tick.
int32_t CGChainReactionPuzzleLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result == 0) {
        for (int32_t i = 0; i < GetPieceCount(); ++i)
            if (Element* piece = PeekPiece(i)) piece->Update(tickId, dt);
    }
    if (m_pPSSelectEffect) m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return result;
}

// Drawn inside the game matrix, at the game rect's top-left, that PushGameMatrix sets up. The
// final PopWorldMatrix undoes it, and the function always returns false.
bool CGChainReactionPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    // Checked pieces first: unchecked ones are drawn over them.
    for (bool checked : {true, false}) {
        for (int32_t i = 0; i < GetPieceCount(); ++i)
            if (Element* piece = PeekPiece(i); piece && piece->m_blChecked == checked)
                piece->Render(renderer, alpha);
    }
    // The marker and the select effect sit at the chain end piece's position, without either
    // animation offset.
    if (const Element* end = PeekPiece(m_nChainEnd)) {
        CGMatrix at;
        at.SetTranslationVec(end->m_vPos);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(at);
        if (m_pMarkerGeometry) m_pMarkerGeometry->Render(renderer);
        if (m_pPSSelectEffect) m_pPSSelectEffect->Render();
        renderer->PopWorldMatrix();
    }
    RenderEnvGeometries(renderer, m_arrEnvGeometry, alpha);
    if (m_blDrawRect) DrawBoardOutline(renderer, m_rcCellMatrix, alpha);
    renderer->PopWorldMatrix();
    return false;
}

// ---- Device resources ----

void CGChainReactionPuzzleLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // The base class goes first, then the pieces, the marker, the environment geometry and both
    // particle systems.
    CGLevelObject::PrecacheResources(renderer, sound);
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (Element* piece = PeekPiece(i)) piece->CreateResources(renderer);
    BuildGeometries({&m_pMarkerGeometry}, renderer);
    BuildEnvGeometries(m_arrEnvGeometry, renderer);
    BuildParticles({&m_pPSSelectEffect, &m_pPSEffect});
}

// Passes the device event to the base class, the pieces, the marker, the environment geometry and
// both systems. OnFreeResources below does the same.
void CGChainReactionPuzzleLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (Element* piece = PeekPiece(i)) piece->OnRecreateResources(renderer, kind);
    RecreateGeometries({&m_pMarkerGeometry}, renderer, kind);
    RecreateEnvGeometries(m_arrEnvGeometry, renderer, kind);
    RecreateParticles({&m_pPSEffect, &m_pPSSelectEffect}, kind);
}

void CGChainReactionPuzzleLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        if (Element* piece = PeekPiece(i)) piece->OnFreeResources(renderer, kind);
    FreeGeometries({&m_pMarkerGeometry}, renderer, kind);
    FreeEnvGeometries(m_arrEnvGeometry, renderer, kind);
    FreeParticles({&m_pPSEffect, &m_pPSSelectEffect}, kind);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGChainReactionPuzzleLevelObject)

void CGChainReactionPuzzleLevelObject::WriteObjects(CGRecordWriter& w) {
    // Writes the same order that ReadObjects reads and that the level record uses: effect, select
    // effect, marker, environment geometry.
    WriteGameParticles(w, m_pPSEffect, u"effect");
    WriteGameParticles(w, m_pPSSelectEffect, u"select effect");
    WriteGameGeometry(w, m_pMarkerGeometry, u"marker geometry");
    WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
}

// Each step runs only while r is good: records carry no lengths, so nothing after a failed object
// could be read.
void CGChainReactionPuzzleLevelObject::ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameParticles(r, &m_pPSEffect, renderer, build, u"effect");
    if (r.Ok()) ReadGameParticles(r, &m_pPSSelectEffect, renderer, build, u"select effect");
    if (r.Ok()) ReadGameGeometry(r, &m_pMarkerGeometry, renderer, build, u"marker geometry");
    if (r.Ok()) ReadEnvGeometries(r, m_arrEnvGeometry, renderer, build, u"environment geometry");
}

// Both record kinds share the head, the rects, the draw flag, the grid shape, the sound names and
// the piece count. The particle systems, the geometries and the piece records appear only in the
// level record.
void CGChainReactionPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    WriteRecordFlag(w, state, m_blDrawRect);
    w.WriteRect(m_rcCellMatrix);
    WriteGridShape(w);
    if (!state) {
        WriteGameParticles(w, m_pPSEffect, u"effect");
        WriteGameParticles(w, m_pPSSelectEffect, u"select effect");
    }
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
    if (!state) {
        WriteGameGeometry(w, m_pMarkerGeometry, u"marker geometry");
        WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
    }
    // The count is written in both kinds of record. A state record is followed by the pieces that
    // WriteStateTail adds.
    w.WriteInt32(GetPieceCount());
    // The state record's pieces follow in SaveState.
    if (state) return;
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        PeekPiece(i)->Write(w);
}

// Mirrors WriteGame field for field, and the two must change together.
void CGChainReactionPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                                CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_blDrawRect = ReadRecordFlag(r, state);
    m_rcCellMatrix = r.ReadRect();
    ReadGridShape(r);
    if (!state) {
        ReadGameParticles(r, &m_pPSEffect, renderer, createResources, u"effect");
        if (r.Ok()) ReadGameParticles(r, &m_pPSSelectEffect, renderer, createResources, u"select effect");
    }
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    if (!state && r.Ok()) {
        ReadGameGeometry(r, &m_pMarkerGeometry, renderer, createResources, u"marker geometry");
        if (r.Ok())
            ReadEnvGeometries(r, m_arrEnvGeometry, renderer, createResources, u"environment geometry");
    }
    // Old pieces go before the count is read, so a failure anywhere below leaves no pieces.
    m_arrPuzzle.ReleaseAll();
    // The count is checked against the smallest size of one piece. A level piece is 68 bytes:
    // three flag words, a position, type and colour, two offsets, the time factor and two presence
    // words. A state piece is 55 bytes: a leading word, three flag bytes, then the same vectors,
    // ints and float.
    const int32_t count = r.ReadListCount(state ? kElementStateBytes : kElementBytes);
    // Pieces on a matrix without columns load as set: layout and play wait for columns.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // In a state record the pieces are created blank here, and ReadStateTail fills them in
        // afterwards.
        const auto piece = TRefPtr<Element>::Adopt(new Element());
        if (!state) piece->Read(r, renderer, sound, createResources);
        if (r.Ok()) m_arrPuzzle.AppendRef(piece);
    }
    // A failure drops every piece, so a partly read list is never kept.
    if (r.Failed()) {
        m_arrPuzzle.ReleaseAll();
        return;
    }
    // Only a level record sets the services (when a sound manager is given) and runs Init. A state
    // record therefore keeps the check marks its tail restores.
    if (!state) {
        if (sound) SetServices(renderer, sound);
        Init();
    }
}

// Pieces are written in index order, which ReadStateTail relies on.
void CGChainReactionPuzzleLevelObject::WriteStateTail(CGRecordWriter& main, CGRecordWriter* second) {
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        PeekPiece(i)->WriteState(main, second);
}

void CGChainReactionPuzzleLevelObject::ReadStateTail(CGRecordReader& main, CGRecordReader* second,
                                                     CGERenderer* renderer, CGSndManager* sound, bool build) {
    // Stops as soon as the main stream, or a given second stream, has failed.
    for (int32_t i = 0; i < GetPieceCount() && main.Ok() && (!second || second->Ok()); ++i)
        PeekPiece(i)->ReadState(main, second, renderer, sound, build);
}

// ---- Properties ----

std::vector<SMiniGameArray> CGChainReactionPuzzleLevelObject::EditArrays() {
    // The names match the two EPT_ARRAY rows in the table below.
    return {MiniGameArray(u"m_arrPuzzle", m_arrPuzzle), MiniGameArray(u"m_arrEnvGeometry", m_arrEnvGeometry)};
}

using CGChain = CGChainReactionPuzzleLevelObject;

// Setting the matrix rect, a count or a margin runs Layout again. The two cell-size rows are
// worked out by Layout, so an edited value there is overwritten the next time it runs.
constinit const CGParamRow CGChainReactionPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Chain Reaction Puzzle Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGChain::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGChain::m_rcGame>(),
    ParamRow(u"m_rcCellMatrix", EPT_RECT, u"Cell Matrix Rect")
        .Member<&CGChain::m_rcCellMatrix>()
        .Set(&minigame_rows::SetAndRun<&CGChain::m_rcCellMatrix, &CGChain::Layout>),
    CellGridLayoutRow<&CGChain::m_dwNumColumns>(u"m_dwNumColumns", EPT_INT, u"Num Columns in Matrix"),
    CellGridLayoutRow<&CGChain::m_dwNumRows>(u"m_dwNumRows", EPT_INT, u"Num Rows in Matrix"),
    CellGridLayoutRow<&CGChain::m_fMarginH>(u"m_fMarginH", EPT_FLOAT, u"Cell Margin H"),
    CellGridLayoutRow<&CGChain::m_fMarginV>(u"m_fMarginV", EPT_FLOAT, u"Cell Margin V"),
    ParamRow(u"m_fCellSizeX", EPT_FLOAT, u"Cell Size X [read only]").Member<&CGChain::m_fCellSizeX>(),
    ParamRow(u"m_fCellSizeY", EPT_FLOAT, u"Cell Size Y [read only]").Member<&CGChain::m_fCellSizeY>(),
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw Rect").Member<&CGChain::m_blDrawRect>(),
    MiniGameParticlesRow<&CGChain::m_pPSEffect>(u"m_pPSEffect", u"PS Effect"),
    MiniGameParticlesRow<&CGChain::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect"),
    MiniGameSoundRow<&CGChain::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameSoundRow<&CGChain::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Puzzle's Array"),
    ParamRow(u"m_arrEnvGeometry", EPT_ARRAY, u"Env Geometry Array"),
    GameGeometryRow<&CGChain::m_pMarkerGeometry>(u"m_pMarkerGeometry", u"Marker geometry"),
    MiniGameCommandRow<&CGChain::Init>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGChain::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGChain::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Chain Reaction Puzzle Level Object"),
};
// Rows not found in this table are looked up in CGLevelObject's table.
constinit const CGParamTable CGChainReactionPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
