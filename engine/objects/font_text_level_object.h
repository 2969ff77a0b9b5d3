// DI20::CGFontTextLevelObject: the base of the level objects that draw one text in a bitmap font of
// their frame at their position (numbers, edit strings, text strings). It keeps the position, the
// alpha, the font by name, the text's box around the position, the colour and the text anchors;
// hit tests and bounds go by that box, and a new text setting lays the text out again through
// RebuildText.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGImgFontR;

class CGFontTextLevelObject : public CGLevelObject {
public:
    // Takes the frame's font and lays the text out again; nothing without a frame.
    virtual void RebuildText() = 0;

    void GetWorldPos(CGVec3& out) override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void RefreshTexts() override { RebuildText(); }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    // The text anchors (and any flag or enumeration row of the class's own rows) also take a plain
    // int.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGVec3 m_vPos;
    float m_fAlpha = 1.0f;
    TRefPtr<CGImgFontR> m_pFont;
    CGString m_strFontName;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams;

protected:
    explicit CGFontTextLevelObject(uint32_t textParams);
    ~CGFontTextLevelObject() override;

    // Lets the font go, then takes the frame's font named m_strFontName; the frame must be set.
    void TakeFrameFont();
    // Position, alpha, font, box, colour and anchors given to another object (a clone).
    void CopyFontTextTo(CGFontTextLevelObject& other) const;
};

} // namespace DI20
