// DI20::CGGameSimpleRotateRectLevelObject (class id 49, "simple_rotaterect_"): the rotate-rect
// puzzle with every inner grid corner as a turn point. The shuffle makes counter-clockwise turns at
// random blocks (each undone by one click there); a click picks the block by the quarter of the
// cell it lands in. Row and column counts are stored as set (odd and small counts stay); with fewer
// than two rows or columns the shuffle makes no turn.
#pragma once

#include "engine/minigames/rotation/game_rotate_rect_level_object.h"

namespace DI20 {

class CGGameSimpleRotateRectLevelObject : public CGGameRotateRectLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 49;

    CGGameSimpleRotateRectLevelObject() : CGGameRotateRectLevelObject(u"simple_rotaterect_", kClassID) {}

    int32_t GetClassID() override { return 1120; }
    int32_t TurnPointAt(float x, float y) const override;
    int32_t GridCount(int32_t value) const override { return value; }

    // The counter-clockwise quarter turn of block k, the inverse of QuarterTurn.
    void QuarterTurnBack(int32_t k);

protected:
    void ScrambleTiles(int32_t turns) override;
};

} // namespace DI20
