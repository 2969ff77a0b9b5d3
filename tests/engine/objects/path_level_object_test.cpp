// The path: travel by the velocity's integral, delay and clock rate, hiding, markers and their
// handlers, commands, the velocity correction, clones and records.
#include "engine/core/mem_file.h"
#include "engine/core/scalar_function.h"
#include "engine/core/vector_function.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/path_level_object.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// A moved object: position and angle, and the animation events it saw.
class CTraveller : public CGLevelObject {
public:
    // The ID "traveller" is what the object filter of a handler matches in the marker test.
    CTraveller() { m_strID.Assign(u"traveller"); }
    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void SetAngleZ(float radians) override { m_fAngle = radians; }
    float GetAngleZ() override { return m_fAngle; }
    // Only animation command IDs are recorded, and false is returned so the event is never
    // claimed. The command test checks that the path forwards Reverse here.
    bool HandleEvent(CGEvent* event) override {
        if (event->GetEventID() == EGLEID_AnimationEvent)
            m_seen.push_back(static_cast<CGAnimationEvent*>(event)->m_nCmdID);
        return false;
    }
    // The clone is a fresh traveller at the default position, so a cloned path's child is a
    // different object.
    CGLevelObject* Clone() override { return new CTraveller; }
    CGString m_strID;
    CGVec3 m_vPos{0.0f, 0.0f, 7.0f};
    float m_fAngle = 0.0f;
    std::vector<int32_t> m_seen;
};

class PathTest : public CObjectsTest {
protected:
    // The velocity is the constant 10 (k 0, b 10) over x from 0 to 10 and the path is a circle.
    // After each hand-off the local reference is released, so the path and the frame own
    // everything. Init runs once the path sits in the frame with its VM.
    void SetUp() override {
        CObjectsTest::SetUp();
        m_pPath = new CGPathLevelObject;
        auto* velocity = static_cast<CGLinearScalarFinction*>(CreateScalarFunction(SCALAR_FUNCTION_LINEAR));
        velocity->SetK(0.0f);
        velocity->SetB(10.0f);
        velocity->SetXRange(0.0f, 10.0f);
        m_pPath->SetVelocity(velocity);
        velocity->Release();
        m_pCircle = static_cast<CGCircleVectorFinction*>(CreateVectorFunction(VECTOR_FUNCTION_CIRCLE));
        m_pPath->SetPathFunction(m_pCircle);
        m_pCircle->Release();
        m_pTraveller = new CTraveller;
        m_pPath->AddChild(m_pTraveller);
        m_pTraveller->Release();
        m_pFrame = new CTestFrame;
        m_pVM = new CTestVM;
        m_pFrame->SetVM(m_pVM);
        m_pVM->Release();
        m_pFrame->AddChild(m_pPath);
        m_pPath->Release();
        m_pPath->Init();
    }
    void TearDown() override {
        // The frame is cleared before its release, so the path tree goes first.
        m_pFrame->Clear();
        m_pFrame->Release();
    }

    void Run(float seconds, float step = 0.1f) {
        // The number of updates is seconds / step rounded, 20 for 2 s at 0.1. The tick keeps
        // counting across calls.
        const int32_t n = static_cast<int32_t>(std::lround(seconds / step));
        for (int32_t i = 0; i < n; ++i)
            m_pPath->OnTimeUpdate(++m_nTick, step);
    }
    // Record 0 belongs to the path's first child, here the traveller.
    float Length() { return m_pPath->GetRecord(0)->m_fCurLength; }
    // A marker with that ID at that length, appended behind the markers already there.
    void AddMarker(const char16_t* id, float length) {
        m_pCircle->AddArrayElement(u"m_arrMarkers");
        CGBaseVectorFunction::CGVFMarker* marker = m_pCircle->GetMarker(0); // new ones sort first at 0
        marker->m_strMarkerID.Assign(id);
        marker->m_fLength = length;
        // GetMarker hands back a counted reference, which is dropped once the marker is filled in.
        marker->Release();
    }
    // A handler sending one command-string event named after it.
    void AddHandler(const char16_t* markerId, const char16_t* objectId, const char16_t* text) {
        // The new handler's index comes back from AddArrayElement and is used to fetch it.
        const int32_t index = m_pPath->AddArrayElement(u"m_arrHandlers");
        CGPathLevelObject::CGPathEventHandler* handler = m_pPath->GetHandler(index);
        if (markerId) handler->m_strMarkerID.Assign(markerId);
        if (objectId) handler->m_strObjectID.Assign(objectId);
        auto* event = new CGCmdStringEvent;
        event->m_strCmdID.Assign(text);
        handler->m_pEventArray->Append(event);
        event->Release();
    }
    std::vector<std::u16string> Sent() {
        std::vector<std::u16string> out;
        for (const SSentEvent& sent : m_pVM->m_sent)
            out.push_back(static_cast<CGCmdStringEvent*>(sent.event)->m_strCmdID.GetText());
        return out;
    }

