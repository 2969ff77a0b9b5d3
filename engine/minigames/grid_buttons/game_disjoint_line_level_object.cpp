// The disjoint-line graph game.
#include "engine/minigames/grid_buttons/game_disjoint_line_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace DI20 {

namespace {

constexpr int32_t kDisjointVersion = 1;
constexpr int32_t kTokenVersion = 2;
// The side of a node that faces back along a move in each direction.
constexpr int32_t kOpposite[4] = {2, 3, 0, 1};

// A linear search for the first edge whose Joins accepts the pair. It gives that edge's index, or
// -1 when no edge matches, which is always the case for an empty list.
int32_t IndexOf(const std::vector<CGGameDisjointLineLevelObject::SEdge>& edges, int32_t a, int32_t b) {
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i].Joins(a, b)) return static_cast<int32_t>(i);
    return -1;
}

// A list is its count followed by each edge's occupied flag and its two node values, in that
// order. ReadTrail reads the same layout back.
void WriteEdges(CGRecordWriter& w, const std::vector<CGGameDisjointLineLevelObject::SEdge>& edges) {
    w.WriteInt32(static_cast<int32_t>(edges.size()));
    for (const auto& e : edges) {
        w.WriteBool8(e.blOccupied);
        w.WriteInt32(e.nA);
        w.WriteInt32(e.nB);
    }
}

// A trail whose entries name no node fails the reader.
void ReadTrail(CGRecordReader& r, std::vector<CGGameDisjointLineLevelObject::SEdge>& edges, int32_t nodes) {
    // The list is emptied first, so a failed read leaves only the entries read before the failure.
    edges.clear();
    const int32_t count = r.ReadCount(9);
    // Each entry is read only while the reader is still good, so nothing is read past the first
    // failure.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGGameDisjointLineLevelObject::SEdge e;
        e.blOccupied = r.ReadBool8();
        e.nA = r.ReadInt32();
        e.nB = r.ReadInt32();
        // Both ends must lie in 0..nodes-1, where nodes is the node count passed in. An entry
        // outside that range fails the reader and is not kept.
        if (r.Ok() && (e.nA < 0 || e.nA >= nodes || e.nB < 0 || e.nB >= nodes)) r.Fail(u"trail node");
        if (r.Ok()) edges.push_back(e);
    }
}

} // namespace

// Drops the token's three looks and its effect. pCurGeom goes too, since it only ever points at
// one of those looks.
void CGGameDisjointLineLevelObject::CControl::CleanUp() {
    m_pGeomNorm = nullptr;
    m_pGeomSel = nullptr;
    m_pGeomOver = nullptr;
    m_pTruePosPS = nullptr;
    pCurGeom = nullptr;
}

CGGameDisjointLineLevelObject::CGGameDisjointLineLevelObject() : CGButtonGameLevelObject(u"disjoint_line_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    // The default board is a 256 x 256 square centred on the object's position. NodeScale and
    // GetBoundingRect both read this rectangle.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameDisjointLineLevelObject::~CGGameDisjointLineLevelObject() {
    // This class's own CleanUp keeps the tokens, so they are released separately after it.
    CGGameDisjointLineLevelObject::CleanUp();
    ReleaseTokens();
}

void CGGameDisjointLineLevelObject::ReleaseTokens() {
    m_arrControls.ReleaseAll();
    // Selection and hover are indices into the token array, so both are reset whenever that array
    // is emptied.
    m_nSelected = m_nHovered = -1;
}

// Clears the graph (nodes and edges), the solved flag, the shared looks and the buttons. The
// tokens stay; the destructor and ClearArray release them with ReleaseTokens.
void CGGameDisjointLineLevelObject::CleanUp() {
    m_pRenderer = nullptr;
    ReleaseGameSound(m_pMoveSound);
    m_pSndManager = nullptr;
    ReleaseTextures();
    m_arrNodes.ReleaseAll();
    m_arrEdges.clear();
    m_blSolved = false;
    m_pGeomNode = nullptr;
    ReleaseButtons();
    m_nHovered = -1;
    m_pGeomCircle = nullptr;
}

// Collects a pointer to every look slot of every token, so the shared geometry helpers can build,
// recreate or free them all in one pass.
GameGeometrySlots CGGameDisjointLineLevelObject::TokenGeometrySlots() {
    GameGeometrySlots slots;
    for (CControl& token : RefItems(m_arrControls))
        for (TRefPtr<CGExpSimpleGeometryR>* slot : token.Slots())
            slots.push_back(slot);
    return slots;
}

// Only the managed kind reloads the edge texture. Token looks and token effects follow for every
// kind, and the base class handles its own slots last.
void CGGameDisjointLineLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (kind == kMiniGameManagedResources) CreateResources();
    RecreateGeometries(TokenGeometrySlots(), renderer, kind);
    for (CControl& token : RefItems(m_arrControls))
        if (token.m_pTruePosPS) token.m_pTruePosPS->OnRecreateResources(kind);
    CGButtonGameLevelObject::OnRecreateResources(renderer, kind);
}

// Mirrors OnRecreateResources: the texture is dropped only for the managed kind, and the token
// looks and effects go for every kind.
void CGGameDisjointLineLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (kind == kMiniGameManagedResources) ReleaseTextures();
    FreeGeometries(TokenGeometrySlots(), renderer, kind);
    for (CControl& token : RefItems(m_arrControls))
        if (token.m_pTruePosPS) token.m_pTruePosPS->OnFreeResources(kind);
    CGButtonGameLevelObject::OnFreeResources(renderer, kind);
}

// Loads the texture, builds every token look and creates each token effect, then lets the base
// class precache its own resources.
void CGGameDisjointLineLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CreateResources();
    BuildGeometries(TokenGeometrySlots(), renderer);
    for (CControl& token : RefItems(m_arrControls))
        if (token.m_pTruePosPS) token.m_pTruePosPS->CreateResources();
    CGButtonGameLevelObject::PrecacheResources(renderer, sound);
}

// These are the two looks shared by all tokens, handed to the base class's geometry handling. The
// per-token looks come from TokenGeometrySlots instead.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameDisjointLineLevelObject::GeometrySlots() {
    return {&m_pGeomNode, &m_pGeomCircle};
}

bool CGGameDisjointLineLevelObject::LoadSounds() {
    return LoadGameSound(m_pMoveSound, m_strSndEffectFilename);
}

// The old texture is released before the new one is loaded. The result reports only whether a
// renderer is set, not whether the texture actually loaded.
bool CGGameDisjointLineLevelObject::CreateResources() {
    ReleaseTextures();
    m_pEdgeTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexEdgeFilename));
    return m_pRenderer != nullptr;
}

void CGGameDisjointLineLevelObject::ReleaseTextures() {
    m_pEdgeTexture = nullptr;
}

// ---- Graph ----

int32_t CGGameDisjointLineLevelObject::AddNode(float x, float y) {
    const auto node = TRefPtr<CGGraphNode>::Adopt(new CGGraphNode());
    // A new node's ID is one past the last node's ID, or 0 for an empty array. After inserts,
    // removals or swaps, IDs need not match array indices: nodes with IDs 0, 1 and 5 give the next
    // node ID 6.
    node->m_nID = m_arrNodes.GetCount() == 0 ? 0 : m_arrNodes.GetAt(m_arrNodes.GetCount() - 1)->m_nID + 1;
    node->m_vPos = CGVec2{x, y};
    m_arrNodes.AppendRef(node);
    return node->m_nID;
}

