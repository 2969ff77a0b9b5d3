// The speech balloon: layout, the tile frame painted through the shared dynamic buffer, the delay,
// the modal dialog's input and closing, placing beside a point, cloning and its records.
#include "engine/core/vertex_ct1.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/balloon_level_object.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/objects/measuring_font.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/objects/text_message_bytes.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/render/renderer_probe.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// A logic variable holding one bool; its class ID is 0 and it serves as its own edit-parameter
// object.
class CVariable : public IGLogicVariable {
public:
    void SetValue(bool value) override { m_blValue = value; }
    bool GetValue() override { return m_blValue; }
    int32_t GetClassID() override { return 0; }
    CEditParams* GetObjectPtr() override { return this; }
    bool m_blValue = false;
};

// A frame with logic variables and a parent frame.
class CVarFrame : public CTestFrame {
public:
    // The returned variable carries a reference for the caller, or null when the frame has no
    // variable of that name.
    IGLogicVariable* FindLogicVariable(const char16_t* name) override {
        auto it = m_vars.find(name);
        if (it == m_vars.end()) return nullptr;
        it->second->AddRef();
        return it->second;
    }
    // The parent is referenced on return even though m_pParentFrame itself holds none.
    IGLevelFrame* GetParentFrame() override {
        if (m_pParentFrame) m_pParentFrame->AddRef();
        return m_pParentFrame;
    }
    // The map keeps the creation reference, which DropVars releases.
    CVariable* AddVar(const char16_t* name) {
        auto* v = new CVariable;
        m_vars[name] = v;
        return v;
    }
    void DropVars() {
        for (auto& v : m_vars)
            v.second->Release();
        m_vars.clear();
    }
    std::map<std::u16string, CVariable*> m_vars;
    IGLevelFrame* m_pParentFrame = nullptr; // not held
};

// One painted quad as read back from the dynamic buffer.
struct SQuad {
    // Quad edges in pixels, texture coordinates of its top-left and bottom-right corners, and its
    // first vertex's colour.
    float l, t, r, b;
    float u0, v0, u1, v1;
    uint32_t colour;
};

class Balloon : public CRenderedObjectsTest {
protected:
    // The frame's parent supplies variables the frame lacks; "hello" resolves to the text "Hello".
    void MakeObjects() override {
        m_frame = new CVarFrame;
        m_parent = new CVarFrame;
        m_frame->m_pParentFrame = m_parent;
        m_font = MeasuringFont(m_host.Get());
        m_frame->SetFont(u"font", m_font.Get());
        m_frame->m_strings[u"hello"] = u"Hello";
    }
    // Resetting the gfx hooks first keeps recording and lock failures from reaching later tests;
    // each frame drops its children and variables before it is released.
    void TearDown() override {
        plat::ResetGfxHooks();
        m_frame->Clear();
        m_frame->DropVars();
        m_frame->Release();
        m_parent->DropVars();
        m_parent->Release();
    }
    // A balloon of width 100, margins 10 and 5, in the frame (which holds it), with the renderer.
    CGBalonMsgLevelObject* Make() {
        // The frame ends up holding the only reference, so the returned pointer is borrowed;
        // RebuildText runs after the services and font name are set so the layout is measured.
        auto* balloon = new CGBalonMsgLevelObject;
        balloon->SetID(u"bl");
        balloon->m_strFontName.Assign(u"font");
        balloon->m_strLocID.Assign(u"hello");
        balloon->m_fBorderMarginH = 10.0f;
        balloon->m_fBorderMarginV = 5.0f;
        balloon->m_blFullScreenRect = false;
        balloon->SetPos(0, 0, 0);
        balloon->SetServices(m_host.Get(), nullptr);
        m_frame->AddChild(balloon);
        balloon->Release();
        balloon->RebuildText();
        return balloon;
    }
    // Renders and reads the quads of the last batch back from the dynamic buffer; draws = the
    // triangle-list draws (their primitive counts).
    std::vector<SQuad> Paint(CGBalonMsgLevelObject* balloon, std::vector<double>* draws = nullptr) {
        CGERenderer* renderer = m_host.Get();
        // Recording is on only for this render; the font's calls are cleared so each test can
        // count text draws per paint.
        plat::SetGfxRecording(true);
        plat::ClearGfxCalls();
        m_font->m_arrCalls.clear();
        EXPECT_TRUE(balloon->Render(renderer));
        uint32_t quads = 0;
        for (const plat::GfxCall& call : plat::GetGfxCalls()) {
            // Only triangle-list draws count; the third argument is the primitive count, two
            // triangles per quad, and since quads is overwritten each time, only the last batch is
            // read back.
            if (call.name != "DrawPrimitive" || call.args.size() < 3) continue;
            if (call.args[0] != static_cast<double>(D3DPT_TRIANGLELIST)) continue;
            if (draws) draws->push_back(call.args[2]);
            quads = static_cast<uint32_t>(call.args[2]) / 2;
        }
        plat::SetGfxRecording(false);
        std::vector<SQuad> out;
        CGERDynamicVB* buffer = renderer->GetDynamicVB();
        const auto* v = static_cast<const CVertexCT1*>(buffer->LockAll());
        for (uint32_t i = 0; v && i < quads; ++i) {
            // Six vertices per quad: vertex 1 gives the top-left corner and vertex 5 the
            // bottom-right, and adding 0.5 brings positions back to the whole pixel values the
            // tests compare.
            const CVertexCT1* q = v + 6 * i;
            out.push_back(SQuad{q[1].x + 0.5f, q[1].y + 0.5f, q[5].x + 0.5f, q[5].y + 0.5f, q[1].u, q[1].v,
                                q[5].u, q[5].v, q[0].dwColor});
        }
        buffer->Unlock();
        // GetDynamicVB returns a referenced buffer, released here.
        buffer->Release();
        return out;
    }