    CGPathLevelObject* m_pPath = nullptr;
    CGCircleVectorFinction* m_pCircle = nullptr; // held by the path
    CTraveller* m_pTraveller = nullptr;          // held by the path
    CTestFrame* m_pFrame = nullptr;
    CTestVM* m_pVM = nullptr;
    int32_t m_nTick = 0;
};

TEST_F(PathTest, TravelFollowsTheIntegralWithDelayAndClockRate) {
    Run(2.0f);
    // A velocity of 10 for 2 s travels 20. On the circle this gives the angle 20 / 100 = 0.2,
    // while z keeps the traveller's 7.
    EXPECT_NEAR(Length(), 20.0f, 1e-3f);
    EXPECT_NEAR(m_pTraveller->m_vPos.x, 100.0f * std::cos(0.2f), 1e-2f);
    EXPECT_NEAR(m_pTraveller->m_vPos.y, 100.0f * std::sin(0.2f), 1e-2f);
    EXPECT_EQ(m_pTraveller->m_vPos.z, 7.0f);
    EXPECT_TRUE(std::isfinite(m_pTraveller->m_fAngle));

    struct Case {
        float delay, factor, seconds, length;
    } cases[] = {{2.0f, 1.0f, 1.9f, 0.0f},
                 {2.0f, 1.0f, 3.0f, 10.0f},
                 {0.0f, 2.0f, 1.0f, 20.0f},
                 {0.0f, 2.0f, 5.0f, 100.0f}}; // twice the rate: half the time for the same distance
    // With delay 2, 1.9 s gives 0 and 3 s gives 1 s of travel, 10. At rate 2, 1 s gives 20. At
    // rate 2, 5 s reaches 10 clock seconds, the end of the velocity's range, so the length is 100.
    for (const Case& c : cases) {
        m_pPath->GetRecord(0)->m_fDelay = c.delay;
        m_pPath->GetRecord(0)->m_fTimeFactor = c.factor;
        // Init restarts the path after each change to the record. Otherwise the elapsed time of
        // the previous case carries over.
        m_pPath->Init();
        Run(c.seconds);
        EXPECT_NEAR(Length(), c.length, 1e-2f) << c.delay << " " << c.factor << " " << c.seconds;
    }
}

TEST_F(PathTest, HiddenPathStandsStill) {
    Run(1.0f);
    m_pPath->m_nFlags &= ~EGLevObjFlags_Visible;
    Run(1.0f);
    // The hidden second adds no elapsed time, so only 2 of the 3 seconds travel and the length is
    // 20.
    EXPECT_NEAR(m_pPath->GetRecord(0)->m_fElapsed, 1.0f, 1e-4f);
    m_pPath->m_nFlags |= EGLevObjFlags_Visible;
    Run(1.0f);
    EXPECT_NEAR(Length(), 20.0f, 1e-3f);
}