void CGGameDisjointLineLevelObject::InsertNode(int32_t at) {
    // The index is clamped to 0..node count, so an out-of-range value inserts at one end. The new
    // node keeps whatever ID and position its constructor gives.
    at = std::clamp(at, 0, GetNodeCount());
    const auto node = TRefPtr<CGGraphNode>::Adopt(new CGGraphNode());
    m_arrNodes.InsertAt(static_cast<uint32_t>(at), node);
}

int32_t CGGameDisjointLineLevelObject::AddToken(int32_t start, int32_t end, uint32_t colour) {
    const auto token = TRefPtr<CControl>::Adopt(new CControl());
    // The token starts on its start node. The method returns the token's index, or -1 when the
    // append fails.
    token->nStartNode = token->nCurNode = start;
    token->m_nEndNode = end;
    token->m_dwColor = colour;
    const bool added = m_arrControls.AppendRef(token);
    return added ? GetControlCount() - 1 : -1;
}

CGGameDisjointLineLevelObject::SEdge* CGGameDisjointLineLevelObject::FindEdge(int32_t a, int32_t b) {
    // Both overloads share IndexOf, so both find the first edge that Joins accepts for the pair.
    const int32_t i = IndexOf(m_arrEdges, a, b);
    return i < 0 ? nullptr : &m_arrEdges[static_cast<size_t>(i)];
}

const CGGameDisjointLineLevelObject::SEdge* CGGameDisjointLineLevelObject::FindEdge(int32_t a,
                                                                                    int32_t b) const {
    const int32_t i = IndexOf(m_arrEdges, a, b);
    return i < 0 ? nullptr : &m_arrEdges[static_cast<size_t>(i)];
}

// Rebuilds each node's four neighbour slots from the edge list. An edge lies on the side of its
// dominant axis, and the other end gets the opposite side. Example: a node at (0,0) with a
// neighbour at (10,3) has |dx| 10 > |dy| 3, and the neighbour's x is greater, so the neighbour
// goes into the Dir_Right slot. A tie between |dx| and |dy| counts as vertical.
void CGGameDisjointLineLevelObject::UpdateNeighbors() {
    for (CGGraphNode& n : RefItems(m_arrNodes)) {
        for (int32_t& v : n.m_nVertex)
            v = -1;
        std::vector<SEdge> mine;
        for (const SEdge& e : m_arrEdges)
            if (e.nA == n.m_nID || e.nB == n.m_nID) mine.push_back(e);
        for (const SEdge& e : mine) {
            CGGraphNode* o = Node(e.nB == n.m_nID ? e.nA : e.nB);
            // An edge whose other end Node cannot find is skipped, leaving that side at -1.
            if (!o) continue;
            const float dx = n.m_vPos.x - o->m_vPos.x, dy = n.m_vPos.y - o->m_vPos.y;
            int32_t side;
            if (std::fabs(dx) > std::fabs(dy))
                side = o->m_vPos.x > n.m_vPos.x ? Dir_Right : Dir_Left;
            else
                side = n.m_vPos.y < o->m_vPos.y ? Dir_Down : Dir_Up;
            n.m_nVertex[side] = o->m_nID;
            // kOpposite pairs sides 0 with 2 and 1 with 3, so the neighbour records this node on
            // the side facing back.
            o->m_nVertex[kOpposite[side]] = n.m_nID;
        }
    }
}

// Derives the edge list from the neighbour slots, adding a pair only when FindEdge does not
// already hold it. Every edge starts unoccupied, so RestoreTrailMarks must run afterwards;
// OnGraphRead keeps that order.
void CGGameDisjointLineLevelObject::RebuildEdges() {
    m_arrEdges.clear();
    for (const CGGraphNode& n : RefItems(m_arrNodes))
        for (int32_t x : n.m_nVertex)
            if (x >= 0 && !FindEdge(x, n.m_nID)) m_arrEdges.push_back(SEdge{false, x, n.m_nID});
}

// All node marks are cleared first. Then every trail step marks its edge occupied and colours both
// of its ends in the token's colour. Where trails share a node, the later token's colour wins.
void CGGameDisjointLineLevelObject::RestoreTrailMarks() {
    for (CGGraphNode& n : RefItems(m_arrNodes))
        n.dwColor = 0;
    for (const CControl& token : RefItems(m_arrControls)) {
        for (const SEdge& step : token.trail) {
            if (SEdge* e = FindEdge(step.nA, step.nB)) e->blOccupied = true;
            if (CGGraphNode* a = Node(step.nA)) a->dwColor = token.m_dwColor;
            if (CGGraphNode* b = Node(step.nB)) b->dwColor = token.m_dwColor;
        }
    }
}

// Stores the current trails as the solution that Skip replays. It is run from the editor once the
// tokens have been walked to their ends.
void CGGameDisjointLineLevelObject::SaveTruePath() {
    for (CControl& token : RefItems(m_arrControls))
        token.trueTrail = token.trail;
}

// The editor's label for a node: every neighbour value other than -1, each followed by a space.
// Example: slots {-1, 3, 7, -1} give " -> 3 7 ".
std::u16string CGGameDisjointLineLevelObject::DisplayText(const CGGraphNode& node) {
    std::u16string text = u" -> ";
    for (int32_t v : node.m_nVertex) {
        if (v == -1) continue;
        // std::to_string yields ASCII digits and signs, so widening each char to char16_t keeps
        // the text readable.
        for (char c : std::to_string(v))
            text.push_back(static_cast<char16_t>(c));
        text.push_back(u' ');
    }
    return text;
}

// ---- Editor arrays ----

namespace {
// A null name is rejected before the comparison, and then falls through to the base class.
bool IsNodes(const char16_t* name) {
    return name && std::u16string_view(name) == u"m_arrNodes";
}
bool IsControls(const char16_t* name) {
    return name && std::u16string_view(name) == u"m_arrControls";
}
} // namespace

int32_t CGGameDisjointLineLevelObject::GetArrayElementType(const char16_t* name) {
    // Both arrays hold objects, each element edited through its own parameter table.
    return IsNodes(name) || IsControls(name) ? EPT_OBJECT : CGLevelObject::GetArrayElementType(name);
}

int32_t CGGameDisjointLineLevelObject::GetArraySize(const char16_t* name) {
    if (IsNodes(name)) return GetNodeCount();
    if (IsControls(name)) return GetControlCount();
    return CGLevelObject::GetArraySize(name);
}

bool CGGameDisjointLineLevelObject::GetArrayElement(const char16_t* name, int32_t index,
                                                    CEditParamValue& value) {
    if (IsNodes(name)) return SMiniGameArrayOps<CGGraphNode>::Get(m_arrNodes, index, value);
    if (IsControls(name)) return SMiniGameArrayOps<CControl>::Get(m_arrControls, index, value);
    return CGLevelObject::GetArrayElement(name, index, value);
}

// Returns the number of elements added: always one for a node, and one for a token only when its
// append succeeds.
int32_t CGGameDisjointLineLevelObject::AddArrayElement(const char16_t* name) {
    if (IsNodes(name)) {
        AddNode(0.0f, 0.0f);
        return 1;
    }
    // A token added from the editor starts and ends on node 0 and has colour 0.
    if (IsControls(name)) return AddToken(0, 0, 0) >= 0 ? 1 : 0;
    return CGLevelObject::AddArrayElement(name);
}

