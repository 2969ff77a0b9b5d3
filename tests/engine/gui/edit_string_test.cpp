// The edit field: typed characters within the limit and the font's glyphs, Backspace and Enter,
// SetText through the string table, focus, the caret's place, hits and records.
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tools/sampledata/font_writer.h"

#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_edit_string.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/img_font_r.h"
#include "platform/win/win_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::Narrow;
using guitest::TOwned;

namespace {

// A field "e" with the font "Font" (glyphs A-C, 5 pixels each) in a window bound to a manager
// whose string table maps "Name" to "ABC".
class CEditTest : public rendertest::CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        RegisterGUIControlClasses();
        ASSERT_NE(Create(), nullptr);
        std::filesystem::create_directories(m_host.m_strDataFolder);
        WriteTable("fonts.loc", {{u"Font", u"font.fnt"}});
        WriteTable("strings.loc", {{u"Name", u"ABC"}});
        renderfix::FontSpec spec;
        renderfix::RangeSpec range;
        range.first = u'A';
        range.last = u'C';
        for (int i = 0; i < 3; ++i)
            range.glyphs.push_back(renderfix::GlyphSpec{0, 0, 4, 4, 0, 0, 1});
        spec.ranges.push_back(range);
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/font.fnt", renderfix::WriteFont(spec));
        m_pManager = new CGUIManager3;
        const std::u16string data(m_host.m_strDataFolder.begin(), m_host.m_strDataFolder.end());
        ASSERT_TRUE(m_pManager->Bind(m_pRenderer, nullptr, data.c_str()));
        ASSERT_TRUE(m_pManager->LoadLocTable(u"fonts.loc", false));
        ASSERT_TRUE(m_pManager->LoadLocTable(u"strings.loc", true));
        m_pWnd = new CGUIWnd3;
        m_pWnd->SetManager(m_pManager);
        m_pEdit = new CGUIEditString3;
        m_pEdit->SetID(u"e");
        m_pEdit->m_strFontName.Assign(u"Font");
        m_pWnd->AddChild(m_pEdit);
        m_pEdit->UpdateFont();
        m_handler.Attach(m_pWnd);
    }
    void TearDown() override {
        m_handler.Detach();
        m_pEdit->Release();
        m_pWnd->Clear();
        m_pWnd->Release();
        m_pManager->CleanUp();
        m_pManager->Release();
        CRenderTest::TearDown();
    }
    void WriteTable(const std::string& name,
                    const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs) {
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/" + name, guitest::LocTableBytes(pairs));
    }
    std::string Text() { return Narrow(m_pEdit->GetText()); }
    CGUIManager3* m_pManager = nullptr;
    CGUIWnd3* m_pWnd = nullptr;
    CGUIEditString3* m_pEdit = nullptr;
    CTestHandler m_handler;
};

} // namespace

