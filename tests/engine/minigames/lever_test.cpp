// The lever: clicks cycling the states with the truth flags, the command strings through the VM,
// the state and default events reaching recording objects, hover drawing, version-1 records,
// clones, saved levels and damaged records.
#include "engine/minigames/logic/lever_level_object.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/minigames/logic_game_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"

using namespace minigametest;

namespace {

constexpr float kX = 100.0f;
constexpr float kY = 100.0f;

class Lever : public CLogicGameTest {
protected:
    // Builds a quad with a simple material; the fixture keeps its own reference in m_geometries
    // and gives it up in TearDown, so geometries handed to states, edit params or records stay
    // valid for the whole test.
    CGExpSimpleGeometryR* Quad(const CGMatrix& matrix = kIdentityMatrix) {
        renderfix::QuadGeometrySpec spec;
        spec.simpleMaterial = true;
        spec.build = true;
        spec.matrix = matrix;
        CGExpSimpleGeometryR* g = renderfix::MakeQuadGeometry(Renderer(), spec);
        m_geometries.push_back(g);
        return g;
    }
    // States named by the recorders their events reach (null: a state without events), each with a
    // normal quad; the over quad only when over is set. True state 2, record grants 0xC1.
    CGLeverLevelObject* MakeLever(std::initializer_list<const char16_t*> stateEvents, bool over = true,
                                  bool withRecorders = true) {
        auto* lever = Place<CGLeverLevelObject>(15, u"lever");
        // The done flags are granted to the lever here, so the tests can watch them follow the
        // true state.
        lever->m_nAvailableFlags |= kMiniGameDoneFlags;
        lever->SetPos(kX, kY, 0);
        // State 2 is the third state added, so a lever with three states reaches it after two
        // clicks from state 0.
        lever->m_nTrueStateID = 2;
        for (const char16_t* id : stateEvents) {
            // Each state holds its own normal quad, plus an over quad only when over is set; the
            // test's reference from new is given up once AddState has the state.
            auto* state = new CGLeverState();
            state->SetGeometry(CGLeverState::Geometry_Norm, Quad());
            if (over) state->SetGeometry(CGLeverState::Geometry_Over, Quad());
            if (id) state->m_arrEvents.AppendRef(EventFor(id).Get());
            lever->AddState(state);
            state->Release();
        }
        // Every lever gets one default event to recD, so each click's journal ends with recD:4
        // unless m_blAlwaysSendDefaultEvents is turned off or the state has no events.
        lever->m_arrDefaultEvents.AppendRef(EventFor(u"recD").Get());
        // The save, record and edit tests build levers without recorders, so no receiver exists
        // for their events.
        if (withRecorders)
            for (const char16_t* id : {u"recA", u"recB", u"recC", u"recD"})
                AddRec(*cur, id);
        return lever;
    }
    // The quads are released before the base TearDown runs.
    void TearDown() override {
        for (CGExpSimpleGeometryR* g : m_geometries)
            g->Release();
        CLogicGameTest::TearDown();
    }
    std::vector<CGExpSimpleGeometryR*> m_geometries;
};

} // namespace

// Each click steps one state forward and wraps 2 to 0; only state 2 leaves the done flags set, and
// each step journals the new state's event before the default recD.
TEST_F(Lever, ThreeClicksGoThroughBAndCToAWithTheFlagsOnlyInTheTrueState) {
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB", u"recC"});
    EXPECT_TRUE(lever->IsInputConsumed());
    const struct {
        int32_t state;
        bool set;
        const char16_t* rec;
    } steps[] = {{1, false, u"recB:4"}, {2, true, u"recC:4"}, {0, false, u"recA:4"}};
    for (const auto& step : steps) {
        Click(kX, kY);
        EXPECT_EQ(lever->m_nCurStateID, step.state);
        EXPECT_EQ((lever->m_nFlags & kMiniGameDoneFlags) != 0, step.set) << step.state;
        EXPECT_EQ(TakeJournal(), (Journal{step.rec, u"recD:4"})) << step.state;
    }
}

