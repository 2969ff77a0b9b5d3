// The light-ray puzzle.
#include "engine/minigames/physics_misc/game_rays_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"
#include "engine/events/scene_api.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_names_head.h"
#include "engine/objects/event_array_record.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

// Version word of the level record; ReadGame reads the marker fields only from version 2 on and
// the sound names only from version 3 on.
constexpr int32_t kRecordVersion = 3;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalfPi = 4.712389f;
// A palette entry's level record after its version word: kind, size, mirror height and six
// presence words; its state part: the four words alone.
constexpr uint32_t kBallTypeRecordBytes = 40;
constexpr uint32_t kBallTypeStateBytes = 16;
// A ball's record with its version word.
constexpr uint32_t kBallRecordBytes = 33;
// Values of CBall::m_nState; 0 is the plain look. RenderBall uses them to choose a geometry.
constexpr int32_t kStateOver = 1;
constexpr int32_t kStatePressed = 2;

using CBallType = CGGameRaysLevelObject::CBallType;
using CBall = CGGameRaysLevelObject::CBall;

// The source flags in sending order with the turn of each from the ball's angle.
struct SSource {
    int32_t nFlag;
    float fTurn;
};
// For example, a ball at angle 0 with flags 1 and 2 sends one ray at -pi/2, direction (0, -1), and
// one at 0, direction (1, 0).
constexpr SSource kSources[] = {{1, -kHalfPi}, {2, 0.0f}, {4, kHalfPi}, {8, kPi}};

// The rotation about z by the angle followed by the move to the centre.
CGMatrix BallMatrix(const CGVec2& centre, float angle) {
    CGMatrix rotation, move, out;
    rotation.SetRotationZ(angle);
    move.SetTranslation(centre.x, centre.y, 0.0f);
    return rotation.MultiplyTo(out, move);
}

// Renders the geometry under the matrix; nothing without one.
void RenderUnder(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGMatrix& m) {
    if (!geometry) return;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(m);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}

} // namespace

// ---- CBallType ----

CGGameRaysLevelObject::CBallType::~CBallType() {
    // Releases all six geometry slots of the entry.
    ReleaseGeometrySlots(Slots());
}

void CGGameRaysLevelObject::CBallType::AppendSlots(GameGeometrySlots& slots) {
    // This order fixes the geometry order in the records, since WriteGeometries and ReadGeometries
    // both go through Slots().
    for (TRefPtr<CGExpSimpleGeometryR>* slot :
         {&m_pGeomNorm, &m_pGeomOver, &m_pGeomPress, &m_pGeomLocked, &m_pGeomLightmap, &m_pGeomRaySource})
        slots.push_back(slot);
}

GameGeometrySlots CGGameRaysLevelObject::CBallType::Slots() {
    GameGeometrySlots slots;
    AppendSlots(slots);
    return slots;
}

void CGGameRaysLevelObject::CBallType::WriteGeometries(CGRecordWriter& w) {
    WriteGeometrySlots(w, Slots(), u"ball geometry");
}

void CGGameRaysLevelObject::CBallType::ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGeometrySlots(r, Slots(), renderer, build, u"ball geometry");
}

void CGGameRaysLevelObject::CBallType::Write(CGRecordWriter& w, bool withGeometries) {
    // The level record adds the six geometries after these three words; the state part has the
    // words alone.
    w.WriteInt32(m_nType);
    w.WriteFloat(m_fR);
    w.WriteFloat(m_fMirrorH);
    if (withGeometries) WriteGeometries(w);
}

void CGGameRaysLevelObject::CBallType::Read(CGRecordReader& r, bool withGeometries, CGERenderer* renderer,
                                            bool build) {
    m_nType = r.ReadInt32();
    m_fR = r.ReadFloat();
    m_fMirrorH = r.ReadFloat();
    if (withGeometries) ReadGeometries(r, renderer, build);
}

namespace {

// Names and values line up index by index for the editor enum.
constexpr const char16_t* kKindNames[] = {u"Simple",      u"Stone",    u"Stonable", u"Double touch",
                                          u"Main source", u"XRay Out", u"Mirror"};
constexpr int32_t kKindValues[] = {
    CGGameRaysLevelObject::Kind_Simple,     CGGameRaysLevelObject::Kind_Stone,
    CGGameRaysLevelObject::Kind_Stonable,   CGGameRaysLevelObject::Kind_DoubleTouch,
    CGGameRaysLevelObject::Kind_MainSource, CGGameRaysLevelObject::Kind_XRayOut,
    CGGameRaysLevelObject::Kind_Mirror};
constexpr const char16_t* kSourceNames[] = {u"Angle 0", u"Angle 90", u"Angle 180", u"Angle 270"};
// The same flag bits that kSources tests, in the same order.
constexpr uint32_t kSourceValues[] = {1, 2, 4, 8};

} // namespace

