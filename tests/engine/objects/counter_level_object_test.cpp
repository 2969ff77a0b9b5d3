// The counter: its text, hiding at zero, drawing, its child, counter events, records of every
// version, refused input, state records, properties and clones.
#include "engine/events/events_objects.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/render/img_font_r.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// A font without glyphs that records what it is asked to draw.
class CWatchFont : public CGImgFontR {
public:
    // Records the text (null as empty), position, colour and flags of each call and draws nothing;
    // the return value is always 0.
    int32_t DrawText(CGERenderer*, const char16_t* text, int32_t, float x, float y, float, uint32_t colour,
                     int32_t flags) override {
        m_texts.push_back(text ? text : u"");
        m_lastX = x;
        m_lastY = y;
        m_lastColour = colour;
        m_lastFlags = flags;
        return 0;
    }
    std::vector<std::u16string> m_texts;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    uint32_t m_lastColour = 0;
    int32_t m_lastFlags = 0;
};

// A frame that hands out one font for every name.
class CFontFrame : public CTestFrame {
public:
    // Logs each requested name and returns the one font for all of them, with an added reference
    // that the caller owns.
    CGImgFontR* GetFont(const char16_t* name) override {
        m_names.push_back(name ? name : u"(null)");
        if (m_pFont) m_pFont->AddRef();
        return m_pFont;
    }
    CGImgFontR* m_pFont = nullptr; // borrowed
    std::vector<std::u16string> m_names;
};

std::u16string Text(CGCounterLevelObject* counter) {
    return counter->m_strText.GetText();
}

// Fills the counter's saved fields with distinct values and gives it one active-rect child, so a
// round trip or clone that drops any of them shows. SetValue comes after the fields, so the text
// is built from them: "x12 of 300!".
CGCounterLevelObject* MakeCounter() {
    CGCounterLevelObject* counter = new CGCounterLevelObject;
    counter->SetID(u"counter_keys");
    counter->m_vPos = CGVec3{10.0f, 20.0f, 0.5f};
    counter->m_strFontName.Assign(u"font_small");
    counter->m_strPrefix.Assign(u"x");
    counter->m_strSuffix.Assign(u"!");
    counter->m_strSeparator.Assign(u" of ");
    counter->m_vCounterPos = CGVec3{4.0f, 5.0f, 0.0f};
    counter->m_nCounterPosType = CGCounterLevelObject::PosCenterTop;
    counter->m_dwFontColor = 0x80FF0000u;
    counter->m_dwFontTextParams = 0x41;
    counter->m_nTotal = 300;
    counter->m_blShowTotal = true;
    counter->m_blTotalForwardCounter = true;
    counter->m_blInvisibleWhenZero = false;
    counter->SetValue(12);
    CGActiveRectLevelObject* icon = new CGActiveRectLevelObject;
    icon->SetID(u"icon");
    icon->SetPos(1.0f, 2.0f, 0.0f);
    counter->AddChild(icon);
    icon->Release();
    return counter;
}

// Fixture whose setup and teardown come from CObjectsTest.
class Counter : public CObjectsTest {};

} // namespace

TEST_F(Counter, BuildsItsText) {
    struct SCase {
        int32_t value;
        int32_t total;
        bool showTotal;
        bool forward;
        const char16_t* prefix;
        const char16_t* want;
    };
    // With the total shown and counting not forward, the number is what remains: 10 - 3 gives
    // "7/10", and 10 - 12 gives "-2/10", unclamped. Forward shows the value itself, the total is
    // left out when not shown, and the prefix goes before a signed value.
    const SCase cases[] = {
        {3, 0, false, false, u"", u"3"},     {3, 10, true, false, u"", u"7/10"},
        {3, 10, true, true, u"", u"3/10"},   {3, 10, false, true, u"", u"3"},
        {-4, 0, false, false, u"#", u"#-4"}, {12, 10, true, false, u"", u"-2/10"},
    };
    for (const SCase& c : cases) {
        CGCounterLevelObject* counter = new CGCounterLevelObject;
        counter->m_nTotal = c.total;
        counter->m_blShowTotal = c.showTotal;
        counter->m_blTotalForwardCounter = c.forward;
        counter->m_strPrefix.Assign(c.prefix);
        counter->SetValue(c.value);
        EXPECT_EQ(Text(counter), c.want) << c.value;
        // GetValue keeps the value that was set, whatever the text shows.
        EXPECT_EQ(counter->GetValue(), c.value);
        Destroy(counter);
    }
}

