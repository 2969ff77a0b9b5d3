// The drag-the-balls puzzle on the 2D physics engine.
#include "engine/minigames/physics_misc/game_color_muddle2_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <optional>

namespace DI20 {

namespace {
// Version word handed to WriteGameHead and ReadGameHead, so it heads both the level record and the
// saved state; each element inside the lists writes its own literal version word 1 instead.
constexpr int32_t kRecordVersion = 1;
// The index of the ball pinned by a huge mass.
constexpr int32_t kPinnedBall = 3;
// InitGame gives this mass to the ball at index kPinnedBall, and only when the list has at least
// four balls.
constexpr float kPinnedMass = 1e10f;
// DragPull multiplies the offset from ball to cursor by this. A cursor 2 units to the right and
// inside the radius gives a velocity and a force of 100 along x.
constexpr float kPullGain = 50.0f;
// Width and texture repeat that Render passes to DrawTexturedLine for every edge drawn.
constexpr float kEdgeWidth = 30.0f;
constexpr float kEdgeRepeat = 30.0f;

// The id that follows last. A ball's or a look's id is stored in the record as it stands and read
// back unchecked, so a record whose last id is the largest int still reads; the id after it wraps
// round to the smallest int. The sum is taken unsigned so that the wrap is defined arithmetic, not
// an int overflow.
int32_t NextID(int32_t last) {
    return static_cast<int32_t>(static_cast<uint32_t>(last) + 1u);
}
} // namespace

// Drops both look references when the last reference to the entry goes.
CGGameColorMuddle2LevelObject::CGGeometry2::~CGGeometry2() {
    Clear();
}

void CGGameColorMuddle2LevelObject::CGGeometry2::Clear() {
    m_pGeomNorm = nullptr;
    m_pGeomOver = nullptr;
}

// The base gets the name prefix. The game rect defaults to a 256-unit square centred on the
// object's origin.
CGGameColorMuddle2LevelObject::CGGameColorMuddle2LevelObject() : CGMiniGameLevelObject(u"mg_color_muddle_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

// ClearLists runs while m_pEngine still exists, so the engine is emptied and the edges' links
// released before the engine reference is dropped.
CGGameColorMuddle2LevelObject::~CGGameColorMuddle2LevelObject() {
    ClearLists();
    m_pEdgeTexture = nullptr;
    ReleaseGameSound(m_pMoveSound);
    m_pEngine = nullptr;
}

// Called from ReadHead as well, so every record read starts from empty lists. The engine object
// itself is kept, only emptied.
void CGGameColorMuddle2LevelObject::ClearLists() {
    // The engine holds the bodies too; links hold their ends.
    if (m_pEngine) m_pEngine->Clear();
    for (const auto& edge : m_arrEdges)
        edge->ReleaseLinks();
    m_arrBalls.clear();
    m_arrEdges.clear();
    m_arrGeometry.clear();
}

// Same order as the destructor: sound, texture, then lists before the engine, then the base
// clean-up.
void CGGameColorMuddle2LevelObject::CleanUp() {
    ReleaseGameSound(m_pMoveSound);
    m_pEdgeTexture = nullptr;
    ClearLists();
    m_pEngine = nullptr;
    CleanUpKeepingFlags();
}

// Passes straight to CGLevelObject, not through CGMiniGameLevelObject.
bool CGGameColorMuddle2LevelObject::HandleEvent(CGEvent* event) {
    return CGLevelObject::HandleEvent(event);
}

void CGGameColorMuddle2LevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
}

CGGameColorMuddle2LevelObject::CGBallNode2* CGGameColorMuddle2LevelObject::AddBall(float x, float y,
                                                                                   int32_t geomId) {
    auto ball = TRefPtr<CGBallNode2>::Adopt(new CGBallNode2());
    // A new ball's id is one past the last ball's id, or 0 for the first, whatever its index. With
    // ids 0, 1, 5 the next ball gets 6. The ball joins the engine only at the next InitGame.
    ball->m_nNodeID = m_arrBalls.empty() ? 0 : NextID(m_arrBalls.back()->m_nNodeID);
    ball->SetPos(x, y);
    ball->m_nGeomID = geomId;
    m_arrBalls.push_back(ball);
    return ball.Get();
}

CGGameColorMuddle2LevelObject::CGGraphEdge2* CGGameColorMuddle2LevelObject::AddEdge(int32_t ball1,
                                                                                    int32_t ball2) {
    // Ends are indices into m_arrBalls, not ball ids, and are stored unchecked. InitGame and
    // Render skip an edge whose ends do not both name a ball.
    auto edge = TRefPtr<CGGraphEdge2>::Adopt(new CGGraphEdge2());
    edge->m_nBall_1 = ball1;
    edge->m_nBall_2 = ball2;
    m_arrEdges.push_back(edge);
    return edge.Get();
}

CGGameColorMuddle2LevelObject::CGGeometry2*
CGGameColorMuddle2LevelObject::AddGeometry(CGExpSimpleGeometryR* norm, CGExpSimpleGeometryR* over) {
    // Numbered like AddBall. A ball's m_nGeomID is used as an index into this list, not matched
    // against m_nID.
    auto entry = TRefPtr<CGGeometry2>::Adopt(new CGGeometry2());
    entry->m_nID = m_arrGeometry.empty() ? 0 : NextID(m_arrGeometry.back()->m_nID);
    entry->m_pGeomNorm.Reset(norm);
    entry->m_pGeomOver.Reset(over);
    m_arrGeometry.push_back(entry);
    return entry.Get();
}

CGGameColorMuddle2LevelObject::CGBallNode2* CGGameColorMuddle2LevelObject::GetBall(int32_t i) const {
    // Null for any index out of range, negatives included. Selection, edges and drawing all rely
    // on this as their bounds check.
    return i >= 0 && i < GetBallCount() ? m_arrBalls[static_cast<size_t>(i)].Get() : nullptr;
}

// Two slots per look, normal then over, in list order. They point into the entries, so they are
// valid only until the list changes.
GameGeometrySlots CGGameColorMuddle2LevelObject::GeometrySlots() {
    GameGeometrySlots slots;
    for (const auto& entry : m_arrGeometry) {
        slots.push_back(&entry->m_pGeomNorm);
        slots.push_back(&entry->m_pGeomOver);
    }
    return slots;
}

// ---- Play ----

void CGGameColorMuddle2LevelObject::InitGame() {
    // The hovered index is not reset here, only the lock, editing mode and selection.
    m_blLocked = false;
    m_blEditingMode = false;
    m_nSelected = -1;
    // The engine is made once with the friction of that moment. Later friction edits reach it
    // through SetFriction.
    if (!m_pEngine)
        m_pEngine = TRefPtr<CGGamePhysics2DEngine>::Adopt(new CGGamePhysics2DEngine(m_fFriction, m_clock));
    // Emptied and refilled on each call, so the engine always mirrors the current lists.
    m_pEngine->Clear();
    for (size_t i = 0; i < m_arrBalls.size(); ++i) {
        CGBallNode2* ball = m_arrBalls[i].Get();
        const int32_t g = ball->m_nGeomID;
        if (g >= 0 && g < static_cast<int32_t>(m_arrGeometry.size()) &&
            m_arrGeometry[static_cast<size_t>(g)]->m_pGeomNorm) {
            CGMatrix identity;
            identity.SetIdentity();
            CGRect rc;
            // The radius is half the larger side of the normal look's bounds. A look 40 wide and
            // 30 tall gives 20. A ball with no valid look keeps its radius.
            if (m_arrGeometry[static_cast<size_t>(g)]->m_pGeomNorm->GetBoundingRectUnder(rc, identity))
                ball->SetRadius(std::max(rc.right - rc.left, rc.bottom - rc.top) * 0.5f);
        }
        if (static_cast<int32_t>(i) == kPinnedBall) ball->SetMass(kPinnedMass);
        m_pEngine->AddBody(ball);
    }
    for (const auto& edge : m_arrEdges) {
        // An edge with a missing ball takes no part in the physics.
        if (!GetBall(edge->m_nBall_1) || !GetBall(edge->m_nBall_2)) continue;
        m_pEngine->AddLink(edge.Get(), edge->m_nBall_1, edge->m_nBall_2);
    }
}

// The point is made local by subtracting m_vPos. The first ball in list order whose circle holds
// it wins, and points on the rim count. A ball at (10,0) with radius 5 and a point at (14,0) gives
// 4 - 5 = -1, a hit.
int32_t CGGameColorMuddle2LevelObject::BallAt(float x, float y) const {
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    for (int32_t i = 0; i < GetBallCount(); ++i) {
        const CGGamePhysics2DObjectCircle& ball = *m_arrBalls[static_cast<size_t>(i)];
        const float dx = px - ball.Pos().x, dy = py - ball.Pos().y;
        if (SqrtF(dx * dx + dy * dy) - ball.GetRadius() < 0.00001f) return i;
    }
    return -1;
}

// Outside the radius the offset is scaled to length m_fMaxVelocity and only a force is set. With
// distance 40 and max velocity 2 the force has length 100. Inside, velocity, carry velocity and
// force all take gain times the raw offset, so the ball snaps toward the cursor.
void CGGameColorMuddle2LevelObject::DragPull() {
    CGBallNode2* ball = GetBall(m_nSelected);
    if (!ball) return;
    CGVec2 d{m_vCursor.x - ball->Pos().x, m_vCursor.y - ball->Pos().y};
    const float dist = d.Length();
    // With the cursor on the centre, dist is 0. With a radius of zero or more this test fails, so
    // the division below is not reached.
    if (ball->GetRadius() < dist) {
        const float k = m_fMaxVelocity / dist;
        d = CGVec2{d.x * k, d.y * k};
    } else {
        ball->SetVelocity(kPullGain * d.x, kPullGain * d.y);
        ball->SetCarryVelocity(kPullGain * d.x, kPullGain * d.y);
    }
    ball->SetForce(kPullGain * d.x, kPullGain * d.y);
}

// A miss still returns true and leaves nothing selected (-1).
bool CGGameColorMuddle2LevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blLocked) return false;
    m_nSelected = BallAt(x, y);
    return true;
}

