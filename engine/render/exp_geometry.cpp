/*
 * Holds the exported geometry data: TVFG is a growable array of three-vertex faces with an
 * optional shared material, and CGExpSimpleGeometry adds a name, a placement matrix, one shared
 * face list and colour fields. Each record is read in the order it was written: the face list
 * writes a material flag, the material, then a count with raw face bytes, and a geometry writes
 * its class id, base version and name before its own version-3 part. ReadExpGeometry consumes the
 * class id before Load, so Load starts at the base version. The depth, hit-test and fade queries
 * put each vertex through a matrix first.
 */
#include "engine/render/exp_geometry.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/render/exp_material.h"

#include <cstring>
#include <utility>

namespace DI20 {

// ---- Face list -----------------------------------------------------------------------------------

TVFG::TVFG() = default;

TVFG::~TVFG() {
    delete[] m_pFaces;
}

// Grows to n plus the grow step (n 5, step 16: 21 faces), keeping the existing faces by a byte
// copy; sizes whose bytes would pass 0x7FFFFFFF are refused and leave the list untouched.
bool TVFG::Reserve(uint32_t n) {
    if (n <= m_nCapacity) return true;
    const uint64_t wanted = uint64_t{n} + m_nGrowStep;
    if (wanted > 0x7FFFFFFFu / sizeof(SGFace)) return false;
    SGFace* pNew = new SGFace[wanted];
    if (m_nCount > 0) std::memcpy(pNew, m_pFaces, sizeof(SGFace) * m_nCount);
    delete[] m_pFaces;
    m_pFaces = pNew;
    m_nCapacity = static_cast<uint32_t>(wanted);
    return true;
}

bool TVFG::Add(const SGFace& face) {
    // A full list asks for one more than its capacity, so Reserve adds a whole grow step at once.
    if (m_nCount == m_nCapacity && !Reserve(m_nCapacity + 1)) return false;
    m_pFaces[m_nCount++] = face;
    return true;
}

void TVFG::SetMaterial(CGExpMaterial* pMaterial) {
    m_pMaterial.Reset(pMaterial);
}

bool TVFG::Load(CGFile* pFile) {
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    bool blMaterial = false;
    {
        // This record is closed before the material is read, because ReadExpMaterial reads its own
        // records from the same stream.
        CGRecordReader r(*pFile, u"TVFG::Load");
        blMaterial = r.ReadBool32();
        if (!r.Ok()) return false;
    }
    if (blMaterial) {
        const auto pMaterial = TRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(pFile));
        // A material that cannot be read fails the whole load, and the earlier material stays.
        if (pMaterial == nullptr) return false;
        SetMaterial(pMaterial);
    }
    CGRecordReader r(*pFile, u"TVFG::Load");
    const int32_t nCount = r.ReadCount(sizeof(SGFace));
    if (!r.Ok()) return false;
    // The count is cleared before any face is read, so a count of zero or below gives an empty
    // list and success, and a failed byte read leaves the list empty.
    m_nCount = 0;
    if (nCount <= 0) return true;
    if (!Reserve(static_cast<uint32_t>(nCount))) {
        r.Fail(u"no memory for the faces");
        return false;
    }
    if (!r.ReadBytes(m_pFaces, static_cast<uint32_t>(nCount) * sizeof(SGFace))) return false;
    m_nCount = static_cast<uint32_t>(nCount);
    return true;
}

bool TVFG::Save(CGFile* pFile) const {
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    {
        CGRecordWriter w(*pFile, u"TVFG::Save");
        w.WriteBool32(m_pMaterial != nullptr);
        if (!w.Ok()) return false;
    }
    if (m_pMaterial != nullptr && !m_pMaterial->Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"TVFG::Save");
    w.WriteInt32(static_cast<int32_t>(m_nCount));
    if (m_nCount > 0) w.WriteBytes(m_pFaces, m_nCount * static_cast<uint32_t>(sizeof(SGFace)));
    return w.Ok();
}

float TVFG::GetMinDepthUnder(const CGMatrix& m) const {
    // The minimum transformed z over every vertex; kNoDepth when there are no faces.
    float fMin = kNoDepth;
    for (uint32_t i = 0; i < m_nCount; ++i) {
        for (const CVertexCT1& v : m_pFaces[i].v) {
            CGVec3 p{v.x, v.y, v.z};
            CGVec3 out;
            p.TransformCoordTo(out, m);
            if (out.z < fMin) fMin = out.z;
        }
    }
    return fMin;
}

