// The figure-of-eight puzzle.
#include "engine/minigames/turning/game_eight_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_angle_row.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
// ReadGame gates on the version: 2 adds scale and angle, 3 adds the turn, zero count, circle 2
// centre and remaining turn, and 4 adds the ball values.
constexpr int32_t kRecordVersion = 4;
constexpr float kTwoPi = 6.28318530718f;
// Larger rings are not played (a record could otherwise ask for billions of balls).
constexpr int32_t kMaxBalls = 4096;
// Bounds the Shuffle loop when random turns keep landing on a ring 1 of all zeros.
constexpr int32_t kMaxShuffleRounds = 1000;

// (x, y) times the rotation by a (rows (cos a, sin a), (-sin a, cos a)).
CGVec3 Rotated(float x, float y, float a) {
    const float c = CosF(a), s = SinF(a);
    return CGVec3{x * c - y * s, x * s + y * c, 0.0f};
}
} // namespace

CGGameEightLevelObject::CGGameEightLevelObject() : CGMiniGameLevelObject(u"game8_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickOnlyFlags, kMiniGameTickOnlyFlags | kMiniGameDoneFlags);
}

// The qualified call names this class's CleanUp explicitly.
CGGameEightLevelObject::~CGGameEightLevelObject() {
    CGGameEightLevelObject::CleanUp();
}

void CGGameEightLevelObject::CleanUp() {
    // The ball values and the flags stay as they are.
    CleanUpKeepingFlags();
}

// The base gets the renderer and a null sound manager.
void CGGameEightLevelObject::SetServices(CGERenderer* renderer, CGSndManager*) {
    CGMiniGameLevelObject::SetServices(renderer, nullptr);
}

bool CGGameEightLevelObject::IsPlayable() const {
    const int32_t n = m_nBallsCount;
    // Playable means 3 to kMaxBalls balls with two distinct shared indices inside the ring;
    // otherwise Turn moves nothing and Shuffle leaves the solved layout.
    return n >= 3 && n <= kMaxBalls && m_nIntersectID1 >= 0 && m_nIntersectID1 < n && m_nIntersectID2 >= 0 &&
           m_nIntersectID2 < n && m_nIntersectID1 != m_nIntersectID2;
}

float CGGameEightLevelObject::Step() const {
    // The angle between neighbouring balls: 8 balls give π/4. A count of 0 or less gives 0 instead
    // of dividing by it.
    return m_nBallsCount > 0 ? kTwoPi / static_cast<float>(m_nBallsCount) : 0.0f;
}

// ---- Layout ----

void CGGameEightLevelObject::SetSolvedLayout() {
    // Ring 1 holds all zeros; ring 2 holds ones except at the two shared indices, which hold zeros
    // as ring 1 does. Example: 5 balls with shared indices 0 and 2 give ring 1 [0,0,0,0,0] and
    // ring 2 [0,1,0,1,1]. m_nZeroCount counts ring 1's zeros, so it ends at n.
    m_arrCircle1.ResetValues();
    m_arrCircle2.ResetValues();
    // A count outside 1 to kMaxBalls leaves both rings empty.
    const int32_t n = m_nBallsCount > 0 && m_nBallsCount <= kMaxBalls ? m_nBallsCount : 0;
    m_arrCircle1.Reserve(static_cast<uint32_t>(n));
    m_arrCircle2.Reserve(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        m_arrCircle1.Add(0);
        m_arrCircle2.Add(i == m_nIntersectID1 || i == m_nIntersectID2 ? 0 : 1);
    }
    m_nZeroCount = n;
}

void CGGameEightLevelObject::ComputeCircle2() {
    // The two centres and the two shared balls form a rhombus of side R: c2 = c1 + p1 + p2 lies R
    // from shared ball 1 (c1 + p1) and from shared ball 2 (c1 + p2). Example: 4 balls, shared
    // indices 0 and 1, radius 10 give p1 = (10, 0), p2 = (0, −10), c2 = c1 + (10, −10).
    const float s = Step();
    const CGVec3 p1 = Rotated(m_fCircleRad, 0.0f, -static_cast<float>(m_nIntersectID1) * s);
    const CGVec3 p2 = Rotated(m_fCircleRad, 0.0f, -static_cast<float>(m_nIntersectID2) * s);
    m_vCircle2Pos = CGVec3{m_vCircle1Pos.x + p1.x + p2.x, m_vCircle1Pos.y + p1.y + p2.y, m_vCircle1Pos.z};
}