TEST_F(PathTest, MarkersFireOncePerInitInStoredOrder) {
    AddMarker(u"a", 10.0f);
    AddMarker(u"b", 10.0f); // stored before "a"
    AddMarker(u"start", 0.0f);
    AddHandler(u"a", nullptr, u"on_a");
    AddHandler(u"b", nullptr, u"on_b");
    AddHandler(u"start", nullptr, u"on_start");
    AddHandler(u"a", u"someone_else", u"filtered");
    AddHandler(nullptr, u"traveller", u"any_marker");
    // During the delay only the marker at length 0 is reached. The handler filtered to
    // "someone_else" never fires, and the one without a marker fires for every marker.
    m_pPath->GetRecord(0)->m_fDelay = 5.0f; // held at the start: the start marker fires anyway
    Run(0.1f);
    EXPECT_EQ(Sent(), (std::vector<std::u16string>{u"on_start", u"any_marker"}));
    m_pPath->GetRecord(0)->m_fDelay = 0.0f;
    m_pPath->Init();
    m_pVM->m_sent.clear();
    Run(3.0f);
    // 3 s reaches length 30, past both markers at 10. They fire in stored order, b before a, each
    // followed by the any-marker handler.
    EXPECT_EQ(Sent(), (std::vector<std::u16string>{u"on_start", u"any_marker", u"on_b", u"any_marker",
                                                   u"on_a", u"any_marker"}));
    m_pVM->m_sent.clear();
    // Markers already passed do not fire again until the next Init.
    Run(3.0f);
    EXPECT_TRUE(m_pVM->m_sent.empty());
}

TEST_F(PathTest, CommandsRestartAndForwardTheRest) {
    struct Case {
        const char16_t* text;
        bool restarts;
    } cases[] = {{u"RESET", true}, {u"Init", true}, {u"restart", false}, {nullptr, true}};
    for (const Case& c : cases) {
        Run(1.0f);
        auto* event = new CGCmdStringEvent;
        if (c.text) event->m_strCmdID.Assign(c.text);
        m_pPath->HandleEvent(event);
        EXPECT_TRUE(event->IsProcessed());
        event->Release();
        EXPECT_EQ(m_pPath->GetRecord(0)->m_fElapsed == 0.0f, c.restarts) << (c.text ? "text" : "none");
    }
    Run(1.0f);
    // Stop zeroes the elapsed time. Reverse is not handled by the path but forwarded, so only the
    // traveller sees it.
    EXPECT_TRUE(SendAnimCommand(m_pPath, GAnim_Cmd_Stop));
    EXPECT_EQ(m_pPath->GetRecord(0)->m_fElapsed, 0.0f);
    EXPECT_TRUE(SendAnimCommand(m_pPath, GAnim_Cmd_Play));
    EXPECT_FALSE(SendAnimCommand(m_pPath, GAnim_Cmd_Reverse));
    EXPECT_EQ(m_pTraveller->m_seen, (std::vector<int32_t>{GAnim_Cmd_Reverse}));
}

TEST_F(PathTest, CorrectionWithoutAreaMovesUncorrected) {
    m_pPath->m_blCorrectVelocityByPath = true;
    Run(1.0f);
    // Circle length 628.3 over an integral of 100: k = 6.283.
    EXPECT_NEAR(Length(), 10.0f * 6.2831855f, 1e-2f);
    // y = x - 5 over [0, 10]: no area in all, yet it moves (backwards first) without correction.
    auto* flat = static_cast<CGLinearScalarFinction*>(CreateScalarFunction(SCALAR_FUNCTION_LINEAR));
    flat->SetK(1.0f);
    flat->SetB(-5.0f);
    flat->SetXRange(0.0f, 10.0f);
    m_pPath->SetVelocity(flat);
    flat->Release();
    m_pPath->Init();
    // The integral of x - 5 over 0 to 10 is zero, so no correction is applied. After 1 s the
    // length is 0.5 - 5 = -4.5.
    Run(1.0f);
    EXPECT_NEAR(Length(), -4.5f, 1e-3f);
    EXPECT_TRUE(std::isfinite(m_pTraveller->m_vPos.x));
    EXPECT_TRUE(std::isfinite(m_pTraveller->m_fAngle));
}

