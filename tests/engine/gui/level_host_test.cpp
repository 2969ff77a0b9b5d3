// The level host control: the forced-time run, the level updated and drawn, mouse pass-through,
// hits, sharing by clones, device and language events, records and a missing file.
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/effect.h"
#include "engine/gui/gui_anim.h"
#include "engine/gui/gui_effect.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_level.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_map.h"
#include "engine/gui/gui_ps_rect.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/static_level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/scene_clients.h"
#include "engine/scene/target_string.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/scene/one_object_level.h"
#include "tests/fixtures/scene/user_handler_stub.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

// Records the clicks the level reports.
class CClickRecorder : public scenefix::CUserHandlerStub {
public:
    // Only the coordinates are kept; the first and last arguments are ignored.
    void OnLevelClick(uint32_t, float x, float y, uint32_t) override { clicks.push_back({x, y}); }
    std::vector<std::pair<float, float>> clicks;
};

// An object of the hosted level that counts its text refreshes.
class CTextCounter : public CGActiveRectLevelObject {
public:
    // Counts calls instead of refreshing, to see how many language changes reach the level's
    // objects.
    void RefreshTexts() override { ++refreshed; }
    int refreshed = 0;
};

class CLevelHostTest : public rendertest::CRenderTest, protected guitest::CManagedWnd {
protected:
    // The control and object classes are registered before the window opens, and back.lvl is
    // written fresh for each test.
    void SetUp() override {
        CRenderTest::SetUp();
        RegisterGUIControlClasses();
        RegisterBaseObjectClasses();
        ASSERT_NE(Create(), nullptr);
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_strRoot));
        m_strLevel = Utf8ToUtf16(m_strRoot + "/back.lvl");
        WriteLevel();
    }
    void TearDown() override {
        // The window is closed before the base tear-down, the reverse of SetUp's order.
        CloseWnd();
        CRenderTest::TearDown();
    }
    // A level with a root frame and an active frame holding one active rect, written to back.lvl.
    void WriteLevel() {
        // The object is released right after its bytes are taken, so the file alone carries the
        // level.
        auto* rect = new CGActiveRectLevelObject();
        rect->SetID(u"btn_exit");
        guitest::WriteFileBytes(m_strRoot + "/back.lvl", scenefix::OneObjectLevelBytes(rect));
        rect->Release();
    }
    // A level control in the window over (0, 0, 100, 100), loaded (borrowed).
    CGUILevel3* AddHost(float forced = 0.0f, bool load = true) {
        // The window keeps the host after Release. The returned pointer is borrowed and stays
        // valid only while the window holds the host.
        auto* host = new CGUILevel3;
        host->SetID(u"level_back");
        host->m_strFileName.Assign(m_strLevel.c_str());
        host->m_rcArea = CGRect{0, 0, 100, 100, 0};
        host->m_fForcedTime = forced;
        m_pWnd->AddChild(host);
        host->Release();
        // Passing load as false lets a test change the file name before the first LoadLevel.
        if (load) {
            EXPECT_TRUE(host->LoadLevel());
        }
        return host;
    }
    std::u16string m_strLevel;
};

} // namespace

TEST(CLevelHostForcedTime, StepsAreCountedAndBounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float seconds;
        int32_t steps;
    } cases[] = {{0.1f, 3},        {0.04f, 1}, {0.041f, 2}, {0.0f, 0}, {-1.0f, 0}, {1e9f, 90000},
                 {5000.0f, 90000}, {nan, 0},   {inf, 0},    {-inf, 0}, {1e-9f, 1}};
    // The cases fit one step per 0.04 s, rounded up and capped at 90000. So 0.1 / 0.04 = 2.5 gives
    // 3, 0.041 gives 2, 1e-9 gives 1, and 5000 / 0.04 = 125000 is cut to 90000. Zero, negative and
    // non-finite inputs give 0.
    for (const auto& c : cases)
        EXPECT_EQ(CountForcedTimeSteps(c.seconds), c.steps) << c.seconds;
}

