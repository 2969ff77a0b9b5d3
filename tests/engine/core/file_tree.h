// A fresh folder under $TMPDIR for each disk test, made the current and base folder, with
// XDG_DATA_HOME and HOME pointing inside it. The data-file layer (scramble constants, shipped-name
// table) is set up as at start-up. The environment, the current folder and the search folders are
// restored afterwards.
#pragma once

#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace core_test {

using Bytes = std::vector<uint8_t>;

class FileTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        m_savedFolder = plat::GetCurrentFolder();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zarvo_core_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = std::filesystem::canonical(pattern).string();
        MakeDir("xdg");
        MakeDir("home");
        setenv("XDG_DATA_HOME", Abs("xdg").c_str(), 1);
        setenv("HOME", Abs("home").c_str(), 1);
        ASSERT_TRUE(DI20::SetCurrentFolder(Wide(m_root).c_str(), true));
        DI20::ClearSearchFolders();
        DI20::AddExtraShippedNames();
        DI20::InitScrambleTag();
        ASSERT_TRUE(DI20::InitScrambleKey());
        ASSERT_TRUE(DI20::InitScrambleSignature());
        ASSERT_TRUE(DI20::InitShippedNameTable());
    }

    void TearDown() override {
        DI20::ClearSearchFolders();
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i]) {
                setenv(kVariables[i], m_saved[i]->c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
        DI20::SetCurrentFolder(Wide(m_savedFolder).c_str(), true);
        std::error_code ignored;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
    }

    static std::u16string Wide(const std::string& utf8) { return DI20::Utf8ToUtf16(utf8); }

    // The absolute path of a '/'-separated path inside the tree.
    std::string Abs(const std::string& relative) const { return m_root + "/" + relative; }

    void MakeDir(const std::string& relative) const { std::filesystem::create_directories(Abs(relative)); }

    void MakeFile(const std::string& relative, const Bytes& content) const {
        std::ofstream out(Abs(relative), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(out.good()) << relative;
    }

    void MakeFile(const std::string& relative, const std::string& content) const {
        MakeFile(relative, Bytes(content.begin(), content.end()));
    }

    Bytes ReadBytes(const std::string& relative) const {
        std::ifstream in(Abs(relative), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    std::string m_root;

private:
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> m_saved;
    std::string m_savedFolder;
};

// n bytes of a simple pattern (no run of equal bytes).
inline Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

} // namespace core_test
