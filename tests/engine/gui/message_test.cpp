// Messages: the base control's own handling, sends and posts up the chain, the posted-message
// queues, message arrays and the editor properties of messages.
#include "tests/engine/gui/gui_test_util.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace guitest;

namespace {

// Wraps SendMessage with no text argument, so a case needs only the target, message and, when it
// matters, the command and flags. The control's answer is returned unchanged.
bool Send(CGUIControl3* c, const char16_t* target, int32_t msg, int32_t cmd = 0, int32_t flags = 0) {
    return c->SendMessage(target, msg, cmd, nullptr, flags);
}

// Same shape as Send, but through PostMessage, so a control with a queue on the way up can hold
// the message instead of acting on it.
bool Post(CGUIControl3* c, const char16_t* target, int32_t msg, int32_t cmd = 0, int32_t flags = 0) {
    return c->PostMessage(target, msg, cmd, nullptr, flags);
}

} // namespace

// Each table row builds a fresh leaf, sets its GUI flags to exactly guiBefore and calls
// HandleMessage directly, so only the base control's own handling is measured, with no parent or
// handler involved.
TEST(GuiMessages, BaseHandlingActsOnItsCommands) {
    struct SCase {
        const char* name;
        const char16_t* leafId; // null: the ID never held text
        const char16_t* target;
        int32_t msg, cmd, flags;
        int32_t guiBefore;
        bool handled;
        int32_t guiAfter;
        int32_t stateAfter;
    };
    // Short names keep the rows on one line. D is a state flag, not a GUI flag, so it only ever
    // appears in the stateAfter column.
    const int32_t V = GUI_FLAG_VISIBLE, UI = GUI_FLAG_WANT_UI, TU = GUI_FLAG_WANT_TU, D = GUI_STATE_DISABLED;
    const int32_t C = c_nGUIMsg3_Command;
    // The rows pin down the target rule. A named leaf acts only on its own ID, or on a null target
    // as in the Hide row. An empty target reaches only a leaf with an empty or never-set ID, and a
    // leaf whose ID was never set acts on any target, even "zz". Visible hides on flags 0 and
    // shows on any other value, for example 5.
    const SCase cases[] = {
        {"Visible 0 hides", u"b", u"b", C, GUISC_Visible, 0, V, true, 0, 0},
        {"Visible 5 shows", u"b", u"b", C, GUISC_Visible, 5, 0, true, V, 0},
        {"Show", u"b", u"b", C, GUISC_Show, 0, 0, true, V, 0},
        {"Hide", u"b", nullptr, C, GUISC_Hide, 0, V | UI, true, UI, 0},
        {"Invert", u"b", u"b", C, GUISC_InvertShowHide, 0, V, true, 0, 0},
        {"Invert back", u"b", u"b", C, GUISC_InvertShowHide, 0, 0, true, V, 0},
        {"Disable", u"b", u"b", C, GUISC_Disable, 0, V, true, V, D},
        {"WantUI_On", u"b", u"b", C, GUISC_WantUIOn, 0, V, true, V | UI, 0},
        {"WantUI_Off", u"b", u"b", C, GUISC_WantUIOff, 0, V | UI, true, V, 0},
        {"WantTU_On", u"b", u"b", C, GUISC_WantTUOn, 0, V, true, V | TU, 0},
        {"WantTU_Off", u"b", u"b", C, GUISC_WantTUOff, 0, V | TU, true, V, 0},
        {"RecalcLayout is unhandled", u"b", u"b", C, GUISC_RecalcLayout, 0, V, false, V, 0},
        {"other target", u"b", u"a", C, GUISC_Hide, 0, V, false, V, 0},
        {"empty target, named control", u"b", u"", C, GUISC_Hide, 0, V, false, V, 0},
        {"empty target, empty ID", u"", u"", C, GUISC_Hide, 0, V, true, 0, 0},
        {"empty target, ID never set", nullptr, u"", C, GUISC_Hide, 0, V, true, 0, 0},
        {"any target, ID never set", nullptr, u"zz", C, GUISC_Hide, 0, V, true, 0, 0},
        {"unknown command", u"b", u"b", C, GUISC_AnimPlay, 0, V, false, V, 0},
        {"other message", u"b", u"b", c_nGUIMsg3_MouseMoved, GUISC_Hide, 0, V, false, V, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<CTestLeaf> leaf(new CTestLeaf(c.leafId));
        // Clearing the low eight flag bits first drops whatever flags the leaf starts with, so
        // guiAfter can be compared exactly.
        leaf->ModifyGUIFlags(0xFF, 0);
        leaf->ModifyGUIFlags(0, c.guiBefore);
        EXPECT_EQ(leaf->HandleMessage(c.target, c.msg, c.cmd, nullptr, c.flags), c.handled);
        EXPECT_EQ(leaf->GetGUIFlags(), c.guiAfter);
        EXPECT_EQ(leaf->GetStateFlags(), c.stateAfter);
    }
    // Enable and SetText are checked outside the table because they need a disabled start state or
    // a text pointer, which the rows do not carry.
    TOwned<CTestLeaf> leaf(new CTestLeaf(u"t"));
    leaf->ModifyStateFlags(0, GUI_STATE_DISABLED);
    EXPECT_TRUE(leaf->HandleMessage(u"t", c_nGUIMsg3_Command, GUISC_Enable, nullptr, 0));
    EXPECT_EQ(leaf->GetStateFlags(), 0);
    EXPECT_TRUE(leaf->HandleMessage(u"t", c_nGUIMsg3_SetText, 0, u"hello", 0));
    EXPECT_EQ(Narrow(leaf->GetText()), "hello");
}

TEST(GuiMessages, SendsTravelThroughHandlersAndParents) {
    TOwned<CGUIContainer3> w(new CGUIContainer3);
    w->SetID(u"w");
    CTestLeaf* b = AddLeaf(w.get(), u"b");
    CTestHandler wh, bh;
    // Only the parent has a handler at first, so anything b passes on is recorded by wh with the
    // target it carried.
    wh.Attach(w.get());

    // Without a handler the message goes to the parent; a target of another ID travels on.
    EXPECT_TRUE(Send(b, u"x", c_nGUIMsg3_Command, GUISC_Hide));
    EXPECT_TRUE(b->GetGUIFlags() & GUI_FLAG_VISIBLE);
    ASSERT_EQ(wh.m_arrMessages.size(), 1u);
    EXPECT_EQ(wh.m_arrMessages[0].ctrl, "x");
    // A null target is handled by the first control that acts.
    EXPECT_TRUE(Send(b, nullptr, c_nGUIMsg3_Command, GUISC_Hide));
    EXPECT_FALSE(b->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_EQ(wh.m_arrMessages.size(), 1u);

    // An answer of 1 from b's handler ends the trip at b. With 0, the next send also reaches w's
    // handler.
    bh.Attach(b);
    bh.m_nAnswer = 1;
    EXPECT_TRUE(Send(b, u"x", c_nGUIMsg3_MouseClicked));
    EXPECT_EQ(bh.m_arrMessages.size(), 1u);
    EXPECT_EQ(wh.m_arrMessages.size(), 1u);
    bh.m_nAnswer = 0;
    EXPECT_TRUE(Send(b, u"x", c_nGUIMsg3_MouseClicked));
    EXPECT_EQ(bh.m_arrMessages.size(), 2u);
    EXPECT_EQ(wh.m_arrMessages.size(), 2u);
    // RecalcLayout is done and still travels on.
    EXPECT_TRUE(Send(b, u"b", c_nGUIMsg3_Command, GUISC_RecalcLayout));
    EXPECT_EQ(bh.m_arrMessages.size(), 3u);
    EXPECT_EQ(wh.m_arrMessages.back().cmd, GUISC_RecalcLayout);
    // The lock bit posts instead: past b's handler, into the parent's queue.
    w->CreateMessageQueue();
    b->SetHandlerFlags(GUI_HANDLER_LOCK);
    EXPECT_TRUE(Send(b, u"x", c_nGUIMsg3_MouseClicked));
    EXPECT_EQ(bh.m_arrMessages.size(), 3u);
    EXPECT_EQ(w->GetQueuedMessageCount(), 1);
    bh.Detach();
    wh.Detach();
}

TEST(GuiMessages, PostsStopAtTheFirstQueueAndDeliverOnePerUpdate) {
    TOwned<CGUIContainer3> w(new CGUIContainer3);
    w->SetID(u"w");
    CGUIContainer3* a = AddContainer(w.get(), u"a");
    CTestLeaf* b = AddLeaf(a, u"b");
    // Both containers get queues, but a is nearer to b, so all three posts stop in a's queue and
    // w's stays empty. Posting alone never calls the handler.
    w->CreateMessageQueue();
    a->CreateMessageQueue();
    CTestHandler ah;
    ah.Attach(a);
    ah.m_nAnswer = 1;

    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Post(b, u"x", c_nGUIMsg3_MouseClicked, 0, i));
    EXPECT_EQ(a->GetQueuedMessageCount(), 3);
    EXPECT_EQ(w->GetQueuedMessageCount(), 0);
    EXPECT_TRUE(ah.m_arrMessages.empty());

    // While a is locked, neither an update nor an explicit ProcessPostedMessages hands a queued
    // message to its handler.
    a->SetHandlerFlags(GUI_HANDLER_LOCK);
    a->Update(0.1f);
    a->ProcessPostedMessages();
    EXPECT_TRUE(ah.m_arrMessages.empty());
    a->SetHandlerFlags(0);
    // Once unlocked, each Update delivers exactly one message in posting order. The flags field
    // carries the loop index, so the i-th delivery must show flags i.
    for (int32_t i = 0; i < 3; ++i) {
        a->Update(0.1f);
        ASSERT_EQ(ah.m_arrMessages.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(ah.m_arrMessages[i].flags, i);
    }
    // Unhandled posts go on to the parent's queue.
    ah.m_nAnswer = 0;
    // With a's handler answering 0, the update that delivers this post moves it on into w's queue.
    Post(b, u"x", c_nGUIMsg3_MouseClicked);
    a->Update(0.1f);
    EXPECT_EQ(w->GetQueuedMessageCount(), 1);
    ah.Detach();
}

TEST(GuiMessages, ProcessingEmptiesChildrenFirstAndStopsAtWhatWasQueued) {
    TOwned<CGUIContainer3> w(new CGUIContainer3);
    w->SetID(u"w");
    CGUIContainer3* a = AddContainer(w.get(), u"a");
    w->CreateMessageQueue();
    a->CreateMessageQueue();
    std::vector<std::string> log;
    CTestHandler wh, ah;
    wh.m_strTag = "w";
    ah.m_strTag = "a";
    wh.m_pSharedLog = ah.m_pSharedLog = &log;
    wh.m_nAnswer = ah.m_nAnswer = 1;
    wh.Attach(w.get());
    ah.Attach(a);
    Post(w.get(), u"x", c_nGUIMsg3_KeyEsc);
    Post(a, u"x", c_nGUIMsg3_MouseClicked);
    // w and a each hold one post. Processing w empties a's queue before w's own, so a's log entry
    // comes first.
    w->ProcessPostedMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"a:msg2", "w:msg4"}));

    // A handler that posts back every message it gets: each call ends after what was queued.
    ah.m_fnOnMessage = [&](const CGUIMessageRecord& m) {
        a->PostMessage(m.m_strCtrlID.GetBuffer(), m.m_nMsgID, m.m_nSysCmdID, nullptr, m.m_nFlags);
    };
    // Two posts are queued and the handler reposts each one it gets. The call handles only the two
    // present at its start and leaves the two reposts in the queue, so it cannot loop forever.
    Post(a, u"x", c_nGUIMsg3_MouseClicked);
    Post(a, u"x", c_nGUIMsg3_MouseRClicked);
    log.clear();
    a->ProcessPostedMessages();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(a->GetQueuedMessageCount(), 2);
    ah.Detach();
    wh.Detach();
}

