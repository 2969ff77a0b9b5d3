// The gear-train puzzle.
#include "engine/minigames/turning/game_gear_wheel_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_hit.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <cmath>

namespace DI20 {

namespace {

// The version WriteGame stamps. ReadGame still takes older level records: from version 2 they
// carry the wheel states and the solved flag, and from version 3 the axis list. State records
// always carry both.
constexpr int32_t kRecordVersion = 3;
constexpr float kPi = 3.1415927f;
// A level record's wheel holds at least its two presence words; a state record's wheel its
// word, tooth count, three vectors, two angles, two marks and the axis index.
constexpr uint32_t kLevelWheelBytes = 8;
constexpr uint32_t kStateWheelBytes = 64;
// One axis in a record: a vector of 12 bytes, the wheel index and the angle, 20 bytes in all.
// ReadListCount checks the axis count against this size.
constexpr uint32_t kAxisBytes = 20;
// A drag of 50 units in the editing modes turns a wheel one radian.
constexpr float kTurnPerUnit = 1.0f / 50.0f;

// The distance of two meshing axes: module x (teeth + teeth) / 2, the sum taken unsigned.
float AxisDistance(const CGGearWheel& a, const CGGearWheel& b, float module) {
    const uint32_t teeth = static_cast<uint32_t>(a.m_nTooth) + static_cast<uint32_t>(b.m_nTooth);
    // Example: teeth 10 and 20 with module 2 give 30 x 2 x 0.5 = 30 units between the axes.
    return static_cast<float>(teeth) * module * 0.5f;
}

// A wheel without teeth (a count below 1, the editor's default) neither meshes nor turns.
bool HasTeeth(const CGGearWheel& wheel) {
    return wheel.m_nTooth > 0;
}

// Half the angle between two teeth: the offset of a wheel drawn on an odd axis.
float HalfTooth(const CGGearWheel& wheel) {
    // Example: 12 teeth give pi / 12, half of the 30-degree pitch, so neighbouring wheels drawn
    // with and without it interleave their teeth.
    return HasTeeth(wheel) ? kPi / static_cast<float>(static_cast<uint32_t>(wheel.m_nTooth)) : 0.0f;
}

// On two's complement, -1 also counts as odd; Render and TurnTrain reach it only with wheels that
// sit on an axis.
bool IsOdd(int32_t i) {
    return (i & 1) != 0;
}

} // namespace

// ---- Wheels ----

CGGearWheel::~CGGearWheel() {
    m_pGeometry = nullptr;
}

// Combines a Z turn by angle with a translation to position. HitTest places the geometry by it,
// and Render does so for seated wheels, so a wheel is hit where it is drawn.
CGMatrix CGGearWheel::WheelMatrix(float angle, const CGVec3& position) {
    CGMatrix rotation, translation, out;
    rotation.SetRotationZ(angle);
    translation.SetTranslation(position.x, position.y, position.z);
    rotation.MultiplyTo(out, translation);
    return out;
}

bool CGGearWheel::HitTest(float x, float y, float* depth) {
    // Without geometry a wheel is never hit; depth is filled by HitTestUnder so the caller can
    // keep the nearest hit.
    return m_pGeometry && m_pGeometry->HitTestUnder(x, y, depth, WheelMatrix(m_fAngle, m_vCurPos));
}

// m_fDefAngle has no row here: in the axis and angle modes OnMouseOver sets it by dragging.
constinit const CGParamRow CGGearWheel::s_paramRows[] = {
    ParamRow(u"m_nTooth", EPT_INT, u"Amount of Tooth").Member<&CGGearWheel::m_nTooth>(),
    ParamRow(u"m_vAxisPos", EPT_VEC3, u"Axis Position").Member<&CGGearWheel::m_vAxisPos>(),
    ParamRow(u"m_vDefPos", EPT_VEC3, u"Default Position").Member<&CGGearWheel::m_vDefPos>(),
    ParamRow(u"m_blDrag", EPT_BOOL, u"Drag").Member<&CGGearWheel::m_blDrag>(),
    GameGeometryRow<&CGGearWheel::m_pGeometry>(u"m_pGeometry", u"Geometry"),
};
constinit const CGParamTable CGGearWheel::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameGearWheelLevelObject::CGGameGearWheelLevelObject() : CGMiniGameLevelObject(u"gearwheel_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameGearWheelLevelObject::~CGGameGearWheelLevelObject() {
    CGGameGearWheelLevelObject::CleanUp();
}

// The axes are cleared together with the wheels because each axis names its occupant by wheel
// index.
void CGGameGearWheelLevelObject::ReleaseWheels() {
    m_arrWheels.ReleaseItems();
    m_arrAxes.clear();
}

void CGGameGearWheelLevelObject::CleanUp() {
    // The flags and the properties stay.
    ReleaseHeldWheel();
    // The held wheel is cleared before the wheel list is released, so it never points into a
    // released list.
    ReleaseGameSound(m_pSound);
    CleanUpKeepingFlags();
    ReleaseWheels();
}

bool CGGameGearWheelLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

bool CGGameGearWheelLevelObject::CreateResources() {
    ReleaseTextures();
    m_pAxisTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strAxisTexFilename));
    // With no texture the UV scale falls back to 1 x 1. The false result is the only sign of this;
    // Render then skips the axis quads.
    m_vAxisUV = m_pAxisTexture ? m_pAxisTexture->GetUVScale() : CGVec2{1.0f, 1.0f};
    return m_pAxisTexture != nullptr;
}

