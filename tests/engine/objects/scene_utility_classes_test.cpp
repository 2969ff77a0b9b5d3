// The scene-utility classes as the factory makes them: editor class ids, property counts, default
// IDs, flags and the names of their type table.
#include "engine/objects/level_object.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace DI20;
using namespace objects_test;

namespace {

using SceneUtilityClasses = CObjectsTest;

// Each case gives a factory class id and what a fresh object of that class must report: its type
// name, editor class id, parameter count, default ID, and both flag words.
TEST_F(SceneUtilityClasses, FactoryDefaults) {
    struct Case {
        int32_t classId;
        const char16_t* typeName;
        int32_t editorId;
        int32_t params;
        const char16_t* id;
        uint32_t flags;
        uint32_t available;
    } cases[] = {
        {30, u"Fish Layer", 1104, 60, u"fish_layer_", 0x60000006u, 0x60000006u},
        {37, u"Path", 1030, 50, u"path_", 0x20000002u, 0x20000006u},
        {38, u"Edit String", 1109, 50, u"edit_string_", 0x6u, 0xC7u},
        {42, u"Active Mesh", 1115, 44, u"mesh_", 0xC6u, 0xC6u},
        {51, u"Sequence Trigger", 1121, 48, u"sequence_trigger_", 0x0u, 0xC7u},
        {53, u"Effect", 1045, 45, u"effect_", 0x20000002u, 0x20000006u},
        {56, u"Video LO", 1051, 59, u"video_", 0x20000006u, 0x20000006u},
        {58, u"Snd Palette", 1129, 43, u"sndpalette_", 0x4u, 0x4u},
        {59, u"Dialog Player LO", 0, 54, u"dialog_", 0x60000006u, 0x60000007u},
    };
    // Each expectation prints the class id, so a failure names its case. A null object stops the
    // whole test through the ASSERT, and the remaining cases never run.
    for (const Case& c : cases) {
        CGLevelObject* object = CGLevelObject::CreateObject(c.classId);
        ASSERT_NE(object, nullptr) << c.classId;
        EXPECT_TRUE(std::u16string(CGLevelObject::GetObjectTypeName(c.classId)) == c.typeName) << c.classId;
        // The object's own class id must echo the id the factory was given.
        EXPECT_EQ(object->GetCLSID(), c.classId);
        EXPECT_EQ(object->GetClassID(), c.editorId) << c.classId;
        EXPECT_EQ(object->GetParamCount(), c.params) << c.classId;
        EXPECT_TRUE(std::u16string(object->GetID()) == c.id) << c.classId;
        EXPECT_EQ(object->m_nFlags, c.flags) << c.classId;
        EXPECT_EQ(object->m_nAvailableFlags, c.available) << c.classId;
        // Every object the factory makes is destroyed before the next case starts.
        Destroy(object);
    }
}

} // namespace