bool CGGameDisjointLineLevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    if (IsNodes(name)) {
        // Valid indices run from 0 to the count inclusive; the count itself appends at the end.
        if (index < 0 || index > GetNodeCount()) return false;
        InsertNode(index);
        return true;
    }
    if (IsControls(name)) {
        if (index < 0 || index > GetControlCount()) return false;
        const auto token = TRefPtr<CControl>::Adopt(new CControl());
        const bool inserted = m_arrControls.InsertAt(static_cast<uint32_t>(index), token);
        // Later tokens shift by one, so the selected and hovered indices would point at the wrong
        // tokens and are dropped.
        m_nSelected = m_nHovered = -1;
        return inserted;
    }
    return CGLevelObject::InsertArrayElement(name, index);
}

bool CGGameDisjointLineLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    // Only the node array changes. Edges, neighbour slots and tokens that name the removed node
    // keep their values.
    if (IsNodes(name)) return SMiniGameArrayOps<CGGraphNode>::Remove(m_arrNodes, index);
    if (IsControls(name)) {
        // Swaps and removals both move token indices, so selection and hover are cleared only once
        // the operation succeeds.
        if (!SMiniGameArrayOps<CControl>::Remove(m_arrControls, index)) return false;
        m_nSelected = m_nHovered = -1;
        return true;
    }
    return CGLevelObject::RemoveArrayElement(name, index);
}

bool CGGameDisjointLineLevelObject::ClearArray(const char16_t* name) {
    if (IsNodes(name)) {
        // Only the nodes go; the edge list and the tokens stay as they are.
        m_arrNodes.ReleaseItems();
        return true;
    }
    if (IsControls(name)) {
        ReleaseTokens();
        return true;
    }
    return CGLevelObject::ClearArray(name);
}

bool CGGameDisjointLineLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (IsNodes(name)) return SMiniGameArrayOps<CGGraphNode>::Swap(m_arrNodes, i, j);
    if (IsControls(name)) {
        if (!SMiniGameArrayOps<CControl>::Swap(m_arrControls, i, j)) return false;
        m_nSelected = m_nHovered = -1;
        return true;
    }
    return CGLevelObject::SwapArrayElements(name, i, j);
}

// ---- Play ----

float CGGameDisjointLineLevelObject::NodeScale(float, float y) const {
    // The scale grows linearly with y, from 0.61 at the board's top edge to 1.0 at its bottom; x
    // is ignored. Example for the default 256-high board: y = -128 gives v = 0 and scale 0.61, y =
    // 0 gives v = 128 and scale 0.805, and y = 128 gives 1.0.
    const float h = m_rcGame.bottom - m_rcGame.top;
    const float v = 0.5f * h + y;
    return v * 0.39f / h + 0.61f;
}

bool CGGameDisjointLineLevelObject::CanMove(int32_t d) const {
    // Tells whether the selected token may step to the neighbour on side d. There must be a
    // selection, and d must lie in 0..3.
    if (m_nSelected < 0 || d < 0 || d > 3) return false;
    const CControl& me = *Control(m_nSelected);
    const CGGraphNode* n = Node(me.nCurNode);
    if (!n) return false;
    const CGGraphNode* t = Node(n->m_nVertex[d]);
    if (!t) return false;
    bool result = true;
    // The target node must hold no token at all, whether that token is finished or still on its
    // way.
    for (const CControl& token : RefItems(m_arrControls))
        if (token.nCurNode == t->m_nID) result = false;
    // Any edge at the target other than the one back toward the token must not be occupied by a
    // trail other than this token's own.
    for (int32_t side = 0; side < 4; ++side) {
        if (side == kOpposite[d]) continue;
        const int32_t s = t->m_nVertex[side];
        const SEdge* e = FindEdge(t->m_nID, s);
        if (e && e->blOccupied && IndexOf(me.trail, t->m_nID, s) < 0) result = false;
    }
    const SEdge* e = FindEdge(n->m_nID, t->m_nID);
    // When the connecting edge is already occupied, the answer becomes whether that edge is the
    // token's last step, which lets a token back up along its own trail. This result replaces the
    // verdict of the checks above.
    if (e && e->blOccupied && !me.trail.empty()) result = me.trail.back().Joins(e->nA, e->nB);
    return result;
}

void CGGameDisjointLineLevelObject::MoveSelected(int32_t d) {
    if (!CanMove(d)) return;
    CControl& me = *Control(m_nSelected);
    CGGraphNode* n = Node(me.nCurNode);
    const int32_t from = n->m_nID, to = n->m_nVertex[d];
    // A step already on the trail means the token is walking back, so the step is erased and its
    // edge freed. Otherwise the step is appended and its edge occupied.
    const int32_t walked = IndexOf(me.trail, from, to);
    SEdge* e = FindEdge(to, from);
    if (walked >= 0) {
        me.trail.erase(me.trail.begin() + walked);
        if (e) e->blOccupied = false;
    } else {
        me.trail.push_back(SEdge{false, from, to});
        if (e) e->blOccupied = true;
    }
    me.nCurNode = to;
    n->dwColor = me.m_dwColor;
    if (CGGraphNode* t = Node(to)) {
        // A destination that already carries some colour keeps it.
        if (t->dwColor == 0) t->dwColor = me.m_dwColor;
        StartMoveAnimation(n->m_vPos, t->m_vPos);
    }
    // After a backward step, the node just left no longer lies on the trail, so its mark is
    // cleared. After a forward step it stays coloured.
    if (IndexOf(me.trail, from, to) < 0) n->dwColor = 0;
    // The arrows are recomputed for the new node before the solved check, which may hide them
    // again.
    UpdateArrowButtons();
    CheckSolved();
}

// Starts the slide. OnTimeUpdate counts the progress down from 1 to 0, and the token is drawn at
// the new node plus progress times this offset, so it starts on the old node and ends on the new
// one. The arrows stay hidden until the slide ends.
void CGGameDisjointLineLevelObject::StartMoveAnimation(const CGVec2& from, const CGVec2& to) {
    PlayGameSound(m_pMoveSound);
    m_blAnimating = true;
    m_fProgress = 1.0f;
    m_blArrowsShown = false;
    m_vAnimOffset = CGVec2{from.x - to.x, from.y - to.y};
}

// The board is solved once every token stands on its end node; an empty token array counts as
// solved. CompleteGame runs only on the first success, and each later call clears the selection
// and the arrows again.
bool CGGameDisjointLineLevelObject::CheckSolved() {
    for (const CControl& token : RefItems(m_arrControls))
        if (token.nCurNode != token.m_nEndNode) return m_blSolved;
    if (!m_blSolved) CompleteGame();
    m_blSolved = true;
    m_nSelected = -1;
    m_blArrowsShown = false;
    for (CControl& token : RefItems(m_arrControls))
        token.pCurGeom = token.m_pGeomNorm;
    return true;
}