// m_vCursor is in game-local units, as DragPull compares it with ball positions. The hover changes
// only while nothing is held, so during a drag the highlight stays where it was.
bool CGGameColorMuddle2LevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blLocked) return false;
    m_vCursor = CGVec2{x - m_vPos.x, y - m_vPos.y};
    if (m_nSelected < 0) {
        m_nHovered = BallAt(x, y);
    } else {
        DragPull();
    }
    // The engine steps on each mouse move as well as on each time update.
    if (m_pEngine) m_pEngine->Tick();
    return true;
}

bool CGGameColorMuddle2LevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (m_blLocked) return false;
    // Removes the force DragPull left, but the ball keeps its velocity.
    if (CGBallNode2* ball = GetBall(m_nSelected)) ball->SetForce(0.0f, 0.0f);
    m_nSelected = -1;
    return true;
}

int32_t CGGameColorMuddle2LevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // The pull is applied again every tick, so a held ball keeps moving toward a cursor that
    // stands still.
    if (m_nSelected >= 0) DragPull();
    if (m_pEngine) m_pEngine->Tick();
    return result;
}

// ---- Drawing and resources ----

bool CGGameColorMuddle2LevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetAlpha();
    const uint32_t colour = QuadColour();
    // Edges are drawn first, under the balls, and only once the edge texture has loaded.
    if (m_pEdgeTexture) {
        for (const auto& edge : m_arrEdges) {
            const CGBallNode2* a = GetBall(edge->m_nBall_1);
            const CGBallNode2* b = GetBall(edge->m_nBall_2);
            if (a && b)
                renderer->DrawTexturedLine(m_pEdgeTexture, a->Pos(), b->Pos(), colour, kEdgeWidth,
                                           kEdgeRepeat);
        }
    }
    for (int32_t i = 0; i < GetBallCount(); ++i) {
        const CGBallNode2* ball = GetBall(i);
        const int32_t g = ball->m_nGeomID;
        if (g < 0 || g >= static_cast<int32_t>(m_arrGeometry.size())) continue;
        const CGGeometry2& entry = *m_arrGeometry[static_cast<size_t>(g)];
        CGExpSimpleGeometryR* look =
            (i == m_nHovered && entry.m_pGeomOver) ? entry.m_pGeomOver : entry.m_pGeomNorm;
        if (!look) continue;
        CGMatrix at;
        at.SetTranslation(ball->Pos().x, ball->Pos().y, 0.0f);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(at);
        // Balls can share one look, so its alpha is set from the object on each draw.
        look->SetAlpha(alpha);
        look->Render(renderer);
        renderer->PopWorldMatrix();
    }
    // Matches PushPositionMatrix above.
    renderer->PopWorldMatrix();
    return true;
}