TEST(GuiMessages, ArraysPostAndSendAll) {
    TOwned<CTestLeaf> leaf(new CTestLeaf(u"b"));
    CTestHandler h;
    h.Attach(leaf.get());
    // Each message is built, appended and its local reference released at once, which leaves the
    // array as its holder.
    auto* arr = new CGUIMessageArray;
    const auto add = [&](const char16_t* target, int32_t msg, int32_t cmd) {
        auto* m = new CGUIMessage3CPI;
        m->m_msg.m_strCtrlID.Assign(target);
        m->m_msg.m_nMsgID = msg;
        m->m_msg.m_nSysCmdID = cmd;
        arr->AppendMessage(m);
        m->Release();
    };
    add(u"x", c_nGUIMsg3_MouseClicked, 0);
    // With only the message aimed at "x", PostAll reports false. Adding the Hide aimed at "b"
    // makes it report true and hides the leaf. A null array or a null control gives false.
    EXPECT_FALSE(PostAll(arr, leaf.get()));
    add(u"b", c_nGUIMsg3_Command, GUISC_Hide);
    EXPECT_TRUE(PostAll(arr, leaf.get()));
    EXPECT_EQ(h.m_arrMessages.size(), 2u);
    EXPECT_FALSE(leaf->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_FALSE(PostAll(arr, nullptr));
    EXPECT_FALSE(PostAll(nullptr, leaf.get()));

    // Outside any window there is no manager: nothing is sent.
    leaf->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    EXPECT_FALSE(SendAll(arr, leaf.get()));
    EXPECT_EQ(h.m_arrMessages.size(), 2u);
    EXPECT_TRUE(leaf->GetGUIFlags() & GUI_FLAG_VISIBLE);
    arr->Release();
    h.Detach();
}

TEST(GuiMessages, MessagePropertiesUseTheTables) {
    auto* m = new CGUIMessage3CPI;
    ASSERT_EQ(m->GetParamCount(), 5);
    const char* names[] = {"m_strCtrlID", "m_nMsgID", "m_nSysCmdID", "m_strUserCmdID", "m_nFlags"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Narrow(m->GetParamName(i)), names[i]);
    // The enum tables fix the counts of message IDs and system commands. The command values run
    // alongside their positions, so index 33 holds 33.
    EXPECT_EQ(m->GetParamEnumCount(u"m_nMsgID"), 19);
    EXPECT_EQ(m->GetParamEnumCount(u"m_nSysCmdID"), 34);
    EXPECT_EQ(m->GetParamEnumValueType(u"m_nSysCmdID"), EPT_INT);
    EXPECT_EQ(Narrow(m->GetParamEnumNames(u"m_nSysCmdID")[11]), "Invert Show//Hide");
    EXPECT_EQ(Narrow(m->GetParamEnumNames(u"m_nMsgID")[18]), "c_nGUIMsg3_StopSound");
    EXPECT_EQ(m->GetParamEnumValues(u"m_nSysCmdID")[33], 33);

    // An EPT_ENUM value sets the integer message ID. A string value is refused there but accepted
    // by the string field m_strCtrlID.
    CEditParamValue v;
    v.m_nType = EPT_ENUM;
    v.m_nValue = 6;
    EXPECT_TRUE(m->SetParam(u"m_nMsgID", v));
    EXPECT_EQ(m->m_msg.m_nMsgID, 6);
    CEditParamValue s;
    s.SetString(u"ok");
    EXPECT_FALSE(m->SetParam(u"m_nMsgID", s));
    EXPECT_TRUE(m->SetParam(u"m_strCtrlID", s));
    EXPECT_EQ(Narrow(m->m_msg.m_strCtrlID.GetText()), "ok");
    // The integer helper from param_values sets the flags field, and GetParam reads back the same
    // number.
    testsupport::SIntValue f(42);
    EXPECT_TRUE(m->SetParam(u"m_nFlags", f));
    CEditParamValue out;
    EXPECT_TRUE(m->GetParam(u"m_nFlags", out));
    EXPECT_EQ(out.m_nValue, 42);
    m->Release();
}

TEST(GuiMessages, MessageArrayPropertyEditsTheList) {
    auto* arr = new CGUIMessageArray;
    ASSERT_EQ(arr->GetParamCount(), 1);
    EXPECT_EQ(arr->GetParamType(u"m_arrMessages"), EPT_ARRAY);
    EXPECT_EQ(Narrow(arr->GetParamCaption(u"m_arrMessages")), "Messages");
    EXPECT_EQ(arr->GetArrayElementType(u"m_arrMessages"), EPT_OBJECT);
    // AddArrayElement returns the index of the new element, and -1 for a name that is not the
    // array property.
    EXPECT_EQ(arr->AddArrayElement(u"m_arrMessages"), 0);
    EXPECT_EQ(arr->AddArrayElement(u"m_arrMessages"), 1);
    EXPECT_EQ(arr->AddArrayElement(u"other"), -1);
    arr->GetMessage(1)->m_nFlags = 9;
    EXPECT_EQ(arr->GetArraySize(u"m_arrMessages"), 2);
    CEditParamValue v;
    // The element comes back as the same object GetMessageObject(1) returns. The reference it
    // hands out is released by the caller.
    ASSERT_TRUE(arr->GetArrayElement(u"m_arrMessages", 1, v));
    CEditParams* obj = v.GetObject();
    EXPECT_EQ(obj, arr->GetMessageObject(1));
    obj->Release();
    EXPECT_FALSE(arr->GetArrayElement(u"m_arrMessages", 2, v));
    // The swap moves the message with flags 9 to index 0. An index past the end, such as 5, makes
    // the swap fail.
    EXPECT_TRUE(arr->SwapArrayElements(u"m_arrMessages", 0, 1));
    EXPECT_EQ(arr->GetMessage(0)->m_nFlags, 9);
    EXPECT_FALSE(arr->SwapArrayElements(u"m_arrMessages", 0, 5));
    // Removing index 0 leaves the other message, whose flags are 0. Index -1 is refused, and
    // ClearArray empties the list.
    EXPECT_TRUE(arr->RemoveArrayElement(u"m_arrMessages", 0));
    EXPECT_EQ(arr->GetMessage(0)->m_nFlags, 0);
    EXPECT_FALSE(arr->RemoveArrayElement(u"m_arrMessages", -1));
    EXPECT_TRUE(arr->ClearArray(u"m_arrMessages"));
    EXPECT_EQ(arr->GetMessageCount(), 0);
    arr->Release();
}
