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

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;
    CGUIControl3* Clone() override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;
    int32_t OnFreeResources(CGERenderer* renderer, int32_t kind) override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    void OnDeactivate() override { OnMouseLeave(0); }
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) override;
    void CopyFrom(const CGUIControl3* other) override;

    CGString m_strTexFilename;
    CGRect m_rcImgRect{};

protected:
    ~CGUIFileImage3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void LoadPicture(CGERenderer* renderer);
    bool IsFree() const {
        return (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) && !(m_nCtrlStateFlags & GUI_STATE_DISABLED);
    }

    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vExtent{0.0f, 0.0f};
    TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;
    bool m_blPressed = false;
};

} // namespace DI20
