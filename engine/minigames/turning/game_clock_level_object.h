// DI20::CGGameClockLevelObject (class id 17, "Game Clock"): the set-the-clock puzzle. An hour hand
// and a minute hand, each a geometry that points at 12 unturned, turn about the object's position;
// the player drags a hand (button held) and it jumps to the mark at the start of the sector the
// pointer lies in. When the hour is the true hour and the minute lies within the tolerance of the
// true minute, the minute hand snaps to it and the clock completes and takes no more drags. Every
// check that finds the hands off the true time clears the completion flags again.
//
// The solved state is in no record: a clock read back starts idle and its hands can be dragged
// again. It has no textures and no sounds.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameClockLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 17;

    enum EDrag : int32_t {
        Drag_Idle = 1,
        Drag_Hour = 2,
        Drag_Minute = 3,
        Drag_Solved = 4
    };

    CGGameClockLevelObject();

    int32_t GetClassID() override { return 1085; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer*, CGSndManager*) override {}
    bool IsInputConsumed() override { return true; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z; }
    // HitTest: m_rcActiveRect moved by the position; the depth is the position's.
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    // Both hands at the true time, then the check (which completes the clock), in any state.
    void Skip() override;

    // The win test (see the class); the flags set or cleared.
    void CheckTime();
    // Holds the geometry (null allowed) as the hand, releasing the one held.
    void SetHourHand(CGExpSimpleGeometryR* hand);
    void SetMinuteHand(CGExpSimpleGeometryR* hand);
    CGExpSimpleGeometryR* PeekHourHand() const { return m_pGeomArrowHour; }
    CGExpSimpleGeometryR* PeekMinuteHand() const { return m_pGeomArrowMin; }
    int32_t GetDragState() const { return m_nDragState; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nTrueHour = 1;
    int32_t m_nTrueMin = 5;
    int32_t m_nTrueMinEpsilon = 2;
    int32_t m_nCurHour = 0;
    int32_t m_nCurMin = 0;
    CGRect m_rcActiveRect;

protected:
    ~CGGameClockLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    // The hand's turn (rotation about z) followed by the move to m_vPos plus offset.
    CGMatrix HandMatrix(float angle, float dx, float dy) const;
    float HourAngle() const;
    float MinuteAngle() const;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override {
        return {&m_pGeomArrowHour, &m_pGeomArrowMin};
    }
    void WriteHands(CGRecordWriter& w);
    void ReadHands(CGRecordReader& r, CGERenderer* renderer, bool build);

    TRefPtr<CGExpSimpleGeometryR> m_pGeomArrowHour;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomArrowMin;
    int32_t m_nDragState = Drag_Idle;
};

} // namespace DI20
