// The active-mesh level object.
#include "engine/objects/active_mesh_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/second_stream_header.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Version word at the head of both the level record and the second-stream record; Load and
// LoadState read it back and ignore its value.
constexpr int32_t kActiveMeshVersion = 1;
// Set in both m_nFlags and m_nAvailableFlags by the constructor, so the object starts visible,
// enabled and taking logic clicks and drags, and each of these bits stays switchable.
constexpr uint32_t kActiveMeshFlags =
    EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag;
// The one colour RenderWireframe uses for every edge of the mesh.
constexpr uint32_t kWireframeColour = 0xFF00FF00u;

// Builds a pure translation. HitTest, GetBoundingRect and Render all place the mesh by position
// alone, so scale and angle never affect it.
CGMatrix Translation(const CGVec3& v) {
    CGMatrix m;
    m.SetTranslation(v.x, v.y, v.z);
    return m;
}

} // namespace

// A new object gets the ID prefix "mesh_" and no geometry until SetGeometry, Load or LoadState
// supplies one.
CGActiveMeshLevelObject::CGActiveMeshLevelObject() {
    m_nCLSID = EGLevObjCLSID_ActiveMesh;
    m_strID.Assign(u"mesh_");
    m_nFlags |= kActiveMeshFlags;
    m_nAvailableFlags |= kActiveMeshFlags;
}

CGActiveMeshLevelObject::~CGActiveMeshLevelObject() = default;

void CGActiveMeshLevelObject::CleanUp() {
    // Drops only this object's hold on the geometry before the base clean-up runs; a clone made by
    // Clone holds the same pointer.
    m_pGeom = nullptr;
    CGLevelObject::CleanUp();
}

void CGActiveMeshLevelObject::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeom.Reset(geometry);
    // A null geometry stops here, before the face list is touched.
    if (!m_pGeom) return;
    // PeekTVFGR may give no face list, and then there is no material to clear.
    if (TVFGR* faces = m_pGeom->PeekTVFGR()) faces->SetMaterial(nullptr);
}

void CGActiveMeshLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

bool CGActiveMeshLevelObject::HitTest(float x, float y, float* depth) {
    // Without geometry nothing is ever hit. The test uses the local m_vPos, not the world
    // position.
    if (!m_pGeom) return false;
    return m_pGeom->HitTestUnder(x, y, depth, Translation(m_vPos));
}

bool CGActiveMeshLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!m_pGeom || !out) return false;
    CGVec3 at = m_vPos;
    // With world set, the rectangle is placed at GetWorldPos's result; otherwise it stays at the
    // local m_vPos.
    if (world) GetWorldPos(at);
    return m_pGeom->GetBoundingRectUnder(*out, Translation(at));
}

bool CGActiveMeshLevelObject::Render(CGERenderer* renderer) {
    // Returns false when drawing is off or there is no renderer, but true when there is simply no
    // geometry to draw.
    if (!m_blEnableDrawing || !renderer) return false;
    if (!m_pGeom) return true;
    // The push/pop pair keeps the translation from reaching whatever the renderer draws next.
    // Fixed-function transforms are applied after the multiply so the wireframe sees the
    // translated matrix.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation(m_vPos));
    renderer->ApplyFixedFunctionTransforms();
    m_pGeom->RenderWireframe(renderer, kWireframeColour);
    renderer->PopWorldMatrix();
    return true;
}

void CGActiveMeshLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)sound;
    // The sound manager is not used; only the geometry is rebuilt for the renderer.
    if (m_pGeom && renderer) m_pGeom->Rebuild(renderer);
}

