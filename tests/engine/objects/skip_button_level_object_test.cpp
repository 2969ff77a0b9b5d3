// The skip button: charging, input, the restart command, the progress fill, hits, clones and
// records.
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/core/vertex_ct1.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

class SkipButton : public CObjectsTest {};

// Updates with a new tick id each call.
void Update(CGSkipButtonLevelObject* button, float dt) {
    static int32_t s_tick = 1000;
    button->OnTimeUpdate(++s_tick, dt);
}

// Gives the button the delay and one command event named "skip". The button keeps the event after
// the local Release, and the caller owns the button.
CGSkipButtonLevelObject* MakeSkip(float delay) {
    auto* button = new CGSkipButtonLevelObject;
    button->m_fDelayTime = delay;
    CGEvent* event = CGEvent::CreateEvent(EGLEID_CmdEvent);
    event->SetEventName(u"skip");
    button->m_arrEvents.AppendRef(event);
    event->Release();
    return button;
}

} // namespace

TEST_F(SkipButton, ChargesUntilTheMaximumFraction) {
    struct Case {
        float delay, minFill, maxFill;
        std::vector<float> steps; // seconds per update
        int32_t readyAt;          // index of the update that makes it ready
        float chargeAfterFirst;
    };
    // Case 1: 2.5 + 2.5 + 2.49 = 7.49 stays below 0.75 * 10 = 7.5, and only the 0.01 step reaches
    // it. Case 2: a minimum fill of 0.2 starts the charge at 2.0, and 5.5 more reaches 7.5. A zero
    // or negative delay is ready at the first update.
    const Case cases[] = {
        {10.0f, 0.0f, 0.75f, {2.5f, 2.5f, 2.49f, 0.01f}, 3, 2.5f},
        {10.0f, 0.2f, 0.75f, {0.0f, 5.5f}, 1, 2.0f},
        {0.0f, 0.0f, 0.75f, {0.0f}, 0, 0.0f},
        {-1.0f, 0.0f, 0.75f, {0.0f}, 0, -1.0f},
        {0.0f, 0.0f, 0.75f, {0.5f}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        CGSkipButtonLevelObject* button = MakeSkip(c.delay);
        button->m_fMinFillPercent = c.minFill;
        button->m_fMaxFillPercent = c.maxFill;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Before it is ready, the button refuses both a press and a hover with the button held
            // down.
            EXPECT_FALSE(button->OnMouseLBtnDown(0, 0, 1)) << c.delay << " step " << i;
            EXPECT_FALSE(button->OnMouseOver(0, 0, 0)) << c.delay << " step " << i;
            Update(button, c.steps[i]);
            if (i == 0 && c.readyAt != 0) {
                EXPECT_FLOAT_EQ(button->m_fChargeTime, c.chargeAfterFirst) << c.delay;
            }
            // The button must be charging before readyAt and ready from readyAt on.
            EXPECT_EQ(button->m_nState == CGSkipButtonLevelObject::StateReady,
                      static_cast<int32_t>(i) >= c.readyAt)
                << c.delay << " step " << i;
        }
        // Once ready, the charge equals the whole delay, even below zero or past the maximum
        // fraction.
        EXPECT_FLOAT_EQ(button->m_fChargeTime, c.delay) << c.delay; // shown full
        Destroy(button);
    }
}

