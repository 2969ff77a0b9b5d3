// The GUI manager with a live hosted level: its drawing and update passes around the windows,
// channel data and system commands sent from the GUI running their events in the level's logic,
// and the level's command announcements reaching every window.
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/sys_command.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/render/mouse_cursor.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/engine/scene/level_sound.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace guitest;

namespace {

TRefPtr<CGLogicEvent> FlagEvent(int32_t on) {
    auto e =
        TRefPtr<CGLogicEvent>::Adopt(static_cast<CGLogicEvent*>(CGEvent::CreateEvent(EGLEID_LogicEvent)));
    e->SetFrameAddr(EGEFA_Current);
    e->SetEventHandler(EGEH_LOID);
    e->SetLOID(u"lamp");
    e->m_nOn = on;
    return e;
}

// A control that notes the level's command announcements.
class CCommandLeaf : public CTestLeaf {
public:
    void OnSysCommandEnabled(const char16_t* id) override { notes.push_back(u"+" + std::u16string(id)); }
    void OnSysCommandDisabled(const char16_t* id) override { notes.push_back(u"-" + std::u16string(id)); }
    std::vector<std::u16string> notes;
};

// A level object that notes its drawing and updates in the shared log.
class CNotingObject : public CGActiveRectLevelObject {
public:
    CNotingObject(std::vector<std::string>* log, const char* tag) : m_pLog(log), m_strTag(tag) {}
    bool Render(CGERenderer*) override {
        m_pLog->push_back(m_strTag + ":render");
        return true;
    }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override {
        m_pLog->push_back(m_strTag + ":update");
        return CGActiveRectLevelObject::OnTimeUpdate(tickId, dt);
    }
    std::vector<std::string>* m_pLog;
    std::string m_strTag;
};

// A level object that notes the presses it is given and answers as told.
class CPressedObject : public CGActiveRectLevelObject {
public:
    bool OnMouseLBtnDown(float, float, uint32_t) override {
        calls.push_back("down");
        return answer;
    }
    bool OnMouseLBtnDownUnderGUI(float, float, uint32_t) override {
        calls.push_back("under");
        return answer;
    }
    bool IsInputConsumed() override { return answer; }
    std::vector<std::string> calls;
    bool answer = true;
};

// A level object that notes moves, presses and cursor questions in a shared log as "<tag>.<call>",
// answers moves and cursor questions as told, and may put an object on the level's cursor when
// pressed.
class CRoutedObject : public CGActiveRectLevelObject {
public:
    CRoutedObject(std::vector<std::string>* log, const char* tag) : m_pLog(log), m_strTag(tag) {
        m_nAvailableFlags = 0xFFFFFFFFu;
        m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_WantUI |
                   EGLevObjFlags_ChangeMouseCursor | EGLevObjFlags_ConvertDropToClick;
        m_rcActiveRect = CGRect{-100, -100, 100, 100, 0};
    }
    bool OnMouseOver(float, float, uint32_t) override { return Note("over", takesMove); }
    bool OnMouseMoveUnderGUI(float, float, uint32_t) override { return Note("underMove", false); }
    bool UpdateMouseCursor(float, float, uint32_t) override { return Note("cursor", choosesCursor); }
    bool OnMouseLBtnDown(float, float, uint32_t) override {
        if (carry && vm) vm->AttachCursorObject(carry, nullptr);
        return Note("down", true);
    }
    bool IsInputConsumed() override { return true; }
    bool Note(const char* call, bool answer) {
        m_pLog->push_back(m_strTag + "." + call);
        return answer;
    }
    std::vector<std::string>* m_pLog;
    std::string m_strTag;
    bool takesMove = false;
    bool choosesCursor = false;
    CGLogicVM* vm = nullptr;
    CGLevelObject* carry = nullptr; // put on the cursor at each press when set
};

// A window's child that notes the cursor questions in the shared log and answers as told.
class CCursorLeaf : public CTestLeaf {
public:
    explicit CCursorLeaf(std::vector<std::string>* log) : CTestLeaf(u"cursor_leaf"), m_pLog(log) {
        ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    }
    int32_t UpdateMouseCursor(float, float, uint32_t) override {
        m_pLog->push_back("leaf.cursor");
        return choosesCursor ? GUI_HIT_CURSOR : 0;
    }
    std::vector<std::string>* m_pLog;
    bool choosesCursor = false;
};

class CManagerLevelTest : public rendertest::CRenderTest {
protected:
    void SetUp() override {
        rendertest::CRenderTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        RegisterGUIControlClasses();
        RegisterBaseObjectClasses();
        m_gui = new CGUIManager3;
        ASSERT_TRUE(m_gui->Bind(m_pRenderer, nullptr, nullptr));
        for (const char16_t* id : {u"wnd_a", u"wnd_b"}) {
            auto* wnd = new CGUIWnd3;
            wnd->SetID(id);
            CGUIWnd3* listed = guitest::ReadWndThrough(m_gui, wnd, 0);
            ASSERT_NE(listed, nullptr);
            auto* leaf = new CCommandLeaf;
            leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_TU);
            listed->ModifyGUIFlags(0, GUI_FLAG_WANT_TU);
            ASSERT_TRUE(listed->AddChild(leaf));
            leaf->Release();
            m_leaves.push_back(leaf);
            listed->Release();
        }