TEST_P(CLevelHostTest, TheForcedTimeRunsTheLevelForward) {
    // Factory id 6 makes a level host with 37 parameters.
    TOwned<CGUIControl3> made(CreateGUIControl(6));
    ASSERT_NE(dynamic_cast<CGUILevel3*>(made.get()), nullptr);
    EXPECT_EQ(made->GetParamCount(), 37);
    EXPECT_EQ(made->GetClassID(), 0x705);

    // Right after loading, the level's tick count equals the step count for the host's forced
    // time.
    for (const auto& c :
         std::vector<std::pair<float, uint32_t>>{{0.1f, 3}, {0.04f, 1}, {0.0f, 0}, {-1.0f, 0}}) {
        CGUILevel3* host = AddHost(c.first);
        ASSERT_NE(host->PeekLevel(), nullptr);
        EXPECT_EQ(host->PeekLevel()->GetTickID(), c.second) << c.first;
        EXPECT_EQ(host->PeekLevel()->GetName().Compare(host->m_strFileName.GetText()), 0);
        // The host is removed from the window before the next round adds another.
        m_pWnd->RemoveChild(host);
    }
    // The level runs every update, visible or not.
    CGUILevel3* host = AddHost();
    // Hidden and with no forced time, a single update still advances the level by one tick.
    host->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    host->Update(0.1f);
    EXPECT_EQ(host->PeekLevel()->GetTickID(), 1u);
    // GetLevel hands out a reference, taken over by Adopt, to the same level that PeekLevel shows.
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(host->GetLevel());
    EXPECT_EQ(level.Get(), host->PeekLevel());
}

