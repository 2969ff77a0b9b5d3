// The story book on the real host and GUI manager: its pages inside the unlocked chapters, the saved
// place, the ways it opens and a broken story.
#include "tests/game/story_screens_fixture.h"

using namespace storytest;

namespace {

constexpr const char16_t* kBookChapters = u"wnd_story\\tabctrl_tabs\\container_story\\tabctrl_chapters";

// A control that keeps the level frame its window hands down.
class CFrameRecorder : public CGUIControl3 {
public:
    int32_t GetClassID() override { return 0x7FD; }
    void SetLevelFrame(DI20::CGLevelFrame* frame) override { this->frame = frame; }
    DI20::CGLevelFrame* frame = nullptr;
};

// "story.xml": each chapter has two pages, on the templates "page_a" and "page_b".
std::vector<uint8_t> StoryXml(int chapters) {
    std::string xml = "<STORY>";
    for (int c = 0; c < chapters; ++c) {
        xml += "<CHAPTER>";
        for (int p = 0; p < 2; ++p) {
            const std::string at = std::to_string(c) + "." + std::to_string(p);
            xml += std::string("<PAGE template=\"page_") + (p == 0 ? "a" : "b") + "\" title=\"Chapter " + at +
                   "\"><TEXT ctrl_id=\"txt_1\">Text " + at + "</TEXT></PAGE>";
        }
        xml += "</CHAPTER>";
    }
    return gametest::Utf16Bytes(xml + "</STORY>");
}

// The book's page as shown: title|text|arrows, where a disabled left arrow shows as an L and a
// disabled right arrow as an R.
std::string BookPage(CGUIControl3* wnd) {
    auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(PeekControlPath(wnd, kBookChapters));
    std::string view;
    if (tabs != nullptr && tabs->m_strActiveSheetName.HasText()) {
        const std::u16string path =
            std::u16string(kBookChapters) + u"\\" + tabs->m_strActiveSheetName.GetText();
        if (CGUIControl3* page = PeekControlPath(wnd, path.c_str())) {
            for (const char16_t* id : {u"stext_chapter", u"txt_1"}) {
                const char16_t* text = page->GetChildText(id);
                view += (text != nullptr ? DI20::Utf16ToUtf8(text) : "") + "|";
            }
        }
    }
    for (const auto& [path, mark] :
         {std::pair{u"wnd_story\\tabctrl_tabs\\container_story\\btn_left", 'L'},
          std::pair{u"wnd_story\\tabctrl_tabs\\container_story\\btn_right", 'R'}}) {
        CGUIControl3* button = PeekControlPath(wnd, path);
        view += button != nullptr && (button->GetStateFlags() & DI20::GUI_STATE_DISABLED) ? mark : '-';
    }
    return view;
}

} // namespace

