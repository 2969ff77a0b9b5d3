// The two flag words of a mini-game (the flags it holds and the bits made available beside them),
// set where a game is made and set back where it is cleaned up.
#pragma once

#include <cstdint>

namespace DI20 {

class CGLevelObject;
class CGMiniGameLevelObject;

// Sets the flags the game holds and the bits available beside them.
void SetGameFlagWords(CGLevelObject& game, uint32_t flags, uint32_t availableFlags);
// The clean-up most games open with: the family base's clean-up (not the game's own override),
// then the two flag words set back.
void CleanUpGameWithFlags(CGMiniGameLevelObject& game, uint32_t flags, uint32_t availableFlags);

} // namespace DI20
