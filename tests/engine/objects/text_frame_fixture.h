// The fixture of the text-object suites: a test frame over the null-device renderer that holds the
// measuring font under the name "font"; the frame is cleared and released after each test.
#pragma once

#include "engine/core/ref_counter.h"
#include "tests/engine/objects/measuring_font.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

namespace objects_test {

class CTextFrameTest : public CRenderedObjectsTest {
protected:
    void MakeObjects() override {
        m_frame = new CTestFrame;
        m_font = MeasuringFont(m_host.Get());
        m_frame->SetFont(u"font", m_font.Get());
    }
    void TearDown() override {
        if (!m_frame) return;
        m_frame->Clear();
        m_frame->Release();
    }

    CTestFrame* m_frame = nullptr;
    DI20::TRefPtr<rendertest::CRecordingFont> m_font;
};

} // namespace objects_test
