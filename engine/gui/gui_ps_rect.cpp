/*
 * Shows particle systems inside a rectangle of a GUI window. CGUIPS3 is a template: one particle
 * system, a position given as a fraction of the area, and an immortal flag. CGUIPSRect3 keeps a
 * list of templates in m_arrPS, which the editor edits as the array of that name. InitInstances
 * clones each template's system into m_arrInstances; Update advances those clones, and Render
 * draws them translated to the area's top-left corner. Instances are rebuilt after array adds,
 * removes and clears, on the Reset command, on the editor's Init command, and after a load when
 * m_blNeedInit is set.
 */
#include "engine/gui/gui_ps_rect.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// The template records and the area records carry separate versions.
constexpr int32_t kTemplateVersion = 2;
constexpr int32_t kAreaVersion = 2;
// The smallest template record: version, presence word and position.
constexpr uint32_t kTemplateMinBytes = 20;
constexpr const char16_t kArrayName[] = u"m_arrPS";

CGUIPS3* Entry(CEditParams* self) {
    return static_cast<CGUIPS3*>(self);
}
CGUIPSRect3* Area(CEditParams* self) {
    return static_cast<CGUIPSRect3*>(self);
}
bool IsArray(const char16_t* name) {
    return ParamNamesEqual(name, kArrayName);
}

} // namespace

// ---- The template ----

constinit const CGParamRow CGUIPS3::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGUIPS3::m_vPos>(),
    ParamRow(u"m_blImmortal", EPT_BOOL, u"Immortal").Member<&CGUIPS3::m_blImmortal>(),
    ParamRow(u"m_pPS", EPT_OBJECT, u"Particle System")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Entry(self)->PeekSystem();
        })
        .Set([](CEditParams* self, const void* value) {
            auto* given = *static_cast<CEditParams* const*>(value);
            auto* system = dynamic_cast<CParticleSystem*>(given);
            // A null object clears the system. A non-null object that is not a CParticleSystem is
            // refused and leaves the template as it was.
            if (given && !system) return false;
            Entry(self)->SetSystem(system);
            return true;
        }),
};
// The template table has no parent table, because a template is not a control.
constinit const CGParamTable CGUIPS3::s_paramTable = ParamTable(s_paramRows, nullptr);

CGUIPS3::~CGUIPS3() = default;

void CGUIPS3::SetSystem(CParticleSystem* system) {
    // Instances already built keep their old clones until the next InitInstances.
    m_pPS.Reset(system);
}

bool CGUIPS3::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGUIPS3::Save");
    w.WriteInt32(kTemplateVersion);
    // The presence word tells Load whether a particle system record follows.
    w.WriteUInt32(m_pPS ? 1u : 0u);
    if (w.Ok() && m_pPS && !WriteParticleSystem(m_pPS, file)) w.Fail(u"particle system");
    w.WriteVec3(m_vPos);
    w.WriteBool8(m_blImmortal);
    return w.Ok();
}

bool CGUIPS3::Load(CGFile& file, CGERenderer* renderer) {
    CGRecordReader r(file, u"CGUIPS3::Load");
    const int32_t version = r.ReadVersion(kTemplateVersion);
    const bool present = r.ReadBool32();
    if (!r.Ok()) return false;
    // The old system is released only after the header reads succeed. A failed header leaves the
    // template unchanged.
    m_pPS = nullptr;
    if (present) {
        m_pPS = TRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(file, renderer, 1));
        if (!m_pPS) {
            r.Fail(u"particle system");
            return false;
        }
    }
    m_vPos = r.ReadVec3();
    // Version 1 templates leave m_blImmortal at its current value.
    if (version >= 2) m_blImmortal = r.ReadBool8();
    return r.Ok();
}

// ---- The area ----

