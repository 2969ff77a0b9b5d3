// The sounds and the reset command of the resettable array games.
#include "engine/minigames/common/resettable_array_game_level_object.h"

namespace DI20 {

void CGResettableArrayGameLevelObject::CleanUp() {
    ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
}

bool CGResettableArrayGameLevelObject::OnCommandString(const CGString& command) {
    if (CGMiniGameLevelObject::OnCommandString(command)) return true;
    if (command.Compare(u"reset") != 0) return false;
    Reset();
    return true;
}

} // namespace DI20
