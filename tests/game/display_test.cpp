// What a player sees of the game host's frames on the GL device, in a program folder holding the whole
// sample: the options dialog and the game's own cursor through a switch between windowed mode and
// full screen, the cursor's arrow without a stray row, and the logos in their own shape on screens of
// every shape, each frame out to the screen's last column and row; the logo movie's layers in their
// order after a switch.
#include "engine/gui/gui_static.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controller.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/viewport_fit.h"
#include "game/screens/gui_wnd_options.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/game/sample_shot.h"
#include "tests/game/screens_fixture.h"
#include "tools/sampledata/sample_tree.h"
#include "tools/sampledata/sample_windows.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace screentest;
using sampleshot::CShot;
using sampleshot::SPatch;

// The gold of the sample's game cursor (its two frames' tints included).
bool IsGold(uint32_t p) {
    const uint32_t r = (p >> 16) & 0xFF;
    const uint32_t g = (p >> 8) & 0xFF;
    const uint32_t b = p & 0xFF;
    return r >= 0xD8 && g >= 0xA8 && g <= 0xC8 && b <= 0x60;
}

class CDisplayTest : public CScreensTest {
protected:
    // The sample's files, made once for the suite.
    static const std::vector<sampledata::SampleFile>& SampleFiles() {
        static const std::vector<sampledata::SampleFile> files = [] {
            std::vector<sampledata::SampleFile> made;
            EXPECT_TRUE(sampledata::BuildSampleTree(made));
            return made;
        }();
        return files;
    }

