// The framed text message: its layout with and without an icon, hits, the delay that makes it
// present and consumes clicks, drawing, cloning and its records.
#include "engine/events/event_kinds.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/text_message_level_object.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/measuring_font.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/objects/text_frame_fixture.h"
#include "tests/engine/objects/text_message_bytes.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Builds on the text frame, which already holds the measuring font under "font", and adds the
// string entry "hello" → "Hello". Message() can then lay out one line of known text.
class TextMessage : public CTextFrameTest {
protected:
    void MakeObjects() override {
        CTextFrameTest::MakeObjects();
        // The entry has to exist before Message() calls RebuildText. The text is looked up through
        // the frame that holds the message.
        m_frame->m_strings[u"hello"] = u"Hello";
    }
    // A message of width 100, margins 10 and 5, in the frame (which holds it).
    CGTxtMsgLevelObject* Message() {
        auto* message = new CGTxtMsgLevelObject;
        message->SetID(u"msg");
        message->m_strFontName.Assign(u"font");
        message->m_strLocID.Assign(u"hello");
        message->m_fBorderMarginH = 10.0f;
        message->m_fBorderMarginV = 5.0f;
        message->m_blFullScreenRect = false;
        // Once the frame has added the message, the test drops its own reference, so the frame's
        // is the only one left. The returned pointer is borrowed: tests never Destroy it, and
        // TearDown's Clear and Release end it.
        m_frame->AddChild(message);
        message->Release();
        // RebuildText runs after AddChild because an object with no frame rebuilds nothing, as the
        // loose text string in the text-object suite shows.
        message->RebuildText();
        return message;
    }
    // An icon placed by its local position (the active rectangle places itself by SetPos alone).
    class CIcon : public CGActiveRectLevelObject {
    public:
        // Forwarding to SetPos makes the place the message gives its icon land in m_vPos, where
        // GetLocalPos reads it back for the checks.
        void SetLocalPos(float x, float y, float z) override { SetPos(x, y, z); }
        void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    };
    // Returns a plain active rectangle centred on its origin, holding the one reference the caller
    // releases after handing it over. For example, Icon(40, 20) gives (-20, -10, 20, 10).
    static CGActiveRectLevelObject* Icon(float w, float h) {
        auto* icon = new CGActiveRectLevelObject;
        icon->m_rcActiveRect = CGRect{-w / 2, -h / 2, w / 2, h / 2, 0};
        return icon;
    }
};

