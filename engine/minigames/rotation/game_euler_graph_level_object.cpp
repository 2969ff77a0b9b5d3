// The one-stroke graph puzzle.
#include "engine/minigames/rotation/game_euler_graph_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_angle_row.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace DI20 {

namespace {

// The version written into every record head. WriteGame never writes the mouse geometry, and
// ReadGame reads it only when the head reports version 2.
constexpr int32_t kRecordVersion = 3;
// A stored node: version, ID, position and neighbour count.
constexpr uint32_t kNodeBytes = 20;
// A stored edge: the used byte, three padding bytes, the two ends.
constexpr uint32_t kEdgeBytes = 12;
// Width and texture repeat length passed to DrawTexturedLine for every line drawn: background
// edges, path edges and the mouse line alike.
constexpr float kLineWidth = 32.0f;
constexpr float kLineRepeat = 32.0f;

// Plays from the start with the fade-in suppressed.
void PlayNow(CGBassSound* sound) {
    // A sound that failed to load, or was never loaded, is skipped without a sound.
    if (sound) sound->Play(true);
}

void WriteEdge(CGRecordWriter& w, const CGGameEulerGraphLevelObject::SEdge& e) {
    // Writes kEdgeBytes (12) bytes: a 4-byte head whose first byte is 1 or 0 and whose padding is
    // always zero, then the two int32 ends.
    const uint8_t head[4] = {static_cast<uint8_t>(e.blUsed ? 1 : 0), 0, 0, 0};
    w.WriteBytes(head, 4);
    w.WriteInt32(e.nA);
    w.WriteInt32(e.nB);
}

// Mirrors WriteEdge. Only the first head byte counts, and any nonzero value reads as used. The
// three padding bytes are read and ignored.
CGGameEulerGraphLevelObject::SEdge ReadEdge(CGRecordReader& r) {
    uint8_t head[4] = {};
    r.ReadBytes(head, 4);
    CGGameEulerGraphLevelObject::SEdge e;
    e.blUsed = head[0] != 0;
    e.nA = r.ReadInt32();
    e.nB = r.ReadInt32();
    return e;
}

} // namespace

using CGEulerNode = CGGameEulerGraphLevelObject::CGGraphNode;

// ---- Nodes ----

constinit const CGParamRow CGEulerNode::s_paramRows[] = {
    ParamRow(u"m_nID", EPT_INT, u"ID").Member<&CGEulerNode::m_nID>(),
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&CGEulerNode::m_vPos>(),
    ParamRow(u"m_arrNeighbours", EPT_ARRAY, u"Neighbours"),
};
// Node rows have no parent table, so a node offers only its ID, position and neighbour list.
constinit const CGParamTable CGEulerNode::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameEulerGraphLevelObject::CGGameEulerGraphLevelObject() : CGGraphGameLevelObject(u"euler_graph_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    // GetBoundingRect starts from this rect, so the bounds cover at least this 256-unit square
    // around the origin, whatever the nodes are.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameEulerGraphLevelObject::~CGGameEulerGraphLevelObject() {
    // Called qualified. During destruction a virtual call would reach no further than this class
    // anyway. This drops the geometries, nodes, edges and path.
    CGGameEulerGraphLevelObject::CleanUp();
}

// The four vertex geometries are the ones kept in the record, or in the state's second stream. The
// mouse geometry is not among them.
GameGeometrySlots CGGameEulerGraphLevelObject::StateGeometries() {
    return {&m_pGeomVertNormal, &m_pGeomVertOverTrue, &m_pGeomVertOverFalse, &m_pGeomVertSelected};
}

// All five geometries. Resource recreate, free, precache and CleanUp use this list, so the mouse
// geometry follows the renderer like the others.
GameGeometrySlots CGGameEulerGraphLevelObject::AllGeometries() {
    GameGeometrySlots slots = StateGeometries();
    slots.push_back(&m_pGeomMouse);
    return slots;
}

void CGGameEulerGraphLevelObject::CleanUp() {
    // Base clean-up runs first. Then the geometries, nodes and play state go, leaving the object
    // as freshly constructed, apart from its settings.
    CGGraphGameLevelObject::CleanUp();
    for (TRefPtr<CGExpSimpleGeometryR>* slot : AllGeometries()) {
        // The geometry's content is cleared before the slot drops its reference. An empty slot is
        // only reset.
        if (*slot) (*slot)->Clear();
        *slot = nullptr;
    }
    m_arrNodes.ReleaseItems();
    m_arrEdges.clear();
    m_arrPath.clear();
    m_blSolved = m_blMouseOver = m_blHoverReachable = false;
    m_nHover = m_nCurrent = -1;
    m_vMouse = CGVec2{};
}