        m_level = new CGLevel;
        auto* root = new CGLevelFrame;
        root->m_strName.Assign(u"root");
        root->m_blOnDemandLoading = false;
        auto* templates = new CGLevelFrame;
        templates->m_strName.Assign(u"templates");
        m_level->SetRootFrame(root);
        m_level->SetTemplatesFrame(templates);
        m_level->SetLogicVM(TRefPtr<CGLogicVM>::Adopt(new CGLogicVM()));
        ASSERT_TRUE(m_level->PeekLogicVM()->Init(root, templates));
        m_lamp = new CGActiveRectLevelObject;
        m_lamp->SetID(u"lamp");
        m_lamp->m_nAvailableFlags = 0xFFFFFFFFu;
        m_lamp->m_nFlags = 0;
        root->AddChild(m_lamp);
        m_lamp->Release();
        root->Release();
        templates->Release();
        ASSERT_TRUE(m_level->SetActiveFrame(u"root\\"));
        m_gui->SetLevel(m_level);
    }
    void TearDown() override {
        m_gui->SetLevel(nullptr);
        m_level->CleanUp();
        m_level->Release();
        m_gui->CleanUp();
        m_gui->Release();
        rendertest::CRenderTest::TearDown();
    }
    // An object of the root frame that notes what happens to it.
    void AddNoting(const char* tag, uint32_t flags) {
        auto* o = new CNotingObject(&m_log, tag);
        o->SetID(u"noting");
        o->m_nAvailableFlags = 0xFFFFFFFFu;
        o->m_nFlags = flags;
        m_level->PeekRootFrame()->AddChild(o);
        o->Release();
    }

    CGUIManager3* m_gui = nullptr;
    CGLevel* m_level = nullptr;
    CGActiveRectLevelObject* m_lamp = nullptr;
    std::vector<CCommandLeaf*> m_leaves;
    std::vector<std::string> m_log;
};

TEST_P(CManagerLevelTest, TheLevelIsDrawnAroundTheWindowsAndUpdatedAfterThem) {
    constexpr uint32_t kShown = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_WantTU;
    AddNoting("scene", kShown);
    AddNoting("top", kShown | EGLevObjFlags_DrawOverGUI);
    for (CCommandLeaf* leaf : m_leaves) {
        leaf->m_fnOnRender = [this] { m_log.push_back("wnd:render"); };
        leaf->m_fnOnUpdate = [this] { m_log.push_back("wnd:update"); };
    }
    // The level's own pass draws every object, those over the GUI included; its top layer draws
    // those again over the windows. A frame updates its objects from the last to the first.
    const struct {
        int32_t cleared;
        std::vector<std::string> drawn;
        std::vector<std::string> updated;
    } cases[] = {
        {0,
         {"scene:render", "top:render", "wnd:render", "wnd:render", "top:render"},
         {"wnd:update", "wnd:update", "top:update", "scene:update"}},
        {GUI_MGR_LEVEL_DRAW,
         {"wnd:render", "wnd:render", "top:render"},
         {"wnd:update", "wnd:update", "top:update", "scene:update"}},
        {GUI_MGR_LEVEL_TOP_DRAW,
         {"scene:render", "top:render", "wnd:render", "wnd:render"},
         {"wnd:update", "wnd:update", "top:update", "scene:update"}},
        {GUI_MGR_LEVEL_UPDATE,
         {"scene:render", "top:render", "wnd:render", "wnd:render", "top:render"},
         {"wnd:update", "wnd:update"}},
    };
    const int32_t all = m_gui->GetFlags();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cleared);
        m_gui->ModifyFlags(0, all);
        m_gui->ModifyFlags(c.cleared, 0);
        m_log.clear();
        EXPECT_TRUE(m_gui->Render());
        EXPECT_EQ(m_log, c.drawn);
        m_log.clear();
        m_gui->Update(0.1f);
        EXPECT_EQ(m_log, c.updated);
    }
}

