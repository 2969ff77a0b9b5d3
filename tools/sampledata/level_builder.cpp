/*
 * Builds level pieces in memory from the engine's own classes and writes a finished level to
 * bytes. Frames, active rectangles, logic variables, rules and pictures are created and attached
 * to a frame, and the frame holds them. Pictures are built in layers: QuadFaces makes two textured
 * triangles, PictureGeometry puts them under a simple material and makes render geometry, and
 * NewPicture or AddPicture wraps that geometry in a static object. Events are made through
 * MakeEvent with an address and a handler mode. WriteLevelBytes comes last: it sets the active
 * frame, writes the level and cleans the level up.
 */
#include "tools/sampledata/level_builder.h"

#include "engine/core/mem_file.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/static_level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "platform/files/win_constants.h"

namespace sampledata {

using namespace DI20;

TRefPtr<CGLevelFrame> NewFrame(const char16_t* name) {
    auto f = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    f->m_strName.Assign(name);
    // Turning off on-demand loading means the frame's resources load as soon as the frame does.
    f->m_blOnDemandLoading = false;
    return f;
}

CGActiveRectLevelObject* AddRect(CGLevelFrame& frame, const char16_t* id, uint32_t flags,
                                 uint32_t available) {
    auto* rect = new CGActiveRectLevelObject();
    rect->SetID(id);
    rect->m_nAvailableFlags = available;
    rect->m_nFlags = flags;
    frame.AddChild(rect);
    // The frame now holds the rectangle, so this drops the reference that new gave. The returned
    // pointer is borrowed and lives only as long as the frame keeps the rectangle.
    rect->Release();
    return rect;
}

CGBasicLogicVariable* AddVar(CGLevelFrame& frame, const char16_t* name, bool value, int32_t kind) {
    auto* v = CreateLogicVariable(kind);
    v->SetName(name);
    v->SetValue(value);
    frame.AddLogicVariable(v);
    v->Release();
    return v;
}

CGLogicPredicate* AddRule(CGLevelFrame& frame, const char16_t* name, std::vector<const char16_t*> left,
                          std::vector<const char16_t*> right) {
    auto* p = new CGLogicPredicate();
    p->m_strName.Assign(name);
    // A leading '!' makes a NOT letter and is stripped from the name, so "!key" becomes a NOT
    // letter named "key"; any other name is used as it stands.
    auto letter = [](const char16_t* name) {
        auto* made = new CGSimpleLetter();
        made->SetNot(name[0] == u'!');
        made->SetName(name[0] == u'!' ? name + 1 : name);
        return made;
    };
    for (auto* l : left)
        p->m_arrLeft.AddPointer(letter(l));
    for (auto* r : right)
        p->m_arrRight.AddPointer(letter(r));
    frame.AddPredicate(p);
    return p;
}

void MarkHintRule(CGLogicPredicate& rule) {
    rule.SetHint(true);
    // Only the left letters get the hint flag, so the hint points at the objects the rule's
    // conditions name, not the ones it sets.
    for (uint32_t i = 0; i < rule.m_arrLeft.GetCount(); ++i)
        rule.m_arrLeft.GetAt(i)->SetHint(true);
}

TVFG* QuadFaces(float l, float t, float r, float b, float z, float u1, float v1) {
    auto* faces = new TVFG();
    SGFace f;
    // The first triangle is (l, b), (l, t), (r, b) and the second is (r, b), (l, t), (r, t);
    // together they cover the rectangle. The top edge takes v = 0 and the bottom edge takes v1.
    f.v[0] = CVertexCT1{l, b, z, 0xFFFFFFFFu, 0, v1};
    f.v[1] = CVertexCT1{l, t, z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r, b, z, 0xFFFFFFFFu, u1, v1};
    faces->Add(f);
    f.v[0] = CVertexCT1{r, b, z, 0xFFFFFFFFu, u1, v1};
    f.v[1] = CVertexCT1{l, t, z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r, t, z, 0xFFFFFFFFu, u1, 0};
    faces->Add(f);
    return faces;
}

namespace {

// The power of two a texture side is rounded up to.
int32_t TextureSide(int32_t n) {
    int32_t side = 1;
    // Doubles from 1 until the side reaches n, so 300 gives 512, 512 stays 512, and 0 or 1 gives
    // 1.
    while (side < n)
        side *= 2;
    return side;
}

} // namespace

CGExpSimpleGeometryR* PictureGeometry(CGERenderer* renderer, const char16_t* file, int32_t width,
                                      int32_t height, float l, float t, float r, float b) {
    // The picture sits in the corner of a padded power-of-two texture, so the coordinates stop at
    // its own edge. A 300 x 200 picture gives u1 = 300/512 ≈ 0.586 and v1 = 200/256 ≈ 0.781.
    const float u1 = static_cast<float>(width) / static_cast<float>(TextureSide(width));
    const float v1 = static_cast<float>(height) / static_cast<float>(TextureSide(height));
    TRefPtr<TVFG> faces = TRefPtr<TVFG>::Adopt(QuadFaces(l, t, r, b, 0.0f, u1, v1));
    auto* material = static_cast<CGSimpleExpMaterial*>(CreateExpMaterial(EGEMC_Simple));
    material->m_strTexDiffuse.Assign(file);
    faces->SetMaterial(material);
    // The faces now reference the material, so the builder's own reference to it is given up here.
    material->Release();
    auto* data = new CGExpSimpleGeometry();
    data->SetFaces(faces.Get());
    data->SetName(file);
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, false);
    // The render geometry has been made from data, so the data's creation reference is dropped
    // here. The caller owns only the returned geometry.
    data->Release();
    return geometry;
}

