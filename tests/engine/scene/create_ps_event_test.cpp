// The VM's create-particle-system event: an object made from an emitter file, placed, paused as
// the event says and fading in; a missing file and a handler index naming no handler.
#include "engine/core/mem_file.h"
#include "engine/effects/general_particle_system.h"
#include "engine/events/events_objects.h"
#include "engine/objects/ps_level_object.h"
#include "engine/scene/logic_vm.h"
#include "tests/engine/scene/vm_fixture.h"

#include <fstream>
#include <string>

using namespace DI20;
using namespace vmtest;

namespace {

class CCreatePSTest : public CVMTest {
protected:
    // An emitter file written by the particle writer; its full name.
    std::u16string WriteEmitter(const char* name) {
        auto* system = new CGeneralParticleSystem(m_renderer.Get());
        const std::u16string path = Utf8ToUtf16(m_folder + "/" + name);
        CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(WriteParticleSystem(system, file));
        system->Release();
        std::ofstream out(m_folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.GetData()), file.GetSize(false));
        return path;
    }
    TRefPtr<CGCreatePSLOEvent> Event(const std::u16string& file, int32_t frameAddr = EGEFA_System) {
        auto e = MakeEvent<CGCreatePSLOEvent>(EGLEID_CreatePSLOEvent, frameAddr);
        e->m_strEmitterFilename.Assign(file.c_str());
        e->m_strCreatedLOID.Assign(u"smoke_1");
        e->m_nPosSrc = 1;
        e->m_vPos = CGVec3{30.0f, 40.0f, 0.5f};
        e->m_blPaused = true;
        return e;
    }
};

} // namespace

TEST_F(CCreatePSTest, MakesAPausedObjectFromTheEmitterFile) {
    const std::u16string path = WriteEmitter("smoke.psf2");
    auto e = Event(path);
    // Without a renderer nothing happens.
    EXPECT_FALSE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_FALSE(e->IsProcessed());

    level->m_pRenderer = m_renderer.Get();
    m_renderer->AddRef();
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_TRUE(e->IsProcessed());
    CGLevelObject* made = cur->FindChild(u"smoke_1");
    ASSERT_NE(made, nullptr);
    auto* ps = dynamic_cast<CGPSLevelObject*>(made);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->m_blPaused);
    EXPECT_NE(ps->PeekSystem(), nullptr);
    EXPECT_FLOAT_EQ(ps->m_vPos.x, 30.0f);
    EXPECT_FLOAT_EQ(ps->m_vPos.y, 40.0f);
    EXPECT_TRUE(made->m_nFlags & EGLevObjFlags_Visible);
    made->Release();

    // A missing file logs and creates nothing.
    vm->m_blDebugLog = true;
    auto missing = Event(Utf8ToUtf16(m_folder + "/none.psf2"));
    missing->m_strCreatedLOID.Assign(u"smoke_2");
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), missing.Get()));
    EXPECT_TRUE(missing->IsProcessed());
    CGLevelObject* none = cur->FindChild(u"smoke_2");
    EXPECT_EQ(none, nullptr);
    if (none) none->Release();
    EXPECT_TRUE(LogHasIn("Scenario.log", u"CreatePSLOEvent ) FAILED: Can't find emitter file"));

    // A handler index naming no handler drops the object with a log line.
    auto handled = Event(path, EGEFA_LVMHandler);
    handled->m_strCreatedLOID.Assign(u"smoke_3");
    handled->SetLVMHandlerIndex(7);
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), handled.Get()));
    CGLevelObject* dropped = cur->FindChild(u"smoke_3");
    EXPECT_EQ(dropped, nullptr);
    if (dropped) dropped->Release();
    EXPECT_TRUE(LogHasIn("Scenario.log", u"CreatePSLOEvent ) FAILED: LVM Handler <7> is not found"));
}
