// Container layers: the child list and its links, full IDs and paths, chunk links for layers read
// inside containers, the nesting bound, the transform and alpha handed down, clones.
#include "engine/movie/container_movie_layer.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"

using namespace DI20;
using namespace movietest;

namespace {

class CContainerTest : public CMovieTest {};

CGContainerMovieLayer* NewContainer(const char16_t* id) {
    auto* c = static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_CONTAINER));
    c->SetID(id);
    return c;
}

} // namespace

TEST_P(CContainerTest, PathsLinksAndRecords) {
    // Chunk > a > b > c (a test leaf), written and read back through a movie file.
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* a = NewContainer(u"a");
    auto* b = NewContainer(u"b");
    auto* c = new CTestLayer();
    c->SetID(u"c");
    b->AddChild(c);
    a->AddChild(b);
    chunk->AddChild(a);
    a->m_vPos = {10, 0, 0};
    a->m_fAlpha = 0.5f;
    b->m_vScale = {2, 2, 1};
    c->Release();
    b->Release();
    a->Release();
    EXPECT_EQ(std::u16string(c->GetControlID()), u"a\\b\\c");
    movie->AddChunk(chunk.Get());
    const auto bytes = SaveBytes(*movie);
    Dispose(movie);
    chunk.Reset();

    auto loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    CGMovieChunk* back = loaded->PeekChunk(0);
    auto found = TRefPtr<CGControlable>::Adopt(back->FindByPath(u"a\\b\\c"));
    ASSERT_TRUE(found);
    auto* leaf = static_cast<CTestLayer*>(found.Get());
    // Read inside containers, the leaf still reaches the chunk, and its texts were refreshed.
    EXPECT_EQ(leaf->PeekChunk(), back);
    EXPECT_EQ(leaf->refreshes, 1);
    EXPECT_EQ(leaf->creates, 1);
    EXPECT_EQ(SaveBytes(*loaded), bytes);
    EXPECT_EQ(TRefPtr<CGControlable>::Adopt(back->FindByPath(u"a\\c")).Get(), nullptr);
    EXPECT_EQ(TRefPtr<CGControlable>::Adopt(back->FindByPath(u"a\\b")).Get(), leaf->PeekParentLayer());

    // Transform and alpha handed down: a point of the leaf goes through b, then a.
    auto* bb = static_cast<CGContainerMovieLayer*>(leaf->PeekParentLayer());
    CGMatrix full;
    bb->GetParentTransform(full);
    CGVec3 p = {1, 1, 0};
    p.TransformCoord(full);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(bb->GetAlpha(), 0.5f);
    CGVec3 world;
    bb->GetWorldPos(world);
    EXPECT_EQ(world.x, 10.0f);

    // Removing a child drops its links.
    const TRefPtr<CGMovieLayer> hold(leaf);
    EXPECT_TRUE(bb->RemoveChild(leaf));
    EXPECT_EQ(leaf->PeekChunk(), nullptr);
    EXPECT_EQ(leaf->PeekParentLayer(), nullptr);
    EXPECT_EQ(std::u16string(leaf->GetControlID()), u"c");
    Dispose(loaded);
}

TEST_P(CContainerTest, NestingIsBounded) {
    for (int depth : {32, 33, 32}) { // the refusal unwinds: 32 read again after it
        auto top = TRefPtr<CGContainerMovieLayer>::Adopt(NewContainer(u"n"));
        CGContainerMovieLayer* inner = top.Get();
        for (int i = 1; i < depth; ++i) {
            auto* next = NewContainer(u"n");
            inner->AddChild(next);
            next->Release();
            inner = next;
        }
        events_test::CRecordBuilder b;
        b.Record(*top);
        auto read = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(b.File(), nullptr, nullptr, nullptr));
        EXPECT_EQ(static_cast<bool>(read), depth == 32) << depth;
        if (read) read->Clear();
        top->Clear();
    }
}

