// Registration of the scene controls: the button (10) and the skip button (16). Safe to call more than once.
#pragma once

namespace DI20 {

void RegisterSceneControlObjectClasses();

} // namespace DI20
