/*
 * Base system handler: it holds references to carried objects, hands events to them, and does
 * nothing when updated or rendered.
 */
#include "engine/scene/sys_handler.h"

#include "engine/objects/level_object.h"

namespace DI20 {

CGSysHandler::~CGSysHandler() {
    m_arrObjects.ReleaseAll();
}

void CGSysHandler::Clear() {
    m_arrObjects.ReleaseAll();
}

bool CGSysHandler::AddObject(CGLevelObject* object) {
    return object && m_arrObjects.AppendRef(object);
}

void CGSysHandler::ReleaseObjects() {
    m_arrObjects.ReleaseItems();
}

bool CGSysHandler::Render(CGERenderer* renderer) {
    (void)renderer;
    // The base handler draws nothing and answers false.
    return false;
}

int32_t CGSysHandler::Update(int32_t tickId, int32_t index, float dt) {
    (void)tickId;
    (void)index;
    (void)dt;
    return 0;
}

bool CGSysHandler::IsFinished() {
    // A bare handler counts as finished at once, so the VM can drop it after its first update.
    return true;
}

void CGSysHandler::HandleEvent(CGEvent* event) {
    if (!event) return;
    // A snapshot: an object may leave the handler while it handles the event.
    TRefArray<CGLevelObject> objects;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        objects.AppendRef(m_arrObjects.GetAt(i));
    for (uint32_t i = 0; i < objects.GetCount(); ++i)
        objects.GetAt(i)->HandleEvent(event);
    // Releases the snapshot's references only after every object has handled the event.
    objects.ReleaseAll();
}

void CGSysHandler::Finish(int32_t index) {
    (void)index;
}

} // namespace DI20
