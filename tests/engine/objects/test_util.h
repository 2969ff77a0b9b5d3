// Shared helpers of the level-object tests.
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/objects/level_object.h"

#include <gtest/gtest.h>

namespace objects_test {

// Objects and their frames, parents and children hold each other: tear down through CleanUp.
template <class T>
void Destroy(T*& object) {
    if (!object) return;
    object->CleanUp();
    object->Release();
    object = nullptr;
}

class CObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { DI20::RegisterBaseObjectClasses(); }
};

} // namespace objects_test