void CGGameGearWheelLevelObject::ReleaseTextures() {
    m_pAxisTexture = nullptr;
}

namespace {
// Collects the address of each wheel's geometry pointer, in wheel order. The shared build, rebuild
// and free helpers can then replace the pointer in place.
GameGeometrySlots WheelGeometries(const TRefArray<CGGearWheel>& wheels) {
    GameGeometrySlots slots;
    for (uint32_t i = 0; i < wheels.GetCount(); ++i)
        slots.push_back(&wheels.GetAt(i)->m_pGeometry);
    return slots;
}
} // namespace

void CGGameGearWheelLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries(WheelGeometries(m_arrWheels), renderer, kind);
}

void CGGameGearWheelLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries(WheelGeometries(m_arrWheels), renderer, kind);
}

void CGGameGearWheelLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // The geometries only: the axis texture is loaded by Load.
    CGLevelObject::PrecacheResources(renderer, sound);
    BuildGeometries(WheelGeometries(m_arrWheels), renderer);
}

// ---- Axes and the chain ----

CGGameGearWheelLevelObject::SAxis* CGGameGearWheelLevelObject::AxisAt(int32_t i) {
    // Returns null both for -1, the mark of a wheel on no axis, and for indices past the list.
    // Callers lean on this null instead of checking the mark.
    return i >= 0 && static_cast<size_t>(i) < m_arrAxes.size() ? &m_arrAxes[static_cast<size_t>(i)] : nullptr;
}

CGGearWheel* CGGameGearWheelLevelObject::WheelOnAxis(int32_t i) {
    const SAxis* axis = AxisAt(i);
    // CheckChain takes a null result to mean an empty axis.
    return axis ? PeekWheel(axis->nWheel) : nullptr;
}

// Builds one axis per wheel at that wheel's axis position, turned by its default angle. A fixed
// wheel occupies its own axis; a draggable one starts loose. Example: with three wheels where only
// wheel 1 is draggable, axes 0 and 2 are occupied and axis 1 is empty. The order matters:
// ApplyMode places the wheels before draggable ones already lying on their axis are seated and the
// chain is checked.
void CGGameGearWheelLevelObject::InitGame() {
    m_arrAxes.clear();
    m_arrAxes.reserve(m_arrWheels.GetCount());
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        const int32_t occupant = wheel->m_blDrag ? -1 : i;
        m_arrAxes.push_back(SAxis{wheel->m_vAxisPos, occupant, wheel->m_fDefAngle});
        wheel->m_nAxis = occupant;
        wheel->m_fAngle = 0.0f;
    }
    ApplyMode();
    SeatWheelsAtOwnAxes();
}

// Places the wheels for the current editing mode. Play mode also resets the angles. The axis mode
// keeps the angles so they can be turned. The angle mode shows the stored default angle. The
// m_nMode property row runs it after every change.
void CGGameGearWheelLevelObject::ApplyMode() {
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        switch (m_nMode) {
            case MODE_PLAY:
                wheel->m_vCurPos = wheel->m_blDrag ? wheel->m_vDefPos : wheel->m_vAxisPos;
                wheel->m_fAngle = 0.0f;
                break;
            case MODE_AXIS_POS:
                wheel->m_vCurPos = wheel->m_vAxisPos;
                break;
            case MODE_DEF_POS:
                wheel->m_vCurPos = wheel->m_blDrag ? wheel->m_vDefPos : wheel->m_vAxisPos;
                break;
            case MODE_DEF_ANGLE:
                wheel->m_vCurPos = wheel->m_vAxisPos;
                wheel->m_fAngle = wheel->m_fDefAngle;
                break;
            default:
                break;
        }
    }
}

