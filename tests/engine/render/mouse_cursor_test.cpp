// The cursor table from "MCT.loc", switching cursors by name, the custom sprite cursor drawn by
// Present, the mouse position and the cursor size, and the cursors' part in the device events.
#include "engine/render/mouse_cursor.h"

#include "engine/core/disk_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "platform/files/win_constants.h"
#include "platform/win/cursor_arbiter.h"
#include "tests/engine/render/sprite_anim_stand_in.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/render/renderer_probe.h"
#include "tools/sampledata/cursor_writer.h"

#include <cstring>

namespace rendertest {
namespace {

using DI20::CGVec2;

// Each test gets fresh sprite services, installed after the base SetUp and removed after the base
// TearDown, which then frees every platform cursor and drops the position override so nothing
// carries into the next test.
class MouseCursorTest : public CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        m_pStandIn = new CStandInInstaller;
    }
    void TearDown() override {
        CRenderTest::TearDown();
        delete m_pStandIn;
        plat::FreeAllCursors();
        plat::SetCursorPosOverride(nullptr);
    }
    // Paths in the host's data folder, which is where LoadMouseCursors reads MCT.loc and the files
    // it names.
    std::string Data(const std::string& name) const { return m_host.m_strDataFolder + "/" + name; }
    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const {
        ASSERT_TRUE(renderfix::WriteBytesToFile(Data(name).c_str(), bytes));
    }
    // "MCT.loc" through the core's table writer.
    void WriteTable(const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
        // Each pair becomes one name-to-file line; the file is closed before any load reads it,
        // and the table is given up through Release.
        DI20::CStrLocTable* table = new DI20::CStrLocTable;
        for (const auto& [k, v] : pairs)
            table->SetString(k.c_str(), v.c_str());
        DI20::CGDiskFile file(FILE_SHARE_READ);
        ASSERT_TRUE(file.CreateA(Data("MCT.loc").c_str(), GENERIC_WRITE));
        ASSERT_TRUE(table->Write(file));
        file.Close();
        table->Release();
    }
    // The usual data: a 24 x 20 png, a colour .cur, an animated .ani with a stand-in animation, a
    // stand-in animation alone, and a line whose files do not exist.
    void WriteUsualData() {
        // The png is 24 by 20 with its hotspot left at 0, 0; busy.ani gets a companion
        // busy.ani.sat, "spin", named without an extension, only has spin.fa, and none.ani is
        // never written.
        gfxfix::Picture arrow = gfxfix::MakePicture(24, 20, 0xFF);
        WriteData("arrow.png", gfxfix::WritePng(arrow, gfxfix::PngKind::Rgba8));
        WriteData("hand.cur", renderfix::WriteSolidCur(0xFF00FF00u, 3, 4));
        renderfix::AniSpec spec;
        spec.frames = {renderfix::WriteSolidCur(0xFFFF0000u, 0, 0),
                       renderfix::WriteSolidCur(0xFF0000FFu, 0, 0)};
        WriteData("busy.ani", renderfix::WriteAni(spec));
        WriteData("busy.ani.sat", {'F', 'F', '0', '0', 'F', 'F', '0', '0', '\n'});
        WriteData("spin.fa", {'F', 'F', 'F', 'F', '0', '0', '0', '0', '\n'});
        WriteTable({{u"default", u"arrow.png"},
                    {u"hand", u"hand.cur"},
                    {u"wait", u"busy.ani"},
                    {u"spin", u"spin"},
                    {u"ghost", u"none.ani"}});
    }
    // The log of the sprite services, which the tests count by call text.
    CStandInSpriteServices& StandIn() { return m_pStandIn->m_services; }
    // Looks a name up in the renderer's table; null when no entry was built for it.
    const DI20::SGERCursorEntry* Entry(const char16_t* name) {
        return m_pRenderer->GetCursorTable().FindByName(name);
    }

    CStandInInstaller* m_pStandIn = nullptr;
};

