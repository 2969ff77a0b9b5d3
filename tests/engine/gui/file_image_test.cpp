// The file image: clicks post its array, the picture follows its name and device events, hits
// and records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/gfx/image_writers.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/render_callback.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// An image "i" over -10..10 at z 0.5 in a window bound to a manager, with two messages.
class CFileImageTest : public guitest::CGuiDeviceTest, protected guitest::CManagedWnd {
protected:
    // The picture is written before the window opens, so later name lookups in the data folder can
    // find it.
    void SetUpWithRenderer() override {
        std::filesystem::create_directories(m_host.m_strDataFolder);
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/pic.png",
                                gfxfix::WritePng(gfxfix::MakePicture(6, 10), gfxfix::PngKind::Rgba8));
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_host.m_strDataFolder));
        m_pImage = new CGUIFileImage3;
        m_pImage->SetID(u"i");
        // The rectangle sits at z 0.5 relative to the control, which is added to the control's own
        // z in HitTest's depth.
        m_pImage->m_rcImgRect = CGRect{-10, -10, 10, 10, 0.5f};
        m_pWnd->AddChild(m_pImage);
        // The two messages are kept in this order, and a click must post them in it.
        AddMessage(m_pImage->PeekOnCmdArray(), u"one");
        AddMessage(m_pImage->PeekOnCmdArray(), u"two");
        m_handler.Attach(m_pWnd);
    }
    // The fixture's reference to the image is dropped before the window is closed, then the base
    // class tears the device down.
    void TearDown() override {
        m_pImage->Release();
        CloseWnd();
        CRenderTest::TearDown();
    }
    std::vector<std::string> Received() { return m_handler.TakeUserCommands(); }
    CGUIFileImage3* m_pImage = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_P(CFileImageTest, ClicksNeedPressAndReleaseOnTheImage) {
    TOwned<CGUIFileImage3> fresh(new CGUIFileImage3);
    guitest::ExpectNewControl(fresh.get(), "file_img_", 29, 35);
    EXPECT_EQ(fresh->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);

    // Press, move off, release elsewhere: nothing.
    EXPECT_EQ(m_pImage->OnMouseLBtnDown(0, 0, 1), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    // Leaving between press and release cancels the click, so the release at x 50, outside
    // -10..10, posts nothing.
    m_pImage->OnMouseLeave(0);
    EXPECT_EQ(m_pImage->OnMouseLBtnUp(50, 0, 0) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(Received(), Log{});
    // Press and release on it: the array once, in order.
    m_pImage->OnMouseLBtnDown(0, 0, 1);
    EXPECT_EQ(m_pImage->OnMouseLBtnUp(0, 0, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(Received(), (Log{"one", "two"}));
    EXPECT_EQ(m_pImage->GetStateFlags(), GUI_STATE_MOUSE_OVER);
    // A command addressed to the image's own ID posts its array again, which the check below
    // reads; the ID "j" is refused and posts nothing.
    EXPECT_TRUE(m_pImage->HandleMessage(u"i", c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    EXPECT_FALSE(m_pImage->HandleMessage(u"j", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_EQ(Received(), (Log{"one", "two"}));

    // Disabled: the state stays on release, the hit is still reported.
    m_pImage->SetStateFlags(GUI_STATE_DISABLED);
    m_pImage->OnMouseLBtnUp(0, 0, 0);
    EXPECT_EQ(m_pImage->GetStateFlags(), GUI_STATE_DISABLED);
    // With z 2 and a rectangle z of 0.5 the depth is 2.5. x 10 on the edge still hits, while 10.5
    // misses.
    m_pImage->SetPos(CGVec3{0, 0, 2});
    float depth = 0;
    EXPECT_TRUE(m_pImage->HitTest(10, 10, &depth, true));
    EXPECT_FLOAT_EQ(depth, 2.5f);
    EXPECT_FALSE(m_pImage->HitTest(10.5f, 0, nullptr, true));

    // A handler that closes the window on the first message: the rest is not posted, no finding.
    m_pImage->SetStateFlags(GUI_STATE_NORMAL);
    // Clearing the window from inside the handler while the array is being posted must stop the
    // posting after at most one message.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pWnd->Clear(); };
    m_pImage->OnMouseLBtnDown(0, 0, 1);
    m_pImage->OnMouseLBtnUp(0, 0, 0);
    EXPECT_LE(Received().size(), 1u);
}

TEST_P(CFileImageTest, ThePictureFollowsItsNameAndTheDevice) {
    EXPECT_FALSE(m_pImage->IsImageLoaded());
    // Render succeeds even with no picture loaded.
    EXPECT_TRUE(m_pImage->Render(m_pRenderer)); // nothing to draw
    EXPECT_TRUE(m_pImage->SetImageFile(u"pic.png"));
    EXPECT_FLOAT_EQ(m_pImage->GetPictureExtent().x, 0.75f);
    EXPECT_FLOAT_EQ(m_pImage->GetPictureExtent().y, 0.625f);
    EXPECT_TRUE(m_pImage->Render(m_pRenderer));
    // Freeing drops the picture, and recreating loads it again from the stored name.
    m_pImage->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_FALSE(m_pImage->IsImageLoaded());
    m_pImage->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_TRUE(m_pImage->IsImageLoaded());
    // An empty name fails, unloads the picture and resets the extent to 1.
    EXPECT_FALSE(m_pImage->SetImageFile(u""));
    EXPECT_FALSE(m_pImage->IsImageLoaded());
    EXPECT_EQ(m_pImage->GetPictureExtent().x, 1.0f);
    // Without a manager nothing changes.
    TOwned<CGUIFileImage3> loose(new CGUIFileImage3);
    EXPECT_FALSE(loose->SetImageFile(u"pic.png"));
}

TEST_P(CFileImageTest, RecordsReadBackOlderBlocksHaveNoArrayAndCutsFail) {
    // Only the name is set here, with no load; reading the record back must load the picture from
    // it.
    m_pImage->m_strTexFilename.Assign(u"pic.png");
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pImage);
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_TRUE(static_cast<CGUIFileImage3*>(read.get())->IsImageLoaded());
    TOwned<CGUIControl3> clone(m_pImage->Clone());
    EXPECT_EQ(static_cast<CGUIFileImage3*>(clone.get())->PeekOnCmdArray()->GetMessageCount(), 2);
    guitest::ExpectEveryCutRefusedAlone(bytes, m_pRenderer);
    // Version 1 ends after the file name; a count of 0x7FFFFFFF fails at once.
    CGMemFile head(1024, GENERIC_READ | GENERIC_WRITE);
    // The base-class Save alone gives the length of the common part, so at is where the image's
    // own block starts.
    ASSERT_TRUE(m_pImage->CGUIControl3::Save(head));
    const size_t at = head.GetSize(false);
    // -1 builds a version 1 block that ends after the file name. 0x7FFFFFFF builds a version 2
    // block whose last value is that count.
    for (int32_t count : {-1, 0x7FFFFFFF}) {
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        // The common part is copied from the saved record, so only the image's block differs.
        f.Write(bytes.data(), static_cast<uint32_t>(at));
        CGRecordWriter w(f, u"test");
        w.WriteInt32(count < 0 ? 1 : 2);
        w.WriteRect(CGRect{});
        w.WriteString(CGString());
        if (count > 0) {
            w.WriteInt32(1);
            w.WriteInt32(1);
            w.WriteInt32(count);
        }
        const std::vector<uint8_t> made(f.GetData(), f.GetData() + f.GetSize(false));
        TOwned<CGUIControl3> one(guitest::ReadControlBytes(made, m_pRenderer));
        if (count < 0) {
            ASSERT_NE(one.get(), nullptr);
            // A version 1 block reads back with an empty message array.
            EXPECT_EQ(static_cast<CGUIFileImage3*>(one.get())->PeekOnCmdArray()->GetMessageCount(), 0);
        } else {
            EXPECT_EQ(one.get(), nullptr);
        }
    }
}

// Only the Null backend is used, as nothing here reads pixels back.
INSTANTIATE_TEST_SUITE_P(Null, CFileImageTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