// The first face, in array order, whose transformed x and y corners contain the point; transformed
// z plays no part.
const SGFace* TVFG::FindFaceAt(float x, float y, const CGMatrix& m) const {
    const CGVec2 point{x, y};
    for (uint32_t i = 0; i < m_nCount; ++i) {
        CGVec2 corner[3];
        for (int k = 0; k < 3; ++k) {
            const CVertexCT1& v = m_pFaces[i].v[k];
            CGVec3 out;
            CGVec3{v.x, v.y, v.z}.TransformCoordTo(out, m);
            corner[k] = CGVec2{out.x, out.y};
        }
        if (PointInTriangle(point, corner[0], corner[1], corner[2])) return &m_pFaces[i];
    }
    return nullptr;
}

// Each vertex within r of (x, y), after the transform, has its alpha moved by (r² − d²) / r² × k,
// clamped to 0..1. Example: r 2, k 0.5, d 1 gives 0.375; fading in from 0.8 stops at 1.0 and adds
// 0.2. Vertices already at the limit are skipped. The answer is the total alpha moved, always 0 or
// more.
float TVFG::FadeNear(float x, float y, const CGMatrix& m, float r, float k, bool blIn) {
    float fSum = 0.0f;
    if (!(r > 0.0f)) return fSum; // a radius of 0 or less (or NaN) reaches nothing
    const float r2 = r * r;
    for (uint32_t i = 0; i < m_nCount; ++i) {
        for (CVertexCT1& v : m_pFaces[i].v) {
            CGVec3 p;
            CGVec3{v.x, v.y, v.z}.TransformCoordTo(p, m);
            const float d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
            if (d2 > r2) continue;
            CGColor c = ARGBToColor4f(v.dwColor);
            const float f = (r2 - d2) / r2 * k;
            const float before = c.a;
            if (blIn && c.a < 1.0f) {
                c.a += f;
                if (c.a > 1.0f) c.a = 1.0f;
            } else if (!blIn && c.a > 0.0f) {
                c.a -= f;
                if (c.a < 0.0f) c.a = 0.0f;
            } else {
                continue;
            }
            fSum += blIn ? c.a - before : before - c.a;
            v.dwColor = Color4fToARGB(c);
        }
    }
    return fSum;
}

float TVFG::FadeInNear(float x, float y, const CGMatrix& m, float r, float k) {
    return FadeNear(x, y, m, r, k, true);
}

float TVFG::FadeOutNear(float x, float y, const CGMatrix& m, float r, float k) {
    return FadeNear(x, y, m, r, k, false);
}

namespace {

// Exchanges two coordinates of every vertex of the faces.
void SwapAxes(SGFace* pFaces, uint32_t nCount, float CVertexCT1::*pA, float CVertexCT1::*pB) {
    for (uint32_t i = 0; i < nCount; ++i) {
        for (CVertexCT1& v : pFaces[i].v)
            std::swap(v.*pA, v.*pB);
    }
}

} // namespace

// The swaps act on the stored vertices only; the geometry's matrix is untouched.
void TVFG::SwapXY() {
    SwapAxes(m_pFaces, m_nCount, &CVertexCT1::x, &CVertexCT1::y);
}

void TVFG::SwapXZ() {
    SwapAxes(m_pFaces, m_nCount, &CVertexCT1::x, &CVertexCT1::z);
}

void TVFG::SwapYZ() {
    SwapAxes(m_pFaces, m_nCount, &CVertexCT1::y, &CVertexCT1::z);
}

void TVFG::SetVertexAlpha(float a) {
    if (!(a > 0.0f)) a = 0.0f; // NaN counts as 0
    if (a > 1.0f) a = 1.0f;
    // Alpha is clamped and truncated to a byte (0.5 gives 127), and each vertex keeps its RGB.
    const uint32_t alpha = static_cast<uint32_t>(a * 255.0f) & 0xFFu;
    for (uint32_t i = 0; i < m_nCount; ++i) {
        for (CVertexCT1& v : m_pFaces[i].v)
            v.dwColor = (v.dwColor & 0x00FFFFFFu) | (alpha << 24);
    }
}

void TVFG::SetVertexColor(uint32_t argb) {
    for (uint32_t i = 0; i < m_nCount; ++i) {
        for (CVertexCT1& v : m_pFaces[i].v)
            v.dwColor = argb;
    }
}

