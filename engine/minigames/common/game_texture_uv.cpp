// Taking a mini-game's one picture.
#include "engine/minigames/common/game_texture_uv.h"

#include "engine/render/texture.h"

namespace DI20 {

bool TakeGameTexture(TRefPtr<CGERTexture>& slot, CGVec2& uv, CGERTexture* loaded) {
    slot = TRefPtr<CGERTexture>::Adopt(loaded);
    if (slot) uv = slot->GetUVScale();
    return slot != nullptr;
}

} // namespace DI20
