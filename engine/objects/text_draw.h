// What the objects that draw bitmap-font text share: the world matrix of a text (a translation
// whose x and y scale follow the scale pulse, shaken while the object vibrates), the depth test
// switched off for the text and put back as it was, and the editor's plain-int form of a flag or
// enumeration property, and the setter that stores a text property and lays the text out again.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/world_matrix_scope.h"

#include <cstdint>
#include <type_traits>

namespace DI20 {

class CGERenderer;
class CGImgFontR;

// Translation by pos with x and y scaled by pulse; with vibro > 0 the x and then the y translation
// get a random offset in [-1, 1) each.
CGMatrix BuildTextMatrix(const CGVec3& pos, float pulse, float vibro);
// Adds the random vibration offsets to m's x and y translation when vibro > 0.
void AddVibration(CGMatrix& m, float vibro);

// The box of text as one line of font centred on the origin: half the width and half the line
// height (each halved in whole pixels) to either side, z 0.
CGRect CenteredLineRect(const CGImgFontR& font, const CGString& text);

// The world matrix of a text for as long as the scope lives: multiplied by
// BuildTextMatrix(pos, pulse, vibro) with the fixed-function transforms applied on construction.
// renderer must not be null.
class CGTextMatrixScope : private CGWorldMatrixScope {
public:
    CGTextMatrixScope(CGERenderer* renderer, const CGVec3& pos, float pulse, float vibro);
};

// The frame of a text draw: the text's world matrix and, inside it, the depth test off; on
// destruction the depth test goes back as it was, then the matrix is popped.
class CGTextDrawScope : private CGTextMatrixScope {
public:
    CGTextDrawScope(CGERenderer* renderer, const CGVec3& pos, float pulse, float vibro)
        : CGTextMatrixScope(renderer, pos, pulse, vibro), m_depthTestOff(renderer) {}

private:
    CGDepthTestOff m_depthTestOff;
};

// A plain int (type 3) given for a flag-set or enumeration row of table's own rows: written as that row's own
// type. False (nothing written) for another name or type; *handled tells whether it applied.
bool WriteIntAsTypedRow(CEditParams* self, const CGParamTable* table, const char16_t* name,
                        const CEditParamValue& value, bool* handled);

// A property setter that stores the value (of payload type P) into member M of class C and then
// lays the text out again through C::RebuildText.
template <class C, auto M, class P>
bool StoreAndRebuildText(CEditParams* self, const void* value) {
    auto* object = static_cast<C*>(self);
    if constexpr (std::is_same_v<P, CGString>)
        (object->*M).Assign(*static_cast<const CGString*>(value));
    else
        object->*M =
            static_cast<std::remove_reference_t<decltype(object->*M)>>(*static_cast<const P*>(value));
    object->RebuildText();
    return true;
}

} // namespace DI20
