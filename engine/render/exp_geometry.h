// Geometry data: the stored, device-independent description of one drawable shape (a placement
// matrix, a triangle list of CVertexCT1 corners, an optional material description, a name, the
// last tint and a dynamic-buffer flag). Every object that shows a picture keeps one inside its own
// record: it reads it with ReadExpGeometry, builds the renderable form (exp_geometry_r.h) and drops
// the data; it saves through the renderable form.
//
// Geometry record: int32 class word (1), int32 base version (1), the name (CGString record), int32
// version (3; 1..3 read), the matrix (16 floats, row-major), int32 faces-present word, then when
// non-zero the face list record {int32 material-present word, the material record when non-zero,
// int32 face count, count x 72 bytes of faces}; colour (uint32 ARGB) and alpha (float) from
// version 2, the dynamic-buffer flag (1 byte) from version 3. Presence words are tested for zero
// only. Owners store an int32 presence word before the record.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/core/vertex_ct1.h"

#include <cstdint>

namespace DI20 {

class CGExpMaterial;
class CGFile;

// One triangle: three vertices, 72 bytes.
struct SGFace {
    CVertexCT1 v[3];
};
static_assert(sizeof(SGFace) == 72, "a face is 72 bytes");

constexpr float kNoDepth = 1e38f;

// The face list: faces stored by value (grow step 8) and an optional material description.
// Several geometries and render face lists may share one list.
class TVFG : public CRefCounter {
public:
    TVFG();

    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    SGFace* GetFaces() { return m_pFaces; }
    const SGFace* GetFaces() const { return m_pFaces; }
    SGFace* GetFace(uint32_t i) { return i < m_nCount ? &m_pFaces[i] : nullptr; }

    // Capacity at least n (n + grow step when it grows); false when the memory cannot be had.
    bool Reserve(uint32_t n);
    // Appends a copy (growing by the grow step when full).
    bool Add(const SGFace& face);
    void RemoveAll() { m_nCount = 0; }

    // The description (no reference added) and its replacement (held with a reference).
    CGExpMaterial* GetMaterial() const { return m_pMaterial; }
    void SetMaterial(CGExpMaterial* pMaterial);

    // The record (see the file comment); false on a cut or refused record.
    bool Load(CGFile* pFile);
    bool Save(CGFile* pFile) const;

    // Smallest z of the vertices transformed by m (kNoDepth when empty).
    float GetMinDepthUnder(const CGMatrix& m) const;
    // The first face whose corners under m contain (x, y) (x and y only; edges count; degenerate
    // faces contain nothing), or null.
    const SGFace* FindFaceAt(float x, float y, const CGMatrix& m) const;
    // Vertices within radius r of (x, y) under m gain (fade in) or lose (fade out) alpha
    // (r^2 - d^2) / r^2 x k, clamped to 0..1. A radius of 0 or less changes nothing. Answers the
    // total alpha changed.
    float FadeInNear(float x, float y, const CGMatrix& m, float r, float k);
    float FadeOutNear(float x, float y, const CGMatrix& m, float r, float k);
    void SwapXY();
    void SwapXZ();
    void SwapYZ();
    // Every vertex alpha := a clamped to 0..1 (x 255, truncated); rgb kept.
    void SetVertexAlpha(float a);
    void SetVertexColor(uint32_t argb);
    // Mean of alpha / 255 over all vertices; 0 without faces.
    float GetMeanVertexAlpha() const;

protected:
    ~TVFG() override;

private:
    float FadeNear(float x, float y, const CGMatrix& m, float r, float k, bool blIn);

    uint32_t m_nGrowStep = 8;
    uint32_t m_nCapacity = 0;
    uint32_t m_nCount = 0;
    SGFace* m_pFaces = nullptr;
    TRefPtr<CGExpMaterial> m_pMaterial;
};

enum EGExpGeometryClass : int32_t {
    EGEGC_Base = 0,
    EGEGC_Simple = 1,
};

class CGExpGeometry : public CRefCounter {
public:
    explicit CGExpGeometry(int32_t nClassID = EGEGC_Base) : m_nClassID(nClassID) {}

    // Empties the name (kinds extend it).
    virtual void Clear();
    virtual int32_t GetClassID() { return m_nClassID; }
    // The name's buffer (null when it never held text).
    virtual const char16_t* GetName() { return m_strName.GetBuffer(); }
    virtual void SetName(const char16_t* szName);
    virtual void SetNameAnsi(const char* szName);
    virtual float GetMinDepthUnder(const CGMatrix& m) = 0;
    virtual float GetMinDepth() = 0;
    // Base: class id, base version 1, the name.
    virtual bool Save(CGFile* pFile);
    // Base: the base version (ignored) and the name.
    virtual bool Load(CGFile* pFile);

protected:
    ~CGExpGeometry() override = default;

    int32_t m_nClassID;
    CGString m_strName;
};

class CGExpSimpleGeometry : public CGExpGeometry {
public:
    CGExpSimpleGeometry();

    // Releases the face list and resets the matrix, then empties the name; colour, alpha and flag
    // are kept.
    void Clear() override;
    float GetMinDepthUnder(const CGMatrix& m) override;
    float GetMinDepth() override;
    bool Save(CGFile* pFile) override;
    bool Load(CGFile* pFile) override;

    // Releases the list held; null answers false and leaves none, else the list is held.
    virtual bool SetFaces(TVFG* pFaces);
    // The face list with a new reference, or null.
    virtual TVFG* GetFaces();
    // Copies the other geometry's faces, moved by its matrix, to the end of this list; the
    // material description of this list stays, else this list shares the other's.
    virtual bool Append(CGExpSimpleGeometry* pOther);

    // The face list without a reference (null when none).
    TVFG* PeekFaces() const { return m_pFaces; }

    CGMatrix m_mtrx = kIdentityMatrix;
    uint8_t m_blDynamicVB = 0;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    float m_fAlpha = 1.0f;

protected:
    ~CGExpSimpleGeometry() override;

    TRefPtr<TVFG> m_pFaces;
};

// Reads one geometry record: null (with a log line) when the stream is not open, the class word
// is not 1 (only those 4 bytes consumed), or the record is cut or refused (a face count larger
// than the bytes left is refused before anything is allocated).
CGExpGeometry* ReadExpGeometry(CGFile* pFile);

// R's edges are the smallest and largest x and y of the n vertices under m, its depth the mean of
// their stored z; false for no vertices.
bool GetVerticesRect(const CVertexCT1* pVertices, uint32_t n, CGRect& r, const CGMatrix& m);
// Touching edges overlap: a becomes the common part (true), else its edges become 0 (false); its
// depth is kept.
bool IntersectRect(CGRect& a, const CGRect& b);
void CopyFace(SGFace& dst, const SGFace& src);

} // namespace DI20