bool CGGameColorMuddle2LevelObject::LoadEdgeTexture() {
    // The old texture is dropped before the load. A failed load leaves null and returns false, and
    // the edges are then not drawn.
    m_pEdgeTexture = nullptr;
    m_pEdgeTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexEdgeFilename));
    return m_pEdgeTexture != nullptr;
}

bool CGGameColorMuddle2LevelObject::LoadMoveSound() {
    return LoadGameSound(m_pMoveSound, m_strSndEffectFilename);
}

// Every geometry slot is rebuilt, but the edge texture reloads only for the managed kind.
void CGGameColorMuddle2LevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    RecreateGeometries(GeometrySlots(), renderer, kind);
    if (kind == kMiniGameManagedResources) LoadEdgeTexture();
}

// Only geometries are freed; the edge texture reference stays.
void CGGameColorMuddle2LevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    FreeGeometries(GeometrySlots(), renderer, kind);
}

// The sound manager is unused here.
void CGGameColorMuddle2LevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager*) {
    BuildGeometries(GeometrySlots(), renderer);
    LoadEdgeTexture();
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameColorMuddle2LevelObject)

void CGGameColorMuddle2LevelObject::WriteHead(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strTexEdgeFilename);
    w.WriteString(m_strSndEffectFilename);
}

