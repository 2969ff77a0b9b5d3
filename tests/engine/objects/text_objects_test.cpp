// The text string and the number: their texts and rectangles from real font metrics, the counter
// and value events, drawing through a recording font, cloning and their records.
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/render/renderer.h"
#include "tests/engine/objects/measuring_font.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// A recording font that also keeps the world matrix and the depth-test state of each draw.
class CWorldFont : public rendertest::CRecordingFont {
public:
    // Records the world matrix and the depth-test state before forwarding the draw. The base class
    // still stores the text, colour and flags in m_arrCalls.
    int32_t DrawText(CGERenderer* renderer, const char16_t* text, int32_t length, float x, float y, float z,
                     uint32_t colour, int32_t flags) override {
        m_world.push_back(renderer->GetWorldMatrix());
        // The value 99 tells a state that GetRenderState never wrote apart from a real 0 or 1.
        DWORD z_enable = 99;
        renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &z_enable);
        m_zEnable.push_back(z_enable);
        return CRecordingFont::DrawText(renderer, text, length, x, y, z, colour, flags);
    }
    std::vector<CGMatrix> m_world;
    std::vector<DWORD> m_zEnable;
};

class TextObjects : public CRenderedObjectsTest {
protected:
    void MakeObjects() override {
        m_frame = new CTestFrame;
        // The text strings are measured with the ten-pixel font: one line of "Apple" lays out ±10
        // high in the tests below.
        m_font = MakeFont(renderfix::TenPixelFont());
        m_frame->SetFont(u"font", m_font.Get());
        // The text under "apple_i" is "Apple". Ids without an entry show the id itself.
        m_frame->m_strings[u"apple_i"] = u"Apple";
    }
    void TearDown() override {
        // Clear comes before Release, so the frame's children are torn down while the frame still
        // exists. TearDown relies on MakeObjects having run.
        m_frame->Clear();
        m_frame->Release();
    }
    TRefPtr<CWorldFont> MakeFont(renderfix::FontSpec spec) {
        // A CWorldFont, so every draw through this font also records its matrix and depth state.
        return MeasuringFont<CWorldFont>(m_host.Get(), spec);
    }
    // A text string in the frame, laid out.
    CGTextStringLevelObject* Text(const char16_t* locId = u"apple_i") {
        auto* text = new CGTextStringLevelObject;
        text->m_strFontName.Assign(u"font");
        text->m_strLocID.Assign(locId);
        m_frame->AddChild(text);
        // From here on the frame's reference is the only one kept. The returned pointer is
        // borrowed, and tests must not Destroy it.
        text->Release(); // the frame holds it
        // The rebuild comes after AddChild, because the text is read through the frame.
        text->RebuildText();
        return text;
    }
    // Joins the lines with "|", and gives an empty string when there are none. For example, lines
    // "a" and "b" give "a|b".
    static std::u16string Lines(CGTextStringLevelObject* text) {
        std::u16string out;
        for (uint32_t i = 0; i < text->m_TextBlock.GetLineCount(); ++i) {
            if (i) out += u"|";
            out += text->m_TextBlock.GetLine(i)->GetText();
        }
        return out;
    }
    // True only when the event was both handled and marked processed. The event is released here,
    // so each call needs a fresh one.
    static bool Send(CGLevelObject* object, CGEvent* event) {
        const bool handled = object->HandleEvent(event);
        const bool processed = event->IsProcessed();
        event->Release();
        return handled && processed;
    }
    // Returns a counter event with one reference, which Send releases.
    static CGCounterEvent* Counter(int32_t op, int32_t value) {
        auto* event = new CGCounterEvent;
        event->m_nOpCode = op;
        event->m_nValue = value;
        return event;
    }

    CTestFrame* m_frame = nullptr;
    TRefPtr<CWorldFont> m_font;
};

