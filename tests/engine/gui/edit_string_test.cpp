// The edit field: typed characters within the limit and the font's glyphs, Backspace and Enter,
// SetText through the string table, focus, the caret's place, hits and records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"
#include "tools/sampledata/font_writer.h"

#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_edit_string.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/img_font_r.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// A field "e" with the font "Font" (glyphs A-C, 5 pixels each) in a window bound to a manager
// whose string table maps "Name" to "ABC".
class CEditTest : public guitest::CGuiDeviceTest, protected guitest::CManagedWnd {
protected:
    void SetUpWithRenderer() override {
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
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_host.m_strDataFolder));
        ASSERT_TRUE(m_pManager->LoadLocTable(u"fonts.loc", false));
        ASSERT_TRUE(m_pManager->LoadLocTable(u"strings.loc", true));
        m_pEdit = new CGUIEditString3;
        m_pEdit->SetID(u"e");
        m_pEdit->m_strFontName.Assign(u"Font");
        m_pWnd->AddChild(m_pEdit);
        m_pEdit->UpdateFont();
        m_handler.Attach(m_pWnd);
    }
    void TearDown() override {
        if (m_pEdit) m_pEdit->Release();
        CloseWnd();
        CRenderTest::TearDown();
    }
    void WriteTable(const std::string& name,
                    const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs) {
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/" + name, guitest::LocTableBytes(pairs));
    }
    std::string Text() { return Narrow(m_pEdit->GetText()); }
    CGUIEditString3* m_pEdit = nullptr;
};

} // namespace

TEST_P(CEditTest, TypingKeepsWithinTheLimitAndTheGlyphs) {
    TOwned<CGUIEditString3> fresh(new CGUIEditString3);
    guitest::ExpectNewControl(fresh.get(), "edit_", 12, 38);
    EXPECT_TRUE(fresh->HasFocus());
    EXPECT_TRUE(fresh->OnChar(u'A', 1, 0)); // no font: swallowed
    EXPECT_EQ(Narrow(fresh->GetText()), "");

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
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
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

// Stroke 4 draws four diagonal outline copies in the stroke colour and stroke 8 four more straight
// ones, all before the text itself; without a stroke only the text is drawn.
TEST_P(CEditTest, StrokedTextDrawsItsOutlineCopiesFirst) {
    auto data = rendertest::ReadFontData(renderfix::TenPixelFont(), u"rec");
    auto font = TRefPtr<rendertest::CRecordingFont>::Adopt(new rendertest::CRecordingFont);
    ASSERT_TRUE(font->Create(m_pRenderer, data.Get()));
    guitest::CFontHolder* holder = guitest::AddFontHolder(m_pWnd, font.Get());
    auto* edit = new CGUIEditString3;
    holder->AddChild(edit);
    edit->Release();
    edit->m_strFontName.Assign(u"Font");
    edit->UpdateFont();
    ASSERT_EQ(edit->PeekFont(), font.Get());
    edit->m_rcTextArea = CGRect{10, 20, 110, 60, 0};
    edit->m_dwFontColor = 0xFF112233u;
    edit->m_dwFontShadowColor = 0xFF445566u;
    ASSERT_TRUE(edit->SetText(u"AB"));

    using Offsets = std::vector<std::pair<float, float>>;
    const Offsets diagonal = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const Offsets straight = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    Offsets eight = diagonal;
    eight.insert(eight.end(), straight.begin(), straight.end());
    const struct {
        int32_t params;
        Offsets outline;
    } cases[] = {{0, {}}, {0x400, diagonal}, {0x800, eight}, {0xC00, eight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        edit->m_dwFontTextParams = c.params;
        font->m_arrCalls.clear();
        ASSERT_TRUE(edit->Render(m_pRenderer));
        const auto& calls = font->m_arrCalls;
        ASSERT_EQ(calls.size(), c.outline.size() + 1);
        for (size_t i = 0; i < c.outline.size(); ++i) {
            EXPECT_EQ(calls[i].x, 10 + c.outline[i].first) << i;
            EXPECT_EQ(calls[i].y, 20 + c.outline[i].second) << i;
            EXPECT_EQ(calls[i].color, 0xFF445566u) << i;
            EXPECT_EQ(calls[i].text, u"AB");
        }
        EXPECT_EQ(calls.back().x, 10.0f);
        EXPECT_EQ(calls.back().y, 20.0f);
        EXPECT_EQ(calls.back().color, 0xFF112233u);
    }
    // An empty text draws no copies and no text, only the caret.
    ASSERT_TRUE(edit->SetText(u""));
    edit->m_dwFontTextParams = 0x800;
    font->m_arrCalls.clear();
    ASSERT_TRUE(edit->Render(m_pRenderer));
    EXPECT_TRUE(font->m_arrCalls.empty());
}

// The focus follows the owning container: the window hands it to the field pressed last, takes it
// away when the window is deactivated and gives it back on activation; keys reach that field only.
TEST_P(CEditTest, FocusFollowsTheOwningContainer) {
    m_handler.Detach();
    m_pEdit->Release();
    m_pWnd->Clear();
    m_pWnd->Release();
    m_pWnd = nullptr;
    m_pEdit = nullptr;

    CGUIWnd3* listed = guitest::ListNewWnd(m_pManager, u"w");
    ASSERT_NE(listed, nullptr);
    CGUIEditString3* fields[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* e = new CGUIEditString3;
        e->SetID(i == 0 ? u"first" : u"second");
        e->m_strFontName.Assign(u"Font");
        e->m_rcTextArea = CGRect{float(100 * i), 0, float(100 * i + 50), 20, 0};
        ASSERT_TRUE(listed->AddChild(e));
        e->UpdateFont();
        e->Release();
        fields[i] = e;
    }
    m_pManager->EnableWindowInput(true);
    listed->OnActivate();
    EXPECT_TRUE(fields[0]->HasFocus());
    EXPECT_EQ(listed->PeekFocusChild(), fields[0]);

    m_pManager->OnMouseLBtnDown(CGVec2(110, 10), 1);
    m_pManager->OnMouseLBtnUp(CGVec2(110, 10), 0);
    EXPECT_FALSE(fields[0]->HasFocus());
    EXPECT_TRUE(fields[1]->HasFocus());
    ASSERT_EQ(m_pManager->PeekKeyboardWnd(), listed);
    m_pManager->OnChar(u'B', 1, 0);
    EXPECT_EQ(Narrow(fields[0]->GetText()), "");
    EXPECT_EQ(Narrow(fields[1]->GetText()), "B");

    // A press where no window is deactivates the window: no field keeps the focus.
    m_pManager->OnMouseLBtnDown(CGVec2(500, 500), 1);
    EXPECT_EQ(m_pManager->PeekActiveWnd(), nullptr);
    EXPECT_FALSE(fields[0]->HasFocus());
    EXPECT_FALSE(fields[1]->HasFocus());
    // Activated again, the field that had it gets it back.
    m_pManager->ActivateWnd(listed);
    EXPECT_FALSE(fields[0]->HasFocus());
    EXPECT_TRUE(fields[1]->HasFocus());
    m_pManager->CloseWnd(listed);
}

INSTANTIATE_TEST_SUITE_P(Null, CEditTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
