// A suite fixture on the null device: one control of the suite's kind inside a container whose
// handler records what it is told. The suite sets the control up in Prepare, before it joins the
// container.
#pragma once

#include "engine/gui/gui_container.h"
#include "engine/gui/gui_factory.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

namespace guitest {

template <class T>
class TBoxedControlTest : public guitest::CGuiDeviceTest {
protected:
    void SetUpWithRenderer() override {
        m_pBox = new DI20::CGUIContainer3;
        m_pCtrl = new T;
        Prepare();
        if (HasFatalFailure()) return;
        m_pBox->AddChild(m_pCtrl);
        Fill();
        m_handler.Attach(m_pBox);
    }
    void TearDown() override {
        m_handler.Detach();
        m_pCtrl->Release();
        m_pBox->Clear();
        m_pBox->Release();
        CRenderTest::TearDown();
    }
    // The control's settings, before it joins the container.
    virtual void Prepare() {}
    // What the suite adds once the control is in the container (its message arrays).
    virtual void Fill() {}

    DI20::CGUIContainer3* m_pBox = nullptr;
    T* m_pCtrl = nullptr;
    CTestHandler m_handler;
};

} // namespace guitest
