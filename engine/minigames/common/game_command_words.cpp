// The skip and reset words.
#include "engine/minigames/common/game_command_words.h"

#include "engine/core/cg_string.h"

namespace DI20 {

// The skip words are tested first. Unlike MatchExactSkipOrReset, every comparison here ignores
// case, and "btn_reset" also counts as reset.
EGameCommandWord MatchSkipOrReset(const CGString& command) {
    if (command.CompareNoCase(u"skip_btn") == 0 || command.CompareNoCase(u"btn_skip") == 0)
        return EGameCommandWord::Skip;
    if (command.CompareNoCase(u"reset") == 0 || command.CompareNoCase(u"btn_reset") == 0)
        return EGameCommandWord::Reset;
    return EGameCommandWord::None;
}

} // namespace DI20
