/*
 * Release deletes the object once its count reaches zero or below.
 */
#include "engine/core/ref_counter.h"

namespace DI20 {

CRefCounter::~CRefCounter() = default;

int32_t CRefCounter::Release() {
    const int32_t count = --m_nRefCount;
    if (count <= 0) delete this;
    return count;
}

} // namespace DI20
