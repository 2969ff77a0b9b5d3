// The renderable geometry: the live, device-bound form of geometry data. Every object that shows a
// picture holds one; it draws it each frame under the object's transform, asks it for its depth
// and screen rectangle, hit-tests the mouse against its triangles, tints it, and erases or
// restores it vertex by vertex around the mouse.
//
// TVFGR, the render face list, ties one face list (shared with the data it came from) to one
// renderer material and, for 64 faces or more (unless flagged dynamic), to a static vertex buffer
// of its own in the default pool; smaller and dynamic lists stream through the renderer's one
// dynamic buffer in chunks of whole faces. A face list without a material is not drawn.
//
// Owners build it with CreateRenderGeometry (their build flag asks for the material and buffer at
// once), forward the renderer's device events to OnReleaseResources / OnCreateResources, and save
// it with SaveAsData.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"
#include "engine/render/exp_geometry.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGERMaterial;
class CGERStaticVB;
struct CGParamRow;
class CGFile;

// Lists below this many faces never get a buffer of their own.
constexpr uint32_t kGERStaticVBMinFaces = 64;

class TVFGR : public CRefCounter {
public:
    TVFGR();

    // Releases the face list, the material and the buffer; counts, colour and alpha 0, pool 0,
    // dynamic flag 0.
    void Reset();
    // Reset, then hold the list (false for null); with the build flag, Build (remaking the
    // material).
    bool SetFaces(TVFG* pFaces, CGERenderer* pRenderer, bool blBuild);
    // The material from the description (when remaking) and, for 64 faces or more and not
    // dynamic, the static buffer filled with the faces; false when no buffer is used or it
    // cannot be made and filled.
    bool Build(CGERenderer* pRenderer, bool blRemakeMaterial);
    // The faces through the material's passes; false without a renderer or material.
    bool Draw(CGERenderer* pRenderer);
    // The triangle edges in the colour (x vertex colour), without material.
    bool DrawWireframe(CGERenderer* pRenderer, uint32_t dwColor);
    void OnCreateResources(CGERenderer* pRenderer, int32_t nResType);
    void OnReleaseResources(int32_t nResType);
    // Copies the faces into the static buffer again (after the vertices changed).
    bool RefreshVertexBuffer();
    // Tint: the material colour's r, g, b from the ARGB word (its alpha byte ignored); answers the
    // material (no reference added).
    CGERMaterial* SetColor(uint32_t dwColor);
    void SetAlpha(float fAlpha);
    // The material's colour for the next draws only (r, g, b from the ARGB word, a from the
    // alpha): the tint given through SetColor / SetAlpha, which SaveAsData writes, stays.
    void TintMaterial(uint32_t dwColor, float fAlpha);
    void TintMaterialAlpha(float fAlpha);
    // Holds the material; the faces' description follows it.
    void SetMaterial(CGERMaterial* pMaterial);

    TVFG* GetFaces() const { return m_pFaces; }
    CGERMaterial* GetMaterial() const { return m_pMaterial; }
    CGERStaticVB* GetStaticVB() const { return m_pStaticVB; }
    int32_t GetBufferFaceCount() const { return m_nBufferFaces; }
    int32_t GetPool() const { return m_nPool; }
    bool IsDynamic() const { return m_blDynamic != 0; }
    void SetDynamic(bool blDynamic) { m_blDynamic = blDynamic ? 1 : 0; }
    uint32_t GetColor() const { return m_dwColor; }
    float GetAlpha() const { return m_fAlpha; }

protected:
    ~TVFGR() override;

private:
    // The faces drawn from the bound stream: through the material's passes, or plainly (null).
    void DrawTriangles(CGERenderer* pRenderer, CGERMaterial* pMaterial, uint32_t nFaces);
    // The faces streamed through the dynamic buffer in chunks of whole faces.
    bool StreamFaces(CGERenderer* pRenderer, CGERMaterial* pMaterial);

    TRefPtr<TVFG> m_pFaces;
    TRefPtr<CGERMaterial> m_pMaterial;
    int32_t m_nBufferFaces = 0;
    TRefPtr<CGERStaticVB> m_pStaticVB;
    int32_t m_nPool = 1; // D3DPOOL_MANAGED until the first reset
    uint8_t m_blDynamic = 0;
    uint32_t m_dwColor = 0;
    float m_fAlpha = 0.0f;
};

class CGExpGeometryR : public CEditParams {
public:
    CEditParams* GetObjectPtr() override { return this; }