TEST_P(CManagerLevelTest, ChannelDataAndCommandsRunInTheLevel) {
    auto packet = TRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData);
    packet->m_arrEvents.AppendRef(FlagEvent(EGLevObjFlags_Visible).Get());
    packet->m_nMethod = EGCDM_Send;
    EXPECT_TRUE(m_gui->SendChanelDataToLevel(nullptr, packet.Get()));
    EXPECT_TRUE(m_lamp->m_nFlags & EGLevObjFlags_Visible);

    // A command of the level, announced to every window when it is set.
    auto* command = new CGSysCommand;
    command->SetCmdID(u"SysCmd_BtnHelp");
    command->GetEventsArray()->Append(FlagEvent(EGLevObjFlags_Enable).Get());
    ASSERT_TRUE(m_level->SetSysCommand(command));
    command->Release();
    for (CCommandLeaf* leaf : m_leaves)
        EXPECT_EQ(leaf->notes, std::vector<std::u16string>{u"+SysCmd_BtnHelp"});
    EXPECT_FALSE(m_lamp->m_nFlags & EGLevObjFlags_Enable);
    EXPECT_TRUE(m_gui->ExecLevelSysCommand(u"SysCmd_BtnHelp"));
    EXPECT_TRUE(m_lamp->m_nFlags & EGLevObjFlags_Enable);
    EXPECT_FALSE(m_gui->ExecLevelSysCommand(u"SysCmd_Other"));
    // A one-time command is disabled by its run, and the windows hear of it.
    auto* once = new CGSysCommand;
    once->SetCmdID(u"SysCmd_Once");
    once->SetCmdFlags(EGSCF_OneTime);
    once->GetEventsArray()->Append(FlagEvent(EGLevObjFlags_Visible).Get());
    ASSERT_TRUE(m_level->SetSysCommand(once));
    once->Release();
    EXPECT_TRUE(m_gui->ExecLevelSysCommand(u"SysCmd_Once"));
    EXPECT_FALSE(m_gui->ExecLevelSysCommand(u"SysCmd_Once"));
    for (CCommandLeaf* leaf : m_leaves)
        EXPECT_EQ(leaf->notes.back(), u"-SysCmd_Once");

    // Without a level both answer false.
    m_gui->SetLevel(nullptr);
    EXPECT_FALSE(m_gui->SendChanelDataToLevel(nullptr, packet.Get()));
    EXPECT_FALSE(m_gui->ExecLevelSysCommand(u"SysCmd_BtnHelp"));
}

