/*
 * Names the five spline piece kinds for an enumeration row and gives the number of keys each piece
 * of a kind uses.
 */
#include "engine/core/spline_type.h"

namespace DI20 {

// Parallel to g_nSplineTypeValues: index i names value i.
const char16_t* const g_szSplineTypeNames[5] = {u"Linear", u"Bezier quadratic", u"Bezier cubic",
                                                u"Bezier quartic", u"B-Spline"};
const int32_t g_nSplineTypeValues[5] = {SPLINE_LINEAR, SPLINE_BEZIER_QUADRATIC, SPLINE_BEZIER_CUBIC,
                                        SPLINE_BEZIER_QUARTIC, SPLINE_BSPLINE};

int32_t SplinePieceSize(int32_t splineType) {
    // Only the Bezier kinds take more than one key per piece.
    switch (splineType) {
        case SPLINE_BEZIER_QUADRATIC:
            return 2;
        case SPLINE_BEZIER_CUBIC:
            return 3;
        case SPLINE_BEZIER_QUARTIC:
            return 4;
        default:
            return 1;
    }
}

} // namespace DI20
