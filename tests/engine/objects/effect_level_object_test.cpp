// The effect object over an effect tree built in code: the frame variables of completion and of
// external logic variables, the animation commands, hiding, its record and a refused effect type.
#include "engine/core/mem_file.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_container.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_letters.h"
#include "engine/effects/effect_logic.h"
#include "engine/effects/static_effect.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/effect_level_object.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Makes a letter carrying a variable's name, used as a predicate's condition or result.
CGSimpleEffectLetter* Letter(const char16_t* name) {
    auto* letter = new CGSimpleEffectLetter;
    letter->SetName(name);
    return letter;
}

// A container "fire" with a static child, a variable "Burning" flagged External, and a rule that
// sends "Complete" to the host once a timer has run 1 s.
CGEffect* BuildFire() {
    // The returned root keeps the creating reference, which the caller releases after handing it
    // to the object.
    auto* root = new CGEffectContainer;
    root->SetID(u"fire");
    auto* child = new CGStaticEffect;
    child->SetID(u"embers");
    root->AddChild(child);
    child->Release();
    // Logic variable 0. The first test reads it by index, so the order of appends matters.
    auto* burning = new CGEffectLogicVariable;
    burning->SetName(u"Burning");
    burning->SetFlags(ELVF_EXTERNAL);
    root->GetLogicVars().AppendRef(burning);
    burning->Release();
    // Variable 1, which Timer() reads by index. It starts true, and its 1 s delays make the rule
    // fire after 1 s of updates, which the first test times.
    auto* timer = new CGTimeredEffectLogicVariable;
    timer->SetName(u"timer");
    timer->SetInitValue(true);
    timer->SetDelays(1.0f, 1.0f);
    timer->SetValue(true, nullptr, nullptr);
    root->GetLogicVars().AppendRef(timer);
    timer->Release();
    auto* rule = new CGEffectLogicPredicate;
    rule->SetProcFlags(1);
    rule->AddCondition(Letter(u"timer"));
    rule->AddResult(Letter(u"done"));
    auto* complete = new CGCmdEffectEvent;
    // Completion is addressed to the effect itself but goes through the external handler, the
    // level object, which is how fire_1.OnComplete gets set.
    complete->SetCmdID(ECMD_COMPLETE);
    complete->SetAddrType(EAT_TO_SELF);
    complete->SetEventHandler(EEH_TO_EXTERNAL_HANDLER);
    rule->AddEvent(complete);
    complete->Release();
    root->GetPredicates().AddPointer(rule);
    return root;
}

class EffectObjectTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        RegisterEffectClasses();
        m_frame = new CTestFrame;
        m_object = new CGEffectLevelObject;
        m_object->SetID(u"fire_1");
        CGEffect* fire = BuildFire();
        m_object->SetEffect(fire);
        fire->Release();
        m_frame->AddChild(m_object);
        m_object->Release();
        // The frame variables are named after the object ID fire_1, matching the names
        // GetOutputVarNames lists.
        m_complete = m_frame->AddVariable(u"fire_1.OnComplete");
        m_burning = m_frame->AddVariable(u"fire_1.OnExtVarChanged.Burning");
    }
    void TearDown() override {
        m_frame->Clear();
        m_frame->Release();
    }
    // Updates of 0.1 s, rounded to the nearest count: 0.8 s is 8 updates, 0.4 s is 4, 0.5 s is 5.
    void Run(float seconds) {
        for (int32_t i = 0; i < static_cast<int32_t>(seconds * 10.0f + 0.5f); ++i)
            m_object->OnTimeUpdate(++m_nTick, 0.1f);
    }
    CGTimeredEffectLogicVariable* Timer() {
        return static_cast<CGTimeredEffectLogicVariable*>(m_object->PeekEffect()->GetLogicVars().GetAt(1));
    }

    CTestFrame* m_frame = nullptr;
    CGEffectLevelObject* m_object = nullptr; // held by the frame
    CTestLogicVariable* m_complete = nullptr;
    CTestLogicVariable* m_burning = nullptr;
    int32_t m_nTick = 0;
};

TEST_F(EffectObjectTest, OutputNamesAndFrameVariables) {
    CGStringArray names;
    EXPECT_TRUE(m_object->GetOutputVarNames(names));
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        texts.push_back(names.GetAt(i)->GetText());
    // The cursor name comes first, then completion, then one entry for the External variable
    // Burning.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"OnSetObjToCursor_fire_1", u"fire_1.OnComplete",
                                                  u"fire_1.OnExtVarChanged.Burning"}));
    // After 0.8 s the timer has not yet run its second, so nothing is set. Another 0.4 s passes 1
    // s, and completion becomes true.
    Run(0.8f);
    EXPECT_EQ(m_complete->m_nSets, 0);
    Run(0.4f);
    EXPECT_TRUE(m_complete->m_blValue);

    // Burning is set by the effect's logic: the frame variable follows.
    CGBasicEffectLogicVariable* burning = m_object->PeekEffect()->GetLogicVars().GetAt(0);
    // The change reaches the frame through the effect's own callback and context.
    burning->SetValue(true, m_object->PeekEffect()->GetExtVarCallback(),
                      m_object->PeekEffect()->GetExtVarContext());
    EXPECT_TRUE(m_burning->m_blValue);

    // Another frame's variables are never touched; a missing variable is skipped.
    CTestFrame other;
    CTestLogicVariable* foreign = other.AddVariable(u"fire_1.OnComplete");
    m_frame->Clear();
    EXPECT_EQ(foreign->m_nSets, 0);
    other.Clear();
}