TEST_P(CContainerTest, CloneAndDrawing) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* box = NewContainer(u"box");
    auto* leaf = new CTestLayer();
    leaf->SetID(u"x");
    box->AddChild(leaf);
    leaf->Release();
    chunk->AddChild(box);
    box->Release();
    EXPECT_EQ(leaf->PeekChunk(), chunk.Get());
    EXPECT_EQ(box->GetParamCount(), 15);

    auto copy = TRefPtr<CGMovieLayer>::Adopt(box->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetLayerType(), MLT_CONTAINER);
    EXPECT_EQ(copy->GetID().Compare(u"box_clone"), 0);
    EXPECT_EQ(copy->GetChildCount(), 0); // the test leaf makes no clone
    copy->Clear();

    // Drawn into a rectangle: hidden (0 or -1) or nearly transparent groups draw nothing.
    struct SCase {
        int32_t visible;
        float alpha;
        bool drawn;
    };
    const SCase cases[] = {
        {1, 1.0f, true}, {0, 1.0f, false}, {-1, 1.0f, false}, {1, 0.0019f, false}, {1, 0.002f, true}};
    for (const SCase& c : cases) {
        box->m_nVisible = c.visible;
        box->m_fAlpha = c.alpha;
        const int before = leaf->rectRenders;
        EXPECT_EQ(box->RenderInRect(m_renderer, CGRect{0, 0, 100, 100, 0}), c.drawn);
        EXPECT_EQ(leaf->rectRenders - before, c.drawn ? 1 : 0);
    }
    // Render ignores the visible flag.
    box->m_nVisible = 0;
    box->m_fAlpha = 1.0f;
    EXPECT_TRUE(box->Render(m_renderer));
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);
    chunk->Clear();
}

TEST_P(CContainerTest, ParallaxChildrenScrollAgainstTheFirst) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* layer = static_cast<CGParallaxMovieLayer*>(CreateMovieLayer(MLT_PARALLAX));
    ASSERT_NE(layer, nullptr);
    auto leaf = [&](float width) {
        auto* l = new CTestLayer();
        l->hasBounds = true;
        l->bounds = {0.0f, 0.0f, width, 100.0f, 0.0f};
        layer->AddChild(l);
        l->Release();
        return l;
    };
    // Nothing without a chunk link or a first child.
    EXPECT_FALSE(layer->Render(m_renderer));
    CTestLayer* first = leaf(2000.0f);
    CTestLayer* wide = leaf(3000.0f);
    EXPECT_FALSE(layer->Render(m_renderer));
    EXPECT_EQ(first->renders, 0);
    chunk->AddChild(layer);
    layer->Release();
    CGMovieViewport* camera = chunk->PeekViewport();
    camera->m_fWidth = 1000.0f;
    struct SCase {
        float firstWidth;
        float centreX;
        float shift; // how far the wide child's left edge lies left of the first child's
    };
    const SCase cases[] = {{2000.0f, 500.0f, 0.0f},
                           {2000.0f, 1000.0f, 500.0f},
                           {2000.0f, 5000.0f, 1000.0f},
                           {1000.0f, 1000.0f, 0.0f}};
    for (const SCase& c : cases) {
        first->bounds.right = c.firstWidth;
        camera->m_vCenterPoint.x = c.centreX;
        const int before = wide->renders;
        EXPECT_FALSE(layer->Render(m_renderer)); // answers false whatever it drew
        ASSERT_EQ(wide->renders, before + 1);
        EXPECT_EQ(wide->world.m[12], -c.shift) << c.centreX;
        EXPECT_EQ(first->world.m[12], 0.0f);
    }
    // Into a rectangle it draws the same way, whatever the visible flag.
    layer->m_nVisible = 0;
    const int before = wide->renders;
    layer->RenderInRect(m_renderer, CGRect{0, 0, 10, 10, 0});
    EXPECT_EQ(wide->renders, before + 1);
    EXPECT_EQ(wide->rectRenders, 0);
    // A clone is a plain container.
    auto copy = TRefPtr<CGMovieLayer>::Adopt(layer->Clone());
    EXPECT_EQ(copy->GetLayerType(), MLT_CONTAINER);
    copy->Clear();
    chunk->Clear();
}

INSTANTIATE_TEST_SUITE_P(Null, CContainerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
