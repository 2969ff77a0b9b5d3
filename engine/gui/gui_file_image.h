// The file image: a picture file stretched over a rectangle that also serves as a click target; a
// press and release on it posts its message array. The game may change the picture by name.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGERTexture;
class CGUIMessageArray;

class CGUIFileImage3 : public CGUIControl3 {
public:
    CGUIFileImage3();

    int32_t GetClassID() override { return 0x71F; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Posts every message of the array through this control.
    virtual void OnClick(uint32_t keys);
    // Takes the file name and loads it; true when a picture is held afterwards.
    virtual bool SetImageFile(const char16_t* file);
    virtual bool IsImageLoaded() const { return m_pTexture != nullptr; }
    // Loads the picture through the manager's renderer; nothing without them.
    void ReloadImage();
    CGUIMessageArray* PeekOnCmdArray() const { return m_pOnCmdMsgArray; }
    CGVec2 GetPictureExtent() const { return m_vExtent; }

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    void OnDeactivate() override { OnMouseLeave(0); }

    CGString m_strTexFilename;
    CGRect m_rcImgRect{};

protected:
    ~CGUIFileImage3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void LoadPicture(CGERenderer* renderer);

    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vExtent{0.0f, 0.0f};
    TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;
    bool m_blPressed = false;
};

} // namespace DI20
