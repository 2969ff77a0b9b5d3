// The balloon message and the balloon container: layout without a font, texts and localised
// texts, hits, clicks, keeping tooltips on the screen, the container's rectangle, clicks and
// messages, and the records of both.
#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/gui/gui_balloon_container.h"
#include "engine/gui/gui_balloon_msg.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tools/sampledata/font_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

using Bytes = std::vector<uint8_t>;
using Log = std::vector<std::string>;

// Writes v as four little-endian bytes starting at offset at.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Saves only the Base part through a qualified call. Its size is therefore the offset at which the
// derived class's own block, with its version word first, begins.
template <class Base, class T>
size_t PrefixSize(T* c) {
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(c->Base::Save(f));
    return f.GetSize(false);
}

// A balloon "b" and a balloon container "c" in a box whose handler records.
class CBalloonTest : public ::testing::Test {
protected:
    // The classes are registered first so that records can be read back through the factory. The
    // box holds the balloon and the container as children, and the fixture keeps its own
    // references to them until TearDown.
    void SetUp() override {
        RegisterGUIControlClasses();
        m_pBox = new CGUIContainer3;
        m_pBalloon = new CGUIBalonMsg3;
        m_pBalloon->SetID(u"b");
        m_pBalloon->m_frame.m_fBorderMarginH = 10;
        m_pBalloon->m_frame.m_fBorderMarginV = 10;
        m_pBox->AddChild(m_pBalloon);
        m_pContainer = new CGUIBalonContainer3;
        m_pContainer->SetID(u"c");
        // The container's command list holds one KeyReturn message whose user text is list.
        // Received reports that text, as the click below shows.
        guitest::AddMessage(m_pContainer->PeekOnCmdArray(), u"x", c_nGUIMsg3_KeyReturn, u"list");
        m_pBox->AddChild(m_pContainer);
        m_handler.Attach(m_pBox);
    }
    // The handler is detached first, then the fixture's references are dropped, and then the box
    // is emptied and released.
    void TearDown() override {
        m_handler.Detach();
        m_pBalloon->Release();
        m_pContainer->Release();
        m_pBox->Clear();
        m_pBox->Release();
    }
    Log Received() {
        // Drains what the handler took. A Command is described as cmd:control:code, and any other
        // message by its user text.
        return m_handler.TakeDescribed([](const guitest::SReceived& r) {
            return r.msg == c_nGUIMsg3_Command ? "cmd:" + r.ctrl + ":" + std::to_string(r.cmd) : r.user;
        });
    }
    CGUIContainer3* m_pBox = nullptr;
    CGUIBalonMsg3* m_pBalloon = nullptr;
    CGUIBalonContainer3* m_pContainer = nullptr;
    CTestHandler m_handler;
};

} // namespace

TEST_F(CBalloonTest, NewControlsStartFromTheirDefaults) {
    EXPECT_EQ(m_pBalloon->GetClassID(), 0x710);
    EXPECT_EQ(m_pBalloon->GetCLSID(), 16);
    TOwned<guitest::CTestLeaf> leaf(new guitest::CTestLeaf);
    // 27 parameters beyond those of a plain leaf control.
    EXPECT_EQ(m_pBalloon->GetParamCount(), leaf->GetParamCount() + 27);
    EXPECT_EQ(m_pBalloon->GetParamEnumCount(u"m_nAppendixType"), 9);
    EXPECT_EQ(m_pBalloon->GetParamEnumCount(u"m_nTileSize"), 4);
    EXPECT_EQ(m_pContainer->GetClassID(), 0x716);
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    EXPECT_EQ(m_pContainer->GetParamCount(), box->GetParamCount() + 23);
    EXPECT_EQ(GetGUIClassName(23)[0], u'\u0421');
    // The balloon's own "m_fAlpha" comes before the base's.
    testsupport::SFloatValue v(0.25f);
    // The balloon's own m_fAlpha lands in m_fBalonAlpha, and the base alpha stays at 1.
    EXPECT_TRUE(m_pBalloon->SetParam(u"m_fAlpha", v));
    EXPECT_EQ(m_pBalloon->m_fBalonAlpha, 0.25f);
    EXPECT_EQ(m_pBalloon->GetAlpha(), 1.0f);
    // The appendix position is clamped through the protocol.
    v.m_fValue = 1.7f;
    EXPECT_TRUE(m_pBalloon->SetParam(u"m_fAppendixPos", v));
    EXPECT_EQ(m_pBalloon->m_frame.m_fAppendixPos, 1.0f);
    EXPECT_TRUE(m_pContainer->SetParam(u"m_fAppendixPos", v));
    EXPECT_EQ(m_pContainer->m_frame.m_fAppendixPos, 1.0f);
    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    // A command parameter is refused.
    EXPECT_FALSE(m_pContainer->SetParam(u"cmd_recalc_layout", command));
}

