// Resolution of letters against the frames from a start frame up to the root and the level's
// system variables.
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"

#include <vector>

namespace DI20 {

void PrepareLetterLookups(CGLevelFrame* start) {
    for (CGLevelFrame* frame = start; frame; frame = frame->PeekParentFrame())
        frame->PrepareLookups();
}

bool CGLetter::Resolve(CGLevelFrame* start, uint32_t flags, bool byValue) {
    PrepareLetterLookups(start);
    return ResolvePrepared(start, flags, byValue);
}

bool CGLetter::ResolvePrepared(CGLevelFrame* start, uint32_t flags, bool byValue) {
    if (!start) return false;
    // An object with the flags; a NOT letter: with the flags except the logic bits and none of
    // the logic bits.
    const uint32_t required = m_blNot ? flags & ~kLetterLogicBits : flags;
    const uint32_t excluded = m_blNot ? flags & kLetterLogicBits : 0;
    // A variable by value: TRUE (bit 1), a NOT letter FALSE (bit 0); otherwise any value.
    const uint32_t values = !byValue ? 3u : (m_blNot ? 1u : 2u);
    const int32_t count = GetCandidateCount();
    if (count <= 0) return false;
    // Each candidate hashed once for every frame.
    constexpr int32_t kHeld = 4;
    CGHashedName held[kHeld];
    std::vector<CGHashedName> more;
    CGHashedName* names = held;
    if (count > kHeld) {
        more.resize(static_cast<size_t>(count));
        names = more.data();
    }
    for (int32_t i = 0; i < count; ++i)
        names[i] = CGHashedName(GetCandidate(i));
    for (CGLevelFrame* frame = start; frame; frame = frame->PeekParentFrame()) {
        for (int32_t i = 0; i < count; ++i) {
            // What is found stays held while the letter lets go of its previous resolution.
            if (CGLevelObject* object = frame->PeekPreparedChild(names[i], required, excluded)) {
                SetObject(TRefPtr<CGLevelObject>(object).Get());
                return true;
            }
            if (CGBasicLogicVariable* variable = frame->PeekPreparedVariable(names[i], values)) {
                SetVariable(TRefPtr<CGBasicLogicVariable>(variable).Get());
                return true;
            }
        }
    }
    CGLevel* level = start->PeekLevel();
    if (!level) return false;
    for (int32_t i = 0; i < count; ++i) {
        CGBasicLogicVariable* variable = level->PeekSystemVariable(GetCandidate(i));
        if (variable && (!byValue || variable->GetValue() != m_blNot)) {
            SetVariable(TRefPtr<CGBasicLogicVariable>(variable).Get());
            return true;
        }
    }
    return false;
}

} // namespace DI20