constinit const CGParamRow CGGameRaysLevelObject::CBallType::s_paramRows[] = {
    ParamRow(u"m_nType", EPT_ENUM, u"Type").Member<&CBallType::m_nType>().Enum(kKindNames, kKindValues),
    ParamRow(u"m_fR", EPT_FLOAT, u"Radius").Member<&CBallType::m_fR>(),
    ParamRow(u"m_fMirrorW", EPT_FLOAT, u"Mirror Width").Member<&CBallType::m_fR>(),
    ParamRow(u"m_fMirrorH", EPT_FLOAT, u"Mirror Height").Member<&CBallType::m_fMirrorH>(),
    GameGeometryRow<&CBallType::m_pGeomNorm>(u"m_pGeomNorm", u"Geom Norm"),
    GameGeometryRow<&CBallType::m_pGeomOver>(u"m_pGeomOver", u"Geom Over"),
    GameGeometryRow<&CBallType::m_pGeomPress>(u"m_pGeomPress", u"Geom Press"),
    GameGeometryRow<&CBallType::m_pGeomLocked>(u"m_pGeomLocked", u"Geom Locked"),
    GameGeometryRow<&CBallType::m_pGeomLightmap>(u"m_pGeomLightmap", u"Geom Lightmap"),
    GameGeometryRow<&CBallType::m_pGeomRaySource>(u"m_pGeomRaySource", u"Geom RaySource"),
};
constinit const CGParamTable CGGameRaysLevelObject::CBallType::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- CBall ----

void CGGameRaysLevelObject::CBall::Write(CGRecordWriter& w) {
    // Version word 1; Read discards it.
    w.WriteInt32(1);
    w.WriteVec2(m_vPos);
    w.WriteInt32(m_nBallType);
    w.WriteFloat(m_fAngle);
    w.WriteInt32(m_nSources);
    w.WriteInt32(m_nHitCount);
    w.WriteBool8(m_blLocked);
    w.WriteInt32(m_nState);
}

void CGGameRaysLevelObject::CBall::Read(CGRecordReader& r) {
    r.ReadInt32(); // any version reads
    m_vPos = r.ReadVec2();
    m_nBallType = r.ReadInt32();
    m_fAngle = ReadGameAngle(r);
    m_nSources = r.ReadInt32();
    m_nHitCount = r.ReadInt32();
    m_blLocked = r.ReadBool8();
    m_nState = r.ReadInt32();
}

constinit const CGParamRow CGGameRaysLevelObject::CBall::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC2, u"Position").Member<&CBall::m_vPos>(),
    ParamRow(u"m_nBallType", EPT_INT, u"Ball Type").Member<&CBall::m_nBallType>(),
    ParamRow(u"m_fAngle", EPT_FLOAT, u"Angle").Member<&CBall::m_fAngle>(),
    ParamRow(u"m_nSources", EPT_FLAGS, u"Sources")
        .Member<&CBall::m_nSources>()
        .Flags(kSourceNames, kSourceValues),
    ParamRow(u"m_nHitCount", EPT_INT, u"Hit Count").Member<&CBall::m_nHitCount>(),
    ParamRow(u"m_blLocked", EPT_BOOL, u"Locked").Member<&CBall::m_blLocked>(),
    ParamRow(u"m_nState", EPT_INT, u"State").Member<&CBall::m_nState>(),
};
constinit const CGParamTable CGGameRaysLevelObject::CBall::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameRaysLevelObject::CGGameRaysLevelObject()
    : TExtraGeometrySlots(u"mg_rays_"),
      m_pOnIncorrectEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray())) {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | EGLevObjFlags_AutoLogic);
    // A 512 by 512 play area centred on the puzzle position.
    m_rcGame = CGRect{-256.0f, -256.0f, 256.0f, 256.0f, 0.0f};
}

CGGameRaysLevelObject::~CGGameRaysLevelObject() {
    CGGameRaysLevelObject::CleanUp();
}

void CGGameRaysLevelObject::CleanUp() {
    // The base cleanup runs first; then the events, both lists and the rays are dropped and the
    // selection is cleared.
    CGArrayGameLevelObject::CleanUp();
    DropEventArray(m_pOnIncorrectEvents);
    m_arrBalls.ReleaseAll();
    m_arrBallPalette.ReleaseAll();
    m_arrRays.clear();
    m_nSelectedBallIndex = -1;
}

