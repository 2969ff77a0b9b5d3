// The constellation memory puzzle.
#include "engine/minigames/physics_misc/game_consellation_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_whole_units.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace DI20 {

namespace {
// The version word written at the head of each design record; ReadDesign reads this word back and
// discards it.
constexpr int32_t kRecordVersion = 1;
// A star is picked within this distance.
constexpr float kPickRadius = 30.0f;
// A new star shows no wave.
constexpr float kNoWave = 100000.0f;
// The angles turn by the clock times the factor over this.
constexpr float kTurnDivisor = 100.0f;
// A listed star or line: its presence word and its record.
constexpr uint32_t kStarEntryBytes = 20;
// Both entry sizes add up the 32-bit words WriteEntries writes for each entry: presence, version,
// and then kind, x and y for a star (five words, 20 bytes) or first and second for a line (four
// words, 16 bytes).
constexpr uint32_t kEdgeEntryBytes = 16;
// A bound that keeps a stored star count from stalling the start.
constexpr int32_t kMaxRandomStars = 1 << 16;

// Returns null without touching the renderer when there is no renderer or the name is empty.
// Otherwise it enters the data folder first so that the name is resolved there, and the caller
// adopts the returned reference.
CGERTexture* LoadDataTexture(CGERenderer* renderer, const CGString& name) {
    if (!renderer || !name.HasText()) return nullptr;
    renderer->EnterDataFolder();
    return renderer->LoadTexture(D3DFMT_A8R8G8B8, name.GetText(), nullptr, true, 1, 1, D3DPOOL_MANAGED);
}

CGMatrix RotationInverse(float angle) {
    CGMatrix m;
    m.SetRotationZInverse(angle);
    return m;
}

CGMatrix Translation(float x, float y) {
    CGMatrix m;
    m.SetTranslation(x, y, 0.0f);
    return m;
}

// A square of half-side r centred on (x, y), as used for wave and flash quads; for example,
// Around(10, 0, 5) spans x 5..15 and y -5..5.
CGRect Around(float x, float y, float r) {
    return CGRect{x - r, y - r, x + r, y + r, 0.0f};
}

using Star = CGGameConsellationLevelObject::ConsellationStar;
using Edge = CGGameConsellationLevelObject::ConsellationEdge;

// Tells whether i indexes the list; negative values such as the -1 "none" marker fail. Every edge
// endpoint is checked with this before it is used as an index.
bool InList(const std::vector<Star>& stars, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < stars.size();
}

// Edges are undirected: (2,5) and (5,2) count as the same line, both for duplicate checks and for
// matching the example.
bool SameEdge(const Edge& a, const Edge& b) {
    return (a.nFirst == b.nFirst && a.nSecond == b.nSecond) ||
           (a.nFirst == b.nSecond && a.nSecond == b.nFirst);
}

// A listed star or line: the list's count, then each entry's presence word (written true; an absent
// entry read is passed over), version 1 and its fields.
template <class T, class F>
void WriteEntries(CGRecordWriter& w, const std::vector<T>& list, F&& fields) {
    // The count goes first so that ReadEntries knows how many entries follow. Every entry is
    // written as present, so a written list always reads back whole.
    w.WriteInt32(static_cast<int32_t>(list.size()));
    for (const T& entry : list) {
        w.WriteBool32(true);
        w.WriteInt32(1);
        fields(entry);
    }
}

// Replaces the list with the entries read. An absent entry is skipped before its version and
// fields, and an entry is kept only if the reader is still Ok after its fields, so a truncated
// tail adds nothing. The loop stops at the first failure.
template <class T, class F>
void ReadEntries(CGRecordReader& r, std::vector<T>& list, uint32_t entryBytes, F&& fields) {
    list.clear();
    // The entry size passed here must match what WriteEntries writes per entry for this list,
    // which is what the kStarEntryBytes and kEdgeEntryBytes constants record.
    const int32_t count = r.ReadListCount(entryBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (!r.ReadBool32()) continue;
        r.ReadInt32(); // version
        T entry;
        fields(entry);
        if (r.Ok()) list.push_back(entry);
    }
}

// The star order is kind, x, y, and ReadStars reads the same order; the wave time is not stored.
void WriteStars(CGRecordWriter& w, const std::vector<Star>& stars) {
    WriteEntries(w, stars, [&](const Star& star) {
        w.WriteInt32(star.nKind);
        w.WriteFloat(star.x);
        w.WriteFloat(star.y);
    });
}

void ReadStars(CGRecordReader& r, std::vector<Star>& stars) {
    ReadEntries(r, stars, kStarEntryBytes, [&](Star& star) {
        star.nKind = r.ReadInt32();
        star.x = r.ReadFloat();
        star.y = r.ReadFloat();
    });
}

} // namespace

// ---- Star types ----

CGGameConsellationLevelObject::CStarType::~CStarType() {
    // The destructor reuses CleanUp, so the textures, the services and the geometry slots are
    // dropped in one place.
    CleanUp();
}

void CGGameConsellationLevelObject::CStarType::CleanUp() {
    m_pWaveTexture = nullptr;
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    ReleaseSlots();
    m_strTexWaveFilename.Empty();
}

void CGGameConsellationLevelObject::CStarType::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
}

// Drops the old texture first, so a failed or skipped load leaves no texture. A true result only
// means a renderer was set, not that the texture loaded; an empty name still gives true with no
// texture.
bool CGGameConsellationLevelObject::CStarType::LoadWaveTexture() {
    m_pWaveTexture = nullptr;
    if (!m_pRenderer) return false;
    m_pWaveTexture = TRefPtr<CGERTexture>::Adopt(LoadDataTexture(m_pRenderer, m_strTexWaveFilename));
    return true;
}

