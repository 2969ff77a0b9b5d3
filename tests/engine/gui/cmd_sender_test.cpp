// Command senders and message proxies inside a window read by a manager: what they take, what
// they send and forward, their records, and the nesting bound that ends self-addressing chains.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_hide_panel.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

void Msg(CGUIMessageArray* array, const char16_t* ctrl, int32_t msg, int32_t sys,
         const char16_t* user = nullptr, int32_t flags = 0) {
    auto* m = new CGUIMessage3CPI;
    m->m_msg.m_strCtrlID.Assign(ctrl);
    m->m_msg.m_nMsgID = msg;
    m->m_msg.m_nSysCmdID = sys;
    m->m_msg.m_nFlags = flags;
    if (user) m->m_msg.m_strUserCmdID.Assign(user);
    array->AppendMessage(m);
    m->Release();
}

template <class T>
T* Add(CGUIControl3* parent, const char16_t* id) {
    auto* c = new T;
    c->SetID(id);
    parent->AddChild(c);
    c->Release();
    return c;
}

void AddPath(CGUIMsgProxy3* proxy, const char16_t* path) {
    auto* s = new CGString;
    s->Assign(path);
    proxy->m_arrStrRecieversID.AddPointer(s);
}

CGChanelData* CmdPacket(const char16_t* cmd, const char16_t* cmd2 = nullptr) {
    auto* p = new CGCmdStringChanelData;
    p->m_strCmd.Assign(cmd);
    if (cmd2) p->m_strCmd2.Assign(cmd2);
    return p;
}

// A window "w" read into a manager, whose handler records what reaches the window.
class CWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGUIControlClasses();
        m_pManager = new CGUIManager3;
        m_pBuilt = new CGUIWnd3;
        m_pBuilt->SetID(u"w");
    }
    void TearDown() override {
        m_handler.Detach();
        if (m_pBuilt) {
            m_pBuilt->Clear();
            m_pBuilt->Release();
        }
        m_pManager->CleanUp();
        m_pManager->Release();
    }
    // Saves the built window and reads it into the manager.
    void Open() {
        std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pBuilt);
        m_pBuilt->Clear();
        m_pBuilt->Release();
        m_pBuilt = nullptr;
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        m_pWnd = m_pManager->ReadWnd(f, 0);
        ASSERT_NE(m_pWnd, nullptr);
        m_pWnd->Release();
        m_handler.Attach(m_pWnd);
    }
    template <class T>
    T* Find(const char16_t* path) {
        TRefPtr<CGUIControl3> c = TRefPtr<CGUIControl3>::Adopt(m_pManager->FindControl(path, nullptr));
        return dynamic_cast<T*>(c.Get());
    }
    // The user commands that reached the window's handler, emptied.
    std::vector<std::string> Reached() { return m_handler.TakeUserCommands(); }
    CGUIManager3* m_pManager = nullptr;
    CGUIWnd3* m_pBuilt = nullptr;
    CGUIWnd3* m_pWnd = nullptr;
    CTestHandler m_handler;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(CWiringTest, NewControlsStartFromTheirDefaults) {
    TOwned<CGUICmdSender3> s(new CGUICmdSender3);
    EXPECT_EQ(Narrow(s->GetID().GetText()), "cmd_");
    EXPECT_EQ(s->GetClassID(), 0x71a);
    EXPECT_EQ(s->GetPos().z, -10000.0f);
    EXPECT_EQ(s->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);
    TOwned<guitest::CTestLeaf> base(new guitest::CTestLeaf);
    EXPECT_EQ(s->GetParamCount(), base->GetParamCount() + 7);
    EXPECT_EQ(s->GetParamType(u"m_cmdCopyOnToOff"), EPT_COMMAND);
    EXPECT_EQ(Narrow(s->GetParamCaption(u"m_pOnCmdOffMsgArray")), "Command Off");
    TOwned<CGUIMsgProxy3> p(new CGUIMsgProxy3);
    EXPECT_EQ(Narrow(p->GetID().GetText()), "proxy_");
    EXPECT_EQ(p->GetClassID(), 0x721);
    EXPECT_EQ(p->GetPos().z, -11000.0f);
    EXPECT_EQ(p->GetParamCount(), base->GetParamCount() + 4);
    EXPECT_EQ(Narrow(p->GetParamCaption(u"m_arrStrRecieversID")), "Recievers ID");
    CEditParamValue v;
    v.m_nType = EPT_INT;
    EXPECT_TRUE(p->SetParam(u"m_strRecieverID", v));
    v.SetString(u"w\\a");
    EXPECT_TRUE(p->SetParam(u"m_strRecieverID", v));
    EXPECT_EQ(Narrow(p->m_strRecieverID.GetText()), "w\\a");
    for (int32_t cls : {25, 31}) {
        TOwned<CGUIControl3> made(CreateGUIControl(cls));
        EXPECT_NE(made.get(), nullptr) << cls;
    }
}

