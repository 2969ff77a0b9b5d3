// Registration of the scene controls: the button (10), the skip button (16), the sound object (4),
// the particle system (3) and the animation (2). Safe to call more than once.
#pragma once

namespace DI20 {

void RegisterSceneControlObjectClasses();

} // namespace DI20