TEST_F(Lever, CommandStringsStepSelectAndMarkAsTheTableSays) {
    const struct {
        int32_t from;
        const char16_t* command;
        int32_t to;
        bool flags; // 0xC1 set afterwards (they start cleared)
        bool processed;
        Journal events;
    } cases[] = {
        {0, u"next_state_with_events", 1, false, true, {u"recB:4", u"recD:4"}},
        {0, u"prev_state_with_events", 2, true, true, {u"recC:4", u"recD:4"}},
        {1, u"next_state", 2, false, true, {}},
        {0, u"prev_state", 2, false, true, {}},
        {0, u"set_true_state", 2, true, true, {u"recC:4", u"recD:4"}},
        {0, u"set_true_state_without_events", 2, true, true, {}},
        {1, u"next_state_with_check", 2, true, true, {}},
        {0, u"prev_state_with_check", 2, true, true, {}},
        {0, u"1", 1, false, true, {}},
        {0, u"2", 2, true, true, {}},
        {0, u"7", 0, false, false, {}},
        {0, u"-1", 0, false, false, {}},
        {0, u"jump", 0, false, false, {}},
        {0, nullptr, 1, false, true, {u"recB:4", u"recD:4"}}, // no text: the first command
    };
    // With three states, prev_state from 0 wraps to 2 without events and leaves the flags clear,
    // while prev_state_with_check lands on 2 too but sets them because 2 is the true state.
    // Numbers name a state directly; "7", "-1" and "jump" are not processed and leave state 0.
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB", u"recC"});
    for (const auto& c : cases) {
        // Each case starts from its own state with the flags cleared and the journal emptied, so
        // the row's state, flags and events come from that command alone.
        lever->m_nCurStateID = c.from;
        lever->ChangeFlags(0, kMiniGameDoneFlags);
        TakeJournal();
        const bool processed = SendCmdString(u"lever", c.command);
        const std::u16string name = c.command ? c.command : u"(none)";
        EXPECT_EQ(lever->m_nCurStateID, c.to) << Utf16ToUtf8(name);
        EXPECT_EQ((lever->m_nFlags & kMiniGameDoneFlags) != 0, c.flags) << Utf16ToUtf8(name);
        EXPECT_EQ(processed, c.processed) << Utf16ToUtf8(name);
        EXPECT_EQ(TakeJournal(), c.events) << Utf16ToUtf8(name);
    }
    // The steps without the truth update leave the flags as they were.
    lever->m_nCurStateID = 1;
    lever->ChangeFlags(kMiniGameDoneFlags, 0);
    SendCmdString(u"lever", u"next_state");
    EXPECT_EQ(lever->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    SendCmdString(u"lever", u"next_state");
    EXPECT_EQ(lever->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    SendCmdString(u"lever", u"next_state_with_check");
    EXPECT_EQ(lever->m_nFlags & kMiniGameDoneFlags, 0u);
    // Stored indexes at the ends of the int32 range step back among the states.
    lever->m_nCurStateID = INT32_MAX;
    SendCmdString(u"lever", u"next_state");
    EXPECT_EQ(lever->m_nCurStateID, 0);
    lever->m_nCurStateID = INT32_MIN;
    SendCmdString(u"lever", u"prev_state");
    EXPECT_EQ(lever->m_nCurStateID, 2);
}

// With the switch off, the click into state 1, which has no events, sends only the default recD;
// the click into state 2 sends only its own recC.
TEST_F(Lever, WithTheSwitchOffDefaultEventsRunOnlyForStatesWithoutEvents) {
    CGLeverLevelObject* lever = MakeLever({u"recA", nullptr, u"recC"});
    lever->m_blAlwaysSendDefaultEvents = false;
    Click(kX, kY);
    EXPECT_EQ(TakeJournal(), (Journal{u"recD:4"}));
    Click(kX, kY);
    EXPECT_EQ(TakeJournal(), (Journal{u"recC:4"}));
}

TEST_F(Lever, AStateWithoutOverGeometryDrawsNothingWhileHovered) {
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB", u"recC"}, false);
    // Off the lever, Render draws the normal quad and answers true; hovered, the missing over quad
    // makes it answer false.
    Move(500, 500);
    EXPECT_TRUE(lever->Render(Renderer()));
    Move(kX, kY);
    EXPECT_TRUE(lever->IsMouseOver());
    EXPECT_FALSE(lever->Render(Renderer()));
    // Hovered or not, the normal geometry still takes the hit.
    EXPECT_TRUE(lever->HitTest(kX + 5, kY + 5, nullptr));
    EXPECT_FALSE(lever->HitTest(kX + 15, kY, nullptr));
    Move(500, 500);
    EXPECT_FALSE(lever->IsMouseOver());
}

TEST_F(Lever, ACloneKeepsStatesAndTransforms) {
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB", u"recC"});
    lever->m_vScale = CGVec3{2, 3, 1};
    lever->m_fAngleZ = 0.5f;
    lever->m_nCurStateID = 1;
    lever->m_blAlwaysSendDefaultEvents = false;
    // The clone copies the current state, the true state, the switch, scale and angle, and its ID
    // gains the _clone suffix.
    auto* clone = static_cast<CGLeverLevelObject*>(lever->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"lever_clone");
    EXPECT_EQ(clone->GetStateCount(), 3);
    EXPECT_EQ(clone->m_nCurStateID, 1);
    EXPECT_EQ(clone->m_nTrueStateID, 2);
    EXPECT_FALSE(clone->m_blAlwaysSendDefaultEvents);
    EXPECT_EQ(clone->m_vScale.y, 3.0f);
    EXPECT_EQ(clone->m_fAngleZ, 0.5f);
    // Geometries are shared by pointer, while each event is a new object.
    EXPECT_EQ(clone->PeekState(0)->PeekGeometry(0), lever->PeekState(0)->PeekGeometry(0)); // shared
    EXPECT_NE(clone->PeekState(0)->m_arrEvents.GetAt(0), lever->PeekState(0)->m_arrEvents.GetAt(0));
    EXPECT_EQ(clone->m_arrDefaultEvents.GetCount(), 1u);
    // The clone is placed in no frame, so the test cleans it up and releases it itself.
    clone->CleanUp();
    clone->Release();
}

TEST_F(Lever, ALevelSavedInStateBReloadsThereAndTwoClicksLaterIsTrue) {
    // Built without recorders, the lever is saved after one click in state 1 and read back from
    // the saved level.
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB", u"recC"}, true, false);
    lever->m_vScale = CGVec3{1.5f, 1.5f, 1};
    Click(kX, kY);
    ASSERT_EQ(lever->m_nCurStateID, 1);
    auto* back = SaveAndReload<CGLeverLevelObject>(u"lever");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nCurStateID, 1);
    EXPECT_EQ(back->GetStateCount(), 3);
    EXPECT_EQ(back->m_vScale.x, 1.5f);
    // From 1 two clicks pass through 2 to 0, and two more reach true state 2 with the done flags
    // set.
    back->Click();
    back->Click();
    EXPECT_EQ(back->m_nCurStateID, 0);
    back->Click();
    back->Click();
    EXPECT_EQ(back->m_nCurStateID, 2);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
}

TEST_F(Lever, AVersionOneRecordKeepsTheDefaults) {
    // An empty lever with changed scale, angle, current state and switch; the version-one record
    // must bring back the defaults for all of these.
    CGLeverLevelObject* lever = MakeLever({}, true, false);
    lever->m_vScale = CGVec3{2, 2, 2};
    lever->m_fAngleZ = 1.0f;
    lever->m_nCurStateID = 1;
    lever->m_blAlwaysSendDefaultEvents = false;
    lever->m_arrDefaultEvents.ReleaseAll();
    const Bytes record = Record(*lever);
    // The tail after the ID: position, scale, angle, no states, no events, true, current, switch.
    const size_t tail = 12 + 12 + 4 + 4 + 4 + 4 + 4 + 4;
    // The ID written alone with the same record writer gives its encoded size, whatever the string
    // encoding adds.
    CGMemFile idFile(64, GENERIC_READ | GENERIC_WRITE);
    {
        CGRecordWriter w(idFile, u"test");
        w.WriteString(lever->m_strID);
    }
    // The tail is 12 + 12 + 4 * 6 = 48 bytes, so the ID starts 48 plus its encoded size before the
    // end.
    const size_t idAt = record.size() - tail - idFile.GetSize(false);
    // Keeps everything through the ID and the 12-byte position, dropping scale, angle and the
    // later fields.
    Bytes v1(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(idAt + idFile.GetSize(false) + 12));
    // The word just before the ID is rewritten to 1.
    v1 = Patched(v1, idAt - 4, 1);
    // Two zero words are appended after the position, taken here as empty state and event counts.
    for (int32_t zero : {0, 0}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&zero);
        v1.insert(v1.end(), p, p + 4);
    }
    CGLevelObject* read = ReadRecord(v1);
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<CGLeverLevelObject*>(read);
    EXPECT_EQ(back->m_vPos.x, kX);
    EXPECT_EQ(back->m_vScale.x, 1.0f);
    EXPECT_EQ(back->m_fAngleZ, 0.0f);
    EXPECT_EQ(back->m_nTrueStateID, -1);
    EXPECT_EQ(back->m_nCurStateID, 0);
    EXPECT_TRUE(back->m_blAlwaysSendDefaultEvents);
    read->CleanUp();
    read->Release();
}

