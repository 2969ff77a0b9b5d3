// Fonts for the renderer's font, text-block and frames-per-second tests: font data read from the
// fixture writer's bytes, and a renderer font that records its DrawText calls.
#pragma once

#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/render/img_font.h"
#include "engine/render/img_font_r.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/font_writer.h"

#include <string>
#include <vector>

namespace rendertest {

// Font data read from the writer's bytes (null when the read fails).
inline DI20::TRefPtr<DI20::CGImgFont> ReadFontData(const renderfix::FontSpec& spec,
                                                   const char16_t* name = u"") {
    const std::vector<uint8_t> bytes = renderfix::WriteFont(spec);
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    auto font = DI20::TRefPtr<DI20::CGImgFont>::Adopt(new DI20::CGImgFont);
    if (!font->Read(&file)) return nullptr;
    font->m_strName.Assign(name);
    return font;
}

// The ten-pixel test font's data, measuring only (no picture), under the name given.
inline DI20::TRefPtr<DI20::CGImgFont> TenPixelFontData(const char16_t* name = u"") {
    renderfix::FontSpec spec = renderfix::TenPixelFont();
    spec.hasPicture = false;
    return ReadFontData(spec, name);
}

struct SDrawTextCall {
    std::u16string text;
    float x;
    float y;
    float z;
    uint32_t color;
    int32_t flags;
};

// Measures like a real font and records every DrawText call (drawing nothing).
class CRecordingFont : public DI20::CGImgFontR {
public:
    int32_t DrawText(DI20::CGERenderer*, const char16_t* szText, int32_t nLength, float x, float y, float z,
                     uint32_t nColor, int32_t nFlags) override {
        m_arrCalls.push_back({std::u16string(szText, nLength > 0 ? nLength : DI20::WideLength(szText)), x, y,
                              z, nColor, nFlags});
        return GetTextWidth(szText, nLength);
    }
    std::vector<SDrawTextCall> m_arrCalls;
};

// A new recording font of the ten-pixel data (see TenPixelFontData) for the renderer.
inline DI20::TRefPtr<CRecordingFont> MakeRecordingFont(DI20::CGERenderer* renderer,
                                                       const char16_t* name = u"") {
    auto font = DI20::TRefPtr<CRecordingFont>::Adopt(new CRecordingFont);
    font->Create(renderer, TenPixelFontData(name).Get());
    return font;
}

} // namespace rendertest
