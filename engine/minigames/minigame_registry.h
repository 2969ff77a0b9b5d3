// Registration of the mini-game classes with the level-object factory.
#pragma once

#include <cstdint>

namespace DI20 {

// Registers every class of this library with CGLevelObject::RegisterObjectClass. Called at
// start-up (and by the suites) before a level is read; safe to call more than once.
void RegisterMiniGameClasses();
// The registered class ids, in table order: index 0 .. count - 1 (0 outside).
int32_t GetMiniGameClassCount();
int32_t GetMiniGameClassID(int32_t index);

} // namespace DI20
