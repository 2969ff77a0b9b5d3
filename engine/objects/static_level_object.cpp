// The static level object.
#include "engine/objects/static_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/name_index.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/scene_control_geometry.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

// Load reads the scale and angle from version 2, a reserved word up to version 2, the mouse
// geometry from version 3 and the active rect from version 4.
constexpr int32_t kStaticVersion = 4;
constexpr int32_t kStaticStateVersion = 1;

// Reads a presence word and, when set, one geometry record built with the renderer into *slot
// (the old one released). False, with the reader failed, when a present geometry cannot be read.
bool ReadGeometry(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot, CGERenderer* renderer, int32_t flag,
                  const char16_t* step) {
    // An absent geometry leaves *slot untouched, and the result reports whether the reader is
    // still good.
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r.GetFile()));
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(
        data ? CreateRenderGeometry(data, renderer, flag != 0) : nullptr);
    if (!geometry) {
        // Records carry no length: what follows cannot be read.
        r.Fail(step);
        return false;
    }
    *slot = std::move(geometry);
    return true;
}

void WriteGeometry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry, const char16_t* step) {
    // The presence word is written even for a null geometry, so ReadGeometry stays in step.
    w.WriteBool32(geometry != nullptr);
    if (geometry && w.Ok() && !geometry->SaveAsData(&file)) w.Fail(step);
}

} // namespace

CGStaticLevelObject::CGStaticLevelObject() {
    m_nCLSID = EGLevObjCLSID_Static;
    // Visible is added on top of the flags the base sets.
    m_nFlags |= EGLevObjFlags_Visible;
}

CGStaticLevelObject::~CGStaticLevelObject() {
    ReleaseGeometries();
}

void CGStaticLevelObject::ReleaseGeometries() {
    // Dropping the references is enough; the geometries release themselves when nothing else holds
    // them.
    m_pGeometry = nullptr;
    m_pSmallGeometry = nullptr;
    m_pMouseGeometry = nullptr;
}

void CGStaticLevelObject::CleanUp() {
    ReleaseGeometries();
    ResetPlacement();
    CGLevelObject::CleanUp();
}

void CGStaticLevelObject::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeometry.Reset(geometry);
    NoteNameChange(); // the ID is the geometry's name
}

void CGStaticLevelObject::SetSmallGeometry(CGExpSimpleGeometryR* geometry) {
    m_pSmallGeometry.Reset(geometry);
}

void CGStaticLevelObject::SetMouseGeometry(CGExpSimpleGeometryR* geometry) {
    m_pMouseGeometry.Reset(geometry);
}

const char16_t* CGStaticLevelObject::GetID() {
    // A placeholder text is returned while there is no main geometry.
    return m_pGeometry ? m_pGeometry->GetName() : u"NULL geometry pointer";
}

void CGStaticLevelObject::SetID(const char16_t* id) {
    // Without a main geometry the ID cannot be stored anywhere, but the name change is still
    // noted.
    if (m_pGeometry) m_pGeometry->SetName(id);
    NoteNameChange();
}

// Picks the geometry for the view mode. If that slot is empty it falls back to the main geometry,
// then the small one, then the mouse one. Example: inventory mode with no small geometry uses the
// main geometry.
CGExpSimpleGeometryR* CGStaticLevelObject::GetCurrentGeometry() {
    CGExpSimpleGeometryR* wanted = nullptr;
    switch (m_nViewMode) {
        case EGLevObjViewMode_Frame:
            wanted = m_pGeometry;
            break;
        case EGLevObjViewMode_MouseCursor:
            wanted = m_pMouseGeometry;
            break;
        case EGLevObjViewMode_Inventory:
            wanted = m_pSmallGeometry;
            break;
        default:
            break;
    }
    if (wanted) return wanted;
    if (m_pGeometry) return m_pGeometry;
    return m_pSmallGeometry ? m_pSmallGeometry : m_pMouseGeometry;
}

// ---- Matrices and placing ----

void CGStaticLevelObject::BuildLocalMatrix(CGMatrix& out) {
    BuildPosScaleAngleMatrix(out, m_vPos, m_vScale, m_fAngleZ);
}

void CGStaticLevelObject::BuildPulseMatrix(CGMatrix& out) {
    // Scale and angle only, with no position. Render multiplies this into the geometry's matrix; a
    // scale of (1,1,1) with a pulse of 1.1 gives (1.1,1.1,1.1).
    const float p = m_fPulseScale;
    BuildPosScaleAngleMatrix(out, CGVec3{}, CGVec3{m_vScale.x * p, m_vScale.y * p, m_vScale.z * p},
                             m_fAngleZ);
}

