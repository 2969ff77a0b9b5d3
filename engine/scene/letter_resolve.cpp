// Resolution of letters against the frames from a start frame up to the root and the level's
// system variables.
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"

namespace DI20 {

bool CGLetter::Resolve(CGLevelFrame* start, uint32_t flags, bool byValue) {
    if (!start) return false;
    const uint32_t logic = flags & kLetterLogicBits;
    const uint32_t rest = flags & ~kLetterLogicBits;
    const int32_t count = GetCandidateCount();
    for (CGLevelFrame* frame = start; frame; frame = frame->PeekParentFrame()) {
        for (int32_t i = 0; i < count; ++i) {
            const char16_t* name = GetCandidate(i);
            const auto object =
                TRefPtr<CGLevelObject>::Adopt(m_blNot ? frame->FindChildWithFlagsExcept(name, rest, logic)
                                                      : frame->FindChildWithFlags(name, flags));
            if (object) {
                SetObject(object);
                return true;
            }
            TRefPtr<CGBasicLogicVariable> variable;
            if (!byValue) {
                variable = TRefPtr<CGBasicLogicVariable>::Adopt(frame->FindLogicVariable(name));
            } else if (m_blNot) {
                variable = TRefPtr<CGBasicLogicVariable>::Adopt(frame->FindFalseLogicVariable(name));
            } else {
                variable = TRefPtr<CGBasicLogicVariable>::Adopt(frame->FindTrueLogicVariable(name));
            }
            if (variable) {
                SetVariable(variable);
                return true;
            }
        }
    }
    CGLevel* level = start->PeekLevel();
    if (!level) return false;
    for (int32_t i = 0; i < count; ++i) {
        const auto variable =
            TRefPtr<CGBasicLogicVariable>::Adopt(level->FindSystemVariable(GetCandidate(i)));
        if (variable && (!byValue || variable->GetValue() != m_blNot)) {
            SetVariable(variable);
            return true;
        }
    }
    return false;
}

} // namespace DI20