TEST_P(MouseCursorTest, TableFromMctLoc) {
    WriteUsualData();
    ASSERT_NE(Create(), nullptr);
    ASSERT_TRUE(m_pRenderer->LoadMouseCursors());
    const DI20::CGERCursorTable& table = m_pRenderer->GetCursorTable();
    // Five lines but four entries: "ghost" is dropped because its file is missing.
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_EQ(Entry(u"ghost"), nullptr);

    const DI20::SGERCursorEntry* arrow = Entry(u"default");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->record.pImage, nullptr);
    EXPECT_EQ(arrow->record.pImage->m_nWidth, 24);
    EXPECT_EQ(arrow->record.pImage->m_nHeight, 20);
    EXPECT_EQ(arrow->record.pImage->m_nHotSpotX, 0);
    EXPECT_EQ(arrow->record.pImage->m_nHotSpotY, 0);
    // The png is held as an image only: no Windows cursor and no animation.
    EXPECT_EQ(arrow->record.hCursor, nullptr);
    EXPECT_EQ(arrow->record.pAnimation, nullptr);

    const DI20::SGERCursorEntry* hand = Entry(u"hand");
    ASSERT_NE(hand, nullptr);
    // A .cur yields a Windows cursor alone, an .ani a Windows cursor plus the animation from its
    // .sat file, and an extension-less name an animation alone, filtered.
    EXPECT_NE(hand->record.hCursor, nullptr);
    EXPECT_EQ(hand->record.pAnimation, nullptr);
    const DI20::SGERCursorEntry* wait = Entry(u"wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(wait->record.hCursor, nullptr);
    ASSERT_NE(wait->record.pAnimation, nullptr);
    EXPECT_EQ(static_cast<CStandInAnimation*>(wait->record.pAnimation.Get())->m_nColor, 0xFF00FF00u);
    const DI20::SGERCursorEntry* spin = Entry(u"spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->record.hCursor, nullptr);
    ASSERT_NE(spin->record.pAnimation, nullptr);
    EXPECT_TRUE(static_cast<CStandInAnimation*>(spin->record.pAnimation.Get())->m_blFiltered);
    // ".sat" is tried before ".fa"; the missing .ani asked the host for a resource id.
    EXPECT_EQ(StandIn().Count("Load(spin.sat)"), 1);
    EXPECT_EQ(StandIn().Count("Load(spin.fa)"), 1);
    EXPECT_EQ(StandIn().Count("Load(none.ani.fa)"), 1);
    EXPECT_GE(m_host.CountCalls(EHostCall::GetCursorResourceID), 1);

    // Rebuilding from nothing empties the table.
    m_pRenderer->RebuildCursorTable(nullptr);
    EXPECT_EQ(m_pRenderer->GetCursorTable().GetCount(), 0u);
}

TEST_P(MouseCursorTest, MissingTableAndTwoLinesOfOneName) {
    // Without MCT.loc loading still succeeds and leaves the table empty.
    ASSERT_NE(Create(), nullptr);
    ASSERT_TRUE(m_pRenderer->LoadMouseCursors());
    EXPECT_EQ(m_pRenderer->GetCursorTable().GetCount(), 0u);

    WriteData("a.cur", renderfix::WriteSolidCur(0xFF00FF00u, 0, 0));
    WriteData("b.cur", renderfix::WriteSolidCur(0xFFFF0000u, 0, 0));
    // Written by hand: the table writer holds one value per name.
    std::u16string text = u"hand=a.cur\r\nhand=b.cur\r\n";
    std::vector<uint8_t> bytes;
    // Little-endian UTF-16: the low byte of each unit goes first, and CRLF ends each line.
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    WriteData("MCT.loc", bytes);
    ASSERT_TRUE(m_pRenderer->LoadMouseCursors());
    // Two lines of one name leave one entry, built from the later line; with LR_SHARED LoadImageW
    // gives one shared handle per file, so equality picks out b.cur.
    ASSERT_EQ(m_pRenderer->GetCursorTable().GetCount(), 1u);
    EXPECT_EQ(Entry(u"hand")->record.hCursor,
              LoadImageW(nullptr, u"b.cur", IMAGE_CURSOR, 0, 0, LR_SHARED | LR_LOADFROMFILE));
}

TEST_P(MouseCursorTest, SwitchingByName) {
    WriteUsualData();
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    const DI20::SGERCursorEntry* arrow = Entry(u"default");
    const DI20::SGERCursorEntry* wait = Entry(u"wait");

    // An image cursor goes to the device, so the source is Device and no Windows cursor is set.
    r.SetMouseCursor(u"default");
    EXPECT_EQ(r.GetCurrentCursor(), &arrow->record);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Device);
    EXPECT_EQ(GetCursor(), nullptr);
    // The device cursor shows the png's pixels.
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(arrow->record.pImage->m_pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const gfxfix::Picture picture = gfxfix::MakePicture(24, 20, 0xFF);
    const auto* row = static_cast<const uint32_t*>(locked.pBits);
    // Only the first pixel of the locked texture is compared with the picture the png was made
    // from.
    EXPECT_EQ(row[0], picture.At(0, 0));
    arrow->record.pImage->m_pTexture->UnlockRect(0);

    // An unknown name leaves the current cursor in place.
    r.SetMouseCursor(u"nothing_like_it");
    EXPECT_EQ(r.GetCurrentCursor(), &arrow->record);

    // Locked: nothing changes, not even for null.
    r.AllowCursorSwitching(false);
    r.SetMouseCursor(u"wait");
    r.SetMouseCursor(nullptr);
    EXPECT_EQ(r.GetCurrentCursor(), &arrow->record);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Device);
    r.AllowCursorSwitching(true);

    // Custom cursors off: the .ani's Windows cursor shows.
    r.SetMouseCursor(u"wait");
    EXPECT_EQ(GetCursor(), wait->record.hCursor);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);
    CGVec2 size = r.GetCursorSize();
    // 32 is the Windows cursor's width; with custom cursors on, the size comes from the 4 by 4
    // animation instead.
    EXPECT_EQ(size.x, 32.0f);
    // On: the Windows cursor goes and the animation is drawn by Present.
    r.EnableCustomCursor(true);
    EXPECT_TRUE(r.GetDisplaySettings().m_blCustomMouseCursor);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    size = r.GetCursorSize();
    EXPECT_EQ(size.x, 4.0f);
    EXPECT_EQ(size.y, 4.0f);

    // With the cursor switched off, re-applying hides every cursor.
    r.SetMouseCursor(u"hand");
    // The probe forces the shown flag off, so UpdateCursor must hide both the device cursor and
    // the Windows one.
    DI20::SGERRendererProbe::CursorShown(r) = false;
    r.UpdateCursor();
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    DI20::SGERRendererProbe::CursorShown(r) = true;
    r.UpdateCursor(); // the Windows counter is raised again to show it
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);

    // Both the empty string and null clear the current cursor, leave no source at all and report
    // size 0.
    for (const char16_t* hide : {u"", static_cast<const char16_t*>(nullptr)}) {
        r.SetMouseCursor(u"hand");
        EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);
        if (hide == nullptr) {
            r.SetMouseCursor(nullptr);
        } else {
            DI20::CGString empty;
            r.SetMouseCursorStr(empty);
        }
        EXPECT_EQ(r.GetCurrentCursor(), nullptr);
        EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
        EXPECT_EQ(r.GetCursorSize().x, 0.0f);
    }
}