void CGStaticLevelObject::GetWorldPos(CGVec3& out) {
    // The placed position is added to the position the base reports.
    CGLevelObject::GetWorldPos(out);
    CGVec3 pos;
    GetPos(pos);
    out.x += pos.x;
    out.y += pos.y;
    out.z += pos.z;
}

void CGStaticLevelObject::GetWorldTransform(CGMatrix& out) {
    CGMatrix local;
    BuildLocalMatrix(local);
    ComposeWorldTransform(local, out);
}

void CGStaticLevelObject::GetPos(CGVec3& out) {
    // The reported position is taken at the current geometry's origin, so it can differ from
    // m_vPos.
    out = scene_control::PosAtGeometryOrigin(m_vPos, GetCurrentGeometry());
}

// Keeps the reported position fixed across a view switch by moving m_vPos by the difference.
// Example: before.x 10 and after.x 4 add 6 to m_vPos.x.
void CGStaticLevelObject::SetViewMode(int32_t mode) {
    CGVec3 before;
    GetPos(before);
    m_nViewMode = mode;
    CGVec3 after;
    GetPos(after);
    m_vPos.x += before.x - after.x;
    m_vPos.y += before.y - after.y;
    m_vPos.z += before.z - after.z;
}

void CGStaticLevelObject::SetPos(float x, float y, float z) {
    CGVec3 pos;
    GetPos(pos);
    // The requested point is a reported position; the geometry offset is removed so m_vPos is
    // stored. Example: an offset of (2,0,0) and SetPos(10,0,0) pass 8 for x.
    const CGVec3 offset{pos.x - m_vPos.x, pos.y - m_vPos.y, pos.z - m_vPos.z};
    m_vPos = PlaceWithDragDelta(x - offset.x, y - offset.y, z - offset.z);
}

// ---- Cloning ----

CGStaticLevelObject* CGStaticLevelObject::Clone() {
    auto* clone = new CGStaticLevelObject;
    CopyPlacementTo(*clone);
    clone->m_rcActiveRect = m_rcActiveRect;
    clone->m_blEnableActiveRect = m_blEnableActiveRect;
    // The small and mouse geometries are shared with the source, not copied.
    clone->m_pSmallGeometry = m_pSmallGeometry;
    clone->m_pMouseGeometry = m_pMouseGeometry;
    if (m_pGeometry) {
        // The ID lives in the main geometry's name: the clone gets a geometry of its own over the
        // same faces, so naming it leaves the source's name alone.
        const auto data = TRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
        data->m_mtrx = m_pGeometry->m_mtrxWorld;
        data->m_blDynamicVB = m_pGeometry->m_blDynamicVB ? 1 : 0;
        auto own = TRefPtr<CGExpSimpleGeometryR>::Adopt(
            CreateRenderGeometry(data, m_pGeometry->GetRenderer(), false));
        if (own) {
            own->m_mtrxWorld = m_pGeometry->m_mtrxWorld;
            own->m_blDynamicVB = m_pGeometry->m_blDynamicVB;
            own->m_blForceDrawWireframe = m_pGeometry->m_blForceDrawWireframe;
            // The face data is shared between the source and the clone; only the renderable
            // wrapper and its name are new.
            TRefPtr<TVFGR> faces = TRefPtr<TVFGR>::Adopt(m_pGeometry->GetTVFGR());
            if (faces) own->SetTVFGR(faces.Get());
            CGString id;
            id.Assign(GetID());
            id.Append(u"_clone");
            own->SetName(id.GetText());
            clone->m_pGeometry = std::move(own);
        }
    }
    // Runs after the geometry slots are filled.
    clone->CopyFrom(this);
    return clone;
}

// ---- Drawing, update and resources ----

bool CGStaticLevelObject::Render(CGERenderer* renderer) {
    CGExpSimpleGeometryR* geometry = GetCurrentGeometry();
    if (!renderer || !geometry) return false;
    CGMatrix translation;
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    // While vibrating, only the x and y translation come from the shaken matrix; z keeps m_vPos.z.
    if (m_fVibroTime > 0.0f) {
        const CGMatrix shaken = BuildTextMatrix(m_vPos, 1.0f, m_fVibroTime);
        translation.At(3, 0) = shaken.At(3, 0);
        translation.At(3, 1) = shaken.At(3, 1);
    }
    // The geometry's own matrix is saved. The pulse is folded into it for this draw only.
    const CGMatrix own = geometry->m_mtrxWorld;
    CGMatrix pulse;
    BuildPulseMatrix(pulse);
    pulse.MultiplyTo(geometry->m_mtrxWorld, own);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(translation);
    const float alpha = GetAlpha();
    geometry->SetAlpha(alpha);
    const bool drawn = geometry->Render(renderer);
    if (m_blShowActiveRect) {
        renderer->ApplyFixedFunctionTransforms();
        // The frame colour's alpha is scaled by the object's alpha.
        renderer->DrawRectFrame(m_rcActiveRect, MultiplyColorAlpha(0xFFFF0000u, alpha));
    }
    // Restoring the matrix keeps the pulse from building up from frame to frame.
    geometry->m_mtrxWorld = own;
    renderer->PopWorldMatrix();
    return drawn;
}

