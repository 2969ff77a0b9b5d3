// DI20::CGGameHanoiTowerLevelObject (class id 10013, "Game Hanoi Tower"): the tower of Hanoi. Three
// towers (start, middle, target), each a rectangle in which rings stack upwards from its bottom
// edge. The player drags the top ring of a tower and drops it in a tower's rectangle: the drop is
// accepted on an empty tower or on a top ring at least as wide, else the ring goes back to the
// tower it came from. Every ring on the target tower completes the puzzle.
//
// Tower rectangles and ring positions are in the puzzle's own space: pointer points are taken
// relative to m_vPos, while drawing also moves by the centre of the game rect.
//
// The state record keeps the towers in its main stream (each ring's position, size and look) and
// the rings' geometries in its second stream.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameHanoiTowerLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10013;

    class CRing : public TMiniGameElement<CRing> {
    public:
        static constexpr int32_t kKindID = 0;

        bool Render(CGERenderer* renderer, float alpha);
        // The ring's box holds the point (edges included).
        bool HitTest(float x, float y) const;
        // Geometry 0 (normal) or 1 (over), holding a new reference; the normal one also sets the
        // size to its bounds ((0, 0) without faces), a null one leaves the size.
        void SetGeometry(int32_t index, CGExpSimpleGeometryR* geometry);
        CGExpSimpleGeometryR* PeekGeometry(int32_t index) const { return index == 0 ? m_pNorm : m_pOver; }

        void Save(CGRecordWriter& w);
        void Load(CGRecordReader& r, CGERenderer* renderer, bool build);
        void SaveState(CGRecordWriter& main, CGRecordWriter* second);
        void LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, bool build);
        void CreateResources(CGERenderer* renderer);
        void OnRecreateResources(CGERenderer* renderer, int32_t kind);
        void OnFreeResources(CGERenderer* renderer, int32_t kind);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pOver;
        bool m_blDrawRect = false;
        CGVec2 m_vPos;
        CGVec2 m_vRingSize{16.0f, 16.0f};
        bool m_blOverState = false;

    protected:
        ~CRing() override;
    };

    enum ETower : int32_t {
        kTowerStart = 0,
        kTowerMiddle = 1,
        kTowerTarget = 2
    };

    CGGameHanoiTowerLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    bool IsInputConsumed() override { return true; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void Start() override { Reset(); }
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;

    // Every ring on the start tower, widest first; the completion undone.
    void Reset();
    // Every ring on the target tower, widest first; completed.
    void Skip() override;
    // Appends a ring of that size without geometries to a tower (0 start, 1 middle, 2 target);
    // the tower is not laid out. The ring, or null.
    CRing* AddRing(int32_t tower, float width, float height);

    bool IsSolved() const { return m_blSolved; }
    int32_t GetRingCount(int32_t tower) const;
    CRing* PeekRing(int32_t tower, int32_t i) const;
    CRing* PeekDraggedRing() const { return m_pDraggedRing; }
    int32_t GetDragSource() const { return m_nDragSource; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSnd; }
    CGBassSound* PeekCantMoveSound() const { return m_pCantMoveSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    bool m_blDrawTowersRects = false;
    CGRect m_rcTowerStart{-192.0f, -128.0f, -64.0f, 128.0f, 0.0f};
    CGRect m_rcTowerMiddle{-64.0f, -128.0f, 64.0f, 128.0f, 0.0f};
    CGRect m_rcTowerTarget{64.0f, -128.0f, 192.0f, 128.0f, 0.0f};
    TRefArray<CRing> m_arrTowerStart;
    TRefArray<CRing> m_arrTowerMiddle;
    TRefArray<CRing> m_arrTowerTarget;
    CGString m_strMoveSndFilename;
    CGString m_strCantMoveSndEffectFilename;

protected:
    ~CGGameHanoiTowerLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    // DoSkip; "skip_btn" / "btn_skip" and "reset_btn" / "btn_reset". Nothing once solved.
    bool OnCommand(int32_t command) override;
    bool OnCommandString(const CGString& command) override;

private:
    TRefArray<CRing>* Tower(int32_t tower);
    const CGRect& TowerRect(int32_t tower) const;
    static void LayOut(const CGRect& rc, TRefArray<CRing>& rings);
    // Moves every ring of the two other towers (from the bottom up) and the dragged ring onto the
    // tower, which is then sorted widest first and laid out.
    void Gather(int32_t tower);
    // The dragged ring back on its source tower (released when the source names none).
    void ReturnDragged();
    void ReleaseDragged();
    void SolvedCheck();
    void ReleaseRings();
    // Every ring, the dragged one first, then tower by tower from the bottom.
    template <class F>
    void ForEachRing(F f);

    bool m_blSolved = false;
    TRefPtr<CRing> m_pDraggedRing;
    int32_t m_nDragSource = -1;
    TRefPtr<CGBassSound> m_pMoveSnd;
    TRefPtr<CGBassSound> m_pCantMoveSnd;
};

} // namespace DI20
