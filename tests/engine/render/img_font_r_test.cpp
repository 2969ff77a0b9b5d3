// The renderer's bitmap font: measuring, the quads and parameters DrawText sends (null device),
// batching, the missing effect, device events, a glyph's pixels on GL, and the frames-per-second
// text drawn with the system font.
#include "engine/render/img_font_r.h"

#include "engine/core/vertex_ct1.h"
#include "engine/render/texture.h"
#include "platform/win/wait_clock.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/support/file_write.h"

#include <cstring>
#include <filesystem>

namespace rendertest {
namespace {

using renderfix::FontSpec;
using renderfix::GlyphSpec;
using renderfix::RangeSpec;

// Drives CGImgFontR, the renderer-side bitmap font, on each backend named in the suite
// instantiation. Before each test the fixture writes a small text_render.fxo effect file into both
// shader folders under m_strRoot. Each test then calls Create() for a renderer and MakeFont to
// read a FontSpec through the fixture writer and create the font on that renderer. Checks go
// through three read-backs: the dynamic vertex buffer as the last draw left it, the DrawPrimitive
// calls recorded by plat::GetGfxCalls, and integer parameters of the font's effect. Tests clear
// the call log just before the drawing they inspect, so Draws covers only that drawing.
class ImgFontRTest : public CRenderTest {
protected:
    void SetUp() override {
        // The base setup runs first. The effect file is written by default so fonts get an effect;
        // the one test that wants none removes it before creating anything.
        CRenderTest::SetUp();
        WriteEffectFile(true);
    }
    void WriteEffectFile(bool present) {
        // Both folders are written or cleared together, so removing the file leaves no copy in
        // either.
        for (const char* folder : {"/shaders/", "/shaders/full_hd/"}) {
            const std::string path = m_strRoot + folder + "text_render.fxo";
            if (present) {
                testsupport::WriteFileBytes(path, "fx");
            } else {
                std::filesystem::remove(path);
            }
        }
    }
    // A font made from the spec on the renderer (Create's answer in *created).
    DI20::TRefPtr<DI20::CGImgFontR> MakeFont(const FontSpec& spec, bool* created = nullptr,
                                             const char16_t* name = u"test_font") {
        auto data = ReadFontData(spec, name);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot return from a function that
        // returns a value; the test then sees Create fail instead.
        EXPECT_NE(data.Get(), nullptr);
        auto font = DI20::TRefPtr<DI20::CGImgFontR>::Adopt(new DI20::CGImgFontR);
        const bool done = font->Create(m_pRenderer, data.Get());
        // The font is returned even when Create fails, so a test can check that it still measures.
        if (created != nullptr) *created = done;
        return font;
    }
    // "AB": spacing 1, widths 10 and 12, gaps before 2 and after 3.
    static FontSpec AbFont() {
        FontSpec spec;
        spec.letterSpacing = 1;
        // Glyph fields run x, y, width, height, y offset, gap before, gap after; A sits at x 0 and
        // B at x 10 in the 32 × 8 picture.
        spec.ranges = {
            RangeSpec{65, 66, {GlyphSpec{0, 0, 10, 8, 0, 2, 3}, GlyphSpec{10, 0, 12, 8, 0, 2, 3}}}};
        spec.pictureWidth = 32;
        spec.pictureHeight = 8;
        return spec;
    }
    // The vertices of the dynamic buffer as the last draw left them.
    std::vector<DI20::CVertexCT1> BufferVertices(size_t count) {
        std::vector<DI20::CVertexCT1> out(count);
        DI20::CGERDynamicVB* vb = m_pRenderer->GetDynamicVB();
        const void* data = vb->LockAll();
        if (data != nullptr) std::memcpy(out.data(), data, count * sizeof(DI20::CVertexCT1));
        vb->Unlock();
        vb->Release();
        return out;
    }
    std::vector<std::vector<double>> Draws() const {
        std::vector<std::vector<double>> draws;
        for (const auto& call : plat::GetGfxCalls()) {
            if (call.name == "DrawPrimitive") draws.push_back(call.args);
        }
        return draws;
    }
    int EffectInt(DI20::CGImgFontR* font, const char* name) {
        INT value = -1;
        ID3DXEffect* fx = font->GetEffect();
        fx->GetInt(fx->GetParameterByName(nullptr, name), &value);
        return value;
    }
};

TEST_P(ImgFontRTest, Measuring) {
    ASSERT_NE(Create(), nullptr);
    auto font = MakeFont(AbFont());
    EXPECT_EQ(font->GetTextWidth(u"AB", 2), 29); // (10 + 1 + 3) + (12 + 1 + 2)
    // Length 0 measures up to the terminator and gives the same 29, while a positive length stops
    // early, so only the first two letters of ABAB count.
    EXPECT_EQ(font->GetTextWidth(u"AB", 0), 29);
    EXPECT_EQ(font->GetTextWidth(u"ABAB", 2), 29);
    // A code in no range adds nothing; its neighbours keep the gaps of their places.
    EXPECT_EQ(font->GetTextWidth(u"A\u0100B", 3), 29);
    // The expected values follow one rule: each glyph counts its width plus spacing, plus its gap
    // after when a glyph follows and its gap before when one precedes. So A followed by an unknown
    // code gives 10 + 1 + 3 = 14, while A alone gives 11 (see ShadowAndBatches).
    EXPECT_EQ(font->GetTextWidth(u"A\u0100", 2), 14);
    EXPECT_EQ(font->GetTextWidth(u"", 0), 0);
    EXPECT_EQ(font->GetTextWidth(nullptr, 3), 0);
    // The advance ignores spacing and place, 2 + 10 + 3 = 15; an absent code advances 0.
    EXPECT_EQ(font->GetCharAdvance(u'A'), 15);
    EXPECT_EQ(font->GetCharAdvance(u'C'), 0);
    // The widest metrics a font may hold: a long text's width is clamped, never wrapped.
    FontSpec wide = AbFont();
    wide.letterSpacing = 65536;
    wide.ranges[0].glyphs[0] = GlyphSpec{0, 0, 65536, 8, 0, 65536, 65536};
    auto wideFont = MakeFont(wide);
    const std::u16string many(20000, u'A');
    // Inner glyphs count 4 × 65536 each, so 20000 of them come to about 5.2 billion, past
    // INT32_MAX; the width stops there.
    EXPECT_EQ(wideFont->GetTextWidth(many.c_str(), static_cast<int32_t>(many.size())), INT32_MAX);
    // Each A counts width, spacing and one gap: 2 × 3 × 65536.
    EXPECT_EQ(wideFont->GetTextWidth(u"AA", 2), 6 * 65536);
    EXPECT_TRUE(font->HasGlyph(u'A'));
    EXPECT_TRUE(font->HasGlyph(u'B'));
    EXPECT_FALSE(font->HasGlyph(u'C'));
    EXPECT_FALSE(font->HasGlyph(u'@'));

    FontSpec none = AbFont();
    // With no table no glyph is known, so width, drawing and look-up all give zero or false.
    none.hasTable = false;
    auto empty = MakeFont(none);
    EXPECT_EQ(empty->GetTextWidth(u"AB", 2), 0);
    EXPECT_EQ(empty->DrawText(m_pRenderer, u"AB", 2, 0, 0, 0, 0xFFFFFFFFu, 0), 0);
    EXPECT_FALSE(empty->HasGlyph(u'A'));
}

TEST_P(ImgFontRTest, GlyphQuad) {
    ASSERT_NE(Create(), nullptr);
    FontSpec spec = AbFont();
    spec.pictureWidth = 64;
    spec.pictureHeight = 32;
    auto font = MakeFont(spec);
    ASSERT_EQ(font->GetTextureWidth(), 64.0f);
    ASSERT_EQ(font->GetTextureHeight(), 32.0f);
    DI20::CVertexCT1 v[6];
    const DI20::SGFontGlyph glyph{8, 16, 10, 8, 0, 0, 0};
    font->BuildGlyphQuad(v, glyph, 100.0f, 50.0f, 0.5f, 0x11223344u);
    // The corners are the pen moved back half a pixel (100 − 0.5, 50 − 0.5), plus width 10 and
    // height 8. Texture coordinates are the glyph's pixel rectangle over the 64 × 32 picture, e.g.
    // u0 = 8 / 64 = 0.125 and v0 = 16 / 32 = 0.5.
    const float l = 99.5f, t = 49.5f, r = 109.5f, b = 57.5f;
    const float u0 = 8.0f / 64, v0 = 16.0f / 32, u1 = 18.0f / 64, v1 = 24.0f / 32;
    // Two triangles: left-bottom, left-top, right-bottom, then left-top, right-top, right-bottom.
    // Index 1 is therefore the top-left corner that the other tests read.
    const float expected[6][4] = {{l, b, u0, v1}, {l, t, u0, v0}, {r, b, u1, v1},
                                  {l, t, u0, v0}, {r, t, u1, v0}, {r, b, u1, v1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].dwColor, 0x11223344u);
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
    }
}

TEST_P(ImgFontRTest, AlignmentFlagsAndParameters) {
    ASSERT_NE(Create(), nullptr);
    FontSpec spec;
    spec.lineHeight = 20;
    spec.vertOffset1 = 3;
    spec.vertOffset2 = 5;
    spec.ranges = {RangeSpec{65, 65, {GlyphSpec{0, 0, 31, 8, 2, 0, 0}}}}; // "A": 31 wide, y offset 2
    spec.pictureWidth = 32;
    spec.pictureHeight = 8;
    auto font = MakeFont(spec);
    ASSERT_NE(font->GetEffect(), nullptr);
    struct Case {
        int32_t flags;
        float x;
        float y;
        float left; // first glyph's pen
        float top;
    };
    // Pen positions traced from the flags: 0x1 subtracts half the width by integer division (100 −
    // 15 = 85), 0x4 the whole width (69), 0x5 both (54). 0x2 subtracts half the line height (40),
    // 0x8 all of it (30), 0x10 vertical offset 1 (47), 0x20 offset 2 (45), and these add up (0x3F:
    // 50 − 10 − 20 − 3 − 5 = 12). The pen is first cut toward zero: 100.7 gives 100, −3.7 gives
    // −3, −0.5 gives 0. 0x2C0 moves nothing.
    const Case cases[] = {
        {0x0, 100, 50, 100, 50},    {0x1, 100, 50, 85, 50},    {0x4, 100, 50, 69, 50},
        {0x2, 100, 50, 100, 40},    {0x8, 100, 50, 100, 30},   {0x10, 100, 50, 100, 47},
        {0x20, 100, 50, 100, 45},   {0x5, 100, 50, 54, 50},    {0xA, 100, 50, 100, 20},
        {0x30, 100, 50, 100, 42},   {0x3F, 100, 50, 54, 12},   {0x1, 100.7f, 50.9f, 85, 50},
        {0x0, -3.7f, -0.5f, -3, 0}, {0x2C0, 100, 50, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        plat::ClearGfxCalls();
        EXPECT_EQ(font->DrawText(m_pRenderer, u"A", 1, c.x, c.y, 0.0f, 0xFFFFFFFFu, c.flags), 31);
        // Read after DrawText returns, so the buffer holds this call's six vertices.
        const auto v = BufferVertices(6);
        EXPECT_EQ(v[1].x, c.left - 0.5f);
        // Index 1 is the top-left corner: the pen plus the glyph's y offset 2, less the half-pixel
        // shift.
        EXPECT_EQ(v[1].y, c.top + 2.0f - 0.5f);
        // 0x40, 0x80 and 0x200 change only effect parameters, each switching between the two
        // values shown.
        EXPECT_EQ(EffectInt(font.Get(), "g_dwTexFilter"), (c.flags & 0x40) ? 2 : 1);
        EXPECT_EQ(EffectInt(font.Get(), "g_dwZEnable"), (c.flags & 0x80) ? 1 : 0);
        EXPECT_EQ(EffectInt(font.Get(), "g_dwColorOp"), (c.flags & 0x200) ? 5 : 4);
        // Each DrawText of one glyph makes exactly one DrawPrimitive.
        EXPECT_EQ(Draws().size(), 1u);
    }
}

TEST_P(ImgFontRTest, ShadowAndBatches) {
    ASSERT_NE(Create(), nullptr);
    auto font = MakeFont(AbFont());
    plat::ClearGfxCalls();
    // Flag 0x100 adds a shadow. The answer 11 is A alone, width 10 plus spacing 1, with the shadow
    // not counted.
    EXPECT_EQ(font->DrawText(m_pRenderer, u"A", 1, 10.0f, 20.0f, 0.25f, 0xFFFFFFFFu, 0x100), 11);
    // Twelve vertices: the shadow quad at 0–5 and the glyph quad at 6–11.
    const auto v = BufferVertices(12);
    // The shadow first: 0x99000000 one pixel right, down and deeper.
    EXPECT_EQ(v[0].dwColor, 0x99000000u);
    EXPECT_EQ(v[1].x, 10.5f);
    EXPECT_EQ(v[1].y, 20.5f);
    EXPECT_EQ(v[1].z, 1.25f);
    EXPECT_EQ(v[7].dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(v[7].x, 9.5f);
    EXPECT_EQ(v[7].y, 19.5f);
    EXPECT_EQ(v[7].z, 0.25f);
    ASSERT_EQ(Draws().size(), 1u);
    // One triangle-list draw from vertex 0 with four triangles, two per quad.
    EXPECT_EQ(Draws()[0], (std::vector<double>{D3DPT_TRIANGLELIST, 0, 4}));

    // Alpha 0x80: shadow alpha 0x80 x 6 / 10 = 0x4C.
    font->DrawText(m_pRenderer, u"A", 1, 0, 0, 0, 0x80FFFFFFu, 0x100);
    // Vertex 0 belongs to the shadow, which is drawn first.
    EXPECT_EQ(BufferVertices(1)[0].dwColor, 0x4C000000u);

    // 2000 shadowed glyphs: 4000 quads in draws of 908, 908, 908, 908 and 368.
    std::u16string text(2000, u'A');
    plat::ClearGfxCalls();
    font->DrawText(m_pRenderer, text.c_str(), 2000, 0, 0, 0, 0xFFFFFFFFu, 0x100);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    // 908 × 4 = 3632 quads in the full draws, leaving 4000 − 3632 = 368. Each draw's third
    // argument is its triangle count, twice its quads.
    const double quads[] = {908, 908, 908, 908, 368};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(draws[i][2], 2 * quads[i]);
}

TEST_P(ImgFontRTest, WithoutTheEffectNothingIsDrawn) {
    // Removed before the renderer and font are created, so no load can find it.
    WriteEffectFile(false);
    ASSERT_NE(Create(), nullptr);
    bool created = false;
    auto font = MakeFont(AbFont(), &created);
    EXPECT_TRUE(created); // a missing effect does not fail the font
    EXPECT_EQ(font->GetEffect(), nullptr);
    plat::ClearGfxCalls();
    // Without an effect, DrawText draws nothing and answers 0, though measuring below still gives
    // 29.
    EXPECT_EQ(font->DrawText(m_pRenderer, u"AB", 2, 0, 0, 0, 0xFFFFFFFFu, 0), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(font->GetTextWidth(u"AB", 2), 29);
}

TEST_P(ImgFontRTest, DeviceEventsDropAndRemakeTheirKind) {
    ASSERT_NE(Create(), nullptr);
    auto font = MakeFont(AbFont());
    ASSERT_NE(font->GetTexture(), nullptr);
    ASSERT_NE(font->GetEffect(), nullptr);
    // Managed events drop only the texture and keep the effect. With no texture, DrawText answers
    // 0 rather than A's 11.
    font->OnReleaseResources(DI20::nEDXRT_Managed);
    EXPECT_EQ(font->GetTexture(), nullptr);
    EXPECT_NE(font->GetEffect(), nullptr);
    EXPECT_EQ(font->DrawText(m_pRenderer, u"A", 1, 0, 0, 0, 0xFFFFFFFFu, 0), 0);
    EXPECT_TRUE(font->OnCreateResources(DI20::nEDXRT_Managed, m_pRenderer));
    EXPECT_NE(font->GetTexture(), nullptr);
    // Pure events act on the effect and leave the texture alone.
    font->OnReleaseResources(DI20::nEDXRT_Pure);
    EXPECT_EQ(font->GetEffect(), nullptr);
    EXPECT_NE(font->GetTexture(), nullptr);
    EXPECT_TRUE(font->OnCreateResources(DI20::nEDXRT_Pure, m_pRenderer));
    EXPECT_NE(font->GetEffect(), nullptr);

    // As the system font it follows the renderer's events, also across a mode switch.
    ASSERT_TRUE(m_pRenderer->SetSystemFont(font.Get()));
    ASSERT_EQ(m_pRenderer->SwitchToFullscreen(), D3D_OK);
    // Both resources exist after the switch, and one draw of AB works.
    EXPECT_NE(font->GetTexture(), nullptr);
    EXPECT_NE(font->GetEffect(), nullptr);
    plat::ClearGfxCalls();
    EXPECT_EQ(font->DrawText(m_pRenderer, u"AB", 2, 0, 0, 0, 0xFFFFFFFFu, 0), 29);
    EXPECT_EQ(Draws().size(), 1u);
    // Unset before the font goes out of scope at the test's end.
    m_pRenderer->SetSystemFont(nullptr);

    FontSpec noPicture = AbFont();
    noPicture.hasPicture = false;
    bool created = true;
    auto bare = MakeFont(noPicture, &created);
    // A font with no picture fails Create yet keeps its measurements, and drawing it answers 0.
    EXPECT_FALSE(created);
    EXPECT_EQ(bare->GetTextWidth(u"AB", 2), 29); // still measures
    EXPECT_EQ(bare->DrawText(m_pRenderer, u"AB", 2, 0, 0, 0, 0xFFFFFFFFu, 0), 0);
}

TEST_P(ImgFontRTest, GlyphPixelsOnGl) {
    // The Null device has no pixels to read.
    if (!IsGl()) GTEST_SKIP() << "pixels need the GL device";
    ASSERT_NE(Create(), nullptr);
    FontSpec spec;
    spec.ranges = {RangeSpec{65, 65, {GlyphSpec{0, 0, 4, 4, 0, 0, 0}}}};
    spec.pictureWidth = 4;
    spec.pictureHeight = 4;
    auto font = MakeFont(spec);
    DI20::CGERenderer& r = *m_pRenderer;
    // Cleared before drawing, so pixels outside the glyph read back with zero colour, as the
    // checks expect.
    ASSERT_EQ(r.Clear(1.0f), D3D_OK);
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    EXPECT_EQ(font->DrawText(m_pRenderer, u"A", 1, 10.0f, 20.0f, 0.0f, 0xFFFF0000u, 0), 4);
    ASSERT_EQ(r.EndScene(), D3D_OK);
    std::vector<uint32_t> pixels;
    // An 8 × 8 window from (8, 18) around the 4 × 4 glyph at (10, 20). Pixels are row-major, so
    // (x, y) sits at (y − 18) × 8 + (x − 8).
    const RECT around = {8, 18, 16, 26};
    ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&around, &pixels), D3D_OK);
    for (int y = 18; y < 26; ++y) {
        for (int x = 8; x < 16; ++x) {
            const bool inside = x >= 10 && x <= 13 && y >= 20 && y <= 23;
            // Alpha is masked off and only colour is compared: red inside x 10–13 and y 20–23,
            // zero elsewhere.
            EXPECT_EQ(pixels[static_cast<size_t>(y - 18) * 8 + (x - 8)] & 0x00FFFFFFu,
                      inside ? 0x00FF0000u : 0u)
                << x << ", " << y;
        }
    }
}

TEST_P(ImgFontRTest, FramesPerSecondText) {
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    // Without a system font nothing is measured or drawn.
    plat::ClearGfxCalls();
    // With no system font, Presents compute no rate and draw nothing.
    for (int i = 0; i < 120; ++i)
        r.Present(true);
    EXPECT_EQ(r.GetFps(), 0);
    EXPECT_TRUE(Draws().empty());

    FontSpec spec = renderfix::TenPixelFont();
    // Ten digit glyphs, 7 wide with gaps 1 and 2, so each digit advances 10.
    spec.ranges = {RangeSpec{48, 57, std::vector<GlyphSpec>(10, GlyphSpec{0, 0, 7, 9, 0, 1, 2})}};
    spec.lineHeight = 13;
    auto data = ReadFontData(spec);
    auto* font = new CRecordingFont;
    font->Create(m_pRenderer, data.Get());
    ASSERT_TRUE(r.SetSystemFont(font));
    EXPECT_EQ(std::u16string(r.GetFpsText()), u"000");
    // advance('0') = 1 + 7 + 2 = 10
    const float x = static_cast<float>(r.GetClientSize().cx - 3 * 10 - 2);
    const float y = static_cast<float>(r.GetClientSize().cy - 13 - 2);
    r.Present(true);
    // The single Present produced exactly one DrawText, white and with no flags.
    ASSERT_EQ(font->m_arrCalls.size(), 1u);
    EXPECT_EQ(font->m_arrCalls[0].text, u"000");
    EXPECT_EQ(font->m_arrCalls[0].x, x);
    EXPECT_EQ(font->m_arrCalls[0].y, y);
    EXPECT_EQ(font->m_arrCalls[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(font->m_arrCalls[0].flags, 0);

    // 101 Presents within one millisecond measure nothing.
    r.ResetFpsCounter();
    for (int i = 0; i < 101; ++i)
        r.Present(true);
    EXPECT_EQ(r.GetFps(), 0);
    EXPECT_EQ(std::u16string(r.GetFpsText()), u"000");
    // Then 2 s pass: the next measurement takes every frame counted so far.
    plat::AdvanceManualClock(2000);
    r.Present(true);
    // 101 frames plus this one over 2000 ms: 102 × 1000 / 2000 = 51. The text is not padded to
    // three digits.
    EXPECT_EQ(r.GetFps(), 51);
    EXPECT_EQ(std::u16string(font->m_arrCalls.back().text), u"51");

    r.ResetFpsCounter();
    for (int i = 0; i < 100; ++i) {
        // 100 frames at 20 ms each: 1000 / 20 = 50.
        plat::AdvanceManualClock(20);
        r.Present(true);
    }
    EXPECT_EQ(std::u16string(r.GetFpsText()), u"50");
    r.SetSystemFont(nullptr);
    // Unset first, then the reference made by new is dropped.
    font->Release();
}

// Every test runs on both the Null and GL devices; GlyphPixelsOnGl skips on Null.
INSTANTIATE_TEST_SUITE_P(Backends, ImgFontRTest, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
