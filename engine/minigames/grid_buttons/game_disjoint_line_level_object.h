// DI20::CGGameDisjointLineLevelObject (class id 10021): coloured tokens walk a hand-built graph.
// Nodes have at most one neighbour per screen direction; a selected token shows four arrow buttons
// (left, up, right, down) in its own space and each allowed arrow moves it along one edge, leaving
// a trail of its colour. A token may not enter a node another token stands on or that another
// token's trail runs through; walking back along its last edge takes that edge off again. Every
// token on its end node completes the game (0xC1 as available). Things lower on the board are drawn
// larger (NodeScale). Commands: DoSkip, "skip_btn" / "btn_skip" (exactly) put every token on its
// end with its stored true trail; "reset" (any case) restarts; "visible" / "unvisible" show or hide
// the tokens named by the second command string.
//
// Nodes and tokens are counted property objects that the editor reaches through the array rows.
// The bounding rectangle is the game rect widened to every node.
//
// The level record carries positions and trails but not node colours or occupied edges: a load
// rebuilds both from the restored trails, so a resumed game keeps refusing crossings. The state
// record keeps only the token count in the game's part; each token's own part (name, nodes, colour,
// trails; looks and effect in the second stream) follows the buttons'.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/button_game_level_object.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <string>
#include <vector>

namespace DI20 {

class CGBassSound;
class CGERTexture;
class CGExpSimpleGeometryR;
class CParticleSystem;

class CGGameDisjointLineLevelObject : public CGButtonGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10021;

    enum EDirection : int32_t {
        Dir_Left = 0,
        Dir_Up = 1,
        Dir_Right = 2,
        Dir_Down = 3
    };
    // An edge: in the edge list undirected (occupied while a trail runs along it); in a trail the
    // walk from a to b.
    struct SEdge {
        bool blOccupied = false;
        int32_t nA = -1;
        int32_t nB = -1;
        bool Joins(int32_t a, int32_t b) const { return (nA == a && nB == b) || (nA == b && nB == a); }
    };
    // A node of the graph (an editor element): its ID (kept equal to its index), its place and its
    // neighbour IDs by side.
    class CGGraphNode : public TMiniGameElement<CGGraphNode> {
    public:
        static constexpr int32_t kKindID = 0;
        // " -> " and each neighbour ID followed by a blank, left, top, right, bottom.
        const char16_t* GetDisplayText() override;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nID = 0;
        CGVec2 m_vPos;
        uint32_t dwColor = 0;                    // run-time only
        int32_t m_nVertex[4] = {-1, -1, -1, -1}; // left, top, right, bottom

    private:
        ~CGGraphNode() override = default;
        CGString m_strDisplay;
    };
    // A token (an editor element): its start, current and end nodes, its trail colour and trails,
    // its looks and its end-node effect.
    class CControl : public TMiniGameElement<CControl> {
    public:
        static constexpr int32_t kKindID = 0;
        // A value of another type changes nothing: refused for the object rows, taken for the rest.
        bool SetParam(const char16_t* name, const CEditParamValue& value) override;
        // Releases the looks and the effect.
        void CleanUp();
        GameGeometrySlots Slots() { return {&m_pGeomNorm, &m_pGeomOver, &m_pGeomSel}; }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        CGString m_strID;
        bool m_blVisible = true;
        int32_t nStartNode = 0;
        int32_t m_nEndNode = 0;
        int32_t nCurNode = 0;
        uint32_t m_dwColor = 0;
        std::vector<SEdge> trail;
        std::vector<SEdge> trueTrail;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomSel;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        CGExpSimpleGeometryR* pCurGeom = nullptr; // one of the above
        TRefPtr<CParticleSystem> m_pTruePosPS;

    private:
        ~CControl() override { CleanUp(); }
    };
    static constexpr int32_t kMaxNodes = 65536;
    static constexpr int32_t kMaxTokens = 1024;

