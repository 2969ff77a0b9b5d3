// The GUI manager's window list (ordering, activation, closing, update), drawing passes, window
// handlers, data blocks, window sound routing, strings and channel data.
#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/scramble.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/render_callback.h"
#include "engine/scene/level.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a window with the given ID and depth, gives it a container child "a", saves it to a
// memory file and returns the saved bytes. Tests feed these bytes to the manager's readers, so
// each window goes through the manager's own load path. LoadWnd's test writes them to disk
// instead. The window is cleared and released once saved, so the bytes are all that is left of it.
Bytes WindowBytes(const char16_t* id, float z = 0) {
    auto* wnd = new CGUIWnd3;
    wnd->SetID(id);
    wnd->SetPos(CGVec3{0, 0, z});
    AddContainer(wnd, u"a");
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(wnd->Save(f));
    wnd->Clear();
    wnd->Release();
    return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
}

// A manager holding windows read from bytes; cleaned up at the end.
class CManagerScope {
public:
    // Control classes are registered before any window is read, so the saved container child can
    // be rebuilt by its class.
    CManagerScope() : m_pManager(new CGUIManager3) { RegisterGUIControlClasses(); }
    // CleanUp runs before Release, so the manager lets go of its listed windows while it is still
    // alive.
    ~CManagerScope() {
        m_pManager->CleanUp();
        m_pManager->Release();
    }
    // The window read and listed (borrowed), or null.
    CGUIWnd3* Add(const char16_t* id, int32_t flags = 0) {
        // Each window is saved and read back with the given flags, so a Topmost or Modal flag
        // takes effect as it would for a loaded window. The manager keeps its own reference, so
        // the local one is dropped. The returned pointer stays valid only while the manager still
        // lists the window.
        const Bytes bytes = WindowBytes(id);
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Writing left the position at the end, so ReadWnd would find nothing without this rewind.
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        CGUIWnd3* wnd = m_pManager->ReadWnd(f, flags);
        if (wnd) wnd->Release();
        return wnd;
    }
    // Window IDs in the manager's list order. GetWnd hands back a counted reference, which is why
    // each window is released after its ID is read.
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < m_pManager->GetWndCount(); ++i) {
            CGUIWnd3* w = m_pManager->GetWnd(i);
            out.push_back(Narrow(w->GetID().GetText()));
            w->Release();
        }
        return out;
    }
    // Lets a test call manager methods straight through the scope, as in m->Render().
    CGUIManager3* operator->() const { return m_pManager; }
    CGUIManager3* m_pManager;
};

// A bare window handler with only the base behaviour, used for its modal counter, hide animations
// and window closing.
class CModalHandler : public CGUIWndHandler3 {};

// A leaf of a registered class (21 while a test registers it): 100 x 50 from its origin.
class CRectLeaf : public CTestLeaf {
public:
    // CLSID 21 lets a saved CRectLeaf be rebuilt, but only while factory 21 is registered.
    CRectLeaf() : CTestLeaf(u"rect", CGRect{0, 0, 100, 50, 0}) { m_nCLSID = 21; }
};

// The factory registered under class 21 while the centring test reads its window.
CGUIControl3* CreateRectLeaf() {
    return new CRectLeaf;
}

} // namespace

