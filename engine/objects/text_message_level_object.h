// DI20::CGTxtMsgLevelObject (class id 7): a plain framed message, a localised text beside an
// optional icon (its single child) on a filled rectangle with a one-pixel border. Shown by setting
// Visible, which starts its delay; it counts as present for the rules once the delay has run, and
// it consumes the clicks that reach it while the delay runs. Full screen it is hit everywhere.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"
#include "engine/render/text_block.h"

#include <cstdint>

namespace DI20 {

class CGImgFontR;

class CGTxtMsgLevelObject : public CGLevelObject {
public:
    CGTxtMsgLevelObject();

    // Takes the frame's font and lays out the localised text; nothing without a frame.
    virtual void RebuildText();
    // The lines become the given text, laid out with the icon and margins.
    void SetText(const char16_t* text);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool IsContainer() override { return true; }
    int32_t GetChildCount() override { return m_pIcon ? 1 : 0; }
    // AddChild replaces the icon and lays out again; false for null.
    DI20_SCENE_NODE_CHILD_OVERRIDES;
    void GetWorldPos(CGVec3& out) override;
    void CleanUp() override;
    bool IsInputConsumed() override { return m_fDelayLeft >= 0.0f; }
    int32_t OnDropObject(CGLevelObject*, float, float, uint32_t) override {
        return EGLevObjOnDropRet_FindClickPredicate;
    }
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGTxtMsgLevelObject* Clone() override;
    void RefreshTexts() override { RebuildText(); }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z + m_rcFrame.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    // Visible newly set starts the delay; the change reaches the icon; a running delay keeps the
    // logic bits off.
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;

    int32_t GetClassID() override { return 1049; }
    DI20_OWN_PARAM_TABLE;
    // The text anchors also take a plain int.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGString m_strID;
    CGVec3 m_vPos;
    float m_fAlpha = 1.0f;
    float m_fDelayComplete = 0.0f;
    float m_fDelayLeft = -1.0f;
    TRefPtr<CGImgFontR> m_pFont;
    CGString m_strFontName;
    CGTextBlock m_TextBlock;
    CGString m_strLocID;
    TRefPtr<CGLevelObject> m_pIcon;
    float m_fTextWidth = 100.0f;
    CGRect m_rcFrame;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    uint32_t m_dwBackColor = 0xFFFFFFFFu;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    float m_fBorderMarginH = 0.0f;
    float m_fBorderMarginV = 0.0f;
    float m_fIconMargin = 0.0f;
    bool m_blFullScreenRect = true;

protected:
    ~CGTxtMsgLevelObject() override;
    // False for a modal dialog balloon, which stays out of the rules when its delay ends.
    virtual bool SetsLogicBitsAfterDelay() { return true; }
    // The record after the common part: the version, the display fields, the icon's presence word
    // and record, and the delay.
    void WriteMessageRecord(CGRecordWriter& w, CGFile& file, int32_t version);
    // Reads what WriteMessageRecord wrote (the delay from version delayFrom); the version read.
    int32_t ReadMessageRecord(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                              int32_t flag, int32_t newest, int32_t delayFrom);
    // Reads the icon's object record after its presence word; a record that cannot be read fails
    // the reader (records carry no length, so nothing after it can be read).
    void ReadIconRecord(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                        int32_t flag);
    // Reads the icon's state records; an unreadable one fails the reader.
    void ReadIconState(CGRecordReader& r, CGFile* main, CGFile* second, CGERenderer* renderer,
                       CGSndManager* sound, int32_t flag);
    // The message's fields into a new clone: its ID + "_clone", the text, layout and colours, the
    // font shared, the icon cloned.
    void CopyMessageTo(CGTxtMsgLevelObject* clone);
    void LayoutText(const char16_t* text);
    void TakeIcon(CGLevelObject* icon);
    // Drops the icon: cleaned up (cleanUp) or only unlinked from this message.
    void DropIcon(bool cleanUp);
    void WriteDisplayFields(CGRecordWriter& w);
    void ReadDisplayFields(CGRecordReader& r);
};

} // namespace DI20