TEST_F(CBalloonTest, LayoutAroundTheTextAreaAndTheIcon) {
    struct SCase {
        bool fixed;
        float childWidth;
        float width;
    };
    // Without a font the text has no lines: the text area is m_fTextWidth wide or 0.
    for (const SCase& c : {SCase{true, 0, 120}, SCase{false, 0, 20}, SCase{true, 20, 144}}) {
        m_pBalloon->m_blFixedWidth = c.fixed;
        m_pBalloon->m_fIconMargin = 4;
        if (c.childWidth > 0) {
            auto* icon = new guitest::CTestLeaf(u"icon", CGRect{-10, -8, 10, 8, 0});
            // The count of 1 after the loop shows that each added child replaces the one before
            // it.
            m_pBalloon->AddChild(icon);
            icon->Release();
        } else {
            auto* icon = new guitest::CTestLeaf(u"icon", CGRect{0, 0, 0, 10, 0});
            m_pBalloon->AddChild(icon);
            icon->Release();
        }
        m_pBalloon->SetText(u"text");
        const CGRect& f = m_pBalloon->GetFrameRect();
        EXPECT_EQ(f.right - f.left, c.width) << c.fixed << c.childWidth;
        EXPECT_EQ(f.bottom - f.top, c.childWidth > 0 ? 36.0f : 30.0f);
        if (c.childWidth > 0) {
            // The icon's left edge stands the horizontal margin inside the frame.
            EXPECT_EQ(m_pBalloon->PeekChild()->GetPos().x - 10, f.left + 10);
            EXPECT_EQ(m_pBalloon->GetTextRect().left, f.left + 20 + 4 + 10);
        }
        EXPECT_EQ(Narrow(m_pBalloon->GetText()), "text");
    }
    EXPECT_EQ(m_pBalloon->GetChildCount(), 1);
    EXPECT_TRUE(m_pBalloon->RemoveChildAt(0));
    // Removing from an empty balloon fails.
    EXPECT_FALSE(m_pBalloon->RemoveChildAt(0));
    EXPECT_EQ(m_pBalloon->GetChildCount(), 0);
}

TEST_F(CBalloonTest, HitsAndClicks) {
    m_pBalloon->SetText(u"x");
    // Without a font, the default fixed width gives 120 centred on the origin, so right is 60.
    EXPECT_EQ(m_pBalloon->GetFrameRect().right, 60.0f);
    float depth = 0;
    // By default the rectangle is full screen, so any point hits and reports depth -10000.
    EXPECT_TRUE(m_pBalloon->HitTest(5000, -5000, &depth, true));
    EXPECT_EQ(depth, -10000.0f);
    m_pBalloon->m_frame.m_blFullScreenRect = false;
    EXPECT_TRUE(m_pBalloon->HitTest(59, 0, nullptr, true));
    // 65 lies beyond the frame's right edge at 60, and the border tiles out there do not count as
    // hits.
    EXPECT_FALSE(m_pBalloon->HitTest(65, 0, nullptr, true)); // on a border tile
    m_pBalloon->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    EXPECT_FALSE(m_pBalloon->HitTest(0, 0, nullptr, true));
    m_pBalloon->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    // A release inside posts Command 0 from b. A release outside answers 0 and posts nothing.
    EXPECT_EQ(m_pBalloon->OnMouseLBtnUp(0, 0, 0), GUI_HIT_TAKEN);
    EXPECT_EQ(Received(), Log{"cmd:b:0"});
    EXPECT_EQ(m_pBalloon->OnMouseLBtnUp(100, 0, 0), 0);
    EXPECT_EQ(Received(), Log{});
}