void CGGameDisjointLineLevelObject::UpdateArrowButtons() {
    if (m_nSelected < 0) return;
    const CGGraphNode* n = Node(Control(m_nSelected)->nCurNode);
    if (!n) return;
    for (int32_t d = 0; d < 4; ++d)
        m_blEnabled[d] = CanMove(d);
    const float s = NodeScale(n->m_vPos.x, n->m_vPos.y);
    const float a = (m_rcCircle.right - m_rcCircle.left) * (1.0f - s), b = a * 0.5f;
    const CGVec3 places[4] = {{b, b, 0.0f}, {0.0f, a, 0.0f}, {-b, b, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int32_t d = 0; d < 4; ++d)
        if (m_pButtons[d]) m_pButtons[d]->m_vPos = places[d];
}

// Puts every token back on its start node with an empty trail and its normal look, frees every
// edge and clears all node marks. The trueTrail solutions are kept.
void CGGameDisjointLineLevelObject::Init() {
    EndMoveAnimation();
    ChangeFlags(EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | EGLevObjFlags_Enable, 0);
    m_blSolved = false;
    for (CControl& token : RefItems(m_arrControls)) {
        token.nCurNode = token.nStartNode;
        token.pCurGeom = token.m_pGeomNorm;
        token.trail.clear();
    }
    for (SEdge& e : m_arrEdges)
        e.blOccupied = false;
    for (CGGraphNode& n : RefItems(m_arrNodes))
        n.dwColor = 0;
    UpdateArrowButtons();
}

// Places each token on its end node, makes the stored solution its trail and colours the second
// node of each step. CheckSolved then completes the game.
void CGGameDisjointLineLevelObject::Skip() {
    for (CControl& token : RefItems(m_arrControls)) {
        token.nCurNode = token.m_nEndNode;
        token.trail = token.trueTrail;
        for (const SEdge& step : token.trail)
            if (CGGraphNode* b = Node(step.nB)) b->dwColor = token.m_dwColor;
    }
    CheckSolved();
}

// Returns the index of the first node within m_fNodeRadius of the point, measured in board-local
// coordinates, or -1 when there is none.
int32_t CGGameDisjointLineLevelObject::PickNode(float x, float y) const {
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const float dx = Node(i)->m_vPos.x - lx, dy = Node(i)->m_vPos.y - ly;
        if (std::sqrt(dx * dx + dy * dy) < m_fNodeRadius) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CGGameDisjointLineLevelObject::PickControl(float x, float y) const {
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    // Tokens are tested from last to first, the reverse of drawing order, so the token drawn on
    // top wins. A token with no current look or no node is never hit.
    for (int32_t i = GetControlCount() - 1; i >= 0; --i) {
        const CControl& token = *Control(i);
        const CGGraphNode* n = Node(token.nCurNode);
        if (!n || !token.pCurGeom) continue;
        CGMatrix m;
        m.SetTranslation(n->m_vPos.x, n->m_vPos.y, 0.0f);
        CGRect rc{};
        // The hit area is the bounding rectangle of the current look, moved to the token's node.
        if (!token.pCurGeom->GetBoundingRectUnder(rc, m)) continue;
        if (lx >= rc.left && lx <= rc.right && ly >= rc.top && ly <= rc.bottom) return i;
    }
    return -1;
}

void CGGameDisjointLineLevelObject::SelectToken(int32_t index) {
    // The index must be valid. The token shows its selected look, and the arrows appear around it.
    m_nSelected = index;
    CControl& token = *Control(index);
    token.pCurGeom = token.m_pGeomSel;
    m_blArrowsShown = true;
    UpdateArrowButtons();
}

// Converts a level point to board-local coordinates and, while a token is selected, makes it
// relative to that token's node, which is where Render draws the arrow buttons.
CGVec2 CGGameDisjointLineLevelObject::ToSelectionSpace(float x, float y) const {
    CGVec2 q{x - m_vPos.x, y - m_vPos.y};
    if (m_nSelected >= 0) {
        if (const CGGraphNode* n = Node(Control(m_nSelected)->nCurNode)) {
            q.x -= n->m_vPos.x;
            q.y -= n->m_vPos.y;
        }
    }
    return q;
}

// The board rectangle is widened to take in every node position, then moved by the object's
// position; when world is true, the world position is used.
bool CGGameDisjointLineLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGRect rc = m_rcGame;
    for (const CGGraphNode& n : RefItems(m_arrNodes)) {
        rc.left = std::min(rc.left, n.m_vPos.x);
        rc.top = std::min(rc.top, n.m_vPos.y);
        rc.right = std::max(rc.right, n.m_vPos.x);
        rc.bottom = std::max(rc.bottom, n.m_vPos.y);
    }
    CGVec3 offset = m_vPos;
    if (world) WorldPosOf(m_vPos, offset);
    rc.OffsetVec3(CGVec3{offset.x, offset.y, 0.0f});
    *out = rc;
    return true;
}

bool CGGameDisjointLineLevelObject::HitTest(float x, float y, float* depth) {
    return HitTestOwnBounds(x, y, depth);
}

// ---- Mouse ----

bool CGGameDisjointLineLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    // Clicks are ignored once the board is solved and while a slide is running.
    if (m_blSolved || m_blAnimating) return true;
    // Creating edges: the first click picks a node and the second adds an edge to a different
    // node. A second click off every node, or on the same node, cancels without adding an edge.
    if (m_blCreateEdgeMode) {
        if (m_nFirstEdgeNode == -1) {
            m_nFirstEdgeNode = PickNode(x, y);
        } else {
            const int32_t second = PickNode(x, y);
            if (second != -1 && second != m_nFirstEdgeNode) AddEdge(m_nFirstEdgeNode, second);
            m_nFirstEdgeNode = -1;
        }
        return true;
    }
    if (m_blEditingMode) {
        // In editing mode, the node under the pointer is dragged by OnMouseOver until the button
        // is released or the pointer leaves.
        m_nDragged = m_nClickedNodeID = PickNode(x, y);
        return true;
    }
    const CGVec2 q = ToSelectionSpace(x, y);
    // Play needs every button slot. If any slot is missing, the click is taken but ignored.
    for (CGButton* button : Buttons())
        if (!button) return true;
    bool pressed = false;
    // Only enabled arrows receive the press, in selection-space coordinates.
    for (int32_t d = 0; d < 4; ++d)
        if (m_blEnabled[d] && m_pButtons[d]->OnMouseLBtnDown(q.x, q.y, flags)) pressed = true;
    // A press on an arrow keeps the current selection; the move itself happens on release.
    if (pressed) {
        CheckSolved();
        return true;
    }
    // Outside the arrows, every token returns to its normal look before the new pick, so at most
    // one token shows its selected look.
    for (CControl& token : RefItems(m_arrControls))
        token.pCurGeom = token.m_pGeomNorm;
    const int32_t hit = PickControl(x, y);
    // A click on no token drops the selection and hides the arrows.
    if (hit < 0) {
        m_blArrowsShown = false;
        m_nSelected = -1;
    } else if (Node(Control(hit)->nCurNode)) {
        SelectToken(hit);
    }
    return true;
}

bool CGGameDisjointLineLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    if (m_blSolved || m_blAnimating) return true;
    const CGVec2 q = ToSelectionSpace(x, y);
    // The release goes to the arrows only when every button slot is present. The first arrow that
    // accepts it moves the selected token in its direction, and MoveSelected checks CanMove again.
    bool all = true;
    for (CGButton* button : Buttons())
        all = all && button;
    if (all) {
        for (int32_t d = 0; d < 4; ++d) {
            if (m_pButtons[d]->OnMouseLBtnUp(q.x, q.y, flags)) {
                MoveSelected(d);
                break;
            }
        }
    }
    // Any drag ends when the button is released.
    m_nDragged = -1;
    return true;
}

