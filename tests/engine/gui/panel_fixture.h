// What the panel suites share: the flight fixture's level (root frame with its logic VM, current
// and templates frames) with the root frame linked to its level, a GUI manager and a window whose
// handler records the messages the panels post, and items of the root frame.
#pragma once

#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/scene/flight_fixture.h"

#include <string>
#include <vector>

namespace guitest {

using Log = std::vector<std::string>;

// A manager that can be handed fonts directly (found by their name as the alias).
class CFontManager : public DI20::CGUIManager3 {
public:
    void AddFont(DI20::CGImgFontR* font) { m_arrFonts.AppendRef(font); }
};

class CPanelTest : public flighttest::CFlightTest {
protected:
    void SetUp() override {
        CFlightTest::SetUp();
        root->RemoveListener(&inventory);
        root->SetLevel(level.Get());
        DI20::RegisterGUIControlClasses();
        m_pManager = new CFontManager;
        m_pWnd = new DI20::CGUIWnd3;
        m_pWnd->SetManager(m_pManager);
        m_handler.Attach(m_pWnd);
    }
    void TearDown() override {
        m_handler.Detach();
        m_pWnd->Clear();
        m_pWnd->Release();
        m_pManager->CleanUp();
        m_pManager->Release();
        CFlightTest::TearDown();
    }
    // Adds the control to the window; the window holds it.
    template <class T>
    T* Add(T* control) {
        m_pWnd->AddChild(control);
        control->Release();
        return control;
    }
    // An item of the root frame with order key 100 x its place; draggable, added without telling
    // the listeners.
    flighttest::CFlyRect* Item(const char16_t* id,
                               int32_t category = DI20::EGLevObjInventoryCategory_InventoryItems) {
        root->SetNotifyListeners(false);
        flighttest::CFlyRect* rect = AddRect(*root, id, 0.0f, 0.0f);
        root->SetNotifyListeners(true);
        rect->m_nInventoryCategory = category;
        rect->m_nFlags = (rect->m_nFlags & ~DI20::EGLevObjFlags_Click) | DI20::EGLevObjFlags_DragAndDrop |
                         DI20::EGLevObjFlags_UILogicDrag;
        rect->m_nDrawOrder = 100 * (root->GetChildCount() - 1);
        return rect;
    }
    // The user commands of the messages received since the last call.
    Log Received() { return m_handler.TakeUserCommands(); }
    static float X(DI20::CGLevelObject* o) {
        DI20::CGVec3 p;
        o->GetPos(p);
        return p.x;
    }
    static float Y(DI20::CGLevelObject* o) {
        DI20::CGVec3 p;
        o->GetPos(p);
        return p.y;
    }

    CFontManager* m_pManager = nullptr;
    DI20::CGUIWnd3* m_pWnd = nullptr;
    CTestHandler m_handler;
};

// Appends a message whose user command is the tag.
inline void Tag(DI20::CGUIMessageArray* array, const char* tag) {
    const std::string t(tag);
    AddMessage(array, std::u16string(t.begin(), t.end()).c_str());
}

} // namespace guitest
