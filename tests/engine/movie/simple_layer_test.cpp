// Leaf layers and the simple (geometry) layer: the five leaf values and their matrix, the alpha
// rule and its cut, the degree protocol, viewport-space drawing, hit tests, picks, clones and
// records.
#include "engine/movie/container_movie_layer.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>

using namespace DI20;
using namespace movietest;

namespace {

// A geometry that remembers the matrices and alpha it was drawn with instead of drawing.
class CRecordingGeometry : public CGExpSimpleGeometryR {
public:
    // Nothing is drawn; the call is counted, and the world and projection matrices in force are
    // captured along with the alpha last set.
    bool Render(CGERenderer* renderer) override {
        ++draws;
        world = renderer->GetWorldMatrix();
        projection = renderer->GetProjectionMatrix();
        alpha = drawnAlpha;
        return true;
    }
    void SetAlpha(float a) override {
        // The alpha is remembered and then passed on, so Render can report the value a layer set
        // just before drawing.
        drawnAlpha = a;
        CGExpSimpleGeometryR::SetAlpha(a);
    }

    int draws = 0;
    // The value -1 marks an alpha that was never set or never drawn with.
    float drawnAlpha = -1.0f;
    float alpha = -1.0f;
    CGMatrix world;
    CGMatrix projection;
};

// Geometry data: a square of the side centred at (cx, cy), depth z.
CGExpSimpleGeometry* SquareData(float cx, float cy, float side, float z = 0.0f) {
    // Two triangles cover the square, all red; the caller owns the single reference on the
    // returned data.
    const float h = side / 2;
    auto vertex = [&](float x, float y) { return CVertexCT1{cx + x, cy + y, z, 0xFFFF0000u, 0, 0}; };
    auto* faces = new TVFG();
    faces->Add(SGFace{{vertex(-h, -h), vertex(h, -h), vertex(h, h)}});
    faces->Add(SGFace{{vertex(-h, -h), vertex(h, h), vertex(-h, h)}});
    auto* data = new CGExpSimpleGeometry();
    data->SetFaces(faces);
    // The data object keeps its own hold on the faces, so this reference can go.
    faces->Release();
    return data;
}

CRecordingGeometry* RecordingSquare(CGERenderer* renderer, float cx, float cy, float side, float z = 0.0f) {
    auto* geometry = new CRecordingGeometry();
    CGExpSimpleGeometry* data = SquareData(cx, cy, side, z);
    geometry->Create(data, renderer, false);
    // Once Create has run, the geometry no longer needs the caller's reference to the data.
    data->Release();
    return geometry;
}

CGSimpleMovieLayer* NewSimple(const char16_t* id, CGExpSimpleGeometryR* geometry) {
    // The caller owns the returned reference.
    auto* layer = static_cast<CGSimpleMovieLayer*>(CreateMovieLayer(MLT_SIMPLE));
    layer->SetID(id);
    layer->SetGeometry(geometry);
    return layer;
}

void ExpectMatrixNear(const CGMatrix& a, const CGMatrix& b) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << "element " << i;
}

class CSimpleLayerTest : public CMovieTest {};

} // namespace

