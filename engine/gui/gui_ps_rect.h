// The particle area: particle systems placed in a rectangle of a window. Its templates
// (CGUIPS3) each hold a system and a place given as fractions of the area; initialising the area
// starts a copy of every template's system in the running list, which the area updates and draws.
// The inventory panel holds one as a sub-object and adds running systems of its own by name.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CParticleSystem;

class CGUIPS3 : public CEditParams {
public:
    CGUIPS3() = default;

    int32_t GetClassID() override { return 0x707; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    virtual bool Save(CGFile& file);
    // A system that cannot be read fails the record (the block cannot be realigned).
    virtual bool Load(CGFile& file, CGERenderer* renderer);

    CParticleSystem* PeekSystem() const { return m_pPS; }
    // Holds the system (null drops it), the old one released.
    void SetSystem(CParticleSystem* system);

    CGVec3 m_vPos{};
    bool m_blImmortal = false;

protected:
    ~CGUIPS3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefPtr<CParticleSystem> m_pPS;
};

class CGUIPSRect3 : public CGUIControl3 {
public:
    CGUIPSRect3();

    int32_t GetClassID() override { return 0x708; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    // The running systems rebuilt from the templates and restarted.
    void InitInstances();
    // The running systems (the inventory adds, finds and moves its own).
    CGPSInstanceArray& GetInstances() { return m_arrInstances; }
    const TRefArray<CGUIPS3>& GetTemplates() const { return m_arrPS; }
    // Appends a template with a new reference; false for null.
    bool AddTemplate(CGUIPS3* entry) { return m_arrPS.AppendRef(entry); }

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;

    CGRect m_rcArea{};
    bool m_blNeedInit = true;

protected:
    ~CGUIPSRect3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefArray<CGUIPS3> m_arrPS;
    CGPSInstanceArray m_arrInstances;
};

} // namespace DI20