TEST_F(TextObjects, TheTextShowsTheCounterAndIsLaidOutAtItsWidth) {
    struct Case {
        const char* name;
        int32_t counter;
        const char16_t* prefix;
        bool force;
        const char16_t* want;
    };
    // A worked case: counter 2 with prefix "/" gives "Apple" + "/" + "2". An empty prefix becomes
    // a space. Unforced, counters 0 and 1 show the bare text, while forcing shows any value, 0
    // included.
    const Case cases[] = {
        {"counter 1", 1, u"", false, u"Apple"},   {"counter 2, empty prefix", 2, u"", false, u"Apple 2"},
        {"a prefix", 2, u"/", false, u"Apple/2"}, {"forced 1", 1, u"", true, u"Apple 1"},
        {"forced 0", 0, u"", true, u"Apple 0"},   {"0 unforced", 0, u"", false, u"Apple"},
    };
    CGTextStringLevelObject* text = Text();
    // The same object serves every case. Each pass sets all three inputs and rebuilds, so nothing
    // carries over between cases.
    for (const Case& c : cases) {
        text->m_nCounter = c.counter;
        text->m_strCounterPrefix.Assign(c.prefix);
        text->m_blForceShowNumber = c.force;
        text->RebuildText();
        EXPECT_EQ(Lines(text), c.want) << c.name;
    }
    // A width below 100 (or not finite) lays out and reads 100.
    for (float width :
         {50.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Width 50 is below the floor, and NaN and infinity are not finite. Each is replaced by
        // 100 in the field and in the block's wrap width.
        text->m_fTextWidth = width;
        text->RebuildText();
        EXPECT_EQ(text->m_fTextWidth, 100.0f) << width;
        EXPECT_EQ(text->m_TextBlock.m_fWrapWidth, 100.0f);
    }
    // One line at width 300: the block centred on the position, as wide as the wrap width.
    text->m_fTextWidth = 300.0f;
    text->RebuildText();
    EXPECT_EQ(text->m_rcText.left, -150.0f);
    EXPECT_EQ(text->m_rcText.top, -10.0f);
    EXPECT_EQ(text->m_rcText.right, 150.0f);
    EXPECT_EQ(text->m_rcText.bottom, 10.0f);
    // A missing entry shows the id; without a frame nothing is rebuilt.
    CGTextStringLevelObject* missing = Text(u"no_entry");
    EXPECT_EQ(Lines(missing), u"no_entry");
    // This text string is never added to a frame, so the rebuild leaves it without lines. The test
    // holds its only reference and destroys it at the end.
    auto* loose = new CGTextStringLevelObject;
    loose->m_strLocID.Assign(u"apple_i");
    loose->RebuildText();
    EXPECT_EQ(loose->m_TextBlock.GetLineCount(), 0u);
    // SetID renames without a rebuild.
    text->SetID(u"key_i");
    EXPECT_EQ(std::u16string(text->GetID()), u"key_i");
    EXPECT_EQ(Lines(text), u"Apple");
    Destroy(loose);
}

TEST_F(TextObjects, TextStringEvents) {
    CGTextStringLevelObject* text = Text();
    // Logic and fade-out are made available here. That way the counter can change the logic bits,
    // and hiding at zero fades out instead of leaving at once.
    text->m_nAvailableFlags |= EGLevObjFlags_LogicMask | EGLevObjFlags_AlphaFadeOut;
    text->m_nFlags |= EGLevObjFlags_LogicMask;
    // -1 at 3 shows 2 and stays visible; -1 at 1 gives 0 and clears the presence bits.
    text->m_nCounter = 3;
    // 3 + (-1) = 2 shows "Apple 2", and the object stays visible.
    EXPECT_TRUE(Send(text, Counter(CGCounterEvent::OpAdd, -1)));
    EXPECT_EQ(Lines(text), u"Apple 2");
    EXPECT_TRUE(text->m_nFlags & EGLevObjFlags_Visible);
    text->m_nCounter = 1;
    // 1 + (-1) = 0 shows the bare text and clears every presence bit. IsDrawable stays true
    // because the object fades out.
    EXPECT_TRUE(Send(text, Counter(CGCounterEvent::OpAdd, -1)));
    EXPECT_EQ(text->m_nCounter, 0);
    EXPECT_EQ(Lines(text), u"Apple");
    EXPECT_EQ(text->m_nFlags & EGLevObjFlags_PresenceMask, 0u);
    EXPECT_TRUE(text->IsDrawable()); // fading out
    // "Set" adds too; the sum wraps.
    text->m_nCounter = 2;
    // On a text string, OpSet adds as well: 2 + 5 = 7.
    EXPECT_TRUE(Send(text, Counter(CGCounterEvent::OpSet, 5)));
    EXPECT_EQ(text->m_nCounter, 7);
    text->m_nCounter = INT_MAX;
    // INT_MAX + 1 wraps to INT_MIN; it is not clamped.
    EXPECT_TRUE(Send(text, Counter(CGCounterEvent::OpAdd, 1)));
    EXPECT_EQ(text->m_nCounter, INT_MIN);
    // A command string changes the text and the ID.
    text->m_nCounter = 1;
    auto* command = new CGCmdStringEvent;
    command->m_strCmdID.Assign(u"pear");
    // The command sets both the ID and the text id. "pear" has no entry, so the line shows the id.
    EXPECT_TRUE(Send(text, command));
    EXPECT_EQ(std::u16string(text->GetID()), u"pear");
    EXPECT_EQ(Lines(text), u"pear");

    // Colour elements, one table; the event stays unprocessed.
    using Element = CGColorEvent::CGColorEventElement;
    struct Case {
        int32_t type;
        const char16_t* name;
        bool font, grey;
    };
    // TypeNormal and the exact name "Font color" set the font colour; TypeDisable and "Grey Font
    // color" set the grey colour. The lower-case name, the name under TypeOver, and TypeClick
    // change neither, so the name is matched case by case and counts only under TypePropertyName.
    const Case cases[] = {
        {Element::TypeNormal, u"", true, false},
        {Element::TypePropertyName, u"Font color", true, false},
        {Element::TypeDisable, u"", false, true},
        {Element::TypePropertyName, u"Grey Font color", false, true},
        {Element::TypePropertyName, u"font color", false, false},
        {Element::TypeOver, u"Font color", false, false},
        {Element::TypeClick, u"", false, false},
    };
    for (const Case& c : cases) {
        // Both colours return to white before each case, so any match comes from this element
        // alone.
        text->m_dwFontColor = text->m_dwGreyFontColor = 0xFFFFFFFFu;
        auto* event = new CGColorEvent;
        auto* element = new Element;
        element->m_nPropertyType = c.type;
        element->m_strPropertyName.Assign(c.name);
        element->m_dwColor = 0xFF123456u;
        event->AppendColor(element);
        element->Release();
        // The colour event is handled but left unprocessed.
        EXPECT_TRUE(text->HandleEvent(event));
        EXPECT_FALSE(event->IsProcessed());
        event->Release();
        EXPECT_EQ(text->m_dwFontColor == 0xFF123456u, c.font) << c.type << " " << c.font;
        EXPECT_EQ(text->m_dwGreyFontColor == 0xFF123456u, c.grey) << c.type;
    }
}

TEST_F(TextObjects, TextStringDrawingHitsAndClones) {
    CGERenderer* renderer = m_host.Get();
    CGTextStringLevelObject* text = Text();
    text->SetPos(100, 50, 2);
    text->m_fTextWidth = 300.0f;
    text->m_dwFontColor = 0xFF00FF00u;
    text->m_dwGreyFontColor = 0xFF404040u;
    text->m_fAlpha = 0.5f;
    text->SetFadeAlpha(0.5f);
    text->SetPulseScale(2.0f);
    text->RebuildText();
    renderer->SetWorldMatrix(kIdentityMatrix);
    // The draw runs once with the depth test on and once with it off. In both passes the font sees
    // it off, and afterwards the earlier state is back.
    for (DWORD before : {DWORD{1}, DWORD{0}}) {
        renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, before);
        m_font->m_arrCalls.clear();
        m_font->m_world.clear();
        m_font->m_zEnable.clear();
        EXPECT_TRUE(text->Render(renderer));
        ASSERT_EQ(m_font->m_arrCalls.size(), 1u);
        EXPECT_EQ(m_font->m_zEnable[0], 0u);
        DWORD after = 99;
        renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &after);
        EXPECT_EQ(after, before);
    }
    // Centred on the position, scaled by the pulse; the alpha of the object and the fade.
    const CGMatrix& world = m_font->m_world[0];
    EXPECT_EQ(world.At(0, 0), 2.0f);
    EXPECT_EQ(world.At(1, 1), 2.0f);
    EXPECT_EQ(world.At(3, 0), 100.0f);
    EXPECT_EQ(world.At(3, 1), 50.0f);
    EXPECT_EQ(m_font->m_arrCalls[0].text, u"Apple");
    // The object's alpha 0.5 times the fade 0.5 gives 0.25.
    EXPECT_EQ(m_font->m_arrCalls[0].color, MultiplyColorAlpha(0xFF00FF00u, 0.25f));
    // After drawing, the renderer's world matrix is back to the identity set before.
    EXPECT_EQ(renderer->GetWorldMatrix().At(3, 0), 0.0f);
    // With bit 0x2 of the user exec flags set, the same draw uses the grey colour at the same 0.25
    // alpha.
    text->m_nUserExecFlags |= 0x2;
    m_font->m_arrCalls.clear();
    text->Render(renderer);
    ASSERT_EQ(m_font->m_arrCalls.size(), 1u);
    EXPECT_EQ(m_font->m_arrCalls[0].color, MultiplyColorAlpha(0xFF404040u, 0.25f));

    // All four edges hit, outside does not; the depth is z plus the rectangle's.
    float depth = 0;
    // At (100, 50) with width 300 the text spans x -50..250 and y 40..60. Each edge point hits.
    for (const CGVec2 p : {CGVec2{-50, 50}, CGVec2{250, 50}, CGVec2{100, 40}, CGVec2{100, 60}})
        EXPECT_TRUE(text->HitTest(p.x, p.y, &depth)) << p.x << "," << p.y;
    // The depth is z 2 plus the rectangle's own z 0.
    EXPECT_EQ(depth, 2.0f);
    // Half a unit past the right edge or the bottom edge misses.
    EXPECT_FALSE(text->HitTest(250.5f, 50, &depth));
    EXPECT_FALSE(text->HitTest(100, 60.5f, &depth));

    // The clone keeps the layout and shares the font pointer, and its id gains "_clone".
    CGTextStringLevelObject* clone = text->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"apple_i_clone");
    EXPECT_EQ(Lines(clone), u"Apple");
    EXPECT_EQ(clone->m_pFont, text->m_pFont);
    EXPECT_EQ(clone->m_rcText.right, 150.0f);
    Destroy(clone);
}