bool CGGameEulerGraphLevelObject::CreateResources() {
    // Old textures are dropped first, so a reload never keeps a stale texture even when a new load
    // fails.
    ReleaseTextures();
    m_pTexBack = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexDisableFilename));
    m_pTexTrue = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexTrueFilename));
    m_pTexFalse = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexFalseFilename));
    m_pTexSelected = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexSelectedFilename));
    // True only when all four loaded. The ones that did load stay held even when the answer is
    // false.
    return m_pTexBack && m_pTexTrue && m_pTexFalse && m_pTexSelected;
}

void CGGameEulerGraphLevelObject::ReleaseTextures() {
    m_pTexBack = nullptr;
    m_pTexTrue = nullptr;
    m_pTexFalse = nullptr;
    m_pTexSelected = nullptr;
}

void CGGameEulerGraphLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries(AllGeometries(), renderer, kind);
}

void CGGameEulerGraphLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries(AllGeometries(), renderer, kind);
}

void CGGameEulerGraphLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // Geometries are built before the base precache runs.
    BuildGeometries(AllGeometries(), renderer);
    CGMiniGameLevelObject::PrecacheResources(renderer, sound);
}

// ---- The graph ----

void CGGameEulerGraphLevelObject::BuildEdges() {
    // Edges are rebuilt from scratch, all unused. Any path drawn before no longer matches a used
    // flag.
    m_arrEdges.clear();
    // The pairs already joined, smaller id first (a stored graph may be large).
    std::set<std::pair<int32_t, int32_t>> joined;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const CGGraphNode* node = PeekNode(i);
        if (!node) continue;
        for (int32_t j = 0; j < node->GetNeighbourCount(); ++j) {
            const int32_t d = node->GetNeighbour(j);
            // The ordered pair dedupes both directions. Example: node 0 lists 1, and node 1 lists
            // 0 and 2. (0,1) is added once, then (1,2), in that order. A node listing itself
            // yields a loop edge such as (3,3).
            if (joined.insert(std::minmax(node->m_nID, d)).second)
                m_arrEdges.push_back(SEdge{false, node->m_nID, d});
        }
    }
}

// The search is linear, and IsSame ignores direction, so asking for (2,5) finds an edge stored as
// (5,2). The pointer points into m_arrEdges and stays valid only until BuildEdges refills it.
CGGameEulerGraphLevelObject::SEdge* CGGameEulerGraphLevelObject::FindEdge(int32_t a, int32_t b) {
    const SEdge wanted{false, a, b};
    for (SEdge& e : m_arrEdges)
        if (e.IsSame(wanted)) return &e;
    return nullptr;
}

int32_t CGGameEulerGraphLevelObject::PickNode(float x, float y) {
    // A transform that cannot be inverted picks through the transform itself.
    CGMatrix inverse = ObjectMatrix();
    inverse.Invert();
    // The mouse point is stored in the object's frame even when no node is hit. Render draws the
    // mouse line and cursor from it.
    m_vMouse = CGVec2{x, y};
    m_vMouse.TransformCoord(inverse);
    // The first node in list order wins where nodes overlap. The test is strict: with radius 16, a
    // point exactly 16 away misses.
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const CGGraphNode* node = PeekNode(i);
        const CGVec2 d{node->m_vPos.x - m_vMouse.x, node->m_vPos.y - m_vMouse.y};
        if (d.Length() < m_fNodeRadius) return i;
    }
    return -1;
}

// Grows the game rect to include every node centre, but not the node radius. Example: with the
// default ±128 rect and a node at (200,0), right becomes 200. The result is then taken through the
// object matrix.
bool CGGameEulerGraphLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGRect rc = m_rcGame;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const CGVec2& p = PeekNode(i)->m_vPos;
        rc.left = std::min(rc.left, p.x);
        rc.top = std::min(rc.top, p.y);
        rc.right = std::max(rc.right, p.x);
        rc.bottom = std::max(rc.bottom, p.y);
    }
    rc.Transform(ObjectMatrix());
    return AnswerBounds(rc, world, out);
}

// ---- Play ----

