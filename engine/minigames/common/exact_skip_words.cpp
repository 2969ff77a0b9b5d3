// The skip words as written and the reset word.
#include "engine/minigames/common/exact_skip_words.h"

#include "engine/core/cg_string.h"

namespace DI20 {

EGameCommandWord MatchExactSkipOrReset(const CGString& command) {
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) return EGameCommandWord::Skip;
    if (command.CompareNoCase(u"reset") == 0) return EGameCommandWord::Reset;
    return EGameCommandWord::None;
}

} // namespace DI20