    // The host on the GL window with the sample's program folder and these display settings, a
    // player made current, at its first logo.
    CMainLogic& StartSample(bool windowed) {
        if (!m_blSampleWritten) {
            for (const sampledata::SampleFile& file : SampleFiles())
                Write("prog/" + file.path, file.bytes);
            m_blSampleWritten = true;
        }
        WriteTable("xdg/Lotho/Zarvo_MorrowgateOfAldmere_WZ/settings.cfg",
                   {{"WindowedScreenMode", windowed ? "1" : "0"}, {"CustomMouseCursor", "1"}});
        CMainLogic& logic = Start(true);
        UseProfile(0);
        return logic;
    }
    // The same at the main menu.
    CMainLogic& StartOnSample(bool windowed) {
        CMainLogic& logic = StartSample(windowed);
        EXPECT_TRUE(UpdateUntil(GS_MainMenu));
        return logic;
    }
    // The pointer moved to the window point as the window's own motion brings it: the window takes
    // the message, the host hears of it.
    void MovePointer(int x, int y) {
        PostMessageW(g_hMainWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>(x | (y << 16)));
        MSG msg;
        while (PeekMessageW(&msg, g_hMainWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
            DispatchMessageW(&msg);
        m_logic->RecordMousePosition(x, y);
        m_logic->OnMouseMove(x, y, 0);
    }
    // One frame of the host, read back whole.
    CShot Frame() {
        m_logic->RenderFrame();
        DI20::CGERenderer* renderer = m_logic->PeekRenderer();
        std::vector<uint32_t> argb;
        EXPECT_EQ(renderer->PeekDevice()->ReadBackBuffer(nullptr, &argb), D3D_OK);
        UINT width = 0;
        UINT height = 0;
        renderer->PeekDevice()->GetBackBufferSize(&width, &height);
        CShot shot;
        shot.Assign(static_cast<int>(width), static_cast<int>(height), std::move(argb));
        return shot;
    }
    // Where the renderer draws the game cursor's tip: the pointer in back-buffer pixels.
    DI20::CGVec2 CursorTip() {
        DI20::CGERenderer* renderer = m_logic->PeekRenderer();
        DI20::CGVec2 client{};
        EXPECT_TRUE(renderer->GetMousePos(&client));
        DI20::CGVec2 tip{};
        renderer->ClientToViewport(tip, client);
        return tip;
    }

    bool m_blSampleWritten = false;
};

// What the options dialog shows: its panel's pixels against what its rectangle covers at the scale
// the screen shows the layout, and the arrow near the pointer (its first fill pixels lie two and four
// arrow pixels off the tip).
struct SDialogLook {
    int panelPixels = 0;
    int panelArea = 0;
    DI20::CGVec2 tip{};
    float scale = 1.0f;
    SPatch arrow;
};

TEST_F(CDisplayTest, ADisplayModeSwitchKeepsTheDialogAndTheGameCursorDrawn) {
    for (const bool windowedFirst : {true, false}) {
        SCOPED_TRACE(windowedFirst ? "windowed to full screen" : "full screen to windowed");
        CMainLogic& logic = StartOnSample(windowedFirst);
        DI20::CGERenderer* renderer = logic.PeekRenderer();
        ASSERT_EQ(renderer->GetDisplaySettings().m_blWindowed, windowedFirst);
        const auto look = [&](CScripted<CGUIWndOptions>& s) {
            SDialogLook seen;
            const CShot shot = Frame();
            const std::vector<SPatch> panels = shot.Patches(sampledata::kSamplePanelColor, 100);
            seen.panelPixels = panels.empty() ? 0 : panels[0].pixels;
            auto panel = DI20::TRefPtr<DI20::CGUIControl3>::Adopt(s.PeekControl()->FindChild(u"rc_panel"));
            const DI20::CGRect area = static_cast<DI20::CGUIRect3*>(panel.Get())->m_rcArea;
            seen.scale = static_cast<float>(renderer->GetViewport().Height) / sampledata::kLayoutHeight;
            seen.panelArea = static_cast<int>((area.right - area.left) * (area.bottom - area.top) *
                                              seen.scale * seen.scale);
            seen.tip = CursorTip();
            const int x = static_cast<int>(seen.tip.x);
            const int y = static_cast<int>(seen.tip.y);
            const int side = static_cast<int>(34.0f * seen.scale);
            seen.arrow = shot.Find(SPatch{x - 4, y - 4, x + side, y + side, 0}, IsGold);
            return seen;
        };
        std::vector<SDialogLook> looks;
        POINT before{};
        POINT after{};
        CScripted<CGUIWndOptions> screen(*m_logic);
        screen.steps = {[&](auto& s) {
                            MovePointer(700, 400); // over the dialog
                            looks.push_back(look(s));
                            GetCursorPos(&before);
                            DI20::CGUIMessageRecord box;
                            box.m_nMsgID = c_nGUIMsg3_Command;
                            box.m_nFlags = windowedFirst ? DI20::GUI_STATE_CHECKED : 0;
                            box.m_strCtrlID.Assign(u"chkbox_fullscr");
                            EXPECT_EQ(s.OnGUIMessage(box), 1);
                            GetCursorPos(&after);
                            looks.push_back(look(s));
                        },
                        [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc); }};
        screen.Show(logic.PeekGUIManager());
        EXPECT_EQ(renderer->GetDisplaySettings().m_blWindowed, !windowedFirst);
        // The pointer stays where it is on the screen while the window moves under it.
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        ASSERT_EQ(looks.size(), 2u);
        for (size_t i = 0; i < looks.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "before the switch" : "after the switch");
            const SDialogLook& seen = looks[i];
            EXPECT_GT(seen.panelPixels, seen.panelArea * 8 / 10) << "of " << seen.panelArea;
            ASSERT_GT(seen.arrow.pixels, 0) << "no game cursor at " << seen.tip.x << ", " << seen.tip.y;
            EXPECT_NEAR(seen.arrow.left, seen.tip.x + 2.0f * seen.scale, 2.0f);
            EXPECT_NEAR(seen.arrow.top, seen.tip.y + 4.0f * seen.scale, 2.0f);
        }
        Stop();
    }
}

// The arrow's top rows are clear but at its tip, its bottom rows dark: filtered from the texel edge
// its quad would start on, the wrapping picture would draw a dark dash across the tip's row. At the
// window's scale and magnified in full screen, the menu shows beside the tip as it does without the
// cursor.
TEST_F(CDisplayTest, TheGameCursorDrawsNoDashBesideItsTip) {
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        CMainLogic& logic = StartOnSample(windowed);
        MovePointer(600, 700);
        logic.PeekRenderer()->OnMouseLeave();
        const CShot without = Frame();
        MovePointer(600, 700);
        const CShot with = Frame();
        const DI20::CGVec2 tip = CursorTip();
        const float scale =
            static_cast<float>(logic.PeekRenderer()->GetViewport().Height) / sampledata::kLayoutHeight;
        ASSERT_NEAR(tip.x, 600.0f, 0.01f);
        ASSERT_NEAR(tip.y, 700.0f, 0.01f);
        EXPECT_GT(with.Find(SPatch{600, 700, 650, 750, 0}, IsGold).pixels, 0) << "no game cursor";
        // Right of the tip's outline, short of the quad's far edge.
        for (int y = 699; y <= 701; ++y) {
            for (int x = 600 + static_cast<int>(6.0f * scale); x < 600 + static_cast<int>(29.0f * scale); ++x)
                EXPECT_EQ(with.At(x, y), without.At(x, y)) << x << ", " << y;
        }
        Stop();
    }
}

