// The token-graph puzzle.
#include "engine/minigames/rotation/game_graph_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_angle_row.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kRecordVersion = 3;
// Slide duration, counted down by dt in OnTimeUpdate. Render offsets by 2·time·offset: at 0.5 the
// token sits fully at its source, at 0.25 halfway, and at 0 in place.
constexpr float kMoveTime = 0.5f;
// A stored node: version, two ids, the rect and the neighbour count.
constexpr uint32_t kNodeBytes = 36;
// A bound that keeps a stored shift count from stalling the start.
constexpr int32_t kMaxShift = 1 << 20;

} // namespace

using CGGraphNode = CGGameGraphLevelObject::CGGraphNode;

// ---- Nodes ----

constinit const CGParamRow CGGraphNode::s_paramRows[] = {
    ParamRow(u"m_nTrueID", EPT_INT, u"True ID")
        .Member<&CGGraphNode::m_nTrueID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Setting the true ID also sets the current ID, so a node edited in the editor starts
            // holding its own token.
            auto* node = static_cast<CGGraphNode*>(self);
            node->m_nTrueID = node->m_nCurID = *static_cast<const int32_t*>(value);
            return true;
        }),
    ParamRow(u"m_arrNeighbours", EPT_ARRAY, u"Neighbours"),
};
constinit const CGParamTable CGGraphNode::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameGraphLevelObject::CGGameGraphLevelObject() : CGGraphGameLevelObject(u"graph_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameGraphLevelObject::~CGGameGraphLevelObject() {
    CGGameGraphLevelObject::CleanUp();
}

void CGGameGraphLevelObject::CleanUp() {
    CGGraphGameLevelObject::CleanUp();
    // The base clean-up runs first, then the nodes are released.
    m_arrNodes.ReleaseItems();
}

bool CGGameGraphLevelObject::CreateResources() {
    ReleaseTextures();
    m_pTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexFilename));
    // The texture size is filled here. Render refuses to draw unless both sides are positive.
    ReadTextureSize(m_pTexture, m_fTexWidth, m_fTexHeight);
    return m_pTexture != nullptr;
}

void CGGameGraphLevelObject::ReleaseTextures() {
    m_pTexture = nullptr;
}

// ---- Layout and picking ----

void CGGameGraphLevelObject::LayoutNodes() {
    const int32_t n = GetNodeCount();
    // An empty list returns early and so avoids dividing by zero.
    if (n == 0) return;
    // Nodes are spread evenly on a circle; the start angle is used as radians. Example: 4 nodes,
    // radius 100, angle 0 give centres (100,0), (0,100), (-100,0), (0,-100). Each rect is the real
    // tile size around its centre.
    const float step = static_cast<float>(2.0 * 3.14159265358979323846 / static_cast<double>(n));
    for (int32_t i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * step + m_fStartAngel;
        const CGVec2 centre{m_fRadius * std::cos(theta), m_fRadius * std::sin(theta)};
        PeekNode(i)->m_rc.SetFromCenter(centre, m_vRealTileSize.x / 2.0f, m_vRealTileSize.y / 2.0f, 0.0f);
    }
}

int32_t CGGameGraphLevelObject::NodeAt(float x, float y) const {
    CGMatrix inverse = ObjectMatrix();
    // A transform that cannot be inverted picks no node.
    if (!inverse.Invert()) return -1;
    CGVec3 p{x, y, 0.0f};
    p.TransformCoord(inverse);
    // The first rect in list order that contains the point wins.
    for (int32_t i = 0; i < GetNodeCount(); ++i)
        if (PeekNode(i)->m_rc.Contains(p.x, p.y)) return i;
    return -1;
}

bool CGGameGraphLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    // The rect starts from the first node's rect. With no nodes it stays default-constructed.
    CGRect rc;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const CGRect& n = PeekNode(i)->m_rc;
        if (i == 0) {
            rc = n;
            continue;
        }
        rc.left = std::min(rc.left, n.left);
        rc.top = std::min(rc.top, n.top);
        rc.right = std::max(rc.right, n.right);
        rc.bottom = std::max(rc.bottom, n.bottom);
    }
    RectTransformBounds(rc, ObjectMatrix());
    return AnswerBounds(rc, world, out);
}

