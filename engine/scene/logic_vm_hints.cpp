// The hint system of the VM (to be filled in).
#include "engine/scene/logic_vm.h"

namespace DI20 {

bool CGLogicVM::DoHint() {
    return false;
}

uint32_t CGLogicVM::HintStep(bool automatic) {
    (void)automatic;
    return 0;
}

bool CGLogicVM::DoHintInsideObject(bool automatic) {
    (void)automatic;
    return false;
}

uint32_t CGLogicVM::HighLightHintProduction(CGLogicPredicate* predicate, bool automatic) {
    (void)predicate;
    (void)automatic;
    return 0;
}

bool CGLogicVM::HighLightGlintObject(CGLevelObject* object) {
    (void)object;
    return false;
}

int32_t CGLogicVM::CollectHintPredicates(CGHintCandidateArray& out) {
    (void)out;
    return 0;
}

int32_t CGLogicVM::GetHintFramePaths(CGStringArray& out, const char16_t* separator) {
    (void)out;
    (void)separator;
    return 0;
}

void CGLogicVM::UpdateHintTimers(float dt) {
    (void)dt;
}

bool CGLogicVM::AutoHintCycle() {
    return false;
}

bool CGLogicVM::GlintTick() {
    return false;
}

bool CGLogicVM::GlintStep() {
    return false;
}

} // namespace DI20
