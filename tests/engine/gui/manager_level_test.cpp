// The GUI manager with a live hosted level: channel data and system commands sent from the GUI run
// their events in the level's logic, and the level's command announcements reach every window.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/sys_command.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "platform/win/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"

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

class CManagerLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGUIControlClasses();
        RegisterBaseObjectClasses();
        m_gui = new CGUIManager3;
        ASSERT_TRUE(m_gui->Bind(nullptr, nullptr, nullptr));
        for (const char16_t* id : {u"wnd_a", u"wnd_b"}) {
            auto* wnd = new CGUIWnd3;
            wnd->SetID(id);
            CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
            ASSERT_TRUE(wnd->Save(f));
            wnd->Clear();
            wnd->Release();
            f.Seek(0, SEEK_ORIGIN_BEGIN);
            CGUIWnd3* listed = m_gui->ReadWnd(f, 0);
            ASSERT_NE(listed, nullptr);
            auto* leaf = new CCommandLeaf;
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
        m_level->m_pLogicVM = new CGLogicVM;
        ASSERT_TRUE(m_level->m_pLogicVM->Init(root, templates));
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
    }

    CGUIManager3* m_gui = nullptr;
    CGLevel* m_level = nullptr;
    CGActiveRectLevelObject* m_lamp = nullptr;
    std::vector<CCommandLeaf*> m_leaves;
};

TEST_F(CManagerLevelTest, ChannelDataAndCommandsRunInTheLevel) {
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

} // namespace
