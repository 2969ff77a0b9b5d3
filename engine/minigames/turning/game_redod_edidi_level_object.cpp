// The rotating-balls puzzle.
#include "engine/minigames/turning/game_redod_edidi_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cstdlib>

namespace DI20 {

namespace {

// Version 2 records carry the rotation sound's file name after the shuffle count, and ReadGame
// reads that string only from them.
constexpr int32_t kRecordVersion = 2;
// √3 / 2 in single precision: the row pitch over the ball pitch.
constexpr float kRowPitch = 0.8660254f;
// A stored ball: used byte, three colours, the hole.
constexpr uint32_t kBallBytes = 21;
// A palette entry holds at least its four presence words.
constexpr uint32_t kPaletteEntryBytes = 16;
// One picture state per EBallState value, from BALL_NORMAL to BALL_PRESS. WritePalette,
// ReadPalette and GeometrySlots all walk the states in this order.
constexpr int32_t kStates = 4;
// Init raises smaller counts to this value. The property setter also clamps to it, after forcing
// the count odd.
constexpr int32_t kMinCenterRowBalls = 5;

} // namespace

using CGBallStates = CGGameRedodEdidiLevelObject::CGBallStates;

// ---- Palette entries ----

CGBallStates::~CGBallStates() = default;

// Maps each EBallState to its member, so loading, saving and the slot list can treat the four
// pictures as an indexed set. Any other value, including the -1 of an unset ball, yields null.
TRefPtr<CGExpSimpleGeometryR>* CGBallStates::StateSlot(int32_t state) {
    switch (state) {
        case BALL_NORMAL:
            return &m_pNorm;
        case BALL_OVER:
            return &m_pOver;
        case BALL_OVER_ROTATE:
            return &m_pOverRotate;
        case BALL_PRESS:
            return &m_pPress;
        default:
            return nullptr;
    }
}

// The const_cast only lets this reuse StateSlot for a read. A null slot and a slot holding no
// geometry both give null, and Render then skips the ball.
CGExpSimpleGeometryR* CGBallStates::PeekState(int32_t state) const {
    TRefPtr<CGExpSimpleGeometryR>* slot = const_cast<CGBallStates*>(this)->StateSlot(state);
    return slot ? *slot : nullptr;
}

constinit const CGParamRow CGBallStates::s_paramRows[] = {
    GameGeometryRow<&CGBallStates::m_pNorm>(u"m_pNorm", u"Normal"),
    GameGeometryRow<&CGBallStates::m_pOver>(u"m_pOver", u"Over"),
    GameGeometryRow<&CGBallStates::m_pOverRotate>(u"m_pOverRotate", u"Over Rotate"),
    GameGeometryRow<&CGBallStates::m_pPress>(u"m_pPress", u"Press"),
};
// There is no parent table, so a palette entry edits only its four geometries.
constinit const CGParamTable CGBallStates::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameRedodEdidiLevelObject::CGGameRedodEdidiLevelObject() : CGGeometryGameLevelObject(u"mgrtballs_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    // The rectangle spans -128 to 128 on both axes, so FieldCentre starts at the object's
    // position. Every hole position is relative to that centre.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameRedodEdidiLevelObject::~CGGameRedodEdidiLevelObject() {
    // The qualified call runs this class's CleanUp directly, so balls, palette, hole geometry and
    // sound are released before the base parts.
    CGGameRedodEdidiLevelObject::CleanUp();
}

void CGGameRedodEdidiLevelObject::CleanUp() {
    m_blSolved = false;
    m_arrBalls.clear();
    // The hole geometry is cleared before its reference is dropped. The palette and sound are
    // released next, and the base clean-up runs last.
    if (m_pHoleGeometry) m_pHoleGeometry->Clear();
    m_pHoleGeometry = nullptr;
    m_arrBallPalette.ReleaseItems();
    ReleaseGameSound(m_pSound);
    CGMiniGameLevelObject::CleanUp();
}

// ReadGame calls this after SetServices, so the sound is loaded only once the services are set.
bool CGGameRedodEdidiLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndRotateFilename);
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameRedodEdidiLevelObject::GeometrySlots() {
    // The hole geometry comes first, then four slots per palette entry in state order. With three
    // colours the list has 1 + 3 x 4 = 13 slots.
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots{&m_pHoleGeometry};
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount(); ++i)
        for (int32_t s = 0; s < kStates; ++s)
            slots.push_back(m_arrBallPalette.GetAt(i)->StateSlot(s));
    return slots;
}