TEST_F(Counter, HidesAtZeroAndNeverShowsAgain) {
    CGCounterLevelObject* counter = new CGCounterLevelObject;
    // A new counter starts with flag bits 0x6 set and 0xC7 available, and with invisible-when-zero
    // on, as the next steps show.
    EXPECT_EQ(counter->m_nFlags & 0x6u, 0x6u);
    EXPECT_EQ(counter->m_nAvailableFlags & 0xC7u, 0xC7u);
    counter->SetValue(2);
    EXPECT_TRUE(counter->m_nFlags & EGLevObjFlags_Visible);
    counter->SetValue(0);
    // Reaching zero clears Visible, and a later nonzero value doesn't set it back, though the text
    // still follows the value.
    EXPECT_FALSE(counter->m_nFlags & EGLevObjFlags_Visible);
    counter->SetValue(5);
    EXPECT_FALSE(counter->m_nFlags & EGLevObjFlags_Visible);
    EXPECT_EQ(Text(counter), u"5");

    // Visibility comes back only by hand; with the zero rule off, a new value leaves it alone.
    counter->m_nFlags |= EGLevObjFlags_Visible;
    counter->m_blInvisibleWhenZero = false;
    counter->SetValue(-1);
    EXPECT_TRUE(counter->m_nFlags & EGLevObjFlags_Visible);
    Destroy(counter);
}

TEST_F(Counter, PlacesItsTextOnlyWithAFont) {
    CWatchFont* font = new CWatchFont;
    CFontFrame* frame = new CFontFrame;
    CGCounterLevelObject* counter = new CGCounterLevelObject;
    counter->m_vCounterPos = CGVec3{10.7f, 20.2f, 9.0f};
    counter->m_nCounterPosType = CGCounterLevelObject::PosLeftTop;
    counter->m_strFontName.Assign(u"digits");
    counter->Refresh(); // without a frame: nothing happens
    EXPECT_EQ(counter->m_pFont, nullptr);
    counter->SetValue(4);
    EXPECT_FLOAT_EQ(counter->m_vTextOffset.x, 0.0f); // no font: the offset stays

    frame->m_pFont = font;
    frame->AddChild(counter);
    counter->Release(); // the frame holds it
    // With the frame as its owner, Refresh fetches the font named by m_strFontName from that
    // frame.
    counter->Refresh();
    ASSERT_EQ(counter->m_pFont, font);
    EXPECT_EQ(frame->m_names.back(), u"digits");
    struct SCase {
        int32_t type;
        float x;
        float y;
    };
    // Offsets are whole numbers; an unknown type keeps the last one.
    const SCase cases[] = {{1, -10, -20}, {3, 10, -20}, {5, 0, 0}, {7, -10, 20},
                           {9, 10, 20},   {42, 10, 20}, {0, 0, 0}};
    // The sizes 10 and 20 match the whole parts of m_vCounterPos (10.7, 20.2). Odd types 1 to 9
    // pick the signs, type 5 gives zero, type 0 resets both, and z stays 0 rather than 9.
    for (const SCase& c : cases) {
        counter->m_nCounterPosType = c.type;
        counter->SetValue(4);
        EXPECT_FLOAT_EQ(counter->m_vTextOffset.x, c.x) << c.type;
        EXPECT_FLOAT_EQ(counter->m_vTextOffset.y, c.y) << c.type;
        EXPECT_FLOAT_EQ(counter->m_vTextOffset.z, 0.0f) << c.type;
    }
    // The font goes last because the frame only borrows it.
    frame->Clear();
    frame->Release();
    font->Release();
}

