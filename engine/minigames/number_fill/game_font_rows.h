// The font rows of the number games that write their numbers and clues in a font: the font name
// (the game loads its font again after a set) and the text anchors of the numbers.
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/render/text_flags.h"

namespace DI20 {

// Name is the game's font-name member, Reload the member that loads the font again.
template <auto Name, auto Reload>
constexpr CGParamRow GameFontNameRow() {
    return ParamRow(u"m_strFontName", EPT_STRING, u"Font Name")
        .Member<Name>()
        .Set(&minigame_rows::SetNameAndRun<Name, Reload>);
}

template <auto Anchors>
constexpr CGParamRow GameTextAnchorsRow() {
    return ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<Anchors>()
        .Flags(kTextFlagNames, kTextFlagValues);
}

} // namespace DI20
