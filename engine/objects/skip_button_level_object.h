// DI20::CGSkipButtonLevelObject (class id 16): a button that charges before it can be pressed. It
// shows a charging image with a progress fill growing over m_fDelayTime seconds; once charged it
// runs its event list through the frame's logic VM at every press. A command-string event
// "skip_btn" restarts the charge. Its picture is one texture of four quarters: top-left ready,
// top-right over, bottom-left pressed, bottom-right charging.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/objects/event_list_object.h"

#include <cstdint>

namespace DI20 {

class CGERTexture;

class CGSkipButtonLevelObject : public CGEventListObject {
public:
    enum : int32_t {
        StateReady = 0,
        StateOver = 1,
        StatePressed = 2,
        StateCharging = 3
    };
    enum : int32_t {
        FillLeftToRight = 0,
        FillRightToLeft = 1,
        FillTopToBottom = 2,
        FillBottomToTop = 3
    };

    CGSkipButtonLevelObject();

    // Loads m_strTexFilename from the data folder (shared by name) and takes its picture extent;
    // true when a texture is loaded.
    bool LoadTexture();
    CGERTexture* PeekTexture() const { return m_pTexture; }
    // The texture rectangle of the state's quarter.
    void GetQuarterUV(int32_t state, float& u0, float& v0, float& u1, float& v1) const;
    // The progress fill for charge fraction k over rect a: false for an unknown fill mode.
    bool GetFillRect(const CGRect& a, float k, CGRect& rect, float& u0, float& v0, float& u1,
                     float& v1) const;

    // Still charging: a press does nothing yet.
    bool IsCharging() const { return m_nState == StateCharging; }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void GetWorldPos(CGVec3& out) override;
    // Releases the texture, renderer and events; the common part stays until destruction.
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGSkipButtonLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override { return m_vPos.z + m_rcButtonRect.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1032; }
    DI20_OWN_PARAM_TABLE;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGString m_strID;
    CGString m_strTexFilename;
    CGVec3 m_vPos{100.0f, 100.0f, 100.0f};
    CGRect m_rcButtonRect{};
    float m_fDelayTime = 0.0f;
    int32_t m_nFillMode = FillLeftToRight;
    int32_t m_nState = StateCharging;
    float m_fTexScaleU = 1.0f;
    float m_fTexScaleV = 1.0f;
    float m_fChargeTime = 0.0f;
    float m_fMinFillPercent = 0.0f;
    float m_fMaxFillPercent = 0.75f;
    uint32_t m_dwFillColor = 0xC8DDDDDDu;
    TRefArray<CGEvent> m_arrEvents;

protected:
    ~CGSkipButtonLevelObject() override;
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;

private:
    void ReleaseMembers();
    // Rows 2 to 11 of both records.
    void WriteFields(CGRecordWriter& w, CGFile& file);
    void ReadFields(CGRecordReader& r, CGFile& file, int32_t version);

    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGERTexture> m_pTexture;
};

} // namespace DI20
