// The subtitles layer: its timeline stepped as the chunk steps it, phases and fade factors, the
// excess of an update carried into the next entry, pauses, moves and records.
#include "engine/movie/subtitles_movie_layer.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>

using namespace DI20;
using namespace movietest;

namespace {

using CGSubtitle = CGSubtitlesMovieLayer::CGSubtitle;

// One entry to build: its show delay in seconds, whether it is a pause (stored as m_blDelayBlock),
// and its loc ID, which defaults to "line".
struct SEntry {
    float delay;
    bool pause = false;
    const char16_t* id = u"line";
};

// Makes the layer through the factory, gives the fade-in and fade-out the same time, and adds one
// CGSubtitle per entry in list order, so the entry indices follow the list.
TRefPtr<CGSubtitlesMovieLayer> MakeLayer(std::initializer_list<SEntry> entries, float fade) {
    auto layer = TRefPtr<CGSubtitlesMovieLayer>::Adopt(
        static_cast<CGSubtitlesMovieLayer*>(CreateMovieLayer(MLT_SUBTITLES)));
    layer->m_fTimeFadeIn = layer->m_fTimeFadeOut = fade;
    for (const SEntry& e : entries) {
        auto sub = TRefPtr<CGSubtitle>::Adopt(new CGSubtitle());
        sub->m_fShowDelay = e.delay;
        sub->m_blDelayBlock = e.pause;
        sub->m_strLocID.Assign(e.id);
        layer->AddSubtitle(sub.Get());
    }
    return layer;
}

class CSubtitlesTest : public CMovieTest {};

} // namespace

// Delays 2, 3 and 1 sum to the SubLength of 6.0, and a restart begins on entry 0 in its fade-in.
TEST_P(CSubtitlesTest, TimelineStepByStep) {
    auto layer = MakeLayer({{2}, {3}, {1}}, 0.5f);
    CEditParamValue v;
    ASSERT_TRUE(layer->GetParam(u"SubLength", v));
    EXPECT_EQ(v.m_fValue, 6.0f);
    ASSERT_TRUE(layer->Restart());
    EXPECT_EQ(layer->GetCurrentIndex(), 0);
    EXPECT_EQ(layer->GetPhase(), CGSubtitlesMovieLayer::PH_FADE_IN);

    // Stepped in 0.05 s: (step count, index, phase, factor).
    struct SAt {
        int step;
        int32_t index;
        int32_t phase;
        float fade;
    };
    // Entry 1 runs from 2.0 s to 5.0 s. Step 45 is 2.25 s, 0.25 s in, so the fade-in factor is
    // 0.25 / 0.5 = 0.5. Step 70 is 3.5 s, fully shown. Step 95 is 4.75 s, 0.25 s before the end,
    // so the fade-out factor is 0.25 / 0.5 = 0.5.
    const SAt checks[] = {{45, 1, CGSubtitlesMovieLayer::PH_FADE_IN, 0.5f},
                          {70, 1, CGSubtitlesMovieLayer::PH_SHOWN, 1.0f},
                          {95, 1, CGSubtitlesMovieLayer::PH_FADE_OUT, 0.5f}};
    int step = 0;
    for (const SAt& at : checks) {
        // The step counter is not reset between checks, so each check's step count is the total
        // time elapsed since the restart.
        for (; step < at.step; ++step)
            layer->Update(0.05f);
        EXPECT_EQ(layer->GetCurrentIndex(), at.index) << at.step;
        EXPECT_EQ(layer->GetPhase(), at.phase) << at.step;
        EXPECT_NEAR(layer->GetFadeFactor(), at.fade, 1e-3f) << at.step;
    }
    // The first update past 6.0 stops the sequence, and it stays stopped.
    while (layer->GetCurrentIndex() != -1 && step < 200) {
        layer->Update(0.05f);
        ++step;
    }
    // The 0.051 tolerance allows the stop to land on step 120 or 121, as float error in the summed
    // steps decides.
    EXPECT_NEAR(0.05f * static_cast<float>(step), 6.0f, 0.051f);
    EXPECT_EQ(layer->GetPhase(), CGSubtitlesMovieLayer::PH_STOPPED);
    EXPECT_TRUE(layer->GetTextBlock().IsEmpty());
    layer->Update(0.05f);
    EXPECT_EQ(layer->GetCurrentIndex(), -1);
    // Once stopped, nothing is drawn.
    EXPECT_FALSE(layer->Render(m_renderer));
    layer->Clear();
}

