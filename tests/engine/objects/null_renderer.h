// The null-device renderer host (it lives with the shared test helpers) and the fixture of the
// object suites built on it.
#pragma once

#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/render/null_renderer_host.h"

#include <gtest/gtest.h>

namespace objects_test {

// The fixture of the suites that draw or load resources: the object classes registered and a
// null-device renderer, whose failure stops the test in SetUp.
class CRenderedObjectsTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        ASSERT_NE(m_host.Get(), nullptr);
        MakeObjects();
    }
    // What a suite's fixture makes once the renderer stands.
    virtual void MakeObjects() {}

    CNullRendererHost m_host;
};

} // namespace objects_test