TEST_F(CWiringTest, SenderSendsItsListsOnCommandsPacketsAndButtons) {
    auto* s = Add<CGUICmdSender3>(m_pBuilt, u"s");
    Add<CGUIHidePanel3>(m_pBuilt, u"h");
    // "on": the panel fixed, then a message whose path finds nothing (sent by the sender itself).
    Msg(s->PeekOnArray(), u"w\\h", c_nGUIMsg3_Command, GUISC_FixHidePanel, nullptr, 1);
    Msg(s->PeekOnArray(), u"w\\missing", c_nGUIMsg3_Command, GUISC_None, u"on");
    Msg(s->PeekOffArray(), u"w\\missing", c_nGUIMsg3_Command, GUISC_None, u"off");
    Open();
    auto* sender = Find<CGUICmdSender3>(u"w\\s");
    auto* panel = Find<CGUIHidePanel3>(u"w\\h");
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(sender->PeekOnArray()->GetMessageCount(), 2);

    // A Command for another control is not taken.
    EXPECT_FALSE(sender->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_EQ(Reached(), Log{});
    EXPECT_FALSE(panel->m_blFixed);
    EXPECT_TRUE(sender->HandleMessage(u"s", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_TRUE(panel->m_blFixed);
    ASSERT_EQ(m_handler.m_arrMessages.size(), 1u);
    EXPECT_EQ(m_handler.m_arrMessages[0].ctrl, "w\\missing");
    EXPECT_EQ(Reached(), Log{"on"});
    EXPECT_TRUE(sender->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    EXPECT_EQ(Reached(), Log{"off"});

    // Packets: command strings are taken, "CmdOn" / "CmdOff" send; other kinds are refused.
    struct SCase {
        const char16_t* cmd;
        Log reached;
    };
    for (const SCase& c :
         {SCase{u"CmdOn", {"on"}}, SCase{u"CmdOff", {"off"}}, SCase{u"cmdon", {}}, SCase{u"x", {}}}) {
        TRefPtr<CGChanelData> packet = TRefPtr<CGChanelData>::Adopt(CmdPacket(c.cmd));
        EXPECT_TRUE(sender->OnChannelData(packet.Get())) << Narrow(c.cmd);
        EXPECT_EQ(Reached(), c.reached) << Narrow(c.cmd);
    }
    TRefPtr<CGChanelData> other = TRefPtr<CGChanelData>::Adopt(new CGGUIMsgChanelData);
    EXPECT_FALSE(sender->OnChannelData(other.Get()));
    EXPECT_FALSE(sender->OnChannelData(nullptr));

    // The buttons: "Copy On To Off", then the off button sends what the on button sends.
    CEditParamValue none;
    none.m_nType = EPT_COMMAND;
    panel->SetFixed(false);
    EXPECT_TRUE(sender->SetParam(u"m_cmdCopyOnToOff", none));
    EXPECT_TRUE(sender->SetParam(u"m_cmdOff", none));
    EXPECT_TRUE(panel->m_blFixed);
    EXPECT_EQ(Reached(), Log{"on"});
    EXPECT_TRUE(sender->SetParam(u"m_cmdOn", none));
    EXPECT_EQ(Reached(), Log{"on"});
    CEditParamValue read;
    EXPECT_TRUE(sender->GetParam(u"m_cmdOn", read));

    // Without its lists (cleared) the sender sends nothing.
    sender->Clear();
    EXPECT_FALSE(sender->SendOn());
    EXPECT_FALSE(sender->SendOff());
}

TEST_F(CWiringTest, ProxyForwardsToEveryReceiverFoundAndAnswersTheOr) {
    Add<CGUIHidePanel3>(m_pBuilt, u"h1");
    Add<CGUIHidePanel3>(m_pBuilt, u"h2");
    Add<CGUIContainer3>(m_pBuilt, u"c");
    auto* p1 = Add<CGUIMsgProxy3>(m_pBuilt, u"p1");
    p1->m_strRecieverID.Assign(u"w\\missing");
    AddPath(p1, u"w\\h1");
    AddPath(p1, u"w\\h2");
    auto* p2 = Add<CGUIMsgProxy3>(m_pBuilt, u"p2");
    p2->m_strRecieverID.Assign(u"w\\c");
    auto* p3 = Add<CGUIMsgProxy3>(m_pBuilt, u"p3");
    p3->m_strRecieverID.Assign(u"w\\c");
    AddPath(p3, u"w\\h1");
    Open();
    auto* h1 = Find<CGUIHidePanel3>(u"w\\h1");
    auto* h2 = Find<CGUIHidePanel3>(u"w\\h2");
    auto* proxy1 = Find<CGUIMsgProxy3>(u"w\\p1");
    ASSERT_TRUE(h1 && h2 && proxy1);
    ASSERT_EQ(proxy1->m_arrStrRecieversID.GetCount(), 2u);

    EXPECT_FALSE(proxy1->HandleMessage(u"p2", c_nGUIMsg3_Command, GUISC_FixHidePanel, nullptr, 1));
    EXPECT_FALSE(h1->m_blFixed);
    EXPECT_TRUE(proxy1->HandleMessage(u"p1", c_nGUIMsg3_Command, GUISC_FixHidePanel, nullptr, 1));
    EXPECT_TRUE(h1->m_blFixed);
    EXPECT_TRUE(h2->m_blFixed);
    // The container does not take "FixHidePanel": alone it answers false, with a panel true (no
    // window handler that would take what the container passes on).
    m_handler.Detach();
    EXPECT_FALSE(Find<CGUIMsgProxy3>(u"w\\p2")->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_FixHidePanel,
                                                              nullptr, 0));
    EXPECT_TRUE(h1->m_blFixed);
    EXPECT_TRUE(Find<CGUIMsgProxy3>(u"w\\p3")->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_FixHidePanel,
                                                             nullptr, 0));
    EXPECT_FALSE(h1->m_blFixed);

    // Packets go the same way: the panels refuse a command string, so the answer is false.
    TRefPtr<CGChanelData> packet = TRefPtr<CGChanelData>::Adopt(CmdPacket(u"x"));
    EXPECT_FALSE(proxy1->OnChannelData(packet.Get()));

    // A copy appends the receivers; the clone gets "_clone".
    TOwned<CGUIControl3> copy(proxy1->Clone());
    auto* proxyCopy = dynamic_cast<CGUIMsgProxy3*>(copy.get());
    ASSERT_NE(proxyCopy, nullptr);
    EXPECT_EQ(Narrow(proxyCopy->m_strRecieverID.GetText()), "w\\missing");
    EXPECT_EQ(proxyCopy->m_arrStrRecieversID.GetCount(), 2u);
    proxyCopy->CopyFrom(proxy1);
    EXPECT_EQ(proxyCopy->m_arrStrRecieversID.GetCount(), 4u);
}

TEST_F(CWiringTest, SelfAddressingChainsEndAtTheNestingBound) {
    // "on" turns its own sender off once: a finite chain runs whole.
    auto* s = Add<CGUICmdSender3>(m_pBuilt, u"s");
    Msg(s->PeekOnArray(), u"w\\s", c_nGUIMsg3_Command, GUISC_CommandOff);
    Msg(s->PeekOffArray(), u"w\\missing", c_nGUIMsg3_Command, GUISC_None, u"off");
    // "on" of the second sender turns itself on again: endless without the bound.
    auto* loop = Add<CGUICmdSender3>(m_pBuilt, u"loop");
    Msg(loop->PeekOnArray(), u"w\\loop", c_nGUIMsg3_Command, GUISC_CommandOn);
    Msg(loop->PeekOnArray(), u"w\\missing", c_nGUIMsg3_Command, GUISC_None, u"tick");
    // Two proxies addressing each other.
    auto* a = Add<CGUIMsgProxy3>(m_pBuilt, u"pa");
    a->m_strRecieverID.Assign(u"w\\pb");
    auto* b = Add<CGUIMsgProxy3>(m_pBuilt, u"pb");
    b->m_strRecieverID.Assign(u"w\\pa");
    Open();

    EXPECT_TRUE(Find<CGUICmdSender3>(u"w\\s")->SendOn());
    EXPECT_EQ(Reached(), Log{"off"});

    {
        testsupport::CLogCapture log;
        Find<CGUICmdSender3>(u"w\\loop")->SendOn();
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.Has(u"CGUICmdSender3::SendOn"));
        EXPECT_EQ(Reached().size(), static_cast<size_t>(kGUIMaxSendNesting));
    }
    {
        testsupport::CLogCapture log;
        Find<CGUIMsgProxy3>(u"w\\pa")->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_None, u"ping", 0);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.Mentions(u"\"pa\""));
        m_handler.m_arrMessages.clear();
    }
    {
        testsupport::CLogCapture log;
        TRefPtr<CGChanelData> packet = TRefPtr<CGChanelData>::Adopt(CmdPacket(u"x"));
        EXPECT_FALSE(Find<CGUIMsgProxy3>(u"w\\pa")->OnChannelData(packet.Get()));
        EXPECT_EQ(log.lines.size(), 1u);
    }
}
