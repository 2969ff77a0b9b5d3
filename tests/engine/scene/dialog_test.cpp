// Modal dialogs shown by the logic VM: the text chosen from the level's strings and the voice that
// goes with it, balloons cloned from a class-29 template, the black message bar when there is no
// balloon template, the text-hint balloon, the lock message, the dialog event and the command that
// closes every balloon.
#include "engine/core/random.h"
#include "engine/events/chanel_data.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_rules.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/black_bar_level_object.h"
#include "tests/engine/scene/vm_fixture.h"

#include <string>
#include <vector>

using namespace vmtest;

namespace {

// Fixture for the dialog tests, built on CVMTest with the flag true. Each test starts from the
// same seed, 77, so the variant draws that ShowModalDialog makes come out the same on every run
// unless a test reseeds.
class CDialogTest : public CVMTest {
protected:
    CDialogTest() : CVMTest(true) {}
    void SetUp() override {
        CVMTest::SetUp();
        // Reseeding after the base SetUp means that random draws made during SetUp do not shift
        // the sequence the test body sees.
        SeedRandom(77);
    }

    // A short voice file for each id, so that a started voice can be seen playing.
    void WriteVoices(std::initializer_list<const char*> ids) {
        for (const char* id : ids)
            voices.Write(id);
    }
    // The index the next draw below n gives, leaving the generator where it was.
    static int32_t NextDraw(uint32_t seed, int32_t n) {
        SeedRandom(seed);
        // One draw is taken and reduced modulo n. If RandomValue() gave 10 after this seed and n
        // were 3, v would be 10 % 3 = 1. The reseed on the next line makes the code under test
        // draw that same value again.
        const int32_t v = RandomValue() % n;
        SeedRandom(seed);
        return v;
    }
    // The balloon the current frame got last, or null.
    CBalloonRecorder* LastBalloon(CGLevelFrame& f) {
        // Walks from the last object to the first. The post-decrement test stops cleanly at 0 and
        // never underflows the unsigned index, so an empty frame returns null. The object returned
        // is the balloon at the highest index.
        for (uint32_t i = f.PeekObjects().GetCount(); i-- > 0;) {
            if (auto* b = dynamic_cast<CBalloonRecorder*>(f.PeekObjects().GetAt(i))) return b;
        }
        return nullptr;
    }
    // The journal lines about one object.
    std::vector<std::u16string> CallsOf(const std::u16string& id) {
        std::vector<std::u16string> out;
        for (const auto& line : journal) {
            // rfind(prefix, 0) == 0 is a starts-with test. The trailing dot stops ids that share a
            // prefix from mixing: "old." does not match "older.Close". The stripped result of
            // "dlg.SetID" is "SetID".
            if (line.rfind(id + u".", 0) == 0) out.push_back(line.substr(id.size() + 1));
        }
        return out;
    }
};

// The table states the choice rule the dialog follows. The id's own text wins. For a drag,
// "<id>_count" selects "<id>_<k>". Otherwise "def_dlg_click_count" or "def_dlg_drag_count" selects
// "def_dlg_click_<k>" or "def_dlg_drag_<k>". The voice follows the chosen key even when no text
// was found.
TEST_F(CDialogTest, TextAndVoiceAreChosenFromTheLevelStrings) {
    WriteVoices({"msg", "drag_a", "drag_a_1", "def_dlg_click_2", "def_dlg_drag_0", "nothing"});
    AddBalloonTemplate(u"blmsg_default");
    struct Row {
        const char* name;
        bool drag;
        const char16_t* id;
        std::vector<std::pair<const char16_t*, const char16_t*>> strings;
        const char16_t* text;  // shown text (null: no balloon)
        const char16_t* voice; // the voice started (null: none)
    };
    const std::vector<Row> rows = {
        {"text of the id",
         false,
         u"msg",
         {{u"msg", u"Hello"}, {u"def_dlg_click_count", u"3"}},
         u"Hello",
         u"msg"},
        {"drag variants by count",
         true,
         u"drag_a",
         {{u"drag_a_count", u"3"}, {u"drag_a_1", u"Variant one"}, {u"def_dlg_drag_count", u"1"}},
         u"Variant one",
         u"drag_a_1"},
        {"default click message",
         false,
         u"missing",
         {{u"def_dlg_click_count", u"4"}, {u"def_dlg_click_2", u"Click!"}},
         u"Click!",
         u"def_dlg_click_2"},
        {"click ignores variant counts", false, u"drag_a", {{u"drag_a_count", u"3"}}, nullptr, u"drag_a"},
        {"default drag message",
         true,
         nullptr,
         {{u"def_dlg_drag_count", u"1"}, {u"def_dlg_drag_0", u"No."}},
         u"No.",
         u"def_dlg_drag_0"},
        {"nothing: voice still tried", true, u"nothing", {}, nullptr, u"nothing"},
    };
    // Seeds whose draws land on the variants the rows name.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the string table keeps one row's strings from reaching the next row.
        m_gui->m_pTable->Clear();
        for (const auto& [key, value] : row.strings)
            SetText(key, value);
        // Rows whose count is 1, or that use no count, need no search: any draw modulo 1 is 0, so
        // "def_dlg_drag_0" is always chosen.
        uint32_t seed = 1;
        // Seeds are tried from 1 upward until the draw modulo 3 (the row's "drag_a_count") gives
        // 1, which selects "drag_a_1". The next row does the same for modulo 4 and variant 2.
        if (row.voice && std::u16string(row.voice) == u"drag_a_1")
            while (NextDraw(seed, 3) != 1)
                ++seed;
        if (row.voice && std::u16string(row.voice) == u"def_dlg_click_2")
            while (NextDraw(seed, 4) != 2)
                ++seed;
        SeedRandom(seed);
        // Earlier balloons are closed first, and the count is taken only after that, so it
        // measures just the balloon this call adds.
        cur->CloseModalDialogs();
        const uint32_t before = cur->PeekObjects().GetCount();

        const bool result = vm->ShowModalDialog(row.id, nullptr, CGVec3{100.0f, 100.0f, 0.0f}, nullptr,
                                                row.drag, false, nullptr);
        if (row.text) {
            ASSERT_EQ(cur->PeekObjects().GetCount(), before + 1);
            CBalloonRecorder* b = LastBalloon(*cur);
            EXPECT_EQ(std::u16string(b->m_strText.GetText()), row.text);
            // The balloon's loc id holds the resolved text, not the key that was looked up.
            EXPECT_EQ(std::u16string(b->m_strLocID.GetText()), row.text);
        } else {
            EXPECT_EQ(cur->PeekObjects().GetCount(), before);
        }
        // The voice's result is the dialog's result.
        EXPECT_TRUE(result);
        EXPECT_TRUE(sound->IsFxPlaying(row.voice));
        // The voice is stopped so it is not still playing when later rows run.
        sound->StopFx(row.voice);
    }
}

