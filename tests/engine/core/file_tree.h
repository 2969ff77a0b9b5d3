// A fresh folder under $TMPDIR for each disk test, made the current and base folder, with
// XDG_DATA_HOME and HOME pointing inside it. The data-file layer (scramble constants, shipped-name
// table) is set up as at start-up. The environment, the current folder and the search folders are
// restored afterwards.
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/files/paths.h"
#include "tests/fixtures/support/temp_folder.h"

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

class FileTree : public ::testing::Test, protected testsupport::CTempFolder {
protected:
    void SetUp() override {
        m_env.emplace({"XDG_DATA_HOME", "HOME"});
        m_savedFolder = plat::GetCurrentFolder();
        m_root = Make("core");
        ASSERT_FALSE(m_root.empty());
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
        m_env.reset();
        DI20::SetCurrentFolder(Wide(m_savedFolder).c_str(), true);
        Remove();
    }

    static std::u16string Wide(const std::string& utf8) { return DI20::Utf8ToUtf16(utf8); }

    void MakeFile(const std::string& relative, const Bytes& content) const {
        ASSERT_TRUE(CTempFolder::MakeFile(relative, content)) << relative;
    }

    void MakeFile(const std::string& relative, const std::string& content) const {
        MakeFile(relative, Bytes(content.begin(), content.end()));
    }

    std::string m_root;

private:
    std::optional<testsupport::CEnvironmentGuard> m_env;
    std::string m_savedFolder;
};

// n bytes of a simple pattern (no run of equal bytes).
inline Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

// Reads up to n bytes from the stream's position: the bytes that came.
inline Bytes ReadN(DI20::CGFile& f, uint32_t n) {
    Bytes b(n);
    b.resize(f.Read(b.data(), n));
    return b;
}

} // namespace core_test