void CGGameGearWheelLevelObject::SeatWheelsAtOwnAxes() {
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        SAxis* axis = AxisAt(i);
        // Only a draggable wheel whose default position is within m_fPosEpsilon of its own axis,
        // in x and y, is seated. Example: with epsilon 5, an axis at (100, 50) and a default at
        // (103, 48) start seated. The negated tests also pass over NaN coordinates.
        if (!wheel->m_blDrag || !axis ||
            !(std::fabs(wheel->m_vAxisPos.x - wheel->m_vDefPos.x) < m_fPosEpsilon) ||
            !(std::fabs(wheel->m_vAxisPos.y - wheel->m_vDefPos.y) < m_fPosEpsilon))
            continue;
        axis->nWheel = i;
        wheel->m_nAxis = i;
        wheel->m_vCurPos = wheel->m_vAxisPos;
    }
    CheckChain();
}

// Measures the full 3D distance between the current positions. Example: 10 and 20 teeth with
// module 2 expect 30, so centres 31 apart mesh when m_fHookEpsilon is above 1.
bool CGGameGearWheelLevelObject::DoWheelsMesh(const CGGearWheel& a, const CGGearWheel& b) const {
    if (!HasTeeth(a) || !HasTeeth(b)) return false;
    const float expected = AxisDistance(a, b, m_fModule);
    const CGVec3 d{a.m_vCurPos.x - b.m_vCurPos.x, a.m_vCurPos.y - b.m_vCurPos.y,
                   a.m_vCurPos.z - b.m_vCurPos.z};
    return m_fHookEpsilon > std::fabs(expected - d.Length());
}

// Walks the axes in index order. The game is solved only when axis 0 is occupied and every
// following axis holds a wheel that meshes with the wheel on the axis before it. After the first
// gap or mismatch, m_blSolved stays false, so every later wheel is marked undriven even if it
// meshes.
void CGGameGearWheelLevelObject::CheckChain() {
    m_blSolved = true;
    CGGearWheel* previous = WheelOnAxis(0);
    if (!previous) {
        m_blSolved = false;
        return;
    }
    previous->m_blDriven = true;
    for (int32_t i = 1; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = WheelOnAxis(i);
        if (!wheel) {
            m_blSolved = false;
            continue;
        }
        if (m_blSolved && DoWheelsMesh(*previous, *wheel)) {
            wheel->m_blDriven = true;
        } else {
            wheel->m_blDriven = false;
            m_blSolved = false;
        }
        previous = wheel;
    }
    if (m_blSolved) CompleteGame();
}

// Turns wheel 0 by dt each tick. Each driven wheel then gets an absolute angle of the first
// wheel's angle times its teeth, divided by its own teeth, so the arcs at the rim match. Example:
// 10 teeth at 0.6 rad give 6; a driven 20-tooth wheel on an odd axis gets -0.3. Odd axes turn the
// other way.
void CGGameGearWheelLevelObject::TurnTrain(float dt) {
    CGGearWheel* first = PeekWheel(0);
    if (!first || !HasTeeth(*first)) return;
    first->m_fAngle += dt;
    const float drive = first->m_fAngle * static_cast<float>(static_cast<uint32_t>(first->m_nTooth));
    for (int32_t i = 1; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        if (!wheel->m_blDriven) continue;
        if (!HasTeeth(*wheel)) {
            wheel->m_fAngle = 0.0f;
            continue;
        }
        const float sense = IsOdd(wheel->m_nAxis) ? -1.0f : 1.0f;
        wheel->m_fAngle = sense * (drive / static_cast<float>(static_cast<uint32_t>(wheel->m_nTooth)));
    }
}

// Editing-mode turning. In the axis mode every turn swings the axes of the later wheels, because
// RecalcPositions aims each axis along the previous wheel's angle.
void CGGameGearWheelLevelObject::TurnWheel(int32_t index, float amount) {
    CGGearWheel* wheel = PeekWheel(index);
    if (!wheel) return;
    wheel->m_fAngle += amount;
    if (m_nMode == MODE_AXIS_POS) RecalcPositions();
}

