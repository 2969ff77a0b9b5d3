// DI20::CGGamePipeLevelObject (class id 34, "Game Pipe"): the turn-the-pieces puzzle. Each piece is
// a geometry of its own, turned away from home by whole sectors; a click turns the piece under the
// pointer (the least depth of those hit) one sector further, and after m_nSectorsCount clicks it is
// home again. When every piece is home the game completes. Start scatters the pieces, leaving none
// at home; with fewer than two sectors nothing is scattered and only the skip completes.
//
// The pieces come from the level record only (or AddPiece); the state record keeps the sectors in
// its main stream and the geometries in its second stream.
#pragma once

#include "engine/minigames/turning/pipe_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGamePipeLevelObject : public CGPipeGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 34;

    CGGamePipeLevelObject();

    int32_t GetClassID() override { return 1036; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return m_nAwayCount > 0; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    void Start() override { Scatter(); }
    bool Render(CGERenderer* renderer) override;
    // Every piece home, the sound and completion.
    void Skip() override;

    // Every piece one to n - 1 sectors from home at random; the flags are not touched.
    void Scatter();
    // Appends a piece holding the geometry (a reference added; null is refused), at home.
    bool AddPiece(CGExpSimpleGeometryR* geometry);
    // The piece under the level point (the least depth), or -1.
    int32_t FindPieceAt(float x, float y);

    int32_t GetPieceCount() const { return static_cast<int32_t>(m_arrPieces.size()); }
    uint32_t GetSector(int32_t i) const { return m_arrPieces[static_cast<size_t>(i)].nSector; }
    int32_t GetAwayCount() const { return m_nAwayCount; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nSectorsCount = 4;

protected:
    ~CGGamePipeLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    struct SPiece {
        TRefPtr<CGExpSimpleGeometryR> pGeometry;
        float fStep = 0.0f;
        uint32_t nSector = 0;
    };

    void ClearPieces();
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    // The geometry's own matrix preceded by the piece's turn, for one draw or hit test; answers
    // the matrix to put back.
    static CGMatrix TurnPiece(SPiece& piece);

    std::vector<SPiece> m_arrPieces;
    int32_t m_nAwayCount = 0;
};

} // namespace DI20