constinit const CGParamRow CGUIPSRect3::s_paramRows[] = {
    ParamSection(u"PSRect properties"),
    ParamRow(u"m_rcArea", EPT_RECT, u"PS Area").Member<&CGUIPSRect3::m_rcArea>(),
    ParamRow(u"m_arrPS", EPT_ARRAY, u"PS Array"),
    ParamRow(u"m_blNeedInit", EPT_BOOL, u"Init on read").Member<&CGUIPSRect3::m_blNeedInit>(),
    ParamRow(u"m_cmdInit", EPT_COMMAND, u"Init").Set([](CEditParams* self, const void*) {
        // Init rebuilds the instances from the current templates.
        Area(self)->InitInstances();
        return true;
    }),
    ParamRow(u"m_cmdReset", EPT_COMMAND, u"Reset").Set([](CEditParams* self, const void*) {
        // Reset restarts the existing instances without cloning again.
        Area(self)->GetInstances().ResetAll();
        return true;
    }),
    ParamSectionEnd(u"__PSRect properties"),
};
constinit const CGParamTable CGUIPSRect3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIPSRect3::CGUIPSRect3() {
    // The same class id is passed to CopyGUIBaseFrom in CopyFrom.
    m_nCLSID = 8;
    m_strID.Assign(u"psrect_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
}

CGUIPSRect3::~CGUIPSRect3() {
    m_arrInstances.Clear();
    m_arrPS.ReleaseAll();
}

void CGUIPSRect3::Clear() {
    m_arrInstances.Clear();
    m_arrPS.ReleaseAll();
    CGUIControl3::Clear();
}

CGUIControl3* CGUIPSRect3::Clone() {
    return CloneGUIControl(this);
}

void CGUIPSRect3::CopyFrom(const CGUIControl3* other) {
    const auto* src = CopyGUIBaseFrom<CGUIControl3>(this, other, 8);
    if (!src) return;
    m_rcArea = src->m_rcArea;
    m_blNeedInit = src->m_blNeedInit;
    // The source's templates are appended after any this control already holds. No instances are
    // built here.
    m_arrPS.Append(src->m_arrPS);
}

void CGUIPSRect3::InitInstances() {
    m_arrInstances.Clear();
    // Positions scale by the area's size. For example, a 200 x 100 area with m_vPos (0.5, 0.25)
    // places the instance at (100, 25) from the area's top-left corner; the position's z is
    // dropped.
    const float width = m_rcArea.right - m_rcArea.left;
    const float height = m_rcArea.bottom - m_rcArea.top;
    for (uint32_t i = 0; i < m_arrPS.GetCount(); ++i) {
        CGUIPS3* entry = m_arrPS.GetAt(i);
        // Templates without a system, and clones that fail, are skipped, so there can be fewer
        // instances than templates.
        if (!entry || !entry->PeekSystem()) continue;
        // Each instance runs its own clone, so advancing the instances leaves the templates'
        // systems untouched.
        TRefPtr<CParticleSystem> copy = TRefPtr<CParticleSystem>::Adopt(entry->PeekSystem()->Clone());
        if (!copy) continue;
        const CGVec3 pos{width * entry->m_vPos.x, height * entry->m_vPos.y, 0.0f};
        m_arrInstances.Add(copy.Get(), pos, nullptr, entry->m_blImmortal);
    }
    // The whole rebuilt list is restarted together.
    m_arrInstances.ResetAll();
}

// ---- Array operations on the templates ----

int32_t CGUIPSRect3::GetArrayElementType(const char16_t* name) {
    // Only the name m_arrPS is handled here; every other name goes to the base control.
    return IsArray(name) ? EPT_OBJECT : CGUIControl3::GetArrayElementType(name);
}

int32_t CGUIPSRect3::GetArraySize(const char16_t* name) {
    return IsArray(name) ? static_cast<int32_t>(m_arrPS.GetCount()) : CGUIControl3::GetArraySize(name);
}

bool CGUIPSRect3::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsArray(name)) return CGUIControl3::GetArrayElement(name, index, value);
    // Negative indexes and indexes at or past the count are refused before the element is read.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrPS.GetCount()) return false;
    value.SetObject(m_arrPS.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGUIPSRect3::AddArrayElement(const char16_t* name) {
    if (!IsArray(name)) return CGUIControl3::AddArrayElement(name);
    TRefPtr<CGUIPS3> entry = TRefPtr<CGUIPS3>::Adopt(new CGUIPS3);
    // A failed append returns -1 and leaves the instances as they were. On success the index
    // returned is count - 1, the new last entry. The new template has no system, so the rebuild
    // skips it.
    if (!m_arrPS.AppendRef(entry.Get())) return -1;
    InitInstances();
    return static_cast<int32_t>(m_arrPS.GetCount()) - 1;
}

bool CGUIPSRect3::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsArray(name)) return CGUIControl3::RemoveArrayElement(name, index);
    // A negative index is refused before the cast, and a false result from RemoveRefAt also
    // refuses the removal.
    if (index < 0 || !m_arrPS.RemoveRefAt(static_cast<uint32_t>(index))) return false;
    InitInstances();
    return true;
}

