// The flag words of a mini-game.
#include "engine/minigames/common/minigame_flag_words.h"

#include "engine/minigames/common/mini_game.h"

namespace DI20 {

void SetGameFlagWords(CGLevelObject& game, uint32_t flags, uint32_t availableFlags) {
    game.m_nFlags = flags;
    game.m_nAvailableFlags = availableFlags;
}

void CleanUpGameWithFlags(CGMiniGameLevelObject& game, uint32_t flags, uint32_t availableFlags) {
    // Calls the family base's CleanUp by qualified name, so a game's own CleanUp override can call
    // this without calling itself again; the flag words are set afterwards, so whatever the base
    // clean-up leaves in them is overwritten.
    game.CGMiniGameLevelObject::CleanUp();
    SetGameFlagWords(game, flags, availableFlags);
}

} // namespace DI20
