// Vector, rectangle, colour and matrix math, and the float helpers every subsystem uses.
//
// Like all of the engine core, these types live in the namespace DI20.
// All values are 32-bit floats and plain aggregates (zeroed by default). Matrices follow the
// row-vector convention: a point is transformed as p' = p x M, the translation sits in row 3
// (elements 12, 13, 14), and "A then B" is A x B. Screen y grows downwards.
#pragma once

#include <cstdint>

namespace DI20 {

struct CGVec3;
struct CGMatrix;

// Truncates toward zero the way the x86 conversion does: NaN and values outside the int32 range
// give INT32_MIN. Every float-to-int conversion of the engine goes through it.
inline int32_t TruncToInt32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN; // NaN fails both comparisons
}

// a + b wrapped to 32 bits, as the x86 addition does: ids, ages and counters that a level or a
// saved game may hold at the ends of the range keep counting instead of overflowing.
inline int32_t AddWrap32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Sine, cosine and square root computed in double precision and rounded to float.
float CosF(float radians);
float SinF(float radians);
float SqrtF(float v);

struct CGVec2 {
    float x = 0.0f;
    float y = 0.0f;

    void Set(float nx, float ny) {
        x = nx;
        y = ny;
    }
    // x' = x m00 + y m10 + m30, y' = x m01 + y m11 + m31; no divide.
    void TransformCoord(const CGMatrix& m);
    CGVec2& TransformCoordTo(CGVec2& out, const CGMatrix& m) const;
    // Component-wise minimum / maximum of x and y, in place.
    void Minimize(const CGVec2& other);
    void Maximize(const CGVec2& other);
    void MinimizeByVec3(const CGVec3& other);
    void MaximizeByVec3(const CGVec3& other);
    // sqrt(x^2 + y^2) through SqrtF.
    float Length() const;
    // out = a t + b (1 - t) for x and y (t not clamped); answers out.
    static CGVec2& Lerp(CGVec2& out, const CGVec2& a, const CGVec2& b, float t);

    // Free 2D helpers, single precision throughout. Angles are radians; in screen space a
    // positive angle turns clockwise.
    static CGVec2 FromTo(const CGVec2& p, const CGVec2& q);     // q - p
    static CGVec2 PerpFromTo(const CGVec2& p, const CGVec2& q); // (p.y - q.y, q.x - p.x)
    // Projection of a onto the direction d; (0, 0) for a zero d.
    static CGVec2 Project(const CGVec2& a, const CGVec2& d);
    // The part of q - p1 perpendicular to the line through p1 and p2.
    static CGVec2 Reject(const CGVec2& p1, const CGVec2& p2, const CGVec2& q);
    // Cosine of the angle between a and b (not clamped); 0 when a or b is zero.
    static float CosAngle(const CGVec2& a, const CGVec2& b);
    // Unsigned angle 0..pi between a and b: the arc cosine of CosAngle (so pi/2 when either is
    // zero). The cosine is clamped to [-1, 1] first so that rounding past -1 still answers pi.
    static float Angle(const CGVec2& a, const CGVec2& b);
    static float Cross(const CGVec2& a, const CGVec2& b);
    static float Dot(const CGVec2& a, const CGVec2& b);
    static CGVec2 Rotate(const CGVec2& v, float angle);
};

struct CGVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f; // the depth of a position

    void Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }
    // Takes three floats from values.
    CGVec3& Assign(const float* values);
    // sqrt(x^2 + y^2 + z^2).
    float Length() const;
    // Scales to unit length and answers the old length; a vector whose squared length is below
    // 0.00001 is left as it is and 0 is answered.
    float Normalize();
    // Each component becomes its whole-number part, rounded toward zero, in place.
    void Truncate();
    // The point (x, y, z, 1) times m, divided by w only when |w - 1| >= 0.00001.
    void TransformCoord(const CGMatrix& m);
    CGVec3& TransformCoordTo(CGVec3& out, const CGMatrix& m) const;
    // This becomes (1 - t)^2 c + 2t(1 - t) b + t^2 a: c is the start (t = 0), a the end (t = 1),
    // b the control point; t is not clamped. Answers this vector.
    CGVec3& QuadraticBezier(const CGVec3& a, const CGVec3& b, const CGVec3& c, float t);
    // The cubic and quartic forms with the control points in key order (k0 at t = 0, the last at
    // t = 1): (1-t)^3 k0 + 3t(1-t)^2 k1 + 3t^2(1-t) k2 + t^3 k3, and (1-t)^4 k0 + 4t(1-t)^3 k1 +
    // 6t^2(1-t)^2 k2 + 4t^3(1-t) k3 + t^4 k4. Answer this vector.
    CGVec3& CubicBezier(const CGVec3& k0, const CGVec3& k1, const CGVec3& k2, const CGVec3& k3, float t);
    CGVec3& QuarticBezier(const CGVec3& k0, const CGVec3& k1, const CGVec3& k2, const CGVec3& k3,
                          const CGVec3& k4, float t);
};