// ---- The grid ----

CGGameRedodEdidiLevelObject::SBall* CGGameRedodEdidiLevelObject::BallAt(int32_t row, int32_t col) {
    // Checks both the N x N grid and the actual record count, since a load can leave fewer records
    // than N x N. The index is formed in 64 bits so row x N cannot overflow before the comparison.
    const int32_t n = m_nCenterRowBallsCount;
    if (row < 0 || col < 0 || row >= n || col >= n) return nullptr;
    const int64_t i = static_cast<int64_t>(row) * n + col;
    return i < GetBallCount() ? &m_arrBalls[static_cast<size_t>(i)] : nullptr;
}

const CGGameRedodEdidiLevelObject::SBall* CGGameRedodEdidiLevelObject::PeekBall(int32_t row,
                                                                                int32_t col) const {
    return const_cast<CGGameRedodEdidiLevelObject*>(this)->BallAt(row, col);
}

CGVec2 CGGameRedodEdidiLevelObject::FieldCentre() const {
    return CGVec2{m_vPos.x + (m_rcGame.left + m_rcGame.right) / 2.0f,
                  m_vPos.y + (m_rcGame.top + m_rcGame.bottom) / 2.0f};
}

void CGGameRedodEdidiLevelObject::Layout() {
    const int32_t n = m_nCenterRowBallsCount, h = n / 2;
    if (m_arrBalls.empty() || n < 1) return;
    // pitch is the distance between neighbouring hole centres in a row; with the defaults r = 32
    // and m = 8 it is 72.
    const float r = m_fBallRadius, m = m_fBallsMargin, pitch = 2.0f * r + m;
    // w is the width of the whole middle row, N balls plus N - 1 margins. For N = 5 with the
    // defaults that is 2 x 5 x 32 + 4 x 8 = 352.
    const float w = static_cast<float>(n - 1) * m + 2.0f * static_cast<float>(n) * r;
    // x0 puts the first middle-row centre one radius inside the left edge: 32 - 176 = -144, so
    // five balls lie at -144, -72, 0, 72 and 144. Rows step down by pitch x kRowPitch, about 62.35
    // with the defaults.
    const float x0 = r - w / 2.0f, y0 = r - w * kRowPitch / 2.0f;
    for (int32_t row = 0; row < n; ++row) {
        const int32_t d = std::abs(row - h);
        // Rows whose parity differs from the middle row start half a pitch further right (r + m/2
        // = 36 by default), which interleaves neighbouring rows. Ring uses the same parity test to
        // pick its offsets.
        const bool shifted = ((row ^ h) & 1) != 0;
        const float firstX = shifted ? x0 + r + m / 2.0f : x0;
        for (int32_t col = 0; col < n; ++col) {
            SBall* ball = BallAt(row, col);
            if (!ball) continue;
            // A row d steps from the middle uses N - d columns, starting at column d/2. For N = 5:
            // row 0 (d = 2) uses columns 1 to 3 at -72, 0, 72; shifted row 1 uses columns 0 to 3
            // at -108, -36, 36, 108; so every row is centred.
            ball->blUsed = d / 2 <= col && col < n - d + d / 2;
            ball->vHome = CGVec2{firstX + static_cast<float>(col) * pitch,
                                 y0 + static_cast<float>(row) * pitch * kRowPitch};
            ball->vCur = ball->vHome;
            ball->nState = BALL_NORMAL;
        }
    }
}

bool CGGameRedodEdidiLevelObject::Ring(int32_t row, int32_t col, int32_t (&ring)[6]) const {
    const int32_t n = m_nCenterRowBallsCount;
    const bool shifted = ((row ^ (n / 2)) & 1) != 0;
    // Offsets go in ring order: left, the two above, right, the two below. A shifted row sits half
    // a pitch right, so its upper and lower neighbours are columns c and c + 1, while a straight
    // row's are c - 1 and c. For N = 5 the centre (2,2) gets (2,1), (1,1), (1,2), (2,3), (3,2),
    // (3,1).
    static constexpr int32_t kShifted[6][2] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr int32_t kStraight[6][2] = {{0, -1}, {-1, -1}, {-1, 0}, {0, 1}, {1, 0}, {1, -1}};
    const int32_t(&steps)[6][2] = shifted ? kShifted : kStraight;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t r = row + steps[k][0], c = col + steps[k][1];
        // One neighbour outside the grid or the records rejects the whole ring, so balls on the
        // grid's edge are never centres. The ring holds record indices r x N + c.
        if (!PeekBall(r, c)) return false;
        ring[k] = r * n + c;
    }
    return true;
}