TEST_F(SkipButton, InputOnceReadyAndTheRestartCommand) {
    CTestFrame* frame = new CTestFrame;
    CTestVM* vm = new CTestVM;
    frame->SetVM(vm);
    CGSkipButtonLevelObject* button = MakeSkip(1.0f);
    frame->AddChild(button);
    EXPECT_FALSE(button->IsInputConsumed());

    // The restart command while charging starts the fill again.
    Update(button, 0.5f);
    CGCmdStringEvent* restart = new CGCmdStringEvent;
    // Only the exact id "skip_btn" restarts the charge. "skip_btn_x" is still reported as handled
    // and processed, but it leaves the hand-set 0.25 alone.
    restart->m_strCmdID.Assign(u"skip_btn");
    EXPECT_TRUE(button->HandleEvent(restart));
    EXPECT_TRUE(restart->IsProcessed());
    EXPECT_EQ(button->m_fChargeTime, 0.0f);
    CGCmdStringEvent* other = new CGCmdStringEvent;
    other->m_strCmdID.Assign(u"skip_btn_x");
    button->m_fChargeTime = 0.25f;
    EXPECT_TRUE(button->HandleEvent(other));
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(button->m_fChargeTime, 0.25f);
    // 0.25 + 0.5 reaches 0.75 of the 1-second delay, and the button turns ready.
    Update(button, 0.5f);
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StateReady);

    // Over with the button held presses and runs the events; further moves change nothing.
    EXPECT_TRUE(button->OnMouseOver(0, 0, 1));
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StatePressed);
    EXPECT_EQ(vm->m_sent.size(), 1u);
    EXPECT_TRUE(button->OnMouseOver(0, 0, 1));
    EXPECT_EQ(vm->m_sent.size(), 1u);
    // Release goes to over, leave goes to ready, and hover goes back to over. Then a press sends
    // the second event.
    EXPECT_TRUE(button->OnMouseLBtnUp(0, 0, 0));
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StateOver);
    EXPECT_TRUE(button->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StateReady);
    EXPECT_TRUE(button->OnMouseOver(0, 0, 0));
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StateOver);
    EXPECT_TRUE(button->OnMouseLBtnDown(0, 0, 1));
    EXPECT_EQ(vm->m_sent.size(), 2u);

    // A ready button keeps its readiness after the command; leaving then changes nothing.
    EXPECT_TRUE(button->HandleEvent(restart));
    EXPECT_FALSE(button->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StatePressed);
    restart->Release();
    other->Release();
    // Clear drops the frame's references first. The test then releases the VM and button it
    // created.
    frame->Clear();
    frame->Release();
    vm->Release();
    button->Release();
}

