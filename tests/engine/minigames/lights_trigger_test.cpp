// The levers-and-lights logic: pulls through command strings toggling lights with their events,
// completion judged on the toggled lights only, the skip, the light-index text, saved levels and
// damaged records.
#include "engine/minigames/logic/lights_trigger_level_object.h"
#include "tests/engine/minigames/logic_game_fixture.h"

using namespace minigametest;

namespace {

class Lights : public CLogicGameTest {
protected:
    // Lights A and B, off and true when on, each with ON events to "<name>on" and OFF events to
    // "<name>off"; input 0 toggles A, input 1 toggles B, input 2 (when asked) toggles nothing.
    CGLightsTriggerLevelObject* MakeLights(bool grantAutoLogic = true, bool recorders = true) {
        auto* g = Place<CGLightsTriggerLevelObject>(19, u"lights");
        if (grantAutoLogic) g->m_nAvailableFlags |= EGLevObjFlags_AutoLogic;
        for (const char16_t* name : {u"A", u"B"}) {
            auto* light = new CGLightStateObject();
            light->m_arrONEvents.AppendRef(EventFor((std::u16string(name) + u"on").c_str()).Get());
            light->m_arrOFFEvents.AppendRef(EventFor((std::u16string(name) + u"off").c_str()).Get());
            g->AddLight(light);
            light->Release();
            if (recorders) {
                AddRec(*cur, (std::u16string(name) + u"on").c_str());
                AddRec(*cur, (std::u16string(name) + u"off").c_str());
            }
        }
        for (const char16_t* indexes : {u"0", u"1", u""}) {
            auto* input = new CGLeverInput();
            SetIndexes(*input, indexes);
            g->AddInput(input);
            input->Release();
        }
        return g;
    }
    static void SetIndexes(CGLeverInput& input, const char16_t* text) {
        CGString s;
        s.Assign(text);
        input.SetLightIndexes(s);
    }
    static bool AutoLogic(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

} // namespace

TEST_F(Lights, APullTogglesItsLightsAndJudgesOnlyThose) {
    CGLightsTriggerLevelObject* g = MakeLights();
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_TRUE(SendCmdString(u"lights", u"0"));
    EXPECT_TRUE(g->PeekLight(0)->m_blLightOn);
    EXPECT_FALSE(g->PeekLight(1)->m_blLightOn);
    EXPECT_EQ(TakeJournal(), (Journal{u"Aon:4"}));
    EXPECT_TRUE(AutoLogic(g)); // B is still off
    // A second pull turns A off again; the flag is never cleared.
    EXPECT_TRUE(SendCmdString(u"lights", u"0"));
    EXPECT_EQ(TakeJournal(), (Journal{u"Aoff:4"}));
    EXPECT_TRUE(AutoLogic(g));
    // Not a number, or no such input: nothing changes, the event is still taken.
    for (const char16_t* command : {u"9", u"-1", u"lamp"}) {
        EXPECT_TRUE(SendCmdString(u"lights", command));
        EXPECT_TRUE(TakeJournal().empty());
    }
    EXPECT_FALSE(g->PeekLight(0)->m_blLightOn);
}

TEST_F(Lights, AnEmptyInputRaisesTheFlagAtOnceAndTheConstructorMaskRaisesNothing) {
    CGLightsTriggerLevelObject* g = MakeLights();
    SendCmdString(u"lights", u"2");
    EXPECT_TRUE(AutoLogic(g));
    EXPECT_TRUE(TakeJournal().empty());
    cur->RemoveChild(g);
    auto* bare = MakeLights(false, false);
    SendCmdString(u"lights", u"0");
    EXPECT_TRUE(bare->PeekLight(0)->m_blLightOn);
    EXPECT_FALSE(AutoLogic(bare));
}

TEST_F(Lights, TheSkipRunsTheEventsOfEveryLightEvenOneAlreadyLit) {
    CGLightsTriggerLevelObject* g = MakeLights();
    g->PeekLight(0)->m_blLightOn = true;
    g->PeekLight(1)->m_blTrueLightValue = false;
    EXPECT_TRUE(SendCmdString(u"lights", u"skip_btn"));
    EXPECT_EQ(TakeJournal(), (Journal{u"Aon:4", u"Boff:4"}));
    EXPECT_TRUE(AutoLogic(g));
    // A command without text counts as the skip.
    g->ChangeFlags(0, EGLevObjFlags_AutoLogic);
    EXPECT_TRUE(SendCmdString(u"lights", nullptr));
    EXPECT_EQ(TakeJournal().size(), 2u);
    EXPECT_TRUE(AutoLogic(g));
}

TEST_F(Lights, LightIndexTextSkipsPiecesWithoutANumber) {
    auto* input = new CGLeverInput();
    const struct {
        const char16_t* text;
        const char16_t* back;
    } cases[] = {{u"1, ,x,3", u"1,3"}, {u" 0,2,2", u"0,2,2"}, {u"", u""}, {u"7,", u"7"}, {u"-1,4x", u"-1,4"}};
    for (const auto& c : cases) {
        CEditParamValue value;
        value.m_nType = EPT_STRING;
        value.m_strValue.Assign(c.text);
        EXPECT_TRUE(input->SetParam(u"m_strLightIndexes", value));
        CEditParamValue out;
        EXPECT_TRUE(input->GetParam(u"m_strLightIndexes", out));
        EXPECT_EQ(std::u16string(out.m_strValue.HasText() ? out.m_strValue.GetText() : u""), c.back)
            << Utf16ToUtf8(c.text);
    }
    input->Release();
    // Indexes that name no light are ignored in play.
    CGLightsTriggerLevelObject* g = MakeLights();
    auto* wide = new CGLeverInput();
    SetIndexes(*wide, u"5,1,-3");
    g->AddInput(wide);
    wide->Release();
    SendCmdString(u"lights", u"3");
    EXPECT_TRUE(g->PeekLight(1)->m_blLightOn);
    EXPECT_EQ(TakeJournal(), (Journal{u"Bon:4"}));
}

TEST_F(Lights, LightsSurviveASavedLevelAndDamagedRecordsAreRefused) {
    CGLightsTriggerLevelObject* g = MakeLights(true, false);
    SendCmdString(u"lights", u"1");
    auto* back = SaveAndReload<CGLightsTriggerLevelObject>(u"lights");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->PeekLight(0)->m_blLightOn);
    EXPECT_TRUE(back->PeekLight(1)->m_blLightOn);
    EXPECT_EQ(back->m_arrLeverInput.GetCount(), 3u);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGLightsTriggerLevelObject::Load");
    // A bare object: its tail is the input count, then the light count.
    auto* bare = Place<CGLightsTriggerLevelObject>(19, u"bare");
    const Bytes empty = Record(*bare);
    for (size_t at : {empty.size() - 8, empty.size() - 4})
        ExpectHostileCountsRefused(empty, at);
    // One input with a hostile index count.
    auto* input = new CGLeverInput();
    SetIndexes(*input, u"0");
    bare->AddInput(input);
    input->Release();
    const Bytes one = Record(*bare);
    ExpectHostileCountsRefused(one, one.size() - 4 - 8);
    // An unknown event type in a light fails the load.
    bare->m_arrLeverInput.ReleaseAll();
    auto* light = new CGLightStateObject();
    light->m_arrONEvents.AppendRef(EventFor(u"x").Get());
    bare->AddLight(light);
    light->Release();
    const Bytes lit = Record(*bare);
    ASSERT_TRUE(Reads(lit));
    // input count, light count, presence, version, two bytes, event count, presence, type id.
    const size_t typeAt = empty.size() + 4 + 4 + 2 + 4 + 4;
    EXPECT_FALSE(Reads(Patched(lit, typeAt, 99)));
}

TEST_F(Lights, InputsLightsAndTheirEventsAreEditableArrays) {
    CGLightsTriggerLevelObject* g = MakeLights(true, false);
    g->m_arrLeverInput.ReleaseAll();
    g->m_arrLightStates.ReleaseAll();
    ExpectEditArray(*g, u"m_arrLeverInput", 1086, u"Lever Input");
    ExpectEditArray(*g, u"m_arrLightStates", 1087, u"Light State");
    auto* light = new CGLightStateObject();
    ExpectEditArray(*light, u"m_arrONEvents", 0, nullptr);
    ExpectEditArray(*light, u"m_arrOFFEvents", 0, nullptr);
    light->Release();
}