// The leading 1 is the type's field version; ReadFields reads it back and discards it, and then
// reads the fields in the same order.
void CGGameConsellationLevelObject::CStarType::WriteFields(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteFloat(m_fWaveDistance);
    w.WriteFloat(m_fWaveSpeed);
    w.WriteString(m_strTexWaveFilename);
    w.WriteColor(m_oWaveColor);
}

void CGGameConsellationLevelObject::CStarType::ReadFields(CGRecordReader& r) {
    r.ReadInt32(); // version
    m_fWaveDistance = r.ReadFloat();
    m_fWaveSpeed = r.ReadFloat();
    r.ReadString(m_strTexWaveFilename);
    m_oWaveColor = r.ReadColor();
}

// ---- The game ----

CGGameConsellationLevelObject::CGGameConsellationLevelObject() : CGMiniGameLevelObject(u"mg_consellation_") {
    // Registers the factory class id and the mini-game flag words; the available flags also
    // include AutoLogic.
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | EGLevObjFlags_AutoLogic);
    // The default play area is a 512-by-512 square centred on the board origin, so the board
    // centre falls on m_vPos.
    m_rcGame = CGRect{-256.0f, -256.0f, 256.0f, 256.0f, 0.0f};
    // Both star types exist from construction, so the editor rows and the record code find objects
    // to fill. CleanUp and the destructor are the places that null them.
    m_pMainStarExample = TRefPtr<CStarType>::Adopt(new CStarType());
    m_pSlaveStarExample = TRefPtr<CStarType>::Adopt(new CStarType());
}

CGGameConsellationLevelObject::~CGGameConsellationLevelObject() {
    ReleaseTextures();
    m_pMainStarExample = nullptr;
    m_pSlaveStarExample = nullptr;
}

// Textures go first, then each star type is cleaned and released. The base cleanup that keeps the
// flags runs last.
void CGGameConsellationLevelObject::CleanUp() {
    ReleaseTextures();
    for (TRefPtr<CStarType>* type : {&m_pMainStarExample, &m_pSlaveStarExample}) {
        if (*type) (*type)->CleanUp();
        *type = nullptr;
    }
    CleanUpKeepingFlags();
}

void CGGameConsellationLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
}

void CGGameConsellationLevelObject::ReleaseTextures() {
    m_pEdgeTexture = nullptr;
    m_pMarkerTexture = nullptr;
}

// Star-type wave textures load through each type's own renderer, so they are attempted even when
// this object has no renderer; the false result only reports the missing game renderer.
bool CGGameConsellationLevelObject::LoadTextures() {
    ReleaseTextures();
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample})
        if (type) type->LoadWaveTexture();
    if (!m_pRenderer) return false;
    m_pEdgeTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexEdgeFilename));
    m_pMarkerTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexMarkerFilename));
    return true;
}

// The resource hooks forward to both star types after the game's own textures are reloaded or
// released.
void CGGameConsellationLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    LoadTextures();
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample})
        if (type) type->OnRecreateResources(renderer, kind);
}

void CGGameConsellationLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    ReleaseTextures();
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample})
        if (type) type->OnFreeResources(renderer, kind);
}

void CGGameConsellationLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager*) {
    LoadTextures();
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample})
        if (type) type->PrecacheResources(renderer);
}

// ---- Board geometry ----

CGMatrix CGGameConsellationLevelObject::GetBoardTransform() const {
    // The board origin is the object position plus the centre of m_rcGame. For example, position
    // (100, 50) with a rect of -100,-50..300,150 puts the centre at (200, 100).
    CGMatrix m;
    m.SetTranslation(m_vPos.x + (m_rcGame.left + m_rcGame.right) / 2.0f,
                     m_vPos.y + (m_rcGame.top + m_rcGame.bottom) / 2.0f, m_vPos.z);
    return m;
}

// Converts a level point to board coordinates by subtracting the board centre taken from the
// translation row. While playing, it also turns the point back by the field's current angle so
// that it lines up with the turning stars. For example, a factor of 10 after 5 seconds gives an
// angle of 10*5/100 = 0.5.
CGVec2 CGGameConsellationLevelObject::ToBoard(float x, float y) const {
    const CGMatrix board = GetBoardTransform();
    CGVec2 p{x - board.At(3, 0), y - board.At(3, 1)};
    if (m_nPhase == PHASE_PLAYING) p = CGVec2::Rotate(p, -m_fMainStarTimeFactor * m_fClock / kTurnDivisor);
    return p;
}

// This is the inverse of ToBoard: it turns by the positive field angle and then adds the board
// centre back.
CGVec2 CGGameConsellationLevelObject::ToLevel(const CGVec2& s) const {
    const CGMatrix board = GetBoardTransform();
    CGVec2 p = s;
    if (m_nPhase == PHASE_PLAYING) p = CGVec2::Rotate(p, m_fMainStarTimeFactor * m_fClock / kTurnDivisor);
    return CGVec2{p.x + board.At(3, 0), p.y + board.At(3, 1)};
}

// Gives the play rect moved to the board centre. With world set, the world position of the local
// origin is added as well. HitTest asks for the local form.
bool CGGameConsellationLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    *out = m_rcGame;
    out->Transform(GetBoardTransform());
    if (world) {
        CGVec3 parent;
        WorldPosOf(CGVec3{}, parent);
        out->OffsetVec3(parent);
    }
    return true;
}