// The lists are emptied after the head, so the elements that follow are appended to empty lists.
void CGGameColorMuddle2LevelObject::ReadHead(CGRecordReader& r, bool state) {
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    r.ReadString(m_strTexEdgeFilename);
    r.ReadString(m_strSndEffectFilename);
    ClearLists();
}

// Layout: head, then the ball count and per ball version, id, position and geometry id. Then the
// edge count and per edge version and the two indices. Then the look count and per look version,
// id and both geometries. The two floats close the record.
void CGGameColorMuddle2LevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteHead(w, state);
    w.WriteInt32(GetBallCount());
    for (const auto& ball : m_arrBalls) {
        w.WriteInt32(1);
        w.WriteInt32(ball->m_nNodeID);
        w.WriteVec2(ball->Pos());
        w.WriteInt32(ball->m_nGeomID);
    }
    w.WriteInt32(GetEdgeCount());
    for (const auto& edge : m_arrEdges) {
        w.WriteInt32(1);
        w.WriteInt32(edge->m_nBall_1);
        w.WriteInt32(edge->m_nBall_2);
    }
    w.WriteInt32(static_cast<int32_t>(m_arrGeometry.size()));
    for (const auto& entry : m_arrGeometry) {
        w.WriteInt32(1);
        w.WriteInt32(entry->m_nID);
        WriteGameGeometry(w, entry->m_pGeomNorm, u"normal geometry");
        WriteGameGeometry(w, entry->m_pGeomOver, u"over geometry");
    }
    w.WriteFloat(m_fMaxVelocity);
    w.WriteFloat(m_fFriction);
}