bool CGGameRedodEdidiLevelObject::IsRotationCenter(int32_t row, int32_t col) {
    int32_t ring[6];
    // The centre only has to exist; it is the six neighbours that must all be used. A true result
    // also leaves those six in BALL_OVER, so calling this after ClearStates highlights just this
    // ring.
    if (!PeekBall(row, col) || !Ring(row, col, ring)) return false;
    for (int32_t i : ring)
        if (!m_arrBalls[static_cast<size_t>(i)].blUsed) return false;
    for (int32_t i : ring)
        m_arrBalls[static_cast<size_t>(i)].nState = BALL_OVER;
    return true;
}

void CGGameRedodEdidiLevelObject::Rotate(int32_t row, int32_t col) {
    int32_t ring[6];
    if (!IsRotationCenter(row, col) || !Ring(row, col, ring)) return;
    SBall* b[6];
    for (int32_t k = 0; k < 6; ++k)
        b[k] = &m_arrBalls[static_cast<size_t>(ring[k])];
    // Ball 5's colour and home are saved first, because the loop overwrites ball 5 before it
    // reaches ball 0, which must receive them.
    const int32_t last = b[5]->nColor;
    const CGVec2 lastHome = b[5]->vHome;
    // Walking downward reads ball k - 1 before it is overwritten. Colours move one place forward
    // in ring order, so A, B, C, D, E, F become F, A, B, C, D, E. Each slide starts from the hole
    // its new colour came from.
    for (int32_t k = 5; k >= 0; --k) {
        b[k]->nColor = k > 0 ? b[k - 1]->nColor : last;
        b[k]->vMoveStart = k > 0 ? b[k - 1]->vHome : lastHome;
        b[k]->fProgress = 0.0f;
        b[k]->blMoving = true;
    }
}

int32_t CGGameRedodEdidiLevelObject::FindBallAt(float x, float y) const {
    const CGVec2 centre = FieldCentre();
    const CGVec2 p{x - centre.x, y - centre.y};
    int32_t found = -1;
    for (int32_t i = 0; i < GetBallCount(); ++i) {
        const SBall& ball = m_arrBalls[static_cast<size_t>(i)];
        const CGVec2 d{p.x - ball.vHome.x, p.y - ball.vHome.y};
        // Every used ball is tested and the last hit in record order wins; a point exactly one
        // radius away misses. The point is made relative to FieldCentre, the frame of vHome.
        if (ball.blUsed && d.Length() < m_fBallRadius) found = i;
    }
    return found;
}

void CGGameRedodEdidiLevelObject::ClearStates() {
    for (SBall& ball : m_arrBalls)
        ball.nState = BALL_NORMAL;
}

// ---- Play ----

void CGGameRedodEdidiLevelObject::Init() {
    m_blSolved = false;
    ClearCompletion();
    // Counts below five are raised, but an even count stays even here; only the property setter
    // forces it odd.
    if (m_nCenterRowBallsCount < kMinCenterRowBalls) m_nCenterRowBallsCount = kMinCenterRowBalls;
    const int32_t n = m_nCenterRowBallsCount;
    // Records are rebuilt only when their count differs from N x N, so loaded colours survive a
    // restart. Fresh records start at colour 0. A count above the maximum leaves the records as
    // they are.
    if (n <= kMaxCenterRowBalls && GetBallCount() != n * n) {
        SBall fresh;
        fresh.nColor = fresh.nInitColor = fresh.nTrueColor = 0;
        m_arrBalls.assign(static_cast<size_t>(n) * static_cast<size_t>(n), fresh);
    }
    // Layout runs before the copy below, so blUsed is current when SaveInitMatrix picks the used
    // balls.
    Layout();
    // In random init mode the colours now showing become the initial ones, so the loop below keeps
    // them rather than restoring stored colours.
    if (m_blRandomInitMode) SaveInitMatrix();
    for (SBall& ball : m_arrBalls) {
        ball.nColor = ball.nInitColor;
        ball.vCur = ball.vHome;
        ball.nState = BALL_NORMAL;
    }
    m_nPressedRow = m_nPressedCol = -1;
}

