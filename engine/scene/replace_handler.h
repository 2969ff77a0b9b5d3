// DI20::CGReplaceHandler: one flight of the replace mechanic. The flying object pulses, flies from
// where it stood onto the replaced object (or into the inventory) and drops there; at the drop the
// replaced object hides or counts down, the new object takes its place, and the start, flight and
// drop events run. The flight's parameters come from a replace object of the templates frame.
//
// States: 0 created, 1 waiting for the object to stop being drawn, 2 pulse, 3 flight, 4 drop (the
// flying object fades out), 5 done.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/events/event.h"
#include "engine/scene/sys_handler.h"

#include <cstdint>

namespace DI20 {

class CGReplaceLevelObject;
class IGLVCAPI;
class IGLogicVM;

class CGReplaceHandler : public CGSysHandler {
public:
    enum EState : int32_t {
        State_Created = 0,
        State_Waiting = 1,
        State_Scale = 2,
        State_Fly = 3,
        State_Drop = 4,
        State_Done = 5,
    };

    CGReplaceHandler();
    ~CGReplaceHandler() override;

    // Releases the five held objects, then the carried ones.
    void Clear() override;
    bool Render(CGERenderer* renderer) override;
    int32_t Update(int32_t tickId, int32_t index, float dt) override;
    bool IsFinished() override { return m_nState == State_Done; }
    // Runs the states still ahead at once, so that no flight is left half-way.
    void Finish(int32_t index) override;

    // Enters a state and does its one-time work; index is the handler's place in the VM's list,
    // written into every event the state sends.
    void SetState(int32_t state, int32_t index);

    // The object the flight goes to.
    void SetReplacedLO(CGLevelObject* object);
    // The flying object: its flags are saved and its interaction flags taken away while it flies.
    void SetReplacedObject(CGLevelObject* object);
    void SetNewLO(CGLevelObject* object);
    void SetReplaceLO(CGReplaceLevelObject* object);
    // The flying object with a new reference, or null.
    CGLevelObject* GetFlyLO();

    int32_t GetState() const { return m_nState; }
    CGLevelObject* PeekReplacedLO() const { return m_pReplacedLO; }
    CGLevelObject* PeekFlyLO() const { return m_pFlyLO; }
    CGLevelObject* PeekNewLO() const { return m_pNewLO; }
    CGReplaceLevelObject* PeekReplaceLO() const { return m_pReplaceLO; }

    CGVec3 m_vStartPos{};
    float m_fFlyTime = 0.0f;
    float m_fAngle = 0.0f;
    float m_fTargetScale = 0.0f;
    bool m_blDelReplacedLO = false;
    bool m_blDelFlyLO = false;
    bool m_blCloneFlyLO = false;
    bool m_blRotateFlyLO = false;
    bool m_blScaleFlyLO = false;
    int32_t m_nFlyLOSavedFlags = -1;
    int32_t m_nOnFlyEventExec = 0;
    int32_t m_nOnDropEventExec = 0;
    TRefArray<CGEvent> m_arrOnFlyEventsExt;
    TRefArray<CGEvent> m_arrOnDropEventsExt;
    float m_fDropTime = 3.0f;

private:
    // Sends the event's own and the replace object's events of one phase, as mode chooses.
    void SendPhaseEvents(IGLogicVM* vm, int32_t mode, TRefArray<CGEvent>& own, TRefArray<CGEvent>* params,
                         int32_t index);
    void DoDrop(IGLogicVM* vm, int32_t index);
    void DoDone(IGLogicVM* vm);

    TRefPtr<CGLevelObject> m_pReplacedLO;
    TRefPtr<CGLevelObject> m_pFlyLO;
    TRefPtr<CGLevelObject> m_pNewLO;
    TRefPtr<IGLVCAPI> m_pFlyLOParent;
    TRefPtr<CGReplaceLevelObject> m_pReplaceLO;
    int32_t m_nState = State_Created;
};

} // namespace DI20
