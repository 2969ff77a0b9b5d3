// The movie control: loading through the window's manager, the end message once per end and the
// loop, skipping chunks, the letterboxed rectangle the movie is drawn into, the content alpha,
// hits, clones, records and window files; and, full screen on the GL device at every display
// shape, the movie drawn where the GUI manager places the layout, fitted into the back buffer
// where the layout is wider than the screen. Movies are written by the movie's own writer into
// the data folder; a recording layer stands in for what the chunks draw.
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_movie_ctrl.h"
#include "engine/gui/gui_wnd.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controllers.h"
#include "engine/movie/movie_layer.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

constexpr int32_t kRecordingLayerType = 95;

// A layer that keeps the target it is drawn into and the content alpha it is given. It draws the
// camera's whole 1366 x 768 in white and a red 200 x 200 square in its middle.
class CRecordingLayer : public CGMovieLayer {
public:
    CRecordingLayer() : CGMovieLayer(kRecordingLayerType) {}
    int32_t GetClassID() override { return 0x7F10; }
    bool RenderInRect(CGERenderer* renderer, const CGRect& target) override {
        targets.push_back(target);
        renderer->ApplyFixedFunctionTransforms();
        renderer->PeekDevice()->SetRenderState(D3DRS_ZENABLE, FALSE);
        renderer->DrawTexturedRect(nullptr, CGRect{-683, -384, 683, 384, 0}, 0xFFFFFFFFu, 0, 0, 1, 1);
        renderer->DrawTexturedRect(nullptr, CGRect{-100, -100, 100, 100, 0}, 0xFFFF0000u, 0, 0, 1, 1);
        return true;
    }
    void SetContentAlpha(float alpha) override { contentAlpha = alpha; }
    std::vector<CGRect> targets;
    float contentAlpha = -1.0f;

protected:
    ~CRecordingLayer() override = default;
};

class CMovieCtrlTest : public rendertest::CRenderTest, protected guitest::CManagedWnd {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        RegisterGUIControlClasses();
        RegisterMovieClasses();
        RegisterMovieLayerType(
            kRecordingLayerType, []() -> CGMovieLayer* { return new CRecordingLayer(); }, u"Recording_Layer");
        ASSERT_NE(Create(), nullptr);
        std::filesystem::create_directories(m_host.m_strDataFolder);
        WriteMovie("m.vs", 2);
        WriteMovie("one.vs", 1);
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_host.m_strDataFolder));
        m_pMovie = new CGUIMovie3;
        m_pMovie->SetID(u"movie_2");
        m_pMovie->SetArea({0, 0, 1000, 1000, 0});
        m_pWnd->AddChild(m_pMovie);
        m_handler.Attach(m_pWnd);
    }
    void TearDown() override {
        m_pMovie->Release();
        CloseWnd();
        CRenderTest::TearDown();
    }
    // A movie of `chunks` chunks of one second each, each holding a recording layer.
    void WriteMovie(const char* name, int chunks) {
        auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        for (int i = 0; i < chunks; ++i) {
            auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
            chunk->PeekViewport()->m_fWidth = 1366.0f;
            chunk->PeekViewport()->m_fAspectRatio = 1366.0f / 768.0f;
            auto layer = TRefPtr<CGMovieLayer>::Adopt(new CRecordingLayer());
            layer->SetID(u"r");
            chunk->AddChild(layer.Get());
            auto clock = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_INTERVAL_FLOAT));
            testsupport::SFloatValue v(1.0f);
            clock->SetParam(u"m_fActionTime", v);
            chunk->AddParamController(clock.Get());
            movie->AddChunk(chunk.Get());
        }
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(movie->Save(f));
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/" + name,
                                std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false)));
        movie->Clear();
    }
    CRecordingLayer* Layer() {
        CGMovie* movie = m_pMovie->PeekMovie();
        CGMovieChunk* chunk = movie ? movie->PeekChunk(movie->GetCurrentChunk()) : nullptr;
        if (!chunk) return nullptr;
        CGMovieLayer* layer = chunk->GetChild(0);
        layer->Release();
        return static_cast<CRecordingLayer*>(layer);
    }
    int Ends() {
        int n = 0;
        for (const guitest::SReceived& r : m_handler.m_arrMessages)
            if (r.msg == c_nGUIMsg3_MovieCtrlPlayEnd && r.ctrl == "movie_2") ++n;
        m_handler.m_arrMessages.clear();
        return n;
    }
    // Updates of 0.25 s; the end messages they brought.
    int Play(int updates) {
        for (int i = 0; i < updates; ++i)
            m_pMovie->Update(0.25f);
        return Ends();
    }

    CGUIMovie3* m_pMovie = nullptr;
};

} // namespace