bool CGGameConsellationLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    GetBoundingRect(&rc, false);
    // Any point inside the rect is a hit, whether or not it is near a star; the reported depth is
    // the object's z.
    if (!rc.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

// The example layout is shown in any editing mode, once solved, and throughout the showing phase
// before play starts.
bool CGGameConsellationLevelObject::ExampleView() const {
    return m_blEdgeMode || m_blEditMode || m_blSolved || m_nPhase == PHASE_SHOWING;
}

const std::vector<CGGameConsellationLevelObject::ConsellationStar>&
CGGameConsellationLevelObject::PickStars() const {
    // Picking while editing stars uses the example list; otherwise it uses the non-random list in
    // non-random mode and the play list in other modes.
    if (EditingStars()) return m_arrExampleStars;
    return m_blNonRandomMode ? m_arrNonRandomStars : m_arrPlayStars;
}

const std::vector<CGGameConsellationLevelObject::ConsellationStar>&
CGGameConsellationLevelObject::DrawnStars() const {
    if (ExampleView()) return m_arrExampleStars;
    return m_blNonRandomMode ? m_arrNonRandomStars : m_arrPlayStars;
}

// Returns the nearest star strictly within kPickRadius, or -1. The comparison is strict, so on
// equal distances the earlier index wins. Outside the playing and editing phases nothing is
// picked.
int32_t CGGameConsellationLevelObject::PickStar(const CGVec2& p) const {
    if (m_nPhase != PHASE_PLAYING && m_nPhase != PHASE_EDITING) return -1;
    float best = kPickRadius;
    int32_t found = -1;
    const auto& stars = PickStars();
    for (size_t i = 0; i < stars.size(); ++i) {
        const float dx = stars[i].x - p.x, dy = stars[i].y - p.y;
        const float d = SqrtF(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

int32_t CGGameConsellationLevelObject::PickEdge(const CGVec2& p) const {
    if (m_nPhase != PHASE_PLAYING && m_nPhase != PHASE_EDITING) return -1;
    // The player's edges index m_arrPlayStars. Because InitBoard puts the example stars first in
    // that list, index i there is example star i.
    const auto& stars = EditingStars() ? m_arrExampleStars : m_arrPlayStars;
    const auto& edges = EditingStars() ? m_arrExampleEdges : m_arrPlayerEdges;
    float best = m_fEdgeWidth;
    int32_t found = -1;
    for (size_t i = 0; i < edges.size(); ++i) {
        // An edge that points past the star list is ignored rather than read out of range.
        if (!InList(stars, edges[i].nFirst) || !InList(stars, edges[i].nSecond)) continue;
        const ConsellationStar& a = stars[static_cast<size_t>(edges[i].nFirst)];
        const ConsellationStar& b = stars[static_cast<size_t>(edges[i].nSecond)];
        const float length = CGVec2{b.x - a.x, b.y - a.y}.Length();
        const float da = CGVec2{a.x - p.x, a.y - p.y}.Length();
        const float db = CGVec2{b.x - p.x, b.y - p.y}.Length();
        // A line between two stars at one place has no side to lie beside.
        if (!(length > 0.0f)) continue;
        // w is the signed distance from p to the infinite line through a and b (the cross product
        // over the length). For example, a=(0,0), b=(10,0) and p=(5,3) give (0 - 0 + 3*10 +
        // 5*0)/10 = 3.
        const float w = (b.y * a.x - a.y * b.x + p.y * (b.x - a.x) + p.x * (a.y - b.y)) / length;
        // Requiring both endpoint distances below the length keeps p roughly over the segment and
        // not past its ends. In the example above, da = db ≈ 5.83 < 10, so the edge is a candidate
        // when 3 is under the edge width. The closest such edge wins.
        if (std::fabs(w) < best && da < length && db < length) {
            best = std::fabs(w);
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

// ---- Play ----

CGGameConsellationLevelObject::ConsellationStar
CGGameConsellationLevelObject::RandomStar(int32_t kind) const {
    const float w = m_rcGame.right - m_rcGame.left, h = m_rcGame.bottom - m_rcGame.top;
    // The random draws are taken modulo these whole-unit sizes, so they must be at least 1, which
    // the check below ensures.
    const int32_t wide = WholeUnits(w), high = WholeUnits(h);
    ConsellationStar star;
    star.nKind = kind;
    // A rectangle narrower or lower than one unit puts the star at its corner.
    if (wide < 1 || high < 1) {
        star.x = -w * 0.5f;
        star.y = -h * 0.5f;
        return star;
    }
    // y is drawn before x, so swapping these lines changes where the stars land for a given random
    // sequence. With wide 512 and w 512, x runs from -256 to 255.
    star.y = static_cast<float>(RandomValue() % high) - h * 0.5f;
    star.x = static_cast<float>(RandomValue() % wide) - w * 0.5f;
    return star;
}

// Leaves any editing mode and rebuilds the board for a new round, then enters the showing phase
// with the clock at zero.
void CGGameConsellationLevelObject::InitBoard() {
    m_blEditMode = false;
    m_blEdgeMode = false;
    m_arrPlayerEdges.clear();
    m_arrPlayStars.clear();
    m_arrBackgroundStars.clear();
    // Example stars come first and non-random stars after them, so the example edges' indexes stay
    // valid for the play stars. A wave time of kNoWave makes the wave radius large enough that
    // DrawStarWave's fade gives it zero alpha.
    for (const auto* list : {&m_arrExampleStars, &m_arrNonRandomStars}) {
        for (const ConsellationStar& star : *list) {
            ConsellationStar copy = star;
            copy.fWaveTime = kNoWave;
            m_arrPlayStars.push_back(copy);
        }
    }
    // Decoy stars have kind 0 like the real ones, so they look the same. The count is capped at
    // kMaxRandomStars, and a negative count adds none.
    for (int32_t i = 0; i < std::min(m_nFictivStarCount, kMaxRandomStars); ++i)
        m_arrPlayStars.push_back(RandomStar(0));
    // Background stars have kind 1. They are drawn only in the turning backdrop, and picking never
    // sees them.
    for (int32_t i = 0; i < std::min(m_nSlaveStarCount, kMaxRandomStars); ++i)
        m_arrBackgroundStars.push_back(RandomStar(1));
    m_fClock = 0.0f;
    m_blSolved = false;
    m_nPhase = PHASE_SHOWING;
}

int32_t CGGameConsellationLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero result from the base update is passed on, and in that case this object's clock
    // and waves do not advance.
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result != 0) return result;
    m_fClock += dt;
    if (m_nPhase == PHASE_SHOWING) {
        // After the example delay, play begins with the clock reset to zero. That restarts both
        // turning angles at zero and lets Render play the one-second flash and the outward spread.
        if (m_fClock >= m_fExampleDelay) {
            m_nPhase = PHASE_PLAYING;
            m_fClock = 0.0f;
        }
    } else if (m_nPhase == PHASE_PLAYING) {
        // Each background star gets an extra 0 to 0.09 of random time per tick, so their pulses
        // drift apart.
        for (ConsellationStar& star : m_arrBackgroundStars)
            star.fWaveTime += dt + static_cast<float>(RandomValue() % 10) / 100.0f;
    }
    // Every star in the active list advances by dt. A star's wave radius is its wave speed times
    // this time.
    for (ConsellationStar& star : EditingStars() ? m_arrExampleStars : m_arrPlayStars)
        star.fWaveTime += dt;
    return 0;
}

// Returns false once solved so the pointer is ignored. Otherwise it records the hover in board
// coordinates.
bool CGGameConsellationLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    const CGVec2 p = ToBoard(x, y);
    const int32_t h = PickStar(p);
    // When the pointer moves onto a different star, that star's wave time goes back to 0, so its
    // wave restarts from radius 0.
    if (h != m_nHoveredStar && InList(m_arrPlayStars, h))
        m_arrPlayStars[static_cast<size_t>(h)].fWaveTime = 0.0f;
    m_nHoveredStar = h;
    // A hovered star takes precedence: an edge is looked for only when no star is under the
    // pointer.
    m_nHoveredEdge = h == -1 ? PickEdge(p) : -1;
    // This is kept in board coordinates, because Render draws the marker line from the selected
    // star to this point inside the board transform.
    m_vPointer = p;
    return true;
}

bool CGGameConsellationLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHoveredStar = -1;
    return true;
}

// Solved means every example edge has a drawn match in either direction and there are at least as
// many drawn edges. Extra lines are allowed: example {(0,1),(1,2)} is solved by
// {(1,0),(2,1),(0,3)}.
bool CGGameConsellationLevelObject::CheckSolved() const {
    if (m_arrPlayerEdges.size() < m_arrExampleEdges.size()) return false;
    for (const ConsellationEdge& wanted : m_arrExampleEdges) {
        bool found = false;
        for (const ConsellationEdge& drawn : m_arrPlayerEdges)
            found = found || SameEdge(wanted, drawn);
        if (!found) return false;
    }
    return true;
}

// This is the only place m_blSolved is set; from then on the mouse handlers ignore input and the
// example is shown.
void CGGameConsellationLevelObject::SetSolved() {
    m_blSolved = true;
    CompleteGame();
}

// Skipping completes the game and turns on edge mode, which makes ExampleView show the example
// layout.
void CGGameConsellationLevelObject::Skip() {
    CompleteGame();
    m_blEdgeMode = true;
}

// Joins the selected star to h in the current target list. A line already there in either
// direction is not added twice. The solve check runs only outside star editing, and the selection
// is cleared in every case.
void CGGameConsellationLevelObject::JoinSelectedTo(int32_t h) {
    const ConsellationEdge edge{m_nSelected, h};
    std::vector<ConsellationEdge>& target = TargetEdges();
    bool there = false;
    for (const ConsellationEdge& e : target)
        there = there || SameEdge(e, edge);
    if (!there) target.push_back(edge);
    if (CheckSolved() && !EditingStars()) SetSolved();
    m_nSelected = -1;
}

// In the editing modes a click adds or removes stars. In play the first click selects a star, a
// second click on another star joins the two, and a click on an edge with nothing selected removes
// that edge.
bool CGGameConsellationLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    const CGVec2 p = ToBoard(x, y);
    const int32_t h = PickStar(p);
    // Non-random mode edits m_arrNonRandomStars and edit mode edits m_arrExampleStars; a click on
    // empty space adds a star at the board point with the default kind.
    if (m_blEditMode || m_blNonRandomMode) {
        std::vector<ConsellationStar>& stars = m_blNonRandomMode ? m_arrNonRandomStars : m_arrExampleStars;
        if (h == -1) {
            ConsellationStar star;
            star.x = p.x;
            star.y = p.y;
            stars.push_back(star);
        } else if (InList(stars, h)) {
            // Removing a star in edit mode also removes every example edge that touches it.
            // Non-random stars have no edges, so the filter is skipped for them.
            stars.erase(stars.begin() + h);
            if (!m_blNonRandomMode)
                std::erase_if(m_arrExampleEdges,
                              [h](const ConsellationEdge& e) { return e.nFirst == h || e.nSecond == h; });
        }
        if (CheckSolved() && !EditingStars()) SetSolved();
        return true;
    }
    // The edge under the pointer is checked first, but it is removed only when no star is hovered
    // and none is selected, so clicks meant for stars never delete lines.
    const int32_t t = PickEdge(p);
    std::vector<ConsellationEdge>& target = TargetEdges();
    if (m_nHoveredStar == -1 && m_nSelected == -1 && t >= 0) {
        if (static_cast<size_t>(t) < target.size()) target.erase(target.begin() + t);
        return true;
    }
    // The first press selects whatever was picked, which may be -1, so a press on empty space
    // keeps the selection empty.
    if (m_nSelected == -1) {
        m_nSelected = h;
        return true;
    }
    // A second press on empty space or on the same star cancels the selection.
    if (h == -1 || h == m_nSelected) {
        m_nSelected = -1;
        return true;
    }
    JoinSelectedTo(h);
    return true;
}

// A release over another star joins it to the selected one, so a press on one star and a release
// on another also draws a line, just as two separate clicks do.
bool CGGameConsellationLevelObject::OnMouseLBtnUp(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    const int32_t h = PickStar(ToBoard(x, y));
    if ((m_nPhase == PHASE_PLAYING || m_nPhase == PHASE_EDITING) && m_nSelected != -1 && h >= 0 &&
        h != m_nSelected)
        JoinSelectedTo(h);
    return true;
}

// Only exact skip and reset words act: reset calls Start. Every command is reported as handled.
bool CGGameConsellationLevelObject::OnCommandString(const CGString& command) {
    const EGameCommandWord word = MatchExactSkipOrReset(command);
    if (word == EGameCommandWord::Skip) Skip();
    if (word == EGameCommandWord::Reset) Start();
    return true;
}

// ---- Drawing ----

void CGGameConsellationLevelObject::DrawStarWave(CGERenderer* renderer, const ConsellationStar& star,
                                                 float alpha) {
    // Every wave in the field uses the main star type. The radius grows with the wave time, and
    // alpha falls linearly to 0 at the wave distance. For example, speed 20 and distance 100 at
    // time 2.5 give r = 50 and alpha 0.5.
    CStarType* type = m_pMainStarExample;
    if (!type->PeekWaveTexture()) return;
    const float r = type->m_fWaveSpeed * star.fWaveTime;
    CGColor colour = type->m_oWaveColor;
    colour.a = r < type->m_fWaveDistance ? 1.0f - r / type->m_fWaveDistance : 0.0f;
    (void)alpha;
    renderer->DrawTexturedRect(type->PeekWaveTexture(), Around(star.x, star.y, r), Color4fToARGB(colour),
                               0.0f, 0.0f, 1.0f, 1.0f);
}

bool CGGameConsellationLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    const bool playing = m_nPhase == PHASE_PLAYING;
    // These are the two turning angles: the field of stars turns by one and the backdrop by the
    // other, with the same divisor as ToBoard.
    const float field = m_fMainStarTimeFactor * m_fClock / kTurnDivisor;
    const float sky = m_fSlaveStarTimeFactor * m_fClock / kTurnDivisor;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(GetBoardTransform());

    // The background: the flash and the background stars flying out, turning the other way.
    renderer->PushWorldMatrix();
    // The backdrop gets its own rotation so that it can turn independently of the field.
    renderer->MultiplyWorldMatrix(RotationInverse(sky));
    renderer->ApplyFixedFunctionTransforms();
    CStarType* slave = m_pSlaveStarExample;
    if (playing) {
        float spread = 1.0f;
        // During the first second of play the background positions scale from 0 to 1, so the stars
        // fly out from the centre while a flash fades from alpha 1 to 0.
        if (m_fClock < 1.0f) {
            spread = m_fClock;
            if (slave && slave->PeekWaveTexture()) {
                CGColor flash = slave->m_oWaveColor;
                flash.a = 1.0f - m_fClock;
                renderer->DrawTexturedRect(slave->PeekWaveTexture(),
                                           Around(0.0f, 0.0f, m_rcGame.right - m_rcGame.left),
                                           Color4fToARGB(flash), 0.0f, 0.0f, 1.0f, 1.0f);
            }
        }
        for (const ConsellationStar& star : m_arrBackgroundStars) {
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(Translation(star.x * spread, star.y * spread));
            // Only kind-1 stars get the slave geometry; the wave texture below is drawn for every
            // background star.
            if (slave && slave->m_pGeomNorm && star.nKind == 1) {
                slave->m_pGeomNorm->RenderWithAlpha(renderer, alpha);
            }
            if (slave && slave->PeekWaveTexture()) {
                renderer->ApplyFixedFunctionTransforms();
                // The background wave pulses with the cosine of the star's wave time, so, unlike a
                // field star's wave, its size rises and falls repeatedly.
                const float r = slave->m_fWaveDistance * CosF(star.fWaveTime * slave->m_fWaveSpeed);
                renderer->DrawTexturedRect(slave->PeekWaveTexture(), Around(0.0f, 0.0f, r),
                                           Color4fToARGB(slave->m_oWaveColor), 0.0f, 0.0f, 1.0f, 1.0f);
            }
            renderer->PopWorldMatrix();
        }
    }
    renderer->PopWorldMatrix();

    // The lines and the marker line.
    const bool example = ExampleView();
    // Stars and edges come from the same view choice, so the edge indexes refer to the list drawn
    // here.
    const std::vector<ConsellationStar>& stars = DrawnStars();
    const std::vector<ConsellationEdge>* edges = nullptr;
    if (example) {
        // While editing stars (edit mode, not edge mode, unsolved, not showing) the example stars
        // are drawn without their lines. In play, non-random mode draws no lines.
        if (!(m_blEditMode && !m_blEdgeMode && !m_blSolved && m_nPhase != PHASE_SHOWING))
            edges = &m_arrExampleEdges;
    } else if (!m_blNonRandomMode) {
        edges = &m_arrPlayerEdges;
    }
    renderer->PushWorldMatrix();
    renderer->ApplyFixedFunctionTransforms();
    if (playing) {
        // The lines turn by the same field angle as the stars; ToBoard uses this angle to turn
        // pointer points back.
        renderer->MultiplyWorldMatrix(RotationInverse(-field));
        renderer->ApplyFixedFunctionTransforms();
    }
    if (m_pEdgeTexture && edges) {
        for (size_t i = 0; i < edges->size(); ++i) {
            const ConsellationEdge& e = (*edges)[i];
            if (!InList(stars, e.nFirst) || !InList(stars, e.nSecond)) continue;
            const ConsellationStar& a = stars[static_cast<size_t>(e.nFirst)];
            const ConsellationStar& b = stars[static_cast<size_t>(e.nSecond)];
            // The hovered edge is drawn with the marker texture when one is loaded, so that the
            // player sees which line a click would remove.
            CGERTexture* texture = static_cast<int32_t>(i) == m_nHoveredEdge && m_pMarkerTexture
                                       ? m_pMarkerTexture
                                       : m_pEdgeTexture;
            renderer->DrawTexturedLine(texture, CGVec2{a.x, a.y}, CGVec2{b.x, b.y},
                                       Color4fToARGB(m_oEdgeColor), m_fEdgeWidth, 1.0f);
        }
    }
    // The marker line from the selected star to the pointer is drawn only while playing and
    // unsolved.
    const std::vector<ConsellationStar>& selection = SelectionStars();
    if (InList(selection, m_nSelected) && !m_blSolved && playing && m_pMarkerTexture) {
        const ConsellationStar& from = selection[static_cast<size_t>(m_nSelected)];
        renderer->DrawTexturedLine(m_pMarkerTexture, CGVec2{from.x, from.y}, m_vPointer,
                                   Color4fToARGB(m_oMarkerColor), m_fMarkerWidth, 1.0f);
    }
    renderer->PopWorldMatrix();
    // The line transform was popped above, so the field rotation is applied again for the stars,
    // whose translations follow below.
    if (playing) renderer->MultiplyWorldMatrix(RotationInverse(-field));

    // The stars.
    CStarType* main = m_pMainStarExample;
    for (size_t i = 0; i < stars.size(); ++i) {
        const ConsellationStar& star = stars[i];
        // Only kind-0 stars are drawn in the field. A star with a missing look still gets its
        // wave.
        if (!main || star.nKind != 0) continue;
        DrawStarWave(renderer, star, alpha);
        const auto index = static_cast<int32_t>(i);
        // The press look takes precedence over the over look, which takes precedence over the
        // normal look.
        CGExpSimpleGeometryR* look = index == m_nSelected      ? main->m_pGeomPress
                                     : index == m_nHoveredStar ? main->m_pGeomOver
                                                               : main->m_pGeomNorm;
        if (!look) continue;
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(Translation(star.x, star.y));
        look->RenderWithAlpha(renderer, alpha);
        renderer->PopWorldMatrix();
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameConsellationLevelObject)

void CGGameConsellationLevelObject::WriteDesign(CGRecordWriter& w, bool withStarTypes) {
    // The design record lists the fields in a fixed order, and ReadDesign must read them back in
    // the same order.
    w.WriteInt32(kRecordVersion);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strTexEdgeFilename);
    w.WriteColor(m_oEdgeColor);
    w.WriteFloat(m_fEdgeWidth);
    w.WriteString(m_strTexMarkerFilename);
    w.WriteColor(m_oMarkerColor);
    w.WriteFloat(m_fMarkerWidth);
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample}) {
        // A presence word is written for each star type. Its record follows only in the full game
        // record; in a state record, SaveState writes the types' state after the design instead.
        w.WriteBool32(type != nullptr);
        if (type && withStarTypes) type->SaveRecord(w);
    }
    WriteStars(w, m_arrExampleStars);
    WriteEntries(w, m_arrExampleEdges, [&](const Edge& edge) {
        w.WriteInt32(edge.nFirst);
        w.WriteInt32(edge.nSecond);
    });
    // Only the random-star counts are stored, not the stars, so each InitBoard draws a new layout.
    w.WriteInt32(m_nFictivStarCount);
    w.WriteFloat(m_fExampleDelay);
    w.WriteFloat(m_fMainStarTimeFactor);
    w.WriteFloat(m_fSlaveStarTimeFactor);
    w.WriteInt32(m_nSlaveStarCount);
    WriteStars(w, m_arrNonRandomStars);
}

