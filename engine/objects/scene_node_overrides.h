// The override group a scene node with children of its own (a container, a frame, an object holding
// an icon) declares in one line of its class body; the class defines each function of it.
#pragma once

#include <cstdint>

// The child list of a scene node: the child at an index, adding one, removing one by index and by
// object, the index of a child.
#define DI20_SCENE_NODE_CHILD_OVERRIDES                                                                      \
    CGLevelObject* GetChild(int32_t index) override;                                                         \
    bool AddChild(CGLevelObject* child) override;                                                            \
    bool RemoveChildAt(int32_t index) override;                                                              \
    bool RemoveChild(CGLevelObject* child) override;                                                         \
    int32_t IndexOfChild(CGLevelObject* child) override