TEST_F(Lever, DamagedRecordsAreRefusedAndExtraGeometriesDropped) {
    CGLeverLevelObject* lever = MakeLever({u"recA", u"recB"}, true, false);
    const Bytes record = Record(*lever);
    // Every truncated prefix of the two-state record must fail and log under the load's name.
    ExpectEveryCutRefused(record, u"CGLeverLevelObject::Load");

    // The empty lever's tail locates the state count.
    CGLeverLevelObject* empty = Place<CGLeverLevelObject>(15, u"lever", kX, kY);
    const Bytes bare = Record(*empty);
    // The bare lever's record ends with five words: state count, default event count, true,
    // current and switch; countAt is the first of these.
    const size_t countAt = bare.size() - (4 + 4 + 4 + 4 + 4);
    ExpectHostileCountsRefused(bare, countAt);
    // The default events: the shared event-list reader takes a negative count as an empty list.
    EXPECT_FALSE(Reads(Patched(bare, countAt + 4, 0x7FFFFFFF)));
    EXPECT_TRUE(LogHas(u"CGLeverLevelObject::Load"));
    // An unknown event type id fails the load.
    empty->m_arrDefaultEvents.AppendRef(EventFor(u"recD").Get());
    const Bytes withEvent = Record(*empty);
    ASSERT_TRUE(Reads(withEvent));
    // With one default event, the word at countAt + 12, past the state count, the event count and
    // one more word, is the event's type id; 99 names no type.
    EXPECT_FALSE(Reads(Patched(withEvent, countAt + 12, 99)));

    // A state with three geometries: the extra is read and dropped.
    auto* state = new CGLeverState();
    state->SetGeometry(0, Quad());
    state->SetGeometry(1, Quad());
    // A state record written by hand: a leading 2, three present geometries, a zero word, then
    // position (1, 2, 3), unit scale and a zero angle.
    CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    {
        CGRecordWriter w(f, u"test");
        w.WriteInt32(2);
        CGExpSimpleGeometryR* three[3] = {Quad(), Quad(), Quad()};
        w.WriteInt32(3);
        for (CGExpSimpleGeometryR* g : three) {
            w.WriteBool32(true);
            ASSERT_TRUE(g->SaveAsData(&f));
        }
        w.WriteInt32(0);
        w.WriteVec3(CGVec3{1, 2, 3});
        w.WriteVec3(CGVec3{1, 1, 1});
        w.WriteFloat(0);
        ASSERT_TRUE(w.Ok());
    }
    // Load starts at the first word written; a position y of 2 afterwards shows the third geometry
    // was read through instead of shifting the later fields.
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_TRUE(state->Load(f, Renderer(), 0));
    EXPECT_NE(state->PeekGeometry(1), nullptr);
    EXPECT_EQ(state->m_vPos.y, 2.0f);
    state->Release();
}