CBall* CGGameRaysLevelObject::PeekBall(int32_t i) const {
    // Any index out of range, -1 included, yields null; Render and OnMouseOver rely on this to
    // mean "no selection".
    return i >= 0 && i < GetBallCount() ? m_arrBalls.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

CBallType* CGGameRaysLevelObject::PeekBallType(int32_t i) const {
    return i >= 0 && i < GetPaletteCount() ? m_arrBallPalette.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

CBallType* CGGameRaysLevelObject::PeekTypeOf(const CBall* ball) const {
    // A ball whose type index is outside the palette has no type. Such a ball is not drawn, counts
    // as radius 0 in FindBallAt and is skipped by AllBallsLit.
    return ball ? PeekBallType(ball->m_nBallType) : nullptr;
}

CBallType* CGGameRaysLevelObject::AddBallType(int32_t kind) {
    const int32_t i = SMiniGameArrayOps<CBallType>::Add(m_arrBallPalette);
    CBallType* type = PeekBallType(i);
    // The kind is set only when the append succeeded.
    if (type) type->m_nType = kind;
    return type;
}

CBall* CGGameRaysLevelObject::AddBall(float x, float y, int32_t type, int32_t sources) {
    CBall* ball = PeekBall(SMiniGameArrayOps<CBall>::Add(m_arrBalls));
    if (!ball) return nullptr;
    ball->m_vPos = CGVec2{x, y};
    ball->m_nBallType = type;
    ball->m_nSources = sources;
    return ball;
}

int32_t CGGameRaysLevelObject::IndexOfBall(const CBall* ball) const {
    // A linear search; a ball not in the list gives -1.
    for (int32_t i = 0; i < GetBallCount(); ++i)
        if (m_arrBalls.GetAt(static_cast<uint32_t>(i)) == ball) return i;
    return -1;
}

std::vector<SMiniGameArray> CGGameRaysLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrBallPalette", m_arrBallPalette), MiniGameArray(u"m_arrBalls", m_arrBalls)};
}

bool CGGameRaysLevelObject::OnCommandString(const CGString& command) {
    // Reset runs Start. The command counts as handled for either word.
    const EGameCommandWord word = MatchExactSkipOrReset(command);
    if (word == EGameCommandWord::Skip) Skip();
    if (word == EGameCommandWord::Reset) Start();
    return word != EGameCommandWord::None;
}

// ---- Rules ----

CBall* CGGameRaysLevelObject::FindBallAt(const CGVec2& p, int32_t excluded) const {
    // Balls are tested in array order, so where balls overlap the earliest one takes the point.
    for (int32_t i = 0; i < GetBallCount(); ++i) {
        // Lets a ray ignore the ball that sent it.
        if (i == excluded) continue;
        CBall* ball = m_arrBalls.GetAt(static_cast<uint32_t>(i));
        const CBallType* type = PeekTypeOf(ball);
        if (type && type->m_nType == Kind_Mirror) {
            // The inverse of the mirror's own matrix maps the point into the mirror's frame; a
            // mirror whose matrix cannot be inverted is skipped.
            CGMatrix inverse = BallMatrix(ball->m_vPos, ball->m_fAngle);
            if (!inverse.Invert()) continue;
            CGVec2 local;
            p.TransformCoordTo(local, inverse);
            const float halfW = type->m_fR / 2.0f, halfH = type->m_fMirrorH / 2.0f;
            // Box test with the edges inside. For example, m_fR 40 and m_fMirrorH 10 keep local
            // (20, 5) inside but put (20.1, 0) outside.
            if (-halfW <= local.x && local.x <= halfW && -halfH <= local.y && local.y <= halfH) return ball;
            continue;
        }
        const float r = type ? type->m_fR : 0.0f;
        const float dx = ball->m_vPos.x - p.x, dy = ball->m_vPos.y - p.y;
        const float rr = r * r, dx2 = dx * dx, dy2 = dy * dy;
        const float d = dx2 + dy2;
        // Circle test on squared distances, edge inclusive; a ball with no type (radius 0) matches
        // only its exact centre.
        if (rr >= d) return ball;
    }
    return nullptr;
}

void CGGameRaysLevelObject::PlayOnce(const CGString& id) {
    // Plays only when a sound manager is set, the id has text and that effect is not already
    // playing.
    if (m_pSndManager && id.HasText() && !m_pSndManager->IsFxPlaying(id.GetText()))
        m_pSndManager->PlayFx(id.GetText());
}

void CGGameRaysLevelObject::EmitRays(CBall* ball) {
    // The emitter sound plays even when the ball has no source flags set.
    PlayOnce(m_strSndEmmitter);
    const int32_t source = IndexOfBall(ball);
    for (const SSource& s : kSources) {
        // Only the low 8 bits count; each set flag adds one ray.
        if (!(ball->m_nSources & 0xFF & s.nFlag)) continue;
        const float theta = ball->m_fAngle + s.fTurn;
        CRay ray;
        ray.vOrigin = ball->m_vPos;
        ray.vDir = CGVec2{CosF(theta), SinF(theta)};
        // The source index makes the ray skip the ball it left.
        ray.nSource = source;
        m_arrRays.push_back(ray);
    }
}

void CGGameRaysLevelObject::StartRays(CBall* ball) {
    m_nGameState = State_Running;
    EmitRays(ball);
    // Dropping the selection stops any rotation or drag while the rays run.
    m_nSelectedBallIndex = -1;
    ClearBallStates();
}

void CGGameRaysLevelObject::ClearBallStates() {
    for (uint32_t i = 0; i < m_arrBalls.GetCount(); ++i)
        m_arrBalls.GetAt(i)->m_nState = 0;
}

bool CGGameRaysLevelObject::AllBallsLit() const {
    for (uint32_t i = 0; i < m_arrBalls.GetCount(); ++i) {
        const CBall* ball = m_arrBalls.GetAt(i);
        const CBallType* type = PeekTypeOf(ball);
        // Lit balls and balls without a type pass.
        if (ball->m_nHitCount == kLit || !type) continue;
        // Only stones, main sources and mirrors may stay unlit. For example, a double-touch ball
        // hit once has hit count 1 and fails the check.
        if (type->m_nType != Kind_Stone && type->m_nType != Kind_MainSource && type->m_nType != Kind_Mirror)
            return false;
    }
    return true;
}

void CGGameRaysLevelObject::SendIncorrectEvents() {
    // Nothing is sent without an event array or a frame; the logic VM reference is adopted from
    // GetLogicVM.
    if (!m_pOnIncorrectEvents || !m_pFrame) return;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(m_pFrame->GetLogicVM());
    if (vm) m_pOnIncorrectEvents->SendEvents(vm.Get(), m_pFrame.Get());
}

void CGGameRaysLevelObject::CheckFinished() {
    // Once finished, nothing is checked again until the state changes.
    if (m_nGameState == State_Finished) return;
    bool growing = false;
    // The rays are still running while any one of them grows.
    for (const CRay& ray : m_arrRays)
        growing = growing || ray.blGrowing;
    if (!growing) {
        m_nGameState = State_Finished;
        if (AllBallsLit()) {
            CompleteGame();
        } else {
            SendIncorrectEvents();
        }
        return;
    }
    for (const CRay& ray : m_arrRays) {
        const CGVec2 tip = ray.Tip();
        // The edges count as inside; a tip that is not a number is outside.
        const bool inside = tip.x >= m_rcGame.left && tip.x <= m_rcGame.right && tip.y >= m_rcGame.top &&
                            tip.y <= m_rcGame.bottom;
        if (!inside) {
            m_nGameState = State_Finished;
            SendIncorrectEvents();
            return;
        }
    }
}

void CGGameRaysLevelObject::ResolveHit(size_t i) {
    // A copy, so its fields stay valid after push_back moves the list.
    const CRay ray = m_arrRays[i];
    CBall* ball = FindBallAt(ray.Tip(), ray.nSource);
    // With no ball at the tip, or a ball already lit, the ray keeps growing past it.
    if (!ball || ball->m_nHitCount == kLit) return;
    const CBallType* type = PeekTypeOf(ball);
    if (!type) return;
    // Rays appended on the way move the list: the ray is reached by its index every time.
    auto stop = [this, i] { m_arrRays[i].blGrowing = false; };
    switch (type->m_nType) {
        case Kind_MainSource:
            // A main source absorbs the ray without any other effect.
            stop();
            break;
        case Kind_Mirror: {
            stop();
            // The normal is the mirror's local -y axis. For example, at angle 0 the normal is (0,
            // -1): a ray along (0, 1) gives twoDot = -2 and reflects to (0, -1), while a ray along
            // (1, 0) runs on unchanged.
            const float a = ball->m_fAngle - kHalfPi;
            const CGVec2 normal{CosF(a), SinF(a)};
            const float twoDot = 2.0f * CGVec2::Dot(ray.vDir, normal);
            CRay reflected;
            reflected.vOrigin = ray.Tip();
            reflected.vDir = CGVec2{ray.vDir.x - twoDot * normal.x, ray.vDir.y - twoDot * normal.y};
            // The mirror becomes the reflected ray's source, so the new ray does not hit the same
            // mirror at once.
            reflected.nSource = IndexOfBall(ball);
            m_arrRays.push_back(reflected);
            break;
        }
        case Kind_DoubleTouch:
            // First hit: count 0 becomes 1 and the ray stops. Second hit: 1 becomes 2 and the ray
            // stops, then the ball is lit and sends its own rays.
            if (ball->m_nHitCount < 2) {
                stop();
                ball->m_nHitCount += 1;
            }
            if (ball->m_nHitCount == 2) {
                ball->m_nHitCount = kLit;
                EmitRays(ball);
            }
            break;
        case Kind_Stone:
            // A ray reaching a stone ends the game as incorrect.
            stop();
            m_nGameState = State_Finished;
            SendIncorrectEvents();
            break;
        case Kind_Stonable:
            // The ball sends its rays and then becomes the palette's Stone entry, if Init found
            // one. From then on AllBallsLit skips it, and a later ray that reaches it fails the
            // game. Its hit count rises but is never set to kLit here.
            EmitRays(ball);
            if (m_nStoneTypeIndex != -1) ball->m_nBallType = m_nStoneTypeIndex;
            stop();
            ball->m_nHitCount += 1;
            break;
        default:
            // Simple, XRay Out and any other kind send their rays, stop the incoming ray and
            // become lit.
            EmitRays(ball);
            stop();
            ball->m_nHitCount = kLit;
            break;
    }
}

// ---- Play ----

void CGGameRaysLevelObject::Init() {
    for (uint32_t i = 0; i < m_arrBalls.GetCount(); ++i)
        m_arrBalls.GetAt(i)->m_nHitCount = 0;
    // When several palette entries are stones, the last one becomes the type a stonable ball turns
    // into.
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        if (PeekBallType(i)->m_nType == Kind_Stone) m_nStoneTypeIndex = i;
    m_blEditMode = false;
    m_blMoveMode = false;
    m_nGameState = State_Idle;
    m_arrRays.clear();
}

void CGGameRaysLevelObject::Skip() {
    // Completes at once, whatever the rays are doing; the finished state stops further ray
    // updates.
    CompleteGame();
    m_nGameState = State_Finished;
}

int32_t CGGameRaysLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    // The marker blink runs in every game state.
    m_fMarkerTimer += dt;
    // The blend stays within 0 to 1 and becomes the marker's alpha in Render.
    m_fMarkerBlend = std::fabs(SinF(m_fMarkerTimer * m_fMarkerBlendingTimeFactor));
    if (m_nGameState != State_Running) return 0;
    PlayOnce(m_strSndRay);
    // Rays appended during this update are not grown or resolved until the next one.
    const size_t n = m_arrRays.size();
    // Growth: N sub-steps of speed / k, each tested for a ball.
    const int32_t steps = std::min(TruncToInt32(m_fRaySpeed), kRayMaxSubSteps);
    // A speed below 1 gives 0 sub-steps, so no ray grows. For example, speed 3, if the cap allows
    // 3 sub-steps, adds 1, then 1.5, then 3, stopping after the first sub-step whose tip lands on
    // a ball.
    for (size_t i = 0; i < n && steps >= 1; ++i) {
        CRay& ray = m_arrRays[i];
        if (!ray.blGrowing) continue;
        for (int32_t k = steps; k >= 1; --k) {
            ray.fLength += m_fRaySpeed / static_cast<float>(k);
            // Stopping here leaves the tip on the ball for ResolveHit.
            if (FindBallAt(ray.Tip(), ray.nSource)) break;
        }
    }
    // Hits: the rays appended here are first handled in the next update. Failure events may reset
    // the game, which ends the pass.
    for (size_t i = 0; i < n && i < m_arrRays.size(); ++i) {
        if (!m_arrRays[i].blGrowing) continue;
        ResolveHit(i);
        if (m_nGameState == State_Idle) break;
        CheckFinished();
        if (m_nGameState == State_Idle) break;
    }
    return 0;
}

