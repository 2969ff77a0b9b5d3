// Registration of the scene utilities: the fish layer (30), the path (37), the edit string (38), the
// active mesh (42), the sequence trigger (51), the effect object (53), the video object (56), the
// sound palette (58) and the dialog player (59). Safe to call more than once.
#pragma once

namespace DI20 {

void RegisterSceneUtilityObjectClasses();

} // namespace DI20