void CGGameRedodEdidiLevelObject::SaveInitMatrix() {
    for (SBall& ball : m_arrBalls)
        if (ball.blUsed) ball.nInitColor = ball.nColor;
}

void CGGameRedodEdidiLevelObject::SaveTrueMatrix() {
    for (SBall& ball : m_arrBalls)
        if (ball.blUsed) ball.nTrueColor = ball.nColor;
}

void CGGameRedodEdidiLevelObject::Shuffle() {
    if (!m_arrBalls.empty()) SaveInitMatrix();
}

void CGGameRedodEdidiLevelObject::Skip() {
    // With no records nothing happens, not even completion.
    if (m_arrBalls.empty()) return;
    m_blSolved = true;
    CompleteGame();
    for (SBall& ball : m_arrBalls) {
        if (!ball.blUsed) continue;
        ball.nColor = ball.nTrueColor;
        ball.vCur = ball.vHome;
        ball.nState = BALL_NORMAL;
    }
}

void CGGameRedodEdidiLevelObject::TestSolution() {
    for (const SBall& ball : m_arrBalls)
        if (ball.blUsed && ball.nColor != ball.nTrueColor) return;
    // Highlights are cleared before completion, so the solved board shows plain pictures.
    ClearStates();
    m_blSolved = true;
    CompleteGame();
}

int32_t CGGameRedodEdidiLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero answer from the base update is passed on, and no ball advances on that tick.
    if (result != 0) return result;
    for (SBall& ball : m_arrBalls) {
        if (!ball.blMoving) continue;
        // Progress grows by dt times the speed and is clamped at 1, which ends the slide. At the
        // default speed of 1.75 a slide lasts 1 / 1.75, about 0.57 units of dt.
        ball.fProgress += dt * m_fRotationSpeed;
        if (ball.fProgress >= 1.0f) {
            ball.fProgress = 1.0f;
            ball.blMoving = false;
        }
        CGVec2::Lerp(ball.vCur, ball.vHome, ball.vMoveStart, ball.fProgress);
    }
    return 0;
}

void CGGameRedodEdidiLevelObject::Paint(float x, float y) {
    const CGVec2 centre = FieldCentre();
    const int32_t colours = static_cast<int32_t>(m_arrBallPalette.GetCount());
    for (SBall& ball : m_arrBalls) {
        const CGVec2 d{x - centre.x - ball.vHome.x, y - centre.y - ball.vHome.y};
        if (!(d.Length() < m_fBallRadius)) continue;
        ++ball.nColor;
        // Wraps to 0 past the last colour, so with three colours 2 becomes 0. With an empty
        // palette every hit ball becomes 0.
        if (ball.nColor >= colours) ball.nColor = 0;
    }
}

void CGGameRedodEdidiLevelObject::Press(float x, float y) {
    m_nPressedRow = m_nPressedCol = -1;
    // Nothing is pressed once solved, and a zero count is refused before it is used as a divisor
    // below.
    if (m_blSolved || m_nCenterRowBallsCount < 1) return;
    ClearStates();
    const int32_t i = FindBallAt(x, y);
    if (i < 0) return;
    // The record index splits back into a grid position: with N = 5, index 13 is row 2, column 3.
    const int32_t row = i / m_nCenterRowBallsCount, col = i % m_nCenterRowBallsCount;
    if (!IsRotationCenter(row, col)) return;
    m_nPressedRow = row;
    m_nPressedCol = col;
    // The pressed centre shows BALL_PRESS while its ring keeps the BALL_OVER that IsRotationCenter
    // gave it.
    m_arrBalls[static_cast<size_t>(i)].nState = BALL_PRESS;
}

bool CGGameRedodEdidiLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // The click is reported as consumed in both modes.
    if (m_blEditMode) {
        Paint(x, y);
    } else {
        Press(x, y);
    }
    return true;
}