void CGGameConsellationLevelObject::ReadDesign(CGRecordReader& r, CGERenderer* renderer, bool build,
                                               bool withStarTypes, bool* mainPresent, bool* slavePresent) {
    r.ReadInt32(); // version
    m_vPos = r.ReadVec3();
    m_rcGame = r.ReadRect();
    r.ReadString(m_strTexEdgeFilename);
    m_oEdgeColor = r.ReadColor();
    m_fEdgeWidth = r.ReadFloat();
    r.ReadString(m_strTexMarkerFilename);
    m_oMarkerColor = r.ReadColor();
    m_fMarkerWidth = r.ReadFloat();
    // Each present flag is an out-parameter, so the caller knows which types were rebuilt and are
    // waiting for their own state.
    bool* present[] = {mainPresent, slavePresent};
    TRefPtr<CStarType>* types[] = {&m_pMainStarExample, &m_pSlaveStarExample};
    for (int32_t i = 0; i < 2; ++i) {
        *present[i] = r.ReadBool32() && r.Ok();
        // An absent type leaves the current object in place; a present one is replaced with a
        // fresh type even when its record is not in this stream.
        if (!*present[i]) continue;
        // A present star type replaces the current one.
        if (*types[i]) (*types[i])->CleanUp();
        *types[i] = TRefPtr<CStarType>::Adopt(new CStarType());
        // Without the star-type records, the fresh types stay empty until LoadState fills them.
        if (withStarTypes) {
            (*types[i])->LoadRecord(r, renderer, build);
            (*types[i])->SetServices(m_pRenderer, m_pSndManager);
        }
    }
    ReadStars(r, m_arrExampleStars);
    // The edges are read in the same order WriteDesign wrote them, between the example stars and
    // the random-star counts.
    ReadEntries(r, m_arrExampleEdges, kEdgeEntryBytes, [&](Edge& edge) {
        edge.nFirst = r.ReadInt32();
        edge.nSecond = r.ReadInt32();
    });
    m_nFictivStarCount = r.ReadInt32();
    m_fExampleDelay = r.ReadFloat();
    m_fMainStarTimeFactor = r.ReadFloat();
    m_fSlaveStarTimeFactor = r.ReadFloat();
    m_nSlaveStarCount = r.ReadInt32();
    ReadStars(r, m_arrNonRandomStars);
}

