// The set-the-clock puzzle.
#include "engine/minigames/turning/game_clock_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// Passed to WriteGameHead and ReadGameHead; ReadGame checks the version it gets back before it
// reads the minute tolerance.
constexpr int32_t kRecordVersion = 2;
// HourAngle multiplies the current hour by this step, so hour 3 gives π/2 and hour 12 a full turn.
constexpr float kHourStep = 0.5235988f; // π/6
// Five minute steps make one hour step (5 × 0.10471976 ≈ 0.5235988), so minute 15 turns the minute
// hand as far as hour 3 turns the hour hand.
constexpr float kMinuteStep = 0.10471976f;
} // namespace

// The position starts at (100, 100, 100); CleanUp moves it back to the origin.
CGGameClockLevelObject::CGGameClockLevelObject() : CGGeometryGameLevelObject(u"game_clock_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameDoneFlags);
    m_vPos = CGVec3{100.0f, 100.0f, 100.0f};
}

CGGameClockLevelObject::~CGGameClockLevelObject() = default;

// Restores the field defaults: true time 1:05 with a tolerance of 2, current time 0:00, and no
// hands, dropping the references held on both geometries.
void CGGameClockLevelObject::CleanUp() {
    CleanUpGameWithFlags(*this, kMiniGameInputFlags, kMiniGameInputFlags);
    m_strID.Empty();
    m_vPos = CGVec3{};
    m_nTrueHour = 1;
    m_nTrueMin = 5;
    m_nCurHour = m_nCurMin = 0;
    m_nTrueMinEpsilon = 2;
    m_pGeomArrowHour = nullptr;
    m_pGeomArrowMin = nullptr;
}

void CGGameClockLevelObject::SetHourHand(CGExpSimpleGeometryR* hand) {
    m_pGeomArrowHour.Reset(hand);
}

void CGGameClockLevelObject::SetMinuteHand(CGExpSimpleGeometryR* hand) {
    m_pGeomArrowMin.Reset(hand);
}

float CGGameClockLevelObject::HourAngle() const {
    return static_cast<float>(m_nCurHour) * kHourStep;
}

float CGGameClockLevelObject::MinuteAngle() const {
    return static_cast<float>(m_nCurMin) * kMinuteStep;
}

// The hand geometry is turned first and moved second, so it swings about m_vPos; in the other
// order it would swing about the scene origin. The offset carries the shake from Render, hit tests
// pass zero, and z is never offset.
CGMatrix CGGameClockLevelObject::HandMatrix(float angle, float dx, float dy) const {
    CGMatrix rotation, translation, out;
    rotation.SetRotationZ(angle);
    translation.SetTranslation(m_vPos.x + dx, m_vPos.y + dy, m_vPos.z);
    rotation.MultiplyTo(out, translation);
    return out;
}

// ---- Play ----

void CGGameClockLevelObject::CheckTime() {
    // The hour must match exactly; the minute passes inside an inclusive window compared as plain
    // integers. With true time 1:05 and tolerance 2, minutes 3 to 7 pass at hour 1, while 1:08 or
    // 2:05 fail.
    if (m_nCurHour == m_nTrueHour && m_nTrueMin - m_nTrueMinEpsilon <= m_nCurMin &&
        m_nCurMin <= m_nTrueMin + m_nTrueMinEpsilon) {
        // Snapping puts the minute hand exactly on the true mark, so a clock accepted at 1:07
        // draws and records 1:05.
        m_nCurMin = m_nTrueMin;
        // Drag_Solved makes both button handlers return false and OnMouseOver ignore moves, so the
        // mouse cannot turn a solved clock off again.
        m_nDragState = Drag_Solved;
        CompleteGame();
        return;
    }
    // Also reached on each drag step while the hands are wrong, so this runs many times during one
    // drag.
    ClearCompletion();
}

void CGGameClockLevelObject::Skip() {
    m_nCurHour = m_nTrueHour;
    m_nCurMin = m_nTrueMin;
    // With the current time equal to the true time, the hour test passes and the minute window
    // holds for any tolerance of 0 or more, which the tolerance row's setter keeps.
    CheckTime();
}

