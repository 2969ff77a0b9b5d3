// The skip and reset words of the games that take the skip words only as written, "skip_btn" or
// "btn_skip", and "reset" without regard to case ("btn_reset" is no word of theirs). A command
// without text equals the first word tested, so it skips.
#pragma once

#include "engine/minigames/common/game_command_words.h"

namespace DI20 {

EGameCommandWord MatchExactSkipOrReset(const CGString& command);

} // namespace DI20
