// DI20::CGGameEulerGraphLevelObject (class id 10009, "euler_graph_"): trace every edge of a graph
// in one stroke. The first click on a node picks the start; a click on a node joined to the
// current one by an unused edge draws that edge; a click back along the last drawn edge undoes it.
// When the path holds every edge the game completes. "reset" (any letter case) starts again,
// "skip_btn" and "btn_skip" solve it.
//
// Nodes carry an ID (their position in the node list) and the IDs of their neighbours; the edges
// are built from the lists, one per pair. Nodes and edges are drawn as geometries and textured
// lines in the object's own frame (position, scale, angle). A saved game keeps the path, and the
// load marks the path's edges used again.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/graph_game_level_object.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_graph_node.h"
#include "engine/minigames/common/texture_record_overrides.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameEulerGraphLevelObject : public CGGraphGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10009;

    class CGGraphNode : public CGGameGraphNodeBase {
    public:
        // Appending a neighbour answers 1.
        CGGraphNode() : CGGameGraphNodeBase(false) {}
        int32_t GetClassID() override { return 0; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nID = 0;
        CGVec2 m_vPos;
    };

    // An undirected edge between two node IDs.
    struct SEdge {
        bool blUsed = false;
        int32_t nA = -1;
        int32_t nB = -1;
        bool IsSame(const SEdge& e) const { return (nA == e.nA && nB == e.nB) || (nA == e.nB && nB == e.nA); }
    };

    CGGameEulerGraphLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return true; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    void GetWorldPos(CGVec3& out) override { out = m_vPos; }
    bool GetBoundingRect(CGRect* out, bool world) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    // "m_pGeomMouse" answers by name although the listing leaves it out.
    int32_t GetParamType(const char16_t* name) override;
    const char16_t* GetParamCaption(const char16_t* name) override;
    int32_t GetParamObjectClassID(const char16_t* name) override;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    // The path becomes every edge, and the solution test completes.
    void Skip() override;

    int32_t AddArrayElement(const char16_t* name) override;

    // One edge per pair of nodes that list each other (in either or both lists), all unused.
    void BuildEdges();
    // The node within the node radius of the level point (first in list order), or -1; the point
    // in the object's frame is kept as the mouse position.
    int32_t PickNode(float x, float y);

    int32_t GetNodeCount() const { return static_cast<int32_t>(m_arrNodes.GetCount()); }
    CGGraphNode* PeekNode(int32_t i) const {
        return i >= 0 && i < GetNodeCount() ? m_arrNodes.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    const std::vector<SEdge>& GetEdges() const { return m_arrEdges; }
    const std::vector<SEdge>& GetPath() const { return m_arrPath; }
    int32_t GetCurrentNode() const { return m_nCurrent; }
    int32_t GetHoverNode() const { return m_nHover; }
    bool IsHoverReachable() const { return m_blHoverReachable; }
    bool IsSolved() const { return m_blSolved; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fNodeRadius = 16.0f;
    bool m_blEditingMode = false;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomVertNormal;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomVertOverTrue;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomVertOverFalse;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomVertSelected;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomMouse;
    CGString m_strTexDisableFilename;
    CGString m_strTexTrueFilename;
    CGString m_strTexFalseFilename;
    CGString m_strTexSelectedFilename;

protected:
    ~CGGameEulerGraphLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    bool OnCommandString(const CGString& command) override;

private:
    // The first edge joining a and b, or null.
    SEdge* FindEdge(int32_t a, int32_t b);
    void TestSolution();
    GameGeometrySlots StateGeometries();
    GameGeometrySlots AllGeometries();
    void DrawLine(CGERenderer* renderer, CGERTexture* texture, const CGVec2& a, const CGVec2& b,
                  uint32_t colour);
    static void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec2& at, float alpha);

    CGVec2 m_vMouse;
    int32_t m_nCurrent = -1;
    TRefArray<CGGraphNode> m_arrNodes;
    std::vector<SEdge> m_arrEdges;
    std::vector<SEdge> m_arrPath;
    bool m_blSolved = false;
    bool m_blMouseOver = false;
    bool m_blHoverReachable = false;
    int32_t m_nHover = -1;
    TRefPtr<CGERTexture> m_pTexBack;
    TRefPtr<CGERTexture> m_pTexTrue;
    TRefPtr<CGERTexture> m_pTexFalse;
    TRefPtr<CGERTexture> m_pTexSelected;
};

} // namespace DI20
