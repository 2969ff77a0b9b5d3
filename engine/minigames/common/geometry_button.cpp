// The four-state geometry button of the grid games.
#include "engine/minigames/common/geometry_button.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/objects/scene_control_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// Each button record and each state stream begins with this version. The readers read it and then
// drop it.
constexpr int32_t kButtonRecordVersion = 1;
} // namespace

bool CGButton::SetGeometry(int32_t state, CGExpSimpleGeometryR* geometry) {
    // The cast turns a negative state into a large value, so one test rejects both negatives and 4
    // and above. For example, -1 becomes 4294967295.
    if (static_cast<uint32_t>(state) >= State_Count) return false;
    m_pGeometries[state].Reset(geometry);
    return true;
}

CGExpSimpleGeometryR* CGButton::GetGeometry(int32_t state) {
    if (static_cast<uint32_t>(state) >= State_Count) return nullptr;
    // The caller owns the reference that is returned; PeekGeometry returns one without a
    // reference.
    return m_pGeometries[state].NewRef();
}

void CGButton::Clear() {
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_pGeometries)
        geometry = nullptr;
    m_vPos = CGVec3{};
    m_nState = State_Normal;
}

CGButton* CGButton::CloneButton() {
    // The clone keeps the default state of normal and shares the four geometries through
    // SetGeometry, with nothing copied.
    auto* copy = new CGButton();
    copy->m_vPos = m_vPos;
    for (int32_t i = 0; i < State_Count; ++i)
        copy->SetGeometry(i, m_pGeometries[i]);
    return copy;
}

CGMatrix CGButton::Translation() const {
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    return m;
}

bool CGButton::HitTest(float x, float y, float* depth) {
    const CGMatrix m = Translation();
    // All four state geometries are tried, not only the current one, so a disabled or hidden state
    // still hits when any geometry holds the point. The first hit ends the search.
    for (CGExpSimpleGeometryR* geometry : m_pGeometries) {
        if (!geometry || !geometry->HitTestUnder(x, y, nullptr, m)) continue;
        if (depth) *depth = m_vPos.z;
        return true;
    }
    return false;
}

bool CGButton::GetBoundingRect(CGRect* out) {
    if (!out) return false;
    *out = CGRect{};
    // The cleared rectangle starts the union, so the result covers only this button's present
    // geometries.
    scene_control::UnionOfGeometryRects(m_pGeometries, State_Count, Translation(), *out);
    return true;
}

bool CGButton::OnMouseLBtnDown(float x, float y, uint32_t) {
    // A disabled button ignores the press and reports no hit.
    if (m_nState == State_Disable) return false;
    const bool hit = HitTest(x, y, nullptr);
    // A press over the button shows click, and a press elsewhere shows normal.
    m_nState = hit ? State_Click : State_Normal;
    return hit;
}

bool CGButton::OnMouseLBtnUp(float x, float y, uint32_t) {
    if (m_nState == State_Disable) return false;
    const bool hit = HitTest(x, y, nullptr);
    // A release over the button shows over, because the pointer is still there, and reports true
    // as a click wherever the press began.
    m_nState = hit ? State_Over : State_Normal;
    return hit;
}

bool CGButton::OnMouseLeave(float, float, uint32_t) {
    // Leaving always answers true and resets every state except disable.
    if (m_nState != State_Disable) m_nState = State_Normal;
    return true;
}

bool CGButton::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_nState == State_Disable) return true;
    if (HitTest(x, y, nullptr))
        m_nState = (flags & 1u) != 0 ? State_Click : State_Over;
    else
        m_nState = State_Normal;
    return true;
}

bool CGButton::Render(CGERenderer* renderer, float alpha) {
    // With no geometry for the current state, for example disable without a disable geometry,
    // nothing is drawn and the result is false.
    CGExpSimpleGeometryR* geometry = PeekGeometry(m_nState);
    if (!geometry || !renderer) return false;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation());
    const bool drawn = geometry->RenderWithAlpha(renderer, alpha);
    renderer->PopWorldMatrix();
    return drawn;
}

GameGeometrySlots CGButton::Slots() {
    // The four slots are in state order: normal, over, click, disable.
    return {&m_pGeometries[0], &m_pGeometries[1], &m_pGeometries[2], &m_pGeometries[3]};
}

void CGButton::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    RecreateGeometries(Slots(), renderer, kind);
}

void CGButton::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    FreeGeometries(Slots(), renderer, kind);
}

void CGButton::PrecacheResources(CGERenderer* renderer) {
    BuildGeometries(Slots(), renderer);
}

void CGButton::WriteGeometries(CGRecordWriter& w, CGFile& file) {
    // The second-stream part carries its own version word ahead of the geometries, separate from
    // the main stream's.
    w.WriteInt32(kButtonRecordVersion);
    scene_control::WriteGeometries(w, file, m_pGeometries, State_Count);
}