TEST_P(CMovieCtrlTest, TheEndComesOnceWithoutLoop) {
    ASSERT_TRUE(m_pMovie->LoadMovie(u"m.vs", nullptr, nullptr));
    ASSERT_NE(m_pMovie->PeekMovie(), nullptr);
    EXPECT_TRUE(m_pMovie->PeekMovie()->IsPlaying());
    EXPECT_EQ(Play(30), 1);
    EXPECT_EQ(m_pMovie->PeekMovie()->GetCurrentChunk(), 1); // the last frame stays
    EXPECT_EQ(Play(10), 0);
    // A new load may end again.
    ASSERT_TRUE(m_pMovie->LoadMovie(u"m.vs", nullptr, nullptr));
    EXPECT_EQ(Play(30), 1);
}

TEST_P(CMovieCtrlTest, ALoopStartsAgainAtTheFirstChunk) {
    m_pMovie->m_dwMovieFlags = GUI_MOVIE_LOOP;
    ASSERT_TRUE(m_pMovie->LoadMovie(u"m.vs", nullptr, nullptr));
    int ends = 0;
    for (int i = 0; i < 40 && ends == 0; ++i) {
        m_pMovie->Update(0.25f);
        ends += Ends();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m_pMovie->PeekMovie()->GetCurrentChunk(), 0);
    EXPECT_TRUE(m_pMovie->PeekMovie()->IsPlaying());
    // A round takes about fourteen updates (each chunk change passes over two): one message each.
    EXPECT_EQ(Play(40), 2);
}

TEST_P(CMovieCtrlTest, SkippingTheLastChunkEndsOnce) {
    ASSERT_TRUE(m_pMovie->LoadMovie(u"m.vs", nullptr, nullptr));
    EXPECT_TRUE(m_pMovie->SkipChunk());
    EXPECT_EQ(Ends(), 0);
    EXPECT_EQ(m_pMovie->PeekMovie()->GetCurrentChunk(), 1);
    EXPECT_TRUE(m_pMovie->SkipChunk());
    EXPECT_EQ(Ends(), 1);
    EXPECT_TRUE(m_pMovie->SkipChunk());
    EXPECT_EQ(Ends(), 0);
    EXPECT_EQ(Play(30), 0); // the last chunk playing to its end tells nothing more

    // Markers: none in these chunks, so the next chunk.
    ASSERT_TRUE(m_pMovie->LoadMovie(u"m.vs", nullptr, nullptr));
    EXPECT_TRUE(m_pMovie->NextMarker());
    EXPECT_EQ(m_pMovie->PeekMovie()->GetCurrentChunk(), 1);
}