    CGGameDisjointLineLevelObject();

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool HandleEvent(CGEvent* event) override;
    // "m_arrNodes" and "m_arrControls": sizes, the elements themselves and element edits (IDs,
    // neighbours, edges and trails are left as they are); other names go to the base.
    DI20_EDIT_PARAM_LIST_OVERRIDES;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    // The bounding rectangle: m_rcGame widened to every node, moved by m_vPos (and with world by the
    // parent's position); the hit test: the local bounding rectangle holds the point (edges
    // included), the depth is m_vPos z.
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    void GetWorldPos(CGVec3& out) override { out = m_vPos; }
    // The state record: the game's part, the buttons', then each token's in both streams.
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    // The edge texture (managed kind), every token's looks and effect, then the common chain.
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    void Start() override { Init(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    void Skip() override;
    bool LoadSounds() override;
    bool OnCommandString(const CGString& command) override;
    void Init() override;
    bool IsSolved() const override { return m_blSolved; }

    // Graph editing.
    int32_t AddNode(float x, float y); // ID = the last node's ID + 1 (0 for the first)
    void InsertNode(int32_t at);       // ID 0
    void AddEdge(int32_t a, int32_t b) { m_arrEdges.push_back(SEdge{false, a, b}); }
    void UpdateNeighbors();
    void RebuildEdges();
    void SaveTruePath();
    int32_t AddToken(int32_t start, int32_t end, uint32_t colour);

    // Play.
    float NodeScale(float x, float y) const;
    bool CanMove(int32_t direction) const;
    void MoveSelected(int32_t direction);
    bool CheckSolved();
    void UpdateArrowButtons();
    int32_t PickNode(float x, float y) const;
    int32_t PickControl(float x, float y) const;
    void SelectToken(int32_t index);
    void SortTokensByDepth();

    CGGraphNode* Node(int32_t id) const {
        return id >= 0 ? m_arrNodes.GetAt(static_cast<uint32_t>(id)) : nullptr;
    }
    CControl* Control(int32_t i) const {
        return i >= 0 ? m_arrControls.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    int32_t GetNodeCount() const { return static_cast<int32_t>(m_arrNodes.GetCount()); }
    int32_t GetControlCount() const { return static_cast<int32_t>(m_arrControls.GetCount()); }
    SEdge* FindEdge(int32_t a, int32_t b);
    const SEdge* FindEdge(int32_t a, int32_t b) const;
    static std::u16string DisplayText(const CGGraphNode& node);

    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetHovered() const { return m_nHovered; }
    bool IsEnabledDirection(int32_t d) const { return m_blEnabled[d]; }
    bool AreArrowsShown() const { return m_blArrowsShown; }
    bool IsAnimating() const { return m_blAnimating; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fNodeRadius = 16.0f;
    float m_fEdgeWidth = 12.0f;
    float m_fSpeedMove = 1.0f;
    CGString m_strSndEffectFilename;
    CGString m_strTexEdgeFilename;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomNode;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCircle;
    CGRect m_rcCircle;
    TRefArray<CGGraphNode> m_arrNodes;
    TRefArray<CControl> m_arrControls;
    std::vector<SEdge> m_arrEdges;
    bool m_blCreateEdgeMode = false;
    bool m_blEditingMode = false;
    int32_t m_nClickedNodeID = -1;

protected:
    ~CGGameDisjointLineLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    bool CreateResources() override;
    void ReleaseTextures() override;

private:
    CGVec2 ToSelectionSpace(float x, float y) const;
    void StartMoveAnimation(const CGVec2& from, const CGVec2& to);
    void EndMoveAnimation() {
        m_blAnimating = false;
        m_blArrowsShown = true;
    }
    void ReleaseTokens();
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> TokenGeometrySlots();
    // Node colours and occupied edges from the tokens' trails.
    void RestoreTrailMarks();
    // The token's record (state: its main-stream part; second: the second stream's).
    void WriteToken(CGRecordWriter& w, const CControl& token, bool state);
    bool ReadToken(CGRecordReader& r, CControl& token, CGERenderer* renderer, bool createResources,
                   bool state);
    void WriteTokenLooks(CGRecordWriter& w, const CControl& token);
    void ReadTokenLooks(CGRecordReader& r, CControl& token, CGERenderer* renderer, bool createResources);
    void OnStateGeometriesRead() override;
    // After a record was read whole: the edges rebuilt and the trails' marks restored.
    void OnGraphRead();

    int32_t m_nSelected = -1;
    int32_t m_nHovered = -1;
    int32_t m_nDragged = -1;
    int32_t m_nFirstEdgeNode = -1;
    bool m_blArrowsShown = false;
    bool m_blEnabled[4] = {};
    bool m_blAnimating = false;
    CGVec2 m_vAnimPos;
    CGVec2 m_vAnimOffset;
    float m_fProgress = 0.0f;
    bool m_blSolved = false;
    TRefPtr<CGBassSound> m_pMoveSound;
    TRefPtr<CGERTexture> m_pEdgeTexture;
};

} // namespace DI20