TEST_P(CSimpleLayerTest, LeafValuesMatrixAndAlpha) {
    auto geometry = TRefPtr<CRecordingGeometry>::Adopt(RecordingSquare(m_renderer, 0, 0, 10));
    auto layer = TRefPtr<CGSimpleMovieLayer>::Adopt(NewSimple(u"s", geometry.Get()));
    // The layer exposes 17 parameters.
    EXPECT_EQ(layer->GetParamCount(), 17);

    // Degrees through the protocol, radians in storage and for controllers.
    testsupport::SFloatValue v(90.0f);
    ASSERT_TRUE(layer->SetParam(u"m_fAngleZ", v));
    // The 90 degrees are stored as π/2 radians.
    EXPECT_NEAR(layer->m_fAngleZ, 1.5707963f, 1e-6f);
    *static_cast<float*>(layer->GetParamPtr(u"m_fAngleZ")) = 0.5f;
    ASSERT_TRUE(layer->GetParam(u"m_fAngleZ", v));
    // Writing 0.5 rad straight into storage reads back through GetParam as 0.5 × 180 / π ≈
    // 28.64789 degrees.
    EXPECT_NEAR(v.m_fValue, 28.64789f, 1e-4f);
    EXPECT_FALSE(layer->IsControllableParam(u"m_fStaticAlpha"));
    EXPECT_TRUE(layer->IsControllableParam(u"m_nVisible"));

    // Local rows: scale, turn about z, then position plus static position.
    layer->m_vScale = {2, 3, 1};
    layer->m_fAngleZ = 3.14159265f / 6;
    layer->m_vPos = {5, 6, 0};
    layer->m_vStaticPos = {1, 1, 0};
    const float c = std::cos(3.14159265f / 6), s = std::sin(3.14159265f / 6);
    // The rows are x scaled by 2 and turned, (2c, 2s); y scaled by 3 and turned, (-3s, 3c); then
    // the translation 5 + 1, 6 + 1 = (6, 7).
    const CGMatrix expected = {{2 * c, 2 * s, 0, 0, -3 * s, 3 * c, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1}};
    CGMatrix local;
    layer->GetLocalMatrix(local);
    ExpectMatrixNear(local, expected);

    // Inside a container the full transform is the container's times the layer's own, and the
    // alpha is the container's times the layer's times the static alpha.
    auto box = TRefPtr<CGContainerMovieLayer>::Adopt(
        static_cast<CGContainerMovieLayer*>(CreateMovieLayer(MLT_CONTAINER)));
    box->m_vPos = {100, 0, 0};
    box->m_vScale = {2, 2, 1};
    box->AddChild(layer.Get());
    CGMatrix boxLocal, full, product;
    box->GetLocalMatrix(boxLocal);
    layer->GetParentTransform(full);
    // The layer's own matrix comes first and the container's after it.
    local.MultiplyTo(product, boxLocal);
    ExpectMatrixNear(full, product);
    CGVec3 world;
    layer->GetWorldPos(world);
    EXPECT_EQ(world.x, 106.0f);

    // The cut: below 0.002 nothing is drawn. A visible flag of -1 still draws.
    layer->m_fStaticAlpha = 0.5f;
    box->m_fAlpha = 0.5f;
    struct SCase {
        float alpha;
        int32_t visible;
        bool drawn;
    };
    const SCase cases[] = {
        {1.0f, 1, true}, {0.0076f, 1, false}, {0.008f, 1, true}, {1.0f, 0, false}, {1.0f, -1, true}};
    for (const SCase& k : cases) {
        layer->m_fAlpha = k.alpha;
        layer->m_nVisible = k.visible;
        const int before = geometry->draws;
        EXPECT_EQ(layer->Render(m_renderer), k.drawn) << k.alpha;
        EXPECT_EQ(geometry->draws - before, k.drawn ? 1 : 0) << k.alpha;
        if (k.drawn) {
            EXPECT_FLOAT_EQ(geometry->alpha, 0.25f * k.alpha);
        }
    }
    box->RemoveChild(layer.Get());
    layer->m_fStaticAlpha = 1.0f;
    // Outside the container with static alpha 1, 0.0019 is cut and 0.002 is drawn, so the cut
    // includes its bound.
    for (float a : {0.0019f, 0.002f}) {
        layer->m_fAlpha = a;
        EXPECT_EQ(layer->Render(m_renderer), a >= 0.002f) << a;
    }
    // Every draw restored the world stack it pushed.
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);
    box->Clear();
    layer->Clear();
}

TEST_P(CSimpleLayerTest, ViewportSpaceHitsBoundsAndClones) {
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    movie->AddChunk(chunk.Get());
    movie->m_ivViewportHeight = 768;
    auto geometry = TRefPtr<CRecordingGeometry>::Adopt(RecordingSquare(m_renderer, 100, 0, 20));
    auto* layer = NewSimple(u"pic", geometry.Get());
    chunk->AddChild(layer);
    layer->Release();

    // Drawn into a target half the reference height: full size, centre moved from 100 to 50.
    layer->m_blViewportSpace = true;
    ASSERT_TRUE(layer->RenderInRect(m_renderer, CGRect{0, 0, 512, 384, 0}));
    CGVec3 centre = {100, 0, 0};
    centre.TransformCoord(geometry->world);
    EXPECT_FLOAT_EQ(centre.x, 50.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    EXPECT_FLOAT_EQ(geometry->world.m[0], 1.0f);
    EXPECT_FLOAT_EQ(geometry->world.m[5], 1.0f);
    CGMatrix ortho;
    ortho.SetOrthoOffCenter(-256, -192, 256, 192, -1000, 1000);
    ExpectMatrixNear(geometry->projection, ortho);
    EXPECT_EQ(m_renderer->GetWorldStack().GetDepth(), 0);

    // Hit tests under the layer's transform; bounds without it.
    layer->m_vPos = {1000, 0, 0};
    float depth = 0;
    // With m_vPos at 1000 the square's centre lies at 1100, so 1100 hits and 100 misses.
    EXPECT_TRUE(layer->HitTest(1100, 0, depth));
    EXPECT_FALSE(layer->HitTest(100, 0, depth));
    CGRect bounds;
    ASSERT_TRUE(layer->GetBoundingRect(bounds));
    // The bounds come from the geometry alone, 100 ± 10, without the layer's offset.
    EXPECT_FLOAT_EQ(bounds.left, 90.0f);
    EXPECT_FLOAT_EQ(bounds.right, 110.0f);

    // A clone shares the geometry.
    layer->m_fStaticAlpha = 0.3f;
    auto copy = TRefPtr<CGSimpleMovieLayer>::Adopt(static_cast<CGSimpleMovieLayer*>(layer->Clone()));
    // The clone holds the same geometry object, not a copy of it.
    EXPECT_EQ(copy->PeekGeometry(), geometry.Get());
    EXPECT_EQ(copy->GetID().Compare(u"pic_clone"), 0);
    EXPECT_EQ(copy->m_fStaticAlpha, 0.3f);
    EXPECT_EQ(copy->m_vPos.x, 1000.0f);
    // The clone was never added to a chunk, so the test clears it itself.
    copy->Clear();
    Dispose(movie);
}

TEST_P(CSimpleLayerTest, PickTakesTheFirstHitUnlessALaterOneIsNearer) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    // Three squares stacked at the same place; the third is nearest, at depth 2.
    const float depths[3] = {5.0f, 5.0f, 2.0f};
    CGSimpleMovieLayer* layers[3];
    for (int i = 0; i < 3; ++i) {
        auto geometry = TRefPtr<CRecordingGeometry>::Adopt(RecordingSquare(m_renderer, 0, 0, 10, depths[i]));
        layers[i] = NewSimple(u"p", geometry.Get());
        chunk->AddChild(layers[i]);
        layers[i]->Release();
    }
    float depth = 0;
    // Each pick returns a reference the test adopts.
    auto hit = TRefPtr<CGMovieLayer>::Adopt(chunk->PickChildAt(0, 0, depth));
    EXPECT_EQ(hit.Get(), layers[2]);
    EXPECT_FLOAT_EQ(depth, 2.0f);
    layers[2]->m_vPos = {100, 0, 0};
    hit = TRefPtr<CGMovieLayer>::Adopt(chunk->PickChildAt(0, 0, depth));
    // Layers 0 and 1 are both at depth 5, and the first one found is kept.
    EXPECT_EQ(hit.Get(), layers[0]); // an equal depth does not replace the first
    hit = TRefPtr<CGMovieLayer>::Adopt(chunk->PickChildAt(500, 500, depth));
    EXPECT_EQ(hit.Get(), nullptr);
    // A miss returns null and leaves the depth at 1e38.
    EXPECT_EQ(depth, 1e38f);
    chunk->Clear();
}

