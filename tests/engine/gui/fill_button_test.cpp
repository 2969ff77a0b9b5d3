// The fill button: defaults, the fill over time and its limits, clicks, one-shot, freezing, the
// messages it acts on, the filled part's rectangle and coordinates, hits, records and data blocks.
#include "tests/engine/gui/boxed_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/render_callback.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// A fill button "f" over -10..10 with a 60 s fill inside a container whose handler records.
class CFillButtonTest : public guitest::TBoxedControlTest<CGUIFillButton3> {
protected:
    // Gives the button a 20 x 20 rectangle centred on the origin whose fifth value, 0.5, is added
    // to the position's z as the hit depth. It also sets the user command "hint" that command
    // messages carry, and adds GUI_FLAG_WANT_TU so that Update reaches it.
    void Prepare() override {
        m_pCtrl->SetID(u"f");
        m_pCtrl->m_rcButtonRect = CGRect{-10, -10, 10, 10, 0.5f};
        m_pCtrl->m_strUserCmdID.Assign(u"hint");
        m_pCtrl->ModifyGUIFlags(0, GUI_FLAG_WANT_TU);
    }
    // Puts one message in each of the button's two arrays, with user command "cmd" in the command
    // array and "full" in the fill-complete array, so the log shows which array ran.
    void Fill() override {
        AddMessage(m_pCtrl->PeekOnCmdArray(), u"cmd");
        AddMessage(m_pCtrl->PeekOnFillCompleteArray(), u"full");
    }
    // Commands as "cmd:<user>", fill-complete as "complete", array messages by their user command.
    std::vector<std::string> Received() {
        // Empties the handler's list, so each call sees only what arrived since the last call.
        // Array messages are built with c_nGUIMsg3_KeyReturn, so they fall through to their bare
        // user command.
        return m_handler.TakeDescribed([](const guitest::SReceived& r) -> std::string {
            if (r.msg == c_nGUIMsg3_Command) return "cmd:" + r.user;
            if (r.msg == c_nGUIMsg3_FillComplete) return "complete";
            return r.user;
        });
    }
    // Splits the time into equal updates, so Run(30, 30) is thirty updates of 1 s each and
    // Run(8.8f, 8) is eight updates of 1.1 s each.
    void Run(float seconds, int steps) {
        for (int i = 0; i < steps; ++i)
            m_pCtrl->Update(seconds / static_cast<float>(steps));
    }
    // Presses and releases at the origin, inside the -10..10 rectangle, with keys 1 held on the
    // press and 0 on the release.
    void Click() {
        m_pCtrl->OnMouseLBtnDown(0, 0, 1);
        m_pCtrl->OnMouseLBtnUp(0, 0, 0);
    }
};

using Log = std::vector<std::string>;

} // namespace

// Construction and Clear give different values: Clear widens the rectangle to -32..32 and sets the
// delay to 35 s rather than 10 s.
TEST_P(CFillButtonTest, NewButtonsStartFromTheirDefaults) {
    TOwned<CGUIFillButton3> f(new CGUIFillButton3);
    // Expects the whole id "fillbtn_", class id 15 and 58 parameters, and expects the factory's
    // class 15 to make this same type.
    guitest::ExpectNewControl(f.get(), "fillbtn_", 15, 58);
    EXPECT_EQ(f->GetClassID(), 1807);
    EXPECT_EQ(f->m_fDelayTime, 10.0f);
    EXPECT_EQ(f->m_fFillAlpha, 0.8f);
    EXPECT_EQ(f->m_fMinFillPercent, 0.0f);
    EXPECT_EQ(f->m_fMaxFillPercent, 1.0f);
    EXPECT_EQ(f->m_rcButtonRect.right, 0.0f);
    EXPECT_EQ(f->m_rcActiveArea.left, 0.0f);
    EXPECT_EQ(f->m_nFillMode, GUI_FILL_BOTTOM_TO_TOP);
    EXPECT_EQ(f->GetElapsed(), 0.0f);
    EXPECT_EQ(f->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);
    EXPECT_EQ(f->GetStateFlags(), GUI_STATE_NORMAL);
    f->Clear();
    EXPECT_EQ(f->m_rcButtonRect.left, -32.0f);
    EXPECT_EQ(f->m_rcButtonRect.bottom, 32.0f);
    EXPECT_EQ(f->m_fDelayTime, 35.0f);
    // The factory makes an empty block for the fill-button kind without needing a control.
    std::unique_ptr<CGUIControlDataBlock> block(CreateGUIDataBlock(GUI_BLOCK_FILL_BUTTON));
    ASSERT_NE(block, nullptr);
}