// After A is activated the list reads T, A, B, so the topmost window stays first. In depth, A is
// given -100, nearest of all and ahead even of T at -99, while B falls back to -79.
TEST(GuiManager, ActivationOrdersTheWindows) {
    CManagerScope m;
    CGUIWnd3* a = m.Add(u"A");
    CGUIWnd3* b = m.Add(u"B");
    CGUIWnd3* t = m.Add(u"T", GUI_WND_TOPMOST);
    // A Topmost window is active at load.
    EXPECT_EQ(m->PeekActiveWnd(), t);
    ASSERT_TRUE(m->ActivateWnd(a));
    EXPECT_EQ(m.Order(), (std::vector<std::string>{"T", "A", "B"}));
    EXPECT_EQ(t->GetPos().z, -99.0f);
    EXPECT_EQ(a->GetPos().z, -100.0f);
    EXPECT_EQ(b->GetPos().z, -79.0f);
    // Keyboard focus follows activation.
    EXPECT_EQ(m->PeekKeyboardWnd(), a);

    // Closing another window keeps the active one; closing the active one activates the first.
    ASSERT_TRUE(m->CloseWnd(b));
    EXPECT_EQ(m->PeekActiveWnd(), a);
    ASSERT_TRUE(m->CloseWnd(a));
    // Closing the active window hands activation to the first window left in the list, here T.
    EXPECT_EQ(m->PeekActiveWnd(), t);
    EXPECT_EQ(m.Order(), (std::vector<std::string>{"T"}));
    // Null windows are refused by both calls.
    EXPECT_FALSE(m->CloseWnd(nullptr));
    EXPECT_FALSE(m->ActivateWnd(nullptr));

    // A window read with the Modal flag becomes active at once, like a Topmost one.
    CGUIWnd3* modal = m.Add(u"M", GUI_WND_MODAL);
    EXPECT_EQ(m->PeekActiveWnd(), modal);
}

// Handler updates need both the window's WANT_TU flag and the manager's window-update flag. The
// first argument of ModifyGUIFlags and ModifyFlags clears bits and the second sets them.
TEST(GuiManager, WindowsAreUpdatedOnlyWithTheFlagAndWantTU) {
    CManagerScope m;
    CGUIWnd3* a = m.Add(u"A");
    CGUIWnd3* b = m.Add(u"B");
    // B loses WANT_TU, so its handler never counts an update.
    b->ModifyGUIFlags(GUI_FLAG_WANT_TU, 0);
    CTestHandler ha, hb;
    ha.Attach(a);
    hb.Attach(b);
    a->SetHandlerFlags(GUI_HANDLER_ON_UPDATE);
    b->SetHandlerFlags(GUI_HANDLER_ON_UPDATE);
    m->Update(0.1f);
    EXPECT_EQ(ha.m_nUpdates, 1);
    EXPECT_EQ(hb.m_nUpdates, 0);
    // With the manager's window-update flag cleared, even A stops getting updates, and its count
    // stays at 1.
    m->ModifyFlags(GUI_MGR_WINDOW_UPDATE, 0);
    m->Update(0.1f);
    EXPECT_EQ(ha.m_nUpdates, 1);
    ha.Detach();
    hb.Detach();
}

TEST(GuiManager, WindowHandlersRunTheModalLoop) {
    CManagerScope m;
    CGUIWnd3* w = m.Add(u"W");
    {
        CModalHandler h;
        ASSERT_TRUE(h.Attach(w));
        // Over 50 steps of 0.05 s (2.5 s) the fade hides the window, and with false the counter is
        // left at 1.
        h.SetModalCounter(1);
        h.HideFade(false);
        for (int i = 0; i < 50; ++i)
            m->Update(0.05f);
        EXPECT_FALSE(w->GetGUIFlags() & GUI_FLAG_VISIBLE);
        EXPECT_EQ(h.GetModalCounter(), 1);
        // With true, the scale hide drops the counter to 0 on the second 0.125 s step but not on
        // the first. So it ends after more than 0.125 s and within 0.25 s.
        h.HideScale(true);
        m->Update(0.125f);
        EXPECT_EQ(h.GetModalCounter(), 1);
        m->Update(0.125f);
        EXPECT_EQ(h.GetModalCounter(), 0);
        h.SetModalCounter(1);
        h.OnAnimDone(0);
        h.OnAnimDone(2);
        EXPECT_EQ(h.GetModalCounter(), 1);
        // GetWnd returns a counted reference, which Adopt takes over without adding another.
        TRefPtr<CGUIWnd3> got = TRefPtr<CGUIWnd3>::Adopt(h.GetWnd());
        EXPECT_EQ(got.Get(), w);
        // A window handler takes windows only.
        CModalHandler other;
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        // Attaching to a container fails and leaves the handler with no control at all.
        EXPECT_FALSE(other.Attach(box.get()));
        EXPECT_EQ(other.PeekControl(), nullptr);
    }
    // The handler's end closed its window.
    EXPECT_EQ(m->GetWndCount(), 0);
}