// The ids read back replace those AddBall assigned. Edge ends and geometry ids are taken as read.
// Each loop stops as soon as the reader fails.
void CGGameColorMuddle2LevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                             CGSndManager* sound, bool createResources) {
    ReadHead(r, state);
    // A ball record is 20 bytes, an edge record 12, a look at least 16.
    const int32_t balls = r.ReadListCount(20);
    for (int32_t i = 0; i < balls && r.Ok(); ++i) {
        r.ReadInt32(); // version
        CGBallNode2* ball = AddBall(0.0f, 0.0f, -1);
        ball->m_nNodeID = r.ReadInt32();
        const CGVec2 pos = r.ReadVec2();
        ball->SetPos(pos.x, pos.y);
        ball->m_nGeomID = r.ReadInt32();
    }
    const int32_t edges = r.ReadListCount(12);
    for (int32_t i = 0; i < edges && r.Ok(); ++i) {
        r.ReadInt32(); // version
        const int32_t a = r.ReadInt32();
        const int32_t b = r.ReadInt32();
        AddEdge(a, b);
    }
    const int32_t looks = r.ReadListCount(16);
    for (int32_t i = 0; i < looks && r.Ok(); ++i) {
        r.ReadInt32(); // version
        CGGeometry2* entry = AddGeometry(nullptr, nullptr);
        entry->m_nID = r.ReadInt32();
        ReadGameGeometry(r, &entry->m_pGeomNorm, renderer, createResources, u"normal geometry");
        ReadGameGeometry(r, &entry->m_pGeomOver, renderer, createResources, u"over geometry");
    }
    m_fMaxVelocity = r.ReadFloat();
    m_fFriction = r.ReadFloat();
    // On a failed read the lists are emptied and services, texture and sound are left unloaded.
    if (!r.Ok()) {
        ClearLists();
        return;
    }
    SetServices(renderer, sound);
    // The texture loads only when resources are to be created; the sound loads either way.
    if (createResources) LoadEdgeTexture();
    LoadMoveSound();
}

// The main stream holds the head, the three counts and the two floats, then each element's plain
// fields. A look there is version and id only, 8 bytes. Geometries go to the second stream alone
// and are not saved without one.
bool CGGameColorMuddle2LevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    WriteHead(w, true);
    w.WriteInt32(GetBallCount());
    w.WriteInt32(GetEdgeCount());
    w.WriteInt32(static_cast<int32_t>(m_arrGeometry.size()));
    w.WriteFloat(m_fMaxVelocity);
    w.WriteFloat(m_fFriction);
    for (const auto& ball : m_arrBalls) {
        w.WriteInt32(1);
        w.WriteInt32(ball->m_nNodeID);
        w.WriteVec2(ball->Pos());
        w.WriteInt32(ball->m_nGeomID);
    }
    for (const auto& edge : m_arrEdges) {
        w.WriteInt32(1);
        w.WriteInt32(edge->m_nBall_1);
        w.WriteInt32(edge->m_nBall_2);
    }
    for (const auto& entry : m_arrGeometry) {
        w.WriteInt32(1);
        w.WriteInt32(entry->m_nID);
    }
    if (second && second->IsOpen()) {
        CGRecordWriter s(*second, RecordNames().szSaveState);
        // The second stream opens with a version word, then one word 1 per ball and per edge, read
        // back in step with the main stream.
        s.WriteInt32(1);
        for (size_t i = 0; i < m_arrBalls.size() + m_arrEdges.size(); ++i)
            s.WriteInt32(1);
        for (const auto& entry : m_arrGeometry) {
            s.WriteInt32(1);
            WriteGameGeometry(s, entry->m_pGeomNorm, u"normal geometry");
            WriteGameGeometry(s, entry->m_pGeomOver, u"over geometry");
        }
        // A failure on the second stream marks the main writer failed, so the result reflects
        // both.
        if (!s.Ok()) w.Fail(u"second stream");
    }
    return w.Ok();
}