void CGGameEulerGraphLevelObject::Start() {
    // Everything is reset, including the mouse-over flag. Rebuilding the edges marks every edge
    // unused, so a reset also forgets any drawn path.
    m_nCurrent = -1;
    m_blSolved = false;
    m_blMouseOver = true;
    m_blHoverReachable = false;
    m_nHover = -1;
    m_arrPath.clear();
    BuildEdges();
}

void CGGameEulerGraphLevelObject::TestSolution() {
    // In play an edge joins the path only while unused, and it is then marked used. Equal sizes
    // therefore mean each edge was drawn. With no edges both sizes are zero, so the first click
    // after picking a start completes the game.
    if (m_arrPath.size() != m_arrEdges.size()) return;
    m_nHover = m_nCurrent = -1;
    m_blMouseOver = m_blHoverReachable = false;
    // Clearing current and hover stops Render from drawing the mouse line or hover colours after
    // solving.
    m_blSolved = true;
    CompleteGame();
}

void CGGameEulerGraphLevelObject::Skip() {
    // The path becomes a copy of the edge list, flags and all. The edges' own used flags are left
    // as they were.
    m_arrPath = m_arrEdges;
    TestSolution();
}

bool CGGameEulerGraphLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Once solved, hover is frozen. The mouse point is not updated either.
    if (m_blSolved) return true;
    m_blMouseOver = true;
    m_blHoverReachable = false;
    m_nHover = -1;
    const int32_t i = PickNode(x, y);
    // A miss leaves no hover and nothing reachable.
    if (i < 0) return true;
    m_nHover = i;
    // With no start picked yet, any node under the mouse is a valid start.
    if (m_nCurrent < 0) {
        m_blHoverReachable = true;
    } else if (const SEdge* e = FindEdge(m_nCurrent, i)) {
        // Reachable means the edge to the hovered node is unused, or is the last drawn edge, which
        // a click would undo. Hovering a node with no edge from the current node stays
        // unreachable.
        m_blHoverReachable = !e->blUsed || (!m_arrPath.empty() && m_arrPath.back().IsSame(*e));
    }
    return true;
}

bool CGGameEulerGraphLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Only the mouse line and cursor are hidden. Hover and current keep their values and their
    // node colours.
    m_blMouseOver = false;
    return true;
}

bool CGGameEulerGraphLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // In editing mode clicks keep working after the game is solved.
    if (m_blSolved && !m_blEditingMode) return true;
    m_blMouseOver = true;
    const int32_t i = PickNode(x, y);
    if (i < 0) return true;
    // The first click only picks the start. It plays the move sound and skips the solution test.
    if (m_nCurrent < 0) {
        m_nCurrent = i;
        PlayNow(m_pMoveSound);
        return true;
    }
    SEdge* e = FindEdge(m_nCurrent, i);
    // Undo is checked before drawing. Example: path (0,1),(1,2) with current 2; clicking node 1
    // pops (1,2), marks it unused and makes 1 current.
    if (e && !m_arrPath.empty() && m_arrPath.back().IsSame(*e)) {
        m_arrPath.pop_back();
        e->blUsed = false;
        PlayNow(m_pMoveSound);
        m_nCurrent = i;
    } else if (e && !e->blUsed) {
        e->blUsed = true;
        m_arrPath.push_back(*e);
        PlayNow(m_pMoveSound);
        m_nCurrent = i;
    } else if (!e) {
        PlayNow(m_pCantMoveSound);
        if (i == m_nCurrent && m_arrPath.empty()) m_nCurrent = -1;
    }
    // The test runs after every click on a node once a start exists, undo included.
    TestSolution();
    return true;
}

bool CGGameEulerGraphLevelObject::OnCommandString(const CGString& command) {
    // Both skip spellings must match exactly in case. "reset" ignores case and runs Start, which
    // rebuilds the edges.
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) {
        Skip();
    } else if (command.CompareNoCase(u"reset") == 0) {
        Start();
    }
    // Every command is answered true, unknown ones included.
    return true;
}

// ---- Drawing ----

void CGGameEulerGraphLevelObject::DrawLine(CGERenderer* renderer, CGERTexture* texture, const CGVec2& a,
                                           const CGVec2& b, uint32_t colour) {
    renderer->DrawTexturedLine(texture, a, b, colour, kLineWidth, kLineRepeat);
}

void CGGameEulerGraphLevelObject::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry,
                                         const CGVec2& at, float alpha) {
    RenderGameGeometryAt(renderer, geometry, CGVec3{at.x, at.y, 0.0f}, alpha);
}