// ---- Play ----

int32_t CGGameGraphLevelObject::CountMisplaced() const {
    // The empty node counts too. Example: true IDs 0, 1, -1 holding 0, -1, 1 count 2, because node
    // 1 lacks its token and node 2 holds one.
    int32_t misplaced = 0;
    for (int32_t i = 0; i < GetNodeCount(); ++i)
        misplaced += PeekNode(i)->m_nCurID != PeekNode(i)->m_nTrueID ? 1 : 0;
    return misplaced;
}

void CGGameGraphLevelObject::Start() {
    // Each start lays the nodes out again, overwriting stored rects.
    LayoutNodes();
    // With no shift, current IDs are kept as they stand and only recounted.
    if (m_nGenerateShift > 0) {
        m_nEmpty = -1;
        for (int32_t i = 0; i < GetNodeCount(); ++i) {
            CGGraphNode* node = PeekNode(i);
            node->m_nCurID = node->m_nTrueID;
            // The empty node is the one whose true ID is -1; if several have it, the last one
            // wins.
            if (node->m_nTrueID == -1) m_nEmpty = i;
        }
        const int32_t rounds = std::min(m_nGenerateShift, kMaxShift);
        // Each round slides a random neighbour's token into the hole. Clicking the node that
        // received it undoes the round, because the new hole is in that node's neighbour list.
        for (int32_t round = 0; m_nEmpty >= 0 && round < rounds; ++round) {
            CGGraphNode* empty = PeekNode(m_nEmpty);
            const int32_t count = empty->GetNeighbourCount();
            // A hole with no neighbours spends the round without moving anything.
            if (count <= 0) continue;
            const int32_t k = empty->GetNeighbour(RandomValue() % count);
            CGGraphNode* from = PeekNode(k);
            // A neighbour index outside the list is skipped, and the round is spent.
            if (!from) continue;
            empty->m_nCurID = from->m_nCurID;
            from->m_nCurID = -1;
            m_nEmpty = k;
        }
    }
    // A fresh count. Clicks then keep it current incrementally.
    m_nMisplaced = CountMisplaced();
}

bool CGGameGraphLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Once solved, hover stops updating until the game restarts.
    if (m_nMisplaced == 0) return true;
    const int32_t k = NodeAt(x, y);
    if (k == -1) {
        m_nHover = -1;
    } else if (k != m_nHover && k != m_nMoving) {
        m_nHover = k;
    }
    return true;
}

bool CGGameGraphLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHover = -1;
    return true;
}

bool CGGameGraphLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Editing mode keeps moves working after solving and skips the counting below.
    if (m_nMisplaced == 0 && !m_blEditingMode) return true;
    const int32_t s = NodeAt(x, y);
    CGGraphNode* source = PeekNode(s);
    if (!source) return true;
    // The token goes to the first listed neighbour that is empty.
    for (int32_t j = 0; j < source->GetNeighbourCount(); ++j) {
        const int32_t d = source->GetNeighbour(j);
        CGGraphNode* dest = PeekNode(d);
        if (!dest || dest->m_nCurID != -1) continue;
        const int32_t token = source->m_nCurID;
        // The count changes by the difference at both nodes instead of a recount. Example: source
        // with true 3 holding 5, dest with true -1. The dest adds 1 (now wrong), while the source
        // was wrong before and stays wrong: net +1.
        if (!m_blEditingMode) {
            if (dest->m_nTrueID == -1) {
                ++m_nMisplaced;
            } else if (source->m_nTrueID == -1) {
                --m_nMisplaced;
            }
            if (token == source->m_nTrueID) {
                ++m_nMisplaced;
            } else if (token == dest->m_nTrueID) {
                --m_nMisplaced;
            }
            // The game completes before the token is moved, within the same click.
            if (m_nMisplaced == 0) CompleteGame();
        }
        dest->m_nCurID = token;
        source->m_nCurID = -1;
        // The source becomes the hole. The offset points from dest back to source, so Render
        // slides the token in from where it was.
        m_nEmpty = s;
        m_nMoving = d;
        m_fMoveTime = kMoveTime;
        const CGVec2 from = source->Centre(), to = dest->Centre();
        m_vMoveOffset = CGVec2{from.x - to.x, from.y - to.y};
        PlayGameSound(m_pMoveSound);
        return true;
    }
    // No empty neighbour was found, so only the can't-move sound plays.
    PlayGameSound(m_pCantMoveSound);
    return true;
}