TRefPtr<CGStaticLevelObject> NewPicture(CGERenderer* renderer, const char16_t* file, int32_t width,
                                        int32_t height, float l, float t, float r, float b, uint32_t flags) {
    TRefPtr<CGExpSimpleGeometryR> geometry =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(PictureGeometry(renderer, file, width, height, l, t, r, b));
    auto object = TRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject());
    object->SetGeometry(geometry.Get());
    object->m_nFlags = flags;
    return object;
}

CGStaticLevelObject* AddPicture(CGLevelFrame& frame, CGERenderer* renderer, const char16_t* file,
                                int32_t width, int32_t height, float l, float t, float r, float b,
                                uint32_t flags) {
    TRefPtr<CGStaticLevelObject> object = NewPicture(renderer, file, width, height, l, t, r, b, flags);
    frame.AddChild(object.Get());
    // The local TRefPtr releases its reference when it goes out of scope. From then on the frame's
    // hold is what keeps the returned object alive.
    return object.Get();
}

TRefPtr<CGCmdEvent> CmdEvent(int32_t code, int32_t frameAddr) {
    auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, frameAddr);
    e->m_nCmdID = code;
    return e;
}

TRefPtr<CGCmdStringEvent> GameCommand(const char16_t* id) {
    auto e = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_UserHandler);
    e->m_strCmdID.Assign(id);
    return e;
}

TRefPtr<CGCmdEvent> SwitchFrame(const char16_t* path) {
    auto e = CmdEvent(EGCEC_SetActiveFrame);
    e->SetFrameID(path);
    return e;
}

bool WriteLevelBytes(CGLevel& level, const char16_t* activeFrame, std::vector<uint8_t>& out) {
    // The active frame is set before writing, so the written level opens at that frame. If the
    // frame is missing, ok stays false and nothing is written.
    bool ok = level.SetActiveFrame(activeFrame);
    CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    ok = ok && level.WriteLevelDataToFile(file, nullptr, nullptr);
    // out is filled only on success and is otherwise left untouched. CleanUp runs on both paths.
    if (ok) out.assign(file.GetData(), file.GetData() + file.GetSize(false));
    level.CleanUp();
    return ok;
}

} // namespace sampledata
