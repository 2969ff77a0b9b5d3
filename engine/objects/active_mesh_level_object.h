// DI20::CGActiveMeshLevelObject (class id 42): an invisible click region of any shape, a triangle
// mesh at a position. The logic VM hit-tests it for click and drop productions; with drawing
// enabled it shows its triangles as a green wireframe for the level designer.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGActiveMeshLevelObject : public CGLevelObject {
public:
    CGActiveMeshLevelObject();

    // Releases the geometry held; a new one (null allowed) is held and loses its face list's
    // material, so the mesh never draws a texture or shader of its own.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeom; }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    void GetWorldPos(CGVec3& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGActiveMeshLevelObject* Clone() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override;

    int32_t GetClassID() override { return 1115; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    CGVec3 m_vPos;
    bool m_blEnableDrawing = true;

protected:
    ~CGActiveMeshLevelObject() override;

private:
    // Presence word and geometry record; a geometry that does not read fails r.
    void ReadGeometry(CGRecordReader& r, CGERenderer* renderer, int32_t flag);
    void WriteGeometry(CGRecordWriter& w, CGFile& file);

    TRefPtr<CGExpSimpleGeometryR> m_pGeom;
};

} // namespace DI20
