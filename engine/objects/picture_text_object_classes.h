// Registration of the plain pictures and texts: the static object (1), the text message (7), the balloon
// (29), the text string (8) and the number (13). Safe to call more than once.
#pragma once

namespace DI20 {

void RegisterPictureAndTextObjectClasses();

} // namespace DI20
