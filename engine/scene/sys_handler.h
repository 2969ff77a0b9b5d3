// DI20::CGSysHandler: a running system handler of the logic VM (a flight to the inventory, a
// replacement). It carries level objects, is updated every tick until it reports that it has
// finished, and forwards events addressed to it to its objects.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGEvent;
class CGLevelObject;

class CGSysHandler {
public:
    CGSysHandler() = default;
    CGSysHandler(const CGSysHandler&) = delete;
    CGSysHandler& operator=(const CGSysHandler&) = delete;
    virtual ~CGSysHandler();

    // Releases every carried object and frees the list.
    virtual void Clear();
    // Appends the object with a reference; false for null.
    virtual bool AddObject(CGLevelObject* object);
    // Releases every carried object; the storage stays.
    virtual void ReleaseObjects();
    virtual bool Render(CGERenderer* renderer);
    // One tick; index is the handler's place in the VM's list. Answers the handler's state.
    virtual int32_t Update(int32_t tickId, int32_t index, float dt);
    virtual bool IsFinished();
    // Hands the event to every carried object.
    virtual void HandleEvent(CGEvent* event);
    // Jumps to the end state at once.
    virtual void Finish(int32_t index);

    int32_t GetTypeId() const { return m_nType; }
    int32_t GetObjectCount() const { return static_cast<int32_t>(m_arrObjects.GetCount()); }
    CGLevelObject* PeekObject(int32_t i) const { return m_arrObjects.GetAt(static_cast<uint32_t>(i)); }

protected:
    // The kind of handler (1: a replacement or flight), set by the derived class.
    int32_t m_nType = 0;
    TRefArray<CGLevelObject> m_arrObjects;
};

} // namespace DI20