TEST_F(TextObjects, TextStringRecords) {
    CGTextStringLevelObject* text = Text();
    text->SetPos(1, 2, 3);
    text->m_nCounter = 4;
    text->m_blForceShowNumber = true;
    text->m_dwGreyFontColor = 0xFF404040u;
    text->m_strCounterPrefix.Assign(u"/");
    text->m_dwFontTextParams = 0x41;
    const std::vector<uint8_t> bytes = SaveBytes(text);
    CGLevelObject* copy = ReadBytes(bytes);
    ASSERT_NE(copy, nullptr);
    // Saving the read copy again gives the same bytes, so every saved field survives a round trip.
    EXPECT_EQ(SaveBytes(copy), bytes);
    Destroy(copy);
    // Versions 1 to 4 keep counter 1, no force, grey white and no prefix as they predate them.
    const std::vector<uint8_t> common = BaseBytes(text);
    for (int32_t version = 1; version <= 4; ++version) {
        CRecordBuilder b;
        // The old layout: base bytes, version, position, alpha, font name, text id, width, colour
        // and the params 3. Version 2 adds the counter, version 3 the force byte, version 4 the
        // grey colour, and none of them has a prefix.
        b.Bytes(common).Int32(version).Float32(1).Float32(2).Float32(3).Float32(0.5f);
        b.String(u"font").String(u"apple_i").Float32(200).UInt32(0xFF00FF00u).UInt32(3);
        if (version >= 2) b.Int32(6);
        if (version >= 3) b.UInt8(1);
        if (version >= 4) b.UInt32(0xFF101010u);
        auto* old = static_cast<CGTextStringLevelObject*>(ReadBytes(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        // Where a version lacks a field, the reader leaves counter 1, no force and a white grey
        // colour.
        EXPECT_EQ(old->m_nCounter, version >= 2 ? 6 : 1);
        EXPECT_EQ(old->m_blForceShowNumber, version >= 3);
        EXPECT_EQ(old->m_dwGreyFontColor, version >= 4 ? 0xFF101010u : 0xFFFFFFFFu);
        EXPECT_EQ(old->m_strCounterPrefix.GetLength(), 0);
        // Width 200 is above the floor of 100, so it is read back unchanged.
        EXPECT_EQ(old->m_fTextWidth, 200.0f);
        Destroy(old);
    }
    // State records.
    auto* state = static_cast<CGTextStringLevelObject*>(ReadStateBack(text));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->m_nCounter, 4);
    EXPECT_EQ(std::u16string(state->m_strCounterPrefix.GetText()), u"/");
    Destroy(state);
}

TEST_F(TextObjects, NumberValuesWrapOrClamp) {
    struct Case {
        const char* name;
        bool looped;
        int32_t min, max, start, op, value, want;
    };
    // A worked case: clamped, 7 + 5 = 12 becomes 9, and Set assigns here, so -3 becomes 0. Looped
    // over 0..9, 12 wraps to 2 and 2 - 8 = -6 wraps to 4. Set 10 gives 0 and -1 gives 9. With max
    // below min, 5 + 3 = 8 clamps to 4. Across the full int range the sum wraps. Operation 5
    // leaves 7 yet still counts as handled and processed.
    const Case cases[] = {
        {"add clamps", false, 0, 9, 7, CGCounterEvent::OpAdd, 5, 9},
        {"set clamps", false, 0, 9, 7, CGCounterEvent::OpSet, -3, 0},
        {"looped add", true, 0, 9, 7, CGCounterEvent::OpAdd, 5, 2},
        {"looped add below", true, 0, 9, 2, CGCounterEvent::OpAdd, -8, 4},
        {"looped set", true, 0, 9, 7, CGCounterEvent::OpSet, 10, 0},
        {"looped set -1", true, 0, 9, 7, CGCounterEvent::OpSet, -1, 9},
        {"looped, max below min, clamps", true, 5, 4, 5, CGCounterEvent::OpAdd, 3, 4},
        {"add 1 at INT32_MAX", false, INT_MIN, INT_MAX, INT_MAX, CGCounterEvent::OpAdd, 1, INT_MIN},
        {"looped whole range", true, INT_MIN, INT_MAX, INT_MAX, CGCounterEvent::OpAdd, 1, INT_MIN},
        {"unknown operation", false, 0, 9, 7, 5, 1, 7},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh number outside any frame, so the test destroys it.
        auto* number = new CGNumberLevelObject;
        number->m_blLooped = c.looped;
        number->m_nMinValue = c.min;
        number->m_nMaxValue = c.max;
        number->m_nValue = c.start;
        EXPECT_TRUE(Send(number, Counter(c.op, c.value))) << c.name;
        EXPECT_EQ(number->m_nValue, c.want) << c.name;
        Destroy(number);
    }
}

TEST_F(TextObjects, NumberTruthAndRectangle) {
    renderfix::FontSpec spec = renderfix::TenPixelFont();
    spec.lineHeight = 15;
    spec.ranges = {renderfix::UniformRange('0', '9', 5, 15)};
    TRefPtr<CWorldFont> digits = MakeFont(spec);
    m_frame->SetFont(u"digits", digits.Get());
    auto* number = new CGNumberLevelObject;
    number->m_strFontName.Assign(u"digits");
    // The maximum is raised to 99999 so that SetValue(12345) below stays inside the range.
    number->m_nMaxValue = 99999;
    number->m_nTrueValue = 3;
    m_frame->AddChild(number);
    number->Release();
    // The first SetValue evaluates: 0 is not 3.
    number->RebuildText();
    EXPECT_EQ(number->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    // Setting 3 matches, which sets every logic bit. Adding 1 gives 4, which clears them again.
    EXPECT_TRUE(Send(number, Counter(CGCounterEvent::OpSet, 3)));
    EXPECT_EQ(number->m_nFlags & EGLevObjFlags_LogicMask, uint32_t{EGLevObjFlags_LogicMask});
    EXPECT_TRUE(Send(number, Counter(CGCounterEvent::OpAdd, 1)));
    EXPECT_EQ(number->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    // An editor change of the true value waits for the next counter event.
    testsupport::SIntValue value(4);
    // Changing the true value to 4 through SetParam leaves the flags alone. Only the next counter
    // event, here adding 0, compares 4 with 4 again.
    EXPECT_TRUE(number->SetParam(u"m_nTrueValue", value));
    EXPECT_EQ(number->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    EXPECT_TRUE(Send(number, Counter(CGCounterEvent::OpAdd, 0)));
    EXPECT_NE(number->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    // Five digits 5 wide, line height 15: (-12, -7, 12, 7).
    number->SetValue(12345);
    EXPECT_EQ(number->m_rcText.left, -12.0f);
    EXPECT_EQ(number->m_rcText.top, -7.0f);
    EXPECT_EQ(number->m_rcText.right, 12.0f);
    EXPECT_EQ(number->m_rcText.bottom, 7.0f);
    // Drawing: the value at the origin of its matrix, the depth test put back.
    CGERenderer* renderer = m_host.Get();
    renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, 1);
    number->SetPos(10, 20, 0);
    EXPECT_TRUE(number->Render(renderer));
    ASSERT_EQ(digits->m_arrCalls.size(), 1u);
    EXPECT_EQ(digits->m_arrCalls[0].text, u"12345");
    EXPECT_EQ(digits->m_arrCalls[0].flags, 3);
    // The translation x of 10 comes from SetPos. The font draws with the depth test off, and
    // afterwards the test is back on.
    EXPECT_EQ(digits->m_world[0].At(3, 0), 10.0f);
    EXPECT_EQ(digits->m_zEnable[0], 0u);
    DWORD after = 0;
    renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &after);
    EXPECT_EQ(after, 1u);
    m_frame->SetFont(u"digits", nullptr);
}

TEST_F(TextObjects, NumberRecords) {
    auto* number = new CGNumberLevelObject;
    number->m_strID.Assign(u"ispy_n");
    number->m_nMinValue = -5;
    number->m_nMaxValue = 50;
    number->m_nTrueValue = 7;
    number->m_blLooped = true;
    number->SetValue(12);
    const std::vector<uint8_t> bytes = SaveBytes(number);
    auto* copy = static_cast<CGNumberLevelObject*>(ReadBytes(bytes));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SaveBytes(copy), bytes);
    // The value was set before saving, so the read copy comes back checked.
    EXPECT_TRUE(copy->m_blValueChecked);
    // The clone keeps the value 12 but starts unchecked.
    CGNumberLevelObject* clone = copy->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"ispy_n_clone");
    EXPECT_EQ(clone->m_nValue, 12);
    EXPECT_FALSE(clone->m_blValueChecked);
    Destroy(clone);
    Destroy(copy);
    const std::vector<uint8_t> common = BaseBytes(number);
    for (int32_t version = 1; version <= 2; ++version) {
        CRecordBuilder b;
        // The old layout: base bytes, version, position, alpha 1, empty font name, id "n", colour,
        // params 3, then range 0..9, then 4 and 4. Only version 2 adds the byte that reads back as
        // checked. Neither version stores the looped flag, so it stays false.
        b.Bytes(common).Int32(version).Float32(0).Float32(0).Float32(0).Float32(1).String(u"").String(u"n");
        b.UInt32(0xFFFFFFFFu).UInt32(3).Int32(0).Int32(9).Int32(4).Int32(4);
        if (version >= 2) b.UInt8(1);
        auto* old = static_cast<CGNumberLevelObject*>(ReadBytes(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        EXPECT_EQ(old->m_blValueChecked, version >= 2);
        EXPECT_FALSE(old->m_blLooped);
        Destroy(old);
    }
    Destroy(number);
}

TEST_F(TextObjects, CutAndHostileRecordsFail) {
    CGTextStringLevelObject* text = Text();
    auto* number = new CGNumberLevelObject;
    for (CGLevelObject* object : {static_cast<CGLevelObject*>(text), static_cast<CGLevelObject*>(number)}) {
        const std::vector<uint8_t> bytes = SaveBytes(object);
        CLogCapture log;
        // Every truncation of each object's saved record must be refused.
        ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return ReadBytes(part); });
        // A font name of length 0x7FFFFFFF fails at once.
        CRecordBuilder b;
        // Nothing follows the length, so the record ends far short of the 0x7FFFFFFF characters it
        // declares.
        b.Bytes(BaseBytes(object)).Int32(1).Float32(0).Float32(0).Float32(0).Float32(1).Int32(0x7FFFFFFF);
        CGLevelObject* hostile = ReadBytes(b.GetBytes());
        EXPECT_EQ(hostile, nullptr);
        Destroy(hostile);
    }
    Destroy(number);
}

} // namespace