// Ring 1 places ball index at angle −index·Step() about c1. Ring 2 counts the other way,
// +index·Step(), from the offset that puts ball m_nIntersectID1 on shared point 1. extra adds the
// part of a turn still being animated.
CGVec3 CGGameEightLevelObject::BallCentre(int32_t ring, int32_t index, float extra) const {
    const float s = Step();
    if (ring == 1) {
        const CGVec3 d = Rotated(m_fCircleRad, 0.0f, -static_cast<float>(index) * s + extra);
        return CGVec3{m_vCircle1Pos.x + d.x, m_vCircle1Pos.y + d.y, m_vCircle1Pos.z};
    }
    // q: the offset of shared ball 1 from c2, turned back to ring 2's index 0.
    const CGVec3 p1 = Rotated(m_fCircleRad, 0.0f, -static_cast<float>(m_nIntersectID1) * s);
    const float qx0 = m_vCircle1Pos.x + p1.x - m_vCircle2Pos.x;
    const float qy0 = m_vCircle1Pos.y + p1.y - m_vCircle2Pos.y;
    const CGVec3 q = Rotated(qx0, qy0, -static_cast<float>(m_nIntersectID1) * s);
    // With extra 0, ball i1 of ring 2 turns back to q0 = −p2 and lands on c1 + p1; ball i2 turns
    // −p2 by (i2 − i1)·Step() to −p1 and lands on c1 + p2, so both shared balls coincide with ring
    // 1's.
    const CGVec3 d = Rotated(q.x, q.y, static_cast<float>(index) * s + extra);
    return CGVec3{m_vCircle2Pos.x + d.x, m_vCircle2Pos.y + d.y, m_vCircle2Pos.z};
}

int32_t CGGameEightLevelObject::CountZeros() const {
    // Counts zeros in ring 1 only; ring 2's values do not enter the solved test.
    int32_t zeros = 0;
    for (uint32_t i = 0; i < m_arrCircle1.GetCount(); ++i)
        zeros += m_arrCircle1.GetAt(i) == 0 ? 1 : 0;
    return zeros;
}

void CGGameEightLevelObject::ChangeValues(int32_t turn) {
    // Both rings must hold n ≥ 1 values and the shared indices must be in range; Turn checks this,
    // and Shuffle calls only after IsPlayable.
    const uint32_t n = m_arrCircle1.GetCount();
    const uint32_t i1 = static_cast<uint32_t>(m_nIntersectID1), i2 = static_cast<uint32_t>(m_nIntersectID2);
    const bool ring1 = turn == Turn_Circle1Left || turn == Turn_Circle1Right;
    TValueArray<int32_t>& turning = ring1 ? m_arrCircle1 : m_arrCircle2;
    TValueArray<int32_t>& other = ring1 ? m_arrCircle2 : m_arrCircle1;
    // Ring 1 left and ring 2 right move the last value to the front.
    if (turn == Turn_Circle1Left || turn == Turn_Circle2Right) {
        // For ring 1 [a, b, c, d], a left turn gives [d, a, b, c] and a right turn [b, c, d, a].
        const int32_t last = turning.GetAt(n - 1);
        turning.EraseAt(n - 1);
        turning.InsertAt(0, last);
    } else {
        const int32_t first = turning.GetAt(0);
        turning.EraseAt(0);
        turning.Add(first);
    }
    // After the turn, the turning ring's values at the shared indices are copied into the other
    // ring so both agree on the two shared balls; zerosBefore is taken before that copy.
    const int32_t zerosBefore = (other.GetAt(i1) == 0 ? 1 : 0) + (other.GetAt(i2) == 0 ? 1 : 0);
    *other.GetItemPtr(i1) = turning.GetAt(i1);
    *other.GetItemPtr(i2) = turning.GetAt(i2);
    // Only a ring-2 turn can change ring 1's zero count, since a ring-1 turn just permutes ring 1.
    // Example: ring 1 holds 1 and 0 at the shared indices and a ring-2 turn brings 0 and 0, so the
    // count rises by 1.
    if (!ring1) {
        const int32_t zerosAfter = (other.GetAt(i1) == 0 ? 1 : 0) + (other.GetAt(i2) == 0 ? 1 : 0);
        m_nZeroCount += zerosAfter - zerosBefore;
    }
}