TEST_F(Counter, DrawsTextOnlyAboveOneOrWithTheTotal) {
    CNullRendererHost host;
    CGERenderer* renderer = host.Get();
    // The null renderer host must give a renderer with a device, since the depth state is read
    // back from that device.
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->PeekDevice(), nullptr);

    CWatchFont* font = new CWatchFont;
    CGCounterLevelObject* counter = new CGCounterLevelObject;
    counter->m_blInvisibleWhenZero = false;
    counter->m_pFont.Reset(font);
    // A null renderer draws nothing and reports false.
    EXPECT_FALSE(counter->Render(nullptr));
    struct SCase {
        int32_t value;
        bool showTotal;
        int32_t posType;
        bool drawn;
    };
    // Without the total, text is drawn only from 2 upward; with the total, 0 and 1 are drawn as
    // well. Position type 0 draws nothing even at 5, yet Render still returns true.
    const SCase cases[] = {{0, false, 9, false}, {1, false, 9, false}, {2, false, 9, true},
                           {0, true, 9, true},   {1, true, 9, true},   {5, false, 0, false}};
    for (const SCase& c : cases) {
        counter->m_blShowTotal = c.showTotal;
        counter->m_nCounterPosType = c.posType;
        counter->SetValue(c.value);
        // Depth testing is switched off for the text and comes back as it was, on or off.
        for (const DWORD before : {static_cast<DWORD>(TRUE), static_cast<DWORD>(FALSE)}) {
            font->m_texts.clear();
            renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, before);
            EXPECT_TRUE(counter->Render(renderer));
            // 2 is neither TRUE nor FALSE, so a read that didn't write the value would fail the
            // check.
            DWORD depth = 2;
            renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &depth);
            EXPECT_EQ(depth, before) << c.value;
            EXPECT_EQ(font->m_texts.size(), c.drawn ? 1u : 0u) << c.value << " " << c.showTotal;
        }
    }
    // The colour's alpha is scaled by the object's alpha and m_fAlpha; the anchors pass through.
    counter->m_blShowTotal = false;
    counter->m_nCounterPosType = 9;
    counter->m_fAlpha = 0.5f;
    counter->m_dwFontTextParams = 0x5;
    counter->SetValue(3);
    font->m_texts.clear();
    EXPECT_TRUE(counter->Render(renderer));
    ASSERT_EQ(font->m_texts.size(), 1u);
    EXPECT_EQ(font->m_texts[0], u"3");
    // Traced: 0xFF times the 0.5 alpha is 127.5, kept as 0x7F, and the rgb part FFFFFF passes
    // through unchanged.
    EXPECT_EQ(font->m_lastColour, 0x7FFFFFFFu);
    // The text params reach DrawText unchanged as its flags.
    EXPECT_EQ(font->m_lastFlags, 0x5);
    Destroy(counter);
    font->Release();
}

TEST_F(Counter, HoldsOneChild) {
    CTestFrame* frame = new CTestFrame;
    CGCounterLevelObject* counter = new CGCounterLevelObject;
    frame->AddChild(counter);
    counter->Release(); // the frame holds it
    // Refused while the counter is in a frame and has no child.
    EXPECT_FALSE(counter->AddChild(nullptr));
    CGActiveRectLevelObject* first = new CGActiveRectLevelObject;
    CGActiveRectLevelObject* second = new CGActiveRectLevelObject;
    EXPECT_TRUE(counter->AddChild(first));
    EXPECT_EQ(first->PeekParent(), counter);
    EXPECT_EQ(first->PeekFrame(), frame);
    // A second child replaces the first rather than joining it: the first loses its parent and
    // frame and is no longer found.
    EXPECT_TRUE(counter->AddChild(second));
    EXPECT_EQ(counter->GetChildCount(), 1);
    EXPECT_EQ(first->PeekParent(), nullptr);
    EXPECT_EQ(first->PeekFrame(), nullptr);
    EXPECT_EQ(counter->IndexOfChild(second), 0);
    EXPECT_EQ(counter->IndexOfChild(first), -1);
    EXPECT_FALSE(counter->RemoveChild(first));
    EXPECT_FALSE(counter->RemoveChildAt(1));
    CGLevelObject* got = counter->GetChild(0);
    EXPECT_EQ(got, second);
    // GetChild hands back a reference of its own.
    if (got) got->Release();
    EXPECT_EQ(counter->GetChild(1), nullptr);

    // The position and hit test go through the child.
    second->SetPos(3.0f, 4.0f, 0.0f);
    counter->SetPos(100.0f, 200.0f, 0.25f);
    CGVec3 pos;
    counter->GetPos(pos);
    // GetPos adds the child's offset to the counter's position: 100 + 3 and 200 + 4.
    EXPECT_FLOAT_EQ(pos.x, 103.0f);
    EXPECT_FLOAT_EQ(pos.y, 204.0f);
    float depth = 0.0f;
    // The hit test uses the child's rect, which reaches 16 from 103 but not 17, and reports the
    // counter's z 0.25 as the depth.
    EXPECT_TRUE(counter->HitTest(103.0f + 16.0f, 204.0f, &depth));
    EXPECT_FLOAT_EQ(depth, 0.25f);
    EXPECT_FALSE(counter->HitTest(103.0f + 17.0f, 204.0f, &depth));
    CGMatrix world;
    counter->GetWorldTransform(world);
    // The world transform holds only the counter's own translation in row 3, without the child's
    // offset.
    EXPECT_FLOAT_EQ(world.At(3, 0), 100.0f);
    EXPECT_FLOAT_EQ(world.At(3, 1), 200.0f);

    // Removing the current child empties the counter and clears the child's parent.
    EXPECT_TRUE(counter->RemoveChild(second));
    EXPECT_EQ(counter->GetChildCount(), 0);
    EXPECT_EQ(second->PeekParent(), nullptr);
    // Both rects were created here and never handed off, so the test drops its own references.
    first->Release();
    second->Release();
    frame->Clear();
    frame->Release();
}

