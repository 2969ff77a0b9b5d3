// The font of the text-object suites: a recording font made from the fixture writer's ten-pixel
// font without its picture (the objects only measure with it; draws are recorded, not painted).
#pragma once

#include "engine/core/ref_counter.h"
#include "tests/engine/render/font_test_support.h"

namespace objects_test {

// A font of class T (a recording font) created on renderer from spec, picture left out.
template <class T = rendertest::CRecordingFont>
DI20::TRefPtr<T> MeasuringFont(DI20::CGERenderer* renderer,
                               renderfix::FontSpec spec = renderfix::TenPixelFont()) {
    spec.hasPicture = false;
    auto data = rendertest::ReadFontData(spec);
    auto font = DI20::TRefPtr<T>::Adopt(new T);
    font->Create(renderer, data.Get());
    return font;
}

} // namespace objects_test