TEST_P(CLevelHostTest, MouseReachesTheLevelOnlyWhenAsked) {
    CGUILevel3* host = AddHost();
    // WANT_UI is set so that the host takes the presses; whether the level sees them depends on
    // m_blNeedMouseInput.
    host->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    CClickRecorder clicks;
    // The recorder becomes the level's client handler and is removed at the end, since it lives on
    // this test's stack.
    ASSERT_TRUE(host->PeekLevel()->SetClientHandler(&clicks));
    // Off: the base hit code, the level never told.
    EXPECT_EQ(host->OnMouseLBtnDown(50, 50, 1), GUI_HIT_TAKEN);
    EXPECT_TRUE(clicks.clicks.empty());
    // On: the press reaches the level at the same point, handled and caught.
    host->m_blNeedMouseInput = true;
    EXPECT_EQ(host->OnMouseLBtnDown(50, 50, 1), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    ASSERT_EQ(clicks.clicks.size(), 1u);
    EXPECT_EQ(clicks.clicks[0], (std::pair<float, float>{50, 50}));
    EXPECT_EQ(host->OnMouseMove(50, 50, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(host->OnMouseLBtnUp(50, 50, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(host->OnMouseRBtnDown(50, 50, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(host->OnMouseRBtnUp(50, 50, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    // A miss is a miss.
    EXPECT_EQ(host->OnMouseLBtnDown(150, 50, 1), 0);
    EXPECT_EQ(clicks.clicks.size(), 1u);

    // Hits under the local matrix with the control's z.
    host->SetPos({10, 20, 5});
    float depth = 0;
    EXPECT_TRUE(host->HitTest(110, 120, &depth, true));
    EXPECT_FLOAT_EQ(depth, 5.0f);
    EXPECT_FALSE(host->HitTest(111, 120, &depth, true));
    CGRect rect;
    // GetRect reports the area moved by the position: left 10, bottom 20 + 100.
    EXPECT_TRUE(host->GetRect(rect));
    EXPECT_FLOAT_EQ(rect.left, 10.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 120.0f);
    host->PeekLevel()->SetClientHandler(nullptr);
}

TEST_P(CLevelHostTest, ClonesShareTheLevelAndDeviceEventsReachIt) {
    CGUILevel3* host = AddHost();
    host->m_blNeedMouseInput = true;
    // The clone shares the level object itself and copies the mouse-input switch, and both
    // controls draw.
    TOwned<CGUIControl3> clone(host->Clone());
    auto* copy = static_cast<CGUILevel3*>(clone.get());
    EXPECT_EQ(copy->PeekLevel(), host->PeekLevel());
    EXPECT_TRUE(copy->m_blNeedMouseInput);
    EXPECT_TRUE(copy->Render(m_pRenderer));
    EXPECT_TRUE(host->Render(m_pRenderer));
    // A null renderer makes Render fail.
    EXPECT_FALSE(host->Render(nullptr));
    copy->SetParent(nullptr);

    // Device loss and restore, a language change: passed to the level, which still draws.
    host->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    host->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    host->OnLocTableChanged();
    EXPECT_TRUE(host->Render(m_pRenderer));
}

// A language change reaches the hosted level through its window and its host: the level's
// objects refresh their texts and its targets take the new table's text.
TEST_P(CLevelHostTest, ALanguageChangeRefreshesTheHostedLevelsTexts) {
    // Two tables with the same key, so a switch from English to German changes that key's text.
    guitest::WriteFileBytes(m_strRoot + "/en.loc", guitest::LocTableBytes({{u"tgt_key", u"Find the key"}}));
    guitest::WriteFileBytes(m_strRoot + "/de.loc",
                            guitest::LocTableBytes({{u"tgt_key", u"Finde den Schluessel"}}));
    ASSERT_TRUE(m_pManager->LoadLocTable(u"en.loc", false));
    // The host sits in a window the manager lists, which is the way the language change reaches
    // it.
    CGUIWnd3* listed = guitest::ListNewWnd(m_pManager, u"wnd_mainmenu");
    ASSERT_NE(listed, nullptr);
    auto* host = new CGUILevel3;
    host->m_strFileName.Assign(m_strLevel.c_str());
    ASSERT_TRUE(listed->AddChild(host));
    host->Release();
    ASSERT_TRUE(host->LoadLevel());
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(host->GetLevel());
    ASSERT_TRUE(level);
    // The counter joins the level's root frame after loading, so it counts only the change below.
    auto counter = TRefPtr<CTextCounter>::Adopt(new CTextCounter);
    counter->SetID(u"counter");
    level->PeekRootFrame()->AddChild(counter.Get());
    auto target = TRefPtr<CGTargetString>::Adopt(new CGTargetString);
    target->SetId(u"tgt_key");
    // The target starts with the text the level gives for tgt_key from the current table.
    target->SetText(level->GetLocString(u"tgt_key"));
    ASSERT_TRUE(level->AddTarget(target.Get(), false));
    EXPECT_EQ(guitest::Narrow(target->GetText().GetText()), "Find the key");

    // Loading the German table updates the target's text and refreshes the level's objects once.
    ASSERT_TRUE(m_pManager->LoadLocTable(u"de.loc", false));
    EXPECT_EQ(guitest::Narrow(target->GetText().GetText()), "Finde den Schluessel");
    EXPECT_EQ(counter->refreshed, 1);
    // A host that lost its level takes the change without fault.
    host->Clear();
    ASSERT_TRUE(m_pManager->LoadLocTable(u"en.loc", false));
    EXPECT_EQ(counter->refreshed, 1);
    m_pManager->CloseWnd(listed);
}

TEST_P(CLevelHostTest, AMissingFileLeavesTheHostEmpty) {
    CGUILevel3* host = AddHost(0.0f, false);
    // The bad name is set before any load, since AddHost was told not to load.
    host->m_strFileName.Assign(u"no_such.lvl");
    EXPECT_FALSE(host->LoadLevel());
    EXPECT_EQ(host->PeekLevel(), nullptr);
    EXPECT_EQ(host->GetLevel(), nullptr);
    EXPECT_FALSE(host->Render(m_pRenderer));
    // With no level, the host returns 0 on a press even though it asks for mouse input and UI.
    EXPECT_FALSE(host->HitTest(50, 50, nullptr, false));
    host->m_blNeedMouseInput = true;
    host->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    EXPECT_EQ(host->OnMouseLBtnDown(50, 50, 1), 0);
    // A failed reload keeps the level held.
    host->m_strFileName.Assign(m_strLevel.c_str());
    ASSERT_TRUE(host->LoadLevel());
    CGLevel* held = host->PeekLevel();
    // A later load that fails keeps the level from the last success.
    host->m_strFileName.Assign(u"no_such.lvl");
    EXPECT_FALSE(host->LoadLevel());
    EXPECT_EQ(host->PeekLevel(), held);
}

TEST_P(CLevelHostTest, RecordsLoadTheLevel) {
    // A forced time of 0.1 is three steps, which the read copy shows again as tick 3.
    CGUILevel3* host = AddHost(0.1f);
    host->m_blNeedMouseInput = true;
    host->m_rcArea = CGRect{1, 2, 3, 4, 5};
    const Bytes bytes = guitest::SaveControlBytes(host);
    // Read inside the window, so that the level loads through its manager.
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    TOwned<CGUIControl3> read(ReadGUIControl(f, m_pRenderer, nullptr, m_pWnd));
    ASSERT_NE(read.get(), nullptr);
    auto* back = static_cast<CGUILevel3*>(read.get());
    // The read host writes the same bytes, and loading it ran the forced time again, so its tick
    // is 3.
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);
    ASSERT_NE(back->PeekLevel(), nullptr);
    EXPECT_EQ(back->PeekLevel()->GetTickID(), 3u);
    // The read host is detached from its parent before its holder lets it go.
    back->SetParent(nullptr);
    // Every truncated copy of the record must be refused.
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);
}

TEST_P(CLevelHostTest, AWindowFileWithTheMediaControlsLoads) {
    RegisterEffectClasses();
    // The host adds level_back to the window; with the five media controls that makes six
    // children.
    AddHost();
    auto add = [&](CGUIControl3* control, const char16_t* id) {
        control->SetID(id);
        m_pWnd->AddChild(control);
        control->Release();
        return control;
    };
    add(new CGUIAnim3, u"anim_add_book_sheet");
    add(new CGUIPSRect3, u"sparkles");
    auto* fx = static_cast<CGUIEffect3*>(add(new CGUIEffect3, u"fx"));
    // The effect control gets an object of kind 3 in m_pEffect, so its record has an effect to
    // write.
    ASSERT_TRUE(fx->CreateObjectOfKind(u"m_pEffect", 3));
    add(new CGUIMap3, u"map");
    add(new CGUIInteractiveMap3, u"imap_aldmere");
    m_pWnd->SetID(u"wnd_media");
    // The whole window is saved to a file, then loaded back through the manager with a bare
    // handler.
    guitest::WriteFileBytes(m_strRoot + "/wnd_media.wnd", guitest::SaveControlBytes(m_pWnd));

    class CHandler : public CGUIWndHandler3 {};
    CHandler handler;
    ASSERT_TRUE(m_pManager->LoadWnd(0, u"wnd_media.wnd", &handler));
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(handler.GetWnd());
    ASSERT_TRUE(wnd);
    // All six children come back, and the level host has loaded its level along with the window.
    EXPECT_EQ(wnd->GetChildCount(), 6);
    TRefPtr<CGUIControl3> level = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"level_back"));
    ASSERT_NE(dynamic_cast<CGUILevel3*>(level.Get()), nullptr);
    EXPECT_NE(static_cast<CGUILevel3*>(level.Get())->PeekLevel(), nullptr); // loaded with its window
    TRefPtr<CGUIControl3> imap = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"imap_aldmere"));
    EXPECT_NE(dynamic_cast<CGUIInteractiveMap3*>(imap.Get()), nullptr);
    // The references taken with Adopt are dropped before the window is closed.
    level.Reset();
    imap.Reset();
    wnd.Reset();
    handler.CloseWnd();
}

// This suite runs on the Null backend; the pixel tests below run on GL.
INSTANTIATE_TEST_SUITE_P(Null, CLevelHostTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

namespace {

// A level whose active frame holds one red static picture over (0, 0)-(40, 40).
class CLevelHostGlTest : public CLevelHostTest {
protected:
    void WriteRedLevel() {
        // Stub shader files for the two names listed, used by the textured geometry.
        testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo", "one_tex_adv.fxo"});
        CGExpSimpleGeometryR* geometry = guitest::MakeTexturedRectGeometry(
            m_pRenderer, m_host.m_strDataFolder, "red", 0xFFFF0000u, CGRect{0, 0, 40, 40, 0}, u"red");

        auto* object = new CGStaticLevelObject;
        object->SetID(u"red");
        object->SetGeometry(geometry);
        // The object is given the geometry before the test's own reference is released.
        geometry->Release();
        // All available flags are set, and the object is visible and enabled, so it is drawn.
        object->m_nAvailableFlags = 0xFFFFFFFFu;
        object->m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
        // The red level replaces the back.lvl written in SetUp before AddHost loads it.
        guitest::WriteFileBytes(m_strRoot + "/back.lvl", scenefix::OneObjectLevelBytes(object));
        object->Release();
    }
    // Reads back a screen pixel as RGB without alpha, as the 0xFF0000 checks show.
    uint32_t PixelAt(float x, float y) const { return guitest::ScreenPixel(m_pRenderer, x, y); }
};

} // namespace

TEST_P(CLevelHostGlTest, TheLevelIsDrawnUnderTheControlsPosition) {
    WriteRedLevel();
    CGUILevel3* host = AddHost();
    ASSERT_NE(host->PeekLevel(), nullptr);
    // Moved to (200, 100), the picture's 0 to 40 square should land at 200 to 240 across and 100
    // to 140 down.
    host->SetPos({200, 100, 0});
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(host->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    // (220, 120) is inside the moved square, (20, 20) is where the square would be without the
    // move, and x 245 is past its right edge.
    EXPECT_EQ(PixelAt(220, 120), 0xFF0000u);
    EXPECT_EQ(PixelAt(20, 20), 0u);
    EXPECT_EQ(PixelAt(245, 120), 0u);

    // After the device's resources are freed and made again through the control: red again.
    host->OnFreeResources(m_pRenderer, nEDXRT_Pure);
    host->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    host->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    host->OnRecreateResources(m_pRenderer, nEDXRT_Pure);
    // Moving to (300, 100) checks that the rebuilt picture is drawn at the new place and is gone
    // from the old one.
    host->SetPos({300, 100, 0});
    ASSERT_EQ(m_pRenderer->Clear(1.0f), D3D_OK);
    ASSERT_EQ(m_pRenderer->BeginScene(), D3D_OK);
    EXPECT_TRUE(host->Render(m_pRenderer));
    ASSERT_EQ(m_pRenderer->EndScene(), D3D_OK);
    EXPECT_EQ(PixelAt(320, 120), 0xFF0000u);
    EXPECT_EQ(PixelAt(220, 120), 0u);
}

// The GL suite runs the pixel tests above.
INSTANTIATE_TEST_SUITE_P(Gl, CLevelHostGlTest, ::testing::Values(plat::GfxBackendKind::GL),
                         rendertest::BackendName);
