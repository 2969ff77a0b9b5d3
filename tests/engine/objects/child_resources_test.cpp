// The device-resource calls an object passes on to its children: every child of a container, a
// path, a counter and a text message (and the children below them) hears each recreate, free and
// precache call once; a child taken out again hears nothing.
#include "engine/objects/container_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/object_class_rows.h"
#include "engine/objects/path_level_object.h"
#include "engine/objects/text_message_level_object.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace DI20;
using namespace objects_test;

namespace {

// A child that counts the resource calls it hears, and the kind of the last one.
class CResourceProbe : public CGLevelObject {
public:
    void OnRecreateResources(CGERenderer*, int32_t kind) override {
        ++m_nRecreated;
        m_nLastKind = kind;
    }
    void OnFreeResources(CGERenderer*, int32_t kind) override {
        ++m_nFreed;
        m_nLastKind = kind;
    }
    void PrecacheResources(CGERenderer*, CGSndManager*) override { ++m_nPrecached; }

    int32_t m_nRecreated = 0;
    int32_t m_nFreed = 0;
    int32_t m_nPrecached = 0;
    int32_t m_nLastKind = -1;
};

} // namespace

TEST(ChildResources, EachChildHearsEveryCallOnce) {
    enum EPlace {
        Direct,
        Nested,
        Removed
    };
    struct SCase {
        const char* name;
        CGLevelObject* (*make)();
        EPlace place; // the probe is a child, a child's child, or was a child and is no more
    };
    const SCase cases[] = {
        {"container", &NewLevelObject<CGContainerLevelObject>, Direct},
        {"path", &NewLevelObject<CGPathLevelObject>, Direct},
        {"counter", &NewLevelObject<CGCounterLevelObject>, Direct},
        {"text message", &NewLevelObject<CGTxtMsgLevelObject>, Direct},
        {"container", &NewLevelObject<CGContainerLevelObject>, Nested},
        {"counter", &NewLevelObject<CGCounterLevelObject>, Nested},
        {"counter", &NewLevelObject<CGCounterLevelObject>, Removed},
        {"container", &NewLevelObject<CGContainerLevelObject>, Removed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " place " << c.place);
        CGLevelObject* holder = c.make();
        auto* probe = new CResourceProbe;
        if (c.place == Nested) {
            auto* box = new CGContainerLevelObject;
            ASSERT_TRUE(box->AddChild(probe));
            ASSERT_TRUE(holder->AddChild(box));
            box->Release();
        } else {
            ASSERT_TRUE(holder->AddChild(probe));
            if (c.place == Removed) {
                ASSERT_TRUE(holder->RemoveChild(probe));
            }
        }

        holder->OnRecreateResources(nullptr, 2);
        if (c.place != Removed) {
            EXPECT_EQ(probe->m_nLastKind, 2);
        }
        holder->OnFreeResources(nullptr, 1);
        holder->PrecacheResources(nullptr, nullptr);
        const int32_t want = c.place == Removed ? 0 : 1;
        EXPECT_EQ(probe->m_nRecreated, want);
        EXPECT_EQ(probe->m_nFreed, want);
        EXPECT_EQ(probe->m_nPrecached, want);
        EXPECT_EQ(probe->m_nLastKind, c.place == Removed ? -1 : 1);

        Destroy(holder);
        probe->Release();
    }
}