bool CGGameDisjointLineLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_blSolved || m_blAnimating) return true;
    if (m_blEditingMode) {
        // The dragged node follows the pointer in board-local coordinates. m_nDragged is -1
        // whenever nothing is being dragged.
        if (CGGraphNode* n = Node(m_nDragged)) n->m_vPos = CGVec2{x - m_vPos.x, y - m_vPos.y};
    }
    const CGVec2 q = ToSelectionSpace(x, y);
    for (CGButton* button : Buttons())
        if (button) button->OnMouseOver(q.x, q.y, flags);
    // The hovered token is the one Render draws with its over look.
    m_nHovered = PickControl(x, y);
    return true;
}

bool CGGameDisjointLineLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    if (m_blSolved || m_blAnimating) return true;
    for (CGButton* button : Buttons())
        if (button) button->OnMouseLeave(x - m_vPos.x, y - m_vPos.y, flags);
    m_nDragged = -1;
    return true;
}

int32_t CGGameDisjointLineLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // The slide and the effects advance only when the base class returns 0, but the depth sort
    // still runs on every tick.
    const int32_t handled = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (handled == 0) {
        if (m_blAnimating && m_nSelected >= 0) {
            if (const CGGraphNode* n = Node(Control(m_nSelected)->nCurNode)) {
                // Example: with m_fSpeedMove at 4, the progress falls from 1 to 0 after a total dt
                // of 0.25, and the slide then ends.
                m_fProgress -= m_fSpeedMove * dt;
                m_vAnimPos = CGVec2{n->m_vPos.x + m_fProgress * m_vAnimOffset.x,
                                    n->m_vPos.y + m_fProgress * m_vAnimOffset.y};
                if (m_fProgress <= 0.0f) EndMoveAnimation();
            }
        }
        // The effect takes the object's alpha here rather than when drawn: it keeps its colour in
        // its record.
        const float alpha = GetAlpha();
        for (CControl& token : RefItems(m_arrControls)) {
            if (!token.m_pTruePosPS || !Node(token.nCurNode)) continue;
            token.m_pTruePosPS->SetAlpha(alpha);
            token.m_pTruePosPS->Update(dt, nullptr, nullptr);
        }
    }
    SortTokensByDepth();
    return handled;
}

// ---- Commands ----

bool CGGameDisjointLineLevelObject::OnCommandString(const CGString& command) {
    // Only exact skip or reset words act, and reset runs Start. Any other text is taken without
    // effect.
    const EGameCommandWord word = MatchExactSkipOrReset(command);
    if (word == EGameCommandWord::Skip) Skip();
    if (word == EGameCommandWord::Reset) Start();
    // Every command string is reported as handled.
    return true;
}

bool CGGameDisjointLineLevelObject::HandleEvent(CGEvent* event) {
    if (event && event->GetEventID() == EGLEID_CmdStringEvent) {
        const auto* cmd = static_cast<CGCmdStringEvent*>(event);
        // "visible" and "unvisible" change token visibility. A second ID limits the change to
        // tokens with that ID, although tokens without an ID always follow the command.
        const bool show = cmd->m_strCmdID.Compare(u"visible") == 0;
        const bool hide = cmd->m_strCmdID.Compare(u"unvisible") == 0;
        if (show || hide) {
            for (CControl& token : RefItems(m_arrControls))
                if (!token.m_strID.HasText() || !cmd->m_strSecondCmdID.HasText() ||
                    token.m_strID.Compare(cmd->m_strSecondCmdID.GetText()) == 0)
                    token.m_blVisible = show;
        }
    }
    // Every event is passed on to the base class as well.
    return CGMiniGameLevelObject::HandleEvent(event);
}

// Tokens lower on the board are drawn over the higher ones; the array keeps this order. It is
// sorted again only once a token stands out of order, so tokens of equal depth keep their places.
void CGGameDisjointLineLevelObject::SortTokensByDepth() {
    // A token's depth key is its node's scale. A token whose node is missing sorts first, with key
    // 0.
    auto scaleOf = [&](const CControl& t) {
        const CGGraphNode* n = Node(t.nCurNode);
        return n ? NodeScale(n->m_vPos.x, n->m_vPos.y) : 0.0f;
    };
    bool ordered = true;
    // A cheap check comes first: when the scales already rise along the array, nothing moves.
    for (int32_t i = 1; i < GetControlCount() && ordered; ++i)
        ordered = scaleOf(*Control(i - 1)) <= scaleOf(*Control(i));
    if (ordered) return;
    std::vector<size_t> order(m_arrControls.GetCount());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The indices are sorted rather than the tokens, so the old selected and hovered positions can
    // be mapped to the new ones.
    QuickSortItems(order.data(), order.size(), [&](size_t a, size_t b) {
        const float sa = scaleOf(*Control(static_cast<int32_t>(a))),
                    sb = scaleOf(*Control(static_cast<int32_t>(b)));
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    });
    std::vector<TRefPtr<CControl>> sorted; // held while the array is refilled
    sorted.reserve(order.size());
    int32_t newSelected = -1, newHovered = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // Example: if the selected token moves from index 2 to index 0, m_nSelected becomes 0.
        if (static_cast<int32_t>(order[i]) == m_nSelected) newSelected = static_cast<int32_t>(i);
        if (static_cast<int32_t>(order[i]) == m_nHovered) newHovered = static_cast<int32_t>(i);
        sorted.push_back(TRefPtr<CControl>::Adopt(m_arrControls.GetRefAt(static_cast<uint32_t>(order[i]))));
    }
    // The array is emptied and then refilled in sorted order; the references in sorted keep the
    // tokens alive in between.
    m_arrControls.ReleaseItems();
    for (const TRefPtr<CControl>& token : sorted)
        m_arrControls.AppendRef(token);
    m_nSelected = newSelected;
    m_nHovered = newHovered;
}

// ---- Drawing ----

