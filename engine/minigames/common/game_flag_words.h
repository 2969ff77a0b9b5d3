// A mini-game's flag words as its constructor and CleanUp set them: the flags it runs with, and as
// available those flags and the extra bits the game offers on top (fades, completion).
#pragma once

#include <cstdint>

namespace DI20 {

class CGLevelObject;

void SetGameFlags(CGLevelObject& game, uint32_t flags, uint32_t extraAvailable);
// The class id too.
void SetGameClassAndFlags(CGLevelObject& game, int32_t classId, uint32_t flags, uint32_t extraAvailable);

} // namespace DI20
