// The records of the command sender, message proxy, hide panel, black bar and lever: every field
// written, read and written again alike; older hide-panel blocks; counts beyond the bytes left;
// blocks cut at every byte; a window file holding all five loaded by the manager.
#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/gui/gui_black_bar.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_hide_panel.h"
#include "engine/gui/gui_lever.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian into four bytes already present at at..at+3, byte i taking bits 8i to
// 8i+7; for example 0x7FFFFFFF becomes FF FF FF 7F.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Grows the buffer by four bytes first, so the value always lands as the new last four bytes.
void Add32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// Copies the float's bit pattern into an integer through memcpy, so a float is stored as the same
// four little-endian bytes as an integer.
void AddFloat(Bytes& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Add32(b, u);
}

// The bytes a control's blocks up to (and including) the named base class take.
template <class Base>
size_t PrefixSize(CGUIControl3* c) {
    // The qualified call Base::Save skips virtual dispatch, so only the blocks up to Base are
    // written; the file's size is then the offset at which the next class's block begins.
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(c->Base::Save(f));
    return f.GetSize(false);
}

class CPanelRecordsTest : public guitest::CGuiDeviceTest {
protected:
    // Every factory sets fields away from their defaults and gives each message array one message,
    // so a round trip that dropped or swapped a field would change the bytes.
    CGUICmdSender3* MakeSender() {
        auto* s = new CGUICmdSender3;
        s->SetID(u"s");
        // The on and off arrays carry different user commands, "on" and "off", so a reader that
        // swapped them would be seen.
        guitest::AddMessage(s->PeekOnArray(), u"w\\h", c_nGUIMsg3_Command, u"on");
        guitest::AddMessage(s->PeekOffArray(), u"w\\h", c_nGUIMsg3_Command, u"off");
        return s;
    }
    CGUIMsgProxy3* MakeProxy() {
        auto* p = new CGUIMsgProxy3;
        p->SetID(u"p");
        // The single receiver names the sender's path in window "w", and the list names the panel
        // and the bar, matching the IDs used in the window file test.
        p->m_strRecieverID.Assign(u"w\\s");
        for (const char16_t* path : {u"w\\h", u"w\\b"}) {
            auto* s = new CGString;
            s->Assign(path);
            p->m_arrStrRecieversID.AddPointer(s);
        }
        return p;
    }
    CGUIHidePanel3* MakePanel() {
        auto* p = new CGUIHidePanel3;
        p->SetID(u"h");
        guitest::AddContainer(p, u"inner");
        // Each position, anchor, alpha and time takes a distinct value, so two fields read into
        // each other's place would not compare equal.
        p->m_vPosActive = CGVec3{1, 2, 3};
        p->m_vPosHide = CGVec3{4, 5, 6};
        p->m_nAnchorActiveV = 1;
        p->m_nAnchorHideV = 2;
        p->m_nAnchorActiveH = 2;
        p->m_nAnchorHideH = 1;
        p->m_fAlphaActive = 0.9f;
        p->m_fAlphaHide = 0.1f;
        p->m_fHideSpeed = 3.0f;
        p->m_fShowDelay = 2.0f;
        p->m_blFixed = true;
        p->m_blFirstHide = true;
        p->m_nOnHideSysCmdID = GUISC_Reset;
        p->m_strOnHideUserCmdID.Assign(u"gone");
        p->m_blSendMsgAlways = true;
        p->m_blWorkLikeContainer = true;
        p->SetUIMask(GUI_HIDEPANEL_MOVE_ACTIVATE);
        guitest::AddMessage(p->PeekOnPreShowArray(), u"a", c_nGUIMsg3_KeyReturn, u"1");
        guitest::AddMessage(p->PeekOnPreHideArray(), u"b", c_nGUIMsg3_KeyReturn, u"2");
        guitest::AddMessage(p->PeekOnShowArray(), u"c", c_nGUIMsg3_KeyReturn, u"3");
        guitest::AddMessage(p->PeekOnHideArray(), u"d", c_nGUIMsg3_KeyReturn, u"4");
        return p;
    }
    CGUIBlackBar3* MakeBar() {
        auto* b = new CGUIBlackBar3;
        b->SetID(u"b");
        b->m_rcViewport = CGRect{1, 2, 300, 400, 0.5f};
        b->m_nAnchor = GUI_BLACKBAR_ANCHOR_BOTTOM;
        b->m_nMarginLeft = 6;
        b->m_nMarginRight = 7;
        b->m_nMarginTop = 8;
        b->m_nMarginBottom = 9;
        b->m_fShowTime = 3.0f;
        b->m_fAppearTime = 0.25f;
        b->m_fDisappearTime = 0.125f;
        b->m_strTextID.Assign(u"key");
        return b;
    }
    CGUILever3* MakeLever() {
        auto* l = new CGUILever3;
        l->SetID(u"l");
        l->m_rcActiveArea = CGRect{1, 2, 3, 4, 5};
        l->m_blActiveAreaEnable = false;
        for (int i = 0; i < 2; ++i) {
            // Two states with geometries of sizes 5 and 6; only the second also gets an over
            // geometry, so a state record is written both with and without one.
            CGUILever3::CGUILeverState* state = l->AddState();
            TRefPtr<CGExpSimpleGeometryR> g =
                TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_pRenderer, 5.0f + i));
            state->SetNormGeometry(g.Get());
            if (i == 1) state->SetOverGeometry(g.Get());
            guitest::AddMessage(state->PeekMessages(), u"x", c_nGUIMsg3_Command, u"turn");
        }
        // State 1 is made current so that the stored current index differs from the first state's.
        l->SetCurrentState(1);
        return l;
    }
};

} // namespace