TEST_F(CBalloonTest, KeepsTheGrownRectangleOnTheScreen) {
    m_pBalloon->SetText(u"x"); // frame {-60, -10, 60, 10}, tile 32
    struct SCase {
        CGRect screen;
        float x, y;
        float movedX, movedY;
    };
    // The frame {-60, -10, 60, 10} grows by the 32 tile to {-92, -42, 92, 42}. At x 962 the right
    // side reaches 1054, 30 past 1024, so x becomes 932. The move is the left excess minus the
    // right excess: 10 - 20 = -10 in the narrow screen. At y 750 the bottom reaches 792, 24 past
    // 768, so y becomes 726.
    const SCase cases[] = {
        {{0, 0, 1024, 768, 0}, 962, 300, 932, 300}, // 30 out on the right
        {{0, 0, 154, 768, 0}, 82, 300, 72, 300},    // 10 out left, 20 right: 10 left
        {{0, 0, 1024, 768, 0}, 500, 750, 500, 726}, // out at the bottom
        {{0, 0, 1024, 768, 0}, 500, 300, 500, 300}, // inside
    };
    for (const SCase& c : cases) {
        m_pBalloon->SetPos(CGVec3{c.x, c.y, 0});
        m_pBalloon->KeepOnScreen(c.screen);
        EXPECT_EQ(m_pBalloon->GetPos().x, c.movedX) << c.x;
        EXPECT_EQ(m_pBalloon->GetPos().y, c.movedY) << c.y;
    }
}

TEST_F(CBalloonTest, ContainerRectHitsAndClicks) {
    m_pContainer->m_fMinWidth = 40;
    m_pContainer->m_fMinHeight = 30;
    // With no children the rectangle is the minimum size centred on the origin.
    m_pContainer->RecalcLayout();
    const CGRect& empty = m_pContainer->GetContainerRect();
    EXPECT_EQ(empty.left, -20.0f);
    EXPECT_EQ(empty.top, -15.0f);
    EXPECT_EQ(empty.right, 20.0f);
    EXPECT_EQ(empty.bottom, 15.0f);
    m_pContainer->m_fMinWidth = 0;
    m_pContainer->m_fMinHeight = 60;
    guitest::CTestLeaf* a = guitest::AddLeaf(m_pContainer, u"a", CGRect{0, 0, 50, 20, 0});
    guitest::AddLeaf(m_pContainer, u"b", CGRect{60, 0, 100, 40, 0});
    // The children's union is 0..100 by 0..40. Its 40 height is below the minimum of 60, so it
    // grows by 10 on each side to -10..50. The width of 100 already exceeds the minimum of 0. The
    // rectangle is read again here without calling RecalcLayout.
    const CGRect& r = m_pContainer->GetContainerRect();
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, -10.0f);
    EXPECT_EQ(r.right, 100.0f);
    EXPECT_EQ(r.bottom, 50.0f);

    // Full screen: every point hits with the container's depth.
    m_pContainer->SetPos(CGVec3{0, 0, 7});
    float depth = 0;
    EXPECT_TRUE(m_pContainer->HitTest(-5000, 5000, &depth, true));
    EXPECT_EQ(depth, 7.0f);
    // One click where no child lies: the Command and the list once, the press caught.
    EXPECT_EQ(m_pContainer->OnMouseLBtnDown(-500, -500, 1), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(Received(), Log{});
    EXPECT_EQ(m_pContainer->OnMouseLBtnUp(-500, -500, 0), GUI_HIT_TAKEN);
    EXPECT_EQ(Received(), (Log{"cmd:c:0", "list"}));
    // Over a child the child's release answers.
    a->ModifyGUIFlags(0, GUI_FLAG_WANT_UI | GUI_FLAG_CATCH_UI);
    EXPECT_EQ(m_pContainer->OnMouseLBtnUp(10, 10, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    Received();

    // "Set FullScreenRect" / "Set NormalRect", and not for another ID.
    EXPECT_FALSE(m_pContainer->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_SetNormalRect, nullptr, 0));
    EXPECT_TRUE(m_pContainer->m_frame.m_blFullScreenRect);
    EXPECT_TRUE(m_pContainer->HandleMessage(u"c", c_nGUIMsg3_Command, GUISC_SetNormalRect, nullptr, 0));
    EXPECT_FALSE(m_pContainer->HitTest(-5000, 5000, nullptr, true));
    EXPECT_TRUE(m_pContainer->HitTest(10, 10, nullptr, true));
    // A message with no target ID is accepted.
    EXPECT_TRUE(
        m_pContainer->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_SetFullScreenRect, nullptr, 0));
    EXPECT_TRUE(m_pContainer->HitTest(-5000, 5000, nullptr, true));
    // A copy takes no children but the list.
    TOwned<CGUIControl3> copy(m_pContainer->Clone());
    auto* cloned = dynamic_cast<CGUIBalonContainer3*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetChildCount(), 0);
    EXPECT_EQ(cloned->PeekOnCmdArray()->GetMessageCount(), 1);
}