TEST_P(MouseCursorTest, CursorSizes) {
    WriteUsualData();
    // A monochrome .cur is added beside the usual data, with the table rewritten to four lines.
    renderfix::CurImage mono = renderfix::MonoCurImage();
    WriteData("mono.cur", renderfix::WriteCur({mono}));
    WriteTable(
        {{u"default", u"arrow.png"}, {u"hand", u"hand.cur"}, {u"mono", u"mono.cur"}, {u"spin", u"spin"}});
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    r.EnableCustomCursor(true);
    const struct {
        const char16_t* name;
        float w;
        float h;
    } cases[] = {{u"default", 24, 20}, {u"spin", 4, 4}, {u"hand", 32, 32}, {u"mono", 32, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(DI20::Utf16ToUtf8(c.name));
        r.SetMouseCursor(c.name);
        const CGVec2 size = r.GetCursorSize();
        EXPECT_EQ(size.x, c.w);
        EXPECT_EQ(size.y, c.h);
    }
}

TEST_P(MouseCursorTest, MouseMoveAndPosition) {
    WriteUsualData();
    // Full screen with wide-screen correction gives a 1920-wide viewport over a 1365-wide client
    // area, so client and device coordinates differ.
    m_host.m_blWindowedSetting = false;
    m_host.m_fnAdjustSettings = [](DI20::CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_EQ(r.GetViewport().Width, 1920u);
    ASSERT_EQ(r.GetClientSize().cx, 1365);
    ASSERT_TRUE(r.LoadMouseCursors());

    // GetMousePos inverts ClientToViewport.
    for (const CGVec2& client : {CGVec2{0.0f, 0.0f}, CGVec2{682.5f, 384.0f}, CGVec2{1000.0f, 700.0f}}) {
        CGVec2 device;
        r.ClientToViewport(device, client);
        // Rounded to the nearest device pixel, hence the one-pixel tolerance on the way back; the
        // override makes GetMousePos read this point as the system cursor position.
        const POINT at = {static_cast<LONG>(device.x + 0.5f), static_cast<LONG>(device.y + 0.5f)};
        plat::SetCursorPosOverride(&at);
        CGVec2 back;
        ASSERT_TRUE(r.GetMousePos(&back));
        EXPECT_NEAR(back.x, client.x, 1.0f);
        EXPECT_NEAR(back.y, client.y, 1.0f);
    }

    // SetCursorPosition only with an image cursor in full screen.
    const struct {
        const char16_t* cursor;
        bool windowed;
        int calls;
    } cases[] = {{u"default", false, 1}, {u"default", true, 0}, {u"hand", false, 0}};
    for (const auto& c : cases) {
        r.SetMouseCursor(c.cursor);
        DI20::SGERRendererProbe::DisplaySettings(r).m_blWindowed = c.windowed;
        plat::ClearGfxCalls();
        DI20::SGERRendererProbe::CursorHidden(r) = true;
        r.OnMouseMove(300, 200);
        // Every mouse move clears the hidden flag the probe set.
        EXPECT_FALSE(r.IsCursorHidden());
        int calls = 0;
        for (const auto& call : plat::GetGfxCalls())
            calls += call.name == "SetCursorPosition" ? 1 : 0;
        EXPECT_EQ(calls, c.calls);
    }
    DI20::SGERRendererProbe::DisplaySettings(r).m_blWindowed = false;
    r.OnMouseLeave();
    EXPECT_TRUE(r.IsCursorHidden());
}

TEST_P(MouseCursorTest, SpriteCursorFollowsTheMouseInPresent) {
    WriteUsualData();
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    r.SetMouseCursor(u"wait");

    // Custom cursors off: not drawn, not advanced.
    r.Update(0.5f);
    ASSERT_EQ(r.Present(false), D3D_OK);
    EXPECT_EQ(StandIn().Count("Draw"), 0);
    EXPECT_EQ(StandIn().Count("Update"), 0);

    r.EnableCustomCursor(true);
    r.Update(0.5f);
    // Update passes its time step on to the animation unchanged.
    EXPECT_EQ(StandIn().Count("Update(0.5)"), 1);
    const CGVec2 client{100.0f, 50.0f};
    CGVec2 device;
    r.ClientToViewport(device, client);
    // The device point is truncated, so OnMouseMove and the system position agree on the same
    // pixel.
    const POINT at = {static_cast<LONG>(device.x), static_cast<LONG>(device.y)};
    plat::SetCursorPosOverride(&at);
    r.OnMouseMove(at.x, at.y);
    ASSERT_EQ(r.Clear(1.0f), D3D_OK);
    ASSERT_EQ(r.Present(false), D3D_OK);
    EXPECT_EQ(StandIn().Count("Draw"), 1);
    if (IsGl()) {
        std::vector<uint32_t> pixels;
        // An 8 by 8 box from two pixels up and left of the cursor, indexed row * 8 + column: (3,
        // 3) lies one pixel right of and below the cursor point, column 0 two pixels left of it
        // and row 0 two above.
        const RECT around = {at.x - 2, at.y - 2, at.x + 6, at.y + 6};
        ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&around, &pixels), D3D_OK);
        // Inside the quad: green; left of it and above it: cleared black.
        EXPECT_EQ(pixels[static_cast<size_t>(3) * 8 + 3] & 0x00FFFFFFu, 0x0000FF00u);
        EXPECT_EQ(pixels[static_cast<size_t>(3) * 8 + 0] & 0x00FFFFFFu, 0u);
        EXPECT_EQ(pixels[static_cast<size_t>(0) * 8 + 3] & 0x00FFFFFFu, 0u);
    }
    // Outside the window: not drawn.
    r.OnMouseLeave();
    ASSERT_EQ(r.Present(false), D3D_OK);
    EXPECT_EQ(StandIn().Count("Draw"), 1);
}