// No strings are set and no voice files are written. A null id for a click and an empty id for a
// drag both fail, and no balloon is added.
TEST_F(CDialogTest, WithoutLevelStringsOrIdNothingShowsAndTheResultIsFalse) {
    AddBalloonTemplate(u"blmsg_default");
    EXPECT_FALSE(vm->ShowModalDialog(nullptr, nullptr, CGVec3{}, nullptr, false, false, nullptr));
    EXPECT_FALSE(vm->ShowModalDialog(u"", nullptr, CGVec3{}, nullptr, true, false, nullptr));
    EXPECT_EQ(cur->PeekObjects().GetCount(), 0u);
}

TEST_F(CDialogTest, BalloonIsDressedClosesTheOthersAndStaysOnScreen) {
    SetText(u"msg", u"Hello");
    CBalloonRecorder* tmpl = AddBalloonTemplate(u"blmsg_default");
    tmpl->m_nFlags = EGLevObjFlags_Visible;
    // A second balloon cloned from the same template is marked modal and visible so it acts as a
    // dialog already open. The frame owns it after the Release.
    auto* old = static_cast<CBalloonRecorder*>(tmpl->Clone());
    old->SetID(u"old");
    old->m_blModal = true;
    old->m_nFlags = EGLevObjFlags_Visible;
    cur->AddChild(old);
    old->Release();
    // The journal is cleared so CallsOf sees only what ShowModalDialog does.
    journal.clear();

    EXPECT_TRUE(vm->ShowModalDialog(u"msg", nullptr, CGVec3{1000.0f, 700.0f, 0.0f}, u"closed_var", false,
                                    true, u"dlg"));
    CBalloonRecorder* b = LastBalloon(*cur);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, old);
    EXPECT_EQ(std::u16string(b->GetID()), u"dlg");
    // The expected order: the id is set first, then the loc id and text, placement near the point,
    // the on-close variable and the modal flag. Last, the balloon is hidden and shown again.
    EXPECT_EQ(CallsOf(u"dlg"),
              (std::vector<std::u16string>{u"SetID", u"SetLocID", u"SetText", u"PlaceNearPoint",
                                           u"SetOnCloseVarName", u"SetModal", u"Visible-", u"Visible+"}));
    EXPECT_EQ(std::u16string(b->m_strOnClose.GetText()), u"closed_var");
    EXPECT_TRUE(b->m_blModal);
    // 100 x 50 from (1000, 700): 76 back to the left.
    CGVec3 pos;
    b->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 924.0f);
    EXPECT_FLOAT_EQ(pos.y, 700.0f);
    // The old balloon was closed before the new one was added.
    EXPECT_EQ(CallsOf(u"old"), (std::vector<std::u16string>{u"Close", u"Visible-"}));
    // The closed balloon stays in the frame at index 0, so closing does not remove it. The new
    // balloon is appended after it.
    EXPECT_EQ(cur->IndexOfChild(b), 1);

    // A template that keeps its own position is not placed, but still kept on the screen.
    tmpl->m_blPosByTemplate = true;
    tmpl->SetPos(-30.0f, 20.0f, 0.0f);
    journal.clear();
    vm->ShowModalDialog(u"msg", nullptr, CGVec3{500.0f, 500.0f, 0.0f}, nullptr, false, true, nullptr);
    CBalloonRecorder* kept = LastBalloon(*cur);
    EXPECT_EQ(std::u16string(kept->GetID()), u"blmsg_default_clone");
    EXPECT_EQ(CallsOf(u"blmsg_default_clone"),
              (std::vector<std::u16string>{u"SetLocID", u"SetText", u"SetOnCloseVarName", u"SetModal",
                                           u"Visible-", u"Visible+"}));
    kept->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 0.0f);
    EXPECT_FLOAT_EQ(pos.y, 20.0f);
    // The second dialog closed the "dlg" balloon shown by the first call.
    EXPECT_TRUE(journal.end() != std::find(journal.begin(), journal.end(), u"dlg.Close"));
}