TEST_F(SkipButton, ProgressFillAndQuarters) {
    auto* button = new CGSkipButtonLevelObject;
    // With these scales, a quarter spans 0.25 in u and 0.5 in v, as the quarter table below shows.
    button->m_fTexScaleU = 0.5f;
    button->m_fTexScaleV = 1.0f;
    const CGRect a{10, 20, 110, 60, 0};
    struct Case {
        int32_t mode;
        CGRect rect;
        float u0, v0, u1, v1;
    };
    // Rectangle a is 100 by 40 and the fraction is 0.5. Mode 0 gives right = 10 + 0.5 * 100 = 60
    // and u1 = 0.5 * 0.25 = 0.125. The fill UVs stay inside state 0's quarter.
    const Case cases[] = {
        {0, {10, 20, 60, 60, 0}, 0.0f, 0.0f, 0.125f, 0.5f},
        {1, {60, 20, 110, 60, 0}, 0.125f, 0.0f, 0.25f, 0.5f},
        {2, {10, 20, 110, 40, 0}, 0.0f, 0.0f, 0.25f, 0.25f},
        {3, {10, 40, 110, 60, 0}, 0.0f, 0.25f, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        button->m_nFillMode = c.mode;
        CGRect rect{};
        float u0 = -1, v0 = -1, u1 = -1, v1 = -1;
        ASSERT_TRUE(button->GetFillRect(a, 0.5f, rect, u0, v0, u1, v1)) << c.mode;
        EXPECT_EQ(rect.left, c.rect.left) << c.mode;
        EXPECT_EQ(rect.top, c.rect.top) << c.mode;
        EXPECT_EQ(rect.right, c.rect.right) << c.mode;
        EXPECT_EQ(rect.bottom, c.rect.bottom) << c.mode;
        EXPECT_FLOAT_EQ(u0, c.u0) << c.mode;
        EXPECT_FLOAT_EQ(v0, c.v0) << c.mode;
        EXPECT_FLOAT_EQ(u1, c.u1) << c.mode;
        EXPECT_FLOAT_EQ(v1, c.v1) << c.mode;
    }
    // Edges truncate toward zero; huge or NaN fractions stay defined.
    button->m_nFillMode = 0;
    CGRect rect{};
    float u0, v0, u1, v1;
    // 10 + 0.337 * 100 = 43.7, truncated to 43.
    ASSERT_TRUE(button->GetFillRect(a, 0.337f, rect, u0, v0, u1, v1));
    EXPECT_EQ(rect.right, 43.0f);
    // Only the return value is checked for these fractions; the rect and UVs are not.
    EXPECT_TRUE(button->GetFillRect(a, 1e30f, rect, u0, v0, u1, v1));
    EXPECT_TRUE(button->GetFillRect(a, std::numeric_limits<float>::quiet_NaN(), rect, u0, v0, u1, v1));
    // Any mode past the four known ones is refused.
    button->m_nFillMode = 4;
    EXPECT_FALSE(button->GetFillRect(a, 0.5f, rect, u0, v0, u1, v1));

    // States 0 and 1 take the top row of the texture, left then right; states 2 and 3 take the
    // bottom row.
    const float quarters[4][4] = {
        {0, 0, 0.25f, 0.5f}, {0.25f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 0.5f, 1}};
    for (int32_t state = 0; state < 4; ++state) {
        button->GetQuarterUV(state, u0, v0, u1, v1);
        EXPECT_EQ((std::vector<float>{u0, v0, u1, v1}),
                  (std::vector<float>{quarters[state][0], quarters[state][1], quarters[state][2],
                                      quarters[state][3]}))
            << state;
    }
    Destroy(button);
}

TEST_F(SkipButton, HitsInEveryStateAndDrawsNothingWithoutATexture) {
    CGSkipButtonLevelObject* button = MakeSkip(5.0f);
    button->SetPos(100, 50, 3);
    button->m_rcButtonRect = CGRect{-10, -5, 10, 5, 2};
    float depth = 0;
    // The hit at (110, 55) lies on the right and bottom edges, so edges count as inside. x = 111
    // is one past them.
    EXPECT_TRUE(button->HitTest(110, 55, &depth));
    // The depth and GetRealZ of 5 equal the position's z of 3 plus the rectangle's last value of
    // 2.
    EXPECT_EQ(depth, 5.0f);
    EXPECT_FALSE(button->HitTest(111, 50, nullptr));
    EXPECT_EQ(button->GetRealZ(), 5.0f);
    CGRect rc{};
    EXPECT_TRUE(button->GetBoundingRect(&rc, false));
    // left = 100 - 10 = 90 and bottom = 50 + 5 = 55.
    EXPECT_EQ(rc.left, 90.0f);
    EXPECT_EQ(rc.bottom, 55.0f);
    EXPECT_FALSE(button->GetBoundingRect(nullptr, false));
    // With no texture file, nothing can load, yet charging goes on: 4 seconds passes 0.75 * 5 =
    // 3.75.
    EXPECT_FALSE(button->LoadTexture());
    Update(button, 4.0f);
    EXPECT_EQ(button->m_nState, CGSkipButtonLevelObject::StateReady);
    Destroy(button);
}

TEST_F(SkipButton, ClonesChargeFromTheStart) {
    CGSkipButtonLevelObject* source = MakeSkip(2.0f);
    source->SetID(u"skip");
    source->m_nFillMode = 3;
    source->m_dwFillColor = 0x80112233u;
    source->m_fMinFillPercent = 0.1f;
    Update(source, 5.0f);
    // The source is already ready, but the clone starts charging from 0. Fill settings are copied,
    // the ID gains "_clone", and the events are copied into separate objects.
    CGSkipButtonLevelObject* clone = source->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"skip_clone");
    EXPECT_EQ(clone->m_nState, CGSkipButtonLevelObject::StateCharging);
    EXPECT_EQ(clone->m_fChargeTime, 0.0f);
    EXPECT_EQ(clone->m_nFillMode, 3);
    EXPECT_EQ(clone->m_dwFillColor, 0x80112233u);
    ASSERT_EQ(clone->m_arrEvents.GetCount(), 1u);
    EXPECT_NE(clone->m_arrEvents.GetAt(0), source->m_arrEvents.GetAt(0));
    Destroy(source);
    Destroy(clone);
}

