// Shared helpers of the level-object tests.
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/level_object.h"

#include <gtest/gtest.h>

#include <string>

namespace objects_test {

// Objects and their frames, parents and children hold each other: tear down through CleanUp.
template <class T>
void Destroy(T*& object) {
    if (!object) return;
    object->CleanUp();
    object->Release();
    object = nullptr;
}

// Sends an animation command; whether it was handled (checked against its processed flag).
inline bool SendAnimCommand(DI20::CGLevelObject* object, int32_t command) {
    auto* event = new DI20::CGAnimationEvent;
    event->m_nCmdID = command;
    const bool handled = object->HandleEvent(event);
    EXPECT_EQ(handled, event->IsProcessed()) << command;
    event->Release();
    return handled;
}

// Sends a command-string event with text (null: an empty command); expects it processed.
inline void SendCmdString(DI20::CGLevelObject* object, const char16_t* text) {
    auto* event = new DI20::CGCmdStringEvent;
    if (text) event->m_strCmdID.Assign(text);
    object->HandleEvent(event);
    EXPECT_TRUE(event->IsProcessed());
    event->Release();
}

class CObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { DI20::RegisterBaseObjectClasses(); }
};

// A text for comparisons; "(null)" for none.
inline std::u16string Text(const char16_t* text) {
    return text ? std::u16string(text) : u"(null)";
}

inline DI20::CGMatrix Translation(float x, float y, float z) {
    DI20::CGMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

} // namespace objects_test