TEST_F(Counter, CounterEvents) {
    struct SCase {
        int32_t op;
        int32_t value;
        int32_t want;
    };
    const SCase cases[] = {
        {CGCounterEvent::OpAdd, 3, 8}, {CGCounterEvent::OpSet, 3, 3}, {5, 3, 5}, {-1, 3, 5}};
    for (const SCase& c : cases) {
        CGCounterLevelObject* counter = new CGCounterLevelObject;
        counter->SetValue(5);
        CGCounterEvent* event = new CGCounterEvent;
        event->m_nOpCode = c.op;
        event->m_nValue = c.value;
        counter->HandleEvent(event);
        EXPECT_TRUE(event->IsProcessed()) << c.op;
        EXPECT_EQ(counter->GetValue(), c.want) << c.op;
        // Each wanted value is a single digit, so the expected text is one character.
        EXPECT_EQ(Text(counter), std::u16string(1, static_cast<char16_t>(u'0' + c.want))) << c.op;
        event->Release();
        Destroy(counter);
    }
}

TEST_F(Counter, RecordsRoundTrip) {
    CGCounterLevelObject* counter = MakeCounter();
    // The saved bytes are kept to compare with the state copy below.
    const std::vector<uint8_t> bytes = SaveBytes(counter);
    CGLevelObject* read = LevelRoundTrip(counter);
    auto* copy = dynamic_cast<CGCounterLevelObject*>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetID()), u"counter_keys");
    ASSERT_NE(copy->m_pChild, nullptr);
    EXPECT_EQ(std::u16string(copy->m_pChild->GetID()), u"icon");
    // The child is read back with its parent link pointing at the new counter.
    EXPECT_EQ(copy->m_pChild->PeekParent(), copy);
    EXPECT_EQ(copy->m_nTotal, 300);
    EXPECT_EQ(copy->GetValue(), 12);
    EXPECT_TRUE(copy->m_blTotalForwardCounter);
    EXPECT_EQ(copy->m_dwFontTextParams, 0x41u);

    // A copy made through the state record saves to exactly the same bytes as the original, so no
    // field is lost on that path.
    CGLevelObject* state = StateRoundTrip(counter);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(SaveBytes(state), bytes);
    Destroy(state);
    Destroy(read);
    Destroy(counter);
}