// Presses between the windows and the level: where no window is, the level's objects get the
// press; a window that catches it leaves them only the under-GUI press; an object drawn over
// the GUI that takes it ends the routing before any window; without window input the level
// gets every press.
TEST_P(CManagerLevelTest, PressesReachTheLevelAroundTheWindows) {
    m_gui->EnableLevelInput(true);
    m_gui->EnableWindowInput(true);
    auto* object = new CPressedObject;
    object->SetID(u"presser");
    object->m_nAvailableFlags = 0xFFFFFFFFu;
    object->m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_WantUI;
    object->m_rcActiveRect = CGRect{-100, -100, 100, 100, 0};
    m_level->PeekRootFrame()->AddChild(object);
    for (CCommandLeaf* leaf : m_leaves)
        leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI | GUI_FLAG_CATCH_UI);

    // No window at (50, 50): the object gets the press.
    m_gui->OnMouseLBtnDown(CGVec2(50, 50), 1);
    EXPECT_EQ(object->calls, std::vector<std::string>{"down"});
    EXPECT_EQ(m_leaves[0]->m_nPressed + m_leaves[1]->m_nPressed, 0);

    // A window's leaf at (5, 5) catches the press: the object is told it was under the GUI.
    object->calls.clear();
    EXPECT_TRUE(m_gui->OnMouseLBtnDown(CGVec2(5, 5), 1));
    EXPECT_EQ(object->calls, std::vector<std::string>{"under"});
    EXPECT_EQ(m_leaves[0]->m_nPressed + m_leaves[1]->m_nPressed, 1);

    // Drawn over the GUI and taking the press: true, and no window hears of it.
    object->calls.clear();
    object->m_nFlags |= EGLevObjFlags_DrawOverGUI;
    const int pressed = m_leaves[0]->m_nPressed + m_leaves[1]->m_nPressed;
    EXPECT_TRUE(m_gui->OnMouseLBtnDown(CGVec2(5, 5), 1));
    EXPECT_EQ(object->calls, std::vector<std::string>{"down"});
    EXPECT_EQ(m_leaves[0]->m_nPressed + m_leaves[1]->m_nPressed, pressed);

    // Without window input the windows are passed over and the level gets the press.
    object->calls.clear();
    object->m_nFlags &= ~EGLevObjFlags_DrawOverGUI;
    m_gui->EnableWindowInput(false);
    m_gui->OnMouseLBtnDown(CGVec2(5, 5), 1);
    EXPECT_EQ(object->calls, std::vector<std::string>{"down"});
    EXPECT_EQ(m_leaves[0]->m_nPressed + m_leaves[1]->m_nPressed, pressed);
    object->Release();
}

// A button's command hands its packet to the level and then runs its level command: the packet
// shows the lamp, the command hides it again and enables it.
TEST_P(CManagerLevelTest, AButtonsPacketRunsBeforeItsLevelCommand) {
    auto* command = new CGSysCommand;
    command->SetCmdID(u"SysCmd_Lamp");
    TRefPtr<CGLogicEvent> hide = FlagEvent(EGLevObjFlags_Enable);
    hide->m_nOff = EGLevObjFlags_Visible;
    command->GetEventsArray()->Append(hide.Get());
    ASSERT_TRUE(m_level->SetSysCommand(command));
    command->Release();
    auto packet = TRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData);
    packet->m_arrEvents.AppendRef(FlagEvent(EGLevObjFlags_Visible).Get());
    packet->m_nMethod = EGCDM_Send;

    TRefPtr<CGUIControl3> wnd = TRefPtr<CGUIControl3>::Adopt(m_gui->FindControl(u"wnd_a", nullptr));
    ASSERT_TRUE(wnd);
    auto* button = new CGUIButton3;
    button->SetID(u"b");
    button->SetChanelCmd(packet.Get());
    button->m_strLevelSysCmdID.Assign(u"SysCmd_Lamp");
    ASSERT_TRUE(wnd->AddChild(button));
    button->DoCommand(0);
    EXPECT_EQ(m_lamp->m_nFlags & (EGLevObjFlags_Visible | EGLevObjFlags_Enable), EGLevObjFlags_Enable);
    // The packet alone, without the command.
    m_lamp->m_nFlags = 0;
    button->m_strLevelSysCmdID.Assign(u"");
    button->DoCommand(0);
    EXPECT_EQ(m_lamp->m_nFlags & (EGLevObjFlags_Visible | EGLevObjFlags_Enable), EGLevObjFlags_Visible);
    button->Release();
}

// The drag cursor is the renderer's "drag_object" entry.
TEST_P(CManagerLevelTest, DragCursorIsTheDragObjectEntry) {
    const std::vector<uint8_t> png = gfxfix::WritePng(gfxfix::MakePicture(16, 16), gfxfix::PngKind::Rgba8);
    for (const char* name : {"/drag.png", "/arrow.png"})
        testsupport::WriteFileBytes(m_host.m_strDataFolder + name, png);
    auto* table = new CStrLocTable;
    table->SetString(u"default", u"arrow.png");
    table->SetString(u"drag_object", u"drag.png");
    m_pRenderer->RebuildCursorTable(table);
    table->Release();
    const SGERCursorEntry* drag = m_pRenderer->GetCursorTable().FindByName(u"drag_object");
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->record.pImage, nullptr);
    EXPECT_NE(m_pRenderer->GetCurrentCursor(), &drag->record);
    m_gui->SetDragCursor();
    EXPECT_EQ(m_pRenderer->GetCurrentCursor(), &drag->record);
    m_pRenderer->RebuildCursorTable(nullptr);
}

