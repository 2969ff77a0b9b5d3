// Chunks: the seek with its start values, binding by ID, the length, the update protocol of the
// controllers, full IDs and look-ups, and the services a layer reaches through chunk and movie.
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/file_write.h"

using namespace DI20;
using namespace movietest;

namespace {

class CMovieChunkTest : public CMovieTest {};

struct SChunkWith {
    TRefPtr<CGMovieChunk> chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    CTestLayer* Layer(const char16_t* id) {
        auto* layer = new CTestLayer();
        layer->SetID(id);
        chunk->AddChild(layer);
        layer->Release();
        return layer;
    }
    CTestRamp* Ramp(CGControlable* target, const char16_t* param, float delay, float action, float from,
                    float to) {
        auto* ramp = new CTestRamp();
        ramp->SetRange(delay, action, from, to);
        if (target) ramp->BindParam(target, param);
        chunk->AddParamController(ramp);
        ramp->Release();
        return ramp;
    }
    ~SChunkWith() { chunk->Clear(); }
};

} // namespace

TEST_P(CMovieChunkTest, TheSeekGivesEachParameterItsEarliestStartValue) {
    {
        // Equal delays: the earlier in the list writes its start value, the later does not.
        SChunkWith s;
        CTestLayer* a = s.Layer(u"a");
        CTestRamp* first = s.Ramp(a, u"m_fValue", 1.0f, 1.0f, 5.0f, 6.0f);
        CTestRamp* second = s.Ramp(a, u"m_fValue", 1.0f, 1.0f, 7.0f, 8.0f);
        s.chunk->SetTime(0.0f);
        EXPECT_EQ(a->m_fValue, 5.0f);
        EXPECT_EQ(first->resets, 1);
        EXPECT_EQ(second->resets, 0);
        EXPECT_EQ(s.chunk->GetStartMapSize(), 1u);
    }
    {
        // Before every start: the earliest controller's start value, whatever the list order.
        SChunkWith s;
        CTestLayer* a = s.Layer(u"a");
        s.Ramp(a, u"m_fValue", 2.0f, 1.0f, 3.0f, 4.0f);
        s.Ramp(a, u"m_fValue", 1.0f, 1.0f, 9.0f, 10.0f);
        s.chunk->SetTime(0.5f);
        EXPECT_EQ(a->m_fValue, 9.0f);
        // Each controller applies itself right after its start-value step, so the list order decides:
        // the earlier-starting one, later in the list, resets and then writes its end value.
        s.chunk->SetTime(2.5f);
        EXPECT_EQ(a->m_fValue, 10.0f);
    }
    {
        // SetTime on a controller writes at once, every time.
        SChunkWith s;
        CTestLayer* a = s.Layer(u"a");
        CTestRamp* ramp = s.Ramp(a, u"m_fValue", 0.0f, 4.0f, 0.0f, 8.0f);
        ramp->SetTime(1.0f);
        EXPECT_EQ(a->m_fValue, 2.0f);
        a->m_fValue = -1.0f;
        ramp->SetTime(1.0f);
        EXPECT_EQ(a->m_fValue, 2.0f);
        EXPECT_EQ(ramp->writes, 2);
        // The same tick twice: the second does nothing.
        EXPECT_TRUE(ramp->UpdateControl(100, 0.5f));
        EXPECT_FALSE(ramp->UpdateControl(100, 0.5f));
        EXPECT_EQ(ramp->GetLocalTime(), 1.5f);
    }
}