TEST(GuiManager, WindowsRouteSoundMessagesAndPassOnOthers) {
    CManagerScope m;
    CGUIWnd3* pause = m.Add(u"wnd_pause.wnd");
    CTestHandler h;
    h.Attach(pause);
    // Without palette or sound manager the sound messages are still answered.
    EXPECT_TRUE(pause->HandleMessage(nullptr, c_nGUIMsg3_PlayFx, 0, u"click", 0));
    EXPECT_TRUE(pause->HandleMessage(nullptr, c_nGUIMsg3_StopSound, 0, nullptr, 0));
    // Messages addressed to another window are not handled here: both return false, and the Hide
    // command leaves this window visible.
    EXPECT_FALSE(pause->HandleMessage(u"wnd_options.wnd", c_nGUIMsg3_PlayFx, 0, u"click", 0));
    EXPECT_FALSE(pause->HandleMessage(u"wnd_options.wnd", c_nGUIMsg3_Command, GUISC_Hide, nullptr, 0));
    EXPECT_TRUE(pause->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_EQ(pause->GetParamCount(), 38);
    h.Detach();
}

TEST(GuiManager, StringsAndChannelData) {
    CManagerScope m;
    // A missing localised string falls back to its own key, while a null key gives null.
    // FindLocString, unlike GetLocString, gives null for a missing key.
    EXPECT_EQ(Narrow(m->GetLocString(u"missing")), "missing");
    EXPECT_EQ(m->GetLocString(nullptr), nullptr);
    EXPECT_EQ(m->FindLocString(u"missing"), nullptr);
    EXPECT_EQ(m->GetLocInt(u"missing"), 0);
    // No font is found before any fonts are loaded.
    EXPECT_EQ(m->GetFont(u"Font_big"), nullptr);

    CGUIWnd3* w = m.Add(u"w");
    // FindChild's counted reference is adopted, so leaving the test releases it.
    TRefPtr<CGUIControl3> a = TRefPtr<CGUIControl3>::Adopt(w->FindChild(u"a"));
    ASSERT_TRUE(a);
    CTestHandler ha;
    ha.Attach(a.Get());
    ha.m_nAnswer = 1;

    // One packet carries two MouseClicked messages to the path w\a, flagged 1 and 2, so the order
    // they arrive in can be checked.
    auto* packet = new CGGUIMsgChanelData;
    for (int32_t flags : {1, 2}) {
        auto* msg = new CGUIMessage3CPI;
        msg->m_msg.m_strCtrlID.Assign(u"w\\a");
        msg->m_msg.m_nMsgID = c_nGUIMsg3_MouseClicked;
        msg->m_msg.m_nFlags = flags;
        packet->GetMessageArray()->AppendMessage(msg);
        msg->Release();
    }
    packet->m_nHdl = EGCDH_ToSystem;
    // ToSystem delivery hands both messages to a's handler in packet order, yet the call still
    // returns false. A named channel and a null packet also return false.
    EXPECT_FALSE(m->OnChanelData(packet, nullptr));
    ASSERT_EQ(ha.m_arrMessages.size(), 2u);
    EXPECT_EQ(ha.m_arrMessages[0].flags, 1);
    EXPECT_EQ(ha.m_arrMessages[1].flags, 2);
    EXPECT_EQ(ha.m_arrMessages[0].ctrl, "a");
    EXPECT_FALSE(m->OnChanelData(packet, u"channel"));
    EXPECT_FALSE(m->OnChanelData(nullptr, nullptr));

    // Addressed by path and object with the Post method, the packet is accepted. Still, a's
    // handler has no new message when the call returns.
    packet->m_nHdl = EGCDH_ToObject;
    packet->m_nMethod = EGCDM_Post;
    packet->m_strAddrPath.Assign(u"w");
    packet->m_strAddrObj.Assign(u"a");
    EXPECT_TRUE(m->OnChanelData(packet, nullptr));
    EXPECT_EQ(ha.m_arrMessages.size(), 2u);
    packet->Release();

    // SendAll: a message whose path names a control goes to it, another through the sender.
    auto* arr = new CGUIMessageArray;
    for (const char16_t* target : {u"w\\a", u"nowhere"}) {
        auto* msg = new CGUIMessage3CPI;
        msg->m_msg.m_strCtrlID.Assign(target);
        msg->m_msg.m_nMsgID = c_nGUIMsg3_KeyReturn;
        arr->AppendMessage(msg);
        msg->Release();
    }
    // W's handler is attached, so the message to "nowhere" has a window above the sender. Per the
    // checks below it still reaches a's handler as messages 3 and 4.
    CTestHandler hw;
    hw.Attach(w);
    EXPECT_TRUE(SendAll(arr, a.Get()));
    ASSERT_EQ(ha.m_arrMessages.size(), 4u);
    EXPECT_EQ(ha.m_arrMessages[2].ctrl, "a");
    EXPECT_EQ(ha.m_arrMessages[3].ctrl, "nowhere");
    arr->Release();
    hw.Detach();

    // With no level hosted, sending channel data to a level and running a level system command
    // both fail.
    EXPECT_FALSE(m->SendChanelDataToLevel(nullptr, nullptr));
    EXPECT_FALSE(m->ExecLevelSysCommand(u"SysCmd_BtnHelp"));
    ha.Detach();
}

TEST(GuiDataBlocks, StoreApplyAndReadBack) {
    RegisterGUIControlClasses();
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    box->SetID(u"box");
    AddLeaf(box.get(), u"one");
    CTestLeaf* two = AddLeaf(box.get(), u"two");
    AddLeaf(box.get(), u"three");
    // Only "two" gets the save-data-block flag, so the container's block holds exactly one child.
    two->ModifyGUIFlags(0, GUI_FLAG_SAVE_DATA_BLOCK);
    box->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    CGUIControlDataBlock* block = box->CreateDataBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetKind(), GUI_BLOCK_CONTAINER);
    // The cast is checked by the kind asserted just above.
    auto* tree = static_cast<CGUIContainerDataBlock*>(block);
    ASSERT_EQ(tree->GetChildCount(), 1);
    EXPECT_EQ(Narrow(tree->GetChild(0)->m_strID.GetText()), "two");

    // Stored hidden, shown, applied: hidden again; the child gets its own flags back.
    box->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    two->ModifyGUIFlags(GUI_FLAG_WANT_UI, 0);
    ASSERT_TRUE(box->ApplyDataBlock(block));
    EXPECT_FALSE(box->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_TRUE(two->GetGUIFlags() & GUI_FLAG_WANT_UI);
    EXPECT_FALSE(box->ApplyDataBlock(nullptr));

    // Through a scrambled file and back, equal.
    InitScrambleTag();
    ASSERT_TRUE(InitScrambleKey());
    ASSERT_TRUE(InitScrambleSignature());
    CGMemFile out(256, GENERIC_READ | GENERIC_WRITE);
    out.SetScrambled(true);
    ASSERT_TRUE(out.WriteScrambleHeader());
    ASSERT_TRUE(block->Save(out));
    // Scrambling is turned off before the rewind, so that DetectScrambleHeader must find the
    // header and turn it back on, as IsScrambled confirms.
    out.SetScrambled(false);
    out.Seek(0, SEEK_ORIGIN_BEGIN);
    ASSERT_TRUE(out.DetectScrambleHeader());
    ASSERT_TRUE(out.IsScrambled());
    CGUIControlDataBlock* back = ReadGUIDataBlock(out);
    ASSERT_NE(back, nullptr);
    // Both blocks are saved unscrambled and compared byte for byte. Equal bytes show the scrambled
    // trip lost nothing.
    CGMemFile plainA(256, GENERIC_READ | GENERIC_WRITE), plainB(256, GENERIC_READ | GENERIC_WRITE);
    block->Save(plainA);
    back->Save(plainB);
    EXPECT_EQ(Bytes(plainA.GetData(), plainA.GetData() + plainA.GetSize(false)),
              Bytes(plainB.GetData(), plainB.GetData() + plainB.GetSize(false)));
    delete back;
    delete block;
    // The scramble buffers are freed only after every scrambled read and write is done.
    FreeScrambleBuffers();

    // A childless container block: kind 3, version 1, value, ID, count 0.
    TOwned<CGUIContainer3> empty(new CGUIContainer3);
    empty->SetID(u"e");
    CGUIControlDataBlock* lone = empty->CreateDataBlock();
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(lone->Save(f));
    // The 22 bytes are four 32-bit fields (kind, version, value, ID length 1), then the two-byte
    // character 'e', then a 32-bit child count of 0.
    const Bytes expected = {3, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 'e', 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(f.GetData(), f.GetData() + f.GetSize(false)), expected);
    // Child IDs that match no child change only the container's own flags.
    static_cast<CGUIContainerDataBlock*>(lone)->m_nValue = 0x1;
    auto* stray = new CGUIControlDataBlock;
    stray->m_strID.Assign(u"one");
    stray->m_nValue = 0;
    static_cast<CGUIContainerDataBlock*>(lone)->AddChild(stray);
    ASSERT_TRUE(box->ApplyDataBlock(lone));
    // Applying the block sets the box's flags to exactly the block's value, 0x1.
    EXPECT_EQ(box->GetGUIFlags(), 0x1);
    delete lone;
}

TEST(GuiDataBlocks, BadTreesAreRefused) {
    RegisterGUIControlClasses();
    // An unregistered kind inside a container block fails the whole read.
    CGUIContainerDataBlock root;
    // The data-block reader has no kind registered for a lever. Because of that one child, the
    // whole container read returns null rather than a part tree.
    auto* child = new CGUIControlDataBlock(GUI_BLOCK_LEVER);
    root.AddChild(child);
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(root.Save(f));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(ReadGUIDataBlock(f), nullptr);
    // Kinds outside the factory's range, such as 11 and -1, create nothing.
    EXPECT_EQ(CreateGUIDataBlock(11), nullptr);
    EXPECT_EQ(CreateGUIDataBlock(-1), nullptr);

    // A top block with 31 nested containers reads back, but one more level of nesting is refused
    // by the reader.
    for (int depth : {31, 32}) {
        SCOPED_TRACE(depth);
        auto* top = new CGUIContainerDataBlock;
        CGUIContainerDataBlock* at = top;
        for (int i = 0; i < depth; ++i) {
            auto* next = new CGUIContainerDataBlock;
            at->AddChild(next);
            at = next;
        }
        CGMemFile g(64, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(top->Save(g));
        delete top;
        g.Seek(0, SEEK_ORIGIN_BEGIN);
        CGUIControlDataBlock* read = ReadGUIDataBlock(g);
        EXPECT_EQ(read != nullptr, depth == 31);
        delete read;
    }
}

// Runs on the Null backend, where plat records every graphics call so tests can count them.
class CGuiManagerRenderTest : public rendertest::CRenderTest {};

TEST_P(CGuiManagerRenderTest, PassesDrawTheirWindowsInOrder) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    CManagerScope m;
    ASSERT_TRUE(m->Bind(renderer, nullptr, nullptr));
    CGUIWnd3* a = m.Add(u"A");
    CGUIWnd3* b = m.Add(u"B");
    CGUIWnd3* t = m.Add(u"T", GUI_WND_TOPMOST);
    CGUIWnd3* s = m.Add(u"S", GUI_WND_SYSTEM_TOPMOST);
    // Activating A orders the list T, A, B. Render then draws from the back, so B comes before A
    // and T.
    m->ActivateWnd(a);
    std::vector<std::string> log;
    CTestHandler handlers[4];
    CGUIWnd3* windows[4] = {a, b, t, s};
    const char* tags[4] = {"A", "B", "T", "S"};
    for (int i = 0; i < 4; ++i) {
        handlers[i].m_strTag = tags[i];
        handlers[i].m_pSharedLog = &log;
        handlers[i].Attach(windows[i]);
        windows[i]->SetHandlerFlags(GUI_HANDLER_ON_RENDER);
    }
    ASSERT_TRUE(m->Render());
    // The system-topmost window S is left out of Render and drawn only by RenderTopmost.
    EXPECT_EQ(log, (std::vector<std::string>{"B:render", "A:render", "T:render"}));
    log.clear();
    ASSERT_TRUE(m->RenderTopmost());
    EXPECT_EQ(log, (std::vector<std::string>{"S:render"}));

    // An active ViewOnly window is the only one drawn.
    log.clear();
    b->SetWndFlags(GUI_WND_VIEW_ONLY);
    m->FocusWnd(b);
    m->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"B:render"}));

    // A ShadeOther window draws its veil first: one more draw than without.
    b->SetWndFlags(0);
    plat::ClearGfxCalls();
    m->Render();
    // The draw count without a veil is the baseline for the ShadeOther window's extra draw.
    const size_t plain = plat::GetGfxCalls().size();
    b->SetWndFlags(GUI_WND_SHADE_OTHER);
    plat::ClearGfxCalls();
    m->Render();
    EXPECT_GT(plat::GetGfxCalls().size(), plain);
    for (auto& h : handlers)
        h.Detach();
}