int32_t CGStaticLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A non-zero result from the base ends the update here.
    if (done != 0) return done;
    // All three geometries get the fade, so a change of view mode shows the same alpha.
    for (CGExpSimpleGeometryR* geometry : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (geometry) geometry->SetAlpha(m_fFadeAlpha);
    return 0;
}

void CGStaticLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Every slot is handled, not just the current one, because the view mode can switch to any of
    // them.
    for (CGExpSimpleGeometryR* geometry : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (geometry) geometry->OnCreateResources(renderer, kind);
}

void CGStaticLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR* geometry : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (geometry) geometry->OnReleaseResources(renderer, kind);
}

void CGStaticLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)sound;
    for (CGExpSimpleGeometryR* geometry : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (geometry) geometry->Rebuild(renderer);
}

// ---- Depth, hits and bounds ----

float CGStaticLevelObject::GetRealZ() {
    CGExpSimpleGeometryR* geometry = GetCurrentGeometry();
    // With no geometry, kLevObjNoDepth is returned.
    if (!geometry) return kLevObjNoDepth;
    CGMatrix local;
    BuildLocalMatrix(local);
    return geometry->GetMinDepthUnder(local);
}

CGRect CGStaticLevelObject::ActiveRectUnder(const CGMatrix& m) const {
    CGRect rc = m_rcActiveRect;
    // Gives the bounds of the rect after the matrix is applied.
    RectTransformBounds(rc, m);
    return rc;
}

bool CGStaticLevelObject::HitTest(float x, float y, float* depth) {
    CGMatrix local;
    BuildLocalMatrix(local);
    // An enabled active rect replaces the geometry test, and *depth is not written in that case.
    if (m_blEnableActiveRect) return ActiveRectUnder(local).Contains(x, y);
    CGExpSimpleGeometryR* geometry = GetCurrentGeometry();
    return geometry && geometry->HitTestUnder(x, y, depth, local);
}

bool CGStaticLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGMatrix m;
    if (world)
        GetWorldTransform(m);
    else
        BuildLocalMatrix(m);
    CGExpSimpleGeometryR* geometry = GetCurrentGeometry();
    if (geometry) geometry->GetBoundingRectUnder(*out, m);
    // The active rect widens the geometry bounds. With neither a geometry nor an active rect, *out
    // is left unchanged but true is returned.
    if (!m_blEnableActiveRect) return true;
    const CGRect active = ActiveRectUnder(m);
    if (!geometry) {
        *out = active;
        return true;
    }
    if (active.left < out->left) out->left = active.left;
    if (active.top < out->top) out->top = active.top;
    if (active.right > out->right) out->right = active.right;
    if (active.bottom > out->bottom) out->bottom = active.bottom;
    return true;
}

// ---- Records ----

bool CGStaticLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGStaticLevelObject::Save");
    w.WriteInt32(kStaticVersion);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    WriteGeometry(w, file, m_pGeometry, u"geometry");
    WriteGeometry(w, file, m_pSmallGeometry, u"small geometry");
    WriteGeometry(w, file, m_pMouseGeometry, u"mouse geometry");
    w.WriteRect(m_rcActiveRect);
    w.WriteBool8(m_blEnableActiveRect);
    return w.Ok();
}

bool CGStaticLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGStaticLevelObject::Load");
    const int32_t version = r.ReadVersion(kStaticVersion);
    m_vPos = r.ReadVec3();
    if (version >= 2) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    // Versions 1 and 2 carry a reserved word here, which is skipped.
    if (version <= 2) r.ReadInt32(); // reserved
    // Because of the && chain, a failed main geometry stops the small one from being read.
    ReadGeometry(r, &m_pGeometry, renderer, flag, u"geometry") &&
        ReadGeometry(r, &m_pSmallGeometry, renderer, flag, u"small geometry");
    // The mouse geometry exists only from version 3.
    if (version >= 3) ReadGeometry(r, &m_pMouseGeometry, renderer, flag, u"mouse geometry");
    if (version >= 4) {
        m_rcActiveRect = r.ReadRect();
        m_blEnableActiveRect = r.ReadBool8();
    }
    return r.Ok();
}