bool CGUIPSRect3::ClearArray(const char16_t* name) {
    if (!IsArray(name)) return CGUIControl3::ClearArray(name);
    m_arrPS.ReleaseItems();
    InitInstances();
    return true;
}

bool CGUIPSRect3::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsArray(name)) return CGUIControl3::SwapArrayElements(name, i, j);
    // A swap only reorders the templates. The instances are not rebuilt and keep the old order
    // until the next InitInstances.
    if (i < 0 || j < 0) return false;
    return m_arrPS.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Messages, device, drawing ----

bool CGUIPSRect3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                const char16_t* userCmd, int32_t flags) {
    if (msgId == c_nGUIMsg3_Command) {
        // A Command addressed to another control is refused here and not passed on to the base
        // control. Other message kinds skip this check.
        if (!IsCommandForControl(m_strID, ctrlId, msgId)) return false;
        if (sysCmd == GUISC_Reset) {
            // The Reset command rebuilds the instances from the templates, unlike the editor's
            // Reset row, which only restarts them.
            InitInstances();
            return true;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

void CGUIPSRect3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < m_arrPS.GetCount(); ++i) {
        CGUIPS3* entry = m_arrPS.GetAt(i);
        // Both the templates' systems and the instance list get the device event, before the base
        // control does.
        if (entry && entry->PeekSystem()) entry->PeekSystem()->OnRecreateResources(kind);
    }
    m_arrInstances.OnRecreateResources(kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIPSRect3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // When freeing, the base control goes first, then the templates' systems, then the instances.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    for (uint32_t i = 0; i < m_arrPS.GetCount(); ++i) {
        CGUIPS3* entry = m_arrPS.GetAt(i);
        if (entry && entry->PeekSystem()) entry->PeekSystem()->OnFreeResources(kind);
    }
    m_arrInstances.OnFreeResources(kind);
    return answer;
}

bool CGUIPSRect3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    CGUILocalMatrixScope local(renderer, this);
    // The translation stacks on the local matrix, moving the drawing origin to the area's top-left
    // corner at its z. The two scopes undo in reverse order when Render returns.
    CGUITranslateScope area(renderer, m_rcArea.left, m_rcArea.top, m_rcArea.z);
    m_arrInstances.Draw(renderer, GetWorldAlpha());
    return true;
}

void CGUIPSRect3::Update(float seconds) {
    // The instances advance before the base control updates.
    m_arrInstances.Update(seconds);
    CGUIControl3::Update(seconds);
}

bool CGUIPSRect3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

bool CGUIPSRect3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

// ---- Records ----

bool CGUIPSRect3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIPSRect3::Save");
    w.WriteInt32(kAreaVersion);
    w.WriteRect(m_rcArea);
    // The count is written before the entries, matching the order in which Load reads them.
    w.WriteInt32(static_cast<int32_t>(m_arrPS.GetCount()));
    // The loop stops at the first failure. A null entry, or one that fails to save, fails the
    // whole record.
    for (uint32_t i = 0; i < m_arrPS.GetCount() && w.Ok(); ++i) {
        CGUIPS3* entry = m_arrPS.GetAt(i);
        if (!entry || !entry->Save(file)) w.Fail(u"template");
    }
    w.WriteBool8(m_blNeedInit);
    return w.Ok();
}

bool CGUIPSRect3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIPSRect3::Load");
    const int32_t version = r.ReadVersion(kAreaVersion);
    m_rcArea = r.ReadRect();
    // Each counted entry is read as one template record.
    const int32_t count = r.ReadListCount(kTemplateMinBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGUIPS3> entry = TRefPtr<CGUIPS3>::Adopt(new CGUIPS3);
        // Loaded templates are appended to any already held. A failure ends the loop and Load then
        // returns false, while the templates appended before the failure stay.
        if (!entry->Load(file, renderer) || !m_arrPS.AppendRef(entry.Get())) r.Fail(u"template");
    }
    // Version 1 records leave m_blNeedInit at its current value.
    if (version >= 2) m_blNeedInit = r.ReadBool8();
    if (!r.Ok()) return false;
    // Without m_blNeedInit no instances are built, so nothing is drawn until Init, the Reset
    // command or an array edit builds them.
    if (m_blNeedInit) InitInstances();
    return true;
}

} // namespace DI20