CGActiveMeshLevelObject* CGActiveMeshLevelObject::Clone() {
    auto* clone = new CGActiveMeshLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_vPos = m_vPos;
    // The clone shares the same geometry pointer rather than a copy, so changes made through one
    // object's geometry show in both.
    clone->m_pGeom = m_pGeom;
    clone->m_blEnableDrawing = m_blEnableDrawing;
    // Base-class state is copied last, after the fields of this class.
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGActiveMeshLevelObject::WriteGeometry(CGRecordWriter& w, CGFile& file) {
    // The presence word is always written. The geometry follows only when it exists and the writer
    // has not already failed.
    w.WriteBool32(m_pGeom != nullptr);
    if (m_pGeom && w.Ok() && !m_pGeom->SaveAsData(&file)) w.Fail(u"geometry record");
}

void CGActiveMeshLevelObject::ReadGeometry(CGRecordReader& r, CGERenderer* renderer, int32_t flag) {
    // Both an absent geometry and an earlier read failure leave the current geometry in place.
    if (!r.ReadBool32() || !r.Ok()) return;
    // Records carry no lengths: a geometry that does not read leaves the rest unreadable.
    const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r.GetFile()));
    if (!data) {
        r.Fail(u"geometry record");
        return;
    }
    // A nonzero flag becomes true for CreateRenderGeometry; SetGeometry then clears the new face
    // list's material.
    SetGeometry(TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, flag != 0)));
}

bool CGActiveMeshLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGActiveMeshLevelObject::Save");
    // Layout: version, ID, position, presence word with geometry, drawing switch. Load must read
    // in exactly this order.
    w.WriteInt32(kActiveMeshVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    WriteGeometry(w, file);
    w.WriteBool32(m_blEnableDrawing);
    return w.Ok();
}

bool CGActiveMeshLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGActiveMeshLevelObject::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strID);
    // Tells the base that the ID just read may differ from the old one.
    NoteNameChange();
    m_vPos = r.ReadVec3();
    ReadGeometry(r, renderer, flag);
    m_blEnableDrawing = r.ReadBool32();
    return r.Ok();
}

bool CGActiveMeshLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGActiveMeshLevelObject::SaveState");
    w.WriteInt32(kActiveMeshVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    // In the state layout the drawing switch comes before the geometry, which moves to the second
    // stream behind its own version word. This is unlike Save, where the geometry comes first.
    w.WriteBool32(m_blEnableDrawing);
    WriteSecondStream(w, second, u"CGActiveMeshLevelObject::SaveState", [&](CGRecordWriter& s, CGFile& data) {
        s.WriteInt32(kActiveMeshVersion);
        WriteGeometry(s, data);
    });
    return w.Ok();
}

bool CGActiveMeshLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGActiveMeshLevelObject::LoadState");
    r.ReadInt32(); // version
    r.ReadString(m_strID);
    NoteNameChange();
    m_vPos = r.ReadVec3();
    m_blEnableDrawing = r.ReadBool32();
    // Mirrors SaveState: the main fields first, then the version word and geometry from the second
    // stream.
    ReadSecondStream(r, second, u"CGActiveMeshLevelObject::LoadState", [&](CGRecordReader& s) {
        s.ReadInt32(); // version
        ReadGeometry(s, renderer, flag);
    });
    return r.Ok();
}

// ---- Properties ----

const CGParamTable* CGActiveMeshLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGActiveMeshLevelObject::s_paramRows[] = {
    ParamSection(u"ActiveRect Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGActiveMeshLevelObject::m_vPos>(),
    ParamRow(u"m_pGeom", EPT_OBJECT, u"Geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGActiveMeshLevelObject*>(self)->m_pGeom;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The value points at an object pointer, not at an object.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (!object) return true; // an empty value keeps the geometry
            auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(object);
            // An object of another class is refused, and the current geometry stays.
            if (!geometry) return false;
            static_cast<CGActiveMeshLevelObject*>(self)->SetGeometry(geometry);
            return true;
        }),
    ParamRow(u"m_blEnableDrawing", EPT_BOOL, u"EnableDrawing")
        .Member<&CGActiveMeshLevelObject::m_blEnableDrawing>(),
    ParamSectionEnd(u"__ActiveRect Object"),
};
// Chained to the CGLevelObject table, so the base rows stay editable alongside these.
constinit const CGParamTable CGActiveMeshLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