TEST_P(CMovieCtrlTest, KeepAspectLetterboxesTheDrawnRectangle) {
    ASSERT_TRUE(m_pMovie->LoadMovie(u"one.vs", nullptr, nullptr));
    struct SCase {
        uint32_t flags;
        float aspect;
        CGRect area;
        float top;
        float bottom;
    };
    const float nan = std::nanf("");
    const SCase cases[] = {
        {GUI_MOVIE_KEEP_ASPECT, kGUIMovieDefaultAspect, {0, 0, 1000, 1000, 0}, 218.9f, 781.1f},
        {0, kGUIMovieDefaultAspect, {0, 0, 1000, 1000, 0}, 0.0f, 1000.0f},
        {GUI_MOVIE_KEEP_ASPECT, 2.0f, {0, 0, 1000, 100, 0}, -200.0f, 300.0f}, // a low area grows
        {GUI_MOVIE_KEEP_ASPECT, 0.0f, {0, 0, 1000, 1000, 0}, 0.0f, 1000.0f},
        {GUI_MOVIE_KEEP_ASPECT, -1.0f, {0, 0, 1000, 1000, 0}, 0.0f, 1000.0f},
        {GUI_MOVIE_KEEP_ASPECT, nan, {0, 0, 1000, 1000, 0}, 0.0f, 1000.0f},
    };
    for (const SCase& c : cases) {
        m_pMovie->m_dwMovieFlags = c.flags;
        m_pMovie->m_fAspect = c.aspect;
        m_pMovie->SetArea(c.area);
        m_pMovie->ApplyAlignment();
        const CGRect& drawn = m_pMovie->GetDrawnRect();
        EXPECT_NEAR(drawn.top, c.top, 0.05f) << c.aspect;
        EXPECT_NEAR(drawn.bottom, c.bottom, 0.05f) << c.aspect;
        EXPECT_EQ(drawn.right - drawn.left, 1000.0f);
        // The movie is drawn into that rectangle.
        Layer()->targets.clear();
        ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
        EXPECT_TRUE(m_pMovie->Render(m_pRenderer));
        m_pRenderer->EndScene();
        ASSERT_EQ(Layer()->targets.size(), 1u);
        EXPECT_NEAR(Layer()->targets[0].top, c.top, 0.05f);
        EXPECT_NEAR(Layer()->targets[0].bottom, c.bottom, 0.05f);
    }
}

TEST_P(CMovieCtrlTest, ContentAlphaHitsAndClones) {
    EXPECT_TRUE(m_pMovie->Render(m_pRenderer)); // nothing held: nothing drawn, nothing hit
    EXPECT_FALSE(m_pMovie->HitTest(10, 10, nullptr, false));
    EXPECT_FALSE(m_pMovie->SkipChunk());
    EXPECT_FALSE(m_pMovie->NextMarker());
    EXPECT_EQ(Play(10), 0);
    EXPECT_FALSE(m_pMovie->LoadMovie(u"none.vs", nullptr, nullptr));
    EXPECT_EQ(m_pMovie->PeekMovie(), nullptr);
    EXPECT_FALSE(m_pMovie->LoadMovie(nullptr, nullptr, nullptr));

    ASSERT_TRUE(m_pMovie->LoadMovie(u"one.vs", nullptr, nullptr));
    m_pWnd->SetAlpha(0.5f);
    m_pMovie->SetAlpha(0.5f);
    m_pMovie->Render(m_pRenderer);
    EXPECT_EQ(Layer()->contentAlpha, 0.25f);
    float depth = -1.0f;
    m_pMovie->SetPos({0, 0, 0.75f});
    EXPECT_TRUE(m_pMovie->HitTest(1000, 1000, &depth, false));
    EXPECT_EQ(depth, 0.75f);
    EXPECT_FALSE(m_pMovie->HitTest(1001, 10, &depth, false));
    m_pMovie->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    EXPECT_FALSE(m_pMovie->HitTest(10, 10, &depth, true));
    EXPECT_TRUE(m_pMovie->HitTest(10, 10, &depth, false));

    m_pMovie->m_dwMovieFlags = GUI_MOVIE_KEEP_ASPECT;
    m_pMovie->m_fAspect = 2.0f;
    TOwned<CGUIControl3> clone(m_pMovie->Clone());
    auto* copy = static_cast<CGUIMovie3*>(clone.get());
    EXPECT_EQ(copy->PeekMovie(), m_pMovie->PeekMovie());
    EXPECT_EQ(copy->m_fAspect, 2.0f);
    EXPECT_EQ(copy->m_dwMovieFlags, GUI_MOVIE_KEEP_ASPECT);
    EXPECT_EQ(copy->m_rcArea.right, 1000.0f);
    EXPECT_EQ(copy->GetClassID(), 0x705);
    CGRect rect;
    m_pMovie->SetPos({10, 20, 0});
    ASSERT_TRUE(m_pMovie->GetRect(rect));
    EXPECT_EQ(rect.left, 10.0f);
    EXPECT_EQ(rect.bottom, 1020.0f);
}

