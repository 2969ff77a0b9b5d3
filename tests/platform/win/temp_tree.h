// A fresh folder under $TMPDIR for each test, made current through the layer; the environment
// variables the layer reads and the current folder are restored afterwards.
#pragma once

#include "platform/win/paths.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace plat_test {

class TempTree : public ::testing::Test, protected testsupport::CTempFolder {
protected:
    void SetUp() override {
        env_.emplace({"XDG_DATA_HOME", "HOME", "ZARVO_PROGRAM_DIR"});
        savedFolder_ = plat::GetCurrentFolder();
        root_ = Make("plat");
        ASSERT_FALSE(root_.empty());
        ASSERT_TRUE(plat::SetCurrentFolder(root_.c_str()));
    }

    void TearDown() override {
        env_.reset();
        plat::SetCurrentFolder(savedFolder_.c_str());
        Remove();
    }

    void MakeFile(const std::string& relative, const std::string& content) const {
        ASSERT_TRUE(CTempFolder::MakeFile(relative, content)) << relative;
    }

    std::string root_;

private:
    std::optional<testsupport::CEnvironmentGuard> env_;
    std::string savedFolder_;
};

} // namespace plat_test