TEST_P(CGuiManagerRenderTest, LoadWndReadsFromTheDataFolderOnce) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    CManagerScope m;
    // The fixture's root, widened to char16_t, becomes the manager's data folder for LoadWnd.
    std::u16string folder(m_strRoot.begin(), m_strRoot.end());
    ASSERT_TRUE(m->Bind(renderer, nullptr, folder.c_str()));
    {
        const Bytes bytes = WindowBytes(u"wnd_main.wnd");
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"wnd_main.wnd", GENERIC_WRITE));
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CModalHandler h;
    // The window is loaded, listed once and given to the handler with exactly the flags passed in.
    ASSERT_TRUE(m->LoadWnd(GUI_WND_SCREEN_CENTERED, u"wnd_main.wnd", &h));
    EXPECT_EQ(m->GetWndCount(), 1);
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(h.GetWnd());
    ASSERT_TRUE(wnd);
    EXPECT_EQ(wnd->GetWndFlags(), GUI_WND_SCREEN_CENTERED);
    // A second load of the name answers the open window, its flags unchanged.
    CModalHandler again;
    ASSERT_TRUE(m->LoadWnd(GUI_WND_MODAL, u"wnd_main.wnd", &again));
    EXPECT_EQ(m->GetWndCount(), 1);
    EXPECT_EQ(wnd->GetWndFlags(), GUI_WND_SCREEN_CENTERED);
    // A ScreenCentered window is not made active, and the second load does not change that.
    EXPECT_EQ(m->PeekActiveWnd(), nullptr);
    // Loading fails for a file that is missing or when no handler is given.
    EXPECT_FALSE(m->LoadWnd(0, u"missing.wnd", &h));
    EXPECT_FALSE(m->LoadWnd(0, u"wnd_main.wnd", nullptr));
    // The adopted window reference is dropped before the second handler detaches.
    wnd.Reset();
    again.Detach();
}