    CVarFrame* m_frame = nullptr;
    CVarFrame* m_parent = nullptr;
    TRefPtr<rendertest::CRecordingFont> m_font;
};

TEST_F(Balloon, LaysOutPlacesAndHits) {
    CGBalonMsgLevelObject* balloon = Make();
    // Text width 100 plus the 10 margin on each side gives 120; a height of 30 is the measured
    // text plus the 5 margin above and below.
    EXPECT_EQ(balloon->m_rcFrame.left, -60.0f);
    EXPECT_EQ(balloon->m_rcFrame.top, -15.0f);
    EXPECT_EQ(balloon->m_rcFrame.right, 60.0f);
    EXPECT_EQ(balloon->m_rcFrame.bottom, 15.0f);
    EXPECT_EQ(balloon->m_rcText.left, -50.0f);
    EXPECT_EQ(balloon->m_rcText.right, 50.0f);
    CGLevelObject* plain = new CGLevelObject;
    // The balloon adds 31 properties to those of a plain level object.
    EXPECT_EQ(balloon->GetParamCount(), plain->GetParamCount() + 31);
    Destroy(plain);
    EXPECT_EQ(balloon->GetParamEnumCount(u"m_nAppendixType"), 9);
    EXPECT_EQ(balloon->GetParamEnumCount(u"m_nTileSize"), 4);
    EXPECT_EQ(balloon->GetParamEnumCount(u"m_nViewMode"), 0);

    // An icon replaces the old one and lays out again; index 1 is nothing.
    auto* icon = new CGActiveRectLevelObject;
    icon->m_rcActiveRect = CGRect{-20, -10, 20, 10, 0};
    balloon->m_fIconMargin = 8.0f;
    EXPECT_TRUE(balloon->AddChild(icon));
    icon->Release();
    // A 40-wide icon plus the 8 margin widens the frame from 120 to 168 and pushes the text 48 to
    // the right.
    EXPECT_EQ(balloon->m_rcFrame.right - balloon->m_rcFrame.left, 168.0f);
    EXPECT_EQ(balloon->m_rcText.left - balloon->m_rcFrame.left, 10.0f + 48.0f);
    // The icon is the only child, so index 1 removes nothing.
    EXPECT_FALSE(balloon->RemoveChildAt(1));
    // GetChild returns a reference, released right away.
    CGLevelObject* child = balloon->GetChild(0);
    EXPECT_EQ(child, icon);
    child->Release();
    EXPECT_TRUE(balloon->RemoveChildAt(0));

    // Hits inside the frame moved by the position, edges included; modal or full screen: everywhere.
    balloon->SetPos(100, 50, 2);
    float depth = 0;
    // At (100, 50) the frame's right and bottom edges are 160 and 65, and a hit on them counts;
    // 161 lies outside.
    EXPECT_TRUE(balloon->HitTest(160, 65, &depth));
    EXPECT_EQ(depth, 2.0f);
    EXPECT_FALSE(balloon->HitTest(161, 50, &depth));
    EXPECT_EQ(balloon->GetRealZ(), 2.0f);
    balloon->m_blFullScreenRect = true;
    // Full screen hits everywhere and reports depth -10000, which GetRealZ then returns as well.
    EXPECT_TRUE(balloon->HitTest(-5000, 9000, &depth));
    EXPECT_EQ(depth, -10000.0f);
    EXPECT_EQ(balloon->GetRealZ(), -10000.0f);
    EXPECT_EQ(balloon->OnDropObject(nullptr, 0, 0, 0), EGLevObjOnDropRet_FindClickPredicate);

    // Beside a point of an 800 x 600 client: the quarter chooses the pointer.
    CGERenderer* renderer = m_host.Get();
    SGERRendererProbe::ClientSize(*renderer) = SIZE{800, 600};
    // Half the frame size scaled by 1.4: 84 across and 21 down.
    const float hw = 1.4f * 120.0f / 2.0f, hh = 1.4f * 30.0f / 2.0f;
    // A point in the top-left quarter puts the balloon below and right with pointer type 5: x =
    // 184, y = 100 + 32 + 21 = 153.
    balloon->PlaceNearPoint(100, 100);
    EXPECT_EQ(balloon->m_nAppendixType, 5);
    EXPECT_FLOAT_EQ(balloon->m_vPos.x, 100 + hw);
    EXPECT_FLOAT_EQ(balloon->m_vPos.y, 100 + 32 + hh);
    EXPECT_EQ(balloon->m_vPos.z, 0.0f);
    // The bottom-right quarter flips it above and left with type 8: x = 616, y = 447.
    balloon->PlaceNearPoint(700, 500);
    EXPECT_EQ(balloon->m_nAppendixType, 8);
    EXPECT_FLOAT_EQ(balloon->m_vPos.x, 700 - hw);
    EXPECT_FLOAT_EQ(balloon->m_vPos.y, 500 - 32 - hh);
    // A command string and SetLocID set the text id and lay out again.
    auto* command = new CGCmdStringEvent;
    command->m_strCmdID.Assign(u"other");
    EXPECT_TRUE(balloon->HandleEvent(command));
    EXPECT_TRUE(command->IsProcessed());
    command->Release();
    ASSERT_EQ(balloon->m_TextBlock.GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(balloon->m_TextBlock.GetLine(0)->GetText()), u"other");
    balloon->SetLocID(u"hello");
    EXPECT_EQ(std::u16string(balloon->m_TextBlock.GetLine(0)->GetText()), u"Hello");
    // Properties: the appendix position is clamped; modal on adds WantUI, off changes no flag.
    testsupport::SFloatValue value(3.0f);
    EXPECT_TRUE(balloon->SetParam(u"m_fAppendixPos", value));
    EXPECT_EQ(balloon->m_fAppendixPos, 1.0f);
    // WantUI is cleared first so the modal property's effect on the flags can be seen.
    balloon->m_nFlags &= ~EGLevObjFlags_WantUI;
    const uint32_t flags = balloon->m_nFlags;
    value.m_nType = EPT_BOOL;
    value.m_blValue = false;
    EXPECT_TRUE(balloon->SetParam(u"m_blModalDialog", value));
    EXPECT_EQ(balloon->m_nFlags, flags);
    value.m_blValue = true;
    EXPECT_TRUE(balloon->SetParam(u"m_blModalDialog", value));
    EXPECT_EQ(balloon->m_nFlags, flags | EGLevObjFlags_WantUI);
    // Only the field is reset; the WantUI flag set above stays.
    balloon->m_blModalDialog = false;

    // A balloon with no renderer or frame still places: type 0 and x 150.
    auto* lone = new CGBalonMsgLevelObject;
    lone->PlaceNearPoint(700, 500);
    EXPECT_EQ(lone->m_nAppendixType, 0);
    EXPECT_EQ(lone->m_vPos.x, 150.0f);
    Destroy(lone);
}

