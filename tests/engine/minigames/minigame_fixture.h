// The headless play harness of the mini-game suites: a code-built level (the logic-VM fixture's
// root, "cur" and "other" frames) with a renderer on the null device and a sound manager on the
// manual device. A game made by the factory is placed in the current frame and driven only
// through the level's entry points: the mouse (move, press, release, right press), ticks, command
// and command-string events sent through the VM, drawing, saving the whole level and reading it
// back without Start (a saved game), and cutting a game's record at every byte.
//
// Pictures are PNG files written into the test's data folder (named by absolute path); sounds are
// WAV files in the sound folder, heard through CGBassSound::IsPlaying. The generator is seeded
// with 1 before each test.
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/core/utf_convert.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/scene/level_sound.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/render/null_renderer_host.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace minigametest {

using namespace DI20;
using Bytes = std::vector<uint8_t>;
using namespace vmtest::levelbuild;

class CMiniGameTest : public vmtest::CVMTest {
protected:
    void SetUp() override {
        CVMTest::SetUp();
        RegisterMiniGameClasses();
        SeedRandom(1);
        ASSERT_NE(m_host.Get(), nullptr);
        level->SetRenderer(m_host.Get());
        m_sound.Open(m_folder, *level);
        std::filesystem::create_directories(m_folder + "/data");
    }
    void TearDown() override {
        if (m_back) m_back->CleanUp();
        m_back.Reset();
        level->CleanUp();
        m_sound.Close();
        plat::SetGfxRecording(false);
        plat::ClearGfxCalls();
        CVMTest::TearDown();
    }

    CGERenderer* Renderer() const { return m_host.Get(); }
    CGSndManager* Sound() const { return m_sound.sound; }

    // ---- Placing ----

    // A new object of the class in the current frame (which holds it), with the level's services.
    template <class T = CGMiniGameLevelObject>
    T* Place(int32_t classId, const char16_t* id) {
        CGLevelObject* object = CGLevelObject::CreateObject(classId);
        EXPECT_NE(object, nullptr) << classId;
        if (!object) return nullptr;
        object->SetID(id);
        object->SetServices(Renderer(), Sound());
        cur->AddChild(object);
        object->Release();
        return static_cast<T*>(object);
    }
    // The same, placed at (x, y) on the level's plane.
    template <class T = CGMiniGameLevelObject>
    T* Place(int32_t classId, const char16_t* id, float x, float y) {
        T* object = Place<T>(classId, id);
        if (object) object->SetPos(x, y, 0.0f);
        return object;
    }
    // Starts the level's objects (a fresh level).
    void StartLevel() { level->StartObjects(); }
    // For the games that keep a solved and a starting layout: lays the target (the initial layout
    // when there is none) and saves it as the solved state, lays the initial layout and saves it as
    // the start, loads the game's resources and starts the level.
    template <class G>
    void LayStatesAndStart(G& g, void (*lay)(G&, const std::vector<std::string>&),
                           const std::vector<std::string>& initial, const std::vector<std::string>& target) {
        lay(g, target.empty() ? initial : target);
        g.SaveTrueState();
        lay(g, initial);
        g.SaveInitState();
        g.PrecacheResources(Renderer(), Sound());
        StartLevel();
    }

    // ---- Media ----

    // A PNG of width x height in the data folder; its absolute name.
    std::u16string Picture(const std::string& name, int width, int height) {
        const std::string path = m_folder + "/data/" + name;
        const Bytes png = gfxfix::WritePng(gfxfix::MakePicture(width, height), gfxfix::PngKind::Rgba8);
        EXPECT_TRUE(m_temp.MakeFile("data/" + name, png));
        return Utf8ToUtf16(path);
    }
    // A short WAV in the sound folder; its name.
    std::u16string SoundFile(const std::string& name) {
        m_sound.Write(name);
        return Utf8ToUtf16(name);
    }
    static bool Playing(CGBassSound* sound) { return sound && sound->IsPlaying(); }
    // Sets an int (a bool) property through the editor's protocol; SetParam's answer.
    static bool SetInt(CEditParams& object, const char16_t* name, int32_t v) {
        testsupport::SIntValue value(v);
        return object.SetParam(name, value);
    }
    static bool SetBool(CEditParams& object, const char16_t* name, bool v) {
        testsupport::SBoolValue value(v);
        return object.SetParam(name, value);
    }

    // ---- Input through the level ----

    bool Move(float x, float y) { return level->OnMouseMove(CGVec2(x, y), 0); }
    // Move, press and release at the point.
    void Click(float x, float y) {
        level->OnMouseMove(CGVec2(x, y), 0);
        level->OnMouseLBtnDown(CGVec2(x, y), 0);
        level->OnMouseLBtnUp(CGVec2(x, y), 0);
    }
    void RightClick(float x, float y) { level->OnMouseRBtnDown(CGVec2(x, y), 0); }

    // ---- Commands through the VM ----

    // A command event for the object of that ID in the current frame; whether it came back
    // processed.
    bool SendCmd(const char16_t* id, int32_t command) {
        auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
        e->m_nCmdID = command;
        e->SetLOID(id);
        vm->SendEvent(e.Get(), cur.Get());
        return e->IsProcessed();
    }
    // A command-string event; null sends a command that never held text.
    bool SendCmdString(const char16_t* id, const char16_t* text) {
        auto e = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_Current);
        if (text) e->m_strCmdID.Assign(text);
        e->SetLOID(id);
        vm->SendEvent(e.Get(), cur.Get());
        return e->IsProcessed();
    }
    // A command a skip case sends: a command string (its text; null: one that never held text) or a
    // command number, and whether the game should be skipped by it.
    struct SCommandCase {
        bool isString;
        const char16_t* text;
        int32_t command;
        bool skips;
    };
    bool SendCase(const char16_t* id, const SCommandCase& c) {
        return c.isString ? SendCmdString(id, c.text) : SendCmd(id, c.command);
    }

    // ---- Drawing on the null device ----

    // Draws the level with the device's call recorder on; the number of draw calls.
    int32_t Draw() {
        plat::ClearGfxCalls();
        plat::SetGfxRecording(true);
        level->Render(Renderer());
        plat::SetGfxRecording(false);
        int32_t draws = 0;
        for (const plat::GfxCall& call : plat::GetGfxCalls())
            draws += call.name == "DrawPrimitive" ? 1 : 0;
        return draws;
    }
    // Draws the level with the recorder on; the geometry quads streamed (a built quad geometry
    // streams its six vertices, drawn or not on the null device) and the draw calls.
    struct SDrawn {
        int32_t nQuads = 0;
        int32_t nDraws = 0;
        bool operator==(const SDrawn&) const = default;
    };
    SDrawn DrawCalls() {
        plat::ClearGfxCalls();
        plat::SetGfxRecording(true);
        level->Render(Renderer());
        plat::SetGfxRecording(false);
        SDrawn drawn;
        for (const plat::GfxCall& call : plat::GetGfxCalls()) {
            drawn.nDraws += call.name == "DrawPrimitive" ? 1 : 0;
            drawn.nQuads +=
                call.name == "VertexBuffer::Lock" && call.args.size() > 2 && call.args[2] == 144.0 ? 1 : 0;
        }
        return drawn;
    }
    // The last quad drawn (the renderer's dynamic buffer starts with it).
    std::vector<CVertexCT1> LastQuad() const { return rendertest::LastQuad(Renderer()); }

    // ---- Saved games ----

    // The whole level's bytes.
    Bytes SaveLevel(CGLevel& from) { return Write(from); }
    // Reads bytes as a saved game (no Start) into the back level, which the fixture cleans up;
    // false when the read fails.
    bool ReadBack(const Bytes& bytes) {
        if (m_back) m_back->CleanUp();
        m_back.Reset();
        CGMemFile f(4096, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        auto back = TRefPtr<CGLevel>::Adopt(new CGLevel());
        if (!back->LoadFromFile(m_gui.Get(), f, Renderer(), Sound(), nullptr, nullptr, nullptr)) {
            back->CleanUp();
            return false;
        }
        m_back = back;
        return true;
    }
    // Saves the level, reads it back (a saved game), checks that the object of that ID reads back
    // to the same record and that the read level, written and read again, writes the same bytes;
    // answers the object in the read level's current frame (null when missing).
    template <class T = CGMiniGameLevelObject>
    T* SaveAndReload(const char16_t* id) {
        CGLevelObject* original = Borrow(cur->FindChild(id));
        if (!original || !ReadBack(SaveLevel(*level))) {
            ADD_FAILURE() << "the saved level does not read";
            return nullptr;
        }
        CGLevelObject* back = FindBack(id);
        if (!back) return nullptr;
        EXPECT_EQ(Record(*back), Record(*original)) << "the object reads back to other bytes";
        const Bytes first = SaveLevel(*m_back);
        if (!ReadBack(first)) return nullptr;
        EXPECT_EQ(SaveLevel(*m_back), first) << "the read level writes other bytes";
        return static_cast<T*>(FindBack(id));
    }
    CGLevelObject* FindBack(const char16_t* id) {
        auto frame = TRefPtr<IGLevelFrame>::Adopt(m_back->FindFrame(u"root\\cur"));
        return frame ? Borrow(frame->FindChild(id)) : nullptr;
    }
    // Gives back the reference a look-up answered; the frame still holds the object.
    static CGLevelObject* Borrow(CGLevelObject* found) {
        if (found) found->Release();
        return found;
    }

    // ---- Records ----

    // The object's level record (class id first).
    static Bytes Record(CGLevelObject& object) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(object.Save(f));
        return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
    }
    // The object read from a level record through the factory (one reference), or null.
    CGLevelObject* ReadRecord(const Bytes& bytes) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        return CGLevelObject::ReadObjectFromFile(f, Renderer(), Sound(), 0);
    }
    // True when the bytes read as an object (which is then destroyed).
    bool Reads(const Bytes& bytes) {
        CGLevelObject* object = ReadRecord(bytes);
        if (!object) return false;
        object->CleanUp();
        object->Release();
        return true;
    }
    // Every cut of the record short of its end is refused, with a line naming the loader.
    void ExpectEveryCutRefused(const Bytes& record, const char16_t* loader) {
        ASSERT_TRUE(Reads(record));
        for (size_t n = 0; n < record.size(); ++n)
            EXPECT_FALSE(Reads(Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
        EXPECT_TRUE(LogHas(loader));
    }
    // The object's level record, once every cut of it is seen refused (see above).
    Bytes RecordRefusingEveryCut(CGLevelObject& object, const char16_t* loader) {
        Bytes record = Record(object);
        ExpectEveryCutRefused(record, loader);
        return record;
    }
    // The record with the int32 at offset replaced.
    static Bytes Patched(Bytes bytes, size_t offset, int32_t value) {
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    }
    // A count at offset of 0x7FFFFFFF or -1 is refused.
    void ExpectHostileCountsRefused(const Bytes& record, size_t offset) {
        EXPECT_FALSE(Reads(Patched(record, offset, 0x7FFFFFFF))) << offset;
        EXPECT_FALSE(Reads(Patched(record, offset, -1))) << offset;
    }
    // The record with the first word of a record nested in it (where it first stands, such as a
    // geometry's class word) replaced by `value` is refused.
    void ExpectNestedWordRefused(const Bytes& record, const Bytes& nested, int32_t value) {
        const auto at = std::search(record.begin(), record.end(), nested.begin(), nested.end());
        ASSERT_NE(at, record.end());
        EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(at - record.begin()), value)));
    }
    // The state record written and read back through a fresh object of the same class.
    bool StateRoundTrip(CGLevelObject& object, Bytes* mainOut = nullptr) {
        CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
        CGLevelObject* copy = StateCopy(object, main, second);
        if (!copy) return false;
        CGMemFile again(256, GENERIC_READ | GENERIC_WRITE), second2(64, GENERIC_READ | GENERIC_WRITE);
        // The base's block position (bytes 8 to 11) takes the second stream's place when read.
        const uint32_t size = main.GetSize(false);
        const bool ok = copy->SaveState(&again, &second2) && again.GetSize(false) == size && size > 12 &&
                        std::memcmp(again.GetData(), main.GetData(), 8) == 0 &&
                        std::memcmp(again.GetData() + 12, main.GetData() + 12, size - 12) == 0;
        if (mainOut) mainOut->assign(main.GetData(), main.GetData() + main.GetSize(false));
        copy->CleanUp();
        copy->Release();
        return ok;
    }

    // The object's state saved into the two streams and read from their start into a new object
    // with the level's services: that object (one reference), or null when either step fails.
    CGLevelObject* StateCopy(CGLevelObject& object, CGMemFile& main, CGMemFile& second) {
        if (!object.SaveState(&main, &second)) return nullptr;
        main.Seek(0, SEEK_ORIGIN_BEGIN);
        second.Seek(0, SEEK_ORIGIN_BEGIN);
        return CGLevelObject::ReadObjectStateFromFile(&main, &second, Renderer(), Sound(), 0);
    }

    objects_test::CNullRendererHost m_host;
    scenetest::CLevelSound m_sound;
    TRefPtr<CGLevel> m_back;
};

} // namespace minigametest