// Routing around a window at x 300 whose child notes the cursor questions, an object of the
// level's top layer and one of the level itself, both under the point (305, 5).
class CManagerRoutingTest : public CManagerLevelTest {
protected:
    void SetUp() override {
        CManagerLevelTest::SetUp();
        m_gui->EnableLevelInput(true);
        m_gui->EnableWindowInput(true);
        m_wnd = guitest::ListNewWnd(m_gui, u"wnd_c", CGVec3{300, 0, 0});
        ASSERT_NE(m_wnd, nullptr);
        m_leaf = new CCursorLeaf(&m_log);
        ASSERT_TRUE(m_wnd->AddChild(m_leaf));
        m_leaf->Release();
        m_top = Add("top", EGLevObjFlags_DrawOverGUI);
        m_scene = Add("scene", 0);
    }
    CRoutedObject* Add(const char* tag, uint32_t flags) {
        auto* o = new CRoutedObject(&m_log, tag);
        o->SetID(Utf8ToUtf16(tag).c_str());
        o->m_nFlags |= flags;
        o->m_vPos = CGVec3{300, 0, 0};
        o->vm = m_level->PeekLogicVM();
        m_level->PeekRootFrame()->AddChild(o);
        o->Release();
        return o;
    }
    // The log's entries that end with the call.
    std::vector<std::string> Calls(const std::string& call) const {
        std::vector<std::string> out;
        for (const std::string& e : m_log)
            if (e.size() >= call.size() && e.compare(e.size() - call.size(), call.size(), call) == 0)
                out.push_back(e);
        return out;
    }

    CGUIWnd3* m_wnd = nullptr;
    CCursorLeaf* m_leaf = nullptr;
    CRoutedObject* m_top = nullptr;
    CRoutedObject* m_scene = nullptr;
};

// The cursor is the top layer's, else the window's (its child first), else the level's.
TEST_P(CManagerRoutingTest, TheCursorIsTheTopLayersThenTheWindowsThenTheLevels) {
    const std::vector<uint8_t> png = gfxfix::WritePng(gfxfix::MakePicture(16, 16), gfxfix::PngKind::Rgba8);
    testsupport::WriteFileBytes(m_host.m_strDataFolder + "/wnd.png", png);
    auto* table = new CStrLocTable;
    table->SetString(u"wnd_cursor", u"wnd.png");
    m_pRenderer->RebuildCursorTable(table);
    table->Release();
    const SGERCursorEntry* wndCursor = m_pRenderer->GetCursorTable().FindByName(u"wnd_cursor");
    ASSERT_NE(wndCursor, nullptr);
    // The move makes the leaf the window's child under the pointer.
    m_gui->OnMouseMove(CGVec2(305, 5), 0);

    struct SCase {
        const char* name;
        bool top, leaf, wndCursor, windowInput;
        std::vector<std::string> asked; // cursor questions in order
        bool wndCursorShown;
    };
    // The level asks the objects under the point in its own order: the scene object, then the
    // top layer's.
    const SCase cases[] = {
        {"top layer", true, true, true, true, {"top.cursor"}, false},
        {"window child", false, true, true, true, {"top.cursor", "leaf.cursor"}, false},
        {"window", false, false, true, true, {"top.cursor", "leaf.cursor"}, true},
        {"level",
         false,
         false,
         false,
         true,
         {"top.cursor", "leaf.cursor", "scene.cursor", "top.cursor"},
         false},
        {"no window input", false, true, true, false, {"top.cursor", "scene.cursor", "top.cursor"}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pRenderer->SetMouseCursor(nullptr);
        m_top->choosesCursor = c.top;
        m_leaf->choosesCursor = c.leaf;
        m_wnd->SetMouseCursorID(c.wndCursor ? u"wnd_cursor" : u"");
        m_gui->EnableWindowInput(c.windowInput);
        m_log.clear();
        EXPECT_TRUE(m_gui->UpdateMouseCursor(m_wnd, CGVec2(305, 5), 0));
        EXPECT_EQ(Calls(".cursor"), c.asked);
        EXPECT_EQ(m_pRenderer->GetCurrentCursor() == &wndCursor->record, c.wndCursorShown);
    }
    // A move without window input asks no window for the cursor.
    m_log.clear();
    m_gui->OnMouseMove(CGVec2(305, 5), 0);
    EXPECT_TRUE(Calls("leaf.cursor").empty());
    EXPECT_FALSE(Calls("top.cursor").empty());
    m_pRenderer->RebuildCursorTable(nullptr);
}

// Moves reach the level's top layer first; one it takes goes nowhere else, and without window
// input a move goes straight on to the level.
TEST_P(CManagerRoutingTest, MovesReachTheTopLayerFirst) {
    m_top->takesMove = true;
    EXPECT_TRUE(m_gui->OnMouseMove(CGVec2(305, 5), 0));
    EXPECT_EQ(Calls(".over"), std::vector<std::string>{"top.over"});
    EXPECT_TRUE(Calls("underMove").empty());
    EXPECT_FALSE(m_leaf->IsTooltipTimerRunning()); // no window heard of it

    // Not taken: the window under the pointer catches it, the level is told it was under the GUI.
    m_top->takesMove = false;
    m_leaf->ModifyGUIFlags(0, GUI_FLAG_CATCH_UI);
    m_log.clear();
    EXPECT_TRUE(m_gui->OnMouseMove(CGVec2(305, 5), 0));
    EXPECT_TRUE(m_leaf->IsTooltipTimerRunning());
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log.front(), "top.over");
    EXPECT_EQ(Calls(".over"), std::vector<std::string>{"top.over"});
    EXPECT_EQ(Calls("underMove").size(), 1u);

    // Without window input: the top layer, then the level's own move.
    m_gui->EnableWindowInput(false);
    m_log.clear();
    m_gui->OnMouseMove(CGVec2(305, 5), 0);
    ASSERT_EQ(Calls(".over").size(), 2u);
    EXPECT_EQ(m_log.front(), "top.over");
    EXPECT_TRUE(Calls("underMove").empty());
    EXPECT_TRUE(Calls("leaf.cursor").empty());
}

