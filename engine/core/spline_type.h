// The piece kinds of spline curves, shared by the scalar and the vector splines: 0 "Linear",
// 1 "Bezier quadratic", 2 "Bezier cubic", 3 "Bezier quartic", 4 "B-Spline".
#pragma once

#include <cstdint>

namespace DI20 {

enum ESplineType : int32_t {
    SPLINE_LINEAR = 0,
    SPLINE_BEZIER_QUADRATIC = 1,
    SPLINE_BEZIER_CUBIC = 2,
    SPLINE_BEZIER_QUARTIC = 3,
    SPLINE_BSPLINE = 4,
};

// The enumeration of the "m_nSplineType" rows: the names above with the values 0 to 4.
extern const char16_t* const g_szSplineTypeNames[5];
extern const int32_t g_nSplineTypeValues[5];

// Keys per piece: 1 for "Linear" and "B-Spline" (and unknown kinds), 2, 3, 4 for the Bezier kinds.
int32_t SplinePieceSize(int32_t splineType);

} // namespace DI20
