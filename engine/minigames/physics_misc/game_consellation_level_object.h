// DI20::CGGameConsellationLevelObject (class id 10030, "Game Consellation"): a memory puzzle. The
// sky shows a constellation, stars joined by lines, for a few seconds; then the lines vanish, decoy
// stars join the example's (placed by the designer and at random), background stars fly out from
// the centre under a fading flash and the sky starts to turn, the star field one way and the
// background the other. The player redraws the lines by pressing on a star and releasing on
// another (or clicking one, then the other); a press on a line removes it; moving onto a star
// sends a wave out of it. The puzzle is solved once every example line is among the player's, in
// either direction (extra lines do not count against the player). The skip command shows the
// example at once and completes.
//
// Three editor modes place the example's stars, the fixed decoys and the example's lines on the
// board. The level record carries the designer's data only; a game read from a saved level that is
// not completed starts its board afresh (showing the example again), a completed one stays idle.
#pragma once

#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/mini_game.h"

#include <vector>

namespace DI20 {

class CGERTexture;
class CGExpSimpleGeometryR;

class CGGameConsellationLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10030;

    // A star type: three geometries (at rest, under the pointer, selected) and a wave.
    class CStarType : public TGeometrySlotElement<CStarType> {
    public:
        static constexpr int32_t kKindID = 0;
        static constexpr const char16_t* kSlotStep = u"star geometry";
        CStarType() = default;

        // Holds both, releasing the ones held before.
        virtual void SetServices(CGERenderer* renderer, CGSndManager* sound);
        // The settings both records carry (the state record in its main stream, its second stream
        // carrying the geometries): version 1, the wave's distance, speed, texture name and colour.
        void WriteFields(CGRecordWriter& w);
        void ReadFields(CGRecordReader& r);
        // Releases the texture, the services and the geometries; empties the file name.
        void CleanUp();
        // Loads the wave texture by name; false without a renderer.
        bool LoadWaveTexture();
        CGERTexture* PeekWaveTexture() const { return m_pWaveTexture; }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        float m_fWaveDistance = 20.0f;
        float m_fWaveSpeed = 10.0f;
        CGColor m_oWaveColor{1.0f, 1.0f, 1.0f, 1.0f};
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPress;
        CGString m_strTexWaveFilename;

    protected:
        ~CStarType() override;

    private:
        GameGeometrySlots Slots() override { return {&m_pGeomNorm, &m_pGeomOver, &m_pGeomPress}; }

        TRefPtr<CGERTexture> m_pWaveTexture;
        TRefPtr<CGERenderer> m_pRenderer;
        TRefPtr<CGSndManager> m_pSndManager;
    };

    // A star in board coordinates: kind 0 drawn with the main type, 1 with the background type.
    struct ConsellationStar {
        float x = 0.0f;
        float y = 0.0f;
        int32_t nKind = 0;
        float fWaveTime = 100000.0f;
    };
    // A line between two stars of its list.
    struct ConsellationEdge {
        int32_t nFirst = 0;
        int32_t nSecond = 0;
    };
    enum EPhase : int32_t {
        PHASE_IDLE = -1,
        PHASE_SHOWING = 0,
        PHASE_PLAYING = 1,
        PHASE_EDITING = 3
    };

    CGGameConsellationLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Start() override { InitBoard(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    // The hit test: the bounding rectangle (local) holds the point, edges included; the bounding
    // rectangle: the game rect moved by the board origin, and by the parent's world position when
    // asked.
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // The translation to the board origin: m_vPos plus the middle of the game rect.
    CGMatrix GetBoardTransform() const;
    bool LoadTextures();
    // The nearest star of the list in use within 30 units of the board point, or -1 (playing and
    // editing phases only).
    int32_t PickStar(const CGVec2& p) const;
    // The nearest line in use within the edge width of the board point, beside the segment, or -1.
    int32_t PickEdge(const CGVec2& p) const;
    void InitBoard();
    bool CheckSolved() const;
    void SetSolved();
    void Skip() override;
    // The level point in board coordinates (turned back by the field angle while playing).
    CGVec2 ToBoard(float x, float y) const;
    // The board point of a field star at the level: the origin plus the star turned by the field
    // angle while playing.
    CGVec2 ToLevel(const CGVec2& s) const;

    int32_t GetPhase() const { return m_nPhase; }
    bool IsSolved() const { return m_blSolved; }
    float GetClock() const { return m_fClock; }
    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetHoveredStar() const { return m_nHoveredStar; }
    int32_t GetHoveredEdge() const { return m_nHoveredEdge; }
    CGERTexture* PeekEdgeTexture() const { return m_pEdgeTexture; }
    CGERTexture* PeekMarkerTexture() const { return m_pMarkerTexture; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGameConsellationLevelObject() override;
    bool CreateResources() override { return LoadTextures(); }
    void ReleaseTextures() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    bool OnCommandString(const CGString& command) override;

private:
    static bool SetMode(CEditParams* self, bool CGGameConsellationLevelObject::*mode, bool on);
    bool ExampleView() const;
    bool EditingStars() const { return m_blEditMode || m_blEdgeMode; }
    const std::vector<ConsellationStar>& PickStars() const;
    const std::vector<ConsellationStar>& DrawnStars() const;
    std::vector<ConsellationEdge>& TargetEdges() {
        return m_blEdgeMode ? m_arrExampleEdges : m_arrPlayerEdges;
    }
    const std::vector<ConsellationStar>& SelectionStars() const {
        return EditingStars() ? m_arrExampleStars : m_arrPlayStars;
    }
    // Adds the line {selected, h} unless it is there already, tests for the win, clears the selection.
    void JoinSelectedTo(int32_t h);
    // A star of the kind at a random place of the game rect.
    ConsellationStar RandomStar(int32_t kind) const;
    void WriteDesign(CGRecordWriter& w, bool withStarTypes);
    void ReadDesign(CGRecordReader& r, CGERenderer* renderer, bool build, bool withStarTypes,
                    bool* mainPresent, bool* slavePresent);
    void DrawStarWave(CGERenderer* renderer, const ConsellationStar& star, float alpha);

    // Tests draw a sky by hand.
    template <class>
    friend struct TStateProbe;

    std::vector<ConsellationStar> m_arrExampleStars;
    std::vector<ConsellationStar> m_arrPlayStars;
    std::vector<ConsellationStar> m_arrBackgroundStars;
    std::vector<ConsellationStar> m_arrNonRandomStars;
    std::vector<ConsellationEdge> m_arrExampleEdges;
    std::vector<ConsellationEdge> m_arrPlayerEdges;
    bool m_blEditMode = false;
    bool m_blEdgeMode = false;
    bool m_blNonRandomMode = false;
    CGString m_strTexEdgeFilename;
    CGColor m_oEdgeColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fEdgeWidth = 5.0f;
    CGString m_strTexMarkerFilename;
    CGColor m_oMarkerColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fMarkerWidth = 5.0f;
    TRefPtr<CStarType> m_pMainStarExample;
    TRefPtr<CStarType> m_pSlaveStarExample;
    int32_t m_nFictivStarCount = 3;
    int32_t m_nSlaveStarCount = 10;
    float m_fExampleDelay = 5.0f;
    float m_fMainStarTimeFactor = 1.0f;
    float m_fSlaveStarTimeFactor = 1.0f;

    int32_t m_nSelected = -1;
    int32_t m_nHoveredStar = -1;
    int32_t m_nHoveredEdge = -1;
    TRefPtr<CGERTexture> m_pEdgeTexture;
    TRefPtr<CGERTexture> m_pMarkerTexture;
    CGVec2 m_vPointer;
    float m_fClock = 0.0f;
    bool m_blSolved = false;
    int32_t m_nPhase = PHASE_IDLE;
};

} // namespace DI20