TEST_F(Lever, TheStateRecordRoundTrips) {
    // A state without events and the current state at 2 both go through the state record.
    CGLeverLevelObject* lever = MakeLever({u"recA", nullptr, u"recC"}, true, false);
    lever->m_nCurStateID = 2;
    EXPECT_TRUE(StateRoundTrip(*lever));
}

TEST_F(Lever, StatesAndEventListsAreEditableArrays) {
    CGLeverLevelObject* lever = MakeLever({}, true, false);
    lever->m_arrDefaultEvents.ReleaseAll();
    // The states array offers one kind, 1084 "Lever State"; the event lists offer the event types.
    ExpectEditArray(*lever, u"m_arrLeverStates", 1084, u"Lever State");
    ExpectEditArray(*lever, u"m_arrDefaultEvents", 0, nullptr);
    auto* state = new CGLeverState();
    ExpectEditArray(*state, u"m_arrEvents", 0, nullptr);
    // The geometry places: a set holds the new geometry, a get answers it.
    CEditParamValue geometry;
    geometry.SetObject(Quad());
    geometry.m_nType = EPT_OBJECT;
    EXPECT_TRUE(state->SetParam(u"m_GeometryOver", geometry));
    CEditParamValue back;
    ASSERT_TRUE(state->GetParam(u"m_GeometryOver", back));
    // GetObject hands back a reference the test takes over, so Adopt releases it when held goes
    // out of scope.
    TRefPtr<CEditParams> held = TRefPtr<CEditParams>::Adopt(back.GetObject());
    EXPECT_EQ(held.Get(), static_cast<CEditParams*>(m_geometries.back()));
    EXPECT_EQ(state->PeekGeometry(CGLeverState::Geometry_Over), m_geometries.back());
    state->Release();
    CEditParamValue count;
    // Kind 7 is not 1084 yet still adds a state, and the read-only count then reads 1.
    lever->AddArrayElementOfKind(u"m_arrLeverStates", 7); // any kind asked makes a state
    ASSERT_TRUE(lever->GetParam(u"m_nNumStates[ReadOnly]", count));
    EXPECT_EQ(count.m_nValue, 1);
}

