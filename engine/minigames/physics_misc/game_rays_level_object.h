// DI20::CGGameRaysLevelObject (class id 10016, "Game Rays"): a light-ray puzzle. Balls of the kinds
// of a palette lie on the board, each sending rays in up to four directions that turn with it.
// While idle the player turns balls by dragging around them; a click on the main source starts
// the light. Rays grow from the main source; a ray that reaches a ball lights it (it sends its own
// rays), is reflected by it (mirror), turns it to stone (stonable) or fails the game (stone). With
// no ray growing any more the game ends: solved (0xC1) when every ball that must be lit is lit,
// failed otherwise; a ray whose tip leaves the game rect fails it at once. A failed game sends
// its "On Incorrect Events". Every position is relative to m_vPos; angles grow clockwise.
//
// Ball kinds and selections that name no entry are skipped everywhere (such a ball is hit only at
// its centre, is not drawn and counts as lit); every use of an index is checked. A record written
// while the rays ran carries no rays, so it reads back idle. A ray grows in at most
// kRayMaxSubSteps sub-steps per update, and a tip that is not a number counts as outside the
// game rect, so neither a huge nor a broken speed or angle keeps an update or the game running.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/minigames/common/array_game_level_object.h"
#include "engine/minigames/common/extra_geometry_slots.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <vector>

namespace DI20 {

class CGERTexture;
class CGEventArray;
class CGExpSimpleGeometryR;

class CGGameRaysLevelObject : public TExtraGeometrySlots<CGArrayGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10016;

    // The kinds of the palette.
    enum EBallKind : int32_t {
        Kind_Simple = 1,
        Kind_Stone = 2,
        Kind_Stonable = 4,
        Kind_DoubleTouch = 8,
        Kind_XRayOut = 16,
        Kind_MainSource = 64,
        Kind_Mirror = 128
    };
    enum EGameState : int32_t {
        State_Idle = 0,
        State_Running = 1,
        State_Finished = 2
    };
    // A ball's hit count once it is lit.
    static constexpr int32_t kLit = 100;
    // The most sub-steps one ray grows by in one update.
    static constexpr int32_t kRayMaxSubSteps = 1024;

    // A ball kind of the palette with its geometries.
    class CBallType : public TMiniGameElement<CBallType> {
    public:
        static constexpr int32_t kKindID = 0;
        CBallType() = default;

        // The record after its version word, with or without the geometries.
        void Write(CGRecordWriter& w, bool withGeometries);
        void Read(CGRecordReader& r, bool withGeometries, CGERenderer* renderer, bool build);
        void WriteGeometries(CGRecordWriter& w);
        void ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build);
        void AppendSlots(GameGeometrySlots& slots);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nType = 0;
        float m_fR = 35.0f; // also the mirror's width
        float m_fMirrorH = 16.0f;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPress;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomLocked;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomLightmap;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomRaySource;

    protected:
        ~CBallType() override;

    private:
        // The six geometry slots in record order.
        GameGeometrySlots Slots();
    };

    // One ball on the board.
    class CBall : public TMiniGameElement<CBall> {
    public:
        static constexpr int32_t kKindID = 0;
        CBall() = default;

        void Write(CGRecordWriter& w);
        void Read(CGRecordReader& r);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        CGVec2 m_vPos;
        int32_t m_nBallType = 0;
        float m_fAngle = 0.0f;
        int32_t m_nSources = 0;
        int32_t m_nHitCount = 0;
        bool m_blLocked = false;
        int32_t m_nState = 0;

    protected:
        ~CBall() override = default;
    };

    // One ray: origin + length x direction is its tip.
    struct CRay {
        CGVec2 vOrigin;
        CGVec2 vDir;
        float fLength = 0.0f;
        bool blGrowing = true;
        int32_t nSource = -1;
        CGVec2 Tip() const { return CGVec2{vOrigin.x + fLength * vDir.x, vOrigin.y + fLength * vDir.y}; }
    };

    CGGameRaysLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { Init(); }
    void Skip() override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;

    // Hit counts cleared, the stone kind found, edit and move modes off, idle, no rays.
    void Init();

    int32_t GetBallCount() const { return static_cast<int32_t>(m_arrBalls.GetCount()); }
    int32_t GetPaletteCount() const { return static_cast<int32_t>(m_arrBallPalette.GetCount()); }
    // The ball or palette entry at i (borrowed), or null.
    CBall* PeekBall(int32_t i) const;
    CBallType* PeekBallType(int32_t i) const;
    // The palette entry of a ball (borrowed), or null when its kind names none.
    CBallType* PeekTypeOf(const CBall* ball) const;
    // Appends a default entry or ball; borrowed.
    CBallType* AddBallType(int32_t kind);
    CBall* AddBall(float x, float y, int32_t type, int32_t sources);

    int32_t GetGameState() const { return m_nGameState; }
    int32_t GetStoneKindIndex() const { return m_nStoneTypeIndex; }
    const std::vector<CRay>& GetRays() const { return m_arrRays; }
    CGEventArray* PeekIncorrectEvents() const { return m_pOnIncorrectEvents; }
    CGERTexture* PeekRayTexture() const { return m_pTexRay; }
    CGERTexture* PeekMarkerTexture() const { return m_pTexMarker; }
    // Every ball that must be lit is lit.
    bool AllBallsLit() const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strTexRayFilename;
    CGString m_strTexMarkerFilename;
    bool m_blEditMode = false;
    bool m_blMoveMode = false;
    int32_t m_nSelectedBallIndex = -1;
    TRefArray<CBallType> m_arrBallPalette;
    float m_fRaySpeed = 1.0f;
    TRefArray<CBall> m_arrBalls;
    float m_fMarkerLength = 30.0f;
    float m_fMarkerBlendingTimeFactor = 1.0f;
    CGColor m_oMarkerColor;
    float m_fMarkerWidth = 10.0f;
    CGString m_strSndRay;
    CGString m_strSndRotate;
    CGString m_strSndEmmitter;

protected:
    ~CGGameRaysLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    bool CreateResources() override;
    void ReleaseTextures() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void WriteObjects(CGRecordWriter& w) override;
    void ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) override;

private:
    // The first ball (array order, skipping the excluded index) that holds the point; borrowed.
    CBall* FindBallAt(const CGVec2& p, int32_t excluded) const;
    int32_t IndexOfBall(const CBall* ball) const;
    void EmitRays(CBall* ball);
    void StartRays(CBall* ball);
    void CheckFinished();
    void ClearBallStates();
    void SendIncorrectEvents();
    // Plays the sound id through the effect player unless it plays already.
    void PlayOnce(const CGString& id);
    // The hit pass's outcome for one growing ray.
    void ResolveHit(size_t ray);
    void RenderBall(CGERenderer* renderer, CBall* ball, CBallType* type);
    // The palette's geometries.
    GameGeometrySlots ExtraGeometrySlots() override;

    TRefPtr<CGEventArray> m_pOnIncorrectEvents;
    TRefPtr<CGERTexture> m_pTexRay;
    TRefPtr<CGERTexture> m_pTexMarker;
    int32_t m_nGameState = State_Idle;
    std::vector<CRay> m_arrRays;
    int32_t m_nStoneTypeIndex = -1;
    CGVec2 m_vLastMouse;
    float m_fMarkerTimer = 0.0f;
    float m_fMarkerBlend = 1.0f;
};

} // namespace DI20
