#include "engine/core/scramble.h"

#include "engine/core/cg_file.h"

namespace DI20 {

namespace {

constexpr uint32_t kScrambleHeaderSize = 136; // 4-byte tag + 132-byte signature

} // namespace

bool CheckScrambleHeader(CGFile& /*file*/) {
    return false;
}

bool WriteScrambleHeaderTo(CGFile& /*file*/) {
    return false;
}

uint32_t GetScrambleHeaderSize() {
    return kScrambleHeaderSize;
}

void ScrambleBytes(void* /*data*/, uint32_t /*n*/) {}

} // namespace DI20