bool CGGameRedodEdidiLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Bit 0: the button is held.
    if ((flags & 1u) != 0) return OnMouseLBtnDown(x, y, flags);
    if (m_blEditMode) {
        const CGVec2 centre = FieldCentre();
        for (SBall& ball : m_arrBalls) {
            const CGVec2 d{x - centre.x - ball.vHome.x, y - centre.y - ball.vHome.y};
            // In edit mode only the ball under the pointer lights up, and rings play no part.
            ball.nState = d.Length() < m_fBallRadius ? BALL_OVER : BALL_NORMAL;
        }
        return true;
    }
    if (m_blSolved || m_nCenterRowBallsCount < 1) return true;
    ClearStates();
    const int32_t i = FindBallAt(x, y);
    // In play a hovered centre shows BALL_OVER_ROTATE inside its highlighted ring; any other point
    // leaves every ball normal after ClearStates.
    if (i >= 0 && IsRotationCenter(i / m_nCenterRowBallsCount, i % m_nCenterRowBallsCount))
        m_arrBalls[static_cast<size_t>(i)].nState = BALL_OVER_ROTATE;
    return true;
}

bool CGGameRedodEdidiLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    // A turn needs a press that started on a centre which is still a centre at release. The
    // release point itself is not checked.
    if (!m_blEditMode && !m_blSolved && m_nPressedRow >= 0 &&
        IsRotationCenter(m_nPressedRow, m_nPressedCol)) {
        // BallAt is not null here, because IsRotationCenter has just found this record.
        BallAt(m_nPressedRow, m_nPressedCol)->nState = BALL_OVER_ROTATE;
        PlayGameSound(m_pSound);
        Rotate(m_nPressedRow, m_nPressedCol);
        // The solution is tested only here, after a turn.
        TestSolution();
    }
    // The press is cleared on every release, so each turn needs a new press.
    m_nPressedRow = m_nPressedCol = -1;
    return true;
}

bool CGGameRedodEdidiLevelObject::OnMouseLeave(float, float, uint32_t) {
    ClearStates();
    return true;
}

bool CGGameRedodEdidiLevelObject::OnCommand(int32_t command) {
    // Skips only while unsolved, so a repeated skip completes the game once.
    if (command == kMiniGameCmdDoSkip && !m_blSolved) Skip();
    return true;
}

bool CGGameRedodEdidiLevelObject::OnCommandString(const CGString& command) {
    if (m_blSolved) return true;
    // Both spellings of each button name are accepted. Other strings, and every command once
    // solved, are ignored but still reported as handled.
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) {
        Skip();
    } else if (command.Compare(u"reset_btn") == 0 || command.Compare(u"btn_reset") == 0) {
        Init();
    }
    return true;
}

// ---- Drawing ----

