// The video layer over a real Theora clip: its textures and picture part, frames copied from the
// clip, the media commands and the float seek, a chunk change, a lost device, the colour alpha
// under a container, records, a missing file and the video-manager users. The clip is 640 x 360 at
// 10 fps, 21 grey frames (frame f has the grey of f) whose last is red. The layer's clock is
// advanced by hand (the test renderer's video hook does not run the manager).
#include "engine/core/folders.h"
#include "engine/core/mem_file.h"
#include "engine/core/shipped_names.h"
#include "engine/media/video_clips.h"
#include "engine/movie/container_movie_layer.h"
#include "engine/movie/movie_command_controller.h"
#include "engine/movie/video_movie_layer.h"
#include "engine/render/texture.h"
#include "engine/render/vertex_buffers.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>

using namespace DI20;
using namespace movietest;

namespace {

const video_fixture::Clip& WideClip() {
    static const video_fixture::Clip clip = [] {
        video_fixture::Options o;
        o.frameWidth = 640;
        o.frameHeight = 368;
        o.picWidth = 640;
        o.picHeight = 360;
        o.picX = 0;
        o.picY = 0;
        o.pictures = 21;
        return video_fixture::Encode(o);
    }();
    return clip;
}

constexpr int kRedFrame = 20;

class CVideoLayerTest : public CMovieTest {
protected:
    void SetUp() override {
        CMovieTest::SetUp();
        ClearSearchFolders();
        ASSERT_TRUE(InitShippedNameTable());
        std::filesystem::create_directories(m_host.m_strDataFolder);
        testsupport::WriteFileBytes(m_host.m_strDataFolder + "/clip.ogv", WideClip().bytes);
    }
    void TearDown() override {
        Dispose(m_movie);
        ClearSearchFolders();
        CMovieTest::TearDown();
    }
    // A movie of one chunk holding the video layer "v" of the file (through a container at half
    // alpha when asked), saved and loaded: the layer has opened its clip.
    CGVideoMovieLayer* LoadLayer(const char16_t* file = u"clip.ogv", bool inContainer = false) {
        auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        auto layer = TRefPtr<CGVideoMovieLayer>::Adopt(new CGVideoMovieLayer());
        layer->SetID(u"v");
        layer->m_strVideoFile.Assign(file);
        if (inContainer) {
            auto container = TRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer());
            container->m_fAlpha = 0.5f;
            container->AddChild(layer.Get());
            chunk->AddChild(container.Get());
        } else {
            chunk->AddChild(layer.Get());
        }
        movie->AddChunk(chunk.Get());
        const auto bytes = SaveBytes(*movie);
        Dispose(movie);
        m_movie = Load(bytes);
        if (!m_movie) return nullptr;
        CGMovieLayer* found =
            static_cast<CGMovieLayer*>(m_movie->PeekChunk(0)->FindByPath(inContainer ? u"\\v" : u"v"));
        if (!found) {
            TRefPtr<CGMovieLayer> top = TRefPtr<CGMovieLayer>::Adopt(m_movie->PeekChunk(0)->GetChild(0));
            found = top->GetChild(0);
        }
        found->Release(); // the chunk holds it
        return static_cast<CGVideoMovieLayer*>(found);
    }
    static void Advance(float seconds) {
        if (TheoraVideoManager* manager = GetVideoManager()) manager->update(seconds);
    }
    // Waits (at most 5 s) for a due frame, lets the layer copy it and names the frame it shows (the
    // clip answers the oldest frame not yet 0.1 s behind its timer, so one before the timer's may come):
    // the grey's frame number, kRedFrame for red, -1 when nothing came or the colour is neither.
    static int Shown(CGVideoMovieLayer* layer) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        CGVideoFrameInfo frame;
        while (!GetVideoClipFrame(layer->GetClipInfo().pClip, frame)) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        layer->Update(0.0f);
        return NameTexel(layer->PeekSystemTexture(), 320, 180);
    }
    static int NameTexel(CGERTexture* texture, int x, int y) {
        IDirect3DTexture9* d = texture ? texture->GetD3DTexture() : nullptr;
        D3DLOCKED_RECT lr = {};
        if (!d || FAILED(d->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) return -1;
        const uint32_t argb =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
        d->UnlockRect(0);
        const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
        if (r > 230 && g < 30 && b < 30) return kRedFrame;
        if (std::abs(r - g) > 4 || std::abs(b - g) > 4) return -1;
        return static_cast<int>(std::lround(g / (1.164 * 8.0)));
    }
    static bool Command(CGVideoMovieLayer* layer, int32_t type, int32_t command, float seconds = 0.0f) {
        CEditParamValue v;
        v.m_nType = type;
        v.m_nValue = command;
        v.m_fValue = seconds;
        return layer->SetParam(u"cmdCtrlInput", v);
    }
    uint32_t DrawnColour() {
        CGERDynamicVB* vb = m_renderer->GetDynamicVB();
        uint32_t colour = 0;
        if (const CVertexCT1* p = static_cast<const CVertexCT1*>(vb->LockAll())) {
            colour = p[0].dwColor;
            vb->Unlock();
        }
        vb->Release();
        return colour;
    }

    TRefPtr<CGMovie> m_movie;
};

} // namespace

