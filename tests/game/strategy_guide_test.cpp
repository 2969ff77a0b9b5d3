// The strategy guide on the real host and GUI manager: contents first, pages with their pictures,
// the page kept on reopening, a new player, and a missing or broken document.
#include "tests/game/story_screens_fixture.h"

using namespace storytest;

namespace {

// Three chapters, the last without pages: "Intro" with one page of three pictures, "Walk" with a
// page of four and a page whose pictures name a place outside the six, a missing file and place 5.
std::vector<uint8_t> GuideXml() {
    // Builds one self-closing picture tag, so each page lists its pictures in the order it names
    // their places.
    const auto img = [](const char* file, const char* place) {
        return std::string("<img src=\"") + file + "\" position=\"" + place + "\"/>";
    };
    // The contents hold the title and one row per chapter, in the same order as the chapters that
    // follow, so a row's index is also its chapter's index.
    std::string xml =
        "<toc><h2>The Guide</h2><ul><li>Intro</li><li>Walk</li><li>Empty</li></ul></toc><guide>";
    // Intro's page has three pictures and a two-line list, which the expected view shows as places
    // 012 and "3:2".
    xml += "<chapter><h2>Intro</h2><page>" + img("p.png", "0") + img("p.png", "1") + img("p.png", "2") +
           "<ul><li>one</li><li>two</li></ul></page></chapter>";
    // Walk's second page names place 7, which is past places 0 to 5, and gone.png, which is never
    // written; only place 5 is expected to show.
    xml += "<chapter><h2>Walk</h2><page>" + img("p.png", "0") + img("p.png", "1") + img("p.png", "2") +
           img("p.png", "3") + "<ul><li>a</li></ul></page><page>" + img("p.png", "7") + img("gone.png", "4") +
           img("p.png", "5") + "<ul><li>b</li><li>c</li><li>d</li></ul></page></chapter>";
    // The Empty chapter has no pages, so choosing it is expected to leave the contents on screen.
    return gametest::Utf16Bytes(xml + "<chapter><h2>Empty</h2></chapter></guide>");
}

// The guide as shown. Contents: "toc:<title>:<row>=<value>,...". A page: "<chapter> #<number>
// <places shown, - for hidden><big pictures> <3 or 6: the text list shown>:<lines> <P: prev
// disabled><N: next disabled>".
std::string GuideView(CGUIControl3* wnd) {
    // Yields an empty string when the control or its text is absent, so a missing control shows as
    // a blank field rather than a crash.
    const auto text = [&](const char16_t* path) {
        CGUIControl3* control = PeekControlPath(wnd, path);
        const char16_t* value = control != nullptr ? control->GetText() : nullptr;
        return value != nullptr ? DI20::Utf16ToUtf8(value) : std::string();
    };
    // A control counts as shown only if it exists and carries the visible flag.
    const auto shown = [&](const std::u16string& path) {
        CGUIControl3* control = PeekControlPath(wnd, path.c_str());
        return control != nullptr && (control->GetGUIFlags() & DI20::GUI_FLAG_VISIBLE) != 0;
    };
    // Exactly one of the two containers must be visible; any other state collapses to a marker
    // that matches no expected view.
    if (wnd->IsChildVisible(u"container_toc") == wnd->IsChildVisible(u"container_ch"))
        return "(both or none)";
    if (wnd->IsChildVisible(u"container_toc")) {
        std::string view = "toc:" + text(u"wnd_strategyguide\\container_toc\\stext_toc") + ":";
        auto* list = dynamic_cast<DI20::CGUIStrList3*>(
            PeekControlPath(wnd, u"wnd_strategyguide\\container_toc\\strlist_content"));
        for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i)
            view += DI20::Utf16ToUtf8(list->GetString(i)) + ",";
        // Expected contents never end with " selected", so after any move no contents row may stay
        // selected.
        if (list != nullptr && list->GetSelected() != -1) view += " selected";
        return view;
    }
    const std::u16string page = u"wnd_strategyguide\\container_ch\\";
    std::string view = text(u"wnd_strategyguide\\container_ch\\stext_chapter") + " #" +
                       text(u"wnd_strategyguide\\container_ch\\stext_pagenum") + " ";
    // The first pass writes the six small places and the second the six big pictures, each as a
    // group of six characters followed by a space.
    for (const bool big : {false, true}) {
        for (char16_t n = u'0'; n < u'6'; ++n) {
            const std::u16string path =
                big ? page + u"hidepanel_big_img\\tabctrl_imgs\\blcont_img_" + n + u"\\file_img_big"
                    : page + u"file_img_place_" + n;
            // A shown picture writes its place digit and a hidden one writes '-', so for example
            // "0123--" means places 0 to 3 are shown.
            view += shown(path) ? static_cast<char>(n) : '-';
        }
        view += ' ';
    }
    // Only the visible list is reported; the expected views show the page type choosing "3:" or
    // "6:".
    for (const char16_t* list : {u"multistrlist_text_3", u"multistrlist_text_6"}) {
        if (!shown(page + list)) continue;
        auto* lines = dynamic_cast<DI20::CGUIMultiStrList3*>(PeekControlPath(wnd, (page + list).c_str()));
        // Comparing with a u16string compares contents, not pointers; -1 marks a visible control
        // that is not a multi-string list.
        view += std::string(list == std::u16string(u"multistrlist_text_3") ? "3:" : "6:") +
                std::to_string(lines != nullptr ? lines->GetCount() : -1) + " ";
    }
    for (const auto& [button, mark] : {std::pair{u"btn_prev", 'P'}, std::pair{u"btn_next", 'N'}}) {
        CGUIControl3* control = PeekControlPath(wnd, (page + button).c_str());
        // P or N is written only when that button is disabled; "--" means both can be pressed.
        view += control != nullptr && (control->GetStateFlags() & DI20::GUI_STATE_DISABLED) ? mark : '-';
    }
    return view;
}