TEST_P(CFillButtonTest, FillsOverItsTimeWithinItsLimits) {
    // The button starts with 0 of 60 s elapsed, so SetFillTime returns false and the button shows
    // quadrant 3, the empty one.
    EXPECT_FALSE(m_pCtrl->SetFillTime(0, 60));
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);
    EXPECT_EQ(m_pCtrl->GetStateQuadrant(), 3);
    // Thirty 1 s updates reach half the fill: the button is still disabled and nothing has been
    // sent.
    Run(30, 30);
    EXPECT_NEAR(m_pCtrl->GetElapsed(), 30.0f, 1e-3f);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);
    EXPECT_EQ(Received(), Log{});
    // These runs take the total past 60 s. The five extra updates at full add no messages, so the
    // fill-complete message and then the "full" array message arrive exactly once.
    Run(30, 30);
    Run(1, 1);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(m_pCtrl->GetStateQuadrant(), 0);
    Run(5, 5);
    EXPECT_EQ(Received(), (Log{"complete", "full"}));

    // The maximum makes it ready early, the minimum starts a reset part-filled.
    m_pCtrl->m_fMaxFillPercent = 0.9f;
    // With a maximum of 0.9, readiness comes at 9 of 10 s. The eight 1.1 s updates reach 8.8 s,
    // which is short of it. One more 0.3 s update reaches 9.1 s, and elapsed then jumps to the
    // whole 10 s.
    m_pCtrl->SetFillTime(0, 10);
    Run(8.8f, 8);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);
    Run(0.3f, 1);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(m_pCtrl->GetElapsed(), 10.0f);
    m_pCtrl->m_fMaxFillPercent = 1.0f;
    m_pCtrl->m_fMinFillPercent = 0.25f;
    // Reset restarts at the minimum share of the fill time: 0.25 x 10 = 2.5 s. HandleMessage
    // returns false for it.
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"f", c_nGUIMsg3_Command, GUISC_Reset, nullptr, 0) == false);
    EXPECT_EQ(m_pCtrl->GetElapsed(), 2.5f);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);

    // Hostile times never fault: 0 stays Disabled until the next update, NaN never fills.
    m_pCtrl->m_fMinFillPercent = 0.0f;
    // Drops the messages left over from the earlier part so that the next check sees only the
    // zero-time fill.
    Received();
    EXPECT_FALSE(m_pCtrl->SetFillTime(0, 0));
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);
    Run(0.1f, 1);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(Received(), (Log{"complete", "full"}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN elapsed time with a negative total: the test expects only that later updates and
    // rendering still succeed.
    m_pCtrl->SetFillTime(nan, -5);
    Run(1, 1);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
}

TEST_P(CFillButtonTest, ClicksRunTheCommandAndEmptyTheButton) {
    struct SCase {
        const char* name;
        bool oneTime;
        uint32_t wake; // 0: none, else the system command that clears the used latch
        bool refills;
    };
    // Each case fills the button, clicks it, optionally sends a wake command, then runs past the
    // 10 s fill to see whether it becomes ready again.
    const SCase cases[] = {
        {"plain button refills", false, 0, true},
        {"one-shot stays empty", true, 0, false},
        {"one-shot after Reset", true, GUISC_Reset, true},
        {"one-shot after UnFreeze", true, GUISC_UnFreeze, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pCtrl->m_blOneTime = c.oneTime;
        m_pCtrl->SetFillTime(10, 10);
        m_pCtrl->SetStateFlags(GUI_STATE_NORMAL);
        Received();
        Click();
        // A click sends the command message carrying "hint" before the command array's "cmd", then
        // resets elapsed to 0 and disables the button.
        EXPECT_EQ(Received(), (Log{"cmd:hint", "cmd"}));
        EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_DISABLED);
        EXPECT_EQ(m_pCtrl->GetElapsed(), 0.0f);
        Click(); // a filling button is not taken
        EXPECT_EQ(Received(), Log{});
        // The wake command is sent with a null control id, and HandleMessage returns false for it.
        if (c.wake) {
            EXPECT_FALSE(m_pCtrl->HandleMessage(nullptr, c_nGUIMsg3_Command, int32_t(c.wake), nullptr, 0));
        }
        Run(11, 11);
        EXPECT_EQ(m_pCtrl->GetStateFlags() == GUI_STATE_NORMAL, c.refills);
    }
    // Moving onto the button with the left button held arms it.
    m_pCtrl->m_blOneTime = false;
    m_pCtrl->SetFillTime(10, 10);
    Received();
    // Moving over the button with keys 1 and then releasing produces the same pair of messages as
    // a click.
    m_pCtrl->OnMouseMove(0, 0, 1);
    m_pCtrl->OnMouseLBtnUp(0, 0, 0);
    EXPECT_EQ(Received(), (Log{"cmd:hint", "cmd"}));

    // The channel packet's Reset flag restarts a used one-shot button.
    m_pCtrl->m_blOneTime = true;
    // The click uses up the one-shot button; the packet with EGCDF_Reset clears that used latch,
    // and OnChannelData returns true.
    m_pCtrl->SetFillTime(10, 10);
    Click();
    TOwned<CGGUIButtonChanelData> packet(new CGGUIButtonChanelData);
    packet->m_nCmdFlags = EGCDF_Reset;
    EXPECT_TRUE(m_pCtrl->OnChannelData(packet.get()));
    EXPECT_FALSE(m_pCtrl->IsUsed());

    // A handler that closes the window from the command: nothing further runs.
    m_pCtrl->m_blOneTime = false;
    m_pCtrl->SetFillTime(10, 10);
    Received();
    // The handler clears the box on the first message it gets, so the log holds only "cmd:hint"
    // and the array's "cmd" never runs.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pBox->Clear(); };
    Click();
    EXPECT_EQ(Received(), Log{"cmd:hint"});
}

TEST_P(CFillButtonTest, FreezingAndMessages) {
    // After 4 s of fill, Freeze stops time: ten further seconds leave elapsed at 4. After
    // UnFreeze, two seconds bring it to 6.
    m_pCtrl->SetFillTime(0, 10);
    Run(4, 4);
    EXPECT_FALSE(m_pCtrl->HandleMessage(u"f", c_nGUIMsg3_Command, GUISC_Freeze, nullptr, 0));
    Run(10, 10);
    EXPECT_NEAR(m_pCtrl->GetElapsed(), 4.0f, 1e-4f);
    EXPECT_FALSE(m_pCtrl->HandleMessage(u"f", c_nGUIMsg3_Command, GUISC_UnFreeze, nullptr, 0));
    Run(2, 2);
    EXPECT_NEAR(m_pCtrl->GetElapsed(), 6.0f, 1e-4f);

    // Frozen and ready: a click is not caught and runs nothing.
    m_pCtrl->SetFillTime(10, 10);
    m_pCtrl->SetFreezed(true);
    Received();
    // Neither the press nor the release sets GUI_HIT_CAUGHT while the button is frozen.
    EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(0, 0, 1) & GUI_HIT_CAUGHT, 0);
    EXPECT_EQ(m_pCtrl->OnMouseLBtnUp(0, 0, 0) & GUI_HIT_CAUGHT, 0);
    EXPECT_EQ(Received(), Log{});
    m_pCtrl->SetFreezed(false);

    // "DoFill" makes it ready with no fill-complete; commands run on request; other ids are ignored.
    m_pCtrl->SetFillTime(0, 10);
    // DoFill returns true and makes the button ready at once. The later update sends no
    // "complete", as the log below shows.
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"f", c_nGUIMsg3_Command, GUISC_DoFill, nullptr, 0));
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    Run(1, 1);
    // CommandOff aimed at "f" returns true and produces the single "cmd:hint", "cmd" pair.
    // CommandOn aimed at "g" returns false and adds nothing.
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"f", c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    EXPECT_FALSE(m_pCtrl->HandleMessage(u"g", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_EQ(Received(), (Log{"cmd:hint", "cmd"}));
}

TEST_P(CFillButtonTest, FilledPartsFollowTheMode) {
    // Edges truncate toward zero.
    EXPECT_EQ(ComputeGUIFillPart(GUI_FILL_LEFT_TO_RIGHT, CGRect{10, 0, 30, 8, 0}, 0.5f, 1, 1).rect.right,
              20.0f);
    EXPECT_EQ(ComputeGUIFillPart(GUI_FILL_LEFT_TO_RIGHT, CGRect{10, 0, 31, 8, 0}, 0.5f, 1, 1).rect.right,
              20.0f);
    struct SCase {
        int32_t mode;
        CGRect rect;
        float u0, v0, u1, v1;
    };
    // A rectangle -10..10 at p 0.25 with a picture extent of 0.5 x 0.75 (quadrant 0.25 x 0.375).
    const SCase cases[] = {
        {GUI_FILL_LEFT_TO_RIGHT, {-10, -10, -5, 10, 0}, 0, 0, 0.0625f, 0.375f},
        {GUI_FILL_RIGHT_TO_LEFT, {5, -10, 10, 10, 0}, 0.1875f, 0, 0.25f, 0.375f},
        {GUI_FILL_TOP_TO_BOTTOM, {-10, -10, 10, -5, 0}, 0, 0, 0.25f, 0.09375f},
        {GUI_FILL_BOTTOM_TO_TOP, {-10, 5, 10, 10, 0}, 0, 0.28125f, 0.25f, 0.375f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const SGUIFillPart part = ComputeGUIFillPart(c.mode, CGRect{-10, -10, 10, 10, 0}, 0.25f, 0.5f, 0.75f);
        EXPECT_EQ(part.rect.left, c.rect.left);
        EXPECT_EQ(part.rect.top, c.rect.top);
        EXPECT_EQ(part.rect.right, c.rect.right);
        EXPECT_EQ(part.rect.bottom, c.rect.bottom);
        EXPECT_FLOAT_EQ(part.u0, c.u0);
        EXPECT_FLOAT_EQ(part.v0, c.v0);
        EXPECT_FLOAT_EQ(part.u1, c.u1);
        EXPECT_FLOAT_EQ(part.v1, c.v1);
    }
    // A flat rectangle divides by 1.
    const SGUIFillPart flat = ComputeGUIFillPart(GUI_FILL_TOP_TO_BOTTOM, CGRect{0, 4, 10, 4, 0}, 0.5f, 1, 1);
    EXPECT_TRUE(std::isfinite(flat.v1));
    // Quadrants: normal, over, pressed, empty.
    float uv[4];
    // With no texture, the extent is 1 x 1, so quadrant 3 runs from 0.5, 0.5 to 1, 1.
    m_pCtrl->GetQuadrant(3, uv);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.5f);
    EXPECT_EQ(uv[3], 1.0f);
}

TEST_P(CFillButtonTest, HitsInLocalSpaceAndWithoutATexture) {
    m_pCtrl->EnableText(true);
    m_pCtrl->PeekStaticText()->SetTextArea(CGRect{40, 40, 50, 50, 0});
    // Moves the button to x 100 at z 2. The point 105, 5 becomes local 5, 5, inside the rectangle,
    // and the depth is 2 + 0.5. Local 15 lies outside both the rectangle and the 40..50 text area.
    m_pCtrl->SetPos(CGVec3{100, 0, 2});
    float depth = 0;
    EXPECT_TRUE(m_pCtrl->HitTest(105, 5, &depth, true));
    EXPECT_FLOAT_EQ(depth, 2.5f);
    EXPECT_FALSE(m_pCtrl->HitTest(115, 5, nullptr, true));
    m_pCtrl->m_blActiveAreaEnable = true;
    // Local 15, 5 lies inside the active area 10..20 by 0..5, edge included, and the depth is 2 +
    // the area's z of 1.
    m_pCtrl->m_rcActiveArea = CGRect{10, 0, 20, 5, 1};
    EXPECT_TRUE(m_pCtrl->HitTest(115, 5, &depth, true));
    EXPECT_FLOAT_EQ(depth, 3.0f);
    m_pCtrl->m_blOnlyActiveAreaCollision = true;
    // Local 5, -5 is inside the button rectangle but outside the active area, so the point misses
    // once only the area collides.
    EXPECT_FALSE(m_pCtrl->HitTest(105, -5, nullptr, true));
    EXPECT_EQ(m_pCtrl->PeekTexture(), nullptr);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    CGRect all;
    // The rectangle's left edge of -10, moved by x 100, gives 90.
    EXPECT_TRUE(m_pCtrl->GetRect(all));
    EXPECT_EQ(all.left, 90.0f);
}

TEST_P(CFillButtonTest, RecordsAndDataBlocks) {
    // Sets every saved field away from its default so that the round trip and the clone can show
    // each one kept.
    CGUIFillButton3* f = m_pCtrl;
    f->m_blActiveAreaEnable = true;
    f->m_blOnlyActiveAreaCollision = true;
    f->m_rcActiveArea = CGRect{1, 2, 3, 4, 5};
    f->m_dwTextColorMO = 0xFF102030u;
    f->m_fDelayTime = 55;
    f->m_nFillMode = GUI_FILL_RIGHT_TO_LEFT;
    f->m_strTexFilename.Assign(u"missing.png");
    f->m_fMinFillPercent = 0.1f;
    f->m_fMaxFillPercent = 0.9f;
    f->EnableText(true);
    f->PeekStaticText()->m_strTextID.Assign(u"Hint");
    f->m_nSysCmdID = GUISC_UserCommand;
    f->m_blOneTime = true;
    f->m_fFillAlpha = 0.5f;
    f->m_strChanelID.Assign(u"level");
    f->m_blFreezed = true;
    TOwned<CGGUIButtonChanelData> packet(new CGGUIButtonChanelData);
    packet->m_nCmdFlags = EGCDF_SetVisible;
    f->SetChanelCmd(packet.get());
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(f);
    // Reads the record back and saves it again, expecting identical bytes.
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    // The clone keeps the fill-complete array's one message from Fill and holds its own copy of
    // the packet, so the two packet pointers differ.
    TOwned<CGUIControl3> clone(f->Clone());
    auto* copy = static_cast<CGUIFillButton3*>(clone.get());
    EXPECT_EQ(copy->m_dwTextColorMO, 0xFF102030u);
    EXPECT_EQ(copy->m_nFillMode, GUI_FILL_RIGHT_TO_LEFT);
    EXPECT_TRUE(copy->m_blFreezed);
    EXPECT_EQ(copy->PeekOnFillCompleteArray()->GetMessageCount(), 1);
    ASSERT_NE(copy->PeekChanelCmd(), nullptr);
    EXPECT_NE(copy->PeekChanelCmd(), f->PeekChanelCmd());
    // Every shorter prefix of the record must be refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(guitest::ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }

    // Version 1: the block ends after the user command; later fields keep their defaults.
    TOwned<CGUIFillButton3> plain(new CGUIFillButton3);
    plain->m_nSysCmdID = 3;
    // Saving only the base part gives the offset of the fill button's version byte. The test
    // expects 5 there, rewrites it to 1, and cuts the 23 bytes from one-shot to freezed.
    CGMemFile head(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(plain->CGUIControl3::Save(head));
    const size_t at = head.GetSize(false);
    std::vector<uint8_t> v1 = guitest::SaveControlBytes(plain.get());
    ASSERT_EQ(v1[at], 5);
    v1[at] = 1;
    v1.resize(v1.size() - (1 + 4 + 4 + 4 + 4 + 4 + 1 + 1)); // one-shot .. freezed
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(v1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    auto* o = static_cast<CGUIFillButton3*>(old.get());
    EXPECT_FALSE(o->m_blOneTime);
    EXPECT_EQ(o->m_fFillAlpha, 0.8f);
    EXPECT_EQ(o->m_nSysCmdID, 3);
    EXPECT_EQ(o->PeekOnCmdArray()->GetMessageCount(), 0);

    // A message-array count of 0x7FFFFFFF fails at once.
    std::vector<uint8_t> huge = guitest::SaveControlBytes(plain.get());
    huge.resize(huge.size() - 2 - 8);
    CGMemFile hf(1024, GENERIC_READ | GENERIC_WRITE);
    hf.Write(huge.data(), static_cast<uint32_t>(huge.size()));
    CGRecordWriter w(hf, u"test");
    w.WriteInt32(1);
    w.WriteInt32(0x7FFFFFFF);
    huge.assign(hf.GetData(), hf.GetData() + hf.GetSize(false));
    EXPECT_EQ(TOwned<CGUIControl3>(guitest::ReadControlBytes(huge, m_pRenderer)).get(), nullptr);

    // Data block kind 1 carries the packet.
    std::unique_ptr<CGUIControlDataBlock> block(f->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_FILL_BUTTON);
    CGMemFile bf(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(block->Save(bf));
    const std::vector<uint8_t> blockBytes(bf.GetData(), bf.GetData() + bf.GetSize(false));
    bf.Seek(0, SEEK_ORIGIN_BEGIN);
    std::unique_ptr<CGUIControlDataBlock> back(ReadGUIDataBlock(bf));
    ASSERT_NE(back, nullptr);
    TOwned<CGUIFillButton3> target(new CGUIFillButton3);
    EXPECT_TRUE(target->ApplyDataBlock(back.get()));
    ASSERT_NE(target->PeekChanelCmd(), nullptr);
    EXPECT_EQ(target->PeekChanelCmd()->GetKind(), EGCDK_GUIButton);
    // Every shorter prefix of the saved block must be refused.
    for (size_t n = 0; n < blockBytes.size(); ++n) {
        CGMemFile cf(256, GENERIC_READ | GENERIC_WRITE);
        cf.Write(blockBytes.data(), static_cast<uint32_t>(n));
        cf.Seek(0, SEEK_ORIGIN_BEGIN);
        std::unique_ptr<CGUIControlDataBlock> cut(ReadGUIDataBlock(cf));
        EXPECT_EQ(cut, nullptr) << n;
    }
}

TEST_P(CFillButtonTest, TheTextureSetsTheQuadrantsAndFollowsTheDevice) {
    // A 6 x 10 picture sits in an 8 x 16 texture: quadrants are cut from 0.75 x 0.625.
    std::filesystem::create_directories(m_host.m_strDataFolder);
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/fill.png",
                            gfxfix::WritePng(gfxfix::MakePicture(6, 10), gfxfix::PngKind::Rgba8));
    m_pCtrl->m_strTexFilename.Assign(u"fill.png");
    // Loads the picture from the host's data folder, where the PNG was just written.
    m_pCtrl->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    ASSERT_NE(m_pCtrl->PeekTexture(), nullptr);
    float uv[4];
    // Quadrant 3 starts at half the extent, 0.375 and 0.3125, and ends at the extent, 0.75 and
    // 0.625. Quadrant 1 starts at u 0.375 and v 0.
    m_pCtrl->GetQuadrant(3, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.375f);
    EXPECT_FLOAT_EQ(uv[1], 0.3125f);
    EXPECT_FLOAT_EQ(uv[2], 0.75f);
    EXPECT_FLOAT_EQ(uv[3], 0.625f);
    m_pCtrl->GetQuadrant(1, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.375f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    m_pCtrl->SetFillTime(5, 10);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    // Freeing the managed resources drops the texture, which must then be null.
    m_pCtrl->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_EQ(m_pCtrl->PeekTexture(), nullptr);
    // A missing picture leaves the extent whole.
    m_pCtrl->m_strTexFilename.Assign(u"none.png");
    m_pCtrl->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_EQ(m_pCtrl->PeekTexture(), nullptr);
    m_pCtrl->GetQuadrant(3, uv);
    EXPECT_EQ(uv[2], 1.0f);
}

// The suite runs only on the Null graphics back end.
INSTANTIATE_TEST_SUITE_P(Null, CFillButtonTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
