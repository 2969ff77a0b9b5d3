// The label with a font and a string table: table keys shown as their text, a language change
// re-localising labels with an ID and re-wrapping the others, and the background box.
#include "engine/core/mem_file.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <string>

using namespace DI20;
using guitest::Narrow;

namespace {

// A listed window of a manager whose table maps "Key" to "AB" and the font "Font" to 10-pixel
// glyphs.
class CLabelLocTest : public guitest::CGuiDeviceTest {
protected:
    void SetUpWithRenderer() override {
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/strings_new.loc",
                                guitest::LocTableBytes({{u"Key", u"ABCD"}}));
        m_pManager = guitest::MakeTextManager(m_pRenderer, m_host.m_strDataFolder, {{u"Key", u"AB"}});
        ASSERT_NE(m_pManager, nullptr);
        auto* wnd = new CGUIWnd3;
        wnd->SetID(u"w");
        m_pWnd = guitest::ReadWndThrough(m_pManager, wnd, 0);
        ASSERT_NE(m_pWnd, nullptr);
    }
    void TearDown() override {
        if (m_pWnd) m_pWnd->Release();
        if (m_pManager) {
            m_pManager->CleanUp();
            m_pManager->Release();
        }
        CRenderTest::TearDown();
    }
    CGUIStaticText3* AddLabel(float width) {
        auto* label = new CGUIStaticText3;
        m_pWnd->AddChild(label);
        label->Release();
        label->m_strFontName.Assign(u"Font");
        label->UpdateFont();
        label->SetTextArea(CGRect{-128, -128, -128 + width, 128, 0});
        return label;
    }
    CGUIManager3* m_pManager = nullptr;
    CGUIWnd3* m_pWnd = nullptr;
};

} // namespace

TEST_P(CLabelLocTest, KeysShowTheirTextAndFollowTheLanguage) {
    CGUIStaticText3* byId = AddLabel(30);
    ASSERT_NE(byId->PeekFont(), nullptr);
    byId->m_strTextID.Assign(u"Key");
    byId->SetLocText(u"Key");
    CGUIStaticText3* bySetText = AddLabel(30);
    EXPECT_TRUE(bySetText->SetText(u"Key"));
    CGUIStaticText3* plain = AddLabel(30);
    EXPECT_TRUE(plain->SetText(u"Other"));
    EXPECT_EQ(Narrow(byId->GetText()), "AB");
    EXPECT_EQ(Narrow(bySetText->GetText()), "AB");
    EXPECT_EQ(Narrow(plain->GetText()), "Other");
    EXPECT_EQ(byId->GetTextBlock().GetLineCount(), 1u);

    // The new table: the label with an ID shows the new text (wrapped at 30: two lines); the
    // others keep theirs, wrapped again.
    ASSERT_TRUE(m_pManager->LoadLocTable(u"strings_new.loc", true));
    EXPECT_EQ(Narrow(byId->GetText()), "ABCD");
    EXPECT_EQ(byId->GetTextBlock().GetLineCount(), 2u);
    EXPECT_EQ(Narrow(bySetText->GetText()), "AB");
    EXPECT_EQ(Narrow(plain->GetText()), "Other");
    EXPECT_EQ(plain->GetTextBlock().GetLineCount(), 2u);
}

TEST_P(CLabelLocTest, TheBackBoxHugsTheWidestLineFromTheLeftEdge) {
    CGUIStaticText3* label = AddLabel(256);
    label->m_blDrawBack = true;
    ASSERT_TRUE(label->SetText(u"ABCD"));
    EXPECT_EQ(label->GetTextBlock().m_nWidestLine, 40);
    for (int32_t anchors : {0, 0x1}) {
        SCOPED_TRACE(anchors);
        label->m_dwFontTextParams = anchors;
        label->m_dwTextBoxAlignParams = anchors;
        label->SetTextArea(CGRect{-128, -128, 128, 128, 0});
        const CGRect box = label->GetBackBox();
        EXPECT_EQ(box.left, -132.0f);
        EXPECT_EQ(box.right, -84.0f);
        EXPECT_EQ(box.top, -132.0f);
        EXPECT_EQ(box.bottom, 132.0f);
        EXPECT_TRUE(label->Render(m_pRenderer));
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CLabelLocTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
