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
    CGLevel* prepared = nullptr;
    for (CGLevelFrame* frame = start; frame; frame = frame->PeekParentFrame()) {
        frame->PrepareLookups();
        CGLevel* level = frame->PeekLevel();
        if (level && level != prepared) {
            level->PrepareLookups();
            prepared = level;
        }
    }
}

bool CGLetter::Resolve(CGLevelFrame* start, uint32_t flags, bool byValue) {
    PrepareLetterLookups(start);
    return ResolvePrepared(start, flags, byValue);
}

namespace {

// ResolvePrepared over the letter's candidates, each hashed once.
bool ResolveNames(CGLetter& letter, const CGHashedName* names, int32_t count, CGLevelFrame* start,
                  uint32_t flags, bool byValue) {
    const bool negated = letter.IsNot();
    // An object with the flags; a NOT letter: with the flags except the logic bits and none of
    // the logic bits.
    const uint32_t required = negated ? flags & ~kLetterLogicBits : flags;
    const uint32_t excluded = negated ? flags & kLetterLogicBits : 0;
    // A variable by value: TRUE (bit 1), a NOT letter FALSE (bit 0); otherwise any value.
    const uint32_t values = !byValue ? 3u : (negated ? 1u : 2u);
    for (CGLevelFrame* frame = start; frame; frame = frame->PeekParentFrame()) {
        for (int32_t i = 0; i < count; ++i) {
            // What is found stays held while the letter lets go of its previous resolution.
            if (CGLevelObject* object = frame->PeekPreparedChild(names[i], required, excluded)) {
                letter.SetObject(TRefPtr<CGLevelObject>(object).Get());
                return true;
            }
            if (CGBasicLogicVariable* variable = frame->PeekPreparedVariable(names[i], values)) {
                letter.SetVariable(TRefPtr<CGBasicLogicVariable>(variable).Get());
                return true;
            }
        }
    }
    CGLevel* level = start->PeekLevel();
    if (!level) return false;
    for (int32_t i = 0; i < count; ++i) {
        CGBasicLogicVariable* variable = level->PeekPreparedSystemVariable(names[i]);
        if (variable && (!byValue || variable->GetValue() != negated)) {
            letter.SetVariable(TRefPtr<CGBasicLogicVariable>(variable).Get());
            return true;
        }
    }
    return false;
}

// ResolvePrepared over the candidates of a letter that is not simple; apart, so that the simple
// letter's path keeps a small frame.
[[gnu::noinline]] bool ResolveCandidates(CGLetter& letter, CGLevelFrame* start, uint32_t flags,
                                         bool byValue) {
    const int32_t count = letter.GetCandidateCount();
    if (count <= 0) return false;
    if (count == 1) {
        const CGHashedName name(letter.GetCandidate(0));
        return ResolveNames(letter, &name, 1, start, flags, byValue);
    }
    std::vector<CGHashedName> names;
    names.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(letter.GetCandidate(i));
    return ResolveNames(letter, names.data(), count, start, flags, byValue);
}

} // namespace

bool CGLetter::ResolvePrepared(CGLevelFrame* start, uint32_t flags, bool byValue) {
    if (!start) return false;
    // A simple letter's one name is read without the virtual calls: the VM's automatic step
    // resolves one for each rule of every frame up to the root, every tick.
    if (m_nType == LETTER_Simple) {
        const CGHashedName name(static_cast<const CGSimpleLetter*>(this)->GetName());
        return ResolveNames(*this, &name, 1, start, flags, byValue);
    }
    return ResolveCandidates(*this, start, flags, byValue);
}

} // namespace DI20
