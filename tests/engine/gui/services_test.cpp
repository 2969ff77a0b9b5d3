// The manager's services on a renderer: string tables from the data folder, the font cache, and
// tooltip templates written and read through the balloon's stand-in.
#include "engine/core/folders.h"
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_balloon_msg.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/img_font_r.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/support/file_write.h"
#include "tools/sampledata/font_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::Narrow;

namespace {

// Each test gets a fresh manager over the data folder. SetUp writes the text shader stubs, makes
// the folder and registers the control classes, all before the manager is created.
class CGuiServicesTest : public rendertest::CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        testsupport::WriteTextShaderStubs(m_strRoot + "/shaders");
        std::filesystem::create_directories(m_host.m_strDataFolder);
        RegisterGUIControlClasses();
        m_pManager = new CGUIManager3;
    }
    void TearDown() override {
        // The manager is cleaned up and released before the base teardown runs.
        m_pManager->CleanUp();
        m_pManager->Release();
        CRenderTest::TearDown();
    }
    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) {
        guitest::WriteFileBytes(m_host.m_strDataFolder + "/" + name, bytes);
    }
    void WriteTable(const std::string& name,
                    const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs) {
        WriteData(name, guitest::LocTableBytes(pairs));
    }
    // Creates the renderer and binds the manager to it with the data folder, whose path is widened
    // one char to one char16_t. If Create fails, the call returns false without binding.
    bool Bind() {
        CGERenderer* renderer = Create();
        const std::u16string data(m_host.m_strDataFolder.begin(), m_host.m_strDataFolder.end());
        return renderer && m_pManager->Bind(renderer, nullptr, data.c_str());
    }
    // A listed window holding one container "leaf" (borrowed).
    CGUIWnd3* AddWindow() {
        // The window goes through ReadWndThrough, and the extra reference that call returns is
        // dropped at once. Callers therefore hold a borrowed pointer and must not release it.
        auto* wnd = new CGUIWnd3;
        wnd->SetID(u"w");
        guitest::AddContainer(wnd, u"leaf");
        CGUIWnd3* read = guitest::ReadWndThrough(m_pManager, wnd, 0);
        if (read) read->Release();
        return read;
    }

    CGUIManager3* m_pManager = nullptr;
};

// Notes, at each device event of its window, whether the font still has its effect.
class CResourceWatcher : public CTestHandler {
public:
    // Records, at free and at recreate, whether the font still has its effect; m_pFont must be set
    // before any device event reaches the window.
    int32_t OnFreeResources(CGERenderer*, int32_t) override {
        m_arrSeen.push_back(m_pFont->GetEffect() != nullptr);
        return 0;
    }
    void OnRecreateResources(CGERenderer*, int32_t) override {
        m_arrSeen.push_back(m_pFont->GetEffect() != nullptr);
    }
    CGImgFontR* m_pFont = nullptr;
    std::vector<bool> m_arrSeen;
};

} // namespace

