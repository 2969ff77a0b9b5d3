// The VM's create-particle-system event: an object made from an emitter file, placed, paused as
// the event says and fading in; a missing file and a handler index naming no handler.
#include "engine/core/mem_file.h"
#include "engine/effects/general_particle_system.h"
#include "engine/events/events_objects.h"
#include "engine/objects/ps_level_object.h"
#include "engine/scene/logic_vm.h"
#include "tests/engine/scene/flight_fixture.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/support/file_write.h"

#include <string>

using namespace DI20;
using namespace vmtest;

namespace {

// An emitter file written by the particle writer into the folder; its full name.
std::u16string WriteEmitterFile(CGERenderer* renderer, const std::string& folder, const char* name) {
    // The freshly made system is written into a 256-byte read-write memory file, whose bytes then
    // go to disk.
    auto* system = new CGeneralParticleSystem(renderer);
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(WriteParticleSystem(system, file));
    system->Release();
    testsupport::WriteFileBytes(folder + "/" + name, file.GetData(), file.GetSize(false));
    // The path comes back as UTF-16 because the event stores its emitter file name in that form.
    return Utf8ToUtf16(folder + "/" + name);
}

// Builds a create-particle-system event: Adopt takes over the reference CreateEvent returned; the
// object is named smoke_1, placed at (30, 40, 0.5) by position source 1, and starts paused.
TRefPtr<CGCreatePSLOEvent> PSEvent(const std::u16string& file, int32_t frameAddr = EGEFA_System) {
    auto e = TRefPtr<CGCreatePSLOEvent>::Adopt(
        static_cast<CGCreatePSLOEvent*>(CGEvent::CreateEvent(EGLEID_CreatePSLOEvent)));
    e->SetFrameAddr(frameAddr);
    e->SetEventHandler(EGEH_LOID);
    e->m_strEmitterFilename.Assign(file.c_str());
    e->m_strCreatedLOID.Assign(u"smoke_1");
    e->m_nPosSrc = 1;
    e->m_vPos = CGVec3{30.0f, 40.0f, 0.5f};
    e->m_blPaused = true;
    return e;
}

// Fixture helpers that write emitter files into the test folder and build events for them.
class CCreatePSTest : public CVMTest {
protected:
    std::u16string WriteEmitter(const char* name) {
        return WriteEmitterFile(m_renderer.Get(), m_folder, name);
    }
    static TRefPtr<CGCreatePSLOEvent> Event(const std::u16string& file, int32_t frameAddr = EGEFA_System) {
        return PSEvent(file, frameAddr);
    }
};

} // namespace

TEST_F(CCreatePSTest, MakesAPausedObjectFromTheEmitterFile) {
    const std::u16string path = WriteEmitter("smoke.psf2");
    auto e = Event(path);
    // Without a renderer nothing happens.
    EXPECT_FALSE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_FALSE(e->IsProcessed());

    level->SetRenderer(m_renderer.Get());
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_TRUE(e->IsProcessed());
    // The object is found by the id the event gave it; the test releases what FindChild returns.
    CGLevelObject* made = cur->FindChild(u"smoke_1");
    ASSERT_NE(made, nullptr);
    auto* ps = dynamic_cast<CGPSLevelObject*>(made);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->m_blPaused);
    // PeekSystem being non-null shows a particle system was actually loaded from the file, while
    // the flags and position come from the event.
    EXPECT_NE(ps->PeekSystem(), nullptr);
    EXPECT_FLOAT_EQ(ps->m_vPos.x, 30.0f);
    EXPECT_FLOAT_EQ(ps->m_vPos.y, 40.0f);
    EXPECT_TRUE(made->m_nFlags & EGLevObjFlags_Visible);
    made->Release();

    // A missing file logs and creates nothing.
    vm->SetDebugLog(true);
    auto missing = Event(Utf8ToUtf16(m_folder + "/none.psf2"));
    missing->m_strCreatedLOID.Assign(u"smoke_2");
    // A missing emitter file still counts as handled and processed; only the log shows the
    // failure, which needs the debug log switched on above.
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), missing.Get()));
    EXPECT_TRUE(missing->IsProcessed());
    CGLevelObject* none = cur->FindChild(u"smoke_2");
    EXPECT_EQ(none, nullptr);
    if (none) none->Release();
    EXPECT_TRUE(LogHasIn("Scenario.log", u"CreatePSLOEvent ) FAILED: Can't find emitter file"));

    // A handler index naming no handler drops the object with a log line.
    auto handled = Event(path, EGEFA_LVMHandler);
    handled->m_strCreatedLOID.Assign(u"smoke_3");
    // Index 7 names no handler, since no flight or other handler has been started in this test.
    handled->SetLVMHandlerIndex(7);
    // The event still reports success, yet no smoke_3 child appears in the frame.
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), handled.Get()));
    CGLevelObject* dropped = cur->FindChild(u"smoke_3");
    EXPECT_EQ(dropped, nullptr);
    if (dropped) dropped->Release();
    EXPECT_TRUE(LogHasIn("Scenario.log", u"CreatePSLOEvent ) FAILED: LVM Handler <7> is not found"));
}

