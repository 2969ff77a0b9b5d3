// The effect control: an engine effect played inside a window. It hosts the effect (its external
// handler) and posts its on-complete messages each time the effect reports "Complete".
#pragma once

#include "engine/effects/effect.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CGUIMessageArray;

class CGUIEffect3 : public CGUIControl3, public IGEffectExternalHandler {
public:
    CGUIEffect3();

    int32_t GetClassID() override { return 0x71E; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    // Replaces the effect by a new one of the kind (0-3); false without a manager.
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    CGEffect* PeekEffect() const { return m_pEffect; }
    // Clears and drops the held effect, then holds the given one as its host.
    void SetEffect(CGEffect* effect);
    CGUIMessageArray* PeekOnCompleteArray() const { return m_pOnCompleteCmdMsgArray; }

    // IGEffectExternalHandler
    void OnEffectCleared() override {}
    void OnEffectEvent(CGEffect* effect, CGEffectEvent* event) override;

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;

protected:
    ~CGUIEffect3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // Drops the effect: its host link cut, cleared, released.
    void DropEffect();
    // The effect's world bounds under the local matrix; false without them.
    bool GetLocalBounds(CGRect& out);

    TRefPtr<CGEffect> m_pEffect;
    TRefPtr<CGUIMessageArray> m_pOnCompleteCmdMsgArray;
};

} // namespace DI20