namespace {

class CBalloonRecordsTest : public guitest::CGuiDeviceTest {
protected:
    // Sets the saved fields away from their defaults so that a round trip exercises them. The
    // appendix position goes in directly at 1.7, bypassing the SetParam clamp. The texture file is
    // never found and the balloon still saves.
    static CGUIBalonMsg3* MakeBalloon() {
        auto* b = new CGUIBalonMsg3;
        b->SetID(u"b");
        auto* icon = new CGUIStaticText3;
        icon->SetID(u"icon");
        b->AddChild(icon);
        icon->Release();
        b->m_fBalonAlpha = 0.5f;
        b->m_strFontName.Assign(u"Font_small");
        b->m_strLocID.Assign(u"key");
        b->m_fTextWidth = 150;
        b->m_blFixedWidth = false;
        b->m_dwFontColor = 0xFF102030u;
        b->m_dwFontTextParams = 0x101;
        b->m_fIconMargin = 3;
        b->m_frame.m_fAppendixPos = 1.7f;
        b->m_frame.m_nAppendixType = 7;
        b->m_frame.m_blEnableTopCenter = true;
        b->m_frame.m_blEnableBtmCenter = true;
        b->m_frame.m_nCenterDX = 2;
        b->m_frame.m_nCenterDY = 3;
        b->m_frame.m_blEnableAddCorner = true;
        b->m_frame.m_nAddCornerDX = 4;
        b->m_frame.m_nAddCornerDY = 5;
        b->m_frame.m_nTileSize = 16;
        b->m_frame.m_strTexName.Assign(u"missing.png");
        b->m_frame.m_fDelayComplete = 2;
        b->m_frame.m_blFullScreenRect = false;
        b->RefreshText();
        return b;
    }
    static CGUIBalonContainer3* MakeContainer() {
        auto* c = new CGUIBalonContainer3;
        c->SetID(u"c");
        c->m_fMinWidth = 30;
        c->m_fMinHeight = 40;
        c->m_frame.m_nAppendixType = 3;
        c->m_frame.m_fAppendixPos = 0.25f;
        c->m_frame.m_blEnableTopCenter = true;
        c->m_frame.m_nCenterDY = 6;
        c->m_frame.m_fBorderMarginV = 5;
        guitest::AddMessage(c->PeekOnCmdArray(), u"x", c_nGUIMsg3_Command, u"list");
        return c;
    }
};

} // namespace

TEST_P(CBalloonRecordsTest, RoundTripsOlderBlocksAndCuts) {
    TOwned<CGUIBalonMsg3> balloon(MakeBalloon());
    TOwned<CGUIBalonContainer3> container(MakeContainer());
    for (CGUIControl3* c : std::vector<CGUIControl3*>{balloon.get(), container.get()}) {
        const Bytes bytes = guitest::SaveControlBytes(c);
        {
            // The block read back must not be null.
            TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
            ASSERT_NE(read.get(), nullptr) << c->GetCLSID();
        }
        guitest::ExpectEveryCutRefusedAlone(bytes, m_pRenderer);
    }
    {
        // Version 1 of the balloon: without the appendix, ornaments and fixed width.
        Bytes bytes = guitest::SaveControlBytes(balloon.get());
        // Writes 1 into the balloon block's version word and trims the 19 bytes of fields at the
        // end that version 1 lacks. Those fields come back as defaults (type 0, position 0.5,
        // fixed width), while the tile size and the icon child in the earlier part are still read.
        Put32(bytes, PrefixSize<CGUIControl3>(balloon.get()), 1);
        bytes.resize(bytes.size() - (4 + 4 + 1 + 1 + 4 + 4 + 1));
        TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
        auto* b = dynamic_cast<CGUIBalonMsg3*>(read.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_frame.m_nAppendixType, 0);
        EXPECT_EQ(b->m_frame.m_fAppendixPos, 0.5f);
        EXPECT_TRUE(b->m_blFixedWidth);
        EXPECT_EQ(b->m_frame.m_nTileSize, 16);
        EXPECT_EQ(b->GetChildCount(), 1);
    }
    {
        // The read record keeps 1.7 as written.
        TOwned<CGUIControl3> read(
            guitest::ReadControlBytes(guitest::SaveControlBytes(balloon.get()), m_pRenderer));
        EXPECT_EQ(dynamic_cast<CGUIBalonMsg3*>(read.get())->m_frame.m_fAppendixPos, 1.7f);
    }
    {
        // Version 2 of the container: without the ornaments, the list and the minimum size.
        Bytes bytes = guitest::SaveControlBytes(container.get());
        // Writes 2 into the container block's version word. It then trims 1 + 1 + 4 + 4 + 42 + 8 =
        // 60 trailing bytes, where the list is 12 bytes of header plus a 30-byte message. The
        // appendix fields stay, while the ornament, the list and the minimum height fall back.
        Put32(bytes, PrefixSize<CGUIContainer3>(container.get()), 2);
        const size_t list = 4 + 4 + 4 + (4 + 4 + 4 + 4 + 2 + 4 + 8); // presence, version, count, one message
        bytes.resize(bytes.size() - (1 + 1 + 4 + 4 + list + 8));
        TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
        auto* c = dynamic_cast<CGUIBalonContainer3*>(read.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_frame.m_nAppendixType, 3);
        EXPECT_EQ(c->m_frame.m_fAppendixPos, 0.25f);
        EXPECT_FALSE(c->m_frame.m_blEnableTopCenter);
        EXPECT_EQ(c->PeekOnCmdArray()->GetMessageCount(), 0);
        EXPECT_EQ(c->m_fMinHeight, 0.0f);
    }
}