// ---- Input ----

bool CGGameRaysLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover, rotation and drag work only while idle.
    if (m_nGameState != State_Idle) return true;
    const CGVec2 p{x - m_vPos.x, y - m_vPos.y};
    if (m_nSelectedBallIndex == -1) {
        // With nothing selected, only the ball under the cursor shows the over look.
        ClearBallStates();
        if (CBall* ball = FindBallAt(p, -1)) ball->m_nState = kStateOver;
    } else if (CBall* ball = PeekBall(m_nSelectedBallIndex)) {
        if (m_blMoveMode) {
            // Move mode drags the ball's centre to the cursor.
            ball->m_vPos = p;
        } else {
            // The ball turns by the angle between the vectors from its centre to the previous and
            // the current cursor, with the sign taken from their cross product. For example, with
            // centre (0, 0), last (10, 0) and now (0, 10), the angle is pi/2, the cross is 100,
            // and the ball's angle grows by pi/2.
            const CGVec2 u = CGVec2::FromTo(ball->m_vPos, m_vLastMouse);
            const CGVec2 v = CGVec2::FromTo(ball->m_vPos, p);
            const float delta = CGVec2::Angle(u, v);
            if (delta > 0.0f) PlayOnce(m_strSndRotate);
            ball->m_fAngle += CGVec2::Cross(u, v) > 0.0f ? delta : -delta;
        }
    }
    // Always updated, so the next rotation is measured from this point.
    m_vLastMouse = p;
    return true;
}