bool CGGameDisjointLineLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetAlpha();
    // The object's alpha placed in the top byte of a colour; each colour below takes its RGB and
    // this alpha.
    const uint32_t a8 = MultiplyColorAlpha(0xFF000000u, alpha);
    const uint32_t white = a8 | 0x00FFFFFFu;
    // Editing mode also draws an untextured square of the node radius at each node, and every edge
    // in white.
    if (m_blEditingMode) {
        const float r = m_fNodeRadius;
        for (const CGGraphNode& n : RefItems(m_arrNodes))
            renderer->DrawTexturedRect(
                nullptr, CGRect{n.m_vPos.x - r, n.m_vPos.y - r, n.m_vPos.x + r, n.m_vPos.y + r, 0.0f}, white,
                0.0f, 0.0f, 0.0f, 0.0f);
        for (const SEdge& e : m_arrEdges) {
            const CGGraphNode *na = Node(e.nA), *nb = Node(e.nB);
            if (na && nb)
                renderer->DrawTexturedLine(m_pEdgeTexture, na->m_vPos, nb->m_vPos, white, m_fEdgeWidth, 1.0f);
        }
    }
    // Each trail is drawn in its token's colour, but only when the edge texture has loaded.
    if (m_pEdgeTexture) {
        for (const CControl& token : RefItems(m_arrControls)) {
            for (const SEdge& e : token.trail) {
                const CGGraphNode *na = Node(e.nA), *nb = Node(e.nB);
                if (na && nb)
                    renderer->DrawTexturedLine(m_pEdgeTexture, na->m_vPos, nb->m_vPos,
                                               a8 | (token.m_dwColor & 0x00FFFFFFu), m_fEdgeWidth, 1.0f);
            }
        }
    }
    // A geometry at a point and scale, in the tint when one is given.
    auto drawAt = [&](CGExpSimpleGeometryR* g, const CGVec2& at, float scale, const uint32_t* tint) {
        // Scaling comes first and the point goes into the translation entries, so the geometry is
        // scaled about its own origin and then placed at the point.
        CGMatrix m;
        m.SetScaling(scale, scale, 1.0f);
        m.m[12] = at.x;
        m.m[13] = at.y;
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(m);
        renderer->ApplyFixedFunctionTransforms();
        if (tint)
            g->RenderTinted(renderer, *tint, alpha);
        else
            g->RenderWithAlpha(renderer, alpha);
        renderer->PopWorldMatrix();
    };
    // Only marked nodes are drawn, because an unmarked node has colour 0.
    if (m_pGeomNode) {
        for (const CGGraphNode& n : RefItems(m_arrNodes)) {
            if (n.dwColor == 0) continue;
            const uint32_t tint = a8 | (n.dwColor & 0x00FFFFFFu);
            drawAt(m_pGeomNode, n.m_vPos, NodeScale(n.m_vPos.x, n.m_vPos.y), &tint);
        }
    }
    // Tokens are drawn in array order, which SortTokensByDepth keeps rising by scale, so lower
    // tokens cover higher ones.
    for (int32_t i = 0; i < GetControlCount(); ++i) {
        CControl& token = *Control(i);
        const CGGraphNode* n = Node(token.nCurNode);
        if (!token.m_blVisible || !n) continue;
        const bool isSelected = i == m_nSelected;
        // While sliding, the selected token is drawn at its animated point, since its node already
        // holds the destination.
        const CGVec2 p = m_blAnimating && isSelected ? m_vAnimPos : n->m_vPos;
        const float s = NodeScale(p.x, p.y);
        if (token.pCurGeom) {
            // The hovered token uses its over look; when that look is null, the token is not
            // drawn.
            CGExpSimpleGeometryR* g = i == m_nHovered ? token.m_pGeomOver : token.pCurGeom;
            if (g) drawAt(g, p, s, nullptr);
            // The effect shows only while the token stands on its end node.
            if (token.nCurNode == token.m_nEndNode && token.m_pTruePosPS) token.m_pTruePosPS->Render();
        }
        // The ring and the arrows are drawn at the node itself, not at the animated point.
        if (m_blArrowsShown && m_pGeomCircle && isSelected) {
            drawAt(m_pGeomCircle, n->m_vPos, s, nullptr);
            CGMatrix m;
            m.SetTranslation(n->m_vPos.x, n->m_vPos.y, 0.0f);
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(m);
            renderer->ApplyFixedFunctionTransforms();
            // The arrows are drawn relative to the node, matching the selection-space coordinates
            // that the mouse handlers pass them.
            for (int32_t d = 0; d < 4; ++d)
                if (m_blEnabled[d] && m_pButtons[d]) m_pButtons[d]->Render(renderer, alpha);
            renderer->PopWorldMatrix();
        }
    }
    // Pops the matrix pushed by PushPositionMatrix.
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameDisjointLineLevelObject)

void CGGameDisjointLineLevelObject::WriteTokenLooks(CGRecordWriter& w, const CControl& token) {
    // The three looks go in a fixed order (normal, selected, over), and ReadTokenLooks reads them
    // back in the same order.
    WriteGameGeometry(w, token.m_pGeomNorm, u"token geometry");
    WriteGameGeometry(w, token.m_pGeomSel, u"token geometry");
    WriteGameGeometry(w, token.m_pGeomOver, u"token geometry");
}

void CGGameDisjointLineLevelObject::ReadTokenLooks(CGRecordReader& r, CControl& token, CGERenderer* renderer,
                                                   bool createResources) {
    ReadGameGeometry(r, &token.m_pGeomNorm, renderer, createResources, u"token geometry");
    ReadGameGeometry(r, &token.m_pGeomSel, renderer, createResources, u"token geometry");
    ReadGameGeometry(r, &token.m_pGeomOver, renderer, createResources, u"token geometry");
    // Once the looks are read, the normal one becomes the current look.
    token.pCurGeom = token.m_pGeomNorm;
}

namespace {

void WriteTokenEffect(CGRecordWriter& w, CParticleSystem* system) {
    // A presence flag is written first, then the effect goes straight into the writer's file. A
    // missing file or a failed write fails the writer.
    w.WriteBool32(system != nullptr);
    if (system && (!w.GetFile() || !WriteParticleSystem(system, *w.GetFile())))
        w.Fail(u"token particle system");
}

void ReadTokenEffect(CGRecordReader& r, TRefPtr<CParticleSystem>& system, CGERenderer* renderer,
                     bool createResources) {
    // An absent effect leaves the slot null.
    system = nullptr;
    if (!r.ReadBool32() || !r.Ok()) return;
    if (!r.GetFile()) {
        r.Fail(u"token particle system");
        return;
    }
    system =
        TRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(*r.GetFile(), renderer, createResources ? 1 : 0));
    // A missing file or a failed read fails the reader; a read effect starts from its reset state.
    if (!system)
        r.Fail(u"token particle system");
    else
        system->Reset();
}

} // namespace

void CGGameDisjointLineLevelObject::WriteToken(CGRecordWriter& w, const CControl& token, bool state) {
    // State records always carry 1, so the version word alone cannot tell the two kinds apart; the
    // caller's state flag does.
    w.WriteInt32(state ? 1 : kTokenVersion);
    w.WriteString(token.m_strID);
    w.WriteBool8(token.m_blVisible);
    w.WriteInt32(token.nCurNode);
    w.WriteInt32(token.nStartNode);
    w.WriteInt32(token.m_nEndNode);
    w.WriteUInt32(token.m_dwColor);
    // The state record keeps the looks and the effect in its second stream.
    if (!state) WriteTokenLooks(w, token);
    WriteEdges(w, token.trail);
    WriteEdges(w, token.trueTrail);
    if (!state) WriteTokenEffect(w, token.m_pTruePosPS);
}

bool CGGameDisjointLineLevelObject::ReadToken(CGRecordReader& r, CControl& token, CGERenderer* renderer,
                                              bool createResources, bool state) {
    const int32_t version = r.ReadInt32();
    // The version decides only whether the ID and visibility come next. A full record of version 1
    // has neither.
    if (state || version >= 2) {
        r.ReadString(token.m_strID);
        token.m_blVisible = r.ReadBool8();
    }
    token.nCurNode = r.ReadInt32();
    token.nStartNode = r.ReadInt32();
    token.m_nEndNode = r.ReadInt32();
    token.m_dwColor = r.ReadUInt32();
    const int32_t nodes = GetNodeCount();
    // All three node values must lie in 0..node count-1, so the nodes must be read before the
    // tokens.
    if (r.Ok() && (token.nCurNode < 0 || token.nCurNode >= nodes || token.nStartNode < 0 ||
                   token.nStartNode >= nodes || token.m_nEndNode < 0 || token.m_nEndNode >= nodes))
        r.Fail(u"token node");
    if (!state) ReadTokenLooks(r, token, renderer, createResources);
    ReadTrail(r, token.trail, nodes);
    ReadTrail(r, token.trueTrail, nodes);
    if (!state) ReadTokenEffect(r, token.m_pTruePosPS, renderer, createResources);
    return r.Ok();
}

void CGGameDisjointLineLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame field for field.
    WriteGameHead(w, state, kDisjointVersion);
    w.WriteFloat(m_fNodeRadius);
    w.WriteFloat(m_fSpeedMove);
    w.WriteFloat(m_fEdgeWidth);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strSndEffectFilename);
    w.WriteString(m_strTexEdgeFilename);
    WriteButtons(w, state);
    if (!state) {
        WriteGameGeometry(w, m_pGeomNode, u"node geometry");
        WriteGameGeometry(w, m_pGeomCircle, u"circle geometry");
    }
    w.WriteInt32(GetNodeCount());
    for (const CGGraphNode& n : RefItems(m_arrNodes)) {
        // Each node entry starts with a 1 that ReadGame reads and drops.
        w.WriteInt32(1);
        w.WriteInt32(n.m_nID);
        w.WriteVec2(n.m_vPos);
        for (int32_t v : n.m_nVertex)
            w.WriteInt32(v);
    }
    // The state record's tokens follow the buttons' state records (SaveState).
    w.WriteInt32(GetControlCount());
    // Only a full record writes the tokens here, each with its looks and its effect.
    if (!state) {
        for (const CControl& token : RefItems(m_arrControls))
            WriteToken(w, token, false);
    }
    w.WriteBool8(m_blSolved);
}

void CGGameDisjointLineLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                             CGSndManager*, bool createResources) {
    r.ReadInt32(); // any version reads
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_fNodeRadius = r.ReadFloat();
    m_fSpeedMove = r.ReadFloat();
    m_fEdgeWidth = r.ReadFloat();
    m_rcGame = r.ReadRect();
    r.ReadString(m_strSndEffectFilename);
    r.ReadString(m_strTexEdgeFilename);
    ReadButtons(r, state, renderer, createResources);
    if (!state) {
        ReadGameGeometry(r, &m_pGeomNode, renderer, createResources, u"node geometry");
        ReadGameGeometry(r, &m_pGeomCircle, renderer, createResources, u"circle geometry");
        OnStateGeometriesRead();
    }
    // The node array is rebuilt from scratch, and a count above kMaxNodes fails the read.
    const int32_t nodes = r.ReadCount(32);
    if (r.Ok() && nodes > kMaxNodes) r.Fail(u"node count");
    m_arrNodes.ReleaseItems();
    for (int32_t i = 0; i < nodes && r.Ok(); ++i) {
        const auto n = TRefPtr<CGGraphNode>::Adopt(new CGGraphNode());
        r.ReadInt32();
        n->m_nID = r.ReadInt32();
        n->m_vPos = r.ReadVec2();
        for (int32_t& v : n->m_nVertex)
            v = r.ReadInt32();
        if (r.Ok()) m_arrNodes.AppendRef(n);
    }
    const int32_t tokens = r.ReadCount(state ? 0 : 4);
    if (r.Ok() && tokens > kMaxTokens) r.Fail(u"token count");
    ReleaseTokens();
    // In a state record, each counted token is a blank placeholder that LoadState fills in, in
    // order.
    for (int32_t i = 0; i < tokens && r.Ok(); ++i) {
        const auto token = TRefPtr<CControl>::Adopt(new CControl());
        // The state record's tokens are read after the buttons' (LoadState).
        if (state || ReadToken(r, *token, renderer, createResources, false)) m_arrControls.AppendRef(token);
    }
    m_blSolved = r.ReadBool8();
    // A state record stops here; LoadState rebuilds the graph after it has read the tokens.
    if (!r.Ok() || state) return;
    if (createResources) CreateResources();
    LoadSounds();
    // Edges and trail marks are not stored, so they are rebuilt from the nodes' neighbour slots
    // and the tokens' trails.
    OnGraphRead();
}

void CGGameDisjointLineLevelObject::OnStateGeometriesRead() {
    // Without a circle look the rectangle stays empty, so its width is 0 and every arrow sits at
    // the node's centre.
    m_rcCircle = CGRect{};
    if (m_pGeomCircle) m_pGeomCircle->GetBoundingRect(m_rcCircle);
}

// The order matters: RebuildEdges frees every edge, then RestoreTrailMarks marks the occupied ones
// again.
void CGGameDisjointLineLevelObject::OnGraphRead() {
    RebuildEdges();
    RestoreTrailMarks();
}

// The main file gets each token's state record. When the second file is open, it gets a 1, the
// token's looks and its effect; without it, looks and effects are not saved.
bool CGGameDisjointLineLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGButtonGameLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    const bool haveSecond = second && second->IsOpen();
    // With no second file, the second writer points at the main file but writes nothing.
    CGRecordWriter s(haveSecond ? *second : *main, RecordNames().szSaveState);
    for (const CControl& token : RefItems(m_arrControls)) {
        WriteToken(w, token, true);
        if (!haveSecond) continue;
        s.WriteInt32(1);
        WriteTokenLooks(s, token);
        WriteTokenEffect(s, token.m_pTruePosPS);
    }
    return w.Ok() && s.Ok();
}

bool CGGameDisjointLineLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                              CGSndManager* sound, int32_t flag) {
    if (!CGButtonGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, RecordNames().szLoadState);
    const bool haveSecond = second && second->IsOpen();
    CGRecordReader s(haveSecond ? *second : *main, RecordNames().szLoadState);
    // Tokens are filled in their present order, so the saved record must list them in the same
    // count and order.
    for (CControl& token : RefItems(m_arrControls)) {
        if (!r.Ok() || !s.Ok()) break;
        // The result is not checked here; a failure shows in r.Ok at the next pass of the loop and
        // after it.
        ReadToken(r, token, renderer, false, true);
        if (!haveSecond) continue;
        s.ReadInt32();
        ReadTokenLooks(s, token, renderer, flag != 0);
        ReadTokenEffect(s, token.m_pTruePosPS, renderer, flag != 0);
    }
    // Any failure in either stream drops all tokens.
    if (!r.Ok() || !s.Ok()) {
        ReleaseTokens();
        return false;
    }
    // The services are set again only when a sound manager is given.
    if (sound) SetServices(renderer, sound);
    LoadSounds();
    OnGraphRead();
    return true;
}

// ---- Properties ----

namespace {
using DL = CGGameDisjointLineLevelObject;

// Turning edge creation on also turns editing mode on, and SetEditingMode turns edge creation off
// along with editing, so edge creation is never on without editing mode.
bool SetCreateEdgeMode(CEditParams* self, const void* value) {
    auto* game = static_cast<DL*>(self);
    game->m_blCreateEdgeMode = *static_cast<const bool*>(value);
    if (game->m_blCreateEdgeMode) game->m_blEditingMode = true;
    return true;
}

// A geometry value (class 768 or none) for the slot; false for an object of another class.
bool TakeGeometry(TRefPtr<CGExpSimpleGeometryR>& slot, const void* value) {
    // A null object is accepted and clears the slot.
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    if (object && object->GetClassID() != kGameGeometryClassID) return false;
    slot.Reset(static_cast<CGExpSimpleGeometryR*>(object));
    return true;
}

// The node geometry; the edge texture is loaded again.
bool SetNodeGeometry(CEditParams* self, const void* value) {
    auto* game = static_cast<DL*>(self);
    if (!TakeGeometry(game->m_pGeomNode, value)) return false;
    game->ReloadTextures();
    return true;
}

// The circle geometry; a present one gives the circle rectangle its local rectangle.
bool SetCircleGeometry(CEditParams* self, const void* value) {
    auto* game = static_cast<DL*>(self);
    if (!TakeGeometry(game->m_pGeomCircle, value)) return false;
    if (game->m_pGeomCircle) game->m_pGeomCircle->GetBoundingRect(game->m_rcCircle);
    return true;
}

bool SetEditingMode(CEditParams* self, const void* value) {
    auto* game = static_cast<DL*>(self);
    game->m_blEditingMode = *static_cast<const bool*>(value);
    if (!game->m_blEditingMode) game->m_blCreateEdgeMode = false;
    return true;
}
} // namespace

