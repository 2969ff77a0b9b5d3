// The help row of a mini-game's property table: "str_object_help" answers the game's help text, a
// constant array of the game's source file (HelpTextRow<kHelpText>(u"Minigame Help")).
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"

namespace DI20 {

namespace help_text_row_detail {
template <const char16_t* Text>
void GetHelpText(CEditParams*, void* out) {
    static_cast<CGString*>(out)->Assign(Text);
}
} // namespace help_text_row_detail

template <const char16_t* Text>
constexpr CGParamRow HelpTextRow(const char16_t* caption) {
    return ParamRow(u"str_object_help", EPT_HELP_TEXT, caption).Get(&help_text_row_detail::GetHelpText<Text>);
}

} // namespace DI20
