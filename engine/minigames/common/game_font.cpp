// Fonts of the games that draw numbers or glyphs.
#include "engine/minigames/common/game_font.h"

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/events/scene_api.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

void ReloadGameFont(IGLevelFrame* frame, TRefPtr<CGImgFontR>& slot, const CGString& name) {
    if (!frame) return;
    // The frame's font is adopted without taking a further reference, and the assignment releases
    // the font held before, even when the new one is null.
    slot = TRefPtr<CGImgFontR>::Adopt(frame->GetFont(name.GetText()));
}

void DrawGameText(CGERenderer* renderer, CGImgFontR* font, const char16_t* text, float x, float y, float z,
                  uint32_t colour, int32_t flags) {
    if (!renderer || !font) return;
    CGMatrix move;
    move.SetTranslation(x, y, z);
    // The translation sits between a push and a pop, so the text is drawn at (x, y, z) and the
    // caller's world matrix is put back afterwards.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(move);
    font->DrawText(renderer, text, -1, 0.0f, 0.0f, 0.0f, colour, flags);
    renderer->PopWorldMatrix();
}

} // namespace DI20
