// DI20::CGEditStringLevelObject (class id 38): a one-line text field in a scene. Command-string
// events append their text to the value ("cmd_clean" empties it); the logic bits follow whether the
// value equals the true value. The value is drawn in a bitmap font of the frame at the position.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGImgFontR;

class CGEditStringLevelObject : public CGLevelObject {
public:
    CGEditStringLevelObject();

    // With a frame: takes the frame's font named m_strFontName and applies the value again.
    virtual void RebuildText();
    // The value becomes text (null: empty), cut to the maximum length, laid out and matched.
    void AssignValue(const char16_t* text);
    // Appends text, then cuts, lays out and matches as AssignValue.
    void AppendValue(const char16_t* text);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void GetWorldPos(CGVec3& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGEditStringLevelObject* Clone() override;
    void RefreshTexts() override { RebuildText(); }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1109; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // The text anchors also take a plain int.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strID;
    CGVec3 m_vPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    CGString m_strValue;
    CGString m_strTrueValue;
    int32_t m_nMaxStrLen = -1;
    CGString m_strHelp; // the editor's help text

    // Run-time state.
    TRefPtr<CGImgFontR> m_pFont;
    CGRect m_rcText;

protected:
    ~CGEditStringLevelObject() override;

private:
    void FinishValue();
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r, bool withMaxLength);
};

} // namespace DI20