bool CGGameRaysLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const CGVec2 p{x - m_vPos.x, y - m_vPos.y};
    // In edit mode any ball can be selected, whatever its kind, lock or game state.
    if (m_blEditMode) {
        if (CBall* ball = FindBallAt(p, -1)) {
            ClearBallStates();
            m_nSelectedBallIndex = IndexOfBall(ball);
            ball->m_nState = kStatePressed;
        }
        return true;
    }
    if (m_nGameState != State_Idle) return true;
    CBall* ball = FindBallAt(p, -1);
    if (!ball) return true;
    // Restarts the blink at |sin 0| = 0, so the marker fades in from invisible.
    m_fMarkerTimer = 0.0f;
    const CBallType* type = PeekTypeOf(ball);
    if (!type) return true;
    if (type->m_nType == Kind_MainSource) {
        StartRays(ball);
    } else if (!ball->m_blLocked && type->m_nType != Kind_Stone && type->m_nType != Kind_Mirror) {
        ClearBallStates();
        m_nSelectedBallIndex = IndexOfBall(ball);
        ball->m_nState = kStatePressed;
    }
    return true;
}

bool CGGameRaysLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    // Any release drops the selection and every ball's look.
    m_nSelectedBallIndex = -1;
    ClearBallStates();
    return true;
}