TEST_F(TextMessage, LaysOutTheTextBesideTheIcon) {
    CGTxtMsgLevelObject* message = Message();
    // Width 100, centred, puts the text at ±50, and the horizontal margin 10 widens the frame to
    // ±60. Vertically, the frame's ±15 is the text's ±10 plus the margin 5.
    EXPECT_EQ(message->m_rcFrame.left, -60.0f);
    EXPECT_EQ(message->m_rcFrame.top, -15.0f);
    EXPECT_EQ(message->m_rcFrame.right, 60.0f);
    EXPECT_EQ(message->m_rcFrame.bottom, 15.0f);
    EXPECT_EQ(message->m_rcText.left, -50.0f);
    EXPECT_EQ(message->m_rcText.right, 50.0f);
    // An icon 40 wide with margin 8 widens the frame by 48; its centre stands 20 inside the margin.
    message->m_fIconMargin = 8.0f;
    auto* icon = new CIcon;
    icon->m_rcActiveRect = CGRect{-20, -30, 20, 30, 0};
    EXPECT_TRUE(message->AddChild(icon));
    icon->Release();
    // The icon adds 40 + 8 to the 120-wide frame: 120 + 48 = 168.
    EXPECT_EQ(message->m_rcFrame.right - message->m_rcFrame.left, 168.0f);
    EXPECT_EQ(message->m_rcText.left - message->m_rcFrame.left, 10.0f + 48.0f);
    EXPECT_EQ(message->m_rcFrame.bottom, 35.0f); // the icon is taller than the line
    CGVec3 pos;
    icon->GetLocalPos(pos);
    // Margin 10 plus half the icon's width, 20, from the frame's left edge. The y of 0 keeps the
    // icon on the message's centre line.
    EXPECT_EQ(pos.x, message->m_rcFrame.left + 10.0f + 20.0f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(icon->PeekParent(), message);
    // The icon's place: one child, held with a reference; index 1 is nothing.
    EXPECT_EQ(message->GetChildCount(), 1);
    // Index 1 is out of range, so the call returns false and leaves the one child in place.
    EXPECT_FALSE(message->RemoveChildAt(1));
    EXPECT_EQ(message->IndexOfChild(icon), 0);
    // No font: the height from the icon and margins; a NaN width counts as 100.
    m_frame->SetFont(u"font", nullptr);
    message->m_fTextWidth = std::numeric_limits<float>::quiet_NaN();
    message->RebuildText();
    EXPECT_EQ(message->m_TextBlock.GetLineCount(), 0u);
    EXPECT_EQ(message->m_fTextWidth, 100.0f);
    EXPECT_EQ(message->m_rcFrame.bottom, 35.0f);
    // Without the icon and without a font, only the vertical margin 5 is left for the bottom.
    EXPECT_TRUE(message->RemoveChildAt(0));
    EXPECT_EQ(message->m_rcFrame.bottom, 5.0f);
    // A command string sets the text id and lays out again.
    m_frame->SetFont(u"font", m_font.Get());
    auto* command = new CGCmdStringEvent;
    command->m_strCmdID.Assign(u"other");
    // The frame has no entry for "other", so after the command the line reads the id itself.
    EXPECT_TRUE(message->HandleEvent(command));
    EXPECT_TRUE(command->IsProcessed());
    command->Release();
    ASSERT_EQ(message->m_TextBlock.GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(message->m_TextBlock.GetLine(0)->GetText()), u"other");
}

TEST_F(TextMessage, HitsDelayAndInput) {
    CGTxtMsgLevelObject* message = Message();
    message->SetPos(100, 50, 2);
    float depth = 0;
    // At position (100, 50) the frame spans x 40..160 and y 35..65. The point (160, 65) is its
    // corner, so the edges count, and the depth is the z of 2.
    EXPECT_TRUE(message->HitTest(160, 65, &depth));
    EXPECT_EQ(depth, 2.0f);
    // x 161 is one past the right edge, so this misses.
    EXPECT_FALSE(message->HitTest(161, 50, &depth));
    message->m_blFullScreenRect = true;
    // With the full-screen flag, a point far outside the frame still hits, and the depth becomes
    // the fixed value checked below instead of z.
    EXPECT_TRUE(message->HitTest(-5000, 9000, &depth));
    EXPECT_EQ(depth, -9.9999997e37f);
    EXPECT_EQ(message->OnDropObject(nullptr, 0, 0, 0), EGLevObjOnDropRet_FindClickPredicate);

    // Shown with a delay of 2 s: no logic bits and clicks consumed until the delay has run.
    message->m_fDelayComplete = 2.0f;
    // The order matters. The object is hidden first, the logic bits are set by hand, and only then
    // is it shown. This proves that showing with a pending delay clears them.
    message->ChangeFlags(0, EGLevObjFlags_Visible);
    message->m_nFlags |= EGLevObjFlags_LogicMask;
    message->ChangeFlags(EGLevObjFlags_Visible, 0);
    EXPECT_EQ(message->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    EXPECT_TRUE(message->IsInputConsumed());
    // 1.5 of the 2 s have run, so clicks are still consumed and the logic bits stay clear.
    message->OnTimeUpdate(1, 1.5f);
    EXPECT_TRUE(message->IsInputConsumed());
    EXPECT_EQ(message->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    // 1.5 + 0.5 reaches the 2 s delay. Input is released, and the logic bits become exactly the
    // click bit plus 0x80.
    message->OnTimeUpdate(2, 0.5f);
    EXPECT_FALSE(message->IsInputConsumed());
    EXPECT_EQ(message->m_nFlags & EGLevObjFlags_LogicMask, uint32_t{EGLevObjFlags_UILogicClick | 0x80u});
}

TEST_F(TextMessage, DrawsAFilledFrameThenIconAndText) {
    CGERenderer* renderer = m_host.Get();
    CGTxtMsgLevelObject* message = Message();
    message->m_dwBackColor = 0xFF102030u;
    message->m_fAlpha = 0.5f;
    // The depth test is turned on before the draw so that the final check shows Render puts it
    // back.
    renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, 1);
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    EXPECT_TRUE(message->Render(renderer));
    int32_t fills = 0, outlines = 0;
    // Each recorded DrawPrimitive is counted by its first argument, the primitive type: a triangle
    // strip for the fill and a line list for the outline.
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        if (call.name != "DrawPrimitive" || call.args.empty()) continue;
        if (call.args[0] == static_cast<double>(D3DPT_TRIANGLESTRIP)) ++fills;
        if (call.args[0] == static_cast<double>(D3DPT_LINELIST)) ++outlines;
    }
    plat::SetGfxRecording(false);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(outlines, 1);
    ASSERT_EQ(m_font->m_arrCalls.size(), 1u);
    EXPECT_EQ(m_font->m_arrCalls[0].text, u"Hello");
    // The text is drawn white, scaled by the object's alpha of 0.5. The back colour set above does
    // not reach the font call.
    EXPECT_EQ(m_font->m_arrCalls[0].color, MultiplyColorAlpha(0xFFFFFFFFu, 0.5f));
    DWORD after = 0;
    renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &after);
    EXPECT_EQ(after, 1u);
}