// The device tests depths (its defaults, as after every reset) and the frame drew a red picture
// nearer than the sprite over the whole screen: the cursor still shows over it, and the depth test
// is on again afterwards.
TEST_P(MouseCursorTest, SpriteCursorShowsOverWhatTheFrameDrewNearer) {
    WriteUsualData();
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    r.SetMouseCursor(u"wait");
    r.EnableCustomCursor(true);
    const POINT at = {200, 150};
    plat::SetCursorPosOverride(&at);
    r.OnMouseMove(at.x, at.y);
    // The device starts with depth testing on; the test stops here if it does not.
    DWORD depthTest = FALSE;
    r.PeekDevice()->GetRenderState(D3DRS_ZENABLE, &depthTest);
    ASSERT_EQ(depthTest, static_cast<DWORD>(TRUE));
    ASSERT_EQ(r.Clear(1.0f), D3D_OK);
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    r.SetWorldMatrix(DI20::kIdentityMatrix);
    r.ApplyFixedFunctionTransforms();
    // A red quad at z -5 covering the whole 1366 by 768 screen, under an identity world matrix.
    ASSERT_EQ(r.DrawTexturedRect(nullptr, DI20::CGRect{0, 0, 1366, 768, -5}, 0xFFFF0000u, 0, 0, 1, 1),
              D3D_OK);
    ASSERT_EQ(r.EndScene(), D3D_OK);
    ASSERT_EQ(r.Present(false), D3D_OK);
    EXPECT_EQ(StandIn().Count("Draw"), 1);
    // Depth testing must be back on after Present drew the cursor.
    r.PeekDevice()->GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_EQ(depthTest, static_cast<DWORD>(TRUE));
    if (!IsGl()) return;
    std::vector<uint32_t> pixels;
    // A 10 by 2 box starting at the cursor: index 11 is row 1, column 1, inside the 4-pixel-wide
    // sprite, and index 19 is column 9, past it on the red.
    const RECT around = {at.x, at.y, at.x + 10, at.y + 2};
    ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&around, &pixels), D3D_OK);
    EXPECT_EQ(pixels[10 + 1] & 0x00FFFFFFu, 0x0000FF00u); // inside the sprite's quad
    EXPECT_EQ(pixels[10 + 9] & 0x00FFFFFFu, 0x00FF0000u); // beside it
}

