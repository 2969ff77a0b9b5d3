// The text flags of the objects that show text through a bitmap font (counters, text strings,
// numbers, balloons, messages, edit fields): the names and values their property tables offer for
// the draw flags handed to CGImgFontR::DrawText and CGTextBlock.
#pragma once

#include <cstdint>

namespace DI20 {

inline constexpr int32_t kTextFlagCount = 14;
inline constexpr const char16_t* kTextFlagNames[kTextFlagCount] = {
    u"<left>",        u"<top>",          u"<hcenter>",         u"<vcenter>",       u"<right>",
    u"<bottom>",      u"<top_baseline>", u"<bottom_baseline>", u"<draw_filtered>", u"<draw_z_enable>",
    u"<draw_shadow>", u"<draw_bright>",  u"<draw_stroke_4>",   u"<draw_stroke_8>"};
inline constexpr uint32_t kTextFlagValues[kTextFlagCount] = {0,    0,    0x1,  0x2,   0x4,   0x8,   0x10,
                                                             0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};

} // namespace DI20
