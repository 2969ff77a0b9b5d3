// The pen picture of the wiping and painting games.
#include "engine/minigames/common/minigame_pen.h"

#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

bool MeasurePenPicture(CGERTexture* texture, CGRect& rect, CGVec2& uv) {
    D3DSURFACE_DESC desc{};
    if (!texture || !texture->GetLevelDesc(&desc)) return false;
    uv = texture->GetUVScale();
    // The picture's own size: the padded texture's times the part it covers.
    const int32_t width = TruncToInt32(static_cast<float>(desc.Width) * uv.x + 0.5f);
    const int32_t height = TruncToInt32(static_cast<float>(desc.Height) * uv.y + 0.5f);
    rect.SetFromCenter(CGVec2{}, static_cast<float>(width / 2), static_cast<float>(height / 2), 0.0f);
    return true;
}

void DrawPenPicture(CGERenderer* renderer, CGERTexture* texture, const CGRect& rect, const CGVec2& uv,
                    float alpha) {
    renderer->DrawTexturedRect(texture, rect, MultiplyColorAlpha(0xFFFFFFFFu, alpha), 0.0f, 0.0f, uv.x, uv.y);
}

} // namespace DI20