// Two tables are merged into one lookup. Each successful load sends the window one "loc" event,
// and a missing file fails without one.
TEST_P(CGuiServicesTest, TablesMergeAndTellTheWindows) {
    WriteTable("fonts.loc",
               {{u"Font_big", u"font.fnt"}, {u"Font_alias", u"font.fnt"}, {u"Font_none", u"none.fnt"}});
    WriteTable("strings.loc", {{u"Title", u"Hello"}, {u"Count", u"12"}});
    // The font file holds one range, the letter A only, with a single 2 × 2 glyph.
    renderfix::FontSpec spec;
    renderfix::RangeSpec range;
    range.first = u'A';
    range.last = u'A';
    range.glyphs.push_back(renderfix::GlyphSpec{0, 0, 2, 2, 0, 0, 0});
    spec.ranges.push_back(range);
    WriteData("font.fnt", renderfix::WriteFont(spec));
    ASSERT_TRUE(Bind());
    CGUIWnd3* wnd = AddWindow();
    ASSERT_NE(wnd, nullptr);
    CResourceWatcher h;
    h.Attach(wnd);

    ASSERT_TRUE(m_pManager->LoadLocTable(u"fonts.loc", false));
    ASSERT_TRUE(m_pManager->LoadLocTable(u"strings.loc", true));
    EXPECT_FALSE(m_pManager->LoadLocTable(u"missing.loc", true));
    EXPECT_EQ(h.m_arrEvents, (std::vector<std::string>{"loc", "loc"}));
    EXPECT_EQ(Narrow(m_pManager->GetLocString(u"Font_big")), "font.fnt");
    EXPECT_EQ(Narrow(m_pManager->GetLocString(u"Title")), "Hello");
    // A key with no entry comes back as itself.
    EXPECT_EQ(Narrow(wnd->GetLocString(u"Nope")), "Nope");
    // GetLocInt parses the text, so "12" gives 12 and "Hello" gives 0.
    EXPECT_EQ(m_pManager->GetLocInt(u"Count"), 12);
    EXPECT_EQ(m_pManager->GetLocInt(u"Title"), 0);

    // GetFont caches by file: a repeated key and an alias naming the same file both return one
    // object. Each non-null result holds a reference that is released at the end.
    CGImgFontR* big = m_pManager->GetFont(u"Font_big");
    ASSERT_NE(big, nullptr);
    CGImgFontR* again = m_pManager->GetFont(u"Font_big");
    CGImgFontR* alias = wnd->GetFont(u"Font_alias");
    EXPECT_EQ(again, big);
    EXPECT_EQ(alias, big);
    // A font file that does not exist gives null, on the second ask as well, and so does a null
    // key.
    EXPECT_EQ(m_pManager->GetFont(u"Font_none"), nullptr);
    EXPECT_EQ(m_pManager->GetFont(u"Font_none"), nullptr);
    EXPECT_EQ(m_pManager->GetFont(nullptr), nullptr);

    // Labels: keys show their texts, other strings themselves; a language change re-reads the
    // texts of labels with a text ID only.
    auto* byText = new CGUIStaticText3;
    // The window keeps the labels after the test drops its own references.
    auto* byId = new CGUIStaticText3;
    wnd->AddChild(byText);
    wnd->AddChild(byId);
    byText->Release();
    byId->Release();
    // zzz is not a key and shows as itself; Title is a key and shows Hello.
    byText->SetText(u"zzz");
    EXPECT_EQ(Narrow(byText->GetText()), "zzz");
    byText->SetText(u"Title");
    EXPECT_EQ(Narrow(byText->GetText()), "Hello");
    CEditParamValue id;
    id.SetString(u"Title");
    ASSERT_TRUE(byId->SetParam(u"m_strTextID", id));
    EXPECT_EQ(Narrow(byId->GetText()), "Hello");
    // After the table is rewritten and reloaded, only the label bound by m_strTextID shows
    // Bonjour; the one set by SetText keeps Hello.
    WriteTable("strings.loc", {{u"Title", u"Bonjour"}});
    ASSERT_TRUE(m_pManager->LoadLocTable(u"strings.loc", true));
    EXPECT_EQ(Narrow(byId->GetText()), "Bonjour");
    EXPECT_EQ(Narrow(byText->GetText()), "Hello");

    // The back box hugs the text from the left edge, centred or not.
    CEditParamValue fontName;
    fontName.SetString(u"Font_big");
    // Naming the font by its key hands the label the cached object.
    ASSERT_TRUE(byText->SetParam(u"m_strFontName", fontName));
    ASSERT_EQ(byText->PeekFont(), big);
    byText->SetText(u"AAAAAAAAAAAAAAAAAAAA");
    // Both values of the first text-parameter bit give the same box.
    for (int32_t flags : {0, 0x1}) {
        byText->m_dwFontTextParams = flags;
        const CGRect box = byText->GetBackBox();
        EXPECT_EQ(box.left, -132.0f);
        EXPECT_EQ(box.right, -84.0f);
        EXPECT_EQ(box.top, -132.0f);
    }
    EXPECT_EQ(byText->GetTextHeight(), 20);
    byText->m_blDrawBack = true;
    byText->m_blShowRect = true;
    // Drawing the back and the rectangle needs a renderer; a null one makes Render fail.
    EXPECT_TRUE(byText->Render(m_pRenderer));
    EXPECT_FALSE(byText->Render(nullptr));

    // On a device loss the windows free before the fonts, and the fonts come back first.
    h.m_pFont = big;
    ASSERT_NE(big->GetEffect(), nullptr);
    m_pManager->OnFreeResources(m_pRenderer, 17);
    EXPECT_EQ(big->GetEffect(), nullptr);
    m_pManager->OnRecreateResources(m_pRenderer, 17);
    EXPECT_NE(big->GetEffect(), nullptr);
    // The watcher saw the effect both times: at free the window ran before the font lost it, and
    // at recreate after the font had it back.
    EXPECT_EQ(h.m_arrSeen, (std::vector<bool>{true, true}));
    // Three releases for the three non-null GetFont results.
    big->Release();
    again->Release();
    alias->Release();
    // The handler is a local, so it is detached before the window outlives it.
    h.Detach();
}