void CGGameEightLevelObject::Shuffle() {
    // Each shuffle starts again from the solved layout rather than from the current values.
    SetSolvedLayout();
    if (IsPlayable()) {
        const int32_t n = m_nBallsCount;
        // Each round makes 4n random turns; rounds repeat while ring 1 is still all zeros, up to
        // kMaxShuffleRounds. Turns go straight to ChangeValues, so nothing animates and the game
        // is not completed.
        for (int32_t round = 0; round < kMaxShuffleRounds && m_nZeroCount == n; ++round) {
            for (int32_t k = 0; k < 4 * n; ++k)
                ChangeValues(RandomValue() % 4 + 1);
            // Recounted from ring 1 instead of relying on the running total ChangeValues keeps.
            m_nZeroCount = CountZeros();
        }
    }
    // Runs even when the puzzle is not playable, so circle 2 follows the current indices and
    // radius.
    ComputeCircle2();
}

void CGGameEightLevelObject::Solve() {
    SetSolvedLayout();
    CompleteGame();
}

bool CGGameEightLevelObject::Turn(int32_t turn) {
    // Turn codes run from 1 to 4; anything else, or an unplayable puzzle, changes nothing.
    if (turn < Turn_Circle1Left || turn > Turn_Circle2Right || !IsPlayable()) return false;
    const uint32_t n = static_cast<uint32_t>(m_nBallsCount);
    // Rings whose length differs from the ball count are not turned.
    if (m_arrCircle1.GetCount() != n || m_arrCircle2.GetCount() != n) return false;
    // While an animation runs only the same turn is accepted; it adds another step to the
    // remaining angle, so quick presses queue up. A different turn is refused until the animation
    // ends.
    if (m_nRotation != Turn_None && m_nRotation != turn) return false;
    m_nRotation = turn;
    m_fRotationLeft += Step();
    ChangeValues(turn);
    // Only ring-2 turns can change the count (see ChangeValues), so only they complete the game.
    if ((turn == Turn_Circle2Left || turn == Turn_Circle2Right) && m_nZeroCount == m_nBallsCount)
        CompleteGame();
    return true;
}

bool CGGameEightLevelObject::OnCommandString(const CGString& command) {
    if (CGMiniGameLevelObject::OnCommandString(command)) return true;
    // Each name's position gives its turn code, index + 1.
    static constexpr const char16_t* kTurns[] = {u"circle1_left", u"circle1_right", u"circle2_left",
                                                 u"circle2_right"};
    for (int32_t i = 0; i < 4; ++i) {
        if (command.Compare(kTurns[i]) == 0) {
            // A recognised name is reported handled even when Turn refuses it.
            Turn(i + 1);
            return true;
        }
    }
    return false;
}

int32_t CGGameEightLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from CGLevelObject's update is returned at once and the animation does not
    // advance.
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    if (m_nRotation != Turn_None) {
        // With 8 balls Step() is π/4, so one turn drains in 0.5 s. The value may dip below 0 on
        // the last tick; the next tick sets it to 0 and ends the turn.
        if (m_fRotationLeft > 0.0f) {
            // Two ball steps a second.
            m_fRotationLeft -= dt * 2.0f * Step();
        } else {
            m_fRotationLeft = 0.0f;
            m_nRotation = Turn_None;
        }
    }
    return 0;
}

// ---- Drawing ----

bool CGGameEightLevelObject::CreateResources() {
    // The old texture is dropped before loading, so a failed load leaves none.
    ReleaseTextures();
    m_pTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexFilename));
    // Without a texture the UV scale is (1, 1), so Render still splits the texture coordinates
    // into halves.
    m_vTexUV = m_pTexture ? m_pTexture->GetUVScale() : CGVec2{1.0f, 1.0f};
    return m_pTexture != nullptr;
}

void CGGameEightLevelObject::ReleaseTextures() {
    m_pTexture = nullptr;
}