TEST_P(CSubtitlesTest, ExcessCarriesAndFadesStayInRange) {
    // dt 1.5 at the start of two 1-second entries: 0.5 s into the second, fading in (inclusive).
    auto two = MakeLayer({{1}, {1}}, 0.5f);
    two->Restart();
    two->Update(1.5f);
    EXPECT_EQ(two->GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(two->GetTimeInEntry(), 0.5f);
    EXPECT_EQ(two->GetPhase(), CGSubtitlesMovieLayer::PH_FADE_IN);
    two->Clear();

    // Delay 0.8, fades 0.5: rises to 0.5 s, then falls as (0.8 - t) / 0.5.
    auto short_ = MakeLayer({{0.8f}}, 0.5f);
    short_->Restart();
    for (int i = 1; i <= 15; ++i) {
        short_->Update(0.05f);
        const float t = 0.05f * static_cast<float>(i);
        // Entry length 0.8 s with fades of 0.5 s: the rise reaches 1 at step 10 (0.5 s), and the
        // fall gives 0.3 at step 13 (0.65 s); steps 11 and 12 are left unchecked.
        const float expected = i <= 10 ? t / 0.5f : (0.8f - t) / 0.5f;
        if (i <= 10 || i >= 13) {
            EXPECT_NEAR(short_->GetFadeFactor(), expected, 1e-4f) << t;
        }
    }
    short_->Clear();

    // Fade times of 0 (and below): factors 1 and 0, never outside 0..1.
    for (float fade : {0.0f, -1.0f}) {
        auto layer = MakeLayer({{1}, {0.5f}}, fade);
        layer->Restart();
        EXPECT_EQ(layer->GetFadeFactor(), 1.0f);
        for (int i = 0; i < 40; ++i) {
            layer->Update(0.05f);
            const float f = layer->GetFadeFactor();
            EXPECT_TRUE(f == 0.0f || f == 1.0f) << fade << " " << i << " " << f;
        }
        layer->Clear();
    }
}

TEST_P(CSubtitlesTest, PausesMovesAndAlpha) {
    // Entry b is a pause; 25 steps of 0.05 s are 1.25 s, past entry a and 0.25 s into b.
    auto layer = MakeLayer({{1, false, u"a"}, {1, true, u"b"}, {1, false, u"c"}}, 0.25f);
    layer->Restart();
    for (int i = 0; i < 25; ++i)
        layer->Update(0.05f);
    EXPECT_EQ(layer->GetCurrentIndex(), 1);
    EXPECT_EQ(layer->GetPhase(), CGSubtitlesMovieLayer::PH_PAUSE);
    EXPECT_FALSE(layer->Render(m_renderer)); // a factor of 0 draws nothing

    // Moving index 0 to 2 shifts the others down, giving b, c, a; moving 2 back to 0 restores a at
    // the front.
    layer->MoveSubtitle(0, 2);
    EXPECT_EQ(std::u16string(layer->GetLocID(0)), u"b");
    EXPECT_EQ(std::u16string(layer->GetLocID(1)), u"c");
    EXPECT_EQ(std::u16string(layer->GetLocID(2)), u"a");
    layer->MoveSubtitle(2, 0);
    EXPECT_EQ(std::u16string(layer->GetLocID(0)), u"a");

    // A pause refuses its key, style and delay but takes its own flag.
    auto pause = TRefPtr<CGSubtitle>::Adopt(layer->GetSubtitle(1));
    testsupport::SFloatValue v(3.0f);
    // On a pause the show delay is refused, while its own pause flag is accepted both ways.
    EXPECT_FALSE(pause->SetParam(u"m_fShowDelay", v));
    v.m_nType = EPT_BOOL;
    v.m_blValue = false;
    EXPECT_TRUE(pause->SetParam(u"m_blDelayBlock", v));

    v.m_blValue = true;
    EXPECT_TRUE(pause->SetParam(u"m_blDelayBlock", v));
    EXPECT_EQ(std::u16string(pause->GetParamCaption(u"m_fShowDelay")), u"Show Delay(Read Only)");

    // The two array properties: object elements, added as defaults, removed, swapped, cleared.
    EXPECT_EQ(layer->GetParamCount(), 24);
    EXPECT_EQ(layer->GetArrayElementType(u"m_arrSubtitles"), EPT_OBJECT);
    // The style array starts empty, so its first new element gets index 0; the new subtitle gets
    // index 3 and a default delay of 5.0.
    EXPECT_EQ(layer->AddArrayElement(u"m_arrTextStyles"), 0);
    EXPECT_EQ(layer->AddArrayElement(u"m_arrSubtitles"), 3);
    EXPECT_EQ(layer->GetShowDelay(3), 5.0f);
    EXPECT_TRUE(layer->SwapArrayElements(u"m_arrSubtitles", 0, 3));
    // Index 4 is past the end of the four entries, so the swap is refused.
    EXPECT_FALSE(layer->SwapArrayElements(u"m_arrSubtitles", 0, 4));
    EXPECT_EQ(std::u16string(layer->GetLocID(3)), u"a");
    CEditParamValue element;
    ASSERT_TRUE(layer->GetArrayElement(u"m_arrSubtitles", 3, element));
    auto object = TRefPtr<CEditParams>::Adopt(element.GetObject());
    // The array element wraps the very subtitle object at that index, not a copy.
    EXPECT_EQ(object.Get(), TRefPtr<CGSubtitle>::Adopt(layer->GetSubtitle(3)).Get());
    EXPECT_FALSE(layer->GetArrayElement(u"m_arrSubtitles", 4, element));
    EXPECT_TRUE(layer->RemoveArrayElement(u"m_arrSubtitles", 0));
    EXPECT_EQ(layer->GetArraySize(u"m_arrSubtitles"), 3);
    EXPECT_TRUE(layer->ClearArray(u"m_arrTextStyles"));
    EXPECT_EQ(layer->GetArraySize(u"m_arrTextStyles"), 0);

    // A clone copies neither entries nor styles.
    auto copy = TRefPtr<CGMovieLayer>::Adopt(layer->Clone());
    EXPECT_EQ(static_cast<CGSubtitlesMovieLayer*>(copy.Get())->GetSubtitleCount(), 0);
    EXPECT_EQ(copy->GetID().Compare(u"subtitles__clone"), 0);
    copy->Clear();
    layer->Clear();
}

TEST_P(CSubtitlesTest, Records) {
    auto layer = MakeLayer({{2}, {1, true}}, 0.5f);
    auto data = TRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    // A render geometry is set as the shade plane, so the record carries one to read back.
    auto plane = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data.Get(), m_renderer, false));
    layer->SetShadePlane(plane.Get());
    for (const char16_t* font : {u"main", u"other"}) {
        auto style = TRefPtr<CGTextStyle>::Adopt(new CGTextStyle());
        style->m_strFontName.Assign(font);
        layer->AddTextStyle(style.Get());
    }
    events_test::CRecordBuilder written;
    written.Record(*layer);
    // Writing, reading and writing again must give identical bytes, covering the shade plane and
    // both styles.
    auto read = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(written.File(), nullptr, m_renderer, nullptr));
    ASSERT_TRUE(read);
    EXPECT_NE(static_cast<CGSubtitlesMovieLayer*>(read.Get())->PeekShadePlane(), nullptr);
    events_test::CRecordBuilder again;
    again.Record(*read);
    EXPECT_EQ(again.GetBytes(), written.GetBytes());
    read->Clear();

    // Presence words 1, 0, 1 give two entries; counts beyond the bytes fail at once.
    struct SCase {
        uint32_t count;
        bool loads;
    };
    for (const SCase& c : {SCase{3, true}, SCase{0x7FFFFFFF, false}}) {
        auto empty = MakeLayer({}, 0.5f);
        events_test::CRecordBuilder b;
        // Only the common layer header comes from the base Save; the rest of the record is written
        // field by field.
        static_cast<CGMovieLayer&>(*empty).CGMovieLayer::Save(b.File());
        b.Int32(1).String(u"subs");
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f})
            b.Float32(f);
        b.Int32(1).Float32(1.0f).Float32(1.0f); // visible, alpha, content alpha
        for (float f : {0.0f, 0.0f, 100.0f, 40.0f, 0.0f})
            b.Float32(f);
        b.UInt32(0).UInt8(0).Float32(0.5f).Float32(0.5f).UInt32(0);
        // The count of 3 matches the three presence words that follow; the huge count must make
        // the read fail rather than wait for data that is not there.
        b.UInt32(c.count);
        for (uint32_t present : {1u, 0u, 1u}) {
            b.UInt32(present);
            // Only words of 1 are followed by entry data, so 1, 0, 1 yields two entries.
            if (present) b.Int32(1).Float32(1.0f).UInt8(0).Int32(0).String(u"k");
        }
        b.UInt32(0);
        auto back = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(b.File(), nullptr, m_renderer, nullptr));
        EXPECT_EQ(static_cast<bool>(back), c.loads) << c.count;
        if (!back) continue;
        EXPECT_EQ(static_cast<CGSubtitlesMovieLayer*>(back.Get())->GetSubtitleCount(), 2);
        EXPECT_EQ(back->GetID().Compare(u"subs"), 0);
        back->Clear();
    }
    layer->Clear();
}

// The suite runs only on the Null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, CSubtitlesTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
