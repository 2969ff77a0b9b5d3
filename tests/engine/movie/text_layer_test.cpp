// The text layer: strings looked up and wrapped when refreshed, the colour's alpha under the
// alpha rule, viewport-space placement, records of every version, clones and hit tests.
#include "engine/movie/container_movie_layer.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/movie/subtitles_movie_layer.h"
#include "engine/movie/text_movie_layer.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/events/record_builder.h"
#include "tools/sampledata/font_writer.h"

using namespace DI20;
using namespace movietest;

namespace {

// Ten-pixel glyphs; every line drawn is kept with the world matrix it was drawn under.
class CWorldFont : public rendertest::CRecordingFont {
public:
    int32_t DrawText(CGERenderer* renderer, const char16_t* text, int32_t length, float x, float y, float z,
                     uint32_t color, int32_t flags) override {
        if (color != 0xFF000000u) worlds.push_back(renderer->GetWorldMatrix());
        return CRecordingFont::DrawText(renderer, text, length, x, y, z, color, flags);
    }
    std::vector<CGMatrix> worlds;
};

class CTextLayerTest : public CMovieTest {
protected:
    // A movie with one chunk made current, whose resource host offers the ten-pixel font as "main".
    void SetUp() override {
        CMovieTest::SetUp();
        m_font = new CWorldFont();
        m_font->Create(m_renderer, rendertest::TenPixelFontData().Get());
        m_resources->m_pFont->Release();
        m_resources->m_pFont = m_font;
        m_movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        m_movie->SetResourceHost(m_resources.Get());
        m_chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        m_movie->AddChunk(m_chunk.Get());
    }
    void TearDown() override {
        m_chunk.Reset();
        Dispose(m_movie);
        CMovieTest::TearDown();
    }
    CGTextMovieLayer* AddText(IGMovieLayerCAPI& to, std::initializer_list<const char16_t*> ids) {
        auto* text = static_cast<CGTextMovieLayer*>(CreateMovieLayer(MLT_TEXT));
        text->SetID(u"t");
        text->m_strFontName.Assign(u"main");
        text->m_rcTextArea = {0, 0, 100, 100, 0};
        for (const char16_t* id : ids) {
            auto* s = new CGString();
            s->Assign(id);
            text->m_arrStrIDList.AddPointer(s);
        }
        to.AddChild(text);
        text->Release();
        return text;
    }
    uint32_t LastColor() const {
        for (auto it = m_font->m_arrCalls.rbegin(); it != m_font->m_arrCalls.rend(); ++it)
            if (it->color != 0xFF000000u) return it->color;
        return 0;
    }

    CWorldFont* m_font = nullptr; // held by the resource host
    TRefPtr<CGMovie> m_movie;
    TRefPtr<CGMovieChunk> m_chunk;
};

std::u16string Joined(const CGTextBlock& block) {
    std::u16string all;
    for (uint32_t i = 0; i < block.GetLineCount(); ++i) {
        if (i) all += u" ";
        all += block.GetLine(i)->GetText();
    }
    return all;
}

} // namespace

TEST_P(CTextLayerTest, MissingStringsShowTheirIDsWrapped) {
    CGTextMovieLayer* text = AddText(*m_chunk, {u"alpha beta gamma", u"one", u"two"});
    text->RefreshTexts();
    const CGTextBlock& block = text->GetTextBlock();
    EXPECT_EQ(Joined(block), u"alpha beta gamma one two");
    EXPECT_GE(block.GetLineCount(), 4u);
    for (uint32_t i = 0; i < block.GetLineCount(); ++i)
        EXPECT_LE(m_font->GetTextWidth(block.GetLine(i)->GetText(), -1), 100) << i;

    // The outline of the area, and lines drawn from the prepared block (no wrapping while drawing).
    text->m_blDrawRect = true;
    m_font->m_arrCalls.clear();
    EXPECT_TRUE(text->Render(m_renderer));
    EXPECT_FALSE(m_font->m_arrCalls.empty());
    EXPECT_EQ(block.GetLineCount(), 4u);
}

