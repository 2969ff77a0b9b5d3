// DI20::CGFishLayerLevelObject (class id 30): ambient fish swimming across a rectangle. Each child
// of the container is one fish; some swim (the active list, drawn far to near), the rest wait off
// stage (the free list). A fish enters at the left or right edge at a random height and depth,
// swims across with a random speed and acceleration and goes back to the free list once it has
// left its limits. Every few seconds the layer tops the school up to a count that follows a slow
// sine wave around a drawn target. Hovering speeds a fish up, a click turns it around; the command
// strings "feed" and "go_away" act on the whole school. The records write each fish where the
// level placed it, not where it swims, so a level read and written again keeps its bytes.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/objects/container_level_object.h"

#include <cstdint>

namespace DI20 {

class CGFishLayerLevelObject : public CGContainerLevelObject {
public:
    // One fish: owned by exactly one of the two lists; deleting it releases the object.
    struct CGFishData {
        CGFishData() = default;
        CGFishData(const CGFishData&) = delete;
        CGFishData& operator=(const CGFishData&) = delete;
        ~CGFishData();

        // Places the fish at an edge of area with a random height, depth, speed and acceleration
        // (five draws of the generator).
        void Launch(const CGRect& area, float minSpeed, float maxSpeed, float minAccel, float maxAccel,
                    float scale);
        // Moves the fish by dt; true once it stands outside its limits.
        bool Update(int32_t tickId, float dt, float speedOne);
        // The point lies in the object's world bounding rect; depth gets its GetRealZ.
        bool HitTest(float x, float y, float* depth);
        // Exchanges the object's stored position (GetStoredPos: as its records hold it, whatever
        // its view mode, geometry or child make of it) and its scale with the kept ones.
        void SwapPlacement();

        TRefPtr<CGLevelObject> m_pObject;
        CGVec3 m_vDir;
        float m_fCurSpeed = 0.0f;
        float m_fCurAccel = 0.0f;
        float m_fMinX = 0.0f;
        float m_fMaxX = 0.0f;
        float m_fMinY = 0.0f;
        float m_fMaxY = 0.0f;
        // The stored position and the scale the object had before the layer first launched it:
        // what the level's records hold for it, and what the layer writes back bit for bit.
        CGVec3 m_vStoredPos;
        CGVec3 m_vStoredScale{1.0f, 1.0f, 1.0f};
    };

    CGFishLayerLevelObject();

    // Redraws the target, rebuilds the free list from the children and launches the target count.
    void Init();
    void Feed();
    void GoAway();

    int32_t GetActiveCount() const { return static_cast<int32_t>(m_arrActiveFish.GetCount()); }
    int32_t GetFreeCount() const { return static_cast<int32_t>(m_arrFreeFish.GetCount()); }
    // Active fish i (borrowed), null out of range.
    CGFishData* GetActiveFish(int32_t index) const;
    int32_t GetTargetFishCount() const { return m_nTargetFishCount; }

    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    CGContainerLevelObject* Clone() override { return nullptr; }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_rcGame.z + m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override;

    int32_t GetClassID() override { return 1104; }
    DI20_OWN_PARAM_TABLE;

    CGRect m_rcGame;
    int32_t m_nMinFishCount = 3;
    int32_t m_nMaxFishCount = 4;
    float m_fFishMinSpeed = 15.0f;
    float m_fFishMaxSpeed = 80.0f;
    float m_fFishMinAccel = 0.0f;
    float m_fFishMaxAccel = 5.0f;
    float m_fFishSpeedOne = 140.0f;
    float m_fTimeFactor = 0.25f;
    float m_fUpdatePriod = 2.0f;
    float m_fScaleFactor = 1.0f;

protected:
    ~CGFishLayerLevelObject() override;

private:
    int32_t DrawTarget();
    void Launch(int32_t count);
    void TopUp();
    CGFishData* FindFishAt(float x, float y);
    void ClearLists();
    void WriteFields(CGRecordWriter& w);
    void SwapStoredPlacements();
    void ReadFields(CGRecordReader& r);

    TValueArray<CGFishData*> m_arrActiveFish; // owned
    TValueArray<CGFishData*> m_arrFreeFish;   // owned
    int32_t m_nTargetFishCount = 0;
    float m_fUpdateTimer = 0.0f;
    float m_fPhase = 0.0f;
    bool m_blInputConsumed = false;
};

} // namespace DI20