TEST_P(CBalloonRecordsTest, WindowWithBalloonsAndATooltipLoadsAndShowsIt) {
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"w");
    for (CGUIControl3* c : std::vector<CGUIControl3*>{MakeBalloon(), MakeContainer()}) {
        wnd->AddChild(c);
        c->Release();
    }
    auto* owner = new CGUIStaticText3;
    owner->SetID(u"owner");
    owner->SetTextArea(CGRect{0, 0, 100, 20, 0});
    owner->SetPos(CGVec3{500, 400, 0});
    owner->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    ASSERT_TRUE(owner->EnableTooltip(true));
    wnd->AddChild(owner);
    owner->Release();
    const Bytes bytes = guitest::SaveControlBytes(wnd.get());

    // The manager is bound to the test root, so the window and loc files written there are found
    // by their bare names.
    CGUIManager3* manager = new CGUIManager3;
    const std::u16string folder(m_strRoot.begin(), m_strRoot.end());
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, folder.c_str()));
    guitest::WriteFileBytes(m_strRoot + "/strings.loc",
                            guitest::LocTableBytes({{u"key", u"Hello"}, {u"tip", u"Tip"}}));
    guitest::WriteFileBytes(m_strRoot + "/other.loc", guitest::LocTableBytes({{u"key", u"Hallo"}}));
    // strings.loc maps key to Hello and tip to Tip. other.loc maps only key, to Hallo.
    ASSERT_TRUE(manager->LoadLocTable(u"strings.loc", false));
    {
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"wnd_balloons.wnd", GENERIC_WRITE));
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CGUIWndHandler3 handler;
    ASSERT_TRUE(manager->LoadWnd(0, u"wnd_balloons.wnd", &handler));
    // Adopt takes over the reference that FindControl returns; the path is the window ID, then the
    // child ID.
    TRefPtr<CGUIControl3> found = TRefPtr<CGUIControl3>::Adopt(manager->FindControl(u"w\\b", nullptr));
    auto* balloon = dynamic_cast<CGUIBalonMsg3*>(found.Get());
    ASSERT_NE(balloon, nullptr);
    balloon->RefreshText();
    EXPECT_EQ(Narrow(balloon->GetText()), "Hello");
    ASSERT_TRUE(manager->LoadLocTable(u"other.loc", false));
    // After a new table is loaded, OnLocTableChanged looks the key up again.
    balloon->OnLocTableChanged();
    EXPECT_EQ(Narrow(balloon->GetText()), "Hallo");
    EXPECT_TRUE(balloon->Render(m_pRenderer));

    TRefPtr<CGUIControl3> tipOwner = TRefPtr<CGUIControl3>::Adopt(manager->FindControl(u"w\\owner", nullptr));
    ASSERT_TRUE(tipOwner);
    auto* tip = dynamic_cast<CGUIBalonMsg3*>(tipOwner->PeekTooltipBalloon());
    ASSERT_NE(tip, nullptr);
    // strings.loc is loaded again because other.loc has no tip entry.
    ASSERT_TRUE(manager->LoadLocTable(u"strings.loc", false));
    EXPECT_TRUE(tipOwner->SetTooltipText(u"tip"));
    EXPECT_EQ(Narrow(tip->GetText()), "Tip");
    // Hovered, the balloon goes to the cursor + (0, 32) and shows after the delay.
    // (the manager's screen rectangle then keeps it on the screen)
    CGRect screen;
    manager->GetScreenRect(screen);
    // Cursor (510, 410) plus (0, 32), then the same screen clamp the hover applies, gives the
    // expected position. The tip is then reset to the origin so that the hover has to move it.
    tip->SetPos(CGVec3{510, 442, 0});
    tip->KeepOnScreen(screen);
    const CGVec3 expected = tip->GetPos();
    tip->SetPos(CGVec3{});
    EXPECT_NE(tipOwner->OnMouseMove(510, 410, 0) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(tip->GetPos().x, expected.x);
    EXPECT_EQ(tip->GetPos().y, expected.y);
    // 0.75 s runs the tooltip countdown to zero or below, after which the overlay draws.
    tipOwner->Update(0.75f);
    EXPECT_LE(tipOwner->GetTooltipCountdown(), 0.0f);
    EXPECT_TRUE(tipOwner->RenderOverlay(m_pRenderer));
    tipOwner->OnMouseLeave(0);
    EXPECT_FALSE(tipOwner->IsTooltipTimerRunning());
    // The handler is detached before the manager is cleaned up and released.
    handler.Detach();
    manager->CleanUp();
    manager->Release();
}

