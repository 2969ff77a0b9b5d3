// A mini-game's flag words.
#include "engine/minigames/common/game_flag_words.h"

#include "engine/objects/level_object.h"

namespace DI20 {

void SetGameFlags(CGLevelObject& game, uint32_t flags, uint32_t extraAvailable) {
    game.m_nFlags = flags;
    // The available flags always include the running flags. For example, flags 0x5 with extra 0x8
    // give available flags of 0xD.
    game.m_nAvailableFlags = flags | extraAvailable;
}

void SetGameClassAndFlags(CGLevelObject& game, int32_t classId, uint32_t flags, uint32_t extraAvailable) {
    // The class id is set before the flag words.
    game.SetCLSID(classId);
    SetGameFlags(game, flags, extraAvailable);
}

} // namespace DI20