TEST_F(SkipButton, RecordsRoundTripAndOlderVersionsForceTheFillColour) {
    CGSkipButtonLevelObject* button = MakeSkip(3.0f);
    button->SetID(u"skip_1");
    button->SetPos(1, 2, 3);
    button->m_rcButtonRect = CGRect{-4, -3, 4, 3, 1};
    button->m_strTexFilename.Assign(u"skip.png");
    button->m_nFillMode = 2;
    button->m_dwFillColor = 0x11223344u;
    button->m_fMinFillPercent = 0.1f;
    button->m_fMaxFillPercent = 0.9f;
    const std::vector<uint8_t> bytes = SaveBytes(button);
    auto* copy = static_cast<CGSkipButtonLevelObject*>(ReadBytes(bytes));
    ASSERT_NE(copy, nullptr);
    // Saving the read copy must give back the same bytes.
    EXPECT_EQ(SaveBytes(copy), bytes);
    EXPECT_EQ(copy->m_nState, CGSkipButtonLevelObject::StateCharging);
    Destroy(copy);

    const std::vector<uint8_t> common = BaseBytes(button);
    // Each version appends fields after the shared ones: version 2 a fill mode, version 3 a
    // colour, and version 4 two fill fractions.
    for (int32_t version = 1; version <= 4; ++version) {
        CRecordBuilder b;
        b.Bytes(common).Int32(version).String(u"old").Float32(1).Float32(2).Float32(3);
        b.Float32(-4).Float32(-3).Float32(4).Float32(3).Float32(1).String(u"skip.png").Float32(3).Int32(0);
        if (version >= 2) b.Int32(3);
        if (version >= 3) b.UInt32(0x11223344u);
        if (version >= 4) b.Float32(0.2f).Float32(0.5f);
        auto* old = static_cast<CGSkipButtonLevelObject*>(ReadBytes(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        // Every version up to 4 reads the same fixed colour, even version 3, which wrote
        // 0x11223344.
        EXPECT_EQ(old->m_dwFillColor, 0xC8DDDDDDu) << version;
        EXPECT_EQ(old->m_nFillMode, version >= 2 ? 3 : 0) << version;
        EXPECT_EQ(old->m_fMaxFillPercent, version >= 4 ? 0.5f : 0.75f) << version;
        Destroy(old);
    }

    // The state record keeps the chosen colour and the event list.
    auto* state = static_cast<CGSkipButtonLevelObject*>(ReadStateBack(button));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->m_dwFillColor, 0x11223344u);
    EXPECT_EQ(state->m_arrEvents.GetCount(), 1u);
    Destroy(state);

    {
        CLogCapture log;
        ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return ReadBytes(part); });
        // A record claiming version 6 is refused. The log capture collects what the refused reads
        // write.
        CGLevelObject* newer = ReadBytes(CRecordBuilder().Bytes(common).Int32(6).GetBytes());
        EXPECT_EQ(newer, nullptr);
        Destroy(newer);
    }
    Destroy(button);
}

namespace {

// A 32-bit uncompressed TGA of one colour, rows from the top.
void WriteTga(const std::string& path, uint16_t width, uint16_t height) {
    // An 18-byte TGA header: image type 2, then width and height as little-endian 16-bit values.
    // 32 bits per pixel, and a descriptor that puts rows from the top.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.push_back(static_cast<uint8_t>(width));
    bytes.push_back(static_cast<uint8_t>(width >> 8));
    bytes.push_back(static_cast<uint8_t>(height));
    bytes.push_back(static_cast<uint8_t>(height >> 8));
    bytes.push_back(32);
    bytes.push_back(0x28);
    // Four bytes are written for each of the width * height pixels.
    for (uint32_t i = 0; i < static_cast<uint32_t>(width) * height; ++i)
        bytes.insert(bytes.end(), {0x00, 0xFF, 0x00, 0xFF});
    testsupport::WriteFileBytes(path, bytes);
}

int32_t CountDraws() {
    int32_t draws = 0;
    // Counts the DrawPrimitive calls recorded since the last ClearGfxCalls.
    for (const plat::GfxCall& call : plat::GetGfxCalls())
        draws += call.name == "DrawPrimitive" ? 1 : 0;
    return draws;
}

} // namespace