// At the last click, and sorted into the frame by depth when the event asks.
TEST_F(CCreatePSTest, PlacesAtTheLastClickAndSortsTheFrameWhenAsked) {
    const std::u16string path = WriteEmitter("smoke.psf2");
    level->SetRenderer(m_renderer.Get());
    CGLevelObject* nearRect = AddRect(*cur, u"near", 0x7);
    CGLevelObject* farRect = AddRect(*cur, u"far", 0x7);
    // Depths 0.2 and 0.8 bracket the event's depth of 0.5.
    nearRect->SetPos(0.0f, 0.0f, 0.2f);
    farRect->SetPos(0.0f, 0.0f, 0.8f);
    // The VM records this click position; position source 3 below takes x and y from it, while z
    // keeps the event's 0.5.
    vm->OnMouseLBtnDown(CGVec2(321.0f, 123.0f), 0);

    for (const bool sort : {false, true}) {
        SCOPED_TRACE(sort);
        auto e = Event(path);
        e->m_strCreatedLOID.Assign(sort ? u"sorted" : u"appended");
        e->m_nPosSrc = 3;
        e->m_blSortFrameObjByZ = sort;
        ASSERT_TRUE(vm->ExecSystemEvent(cur.Get(), e.Get()));
        CGLevelObject* made = cur->FindChild(e->m_strCreatedLOID.GetText());
        ASSERT_NE(made, nullptr);
        CGVec3 pos;
        made->GetPos(pos);
        EXPECT_FLOAT_EQ(pos.x, 321.0f);
        EXPECT_FLOAT_EQ(pos.y, 123.0f);
        EXPECT_FLOAT_EQ(pos.z, 0.5f);
        const int32_t at = cur->IndexOfChild(made);
        if (sort) {
            // Between the two rectangles by depth, wherever the sort puts them.
            const int32_t nearAt = cur->IndexOfChild(nearRect);
            const int32_t farAt = cur->IndexOfChild(farRect);
            EXPECT_TRUE((nearAt < at && at < farAt) || (farAt < at && at < nearAt)) << nearAt << at << farAt;
        } else {
            // Without sorting, the object is appended after the two rectangles, at index 2.
            EXPECT_EQ(at, 2);
        }
        // Removing the object keeps the frame to the two rectangles for the next pass.
        cur->RemoveChild(made);
        made->Release();
    }
}

// In handler mode the object joins the running flight and follows its flying object.
namespace {
class CCreatePSFlightTest : public flighttest::CFlightTest {};
} // namespace

TEST_F(CCreatePSFlightTest, CreatedParticleObjectJoinsTheFlight) {
    level->SetRenderer(m_renderer.Get());
    const std::u16string path = WriteEmitterFile(m_renderer.Get(), m_folder, "smoke.psf2");
    AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    // Replacing gem with slot starts a flight run by the fixture's Handler(), and PeekFlyLO is the
    // object it carries toward slot.
    ASSERT_TRUE(Send(Replace(u"gem", u"slot", u"").Get()));
    CGLevelObject* fly = Handler()->PeekFlyLO();
    ASSERT_NE(fly, nullptr);

    // Handler mode with index 0 sends the new object to that running flight's handler instead of
    // the frame.
    auto e = PSEvent(path, EGEFA_LVMHandler);
    e->SetLVMHandlerIndex(0);
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    // The handler now holds exactly one object, the particle object.
    ASSERT_EQ(Handler()->GetObjectCount(), 1);
    EXPECT_NE(dynamic_cast<CGPSLevelObject*>(Handler()->PeekObject(0)), nullptr);
    // After one tick of 0.1 the flying object has moved right, and the particle object sits at its
    // x and y.
    Tick(0.1f);
    CGVec3 flyPos, smoke;
    fly->GetPos(flyPos);
    Handler()->PeekObject(0)->GetPos(smoke);
    EXPECT_GT(flyPos.x, 0.0f);
    EXPECT_FLOAT_EQ(smoke.x, flyPos.x);
    EXPECT_FLOAT_EQ(smoke.y, flyPos.y);
}
