// DI20::CGButtonLevelObject (class id 10): a push button of a frame. It shows one of four
// geometries by its state (normal, over, pressed, disabled; the disabled one is kept, hit-tested and
// saved but never drawn) and runs three event lists through the frame's logic VM: when the cursor
// comes over it, when the left button goes down on it and when the cursor leaves it. It takes the
// mouse itself and tells the VM that it consumed the input.
//
// Events are sent as stored, from a held copy of the list while the button holds itself, so an
// event may delete the button or change its lists.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/objects/event_list_object.h"

#include <cstdint>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGButtonLevelObject : public CGEventListObject {
public:
    enum : int32_t {
        StateNormal = 0,
        StateOver = 1,
        StatePressed = 2,
        StateDisabled = 3,
        StateCount = 4
    };

    CGButtonLevelObject();

    // Holds geometry (null drops it) for the state.
    void SetGeometry(int32_t state, CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry(int32_t state) const;
    // Sends every event of list through the frame's VM; false without a frame or VM.
    bool RunEventList(const TRefArray<CGEvent>& list);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    void GetWorldPos(CGVec3& out) override;
    // Releases the geometries and events; the common part stays until destruction.
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void SetPos(float x, float y, float z) override;
    void SetLocalPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    // m_vPos moved by the translation of the current state's geometry.
    void GetPos(CGVec3& out) override;
    void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    void GetStoredPos(CGVec3& out) override { out = m_vPos; }
    void SetStoredPos(const CGVec3& pos) override { m_vPos = pos; }
    CGButtonLevelObject* Clone() override;
    // GetBoundingRect: the union of the present geometries' rectangles; false (out untouched)
    // without any.
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1031; }
    DI20_OWN_PARAM_TABLE;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGString m_strID;
    CGVec3 m_vPos{100.0f, 100.0f, 100.0f};
    int32_t m_nState = StateNormal;
    TRefArray<CGEvent> m_arrOnClickEvents;
    TRefArray<CGEvent> m_arrOnOverEvents;
    TRefArray<CGEvent> m_arrOnMouseLeaveEvents;
    bool m_blOverDone = false;
    bool m_blPressed = false;
    bool m_blEnableClickOnMouseOver = false;

protected:
    ~CGButtonLevelObject() override;

private:
    void ReleaseMembers();
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometries[StateCount];
};

} // namespace DI20