TEST_P(CGuiManagerRenderTest, TheHostedLevelIsHookedAndReleased) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    CManagerScope m;
    ASSERT_TRUE(m->Bind(renderer, nullptr, nullptr));
    auto* level = new CGLevel();
    // SetLevel hooks the manager into the level and takes a reference, which is why the count is
    // 2. SetLevel(nullptr) unhooks it and gives that reference back.
    m->SetLevel(level);
    EXPECT_EQ(level->PeekGUIManager(), m.m_pManager);
    EXPECT_EQ(level->GetRefCount(), 2);
    EXPECT_TRUE(m->Render());
    m->Update(0.1f);
    m->EnableLevelDrawing(false);
    m->EnableLevelTopDrawing(false);
    m->EnableLevelUpdate(false);
    // Of the seven manager flags in 127, the three level bits are now cleared and the rest stay
    // set.
    EXPECT_EQ(m->GetFlags(), 127 & ~(GUI_MGR_LEVEL_DRAW | GUI_MGR_LEVEL_TOP_DRAW | GUI_MGR_LEVEL_UPDATE));
    EXPECT_TRUE(m->Render());
    m->SetLevel(nullptr);
    EXPECT_EQ(level->PeekGUIManager(), nullptr);
    EXPECT_EQ(level->GetRefCount(), 1);
    level->CleanUp();
    level->Release();
}

