// DI20::CGNumberLevelObject (class id 13): an integer drawn in a font that takes part in the rules
// through its value: it counts as present for the production letters (its logic bits are set)
// exactly when its value equals its true value. Counter events add to the value or set it within a
// range that clamps or wraps; the truth is evaluated at the first SetValue and once after each
// counter event.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/font_text_level_object.h"

#include <cstdint>

namespace DI20 {

class CGNumberLevelObject : public CGFontTextLevelObject {
public:
    CGNumberLevelObject();

    // Puts value into the range (wrapped when looped, else clamped), shows it and, when the truth
    // has not been evaluated since the last counter event, sets or clears the logic bits.
    void SetValue(int32_t value);
    // Takes the frame's font and shows the value again; nothing without a frame.
    void RebuildText() override;

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    CGNumberLevelObject* Clone() override;
    bool Render(CGERenderer* renderer) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1110; }
    DI20_OWN_PARAM_TABLE;

    bool m_blValueChecked = false;
    CGString m_strID;
    CGString m_strText;
    int32_t m_nValue = 0;
    int32_t m_nTrueValue = -1;
    int32_t m_nMinValue = 0;
    int32_t m_nMaxValue = 9;
    bool m_blLooped = false;

protected:
    ~CGNumberLevelObject() override;

private:
    void WriteOwnFields(CGRecordWriter& w);
    void ReadOwnFields(CGRecordReader& r, int32_t version);
};

// The value brought into [low, high]: wrapped around when looped, else clamped (first up to low,
// then down to high). A looped range holding no value clamps; the arithmetic is 64-bit.
int32_t FitNumberToRange(int64_t value, int32_t low, int32_t high, bool looped);

} // namespace DI20