    // Base: empties the name and releases the renderer.
    virtual void Clear();
    // Base: class id and name from the data, the renderer held; false for null data.
    virtual bool Create(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild);
    virtual bool Rebuild(CGERenderer* pRenderer) = 0;
    virtual void OnCreateResources(CGERenderer* pRenderer, int32_t nResType) = 0;
    virtual void OnReleaseResources(CGERenderer* pRenderer, int32_t nResType) = 0;
    virtual bool Render(CGERenderer* pRenderer) = 0;
    virtual int32_t GetGeometryClassID() { return m_nGeometryClassID; }
    virtual const char16_t* GetName() { return m_strName.GetText(); }
    virtual void SetName(const char16_t* szName);
    virtual float GetMinDepthUnder(const CGMatrix& m) = 0;
    virtual float GetMinDepth() = 0;
    virtual bool HitTestUnder(float x, float y, float* pDepth, const CGMatrix& m) = 0;
    virtual bool HitTest(float x, float y, float* pDepth) = 0;
    virtual bool GetBoundingRectUnder(CGRect& out, const CGMatrix& m) = 0;
    virtual bool GetBoundingRect(CGRect& out) = 0;
    virtual void SetAlpha(float fAlpha) = 0;
    virtual CGERMaterial* SetColor(uint32_t dwColor) = 0;
    virtual void SetFiltered(bool blFiltered) = 0;

    CGERenderer* GetRenderer() const { return m_pRenderer; }

protected:
    CGExpGeometryR();
    ~CGExpGeometryR() override;

    TRefPtr<CGERenderer> m_pRenderer;
    int32_t m_nGeometryClassID = 0;
    CGString m_strName;
};

class CGExpSimpleGeometryR : public CGExpGeometryR {
public:
    CGExpSimpleGeometryR() = default;

    static constexpr int32_t kClassID = 768;
    int32_t GetClassID() override { return kClassID; }
    const CGParamTable* GetParamTable() override;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;

    // Releases the render face list and resets the world matrix, then the base's Clear.
    void Clear() override;
    bool Create(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild) override;
    bool Rebuild(CGERenderer* pRenderer) override;
    void OnCreateResources(CGERenderer* pRenderer, int32_t nResType) override;
    void OnReleaseResources(CGERenderer* pRenderer, int32_t nResType) override;
    bool Render(CGERenderer* pRenderer) override;
    float GetMinDepthUnder(const CGMatrix& m) override;
    float GetMinDepth() override;
    bool HitTestUnder(float x, float y, float* pDepth, const CGMatrix& m) override;
    bool HitTest(float x, float y, float* pDepth) override;
    bool GetBoundingRectUnder(CGRect& out, const CGMatrix& m) override;
    bool GetBoundingRect(CGRect& out) override;
    void SetAlpha(float fAlpha) override;
    CGERMaterial* SetColor(uint32_t dwColor) override;
    void SetFiltered(bool blFiltered) override;

    // Render with the material tinted for this draw (TVFGR::TintMaterial): drawing leaves the
    // geometry's record as it was.
    bool RenderWithAlpha(CGERenderer* pRenderer, float fAlpha);
    bool RenderTinted(CGERenderer* pRenderer, uint32_t dwColor, float fAlpha);
    virtual bool RenderWireframe(CGERenderer* pRenderer, uint32_t dwColor);
    virtual bool Intersects(CGExpGeometryR* pOther);
    virtual bool IntersectsUnder(const CGMatrix& m, CGExpGeometryR* pOther, const CGMatrix& otherM);
    virtual void SetVertexAlpha(float fAlpha);
    virtual void SetVertexColor(uint32_t dwColor);
    virtual float GetMeanVertexAlpha();
    // Releases the list held and holds this one (false for null, leaving none).
    virtual bool SetTVFGR(TVFGR* pList);
    // The render face list with a new reference, or null.
    virtual TVFGR* GetTVFGR();
    // Writes the geometry record: this flag, world matrix and name, and with a render face list
    // its last tint and its faces.
    virtual bool SaveAsData(CGFile* pFile);
    virtual bool SaveName(CGFile* pFile);
    // The vertices' axes exchanged and the world matrix changed to match: the picture stays.
    virtual bool SwapXY();
    virtual bool SwapXZ();
    virtual bool SwapYZ();
    // The vertex alpha around (x, y) changed (see TVFG::FadeOutNear); 1.0, or 0.0 without faces.
    virtual float FadeOutNear(float x, float y, float r, float k);
    virtual float FadeOutNearUnder(float x, float y, const CGMatrix& m, float r, float k);
    virtual float FadeInNear(float x, float y, float r, float k);
    virtual float FadeInNearUnder(float x, float y, const CGMatrix& m, float r, float k);

    // The render face list without a reference (null when none).
    TVFGR* PeekTVFGR() const { return m_pVFGR; }

    bool m_blDynamicVB = false;
    bool m_blForceDrawWireframe = false;
    CGMatrix m_mtrxWorld = kIdentityMatrix;

protected:
    ~CGExpSimpleGeometryR() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TVFG* Faces() const;
    bool Swap(int a, int b);
    float Fade(float x, float y, const CGMatrix& m, float r, float k, bool blIn);

    TRefPtr<TVFGR> m_pVFGR;
};

// A renderable geometry built from the data (class 1 only; null otherwise), returned even when
// building failed. The data keeps its own references.
CGExpSimpleGeometryR* CreateRenderGeometry(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild);

} // namespace DI20
