// DI20::CGGameGearWheelLevelObject (class id 27, "Game Gear Wheel"): the gear-train puzzle. Axes
// stand in the game rect; fixed wheels sit on theirs, loose wheels lie beside them. In play (mode 1)
// a press picks a loose wheel up, the mouse carries it and the next press drops it: close enough to
// a free axis it seats there with the sound, anywhere else it goes back to its resting place. The
// first wheel turns all the time (one radian per second); every wheel reached from axis 0 by an
// unbroken chain of meshing wheels turns with it, by the ratio of the tooth counts and in the
// opposite sense on odd axes. When every axis carries a wheel and each neighbouring pair meshes
// (axis distance = module x (teeth + teeth) / 2 within the hook tolerance) the game completes.
//
// The editing modes serve the level designer: mode 2 turns a wheel and lays the axes after it out
// along its angle, mode 3 moves a wheel's resting place, mode 4 turns a wheel to set its axis's
// resting angle. Wheels are DI20::CGGearWheel elements of the editor array "m_arrWheels".
//
// A saved level keeps wheels, axes, angles and the solved mark and is not started again. A wheel
// with fewer than one tooth (the editor's default) loads but neither meshes nor turns; a wheel
// whose axis index names no axis of the record loads unseated.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/texture_record_overrides.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGearWheel : public TMiniGameElement<CGGearWheel> {
public:
    static constexpr int32_t kKindID = 1100;

    // The geometry's hit test (x, y in game coordinates) under the wheel matrix of its angle and
    // current position; false without a geometry.
    bool HitTest(float x, float y, float* depth);
    // Turn by angle about z, then the move to position.
    static CGMatrix WheelMatrix(float angle, const CGVec3& position);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nTooth = 0;
    CGVec3 m_vAxisPos;
    CGVec3 m_vDefPos;
    bool m_blDrag = true;
    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;

    // Run-time state (records only).
    float m_fDefAngle = 0.0f;
    float m_fAngle = 0.0f;
    bool m_blDriven = false;
    int32_t m_nAxis = -1;
    CGVec3 m_vCurPos;

protected:
    ~CGGearWheel() override;
};

class CGGameGearWheelLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 27;

    enum EMode : int32_t {
        MODE_PLAY = 1,
        MODE_AXIS_POS = 2,
        MODE_DEF_POS = 3,
        MODE_DEF_ANGLE = 4
    };

    // One axle: its point (game coordinates), the wheel on it (index into the wheels, -1 free) and
    // the resting angle it gives that wheel.
    struct SAxis {
        CGVec3 vPos;
        int32_t nWheel = -1;
        float fAngle = 0.0f;
    };

    CGGameGearWheelLevelObject();

    int32_t GetClassID() override { return 1101; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return !m_blSolved; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void Start() override { InitGame(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_rcGame.z + m_vPos.z; }
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    void OnParamsChanged() override { RecalcPositions(); }

    int32_t AddArrayElement(const char16_t* name) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;

    // The start routine: one axis per wheel (fixed wheels on theirs), the wheels placed for the
    // mode, loose wheels resting on their own axis seated, the chain tested.
    void InitGame();
    // Places the wheels for the mode (and sets m_nMode).
    void ApplyMode();
    // The win test; marks the driven wheels and completes a full meshing train.
    void CheckChain();
    bool DoWheelsMesh(const CGGearWheel& a, const CGGearWheel& b) const;
    // Turns the first wheel by dt radians and the driven wheels with it.
    void TurnTrain(float dt);
    // Lays the axes out from the first along each wheel's angle.
    void RecalcPositions();
    // Every wheel on its own axis, all driven, and completion.
    void Skip() override;

    int32_t GetWheelCount() const { return static_cast<int32_t>(m_arrWheels.GetCount()); }
    CGGearWheel* PeekWheel(int32_t i) const {
        return i >= 0 && i < GetWheelCount() ? m_arrWheels.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    const std::vector<SAxis>& GetAxes() const { return m_arrAxes; }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetHeldIndex() const { return m_pHeld ? m_nHeld : -1; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nMode = MODE_PLAY;
    float m_fModule = 0.0f;
    CGString m_strAxisTexFilename;
    CGRect m_rcAxis;
    float m_fPosEpsilon = 10.0f;
    float m_fHookEpsilon = 2.0f;
    CGString m_strSndFilename;

protected:
    ~CGGameGearWheelLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;

private:
    static bool IsWheels(const char16_t* name);
    SAxis* AxisAt(int32_t i);
    // The wheel on the axis, or null (no axis, free, or an occupant naming no wheel).
    CGGearWheel* WheelOnAxis(int32_t i);
    // The wheel under the point in game coordinates (the least depth, the first on a tie), or -1.
    int32_t FindWheelAt(float x, float y);
    // The wheel's index in the array, or -1.
    int32_t IndexOfWheel(const CGGearWheel* wheel) const;
    void TakeWheel(int32_t index);
    void ReleaseHeldWheel();
    // Seats the wheel on the first free axis near it; true when it seated.
    bool DropOnAxis(CGGearWheel* wheel);
    void SeatWheelsAtOwnAxes();
    void TurnWheel(int32_t index, float amount);
    void DrawAxis(CGERenderer* renderer, const SAxis& axis, uint32_t colour);
    static void DrawWheel(CGERenderer* renderer, CGGearWheel& wheel, const CGMatrix& place);
    void ReleaseWheels();
    // After a read: toothless wheels and wheels on no axis get a log line; the latter lie loose.
    void CheckReadWheels();

    TRefArray<CGGearWheel> m_arrWheels;
    std::vector<SAxis> m_arrAxes;
    bool m_blSolved = false;
    TRefPtr<CGGearWheel> m_pHeld;
    int32_t m_nHeld = -1;
    CGVec3 m_vLastMouse;
    TRefPtr<CGERTexture> m_pAxisTexture;
    CGVec2 m_vAxisUV{1.0f, 1.0f};
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20