// The client is 1920 x 1080 on a layout at most 1366 wide. The screen is widened about that
// layout: (1920 - 1366) / 2 = 277, so it runs from -277 to 1366 + 277 = 1643. The view matrix
// shifts it by the same 277.
TEST_P(CGuiManagerRenderTest, TheScreenIsCentredOnTheLayoutWidth) {
    m_host.m_blOverrideClientSize = true;
    m_host.m_nOverrideWidth = 1920;
    m_host.m_nOverrideHeight = 1080;
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    CGERDisplaySettings settings;
    ASSERT_TRUE(renderer->GetDisplaySettings(&settings));
    ASSERT_EQ(settings.m_nClientWidth, 1920);
    ASSERT_EQ(settings.m_nClientHeight, 1080);
    ASSERT_EQ(settings.m_nMaxClientWidth, 1366);
    CManagerScope m;
    m->EnableAutoAlignment(true);
    ASSERT_TRUE(m->Bind(renderer, nullptr, nullptr));
    CGRect screen;
    m->GetScreenRect(screen);
    EXPECT_EQ(screen.left, -277.0f);
    EXPECT_EQ(screen.top, 0.0f);
    EXPECT_EQ(screen.right, 1643.0f);
    EXPECT_EQ(screen.bottom, 1080.0f);
    EXPECT_EQ(m->GetViewMatrix().At(3, 0), 277.0f);

    // A ScreenCentered window is placed with its rectangle's centre at the screen's.
    RegisterGUIControlClass(21, &CreateRectLeaf);
    auto* wnd = new CGUIWnd3;
    wnd->SetID(u"c");
    auto* leaf = new CRectLeaf;
    wnd->AddChild(leaf);
    leaf->Release();
    CGUIWnd3* centred = guitest::ReadWndThrough(m.m_pManager, wnd, GUI_WND_SCREEN_CENTERED);
    RegisterGUIControlClass(21, nullptr);
    ASSERT_NE(centred, nullptr);
    // The screen's centre is (683, 540) and the leaf is 100 x 50. So the window's origin lands at
    // 683 - 50 = 633 and 540 - 25 = 515.
    EXPECT_EQ(centred->GetPos().x, 633.0f);
    EXPECT_EQ(centred->GetPos().y, 515.0f);
    centred->Release();
}

INSTANTIATE_TEST_SUITE_P(Null, CGuiManagerRenderTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
