// DI20::CGGamePipeExtLevelObject (class id 43, "Game Pipe Extended"): the quarter-turn puzzle. Each
// element is a geometry shown turned by a number of quarter turns; a click turns the first element
// under the pointer one quarter further, and the puzzle completes when every element is right
// (rotation 0, or 2 for an element that looks the same after a half turn). Start turns the
// elements at random; a shuffle that leaves every element right is drawn again, and elements
// without a geometry (which can never be turned) are left right.
//
// The elements are an editor array; the state record keeps the rotations in its main stream and
// the geometries in its second stream.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/turning/pipe_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGamePipeExtLevelObject : public CGPipeGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 43;

    class CGPipeElement : public TMiniGameElement<CGPipeElement> {
    public:
        static constexpr int32_t kKindID = 0;
        CGPipeElement() = default;
        int32_t GetParamObjectClassID(const char16_t*) override { return 0; }

        // Rotation 0, or 2 when symmetric.
        bool IsRight() const { return m_nRotation == 0 || (m_blSymmetry && m_nRotation == 2); }
        // The point (in the puzzle's coordinates) in the geometry under the element's turn.
        bool HitTest(float x, float y, float* depth);
        // Holds the geometry (null releases it).
        void SetGeometry(CGExpSimpleGeometryR* geometry);
        // The geometry's own matrix preceded by the turn, for one draw or hit test; answers the
        // matrix to put back. Only with a geometry.
        CGMatrix Turn();

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
        bool m_blSymmetry = false;
        int32_t m_nRotation = 0;

    protected:
        ~CGPipeElement() override;
    };

    CGGamePipeExtLevelObject();

    int32_t GetClassID() override { return 1037; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return m_nUnsolved != 0; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    void Skip() override { Solve(); }

    // Random rotations (elements without geometry stay right), drawn again while every element
    // came out right; the flags are not touched.
    void Shuffle();
    // Every element right, the sound and completion.
    void Solve();
    // The first element under the puzzle point, or -1.
    int32_t FindElementAt(float x, float y);

    int32_t GetElementCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    CGPipeElement* PeekElement(int32_t i) const { return m_arrPuzzle.GetAt(static_cast<uint32_t>(i)); }
    int32_t GetUnsolved() const { return m_nUnsolved; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGamePipeExtLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;

private:
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;

    TRefArray<CGPipeElement> m_arrPuzzle;
    int32_t m_nUnsolved = 0;
};

} // namespace DI20