// Wheel 0 stays where it is. Each later axis is set at the meshing distance from the previous
// axis, along the previous wheel's angle. Example: a previous axis at (0, 0) with angle 0 and
// distance 30 gives (30, 0). Ascending order matters because each step reads the position set the
// step before.
void CGGameGearWheelLevelObject::RecalcPositions() {
    for (int32_t i = 1; i < GetWheelCount(); ++i) {
        const CGGearWheel* previous = PeekWheel(i - 1);
        CGGearWheel* wheel = PeekWheel(i);
        const float d = AxisDistance(*previous, *wheel, m_fModule);
        wheel->m_vAxisPos =
            CGVec3{previous->m_vAxisPos.x + d * std::cos(previous->m_fAngle),
                   previous->m_vAxisPos.y + d * std::sin(previous->m_fAngle), previous->m_vAxisPos.z};
        wheel->m_vCurPos = wheel->m_vAxisPos;
    }
}

// Only the wheel fields are set: each wheel that has an axis of its own index is moved onto it,
// and every wheel is marked driven. Render and TurnTrain read these fields; the axes' occupant
// indices are left as they were.
void CGGameGearWheelLevelObject::Skip() {
    m_blSolved = true;
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        if (AxisAt(i)) {
            wheel->m_vCurPos = wheel->m_vAxisPos;
            wheel->m_nAxis = i;
        }
        wheel->m_blDriven = true;
    }
    CompleteGame();
}

int32_t CGGameGearWheelLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // The train turns only on ticks for which the base update returns 0.
    if (result == 0) TurnTrain(dt);
    return result;
}

// ---- The mouse ----

int32_t CGGameGearWheelLevelObject::FindWheelAt(float x, float y) {
    // Takes coordinates local to the game rect; the callers subtract the object position and the
    // rect origin first. A negative result means no wheel was hit.
    return FindNearestGameHit(GetWheelCount(),
                              [&](int32_t i, float* depth) { return PeekWheel(i)->HitTest(x, y, depth); });
}

void CGGameGearWheelLevelObject::ReleaseHeldWheel() {
    m_pHeld = nullptr;
    m_nHeld = -1;
}

// The angle is reset so a wheel is picked up unturned. In play mode it also leaves its axis, frees
// that axis and stops being driven. In the editing modes it keeps its seat. The index must name an
// existing wheel.
void CGGameGearWheelLevelObject::TakeWheel(int32_t index) {
    ReleaseHeldWheel();
    CGGearWheel* wheel = PeekWheel(index);
    wheel->m_fAngle = 0.0f;
    m_pHeld.Reset(wheel);
    m_nHeld = index;
    if (m_nMode != MODE_PLAY) return;
    if (SAxis* axis = AxisAt(wheel->m_nAxis)) {
        axis->nWheel = -1;
        wheel->m_nAxis = -1;
        wheel->m_blDriven = false;
    }
}

// A linear search by pointer; it gives -1 when the wheel is not in the list.
int32_t CGGameGearWheelLevelObject::IndexOfWheel(const CGGearWheel* wheel) const {
    for (int32_t i = 0; i < GetWheelCount(); ++i)
        if (PeekWheel(i) == wheel) return i;
    return -1;
}

bool CGGameGearWheelLevelObject::DropOnAxis(CGGearWheel* wheel) {
    // Takes the first free axis within m_fPosEpsilon in x and y, with z ignored, and it may be any
    // axis, not only the wheel's own. Example: with epsilon 5, a wheel at (98, 52) drops onto a
    // free axis at (100, 50). The chain is then checked again, which can complete the game.
    for (size_t i = 0; i < m_arrAxes.size(); ++i) {
        SAxis& axis = m_arrAxes[i];
        if (axis.nWheel != -1 || !(std::fabs(axis.vPos.x - wheel->m_vCurPos.x) < m_fPosEpsilon) ||
            !(std::fabs(axis.vPos.y - wheel->m_vCurPos.y) < m_fPosEpsilon))
            continue;
        wheel->m_vCurPos = axis.vPos;
        wheel->m_nAxis = static_cast<int32_t>(i);
        wheel->m_fAngle = 0.0f;
        axis.nWheel = IndexOfWheel(wheel);
        CheckChain();
        return true;
    }
    return false;
}

