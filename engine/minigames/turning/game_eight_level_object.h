// DI20::CGGameEightLevelObject (class id 18, "Game Eight"): the figure-of-eight puzzle. Two rings
// of N balls overlap at two shared places (I1, I2); each ring turns one ball step at a time on the
// command strings "circle1_left", "circle1_right", "circle2_left" and "circle2_right", carrying the
// shared balls along. Ring 1 holds value 0 everywhere when solved. The turn is animated (0.5 s a
// step); a turn of the ring that is turning adds a step, a turn of the other ring is dropped. It
// takes no mouse input and plays no sound.
//
// Ring 2 is ring 1 mirrored in the line through the shared balls: centre c2 = c1 + p1 + p2 with pk
// the offset of shared ball k from c1. Settings without a puzzle (N below 3, shared places equal or
// outside the rings) show the solved layout, ignore turns and complete by the skip.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/texture_record_overrides.h"

namespace DI20 {

class CGGameEightLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 18;

    enum ETurn : int32_t {
        Turn_None = 0,
        Turn_Circle1Left = 1,
        Turn_Circle1Right = 2,
        Turn_Circle2Left = 3,
        Turn_Circle2Right = 4,
    };

    CGGameEightLevelObject();

    int32_t GetClassID() override { return 1040; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    // The renderer only.
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Start() override { Shuffle(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    void Skip() override { Solve(); }

    // The solved layout, 4N random value turns, again while it came out solved; c2 computed.
    void Shuffle();
    // The solved layout at once and completion; a running turn animation plays on.
    void Solve();
    // A turn command; false when it was dropped.
    bool Turn(int32_t turn);
    // Whether the settings make a puzzle.
    bool IsPlayable() const;
    // The centre of ball index of ring 1 or 2 at rest, turned on by extra radians.
    CGVec3 BallCentre(int32_t ring, int32_t index, float extra = 0.0f) const;

    int32_t GetValue(int32_t ring, int32_t index) const {
        return (ring == 1 ? m_arrCircle1 : m_arrCircle2).GetAt(static_cast<uint32_t>(index));
    }
    int32_t GetZeroCount() const { return m_nZeroCount; }
    int32_t GetRotation() const { return m_nRotation; }
    float GetRotationLeft() const { return m_fRotationLeft; }
    const CGVec3& GetCircle2Pos() const { return m_vCircle2Pos; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGString m_strTexFilename;
    CGRect m_rcBall;
    CGVec3 m_vCircle1Pos;
    int32_t m_nBallsCount = 10;
    float m_fCircleRad = 0.0f;
    int32_t m_nIntersectID1 = 1;
    int32_t m_nIntersectID2 = 5;

protected:
    ~CGGameEightLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

private:
    float Step() const;
    void SetSolvedLayout();
    void ComputeCircle2();
    // The value change of a turn (shared values copied; ring-2 turns update the zero count).
    void ChangeValues(int32_t turn);
    int32_t CountZeros() const;

    TValueArray<int32_t> m_arrCircle1;
    TValueArray<int32_t> m_arrCircle2;
    CGVec3 m_vCircle2Pos;
    int32_t m_nZeroCount = 0;
    int32_t m_nRotation = Turn_None;
    float m_fRotationLeft = 0.0f;
    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vTexUV{1.0f, 1.0f};
};

} // namespace DI20
