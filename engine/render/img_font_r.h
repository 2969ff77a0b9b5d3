// DI20::CGImgFontR: the renderer's bitmap font, reference counted. So far it carries only what the
// renderer's frame cycle needs of it: a counted object that can be the system font of the
// frames-per-second text (CGERenderer::SetSystemFont). Metrics, glyphs, device resources and
// drawing belong to the bitmap-font code that grows this class.
#pragma once

#include "engine/core/ref_counter.h"

namespace DI20 {

class CGImgFontR : public CRefCounter {
public:
    CGImgFontR() = default;

protected:
    ~CGImgFontR() override = default;
};

} // namespace DI20