// A press that puts another object on the level's cursor plays its set-to-cursor sound once; a
// press that keeps the carried object plays nothing, whoever took the press.
TEST_P(CManagerRoutingTest, APressThatSetsANewCursorObjectPlaysItsSound) {
    scenetest::CLevelSound voices;
    voices.Open(m_strRoot, *m_level);
    voices.Write("pick");
    voices.Write("grab");
    auto item = TRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
    item->SetID(u"item");
    item->SetSetToCursorSoundID(u"pick");
    auto other = TRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
    other->SetID(u"other");
    other->SetSetToCursorSoundID(u"grab");
    CGSndManager* sound = voices.sound;
    m_top->m_vPos = CGVec3{600, 0, 0}; // the top layer only at (600, 0), the scene object at (390, 90)

    // Pressed where no window is: the scene object takes the item onto the cursor.
    m_scene->carry = item.Get();
    m_gui->OnMouseLBtnDown(CGVec2(390, 90), 1);
    EXPECT_TRUE(sound->IsFxPlaying(u"pick"));
    // The same object again, or kept: nothing plays.
    sound->StopFx(nullptr);
    m_gui->OnMouseLBtnDown(CGVec2(390, 90), 1);
    m_scene->carry = nullptr;
    m_gui->OnMouseLBtnDown(CGVec2(390, 90), 1);
    EXPECT_FALSE(sound->IsFxPlaying(u"pick"));
    // The top layer takes the press and puts another object on the cursor: its sound plays.
    m_top->carry = other.Get();
    EXPECT_TRUE(m_gui->OnMouseLBtnDown(CGVec2(600, 0), 1));
    EXPECT_TRUE(sound->IsFxPlaying(u"grab"));
    EXPECT_FALSE(sound->IsFxPlaying(u"pick"));
    m_top->carry = nullptr;
    m_level->DetachCursorObject();
    // Nothing on the cursor after the press: nothing plays.
    sound->StopFx(nullptr);
    m_gui->OnMouseLBtnDown(CGVec2(390, 90), 1);
    EXPECT_FALSE(sound->IsFxPlaying(u"pick"));
    EXPECT_FALSE(sound->IsFxPlaying(u"grab"));
    m_gui->SetLevel(nullptr);
    m_level->CleanUp();
    voices.Close();
}

INSTANTIATE_TEST_SUITE_P(Null, CManagerRoutingTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

INSTANTIATE_TEST_SUITE_P(Null, CManagerLevelTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

} // namespace