// The hour hand is tested first, so where both hands lie under the pointer the hour hand is
// picked. A press on neither hand still returns true with the state idle.
bool CGGameClockLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_nDragState == Drag_Solved) return false;
    if (m_pGeomArrowHour && m_pGeomArrowHour->HitTestUnder(x, y, nullptr, HandMatrix(HourAngle(), 0, 0))) {
        m_nDragState = Drag_Hour;
    } else if (m_pGeomArrowMin &&
               m_pGeomArrowMin->HitTestUnder(x, y, nullptr, HandMatrix(MinuteAngle(), 0, 0))) {
        m_nDragState = Drag_Minute;
    } else {
        m_nDragState = Drag_Idle;
    }
    return true;
}

bool CGGameClockLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Bit 0 of flags must be set for a move to turn a hand; without a press on a hand first the
    // state is idle and moves are ignored.
    if ((m_nDragState != Drag_Hour && m_nDragState != Drag_Minute) || !(flags & 1u)) return false;
    // The pointer's angle about the position, from atan2 in (−π, π], is brought into [0, 2π).
    float a = std::atan2(y - m_vPos.y, x - m_vPos.x);
    if (a < 0.0f) a += kMiniGameTwoPi;
    if (m_nDragState == Drag_Hour) {
        // Angle 0 points along +x, where the sector for 3 starts: a = 0 gives 3, a just past π/2
        // gives 6, just past 3π/2 gives 12, and just below 2π gives 3 + 11 = 14, wrapped to 2,
        // keeping hours in 1 to 12.
        m_nCurHour = 3 + TruncToInt32(static_cast<double>(a) / static_cast<double>(kHourStep));
        if (m_nCurHour > 12) m_nCurHour -= 12;
    } else {
        // The same quarter-turn offset for minutes: a = 0 gives 15, a just past π gives 45 and
        // just past 3π/2 gives 60, wrapped to 0, keeping minutes in 0 to 59.
        m_nCurMin = 15 + TruncToInt32(static_cast<double>(a) / static_cast<double>(kMinuteStep));
        if (m_nCurMin >= 60) m_nCurMin -= 60;
    }
    // Each drag step runs the win test, so the clock completes as soon as a hand reaches the right
    // sector, before the button is released.
    CheckTime();
    return false;
}

// Releasing ends any drag but leaves a solved clock in its solved state.
bool CGGameClockLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (m_nDragState == Drag_Solved) return false;
    m_nDragState = Drag_Idle;
    return true;
}

// Leaving the object ends a drag as a release does, so on return the hand stays put until it is
// pressed again.
bool CGGameClockLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    return OnMouseLBtnUp(x, y, flags);
}

// ---- Drawing and the frame ----

bool CGGameClockLevelObject::Render(CGERenderer* renderer) {
    // A null renderer counts as drawn.
    if (!renderer) return true;
    const CGVec2 shake = VibrationOffset();
    const float alpha = GetAlpha();
    bool drawn = false;
    const struct {
        CGExpSimpleGeometryR* hand;
        float angle;
    } hands[] = {{m_pGeomArrowHour, HourAngle()}, {m_pGeomArrowMin, MinuteAngle()}};
    for (const auto& h : hands) {
        if (!h.hand) continue;
        // The geometry's own world matrix is scaled by the pulse only for this draw and restored
        // after it, so the scale does not build up frame after frame.
        const CGMatrix kept = h.hand->m_mtrxWorld;
        h.hand->m_mtrxWorld.At(0, 0) *= m_fPulseScale;
        h.hand->m_mtrxWorld.At(1, 1) *= m_fPulseScale;
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(HandMatrix(h.angle, shake.x, shake.y));
        h.hand->SetAlpha(alpha);
        // Only the last drawn hand's result is returned; with both hands present that is the
        // minute hand's.
        drawn = h.hand->Render(renderer);
        h.hand->m_mtrxWorld = kept;
        renderer->PopWorldMatrix();
    }
    return drawn;
}

int32_t CGGameClockLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from the base is passed on at once and the hands' alpha is left alone.
    const int32_t result = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    if (result != 0) return result;
    // The hands follow the fade alpha between frames; Render sets each hand to GetAlpha() just
    // before drawing it.
    if (m_pGeomArrowHour) m_pGeomArrowHour->SetAlpha(m_fFadeAlpha);
    if (m_pGeomArrowMin) m_pGeomArrowMin->SetAlpha(m_fFadeAlpha);
    return 0;
}

bool CGGameClockLevelObject::HitTest(float x, float y, float* depth) {
    return HitRectAtDepth(m_rcActiveRect, m_vPos, x, y, m_vPos.z, depth);
}

bool CGGameClockLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcActiveRect, m_vPos, world, out);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameClockLevelObject)

