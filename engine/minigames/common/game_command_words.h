// The skip and reset words of the games that take both spellings without regard to case:
// "skip_btn" or "btn_skip", "reset" or "btn_reset". A command without text equals the first word
// tested, so it skips.
#pragma once

namespace DI20 {

class CGString;

enum class EGameCommandWord {
    None,
    Skip,
    Reset
};

EGameCommandWord MatchSkipOrReset(const CGString& command);

} // namespace DI20