class CStoryBookTest : public CStoryScreensTest {
protected:
    // The book's window; "container_menu_only" starts shown or hidden and the window's sender
    // shows it from the menu and hides it from a level.
    void WriteBookWindow(bool menuPartShown) {
        CWindowBuilder book(u"wnd_story");
        auto* story = book.Container(u"container_story", book.Container(u"tabctrl_tabs"));
        auto* chapters = book.Control<DI20::CGUITabControl3>(u"tabctrl_chapters", story);
        for (const char16_t* sheet : {u"page_a", u"page_b"}) {
            auto* page = book.Container(sheet, chapters);
            page->ModifyGUIFlags(0, DI20::GUI_FLAG_GROUP);
            book.Text(u"stext_chapter", page);
            book.Text(u"txt_1", page);
        }
        book.Button(u"btn_left", story);
        book.Button(u"btn_right", story);
        for (const char16_t* id : {u"btn_right_ok", u"btn_btm_ok", u"btn_left_ok"})
            book.Button(id);
        book.Container(u"container_menu_only")
            ->ModifyGUIFlags(menuPartShown ? 0 : DI20::GUI_FLAG_VISIBLE,
                             menuPartShown ? DI20::GUI_FLAG_VISIBLE : 0);
        auto* sender = book.Control<DI20::CGUICmdSender3>(u"cmd_show_from_menu");
        ASSERT_NE(sender->PeekOnArray(), nullptr);
        ASSERT_NE(sender->PeekOffArray(), nullptr);
        for (const auto& [array, shown] :
             {std::pair{sender->PeekOnArray(), 1}, std::pair{sender->PeekOffArray(), 0}}) {
            auto* message = new DI20::CGUIMessage3CPI;
            message->m_msg.m_strCtrlID.Assign(u"wnd_story\\container_menu_only");
            message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
            message->m_msg.m_nSysCmdID = DI20::GUISC_Visible;
            message->m_msg.m_nFlags = shown;
            array->AppendMessage(message);
            message->Release();
        }
        ASSERT_TRUE(book.SaveTo(Data(), "wnd_story.gui3"));
    }
    // A book screen with a frame recorder in its window.
    struct SBook {
        CScriptedScreen<CGUIWndStoryBook> screen;
        DI20::TRefPtr<CFrameRecorder> recorder = DI20::TRefPtr<CFrameRecorder>::Adopt(new CFrameRecorder);
        bool menuPart = false;
        int32_t flags = 0;
        std::vector<std::string> pages;
        explicit SBook(IScreenHost& host) : screen(host) {
            screen.standIns.push_back({u"wnd_story", recorder.Get()});
        }
        // The first step: what opened, the page, then the test's moves, each followed by the page.
        void Script(std::vector<std::function<void(CScriptedScreen<CGUIWndStoryBook>&)>> moves) {
            screen.steps = {[this, moves](auto& s) {
                menuPart = s.PeekControl()->IsChildVisible(u"container_menu_only");
                flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
                pages.push_back(BookPage(s.PeekControl()));
                for (const auto& move : moves) {
                    move(s);
                    pages.push_back(BookPage(s.PeekControl()));
                }
            }};
        }
    };
};

TEST_F(CStoryBookTest, PagesStayInsideTheUnlockedChaptersAndThePlaceIsSaved) {
    WriteBookWindow(false);
    Write("prog/Common/data/story.xml", StoryXml(5));
    Start();
    CUserProfile& profile = *m_logic->PeekProfile();
    profile.m_book.Reset();
    profile.m_book.m_blListMode = true;
    profile.m_book.UnlockChapter(0);
    profile.m_book.UnlockChapter(1);
    profile.m_book.m_nPosition = 0;
    const auto press = [](const char16_t* id) { return [id](auto& s) { s.Command(id); }; };
    SBook book(*m_logic);
    book.Script({press(u"btn_left"), press(u"btn_right"), press(u"btn_right"), press(u"btn_right"),
                 press(u"btn_right"), press(u"btn_btm_ok"),
                 // Taken while the book scales out.
                 press(u"btn_left")});
    EXPECT_EQ(book.screen.Show(Manager(), true), 0);
    EXPECT_EQ(book.pages, (std::vector<std::string>{"Chapter 0.0|Text 0.0|L-", "Chapter 0.0|Text 0.0|L-",
                                                    "Chapter 0.1|Text 0.1|--", "Chapter 1.0|Text 1.0|--",
                                                    "Chapter 1.1|Text 1.1|-R", "Chapter 1.1|Text 1.1|-R",
                                                    "Chapter 1.1|Text 1.1|-R", "Chapter 1.0|Text 1.0|--"}));
    EXPECT_TRUE(book.menuPart);
    EXPECT_EQ(book.flags, static_cast<int32_t>(0x80000017u));
    EXPECT_EQ(book.recorder->frame, nullptr);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    EXPECT_EQ(book.screen.PeekBook(), nullptr);
    // The place where the book closed, in the profile and in its file.
    EXPECT_EQ(profile.m_book.m_nPosition, 1);
    EXPECT_EQ(profile.m_book.m_nPage, 0);
    CUserProfile back;
    ASSERT_TRUE(back.ReadFromFile(u"Profile_test.udt"));
    EXPECT_EQ(back.m_book.m_nPosition, 1);
    EXPECT_EQ(back.m_book.m_nPage, 0);
    EXPECT_EQ(back.m_book.GetUnlockedCount(), 2u);
    back.FreeLists();
}