// A template saved from one control's balloon is loaded by another control, which gets a balloon
// of its own with the saved values.
TEST_P(CGuiServicesTest, TooltipTemplatesTravelThroughTheDataFolder) {
    ASSERT_TRUE(Bind());
    CGUIWnd3* wnd = AddWindow();
    ASSERT_NE(wnd, nullptr);
    // Adopt takes over the reference that FindChild returns.
    TRefPtr<CGUIControl3> leaf = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"leaf"));
    ASSERT_TRUE(leaf);
    ASSERT_TRUE(leaf->EnableTooltip(true));
    auto* saved = dynamic_cast<CGUIBalonMsg3*>(leaf->PeekTooltipBalloon());
    ASSERT_NE(saved, nullptr);
    saved->m_fTextWidth = 55.0f;
    saved->m_frame.m_nAppendixType = 6;
    CEditParamValue run;
    run.m_nType = EPT_COMMAND;
    // Running the SysToolTip_Save command writes the balloon to tooltip_template.guidat in the
    // data folder.
    ASSERT_TRUE(leaf->SetParam(u"SysToolTip_Save", run));
    EXPECT_TRUE(std::filesystem::exists(m_host.m_strDataFolder + "/tooltip_template.guidat"));

    TRefPtr<CGUIControl3> other = TRefPtr<CGUIControl3>::Adopt(new guitest::CTestLeaf(u"other"));
    wnd->AddChild(other.Get());
    // WANT_TU is removed first, so the load can be seen to set it again.
    other->ModifyGUIFlags(GUI_FLAG_WANT_TU, 0);
    ASSERT_TRUE(other->LoadTooltipTemplate(u"tooltip_template.guidat"));
    EXPECT_TRUE(other->IsTooltipEnabled());
    EXPECT_TRUE(other->GetGUIFlags() & GUI_FLAG_WANT_TU);
    auto* balloon = dynamic_cast<CGUIBalonMsg3*>(other->PeekTooltipBalloon());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->m_fTextWidth, 55.0f);
    EXPECT_EQ(balloon->m_frame.m_nAppendixType, 6);
    EXPECT_EQ(balloon->PeekParent(), other.Get());
    // A missing file or a null name fails.
    EXPECT_FALSE(other->LoadTooltipTemplate(u"missing.guidat"));
    EXPECT_FALSE(other->LoadTooltipTemplate(nullptr));

    // The balloon follows the pointer and is kept on screen.
    CGRect screen;
    // KeepOnScreen fixes a position inside the screen; a pointer move to (5, 5) must leave the
    // balloon there.
    m_pManager->GetScreenRect(screen);
    balloon->SetPos(CGVec3{5, 37, 0});
    balloon->KeepOnScreen(screen);
    const CGVec3 kept = balloon->GetPos();
    other->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    other->OnMouseMove(5, 5, 0);
    EXPECT_EQ(balloon->GetPos().x, kept.x);
    EXPECT_EQ(balloon->GetPos().y, kept.y);
}

// Runs the suite on the Null backend only, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Null, CGuiServicesTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