TEST_P(CVideoLayerTest, TexturesHoldThePictureAndFramesAreCopied) {
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    const CGVideoClipInfo& info = layer->GetClipInfo();
    ASSERT_NE(info.pClip, nullptr);
    EXPECT_EQ(info.nWidth, 640);
    EXPECT_EQ(info.nHeight, 360);
    EXPECT_EQ(info.nFrameRate, 10);
    for (CGERTexture* t : {layer->PeekSystemTexture(), layer->PeekDisplayTexture()}) {
        ASSERT_NE(t, nullptr);
        D3DSURFACE_DESC desc = {};
        ASSERT_TRUE(t->GetLevelDesc(&desc));
        EXPECT_GE(desc.Width, 640u);
        EXPECT_GE(desc.Height, 360u);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        if (t == layer->PeekDisplayTexture()) {
            EXPECT_EQ(layer->GetUMax(), 640.0f / static_cast<float>(desc.Width));
            EXPECT_EQ(layer->GetVMax(), 360.0f / static_cast<float>(desc.Height));
            if (desc.Width == 1024 && desc.Height == 512) {
                EXPECT_EQ(layer->GetUMax(), 0.625f);
                EXPECT_EQ(layer->GetVMax(), 0.703125f);
            }
        }
    }
    EXPECT_EQ(layer->PeekSystemTexture()->GetPool(), D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(layer->PeekDisplayTexture()->GetPool(), D3DPOOL_DEFAULT);
    CEditParamValue v;
    ASSERT_TRUE(layer->GetParam(u"m_strVideoFile_size", v));
    EXPECT_EQ(v.m_strValue.Compare(u"640 x 360"), 0);
    ASSERT_TRUE(layer->GetParam(u"m_nFramesCount", v));
    EXPECT_EQ(v.m_nValue, 21);
    EXPECT_FALSE(layer->SetParam(u"m_nFramesCount", v));

    EXPECT_EQ(Shown(layer), 0);
    Advance(0.5f);
    EXPECT_NEAR(Shown(layer), 5, 1);
}

TEST_P(CVideoLayerTest, CommandsSeekAndAChunkChange) {
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Shown(layer), 0);
    Advance(0.5f);
    EXPECT_NEAR(Shown(layer), 5, 1);

    // Stop, then play: frame 0 again.
    EXPECT_TRUE(Command(layer, EPT_INT, MMC_STOP));
    EXPECT_TRUE(Command(layer, EPT_INT, MMC_PLAY));
    EXPECT_EQ(Shown(layer), 0);

    // Pause, time passes, play: it goes on where it stood.
    Advance(0.3f);
    const int paused = Shown(layer);
    EXPECT_NEAR(paused, 3, 1);
    EXPECT_TRUE(Command(layer, EPT_INT, MMC_PAUSE));
    Advance(1.0f);
    EXPECT_TRUE(Command(layer, EPT_INT, MMC_PLAY));
    Advance(0.1f);
    const int resumed = Shown(layer);
    EXPECT_GE(resumed, paused);
    EXPECT_LE(resumed, paused + 2);

    // A float seeks and keeps the stored command; a reset runs from the start.
    EXPECT_TRUE(Command(layer, EPT_FLOAT, 0, 1.5f));
    EXPECT_EQ(layer->m_nCmdCtrlInput, MMC_PLAY);
    EXPECT_NEAR(Shown(layer), 15, 1);
    EXPECT_TRUE(Command(layer, EPT_INT, MMC_RESET));
    EXPECT_EQ(Shown(layer), 0);
    EXPECT_FALSE(layer->GetClipInfo().pClip->isPaused());
    CEditParamValue wrong;
    wrong.m_nType = EPT_BOOL;
    EXPECT_FALSE(layer->SetParam(u"cmdCtrlInput", wrong));

    // The chunk becoming current opens the clip again, and it runs from its start.
    Advance(1.0f);
    EXPECT_NEAR(Shown(layer), 10, 1);
    ASSERT_TRUE(m_movie->SetCurrentChunk(0));
    ASSERT_NE(layer->GetClipInfo().pClip, nullptr);
    EXPECT_FALSE(layer->GetClipInfo().pClip->isPaused());
    EXPECT_EQ(Shown(layer), 0);
    Advance(0.2f);
    EXPECT_NEAR(Shown(layer), 2, 1);
}

