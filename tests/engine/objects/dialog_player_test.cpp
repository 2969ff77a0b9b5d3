// The dialog player on the real sound manager (manual device): the texts it sends and when,
// voices ending a string, clicks and commands, finishing, saved games and refused records.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_rules.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "engine/objects/dialog_player_level_object.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using namespace sound_test;

namespace {

// Records what reaches the VM: the text of a channel packet, or the command text of an event.
class CTextVM : public IGLogicVM {
public:
    // Both kinds become plain strings so a whole run can be compared as one vector. A channel
    // packet's command text is wrapped in brackets to tell it apart from an event's command ID.
    // Other event kinds are dropped, and every event is reported as handled.
    bool SendEvent(CGEvent* event, IGLevelFrame*) override {
        if (event->GetEventID() == EGLEID_ChanelDataEvent) {
            auto* packet = static_cast<CGChanelDataEvent*>(event)->GetChanelData();
            m_sent.push_back(u"[" +
                             std::u16string(static_cast<CGCmdStringChanelData*>(packet)->m_strCmd.GetText()) +
                             u"]");
        } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
            m_sent.push_back(static_cast<CGCmdStringEvent*>(event)->m_strCmdID.GetText());
        }
        return true;
    }
    // Returns everything recorded since the last call and leaves the log empty by swapping it with
    // a fresh vector, so each expectation sees only what one step sent.
    std::vector<std::u16string> Take() {
        std::vector<std::u16string> out;
        out.swap(m_sent);
        return out;
    }
    std::vector<std::u16string> m_sent;
};

using Texts = std::vector<std::u16string>;

// Appends a command-string event named by name, then drops the creating reference, the same
// hand-off used for every object given to an owner in these tests.
void Mark(CGEventArray* events, const char16_t* name) {
    auto* event = new CGCmdStringEvent;
    event->m_strCmdID.Assign(name);
    events->Append(event);
    event->Release();
}