TEST_F(Counter, OlderVersionsAndTheTotalByte) {
    CGCounterLevelObject* blank = new CGCounterLevelObject;
    // The base-class bytes of a blank counter; each case appends the counter's own fields for one
    // version.
    const std::vector<uint8_t> common = BaseBytes(blank);
    struct SCase {
        int32_t version;
        bool invisible;
        int32_t total;
        bool showTotal;
        bool forward;
    };
    // The records hold 0 for invisible-when-zero, 0x2C in the total byte, show total and forward
    // on, and 1000 in the int32 total; fields a version lacks keep their defaults.
    const SCase cases[] = {{1, true, 0, false, false},
                           {2, false, 0, false, false},
                           {3, false, 0x2C, true, false},
                           {4, false, 0x2C, true, true},
                           {5, false, 1000, true, true}};
    for (const SCase& c : cases) {
        CRecordBuilder b;
        // Version, ID and position; the Int32 1 that follows says a child record comes next.
        b.Bytes(common).Int32(c.version).String(u"cnt").Float32(1).Float32(2).Float32(3);
        b.Int32(1);
        CGActiveRectLevelObject* icon = new CGActiveRectLevelObject;
        b.Record(*icon);
        icon->Release();
        // Font name, prefix, suffix and counter position, then position type 2, a colour, text
        // params 3 and the value 7.
        b.String(u"font").String(u"<").String(u">").Float32(4).Float32(5).Float32(6);
        b.Int32(2).UInt32(0xFF00FF00u).UInt32(3).Int32(7);
        // Each later version adds fields at the end: the invisible-when-zero byte, then the total
        // byte, separator and show-total flag, then forward, then the int32 total that replaces
        // the byte's total.
        if (c.version >= 2) b.UInt8(0);
        if (c.version >= 3) b.UInt8(0x2C).String(u":").UInt8(1);
        if (c.version >= 4) b.UInt8(1);
        if (c.version >= 5) b.Int32(1000);
        const std::vector<uint8_t> bytes = b.GetBytes();
        SCOPED_TRACE(testing::Message() << c.version);
        auto* counter = ReadWholeAs<CGCounterLevelObject>(bytes);
        ASSERT_NE(counter, nullptr);
        EXPECT_NE(counter->m_pChild, nullptr);
        EXPECT_EQ(counter->GetValue(), 7);
        EXPECT_EQ(counter->m_nCounterPosType, 2);
        // Version 1 lacks the invisible byte and keeps the default, on. Before version 3 the
        // separator stays "/".
        EXPECT_EQ(counter->m_blInvisibleWhenZero, c.invisible) << c.version;
        EXPECT_EQ(counter->m_nTotal, c.total) << c.version;
        EXPECT_EQ(counter->m_blShowTotal, c.showTotal) << c.version;
        EXPECT_EQ(counter->m_blTotalForwardCounter, c.forward) << c.version;
        EXPECT_EQ(counter->m_strSeparator.Compare(c.version >= 3 ? u":" : u"/"), 0) << c.version;
        Destroy(counter);
    }
    Destroy(blank);
}

TEST_F(Counter, BadRecordsAreRefused) {
    CGCounterLevelObject* counter = MakeCounter();
    const std::vector<uint8_t> bytes = SaveBytes(counter);
    // Every truncation of a valid record is refused with a log line.
    ExpectEveryCutRefusedWithALogLine(bytes);
    // Counters nested inside counters far beyond any real level.
    CGCounterLevelObject* top = new CGCounterLevelObject;
    CGCounterLevelObject* inner = top;
    // 64 levels of counters, each the only child of the one above.
    for (int32_t i = 0; i < 64; ++i) {
        CGCounterLevelObject* child = new CGCounterLevelObject;
        inner->AddChild(child);
        child->Release();
        inner = child;
    }
    const std::vector<uint8_t> deep = SaveBytes(top);
    {
        CLogCapture log;
        // Reading the deep record is refused, with a log line saying why.
        CGLevelObject* read = ReadBytes(deep);
        EXPECT_EQ(read, nullptr);
        EXPECT_TRUE(log.Mentions(u"nested too deeply"));
        Destroy(read);
    }
    // A newer version, a child of an unknown class and a font name longer than the record.
    enum EBad {
        NewerVersion,
        UnknownChild,
        HugeFontName
    };
    // The base part is taken from the full counter; each case then builds a version-5 body with
    // one fault.
    const std::vector<uint8_t> common = BaseBytes(counter);
    for (const EBad bad : {NewerVersion, UnknownChild, HugeFontName}) {
        CRecordBuilder b;
        // Version 6 is newer than the highest version read here, 5.
        b.Bytes(common).Int32(bad == NewerVersion ? 6 : 5).String(u"c").Float32(0).Float32(0).Float32(0);
        b.Int32(bad == UnknownChild ? 1 : 0);
        // Presence flag 1 is followed by class ID 35, which creates no object.
        if (bad == UnknownChild) b.Int32(35); // never created
        if (bad == HugeFontName) {
            // A length of 0x40000000 stands where the font string goes, far more than the bytes
            // that follow.
            b.Int32(0x40000000);
        } else {
            b.String(u"");
        }
        // The rest of a version-5 body: prefix, suffix, counter position, position type, colour
        // and text params. Then value 1, invisible 1, total byte 0, separator "/", show total,
        // forward and the int32 total.
        b.String(u"").String(u"").Float32(0).Float32(0).Float32(0).Int32(0).UInt32(0).UInt32(0);
        b.Int32(1).UInt8(1).UInt8(0).String(u"/").UInt8(0).UInt8(0).Int32(0);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(b.GetBytes());
        EXPECT_EQ(read, nullptr) << bad;
        // Each refusal writes at least one log line.
        EXPECT_FALSE(log.lines.empty()) << bad;
        Destroy(read);
    }
    Destroy(top);
    Destroy(counter);
}

