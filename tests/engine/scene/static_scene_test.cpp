// Static pictures in a level: the order in which the level draws them (a frame drawn with its
// parent, the top layer over the GUI) and the move and change-property events the VM sends them.
#include "engine/events/events_appear.h"
#include "engine/events/events_objects.h"
#include "engine/objects/static_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vmtest {
namespace {

// A geometry that notes its name in the journal instead of drawing.
class CNotingGeometry : public CGExpSimpleGeometryR {
public:
    bool Render(CGERenderer*) override {
        Note(u"draw " + std::u16string(GetName()));
        return true;
    }
};

class StaticScene : public CVMTest {
protected:
    CGStaticLevelObject* AddStatic(CGLevelFrame& frame, const char16_t* id, uint32_t flags) {
        auto* geometry = new CNotingGeometry;
        auto* data = new CGExpSimpleGeometry;
        TRefPtr<TVFG> faces = TRefPtr<TVFG>::Adopt(renderfix::QuadFaces(-10, -10, 10, 10, 0));
        data->SetFaces(faces.Get());
        data->SetName(id);
        geometry->Create(data, m_renderer.Get(), false);
        data->Release();
        auto* object = new CGStaticLevelObject;
        object->SetGeometry(geometry);
        geometry->Release();
        object->m_nAvailableFlags = 0xFFFFFFFFu;
        object->m_nFlags = flags;
        frame.AddChild(object);
        object->Release();
        return object;
    }
};

TEST_F(StaticScene, FramesDrawTheirStaticsInOrder) {
    constexpr uint32_t kShown = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    AddStatic(*root, u"r1", kShown);
    AddStatic(*cur, u"a", kShown);
    AddStatic(*cur, u"hidden", EGLevObjFlags_Enable);
    AddStatic(*cur, u"carried", kShown | EGLevObjFlags_DrawnByHandler);
    AddStatic(*cur, u"d", kShown);
    AddStatic(*cur, u"top", kShown | EGLevObjFlags_DrawOverGUI);
    cur->m_blDrawWithParent = true;
    journal.clear();
    level->Render(m_renderer.Get());
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"draw r1", u"draw a", u"draw d", u"draw top"}));
    // The top layer: the root frame was drawn this tick as the active frame's parent, so only the
    // objects drawn over the GUI follow.
    journal.clear();
    level->RenderTopLayer(m_renderer.Get());
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"draw top"}));
    // A frame drawn on its own: the top layer draws the root frame, then the objects over the GUI.
    cur->m_blDrawWithParent = false;
    journal.clear();
    level->RenderTopLayer(m_renderer.Get());
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"draw r1", u"draw top"}));
    // While the GUI draws the inventory, the root frame is left to it.
    level->SetInventoryDrawnByGUI(true);
    journal.clear();
    level->RenderTopLayer(m_renderer.Get());
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"draw top"}));
}

TEST_F(StaticScene, MoveAndChangePropertyEventsReachAStatic) {
    CGStaticLevelObject* object = AddStatic(*cur, u"vase", EGLevObjFlags_Visible | EGLevObjFlags_Enable);
    auto move = MakeEvent<CGMoveEvent>(EGLEID_MoveEvent, EGEFA_Current);
    move->SetLOID(u"vase");
    move->m_nCmdID = CGMoveEvent::OpAdd;
    move->m_nFieldMask = EGMF_Scale;
    move->m_vScale = CGVec3{1.0f, 1.0f, 0.0f};
    vm->SendEvent(move.Get(), cur.Get());
    CGVec3 scale;
    object->GetScale(scale);
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(scale.y, 2.0f);
    EXPECT_EQ(scale.z, 1.0f);
    auto change = MakeEvent<CGChangePropertyEvent>(EGLEID_ChangePropertyEvent, EGEFA_Current);
    change->SetLOID(u"vase");
    change->m_nCmdID = CGChangePropertyEvent::OpSet;
    change->m_nFieldMask = EGCPF_MouseCur;
    change->m_strMouseCur.Assign(u"hand");
    vm->SendEvent(change.Get(), cur.Get());
    EXPECT_EQ(object->GetMouseCur().Compare(u"hand"), 0);
}

} // namespace
} // namespace vmtest