struct CGRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float z = 0.0f; // the depth given to what is drawn in it

    // left/right = centre.x -/+ halfWidth, top/bottom = centre.y -/+ halfHeight.
    void SetFromCenter(const CGVec2& centre, float halfWidth, float halfHeight, float depth);
    // Adds v.x to left and right, v.y to top and bottom, v.z to z.
    CGRect& OffsetVec3(const CGVec3& v);
    // left <= x <= right and top <= y <= bottom: the edges belong to the rectangle.
    bool Contains(float x, float y) const;
    // 0 when the point lies inside, edges included (as Contains), else 2; callers treat any non-zero
    // answer as outside.
    int32_t ClassifyPoint(float x, float y) const { return Contains(x, y) ? 0 : 2; }
    // Grows the rect to take in r's left, top, right and bottom (z kept).
    CGRect& Extend(const CGRect& r);
    // The bounding box of the four corners moved by m in x and y (no divide); z is kept.
    CGRect& Transform(const CGMatrix& m);
    // The bounding box of the four corners moved by m, at depth 0.
    CGRect& TransformBounds(const CGMatrix& m);
};

// Unites part into all; the first part (any false) is taken whole and sets any.
void UniteRect(CGRect& all, bool& any, const CGRect& part);

// a t + b (1 - t) for each component, each product rounded to float before the sum.
CGVec3 LerpVector3(const CGVec3& a, const CGVec3& b, float t);
// The Bezier forms over scalars, control points in key order (as the vector forms above).
float QuadraticBezierScalar(float k0, float k1, float k2, float t);
float CubicBezierScalar(float k0, float k1, float k2, float k3, float t);
float QuarticBezierScalar(float k0, float k1, float k2, float k3, float k4, float t);

void RectCopy(CGRect& dst, const CGRect& src);
CGRect& RectTransformBounds(CGRect& rect, const CGMatrix& m);
// The middle of the rectangle.
CGVec2 RectCenter(const CGRect& rect);

struct CGMatrix {
    float m[16] = {}; // row-major: element (row r, column c) at 4r + c

    float& At(int r, int c) { return m[4 * r + c]; }
    float At(int r, int c) const { return m[4 * r + c]; }

    void SetIdentity();
    void SetZero();
    void SetScaling(float x, float y, float z);
    void SetScalingVec(const CGVec3& s);
    void SetTranslation(float x, float y, float z);
    void SetTranslationVec(const CGVec3& t);
    // m00 = m11 = cos, m01 = sin, m10 = -sin, m22 = m33 = 1.
    void SetRotationZ(float angle);
    // The rotation by the negated angle: m01 = -sin, m10 = sin.
    void SetRotationZInverse(float angle);
    // Orthographic projection for a y-down screen.
    void SetOrthoOffCenter(float left, float top, float right, float bottom, float zNear, float zFar);
    // Scale x rotation about x, y, z (radians) x translation, written out in one step.
    void SetScaleRotateTranslate(const CGVec3& scale, const CGVec3& angles, const CGVec3& pos);
    // The axes as the first three columns, row 3 = (0, 0, 0, 1).
    void SetFromAxes(const CGVec3& xAxis, const CGVec3& yAxis, const CGVec3& zAxis);

    void CopyFrom(const CGMatrix& other) { *this = other; }
    // this = this x other.
    void Multiply(const CGMatrix& other);
    // out = this x other (out may be this or other); answers out.
    CGMatrix& MultiplyTo(CGMatrix& out, const CGMatrix& other) const;
    // Element `index` of the adjugate: the signed 3x3 minor of the transposed element.
    float Cofactor(int index) const;
    // Inverts in place by cofactors; answers false and leaves the matrix unchanged when
    // |determinant| <= 0.00001.
    bool Invert();
};

inline constexpr CGMatrix kIdentityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Rows (s.x cos a, s.x sin a, 0, 0), (-s.y sin a, s.y cos a, 0, 0), (0, 0, s.z, 0), (p, 1).
void BuildPosScaleAngleMatrix(CGMatrix& out, const CGVec3& pos, const CGVec3& scale, float angle);

struct CGColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // out = a t + b (1 - t) for each of the four components (t not clamped: outside 0..1 it
    // extrapolates); answers out.
    static CGColor& Lerp(CGColor& out, const CGColor& a, const CGColor& b, float t);
};

// Each byte / 255.
CGColor ARGBToColor4f(uint32_t argb);
// Each component x 255 truncated and clamped to 0..255 (NaN gives 0).
uint32_t Color4fToARGB(const CGColor& c);
// The alpha byte becomes trunc(alpha / 255 x factor x 255) clamped to 0..255 (NaN gives 0);
// red, green and blue stay.
uint32_t MultiplyColorAlpha(uint32_t argb, float factor);

// True when b.x - a.x and c.x - a.x both lie within +-0.00001, or the same holds for y.
bool IsTriangleDegenerate(const CGVec2& a, const CGVec2& b, const CGVec2& c);
// Barycentric test; points on the edges are inside; a degenerate triangle contains nothing.
bool PointInTriangle(const CGVec2& p, const CGVec2& a, const CGVec2& b, const CGVec2& c);

} // namespace DI20