// A row of the contents chosen: its text as the user command, its index as the value word.
void ChooseChapter(CGUIControl3* wnd, const char16_t* row, int32_t index) {
    // The row text goes as the string argument and the index as the value. The test sends an empty
    // text with index 1 and expects the contents to stay, so the text is not ignored.
    wnd->PostMessage(u"strlist_content", c_nGUIMsg3_Command, 0, row, index);
}

} // namespace

class CStrategyGuideTest : public CStoryScreensTest {
protected:
    // Writes a window with every control path that GuideView peeks and a 4x4 picture at p.png, so
    // that only gone.png is missing.
    void WriteGuideWindow() {
        CWindowBuilder guide(u"wnd_strategyguide");
        auto* page = guide.Container(u"container_ch");
        guide.Text(u"stext_chapter", page);
        guide.Text(u"stext_pagenum", page);
        // Big pictures sit at hidepanel_big_img, then tabctrl_imgs, then blcont_img_n, then
        // file_img_big, matching the path GuideView builds.
        auto* pictures = guide.Container(u"tabctrl_imgs", guide.Container(u"hidepanel_big_img", page));
        for (char16_t n = u'0'; n < u'6'; ++n) {
            guide.Control<DI20::CGUIFileImage3>((std::u16string(u"file_img_place_") + n).c_str(), page);
            guide.Control<DI20::CGUIFileImage3>(
                u"file_img_big", guide.Container((std::u16string(u"blcont_img_") + n).c_str(), pictures));
        }
        guide.Control<DI20::CGUIMultiStrList3>(u"multistrlist_text_3", page);
        guide.Control<DI20::CGUIMultiStrList3>(u"multistrlist_text_6", page);
        for (const char16_t* id : {u"btn_prev", u"btn_next", u"btn_back_toc"})
            guide.Button(id, page);
        auto* contents = guide.Container(u"container_toc");
        guide.Text(u"stext_toc", contents);
        guide.Control<DI20::CGUIStrList3>(u"strlist_content", contents);
        guide.Button(u"btn_close");
        // ASSERT_TRUE in a void method only returns from it, so a failed save stops window setup
        // but not the calling test.
        ASSERT_TRUE(guide.SaveTo(Data(), "wnd_strategyguide.wnd"));
        Write("prog/Common/data/p.png", gfxfix::WritePng(gfxfix::MakePicture(4, 4), gfxfix::PngKind::Rgba8));
    }
    // Shows the guide; each move is followed by the view, the first view taken before them.
    std::vector<std::string> Browse(std::vector<std::function<void(CGUIControl3*)>> moves,
                                    int32_t* closing = nullptr) {
        CScriptedScreen<CGUIWndStrategyGuide> screen(*m_logic);
        std::vector<std::string> views;
        int32_t flags = 0;
        // All moves run inside the single step while the window is open; every move adds one view,
        // so the result has one more entry than there are moves.
        screen.steps = {[&](auto& s) {
            // The flags are read while the window exists; they are compared after Show returns.
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            views.push_back(GuideView(s.PeekControl()));
            for (const auto& move : moves) {
                move(s.PeekControl());
                views.push_back(GuideView(s.PeekControl()));
            }
        }};
        const int32_t result = screen.Show(Manager());
        if (closing != nullptr) *closing = result;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000017u));
        // Once Show returns, the manager must hold no windows, so closing leaves nothing behind.
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        return views;
    }
    static std::function<void(CGUIControl3*)> Press(const char16_t* id) {
        return [id](CGUIControl3* wnd) { wnd->PostMessage(id, c_nGUIMsg3_Command, 0, nullptr, 0); };
    }
    static std::function<void(CGUIControl3*)> Esc() {
        return [](CGUIControl3* wnd) { wnd->PostMessage(nullptr, c_nGUIMsg3_KeyEsc, 0, nullptr, 0); };
    }
};