TEST_P(MouseCursorTest, DeviceLossFreesAndRecreatesSpriteCursors) {
    WriteUsualData();
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    std::vector<std::string> order;
    StandIn().m_pTimeline = &order;
    // Host calls are logged into the same vector as the sprite services' Free and Recreate, so the
    // order across both can be checked.
    m_host.m_fnOnCall = [&](EHostCall call, int32_t kind) {
        if (call == EHostCall::OnFreeResources) order.push_back("host free " + std::to_string(kind));
        if (call == EHostCall::OnRecreateResources) order.push_back("host create " + std::to_string(kind));
    };
    r.OnReleaseResources(DI20::nEDXRT_Pure);
    r.OnCreateResources(DI20::nEDXRT_Pure);
    // The game is told first on release and last on create; two animations ("spin", "wait").
    const std::vector<std::string> expected = {"host free 17", "Free(17)",     "Free(17)",
                                               "Recreate(17)", "Recreate(17)", "host create 17"};
    EXPECT_EQ(order, expected);
    // The hooks are removed before CleanUp, which must empty the table and clear the current
    // cursor.
    m_host.m_fnOnCall = nullptr;
    StandIn().m_pTimeline = nullptr;
    r.CleanUp();
    EXPECT_EQ(r.GetCursorTable().GetCount(), 0u);
    EXPECT_EQ(r.GetCurrentCursor(), nullptr);
}

// Each test runs on the Null backend and on GL; the pixel checks run only on GL.
INSTANTIATE_TEST_SUITE_P(Backends, MouseCursorTest, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