bool CGGameGearWheelLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Play mode works click to pick, click to drop. Once the game is solved, clicks are ignored
    // there.
    if (m_blSolved && m_nMode == MODE_PLAY) return false;
    if (!m_pHeld) {
        // The press position seeds the drag deltas that OnMouseOver takes.
        m_vLastMouse = CGVec3{x, y, 0.0f};
        const int32_t i = FindWheelAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
        if (i < 0) return false;
        // In play mode a fixed wheel still takes the click but is not picked up. Taking a wheel
        // can break the chain, so the chain is checked again.
        if (m_nMode != MODE_PLAY || PeekWheel(i)->m_blDrag) {
            TakeWheel(i);
            CheckChain();
        }
        return true;
    }
    // In the editing modes a wheel is held only until the button comes up, so a second press is
    // not handled.
    if (m_nMode != MODE_PLAY) return false;
    if (DropOnAxis(m_pHeld)) {
        PlayGameSound(m_pSound);
    } else {
        // A drop that misses every free axis sends the wheel back to its default position.
        m_pHeld->m_vCurPos = m_pHeld->m_vDefPos;
    }
    ReleaseHeldWheel();
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    // Play mode keeps the wheel on the cursor after the release; only the editing modes let go
    // here.
    if (m_nMode != MODE_PLAY) ReleaseHeldWheel();
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // The last position is updated even when nothing is held, so the first move after a pickup
    // gives only a small delta.
    const CGVec3 d{x - m_vLastMouse.x, y - m_vLastMouse.y, 0.0f};
    m_vLastMouse = CGVec3{x, y, 0.0f};
    if (!m_pHeld) return true;
    switch (m_nMode) {
        case MODE_PLAY:
            m_pHeld->m_vCurPos.x += d.x;
            m_pHeld->m_vCurPos.y += d.y;
            break;
        case MODE_AXIS_POS:
        case MODE_DEF_ANGLE:
            // The turn is the length of the move divided by 50, with its sign taken from the x
            // direction. Example: moving 100 units right turns +2 rad; moving 100 left turns -2
            // rad.
            TurnWheel(m_nHeld, d.x > 0.0f ? d.Length() * kTurnPerUnit : -d.Length() * kTurnPerUnit);
            m_pHeld->m_fDefAngle = m_pHeld->m_fAngle;
            break;
        case MODE_DEF_POS:
            m_pHeld->m_vDefPos.x += d.x;
            m_pHeld->m_vDefPos.y += d.y;
            m_pHeld->m_vCurPos = m_pHeld->m_vDefPos;
            break;
        default:
            break;
    }
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Leaving the area drops the wheel like a second click would, onto a free axis or back to its
    // default, but without the sound.
    if (m_pHeld && m_nMode == MODE_PLAY && !DropOnAxis(m_pHeld)) m_pHeld->m_vCurPos = m_pHeld->m_vDefPos;
    ReleaseHeldWheel();
    return true;
}

// ---- Drawing ----

void CGGameGearWheelLevelObject::DrawAxis(CGERenderer* renderer, const SAxis& axis, uint32_t colour) {
    // The axis rect is drawn at the axis position, scaled by the texture's UV so that only the
    // used part of the texture is shown.
    CGRect rc = m_rcAxis;
    rc.OffsetVec3(axis.vPos);
    renderer->DrawTexturedRect(m_pAxisTexture, rc, colour, 0.0f, 0.0f, m_vAxisUV.x, m_vAxisUV.y);
}

// The geometry must be present; every caller skips wheels without one.
void CGGameGearWheelLevelObject::DrawWheel(CGERenderer* renderer, CGGearWheel& wheel, const CGMatrix& place) {
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    wheel.m_pGeometry->Render(renderer);
    renderer->PopWorldMatrix();
}