TEST_F(Balloon, PaintsTheTilesOfTheAtlas) {
    CGBalonMsgLevelObject* balloon = Make();
    // Inner frame 70 x 20 (the atlas is 128 x 128 texels for S = 32).
    balloon->m_fTextWidth = 100.0f;
    balloon->m_fBorderMarginH = 0.0f;
    balloon->RebuildText();
    // A frame of 70 x 20 set directly after layout; 32-texel tiles of a 128 atlas step the texture
    // coordinates by 0.25.
    balloon->m_rcFrame = CGRect{-35, -10, 35, 10, 0};
    balloon->m_fTexWidth = balloon->m_fTexHeight = 128.0f;
    balloon->m_dwBackColor = 0xFF102030u;
    balloon->m_dwBorderColor = 0x80FFFFFFu;
    balloon->m_fAlpha = 0.5f;
    // Z testing is on before painting; the check after painting shows the render restored it to 1.
    m_host.Get()->PeekDevice()->SetRenderState(D3DRS_ZENABLE, 1);
    std::vector<SQuad> quads = Paint(balloon);
    // Fill: three columns, the last 6 wide with the whole tile's UVs.
    ASSERT_EQ(quads.size(), 3u + 3 * 2 + 2 + 4);
    EXPECT_EQ(quads[0].l, -35.0f);
    // Columns start at -35, -3 and 29; the last is 6 wide yet keeps the whole fill tile (1, 1), so
    // it is squeezed, not cut.
    EXPECT_EQ(quads[2].l, 29.0f);
    EXPECT_EQ(quads[2].r, 35.0f);
    EXPECT_EQ(quads[2].u0, 0.25f);
    EXPECT_EQ(quads[2].u1, 0.5f);
    EXPECT_EQ(quads[2].v0, 0.25f);
    // Fill takes the back colour and edges the border colour, each multiplied by the alpha 0.5.
    EXPECT_EQ(quads[0].colour, MultiplyColorAlpha(0xFF102030u, 0.5f));
    EXPECT_EQ(quads[3].colour, MultiplyColorAlpha(0x80FFFFFFu, 0.5f));
    // Top edge (1, 0) above the frame; corners last: top-left (0, 0).
    EXPECT_EQ(quads[3].t, -42.0f);
    EXPECT_EQ(quads[3].u0, 0.25f);
    EXPECT_EQ(quads[3].v0, 0.0f);
    const SQuad& topLeft = quads[quads.size() - 4];
    EXPECT_EQ(topLeft.l, -67.0f);
    EXPECT_EQ(topLeft.t, -42.0f);
    EXPECT_EQ(topLeft.u0, 0.0f);
    EXPECT_EQ(topLeft.v0, 0.0f);
    const size_t base = quads.size();
    DWORD z = 0;
    m_host.Get()->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, 1u);
    // The text is drawn once per paint.
    ASSERT_EQ(m_font->m_arrCalls.size(), 1u);

    // The pointer: placed on its side at both ends of the position, tile and mirrors by type.
    struct SCase {
        int32_t type;
        float pos, l, t;
        float u0, v0, u1, v1;
    } cases[] = {
        {1, 0.0f, -67, -10, 1.0f, 0.0f, 0.75f, 0.25f}, {2, 0.0f, -67, -10, 1.0f, 0.25f, 0.75f, 0.0f},
        {3, 1.0f, 35, -22, 0.75f, 0.0f, 1.0f, 0.25f},  {4, 1.0f, 35, -22, 0.75f, 0.25f, 1.0f, 0.0f},
        {5, 0.0f, -35, -42, 0.75f, 0.5f, 1.0f, 0.25f}, {6, 1.0f, 3, -42, 1.0f, 0.5f, 0.75f, 0.25f},
        {7, 0.0f, -35, 10, 0.75f, 0.25f, 1.0f, 0.5f},  {8, 0.5f, -16, 10, 1.0f, 0.25f, 0.75f, 0.5f},
        {8, 7.0f, 3, 10, 1.0f, 0.25f, 0.75f, 0.5f},
    };
    // The pointer is quad 11, after three fill quads and eight edge quads and before the corners.
    // Side pointers use tile (3, 0), top and bottom ones (3, 1); u0 above u1 means mirrored
    // across, v0 above v1 mirrored down. Position 0.5 on the top gives -35 + 0.5 x (70 - 32) =
    // -16, and 7 lands where 1 does.
    for (const SCase& c : cases) {
        balloon->m_nAppendixType = c.type;
        balloon->m_fAppendixPos = c.pos;
        quads = Paint(balloon);
        ASSERT_EQ(quads.size(), base + 1) << c.type;
        const SQuad& p = quads[11];
        EXPECT_EQ(p.l, c.l) << c.type;
        EXPECT_EQ(p.t, c.t) << c.type;
        EXPECT_EQ(p.u0, c.u0) << c.type;
        EXPECT_EQ(p.v0, c.v0) << c.type;
        EXPECT_EQ(p.u1, c.u1) << c.type;
        EXPECT_EQ(p.v1, c.v1) << c.type;
    }
    // Type 9 adds no pointer quad, like 0.
    balloon->m_nAppendixType = 9;
    EXPECT_EQ(Paint(balloon).size(), base);
    balloon->m_nAppendixType = 0;

    // Ornaments: the top one moves down by the centre dy, the bottom one up; corners inwards.
    balloon->m_blEnableTopCenter = balloon->m_blEnableBtmCenter = true;
    balloon->m_nCenterDY = 4;
    balloon->m_blEnableAddCorner = true;
    balloon->m_nAddCornerDX = 3;
    balloon->m_nAddCornerDY = 2;
    quads = Paint(balloon);
    // Two centre ornaments and four corner ornaments; the top one at index 11 uses tile (3, 2) and
    // the bottom one the same tile flipped.
    ASSERT_EQ(quads.size(), base + 2 + 4);
    EXPECT_EQ(quads[11].t, -42.0f + 4);
    EXPECT_EQ(quads[11].u0, 0.75f);
    EXPECT_EQ(quads[11].v0, 0.5f);
    EXPECT_EQ(quads[12].t, 10.0f - 4);
    EXPECT_EQ(quads[12].v0, 0.75f);     // mirrored vertically
    EXPECT_EQ(quads[14].l, -67.0f + 3); // top-left ornament, tile (0, 3)
    EXPECT_EQ(quads[14].t, -42.0f + 2);
    EXPECT_EQ(quads[14].v0, 0.75f);
    EXPECT_EQ(quads[16].l, 35.0f - 3); // top-right ornament, tile (1, 3)
    EXPECT_EQ(quads[16].u0, 0.25f);

    // A 256 x 256 atlas at S = 64 is used whole, at S = 32 its top-left quarter.
    balloon->m_blEnableTopCenter = balloon->m_blEnableBtmCenter = balloon->m_blEnableAddCorner = false;
    // With a 256 atlas, tile (0, 2) at S = 64 ends at v = 3 x 64 / 256 = 0.75; at S = 32 it ends
    // at 0.375, inside the top-left quarter.
    balloon->m_fTexWidth = balloon->m_fTexHeight = 256.0f;
    balloon->m_nTileSize = 64;
    quads = Paint(balloon);
    EXPECT_EQ(quads.back().v1, 0.75f); // bottom-left corner (0, 2)
    EXPECT_EQ(quads[quads.size() - 2].u1, 0.75f);
    balloon->m_nTileSize = 32;
    quads = Paint(balloon);
    EXPECT_EQ(quads.back().v1, 0.375f);
}