TEST_P(CEditTest, TypingKeepsWithinTheLimitAndTheGlyphs) {
    TOwned<CGUIEditString3> fresh(new CGUIEditString3);
    EXPECT_EQ(Narrow(fresh->GetID().GetText()), "edit_");
    EXPECT_EQ(fresh->GetParamCount(), 38);
    EXPECT_TRUE(fresh->HasFocus());
    EXPECT_TRUE(fresh->OnChar(u'A', 1, 0)); // no font: swallowed
    EXPECT_EQ(Narrow(fresh->GetText()), "");
    TOwned<CGUIControl3> made(CreateGUIControl(12));
    ASSERT_NE(made.get(), nullptr);

    ASSERT_NE(m_pEdit->PeekFont(), nullptr);
    m_pEdit->m_nMaxChars = 3;
    for (char16_t c : std::u16string(u"ABCA"))
        EXPECT_TRUE(m_pEdit->OnChar(c, 1, 0));
    EXPECT_EQ(Text(), "ABC");
    EXPECT_TRUE(m_pEdit->OnKeyDown(8, 2, 0));
    EXPECT_EQ(Text(), "A");
    EXPECT_TRUE(m_pEdit->OnChar(u'B', 5, 0));
    EXPECT_EQ(Text(), "ABB");
    // A unit without a glyph ends the run; any value is safe.
    EXPECT_TRUE(m_pEdit->OnKeyDown(8, 99, 0));
    EXPECT_EQ(Text(), "");
    for (uint32_t c : {uint32_t(u'Z'), 0xD800u, 0u, 0xFFFFFFFFu})
        EXPECT_TRUE(m_pEdit->OnChar(c, 3, 0));
    EXPECT_EQ(Text(), "");
    // Enter posts KeyReturn with the key flags and stays unhandled.
    EXPECT_FALSE(m_pEdit->OnKeyDown(13, 1, 0x1234));
    ASSERT_EQ(m_handler.m_arrMessages.size(), 1u);
    EXPECT_EQ(m_handler.m_arrMessages[0].msg, c_nGUIMsg3_KeyReturn);
    EXPECT_EQ(m_handler.m_arrMessages[0].flags, 0x1234);
    EXPECT_EQ(m_handler.m_arrMessages[0].ctrl, "e");
    EXPECT_FALSE(m_pEdit->OnKeyDown(65, 1, 0));

    // SetText: a table key shows its text, another key itself, cut to the limit.
    m_pEdit->m_nMaxChars = 2;
    EXPECT_TRUE(m_pEdit->SetText(u"Name"));
    EXPECT_EQ(Text(), "AB");
    m_pEdit->m_nMaxChars = 10;
    EXPECT_TRUE(m_pEdit->SetText(u"Other"));
    EXPECT_EQ(Text(), "Other");

    m_pEdit->KillKeyboardFocus();
    EXPECT_FALSE(m_pEdit->HasFocus());
    m_pEdit->SetKeyboardFocus();
    EXPECT_TRUE(m_pEdit->HasFocus());
}

TEST_P(CEditTest, TheCaretFollowsTheTextAndTheAnchors) {
    EXPECT_EQ(m_pEdit->GetCaretOffset(), 1);
    EXPECT_TRUE(m_pEdit->Render(m_pRenderer));
    m_pEdit->OnChar(u'A', 3, 0);
    const int32_t width = m_pEdit->PeekFont()->GetTextWidth(u"AAA", 3);
    EXPECT_GT(width, 0);
    EXPECT_EQ(m_pEdit->GetCaretOffset(), 1 + width);
    m_pEdit->m_dwFontTextParams = 0x1 | 0x800;
    EXPECT_EQ(m_pEdit->GetCaretOffset(), (1 + width) >> 1);
    EXPECT_TRUE(m_pEdit->Render(m_pRenderer));
    m_pEdit->m_dwFontTextParams = 0x4 | 0x2 | 0x400;
    EXPECT_EQ(m_pEdit->GetCaretOffset(), 1);
    EXPECT_TRUE(m_pEdit->Render(m_pRenderer));

    m_pEdit->m_rcTextArea = CGRect{0, 0, 20, 10, 0};
    m_pEdit->SetPos(CGVec3{5, 0, 2});
    float depth = 0;
    EXPECT_TRUE(m_pEdit->HitTest(25, 10, &depth, true));
    EXPECT_EQ(depth, 2.0f);
    EXPECT_FALSE(m_pEdit->HitTest(4, 0, nullptr, true));
}

TEST_P(CEditTest, RecordsReadBackAndCutsFail) {
    m_pEdit->m_nMaxChars = 12;
    m_pEdit->m_dwFontColor = 0xFF123456u;
    m_pEdit->m_dwFontTextParams = 0x803;
    m_pEdit->OnChar(u'A', 2, 0);
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pEdit);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(guitest::SaveControlBytes(read.get()), bytes);
    EXPECT_EQ(Narrow(read->GetText()), "");
    TOwned<CGUIControl3> clone(m_pEdit->Clone());
    EXPECT_EQ(Narrow(clone->GetText()), "AA");
    EXPECT_EQ(static_cast<CGUIEditString3*>(clone.get())->PeekFont(), m_pEdit->PeekFont());
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(guitest::ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CEditTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
