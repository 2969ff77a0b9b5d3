// DI20::CGGameGraphLevelObject (class id 52, "graph_"): tokens slid along the edges of a graph.
// Nodes lie evenly on a circle; every node but one holds a token, and each node knows the token
// that belongs on it (true id; -1 marks the node meant to end empty). A click on a token whose node
// lists the empty node among its neighbours (lists are directed) slides it there in half a second;
// a click during a slide starts the next at once. When every node holds its own token the game
// completes, in the click, before the slide. Start shuffles by moving tokens from the empty node's
// neighbours into it.
//
// Neighbour indexes naming no node are skipped in play. The lines of the graph belong to the
// scene's background; the game draws only the tokens.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/graph_game_level_object.h"
#include "engine/minigames/common/minigame_graph_node.h"
#include "engine/minigames/common/texture_record_overrides.h"

namespace DI20 {

class CGGameGraphLevelObject : public CGGraphGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 52;

    class CGGraphNode : public CGGameGraphNodeBase {
    public:
        CGGraphNode() : CGGameGraphNodeBase(true) {}
        int32_t GetClassID() override { return 1123; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }
        CGVec2 Centre() const { return RectCenter(m_rc); }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nCurID = 0;
        int32_t m_nTrueID = 0;
        CGRect m_rc;
    };

    CGGameGraphLevelObject();

    int32_t GetClassID() override { return 1122; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return m_nMisplaced != 0; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    // Every token on its own node and completion.
    void Skip() override;

    int32_t AddArrayElement(const char16_t* name) override;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;

    void LayoutNodes();
    // The node under the level point (through the inverse of the object's matrix), or -1.
    int32_t NodeAt(float x, float y) const;

    int32_t GetNodeCount() const { return static_cast<int32_t>(m_arrNodes.GetCount()); }
    CGGraphNode* PeekNode(int32_t i) const {
        return i >= 0 && i < GetNodeCount() ? m_arrNodes.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    int32_t GetMisplaced() const { return m_nMisplaced; }
    int32_t GetHover() const { return m_nHover; }
    int32_t GetMoving() const { return m_nMoving; }
    float GetMoveTime() const { return m_fMoveTime; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strTexFilename;
    CGVec2 m_vTexTileSize{64.0f, 64.0f};
    CGVec2 m_vRealTileSize{64.0f, 64.0f};
    float m_fRadius = 50.0f;
    float m_fStartAngel = 0.0f;
    int32_t m_nGenerateShift = 10;
    bool m_blEditingMode = false;

protected:
    ~CGGameGraphLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;

private:
    int32_t CountMisplaced() const;

    int32_t m_nMisplaced = 0;
    TRefArray<CGGraphNode> m_arrNodes;
    CGVec2 m_vMoveOffset;
    int32_t m_nEmpty = -1;
    int32_t m_nHover = -1;
    int32_t m_nMoving = -1;
    TRefPtr<CGERTexture> m_pTexture;
    float m_fTexWidth = 0.0f;
    float m_fTexHeight = 0.0f;
    float m_fMoveTime = 0.0f;
};

} // namespace DI20
