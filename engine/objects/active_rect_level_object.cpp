// The active rectangle level object.
#include "engine/objects/active_rect_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/objects/second_stream_header.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// The same four flags go into both masks in the constructor: the rectangle starts visible,
// enabled, clickable and draggable, and these bits stay switchable.
constexpr uint32_t kPresentFlags =
    EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag;
} // namespace

// Example: a 32 by 32 square centred on the object's position, from -16 to 16 on each axis, at
// depth 0.
CGRect CGActiveRectLevelObject::DefaultRect() {
    CGRect rc;
    rc.left = -16.0f;
    rc.top = -16.0f;
    rc.right = 16.0f;
    rc.bottom = 16.0f;
    rc.z = 0.0f;
    return rc;
}

CGActiveRectLevelObject::CGActiveRectLevelObject() {
    m_nCLSID = EGLevObjCLSID_ActiveRect;
    m_strID.Assign(u"rc_");
    m_nFlags |= kPresentFlags;
    m_nAvailableFlags |= kPresentFlags;
}

CGActiveRectLevelObject::~CGActiveRectLevelObject() {
    // The qualified call runs this class's reset directly, then the base clean-up through it.
    CGActiveRectLevelObject::CleanUp();
}

void CGActiveRectLevelObject::CleanUp() {
    // Clean-up puts the object back at the origin with the default square, the state a new object
    // starts in.
    m_vPos = CGVec3{};
    m_rcActiveRect = DefaultRect();
    CGLevelObject::CleanUp();
}

void CGActiveRectLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

CGActiveRectLevelObject* CGActiveRectLevelObject::Clone() {
    CGActiveRectLevelObject* clone = new CGActiveRectLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_vPos = m_vPos;
    clone->m_rcActiveRect = m_rcActiveRect;
    clone->m_blEnableDrawing = m_blEnableDrawing;
    clone->CopyFrom(this);
    return clone;
}

bool CGActiveRectLevelObject::HitTest(float x, float y, float* depth) {
    // The rectangle is offset by the local m_vPos. Example: with the default square at position
    // (100, 50), points from 84 to 116 in x and 34 to 66 in y can hit.
    return HitTestRectAt(m_rcActiveRect, m_vPos, x, y, depth);
}

bool CGActiveRectLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcActiveRect, m_vPos, world, out);
}

bool CGActiveRectLevelObject::Render(CGERenderer* renderer) {
    // Disabled drawing returns false without touching the renderer's matrix stack.
    if (!renderer || !m_blEnableDrawing) return false;
    CGMatrix translation;
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(translation);
    // Both outline colours are scaled by the object's alpha, so the frame fades along with the
    // object.
    const float alpha = GetAlpha();
    renderer->ApplyFixedFunctionTransforms();
    renderer->DrawRectFrame2(m_rcActiveRect, MultiplyColorAlpha(0xFF000000u, alpha),
                             MultiplyColorAlpha(0xFFFFFFFFu, alpha));
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

void CGActiveRectLevelObject::WriteOwnPart(CGRecordWriter& w) {
    // Version 1. The same block opens both the level record and the state record, so Load and
    // LoadState share ReadOwnPart.
    w.WriteInt32(1);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcActiveRect);
    w.WriteBool32(m_blEnableDrawing);
}

void CGActiveRectLevelObject::ReadOwnPart(CGRecordReader& r) {
    // ReadVersion is given 1 as the version to expect, matching the word WriteOwnPart writes.
    r.ReadVersion(1);
    r.ReadString(m_strID);
    // Tells the base that the ID just read may differ from the old one.
    NoteNameChange();
    m_vPos = r.ReadVec3();
    m_rcActiveRect = r.ReadRect();
    m_blEnableDrawing = r.ReadBool32();
}

bool CGActiveRectLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGActiveRectLevelObject::Save");
    WriteOwnPart(w);
    return w.Ok();
}

bool CGActiveRectLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGActiveRectLevelObject::Load");
    ReadOwnPart(r);
    return r.Ok();
}

bool CGActiveRectLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGActiveRectLevelObject::SaveState");
    WriteOwnPart(w);
    // The second stream gets only a header carrying version 1; this object keeps no data there.
    WriteSecondHeader(w, second, u"CGActiveRectLevelObject::SaveState", {1});
    return w.Ok();
}

bool CGActiveRectLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGActiveRectLevelObject::LoadState");
    ReadOwnPart(r);
    // Skips the header SaveState wrote so that the second stream stays aligned for the objects
    // that follow.
    SkipSecondHeader(r, second, u"CGActiveRectLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

const CGParamTable* CGActiveRectLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGActiveRectLevelObject::s_paramRows[] = {
    ParamSection(u"ActiveRect Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGActiveRectLevelObject::m_vPos>(),
    ParamRow(u"m_rcActiveRect", EPT_RECT, u"ActiveRect").Member<&CGActiveRectLevelObject::m_rcActiveRect>(),
    ParamRow(u"m_blEnableDrawing", EPT_BOOL, u"EnableDrawing")
        .Member<&CGActiveRectLevelObject::m_blEnableDrawing>(),
    ParamSectionEnd(u"__ActiveRect Object"),
};
// Chained to the CGLevelObject table, so base rows follow the object's own.
constinit const CGParamTable CGActiveRectLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
