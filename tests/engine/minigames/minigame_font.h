// The fonts of the mini-game suites: the ten-pixel test font, measuring only (no picture), that
// records what it is asked to draw.
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/font_test_support.h"

namespace minigametest {

// A new recording ten-pixel font for the renderer.
inline DI20::TRefPtr<rendertest::CRecordingFont> MakeRecordingFont(DI20::CGERenderer* renderer) {
    renderfix::FontSpec spec = renderfix::TenPixelFont();
    spec.hasPicture = false;
    auto data = rendertest::ReadFontData(spec);
    auto font = DI20::TRefPtr<rendertest::CRecordingFont>::Adopt(new rendertest::CRecordingFont);
    font->Create(renderer, data.Get());
    return font;
}

} // namespace minigametest