// The mean of every vertex's alpha byte over 255, three vertices per face; 0 for an empty list.
float TVFG::GetMeanVertexAlpha() const {
    if (m_nCount == 0) return 0.0f;
    double sum = 0.0;
    for (uint32_t i = 0; i < m_nCount; ++i) {
        for (const CVertexCT1& v : m_pFaces[i].v)
            sum += static_cast<double>(v.dwColor >> 24) / 255.0;
    }
    return static_cast<float>(sum / (3.0 * m_nCount));
}

// ---- Geometry --------------------------------------------------------------------------------------

void CGExpGeometry::Clear() {
    m_strName.Empty();
}

void CGExpGeometry::SetName(const char16_t* szName) {
    m_strName.Empty();
    m_strName.Append(szName);
}

void CGExpGeometry::SetNameAnsi(const char* szName) {
    m_strName.Empty();
    m_strName.AppendAnsi(szName);
}

// Writes the class id, then base version 1 and the name.
bool CGExpGeometry::Save(CGFile* pFile) {
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    CGRecordWriter w(*pFile, u"CGExpGeometry::Save");
    w.WriteInt32(m_nClassID);
    w.WriteInt32(1);
    w.WriteString(m_strName);
    return w.Ok();
}

// Expects the stream just past the class id, which ReadExpGeometry has taken.
bool CGExpGeometry::Load(CGFile* pFile) {
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    CGRecordReader r(*pFile, u"CGExpGeometry::Load");
    r.ReadInt32(); // base version, ignored
    r.ReadString(m_strName);
    return r.Ok();
}

CGExpSimpleGeometry::CGExpSimpleGeometry() : CGExpGeometry(EGEGC_Simple) {}

CGExpSimpleGeometry::~CGExpSimpleGeometry() = default;

// Colour, alpha and the dynamic-buffer flag keep their values.
void CGExpSimpleGeometry::Clear() {
    m_pFaces = nullptr;
    m_mtrx = kIdentityMatrix;
    CGExpGeometry::Clear();
}

// The geometry's own matrix is combined with m, so the answer is the face list's depth under both.
float CGExpSimpleGeometry::GetMinDepthUnder(const CGMatrix& m) {
    if (m_pFaces == nullptr) return kNoDepth;
    CGMatrix c;
    m_mtrx.MultiplyTo(c, m);
    return m_pFaces->GetMinDepthUnder(c);
}

// The smallest stored z, with no matrix applied.
float CGExpSimpleGeometry::GetMinDepth() {
    if (m_pFaces == nullptr) return kNoDepth;
    float fMin = kNoDepth;
    for (uint32_t i = 0; i < m_pFaces->GetCount(); ++i) {
        for (const CVertexCT1& v : m_pFaces->GetFaces()[i].v) {
            if (v.z < fMin) fMin = v.z;
        }
    }
    return fMin;
}

bool CGExpSimpleGeometry::Save(CGFile* pFile) {
    if (!CGExpGeometry::Save(pFile)) return false;
    {
        CGRecordWriter w(*pFile, u"CGExpSimpleGeometry::Save");
        w.WriteInt32(3);
        w.WriteMatrix(m_mtrx);
        w.WriteBool32(m_pFaces != nullptr);
        if (!w.Ok()) return false;
    }
    if (m_pFaces != nullptr && !m_pFaces->Save(pFile)) return false;
    CGRecordWriter w(*pFile, u"CGExpSimpleGeometry::Save");
    w.WriteUInt32(m_dwColor);
    w.WriteFloat(m_fAlpha);
    w.WriteByte(m_blDynamicVB);
    return w.Ok();
}

// Versions 1 to 3 are taken; version 1 records have no colour or alpha and version 2 records no
// dynamic flag, so those fields keep their current values.
bool CGExpSimpleGeometry::Load(CGFile* pFile) {
    if (!CGExpGeometry::Load(pFile)) return false;
    uint32_t version = 0;
    bool blFaces = false;
    {
        CGRecordReader r(*pFile, u"CGExpSimpleGeometry::Load");
        version = r.ReadUInt32();
        // After Fail the reads below go on, but the Ok check at the end of the block returns
        // false.
        if (r.Ok() && (version < 1 || version > 3)) r.Fail(u"unknown version");
        m_mtrx = r.ReadMatrix();
        blFaces = r.ReadBool32();
        if (!r.Ok()) return false;
    }
    if (blFaces) {
        const auto pFaces = TRefPtr<TVFG>::Adopt(new TVFG());
        const bool blLoaded = pFaces->Load(pFile);
        // The list is attached before its result is checked, so after a failed load the geometry
        // holds whatever it read.
        SetFaces(pFaces);
        if (!blLoaded) return false;
    }
    CGRecordReader r(*pFile, u"CGExpSimpleGeometry::Load");
    if (version >= 2) {
        m_dwColor = r.ReadUInt32();
        m_fAlpha = r.ReadFloat();
    }
    if (version >= 3) m_blDynamicVB = r.ReadByte();
    return r.Ok();
}