bool CGGameColorMuddle2LevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                              CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    const char16_t* method = RecordNames().szLoadState;
    CGRecordReader r(*main, method);
    ReadHead(r, true);
    // The counts come first; each element's main part follows the two floats.
    const int32_t balls = r.ReadListCount(20);
    const int32_t edges = r.ReadListCount(12);
    const int32_t looks = r.ReadListCount(8);
    m_fMaxVelocity = r.ReadFloat();
    m_fFriction = r.ReadFloat();
    if (r.Ok()) SetServices(renderer, sound);
    const bool haveSecond = second && second->IsOpen();
    std::optional<CGRecordReader> s;
    if (haveSecond) {
        s.emplace(*second, method);
        s->ReadInt32(); // version
    }
    // The edge texture loads only when the flag is set and a second stream is open.
    if (r.Ok() && flag != 0 && haveSecond) LoadEdgeTexture();
    if (r.Ok()) LoadMoveSound();
    for (int32_t i = 0; i < balls && r.Ok(); ++i) {
        r.ReadInt32();
        CGBallNode2* ball = AddBall(0.0f, 0.0f, -1);
        ball->m_nNodeID = r.ReadInt32();
        const CGVec2 pos = r.ReadVec2();
        ball->SetPos(pos.x, pos.y);
        ball->m_nGeomID = r.ReadInt32();
        if (s) s->ReadInt32();
    }
    for (int32_t i = 0; i < edges && r.Ok(); ++i) {
        r.ReadInt32();
        const int32_t a = r.ReadInt32();
        const int32_t b = r.ReadInt32();
        AddEdge(a, b);
        if (s) s->ReadInt32();
    }
    for (int32_t i = 0; i < looks && r.Ok(); ++i) {
        r.ReadInt32();
        CGGeometry2* entry = AddGeometry(nullptr, nullptr);
        entry->m_nID = r.ReadInt32();
        // Without a second stream a look keeps its id but no geometry.
        if (!s) continue;
        s->ReadInt32();
        ReadGameGeometry(*s, &entry->m_pGeomNorm, renderer, flag != 0, u"normal geometry");
        ReadGameGeometry(*s, &entry->m_pGeomOver, renderer, flag != 0, u"over geometry");
    }
    // As in SaveState, a second-stream failure fails the main reader, and any failure empties the
    // lists.
    if (s && !s->Ok()) r.Fail(u"second stream");
    if (!r.Ok()) ClearLists();
    return r.Ok();
}

// ---- Properties ----

namespace {

// Which of the three editor arrays a name refers to.
enum EList {
    LIST_NONE = -1,
    LIST_BALLS,
    LIST_EDGES,
    LIST_LOOKS
};

// The names must match the array rows in s_paramRows.
EList ListOf(const char16_t* name) {
    if (ParamNamesEqual(name, u"m_arrBalls")) return LIST_BALLS;
    if (ParamNamesEqual(name, u"m_arrEdges")) return LIST_EDGES;
    if (ParamNamesEqual(name, u"m_arrGeometry")) return LIST_LOOKS;
    return LIST_NONE;
}

template <class T>
bool InList(const std::vector<TRefPtr<T>>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size();
}

// Inserts a new numbered element (ball or look) at index: refused past the end of a non-empty
// list; it takes the number at index and the numbers from there on go up by one.
template <class T, class F>
bool InsertNumbered(std::vector<TRefPtr<T>>& list, int32_t index, F number) {
    // An empty list takes any index and puts the element at 0. Ids 3, 4, 7 with an insert at 1
    // give 3, 4, 5, 8, the new element taking 4. Edge ends and geometry ids, being indices, are
    // left as they are.
    if (!list.empty() && !InList(list, index)) return false;
    auto e = TRefPtr<T>::Adopt(new T());
    number(*e) = list.empty() ? 0 : number(*list[static_cast<size_t>(index)]);
    const size_t at = list.empty() ? 0 : static_cast<size_t>(index);
    for (size_t i = at; i < list.size(); ++i)
        number(*list[i]) = NextID(number(*list[i]));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e);
    return true;
}

template <class T>
bool RemoveAt(std::vector<TRefPtr<T>>& list, int32_t i) {
    // Nothing is renumbered after an erase.
    if (!InList(list, i)) return false;
    list.erase(list.begin() + i);
    return true;
}

template <class T>
bool SwapAt(std::vector<TRefPtr<T>>& list, int32_t i, int32_t j) {
    // Both indices must be in range. Ids move with their elements.
    if (!InList(list, i) || !InList(list, j)) return false;
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    return true;
}

} // namespace

int32_t CGGameColorMuddle2LevelObject::GetArrayElementType(const char16_t* name) {
    return ListOf(name) != LIST_NONE ? EPT_OBJECT : CGMiniGameLevelObject::GetArrayElementType(name);
}

int32_t CGGameColorMuddle2LevelObject::GetArraySize(const char16_t* name) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            return GetBallCount();
        case LIST_EDGES:
            return GetEdgeCount();
        case LIST_LOOKS:
            return static_cast<int32_t>(m_arrGeometry.size());
        default:
            return CGMiniGameLevelObject::GetArraySize(name);
    }
}