TEST_P(CTextLayerTest, AlphaAndViewportSpace) {
    auto* box = static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_CONTAINER));
    m_chunk->AddChild(box);
    box->Release();
    CGTextMovieLayer* inner = AddText(*box, {u"x"});
    CGTextMovieLayer* top = AddText(*m_chunk, {u"y"});
    inner->m_dwFontColor = top->m_dwFontColor = 0xFF336699u;
    inner->RefreshTexts();
    top->RefreshTexts();

    // Half alpha above: the alpha byte halves. At the top the content alpha changes nothing.
    box->m_fAlpha = 0.5f;
    ASSERT_TRUE(inner->Render(m_renderer));
    EXPECT_EQ(LastColor(), MultiplyColorAlpha(0xFF336699u, 0.5f));
    top->SetContentAlpha(0.5f);
    ASSERT_TRUE(top->Render(m_renderer));
    EXPECT_EQ(LastColor(), 0xFF336699u);
    for (float a : {0.0019f, 0.002f}) {
        top->m_fAlpha = a;
        EXPECT_EQ(top->Render(m_renderer), a >= 0.002f);
    }
    top->m_fAlpha = 1.0f;

    // A target twice the reference height: the area's centre moves from c to 2c, glyphs keep size.
    m_movie->m_ivViewportHeight = 768;
    top->m_rcTextArea = {50, 20, 150, 80, 0};
    m_font->worlds.clear();
    ASSERT_TRUE(top->RenderInRect(m_renderer, CGRect{0, 0, 2048, 1536, 0}));
    ASSERT_FALSE(m_font->worlds.empty());
    const CGMatrix& world = m_font->worlds.back();
    EXPECT_FLOAT_EQ(world.m[12], 100.0f);
    EXPECT_FLOAT_EQ(world.m[13], 50.0f);
    EXPECT_FLOAT_EQ(world.m[0], 1.0f);
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);

    float depth = 0;
    top->m_vPos = {10, 0, 3};
    EXPECT_TRUE(top->HitTest(155, 50, depth));
    EXPECT_FALSE(top->HitTest(45, 50, depth));
    EXPECT_EQ(depth, 3.0f);
    m_chunk->Clear();
}

TEST_P(CTextLayerTest, RecordsOfEveryVersion) {
    CGTextMovieLayer* text = AddText(*m_chunk, {u"a", u"b"});
    text->m_dwFontTextParams = 0x40;
    text->m_blDrawRect = true;
    events_test::CRecordBuilder written;
    written.Record(*text);
    auto read = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(written.File(), nullptr, m_renderer, nullptr));
    ASSERT_TRUE(read);
    events_test::CRecordBuilder again;
    again.Record(*read);
    EXPECT_EQ(again.GetBytes(), written.GetBytes());

    // The clone copies neither the IDs nor the text.
    auto copy = TRefPtr<CGTextMovieLayer>::Adopt(static_cast<CGTextMovieLayer*>(text->Clone()));
    EXPECT_EQ(copy->m_arrStrIDList.GetCount(), 0u);
    EXPECT_EQ(copy->m_dwFontTextParams, 0x40u);
    copy->Clear();
    read->Clear();

    // Versions 1 to 3: only version 2 carries the viewport-space byte. Huge counts fail at once.
    struct SCase {
        int32_t version;
        uint32_t count;
        bool loads;
        bool viewportSpace;
    };
    const SCase cases[] = {
        {1, 1, true, true}, {2, 1, true, false}, {3, 1, true, true}, {3, 0x7FFFFFFF, false, true}};
    for (const SCase& c : cases) {
        events_test::CRecordBuilder b;
        static_cast<CGMovieLayer&>(*text).CGMovieLayer::Save(b.File());
        b.Int32(c.version);
        for (float f : {5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f})
            b.Float32(f);
        b.Int32(1).Float32(1.0f);
        for (float f : {0.0f, 0.0f, 100.0f, 40.0f, 0.0f})
            b.Float32(f);
        b.String(u"main").UInt32(0xFFFFFFFFu).UInt32(0).UInt8(0);
        if (c.version == 2) b.UInt8(0);
        b.UInt32(c.count).String(u"id");
        auto layer = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(b.File(), nullptr, m_renderer, nullptr));
        EXPECT_EQ(static_cast<bool>(layer), c.loads) << c.version;
        if (!layer) continue;
        EXPECT_EQ(layer->m_blViewportSpace, c.viewportSpace) << c.version;
        layer->Clear();
    }
    m_chunk->Clear();
}

