// DI20::CGEnvBoardRecordLevelObject: the record tail the environment-board games of this family
// share. A level record carries each element's geometry, the particle systems and the two sound
// names; a state record the two sound names and the elements' positions (the geometries go to the
// second stream).
#pragma once

#include "engine/minigames/common/env_board_level_object.h"

namespace DI20 {

class CGEnvBoardRecordLevelObject : public CGEnvBoardLevelObject {
protected:
    using CGEnvBoardLevelObject::CGEnvBoardLevelObject;

    // The step names the environment array in a failure.
    void WriteEnvBoardTail(CGRecordWriter& w, bool state, const char16_t* step);
    void ReadEnvBoardTail(CGRecordReader& r, bool state, CGERenderer* renderer, bool build,
                          const char16_t* step);
};

} // namespace DI20
