// The sample's hidden-object level read back by the level's own reader and played through its own
// input: the objects taken with their list entries, the key sent flying into the inventory and its
// icon carried from there to the chest, the puzzle behind it cleared by its centre or by its skip
// button, and the level completing only when all of it is done, also when saved and resumed midway.
#include "engine/core/cg_string.h"
#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/events/event_kinds.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/scene_clients.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/scene/user_handler_stub.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tools/sampledata/sample_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DI20;
using sampledata::SampleSpot;

// The game's side: the commands and command strings the level hands out.
class CStoryClient : public scenefix::CUserHandlerStub {
public:
    bool HandleUserEvent(CGEvent* event) override {
        if (event->GetEventID() == EGLEID_CmdEvent) {
            commands.push_back(std::to_string(static_cast<CGCmdEvent*>(event)->m_nCmdID));
        } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
            commands.push_back(Utf16ToUtf8(static_cast<CGCmdStringEvent*>(event)->m_strCmdID.GetText()));
        }
        event->SetProcessed(true);
        return true;
    }
    std::vector<std::string> commands;
};

class SampleStory : public ::testing::Test {
protected:
    void SetUp() override {
        m_log = m_temp.Make("story_log");
        SetLogFolder(Utf8ToUtf16(m_log).c_str());
        ASSERT_TRUE(OpenLogFile(u"story.log", true));
        RegisterBaseObjectClasses();
        RegisterMiniGameClasses();
        m_renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
        const std::u16string file =
            Utf8ToUtf16(std::string(ZARVO_SAMPLE_DIR) + "/Common/data/Level_Main.dat");
        m_level = TRefPtr<CGLevel>::Adopt(
            CGLevel::CreateFromFile(file.c_str(), nullptr, m_renderer.Get(), nullptr));
        ASSERT_TRUE(m_level);
        m_level->SetClientHandler(&m_client);
        m_level->StartObjects();
        Step();
    }
    void TearDown() override {
        if (m_level) m_level->CleanUp();
        ShutdownLog();
    }
    // As the game saves and resumes a level: the whole level written, read back into a new one,
    // and its objects not started again.
    void SaveAndResume() {
        CGMemFile saved(4096, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(m_level->WriteLevelDataToFile(saved, nullptr, nullptr));
        m_level->CleanUp();
        saved.Seek(0, SEEK_ORIGIN_BEGIN);
        m_level = TRefPtr<CGLevel>::Adopt(new CGLevel());
        ASSERT_TRUE(
            m_level->LoadFromFile(nullptr, saved, m_renderer.Get(), nullptr, &m_client, nullptr, nullptr));
        Step();
    }
    CGLevelFrame* Scene() const { return m_level->PeekActiveFrame(); }
    CGLevelFrame* Root() const { return m_level->PeekRootFrame(); }

    void Step() {
        for (int i = 0; i < 4; ++i)
            m_level->OnTimeUpdate(0.05f);
    }
    void Click(const SampleSpot& spot) {
        m_level->OnMouseMove(CGVec2(spot.x, spot.y), 0);
        m_level->OnMouseLBtnDown(CGVec2(spot.x, spot.y), 0);
        m_level->OnMouseLBtnUp(CGVec2(spot.x, spot.y), 0);
        Step();
    }
    std::u16string ActivePath() const {
        CGString path;
        m_level->PeekActiveFrame()->GetFullPath(path, u'\\');
        return path.GetText();
    }
    // The object of that ID in the frame is drawn.
    static bool Shown(CGLevelFrame* frame, const char16_t* id) {
        auto object = TRefPtr<CGLevelObject>::Adopt(frame->FindChild(id));
        return object && (object->m_nFlags & EGLevObjFlags_Visible) != 0;
    }
    bool Carried() const { return TRefPtr<CGLevelObject>::Adopt(m_level->PeekLogicVM()->GetCursorObject()); }
    // Time passes until no flight runs (at most the key's flight and the landing after it).
    void Fly() {
        for (float t = 0.0f; m_level->PeekLogicVM()->GetSysHandlerCount() > 0 && t < 10.0f; t += 0.2f)
            Step();
        EXPECT_EQ(m_level->PeekLogicVM()->GetSysHandlerCount(), 0);
    }
    // Where the key's icon stands among the root frame's objects (no inventory lays it out here).
    SampleSpot KeyIcon() const {
        auto icon = TRefPtr<CGLevelObject>::Adopt(Root()->FindChild(sampledata::kSampleKeyIcon));
        CGVec3 at{};
        if (icon) icon->GetPos(at);
        return SampleSpot{sampledata::kSampleKeyIcon, at.x, at.y};
    }
    bool Variable(const char16_t* name) const {
        auto v = TRefPtr<CGBasicLogicVariable>::Adopt(m_level->PeekRootFrame()->FindLogicVariable(name));
        return v && v->GetValue();
    }

    testsupport::CTempFolder m_temp;
    std::string m_log;
    TRefPtr<CGERenderer> m_renderer;
    TRefPtr<CGLevel> m_level;
    CStoryClient m_client;
};

TEST_F(SampleStory, TheSceneIsPlayedThroughAndThePuzzleIsSolvedOrSkippedAlsoAfterASave) {
    enum EEnd {
        Solve,
        SkipButton,
        SkipCommand
    };
    struct Case {
        const char* name;
        EEnd end;          // how the puzzle ends
        size_t savedAfter; // objects found when the level is saved and resumed (none: not saved)
        bool savedWithKey; // saved and resumed again with the key in the inventory
    };
    const Case cases[] = {{"solved", Solve, 99, false},
                          {"skipped", SkipButton, 99, false},
                          {"resumed, skipped by the border", SkipCommand, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            m_client.commands.clear();
            SetUp();
        }
        ASSERT_EQ(ActivePath(), u"root\\scene1\\");
        // The list holds an entry per object; each click takes the object and its entry away.
        size_t found = 0;
        for (const SampleSpot& spot : sampledata::kSampleHiddenObjects) {
            if (found++ == c.savedAfter) SaveAndResume();
            const std::u16string entry = u"ho_" + std::u16string(spot.id);
            EXPECT_TRUE(Shown(Scene(), spot.id));
            EXPECT_TRUE(Shown(Root(), entry.c_str()));
            Click(spot);
            EXPECT_FALSE(Shown(Scene(), spot.id)) << Utf16ToUtf8(spot.id);
            EXPECT_FALSE(Shown(Root(), entry.c_str())) << Utf16ToUtf8(spot.id);
            EXPECT_TRUE(Variable((u"found_" + std::u16string(spot.id)).c_str()));
        }
        EXPECT_TRUE(m_client.commands.empty());
        // The chest does not open by a click. The key's click sends it into the inventory, where
        // its icon shows once it has landed.
        Click(sampledata::kSampleChest);
        EXPECT_FALSE(Shown(Scene(), sampledata::kSampleChestOpen.id));
        EXPECT_FALSE(Shown(Root(), sampledata::kSampleKeyIcon));
        Click(sampledata::kSampleKey);
        EXPECT_FALSE(Carried());
        Fly();
        EXPECT_EQ(TRefPtr<CGLevelObject>::Adopt(Scene()->FindChild(sampledata::kSampleKey.id)), nullptr);
        ASSERT_TRUE(Shown(Root(), sampledata::kSampleKeyIcon));
        if (c.savedWithKey) SaveAndResume();
        ASSERT_TRUE(Shown(Root(), sampledata::kSampleKeyIcon));
        // Taken from the inventory and dropped beside the chest, the icon goes back there.
        Click(KeyIcon());
        ASSERT_TRUE(Carried());
        Click(SampleSpot{u"floor", 300.0f, 650.0f});
        EXPECT_FALSE(Carried());
        EXPECT_TRUE(Shown(Root(), sampledata::kSampleKeyIcon));
        // Dropped on the chest, it opens it and is used up.
        Click(KeyIcon());
        ASSERT_TRUE(Carried());
        Click(sampledata::kSampleChest);
        EXPECT_FALSE(Carried());
        EXPECT_FALSE(Shown(Root(), sampledata::kSampleKeyIcon));
        EXPECT_FALSE(Shown(Scene(), sampledata::kSampleChest.id));
        ASSERT_TRUE(Shown(Scene(), sampledata::kSampleChestOpen.id));
        EXPECT_TRUE(m_client.commands.empty());

        // The open chest leads to the puzzle, whose end leads back and completes the level.
        Click(sampledata::kSampleChestOpen);
        ASSERT_EQ(ActivePath(), u"root\\puzzle\\");
        EXPECT_EQ(m_client.commands, std::vector<std::string>{"mg_start"});
        EXPECT_FALSE(Variable(sampledata::kSampleWayOpen));
        // Two clicks on a corner tile (each turns its cross) leave the board as it was.
        const SampleSpot corner{u"corner", sampledata::kSamplePuzzle.x - 100.0f,
                                sampledata::kSamplePuzzle.y - 100.0f};
        Click(corner);
        EXPECT_EQ(ActivePath(), u"root\\puzzle\\");
        Click(corner);
        EXPECT_EQ(ActivePath(), u"root\\puzzle\\");
        if (c.end == SkipCommand) {
            EXPECT_TRUE(m_level->ExecSkipCommand());
            Step();
        } else if (c.end == Solve) {
            Click(sampledata::kSamplePuzzle);
        } else {
            // The skip button refuses clicks while it charges.
            Click(sampledata::kSamplePuzzleSkip);
            EXPECT_EQ(ActivePath(), u"root\\puzzle\\");
            for (float t = 0.0f; t < sampledata::kSampleSkipCharge; t += 0.2f)
                Step();
            Click(sampledata::kSamplePuzzleSkip);
        }
        EXPECT_EQ(ActivePath(), u"root\\scene1\\");
        const std::vector<std::string> expected = {"mg_start", "mg_complete", "ispy_complete",
                                                   std::to_string(EGCEC_LevelComplete)};
        EXPECT_EQ(m_client.commands, expected);
    }
}

// The player's hint (as the border's hint button asks for it) rings one object still to find, at its
// middle, and the ring goes with that object's find. With every object found there is nothing left
// for it to point at, and the game is told so.
TEST_F(SampleStory, TheHintRingsAnObjectStillToFindUntilNoneIsLeft) {
    const size_t count = std::size(sampledata::kSampleHiddenObjects);
    std::vector<bool> found(count, false);
    for (size_t round = 0; round < count; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(m_level->DoHint());
        Step();
        std::vector<size_t> ringed;
        for (size_t i = 0; i < count; ++i) {
            const SampleSpot& spot = sampledata::kSampleHiddenObjects[i];
            auto object = TRefPtr<CGLevelObject>::Adopt(Scene()->FindChild(spot.id));
            ASSERT_TRUE(object);
            CGLevelObject* ring = object->PeekAttachedObject();
            if (ring == nullptr) continue;
            ringed.push_back(i);
            CGVec3 at{};
            ring->GetPos(at);
            EXPECT_FLOAT_EQ(at.x, spot.x);
            EXPECT_FLOAT_EQ(at.y, spot.y);
            EXPECT_EQ(ring->GetChildCount(), 1); // the ring's picture
            EXPECT_TRUE(ring->IsAlive());
        }
        ASSERT_EQ(ringed.size(), 1u);
        EXPECT_FALSE(found[ringed[0]]);
        EXPECT_TRUE(m_client.commands.empty());
        const SampleSpot& spot = sampledata::kSampleHiddenObjects[ringed[0]];
        Click(spot);
        found[ringed[0]] = true;
        auto object = TRefPtr<CGLevelObject>::Adopt(Scene()->FindChild(spot.id));
        ASSERT_TRUE(object);
        EXPECT_FALSE(Shown(Scene(), spot.id));
        EXPECT_EQ(object->PeekAttachedObject(), nullptr);
    }
    EXPECT_TRUE(m_level->DoHint());
    EXPECT_EQ(m_client.commands, std::vector<std::string>{"SHOW_HINT_MSG"});
}

} // namespace