bool CGGameRedodEdidiLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGVec2 centre = FieldCentre();
    const CGVec2 shake = VibrationOffset();
    CGMatrix place;
    // The field is drawn in a frame at its centre, moved by the vibration offset and placed at the
    // object's depth; all ball positions are relative to it.
    place.SetTranslation(centre.x + shake.x, centre.y + shake.y, m_vPos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    // Each draw pushes its own translation and pops it again, restoring the field frame for the
    // next ball.
    const auto drawAt = [renderer](CGExpSimpleGeometryR* geometry, const CGVec2& at) {
        PushGameTranslation(renderer, CGVec3{at.x, at.y, 0.0f});
        geometry->Render(renderer);
        renderer->PopWorldMatrix();
    };
    // Holes are drawn first at their homes, so the balls, drawn at their current sliding
    // positions, appear over them.
    if (m_pHoleGeometry)
        for (const SBall& ball : m_arrBalls)
            if (ball.blUsed) drawAt(m_pHoleGeometry, ball.vHome);
    for (const SBall& ball : m_arrBalls) {
        // A colour outside the palette, or a state with no geometry, draws nothing for that ball.
        if (!ball.blUsed || ball.nColor < 0 ||
            static_cast<uint32_t>(ball.nColor) >= m_arrBallPalette.GetCount())
            continue;
        if (CGExpSimpleGeometryR* g =
                m_arrBallPalette.GetAt(static_cast<uint32_t>(ball.nColor))->PeekState(ball.nState))
            drawAt(g, ball.vCur);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- The palette array ----

std::vector<SMiniGameArray> CGGameRedodEdidiLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrBallPalette", m_arrBallPalette)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRedodEdidiLevelObject)

void CGGameRedodEdidiLevelObject::WritePalette(CGRecordWriter& w) {
    // The palette layout is: hole geometry, entry count, then four geometries per entry in state
    // order. ReadPalette reads back in the same order.
    WriteGameGeometry(w, m_pHoleGeometry, u"hole geometry");
    w.WriteInt32(static_cast<int32_t>(m_arrBallPalette.GetCount()));
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount() && w.Ok(); ++i)
        for (int32_t s = 0; s < kStates; ++s)
            WriteGameGeometry(w, m_arrBallPalette.GetAt(i)->PeekState(s), u"ball geometry");
}

void CGGameRedodEdidiLevelObject::ReadPalette(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameGeometry(r, &m_pHoleGeometry, renderer, build, u"hole geometry");
    // Old entries are released first, and ReadListCount is given each entry's least size of 16
    // bytes.
    m_arrBallPalette.ReleaseItems();
    const int32_t count = r.ReadListCount(kPaletteEntryBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto entry = TRefPtr<CGBallStates>::Adopt(new CGBallStates());
        for (int32_t s = 0; s < kStates; ++s)
            ReadGameGeometry(r, entry->StateSlot(s), renderer, build, u"ball geometry");
        // An entry is appended only when all four of its geometries were read, so an entry cut off
        // by a failure is dropped.
        if (r.Ok()) m_arrBallPalette.AppendRef(entry);
    }
}

void CGGameRedodEdidiLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame reads in the same order: head, rectangle, radius, margin, N, speed, random flag,
    // shuffle count, sound name, palette (level record only), solved flag, then the balls.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fBallRadius);
    w.WriteFloat(m_fBallsMargin);
    w.WriteInt32(m_nCenterRowBallsCount);
    w.WriteFloat(m_fRotationSpeed);
    w.WriteBool8(m_blRandomInitMode);
    w.WriteInt32(m_nShuffleTimes);
    w.WriteString(m_strSndRotateFilename);
    // The state record keeps the geometries in its second stream.
    if (!state) WritePalette(w);
    w.WriteBool8(m_blSolved);
    w.WriteInt32(GetBallCount());
    // Each ball takes 21 bytes: the used byte, three colour words and the two floats of its home.
    // Current position, picture state and slide are not stored.
    for (const SBall& ball : m_arrBalls) {
        w.WriteBool8(ball.blUsed);
        w.WriteInt32(ball.nColor);
        w.WriteInt32(ball.nInitColor);
        w.WriteInt32(ball.nTrueColor);
        w.WriteVec2(ball.vHome);
    }
}

void CGGameRedodEdidiLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fBallRadius = r.ReadFloat();
    m_fBallsMargin = r.ReadFloat();
    m_nCenterRowBallsCount = r.ReadInt32();
    // More balls per row than a board holds would make Init build an unbounded grid.
    if (m_nCenterRowBallsCount > kMaxCenterRowBalls) r.Fail(u"balls per row");
    m_fRotationSpeed = r.ReadFloat();
    m_blRandomInitMode = r.ReadBool8();
    m_nShuffleTimes = r.ReadInt32();
    // Version 1 records have no sound name, so the field keeps its earlier value.
    if (version >= 2) r.ReadString(m_strSndRotateFilename);
    // A state record loads the sound here, before its balls. A level record reads its palette
    // instead and loads the sound at the end.
    if (state) {
        SetServices(renderer, sound);
        LoadSounds();
    } else {
        ReadPalette(r, renderer, createResources);
    }
    m_blSolved = r.ReadBool8();
    m_arrBalls.clear();
    const int32_t count = r.ReadListCount(kBallBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        SBall ball;
        ball.blUsed = r.ReadBool8();
        ball.nColor = r.ReadInt32();
        ball.nInitColor = r.ReadInt32();
        ball.nTrueColor = r.ReadInt32();
        ball.vHome = r.ReadVec2();
        ball.vCur = ball.vHome;
        ball.nState = BALL_NORMAL;
        m_arrBalls.push_back(ball);
    }
    // A failed read anywhere discards every ball, so no partial grid is kept.
    if (!r.Ok()) m_arrBalls.clear();
    m_nPressedRow = m_nPressedCol = -1;
    // A load always ends in play mode with no press pending.
    m_blEditMode = false;
    if (!state) {
        SetServices(renderer, sound);
        LoadSounds();
    }
}