INSTANTIATE_TEST_SUITE_P(Null, CBalloonRecordsTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

TEST_P(CBalloonRecordsTest, TextIsWrappedAtItsWidthWithAFont) {
    // Writes shader stubs, a font, and a loc table that maps Font_small to font.fnt into the data
    // folder the manager is bound to.
    testsupport::WriteTextShaderStubs(m_strRoot + "/shaders");
    std::filesystem::create_directories(m_host.m_strDataFolder);
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/font.fnt",
                            renderfix::WriteFont(renderfix::TenPixelFont()));
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/fonts.loc",
                            guitest::LocTableBytes({{u"Font_small", u"font.fnt"}}));
    CGUIManager3* manager = new CGUIManager3;
    const std::u16string data(m_host.m_strDataFolder.begin(), m_host.m_strDataFolder.end());
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, data.c_str()));
    ASSERT_TRUE(manager->LoadLocTable(u"fonts.loc", false));
    {
        TOwned<CGUIWnd3> wnd(new CGUIWnd3);
        // The window is given the manager so that setting the font name can resolve the font
        // through its loc table, which PeekFont then confirms.
        wnd->SetManager(manager);
        auto* balloon = new CGUIBalonMsg3;
        wnd->AddChild(balloon);
        balloon->Release();
        balloon->m_frame.m_fBorderMarginH = 10;
        CEditParamValue v;
        v.SetString(u"Font_small");
        ASSERT_TRUE(balloon->SetParam(u"m_strFontName", v));
        ASSERT_NE(balloon->PeekFont(), nullptr);

        struct SCase {
            const char16_t* text;
            bool fixed;
            float wrap;
            float width;
        };
        // Each frame is its text rectangle plus the two 10 margins, which the text rectangle check
        // also asserts. Without a fixed width the frame fits the text: "OK" gives 40. With a fixed
        // width it stays 120.
        for (const SCase& c : {SCase{u"OK", false, 20, 40}, SCase{u"OK", true, 20, 120},
                               SCase{u"A", false, 16, 30}, SCase{u"ABCDEFGHIJKLMN", true, 100, 120}}) {
            balloon->m_blFixedWidth = c.fixed;
            balloon->SetText(c.text);
            EXPECT_EQ(balloon->GetTextBlock().m_fWrapWidth, c.wrap) << Narrow(c.text);
            const CGRect& f = balloon->GetFrameRect();
            EXPECT_EQ(f.right - f.left, c.width) << Narrow(c.text) << c.fixed;
            EXPECT_EQ(balloon->GetTextRect().right - balloon->GetTextRect().left, c.width - 20);
        }
        // The last, fixed-width case wraps its long text at 100 into two lines.
        EXPECT_EQ(balloon->GetTextBlock().GetLineCount(), 2u);
        EXPECT_EQ(balloon->GetFrameRect().bottom - balloon->GetFrameRect().top, 40.0f);
        EXPECT_TRUE(balloon->Render(m_pRenderer));
        wnd->Clear();
    }
    manager->CleanUp();
    manager->Release();
}