TEST_P(CSimpleLayerTest, Records) {
    // Version 2 with a geometry, written by the layer and read back byte for byte.
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(
        TRefPtr<CGExpSimpleGeometry>::Adopt(SquareData(3, 4, 8)).Get(), m_renderer, true));
    auto layer = TRefPtr<CGSimpleMovieLayer>::Adopt(NewSimple(u"r", geometry.Get()));
    layer->m_fStaticAlpha = 0.75f;
    layer->m_vPos = {1, 2, 3};
    layer->m_nVisible = -1;
    events_test::CRecordBuilder written;
    written.Record(*layer);
    auto read = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(written.File(), nullptr, m_renderer, nullptr));
    ASSERT_TRUE(read);
    auto* back = static_cast<CGSimpleMovieLayer*>(read.Get());
    EXPECT_EQ(back->m_fStaticAlpha, 0.75f);
    ASSERT_NE(back->PeekGeometry(), nullptr);
    events_test::CRecordBuilder again;
    again.Record(*back);
    // A second record of the read layer matches the first byte for byte.
    EXPECT_EQ(again.GetBytes(), written.GetBytes());

    // Version 1 carries no static alpha: the layer keeps the one it had.
    events_test::CRecordBuilder v1;
    static_cast<CGMovieLayer&>(*layer).CGMovieLayer::Save(v1.File());
    // A version-1 record built by hand: version 1, then position 7, 8, 9, three 1s, 0, visible 1
    // and alpha 0.5, without any static alpha.
    v1.Int32(1).Float32(7).Float32(8).Float32(9).Float32(1).Float32(1).Float32(1).Float32(0).Int32(1).Float32(
        0.5f);
    v1.UInt32(0);
    back->m_fStaticAlpha = 0.4f;
    CGMemFile& f = v1.File();
    {
        // The reader takes the type word off the front of the stream and checks it, leaving the
        // rest for Load.
        CGRecordReader r(f, u"test");
        EXPECT_EQ(r.ReadInt32(), MLT_SIMPLE);
    }
    ASSERT_TRUE(back->Load(f, nullptr, m_renderer, nullptr));
    // The version-1 record did not overwrite the static alpha, so 0.4 remains.
    EXPECT_EQ(back->m_fStaticAlpha, 0.4f);
    EXPECT_EQ(back->m_vPos.x, 7.0f);
    EXPECT_EQ(back->m_fAlpha, 0.5f);

    // A geometry of another class fails the layer's load.
    auto bytes = written.GetBytes();
    const size_t classWordAt = [&] {
        events_test::CRecordBuilder head;
        static_cast<CGMovieLayer&>(*layer).CGMovieLayer::Save(head.File());
        // Skips the base part, the version word, ten four-byte fields and one more word, to land
        // on the word that names the geometry's class.
        return head.GetBytes().size() + 4 + 4 * 10 + 4;
    }();
    // The offset must lie inside the record before its first byte is changed to 2.
    ASSERT_LT(classWordAt + 4, bytes.size());
    bytes[classWordAt] = 2;
    events_test::CRecordBuilder bad;
    bad.Bytes(bytes);
    EXPECT_EQ(TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(bad.File(), nullptr, m_renderer, nullptr)).Get(),
              nullptr);
    back->Clear();
    layer->Clear();
}

// Runs on the Null backend: the geometry captures matrices instead of pixels.
INSTANTIATE_TEST_SUITE_P(Null, CSimpleLayerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