TEST_F(PathTest, CloneSharesTheFunctionsButNotTheHandlers) {
    AddHandler(u"a", nullptr, u"x");
    CGPathLevelObject* clone = m_pPath->Clone();
    // The path and velocity functions are the same objects, the handlers are not copied, and the
    // child is the traveller's own clone.
    EXPECT_EQ(clone->PeekPath(), m_pPath->PeekPath());
    EXPECT_EQ(clone->PeekVelocity(), m_pPath->PeekVelocity());
    EXPECT_EQ(clone->GetHandlerCount(), 0);
    ASSERT_EQ(clone->GetChildCount(), 1);
    EXPECT_NE(clone->GetRecord(0)->m_pLO, m_pTraveller);
    EXPECT_EQ(std::u16string(clone->GetID()), u"path__clone");
    CGLevelObject* object = clone;
    Destroy(object);
}

TEST_F(PathTest, RecordsRoundTripAndRefuseBadInput) {
    // Children written through the factory: a container stands in for the traveller.
    m_pPath->RemoveChildAt(0);
    auto* child = CGLevelObject::CreateObject(EGLevObjCLSID_Container);
    m_pPath->AddChild(child);
    child->Release();
    m_pPath->GetRecord(0)->m_fStartLength = 5.0f;
    AddMarker(u"m", 3.0f);
    AddHandler(u"m", u"o", u"e");
    // The path runs first so that the elapsed time is nonzero when written.
    Run(1.0f);
    const float elapsed = m_pPath->GetRecord(0)->m_fElapsed;
    CGLevelObject* copy = ReadBytes(SaveBytes(m_pPath));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGPathLevelObject*>(copy)->GetRecord(0)->m_fElapsed, 0.0f); // written, read as 0
    Destroy(copy);
    copy = StateRoundTrip(m_pPath);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGPathLevelObject*>(copy)->GetRecord(0)->m_fElapsed, 0.0f); // Init ran
    Destroy(copy);

    m_pPath->Init();
    // The elapsed time was positive before the save, so the zeros seen above come from loading.
    EXPECT_GT(elapsed, 0.0f);
    copy = LevelRoundTrip(m_pPath);
    ASSERT_NE(copy, nullptr);
    auto* path = static_cast<CGPathLevelObject*>(copy);
    ASSERT_EQ(path->GetChildCount(), 1);
    EXPECT_EQ(path->GetHandlerCount(), 1);
    // The loaded child points back to the loaded path as its parent.
    EXPECT_EQ(path->GetRecord(0)->m_pLO->PeekParent(), copy);
    Destroy(copy);
    ExpectEveryCutRefused(m_pPath);

    // Counts beyond the bytes left and an unknown function kind.
    const std::vector<uint8_t> bytes = SaveBytes(m_pPath);
    // The sum skips the base record and the path's fields that come before the velocity. The byte
    // four past that point belongs to the velocity's kind word, and 9 names no kind, so the load
    // fails with a log line.
    const size_t head = BaseBytes(m_pPath).size() + 4 + 12 + 4 + 2 * 5 + 2 + 4;
    std::vector<uint8_t> badKind = bytes;
    badKind[head + 4] = 9; // the velocity's kind word
    CLogCapture log;
    EXPECT_EQ(ReadBytes(badKind), nullptr);
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(PathTest, NestingBeyondTheBoundIsRefused) {
    auto* outer = new CGPathLevelObject;
    CGPathLevelObject* inner = outer;
    // The outer path plus 40 nested ones goes past the nesting bound, so the read is refused with
    // that message.
    for (int32_t i = 0; i < 40; ++i) {
        auto* next = new CGPathLevelObject;
        inner->AddChild(next);
        next->Release();
        inner = next;
    }
    CLogCapture log;
    EXPECT_EQ(ReadBytes(SaveBytes(outer)), nullptr);
    EXPECT_TRUE(log.Mentions(u"nested too deeply"));
    CGLevelObject* object = outer;
    Destroy(object);
}

} // namespace