TEST_F(TextMessage, ClonesAndRecords) {
    CGTxtMsgLevelObject* message = Message();
    message->m_fIconMargin = 8.0f;
    message->m_fDelayComplete = 1.5f;
    CGActiveRectLevelObject* icon = Icon(40, 20);
    message->AddChild(icon);
    icon->Release();
    // The clone takes the id with "_clone" appended, the same frame and text rectangles, and an
    // icon of its own that reports no parent.
    CGTxtMsgLevelObject* clone = message->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"msg_clone");
    EXPECT_EQ(clone->m_rcFrame.left, message->m_rcFrame.left);
    EXPECT_EQ(clone->m_rcText.left, message->m_rcText.left);
    ASSERT_NE(clone->m_pIcon, nullptr);
    EXPECT_NE(clone->m_pIcon, message->m_pIcon);
    EXPECT_EQ(clone->m_pIcon->PeekParent(), nullptr);
    Destroy(clone);

    CGLevelObject* copy = LevelRoundTrip(message);
    ASSERT_NE(copy, nullptr);
    Destroy(copy);
    // Every truncation of the saved record must be refused.
    ExpectEveryCutRefused(message);
    // Versions 1 and 2 add WantDropObjects; version 1 has no delay.
    message->m_nFlags &= ~EGLevObjFlags_WantDropObjects;
    const std::vector<uint8_t> common = BaseBytes(message);
    for (int32_t version = 1; version <= 3; ++version) {
        CRecordBuilder b;
        // The trailing Int32(0) is the icon's presence word: no icon follows.
        MessageDisplayFields(b.Bytes(common).Int32(version), u"m", u"font", u"hello").Int32(0);
        if (version >= 2) b.Float32(2.5f);
        auto* old = static_cast<CGTxtMsgLevelObject*>(ReadBytes(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        EXPECT_EQ(old->m_fDelayComplete, version >= 2 ? 2.5f : 0.0f);
        // The flag counts only where it is also available, so a set bit that is not available
        // reads as absent.
        EXPECT_EQ((old->m_nFlags & old->m_nAvailableFlags & EGLevObjFlags_WantDropObjects) != 0, version < 3)
            << version;
        Destroy(old);
    }
    // An unreadable icon fails (the delay follows the icon).
    ExpectUnknownIconRefused(common, 3, u"m", {0, 0, 0, 0});
    // State records keep the icon.
    auto* state = static_cast<CGTxtMsgLevelObject*>(StateRoundTrip(message));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->m_pIcon, nullptr);
    EXPECT_EQ(state->m_fDelayComplete, 1.5f);
    Destroy(state);
}

} // namespace