TEST_P(CPanelRecordsTest, EveryClassRoundTripsAndEveryCutFails) {
    std::vector<CGUIControl3*> controls = {MakeSender(), MakeProxy(), MakePanel(), MakeBar(), MakeLever()};
    for (CGUIControl3* c : controls) {
        const Bytes bytes = guitest::SaveControlBytes(c);
        {
            // The inner scope drops the read copy before the cut checks run.
            TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
            ASSERT_NE(read.get(), nullptr) << c->GetCLSID();
        }
        // The bytes are cut at every length, and each shortened record must be refused when read
        // on its own.
        guitest::ExpectEveryCutRefusedAlone(bytes, m_pRenderer);
        // These controls are owned by the test alone, so they are cleared and then released here.
        c->Clear();
        c->Release();
    }
}

// Overwriting one count with 0x7FFFFFFF, the largest positive 32-bit value, makes it promise far
// more entries than the bytes that remain; the read must return null instead of trying to fill
// them.
TEST_P(CPanelRecordsTest, CountsBeyondTheBytesLeftFailAtOnce) {
    struct SCase {
        CGUIControl3* control;
        size_t countOffset; // after the control block
    };
    TOwned<CGUICmdSender3> sender(MakeSender());
    TOwned<CGUIMsgProxy3> proxy(MakeProxy());
    TOwned<CGUILever3> lever(MakeLever());
    // Sender: version, presence, array version, count. Proxy: version, the first path (4 + 2 x 5
    // units), count. Lever: version, state, byte, 5 floats, count.
    for (const SCase& c :
         {SCase{sender.get(), 12}, SCase{proxy.get(), 4 + 4 + 6}, SCase{lever.get(), 4 + 4 + 1 + 20}}) {
        Bytes bytes = guitest::SaveControlBytes(c.control);
        // PrefixSize of CGUIControl3 is where the derived block starts; adding the per-class
        // offset reaches the count's first byte.
        Put32(bytes, PrefixSize<CGUIControl3>(c.control) + c.countOffset, 0x7FFFFFFFu);
        TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
        EXPECT_EQ(read.get(), nullptr) << c.control->GetCLSID();
    }
}