constinit const CGParamRow CGGameDisjointLineLevelObject::s_paramRows[] = {
    ParamSection(u"GameDisjointLine LevelObject"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&DL::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&DL::m_rcGame>(),
    ParamRow(u"m_fNodeRadius", EPT_FLOAT, u"Node Radius").Member<&DL::m_fNodeRadius>(),
    ParamRow(u"m_fEdgeWidth", EPT_FLOAT, u"Edge Widht").Member<&DL::m_fEdgeWidth>(),
    MiniGameSoundRow<&DL::m_strSndEffectFilename>(u"m_strSndEffectFilename", u"Move sound"),
    MiniGameTextureRow<&DL::m_strTexEdgeFilename>(u"m_strTexEdgeFilename", u"Edge Texture Filename"),
    GameGeometryRow<&DL::m_pGeomNode>(u"m_pGeomNode", u"Geometry Node").Set(&SetNodeGeometry),
    GameButtonRow<DL::Dir_Left>(u"m_pBtnToLeft", u"To Left Arrow Button"),
    GameButtonRow<DL::Dir_Up>(u"m_pBtnUp", u"Up Arrow Button"),
    GameButtonRow<DL::Dir_Right>(u"m_pBtnToRight", u"To Right Arrow Button"),
    GameButtonRow<DL::Dir_Down>(u"m_pBtnDown", u"Down Arrow Button"),
    GameGeometryRow<&DL::m_pGeomCircle>(u"m_pGeomCircle", u"Geometry Circle").Set(&SetCircleGeometry),
    ParamRow(u"m_blCreateEdgeMode", EPT_BOOL, u"Create Edges Mode")
        .Member<&DL::m_blCreateEdgeMode>()
        .Set(&SetCreateEdgeMode),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&DL::m_blEditingMode>()
        .Set(&SetEditingMode),
    MiniGameCommandRow<&DL::Init>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&DL::Skip>(u"m_btnSkip", u"Skip Game"),
    MiniGameCommandRow<&DL::UpdateNeighbors>(u"m_btnUpdateNeighbors", u"Update Neighbors"),
    MiniGameCommandRow<&DL::SaveTruePath>(u"m_btnSaveTruePath", u"Save True Path"),
    ParamRow(u"m_fSpeedMove", EPT_FLOAT, u"Speed Move").Member<&DL::m_fSpeedMove>(),
    // Editing-mode state: shown, never set (nor stored).
    ParamRow(u"m_nClickedNodeID", EPT_INT, u"Clicked Node ID").Member<&DL::m_nClickedNodeID>().ReadOnly(),
    ParamSectionEnd(u"__GameDisjointLine LevelObject"),
};
// The game's rows chain to CGLevelObject's table, so the level object's own properties follow
// them.
constinit const CGParamTable CGGameDisjointLineLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

// ---- The elements' properties ----

namespace {

using DLNode = DL::CGGraphNode;
using DLToken = DL::CControl;

// A neighbour row: the ID on that side.
template <int32_t side>
constexpr CGParamRow NeighbourRow(const char16_t* name, const char16_t* caption) {
    // The setter writes the neighbour slot only; the edges follow from the slots the next time
    // RebuildEdges runs, as after a read.
    return ParamRow(name, EPT_INT, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<DLNode*>(self)->m_nVertex[side];
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<DLNode*>(self)->m_nVertex[side] = *static_cast<const int32_t*>(value);
            return true;
        });
}

} // namespace

const char16_t* CGGameDisjointLineLevelObject::CGGraphNode::GetDisplayText() {
    // The text is stored in m_strDisplay, and the pointer returned is that member's text.
    m_strDisplay.Assign(DisplayText(*this).c_str());
    return m_strDisplay.GetText();
}

constinit const CGParamRow CGGameDisjointLineLevelObject::CGGraphNode::s_paramRows[] = {
    ParamRow(u"m_nID", EPT_INT, u"ID").Member<&DLNode::m_nID>(),
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&DLNode::m_vPos>(),
    NeighbourRow<DL::Dir_Left>(u"m_nLeftVertex", u"Left Neighbour"),
    NeighbourRow<DL::Dir_Up>(u"m_nTopVertex", u"Top Neighbour"),
    NeighbourRow<DL::Dir_Right>(u"m_nRightVertex", u"Right Neighbour"),
    NeighbourRow<DL::Dir_Down>(u"m_nBottomVertex", u"Bottom Neighbour"),
};
constinit const CGParamTable CGGameDisjointLineLevelObject::CGGraphNode::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// A value whose type differs from its row's type is dropped: plain rows report it as taken, while
// object rows refuse it. Names without a row, and values of the matching type, go to the base
// class.
bool CGGameDisjointLineLevelObject::CControl::SetParam(const char16_t* name, const CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(&s_paramTable, name);
    if (row && value.m_nType != row->nType) return row->nType != EPT_OBJECT;
    return CEditParams::SetParam(name, value);
}

constinit const CGParamRow CGGameDisjointLineLevelObject::CControl::s_paramRows[] = {
    ParamRow(u"m_strID", EPT_STRING, u"Control Name").Member<&DLToken::m_strID>(),
    // Sets the start node and the current node; reads the current node.
    ParamRow(u"m_nCurNode", EPT_INT, u"Node ID")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<DLToken*>(self)->nCurNode;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* token = static_cast<DLToken*>(self);
            // Setting the node moves both the start node and the current node, so a token placed
            // in the editor begins there after Init.
            token->nStartNode = token->nCurNode = *static_cast<const int32_t*>(value);
            return true;
        }),
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&DLToken::m_blVisible>(),
    ParamRow(u"m_nEndNode", EPT_INT, u"End Node ID").Member<&DLToken::m_nEndNode>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&DLToken::m_dwColor>(),
    // The normal look is also the current one.
    GameGeometryRow<&DLToken::m_pGeomNorm>(u"m_pGeomNorm", u"Geometry Normal")
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* token = static_cast<DLToken*>(self);
            if (!TakeGeometry(token->m_pGeomNorm, value)) return false;
            token->pCurGeom = token->m_pGeomNorm;
            return true;
        }),
    GameGeometryRow<&DLToken::m_pGeomSel>(u"m_pGeomSel", u"Geometry Selected"),
    GameGeometryRow<&DLToken::m_pGeomOver>(u"m_pGeomOver", u"Geometry Over"),
    ParamRow(u"m_pTruePosPS", EPT_OBJECT, u"True Pos Particle")
        .ObjectClass(1)
        .Get(&minigame_rows::GetHeldObject<&DLToken::m_pTruePosPS>)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Only particle systems are accepted, and a null object clears the effect.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            auto* system = dynamic_cast<CParticleSystem*>(object);
            if (object && !system) return false;
            static_cast<DLToken*>(self)->m_pTruePosPS.Reset(system);
            return true;
        }),
};
constinit const CGParamTable CGGameDisjointLineLevelObject::CControl::s_paramTable =
    ParamTable(s_paramRows, nullptr);

} // namespace DI20
