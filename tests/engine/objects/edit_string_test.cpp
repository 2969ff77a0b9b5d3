// The edit string: appending, the length limit, cleaning, the match and its logic bits, the text
// rectangle from real font metrics, the depth test around drawing and its records.
#include "engine/core/mem_file.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/edit_string_level_object.h"
#include "engine/render/renderer.h"
#include "tests/engine/objects/measuring_font.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/objects/text_frame_fixture.h"
#include "tests/engine/render/font_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Counts what OnFlagsChanged is told and the depth test seen while the font draws.
class CWatchedEdit : public CGEditStringLevelObject {
public:
    // Bits are ORed over every call so one step sees all that were set or cleared. The base
    // handler still runs, so the object behaves as usual.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override {
        m_set |= set;
        m_cleared |= cleared;
        CGEditStringLevelObject::OnFlagsChanged(set, cleared);
    }
    uint32_t m_set = 0;
    uint32_t m_cleared = 0;
};

class EditStringTest : public CTextFrameTest {
protected:
    // RefreshTexts runs last; the drawing test shows that a changed font name only takes effect
    // through it. The answer "1234" fits the 4-character limit exactly.
    void MakeObjects() override {
        CTextFrameTest::MakeObjects();
        m_edit = new CWatchedEdit;
        m_edit->m_strFontName.Assign(u"font");
        m_edit->m_strTrueValue.Assign(u"1234");
        m_edit->m_nMaxStrLen = 4;
        m_frame->AddChild(m_edit);
        m_edit->Release();
        m_edit->RefreshTexts();
    }
    void Send(const char16_t* text) { SendCmdString(m_edit, text); }
    std::u16string Value() { return m_edit->m_strValue.GetText(); }
    // True only when all three bits of the mask are set together.
    bool True() { return (m_edit->m_nFlags & 0xC1) == 0xC1; }

    CWatchedEdit* m_edit = nullptr; // held by the frame
};

TEST_F(EditStringTest, ValueFollowsCommandsAndTheBitsFollowTheMatch) {
    struct Step {
        const char16_t* send;
        int32_t maxLength;
        const char16_t* value;
        bool matches;
    } steps[] = {
        {u"123", 4, u"123", false},    {u"4", 4, u"1234", true},        {u"5", 4, u"1234", true},
        {u"cmd_clean", 4, u"", false}, {u"1234", -1, u"1234", true},    {u"5", -1, u"12345", false},
        {nullptr, -1, u"", false},     {u"1234 ", -1, u"1234 ", false}, {u"cmd_clean", 0, u"", false},
    };
    // Each step sets the limit, sends one command and checks the value and the match. "123" then
    // "4" fills the limit of 4 to "1234", and "5" is then refused. With limit -1 the same "5"
    // gives "12345", which no longer matches. A null command ends empty, a trailing space breaks
    // the match, and cmd_clean empties the value even at limit 0.
    for (const Step& step : steps) {
        m_edit->m_nMaxStrLen = step.maxLength;
        // The bits are reset for each step. The full mask is only required when the match state
        // changes: set on becoming a match, cleared on losing one.
        m_edit->m_set = m_edit->m_cleared = 0;
        const bool before = True();
        Send(step.send);
        // The step's index labels any failure.
        const auto index = &step - steps;
        EXPECT_TRUE(Value() == step.value) << index;
        EXPECT_EQ(True(), step.matches) << index;
        if (step.matches && !before) {
            EXPECT_EQ(m_edit->m_set, 0xC1u) << index;
        }
        if (!step.matches && before) {
            EXPECT_EQ(m_edit->m_cleared, 0xC1u) << index;
        }
    }
    // Letter case counts; an empty value never matches, not even an empty answer.
    m_edit->m_strTrueValue.Assign(u"abC");
    Send(u"abc");
    EXPECT_FALSE(True());
    m_edit->m_strTrueValue.Assign(u"");
    Send(u"cmd_clean");
    EXPECT_FALSE(True());
}

TEST_F(EditStringTest, RectangleAndDepthTestAroundDrawing) {
    Send(u"1234");
    // With the measuring font, "1234" gives a 40 by 20 rectangle centred on the object.
    EXPECT_EQ(m_edit->m_rcText.left, -20.0f);
    EXPECT_EQ(m_edit->m_rcText.top, -10.0f);
    EXPECT_EQ(m_edit->m_rcText.right, 20.0f);
    EXPECT_EQ(m_edit->m_rcText.bottom, 10.0f);
    m_edit->SetPos(100.0f, 50.0f, 3.0f);
    float depth = 0.0f;
    // After the move to (100, 50), x 120 and y 60 still hit on the edges and the depth is the z of
    // 3; x 121 misses.
    EXPECT_TRUE(m_edit->HitTest(120.0f, 60.0f, &depth));
    EXPECT_EQ(depth, 3.0f);
    EXPECT_FALSE(m_edit->HitTest(121.0f, 60.0f, nullptr));

    CGERenderer* renderer = m_host.Get();
    // Drawing must leave the depth test as it found it, whether it was on or off.
    for (DWORD before : {DWORD{1}, DWORD{0}}) {
        renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, before);
        EXPECT_TRUE(m_edit->Render(renderer));
        DWORD after = 99;
        renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &after);
        EXPECT_EQ(after, before);
    }
    ASSERT_FALSE(m_font->m_arrCalls.empty());
    EXPECT_EQ(m_font->m_arrCalls.back().text, u"1234");
    EXPECT_EQ(m_font->m_arrCalls.back().flags, 3);

    // Without a font nothing is drawn.
    m_edit->m_strFontName.Assign(u"missing");
    m_edit->RefreshTexts();
    EXPECT_FALSE(m_edit->Render(renderer));
}

TEST_F(EditStringTest, RecordsKeepTheValueAndOldVersionsKeepNoLimit) {
    Send(u"1234");
    m_edit->m_nMaxStrLen = 7;
    CGLevelObject* copy = LevelRoundTrip(m_edit);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(static_cast<CGEditStringLevelObject*>(copy)->m_strValue.GetText()), u"1234");
    EXPECT_EQ(static_cast<CGEditStringLevelObject*>(copy)->m_nMaxStrLen, 7);
    Destroy(copy);
    copy = StateRoundTrip(m_edit);
    Destroy(copy);
    ExpectEveryCutRefused(m_edit);

    // A string length no record can hold.
    std::vector<uint8_t> huge = SaveBytes(m_edit);
    // The font name's length is a 4-byte field at this offset, holding 4 for "font". It is raised
    // to 0x7FFFFFFF, little-endian, which no record can hold.
    const size_t fontName = BaseBytes(m_edit).size() + 4 + 12 + 4;
    ASSERT_EQ(huge[fontName], 4); // "font"
    huge[fontName] = 0xFF;
    huge[fontName + 1] = 0xFF;
    huge[fontName + 2] = 0xFF;
    huge[fontName + 3] = 0x7F;
    {
        CLogCapture log;
        EXPECT_EQ(ReadBytes(huge), nullptr);
        EXPECT_FALSE(log.lines.empty());
    }

    // Version 1: the same without the limit.
    std::vector<uint8_t> bytes = SaveBytes(m_edit);
    // The version follows the base record and the limit is the last 4 bytes. Marking version 1 and
    // cutting those bytes gives the older layout, which loads with limit -1: no limit.
    const size_t version = BaseBytes(m_edit).size();
    bytes[version] = 1;
    bytes.resize(bytes.size() - 4);
    copy = ReadBytes(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGEditStringLevelObject*>(copy)->m_nMaxStrLen, -1);
    Destroy(copy);
}

} // namespace