// An out-of-range index gives false. The element itself is handed out as an editable object,
// edited through its own parameter table.
bool CGGameColorMuddle2LevelObject::GetArrayElement(const char16_t* name, int32_t index,
                                                    CEditParamValue& value) {
    CEditParams* e = nullptr;
    switch (ListOf(name)) {
        case LIST_BALLS:
            e = InList(m_arrBalls, index) ? m_arrBalls[static_cast<size_t>(index)].Get() : nullptr;
            break;
        case LIST_EDGES:
            e = InList(m_arrEdges, index) ? m_arrEdges[static_cast<size_t>(index)].Get() : nullptr;
            break;
        case LIST_LOOKS:
            e = InList(m_arrGeometry, index) ? m_arrGeometry[static_cast<size_t>(index)].Get() : nullptr;
            break;
        default:
            return CGMiniGameLevelObject::GetArrayElement(name, index, value);
    }
    if (!e) return false;
    value.SetObject(e);
    value.m_nType = EPT_OBJECT;
    return true;
}

int32_t CGGameColorMuddle2LevelObject::AddArrayElement(const char16_t* name) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            AddBall(0.0f, 0.0f, -1);
            return GetBallCount() - 1;
        case LIST_EDGES:
            // A new edge has -1 at both ends and takes no part until both are set.
            AddEdge(-1, -1);
            return GetEdgeCount() - 1;
        case LIST_LOOKS:
            AddGeometry(nullptr, nullptr);
            return static_cast<int32_t>(m_arrGeometry.size()) - 1;
        default:
            return CGMiniGameLevelObject::AddArrayElement(name);
    }
}

bool CGGameColorMuddle2LevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            return InsertNumbered(m_arrBalls, index, [](CGBallNode2& b) -> int32_t& { return b.m_nNodeID; });
        case LIST_LOOKS:
            return InsertNumbered(m_arrGeometry, index, [](CGGeometry2& g) -> int32_t& { return g.m_nID; });
        case LIST_EDGES: {
            // Unlike balls and looks, an edge may be inserted at the count itself, which appends.
            if (index < 0 || index > GetEdgeCount()) return false;
            auto e = TRefPtr<CGGraphEdge2>::Adopt(new CGGraphEdge2());
            m_arrEdges.insert(m_arrEdges.begin() + index, e);
            return true;
        }
        default:
            return CGMiniGameLevelObject::InsertArrayElement(name, index);
    }
}

bool CGGameColorMuddle2LevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            return RemoveAt(m_arrBalls, index);
        case LIST_EDGES:
            return RemoveAt(m_arrEdges, index);
        case LIST_LOOKS:
            return RemoveAt(m_arrGeometry, index);
        default:
            return CGMiniGameLevelObject::RemoveArrayElement(name, index);
    }
}

// Only the named list is emptied. The engine still holds what InitGame gave it until the next
// InitGame or ClearLists.
bool CGGameColorMuddle2LevelObject::ClearArray(const char16_t* name) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            m_arrBalls.clear();
            return true;
        case LIST_EDGES:
            m_arrEdges.clear();
            return true;
        case LIST_LOOKS:
            m_arrGeometry.clear();
            return true;
        default:
            return CGMiniGameLevelObject::ClearArray(name);
    }
}

bool CGGameColorMuddle2LevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    switch (ListOf(name)) {
        case LIST_BALLS:
            return SwapAt(m_arrBalls, i, j);
        case LIST_EDGES:
            return SwapAt(m_arrEdges, i, j);
        case LIST_LOOKS:
            return SwapAt(m_arrGeometry, i, j);
        default:
            return CGMiniGameLevelObject::SwapArrayElements(name, i, j);
    }
}

// Setter for the friction row. A running engine takes the value at once as damping; otherwise
// InitGame passes it when the engine is made.
bool CGGameColorMuddle2LevelObject::SetFriction(CEditParams* self, const void* value) {
    auto* game = static_cast<CGGameColorMuddle2LevelObject*>(self);
    game->m_fFriction = *static_cast<const float*>(value);
    if (game->m_pEngine) game->m_pEngine->SetDamping(game->m_fFriction);
    return true;
}

namespace {
// Setter for the edge texture row, which reloads the texture as soon as the name changes.
bool SetEdgeTexture(CEditParams* self, const void* value) {
    auto* game = static_cast<CGGameColorMuddle2LevelObject*>(self);
    game->m_strTexEdgeFilename.Assign(*static_cast<const CGString*>(value));
    game->LoadEdgeTexture();
    return true;
}
// The Skip Game button does nothing here and reports success.
bool SkipNothing(CEditParams*, const void*) {
    return true;
}
} // namespace