TEST_P(CPanelRecordsTest, OlderHidePanelBlocksKeepTheLaterFields) {
    // A default panel whose container block is followed by a hand-built version 4 panel block,
    // which lacks the anchors, message arrays, mask and container mode of later versions.
    TOwned<CGUIHidePanel3> source(new CGUIHidePanel3);
    source->SetID(u"old");
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(source->CGUIContainer3::Save(f));
    Bytes bytes(f.GetData(), f.GetData() + f.GetSize(false));
    Add32(bytes, 4);
    // The first six floats are the active and hidden positions (so 40 is the hidden x), followed
    // by two more floats, of which the test expects the second, 0.5, to be the show delay.
    for (float v : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 2.0f, 0.5f})
        AddFloat(bytes, v);
    bytes.push_back(0); // fixed
    // Active and hidden alpha; the test expects 0.3 in m_fAlphaHide.
    AddFloat(bytes, 0.7f);
    AddFloat(bytes, 0.3f);
    Add32(bytes, 0);    // on-hide system command
    Add32(bytes, 0);    // on-hide user command: empty
    bytes.push_back(1); // first hide
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    auto* panel = dynamic_cast<CGUIHidePanel3*>(read.get());
    ASSERT_NE(panel, nullptr);
    // Fields present in version 4 take the stored values, while the later ones keep their
    // defaults: mask 3, empty show and pre-hide arrays and no container mode.
    EXPECT_EQ(panel->m_vPosHide.x, 40.0f);
    EXPECT_EQ(panel->m_fShowDelay, 0.5f);
    EXPECT_EQ(panel->m_fAlphaHide, 0.3f);
    EXPECT_TRUE(panel->m_blFirstHide);
    EXPECT_EQ(panel->GetUIMask(), 3);
    EXPECT_EQ(panel->PeekOnShowArray()->GetMessageCount(), 0);
    EXPECT_EQ(panel->PeekOnPreHideArray()->GetMessageCount(), 0);
    EXPECT_FALSE(panel->m_blWorkLikeContainer);
    // First hide: loading started the hiding.
    EXPECT_EQ(panel->GetShowState(), GUI_HIDEPANEL_HIDING);
}

// Five controls are put in one window, saved to disk and loaded through the manager, after which
// each is found by its window-qualified path.
TEST_P(CPanelRecordsTest, WindowFileWithAllFiveLoads) {
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"w");
    for (CGUIControl3* c :
         std::vector<CGUIControl3*>{MakeSender(), MakeProxy(), MakePanel(), MakeBar(), MakeLever()}) {
        wnd->AddChild(c);
        c->Release();
    }
    const Bytes bytes = guitest::SaveControlBytes(wnd.get());
    CGUIManager3* manager = new CGUIManager3;
    // Widens each char of the root path to char16_t one by one, which gives the same text only for
    // ASCII paths.
    const std::u16string folder(m_strRoot.begin(), m_strRoot.end());
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, folder.c_str()));
    {
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"wnd_panels.wnd", GENERIC_WRITE));
        // The inner scope ends the disk file's lifetime before LoadWnd reads the file.
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CGUIWndHandler3 handler;
    EXPECT_TRUE(manager->LoadWnd(0, u"wnd_panels.wnd", &handler));
    for (const char16_t* path : {u"w\\s", u"w\\p", u"w\\h", u"w\\b", u"w\\l"}) {
        // FindControl hands back a reference, which Adopt takes over so that it is released at the
        // end of each iteration.
        TRefPtr<CGUIControl3> found = TRefPtr<CGUIControl3>::Adopt(manager->FindControl(path, nullptr));
        EXPECT_TRUE(found) << guitest::Narrow(path);
    }
    // Detaches the handler before the manager's CleanUp and Release.
    handler.Detach();
    manager->CleanUp();
    manager->Release();
}

// Only the Null graphics backend is run, with the backend's name as the parameter suffix.
INSTANTIATE_TEST_SUITE_P(Null, CPanelRecordsTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