TEST_P(CTextLayerTest, SubtitlesDrawnUnderTheAlphaRule) {
    auto* box = static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_CONTAINER));
    m_chunk->AddChild(box);
    box->Release();
    box->m_fAlpha = 0.5f;
    auto* subs = static_cast<CGSubtitlesMovieLayer*>(CreateMovieLayer(MLT_SUBTITLES));
    box->AddChild(subs);
    subs->Release();
    subs->m_rcTextArea = {0, 0, 200, 40, 0};
    for (bool pause : {false, true}) {
        auto entry =
            TRefPtr<CGSubtitlesMovieLayer::CGSubtitle>::Adopt(new CGSubtitlesMovieLayer::CGSubtitle());
        entry->m_fShowDelay = 1.0f;
        entry->m_blDelayBlock = pause;
        entry->m_strLocID.Assign(u"first");
        subs->AddSubtitle(entry.Get());
    }
    auto style = TRefPtr<CGTextStyle>::Adopt(new CGTextStyle());
    style->m_strFontName.Assign(u"main");
    style->m_dwFontColor = 0xFF336699u;
    subs->AddTextStyle(style.Get());
    subs->CreateResources(m_renderer);

    // Fading in at 0.25 s (factor 0.5) inside a container at half alpha: a quarter of the alpha.
    subs->Update(0.25f);
    ASSERT_TRUE(subs->Render(m_renderer));
    EXPECT_EQ(LastColor(), MultiplyColorAlpha(0xFF336699u, 0.25f));

    // The pause draws nothing, though the block still holds the lines before it.
    subs->Update(1.0f);
    EXPECT_EQ(subs->GetPhase(), CGSubtitlesMovieLayer::PH_PAUSE);
    m_font->m_arrCalls.clear();
    EXPECT_FALSE(subs->Render(m_renderer));
    EXPECT_TRUE(m_font->m_arrCalls.empty());
    ASSERT_EQ(subs->GetTextBlock().GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(subs->GetTextBlock().GetLine(0)->GetText()), u"first");
    m_chunk->Clear();
}

TEST_P(CTextLayerTest, EveryKindInOneMovieFile) {
    // Top level: a simple layer, a text layer, a parallax group; a container holding a text layer
    // and subtitles with a shade plane, two styles and a pause.
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(
        TRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry()).Get(), m_renderer, false));
    auto* simple = static_cast<CGSimpleMovieLayer*>(CreateMovieLayer(MLT_SIMPLE));
    simple->SetGeometry(geometry.Get());
    m_chunk->AddChild(simple);
    simple->Release();
    AddText(*m_chunk, {u"k"});
    auto* parallax = static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_PARALLAX));
    m_chunk->AddChild(parallax);
    parallax->Release();
    auto* box = static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_CONTAINER));
    box->SetID(u"box");
    m_chunk->AddChild(box);
    box->Release();
    AddText(*box, {u"k"});
    auto* subs = static_cast<CGSubtitlesMovieLayer*>(CreateMovieLayer(MLT_SUBTITLES));
    subs->SetShadePlane(geometry.Get());
    for (bool pause : {false, true}) {
        auto entry =
            TRefPtr<CGSubtitlesMovieLayer::CGSubtitle>::Adopt(new CGSubtitlesMovieLayer::CGSubtitle());
        entry->m_blDelayBlock = pause;
        entry->m_strLocID.Assign(u"k");
        subs->AddSubtitle(entry.Get());
        auto style = TRefPtr<CGTextStyle>::Adopt(new CGTextStyle());
        style->m_strFontName.Assign(u"main");
        subs->AddTextStyle(style.Get());
    }
    box->AddChild(subs);
    subs->Release();

    const auto bytes = SaveBytes(*m_movie);
    auto loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(SaveBytes(*loaded), bytes);

    // Read inside a container, the text resolves its strings once the chunk is current, and again
    // after a change of chunk.
    m_resources->table[u"k"] = u"Hello";
    ASSERT_TRUE(loaded->SetCurrentChunk(0));
    auto found = TRefPtr<CGControlable>::Adopt(loaded->PeekChunk(0)->FindByPath(u"box\\t"));
    ASSERT_TRUE(found);
    auto* inner = static_cast<CGTextMovieLayer*>(found.Get());
    ASSERT_EQ(inner->GetTextBlock().GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(inner->GetTextBlock().GetLine(0)->GetText()), u"Hello");
    m_font->m_arrCalls.clear();
    EXPECT_TRUE(inner->Render(m_renderer));
    EXPECT_FALSE(m_font->m_arrCalls.empty());
    m_resources->table[u"k"] = u"Bye";
    ASSERT_TRUE(loaded->SetCurrentChunk(0));
    EXPECT_EQ(std::u16string(inner->GetTextBlock().GetLine(0)->GetText()), u"Bye");
    Dispose(loaded);
    m_chunk->Clear();
}

INSTANTIATE_TEST_SUITE_P(Null, CTextLayerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