TEST_F(CStrategyGuideTest, ContentsFirstThenPagesWithTheirPicturesAndTheLastPageOnReopening) {
    WriteGuideWindow();
    Write("prog/Common/data/guide.xml", GuideXml());
    CMainLogic& logic = Start();
    int32_t closing = 0;
    // The moves are: choose Empty, then an empty row, then Walk; go next, next, prev, prev; go
    // back to the contents; choose Walk again, next, and close.
    const std::vector<std::string> views = Browse(
        {[](CGUIControl3* wnd) { ChooseChapter(wnd, u"Empty", 2); },
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"", 1); },
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"Walk", 1); }, Press(u"btn_next"), Press(u"btn_next"),
         Press(u"btn_prev"), Press(u"btn_prev"), Press(u"btn_back_toc"),
         [](CGUIControl3* wnd) { ChooseChapter(wnd, u"Walk", 1); }, Press(u"btn_next"), Press(u"btn_close")},
        &closing);
    // Walk opens on "#2" because page numbers count on from Intro's single page. Choosing Walk a
    // second time opens its first page again, not the last one seen.
    const std::string contents = "toc:The Guide:Intro,Walk,Empty,";
    EXPECT_EQ(views, (std::vector<std::string>{
                         contents,
                         contents,
                         contents,
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Intro #1 012--- 012--- 3:2 P-",
                         contents,
                         "Walk #2 0123-- 0123-- 6:1 --",
                         "Walk #3 -----5 -----5 3:3 -N",
                         "Walk #3 -----5 -----5 3:3 -N",
                     }));
    EXPECT_EQ(closing, 1);
    const auto stored = [](const CUserProfile& profile) {
        return std::pair{profile.m_guide.GetChapter(), profile.m_guide.GetPage()};
    };
    // Chapter 1 and page 1 are indices: Walk's second page, the page the guide was closed on.
    EXPECT_EQ(stored(*logic.PeekProfile()), (std::pair{1, 1}));
    // Reopened, also with the profile read back from its file and the document gone from the disk
    // (it was loaded once for the run), through the border's button.
    EXPECT_EQ(Browse({Esc()}).front(), "Walk #3 -----5 -----5 3:3 -N");
    auto* back = new CUserProfile();
    ASSERT_TRUE(back->ReadFromFile(u"Profile_test.udt"));
    EXPECT_EQ(stored(*back), (std::pair{1, 1}));
    logic.SetCurrentProfile(back);
    // The document is deleted before the third opening, and the expected view is unchanged.
    ASSERT_TRUE(std::filesystem::remove(m_temp.Abs("prog/Common/data/guide.xml")));
    std::string view;
    CWindowSteps steps(m_logic);
    steps.Then(u"wnd_strategyguide", [&](DI20::CGUIWnd3& wnd) {
        view = GuideView(&wnd);
        CWindowSteps::Command(wnd, u"btn_close");
    });
    DI20::CGUIMessageRecord message;
    message.m_nMsgID = c_nGUIMsg3_Command;
    message.m_strCtrlID.Assign(u"btn_guide");
    // OnGUIMessage must return 1, and the one queued step must run: read the view, then close.
    EXPECT_EQ(m_real.PeekBorder()->OnGUIMessage(message), 1);
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_EQ(view, "Walk #3 -----5 -----5 3:3 -N");
}

TEST_F(CStrategyGuideTest, ClosedOnTheContentsANewPlayerKeepsThem) {
    WriteGuideWindow();
    Write("prog/Common/data/guide.xml", GuideXml());
    CMainLogic& logic = Start();
    EXPECT_EQ(Browse({Esc(), Esc()}).front(), "toc:The Guide:Intro,Walk,Empty,");
    // Closing on the contents stores chapter -1, and the next opening starts on the contents
    // again.
    EXPECT_EQ(logic.PeekProfile()->m_guide.GetChapter(), -1);
    EXPECT_EQ(Browse({Esc()}).front(), "toc:The Guide:Intro,Walk,Empty,");
}

TEST_F(CStrategyGuideTest, AMissingOrBrokenDocumentOpensOnNoPage) {
    WriteGuideWindow();
    // Cut inside a chapter's list and in the middle of a UTF-16 unit.
    std::vector<uint8_t> broken = gametest::Utf16Bytes("<toc><h2>Half</h2><ul><li>One</li><li>Tw");
    // The extra single byte gives an odd byte count, so the text ends in half a UTF-16 unit.
    broken.push_back(0x41);
    // The first pass has no document and the second has the broken one; Stop between passes makes
    // each Start load afresh.
    for (const bool present : {false, true}) {
        if (present) Write("prog/Common/data/guide.xml", broken);
        Start();
        const std::vector<std::string> views =
            Browse({[](CGUIControl3* wnd) { ChooseChapter(wnd, u"One", 0); }, Esc()});
        // Three views means the first view plus one view per move.
        ASSERT_EQ(views.size(), 3u);
        // Only the "toc:" prefix is checked, because the title and rows of a broken document are
        // not fixed.
        EXPECT_EQ(views[0].rfind("toc:", 0), 0u) << views[0];
        // Choosing "One" must leave the contents exactly as they were, because the document has no
        // pages to open.
        EXPECT_EQ(views[1], views[0]);
        Stop();
    }
}
