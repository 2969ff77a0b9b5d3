// DI20::CGBalonMsgLevelObject (class id 29): a speech balloon, the framed text message drawn in a
// frame painted from a 4 x 4 tile atlas with an optional pointer and ornaments. In a scene it
// counts as present for the rules once its delay has run; made modal (the logic VM clones one
// from a template) it is the message dialog: it takes every click, swallows them while its delay
// runs, closes on the next one, sets its on-close variable and dies after its fade.
#pragma once

#include "engine/objects/balloon_dialog.h"
#include "engine/objects/text_message_level_object.h"

namespace DI20 {

class CGERTexture;
class CGERDynamicVB;
struct CVertexCT1;

class CGBalonMsgLevelObject : public CGTxtMsgLevelObject, public IGBalloonDialog {
public:
    CGBalonMsgLevelObject();

    // IGBalloonDialog.
    void SetLocID(const char16_t* id) override;
    void SetText(const char16_t* text) override { CGTxtMsgLevelObject::SetText(text); }
    void SetModal() override;
    bool Close() override;
    void PlaceNearPoint(float x, float y) override;
    void SetOnCloseVarName(const char16_t* name) override { m_strOnCloseVarName.Assign(name); }
    const char16_t* GetOnCloseVarName() override { return m_strOnCloseVarName.GetText(); }
    bool IsModalDialogPosByTemplate() override { return m_blModalDialogPosByTemplate; }

    // Loads the tile atlas through the renderer's shared loader; false without a renderer or file.
    bool LoadTexture();
    void ReleaseTexture();

    void CleanUp() override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override;
    CGBalonMsgLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    bool Render(CGERenderer* renderer) override;
    bool IsAlive() override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override;
    bool HitTest(float x, float y, float* depth) override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1102; }
    DI20_OWN_PARAM_TABLE;
    // The tiles texture also takes a plain string.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    // Enumerations only for the tile size and the appendix type.
    int32_t GetParamEnumCount(const char16_t* name) override;
    int32_t GetParamEnumValueType(const char16_t* name) override;
    const char16_t* const* GetParamEnumNames(const char16_t* name) override;
    const int32_t* GetParamEnumValues(const char16_t* name) override;

    int32_t m_nTileSize = 32;
    int32_t m_nAppendixType = 0;
    float m_fAppendixPos = 0.5f;
    CGString m_strTexName;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGERTexture> m_pTexture;
    float m_fTexWidth = 1.0f;
    float m_fTexHeight = 1.0f;
    bool m_blClosed = false;
    bool m_blEnableAddCorner = false;
    int32_t m_nAddCornerDX = 0;
    int32_t m_nAddCornerDY = 0;
    bool m_blModalDialog = false;
    bool m_blClickConsumed = false;
    CGString m_strOnCloseVarName;
    bool m_blGenerateVar = false;
    bool m_blEnableTopCenter = false;
    bool m_blEnableBtmCenter = false;
    int32_t m_nCenterDX = 0;
    int32_t m_nCenterDY = 0;
    bool m_blModalDialogPosByTemplate = false;

protected:
    ~CGBalonMsgLevelObject() override;
    bool SetsLogicBitsAfterDelay() override { return !m_blModalDialog; }

private:
    // The frame's pieces written into the shared dynamic buffer, flushed whenever it is full.
    struct SPaintTarget {
        CGERenderer* pRenderer = nullptr;
        CGERDynamicVB* pBuffer = nullptr;
        CVertexCT1* pVertices = nullptr; // null: painting has stopped for this draw
        uint32_t nCapacity = 0;          // quads per lock
        uint32_t nQuads = 0;
    };
    void PaintFrame(SPaintTarget& target, uint32_t fill, uint32_t border);
    void PaintTiles(SPaintTarget& target, const CGRect& rect, int32_t column, int32_t row, uint32_t colour,
                    bool mirrorX, bool mirrorY);
    void WriteBalloonFields(CGRecordWriter& w);
    void ReadBalloonFields(CGRecordReader& r, int32_t version);
};

} // namespace DI20