void CGGameConsellationLevelObject::WriteGame(CGRecordWriter& w, bool) {
    WriteDesign(w, true);
}

void CGGameConsellationLevelObject::ReadGame(CGRecordReader& r, bool, CGERenderer* renderer,
                                             CGSndManager* sound, bool createResources) {
    // Services are set before reading so that the star types rebuilt during the read can be handed
    // the renderer and sound manager.
    SetServices(renderer, sound);
    bool main = false, slave = false;
    ReadDesign(r, renderer, createResources, true, &main, &slave);
    // The phase is reset to idle before any early return, so a failed read never leaves a
    // half-read board playing.
    m_nPhase = PHASE_IDLE;
    // When the read fails, no textures are loaded and no board is built.
    if (!r.Ok()) return;
    // The textures are loaded only when createResources is set.
    if (createResources) LoadTextures();
    // The record holds no board: a game that is not completed starts afresh so that it can be
    // played; a completed one stays idle.
    if ((m_nFlags & m_nAvailableFlags & kMiniGameDoneFlags) == 0) InitBoard();
}

// The base state comes first, then the design without the star-type records. After that each star
// type writes its state to the main stream and, when one is open, to the second stream, which
// starts with its own version word 1.
bool CGGameConsellationLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    WriteDesign(w, false);
    std::optional<CGRecordWriter> s;
    if (second && second->IsOpen()) {
        s.emplace(*second, RecordNames().szSaveState);
        s->WriteInt32(1);
    }
    for (CStarType* type : {m_pMainStarExample, m_pSlaveStarExample})
        if (type) type->SaveState(w, s ? &*s : nullptr);
    // A failure in the second stream is recorded on the main writer, so the single result covers
    // both streams.
    if (s && !s->Ok()) w.Fail(u"second stream");
    return w.Ok();
}

