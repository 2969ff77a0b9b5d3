// DI20::CGEditStringLevelObject (class id 38): a one-line text field in a scene. Command-string
// events append their text to the value ("cmd_clean" empties it); the logic bits follow whether the
// value equals the true value. The value is drawn in a bitmap font of the frame at the position.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/font_text_level_object.h"

#include <cstdint>

namespace DI20 {

class CGEditStringLevelObject : public CGFontTextLevelObject {
public:
    CGEditStringLevelObject();

    // With a frame: takes the frame's font named m_strFontName and applies the value again.
    void RebuildText() override;
    // The value becomes text (null: empty), cut to the maximum length, laid out and matched.
    void AssignValue(const char16_t* text);
    // Appends text, then cuts, lays out and matches as AssignValue.
    void AppendValue(const char16_t* text);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    CGEditStringLevelObject* Clone() override;
    bool Render(CGERenderer* renderer) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1109; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    CGString m_strValue;
    CGString m_strTrueValue;
    int32_t m_nMaxStrLen = -1;
    CGString m_strHelp; // the editor's help text

    // Run-time state.

protected:
    ~CGEditStringLevelObject() override;

private:
    void FinishValue();
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r, bool withMaxLength);
};

} // namespace DI20
