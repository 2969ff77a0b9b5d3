// Shared pieces of the text-drawing objects.
#include "engine/objects/text_draw.h"

#include "engine/core/random.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

// The translation goes into the fourth row of the matrix, and z keeps a scale of 1, so the pulse
// only stretches x and y.
CGMatrix BuildTextMatrix(const CGVec3& pos, float pulse, float vibro) {
    CGMatrix matrix;
    matrix.SetScaling(pulse, pulse, 1.0f);
    matrix.At(3, 0) = pos.x;
    matrix.At(3, 1) = pos.y;
    matrix.At(3, 2) = pos.z;
    AddVibration(matrix, vibro);
    return matrix;
}

void AddVibration(CGMatrix& m, float vibro) {
    // Only the sign of vibro matters: any positive value adds offsets of the same range, and zero
    // or a negative value leaves m untouched.
    if (vibro <= 0.0f) return;
    m.At(3, 0) += RandomUnit() * 2.0f - 1.0f;
    m.At(3, 1) += RandomUnit() * 2.0f - 1.0f;
}

CGRect CenteredLineRect(const CGImgFontR& font, const CGString& text) {
    const int32_t w = font.GetTextWidth(text.GetText(), text.GetLength());
    const int32_t h = font.GetLineHeight();
    // Each half is taken in integer pixels before the conversion, so a 101-pixel-wide text gives
    // hw 50 and a box 100 wide.
    const float hw = static_cast<float>(w / 2);
    const float hh = static_cast<float>(h / 2);
    return CGRect{-hw, -hh, hw, hh, 0.0f};
}

CGTextMatrixScope::CGTextMatrixScope(CGERenderer* renderer, const CGVec3& pos, float pulse, float vibro)
    : CGWorldMatrixScope(renderer, BuildTextMatrix(pos, pulse, vibro)) {
    // This runs after the base scope has set the world matrix, so the transforms it applies
    // already include the text matrix.
    renderer->ApplyFixedFunctionTransforms();
}

bool WriteIntAsTypedRow(CEditParams* self, const CGParamTable* table, const char16_t* name,
                        const CEditParamValue& value, bool* handled) {
    *handled = false;
    if (value.m_nType != EPT_INT) return false;
    // Only the class's own rows: the base's keep their strict types.
    const CGParamRow* row = FindParamRow(table, name);
    // The row must lie inside this table's own array; a row found elsewhere, such as in a base
    // table, is left to the caller.
    if (!row || row < table->pRows || row >= table->pRows + table->nCount) return false;
    if (row->nType != EPT_FLAGS && row->nType != EPT_ENUM) return false;
    *handled = true;
    // The value is copied with the row's own type so that WriteParamRow accepts it for a flag or
    // enumeration row.
    CEditParamValue typed;
    typed.m_nType = row->nType;
    typed.m_nValue = value.m_nValue;
    return WriteParamRow(self, *row, typed);
}

} // namespace DI20