TEST_F(Balloon, FlushesAFullBufferAndSurvivesFailures) {
    CGBalonMsgLevelObject* balloon = Make();
    balloon->m_nTileSize = 16;
    // 32000 of text width at 16-pixel tiles makes one row of 2000 fill tiles.
    balloon->m_fTextWidth = 16 * 2000.0f; // one row of 2000 fill tiles, as many on each edge
    balloon->RebuildText();
    std::vector<double> draws;
    Paint(balloon, &draws);
    ASSERT_GE(draws.size(), 2u);
    for (size_t i = 0; i + 1 < draws.size(); ++i)
        EXPECT_EQ(draws[i], 2 * 908.0);
    double total = 0;
    for (double d : draws)
        total += d / 2;
    // The number of draws is the total quad count divided by 908, rounded up.
    EXPECT_EQ(draws.size(), static_cast<size_t>((total + 907) / 908));
    // Each lock whole with discard.
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    balloon->Render(m_host.Get());
    for (const plat::GfxCall& call : plat::GetGfxCalls())
        if (call.name == "VertexBuffer::Lock") {
            EXPECT_EQ(call.args[2], 0.0);
            EXPECT_NE(static_cast<uint32_t>(call.args[3]) & D3DLOCK_DISCARD, 0u);
        }
    plat::SetGfxRecording(false);

    // A failed relock stops the frame; the text is drawn all the same.
    plat::FailNextLock(2);
    draws.clear();
    Paint(balloon, &draws);
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_font->m_arrCalls.size(), 1u);

    // No room in the buffer, or a tile size that covers nothing: no frame, text still drawn.
    CGERDynamicVB* buffer = m_host.Get()->GetDynamicVB();
    const uint32_t capacity = buffer->m_nCapacity;
    // 200 vertices of room is too little for any batch, so nothing is drawn; the capacity is put
    // back and the buffer reference released.
    buffer->m_nCapacity = 200;
    draws.clear();
    Paint(balloon, &draws);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(m_font->m_arrCalls.size(), 1u);
    buffer->m_nCapacity = capacity;
    buffer->Release();
    CLogCapture log;
    // A zero, negative or huge tile size draws no usable frame, but the text is still drawn once.
    for (int32_t size : {0, -5, 0x7FFFFFFF}) {
        balloon->m_nTileSize = size;
        draws.clear();
        Paint(balloon, &draws);
        EXPECT_EQ(m_font->m_arrCalls.size(), 1u) << size;
    }
    balloon->m_nTileSize = 32;
    // An infinite margin makes a frame piece too large, which is logged.
    balloon->m_fBorderMarginH = std::numeric_limits<float>::infinity();
    balloon->RebuildText();
    draws.clear();
    Paint(balloon, &draws);
    EXPECT_TRUE(log.Mentions(u"piece too large"));
}