TEST_F(Lever, AsAFishItIsWrittenWhereItsRecordPlacedIt) {
    // The lever answers its position at its geometry's origin; swimming in a fish layer, read and
    // written twice, it keeps the bytes of its record.
    auto* layer = new CGFishLayerLevelObject;
    layer->m_rcGame = CGRect{0.0f, 0.0f, 800.0f, 400.0f, 0.0f};
    layer->m_nMinFishCount = layer->m_nMaxFishCount = 1;
    auto* lever = new CGLeverLevelObject;
    auto* state = new CGLeverState();
    CGMatrix offset;
    // The geometry's origin lies far from the lever's position, with fractions in every
    // coordinate.
    offset.SetTranslation(1000.7f, -333.3f, 0.1f);
    state->SetGeometry(CGLeverState::Geometry_Norm, Quad(offset));
    lever->AddState(state);
    state->Release();
    // A fractional position tests that reading and writing through the fish layer keep it exactly.
    lever->SetPos(100.3f, 50.7f, 0.25f);
    layer->AddChild(lever);
    lever->Release();
    Bytes level = Record(*layer);
    layer->CleanUp();
    layer->Release();
    Bytes written[2];
    for (Bytes& out : written) {
        CGLevelObject* read = ReadRecord(level);
        ASSERT_NE(read, nullptr);
        // Three ticks of a quarter second each run between the read and the next write.
        for (int32_t tick = 1; tick <= 3; ++tick)
            read->OnTimeUpdate(tick, 0.25f);
        out = level = Record(*read);
        read->CleanUp();
        read->Release();
    }
    // The second write matching the first shows that play in the layer moves nothing the record
    // holds.
    EXPECT_TRUE(written[1] == written[0]);
}