bool CGGameRaysLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    return OnMouseLBtnUp(x, y, flags);
}

// ---- Drawing ----

void CGGameRaysLevelObject::RenderBall(CGERenderer* renderer, CBall* ball, CBallType* type) {
    const float a = ball->m_fAngle;
    // The source geometry is drawn once for each set flag.
    if (type->m_pGeomRaySource) {
        // The source geometry points along its own -y axis; these turns bring it onto the sources.
        const float turns[] = {a, a + kHalfPi, a + kPi, a + kThreeHalfPi};
        for (int32_t s = 0; s < 4; ++s)
            if (ball->m_nSources & 0xFF & kSources[s].nFlag)
                RenderUnder(renderer, type->m_pGeomRaySource, BallMatrix(ball->m_vPos, turns[s]));
    }
    CGExpSimpleGeometryR* look = ball->m_nState == kStateOver      ? type->m_pGeomOver
                                 : ball->m_nState == kStatePressed ? type->m_pGeomPress
                                                                   : nullptr;
    // A missing over or pressed geometry falls back to the normal one.
    if (!look) look = type->m_pGeomNorm;
    if (look) {
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(BallMatrix(ball->m_vPos, a));
        look->Render(renderer);
        // In edit mode a green frame shows a mirror's hit box, the same rect FindBallAt tests.
        if (m_blEditMode && type->m_nType == Kind_Mirror) {
            renderer->ApplyFixedFunctionTransforms();
            const float halfW = type->m_fR / 2.0f, halfH = type->m_fMirrorH / 2.0f;
            renderer->DrawRectFrame(CGRect{-halfW, -halfH, halfW, halfH, 0.0f}, 0xFF00FF00u);
        }
        renderer->PopWorldMatrix();
    }
    CGMatrix centre;
    centre.SetTranslation(ball->m_vPos.x, ball->m_vPos.y, 0.0f);
    // The lightmap and lock geometries are drawn at the centre without the ball's rotation.
    RenderUnder(renderer, type->m_pGeomLightmap, centre);
    if (ball->m_blLocked) RenderUnder(renderer, type->m_pGeomLocked, centre);
}