TEST_F(SkipButton, DrawsTheStatesQuarterAndTheFillKeepingTheWorldMatrix) {
    CNullRendererHost host;
    CGERenderer* renderer = host.Get();
    ASSERT_NE(renderer, nullptr);
    testsupport::CTempFolder folder;
    ASSERT_FALSE(folder.Make("skip").empty());
    const std::string path = folder.Abs("skip.tga");
    WriteTga(path, 64, 64);

    CGSkipButtonLevelObject* button = MakeSkip(10.0f);
    button->SetServices(renderer, nullptr);
    button->m_strTexFilename.Assign(Utf8ToUtf16(path).c_str());
    ASSERT_TRUE(button->LoadTexture());
    button->SetPos(100, 50, 0);
    button->m_rcButtonRect = CGRect{0, 0, 80, 40, 0};
    button->m_nFillMode = CGSkipButtonLevelObject::FillBottomToTop;
    button->m_dwFillColor = 0xFF0000FFu;

    CGMatrix parent;
    parent.SetTranslation(7, 9, 0);
    // A parent translation is set so the test can check that Render leaves the world matrix as it
    // found it.
    renderer->SetWorldMatrix(parent);
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    Update(button, 5.0f); // k = 0.5
    EXPECT_TRUE(button->Render(renderer));
    EXPECT_EQ(CountDraws(), 2); // the charging quarter, then the fill
    std::vector<CVertexCT1> quad = rendertest::LastQuad(renderer);
    ASSERT_EQ(quad.size(), 4u);
    // The lower 20 pixels of the rectangle, with the lower half of the ready quarter.
    EXPECT_NEAR(quad[1].y, 70.0f, 0.5f); // top
    EXPECT_NEAR(quad[0].y, 90.0f, 0.5f); // bottom
    EXPECT_EQ(quad[0].dwColor, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(quad[1].v, 0.25f * button->m_fTexScaleV);
    EXPECT_FLOAT_EQ(quad[0].v, 0.5f * button->m_fTexScaleV);
    // The fill reaches the quarter's right edge in u.
    EXPECT_FLOAT_EQ(quad[2].u, 0.5f * button->m_fTexScaleU);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer->GetWorldMatrix().m[i], parent.m[i]) << i;

    // Each state draws its own quarter alone.
    Update(button, 5.0f);
    ASSERT_EQ(button->m_nState, CGSkipButtonLevelObject::StateReady);
    for (int32_t state = 0; state < 4; ++state) {
        // Charging is given a full charge, so, like the other states, it draws one untinted white
        // quad. Its UVs must match GetQuarterUV.
        if (state == CGSkipButtonLevelObject::StateCharging) button->m_fChargeTime = button->m_fDelayTime;
        button->m_nState = state;
        plat::ClearGfxCalls();
        EXPECT_TRUE(button->Render(renderer));
        EXPECT_EQ(CountDraws(), 1) << state;
        quad = rendertest::LastQuad(renderer);
        ASSERT_EQ(quad.size(), 4u);
        float u0, v0, u1, v1;
        button->GetQuarterUV(state, u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(quad[1].u, u0) << state;
        EXPECT_FLOAT_EQ(quad[1].v, v0) << state;
        EXPECT_FLOAT_EQ(quad[2].u, u1) << state;
        EXPECT_FLOAT_EQ(quad[2].v, v1) << state;
        EXPECT_EQ(quad[0].dwColor, 0xFFFFFFFFu) << state;
    }
    // Recording is switched off so that later tests start unrecorded.
    plat::SetGfxRecording(false);
    Destroy(button);
}

TEST_F(SkipButton, PropertiesTakePlainIntsAndTheEventList) {
    auto* button = new CGSkipButtonLevelObject;
    // The fill mode is set from a plain int value.
    testsupport::SIntValue mode(CGSkipButtonLevelObject::FillTopToBottom);
    EXPECT_TRUE(button->SetParam(u"m_nFillMode", mode));
    EXPECT_EQ(button->m_nFillMode, CGSkipButtonLevelObject::FillTopToBottom);
    EXPECT_EQ(button->GetParamEnumCount(u"m_nFillMode"), 4);
    EXPECT_EQ(std::u16string(button->GetParamEnumNames(u"m_nFillMode")[3]), u"BottomToTop");
    // 39 + 11 = 50 parameters in all.
    EXPECT_EQ(button->GetParamCount(), 39 + 11);
    // Adding returns an index of at least 0 and appends one event. Removing index 0 empties the
    // list again.
    EXPECT_GE(button->AddArrayElementOfKind(u"m_arrEvents", EGLEID_CmdStringEvent), 0);
    EXPECT_EQ(button->m_arrEvents.GetCount(), 1u);
    EXPECT_TRUE(button->RemoveArrayElement(u"m_arrEvents", 0));
    EXPECT_EQ(button->m_arrEvents.GetCount(), 0u);
    Destroy(button);
}
