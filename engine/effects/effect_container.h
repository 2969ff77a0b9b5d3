// The inner node of every effect tree: draws and advances its children inside its own transform,
// lives while a child lives or until "Kill", removes children that die, plays sound events through
// a palette of its own, and is the only kind that receives clones of templates.
#pragma once

#include "engine/effects/effect.h"

namespace DI20 {

class CGSoundPalette;

enum EGEffectDeathMethod : int32_t {
    EDM_IF_ALL_CHILDS_DEAD = 0,
    EDM_BY_COMMAND = 1,
};

class CGEffectContainer : public CGEffect {
public:
    CGEffectContainer();

    int32_t GetClassID() override { return 4099; }
    const CGParamTable* GetParamTable() override { return &s_containerTable; }

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;
    bool CreateResources() override;
    CGEffectContainer* Clone() override;
    bool IsAlive() override;
    void Reset() override;
    bool IsDrawable() override;
    void UpdateVisual(float dt) override;
    void ResetLogic() override;
    void UpdateLogic(float dt) override;
    void BuildFullID() override;
    void ExecEvent(CGEffectEvent* event, CGEffectEventContext* context) override;
    bool IsContainer() override { return true; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrChildren.GetCount()); }
    CGEffect* GetChild(int32_t index) override;
    bool AddChild(CGEffect* child) override;
    bool InsertChild(int32_t index, CGEffect* child) override;
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGEffect* child) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    int32_t IndexOfChild(CGEffect* child) override;
    CGEffect* FindChild(const char16_t* id) override;
    CGEffect* PickChildAt(float x, float y) override;
    CGEffect* FindByPath(const char16_t* path, const char16_t* id) override;
    void SortChildren(bool ascending) override;
    bool HitTest(float x, float y, float& depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(CGEffect* source) override;

    int32_t GetDeathMethod() const { return m_nDeathMethod; }
    void SetDeathMethod(int32_t method) { m_nDeathMethod = method; }
    bool GetAliveFlag() const { return m_blAlive; }
    CGSoundPalette* PeekSndPalette() const { return m_pArrSndPalette; }
    // Creates an empty palette when there is none (true), or clears and drops it (false).
    void EnableSndPalette(bool enable);

private:
    ~CGEffectContainer() override;

    static const CGParamRow s_containerRows[];
    static const CGParamTable s_containerTable;

    int32_t m_nDeathMethod = EDM_IF_ALL_CHILDS_DEAD;
    bool m_blAlive = true;
    TRefArray<CGEffect> m_arrChildren;
    TRefPtr<CGSoundPalette> m_pArrSndPalette;
};

// Sort comparators over effect pointers by depth: 0 for depths closer than 0.0001, NaN or null.
int32_t CompareEffectsByZAscending(CGEffect* a, CGEffect* b);
int32_t CompareEffectsByZDescending(CGEffect* a, CGEffect* b);

} // namespace DI20