// LoadState mirrors SaveState: base state, design, the optional second stream with its version
// word, then each star type that was present.
bool CGGameConsellationLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                              CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, RecordNames().szLoadState);
    bool mainType = false, slaveType = false;
    ReadDesign(r, renderer, flag != 0, false, &mainType, &slaveType);
    SetServices(renderer, sound);
    m_nPhase = PHASE_IDLE;
    std::optional<CGRecordReader> s;
    if (second && second->IsOpen()) {
        s.emplace(*second, RecordNames().szLoadState);
        s->ReadInt32();
        // Textures are reloaded here only when a second stream is open and flag is non-zero.
        if (flag != 0) LoadTextures();
    }
    const bool present[] = {mainType, slaveType};
    CStarType* types[] = {m_pMainStarExample, m_pSlaveStarExample};
    // Reading stops at the first failure in the main stream; a type that was absent in the record
    // keeps its current object and reads nothing.
    for (int32_t i = 0; i < 2 && r.Ok(); ++i) {
        if (!present[i] || !types[i]) continue;
        types[i]->LoadState(r, s ? &*s : nullptr, renderer, flag != 0);
        types[i]->SetServices(renderer, sound);
    }
    // As in SaveState, a second-stream failure marks the main reader failed, so the result covers
    // both streams.
    if (s && !s->Ok()) r.Fail(u"second stream");
    return r.Ok();
}