TEST_P(CMovieChunkTest, BindingKeepsWhatCanBeDriven) {
    SChunkWith s;
    CTestLayer* a = s.Layer(u"a");
    CTestRamp* ramp = s.Ramp(nullptr, nullptr, 0.5f, 2.0f, 0.0f, 1.0f);
    s.Ramp(nullptr, nullptr, 3.0f, 0.25f, 0.0f, 1.0f);
    // Links as a file leaves them: IDs and names, no targets.
    events_test::CRecordBuilder b;
    b.Int32(1).Int32(4);
    b.Int32(1).String(u"a").String(u"m_fValue").Int32(EPT_FLOAT);
    b.Int32(1).String(u"a").String(u"m_strID").Int32(EPT_STRING);     // not a float: dropped
    b.Int32(1).String(u"ghost").String(u"m_fValue").Int32(EPT_FLOAT); // no such target: dropped
    b.Int32(1).String(u"Viewport").String(u"m_fWidth").Int32(EPT_FLOAT);
    ASSERT_TRUE(ramp->LoadControlLinks(b.File()));
    ASSERT_EQ(ramp->GetBoundParamCount(), 4);
    EXPECT_TRUE(s.chunk->BindControllers());
    ASSERT_EQ(ramp->GetBoundParamCount(), 2);
    EXPECT_EQ(ramp->GetBoundParamEntry(0)->m_pObject, a);
    EXPECT_EQ(ramp->GetBoundParamEntry(1)->m_pObject, s.chunk->PeekViewport());
    EXPECT_EQ(a->GetControllerCount(), 1);
    EXPECT_EQ(s.chunk->GetLength(), 3.25f);
    // Binding again finds the same targets and leaves one entry on each.
    s.chunk->BindControllers();
    ASSERT_EQ(ramp->GetBoundParamCount(), 2);
    EXPECT_EQ(ramp->GetBoundParamEntry(0)->m_pObject, a);
    EXPECT_EQ(ramp->GetBoundParamEntry(1)->m_pObject, s.chunk->PeekViewport());
    EXPECT_EQ(a->GetControllerCount(), 1);
    EXPECT_EQ(s.chunk->PeekViewport()->GetControllerCount(), 1);
    // Bound, the ramp drives the viewport's width directly.
    s.chunk->SetTime(1.5f);
    EXPECT_EQ(s.chunk->PeekViewport()->m_fWidth, 0.5f);
}

TEST_P(CMovieChunkTest, ADrivingControllerRunsFirst) {
    SChunkWith s;
    CTestLayer* a = s.Layer(u"a");
    CTestRamp* driven = s.Ramp(a, u"m_fValue", 0.0f, 4.0f, 0.0f, 1.0f);
    CTestRamp* driver = s.Ramp(driven, u"m_fTo", 0.0f, 4.0f, 40.0f, 40.0f);
    ASSERT_EQ(driver->GetBoundParamCount(), 1);
    EXPECT_EQ(driven->GetControllerCount(), 1);
    s.chunk->ComputeLength();
    s.chunk->RewindClock();
    // The first real update: the driver has written 40 before the driven ramp computes.
    s.chunk->Update(1.0f);
    EXPECT_EQ(driven->m_fTo, 40.0f);
    EXPECT_EQ(a->m_fValue, 10.0f);
    EXPECT_EQ(driver->writes, 1); // reached through the driven one and again in the list: once
}

TEST_P(CMovieChunkTest, IdsAndLookUps) {
    SChunkWith s;
    CTestLayer* x = s.Layer(u"x");
    CTestRamp* ramp = s.Ramp(x, u"m_fValue", 0.0f, 1.0f, 0.0f, 1.0f);
    ramp->SetID(u"R");
    EXPECT_EQ(std::u16string(x->GetControlID()), u"x");

    // Under a parent: the parent's full ID and a backslash; under an empty ID just its own.
    auto parent = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    auto child = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    child->SetID(u"x");
    child->SetParentLayer(parent.Get());
    parent->SetID(u"p");
    EXPECT_EQ(std::u16string(child->GetControlID()), u"p\\x");
    parent->SetID(u"");
    EXPECT_EQ(std::u16string(child->GetControlID()), u"x");
    child->Clear();

    struct SCase {
        const char16_t* path;
        CGControlable* expected;
    };
    const SCase cases[] = {
        {u"GMovieChunk", s.chunk.Get()},
        {u"x", x},
        {u"R", ramp},
        {u"Viewport", s.chunk->PeekViewport()},
        {u"gmoviechunk", nullptr},
        {u"X", nullptr},
        {u"\\x", nullptr},
        {u"x\\y", nullptr},
        {u"", nullptr},
        {nullptr, nullptr},
    };
    for (const SCase& c : cases) {
        auto found = TRefPtr<CGControlable>::Adopt(s.chunk->FindByPath(c.path));
        EXPECT_EQ(found.Get(), c.expected) << (c.path ? Utf16ToUtf8(c.path) : "null");
    }
    auto layer = TRefPtr<CGMovieLayer>::Adopt(s.chunk->FindLayer(u"x"));
    EXPECT_EQ(layer.Get(), x);
    EXPECT_EQ(s.chunk->GetSubtitlesLayer(), nullptr);

    // Removing a layer keeps its links and its chunk link.
    EXPECT_TRUE(s.chunk->RemoveChild(layer.Get()));
    EXPECT_EQ(s.chunk->GetChildCount(), 0);
    EXPECT_EQ(ramp->GetBoundParamCount(), 1);
    EXPECT_EQ(layer->PeekChunk(), s.chunk.Get());
    EXPECT_FALSE(s.chunk->RemoveChild(layer.Get()));
    EXPECT_FALSE(s.chunk->AddChild(nullptr));
    layer->Clear();
    EXPECT_EQ(ramp->GetBoundParamCount(), 0); // the layer's Clear unbinds its drivers
}