bool CGStaticLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGStaticLevelObject::SaveState");
    w.WriteInt32(kStaticStateVersion);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteRect(m_rcActiveRect);
    w.WriteBool8(m_blEnableActiveRect);
    // The geometries go to the second stream behind their own version word; the main record keeps
    // only the placement fields.
    WriteSecondStream(w, second, u"CGStaticLevelObject::SaveState", [&](CGRecordWriter& s, CGFile& data) {
        s.WriteInt32(kStaticStateVersion);
        WriteGeometry(s, data, m_pGeometry, u"geometry");
        WriteGeometry(s, data, m_pSmallGeometry, u"small geometry");
        WriteGeometry(s, data, m_pMouseGeometry, u"mouse geometry");
    });
    return w.Ok();
}

bool CGStaticLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                    int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGStaticLevelObject::LoadState");
    r.ReadVersion(kStaticStateVersion);
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_rcActiveRect = r.ReadRect();
    m_blEnableActiveRect = r.ReadBool8();
    ReadSecondStream(r, second, u"CGStaticLevelObject::LoadState", [&](CGRecordReader& s) {
        s.ReadVersion(kStaticStateVersion);
        // The chain stops at the first geometry that fails, and that failure fails the reader.
        ReadGeometry(s, &m_pGeometry, renderer, flag, u"geometry") &&
            ReadGeometry(s, &m_pSmallGeometry, renderer, flag, u"small geometry") &&
            ReadGeometry(s, &m_pMouseGeometry, renderer, flag, u"mouse geometry");
    });
    return r.Ok();
}

// ---- Properties ----

bool CGStaticLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    struct SSlot {
        const char16_t* name;
        TRefPtr<CGExpSimpleGeometryR> CGStaticLevelObject::*member;
    };
    static constexpr SSlot kSlots[] = {{u"m_pGeometry", &CGStaticLevelObject::m_pGeometry},
                                       {u"m_pSmallGeometry", &CGStaticLevelObject::m_pSmallGeometry},
                                       {u"m_pMouseGeometry", &CGStaticLevelObject::m_pMouseGeometry}};
    // Each geometry slot is set through the same path.
    for (const SSlot& slot : kSlots) {
        if (!ParamNamesEqual(name, slot.name)) continue;
        // Any other type changes nothing and still answers true.
        if (value.m_nType == EPT_OBJECT) {
            // The value's object is adopted. The dynamic_cast turns any object that is not a
            // renderable geometry into null, which clears the slot.
            TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
            (this->*slot.member).Reset(dynamic_cast<CGExpSimpleGeometryR*>(object.Get()));
        }
        return true;
    }
    if (ParamNamesEqual(name, u"m_pSmallGeometryDelete")) {
        // Clears only the small geometry; the other slots have no delete command.
        m_pSmallGeometry = nullptr;
        return true;
    }
    if (ParamNamesEqual(name, u"cmd_set_active_by_bound_rect")) {
        // Copies the current geometry's own bounding rect into the active rect, without the
        // object's placement applied.
        CGExpSimpleGeometryR* geometry = GetCurrentGeometry();
        if (geometry) geometry->GetBoundingRect(m_rcActiveRect);
        return false;
    }
    return CGLevelObject::SetParam(name, value);
}

namespace {

// One getter per geometry slot, chosen by the Peek member passed in.
template <CGExpSimpleGeometryR* (CGStaticLevelObject::*Peek)() const>
void GetGeometryParam(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (static_cast<CGStaticLevelObject*>(self)->*Peek)();
}

} // namespace

using CGStatic = CGStaticLevelObject;

const CGParamTable* CGStaticLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGStaticLevelObject::s_paramRows[] = {
    ParamSection(u"Static Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGStatic::m_vPos>().Controllable(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGStatic::m_vScale>().Controllable(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get(&GetDegreesParam<&CGStaticLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGStaticLevelObject::m_fAngleZ>)
        .Controllable(),
    ParamRow(u"m_pGeometry", EPT_OBJECT, u"Geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<&CGStatic::PeekGeometry>),
    ParamRow(u"m_pSmallGeometry", EPT_OBJECT, u"InvGeometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<&CGStatic::PeekSmallGeometry>),
    ParamRow(u"m_pMouseGeometry", EPT_OBJECT, u"MouseGeometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<&CGStatic::PeekMouseGeometry>),
    ParamRow(u"m_blEnableActiveRect", EPT_BOOL, u"EnableActiveRect")
        .Member<&CGStatic::m_blEnableActiveRect>(),
    ParamRow(u"m_rcActiveRect", EPT_RECT, u"ActiveRect").Member<&CGStatic::m_rcActiveRect>(),
    ParamRow(u"m_blShowActiveRect", EPT_BOOL, u"ShowActiveRect").Member<&CGStatic::m_blShowActiveRect>(),
    ParamRow(u"cmd_set_active_by_bound_rect", EPT_COMMAND, u"SetActiveRectByBound"),
    ParamSectionEnd(u"__Static Level Object"),
};
// Its parent is the base class's table.
constinit const CGParamTable CGStaticLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
