// DI20::CGPathLevelObject (class id 37): moves level objects along a curve. A vector function of
// the length along it (circle or spline, with named markers) is the path; a scalar function of time
// is the velocity, whose integral gives the distance travelled. Each controlled object (the path's
// children in the scene tree) has its own start length, delay and clock rate; event handlers send
// their event arrays when an object passes a marker.
//
// CGPathControlledObjectData binds one object to the path; CGPathEventHandler names a marker (and
// optionally an object) and holds the events to send. Both are counted property objects.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGBaseScalarFunction;
class CGBaseVectorFunction;

class CGPathLevelObject : public CGLevelObject {
public:
    class CGPathControlledObjectData : public CEditParams {
    public:
        CGPathControlledObjectData() = default;
        int32_t GetClassID() override { return 1028; }
        CEditParams* GetObjectPtr() override { return this; }
        DI20_OWN_PARAM_TABLE;

        // Releases the object held; holds object (null allowed) with a reference.
        void SetObject(CGLevelObject* object);
        // The object (borrowed), or null.
        CGLevelObject* PeekObject() const { return m_pLO; }

        float m_fStartLength = 0.0f;
        float m_fDelay = 0.0f;
        float m_fTimeFactor = 1.0f;
        TRefPtr<CGLevelObject> m_pLO;
        // Run time.
        float m_fElapsed = 0.0f;
        float m_fCurLength = 0.0f;
        int32_t m_nLastMarker = -1;

    protected:
        // Cleans the object up and releases it.
        ~CGPathControlledObjectData() override;
    };

    class CGPathEventHandler : public CEditParams {
    public:
        // With an empty event array.
        CGPathEventHandler();
        int32_t GetClassID() override { return 1029; }
        CEditParams* GetObjectPtr() override { return this; }
        DI20_OWN_PARAM_TABLE;

        bool Save(CGFile& file);
        bool Load(CGFile& file);

        CGString m_strMarkerID;
        CGString m_strObjectID;
        TRefPtr<CGEventArray> m_pEventArray;

    protected:
        ~CGPathEventHandler() override;
    };

    CGPathLevelObject();

    // Puts every controlled object back at its start.
    void Init();
    void FireMarkers();
    void SendMarkerEvents(const CGString& markerID, const char16_t* objectID);

    // The functions (borrowed), or null.
    CGBaseScalarFunction* PeekVelocity() const { return m_pVelocity; }
    CGBaseVectorFunction* PeekPath() const { return m_pPath; }
    // Hold the function (null allowed) with a reference in place of the old one.
    void SetVelocity(CGBaseScalarFunction* velocity);
    void SetPathFunction(CGBaseVectorFunction* path);
    // Controlled-object record i (borrowed), null out of range.
    CGPathControlledObjectData* GetRecord(int32_t index) const;
    int32_t GetHandlerCount() const { return static_cast<int32_t>(m_arrHandlers.GetCount()); }
    CGPathEventHandler* GetHandler(int32_t index) const;

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool IsContainer() override { return true; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrObjects.GetCount()); }
    DI20_SCENE_NODE_CHILD_OVERRIDES;
    void GetWorldTransform(CGMatrix& out) override;
    CGLevelObject* FindObjectByPath(const char16_t* path) override;
    CGLevelObject* FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                            uint32_t excluded) override;
    CGLevelObject* PickChildAt(float x, float y, uint32_t required) override;
    bool GetFullPath(CGString& out, char16_t separator) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void SetLocalPos(float x, float y, float z) override { SetPos(x, y, z); }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    CGPathLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void RefreshTexts() override;
    void Start() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;
    void CopyFrom(CGLevelObject* source) override;

    // ---- Property protocol ----
    int32_t GetClassID() override { return 1030; }
    DI20_OWN_PARAM_TABLE;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;
    DI20_EDIT_PARAM_LIST_OVERRIDES;
    void OnParamsChanged() override { Init(); }

    CGString m_strID;
    CGVec3 m_vPos;
    bool m_blUseDirection = true;
    bool m_blCorrectVelocityByPath = false;
    float m_fVelocityFactor = 1.0f;

protected:
    ~CGPathLevelObject() override;

private:
    // Places the record's object at length s along the path (which must exist).
    void PlaceAt(CGPathControlledObjectData* record, float s);
    // Gives object the path's frame and the path as its parent.
    void Adopt(CGLevelObject* object);
    void ReleaseObjects();
    void WriteHead(CGRecordWriter& w, CGFile& file);
    static void WriteRecordFields(CGRecordWriter& w, CGPathControlledObjectData* record);
    // Gives a read object (null allowed) to record and appends the record unless the read failed
    // (a present object that did not read fails it).
    void TakeRecord(CGRecordReader& r, CGPathControlledObjectData* record, bool present,
                    CGLevelObject* object, const char16_t* step);
    bool ReadHead(CGRecordReader& r, CGFile& file);
    bool ReadHandlers(CGRecordReader& r, CGFile& file);

    TRefPtr<CGBaseScalarFunction> m_pVelocity;
    TRefPtr<CGBaseVectorFunction> m_pPath;
    TRefArray<CGPathControlledObjectData> m_arrObjects;
    TRefArray<CGPathEventHandler> m_arrHandlers;
};

} // namespace DI20
