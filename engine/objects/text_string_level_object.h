// DI20::CGTextStringLevelObject (class id 8): one localised text, wrapped into a block of a given
// width and centred on its position, optionally followed by a counter. Hidden-object lists are made
// of them: counter events change the counter, and an entry whose counter reaches zero or below
// stops counting as present for the rules and hides. The localisation id is also the object's ID.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/font_text_level_object.h"
#include "engine/render/text_block.h"

#include <cstdint>

namespace DI20 {

class CGTextStringLevelObject : public CGFontTextLevelObject {
public:
    CGTextStringLevelObject();

    // Takes the frame's font and the localised text (the id itself without an entry), adds the
    // counter when it is above 1 or forced, and lays it out. Nothing without a frame.
    void RebuildText() override;
    // The lines become the given text (no counter added), laid out at the wrap width.
    void SetText(const char16_t* text);
    // The font name becomes "Font_system", then RebuildText; true.
    bool SetSystemFont();

    const char16_t* GetID() override { return m_strLocID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strLocID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    CGTextStringLevelObject* Clone() override;
    bool Render(CGERenderer* renderer) override;
    float GetRealZ() override { return m_vPos.z + m_rcText.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1048; }
    DI20_OWN_PARAM_TABLE;

    CGTextBlock m_TextBlock;
    CGString m_strLocID;
    float m_fTextWidth = 100.0f;
    uint32_t m_dwGreyFontColor = 0xFFFFFFFFu;
    int32_t m_nCounter = 1;
    bool m_blForceShowNumber = false;
    CGString m_strCounterPrefix;

protected:
    ~CGTextStringLevelObject() override;

private:
    void LayoutText(const char16_t* text);
    void WriteOwnFields(CGRecordWriter& w);
    void ReadOwnFields(CGRecordReader& r, int32_t version);
};

} // namespace DI20