TEST_F(CDialogTest, WithoutABalloonTemplateTheTextGoesToTheBlackBar) {
    SetText(u"msg", u"To the bar");
    // There is no balloon template, only a black-bar object in the templates frame, so the text
    // must go out as a packet.
    auto* bar = new CGSendMsgToBlackBarLevelObject();
    level->PeekTemplatesFrame()->AddChild(bar);
    bar->Release();
    CGChanelDataEvent* event = bar->GetChanelData();
    ASSERT_NE(event, nullptr);
    auto* packet = static_cast<CGCmdStringChanelData*>(event->GetChanelData());
    ASSERT_EQ(packet->GetKind(), EGCDK_CmdString);

    for (int round = 0; round < 2; ++round) {
        // Each round marks the event processed beforehand. Seeing it unprocessed afterwards shows
        // that every call re-arms the event, not just the first.
        event->SetProcessed(true);
        const int before = m_gui->packets;
        vm->ShowModalDialog(u"msg", nullptr, CGVec3{}, nullptr, false, false, nullptr);
        EXPECT_EQ(m_gui->packets, before + 1);
        EXPECT_FALSE(event->IsProcessed());
        EXPECT_EQ(std::u16string(packet->m_strCmd.GetText()), u"To the bar");
    }
    // The voice's result is the dialog's, even when the packet went out.
    level->SetSoundManager(nullptr);
    int before = m_gui->packets;
    EXPECT_FALSE(vm->ShowModalDialog(u"msg", nullptr, CGVec3{}, nullptr, false, false, nullptr));
    EXPECT_EQ(m_gui->packets, before + 1);
    // Another kind of packet is sent as it is.
    auto* events = new CGLVMEventChanelData();
    // With a packet of another kind the dialog still sends once, and it leaves that packet in
    // place instead of swapping in a command string.
    event->SetChanelData(events);
    events->Release();
    before = m_gui->packets;
    vm->ShowModalDialog(u"msg", nullptr, CGVec3{}, nullptr, false, false, nullptr);
    EXPECT_EQ(m_gui->packets, before + 1);
    EXPECT_EQ(event->GetChanelData(), events);
    EXPECT_EQ(events->GetKind(), EGCDK_LVMEvents);
    // Releases the event obtained through GetChanelData above.
    event->Release();
}

TEST_F(CDialogTest, TextHintHasItsOwnBalloon) {
    SetText(u"hint_key", u"Look under the rug");
    // Without its template nothing shows.
    EXPECT_FALSE(vm->ShowTextHintDialog(u"hint_key", 512.0f, 300.0f));
    EXPECT_EQ(cur->PeekObjects().GetCount(), 0u);

    CBalloonRecorder* tmpl = AddBalloonTemplate(u"blmsg_DefTextHint");
    // A wide active rect is given to show that the hint balloon is not pulled back onto the
    // screen: it stays exactly at (512, 300).
    tmpl->m_rcActiveRect = CGRect{0.0f, 0.0f, 900.0f, 50.0f, 0.0f};
    journal.clear();
    // Even with the balloon shown the result is false. No voice file exists for "hint_key", and
    // the check further down expects none to be playing.
    EXPECT_FALSE(vm->ShowTextHintDialog(u"hint_key", 512.0f, 300.0f));
    CBalloonRecorder* b = LastBalloon(*cur);
    ASSERT_NE(b, nullptr);
    // The hint balloon's id is the template id with "Dialog" appended.
    EXPECT_EQ(std::u16string(b->GetID()), u"blmsg_DefTextHintDialog");
    EXPECT_EQ(std::u16string(b->m_strText.GetText()), u"Look under the rug");
    // Placed at the point, not kept on the screen, no voice.
    CGVec3 pos;
    b->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 512.0f);
    EXPECT_FLOAT_EQ(pos.y, 300.0f);
    EXPECT_FALSE(sound->IsFxPlaying(u"hint_key"));
}