bool CGGameGearWheelLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Everything is drawn relative to the game rect's top-left corner.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    if (m_nMode == MODE_PLAY) {
        const uint32_t colour = QuadColour();
        const float alpha = GetAlpha();
        // The axes are drawn first, so that wheels lie over their empty axes.
        if (m_pAxisTexture)
            for (const SAxis& axis : m_arrAxes)
                DrawAxis(renderer, axis, colour);
        for (int32_t i = 0; i < GetWheelCount(); ++i) {
            CGGearWheel& wheel = *PeekWheel(i);
            if (!wheel.m_pGeometry) continue;
            const SAxis* axis = AxisAt(wheel.m_nAxis);
            CGMatrix at;
            // A loose wheel is drawn unturned at its current position. A seated one adds the axis
            // angle, plus half a tooth on odd axes so that its teeth interleave with those of its
            // neighbours.
            if (!axis) {
                at.SetTranslation(wheel.m_vCurPos.x, wheel.m_vCurPos.y, wheel.m_vCurPos.z);
            } else {
                const float offset = IsOdd(wheel.m_nAxis) ? HalfTooth(wheel) : 0.0f;
                at = CGGearWheel::WheelMatrix(wheel.m_fAngle + axis->fAngle + offset, wheel.m_vCurPos);
            }
            wheel.m_pGeometry->SetAlpha(alpha);
            DrawWheel(renderer, wheel, at);
            // An occupied axis is drawn again over its wheel.
            if (axis && m_pAxisTexture) DrawAxis(renderer, *axis, colour);
        }
    } else if (m_nMode == MODE_AXIS_POS || m_nMode == MODE_DEF_ANGLE) {
        for (int32_t i = 0; i < GetWheelCount(); ++i) {
            CGGearWheel& wheel = *PeekWheel(i);
            if (!wheel.m_pGeometry) continue;
            // The editing view goes by wheel index, not by axis, since in these modes wheel i
            // shows at axis i.
            const float offset = IsOdd(i) ? HalfTooth(wheel) : 0.0f;
            DrawWheel(renderer, wheel, CGGearWheel::WheelMatrix(wheel.m_fAngle + offset, wheel.m_vAxisPos));
        }
    } else if (m_nMode == MODE_DEF_POS) {
        for (int32_t i = 0; i < GetWheelCount(); ++i) {
            CGGearWheel& wheel = *PeekWheel(i);
            if (!wheel.m_pGeometry) continue;
            CGMatrix at;
            at.SetTranslation(wheel.m_vDefPos.x, wheel.m_vDefPos.y, wheel.m_vDefPos.z);
            DrawWheel(renderer, wheel, at);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Editor arrays ----

bool CGGameGearWheelLevelObject::IsWheels(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrWheels");
}

std::vector<SMiniGameArray> CGGameGearWheelLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrWheels", m_arrWheels)};
}

int32_t CGGameGearWheelLevelObject::AddArrayElement(const char16_t* name) {
    const int32_t index = CGMiniGameLevelObject::AddArrayElement(name);
    if (IsWheels(name)) RecalcPositions();
    return index;
}

bool CGGameGearWheelLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!CGMiniGameLevelObject::RemoveArrayElement(name, index)) return false;
    if (IsWheels(name)) RecalcPositions();
    return true;
}

bool CGGameGearWheelLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!CGMiniGameLevelObject::SwapArrayElements(name, i, j)) return false;
    if (IsWheels(name)) RecalcPositions();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameGearWheelLevelObject)

namespace {

// This field order must match ReadWheelSettings.
void WriteWheelSettings(CGRecordWriter& w, const CGGearWheel& wheel) {
    w.WriteInt32(wheel.m_nTooth);
    w.WriteVec3(wheel.m_vAxisPos);
    w.WriteVec3(wheel.m_vDefPos);
    w.WriteFloat(wheel.m_fDefAngle);
    w.WriteBool32(wheel.m_blDrag);
}

// This field order must match ReadWheelState.
void WriteWheelState(CGRecordWriter& w, const CGGearWheel& wheel) {
    w.WriteFloat(wheel.m_fAngle);
    w.WriteBool32(wheel.m_blDriven);
    w.WriteInt32(wheel.m_nAxis);
    w.WriteVec3(wheel.m_vCurPos);
}

// A four-byte switch: the first byte carries it.
bool ReadSwitch(CGRecordReader& r) {
    uint8_t bytes[4] = {};
    r.ReadBytes(bytes, 4);
    return bytes[0] != 0;
}

void ReadWheelSettings(CGRecordReader& r, CGGearWheel& wheel) {
    wheel.m_nTooth = r.ReadInt32();
    wheel.m_vAxisPos = r.ReadVec3();
    wheel.m_vDefPos = r.ReadVec3();
    wheel.m_fDefAngle = ReadGameAngle(r);
    wheel.m_blDrag = ReadSwitch(r);
}

void ReadWheelState(CGRecordReader& r, CGGearWheel& wheel) {
    wheel.m_fAngle = ReadGameAngle(r);
    wheel.m_blDriven = ReadSwitch(r);
    wheel.m_nAxis = r.ReadInt32();
    wheel.m_vCurPos = r.ReadVec3();
}

} // namespace