TEST_P(CVideoLayerTest, ALostDeviceMakesTheDisplayTextureAgain) {
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Shown(layer), 0);
    layer->OnFreeResources(m_renderer, 16);
    EXPECT_NE(layer->PeekDisplayTexture(), nullptr);
    layer->OnFreeResources(m_renderer, 17);
    EXPECT_EQ(layer->PeekDisplayTexture(), nullptr);
    EXPECT_NE(layer->PeekSystemTexture(), nullptr);
    EXPECT_FALSE(layer->Render(m_renderer));
    Advance(0.2f);
    layer->OnRecreateResources(m_renderer, 16);
    EXPECT_EQ(layer->PeekDisplayTexture(), nullptr);
    layer->OnRecreateResources(m_renderer, 17);
    ASSERT_NE(layer->PeekDisplayTexture(), nullptr);
    EXPECT_EQ(layer->PeekDisplayTexture()->GetFormat(), D3DFMT_A8R8G8B8);
    EXPECT_NEAR(Shown(layer), 2, 1);
    ASSERT_EQ(m_renderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(layer->Render(m_renderer));
    m_renderer->EndScene();
}

TEST_P(CVideoLayerTest, ColourAlphaUnderAContainerAndRecords) {
    CGVideoMovieLayer* layer = LoadLayer(u"clip.ogv", true);
    ASSERT_NE(layer, nullptr);
    layer->m_fAlpha = 0.5f;
    ASSERT_TRUE(m_movie->PeekChunk(0)->Render(m_renderer));
    EXPECT_EQ(DrawnColour(), MultiplyColorAlpha(0xFFFFFFFFu, 0.5f));
    EXPECT_GE(DrawnColour() >> 24, 0x7Fu); // halved once, not quartered
    layer->m_fAlpha = 0.003f;              // 0.0015 with the container's: not drawn
    EXPECT_FALSE(layer->Render(m_renderer));

    // Colour and command are not stored: a red layer comes back white.
    layer->m_dwColor = 0xFFFF0000u;
    layer->m_nCmdCtrlInput = MMC_PAUSE;
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(layer->Save(file));
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    auto read = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(file, nullptr, m_renderer, nullptr));
    ASSERT_TRUE(read);
    auto* video = static_cast<CGVideoMovieLayer*>(read.Get());
    EXPECT_EQ(video->m_dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(video->m_nCmdCtrlInput, MMC_PLAY);
    EXPECT_EQ(video->m_rcOutput.right, 256.0f);
    EXPECT_NE(video->GetClipInfo().pClip, nullptr); // a loaded layer opens its clip
    read->Clear();
}

TEST_P(CVideoLayerTest, AMissingFileLeavesTheLayerEmpty) {
    CGVideoMovieLayer* layer = LoadLayer(u"none.ogv");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetClipInfo().pClip, nullptr);
    EXPECT_EQ(layer->PeekDisplayTexture(), nullptr);
    for (int32_t command : {MMC_PLAY, MMC_STOP, MMC_PAUSE, MMC_RESET, MMC_REVERSE})
        EXPECT_FALSE(Command(layer, EPT_INT, command)) << command;
    EXPECT_EQ(layer->m_nCmdCtrlInput, MMC_REVERSE);
    EXPECT_TRUE(Command(layer, EPT_FLOAT, 0, 1.0f));
    layer->Update(0.1f);
    EXPECT_FALSE(layer->Render(m_renderer));
    EXPECT_FALSE(layer->CreateResources(nullptr));
    CEditParamValue v;
    ASSERT_TRUE(layer->GetParam(u"m_strVideoFile_size", v));
    EXPECT_EQ(v.m_strValue.Compare(u"0 x 0"), 0);
    // A string is not a file name; a file name opens the clip.
    v.SetString(u"clip.ogv");
    EXPECT_FALSE(layer->SetParam(u"m_strVideoFile", v));
    v.SetFileName(u"clip.ogv", nullptr, 0);
    EXPECT_TRUE(layer->SetParam(u"m_strVideoFile", v));
    EXPECT_NE(layer->GetClipInfo().pClip, nullptr);
}