TEST_F(EffectObjectTest, AnimationCommandsTable) {
    struct Case {
        int32_t cmd;
        bool processed;
        bool paused;
        bool resets;
        bool visible;
    } cases[] = {
        {GAnim_Cmd_Pause, true, true, false, true},
        {GAnim_Cmd_Play, true, false, false, true},
        {GAnim_Cmd_Stop, true, true, true, true},
        {GAnim_Cmd_Reverse, false, true, false, true},
        {GAnim_Cmd_Forward, false, true, false, true},
        {GAnim_Cmd_Reset, true, true, true, true},
        {GAnim_Cmd_DisableParticleBorn, false, true, false, true},
        {GAnim_Cmd_EnableParticleBorn, false, true, false, true},
        {GAnim_Cmd_ResetAndPlay, true, false, true, true},
        {GAnim_Cmd_StopAndSetInvisible, true, true, true, false},
        {GAnim_Cmd_PlayAndSetVisible, true, false, false, true},
    };
    // Each case first runs 0.5 s, so a reset shows as a timer back at 0. Unprocessed commands
    // change nothing, so their paused column carries the state the case before left: Reverse
    // follows Stop, and the particle commands follow Reset.
    for (const Case& c : cases) {
        Run(0.5f);
        EXPECT_EQ(SendAnimCommand(m_object, c.cmd), c.processed) << c.cmd;
        EXPECT_EQ((m_object->PeekEffect()->GetFlags() & EFF_PAUSED) != 0, c.paused) << c.cmd;
        if (c.resets) {
            EXPECT_EQ(Timer()->GetElapsed(), 0.0f) << c.cmd;
        }
        EXPECT_EQ((m_object->m_nFlags & EGLevObjFlags_Visible) != 0, c.visible) << c.cmd;
    }
    // Pause, then Play: the effect goes on where it was.
    SendAnimCommand(m_object, GAnim_Cmd_ResetAndPlay);
    Run(0.5f);
    SendAnimCommand(m_object, GAnim_Cmd_Pause);
    Run(0.5f);
    SendAnimCommand(m_object, GAnim_Cmd_Play);
    EXPECT_NEAR(Timer()->GetElapsed(), 0.5f, 1e-4f);
    // Hidden and not fading: no advance.
    m_object->m_nFlags &= ~EGLevObjFlags_Visible;
    Run(0.5f);
    EXPECT_NEAR(Timer()->GetElapsed(), 0.5f, 1e-4f);
}

TEST_F(EffectObjectTest, RecordRoundTripsAndAnUnknownTypeFails) {
    m_object->SetPos(10.0f, 20.0f, 3.0f);
    m_object->m_fAngleZ = 0.5f;
    // Loading binds the new effect to the loaded object as its external handler.
    CGLevelObject* copy = LevelRoundTrip(m_object);
    ASSERT_NE(copy, nullptr);
    auto* effect = static_cast<CGEffectLevelObject*>(copy);
    ASSERT_NE(effect->PeekEffect(), nullptr);
    EXPECT_EQ(effect->PeekEffect()->PeekExternalHandler(), static_cast<IGEffectExternalHandler*>(effect));
    Destroy(copy);
    copy = StateRoundTrip(m_object);
    Destroy(copy);
    ExpectEveryCutRefused(m_object);

    // Clone copies the effect but does not bind it to the clone.
    CGEffectLevelObject* clone = m_object->Clone();
    ASSERT_NE(clone->PeekEffect(), nullptr);
    EXPECT_EQ(clone->PeekEffect()->PeekExternalHandler(), nullptr); // the clone's effect stays unbound
    CGLevelObject* object = clone;
    Destroy(object);

    std::vector<uint8_t> bytes = SaveBytes(m_object);
    // The effect's type is the byte at this offset past the base record. It is checked to be the
    // container type before 7 replaces it, so Load must refuse the record and log its name.
    const size_t type = BaseBytes(m_object).size() + 4 + 4 + 2 * 6 + 12 + 12 + 4 + 4;
    ASSERT_EQ(bytes[type], EFFECT_CONTAINER);
    bytes[type] = 7;
    CLogCapture log;
    EXPECT_EQ(ReadBytes(bytes), nullptr);
    EXPECT_TRUE(log.Mentions(u"CGEffectLevelObject::Load"));
}

} // namespace