// A level record holds, for each wheel, a presence word, its geometry and its settings; then all
// the wheel states; then the axes and the solved flag. A state record skips the first part and
// appends, for each wheel, a word of 1, its settings and its state, with no geometry. SaveState
// writes the geometries to the second stream.
void CGGameGearWheelLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fModule);
    // The game rect a second time (the reader keeps the second copy).
    w.WriteRect(m_rcGame);
    w.WriteRect(m_rcAxis);
    w.WriteString(m_strAxisTexFilename);
    w.WriteFloat(m_fPosEpsilon);
    w.WriteFloat(m_fHookEpsilon);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(GetWheelCount());
    if (!state) {
        for (int32_t i = 0; i < GetWheelCount() && w.Ok(); ++i) {
            w.WriteBool32(true);
            WriteGameGeometry(w, PeekWheel(i)->m_pGeometry, u"wheel geometry");
            WriteWheelSettings(w, *PeekWheel(i));
        }
        for (int32_t i = 0; i < GetWheelCount(); ++i)
            WriteWheelState(w, *PeekWheel(i));
    }
    w.WriteInt32(static_cast<int32_t>(m_arrAxes.size()));
    for (const SAxis& axis : m_arrAxes) {
        w.WriteVec3(axis.vPos);
        w.WriteInt32(axis.nWheel);
        w.WriteFloat(axis.fAngle);
    }
    w.WriteBool32(m_blSolved);
    if (!state) return;
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        w.WriteInt32(1);
        WriteWheelSettings(w, *PeekWheel(i));
        WriteWheelState(w, *PeekWheel(i));
    }
}

void CGGameGearWheelLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fModule = r.ReadFloat();
    m_rcGame = r.ReadRect();
    m_rcAxis = r.ReadRect();
    r.ReadString(m_strAxisTexFilename);
    m_fPosEpsilon = r.ReadFloat();
    m_fHookEpsilon = r.ReadFloat();
    r.ReadString(m_strSndFilename);
    // The held wheel, the wheels and the axes are dropped before anything is read, so old and new
    // wheels never mix.
    ReleaseHeldWheel();
    ReleaseWheels();
    m_blSolved = false;
    // The count is checked against the smallest wheel a record of this kind can hold.
    const int32_t count = r.ReadListCount(state ? kStateWheelBytes : kLevelWheelBytes);
    if (!state) {
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            // A zero presence word skips the slot.
            if (!r.ReadBool32()) continue;
            const auto wheel = TRefPtr<CGGearWheel>::Adopt(new CGGearWheel());
            ReadGameGeometry(r, &wheel->m_pGeometry, renderer, createResources, u"wheel geometry");
            ReadWheelSettings(r, *wheel);
            if (r.Ok()) m_arrWheels.AppendRef(wheel);
        }
    }
    TakeGameServices(*this, renderer, sound, !state);
    LoadSounds();
    // A version 1 level record has no wheel states, so its wheels keep the constructor's defaults.
    // A version 2 record has no axes.
    if (!state && version >= 2)
        for (int32_t i = 0; i < GetWheelCount(); ++i)
            ReadWheelState(r, *PeekWheel(i));
    if (state || version >= 3) {
        const int32_t axes = r.ReadListCount(kAxisBytes);
        for (int32_t i = 0; i < axes && r.Ok(); ++i) {
            SAxis axis;
            axis.vPos = r.ReadVec3();
            axis.nWheel = r.ReadInt32();
            axis.fAngle = ReadGameAngle(r);
            m_arrAxes.push_back(axis);
        }
    }
    if (state || version >= 2) m_blSolved = r.ReadBool32();
    // State wheels are built with no geometry; LoadState reads the geometries from the second
    // stream. The leading word is read and ignored.
    for (int32_t i = 0; state && i < count && r.Ok(); ++i) {
        const auto wheel = TRefPtr<CGGearWheel>::Adopt(new CGGearWheel());
        r.ReadInt32();
        ReadWheelSettings(r, *wheel);
        ReadWheelState(r, *wheel);
        if (r.Ok()) m_arrWheels.AppendRef(wheel);
    }
    if (r.Ok()) CheckReadWheels();
    // After any read error the wheels and axes are emptied and the game is unsolved, so a partial
    // list is never played.
    if (!r.Ok()) {
        ReleaseWheels();
        m_blSolved = false;
    }
}