bool CGGameRaysLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    renderer->PushWorldMatrix();
    CGMatrix place;
    // The puzzle placement; it is popped at the end of Render.
    place.SetTranslationVec(m_vPos);
    renderer->MultiplyWorldMatrix(place);
    const float alpha = GetAlpha();
    CBall* selected = PeekBall(m_nSelectedBallIndex);
    // Markers appear only for a selected ball and only when the marker texture loaded.
    if (selected && m_pTexMarker) {
        renderer->ApplyFixedFunctionTransforms();
        // The blink is kept in the property itself.
        m_oMarkerColor.a = m_fMarkerBlend * alpha;
        const uint32_t colour = Color4fToARGB(m_oMarkerColor);
        // One marker line for each set source flag, running m_fMarkerLength from the centre along
        // that source's direction.
        for (const SSource& s : kSources) {
            if (!(selected->m_nSources & 0xFF & s.nFlag)) continue;
            const CGVec2 arm = CGVec2::Rotate(CGVec2{m_fMarkerLength, 0.0f}, selected->m_fAngle + s.fTurn);
            const CGVec2 end{selected->m_vPos.x + arm.x, selected->m_vPos.y + arm.y};
            renderer->DrawTexturedLine(m_pTexMarker, selected->m_vPos, end, colour, m_fMarkerWidth, 1.0f);
        }
    }
    // The rays are drawn before the balls, so the balls cover the ray ends.
    if (m_pTexRay) {
        renderer->PushWorldMatrix();
        renderer->ApplyFixedFunctionTransforms();
        const uint32_t white = MultiplyColorAlpha(0xFFFFFFFFu, alpha);
        for (const CRay& ray : m_arrRays)
            renderer->DrawTexturedLine(m_pTexRay, ray.vOrigin, ray.Tip(), white, 10.0f, 30.0f);
        renderer->PopWorldMatrix();
    }
    for (uint32_t i = 0; i < m_arrBalls.GetCount(); ++i) {
        CBall* ball = m_arrBalls.GetAt(i);
        // Balls without a type are not drawn.
        if (CBallType* type = PeekTypeOf(ball)) RenderBall(renderer, ball, type);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Device resources ----

bool CGGameRaysLevelObject::CreateResources() {
    // The old textures are dropped first; without a renderer they stay dropped and the call
    // returns false.
    ReleaseTextures();
    if (!m_pRenderer) return false;
    m_pTexRay = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexRayFilename));
    m_pTexMarker = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexMarkerFilename));
    return true;
}

void CGGameRaysLevelObject::ReleaseTextures() {
    m_pTexRay = nullptr;
    m_pTexMarker = nullptr;
}

GameGeometrySlots CGGameRaysLevelObject::ExtraGeometrySlots() {
    // Only palette entries own geometries; balls share them through their type index.
    GameGeometrySlots slots;
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount(); ++i)
        m_arrBallPalette.GetAt(i)->AppendSlots(slots);
    return slots;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRaysLevelObject)

void CGGameRaysLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteVersion(w, state, kRecordVersion);
    WriteGameNamesHead(w, *this, {&m_strTexRayFilename});
    w.WriteInt32(m_nGameState);
    w.WriteFloat(m_fRaySpeed);
    // The event array is written only when the writer has a file, matching the test in ReadGame.
    if (w.GetFile()) WriteEventArrayRecord(w, *w.GetFile(), m_pOnIncorrectEvents);
    // The state record keeps the entries' own parts at its end (and their geometries in the
    // second stream).
    w.WriteInt32(GetPaletteCount());
    // The level record places the palette entries with their geometries right after the count.
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount() && !state; ++i) {
        w.WriteInt32(1);
        m_arrBallPalette.GetAt(i)->Write(w, true);
    }
    w.WriteInt32(GetBallCount());
    for (uint32_t i = 0; i < m_arrBalls.GetCount(); ++i)
        m_arrBalls.GetAt(i)->Write(w);
    // These fields follow the balls; ReadGame reads them behind its version checks.
    w.WriteFloat(m_fMarkerBlendingTimeFactor);
    w.WriteFloat(m_fMarkerLength);
    w.WriteColor(m_oMarkerColor);
    w.WriteString(m_strTexMarkerFilename);
    w.WriteFloat(m_fMarkerWidth);
    w.WriteString(m_strSndRay);
    w.WriteString(m_strSndRotate);
    w.WriteString(m_strSndEmmitter);
    // The state record places the entries' words here, after everything else.
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount() && state; ++i) {
        w.WriteInt32(1);
        m_arrBallPalette.GetAt(i)->Write(w, false);
    }
}

void CGGameRaysLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                     CGSndManager* sound, bool createResources) {
    const int32_t version = ReadVersion(r, state, kRecordVersion);
    // A state load sets the services before anything else is read.
    if (state) SetServices(renderer, sound);
    ReadGameNamesHead(r, *this, {&m_strTexRayFilename});
    m_nGameState = r.ReadInt32();
    m_fRaySpeed = r.ReadFloat();
    if (r.Ok() && r.GetFile()) ReadEventArrayRecord(r, *r.GetFile(), m_pOnIncorrectEvents);
    // Every list is emptied before reading; the record holds no rays.
    m_arrBallPalette.ReleaseAll();
    m_arrBalls.ReleaseAll();
    m_arrRays.clear();
    m_nSelectedBallIndex = -1;
    const int32_t kinds = r.ReadListCount(state ? kBallTypeStateBytes : kBallTypeRecordBytes);
    for (int32_t i = 0; i < kinds && r.Ok(); ++i) {
        CBallType* type = PeekBallType(SMiniGameArrayOps<CBallType>::Add(m_arrBallPalette));
        if (!type) {
            r.Fail(u"palette");
            return;
        }
        // In a state load the entries are only created here; their words are read by the loop at
        // the end.
        if (state) continue;
        r.ReadInt32(); // any version reads
        type->Read(r, true, renderer, createResources);
    }
    const int32_t balls = r.ReadListCount(kBallRecordBytes);
    for (int32_t i = 0; i < balls && r.Ok(); ++i) {
        CBall* ball = PeekBall(SMiniGameArrayOps<CBall>::Add(m_arrBalls));
        if (!ball) {
            r.Fail(u"balls");
            return;
        }
        ball->Read(r);
    }
    // Records of older versions leave the current values of these fields in place.
    if (version >= 2) {
        m_fMarkerBlendingTimeFactor = r.ReadFloat();
        m_fMarkerLength = r.ReadFloat();
        m_oMarkerColor = r.ReadColor();
        r.ReadString(m_strTexMarkerFilename);
        m_fMarkerWidth = r.ReadFloat();
    }
    if (version >= 3) {
        r.ReadString(m_strSndRay);
        r.ReadString(m_strSndRotate);
        r.ReadString(m_strSndEmmitter);
    }
    // Fills the entries created above, in index order.
    for (int32_t i = 0; i < kinds && state && r.Ok(); ++i) {
        r.ReadInt32();
        PeekBallType(i)->Read(r, false, renderer, createResources);
    }
    // A game state outside the known range fails the load.
    if (r.Ok() && (m_nGameState < State_Idle || m_nGameState > State_Finished)) r.Fail(u"game state");
    if (!r.Ok()) return;
    // The record carries no rays: a game saved while they ran starts over from idle.
    if (m_nGameState == State_Running) m_nGameState = State_Idle;
    if (createResources) CreateResources();
}

void CGGameRaysLevelObject::WriteObjects(CGRecordWriter& w) {
    // For each palette entry, a presence word and its six geometries, in the order ReadObjects
    // reads them.
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount() && w.Ok(); ++i) {
        w.WriteInt32(1);
        m_arrBallPalette.GetAt(i)->WriteGeometries(w);
    }
}

void CGGameRaysLevelObject::ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) {
    // Walks the palette that ReadGame has already built, so that record's entry count governs how
    // many sets are read.
    for (uint32_t i = 0; i < m_arrBallPalette.GetCount() && r.Ok(); ++i) {
        r.ReadInt32();
        m_arrBallPalette.GetAt(i)->ReadGeometries(r, renderer, build);
    }
}

// ---- Properties ----

namespace {
using Game = CGGameRaysLevelObject;
} // namespace

constinit const CGParamRow CGGameRaysLevelObject::s_paramRows[] = {
    ParamSection(u"Game Rays"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    MiniGameTextureRow<&Game::m_strTexRayFilename>(u"m_strTexRayFilename", u"Ray Texture"),
    MiniGameTextureRow<&Game::m_strTexMarkerFilename>(u"m_strTexMarkerFilename", u"Marker Texture"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit Mode").Member<&Game::m_blEditMode>(),
    ParamRow(u"m_blMoveMode", EPT_BOOL, u"Move Mode").Member<&Game::m_blMoveMode>(),
    ParamRow(u"m_nSelectedBallIndex", EPT_INT, u"Selected Ball index")
        .Member<&Game::m_nSelectedBallIndex>()
        .ReadOnly(),
    ParamRow(u"m_arrBallPalette", EPT_ARRAY, u"Balls Palette"),
    ParamRow(u"m_fRaySpeed", EPT_FLOAT, u"Ray Speed").Member<&Game::m_fRaySpeed>(),
    ParamRow(u"m_arrBalls", EPT_ARRAY, u"Balls"),
    ParamRow(u"m_pOnIncorrectEvents", EPT_OBJECT, u"On Incorrect Events")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->PeekIncorrectEvents();
        }),
    ParamRow(u"m_fMarkerLength", EPT_FLOAT, u"Marker Length").Member<&Game::m_fMarkerLength>(),
    ParamRow(u"m_fMarkerBlendingTimeFactor", EPT_FLOAT, u"Marker Blending")
        .Member<&Game::m_fMarkerBlendingTimeFactor>(),
    ParamRow(u"m_oMarkerColor", EPT_COLOR, u"Marker Color").Member<&Game::m_oMarkerColor>(),
    ParamRow(u"m_fMarkerWidth", EPT_FLOAT, u"Marker Width").Member<&Game::m_fMarkerWidth>(),
    ParamRow(u"m_strSndRay", EPT_STRING, u"Ray Sound").Member<&Game::m_strSndRay>(),
    ParamRow(u"m_strSndRotate", EPT_STRING, u"Rotate Sound").Member<&Game::m_strSndRotate>(),
    ParamRow(u"m_strSndEmmitter", EPT_STRING, u"Emmitter Sound").Member<&Game::m_strSndEmmitter>(),
    MiniGameCommandRow<&Game::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&Game::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Rays"),
};
constinit const CGParamTable CGGameRaysLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
