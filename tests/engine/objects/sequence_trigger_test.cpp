// The sequence trigger: the sequence text, correct, wrong and skipped inputs with their events and
// logic bits, resets and its records.
#include "engine/core/mem_file.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/sequence_trigger_level_object.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Each test gets a trigger inside a frame with a recording VM. Each of the three event lists holds
// one command event named after its list, and the sequence is 3-1-2.
class SequenceTriggerTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        m_frame = new CTestFrame;
        m_vm = new CTestVM;
        m_frame->SetVM(m_vm);
        // The frame holds its own references, so the fixture drops its creation references at
        // once. The raw pointers then live exactly as long as the frame does.
        m_vm->Release();
        m_trigger = new CGSequenceTriggerLevelObject;
        m_frame->AddChild(m_trigger);
        m_trigger->Release();
        Mark(m_trigger->m_pOnCorrectEvents, u"correct");
        Mark(m_trigger->m_pOnIncorrectEvents, u"incorrect");
        Mark(m_trigger->m_pOnCompleteEvents, u"complete");
        SetSequence(u"3-1-2");
    }
    void TearDown() override {
        m_frame->Clear();
        m_frame->Release();
    }
    // The command id names the list, which is how Sent tells the lists apart.
    static void Mark(CGEventArray* events, const char16_t* name) {
        auto* event = new CGCmdStringEvent;
        event->m_strCmdID.Assign(name);
        events->Append(event);
        event->Release();
    }
    void SetSequence(const char16_t* text) {
        CEditParamValue value;
        value.SetString(text);
        EXPECT_TRUE(m_trigger->SetParam(u"m_arrSequence", value));
    }
    std::u16string Sequence() {
        CEditParamValue value;
        EXPECT_TRUE(m_trigger->GetParam(u"m_arrSequence", value));
        return value.m_strValue.GetText();
    }
    void Send(const char16_t* text) { SendCmdString(m_trigger, text); }
    void Skip() {
        auto* event = new CGCmdEvent;
        event->m_nCmdID = EGCEC_DoSkip;
        m_trigger->HandleEvent(event);
        EXPECT_TRUE(event->IsProcessed());
        event->Release();
    }
    // Joins the command ids of sent events with commas, in send order, then clears the record. For
    // example, three right inputs give "correct,correct,correct,complete". The cast assumes only
    // Mark's events were sent.
    std::u16string Sent() {
        std::u16string out;
        for (const SSentEvent& sent : m_vm->m_sent) {
            if (!out.empty()) out += u",";
            out += static_cast<CGCmdStringEvent*>(sent.event)->m_strCmdID.GetText();
        }
        m_vm->m_sent.clear();
        return out;
    }
    // All three bits 0x01, 0x40 and 0x80 must be set in the flags; any one missing reads as not
    // complete.
    bool Complete() { return (m_trigger->m_nFlags & 0xC1) == 0xC1; }

    CTestFrame* m_frame = nullptr;
    CTestVM* m_vm = nullptr;
    CGSequenceTriggerLevelObject* m_trigger = nullptr; // held by the frame
};

TEST_F(SequenceTriggerTest, SequenceTextParsesAndReadsBack) {
    struct Case {
        const char16_t* text;
        const char16_t* back;
    } cases[] = {
        {u"3-1-2", u"3-1-2"}, {u"1-x-3", u"1-3"}, {u"", u""}, {u" 7- 8", u"7-8"}, {u"1--2", u"1--2-2"}};
    for (const Case& c : cases) {
        SetSequence(c.text);
        // &c - cases is the index of the failing case.
        EXPECT_TRUE(Sequence() == c.back) << &c - cases;
    }
}

TEST_F(SequenceTriggerTest, InputsSendTheirEventsAndCompleteOnce) {
    Send(u"3");
    Send(u"1");
    Send(u"2");
    EXPECT_EQ(Sent(), u"correct,correct,correct,complete");
    EXPECT_TRUE(Complete());
    Send(u"3"); // complete: ignored
    EXPECT_EQ(Sent(), u"");

    Send(u"RESET");
    EXPECT_FALSE(Complete());
    EXPECT_EQ(m_trigger->GetCurIndex(), 0);
    Send(u"3");
    Send(u"2");
    EXPECT_EQ(Sent(), u"correct,incorrect");
    // After a wrong input the index is back at 0, even though the wrong input matched no first
    // element.
    EXPECT_EQ(m_trigger->GetCurIndex(), 0);
    Send(u"1"); // the wrong input did not count as a new first one
    EXPECT_EQ(Sent(), u"incorrect");
    Send(u"3");
    Send(nullptr); // a text-less command resets
    EXPECT_EQ(m_trigger->GetCurIndex(), 0);
    // Zero, negative and non-numbers are ignored without events.
    for (const char16_t* text : {u"0", u"-3", u"abc"})
        Send(text);
    // Only the "3" sent after the reset produced an event; the three ignored texts sent nothing.
    EXPECT_EQ(Sent(), u"correct");
}

TEST_F(SequenceTriggerTest, SkipsCompleteAndAnEmptySequenceIgnoresInput) {
    Skip();
    EXPECT_EQ(Sent(), u"complete");
    EXPECT_TRUE(Complete());
    Skip(); // again: the complete events once more
    EXPECT_EQ(Sent(), u"complete");

    SetSequence(u"");
    // After the sequence is emptied, input sends nothing, but a skip still runs the complete
    // events.
    m_trigger->Start();
    Send(u"1");
    EXPECT_EQ(Sent(), u"");
    Skip();
    EXPECT_EQ(Sent(), u"complete");
}

TEST_F(SequenceTriggerTest, IndexAndBitsSurviveASavedLevel) {
    Send(u"3");
    CGLevelObject* copy = LevelRoundTrip(m_trigger);
    ASSERT_NE(copy, nullptr);
    auto* read = static_cast<CGSequenceTriggerLevelObject*>(copy);
    // After one correct input the read copy keeps index 1, and its complete list still holds its
    // one event.
    EXPECT_EQ(read->GetCurIndex(), 1);
    EXPECT_EQ(read->m_pOnCompleteEvents->GetCount(), 1);
    Destroy(copy);
    Send(u"1");
    Send(u"2");
    copy = StateRoundTrip(m_trigger);
    ASSERT_NE(copy, nullptr);
    // After the full sequence, the state record keeps all three completion bits.
    EXPECT_EQ((copy->m_nFlags & 0xC1u), 0xC1u);
    Destroy(copy);
    ExpectEveryCutRefused(m_trigger);

    // A sequence count beyond the bytes left.
    std::vector<uint8_t> bytes = SaveBytes(m_trigger);
    // The offset of the sequence count: the base object's bytes, then 4 + 4 + 2*17 + 4 bytes of
    // this class's earlier fields.
    const size_t count = BaseBytes(m_trigger).size() + 4 + 4 + 2 * 17 + 4;
    ASSERT_EQ(bytes[count], 3);
    // Writing 0x7F into the count's fourth byte turns the count of 3 into one far beyond the bytes
    // that follow. Reading must then fail and log.
    bytes[count + 3] = 0x7F;
    CLogCapture log;
    EXPECT_EQ(ReadBytes(bytes), nullptr);
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