// ---- Properties ----

bool CGGameConsellationLevelObject::SetMode(CEditParams* self, bool CGGameConsellationLevelObject::*mode,
                                            bool on) {
    // The three editing modes exclude each other: turning one on clears the others and enters the
    // editing phase.
    auto* game = static_cast<CGGameConsellationLevelObject*>(self);
    if (on) {
        game->m_blEditMode = game->m_blEdgeMode = game->m_blNonRandomMode = false;
        game->*mode = true;
        game->m_nPhase = PHASE_EDITING;
    } else {
        game->*mode = false;
        // Turning any mode off sets the phase to idle, even if another flag was still set.
        game->m_nPhase = PHASE_IDLE;
    }
    return true;
}

namespace {
using Game = CGGameConsellationLevelObject;
using StarType = CGGameConsellationLevelObject::CStarType;
using CStarType = StarType;

// The editor receives a plain pointer to the star type.
template <TRefPtr<CStarType> Game::*M>
void GetStarType(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->*M;
}

// A null value clears the type. A non-null object that is not a star type is refused with false
// and leaves the current type unchanged.
template <TRefPtr<CStarType> Game::*M>
bool SetStarType(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    auto* type = object ? dynamic_cast<StarType*>(object) : nullptr;
    if (object && !type) return false;
    (static_cast<Game*>(self)->*M).Reset(type);
    return true;
}

// Reading the name reloads every texture first, so after an edit the editor's next read loads
// textures for the new name.
template <CGString Game::*M>
void GetTextureName(CEditParams* self, void* out) {
    auto* game = static_cast<Game*>(self);
    game->LoadTextures();
    static_cast<CGString*>(out)->Assign(game->*M);
}

template <CGString Game::*M>
bool SetTextureName(CEditParams* self, const void* value) {
    (static_cast<Game*>(self)->*M).Assign(*static_cast<const CGString*>(value));
    return true;
}

// A texture name row: its get loads the textures first, its set stores the name alone.
template <CGString Game::*M>
constexpr CGParamRow TextureNameRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_FILE_NAME, caption)
        .Filter(kMiniGameImageFilter)
        .Get(&GetTextureName<M>)
        .Set(&SetTextureName<M>);
}

// A wave texture name change reloads that star type's texture at once.
bool SetWaveTexture(CEditParams* self, const void* value) {
    auto* type = static_cast<StarType*>(self);
    type->m_strTexWaveFilename.Assign(*static_cast<const CGString*>(value));
    type->LoadWaveTexture();
    return true;
}

} // namespace

