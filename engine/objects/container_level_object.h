// DI20::CGContainerLevelObject (class id 5): an ordered list of child objects placed with the
// container's position, scale and rotation. It draws and updates its children, forwards events,
// device calls and flag changes to them, resolves '\'-separated paths into them and hit-tests
// through them. With m_blRemoveIfDeadChilds it is dead once no child is alive.
//
// Every walk over the children holds each child for its call, bounded by the count at the start,
// so a child may be removed by its own action. Children hold the container as their parent: tear a
// container down with CleanUp, which cleans up and releases the children it owns.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/core/nesting_scope.h"
#include "engine/objects/child_index.h"
#include "engine/objects/placed_level_object.h"

#include <cstdint>

namespace DI20 {

// Deepest nesting of object records inside object records (containers, counters, icons).
constexpr int32_t kMaxContainerDepth = 32;

// Counts the object records being read inside each other while it lives (one count for every
// kind that holds child records; main thread only).
class CReadDepthGuard {
public:
    CReadDepthGuard() : m_scope(s_nDepth, kMaxContainerDepth) {}
    bool TooDeep() const { return m_scope.TooDeep(); }
    // The same, with the failure line (method, what) when too deep.
    bool TooDeep(const char16_t* method, const char16_t* what) const;

private:
    static inline int32_t s_nDepth = 0;
    CNestingScope m_scope;
};

class CGContainerLevelObject : public CGPlacedLevelObject {
public:
    CGContainerLevelObject();

    // The matrix of position, scale, rotation and pulse (row vectors; the pulse scales x and y).
    void BuildWorldMatrix(CGMatrix& out);
    // Replaces the ID and position with the source's, appends clones of its children (without
    // parent or frame until SetFrame), copies the remove flag, then the common fields.
    virtual void CopyFromTemplate(CGContainerLevelObject* source);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool IsContainer() override { return true; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrChildren.GetCount()); }
    DI20_SCENE_NODE_CHILD_OVERRIDES;
    void GetWorldTransform(CGMatrix& out) override;
    CGLevelObject* FindObjectByPath(const char16_t* path) override;
    CGLevelObject* FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                            uint32_t excluded) override;
    CGLevelObject* PickChildAt(float x, float y, uint32_t required) override;
    // Empties out, then the parent's path (separator '\'), the ID and the separator.
    bool GetFullPath(CGString& out, char16_t separator) override;
    void SortChildren(bool ascending) override;
    void CleanUp() override;
    bool SetFrame(IGLevelFrame* frame) override;
    void SetPos(float x, float y, float z) override;
    void SetLocalPos(float x, float y, float z) override { SetPos(x, y, z); }
    void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    CGContainerLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void RefreshTexts() override;
    void Start() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool IsAlive() override;
    float GetRealZ() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;

    int32_t GetClassID() override { return 1027; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    bool m_blRemoveIfDeadChilds = false;

protected:
    ~CGContainerLevelObject() override;

    // A held copy of the children (each with a reference) for a walk.
    bool SnapshotChildren(TRefArray<CGLevelObject>& out) const;

    TRefArray<CGLevelObject> m_arrChildren;

private:
    // The fields both records share after their version: placement, ID, the dead-children switch
    // and the child count.
    void WriteOwnFields(CGRecordWriter& w);

    CGChildIndex m_idxChildren; // children by ID, for the look-ups
};

} // namespace DI20