// Only logs and loosens; toothless wheels stay in the list and are skipped by DoWheelsMesh and
// TurnTrain.
void CGGameGearWheelLevelObject::CheckReadWheels() {
    int32_t toothless = 0, unseated = 0;
    for (int32_t i = 0; i < GetWheelCount(); ++i) {
        CGGearWheel* wheel = PeekWheel(i);
        toothless += HasTeeth(*wheel) ? 0 : 1;
        // A wheel on an axis the list does not hold (a version 2 record keeps no axes) lies loose.
        if (wheel->m_nAxis != -1 && !AxisAt(wheel->m_nAxis)) {
            wheel->m_nAxis = -1;
            wheel->m_blDriven = false;
            ++unseated;
        }
    }
    if (toothless > 0)
        WriteLog(u"CGGameGearWheelLevelObject::Load: %d wheels without teeth neither mesh nor turn",
                 toothless);
    if (unseated > 0) WriteLog(u"CGGameGearWheelLevelObject::Load: %d wheels on no axis lie loose", unseated);
}

bool CGGameGearWheelLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The second stream holds one geometry for each wheel, in wheel order, each after a word of 1.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) {
        for (int32_t i = 0; i < GetWheelCount() && w.Ok(); ++i) {
            w.WriteInt32(1);
            WriteGameGeometry(w, PeekWheel(i)->m_pGeometry, u"wheel geometry");
        }
    });
}

bool CGGameGearWheelLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                           CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // Reads one geometry for each wheel already in the list, in the order SaveState wrote them,
    // and then reloads the axis texture.
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& r) {
        for (int32_t i = 0; i < GetWheelCount() && r.Ok(); ++i) {
            r.ReadInt32();
            ReadGameGeometry(r, &PeekWheel(i)->m_pGeometry, renderer, flag != 0, u"wheel geometry");
        }
        CreateResources();
    });
}

// ---- Properties ----

namespace {
// Display names for m_nMode, paired by position with kModeValues.
constexpr const char16_t* kModeNames[] = {u"Plaing", u"Set Axis Pos", u"Set Default Pos",
                                          u"Set Default Angle"};
constexpr int32_t kModeValues[] = {1, 2, 3, 4};
} // namespace

// Setting m_nMode runs ApplyMode so the view follows the new mode. The command rows call
// RecalcPositions, InitGame and Skip directly.
constinit const CGParamRow CGGameGearWheelLevelObject::s_paramRows[] = {
    ParamSection(u"GearWheel Level Object"),
    ParamRow(u"m_nMode", EPT_ENUM, u"Editing Mode")
        .Member<&CGGameGearWheelLevelObject::m_nMode>()
        .Enum(kModeNames, kModeValues)
        .Set(&minigame_rows::SetAndRun<&CGGameGearWheelLevelObject::m_nMode,
                                       &CGGameGearWheelLevelObject::ApplyMode>),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameGearWheelLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameGearWheelLevelObject::m_rcGame>(),
    ParamRow(u"m_fModule", EPT_FLOAT, u"Module").Member<&CGGameGearWheelLevelObject::m_fModule>(),
    MiniGameTextureRow<&CGGameGearWheelLevelObject::m_strAxisTexFilename>(u"m_strAxisTexFilename",
                                                                          u"Axis Texture Filename"),
    ParamRow(u"m_rcAxis", EPT_RECT, u"Game Axis").Member<&CGGameGearWheelLevelObject::m_rcAxis>(),
    ParamRow(u"m_arrWheels", EPT_ARRAY, u"Gear Wheels"),
    ParamRow(u"m_fPosEpsilon", EPT_FLOAT, u"Pos Epsilon")
        .Member<&CGGameGearWheelLevelObject::m_fPosEpsilon>(),
    ParamRow(u"m_fHookEpsilon", EPT_FLOAT, u"Hook Epsilon")
        .Member<&CGGameGearWheelLevelObject::m_fHookEpsilon>(),
    MiniGameSoundRow<&CGGameGearWheelLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameCommandRow<&CGGameGearWheelLevelObject::RecalcPositions>(u"m_btnRecalcPos", u"Recalc Positions"),
    MiniGameCommandRow<&CGGameGearWheelLevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameGearWheelLevelObject::Skip>(u"m_btnSkip", u"Skip Game"),
    ParamSectionEnd(u"__GearWheel Level Object"),
};
constinit const CGParamTable CGGameGearWheelLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