TEST_F(Balloon, DelayModalInputAndClose) {
    CGBalonMsgLevelObject* balloon = Make();
    auto* icon = new CGActiveRectLevelObject;
    // The icon is allowed the logic-click flag, so the delay has a flag it can clear on it.
    icon->m_nAvailableFlags |= EGLevObjFlags_UILogicClick;
    balloon->AddChild(icon);
    icon->Release();
    // Non-modal, delay 2: the bits clear on showing and are set at the first update at or after 2 s.
    balloon->m_fDelayComplete = 2.0f;
    // Hide, set the logic bits, then show: showing clears them.
    balloon->ChangeFlags(0, EGLevObjFlags_Visible);
    balloon->m_nFlags |= EGLevObjFlags_LogicMask;
    balloon->ChangeFlags(EGLevObjFlags_Visible, 0);
    EXPECT_EQ(balloon->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    balloon->OnTimeUpdate(1, 1.5f);
    EXPECT_EQ(balloon->m_nFlags & EGLevObjFlags_LogicMask, 0u);
    // Elapsed seconds add up: 1.5 then 0.5 reaches the delay of 2, and the bits return as 0xC0.
    balloon->OnTimeUpdate(2, 0.5f);
    EXPECT_EQ(balloon->m_nFlags & EGLevObjFlags_LogicMask, 0xC0u);
    EXPECT_FALSE(balloon->Close()); // not modal
    // A negative delay leaves the bits.
    balloon->m_fDelayComplete = -1.0f;
    balloon->ChangeFlags(0, EGLevObjFlags_Visible);
    balloon->ChangeFlags(EGLevObjFlags_Visible, 0);
    EXPECT_EQ(balloon->m_nFlags & EGLevObjFlags_LogicMask, 0xC0u);

    // Modal, delay 1.5: clicks swallowed while it runs; the next closes it, consumed; later ones not.
    CVariable* own = m_frame->AddVar(u"done");
    CVariable* up = m_parent->AddVar(u"done");
    CVariable* upOnly = m_parent->AddVar(u"closed");
    balloon->SetOnCloseVarName(u"done");
    balloon->m_fDelayComplete = 1.5f;
    balloon->SetModal();
    // SetModal sets both of these high flag bits.
    EXPECT_EQ(balloon->m_nFlags & 0x60000000u, 0x60000000u);
    balloon->ChangeFlags(0, EGLevObjFlags_Visible);
    balloon->ChangeFlags(EGLevObjFlags_Visible, 0);
    // Three updates of 0.5 s run the 1.5 s delay; each click during it is swallowed and the
    // balloon stays visible.
    for (int32_t tick = 3; tick < 6; ++tick) {
        EXPECT_TRUE(balloon->IsInputConsumed());
        EXPECT_TRUE(balloon->OnMouseLBtnDown(0, 0, 0));
        EXPECT_TRUE(balloon->m_nFlags & EGLevObjFlags_Visible);
        balloon->OnTimeUpdate(tick, 0.5f);
    }
    EXPECT_EQ(balloon->m_nFlags & EGLevObjFlags_LogicMask, 0u); // modal: never present
    EXPECT_TRUE(balloon->IsInputConsumed());
    // The first click after the delay hides the balloon and sets the own frame's "done"; the
    // parent's stays false.
    EXPECT_TRUE(balloon->OnMouseLBtnDown(0, 0, 0));
    EXPECT_FALSE(balloon->m_nFlags & EGLevObjFlags_Visible);
    EXPECT_TRUE(own->m_blValue);
    EXPECT_FALSE(up->m_blValue);
    // Once hidden, the balloon stops consuming input and Close refuses.
    EXPECT_FALSE(balloon->IsInputConsumed());
    EXPECT_FALSE(balloon->Close()); // hidden
    // With no drawable bits it is no longer alive.
    balloon->m_nFlags &= ~EGLevObjFlags_DrawableMask;
    EXPECT_FALSE(balloon->IsAlive());
    // The parent frame's variable when the own frame has none.
    balloon->SetOnCloseVarName(u"closed");
    // Shown again, Close finds "closed" only in the parent frame and sets it there.
    balloon->ChangeFlags(EGLevObjFlags_Visible, 0);
    EXPECT_TRUE(balloon->Close());
    EXPECT_TRUE(upOnly->m_blValue);
    // The delay reached the icon within its own flags.
    EXPECT_EQ(icon->m_nFlags & EGLevObjFlags_Visible, 0u);
}

TEST_F(Balloon, ClonesAndRecords) {
    CGBalonMsgLevelObject* balloon = Make();
    auto* icon = new CGActiveRectLevelObject;
    icon->m_rcActiveRect = CGRect{-20, -10, 20, 10, 0};
    balloon->AddChild(icon);
    icon->Release();
    balloon->m_fDelayComplete = 1.5f;
    balloon->m_nAppendixType = 6;
    balloon->m_strOnCloseVarName.Assign(u"v");
    balloon->m_nCenterDY = 7;
    balloon->m_blModalDialogPosByTemplate = true;
    // The clone gains "_clone", copies the fields, resets the delay left to -1 and holds its own
    // icon with no parent.
    CGBalonMsgLevelObject* clone = balloon->Clone();
    EXPECT_EQ(std::u16string(clone->GetID()), u"bl_clone");
    EXPECT_EQ(clone->m_rcFrame.left, balloon->m_rcFrame.left);
    EXPECT_EQ(clone->m_nAppendixType, 6);
    EXPECT_EQ(clone->m_nCenterDY, 7);
    EXPECT_TRUE(clone->IsModalDialogPosByTemplate());
    EXPECT_EQ(std::u16string(clone->GetOnCloseVarName()), u"v");
    EXPECT_EQ(clone->m_fDelayLeft, -1.0f);
    ASSERT_NE(clone->m_pIcon, nullptr);
    EXPECT_EQ(clone->m_pIcon->PeekParent(), nullptr);
    Destroy(clone);

    CGLevelObject* copy = LevelRoundTrip(balloon);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCLSID(), EGLevObjCLSID_BalonMsg);
    Destroy(copy);
    // Every truncated record must be refused.
    ExpectEveryCutRefused(balloon);
    // Older versions: 2 adds WantDropObjects, 3 does not; 1 keeps the later defaults.
    balloon->m_nFlags &= ~EGLevObjFlags_WantDropObjects;
    const std::vector<uint8_t> common = BaseBytes(balloon);
    for (int32_t version = 1; version <= 8; ++version) {
        CRecordBuilder b;
        // Each version appends only the fields that exist at that version, checked below against
        // the defaults.
        MessageDisplayFields(b.Bytes(common).Int32(version), u"b", u"font", u"hello").Int32(0);
        b.Float32(2.5f).Int32(64).Int32(3).Float32(0.25f).String(u"tiles.png");
        // Version 2 adds three integers; the third reads back as m_nAddCornerDY 5.
        if (version >= 2) b.Int32(1).Int32(4).Int32(5);
        if (version >= 4) b.UInt8(1);
        if (version >= 5) b.String(u"on");
        if (version >= 6) b.UInt8(1);
        // Version 7 adds two bytes and two integers; the last reads back as m_nCenterDY 3.
        if (version >= 7) b.UInt8(1).UInt8(0).Int32(2).Int32(3);
        if (version >= 8) b.UInt8(1);
        auto* old = static_cast<CGBalonMsgLevelObject*>(ReadBytes(b.GetBytes()));
        ASSERT_NE(old, nullptr) << version;
        EXPECT_EQ(old->m_fDelayComplete, 2.5f);
        EXPECT_EQ(old->m_nTileSize, 64);
        EXPECT_EQ(old->m_nAddCornerDY, version >= 2 ? 5 : 0) << version;
        EXPECT_EQ(old->m_blModalDialog, version >= 4) << version;
        EXPECT_EQ(old->m_nCenterDY, version >= 7 ? 3 : 0) << version;
        EXPECT_EQ(old->m_blModalDialogPosByTemplate, version >= 8) << version;
        // Versions 1 and 2 set WantDropObjects; from 3 on it stays clear.
        EXPECT_EQ((old->m_nFlags & old->m_nAvailableFlags & EGLevObjFlags_WantDropObjects) != 0, version < 3)
            << version;
        Destroy(old);
    }
    // An icon of an unknown class fails.
    ExpectUnknownIconRefused(common, 8, u"b");
    // State records keep the icon and the balloon's fields.
    auto* state = static_cast<CGBalonMsgLevelObject*>(StateRoundTrip(balloon));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->m_pIcon, nullptr);
    EXPECT_EQ(state->m_fDelayComplete, 1.5f);
    EXPECT_EQ(state->m_nAppendixType, 6);
    EXPECT_EQ(state->m_nCenterDY, 7);
    Destroy(state);
}

} // namespace