// These rows expose a star type's three looks and its wave settings to the editor.
constinit const CGParamRow StarType::s_paramRows[] = {
    ParamSection(u"Star"),
    GameGeometryRow<&StarType::m_pGeomNorm>(u"m_pGeomNorm", u"Geom Norm"),
    GameGeometryRow<&StarType::m_pGeomOver>(u"m_pGeomOver", u"Geom Over"),
    GameGeometryRow<&StarType::m_pGeomPress>(u"m_pGeomPress", u"Geom Press"),
    ParamRow(u"m_strTexWaveFilename", EPT_FILE_NAME, u"Wave Texture")
        .Member<&StarType::m_strTexWaveFilename>()
        .Filter(kMiniGameImageFilter)
        .Set(&SetWaveTexture),
    ParamRow(u"m_fWaveSpeed", EPT_FLOAT, u"Wave Speed").Member<&StarType::m_fWaveSpeed>(),
    ParamRow(u"m_fWaveDistance", EPT_FLOAT, u"Wave Distance").Member<&StarType::m_fWaveDistance>(),
    ParamRow(u"m_oWaveColor", EPT_COLOR, u"Wave color").Member<&StarType::m_oWaveColor>(),
    ParamSectionEnd(u"__Star"),
};
constinit const CGParamTable StarType::s_paramTable = ParamTable(s_paramRows, nullptr);

// The rows below are the game's own. Its table lists the level-object table as its base.
constinit const CGParamRow Game::s_paramRows[] = {
    ParamSection(u"Consellation Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    TextureNameRow<&Game::m_strTexEdgeFilename>(u"m_strTexEdgeFilename", u"Edge Texture"),
    ParamRow(u"m_oEdgeColor", EPT_COLOR, u"Edge Color").Member<&Game::m_oEdgeColor>(),
    ParamRow(u"m_fEdgeWidth", EPT_FLOAT, u"Edge width").Member<&Game::m_fEdgeWidth>(),
    TextureNameRow<&Game::m_strTexMarkerFilename>(u"m_strTexMarkerFilename", u"Marker Texture"),
    ParamRow(u"m_oMarkerColor", EPT_COLOR, u"Marker Color").Member<&Game::m_oMarkerColor>(),
    ParamRow(u"m_fMarkerWidth", EPT_FLOAT, u"Marker width")
        .Member<&Game::m_fMarkerWidth>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* game = static_cast<Game*>(self);
            game->m_fMarkerWidth = *static_cast<const float*>(value);
            // Changing the marker width also reloads all of the game's textures.
            game->LoadTextures();
            return true;
        }),
    ParamRow(u"m_pMainStarExample", EPT_OBJECT, u"Main Star Example")
        .Get(&GetStarType<&Game::m_pMainStarExample>)
        .Set(&SetStarType<&Game::m_pMainStarExample>),
    ParamRow(u"m_pSlaveStarExample", EPT_OBJECT, u"Slave Star Example")
        .Get(&GetStarType<&Game::m_pSlaveStarExample>)
        .Set(&SetStarType<&Game::m_pSlaveStarExample>),
    ParamRow(u"m_nFictivStarCount", EPT_INT, u"Fictiv Star Cnt").Member<&Game::m_nFictivStarCount>(),
    ParamRow(u"m_nSlaveStarCount", EPT_INT, u"Slave Star Cnt").Member<&Game::m_nSlaveStarCount>(),
    ParamRow(u"m_fExampleDelay", EPT_FLOAT, u"Show Example Delay").Member<&Game::m_fExampleDelay>(),
    ParamRow(u"m_fMainStarTimeFactor", EPT_FLOAT, u"Main Star TimeFactor")
        .Member<&Game::m_fMainStarTimeFactor>(),
    ParamRow(u"m_fSlaveStarTimeFactor", EPT_FLOAT, u"Slave Star TimeFactor")
        .Member<&Game::m_fSlaveStarTimeFactor>(),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit Mode")
        .Member<&Game::m_blEditMode>()
        .Set([](CEditParams* self, const void* value) {
            // All three mode rows go through SetMode so that their exclusion and the phase change
            // stay consistent.
            return SetMode(self, &Game::m_blEditMode, *static_cast<const bool*>(value));
        }),
    ParamRow(u"m_blEdgeMode", EPT_BOOL, u"Edge Mode")
        .Member<&Game::m_blEdgeMode>()
        .Set([](CEditParams* self, const void* value) {
            return SetMode(self, &Game::m_blEdgeMode, *static_cast<const bool*>(value));
        }),
    ParamRow(u"m_blNonRandomMode", EPT_BOOL, u"Non Random Stars Mode")
        .Member<&Game::m_blNonRandomMode>()
        .Set([](CEditParams* self, const void* value) {
            return SetMode(self, &Game::m_blNonRandomMode, *static_cast<const bool*>(value));
        }),
    MiniGameCommandRow<&Game::InitBoard>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&Game::Skip>(u"m_btnSkip", u"Skip"),
    ParamRow(u"m_btnClearStars", EPT_COMMAND, u"ClearStars").Set([](CEditParams* self, const void*) {
        // Clearing the stars leaves m_arrExampleEdges as it is; an edge that points past the list
        // is skipped wherever InList is checked.
        static_cast<Game*>(self)->m_arrExampleStars.clear();
        return true;
    }),
    ParamRow(u"m_btnClearNonRandom", EPT_COMMAND, u"ClearNonRandomStars")
        .Set([](CEditParams* self, const void*) {
            static_cast<Game*>(self)->m_arrNonRandomStars.clear();
            return true;
        }),
    ParamRow(u"m_btnClearEdges", EPT_COMMAND, u"ClearEdges").Set([](CEditParams* self, const void*) {
        static_cast<Game*>(self)->m_arrExampleEdges.clear();
        return true;
    }),
    ParamSectionEnd(u"__Conselattion Level Object"),
};
constinit const CGParamTable Game::s_paramTable = ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