void CGButton::ReadGeometries(CGRecordReader& r, CGERenderer* renderer, int32_t flag) {
    r.ReadInt32(); // the version is not tested
    scene_control::ReadGeometries(r, m_pGeometries, State_Count, renderer, flag);
}

bool CGButton::Save(CGFile& file) {
    if (!file.IsOpen()) return false;
    // The writer is named for the log, and any failed write shows in w.Ok at the end.
    CGRecordWriter w(file, u"CGButton::Save");
    w.WriteInt32(kButtonRecordVersion);
    w.WriteVec3(m_vPos);
    scene_control::WriteGeometries(w, file, m_pGeometries, State_Count);
    return w.Ok();
}

bool CGButton::Load(CGFile& file, CGERenderer* renderer, int32_t flag) {
    if (!file.IsOpen()) return false;
    CGRecordReader r(file, u"CGButton::Load");
    r.ReadInt32(); // the version is not tested
    m_vPos = r.ReadVec3();
    // The geometries are read into the existing slots.
    scene_control::ReadGeometries(r, m_pGeometries, State_Count, renderer, flag);
    return r.Ok();
}

bool CGButton::SaveState(CGFile* main, CGFile* second) {
    // The two streams are written separately. The result is true when either one succeeds, so a
    // good main stream with a failed second stream still gives true.
    bool wrote = false;
    if (main && main->IsOpen()) {
        CGRecordWriter w(*main, u"CGButton::SaveState");
        w.WriteInt32(kButtonRecordVersion);
        w.WriteVec3(m_vPos);
        wrote = w.Ok();
    }
    if (second && second->IsOpen()) {
        CGRecordWriter w(*second, u"CGButton::SaveState");
        WriteGeometries(w, *second);
        wrote = w.Ok() || wrote;
    }
    return wrote;
}

bool CGButton::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, int32_t flag) {
    bool read = false;
    if (main && main->IsOpen()) {
        CGRecordReader r(*main, u"CGButton::LoadState");
        // The version word is read and dropped, as in Load.
        r.ReadInt32();
        m_vPos = r.ReadVec3();
        read = r.Ok();
    }
    if (second && second->IsOpen()) {
        CGRecordReader r(*second, u"CGButton::LoadState");
        ReadGeometries(r, renderer, flag);
        read = r.Ok() || read;
    }
    return read;
}

void WriteGameButton(CGRecordWriter& w, CGButton* button, const char16_t* step) {
    w.WriteBool32(button != nullptr);
    // Only the presence word is written for a null button or a writer that has already failed.
    if (!button || !w.Ok()) return;
    if (!w.GetFile() || !button->Save(*w.GetFile())) w.Fail(step);
}

void ReadGameButton(CGRecordReader& r, TRefPtr<CGButton>* slot, CGERenderer* renderer, int32_t flag,
                    const char16_t* step) {
    // A zero word, or a read that fails, leaves *slot as it was.
    if (!r.ReadBool32() || !r.Ok()) return;
    if (!*slot) *slot = TRefPtr<CGButton>::Adopt(new CGButton());
    (*slot)->Clear();
    if (!r.GetFile() || !(*slot)->Load(*r.GetFile(), renderer, flag)) r.Fail(step);
}

namespace {

template <int32_t state>
void GetButtonGeometry(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<CGButton*>(self)->PeekGeometry(state);
}

template <int32_t state>
bool SetButtonGeometry(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    // The setter accepts null, which clears the slot, and rejects any object whose class id is not
    // the simple render geometry's.
    if (object && object->GetClassID() != CGExpSimpleGeometryR::kClassID) return false;
    return static_cast<CGButton*>(self)->SetGeometry(state, static_cast<CGExpSimpleGeometryR*>(object));
}

template <int32_t state>
constexpr CGParamRow ButtonGeometryRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetButtonGeometry<state>)
        .Set(&SetButtonGeometry<state>);
}

} // namespace

// These rows sit inside the GButton section: the position, then one geometry row for each state,
// bound to that state's slot.
constinit const CGParamRow CGButton::s_paramRows[] = {
    ParamSection(u"GButton"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGButton::m_vPos>(),
    ButtonGeometryRow<CGButton::State_Normal>(u"m_GeometryNormal", u"Normal geometry"),
    ButtonGeometryRow<CGButton::State_Over>(u"m_GeometryOver", u"Over geometry"),
    ButtonGeometryRow<CGButton::State_Click>(u"m_GeometryClick", u"Click geometry"),
    ButtonGeometryRow<CGButton::State_Disable>(u"m_GeometryDisable", u"Disable geometry"),
    ParamSectionEnd(u"__GButton"),
};
constinit const CGParamTable CGButton::s_paramTable = ParamTable(s_paramRows, nullptr);

} // namespace DI20
