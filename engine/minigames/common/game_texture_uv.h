// Taking a mini-game's one picture: the texture held with the share of it the picture fills.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"

namespace DI20 {

class CGERTexture;

// Takes loaded (a new reference, or null) into slot and, when there is one, its UV scale into uv
// (uv keeps its value otherwise); true when a texture was taken.
bool TakeGameTexture(TRefPtr<CGERTexture>& slot, CGVec2& uv, CGERTexture* loaded);

} // namespace DI20
