// DI20::CGGameColorMuddle2LevelObject (class id 10024, "Game Color Muddle"): balls joined by edges
// that the player drags about. A pressed ball is pulled towards the pointer by a force, balls push
// each other aside and bounce off edges through the 2D physics engine, and damping slows
// everything down. Edges are textured lines between pairs of balls and only act as obstacles. The
// puzzle has no goal: it never completes, and ignores skip and reset.
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/physics_2d.h"

#include <vector>

namespace DI20 {

class CGBassSound;
class CGERTexture;
class CGExpSimpleGeometryR;

class CGGameColorMuddle2LevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10024;

    // A ball: a physics circle with its number and the index of its look.
    class CGBallNode2 : public CGGamePhysics2DObjectCircle {
    public:
        const CGParamTable* GetParamTable() override { return &s_paramTable; }
        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nNodeID = 0;
        int32_t m_nGeomID = -1;

    protected:
        ~CGBallNode2() override = default;
    };

    // An edge: a physics link between the balls of two indexes.
    class CGGraphEdge2 : public CGGamePhysics2DObjectLink {
    public:
        const CGParamTable* GetParamTable() override { return &s_paramTable; }
        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nBall_1 = -1;
        int32_t m_nBall_2 = -1;
        uint32_t m_dwEdgeColor = 0; // editor only

    protected:
        ~CGGraphEdge2() override = default;
    };

    // The look of a ball: a normal and an over geometry.
    class CGGeometry2 : public TMiniGameElement<CGGeometry2> {
    public:
        static constexpr int32_t kKindID = 0;
        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;
        // Releases both geometries.
        virtual void Clear();

        int32_t m_nID = 0;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        uint32_t m_dwEdgeColor = 0; // editor only

    protected:
        ~CGGeometry2() override;
    };

    CGGameColorMuddle2LevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // No skip, no reset: every event is left to the level-object base.
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    bool IsInputConsumed() override { return true; }
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    void Start() override { InitGame(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    bool LoadSounds() override { return LoadMoveSound(); }
    // The three lists as editor arrays ("m_arrBalls", "m_arrEdges", "m_arrGeometry"): a new ball or
    // look is numbered one above the last; one inserted takes the number at its index and the
    // numbers from there on go up by one.
    DI20_EDIT_PARAM_LIST_OVERRIDES;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;
    // The state record: the lists' main parts in the main stream, the looks' geometries in the
    // second stream.
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // Builds the physics from the lists (the engine is made on the first call).
    void InitGame();
    // The first ball under the level point, or -1.
    int32_t BallAt(float x, float y) const;
    bool LoadEdgeTexture();
    bool LoadMoveSound();
    // The physics clock of engines made from now on (tests); empty for the performance counter.
    void SetPhysicsClock(Physics2DClock clock) { m_clock = std::move(clock); }

    // Appends a ball (numbered by its position), an edge or a look; one reference each.
    CGBallNode2* AddBall(float x, float y, int32_t geomId);
    CGGraphEdge2* AddEdge(int32_t ball1, int32_t ball2);
    CGGeometry2* AddGeometry(CGExpSimpleGeometryR* norm, CGExpSimpleGeometryR* over);

    int32_t GetBallCount() const { return static_cast<int32_t>(m_arrBalls.size()); }
    CGBallNode2* GetBall(int32_t i) const;
    int32_t GetEdgeCount() const { return static_cast<int32_t>(m_arrEdges.size()); }
    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetHovered() const { return m_nHovered; }
    CGGamePhysics2DEngine* PeekEngine() const { return m_pEngine; }
    CGERTexture* PeekEdgeTexture() const { return m_pEdgeTexture; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strTexEdgeFilename;
    CGString m_strSndEffectFilename;
    bool m_blEditingMode = false;
    float m_fMaxVelocity = 140.0f;
    float m_fFriction = 0.001f;

protected:
    ~CGGameColorMuddle2LevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    static bool SetFriction(CEditParams* self, const void* value);
    void DragPull();
    void ClearLists();
    // The record head: the version word (1 in a state record), the ID, the position, the rect and
    // the two file names; reading it empties the lists.
    void WriteHead(CGRecordWriter& w, bool state);
    void ReadHead(CGRecordReader& r, bool state);
    GameGeometrySlots GeometrySlots();

    std::vector<TRefPtr<CGBallNode2>> m_arrBalls;
    std::vector<TRefPtr<CGGraphEdge2>> m_arrEdges;
    std::vector<TRefPtr<CGGeometry2>> m_arrGeometry;
    int32_t m_nSelected = -1;
    int32_t m_nHovered = -1;
    bool m_blLocked = false;
    CGVec2 m_vCursor;
    TRefPtr<CGERTexture> m_pEdgeTexture;
    TRefPtr<CGBassSound> m_pMoveSound;
    TRefPtr<CGGamePhysics2DEngine> m_pEngine;
    Physics2DClock m_clock;
};

} // namespace DI20