// A logo movie whose second layer, the white picture over the whole movie, lies deeper than its first,
// a green square in the middle: drawn in their order, the white covers the green.
DI20::CGMovie* LoadLayeredMovie(const char16_t*, DI20::CGERenderer* renderer, DI20::CGSndManager*,
                                DI20::CGUIManager3*) {
    auto* movie = new DI20::CGMovie();
    movie->SetRenderer(renderer);
    auto chunk = DI20::TRefPtr<DI20::CGMovieChunk>::Adopt(new DI20::CGMovieChunk());
    DI20::CGMovieViewport* camera = chunk->PeekViewport();
    camera->m_fWidth = 1366.0f;
    camera->m_fAspectRatio = 1366.0f / 768.0f;
    const struct {
        DI20::CGRect rect;
        const char16_t* picture;
    } layers[] = {{{-100, -100, 100, 100, -5}, u"green.png"}, {{-683, -384, 683, 384, 0}, u"white.png"}};
    for (const auto& l : layers) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = l.rect;
        spec.texture = l.picture;
        auto geometry =
            DI20::TRefPtr<DI20::CGExpSimpleGeometryR>::Adopt(renderfix::MakeQuadGeometry(renderer, spec));
        auto layer = DI20::TRefPtr<DI20::CGSimpleMovieLayer>::Adopt(new DI20::CGSimpleMovieLayer());
        layer->SetGeometry(geometry.Get());
        chunk->AddChild(layer.Get());
    }
    // Long enough to outlast the fade that opens it.
    auto controller = DI20::TRefPtr<DI20::CGMovieParamController>::Adopt(DI20::CreateMovieController(0));
    if (controller) {
        controller->SetStartDelay(60.0f);
        chunk->AddParamController(controller.Get());
    }
    movie->AddChunk(chunk.Get());
    movie->SetCurrentChunk(0);
    return movie;
}

// After a display-mode switch the device's defaults test depths again; the host's frame still draws
// its pictures in their order.
TEST_F(CDisplayTest, TheLogoMovieKeepsItsLayersOrderAfterADisplaySwitch) {
    for (const auto& [name, colour] :
         {std::pair{"green.png", 0xFF00FF00u}, std::pair{"white.png", 0xFFFFFFFFu}}) {
        gfxfix::Picture picture = gfxfix::MakePicture(4, 4);
        picture.argb.assign(16, colour);
        Write(std::string("prog/Common/data/") + name, gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8));
    }
    for (const char* folder : {"prog/Common/csh", "prog/Common/csh/full_hd"})
        testsupport::WriteShaderStubs(m_temp.Abs(folder), {"one_tex_common.fxo"});
    SetLogoMovieLoader(LoadLayeredMovie);
    const struct SLoaderBack {
        ~SLoaderBack() { SetLogoMovieLoader(nullptr); }
    } loaderBack;
    CMainLogic& logic = Run(true);
    EXPECT_TRUE(UpdateUntil(GS_LogoMovie));
    for (int i = 0; i < 100 && logic.IsFadeActive(); ++i)
        logic.Update(0.05f);
    ASSERT_EQ(logic.GetGameState(), GS_LogoMovie);
    ASSERT_NE(logic.PeekLogoMovie(), nullptr);
    logic.ToggleFullScreen();
    ASSERT_TRUE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
    const CShot shot = Frame();
    EXPECT_EQ(shot.At(shot.Width() / 2, shot.Height() / 2), 0xFFFFFFu);
    EXPECT_EQ(shot.At(10, 10), 0xFFFFFFu);
}