TEST_P(CMovieCtrlTest, RecordsAndWindowFiles) {
    m_pMovie->m_strFilename.Assign(u"m.vs");
    m_pMovie->m_dwMovieFlags = GUI_MOVIE_LOOP;
    m_pMovie->m_fAspect = 1.5f;
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pMovie);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* movie = static_cast<CGUIMovie3*>(read.get());
    EXPECT_EQ(movie->m_fAspect, 1.5f);
    EXPECT_EQ(movie->GetDrawnRect().bottom, 1000.0f);
    EXPECT_EQ(guitest::SaveControlBytes(movie), bytes);

    // Version 1 has no aspect: the default stays.
    CGMemFile head(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(m_pMovie->CGUIControl3::Save(head));
    std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 4);
    const int32_t one = 1;
    std::memcpy(v1.data() + head.GetSize(false), &one, 4);
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(v1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    EXPECT_EQ(static_cast<CGUIMovie3*>(old.get())->m_fAspect, 1.7786459f);
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 6);
    EXPECT_EQ(guitest::ReadControlBytes(cut, m_pRenderer), nullptr);

    // A window holding a movie control: written, read by the manager and written again.
    CGMemFile first(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(m_pWnd->Save(first));
    const std::vector<uint8_t> wndBytes(first.GetData(), first.GetData() + first.GetSize(false));
    guitest::WriteFileBytes(m_host.m_strDataFolder + "/wnd_movie.wnd", wndBytes);
    TOwned<CGUIWnd3> loaded(m_pManager->OpenWnd(u"wnd_movie.wnd", 0));
    ASSERT_NE(loaded.get(), nullptr);
    ASSERT_EQ(loaded->GetChildCount(), 1);
    CGMemFile again(1024, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(loaded->Save(again));
    m_pManager->CloseWnd(loaded.get());
    EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize(false)), wndBytes);
}

// Full screen at each display shape, the wide-screen correction on, the manager centring the
// layout on the screen; the control covers the whole layout.
class CMovieCtrlShapesTest : public CMovieCtrlTest {
protected:
    void SetUp() override {
        m_host.m_blWindowedSetting = false;
        m_host.m_fnAdjustSettings = [](CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
        CMovieCtrlTest::SetUp();
    }
    CGERenderer* OpenScreen(int width, int height) {
        // Everything on the old device goes before the new one is made on the same window; the
        // cleared control is the window's again.
        m_pMovie->Clear();
        m_pMovie->SetParent(m_pWnd);
        m_pManager->CleanUp();
        SetDisplay(width, height);
        CGERenderer* renderer = Create();
        if (!renderer) return nullptr;
        m_pManager->EnableAutoAlignment(true);
        const std::u16string data(m_host.m_strDataFolder.begin(), m_host.m_strDataFolder.end());
        if (!m_pManager->Bind(renderer, nullptr, data.c_str())) return nullptr;
        m_pMovie->SetArea({0, 0, 1366, 768, 0});
        if (!m_pMovie->LoadMovie(u"one.vs", nullptr, nullptr)) return nullptr;
        return renderer;
    }
};

TEST_P(CMovieCtrlShapesTest, TheMovieLandsWhereTheLayoutLandsAtEveryShape) {
    for (const SIZE shape : rendertest::kDisplayShapes) {
        SCOPED_TRACE(std::to_string(shape.cx) + " x " + std::to_string(shape.cy));
        CGERenderer* renderer = OpenScreen(shape.cx, shape.cy);
        ASSERT_NE(renderer, nullptr);
        m_arrGfxLog.clear();
        std::vector<uint32_t> pixels;
        rendertest::DrawAndReadBack(
            renderer,
            [&] {
                // As the manager draws its windows: world identity, its view.
                renderer->SetWorldMatrix(kIdentityMatrix);
                renderer->SetViewMatrix(m_pManager->GetViewMatrix());
                EXPECT_TRUE(m_pMovie->Render(renderer));
            },
            RECT{0, 0, shape.cx, shape.cy}, pixels);
        rendertest::ExpectBoxedPicture(pixels, shape, 1366.0 / 768.0);
        rendertest::ExpectNothingRefused(m_arrGfxLog);
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CMovieCtrlTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
INSTANTIATE_TEST_SUITE_P(Gl, CMovieCtrlShapesTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