TEST_F(Counter, PropertiesAndClone) {
    // Created by class ID, the counter reports class ID 1106 and the default ID "counter_".
    CGLevelObject* created = CGLevelObject::CreateObject(EGLevObjCLSID_Counter);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetClassID(), 1106);
    EXPECT_EQ(std::u16string(created->GetID()), u"counter_");
    Destroy(created);

    CGCounterLevelObject* counter = MakeCounter();
    // 56 parameters in all. Index 39 holds the class name, and the last, 55, holds the same name
    // with "__" before it.
    EXPECT_EQ(counter->GetParamCount(), 56);
    EXPECT_EQ(std::u16string(counter->GetParamName(39)), u"Counter Level Object");
    EXPECT_EQ(std::u16string(counter->GetParamName(55)), u"__Counter Level Object");
    // Position and alpha can be controlled, but the value can't.
    EXPECT_TRUE(counter->IsControllableParam(u"m_vPos"));
    EXPECT_TRUE(counter->IsControllableParam(u"m_fAlpha"));
    EXPECT_FALSE(counter->IsControllableParam(u"m_nValue"));

    testsupport::SIntValue value(20);
    EXPECT_TRUE(counter->SetParam(u"m_nValue", value)); // through SetValue
    // Forward counting shows the value itself: prefix "x", 20, separator " of ", total 300, suffix
    // "!".
    EXPECT_EQ(Text(counter), u"x20 of 300!");
    value.m_nValue = 3;
    EXPECT_TRUE(counter->SetParam(u"m_nCounterPosType", value)); // an enumeration set as an int
    EXPECT_EQ(counter->m_nCounterPosType, 3);
    value.m_nValue = 0x6;
    EXPECT_TRUE(counter->SetParam(u"m_dwFontTextParams", value));
    EXPECT_EQ(counter->m_dwFontTextParams, 0x6u);
    // An int value is refused for a float parameter and for a bool parameter.
    EXPECT_FALSE(counter->SetParam(u"m_fAlpha", value)); // wrong type
    EXPECT_FALSE(counter->SetParam(u"m_blShowTotal", value));
    value.m_nType = EPT_BOOL;
    value.m_blValue = false;
    EXPECT_TRUE(counter->SetParam(u"m_blShowTotal", value)); // rebuilds
    // With the total hidden, the text drops the separator and the total.
    EXPECT_EQ(Text(counter), u"x20!");
    value.SetString(u"(");
    EXPECT_TRUE(counter->SetParam(u"m_strPrefix", value));
    EXPECT_EQ(Text(counter), u"(20!");
    EXPECT_TRUE(counter->GetParam(u"m_nValue", value));
    EXPECT_EQ(value.m_nValue, 20);

    // The clone gets a child of its own, parented to the clone, and copies the text, total and
    // colour; its ID gains "_clone".
    CGCounterLevelObject* clone = counter->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"counter_keys_clone");
    ASSERT_NE(clone->m_pChild, nullptr);
    EXPECT_NE(clone->m_pChild, counter->m_pChild);
    EXPECT_EQ(clone->m_pChild->PeekParent(), clone);
    EXPECT_EQ(Text(clone), u"(20!");
    EXPECT_EQ(clone->m_nTotal, 300);
    EXPECT_FLOAT_EQ(clone->m_vPos.x, 0.0f); // position and alpha keep their defaults
    EXPECT_FLOAT_EQ(clone->m_fAlpha, 1.0f);
    EXPECT_EQ(clone->m_dwFontColor, 0x80FF0000u);
    Destroy(clone);
    Destroy(counter);
}