// Whole frames reach the screen's last column and row at every shape. The client fitted to a wide
// screen is its shape in whole client pixels only (1365, 1820 or 1228 x 768): the main menu still
// covers every pixel of the screen, and the first logo (1366 x 768) is drawn at its largest in the
// whole screen, not one column and row short of it.
TEST_F(CDisplayTest, FullFramesReachTheScreensLastColumnAndRow) {
    const struct {
        int desktopWidth, desktopHeight;
        bool windowed;
        SIZE screen;
    } cases[] = {
        {1920, 1080, false, {1920, 1080}}, {2560, 1080, false, {2560, 1080}}, {1280, 800, false, {1280, 800}},
        {1024, 768, false, {1024, 768}},   {1920, 1080, true, {1366, 768}},
    };
    const auto drawn = [](uint32_t p) { return !CShot::IsBlack(p); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + " x " + std::to_string(c.desktopHeight) +
                     (c.windowed ? " windowed" : " full screen"));
        SetDisplay(c.desktopWidth, c.desktopHeight);
        CMainLogic& logic = StartSample(c.windowed);
        ASSERT_EQ(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed, c.windowed);

        ASSERT_TRUE(UpdateUntil(GS_Logo1Shown));
        logic.PeekRenderer()->OnMouseLeave(); // the game's cursor away
        const CShot logo = Frame();
        ASSERT_EQ(logo.Width(), c.screen.cx);
        ASSERT_EQ(logo.Height(), c.screen.cy);
        D3DVIEWPORT9 fitted = {};
        ASSERT_TRUE(DI20::FitAspectInViewport(
            fitted, D3DVIEWPORT9{0, 0, static_cast<DWORD>(c.screen.cx), static_cast<DWORD>(c.screen.cy), 0, 1},
            1366.0 / 768.0));
        const SPatch picture = logo.Find(logo.Whole(), drawn);
        EXPECT_EQ(picture.left, static_cast<int>(fitted.X));
        EXPECT_EQ(picture.top, static_cast<int>(fitted.Y));
        EXPECT_EQ(picture.right, static_cast<int>(fitted.X + fitted.Width) - 1);
        EXPECT_EQ(picture.bottom, static_cast<int>(fitted.Y + fitted.Height) - 1);
        EXPECT_EQ(picture.pixels, static_cast<int>(fitted.Width * fitted.Height));

        ASSERT_TRUE(UpdateUntil(GS_MainMenu));
        const CShot menu = Frame();
        const int right = menu.Width() - 1;
        const int bottom = menu.Height() - 1;
        EXPECT_EQ(menu.Find(SPatch{right, 0, right, bottom, 0}, drawn).pixels, menu.Height()) << "last column";
        EXPECT_EQ(menu.Find(SPatch{0, bottom, right, bottom, 0}, drawn).pixels, menu.Width()) << "last row";
        Stop();
    }
}

// A logo of 1366 x 768 (grey, a red square in its middle) on displays of every shape.
TEST_F(CDisplayTest, LogosKeepTheirShapeWithEqualBlackBars) {
    gfxfix::Picture logo = gfxfix::MakePicture(1366, 768);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1366; ++x)
            logo.argb[static_cast<size_t>(y) * 1366 + x] =
                std::abs(x - 683) < 100 && std::abs(y - 384) < 100 ? 0xFFFF0000u : 0xFF808080u;
    }
    Write("prog/logo_1.png", gfxfix::WritePng(logo, gfxfix::PngKind::Rgba8));
    for (const SIZE shape : rendertest::kDisplayShapes) {
        SCOPED_TRACE(std::to_string(shape.cx) + " x " + std::to_string(shape.cy));
        SetDisplay(shape.cx, shape.cy);
        CMainLogic& logic = Run(true);
        ASSERT_TRUE(UpdateUntil(GS_Logo1Shown));
        ASSERT_FALSE(logic.PeekRenderer()->GetDisplaySettings().m_blWindowed);
        const CShot shot = Frame();
        ASSERT_EQ(shot.Width(), shape.cx);
        ASSERT_EQ(shot.Height(), shape.cy);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < shot.Height(); ++y) {
            for (int x = 0; x < shot.Width(); ++x)
                pixels.push_back(shot.At(x, y));
        }
        rendertest::ExpectBoxedPicture(pixels, shape, 1366.0 / 768.0);
        Stop();
    }
}

} // namespace