void CGGameClockLevelObject::WriteHands(CGRecordWriter& w) {
    // Hour hand then minute hand; ReadHands takes them in the same order.
    WriteGameGeometry(w, m_pGeomArrowHour, u"hour hand");
    WriteGameGeometry(w, m_pGeomArrowMin, u"minute hand");
}

void CGGameClockLevelObject::ReadHands(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameGeometry(r, &m_pGeomArrowHour, renderer, build, u"hour hand");
    ReadGameGeometry(r, &m_pGeomArrowMin, renderer, build, u"minute hand");
}

void CGGameClockLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Word order: head, true hour, true minute, current hour, current minute, tolerance, the hands
    // (level record only), active rect; ReadGame reads them in the same order.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteInt32(m_nTrueHour);
    w.WriteInt32(m_nTrueMin);
    w.WriteInt32(m_nCurHour);
    w.WriteInt32(m_nCurMin);
    w.WriteInt32(m_nTrueMinEpsilon);
    // The state record keeps the hands in its second stream.
    if (!state) WriteHands(w);
    w.WriteRect(m_rcActiveRect);
}

void CGGameClockLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                      bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_nTrueHour = r.ReadInt32();
    m_nTrueMin = r.ReadInt32();
    m_nCurHour = r.ReadInt32();
    m_nCurMin = r.ReadInt32();
    // A version-1 record has no tolerance word, so the next word read belongs to the hands or the
    // rect.
    m_nTrueMinEpsilon = version >= 2 ? r.ReadInt32() : 2;
    if (!state) ReadHands(r, renderer, createResources);
    m_rcActiveRect = r.ReadRect();
    m_nDragState = Drag_Idle;
}

// ---- Properties ----

namespace {

// Shared setter for the four time rows: the template parameter is the member pointer and the value
// arrives as an int32_t. The win test runs straight after, so an edit that lands on the true time
// completes the clock and one that leaves it clears the completion. Values are not range-checked
// and the setter always reports success.
template <auto M>
bool SetTimeAndCheck(CEditParams* self, const void* value) {
    auto* clock = static_cast<CGGameClockLevelObject*>(self);
    clock->*M = *static_cast<const int32_t*>(value);
    clock->CheckTime();
    return true;
}

template <auto M>
constexpr CGParamRow TimeRow(const char16_t* name, const char16_t* caption) {
    // Binds the row to the member for reading and to SetTimeAndCheck<M> for writing.
    return ParamRow(name, EPT_INT, caption).Member<M>().Set(&SetTimeAndCheck<M>);
}

} // namespace

constinit const CGParamRow CGGameClockLevelObject::s_paramRows[] = {
    ParamSection(u"GameClock Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameClockLevelObject::m_vPos>(),
    GameGeometryRow<&CGGameClockLevelObject::m_pGeomArrowHour>(u"m_pGeomArrowHour", u"Hour arrow"),
    GameGeometryRow<&CGGameClockLevelObject::m_pGeomArrowMin>(u"m_pGeomArrowMin", u"Min arrow"),
    TimeRow<&CGGameClockLevelObject::m_nTrueHour>(u"m_nTrueHour", u"True Hour"),
    TimeRow<&CGGameClockLevelObject::m_nTrueMin>(u"m_nTrueMin", u"True Min"),
    // A negative tolerance is taken as 0, then kept modulo 60.
    ParamRow(u"m_nTrueMinEpsilon", EPT_INT, u"True Min Epsilon")
        .Member<&CGGameClockLevelObject::m_nTrueMinEpsilon>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* clock = static_cast<CGGameClockLevelObject*>(self);
            const int32_t v = *static_cast<const int32_t*>(value);
            // For example 75 is kept as 15, and 60 as 0, which accepts only the exact minute.
            clock->m_nTrueMinEpsilon = (v < 0 ? 0 : v) % 60;
            clock->CheckTime();
            return true;
        }),
    TimeRow<&CGGameClockLevelObject::m_nCurHour>(u"m_nCurHour", u"Current Hour"),
    TimeRow<&CGGameClockLevelObject::m_nCurMin>(u"m_nCurMin", u"Current Min"),
    ParamRow(u"m_rcActiveRect", EPT_RECT, u"Active Rect").Member<&CGGameClockLevelObject::m_rcActiveRect>(),
    ParamSectionEnd(u"__GameClock Level Object"),
};
constinit const CGParamTable CGGameClockLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
