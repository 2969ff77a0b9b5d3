/*
 * Implements the float math of cg_math.h: trig and square root in double rounded to float, 2D and
 * 3D vector operations, rectangle bounds, 4x4 row-vector matrices, ARGB colour packing and
 * triangle tests. Points multiply as row vectors, so translation comes from elements 12 to 14, and
 * RectTransformBounds moves each corner through CGVec2::TransformCoordTo. Invert builds the
 * determinant from the first four Cofactor results and scales every cofactor by its inverse.
 * Colour packing goes through TruncToInt32 and ClampByte, so out-of-range and NaN components land
 * in 0..255.
 */
#include "engine/core/cg_math.h"

#include <cmath>

namespace DI20 {

float CosF(float radians) {
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}
float SinF(float radians) {
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}
float SqrtF(float v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// ---- CGVec2 ----

void CGVec2::TransformCoord(const CGMatrix& m) {
    CGVec2 out;
    TransformCoordTo(out, m);
    *this = out;
}

CGVec2& CGVec2::TransformCoordTo(CGVec2& out, const CGMatrix& m) const {
    // Only rows 0, 1 and 3 are read: z and w columns play no part. With m12 = 5 and m13 = 0
    // otherwise identity, (1, 2) becomes (6, 2).
    const float nx = x * m.m[0] + y * m.m[4] + m.m[12];
    const float ny = x * m.m[1] + y * m.m[5] + m.m[13];
    out.x = nx;
    out.y = ny;
    return out;
}

void CGVec2::Minimize(const CGVec2& other) {
    if (other.x < x) x = other.x;
    if (other.y < y) y = other.y;
}

void CGVec2::Maximize(const CGVec2& other) {
    if (other.x > x) x = other.x;
    if (other.y > y) y = other.y;
}

// The z component is dropped; only x and y take part.
void CGVec2::MinimizeByVec3(const CGVec3& other) {
    Minimize(CGVec2{other.x, other.y});
}

void CGVec2::MaximizeByVec3(const CGVec3& other) {
    Maximize(CGVec2{other.x, other.y});
}

// ---- CGVec3 ----

CGVec3& CGVec3::Assign(const float* values) {
    x = values[0];
    y = values[1];
    z = values[2];
    return *this;
}

float CGVec2::Length() const {
    return SqrtF(x * x + y * y);
}

// a carries weight t, so t = 1 gives a and t = 0 gives b; a = (10, 0), b = (0, 0), t = 0.25 gives
// (2.5, 0).
CGVec2& CGVec2::Lerp(CGVec2& out, const CGVec2& a, const CGVec2& b, float t) {
    const float u = 1.0f - t;
    out.x = a.x * t + b.x * u;
    out.y = a.y * t + b.y * u;
    return out;
}

CGVec2 CGVec2::FromTo(const CGVec2& p, const CGVec2& q) {
    return CGVec2{q.x - p.x, q.y - p.y};
}

CGVec2 CGVec2::PerpFromTo(const CGVec2& p, const CGVec2& q) {
    // This is q - p turned a quarter turn: p = (0, 0), q = (1, 0) gives (0, 1).
    return CGVec2{p.y - q.y, q.x - p.x};
}

CGVec2 CGVec2::Project(const CGVec2& a, const CGVec2& d) {
    // Equals d (a . d) / |d|^2: a = (3, 4), d = (2, 0) gives len 2, k 0.5, s 6, result (3, 0).
    const float len = SqrtF(d.x * d.x + d.y * d.y);
    if (len == 0.0f) return CGVec2{};
    const float k = 1.0f / len;
    const float s = a.x * d.x + a.y * d.y;
    return CGVec2{k * ((d.x * k) * s), k * ((d.y * k) * s)};
}

// p1 = (0, 0), p2 = (2, 0), q = (3, 4): t = (3, 4), along = (3, 0), answer (0, 4).
CGVec2 CGVec2::Reject(const CGVec2& p1, const CGVec2& p2, const CGVec2& q) {
    const CGVec2 t = FromTo(p1, q);
    const CGVec2 along = Project(t, FromTo(p1, p2));
    return CGVec2{t.x - along.x, t.y - along.y};
}

float CGVec2::CosAngle(const CGVec2& a, const CGVec2& b) {
    const float la = SqrtF(a.x * a.x + a.y * a.y);
    const float lb = SqrtF(b.x * b.x + b.y * b.y);
    const float s = a.x * b.x + a.y * b.y;
    // A zero vector makes both s and la lb zero, so 0 / 0 gives NaN, which is answered as 0.
    const float c = s / (la * lb);
    return std::isnan(c) ? 0.0f : c;
}

float CGVec2::Angle(const CGVec2& a, const CGVec2& b) {
    float c = CosAngle(a, b);
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    const float angle = static_cast<float>(std::acos(static_cast<double>(c)));
    return std::isnan(angle) ? 0.0f : angle;
}

// The z of the 3D cross product; a = (1, 0), b = (0, 1) gives 1.
float CGVec2::Cross(const CGVec2& a, const CGVec2& b) {
    return a.x * b.y - a.y * b.x;
}

float CGVec2::Dot(const CGVec2& a, const CGVec2& b) {
    return a.x * b.x + a.y * b.y;
}

// v = (1, 0) turned by pi/2 gives about (0, 1), which points down on a y-down screen.
CGVec2 CGVec2::Rotate(const CGVec2& v, float angle) {
    const float c = CosF(angle);
    const float s = SinF(angle);
    return CGVec2{c * v.x - s * v.y, s * v.x + c * v.y};
}

// Weighted as CGVec2::Lerp: t = 1 gives a, t = 0 gives b.
CGColor& CGColor::Lerp(CGColor& out, const CGColor& a, const CGColor& b, float t) {
    const float u = 1.0f - t;
    out.r = a.r * t + b.r * u;
    out.g = a.g * t + b.g * u;
    out.b = a.b * t + b.b * u;
    out.a = a.a * t + b.a * u;
    return out;
}

float CGVec3::Length() const {
    return SqrtF(x * x + y * y + z * z);
}

void CGVec3::Truncate() {
    // std::trunc rounds toward zero: -1.7 becomes -1, 1.7 becomes 1.
    x = std::trunc(x);
    y = std::trunc(y);
    z = std::trunc(z);
}

float CGVec3::Normalize() {
    const float sq = x * x + y * y + z * z;
    // The threshold is on the squared length, so vectors shorter than about 0.00316 stay
    // unchanged; (3, 0, 4) gives sq 25, becomes (0.6, 0, 0.8) and answers 5.
    if (sq < 0.00001f) return 0.0f;
    const float len = SqrtF(sq);
    x /= len;
    y /= len;
    z /= len;
    return len;
}

void CGVec3::TransformCoord(const CGMatrix& m) {
    CGVec3 out;
    TransformCoordTo(out, m);
    *this = out;
}

CGVec3& CGVec3::TransformCoordTo(CGVec3& out, const CGMatrix& m) const {
    float nx = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
    float ny = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
    float nz = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
    const float w = x * m.m[3] + y * m.m[7] + z * m.m[11] + m.m[15];
    // For an affine matrix column 3 is (0, 0, 0, 1), w is exactly 1 and the divide is skipped.
    if (std::fabs(w - 1.0f) >= 0.00001f) {
        nx /= w;
        ny /= w;
        nz /= w;
    }
    out.x = nx;
    out.y = ny;
    out.z = nz;
    return out;
}

CGVec3& CGVec3::CubicBezier(const CGVec3& k0, const CGVec3& k1, const CGVec3& k2, const CGVec3& k3, float t) {
    // Each axis is evaluated on its own through the scalar form, reading k.x before writing x, and
    // so on.
    x = CubicBezierScalar(k0.x, k1.x, k2.x, k3.x, t);
    y = CubicBezierScalar(k0.y, k1.y, k2.y, k3.y, t);
    z = CubicBezierScalar(k0.z, k1.z, k2.z, k3.z, t);
    return *this;
}

CGVec3& CGVec3::QuarticBezier(const CGVec3& k0, const CGVec3& k1, const CGVec3& k2, const CGVec3& k3,
                              const CGVec3& k4, float t) {
    x = QuarticBezierScalar(k0.x, k1.x, k2.x, k3.x, k4.x, t);
    y = QuarticBezierScalar(k0.y, k1.y, k2.y, k3.y, k4.y, t);
    z = QuarticBezierScalar(k0.z, k1.z, k2.z, k3.z, k4.z, t);
    return *this;
}

CGVec3 LerpVector3(const CGVec3& a, const CGVec3& b, float t) {
    const float u = 1.0f - t;
    CGVec3 out;
    const float ax = a.x * t, bx = b.x * u;
    const float ay = a.y * t, by = b.y * u;
    const float az = a.z * t, bz = b.z * u;
    out.x = ax + bx;
    out.y = ay + by;
    out.z = az + bz;
    return out;
}

float QuadraticBezierScalar(float k0, float k1, float k2, float t) {
    const float u = 1.0f - t;
    // k0 = 0, k1 = 10, k2 = 20, t = 0.5: 0.25 x 0 + 0.5 x 10 + 0.25 x 20 = 10.
    return u * u * k0 + 2.0f * t * u * k1 + t * t * k2;
}

float CubicBezierScalar(float k0, float k1, float k2, float k3, float t) {
    const float u = 1.0f - t;
    // The four weights sum to 1; t = 0 answers k0 and t = 1 answers k3.
    return u * u * u * k0 + 3.0f * t * u * u * k1 + 3.0f * t * t * u * k2 + t * t * t * k3;
}

float QuarticBezierScalar(float k0, float k1, float k2, float k3, float k4, float t) {
    const float u = 1.0f - t;
    // Weights use the binomial coefficients 1, 4, 6, 4, 1.
    return u * u * u * u * k0 + 4.0f * t * u * u * u * k1 + 6.0f * t * t * u * u * k2 +
           4.0f * t * t * t * u * k3 + t * t * t * t * k4;
}

CGVec3& CGVec3::QuadraticBezier(const CGVec3& a, const CGVec3& b, const CGVec3& c, float t) {
    const float u = 1.0f - t;
    const float wc = u * u;
    const float wb = 2.0f * t * u;
    const float wa = t * t;
    // All three results are computed before any is stored, so a, b or c may be this vector.
    const float nx = wc * c.x + wb * b.x + wa * a.x;
    const float ny = wc * c.y + wb * b.y + wa * a.y;
    const float nz = wc * c.z + wb * b.z + wa * a.z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

// ---- CGRect ----

void CGRect::SetFromCenter(const CGVec2& centre, float halfWidth, float halfHeight, float depth) {
    // Centre (10, 20), halfWidth 5, halfHeight 3 gives left 5, right 15, top 17, bottom 23.
    left = centre.x - halfWidth;
    right = centre.x + halfWidth;
    top = centre.y - halfHeight;
    bottom = centre.y + halfHeight;
    z = depth;
}

CGRect& CGRect::OffsetVec3(const CGVec3& v) {
    left += v.x;
    right += v.x;
    top += v.y;
    bottom += v.y;
    z += v.z;
    return *this;
}

CGRect& CGRect::Extend(const CGRect& r) {
    if (r.left < left) left = r.left;
    if (r.top < top) top = r.top;
    if (r.right > right) right = r.right;
    if (r.bottom > bottom) bottom = r.bottom;
    return *this;
}

void UniteRect(CGRect& all, bool& any, const CGRect& part) {
    // Taking the first part whole keeps a zeroed all from pulling the origin in: part (5, 5, 10,
    // 10) first gives exactly that, not (0, 0, 10, 10).
    if (any) {
        all.Extend(part);
    } else {
        all = part;
        any = true;
    }
}

bool CGRect::Contains(float px, float py) const {
    return left <= px && px <= right && top <= py && py <= bottom;
}

CGRect& CGRect::Transform(const CGMatrix& m) {
    // z survives because RectTransformBounds writes only the four edges.
    return RectTransformBounds(*this, m);
}

CGRect& CGRect::TransformBounds(const CGMatrix& m) {
    RectTransformBounds(*this, m);
    z = 0.0f;
    return *this;
}

void RectCopy(CGRect& dst, const CGRect& src) {
    dst = src;
}

CGVec2 RectCenter(const CGRect& rect) {
    return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
}

CGRect& RectTransformBounds(CGRect& rect, const CGMatrix& m) {
    // All four corners are moved because under rotation any of them can become an extreme. Rect
    // (0, 0, 2, 1) turned by SetRotationZ(pi/2) maps (x, y) to (-y, x): corners (0, 0), (-1, 0),
    // (-1, 2), (0, 2), bounds left -1, top 0, right 0, bottom 2.
    const CGVec2 corners[4] = {
        {rect.left, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}, {rect.right, rect.top}};
    CGVec2 lo, hi;
    corners[0].TransformCoordTo(lo, m);
    // Both bounds start from the first corner, so the loop compares the other three only.
    hi = lo;
    for (int i = 1; i < 4; ++i) {
        CGVec2 p;
        corners[i].TransformCoordTo(p, m);
        lo.Minimize(p);
        hi.Maximize(p);
    }
    rect.left = lo.x;
    rect.top = lo.y;
    rect.right = hi.x;
    rect.bottom = hi.y;
    return rect;
}

// ---- CGMatrix ----

void CGMatrix::SetIdentity() {
    *this = kIdentityMatrix;
}

// A value-initialised CGMatrix has all sixteen elements zero.
void CGMatrix::SetZero() {
    *this = CGMatrix();
}

void CGMatrix::SetScaling(float x, float y, float z) {
    SetZero();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
}

void CGMatrix::SetScalingVec(const CGVec3& s) {
    SetScaling(s.x, s.y, s.z);
}

void CGMatrix::SetTranslation(float x, float y, float z) {
    SetIdentity();
    // Row 3 holds the offset: (1, 1, 1) moves to (1 + x, 1 + y, 1 + z).
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void CGMatrix::SetTranslationVec(const CGVec3& t) {
    SetTranslation(t.x, t.y, t.z);
}

void CGMatrix::SetRotationZ(float angle) {
    const float c = CosF(angle), s = SinF(angle);
    SetIdentity();
    // With row vectors, (1, 0) maps to (cos, sin).
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void CGMatrix::SetRotationZInverse(float angle) {
    const float c = CosF(angle), s = SinF(angle);
    SetIdentity();
    // This is the transpose of SetRotationZ, which for a rotation is its inverse.
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

void CGMatrix::SetOrthoOffCenter(float l, float t, float r, float b, float n, float f) {
    const float rl = r - l, bt = b - t, fn = f - n;
    SetZero();
    // Maps x from l..r to -1..1, y from t..b to 1..-1 (m5 negative flips the y-down screen) and z
    // from n..f to 0..1; l = 0, r = 800 sends x = 400 to 0.
    m[0] = 2.0f / rl;
    m[5] = -2.0f / bt;
    m[10] = 1.0f / fn;
    m[12] = -(r + l) / rl;
    m[13] = (b + t) / bt;
    m[14] = -n / fn;
    m[15] = 1.0f;
}

void CGMatrix::SetScaleRotateTranslate(const CGVec3& scale, const CGVec3& angles, const CGVec3& pos) {
    const float cx = CosF(angles.x), sx = SinF(angles.x);
    const float cy = CosF(angles.y), sy = SinF(angles.y);
    const float cz = CosF(angles.z), sz = SinF(angles.z);
    // Every element is written, so no SetZero is needed. Each of rows 0 to 2 is a rotated axis
    // scaled by its own scale component: a point is scaled, turned about x, then y, then z, then
    // moved by pos.
    m[0] = scale.x * cy * cz;
    m[1] = scale.x * cy * sz;
    m[2] = -scale.x * sy;
    m[3] = 0.0f;
    m[4] = scale.y * (sx * sy * cz - cx * sz);
    m[5] = scale.y * (sx * sy * sz + cx * cz);
    m[6] = scale.y * sx * cy;
    m[7] = 0.0f;
    m[8] = scale.z * (cx * sy * cz + sx * sz);
    m[9] = scale.z * (cx * sy * sz - sx * cz);
    m[10] = scale.z * cx * cy;
    m[11] = 0.0f;
    m[12] = pos.x;
    m[13] = pos.y;
    m[14] = pos.z;
    m[15] = 1.0f;
}

void CGMatrix::SetFromAxes(const CGVec3& xAxis, const CGVec3& yAxis, const CGVec3& zAxis) {
    const CGVec3* axes[3] = {&xAxis, &yAxis, &zAxis};
    // The axes become columns, so a point p maps to (p . xAxis, p . yAxis, p . zAxis) with no
    // translation.
    for (int c = 0; c < 3; ++c) {
        m[0 + c] = axes[c]->x;
        m[4 + c] = axes[c]->y;
        m[8 + c] = axes[c]->z;
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void CGMatrix::Multiply(const CGMatrix& other) {
    MultiplyTo(*this, other);
}

CGMatrix& CGMatrix::MultiplyTo(CGMatrix& out, const CGMatrix& o) const {
    CGMatrix r;
    for (int row = 0; row < 4; ++row) {
        const float* a = &m[4 * row];
        for (int col = 0; col < 4; ++col) {
            // Element (row, col) is row `row` of this dotted with column col of o.
            r.m[4 * row + col] =
                a[0] * o.m[col] + a[1] * o.m[4 + col] + a[2] * o.m[8 + col] + a[3] * o.m[12 + col];
        }
    }
    out = r;
    return out;
}

float CGMatrix::Cofactor(int index) const {
    // Adjugate element (r, c) is the cofactor of element (c, r): drop row c and column r.
    const int r = index / 4, c = index % 4;
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i) {
        if (i != c) rows[k++] = i;
    }
    for (int i = 0, k = 0; i < 4; ++i) {
        if (i != r) cols[k++] = i;
    }
    // e(i, j) reads the 3x3 minor left after removing row c and column r.
    auto e = [&](int i, int j) { return m[4 * rows[i] + cols[j]]; };
    const float minor = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                        e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                        e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
    // The sign is (-1)^(r + c), the same for the element and its transpose.
    return ((r + c) % 2 == 0) ? minor : -minor;
}

bool CGMatrix::Invert() {
    const float c0 = Cofactor(0), c4 = Cofactor(4), c8 = Cofactor(8), c12 = Cofactor(12);
    // Expands along row 0: Cofactor(4 j) is the cofactor of element (0, j). SetScaling(2, 2, 2)
    // gives det 8 and c0 4, so r.m[0] = 0.5.
    const float det = m[0] * c0 + m[1] * c4 + m[2] * c8 + m[3] * c12;
    // Near-singular matrices return before anything is written.
    if (det >= -0.00001f && det <= 0.00001f) return false;
    const float inv = 1.0f / det;
    CGMatrix r;
    for (int i = 0; i < 16; ++i) {
        r.m[i] = Cofactor(i) * inv;
    }
    *this = r;
    return true;
}

void BuildPosScaleAngleMatrix(CGMatrix& out, const CGVec3& pos, const CGVec3& scale, float angle) {
    // Same result as scaling, then rotating about z, then translating, built in one step.
    const float c = CosF(angle), s = SinF(angle);
    out.SetZero();
    out.m[0] = scale.x * c;
    out.m[1] = scale.x * s;
    out.m[4] = -scale.y * s;
    out.m[5] = scale.y * c;
    out.m[10] = scale.z;
    out.m[12] = pos.x;
    out.m[13] = pos.y;
    out.m[14] = pos.z;
    out.m[15] = 1.0f;
}

// ---- Colours ----

namespace {

uint32_t ClampByte(int32_t v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<uint32_t>(v);
}

} // namespace

CGColor ARGBToColor4f(uint32_t argb) {
    CGColor c;
    // 0x80FF0000 gives a = 128 / 255, about 0.502, r = 1, g = b = 0.
    c.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
    c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(argb & 0xFF) / 255.0f;
    return c;
}

uint32_t Color4fToARGB(const CGColor& c) {
    // 0.502 x 255 = 128.01 truncates to 128; 1.5 gives 382 and clamps to 255; NaN gives INT32_MIN
    // and clamps to 0.
    const uint32_t a = ClampByte(TruncToInt32(c.a * 255.0f));
    const uint32_t r = ClampByte(TruncToInt32(c.r * 255.0f));
    const uint32_t g = ClampByte(TruncToInt32(c.g * 255.0f));
    const uint32_t b = ClampByte(TruncToInt32(c.b * 255.0f));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t MultiplyColorAlpha(uint32_t argb, float factor) {
    const float q = static_cast<float>(argb >> 24) / 255.0f;
    // Alpha 0xFF with factor 0.5: 1 x 0.5 x 255 = 127.5 truncates to 127; the mask keeps the
    // colour bytes.
    const double scaled = static_cast<double>(q) * static_cast<double>(factor) * 255.0;
    return (ClampByte(TruncToInt32(scaled)) << 24) | (argb & 0x00FFFFFFu);
}

// ---- Triangles ----

bool IsTriangleDegenerate(const CGVec2& a, const CGVec2& b, const CGVec2& c) {
    auto small = [](float d) { return d >= -0.00001f && d <= 0.00001f; };
    // The tolerance is on differences from vertex a, so the vertices must share x or share y.
    return (small(b.x - a.x) && small(c.x - a.x)) || (small(b.y - a.y) && small(c.y - a.y));
}

bool PointInTriangle(const CGVec2& p, const CGVec2& a, const CGVec2& b, const CGVec2& c) {
    if (IsTriangleDegenerate(a, b, c)) return false;
    const float bx = b.x - a.x, by = b.y - a.y;
    const float cx = c.x - a.x, cy = c.y - a.y;
    const float px = p.x - a.x, py = p.y - a.y;
    // Solves p - a = u (b - a) + v (c - a) by the 2x2 system of dot products. a = (0, 0), b = (2,
    // 0), c = (0, 2), p = (1, 1): bb = cc = 4, bc = 0, bp = cp = 2, u = v = 0.5, u + v = 1, so an
    // edge point counts as inside.
    const float bb = bx * bx + by * by;
    const float bc = bx * cx + by * cy;
    const float bp = bx * px + by * py;
    const float cc = cx * cx + cy * cy;
    const float cp = cx * px + cy * py;
    const float inv = 1.0f / (bb * cc - bc * bc);
    const float u = (cc * bp - bc * cp) * inv;
    const float v = (bb * cp - bc * bp) * inv;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

} // namespace DI20