TEST_F(CDialogTest, LockedFrameShowsItsMessageAtTheLockObject) {
    SetText(u"locked_text", u"It is locked");
    AddBalloonTemplate(u"blmsg_default");
    ASSERT_NO_FATAL_FAILURE(EnterLockedOther(u"locked_text"));

    // Four ticks of 0.3 s make 1.2 s and show nothing yet. One more tick of 0.1 s, 1.3 s in all,
    // brings the lock balloon, so the delay falls between the two.
    for (int i = 0; i < 4; ++i)
        Tick(0.3f);
    EXPECT_EQ(other->FindChild(u"__blmsg_lock"), nullptr);
    Tick(0.1f);
    CBalloonRecorder* b = LastBalloon(*other);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b->GetID()), u"__blmsg_lock");
    CGVec3 pos;
    b->GetPos(pos);
    // (200, 120) is the point the lock message is expected at, the position set up by
    // EnterLockedOther.
    EXPECT_FLOAT_EQ(pos.x, 200.0f);
    EXPECT_FLOAT_EQ(pos.y, 120.0f);
}

// Source 1 uses the event's own m_vPos (11, 12). Source 2 uses the mouse position and source 3 the
// last click. Source 4 uses the named object's position and falls back to m_vPos when that object
// is missing. Source 5 gives (0, 0).
TEST_F(CDialogTest, DialogEventPlacesItsPointByEachSourceAndIsAlwaysProcessed) {
    SetText(u"msg", u"Hi");
    AddBalloonTemplate(u"blmsg_default");
    AddRect(*cur, u"anchor", 0)->SetPos(300.0f, 200.0f, 0.0f);
    vm->SetMousePos(40.0f, 50.0f);
    vm->SetLastClickPos(60.0f, 70.0f);
    struct Row {
        int32_t source;
        const char16_t* anchor;
        float x, y;
    };
    const Row rows[] = {
        {1, nullptr, 11.0f, 12.0f},     {2, nullptr, 40.0f, 50.0f}, {3, nullptr, 60.0f, 70.0f},
        {4, u"anchor", 300.0f, 200.0f}, {4, u"gone", 11.0f, 12.0f}, {5, nullptr, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        auto e = MakeEvent<CGShowDialogEvent>(EGLEID_ShowDialogEvent, EGEFA_System);
        e->m_nPosSrc = row.source;
        e->m_vPos = CGVec3{11.0f, 12.0f, 0.0f};
        e->m_blPosByAppendix = false;
        e->m_strLocID.Assign(u"msg");
        if (row.anchor) e->SetLOID(row.anchor);
        // Each row's balloon closes the previous one, so LastBalloon reads the balloon just made.
        vm->SendEvent(e.Get(), nullptr);
        EXPECT_TRUE(e->IsProcessed());
        CGVec3 pos;
        LastBalloon(*cur)->GetPos(pos);
        EXPECT_FLOAT_EQ(pos.x, row.x);
        EXPECT_FLOAT_EQ(pos.y, row.y);
    }
    // Processed even when nothing could be shown.
    auto e = MakeEvent<CGShowDialogEvent>(EGLEID_ShowDialogEvent, EGEFA_System);
    e->m_strLocID.Assign(u"no_such_text");
    e->m_strTemplateDlgName.Assign(u"no_such_template");
    // Neither the text nor the template exists, yet the event still ends up marked processed.
    vm->SendEvent(e.Get(), nullptr);
    EXPECT_TRUE(e->IsProcessed());
}

TEST_F(CDialogTest, CloseAllCommandClosesTheCurrentFrameThenTheRoot) {
    for (auto [frame, id] : {std::pair{cur.Get(), u"in_cur"}, std::pair{root.Get(), u"in_root"}}) {
        auto* b = new CBalloonRecorder();
        b->SetID(id);
        b->m_blModal = true;
        b->m_nFlags = EGLevObjFlags_Visible;
        frame->AddChild(b);
        b->Release();
    }
    journal.clear();
    auto close = CmdEvent(EGCEC_CloseAllModalDialogs);
    vm->SendEvent(close.Get(), nullptr);
    EXPECT_TRUE(close->IsProcessed());
    // The current frame's balloons are closed before the root's, and each balloon is closed and
    // then hidden.
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"in_cur.Close", u"in_cur.Visible-", u"in_root.Close",
                                                    u"in_root.Visible-"}));
}

} // namespace