TEST_F(CStoryBookTest, MenuLevelAndScenarioOpenTheBookAndWithoutAPlayerOnlyAMessage) {
    WriteBookWindow(true);
    Write("prog/Common/data/Level_Main.dat", gametest::LevelBytes(0x18));
    WriteTable("prog/Common/data/script.map",
               {{"yq_num_steps", "1"}, {"0_step_cmd", "book"}, {"0_step_data", "4"}});
    CWindowBuilder box(u"wnd_msgbox");
    box.Text(u"stext_caption");
    box.Text(u"stext_msgbox");
    box.Button(u"btn_ok");
    ASSERT_TRUE(box.SaveTo(Data(), "wnd_msgbox.wnd"));
    CMainLogic& logic = Start();
    // From the menu's button ("story.xml" is missing: no page and no way forward).
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_story"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    std::vector<std::string> seen;
    {
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_story", [&](DI20::CGUIWnd3& wnd) {
            seen.push_back(BookPage(&wnd) + (wnd.IsChildVisible(u"container_menu_only") ? " menu" : ""));
            CWindowSteps::Command(wnd, u"btn_left_ok");
        });
        PressMenu(m_real, u"btn_story");
        EXPECT_EQ(steps.Done(), 1u);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"-R menu"});
    // From a level: the window gets the root frame and the sender's "off" list.
    ASSERT_TRUE(LoadLevelFile(u"Level_Main.dat"));
    SBook book(*m_logic);
    book.Script({[](auto& s) { s.Key(c_nGUIMsg3_KeyEsc), s.Key(c_nGUIMsg3_KeyEsc); }});
    book.screen.Show(Manager(), false);
    EXPECT_EQ(book.recorder->frame, logic.PeekLevel()->PeekRootFrame());
    EXPECT_FALSE(book.menuPart);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    // The border's button.
    {
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_story", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Esc(wnd); });
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(u"btn_book");
        EXPECT_EQ(m_real.PeekBorder()->OnGUIMessage(message), 1);
        EXPECT_EQ(steps.Done(), 1u);
    }
    // The scenario's book step opens it after raising the reached chapters.
    {
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_story", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Command(wnd, u"btn_right_ok"); });
        logic.PeekProfile()->m_book.m_nOpened = 2;
        Play();
        logic.SetScenarioStepDue(false); // the table has no step after it
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_EQ(logic.PeekProfile()->m_book.m_nOpened, 4);
    }
    // Without a player: the message only.
    logic.SetCurrentProfile(nullptr);
    std::string message;
    CWindowSteps steps(m_logic);
    steps.Then(u"wnd_msgbox", [&](DI20::CGUIWnd3& wnd) {
        message = DI20::Utf16ToUtf8(wnd.GetChildText(u"stext_msgbox")) + " / " +
                  DI20::Utf16ToUtf8(wnd.GetChildText(u"stext_caption"));
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    EXPECT_EQ(m_real.ShowStoryBook(true), 0);
    EXPECT_EQ(message, "BookStory_closed / MsgBoxCap_story");
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}

TEST_F(CStoryBookTest, ABrokenStoryOpensOnNoPage) {
    WriteBookWindow(false);
    // Cut inside a page's text and in the middle of a UTF-16 unit.
    std::vector<uint8_t> broken = gametest::Utf16Bytes(
        "<STORY><CHAPTER><PAGE template=\"page_a\" title=\"Cut\"><TEXT ctrl_id=\"txt_1\">Te");
    broken.push_back(0x41);
    Write("prog/Common/data/story.xml", broken);
    Start();
    SBook book(*m_logic);
    book.Script({[](auto& s) { s.Command(u"btn_right"); }, [](auto& s) { s.Command(u"btn_left_ok"); }});
    EXPECT_EQ(book.screen.Show(Manager(), true), 0);
    ASSERT_EQ(book.pages.size(), 3u);
    for (const std::string& page : book.pages)
        EXPECT_EQ(page.find('|'), std::string::npos) << page;
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}
