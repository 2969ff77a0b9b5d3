// DI20::CGActiveRectLevelObject (class id 6): an invisible clickable rectangle. The logic VM clicks,
// drops onto and hints at it like any other object; with drawing enabled it shows its outline (a
// black line with a white one a pixel outside it). Scale and angle are ignored; the hit test takes
// the point in the parent's space.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGActiveRectLevelObject : public CGLevelObject {
public:
    CGActiveRectLevelObject();

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    void GetWorldPos(CGVec3& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGActiveRectLevelObject* Clone() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    float GetRealZ() override { return m_rcActiveRect.z + m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1025; }
    DI20_OWN_PARAM_TABLE;

    // The rectangle (-16, -16, 16, 16), depth 0.
    static CGRect DefaultRect();

    CGString m_strID;
    CGVec3 m_vPos;
    bool m_blEnableDrawing = true;
    CGRect m_rcActiveRect = DefaultRect();

protected:
    ~CGActiveRectLevelObject() override;

private:
    void WriteOwnPart(CGRecordWriter& w);
    void ReadOwnPart(CGRecordReader& r);
};

} // namespace DI20
