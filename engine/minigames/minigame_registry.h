// Registration of the mini-game classes with the level-object factory.
#pragma once

namespace DI20 {

// Registers every class of this library with CGLevelObject::RegisterObjectClass. Called at
// start-up (and by the suites) before a level is read; safe to call more than once.
void RegisterMiniGameClasses();

} // namespace DI20