bool CGGameEightLevelObject::Render(CGERenderer* renderer) {
    // A null renderer reports nothing drawn.
    if (!renderer) return false;
    CGMatrix own;
    BuildPosScaleAngleMatrix(own, m_vPos, m_vScale, m_fAngleZ);
    const CGVec2 shake = VibrationOffset();
    // Shake is added to the translation entries only, so the rings shift without turning.
    own.At(3, 0) += shake.x;
    own.At(3, 1) += shake.y;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(own);
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = QuadColour();
    // The remaining turn angle offsets only the ring that turns: left turns add it, right turns
    // subtract it, so the balls are drawn short of their new places until OnTimeUpdate drains it.
    const bool ring2Turns = m_nRotation == Turn_Circle2Left || m_nRotation == Turn_Circle2Right;
    const float left = m_fRotationLeft;
    for (int32_t ring = 1; ring <= 2; ++ring) {
        const TValueArray<int32_t>& values = ring == 1 ? m_arrCircle1 : m_arrCircle2;
        float extra = 0.0f;
        if (m_nRotation == (ring == 1 ? Turn_Circle1Left : Turn_Circle2Left)) extra = left;
        if (m_nRotation == (ring == 1 ? Turn_Circle1Right : Turn_Circle2Right)) extra = -left;
        for (int32_t i = 0; i < static_cast<int32_t>(values.GetCount()); ++i) {
            const bool shared = i == m_nIntersectID1 || i == m_nIntersectID2;
            // The shared balls travel with the ring that turns.
            if (shared && (ring == 1) == ring2Turns) continue;
            const CGVec3 p = BallCentre(ring, i, extra);
            // The ball rect is placed relative to the ball centre, its z added to the centre's.
            const CGRect quad{m_rcBall.left + p.x, m_rcBall.top + p.y, m_rcBall.right + p.x,
                              m_rcBall.bottom + p.y, m_rcBall.z + p.z};
            const float half = m_vTexUV.x / 2.0f;
            // Value 0 takes the left half of the texture, any other value the right half; with a
            // UV scale of 1 these are u 0 to 0.5 and 0.5 to 1.
            const bool first = values.GetAt(static_cast<uint32_t>(i)) == 0;
            renderer->DrawTexturedRect(m_pTexture, quad, colour, first ? 0.0f : half, 0.0f,
                                       first ? half : m_vTexUV.x, m_vTexUV.y);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

bool CGGameEightLevelObject::GetBoundingRect(CGRect* out, bool) {
    if (!out) return false;
    // Example: centres (0, 0) and (10, −10), radius 10 and an 8 × 8 ball rect give w = h = 14 and
    // a box from (−14, −24) to (24, 14), then moved by the world position, with z 0.
    const float w = (m_rcBall.right - m_rcBall.left) / 2.0f + m_fCircleRad;
    const float h = (m_rcBall.bottom - m_rcBall.top) / 2.0f + m_fCircleRad;
    const CGVec3& a = m_vCircle1Pos;
    const CGVec3& b = m_vCircle2Pos;
    CGVec3 world;
    GetWorldPos(world);
    *out = CGRect{(a.x < b.x ? a.x : b.x) - w + world.x, (a.y < b.y ? a.y : b.y) - h + world.y,
                  (a.x > b.x ? a.x : b.x) + w + world.x, (a.y > b.y ? a.y : b.y) + h + world.y, 0.0f};
    return true;
}

bool CGGameEightLevelObject::HitTest(float x, float y, float* depth) {
    return HitBoundsAtDepth(*this, true, x, y, m_vPos.z, depth);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameEightLevelObject)

void CGGameEightLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Word order: head, scale, angle, texture name, ball rect, circle 1 centre, ball count,
    // radius, shared indices, value count n, n values of ring 1 then n of ring 2, turn, zero
    // count, circle 2 centre, remaining turn.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteString(m_strTexFilename);
    w.WriteRect(m_rcBall);
    w.WriteVec3(m_vCircle1Pos);
    w.WriteInt32(m_nBallsCount);
    w.WriteFloat(m_fCircleRad);
    w.WriteInt32(m_nIntersectID1);
    w.WriteInt32(m_nIntersectID2);
    // Ring 1's length is written once for both rings; SetSolvedLayout and ChangeValues keep ring 2
    // at the same length.
    const uint32_t n = m_arrCircle1.GetCount();
    w.WriteInt32(static_cast<int32_t>(n));
    for (const TValueArray<int32_t>* ring : {&m_arrCircle1, &m_arrCircle2}) {
        for (uint32_t i = 0; i < n; ++i)
            w.WriteInt32(ring->GetAt(i));
    }
    w.WriteInt32(m_nRotation);
    w.WriteInt32(m_nZeroCount);
    w.WriteVec3(m_vCircle2Pos);
    w.WriteFloat(m_fRotationLeft);
}

void CGGameEightLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                      CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    // Version 1 records have no scale or angle, so these keep their current values.
    if (version >= 2) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    r.ReadString(m_strTexFilename);
    m_rcBall = r.ReadRect();
    m_vCircle1Pos = r.ReadVec3();
    m_nBallsCount = r.ReadInt32();
    m_fCircleRad = r.ReadFloat();
    m_nIntersectID1 = r.ReadInt32();
    m_nIntersectID2 = r.ReadInt32();
    // When this reports failure the read ends here, with the ball values as they were.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    m_arrCircle1.ResetValues();
    m_arrCircle2.ResetValues();
    if (version >= 4) {
        // Two runs of n values.
        const int32_t n = r.ReadListCount(8);
        m_arrCircle1.Reserve(static_cast<uint32_t>(n));
        m_arrCircle2.Reserve(static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n && r.Ok(); ++i)
            m_arrCircle1.Add(r.ReadInt32());
        for (int32_t i = 0; i < n && r.Ok(); ++i)
            m_arrCircle2.Add(r.ReadInt32());
    }
    // Before version 3 these keep their current values; with no ring values read either, the
    // redeal below runs unless the ball count is 0.
    if (version >= 3) {
        m_nRotation = r.ReadInt32();
        m_nZeroCount = r.ReadInt32();
        m_vCircle2Pos = r.ReadVec3();
        m_fRotationLeft = r.ReadFloat();
        // A turn code outside Turn_None to Turn_Circle2Right fails the reader, which also skips
        // the redeal below.
        if (r.Ok() && (m_nRotation < Turn_None || m_nRotation > Turn_Circle2Right))
            r.Fail(u"turn out of range");
    }
    // Rings that do not match the ball count (older records) are dealt again.
    if (r.Ok() && static_cast<int32_t>(m_arrCircle1.GetCount()) != m_nBallsCount) {
        // The animation is cleared first so the redealt rings are drawn at rest; Shuffle also
        // recomputes circle 2's centre.
        m_nRotation = Turn_None;
        m_fRotationLeft = 0.0f;
        Shuffle();
    }
}

// ---- Properties ----

constinit const CGParamRow CGGameEightLevelObject::s_paramRows[] = {
    ParamSection(u"Game Eight Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameEightLevelObject::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGGameEightLevelObject::m_vScale>(),
    // Degrees in the editor, radians stored.
    MiniGameDegreesRow<&CGGameEightLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    MiniGameTextureRow<&CGGameEightLevelObject::m_strTexFilename>(u"m_strTexFilename", u"Texture Filename"),
    ParamRow(u"m_rcBall", EPT_RECT, u"Ball Rect").Member<&CGGameEightLevelObject::m_rcBall>(),
    ParamRow(u"m_vCircle1Pos", EPT_VEC3, u"Circle1 Position")
        .Member<&CGGameEightLevelObject::m_vCircle1Pos>(),
    MiniGameIntRow<&CGGameEightLevelObject::m_nBallsCount, &CGGameEightLevelObject::Shuffle>(u"m_nBallsCount",
                                                                                             u"Balls Count"),
    ParamRow(u"m_fCircleRad", EPT_FLOAT, u"Radius").Member<&CGGameEightLevelObject::m_fCircleRad>(),
    MiniGameIntRow<&CGGameEightLevelObject::m_nIntersectID1, &CGGameEightLevelObject::Shuffle>(
        u"m_nIntersectID1", u"Intersect Index 1"),
    MiniGameIntRow<&CGGameEightLevelObject::m_nIntersectID2, &CGGameEightLevelObject::Shuffle>(
        u"m_nIntersectID2", u"Intersect Index 2"),
    MiniGameCommandRow<&CGGameEightLevelObject::Shuffle>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameEightLevelObject::Solve>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Eight Level Object"),
};
constinit const CGParamTable CGGameEightLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
