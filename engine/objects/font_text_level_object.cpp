// The font-text level-object base.
#include "engine/objects/font_text_level_object.h"

#include "engine/objects/text_draw.h"
#include "engine/render/img_font_r.h"

namespace DI20 {

// Only the text anchors come from the derived class; alpha, colour and the other fields start from
// their in-class defaults.
CGFontTextLevelObject::CGFontTextLevelObject(uint32_t textParams) : m_dwFontTextParams(textParams) {}

CGFontTextLevelObject::~CGFontTextLevelObject() = default;

void CGFontTextLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

// The box m_rcText is relative to the object: it is shifted by the local m_vPos, not the world
// position, before the point is tested, and the moved box's z becomes the depth.
bool CGFontTextLevelObject::HitTest(float x, float y, float* depth) {
    return HitTestRectAt(m_rcText, m_vPos, x, y, depth);
}

// With world true the box is shifted by GetWorldPos, which for this class already includes m_vPos;
// otherwise by m_vPos alone.
bool CGFontTextLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcText, m_vPos, world, out);
}

// The class's own rows are tried first with the value taken as an int; only a name they do not
// handle goes on to the base's SetParam, so a handled write's failure is returned as is.
bool CGFontTextLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    bool handled = false;
    const bool result = WriteIntAsTypedRow(this, GetParamTable(), name, value, &handled);
    return handled ? result : CGLevelObject::SetParam(name, value);
}

void CGFontTextLevelObject::TakeFrameFont() {
    // Clearing first lets the old font go before the frame is asked for the new one.
    m_pFont = nullptr;
    m_pFont = TRefPtr<CGImgFontR>::Adopt(m_pFrame->GetFont(m_strFontName.GetText()));
}

void CGFontTextLevelObject::CopyFontTextTo(CGFontTextLevelObject& other) const {
    other.m_vPos = m_vPos;
    other.m_fAlpha = m_fAlpha;
    // The clone shares the same font object by reference rather than asking its frame for one.
    other.m_pFont = m_pFont;
    other.m_strFontName.Assign(m_strFontName);
    other.m_rcText = m_rcText;
    other.m_dwFontColor = m_dwFontColor;
    other.m_dwFontTextParams = m_dwFontTextParams;
}

} // namespace DI20