class DialogTest : public SoundEnv {
protected:
    void SetUp() override {
        SoundEnv::SetUp();
        RegisterBaseObjectClasses();
        WriteSound("v.wav", RampWav(4410)); // 0.1 s
        m_frame = new CTestFrame;
        m_vm = new CTextVM;
        m_frame->SetVM(m_vm);
        m_vm->Release();
        m_dialog = new CGDialogPlayerLevelObject;
        m_dialog->SetServices(nullptr, m_pManager);
        CGSoundCPI* voice = CreateSoundCPI(m_pManager, u"v", u"v.wav", SndType_Voice, SND_FLAG_STATIC);
        m_dialog->PeekPalette()->Add(voice);
        voice->Release();
        // "a" has no voice and a 2 s delay. "b" names voice "v" with delay -1, and the first test
        // shows it staying exactly as long as the voice plays. Each string marks its own start and
        // end, so their order shows in the sent texts.
        AddString(u"a", nullptr, 2.0f);
        AddString(u"b", u"v", -1.0f);
        Mark(m_dialog->m_pOnStartEvents, u"dialog_start");
        Mark(m_dialog->m_pOnEndEvents, u"dialog_end");
        m_frame->AddChild(m_dialog);
        m_dialog->Release();
    }
    void TearDown() override {
        m_frame->Clear();
        m_frame->Release();
        SoundEnv::TearDown();
    }
    void AddString(const char16_t* text, const char16_t* voice, float delay) {
        auto* string = new CGDialogPlayerLevelObject::CGDlgString;
        string->m_strMsg.Assign(text);
        if (voice) string->m_strVoiceID.Assign(voice);
        string->m_fShowDelay = delay;
        Mark(string->m_pOnStartEvents, (std::u16string(text) + u"_start").c_str());
        Mark(string->m_pOnEndEvents, (std::u16string(text) + u"_end").c_str());
        m_dialog->AddString(string);
        string->Release();
    }
    // Each update gets the next tick number. With the default 0.25 s step, four updates make a
    // second, which is how the timing comments below are counted.
    void Tick(int32_t n = 1, float dt = 0.25f) {
        for (int32_t i = 0; i < n; ++i)
            m_dialog->OnTimeUpdate(++m_nTick, dt);
    }
    void Command(const char16_t* text) { SendCmdString(m_dialog, text); }
    // Finishing is read from the AutoLogic bit, which ending sets and a new start clears.
    bool Finished() { return (m_dialog->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }

    CTestFrame* m_frame = nullptr;
    CTextVM* m_vm = nullptr;
    CGDialogPlayerLevelObject* m_dialog = nullptr; // held by the frame
    int32_t m_nTick = 0;
};

TEST_F(DialogTest, StringsFollowTheirDelaysAndVoices) {
    // Starting sends a blank channel packet, a single space in brackets, before the dialog's own
    // start event, then waits before the first string.
    Command(u"start");
    EXPECT_EQ(m_vm->Take(), (Texts{u"[ ]", u"dialog_start"}));
    Tick(5); // 1.25 s
    EXPECT_TRUE(m_vm->Take().empty());
    Tick(); // 1.5 s: "a"
    EXPECT_EQ(m_vm->Take(), (Texts{u"[a]", u"a_start"}));
    // Seven more updates bring "a" to 1.75 s of its 2.0 s delay, so nothing changes; the eighth
    // reaches 2.0 s.
    Tick(7);
    EXPECT_TRUE(m_vm->Take().empty());
    Tick(); // 3.5 s: its delay is over
    // An ending string blanks the text first and only then sends that string's end event.
    EXPECT_EQ(m_vm->Take(), (Texts{u"[ ]", u"a_end"}));
    Tick(); // 0.25 s of the 0.35 s margin
    EXPECT_TRUE(m_vm->Take().empty());
    // The second margin update reaches 0.5 s, past 0.35 s, so "b" shows and its voice starts in
    // the palette.
    Tick(); // "b" with its voice
    EXPECT_EQ(m_vm->Take(), (Texts{u"[b]", u"b_start"}));
    EXPECT_TRUE(m_dialog->PeekPalette()->IsPlaying(u"v"));
    Tick(4); // the voice still plays: "b" stays, whatever the time
    EXPECT_TRUE(m_vm->Take().empty());
    // Mixing 8820 samples, twice the voice's 4410, lets the static voice play to its end; only
    // then does "b" end, on the next update.
    Mix(8820);
    EXPECT_FALSE(m_dialog->PeekPalette()->IsPlaying(u"v"));
    Tick();
    EXPECT_EQ(m_vm->Take(), (Texts{u"[ ]", u"b_end"}));
    EXPECT_FALSE(Finished());
    Tick(3); // the margin, then no string is left
    // The dialog ends with a blank text followed by its own end event, and both the state and the
    // flag report it.
    EXPECT_EQ(m_vm->Take(), (Texts{u"[ ]", u"dialog_end"}));
    EXPECT_TRUE(Finished());
    EXPECT_EQ(m_dialog->GetState(), CGDialogPlayerLevelObject::StateFinished);
    // Start again clears the bit.
    Command(u"BTN_START");
    EXPECT_FALSE(Finished());
}

TEST_F(DialogTest, ClicksAndCommandsAdvanceAndSkip) {
    // A click before the dialog starts returns false: it is not taken.
    EXPECT_FALSE(m_dialog->OnMouseLBtnDown(10.0f, 10.0f, 0)); // idle: not taken
    m_dialog->StartDialog();
    // Six updates at 0.25 s reach 1.5 s, so "a" is showing; its start output is discarded.
    Tick(6);
    m_vm->Take();
    // A click while "a" shows jumps straight to "b": b's start is sent, but a's end event is not.
    EXPECT_TRUE(m_dialog->OnMouseLBtnDown(10.0f, 10.0f, 0));
    EXPECT_EQ(m_vm->Take(), (Texts{u"[b]", u"b_start"})); // no "a_end"
    float depth = 0.0f;
    // The hit area reaches x 1366 inclusive and reports depth -200. One unit further misses, and a
    // null depth pointer is accepted.
    EXPECT_TRUE(m_dialog->HitTest(1366.0f, 768.0f, &depth));
    EXPECT_EQ(depth, -200.0f);
    EXPECT_FALSE(m_dialog->HitTest(1367.0f, 10.0f, nullptr));

    // Skip ends the whole dialog at once: a blank text and the dialog's end event, no end event
    // for "b", and its voice stopped.
    Command(u"BTN_SKIP");
    EXPECT_EQ(m_vm->Take(), (Texts{u"[ ]", u"dialog_end"}));
    EXPECT_TRUE(Finished());
    EXPECT_FALSE(m_dialog->PeekPalette()->IsPlaying(u"v"));
    // Once finished, neither the skip command text nor a DoSkip command event sends anything,
    // though the event is still marked processed.
    Command(u"skip_btn");
    auto* skip = new CGCmdEvent;
    skip->m_nCmdID = EGCEC_DoSkip;
    m_dialog->HandleEvent(skip);
    EXPECT_TRUE(skip->IsProcessed());
    skip->Release();
    EXPECT_TRUE(m_vm->Take().empty());
    // A finished dialog no longer takes clicks.
    EXPECT_FALSE(m_dialog->OnMouseLBtnDown(10.0f, 10.0f, 0));
    Command(u"whatever"); // taken, nothing happens
}

TEST_F(DialogTest, NoStringsFinishOnTheFirstShowingUpdate) {
    // With the strings removed, the six updates of the start wait still reach Showing; only the
    // update after that finds no string and finishes.
    m_dialog->ClearArray(u"m_arrStrings");
    m_dialog->StartDialog();
    Tick(6);
    EXPECT_EQ(m_dialog->GetState(), CGDialogPlayerLevelObject::StateShowing);
    EXPECT_FALSE(Finished());
    Tick();
    EXPECT_TRUE(Finished());
}

TEST_F(DialogTest, SavedGamesResumeAndBadRecordsAreRefused) {
    m_dialog->StartDialog();
    // Fourteen updates cover the 1.5 s wait plus the 2.0 s of "a". The 0.125 s step after them
    // puts 0.125 s into the margin, a state and elapsed time the records must keep.
    Tick(14); // 3.5 s: "a" over, the margin begins
    Tick(1, 0.125f);
    ASSERT_EQ(m_dialog->GetState(), CGDialogPlayerLevelObject::StateMargin);
    // The level record must restore the state, the elapsed time, both strings and the palette's
    // one voice. The saved-game record must also load, and every truncated record must be refused.
    CGLevelObject* copy = LevelRoundTrip(m_dialog, nullptr, m_pManager);
    ASSERT_NE(copy, nullptr);
    auto* read = static_cast<CGDialogPlayerLevelObject*>(copy);
    EXPECT_EQ(read->GetState(), CGDialogPlayerLevelObject::StateMargin);
    EXPECT_EQ(read->GetElapsed(), 0.125f);
    EXPECT_EQ(read->GetStringCount(), 2);
    EXPECT_EQ(read->PeekPalette()->GetCount(), 1);
    Destroy(copy);
    copy = StateRoundTrip(m_dialog, nullptr, m_pManager);
    Destroy(copy);
    ExpectEveryCutRefused(m_dialog);

    // A restored index beyond the strings counts as "no string": the next update finishes.
    std::vector<uint8_t> bytes = SaveBytes(m_dialog);
    // The index field is counted from the end of the base record across the fixed-width fields in
    // the sum, and the state field lies 4 bytes after it. Index 7 with only two strings and state
    // Showing must finish on the first update.
    const size_t index = BaseBytes(m_dialog).size() + 4 + 4 + 2 * 7 + 4 + 4;
    bytes[index] = 7;
    bytes[index + 4] = CGDialogPlayerLevelObject::StateShowing;
    copy = ReadBytesWith(bytes, nullptr, m_pManager);
    ASSERT_NE(copy, nullptr);
    copy->OnTimeUpdate(1, 0.1f);
    EXPECT_EQ(static_cast<CGDialogPlayerLevelObject*>(copy)->GetState(),
              CGDialogPlayerLevelObject::StateFinished);
    Destroy(copy);

    // A channel event record of another type is refused.
    m_dialog->ClearArray(u"m_arrStrings");
    m_dialog->m_pOnStartEvents->Clear();
    m_dialog->m_pOnEndEvents->Clear();
    bytes = SaveBytes(m_dialog);
    // Clearing the strings and both event arrays puts the channel event's type byte at a fixed
    // offset. It is checked before the change, so a shifted layout fails here instead of patching
    // the wrong byte.
    const size_t type = BaseBytes(m_dialog).size() + 4 + 18 + 16 + 20 + 1 + 12 + 12 + 4 + 4;
    ASSERT_EQ(bytes[type], EGLEID_ChanelDataEvent);
    bytes[type] = EGLEID_CmdStringEvent;
    CLogCapture log;
    EXPECT_EQ(ReadBytesWith(bytes, nullptr, m_pManager), nullptr);
    EXPECT_TRUE(log.Mentions(u"CGDialogPlayerLevelObject::Load"));
}

} // namespace