// A null pointer detaches the list; the answer tells whether a list is now held.
bool CGExpSimpleGeometry::SetFaces(TVFG* pFaces) {
    m_pFaces.Reset(pFaces);
    return pFaces != nullptr;
}

// The caller receives its own reference.
TVFG* CGExpSimpleGeometry::GetFaces() {
    return m_pFaces.NewRef();
}

// Copies the other geometry's faces with its matrix baked into their positions; this geometry's
// own matrix is not applied to them. A null other fails, and one without faces succeeds with
// nothing changed. A failure part way keeps the faces added so far. The other list's material is
// taken only when this list has none.
bool CGExpSimpleGeometry::Append(CGExpSimpleGeometry* pOther) {
    if (pOther == nullptr) return false;
    TVFG* pSource = pOther->m_pFaces;
    if (pSource == nullptr) return true;
    if (m_pFaces == nullptr) m_pFaces = TRefPtr<TVFG>::Adopt(new TVFG());
    if (!m_pFaces->Reserve(pSource->GetCount())) return false;
    const uint32_t n = pSource->GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        SGFace face;
        CopyFace(face, pSource->GetFaces()[i]);
        for (CVertexCT1& v : face.v) {
            CGVec3 p{v.x, v.y, v.z};
            p.TransformCoord(pOther->m_mtrx);
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
        if (!m_pFaces->Add(face)) return false;
    }
    if (m_pFaces->GetMaterial() == nullptr && pSource->GetMaterial() != nullptr) {
        m_pFaces->SetMaterial(pSource->GetMaterial());
    }
    return true;
}

// The geometry comes back with one reference for the caller; a failed load releases it and answers
// null.
CGExpGeometry* ReadExpGeometry(CGFile* pFile) {
    if (pFile == nullptr || !pFile->IsOpen()) return nullptr;
    int32_t nClassID = 0;
    {
        CGRecordReader r(*pFile, u"ReadExpGeometry");
        nClassID = r.ReadInt32();
        if (!r.Ok()) return nullptr;
    }
    if (nClassID != EGEGC_Simple) {
        WriteLog(u"ReadExpGeometry() ->> unknown geometry class %d", nClassID);
        return nullptr;
    }
    auto pGeometry = TRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    if (!pGeometry->Load(pFile)) {
        WriteLog(u"ReadExpGeometry() ->> the geometry record is cut or refused");
        return nullptr;
    }
    return pGeometry.Detach();
}

// ---- Vertex runs and rectangles ----------------------------------------------------------------------

bool GetVerticesRect(const CVertexCT1* pVertices, uint32_t n, CGRect& r, const CGMatrix& m) {
    // The edges are x and y after the transform, and the first vertex sets all four, so r's
    // earlier values do not matter. z is the mean of the untransformed z (1, 2, 3 give 2).
    if (pVertices == nullptr || n == 0) return false;
    double depth = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        CGVec3 p;
        CGVec3{pVertices[i].x, pVertices[i].y, pVertices[i].z}.TransformCoordTo(p, m);
        if (i == 0 || p.x < r.left) r.left = p.x;
        if (i == 0 || p.x > r.right) r.right = p.x;
        if (i == 0 || p.y < r.top) r.top = p.y;
        if (i == 0 || p.y > r.bottom) r.bottom = p.y;
        depth += pVertices[i].z;
    }
    r.z = static_cast<float>(depth / n);
    return true;
}

// Touching edges count as overlap: a.right equal to b.left leaves a zero-width rectangle and true.
// Without overlap a's four edges become 0 and its z is kept.
bool IntersectRect(CGRect& a, const CGRect& b) {
    if (a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top) {
        if (b.left > a.left) a.left = b.left;
        if (b.top > a.top) a.top = b.top;
        if (b.right < a.right) a.right = b.right;
        if (b.bottom < a.bottom) a.bottom = b.bottom;
        return true;
    }
    a.left = a.top = a.right = a.bottom = 0.0f;
    return false;
}

// A byte copy of the whole face, its three vertices included.
void CopyFace(SGFace& dst, const SGFace& src) {
    std::memcpy(&dst, &src, sizeof(SGFace));
}

} // namespace DI20