bool CGGameEulerGraphLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Node positions are in the object's frame. The pushed matrix must be popped at the end, or
    // later drawing inherits this transform.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(ObjectMatrix());
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetAlpha();
    const uint32_t colour = QuadColour();
    // An edge end naming no node draws nothing.
    const auto drawEdges = [&](const std::vector<SEdge>& edges, CGERTexture* texture) {
        for (const SEdge& e : edges) {
            // Edge ends are looked up as indices into the node list.
            const CGGraphNode* a = PeekNode(e.nA);
            const CGGraphNode* b = PeekNode(e.nB);
            if (a && b) DrawLine(renderer, texture, a->m_vPos, b->m_vPos, colour);
        }
    };
    // Draw order: all edges with the back texture, then the path over them with the selected
    // texture, then the mouse line and cursor, then the nodes on top.
    drawEdges(m_arrEdges, m_pTexBack);
    drawEdges(m_arrPath, m_pTexSelected);
    // PeekNode(-1) is null, so the mouse line appears only while the mouse is over the object and
    // a start node exists.
    if (const CGGraphNode* current = m_blMouseOver ? PeekNode(m_nCurrent) : nullptr) {
        CGERTexture* texture = m_pTexSelected;
        CGExpSimpleGeometryR* cursor = m_pGeomVertSelected;
        // Over another node, the line and cursor take the true or false look by reachability.
        // Otherwise, including over the current node, they use the selected look.
        if (m_nHover != -1 && m_nHover != m_nCurrent) {
            texture = m_blHoverReachable ? m_pTexTrue : m_pTexFalse;
            cursor = m_blHoverReachable ? m_pGeomVertOverTrue : m_pGeomVertOverFalse;
        }
        DrawLine(renderer, texture, m_vMouse, current->m_vPos, colour);
        DrawAt(renderer, cursor, m_vMouse, alpha);
    }
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        CGExpSimpleGeometryR* look = m_pGeomVertNormal;
        if (i == m_nCurrent) {
            // The current node uses the mouse geometry when one is set, else the selected vertex
            // geometry.
            look = m_pGeomMouse ? m_pGeomMouse : m_pGeomVertSelected;
        } else if (i == m_nHover) {
            look = m_blHoverReachable ? m_pGeomVertOverTrue : m_pGeomVertOverFalse;
        }
        DrawAt(renderer, look, PeekNode(i)->m_vPos, alpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- The node array ----

std::vector<SMiniGameArray> CGGameEulerGraphLevelObject::EditArrays() {
    // The node list is the only array the editor sees.
    return {MiniGameArray(u"m_arrNodes", m_arrNodes)};
}

int32_t CGGameEulerGraphLevelObject::AddArrayElement(const char16_t* name) {
    // The node list answers whether a node was added, not its index.
    const int32_t index = CGMiniGameLevelObject::AddArrayElement(name);
    // Example: the base returns index 4 for a new node, which answers 1; a failed add (-1) answers
    // 0. Other array names pass the base's index through unchanged.
    return IsNodes(name) ? (index >= 0 ? 1 : 0) : index;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameEulerGraphLevelObject)

void CGGameEulerGraphLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly. A change to either side breaks every
    // stored record.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteFloat(m_fNodeRadius);
    w.WriteRect(m_rcGame);
    // The two sounds come first, then the back, true, false and selected textures, in the order
    // ReadGame reads them.
    for (const CGString* name :
         {&m_strSndEffectFilename, &m_strCantMoveSndEffectFilename, &m_strTexDisableFilename,
          &m_strTexTrueFilename, &m_strTexFalseFilename, &m_strTexSelectedFilename})
        w.WriteString(*name);
    // The state record keeps the geometries in its second stream.
    if (!state)
        for (TRefPtr<CGExpSimpleGeometryR>* slot : StateGeometries())
            WriteGameGeometry(w, *slot, u"vertex geometry");
    w.WriteInt32(GetNodeCount());
    for (int32_t i = 0; i < GetNodeCount() && w.Ok(); ++i) {
        const CGGraphNode* node = PeekNode(i);
        // Each node writes a per-node version word of 1, then its ID, position and neighbour list.
        // The loop stops once the writer fails.
        w.WriteInt32(1);
        w.WriteInt32(node->m_nID);
        w.WriteVec2(node->m_vPos);
        node->WriteNeighbours(w);
    }
    // Only the path is stored. The edges are rebuilt from the neighbour lists on load.
    w.WriteBool8(m_blSolved);
    w.WriteInt32(static_cast<int32_t>(m_arrPath.size()));
    for (const SEdge& e : m_arrPath)
        WriteEdge(w, e);
    w.WriteInt32(m_nCurrent);
}

void CGGameEulerGraphLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_fNodeRadius = r.ReadFloat();
    m_rcGame = r.ReadRect();
    // Same six strings, in the same order, as WriteGame.
    for (CGString* name : {&m_strSndEffectFilename, &m_strCantMoveSndEffectFilename, &m_strTexDisableFilename,
                           &m_strTexTrueFilename, &m_strTexFalseFilename, &m_strTexSelectedFilename})
        r.ReadString(*name);
    // A state record's vertex geometries come from the second stream in LoadState, not from here.
    if (!state)
        for (TRefPtr<CGExpSimpleGeometryR>* slot : StateGeometries())
            ReadGameGeometry(r, slot, renderer, createResources, u"vertex geometry");
    // Old nodes go first, so a failed read never mixes old and new nodes.
    m_arrNodes.ReleaseItems();
    const int32_t count = r.ReadListCount(kNodeBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto node = TRefPtr<CGGraphNode>::Adopt(new CGGraphNode());
        // The per-node version word is read and discarded.
        r.ReadInt32();
        node->m_nID = r.ReadInt32();
        node->m_vPos = r.ReadVec2();
        node->ReadNeighbours(r);
        // A node is appended only if all its fields and neighbours read without error.
        if (r.Ok()) m_arrNodes.AppendRef(node);
    }
    m_blSolved = r.ReadBool8();
    m_arrPath.clear();
    const int32_t path = r.ReadListCount(kEdgeBytes);
    for (int32_t i = 0; i < path && r.Ok(); ++i)
        m_arrPath.push_back(ReadEdge(r));
    m_nCurrent = r.ReadInt32();
    // Only version-2 non-state records carry the mouse geometry, placed after the current node.
    if (!state && version == 2)
        ReadGameGeometry(r, &m_pGeomMouse, renderer, createResources, u"mouse geometry");
    // On any read failure the nodes and path are dropped. Scalars already read keep their values.
    if (!r.Ok()) {
        m_arrNodes.ReleaseItems();
        m_arrPath.clear();
    }
    // Hover and mouse-over are not stored, so they start cleared.
    m_nHover = -1;
    m_blMouseOver = m_blHoverReachable = false;
    TakeGameServices(*this, renderer, sound, !state && createResources);
    // The answer of LoadSounds is not checked. A missing sound only stays silent when played.
    LoadSounds();
    // Edges come back all unused and are then marked from the restored path.
    BuildEdges();
    // The restored path's edges are drawn already: they cannot be drawn again.
    std::map<std::pair<int32_t, int32_t>, size_t> edges;
    for (size_t i = 0; i < m_arrEdges.size(); ++i)
        edges.emplace(std::minmax(m_arrEdges[i].nA, m_arrEdges[i].nB), i);
    for (const SEdge& e : m_arrPath) {
        // The lookup is unordered, so path edge (2,1) marks built edge (1,2). A path edge naming
        // no built edge stays in the path but marks nothing.
        const auto found = edges.find(std::minmax(e.nA, e.nB));
        if (found != edges.end()) m_arrEdges[found->second].blUsed = true;
    }
}

bool CGGameEulerGraphLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The geometry stream is written only when the base save succeeds.
    return CGMiniGameLevelObject::SaveState(main, second) &&
           WriteGeometryStream(second, RecordNames().szSaveState, StateGeometries(), u"vertex geometry");
}

bool CGGameEulerGraphLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                            CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag) ||
        !ReadGeometryStream(second, RecordNames().szLoadState, StateGeometries(), renderer, flag != 0,
                            u"vertex geometry"))
        return false;
    // Textures are created only when the second file is open and the flag is nonzero.
    if (second && second->IsOpen() && flag != 0) CreateResources();
    return true;
}

// ---- Properties ----

namespace {
bool IsMouseGeometry(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pGeomMouse");
}
} // namespace

// The mouse geometry is typed as an object slot holding a game geometry. Every other name goes to
// the base.
int32_t CGGameEulerGraphLevelObject::GetParamType(const char16_t* name) {
    return IsMouseGeometry(name) ? EPT_OBJECT : CGMiniGameLevelObject::GetParamType(name);
}