void CGGameGraphLevelObject::Skip() {
    for (int32_t i = 0; i < GetNodeCount(); ++i)
        PeekNode(i)->m_nCurID = PeekNode(i)->m_nTrueID;
    CompleteGame();
}

int32_t CGGameGraphLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero base result returns early, and the slide timer does not advance on that tick.
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result != 0) return result;
    if (m_fMoveTime > 0.0f) {
        m_fMoveTime -= dt;
        // Once the timer ends, the moving index is cleared, so hover may land on that node again.
        if (m_fMoveTime <= 0.0f) {
            m_fMoveTime = 0.0f;
            m_nMoving = -1;
        }
    }
    return result;
}

bool CGGameGraphLevelObject::Render(CGERenderer* renderer) {
    // Drawing is refused without a texture and a positive size, since the tile fractions divide by
    // both.
    if (!renderer || !m_pTexture || m_fTexWidth <= 0.0f || m_fTexHeight <= 0.0f) return false;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(ObjectMatrix());
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = QuadColour();
    // Fractions of the texture per tile. Example: 64-pixel tiles on a 256 texture give 0.25.
    const float tu = m_vTexTileSize.x / m_fTexWidth, tv = m_vTexTileSize.y / m_fTexHeight;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
        const CGGraphNode* node = PeekNode(i);
        const int32_t k = node->m_nCurID;
        // An empty node draws nothing.
        if (k == -1) continue;
        CGRect rc = node->m_rc;
        if (i == m_nMoving && m_fMoveTime > 0.0f)
            rc.OffsetVec3(
                CGVec3{2.0f * m_fMoveTime * m_vMoveOffset.x, 2.0f * m_fMoveTime * m_vMoveOffset.y, 0.0f});
        // A hovered node that is not sliding draws from the second tile row.
        const float row = i == m_nHover && m_nHover != m_nMoving ? 1.0f : 0.0f;
        // The token selects the column. With tu 0.25, token 2 spans u 0.5 to 0.75.
        const float u = static_cast<float>(k) * tu;
        renderer->DrawTexturedRect(m_pTexture, rc, colour, u, row * tv, u + tu, (row + 1.0f) * tv);
    }
    renderer->PopWorldMatrix();
    return false;
}

// ---- The node array ----

std::vector<SMiniGameArray> CGGameGraphLevelObject::EditArrays() {
    return {MiniGameArray(u"m_arrNodes", m_arrNodes)};
}

int32_t CGGameGraphLevelObject::AddArrayElement(const char16_t* name) {
    const int32_t index = CGMiniGameLevelObject::AddArrayElement(name);
    // Adding a node re-spreads all nodes on the circle.
    if (IsNodes(name)) LayoutNodes();
    return index;
}

bool CGGameGraphLevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    const bool inserted = CGMiniGameLevelObject::InsertArrayElement(name, index);
    // An insert lays the nodes out again only when it succeeded.
    if (inserted && IsNodes(name)) LayoutNodes();
    return inserted;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameGraphLevelObject)

void CGGameGraphLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly, including the versioned fields.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteString(m_strTexFilename);
    w.WriteString(m_strSndEffectFilename);
    w.WriteString(m_strCantMoveSndEffectFilename);
    w.WriteVec2(m_vTexTileSize);
    w.WriteVec2(m_vRealTileSize);
    w.WriteFloat(m_fRadius);
    w.WriteInt32(m_nGenerateShift);
    // The hole and count are stored, so a loaded game resumes without calling Start.
    w.WriteInt32(m_nEmpty);
    w.WriteInt32(m_nMisplaced);
    w.WriteFloat(m_fStartAngel);
    w.WriteInt32(GetNodeCount());
    for (int32_t i = 0; i < GetNodeCount() && w.Ok(); ++i) {
        const CGGraphNode* node = PeekNode(i);
        w.WriteInt32(1);
        w.WriteInt32(node->m_nCurID);
        w.WriteInt32(node->m_nTrueID);
        w.WriteRect(node->m_rc);
        node->WriteNeighbours(w);
    }
}

void CGGameGraphLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                      CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    r.ReadString(m_strTexFilename);
    r.ReadString(m_strSndEffectFilename);
    // The can't-move sound is read only from version 3, and the start angle from version 2. Older
    // records keep the current values.
    if (version >= 3) r.ReadString(m_strCantMoveSndEffectFilename);
    m_vTexTileSize = r.ReadVec2();
    m_vRealTileSize = r.ReadVec2();
    m_fRadius = r.ReadFloat();
    m_nGenerateShift = r.ReadInt32();
    m_nEmpty = r.ReadInt32();
    m_nMisplaced = r.ReadInt32();
    if (version >= 2) m_fStartAngel = r.ReadFloat();
    m_arrNodes.ReleaseItems();
    const int32_t count = r.ReadListCount(kNodeBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto node = TRefPtr<CGGraphNode>::Adopt(new CGGraphNode());
        // The per-node version word is read and discarded.
        r.ReadInt32();
        node->m_nCurID = r.ReadInt32();
        node->m_nTrueID = r.ReadInt32();
        node->m_rc = r.ReadRect();
        node->ReadNeighbours(r);
        if (r.Ok()) m_arrNodes.AppendRef(node);
    }
    // A failed read drops every node, including those already appended.
    if (!r.Ok()) m_arrNodes.ReleaseItems();
    // Slide and hover are not stored, so they start cleared.
    m_nHover = m_nMoving = -1;
    m_fMoveTime = 0.0f;
    TakeGameServices(*this, renderer, sound, createResources);
    LoadSounds();
}

// ---- Properties ----

constinit const CGParamRow CGGameGraphLevelObject::s_paramRows[] = {
    ParamSection(u"GameGraph Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameGraphLevelObject::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGGameGraphLevelObject::m_vScale>(),
    MiniGameDegreesRow<&CGGameGraphLevelObject::m_fAngleZ>(u"m_fAngleZ", u"Angel"),
    MiniGameTextureRow<&CGGameGraphLevelObject::m_strTexFilename>(u"m_strTexFilename", u"Texture Filename"),
    ParamRow(u"m_vTexTileSize", EPT_VEC2, u"Tex Tile Size").Member<&CGGameGraphLevelObject::m_vTexTileSize>(),
    ParamRow(u"m_vRealTileSize", EPT_VEC2, u"Real Tile Size")
        .Member<&CGGameGraphLevelObject::m_vRealTileSize>(),
    ParamRow(u"m_fRadius", EPT_FLOAT, u"Radius").Member<&CGGameGraphLevelObject::m_fRadius>(),
    MiniGameDegreesRow<&CGGameGraphLevelObject::m_fStartAngel, &CGGameGraphLevelObject::LayoutNodes>(
        u"m_fStartAngel", u"Start Angel"),
    MiniGameSoundRow<&CGGameGraphLevelObject::m_strSndEffectFilename>(u"m_strSndEffectFilename",
                                                                      u"Move sound"),
    MiniGameSoundRow<&CGGameGraphLevelObject::m_strCantMoveSndEffectFilename>(
        u"m_strCantMoveSndEffectFilename", u"San't move sound"),
    ParamRow(u"m_nGenerateShift", EPT_INT, u"Generate Shift")
        .Member<&CGGameGraphLevelObject::m_nGenerateShift>(),
    ParamRow(u"m_arrNodes", EPT_ARRAY, u"Nodes"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGGameGraphLevelObject::m_blEditingMode>(),
    MiniGameCommandRow<&CGGameGraphLevelObject::Start>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameGraphLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameGraph Level Object"),
};
// The parent is the level object's table, so base rows follow these.
constinit const CGParamTable CGGameGraphLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