TEST_P(CVideoLayerTest, BadFramesAndAClipClosedElsewhere) {
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Shown(layer), 0);
    std::vector<uint8_t> pixels(2048 * 1024 * 3, 0x80);
    struct SCase {
        const char* what;
        int32_t width, height, stride;
        bool withPixels;
        bool copied;
    };
    const SCase cases[] = {
        {"the clip's size", 640, 360, 640, true, true},
        {"wider than the textures", 2048, 360, 2048, true, false},
        {"higher than the textures", 640, 1024, 640, true, false},
        {"no width", 0, 360, 640, true, false},
        {"no height", 640, 0, 640, true, false},
        {"no pixels", 640, 360, 640, false, false},
        {"a stride below the width", 640, 360, 320, true, false},
    };
    for (const SCase& c : cases) {
        CGVideoFrameInfo frame;
        frame.nWidth = c.width;
        frame.nHeight = c.height;
        frame.nStride = c.stride;
        frame.pPixels = c.withPixels ? pixels.data() : nullptr;
        EXPECT_EQ(layer->CopyFrame(m_renderer, frame), c.copied) << c.what;
    }

    // A clip the video manager closed is never touched again: commands answer false, updates and
    // the release pass it by.
    TheoraVideoClip* clip = layer->GetClipInfo().pClip;
    const int32_t index = FindVideoClip(clip);
    ASSERT_GE(index, 0);
    GetVideoManager()->destroyVideoClip(clip);
    RemoveVideoClipAt(index);
    EXPECT_FALSE(Command(layer, EPT_INT, MMC_PLAY));
    EXPECT_TRUE(Command(layer, EPT_FLOAT, 0, 1.0f));
    layer->Update(0.1f);
    layer->ReleaseVideo();
    EXPECT_EQ(layer->GetClipInfo().pClip, nullptr);
}

TEST_P(CVideoLayerTest, EveryLayerIsAVideoManagerUser) {
    EXPECT_EQ(GetVideoManager(), nullptr);
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    auto clone = TRefPtr<CGMovieLayer>::Adopt(layer->Clone());
    auto* copy = static_cast<CGVideoMovieLayer*>(clone.Get());
    ASSERT_NE(copy->GetClipInfo().pClip, nullptr);
    EXPECT_NE(copy->GetClipInfo().pClip, layer->GetClipInfo().pClip);
    EXPECT_EQ(copy->GetID().Compare(u"v_clone"), 0);
    Dispose(m_movie);
    EXPECT_NE(GetVideoManager(), nullptr); // the clone still uses it
    clone->Clear();
    clone.Reset();
    EXPECT_EQ(GetVideoManager(), nullptr);
}

// On the GL device: the red frame of the clip shows red (not blue) inside the output rectangle's
// pixels, and nothing outside it.
class CVideoLayerPixels : public CVideoLayerTest {};

TEST_P(CVideoLayerPixels, TheRedFrameShowsRed) {
    CGVideoMovieLayer* layer = LoadLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Shown(layer), 0);
    EXPECT_TRUE(Command(layer, EPT_FLOAT, 0, 2.05f));
    EXPECT_EQ(Shown(layer), kRedFrame);
    layer->SetPos(400.0f, 300.0f, 0.0f);
    layer->m_rcOutput = {-100.0f, -50.0f, 100.0f, 50.0f, 0.0f};
    std::vector<uint32_t> pixels;
    ASSERT_NO_FATAL_FAILURE(rendertest::DrawAndReadBack(
        m_renderer, [&] { EXPECT_TRUE(layer->Render(m_renderer)); }, {0, 0, 1366, 768}, pixels));
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 1366 + x]; };
    for (const auto& [x, y] : {std::pair{400, 300}, std::pair{310, 260}, std::pair{490, 340}}) {
        const uint32_t c = at(x, y);
        EXPECT_GT((c >> 16) & 255, 220u) << x << "," << y << " " << std::hex << c;
        EXPECT_LT(c & 255, 40u) << x << "," << y << " " << std::hex << c;
        EXPECT_LT((c >> 8) & 255, 40u) << x << "," << y << " " << std::hex << c;
    }
    EXPECT_EQ(at(280, 300) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(at(400, 240) & 0x00FFFFFFu, 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, CVideoLayerPixels, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
INSTANTIATE_TEST_SUITE_P(Null, CVideoLayerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