using Ball = CGGameColorMuddle2LevelObject::CGBallNode2;
using Edge = CGGameColorMuddle2LevelObject::CGGraphEdge2;
using Look = CGGameColorMuddle2LevelObject::CGGeometry2;

// The editor name "m_nID" maps to m_nNodeID.
constinit const CGParamRow Ball::s_paramRows[] = {
    ParamRow(u"m_nID", EPT_INT, u"ID").Member<&Ball::m_nNodeID>(),
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&Ball::m_vPos>(),
    ParamRow(u"m_nGeomID", EPT_INT, u"Geometry ID").Member<&Ball::m_nGeomID>(),
};
constinit const CGParamTable Ball::s_paramTable = ParamTable(s_paramRows, nullptr);

// Both ball fields are indices into the game's ball list.
constinit const CGParamRow Edge::s_paramRows[] = {
    ParamRow(u"m_nBall_1", EPT_INT, u"1st Ball").Member<&Edge::m_nBall_1>(),
    ParamRow(u"m_nBall_2", EPT_INT, u"2nd Ball").Member<&Edge::m_nBall_2>(),
    ParamRow(u"m_dwEdgeColor", EPT_COLOR, u"Edge Color").Member<&Edge::m_dwEdgeColor>(),
};
constinit const CGParamTable Edge::s_paramTable = ParamTable(s_paramRows, nullptr);

constinit const CGParamRow Look::s_paramRows[] = {
    ParamRow(u"m_nID", EPT_INT, u"ID").Member<&Look::m_nID>(),
    GameGeometryRow<&Look::m_pGeomNorm>(u"m_pGeomNorm", u"Geometry Norm"),
    GameGeometryRow<&Look::m_pGeomOver>(u"m_pGeomOver", u"Geometry Over"),
    ParamRow(u"m_dwEdgeColor", EPT_COLOR, u"Edge Color").Member<&Look::m_dwEdgeColor>(),
};
constinit const CGParamTable Look::s_paramTable = ParamTable(s_paramRows, nullptr);

// The three array rows have no member. The editor reaches them through the array overrides above,
// matched by name in ListOf.
constinit const CGParamRow CGGameColorMuddle2LevelObject::s_paramRows[] = {
    ParamSection(u"GameColorMuddle LevelObject"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameColorMuddle2LevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameColorMuddle2LevelObject::m_rcGame>(),
    ParamRow(u"m_arrBalls", EPT_ARRAY, u"Balls"),
    ParamRow(u"m_arrEdges", EPT_ARRAY, u"Edges"),
    ParamRow(u"m_arrGeometry", EPT_ARRAY, u"Geometry"),
    ParamRow(u"m_strTexEdgeFilename", EPT_FILE_NAME, u"Edge Texture Filename")
        .Member<&CGGameColorMuddle2LevelObject::m_strTexEdgeFilename>()
        .Filter(kMiniGameImageFilter)
        .Set(&SetEdgeTexture),
    MiniGameSoundRow<&CGGameColorMuddle2LevelObject::m_strSndEffectFilename>(u"m_strSndEffectFilename",
                                                                             u"Move sound"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGGameColorMuddle2LevelObject::m_blEditingMode>(),
    MiniGameCommandRow<&CGGameColorMuddle2LevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    ParamRow(u"m_btnSkip", EPT_COMMAND, u"Skip Game").Set(&SkipNothing),
    ParamRow(u"m_fMaxVelocity", EPT_FLOAT, u"Ball max velocity")
        .Member<&CGGameColorMuddle2LevelObject::m_fMaxVelocity>(),
    ParamRow(u"m_fFriction", EPT_FLOAT, u"Friction")
        .Member<&CGGameColorMuddle2LevelObject::m_fFriction>()
        .Set(&CGGameColorMuddle2LevelObject::SetFriction),
    ParamSectionEnd(u"__GameColorMuddle LevelObject"),
};
// Chained to CGLevelObject's table, so the base's rows are reachable through this one.
constinit const CGParamTable CGGameColorMuddle2LevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