TEST_P(CMovieChunkTest, PickTakesTheFirstHitUnlessALaterOneIsNearer) {
    SChunkWith s;
    CTestLayer* a = s.Layer(u"a");
    CTestLayer* b = s.Layer(u"b");
    CTestLayer* c = s.Layer(u"c");
    struct SCase {
        bool ha, hb, hc;
        float za, zb, zc;
        CGMovieLayer* expected;
        float depth;
    };
    const SCase cases[] = {
        {true, true, false, 5, 5, 0, a, 5}, {true, true, false, 5, 4, 0, b, 4},
        {false, true, true, 0, 2, 1, c, 1}, {false, false, false, 0, 0, 0, nullptr, 1e38f},
        {true, false, true, 3, 0, 3, a, 3},
    };
    for (const SCase& t : cases) {
        a->hits = t.ha;
        b->hits = t.hb;
        c->hits = t.hc;
        a->hitDepth = t.za;
        b->hitDepth = t.zb;
        c->hitDepth = t.zc;
        float depth = 0.0f;
        auto picked = TRefPtr<CGMovieLayer>::Adopt(s.chunk->PickChildAt(0, 0, depth));
        EXPECT_EQ(picked.Get(), t.expected);
        EXPECT_EQ(depth, t.depth);
    }
}

TEST_P(CMovieChunkTest, ServicesReachLayersThroughChunkAndMovie) {
    auto built = BuildMovie();
    auto movie = Load(SaveBytes(*built));
    Dispose(built);
    CTestLayer* a = TestLayer(movie->PeekChunk(0), 0);
    EXPECT_EQ(a->GetViewportScale(CGRect{0, 10, 100, 394, 0}), 0.5f);
    auto renderer = TRefPtr<CGERenderer>::Adopt(a->GetRenderer());
    EXPECT_EQ(renderer.Get(), m_renderer);

    // Strings: the movie's table, then the resource host, then the GUI manager, then the key.
    testsupport::WriteFileBytes(m_strRoot + "/strings.txt", std::u16string(u"\xFEFFhello=Own\r\n"));
    EXPECT_TRUE(movie->LoadLocTable(Utf8ToUtf16(m_strRoot + "/strings.txt").c_str(), false));
    m_resources->table[u"hello"] = u"Gui";
    m_resources->table[u"bye"] = u"GuiBye";
    auto host = TRefPtr<CTestResourceHost>::Adopt(new CTestResourceHost());
    host->table[u"bye"] = u"HostBye";
    const std::pair<const char16_t*, std::u16string> before[] = {
        {u"hello", u"Own"}, {u"bye", u"GuiBye"}, {u"nothing", u"nothing"}};
    for (const auto& [key, text] : before)
        EXPECT_EQ(std::u16string(a->GetLocString(key)), text);
    movie->SetResourceHost(host.Get());
    EXPECT_EQ(std::u16string(a->GetLocString(u"bye")), u"HostBye");
    EXPECT_EQ(std::u16string(a->GetLocString(u"hello")), u"Own");

    // Fonts: the resource host's, else the GUI manager's.
    auto font = TRefPtr<CGImgFontR>::Adopt(a->GetFont(u"main"));
    EXPECT_EQ(font.Get(), host->m_pFont);
    movie->SetResourceHost(nullptr);
    font = TRefPtr<CGImgFontR>::Adopt(a->GetFont(u"main"));
    EXPECT_EQ(font.Get(), m_resources->m_pFont);

    // Without chunk or movie: the key and nothing else.
    auto loose = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    EXPECT_EQ(std::u16string(loose->GetLocString(u"hello")), u"hello");
    EXPECT_EQ(loose->GetFont(u"main"), nullptr);
    EXPECT_EQ(loose->GetViewportScale(CGRect{0, 0, 10, 10, 0}), 0.0f);
    Dispose(movie);
}

TEST(MovieValueRecord, AStringListIsBorrowed) {
    CGStringArray list;
    auto* s = new CGString();
    s->Assign(u"kept");
    list.AddPointer(s);
    {
        CEditParamValue v;
        v.m_pStringList = &list;
        v.m_nType = EPT_STRING_LIST;
        v.m_pStringList->GetAt(0)->Assign(u"changed");
    }
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0)->Compare(u"changed"), 0);
    list.DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(Null, CMovieChunkTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