const char16_t* CGGameEulerGraphLevelObject::GetParamCaption(const char16_t* name) {
    return IsMouseGeometry(name) ? u"Geom Mouse" : CGMiniGameLevelObject::GetParamCaption(name);
}

int32_t CGGameEulerGraphLevelObject::GetParamObjectClassID(const char16_t* name) {
    return IsMouseGeometry(name) ? kGameGeometryClassID : CGMiniGameLevelObject::GetParamObjectClassID(name);
}

// Values for other names, or non-object values for this name, go to the base.
bool CGGameEulerGraphLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (!IsMouseGeometry(name) || value.m_nType != EPT_OBJECT)
        return CGMiniGameLevelObject::SetParam(name, value);
    const auto object = TRefPtr<CEditParams>::Adopt(value.GetObject());
    // A null object is accepted and empties the slot. An object of another class is refused, and
    // the slot keeps its geometry.
    const bool taken = !object || object->GetClassID() == kGameGeometryClassID;
    if (taken) m_pGeomMouse.Reset(static_cast<CGExpSimpleGeometryR*>(object.Get()));
    return taken;
}

bool CGGameEulerGraphLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!IsMouseGeometry(name)) return CGMiniGameLevelObject::GetParam(name, value);
    // The slot is answered as an object even when empty.
    value.SetObject(m_pGeomMouse);
    value.m_nType = EPT_OBJECT;
    return true;
}

constinit const CGParamRow CGGameEulerGraphLevelObject::s_paramRows[] = {
    ParamSection(u"GameEulerGraph LevelObject"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameEulerGraphLevelObject::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGGameEulerGraphLevelObject::m_vScale>(),
    MiniGameDegreesRow<&CGGameEulerGraphLevelObject::m_fAngleZ>(u"m_fAngleZ", u"Angel"),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameEulerGraphLevelObject::m_rcGame>(),
    ParamRow(u"m_fNodeRadius", EPT_FLOAT, u"Node Radius")
        .Member<&CGGameEulerGraphLevelObject::m_fNodeRadius>(),
    MiniGameSoundRow<&CGGameEulerGraphLevelObject::m_strSndEffectFilename>(u"m_strSndEffectFilename",
                                                                           u"Move sound"),
    MiniGameSoundRow<&CGGameEulerGraphLevelObject::m_strCantMoveSndEffectFilename>(
        u"m_strCantMoveSndEffectFilename", u"Can't move sound"),
    MiniGameTextureRow<&CGGameEulerGraphLevelObject::m_strTexTrueFilename>(u"m_strTexTrueFilename",
                                                                           u"True Edge Filename"),
    MiniGameTextureRow<&CGGameEulerGraphLevelObject::m_strTexFalseFilename>(u"m_strTexFalseFilename",
                                                                            u"False Edge Filename"),
    MiniGameTextureRow<&CGGameEulerGraphLevelObject::m_strTexDisableFilename>(u"m_strTexDisableFilename",
                                                                              u"Back Edge Filename"),
    MiniGameTextureRow<&CGGameEulerGraphLevelObject::m_strTexSelectedFilename>(u"m_strTexSelectedFilename",
                                                                               u"Selected Edge Filename"),
    GameGeometryRow<&CGGameEulerGraphLevelObject::m_pGeomVertNormal>(u"m_pGeomVertNormal",
                                                                     u"Geom Vertex Normal"),
    GameGeometryRow<&CGGameEulerGraphLevelObject::m_pGeomVertOverTrue>(u"m_pGeomVertOverTrue",
                                                                       u"Geom Vertex OverTrue"),
    GameGeometryRow<&CGGameEulerGraphLevelObject::m_pGeomVertOverFalse>(u"m_pGeomVertOverFalse",
                                                                        u"Geom Vertex OverFalse"),
    GameGeometryRow<&CGGameEulerGraphLevelObject::m_pGeomVertSelected>(u"m_pGeomVertSelected",
                                                                       u"Geom Vertex Selected"),
    ParamRow(u"m_arrNodes", EPT_ARRAY, u"Nodes"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGGameEulerGraphLevelObject::m_blEditingMode>(),
    MiniGameCommandRow<&CGGameEulerGraphLevelObject::Start>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameEulerGraphLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameEulerGraph LevelObject"),
};
// The parent is the level object's table, so base rows follow these.
constinit const CGParamTable CGGameEulerGraphLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
