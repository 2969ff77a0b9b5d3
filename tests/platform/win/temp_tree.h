// A fresh folder under $TMPDIR for each test, made current through the layer; the environment
// variables the layer reads and the current folder are restored afterwards.
#pragma once

#include "platform/win/paths.h"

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

class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        savedFolder_ = plat::GetCurrentFolder();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zarvo_plat_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = std::filesystem::canonical(pattern).string();
        ASSERT_TRUE(plat::SetCurrentFolder(root_.c_str()));
    }

    void TearDown() override {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (saved_[i]) {
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
        plat::SetCurrentFolder(savedFolder_.c_str());
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    // The absolute path of a path relative to the tree ('/'-separated).
    std::string Abs(const std::string& relative) const { return root_ + "/" + relative; }

    void MakeDir(const std::string& relative) const { std::filesystem::create_directories(Abs(relative)); }

    void MakeFile(const std::string& relative, const std::string& content) const {
        std::ofstream out(Abs(relative), std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << relative;
    }

    std::string ReadText(const std::string& absolute) const {
        std::ifstream in(absolute, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every entry name of a folder of the tree, sorted.
    std::vector<std::string> Entries(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Abs(relative))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;

private:
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "HOME", "ZARVO_PROGRAM_DIR"};
    std::vector<std::optional<std::string>> saved_;
    std::string savedFolder_;
};

} // namespace plat_test