bool CGGameRedodEdidiLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The palette goes to the second stream only after the base has saved the main stream.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) { WritePalette(w); });
}

bool CGGameRedodEdidiLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                            CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // Mirrors SaveState; a nonzero flag makes the geometries build their resources.
    return ReadStateStream(second, RecordNames().szLoadState,
                           [&](CGRecordReader& r) { ReadPalette(r, renderer, flag != 0); });
}

// ---- Properties ----

constinit const CGParamRow CGGameRedodEdidiLevelObject::s_paramRows[] = {
    ParamSection(u"RedodEdidi Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameRedodEdidiLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameRedodEdidiLevelObject::m_rcGame>(),
    MiniGameSoundRow<&CGGameRedodEdidiLevelObject::m_strSndRotateFilename>(u"m_strSndRotateFilename",
                                                                           u"Rotation sound"),
    ParamRow(u"m_nCenterRowBallsCount", EPT_INT, u"CenterRow Balls Count")
        .Member<&CGGameRedodEdidiLevelObject::m_nCenterRowBallsCount>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* game = static_cast<CGGameRedodEdidiLevelObject*>(self);
            // OR with 1 rounds even counts up, so 6 becomes 7 and 4 becomes 5. The clamps to 5 and
            // 255 are both odd, so the result stays odd, and Init rebuilds the records for it.
            int32_t n = *static_cast<const int32_t*>(value) | 1;
            if (n < kMinCenterRowBalls) n = kMinCenterRowBalls;
            if (n > kMaxCenterRowBalls) n = kMaxCenterRowBalls;
            game->m_nCenterRowBallsCount = n;
            game->Init();
            return true;
        }),
    ParamRow(u"m_fBallRadius", EPT_FLOAT, u"Ball Radius")
        .Member<&CGGameRedodEdidiLevelObject::m_fBallRadius>()
        .Set(&minigame_rows::SetAndRun<&CGGameRedodEdidiLevelObject::m_fBallRadius,
                                       &CGGameRedodEdidiLevelObject::Layout>),
    ParamRow(u"m_fBallsMargin", EPT_FLOAT, u"Ball's Margin")
        .Member<&CGGameRedodEdidiLevelObject::m_fBallsMargin>()
        .Set(&minigame_rows::SetAndRun<&CGGameRedodEdidiLevelObject::m_fBallsMargin,
                                       &CGGameRedodEdidiLevelObject::Layout>),
    ParamRow(u"m_fRotationSpeed", EPT_FLOAT, u"Rotation Speed")
        .Member<&CGGameRedodEdidiLevelObject::m_fRotationSpeed>(),
    ParamRow(u"m_blRandomInitMode", EPT_BOOL, u"Random Init Mode")
        .Member<&CGGameRedodEdidiLevelObject::m_blRandomInitMode>(),
    ParamRow(u"m_nShuffleTimes", EPT_INT, u"Shuffle Times")
        .Member<&CGGameRedodEdidiLevelObject::m_nShuffleTimes>(),
    GameGeometryRow<&CGGameRedodEdidiLevelObject::m_pHoleGeometry>(u"m_pHoleGeometry", u"Hole Geometry"),
    ParamRow(u"m_arrBallPalette", EPT_ARRAY, u"Balls palette"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"EDIT MODE")
        .Member<&CGGameRedodEdidiLevelObject::m_blEditMode>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* game = static_cast<CGGameRedodEdidiLevelObject*>(self);
            game->m_blEditMode = *static_cast<const bool*>(value);
            // Changing edit mode clears the solved flag, so a solved board takes input again.
            game->m_blSolved = false;
            return true;
        }),
    MiniGameCommandRow<&CGGameRedodEdidiLevelObject::Init>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameRedodEdidiLevelObject::SaveInitMatrix>(u"m_btnSaveInit", u"Save Init Matrix"),
    MiniGameCommandRow<&CGGameRedodEdidiLevelObject::SaveTrueMatrix>(u"m_btnSaveTrue", u"Save TRUE Matrix"),
    MiniGameCommandRow<&CGGameRedodEdidiLevelObject::Shuffle>(u"m_btnShuffle", u"Shuffle"),
    MiniGameCommandRow<&CGGameRedodEdidiLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__RedodEdidi Level Object"),
};
// The game's table chains to CGLevelObject's rows as its parent.
constinit const CGParamTable CGGameRedodEdidiLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
